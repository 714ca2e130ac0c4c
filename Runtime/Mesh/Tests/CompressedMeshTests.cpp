// Compressed meshes: what each level keeps of positions, normals, tangents, texture
// coordinates, colours, indices and bone weights, and the refusal of inconsistent data.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace compressed_mesh_tests
{

namespace
{
    // Bits 0 to 4 and bit 7. The bit positions are the channel numbers passed to GetChannelStride
    // in Fill, so texture coordinate sets 2 and 3 (bits 5 and 6) stay out.
    const uint32_t kAllButTexCoord23 = 0x9F;  // Vertex, Normal, Color, TexCoord0, TexCoord1, Tangent

    // Holds one reference to a mesh's data and gives it back in the destructor. Pass it by
    // reference: a copy would hold the same pointer and release it a second time.
    struct MeshFixture
    {
        SharedMeshData* data = MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData);
        ~MeshFixture() { data->Release(); }

        // n vertices with every channel in 0x9F filled with varied values; indices 0..n-1.
        void Fill(uint32_t n)
        {
            VertexChannelFormatAndDimension formats[kShaderChannelCount];
            memcpy(formats, kDefaultVertexChannelFormats, sizeof(formats));
            // Three coordinates instead of the default make the two sets differ in dimension, so a
            // decoder that assumed one dimension for both would be caught.
            formats[kShaderChannelTexCoord1] = {kChannelFormatFloat, 3};
            VertexData& v = data->GetVertexData();
            // A failed ASSERT returns from Fill only, not from the test that called it, and it can
            // be used here because Fill returns void.
            ASSERT_TRUE(v.Resize(n, kAllButTexCoord23, 0, kVertexStreamsSingle, formats));
            for (uint32_t i = 0; i < n; ++i)
            {
                const float a = (float)i * 0.7f;
                // The channels share one stream, so a vertex's value is found by stepping the
                // channel's byte pointer by the stride, not by indexing floats.
                float* p = (float*)((uint8_t*)v.GetChannelPointer(kShaderChannelVertex) + i * v.GetChannelStride(0));
                p[0] = sinf(a) * 10.0f;
                p[1] = cosf(a) * 3.0f;
                p[2] = (float)i;
                float* nrm = (float*)((uint8_t*)v.GetChannelPointer(kShaderChannelNormal) + i * v.GetChannelStride(1));
                // x and y contribute 0.36 to the squared length and z 0.64, so the normal has unit
                // length. z changes sign from one vertex to the next, which exercises the
                // separately stored signs.
                const float nx = 0.6f * sinf(a), ny = 0.6f * cosf(a), nz = (i % 2 ? 0.8f : -0.8f);
                nrm[0] = nx;
                nrm[1] = ny;
                nrm[2] = nz;
                uint8_t* c = (uint8_t*)v.GetChannelPointer(kShaderChannelColor) + i * v.GetChannelStride(2);
                // Wraps at 256: vertex 7 gives 280, stored as 24.
                c[0] = (uint8_t)(i * 40);
                c[1] = 255;
                c[2] = 0;
                c[3] = 128;
                float* uv0 = (float*)((uint8_t*)v.GetChannelPointer(kShaderChannelTexCoord0) + i * v.GetChannelStride(3));
                uv0[0] = (float)i / (float)n;
                uv0[1] = 1.0f - uv0[0];
                float* uv1 = (float*)((uint8_t*)v.GetChannelPointer(kShaderChannelTexCoord1) + i * v.GetChannelStride(4));
                uv1[0] = 2.0f;
                // Runs down to -(n - 1), so with 20 vertices the coordinates of both sets together
                // span -19 to 2. That wide range sets the step the round trip is measured against.
                uv1[1] = -(float)i;
                uv1[2] = 0.5f;
                float* t = (float*)((uint8_t*)v.GetChannelPointer(kShaderChannelTangent) + i * v.GetChannelStride(7));
                // Perpendicular to the normal, since nx × ny - ny × nx is 0. The fourth component
                // is -1 at vertices 0, 3, 6 and so on, and 1 elsewhere.
                t[0] = ny;
                t[1] = -nx;
                t[2] = 0.0f;
                t[3] = i % 3 ? 1.0f : -1.0f;
            }
            // The buffer is sized in bytes, two for each 16-bit index.
            data->m_IndexBuffer.resize_without_fill(n * 2, true);
            // Indices are written in descending order, so n = 3 gives 2, 1, 0, and a decoder that
            // merely counted upwards would not match.
            for (uint32_t i = 0; i < n; ++i)
                ((uint16_t*)data->m_IndexBuffer.data())[i] = (uint16_t)(n - 1 - i);
        }
        // Reads the channel as floats whatever its format, so it gives meaningful numbers only for
        // float channels; the default colour channel holds bytes.
        const float* At(int channel, uint32_t vertex) const
        {
            const VertexData& v = data->GetVertexData();
            return (const float*)((const uint8_t*)v.GetChannelPointer(channel) + vertex * v.GetChannelStride(channel));
        }
    };

    // The distance between neighbouring values a packed vector can hold: b bits give 2^b - 1 steps
    // across the range, so a range of 21 in 8 bits has steps of 21 / 255, about 0.082. Zero bits
    // would divide by zero and are answered with 0.
    double Step(const PackedBitVectorFloats& vector)
    {
        return vector.GetBitSize() == 0 ? 0.0 : vector.GetRange() / (pow(2.0, vector.GetBitSize()) - 1.0);
    }
}

TEST(CompressedMeshTest, EveryLevelRoundTripsWithinHalfAStep)
{
    for (int level = 1; level <= 3; ++level)
    {
        SCOPED_TRACE(level);
        MeshFixture source;
        source.Fill(20);
        MeshCompressionBits bits;
        ASSERT_TRUE(GetMeshCompressionBits(level, bits));
        CompressedMesh compressed;
        compressed.Compress(*source.data, bits);
        // Each set takes four bits with set 0 lowest: 5 for two coordinates, 6 for three.
        EXPECT_EQ(compressed.m_UVInfo, 0x65u) << "set 0 of 2, set 1 of 3";
        EXPECT_EQ(compressed.m_Vertices.GetBitSize(), bits.positions);

        MeshFixture target;
        ASSERT_TRUE(compressed.Decompress(*target.data, false));
        const VertexData& out = target.data->GetVertexData();
        // Stops the test on a wrong count, because the loop below reads 20 vertices from the
        // target.
        ASSERT_EQ(out.GetVertexCount(), 20u);
        EXPECT_EQ(out.GetChannelMask(), kAllButTexCoord23);
        EXPECT_EQ(out.GetChannel(kShaderChannelTexCoord1).dimension, 3);
        EXPECT_EQ(out.GetChannel(kShaderChannelColor).format, kChannelFormatColor);
        // Rounding to the nearest step is off by at most half of it; the 1e-5 added in the
        // comparisons leaves room for float arithmetic. Both texture coordinate sets lie in m_UV,
        // so one step bounds them both.
        const double positionStep = Step(compressed.m_Vertices);
        const double uvStep = Step(compressed.m_UV);
        for (uint32_t i = 0; i < 20; ++i)
        {
            for (int k = 0; k < 3; ++k)
                ASSERT_LE(fabs(target.At(kShaderChannelVertex, i)[k] - source.At(kShaderChannelVertex, i)[k]),
                          positionStep / 2 + 1e-5);
            for (int k = 0; k < 2; ++k)
                ASSERT_LE(fabs(target.At(kShaderChannelTexCoord0, i)[k] - source.At(kShaderChannelTexCoord0, i)[k]),
                          uvStep / 2 + 1e-5);
            ASSERT_LE(fabs(target.At(kShaderChannelTexCoord1, i)[1] - source.At(kShaderChannelTexCoord1, i)[1]),
                      uvStep / 2 + 1e-5);
            const float* n = target.At(kShaderChannelNormal, i);
            // Only two components and a sign are stored for a normal, so z is rebuilt from the
            // others. The squared length cannot tell 0.8 from -0.8, which is why the sign is
            // compared on its own.
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 0.1f);
            EXPECT_EQ(n[2] > 0.0f, source.At(kShaderChannelNormal, i)[2] > 0.0f) << "the sign of z";
            // The fourth component is 1 or -1 and must come back exactly, with no step allowed.
            EXPECT_EQ(target.At(kShaderChannelTangent, i)[3], source.At(kShaderChannelTangent, i)[3]);
        }
        // Indices are lossless at each level, so the buffers are compared byte for byte, length
        // included.
        EXPECT_EQ(std::vector<uint8_t>(target.data->m_IndexBuffer.begin(), target.data->m_IndexBuffer.end()),
                  std::vector<uint8_t>(source.data->m_IndexBuffer.begin(), source.data->m_IndexBuffer.end()));

        // The stored form carries it all.
        dynamic_array<uint8_t> bytes;
        WriteValueToMemory(compressed, bytes);
        CompressedMesh read;
        ASSERT_TRUE(ReadValueFromMemory(read, bytes));
        MeshFixture again;
        ASSERT_TRUE(read.Decompress(*again.data, false));
        // Both meshes are decoded from the same packed numbers, so they must agree to the bit; the
        // tolerances above apply only against the source.
        EXPECT_EQ(memcmp(again.data->GetVertexData().GetDataPtr(), out.GetDataPtr(), out.GetDataSize()), 0);
    }
}

// Weights are stored as whole parts of 31. A vertex's list ends once its parts add up to 31, and
// at most three are stored: a fourth weight is what remains, and only its bone index is written.
TEST(CompressedMeshTest, BoneWeightsInThirtyFirsts)
{
    struct Case
    {
        const char* name;
        BoneInfluence influence;
        std::vector<uint32_t> weights, bones;
        BoneInfluence decoded;
    };
    // A single bone needs one weight of 31, and its unused bone indices come back as 0. All-zero
    // weights are stored as full weight on the first bone. Two halves become 15 and 16, which
    // already make 31. Four quarters are 7.75 parts each, stored as 7, 7, 7, and the fourth
    // decodes as 31 - 21 = 10.
    const Case cases[] = {
        {"one bone", {{1, 0, 0, 0}, {4, 5, 6, 7}}, {31}, {4}, {{1, 0, 0, 0}, {4, 0, 0, 0}}},
        {"no weight", {{0, 0, 0, 0}, {4, 5, 6, 7}}, {31}, {4}, {{1, 0, 0, 0}, {4, 0, 0, 0}}},
        {"two halves", {{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}}, {15, 16}, {1, 2}, {{15 / 31.0f, 16 / 31.0f, 0, 0}, {1, 2, 0, 0}}},
        {"four quarters", {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}}, {7, 7, 7}, {1, 2, 3, 4},
         {{7 / 31.0f, 7 / 31.0f, 7 / 31.0f, 10 / 31.0f}, {1, 2, 3, 4}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshFixture source;
        // One vertex with positions only, to go with the single influence pushed below.
        ASSERT_TRUE(source.data->GetVertexData().Resize(1, 0x01, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats));
        source.data->m_Skin.push_back(c.influence);
        CompressedMesh compressed;
        MeshCompressionBits bits;
        ASSERT_TRUE(GetMeshCompressionBits(2, bits));
        compressed.Compress(*source.data, bits);
        // Sized from the stored counts, so a surplus or lacking item shows up as a difference in
        // the comparisons below.
        std::vector<uint32_t> weights(compressed.m_Weights.GetNumItems()), bones(compressed.m_BoneIndices.GetNumItems());
        ASSERT_TRUE(compressed.m_Weights.Unpack(weights.data(), (int)weights.size()));
        ASSERT_TRUE(compressed.m_BoneIndices.Unpack(bones.data(), (int)bones.size()));
        EXPECT_EQ(weights, c.weights);
        EXPECT_EQ(bones, c.bones);

        MeshFixture target;
        ASSERT_TRUE(compressed.Decompress(*target.data, false));
        ASSERT_EQ(target.data->m_Skin.size(), 1u);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(target.data->m_Skin[0].weight[k], c.decoded.weight[k]) << k;
            EXPECT_EQ(target.data->m_Skin[0].boneIndex[k], c.decoded.boneIndex[k]) << k;
        }
        EXPECT_EQ(target.data->GetVertexData().GetStream(1).channelMask, 0u) << "positions only: stream 1 empty";
        EXPECT_EQ(target.data->GetVertexData().GetStream(0).channelMask, 0x01u);
    }
}

TEST(CompressedMeshTest, ColoursOutsideZeroToOneStayFloats)
{
    CompressedMesh compressed;
    const float positions[3] = {0, 0, 0};
    compressed.m_Vertices.Pack(positions, 3, 12, 1, 16, false);
    // One component below zero is enough: a byte colour cannot hold it, so the whole channel is
    // decoded as floats.
    const float colors[4] = {-0.1f, 0.5f, 1.0f, 1.0f};
    compressed.m_FloatColors.Pack(colors, 4, 16, 1, 8, false);
    MeshFixture target;
    ASSERT_TRUE(compressed.Decompress(*target.data, false));
    EXPECT_EQ(target.data->GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatFloat);
    // The value checked is the vector's smallest, where its range starts, so it returns almost
    // exactly even though 8 bits over a range of 1.1 have steps of about 0.0043.
    EXPECT_NEAR(target.At(kShaderChannelColor, 0)[0], -0.1f, 1e-6f);
}

TEST(CompressedMeshTest, InconsistentDataLeavesTheMeshAsItWas)
{
    struct Case
    {
        const char* name;
        // Damages one part of the two-vertex mesh that the loop below builds. The lambdas capture
        // nothing, so they convert to plain function pointers.
        void (*spoil)(CompressedMesh&);
    };
    const Case cases[] = {
        {"seven position values",
         [](CompressedMesh& m) {
             // Seven values are two whole positions and one left over.
             const float p[7] = {0, 1, 2, 3, 4, 5, 6};
             m.m_Vertices.Pack(p, 7, 0, 1, 16, false);
         }},
        {"normal signs one short",
         [](CompressedMesh& m) {
             const uint32_t s[1] = {1};
             m.m_NormalSigns.Pack(s, 1);
         }},
        {"texture coordinates not whole vertices",
         [](CompressedMesh& m) {
             // Five values cannot be divided evenly between two vertices.
             const float uv[5] = {0, 1, 0, 1, 0};
             m.m_UV.Pack(uv, 5, 0, 1, 8, false);
         }},
        {"an index beyond the vertices",
         [](CompressedMesh& m) {
             // The mesh has vertices 0 and 1, so 2 is the first index out of range.
             const uint16_t t[3] = {0, 1, 2};
             m.m_Triangles.Pack(t, 3);
         }},
        {"weights for fewer vertices",
         [](CompressedMesh& m) {
             // The one weight of 31 completes vertex 0 and leaves nothing for vertex 1.
             const uint32_t w[1] = {31}, b[1] = {0};
             m.m_Weights.Pack(w, 1);
             m.m_BoneIndices.Pack(b, 1);
         }},
        {"bone indices run out",
         [](CompressedMesh& m) {
             // Each weight of 31 completes a vertex and needs a bone index of its own, so vertex 1
             // finds none.
             const uint32_t w[2] = {31, 31}, b[1] = {0};
             m.m_Weights.Pack(w, 2);
             m.m_BoneIndices.Pack(b, 1);
         }},
        {"data shorter than its items",
         [](CompressedMesh& m) {
             // a stored vector claiming 6 items of 3 bits in one byte
             dynamic_array<uint8_t> stored;
             // Count 6, data length 1, the byte 0xFF with three bytes of padding, then bit size 3,
             // also padded. Six items of 3 bits need 18 bits, which is three bytes.
             const uint8_t bytes[] = {6, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0, 0, 0, 3, 0, 0, 0};
             for (uint8_t b : bytes)
                 stored.push_back(b);
             ReadValueFromMemory(m.m_Triangles, stored);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        serializetest::LogCapture log;
        CompressedMesh compressed;
        const float positions[6] = {0, 0, 0, 1, 1, 1};  // two vertices
        compressed.m_Vertices.Pack(positions, 3, 12, 2, 16, false);
        // Two components for each of the two vertices; their signs are packed separately below.
        const float normals[4] = {0, 1, 1, 0};
        compressed.m_Normals.Pack(normals, 2, 8, 2, 8, false);
        const uint32_t signs[2] = {1, 0};
        compressed.m_NormalSigns.Pack(signs, 2);
        // Runs after the vectors are packed, since a later Pack would overwrite the damage.
        c.spoil(compressed);

        MeshFixture target;
        // Three vertices against the two in the compressed data, so a target that had been resized
        // before the refusal would be noticed.
        target.Fill(3);
        const std::vector<uint8_t> before(target.data->GetVertexData().GetDataPtr(),
                                          target.data->GetVertexData().GetDataPtr() +
                                              target.data->GetVertexData().GetDataSize());
        EXPECT_FALSE(compressed.Decompress(*target.data, false));
        EXPECT_EQ(log.Count("Corrupt compressed mesh"), 1);
        EXPECT_EQ(target.data->GetVertexData().GetVertexCount(), 3u);
        EXPECT_EQ(std::vector<uint8_t>(target.data->GetVertexData().GetDataPtr(),
                                       target.data->GetVertexData().GetDataPtr() + before.size()),
                  before);
        EXPECT_EQ(target.data->GetIndexCount(), 3u);
    }
}

// A stored weight vector of zero-bit values holds no data whatever count it claims: the count
// is bounded by the vertices (three weights each) before any room is made for it.
TEST(CompressedMeshTest, ZeroBitWeightsCannotClaimMoreThanTheVerticesHold)
{
    MeshFixture source;
    source.Fill(20);
    MeshCompressionBits bits;
    ASSERT_TRUE(GetMeshCompressionBits(1, bits));
    CompressedMesh compressed;
    // Gives a consistent mesh without bone weights; the weight vector is then the one part
    // replaced.
    compressed.Compress(*source.data, bits);
    dynamic_array<uint8_t> stored;
    const uint8_t claim[] = {0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0};  // 2^30 items, no data, 0 bits
    for (uint8_t b : claim)
        stored.push_back(b);
    ASSERT_TRUE(ReadValueFromMemory(compressed.m_Weights, stored));
    // Confirms that reading kept the claimed count, so the refusal has to come from Decompress.
    // The bound for 20 vertices is 60 weights.
    ASSERT_EQ(compressed.m_Weights.GetNumItems(), 1u << 30);
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemVertexData);
    ASSERT_NE(allocator, nullptr);
    MeshFixture target;
    EXPECT_FALSE(compressed.Decompress(*target.data, false));
    // Even at one byte a weight, 2^30 of them would take 1 GiB, far above this limit.
    EXPECT_LT(allocator->GetPeakUsedBytes(), (size_t)64 << 20) << "no room made for the claimed weights";
}

namespace
{
    // Lowest byte first, so 3 is appended as 3, 0, 0, 0.
    void AppendWord(dynamic_array<uint8_t>& bytes, uint32_t word)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(word >> (8 * i)));
    }

    // A stored float vector of zero-bit values: count, range, start (0.0), no data, 0 bits.
    void ReadZeroBitFloats(PackedBitVectorFloats& vector, uint32_t count)
    {
        dynamic_array<uint8_t> stored;
        AppendWord(stored, count);
        AppendWord(stored, 0);
        AppendWord(stored, 0);
        AppendWord(stored, 0);
        AppendWord(stored, 0);  // the bit size, padded
        ASSERT_TRUE(ReadValueFromMemory(vector, stored));
        // Makes sure the vector really claims the count, as the tests of the caps depend on it. A
        // failure here leaves only this helper.
        ASSERT_EQ(vector.GetNumItems(), count);
    }

    // The same for integers: count, no data, 0 bits.
    void ReadZeroBitInts(PackedBitVectorInts& vector, uint32_t count)
    {
        dynamic_array<uint8_t> stored;
        AppendWord(stored, count);
        AppendWord(stored, 0);
        AppendWord(stored, 0);
        ASSERT_TRUE(ReadValueFromMemory(vector, stored));
        ASSERT_EQ(vector.GetNumItems(), count);
    }
}  // namespace

// Zero-bit positions or indices claim any count without a byte of data: past the caps the
// mesh is refused before room is made for them; at the vertex cap it is a mesh.
TEST(CompressedMeshTest, ZeroBitPositionsAndIndicesAreBoundedByTheLargestDrawableMesh)
{
    const uint32_t kVertexCap = kMaxCompressedMeshVertices, kIndexCap = kMaxCompressedMeshIndices;
    EXPECT_EQ(kVertexCap, 65536u) << "every vertex a 16-bit index names";
    // Each cap is tried one past its end, and far past it. At twelve bytes a position, 2^30 + 5
    // vertices need 3 × 2^32 + 60 bytes, which 32-bit arithmetic would cut to 60, so a check made
    // on such a size would let them through.
    const struct
    {
        uint32_t vertices, indices;
        bool accepted;
    } cases[] = {
        {kVertexCap, 3, true},
        {kVertexCap + 1, 3, false},
        {(1u << 30) + 5, 3, false},
        {3, kIndexCap + 1, false},
        {3, 0xFFFFFFFFu, false},
    };
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemVertexData);
    ASSERT_NE(allocator, nullptr);
    // Summed over the cases, because the line that names the caps is logged once for the whole
    // process and not once for each refusal.
    int capLines = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, " << c.indices << " indices");
        CompressedMesh compressed;
        // Three values a vertex. Even for 2^30 + 5 vertices the product, 3221225487, still fits in
        // 32 bits, so the claim is not shortened here.
        ReadZeroBitFloats(compressed.m_Vertices, 3 * c.vertices);
        ReadZeroBitInts(compressed.m_Triangles, c.indices);
        MeshFixture target;
        target.Fill(3);
        serializetest::LogCapture log;
        // Taken after the target is filled and the vectors are read, so that their own memory is
        // not counted against Decompress.
        const size_t before = allocator->GetUsedBytes();
        EXPECT_EQ(compressed.Decompress(*target.data, false), c.accepted);
        capLines += log.Count("a mesh holds at most 65536 and 16777216");
        if (c.accepted)
        {
            EXPECT_EQ(target.data->GetVertexData().GetVertexCount(), c.vertices);
            EXPECT_EQ(target.data->GetIndexCount(), c.indices);
            // The checks below describe a refusal and do not hold for an accepted mesh.
            continue;
        }
        EXPECT_EQ(log.Count("Corrupt compressed mesh"), 1);
        EXPECT_EQ(target.data->GetVertexData().GetVertexCount(), 3u) << "left as it was";
        EXPECT_LE(allocator->GetUsedBytes(), before) << "no room made for what the vectors claim";
    }
    // At most one, not exactly one: another test in the same process may already have used up the
    // single line.
    EXPECT_LE(capLines, 1) << "the cap is named once a process";
}

}  // namespace compressed_mesh_tests
