/*
 * Connects animated property names to the module bindings that read and write them. The
 * constructor gathers the modules' entries into one table; GenerateBinding turns a name into a
 * hash, BindValue copies that hash into the bound curve, and the float calls look it up again and
 * pass the entry's index on to its module. The free functions at the end manage the single
 * instance and take no lock.
 */
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

namespace
{
    ParticleSystemPropertyBinding* s_PropertyBinding = nullptr;

    // A target that is null or of another type gives null, which the float calls treat like an
    // unknown property.
    ParticleSystem* TargetSystem(const BoundCurve& bound)
    {
        return bound.target != nullptr && bound.target->Is<ParticleSystem>() ? static_cast<ParticleSystem*>(bound.target)
                                                                              : nullptr;
    }

    // Must yield the same signed value the table is sorted by: 0xFFFFFFFF becomes -1 and sorts
    // before 0.
    int32_t BoundHash(const BoundCurve& bound) { return (int32_t)(uint32_t)bound.bindingData; }
}

ParticleSystemPropertyBinding::ParticleSystemPropertyBinding() : m_PropertyTable(kMemParticles)
{
    IParticleSystemModulePropertyBindings* const modules[] = {
        &m_ClampVelocity, &m_Collision, &m_ColorBySpeed, &m_Color,           &m_CustomData, &m_ExternalForces,
        &m_Emission,      &m_Force,     &m_InheritVelocity, &m_Initial,      &m_Lights,     &m_Noise,
        &m_RotationBySpeed, &m_Rotation, &m_Shape,       &m_SizeBySpeed,     &m_Size,       &m_Trail,
        &m_Trigger,       &m_UV,        &m_Velocity,
    };
    for (IParticleSystemModulePropertyBindings* module : modules)
        module->RegisterProperties(m_PropertyTable);
    // Has to follow the last registration, because Find relies on the order. The order of the
    // modules above therefore does not matter.
    std::sort(m_PropertyTable.begin(), m_PropertyTable.end(),
              [](const ParticlePropertyEntry& a, const ParticlePropertyEntry& b) { return a.hash < b.hash; });
}

const ParticlePropertyEntry* ParticleSystemPropertyBinding::Find(int32_t hash) const
{
    const ParticlePropertyEntry* entry =
        std::lower_bound(m_PropertyTable.begin(), m_PropertyTable.end(), hash,
                         [](const ParticlePropertyEntry& e, int32_t key) { return e.hash < key; });
    // The search stops at the first entry not below the hash: with -5, 3 and 9 in the table,
    // looking for 4 lands on 9, so equality has to be tested.
    return entry != m_PropertyTable.end() && entry->hash == hash ? entry : nullptr;
}

float ParticleSystemPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const ParticlePropertyEntry* entry = Find(BoundHash(bound));
    ParticleSystem* system = TargetSystem(bound);
    if (entry == nullptr || system == nullptr)
        return 0.0f;
    return entry->bindings->GetFloatValue(*system, entry->index);
}

void ParticleSystemPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    const ParticlePropertyEntry* entry = Find(BoundHash(bound));
    ParticleSystem* system = TargetSystem(bound);
    if (entry != nullptr && system != nullptr)
        entry->bindings->SetFloatValue(*system, entry->index, value);
}

bool ParticleSystemPropertyBinding::GenerateBinding(const core::string& attribute, bool, GenericBinding& binding) const
{
    const int32_t hash = ParticlePropertyHash(attribute.c_str());
    binding.attribute = (uint32_t)hash;
    const ParticlePropertyEntry* entry = Find(hash);
    return entry != nullptr && entry->valueType != nullptr;
}

const TypeRecord* ParticleSystemPropertyBinding::BindValue(Object*, const GenericBinding& binding, BoundCurve& bound) const
{
    // Refused before the bound curve is touched. The target is not checked here; TargetSystem does
    // that at each read or write.
    if (binding.isPPtrCurve != 0)
        return nullptr;
    bound.bindingData = binding.attribute;
    const ParticlePropertyEntry* entry = Find((int32_t)binding.attribute);
    return entry != nullptr ? entry->valueType : nullptr;
}

ParticleSystemPropertyBinding* GetParticleSystemPropertyBinding()
{
    return s_PropertyBinding;
}

ParticleSystemPropertyBinding& CreateParticleSystemPropertyBinding()
{
    // A repeated call returns the existing object and does not build a second table.
    if (s_PropertyBinding == nullptr)
        s_PropertyBinding = MORVA_NEW(ParticleSystemPropertyBinding, kMemParticles)();
    return *s_PropertyBinding;
}

void DestroyParticleSystemPropertyBinding()
{
    MORVA_DELETE(s_PropertyBinding, kMemParticles);
    s_PropertyBinding = nullptr;
}
