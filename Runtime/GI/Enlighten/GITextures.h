#pragma once
// [SECTION] GI output textures: BuildSystemTexture makes an engine Texture2D for each GI
// texture type (name "Morva GI (<w>x<h>)" plus the type's suffix, pixel format, lightmap
// encoding, colour space, clamp wrapping, point filtering where the type needs it), zeroed
// and uploaded. MorvaGPUTextureUpdater and MorvaGPUTexture are the adapters through which
// the GI kit writes a system's solved output straight into the CPU image of an atlas
// texture: the target address, row pitch and output format code are all the kit needs.
// Both adapters are made and freed through the kit's allocator; the texture owns the
// target. Main thread, except the kit's writes through the target on its worker.

#include <stdint.h>

#include "Platform/GIKit/GIKit.h"

class Texture2D;

enum GITextureType : int32_t
{
    kGITextureCharting = 0,
    kGITextureAlbedo = 1,
    kGITextureEmissive = 2,
    kGITextureIrradiance = 3,
    kGITextureDirectionality = 4,
    kGITextureBaked = 5,
    kGITextureBakedDirectional = 6,
    kGITextureInputWorkspace = 7,
    kGITextureUnhandled = 8,
    kGITextureBakedAlbedo = 9,
    kGITextureBakedEmissive = 10,
    kGITextureBakedCharting = 11,
    kGITextureBakedTexelValidity = 12,
    kGITextureTypeCount
};

// Lightmap encodings a GI texture carries (Texture::m_LightmapFormat).
enum GILightmapFormat : int32_t
{
    kGILightmapFormatNone = 0,
    kGILightmapFormatRGBM = 2,
};

Texture2D* BuildSystemTexture(int width, int height, GITextureType type);

// Which atlas output an updater writes.
enum GIOutputIndex : int32_t
{
    kGIOutputIrradiance = 0,
    kGIOutputDirectionality = 1,
};

class MorvaGPUTextureUpdater : public gikit::IGpuTextureUpdater
{
public:
    MorvaGPUTextureUpdater(int32_t formatCode, int32_t rowPitch, int32_t width, int32_t height, void* target,
                           int32_t colorSpace, GIOutputIndex outputIndex);
    // Made through the kit's allocator; null on failure.
    static MorvaGPUTextureUpdater* Create(int32_t formatCode, int32_t rowPitch, int32_t width, int32_t height, void* target,
                                          int32_t colorSpace, GIOutputIndex outputIndex);

    void Release() override;  // destroys and frees through the kit
    void* GetTarget() override { return m_Target; }
    int32_t GetRowPitch() override { return m_RowPitch; }
    int32_t QueryZero() override { return 0; }
    int32_t QueryOne() override { return 1; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void PrepareForRead() override {}
    void FinishRead() override {}
    bool IsOutputFormat(int32_t formatCode) override { return formatCode == m_OutputFormat; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetColorSpace() const { return m_ColorSpace; }
    GIOutputIndex GetOutputIndex() const { return m_OutputIndex; }

private:
    int32_t m_OutputFormat;
    int32_t m_RowPitch;
    int32_t m_Width;
    int32_t m_Height;
    void* m_Target;
    int32_t m_ColorSpace;
    GIOutputIndex m_OutputIndex;
};

class MorvaGPUTexture : public gikit::IGpuTexture
{
public:
    explicit MorvaGPUTexture(MorvaGPUTextureUpdater* updater) : m_Updater(updater) {}
    // Takes the updater; made through the kit's allocator.
    static MorvaGPUTexture* Create(MorvaGPUTextureUpdater* updater);

    // Releases the updater (when it still has one), then itself.
    void Release() override;
    gikit::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }
    // For an owner that released the updater on its own.
    void ForgetUpdater() { m_Updater = nullptr; }

private:
    MorvaGPUTextureUpdater* m_Updater;
};
