#pragma once
// [SECTION] WheelCollider (class 146): one wheel of the kit vehicle of the Rigidbody it is
// attached to. It owns no kit shape: attaching (CreateShape) makes it a wheel of its body's
// vehicle (the lowest disabled slot first, else a vehicle one wheel larger replaces the old
// one; at most 20 wheels), detaching (ReleaseShape) disables its wheel and frees the vehicle
// with the last one. Its suspension is a spring along the body's down axis whose rest
// position lies suspension distance × (1 − targetPosition) below m_Center; its tire forces
// come from the two friction curves through ComputeTireForce. Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/HingeJoint.h"

namespace physicskit
{
class VehicleNoDrive;
struct WheelQueryResult;
}

// Extremum and asymptote of a tire's force against slip, and a stiffness factor.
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
    // The curve's value for a slip magnitude.
    float Evaluate(float slip) const;
};

// Frees the wheel results array a wheel collider allocated for a vehicle (null: nothing).
void FreeWheelResults(physicskit::WheelQueryResult* results);

class WheelCollider : public Collider
{
    MORVA_OBJECT_CLASS(WheelCollider, Collider)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 146, kNoWheel = -1 };
    enum : uint32_t { kMaxWheelsPerActor = 20 };
    WheelCollider(MemLabelIdentifier label, CreationMode mode);
    // Registers "OnLayersChanged": word0 of the wheel's query filter data follows the layer.
    static void InitializeClass();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    bool SupportsMaterial() const override { return false; }
    bool SupportsIsTrigger() const override { return false; }
    Rigidbody* GetAttachedRigidbody() const override { return m_AttachedRigidbody; }
    void CreateShape(Rigidbody* ignoredRigidbody) override;
    void UpdateShapeGeometry() override {}
    void ReleaseShape() override;
    void CreateShapeIfNeeded() override;
    void TransformChanged(uint32_t changeMask) override;

    // [SECTION] Settings (clamped when the value changes; passed to the kit)
    void SetCenter(const Vector3f& center);
    void SetRadius(float radius);
    void SetSuspensionSpring(const JointSpring& spring);
    void SetSuspensionDistance(float distance);
    void SetForceAppPointDistance(float distance);
    void SetMass(float mass);
    void SetWheelDampingRate(float rate);
    void SetForwardFriction(const WheelFrictionCurve& curve);
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }
    float GetMass() const { return m_Mass; }
    float GetWheelDampingRate() const { return m_WheelDampingRate; }
    const WheelFrictionCurve& GetForwardFriction() const { return m_Friction[0]; }
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_Friction[1]; }

    // [SECTION] The wheel
    int GetWheelIndex() const { return m_WheelIndex; }
    void UpdateWheelLayer();
    // The module's release of the scene: the wheel is gone with its vehicle.
    void ForgetWheel();
    Rigidbody* FindRigidbody(Rigidbody* ignored) const;
    void UpdateWheelGeometry();
    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;
    // The vehicle's tire function: shaderData is a collider's pair of friction curves.
    static void ComputeTireForce(const void* shaderData, float tireFriction, float longSlip, float latSlip, float wheelRadius,
                                 float tireLoad, float& wheelTorque, float& tireLongForce, float& tireLatForce,
                                 float& tireAlignMoment);

protected:
    ~WheelCollider() override;

private:
    void AddWheel(Rigidbody& rigidbody);
    void SetUpWheel(Rigidbody& rigidbody, physicskit::VehicleNoDrive& vehicle, uint32_t wheel);
    physicskit::VehicleNoDrive* GetVehicle() const;
    void UpdateForcePoints();
    void UpdateWheelData();
    void UpdateSuspensionTravel();
    void WakeBody();
    float GetScaleY() const;

    Vector3f m_Center;
    float m_Radius;
    JointSpring m_SuspensionSpring;
    float m_SuspensionDistance;
    float m_ForceAppPointDistance;
    float m_Mass;
    float m_WheelDampingRate;
    WheelFrictionCurve m_Friction[2];  // forward, sideways: the kit's tire-shader data
    Rigidbody* m_AttachedRigidbody;
    int m_WheelIndex;
};
