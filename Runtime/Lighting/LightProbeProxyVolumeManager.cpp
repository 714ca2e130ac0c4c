/*
 * Keeps the list of registered light-probe proxy volumes and turns the scene's probes into the
 * texels they are sampled from. Update walks the list, and a volume that is due goes through
 * EnsureTextures, FillVolumeTexture and UploadTexture in that order. A fill cuts the grid into
 * batches, runs one job per batch and waits for them, so no job outlives the call. The dirty flag
 * links the probe event to the frame pass: OnLightProbesUpdated sets it and UpdateVolume clears it
 * after a refill.
 */
#include "Runtime/Lighting/LightProbeProxyVolumeManager.h"

#include <string.h>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightProbeSampling.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/LightProbeData.h"
#include "Runtime/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    // Null before Initialize and after Cleanup; the static event handler reaches the volume list
    // through it.
    constinit LightProbeProxyVolumeManager* s_ProxyVolumeManager = nullptr;

    // The renderer codes whose devices sample proxy volumes.
    constexpr int32_t kProxyVolumeRenderers[] = {2, 18, kGfxRendererOpenGLCore, 14, 13, 21, kGfxRendererMetal};

    // Each value is both the block's place along x in the texture and the index into
    // ProxyVolumeSample::texels, so the colours must stay 0 to 2 in channel order and the count
    // must not pass the four texel slots.
    enum ProxyVolumeBlock { kBlockRed = 0, kBlockGreen, kBlockBlue, kBlockOcclusion, kBlockCount };

    bool FloatTexturesSupported()
    {
        return GetGraphicsCaps().supportsTextureFormat[kTexFormatARGBFloat];
    }
}

// [SECTION] Layout and batches
int GetProxyVolumeTexelIndex(const uint32_t resolution[3], uint32_t x, uint32_t y, uint32_t z, int block)
{
    // A row along x holds the four blocks side by side. For resolution (2, 3, 4), probe (1, 2, 3)
    // and block 2, row is 8 and the index is 72 + 16 + 4 + 1 = 93 of 96 texels.
    const uint32_t row = 4 * resolution[0];
    return (int)(z * row * resolution[1] + y * row + (uint32_t)block * resolution[0] + x);
}

void BuildProxyVolumeBatches(const LightProbeProxyVolume& volume, const LightingContext& context, int start,
                             Vector4f* output, bool floatTextures, dynamic_array<ProxyVolumeFillBatch>& batches)
{
    const uint32_t* n = volume.GetActualResolution();
    const uint32_t count = n[0] * n[1] * n[2];
    // Rounds up: 100 probes give 163 / 64 = 2 batches, of 64 and 36 samples.
    const uint32_t batchCount = (count + ProxyVolumeFillBatch::kMaxSamples - 1) / ProxyVolumeFillBatch::kMaxSamples;
    batches.resize_without_fill(batchCount);
    // Each job gets its own context and search start, so none depends on another's walk.
    // sampleCount must be 0 here because the grid loop uses it as the write position.
    for (ProxyVolumeFillBatch& batch : batches)
    {
        batch.context = context;
        batch.startTetrahedron = start;
        batch.sampleCount = 0;
        batch.output = output;
        batch.floatTextures = floatTextures;
    }
    const AABB grid = volume.GetGridBox();
    const Vector3f min = grid.GetCenter() - grid.GetExtent();
    const Vector3f size = grid.GetExtent() * 2.0f;
    Matrix4x4f probeToWorld;
    const bool toWorld = volume.GetProbeToWorldMatrix(probeToWorld);
    uint32_t probe = 0;
    for (uint32_t z = 0; z < n[2]; ++z)
        for (uint32_t y = 0; y < n[1]; ++y)
            for (uint32_t x = 0; x < n[0]; ++x, ++probe)
            {
                ProxyVolumeFillBatch& batch = batches[probe / ProxyVolumeFillBatch::kMaxSamples];
                ProxyVolumeSample& sample = batch.samples[batch.sampleCount++];
                // The centre of the grid cell: with min.x 0, size.x 8 and four probes, x is 1, 3,
                // 5 and 7. GetGridBox has already allowed for the corner mode, so the same formula
                // serves both probe positions.
                const Vector3f p(min.x + ((float)x + 0.5f) * size.x / (float)n[0],
                                 min.y + ((float)y + 0.5f) * size.y / (float)n[1],
                                 min.z + ((float)z + 0.5f) * size.z / (float)n[2]);
                sample.position = toWorld ? MultiplyPointAffine(probeToWorld, p) : p;
                for (int b = 0; b < kBlockCount; ++b)
                    sample.texels[b] = GetProxyVolumeTexelIndex(n, x, y, z, b);
            }
}

void FillProxyVolumeTexelsJob(void* userData, unsigned index)
{
    ProxyVolumeFillBatch& batch = static_cast<ProxyVolumeFillBatch*>(userData)[index];
    int tetrahedron = batch.startTetrahedron;
    for (int i = 0; i < batch.sampleCount; ++i)
    {
        const ProxyVolumeSample& s = batch.samples[i];
        LightProbeSample sample;
        FindLightProbeSample(batch.context, s.position, tetrahedron, sample);
        // Neighbouring samples are close together, so starting the next search at the cell just
        // found keeps the walk short.
        tetrahedron = sample.tetrahedronIndex;
        // Nine coefficients per colour channel, red first, then green and blue.
        float sh[27];
        InterpolateProbeSH(batch.context, sample, sh);
        float o[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        InterpolateProbeShadowMaskOcclusion(batch.context, sample, o);
        for (int c = 0; c < 3; ++c)
        {
            const float* channel = sh + 9 * c;
            // Both branches store the same four values; without float textures the last one moves
            // to the front. The occlusion texel below has to follow the same order.
            batch.output[s.texels[c]] =
                batch.floatTextures ? Vector4f(channel[3], channel[1], channel[2], channel[0] - channel[6])
                                    : Vector4f(channel[0] - channel[6], channel[3], channel[1], channel[2]);
        }
        batch.output[s.texels[kBlockOcclusion]] =
            batch.floatTextures ? Vector4f(o[0], o[1], o[2], o[3]) : Vector4f(o[3], o[0], o[1], o[2]);
    }
}

// [SECTION] LightProbeProxyVolumeManager
LightProbeProxyVolumeManager::LightProbeProxyVolumeManager() : m_Volumes(kMemRenderer), m_RenderData(kMemRenderer)
{
}

void LightProbeProxyVolumeManager::Add(LightProbeProxyVolume& volume)
{
    m_Volumes.push_back(&volume);
}

// The last volume fills the gap, which changes the list order. Its manager index stays as it was
// until the next Update, and so do the records, so the old index still names its own record.
void LightProbeProxyVolumeManager::Remove(LightProbeProxyVolume& volume)
{
    volume.SetManagerIndex(-1);
    for (size_t i = 0; i < m_Volumes.size(); ++i)
        if (m_Volumes[i] == &volume)
        {
            m_Volumes[i] = m_Volumes.back();
            m_Volumes.pop_back();
            return;
        }
}

void LightProbeProxyVolumeManager::OnLightProbesUpdated()
{
    if (s_ProxyVolumeManager == nullptr)
        return;
    // Volumes refreshed every frame refill without the flag, and those refreshed by script are
    // left for other code to mark.
    for (LightProbeProxyVolume* volume : s_ProxyVolumeManager->m_Volumes)
        if (volume->GetRefreshMode() == LightProbeProxyVolume::kRefreshAutomatic)
            volume->SetDirty(true);
}

void LightProbeProxyVolumeManager::Update()
{
    if (m_Volumes.empty())
        return;
    m_RenderData.clear();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    // Decided once for the frame, before the loop, because UpdateVolume reads it for each volume.
    m_Supported = settings != nullptr && settings->HasLightProbes() && IsLightProbeProxyVolumeSupported() &&
                  graphics != nullptr && graphics->GetCurrentTierSettings().enableLPPV;
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        UpdateVolume(*m_Volumes[i], (int)i);
        LightProbeProxyVolumeRenderData record;
        m_Volumes[i]->GetRenderData(record);
        m_RenderData.push_back(record);
    }
}

void LightProbeProxyVolumeManager::UpdateVolume(LightProbeProxyVolume& volume, int index)
{
    volume.SetManagerIndex(index);
    volume.UpdateBoundingBox();
    volume.UpdateResolution();
    // Box and resolution are kept current even when no refill follows. An unsupported frame leaves
    // the dirty flag set, so the refill happens once support returns.
    if (!m_Supported || (volume.GetRefreshMode() != LightProbeProxyVolume::kRefreshEveryFrame && !volume.IsDirty()))
        return;
    volume.EnsureTextures();
    FillVolumeTexture(volume);
    volume.UploadTexture();
    volume.SetDirty(false);
}

void LightProbeProxyVolumeManager::FillVolumeTexture(LightProbeProxyVolume& volume)
{
    LightingContext context;
    FillLightingContext(context, GetLightmapSettingsPtr());
    FillVolumeTexture(volume, context);
}

void LightProbeProxyVolumeManager::FillVolumeTexture(LightProbeProxyVolume& volume, const LightingContext& context)
{
    // Flipping first makes the fill write to the texture that was not current, while the other may
    // still be in use by the GPU.
    Texture3D* texture = volume.FlipCurrentTexture();
    // A texture whose initialisation failed has no pixels to fill.
    if (texture == nullptr || texture->GetPixelsForWriting() == nullptr)
        return;
    GameObject* go = volume.GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    // A renderer inside the volume has probably been located already, which gives the jobs a near
    // starting cell; -1 means there is no hint.
    const int start = transform != nullptr ? FindCachedTetrahedronInHierarchy(*transform) : -1;
    dynamic_array<ProxyVolumeFillBatch> batches(kMemTempJobAlloc);
    BuildProxyVolumeBatches(volume, context, start, reinterpret_cast<Vector4f*>(texture->GetPixelsForWriting()),
                            FloatTexturesSupported(), batches);
    JobFence fence;
    ScheduleJobForEach(fence, &FillProxyVolumeTexelsJob, batches.data(), (int)batches.size());
    // The jobs use the local batches array and write into the texture's pixels, so they must
    // finish before this returns and UploadTexture runs.
    SyncFence(fence);
}

// [SECTION] Start-up and support
LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager()
{
    return s_ProxyVolumeManager;
}

void InitializeLightProbeProxyVolumeManager()
{
    // A second call must not replace the manager or register the handler twice.
    if (s_ProxyVolumeManager != nullptr)
        return;
    s_ProxyVolumeManager = MORVA_NEW(LightProbeProxyVolumeManager, kMemRenderer)();
    GetEngineCallbacks().lightProbesUpdated.Register(&LightProbeProxyVolumeManager::OnLightProbesUpdated);
}

void CleanupLightProbeProxyVolumeManager()
{
    GetEngineCallbacks().lightProbesUpdated.Unregister(&LightProbeProxyVolumeManager::OnLightProbesUpdated);
    if (s_ProxyVolumeManager != nullptr)
        MORVA_DELETE(s_ProxyVolumeManager, kMemRenderer);
    s_ProxyVolumeManager = nullptr;
}

bool IsLightProbeProxyVolumeSupported()
{
    const GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return false;
    // The renderer code must be in the list and one of the two float formats must exist; which one
    // only affects the component order.
    bool renderer = false;
    for (int32_t code : kProxyVolumeRenderers)
        renderer = renderer || device->GetRendererCode() == code;
    const GraphicsCaps& caps = GetGraphicsCaps();
    return renderer && caps.has3DTextures &&
           (caps.supportsTextureFormat[kTexFormatARGBFloat] || caps.supportsTextureFormat[kTexFormatRGBAFloat]);
}
