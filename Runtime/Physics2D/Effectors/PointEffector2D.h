#pragma once
// [SECTION] PointEffector2D (class 250): pulls (negative magnitude) or pushes the dynamic
// bodies touching its colliders along source → target, constant or falling off with the
// scaled distance (raised to 1 first); each body gets one force per step, the mean of its
// touching fixtures' forces at the mean of their target points, then drag.

#include "Runtime/Physics2D/Effectors/Effector2D.h"

enum PointEffectorSource2D : int32_t
{
    kPointSourceRigidbody = 0,     // the effector body's origin, else its transform position
    kPointSourceFixtureBounds = 1, // the centre of the effector fixture's bounds
    kPointSourceCount = 2,
};

enum PointEffectorTarget2D : int32_t
{
    kPointTargetCenterOfMass = 0,
    kPointTargetFixtureBounds = 1,
    kPointTargetCount = 2,
};

enum PointEffectorMode2D : int32_t
{
    kPointModeConstant = 0,
    kPointModeInverseLinear = 1,
    kPointModeInverseSquared = 2,
};

class PointEffector2D : public Effector2D
{
    MORVA_OBJECT_CLASS(PointEffector2D, Effector2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 250 };
    PointEffector2D(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    void OnContactBegin(EffectorContact&) override {}
    void OnContactPreSolve(EffectorContact&) override {}
    void FixedUpdateEffector(float deltaTime) override;
    bool RecordsContacts() const override { return true; }
    bool SupportsTriggerColliders() const override { return true; }
    bool SupportsSolidColliders() const override { return false; }

    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceMagnitude(float magnitude) { m_ForceMagnitude = magnitude; }
    float GetForceVariation() const { return m_ForceVariation; }
    void SetForceVariation(float variation) { m_ForceVariation = variation; }
    float GetDistanceScale() const { return m_DistanceScale; }
    void SetDistanceScale(float scale) { m_DistanceScale = scale; }
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag) { m_Drag = drag; }
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag) { m_AngularDrag = drag; }
    PointEffectorSource2D GetForceSource() const { return (PointEffectorSource2D)m_ForceSource; }
    void SetForceSource(PointEffectorSource2D source) { m_ForceSource = source; }
    PointEffectorTarget2D GetForceTarget() const { return (PointEffectorTarget2D)m_ForceTarget; }
    void SetForceTarget(PointEffectorTarget2D target) { m_ForceTarget = target; }
    PointEffectorMode2D GetForceMode() const { return (PointEffectorMode2D)m_ForceMode; }
    void SetForceMode(PointEffectorMode2D mode) { m_ForceMode = mode; }

protected:
    ~PointEffector2D() override {}

private:
    // The source of the whole step for kPointSourceRigidbody.
    static b2Vec2 RigidbodySource(const EffectorContact& record);

    RandomGenerator m_Random;
    float m_ForceMagnitude;
    float m_ForceVariation;
    float m_DistanceScale;
    float m_Drag;
    float m_AngularDrag;
    int32_t m_ForceSource;
    int32_t m_ForceTarget;
    int32_t m_ForceMode;
};
