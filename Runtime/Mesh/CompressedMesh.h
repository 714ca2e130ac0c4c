#pragma once
// [SECTION] CompressedMesh: a mesh's geometry in packed bit vectors, the stored form of
// compressed meshes. Compress reads a mesh's data at a compression level (1 to 3: bits
// for positions, normals and tangents, texture coordinates, colours); Decompress
// rebuilds the index buffer, the vertices and the bone weights. A compressed mesh that
// does not describe whole vertices, or whose vectors hold less than they claim or name
// vertices beyond the positions, logs "Corrupt compressed mesh" and changes nothing.
// Bounds are not recomputed.
//
// A vector of zero-bit values holds no data whatever count it claims, so the counts are
// bounded before room is made for them: at most kMaxCompressedMeshVertices vertices (every
// vertex a 16-bit index can name, the largest mesh the engine draws) and
// kMaxCompressedMeshIndices indices (32 MiB of index buffer); past either the mesh is
// refused as corrupt, and the first refusal of the process says which cap it met.

#include <stdint.h>

#include "Runtime/Mesh/PackedBitVector.h"

class SharedMeshData;

enum : uint32_t
{
    kMaxCompressedMeshVertices = 1u << 16,
    kMaxCompressedMeshIndices = 1u << 24,
};

struct MeshCompressionBits
{
    int positions, normals, texCoords, colors;
};
// Level 1, 2 or 3; false for others (0 is no compression).
bool GetMeshCompressionBits(int level, MeshCompressionBits& out);

struct CompressedMesh
{
    PackedBitVectorFloats m_Vertices;   // x, y, z per vertex
    PackedBitVectorFloats m_UV;         // each present set in turn, vertex after vertex
    PackedBitVectorFloats m_Normals;    // x, y per vertex
    PackedBitVectorFloats m_Tangents;   // x, y per vertex
    PackedBitVectorInts m_Weights;      // in 31sts
    PackedBitVectorInts m_NormalSigns;  // one per vertex
    PackedBitVectorInts m_TangentSigns; // two per vertex
    PackedBitVectorFloats m_FloatColors;
    PackedBitVectorInts m_BoneIndices;
    PackedBitVectorInts m_Triangles;
    uint32_t m_UVInfo = 0;  // per set i, bits 4i..4i+3: 4 present | (dimension - 1)

    void Compress(const SharedMeshData& mesh, const MeshCompressionBits& bits);
    // skinned: whether the mesh has blend shapes (bone weights read count too), for its
    // stream layout.
    bool Decompress(SharedMeshData& mesh, bool hasBlendShapes) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }
};
