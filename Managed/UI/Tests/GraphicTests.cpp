// The colour block, the vertex helper, the graphic base's dirtying, default quad and
// cross-fades, the image and text setters, and the selectable's colour-tint transition.
#include "Managed/UI/Tests/FoundationTestSupport.h"
#include "Managed/UI/Tests/VertexHelperProbe.h"

#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/ColorBlock.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"

namespace graphic_tests
{

using namespace ui_test;
using fake_engine::Recorder;
using MorvaEngine::CanvasRenderer;
using MorvaEngine::Color;
using MorvaEngine::Color32;
using MorvaEngine::Rect;
using MorvaEngine::Sprite;
using MorvaEngine::UIVertex;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::Vector4;
using MorvaEngine::UI::ColorBlock;
using MorvaEngine::UI::Graphic;
using MorvaEngine::UI::Image;
using MorvaEngine::UI::Selectable;
using MorvaEngine::UI::VertexHelper;

namespace
{
    // Compares the four channels exactly, with no tolerance. It suits colours that are stored or
    // computed without rounding; fades stopped part-way are checked with EXPECT_NEAR.
    bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

    // Formats a colour for failure messages. Inside this namespace the plain name Text means this
    // function, which is why the widget is written out as MorvaEngine::UI::Text.
    std::string Text(Color c)
    {
        return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " + std::to_string(c.a) + ")";
    }

    // Counts the graphic's dirty requests that got through, by kind.
    struct DirtyCounts
    {
        // One counter per callback. A request for all three kinds raises all three, so a sum that
        // stays the same proves that no kind got through.
        int32_t layout = 0, vertices = 0, material = 0;
    };

    class GraphicTest : public FoundationTest
    {
    protected:
        // An image on a new object with a rect transform of that rect and a canvas renderer
        // (colour white), its constructor run.
        Ref<Image> NewImage(const char* name, Rect rect = Rect(0, 0, 100, 100), Ref<GameObject> parent = nullptr)
        {
            Ref<GameObject> go = Engine().CreateGameObject(name, parent);
            SetRect(Cast<RectTransform>(Engine().AddComponent(go, ClassOf<RectTransform>())), rect);
            // The renderer's colour is set explicitly because the cross-fade tests start from
            // white and compare channels that a fade must leave alone.
            Cast<CanvasRenderer>(Engine().AddComponent(go, ClassOf<CanvasRenderer>()))->SetColor(Color::get_white());
            return Cast<Image>(AddScript(go, ClassOf<Image>()));
        }
        // Hooks one callback to each kind of request. The lambdas keep the raw pointer, so the
        // counters must outlive any request the graphic can still raise, and resetting them has to
        // happen in place.
        static void Watch(Ref<Graphic> graphic, DirtyCounts* counts)
        {
            graphic->RegisterDirtyLayoutCallback(MorvaEngine::Events::MorvaAction<>::Create([counts] { ++counts->layout; }));
            graphic->RegisterDirtyVerticesCallback(MorvaEngine::Events::MorvaAction<>::Create([counts] { ++counts->vertices; }));
            graphic->RegisterDirtyMaterialCallback(MorvaEngine::Events::MorvaAction<>::Create([counts] { ++counts->material; }));
        }
        static Color RendererColor(Ref<Graphic> graphic) { return graphic->get_canvasRenderer()->GetColor(); }
        static Ref<Sprite> NewSprite(const char* name) { return Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), name)); }
    };
}

TEST(ColorBlock, TheDefaultBlockAndItsEquality)
{
    const ColorBlock block = ColorBlock::get_defaultColorBlock();
    ColorBlock byHand{};
    // The fractions are byte values over 255: 245 gives 0.9607843, 200 gives 0.7843137 and 128
    // gives 0.5019608.
    byHand.set_normalColor(Color(1, 1, 1, 1));
    byHand.set_highlightedColor(Color(0.9607843f, 0.9607843f, 0.9607843f, 1));
    byHand.set_pressedColor(Color(0.7843137f, 0.7843137f, 0.7843137f, 1));
    byHand.set_disabledColor(Color(0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f));
    byHand.set_colorMultiplier(1.0f);
    byHand.set_fadeDuration(0.1f);
    EXPECT_TRUE(ColorBlock::op_Equality(block, byHand));
    // Equal blocks must hash alike. The property is read again here so that two separately built
    // values are compared.
    EXPECT_EQ(block.GetHashCode(), ColorBlock::get_defaultColorBlock().GetHashCode());

    ColorBlock nudged = block;
    // Floats near 0.78 lie about 6e-8 apart, so adding 1e-6 does give a different number, and
    // equality has to come from the tolerance.
    nudged.set_pressedColor(Color(0.7843137f + 0.000001f, 0.7843137f, 0.7843137f, 1));
    EXPECT_TRUE(block.Equals(nudged));  // within the engine's colour equality
    ColorBlock slower = block;
    // The duration has no such tolerance. Floats near 0.1 lie under 1e-8 apart, so adding 1e-7
    // survives rounding and makes the blocks unequal.
    slower.set_fadeDuration(0.1f + 1e-7f);
    EXPECT_TRUE(ColorBlock::op_Inequality(block, slower));
    ColorBlock stronger = block;
    stronger.set_colorMultiplier(2.0f);
    EXPECT_FALSE(block.Equals(stronger));

    EXPECT_TRUE(block.Equals(Box(byHand)));
    // A boxed value of another type is unequal even though this colour matches the block's normal
    // colour. A null object is unequal too.
    EXPECT_FALSE(block.Equals(Box(Color(1, 1, 1, 1))));
    EXPECT_FALSE(block.Equals(Ref<System::Object>()));
}

TEST_F(GraphicTest, OnlyARealColourChangeOfAnActiveGraphicMakesItDirty)
{
    Ref<Image> image = NewImage("Icon");
    DirtyCounts counts;
    Watch(image, &counts);
    image->set_color(Color(1, 1, 1, 1));  // what the constructor set
    EXPECT_EQ(counts.vertices, 0);
    image->set_color(Color(1, 1, 1, 0.5f));
    EXPECT_EQ(counts.vertices, 1);
    // Whether the graphic takes raycasts does not change what is drawn, so the total stays at the
    // 1 left by the alpha change.
    image->set_raycastTarget(false);
    EXPECT_EQ(counts.vertices + counts.layout + counts.material, 1);

    // Disabling raises no request itself, and from here on the setters and SetAllDirty are held
    // back, so the total is still 1.
    image->set_enabled(false);
    image->set_color(Color(0, 0, 0, 1));
    image->SetAllDirty();
    EXPECT_EQ(counts.vertices + counts.layout + counts.material, 1);
    EXPECT_TRUE(Same(image->get_color(), Color(0, 0, 0, 1)));  // stored all the same
}

TEST_F(GraphicTest, TheRebuildFillsTheSharedHelperWithTheDefaultQuad)
{
    struct Case
    {
        Rect rect;
        int32_t vertices;
    };
    // A rect of zero size still yields four vertices, all at one point. A negative width yields
    // none, so the limit is below zero and not at zero.
    for (const Case& c : { Case{ Rect(10, 20, 100, 50), 4 }, Case{ Rect(5, 5, 0, 0), 4 }, Case{ Rect(0, 0, -1, 10), 0 } })
    {
        Ref<Image> image = NewImage("Quad", c.rect);
        image->set_color(Color(1, 0.5f, 0, 1));
        // The helper is shared between graphics, so its contents must be read before another
        // graphic rebuilds.
        Ref<VertexHelper> vh = Graphic::get_sharedVertexHelper();
        vh->Clear();
        vh->AddVert(Vector3(), Color32(), Vector2());  // stale geometry the rebuild must replace
        image->Rebuild(MorvaEngine::UI::CanvasUpdate::Layout);
        EXPECT_EQ(vh->get_currentVertCount(), 1) << "only the pre-render stage rebuilds";
        // This stage replaces the stale vertex, so the count below is 4 and not 5.
        image->Rebuild(MorvaEngine::UI::CanvasUpdate::PreRender);
        if (c.vertices == 0)
        {
            // The mesh path clears the worker mesh; the renderer gets nothing to draw.
            EXPECT_TRUE(fake_engine::CanvasRendererOf(image->get_canvasRenderer().GetObject()).positions.empty());
            continue;
        }
        ASSERT_EQ(vh->get_currentVertCount(), c.vertices);
        const float x0 = c.rect.get_x(), y0 = c.rect.get_y();
        // The corners come from the rect's position plus its size: (10, 20, 100, 50) spans (10,
        // 20) to (110, 70).
        EXPECT_TRUE(IsDefaultQuad(vh, x0, y0, x0 + c.rect.get_width(), y0 + c.rect.get_height()));
        UIVertex v{};
        // The image's colour reaches the vertices as bytes. The green channel is 0.5 * 255 =
        // 127.5, which is cut to 127 and not rounded up to 128.
        vh->PopulateUIVertex(v, 2);
        EXPECT_EQ((int)v.color.r, 255);
        EXPECT_EQ((int)v.color.g, 127);  // truncated
        EXPECT_EQ((int)v.color.b, 0);
        // A second rebuild without a new request leaves the helper alone.
        vh->Clear();
        // The first pre-render rebuild used up the pending vertex request, so this one finds no
        // work and the cleared helper stays empty.
        image->Rebuild(MorvaEngine::UI::CanvasUpdate::PreRender);
        EXPECT_EQ(vh->get_currentVertCount(), 0);
    }
}

TEST_F(GraphicTest, CrossFadesMoveTheRenderersColourNotTheGraphics)
{
    Ref<Image> image = NewImage("Fade");
    // The last two flags choose the channels: first alpha, then colour. With both off the call
    // returns without starting a coroutine or touching the renderer.
    image->CrossFadeColor(Color(1, 0, 0, 0.5f), 0.0f, true, false, false);  // neither channel set
    EXPECT_EQ(CoroutineDriver::Running(), 0);
    EXPECT_TRUE(Same(RendererColor(image), Color::get_white()));

    // A duration of zero applies the target inside the call, with no frame needed. The graphic's
    // own colour is separate and stays white.
    image->CrossFadeColor(Color(1, 0, 0, 0.5f), 0.0f, true, true);  // at once
    EXPECT_TRUE(Same(RendererColor(image), Color(1, 0, 0, 0.5f))) << Text(RendererColor(image));
    EXPECT_TRUE(Same(image->get_color(), Color::get_white()));

    // The target's alpha of 0.25 is ignored, and the 0.5 left by the previous fade remains.
    image->CrossFadeColor(Color(0, 0, 1, 0.25f), 0.0f, true, false);  // colour channels only
    EXPECT_TRUE(Same(RendererColor(image), Color(0, 0, 1, 0.5f))) << Text(RendererColor(image));
    // The reverse case: alpha goes to 1 while the blue from the previous fade remains.
    image->CrossFadeAlpha(1.0f, 0.0f, true);  // alpha only
    EXPECT_TRUE(Same(RendererColor(image), Color(0, 0, 1, 1))) << Text(RendererColor(image));

    // Over time: half-way after half the duration; a fade to the current colour stops it.
    CoroutineDriver::Frame(0.0f);  // the first step comes at the start, one frame time in
    image->CrossFadeColor(Color(0, 0, 0, 1), 1.0f, true, true);
    // Blue starts at 1 and heads for 0 over one second, so half a second in it is 0.5.
    CoroutineDriver::Frame(0.5f);
    EXPECT_NEAR(RendererColor(image).b, 0.5f, 1e-6f);
    EXPECT_EQ(CoroutineDriver::Running(), 1);
    // The target equals what the renderer shows, so no new fade starts, yet the running one must
    // still be stopped. Otherwise the next frame would carry blue on to 0.
    image->CrossFadeColor(RendererColor(image), 1.0f, true, true);
    EXPECT_EQ(CoroutineDriver::Running(), 0);
    CoroutineDriver::Frame(0.5f);
    EXPECT_NEAR(RendererColor(image).b, 0.5f, 1e-6f);
}

TEST_F(GraphicTest, ImageSpritesMarkTheGraphicDirtyOnlyWhenTheyChange)
{
    Ref<Image> image = NewImage("Picture");
    DirtyCounts counts;
    Watch(image, &counts);
    Ref<Sprite> a = NewSprite("a"), b = NewSprite("b");
    image->set_sprite(a);
    // Setting the same sprite again is no change, so the three counters below stay at 1.
    image->set_sprite(a);
    EXPECT_EQ(counts.layout, 1);
    EXPECT_EQ(counts.vertices, 1);
    EXPECT_EQ(counts.material, 1);
    EXPECT_EQ(image->get_overrideSprite().Get(), a.Get());  // none set: the sprite
    // The override wins in get_overrideSprite but leaves the sprite itself alone, so clearing the
    // override brings the sprite back.
    image->set_overrideSprite(b);
    EXPECT_EQ(image->get_overrideSprite().Get(), b.Get());
    EXPECT_EQ(image->get_sprite().Get(), a.Get());
    image->set_overrideSprite(nullptr);
    EXPECT_EQ(image->get_overrideSprite().Get(), a.Get());
    // Three changes in all: the sprite set, the override set and the override cleared.
    EXPECT_EQ(counts.vertices, 3);
}

TEST_F(GraphicTest, ANullTextClearsAndMarksOnlyTheVertices)
{
    Ref<GameObject> go = Engine().CreateGameObject("Label");
    Ref<MorvaEngine::UI::Text> text = Cast<MorvaEngine::UI::Text>(AddScript(go, ClassOf<MorvaEngine::UI::Text>()));
    DirtyCounts counts;
    Watch(text, &counts);
    text->set_text(nullptr);  // empty already
    EXPECT_EQ(counts.vertices, 0);
    // A real change asks for vertices and layout. The repeat of equal text asks for neither,
    // though it is a new string object.
    text->set_text(Str("seat"));
    text->set_text(Str("seat"));
    EXPECT_EQ(counts.vertices, 1);
    EXPECT_EQ(counts.layout, 1);
    // Clearing takes a path of its own: vertices go from 1 to 2, layout stays at 1, and the stored
    // text becomes empty and not null.
    text->set_text(nullptr);
    EXPECT_EQ(counts.vertices, 2);
    EXPECT_EQ(counts.layout, 1);
    EXPECT_EQ(Utf8(text->get_text()), "");
}

namespace
{
    // Exposes the stored state.
    class ProbeSelectable final : public Selectable
    {
        QUORAX_CLASS(ProbeSelectable, "", "ProbeSelectable", Selectable)

    public:
        // The stored state is not what is shown: a selectable that is not interactable shows as
        // disabled while this can still say Normal.
        SelectionState Stored() { return get_currentSelectionState(); }
    };
}

TEST_F(GraphicTest, TheSelectableTintsItsTargetGraphicByState)
{
    Ref<Image> image = NewImage("Button");
    Ref<ProbeSelectable> button = Cast<ProbeSelectable>(AddScript(image->get_gameObject(), ClassOf<ProbeSelectable>()));
    // The test sends Awake, OnEnable and OnDisable itself, so their order against the setters is
    // fixed here. Awake comes first because it finds the target graphic that the tints act on.
    SendEngineMessage(button, "Awake");
    EXPECT_EQ(button->get_targetGraphic().Get(), image.Get());  // the graphic on its own object
    EXPECT_EQ(button->get_image().Get(), image.Get());
    ColorBlock colors = ColorBlock::get_defaultColorBlock();
    colors.set_disabledColor(Color(0.5f, 0.5f, 0.5f, 0.5f));
    // The multiplier scales alpha as well: 0.5 * 1.5 = 0.75 in all four channels, a value floats
    // hold exactly, so Same can be used.
    colors.set_colorMultiplier(1.5f);
    button->set_colors(colors);
    // Set before OnEnable, so that enabling has a disabled look to apply without a fade.
    button->set_interactable(false);
    SendEngineMessage(button, "OnEnable");
    // Disabled shown at once (multiplied), the stored state kept.
    EXPECT_TRUE(Same(RendererColor(image), Color(0.75f, 0.75f, 0.75f, 0.75f))) << Text(RendererColor(image));
    EXPECT_EQ(button->Stored(), Selectable::SelectionState::Normal);
    // The list is static and shared by all selectables. A count of 1 holds as long as earlier
    // tests took theirs out again.
    EXPECT_EQ(Selectable::get_allSelectables()->get_Count(), 1);

    colors.set_colorMultiplier(1.0f);
    button->set_colors(colors);  // not instant: one fade duration
    // The default fade duration is 0.1, so one frame of that length reaches the target. With the
    // multiplier back at 1 the tint is the plain 0.5.
    CoroutineDriver::Frame(0.1f);
    EXPECT_TRUE(Same(RendererColor(image), Color(0.5f, 0.5f, 0.5f, 0.5f))) << Text(RendererColor(image));

    button->set_interactable(true);
    // Selection alone is enough for Highlighted; no pointer has entered. The event data is not
    // needed, so null will do.
    button->OnSelect(nullptr);
    EXPECT_EQ(button->Stored(), Selectable::SelectionState::Highlighted);
    CoroutineDriver::Frame(0.1f);
    // The highlighted colour of the default block, which the changes to colors left as it was.
    EXPECT_NEAR(RendererColor(image).r, 0.9607843f, 1e-6f);

    // Disabling clears the flags, shows white at once and leaves the list.
    SendEngineMessage(button, "OnDisable");
    EXPECT_TRUE(Same(RendererColor(image), Color::get_white()));
    EXPECT_EQ(Selectable::get_allSelectables()->get_Count(), 0);
    // The selection made earlier would give Highlighted if its flag had survived OnDisable, so
    // Normal shows that it was cleared.
    SendEngineMessage(button, "OnEnable");
    EXPECT_EQ(button->Stored(), Selectable::SelectionState::Normal);
    // Takes the button off the static list again, so later tests find it empty.
    SendEngineMessage(button, "OnDisable");

    // Without a target graphic the tint does nothing.
    button->set_targetGraphic(nullptr);
    // The button was interactable until here, so this is a real change, and a target graphic could
    // have been faded.
    button->set_interactable(false);
    EXPECT_EQ(CoroutineDriver::Running(), 0);
}

QUORAX_REGISTER_TYPE(ProbeSelectable, "Assembly-CSharp.dll");

namespace
{
    // Builds its mesh on request.
    class ProbeText final : public MorvaEngine::UI::Text
    {
        QUORAX_CLASS(ProbeText, "", "ProbeText", MorvaEngine::UI::Text)

    public:
        // Calls the mesh step directly on a helper of the test's choosing, past the dirty flags
        // and the shared helper that Rebuild goes through.
        void Populate(Ref<VertexHelper> vh) { OnPopulateMesh(vh); }
    };

    // The name under which the recorder files the native generation call. It has to match the full
    // signature character for character for Count and Last to find that call.
    constexpr const char* kPopulate =
        "MorvaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(MorvaEngine.TextGenerator,System.String,MorvaEngine.Font,"
        "MorvaEngine.Color&,System.Int32,System.Single,System.Single,MorvaEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,"
        "System.Int32,System.Int32,System.Int32,System.Boolean,MorvaEngine.TextAnchor,System.Single,System.Single,System.Single,"
        "System.Single,System.Boolean,System.Boolean,System.UInt32&)";

    // Builds texts against a fake generator: a test sets the next result with Generates, fills a
    // helper through Populate and reads it back with Positions. The recorder then tells what the
    // generator was asked for.
    class TextMeshTest : public GraphicTest
    {
    protected:
        void SetUp() override
        {
            GraphicTest::SetUp();
            font = Ref<MorvaEngine::Font>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Font>(), "Felt"));
            // The answer is tied to the method and not to one font, so it holds for any font in
            // the test. The bitmap tests switch it to false.
            Recorder().SetResult("MorvaEngine.Font::get_dynamic()", true);
        }
        // A text of that rect, under a pixel-perfect screen canvas of that scale when one is given.
        Ref<ProbeText> NewText(float canvasScale = 0.0f)
        {
            Ref<GameObject> parent;
            // A scale of 0 means no canvas at all, which is a case of its own for the units per
            // pixel.
            if (canvasScale > 0.0f)
            {
                parent = Engine().CreateGameObject("Canvas");
                Engine().AddComponent(parent, ClassOf<MorvaEngine::Canvas>());
                // This answer too goes by method name, so a later call with another scale changes
                // what earlier canvases report.
                Recorder().SetResult("MorvaEngine.Canvas::get_scaleFactor()", canvasScale);
                Recorder().SetResult("MorvaEngine.Canvas::get_pixelPerfect()", true);
            }
            Ref<GameObject> go = Engine().CreateGameObject("Label", parent);
            SetRect(Cast<RectTransform>(Engine().AddComponent(go, ClassOf<RectTransform>())), Rect(0, 0, 100, 50));
            Engine().AddComponent(go, ClassOf<CanvasRenderer>());
            return Cast<ProbeText>(AddScript(go, ClassOf<ProbeText>()));
        }
        // The generator's next result: quads of four vertices at these x, y pairs, and the
        // four it never draws.
        static void Generates(std::vector<float> xy)
        {
            // The count is taken before the vector is moved from. Sixteen floats make 8 vertices,
            // plus the 4 undrawn ones: 12.
            fake_engine::TextGeneration().vertexCount = (int32_t)(xy.size() / 2) + 4;
            fake_engine::TextGeneration().vertexXY = std::move(xy);
        }
        // Reads the helper back in vertex order and keeps x and y, which is all that Generates
        // supplies.
        static std::vector<Vector2> Positions(Ref<VertexHelper> vh)
        {
            std::vector<Vector2> out;
            for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
            {
                UIVertex v{};
                vh->PopulateUIVertex(v, i);
                out.push_back(Vector2(v.position.x, v.position.y));
            }
            return out;
        }
        Ref<MorvaEngine::Font> font;
    };

    // Exact comparison in order. The size check comes first so that the loop never reads past the
    // shorter list.
    bool SamePoints(const std::vector<Vector2>& a, const std::vector<Vector2>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y)
                return false;
        return true;
    }
}

QUORAX_REGISTER_TYPE(ProbeText, "Assembly-CSharp.dll");

TEST_F(TextMeshTest, WithoutAFontNothingIsGenerated)
{
    Ref<ProbeText> text = NewText();
    text->set_text(Str("Ab"));
    Ref<VertexHelper> vh = New<VertexHelper>();
    // A vertex put in beforehand shows that populating without a font returns before it clears the
    // helper, and not just that it adds nothing.
    vh->AddVert(Vector3(1, 2, 0), Color32(0, 0, 0, 255), Vector2(0, 0));
    text->Populate(vh);
    EXPECT_EQ(vh->get_currentVertCount(), 1);  // left as it was
    EXPECT_EQ(Recorder().Count(kPopulate), 0u);
}

TEST_F(TextMeshTest, EachCharacterIsOneQuadAndTheLastFourVerticesAreNotDrawn)
{
    Ref<ProbeText> text = NewText();
    text->set_font(font);
    text->set_text(Str("Ab"));
    // Two quads, 8 units wide and 10 high. The second starts at x = 8, where the first ends.
    Generates({ 0, 0, 0, 10, 8, 10, 8, 0, 8, 0, 8, 10, 16, 10, 16, 0 });
    Ref<VertexHelper> vh = New<VertexHelper>();
    text->Populate(vh);
    EXPECT_TRUE(SamePoints(Positions(vh), { { 0, 0 }, { 0, 10 }, { 8, 10 }, { 8, 0 }, { 8, 0 }, { 8, 10 }, { 16, 10 }, { 16, 0 } }));
    // Two triangles a quad: 0, 1, 2 and 2, 3, 0, with the second quad's indices moved up by 4.
    EXPECT_EQ(IndicesOf(vh), (std::vector<int32_t>{ 0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4 }));
    // The graphic's colour; the font data's defaults; no canvas: 1 unit a pixel; the rect's size
    // as the extents and its pivot.
    EXPECT_EQ(Recorder().Last(kPopulate)->args,
              "<TextGenerator>, \"Ab\", <Font>, 1, 1, 1, 1, 14, 1, 1, 0, true, false, 10, 40, 0, 0, false, 0, 100, 50, 0.5, 0.5, false, false");

    // An empty text: only the four undrawn vertices, an empty mesh.
    text->set_text(Str(""));
    // No points leave a count of 4, all of them undrawn. The helper still holds the previous 8
    // vertices, so a count of 0 also shows that it is cleared first.
    Generates({});
    text->Populate(vh);
    EXPECT_EQ(vh->get_currentVertCount(), 0);
    EXPECT_EQ(vh->get_currentIndexCount(), 0);
}

TEST_F(TextMeshTest, TheCanvasScaleShrinksTheQuadsAndTheFirstVertexRoundingMovesThemAll)
{
    Ref<ProbeText> text = NewText(2.0f);
    text->set_font(font);
    text->set_text(Str("A"));
    EXPECT_EQ(text->get_pixelsPerUnit(), 2.0f);
    struct Case
    {
        std::vector<float> xy;
        std::vector<Vector2> expected;
    };
    // Points are divided by the scale of 2 first, then moved by the offset that rounds the first
    // vertex. The far corner of the first case is (19, 25) / 2 = (9.5, 12.5), which moves to (10,
    // 13). A half goes up here: 2.5 becomes 3 and not 2.
    const Case cases[] = {
        // (3, 5) / 2 = (1.5, 2.5) rounds to (2, 3): every vertex moves by (0.5, 0.5).
        { { 3, 5, 3, 25, 19, 25, 19, 5 }, { { 2, 3 }, { 2, 13 }, { 10, 13 }, { 10, 3 } } },
        // On the grid already: no offset.
        { { 4, 6, 4, 26, 20, 26, 20, 6 }, { { 2, 3 }, { 2, 13 }, { 10, 13 }, { 10, 3 } } },
    };
    for (const Case& c : cases)
    {
        Generates(c.xy);
        // Text and settings are the same in both cases, so the generator would keep its earlier
        // result. Invalidating it makes the new points count.
        text->get_cachedTextGenerator()->Invalidate();
        Ref<VertexHelper> vh = New<VertexHelper>();
        text->Populate(vh);
        EXPECT_TRUE(SamePoints(Positions(vh), c.expected)) << c.xy[0] << ", " << c.xy[1];
    }
}

TEST_F(TextMeshTest, ABitmapFontScalesByItsOwnSizeAndTakesNoSizeOverrides)
{
    Ref<ProbeText> text = NewText(3.0f);
    text->set_font(font);
    Recorder().SetResult("MorvaEngine.Font::get_dynamic()", false);
    Recorder().SetResult("MorvaEngine.Font::get_fontSize()", 28);
    EXPECT_EQ(text->get_pixelsPerUnit(), 2.0f);  // 28 over the text's 14, whatever the canvas
    const MorvaEngine::TextGenerationSettings s = text->GetGenerationSettings(Vector2(30, 40));
    // The sizes are zeroed for a bitmap font, whose glyphs are scaled through the scale factor
    // below instead.
    EXPECT_EQ(s.fontSize, 0);
    EXPECT_EQ(s.resizeTextMinSize, 0);
    EXPECT_EQ(s.resizeTextMaxSize, 0);
    EXPECT_EQ(s.scaleFactor, 2.0f);
    // A font that reports no size falls back to 1, since 0 / 14 would give a scale of zero.
    Recorder().SetResult("MorvaEngine.Font::get_fontSize()", 0);
    EXPECT_EQ(text->get_pixelsPerUnit(), 1.0f);
    text->set_font(nullptr);
    EXPECT_EQ(text->get_pixelsPerUnit(), 3.0f);  // no font: the canvas's scale
}

TEST_F(TextMeshTest, AChangedFontMarksEverythingDirtyOnce)
{
    Ref<ProbeText> text = NewText();
    DirtyCounts counts;
    Watch(text, &counts);
    // The text has no font yet, so this is a change. The second call passes the same font and must
    // add nothing.
    text->set_font(font);
    text->set_font(font);
    EXPECT_EQ(counts.layout, 1);
    EXPECT_EQ(counts.vertices, 1);
    EXPECT_EQ(counts.material, 1);
    EXPECT_EQ(text->get_font().Get(), font.Get());
}

TEST_F(TextMeshTest, AFirstVertexOffThePixelGridShiftsEveryVertexEqually)
{
    Ref<ProbeText> text = NewText(1.0f);
    text->set_font(font);
    text->set_text(Str("ab"));
    // The first x of 0.3 rounds to 0, so all eight vertices move by -0.3: 8.3 becomes 8 and 16.3
    // becomes 16.
    Generates({ 0.3f, 0, 0.3f, 10, 8.3f, 10, 8.3f, 0, 8.3f, 0, 8.3f, 10, 16.3f, 10, 16.3f, 0 });
    Ref<VertexHelper> vh = New<VertexHelper>();
    text->Populate(vh);
    const std::vector<Vector2> points = Positions(vh);
    ASSERT_EQ(points.size(), 8u) << "two characters: eight vertices";
    // The results are checked with a tolerance, since 8.3 and 0.3 have no exact float and their
    // difference may miss 8 by a little.
    const float expectedX[] = { 0, 0, 8, 8, 8, 8, 16, 16 };
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(points[i].x, expectedX[i], 1e-5f) << i;
}

TEST_F(TextMeshTest, ABitmapFontsUnitsFollowItsOwnSizeOverTheRecordsAtAnyCanvasScale)
{
    Recorder().SetResult("MorvaEngine.Font::get_dynamic()", false);
    Recorder().SetResult("MorvaEngine.Font::get_fontSize()", 32);
    // 32 / 16 = 2 at both canvas scales, so the canvas's own scale plays no part for a bitmap
    // font.
    for (float scale : { 1.0f, 3.0f })
    {
        Ref<ProbeText> text = NewText(scale);
        text->set_font(font);
        text->set_fontSize(16);
        EXPECT_EQ(text->get_pixelsPerUnit(), 2.0f) << scale;
        // The size is the divisor here, so 0 needs its own answer.
        text->set_fontSize(0);
        EXPECT_EQ(text->get_pixelsPerUnit(), 1.0f) << "a record size of 0: one unit a pixel";
    }
    // Without a canvas the answer is 1 before the font is looked at; the font's ratio would again
    // be 2.
    Ref<ProbeText> loose = NewText();
    loose->set_font(font);
    loose->set_fontSize(16);
    EXPECT_EQ(loose->get_pixelsPerUnit(), 1.0f) << "no canvas";
}

TEST_F(TextMeshTest, FontSettersMarkVerticesAndLayoutOnlyOnAChange)
{
    Ref<ProbeText> text = NewText();
    DirtyCounts counts;
    Watch(text, &counts);
    struct Case
    {
        const char* what;
        void (*set)(Ref<ProbeText>);
    };
    // Each value must differ from what the text holds, or the first call would count as no change.
    // The cases share one text, so their values add up, and the settings checks further down read
    // them back.
    const Case cases[] = {
        { "fontSize", [](Ref<ProbeText> t) { t->set_fontSize(20); } },
        { "fontStyle", [](Ref<ProbeText> t) { t->set_fontStyle(MorvaEngine::FontStyle::Bold); } },
        { "supportRichText", [](Ref<ProbeText> t) { t->set_supportRichText(false); } },
        { "resizeTextForBestFit", [](Ref<ProbeText> t) { t->set_resizeTextForBestFit(true); } },
        { "resizeTextMinSize", [](Ref<ProbeText> t) { t->set_resizeTextMinSize(4); } },
        { "resizeTextMaxSize", [](Ref<ProbeText> t) { t->set_resizeTextMaxSize(60); } },
        { "alignment", [](Ref<ProbeText> t) { t->set_alignment(MorvaEngine::TextAnchor::LowerRight); } },
        { "horizontalOverflow", [](Ref<ProbeText> t) { t->set_horizontalOverflow(MorvaEngine::HorizontalWrapMode::Overflow); } },
        { "verticalOverflow", [](Ref<ProbeText> t) { t->set_verticalOverflow(MorvaEngine::VerticalWrapMode::Overflow); } },
        { "lineSpacing", [](Ref<ProbeText> t) { t->set_lineSpacing(1.5f); } },
    };
    for (const Case& c : cases)
    {
        // Resets the counters in place, because the callbacks hold the address of this object.
        counts = DirtyCounts{};
        c.set(text);
        // The repeat carries the value just stored, so the counts must stay at 1.
        c.set(text);
        EXPECT_EQ(counts.vertices, 1) << c.what;
        EXPECT_EQ(counts.layout, 1) << c.what;
        EXPECT_EQ(counts.material, 0) << c.what;
    }
    counts = DirtyCounts{};
    // Kept out of the table because it asks for vertices alone, where the others ask for layout as
    // well.
    text->set_alignByGeometry(true);
    text->set_alignByGeometry(true);
    EXPECT_EQ(counts.vertices, 1);
    EXPECT_EQ(counts.layout, 0) << "where the glyphs sit, not their room";

    // What the settings carry for a dynamic font, and for a bitmap one (no sizes).
    text->set_font(font);
    MorvaEngine::TextGenerationSettings s = text->GetGenerationSettings(Vector2(30, 40));
    EXPECT_EQ(s.fontSize, 20);
    EXPECT_EQ(s.resizeTextMinSize, 4);
    EXPECT_EQ(s.resizeTextMaxSize, 60);
    EXPECT_TRUE(s.resizeTextForBestFit && s.alignByGeometry && !s.richText && !s.updateBounds && !s.generateOutOfBounds);
    EXPECT_EQ(s.textAnchor, MorvaEngine::TextAnchor::LowerRight);
    EXPECT_EQ(s.lineSpacing, 1.5f);
    EXPECT_EQ(s.generationExtents.x, 30);
    // The same text with the font now answering as a bitmap one: the sizes of 20, 4 and 60 are
    // still stored but no longer passed on.
    Recorder().SetResult("MorvaEngine.Font::get_dynamic()", false);
    s = text->GetGenerationSettings(Vector2(30, 40));
    EXPECT_EQ(s.fontSize, 0);
    EXPECT_EQ(s.resizeTextMinSize, 0);
    EXPECT_EQ(s.resizeTextMaxSize, 0);
}

TEST_F(TextMeshTest, AnchorPivotsAndTheLayoutAnswers)
{
    using MorvaEngine::TextAnchor;
    // Across a row x goes 0, 0.5, 1; down the rows y goes 1, 0.5, 0, since y points up. The value
    // 9 lies outside the enum and must fall back to (0, 0).
    const std::pair<TextAnchor, Vector2> pivots[] = {
        { TextAnchor::UpperLeft, { 0, 1 } },    { TextAnchor::UpperCenter, { 0.5f, 1 } },    { TextAnchor::UpperRight, { 1, 1 } },
        { TextAnchor::MiddleLeft, { 0, 0.5f } }, { TextAnchor::MiddleCenter, { 0.5f, 0.5f } }, { TextAnchor::MiddleRight, { 1, 0.5f } },
        { TextAnchor::LowerLeft, { 0, 0 } },    { TextAnchor::LowerCenter, { 0.5f, 0 } },    { TextAnchor::LowerRight, { 1, 0 } },
        { (TextAnchor)9, { 0, 0 } },
    };
    for (const auto& [anchor, pivot] : pivots)
        EXPECT_TRUE(SamePoints({ MorvaEngine::UI::Text::GetTextAnchorPivot(anchor) }, { pivot })) << (int32_t)anchor;

    Ref<ProbeText> text = NewText(2.0f);
    text->set_font(font);
    EXPECT_EQ(text->get_minWidth(), 0.0f);
    EXPECT_EQ(text->get_minHeight(), 0.0f);
    EXPECT_EQ(text->get_flexibleWidth(), -1.0f);
    EXPECT_EQ(text->get_flexibleHeight(), -1.0f);
    EXPECT_EQ(text->get_layoutPriority(), 0);

    // The drawn glyphs stay while the layout asks for sizes: it has a generator of its own.
    text->set_text(Str("a"));
    // Four points and the four undrawn vertices: the drawing generator holds 8, which is checked
    // again after the layout queries.
    Generates({ 0, 0, 0, 10, 8, 10, 8, 0 });
    Ref<VertexHelper> vh = New<VertexHelper>();
    text->Populate(vh);
    Ref<MorvaEngine::TextGenerator> drawing = text->get_cachedTextGenerator();
    // The fake now answers with 40 vertices, so a layout query that went through the drawing
    // generator would show up as a count other than 8.
    fake_engine::TextGeneration().vertexCount = 40;
    fake_engine::TextGeneration().extentsWidth = 64;
    fake_engine::TextGeneration().extentsHeight = 30;
    // 64 / 2 = 32 for the width, and 30 / 2 = 15 for the height below.
    EXPECT_EQ(text->get_preferredWidth(), 32.0f) << "in units: over the canvas scale";
    EXPECT_EQ(text->get_preferredHeight(), 15.0f);
    // The drawing generator must still be the same object, and the layout one a different object.
    EXPECT_EQ(text->get_cachedTextGenerator().Get(), drawing.Get());
    EXPECT_NE(text->get_cachedTextGeneratorForLayout().Get(), drawing.Get());
    EXPECT_EQ(drawing->get_verts()->get_Count(), 8) << "the drawn generation is kept";
    // The width query overflows both ways at no extents; the height one is as wide as the rect.
    const std::string heightArgs = Recorder().Last(kPopulate)->args;
    EXPECT_NE(heightArgs.find(", 100, 0, 0.5, 0.5,"), std::string::npos) << heightArgs;
}

namespace
{
    // The populate hook takes no arguments, so the font to rebuild reaches it through this
    // variable. Set it before installing the hook.
    Ref<MorvaEngine::Font> s_RebuiltFont;
    void RebuildTheFont() { MorvaEngine::Font::InvokeTextureRebuilt_Internal(s_RebuiltFont); }
}

TEST_F(TextMeshTest, AFontRebuildFromItsOwnGenerationIsIgnoredButAnotherTextsRebuildsIt)
{
    Ref<ProbeText> a = NewText(), b = NewText();
    a->set_font(font);
    b->set_font(font);
    a->set_text(Str("a"));
    b->set_text(Str("b"));
    DirtyCounts countsA, countsB;
    // Watching starts after the fonts and texts are set, so both counters begin at zero.
    Watch(a, &countsA);
    Watch(b, &countsB);
    s_RebuiltFont = font;
    Generates({ 0, 0, 0, 10, 8, 10, 8, 0 });
    // The hook runs in the middle of a's generation and reports the font's texture as rebuilt, the
    // moment at which a text could be sent back into its own generation.
    fake_engine::TextGeneration().onPopulate = &RebuildTheFont;
    Ref<VertexHelper> vh = New<VertexHelper>();
    a->Populate(vh);
    // Removed before anything else generates, so that the later notice comes from outside a
    // generation.
    fake_engine::TextGeneration().onPopulate = nullptr;
    s_RebuiltFont = nullptr;
    EXPECT_EQ(countsA.vertices, 0) << "its own generation: no re-entry";
    EXPECT_EQ(vh->get_currentVertCount(), 4) << "and the glyphs it generated are drawn";
    EXPECT_EQ(countsB.vertices, 1) << "the other text rebuilds";
    EXPECT_EQ(countsB.layout, 1);
    EXPECT_EQ(countsB.material, 1);

    // Outside any generation, both are told.
    MorvaEngine::Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(countsA.vertices, 1);
    EXPECT_EQ(countsB.vertices, 2);
    a->set_font(nullptr);
    b->set_font(nullptr);
}

// What stored scenes keep: the serialized fields and the older names they are also read from.
TEST(SerializedWidgets, StoredFieldsCarryTheirEarlierNames)
{
    // One stored field: the function that yields its type, its present name and the earlier names
    // it can still be read from, an empty list meaning none.
    struct Case
    {
        Ref<System::Type> (*type)();
        const char* field;
        std::vector<std::string> earlierNames;
    };
    // Pins the names stored data depends on. Renaming a field means changing its row and adding
    // the old name to the list. The lists are compared in order, so a swap of two names fails too.
    const Case cases[] = {
        { &TypeOf<Graphic>, "m_Material", { "m_Mat" } },
        { &TypeOf<Graphic>, "m_Color", {} },
        { &TypeOf<Graphic>, "m_RaycastTarget", {} },
        { &TypeOf<ColorBlock>, "m_NormalColor", { "normalColor" } },
        { &TypeOf<ColorBlock>, "m_HighlightedColor", { "highlightedColor", "m_SelectedColor" } },
        { &TypeOf<ColorBlock>, "m_PressedColor", { "pressedColor" } },
        { &TypeOf<ColorBlock>, "m_DisabledColor", { "disabledColor" } },
        { &TypeOf<ColorBlock>, "m_ColorMultiplier", {} },
        { &TypeOf<ColorBlock>, "m_FadeDuration", { "fadeDuration" } },
        { &TypeOf<Selectable>, "m_Transition", { "transition" } },
        { &TypeOf<Selectable>, "m_Colors", { "colors" } },
        { &TypeOf<Selectable>, "m_Interactable", {} },
        { &TypeOf<Selectable>, "m_TargetGraphic", { "highlightGraphic", "m_HighlightGraphic" } },
        { &TypeOf<Image>, "m_Sprite", { "m_Frame" } },
        { &TypeOf<Image>, "m_Type", {} },
        { &TypeOf<Image>, "m_PreserveAspect", {} },
        { &TypeOf<Image>, "m_FillCenter", {} },
        { &TypeOf<Image>, "m_FillMethod", {} },
        { &TypeOf<Image>, "m_FillAmount", {} },
        { &TypeOf<Image>, "m_FillClockwise", {} },
        { &TypeOf<Image>, "m_FillOrigin", {} },
        { &TypeOf<MorvaEngine::UI::Text>, "m_Text", {} },
        { &TypeOf<MorvaEngine::UI::Text>, "m_FontData", {} },
        { &TypeOf<Selectable>, "m_Navigation", { "navigation" } },
        { &TypeOf<Selectable>, "m_SpriteState", { "spriteState" } },
        { &TypeOf<Selectable>, "m_AnimationTriggers", { "animationTriggers" } },
        { &TypeOf<MorvaEngine::UI::Navigation>, "m_Mode", { "mode" } },
        { &TypeOf<MorvaEngine::UI::Navigation>, "m_SelectOnUp", { "selectOnUp" } },
        { &TypeOf<MorvaEngine::UI::Navigation>, "m_SelectOnDown", { "selectOnDown" } },
        { &TypeOf<MorvaEngine::UI::Navigation>, "m_SelectOnLeft", { "selectOnLeft" } },
        { &TypeOf<MorvaEngine::UI::Navigation>, "m_SelectOnRight", { "selectOnRight" } },
        { &TypeOf<MorvaEngine::UI::SpriteState>, "m_HighlightedSprite", { "m_SelectedSprite", "highlightedSprite" } },
        { &TypeOf<MorvaEngine::UI::SpriteState>, "m_PressedSprite", { "pressedSprite" } },
        { &TypeOf<MorvaEngine::UI::SpriteState>, "m_DisabledSprite", { "disabledSprite" } },
    };
    using System::Reflection::BindingFlags;
    for (const Case& c : cases)
    {
        // GetField returns null for a name that is missing or whose field is public, as the flags
        // ask for non-public instance fields. The assertion then ends the test before the null is
        // used.
        Ref<System::Reflection::FieldInfo> field = c.type()->GetField(Str(c.field), BindingFlags::Instance | BindingFlags::NonPublic);
        ASSERT_TRUE(field.Get() != nullptr) << c.field;
        // These fields are private, so being free of the NotSerialized flag is not enough; the
        // SerializeField attribute is what has them stored.
        EXPECT_FALSE(field->get_IsNotSerialized()) << c.field;
        EXPECT_TRUE(field->IsDefined(TypeOf<MorvaEngine::SerializeField>(), false)) << c.field;
        EXPECT_EQ(c.earlierNames, api_test::EarlierNamesOf(field)) << c.field;
    }
    // The block is a value held inside a selectable's m_Colors, so the type itself has to be
    // marked serializable for its fields to be stored there.
    EXPECT_TRUE(TypeOf<ColorBlock>()->get_IsSerializable());
    // State of the running program that must stay out of stored scenes. The lookup is chained
    // without a null check, so these names have to exist as private fields.
    for (const char* field : { "m_OverrideSprite", "m_AlphaHitTestMinimumThreshold" })
        EXPECT_TRUE(TypeOf<Image>()->GetField(Str(field), BindingFlags::Instance | BindingFlags::NonPublic)->get_IsNotSerialized()) << field;
    // The same for the selectable: its pointer, state and group flags belong to a session and are
    // not to be read back from a scene.
    for (const char* field : { "m_CurrentSelectionState", "isPointerInside", "m_GroupsAllowInteraction" })
        EXPECT_TRUE(TypeOf<Selectable>()->GetField(Str(field), BindingFlags::Instance | BindingFlags::NonPublic)->get_IsNotSerialized()) << field;
}

}  // namespace graphic_tests
