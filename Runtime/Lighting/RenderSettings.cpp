/*
 * Keeps the ambient, fog, halo, flare, sun and default reflection settings and turns them into
 * shader values and reflection probe input. Apply is the main path: it resets the global light
 * properties, builds the ambient probe, writes the fog, refreshes halos and flares, hands over the
 * default reflection and derives the indirect specular colour. UploadAmbientColors sends the
 * ambient colours to the device separately and relies on that specular colour being current.
 * SetFogEnabled takes effect at once, while the setters after GetSkyboxMaterial only store, so
 * their callers must run the matching update. Data saved in older formats is converted while it is
 * read.
 */
#include "Runtime/Lighting/RenderSettings.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(RenderSettings, 104, &RenderSettings::ClassInit, &RenderSettings::ClassPostInit,
                               &RenderSettings::ClassCleanup);

namespace
{
    constexpr const char* kDefaultSpotCookieName = "Soft.psd";
    // Exponential fog's density factors: 1 / ln(2) and its square root, so that the shaders
    // can use base-2 exponentials.
    constexpr float kFogExpFactor = 1.442695f;
    constexpr float kFogExp2Factor = 1.2011224f;

    bool IsLinearProject()
    {
        return GetActiveColorSpace() == 1;
    }

    // Alpha is not a colour and passes through unchanged.
    ColorRGBAf LinearizedRGB(const ColorRGBAf& c)
    {
        return ColorRGBAf(GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a);
    }

    // For constants that shaders use directly: they must be in the space the project lights in, so
    // a gamma project gets the stored values as they are.
    ColorRGBAf ForActiveColorSpace(const ColorRGBAf& c)
    {
        return IsLinearProject() ? LinearizedRGB(c) : c;
    }

    BuiltinVector Splat(float v) { return BuiltinVector{v, v, v, v}; }
    BuiltinVector FromColor(const ColorRGBAf& c) { return BuiltinVector{c.r, c.g, c.b, c.a}; }

    // Points into the device's own values, so writes through it take effect there directly. Null
    // without a device, which callers treat as nothing to upload.
    BuiltinShaderParamValues* DeviceBuiltins()
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        return device != nullptr ? &device->GetBuiltinParamValues() : nullptr;
    }

    InstanceID DefaultSpotCookieID()
    {
        // Without the built-in resources' table (a data-folder build, or before the graphics
        // start) there is no cookie to find: none, quietly; Awake looks again.
        const BuiltinResourceManager* resources = GetBuiltinResourceManager();
        if (resources == nullptr ||
            resources->GetResourceInstanceID(::TypeOf<Texture2D>(), kDefaultSpotCookieName) == kInstanceIDNone)
            return kInstanceIDNone;
        const Object* soft = resources->GetResource(::TypeOf<Texture2D>(), kDefaultSpotCookieName);
        return soft != nullptr ? soft->GetInstanceID() : kInstanceIDNone;
    }
}

// Starts from zeros, which are not the usable defaults: those come from Reset, or from loaded
// data. Fog density, for example, is 0 here and 0.01 after Reset.
RenderSettings::RenderSettings(MemLabelIdentifier label, CreationMode mode)
    : LevelGameManager(label, mode),
      m_AmbientSkyColor(0, 0, 0, 0),
      m_AmbientEquatorColor(0, 0, 0, 0),
      m_AmbientGroundColor(0, 0, 0, 0),
      m_AmbientIntensity(0.0f),
      m_AmbientMode(kAmbientSkybox),
      m_SubtractiveShadowColor(0, 0, 0, 0),
      m_HaloStrength(0.0f),
      m_FlareStrength(0.0f),
      m_FlareFadeSpeed(0.0f),
      m_Fog(false),
      m_FogMode(kFogExponentialSquared),
      m_FogColor(0, 0, 0, 0),
      m_LinearFogStart(0.0f),
      m_LinearFogEnd(0.0f),
      m_FogDensity(0.0f),
      m_ReflectionIntensity(0.0f),
      m_DefaultReflectionMode(0),
      m_DefaultReflectionResolution(0),
      m_ReflectionBounces(0),
      m_IndirectSpecularColor(0, 0, 0, 0)
{
    m_AmbientProbe.SetZero();
    m_AmbientProbeInUse.SetZero();
}

RenderSettings::~RenderSettings() {}

// [SECTION] Transfers
template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Raise this number when the stored layout or a field's meaning changes, and add a matching
    // conversion at the end. m_AmbientProbeInUse is left out on purpose: UpdateAmbientProbe
    // derives it.
    transfer.SetVersion(8);
    transfer.Transfer(m_Fog, "m_Fog");
    // The bool takes one byte; the padding puts the following fields back on a four-byte boundary.
    // Reading and writing share this code, so both sides stay in step.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SubtractiveShadowColor, "m_SubtractiveShadowColor");
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection");
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
    transfer.Transfer(m_Sun, "m_Sun");
    transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");
    // The steps run from oldest to newest and each builds on the one before, so data of version 1
    // passes through all of them. Changing their order would change the result.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
        {
            // One ambient colour ("m_Ambient" before that) for everything.
            ColorRGBAf ambient = m_AmbientSkyColor;
            transfer.Transfer(ambient, "m_AmbientLight");
            m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = ambient;
            m_AmbientMode = kAmbientFlat;
        }
        // Up to version 4 flat mode took its colour from the equator field; now it is the sky
        // colour. Version 1 data has all three equal by this point, so the step leaves it
        // unchanged.
        if (transfer.IsStoredVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
            m_AmbientSkyColor = m_AmbientEquatorColor;
        if (transfer.IsStoredVersionAtMost(5))
        {
            // UpdateAmbientProbe applies GammaToLinear to the intensity, so an old linear value is
            // stored in its gamma form to keep the same brightness: 0.5 becomes about 0.735 and
            // converts back to 0.5 when used.
            if (m_AmbientMode != kAmbientTrilight && IsLinearProject())
                m_AmbientIntensity = LinearToGamma(m_AmbientIntensity);
            m_ReflectionIntensity = LinearToGamma(m_ReflectionIntensity);
        }
        if (transfer.IsStoredVersionAtMost(6))
        {
            // Up to version 6 the intensity scaled the colours at run time; now it is multiplied
            // into them once. An intensity of 2 turns a channel of 0.2 into 0.4. It has to follow
            // the step above, so that the converted intensity is the one used.
            const float k = m_AmbientIntensity;
            for (ColorRGBAf* c : {&m_AmbientSkyColor, &m_AmbientEquatorColor, &m_AmbientGroundColor})
                *c = ColorRGBAf(c->r * k, c->g * k, c->b * k, c->a * k);
        }
        // The same colour under its earlier field name.
        if (transfer.IsStoredVersionAtMost(7))
            transfer.Transfer(m_SubtractiveShadowColor, "m_MixedShadowColor");
    }
}

MORVA_IMPLEMENT_TRANSFERS(RenderSettings)

// [SECTION] Object overrides
void RenderSettings::Reset()
{
    // The skybox material, the sun, the generated reflection and the stored ambient probe are not
    // touched below and keep their values.
    Super::Reset();
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_SubtractiveShadowColor = ColorRGBAf(0.42f, 0.478f, 0.627f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExponentialSquared;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    // This may be none when the built-in resources are not ready yet; Apply tries again while the
    // cookie does not resolve.
    m_SpotCookie.SetInstanceID(DefaultSpotCookieID());
    m_HaloTexture = PPtr<Texture2D>();
    m_ReflectionIntensity = 1.0f;
    m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_CustomReflection = PPtr<Cubemap>();
}

void RenderSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Only the instance registered in the manager slot may write the global state; another copy
    // being loaded must not overwrite the active settings.
    if (mode == 0 && GetGameManagerIfExists(kRenderSettingsSlot) == this)
        Apply();
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // The order of the calls matters for NaN: fmaxf returns its other argument, so a NaN density
    // becomes 0 and does not reach the shaders.
    m_FogDensity = fminf(fmaxf(m_FogDensity, 0.0f), 1.0f);
    m_HaloStrength = fminf(fmaxf(m_HaloStrength, 0.0f), 1.0f);
    if (m_DefaultReflectionResolution < 2)
        m_DefaultReflectionResolution = 2;
    // Keeps linear fog's range positive, as it is divided by later. A start of 50 with an end of
    // 20 gives an end of 50.01.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    // Bounces stay within 1 to 5: 0 becomes 1 and 9 becomes 5. The value 1 is special to the probe
    // manager, which blanks the other probes for it.
    m_ReflectionBounces = m_ReflectionBounces < 1 ? 1 : (m_ReflectionBounces > 5 ? 5 : m_ReflectionBounces);
}

// [SECTION] Applying
void RenderSettings::Apply()
{
    const LightPropertyNames& names = GetLightPropertyNames();
    if (ShaderPassContext* global = GetGlobalShaderState())
    {
        // Neutral values for shaders that read light properties when no light has set them: white
        // textures, black light colour, a position with w = 1 and a direction with w = 0.
        ShaderPropertySheet& sheet = global->properties;
        sheet.SetTexture(names.lightTextureB0, GetBuiltinAttenuationTexture());
        sheet.SetTexture(names.lightTexture0, GetBuiltinWhiteTexture());
        sheet.SetTexture(names.shadowMapTexture, GetBuiltinWhiteTexture());
        sheet.SetFloat(names.lightAsQuad, 0, 0.0f);
        sheet.SetVector(names.lightPos, Vector4f(0.0f, 0.0f, 0.0f, 1.0f), 0);
        sheet.SetVector(names.lightDir, Vector4f(0.0f, 0.0f, 1.0f, 0.0f), 0);
        sheet.SetVector(names.lightColor, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
        sheet.SetVector(names.lightmapHDR, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
        sheet.SetVector(names.dynamicLightmapHDR, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
    }
    // Covers both a cookie that could not be found during Reset and one whose texture no longer
    // exists.
    if (m_SpotCookie.Get() == nullptr)
        m_SpotCookie.SetInstanceID(DefaultSpotCookieID());
    UpdateAmbientProbe();
    ApplyFog();
    if (ShaderPassContext* global = GetGlobalShaderState())
    {
        Texture2D* halo = m_HaloTexture.Get();
        // The fallback is not stored, so GetHaloTexture still returns null when no texture was
        // chosen.
        global->properties.SetTexture(names.haloFalloff, halo != nullptr ? halo : GetBuiltinHaloTexture());
    }
    UpdateLightHalosAndFlares(kUpdateHalosAndFlares);
    if (ReflectionProbeManager* probes = GetReflectionProbeManagerPtr())
    {
        // Mode 0 takes the cube generated from the skybox; any other value takes the custom one.
        const InstanceID reflection =
            m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection.GetInstanceID() : m_CustomReflection.GetInstanceID();
        // Must come before the rebuild, which writes the manager's default blend data from the
        // reflection set here.
        probes->SetDefaultReflection(reflection, m_ReflectionIntensity);
        probes->RebuildProbeData();
    }
    UpdateIndirectSpecularColor();
}

void RenderSettings::UpdateAmbientProbe()
{
    SphericalHarmonicsL2& probe = m_AmbientProbeInUse;
    // Without a material, skybox mode falls through to the colour path and behaves like flat mode.
    if (m_AmbientMode == kAmbientSkybox && m_SkyboxMaterial.Get() != nullptr)
    {
        probe.SetZero();
        // The stored intensity is a gamma value: 1 keeps the probe as it is, while 0.5 scales it
        // by about 0.214.
        probe.AddWeighted(m_AmbientProbe, GammaToLinear(m_AmbientIntensity));
        return;
    }
    // A custom probe is used exactly as given; the ambient intensity does not apply to it.
    if (m_AmbientMode == kAmbientCustom)
    {
        probe = m_AmbientProbe;
        return;
    }
    // Colours in linear whatever the colour space: the probe feeds linear lighting sums.
    const ColorRGBAf sky = LinearizedRGB(m_AmbientSkyColor);
    ColorRGBAf equator = LinearizedRGB(m_AmbientEquatorColor);
    ColorRGBAf ground = LinearizedRGB(m_AmbientGroundColor);
    if (m_AmbientMode == kAmbientSkybox || m_AmbientMode == kAmbientFlat)
        equator = ground = sky;
    // The equator colour is the base everywhere, and the poles add only their difference to it.
    // With linear greys of 0.8 sky, 0.5 equator and 0.2 ground, the base is 0.5, with +0.3 from
    // above and -0.3 from below. In flat mode both differences are 0.
    probe.SetZero();
    probe.AddConstantColor(equator);
    probe.AddLightFromDirection(Vector3f(0.0f, 1.0f, 0.0f),
                                ColorRGBAf(sky.r - equator.r, sky.g - equator.g, sky.b - equator.b, sky.a - equator.a));
    probe.AddLightFromDirection(Vector3f(0.0f, -1.0f, 0.0f), ColorRGBAf(ground.r - equator.r, ground.g - equator.g,
                                                                        ground.b - equator.b, ground.a - equator.a));
}

void RenderSettings::ApplyFog()
{
    const int mode = m_Fog ? m_FogMode : kFogDisabled;
    if (BuiltinShaderParamValues* values = DeviceBuiltins())
    {
        if (mode != kFogDisabled)
        {
            // The values may come straight from SetFog, which does not run CheckConsistency, so a
            // range of nearly zero is caught here and gives an inverse of 0 rather than a division
            // by zero.
            const float range = mode == kFogLinear ? m_LinearFogEnd - m_LinearFogStart : 0.0f;
            const float inverse = fabsf(range) > 0.0001f ? 1.0f / range : 0.0f;
            values->GetVector(kShaderVecFogStart) = Splat(m_LinearFogStart);
            values->GetVector(kShaderVecFogEnd) = Splat(m_LinearFogEnd);
            values->GetVector(kShaderVecFogDensity) = Splat(m_FogDensity);
            // x serves squared exponential fog, y exponential, z and w linear. Density 0.01 at
            // distance 100 gives y * 100 = 1.4427, and 2^-1.4427 equals e^-1, about 0.37. Linear
            // fog from 0 to 300 gives z = -1/300 and w = 1, so z * d + w runs from 1 at the start
            // through 0.5 at 150 to 0 at the end.
            values->GetVector(kShaderVecFogParams) =
                BuiltinVector{m_FogDensity * kFogExp2Factor, m_FogDensity * kFogExpFactor,
                              mode == kFogLinear ? -inverse : 0.0f, mode == kFogLinear ? m_LinearFogEnd * inverse : 0.0f};
        }
        else
        {
            // With fog off the old values must not linger: density and factors go to zero and the
            // range is moved far away.
            values->GetVector(kShaderVecFogStart) = Splat(10000.0f);
            values->GetVector(kShaderVecFogEnd) = Splat(20000.0f);
            values->GetVector(kShaderVecFogDensity) = Splat(0.0f);
            values->GetVector(kShaderVecFogParams) = Splat(0.0f);
        }
        values->GetVector(kShaderVecFogColor) = FromColor(ForActiveColorSpace(m_FogColor));
    }
    if (ShaderPassContext* global = GetGlobalShaderState())
    {
        // All three are cleared first, so at most one fog keyword is on after a change of mode;
        // with fog off none is.
        global->keywords.Disable(kFogKeywordLinear);
        global->keywords.Disable(kFogKeywordExp);
        global->keywords.Disable(kFogKeywordExp2);
        if (mode == kFogLinear)
            global->keywords.Enable(kFogKeywordLinear);
        else if (mode == kFogExponential)
            global->keywords.Enable(kFogKeywordExp);
        else if (mode == kFogExponentialSquared)
            global->keywords.Enable(kFogKeywordExp2);
    }
}

void RenderSettings::UpdateIndirectSpecularColor()
{
    // The stored colour is always recalculated, so whatever was loaded is replaced: without a
    // skybox it is black with alpha 1.
    if (m_SkyboxMaterial.Get() == nullptr)
    {
        m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    const float k = m_ReflectionIntensity;
    // Coefficient 0 of each channel is the probe's constant term, its average over all directions.
    // It comes from the stored probe, not the one in use, so the ambient mode and intensity have
    // no effect here. Alpha carries the reflection intensity.
    ColorRGBAf c(m_AmbientProbe.Get(0, 0) * k, m_AmbientProbe.Get(1, 0) * k, m_AmbientProbe.Get(2, 0) * k, k);
    // The probe's values are linear, so a gamma project needs them converted. Alpha is a factor,
    // not a colour, and stays.
    if (GetActiveColorSpace() == 0)
        c = ColorRGBAf(LinearToGamma(c.r), LinearToGamma(c.g), LinearToGamma(c.b), c.a);
    m_IndirectSpecularColor = c;
}

void RenderSettings::SetFogEnabled(bool enabled)
{
    m_Fog = enabled;
    ApplyFog();
}

void RenderSettings::UploadAmbientColors() const
{
    BuiltinShaderParamValues* values = DeviceBuiltins();
    if (values == nullptr)
        return;
    const ColorRGBAf sky = ForActiveColorSpace(m_AmbientSkyColor);
    // The light model constant gets half the sky colour, so a channel of 0.4 is sent as 0.2; the
    // sky constant below gets it in full.
    values->GetVector(kShaderVecLightModelAmbient) = BuiltinVector{sky.r * 0.5f, sky.g * 0.5f, sky.b * 0.5f, sky.a * 0.5f};
    values->GetVector(kShaderVecAmbientSky) = FromColor(sky);
    values->GetVector(kShaderVecAmbientEquator) = FromColor(ForActiveColorSpace(m_AmbientEquatorColor));
    values->GetVector(kShaderVecAmbientGround) = FromColor(ForActiveColorSpace(m_AmbientGroundColor));
    // Already in the active colour space since UpdateIndirectSpecularColor; converting it again
    // would darken it in a linear project.
    values->GetVector(kShaderVecIndirectSpecColor) = FromColor(m_IndirectSpecularColor);
    values->GetVector(kShaderVecShadowColor) = FromColor(ForActiveColorSpace(m_SubtractiveShadowColor));
}

void RenderSettings::UpdateLightHalosAndFlares(int kind)
{
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return;
    LightManager::LightList& lights = manager->GetAllLights();
    // The next node is read only after the light's updates, so UpdateHalo and UpdateFlare must not
    // take the light out of this list.
    for (Light::LightListNode* node = lights.front(); node != nullptr; node = lights.next(*node))
    {
        Light* light = node->GetData();
        // Each test excludes the opposite kind, so kUpdateHalosAndFlares passes both.
        if (kind != kUpdateFlares)
            light->UpdateHalo();
        if (kind != kUpdateHalos)
            light->UpdateFlare();
    }
}

// [SECTION] Accessors
Light* RenderSettings::GetSun() const
{
    // An assigned sun that still exists wins. Otherwise the light manager picks the main
    // directional light, and the result can be null, so callers must check it.
    if (Light* sun = m_Sun.Get())
        return sun;
    LightManager* manager = GetLightManagerPtr();
    return manager != nullptr ? manager->FindMainDirectionalLight(false) : nullptr;
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return m_SpotCookie.Get();
}

Texture2D* RenderSettings::GetHaloTexture() const
{
    return m_HaloTexture.Get();
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial.Get();
}

// Stored only: the ambient probe follows with UpdateAmbientProbe, the device constants with
// UploadAmbientColors.
void RenderSettings::SetAmbientColors(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground)
{
    m_AmbientSkyColor = sky;
    m_AmbientEquatorColor = equator;
    m_AmbientGroundColor = ground;
}

void RenderSettings::SetFog(int mode, const ColorRGBAf& color, float density, float linearStart, float linearEnd)
{
    m_Fog = mode != kFogDisabled;
    // Turning fog off keeps the last real mode, so a later SetFogEnabled(true) brings back linear
    // fog if that was in use, instead of enabling a disabled mode.
    if (mode != kFogDisabled)
        m_FogMode = mode;
    m_FogColor = color;
    m_FogDensity = density;
    m_LinearFogStart = linearStart;
    m_LinearFogEnd = linearEnd;
}

void RenderSettings::SetSkyboxMaterial(Material* material)
{
    m_SkyboxMaterial = material;
}

void RenderSettings::SetSpotCookie(Texture2D* texture)
{
    // A null texture does not last: the next Apply puts the default cookie in its place.
    m_SpotCookie = texture;
}

void RenderSettings::SetHaloTexture(Texture2D* texture)
{
    m_HaloTexture = texture;
}

void RenderSettings::SetSun(Light* light)
{
    // Null hands the choice back to the search in GetSun.
    m_Sun = light;
}

// Both cubes are kept whatever the mode, so switching later needs no new textures. The probe
// manager learns of the change when Apply runs next.
void RenderSettings::SetDefaultReflection(int mode, Cubemap* custom, Cubemap* generated, float intensity)
{
    m_DefaultReflectionMode = mode;
    m_CustomReflection = custom;
    m_GeneratedSkyboxReflection = generated;
    m_ReflectionIntensity = intensity;
}

void RenderSettings::SetReflectionSettings(int resolution, int bounces)
{
    // Stored as given; the limits on both values are applied in CheckConsistency, not here.
    m_DefaultReflectionResolution = resolution;
    m_ReflectionBounces = bounces;
}

// [SECTION] Access
RenderSettings& GetRenderSettings()
{
    // Needs the slot to be filled with a RenderSettings, as neither presence nor type is checked.
    // Code that may run without one should use GetRenderSettingsPtr and test for null.
    return static_cast<RenderSettings&>(*GetGameManager(kRenderSettingsSlot));
}

RenderSettings* GetRenderSettingsPtr()
{
    GameManager* manager = GetGameManagerIfExists(kRenderSettingsSlot);
    return manager != nullptr && manager->Is<RenderSettings>() ? static_cast<RenderSettings*>(manager) : nullptr;
}
