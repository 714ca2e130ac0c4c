// The stored form of a mesh (version 8): name, sub-meshes, blend shapes, bind poses, bone
// name hashes, root bone hash, compression level, the three flags, then the geometry either
// plain (index bytes, bone weights, vertex data) or compressed (CompressedMesh), bounds,
// usage flags and the two baked collision arrays. The unused geometry form is stored
// empty. Converting reads of version 5 or older take the separate vertex arrays.
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/VertexDataTransfer.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace
{
    constexpr int kTopLevelFlags = 1;

    // The 32-bit colour of the oldest layout.
    struct LegacyColor
    {
        // The only member, so an array of these is packed four-byte colours, which is the form
        // CopyLegacyChannel is told to expect for the colour channel.
        uint32_t rgba = 0;
        static const char* GetTypeString() { return "ColorRGBA"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(rgba, "rgba");
        }
    };

    template<class TransferFunction>
    void TransferBytes(TransferFunction& transfer, dynamic_array<uint8_t>& bytes, const char* name)
    {
        // A byte array can end at any offset, so the stream is aligned before the next field.
        // Reading and writing both come through here, which keeps their padding the same.
        transfer.Transfer(bytes, name, kTopLevelFlags);
        transfer.Align();
    }

    // Copies a packed legacy array into its channel (float or colour bytes).
    void CopyLegacyChannel(VertexData& data, int channel, const void* values, uint32_t count,
                           VertexChannelFormatAndDimension format)
    {
        // An empty array has nothing to copy, and without the channel in the mesh there is no
        // place to copy to.
        if (count == 0 || !data.HasChannel(channel))
            return;
        // Wraps the caller's array as a one-channel vertex set, so the general channel copy can do
        // the stride and format work. The const_cast is only for the view's signature; the view is
        // the source of the copy.
        VertexData view;
        view.MakeSingleChannelView(const_cast<void*>(values), count, channel, format);
        CopyVertexChannels(count, 1u << channel, view, data);
        view.Clear();
    }
}

template<class TransferFunction>
void Mesh::TransferLegacyVertexArrays(TransferFunction& transfer)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<Vector2f> uv(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<LegacyColor> colors(kMemTempAlloc);
    transfer.Transfer(vertices, "m_Vertices", kTopLevelFlags);
    transfer.Transfer(uv, "m_UV", kTopLevelFlags);
    transfer.Transfer(uv1, "m_UV1", kTopLevelFlags);
    transfer.Transfer(tangents, "m_Tangents", kTopLevelFlags);
    transfer.Transfer(normals, "m_Normals", kTopLevelFlags);
    transfer.Transfer(colors, "m_Colors", kTopLevelFlags);

    // The position array alone sets the vertex count, so other arrays are cut to it and none can
    // enlarge the mesh.
    const uint32_t count = (uint32_t)vertices.size();
    uint32_t channels = 0;
    // A channel exists exactly when its array was stored with at least one element.
    channels |= vertices.empty() ? 0 : 1u << kShaderChannelVertex;
    channels |= normals.empty() ? 0 : 1u << kShaderChannelNormal;
    channels |= tangents.empty() ? 0 : 1u << kShaderChannelTangent;
    channels |= uv.empty() ? 0 : 1u << kShaderChannelTexCoord0;
    channels |= uv1.empty() ? 0 : 1u << kShaderChannelTexCoord1;
    channels |= colors.empty() ? 0 : 1u << kShaderChannelColor;
    // The layout must be in place before the copies, since CopyLegacyChannel skips a channel the
    // mesh lacks.
    if (count != GetVertexCount() || channels != GetChannelMask())
        ResizeVertices(count, channels);

    VertexData& data = m_SharedData->GetVertexData();
    // Keeps a copy inside both the source and the mesh: with 100 vertices, 80 texture coordinates
    // copy 80 and 120 normals copy 100.
    auto shorter = [count](size_t n) { return n < count ? (uint32_t)n : count; };
    CopyLegacyChannel(data, kShaderChannelVertex, vertices.data(), count, {kChannelFormatFloat, 3});
    CopyLegacyChannel(data, kShaderChannelNormal, normals.data(), shorter(normals.size()), {kChannelFormatFloat, 3});
    CopyLegacyChannel(data, kShaderChannelTexCoord0, uv.data(), shorter(uv.size()), {kChannelFormatFloat, 2});
    CopyLegacyChannel(data, kShaderChannelTexCoord1, uv1.data(), shorter(uv1.size()), {kChannelFormatFloat, 2});
    CopyLegacyChannel(data, kShaderChannelTangent, tangents.data(), shorter(tangents.size()), {kChannelFormatFloat, 4});
    CopyLegacyChannel(data, kShaderChannelColor, colors.data(), shorter(colors.size()), {kChannelFormatColor, 4});
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    // Comes before any field is touched, so that the transfer works on the mesh's channels with
    // pending changes already in them.
    ApplyPendingChannels();
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;  // a mesh holds no references
    else
    {
        // Reading overwrites the shared data, which must not change other users of it. The
        // reference below is taken only afterwards, because unsharing can put another object in
        // m_SharedData.
        UnshareMeshData();
        SharedMeshData& data = *m_SharedData;
        transfer.Transfer(data.m_SubMeshes, "m_SubMeshes", kTopLevelFlags);
        // Has to be read before the compressed geometry, as Decompress is told whether the mesh
        // has blend-shape channels.
        transfer.Transfer(m_Shapes, "m_Shapes", kTopLevelFlags);
        transfer.Transfer(data.m_BindPose, "m_BindPose", kTopLevelFlags);
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kTopLevelFlags);
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kTopLevelFlags);
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", kTopLevelFlags);
        transfer.Transfer(m_IsReadable, "m_IsReadable", kTopLevelFlags);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", kTopLevelFlags);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", kTopLevelFlags);
        transfer.Align();

        // Decided after the level is known, so a reader makes the writer's choice.
        const bool compressed = m_MeshCompression != 0 && (transfer.GetFlags() & kSkipGameObjectReference) == 0;

        if constexpr (TransferFunction::IsReading())
        {
            if (!compressed)
            {
                TransferBytes(transfer, data.m_IndexBuffer, "m_IndexBuffer");
                // The indices travel as bytes, so the transfer can't know their element width and
                // doesn't swap them. It is done here once the whole buffer is in.
                if (transfer.ConvertEndianess())
                    SwapIndexBytes();
                transfer.Transfer(data.m_Skin, "m_Skin", kTopLevelFlags);
                // Only a converting read can ask for the stored version. Other reads keep false
                // and take m_VertexData.
                bool legacy = false;
                if constexpr (TransferFunction::IsConvertingRead())
                    legacy = transfer.IsStoredVersionAtMost(5);
                if (legacy)
                    TransferLegacyVertexArrays(transfer);
                else
                    transfer.Transfer(data.GetVertexData(), "m_VertexData", kTopLevelFlags);
            }
            else
            {
                // The plain fields are in the stream even when the geometry is compressed, and
                // must be read to reach the ones after them. They go to temporaries, so the mesh's
                // own arrays are left for Decompress to fill.
                dynamic_array<uint8_t> indices(kMemTempAlloc);
                dynamic_array<BoneInfluence> skin(kMemTempAlloc);
                VertexData vertices;
                TransferBytes(transfer, indices, "m_IndexBuffer");
                transfer.Transfer(skin, "m_Skin", kTopLevelFlags);
                transfer.Transfer(vertices, "m_VertexData", kTopLevelFlags);
            }
            transfer.Align();

            CompressedMesh packed;
            // Read in both cases to keep the field order, but used only when the form is
            // compressed and the field was really present in the data.
            transfer.Transfer(packed, "m_CompressedMesh", kTopLevelFlags);
            // A damaged one is refused with its own message and leaves the mesh as it was.
            if (compressed && transfer.DidReadLastField())
                packed.Decompress(data, !m_Shapes.channels.empty());
            transfer.Transfer(m_LocalAABB, "m_LocalAABB", kTopLevelFlags);
            transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kTopLevelFlags);

            // Both arrays are read whether or not there is a physics module, because skipping them
            // would leave the stream in the wrong place.
            dynamic_array<uint8_t> bakedConvex(kMemTempAlloc), bakedTriangle(kMemTempAlloc);
            TransferBytes(transfer, bakedConvex, "m_BakedConvexCollisionMesh");
            TransferBytes(transfer, bakedTriangle, "m_BakedTriangleCollisionMesh");
            if (IPhysics* physics = GetIPhysics(); physics != nullptr)
            {
                // An empty array means nothing was baked, so null is passed on instead of asking
                // physics to build from zero bytes.
                void* convex = bakedConvex.empty() ? nullptr
                                                   : physics->CreateMeshFromBakedData(IPhysics::kBakedConvexMesh,
                                                                                      bakedConvex.data(),
                                                                                      (uint32_t)bakedConvex.size());
                void* triangle = bakedTriangle.empty() ? nullptr
                                                       : physics->CreateMeshFromBakedData(IPhysics::kBakedTriangleMesh,
                                                                                          bakedTriangle.data(),
                                                                                          (uint32_t)bakedTriangle.size());
                m_CollisionCache.SetBaked(convex, triangle);
            }

            // Downloaded data is checked before anything draws or skins with it.
            const uint32_t vertexCount = GetVertexCount();
            // No bone weights at all is valid; otherwise there must be one entry per vertex. With
            // the weights dropped the mesh still loads, GetBoneWeights returns null and
            // GetBonesBounds extends no box.
            if (!data.m_Skin.empty() && data.m_Skin.size() != vertexCount)
            {
                char text[512];
                // snprintf cuts the text to the buffer and terminates it, so a very long mesh name
                // only shortens the message.
                snprintf(text, sizeof(text), "Mesh '%s': %u bone weights for %u vertices; the bone weights were dropped",
                         GetName(), (unsigned)data.m_Skin.size(), (unsigned)vertexCount);
                ErrorStringObject(text, GetInstanceID());
                data.m_Skin.free_memory();
            }
            ValidateBlendShapes(m_Shapes, vertexCount, GetName());
            ValidateLoadedIndices();
            // These values describe a conversion of the index data that was there before the load,
            // so they start again from zero.
            for (SubMesh& subMesh : data.m_SubMeshes)
                subMesh.convertedFirstByte = subMesh.convertedIndexCount = 0;
            // The derived weights are checked by count only, so without this a load with an
            // unchanged vertex count would go on using the old mesh's weights, and m_MaxBoneIndex
            // would still describe the old influences.
            ClearSkinCaches();
            // Marks both vertices and indices as changed, so the next fetch of the draw buffers
            // uploads them.
            m_StateFlags |= kVertexDataDirty | kIndexDataDirty;
        }
        else
        {
            // Must name the same fields in the same order as the reading branch. A field added to
            // one has to be added to the other, and to both geometry forms.
            if (!compressed)
            {
                TransferBytes(transfer, data.m_IndexBuffer, "m_IndexBuffer");
                transfer.Transfer(data.m_Skin, "m_Skin", kTopLevelFlags);
                transfer.Transfer(data.GetVertexData(), "m_VertexData", kTopLevelFlags);
            }
            else
            {
                dynamic_array<uint8_t> indices(kMemTempAlloc);
                dynamic_array<BoneInfluence> skin(kMemTempAlloc);
                VertexData vertices;
                TransferBytes(transfer, indices, "m_IndexBuffer");
                transfer.Transfer(skin, "m_Skin", kTopLevelFlags);
                transfer.Transfer(vertices, "m_VertexData", kTopLevelFlags);
            }
            transfer.Align();

            CompressedMesh packed;
            MeshCompressionBits bits;
            // A type tree pass needs only the layout of the fields, so the work of compressing is
            // left out of that instantiation and an empty CompressedMesh describes the layout.
            if constexpr (!TransferFunction::IsTypeTreeTransfer())
                if (compressed && GetMeshCompressionBits(m_MeshCompression, bits))
                    packed.Compress(data, bits);
            transfer.Transfer(packed, "m_CompressedMesh", kTopLevelFlags);
            transfer.Transfer(m_LocalAABB, "m_LocalAABB", kTopLevelFlags);
            transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kTopLevelFlags);
            // No baked collision data is produced.
            dynamic_array<uint8_t> none(kMemTempAlloc);
            // The empty arrays keep the two fields in place, and a reader turns each into a null
            // collision mesh.
            TransferBytes(transfer, none, "m_BakedConvexCollisionMesh");
            TransferBytes(transfer, none, "m_BakedTriangleCollisionMesh");
        }
    }
}

MORVA_IMPLEMENT_TRANSFERS(Mesh)
