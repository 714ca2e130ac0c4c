#pragma once
// [SECTION] WheelCollider: one wheel of a kit vehicle (class ID 146).
// It owns no kit shape: it becomes wheel i of the no-drive vehicle of the Rigidbody found on
// its game object or up its parents (at most one vehicle per body, at most 20 wheels). The
// suspension is a spring along the body's down axis from m_Center (the wheel centre at full
// compression); the tire forces come from the two friction curves, evaluated by
// ComputeTireForce. The vehicles module (VehiclesModule.h) casts the suspension rays and
// steps the vehicles.
//
// States: not a wheel (index -1) -> wheel i (CreateShape: a freed slot of the vehicle,
// else the vehicle is replaced by one with a wheel more) -> not a wheel (ReleaseShape: the
// slot is disabled; the last enabled wheel frees the vehicle). Main thread only.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/HingeJoint.h"

namespace physicskit
{
class VehicleNoDrive;
struct TireForceInput;
struct TireForceOutput;
}

// A tire friction curve: rising to the extremum, then easing to the asymptote.
struct WheelFrictionCurve
{
    float m_ExtremumSlip;
    float m_ExtremumValue;
    float m_AsymptoteSlip;
    float m_AsymptoteValue;
    float m_Stiffness;

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ExtremumSlip, "m_ExtremumSlip");
        transfer.Transfer(m_ExtremumValue, "m_ExtremumValue");
        transfer.Transfer(m_AsymptoteSlip, "m_AsymptoteSlip");
        transfer.Transfer(m_AsymptoteValue, "m_AsymptoteValue");
        transfer.Transfer(m_Stiffness, "m_Stiffness");
    }
    // The curve's value at slip magnitude s (s >= 0).
    float Evaluate(float s) const;
    bool operator==(const WheelFrictionCurve& b) const
    {
        return m_ExtremumSlip == b.m_ExtremumSlip && m_ExtremumValue == b.m_ExtremumValue &&
               m_AsymptoteSlip == b.m_AsymptoteSlip && m_AsymptoteValue == b.m_AsymptoteValue && m_Stiffness == b.m_Stiffness;
    }
};

class WheelCollider : public Collider
{
    MORVA_OBJECT_CLASS(WheelCollider, Collider)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 146 };
    enum { kNoWheel = -1 };

    WheelCollider(MemLabelIdentifier label, CreationMode mode);

    static void InitializeClass();

    // [SECTION] Object, component and collider overrides
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetToContext() override;
    void Deactivate(DeactivateOperation operation) override;
    bool SupportsMaterial() const override { return false; }
    bool SupportsIsTrigger() const override { return false; }
    // The wheel's body, or the body a failed attachment found (looked up by instance ID:
    // that body may be gone since).
    Rigidbody* GetAttachedRigidbody() const override;
    // Attaches the wheel.
    void CreateShape(Rigidbody* ignoredRigidbody) override;
    void UpdateShapeGeometry() override {}
    // Detaches the wheel.
    void ReleaseShape() override;
    void CreateShapeIfNeeded() override;
    void TransformChanged(uint32_t changeMask) override;

    // [SECTION] Settings (each updates the kit records of an attached wheel and wakes the body)
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // Negative or non-finite: 0.
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    // targetPosition clamped to 0..1, non-finite: 0.
    void SetSuspensionSpring(const JointSpring& spring);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    // 0 or less, or non-finite: 0.
    void SetSuspensionDistance(float distance);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetForceAppPointDistance(float distance);
    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }
    // At least 1e-5.
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    // At least 0.001.
    void SetWheelDampingRate(float rate);
    float GetWheelDampingRate() const { return m_WheelDampingRate; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }

    // [SECTION] The wheel
    int GetWheelIndex() const { return m_WheelIndex; }
    // The body of its own game object unless ignored, else of the nearest parent; active or not.
    Rigidbody* FindRigidbody(Rigidbody* ignoredRigidbody) const;
    // The wheel's centre and force-point offsets from the body's centre of mass.
    void UpdateWheelGeometry();
    // The vehicle is gone (scene released): no longer a wheel, nothing of the vehicle touched.
    void ForgetWheel();
    // "OnLayersChanged": word 0 of the wheel's query filter data takes the layer.
    void OnWheelLayersChanged();
    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;
    float GetScaledForceAppPointDistance() const;
    // The vehicle's tire force function; the shader data is the forward curve, the
    // sideways one right after it.
    static void ComputeTireForce(const physicskit::TireForceInput& input, physicskit::TireForceOutput& output);

protected:
    ~WheelCollider() override {}

private:
    void AddWheel(Rigidbody& rigidbody);
    void SetUpWheel(Rigidbody& rigidbody, physicskit::VehicleNoDrive& vehicle, int wheel);
    physicskit::VehicleNoDrive* GetVehicle() const;
    void WakeBody() const;
    void ApplyWheelData();
    void ApplySuspensionTravel();

    Vector3f m_Center;
    float m_Radius;
    JointSpring m_SuspensionSpring;
    float m_SuspensionDistance;
    float m_ForceAppPointDistance;
    float m_Mass;
    float m_WheelDampingRate;
    // Forward, then sideways: the kit vehicle reads both through one pointer.
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    Rigidbody* m_AttachedRigidbody;  // while a wheel; its vehicle's removal clears it
    PPtr<Rigidbody> m_RememberedRigidbody;
    int m_WheelIndex;
};
