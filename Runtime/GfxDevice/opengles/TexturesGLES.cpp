// The GLES device's textures: records in the texture-id map, binding through the unit
// cache, sampling parameters, uploads with format fallback, copies and deletion.
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <string.h>

#include <map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Textures/Decompression/TextureDecompression.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/TextureFormat.h"

// [SECTION] Format fallback
namespace
{
    // The range test comes first, so a format outside the caps table counts as unsupported and is
    // not used as an index.
    bool Supported(int format)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        return format >= 0 && format < kGraphicsCapsTextureFormatCount && caps.supportsTextureFormat[format];
    }

    // Together the ranges cover 10 to 12, 24 to 36 and 41 to 59, ends included. A format outside
    // them is not replaced for lack of support at this step; only the switch in UploadFormatGLES
    // may still change it.
    bool InFallbackFamilies(int f)
    {
        return (f >= 10 && f <= 12) || (f >= 24 && f <= 29) || (f >= 30 && f <= 36) || (f >= 41 && f <= 47) ||
               (f >= 48 && f <= 59);
    }

    // The source formats whose rows are sampled from other channels than they store.
    bool SwizzledSourceFormat(int f)
    {
        return f == kTexFormatAlpha8 || f == kTexFormatBGR24 || f == kTexFormatR16 || f == kTexFormatBGRA32;
    }

    // Depth multiplies whole 2D slices, so callers pass the level's depth for 3D textures and 1
    // for a single face or layer.
    size_t LevelBytes(int width, int height, int depth, int format)
    {
        return GetLevelSize(width, height, (TextureFormat)format) * (size_t)depth;
    }
}

// Picks the format the data have when they reach GL. A result equal to the argument means the
// bytes can go up untouched; a different one obliges the caller to convert or decode. Full and
// partial uploads both ask here, so the same format at the same level yields the same choice.
int UploadFormatGLES(int format, uint32_t level)
{
    // Tested before the switch. An unsupported 24 becomes 17 where that is supported, and an
    // unsupported 30 becomes 4.
    if (InFallbackFamilies(format) && !Supported(format))
        return format == 24 && Supported(17) ? 17 : 4;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Only format 1, at a level that is not ES and without swizzle mode 2, misses this branch. In
    // the branch it falls to the default case and stays 1.
    if (caps.gl.textureSwizzleMode == 2 || format != 1 || IsGLESLevel(level))
    {
        switch (format)
        {
            case 2: return 13;
            case 5: return 4;
            // The first supported choice wins: 6 itself, then 20, then 4, which is taken without a
            // test.
            case 6: return Supported(6) ? 6 : Supported(20) ? 20 : 4;
            case 8: return 3;
            case 14: return Supported(14) ? 14 : 4;
            default: return format;
        }
    }
    return 4;  // alpha at a desktop level without swizzles
}

// Returns the bytes handed to GL after conversion, or 0 if nothing went up. Each face starts at
// faceStride times its index and holds its mips tightly packed, largest first. For array targets
// the faces are the layers. The record must already have its GL name and target, which
// EnsureTexture provides.
uint64_t UploadTextureGLES(GLWrapperGLES& gl, int textureId, TextureGLES& record, int format, const uint8_t* data,
                           size_t size, size_t faceStride, int faces, int width, int height, int depth, int mipCount,
                           int colorSpace)
{
    if (data == nullptr || width <= 0 || height <= 0 || faces <= 0)
        return 0;
    if (mipCount < 1)
        mipCount = 1;
    // This bind goes to the wrapper and bypasses the device's unit cache, which is why the callers
    // invalidate unit 0 afterwards.
    gl.BindTextureOnUnit(0, record.m_GLName, record.m_Target);
    // A compressed format the device supports goes up as it is; only an unsupported one is decoded
    // on the CPU.
    const bool decompress = IsCompressedTextureFormat((TextureFormat)format) && !Supported(format);
    if (decompress)
        PrintDecompressionWarning((TextureFormat)format);
    const int upload = UploadFormatGLES(format, gl.GetLevel());
    // The row describes the uploaded format, not the source's. Storage, swizzle and copies later
    // work from it.
    const int row = TextureFormatRow(upload, colorSpace == 1);
    // Only a 3D texture loses depth from mip to mip. Array layers keep their number and are walked
    // as faces.
    const bool volume = record.m_Target == GL_TEXTURE_3D;
    const bool arrays = record.m_Target == GL_TEXTURE_2D_ARRAY || record.m_Target == GL_TEXTURE_CUBE_MAP_ARRAY;

    // Bundled data are not trusted: only levels present in every face go up.
    uint64_t needed = 0;
    // Counts the leading mips that fit in every face. With 4 bytes per pixel, a 4 by 4 image with
    // 3 mips takes 64 + 16 + 4 = 84 bytes; given 80, the offset passes the size at j = 2, so
    // complete becomes 2 and needed 84.
    int complete = mipCount;
    for (int face = 0; face < faces; ++face)
    {
        uint64_t offset = (uint64_t)faceStride * (uint64_t)face;
        for (int j = 0; j < mipCount; ++j)
        {
            // The shift binds tighter than the comparison. Each extent halves, rounds down and
            // stops at 1: a width of 5 gives 5, 2, 1, 1.
            const int lw = width >> j > 0 ? width >> j : 1, lh = height >> j > 0 ? height >> j : 1;
            const int ld = volume ? (depth >> j > 0 ? depth >> j : 1) : 1;
            offset += LevelBytes(lw, lh, ld, format);
            if (offset > size && j < complete)
                complete = j;
        }
        // The furthest end over all faces; it serves only the error message.
        if (offset > needed)
            needed = offset;
    }
    if (complete < mipCount)
        ErrorString(Format("Texture %d: upload data holds %llu bytes, %llu are needed; %d of %d mip levels uploaded",
                           textureId, (unsigned long long)size, (unsigned long long)needed, complete, mipCount)
                        .c_str());
    // Leaves before the record is changed, so an upload without one full level keeps the format,
    // extents and mip count of the one before.
    if (complete == 0)
        return 0;

    // Holds a row index, not a TextureFormat value; CheckCopyTextures passes it to GetFormatRow.
    record.m_Format = (uint32_t)row;
    // A swizzle belongs to the texture object: set with its upload, never on a bind. It is
    // the uploaded row's, so data converted on the way (BGR24 to RGB24) sample plainly.
    if (GetGraphicsCaps().gl.textureSwizzleMode == 2 && SwizzledSourceFormat(format))
        gl.SetTextureSwizzle(record.m_Target, (int)gl.GetFormatRow(row).swizzle);
    record.m_Width = (uint32_t)width;
    record.m_Height = (uint32_t)height;
    // A cube stores 6 here so that CopyTexture copies all its faces. Array uploads pass a depth of
    // 1 and have the layer count written by UploadTextureLayers afterwards.
    record.m_Depth = (uint32_t)(record.m_Target == GL_TEXTURE_CUBE_MAP ? 6 : depth);
    int levels = complete;
    const FormatRowGLES& rowInfo = gl.GetFormatRow(row);
    record.m_ImageFormat = rowInfo.internalFormat;
    // Array targets and rows with the storage flag get their whole mip chain allocated before any
    // pixels arrive. The level count that comes back replaces the requested one, for the upload
    // loop as well as for the record.
    if (arrays || (rowInfo.flags & kFormatFlagStorage) != 0)
        levels = gl.AllocateTextureStorage(record.m_GLName, record.m_Target, row, complete, width, height,
                                           arrays ? faces : depth);
    record.m_MipCount = (uint32_t)levels;

    const int block = GetMinimumTextureMipSizeForFormat((TextureFormat)format) > 1 ? 4 : 1;
    uint8_t* scratch = nullptr;
    uint8_t* packed = nullptr;
    if (decompress || upload != format)
    {
        // Sized for the first level, the largest, so one buffer serves every level and face. The
        // block minimum matters for small images: a 2 by 1 texture in a 4 by 4 block format still
        // needs room for 4 by 4 decoded pixels.
        const int sw = width > block ? width : block, sh = height > block ? height : block;
        scratch = static_cast<uint8_t*>(MORVA_MALLOC(kMemGfxDevice, LevelBytes(sw, sh, volume ? depth : 1, upload) + 16));
        if (decompress)
            packed = static_cast<uint8_t*>(MORVA_MALLOC(kMemGfxDevice, LevelBytes(width, height, 1, upload) + 16));
    }
    uint64_t total = 0;
    for (int face = 0; face < faces; ++face)
    {
        // Each face starts from its own stride, not from where the previous face ended, so levels
        // left out of one face do not shift the next.
        const uint8_t* source = data + faceStride * (size_t)face;
        for (int j = 0; j < levels; ++j)
        {
            const int lw = width >> j > 0 ? width >> j : 1, lh = height >> j > 0 ? height >> j : 1;
            const int ld = volume ? (depth >> j > 0 ? depth >> j : 1) : 1;
            const size_t sourceBytes = LevelBytes(lw, lh, ld, format);
            const uint8_t* pixels = source;
            if (decompress)
            {
                // Levels smaller than a block decode to a whole one: a 2 by 1 level with block 4
                // gets dw = dh = 4, and the copy below keeps 2 pixels of the first row.
                const int dw = lw > block ? lw : block, dh = lh > block ? lh : block;
                // What remains from this level to the end of all the data, so the decoder knows
                // its limit.
                const size_t available = size - (size_t)(source - data);
                // The scratch buffer still holds the previous level's pixels. Clearing it on
                // failure uploads zeros in place of that stale image, and the loop goes on with
                // the next level.
                if (!DecompressNativeTextureFormat((TextureFormat)format, lw, lh, source, available, dw, dh, scratch))
                    memset(scratch, 0, LevelBytes(dw, dh, 1, upload));
                // The decoder writes whole blocks: keep the level's own rows.
                for (int y = 0; y < lh; ++y)
                    memcpy(packed + (size_t)y * lw * 4, scratch + (size_t)y * dw * 4, (size_t)lw * 4);
                pixels = packed;
            }
            else if (upload != format)
            {
                // The size of a level one pixel high is the byte length of a tightly packed row.
                const int sourceRow = (int)(GetLevelSize(lw, 1, (TextureFormat)format));
                const int uploadRow = (int)(GetLevelSize(lw, 1, (TextureFormat)upload));
                // An ImageView covers one 2D slice, so a volume is converted slice by slice. Slice
                // z starts z times a full slice into each buffer, with separate row lengths for
                // source and result.
                for (int z = 0; z < ld; ++z)
                {
                    ImageView from(lw, lh, sourceRow, (TextureFormat)format,
                                   const_cast<uint8_t*>(source) + (size_t)z * sourceRow * lh);
                    ImageView to(lw, lh, uploadRow, (TextureFormat)upload, scratch + (size_t)z * uploadRow * lh);
                    to.BlitImage(from, 0);
                }
                pixels = scratch;
            }
            const size_t uploadBytes = LevelBytes(lw, lh, ld, upload);
            // For arrays the face index selects the layer and the depth is 1; a volume passes the
            // full depth of its level.
            gl.UploadTextureImage(record.m_GLName, record.m_Target, face, row, j, lw, lh, arrays ? 1 : ld,
                                  (int)uploadBytes, pixels);
            // The total counts uploaded bytes while the pointer moves by source bytes. A 4 by 4
            // level going from 2 to 4 bytes per pixel adds 64 here but advances the source by 32.
            total += uploadBytes;
            source += sourceBytes;
        }
    }
    if (scratch != nullptr)
        MORVA_FREE(kMemGfxDevice, scratch);
    if (packed != nullptr)
        MORVA_FREE(kMemGfxDevice, packed);
    return total;
}

// The sparse textures' tile layouts by texture id.
namespace
{
    struct SparseTextureGLES
    {
        // The layout is kept because tile uploads give only tile indices. Levels below tiledMips
        // have their pages committed tile by tile; row is the format row the texture was created
        // with.
        int32_t width, height, tileWidth, tileHeight, tiledMips, row;
    };

    // Stays null until the first sparse texture is created. Lookups and erasures test for that
    // instead of building an empty map.
    std::map<TextureID, SparseTextureGLES>* s_SparseTextures = nullptr;

    std::map<TextureID, SparseTextureGLES>& SparseTextures()
    {
        if (s_SparseTextures == nullptr)
            s_SparseTextures = new std::map<TextureID, SparseTextureGLES>();
        return *s_SparseTextures;
    }

    void CleanupSparseTextures(void*)
    {
        delete s_SparseTextures;
        // Set back to null so that the null tests hold after cleanup and a later creation would
        // start a new map.
        s_SparseTextures = nullptr;
    }
    InitializeAndCleanupRegistrar s_SparseRegistrar(nullptr, &CleanupSparseTextures);

    void ForgetSparseTexture(TextureID texture)
    {
        if (s_SparseTextures != nullptr)
            s_SparseTextures->erase(texture);
    }
}

// [SECTION] Records
namespace
{
    TextureGLES* FindRecord(TextureID id)
    {
        // The map hands back an untyped pointer, so the cast relies on this back end storing
        // nothing but TextureGLES records in it.
        return static_cast<TextureGLES*>(TextureIdMap::Find(id));
    }

    // A new record enters the map before it is returned. Whoever deletes it must take it out of
    // the map first, or the id would lead to freed memory.
    TextureGLES& FindOrMakeRecord(TextureID id)
    {
        if (TextureGLES* found = FindRecord(id))
            return *found;
        TextureGLES* record = MORVA_NEW(TextureGLES, kMemGfxDevice)();
        TextureIdMap::Update(id, record);
        return *record;
    }
}

// Makes the GL name on first use, so sampling parameters may arrive before any pixels. The target
// is set only together with a new name: a texture that has one, a registered native texture
// included, keeps its target whatever the caller passes.
TextureGLES* GfxDeviceGLES::EnsureTexture(TextureID texture, uint32_t target)
{
    TextureGLES& record = FindOrMakeRecord(texture);
    if (record.m_GLName == 0 || record.m_GLName == kGLInvalidName)
    {
        record.m_GLName = m_GL.GenTexture();
        record.m_Target = target;
    }
    return &record;
}

// The stage argument is ignored because texture units are shared by all stages; the unit in each
// binding alone decides the place.
void GfxDeviceGLES::SetTextures(int, int count, const GfxTextureBinding* bindings)
{
    if (bindings == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const TextureGLES* record = FindRecord(bindings[i].texture);
        if (record != nullptr && record->m_GLName != kGLInvalidName)
        {
            // Goes before the bind and carries the epoch of the last write to this texture, since
            // shader writes to images become visible to later fetches only through a barrier.
            OweBarrier(kBarrierTextureFetch, record->m_LastWriteEpoch);
            m_State.SetTextureUnit(record->m_GLName, record->m_Target, bindings[i].unit, 4);
        }
        else
            m_State.SetTextureUnit(0, GL_TEXTURE_2D, bindings[i].unit, 4);
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                     float mipBias, bool hasMipMaps, int, int compareMode)
{
    if (dimension < 2 || dimension > 6)
        return;
    TextureGLES* record = EnsureTexture(texture, m_GL.translate.TextureTarget(dimension));
    // Sampling parameters apply to whatever is bound to the target, so the texture must be bound
    // first. This bind goes through the unit cache, which therefore stays right without an
    // invalidation.
    m_State.SetTextureUnit(record->m_GLName, record->m_Target, 0, 4);
    // Filter 2 is kept only for textures with mips. In GL a minifying filter that reads mips makes
    // a texture without a full chain incomplete.
    if (filter == 2 && !hasMipMaps)
        filter = 1;
    m_GL.SetTextureSampling(record->m_Target, filter, wrap, anisoLevel, hasMipMaps, compareMode, mipBias, 0);
}

// Adopts a GL texture made elsewhere. Only name and target are filled in; format, extents and mip
// count are not read from GL.
void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension)
{
    TextureGLES& record = FindOrMakeRecord(texture);
    record.m_GLName = (uint32_t)nativeTexture;
    record.m_Target = m_GL.translate.TextureTarget(dimension);
}

// Drops the record and leaves the GL texture alive, since its maker still owns it. DeleteTexture
// is the call that destroys the GL object too.
void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    TextureGLES* record = FindRecord(texture);
    if (record == nullptr)
        return;
    TextureIdMap::Remove(texture);
    MORVA_DELETE(record, kMemGfxDevice);
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureGLES* record = FindRecord(texture);
    // The pointer is the GL name widened to pointer size, not an address to read from. Null stands
    // for an unknown texture and for one without a name.
    return record != nullptr ? reinterpret_cast<void*>((uintptr_t)record->m_GLName) : nullptr;
}

// [SECTION] Uploads
void GfxDeviceGLES::UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                    int format, int mipCount, uint32_t, int colorSpace)
{
    TextureGLES* record = EnsureTexture(texture, GL_TEXTURE_2D);
    OweBarrier(kBarrierTextureUpdate, record->m_LastWriteEpoch);
    // There is a single face, so the stride is 0 and the size alone limits the data.
    UploadTextureGLES(m_GL, texture, *record, format, data, size, 0, 1, width, height, 1, mipCount, colorSpace);
    InvalidateTextureUnit(0);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int width,
                                      int format, int mipCount, uint32_t, int colorSpace)
{
    TextureGLES* record = EnsureTexture(texture, GL_TEXTURE_CUBE_MAP);
    OweBarrier(kBarrierTextureUpdate, record->m_LastWriteEpoch);
    // Cube faces are square, so width is also the height. The six faces lie faceSize bytes apart.
    UploadTextureGLES(m_GL, texture, *record, format, data, size, faceSize, 6, width, width, 1, mipCount, colorSpace);
    InvalidateTextureUnit(0);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                    int depth, int format, int mipCount, uint32_t)
{
    TextureGLES* record = EnsureTexture(texture, GL_TEXTURE_3D);
    OweBarrier(kBarrierTextureUpdate, record->m_LastWriteEpoch);
    UploadTextureGLES(m_GL, texture, *record, format, data, size, 0, 1, width, height, depth, mipCount, 0);
    InvalidateTextureUnit(0);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x,
                                           int y, int width, int height, int format, int colorSpace)
{
    // Looks the record up without making one: a partial update needs a level that an earlier full
    // upload has defined.
    TextureGLES* record = FindRecord(texture);
    if (record == nullptr || record->m_GLName == 0 || record->m_GLName == kGLInvalidName || data == nullptr)
        return;
    // Rows are taken as tightly packed; there is no stride argument. Data that are too short are
    // reported and the texture stays as it was.
    if (size < LevelBytes(width, height, 1, format))
    {
        ErrorString(Format("Texture %d: sub-image data holds %llu bytes, %llu are needed", texture,
                           (unsigned long long)size, (unsigned long long)LevelBytes(width, height, 1, format))
                        .c_str());
        return;
    }
    // Must repeat the choice made at the full upload, so callers should pass the same format and
    // colour space as then; otherwise the pixels would not match the texture's storage.
    const int upload = UploadFormatGLES(format, m_GL.GetLevel());
    const int row = TextureFormatRow(upload, colorSpace == 1);
    if (upload == format)
    {
        m_GL.UploadTextureSubImage(record->m_GLName, GL_TEXTURE_2D, row, mipLevel, x, y, 0, width, height, 1,
                                   (int)size, data);
        InvalidateTextureUnit(0);
        return;
    }
    // The converted image lives in this local buffer, which has to outlast the upload call below.
    ImageBuffer converted(width, height, (TextureFormat)upload);
    ImageView from(width, height, (int)GetLevelSize(width, 1, (TextureFormat)format), (TextureFormat)format,
                   const_cast<uint8_t*>(data));
    converted.BlitImage(from, 0);
    m_GL.UploadTextureSubImage(record->m_GLName, GL_TEXTURE_2D, row, mipLevel, x, y, 0, width, height, 1,
                               (int)LevelBytes(width, height, 1, upload), converted.GetImageData());
    InvalidateTextureUnit(0);
}

// The wrapper restores the unit's previous binding after an edit, but a first bind of a
// new record goes through it: the device's unit cache must ask again.
void GfxDeviceGLES::InvalidateTextureUnit(int unit)
{
    // The value -1 stands for no known binding, so the next SetTextureUnit on this unit goes
    // through to GL.
    m_State.m_TextureUnits[unit][0] = -1;
}

// GL may hand out a deleted name again. Without this, a new texture with the same number would
// look already bound in the cache and its bind would be skipped.
void GfxDeviceGLES::ForgetTextureName(uint32_t name)
{
    // The smaller of the device's unit count and kGLTextureUnits bounds the walk over the cache.
    const int units = GetGraphicsCaps().maxTextureUnits < kGLTextureUnits ? GetGraphicsCaps().maxTextureUnits : kGLTextureUnits;
    for (int unit = 0; unit < units; ++unit)
        if (m_State.m_TextureUnits[unit][0] == (int32_t)name)
            m_State.m_TextureUnits[unit][0] = -1;
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    TextureGLES* record = FindRecord(texture);
    if (record == nullptr)
        return;
    // The order matters: the name is read from the record for the cache and for GL, so the record
    // is freed last, after it has left the map.
    ForgetSparseTexture(texture);
    ForgetTextureName(record->m_GLName);
    TextureIdMap::Remove(texture);
    m_GL.DeleteTexture(record->m_GLName);
    MORVA_DELETE(record, kMemGfxDevice);
}

// [SECTION] Copies
bool GfxDeviceGLES::CheckCopyTextures(TextureID source, TextureID destination, const TextureGLES*& from,
                                      const TextureGLES*& to)
{
    // Both outputs are written even when the check fails; callers may use them only after true.
    from = FindRecord(source);
    to = FindRecord(destination);
    if (from == nullptr || from->m_GLName == 0 || from->m_GLName == kGLInvalidName)
    {
        ErrorString("Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    if (to == nullptr || to->m_GLName == 0 || to->m_GLName == kGLInvalidName)
    {
        ErrorString("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    const FormatRowGLES& a = m_GL.GetFormatRow((int)from->m_Format);
    const FormatRowGLES& b = m_GL.GetFormatRow((int)to->m_Format);
    // GL's image copy needs equal bytes per texel or block, not equal formats. Two different
    // 4-byte formats pass, while 4 against 8 bytes is refused.
    if (a.bytes != b.bytes)
    {
        ErrorString(Format("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal "
                           "formats: src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
                           (int)a.internalFormat, (int)a.bytes, (int)b.internalFormat, (int)b.bytes)
                        .c_str());
        return false;
    }
    // Without image copies on the device the answer is false with no message, and the copy is left
    // out.
    return GetGraphicsCaps().gl.hasCopyImage;
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    const TextureGLES* from = nullptr;
    const TextureGLES* to = nullptr;
    if (!CheckCopyTextures(source, destination, from, to))
        return;
    // Cubes give 6 and arrays their layer count, both from the depth that the upload stored.
    // Extents and mip count come from the source too, so the destination must be at least as large
    // and have as many levels.
    const int elements = from->m_Target == GL_TEXTURE_2D ? 1 : (int)from->m_Depth;
    m_GL.CopyTextureImage(from->m_GLName, from->m_Target, to->m_GLName, to->m_Target, 0, 0, 0, 0, 0, 0, 0, 0,
                          (int)from->m_Width, (int)from->m_Height, from->m_Target == GL_TEXTURE_3D ? (int)from->m_Depth : 1,
                          elements, (int)from->m_MipCount);
}

void GfxDeviceGLES::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int, TextureID destination,
                                       int destinationElement, int destinationMip, int)
{
    const TextureGLES* from = nullptr;
    const TextureGLES* to = nullptr;
    if (!CheckCopyTextures(source, destination, from, to))
        return;
    // Extents at the source mip, at least 1: a width of 100 at mip 3 copies 12 texels, a width of
    // 4 copies 1. The destination mip has no say in the size.
    auto halve = [sourceMip](uint32_t extent) { return (int)(extent >> sourceMip) > 1 ? (int)(extent >> sourceMip) : 1; };
    m_GL.CopyTextureImage(from->m_GLName, from->m_Target, to->m_GLName, to->m_Target, sourceMip, destinationMip,
                          sourceElement, destinationElement, 0, 0, 0, 0, halve(from->m_Width), halve(from->m_Height),
                          from->m_Target == GL_TEXTURE_3D ? halve(from->m_Depth) : 1, 1, 1);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int, int sourceX,
                                      int sourceY, int width, int height, TextureID destination,
                                      int destinationElement, int destinationMip, int destinationX, int destinationY)
{
    const TextureGLES* from = nullptr;
    const TextureGLES* to = nullptr;
    if (!CheckCopyTextures(source, destination, from, to))
        return;
    // Offsets and size go through unclamped, in texels of the chosen mips, so the caller must keep
    // the region inside both levels.
    m_GL.CopyTextureImage(from->m_GLName, from->m_Target, to->m_GLName, to->m_Target, sourceMip, destinationMip,
                          sourceElement, destinationElement, sourceX, sourceY, destinationX, destinationY, width,
                          height, 1, 1, 1);
}

// [SECTION] Array uploads
void GfxDeviceGLES::UploadTextureLayers(TextureID texture, uint32_t target, const uint8_t* data, size_t layerSize,
                                        int layers, int width, int height, int format, int mipCount, int colorSpace)
{
    // Has to come before the size product below, where a negative count cast to size_t would
    // become huge.
    if (layers <= 0)
        return;
    TextureGLES* record = EnsureTexture(texture, target);
    OweBarrier(kBarrierTextureUpdate, record->m_LastWriteEpoch);
    // The total size is computed from layerSize, so the caller's data must really hold that many
    // bytes for every layer.
    UploadTextureGLES(m_GL, texture, *record, format, data, layerSize * (size_t)layers, layerSize, layers, width,
                      height, 1, mipCount, colorSpace);
    // The shared upload stored a depth of 1 for this target. CopyTexture reads the layer count
    // from here.
    record->m_Depth = (uint32_t)layers;
    InvalidateTextureUnit(0);
}

void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width,
                                         int height, int depth, int format, int mipCount, uint32_t, int colorSpace)
{
    UploadTextureLayers(texture, GL_TEXTURE_2D_ARRAY, data, sliceSize, depth, width, height, format, mipCount,
                        colorSpace);
}

// Two cubes make 12 layers of faceSize bytes each. A count of zero or less becomes 0 layers, which
// UploadTextureLayers turns away.
void GfxDeviceGLES::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width,
                                           int cubeCount, int format, int mipCount, uint32_t, int colorSpace)
{
    // Every face of every cube is one layer.
    UploadTextureLayers(texture, GL_TEXTURE_CUBE_MAP_ARRAY, data, faceSize, cubeCount > 0 ? cubeCount * 6 : 0,
                        width, width, format, mipCount, colorSpace);
}

// [SECTION] Mip regeneration after rendering
void GfxDeviceGLES::GenerateMips(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    const TextureGLES* record = FindRecord(surface->textureID);
    if (record != nullptr && record->m_GLName != 0 && record->m_GLName != kGLInvalidName)
        m_GL.GenerateMipmaps(record->m_GLName, record->m_Target);
}

void GfxDeviceGLES::RegeneratePendingMips()
{
    if (m_PendingMipSurfaces.empty())
        return;
    // A surface that goes meanwhile leaves the list (DestroyRenderSurfacePlatform).
    for (RenderSurfaceBase* surface : m_PendingMipSurfaces)
        GenerateMips(surface);
    // Emptied only after the walk, so each entry is handled once and the next call starts with
    // newly queued surfaces.
    m_PendingMipSurfaces.clear();
}

void GfxDeviceGLES::AddPendingMipSurface(RenderSurfaceBase* surface)
{
    // The list holds plain pointers and owns nothing, so a surface must be taken out with
    // ForgetPendingMipSurface before it is freed.
    m_PendingMipSurfaces.push_back(surface);
}

void GfxDeviceGLES::ForgetPendingMipSurface(const RenderSurfaceBase* surface)
{
    // Compacts in place, keeping the order and dropping every copy of the surface: forgetting A in
    // A, B, A, C leaves B, C with kept = 2. The write index cannot pass the read index, so no
    // unread entry is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < m_PendingMipSurfaces.size(); ++i)
        if (m_PendingMipSurfaces[i] != surface)
            m_PendingMipSurfaces[kept++] = m_PendingMipSurfaces[i];
    m_PendingMipSurfaces.resize_without_fill(kept);
}

// [SECTION] Debug labels (only with hasDebugLabel; the wrapper checks)
void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    const TextureGLES* record = FindRecord(texture);
    if (record != nullptr && name != nullptr && record->m_GLName != 0 && record->m_GLName != kGLInvalidName)
        m_GL.SetObjectLabel(kGLLabelTexture, record->m_GLName, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (surface == nullptr || name == nullptr || (surface->flags & kSurfaceCreationFailed) != 0)
        return;
    // A surface without a texture id may be backed by a renderbuffer, which takes the label
    // instead.
    if (surface->textureID == 0)
    {
        // The cast relies on every surface handed to this device being a RenderSurfaceGLES.
        const RenderSurfaceGLES* gles = reinterpret_cast<const RenderSurfaceGLES*>(surface);
        if (gles->renderbuffer != 0)
            m_GL.SetObjectLabel(kGLLabelRenderbuffer, gles->renderbuffer, name);
        return;
    }
    SetTextureName(surface->textureID, name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The stage test also guards the static_cast below, which is valid only for a GLSL program
    // object.
    if (program == nullptr || name == nullptr || !program->IsSupported() || program->m_Stage != kShaderStageAllLinked)
        return;
    const uint32_t gl = static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram();
    if (gl != 0)
        m_GL.SetObjectLabel(kGLLabelProgram, gl, name);
}

// [SECTION] Sparse textures
SparseTextureInfo GfxDeviceGLES::CreateSparseTexture(TextureID texture, int width, int height, int format,
                                                     int mipCount, int colorSpace)
{
    // Forgetting the old layout first means that a failed creation leaves no entry, and
    // UploadSparseTextureTile then ignores the texture.
    ForgetSparseTexture(texture);
    // Failure is reported as a tile size of 1 by 1, so callers dividing by the tile size do not
    // divide by zero.
    const SparseTextureInfo failed = {1, 1};
    if (!GetGraphicsCaps().hasSparseTextures || width <= 0 || height <= 0)
        return failed;
    // The format is used as given, without the fallback of UploadFormatGLES, because tiles are
    // later uploaded unconverted.
    const int row = TextureFormatRow(format, colorSpace == 1);
    TextureGLES* record = EnsureTexture(texture, GL_TEXTURE_2D);
    record->m_Format = (uint32_t)row;
    record->m_Width = (uint32_t)width;
    record->m_Height = (uint32_t)height;
    record->m_Depth = 1;
    record->m_MipCount = (uint32_t)(mipCount > 0 ? mipCount : 1);
    GfxTextureBinding binding = {};
    binding.unit = 0;
    binding.texture = texture;
    // The creation call below gets a target and no name, so it works on the texture bound here.
    SetTextures(kShaderStageFragment, 1, &binding);
    int tileWidth = 0, tileHeight = 0, tail = 0;
    if (!m_GL.CreateSparseTexture(record->m_Target, row, (int)record->m_MipCount, width, height, &tileWidth,
                                  &tileHeight, &tail) ||
        tileWidth <= 0 || tileHeight <= 0)
        return failed;
    SparseTextures()[texture] = SparseTextureGLES{width, height, tileWidth, tileHeight, tail, row};
    return SparseTextureInfo{tileWidth, tileHeight};
}

// Data commit the tile's pages and fill them; null data release the pages and upload nothing.
// Textures without a stored layout are ignored.
void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                            int dataSize, int dataStride)
{
    if (s_SparseTextures == nullptr || tileX < 0 || tileY < 0 || mip < 0)
        return;
    const auto found = s_SparseTextures->find(texture);
    if (found == s_SparseTextures->end())
        return;
    const SparseTextureGLES info = found->second;
    GfxTextureBinding binding = {};
    binding.unit = 0;
    binding.texture = texture;
    SetTextures(kShaderStageFragment, 1, &binding);
    const TextureGLES* record = FindRecord(texture);
    if (record == nullptr)
        return;
    // Tile indices become texels of the given mip: tile 2, 1 with tiles of 256 by 128 starts at
    // 512, 128.
    const int x = tileX * info.tileWidth, y = tileY * info.tileHeight;
    // Levels from tiledMips on are not committed by tile. Null data for such a level therefore
    // change nothing.
    if (mip < info.tiledMips)
        m_GL.CommitTexturePages(record->m_Target, mip, x, y, 0, info.tileWidth, info.tileHeight, 1, data != nullptr);
    if (data == nullptr)
        return;
    // A level can be smaller than a tile: a texture 1024 wide is 64 wide at mip 4, so a tile 128
    // wide uploads 64 texels.
    const int levelWidth = info.width >> mip > 1 ? info.width >> mip : 1;
    const int levelHeight = info.height >> mip > 1 ? info.height >> mip : 1;
    const int width = info.tileWidth < levelWidth ? info.tileWidth : levelWidth;
    const int height = info.tileHeight < levelHeight ? info.tileHeight : levelHeight;
    // The caller's rows: at least the tile's bytes, never read past the data given.
    const FormatRowGLES& format = m_GL.GetFormatRow(info.row);
    const bool compressed = (format.flags & kFormatFlagCompressed) != 0;
    const uint64_t rowBytes = compressed ? 0 : (uint64_t)width * format.bytes;
    const uint64_t stride = dataStride > 0 && !compressed ? (uint64_t)dataStride : rowBytes;
    // The last row needs no padding. A tile of 128 by 128 with 4 bytes per texel has 512-byte
    // rows; at a stride of 768 it needs 768 * 127 + 512 = 98048 bytes.
    const uint64_t needed = compressed ? (uint64_t)dataSize : stride * (uint64_t)(height - 1) + rowBytes;
    if (dataSize < 0 || (uint64_t)dataSize < needed || (!compressed && stride < rowBytes))
    {
        ErrorString(Format("Sparse texture %d: tile data holds %d bytes, %llu are needed", texture, dataSize,
                           (unsigned long long)needed)
                        .c_str());
        return;
    }
    const bool padded = !compressed && stride != rowBytes && format.bytes > 0;
    // GL counts this length in pixels, not bytes: a stride of 768 at 4 bytes per pixel gives 192.
    // The stride should be a multiple of the pixel size for the division to be exact.
    if (padded)
        m_GL.gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(stride / format.bytes));
    m_GL.UploadTextureSubImage(record->m_GLName, record->m_Target, info.row, mip, x, y, 0, width, height, 1, dataSize,
                               data);
    // Pixel store settings belong to the context, so a length left here would skew the rows of
    // every later upload.
    if (padded)
        m_GL.gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    InvalidateTextureUnit(0);
}
