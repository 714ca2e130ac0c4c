// Sprites: Sprite.Create's checks, quad and tight meshes (and their fallbacks), the
// extrude passed to the tracer, bounds, the UI's UV queries, outlines of polygon sprites,
// staleness and the serialized form.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Mesh/Tests/SpriteTestSupport.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Textures/Texture.h"

namespace sprite_tests
{

namespace
{
    const Vector4f kNoBorder(0, 0, 0, 0);

    class SpriteTest : public spritetest::DeviceFixture
    {
    protected:
        // Puts the pivot at the centre of the rect and asks for a tight mesh unless meshType is 0.
        // A refused sprite comes back as null and is not registered, so the fixture's list holds
        // no null from here.
        Sprite* Create(Texture2D* texture, const Rectf& rect, int meshType = 1, uint32_t extrude = 0,
                       const Vector4f& border = kNoBorder, float ppu = 100.0f)
        {
            Sprite* sprite = CreateSprite(texture, rect, Vector2f(0.5f, 0.5f), ppu, extrude, meshType, border);
            return sprite != nullptr ? Keep(sprite) : nullptr;
        }
        // Opaque white over [x, x + w) × [y, y + h), the rest transparent.
        static void Paint(Texture2D& texture, int x, int y, int w, int h)
        {
            const int W = texture.GetDataWidth(), H = texture.GetDataHeight();
            // The whole texture is cleared first, so the result does not depend on what it held
            // before and a second call replaces the first block.
            std::vector<ColorRGBAf> clear((size_t)W * H, ColorRGBAf(0, 0, 0, 0));
            texture.SetPixels(0, 0, W, H, W * H, clear.data(), 0, 0);
            std::vector<ColorRGBAf> colors((size_t)w * h, ColorRGBAf(1, 1, 1, 1));
            texture.SetPixels(x, y, w, h, w * h, colors.data(), 0, 0);
        }
    };

    // [SECTION] Creation
    TEST_F(SpriteTest, CreateCentresAQuadOnThePivot)
    {
        Sprite* sprite = Create(MakeTexture(128, 128), Rectf(0, 0, 128, 128));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetOffset().x, 0.0f);
        EXPECT_EQ(sprite->GetOffset().y, 0.0f);
        EXPECT_EQ(sprite->GetPixelsToUnits(), 100.0f);
        const AABB bounds = sprite->GetBounds(Vector2f(0, 0), false, false);
        EXPECT_EQ(bounds.GetCenter(), Vector3f(0, 0, 0));
        // 128 pixels at 100 pixels per unit are 1.28 units across, and the extent is half of that,
        // 0.64.
        EXPECT_FLOAT_EQ(bounds.GetExtent().x, 0.64f);
        EXPECT_FLOAT_EQ(bounds.GetExtent().y, 0.64f);
        // The quad has no thickness of its own, yet the bounds report a half depth of 0.1.
        EXPECT_FLOAT_EQ(bounds.GetExtent().z, 0.1f);
    }

    // One rejected request: the rect and pixels per unit to pass, and a piece of text that the
    // logged message must contain.
    struct Refusal
    {
        Rectf rect;
        float ppu;
        const char* message;
    };
    class SpriteRefusalTest : public SpriteTest, public ::testing::WithParamInterface<Refusal> {};

    TEST_P(SpriteRefusalTest, RefusesWithItsMessage)
    {
        const Refusal& c = GetParam();
        Texture2D* texture = MakeTexture(128, 128);
        // Capture starts after the texture is made, so the count below covers Create alone.
        threads_test::LogCapture log;
        EXPECT_EQ(Create(texture, c.rect, 1, 0, kNoBorder, c.ppu), nullptr);
        const std::vector<std::string> messages = log.Messages();
        // Exactly one message is expected, so a request that failed two checks and logged both
        // would not pass. The assertion also guards the access to messages[0].
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
    }

    // The first row is one pixel too wide, 129 against 128. The second has a legal size but starts
    // at y = 1, so its top edge is at 1 + 128 = 129. The last two use a rect that fits, which
    // leaves pixels per unit as the one thing to refuse: zero and a negative value.
    INSTANTIATE_TEST_SUITE_P(
        Checks, SpriteRefusalTest,
        ::testing::Values(Refusal{Rectf(0, 0, 129, 128), 100.0f,
                                  "Could not create sprite (0.000000, 0.000000, 129.000000, 128.000000) from a 128x128 texture."},
                          Refusal{Rectf(0, 1, 128, 128), 100.0f, "from a 128x128 texture."},
                          Refusal{Rectf(0, 0, 64, 64), 0.0f, "PixelToUnits must be set to a positive non-zero value."},
                          Refusal{Rectf(0, 0, 64, 64), -1.0f, "PixelToUnits must be set to a positive non-zero value."}));

    TEST_F(SpriteTest, NullTextureGivesNoSprite)
    {
        EXPECT_EQ(Create(nullptr, Rectf(0, 0, 4, 4)), nullptr);
    }

    // [SECTION] Meshes
    TEST_F(SpriteTest, SmallTightRequestGetsTheQuadButReadsAsTight)
    {
        Texture2D* texture = MakeTexture(128, 128);
        Paint(*texture, 0, 0, 128, 128);
        // The area is fully opaque, so it is the small height of 31, not missing pixels, that
        // leads to the quad.
        Sprite* sprite = Create(texture, Rectf(0, 0, 64, 31));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetRenderData().GetMeshData().GetVertexData().GetVertexCount(), 4u);
        // The mesh type reports what was asked for, not which mesh was built, so it cannot be used
        // to tell that the fallback was taken.
        EXPECT_EQ(sprite->GetRenderData().GetMeshType(), kSpriteMeshTypeTight);
        EXPECT_EQ(sprite->GetRenderData().textureRect.width, 64.0f);

        Sprite* fullRect = Create(texture, Rectf(0, 0, 64, 64), 0);
        EXPECT_EQ(fullRect->GetRenderData().GetMeshType(), kSpriteMeshTypeFullRect);
        EXPECT_EQ(fullRect->GetRenderData().GetMeshData().GetVertexData().GetVertexCount(), 4u);
    }

    TEST_F(SpriteTest, TightMeshFollowsTheOpaquePixels)
    {
        Texture2D* texture = MakeTexture(128, 128);
        // The block covers x from 32 to 96 and y from 40 to 88, which leaves a clear margin on all
        // four sides. Its position and size differ between the axes, so swapped coordinates would
        // show.
        Paint(*texture, 32, 40, 64, 48);
        Sprite* sprite = Create(texture, Rectf(0, 0, 128, 128));
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_EQ(rd.GetMeshType(), kSpriteMeshTypeTight);
        const SharedMeshData& mesh = rd.GetMeshData();
        ASSERT_EQ(mesh.m_SubMeshes.size(), 1u);
        EXPECT_GT(mesh.m_SubMeshes[0].indexCount, 0u);
        // The single submesh must cover the whole index buffer, with no indices left over.
        EXPECT_EQ(mesh.m_SubMeshes[0].indexCount, mesh.GetIndexCount());
        // The traced block, grown by the one pixel of extrusion and the outward push.
        EXPECT_NEAR(rd.textureRect.x, 32.0f, 3.0f);
        EXPECT_NEAR(rd.textureRect.y, 40.0f, 3.0f);
        // The size may be off by twice the tolerance of the origin, because growth of up to 3
        // pixels can happen on both opposite sides.
        EXPECT_NEAR(rd.textureRect.width, 64.0f, 6.0f);
        EXPECT_NEAR(rd.textureRect.height, 48.0f, 6.0f);
        // The sprite's rect starts at the texture's origin, so the offset within the rect and the
        // position within the texture are the same number.
        EXPECT_EQ(rd.textureRectOffset.x, rd.textureRect.x);
        // Every position lies inside the sprite's bounds, in units around the pivot.
        const VertexData& data = mesh.GetVertexData();
        const uint8_t* p = static_cast<const uint8_t*>(data.GetChannelPointer(kShaderChannelVertex));
        for (uint32_t i = 0; i < data.GetVertexCount(); ++i)
        {
            Vector3f v;
            // Positions are found by stepping the channel's stride, which may be larger than a
            // Vector3f when other channels are interleaved. Copying the bytes out avoids relying
            // on the buffer's alignment.
            memcpy(&v, p + i * data.GetChannelStride(kShaderChannelVertex), sizeof(v));
            EXPECT_LE(fabsf(v.x), 0.64f);
            EXPECT_LE(fabsf(v.y), 0.64f);
        }
        // The x component equals the pixels per unit, and y equals the pivot in pixels, 0.5 × 128
        // = 64.
        EXPECT_EQ(rd.uvTransform.x, 100.0f);
        EXPECT_EQ(rd.uvTransform.y, 64.0f);
    }

    TEST_F(SpriteTest, RectLeftOfTheTextureFallsBackWithAnEmptyTextureRect)
    {
        Texture2D* texture = MakeTexture(128, 128);
        Paint(*texture, 0, 0, 128, 128);
        Sprite* sprite = Keep(static_cast<Sprite*>(
            Object::CreateInstanceOfType(::TypeOf<Sprite>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)));
        // Initialize is called on a bare object here, so the rect with its left edge at -2 does
        // not pass through CreateSprite.
        sprite->Initialize(texture, Rectf(-2, 5, 64, 64), Vector2f(0.5f, 0.5f), 0, 1, kNoBorder, false, 100, -1, nullptr);
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_EQ(rd.GetMeshData().GetVertexData().GetVertexCount(), 4u);
        EXPECT_EQ(rd.GetMeshData().m_SubMeshes.size(), 1u);
        // The requested origin is kept as it was given, while the size becomes zero. The mesh is
        // still a usable quad with one submesh, so an empty texture rect does not mean an empty
        // mesh.
        EXPECT_EQ(rd.textureRect.x, -2.0f);
        EXPECT_EQ(rd.textureRect.y, 5.0f);
        EXPECT_EQ(rd.textureRect.width, 0.0f);
        EXPECT_EQ(rd.textureRect.height, 0.0f);
        EXPECT_EQ(rd.GetMeshType(), kSpriteMeshTypeTight);
    }

    TEST_F(SpriteTest, UnreadablePixelsAreReported)
    {
        Texture2D* texture = MakeTexture(128, 128);
        texture->ReleasePixelData();
        Sprite* sprite = Create(texture, Rectf(0, 0, 128, 128));
        // Creation still succeeds without pixel data: the tight request ends in the four-vertex
        // quad.
        EXPECT_EQ(sprite->GetRenderData().GetMeshData().GetVertexData().GetVertexCount(), 4u);
        Polygon2D outline;
        // Capture begins after Create, so the single message counted below belongs to
        // GenerateOutline.
        threads_test::LogCapture log;
        sprite->GenerateOutline(0, true, outline, -1, -1);
        // Unlike the mesh, the outline has no quad to fall back on and stays without paths.
        EXPECT_EQ(outline.GetPathCount(), 0u);
        const std::vector<std::string> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Sprite outline generation failed - could not read texture pixel data. Did you "
                                   "forget to make the texture readable?"),
                  std::string::npos);
    }

    // One opaque pixel grows by the extrusion: 40 is clamped to 32, 0 traces with 1.
    TEST_F(SpriteTest, ExtrudeIsClampedForTheTracer)
    {
        Texture2D* texture = MakeTexture(128, 128);
        // The pixel sits far enough from the edges that even 40 pixels of growth would fit: 64 -
        // 40 = 24 and 65 + 40 = 105, both within 128. Equal widths for 40 and 32 therefore show
        // the clamp and not the edge of the texture.
        Paint(*texture, 64, 64, 1, 1);
        // Runs the shape generation without a sprite and returns the width of the traced texture
        // rect. The other outputs are passed as null.
        auto traced = [&](uint32_t extrude) {
            Rectf out(0, 0, 0, 0);
            Sprite::GenerateSpriteShape(texture, Rectf(0, 0, 128, 128), Vector2f(0, 0), 0, true, extrude, 1, false,
                                        100, -1, nullptr, nullptr, nullptr, &out, nullptr);
            return out.width;
        };
        const float w40 = traced(40), w32 = traced(32), w0 = traced(0), w1 = traced(1);
        EXPECT_EQ(w40, w32);
        EXPECT_EQ(w0, w1);
        // With 32 pixels on each side the one pixel grows to about 1 + 2 × 32 = 65, and with 1 on
        // each side to about 3. The limits leave room for the tracer's own outward push.
        EXPECT_GT(w32, 60.0f);
        EXPECT_LT(w1, 8.0f);
    }

    TEST_F(SpriteTest, OutlineIsInUnitsAroundThePivot)
    {
        Texture2D* texture = MakeTexture(128, 128);
        Paint(*texture, 0, 0, 128, 128);
        Sprite* sprite = Create(texture, Rectf(0, 0, 128, 128));
        Polygon2D outline;
        sprite->GenerateOutline(0, false, outline, 0, 1.0f);
        ASSERT_EQ(outline.GetPathCount(), 1u);
        for (const Vector2f& p : outline.GetPath(0))
        {
            // Half of 128 pixels at 100 pixels per unit is 0.64. The limit of 0.66 allows the
            // outline to lie up to two pixels outside the rect.
            EXPECT_LE(fabsf(p.x), 0.66f);
            EXPECT_LE(fabsf(p.y), 0.66f);
        }
    }

    TEST_F(SpriteTest, PolygonFromSpriteIsItsOutlineMoved)
    {
        Texture2D* texture = MakeTexture(128, 128);
        Paint(*texture, 32, 32, 64, 64);
        Sprite* sprite = Create(texture, Rectf(0, 0, 128, 128));
        Polygon2D outline, plain, moved;
        // The same detail and hole settings are used in all three calls, so the polygons can be
        // compared point by point.
        sprite->GenerateOutline(0, true, outline, 0, 0.5f);
        plain.GenerateFromSprite(*sprite, Vector2f(0, 0), 0, true, 0.5f);
        moved.MakeDefaultSquare();  // replaced, not appended to
        moved.GenerateFromSprite(*sprite, Vector2f(1, 2), 0, true, 0.5f);
        ASSERT_EQ(outline.GetPathCount(), 1u);
        ASSERT_EQ(plain.GetPathCount(), 1u);
        ASSERT_EQ(moved.GetPathCount(), 1u);
        // The sizes must match before the loop indexes both paths with the same i.
        ASSERT_EQ(moved.GetPath(0).size(), outline.GetPath(0).size());
        for (size_t i = 0; i < outline.GetPath(0).size(); ++i)
        {
            EXPECT_EQ(plain.GetPath(0)[i].x, outline.GetPath(0)[i].x);
            // The expected value is formed by the same float addition as the shift, so exact
            // equality is reasonable here.
            EXPECT_EQ(moved.GetPath(0)[i].x, outline.GetPath(0)[i].x + 1.0f);
            EXPECT_EQ(moved.GetPath(0)[i].y, outline.GetPath(0)[i].y + 2.0f);
        }

        // An unreadable texture yields no outline: the polygon stays empty.
        texture->ReleasePixelData();
        threads_test::LogCapture log;
        // The polygon still holds the path from the earlier call, so a count of zero also shows
        // that old content is dropped when generation fails.
        moved.GenerateFromSprite(*sprite, Vector2f(1, 2), 0, true, 0.5f);
        EXPECT_EQ(moved.GetPathCount(), 0u);
    }

    TEST_F(SpriteTest, PolygonSpriteOutlineIsTheMeshBoundary)
    {
        // Nothing is painted, because the shape comes from the polygon passed to Initialize and
        // not from the pixels.
        Texture2D* texture = MakeTexture(128, 128);
        Sprite* sprite = Keep(static_cast<Sprite*>(
            Object::CreateInstanceOfType(::TypeOf<Sprite>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)));
        Polygon2D square;
        Polygon2D::Path path(kMemTempAlloc);
        // The points are in pixels relative to the pivot, so 50 becomes 50 / 100 = 0.5 units in
        // the outline below.
        for (const Vector2f& p : {Vector2f(-50, -50), Vector2f(50, -50), Vector2f(50, 50), Vector2f(-50, 50)})
            path.push_back(p);
        square.SetPath(0, path);
        sprite->Initialize(texture, Rectf(0, 0, 128, 128), Vector2f(0.5f, 0.5f), 0, 1, kNoBorder, true, 100, -1, &square);
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_EQ(rd.GetMeshData().GetVertexData().GetVertexCount(), 4u);
        // Six indices make two triangles that share one diagonal of the square.
        EXPECT_EQ(rd.GetMeshData().GetIndexCount(), 6u);
        Polygon2D outline;
        sprite->GenerateOutline(0, false, outline, 0, -1);
        ASSERT_EQ(outline.GetPathCount(), 1u);
        const Polygon2D::Path& boundary = outline.GetPath(0);
        // The two triangles have six edges in total. The diagonal occurs twice and is interior,
        // which leaves the four sides and so four boundary points.
        ASSERT_EQ(boundary.size(), 4u);
        for (const Vector2f& p : boundary)
        {
            EXPECT_FLOAT_EQ(fabsf(p.x), 0.5f);
            EXPECT_FLOAT_EQ(fabsf(p.y), 0.5f);
        }
        // Chained: each point is a neighbour of the one before along the square.
        for (size_t i = 0; i < 4; ++i)
        {
            const Vector2f& a = boundary[i];
            // The modulo wraps the last point to the first, so the closing edge is checked too.
            // Stepping along a side changes one coordinate, while crossing the diagonal would
            // change both.
            const Vector2f& b = boundary[(i + 1) % 4];
            EXPECT_TRUE(a.x == b.x || a.y == b.y) << i;
        }
    }

    // [SECTION] Bounds and UV queries
    TEST_F(SpriteTest, BoundsFollowOffsetAndFlips)
    {
        Texture2D* texture = MakeTexture(128, 128);
        // With the pivot in the lower left corner the sprite spans 0 to 1 by 0 to 0.5 units, so
        // its centre is away from the origin and a flip moves it.
        Sprite* sprite = Keep(CreateSprite(texture, Rectf(0, 0, 100, 50), Vector2f(0, 0), 100, 0, 0, kNoBorder));
        const AABB plain = sprite->GetBounds(Vector2f(0, 0), false, false);
        EXPECT_FLOAT_EQ(plain.GetCenter().x, 0.5f);
        EXPECT_FLOAT_EQ(plain.GetCenter().y, 0.25f);
        const AABB flipped = sprite->GetBounds(Vector2f(1, 0), true, true);
        // The offset is applied before the flip: -(0.5 + 1) = -1.5. Flipping first would give -0.5
        // + 1 = 0.5.
        EXPECT_FLOAT_EQ(flipped.GetCenter().x, -1.5f);
        EXPECT_FLOAT_EQ(flipped.GetCenter().y, -0.25f);
        // Mirroring must leave the extent positive, even though the minimum and maximum trade
        // places.
        EXPECT_FLOAT_EQ(flipped.GetExtent().x, 0.5f);
    }

    TEST_F(SpriteTest, UVQueriesAndMinimumSize)
    {
        // Width and height differ, so a query that divided by the wrong dimension would give a
        // wrong result.
        Texture2D* texture = MakeTexture(128, 64);
        Sprite* sprite = Create(texture, Rectf(0, 0, 64, 32), 0, 0, Vector4f(10, 10, 10, 10));
        const Vector2f minimum = sprite->GetMinSize();
        // The minimum size is the sum of opposite borders, 10 + 10, in pixels and not in units.
        EXPECT_EQ(minimum.x, 20.0f);
        EXPECT_EQ(minimum.y, 20.0f);
        const Vector4f outer = sprite->GetOuterUV();
        // The far corner of the rect is divided by the texture size: 64 / 128 and 32 / 64.
        EXPECT_FLOAT_EQ(outer.z, 0.5f);
        EXPECT_FLOAT_EQ(outer.w, 0.5f);
        const Vector4f inner = sprite->GetInnerUV();
        EXPECT_FLOAT_EQ(inner.x, 10.0f / 128);
        EXPECT_FLOAT_EQ(inner.y, 10.0f / 64);
        // The inner rectangle is the outer one less the border on each side: 64 - 10 = 54 across
        // and 32 - 10 = 22 up, again over the texture size.
        EXPECT_FLOAT_EQ(inner.z, 54.0f / 128);
        EXPECT_FLOAT_EQ(inner.w, 22.0f / 64);
        const Vector4f padding = sprite->GetPadding();
        // A full-rect sprite has nothing trimmed off, so there is no padding.
        EXPECT_EQ(padding.x + padding.y + padding.z + padding.w, 0.0f);

        // Without a texture there is no size to divide by, and the queries answer with a far
        // corner of 1 instead.
        sprite->GetRenderData().texture = nullptr;
        EXPECT_EQ(sprite->GetOuterUV().z, 1.0f);
        EXPECT_EQ(sprite->GetInnerUV().w, 1.0f);
    }

    TEST_F(SpriteTest, PackedTightTextureRectIsReported)
    {
        Sprite* sprite = Create(MakeTexture(64, 64), Rectf(0, 0, 64, 64), 0);
        threads_test::LogCapture log;
        // The settings are written directly to imitate a packed sprite without running a packer.
        // With the rect mode flag present, the texture rect is valid and nothing is logged.
        sprite->GetRenderData().settingsRaw = kSpriteSettingsPacked | kSpriteSettingsPackingModeRect;
        EXPECT_EQ(sprite->GetTextureRectChecked().width, 64.0f);
        EXPECT_TRUE(log.Messages().empty());
        // Packed without the rect mode flag counts as tightly packed. The message is a report
        // only, since the stored rect is still returned.
        sprite->GetRenderData().settingsRaw = kSpriteSettingsPacked;
        EXPECT_EQ(sprite->GetTextureRectChecked().width, 64.0f);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find("Sprite is not rectangle-packed. TextureRect is invalid."), std::string::npos);
    }

    // [SECTION] Staleness and the serialized form
    TEST_F(SpriteTest, PreparedDataGoesStaleWithTheTextureLimit)
    {
        Sprite* sprite = Create(MakeTexture(64, 64), Rectf(0, 0, 64, 64), 0);
        // Creating a sprite does not prepare its render data; that takes an explicit call.
        EXPECT_FALSE(sprite->IsRenderDataReady());
        sprite->PrepareRenderData();
        EXPECT_TRUE(sprite->IsRenderDataReady());
        const int limit = Texture::GetMasterTextureLimit();
        Texture::SetMasterTextureLimit(limit + 1, true);
        // The limit ends at its starting value, so the data must go stale because a change
        // happened, not because the current limit differs. Restoring it also keeps this global
        // setting from reaching other tests.
        Texture::SetMasterTextureLimit(limit, true);
        EXPECT_FALSE(sprite->IsRenderDataReady());
        sprite->PrepareRenderData();
        EXPECT_TRUE(sprite->IsRenderDataReady());
    }

    TEST_F(SpriteTest, RoundTripsAndGoesStaleOnlyForThatFlag)
    {
        Texture2D* texture = MakeTexture(64, 64);
        // The values differ from those the reading sprite is created with, and the four border
        // components differ from each other, so a lost or swapped field is noticed.
        Sprite* source = Create(texture, Rectf(0, 0, 64, 64), 0, 3, Vector4f(1, 2, 3, 4), 50);
        source->SetName("Card");
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*source);

        for (uint32_t flags : {(uint32_t)kNoTransferFlags, (uint32_t)kSkipGameObjectReference})
        {
            // The target starts with an 8 × 8 rect, no border, no extrusion and 100 pixels per
            // unit, so the checks below cannot pass on values left from before the read.
            Sprite* read = Create(texture, Rectf(0, 0, 8, 8), 0);
            // Prepared before the read, so that stale buffers afterwards can be put down to the
            // read itself.
            read->PrepareRenderData();
            const dynamic_array<uint8_t> source8 = serializetest::ToDynamicArray(bytes);
            ASSERT_TRUE(ReadObjectFromMemory(*read, source8, flags));
            EXPECT_STREQ(read->GetName(), "Card");
            EXPECT_EQ(read->GetRect().width, 64.0f);
            EXPECT_EQ(read->GetBorder().w, 4.0f);
            EXPECT_EQ(read->GetPixelsToUnits(), 50.0f);
            EXPECT_EQ(read->GetExtrude(), 3u);
            // The reference resolves to the same live texture object, not to a copy of it.
            EXPECT_EQ(read->GetRenderData().GetTexture(), texture);
            EXPECT_EQ(read->GetRenderData().GetMeshData().GetIndexCount(), 6u);
            // The fields are restored under both flag values, but the buffers are marked stale
            // only under kSkipGameObjectReference. After a plain read they still count as current.
            EXPECT_EQ(read->GetRenderData().IsBuffersStale(), flags == kSkipGameObjectReference) << flags;
        }
    }
}

}  // namespace sprite_tests
