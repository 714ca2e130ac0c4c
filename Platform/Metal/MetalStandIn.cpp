/*
 * Stands in for Metal without a GPU: resources live in ordinary memory, encoders write down their
 * calls as text, and pipelines are checked but draw nothing. Clears, stores and blits change
 * memory as soon as they are encoded, on the calling thread. Compute dispatches are instead stored
 * in the command buffer and run after its commit, on one simulator thread per device, by kernels
 * registered under the function's name. That thread also runs the scheduled and completed
 * handlers, and through them the presents. Objects are reference counted: New functions hand the
 * caller a reference, Make functions an autoreleased object.
 */
#include "Platform/Metal/MetalStandIn.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Threads/Thread.h"

namespace mtl
{
    // [SECTION] Pixel formats
    namespace
    {
        // Each row gives the format, the bytes of one block, the block's width and height in
        // pixels, the number of channels, the kind and whether it can be a render target. For
        // plain formats a block is one pixel. A 10 pixel wide ASTC 8x8 level needs two blocks, so
        // its rows take 32 bytes.
        const PixelFormatInfo kFormats[] = {
            {kPixelFormatA8Unorm, 1, 1, 1, 1, kKindUnorm8, true},
            {kPixelFormatR8Unorm, 1, 1, 1, 1, kKindUnorm8, true},
            {kPixelFormatR16Float, 2, 1, 1, 1, kKindFloat16, true},
            {kPixelFormatRG8Unorm, 2, 1, 1, 2, kKindUnorm8, true},
            {kPixelFormatR32Float, 4, 1, 1, 1, kKindFloat32, true},
            {kPixelFormatRG16Float, 4, 1, 1, 2, kKindFloat16, true},
            {kPixelFormatRGBA8Unorm, 4, 1, 1, 4, kKindUnorm8, true},
            {kPixelFormatRGBA8Unorm_sRGB, 4, 1, 1, 4, kKindUnorm8, true},
            {kPixelFormatBGRA8Unorm, 4, 1, 1, 4, kKindUnorm8, true},
            {kPixelFormatBGRA8Unorm_sRGB, 4, 1, 1, 4, kKindUnorm8, true},
            {kPixelFormatRGB10A2Unorm, 4, 1, 1, 4, kKindPacked, true},
            {kPixelFormatRG32Float, 8, 1, 1, 2, kKindFloat32, true},
            {kPixelFormatRGBA16Float, 8, 1, 1, 4, kKindFloat16, true},
            {kPixelFormatRGBA32Float, 16, 1, 1, 4, kKindFloat32, true},
            {kPixelFormatPVRTC_RGBA_4BPP, 8, 4, 4, 4, kKindCompressed, false},
            {kPixelFormatETC2_RGB8, 8, 4, 4, 3, kKindCompressed, false},
            {kPixelFormatASTC_4x4_LDR, 16, 4, 4, 4, kKindCompressed, false},
            {kPixelFormatASTC_8x8_LDR, 16, 8, 8, 4, kKindCompressed, false},
            {kPixelFormatDepth32Float, 4, 1, 1, 1, kKindDepth, true},
            {kPixelFormatStencil8, 1, 1, 1, 1, kKindStencil, true},
            // Depth at byte 0, stencil at byte 4.
            {kPixelFormatDepth32Float_Stencil8, 8, 1, 1, 2, kKindDepthStencil, true},
        };

        core::string Format(const char* format, va_list args)
        {
            // Text longer than 511 characters is cut. The argument list is used up by this call,
            // so the caller may only end it afterwards.
            char buffer[512];
            vsnprintf(buffer, sizeof(buffer), format, args);
            return core::string(buffer);
        }

        // Declared apart from its definition to carry the attribute, which makes the compiler
        // check the arguments against the format text.
        core::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
        core::string Printf(const char* format, ...)
        {
            va_list args;
            va_start(args, format);
            core::string text = Format(format, args);
            va_end(args);
            return text;
        }
    }

    // Null for a format that is not in the table. NewTexture and NewTextureView refuse such
    // formats, which is why code that already holds a Texture uses the answer without a check.
    const PixelFormatInfo* GetPixelFormatInfo(uint64_t format)
    {
        for (const PixelFormatInfo& info : kFormats)
            if (info.format == format)
                return &info;
        return nullptr;
    }

    bool IsDepthFormat(uint64_t format)
    {
        const PixelFormatInfo* info = GetPixelFormatInfo(format);
        // A combined depth and stencil format counts as depth here and as stencil in the function
        // below, so it can be bound to either attachment.
        return info != nullptr && (info->kind == kKindDepth || info->kind == kKindDepthStencil);
    }

    bool IsStencilFormat(uint64_t format)
    {
        const PixelFormatInfo* info = GetPixelFormatInfo(format);
        return info != nullptr && (info->kind == kKindStencil || info->kind == kKindDepthStencil);
    }

    // Compares the dotted parts as numbers, so "10.0" is at least "9.3" although it sorts lower as
    // text. A part that is missing reads as 0: "9" is at least "9.0". Null is treated as empty
    // text, that is as version 0.
    bool SystemVersionAtLeast(const char* version, const char* wanted)
    {
        const char* a = version != nullptr ? version : "";
        const char* b = wanted != nullptr ? wanted : "";
        while (*a != '\0' || *b != '\0')
        {
            char* endA = nullptr;
            char* endB = nullptr;
            const long partA = strtol(a, &endA, 10);
            const long partB = strtol(b, &endB, 10);
            if (partA != partB)
                return partA > partB;
            a = *endA == '.' ? endA + 1 : endA;
            b = *endB == '.' ? endB + 1 : endB;
            if (endA == a && endB == b && *a == '\0' && *b == '\0')
                break;
            // A tail that is not a number, such as a letter after the last digit, is dropped.
            // Parsing would give 0 there without moving forward, and the loop would not end.
            if (*a != '\0' && (*a < '0' || *a > '9'))
                a = "";
            if (*b != '\0' && (*b < '0' || *b > '9'))
                b = "";
        }
        return true;
    }

    // [SECTION] Resources
    void Resource::SetLabel(const char* label) { m_Label = label != nullptr ? label : ""; }

    // Holds the bytes that a texture shares with the views made from it. It keeps the full
    // descriptor it was created with, while each Texture has its own narrower one, and it lives
    // until the last of them releases it.
    class TextureStorage : public objc::Object
    {
    public:
        TextureStorage(const TextureDescriptor& desc, const PixelFormatInfo& info) : desc(desc), info(info)
        {
            // A cube has six slices per array element, so an array of 2 cubes has 12. A 3D texture
            // has one slice, with its depth inside the level's bytes.
            slices = desc.textureType == kTextureCube ? 6 * desc.arrayLength
                     : desc.textureType == kTexture3D ? 1
                                                      : desc.arrayLength;
            // Levels are stored slice by slice. With 3 mip levels, level 1 of slice 2 is entry 2 *
            // 3 + 1 = 7. All bytes start at zero.
            levels.resize((size_t)slices * desc.mipmapLevelCount);
            for (uint32_t s = 0; s < slices; ++s)
                for (uint32_t l = 0; l < desc.mipmapLevelCount; ++l)
                    levels[(size_t)s * desc.mipmapLevelCount + l].assign(LevelSize(l), 0);
        }
        // Halves per level, rounding down, and stops at 1: a size of 5 gives 5, 2, 1, 1.
        uint32_t Dim(uint32_t size, uint32_t level) const { return std::max(1u, size >> level); }
        size_t RowBytes(uint32_t level) const
        {
            // Rounds up to whole blocks. A width of 10 in blocks 4 pixels wide and 8 bytes large
            // gives 3 blocks, 24 bytes.
            return (size_t)((Dim(desc.width, level) + info.blockWidth - 1) / info.blockWidth) * info.bytesPerBlock;
        }
        size_t Rows(uint32_t level) const { return (Dim(desc.height, level) + info.blockHeight - 1) / info.blockHeight; }
        uint32_t Depth(uint32_t level) const { return desc.textureType == kTexture3D ? Dim(desc.depth, level) : 1; }
        size_t LevelSize(uint32_t level) const { return RowBytes(level) * Rows(level) * Depth(level); }
        std::vector<uint8_t>* Level(uint32_t level, uint32_t slice)
        {
            // These limits are those of the whole storage. A view's tighter limits are checked in
            // Texture::LevelBytes before this is reached.
            if (level >= desc.mipmapLevelCount || slice >= slices)
                return nullptr;
            return &levels[(size_t)slice * desc.mipmapLevelCount + level];
        }

        TextureDescriptor desc;
        PixelFormatInfo info;
        uint32_t slices;
        std::vector<std::vector<uint8_t>> levels;
    };

    Texture::Texture(Device* device, const TextureDescriptor& desc, TextureStorage* storage, uint32_t levelBase,
                     uint32_t sliceBase)
        : Resource(device), m_Desc(desc), m_Storage(objc::Retain(storage)), m_LevelBase(levelBase), m_SliceBase(sliceBase)
    {
    }

    // Gives back the reference taken in the constructor; the bytes go with the last texture or
    // view that used them.
    Texture::~Texture() { objc::Release(m_Storage); }

    uint32_t Texture::GetSliceCount() const
    {
        // Counts the slices of this texture or view by its own descriptor, which can be fewer than
        // the storage holds.
        if (m_Desc.textureType == kTextureCube)
            return 6 * m_Desc.arrayLength;
        return m_Desc.textureType == kTexture3D ? 1 : m_Desc.arrayLength;
    }

    // Levels are counted from the view's first level, but the size comes from the storage's full
    // width. For a storage 64 wide, level 0 of a view that starts at level 2 is 16 wide.
    uint32_t Texture::GetLevelWidth(uint32_t level) const { return m_Storage->Dim(m_Storage->desc.width, level + m_LevelBase); }
    uint32_t Texture::GetLevelHeight(uint32_t level) const { return m_Storage->Dim(m_Storage->desc.height, level + m_LevelBase); }

    size_t Texture::GetLevelByteSize(uint32_t level) const
    {
        // A level outside the view has size 0, so loops over its pixels do nothing.
        if (level >= m_Desc.mipmapLevelCount)
            return 0;
        return m_Storage->LevelSize(level + m_LevelBase);
    }

    uint8_t* Texture::LevelBytes(uint32_t level, uint32_t slice)
    {
        // Checked against the view before the bases are added. Without this a view could reach
        // levels or slices that exist in the storage but do not belong to it.
        if (level >= m_Desc.mipmapLevelCount || slice >= GetSliceCount())
            return nullptr;
        std::vector<uint8_t>* bytes = m_Storage->Level(level + m_LevelBase, slice + m_SliceBase);
        return bytes != nullptr ? bytes->data() : nullptr;
    }

    const uint8_t* Texture::LevelBytes(uint32_t level, uint32_t slice) const
    {
        // Casting const away is harmless to the object, because the other overload just looks the
        // pointer up and changes nothing.
        return const_cast<Texture*>(this)->LevelBytes(level, slice);
    }

    namespace
    {
        // Byte ranges of a region inside a level: false when it falls outside.
        struct RegionRows
        {
            // rowBytes is what is copied per row and rowPitch the distance between rows in the
            // level; they differ when the region is narrower than the level. imagePitch is the
            // size of one depth image, and rows counts rows of blocks, not of pixels.
            size_t rowBytes, firstByte, rowPitch, rows, imagePitch, depth, firstImage;
        };
        // Takes a level of the storage, not of a view, so callers add their level base first.
        // Example with 4x4 blocks of 8 bytes and a width of 16: the row pitch is 32, and a 4x4
        // region at x 8, y 4 starts at byte 1 * 32 + 2 * 8 = 48 and covers one row of 8 bytes.
        bool ComputeRegionRows(const TextureStorage& storage, uint32_t level, const Region& region, RegionRows& out)
        {
            const PixelFormatInfo& info = storage.info;
            const uint32_t width = storage.Dim(storage.desc.width, level);
            const uint32_t height = storage.Dim(storage.desc.height, level);
            const uint32_t depth = storage.Depth(level);
            // The sums are made in 64 bits, so a large offset plus a size cannot wrap round and
            // seem to fit. Empty regions are refused as well.
            if ((uint64_t)region.x + region.width > width || (uint64_t)region.y + region.height > height ||
                (uint64_t)region.z + region.depth > depth || region.width == 0 || region.height == 0 || region.depth == 0)
                return false;
            // A region has to start on a block corner. Its size may end inside a block, as the
            // sizes below are rounded up to whole blocks.
            if (region.x % info.blockWidth != 0 || region.y % info.blockHeight != 0)
                return false;
            out.rowPitch = storage.RowBytes(level);
            out.rowBytes = (size_t)((region.width + info.blockWidth - 1) / info.blockWidth) * info.bytesPerBlock;
            out.firstByte = (size_t)(region.y / info.blockHeight) * out.rowPitch + (size_t)(region.x / info.blockWidth) * info.bytesPerBlock;
            out.rows = (region.height + info.blockHeight - 1) / info.blockHeight;
            out.imagePitch = out.rowPitch * storage.Rows(level);
            out.depth = region.depth;
            out.firstImage = region.z;
            return true;
        }
    }

    // Copies rows of blocks from the caller's memory into the texture. The source rows lie
    // bytesPerRow apart, which may be more than is copied, and depth images follow each other
    // without a gap. On any mismatch it reports an error and leaves the texture unchanged.
    void Texture::ReplaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow)
    {
        uint8_t* base = LevelBytes(level, slice);
        RegionRows rows;
        // LevelBytes takes the view's level and adds the base itself, while ComputeRegionRows
        // needs it added here. Mixing the two up would test a view's region against the size of
        // the wrong level.
        if (base == nullptr || bytes == nullptr || !ComputeRegionRows(*m_Storage, level + m_LevelBase, region, rows) ||
            bytesPerRow < rows.rowBytes)
        {
            ErrorString("Metal stand-in: replaceRegion outside the texture");
            return;
        }
        const uint8_t* source = static_cast<const uint8_t*>(bytes);
        for (size_t z = 0; z < rows.depth; ++z)
            for (size_t r = 0; r < rows.rows; ++r)
                memcpy(base + (rows.firstImage + z) * rows.imagePitch + rows.firstByte + r * rows.rowPitch,
                       source + (z * rows.rows + r) * bytesPerRow, rows.rowBytes);
    }

    // The mirror of ReplaceRegion, with the same checks and the same layout in the caller's
    // memory. When it fails, the destination is left as it was.
    void Texture::GetBytes(void* bytes, size_t bytesPerRow, const Region& region, uint32_t level, uint32_t slice) const
    {
        const uint8_t* base = LevelBytes(level, slice);
        RegionRows rows;
        if (base == nullptr || bytes == nullptr || !ComputeRegionRows(*m_Storage, level + m_LevelBase, region, rows) ||
            bytesPerRow < rows.rowBytes)
        {
            ErrorString("Metal stand-in: getBytes outside the texture");
            return;
        }
        uint8_t* destination = static_cast<uint8_t*>(bytes);
        for (size_t z = 0; z < rows.depth; ++z)
            for (size_t r = 0; r < rows.rows; ++r)
                memcpy(destination + (z * rows.rows + r) * bytesPerRow,
                       base + (rows.firstImage + z) * rows.imagePitch + rows.firstByte + r * rows.rowPitch, rows.rowBytes);
    }

    // Makes a texture over part of the same bytes, so a write through either is seen through the
    // other. The caller owns the result, and the view keeps the storage alive even if this texture
    // is released first.
    Texture* Texture::NewTextureView(uint64_t format, uint32_t firstLevel, uint32_t levelCount, uint32_t firstSlice,
                                     uint32_t sliceCount)
    {
        const PixelFormatInfo* info = GetPixelFormatInfo(format);
        const PixelFormatInfo& own = m_Storage->info;
        // The bytes are reinterpreted and not converted, so both formats must have the same block
        // size and shape. RGBA8 viewed as its sRGB variant passes; RGBA8 viewed as RGBA16Float has
        // 4 bytes against 8 and is refused. Empty ranges and ranges beyond this texture are
        // refused too.
        if (info == nullptr || info->bytesPerBlock != own.bytesPerBlock || info->blockWidth != own.blockWidth ||
            info->blockHeight != own.blockHeight || levelCount == 0 || sliceCount == 0 ||
            (uint64_t)firstLevel + levelCount > m_Desc.mipmapLevelCount || (uint64_t)firstSlice + sliceCount > GetSliceCount())
        {
            ErrorString("Metal stand-in: texture view outside the texture or of an incompatible format");
            return nullptr;
        }
        TextureDescriptor desc = m_Desc;
        desc.pixelFormat = format;
        // The view's descriptor starts at the size of its first level, so to its users it looks
        // like a texture of its own.
        desc.width = GetLevelWidth(firstLevel);
        desc.height = GetLevelHeight(firstLevel);
        desc.mipmapLevelCount = levelCount;
        // Six slices of a cube stay a cube; any other number becomes a 2D texture or a 2D array.
        if (desc.textureType == kTextureCube && sliceCount != 6)
            desc.textureType = sliceCount == 1 ? kTexture2D : kTexture2DArray;
        desc.arrayLength = desc.textureType == kTextureCube ? 1 : sliceCount;
        // Bases add up when a view is made from a view: level 1 of a view that itself starts at
        // level 2 is level 3 of the storage.
        return new Texture(m_Device, desc, m_Storage, m_LevelBase + firstLevel, m_SliceBase + firstSlice);
    }

    // [SECTION] Libraries
    namespace
    {
        bool IsIdentChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
    }

    Library::Library(Device* device, const core::string& source, const CompileOptions& options)
        : m_Device(device), m_Source(source), m_Options(options)
    {
        // Functions are declared as "<vertex|fragment|kernel> <return type> <name>(": the
        // name is the last identifier before the parenthesis.
        const char* text = m_Source.c_str();
        // The source is not compiled, just searched for entry points. Each whole word is compared
        // with the three qualifiers, and names and types are stored at the same index of two
        // lists.
        const size_t length = m_Source.size();
        static const struct { const char* word; FunctionType type; } kQualifiers[] = {
            {"vertex", kFunctionVertex}, {"fragment", kFunctionFragment}, {"kernel", kFunctionKernel}};
        for (size_t i = 0; i < length;)
        {
            if (!IsIdentChar(text[i]))
            {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < length && IsIdentChar(text[end]))
                ++end;
            for (const auto& qualifier : kQualifiers)
            {
                const size_t wordLength = strlen(qualifier.word);
                // The length has to match too, so "vertex_id" in an attribute is not taken for the
                // qualifier "vertex".
                if (end - i != wordLength || strncmp(text + i, qualifier.word, wordLength) != 0)
                    continue;
                size_t p = end;
                size_t nameStart = 0, nameEnd = 0;
                // Runs to the opening parenthesis and remembers the last word passed. In "vertex
                // VertexOut main_vs(" it first holds VertexOut and ends with main_vs. A semicolon
                // or brace on the way means that no function is declared here.
                while (p < length && text[p] != '(' && text[p] != ';' && text[p] != '{')
                {
                    if (IsIdentChar(text[p]))
                    {
                        nameStart = p;
                        while (p < length && IsIdentChar(text[p]))
                            ++p;
                        nameEnd = p;
                    }
                    else
                        ++p;
                }
                if (p < length && text[p] == '(' && nameEnd > nameStart)
                {
                    m_Names.push_back(core::string(text + nameStart, nameEnd - nameStart));
                    m_Types.push_back(qualifier.type);
                }
            }
            // Goes on right after the word and not after the function's name, so the words of the
            // declaration are themselves looked at again.
            i = end;
        }
    }

    Function* Library::NewFunctionWithName(const objc::String* name)
    {
        if (name == nullptr)
            return nullptr;
        // The first function of that name wins. The result is a new object owned by the caller, so
        // asking twice gives two objects; an unknown name gives null.
        for (size_t i = 0; i < m_Names.size(); ++i)
            if (m_Names[i] == name->GetText())
                return new Function(m_Device, m_Names[i], m_Types[i]);
        return nullptr;
    }

    // [SECTION] States and descriptors
    void VertexDescriptor::SetAttribute(int index, uint32_t format, uint32_t offset, uint32_t bufferIndex)
    {
        // An index outside the table is ignored without a message, so the attribute stays unused
        // and pipeline creation passes over it.
        if (index < 0 || index >= kMaxVertexAttributes)
            return;
        attributes[index] = VertexAttributeDescriptor{true, format, offset, bufferIndex};
    }

    void VertexDescriptor::SetLayout(int index, uint32_t stride, uint32_t stepFunction, uint32_t stepRate)
    {
        if (index < 0 || index >= kMaxBufferBindings)
            return;
        // Marks the layout as used. A pipeline is refused if one of its attributes reads a buffer
        // whose layout was not set here.
        layouts[index] = VertexBufferLayoutDescriptor{true, stride, stepFunction, stepRate};
    }

    // Copying the descriptor copies just the function pointers, so the state takes its own
    // references and the caller may release the functions once the pipeline exists.
    RenderPipelineState::RenderPipelineState(const RenderPipelineDescriptor& desc) : m_Desc(desc)
    {
        objc::Retain(m_Desc.vertexFunction);
        objc::Retain(m_Desc.fragmentFunction);
    }

    RenderPipelineState::~RenderPipelineState()
    {
        objc::Release(m_Desc.vertexFunction);
        objc::Release(m_Desc.fragmentFunction);
    }

    ComputePipelineState::ComputePipelineState(Function* function, uint32_t maxThreads)
        : m_Function(objc::Retain(function)), m_MaxThreads(maxThreads)
    {
    }

    ComputePipelineState::~ComputePipelineState() { objc::Release(m_Function); }

    // [SECTION] Render passes
    namespace
    {
        // Clamps to 0 to 1 and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
        uint8_t ToUnorm8(double value)
        {
            const double clamped = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
            return (uint8_t)(clamped * 255.0 + 0.5);
        }

        // One pixel of the clear colour in the format.
        void EncodeClearColor(const PixelFormatInfo& info, const double color[4], uint8_t* out)
        {
            // Zeroed first, so a kind without a case below, such as depth, comes out as all zero
            // bytes. The buffer passed in must have room for the format's pixel, at most 16 bytes
            // among the renderable formats.
            memset(out, 0, info.bytesPerBlock);
            // For BGRA the first and third channels trade places: byte 0 takes the blue value,
            // color[2]. Alpha stays at byte 3.
            const bool bgra = info.format == kPixelFormatBGRA8Unorm || info.format == kPixelFormatBGRA8Unorm_sRGB;
            switch (info.kind)
            {
                case kKindUnorm8:
                    // The one channel of this format is alpha, so it takes the fourth component
                    // and not the first.
                    if (info.format == kPixelFormatA8Unorm)
                        out[0] = ToUnorm8(color[3]);
                    else
                        for (int c = 0; c < info.channels; ++c)
                            out[c] = ToUnorm8(color[bgra && c < 3 ? 2 - c : c]);
                    break;
                case kKindFloat16:
                    for (int c = 0; c < info.channels; ++c)
                    {
                        const uint16_t h = FloatToHalfRound((float)color[c]);
                        memcpy(out + 2 * c, &h, 2);
                    }
                    break;
                case kKindFloat32:
                    for (int c = 0; c < info.channels; ++c)
                    {
                        const float f = (float)color[c];
                        memcpy(out + 4 * c, &f, 4);
                    }
                    break;
                case kKindPacked:
                {
                    // Red fills the lowest 10 bits, green and blue the next ones, and alpha the
                    // top 2. Opaque green is 1023 << 10 together with 3 << 30.
                    uint32_t v = 0;
                    for (int c = 0; c < 3; ++c)
                        v |= (uint32_t)(std::min(std::max(color[c], 0.0), 1.0) * 1023.0 + 0.5) << (10 * c);
                    v |= (uint32_t)(std::min(std::max(color[3], 0.0), 1.0) * 3.0 + 0.5) << 30;
                    memcpy(out, &v, 4);
                    break;
                }
                default:
                    break;
            }
        }

        // Part of each pixel an attachment covers: depth of a combined format is bytes 0-3,
        // its stencil byte 4.
        void PartOf(const PixelFormatInfo& info, bool stencilPart, size_t& offset, size_t& size)
        {
            offset = 0;
            size = info.bytesPerBlock;
            if (info.kind == kKindDepthStencil)
            {
                offset = stencilPart ? 4 : 0;
                size = stencilPart ? 1 : 4;
            }
        }

        // Writes size bytes at partOffset in every pixel and leaves the rest of the pixel alone.
        // For the stencil part of a combined format the pixel size is 8, so bytes 4, 12, 20 and so
        // on are written and the depth beside them survives.
        void FillPixels(Texture* texture, uint32_t level, uint32_t slice, size_t partOffset, const uint8_t* pixel,
                        size_t size, size_t pixelSize)
        {
            uint8_t* bytes = texture->LevelBytes(level, slice);
            if (bytes == nullptr)
                return;
            const size_t total = texture->GetLevelByteSize(level);
            for (size_t at = 0; at + pixelSize <= total; at += pixelSize)
                memcpy(bytes + at + partOffset, pixel, size);
        }

        // Overwrites contents that a pass leaves undefined with a fixed byte pattern, so that
        // reading them later shows up instead of returning the old picture.
        void Poison(Texture* texture, uint32_t level, uint32_t slice, bool stencilPart)
        {
            const PixelFormatInfo* info = GetPixelFormatInfo(texture->GetPixelFormat());
            size_t offset, size;
            PartOf(*info, stencilPart, offset, size);
            uint8_t pixel[16];
            memset(pixel, kPoisonByte, sizeof(pixel));
            FillPixels(texture, level, slice, offset, pixel, size, info->bytesPerBlock);
        }

        // The storage has one sample per pixel whatever the sample count, so resolving is a plain
        // copy. Both levels need the same pixel size and the same total size. Of a combined format
        // just the depth or the stencil bytes are copied.
        void Resolve(const AttachmentDescriptor& a, bool stencilPart)
        {
            if (a.resolveTexture == nullptr)
            {
                ErrorString("Metal stand-in: resolve store action without a resolve texture");
                return;
            }
            const uint8_t* source = a.texture->LevelBytes(a.level, a.slice);
            uint8_t* destination = a.resolveTexture->LevelBytes(a.resolveLevel, a.resolveSlice);
            const PixelFormatInfo* from = GetPixelFormatInfo(a.texture->GetPixelFormat());
            const PixelFormatInfo* to = GetPixelFormatInfo(a.resolveTexture->GetPixelFormat());
            if (source == nullptr || destination == nullptr || from->bytesPerBlock != to->bytesPerBlock ||
                a.texture->GetLevelByteSize(a.level) != a.resolveTexture->GetLevelByteSize(a.resolveLevel))
            {
                ErrorString("Metal stand-in: resolve texture does not match its attachment");
                return;
            }
            size_t offset, size;
            PartOf(*from, stencilPart, offset, size);
            const size_t total = a.texture->GetLevelByteSize(a.level);
            for (size_t at = 0; at + from->bytesPerBlock <= total; at += from->bytesPerBlock)
                memcpy(destination + at + offset, source + at + offset, size);
        }

        // Works out what the pass starts with: a clear writes the pixel, "don't care" poisons, and
        // any other action leaves the old contents. An attachment without a texture is skipped.
        void ApplyLoad(const AttachmentDescriptor& a, const uint8_t* clearPixel, bool stencilPart)
        {
            if (a.texture == nullptr)
                return;
            const PixelFormatInfo* info = GetPixelFormatInfo(a.texture->GetPixelFormat());
            size_t offset, size;
            PartOf(*info, stencilPart, offset, size);
            if (a.loadAction == kLoadClear)
                FillPixels(a.texture, a.level, a.slice, offset, clearPixel, size, info->bytesPerBlock);
            else if (a.loadAction == kLoadDontCare)
                Poison(a.texture, a.level, a.slice, stencilPart);
        }

        // Decides what is left after the pass. The contents stay when they are stored, and are
        // poisoned when they are not.
        void ApplyStore(const AttachmentDescriptor& a, bool stencilPart)
        {
            if (a.texture == nullptr)
                return;
            switch (a.storeAction)
            {
                case kStoreStore:
                    break;
                case kStoreMultisampleResolve:
                    // The resolve has to come before the poison, or the poisoned pixels would be
                    // copied into the resolve texture.
                    Resolve(a, stencilPart);
                    Poison(a.texture, a.level, a.slice, stencilPart);
                    break;
                case kStoreStoreAndMultisampleResolve:
                    Resolve(a, stencilPart);
                    break;
                // Every action not named above counts as not storing, so the attachment's contents
                // are lost.
                default:
                    Poison(a.texture, a.level, a.slice, stencilPart);
                    break;
            }
        }
    }

    // [SECTION] Command buffers and encoders
    CommandEncoder::CommandEncoder(CommandBuffer* commandBuffer)
        : m_CommandBuffer(objc::Retain(commandBuffer)), m_Open(true)
    {
        // While this is set the command buffer opens no second encoder, and a commit raises an
        // assertion. EndEncoding clears it.
        commandBuffer->m_EncoderOpen = true;
    }

    // An encoder dropped while open is reported and then closed, so the command buffer does not
    // stay blocked. The base version is called by name because the derived part is already
    // destroyed at this point, so a render pass that ends this way applies no loads or stores.
    CommandEncoder::~CommandEncoder()
    {
        if (m_Open)
        {
            ErrorString("Metal stand-in: command encoder released without endEncoding");
            CommandEncoder::EndEncoding();
        }
    }

    void CommandEncoder::EndEncoding()
    {
        if (!m_Open)
        {
            ErrorString("Metal stand-in: endEncoding on a closed encoder");
            return;
        }
        // The closing call is recorded before the log is handed over, so it is part of it. The
        // device is reached through the command buffer, which is why the reference is given up
        // after that; it may be the last one.
        Record("endEncoding");
        m_CommandBuffer->GetCommandQueue()->GetDevice()->AppendEncoderLog(m_Calls);
        m_Open = false;
        m_CommandBuffer->m_EncoderOpen = false;
        objc::Release(m_CommandBuffer);
        m_CommandBuffer = nullptr;
    }

    // Adds a line to this encoder's own list. The device's log receives the whole list when the
    // encoder ends, so an open encoder's calls cannot be found there yet.
    void CommandEncoder::Record(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        m_Calls.push_back(Format(format, args));
        va_end(args);
    }

    RenderCommandEncoder::RenderCommandEncoder(CommandBuffer* commandBuffer, const RenderPassDescriptor& pass)
        : CommandEncoder(commandBuffer), m_Pass(pass)
    {
    }

    // This and the following state and draw calls write down their arguments and nothing more.
    // They keep no references, and objects appear as addresses, so a test can match a line with
    // the object it passed.
    void RenderCommandEncoder::SetRenderPipelineState(RenderPipelineState* state) { Record("setRenderPipelineState %p", (void*)state); }
    void RenderCommandEncoder::SetDepthStencilState(DepthStencilState* state) { Record("setDepthStencilState %p", (void*)state); }
    void RenderCommandEncoder::SetVertexBuffer(Buffer* buffer, uint64_t offset, uint32_t index)
    {
        // The casts make the 64-bit values fit %llu on platforms where uint64_t is another type
        // than unsigned long long.
        Record("setVertexBuffer %p %llu %u", (void*)buffer, (unsigned long long)offset, index);
    }
    void RenderCommandEncoder::SetFragmentBuffer(Buffer* buffer, uint64_t offset, uint32_t index)
    {
        Record("setFragmentBuffer %p %llu %u", (void*)buffer, (unsigned long long)offset, index);
    }
    void RenderCommandEncoder::SetVertexBufferOffset(uint64_t offset, uint32_t index)
    {
        Record("setVertexBufferOffset %llu %u", (unsigned long long)offset, index);
    }
    void RenderCommandEncoder::SetFragmentBufferOffset(uint64_t offset, uint32_t index)
    {
        Record("setFragmentBufferOffset %llu %u", (unsigned long long)offset, index);
    }
    void RenderCommandEncoder::SetVertexTexture(Texture* texture, uint32_t index) { Record("setVertexTexture %p %u", (void*)texture, index); }
    void RenderCommandEncoder::SetFragmentTexture(Texture* texture, uint32_t index) { Record("setFragmentTexture %p %u", (void*)texture, index); }
    void RenderCommandEncoder::SetFragmentSamplerState(SamplerState* sampler, uint32_t index)
    {
        Record("setFragmentSamplerState %p %u", (void*)sampler, index);
    }
    void RenderCommandEncoder::SetViewport(double x, double y, double width, double height, double znear, double zfar)
    {
        Record("setViewport %g %g %g %g %g %g", x, y, width, height, znear, zfar);
    }
    void RenderCommandEncoder::SetScissorRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    {
        Record("setScissorRect %u %u %u %u", x, y, width, height);
    }
    void RenderCommandEncoder::SetCullMode(uint32_t mode) { Record("setCullMode %u", mode); }
    void RenderCommandEncoder::SetTriangleFillMode(uint32_t mode) { Record("setTriangleFillMode %u", mode); }
    void RenderCommandEncoder::SetVertexSamplerState(SamplerState* sampler, uint32_t index)
    {
        Record("setVertexSamplerState %p %u", (void*)sampler, index);
    }
    void RenderCommandEncoder::DrawPrimitivesIndirect(uint32_t primitive, Buffer* indirectBuffer, uint64_t indirectOffset)
    {
        // The arguments stay in the indirect buffer, which is not read here, so the line shows
        // where they are and not what they are.
        Record("drawPrimitivesIndirect %u %p %llu", primitive, (void*)indirectBuffer, (unsigned long long)indirectOffset);
    }
    void RenderCommandEncoder::DrawIndexedPrimitivesIndirect(uint32_t primitive, uint32_t indexType, Buffer* indexBuffer,
                                                             uint64_t indexOffset, Buffer* indirectBuffer,
                                                             uint64_t indirectOffset)
    {
        Record("drawIndexedPrimitivesIndirect %u %u %p %llu %p %llu", primitive, indexType, (void*)indexBuffer,
               (unsigned long long)indexOffset, (void*)indirectBuffer, (unsigned long long)indirectOffset);
    }
    void RenderCommandEncoder::SetFrontFacingWinding(uint32_t winding) { Record("setFrontFacingWinding %u", winding); }
    void RenderCommandEncoder::SetDepthBias(float bias, float slopeScale, float clamp)
    {
        Record("setDepthBias %g %g %g", bias, slopeScale, clamp);
    }
    void RenderCommandEncoder::SetStencilReferenceValue(uint32_t value) { Record("setStencilReferenceValue %u", value); }
    void RenderCommandEncoder::DrawPrimitives(uint32_t primitive, uint32_t vertexStart, uint32_t vertexCount, uint32_t instanceCount)
    {
        Record("drawPrimitives %u %u %u %u", primitive, vertexStart, vertexCount, instanceCount);
    }
    void RenderCommandEncoder::DrawIndexedPrimitives(uint32_t primitive, uint32_t indexCount, uint32_t indexType,
                                                     Buffer* indexBuffer, uint64_t indexOffset, uint32_t instanceCount)
    {
        Record("drawIndexedPrimitives %u %u %u %p %llu %u", primitive, indexCount, indexType, (void*)indexBuffer,
               (unsigned long long)indexOffset, instanceCount);
    }

    // Carries out the whole effect of the pass on its attachments, since draws make no pixels. It
    // happens on the calling thread when encoding ends, not when the command buffer is committed,
    // so the textures already show it before the commit.
    void RenderCommandEncoder::EndEncoding()
    {
        // On a second call the loads and stores are skipped, as they would clear or poison the
        // attachments again; the base class then reports the misuse.
        if (IsOpen())
        {
            // Loads, then (draws make no pixels) stores.
            for (int i = 0; i < kMaxColorAttachments; ++i)
            {
                const AttachmentDescriptor& a = m_Pass.colorAttachments[i];
                if (a.texture == nullptr)
                    continue;
                uint8_t pixel[16];
                // The clear colour is encoded anew for each attachment, because each may have a
                // different format.
                EncodeClearColor(*GetPixelFormatInfo(a.texture->GetPixelFormat()), m_Pass.clearColors[i], pixel);
                ApplyLoad(a, pixel, false);
            }
            const float depth = (float)m_Pass.clearDepth;
            uint8_t depthPixel[4];
            // A clear pixel of the depth part is the 4 bytes of a float, in both the plain depth
            // format and the combined one.
            memcpy(depthPixel, &depth, 4);
            const uint8_t stencilPixel = (uint8_t)m_Pass.clearStencil;
            ApplyLoad(m_Pass.depthAttachment, depthPixel, false);
            // Depth and stencil are handled as two attachments even when both name the same
            // combined texture. Each touches its own bytes, so clearing one leaves the other's
            // load action intact.
            ApplyLoad(m_Pass.stencilAttachment, &stencilPixel, true);
            for (int i = 0; i < kMaxColorAttachments; ++i)
                ApplyStore(m_Pass.colorAttachments[i], false);
            ApplyStore(m_Pass.depthAttachment, false);
            ApplyStore(m_Pass.stencilAttachment, true);
        }
        CommandEncoder::EndEncoding();
    }

    // Like the other blits, this runs at once on the calling thread and not in the order of
    // commits. It therefore sees buffers as they are now, before any dispatch of this command
    // buffer has run.
    void BlitCommandEncoder::CopyBuffer(Buffer* source, uint64_t sourceOffset, Buffer* destination,
                                        uint64_t destinationOffset, uint64_t size)
    {
        Record("copyFromBuffer %p %llu %p %llu %llu", (void*)source, (unsigned long long)sourceOffset, (void*)destination,
               (unsigned long long)destinationOffset, (unsigned long long)size);
        if (source == nullptr || destination == nullptr || sourceOffset + size > source->GetLength() ||
            destinationOffset + size > destination->GetLength())
        {
            ErrorString("Metal stand-in: buffer copy outside its buffers");
            return;
        }
        // memmove, because source and destination may be the same buffer with ranges that overlap.
        memmove(static_cast<uint8_t*>(destination->Contents()) + destinationOffset,
                static_cast<uint8_t*>(source->Contents()) + sourceOffset, size);
    }

    // Copies one whole level of one slice. The two formats are not compared, just the byte sizes
    // of the levels, so equal sizes are enough for the copy.
    void BlitCommandEncoder::CopyTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, Texture* destination,
                                         uint32_t destinationSlice, uint32_t destinationLevel)
    {
        Record("copyFromTexture %p %u %u %p %u %u", (void*)source, sourceSlice, sourceLevel, (void*)destination,
               destinationSlice, destinationLevel);
        const uint8_t* from = source != nullptr ? source->LevelBytes(sourceLevel, sourceSlice) : nullptr;
        uint8_t* to = destination != nullptr ? destination->LevelBytes(destinationLevel, destinationSlice) : nullptr;
        if (from == nullptr || to == nullptr || source->GetLevelByteSize(sourceLevel) != destination->GetLevelByteSize(destinationLevel))
        {
            ErrorString("Metal stand-in: texture copy between mismatched levels");
            return;
        }
        memcpy(to, from, source->GetLevelByteSize(sourceLevel));
    }

    // Moves a rectangle by way of a temporary buffer: GetBytes reads it out tightly packed and
    // ReplaceRegion writes it at the new place. Overlapping areas of one texture therefore copy
    // correctly. Both calls check their own side's bounds.
    void BlitCommandEncoder::CopyTextureRegion(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                               const Region& region, Texture* destination, uint32_t destinationSlice,
                                               uint32_t destinationLevel, uint32_t destinationX, uint32_t destinationY)
    {
        Record("copyFromTexture %p %u %u %u %u %u %u %p %u %u %u %u", (void*)source, sourceSlice, sourceLevel, region.x,
               region.y, region.width, region.height, (void*)destination, destinationSlice, destinationLevel,
               destinationX, destinationY);
        const PixelFormatInfo* info = source != nullptr ? GetPixelFormatInfo(source->GetPixelFormat()) : nullptr;
        if (info == nullptr || destination == nullptr || GetPixelFormatInfo(destination->GetPixelFormat()) == nullptr ||
            GetPixelFormatInfo(destination->GetPixelFormat())->bytesPerBlock != info->bytesPerBlock)
        {
            ErrorString("Metal stand-in: texture region copy between mismatched formats");
            return;
        }
        // Sizes are in blocks: an 8x8 region in 4x4 blocks of 8 bytes is 2 blocks wide and 2 rows
        // high, so 16 bytes per row and 32 in all.
        const size_t blocksWide = (region.width + info->blockWidth - 1) / info->blockWidth;
        const size_t blockRows = (region.height + info->blockHeight - 1) / info->blockHeight;
        const size_t bytesPerRow = blocksWide * info->bytesPerBlock;
        std::vector<uint8_t> bytes(bytesPerRow * blockRows * (region.depth > 1 ? region.depth : 1));
        source->GetBytes(bytes.data(), bytesPerRow, region, sourceLevel, sourceSlice);
        // The size and the depth position are those of the source region; just x and y are
        // replaced.
        Region to = region;
        to.x = destinationX;
        to.y = destinationY;
        destination->ReplaceRegion(to, destinationLevel, destinationSlice, bytes.data(), bytesPerRow);
    }

    void BlitCommandEncoder::CopyBufferToTexture(Buffer* source, uint64_t sourceOffset, uint64_t bytesPerRow,
                                                 Texture* destination, uint32_t slice, uint32_t level, const Region& region)
    {
        Record("copyFromBuffer %p %llu %llu toTexture %p %u %u", (void*)source, (unsigned long long)sourceOffset,
               (unsigned long long)bytesPerRow, (void*)destination, slice, level);
        if (source == nullptr || destination == nullptr || sourceOffset > source->GetLength())
        {
            ErrorString("Metal stand-in: buffer-to-texture copy outside the buffer");
            return;
        }
        // Widened before multiplying so that height times depth cannot wrap in 32 bits.
        const uint64_t rows = region.height * (uint64_t)region.depth;
        if (sourceOffset + bytesPerRow * rows > source->GetLength())
        {
            ErrorString("Metal stand-in: buffer-to-texture copy outside the buffer");
            return;
        }
        // The region itself is checked by ReplaceRegion, which reports a region outside the
        // texture or rows shorter than the region needs.
        destination->ReplaceRegion(region, level, slice, static_cast<uint8_t*>(source->Contents()) + sourceOffset, bytesPerRow);
    }

    void BlitCommandEncoder::CopyTextureToBuffer(Texture* source, uint32_t slice, uint32_t level, const Region& region,
                                                 Buffer* destination, uint64_t destinationOffset, uint64_t bytesPerRow)
    {
        Record("copyFromTexture %p %u %u toBuffer %p %llu %llu", (void*)source, slice, level, (void*)destination,
               (unsigned long long)destinationOffset, (unsigned long long)bytesPerRow);
        const uint64_t rows = region.height * (uint64_t)region.depth;
        // The space is checked with the full row distance for every row, the last one included, so
        // padding after the last row has to fit in the buffer as well.
        if (source == nullptr || destination == nullptr || destinationOffset + bytesPerRow * rows > destination->GetLength())
        {
            ErrorString("Metal stand-in: texture-to-buffer copy outside the buffer");
            return;
        }
        source->GetBytes(static_cast<uint8_t*>(destination->Contents()) + destinationOffset, bytesPerRow, region, level, slice);
    }

    void BlitCommandEncoder::FillBuffer(Buffer* buffer, uint64_t offset, uint64_t length, uint8_t value)
    {
        Record("fillBuffer %p %llu %llu %u", (void*)buffer, (unsigned long long)offset, (unsigned long long)length, value);
        // A range that ends exactly at the buffer's end is allowed; one byte more and nothing is
        // written.
        if (buffer == nullptr || offset + length > buffer->GetLength())
        {
            ErrorString("Metal stand-in: buffer fill outside the buffer");
            return;
        }
        memset(static_cast<uint8_t*>(buffer->Contents()) + offset, value, length);
    }

    // Fills levels 1 and up by averaging 2 by 2 pixels of the level above. Each level is made from
    // the one just written, so the levels have to go in rising order; level 0 is the input and is
    // not changed.
    void BlitCommandEncoder::GenerateMipmaps(Texture* texture)
    {
        Record("generateMipmapsForTexture %p", (void*)texture);
        if (texture == nullptr)
            return;
        const PixelFormatInfo* info = GetPixelFormatInfo(texture->GetPixelFormat());
        // Averaging needs channels that can be read one by one, so compressed, packed, depth and
        // stencil formats are refused.
        if (info->kind != kKindUnorm8 && info->kind != kKindFloat32 && info->kind != kKindFloat16)
        {
            ErrorString("Metal stand-in: mip generation needs an uncompressed colour format");
            return;
        }
        const int channels = info->kind == kKindUnorm8 ? info->bytesPerBlock : info->channels;
        for (uint32_t slice = 0; slice < texture->GetSliceCount(); ++slice)
            for (uint32_t level = 1; level < texture->GetDescriptor().mipmapLevelCount; ++level)
            {
                const uint8_t* from = texture->LevelBytes(level - 1, slice);
                uint8_t* to = texture->LevelBytes(level, slice);
                const uint32_t sw = texture->GetLevelWidth(level - 1), sh = texture->GetLevelHeight(level - 1);
                const uint32_t dw = texture->GetLevelWidth(level), dh = texture->GetLevelHeight(level);
                for (uint32_t y = 0; y < dh; ++y)
                    for (uint32_t x = 0; x < dw; ++x)
                        for (int c = 0; c < channels; ++c)
                        {
                            double sum = 0.0;
                            for (uint32_t k = 0; k < 4; ++k)
                            {
                                // The two bits of k choose the column and the row of the four
                                // source pixels. Clamping repeats the last pixel when a side has
                                // shrunk to 1: for a 4x1 level both rows are row 0, and the
                                // average is still taken over four values.
                                const uint32_t px = std::min(2 * x + (k & 1), sw - 1), py = std::min(2 * y + (k >> 1), sh - 1);
                                const size_t at = ((size_t)py * sw + px) * info->bytesPerBlock;
                                if (info->kind == kKindUnorm8)
                                    sum += from[at + c];
                                else if (info->kind == kKindFloat32)
                                {
                                    float f;
                                    memcpy(&f, from + at + 4 * c, 4);
                                    sum += f;
                                }
                                else
                                {
                                    uint16_t h;
                                    memcpy(&h, from + at + 2 * c, 2);
                                    sum += HalfToFloat(h);
                                }
                            }
                            // Offset of the target pixel. For 8-bit channels the half added below
                            // rounds to nearest: 1, 2, 2 and 2 sum to 7, and 1.75 + 0.5 is cut to
                            // 2.
                            const size_t at = ((size_t)y * dw + x) * info->bytesPerBlock;
                            if (info->kind == kKindUnorm8)
                                to[at + c] = (uint8_t)(sum / 4.0 + 0.5);
                            else if (info->kind == kKindFloat32)
                            {
                                const float f = (float)(sum / 4.0);
                                memcpy(to + at + 4 * c, &f, 4);
                            }
                            else
                            {
                                const uint16_t h = FloatToHalfRound((float)(sum / 4.0));
                                memcpy(to + at + 2 * c, &h, 2);
                            }
                        }
            }
    }

    ComputeCommandEncoder::ComputeCommandEncoder(CommandBuffer* commandBuffer)
        : CommandEncoder(commandBuffer), m_State(nullptr), m_Buffers(), m_Offsets()
    {
    }

    ComputeCommandEncoder::~ComputeCommandEncoder()
    {
        // The state and the buffers were retained when they were set. Dispatches already encoded
        // hold references of their own and are not affected.
        objc::Release(m_State);
        for (Buffer* buffer : m_Buffers)
            objc::Release(buffer);
    }

    void ComputeCommandEncoder::SetComputePipelineState(ComputePipelineState* state)
    {
        Record("setComputePipelineState %p", (void*)state);
        // Retained before the old one is released, so setting the state that is already set cannot
        // destroy it in between.
        objc::Retain(state);
        objc::Release(m_State);
        m_State = state;
    }

    void ComputeCommandEncoder::SetBuffer(Buffer* buffer, uint64_t offset, uint32_t index)
    {
        Record("setBuffer %p %llu %u", (void*)buffer, (unsigned long long)offset, index);
        // The call is recorded even when the index is out of range, but then nothing is bound.
        if (index >= (uint32_t)kMaxBufferBindings)
            return;
        objc::Retain(buffer);
        objc::Release(m_Buffers[index]);
        m_Buffers[index] = buffer;
        m_Offsets[index] = offset;
    }

    void ComputeCommandEncoder::SetTexture(Texture* texture, uint32_t index) { Record("setTexture %p %u", (void*)texture, index); }

    void ComputeCommandEncoder::SetSamplerState(SamplerState* sampler, uint32_t index)
    {
        Record("setSamplerState %p %u", (void*)sampler, index);
    }

    void ComputeCommandEncoder::DispatchThreadgroupsIndirect(Buffer* indirectBuffer, uint64_t indirectOffset,
                                                             const uint32_t threadsPerThreadgroup[3])
    {
        // An indirect dispatch is recorded as text and adds no DispatchRecord, so no kernel runs
        // for it.
        Record("dispatchThreadgroupsIndirect %p %llu %u %u %u", (void*)indirectBuffer, (unsigned long long)indirectOffset,
               threadsPerThreadgroup[0], threadsPerThreadgroup[1], threadsPerThreadgroup[2]);
    }

    // Takes a snapshot of the pipeline's function and all bound buffers with their offsets.
    // Binding something else afterwards changes later dispatches but not this one. The kernel runs
    // on the GPU thread after the commit and sees the contents the buffers have then.
    void ComputeCommandEncoder::DispatchThreadgroups(const uint32_t threadgroups[3], const uint32_t threadsPerThreadgroup[3])
    {
        Record("dispatchThreadgroups %u %u %u %u %u %u", threadgroups[0], threadgroups[1], threadgroups[2],
               threadsPerThreadgroup[0], threadsPerThreadgroup[1], threadsPerThreadgroup[2]);
        // A closed encoder no longer has a command buffer, so this test also guards the last line
        // of the function.
        if (!IsOpen() || m_State == nullptr)
        {
            ErrorString("Metal stand-in: dispatch without a compute pipeline state");
            return;
        }
        DispatchRecord record = {};
        // The references taken here and for the buffers below belong to the command buffer, whose
        // destructor gives them back.
        record.function = objc::Retain(m_State->GetFunction());
        for (int i = 0; i < kMaxBufferBindings; ++i)
        {
            record.buffers[i] = objc::Retain(m_Buffers[i]);
            record.offsets[i] = m_Offsets[i];
        }
        // The size is taken from the record's arrays because the parameters are plain pointers,
        // whose sizeof would be that of a pointer.
        memcpy(record.threadgroups, threadgroups, sizeof(record.threadgroups));
        memcpy(record.threadsPerThreadgroup, threadsPerThreadgroup, sizeof(record.threadsPerThreadgroup));
        m_CommandBuffer->m_Dispatches.push_back(record);
    }

    // The GPU thread: completes committed buffers in commit order.
    class GpuSimulator
    {
    public:
        // The thread starts in the constructor's body, when the mutex, the conditions and the
        // queue already exist.
        explicit GpuSimulator(Device* device) : m_Device(device)
        {
            m_Thread.SetName("MetalStandInGPU");
            m_Thread.Run(&GpuSimulator::Main, this);
        }
        // Lets the thread work off the queue before it ends. Manual mode is switched off, or
        // buffers waiting for a step would keep the thread from finishing and the wait below would
        // not return.
        ~GpuSimulator()
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Quit = true;
                m_Manual = false;  // what is committed completes before the device goes
            }
            m_Wake.notify_all();
            m_Thread.WaitForExit(true);
        }

        void Push(CommandBuffer* commandBuffer)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // Numbering and queueing happen under one lock, so commit indexes agree with the
                // order of execution even when several threads commit.
                commandBuffer->m_CommitIndex = ++m_CommitCounter;
                // The reference keeps the buffer alive if its owner lets go right after the
                // commit; Execute releases it as its last act.
                m_Queue.push_back(objc::Retain(commandBuffer));
            }
            m_Wake.notify_all();
        }

        // Blocks until the buffer has reached the status. Handlers run on the GPU thread itself,
        // so a completed handler must not wait for its own buffer: the flag it would wait for is
        // set after the handlers return.
        void WaitForStatus(const CommandBuffer* commandBuffer, CommandBufferStatus status)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // Completion waits for the completed handlers too, so a waiter sees what they wrote.
            m_Done.wait(lock, [&] {
                return status == kStatusCompleted ? __atomic_load_n(&commandBuffer->m_HandlersDone, __ATOMIC_ACQUIRE) != 0
                                                  : commandBuffer->GetStatus() >= status;
            });
        }

        void WaitForIdle()
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // An empty queue is not enough, because the buffer being executed has already been
            // taken off it. In manual mode this returns once the queued buffers have been stepped
            // through.
            m_Done.wait(lock, [&] { return m_Queue.empty() && !m_Busy; });
        }

        // Lets up to n queued buffers run and returns when they are done: with 2 in the queue, a
        // step of 5 runs 2 and answers 2. It belongs to manual mode, because just there does the
        // loop use up the budget that this waits for.
        int Step(int n)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            const int available = std::min<int>(n, (int)m_Queue.size());
            m_StepBudget += available;
            m_Wake.notify_all();
            m_Done.wait(lock, [&] { return m_StepBudget == 0 && !m_Busy; });
            return available;
        }

        void SetManual(bool manual)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Manual = manual;
            }
            // Wakes the loop so that buffers held back so far start to run as soon as manual mode
            // is switched off.
            m_Wake.notify_all();
        }
        // Written and read atomically rather than under the mutex, since Execute reads it while it
        // does not hold the lock.
        void SetDelay(double seconds) { __atomic_store(&m_Delay, &seconds, __ATOMIC_RELAXED); }
        void NotifyStatusChange()
        {
            // Taking the mutex closes a gap: a waiter that has just tested its condition but is
            // not asleep yet would otherwise miss the notification. The caller must not hold the
            // mutex already.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done.notify_all();
        }

    private:
        static void* Main(void* self)
        {
            static_cast<GpuSimulator*>(self)->Loop();
            return nullptr;
        }

        void Loop()
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            for (;;)
            {
                // Wakes for a buffer that may run, which in manual mode needs budget, or for the
                // end. Quitting counts only with an empty queue, so committed work is finished
                // first.
                m_Wake.wait(lock, [&] { return (!m_Queue.empty() && (!m_Manual || m_StepBudget > 0)) || (m_Quit && m_Queue.empty()); });
                if (m_Queue.empty())
                    return;
                CommandBuffer* commandBuffer = m_Queue.front();
                m_Queue.pop_front();
                if (m_Manual)
                    --m_StepBudget;
                // Set before the lock is dropped, so nobody sees an empty queue and an idle thread
                // while a buffer is about to run.
                m_Busy = true;
                // Execute runs unlocked because handlers may commit further buffers, and because
                // it takes the mutex itself to notify.
                lock.unlock();
                Execute(commandBuffer);
                lock.lock();
                m_Busy = false;
                m_Done.notify_all();
            }
        }

        // Takes one buffer through scheduled, its scheduled handlers, the delay, the kernels,
        // completed and its completed handlers. Waiters for completion are let go after the last
        // of these.
        void Execute(CommandBuffer* commandBuffer)
        {
            // A pool for each buffer, so objects autoreleased by handlers and kernels go at its
            // end and do not pile up on a thread that runs as long as the device.
            objc::AutoreleasePool pool;
            __atomic_store_n(&commandBuffer->m_Status, (int)kStatusScheduled, __ATOMIC_RELEASE);
            NotifyStatusChange();
            for (auto& handler : commandBuffer->m_Scheduled)
                handler(commandBuffer);
            double delay;
            __atomic_load(&m_Delay, &delay, __ATOMIC_RELAXED);
            if (delay > 0.0)
                Thread::Sleep(delay);
            m_Device->RunKernels(commandBuffer);
            // Handlers run before waiters wake, as the platform completes them together.
            std::vector<CommandBuffer::Handler> handlers;
            // Moved into a local list so that the handlers and what they captured are destroyed
            // when this call ends. A completed handler that holds its own command buffer would
            // otherwise keep it alive without end.
            handlers.swap(commandBuffer->m_Completed);
            // Set before the handlers run, so a handler that asks for the status already reads
            // completed.
            __atomic_store_n(&commandBuffer->m_Status, (int)kStatusCompleted, __ATOMIC_RELEASE);
            for (auto& handler : handlers)
                handler(commandBuffer);
            // A separate flag, because the status turns to completed before the handlers have run.
            __atomic_store_n(&commandBuffer->m_HandlersDone, 1, __ATOMIC_RELEASE);
            NotifyStatusChange();
            // Gives back the reference from Push. It can be the last one, so the buffer must not
            // be touched after this line.
            commandBuffer->Release();
        }

        Device* m_Device;
        Thread m_Thread;
        std::mutex m_Mutex;
        std::condition_variable m_Wake;
        std::condition_variable m_Done;
        std::deque<CommandBuffer*> m_Queue;  // retained
        uint64_t m_CommitCounter = 0;
        // Buffers that may still run in manual mode. Step adds to it and the loop takes one off
        // for each buffer it starts.
        int m_StepBudget = 0;
        bool m_Manual = false;
        bool m_Quit = false;
        bool m_Busy = false;
        double m_Delay = 0.0;
    };

    CommandBuffer::CommandBuffer(CommandQueue* queue)
        : m_Queue(objc::Retain(queue)), m_Status(kStatusNotEnqueued), m_HandlersDone(0), m_EncoderOpen(false), m_CommitIndex(0)
    {
    }

    CommandBuffer::~CommandBuffer()
    {
        // The dispatches stay in the buffer after they have run, so the functions and buffers they
        // name live as long as the command buffer does.
        for (DispatchRecord& record : m_Dispatches)
        {
            objc::Release(record.function);
            for (Buffer* buffer : record.buffers)
                objc::Release(buffer);
        }
        objc::Release(m_Queue);
    }

    CommandBufferStatus CommandBuffer::GetStatus() const
    {
        // The acquire pairs with the release stores of the status, so a thread that reads
        // completed also sees what the kernels wrote before it.
        return (CommandBufferStatus)__atomic_load_n(&m_Status, __ATOMIC_ACQUIRE);
    }

    // Changes the status and nothing else. It reserves no place: buffers run in the order of their
    // commits.
    void CommandBuffer::Enqueue()
    {
        if (GetStatus() == kStatusNotEnqueued)
            __atomic_store_n(&m_Status, (int)kStatusEnqueued, __ATOMIC_RELEASE);
    }

    void CommandBuffer::Commit()
    {
        if (GetStatus() >= kStatusCommitted)
        {
            ErrorString("Metal stand-in: command buffer committed twice");
            return;
        }
        if (m_EncoderOpen)
            AssertString("Metal stand-in: command buffer committed with an encoder open");
        // The status is set before the buffer is handed over. In the other order the GPU thread
        // could already have scheduled or completed it, and this store would set it back.
        __atomic_store_n(&m_Status, (int)kStatusCommitted, __ATOMIC_RELEASE);
        m_Queue->GetDevice()->m_Gpu->Push(this);
    }

    void CommandBuffer::WaitUntilCompleted()
    {
        // A buffer that was not committed never reaches the GPU thread, so waiting for it would
        // not end; it is reported instead.
        if (GetStatus() < kStatusCommitted)
        {
            ErrorString("Metal stand-in: waiting on a command buffer that was not committed");
            return;
        }
        m_Queue->GetDevice()->m_Gpu->WaitForStatus(this, kStatusCompleted);
    }

    void CommandBuffer::WaitUntilScheduled()
    {
        if (GetStatus() < kStatusCommitted)
        {
            ErrorString("Metal stand-in: waiting on a command buffer that was not committed");
            return;
        }
        m_Queue->GetDevice()->m_Gpu->WaitForStatus(this, kStatusScheduled);
    }

    void CommandBuffer::AddScheduledHandler(const Handler& handler)
    {
        // The GPU thread reads the handler lists without a lock. That works because they no longer
        // change once the buffer is committed.
        if (GetStatus() >= kStatusCommitted)
        {
            ErrorString("Metal stand-in: handler added after commit");
            return;
        }
        m_Scheduled.push_back(handler);
    }

    // Queues the present as a scheduled handler. It is therefore counted on the GPU thread when
    // the buffer starts, before its kernels run, and in order with other scheduled handlers.
    void CommandBuffer::PresentDrawable(Drawable* drawable)
    {
        if (drawable == nullptr)
            return;
        if (GetStatus() >= kStatusCommitted)
        {
            ErrorString("Metal stand-in: drawable presented after commit");
            return;
        }
        // Kept by the handler, released with it.
        std::shared_ptr<Drawable> kept(objc::Retain(drawable), [](Drawable* d) { objc::Release(d); });
        // Copies of the handler share one reference to the drawable, which is released with the
        // last copy. The scheduled list is not emptied after use, so the drawable lives as long as
        // the command buffer.
        m_Scheduled.push_back([kept](CommandBuffer*) { kept->GetLayer()->RecordPresent(kept.get()); });
    }

    void CommandBuffer::AddCompletedHandler(const Handler& handler)
    {
        if (GetStatus() >= kStatusCommitted)
        {
            ErrorString("Metal stand-in: handler added after commit");
            return;
        }
        m_Completed.push_back(handler);
    }

    // One encoder at a time, and none after the commit. Both cases raise an assertion and answer
    // false, and the three functions below then return null.
    bool CommandBuffer::CanOpenEncoder()
    {
        if (m_EncoderOpen)
        {
            AssertString("Metal stand-in: a command encoder is already open on this command buffer");
            return false;
        }
        if (GetStatus() >= kStatusCommitted)
        {
            AssertString("Metal stand-in: encoder requested after commit");
            return false;
        }
        return true;
    }

    RenderCommandEncoder* CommandBuffer::MakeRenderCommandEncoder(const RenderPassDescriptor& pass)
    {
        if (!CanOpenEncoder())
            return nullptr;
        // The encoder is autoreleased, so the caller retains it to keep it beyond the current
        // pool. Its constructor retains this command buffer and marks it as busy.
        return objc::Autorelease(new RenderCommandEncoder(this, pass));
    }

    BlitCommandEncoder* CommandBuffer::MakeBlitCommandEncoder()
    {
        if (!CanOpenEncoder())
            return nullptr;
        return objc::Autorelease(new mtl::BlitCommandEncoder(this));
    }

    ComputeCommandEncoder* CommandBuffer::MakeComputeCommandEncoder()
    {
        if (!CanOpenEncoder())
            return nullptr;
        return objc::Autorelease(new mtl::ComputeCommandEncoder(this));
    }

    CommandQueue::~CommandQueue() {}

    // Autoreleased like the encoders. The commit takes a reference of its own, so a committed
    // buffer outlives the pool it was made in.
    CommandBuffer* CommandQueue::MakeCommandBuffer() { return objc::Autorelease(new mtl::CommandBuffer(this)); }

    // [SECTION] Device
    Device::Device(const DeviceProfile& profile)
        : m_Profile(profile),
          m_NameStorage(profile.name != nullptr ? profile.name : ""),
          m_VersionStorage(profile.systemVersion != nullptr ? profile.systemVersion : "0"),
          m_Gpu(nullptr),
          m_HasLibraryMessage(false),
          m_LibraryMessageIsWarning(false),
          m_PipelineFailures(0),
          m_PipelineCreations(0),
          m_LibraryCompiles(0)
    {
        // The copied profile still points at the caller's strings. The pointers are moved to the
        // device's own copies, so the caller's text may go away.
        m_Profile.name = m_NameStorage.c_str();
        m_Profile.systemVersion = m_VersionStorage.c_str();
        // Created last, because its thread is given this device and needs the members set before
        // it starts work.
        m_Gpu = new GpuSimulator(this);
    }

    // Ends the GPU thread in the destructor's body, while the kernels and other members still
    // exist. Buffers that were already committed are completed first and may still use them.
    Device::~Device() { delete m_Gpu; }

    Device* NewStandInDevice(const DeviceProfile& profile)
    {
        // The class records are registered before the device is made. The texture descriptor lists
        // "usage" as a property just when the profile says so, which lets a test play a system
        // where code that looks for the property does not find it.
        objc::ClassRecord texture = {"MTLTextureDescriptor", {}, {}};
        if (profile.textureDescriptorHasUsage)
            texture.properties[0] = "usage";
        objc::RegisterClass(texture);
        objc::RegisterClass(objc::ClassRecord{"MTLCompileOptions", {}, {}});
        objc::RegisterClass(objc::ClassRecord{"MTLRenderPipelineDescriptor", {}, {}});
        return new Device(profile);
    }

    bool Device::SupportsFeatureSet(uint32_t featureSet) const
    {
        // Each feature set is one bit of the mask: number 3 tests the value 8. Numbers from 32 up
        // are refused first, as shifting by them is undefined.
        return featureSet < 32 && (m_Profile.featureSets & (1u << featureSet)) != 0;
    }

    bool Device::RespondsToSelector(const char* selector) const
    {
        // The answer for the sample count query comes from the profile, so callers have to ask
        // before they use it. Two more names are known; any other selector and null give false.
        if (selector != nullptr && strcmp(selector, "supportsTextureSampleCount:") == 0)
            return m_Profile.respondsToSampleCountQuery;
        return selector != nullptr && (strcmp(selector, "supportsFeatureSet:") == 0 || strcmp(selector, "name") == 0);
    }

    bool Device::SupportsTextureSampleCount(uint32_t count) const
    {
        if (!m_Profile.respondsToSampleCountQuery)
        {
            ErrorString("Metal stand-in: supportsTextureSampleCount: is not available on this system");
            return false;
        }
        // The count itself is the bit number, so 4 samples test 1 << 4 = 16.
        return count < 32 && (m_Profile.supportedSampleCounts & (1u << count)) != 0;
    }

    Buffer* Device::NewBuffer(uint64_t length, uint32_t)
    {
        // Answers null with a message for a length of 0 or above the profile's limit. The options
        // are not looked at.
        if (length == 0 || length > m_Profile.maxBufferLength)
        {
            ErrorString("Metal stand-in: buffer length outside the device's limits");
            return nullptr;
        }
        return new Buffer(this, length);
    }

    Buffer* Device::NewBufferWithBytes(const void* bytes, uint64_t length, uint32_t options)
    {
        Buffer* buffer = NewBuffer(length, options);
        // With null bytes the buffer is still made and keeps its initial contents. The length was
        // checked by NewBuffer, so the copy fits.
        if (buffer != nullptr && bytes != nullptr)
            memcpy(buffer->Contents(), bytes, length);
        return buffer;
    }

    Texture* Device::NewTexture(const TextureDescriptor& desc)
    {
        const PixelFormatInfo* info = GetPixelFormatInfo(desc.pixelFormat);
        const uint32_t largest = std::max(desc.width, std::max(desc.height, desc.textureType == kTexture3D ? desc.depth : 1u));
        // Counts the levels of a full mip chain from the largest side: 256 gives 9, from 256 down
        // to 1. Depth counts as a side just for 3D textures.
        uint32_t maxLevels = 1;
        while ((largest >> maxLevels) != 0)
            ++maxLevels;
        if (info == nullptr || desc.width == 0 || desc.height == 0 || desc.depth == 0 || desc.arrayLength == 0 ||
            desc.mipmapLevelCount == 0 || desc.mipmapLevelCount > maxLevels || desc.width > 16384 || desc.height > 16384)
        {
            ErrorString("Metal stand-in: texture descriptor is not valid");
            return nullptr;
        }
        if (desc.sampleCount > 1 && !SupportsTextureSampleCount(desc.sampleCount) && m_Profile.respondsToSampleCountQuery)
        {
            ErrorString("Metal stand-in: texture sample count is not supported");
            return nullptr;
        }
        TextureStorage* storage = new TextureStorage(desc, *info);
        Texture* texture = new Texture(this, desc, storage, 0, 0);
        // The texture has retained the storage, so the reference from creating it is dropped here.
        // Texture and views alone then decide how long the bytes live.
        storage->Release();
        return texture;
    }

    CommandQueue* Device::NewCommandQueue() { return new CommandQueue(this); }

    // Answers a library, or null with an error. An injected message takes precedence and is used
    // up by one call. If it was marked as a warning, the caller gets both a library and an error,
    // so the error alone does not mean failure.
    Library* Device::NewLibraryWithSource(const objc::String* source, const CompileOptions* options, objc::Error** error)
    {
        // Counts attempts, including those without a source and those that fail.
        ++m_LibraryCompiles;
        if (error != nullptr)
            *error = nullptr;
        if (source == nullptr)
        {
            if (error != nullptr)
                *error = objc::MakeError("Compilation failed", "no source");
            return nullptr;
        }
        const CompileOptions effective = options != nullptr ? *options : CompileOptions();
        m_LastSource = source->GetText();
        m_LastOptions = effective;
        if (m_HasLibraryMessage)
        {
            m_HasLibraryMessage = false;
            // Description and reason are passed as null when they were injected as null, which
            // keeps a missing text apart from an empty one.
            if (error != nullptr)
                *error = objc::MakeError(m_LibraryHasDescription ? m_LibraryDescription.c_str() : nullptr,
                                         m_LibraryHasReason ? m_LibraryReason.c_str() : nullptr);
            if (!m_LibraryMessageIsWarning)
                return nullptr;
        }
        return new Library(this, source->GetText(), effective);
    }

    // Uses up one injected failure and fills in its error. Render and compute pipelines draw on
    // the same count, in the order they are created.
    bool Device::TakePipelineFailure(objc::Error** error)
    {
        if (m_PipelineFailures == 0)
            return false;
        --m_PipelineFailures;
        if (error != nullptr)
            *error = objc::MakeError(m_PipelineDescription.c_str(), m_PipelineReason.c_str());
        return true;
    }

    // Checks the descriptor and reports the first problem found, since each later check is skipped
    // once there is a text. Injected failures come before the checks, so they hit valid
    // descriptors as well. The caller owns the result.
    RenderPipelineState* Device::NewRenderPipelineState(const RenderPipelineDescriptor& desc, objc::Error** error)
    {
        ++m_PipelineCreations;
        if (error != nullptr)
            *error = nullptr;
        if (TakePipelineFailure(error))
            return nullptr;
        core::string problem;
        if (desc.vertexFunction == nullptr || desc.vertexFunction->GetFunctionType() != kFunctionVertex)
            problem = "vertex function is missing or not a vertex function";
        else if (desc.fragmentFunction != nullptr && desc.fragmentFunction->GetFunctionType() != kFunctionFragment)
            problem = "fragment function is not a fragment function";
        else if (desc.sampleCount == 0 || (desc.sampleCount > 1 && m_Profile.respondsToSampleCountQuery &&
                                           !SupportsTextureSampleCount(desc.sampleCount)))
            problem = Printf("sample count %u is not supported", desc.sampleCount);
        else if (desc.depthAttachmentPixelFormat != 0 && !IsDepthFormat(desc.depthAttachmentPixelFormat))
            problem = "depth attachment format is not a depth format";
        else if (desc.stencilAttachmentPixelFormat != 0 && !IsStencilFormat(desc.stencilAttachmentPixelFormat))
            problem = "stencil attachment format is not a stencil format";
        for (int i = 0; problem.empty() && i < kMaxColorAttachments; ++i)
        {
            const uint64_t format = desc.colorAttachments[i].pixelFormat;
            const PixelFormatInfo* info = GetPixelFormatInfo(format);
            // Format 0 means that the attachment is not used. Depth and stencil formats are
            // renderable in the table, so they have to be ruled out here by name.
            if (format != 0 && (info == nullptr || !info->renderable || IsDepthFormat(format) || IsStencilFormat(format)))
                problem = Printf("colour attachment %d format %llu is not renderable", i, (unsigned long long)format);
        }
        for (int i = 0; problem.empty() && i < kMaxVertexAttributes; ++i)
        {
            const VertexAttributeDescriptor& a = desc.vertexDescriptor.attributes[i];
            if (!a.used)
                continue;
            // An attribute must read from a buffer whose layout was set. A stride of 0 is accepted
            // just with the constant step function, where the data does not advance from vertex to
            // vertex.
            if (a.format == kVertexFormatInvalid)
                problem = Printf("vertex attribute %d has an invalid format", i);
            else if (a.bufferIndex >= (uint32_t)kMaxBufferBindings || !desc.vertexDescriptor.layouts[a.bufferIndex].used)
                problem = Printf("vertex attribute %d reads buffer %u, which has no layout", i, a.bufferIndex);
            else if (desc.vertexDescriptor.layouts[a.bufferIndex].stride == 0 &&
                     desc.vertexDescriptor.layouts[a.bufferIndex].stepFunction != kStepConstant)
                problem = Printf("buffer layout %u has stride 0", a.bufferIndex);
        }
        if (!problem.empty())
        {
            if (error != nullptr)
                *error = objc::MakeError("Render pipeline descriptor is not valid", problem.c_str());
            return nullptr;
        }
        return new RenderPipelineState(desc);
    }

    // Follows the same steps as for render pipelines, but the one rule is that the function exists
    // and is a kernel. The thread limit of the new state comes from the device's profile.
    ComputePipelineState* Device::NewComputePipelineState(const ComputePipelineDescriptor& desc, uint32_t, objc::Error** error)
    {
        ++m_PipelineCreations;
        if (error != nullptr)
            *error = nullptr;
        if (TakePipelineFailure(error))
            return nullptr;
        if (desc.computeFunction == nullptr || desc.computeFunction->GetFunctionType() != kFunctionKernel)
        {
            if (error != nullptr)
                *error = objc::MakeError("Compute pipeline descriptor is not valid", "function is missing or not a kernel");
            return nullptr;
        }
        return new ComputePipelineState(desc.computeFunction, m_Profile.maxThreadsPerThreadgroup);
    }

    DepthStencilState* Device::NewDepthStencilState(const DepthStencilDescriptor& desc) { return new DepthStencilState(desc); }

    SamplerState* Device::NewSamplerState(const SamplerDescriptor& desc) { return new SamplerState(desc); }

    void Device::InjectLibraryMessage(const char* description, const char* failureReason, bool warningOnly)
    {
        // Applies to the next library with a source and replaces a message still waiting. The two
        // flags remember which texts were null, as the stored strings cannot show it.
        m_HasLibraryMessage = true;
        m_LibraryMessageIsWarning = warningOnly;
        m_LibraryHasDescription = description != nullptr;
        m_LibraryHasReason = failureReason != nullptr;
        m_LibraryDescription = description != nullptr ? description : "";
        m_LibraryReason = failureReason != nullptr ? failureReason : "";
    }

    void Device::InjectPipelineFailure(const char* description, const char* failureReason, int count)
    {
        // The next count pipeline creations fail with this error; 0 cancels what is left. Null
        // texts are kept as empty ones here.
        m_PipelineFailures = count;
        m_PipelineDescription = description != nullptr ? description : "";
        m_PipelineReason = failureReason != nullptr ? failureReason : "";
    }

    namespace
    {
        // One lock for the logs of all devices, since encoders on different threads may end at the
        // same time.
        std::mutex s_EncoderLogMutex;
    }

    void Device::SetEncoderLog(bool on)
    {
        std::lock_guard<std::mutex> lock(s_EncoderLogMutex);
        m_EncoderLogOn = on;
    }

    void Device::AppendEncoderLog(const std::vector<core::string>& calls)
    {
        std::lock_guard<std::mutex> lock(s_EncoderLogMutex);
        // All calls of an encoder go in together, so the lines of encoders that end on different
        // threads do not mix. While the log is off they are dropped.
        if (m_EncoderLogOn)
            m_EncoderLog.insert(m_EncoderLog.end(), calls.begin(), calls.end());
    }

    std::vector<core::string> Device::TakeEncoderLog()
    {
        std::lock_guard<std::mutex> lock(s_EncoderLogMutex);
        std::vector<core::string> log;
        // Hands over the lines and leaves the log empty, so the next call returns just what came
        // after this one.
        log.swap(m_EncoderLog);
        return log;
    }

    void Device::RegisterKernel(const char* name, const objc::Block<void(const DispatchRecord&)>& kernel)
    {
        m_KernelNames.push_back(core::string(name));
        m_Kernels.push_back(kernel);
    }

    // Called on the GPU thread for one command buffer, with dispatches in the order they were
    // encoded. If a name was registered twice, both kernels run, in order of registration. A
    // dispatch whose function has no kernel does nothing.
    void Device::RunKernels(CommandBuffer* commandBuffer)
    {
        for (const DispatchRecord& record : commandBuffer->m_Dispatches)
            for (size_t i = 0; i < m_KernelNames.size(); ++i)
                if (m_KernelNames[i] == record.function->GetName())
                    m_Kernels[i](record);
    }

    void Device::SetGpuDelay(double seconds) { m_Gpu->SetDelay(seconds); }
    void Device::SetManualStep(bool manual) { m_Gpu->SetManual(manual); }
    int Device::StepGpu(int n) { return m_Gpu->Step(n); }
    void Device::WaitForIdle() { m_Gpu->WaitForIdle(); }

    // [SECTION] Layers and drawables
    Drawable::Drawable(MetalLayer* layer, Texture* texture, uint64_t number)
        : m_Layer(objc::Retain(layer)), m_Texture(texture), m_Number(number)
    {
    }

    Drawable::~Drawable()
    {
        // The texture was not retained in the constructor: the drawable takes over the reference
        // it is given. The layer was, so it outlives its drawables.
        objc::Release(m_Texture);
        objc::Release(m_Layer);
    }

    MetalLayer::MetalLayer() = default;

    MetalLayer::~MetalLayer()
    {
        objc::Release(m_Device);
    }

    void MetalLayer::SetDevice(Device* device)
    {
        // Retained first, so setting the same device again cannot destroy it in between.
        objc::Retain(device);
        objc::Release(m_Device);
        m_Device = device;
    }

    void MetalLayer::SetBackgroundColor(double red, double green, double blue, double alpha)
    {
        m_Background[0] = red;
        m_Background[1] = green;
        m_Background[2] = blue;
        m_Background[3] = alpha;
    }

    void MetalLayer::GetBackgroundColor(double rgba[4]) const
    {
        for (int i = 0; i < 4; ++i)
            rgba[i] = m_Background[i];
    }

    void MetalLayer::SetDrawableSize(uint32_t width, uint32_t height)
    {
        // Takes effect with the next drawable; those already handed out keep their texture's size.
        m_Width = width;
        m_Height = height;
    }

    // Answers null while drawables are withheld, and when the layer has no device or an empty
    // size. Each drawable gets a new texture, so an old one is not reused after a present.
    Drawable* MetalLayer::NextDrawable()
    {
        if (m_Withheld > 0)
        {
            --m_Withheld;
            return nullptr;
        }
        if (m_Device == nullptr || m_Width == 0 || m_Height == 0)
            return nullptr;
        Texture* texture = nullptr;
        // Produces a drawable whose texture is null, one for each count, so callers have to check
        // the texture apart from the drawable.
        if (m_Textureless > 0)
            --m_Textureless;
        else
        {
            TextureDescriptor desc;
            desc.pixelFormat = m_PixelFormat;
            desc.width = m_Width;
            desc.height = m_Height;
            // A framebuffer-only layer gives textures that are just render targets; otherwise
            // shaders may also read and write them.
            desc.usage = m_FramebufferOnly ? kUsageRenderTarget : kUsageRenderTarget | kUsageShaderRead | kUsageShaderWrite;
            texture = m_Device->NewTexture(desc);
        }
        // The texture's reference passes to the drawable. Numbers rise by one for each drawable
        // made, so a later one has the higher number.
        Drawable* drawable = new Drawable(this, texture, ++m_Drawables);
        drawable->Autorelease();
        return drawable;
    }

    // Runs on the GPU thread, from the handler that PresentDrawable added. The number is stored
    // before the count goes up, so a thread that sees the new count also sees this number or a
    // later one.
    void MetalLayer::RecordPresent(const Drawable* drawable)
    {
        __atomic_store_n(&m_LastPresented, drawable->GetNumber(), __ATOMIC_RELEASE);
        __atomic_add_fetch(&m_Presents, 1, __ATOMIC_ACQ_REL);
    }

    int MetalLayer::GetPresentCount() const
    {
        return __atomic_load_n(&m_Presents, __ATOMIC_ACQUIRE);
    }

    uint64_t MetalLayer::GetLastPresentedNumber() const
    {
        return __atomic_load_n(&m_LastPresented, __ATOMIC_ACQUIRE);
    }
}
