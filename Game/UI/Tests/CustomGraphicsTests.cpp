// The game's custom graphics: the fill-sliced bar's three quads at every fill, with caps that
// fit and caps that do not, the standard mesh for other image types, and the rounded image's
// fan (vertex and triangle counts, the circle, the square, whole-degree angles, texture
// coordinates, zero segments).
#include "Game/Tests/GameTestSupport.h"

#include <math.h>

#include <set>
#include <utility>
#include <vector>

#include "Game/UI/CustomGraphics.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/UI/Tests/VertexHelperProbe.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace custom_graphics_tests
{

namespace graphics_test
{
    // The tests build a graphic on a fake UI object, have it fill a vertex helper and compare the
    // resulting vertices and indices with numbers worked out by hand. The two probe classes give
    // public access to OnPopulateMesh, so no canvas rebuild is needed. NewGraphic fixes the rect
    // and NewSprite fixes what the fake engine answers about the sprite; both must be in place
    // before Populate, which reads them. Vertex() then copies single vertices out of the helper
    // for the checks.
    class ProbeFill final : public game::FillSlicedImage
    {
        QUORAX_CLASS(ProbeFill, "", "ProbeFillSlicedImage", game::FillSlicedImage)

    public:
        void Populate(quorax::Ref<MorvaEngine::UI::VertexHelper> vh) { OnPopulateMesh(vh); }
    };
    class ProbeRounded final : public game::RoundedImage
    {
        QUORAX_CLASS(ProbeRounded, "", "ProbeRoundedImage", game::RoundedImage)

    public:
        void Populate(quorax::Ref<MorvaEngine::UI::VertexHelper> vh) { OnPopulateMesh(vh); }
    };
}

QUORAX_REGISTER(graphics_test::ProbeFill, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(graphics_test::ProbeRounded, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using namespace game_test;
    using fake_engine::Recorder;
    using MorvaEngine::Rect;
    using MorvaEngine::Sprite;
    using MorvaEngine::UIVertex;
    using MorvaEngine::Vector4;
    using MorvaEngine::UI::VertexHelper;
    using ImageType = MorvaEngine::UI::Image::Type;

    struct SpriteData
    {
        // The numbers depend on each other: with a 100 pixel wide rect, the left border of 20 puts
        // the inner left u at 20 / 100 = 0.2, and the right border of 30 puts the inner right u at
        // 1 - 30 / 100 = 0.7. Change them together.
        Rect rect = Rect(0, 0, 100, 40);
        Vector4 border = Vector4(20, 0, 30, 0);
        // The right edge is 0.9 rather than 1, so that a mesh using the full texture width instead
        // of the outer rectangle fails the checks.
        Vector4 outer = Vector4(0, 0, 0.9f, 1);
        Vector4 inner = Vector4(0.2f, 0, 0.7f, 1);
    };

    UIVertex Vertex(const Ref<VertexHelper>& vh, int32_t i)
    {
        UIVertex v{};
        vh->PopulateUIVertex(v, i);
        return v;
    }

    class CustomGraphicsTest : public GameTest
    {
    protected:
        // A graphic on a UI object of that size: its rect is centred on the origin.
        template<class T>
        Ref<T> NewGraphic(float width, float height)
        {
            // Must be set before the object is created, because the cast below needs its transform
            // to be a RectTransform. A size of 200 by 40 then gives x from -100 to 100 and y from
            // -20 to 20.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Bar");
            Cast<MorvaEngine::RectTransform>(go->get_transform())->set_sizeDelta(MorvaEngine::Vector2(width, height));
            Engine().AddComponent(go, ClassOf<MorvaEngine::CanvasRenderer>());
            return AddScriptTo<T>(go);
        }
        // Makes a sprite whose properties come from canned results. These are registered by engine
        // method name without naming the sprite, so a test should not expect two sprites with
        // different data to keep their own values side by side.
        Ref<Sprite> NewSprite(const SpriteData& d)
        {
            Ref<Sprite> sprite = Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), "Sprite"));
            m_Texture = Ref<MorvaEngine::Texture2D>::FromObject(fake_engine::NewTexture(ClassOf<MorvaEngine::Texture2D>(), "Atlas", 4, 4));
            Recorder().SetResult("MorvaEngine.Sprite::INTERNAL_get_rect(MorvaEngine.Rect&)", d.rect);
            Recorder().SetResult("MorvaEngine.Sprite::INTERNAL_get_textureRect(MorvaEngine.Rect&)", d.rect);
            Recorder().SetResult("MorvaEngine.Sprite::INTERNAL_get_border(MorvaEngine.Vector4&)", d.border);
            // With this value one sprite pixel is one UI unit, so the borders of 20 and 30 pixels
            // become caps of 20 and 30 units.
            Recorder().SetResult("MorvaEngine.Sprite::get_pixelsPerUnit()", 100.0f);
            Recorder().SetResult("MorvaEngine.Sprite::get_packed()", false);
            Recorder().SetObjectResult("MorvaEngine.Sprite::get_texture()", m_Texture.GetObject());
            // No padding, so a simple image's quad reaches the edges of the rect.
            Recorder().SetResult("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding(MorvaEngine.Sprite,MorvaEngine.Vector4&)", Vector4(0, 0, 0, 0));
            Recorder().SetResult("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(MorvaEngine.Sprite,MorvaEngine.Vector4&)", d.outer);
            Recorder().SetResult("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV(MorvaEngine.Sprite,MorvaEngine.Vector4&)", d.inner);
            Recorder().SetResult("MorvaEngine.Sprites.DataUtility::Internal_GetMinSize(MorvaEngine.Sprite,MorvaEngine.Vector2&)", MorvaEngine::Vector2(0, 0));
            return sprite;
        }
        // Keeps a reference to the latest sprite's texture after NewSprite returns, since the
        // recorder is handed it only as an object result.
        Ref<MorvaEngine::Texture2D> m_Texture;
    };

    // [SECTION] FillSlicedImage
    TEST_F(CustomGraphicsTest, FillSlicedBarFollowsTheFill)
    {
        struct Case
        {
            float width, fill;
            // Four boundaries for three quads: quad k spans entries k to k + 1. At fill 0.5 the
            // length is 200 * 0.5 = 100, so the right cap starts at 100 - 30 = 70. At fill 0 the
            // halved length is 0, which makes c = 0 and the inner u values 0 and 1 - 0 = 1.
            std::vector<float> x, u;
        };
        // x from the rect's left edge; caps 20 and 30 units (1 pixel per unit); outer u-right 0.9.
        const Case cases[] = {
            { 200, 1.0f, { 0, 20, 170, 200 }, { 0, 0.2f, 0.7f, 0.9f } },
            { 200, 0.5f, { 0, 20, 70, 100 }, { 0, 0.2f, 0.7f, 0.9f } },
            // Too short for both caps (50 / 200 > 0.2): the length halves, c = 20 / 100 sprite pixels.
            { 200, 0.2f, { 0, 20, 20, 40 }, { 0, 0.2f, 0.8f, 0.9f } },
            { 200, 0.0f, { 0, 0, 0, 0 }, { 0, 0, 1, 0.9f } },
            // Caps wider than the rect (50 over 40) shrink to 16 and 24; then they just fit.
            { 40, 1.0f, { 0, 16, 16, 40 }, { 0, 0.2f, 0.7f, 0.9f } },
        };
        for (const Case& c : cases)
        {
            Ref<graphics_test::ProbeFill> bar = NewGraphic<graphics_test::ProbeFill>(c.width, 40);
            // The rect is centred on the origin, while the table counts x from the left edge.
            const float left = -c.width / 2;
            bar->set_sprite(NewSprite({}));
            bar->set_type(ImageType::Sliced);
            bar->set_fillAmount(c.fill);
            Ref<VertexHelper> vh = New<VertexHelper>();
            bar->Populate(vh);
            // Twelve vertices are expected even at fill 0, where the quads collapse to zero width
            // but are still written. The assertion also guards the indexed reads below.
            ASSERT_EQ(vh->get_currentVertCount(), 12) << c.fill;
            for (int32_t k = 0; k < 3; ++k)
            {
                // Within a quad, a is the lower left corner and d the upper right; b shares a's x
                // and e shares d's x.
                const UIVertex a = Vertex(vh, 4 * k), b = Vertex(vh, 4 * k + 1), d = Vertex(vh, 4 * k + 2), e = Vertex(vh, 4 * k + 3);
                EXPECT_EQ(a.position.x, left + c.x[k]) << c.width << " " << c.fill << " quad " << k;
                EXPECT_EQ(d.position.x, left + c.x[k + 1]) << c.width << " " << c.fill << " quad " << k;
                EXPECT_EQ(e.position.x, left + c.x[k + 1]);
                EXPECT_EQ(b.position.x, left + c.x[k]);
                EXPECT_EQ(a.position.y, -20.0f);
                EXPECT_EQ(d.position.y, 20.0f);
                // The u values come from float fractions and get a small tolerance, whereas the
                // positions above are compared exactly.
                EXPECT_NEAR(a.uv0.x, c.u[k], 1e-6f) << c.width << " " << c.fill << " quad " << k;
                EXPECT_NEAR(d.uv0.x, c.u[k + 1], 1e-6f) << c.width << " " << c.fill << " quad " << k;
                EXPECT_EQ(a.uv0.y, 0.0f);
                EXPECT_EQ(d.uv0.y, 1.0f);
            }
            // Two triangles per quad, both using the diagonal from the quad's first vertex to its
            // third; the base index moves on by 4 for the next quad.
            EXPECT_EQ(ui_test::IndicesOf(vh), (std::vector<int32_t>{ 0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8 }));
        }
    }

    TEST_F(CustomGraphicsTest, FillSlicedBarKeepsTheStandardMeshOtherwise)
    {
        Ref<graphics_test::ProbeFill> bar = NewGraphic<graphics_test::ProbeFill>(200, 40);
        bar->set_sprite(NewSprite({}));
        bar->set_type(ImageType::Simple);
        // Half filled on purpose: the right edge is still expected at 200 / 2 = 100, so the fill
        // has no effect on a simple image.
        bar->set_fillAmount(0.5f);
        Ref<VertexHelper> vh = New<VertexHelper>();
        bar->Populate(vh);
        // The simple image's quad over the sprite's outer rectangle.
        ASSERT_EQ(vh->get_currentVertCount(), 4);
        EXPECT_EQ(Vertex(vh, 2).position.x, 100.0f);
        EXPECT_EQ(Vertex(vh, 2).position.y, 20.0f);
        EXPECT_NEAR(Vertex(vh, 2).uv0.x, 0.9f, 1e-6f);

        // No sprite: the image's own mesh, whatever the type.
        Ref<graphics_test::ProbeFill> bare = NewGraphic<graphics_test::ProbeFill>(50, 20);
        bare->set_type(ImageType::Sliced);
        Ref<VertexHelper> plain = New<VertexHelper>();
        bare->Populate(plain);
        // A 50 by 20 rect around the origin gives the corners (-25, -10) and (25, 10).
        EXPECT_TRUE(ui_test::IsDefaultQuad(plain, -25, -10, 25, 10));
    }

    // [SECTION] RoundedImage
    TEST_F(CustomGraphicsTest, RoundedImageWithFullRatioIsACircleOfTheWidth)
    {
        // Twice as high as wide: still a 100 x 100 shape.
        Ref<graphics_test::ProbeRounded> round = NewGraphic<graphics_test::ProbeRounded>(100, 200);
        // The defaults are checked first because the counts below rest on them.
        EXPECT_EQ(round->CornerRatio, 1.0f);
        EXPECT_EQ(round->CornerSegments, 2);
        Ref<VertexHelper> vh = New<VertexHelper>();
        round->Populate(vh);
        // Four corners with CornerSegments + 1 vertices each: 4 * (2 + 1) = 12.
        ASSERT_EQ(vh->get_currentVertCount(), 12);
        std::vector<int32_t> fan;
        // A fan around vertex 0 needs two triangles fewer than it has vertices, so 12 vertices
        // give 10 triangles, the last being 0, 10, 11.
        for (int32_t k = 1; k <= 10; ++k)
            fan.insert(fan.end(), { 0, k, k + 1 });
        EXPECT_EQ(ui_test::IndicesOf(vh), fan);
        for (int32_t i = 0; i < 12; ++i)
        {
            const UIVertex v = Vertex(vh, i);
            EXPECT_NEAR(hypotf(v.position.x, v.position.y), 50.0f, 1e-4f) << i;
            // The rect reaches 100 units up and down, but the shape must stop at 50, half the
            // width.
            EXPECT_LE(fabsf(v.position.y), 50.0f + 1e-4f) << i;
        }
        // Corner 1 runs from (r, 0) to (0, r): the bottom of the circle to its left.
        EXPECT_NEAR(Vertex(vh, 0).position.x, 0.0f, 1e-5f);
        EXPECT_NEAR(Vertex(vh, 0).position.y, -50.0f, 1e-5f);
        // Vertex 2 ends corner 1, a quarter turn after vertex 0. Measured from the shape's lower
        // left at (-50, -50), the offset (0, 50) lands on (-50, 0).
        EXPECT_NEAR(Vertex(vh, 2).position.x, -50.0f, 1e-5f);
    }

    TEST_F(CustomGraphicsTest, RoundedImageWithZeroRatioIsASquare)
    {
        Ref<graphics_test::ProbeRounded> square = NewGraphic<graphics_test::ProbeRounded>(80, 30);
        square->CornerRatio = 0.0f;
        square->CornerSegments = 3;
        Ref<VertexHelper> vh = New<VertexHelper>();
        square->Populate(vh);
        // 4 * (3 + 1) = 16: a zero radius does not reduce the vertex count, it only makes the four
        // vertices of a corner coincide.
        ASSERT_EQ(vh->get_currentVertCount(), 16);
        std::set<std::pair<float, float>> positions;
        for (int32_t i = 0; i < 16; ++i)
            positions.insert({ Vertex(vh, i).position.x, Vertex(vh, i).position.y });
        // The set drops the duplicates and leaves the four corners. The y values are 40 and not 15
        // although the rect is 30 high, because the width sets both sides. The comparison is
        // exact, so the coinciding vertices must match to the last bit.
        EXPECT_EQ(positions, (std::set<std::pair<float, float>>{ { -40, -40 }, { -40, 40 }, { 40, 40 }, { 40, -40 } }));
        // 16 - 2 = 14 triangles of three indices, those with no area included.
        EXPECT_EQ(ui_test::IndicesOf(vh).size(), 3u * 14u);
    }

    TEST_F(CustomGraphicsTest, RoundedImageAnglesAreWholeDegrees)
    {
        Ref<graphics_test::ProbeRounded> round = NewGraphic<graphics_test::ProbeRounded>(2, 2);
        // Four segments make the step 22.5 degrees, which is not whole and so exposes the
        // rounding.
        round->CornerSegments = 4;
        Ref<VertexHelper> vh = New<VertexHelper>();
        round->Populate(vh);
        // 4 * (4 + 1) = 20, of which the first five belong to corner 1.
        ASSERT_EQ(vh->get_currentVertCount(), 20);
        // Corner 1 with radius 1 around the origin: x = -sin, y = -cos.
        const double expected[] = { 0, 22, 45, 67, 90 };
        for (int32_t i = 0; i < 5; ++i)
        {
            const UIVertex v = Vertex(vh, i);
            // Negating both coordinates turns (-sin, -cos) back into the angle. Expected are i *
            // 90 / 4 in whole numbers: 90 / 4 = 22 and 270 / 4 = 67. Dividing before multiplying
            // would give 44 and 66 for the third and fourth vertex and fail here.
            EXPECT_NEAR(atan2(-v.position.x, -v.position.y) * 180.0 / M_PI, expected[i], 1e-4) << i;
        }

        // With no segments the whole-number division for the angle has a zero divisor, and the
        // resulting managed exception has to reach the caller.
        round->CornerSegments = 0;
        try
        {
            round->Populate(New<VertexHelper>());
            ADD_FAILURE() << "no error";
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // As gives null for an exception of another type, so a different managed error fails
            // the test too.
            EXPECT_NE(As<System::DivideByZeroException>(w.Exception()).Get(), nullptr);
        }
    }

    TEST_F(CustomGraphicsTest, RoundedImageMapsTheSpritesOuterRectangle)
    {
        Ref<graphics_test::ProbeRounded> round = NewGraphic<graphics_test::ProbeRounded>(10, 10);
        SpriteData d;
        // Left, bottom, right and top are four different values, so swapped axes or edges show up.
        d.outer = Vector4(0.1f, 0.2f, 0.5f, 0.6f);
        round->set_sprite(NewSprite(d));
        // Puts all vertices on the square's corners at -5 or 5, so the sign of a coordinate alone
        // tells which texture edge to expect.
        round->CornerRatio = 0.0f;
        Ref<VertexHelper> vh = New<VertexHelper>();
        round->Populate(vh);
        for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
        {
            const UIVertex v = Vertex(vh, i);
            EXPECT_NEAR(v.uv0.x, v.position.x < 0 ? 0.1f : 0.5f, 1e-6f) << i;
            EXPECT_NEAR(v.uv0.y, v.position.y < 0 ? 0.2f : 0.6f, 1e-6f) << i;
        }
        // Without a sprite every coordinate is 0.
        round->set_sprite(nullptr);
        // Fills the same helper again: vertex 5 had a u of 0.1 or 0.5 before, so reading 0 shows
        // that the old vertices were replaced and not added to.
        round->Populate(vh);
        EXPECT_EQ(Vertex(vh, 5).uv0.x, 0.0f);
    }
}

}  // namespace custom_graphics_tests
