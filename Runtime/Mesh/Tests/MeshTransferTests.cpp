// The stored form of a mesh over the transfer kinds: plain and compressed geometry, the
// other byte order, baked collision data, the oldest vertex arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace mesh_transfer_tests
{

using meshtest::ScopedMesh;

namespace
{
    // A positions-and-uv mesh of two triangles with a bind pose, bone hashes and bounds.
    void FillMesh(Mesh& mesh)
    {
        mesh.SetName("Chip");
        const Vector3f p[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 2, 0), Vector3f(0, 2, 0.5f)};
        mesh.SetVertices(p, 4);
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        mesh.SetUv(0, uv, 2, 4);
        const int32_t tri[6] = {0, 1, 2, 0, 2, 3};
        // A failed ASSERT returns from this helper only, and needs it to return void.
        ASSERT_TRUE(mesh.SetTriangles(tri, 6, 0, true));
        Matrix4x4f pose = Matrix4x4f::identity;
        // A value off the diagonal tells rows from columns: a transposed pose would have the 7 at
        // (1, 0) instead.
        pose.Get(0, 1) = 7.0f;
        mesh.GetWritableSharedMeshData().m_BindPose.push_back(pose);
        mesh.m_BoneNameHashes.push_back(0xABCD);
        mesh.m_RootBoneNameHash = 0x1234;
        mesh.m_MeshUsageFlags = 6;
    }

    // Takes the whole vertex buffer as it lies in memory, so two meshes compare equal only if
    // their channel layout matches as well as their values.
    std::vector<uint8_t> VertexBytes(const Mesh& mesh)
    {
        const VertexData& data = mesh.GetVertexData();
        return std::vector<uint8_t>(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
    }

    std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        // GetPositions writes through a bare pointer, so the vector must already have room for
        // every vertex.
        std::vector<Vector3f> out(mesh.GetVertexCount());
        mesh.GetPositions(out.data());
        return out;
    }

    std::vector<int32_t> Indices(const Mesh& mesh)
    {
        dynamic_array<int32_t> out(kMemTempAlloc);
        mesh.GetIndices(out, 0);
        return std::vector<int32_t>(out.begin(), out.end());
    }

    class MeshTransferTest : public ::testing::Test
    {
    protected:
        // Each test gets a freshly filled source, so a test may change it without affecting the
        // others.
        void SetUp() override { FillMesh(*m_Source); }
        ScopedMesh m_Source;
    };
}

TEST_F(MeshTransferTest, PlainMeshesComeBackExactly)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Source, bytes);
    ScopedMesh read;
    ASSERT_TRUE(ReadObjectFromMemory(*read, bytes));
    EXPECT_STREQ(read->GetName(), "Chip");
    // Bit 0 is positions and bit 3 the first texture coordinates.
    EXPECT_EQ(read->GetChannelMask(), 0x09u);
    EXPECT_EQ(VertexBytes(*read), VertexBytes(*m_Source));
    EXPECT_EQ(Indices(*read), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(read->GetSubMesh(0).vertexCount, 4u);
    EXPECT_EQ(read->GetBounds(), m_Source->GetBounds());
    EXPECT_EQ(read->GetSharedMeshData().m_BindPose[0].Get(0, 1), 7.0f);
    EXPECT_EQ(read->m_BoneNameHashes.size(), 1u);
    EXPECT_EQ(read->m_RootBoneNameHash, 0x1234u);
    EXPECT_EQ(read->m_MeshUsageFlags, 6);
    // A mesh that was just read has both dirty bits set, so its buffers are still to be uploaded.
    EXPECT_EQ(read->GetStateFlags() & 3, 3);
}

TEST_F(MeshTransferTest, TheOtherByteOrderReadsTheSame)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Source, bytes);
    TypeTree tree;
    GenerateTypeTree(*m_Source, tree);
    std::vector<uint8_t> flipped(bytes.begin(), bytes.end());
    // Swapping bytes needs the width and place of each value, which the type tree supplies. The
    // check below makes sure the bytes really changed; otherwise this test would only repeat the
    // plain read.
    meshtest::MeshByteOrderFlipper(tree, flipped).Run();
    ASSERT_NE(std::vector<uint8_t>(bytes.begin(), bytes.end()), flipped);

    ScopedMesh read;
    // The last argument tells the reader that the bytes are in the other order.
    ASSERT_TRUE(ReadObjectFromMemory(*read, serializetest::ToDynamicArray(flipped), kNoTransferFlags, nullptr, true));
    EXPECT_STREQ(read->GetName(), "Chip");
    EXPECT_EQ(Positions(*read), Positions(*m_Source));
    EXPECT_EQ(Indices(*read), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(read->GetBounds(), m_Source->GetBounds());
    EXPECT_EQ(read->m_RootBoneNameHash, 0x1234u);
}

TEST_F(MeshTransferTest, CompressedMeshesStoreEmptyPlainFieldsUnlessComponentsSkipTheirOwner)
{
    m_Source->m_MeshCompression = 2;
    dynamic_array<uint8_t> compressed(kMemTempAlloc), plain(kMemTempAlloc);
    WriteObjectToMemory(*m_Source, compressed);
    // With this flag the geometry is written plain although the compression level is still 2.
    // Reading needs the same flag, since it decides which set of fields the mesh is taken from.
    WriteObjectToMemory(*m_Source, plain, kSkipGameObjectReference);
    EXPECT_LT(compressed.size(), plain.size());

    ScopedMesh read;
    ASSERT_TRUE(ReadObjectFromMemory(*read, compressed));
    EXPECT_EQ(read->GetVertexCount(), 4u);
    EXPECT_EQ(Indices(*read), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    const std::vector<Vector3f> expected = Positions(*m_Source), got = Positions(*read);
    // 16 bits over the components' range of 2: within range / (2^16 - 1) / 2.
    const float tolerance = 2.0f / 65535.0f / 2.0f + 1e-6f;
    for (size_t v = 0; v < expected.size(); ++v)
    {
        // One range covers all three components. Here y sets it with 0 to 2, so x and z are held
        // to the same tolerance although they span less.
        EXPECT_NEAR(got[v].x, expected[v].x, tolerance);
        EXPECT_NEAR(got[v].y, expected[v].y, tolerance);
        EXPECT_NEAR(got[v].z, expected[v].z, tolerance);
    }

    // The compressed write's plain fields are empty: read as plain, nothing comes back.
    ScopedMesh plainFields;
    ASSERT_TRUE(ReadObjectFromMemory(*plainFields, compressed, kSkipGameObjectReference));
    EXPECT_EQ(plainFields->GetVertexCount(), 0u);
    EXPECT_EQ(plainFields->GetSharedMeshData().GetIndexCount(), 0u);

    // Level 0 writes the decoded geometry plain and exactly.
    read->m_MeshCompression = 0;
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToMemory(*read, again);
    ScopedMesh decoded;
    ASSERT_TRUE(ReadObjectFromMemory(*decoded, again));
    // Compared with the decoded positions, not the source: precision was lost once, in the
    // compressed write, and the plain one must lose no more.
    EXPECT_EQ(Positions(*decoded), got);

    ScopedMesh exact;
    ASSERT_TRUE(ReadObjectFromMemory(*exact, plain, kSkipGameObjectReference));
    EXPECT_EQ(VertexBytes(*exact), VertexBytes(*m_Source));
    // The level is stored as a setting of its own, even where the geometry beside it is plain.
    EXPECT_EQ(exact->m_MeshCompression, 2);
}

TEST_F(MeshTransferTest, TheTypeTreeDescribesWhatIsWritten)
{
    TypeTree tree;
    GenerateTypeTree(*m_Source, tree);
    std::vector<std::string> top;
    // Walks only the direct children of the root, in stored order. Adding, renaming or moving a
    // field of the mesh changes this list.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        top.push_back(std::string(tree.GetName(child.GetNode().typeNameOffset)) + " " + tree.GetName(child.GetNode().nameOffset));
    EXPECT_EQ(top, (std::vector<std::string>{
                       "string m_Name", "vector m_SubMeshes", "BlendShapeData m_Shapes", "vector m_BindPose",
                       "vector m_BoneNameHashes", "unsigned int m_RootBoneNameHash", "UInt8 m_MeshCompression",
                       "bool m_IsReadable", "bool m_KeepVertices", "bool m_KeepIndices", "vector m_IndexBuffer",
                       "vector m_Skin", "VertexData m_VertexData", "CompressedMesh m_CompressedMesh", "AABB m_LocalAABB",
                       "int m_MeshUsageFlags", "vector m_BakedConvexCollisionMesh", "vector m_BakedTriangleCollisionMesh"}));
    EXPECT_EQ(tree.Root().GetNode().version, 8);
}

TEST_F(MeshTransferTest, BakedCollisionBytesGoToThePhysicsModuleAndAreNeverWritten)
{
    meshtest::FakePhysics physics;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Source, bytes);
    // The two baked arrays come last and are empty, so each is just a four-byte count of 0;
    // cutting 8 bytes removes both.
    std::vector<uint8_t> patched(bytes.begin(), bytes.end() - 8);  // the two empty arrays
    // Each array is a four-byte count, low byte first, then its bytes, padded to a multiple of
    // four: 3 with one byte of padding, 2 with two.
    for (uint8_t b : std::vector<uint8_t>{3, 0, 0, 0, 'c', 'v', 'x', 0, 2, 0, 0, 0, 't', 'r', 0, 0})
        patched.push_back(b);

    ScopedMesh read;
    ASSERT_TRUE(ReadObjectFromMemory(*read, serializetest::ToDynamicArray(patched)));
    // The convex bytes arrive first, marked 1, then the triangle bytes, marked 0, both without
    // their padding.
    EXPECT_EQ(physics.made, (std::vector<std::string>{"baked 1 cvx", "baked 0 tr"}));
    EXPECT_NE(read->GetCollisionMeshCache().convexMesh, nullptr);
    EXPECT_NE(read->GetCollisionMeshCache().triangleMesh, nullptr);

    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToMemory(*read, written);
    // The write ends in two zero counts again, although the mesh now has both collision meshes.
    EXPECT_EQ(std::vector<uint8_t>(written.end() - 8, written.end()), std::vector<uint8_t>(8, 0));
}

TEST_F(MeshTransferTest, ABindPoseIsStoredRowByRow)
{
    const Matrix4x4f& pose = m_Source->GetSharedMeshData().m_BindPose[0];
    Matrix4x4f copy = pose;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteValueToMemory(copy, bytes);
    float second;
    // Byte 4 is the second float. Stored by rows that is (0, 1), which holds the 7; stored by
    // columns it would be (1, 0), a 0 of the identity.
    memcpy(&second, bytes.data() + 4, 4);
    EXPECT_EQ(second, 7.0f);
}

TEST_F(MeshTransferTest, BoneWeightsOfAnotherCountAreDropped)
{
    // Three weights for four vertices are put in directly. The read still succeeds and gives up
    // only the weights, with a message.
    m_Source->GetWritableSharedMeshData().m_Skin.resize(3, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Source, bytes);
    serializetest::LogCapture log;
    ScopedMesh read;
    ASSERT_TRUE(ReadObjectFromMemory(*read, bytes));
    EXPECT_EQ(log.Count("Mesh 'Chip': 3 bone weights for 4 vertices; the bone weights were dropped"), 1);
    EXPECT_TRUE(read->GetSharedMeshData().m_Skin.empty());
    EXPECT_EQ(read->GetVertexCount(), 4u);
}

namespace
{
    // The layout of version 5 and before: separate vertex arrays after the bone weights.
    struct LegacyMesh
    {
        core::string name;
        std::vector<SubMesh> subMeshes{SubMesh()};
        std::vector<Vector3f> vertices{Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        // One pair fewer than there are vertices, to show what the last vertex gets.
        std::vector<Vector2f> uv{Vector2f(0.25f, 0.5f), Vector2f(0.75f, 1.0f)};

        static const char* GetTypeString() { return "Mesh"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version goes into the type tree, where the converting read can tell this layout
            // from the current one, version 8.
            transfer.SetVersion(5);
            transfer.Transfer(name, "m_Name");
            // The name can have any length, so padding follows it before the next field.
            transfer.Align();
            transfer.Transfer(subMeshes, "m_SubMeshes");
            transfer.Transfer(vertices, "m_Vertices");
            transfer.Transfer(uv, "m_UV");
        }
    };
}

TEST(MeshLegacyTransfer, VersionFiveVertexArraysBecomeChannels)
{
    LegacyMesh legacy;
    legacy.name = "Old";
    TypeTree tree;
    GenerateTypeTree(legacy, "Base", tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteValueToMemory(legacy, bytes);

    ScopedMesh mesh;
    MemoryCacheReader cacher(bytes);
    // The converting read finds fields through the stored tree instead of assuming the current
    // layout, so it needs the tree's root beside the bytes.
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
    mesh->TransferConvertingRead(transfer);

    EXPECT_STREQ(mesh->GetName(), "Old");
    ASSERT_EQ(mesh->GetVertexCount(), 3u);
    EXPECT_EQ(mesh->GetChannelMask(), 0x09u);
    const std::vector<Vector3f> p = Positions(*mesh);
    EXPECT_EQ(p[2], Vector3f(0, 0, 1));
    const uint8_t* uv = static_cast<const uint8_t*>(mesh->GetVertexData().GetChannelPointer(kShaderChannelTexCoord0));
    const uint32_t stride = mesh->GetVertexData().GetChannelStride(kShaderChannelTexCoord0);
    EXPECT_EQ(*reinterpret_cast<const Vector2f*>(uv + stride), Vector2f(0.75f, 1.0f));
    // Vertex 2 had no stored pair and reads as zero.
    EXPECT_EQ(*reinterpret_cast<const Vector2f*>(uv + 2 * stride), Vector2f(0, 0));
}

TEST_F(MeshTransferTest, AConvertingReadOfTheCurrentLayoutMatchesThePlainRead)
{
    for (const int level : {0, 2})
    {
        SCOPED_TRACE(level);
        m_Source->m_MeshCompression = (uint8_t)level;
        TypeTree tree;
        GenerateTypeTree(*m_Source, tree);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(*m_Source, bytes);

        ScopedMesh plain, converted;
        ASSERT_TRUE(ReadObjectFromMemory(*plain, bytes));
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
        converted->TransferConvertingRead(transfer);
        EXPECT_STREQ(converted->GetName(), "Chip");
        // Both sides are reads of the same bytes, so they must match exactly even at level 2,
        // where neither need equal the source.
        EXPECT_EQ(VertexBytes(*converted), VertexBytes(*plain));
        EXPECT_EQ(Indices(*converted), Indices(*plain));
        EXPECT_EQ(converted->GetBounds(), plain->GetBounds());
        EXPECT_EQ(converted->m_MeshUsageFlags, 6);
    }
}

// Values the setters still hold are part of what is written, plain or compressed, and of a
// private copy made from the stored form.
TEST(MeshTransferOfSetters, TheLatestSetterValuesAreWritten)
{
    using meshtest::ChannelValues;
    const ChannelValues first(4, 1), latest(4, 2);
    for (const uint8_t compression : {(uint8_t)0, (uint8_t)1})
    {
        SCOPED_TRACE((int)compression);
        ScopedMesh mesh;
        first.SetOn(*mesh);
        mesh->m_MeshCompression = compression;
        // The first values are known to be in the vertex data here, so a write that missed the
        // later setters would show them instead of the latest.
        ASSERT_TRUE(first.HeldBy(mesh->GetVertexData()));
        latest.SetOn(*mesh);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // Nothing between the setters and this write asks for the vertex data, so the write itself
        // has to bring in the latest values.
        WriteObjectToMemory(*mesh, bytes);
        ScopedMesh read;
        ASSERT_TRUE(ReadObjectFromMemory(*read, bytes));
        std::vector<Vector3f> positions(4);
        read->GetPositions(positions.data());
        if (compression == 0)
        {
            EXPECT_TRUE(latest.HeldBy(read->GetVertexData()));
        }
        else
        {
            // Compression loses precision, so positions are compared with a tolerance instead of
            // exactly.
            for (int v = 0; v < 4; ++v)
                EXPECT_NEAR(positions[v].x, latest.positions[v].x, 0.01f);
        }
    }
    ScopedMesh shared;
    first.SetOn(*shared);
    ASSERT_TRUE(first.HeldBy(shared->GetVertexData()));
    latest.SetOn(*shared);
    MeshUserProbe* owner = MeshUserProbe::Make();
    Mesh* instance = GetInstantiatedMesh(shared.get(), *owner);
    EXPECT_TRUE(latest.HeldBy(instance->GetVertexData()));
    // The instance is an object apart from the shared mesh and ScopedMesh does not hold it, so it
    // is deleted by hand.
    DeleteObjectInternal(instance);
    MeshUserProbe::Destroy(owner);
}

}  // namespace mesh_transfer_tests
