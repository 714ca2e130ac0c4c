#pragma once
// [SECTION] BuoyancyEffector2D (class 253): a fluid below a horizontal surface. Each fixed
// step every solid fixture of a dynamic body touching its colliders gets, at the centroid
// of its submerged part, buoyancy, flow and a drag against its velocity relative to the
// fluid's body (never more than stops it within the step); the body's turn is damped too.
// The surface follows the effector's position and Y scale; the flow is in world space.
// Edge and chain fixtures float in nothing.

#include "Runtime/Physics2D/Effectors/Effector2D.h"

class b2Fixture;
struct b2Transform;

class BuoyancyEffector2D : public Effector2D
{
    MORVA_OBJECT_CLASS(BuoyancyEffector2D, Effector2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 253 };
    BuoyancyEffector2D(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    void OnContactBegin(EffectorContact&) override {}
    void OnContactPreSolve(EffectorContact&) override {}
    void FixedUpdateEffector(float deltaTime) override;
    bool RecordsContacts() const override { return true; }
    bool SupportsTriggerColliders() const override { return true; }
    bool SupportsSolidColliders() const override { return false; }

    float GetSurfaceLevel() const { return m_SurfaceLevel; }
    void SetSurfaceLevel(float level) { m_SurfaceLevel = level; }
    float GetDensity() const { return m_Density; }
    void SetDensity(float density) { m_Density = density; }
    float GetLinearDrag() const { return m_LinearDrag; }
    void SetLinearDrag(float drag) { m_LinearDrag = drag; }
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag) { m_AngularDrag = drag; }
    float GetFlowAngle() const { return m_FlowAngle; }
    void SetFlowAngle(float degrees) { m_FlowAngle = degrees; }
    float GetFlowMagnitude() const { return m_FlowMagnitude; }
    void SetFlowMagnitude(float magnitude) { m_FlowMagnitude = magnitude; }
    float GetFlowVariation() const { return m_FlowVariation; }
    void SetFlowVariation(float variation) { m_FlowVariation = variation; }

    // The submerged area of a fixture below world height level and its world centroid;
    // false when nothing of it is under (or it is an edge or chain).
    static bool SubmergedPart(const b2Fixture& fixture, float level, float& area, b2Vec2& centroid);

protected:
    ~BuoyancyEffector2D() override {}

private:
    RandomGenerator m_Random;
    float m_SurfaceLevel;
    float m_Density;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_FlowAngle;  // degrees
    float m_FlowMagnitude;
    float m_FlowVariation;
};
