/*
 * Copies, lays out and checks the geometry that meshes share by reference count. Unshare comes
 * before a write: a lone holder keeps its data, any other gets a deep copy made by the copy
 * constructor. The free functions choose stream masks, test sub-mesh ranges and swap index bytes.
 */
#include "Runtime/Mesh/SharedMeshData.h"

#include "Runtime/Core/Memory/MemoryManager.h"

SharedMeshData::SharedMeshData(MemLabelIdentifier label) : ThreadSharedObject(label), m_SubMeshes(label)
{
}

SharedMeshData::SharedMeshData(const SharedMeshData& other, MemLabelIdentifier label)
    : ThreadSharedObject(label), m_IndexBuffer(other.m_IndexBuffer), m_SubMeshes(label), m_BindPose(other.m_BindPose),
      m_Skin(other.m_Skin), m_VertexData(other.m_VertexData, 0xFF)
{
    m_SubMeshes = other.m_SubMeshes;
}

SharedMeshData::~SharedMeshData() = default;

SharedMeshData* SharedMeshData::Unshare(SharedMeshData* data)
{
    if (data == nullptr || data->GetReferenceCount() == 1)
        return data;
    const MemLabelIdentifier label = data->GetMemoryLabel();
    SharedMeshData* copy = MORVA_NEW(SharedMeshData, label)(*data, label);
    // Released only after the copy has read it. From here the caller may use the returned pointer
    // alone.
    data->Release();
    return copy;
}

void GetMeshStreamLayout(const VertexData& current, bool skinned, uint32_t masks[kMaxVertexStreams])
{
    if (skinned)
    {
        for (int s = 0; s < kMaxVertexStreams; ++s)
            masks[s] = kVertexStreamsSkinned[s];
        return;
    }
    uint32_t others = 0;
    for (int s = 1; s < kMaxVertexStreams; ++s)
    {
        masks[s] = current.GetStream(s).channelMask;
        others |= masks[s];
    }
    // If streams 1 to 3 hold 0x18, 0 and 0, stream 0 gets 0xE7.
    masks[0] = 0xFFu & ~others;
}

bool IsSubMeshCorrupt(const SharedMeshData& data, const SubMesh& subMesh, uint32_t vertexCount)
{
    if (subMesh.indexCount == 0)
        return false;
    // Added in 64 bits: 0xFFFFFFFE plus 2 * 3 would wrap to 4 in 32 bits and pass.
    if ((uint64_t)subMesh.firstByte + 2ull * subMesh.indexCount > data.m_IndexBuffer.size())
        return true;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(data.m_IndexBuffer.data() + subMesh.firstByte);
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        if (indices[i] >= vertexCount)
            return true;
    return false;
}

void SwapIndexByteOrder(dynamic_array<uint8_t>& buffer)
{
    for (size_t i = 0; i + 1 < buffer.size(); i += 2)
    {
        const uint8_t low = buffer[i];
        buffer[i] = buffer[i + 1];
        buffer[i + 1] = low;
    }
}
