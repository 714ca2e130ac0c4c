#pragma once
// [SECTION] The serialized form of VertexData, for the units that transfer it (meshes,
// sprite render data): m_CurrentChannels (int), m_VertexCount (unsigned int), m_Channels
// (vector of ChannelInfo; writers always write all eight), m_DataSize (typeless bytes).
// A reader takes 0 (older data: the mask alone), 6 or 8 stored channels and recomputes
// every offset; a channel record outside the formats, streams or dimensions, or bytes too
// few for the layout, log "Corrupt vertex data" and leave the block empty. Data of the
// other byte order has its vertices swapped after the read.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    int32_t currentChannels = (int32_t)m_CurrentChannels;
    uint32_t vertexCount = m_VertexCount;
    dynamic_array<ChannelInfo> channels(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
        channels.assign_external(m_Channels, m_Channels + kShaderChannelCount);

    transfer.Transfer(currentChannels, "m_CurrentChannels");
    transfer.Transfer(vertexCount, "m_VertexCount");
    transfer.Transfer(channels, "m_Channels");

    uint32_t size = m_DataSize;
    transfer.TransferTypeless(&size, "m_DataSize");
    if constexpr (TransferFunction::IsReading())
    {
        const bool layoutOk = ApplyStoredLayout(channels.data(), (int)channels.size(), (uint32_t)currentChannels,
                                                vertexCount, size);
        if (layoutOk && !AllocateData(size))
        {
            ErrorString("VertexData: no memory for the vertices read");
            Clear();
        }
        // A refused block still moves past its bytes.
        transfer.TransferTypelessData(size, layoutOk ? m_Data : nullptr);
        if (m_Data != nullptr && transfer.ConvertEndianess())
            SwapEndianness();
    }
    else
    {
        transfer.TransferTypelessData(size, m_Data);
    }
}
