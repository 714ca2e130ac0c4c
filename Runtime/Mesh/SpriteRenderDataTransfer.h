/*
 * Moves a sprite's render data through a transfer object, with one routine serving reads, writes
 * and reference remapping, chosen at compile time by the traits of that object. The texture
 * references go first, so that a remap can stop after them. The mesh follows, either in its
 * present layout or as the older vertex and index lists, and the rectangles close the sequence.
 * Data written earlier depends on this order of calls.
 */
#pragma once
// [SECTION] The serialized form of SpriteRenderData (version 2): texture, alphaTexture,
// m_SubMeshes, m_IndexBuffer (aligned), m_VertexData (aligned), textureRect,
// textureRectOffset, atlasRectOffset, settingsRaw, uvTransform. Data of version 1 or older
// without m_SubMeshes holds "vertices" and "indices" instead, converted to one sub-mesh.
// Read meshes come from bundles: the owner checks them after the read (ValidateLoadedMesh).

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SpriteRenderData.h"
#include "Runtime/Mesh/VertexDataTransfer.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

// A vertex of the oldest sprite meshes; the uv is only in version 1.
struct SpriteVertex
{
    Vector3f pos = Vector3f(0, 0, 0);
    Vector2f uv = Vector2f(0, 0);
    // Tells a vertex stored without a uv from one whose uv really is (0, 0).
    bool hasUV = false;

    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos");
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersion(1))
            {
                transfer.Transfer(uv, "uv");
                hasUV = true;
            }
        }
    }
};

template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    constexpr int kTopLevel = 1;
    transfer.SetVersion(2);
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    // A remap is concerned with object references, and the two textures above are the ones held
    // here, so the mesh is neither unshared nor visited.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Must come before the mesh reference is taken: the fields below are read straight into
        // that object, and other holders of the same data must not see them change.
        if constexpr (TransferFunction::IsReading())
            UnshareData();
        SharedMeshData& mesh = *m_MeshData;
        transfer.Transfer(mesh.m_SubMeshes, "m_SubMeshes", kTopLevel);
        bool legacy = false;
        // DidReadLastField speaks of the transfer just made, so nothing may be transferred between
        // m_SubMeshes and this test.
        if constexpr (TransferFunction::IsConvertingRead())
            legacy = transfer.IsStoredVersionAtMost(1) && !transfer.DidReadLastField();
        if (legacy)
        {
            dynamic_array<SpriteVertex> vertices(kMemTempAlloc);
            dynamic_array<uint16_t> indices(kMemTempAlloc);
            transfer.Transfer(vertices, "vertices");
            transfer.Transfer(indices, "indices");
            // With either list empty no conversion is made, which also keeps vertices[0] below
            // within bounds.
            if (!vertices.empty() && !indices.empty())
            {
                dynamic_array<Vector3f> positions(kMemTempAlloc);
                dynamic_array<Vector2f> uvs(kMemTempAlloc);
                for (const SpriteVertex& v : vertices)
                {
                    positions.push_back(v.pos);
                    uvs.push_back(v.uv);
                }
                ConvertLegacyMesh(positions.data(), vertices[0].hasUV ? uvs.data() : nullptr,
                                  (uint32_t)vertices.size(), indices.data(), (uint32_t)indices.size());
            }
        }
        else
        {
            transfer.Transfer(mesh.m_IndexBuffer, "m_IndexBuffer", kTopLevel);
            transfer.Align();
            transfer.Transfer(mesh.GetVertexData(), "m_VertexData", kTopLevel);
            transfer.Align();
            if constexpr (TransferFunction::IsReading())
            {
                // The index buffer is transferred as bytes, so its 16-bit values need their own
                // swap.
                if (transfer.ConvertEndianess())
                    SwapIndexByteOrder(mesh.m_IndexBuffer);
            }
        }
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset");
        transfer.Transfer(atlasRectOffset, "atlasRectOffset");
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform");
    }
}
