/*
 * Chooses a software decoder for a compressed texture format and reports when the device lacks
 * that format. DecompressNativeTextureFormat checks the sizes, sends PVRTC and ETC formats through
 * a switch, and tries ASTC for whatever is left. The support test and the warning are separate
 * calls: decoding neither consults the device's capabilities nor prints anything.
 */
#include "Runtime/Textures/Decompression/TextureDecompression.h"

#include "Platform/ASTC/ASTCDecoder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Decompression/ETCDecoder.h"
#include "Runtime/Textures/Decompression/PVRTCDecoder.h"

bool IsCompressedFormatUnsupported(TextureFormat format)
{
    // Uncompressed formats answer false here, without a look at the support table.
    if (!IsCompressedTextureFormat(format))
        return false;
    return !GetGraphicsCaps().supportsTextureFormat[format];
}

void PrintDecompressionWarning(TextureFormat format)
{
    const char* family = nullptr;
    // The range tests rely on the order of the enum: a format inserted between two end points
    // would take that family's name.
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        family = "DXT";
    else if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        family = "PVRTC";
    else if (format == kTexFormatETC_RGB4)
        family = "ETC";
    else if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        family = "ATC";
    else if (format >= kTexFormatEAC_R && format <= kTexFormatEAC_RG_SIGNED)
        family = "EAC";
    else if (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8)
        family = "ETC2";
    else if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        family = "ASTC";
    else if (format == kTexFormatBC6H || format == kTexFormatBC7)
        family = "BC6H/BC7";
    else if (format == kTexFormatBC4 || format == kTexFormatBC5)
        family = "BC4/BC5";
    else if (format == kTexFormatDXT1Crunched || format == kTexFormatDXT5Crunched)
        family = "Crunch";
    // A format that matches no family is printed by its number.
    if (family != nullptr)
        PrintfConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        PrintfConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", (int)format);
}

bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint8_t* source, size_t sourceBytes,
                                   int dstWidth, int dstHeight, uint8_t* destination)
{
    if (destination == nullptr || width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return false;
    switch (format)
    {
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
            return DecodePVRTCImage(true, width, height, source, sourceBytes, dstWidth, dstHeight, destination);
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
            return DecodePVRTCImage(false, width, height, source, sourceBytes, dstWidth, dstHeight, destination);
        case kTexFormatETC_RGB4:
        case kTexFormatETC2_RGB:
            DecodeETCRGBImage(destination, source, sourceBytes, width, height, dstWidth, dstHeight);
            // The ETC decoders return nothing, so a null or short source still counts as success,
            // with zero pixels for the absent blocks.
            return true;
        case kTexFormatETC2_RGBA1:
            DecodeETCRGBA1Image(destination, source, sourceBytes, width, height, dstWidth, dstHeight);
            return true;
        case kTexFormatETC2_RGBA8:
            DecodeETCRGBA8Image(destination, source, sourceBytes, width, height, dstWidth, dstHeight);
            return true;
        default:
            break;
    }
    // ASTC formats have no case above; a block size of 0 falls through to false with the
    // destination unwritten.
    if (const int block = GetASTCBlockSize(format))
        return DecompressASTC(block, width, height, source, sourceBytes, dstWidth, dstHeight, destination);
    return false;
}
