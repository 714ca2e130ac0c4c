#pragma once
// [SECTION] The animation bindings of renderers: how curves drive renderer state.
// Three bindings registered with the animation module for the Renderer class, when that
// module is present:
//   kind 21  object-reference curves on material slots: "m_Materials.Array.data[N]",
//            attribute N;
//   kind 22  float curves on shader properties of the renderer's materials, written into
//            its property block (never into the shared material): "material.NAME" (a
//            float), "material.NAME.r" .. ".a" (a colour component), "material.NAME.x" ..
//            ".w" (a vector component);
//   kind 26  the property "m_ReceiveShadows".
// The material-property attribute word: bits 0-27 the name (the low 28 bits of its CRC-32
// while generating, its FastPropertyName ID once bound), bits 28-29 the component, bits
// 30-31 the kind (0 vector, 1 colour, 2 float).
//
// Index: [SECTION] Attribute layout, bindings, registration.

#include <stdint.h>

#include "Runtime/Core/Startup/AnimationBinding.h"

// [SECTION] Attribute layout
enum : int
{
    kRendererMaterialSlotBinding = 21,
    kRendererMaterialPropertyBinding = 22,
    kRendererPropertyBinding = 26,
};

enum : uint32_t
{
    kMaterialAttributeNameMask = 0x0FFFFFFFu,
    kMaterialAttributeComponentShift = 28,
    kMaterialAttributeKindShift = 30,
};

enum MaterialAttributeKind : uint32_t
{
    kMaterialAttributeVector = 0,
    kMaterialAttributeColor = 1,
    kMaterialAttributeFloat = 2,
};

// [SECTION] Bindings
class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    // A slot below the material count takes the material; others are ignored.
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    // 0 for a slot at or beyond the count.
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    // Object-reference curves on "m_Materials.Array.data[N]" with N 0 or more.
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& binding) const override;
    // Material, for a renderer.
    const TypeRecord* BindValue(Object* target, const GenericBinding& binding, BoundCurve& bound) const override;
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    RendererMaterialAnimationBinding();

    // The property block's value, else the first material that has the property, else 0.
    float GetFloatValue(const BoundCurve& bound) const override;
    // Into the property block (copied first when shared); a written blue of
    // "_EmissionColor" goes on to realtime GI.
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& binding) const override;
    // The name hash replaced by the property ID; float, for a renderer.
    const TypeRecord* BindValue(Object* target, const GenericBinding& binding, BoundCurve& bound) const override;

private:
    int32_t m_EmissionColor;
};

// [SECTION] Registration (the Renderer class hooks)
// Makes the three bindings and registers them when the animation module is present.
void RegisterRendererAnimationBindings();
void CleanupRendererAnimationBindings();
