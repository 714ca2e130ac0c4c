#pragma once
// [SECTION] SpringJoint (Morva::SpringJoint, class ID 145): keeps the two anchors between
// a minimum and a maximum distance with a spring, over the kit's distance joint. It keeps
// its kit joint across creations unless it broke and applies every setting each time. It
// stores no axis (serialized version 2).

#include "Runtime/Physics/Joint.h"

namespace Morva
{
class SpringJoint : public Joint
{
    MORVA_OBJECT_CLASS(SpringJoint, Joint)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 145 };
    SpringJoint(MemLabelIdentifier label, CreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void CreateKitJoint() override;
    void RefreshFrames(int mask) override { RefreshFramesIfLive(mask); }

    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }
    float GetTolerance() const { return m_Tolerance; }
    // Each stores the value and applies the settings again when the object is active.
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetSpring(float spring);
    void SetDamper(float damper);
    void SetTolerance(float tolerance);

protected:
    ~SpringJoint() override {}

private:
    void Reapply();

    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
    float m_Tolerance;
};
}  // namespace Morva
