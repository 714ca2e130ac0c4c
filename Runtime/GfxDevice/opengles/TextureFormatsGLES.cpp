/*
 * Turns texture, render texture and depth format codes, as well as GL internal formats, into row
 * numbers of one table of GL upload parameters, and builds the version of that table that suits
 * the current context. The lookups use constant tables only, so a row number means the same on
 * every context; the context changes just the contents of the rows, in BuildFormatRowsGLES. Row
 * numbers are written out as literals in the code tables, the switches and the loops, so moving or
 * inserting a row means changing all of them. An sRGB format sits directly after its linear twin,
 * and both the lookups and the builder rely on that.
 */
#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"

#include <initializer_list>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

#define GL_COVERAGE_COMPONENT_NV_VALUE 0x8ED1
// Only recognised as input by RowFromInternalFormat; no row of the table holds it.
#define GL_ALPHA16_DESKTOP 0x803E

namespace
{
    // One-letter names keep a table row on one line. The underlying type is uint32_t, the type the
    // flags are cast to before ~ when a single bit is cleared.
    enum : uint32_t
    {
        C = kFormatFlagCompressed,
        // Set on the ETC2 and EAC rows, 60 to 71, and on no others.
        B = kFormatFlagMinimumMip4,
        // Starts out set on every row but 0; BuildFormatRowsGLES removes it where the context
        // cannot use texture storage for the format.
        S = kFormatFlagStorage,
        D = kFormatFlagDepth,
        T = kFormatFlagStencil,
        F = kFormatFlagFloat,
        H = kFormatFlagHalf,
        I = kFormatFlagInteger,
    };

    // The rows of a level-2 context with texture storage, sRGB, swizzles, packed
    // depth-stencil and 24-bit depth; BuildFormatRowsGLES adjusts them to the context.
    constexpr FormatRowGLES kRows[kFormatRowCount] = {
        {0, 0, 0, 0, 0, 0},                                                                     // 0 none
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 3, 3},                                           // 1
        {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 3, 3},                                          // 2
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 4, 4},                                         // 3
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 4, 4},                                  // 4
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 5, 3},                                           // 5
        {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 5, 3},                                          // 6
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 6, 4},                                         // 7
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 6, 4},                                  // 8
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 8, 4},                                         // 9
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 8, 4},                                  // 10
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S, 4, 4},                        // 11
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE, S, 1, 1},                                             // 12
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE, S, 7, 1},                                             // 13
        {GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, S, 7, 2},                                       // 14
        {GL_RG16_EXT, GL_RG, GL_UNSIGNED_SHORT, S, 2, 4},                                       // 15
        {GL_RGBA16_EXT, GL_RGBA, GL_UNSIGNED_SHORT, S, 4, 8},                                   // 16
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, S, 3, 2},                                  // 17
        {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, S, 4, 2},                              // 18
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 4, 2},                                // 19
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 6, 2},                                // 20
        {GL_R16F, GL_RED, GL_HALF_FLOAT, S | H, 1, 2},                                          // 21
        {GL_RG16F, GL_RG, GL_HALF_FLOAT, S | H, 2, 4},                                          // 22
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, S | H, 4, 8},                                      // 23
        {GL_R32F, GL_RED, GL_FLOAT, S | F, 1, 4},                                               // 24
        {GL_RG32F, GL_RG, GL_FLOAT, S | F, 2, 8},                                               // 25
        {GL_RGB32F, GL_RGB, GL_FLOAT, S | F, 3, 12},                                            // 26
        {GL_RGBA32F, GL_RGBA, GL_FLOAT, S | F, 4, 16},                                          // 27
        {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, S, 3, 4},                             // 28
        {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, S, 3, 4},                  // 29
        {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, S | I, 4, 8},                         // 30
        {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, S, 2, 2},                                             // 31
        {GL_R32I, GL_RED_INTEGER, GL_INT, S | I, 1, 4},                                         // 32
        {GL_RG32I, GL_RG_INTEGER, GL_INT, S | I, 2, 8},                                         // 33
        {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, S | I, 4, 16},                                    // 34
        {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S | D, 4, 2},             // 35
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, S | D | T, 4, 3},         // 36
        {GL_STENCIL_INDEX8, 0, 0, S | T, 4, 1},                                                 // 37
        {GL_COVERAGE_COMPONENT_NV_VALUE, 0, 0, S, 4, 0},                                        // 38
        {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, C | S, 3, 8},                                   // 39
        {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0, C | S, 3, 8},                                  // 40
        {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, C | S, 4, 16},                                 // 41
        {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, C | S, 4, 16},                           // 42
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, C | S, 4, 16},                                 // 43
        {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, C | S, 4, 16},                           // 44
        {GL_COMPRESSED_RED_RGTC1_EXT, 0, 0, C | S, 1, 8},                                       // 45
        {GL_COMPRESSED_RED_GREEN_RGTC2_EXT, 0, 0, C | S, 2, 16},                                // 46
        {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT_EXT, 0, 0, C | S, 3, 16},                        // 47
        {GL_COMPRESSED_RGBA_BPTC_UNORM_EXT, 0, 0, C | S, 4, 16},                                // 48
        {GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT, 0, 0, C | S, 4, 16},                          // 49
        {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, C | S, 3, 32},                               // 50
        {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, 0, 0, C | S, 3, 32},                              // 51
        {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, C | S, 3, 32},                               // 52
        {GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, 0, 0, C | S, 3, 32},                              // 53
        {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, C | S, 4, 32},                              // 54
        {GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, 0, 0, C | S, 4, 32},                        // 55
        {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, C | S, 4, 32},                              // 56
        {GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, 0, 0, C | S, 4, 32},                        // 57
        {GL_ATC_RGB_AMD, 0, 0, C | S, 3, 8},                                                    // 58
        {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, C | S, 4, 16},                               // 59
        {GL_COMPRESSED_RGB8_ETC2, 0, 0, C | B | S, 3, 16},                                      // 60
        {GL_COMPRESSED_SRGB8_ETC2, 0, 0, C | B | S, 3, 16},                                     // 61
        {GL_COMPRESSED_RGB8_ETC2, 0, 0, C | B | S, 3, 8},                                       // 62
        {GL_COMPRESSED_SRGB8_ETC2, 0, 0, C | B | S, 3, 8},                                      // 63
        {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, C | B | S, 4, 8},                   // 64
        {GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, C | B | S, 4, 8},                  // 65
        {GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, C | B | S, 4, 16},                                 // 66
        {GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, C | B | S, 4, 16},                          // 67
        {GL_COMPRESSED_R11_EAC, 0, 0, C | B | S, 1, 8},                                         // 68
        {GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, C | B | S, 1, 8},                                  // 69
        {GL_COMPRESSED_RG11_EAC, 0, 0, C | B | S, 2, 16},                                       // 70
        {GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, C | B | S, 2, 16},                                // 71
        {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0, 0, C | S, 4, 16},                                  // 72
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 0, 0, C | S, 4, 16},                          // 73
        {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 0, 0, C | S, 4, 16},                                  // 74
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, 0, 0, C | S, 4, 16},                          // 75
        {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 0, 0, C | S, 4, 16},                                  // 76
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 0, 0, C | S, 4, 16},                          // 77
        {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0, 0, C | S, 4, 16},                                  // 78
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, 0, 0, C | S, 4, 16},                          // 79
        {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 0, 0, C | S, 4, 16},                                // 80
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 0, 0, C | S, 4, 16},                        // 81
        {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, C | S, 4, 16},                                // 82
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 0, 0, C | S, 4, 16},                        // 83
    };

    // Indexed by texture format code: code 4 gives row 3, GL_RGBA8, and code 10 gives row 39. Row
    // 0 marks codes without a GL format. Codes 48 to 53 and 54 to 59 share the same six ASTC rows.
    // Only linear rows are listed, since sRGB rows are reached through SRGBTwinRow.
    constexpr int8_t kTextureFormatRows[kTextureFormatCodeCount] = {
        0,  13, 20, 1,  3,  9,  27, 17, 5,  14, 39, 41, 43, 19, 7,  21, 22, 23, 24, 25, 27, 0,
        28, 26, 47, 48, 45, 46, 0,  0,  50, 54, 52, 56, 60, 58, 59, 0,  0,  0,  0,  68, 69, 70,
        71, 62, 64, 66, 72, 74, 76, 78, 80, 82, 72, 74, 76, 78, 80, 82, 0,  0,  31, 12};
    // Indexed by render texture format code. Here -1 is an entry of its own (code 21), the same
    // value that RenderTextureFormatRow returns for a code out of range, while 0 is the empty row.
    constexpr int8_t kRenderTextureFormatRows[kRenderTextureFormatCodeCount] = {
        3, 0, 23, 0, 17, 19, 18, 0, 11, 0, 16, 27, 25, 22, 24, 21, 12, 34, 33, 32, 7, -1, 29, 15, 30, 31};

    // True for a linear row whose next row is the same format in sRGB. The sRGB rows themselves
    // give false, and so do formats without such a partner, such as row 11, which is followed by
    // GL_R8. A new pair has to be listed here, or sRGB requests will get the linear row.
    bool HasSRGBTwin(int row)
    {
        switch (row)
        {
            case 1: case 3: case 5: case 7: case 9: case 39: case 41: case 43: case 48: case 50: case 52:
            case 54: case 56: case 60: case 62: case 64: case 66: case 72: case 74: case 76: case 78: case 80:
            case 82:
                return true;
            default:
                return false;
        }
    }
}

// Row 3 becomes 4, and row 11 stays 11. Calling it on a row that is already sRGB changes nothing,
// so 4 stays 4.
int SRGBTwinRow(int row)
{
    return HasSRGBTwin(row) ? row + 1 : row;
}

int TextureFormatRow(int textureFormat, bool sRGB)
{
    // A code outside the table gets the empty row, the same answer as a code without a GL format.
    if (textureFormat < 0 || textureFormat >= kTextureFormatCodeCount)
        return 0;
    const int row = kTextureFormatRows[textureFormat];
    return sRGB ? SRGBTwinRow(row) : row;
}

int RenderTextureFormatRow(int renderTextureFormat, bool sRGB)
{
    // Unlike TextureFormatRow, a bad code gives -1 here, so callers must check the result before
    // using it as an index.
    if (renderTextureFormat < 0 || renderTextureFormat >= kRenderTextureFormatCodeCount)
        return -1;
    const int row = kRenderTextureFormatRows[renderTextureFormat];
    // 0 and -1 are markers rather than formats and pass through unchanged. Code 0 with sRGB goes
    // from row 3 to 4; code 2 stays at row 23, as half floats have no sRGB twin.
    return sRGB && row > 0 ? SRGBTwinRow(row) : row;
}

int DepthFormatRow(int depthFormat)
{
    // 1 selects the 16-bit depth row and 2 the 24-bit depth-stencil row; other values give the
    // empty row. What row 36 really holds depends on the context, see BuildFormatRowsGLES.
    return depthFormat == 1 ? 35 : (depthFormat == 2 ? 36 : 0);
}

// The way back from a GL internal format to a row. Several rows can share one internal format, so
// the result need not be the row the format came from: GL_RGB8 stands in rows 1 and 5 and gives 1.
int RowFromInternalFormat(uint32_t internalFormat)
{
    switch (internalFormat)
    {
        case GL_RGB8: return 1;
        case GL_SRGB8: return 2;
        case GL_SRGB8_ALPHA8:
        // The unsized format that BuildFormatRowsGLES puts into row 4 on ES 2.0 without texture
        // storage; the sized and the unsized form lead to the same row.
        case GL_SRGB_ALPHA_EXT: return 4;
        // Row 7 holds this format only after BuildFormatRowsGLES has changed it, so the constant
        // table could not supply the match.
        case GL_BGRA8_EXT: return 7;
        case GL_RGB10_A2: return 11;
        case GL_ALPHA8_EXT:
        case GL_ALPHA: return 13;
        case GL_ALPHA16_DESKTOP: return 14;
        case GL_RG16_EXT: return 15;
        case GL_RGBA16_EXT: return 16;
        case GL_RGB565: return 17;
        case GL_RGB5_A1: return 18;
        case GL_RGBA4: return 19;
        case GL_R16_EXT:
        case GL_R16F: return 21;
        case GL_RG16F: return 22;
        case GL_RGBA16F: return 23;
        case GL_R32F: return 24;
        case GL_RG32F: return 25;
        case GL_RGB32F: return 26;
        case GL_RGBA32F: return 27;
        case GL_RGB9_E5: return 28;
        case GL_R11F_G11F_B10F: return 29;
        case GL_DEPTH_COMPONENT16:
        case GL_DEPTH_COMPONENT16_NONLINEAR_NV: return 35;
        // Row 36 holds plain 24-bit depth when the context lacks packed depth-stencil, so both
        // formats belong to it.
        case GL_DEPTH_COMPONENT24:
        case GL_DEPTH24_STENCIL8: return 36;
        case GL_ETC1_RGB8_OES: return 60;
        default: break;
    }
    // The compressed rows start at 39, and the first match wins: GL_COMPRESSED_RGB8_ETC2 stands in
    // rows 60 and 62 and gives 60. The loop reads the constant table, so a format that
    // BuildFormatRowsGLES writes into a row is found only through a case above.
    for (int row = 39; row < kFormatRowCount; ++row)
        if (kRows[row].internalFormat == internalFormat && row != 61 && row != 63)
            return row;
    // GL_RGBA8 has no case and arrives here, as does any format that was not matched, so row 3
    // does not prove that the format was known.
    return 3;
}

// Fills kFormatRowCount entries, so rows must point to at least that many. Each call starts again
// from the constant table, and earlier contents of rows are lost. The order of the steps matters:
// some copy what an earlier step wrote into another row.
void BuildFormatRowsGLES(FormatRowGLES* rows, const GraphicsCaps& caps, uint32_t level)
{
    const GraphicsCapsGL& gl = caps.gl;
    const bool es2 = level == kGLContextLevelES20;
    const bool storage = gl.hasTextureStorage;
    const bool sRGB = caps.hasSRGBReadWrite;
    for (int i = 0; i < kFormatRowCount; ++i)
    {
        rows[i] = kRows[i];
        // Without texture storage in the context, no row may claim it. The later steps only take
        // the flag away from further rows, or give it back when storage is there.
        if (!storage)
            rows[i].flags &= ~(uint32_t)S;
    }

    // ES 2.0 takes unsized internal formats in glTexImage2D, so the sized sRGB names are replaced
    // by those of the sRGB extension.
    if (es2 && !storage)
    {
        for (int row : {2, 6})
        {
            rows[row].internalFormat = GL_SRGB_EXT;
            // The upload format changes only if sRGB is supported. Otherwise the loop near the end
            // puts the linear internal format back into this row, and GL_RGB has to stay beside
            // it.
            if (sRGB)
                rows[row].format = GL_SRGB_EXT;
        }
        for (int row : {4, 8, 10})
            rows[row].internalFormat = GL_SRGB_ALPHA_EXT;
        if (sRGB)
            rows[4].format = GL_SRGB_ALPHA_EXT;
    }
    // In this mode rows 7 and 8 are uploaded as BGRA directly.
    if (gl.textureSwizzleMode == 1)
    {
        rows[7].format = rows[8].format = GL_BGRA_EXT;
        // On desktop GL, BGRA is just an order of the uploaded data and the texture is stored as
        // RGBA8. On ES the internal format itself must be BGRA, in its sized form for texture
        // storage and unsized otherwise.
        rows[7].internalFormat = IsGLDesktopLevel(level) ? GL_RGBA8 : (storage ? GL_BGRA8_EXT : GL_BGRA_EXT);
    }
    else if (es2 && !storage)
        rows[7].internalFormat = GL_RGBA;
    // Up to mode 1 the single-channel row 13 is a real alpha texture; in higher modes it keeps
    // GL_R8 and GL_RED from the table.
    if (gl.textureSwizzleMode <= 1)
    {
        rows[13].internalFormat = rows[13].format = GL_ALPHA;
        rows[13].flags &= ~(uint32_t)S;
        // The storage flag was just cleared and comes back only above ES 2.0, with texture
        // storage, and in a mode other than 0.
        if (!es2 && storage && gl.textureSwizzleMode != 0)
            rows[13].flags |= S;
    }
    // The half-float extension of ES 2.0 uses its own type constant, with a different value from
    // the GL_HALF_FLOAT of later versions. These three rows are the ones with the half flag.
    if (es2)
        for (int row : {21, 22, 23})
            rows[row].type = GL_HALF_FLOAT_OES;
    // Has to run before the next block, which may copy the internal format of row 35 into row 36.
    if (gl.hasDepthNonlinear)
        rows[35].internalFormat = GL_DEPTH_COMPONENT16_NONLINEAR_NV;
    // Without packed depth-stencil, row 36 turns into a depth-only format and loses the stencil
    // flag, so code that needs stencil can tell from the flags that this row has none.
    if (!gl.hasPackedDepthStencil)
    {
        rows[36].format = GL_DEPTH_COMPONENT;
        rows[36].flags &= ~(uint32_t)T;
        if (gl.hasDepth24)
        {
            rows[36].internalFormat = GL_DEPTH_COMPONENT24;
            rows[36].type = GL_UNSIGNED_INT;
        }
        else
        {
            // With no 24-bit depth either, row 36 becomes the same 16-bit format as row 35,
            // including the nonlinear variant if that was chosen above.
            rows[36].internalFormat = rows[35].internalFormat;
            rows[36].type = GL_UNSIGNED_SHORT;
        }
    }
    // Without sRGB support each sRGB row falls back to the internal format of its linear twin, so
    // row 4 becomes GL_RGBA8. This comes after the changes to row 7, so that row 8 receives the
    // adjusted format and not the one from the table.
    if (!sRGB)
        for (int row = 1; row + 1 < kFormatRowCount; ++row)
            if (HasSRGBTwin(row))
                rows[row + 1].internalFormat = rows[row].internalFormat;
    // ES 2.0 has no ETC2, while ETC1 comes as an extension with a single format and no sRGB form.
    // Both rows therefore get the same value, even if sRGB is supported for other formats.
    if (es2)
        rows[60].internalFormat = rows[61].internalFormat = GL_ETC1_RGB8_OES;
    // Rows 39 to 44 are the DXT1, DXT3 and DXT5 formats with their sRGB twins. The RGTC and BPTC
    // rows after them keep their flag.
    if (gl.s3tcWithoutTextureStorage)
        for (int row = 39; row <= 44; ++row)
            rows[row].flags &= ~(uint32_t)S;
    // Rows 60 and 61 lie outside this range and keep the storage flag if the context has texture
    // storage.
    if (gl.etc2WithoutTextureStorage)
        for (int row = 62; row <= 71; ++row)  // ETC2 and the EAC rows after them
            rows[row].flags &= ~(uint32_t)S;  // the 4-pixel mip floor stays
}
