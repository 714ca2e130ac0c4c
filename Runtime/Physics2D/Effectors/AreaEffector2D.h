#pragma once
// [SECTION] AreaEffector2D (class 249): pushes every dynamic body touching its colliders
// with one force per fixed step, however many of the body's fixtures touch, in a direction
// that turns with the effector unless m_UseGlobalAngle; the magnitude varies by one draw per
// step shared by every body. Touching bodies are also slowed by linear and angular drag.

#include "Runtime/Physics2D/Effectors/Effector2D.h"

enum EffectorForceTarget2D : int32_t
{
    kEffectorForceTargetCenterOfMass = 0,
    kEffectorForceTargetFixtureBounds = 1,  // the centre of the touching fixtures' joined bounds
    kEffectorForceTargetCount = 2,
};

class AreaEffector2D : public Effector2D
{
    MORVA_OBJECT_CLASS(AreaEffector2D, Effector2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 249, kAreaEffectorVersion = 2 };
    AreaEffector2D(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    void OnContactBegin(EffectorContact&) override {}
    void OnContactPreSolve(EffectorContact&) override {}
    void FixedUpdateEffector(float deltaTime) override;
    bool RecordsContacts() const override { return true; }
    bool SupportsTriggerColliders() const override { return true; }
    bool SupportsSolidColliders() const override { return false; }

    float GetForceAngle() const { return m_ForceAngle; }
    void SetForceAngle(float degrees) { m_ForceAngle = degrees; }
    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceMagnitude(float magnitude) { m_ForceMagnitude = magnitude; }
    float GetForceVariation() const { return m_ForceVariation; }
    void SetForceVariation(float variation) { m_ForceVariation = variation; }
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag) { m_Drag = drag; }
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag) { m_AngularDrag = drag; }
    EffectorForceTarget2D GetForceTarget() const { return (EffectorForceTarget2D)m_ForceTarget; }
    void SetForceTarget(EffectorForceTarget2D target) { m_ForceTarget = target; }
    bool GetUseGlobalAngle() const { return m_UseGlobalAngle; }
    void SetUseGlobalAngle(bool global) { m_UseGlobalAngle = global; }

protected:
    ~AreaEffector2D() override {}

private:
    RandomGenerator m_Random;
    float m_ForceAngle;  // degrees
    float m_ForceMagnitude;
    float m_ForceVariation;
    float m_Drag;
    float m_AngularDrag;
    int32_t m_ForceTarget;
    bool m_UseGlobalAngle;
};
