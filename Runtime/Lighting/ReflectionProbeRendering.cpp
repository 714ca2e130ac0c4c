// The work of the reflection probe manager's requests: a hidden camera renders a realtime
// probe into a pooled render texture, the mip chain is blurred for glossy reflections, and
// the result is handed to the probe's own realtime texture or to its target.

#include <math.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    constexpr int kProbeHideFlags = 61;
    constexpr int kProbeTextureAwakeMode = 4;
    constexpr int kMinProbeTextureSize = 16;
    constexpr int kMaxProbeTextureSize = 2048;
    constexpr int kDimension2D = 2;
    constexpr int kDimensionCube = 4;
    constexpr int kFilterTrilinear = 2;
    // StandaloneRender: a render of its own, not from the camera loop.
    constexpr uint32_t kStandaloneProbeRender = 4;
    // ConvolveReflectionCube's flags for probe chains.
    constexpr uint32_t kConvolveProbeFlags = 1;
    // Mip 1 first, then 2 through the smallest level.
    constexpr int kFirstBlurMip = 1;
    // The remaining levels start where the first blur step stopped, so the two steps cover the
    // chain without overlapping. The -1 below stands for the smallest level, whatever the
    // texture's size.
    constexpr int kRemainingBlurMip = 2;
    constexpr int kThroughSmallestMip = -1;
    // Shader level 20 is the plain level without texture LOD in shaders.
    constexpr int kMinMipmapShaderLevel = 20;
    constexpr float kMinPlanarExtent = 0.01f;

    // A counter, not a flag, so an inner render that ends leaves an outer one still counted.
    // ProbeRenderDepthScope is what changes it.
    constinit int s_ProbeRenderDepth = 0;

    // Colour formats that keep more than 8 bits a channel or depth.
    bool IsFloatOrDepthRenderTextureFormat(int format)
    {
        switch (format)
        {
            case 1: case 2: case 3: case 11: case 12: case 13: case 14: case 15: case 22: return true;
            default: return false;
        }
    }

    // Pool entries hold instance IDs, not pointers. A texture destroyed elsewhere, or an ID that
    // now names another kind of object, therefore comes back as null, and callers have to test for
    // it.
    RenderTexture* ResolveRenderTexture(InstanceID id)
    {
        Object* object = Object::IDToPointer(id);
        return object != nullptr && object->Is<RenderTexture>() ? static_cast<RenderTexture*>(object) : nullptr;
    }

    // The camera settings a probe render shares between cube and planar probes; the
    // quality level's shadow distance comes back when the scope ends.
    class ProbeCameraScope
    {
    public:
        // The shadow distance belongs to the global quality settings, not to the camera, so it is
        // swapped for the probe's and must be put back. The camera's own values are not restored:
        // the probe camera gets them anew for each render.
        ProbeCameraScope(Camera& camera, const ReflectionProbe& probe) : m_Quality(GetQualitySettingsPtr())
        {
            if (m_Quality != nullptr)
            {
                m_ShadowDistance = m_Quality->GetShadowDistance();
                m_Quality->SetShadowDistance(probe.GetShadowDistance());
            }
            // Opaque and in 8 bits a channel, as the clear writes it.
            ColorRGBA32 background = ColorRGBA32::FromFloatColor(probe.GetBackgroundColor());
            background.a = 255;
            camera.SetNear(probe.GetNearClip());
            camera.SetFar(probe.GetFarClip());
            camera.SetClearFlags(probe.GetClearFlags());
            camera.SetBackgroundColor(
                ColorRGBAf(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f));
            camera.SetCullingMask(probe.GetCullingMask());
        }
        ~ProbeCameraScope()
        {
            if (m_Quality != nullptr)
                m_Quality->SetShadowDistance(m_ShadowDistance);
        }
        // A copy would write the saved shadow distance back a second time, possibly in the middle
        // of another render.
        ProbeCameraScope(const ProbeCameraScope&) = delete;
        ProbeCameraScope& operator=(const ProbeCameraScope&) = delete;

    private:
        QualitySettings* m_Quality;
        float m_ShadowDistance = 0.0f;
    };

    struct ProbeRenderDepthScope
    {
        ProbeRenderDepthScope() { ++s_ProbeRenderDepth; }
        ~ProbeRenderDepthScope() { --s_ProbeRenderDepth; }
    };

    void RenderCubeProbe(ReflectionProbe& probe, RenderTexture& target, int faceMask, bool useOcclusionCulling)
    {
        // Colour is discarded only when all six faces are about to be redrawn. With a partial
        // mask, such as 1 for face 0 alone, the other faces may hold the results of earlier
        // time-sliced steps and must survive.
        target.DiscardContents(faceMask == kAllProbeFaces, true);
        Camera& camera = GetReflectionProbeManagerPtr()->GetProbeCamera();
        Transform& transform = *camera.GetGameObject().QueryComponent<Transform>();
        // Identity rotation: the cube faces follow the world axes, however the probe's own object
        // is turned.
        transform.SetRotation(Quaternionf(0, 0, 0, 1));
        camera.SetOrthographic(false);
        // HDR follows the texture really rendered into, not the probe's flag, so the camera
        // matches what the format can store.
        camera.SetHDR(IsFloatOrDepthRenderTextureFormat(target.GetColorFormat()));
        ProbeRenderDepthScope depth;
        transform.SetPosition(probe.GetGameObject().QueryComponent<Transform>()->GetPosition());
        // Declared before the render call and destroyed at the end of the function, so the probe's
        // shadow distance holds for the whole render and the old one returns afterwards.
        ProbeCameraScope scope(camera, probe);
        camera.SetAspect(1.0f);
        camera.SetOcclusionCulling(useOcclusionCulling);
        camera.RenderToCubemap(&target, faceMask, nullptr, "");
    }

    void RenderPlanarProbe(ReflectionProbe& probe, RenderTexture& target, bool useOcclusionCulling)
    {
        const Transform& probeTransform = *probe.GetGameObject().QueryComponent<Transform>();
        // The columns of the scale-free matrix are the probe's unit axes and, last, its position.
        // With scale left in, the near-clip offset below would be stretched by it.
        const Matrix4x4f m = probeTransform.GetLocalToWorldMatrixNoScale();
        const Vector3f up(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
        const Vector3f forward(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
        const Vector3f position(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
        const Vector3f scale = probeTransform.GetLossyScale();
        // The floor keeps the aspect division below away from zero: a scale of 0, or a negative
        // one, becomes 0.01. A probe scaled 4 by 2 gives an aspect of 2.
        const float width = fmaxf(scale.x, kMinPlanarExtent);
        const float height = fmaxf(scale.y, kMinPlanarExtent);

        Camera& camera = GetReflectionProbeManagerPtr()->GetProbeCamera();
        Transform& transform = *camera.GetGameObject().QueryComponent<Transform>();
        // The camera stands one near distance in front of the probe and looks back along -forward,
        // so its near plane falls on the probe's plane. With the probe at z = 0 facing +z and a
        // near clip of 0.3, the camera sits at z = 0.3 and clips at z = 0.
        transform.SetPosition(position + forward * probe.GetNearClip());
        Quaternionf rotation;
        // When no rotation can be built from the two axes, the camera keeps the one it had.
        if (LookRotationToQuaternion(-forward, -up, rotation))
            transform.SetRotation(rotation);
        ProbeCameraScope scope(camera, probe);
        camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(height);
        camera.SetAspect(width / height);
        camera.SetOcclusionCulling(useOcclusionCulling);
        camera.SetTargetTexture(&target);
        camera.StandaloneRender(kStandaloneProbeRender, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
        // The camera outlives this render while the target goes back to the pool, so it must not
        // keep pointing at it.
        camera.SetTargetTexture(nullptr);
    }

    void ConvolveProbe(ReflectionProbe& probe, int firstMip, int lastMip, bool finalStep)
    {
        // The probe still holds the entry its faces were rendered into, so this returns those same
        // textures. The blur has to run before FinishProbeUpdate gives the entry back.
        ReflectionProbeRenderData& data = GetReflectionProbeManagerPtr()->AcquireRenderData(probe);
        RenderTexture* first = ResolveRenderTexture(data.textures[0]);
        RenderTexture* scratch = ResolveRenderTexture(data.textures[1]);
        // Without a mip chain there are no levels to fill, so the step does nothing. That is the
        // normal case when ShouldUseProbeMipmaps says no or the target texture has no mips.
        if (first != nullptr && scratch != nullptr && first->HasMipMap())
            ConvolveReflectionCube(first, scratch, kConvolveProbeFlags, kAllProbeFaces, firstMip, lastMip, finalStep);
    }

    // Holds no state and looks the manager up in each call that needs it, so the one shared
    // instance stays usable when the manager is destroyed and made again.
    class ProbeRenderSteps final : public ReflectionProbeUpdateSteps
    {
    public:
        void RenderFaces(ReflectionProbe& probe, int faceMask) override
        {
            GetReflectionProbeManagerPtr()->RenderProbeFaces(probe, faceMask);
        }
        void ConvolveFirstMip(ReflectionProbe& probe) override { ConvolveProbeFirstMip(probe); }
        void ConvolveRemainingMips(ReflectionProbe& probe) override { ConvolveProbeRemainingMips(probe); }
        void Finish(ReflectionProbe& probe) override { GetReflectionProbeManagerPtr()->FinishProbeUpdate(probe); }
    };

    void WarnProbeTextureSize(const char* limitName, int limit, const ReflectionProbe& probe)
    {
        WarningStringObject(Format("The %s cubemap resolution is %d. The reflection probe '%s' will use this resolution "
                                   "instead when baking the cubemap.", limitName, limit, probe.GetName())
                                .c_str(),
                            probe.GetInstanceID());
    }

    // The hash's two halves go in as seeds and come out as the result, so each piece builds on
    // those before it and their order matters. Hashing value by value also keeps struct padding
    // bytes out of the key.
    template<class T>
    void HashPiece(const T& value, Hash128& hash)
    {
        Hash128Spooky(&value, sizeof(value), &hash.u64[0], &hash.u64[1]);
    }
}

ReflectionProbeUpdateSteps& GetReflectionProbeRenderSteps()
{
    static ProbeRenderSteps s_Steps;
    return s_Steps;
}

int GetReflectionProbeRenderDepth()
{
    return s_ProbeRenderDepth;
}

// Glossy lookups need to pick a mip level in the shader. On OpenGL ES 2.0 that depends on two
// separate capabilities; elsewhere, or without a device, the shader level decides: 30 passes, 20
// does not.
bool ShouldUseProbeMipmaps()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device != nullptr && device->GetRendererCode() == kGfxRendererOpenGLES20)
        return caps.gl.hasShaderTextureLod && caps.hasMipmappedRenderTextures;
    return caps.shaderLevel > kMinMipmapShaderLevel;
}

Hash128 GetProbeRenderDataKey(const ReflectionProbe& probe)
{
    Hash128 key(0, 0);
    const GfxDevice* device = GetUncheckedGraphicsDevice();
    // Render textures of one device kind are interchangeable.
    const uint64_t deviceIdentity = device != nullptr ? (uint64_t)device->GetRendererCode() : 0;
    const RenderTexture* target = probe.GetTargetTexture();
    const int32_t type = probe.GetType();
    // The target's width wins over the probe's resolution, as in CreateProbeRenderTexture. The
    // size goes in unclamped, so probes of 8 and 12 get different keys although both their
    // textures are 16 wide.
    const int32_t size = target != nullptr ? target->GetWidth() : probe.GetResolution();
    const uint8_t hdr = probe.GetHDR() ? 1 : 0;
    const int32_t colorSpace = GetActiveColorSpace();
    const uint8_t srgb = colorSpace == 1 && !probe.GetHDR() ? 1 : 0;
    HashPiece(deviceIdentity, key);
    HashPiece(type, key);
    HashPiece(size, key);
    HashPiece(hdr, key);
    HashPiece(colorSpace, key);
    HashPiece(srgb, key);
    return key;
}

// Makes a square texture and leaves its ownership to the caller: AcquireRenderData records the ID
// in a pool entry, FinishProbeUpdate gives the texture to the probe.
RenderTexture* CreateProbeRenderTexture(const ReflectionProbe& probe, bool useMipmaps)
{
    const GfxDevice* device = GetUncheckedGraphicsDevice();
    const int format = device == nullptr ? 0
                       : probe.GetHDR() ? device->GetDefaultHDRRenderTextureFormat()
                                        : device->GetDefaultRenderTextureFormat();
    int size = probe.GetResolution();
    if (const RenderTexture* target = probe.GetTargetTexture())
    {
        size = target->GetWidth();
        // A target without mips has nowhere to put blurred levels, so none are made for it.
        useMipmaps = useMipmaps && target->HasMipMap();
    }
    // A size of 8 becomes 16 and 4096 becomes 2048, each with a warning; 16 and 2048 themselves
    // pass silently.
    if (size < kMinProbeTextureSize)
    {
        WarnProbeTextureSize("minimum", kMinProbeTextureSize, probe);
        size = kMinProbeTextureSize;
    }
    else if (size > kMaxProbeTextureSize)
    {
        WarnProbeTextureSize("maximum", kMaxProbeTextureSize, probe);
        size = kMaxProbeTextureSize;
    }
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemTexture, kCreateObjectDefault));
    // Reset has to come before the setters, since it would undo them, and Create after them, since
    // it allocates the surface from these settings.
    texture->Reset();
    texture->SetHideFlags(kProbeHideFlags);
    texture->SetName(probe.GetName());
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(0);
    texture->SetDimension(probe.GetType() == ReflectionProbe::kTypeCube ? kDimensionCube : kDimension2D);
    // sRGB conversion is used only for plain formats in a linear project; HDR formats hold linear
    // values already.
    texture->SetSRGBReadWrite(GetActiveColorSpace() == 1 && !probe.GetHDR());
    texture->SetMipMap(useMipmaps);
    // The convolution writes the lower levels itself; automatic generation would replace its
    // blurred results with plain downsampled ones.
    texture->SetGenerateMips(false);
    if (useMipmaps)
        texture->SetFilterMode(kFilterTrilinear);
    texture->SetAnisoLevel(0);
    texture->Create();
    texture->AwakeAfterLoad(kProbeTextureAwakeMode);
    return texture;
}

void ConvolveProbeFirstMip(ReflectionProbe& probe)
{
    ConvolveProbe(probe, kFirstBlurMip, kFirstBlurMip, false);
}

void ConvolveProbeRemainingMips(ReflectionProbe& probe)
{
    ConvolveProbe(probe, kRemainingBlurMip, kThroughSmallestMip, true);
}

// [SECTION] The manager's rendering
Camera& ReflectionProbeManager::GetProbeCamera()
{
    // Looked up by ID each time, so a camera destroyed in the meantime is noticed and made again
    // instead of being used through a dangling pointer.
    Object* object = Object::IDToPointer(m_ProbeCamera);
    if (object != nullptr && object->Is<Camera>())
        return *static_cast<Camera*>(object);
    GameObject* go = CreateGameObjectWithHideFlags("Reflection Probes Camera", true, kProbeHideFlags, "Camera", nullptr);
    Camera* camera = go->QueryComponent<Camera>();
    m_ProbeCamera = camera != nullptr ? camera->GetInstanceID() : 0;
    // Disabled, so the regular camera loop passes it by; it renders only when a probe update calls
    // it.
    camera->SetEnabled(false);
    return *camera;
}

ReflectionProbeRenderData& ReflectionProbeManager::AcquireRenderData(ReflectionProbe& probe)
{
    // A probe keeps one entry for the whole update. The key is not compared again, so settings
    // changed between time-sliced steps do not switch textures halfway; they count from the next
    // acquisition.
    if (ReflectionProbeRenderData* held = probe.GetRenderData())
        return *held;
    const Hash128 key = GetProbeRenderDataKey(probe);
    ReflectionProbeRenderData* data = nullptr;
    for (ReflectionProbeRenderData* entry : m_Pool)
        if (entry->free && entry->key == key)
        {
            data = entry;
            break;
        }
    // No free entry matches, so the pool grows. It stores pointers, which keeps the entries that
    // probes hold valid when the array moves.
    if (data == nullptr)
    {
        data = MORVA_NEW(ReflectionProbeRenderData, kMemRenderer)();
        data->key = key;
        const bool mipmaps = ShouldUseProbeMipmaps();
        for (InstanceID& texture : data->textures)
            texture = CreateProbeRenderTexture(probe, mipmaps)->GetInstanceID();
        data->ownsTextures = true;
        m_Pool.push_back(data);
    }
    data->free = false;
    probe.SetRenderData(data);
    return *data;
}

void ReflectionProbeManager::RenderProbeFaces(ReflectionProbe& probe, int faceMask)
{
    // In a single bounce no probe reflects another: their slots are black while it renders.
    const RenderSettings* settings = GetRenderSettingsPtr();
    const bool singleBounce = settings != nullptr && settings->GetReflectionBounces() == 1;
    // This blanks every listed cube probe with a data slot, including the one being rendered if it
    // has one.
    if (singleBounce)
        for (ReflectionProbe* other : m_Probes)
            if (other->GetType() == ReflectionProbe::kTypeCube && other->GetDataSlot() != -1)
                UpdateProbeTextureSlot(*other, nullptr);
    ReflectionProbeRenderData& data = AcquireRenderData(probe);
    if (RenderTexture* target = ResolveRenderTexture(data.textures[0]))
    {
        // A probe that is neither cube nor planar renders nothing, but it still holds the entry
        // acquired above.
        if (probe.GetType() == ReflectionProbe::kTypeCube)
            RenderCubeProbe(probe, *target, faceMask, probe.GetUseOcclusionCulling());
        else if (probe.GetType() == ReflectionProbe::kTypePlanar)
            RenderPlanarProbe(probe, *target, probe.GetUseOcclusionCulling());
    }
    // Rebuilds the slots from the probes' current textures, undoing the blanking. Leaving early
    // between the two steps would keep all reflections black.
    if (singleBounce)
        RebuildProbeData();
}

void ReflectionProbeManager::FinishProbeUpdate(ReflectionProbe& probe)
{
    ReflectionProbeRenderData& data = AcquireRenderData(probe);
    RenderTexture* rendered = ResolveRenderTexture(data.textures[0]);
    if (RenderTexture* target = probe.GetTargetTexture())
    {
        // Blending a texture with itself gives the texture, so this call serves as a copy.
        CubeBlend(rendered, rendered, target, 1.0f);
        // The target now carries the result. The probe's own texture is destroyed first and the
        // pointer cleared right after, so nothing can reach the deleted object through the probe.
        if (RenderTexture* own = probe.GetRealtimeTexture())
            DeleteObjectInternal(own);
        probe.SetRealtimeTexture(nullptr);
    }
    else
    {
        RenderTexture* own = probe.GetRealtimeTexture();
        if (own == nullptr)
        {
            // Made once and kept: later updates copy into the same texture until a target takes
            // over.
            own = CreateProbeRenderTexture(probe, ShouldUseProbeMipmaps());
            probe.SetRealtimeTexture(own);
        }
        CubeBlend(rendered, rendered, own, 1.0f);
    }
    probe.SetRealtimeTextureValid(true);
    probe.SetRefreshPending(false);
    // Must follow the texture and valid-flag changes, because the slot is recorded from the
    // probe's current texture.
    FillProbeSlot(probe, probe.GetDataSlot());
    // The entry stays in the pool with its textures, ready for the next probe with an equal key.
    // Clearing the probe's pointer is the other half of the release; without it the probe would go
    // on using an entry that others may take.
    data.free = true;
    probe.SetRenderData(nullptr);
}
