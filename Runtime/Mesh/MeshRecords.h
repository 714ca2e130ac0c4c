#pragma once
// [SECTION] The records a mesh keeps beside its vertices: sub-mesh ranges of the index
// buffer, bone influences and blend shapes, each with its stored form. Sprite render
// data stores SubMesh too.

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/SharedString.h"

enum MeshTopology
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5,
};

// One range of the 16-bit index buffer. A default sub-mesh is all zero.
struct SubMesh
{
    // Where the triangle-list copy of a strip or quad range lies in the uploaded buffer.
    uint32_t convertedFirstByte = 0;
    uint32_t convertedIndexCount = 0;
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kMeshTopologyTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;

    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(topology, "topology");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
        if constexpr (TransferFunction::IsReading())
        {
            // Version 1 named strips by a flag, whatever topology was stored.
            if (transfer.IsStoredVersion(1))
            {
                uint32_t isTriStrip = 0;
                transfer.Transfer(isTriStrip, "isTriStrip");
                topology = transfer.DidReadLastField() && isTriStrip != 0 ? kMeshTopologyTriangleStrip
                                                                          : kMeshTopologyTriangles;
            }
        }
    }
};

// The primitives of a range: triangles, strip triangles, quads as two triangles, lines,
// line-strip segments or points; 0 for an unknown topology.
uint32_t GetPrimitiveCount(const SubMesh& subMesh);

struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
};
static_assert(sizeof(BoneInfluence) == 32);

struct BlendShapeVertex
{
    Vector3f vertex;   // position delta
    Vector3f normal;
    Vector3f tangent;
    uint32_t index;    // the base vertex

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};

struct MeshBlendShape
{
    uint32_t firstVertex;  // a range of BlendShapeData::vertices
    uint32_t vertexCount;
    bool hasNormals;
    bool hasTangents;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

struct MeshBlendShapeChannel
{
    SharedString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;  // the channel's first shape
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices{kMemVertexData};
    dynamic_array<MeshBlendShape> shapes{kMemVertexData};
    std::vector<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights{kMemVertexData};  // one per shape

    void Clear();

    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

// Loaded blend shapes against the mesh's vertex count: a shape range outside the vertex
// list, a base index at or beyond the count, a channel's frames outside the shapes or a
// weight count other than the shape count logs its error, and that data is dropped (all
// blend shapes when their vertices or shapes are at fault). False when anything went.
bool ValidateBlendShapes(BlendShapeData& shapes, uint32_t vertexCount, const char* meshName);

// Strips (degenerate triangles dropped, odd ones turned) and quads as triangle lists,
// appended to out; other topologies and too-short ranges append nothing.
void AppendTrianglesOfStrip(const uint16_t* indices, uint32_t count, dynamic_array<uint16_t>& out);
void AppendTrianglesOfQuads(const uint16_t* indices, uint32_t count, dynamic_array<uint16_t>& out);
