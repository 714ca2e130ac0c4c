#include "Runtime/UI/Canvas/CanvasBatchGeometry.h"

#include <string.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/UI/Canvas/CanvasBatchData.h"

namespace UI
{
namespace
{
    enum { kBufferKindVertex = 1, kBufferKindIndex = 2, kBufferUsageDynamic = 1 };

    struct ChannelLayout
    {
        int channel;
        int flag;  // 0: always present
        uint8_t format;
        uint8_t dimension;
    };
    const ChannelLayout kLayout[kShaderChannelCount] = {
        {0, 0, kChannelFormatFloat, 3},
        {1, kCanvasChannelNormal, kChannelFormatFloat, 3},
        {2, 0, kChannelFormatColor, 4},
        {3, 0, kChannelFormatFloat, 2},
        {4, kCanvasChannelTexCoord1, kChannelFormatFloat, 2},
        {5, kCanvasChannelTexCoord2, kChannelFormatFloat, 2},
        {6, kCanvasChannelTexCoord3, kChannelFormatFloat, 2},
        {7, kCanvasChannelTangent, kChannelFormatFloat, 4},
    };

    bool HasLayoutChannel(const ChannelLayout& layout, int flags) { return layout.flag == 0 || (flags & layout.flag) != 0; }

    void EnsureBuffer(SharedGfxBuffer*& holder, uint64_t size, uint32_t kind)
    {
        if (holder != nullptr && !IsHeldByOthers(*holder) && holder->GetSize() >= size)
            return;
        if (holder != nullptr)
            holder->Release();
        holder = nullptr;
        if (!IsGraphicsDeviceCreated())
            return;
        const GfxBufferDesc desc = {size, kind, kBufferUsageDynamic, 0, 0};
        if (GfxBuffer* buffer = GetGraphicsDevice().CreateBuffer(desc, nullptr, 0))
            holder = MORVA_NEW(SharedGfxBuffer, kMemRenderer)(buffer, size);
    }

    // One source channel of vertex as up to four floats; false when the mesh lacks it.
    bool ReadChannel(const VertexData& vertices, int channel, uint32_t vertex, float out[4])
    {
        if (!vertices.HasChannel(channel))
            return false;
        const ChannelInfo& info = vertices.GetChannel(channel);
        const uint8_t* p = (const uint8_t*)vertices.GetChannelPointer(channel) + (size_t)vertex * vertices.GetChannelStride(channel);
        for (int i = 0; i < info.dimension && i < 4; ++i)
        {
            switch (info.format)
            {
                case kChannelFormatFloat: memcpy(&out[i], p + i * 4, 4); break;
                case kChannelFormatFloat16:
                {
                    uint16_t h;
                    memcpy(&h, p + i * 2, 2);
                    out[i] = HalfToFloat(h);
                    break;
                }
                case kChannelFormatColor: out[i] = p[i] / 255.0f; break;
                case kChannelFormatByte: out[i] = (float)(int8_t)p[i] / 127.0f; break;
                default: out[i] = 0; break;
            }
        }
        return true;
    }

    ColorRGBA32 SourceColor(const VertexData& vertices, uint32_t vertex)
    {
        if (!vertices.HasChannel(2))
            return ColorRGBA32(255, 255, 255, 255);
        const ChannelInfo& info = vertices.GetChannel(2);
        if (info.format == kChannelFormatColor && info.dimension == 4)
        {
            const uint8_t* p = (const uint8_t*)vertices.GetChannelPointer(2) + (size_t)vertex * vertices.GetChannelStride(2);
            return ColorRGBA32(p[0], p[1], p[2], p[3]);
        }
        float c[4] = {1, 1, 1, 1};
        ReadChannel(vertices, 2, vertex, c);
        return ColorRGBA32::FromFloatColor(ColorRGBAf(c[0], c[1], c[2], c[3]));
    }

    void Transform3(const Matrix4x4f& m, const float in[3], float w, float out[3])
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m.Get(r, 0) * in[0] + m.Get(r, 1) * in[1] + m.Get(r, 2) * in[2] + (w != 0 ? m.Get(r, 3) : 0.0f);
    }

    void WriteItem(const UIDrawItem& item, uint8_t* vertexOut, uint16_t* indexOut, uint32_t v, const FillGeometryJobData& job)
    {
        const SharedMeshData& mesh = *item.geometry;
        const VertexData& vertices = mesh.GetVertexData();
        const int flags = job.channelFlags;
        const uint32_t first = (uint32_t)item.firstVertex;
        const uint32_t available = vertices.GetVertexCount();
        for (int j = 0; j < item.vertexCount; ++j)
        {
            const uint32_t source = first + (uint32_t)j;
            uint8_t* out = vertexOut + (size_t)(v + (uint32_t)j) * job.stride;
            if (source >= available)
            {
                memset(out, 0, job.stride);  // a sub-mesh beyond its mesh: nothing to copy
                continue;
            }
            float in[4] = {0, 0, 0, 1};
            float result[3];
            ReadChannel(vertices, 0, source, in);
            Transform3(item.matrix, in, 1, result);
            memcpy(out, result, 12);
            out += 12;
            if (flags & kCanvasChannelNormal)
            {
                float normal[4] = {0, 0, -1, 0};
                ReadChannel(vertices, 1, source, normal);
                Transform3(item.matrix, normal, 0, result);
                memcpy(out, result, 12);
                out += 12;
            }
            const ColorRGBA32 src = SourceColor(vertices, source);
            float c[4] = {src.r / 255.0f, src.g / 255.0f, src.b / 255.0f, src.a / 255.0f};
            for (int i = 0; i < 4; ++i)
            {
                if (job.linear && i < 3)
                    c[i] = GammaToLinear(c[i]);
                c[i] *= item.color[i];
            }
            const ColorRGBA32 color = ColorRGBA32::FromFloatColor(ColorRGBAf(c[0], c[1], c[2], c[3]));
            memcpy(out, &color, 4);
            out += 4;
            for (int uv = 3; uv <= 6; ++uv)
            {
                if (!HasLayoutChannel(kLayout[uv], flags))
                    continue;
                float coords[4] = {0, 0, 0, 0};
                ReadChannel(vertices, uv, source, coords);
                memcpy(out, coords, 8);
                out += 8;
            }
            if (flags & kCanvasChannelTangent)
            {
                float tangent[4] = {1, 0, 0, -1};
                ReadChannel(vertices, 7, source, tangent);
                Transform3(item.matrix, tangent, 0, result);
                memcpy(out, result, 12);
                memcpy(out + 12, &tangent[3], 4);
            }
        }
        const uint16_t* sourceIndices = (const uint16_t*)(mesh.m_IndexBuffer.data() + item.firstIndexByte);
        const size_t indexBytes = mesh.m_IndexBuffer.size();
        const int rebase = (int)v - item.baseVertex - item.firstVertex;
        for (int k = 0; k < item.indexCount; ++k)
        {
            const bool inside = (size_t)item.firstIndexByte + (size_t)(k + 1) * 2 <= indexBytes;
            indexOut[k] = inside ? (uint16_t)(sourceIndices[k] + rebase) : 0;
        }
    }
}

uint32_t CanvasVertexStride(int channelFlags)
{
    uint32_t stride = 0;
    for (const ChannelLayout& layout : kLayout)
    {
        if (HasLayoutChannel(layout, channelFlags))
            stride += layout.dimension * (layout.format == kChannelFormatColor ? 1u : 4u);
    }
    return stride;
}

uint32_t CanvasChannelMask(int channelFlags)
{
    uint32_t mask = 0;
    for (const ChannelLayout& layout : kLayout)
    {
        if (HasLayoutChannel(layout, channelFlags))
            mask |= 1u << layout.channel;
    }
    return mask;
}

bool IsHeldByOthers(const ThreadSharedObject& shared)
{
    return shared.GetReferenceCount() > 1;
}

void PrepareBuffers(CanvasBatchData& data, uint32_t vertexTotal, uint32_t indexTotal, int channelFlags)
{
    data.vertexStride = CanvasVertexStride(channelFlags);
    data.channelMask = CanvasChannelMask(channelFlags);
    ChannelInfo channels[kShaderChannelCount] = {};
    uint8_t offset = 0;
    for (const ChannelLayout& layout : kLayout)
    {
        if (!HasLayoutChannel(layout, channelFlags))
            continue;
        channels[layout.channel] = ChannelInfo{0, offset, layout.format, layout.dimension};
        offset = (uint8_t)(offset + layout.dimension * (layout.format == kChannelFormatColor ? 1 : 4));
    }
    const VertexFormat* format = GetVertexFormatManager().GetVertexFormat(channels);
    data.vertexDeclaration = format != nullptr ? format->GetVertexDeclaration(data.channelMask, nullptr, false) : nullptr;
    if (vertexTotal != 0)
        EnsureBuffer(data.vertexBuffer, (uint64_t)data.vertexStride * vertexTotal, kBufferKindVertex);
    if (indexTotal != 0)
        EnsureBuffer(data.indexBuffer, (uint64_t)indexTotal * 2, kBufferKindIndex);
}

void FillGeometry(void* jobData)
{
    FillGeometryJobData& job = *(FillGeometryJobData*)jobData;
    WaitForJobFence(job.batchFence);
    if (job.vertices != nullptr && job.indices != nullptr && job.drawItems != nullptr)
    {
        uint32_t v = 0;
        uint32_t n = 0;
        for (int i = 0; i < job.drawItemCount; ++i)
        {
            const UIDrawItem& item = job.drawItems[i];
            if (!item.visible || item.geometry == nullptr)
                continue;
            // The mapped sizes bound every write, whatever the items claim.
            if ((uint64_t)(v + item.vertexCount) * job.stride > job.vertexSize ||
                (uint64_t)(n + item.indexCount) * 2 > job.indexSize)
                break;
            WriteItem(item, (uint8_t*)job.vertices, (uint16_t*)job.indices + n, v, job);
            v += (uint32_t)item.vertexCount;
            n += (uint32_t)item.indexCount;
        }
    }
    for (int i = 0; i < job.drawItemCount; ++i)
    {
        if (job.drawItems[i].geometry != nullptr)
            job.drawItems[i].geometry->Release();
    }
    if (job.drawItems != nullptr)
        MORVA_FREE(kMemTempJobAlloc, job.drawItems);
    MORVA_FREE(kMemTempJobAlloc, job.ownedBlock);
}
}  // namespace UI
