#pragma once
// [SECTION] BlendshapePropertyBinding (custom binding 20 of SkinnedMeshRenderer): animation
// curves on "blendShape." + a channel name drive that channel's weight. The attribute is the
// CRC-32 of the name; a curve binds to the first channel of the renderer's mesh whose stored
// name hash equals it, the channel index becoming the bound data. Registered with the
// animation module by the renderer's class hook when the module is present.

#include "Runtime/Core/Startup/AnimationBinding.h"

enum : int { kBlendShapeBinding = 20 };

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // False for object-reference curves and paths without the "blendShape." prefix.
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& binding) const override;
    // Float, or null without a mesh or a channel of that hash.
    const TypeRecord* BindValue(Object* target, const GenericBinding& binding, BoundCurve& bound) const override;
    // "m_BlendShapeWeights.Array.data[N]" on a skinned renderer whose mesh has channel N:
    // "blendShape." + its name ("blendShape." alone for a negative N); else "".
    core::string PropertyPathToAttributeName(Object* target, const core::string& propertyPath) const override;
    // "m_BlendShapeWeights.Array.data[" + the binding's attribute + "]".
    core::string AttributeToPropertyPath(Object* target, const GenericBinding& binding) const override;
};

// With the animation module: one binding for SkinnedMeshRenderer under kind 20.
void RegisterBlendshapePropertyBinding();
void CleanupBlendshapePropertyBinding();
