#pragma once
// [SECTION] PhysicsMaterial2D: the friction and bounciness of 2D colliders (class 62, an
// asset). It only stores, defaults, clamps and serializes the two values ("friction" and
// "bounciness", without the "m_" prefix); colliders resolve and apply them.

#include "Runtime/Objects/BaseObjects/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
    MORVA_OBJECT_CLASS(PhysicsMaterial2D, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 62 };
    // Both values' range.
    static constexpr float kMaxValue = 100000.0f;
    PhysicsMaterial2D(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    float GetFriction() const { return m_Friction; }
    float GetBounciness() const { return m_Bounciness; }
    // Clamped into [0, 100000].
    void SetFriction(float friction);
    void SetBounciness(float bounciness);

protected:
    ~PhysicsMaterial2D() override {}

private:
    float m_Friction;
    float m_Bounciness;
};
