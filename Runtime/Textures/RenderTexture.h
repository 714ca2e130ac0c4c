#pragma once
// [SECTION] RenderTexture: a texture the GPU renders into. Its settings are plain fields
// until Create turns them into device surfaces (colour, an optional resolve surface for
// multisampling, depth); from then on most setters refuse with a message of their own.
// The engine keeps the active render target, the list of all render textures and a map
// from device surfaces back to their render texture. Main thread.
//
//   RenderTexture* rt = ...;  rt->SetWidth(512); rt->SetHeight(256);
//   if (rt->Create()) RenderTexture::SetActive(rt);   ...   RenderTexture::SetActive(nullptr);
//
// Index: [SECTION] Formats and description, RenderTexture.

#include <stdint.h>

#include "Runtime/Textures/Texture.h"

struct RenderSurfaceBase;

// [SECTION] Formats and description
// Colour formats 0..25; 1 depth and 3 shadow map are the depth-like ones, 7 and 9 the
// device's default and default HDR formats.
bool IsDepthRTFormat(int format);
bool IsHDRRTFormat(int format);
int GetRenderTextureFormatBytes(int format);
// Scripting's bit count to depth format: <= 0 none, <= 16 16-bit, else more than 16 bits.
int DepthBitsToDepthFormat(int bits);

struct RenderTextureDesc
{
    int32_t width = 256;
    int32_t height = 256;
    int32_t antiAliasing = 1;
    int32_t volumeDepth = 1;
    int32_t colorFormat = 0;
    int32_t depthFormat = 2;
    int32_t dimension = 2;
    int32_t samplingMode = 2;
    int32_t vrUsage = 0;
    uint32_t flags = 0x82;
};

// [SECTION] RenderTexture
class RenderTexture : public Texture
{
    MORVA_OBJECT_CLASS(RenderTexture, Texture)
    MORVA_DECLARE_TRANSFERS()
public:
    enum : uint32_t
    {
        kFlagMipMap = 0x1,
        kFlagGenerateMips = 0x2,
        kFlagSRGB = 0x4,
        kFlagEyeTexture = 0x8,
        kFlagRandomWrite = 0x10,
        kFlagCreatedFromScript = 0x20,
        kFlagDepthOption = 0x40,
        kFlagFlipWhenRendered = 0x80,
        kFlagNoResolve = 0x100,
        kFlagBindMultisampledDepth = 0x200,
    };

    RenderTexture(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object and texture overrides
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    int64_t GetRuntimeMemorySize() const override;
    void ApplySettings() override;
    bool HasMipMap() const override { return (m_Flags & kFlagMipMap) != 0; }
    int GetDeviceSamplingMode() const override { return m_SamplingMode; }
    bool IsRenderTextureBacked() const override { return true; }
    bool SupportsNPOTSize() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    // Layers: 6 for a cube, the volume depth for 3D and array dimensions, else 1.
    int GetDataDepth() const override;
    int GetDimension() const override { return m_Dimension; }
    void UnloadFromGPU(bool) override {}
    void ReloadToGPU() override {}
    bool ExtractImage(ImageView&, int, int) const override { return false; }

    // [SECTION] Settings: refused with a message once the surfaces exist.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetAntiAliasing(int samples);
    void SetVolumeDepth(int depth);
    void SetColorFormat(int format);
    void SetDepthFormat(int format);
    void SetDimension(int dimension);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool srgb);
    void SetVRUsage(int usage);
    void SetEyeTexture(bool eye);
    void SetAllocateWithVRDevice(bool allocate);
    void SetRenderTextureDesc(const RenderTextureDesc& desc);
    void SetSamplingMode(int mode);
    bool MipMapsAllowed(bool requested) const;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetVRUsage() const { return m_VRUsage; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    RenderTextureDesc GetRenderTextureDesc() const;
    int32_t GetSecondaryTextureID() const { return (int32_t)m_SecondaryTexID; }
    bool IsDepthTexture() const { return m_DepthIsTexture; }
    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolveSurface() const { return m_ResolveSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    uint64_t GetMemorySize() const { return m_MemorySize; }

    // [SECTION] Surfaces
    bool Create() { return CreateWithSharedSurfaces(nullptr, nullptr); }
    // Create, but a non-null surface is wrapped (a surface of this texture sharing the
    // given one's buffers) instead of making that surface anew.
    bool CreateWithSharedSurfaces(RenderSurfaceBase* sharedColor, RenderSurfaceBase* sharedDepth);
    // Create when no surface exists yet; true when one exists afterwards.
    bool EnsureSurfaces();
    void Release();
    void DestroySurfaces();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    void DiscardContents(bool color, bool depth);
    void DiscardContents() { DiscardContents(true, true); }
    void ResolveAntiAliasedSurface();
    void ResolveColorInto(RenderTexture& other);
    void GrabPixels(int x, int y, int width, int height);
    static void ClipRect(int& x, int& y, int& width, int& height, int maxWidth, int maxHeight);
    void SetTexelSizeFlip(bool flipped);

    // [SECTION] Active target and engine-wide state
    enum SetActiveOptions : uint32_t
    {
        kKeepViewport = 0x1,
        kResolveAllPrevious = 0x2,
        kDontCareColorLoad = 0x4,
        kDontCareDepthLoad = 0x8,
        kNoResolve = 0x20,
    };
    // Null: the device's back buffer. A render texture without surfaces is created first
    // (the back buffer when that fails); the mip level counts only when it has mips.
    static void SetActive(RenderTexture* renderTexture, int mipLevel = 0, int cubeFace = -1, int depthSlice = 0,
                          uint32_t options = 0);
    // Binds the given surfaces as SetActive binds a texture's: the colour targets' pending
    // load and store actions go into the setup, the mip level is clamped to the owner's
    // levels, previous multisampled targets are resolved, then the viewport (unless
    // kKeepViewport) and the projection flip follow the owner of the first surface.
    // kResolveAllPrevious: the previous target was multisampled, resolve it even when it
    // is bound again.
    static void SetActiveTargets(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                 int mipLevel, int cubeFace, int depthSlice, uint32_t options);
    static RenderTexture* GetActive(int index = 0);
    static void ReleaseAll();
    static RenderTexture* FindBySurface(const RenderSurfaceBase* surface);
    // Bytes render-texture surfaces hold now.
    static uint64_t GetRenderTextureMemoryTotal();

    // The cameras' hooks: forget a surface about to be destroyed (with the texture it belongs
    // to), forget a texture about to go, the back buffer's viewport (false: the whole back
    // buffer), and the VR eye viewport, which replaces the rectangle an activation sets
    // (target null for the back buffer; true when an eye mode is rendering). Null: nothing.
    struct CameraHooks
    {
        void (*forgetSurface)(RenderSurfaceBase* surface, RenderTexture* texture) = nullptr;
        void (*forgetTexture)(RenderTexture* texture) = nullptr;
        bool (*backBufferViewport)(int rect[4]) = nullptr;
        bool (*eyeViewport)(const RenderTexture* target, int rect[4]) = nullptr;
    };
    static void SetCameraHooks(const CameraHooks& hooks);

protected:
    ~RenderTexture() override;

private:
    bool RefuseWhenCreated(const char* message, bool changed);
    void UpdateTexelSizeAndMipCount(bool mips);

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = 2;
    int32_t m_SamplingMode = 2;
    int32_t m_VRUsage = 0;
    uint32_t m_Flags = 0x82;
    uint32_t m_SecondaryTexID = 0;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolveSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    uint64_t m_MemorySize = 0;
    bool m_DepthIsTexture = false;
    bool m_AllocateWithVRDevice = false;
    bool m_Listed = false;
};

// GetRuntimeMemorySize's formula for a description.
uint64_t GetRenderTextureMemorySize(const RenderTextureDesc& desc);
