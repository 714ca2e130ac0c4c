/*
 * Supplies the runtime support for a lighting library: replaceable allocation and error reporting,
 * reading of chunked texture files, and small material, albedo and emissive buffers that feed
 * light input. The buffers live in caller-provided memory: a size function is asked first, the
 * create function then stamps a tagged header and zeroes the entries, and later calls check that
 * tag before touching the data. Emissive colours stored in a material workspace flow into the
 * emissive buffer when it is filled from a texture. The allocator and error handler are
 * process-wide state, used by the texture and stream code.
 */
#include "Platform/GIKit/GIKit.h"

#include <new>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace gikit
{
    namespace
    {
        // posix_memalign accepts only power-of-two alignments that are multiples of the pointer
        // size, so smaller requests are raised: on a 64-bit target 4 becomes 8. Memory it returns
        // can be handed to free, which SystemFree relies on.
        void* SystemAllocate(size_t size, size_t alignment, const char*)
        {
            if (alignment < sizeof(void*))
                alignment = sizeof(void*);
            void* p = nullptr;
            // The return code decides, because the content of p after a failed posix_memalign is
            // not dependable.
            return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
        }
        void SystemFree(void* p) { free(p); }
        void StandardErrorHandler(const char* message) { fprintf(stderr, "%s\n", message); }

        constexpr Allocator kSystemAllocator = {SystemAllocate, SystemFree};
        const Allocator* s_Allocator = &kSystemAllocator;
        ErrorHandler s_ErrorHandler = StandardErrorHandler;
    }

    // Stores the pointer, not a copy, so the Allocator must outlive its use. Blocks are released
    // through whichever allocator is current at that moment, so switch only while no block from
    // the previous one is outstanding. Null restores the system allocator.
    void SetAllocator(const Allocator* allocator) { s_Allocator = allocator ? allocator : &kSystemAllocator; }

    // A size of zero gives null without reaching the allocator, so a caller that treats null as
    // failure must handle empty requests itself.
    void* AllocateAligned(size_t size, size_t alignment, const char* description)
    {
        if (size == 0)
            return nullptr;
        return s_Allocator->allocate(size, alignment, description);
    }

    void FreeAligned(void* pointer)
    {
        if (pointer)
            s_Allocator->free(pointer);
    }

    void SetErrorHandler(ErrorHandler handler) { s_ErrorHandler = handler ? handler : StandardErrorHandler; }

    // Formats into a stack buffer, so the handler must copy the text if it needs it after
    // returning. Messages longer than 1023 characters are cut, and the terminator is still
    // written.
    void LogError(const char* format, ...)
    {
        char text[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        s_ErrorHandler(text);
    }

    // Frees through FreeAligned, so the block's memory must have come from AllocateAligned.
    // Clearing the pointer makes a second call harmless.
    void DataBlock::Release()
    {
        FreeAligned(m_DataStart);
        m_DataStart = nullptr;
        m_Length = 0;
        m_Type = 0;
    }

    // Halves the output size shift times: a width of 512 with shift 2 gives 128, and a width of 4
    // with shift 3 gives 0. On failure width and height are left untouched.
    bool GetTextureSize(const RadSystemCore* core, int shift, int32_t& width, int32_t& height)
    {
        // Shifting a 32-bit value by its full width or by a negative amount is undefined, hence
        // the range test.
        if (!core || shift < 0 || shift > 30)
            return false;
        width = core->m_MetaData.m_OutputWidth >> shift;
        height = core->m_MetaData.m_OutputHeight >> shift;
        return true;
    }

    // Collects the rest of the stream into one growing block, which the caller must release with
    // FreeAligned. An empty result is null with size 0.
    void* IGeoStream::ReadAll(size_t& size)
    {
        constexpr size_t kPiece = 1024;
        size = 0;
        size_t capacity = 0;
        uint8_t* bytes = nullptr;
        while (!IsEof())
        {
            // Keeps room for a full piece before each read. Capacity starts at 4096 and doubles:
            // with 3072 bytes held the next piece still fits, with 4096 held the block grows to
            // 8192.
            if (size + kPiece > capacity)
            {
                const size_t newCapacity = capacity ? capacity * 2 : kPiece * 4;
                uint8_t* grown = static_cast<uint8_t*>(AllocateAligned(newCapacity, 16, "IGeoStream::ReadAll"));
                if (!grown)
                    break;
                if (bytes)
                    memcpy(grown, bytes, size);
                // The old block is released only after its bytes are copied; on the first pass it
                // is null, which FreeAligned ignores.
                FreeAligned(bytes);
                bytes = grown;
                capacity = newCapacity;
            }
            const size_t got = Read(bytes + size, 1, kPiece);
            size += got;
            if (got == 0 && !IsOk())
                break;
        }
        // A block may have been allocated before the stream turned out to hold nothing, so it is
        // released here.
        if (size == 0)
        {
            FreeAligned(bytes);
            return nullptr;
        }
        return bytes;
    }

    // [SECTION] RGBX texture container
    namespace
    {
        // Puts the first character in the lowest byte, so "FORM" becomes 0x4D524F46. That equals
        // the four file bytes read as a word on a little-endian machine, which is how ReadWord
        // delivers them. The array size of 5 admits just four characters and the terminator.
        constexpr uint32_t FourCC(const char (&s)[5])
        {
            return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
                   uint32_t(uint8_t(s[3])) << 24;
        }
        constexpr uint32_t kChunkForm = FourCC("FORM");
        constexpr uint32_t kChunkTextureForm = FourCC("RTEX");
        constexpr uint32_t kChunkVersion = FourCC("VERS");
        constexpr uint32_t kChunkBody = FourCC("BODY");
        constexpr uint32_t kRGBXBodyHeaderSize = 16;

        bool ReadWord(IGeoStream& stream, uint32_t& value) { return stream.Read(&value, 4, 1) == 1; }
        // A negative BytesLeft is taken as an unknown length and passes; short data then shows up
        // when a read fails.
        bool Fits(IGeoStream& stream, uint64_t size)
        {
            const int64_t left = stream.BytesLeft();
            return left < 0 || size <= uint64_t(left);
        }
    }

    // Keeps pointer and dimensions in step, so an emptied texture reports 0 by 0. The version and
    // body words are not reset.
    void RGBXTexture::FreeTexels()
    {
        FreeAligned(m_Texels);
        m_Texels = nullptr;
        m_Width = m_Height = 0;
    }

    // Replaces the current content by walking the chunks of one form. Unknown chunks are logged
    // and skipped, and success requires a body chunk and a stream still in good state.
    bool RGBXTexture::ReadFromStream(IGeoStream& stream)
    {
        FreeTexels();
        uint32_t id = 0, formSize = 0, formType = 0;
        if (!ReadWord(stream, id) || !ReadWord(stream, formSize) || id != kChunkForm || !ReadWord(stream, formType) ||
            formType != kChunkTextureForm)
        {
            LogError("Stream is not a GeoRGBXTexture object");
            return false;
        }
        // The form size counts the type word already consumed, so 4 is taken off; testing for less
        // than 4 first prevents the subtraction from wrapping.
        if (formSize < 4 || !Fits(stream, uint64_t(formSize) - 4))
            return false;
        uint64_t left = uint64_t(formSize) - 4;
        bool haveBody = false;
        // A chunk header takes 8 bytes, so a shorter tail ends the loop and is ignored.
        while (left >= 8)
        {
            uint32_t chunk = 0, size = 0;
            if (!ReadWord(stream, chunk) || !ReadWord(stream, size))
                return false;
            left -= 8;
            // Rounds odd sizes up to even, 5 to 6. The 64-bit sum cannot overflow even for the
            // largest 32-bit size.
            const uint64_t padded = uint64_t(size) + (size & 1);
            if (size > left)
            {
                FreeTexels();
                return false;
            }
            // Remembering the payload start lets the seek below land on the next header however
            // much of the payload a branch consumed.
            const int64_t start = stream.Tell();
            if (chunk == kChunkVersion)
            {
                if (size < 4 || !ReadWord(stream, m_Version))
                    return false;
            }
            else if (chunk == kChunkBody)
            {
                int32_t w = 0, h = 0;
                if (size < kRGBXBodyHeaderSize || stream.Read(&w, 4, 1) != 1 || stream.Read(&h, 4, 1) != 1 ||
                    !ReadWord(stream, m_BodyWords[0]) || !ReadWord(stream, m_BodyWords[1]))
                    return false;
                // Bounding both dimensions before multiplying keeps the byte count small enough
                // for the 64-bit product.
                if (w < 0 || h < 0 || w > kRGBXTextureMaxSize || h > kRGBXTextureMaxSize)
                    return false;
                const uint64_t bytes = uint64_t(w) * uint64_t(h) * sizeof(RGBXTextureElement);
                // The header size was checked above, so this subtraction cannot wrap. A payload
                // larger than the texels need is accepted and its surplus skipped.
                if (bytes > size - kRGBXBodyHeaderSize)
                    return false;
                // A form may carry more than one body; the later one replaces the earlier, whose
                // texels are released here.
                FreeTexels();
                // A body with a zero dimension is valid: it leaves the texel pointer null and
                // still counts as a body.
                if (bytes)
                {
                    m_Texels = static_cast<RGBXTextureElement*>(AllocateAligned(bytes, 16, "RGBXTexture texels"));
                    if (!m_Texels || stream.Read(m_Texels, sizeof(RGBXTextureElement), size_t(w) * size_t(h)) != size_t(w) * size_t(h))
                    {
                        FreeTexels();
                        return false;
                    }
                }
                m_Width = w;
                m_Height = h;
                haveBody = true;
            }
            else
            {
                LogError("Unknown block : %c%c%c%c\n", char(chunk), char(chunk >> 8), char(chunk >> 16), char(chunk >> 24));
            }
            // The writer pads odd payloads; a last chunk may lack its pad byte.
            const uint64_t step = padded <= left ? padded : size;
            stream.Seek(start + int64_t(step));
            left -= step;
        }
        if (!stream.IsOk() || !haveBody)
        {
            FreeTexels();
            return false;
        }
        return true;
    }

    // The object is built in memory from AllocateAligned, so it must be ended with
    // DestroyRGBXTexture and not with delete. Null means the allocation failed.
    RGBXTexture* CreateRGBXTexture()
    {
        void* memory = AllocateAligned(sizeof(RGBXTexture), alignof(RGBXTexture), "RGBXTexture");
        return memory ? new (memory) RGBXTexture() : nullptr;
    }

    void DestroyRGBXTexture(RGBXTexture* texture)
    {
        if (!texture)
            return;
        // The order matters: texels are released while the object is alive, then the destructor
        // runs, then its own memory goes back.
        texture->FreeTexels();
        texture->~RGBXTexture();
        FreeAligned(texture);
    }

    // [SECTION] Dynamic material workspace and albedo/emissive buffers
    namespace
    {
        constexpr uint32_t kWorkspaceMagic = FourCC("DMWS");
        constexpr uint32_t kAlbedoMagic = FourCC("ALBB");
        constexpr uint32_t kEmissiveMagic = FourCC("EMIB");
        constexpr int32_t kMaxClusterCount = 1 << 20;
        constexpr size_t kBufferHeaderSize = 16;
        constexpr size_t kBufferEntrySize = 16;  // four floats

        struct BufferHeader
        {
            uint32_t magic;
            int32_t count;
            uint32_t reserved[2];
        };
        // Entries are located at a fixed 16 bytes past the start, so the header must not change
        // size unnoticed.
        static_assert(sizeof(BufferHeader) == kBufferHeaderSize);

        // The count is the first four bytes of the precomputed block, copied out so that the block
        // needs no particular alignment. Returns -1 for absent or out-of-range data; 0 is a valid
        // count.
        int32_t ClusterCountOf(const InputWorkspace* workspace)
        {
            if (!workspace || !workspace->m_InputWorkspacePrecomp.m_DataStart || workspace->m_InputWorkspacePrecomp.m_Length < 4)
                return -1;
            int32_t count = 0;
            memcpy(&count, workspace->m_InputWorkspacePrecomp.m_DataStart, 4);
            return count >= 0 && count <= kMaxClusterCount ? count : -1;
        }

        int32_t MaterialCountOf(const ClusterAlbedoWorkspaceMaterialData* data)
        {
            // The negative test must come first: in the remainder the length is converted to
            // unsigned, where a negative value would look huge.
            if (!data || data->m_MaterialGuids.m_Length < 0 || data->m_MaterialGuids.m_Length % sizeof(Guid) != 0)
                return -1;
            const int32_t count = data->m_MaterialGuids.m_Length / int32_t(sizeof(Guid));
            return count <= kMaxClusterCount ? count : -1;
        }

        // Three entries need 16 + 3 * 16 = 64 bytes and an empty set still needs 16, so a size of
        // 0 unambiguously means invalid input.
        size_t BufferSize(int32_t count) { return count < 0 ? 0 : kBufferHeaderSize + size_t(count) * kBufferEntrySize; }

        // The caller keeps ownership of memory and must provide at least BufferSize(count) bytes,
        // aligned for floats. The returned handle is that same address. Zeroing also leaves the
        // fourth float of new workspace entries at 0, meaning no emissive override.
        void* BuildBuffer(void* memory, uint32_t magic, int32_t count)
        {
            if (!memory || count < 0)
                return nullptr;
            memset(memory, 0, BufferSize(count));
            BufferHeader header = {magic, count, {0, 0}};
            memcpy(memory, &header, sizeof(header));
            return memory;
        }

        // The tag distinguishes the three buffer kinds, so a handle of the wrong kind gives -1
        // instead of a count.
        int32_t CountOf(const void* buffer, uint32_t magic)
        {
            if (!buffer)
                return -1;
            BufferHeader header;
            memcpy(&header, buffer, sizeof(header));
            return header.magic == magic ? header.count : -1;
        }
    }

    size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
    {
        return BufferSize(MaterialCountOf(materialData));
    }
    DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* memory)
    {
        return static_cast<DynamicMaterialWorkspace*>(BuildBuffer(memory, kWorkspaceMagic, MaterialCountOf(materialData)));
    }
    size_t CalcAlbedoBufferSize(const InputWorkspace* workspace) { return BufferSize(ClusterCountOf(workspace)); }
    AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
    {
        return static_cast<AlbedoBuffer*>(BuildBuffer(memory, kAlbedoMagic, ClusterCountOf(workspace)));
    }
    size_t CalcEmissiveBufferSize(const InputWorkspace* workspace) { return BufferSize(ClusterCountOf(workspace)); }
    EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
    {
        return static_cast<EmissiveBuffer*>(BuildBuffer(memory, kEmissiveMagic, ClusterCountOf(workspace)));
    }
    int32_t GetClusterCount(const AlbedoBuffer* buffer) { return CountOf(buffer, kAlbedoMagic); }
    int32_t GetClusterCount(const EmissiveBuffer* buffer) { return CountOf(buffer, kEmissiveMagic); }
    int32_t GetMaterialCount(const DynamicMaterialWorkspace* workspace) { return CountOf(workspace, kWorkspaceMagic); }

    // [SECTION] Material calls
    namespace
    {
        float* EntriesOf(void* buffer) { return reinterpret_cast<float*>(static_cast<uint8_t*>(buffer) + kBufferHeaderSize); }
        const float* EntriesOf(const void* buffer) { return reinterpret_cast<const float*>(static_cast<const uint8_t*>(buffer) + kBufferHeaderSize); }

        // The material's index among the system's material Guids; -1 when absent.
        int32_t FindMaterial(const ClusterAlbedoWorkspaceMaterialData* data, const Guid& material)
        {
            const int32_t count = MaterialCountOf(data);
            for (int32_t i = 0; i < count; ++i)
            {
                Guid g;
                memcpy(&g, static_cast<const uint8_t*>(data->m_MaterialGuids.m_DataStart) + size_t(i) * sizeof(Guid), sizeof(Guid));
                if (g == material)
                    return i;
            }
            return -1;
        }

        // Compares counts, not Guids. Entry i belongs to Guid i, so the Guid list must keep its
        // order for as long as the workspace is in use.
        bool WorkspaceMatches(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* data)
        {
            const int32_t count = MaterialCountOf(data);
            return count >= 0 && CountOf(workspace, kWorkspaceMagic) == count;
        }

        // Mean of the texels' red, green, blue and alpha in 0..1; false for no texels.
        bool MeanTexel(const TextureParams& texture, float out[4])
        {
            // The row pitch may exceed four bytes per texel times the width; the extra bytes at
            // the end of a row are stepped over.
            if (!texture.m_Texels || texture.m_Width <= 0 || texture.m_Height <= 0 || texture.m_RowPitch < texture.m_Width * 4)
                return false;
            double sum[4] = {0, 0, 0, 0};
            for (int32_t y = 0; y < texture.m_Height; ++y)
            {
                const uint8_t* row = static_cast<const uint8_t*>(texture.m_Texels) + size_t(y) * size_t(texture.m_RowPitch);
                for (int32_t x = 0; x < texture.m_Width * 4; ++x)
                    sum[x & 3] += row[x];
            }
            const double n = double(texture.m_Width) * double(texture.m_Height) * 255.0;
            for (int c = 0; c < 4; ++c)
                out[c] = float(sum[c] / n);
            return true;
        }

        // Expects count to come from the buffer's own header, since it is not checked again here.
        void FillEntries(void* buffer, int32_t count, const float value[4])
        {
            float* entries = EntriesOf(buffer);
            for (int32_t i = 0; i < count; ++i)
                memcpy(entries + size_t(i) * 4, value, 16);
        }

        // Stored and compared as the exact same constant, so testing floats for equality is
        // reliable here.
        constexpr float kEmissiveOverrideSet = 1.0f;  // fourth float of a workspace entry
    }

    size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
    {
        const int32_t count = MaterialCountOf(materialData);
        // One slot per material plus one: three materials need 16 bytes and none need 4, which
        // keeps 0 free to signal invalid data.
        return count < 0 ? 0 : size_t(count + 1) * sizeof(int32_t);
    }

    // Reports whether the workspace and material fit together, under the same conditions
    // SetMaterialEmissiveColour applies. It writes nothing.
    bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                             const Guid& material, const Guid&, const Guid&, void* lookupWorkspace)
    {
        return lookupWorkspace && WorkspaceMatches(workspace, materialData) && FindMaterial(materialData, material) >= 0;
    }

    bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                   const Guid& material, const Guid&, const Guid&, const float colour[4], void* lookupWorkspace)
    {
        if (!lookupWorkspace || !colour || !WorkspaceMatches(workspace, materialData))
            return false;
        const int32_t index = FindMaterial(materialData, material);
        if (index < 0)
            return false;
        float* entry = EntriesOf(workspace) + size_t(index) * 4;
        entry[0] = colour[0];
        entry[1] = colour[1];
        entry[2] = colour[2];
        // The fourth component of colour is not used; this slot holds the mark that
        // InitialiseEmissiveBufferFromTexture looks for.
        entry[3] = kEmissiveOverrideSet;
        return true;
    }

    // Gives all clusters the mean colour of the whole texture, alpha included. A buffer with no
    // clusters succeeds without writing.
    bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                           const TextureParams& texture, int32_t, AlbedoBuffer* buffer)
    {
        float mean[4];
        const int32_t clusters = CountOf(buffer, kAlbedoMagic);
        if (clusters < 0 || !WorkspaceMatches(workspace, materialData) || !MeanTexel(texture, mean))
            return false;
        FillEntries(buffer, clusters, mean);
        return true;
    }

    // Starts from the texture's mean, lets overrides from the workspace take its place, clamps,
    // and writes the result to all clusters. The texture must be valid even when overrides decide
    // the value.
    bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                             const TextureParams& texture, int32_t, EmissiveBuffer* buffer, float fixedPointMaximum)
    {
        float value[4];
        const int32_t clusters = CountOf(buffer, kEmissiveMagic);
        if (clusters < 0 || !WorkspaceMatches(workspace, materialData) || !MeanTexel(texture, value))
            return false;
        // Materials with an emission override replace the rendered emission.
        const int32_t materials = CountOf(workspace, kWorkspaceMagic);
        float sum[3] = {0, 0, 0};
        int32_t overrides = 0;
        for (int32_t i = 0; i < materials; ++i)
        {
            const float* entry = EntriesOf(workspace) + size_t(i) * 4;
            if (entry[3] != kEmissiveOverrideSet)
                continue;
            for (int c = 0; c < 3; ++c)
                sum[c] += entry[c];
            ++overrides;
        }
        // Overrides are averaged with equal weight. Two reds of 2 and 4 give 3, which a
        // fixedPointMaximum of 2.5 then lowers to 2.5. Without overrides the texture mean stays.
        if (overrides > 0)
            for (int c = 0; c < 3; ++c)
                value[c] = sum[c] / float(overrides);
        for (int c = 0; c < 3; ++c)
            value[c] = value[c] < 0.0f ? 0.0f : (value[c] > fixedPointMaximum ? fixedPointMaximum : value[c]);
        // Replaces the texture's mean alpha, so the fourth float does not depend on the input.
        value[3] = 1.0f;
        FillEntries(buffer, clusters, value);
        return true;
    }

    bool UpdateAlbedoBuffer(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, AlbedoBuffer* buffer)
    {
        return CountOf(buffer, kAlbedoMagic) >= 0 && WorkspaceMatches(workspace, materialData);
    }

    bool UpdateEmissiveBuffer(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, EmissiveBuffer* buffer)
    {
        return CountOf(buffer, kEmissiveMagic) >= 0 && WorkspaceMatches(workspace, materialData);
    }

    // Reads the first entry, which stands for the whole buffer because filling writes one value
    // throughout. A freshly created buffer yields zeros; one with no clusters returns false and
    // leaves out untouched.
    bool GetBufferValue(const AlbedoBuffer* buffer, float out[4])
    {
        if (CountOf(buffer, kAlbedoMagic) <= 0)
            return false;
        memcpy(out, EntriesOf(buffer), 16);
        return true;
    }

    bool GetBufferValue(const EmissiveBuffer* buffer, float out[4])
    {
        if (CountOf(buffer, kEmissiveMagic) <= 0)
            return false;
        memcpy(out, EntriesOf(buffer), 16);
        return true;
    }

    // [SECTION] Input workspace points
    namespace
    {
        constexpr size_t kPointRecordSize = 32;
        constexpr int32_t kMaxPointCount = 1 << 20;

        // The block holds a four-byte count followed by 32-byte records, so two points need at
        // least 68 bytes. Anything inconsistent counts as 0 points, which makes the index checks
        // of the callers reject every index.
        int32_t PointCountOf(const InputWorkspace* workspace)
        {
            if (!workspace)
                return 0;
            const DataBlock& block = workspace->m_ProjectedPointData;
            if (!block.m_DataStart || block.m_Length < 4)
                return 0;
            int32_t count = 0;
            memcpy(&count, block.m_DataStart, 4);
            if (count <= 0 || count > kMaxPointCount || size_t(block.m_Length) < 4 + size_t(count) * kPointRecordSize)
                return 0;
            return count;
        }
    }

    int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace) { return PointCountOf(workspace); }

    bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, InputWorkspaceDebugPoint& out)
    {
        if (index < 0 || index >= PointCountOf(workspace))
            return false;
        // A record holds four floats of position, a four-byte value at offset 16 and eight extra
        // bytes at offset 20; its last four bytes are not read. Copying avoids any alignment
        // demand on the block.
        const uint8_t* record = static_cast<const uint8_t*>(workspace->m_ProjectedPointData.m_DataStart) + 4 + size_t(index) * kPointRecordSize;
        memcpy(out.m_Position, record, 16);
        memcpy(&out.m_Value, record + 16, 4);
        // Keeps the low 24 bits: 0x05000012 becomes 0x12.
        out.m_Value &= 0xFFFFFFu;
        memcpy(out.m_Extra, record + 20, 8);
        return true;
    }

    // The lighting array runs parallel to the points, so it must hold four floats for each one.
    // The workspace supplies just the point count that bounds the index.
    bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, const float* inputLighting, int32_t index, float out[4])
    {
        if (!inputLighting || index < 0 || index >= PointCountOf(workspace))
            return false;
        memcpy(out, inputLighting + size_t(index) * 4, 16);
        return true;
    }
}
