#pragma once
// [SECTION] SharedMeshData: what draws, jobs and the render thread read of a mesh.
// Reference counted: readers take a reference for as long as they read; the main thread,
// the only writer, first makes the data its own (Unshare) when anyone else holds it, so a
// reader's snapshot never changes under it.
//
//   SharedMeshData* data = ...;          // the owner's reference
//   data = SharedMeshData::Unshare(data); // before any change
//   data->GetVertexData()...

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/VertexData.h"

// The skinning caches' per-vertex forms.
struct BoneWeights2
{
    float weight[2];
    int32_t boneIndex[2];
};

// The stream masks a re-laid-out mesh uses: skinned meshes (bone weights or blend shapes)
// keep positions, normals and tangents in stream 0 and the rest in stream 1; any other
// keeps its streams 1 to 3 and gives stream 0 every other channel.
void GetMeshStreamLayout(const VertexData& current, bool skinned, uint32_t masks[kMaxVertexStreams]);

class SharedMeshData;
// Loaded data's check: the range leaves the index buffer or an index reaches vertexCount.
bool IsSubMeshCorrupt(const SharedMeshData& data, const SubMesh& subMesh, uint32_t vertexCount);
// 16-bit indices read in the other byte order.
void SwapIndexByteOrder(dynamic_array<uint8_t>& indexBytes);

class SharedMeshData : public ThreadSharedObject
{
public:
    explicit SharedMeshData(MemLabelIdentifier label);
    // A deep copy in label (the caches are not copied: they are made again on request).
    SharedMeshData(const SharedMeshData& other, MemLabelIdentifier label);
    ~SharedMeshData() override;

    // data itself when its holder is the only one; otherwise a private copy, and data's
    // reference is given back. Main thread.
    static SharedMeshData* Unshare(SharedMeshData* data);

    VertexData& GetVertexData() { return m_VertexData; }
    const VertexData& GetVertexData() const { return m_VertexData; }

    dynamic_array<uint8_t> m_IndexBuffer{kMemVertexData};  // 16-bit indices
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<Matrix4x4f> m_BindPose{kMemVertexData};
    dynamic_array<BoneInfluence> m_Skin{kMemVertexData};  // empty or one per vertex
    dynamic_array<BoneWeights2> m_TwoBoneWeights{kMemVertexData};
    dynamic_array<int32_t> m_OneBoneIndices{kMemVertexData};

    uint32_t GetIndexCount() const { return (uint32_t)(m_IndexBuffer.size() / 2); }
    const uint16_t* GetIndices() const { return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data()); }

private:
    VertexData m_VertexData;
};
