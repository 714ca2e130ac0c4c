#pragma once
// [SECTION] ParticleSystemPropertyBinding: how animation curves reach particle settings.
// One object for the process (made only when an animation module is present), registered
// with the animation module for ParticleSystem under custom binding 27. It owns one
// contiguous table of every animatable module property, filled once by each module binding's
// RegisterProperties and sorted by the name's CRC-32 compared as a signed value; lookups are
// a lower-bound search and an equality test, so the table needs no lock. Values go to the
// module binding that owns the property, on the curve's target system.
//
// A name is hashed exactly as written ("looping", "InitialModule.startLifetime.scalar").
// Object-reference curves are refused.

#include "Runtime/Core/Startup/AnimationBinding.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"

class ParticleSystemPropertyBinding : public IAnimationBinding
{
public:
    ParticleSystemPropertyBinding();
    ~ParticleSystemPropertyBinding() override {}

    // Not found: 0.
    float GetFloatValue(const BoundCurve& bound) const override;
    // Not found: nothing.
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // The name's hash goes into the binding's attribute in every case; true when the table
    // holds it.
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& binding) const override;
    // The value type (the bool or float record), or null for an unknown hash or a reference
    // curve; the hash goes into the bound curve's first word.
    const TypeRecord* BindValue(Object* target, const GenericBinding& binding, BoundCurve& bound) const override;

    // The entry of the hash, or null.
    const ParticlePropertyEntry* Find(int32_t hash) const;
    const ParticlePropertyTable& GetTable() const { return m_PropertyTable; }

private:
    ParticlePropertyTable m_PropertyTable;
    ClampVelocityModulePropertyBindings m_ClampVelocity;
    CollisionModulePropertyBindings m_Collision;
    ColorBySpeedModulePropertyBindings m_ColorBySpeed;
    ColorModulePropertyBindings m_Color;
    CustomDataModulePropertyBindings m_CustomData;
    ExternalForcesModulePropertyBindings m_ExternalForces;
    EmissionModulePropertyBindings m_Emission;
    ForceModulePropertyBindings m_Force;
    InheritVelocityModulePropertyBindings m_InheritVelocity;
    InitialModulePropertyBindings m_Initial;
    LightsModulePropertyBindings m_Lights;
    NoiseModulePropertyBindings m_Noise;
    RotationBySpeedModulePropertyBindings m_RotationBySpeed;
    RotationModulePropertyBindings m_Rotation;
    ShapeModulePropertyBindings m_Shape;
    SizeBySpeedModulePropertyBindings m_SizeBySpeed;
    SizeModulePropertyBindings m_Size;
    TrailModulePropertyBindings m_Trail;
    TriggerModulePropertyBindings m_Trigger;
    UVModulePropertyBindings m_UV;
    VelocityModulePropertyBindings m_Velocity;
};

// The process's binding (null without an animation module), made by the class
// initialisation and destroyed by its clean-up.
ParticleSystemPropertyBinding* GetParticleSystemPropertyBinding();
ParticleSystemPropertyBinding& CreateParticleSystemPropertyBinding();
void DestroyParticleSystemPropertyBinding();
