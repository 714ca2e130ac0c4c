#pragma once
// [SECTION] SurfaceEffector2D (class 252): a conveyor. Each fixed step every record of a
// dynamic body gets an impulse along the contact's tangent correcting m_ForceScale of the
// missing tangential speed (world velocity, one draw of the variation per record, bodies
// with two touching fixtures driven twice); its contacts can lose friction and bounce.

#include "Runtime/Physics2D/Effectors/Effector2D.h"

class SurfaceEffector2D : public Effector2D
{
    MORVA_OBJECT_CLASS(SurfaceEffector2D, Effector2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 252 };
    SurfaceEffector2D(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    void OnContactBegin(EffectorContact& record) override;
    void OnContactPreSolve(EffectorContact&) override {}
    void FixedUpdateEffector(float deltaTime) override;
    bool RecordsContacts() const override { return true; }
    bool SupportsTriggerColliders() const override { return false; }
    bool SupportsSolidColliders() const override { return true; }

    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeedVariation() const { return m_SpeedVariation; }
    void SetSpeedVariation(float variation) { m_SpeedVariation = variation; }
    float GetForceScale() const { return m_ForceScale; }
    void SetForceScale(float scale) { m_ForceScale = scale; }
    bool GetUseContactForce() const { return m_UseContactForce; }
    void SetUseContactForce(bool on) { m_UseContactForce = on; }
    bool GetUseFriction() const { return m_UseFriction; }
    void SetUseFriction(bool on) { m_UseFriction = on; }
    bool GetUseBounce() const { return m_UseBounce; }
    void SetUseBounce(bool on) { m_UseBounce = on; }

protected:
    ~SurfaceEffector2D() override {}

private:
    RandomGenerator m_Random;
    float m_Speed;
    float m_SpeedVariation;
    float m_ForceScale;
    bool m_UseContactForce;
    bool m_UseFriction;
    bool m_UseBounce;
};
