/*
 * Prepares texture data by direct work on memory: copying and widening compressed blocks, padding
 * image borders and unpacking normal maps, and it also supplies decode constants for encoded
 * textures. The block functions treat an image as tightly packed rows of fixed-size blocks and
 * share the Blocks rounding. The ImageView functions change pixels in place. The two decode
 * functions only compute a vector from an encoding number and a colour space, where 0 means gamma.
 */
#include "Runtime/Textures/Image/TextureDataUtilities.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Textures/Image/ImageBlitter.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace
{
    int CompressedBlockBytes(TextureFormat f)
    {
        switch (f)
        {
            case kTexFormatDXT1:
            case kTexFormatBC4:
            case kTexFormatETC_RGB4:
            case kTexFormatATC_RGB4:
            case kTexFormatEAC_R:
            case kTexFormatEAC_R_SIGNED:
            case kTexFormatETC2_RGB:
            case kTexFormatETC2_RGBA1: return 8;
            default: return 16;
        }
    }
    // One edge serves both directions, so blocks are taken as square; a size of 0 marks a format
    // outside ASTC, which gets edge 4.
    int CompressedBlockEdge(TextureFormat f)
    {
        const int astc = GetASTCBlockSize(f);
        return astc != 0 ? astc : 4;
    }
    // Rounds up, as a partly covered block is stored whole: 5 pixels at edge 4 take 2 blocks.
    int Blocks(int size, int edge) { return size > 0 ? (size + edge - 1) / edge : 0; }

    // Linear-space counterparts of the gamma-space factors 2 and 5 used below.
    constexpr float k2Pow22 = 4.5947938f;   // 2^2.2
    constexpr float k5Pow22 = 34.493244f;   // 5^2.2
}

// Copies block rows between packed images of different size. DXT1 from 5x5 to 16x16 copies 2 rows
// of 16 bytes into rows of 32; with zeroPad the other 16 bytes of each and the last 2 rows become
// zero. A source with wider rows is refused, while surplus source rows are dropped.
void CopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                         uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroPad)
{
    const int bytes = CompressedBlockBytes(format), edge = CompressedBlockEdge(format);
    const size_t sourceRow = (size_t)Blocks(sourceWidth, edge) * bytes;
    const size_t destinationRow = (size_t)Blocks(destinationWidth, edge) * bytes;
    if (source == nullptr || destination == nullptr || sourceRow > destinationRow)
        return;
    const int sourceRows = Blocks(sourceHeight, edge), destinationRows = Blocks(destinationHeight, edge);
    for (int row = 0; row < sourceRows && row < destinationRows; ++row)
    {
        memcpy(destination, source, sourceRow);
        if (zeroPad)
            memset(destination + sourceRow, 0, destinationRow - sourceRow);
        source += sourceRow;
        destination += destinationRow;
    }
    // The copy loop has left destination just after the last copied row, so padding goes on from
    // there; it does nothing when the source has as many rows or more.
    if (zeroPad)
        for (int row = sourceRows; row < destinationRows; ++row, destination += destinationRow)
            memset(destination, 0, destinationRow);
}

// Turns 8-byte colour blocks into 16-byte blocks with the alpha half in front. Source rows are
// packed; destination rows follow destinationWidth, and blocks to the right of the source are not
// written.
void WidenBlocksToOpaqueAlpha(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    const int columns = Blocks(width, 4), rows = Blocks(height, 4);
    const size_t stride = (size_t)Blocks(destinationWidth, 4) * 16;
    if (source == nullptr || destination == nullptr || (size_t)columns * 16 > stride)
        return;
    for (int row = 0; row < rows; ++row, destination += stride)
    {
        uint8_t* out = destination;
        for (int column = 0; column < columns; ++column, source += 8, out += 16)
        {
            // All ones read as opaque in the DXT3 and DXT5 layouts: 4-bit alphas of 15 in the
            // first, end points of 255 with index 7, meaning 255, in the second.
            memset(out, 0xFF, 8);
            memcpy(out + 8, source, 8);
        }
    }
}

// Repeats the last valid column and row over the rest, so filtering near the border of the valid
// vw by vh area picks up no stray pixels. With w = 8 and vw = 5, columns 5 to 7 copy column 4.
void PadImageBorder(const ImageView& image, int vw, int vh)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    if (image.IsEmpty() || vw < 1 || vh < 1 || vw > w || vh > h)
        return;
    const int b = GetImagePixelSize(image.GetFormat());
    if (vw < w)
        for (int y = 0; y < vh; ++y)
        {
            uint8_t* row = image.GetRowPtr(y);
            for (int x = vw; x < w; ++x)
                memcpy(row + (size_t)x * b, row + (size_t)(vw - 1) * b, b);
        }
    // Row vh - 1 is complete now, so the rows below copy it whole.
    const uint8_t* last = image.GetRowPtr(vh - 1);
    for (int y = vh; y < h; ++y)
        memcpy(image.GetRowPtr(y), last, (size_t)w * b);
}

void UnpackNormalMapImage(const ImageView& image)
{
    if (image.IsEmpty() || image.GetFormat() != kTexFormatRGBA32)
        return;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* p = image.GetRowPtr(y);
        for (int i = 0; i < image.GetWidth(); ++i, p += 4)
        {
            // x is stored in alpha and y in green. Both are read before the writes below, which
            // replace alpha with 255.
            const uint8_t bx = p[3], by = p[1];
            const float x = bx / 255.0f * 2.0f - 1.0f, y2 = by / 255.0f * 2.0f - 1.0f;
            const float lengthSquared = x * x + y2 * y2;
            uint8_t z = 0;
            // Rounding or filtering can push x and y outside the unit circle; z then stays 0 and
            // no root of a negative number is taken. Bytes 128 and 128 give 254.996, truncated to
            // 254.
            if (lengthSquared <= 1.0f)
            {
                const float scaled = sqrtf(1.0f - lengthSquared) * 255.0f;
                z = scaled > 255.0f ? 255 : (uint8_t)scaled;
            }
            p[0] = bx, p[1] = by, p[2] = z, p[3] = 255;
        }
    }
}

Vector4f GetTextureDecodeValues(int encoding, int colorSpace)
{
    const bool gamma = colorSpace == 0;
    switch (encoding)
    {
        case 1:
        case 7: return Vector4f(gamma ? 2.0f : k2Pow22, 1.0f, 0.0f, 0.0f);
        case 2:
        // The linear pair follows from (5a)^2.2 = 5^2.2 * a^2.2: for a = 0.2 both sides are 1.
        case 5: return Vector4f(gamma ? 5.0f : k5Pow22, gamma ? 1.0f : 2.2f, 0.0f, 1.0f);
        case 4: return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
        default: return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
}

Vector4f GetTextureDecodeValuesWithIntensity(int encoding, int colorSpace, bool intensityIsGamma, float intensity)
{
    const bool gamma = colorSpace == 0;
    // The flag matters only where adjusted is used: encoding 0, and encodings 2 and 5 in gamma
    // space. The other branches convert intensity themselves or ignore it.
    const float adjusted = intensityIsGamma ? GammaToLinear(intensity) : intensity;
    switch (encoding)
    {
        case 0: return Vector4f(adjusted, 1.0f, 0.0f, 0.0f);
        case 1:
        // Doubling comes before the conversion because the curve is not linear; doubling the
        // converted value would give a smaller factor.
        case 7: return Vector4f(gamma ? 2.0f * intensity : GammaToLinear(2.0f * intensity), 1.0f, 0.0f, 0.0f);
        case 2:
        case 5:
            if (gamma)
                return Vector4f(5.0f * adjusted, 1.0f, 0.0f, 1.0f);
            return Vector4f(GammaToLinear(intensity) * k5Pow22, 2.2f, 0.0f, 1.0f);
        case 4: return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
        default: return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
}
