// Sprite render data: defaults, the quad mesh, texture coordinates under each packing
// rotation, copy on write for readers, the upload on the recording device, and the
// serialized form (round trip, the other byte order, the oldest vertex lists, damaged
// sub-meshes).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/SpriteRenderData.h"
#include "Runtime/Mesh/SpriteRenderDataTransfer.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Mesh/Tests/SpriteTestSupport.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace sprite_render_data_tests
{

// An object that stores one render data, as a sprite does.
class SpriteRenderDataHolder : public NamedObject
{
    MORVA_OBJECT_CLASS(SpriteRenderDataHolder, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    // Must differ from the id of the legacy holder, as both classes are registered together.
    enum { kClassID = 900841 };
    SpriteRenderDataHolder(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
    SpriteRenderData rd;

protected:
    // A protected destructor keeps outside code from deleting a holder directly or placing one on
    // the stack.
    ~SpriteRenderDataHolder() override {}
};

// The base goes first, so that when reading, the object's name is already loaded by the time the
// mesh check reports under it.
template<class TransferFunction>
void SpriteRenderDataHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(rd, "m_RD");
    // The check runs once the whole render data has been read. For writing transfers the branch is
    // dropped at compile time, so saving leaves a damaged mesh as it is, which the damage tests
    // rely on.
    if constexpr (TransferFunction::IsReading())
        rd.ValidateLoadedMesh(GetName());
}

namespace
{
    // The form of version 1: vertex lists with uvs instead of the mesh data.
    struct LegacyVertex
    {
        // Position and texture coordinate are stored together per vertex here, whereas the current
        // form keeps them as channels of the mesh's vertex data.
        Vector3f pos;
        Vector2f uv;
        static const char* GetTypeString() { return "SpriteVertex"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(pos, "pos");
            transfer.Transfer(uv, "uv");
        }
    };
    // Stands in for the current render data when old bytes are needed: it writes under the same
    // type name and is declared as version 1, so a converting read meets it as an older form of
    // the same type.
    struct LegacyRenderData
    {
        PPtr<Texture2D> texture, alphaTexture;
        dynamic_array<LegacyVertex> vertices{kMemDefault};
        dynamic_array<uint16_t> indices{kMemDefault};
        // These defaults differ from those of a new SpriteRenderData, so finding them after a
        // conversion proves that they were read and not just left at their initial values.
        Rectf textureRect = Rectf(1, 2, 3, 4);
        Vector2f textureRectOffset = Vector2f(0, 0), atlasRectOffset = Vector2f(-1, -1);
        uint32_t settingsRaw = 0x80;
        Vector4f uvTransform = Vector4f(100, 5, 100, 6);
        // The current type's name, not this struct's own.
        static const char* GetTypeString() { return "SpriteRenderData"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Marks the data as the old version, the one with vertex lists.
            transfer.SetVersion(1);
            transfer.Transfer(texture, "texture");
            transfer.Transfer(alphaTexture, "alphaTexture");
            transfer.Transfer(vertices, "vertices");
            transfer.Transfer(indices, "indices");
            transfer.Transfer(textureRect, "textureRect");
            transfer.Transfer(textureRectOffset, "textureRectOffset");
            transfer.Transfer(atlasRectOffset, "atlasRectOffset");
            transfer.Transfer(settingsRaw, "settingsRaw");
            transfer.Transfer(uvTransform, "uvTransform");
        }
    };
}

// Used only as a source of old bytes, which are then read into a SpriteRenderDataHolder. It
// therefore has no mesh check after its transfer.
class LegacySpriteRenderDataHolder : public NamedObject
{
    MORVA_OBJECT_CLASS(LegacySpriteRenderDataHolder, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 900842 };
    LegacySpriteRenderDataHolder(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
    LegacyRenderData rd;

protected:
    ~LegacySpriteRenderDataHolder() override {}
};

template<class TransferFunction>
void LegacySpriteRenderDataHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The field name has to equal the one in SpriteRenderDataHolder, or the converting read could
    // not pair the two.
    transfer.Transfer(rd, "m_RD");
}

MORVA_IMPLEMENT_TRANSFERS(SpriteRenderDataHolder)
MORVA_ADD_CLASS_ROW(SpriteRenderDataHolder, "", SpriteRenderDataHolder::kClassID, 130, false);
MORVA_IMPLEMENT_TRANSFERS(LegacySpriteRenderDataHolder)
MORVA_ADD_CLASS_ROW(LegacySpriteRenderDataHolder, "", LegacySpriteRenderDataHolder::kClassID, 130, false);

namespace
{
    using serializetest::ConvertingRead;
    using serializetest::ReadObject;
    using serializetest::TreeOf;
    using serializetest::WriteObject;

    // Vertices are interleaved, so positions are found by stepping the channel's stride. With 12
    // bytes of position and 8 of texture coordinate the stride is 20, and vertex 3 starts at byte
    // 60. Copying with memcpy avoids reading raw bytes through a float type. An empty mesh gives
    // an empty vector.
    std::vector<Vector3f> Positions(const SharedMeshData& mesh)
    {
        const VertexData& data = mesh.GetVertexData();
        std::vector<Vector3f> out(data.GetVertexCount());
        const uint8_t* p = static_cast<const uint8_t*>(data.GetChannelPointer(kShaderChannelVertex));
        for (size_t i = 0; i < out.size(); ++i)
            memcpy(&out[i], p + i * data.GetChannelStride(kShaderChannelVertex), sizeof(Vector3f));
        return out;
    }

    // The same walk as for positions, but from the channel's own start, which already lies past
    // the position of the first vertex.
    std::vector<Vector2f> UVs(const SharedMeshData& mesh)
    {
        const VertexData& data = mesh.GetVertexData();
        std::vector<Vector2f> out(data.GetVertexCount());
        const uint8_t* p = static_cast<const uint8_t*>(data.GetChannelPointer(kShaderChannelTexCoord0));
        for (size_t i = 0; i < out.size(); ++i)
            memcpy(&out[i], p + i * data.GetChannelStride(kShaderChannelTexCoord0), sizeof(Vector2f));
        return out;
    }

    // Overwrites the coordinates in place. The mesh must be one the caller may write, since any
    // other holder of it would see the change.
    void SetUVs(SharedMeshData& mesh, Vector2f value)
    {
        VertexData& data = mesh.GetVertexData();
        uint8_t* p = static_cast<uint8_t*>(data.GetChannelPointer(kShaderChannelTexCoord0));
        for (uint32_t i = 0; i < data.GetVertexCount(); ++i)
            memcpy(p + i * data.GetChannelStride(kShaderChannelTexCoord0), &value, sizeof(value));
    }

    // The index buffer itself is counted in bytes; this uses the count of 16-bit indices.
    std::vector<uint16_t> Indices(const SharedMeshData& mesh)
    {
        return std::vector<uint16_t>(mesh.GetIndices(), mesh.GetIndices() + mesh.GetIndexCount());
    }

    // Coordinates come from float arithmetic such as 0.32 × 100, so they are compared within a
    // small absolute tolerance.
    void ExpectNear(const Vector2f& a, const Vector2f& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-6f);
        EXPECT_NEAR(a.y, b.y, 1e-6f);
    }

    // The quad of 64 × 32 pixels at 100 pixels per unit, pivot in the centre.
    SpriteUVParameters QuadParameters(const SpriteRenderData& rd, uint32_t rotation)
    {
        // Takes uvTransform from the render data, so the quad has to be generated first. The
        // texture size equals the rectangle, which makes an unrotated quad cover exactly 0 to 1.
        return SpriteUVParameters{64, 32, rd.uvTransform, Rectf(0, 0, 64, 32), Vector2f(0, 0), Rectf(0, 0, 64, 32),
                                  Vector2f(0.5f, 0.5f), rotation};
    }

    using SpriteRenderDataTest = spritetest::DeviceFixture;

    // [SECTION] Defaults and the quad
    TEST_F(SpriteRenderDataTest, StartsWithTheDefaultsAndStale)
    {
        SpriteRenderData rd;
        EXPECT_EQ(rd.atlasRectOffset.x, -1.0f);
        EXPECT_EQ(rd.atlasRectOffset.y, -1.0f);
        // x and z are scales, y and w offsets, so the default leaves positions unchanged.
        EXPECT_EQ(rd.uvTransform.x, 1.0f);
        EXPECT_EQ(rd.uvTransform.y, 0.0f);
        EXPECT_EQ(rd.uvTransform.z, 1.0f);
        EXPECT_EQ(rd.uvTransform.w, 0.0f);
        EXPECT_EQ(rd.settingsRaw, 0u);
        // Both parts start stale, so the first update and the first upload have work to do.
        EXPECT_TRUE(rd.IsUVsStale());
        EXPECT_TRUE(rd.IsBuffersStale());
        EXPECT_EQ(rd.GetMeshData().GetVertexData().GetVertexCount(), 0u);
        EXPECT_EQ(rd.GetTexture(), nullptr);
    }

    TEST_F(SpriteRenderDataTest, QuadMeshHasPivotCentredPositionsAndOneSubMesh)
    {
        SpriteRenderData rd;
        rd.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0f);
        // The scale is the pixels per unit and the offset is half the size, which turns a position
        // back into pixels: -0.32 × 100 + 32 = 0 at the left edge and 0.32 × 100 + 32 = 64 at the
        // right.
        EXPECT_EQ(rd.uvTransform.x, 100.0f);
        EXPECT_EQ(rd.uvTransform.y, 32.0f);
        EXPECT_EQ(rd.uvTransform.z, 100.0f);
        EXPECT_EQ(rd.uvTransform.w, 16.0f);
        const SharedMeshData& mesh = rd.GetMeshData();
        const std::vector<Vector3f> p = Positions(mesh);
        ASSERT_EQ(p.size(), 4u);
        // Half of 64 pixels at 100 per unit is 0.32, half of 32 is 0.16.
        const float expected[4][2] = {{-0.32f, 0.16f}, {0.32f, 0.16f}, {-0.32f, -0.16f}, {0.32f, -0.16f}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(p[i].x, expected[i][0]) << i;
            EXPECT_FLOAT_EQ(p[i].y, expected[i][1]) << i;
            EXPECT_EQ(p[i].z, 0.0f);
        }
        // Two triangles that share the diagonal between corners 1 and 2.
        EXPECT_EQ(Indices(mesh), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        EXPECT_EQ(mesh.GetVertexData().GetChannelMask(), (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
        ASSERT_EQ(mesh.m_SubMeshes.size(), 1u);
        EXPECT_EQ(mesh.m_SubMeshes[0].firstByte, 0u);
        EXPECT_EQ(mesh.m_SubMeshes[0].indexCount, 6u);
        EXPECT_EQ(mesh.m_SubMeshes[0].vertexCount, 4u);
        EXPECT_EQ(mesh.m_SubMeshes[0].topology, kMeshTopologyTriangles);
        // Generating the quad leaves the coordinates at zero; filling them is the separate UV
        // update.
        for (const Vector2f& uv : UVs(mesh))
            ExpectNear(uv, Vector2f(0, 0));
    }

    TEST_F(SpriteRenderDataTest, VertexCountKeepsExactlyPositionsAndUVs)
    {
        SharedMeshData* mesh = MORVA_NEW(SharedMeshData, kMemSprites)(kMemSprites);
        const uint32_t colorNormal = (1u << kShaderChannelColor) | (1u << kShaderChannelNormal);
        // Starts with colour and normal channels, neither of which may survive the change of
        // vertex count.
        mesh->GetVertexData().Resize(3, colorNormal | 1u, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats);
        SetSpriteVertexCount(*mesh, 5);
        EXPECT_EQ(mesh->GetVertexData().GetVertexCount(), 5u);
        EXPECT_EQ(mesh->GetVertexData().GetChannelMask(), (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
        SetSpriteIndexCount(*mesh, 0x80000003u);  // taken modulo 2^31
        // The buffer is sized in bytes at two per index. Doubling 0x80000003 in 32 bits loses the
        // top bit and leaves 6, room for three indices.
        EXPECT_EQ(mesh->m_IndexBuffer.size(), 6u);
        // The mesh was made directly, without a render data to own it, so the test gives up the
        // reference itself.
        mesh->Release();
    }

    // [SECTION] Texture coordinates
    struct RotationCase
    {
        uint32_t rotation;
        // Expected coordinates in the order of the quad's corners.
        Vector2f uv[4];
    };
    class SpriteUVRotationTest : public ::testing::TestWithParam<RotationCase> {};

    // The quad's corners run top-left, top-right, bottom-left, bottom-right.
    TEST_P(SpriteUVRotationTest, MapsTheQuadCorners)
    {
        const RotationCase& c = GetParam();
        SpriteRenderData rd;
        rd.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0f);
        // Takes a reference along with write access; the Release at the end returns it.
        SharedMeshData* mesh = rd.AcquireWritableData();
        // A value that no handled rotation yields here, so a rotation that writes nothing shows up
        // as corners still at 7.
        SetUVs(*mesh, Vector2f(7, 7));
        // Without rotation the top-left corner (-0.32, 0.16) gives (-32 + 32) / 64 = 0 and (16 +
        // 16) / 32 = 1. With x and y swapped it gives (16 + 32) / 64 = 0.75 and (-32 + 16) / 32 =
        // -0.5, which leaves the range 0 to 1 because the quad is not square.
        GenerateSpriteUVs(*mesh, QuadParameters(rd, c.rotation));
        const std::vector<Vector2f> uvs = UVs(*mesh);
        for (int i = 0; i < 4; ++i)
            ExpectNear(uvs[i], c.uv[i]);
        mesh->Release();
    }

    // Rotation 4 swaps x and y: (y × ppu + 32) / 64 and (x × ppu + 16) / 32.
    INSTANTIATE_TEST_SUITE_P(
        Rotations, SpriteUVRotationTest,
        ::testing::Values(RotationCase{kSPRNone, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}},
                          RotationCase{kSPRFlipHorizontal, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
                          RotationCase{kSPRFlipVertical, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
                          RotationCase{kSPRRotate180, {{1, 0}, {0, 0}, {1, 1}, {0, 1}}},
                          RotationCase{kSPRRotate90, {{0.75f, -0.5f}, {0.75f, 1.5f}, {0.25f, -0.5f}, {0.25f, 1.5f}}},
                          RotationCase{7, {{7, 7}, {7, 7}, {7, 7}, {7, 7}}}));

    TEST_F(SpriteRenderDataTest, UVUpdateWaitsForTheTextureAndUsesItsGPUSize)
    {
        SpriteRenderData rd;
        rd.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0f);
        rd.textureRect = Rectf(0, 0, 64, 32);
        // Coordinates are divided by the texture's size, so without a texture the call has to
        // leave them stale for a later try.
        rd.UpdateUVsIfStale(false, Vector2f(0.5f, 0.5f), Rectf(0, 0, 64, 32));
        EXPECT_TRUE(rd.IsUVsStale());  // no texture yet

        rd.texture = MakeTexture(64, 32);
        // The rotation is only one field of the settings and has to be shifted into its place.
        rd.settingsRaw = kSPRFlipHorizontal << kSpriteSettingsRotationShift;
        rd.UpdateUVsIfStale(false, Vector2f(0.5f, 0.5f), Rectf(0, 0, 64, 32));
        EXPECT_FALSE(rd.IsUVsStale());
        // The update changes the mesh in memory only; the buffers still need an upload.
        EXPECT_TRUE(rd.IsBuffersStale());
        const std::vector<Vector2f> uvs = UVs(rd.GetMeshData());
        // The horizontal flip turns (0, 1) into (1, 1) at corner 0 and (1, 0) into (0, 0) at
        // corner 3.
        ExpectNear(uvs[0], Vector2f(1, 1));
        ExpectNear(uvs[3], Vector2f(0, 0));

        // Current UVs are only recomputed when forced.
        rd.settingsRaw = 0;
        // Writing settingsRaw directly does not mark the coordinates stale, so this call keeps the
        // flipped ones.
        rd.UpdateUVsIfStale(false, Vector2f(0.5f, 0.5f), Rectf(0, 0, 64, 32));
        ExpectNear(UVs(rd.GetMeshData())[0], Vector2f(1, 1));
        rd.UpdateUVsIfStale(true, Vector2f(0.5f, 0.5f), Rectf(0, 0, 64, 32));
        ExpectNear(UVs(rd.GetMeshData())[0], Vector2f(0, 1));
    }

    // [SECTION] Sharing
    TEST_F(SpriteRenderDataTest, WriterGetsACopyWhileAReaderHoldsTheMesh)
    {
        SpriteRenderData rd;
        rd.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0f);
        // The reader gets the same mesh with one more reference, not a copy.
        SharedMeshData* node = rd.AcquireReadOnlyData();
        EXPECT_EQ(node, &rd.GetMeshData());

        // The reader's reference forces this write onto a new mesh.
        rd.GenerateQuadMesh(Rectf(0, 0, 200, 200), Vector2f(0, 0), 100.0f);
        EXPECT_NE(node, &rd.GetMeshData());
        // The reader still sees the half width of the 64 pixel quad, while the writer's 200 pixels
        // at 100 per unit give 1.0.
        EXPECT_FLOAT_EQ(Positions(*node)[1].x, 0.32f);
        EXPECT_FLOAT_EQ(Positions(rd.GetMeshData())[1].x, 1.0f);
        // The render data has let go of the old mesh, so the reader is its last owner and must
        // release it.
        EXPECT_EQ(node->GetReferenceCount(), 1);
        node->Release();

        // Alone again: written in place.
        const SharedMeshData* before = &rd.GetMeshData();
        rd.UnshareData();
        EXPECT_EQ(before, &rd.GetMeshData());
    }

    // [SECTION] Upload
    TEST_F(SpriteRenderDataTest, UploadMakesNamedBuffersOnceUntilStale)
    {
        SpriteRenderData rd;
        rd.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0f);
        rd.UploadToGfxDevice();
        EXPECT_FALSE(rd.IsBuffersStale());
        SharedMeshRenderingData* rendering = rd.GetRenderingData();
        ASSERT_NE(rendering->vertexBuffers[0], nullptr);
        // Three floats of position and two of texture coordinate make 20 bytes, and four vertices
        // make 80.
        EXPECT_EQ(rendering->vertexStrides[0], 20u);
        EXPECT_EQ(rendering->vertexBuffers[0]->GetDesc().size, 80u);
        // Both channels are interleaved in one stream, so the second slot stays empty.
        EXPECT_EQ(rendering->vertexBuffers[1], nullptr);
        EXPECT_NE(rendering->vertexFormat, nullptr);
        ASSERT_NE(rendering->indexBuffer, nullptr);
        // The recording device keeps the bytes of its buffers, so the uploaded content can be
        // compared and not only its size.
        const std::vector<uint8_t>* indexBytes = m_Device.GetBufferBytes(rendering->indexBuffer);
        ASSERT_NE(indexBytes, nullptr);
        const uint16_t expected[6] = {0, 1, 2, 2, 1, 3};
        ASSERT_EQ(indexBytes->size(), sizeof(expected));
        EXPECT_EQ(memcmp(indexBytes->data(), expected, sizeof(expected)), 0);
        EXPECT_EQ(CountNamed("Sprite-Mesh-VB"), 1);
        EXPECT_EQ(CountNamed("Sprite-Mesh-IB"), 1);

        // The count is taken before the second upload, which must create nothing because the
        // buffers are current.
        const int created = m_Device.CountCalls("CreateBuffer");
        rd.UploadToGfxDevice();
        EXPECT_EQ(m_Device.CountCalls("CreateBuffer"), created);

        // A render node still drawing the old buffers keeps them; the writer gets new ones.
        rendering->Retain();
        // Because the rendering data has a second holder, the render data moves on to a new one
        // instead of emptying it.
        rd.UnloadFromGfxDevice();
        EXPECT_TRUE(rd.IsUVsStale());
        EXPECT_TRUE(rd.IsBuffersStale());
        EXPECT_NE(rd.GetRenderingData(), rendering);
        EXPECT_NE(rendering->indexBuffer, nullptr);
        // The remaining holder frees the buffers through the device while it still has its
        // reference. The render data's replacement has not been uploaded, so no live buffer is
        // left.
        rendering->ReleaseBuffers(m_Device);
        rendering->Release();
        EXPECT_EQ(m_Device.GetLiveBufferCount(), 0);
    }

    TEST_F(SpriteRenderDataTest, OneIndexByteUploadsNoIndexBuffer)
    {
        SpriteRenderData rd;
        rd.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0f);
        rd.UploadToGfxDevice();
        // An index buffer has to exist first, so that the null pointer later shows it was dropped.
        ASSERT_NE(rd.GetRenderingData()->indexBuffer, nullptr);
        SharedMeshData* mesh = rd.AcquireWritableData();
        // One byte is less than a single 16-bit index.
        mesh->m_IndexBuffer.resize(1, 0);
        mesh->Release();
        // The mesh was edited behind the render data's back; unless marked stale, the next upload
        // would be skipped.
        rd.SetStale();
        rd.UploadToGfxDevice();
        EXPECT_EQ(rd.GetRenderingData()->indexBuffer, nullptr);
        EXPECT_NE(rd.GetRenderingData()->vertexBuffers[0], nullptr);
    }

    TEST_F(SpriteRenderDataTest, DestroyingReleasesTheBuffers)
    {
        {
            SpriteRenderData rd;
            rd.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0f);
            rd.UploadToGfxDevice();
            // One vertex buffer and one index buffer. The inner scope ends the render data's life
            // before the device is asked again.
            EXPECT_EQ(m_Device.GetLiveBufferCount(), 2);
        }
        EXPECT_EQ(m_Device.GetLiveBufferCount(), 0);
    }

    // [SECTION] Serialized form
    TEST_F(SpriteRenderDataTest, RoundTripsInBothByteOrders)
    {
        SpriteRenderDataHolder* source = Make<SpriteRenderDataHolder>();
        Texture2D* texture = MakeTexture(64, 32);
        source->rd.texture = texture;
        // The offset goes into uvTransform as well: half the width, 32, plus 3 gives the 35
        // expected after reading.
        source->rd.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(3, -2), 100.0f);
        source->rd.textureRect = Rectf(1, 2, 60, 30);
        source->rd.textureRectOffset = Vector2f(4, 5);
        source->rd.settingsRaw = 0xABCD0041u;  // unused bits are kept
        const std::vector<uint8_t> bytes = WriteObject(*source);

        std::vector<uint8_t> swapped = bytes;
        // The type tree tells the flipper where each value lies and how wide it is, which gives
        // data of the other byte order without a second writer.
        meshtest::MeshByteOrderFlipper(TreeOf(*source), swapped).Run();
        for (bool swap : {false, true})
        {
            SpriteRenderDataHolder* read = Make<SpriteRenderDataHolder>();
            ASSERT_TRUE(ReadObject(*read, swap ? swapped : bytes, swap));
            const SpriteRenderData& rd = read->rd;
            // The stored reference must resolve to the very same texture object, which is still
            // alive.
            EXPECT_EQ(rd.GetTexture(), texture);
            EXPECT_EQ(rd.settingsRaw, 0xABCD0041u);
            EXPECT_EQ(rd.textureRect.width, 60.0f);
            EXPECT_EQ(rd.textureRectOffset.y, 5.0f);
            // Never set in the source, so the default has to survive the round trip too.
            EXPECT_EQ(rd.atlasRectOffset.x, -1.0f);
            EXPECT_EQ(rd.uvTransform.y, 35.0f);
            EXPECT_EQ(Indices(rd.GetMeshData()), Indices(source->rd.GetMeshData()));
            // Compared exactly: reading restores stored floats and recomputes nothing.
            EXPECT_EQ(Positions(rd.GetMeshData())[3].x, Positions(source->rd.GetMeshData())[3].x);
            EXPECT_EQ(rd.GetMeshData().m_SubMeshes.size(), 1u);
        }
    }

    TEST_F(SpriteRenderDataTest, ReadingGivesReadersTheirOldMesh)
    {
        SpriteRenderDataHolder* source = Make<SpriteRenderDataHolder>();
        source->rd.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0f);
        const std::vector<uint8_t> bytes = WriteObject(*source);
        SpriteRenderDataHolder* target = Make<SpriteRenderDataHolder>();
        // Holds the target's still empty mesh across the read. Reading has to put the new vertices
        // into another mesh, or this holder would see its data change.
        SharedMeshData* node = target->rd.AcquireReadOnlyData();
        ASSERT_TRUE(ReadObject(*target, bytes));
        EXPECT_EQ(node->GetVertexData().GetVertexCount(), 0u);
        EXPECT_EQ(target->rd.GetMeshData().GetVertexData().GetVertexCount(), 4u);
        node->Release();
    }

    TEST_F(SpriteRenderDataTest, LegacyVertexListsBecomeOneSubMesh)
    {
        LegacySpriteRenderDataHolder* legacy = Make<LegacySpriteRenderDataHolder>();
        // Corners in the quad's order, so the same six indices apply.
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (int i = 0; i < 4; ++i)
            legacy->rd.vertices.push_back(
                LegacyVertex{Vector3f(corners[i][0], corners[i][1], 0), Vector2f(0.25f * (float)i, 0.5f)});
        for (uint16_t i : {0, 1, 2, 2, 1, 3})
            legacy->rd.indices.push_back(i);
        SpriteRenderDataHolder* read = Make<SpriteRenderDataHolder>();
        // Reads by the legacy object's type tree, so fields are matched by name and converted, not
        // taken in the current layout.
        ConvertingRead(*read, TreeOf(*legacy), WriteObject(*legacy));

        const SharedMeshData& mesh = read->rd.GetMeshData();
        // The old form stores no sub-meshes; reading has to build one that covers all indices and
        // vertices.
        ASSERT_EQ(mesh.m_SubMeshes.size(), 1u);
        EXPECT_EQ(mesh.m_SubMeshes[0].indexCount, 6u);
        EXPECT_EQ(mesh.m_SubMeshes[0].vertexCount, 4u);
        EXPECT_EQ(Indices(mesh), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        EXPECT_EQ(Positions(mesh)[3].x, 1.0f);
        EXPECT_EQ(Positions(mesh)[3].y, -1.0f);
        // Vertex 2 was written with 0.25 × 2 = 0.5.
        ExpectNear(UVs(mesh)[2], Vector2f(0.5f, 0.5f));
        // The height from the legacy default rectangle (1, 2, 3, 4).
        EXPECT_EQ(read->rd.textureRect.height, 4.0f);
        EXPECT_EQ(read->rd.settingsRaw, 0x80u);
        EXPECT_EQ(read->rd.uvTransform.w, 6.0f);

        // Without indices the mesh is left as read: empty.
        legacy->rd.indices.clear();
        // A fresh target, so nothing from the first conversion can hide a wrong result.
        SpriteRenderDataHolder* empty = Make<SpriteRenderDataHolder>();
        ConvertingRead(*empty, TreeOf(*legacy), WriteObject(*legacy));
        EXPECT_EQ(empty->rd.GetMeshData().GetVertexData().GetVertexCount(), 0u);
        EXPECT_TRUE(empty->rd.GetMeshData().m_SubMeshes.empty());
    }

    // One way to alter the valid quad before it is saved: the value put in its last index, the
    // index count claimed by its sub-mesh, and whether reading must then clear that sub-mesh.
    struct DamageCase
    {
        const char* what;
        uint16_t lastIndex;
        uint32_t indexCount;
        bool cleared;
    };
    class SpriteRenderDataDamageTest : public SpriteRenderDataTest, public ::testing::WithParamInterface<DamageCase> {};

    TEST_P(SpriteRenderDataDamageTest, ClearsSubMeshesOutsideTheirBuffers)
    {
        const DamageCase& c = GetParam();
        SpriteRenderDataHolder* source = Make<SpriteRenderDataHolder>();
        // The name is part of the expected message, so this also checks that it is loaded before
        // the mesh is validated.
        source->SetName("Chip");
        source->rd.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0f);
        SharedMeshData* mesh = source->rd.AcquireWritableData();
        // The buffer is a byte array, so it is viewed as 16-bit indices to reach the sixth and
        // last one.
        reinterpret_cast<uint16_t*>(mesh->m_IndexBuffer.data())[5] = c.lastIndex;
        mesh->m_SubMeshes[0].indexCount = c.indexCount;
        mesh->Release();
        const std::vector<uint8_t> bytes = WriteObject(*source);

        SpriteRenderDataHolder* read = Make<SpriteRenderDataHolder>();
        // Capturing begins after the source is built and written, so only messages from reading
        // count.
        threads_test::LogCapture log;
        ASSERT_TRUE(ReadObject(*read, bytes));
        // Clearing sets the index count to zero but keeps the sub-mesh entry, so the list does not
        // shrink.
        EXPECT_EQ(read->rd.GetMeshData().m_SubMeshes[0].indexCount, c.cleared ? 0u : c.indexCount) << c.what;
        const std::vector<std::string> messages = log.Messages();
        if (c.cleared)
        {
            ASSERT_EQ(messages.size(), 1u) << c.what;
            EXPECT_NE(messages[0].find("Mesh 'Chip': submesh 0 is corrupt and was cleared"), std::string::npos);
        }
        else
            EXPECT_TRUE(messages.empty()) << c.what;
    }

    // The quad has vertices 0 to 3 and 12 bytes of indices. Index 4 is the first one past the
    // vertices, and 7 indices would need 14 bytes, so both damaged cases lie just beyond the
    // bounds.
    INSTANTIATE_TEST_SUITE_P(Damage, SpriteRenderDataDamageTest,
                             ::testing::Values(DamageCase{"intact", 3, 6, false},
                                               DamageCase{"index at the vertex count", 4, 6, true},
                                               DamageCase{"range past the buffer", 3, 7, true}));
}

}  // namespace sprite_render_data_tests
