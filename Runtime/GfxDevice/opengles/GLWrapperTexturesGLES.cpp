// Texture operations of the wrapper: storage, uploads, sampling, samplers, sparse pages,
// deletion.
#include <math.h>

#include <initializer_list>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

// Desktop GL's name for this parameter is GL_TEXTURE_LOD_BIAS; SetTextureSampling sends it only
// when hasMipLevelBias is set.
#define GL_TEXTURE_LOD_BIAS_DESKTOP 0x8501

namespace
{
    // Each row says where the sampled R, G, B and A come from, and SetTextureSwizzle picks the
    // row. Row 7, for example, gives zero colour with the red channel as alpha.
    constexpr uint32_t kSwizzles[9][4] = {
        {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE}, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},    {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},
        {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
        {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE}};
    // The first index is the filter, the second is 1 when mips are sampled. Filter 2 without mips
    // has no GL enum, so kGLUnsupportedEnum marks it and both users replace it with GL_LINEAR
    // before calling GL.
    constexpr uint32_t kMinFilters[3][2] = {{GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
                                            {GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
                                            {kGLUnsupportedEnum, GL_LINEAR_MIPMAP_LINEAR}};
    // Magnification does not blend mip levels, so filters 1 and 2 share GL_LINEAR.
    constexpr uint32_t kMagFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    constexpr uint32_t kWraps[2] = {GL_REPEAT, GL_CLAMP_TO_EDGE};

    // Targets whose images take a depth and go through the 3D entry points. GL_TEXTURE_CUBE_MAP is
    // not one of them: its faces are separate 2D images.
    bool IsLayered(uint32_t target)
    {
        return target == GL_TEXTURE_3D || target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
    }

    int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

    // The mip count of a texture of the minimum size m.
    int MipsOfSize(int m)
    {
        // Counts the halvings down to 1, plus one: a size of 1 gives 1, 4 gives 3, 8 gives 4 and
        // 16 gives 5.
        int k = 1;
        while ((m >>= 1) != 0)
            ++k;
        return k;
    }
}

const FormatRowGLES& GLWrapperGLES::GetFormatRow(int row) const
{
    // Row 0 doubles as the fallback, so a negative or too large row reads it instead of memory
    // outside the table.
    return translate.rows[row > 0 && row < kFormatRowCount ? row : 0];
}

// Binds on the active unit and returns what the cache recorded there, with the target kept in the
// context field. Each edit ends with RestoreBinding, which looks the active unit up again, so that
// unit must not change in between.
GLBindingGLES GLWrapperGLES::BindForEdit(uint32_t name, uint32_t target)
{
    const uint32_t unit = m_Cache.activeUnit < kGLTextureUnits ? m_Cache.activeUnit : 0;
    const GLBindingGLES previous = {m_Cache.textureNames[unit], m_Cache.textureTargets[unit]};
    BindTexture(name, target);
    return previous;
}

void GLWrapperGLES::RestoreBinding(const GLBindingGLES& previous, uint32_t)
{
    const uint32_t unit = m_Cache.activeUnit < kGLTextureUnits ? m_Cache.activeUnit : 0;
    // The bind can be skipped only while the cache is valid; otherwise the recorded name says
    // nothing certain about GL's state and the bind is repeated.
    if (m_CacheValid && m_Cache.textureNames[unit] == previous.name)
        return;
    // A recorded target of 0 is not a GL target, so GL_TEXTURE_2D is used to bind the previous
    // name.
    BindTexture(previous.name, previous.context != 0 ? (uint32_t)previous.context : GL_TEXTURE_2D);
}

uint32_t GLWrapperGLES::GenTexture()
{
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    return name;
}

uint32_t GLWrapperGLES::CreateTexture(uint32_t target, int row, int mips, int width, int height, int depth)
{
    const uint32_t name = GenTexture();
    AllocateTextureStorage(name, target, row, mips, width, height, depth);
    return name;
}

// Returns how many mip levels are kept, which can be fewer than requested when the format has a
// minimum level size. The count is worked out first, so it is also returned when the texture
// already has immutable storage and nothing is allocated.
int GLWrapperGLES::AllocateTextureStorage(uint32_t name, uint32_t target, int row, int mips, int width, int height,
                                          int depth)
{
    const FormatRowGLES& format = GetFormatRow(row);
    const GraphicsCaps& caps = GetGraphicsCaps();
    int allocated = 1;
    if (mips >= 2)
    {
        // Here m is the smallest level size that is kept. The listed rows set it directly, some of
        // them depending on the target; the others use 4 or 1 according to their flag.
        int m;
        if (row == 50 || row == 51 || row == 54 || row == 55)
            m = 16;
        else if (row == 52 || row == 53 || row == 56 || row == 57)
            m = target == GL_TEXTURE_2D ? 8 : 16;
        else
            m = (format.flags & kFormatFlagMinimumMip4) ? 4 : 1;
        const int k = MipsOfSize(m);
        // Drops the levels smaller than m. A 256 texel texture with 9 mips and m = 4 has k = 3 and
        // keeps 7 levels, the last being 256 >> 6 = 4. With m = 1 the count stays as requested,
        // and a chain shorter than k keeps one level.
        allocated = mips < k ? 1 : mips - k + 1;
    }

    const GLBindingGLES previous = BindForEdit(name, target);
    bool immutable = false;
    // Immutable storage cannot be specified again, and GL would raise an error on the attempt, so
    // such a texture skips the whole setup.
    if (caps.gl.hasTextureStorage && gl.glGetTexParameteriv != nullptr)
    {
        GLint value = 0;
        gl.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &value);
        immutable = value == 1;
    }
    if (!immutable)
    {
        // GL's default minification filter expects mips, which would leave a single-level texture
        // incomplete and unusable for sampling.
        gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, allocated <= 1 ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
        gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (caps.gl.hasTextureBaseLevel)
            gl.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        // Completeness is judged up to this level, so levels that were dropped do not make the
        // texture incomplete.
        if (caps.hasMipMaxLevel)
            gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, allocated - 1);
        const bool compressed = (format.flags & kFormatFlagCompressed) != 0;
        if (format.flags & kFormatFlagStorage)
        {
            // The storage may hold the full requested count while the return value stays at the
            // reduced one. glTexStorage rejects zero levels, hence the floor of 1 below.
            const GLsizei levels = caps.gl.hasTextureMaxLevel ? mips : allocated;
            if (IsLayered(target))
                gl.glTexStorage3D(target, levels < 1 ? 1 : levels, format.internalFormat, width, height, depth);
            else
                gl.glTexStorage2D(target, levels < 1 ? 1 : levels, format.internalFormat, width, height);
        }
        else
        {
            // ES 2.0 requires the internal format of glTexImage2D to equal the pixel format, so
            // the sized format is used on the other levels only.
            const GLint internal = (GLint)(m_Level == kGLContextLevelES20 ? format.format : format.internalFormat);
            if (compressed)
            {
                if (target == GL_TEXTURE_CUBE_MAP)
                    for (int face = 0; face < 6; ++face)
                        gl.glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, format.internalFormat,
                                                  width, height, 0, 0, nullptr);
                else if (IsLayered(target))
                {
                    if (gl.glCompressedTexImage3D != nullptr)
                        gl.glCompressedTexImage3D(target, 0, format.internalFormat, width, height, depth, 0, 0, nullptr);
                }
                else
                    gl.glCompressedTexImage2D(target, 0, format.internalFormat, width, height, 0, 0, nullptr);
            }
            else if (target == GL_TEXTURE_CUBE_MAP)
            {
                // All six faces need an image of the same size, or the cube map is incomplete.
                for (int face = 0; face < 6; ++face)
                    gl.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internal, width, height, 0, format.format,
                                    format.type, nullptr);
            }
            else if (IsLayered(target))
                gl.glTexImage3D(target, 0, internal, width, height, depth, 0, format.format, format.type, nullptr);
            else
                gl.glTexImage2D(target, 0, internal, width, height, 0, format.format, format.type, nullptr);
            // The calls above define level 0 only. Generating the chain makes the other levels
            // exist, which later glTexSubImage3D uploads to uncompressed arrays depend on.
            if (mips >= 2)
                gl.glGenerateMipmap(target);
        }
    }
    RestoreBinding(previous, target);
    return allocated;
}

// Works on whatever texture is bound to target, so the caller must bind a new one first. The tile
// size is written out even when the size is then refused, which lets the caller see what would
// have fitted.
bool GLWrapperGLES::CreateSparseTexture(uint32_t target, int row, int mips, int width, int height, int* tileWidth,
                                        int* tileHeight, int* firstTailLevel)
{
    const FormatRowGLES& format = GetFormatRow(row);
    GLint tileX = 0, tileY = 0;
    if (gl.glGetInternalformativ != nullptr)
    {
        gl.glGetInternalformativ(target, format.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_EXT, 1, &tileX);
        gl.glGetInternalformativ(target, format.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_EXT, 1, &tileY);
    }
    if (tileWidth != nullptr)
        *tileWidth = tileX;
    if (tileHeight != nullptr)
        *tileHeight = tileY;
    auto refuses = [](GLint tile, int size) {
        if (tile == -1)
            return false;  // an all-ones extent always passes
        // Keeps the modulo below from dividing by zero. A tile of 0, which is also what remains
        // when the query is not available, refuses every size except 0.
        if (tile == 0)
            return size != 0;
        // With a tile of 128, a width of 512 passes, while 500 leaves a remainder of 116 and is
        // refused.
        return size % tile != 0;
    };
    if (refuses(tileX, width) || refuses(tileY, height))
    {
        core::string message = Format(
            "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; trying to "
            "create texture of size %ix%i",
            tileX, tileY, width, height);
        ErrorString(message.c_str());
        return false;
    }
    // The sparse flag has to be set before glTexStorage2D, because storage becomes immutable there
    // and the flag can no longer change.
    gl.glTexParameteri(target, GL_TEXTURE_SPARSE_EXT, 1);
    gl.glTexStorage2D(target, mips, format.internalFormat, width, height);
    GLint tail = 0;
    gl.glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_EXT, &tail);
    if (firstTailLevel != nullptr)
        *firstTailLevel = tail;
    // Levels from tail onwards are too small for whole pages and share the mip tail, which is
    // committed here so that they are backed by memory. The levels before it stay uncommitted
    // until CommitTexturePages is called for them.
    if (tail < mips)
    {
        // The extent is that of the first tail level: a width of 1024 with tail 4 gives 64. The
        // floor of 1 covers a side that has shifted down to 0.
        const int w = width >> tail, h = height >> tail;
        CommitTexturePages(target, tail, 0, 0, 0, w > 1 ? w : 1, h > 1 ? h : 1, 1, true);
    }
    return true;
}

// Applies to the texture currently bound to target and does nothing when the entry point is not
// loaded.
void GLWrapperGLES::CommitTexturePages(uint32_t target, int level, int x, int y, int z, int width, int height,
                                       int depth, bool commit)
{
    if (gl.glTexPageCommitment != nullptr)
        gl.glTexPageCommitment(target, level, x, y, z, width, height, depth, commit ? GL_TRUE : GL_FALSE);
}

// The texture only refers to the buffer's storage, so its texels are the buffer's contents and
// there is no upload through this wrapper's image calls.
void GLWrapperGLES::AttachTextureBuffer(uint32_t name, int row, uint32_t buffer)
{
    const GLBindingGLES previous = BindForEdit(name, GL_TEXTURE_BUFFER);
    if (gl.glTexBuffer != nullptr)
        gl.glTexBuffer(GL_TEXTURE_BUFFER, GetFormatRow(row).internalFormat, buffer);
    RestoreBinding(previous, GL_TEXTURE_BUFFER);
}

// Changes the texture bound to target, so the caller binds it first. Filter and wrap are clamped
// into their tables, while compare and decode values other than 0 and 1 leave the texture's
// current setting untouched.
void GLWrapperGLES::SetTextureSampling(uint32_t target, int filter, int wrap, int anisotropy, bool hasMips,
                                       int compare, float bias, int decode)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    filter = Clamp(filter, 0, 2);
    const uint32_t wrapMode = kWraps[Clamp(wrap, 0, 1)];
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, (GLint)wrapMode);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, (GLint)wrapMode);
    if (caps.has3DTextures)
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_R, (GLint)wrapMode);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, (GLint)kMagFilters[filter]);
    uint32_t minFilter = kMinFilters[filter][hasMips ? 1 : 0];
    if (minFilter == kGLUnsupportedEnum)
        minFilter = GL_LINEAR;  // trilinear without mips samples as bilinear
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, (GLint)minFilter);
    // An anisotropy of 0 or less keeps the existing value; a larger request is capped, so 16 with
    // a maximum of 8 sets 8.
    if (anisotropy > 0 && caps.hasAnisoFilter)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy < caps.maxAnisotropy ? anisotropy : caps.maxAnisotropy);
    if (caps.hasMipLevelBias && gl.glTexParameterf != nullptr)
        gl.glTexParameterf(target, GL_TEXTURE_LOD_BIAS_DESKTOP, bias);
    if (caps.hasShadowSamplers)
    {
        // A compare of 0 turns on depth comparison with less-or-equal, and 1 turns it off so that
        // the texture returns plain values.
        if (compare == 0)
        {
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (compare == 1)
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    if (caps.gl.hasSRGBDecode && (decode == 0 || decode == 1))
        gl.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, decode == 0 ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
}

void GLWrapperGLES::SetTextureSwizzle(uint32_t target, int swizzle)
{
    // The clamp keeps the index inside the nine rows: -1 uses row 0 and 12 uses row 8.
    const uint32_t* s = kSwizzles[Clamp(swizzle, 0, 8)];
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, (GLint)s[0]);
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, (GLint)s[1]);
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, (GLint)s[2]);
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, (GLint)s[3]);
}

// Writes one whole level. The face argument selects a cube face or, for array targets, the layer;
// size is read by the compressed paths alone. The texture is bound for the upload and the earlier
// binding is restored afterwards.
void GLWrapperGLES::UploadTextureImage(uint32_t name, uint32_t target, int face, int row, int level, int width,
                                       int height, int depth, int size, const void* data)
{
    const FormatRowGLES& format = GetFormatRow(row);
    const GLBindingGLES previous = BindForEdit(name, target);
    // The six face targets are consecutive enums, so face 2 becomes GL_TEXTURE_CUBE_MAP_POSITIVE_X
    // + 2. Binding still uses the cube map target itself.
    const uint32_t uploadTarget = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
    const bool compressed = (format.flags & kFormatFlagCompressed) != 0;
    const bool arrays = target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
    const GLint internal = (GLint)(m_Level == kGLContextLevelES20 ? format.format : format.internalFormat);
    // Arrays are filled layer by layer with face as the z offset, so the level must already exist;
    // specifying it anew would discard the other layers.
    if (compressed && arrays)
        gl.glCompressedTexSubImage3D(uploadTarget, level, 0, 0, face, width, height, depth, format.internalFormat, size,
                                     data);
    else if (format.flags & kFormatFlagStorage)
    {
        // Levels made by glTexStorage cannot be redefined, so this branch writes into them with
        // sub-image calls. Textures without such storage have the level specified together with
        // its data further down.
        if (compressed)
            gl.glCompressedTexSubImage2D(uploadTarget, level, 0, 0, width, height, format.internalFormat, size, data);
        else if (target == GL_TEXTURE_3D)
            gl.glTexSubImage3D(uploadTarget, level, 0, 0, 0, width, height, depth, format.format, format.type, data);
        else if (arrays)
            gl.glTexSubImage3D(uploadTarget, level, 0, 0, face, width, height, depth, format.format, format.type, data);
        else
            gl.glTexSubImage2D(uploadTarget, level, 0, 0, width, height, format.format, format.type, data);
    }
    else if (compressed)
        gl.glCompressedTexImage2D(uploadTarget, level, format.internalFormat, width, height, 0, size, data);
    else if (target == GL_TEXTURE_3D)
        gl.glTexImage3D(uploadTarget, level, internal, width, height, depth, 0, format.format, format.type, data);
    else if (arrays)
        gl.glTexSubImage3D(uploadTarget, level, 0, 0, face, width, height, depth, format.format, format.type, data);
    else
        gl.glTexImage2D(uploadTarget, level, internal, width, height, 0, format.format, format.type, data);
    RestoreBinding(previous, target);
}

// Replaces a region of a level that must already exist. For compressed formats GL expects the
// offsets to lie on block boundaries, and size must match the region's block data.
void GLWrapperGLES::UploadTextureSubImage(uint32_t name, uint32_t target, int row, int level, int x, int y, int z,
                                          int width, int height, int depth, int size, const void* data)
{
    const FormatRowGLES& format = GetFormatRow(row);
    const GLBindingGLES previous = BindForEdit(name, target);
    if (format.flags & kFormatFlagCompressed)
        gl.glCompressedTexSubImage2D(target, level, x, y, width, height, format.internalFormat, size, data);
    else if (target == GL_TEXTURE_3D)
        gl.glTexSubImage3D(target, level, x, y, z, width, height, depth, format.format, format.type, data);
    else
        gl.glTexSubImage2D(target, level, x, y, width, height, format.format, format.type, data);
    RestoreBinding(previous, target);
}

// Derives the smaller levels from the base level, so it has to run after the base level is
// uploaded and again whenever that changes.
void GLWrapperGLES::GenerateMipmaps(uint32_t name, uint32_t target)
{
    const GLBindingGLES previous = BindForEdit(name, target);
    gl.glGenerateMipmap(target);
    RestoreBinding(previous, target);
}

// Unbinds the texture from every cached unit before deleting it. GL may hand the freed name out
// again, and a leftover cache entry would then take the new texture for the old one.
void GLWrapperGLES::DeleteTexture(uint32_t& name)
{
    if (name == 0 || name == kGLInvalidName)
        return;
    const uint32_t active = m_Cache.activeUnit;
    // The device may report more units than the cache has entries, so the loop is held to
    // kGLTextureUnits.
    const int units = Clamp(GetGraphicsCaps().maxTextureUnits, 0, kGLTextureUnits);
    bool changed = false;
    for (int unit = 0; unit < units; ++unit)
        if (m_Cache.textureNames[unit] == name)
        {
            BindTextureOnUnit((uint32_t)unit, 0, m_Cache.textureTargets[unit]);
            changed = true;
        }
    // Puts back the unit that was active on entry, since unbinding works on other units. With an
    // invalid cache this is done even if nothing was unbound.
    if ((changed || !m_CacheValid) && active < kGLTextureUnits)
        ActiveTexture(active);
    gl.glDeleteTextures(1, &name);
    name = kGLInvalidName;
}

// Normalises its arguments as SetTextureSampling does, but stores the state in a sampler object,
// which overrides the texture's own parameters on the unit where it is bound.
uint32_t GLWrapperGLES::CreateSampler(int filter, int wrap, int anisotropy)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLuint sampler = 0;
    gl.glGenSamplers(1, &sampler);
    filter = Clamp(filter, 0, 2);
    const GLint wrapMode = (GLint)kWraps[Clamp(wrap, 0, 1)];
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrapMode);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrapMode);
    if (caps.has3DTextures)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrapMode);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, (GLint)kMagFilters[filter]);
    // Column 0 holds the filters without mips, so this sampler reads the base level; filter 2
    // falls back to GL_LINEAR.
    const uint32_t minFilter = kMinFilters[filter][0];
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, (GLint)(minFilter == kGLUnsupportedEnum ? GL_LINEAR : minFilter));
    if (anisotropy > 0 && caps.hasAnisoFilter)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                               anisotropy < caps.maxAnisotropy ? anisotropy : caps.maxAnisotropy);
    return sampler;
}

void GLWrapperGLES::DeleteSampler(uint32_t& sampler)
{
    if (sampler == 0 || sampler == kGLInvalidName)
        return;
    gl.glDeleteSamplers(1, &sampler);
    sampler = kGLInvalidName;
}

// Issues one copy per element and mip, so 6 elements with 3 mips make 18 calls. GL copies the
// texels without conversion, so the two formats must be compatible. Without copy-image support
// nothing is copied and the caller gets no signal.
void GLWrapperGLES::CopyTextureImage(uint32_t source, uint32_t sourceTarget, uint32_t destination,
                                     uint32_t destinationTarget, int sourceMip, int destinationMip, int sourceElement,
                                     int destinationElement, int sourceX, int sourceY, int destinationX,
                                     int destinationY, int width, int height, int depth, int elements, int mips)
{
    if (g_GraphicsCapsGL == nullptr || !g_GraphicsCapsGL->hasCopyImage || gl.glCopyImageSubData == nullptr)
        return;
    // Only a 3D destination has a depth that shrinks with the mip level; for other targets each
    // call copies a single layer and the element index moves to the next.
    const bool volume = destinationTarget == GL_TEXTURE_3D;
    for (int i = 0; i < elements; ++i)
        for (int j = 0; j < mips; ++j)
        {
            auto halve = [j](int extent) {
                // Mip extents halve per level but stay at least 1: a width of 8 gives 8, 4, 2, 1
                // and then 1 again.
                const int value = extent >> j;
                return value > 1 ? value : 1;
            };
            gl.glCopyImageSubData(source, sourceTarget, sourceMip + j, sourceX, sourceY, sourceElement + i, destination,
                                  destinationTarget, destinationMip + j, destinationX, destinationY,
                                  destinationElement + i, halve(width), halve(height), volume ? halve(depth) : 1);
        }
}
