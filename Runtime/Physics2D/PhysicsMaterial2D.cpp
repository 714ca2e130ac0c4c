/*
 * A named asset with two surface values, friction and bounciness. The setters and CheckConsistency
 * send both through one clamp, so directly set values and transferred data obey the same range of
 * 0 to kMaxValue.
 */
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(PhysicsMaterial2D, 62);

namespace
{
    constexpr float kMaterialDefaultFriction = 0.4f;
    constexpr float kMaterialDefaultBounciness = 0.0f;

    // Out-of-range input is limited without a report: -0.5 becomes 0 and infinity becomes
    // kMaxValue.
    float ClampMaterialValue(float value)
    {
        // NaN fails the first test and becomes 0.
        return value >= 0.0f ? (value <= PhysicsMaterial2D::kMaxValue ? value : PhysicsMaterial2D::kMaxValue) : 0.0f;
    }
}

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_Friction(kMaterialDefaultFriction), m_Bounciness(kMaterialDefaultBounciness)
{
}

void PhysicsMaterial2D::CheckConsistency()
{
    // Transfer writes the fields directly, past the setters, so this is where transferred values
    // get their limits.
    Super::CheckConsistency();
    m_Friction = ClampMaterialValue(m_Friction);
    m_Bounciness = ClampMaterialValue(m_Bounciness);
}

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = kMaterialDefaultFriction;
    m_Bounciness = kMaterialDefaultBounciness;
}

void PhysicsMaterial2D::SetFriction(float friction)
{
    m_Friction = ClampMaterialValue(friction);
}

void PhysicsMaterial2D::SetBounciness(float bounciness)
{
    m_Bounciness = ClampMaterialValue(bounciness);
}

template<class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // These stored names differ from the field names, so renaming a field must leave the strings
    // unchanged.
    transfer.Transfer(m_Friction, "friction");
    transfer.Transfer(m_Bounciness, "bounciness");
}

MORVA_IMPLEMENT_TRANSFERS(PhysicsMaterial2D)
