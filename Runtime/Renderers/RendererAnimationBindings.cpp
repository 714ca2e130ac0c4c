/*
 * Lets animation curves read and write renderer state: material slots, shader properties and the
 * receive-shadows flag. For the two binding classes here, GenerateBinding packs the curve's
 * attribute text into one 32-bit word, and BindValue checks the target's type and stores that
 * word, translated where needed, as bindingData. From then on the getters and setters work from
 * bindingData and parse no text; without a renderer as target they change nothing or return zero.
 * The binding objects belong to file-level pointers that registration fills and cleanup deletes.
 */
#include "Runtime/Renderers/RendererAnimationBindings.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Objects/GenericPropertyBinding.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    // Ends in the bracket itself, so in a text that matches, the first '[' is the prefix's last
    // character and the slot number starts right after it.
    constexpr const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
    constexpr const char kMaterialPropertyPrefix[] = "material.";

    // This pointer doubles as the flag that registration has run.
    constinit RendererAnimationBinding* s_MaterialSlotBinding = nullptr;
    constinit RendererMaterialAnimationBinding* s_MaterialPropertyBinding = nullptr;
    constinit GenericPropertyBinding* s_PropertyBinding = nullptr;

    // Null covers both a missing target and one of another type, so callers need a single test.
    Renderer* RendererOf(const BoundCurve& bound)
    {
        return bound.target != nullptr && bound.target->Is<Renderer>() ? static_cast<Renderer*>(bound.target) : nullptr;
    }

    // The mask keeps the index within the array: 0 is x, 3 is w, and 5 would wrap to 1.
    float ComponentOf(const Vector4f& value, uint32_t component)
    {
        const float values[4] = {value.x, value.y, value.z, value.w};
        return values[component & 3u];
    }

    // The cast is unchecked, so the target must be a Renderer; the property is registered for that
    // type.
    float GetReceiveShadows(Object* target, const BoundCurve&)
    {
        return static_cast<Renderer*>(target)->GetReceiveShadows() ? 1.0f : 0.0f;
    }

    // Curves carry floats, so the flag is off only within 0.001 of zero: 0.0005 gives false, while
    // 0.5 and -1 give true. NaN fails both comparisons and gives false.
    void SetReceiveShadows(Object* target, float value)
    {
        static_cast<Renderer*>(target)->SetReceiveShadows(value > 0.001f || value < -0.001f);
    }
}

// [SECTION] Material slots
float RendererAnimationBinding::GetFloatValue(const BoundCurve&) const
{
    // Slots hold object references, so a float read yields zero and SetFloatValue ignores its
    // value.
    return 0.0f;
}

void RendererAnimationBinding::SetFloatValue(const BoundCurve&, float) const
{
}

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const
{
    Renderer* renderer = RendererOf(bound);
    // The slot is compared with the material count at each access, because BindValue accepts it
    // without looking at the count. With two materials slot 1 is written and slot 2 is dropped.
    const uint32_t slot = (uint32_t)bound.bindingData;
    if (renderer != nullptr && slot < (uint32_t)renderer->GetMaterialCount())
        renderer->SetMaterial(instanceID, (int)slot);
}

int32_t RendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    const Renderer* renderer = RendererOf(bound);
    const uint32_t slot = (uint32_t)bound.bindingData;
    if (renderer == nullptr || slot >= (uint32_t)renderer->GetMaterialCount())
        return 0;
    return renderer->GetMaterialID((int)slot);
}

bool RendererAnimationBinding::GenerateBinding(const core::string& attribute, bool pptrCurve,
                                               GenericBinding& binding) const
{
    const char* text = attribute.c_str();
    const char* open = strchr(text, '[');
    if (!pptrCurve || open == nullptr || strchr(open, ']') == nullptr ||
        strncmp(text, kMaterialSlotPrefix, sizeof(kMaterialSlotPrefix) - 1) != 0)
        return false;
    // strtol reports overflow through errno but does not clear it on success, so a stale error
    // would make a good slot fail the test below.
    errno = 0;
    char* end = nullptr;
    // "data[12]" gives 12; "data[]" leaves end where parsing began and is refused. The upper bound
    // matters where long has 64 bits: 4294967297 would parse without error and become slot 1 in
    // the cast to 32 bits.
    const long slot = strtol(open + 1, &end, 10);
    // A negative slot (clip data may hold "[-2]") would be taken for a huge one later.
    if (end == open + 1 || errno != 0 || slot < 0 || slot > 0x7FFFFFFF)
        return false;
    binding.attribute = (uint32_t)slot;
    return true;
}

const TypeRecord* RendererAnimationBinding::BindValue(Object* target, const GenericBinding& binding,
                                                      BoundCurve& bound) const
{
    if (target == nullptr || !target->Is<Renderer>())
        return nullptr;
    // The slot passes through as it is; unlike a shader property it needs no lookup at bind time.
    bound.bindingData = binding.attribute;
    return ::TypeOf<Material>();
}

// [SECTION] Material properties
RendererMaterialAnimationBinding::RendererMaterialAnimationBinding()
    : m_EmissionColor(PropertyNameToIndex("_EmissionColor"))
{
}

float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    Renderer* renderer = RendererOf(bound);
    if (renderer == nullptr)
        return 0.0f;
    const uint32_t attribute = (uint32_t)bound.bindingData;
    // Unpacks the word that BindValue stored. For 0x50000025 the ID is 0x25, the component is 1
    // and the kind is 1: the green of a colour.
    const int32_t id = (int32_t)(attribute & kMaterialAttributeNameMask);
    const uint32_t component = (attribute >> kMaterialAttributeComponentShift) & 3u;
    const uint32_t kind = attribute >> kMaterialAttributeKindShift;
    // Reading uses GetPropertySheet, which may give null, where SetFloatValue asks for a sheet to
    // be created. Without a sheet, or without the property in it, the search goes on to the
    // materials.
    if (const ShaderPropertySheet* sheet = renderer->GetPropertySheet())
    {
        if (kind == kMaterialAttributeFloat)
        {
            const int index = sheet->FindProperty(id, kShaderPropFloat);
            if (index >= 0)
                return sheet->GetFloat(index);
        }
        else
        {
            // Colours and vectors are both looked up as vectors, matching SetFloatValue, which
            // writes both through SetVectorComponent.
            const int index = sheet->FindProperty(id, kShaderPropVector);
            if (index >= 0)
                return ComponentOf(sheet->GetVector(index), component);
        }
    }
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        // An empty slot or a material without the property does not end the search, so the value
        // may come from a later slot.
        Material* material = PPtr<Material>::FromInstanceID(renderer->GetMaterialID(i)).Get();
        if (material == nullptr || !material->HasProperty(id))
            continue;
        if (kind == kMaterialAttributeFloat)
            return material->GetFloat(id);
        const ColorRGBAf color = material->GetColor(id);
        return ComponentOf(Vector4f(color.r, color.g, color.b, color.a), component);
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Renderer* renderer = RendererOf(bound);
    if (renderer == nullptr)
        return;
    const uint32_t attribute = (uint32_t)bound.bindingData;
    const int32_t id = (int32_t)(attribute & kMaterialAttributeNameMask);
    const uint32_t component = (attribute >> kMaterialAttributeComponentShift) & 3u;
    const uint32_t kind = attribute >> kMaterialAttributeKindShift;
    // Once a value is in this sheet, GetFloatValue returns it ahead of the materials' own.
    ShaderPropertySheet* sheet = renderer->GetOrCreatePropertySheet();
    const Vector4f zero(0, 0, 0, 0);
    // Vector and colour writes differ only in the flag passed along. Either way one component is
    // written per call, so a full colour takes several curves.
    if (kind == kMaterialAttributeVector)
        sheet->SetVectorComponent(id, (int)component, zero, 0, value);
    else if (kind == kMaterialAttributeColor)
        sheet->SetVectorComponent(id, (int)component, zero, kShaderPropSetGammaColor, value);
    else
        sheet->SetFloat(id, 0, value);
    // Comes after the write so that the hash covers the new value.
    sheet->ComputeHash();

    // Realtime GI picks an animated emission up once per written colour: at its blue.
    if (component != 2 || id != m_EmissionColor || renderer->GetTransformCache().lightmapIndexDynamic > 0xFFFD)
        return;
    // Without lighting or realtime GI only the notification is dropped; the value already written
    // to the sheet stays.
    ILighting* lighting = GetILighting();
    if (lighting == nullptr || !lighting->HasRealtimeGI())
        return;
    // This call carried a single component, so the whole colour is read back from the sheet, with
    // red and green as earlier writes left them.
    const int index = sheet->FindProperty(id, kShaderPropVector);
    if (index < 0)
        return;
    const Vector4f emission = sheet->GetVector(index);
    lighting->DynamicEmissionChanged(*renderer, ColorRGBAf(emission.x, emission.y, emission.z, emission.w));
}

void RendererMaterialAnimationBinding::SetPPtrValue(const BoundCurve&, int32_t) const
{
}

int32_t RendererMaterialAnimationBinding::GetPPtrValue(const BoundCurve&) const
{
    return 0;
}

bool RendererMaterialAnimationBinding::GenerateBinding(const core::string& attribute, bool pptrCurve,
                                                       GenericBinding& binding) const
{
    const char* text = attribute.c_str();
    // The size less one leaves out the terminating zero, which makes this a prefix comparison.
    if (pptrCurve || strncmp(text, kMaterialPropertyPrefix, sizeof(kMaterialPropertyPrefix) - 1) != 0)
        return false;
    const char* name = text + sizeof(kMaterialPropertyPrefix) - 1;
    const char* dot = strchr(name, '.');
    if (dot == nullptr)
    {
        // The returned index is dropped: the attribute word holds the name's hash, and BindValue
        // turns that into an ID later.
        PropertyNameToIndex(name);
        binding.attribute = ComputePropertyNameHash(name) | (kMaterialAttributeFloat << kMaterialAttributeKindShift);
        return true;
    }
    // Exactly one character must follow the dot. The zero test also protects the strchr calls
    // below, since strchr finds the terminator of a string too and would accept "material.NAME."
    // as a component.
    if (dot[1] == 0 || dot[2] != 0)
        return false;
    static const char kColorComponents[] = "rgba";
    static const char kVectorComponents[] = "xyzw";
    uint32_t kind;
    const char* found;
    if ((found = strchr(kColorComponents, dot[1])) != nullptr)
        kind = kMaterialAttributeColor;
    else if ((found = strchr(kVectorComponents, dot[1])) != nullptr)
        kind = kMaterialAttributeVector;
    else
        return false;
    // The letter's position is the component. "material._Color.g" gives component 1 and kind 1, so
    // the top four bits are 0x50000000; a name ending in ".w" gives component 3 and kind 0, hence
    // 0x30000000.
    const uint32_t component = (uint32_t)(found - (kind == kMaterialAttributeColor ? kColorComponents : kVectorComponents));
    // The name runs on into the dot and letter, so it is copied to get a terminated string for the
    // calls below.
    const core::string propertyName(name, (size_t)(dot - name));
    PropertyNameToIndex(propertyName.c_str());
    binding.attribute = ComputePropertyNameHash(propertyName.c_str()) | (component << kMaterialAttributeComponentShift) |
                        (kind << kMaterialAttributeKindShift);
    return true;
}

const TypeRecord* RendererMaterialAnimationBinding::BindValue(Object* target, const GenericBinding& binding,
                                                              BoundCurve& bound) const
{
    if (target == nullptr || !target->Is<Renderer>())
        return nullptr;
    const uint32_t id = (uint32_t)FindPropertyByNameHash(binding.attribute & kMaterialAttributeNameMask);
    // Swaps the hash for the ID and keeps the four top bits: 0x5ABCDEF1 with ID 0x25 becomes
    // 0x50000025. An ID has to fit in 28 bits to survive the mask.
    bound.bindingData = (id & kMaterialAttributeNameMask) | (binding.attribute & ~kMaterialAttributeNameMask);
    return ::TypeOf<float>();
}

// [SECTION] Registration
void RegisterRendererAnimationBindings()
{
    IAnimation* animation = GetIAnimation();
    // Leaves before anything is allocated, so a second call neither leaks nor registers twice, and
    // a call without the animation module can be repeated later.
    if (animation == nullptr || s_MaterialSlotBinding != nullptr)
        return;
    s_MaterialSlotBinding = new RendererAnimationBinding();
    s_MaterialPropertyBinding = new RendererMaterialAnimationBinding();
    s_PropertyBinding = new GenericPropertyBinding();
    s_PropertyBinding->RegisterProperty("m_ReceiveShadows", ::TypeOf<float>(), &GetReceiveShadows, &SetReceiveShadows);
    const TypeRecord& type = *::TypeOf<Renderer>();
    animation->RegisterBinding(type, kRendererMaterialSlotBinding, *s_MaterialSlotBinding);
    animation->RegisterBinding(type, kRendererMaterialPropertyBinding, *s_MaterialPropertyBinding);
    animation->RegisterBinding(type, kRendererPropertyBinding, *s_PropertyBinding);
}

void CleanupRendererAnimationBindings()
{
    // Deleting null does nothing, so this also works when registration never took place. Clearing
    // the pointers afterwards lets a later registration create new objects.
    delete s_MaterialSlotBinding;
    delete s_MaterialPropertyBinding;
    delete s_PropertyBinding;
    s_MaterialSlotBinding = nullptr;
    s_MaterialPropertyBinding = nullptr;
    s_PropertyBinding = nullptr;
}
