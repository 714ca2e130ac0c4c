/*
 * Builds cleared engine textures from a table of settings, and makes the two adapter objects the
 * GI kit writes through. A texture's type picks its table row; irradiance alone has a second row,
 * used where the device supports the RGB9e5 format. The adapters are built by placement new in the
 * kit's aligned memory, so they must end through Release, which destroys and then frees them; a
 * plain delete would go to the wrong allocator.
 */
#include "Runtime/GI/Enlighten/GITextures.h"

#include <string.h>

#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    constexpr int kGITextureAwakeMode = 4;
    constexpr int kGITextureHideFlags = 61;
    constexpr int kGITextureFilterPoint = 0;
    constexpr int kGITextureWrapClamp = 1;
    constexpr int kGIColorSpaceLinearData = 0;
    constexpr int kGIColorSpaceColorData = 1;

    struct GITextureTypeRow
    {
        const char* suffix;  // null: unhandled
        int format;
        int32_t lightmapFormat;
        int colorSpace;
        bool point;
    };
    // Indexed by the GITextureType value, so the rows must stay in the enum's order.
    const GITextureTypeRow kGITextureTypeRows[] = {
        {" Charting", kTexFormatRGBA32, kGILightmapFormatNone, kGIColorSpaceColorData, true},          // 0
        {" Albedo", kTexFormatRGBA32, kGILightmapFormatNone, kGIColorSpaceColorData, true},            // 1
        {" Emissive RGBM", kTexFormatRGBA32, kGILightmapFormatRGBM, kGIColorSpaceLinearData, true},     // 2
        {" Irradiance RGBM", kTexFormatRGBA32, kGILightmapFormatRGBM, kGIColorSpaceLinearData, false},  // 3 (without RGB9e5)
        {" Directionality RGBM", kTexFormatRGBA32, kGILightmapFormatRGBM, kGIColorSpaceLinearData, false}, // 4
        {" Baked", kTexFormatRGBA32, kGILightmapFormatRGBM, kGIColorSpaceColorData, false},             // 5
        {" Baked Dir", kTexFormatRGBA32, kGILightmapFormatNone, kGIColorSpaceColorData, false},          // 6
        {" Input Workspace", kTexFormatRGBA32, kGILightmapFormatNone, kGIColorSpaceColorData, true},     // 7
        {nullptr, kTexFormatRGBA32, kGILightmapFormatNone, kGIColorSpaceColorData, false},               // 8
        {" Baked Albedo", kTexFormatARGB32, kGILightmapFormatNone, kGIColorSpaceColorData, true},        // 9
        {" Baked Emissive", kTexFormatARGB32, kGILightmapFormatNone, kGIColorSpaceColorData, true},      // 10
        {" Baked Charting", kTexFormatRGBA32, kGILightmapFormatNone, kGIColorSpaceColorData, true},      // 11
        {" Baked Texel Validity", kTexFormatRGBA32, kGILightmapFormatNone, kGIColorSpaceColorData, true}, // 12
    };
    // Catches a missing or extra row, but not two rows swapped.
    static_assert(sizeof(kGITextureTypeRows) / sizeof(kGITextureTypeRows[0]) == kGITextureTypeCount);
    const GITextureTypeRow kGIIrradianceRGB9e5Row = {" Irradiance RGB9e5", kTexFormatRGB9e5Float, kGILightmapFormatNone,
                                                     kGIColorSpaceLinearData, false};
}

Texture2D* BuildSystemTexture(int width, int height, GITextureType type)
{
    core::string name = Format("Morva GI (%dx%d)", width, height);
    // A value outside the enum, such as 13 or -1, takes the unhandled row, so the table is not
    // read out of bounds.
    const GITextureTypeRow* row = type >= 0 && type < kGITextureTypeCount ? &kGITextureTypeRows[type] : &kGITextureTypeRows[kGITextureUnhandled];
    // The whole row is replaced, so the lightmap encoding and the suffix change together with the
    // pixel format.
    if (type == kGITextureIrradiance && GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float])
        row = &kGIIrradianceRGB9e5Row;
    // For 64 x 32 albedo the name becomes "Morva GI (64x32) Albedo". The unhandled row has no
    // suffix: it logs an error, yet a texture is still built and returned.
    if (row->suffix)
        name += row->suffix;
    else
        ErrorString("Explicitly handle all the GI texture types in BuildSystemTexture.");

    Texture2D* texture = NewTexture2D(kMemTexture, kGITextureAwakeMode);
    texture->SetHideFlags(kGITextureHideFlags);
    // Native texture 0: none in this engine.
    texture->InitTexture(width, height, row->format, 0, 1, -1, 0);
    texture->SetName(name.c_str());
    texture->SetUsageMode(row->lightmapFormat);
    texture->SetStoredColorSpace(row->colorSpace);
    texture->SetWrapMode(kGITextureWrapClamp);
    texture->MakeDataUnique();
    // Clears the CPU image before the upload below, so the upload sends zeros. The clear is
    // skipped when there is no pixel data.
    if (SharedTextureData* data = texture->GetPixelData())
        memset(data->GetData(), 0, data->GetDataSize());
    texture->UpdateImageDataKeepMipmaps();
    if (row->point)
        texture->SetFilterMode(kGITextureFilterPoint);
    return texture;
}

MorvaGPUTextureUpdater::MorvaGPUTextureUpdater(int32_t formatCode, int32_t rowPitch, int32_t width, int32_t height, void* target,
                                               int32_t colorSpace, GIOutputIndex outputIndex)
    : m_OutputFormat(formatCode), m_RowPitch(rowPitch), m_Width(width), m_Height(height), m_Target(target),
      m_ColorSpace(colorSpace), m_OutputIndex(outputIndex)
{
}

MorvaGPUTextureUpdater* MorvaGPUTextureUpdater::Create(int32_t formatCode, int32_t rowPitch, int32_t width, int32_t height,
                                                       void* target, int32_t colorSpace, GIOutputIndex outputIndex)
{
    void* memory = gikit::AllocateAligned(sizeof(MorvaGPUTextureUpdater), alignof(MorvaGPUTextureUpdater), "MorvaGPUTextureUpdater");
    return memory ? new (memory) MorvaGPUTextureUpdater(formatCode, rowPitch, width, height, target, colorSpace, outputIndex) : nullptr;
}

void MorvaGPUTextureUpdater::Release()
{
    // An explicit destructor call, since the memory came from the kit; nothing may touch the
    // object once it is freed. The target is left alone.
    this->~MorvaGPUTextureUpdater();
    gikit::FreeAligned(this);
}

MorvaGPUTexture* MorvaGPUTexture::Create(MorvaGPUTextureUpdater* updater)
{
    void* memory = gikit::AllocateAligned(sizeof(MorvaGPUTexture), alignof(MorvaGPUTexture), "MorvaGPUTexture");
    // On failure the updater is not taken over, so the caller still has to release it.
    return memory ? new (memory) MorvaGPUTexture(updater) : nullptr;
}

void MorvaGPUTexture::Release()
{
    // The updater goes first, while the member can still be read. It is null after ForgetUpdater,
    // which keeps an updater its owner already released from being released twice.
    if (m_Updater)
        m_Updater->Release();
    m_Updater = nullptr;
    this->~MorvaGPUTexture();
    gikit::FreeAligned(this);
}
