/*
 * Turns one node's lightmap indices and one light's baking data into shader state: keywords in the
 * pass context, textures in both the context's sheet and the device's built-in block, vectors in
 * the sheet. Each keyword a function handles is switched on or off explicitly, so one context can
 * serve node after node. Textures are handled differently: when a lightmap is absent its keyword
 * goes off and the earlier texture stays bound. The remaining functions choose between light
 * probes and lightmaps, pick the reflection-probe record and decide whether a pass is drawn; these
 * leave the context alone.
 */
#include "Runtime/Camera/LightmapBindings.h"

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Camera/RenderLoops/ProbeState.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // Mixed lighting of a shadow-casting light through shadow masks.
    constexpr int32_t kLightmappingMaskShadowMask = 1 << 3;

    // Keyword and property ids are looked up by string once, when the single instance is built, so
    // the per-draw functions work with integers.
    struct LightmapBindingNames
    {
        int lightmapOn = GetOrCreateKeyword("LIGHTMAP_ON");
        int directional = GetOrCreateKeyword("DIRLIGHTMAP_COMBINED");
        int dynamicLightmap = GetOrCreateKeyword("DYNAMICLIGHTMAP_ON");
        int shadowMixing = GetOrCreateKeyword("LIGHTMAP_SHADOW_MIXING");
        int shadowMask = GetOrCreateKeyword("SHADOWS_SHADOWMASK");
        int32_t lightmap = PropertyNameToIndex("morva_Lightmap");
        int32_t lightmapInd = PropertyNameToIndex("morva_LightmapInd");
        int32_t dynamicLightmapTex = PropertyNameToIndex("morva_DynamicLightmap");
        int32_t dynamicDirectionality = PropertyNameToIndex("morva_DynamicDirectionality");
        int32_t shadowMaskTex = PropertyNameToIndex("morva_ShadowMask");
        int32_t occlusionMaskSelector = PropertyNameToIndex("morva_OcclusionMaskSelector");
        int32_t lightmapHDR = PropertyNameToIndex("morva_Lightmap_HDR");
        int32_t dynamicLightmapHDR = PropertyNameToIndex("morva_DynamicLightmap_HDR");
    };

    // The instance is built on the first call. Initialisation of a function's static is
    // thread-safe in C++, so render jobs may race to be first.
    const LightmapBindingNames& Names()
    {
        static const LightmapBindingNames names;
        return names;
    }

    // The lightmap textures are built-in ones: programs read them from the device's block,
    // never from a sheet. The pass context keeps a copy for the code that reads it back.
    void SetBuiltinTexture(ShaderPassContext& context, int32_t nameID, const char* name, int32_t texture)
    {
        // The sheet copy comes before the device check, so it is written even when there is no
        // device or the name is not a built-in texture.
        context.properties.SetTextureID(nameID, texture, kTexPropDim2D, 0);
        GfxDevice* device = GetUncheckedGraphicsDevice();
        int index = -1;
        if (device == nullptr || !FindBuiltinTextureParam(name, index))
            return;
        // Entry 2 of the fields is not written here and keeps what it held.
        int32_t* fields = device->GetBuiltinParamValues().textures[index].fields;
        fields[0] = texture;
        fields[1] = kTexPropDim2D;
        fields[3] = 0;
    }

    void SetKeyword(ShaderPassContext& context, int keyword, bool on)
    {
        if (on)
            context.keywords.Enable(keyword);
        else
            context.keywords.Disable(keyword);
    }

    // One comparison rejects both reserved values, since 0xFFFF lies above 0xFFFE. Index 0 is a
    // valid lightmap.
    bool HasLightmap(uint16_t index)
    {
        return index < LightmapSettings::kLightmapIndexStatic;
    }

    const LightmapTextureIDs kNoLightmap = {0, 0, 0};

    // Answers a usable reference in every case: null data or an index without an entry gives the
    // all-zero record, so callers read its members without a check.
    const LightmapTextureIDs& Baked(const SharedLightmapSettingsData* data, uint16_t index)
    {
        const LightmapTextureIDs* ids = data != nullptr ? data->GetBakedLightmap(index) : nullptr;
        return ids != nullptr ? *ids : kNoLightmap;
    }

    // Answers 0 when the white texture does not exist, so the caller may still end up binding 0.
    int32_t WhiteTextureID()
    {
        const Texture2D* white = GetBuiltinWhiteTexture();
        return white != nullptr ? white->GetTextureID() : 0;
    }
}

void BindLightmaps(const SharedLightmapSettingsData* data, uint16_t lightmapIndex, uint16_t realtimeLightmapIndex,
                   ShaderPassContext& context)
{
    const LightmapBindingNames& n = Names();
    const bool baked = HasLightmap(lightmapIndex);
    const bool realtime = HasLightmap(realtimeLightmapIndex);
    const int32_t mode = data != nullptr ? data->lightmapsMode : kLightmapsModeNonDirectional;
    // Either kind of lightmap is enough. With lightmapIndex 3, realtimeLightmapIndex 0xFFFF and
    // the directional mode, DIRLIGHTMAP_COMBINED and LIGHTMAP_ON go on and DYNAMICLIGHTMAP_ON goes
    // off.
    SetKeyword(context, n.directional, (baked || realtime) && mode == kLightmapsModeDirectional);
    // The keyword follows the index alone. A valid index with null data still turns it on, and the
    // textures bound below are then 0.
    SetKeyword(context, n.lightmapOn, baked);
    if (baked)
    {
        const LightmapTextureIDs& ids = Baked(data, lightmapIndex);
        SetBuiltinTexture(context, n.lightmap, "morva_Lightmap", ids.color);
        SetBuiltinTexture(context, n.lightmapInd, "morva_LightmapInd", ids.direction);
    }
    SetKeyword(context, n.dynamicLightmap, realtime);
    if (realtime)
    {
        const LightmapTextureIDs* ids = data != nullptr ? data->GetRealtimeLightmap(realtimeLightmapIndex) : nullptr;
        const LightmapTextureIDs& entry = ids != nullptr ? *ids : kNoLightmap;
        SetBuiltinTexture(context, n.dynamicLightmapTex, "morva_DynamicLightmap", entry.color);
        // The realtime direction texture depends on the mode, while the baked one above is bound
        // in every mode.
        if (mode != kLightmapsModeNonDirectional)
            SetBuiltinTexture(context, n.dynamicDirectionality, "morva_DynamicDirectionality", entry.direction);
    }
}

void BindShadowMask(bool usesShadowMask, const SharedLightmapSettingsData* data, uint16_t lightmapIndex,
                    ShaderPassContext& context)
{
    const LightmapBindingNames& n = Names();
    SetKeyword(context, n.shadowMask, usesShadowMask);
    // Three cases end in 0 and so in white: the light uses no shadow mask, the node has no baked
    // lightmap, or its entry has no mask texture. White reads as 1 in every channel, so whichever
    // channel the selector picks gives 1.
    int32_t texture = usesShadowMask && HasLightmap(lightmapIndex) ? Baked(data, lightmapIndex).shadowMask : 0;
    if (texture == 0)
        texture = WhiteTextureID();
    SetBuiltinTexture(context, n.shadowMaskTex, "morva_ShadowMask", texture);
}

void SetupLightOcclusionMask(bool mixing, const ActiveLight& light, ShaderPassContext& context)
{
    const LightmapBindingNames& n = Names();
    const int channel = light.occlusionMaskChannel;
    // The range check guards the indexed write below, which treats the vector's four floats as an
    // array. Channel 2 gives the selector (0, 0, 1, 0).
    if (channel >= 0 && channel < 4)
    {
        Vector4f selector(0.0f, 0.0f, 0.0f, 0.0f);
        (&selector.x)[channel] = 1.0f;
        context.properties.SetVector(n.occlusionMaskSelector, selector, 0);
    }
    // A light with the shadow-mask bit keeps the selector of its own channel and takes
    // LIGHTMAP_SHADOW_MIXING from the caller.
    if ((light.lightmappingMask & kLightmappingMaskShadowMask) != 0)
    {
        SetKeyword(context, n.shadowMask, true);
        SetKeyword(context, n.shadowMixing, mixing);
        return;
    }
    // Without the bit, the first channel replaces any selector written above, and the mixing
    // keyword comes from the light's bake mode, whatever the caller passed.
    context.properties.SetVector(n.occlusionMaskSelector, Vector4f(1.0f, 0.0f, 0.0f, 0.0f), 0);
    SetKeyword(context, n.shadowMask, false);
    SetKeyword(context, n.shadowMixing, light.bakeMode != 0);
}

void SetupLightmapsForLight(bool mixing, const ActiveLight& light, const SharedLightmapSettingsData* data,
                            uint16_t lightmapIndex, ShaderPassContext& context)
{
    SetupLightOcclusionMask(mixing, light, context);
    // Both calls derive SHADOWS_SHADOWMASK from the same bit of the light, so the second confirms
    // the first.
    BindShadowMask((light.lightmappingMask & kLightmappingMaskShadowMask) != 0, data, lightmapIndex, context);
}

void SetLightmapDecodeValues(const Vector4f& baked, const Vector4f& realtime, ShaderPropertySheet& sheet)
{
    sheet.SetVector(Names().lightmapHDR, baked, 0);
    sheet.SetVector(Names().dynamicLightmapHDR, realtime, 0);
}

// A lightmap of either kind rules probes out first. After that, probesFlag must equal exactly 1,
// whereas fixedFlags is tested by bit: 3 passes, 2 does not.
bool RenderNodeUsesLightProbes(const RenderNode& node, int probesFlag, int fixedFlags)
{
    if (HasLightmap(node.lightmapIndex) || HasLightmap(node.realtimeLightmapIndex))
        return false;
    const bool usage = (node.rendererFlags & kRendererLightProbeMask) != 0 && probesFlag == 1;
    const bool fixed = (node.rendererFlags & kRendererFixedLightProbeIndex) != 0 && (fixedFlags & 1) != 0;
    return usage || fixed;
}

void FillReflectionProbeData(const ILighting* lighting, const dynamic_array<uint8_t>& cameraData,
                             const RenderNode& node, const ReflectionProbeBlendData& defaultData,
                             ReflectionProbeBlendData& out)
{
    // The usage is a small number packed into the renderer flags; masking and shifting recovers
    // it, and 0 means no reflection probes.
    const int usage = (int)((node.rendererFlags & kRendererReflectionProbeMask) >> kRendererReflectionProbeShift);
    if (usage == 0 || lighting == nullptr)
    {
        out = defaultData;
        return;
    }
    lighting->GetReflectionProbeRecord(cameraData, node.reflectionProbeIndices, node.probeBounds, usage, out);
}

bool IsSoftVegetationEnabled()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().softVegetation;
}

// Answers true whenever the pass cannot be resolved (no shader, no active sub-shader, index out of
// range, null pass), so just a pass known to carry the soft-vegetation flag can be skipped.
bool ShouldRenderPass(int passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    const Pictrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const Pictrix::SubShader* subShader = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    if (subShader == nullptr || passIndex < 0 || passIndex >= subShader->GetPassCount())
        return true;
    const Pictrix::Pass* pass = subShader->GetPass(passIndex);
    if (pass == nullptr || (pass->GetPassFlags() & Pictrix::kPassFlagSoftVegetation) == 0)
        return true;
    // The quality level is read on each call, so a change of level applies from the next draw that
    // asks.
    return IsSoftVegetationEnabled();
}
