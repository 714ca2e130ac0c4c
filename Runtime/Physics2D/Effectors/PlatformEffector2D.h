#pragma once
// [SECTION] PlatformEffector2D (class 251): one-way platforms and side friction and bounce,
// decided once when a contact begins and kept for the contact's life: a contact from
// outside the surface arc is disabled (and marked, ContactFlags2D.h), with grouping every
// new contact of a body already passing through too; a side contact loses friction and
// bounce unless kept. Refreshing destroys the effector's contacts so they begin anew under
// the current settings.

#include "Runtime/Physics2D/Effectors/Effector2D.h"

class PlatformEffector2D : public Effector2D
{
    MORVA_OBJECT_CLASS(PlatformEffector2D, Effector2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 251 };
    PlatformEffector2D(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    void OnContactBegin(EffectorContact& record) override;
    void OnContactPreSolve(EffectorContact&) override {}
    void FixedUpdateEffector(float) override {}
    bool RecordsContacts() const override { return true; }
    bool SupportsTriggerColliders() const override { return false; }
    bool SupportsSolidColliders() const override { return true; }
    void RefreshColliders() override;

    bool GetUseOneWay() const { return m_UseOneWay; }
    void SetUseOneWay(bool on) { m_UseOneWay = on; }
    bool GetUseOneWayGrouping() const { return m_UseOneWayGrouping; }
    void SetUseOneWayGrouping(bool on) { m_UseOneWayGrouping = on; }
    bool GetUseSideFriction() const { return m_UseSideFriction; }
    void SetUseSideFriction(bool on) { m_UseSideFriction = on; }
    bool GetUseSideBounce() const { return m_UseSideBounce; }
    void SetUseSideBounce(bool on) { m_UseSideBounce = on; }
    float GetSurfaceArc() const { return m_SurfaceArc; }
    void SetSurfaceArc(float degrees) { m_SurfaceArc = degrees; }
    float GetSideArc() const { return m_SideArc; }
    void SetSideArc(float degrees) { m_SideArc = degrees; }
    float GetRotationalOffset() const { return m_RotationalOffset; }
    void SetRotationalOffset(float degrees) { m_RotationalOffset = degrees; }

protected:
    ~PlatformEffector2D() override {}

private:
    bool m_UseOneWay;
    bool m_UseOneWayGrouping;
    bool m_UseSideFriction;
    bool m_UseSideBounce;
    float m_SurfaceArc;       // degrees
    float m_SideArc;          // degrees
    float m_RotationalOffset; // degrees
};
