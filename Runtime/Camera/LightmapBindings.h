#pragma once
// [SECTION] Per-draw lightmap bindings: what a render loop binds for one node's lightmaps,
// the shadow mask and the occlusion-mask selector of the light being drawn, whether the
// node is probe-lit, its reflection-probe record, and whether a pass is drawn under the
// current quality level. Keywords ("LIGHTMAP_ON", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_ON",
// "LIGHTMAP_SHADOW_MIXING", "SHADOWS_SHADOWMASK") go into the pass context's set, textures
// and vectors into its sheet. Lightmap indices 0xFFFE and 0xFFFF are no lightmap; an index
// past the lists binds texture 0. Any thread, each on its own context.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

struct ActiveLight;
struct ReflectionProbeBlendData;
struct RenderNode;
struct ShaderPassContext;
struct Vector4f;
class ILighting;
class Material;
class ShaderPropertySheet;
class SharedLightmapSettingsData;

// The node's baked and realtime lightmaps ("morva_Lightmap", "morva_LightmapInd",
// "morva_DynamicLightmap", "morva_DynamicDirectionality") and their keywords; directional
// lightmaps only in the combined directional mode. data may be null (no lightmaps).
void BindLightmaps(const SharedLightmapSettingsData* data, uint16_t lightmapIndex, uint16_t realtimeLightmapIndex,
                   ShaderPassContext& context);
// "morva_ShadowMask": the baked lightmap's mask (or white) and "SHADOWS_SHADOWMASK" when
// the light uses shadow masks; white and the keyword off otherwise.
void BindShadowMask(bool usesShadowMask, const SharedLightmapSettingsData* data, uint16_t lightmapIndex,
                    ShaderPassContext& context);
// "morva_OcclusionMaskSelector" for the light's mask channel, and the mixing keywords.
void SetupLightOcclusionMask(bool mixing, const ActiveLight& light, ShaderPassContext& context);
// Both of the above for the light.
void SetupLightmapsForLight(bool mixing, const ActiveLight& light, const SharedLightmapSettingsData* data,
                            uint16_t lightmapIndex, ShaderPassContext& context);
// "morva_Lightmap_HDR" and "morva_DynamicLightmap_HDR".
void SetLightmapDecodeValues(const Vector4f& baked, const Vector4f& realtime, ShaderPropertySheet& sheet);
// A node without lightmaps that uses probes (its usage bits with probesFlag, or its fixed
// probe with bit 0 of fixedFlags).
bool RenderNodeUsesLightProbes(const RenderNode& node, int probesFlag, int fixedFlags);

// The node's reflection-probe record: defaultData when it uses no reflection probes (or
// without a lighting area), else its two probes of the camera's data blended by lighting.
void FillReflectionProbeData(const ILighting* lighting, const dynamic_array<uint8_t>& cameraData,
                             const RenderNode& node, const ReflectionProbeBlendData& defaultData,
                             ReflectionProbeBlendData& out);
// The current quality level's "softVegetation" (off without quality settings).
bool IsSoftVegetationEnabled();
// False for a soft-vegetation pass of the material's shader's active sub-shader while soft
// vegetation is off; true otherwise (a pass index outside the sub-shader included).
bool ShouldRenderPass(int passIndex, const Material& material);
