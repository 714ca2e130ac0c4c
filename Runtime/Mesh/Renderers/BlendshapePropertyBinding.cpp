/*
 * Lets animation curves read and write the blend shape weights of a skinned mesh renderer.
 * GenerateBinding turns the attribute text into a hash, BindValue looks that hash up among the
 * mesh's channels and stores the channel's index in the bound curve, and the float getter and
 * setter then use the index directly, so binding has to come first. One shared instance is created
 * at registration and deleted at cleanup.
 */
#include "Runtime/Mesh/Renderers/BlendshapePropertyBinding.h"

#include <stdlib.h>
#include <string.h>

#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"

namespace
{
    const char kAttributePrefix[] = "blendShape.";
    const char kWeightPathPrefix[] = "m_BlendShapeWeights.Array.data[";
    BlendshapePropertyBinding* s_Binding = nullptr;

    // The cast is unchecked and relies on BindValue having refused targets that are not skinned
    // mesh renderers.
    SkinnedMeshRenderer& RendererOf(const BoundCurve& bound) { return *static_cast<SkinnedMeshRenderer*>(bound.target); }
}

float BlendshapePropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    return RendererOf(bound).GetBlendShapeWeight((uint32_t)bound.bindingData);
}

void BlendshapePropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    RendererOf(bound).SetBlendShapeWeight((uint32_t)bound.bindingData, value);
}

bool BlendshapePropertyBinding::GenerateBinding(const core::string& attribute, bool pptrCurve,
                                                GenericBinding& binding) const
{
    // sizeof counts the closing zero byte, so one is taken off, leaving 11 characters here.
    // "blendShape.Smile" passes the test and only "Smile" is hashed.
    const size_t prefix = sizeof(kAttributePrefix) - 1;
    if (pptrCurve || strncmp(attribute.c_str(), kAttributePrefix, prefix) != 0)
        return false;
    // The empty rest gives attribute 0 (the CRC-32 of no bytes).
    binding.attribute = CRC32End(CRC32Update(CRC32Begin(), attribute.c_str() + prefix, attribute.length() - prefix));
    return true;
}

const TypeRecord* BlendshapePropertyBinding::BindValue(Object* target, const GenericBinding& binding,
                                                       BoundCurve& bound) const
{
    SkinnedMeshRenderer* renderer = dynamic_cast<SkinnedMeshRenderer*>(target);
    Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
    if (mesh == nullptr)
        return nullptr;
    const auto& channels = mesh->GetBlendShapes().channels;
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].nameHash == binding.attribute)
        {
            // The index belongs to the mesh held at this moment, and reads and writes do not look
            // the hash up again. If two channels share a hash, the lower index wins.
            bound.bindingData = i;
            return ::TypeOf<float>();
        }
    return nullptr;
}

core::string BlendshapePropertyBinding::PropertyPathToAttributeName(Object* target,
                                                                   const core::string& propertyPath) const
{
    const size_t prefix = sizeof(kWeightPathPrefix) - 1;
    SkinnedMeshRenderer* renderer = dynamic_cast<SkinnedMeshRenderer*>(target);
    if (renderer == nullptr || strncmp(propertyPath.c_str(), kWeightPathPrefix, prefix) != 0)
        return core::string();
    const long index = strtol(propertyPath.c_str() + prefix, nullptr, 10);
    Mesh* mesh = renderer->GetSharedMesh();
    // The cast keeps the comparison signed. Against an unsigned size, -1 would become a huge
    // number and be turned away here instead of reaching the negative case below.
    if (mesh == nullptr || index >= (long)mesh->GetBlendShapes().channels.size())
        return core::string();
    if (index < 0)
        return core::string(kAttributePrefix);
    return core::string(kAttributePrefix) + mesh->GetBlendShapes().channels[(size_t)index].name.c_str();
}

core::string BlendshapePropertyBinding::AttributeToPropertyPath(Object*, const GenericBinding& binding) const
{
    return Format("%s%u]", kWeightPathPrefix, binding.attribute);
}

void RegisterBlendshapePropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    // A second call finds s_Binding set and leaves the first registration alone.
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = new BlendshapePropertyBinding();
    animation->RegisterBinding(*::TypeOf<SkinnedMeshRenderer>(), kBlendShapeBinding, *s_Binding);
}

void CleanupBlendshapePropertyBinding()
{
    delete s_Binding;
    // Reset so that a later registration creates a new binding.
    s_Binding = nullptr;
}
