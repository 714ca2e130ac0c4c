// The batched vertex transform: the sprite kernels and the copy routines against the
// general path on random vertices, mirroring, the colour word, and zero vertices.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Mesh/Base/TransformVertex.h"

namespace transform_vertex_tests
{

namespace
{
    // Random vertices go through TransformVerticesStrided and TransformVerticesGeneric with the
    // same arguments, and the two outputs are compared word by word. Each Layout row says where
    // the attributes lie in a source vertex, which flags to pass and how large a written vertex
    // must be. Since the flags decide what is written, the output stride has to be kept in step
    // with them by hand. Two further tests use fixed input and need no second path: one checks
    // exact values, the other a count of zero.
    struct Layout
    {
        const char* name;
        uint32_t stride;
        // Byte offsets in the source vertex, with -1 for an attribute that is absent.
        int normalOffset, tangentOffset;
        int extraOffset;  // inside the source vertex; -1: none
        // In bytes. The row with 11 still has an output stride of 24 = 12 + 4 + 8, so only whole
        // words count.
        uint32_t extraSize;
        uint64_t flags;
        // Sizes the output buffers, so a value too small would let the transform write past the
        // guard word.
        uint32_t outStride;
    };

    // The colour travels in the upper 32 bits of the flags, above the option bits. The shift binds
    // tighter than the |.
    constexpr uint64_t kSprite = kTransformNegativeSign | kTransformColor | 0x11223344ull << 32;
    constexpr uint64_t kNormal = kTransformGenerateNormal, kTangent = kTransformGenerateTangent;

    class TransformVertexTest : public ::testing::TestWithParam<Layout> {};

    // Every entry is random, so the matrix is in general neither a rotation nor affine, and a
    // shortcut that assumes either would show up as a difference.
    Matrix4x4f RandomMatrix(std::mt19937& random)
    {
        std::uniform_real_distribution<float> d(-2.0f, 2.0f);
        Matrix4x4f m;
        for (float& v : m.m_Data)
            v = d(random);
        return m;
    }

    // The faster paths give the general path's floats within rounding, and its bytes
    // elsewhere.
    TEST_P(TransformVertexTest, EqualsTheGeneralPath)
    {
        const Layout& c = GetParam();
        // A fixed seed repeats the same vertices and matrix on each run, so a failure can be
        // reproduced.
        std::mt19937 random(87);
        std::uniform_real_distribution<float> d(-10.0f, 10.0f);
        // Not a multiple of 2, 4 or 8, so a path that works in groups also has to handle a
        // remainder.
        const uint32_t count = 37;
        std::vector<float> source(count * c.stride / 4);
        for (float& v : source)
            v = d(random);
        const Matrix4x4f matrix = RandomMatrix(random);
        const uint8_t* src = reinterpret_cast<const uint8_t*>(source.data());
        const void* extra = c.extraOffset >= 0 ? src + c.extraOffset : nullptr;
        // One word more than the vertices need serves as a guard. Both buffers start equal, so a
        // word that neither path writes also compares equal.
        std::vector<float> fast(count * c.outStride / 4 + 1, 777.0f), general(fast);
        TransformVerticesStrided(fast.data(), matrix, count, src, c.normalOffset, c.tangentOffset, c.stride, extra,
                                 c.stride, c.extraSize, c.flags);
        TransformVerticesGeneric(general.data(), matrix, count, src, c.normalOffset, c.tangentOffset, c.stride, extra,
                                 c.stride, c.extraSize, c.flags);
        for (size_t i = 0; i < fast.size(); ++i)
        {
            // Copied bits need not form a sensible float. A NaN is never near anything, and above
            // 1e6 neighbouring floats lie 0.0625 or more apart, so the tolerance of 1e-3 would
            // mean nothing there.
            if (isnan(general[i]) || fabsf(general[i]) > 1e6f)  // copied bytes: equal bit for bit
                EXPECT_EQ(memcmp(&fast[i], &general[i], 4), 0) << c.name << " word " << i;
            else
                EXPECT_NEAR(fast[i], general[i], 1e-3f) << c.name << " word " << i;
        }
        EXPECT_EQ(fast.back(), 777.0f) << c.name << ": wrote past the vertices";
    }

    // Out strides: position 12, normal 12, colour 4, extra, zeros 8, tangent 16.
    INSTANTIATE_TEST_SUITE_P(
        Paths, TransformVertexTest,
        ::testing::Values(Layout{"sprite", 20, -1, -1, 12, 8, kSprite, 24},
                          Layout{"sprite mirrored", 20, -1, -1, 12, 8, kSprite | kTransformMirrorX | kTransformMirrorY, 24},
                          Layout{"sprite normal", 20, -1, -1, 12, 8, kSprite | kNormal, 36},
                          Layout{"sprite normal tangent", 20, -1, -1, 12, 8, kSprite | kNormal | kTangent, 52},
                          Layout{"sprite 11 extra bytes", 20, -1, -1, 12, 11, kSprite | kTransformMirrorX, 24},
                          Layout{"sprite with zeros", 20, -1, -1, 12, 8, kSprite | kTransformZeroPad, 32},
                          Layout{"plain", 12, -1, -1, -1, 0, 0, 12},
                          Layout{"plain uv", 20, -1, -1, 12, 8, 0, 20},
                          Layout{"plain 20 extra", 32, -1, -1, 12, 20, 0, 32},
                          Layout{"normal", 24, 12, -1, -1, 0, 0, 24},
                          Layout{"normal uv colour", 36, 12, -1, 24, 12, 0, 36},
                          Layout{"normal tangent uv", 48, 12, 32, 24, 8, 0, 48},
                          Layout{"normal apart", 32, 20, -1, 12, 8, 0, 32},
                          Layout{"inverse transpose", 40, 12, 24, -1, 0, kTransformInverseTransposeNormals, 40},
                          Layout{"generated on plain", 20, -1, -1, 12, 8, kNormal | kTangent | kTransformZeroPad, 56}));

    TEST(TransformVertexBehaviour, MirrorsPositionsAndKeepsUVsAndColour)
    {
        // Five floats per vertex: a position and two texture coordinates, 20 bytes in all.
        const float source[2][5] = {{1, 2, 3, 0.25f, 0.75f}, {-4, 5, 0, 1, 0}};
        // Six words per vertex: the position, the colour word, then the two texture coordinates.
        float out[2][6];
        // With the identity matrix the output equals the source except for the mirrored x. The
        // extra data starts inside the first vertex and steps by the same 20 bytes.
        TransformVerticesStrided(out, Matrix4x4f::identity, 2, source, -1, -1, 20, &source[0][3], 20, 8,
                                 kTransformNegativeSign | TransformColorFlags(0xAABBCCDDu) | kTransformMirrorX);
        for (int v = 0; v < 2; ++v)
        {
            EXPECT_EQ(out[v][0], -source[v][0]);
            EXPECT_EQ(out[v][1], source[v][1]);
            EXPECT_EQ(out[v][2], source[v][2]);
            uint32_t color;
            // The colour is a bit pattern in a float slot, so its bits are copied out rather than
            // converted.
            memcpy(&color, &out[v][3], 4);
            EXPECT_EQ(color, 0xAABBCCDDu);
            EXPECT_EQ(out[v][4], source[v][3]);
            EXPECT_EQ(out[v][5], source[v][4]);
        }
    }

    TEST(TransformVertexBehaviour, ZeroVerticesWriteNothing)
    {
        const float source[5] = {1, 2, 3, 4, 5};
        float out[16];
        for (float& v : out)
            v = 9.0f;
        // One set of flags each for the sprite, plain and generated-normal cases. The cast gives
        // all list elements one type, which the loop needs.
        for (uint64_t flags : {kSprite, (uint64_t)0, kNormal | kTransformZeroPad})
        {
            TransformVerticesStrided(out, Matrix4x4f::identity, 0, source, -1, -1, 20, &source[3], 20, 8, flags);
            // The buffer is not refilled between the flags, so a write by an earlier round would
            // still be seen.
            for (float v : out)
                EXPECT_EQ(v, 9.0f);
        }
    }
}

}  // namespace transform_vertex_tests
