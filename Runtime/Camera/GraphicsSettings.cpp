/*
 * Holds the project-wide graphics options as one game manager and ties the render manager's
 * lifetime to this class's start and stop hooks. Options are loaded through Transfer, put back to
 * defaults by Reset and read through getters; the lookups of shader settings and tiers map an
 * index out of range to an existing entry instead of failing. CreateMaterialIfNeeded turns a
 * shader setting into a material that the caller keeps. Code that may run without the manager must
 * use GetGraphicsSettingsPtr, since GetGraphicsSettings dereferences the slot unchecked.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(GraphicsSettings, 30, &GraphicsSettings::InitializeClass, nullptr,
                              &GraphicsSettings::CleanupClass);

namespace
{
    // Keeps every tier index inside m_TierSettings: -1 becomes 0 and 7 becomes 2.
    int ClampTier(int tier) { return tier < 0 ? 0 : tier >= GraphicsSettings::kTierCount ? GraphicsSettings::kTierCount - 1 : tier; }
}

void GraphicsSettings::InitializeClass()
{
    InitializeRenderManager();
}

void GraphicsSettings::CleanupClass()
{
    // Image effects and the intermediate-renderer hook come with their own work.
    DestroyRenderManager();
}

GraphicsSettings::GraphicsSettings(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode)
{
}

// The name strings are the stored field names, so renaming a member must leave its string alone.
// The order differs from BuiltinShaderKind: legacy deferred is kind 2 but is transferred fourth.
template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(12);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_ScreenSpaceShadows, "m_ScreenSpaceShadows");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_DepthNormals, "m_DepthNormals");
    transfer.Transfer(m_MotionVectors, "m_MotionVectors");
    transfer.Transfer(m_LightHalo, "m_LightHalo");
    transfer.Transfer(m_LensFlare, "m_LensFlare");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    transfer.Transfer(m_CustomRenderPipeline, "m_CustomRenderPipeline");
    transfer.Transfer(m_TransparencySortMode, "m_TransparencySortMode");
    transfer.Transfer(m_TransparencySortAxis, "m_TransparencySortAxis", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_TierSettings[0], "m_TierSettings_Tier1");
    transfer.Transfer(m_TierSettings[1], "m_TierSettings_Tier2");
    transfer.Transfer(m_TierSettings[2], "m_TierSettings_Tier3");
    // Lights recompute their colours when a flag changes; lights come with lighting.
    transfer.Transfer(m_LightsUseLinearIntensity, "m_LightsUseLinearIntensity");
    transfer.Transfer(m_LightsUseColorTemperature, "m_LightsUseColorTemperature");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Runs after the two flags were transferred, so for data of version 10 or older false wins
        // over whatever was read; newer data keeps its values.
        if (transfer.IsStoredVersionAtMost(10))
        {
            m_LightsUseLinearIntensity = false;
            m_LightsUseColorTemperature = false;
        }
    }
}

MORVA_IMPLEMENT_TRANSFERS(GraphicsSettings)

void GraphicsSettings::Reset()
{
    Super::Reset();
    // Goes through the kind lookup to reach all eight settings; only the mode is written here.
    for (int kind = 0; kind < kBuiltinShaderKindCount; ++kind)
        GetBuiltinShaderSettingsForEditing(kind).m_Mode = 1;
    m_PreloadedShaders.clear();
    for (TierGraphicsSettings& tier : m_TierSettings)
        tier = TierGraphicsSettings();
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0, 0, 1);
    m_LightsUseLinearIntensity = false;
    m_LightsUseColorTemperature = false;
}

// Returns a reference into this object, so the caller's writes take effect directly. Negative
// kinds reach the default case too.
BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettingsForEditing(int kind)
{
    switch (kind)
    {
        case kBuiltinShaderDeferredReflections: return m_DeferredReflections;
        case kBuiltinShaderLegacyDeferred: return m_LegacyDeferred;
        case kBuiltinShaderScreenSpaceShadows: return m_ScreenSpaceShadows;
        case kBuiltinShaderDepthNormals: return m_DepthNormals;
        case kBuiltinShaderMotionVectors: return m_MotionVectors;
        case kBuiltinShaderLightHalo: return m_LightHalo;
        case kBuiltinShaderLensFlare: return m_LensFlare;
        default: return m_Deferred;  // 0, and anything above 7
    }
}

const BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int kind) const
{
    // Casting away const lets both getters share one switch; nothing is written here and the
    // result goes out as const again.
    return const_cast<GraphicsSettings*>(this)->GetBuiltinShaderSettingsForEditing(kind);
}

const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int tier) const
{
    return m_TierSettings[ClampTier(tier)];
}

TierGraphicsSettings& GraphicsSettings::GetTierSettingsForEditing(int tier)
{
    return m_TierSettings[ClampTier(tier)];
}

const TierGraphicsSettings& GraphicsSettings::GetCurrentTierSettings() const
{
    return GetTierSettings(GetGraphicsCaps().activeTier);
}

InstanceID GraphicsSettings::GetDefaultMaterial(int kind) const
{
    return kind == 0 ? m_SpritesDefaultMaterial.GetInstanceID() : kInstanceIDNone;
}

GraphicsSettings& GetGraphicsSettings()
{
    return static_cast<GraphicsSettings&>(*GetGameManager(kGraphicsSettingsSlot));
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    GameManager* manager = GetGameManagerIfExists(kGraphicsSettingsSlot);
    // The type test comes before the cast, so a manager of another type in the slot also gives
    // null.
    return manager != nullptr && manager->Is<GraphicsSettings>() ? static_cast<GraphicsSettings*>(manager) : nullptr;
}

// Works on the caller's own pointer: both early returns leave material as it was, so one made
// earlier stays in use when the shader is missing or has too few passes.
void BuiltinShaderSettings::CreateMaterialIfNeeded(Material*& material, int requiredPasses) const
{
    Shader* shader = m_Shader.Get();
    if (shader == nullptr)
        return;
    if (GetActivePassCount(shader) < requiredPasses)
    {
        ErrorStringObject(Format("This custom render path shader needs to have at least %i passes.", requiredPasses).c_str(),
                          shader->GetInstanceID());
        return;
    }
    // A missing material is created, one with another shader is switched in place so that the
    // caller's pointer stays the same, and one that already has the shader is left alone.
    if (material == nullptr)
        material = Material::CreateMaterial(shader, 61);
    else if (material->GetShader() != shader)
        material->SetShader(shader);
}
