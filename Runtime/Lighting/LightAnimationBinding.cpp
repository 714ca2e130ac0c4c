// The light's animated properties: what an animation clip may drive of a light, each
// change made through copy-on-write so that records held by jobs stay as they were.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/GenericPropertyBinding.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"

namespace
{
    // The cast checks nothing, so these accessors may be handed only a Light, and only while it
    // still has its record: the getters read through the record pointer without testing it, and
    // that pointer is null after clean-up.
    Light& LightOf(Object* target)
    {
        return *static_cast<Light*>(target);
    }

    // Curves deliver floats even for a switch, so whatever lies further than 0.001 from zero
    // counts as on: 0.5 and -1 give true, 0 and NaN give false.
    bool AsSwitch(float value)
    {
        return value > 0.001f || value < -0.001f;
    }

    template<int Component>
    float GetColorComponent(Object* target, const BoundCurve&)
    {
        const ColorRGBAf color = LightOf(target).GetColor();
        const float components[4] = {color.r, color.g, color.b, color.a};
        return components[Component];
    }

    // Component is fixed at compile time, so one template yields four plain functions whose
    // addresses can go into the table.
    template<int Component>
    void SetColorComponent(Object* target, float value)
    {
        Light& light = LightOf(target);
        // EditLightData has to run before the reference is taken: unsharing may replace the
        // record, and a reference into the old one would change data that a job still reads.
        ColorRGBAf& color = light.EditLightData().m_Color;
        float* components[4] = {&color.r, &color.g, &color.b, &color.a};
        *components[Component] = value;
        light.ApplySettings();
    }

    float GetCookieSize(Object* target, const BoundCurve&) { return LightOf(target).GetLightData()->m_CookieSize; }
    void SetCookieSize(Object* target, float value)
    {
        Light& light = LightOf(target);
        light.EditLightData().m_CookieSize = value;
        // The record's clamps run between the write and ApplySettings, so nothing is derived from
        // a raw curve value.
        light.CheckConsistency();
        light.ApplySettings();
    }

    float GetDrawHalo(Object* target, const BoundCurve&) { return LightOf(target).GetLightData()->m_DrawHalo ? 1.0f : 0.0f; }
    void SetDrawHalo(Object* target, float value)
    {
        Light& light = LightOf(target);
        light.EditLightData().m_DrawHalo = AsSwitch(value);
        // Only the halo is refreshed; the full ApplySettings would also resolve the cookie and
        // update the flare.
        light.UpdateHalo();
    }

    float GetIntensity(Object* target, const BoundCurve&) { return LightOf(target).GetLightData()->m_Intensity; }
    void SetIntensity(Object* target, float value)
    {
        Light& light = LightOf(target);
        // The lower bound is applied here because this setter does not call CheckConsistency: a
        // curve dipping to -0.2 stores 0. There is no upper bound.
        light.EditLightData().m_Intensity = value < 0.0f ? 0.0f : value;
        light.ApplySettings();
    }

    // An area light answers the range its intensity reaches, not the stored one.
    float GetRange(Object* target, const BoundCurve&) { return LightOf(target).GetLightData()->GetEffectiveRange(); }
    void SetRange(Object* target, float value)
    {
        Light& light = LightOf(target);
        // Whatever is not greater than zero is stored as 0, NaN included, since the comparison is
        // then false. On an area light GetRange may answer something else than the value stored
        // here.
        light.EditLightData().m_Range = value > 0.0f ? value : 0.0f;
        light.ApplySettings();
    }

    // The shadow values are read as they are: nothing derives from them.
    template<float ShadowSettings::*Field>
    float GetShadowValue(Object* target, const BoundCurve&)
    {
        return LightOf(target).GetLightData()->m_Shadows.*Field;
    }
    template<float ShadowSettings::*Field>
    void SetShadowValue(Object* target, float value)
    {
        // The curve's value is stored as it comes, with neither clamp nor ApplySettings, but still
        // through copy-on-write.
        LightOf(target).EditLightData().m_Shadows.*Field = value;
    }

    float GetSpotAngle(Object* target, const BoundCurve&) { return LightOf(target).GetLightData()->m_SpotAngle; }
    void SetSpotAngle(Object* target, float value)
    {
        Light& light = LightOf(target);
        light.EditLightData().m_SpotAngle = value;
        light.CheckConsistency();
        light.ApplySettings();
    }

    float GetColorTemperature(Object* target, const BoundCurve&)
    {
        return LightOf(target).GetLightData()->m_ColorTemperature;
    }
    void SetColorTemperature(Object* target, float value)
    {
        Light& light = LightOf(target);
        light.EditLightData().m_ColorTemperature = value;
        light.ApplySettings();
    }
}

// The caller owns the table returned. Each entry ties a property path to a getter and a setter;
// clips are matched by that path, so changing a string cuts off the clips that already use it.
GenericPropertyBinding* Light::CreateAnimationBinding()
{
    GenericPropertyBinding* binding = MORVA_NEW(GenericPropertyBinding, kMemAnimation)();
    const TypeRecord* floatType = ::TypeOf<float>();
    const TypeRecord* boolType = ::TypeOf<bool>();
    binding->RegisterProperty("m_Color.r", floatType, &GetColorComponent<0>, &SetColorComponent<0>);
    binding->RegisterProperty("m_Color.g", floatType, &GetColorComponent<1>, &SetColorComponent<1>);
    binding->RegisterProperty("m_Color.b", floatType, &GetColorComponent<2>, &SetColorComponent<2>);
    binding->RegisterProperty("m_Color.a", floatType, &GetColorComponent<3>, &SetColorComponent<3>);
    binding->RegisterProperty("m_CookieSize", floatType, &GetCookieSize, &SetCookieSize);
    // The one bool entry. Its accessors still exchange floats: 1 or 0 when read, the AsSwitch
    // threshold when written.
    binding->RegisterProperty("m_DrawHalo", boolType, &GetDrawHalo, &SetDrawHalo);
    binding->RegisterProperty("m_Intensity", floatType, &GetIntensity, &SetIntensity);
    binding->RegisterProperty("m_Range", floatType, &GetRange, &SetRange);
    binding->RegisterProperty("m_Shadows.m_Strength", floatType, &GetShadowValue<&ShadowSettings::m_Strength>,
                              &SetShadowValue<&ShadowSettings::m_Strength>);
    binding->RegisterProperty("m_Shadows.m_Bias", floatType, &GetShadowValue<&ShadowSettings::m_Bias>,
                              &SetShadowValue<&ShadowSettings::m_Bias>);
    binding->RegisterProperty("m_Shadows.m_NormalBias", floatType, &GetShadowValue<&ShadowSettings::m_NormalBias>,
                              &SetShadowValue<&ShadowSettings::m_NormalBias>);
    binding->RegisterProperty("m_Shadows.m_NearPlane", floatType, &GetShadowValue<&ShadowSettings::m_NearPlane>,
                              &SetShadowValue<&ShadowSettings::m_NearPlane>);
    binding->RegisterProperty("m_SpotAngle", floatType, &GetSpotAngle, &SetSpotAngle);
    // The temperature is a value in kelvin: the float kind, so a clip drives it as such
    // (its name keeps clip bindings by name hash matching).
    binding->RegisterProperty("m_ColorTemperature", floatType, &GetColorTemperature, &SetColorTemperature);
    return binding;
}
