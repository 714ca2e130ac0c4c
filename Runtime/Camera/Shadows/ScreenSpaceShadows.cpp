/*
 * Turns a light's shadow map into a screen-space mask by drawing one full-screen quad with a
 * material from the graphics settings. CollectScreenSpaceShadows drives the work: it fetches the
 * cached material, sets keywords for the draw, takes a temporary target, lets the soft and
 * inverse-projection tests choose the pass, draws, and leaves the keywords set for sampling the
 * mask. The light's command buffers run before and after the draw. The incoming shadow map goes
 * back to the pool on every exit unless stereo culling is combined.
 */
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"

#include <math.h>

#include <atomic>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/LogMessageOnce.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    const char kDisabledWarning[] = "Screenspace cascaded shadow map support is disabled in graphics settings";

    // Kept as an ID and resolved at each use, so a material destroyed meanwhile is made again
    // rather than reached through a stale pointer.
    InstanceID s_Material = kInstanceIDNone;

    // The graphics settings' screen-space shadow material, made on first use; null when the
    // setting is off or its shader has no pass.
    Material* GetScreenSpaceShadowMaterial()
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        if (settings == nullptr)
            return nullptr;
        const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
        Shader* shader = setting.m_Shader.Get();
        if (setting.m_Mode == 0 || shader == nullptr)
            return nullptr;
        PPtr<Material> cached;
        cached.SetInstanceID(s_Material);
        Material* material = cached.Get();
        // The shader is compared as well: when the settings name another one, the cached material
        // is passed over and a new one takes its place.
        if (material != nullptr && material->GetShader() == shader)
            return material;
        const Pictrix::RuntimeShader* runtime = shader->GetRuntimeShader();
        const Pictrix::SubShader* sub = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
        // At least one pass must exist because ChooseScreenSpaceShadowPass falls back to pass 0.
        if (sub == nullptr || sub->GetPassCount() < 1)
            return nullptr;
        material = Material::CreateMaterial(shader, 0x3D);
        // A failed creation stores no ID, so the next call tries again.
        s_Material = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
        return material;
    }

    void ReleaseUnlessCombined(RenderTexture* map, bool combined)
    {
        if (!combined && map != nullptr)
            if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
                pool->ReleaseTempBuffer(map);
    }

    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    int Round(float value) { return (int)floorf(value + 0.5f); }
}

int GetShadowMapTexturePropertyID()
{
    // Interned once the name table exists (-1 before it, not kept).
    static std::atomic<int> s_ID{-1};
    // Relaxed order is enough: threads that both see -1 look up the same name and store the same
    // ID, and no other data depends on it.
    int id = s_ID.load(std::memory_order_relaxed);
    if (id < 0)
    {
        id = PropertyNameToIndex("_ShadowMapTexture");
        s_ID.store(id, std::memory_order_relaxed);
    }
    return id;
}

void ForgetScreenSpaceShadowMaterial()
{
    // Forgets the ID without destroying the material; the next use makes a new one.
    s_Material = kInstanceIDNone;
}

// Finds the pass by its ShadowmapFilter tag. Plain hard shadows have no tag value to look for and
// take pass 0 at once.
int ChooseScreenSpaceShadowPass(const Shader& shader, bool soft, bool forcedInverseProjection)
{
    const char* value = nullptr;
    if (soft && forcedInverseProjection)
        value = "PCF_5x5_FORCE_INV_PROJECTION_IN_PS";
    else if (soft)
        value = "PCF_5x5";
    else if (forcedInverseProjection)
        value = "HardShadow_FORCE_INV_PROJECTION_IN_PS";
    const Pictrix::RuntimeShader* runtime = shader.GetRuntimeShader();
    const Pictrix::SubShader* sub = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    if (value == nullptr || sub == nullptr)
        return 0;
    const Pictrix::ShaderTag tag = Pictrix::GetShaderTagID("ShadowmapFilter");
    auto find = [&](const char* text) {
        const Pictrix::ShaderTag wanted = Pictrix::GetShaderTagID(text);
        // The first pass with the wanted tag wins, so pass order matters if two share a value.
        for (int p = 0; p < sub->GetPassCount(); ++p)
            if (sub->GetPass(p)->FindTag(tag) == wanted)
                return p;
        return -1;
    };
    // For soft with forced inverse projection and a shader that tags only pass 1, as PCF_5x5, this
    // search gives -1, the next one gives 1, and pass 1 is used.
    int pass = find(value);
    // The soft filter without the forced inverse projection still beats the hard pass.
    if (pass < 0 && soft && forcedInverseProjection)
        pass = find("PCF_5x5");
    return pass < 0 ? 0 : pass;
}

// Affects the choice of pass alone; the soft keyword set at the end of CollectScreenSpaceShadows
// follows shadowType by itself.
bool UsesSoftScreenSpaceShadows(int shadowType)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return shadowType == kShadowSoft && quality != nullptr &&
           AreSoftShadowsEnabled(quality->GetCurrent().shadows, quality->GetCurrent().shadowDistance) &&
           GetGraphicsCaps().shaderLevel >= 30;
}

bool ForcesInverseProjection(const Camera& camera)
{
    if (camera.IsProjectionImplicit())
        return false;
    const Matrix4x4f& m = camera.GetProjectionMatrix();
    // Tests whether the bottom row differs from (0, 0, 0, 1). An explicit perspective matrix with
    // (0, 0, -1, 0) gives true, an explicit orthographic one false.
    return m.Get(3, 0) != 0.0f || m.Get(3, 1) != 0.0f || m.Get(3, 2) != 0.0f || m.Get(3, 3) != 1.0f;
}

// Unless stereo culling is combined, the caller must not use shadowMap after this call, whether it
// gets a mask or null.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                         int shadowType, int shadowProjection, ShaderPassContext& context,
                                         uint32_t renderTargetFlags, RenderNodeQueue& queue)
{
    (void)renderTargetFlags;
    const bool combined = camera.GetStereoCullingCombined();
    Material* material = GetScreenSpaceShadowMaterial();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (material == nullptr || device == nullptr || pool == nullptr)
    {
        LogMessageOnce(kDisabledWarning, kLogModeScriptingWarning, 0);
        ReleaseUnlessCombined(shadowMap, combined);
        return nullptr;
    }

    const bool splitSpheres = shadowProjection == 1 && shadowType != kShadowNone;
    // Clears the whole run of keyword bits, so nothing left by an earlier light affects the draw.
    // It relies on the order of the constants, from depth to split spheres.
    for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSplitSpheres; ++bit)
        context.keywords.Disable(bit);
    context.keywords.Enable(kShadowKeywordDepth);
    if (splitSpheres)
        context.keywords.Enable(kShadowKeywordSplitSpheres);

    int width = -1, height = -1;
    uint32_t flags = 0;
    IVRDevice* vr = GetIVRDevice();
    if (combined && vr != nullptr)
    {
        const Rectf& viewport = camera.GetNormalizedViewportRect();
        // An eye texture 1511 wide with a viewport width of 0.5 gives 755.5, rounded to 756.
        // Without combined VR both sizes stay -1.
        width = Round((float)vr->GetEyeTextureWidth() * viewport.width);
        height = Round((float)vr->GetEyeTextureHeight() * viewport.height);
        RenderTextureDesc eye;
        // From here on non-zero flags mean an array mask, which selects the allocation call and
        // the last argument of SetActive.
        if (vr->GetEyeTextureDesc(eye) && eye.dimension == kTexDim2DArray)
            flags |= RenderBufferManager::kCreate2DArray;
    }
    RenderTexture* mask = flags != 0 ? pool->GetTempBufferWithVolumeDepth(width, height, 0, 0, flags, 2, 1, 0, 1)
                                     : pool->GetTempBuffer(width, height, 0, 0, 0, 1, 0, 1);
    if (mask == nullptr)
    {
        ReleaseUnlessCombined(shadowMap, combined);
        return nullptr;
    }
    mask->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(mask, 0, -1, flags != 0 ? -1 : 0);
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
    // Lives until the function returns, so the command buffers after the mask still start from the
    // matrices set up here.
    DeviceMatricesScope savedMatrices(*device);
    SetupOrthoMatrices(*device, -1.0f, 100.0f);
    material->SetTexture(GetShadowMapTexturePropertyID(), shadowMap);

    // Run before ApplyPass, so state changed by these buffers cannot disturb the pass set up for
    // the quad.
    ExecuteLightCommandBuffers(light, kLightEventBeforeScreenspaceMask, 0, context, queue);

    Shader* shader = material->GetShader();
    const int pass = ChooseScreenSpaceShadowPass(*shader, UsesSoftScreenSpaceShadows(shadowType),
                                                 ForcesInverseProjection(camera));
    SharedMaterialData* data = material->AcquireSharedData();
    // The result tells the quad which vertex channels to supply; a negative one, also used for
    // missing material data, skips the quad.
    const int channels = data != nullptr ? SharedMaterialData::ApplyPass(*data, context, *shader,
                                                                         shader->GetActiveSubShaderIndex(), pass, 0)
                                         : -1;
    if (data != nullptr)
        data->Release();
    if (channels >= 0)
    {
        // Each corner's ray to the far plane, in view space looking down +z.
        Matrix4x4f worldToView = camera.GetWorldToCameraMatrix();
        // Flips view z on a local copy of the matrix: a point 10 units ahead of the camera has z
        // -10 and becomes 10.
        for (int column = 0; column < 4; ++column)
            worldToView.Get(2, column) = -worldToView.Get(2, column);
        const float farDistance = camera.GetProjectionFar();
        static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        Vector3f rays[4];
        for (int i = 0; i < 4; ++i)
        {
            // The depth is the far distance, so with a far plane at 1000 each corner's ray ends at
            // view z 1000.
            const Vector3f world = camera.ViewportToWorldPoint(Vector3f(kCorners[i][0], kCorners[i][1], farDistance));
            const Matrix4x4f& m = worldToView;
            rays[i] = Vector3f(m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12],
                               m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13],
                               m[2] * world.x + m[6] * world.y + m[10] * world.z + m[14]);
        }
        device->SetWorldMatrix(Matrix4x4f::identity);
        device->ImmediateBegin(2, channels);
        for (int i = 0; i < 4; ++i)
        {
            // Both coordinates come before the vertex call, which emits the corner with the values
            // current at that moment.
            device->ImmediateTexCoord(0, kCorners[i][0], kCorners[i][1], 0.0f);
            device->ImmediateTexCoord(1, rays[i].x, rays[i].y, rays[i].z);
            device->ImmediateVertex(kCorners[i][0], kCorners[i][1], 0.1f);
        }
        device->ImmediateEnd();
    }
    // Only now, since the quad reads the map.
    ReleaseUnlessCombined(shadowMap, combined);
    // The material outlives this call, so it must not keep pointing at a map the pool may hand out
    // again.
    material->SetTexture(GetShadowMapTexturePropertyID(), nullptr);

    // Replaces the keywords of the draw with those for sampling the mask. A soft light with split
    // spheres ends with soft, split spheres and screen on, depth and cube off.
    if (shadowType == kShadowSoft)
        context.keywords.Enable(kShadowKeywordSoft);
    else
        context.keywords.Disable(kShadowKeywordSoft);
    if (splitSpheres)
        context.keywords.Enable(kShadowKeywordSplitSpheres);
    else
        context.keywords.Disable(kShadowKeywordSplitSpheres);
    context.keywords.Disable(kShadowKeywordDepth);
    context.keywords.Disable(kShadowKeywordCube);
    context.keywords.Enable(kShadowKeywordScreen);

    // Comes after the keyword changes, so these buffers start with the final set.
    ExecuteLightCommandBuffers(light, kLightEventAfterScreenspaceMask, 0, context, queue);
    return mask;
}
