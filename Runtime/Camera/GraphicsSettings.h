#pragma once
// [SECTION] GraphicsSettings: which shader implements each built-in rendering feature,
// the shaders always included or warmed up, the sprites' default material, transparency
// sorting and, per graphics tier, the rendering path, HDR and shadow options.
// Global game manager, class ID 30, slot 6 of the game-manager table (GetGraphicsSettings).
// Its class hooks carry the renderer's start-up and shut-down: initialising the class makes
// the render manager, cleaning it up destroys it. Main thread.
//
// Serialized (version 12): the eight built-in shader settings in their stored order
// (deferred, deferred reflections, screen-space shadows, legacy deferred, depth-normals,
// motion vectors, light halo, lens flare), m_AlwaysIncludedShaders, m_PreloadedShaders,
// m_SpritesDefaultMaterial, m_CustomRenderPipeline, m_TransparencySortMode,
// m_TransparencySortAxis, the three tiers, m_LightsUseLinearIntensity,
// m_LightsUseColorTemperature.

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class Shader;
class ShaderVariantCollection;
class Material;
class ManagedBehaviour;

// A feature's shader; mode 0 switches the feature off.
struct BuiltinShaderSettings
{
    int32_t m_Mode = 1;
    PPtr<Shader> m_Shader;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Shader, "m_Shader");
    }

    // The setting's shader into the cached material (made with hide flags 61 when missing,
    // given the shader when it uses another). Nothing without a shader; a shader whose
    // active sub-shader has fewer passes than required is reported and left unused.
    void CreateMaterialIfNeeded(Material*& material, int requiredPasses) const;
};

// The index the renderer asks by; the stored order differs.
enum BuiltinShaderKind
{
    kBuiltinShaderDeferred = 0,
    kBuiltinShaderDeferredReflections,
    kBuiltinShaderLegacyDeferred,
    kBuiltinShaderScreenSpaceShadows,
    kBuiltinShaderDepthNormals,
    kBuiltinShaderMotionVectors,
    kBuiltinShaderLightHalo,
    kBuiltinShaderLensFlare,
    kBuiltinShaderKindCount
};

struct TierGraphicsSettings
{
    int32_t renderingPath = 0;
    int32_t hdrMode = 0;
    int32_t realtimeGICPUUsage = 0;
    bool useCascadedShadowMaps = false;
    bool enableLPPV = false;
    bool useHDR = false;

    static const char* GetTypeString() { return "TierGraphicsSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderingPath, "renderingPath");
        transfer.Transfer(hdrMode, "hdrMode");
        transfer.Transfer(realtimeGICPUUsage, "realtimeGICPUUsage");
        transfer.Transfer(useCascadedShadowMaps, "useCascadedShadowMaps");
        transfer.Transfer(enableLPPV, "enableLPPV");
        transfer.Transfer(useHDR, "useHDR");
        transfer.Align();
    }
};

class GraphicsSettings : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 30, kTierCount = 3 };

    GraphicsSettings(MemLabelIdentifier label, CreationMode mode);

    // Make and destroy the render manager.
    static void InitializeClass();
    static void CleanupClass();

    // Modes 1, no preloaded shaders, tiers zero, sort mode 0 and axis (0, 0, 1), light flags
    // off; the shader references, always-included shaders, sprite material and render
    // pipeline stay.
    void Reset() override;

    // Any index above 7 gives the deferred setting.
    const BuiltinShaderSettings& GetBuiltinShaderSettings(int kind) const;
    BuiltinShaderSettings& GetBuiltinShaderSettingsForEditing(int kind);
    // Tier 0..2 (clamped).
    const TierGraphicsSettings& GetTierSettings(int tier) const;
    TierGraphicsSettings& GetTierSettingsForEditing(int tier);
    // The block of the graphics capabilities' active tier.
    const TierGraphicsSettings& GetCurrentTierSettings() const;
    // Kind 0: the sprites' default material; none for other kinds.
    InstanceID GetDefaultMaterial(int kind) const;
    InstanceID GetCustomRenderPipeline() const { return m_CustomRenderPipeline.GetInstanceID(); }
    void SetCustomRenderPipeline(InstanceID asset) { m_CustomRenderPipeline.SetInstanceID(asset); }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    void SetTransparencySort(int mode, const Vector3f& axis)
    {
        m_TransparencySortMode = mode;
        m_TransparencySortAxis = axis;
    }
    bool GetLightsUseLinearIntensity() const { return m_LightsUseLinearIntensity; }
    bool GetLightsUseColorTemperature() const { return m_LightsUseColorTemperature; }
    void SetLightsUseLinearIntensity(bool value) { m_LightsUseLinearIntensity = value; }
    void SetLightsUseColorTemperature(bool value) { m_LightsUseColorTemperature = value; }
    std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    std::vector<PPtr<ShaderVariantCollection>>& GetPreloadedShaders() { return m_PreloadedShaders; }

protected:
    ~GraphicsSettings() override {}

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_LegacyDeferred;
    BuiltinShaderSettings m_ScreenSpaceShadows;
    BuiltinShaderSettings m_DepthNormals;
    BuiltinShaderSettings m_MotionVectors;
    BuiltinShaderSettings m_LightHalo;
    BuiltinShaderSettings m_LensFlare;
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
    std::vector<PPtr<ShaderVariantCollection>> m_PreloadedShaders;
    PPtr<Material> m_SpritesDefaultMaterial;
    PPtr<ManagedBehaviour> m_CustomRenderPipeline;
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis{0, 0, 1};
    TierGraphicsSettings m_TierSettings[kTierCount];
    bool m_LightsUseLinearIntensity = false;
    bool m_LightsUseColorTemperature = false;
};

// The manager in slot 6; GetGraphicsSettingsPtr answers null when none is loaded.
GraphicsSettings& GetGraphicsSettings();
GraphicsSettings* GetGraphicsSettingsPtr();
