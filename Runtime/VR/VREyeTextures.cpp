#include "Runtime/VR/VREyeTextures.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Textures/MeshDrawing.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureCopy.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRProvider.h"

namespace
{
    const float kMinRenderScale = 0.01f;
    const float kMaxRenderScale = 10.0f;
    const int kEyeTextureHideFlags = 61;
    const int kDepthNone = 0;
    const int kDepth16 = 1;
    const int kDepth24 = 2;
    const int kDimension2D = 2;
    const int kDimension2DArray = 5;
    const int kImmediateTriangles = 0;
    const int kImmediateQuads = 2;
    const float kQuadDepth = 0.1f;
    const int kOcclusionPass = 7;
    const float kViewportTolerance = 1e-6f;
    const char kDistortionShaderName[] = "Hidden/VR/Internal-VRDistortion";

    // Flag bits of the provider's eyeTextureFlags.
    const uint32_t kFlagInstancing = 1u << 0;
    const uint32_t kFlagNoFlip = 1u << 1;
    const uint32_t kFlagMultiview = 1u << 2;
    const uint32_t kFlagExactWidth = 1u << 3;

    int32_t MainTexName()
    {
        static FastPropertyName mainTex;
        if (!mainTex.IsValid())
            mainTex.Init("_MainTex");
        return mainTex.index;
    }

    GfxDevice* EyeTextureDevice()
    {
        return IsGraphicsDeviceCreated() ? &GetGraphicsDevice() : nullptr;
    }

    int RoundedSize(uint32_t size, float scale)
    {
        float value = (float)size * scale + 0.5f;
        if (value < 0.0f)
            value -= 1.0f;
        return (int)value;
    }

    void PassContext(ShaderPassContext& context)
    {
        if (const GlobalShaderState* global = GetGlobalShaderState())
            global->CopyTo(context);
    }
}

VRStereoSupport& GetVRStereoSupport()
{
    static VRStereoSupport support;
    return support;
}

int GetVRStereoMethod()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    const int path = settings != nullptr ? settings->m_StereoRenderingPath : 0;
    const VRStereoSupport& support = GetVRStereoSupport();
    if (path == 2)
        return support.instancing ? 2 : 0;
    if (path == 1)
        return support.singlePassMethod;
    return 0;
}

namespace
{
    int LayoutForMethod(int method, uint32_t flags)
    {
        switch (method)
        {
            case 2: return kVRLayoutArray;
            case 1: return kVRLayoutDoubleWide;
            case 3: return (flags & kFlagMultiview) != 0 ? kVRLayoutArray : kVRLayoutPerEye;
            default: return kVRLayoutPerEye;
        }
    }

    int EyeTextureSamples(bool arrayVariant)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        const int samples = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
        if (samples < 1)
            return 1;
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (const GraphicsSettings* graphics = GetGraphicsSettingsPtr())
        {
            const int path = graphics->GetTierSettings(caps.activeTier).renderingPath;
            if (path == 2 || path == 3)
                return 1;
        }
        const bool msaa = arrayVariant ? caps.hasMultisampled2DArrays : caps.hasMultiSampleRenderTargets;
        return msaa ? samples : 1;
    }

    void DestroyTexture(RenderTexture*& texture, int& count)
    {
        if (texture == nullptr)
            return;
        DestroyObjectImmediate(texture, true);
        texture = nullptr;
        ++count;
    }

    void ClearTexture(GfxDevice& device, RenderTexture* texture)
    {
        if (texture == nullptr)
            return;
        RenderTexture::SetActive(texture, 0, -1, texture->GetDimension() == kDimension2DArray ? -1 : 0);
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    }

    // Immediate quad over the target rectangle with the source rectangle's coordinates.
    void DrawRectQuad(GfxDevice& device, int channels, const Vector2f& sourceMin, const Vector2f& sourceMax,
                      const Vector2f& targetMin, const Vector2f& targetMax, bool flipV)
    {
        const float v0 = flipV ? sourceMax.y : sourceMin.y;
        const float v1 = flipV ? sourceMin.y : sourceMax.y;
        device.ImmediateBegin(kImmediateQuads, channels);
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        device.ImmediateTexCoordAll(sourceMin.x, v0, 0.0f);
        device.ImmediateVertex(targetMin.x, targetMin.y, kQuadDepth);
        device.ImmediateTexCoordAll(sourceMin.x, v1, 0.0f);
        device.ImmediateVertex(targetMin.x, targetMax.y, kQuadDepth);
        device.ImmediateTexCoordAll(sourceMax.x, v1, 0.0f);
        device.ImmediateVertex(targetMax.x, targetMax.y, kQuadDepth);
        device.ImmediateTexCoordAll(sourceMax.x, v0, 0.0f);
        device.ImmediateVertex(targetMax.x, targetMin.y, kQuadDepth);
        device.ImmediateEnd();
    }

    bool IsDoubleWide(const VREyeTextureSet& set)
    {
        return set.m_Layout == kVRLayoutDoubleWide;
    }
}

// [SECTION] Manager
VREyeTextureManager::VREyeTextureManager() = default;

VREyeTextureManager::~VREyeTextureManager()
{
    DestroyDistortion();
}

void VREyeTextureManager::Configure(int requestedLayout, bool srgb, int samples)
{
    m_RequestedLayout = requestedLayout;
    m_SRGB = srgb;
    m_Samples = samples < 1 ? 1 : samples;
}

void VREyeTextureManager::CopyDescription(const VRDeviceState& state)
{
    m_SupportedLayouts = state.supportedLayouts;
    m_Width = state.eyeWidth;
    m_Height = state.eyeHeight;
    m_SetCount = state.setCount;
    m_ColorFormat = (int32_t)state.colorFormat;
    m_DepthKey = (int32_t)state.depthKey;
    m_Flags = state.eyeTextureFlags;
}

int VREyeTextureManager::GetDepthFormat() const
{
    static const int kDepthFormatMap[] = {kDepth24, kDepth24, kDepth16, kDepthNone};
    if (m_DepthKey >= 0 && m_DepthKey < (int)(sizeof(kDepthFormatMap) / sizeof(kDepthFormatMap[0])))
        return kDepthFormatMap[m_DepthKey];
    ErrorString("The assigned VR depth buffer format is invalid.  Defaulting to a 24 bit depth buffer.");
    return kDepth24;
}

int VREyeTextureManager::GetLayoutInUse() const
{
    const uint32_t mask = m_SupportedLayouts;
    if (mask == 0)
        return kVRLayoutNone;
    if ((mask & (uint32_t)m_RequestedLayout) != 0)
        return (int)(mask & (uint32_t)m_RequestedLayout);
    if ((mask & 1u) != 0)
        return kVRLayoutPerEye;
    return (int)mask;
}

int VREyeTextureManager::EyeWidth(int layout) const
{
    int width = RoundedSize(m_Width, m_RenderScale);
    if ((layout & kVRLayoutDoubleWide) != 0 && (m_Flags & kFlagExactWidth) == 0)
        width = (width + 127) / 128 * 128;
    return width;
}

int VREyeTextureManager::EyeHeight() const
{
    return RoundedSize(m_Height, m_RenderScale);
}

RenderTextureDesc VREyeTextureManager::GetDesc() const
{
    RenderTextureDesc desc;
    desc.width = EyeWidth(m_RequestedLayout);
    desc.height = EyeHeight();
    desc.antiAliasing = 1;
    desc.volumeDepth = 1;
    desc.colorFormat = m_ColorFormat;
    desc.depthFormat = GetDepthFormat();
    desc.dimension = kDimension2D;
    desc.samplingMode = 2;
    if (m_RequestedLayout == kVRLayoutArray)
    {
        desc.vrUsage = 2;
        desc.volumeDepth = 2;
        desc.dimension = kDimension2DArray;
    }
    else if (m_RequestedLayout == kVRLayoutDoubleWide)
    {
        desc.vrUsage = 2;
        desc.width *= 2;
    }
    else if (m_RequestedLayout == kVRLayoutPerEye)
    {
        desc.vrUsage = 1;
    }
    desc.flags = RenderTexture::kFlagEyeTexture;
    if ((m_Flags & kFlagNoFlip) == 0)
        desc.flags |= RenderTexture::kFlagFlipWhenRendered;
    if (m_SRGB)
        desc.flags |= RenderTexture::kFlagSRGB;
    return desc;
}

uint64_t VREyeTextureManager::EstimateMemory(const RenderTexture* texture, float scale) const
{
    if (texture == nullptr)
        return 0;
    RenderTextureDesc desc = texture->GetRenderTextureDesc();
    desc.width = (int)((float)m_Width * scale);
    desc.height = (int)((float)m_Height * scale);
    if (desc.width <= 0 || desc.height <= 0)
        return 0;
    desc.antiAliasing = 1;
    return GetRenderTextureMemorySize(desc) * (uint64_t)m_Samples;
}

bool VREyeTextureManager::CreateEyeTexture(RenderTexture*& slot, int eye, int vrUsage, int width, int height,
                                           int samples, bool array, bool providerOwned, const char* name)
{
    RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
    texture->AssignNewInstanceID();
    texture->Reset();
    texture->AwakeAfterLoad(4);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(m_ColorFormat);
    texture->SetDepthFormat(m_CopyToProvider && providerOwned ? kDepthNone : GetDepthFormat());
    texture->SetSRGBReadWrite(m_SRGB);
    texture->SetAntiAliasing(samples);
    texture->SetHideFlags(kEyeTextureHideFlags);
    texture->SetVRUsage(vrUsage);
    texture->SetEyeTexture(true);
    texture->SetAllocateWithVRDevice(providerOwned);
    uint32_t flags = texture->GetFlags() & ~(uint32_t)RenderTexture::kFlagFlipWhenRendered;
    if ((m_Flags & kFlagNoFlip) == 0)
        flags |= RenderTexture::kFlagFlipWhenRendered;
    texture->SetFlags(flags);
    if (array)
    {
        texture->SetDimension(kDimension2DArray);
        texture->SetVolumeDepth(2);
    }
    texture->SetName(name);

    bool created = false;
    // The set holds the texture before its surfaces exist: the back end looks the texture up
    // (FindSurfaceByTexture) while it makes them.
    slot = texture;
    // A scale that truncates to nothing never reaches the device.
    if (EstimateMemory(texture, m_RenderScale) != 0)
    {
        if (providerOwned)
        {
            created = texture->CreateWithSharedSurfaces(m_SharedColor[eye], m_SharedDepth[eye]);
            const GraphicsCaps& caps = GetGraphicsCaps();
            const bool msaaTargets = array ? caps.hasMultisampled2DArrays : caps.hasMultiSampleRenderTargets;
            if (created && m_SharedDepth[eye] == nullptr)
                m_SharedDepth[eye] = texture->GetDepthSurface();
            if (created && m_SharedColor[eye] == nullptr && samples >= 2 && !msaaTargets)
                m_SharedColor[eye] = texture->GetColorSurface();
        }
        else
        {
            created = texture->Create();
        }
    }
    if (!created)
    {
        slot = nullptr;
        DestroyObjectImmediate(texture, true);
        return false;
    }
    return true;
}

bool VREyeTextureManager::CreateSet(int layout, bool providerOwned, int samples, int index, VREyeTextureSet& set)
{
    const int width = EyeWidth(layout);
    const int height = EyeHeight();
    char name[64];
    if ((layout & kVRLayoutPerEye) != 0)
    {
        set.m_Layout = kVRLayoutPerEye;
        for (int eye = 0; eye < 2; ++eye)
        {
            snprintf(name, sizeof(name), "RTEyeTexture%s%d", eye == 0 ? "Left" : "Right", index);
            if (!CreateEyeTexture(set.m_Texture[eye], eye, 1, width, height, samples, false, providerOwned, name))
                return false;
        }
        return true;
    }
    if ((layout & kVRLayoutDoubleWide) != 0)
    {
        set.m_Layout = kVRLayoutDoubleWide;
        snprintf(name, sizeof(name), "RTEyeTextureDoubleWide%d", index);
        return CreateEyeTexture(set.m_Texture[0], 0, 2, width * 2, height, samples, false, providerOwned, name);
    }
    if ((layout & kVRLayoutArray) != 0)
    {
        set.m_Layout = kVRLayoutArray;
        snprintf(name, sizeof(name), "RTEyeTextureArray%d", index);
        return CreateEyeTexture(set.m_Texture[0], 0, 2, width, height, samples, true, providerOwned, name);
    }
    set.m_Layout = kVRLayoutNone;
    return true;
}

bool VREyeTextureManager::CreateAllSets(int layout, int samples)
{
    m_Sets.resize(m_SetCount, VREyeTextureSet());
    for (uint32_t i = 0; i < m_SetCount; ++i)
    {
        if (!CreateSet(layout, true, samples, (int)i, m_Sets[i]))
            return false;
    }
    return true;
}

void VREyeTextureManager::ClearTextures()
{
    GfxDevice* device = EyeTextureDevice();
    if (device == nullptr)
        return;
    RenderTexture* previous = RenderTexture::GetActive();
    for (VREyeTextureSet& set : m_Sets)
        for (RenderTexture* texture : set.m_Texture)
            ClearTexture(*device, texture);
    for (RenderTexture* texture : m_EngineSet.m_Texture)
        ClearTexture(*device, texture);
    RenderTexture::SetActive(previous);
}

bool VREyeTextureManager::Create(float scale)
{
    m_RenderScale = scale < kMinRenderScale ? kMinRenderScale : (scale > kMaxRenderScale ? kMaxRenderScale : scale);
    m_SharedColor[0] = m_SharedColor[1] = nullptr;
    m_SharedDepth[0] = m_SharedDepth[1] = nullptr;
    m_CopyToProvider = false;
    m_CurrentSet = m_ProviderSet = nullptr;
    const int inUse = GetLayoutInUse();
    bool created;
    if (inUse == m_RequestedLayout && (m_Flags & kFlagInstancing) == 0)
    {
        created = CreateAllSets(inUse, m_Samples);
    }
    else
    {
        m_CopyToProvider = true;
        created = CreateAllSets(inUse, 1) && CreateSet(m_RequestedLayout, false, m_Samples, 0, m_EngineSet);
    }
    ClearTextures();
    return created;
}

int VREyeTextureManager::DestroyTextures()
{
    int count = 0;
    for (RenderTexture*& texture : m_EngineSet.m_Texture)
        DestroyTexture(texture, count);
    m_EngineSet = VREyeTextureSet();
    // The recorded surfaces stay: on the threaded device the back end releases them later,
    // on the render thread, and finds their set and eye by them (FindSurface).
    for (VREyeTextureSet& set : m_Sets)
    {
        for (RenderTexture*& texture : set.m_Texture)
            DestroyTexture(texture, count);
        set.m_Layout = kVRLayoutNone;
    }
    m_CurrentSet = m_ProviderSet = nullptr;
    return count;
}

void VREyeTextureManager::SelectSet(uint32_t frameCount)
{
    if (m_Sets.empty())
        return;
    VREyeTextureSet& set = m_Sets[frameCount % (uint32_t)m_Sets.size()];
    if (m_CopyToProvider)
    {
        m_CurrentSet = &m_EngineSet;
        m_ProviderSet = &set;
    }
    else
    {
        m_CurrentSet = &set;
    }
}

// Render thread on the threaded device. The sets are searched in the order they are made
// and the search stops at the texture being made, so it reads nothing the main thread
// writes after asking for that texture's surfaces.
bool VREyeTextureManager::FindSurfaceByTexture(RenderSurfaceBase* surface, int& setIndex, int& eye)
{
    if (surface == nullptr)
        return false;
    for (size_t i = 0; i < m_Sets.size(); ++i)
    {
        for (int j = 0; j < 2; ++j)
        {
            const RenderTexture* texture = m_Sets[i].m_Texture[j];
            if (texture != nullptr && texture->GetTextureID() == surface->textureID)
            {
                m_Sets[i].m_Surface[j] = surface;
                setIndex = (int)i;
                eye = j;
                return true;
            }
        }
    }
    return false;
}

bool VREyeTextureManager::FindSurface(const RenderSurfaceBase* surface, int& setIndex, int& eye) const
{
    if (surface == nullptr)
        return false;
    for (size_t i = 0; i < m_Sets.size(); ++i)
    {
        for (int j = 0; j < 2; ++j)
        {
            if (m_Sets[i].m_Surface[j] == surface)
            {
                setIndex = (int)i;
                eye = j;
                return true;
            }
        }
    }
    return false;
}

void VREyeTextureManager::CopyToProvider()
{
    if (!m_CopyToProvider || m_CurrentSet == nullptr || m_ProviderSet == nullptr || m_ProviderSet->m_Layout == kVRLayoutNone)
        return;
    const VREyeTextureSet& source = *m_CurrentSet;
    const VREyeTextureSet& destination = *m_ProviderSet;
    const bool sourceWide = IsDoubleWide(source);
    const bool destinationWide = IsDoubleWide(destination);
    if (sourceWide == destinationWide)
    {
        const int eyes = sourceWide ? 1 : 2;
        for (int eye = 0; eye < eyes; ++eye)
        {
            const bool sourceArray = source.m_Layout == kVRLayoutArray;
            const bool destinationArray = destination.m_Layout == kVRLayoutArray;
            RenderTexture* from = source.m_Texture[sourceArray ? 0 : eye];
            RenderTexture* to = destination.m_Texture[destinationArray ? 0 : eye];
            if (from == nullptr || to == nullptr)
                continue;
            CopyTextureRegion(from, sourceArray ? eye : 0, 0, 0, 0, from->GetWidth(), from->GetHeight(), to,
                              destinationArray ? eye : 0, 0, 0, 0);
        }
        return;
    }
    RenderTexture* from = source.m_Texture[0];
    if (from == nullptr)
        return;
    if (sourceWide && destination.m_Layout == kVRLayoutArray)
    {
        RenderTexture* to = destination.m_Texture[0];
        if (to == nullptr)
            return;
        const int half = from->GetWidth() / 2;
        CopyTextureRegion(from, 0, 0, 0, 0, half, from->GetHeight(), to, 0, 0, 0, 0);
        CopyTextureRegion(from, 0, 0, half, 0, half, from->GetHeight(), to, 1, 0, 0, 0);
        return;
    }
    if (sourceWide && destination.m_Layout == kVRLayoutPerEye)
    {
        DrawTextureRect(from, Vector2f(0.0f, 0.0f), Vector2f(0.5f, 1.0f), destination.m_Texture[0], Vector2f(0.0f, 0.0f),
                        Vector2f(1.0f, 1.0f), false, false);
        DrawTextureRect(from, Vector2f(0.5f, 0.0f), Vector2f(1.0f, 1.0f), destination.m_Texture[1], Vector2f(0.0f, 0.0f),
                        Vector2f(1.0f, 1.0f), false, false);
        return;
    }
    if (!sourceWide && destinationWide)
    {
        const bool arraySource = source.m_Layout == kVRLayoutArray;
        for (int eye = 0; eye < 2; ++eye)
        {
            RenderTexture* eyeSource = source.m_Texture[eye];
            if (eyeSource == nullptr)
                continue;
            const bool flip = eyeSource->GetTexelSize().y < 0.0f;
            DrawTextureRect(eyeSource, Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f), destination.m_Texture[0],
                            Vector2f(eye * 0.5f, 0.0f), Vector2f(eye * 0.5f + 0.5f, 1.0f), flip, arraySource);
        }
    }
}

// [SECTION] Drawing helpers
void DrawTextureRect(RenderTexture* source, const Vector2f& sourceMin, const Vector2f& sourceMax, RenderTexture* target,
                     const Vector2f& targetMin, const Vector2f& targetMax, bool flipV, bool arraySource)
{
    GfxDevice* device = EyeTextureDevice();
    if (device == nullptr || source == nullptr)
        return;
    Material* material = Camera::GetBlitCopyMaterial(arraySource);
    if (material == nullptr || material->GetShader() == nullptr)
        return;
    RenderTexture::SetActive(target);
    const bool hasMainTex = material->HasProperty(MainTexName());
    if (hasMainTex)
    {
        material->SetTexture(MainTexName(), source);
        material->SetTextureScaleOffset(MainTexName(), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
    {
        DeviceMatricesScope saved(*device);
        SetupOrthoMatrices(*device, -1.0f, 100.0f);
        ShaderPassContext context;
        PassContext(context);
        const int subShader = material->GetShader()->GetActiveSubShaderIndex();
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            const int channels = material->ApplyPass(pass, context, subShader, 0);
            if (channels < 0)
                continue;
            DrawRectQuad(*device, channels, sourceMin, sourceMax, targetMin, targetMax, flipV);
        }
    }
    if (hasMainTex)
        material->SetTexture(MainTexName(), nullptr);
}

bool FitRects(float tw, float th, const Rectf& source, float W, float H, const Rectf& target, bool letterbox,
              VRFittedRects& out)
{
    const float sourceHeight = th * source.height;
    const float targetWidth = W * target.width;
    const float targetHeight = H * target.height;
    if (sourceHeight == 0.0f || targetWidth == 0.0f || targetHeight == 0.0f)
        return false;
    const float m = (tw * source.width / sourceHeight) / (targetWidth / targetHeight);
    if (m == 0.0f)
        return false;
    float o = target.width, u = target.height;
    float t = source.width, r = source.height;
    if (m <= 1.0f)
    {
        if (letterbox)
            o = m * target.width;
        else
            r = m * source.height;
    }
    else
    {
        if (letterbox)
            u = target.height / m;
        else
            t = source.width / m;
    }
    out.sourceMin = Vector2f(source.x + source.width * 0.5f - t * 0.5f, source.y + source.height * 0.5f - r * 0.5f);
    out.sourceMax = Vector2f(out.sourceMin.x + t, out.sourceMin.y + r);
    out.targetMin = Vector2f(target.x + target.width * 0.5f - o * 0.5f, target.y + target.height * 0.5f - u * 0.5f);
    out.targetMax = Vector2f(out.targetMin.x + o, out.targetMin.y + u);
    return true;
}

void BuildDistortionMesh(const VRDeviceState& state, int eye, Mesh& mesh)
{
    dynamic_array<float> positions(kMemTempAlloc), texCoords(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    positions.resize(kVRDistortionVertexCount * 2, 0.0f);
    texCoords.resize(kVRDistortionVertexCount * 2, 0.0f);
    indices.resize(kVRDistortionIndexCount, (uint16_t)0);
    if (state.getDistortionGrid != nullptr)
        state.getDistortionGrid(eye, kVRDistortionColumns, kVRDistortionRows, positions.data(), texCoords.data(),
                                indices.data());
    mesh.SetName("DistortMesh");
    mesh.Reset();
    mesh.AwakeAfterLoad(4);
    mesh.SetHideFlags(kEyeTextureHideFlags);
    const float offset = eye == 1 ? 0.5f : 0.0f;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    vertices.resize_without_fill(kVRDistortionVertexCount);
    for (int i = 0; i < kVRDistortionVertexCount; ++i)
        vertices[i] = Vector3f(offset + positions[i * 2] * 0.5f, positions[i * 2 + 1], 0.0f);
    mesh.SetVertices(vertices.data(), kVRDistortionVertexCount);
    mesh.SetUv(0, texCoords.data(), 2, kVRDistortionVertexCount);
    mesh.SetIndices(indices.data(), kVRDistortionIndexCount, 0, kMeshTopologyTriangles, kSetIndices16Bit);
    mesh.RecalculateBounds();
    mesh.UploadToDevice();
}

// [SECTION] Mirror and distortion
Mesh* VREyeTextureManager::GetDistortionMesh(int eye) const
{
    PPtr<Mesh> mesh;
    mesh.SetInstanceID(m_DistortionMesh[eye == 1 ? 1 : 0]);
    return mesh.Get();
}

void VREyeTextureManager::EnsureDistortion(const VRDeviceState& state)
{
    if (m_DistortionShader == nullptr)
    {
        if (ScriptMapper* mapper = GetScriptMapper())
            m_DistortionShader = mapper->FindShader(core::string(kDistortionShaderName));
    }
    PPtr<Material> material;
    material.SetInstanceID(m_DistortionMaterial);
    if (material.Get() == nullptr && m_DistortionShader != nullptr)
    {
        Material* made = Material::CreateMaterial(m_DistortionShader, kEyeTextureHideFlags);
        m_DistortionMaterial = made != nullptr ? made->GetInstanceID() : kInstanceIDNone;
    }
    const bool changed = state.distortionChanged != nullptr && state.distortionChanged();
    for (int eye = 0; eye < 2; ++eye)
    {
        Mesh* mesh = GetDistortionMesh(eye);
        if (mesh != nullptr && changed)
        {
            DestroyObjectImmediate(mesh, true);
            mesh = nullptr;
        }
        if (mesh != nullptr)
            continue;
        mesh = static_cast<Mesh*>(Object::CreateInstanceOfType(::TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject,
                                                               kCreateObjectDefault));
        m_DistortionMesh[eye] = mesh != nullptr ? mesh->GetInstanceID() : kInstanceIDNone;
        if (mesh != nullptr)
            BuildDistortionMesh(state, eye, *mesh);
    }
}

void VREyeTextureManager::DrawDistortion(RenderTexture* left, RenderTexture* right)
{
    GfxDevice* device = EyeTextureDevice();
    PPtr<Material> pointer;
    pointer.SetInstanceID(m_DistortionMaterial);
    Material* material = pointer.Get();
    if (device == nullptr || material == nullptr || material->GetShader() == nullptr)
        return;
    RenderTexture::SetActive(nullptr);
    ShaderPassContext context;
    PassContext(context);
    const int subShader = material->GetShader()->GetActiveSubShaderIndex();
    RenderTexture* textures[2] = {left, right};
    for (int eye = 0; eye < 2; ++eye)
    {
        Mesh* mesh = GetDistortionMesh(eye);
        material->SetTexture(MainTexName(), textures[eye]);
        material->SetTextureScaleOffset(MainTexName(), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        const int channels = material->ApplyPass(0, context, subShader, 0);
        {
            DeviceMatricesScope saved(*device);
            SetupOrthoMatrices(*device, -1.0f, 100.0f);
            if (mesh != nullptr && channels >= 0)
                MeshDraw::DrawMeshWithMatrix((uint32_t)channels, *mesh, -1, Matrix4x4f::identity, 0);
        }
        material->SetTexture(MainTexName(), nullptr);
    }
}

void VREyeTextureManager::DestroyDistortion()
{
    for (InstanceID& id : m_DistortionMesh)
    {
        PPtr<Mesh> mesh;
        mesh.SetInstanceID(id);
        if (Mesh* object = mesh.Get())
            DestroyObjectImmediate(object, true);
        id = kInstanceIDNone;
    }
    PPtr<Material> material;
    material.SetInstanceID(m_DistortionMaterial);
    if (Material* object = material.Get())
        DestroyObjectImmediate(object, true);
    m_DistortionMaterial = kInstanceIDNone;
    m_DistortionShader = nullptr;
}

void VREyeTextureManager::MirrorBlit(const VRDeviceState& state, int mode, bool letterbox, const Rectf& left,
                                     const Rectf& right)
{
    const VREyeTextureSet* set = m_CurrentSet;
    const ScreenManager* screen = GetScreenManagerPtr();
    GfxDevice* device = EyeTextureDevice();
    if (set == nullptr || set->m_Layout == kVRLayoutNone || screen == nullptr || device == nullptr)
        return;
    const float W = (float)screen->GetWidth();
    const float H = (float)screen->GetHeight();
    const bool wide = IsDoubleWide(*set);
    const float tw = (float)(wide ? m_Width * 2 : m_Width);
    const float th = (float)m_Height;
    if (mode == 4)
    {
        RenderTexture::SetActive(nullptr);
        device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        EnsureDistortion(state);
        DrawDistortion(set->m_Texture[0], set->m_Texture[1]);
        return;
    }
    const bool flipV = (m_Flags & kFlagNoFlip) != 0;
    const bool arraySource = set->m_Layout == kVRLayoutArray;
    VRFittedRects fitted;
    if (mode == 3)
    {
        if (FitRects(tw, th, left, W, H, Rectf(0.0f, 0.0f, 0.5f, 1.0f), letterbox, fitted))
            DrawTextureRect(set->m_Texture[0], fitted.sourceMin, fitted.sourceMax, nullptr, fitted.targetMin,
                            fitted.targetMax, flipV, arraySource);
        if (FitRects(tw, th, right, W, H, Rectf(0.5f, 0.0f, 0.5f, 1.0f), letterbox, fitted))
            DrawTextureRect(set->m_Texture[wide ? 0 : 1], fitted.sourceMin, fitted.sourceMax, nullptr,
                            fitted.targetMin, fitted.targetMax, flipV, arraySource);
        return;
    }
    if (FitRects(tw, th, mode == 1 ? left : right, W, H, Rectf(0.0f, 0.0f, 1.0f, 1.0f), letterbox, fitted))
        DrawTextureRect(set->m_Texture[wide || mode == 1 ? 0 : 1], fitted.sourceMin, fitted.sourceMax, nullptr,
                        fitted.targetMin, fitted.targetMax, flipV, arraySource);
}

// [SECTION] EyeTextureDevice level
bool CreateEyeTextures(VRDevice& device)
{
    VRDeviceState& state = device.GetState();
    const int method = GetVRStereoMethod();
    const int layout = LayoutForMethod(method, state.eyeTextureFlags);
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    const bool srgb = settings != nullptr && settings->GetColorSpace() == 1;
    const int samples = EyeTextureSamples(method == 3 && layout == kVRLayoutArray);
    if (state.setCount == 0)
        return true;
    if (state.eyeWidth == 0 || state.eyeHeight == 0)
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        state.eyeWidth = screen != nullptr ? (uint32_t)(screen->GetWidth() / 2) : 0;
        state.eyeHeight = screen != nullptr ? (uint32_t)screen->GetHeight() : 0;
    }
    VREyeTextureManager* manager = device.GetEyeTextureManager();
    if (manager == nullptr)
    {
        manager = MORVA_NEW(VREyeTextureManager, kMemVR)();
        device.SetEyeTextureManager(manager);
    }
    manager->Configure(layout, srgb, samples);
    manager->CopyDescription(state);
    const bool created = manager->Create(device.GetRenderScale());
    device.SyncRenderThread();
    return created;
}

void ReleaseEyeTextures(VRDevice& device)
{
    VREyeTextureManager* manager = device.GetEyeTextureManager();
    if (manager == nullptr)
        return;
    if (manager->DestroyTextures() == 0)
        return;
    device.SyncRenderThread();
    device.SetEyeTextureManager(nullptr);
    MORVA_DELETE(manager, kMemVR);
}

void SelectEyeTextureSet(VRDevice& device, uint32_t frameCount)
{
    if (VREyeTextureManager* manager = device.GetEyeTextureManager())
        manager->SelectSet(frameCount);
}

void CopyEyeTexturesToProvider(VRDevice& device)
{
    if (VREyeTextureManager* manager = device.GetEyeTextureManager())
        manager->CopyToProvider();
}

void RenderMirror(VRDevice& device)
{
    if (const RenderManager* renderManager = GetRenderManagerPtr())
    {
        const CameraStackRenderingState* stack = renderManager->GetCurrentCameraStack();
        if (stack != nullptr && !stack->IsLastCamera())
            return;
    }
    const VRDeviceState& state = device.GetState();
    VREyeTextureManager* manager = device.GetEyeTextureManager();
    if (state.mirrorMode == 0 || manager == nullptr || manager->GetCurrentSet() == nullptr)
        return;
    const int layout = manager->GetCurrentSet()->m_Layout;
    const Rectf full(0.0f, 0.0f, 1.0f, 1.0f);
    Rectf left = device.GetEyeViewport(full, 0, 0, layout);
    Rectf right = device.GetEyeViewport(full, 1, 0, layout);
    if (state.mirrorRectValid != 0)
    {
        const float s = device.GetRenderViewportScale();
        const float w = layout == kVRLayoutDoubleWide ? s * 0.5f : s;
        const float* r = state.mirrorSourceRect;
        left = right = Rectf(r[0] * w, r[1] * s, r[2] * w, r[3] * s);
    }
    manager->MirrorBlit(state, state.mirrorMode, state.mirrorLetterbox != 0, left, right);
}

void DrawOcclusionMesh(VRDevice& device, const Rectf& viewport)
{
    const VRDeviceState& state = device.GetState();
    const int eye = device.GetCurrentEye();
    if (!device.GetActive() || eye < 0)
        return;
    const float s = device.GetRenderViewportScale();
    const Rectf full = state.eyeViewportValid != 0 ? Rectf(state.eyeViewport[0], state.eyeViewport[1],
                                                           state.eyeViewport[2], state.eyeViewport[3])
                                                   : Rectf(0.0f, 0.0f, s, s);
    if (fabsf(viewport.x - full.x) > kViewportTolerance || fabsf(viewport.y - full.y) > kViewportTolerance ||
        fabsf(viewport.width - full.width) > kViewportTolerance ||
        fabsf(viewport.height - full.height) > kViewportTolerance)
        return;
    if (state.beforeOcclusionMesh != nullptr)
        state.beforeOcclusionMesh(eye);
    GfxDevice* gfx = EyeTextureDevice();
    if (state.getOcclusionMesh == nullptr || gfx == nullptr)
        return;
    const float* vertices = nullptr;
    const uint16_t* indices = nullptr;
    int indexCount = 0;
    state.getOcclusionMesh(eye, &vertices, &indices, &indexCount);
    DeviceMatricesScope saved(*gfx);
    SetupOrthoMatrices(*gfx, -1.0f, 100.0f);
    if (indexCount <= 0 || vertices == nullptr || indices == nullptr)
        return;
    Shader* shader = GetClearShader();
    const Pictrix::RuntimeShader* runtime = GetShaderRuntime(shader);
    if (runtime == nullptr || GetActivePassCount(shader) <= kOcclusionPass)
        return;
    ShaderPassContext context;
    PassContext(context);
    const int channels = ApplyShaderPass(*shader, runtime->activeSubShader, kOcclusionPass, 0,
                                         runtime->defaultProperties, context, kOcclusionPass);
    gfx->ImmediateBegin(kImmediateTriangles, channels);
    gfx->ImmediateColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < indexCount; ++i)
    {
        const float* v = vertices + indices[i] * 2;
        gfx->ImmediateVertex(v[0], v[1], kQuadDepth);
    }
    gfx->ImmediateEnd();
}
