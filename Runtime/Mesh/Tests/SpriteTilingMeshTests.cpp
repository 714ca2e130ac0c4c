// Sliced and tiled sprite meshes: the slice layout, the counts per mode, the fill job's
// quads and texture coordinates, shrunk borders and the fallback quad.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Mesh/SpriteTilingMesh.h"
#include "Runtime/Mesh/Tests/SpriteTestSupport.h"

namespace sprite_tiling_mesh_tests
{

namespace
{
    // Sprite meshes are checked here at two levels: the slice layout computed directly from
    // border, origin and size, and the vertices that the fill job leaves in a mesh. The fixture
    // makes a sprite, hands a mesh to the generator, waits on the fence and copies the quads out
    // before letting the mesh go. The index count travels beside the returned quads in a member,
    // so it is meaningful only after such a run. Two parameterized suites feed this path: one with
    // sizes that schedule a job, one with sizes that end in a single quad without a job.
    struct Quad
    {
        // The tests read corner 0 as the low end in x, corner 1 as the high end of the same tile,
        // and corner 2 as the corner opposite 0. The texture coordinates use the same order.
        Vector3f p[4];
        Vector2f uv[4];
    };

    class SpriteTilingTest : public spritetest::DeviceFixture
    {
    protected:
        // The fill runs on real workers.
        spritetest::JobSystemScope m_Jobs;

        // A white square texture with a sprite of side pixels at 100 pixels per unit,
        // pivot at the centre.
        Sprite* MakeSprite(float side, float border)
        {
            // The texture is larger than any sprite used here, so a texture coordinate is pixels /
            // 256: pixel 200 gives 0.78125, not 1.
            Texture2D* texture = MakeTexture(256, 256);
            // Borders are given in pixels. At 100 pixels per unit a border of 50 is half a unit,
            // and a side of 200 is two units.
            return Keep(CreateSprite(texture, Rectf(0, 0, side, side), Vector2f(0.5f, 0.5f), 100, 0, 0,
                                     Vector4f(border, border, border, border)));
        }
        // Runs Generate and waits for its job; the quads as written.
        std::vector<Quad> Generate(const Sprite& sprite, Vector2f size, int mode, bool adaptive, bool* scheduled = nullptr)
        {
            SharedMeshData* mesh = MORVA_NEW(SharedMeshData, kMemSprites)(kMemSprites);
            // The vertices are read after the job is done, when the reference handed over may
            // already have been given back.
            mesh->Retain();  // ours, beside the one handed over
            JobFence fence;
            const bool job = SpriteTilingMesh::Generate(fence, mesh, size, mode, adaptive, sprite, 0.5f);
            // No vertex may be read before this returns. It also runs when no job was scheduled,
            // so both outcomes share one path.
            SyncFence(fence);
            if (scheduled != nullptr)
                *scheduled = job;
            std::vector<Quad> quads;
            const VertexData& data = mesh->GetVertexData();
            const uint8_t* p = static_cast<const uint8_t*>(data.GetChannelPointer(kShaderChannelVertex));
            const uint8_t* t = static_cast<const uint8_t*>(data.GetChannelPointer(kShaderChannelTexCoord0));
            // These are EXPECTs because gtest's ASSERT macros return without a value and do not
            // compile in a function that returns a vector.
            EXPECT_EQ(mesh->m_SubMeshes.size(), 1u);
            EXPECT_EQ(mesh->m_SubMeshes[0].indexCount, mesh->GetIndexCount());
            EXPECT_EQ(mesh->m_SubMeshes[0].vertexCount, data.GetVertexCount());
            m_IndexCount = mesh->GetIndexCount();
            // Four vertices in a row form a quad. An empty mesh gives an empty vector.
            for (uint32_t q = 0; q + 4 <= data.GetVertexCount(); q += 4)
            {
                Quad quad;
                for (int k = 0; k < 4; ++k)
                {
                    // Both pointers already stand at their channel's first vertex, so only the
                    // vertex number times the channel's stride is added.
                    memcpy(&quad.p[k], p + (q + k) * data.GetChannelStride(kShaderChannelVertex), sizeof(Vector3f));
                    memcpy(&quad.uv[k], t + (q + k) * data.GetChannelStride(kShaderChannelTexCoord0), sizeof(Vector2f));
                }
                quads.push_back(quad);
            }
            // The quads are copies by now, so they outlive the mesh.
            mesh->Release();
            return quads;
        }
        // Calls the layout step alone, with no mesh and no job, after turning the sprite's pixels
        // into units as the layout expects.
        static std::vector<TilingSlice> Slices(const Sprite& sprite, Vector2f size)
        {
            const float inverse = 1.0f / sprite.GetPixelsToUnits();
            const Vector4f& b = sprite.GetBorder();
            const float border[4] = {b.x * inverse, b.y * inverse, b.z * inverse, b.w * inverse};
            TilingSlice slices[SpriteTilingMesh::kMaxSlices];
            int count = 0;
            // A centred pivot puts the origin at minus half the size. A width of 4 starts at -2,
            // and a width of -3 gives an origin of +1.5.
            const Vector2f origin(-0.5f * size.x, -0.5f * size.y);
            SpriteTilingMesh::ComputeSlices(border, origin, size,
                                            Vector2f(sprite.GetRect().width * inverse, sprite.GetRect().height * inverse),
                                            slices, count);
            return std::vector<TilingSlice>(slices, slices + count);
        }
        // Overwritten by each Generate call; 0 before the first.
        uint32_t m_IndexCount = 0;
    };

    // [SECTION] Layout and counts
    TEST_F(SpriteTilingTest, NoBorderIsOneCentreSlice)
    {
        const std::vector<TilingSlice> slices = Slices(*MakeSprite(200, 0), Vector2f(-3, 4));
        ASSERT_EQ(slices.size(), 1u);
        // Slices are numbered in a 3 by 3 grid with index % 3 as the column, so 4 is the middle.
        // The number stays 4 though this is the only slice in the list.
        EXPECT_EQ(slices[0].index, 4);
        EXPECT_EQ(slices[0].sourceSize.x, 2.0f);
        EXPECT_EQ(slices[0].outputSize.x, 3.0f);
        EXPECT_EQ(slices[0].outputSize.y, 4.0f);
        // A negative size starts at origin + size.
        EXPECT_EQ(slices[0].outputPosition.x, 1.5f - 3.0f);
        EXPECT_EQ(slices[0].outputPosition.y, -2.0f);
    }

    struct CountCase
    {
        const char* name;
        float side, border;
        Vector2f size;
        int mode;
        bool adaptive;
        uint32_t quads;
    };
    // The value parameter is mixed in beside the fixture, so these cases use the same helpers as
    // the plain tests.
    class SpriteTilingCountTest : public SpriteTilingTest, public ::testing::WithParamInterface<CountCase> {};

    TEST_P(SpriteTilingCountTest, WritesTheCountedQuads)
    {
        const CountCase& c = GetParam();
        bool scheduled = false;
        const std::vector<Quad> quads = Generate(*MakeSprite(c.side, c.border), c.size, c.mode, c.adaptive, &scheduled);
        EXPECT_TRUE(scheduled) << c.name;
        EXPECT_EQ(quads.size(), c.quads) << c.name;
        // A quad is two triangles: four vertices and six indices.
        EXPECT_EQ(m_IndexCount, 6 * c.quads) << c.name;
    }

    // With a border of 50 the centre's 1 by 1 source repeats over 3 by 3: 9 centre tiles, 4 edges
    // of 3 and 4 corners make 25. Adaptive 2.3 falls short of the 0.5 threshold and keeps 2 tiles,
    // while 2.6 passes it and gets 3. Continuous 2.5 is two full tiles and a cut one. A width of
    // 0.5 leaves two border columns of three rows, 6.
    INSTANTIATE_TEST_SUITE_P(
        Modes, SpriteTilingCountTest,
        ::testing::Values(CountCase{"sliced nine", 200, 50, Vector2f(4, 4), kSpriteDrawModeSliced, false, 9},
                          CountCase{"tiled continuous", 200, 50, Vector2f(4, 4), kSpriteDrawModeTiled, false, 25},
                          CountCase{"adaptive 2.3", 100, 0, Vector2f(2.3f, 1), kSpriteDrawModeTiled, true, 2},
                          CountCase{"adaptive 2.6", 100, 0, Vector2f(2.6f, 1), kSpriteDrawModeTiled, true, 3},
                          CountCase{"continuous 2.5", 100, 0, Vector2f(2.5f, 1), kSpriteDrawModeTiled, false, 3},
                          CountCase{"borders wider than the size", 200, 50, Vector2f(0.5f, 4), kSpriteDrawModeSliced,
                                    false, 6}));

    TEST_F(SpriteTilingTest, NineSlicesOfTheSlicedSquare)
    {
        const std::vector<TilingSlice> slices = Slices(*MakeSprite(200, 50), Vector2f(4, 4));
        ASSERT_EQ(slices.size(), 9u);
        const TilingSlice& centre = slices[4];
        EXPECT_EQ(centre.index, 4);
        // The drawn width of 4 less two borders of 0.5 leaves 3, starting at -2 + 0.5 = -1.5. In
        // the source, 2 - 1 leaves 1.
        EXPECT_FLOAT_EQ(centre.outputSize.x, 3.0f);
        EXPECT_FLOAT_EQ(centre.sourceSize.y, 1.0f);
        EXPECT_FLOAT_EQ(centre.outputPosition.x, -1.5f);
        int indices = 0, vertices = 0;
        SpriteTilingMesh::CountGeometry(0.5f, kSpriteDrawModeSliced, false, slices.data(), 9, indices, vertices);
        EXPECT_EQ(vertices, 36);
        EXPECT_EQ(indices, 54);
        // The outputs are set, not added to: 25 quads give 100 vertices, without the 36 of the
        // call before.
        SpriteTilingMesh::CountGeometry(0.5f, kSpriteDrawModeTiled, false, slices.data(), 9, indices, vertices);
        EXPECT_EQ(vertices, 100);
        EXPECT_EQ(indices, 150);
    }

    TEST_F(SpriteTilingTest, NarrowDrawDropsTheCentreAndShrinksTheBorders)
    {
        const std::vector<TilingSlice> slices = Slices(*MakeSprite(200, 50), Vector2f(0.5f, 4));
        ASSERT_EQ(slices.size(), 6u);
        for (const TilingSlice& slice : slices)
        {
            // The six slices keep their grid numbers, so a slice's index is not its place in the
            // list. The two borders want 0.5 each but share a width of 0.5, so each gets 0.25.
            EXPECT_NE(slice.index % 3, 1) << slice.index;
            EXPECT_FLOAT_EQ(slice.outputSize.x, 0.25f);
        }
    }

    // [SECTION] Fill
    TEST_F(SpriteTilingTest, ContinuousCutsTheLastTile)
    {
        const std::vector<Quad> quads = Generate(*MakeSprite(100, 0), Vector2f(2.5f, 1), kSpriteDrawModeTiled, false);
        ASSERT_EQ(quads.size(), 3u);
        EXPECT_FLOAT_EQ(quads[0].p[0].x, -1.25f);
        EXPECT_FLOAT_EQ(quads[0].p[1].x, -0.25f);
        // Tiles one unit wide start at -1.25, -0.25 and 0.75. The last has only half a unit left
        // before the edge at 1.25.
        EXPECT_FLOAT_EQ(quads[2].p[0].x, 0.75f);
        EXPECT_FLOAT_EQ(quads[2].p[1].x, 1.25f);
        const float uA = quads[0].uv[0].x, uB = quads[0].uv[1].x;
        // The half tile shows the first half of the image: it starts at the same u and stops
        // midway instead of squeezing the whole image in.
        EXPECT_FLOAT_EQ(quads[2].uv[1].x, (uA + uB) * 0.5f);
        EXPECT_FLOAT_EQ(quads[2].uv[0].x, uA);
    }

    TEST_F(SpriteTilingTest, AdaptiveStretchesWholeTiles)
    {
        const std::vector<Quad> quads = Generate(*MakeSprite(100, 0), Vector2f(2.3f, 1), kSpriteDrawModeTiled, true);
        ASSERT_EQ(quads.size(), 2u);
        // Two tiles share the width: 2.3 / 2 = 1.15 each, and both show the full image.
        EXPECT_FLOAT_EQ(quads[0].p[1].x - quads[0].p[0].x, 1.15f);
        EXPECT_FLOAT_EQ(quads[1].uv[1].x, quads[0].uv[1].x);
    }

    TEST_F(SpriteTilingTest, SlicedQuadsSpanTheSpriteTexture)
    {
        Sprite* sprite = MakeSprite(200, 50);
        const std::vector<Quad> quads = Generate(*sprite, Vector2f(4, 4), kSpriteDrawModeSliced, false);
        ASSERT_EQ(quads.size(), 9u);
        // The sprite's 200 pixels of a 256 texture: the corners reach its edges.
        EXPECT_FLOAT_EQ(quads[0].uv[0].x, 0.0f);
        EXPECT_FLOAT_EQ(quads[8].uv[2].x, 200.0f / 256);
        EXPECT_FLOAT_EQ(quads[8].uv[2].y, 200.0f / 256);
        EXPECT_FLOAT_EQ(quads[8].p[2].x, 2.0f);
        // Quad 4 is the centre slice, whose image starts behind the left border of 50 pixels.
        EXPECT_FLOAT_EQ(quads[4].uv[0].x, 50.0f / 256);
    }

    // [SECTION] Fallback
    struct FallbackCase
    {
        const char* name;
        Vector2f size;
        int mode;
        const char* message;  // null: silent
    };
    class SpriteTilingFallbackTest : public SpriteTilingTest, public ::testing::WithParamInterface<FallbackCase> {};

    TEST_P(SpriteTilingFallbackTest, WritesOneStretchedQuad)
    {
        const FallbackCase& c = GetParam();
        // Made before the log capture starts, so that only messages from the generation are
        // counted.
        Sprite* sprite = MakeSprite(100, 10);
        threads_test::LogCapture log;
        // Starts as true, so the false checked below must come from the call.
        bool scheduled = true;
        const std::vector<Quad> quads = Generate(*sprite, c.size, c.mode, false, &scheduled);
        EXPECT_FALSE(scheduled) << c.name;
        ASSERT_EQ(quads.size(), 1u) << c.name;
        EXPECT_EQ(m_IndexCount, 6u);
        // Written as origin plus size to match exactly, even at 1e30. For 200 it is -100 + 200 =
        // 100.
        EXPECT_EQ(quads[0].p[2].x, -0.5f * c.size.x + c.size.x) << c.name;
        const std::vector<std::string> messages = log.Messages();
        if (c.message == nullptr)
            EXPECT_TRUE(messages.empty()) << c.name;
        else
        {
            // One message per refusal. Only its beginning is compared, as the text after it is
            // left open.
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        }
    }

    // At 200 by 200 the centre repeats 0.8 units over 199.8, which takes 250 tiles each way and
    // 62,500 quads for the centre alone. At 1e30 the tile count is far beyond an int, yet it must
    // end in the same message and quad.
    INSTANTIATE_TEST_SUITE_P(
        Sizes, SpriteTilingFallbackTest,
        ::testing::Values(
            FallbackCase{"zero size", Vector2f(0, 0), kSpriteDrawModeSliced, nullptr},
            FallbackCase{"too many tiles", Vector2f(200, 200), kSpriteDrawModeTiled,
                         "Cannot generate 9 slice most likely because the size is too big. Requires"},
            FallbackCase{"huge tiled", Vector2f(1e30f, 1e30f), kSpriteDrawModeTiled,
                         "Cannot generate 9 slice most likely because the size is too big. Requires"}));
}

}  // namespace sprite_tiling_mesh_tests
