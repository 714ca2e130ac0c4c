#pragma once
// [SECTION] RenderSettings (class 104): a scene's lighting environment: fog, ambient light
// (three colours, a stored probe, an intensity and a mode), the shadow colour of
// subtractive mixed lighting, the skybox, halo and flare strengths, the default spot cookie
// and halo texture, the default reflection, the sun and the indirect specular colour.
// A level game manager in slot 26: the active scene's is the one in force. Apply pushes it
// into the global shader state; the render loops, shadows, lights, probes and the GI read
// it back through the accessors.
//
//   if (RenderSettings* settings = GetRenderSettingsPtr())
//       settings->Apply();   // AwakeAfterLoad and every active-scene change do this
//
// The class hooks start and stop the lighting module: the light list, the probe managers,
// the custom render texture manager, the built-in textures, the module interface and the
// active-scene callback (RenderSettingsSetup.cpp). Main thread.
//
// Index: [SECTION] RenderSettings (Class hooks, Object overrides, Applying, Accessors),
// Access.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class Cubemap;
class Light;
class Material;
class MorvaScene;
class Texture2D;

enum AmbientMode
{
    kAmbientSkybox = 0,       // the stored probe, scaled, with a skybox; else the sky colour
    kAmbientTrilight = 1,     // three colours
    kAmbientFlatAlt = 2,      // three colours
    kAmbientFlat = 3,         // one colour
    kAmbientCustom = 4,       // the stored probe as it is
};

enum FogMode
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExponential = 2,
    kFogExponentialSquared = 3,
};

// The global keywords of the fog modes.
enum FogKeyword
{
    kFogKeywordLinear = 16,   // "FOG_LINEAR"
    kFogKeywordExp = 17,      // "FOG_EXP"
    kFogKeywordExp2 = 18,     // "FOG_EXP2"
};

// What RenderSettings::UpdateLightHalosAndFlares refreshes.
enum LightEffectUpdate
{
    kUpdateHalosAndFlares = 0,
    kUpdateHalos = 1,
    kUpdateFlares = 2,
};

class RenderSettings : public LevelGameManager
{
    MORVA_OBJECT_CLASS(RenderSettings, LevelGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 104 };
    // Every reference none, the stored probe zero.
    RenderSettings(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Class hooks (RenderSettingsSetup.cpp)
    // The light list, the reflection-probe and proxy-volume managers, the custom render
    // texture manager, the lighting module and the active-scene callback.
    static void ClassInit();
    // The built-in textures, once.
    static void ClassPostInit();
    // The same in reverse: module, callback, managers, built-in textures.
    static void ClassCleanup();
    // Applies the render settings in slot 26 (the new scene's).
    static void OnActiveSceneChanged(MorvaScene* previous, MorvaScene* current);

    // [SECTION] Object overrides
    // The defaults (the spot cookie: the built-in "Soft.psd").
    void Reset() override;
    // Applies when mode is 0 and this is slot 26's manager.
    void AwakeAfterLoad(int mode) override;
    // Fog density and halo strength into 0..1, resolution at least 2, the linear fog end
    // at least 0.01 past its start, 1 to 5 bounces.
    void CheckConsistency() override;

    // [SECTION] Applying
    // Everything into the global shader state: the light defaults, the spot cookie, the
    // ambient probe, fog, the halo texture, the lights' halos and flares, the default
    // reflection and the indirect specular colour.
    void Apply();
    // The fog switch; re-applies only the fog.
    void SetFogEnabled(bool enabled);
    // The ambient colour vectors of the device's built-in values.
    void UploadAmbientColors() const;
    // Every listed light's halo and/or flare (LightEffectUpdate).
    static void UpdateLightHalosAndFlares(int kind);

    // [SECTION] Accessors
    // The sun: m_Sun when it names a live light, else the main directional light.
    Light* GetSun() const;
    const SphericalHarmonicsL2& GetAmbientProbeInUse() const { return m_AmbientProbeInUse; }
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    const ColorRGBAf& GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    const ColorRGBAf& GetAmbientGroundColor() const { return m_AmbientGroundColor; }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    int GetAmbientMode() const { return m_AmbientMode; }
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_AmbientProbe; }
    const ColorRGBAf& GetSubtractiveShadowColor() const { return m_SubtractiveShadowColor; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    bool GetFog() const { return m_Fog; }
    int GetFogMode() const { return m_FogMode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    float GetFogDensity() const { return m_FogDensity; }
    Texture2D* GetSpotCookie() const;
    InstanceID GetSpotCookieID() const { return m_SpotCookie.GetInstanceID(); }
    Texture2D* GetHaloTexture() const;
    Material* GetSkyboxMaterial() const;
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    int GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }
    int GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    int GetReflectionBounces() const { return m_ReflectionBounces; }
    InstanceID GetCustomReflectionID() const { return m_CustomReflection.GetInstanceID(); }
    InstanceID GetGeneratedSkyboxReflectionID() const { return m_GeneratedSkyboxReflection.GetInstanceID(); }
    const ColorRGBAf& GetIndirectSpecularColor() const { return m_IndirectSpecularColor; }

    // What tools and tests set; Apply (or the fog step) makes them take effect.
    void SetAmbientColors(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground);
    void SetAmbientMode(int mode) { m_AmbientMode = mode; }
    void SetAmbientIntensity(float intensity) { m_AmbientIntensity = intensity; }
    void SetAmbientProbe(const SphericalHarmonicsL2& probe) { m_AmbientProbe = probe; }
    void SetSubtractiveShadowColor(const ColorRGBAf& color) { m_SubtractiveShadowColor = color; }
    void SetFog(int mode, const ColorRGBAf& color, float density, float linearStart, float linearEnd);
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }
    void SetFlareStrength(float strength) { m_FlareStrength = strength; }
    void SetFlareFadeSpeed(float speed) { m_FlareFadeSpeed = speed; }
    void SetSkyboxMaterial(Material* material);
    void SetSpotCookie(Texture2D* texture);
    void SetHaloTexture(Texture2D* texture);
    void SetSun(Light* light);
    void SetDefaultReflection(int mode, Cubemap* custom, Cubemap* generated, float intensity);
    void SetReflectionSettings(int resolution, int bounces);

protected:
    ~RenderSettings() override;

private:
    void UpdateAmbientProbe();
    void ApplyFog();
    void UpdateIndirectSpecularColor();

    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    float m_AmbientIntensity;
    int32_t m_AmbientMode;             // AmbientMode
    ColorRGBAf m_SubtractiveShadowColor;
    SphericalHarmonicsL2 m_AmbientProbeInUse;  // not stored: what Apply computed
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    bool m_Fog;
    int32_t m_FogMode;                 // FogMode
    ColorRGBAf m_FogColor;             // gamma space
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Material> m_SkyboxMaterial;
    float m_ReflectionIntensity;
    int32_t m_DefaultReflectionMode;   // 0: the generated skybox reflection
    int32_t m_DefaultReflectionResolution;
    int32_t m_ReflectionBounces;
    PPtr<Cubemap> m_CustomReflection;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
    ColorRGBAf m_IndirectSpecularColor;
};

// [SECTION] Access
// Slot 26's render settings, for callers that run only while a scene is loaded.
RenderSettings& GetRenderSettings();
// Slot 26's render settings; null while none is loaded.
RenderSettings* GetRenderSettingsPtr();
