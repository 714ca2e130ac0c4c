#pragma once
// [SECTION] DistanceJoint2D and SpringJoint2D: anchored joints over the library distance
// joint. DistanceJoint2D (class 232) holds the anchors at m_Distance (minimum = maximum =
// length), or in its maximum-distance form lets them come closer but never farther (minimum
// 0). SpringJoint2D (class 231) pulls them towards m_Distance through a spring whose
// stiffness and damping come from frequency and damping ratio; frequency 0 makes the link
// rigid. With m_AutoConfigureDistance the distance is measured between the anchors at each
// creation. Animated values reach the live joint without re-creating it (the form stays).

#include "Runtime/Physics2D/Joints/Joint2D.h"

class b2DistanceJoint;

class DistanceJoint2D : public AnchoredJoint2D
{
    MORVA_OBJECT_CLASS(DistanceJoint2D, AnchoredJoint2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 232 };
    DistanceJoint2D(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CreateJoint() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance) { m_Distance = distance; }
    bool GetAutoConfigureDistance() const { return m_AutoConfigureDistance; }
    void SetAutoConfigureDistance(bool on) { m_AutoConfigureDistance = on; }
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }
    void SetMaxDistanceOnly(bool on) { m_MaxDistanceOnly = on; }

protected:
    ~DistanceJoint2D() override {}

private:
    bool m_AutoConfigureDistance;
    float m_Distance;
    bool m_MaxDistanceOnly;
    bool m_CreatedAsRope;  // the live joint's form
};

class SpringJoint2D : public AnchoredJoint2D
{
    MORVA_OBJECT_CLASS(SpringJoint2D, AnchoredJoint2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 231 };
    SpringJoint2D(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CreateJoint() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance) { m_Distance = distance; }
    bool GetAutoConfigureDistance() const { return m_AutoConfigureDistance; }
    void SetAutoConfigureDistance(bool on) { m_AutoConfigureDistance = on; }
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio) { m_DampingRatio = ratio; }
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency) { m_Frequency = frequency; }

protected:
    ~SpringJoint2D() override {}

private:
    // Length, limits, stiffness and damping of the live joint from the fields.
    void ApplySpring(b2DistanceJoint& joint) const;

    bool m_AutoConfigureDistance;
    float m_Distance;
    float m_DampingRatio;
    float m_Frequency;
};
