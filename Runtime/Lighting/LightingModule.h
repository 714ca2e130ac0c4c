#pragma once
// [SECTION] LightingModule: the lighting area's answers to the render code (ILighting,
// Runtime/Camera/Lighting.h): light culling, forward lights and their shader values, and
// the render settings' ambient probe, fog, sky, sun and default textures, the light
// probes, the reflection probes and the projectors' nodes. The render settings' class
// initialiser installs it with SetILighting and its clean-up removes it;
// render code reaches lighting only through it.
//
// Index: [SECTION] LightingModule, Property names.

#include <stdint.h>

#include "Runtime/Camera/Lighting.h"

// [SECTION] LightingModule
class LightingModule : public ILighting
{
public:
    // Realtime GI: forwarded to the GI runtime (GetIEnlighten), nothing without it.
    bool HasRealtimeGI() const override;
    void DynamicEmissionChanged(Renderer& renderer, const ColorRGBAf& emission) override;
    void OnSceneLightingLoaded(int sceneHandle) override;
    void OnRealtimeSystemsChanged() override;
    int GetRealtimeLightmapFormat() const override;

    // Render settings
    void GetAmbientProbe(float coefficients[27]) const override;
    bool GetFog() const override;
    void SetFog(bool enabled) override;
    float GetFogDensity() const override;
    void SetFogAndAmbientValues(ShaderPassContext& context) const override;
    Material* GetSkyboxMaterial() const override;
    bool GetSun(Vector4f& direction, ColorRGBAf& color) const override;
    ColorRGBAf GetAmbientSkyColor() const override;
    // The shadow mask and occlusion-mask selector of the light being drawn (no node, so no
    // lightmap of its own); shadow mixing in the distance shadow-mask mode.
    void SetMixedLightingKeywords(ShaderPassContext& context, const ActiveLight& light,
                                  int shadowMaskMode) const override;
    Texture* GetDefaultSpotCookie() const override;
    Texture* GetLightAttenuationTexture() const override;

    // Lights
    int GetActiveLightCount() const override;
    int GatherLights(LightCullingContext& context, ActiveLights& out) override;
    void CullLights(LightCullingContext& context, ActiveLights& out) override;

    // Forward lights
    size_t AssignForwardLights(dynamic_array<uint8_t>& out, const ActiveLights& lights, const ForwardLightEntry* list,
                               int count, const RenderNode& node, bool filterOffScreen,
                               const ForwardLightsParams& params, float shadowFade) const override;
    void SetForwardLights(ShaderPassContext& context, int passType, const ForwardLightsBlock& block,
                          int additionalIndex) const override;
    void SetLightScissorRect(GfxDevice& device, const ActiveLight& light, const Rectf& viewport,
                             bool addOrigin) const override;

    // Probes: the LightProbes asset's data; the search and the corners of its cells.
    const LightProbeData* GetLightProbeData(InstanceID lightProbes) const override;
    int FindLightProbeTetrahedron(const LightProbeData& probes, const Vector3f& position, int hint,
                                  float weights[4]) const override;
    bool GetTetrahedronProbes(const LightProbeData& probes, int tetrahedron, int32_t probeIndices[4]) const override;

    // Proxy volumes: the manager's volumes and this frame's records.
    bool HasProxyVolumes() const override;
    void UpdateProxyVolumes() override;
    int GetProxyVolumeIndex(const BaseRenderer& renderer) const override;
    void CopyProxyVolumeRecords(dynamic_array<LightProbeProxyVolumeRenderData>& out) const override;

    // [SECTION] Reflection probes
    bool GetAnchorReflectionProbeIndices(GameObject& anchor, int16_t indices[2]) const override;
    void CopyReflectionProbeData(dynamic_array<uint8_t>& out) const override;
    void GetReflectionProbeRecord(const dynamic_array<uint8_t>& cameraData, const int16_t indices[2],
                                  const AABB& probeBounds, int usage, ReflectionProbeBlendData& out) const override;
    bool GetDefaultReflection(int32_t& textureID, Vector4f& hdrDecode) const override;
    void GetSortedReflectionProbes(dynamic_array<DeferredReflectionProbe>& out) const override;

    // [SECTION] Projectors: the projector's own node (Projector::AddRenderNode).
    int AddProjectorRenderNode(Object& projector, int renderQueue, RenderNodeQueue& queue, int nodeIndex,
                               const CullResults& results) override;
};

// The installed module; null outside the render settings' class hooks.
LightingModule* GetLightingModule();

// [SECTION] Property names: the global values the render settings reset for every scene,
// interned once.
struct LightPropertyNames
{
    int32_t lightTextureB0;      // "_LightTextureB0"
    int32_t lightTexture0;       // "_LightTexture0"
    int32_t shadowMapTexture;    // "_ShadowMapTexture"
    int32_t haloFalloff;         // "_HaloFalloff"
    int32_t lightPos;            // "_LightPos"
    int32_t lightDir;            // "_LightDir"
    int32_t lightColor;          // "_LightColor"
    int32_t lightAsQuad;         // "_LightAsQuad"
    int32_t lightmapHDR;         // "morva_Lightmap_HDR"
    int32_t dynamicLightmapHDR;  // "morva_DynamicLightmap_HDR"
};
const LightPropertyNames& GetLightPropertyNames();
