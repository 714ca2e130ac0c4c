#pragma once
// [SECTION] Texture: the abstract base of every texture kind. It owns the texture's ID on
// the graphics device, its sampler settings, colour space and usage kind, and the
// reference to pixel data streamed from a resource file; it also keeps the engine-wide
// texture state (texture-ID registry, master texture limit, anisotropic filtering mode
// and limits). Main thread unless noted.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/Serialize/StreamingInfo.h"

class GfxDevice;
class ImageView;

// Sampler settings of every texture, in their stored order: 16 bytes, no alignment step.
struct GLTextureSettings
{
    int32_t m_FilterMode = 1;  // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0;    // 0 repeat, 1 clamp

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "GLTextureSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }

    void Reset() { *this = GLTextureSettings(); }
    // Sends the settings to the device; a non-power-of-two 2D texture on a device without
    // full NPOT support is clamped, and anisotropy follows the user limits.
    void Apply(GfxDevice& device, int32_t textureID, int dimension, bool hasMipMap, int colorSpace, int samplingMode,
               bool isNPOT) const;
};


enum TextureDimension
{
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDim2DArray = 5,
    kTexDimCubeArray = 6,
};

class Texture : public NamedObject
{
    MORVA_OBJECT_CLASS(Texture, NamedObject)
public:
    Texture(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Virtual operations, in slot order
    virtual void ApplySettings();
    virtual int32_t GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetGPUWidth() const { return GetDataWidth(); }
    virtual int GetGPUHeight() const { return GetDataHeight(); }
    virtual Vector2f GetTexelSize() const { return m_TexelSize; }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int GetMipmapCount() const { return m_MipCount; }
    virtual int GetDeviceSamplingMode() const { return 2; }
    virtual bool IsRenderTextureBacked() const { return false; }  // render textures only
    virtual bool SupportsNPOTSize() const { return false; }
    virtual bool HasUploadableData() const { return true; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetDataDepth() const { return 1; }
    virtual int GetDimension() const = 0;
    virtual int GetUpdateCount() const { return 0; }  // custom render textures only
    virtual void FillStreamedUploadRequest(void* request, int skipLevels);
    virtual bool UploadFromStream();
    virtual bool IsReadable() const { return true; }
    virtual void UnloadFromGPU(bool force) = 0;
    virtual void ReloadToGPU() = 0;
    virtual bool ExtractImage(ImageView& destination, int scaleMode, int imageIndex) const = 0;

    int32_t GetTextureID() const { return m_TexID; }

    // [SECTION] Object-level overrides
    void CheckConsistency() override;  // clamps filter into 0..2 and wrap into 0..1
    void Reset() override;             // usage kind and colour space 0
    void SetName(const char* name) override;  // renames the GPU texture as well
    void CleanupBeforeDestroy() override;

    // [SECTION] Sampler state: each setter returns at once for an unchanged value, else
    // stores it and applies.
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetWrapMode(int mode);
    void SetUsageMode(int mode);
    void SetStoredColorSpace(int colorSpace);
    void SetStoredColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }

    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettingsForLoading() { return m_TextureSettings; }
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int GetUsageMode() const { return m_LightmapFormat; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The colour space the device sees: the stored one while the project is linear, else 0.
    int GetActiveColorSpace() const;

    // The asynchronous upload queued for this texture: (command, its generation at queue
    // time). False, and (null, 0), when none was queued.
    bool GetPendingUpload(void*& command, uint32_t& generation) const
    {
        command = m_PendingUpload;
        generation = m_PendingUploadValue;
        return command != nullptr;
    }
    void SetPendingUpload(void* command, uint32_t generation)
    {
        m_PendingUpload = command;
        m_PendingUploadValue = generation;
    }

    // Loading thread: a streamed upload request for this texture (nothing without a streamed
    // path or an upload manager). kind: the upload flags, 1 for 2D textures, 0 for arrays
    // and volumes; skipLevels: the class argument, 0 for 2D textures, the mip count of
    // arrays and volumes. A path that is absolute or climbs out with ".." is refused.
    void QueueStreamedUpload(int kind, int skipLevels);
    // The streamed path as the file system maps it.
    core::string GetResolvedStreamPath() const;

    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    StreamingInfo& GetStreamDataForLoading() { return m_StreamData; }

    // [SECTION] Reloading
    // Persistent, and the persistent manager can still load it.
    bool CanReloadFromFile() const;
    // False while CPU data is held or the texture is readable; otherwise reloads from the
    // file keeping the runtime sampler settings, applies them and answers true.
    bool TryReloadFromFile(const void* cpuData, bool readable);

    // [SECTION] Engine-wide state
    static Texture* FindTextureByID(int32_t textureID);
    // Keeps the first texture registered under an ID.
    static void RegisterTextureID(int32_t textureID, Texture* texture);
    static void UnregisterTextureID(int32_t textureID);
    static void DestroyTextureIDRegistry();  // shut-down

    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
    static void ReloadAll(bool unload, bool reload, bool force);

    static void SetAnisotropicFilteringMode(int mode, bool force);
    static int GetAnisotropicFilteringMode();
    static void SetAnisoLimits(int minimum, int maximum);
    static void GetAnisoLimits(int& minimum, int& maximum);

    // Later modules' parts of a reload-all, each installed by its module: the procedural
    // materials' reload (unload, load) and the sprites' render-data invalidation. Null:
    // nothing.
    using ProceduralReloadHook = void (*)(bool unload, bool load);
    using SpriteStaleHook = void (*)();
    static void SetProceduralReloadHook(ProceduralReloadHook procedural);
    static void SetSpriteStaleHook(SpriteStaleHook sprites);

protected:
    ~Texture() override;
    void SetTexelSize(float x, float y) { m_TexelSize = Vector2f(x, y); }
    void SetMipCount(int count) { m_MipCount = count; }

    GLTextureSettings m_TextureSettings;
    int32_t m_TexID = 0;
    void* m_TextureData = nullptr;  // the concrete class's pixel data, owned by it
    int32_t m_LightmapFormat = 0;   // usage kind; 6: uploads pad instead of scaling
    int32_t m_ColorSpace = 0;       // 1: sRGB-encoded data
    Vector2f m_TexelSize = Vector2f(1.0f, 1.0f);
    int32_t m_MipCount = 1;
    StreamingInfo m_StreamData;
    void* m_PendingUpload = nullptr;  // asynchronous upload handle
    uint32_t m_PendingUploadValue = 0;
};
