#pragma once
// The parameter-value block writer's inline part (GpuProgramParameters.h describes the
// block), for the callers that write a block into a room of their own on a hot path: the
// value lists, every section, and the room the block goes into.

#include <string.h>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

struct TexturePropertyValue;

namespace gpu_param_writer
{
    inline constexpr uint32_t kSectionEnd = 0xFFFF;
    inline constexpr int32_t kBlockEnd = -1;
    inline constexpr int kMaxElementCount = 0xFFFF;  // the header's 16 bits

    // The property kind (and patch kind) a value parameter reads.
    inline int KindOf(const GpuProgramValueParam& param)
    {
        if (param.IsMatrix())
            return kShaderPropMatrix;
        return param.columns == 1 ? kShaderPropFloat : kShaderPropVector;
    }

    // GetShaderPropertyElementSize of the kinds KindOf answers: 4, 16 and 64 bytes.
    inline size_t ElementSizeOf(int kind)
    {
        return (size_t)4 << (2 * kind);
    }

    inline int ElementCount(const GpuProgramValueParam& param)
    {
        const int count = param.arraySize > 1 ? param.arraySize : 1;
        return count < kMaxElementCount ? count : kMaxElementCount;
    }

    // A per-draw value at dataOffset of the stream: flagged, and its patch listed when there
    // is a list.
    __attribute__((noinline)) void AddPatch(DisplayListPatchLists* patchLists, bool& usesPatches, size_t dataOffset,
                                            int kind, int32_t nameID, const ShaderPropertyValueRef& value,
                                            int elementCount, uint32_t textureParam, int16_t textureParam2);

    // Appending to a caller's fixed room: a room that does not fit is null, and the writer
    // stops there.
    class RoomWriter
    {
    public:
        static constexpr bool kBounded = true;
        RoomWriter(uint8_t* at, uint8_t* end) : m_Base(at), m_At(at), m_End(end) {}

        size_t Position() const { return (size_t)(m_At - m_Base); }
        size_t PositionOf(const uint8_t* at) const { return (size_t)(at - m_Base); }
        uint8_t* Room(size_t size)
        {
            if ((size_t)(m_End - m_At) < size)
                return nullptr;
            uint8_t* at = m_At;
            m_At += size;
            return at;
        }
        bool Word(uint32_t value)
        {
            uint8_t* at = Room(sizeof(value));
            if (at == nullptr)
                return false;
            memcpy(at, &value, sizeof(value));
            return true;
        }
        uint8_t* End() const { return m_At; }

    private:
        uint8_t* m_Base;
        uint8_t* m_At;
        uint8_t* m_End;
    };

    // WriteParameterValues' state for one block. With a bounded writer (Out::kBounded) each
    // step answers false once the room ran out; otherwise always true.
    template<class Out>
    struct ValueWriter
    {
        const ShaderPropertySource& source;
        const void* perDrawData;
        Out out;
        size_t start;       // the block's first byte
        size_t baseOffset;  // where it lands in the stream
        DisplayListPatchLists* patchLists;
        bool& usesPatches;

        void NotePatch(int kind, size_t dataPosition, int32_t nameID, const ShaderPropertyValueRef& value,
                       int elementCount, uint32_t textureParam = 0, int16_t textureParam2 = 0)
        {
            // The writer's own fields are passed by value: its address never escapes, so its
            // cursor stays in a register.
            if (IsPerDrawPropertySource(value.source))
                AddPatch(patchLists, usesPatches, baseOffset + (dataPosition - start), kind, nameID, value,
                         elementCount, textureParam, textureParam2);
        }

        // Inline, so the cursor stays in registers across the lookups.
        __attribute__((always_inline)) bool ValueList(const GpuProgramValueParams& params)
        {
            const GpuProgramValueParam* list = params.begin();
            const size_t listSize = params.size();
            for (size_t position = 0; position < listSize; ++position)
            {
                const GpuProgramValueParam& param = list[position];
                const int kind = KindOf(param);
                const size_t elementSize = ElementSizeOf(kind);
                const int count = ElementCount(param);
                const ShaderPropertyValueRef value = source.GetValue(perDrawData, param.nameID, kind);
                int available = value.data != nullptr ? value.count : 0;
                if (available < 0)
                    available = 0;
                if (available > count)
                    available = count;
                // The header and the elements in one room: the values, then zeros for the rest.
                const size_t bytes = (size_t)count * elementSize;
                const size_t copied = (size_t)available * elementSize;
                uint8_t* at = out.Room(sizeof(uint32_t) + bytes);
                if constexpr (Out::kBounded)
                {
                    if (at == nullptr)
                        return false;
                }
                const uint32_t header = ((uint32_t)count << 16) | ((uint32_t)position & 0xFFFF);
                memcpy(at, &header, sizeof(header));
                at += sizeof(header);
                if (copied != 0)
                    memcpy(at, value.data, copied);
                if (copied != bytes)
                    memset(at + copied, 0, bytes - copied);
                NotePatch(kind, out.PositionOf(at), param.nameID, value, count);
            }
            return out.Word(kSectionEnd);
        }

        // Every section after the block's start; false when a bounded room ran out.
        __attribute__((always_inline)) bool Sections(const GpuProgramParameters& params)
        {
            if (!ValueList(params.GetValueParams()))
                return false;
            if (params.GetConstantBufferCount() == 0 && params.GetTextureParams().empty() &&
                params.GetBufferParams().empty())
            {
                // The usual tail: a texture count of 0 and the end, in one room.
                uint8_t* at = out.Room(2 * sizeof(uint32_t));
                if constexpr (Out::kBounded)
                {
                    if (at == nullptr)
                        return false;
                }
                const uint32_t tail[2] = {0u, (uint32_t)kBlockEnd};
                memcpy(at, tail, sizeof(tail));
                return true;
            }
            for (int i = 0; i < params.GetConstantBufferCount(); ++i)
            {
                const GpuProgramConstantBuffer& buffer = params.GetConstantBuffer(i);
                if (buffer.instancing != 0)
                {
                    if (!out.Word(kSectionEnd))  // the instancing code fills it
                        return false;
                }
                else if (!ValueList(buffer.valueParams))
                    return false;
            }

            const dynamic_array<GpuProgramTextureParam>& textures = params.GetTextureParams();
            if (!out.Word((uint32_t)textures.size()))
                return false;
            for (const GpuProgramTextureParam& texture : textures)
            {
                const ShaderPropertyValueRef value = source.GetTexture(perDrawData, texture.nameID, texture.dimension);
                const GfxTextureBinding binding = source.ResolveTextureBinding(
                    static_cast<const TexturePropertyValue*>(value.data), texture.unit, texture.sampler);
                uint8_t* at = out.Room(sizeof(binding));
                if constexpr (Out::kBounded)
                {
                    if (at == nullptr)
                        return false;
                }
                memcpy(at, &binding, sizeof(binding));
                NotePatch(kPatchTexture, out.PositionOf(at), texture.nameID, value, 1, (uint32_t)texture.unit,
                          (int16_t)texture.sampler);
            }

            const dynamic_array<GpuProgramBufferParam>& buffers = params.GetBufferParams();
            for (size_t position = 0; position < buffers.size(); ++position)
            {
                const ShaderPropertyValueRef value = source.GetBuffer(perDrawData, buffers[position].nameID);
                int32_t bufferID = 0;
                if (value.data != nullptr)
                    memcpy(&bufferID, value.data, sizeof(bufferID));
                if (!out.Word((uint32_t)position))
                    return false;
                const size_t dataPosition = out.Position();
                if (!out.Word((uint32_t)bufferID))
                    return false;
                NotePatch(kPatchBuffer, dataPosition, buffers[position].nameID, value, 1);
            }
            return out.Word((uint32_t)kBlockEnd);
        }
    };

}

// WriteParameterValuesInRoom, inline.
[[gnu::always_inline]] inline uint8_t* WriteParameterValuesInRoomInline(const GpuProgramParameters& params,
                                                                       const ShaderPropertySource& source,
                                                                       const void* perDrawData, uint8_t* room,
                                                                       uint8_t* end, bool& usesPatches)
{
    using namespace gpu_param_writer;
    ValueWriter<RoomWriter> writer{source, perDrawData, RoomWriter(room, end), 0, 0, nullptr, usesPatches};
    return writer.Sections(params) ? writer.out.End() : nullptr;
}
