/*
 * Answers the render code's lighting queries by looking up the render settings, light manager,
 * probe managers or GI runtime at the time of the call. The class declares no fields, so a result
 * depends on what those managers hold at that moment, and a missing manager gives a neutral or
 * base-class answer instead of an error. Lights come in two steps: GatherLights fills in the
 * directional lights and schedules the culling job, then CullLights builds the local lights from
 * the same context and releases it. SetForwardLights later turns an object's light block into
 * shader values, written straight into the graphics device's built-in block.
 */
#include "Runtime/Lighting/LightingModule.h"

#include "Runtime/Core/Startup/IEnlighten.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Camera/LightmapBindings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/Projector.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeData.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // Forward pass types (the forward loop's ForwardPassType).
    enum
    {
        // Value 2 has no name here, yet SetForwardLights treats it as a vertex pass, because it
        // tests the range 1 to 3. Renumbering these constants changes which passes fall into that
        // range.
        kLightingPassUnlit = 0,
        kLightingPassVertex = 1,
        kLightingPassVertexLightmapped = 3,
        kLightingPassBase = 4,
        kLightingPassAdd = 5,
    };
}

// [SECTION] Render settings
void LightingModule::GetAmbientProbe(float coefficients[27]) const
{
    // The 27 floats are nine spherical harmonics coefficients for each of three colour channels.
    // The array parameter is only a pointer, so the caller must supply room for all 27.
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        memcpy(coefficients, settings->GetAmbientProbeInUse().sh, sizeof(float) * 27);
    else
        ILighting::GetAmbientProbe(coefficients);
}

bool LightingModule::GetFog() const
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    // Without render settings the answer is false, whereas GetFogDensity falls back to the base
    // class.
    return settings != nullptr && settings->GetFog();
}

void LightingModule::SetFog(bool enabled)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogEnabled(enabled);
}

float LightingModule::GetFogDensity() const
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFogDensity() : ILighting::GetFogDensity();
}

void LightingModule::SetFogAndAmbientValues(ShaderPassContext&) const
{
    // The context is not used: the settings upload the values themselves, and without settings
    // nothing is uploaded.
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        settings->UploadAmbientColors();
}

Material* LightingModule::GetSkyboxMaterial() const
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

// Picks the sun set in the render settings first and asks the light manager for its main
// directional light only when none is set. On false both outputs are left unwritten, so callers
// must test the result before reading them.
bool LightingModule::GetSun(Vector4f& direction, ColorRGBAf& color) const
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    const Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    if (sun == nullptr)
        if (LightManager* manager = GetLightManagerPtr())
            sun = manager->FindMainDirectionalLight(false);
    const SharedLightData* data = sun != nullptr ? sun->GetLightData() : nullptr;
    if (data == nullptr)
        return false;
    // The light's forward axis is the way its light travels; the result points back towards the
    // light. A light shining straight down, forward (0, -1, 0), gives direction (0, 1, 0, 0),
    // where w = 0 marks a direction and not a position.
    const Vector3f forward = data->GetForward();
    direction = Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
    // No sun light while a cube probe renders its faces.
    color = GetReflectionProbeRenderDepth() > 0 ? ColorRGBAf(0, 0, 0, 0) : data->m_FinalColor;
    // Still true when the colour was blacked out for a probe render, so the direction stays usable
    // there.
    return true;
}

ColorRGBAf LightingModule::GetAmbientSkyColor() const
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetAmbientSkyColor() : ILighting::GetAmbientSkyColor();
}

namespace
{
    // The lightmap settings' shadow-mask mode that mixes realtime shadows with the mask.
    constexpr int kShadowMaskModeDistance = 2;
}

void LightingModule::SetMixedLightingKeywords(ShaderPassContext& context, const ActiveLight& light,
                                              int shadowMaskMode) const
{
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // The call is made even without lightmap settings, with null shared data, so the light's setup
    // is not skipped. Only mode 2 turns the first argument on.
    SetupLightmapsForLight(shadowMaskMode == kShadowMaskModeDistance, light,
                           lightmaps != nullptr ? &lightmaps->GetSharedData() : nullptr,
                           LightmapSettings::kLightmapIndexNone, context);
}

Texture* LightingModule::GetDefaultSpotCookie() const
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSpotCookie() : nullptr;
}

Texture* LightingModule::GetLightAttenuationTexture() const
{
    return GetBuiltinAttenuationTexture();
}

// [SECTION] Lights
int LightingModule::GetActiveLightCount() const
{
    const LightManager* manager = GetLightManagerPtr();
    return manager != nullptr ? manager->GetLightCount() : 0;
}

// First half of light culling; CullLights must follow with the same context, which has to stay
// alive until then. Returns the context's light count, not the size of out.
int LightingModule::GatherLights(LightCullingContext& context, ActiveLights& out)
{
    // Scratch memory that ends with this call, so the directional lights must be moved into out
    // here and cannot wait for CullLights.
    dynamic_array<Light*> directional(kMemTempAlloc);
    GatherLightsForCulling(context, directional);
    AddDirectionalLights(directional.data(), (int)directional.size(), out);
    SetupLightCullingPlane(context);
    InvokeAdditionalLightCallbacks(context);
    // Scheduled last, once the culling plane is set and the additional light callbacks have run on
    // the context. Work that changes the context belongs before this line.
    ScheduleLightCullingJob(context);
    return context.lightCount;
}

void LightingModule::CullLights(LightCullingContext& context, ActiveLights& out)
{
    // Building comes before releasing, because the local lights are built from what the context
    // still holds.
    BuildLocalActiveLights(context, out);
    ReleaseGatheredLights(context);
}

// [SECTION] Forward lights
size_t LightingModule::AssignForwardLights(dynamic_array<uint8_t>& out, const ActiveLights& lights,
                                           const ForwardLightEntry* list, int count, const RenderNode& node,
                                           bool filterOffScreen, const ForwardLightsParams& params,
                                           float shadowFade) const
{
    // The argument order changes here: the entry list and its count go before the lights.
    return FindForwardLightsForObject(out, list, count, lights, node, filterOffScreen, params, shadowFade);
}

// Chooses the shader setup by pass type: base, additional or vertex. Unlit and unknown types match
// no branch and write nothing. additionalIndex matters only for the additional pass.
void LightingModule::SetForwardLights(ShaderPassContext& context, int passType, const ForwardLightsBlock& block,
                                      int additionalIndex) const
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    // A reference, so the setup routines change the device's own block and nothing has to be
    // copied back.
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    const Texture* spotCookie = GetDefaultSpotCookie();
    const Texture* attenuation = GetBuiltinAttenuationTexture();
    if (passType == kLightingPassBase)
        SetupForwardBaseLights(block, context, values, spotCookie, attenuation);
    else if (passType == kLightingPassAdd)
    {
        // Valid indices run from 0 to pixelLightCount - 1. With three pixel lights, index 3 or -1
        // returns before the arrays are read.
        if (additionalIndex < 0 || additionalIndex >= block.pixelLightCount)
            return;
        const ActiveLight& light = *block.GetLights()[additionalIndex];
        float factor = block.GetLightOcclusion()[additionalIndex];
        // Only the last pixel light carries the fade. With three pixel lights, a fade of 0.4 and
        // occlusion 0.5, index 2 gets 0.5 x 0.4 = 0.2, while index 1 with the same occlusion keeps
        // 0.5.
        if (additionalIndex == block.pixelLightCount - 1)
            factor *= block.lastPixelLightFade;
        SetupForwardAddLight(*light.light, context, values, light.cookieData, spotCookie, attenuation, factor);
    }
    else if (passType >= kLightingPassVertex && passType <= kLightingPassVertexLightmapped)
        SetupVertexLightsFromBlock(block, context, values);
}

// The leading :: selects the free function; without it the name would resolve to this member,
// whose parameters differ.
void LightingModule::SetLightScissorRect(GfxDevice& device, const ActiveLight& light, const Rectf& viewport,
                                         bool addOrigin) const
{
    ::SetLightScissorRect(light.screenRects, light.twoEyes, viewport, addOrigin, device);
}

// [SECTION] Probes
const LightProbeData* LightingModule::GetLightProbeData(InstanceID lightProbes) const
{
    const Object* object = PPtr<Object>::FromInstanceID(lightProbes).Get();
    // The ID can name an object of another type, so the type test must come before the cast below.
    if (object == nullptr || !object->IsDerivedFrom(*::TypeOf<LightProbes>()))
        return nullptr;
    // Points into the asset itself, so the result must not be kept beyond the asset's life.
    return &static_cast<const LightProbes*>(object)->GetData();
}

// hint is the cell where the search starts and also the variable returned as the answer. It is
// passed by value, so the caller has to store the result to reuse it as the next hint.
int LightingModule::FindLightProbeTetrahedron(const LightProbeData& probes, const Vector3f& position, int hint,
                                              float weights[4]) const
{
    // Cleared first, so that the early return of -1 leaves four zero weights and not old values.
    memset(weights, 0, sizeof(float) * 4);
    if (probes.GetTetrahedronCount() < 1)
        return -1;
    float t = 0.0f;
    FindTetrahedronAndWeights(probes, position, hint, weights, t);
    return hint;
}

bool LightingModule::GetTetrahedronProbes(const LightProbeData& probes, int tetrahedron, int32_t probeIndices[4]) const
{
    // Also rejects the -1 that FindLightProbeTetrahedron returns for empty data. With 10 cells, 0
    // to 9 pass; on false probeIndices is not written.
    if (tetrahedron < 0 || tetrahedron >= probes.GetTetrahedronCount())
        return false;
    memcpy(probeIndices, probes.m_Tetrahedralization.m_Tetrahedra[tetrahedron].indices, sizeof(int32_t) * 4);
    return true;
}

// [SECTION] Proxy volumes
bool LightingModule::HasProxyVolumes() const
{
    const LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    return manager != nullptr && manager->GetVolumeCount() > 0;
}

void LightingModule::UpdateProxyVolumes()
{
    if (LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager())
        manager->Update();
}

// Looks for a volume on the renderer's own game object first, then on the object named by its
// override. Returns -1 when volumes are unsupported, the light probe usage is not 2, or neither
// place has one.
int LightingModule::GetProxyVolumeIndex(const BaseRenderer& renderer) const
{
    const LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    Renderer* component = const_cast<BaseRenderer&>(renderer).GetRendererComponent();
    if (manager == nullptr || !manager->IsSupported() || component == nullptr || renderer.GetLightProbeUsage() != 2)
        return -1;
    const LightProbeProxyVolume* volume = nullptr;
    if (GameObject* own = component->GetGameObjectPtr())
        volume = own->QueryComponent<LightProbeProxyVolume>();
    if (volume == nullptr)
    {
        Object* other = PPtr<Object>::FromInstanceID(renderer.GetLightProbeVolumeOverride()).Get();
        // The override must be a game object that carries the volume; an ID of any other kind of
        // object is ignored.
        if (other != nullptr && other->IsDerivedFrom(*::TypeOf<GameObject>()))
            volume = static_cast<GameObject*>(other)->QueryComponent<LightProbeProxyVolume>();
    }
    return volume != nullptr ? volume->GetManagerIndex() : -1;
}

void LightingModule::CopyProxyVolumeRecords(dynamic_array<LightProbeProxyVolumeRenderData>& out) const
{
    // Cleared before the manager test, so a missing manager gives an empty list and not the
    // previous records.
    out.clear();
    if (const LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager())
        for (const LightProbeProxyVolumeRenderData& record : manager->GetRenderData())
            out.push_back(record);
}

// [SECTION] Reflection probes
bool LightingModule::GetAnchorReflectionProbeIndices(GameObject& anchor, int16_t indices[2]) const
{
    Transform* transform = anchor.QueryComponent<Transform>();
    AABB bounds;
    const AABB none(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // The empty box stands in for renderer bounds, as an anchor alone has none, and the bounds
    // written back are dropped. Without a transform the && stops before the call, so indices stays
    // untouched.
    return transform != nullptr && GetReflectionProbeAnchor(transform, none, bounds, indices[0], indices[1]) != nullptr;
}

void LightingModule::CopyReflectionProbeData(dynamic_array<uint8_t>& out) const
{
    const ReflectionProbeManager* probes = GetReflectionProbeManagerPtr();
    if (probes == nullptr)
    {
        // Empties the buffer so that packed probes from an earlier call are not taken for current
        // ones.
        out.clear();
        return;
    }
    PackReflectionProbeData(probes->GetProbeData(), out);
}

void LightingModule::GetReflectionProbeRecord(const dynamic_array<uint8_t>& cameraData, const int16_t indices[2],
                                              const AABB& probeBounds, int usage, ReflectionProbeBlendData& out) const
{
    // Works from the packed bytes alone and never asks the manager, so the result matches the
    // probes as they were when packed.
    BlendPackedReflectionProbes(cameraData, probeBounds, indices[0], indices[1], usage, out);
}

bool LightingModule::GetDefaultReflection(int32_t& textureID, Vector4f& hdrDecode) const
{
    const ReflectionProbeManager* probes = GetReflectionProbeManagerPtr();
    if (probes == nullptr)
        return false;
    bool usedBlackCube = false;
    // The call also reports through usedBlackCube whether it fell back to the black cube. In that
    // case null is passed for the decode values below, so they are not taken from the fallback
    // texture.
    const Texture* texture = probes->GetDefaultReflectionTexture(usedBlackCube);
    textureID = texture != nullptr ? texture->GetTextureID() : 0;
    hdrDecode = probes->GetDefaultReflectionDecodeValues(usedBlackCube ? nullptr : texture);
    // True even when there is no texture, with textureID 0; false means only that the manager is
    // missing, and then neither output is written.
    return true;
}

void LightingModule::GetSortedReflectionProbes(dynamic_array<DeferredReflectionProbe>& out) const
{
    out.clear();
    const ReflectionProbeManager* manager = GetReflectionProbeManagerPtr();
    if (manager == nullptr)
        return;
    // Sorts a copy, because reordering the manager's own list would change which probe each
    // position refers to. std::sort needs CompareReflectionProbes to be a strict ordering, so
    // equal probes must compare false both ways.
    dynamic_array<ReflectionProbe*> sorted(manager->GetProbes());
    std::sort(sorted.begin(), sorted.end(), &CompareReflectionProbes);
    for (const ReflectionProbe* probe : sorted)
    {
        DeferredReflectionProbe entry{};
        entry.center = probe->GetCenter();
        entry.extent = probe->GetExtents();
        // Takes the box offset back out of the centre: centre (0, 3, 0) with offset (0, 1, 0)
        // gives position (0, 2, 0).
        entry.position = probe->GetCenter() - probe->GetBoxOffset();
        entry.blendDistance = probe->GetBlendDistance();
        entry.boxProjection = probe->GetBoxProjection();
        // The probe gives an instance ID, which may resolve to nothing or to an object that is no
        // texture; both cases store texture ID 0, and the probe still gets its entry.
        const Object* texture = Object::IDToPointer(probe->GetCurrentTexture());
        entry.textureID = texture != nullptr && texture->Is<Texture>() ? static_cast<const Texture*>(texture)->GetTextureID() : 0;
        const Vector4f decode = probe->GetDecodeValues();
        // Copies from x onwards, which relies on the vector's components lying next to each other
        // in memory.
        memcpy(entry.hdrDecode, &decode.x, sizeof(entry.hdrDecode));
        out.push_back(entry);
    }
}

// [SECTION] Projectors
int LightingModule::AddProjectorRenderNode(Object& projector, int renderQueue, RenderNodeQueue& queue, int nodeIndex,
                                           const CullResults&)
{
    if (!projector.Is<Projector>())
        return -1;
    // A zero result from AddRenderNode means no node was added, reported as -1; otherwise the
    // caller gets back the index it passed in.
    return static_cast<Projector&>(projector).AddRenderNode(renderQueue, nodeIndex, queue) != 0 ? nodeIndex : -1;
}

// [SECTION] Realtime GI
bool LightingModule::HasRealtimeGI() const { return GetIEnlighten() != nullptr; }

void LightingModule::DynamicEmissionChanged(Renderer& renderer, const ColorRGBAf& emission)
{
    if (IEnlighten* gi = GetIEnlighten())
        gi->UpdateEmissiveColor(renderer, emission);
}

void LightingModule::OnSceneLightingLoaded(int sceneHandle)
{
    if (IEnlighten* gi = GetIEnlighten())
        gi->LoadSceneGI(sceneHandle);
}

void LightingModule::OnRealtimeSystemsChanged()
{
    if (IEnlighten* gi = GetIEnlighten())
        gi->UpdateSceneGI(core::string());
}

int LightingModule::GetRealtimeLightmapFormat() const
{
    const IEnlighten* gi = GetIEnlighten();
    // Without the GI runtime the format is 0.
    return gi ? gi->GetRealtimeLightmapFormat() : 0;
}
