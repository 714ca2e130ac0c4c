#pragma once
// [SECTION] ProceduralTexture (class 186): one output of a procedural material, a 2D
// texture. Its pixels are the baked data stored with it, a one-pixel placeholder until
// anything else exists, or what the procedural system generated (uploaded on the main
// thread). It carries the output's description, which the material copies into its
// procedural data for the linker, the generation job and the cache.
//
// Stored form (after "m_Name"): "m_SubstanceMaterial", "m_SubstanceTextureUID", "Type",
// "AlphaSource", "m_AlphaSourceUID", "AlphaSourceIsGrayscale", "m_AlphaSourceIsInverted"
// (aligned), "m_Mipmaps", "Format", "m_TextureSettings", "m_BakedData" (aligned),
// "m_BakedParameters", "m_TextureParameters", "m_LightmapFormat", "m_ColorSpace".
//
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Textures/Texture.h"

class ProceduralMaterial;
struct SubstanceOutputRecord;

// Width, height, mip levels and TextureFormat of a texture's pixels.
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "TextureParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// One output as the material's procedural data holds it (copied by value).
struct ProceduralOutputDesc
{
    enum Flags : uint32_t
    {
        kGPUTextureExists = 0x2,
        kRebindMaterial = 0x4,  // on the next generated upload (clones)
        kClonedFrom = 0x8,
    };
    enum UploadState : int32_t
    {
        kNothingUploaded = 0,
        kPlaceholderUploaded = 1,
        kBakedUploaded = 3,
        kGeneratedUploaded = 4,
    };

    // Output UID in the package (upper half of m_SubstanceTextureUID) and after linking.
    uint32_t GetUID() const { return (uint32_t)(substanceTextureUID >> 32); }
    uint32_t GetLinkedUID() const { return (uint32_t)substanceTextureUID; }
    void SetLinkedUID(uint32_t uid) { substanceTextureUID = (substanceTextureUID & 0xFFFFFFFF00000000ull) | uid; }
    uint32_t GetAlphaSourceUID() const { return (uint32_t)(alphaSourceUID >> 32); }
    uint32_t GetAlphaSourceLinkedUID() const { return (uint32_t)alphaSourceUID; }
    void SetAlphaSourceLinkedUID(uint32_t uid) { alphaSourceUID = (alphaSourceUID & 0xFFFFFFFF00000000ull) | uid; }

    InstanceID textureID = kInstanceIDNone;  // 0 in a copy when the texture is gone
    int32_t type = 0;                        // usage type in the package
    uint32_t flags = 0;
    int32_t alphaSource = 0;                 // output type feeding alpha; 0 none
    uint32_t shuffleSourceUID = 0;
    int32_t textureFormat = 0;               // TextureFormat from `format`
    int32_t format = 0;                      // 0..3; 1 is RAW
    bool alphaSourceIsGrayscale = false;
    bool alphaSourceIsInverted = false;
    int32_t mipmaps = 0;
    uint64_t substanceTextureUID = 0;
    uint64_t alphaSourceUID = 0;
    int32_t uploadState = kNothingUploaded;
    bool hasData = false;
    int32_t usageKind = 0;
};

// TextureFormat of a `Format` value: 0 -> 33, 2 -> 32, 1 and 3 -> 4.
int ProceduralFormatToTextureFormat(int format);
// TextureFormat of an engine output format; other values log and give RGBA32.
int EngineOutputFormatToTextureFormat(int engineFormat, bool logUnknown);

class ProceduralTexture : public Texture
{
    MORVA_OBJECT_CLASS(ProceduralTexture, Texture)
    MORVA_DECLARE_TRANSFERS()
public:
    ProceduralTexture(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object and texture overrides
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override;
    bool HasMipMap() const override { return m_TextureParameters.mipLevels != 1; }
    int GetMipmapCount() const override { return m_TextureParameters.mipLevels; }
    int GetDataWidth() const override { return m_TextureParameters.width; }
    int GetDataHeight() const override { return m_TextureParameters.height; }
    int GetDimension() const override { return kTexDim2D; }
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override;
    bool ExtractImage(ImageView& destination, int blitMode, int imageIndex) const override;

    // [SECTION] Generated outputs
    // Uploads what the system delivered; the caller frees the pixels afterwards.
    void UploadOutput(const SubstanceOutputRecord& output);
    // A texture for a material's clone: the placeholder until its own output arrives,
    // rebinding the clone's properties from this texture's to it then.
    ProceduralTexture* CloneFor(ProceduralMaterial& material) const;

    // [SECTION] What the material reads and writes
    // The description with this texture's usage kind and generated-data flag.
    ProceduralOutputDesc GetOutputDescription() const;
    // A worker's copy of the description; the upload state and flags stay this texture's.
    void SetOutputDescription(const ProceduralOutputDesc& description);
    ProceduralOutputDesc& GetDescriptionForLoading() { return m_Description; }
    InstanceID GetMaterialID() const { return m_MaterialID; }
    void SetMaterialID(InstanceID material) { m_MaterialID = material; }
    // The owning material as stored.
    PPtr<ProceduralMaterial> GetSubstanceMaterial() const { return m_SubstanceMaterial; }
    void SetSubstanceMaterial(InstanceID material) { m_SubstanceMaterial.SetInstanceID(material); }
    bool HasGeneratedData() const { return m_HasGeneratedData; }
    void SetHasGeneratedData(bool has) { m_HasGeneratedData = has; }
    int GetUploadState() const { return m_Description.uploadState; }
    int32_t GetSourceTextureID() const { return m_SourceTextureID; }
    const TextureParameters& GetTextureParameters() const { return m_TextureParameters; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    const dynamic_array<uint8_t>& GetBakedData() const { return m_BakedData; }
    // Baked pixels as an asset holds them (tests, tools).
    void SetBakedData(const uint8_t* bytes, size_t size, const TextureParameters& parameters);

protected:
    ~ProceduralTexture() override;

private:
    void UploadBakedData();
    void UploadPlaceholder();
    void ApplyDerivedFormats();
    void RebindMaterial();
    ProceduralMaterial* ResolveMaterial() const;

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    InstanceID m_MaterialID = kInstanceIDNone;
    TextureParameters m_TextureParameters;
    dynamic_array<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    int32_t m_SourceTextureID = 0;
    ProceduralOutputDesc m_Description;
    bool m_HasGeneratedData = false;
};
