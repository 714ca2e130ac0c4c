// The image graphic: its setters, the meshes of its four modes, its layout answers, material
// and alpha texture, native size, hit test and after-load repair, on sprites made in code.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <thread>

#include "Managed/UI/Tests/FoundationTestSupport.h"

#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Utility/MainThreadCheck.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/Image.h"

namespace image_tests
{

using namespace ui_test;
using fake_engine::Recorder;
using MorvaEngine::CanvasRenderer;
using MorvaEngine::Material;
using MorvaEngine::Rect;
using MorvaEngine::Sprite;
using MorvaEngine::Texture2D;
using MorvaEngine::UIVertex;
using MorvaEngine::Vector2;
using MorvaEngine::Vector4;
using MorvaEngine::UI::Graphic;
using MorvaEngine::UI::Image;
using MorvaEngine::UI::VertexHelper;
using FillMethod = MorvaEngine::UI::Image::FillMethod;
using ImageType = MorvaEngine::UI::Image::Type;

namespace
{
    // What the fake engine answers for the one sprite of a test.
    struct SpriteData
    {
        Rect rect = Rect(0, 0, 100, 100);
        Vector4 border = Vector4(0, 0, 0, 0);  // pixels: left, bottom, right, top
        Vector4 padding = Vector4(0, 0, 0, 0);
        Vector4 outer = Vector4(0, 0, 1, 1);
        Vector4 inner = Vector4(0, 0, 1, 1);
        Vector2 minSize = Vector2(0, 0);
        float pixelsPerUnit = 100.0f;
        bool packed = false;
        int32_t wrapMode = 0;  // repeat
        // Null here means the sprite has no separate alpha texture. Only the test of the
        // alpha-split material sets it.
        QuoraxObject* alphaSplit = nullptr;
    };

    // Fixture that builds image components on fake objects and scripts what the engine answers
    // about sprites. The answers are recorded per engine function and not per sprite object, so a
    // later NewSprite call changes what every earlier sprite reports. A test that uses several
    // sprites must therefore build and check one image's mesh before it makes the next sprite.
    class ImageTest : public FoundationTest
    {
    protected:
        // The transform gets its rect and the canvas renderer is added before the image script, so
        // both are there when the script is added. The object name "Picture" matters: the tile
        // limit message checked in TiledMeshes quotes it.
        Ref<Image> NewImage(Rect rect = Rect(0, 0, 100, 100))
        {
            Ref<GameObject> go = Engine().CreateGameObject("Picture");
            SetRect(Cast<RectTransform>(Engine().AddComponent(go, ClassOf<RectTransform>())), rect);
            Engine().AddComponent(go, ClassOf<CanvasRenderer>());
            return Cast<Image>(AddScript(go, ClassOf<Image>()));
        }
        // Scripts all sprite answers from one SpriteData and returns a new sprite object. The
        // values are not derived from each other, so a test that gives a border must also give the
        // matching inner coordinates: 20 of 100 pixels goes with 0.2.
        Ref<Sprite> NewSprite(const SpriteData& d)
        {
            Ref<Sprite> sprite = Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), "Sprite"));
            texture = Ref<Texture2D>::FromObject(fake_engine::NewTexture(ClassOf<Texture2D>(), "Atlas", 4, 4));
            Recorder().SetResult("MorvaEngine.Sprite::INTERNAL_get_rect(MorvaEngine.Rect&)", d.rect);
            // The texture rect repeats the sprite rect, so the sprite counts as untrimmed and its
            // pixels map straight onto the texture.
            Recorder().SetResult("MorvaEngine.Sprite::INTERNAL_get_textureRect(MorvaEngine.Rect&)", d.rect);
            Recorder().SetResult("MorvaEngine.Sprite::INTERNAL_get_border(MorvaEngine.Vector4&)", d.border);
            Recorder().SetResult("MorvaEngine.Sprite::get_pixelsPerUnit()", d.pixelsPerUnit);
            Recorder().SetResult("MorvaEngine.Sprite::get_packed()", d.packed);
            Recorder().SetResult("MorvaEngine.Texture::get_wrapMode()", d.wrapMode);
            Recorder().SetObjectResult("MorvaEngine.Sprite::get_texture()", texture.GetObject());
            Recorder().SetObjectResult("MorvaEngine.Sprite::get_associatedAlphaSplitTexture()", d.alphaSplit);
            Recorder().SetResult("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding(MorvaEngine.Sprite,MorvaEngine.Vector4&)", d.padding);
            Recorder().SetResult("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(MorvaEngine.Sprite,MorvaEngine.Vector4&)", d.outer);
            Recorder().SetResult("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV(MorvaEngine.Sprite,MorvaEngine.Vector4&)", d.inner);
            Recorder().SetResult("MorvaEngine.Sprites.DataUtility::Internal_GetMinSize(MorvaEngine.Sprite,MorvaEngine.Vector2&)", d.minSize);
            return sprite;
        }
        // The image's mesh from a fresh rebuild.
        static Ref<VertexHelper> MeshOf(Ref<Image> image)
        {
            // Rebuild makes a mesh only for what is marked dirty, so the mark comes first. The
            // helper returned is one shared by all graphics: the next call overwrites it, so two
            // results can't be held side by side and a mesh must be read before another is built.
            image->SetVerticesDirty();
            image->Rebuild(MorvaEngine::UI::CanvasUpdate::PreRender);
            return Graphic::get_sharedVertexHelper();
        }
        static UIVertex Vertex(Ref<VertexHelper> vh, int32_t i)
        {
            UIVertex v{};
            vh->PopulateUIVertex(v, i);
            return v;
        }
        // Quad q (four vertices from 4q) spans (x0, y0)-(x1, y1) with uv (u0, v0)-(u1, v1).
        static ::testing::AssertionResult QuadIs(Ref<VertexHelper> vh, int32_t q, Vector4 position, Vector4 uv)
        {
            // Vertices 0 and 2 are opposite corners, bottom-left and top-right, and fix an
            // axis-aligned quad; vertices 1 and 3 are not looked at. Positions must match exactly,
            // while texture coordinates get a tolerance of 1e-6 because values such as 0.2 and 0.6
            // come out of float arithmetic.
            const UIVertex a = Vertex(vh, q * 4), c = Vertex(vh, q * 4 + 2);
            if (a.position.x != position.x || a.position.y != position.y || c.position.x != position.z || c.position.y != position.w)
                return ::testing::AssertionFailure() << "quad " << q << " at (" << a.position.x << ", " << a.position.y << ")-("
                                                     << c.position.x << ", " << c.position.y << ")";
            if (fabsf(a.uv0.x - uv.x) > 1e-6f || fabsf(a.uv0.y - uv.y) > 1e-6f || fabsf(c.uv0.x - uv.z) > 1e-6f || fabsf(c.uv0.y - uv.w) > 1e-6f)
                return ::testing::AssertionFailure() << "quad " << q << " uv (" << a.uv0.x << ", " << a.uv0.y << ")-(" << c.uv0.x << ", "
                                                     << c.uv0.y << ")";
            return ::testing::AssertionSuccess();
        }
        // The texture of the latest sprite, kept so that a test can compare it with the main
        // texture or write its texels. Each NewSprite call replaces it.
        Ref<Texture2D> texture;
    };
}

TEST_F(ImageTest, SettersClampResetAndFallBack)
{
    Ref<Image> image = NewImage();
    // The fill amount is held to the range 0 to 1: -0.5 reads back as 0 and 7 as 1.
    image->set_fillAmount(-0.5f);
    EXPECT_EQ(image->get_fillAmount(), 0.0f);
    image->set_fillAmount(7.0f);
    EXPECT_EQ(image->get_fillAmount(), 1.0f);

    // An origin number names a different edge or corner in each method, so a real change of method
    // resets it to 0. Setting the method already in use must leave the 2 alone. This is why the
    // other tests set the method first and the origin after it.
    image->set_fillOrigin(2);
    image->set_fillMethod(FillMethod::Radial360);  // the method it has
    EXPECT_EQ(image->get_fillOrigin(), 2);
    image->set_fillMethod(FillMethod::Radial90);
    EXPECT_EQ(image->get_fillOrigin(), 0);

    Ref<Sprite> sprite = NewSprite({});
    image->set_sprite(sprite);
    // With no override set, the override getter answers the sprite itself.
    EXPECT_EQ(image->get_overrideSprite().Get(), sprite.Get());
    // The event threshold is one minus the hit test threshold: the default 0 reads as 1 here, and
    // writing 0.25 gives 1 - 0.25 = 0.75 on the other property.
    EXPECT_EQ(image->get_eventAlphaThreshold(), 1.0f);
    image->set_eventAlphaThreshold(0.25f);
    EXPECT_EQ(image->get_alphaHitTestMinimumThreshold(), 0.75f);
}

TEST_F(ImageTest, FilledMeshesAreEmptyBelowTheThresholdAndWholeAtOne)
{
    Ref<Image> image = NewImage(Rect(0, 0, 100, 50));
    image->set_sprite(NewSprite({}));
    image->set_type(ImageType::Filled);
    // An amount under 0.001 draws nothing, which 0.0009 tests from just below. At 1 each method,
    // also those that otherwise build from halves or quadrants, gives a single quad over the whole
    // rect.
    for (FillMethod method : { FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90, FillMethod::Radial180, FillMethod::Radial360 })
    {
        image->set_fillMethod(method);
        image->set_fillAmount(0.0009f);
        EXPECT_EQ(MeshOf(image)->get_currentVertCount(), 0) << (int)method;
        image->set_fillAmount(1.0f);
        Ref<VertexHelper> vh = MeshOf(image);
        ASSERT_EQ(vh->get_currentVertCount(), 4) << (int)method;
        EXPECT_TRUE(QuadIs(vh, 0, Vector4(0, 0, 100, 50), Vector4(0, 0, 1, 1))) << (int)method;
    }
    // Half from the right edge.
    image->set_fillMethod(FillMethod::Horizontal);
    // The origin follows the method change, which has just reset it. Origin 1 fills from the
    // right: the left edge moves to 100 - 100 * 0.5 = 50, and u starts at 0.5 so that the picture
    // is cut and not squeezed.
    image->set_fillOrigin(1);
    image->set_fillAmount(0.5f);
    EXPECT_TRUE(QuadIs(MeshOf(image), 0, Vector4(50, 0, 100, 50), Vector4(0.5f, 0, 1, 1)));
}

// Each quadrant takes a quarter of the amount: 0.25 * 4 = 1 fills the first one in turn, and the
// others clamp to 0 and add no quad. One quad of four vertices must be left.
TEST_F(ImageTest, Radial360AtAQuarterFillsExactlyOneQuadrant)
{
    Ref<Image> image = NewImage(Rect(0, 0, 100, 100));
    image->set_sprite(NewSprite({}));
    image->set_type(ImageType::Filled);
    image->set_fillMethod(FillMethod::Radial360);
    image->set_fillAmount(0.25f);
    Ref<VertexHelper> vh = MeshOf(image);
    ASSERT_EQ(vh->get_currentVertCount(), 4);
    // The top-left quadrant, whole: from the bottom-left corner (50, 50) up to (0, 100).
    float xMin = 1e9f, yMin = 1e9f, xMax = -1e9f, yMax = -1e9f;
    // The bounding box is gathered over all four vertices, so the check doesn't depend on which
    // vertex comes first.
    for (int32_t i = 0; i < 4; ++i)
    {
        const UIVertex v = Vertex(vh, i);
        xMin = fminf(xMin, v.position.x), yMin = fminf(yMin, v.position.y);
        xMax = fmaxf(xMax, v.position.x), yMax = fmaxf(yMax, v.position.y);
    }
    EXPECT_NEAR(xMax - xMin, 50.0f, 1e-4f);
    EXPECT_NEAR(yMax - yMin, 50.0f, 1e-4f);
    // Every corner of the quad is a corner of one quadrant (no cut edge inside it).
    for (int32_t i = 0; i < 4; ++i)
    {
        const UIVertex v = Vertex(vh, i);
        // A quad with a cut edge could still touch all four sides of the box, so the corners are
        // tested one by one: both coordinates have to be multiples of 50.
        EXPECT_TRUE(fmodf(v.position.x, 50.0f) < 1e-4f && fmodf(v.position.y, 50.0f) < 1e-4f) << v.position.x << ", " << v.position.y;
    }
}

// The padded quad divides by the sprite size rounded to a whole number, halves to even as
// nearbyintf rounds them: sizes on and beside the halves, at the edges of the float range where
// every value is whole, below one half (a division by zero) and non-finite.
TEST_F(ImageTest, TheSimpleQuadDividesByTheRoundedSpriteSize)
{
    // Halves go to the even neighbour: 0.5 and 2.5 become 0 and 2, while 1.5 and 3.5 become 2 and
    // 4. From 8388608, which is 2 to the power 23, a float has no fraction left to round, and
    // 4194303.5 and 8388607.5 are halves just below that range. 0.4 and 1e-40 round to 0 and give
    // infinite positions.
    const float sizes[] = { 0.4f, 0.5f, 0.5000001f, 1.5f, 2.5f, 3.5f, 2.4999998f, 1e-40f, 4194303.5f, 8388607.5f, 8388607.0f,
                            8388608.0f, 8388609.0f, 16777216.0f, 1e30f, INFINITY, NAN, -0.0f, -2.5f, -1.5f, -0.5f };
    Ref<Image> image = NewImage(Rect(0, 0, 100, 100));
    // Comparing the bits lets a NaN match itself, which == never does, and tells minus zero from
    // zero.
    const auto bits = [](float f)
    {
        uint32_t b;
        memcpy(&b, &f, sizeof(b));
        return b;
    };
    for (float size : sizes)
    {
        SCOPED_TRACE(size);
        SpriteData d;
        d.rect = Rect(0, 0, size, size);
        // Four different paddings, so that a swapped side or axis changes the result.
        d.padding = Vector4(1, 2, 3, 4);
        image->set_sprite(NewSprite(d));
        Ref<VertexHelper> vh = MeshOf(image);
        ASSERT_EQ(vh->get_currentVertCount(), 4);
        const float w = nearbyintf(size);
        // The leading 0.0f is the rect's origin and 100.0f its size. For a size of 2.5 the divisor
        // is 2: x0 = 100 * 1/2 = 50 and x1 = 100 * (2 - 3)/2 = -50. As the bits are compared, the
        // order of operations matters here; an equal formula written another way may differ in the
        // last bit.
        const float x0 = 0.0f + 100.0f * (1.0f / w), y0 = 0.0f + 100.0f * (2.0f / w);
        const float x1 = 0.0f + 100.0f * ((w - 3.0f) / w), y1 = 0.0f + 100.0f * ((w - 4.0f) / w);
        const UIVertex a = Vertex(vh, 0), c = Vertex(vh, 2);
        EXPECT_EQ(bits(a.position.x), bits(x0));
        EXPECT_EQ(bits(a.position.y), bits(y0));
        EXPECT_EQ(bits(c.position.x), bits(x1));
        EXPECT_EQ(bits(c.position.y), bits(y1));
    }
}

TEST_F(ImageTest, SlicedMeshes)
{
    // Without a border: the simple quad, the aspect not kept.
    Ref<Image> image = NewImage(Rect(0, 0, 200, 100));
    // A square sprite that kept its aspect would cover only 100 of the 200 units. The full width
    // below shows that a sliced image passes over this setting.
    image->set_preserveAspect(true);
    image->set_type(ImageType::Sliced);
    image->set_sprite(NewSprite({}));
    Ref<VertexHelper> vh = MeshOf(image);
    ASSERT_EQ(vh->get_currentVertCount(), 4);
    EXPECT_TRUE(QuadIs(vh, 0, Vector4(0, 0, 200, 100), Vector4(0, 0, 1, 1)));

    SpriteData bordered;
    bordered.border = Vector4(20, 20, 20, 20);
    bordered.inner = Vector4(0.2f, 0.2f, 0.8f, 0.8f);
    image->set_sprite(NewSprite(bordered));
    // Nine patches of four vertices make 36. Without the centre eight patches are left, which is
    // 32.
    EXPECT_EQ(MeshOf(image)->get_currentVertCount(), 36);
    image->set_fillCenter(false);
    EXPECT_EQ(MeshOf(image)->get_currentVertCount(), 32);

    // Smaller than its borders (20 + 40 over 30): both borders shrink by half and meet.
    Ref<Image> small = NewImage(Rect(0, 0, 30, 30));
    small->set_type(ImageType::Sliced);
    SpriteData thick;
    // The borders are uneven so that the shrinking shows: 20 + 40 = 60 over 30 units gives a
    // factor of 0.5, so left and bottom become 10, right and top 20, and they meet at 10. The
    // inner coordinates keep the full border, 0.2 and 1 - 0.4 = 0.6, because only the positions
    // shrink.
    thick.border = Vector4(20, 20, 40, 40);
    thick.inner = Vector4(0.2f, 0.2f, 0.6f, 0.6f);
    small->set_sprite(NewSprite(thick));
    vh = MeshOf(small);
    ASSERT_EQ(vh->get_currentVertCount(), 36);
    // Patches 0, 4 and 8 lie on the diagonal: bottom-left corner, centre, top-right corner. The
    // centre has shrunk to a point at (10, 10) but is still emitted, which is why the count stays
    // at 36.
    EXPECT_TRUE(QuadIs(vh, 0, Vector4(0, 0, 10, 10), Vector4(0, 0, 0.2f, 0.2f)));
    EXPECT_TRUE(QuadIs(vh, 4, Vector4(10, 10, 10, 10), Vector4(0.2f, 0.2f, 0.6f, 0.6f)));
    EXPECT_TRUE(QuadIs(vh, 8, Vector4(10, 10, 30, 30), Vector4(0.6f, 0.6f, 1, 1)));
}

TEST_F(ImageTest, TiledMeshes)
{
    // A repeating texture: one quad, its texture coordinates times the tile ratio.
    Ref<Image> image = NewImage(Rect(0, 0, 250, 100));
    image->set_type(ImageType::Tiled);
    SpriteData plain;
    plain.inner = Vector4(0, 0, 1, 1);
    image->set_sprite(NewSprite(plain));  // 100 pixels at 100 a unit over a reference of 100: tiles of 100
    Ref<VertexHelper> vh = MeshOf(image);
    ASSERT_EQ(vh->get_currentVertCount(), 4);
    // The width holds 250 / 100 = 2.5 tiles and the height exactly one, so u runs to 2.5 and v to
    // 1, and the texture's repeat mode does the tiling.
    EXPECT_TRUE(QuadIs(vh, 0, Vector4(0, 0, 250, 100), Vector4(0, 0, 2.5f, 1)));

    // Packed: real tiles, 100 x 200 of them asked for, too many; one error, then 180 x 90.
    Ref<Image> many = NewImage(Rect(0, 0, 100, 200));
    many->set_type(ImageType::Tiled);
    SpriteData tiny;
    // 10000 pixels a unit over the reference of 100 is a ratio of 100, so 100 pixels cover one
    // unit. 100 by 200 tiles would need 80000 vertices; the 180 by 90 drawn instead need 64800.
    tiny.pixelsPerUnit = 10000.0f;  // tiles of one unit
    tiny.packed = true;
    many->set_sprite(NewSprite(tiny));
    // The sink is made just before the rebuild, so the single entry counted below comes from
    // building this mesh and not from the setup.
    fake_engine::LogSink sink;
    vh = MeshOf(many);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].message,
              "Image \"Picture\" needs more tiles than one UI mesh holds: they are drawn larger. A repeating texture has no limit.");
    EXPECT_EQ(sink.entries[0].instanceID, many->GetInstanceID());
    EXPECT_EQ(vh->get_currentVertCount(), 180 * 90 * 4);

    // Bordered: 60-unit centre tiles over 160 units (the last cut to 40), strips along each
    // side, four corners.
    Ref<Image> framed = NewImage(Rect(0, 0, 200, 200));
    framed->set_type(ImageType::Tiled);
    SpriteData bordered;
    // The border alone is enough to call for real tiles here: the sprite is neither packed nor set
    // to another wrap mode than repeat, and yet it can't be drawn as one repeated quad.
    bordered.border = Vector4(20, 20, 20, 20);
    bordered.inner = Vector4(0.2f, 0.2f, 0.8f, 0.8f);
    framed->set_sprite(NewSprite(bordered));
    vh = MeshOf(framed);
    // The centre is 200 - 20 - 20 = 160 wide, and 160 / 60 needs three tiles an axis, of 60, 60
    // and 40. That makes 9 centre tiles, 3 strips on each of 4 sides, and 4 corners. They are
    // emitted in that order, which the quad numbers below rely on.
    ASSERT_EQ(vh->get_currentVertCount(), (9 + 12 + 4) * 4);
    EXPECT_TRUE(QuadIs(vh, 0, Vector4(20, 20, 80, 80), Vector4(0.2f, 0.2f, 0.8f, 0.8f)));
    // The last tile is 40 of 60 units wide, so its coordinates end at 0.2 + 0.6 * 40 / 60 = 0.6.
    EXPECT_TRUE(QuadIs(vh, 8, Vector4(140, 140, 180, 180), Vector4(0.2f, 0.2f, 0.6f, 0.6f)));  // cut to two thirds
    EXPECT_TRUE(QuadIs(vh, 9, Vector4(0, 20, 20, 80), Vector4(0, 0.2f, 0.2f, 0.8f)));          // the first left strip
    EXPECT_TRUE(QuadIs(vh, 24, Vector4(180, 180, 200, 200), Vector4(0.8f, 0.8f, 1, 1)));       // the last corner
}

TEST_F(ImageTest, LayoutAnswersAndNativeSize)
{
    Ref<Image> image = NewImage();
    // Without a sprite there is nothing to measure, so the preferred width is 0 and SetNativeSize
    // must leave the transform untouched. This has to be checked before the later call that does
    // write the anchors.
    EXPECT_EQ(image->get_preferredWidth(), 0.0f);
    image->SetNativeSize();  // no sprite: nothing
    EXPECT_FALSE(AnyAnchorWritten(image->get_rectTransform()));

    SpriteData d;
    d.rect = Rect(0, 0, 64, 32);
    d.minSize = Vector2(12, 10);
    // The ratio is 200 / 100 = 2, so the 64 by 32 pixel sprite prefers 32 by 16 units.
    d.pixelsPerUnit = 200.0f;  // two pixels a unit over the reference 100
    image->set_sprite(NewSprite(d));
    EXPECT_EQ(image->get_pixelsPerUnit(), 2.0f);
    EXPECT_EQ(image->get_preferredWidth(), 32.0f);
    EXPECT_EQ(image->get_preferredHeight(), 16.0f);
    // Sliced and tiled images can stretch their middle, so they prefer the sprite's minimum size
    // and not its whole rect: 12 / 2 = 6 and 10 / 2 = 5.
    for (ImageType type : { ImageType::Sliced, ImageType::Tiled })
    {
        image->set_type(type);
        EXPECT_EQ(image->get_preferredWidth(), 6.0f);
        EXPECT_EQ(image->get_preferredHeight(), 5.0f);
    }
    EXPECT_EQ(image->get_flexibleWidth(), -1.0f);
    EXPECT_EQ(image->get_minHeight(), 0.0f);

    // The type is still Tiled from the loop, yet the native size comes from the whole sprite rect,
    // 32 by 16, and not from the minimum size that the layout answers use.
    image->SetNativeSize();
    EXPECT_TRUE(AnyAnchorWritten(image->get_rectTransform()));
    EXPECT_TRUE(image->get_rectTransform()->get_sizeDelta().Equals(Vector2(32, 16)));
}

TEST_F(ImageTest, AnAlphaSplitSpriteTakesTheEtc1MaterialAndSetsTheAlphaTexture)
{
    Ref<Material> etc1 = Ref<Material>::FromObject(fake_engine::NewEngineObject(ClassOf<Material>(), "Etc1"));
    Recorder().SetObjectResult("MorvaEngine.Canvas::GetETC1SupportedCanvasMaterial()", etc1.GetObject());
    Ref<Image> image = NewImage();
    Ref<Texture2D> alpha = Ref<Texture2D>::FromObject(fake_engine::NewTexture(ClassOf<Texture2D>(), "Alpha", 4, 4));
    SpriteData d;
    d.alphaSplit = alpha.GetObject();
    image->set_sprite(NewSprite(d));
    // No material was set on the image, so the getter is free to pick the canvas material for
    // split alpha textures. The main texture stays the sprite's colour texture; the alpha goes to
    // the renderer separately.
    EXPECT_EQ(image->get_material().Get(), etc1.Get());
    EXPECT_EQ(image->get_mainTexture().Get(), texture.Get());
    // The alpha texture is handed over in the material part of a rebuild, so the material has to
    // be marked dirty before it.
    image->SetMaterialDirty();
    image->Rebuild(MorvaEngine::UI::CanvasUpdate::PreRender);
    // The recorded arguments name only types. They show that a texture and not null was passed,
    // but not which one.
    EXPECT_EQ(Recorder().Last("MorvaEngine.CanvasRenderer::SetAlphaTexture(MorvaEngine.Texture)")->args, "<CanvasRenderer>, <Texture2D>");
}

TEST_F(ImageTest, TheHitTestAnswersByTheSpritesAlpha)
{
    fake_engine::SpatialFakes::Get().Install();  // the rect's plane: its position and rotation
    InstallRectNatives();
    Ref<Image> image = NewImage();  // 100 x 100 around its centre at the origin
    // One point in each half of the rect: they fall at 0.1 and 0.9 of its width, which on a sprite
    // four texels wide is column 0 and column 3.
    const Vector2 left(-40, 0), right(40, 0);
    EXPECT_TRUE(image->IsRaycastLocationValid(left, nullptr)) << "threshold 0 takes everything";
    // No alpha can reach a threshold above 1, so the point is refused. This is decided before the
    // sprite is looked at: with the sprite still missing, 1.5 gives a miss while 0.5 below gives a
    // hit.
    image->set_alphaHitTestMinimumThreshold(1.5f);
    EXPECT_FALSE(image->IsRaycastLocationValid(right, nullptr));
    image->set_alphaHitTestMinimumThreshold(0.5f);
    EXPECT_TRUE(image->IsRaycastLocationValid(left, nullptr)) << "no sprite";

    // A 4 x 4 sprite, clear on its left half, opaque on its right.
    SpriteData d;
    // The sprite rect covers the whole 4 by 4 texture, so sprite pixels and texels are the same.
    d.rect = Rect(0, 0, 4, 4);
    image->set_sprite(NewSprite(d));
    fake_engine::NativeTexture* texels = fake_engine::NativeTextureOf(texture.GetObject());
    ASSERT_NE(texels, nullptr);
    // Four floats a texel with alpha last, hence the offset of 3 below. All start at 1, then the
    // alpha of columns 0 and 1 is cleared in each row.
    texels->pixels.assign(4 * 4 * 4, 1.0f);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 2; ++x)
            texels->pixels[((size_t)y * 4 + x) * 4 + 3] = 0.0f;
    EXPECT_FALSE(image->IsRaycastLocationValid(left, nullptr));
    EXPECT_TRUE(image->IsRaycastLocationValid(right, nullptr));

    // Turned edge-on to the screen ray: the point cannot be projected.
    image->get_rectTransform()->set_localRotation(MorvaEngine::Quaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    // The right point was a hit a moment ago, so the miss can only come from the quarter turn
    // about the y axis. The rotation is put back afterwards, since the next case has to get past
    // the projection to reach the texture.
    EXPECT_FALSE(image->IsRaycastLocationValid(right, nullptr));
    image->get_rectTransform()->set_localRotation(MorvaEngine::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));

    // A texture that cannot be read: logged with the image as context, and a hit.
    texels->unreadable = true;
    fake_engine::LogSink sink;
    // The left point lies on the clear half and was a miss while the texture could be read, so a
    // hit here proves that the fallback answered and not the alpha.
    EXPECT_TRUE(image->IsRaycastLocationValid(left, nullptr));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].message,
              "The alpha hit test cannot read the sprite's texture: Texture is not readable. The point counts as a hit; make the texture "
              "readable to test its alpha.");
    EXPECT_EQ(sink.entries[0].instanceID, image->GetInstanceID());
}

// Covers values that loaded data can hold but that don't suit the fill method. An origin outside
// the method's range goes back to 0, not to the nearest valid one: 5 on Radial360 becomes 0, while
// 3 is kept. Horizontal has only origins 0 and 1, so 2 becomes 0.
TEST_F(ImageTest, LoadingRepairsTheFill)
{
    struct Case
    {
        FillMethod method;
        int32_t origin, expected;
    };
    for (const Case& c : { Case{ FillMethod::Radial360, 5, 0 }, Case{ FillMethod::Radial360, 3, 3 }, Case{ FillMethod::Horizontal, 2, 0 },
                           Case{ FillMethod::Vertical, 1, 1 }, Case{ FillMethod::Radial90, -1, 0 } })
    {
        Ref<Image> image = NewImage();
        image->set_fillMethod(c.method);
        // The setter stores the number unchecked, so it can plant a bad origin. It has to follow
        // the method, whose change would reset it.
        image->set_fillOrigin(c.origin);
        // The property setter would clamp 3 to 1 at once, so the field is written directly; only
        // then does the 1 checked below come from OnAfterDeserialize.
        api_test::SetField(image, TypeOf<Image>(), "m_FillAmount", Box(3.0f));
        image->OnAfterDeserialize();
        EXPECT_EQ(image->get_fillOrigin(), c.expected) << (int)c.method << " " << c.origin;
        EXPECT_EQ(image->get_fillAmount(), 1.0f);
    }
}

TEST_F(ImageTest, Radial180AtAHalfFillsOneSide)
{
    Ref<Image> image = NewImage(Rect(0, 0, 100, 100));
    image->set_sprite(NewSprite({}));
    image->set_type(ImageType::Filled);
    image->set_fillMethod(FillMethod::Radial180);
    // Each half takes half of the amount: 0.5 * 2 = 1 fills the first half whole, and the second
    // gets 0 and adds no quad.
    image->set_fillAmount(0.5f);  // origin 0, the bottom edge: the left half
    Ref<VertexHelper> vh = MeshOf(image);
    ASSERT_EQ(vh->get_currentVertCount(), 4);
    EXPECT_TRUE(QuadIs(vh, 0, Vector4(0, 0, 50, 100), Vector4(0, 0, 0.5f, 1)));
    image->set_fillClockwise(false);  // the right half
    vh = MeshOf(image);
    ASSERT_EQ(vh->get_currentVertCount(), 4);
    EXPECT_TRUE(QuadIs(vh, 0, Vector4(50, 0, 100, 100), Vector4(0.5f, 0, 1, 1)));
}

// Every radial fill, origin and direction over an off-centre rect and a part of the atlas: the
// cuts move positions and texture coordinates alike, so each vertex's coordinates are its
// position mapped from the rect onto the outer UV rectangle, and every vertex lies in the rect.
TEST_F(ImageTest, RadialFillsCutPositionsAndTextureCoordinatesAlike)
{
    SpriteData part;
    // The part is 0.5 wide but only 0.125 high, so mixing up the axes can't go unnoticed.
    part.outer = Vector4(0.25f, 0.5f, 0.75f, 0.625f);
    const Rect rect(-30, 10, 80, 40);
    for (FillMethod method : { FillMethod::Radial90, FillMethod::Radial180, FillMethod::Radial360 })
        for (int32_t origin = 0; origin < 4; ++origin)
            for (bool clockwise : { true, false })
                for (float amount : { 0.1f, 0.3f, 0.5f, 0.6f, 0.85f })
                {
                    SCOPED_TRACE(std::to_string((int32_t)method) + ", origin " + std::to_string(origin) + (clockwise ? ", cw " : ", ccw ") +
                                 std::to_string(amount));
                    Ref<Image> image = NewImage(rect);
                    image->set_sprite(NewSprite(part));
                    image->set_type(ImageType::Filled);
                    image->set_fillMethod(method);
                    image->set_fillOrigin(origin);
                    image->set_fillClockwise(clockwise);
                    image->set_fillAmount(amount);
                    Ref<VertexHelper> vh = MeshOf(image);
                    const int32_t n = vh->get_currentVertCount();
                    // The smallest amount, 0.1, is well above the threshold of 0.001, so each
                    // combination must draw something.
                    ASSERT_GT(n, 0);
                    EXPECT_EQ(n % 4, 0);
                    // A cut never changes the layout: even a quad cut down to a triangle keeps
                    // four vertices and six indices.
                    EXPECT_EQ(vh->get_currentIndexCount(), n / 4 * 6);
                    for (int32_t i = 0; i < n; ++i)
                    {
                        const UIVertex v = Vertex(vh, i);
                        // The position becomes a fraction of the rect, which is then looked up in
                        // the texture part. For example x = 10 gives (10 + 30) / 80 = 0.5, and u
                        // must be 0.25 + 0.5 * 0.5 = 0.5.
                        const float fx = (v.position.x - rect.get_x()) / rect.get_width();
                        const float fy = (v.position.y - rect.get_y()) / rect.get_height();
                        EXPECT_GE(fx, -1e-5f);
                        EXPECT_LE(fx, 1.0f + 1e-5f);
                        EXPECT_GE(fy, -1e-5f);
                        EXPECT_LE(fy, 1.0f + 1e-5f);
                        EXPECT_NEAR(v.uv0.x, part.outer.x + fx * (part.outer.z - part.outer.x), 1e-5f) << i;
                        EXPECT_NEAR(v.uv0.y, part.outer.y + fy * (part.outer.w - part.outer.y), 1e-5f) << i;
                    }
                }
}

TEST_F(ImageTest, SteadyRebuildsOfSlicedAndFilledImagesAllocateNothing)
{
    SpriteData bordered;
    bordered.border = Vector4(10, 10, 10, 10);
    bordered.inner = Vector4(0.1f, 0.1f, 0.9f, 0.9f);
    Ref<Image> sliced = NewImage(), filled = NewImage();
    sliced->set_type(ImageType::Sliced);
    filled->set_type(ImageType::Filled);
    filled->set_fillAmount(0.6f);
    // Both images share one sprite, since the recorded answers describe just one at a time.
    Ref<Sprite> sprite = NewSprite(bordered);
    sliced->set_sprite(sprite);
    filled->set_sprite(sprite);
    for (Ref<Image> image : { sliced, filled })
    {
        MeshOf(image);  // the pools and the worker mesh grow once
        // Sliced and filled meshes take different paths, so each image is warmed up by itself
        // before its count is taken. After that ten rebuilds may not add one byte to the managed
        // heap's total.
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        for (int32_t i = 0; i < 10; ++i)
            MeshOf(image);
        EXPECT_EQ(QuoraxGCGetAllocatedBytes(), before) << (int)image->get_type();
    }
}

TEST_F(ImageTest, SharedScratchStateOffTheMainThreadAssertsInDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not check";
#else
    ASSERT_TRUE(MorvaEngine::UI::MainThreadCheck::Assert("Image"));  // this thread owns it from now on
    fake_engine::LogSink sink;
    // Starts as true, so the false expected below must have been written by the other thread.
    bool answered = true;
    std::thread other([&answered] {
        // A thread has to be attached to the managed runtime before it works with managed objects,
        // as the logged message does, and detached before it ends.
        QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
        answered = MorvaEngine::UI::MainThreadCheck::Assert("StencilMaterial");
        QuoraxThreadDetach(attached);
    });
    // The join comes before the answer and the log entries are read; without it both would race
    // with the thread.
    other.join();
    EXPECT_FALSE(answered);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].message, "StencilMaterial is shared UI state of the main thread; it was used from another thread.");
    // The refused call must not have taken over the ownership: the first thread still passes, and
    // no second message is logged.
    EXPECT_TRUE(MorvaEngine::UI::MainThreadCheck::Assert("Image"));
    EXPECT_EQ(sink.entries.size(), 1u);
#endif
}

namespace
{
    using MorvaEngine::Mathf;
    using MorvaEngine::Vector3;

    // The filled mesh built the plain way: four-point arrays cut in turn, each kept quad added
    // vertex by vertex. The image's batched build must give the same bits.
    struct PlainFill
    {
        // Cuts one quad along a ray from the pivot p[corner]. The points run bottom-left,
        // top-left, top-right, bottom-right, so corner must be 0 to 3 and corner + 2 is the
        // opposite one. Without invert the part between the horizontal edge and the ray stays,
        // with invert the part between the vertical edge and the ray. It uses only fractions of
        // the quad's sides, so positions and texture coordinates can go through it alike.
        static void CutCorner(Vector3* p, float cos, float sin, bool invert, int32_t corner)
        {
            const int32_t i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
            // For odd corners the next point lies along the horizontal edge, for even ones along
            // the vertical edge. The two branches do the same work with the neighbours i1 and i3
            // swapped.
            if ((corner & 1) == 1)
            {
                // Dividing by the larger of the two stretches the ray until it meets a far side.
                // Past 45 degrees it ends on the far horizontal side, at the fraction cos / sin
                // along it; below, on the far vertical side at sin / cos. At 27 degrees that is
                // 0.454 / 0.891, about 0.51 of the height. At exactly 45 degrees it ends in the
                // opposite corner and both fractions are 1.
                if (sin > cos)
                {
                    cos /= sin;
                    sin = 1.0f;
                    if (invert)
                    {
                        p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
                        p[i2].x = p[i1].x;
                    }
                }
                else if (cos > sin)
                {
                    sin /= cos;
                    cos = 1.0f;
                    if (!invert)
                    {
                        p[i2].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
                        p[i3].y = p[i2].y;
                    }
                }
                else
                    cos = sin = 1.0f;
                // This last step writes the axis that the branches above left alone for the same
                // invert value, so the interpolation still reads the uncut side of the opposite
                // point.
                if (!invert)
                    p[i3].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
                else
                    p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
            }
            else
            {
                // For corner 0, not inverted, below 45 degrees: points 1 and 2 both end up on the
                // right side at height sin / cos. The four points then form a triangle with the
                // bottom edge, with one point doubled.
                if (cos > sin)
                {
                    sin /= cos;
                    cos = 1.0f;
                    if (!invert)
                    {
                        p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
                        p[i2].y = p[i1].y;
                    }
                }
                else if (sin > cos)
                {
                    cos /= sin;
                    sin = 1.0f;
                    if (invert)
                    {
                        p[i2].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
                        p[i3].x = p[i2].x;
                    }
                }
                else
                    cos = sin = 1.0f;
                if (invert)
                    p[i3].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
                else
                    p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
            }
        }

        // Turns a fill fraction into a ray and cuts positions and texture coordinates with it. It
        // returns false when nothing is left to draw. Callers pass the clockwise flag as invert.
        static bool Cut(Vector3* xy, Vector3* uv, float fill, bool invert, int32_t corner)
        {
            if (fill < 0.001f)
                return false;
            // Neighbouring corners are mirror images, so the same turning direction starts at the
            // horizontal edge in one and at the vertical edge in the next. Flipping the flag for
            // odd corners makes up for that.
            if ((corner & 1) == 1)
                invert = !invert;
            // Only the uninverted case stops early. Inverted, 0.9991 still cuts off a sliver, and
            // a fill of exactly 1 gives the angle 0, which moves no point.
            if (!invert && fill > 0.999f)
                return true;
            float angle = Mathf::Clamp01(fill);
            // The angle is measured from the horizontal edge, but an inverted fill grows from the
            // vertical one. A fill of 0.3 therefore puts the ray at 0.7 of the quarter turn, 63
            // degrees.
            if (invert)
                angle = 1.0f - angle;
            angle *= 1.5707964f;
            const float cos = cosf(angle), sin = sinf(angle);
            CutCorner(xy, cos, sin, invert, corner);
            CutCorner(uv, cos, sin, invert, corner);
            return true;
        }

        static void Add(Ref<VertexHelper> vh, const Vector3* xy, const Vector3* uv, MorvaEngine::Color32 color)
        {
            // The start index is taken before the vertices are added, since the triangles are
            // numbered relative to it.
            const int32_t start = vh->get_currentVertCount();
            for (int32_t i = 0; i < 4; ++i)
                vh->AddVert(xy[i], color, Vector2(uv[i].x, uv[i].y));
            vh->AddTriangle(start, start + 1, start + 2);
            vh->AddTriangle(start + 2, start + 3, start);
        }

        // The quad over the fractions 0, 1/2, 1 (indices 0, 1, 2) of the drawn and texture rectangles.
        static void Part(Vector3* xy, Vector3* uv, Vector4 v, Vector4 t, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
        {
            // Index pairs choose a part: 0 and 1 the lower or left half, 1 and 2 the upper or
            // right one, 0 and 2 the full length. All x and y values are written anew, so what an
            // earlier cut did to the reused arrays doesn't carry over.
            const float f[3] = { 0.0f, 0.5f, 1.0f };
            xy[0].x = xy[1].x = Mathf::Lerp(v.x, v.z, f[x0]);
            xy[2].x = xy[3].x = Mathf::Lerp(v.x, v.z, f[x1]);
            xy[0].y = xy[3].y = Mathf::Lerp(v.y, v.w, f[y0]);
            xy[1].y = xy[2].y = Mathf::Lerp(v.y, v.w, f[y1]);
            uv[0].x = uv[1].x = Mathf::Lerp(t.x, t.z, f[x0]);
            uv[2].x = uv[3].x = Mathf::Lerp(t.x, t.z, f[x1]);
            uv[0].y = uv[3].y = Mathf::Lerp(t.y, t.w, f[y0]);
            uv[1].y = uv[2].y = Mathf::Lerp(t.y, t.w, f[y1]);
        }

        // v: the drawn rectangle (left, bottom, right, top); t: the outer texture coordinates.
        static void Build(Ref<VertexHelper> vh, FillMethod method, float amount, int32_t origin, bool clockwise, Vector4 v, Vector4 t,
                          MorvaEngine::Color32 color)
        {
            // Clearing comes before the early return, so that too small an amount leaves an empty
            // mesh and not the helper's earlier one.
            vh->Clear();
            if (amount < 0.001f)
                return;
            if (method == FillMethod::Horizontal)
            {
                // Origin 1 fills from the right edge and any other number from the left. Rectangle
                // and texture coordinates shrink by the same share. The form of these expressions
                // matters, because the result is compared bit for bit.
                const float fill = (t.z - t.x) * amount;
                if (origin == 1)
                    v.x = v.z - (v.z - v.x) * amount, t.x = t.z - fill;
                else
                    v.z = v.x + (v.z - v.x) * amount, t.z = t.x + fill;
            }
            else if (method == FillMethod::Vertical)
            {
                const float fill = (t.w - t.y) * amount;
                if (origin == 1)
                    v.y = v.w - (v.w - v.y) * amount, t.y = t.w - fill;
                else
                    v.w = v.y + (v.w - v.y) * amount, t.w = t.y + fill;
            }
            // The point order set here is what CutCorner and Part number their corners by.
            Vector3 xy[4] = { Vector3(v.x, v.y, 0), Vector3(v.x, v.w, 0), Vector3(v.z, v.w, 0), Vector3(v.z, v.y, 0) };
            Vector3 uv[4] = { Vector3(t.x, t.y, 0), Vector3(t.x, t.w, 0), Vector3(t.z, t.w, 0), Vector3(t.z, t.y, 0) };
            if (amount >= 1.0f || method == FillMethod::Horizontal || method == FillMethod::Vertical)
                Add(vh, xy, uv, color);
            else if (method == FillMethod::Radial90)
            {
                if (Cut(xy, uv, amount, clockwise, origin))
                    Add(vh, xy, uv, color);
            }
            else if (method == FillMethod::Radial180)
            {
                for (int32_t side = 0; side < 2; ++side)
                {
                    // Origins 2 and 3 lie on the opposite edges, where the halves come in the
                    // reverse order. For origin 0 the first side is the left half, for origin 2
                    // the right one.
                    const int32_t even = origin > 1 ? 1 : 0;
                    if (origin == 0 || origin == 2)
                        Part(xy, uv, v, t, side == even ? 0 : 1, side == even ? 1 : 2, 0, 2);
                    else
                        Part(xy, uv, v, t, 0, 2, side == even ? 1 : 0, side == even ? 2 : 1);
                    // Doubling the amount gives each half its own fill. With 0.6 clockwise, side 0
                    // gets 1.2, clamped to 1, and side 1 gets 0.2; counter-clockwise they swap.
                    const float value = clockwise ? amount * 2.0f - (float)side : amount * 2.0f - (float)(1 - side);
                    // Both halves pivot on the middle of the origin's edge. For origin 0 that is
                    // corner 3 of the left half and corner 0 of the right half, which are the same
                    // point.
                    if (Cut(xy, uv, Mathf::Clamp01(value), clockwise, (side + origin + 3) % 4))
                        Add(vh, xy, uv, color);
                }
            }
            else if (method == FillMethod::Radial360)
            {
                for (int32_t corner = 0; corner < 4; ++corner)
                {
                    // Quadrants 0 to 3 run bottom-left, top-left, top-right, bottom-right, so
                    // counting up goes round clockwise.
                    Part(xy, uv, v, t, corner < 2 ? 0 : 1, corner < 2 ? 1 : 2, corner == 0 || corner == 3 ? 0 : 1,
                         corner == 0 || corner == 3 ? 1 : 2);
                    // The origin shifts which quadrant has turn 0: with origin 1 it is quadrant 3,
                    // the bottom-right. An amount of 0.3 then gives 1.2, 0.2, -0.8 and -1.8 in
                    // order of turn, which clamp to one whole quadrant, one cut and two not drawn.
                    const int32_t turn = (corner + origin) % 4;
                    const float value = clockwise ? amount * 4.0f - (float)turn : amount * 4.0f - (float)(3 - turn);
                    // The corner opposite the quadrant's own number is the centre of the
                    // rectangle, the pivot of all four.
                    if (Cut(xy, uv, Mathf::Clamp01(value), clockwise, (corner + 2) % 4))
                        Add(vh, xy, uv, color);
                }
            }
        }
    };

    // Every channel of every vertex and every index, bit for bit.
    ::testing::AssertionResult SameBits(Ref<VertexHelper> a, Ref<VertexHelper> b)
    {
        // The counts are compared first because the loops below index both meshes by the count of
        // one.
        if (a->get_currentVertCount() != b->get_currentVertCount() || a->get_currentIndexCount() != b->get_currentIndexCount())
            return ::testing::AssertionFailure() << a->get_currentVertCount() << " vertices, " << a->get_currentIndexCount() << " indices against "
                                                 << b->get_currentVertCount() << ", " << b->get_currentIndexCount();
        for (int32_t i = 0; i < a->get_currentVertCount(); ++i)
        {
            // Both vertices start zeroed, so bytes that the copy may not write can't differ and
            // upset the memcmp.
            UIVertex va{}, vb{};
            a->PopulateUIVertex(va, i);
            b->PopulateUIVertex(vb, i);
            if (memcmp(&va, &vb, sizeof(UIVertex)) != 0)
                return ::testing::AssertionFailure() << "vertex " << i << " at (" << va.position.x << ", " << va.position.y << ") uv ("
                                                     << va.uv0.x << ", " << va.uv0.y << ") against (" << vb.position.x << ", "
                                                     << vb.position.y << ") uv (" << vb.uv0.x << ", " << vb.uv0.y << ")";
        }
        using Stream = System::Collections::Generic::List<UIVertex>;
        // The vertex loop says nothing about the indices. The stream lists one vertex for each
        // index, so triangles that join the same vertices in another order show up here.
        Ref<Stream> sa = New<Stream>(), sb = New<Stream>();
        a->GetUIVertexStream(sa);
        b->GetUIVertexStream(sb);
        for (int32_t i = 0; i < sa->get_Count(); ++i)
        {
            const UIVertex ca = sa->get_Item(i), cb = sb->get_Item(i);
            if (memcmp(&ca, &cb, sizeof(UIVertex)) != 0)
                return ::testing::AssertionFailure() << "triangle corner " << i;
        }
        return ::testing::AssertionSuccess();
    }
}

// Each method, origin, direction and amount (the thresholds and the quadrant edges among them),
// over an off-centre rect with a padded sprite and a part of the atlas, a helper holding an
// earlier mesh: the batched build leaves what the plain cut-and-add leaves.
TEST_F(ImageTest, FilledMeshesMatchThePlainQuadByQuadBuild)
{
    SpriteData part;
    // Left, bottom, right and top padding in pixels of the default 100 by 100 sprite, all
    // different so that a swapped side shows.
    part.padding = Vector4(10, 5, 20, 0);
    part.outer = Vector4(0.25f, 0.5f, 0.75f, 0.625f);
    const Rect rect(-30, 10, 80, 40);
    // The drawn rectangle: the rect less the padding, in sprite fractions.
    const Vector4 f(10.0f / 100.0f, 5.0f / 100.0f, (100.0f - 20.0f) / 100.0f, (100.0f - 0.0f) / 100.0f);
    // This works out to (-22, 12)-(34, 50): for example the left edge is -30 + 80 * 0.1 = -22 and
    // the right one -30 + 80 * 0.8 = 34.
    const Vector4 drawn(rect.get_x() + rect.get_width() * f.x, rect.get_y() + rect.get_height() * f.y, rect.get_x() + rect.get_width() * f.z,
                        rect.get_y() + rect.get_height() * f.w);
    const MorvaEngine::Color color(0.5f, 0.25f, 1.0f, 0.75f);
    // All four origins are also run for the straight fills, where 2 and 3 must act like 0. The
    // amounts sit on both sides of 0.001 and 0.999, where a part is dropped or left uncut.
    for (FillMethod method : { FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90, FillMethod::Radial180, FillMethod::Radial360 })
        for (int32_t origin = 0; origin < 4; ++origin)
            for (bool clockwise : { true, false })
                for (float amount : { 0.0009f, 0.001f, 0.0011f, 0.1f, 0.25f, 0.3f, 0.5f, 0.6f, 0.75f, 0.85f, 0.999f, 0.9991f, 1.0f })
                {
                    SCOPED_TRACE(std::to_string((int32_t)method) + ", origin " + std::to_string(origin) + (clockwise ? ", cw " : ", ccw ") +
                                 std::to_string(amount));
                    Ref<Image> image = NewImage(rect);
                    image->set_sprite(NewSprite(part));
                    image->set_type(ImageType::Filled);
                    image->set_color(color);
                    image->set_fillMethod(method);
                    image->set_fillOrigin(origin);
                    image->set_fillClockwise(clockwise);
                    image->set_fillAmount(amount);
                    Ref<VertexHelper> built = MeshOf(image);
                    // The reference needs a helper of its own, as MeshOf returns the shared one
                    // and building into that would compare the mesh with itself.
                    Ref<VertexHelper> plain = New<VertexHelper>();
                    plain->AddUIVertexQuad(MorvaEngine::Array<UIVertex>::New(4));  // replaced, not appended to
                    PlainFill::Build(plain, method, amount, origin, clockwise, drawn, part.outer, MorvaEngine::Color32::op_Implicit(color));
                    EXPECT_TRUE(SameBits(built, plain));
                }
}

// A radial cut from an origin outside the method's corners indexes past the quad's four points:
// the index error, as an array access there raises, and no points read from beyond them. A
// whole fill cuts nothing and draws the quad.
TEST_F(ImageTest, RadialCutsFromAnOriginOutsideTheCornersRaiseTheIndexError)
{
    Ref<Image> image = NewImage(Rect(0, 0, 100, 100));
    image->set_sprite(NewSprite({}));
    image->set_type(ImageType::Filled);
    // Radial90 uses the origin itself as the corner, so 4, 5 and -1 are outside. Radial180 takes
    // (side + origin + 3) % 4, and since a C++ remainder keeps its sign, -4 gives corner -1 for
    // the first half and -6 gives -3. A positive origin would wrap back into 0 to 3 there, which
    // is why only negative ones are listed.
    for (const auto& [method, origin] : { std::pair{ FillMethod::Radial90, 4 }, { FillMethod::Radial90, 5 }, { FillMethod::Radial90, -1 },
                                          { FillMethod::Radial180, -4 }, { FillMethod::Radial180, -6 } })
    {
        SCOPED_TRACE(std::to_string((int32_t)method) + ", origin " + std::to_string(origin));
        image->set_fillMethod(method);
        image->set_fillOrigin(origin);
        image->set_fillAmount(0.25f);  // the corner's part is cut (at 1/2 a half circle's first part is whole)
        Raised<System::IndexOutOfRangeException>([&] { MeshOf(image); });
        // The same bad origin draws normally once the fill is whole, because no corner is looked
        // up. It also shows that the shared helper works again after the error broke off a build.
        image->set_fillAmount(1.0f);
        Ref<VertexHelper> vh = MeshOf(image);
        ASSERT_EQ(vh->get_currentVertCount(), 4);
        EXPECT_TRUE(QuadIs(vh, 0, Vector4(0, 0, 100, 100), Vector4(0, 0, 1, 1)));
    }
}

}  // namespace image_tests
