// The inline-image text over the fake text generator's fixed-advance layout (each character a
// 10 × 10 cell, four vertices each, tag characters included): plain text as the UI text draws
// it, link parsing, colours and boxes, taps, images pooled at their placeholders, sprite
// reloads, hostile sizes, and what lies beyond the mesh.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/ChatMarkupTexts.h"
#include "Game/Common/InlineImageText.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace inline_image_text_tests
{

using namespace game_test;
using fake_engine::Recorder;
using game::InlineImageText;
using game::LinkInfo;
using MorvaEngine::Rect;
using MorvaEngine::RectTransform;
using MorvaEngine::UIVertex;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::UI::Image;
using MorvaEngine::UI::VertexHelper;
namespace markup = game::chat_markup;

namespace inline_text_test
{
    // The mesh build opened for the tests.
    class ProbeText final : public InlineImageText
    {
        QUORAX_CLASS(ProbeText, "", "ProbeText", InlineImageText)

    public:
        // Runs the mesh build directly, without a canvas, so a test decides when the boxes are
        // made and the images placed.
        void Populate(Ref<VertexHelper> vh) { OnPopulateMesh(vh); }
    };

    // The plain UI text with the same opening, used as the reference for what a text without
    // markup should draw.
    class PlainText final : public MorvaEngine::UI::Text
    {
        QUORAX_CLASS(PlainText, "", "PlainText", MorvaEngine::UI::Text)

    public:
        void Populate(Ref<VertexHelper> vh) { OnPopulateMesh(vh); }
    };
}
QUORAX_REGISTER(inline_text_test::ProbeText, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(inline_text_test::PlainText, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using inline_text_test::PlainText;
    using inline_text_test::ProbeText;
    // The recorder knows the resource load by this string. Tests use the same key to set what a
    // load answers, to count the loads and to read the arguments of the last one.
    constexpr const char* kLoad = "MorvaEngine.Resources::Load(System.String,System.Type)";

    // The target stands unquoted between the equals sign and the bracket, so a case can put a
    // colour behind the name, as in "gift|#FF0000".
    std::string Link(const char* target, const char* text) { return std::string("<a href=") + target + ">" + text + "</a>"; }
    // The size is passed as text, which lets a case write something that is not a number.
    std::string Quad(const char* name, const char* size) { return std::string("<quad name=") + name + " size=" + size + " width=1 />"; }

    class InlineImageTextTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up runs first; the settings below are laid over the fake engine it
            // prepares.
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // resources
            // Objects made from here on get a RectTransform, which NewText relies on when it casts
            // the transform to set the width.
            Engine().transformClass = ClassOf<RectTransform>();
            // The fake font calls itself dynamic and claims to have whatever character is asked
            // for, so no character drops out of the layout.
            Recorder().SetResult("MorvaEngine.Font::get_dynamic()", true);
            Recorder().SetResult("MorvaEngine.Font::HasCharacter(System.Char)", true);
            // With cells of 10 × 10 starting at the top left, column c of line n has its left edge
            // at 10c and its top at -10n, counting both from 0. The expected boxes and positions
            // are worked out from this.
            fake_engine::TextGeneration().fixedAdvance = 10.0f;
            fake_engine::TextGeneration().lineHeight = 10;
            fake_engine::TextGeneration().vertexQuads = true;
            font = Ref<MorvaEngine::Font>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Font>(), "Fixed"));
        }
        void TearDown() override
        {
            // The font reference and the transform class are given back before the base takes the
            // fake engine down.
            font = nullptr;
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        // A text of that width (and 100 high) at the origin.
        template<class T = ProbeText>
        Ref<T> NewText(const std::string& text, float width = 1000.0f)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Text");
            // The width sets where lines wrap: 250 makes 25 columns, and the default of 1000 makes
            // 100, which keeps the short texts on one line.
            Cast<RectTransform>(go->get_transform())->set_sizeDelta(Vector2(width, 100.0f));
            Ref<T> t = AddScriptTo<T>(go);
            t->set_font(font);
            // Setting the text already parses it: links are listed, images pooled and sprites
            // loaded. Boxes and image positions need the laid out characters and come with Mesh.
            t->set_text(Str(text.c_str()));
            return t;
        }
        template<class T>
        static Ref<VertexHelper> Mesh(Ref<T> text)
        {
            // Starts from an empty helper, so the vertex count is that of one build. The build
            // also works on the text itself, making the link boxes and moving the images, which is
            // why some tests call Mesh and ignore the result.
            Ref<VertexHelper> vh = New<VertexHelper>();
            text->Populate(vh);
            return vh;
        }
        static Vector3 PositionAt(Ref<VertexHelper> vh, int32_t i)
        {
            UIVertex v{};
            vh->PopulateUIVertex(v, i);
            return v.position;
        }
        // The names the link event fired with.
        std::vector<std::string>& Listen(Ref<InlineImageText> text)
        {
            // The listener keeps a pointer to the fixture's vector, which outlives this call.
            // Texts listened to in the same test share that vector, so a tap on one adds to the
            // names heard from another.
            std::vector<std::string>* heard = &m_Heard;
            text->get_onLinkClick()->AddListener(
                MorvaEngine::Events::MorvaAction<Ref<System::String>>::Create([heard](Ref<System::String> s) { heard->push_back(Utf8(s)); }));
            return m_Heard;
        }
        static void TapAt(Ref<InlineImageText> text, float x, float y)
        {
            // Hands the text a pointer event of its own at the given screen position, with no
            // event system behind it.
            Ref<MorvaEngine::EventSystems::PointerEventData> data = New<MorvaEngine::EventSystems::PointerEventData>(nullptr);
            data->set_position(Vector2(x, y));
            text->OnPointerClick(data);
        }
        Ref<MorvaEngine::Sprite> NewSprite(const char* name)
        {
            return Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), name));
        }
        // The colour tag as the parser writes it into the text. An empty colour leaves nothing
        // between the two parts.
        static std::string ColorOf(const char* color) { return Utf8(markup::LinkColorOpen()) + color + Utf8(markup::LinkColorBracket()); }

        Ref<MorvaEngine::Font> font;
        std::vector<std::string> m_Heard;
    };
}

TEST_F(InlineImageTextTest, ATextWithoutMarkupDrawsAsThePlainText)
{
    // Both texts have the same string, font and size, so a vertex that differs can come only from
    // the inline-image handling.
    Ref<ProbeText> text = NewText("Hello there");
    Ref<PlainText> plain = NewText<PlainText>("Hello there");
    Ref<VertexHelper> mine = Mesh(text), theirs = Mesh(plain);
    // "Hello there" has 11 characters with the space, and each one gets its four vertices.
    ASSERT_EQ(mine->get_currentVertCount(), 4 * 11);
    ASSERT_EQ(mine->get_currentVertCount(), theirs->get_currentVertCount());
    for (int32_t i = 0; i < mine->get_currentVertCount(); ++i)
        EXPECT_EQ(PositionAt(mine, i), PositionAt(theirs, i)) << i;
    EXPECT_EQ(Utf8(text->get_parsedText()), "Hello there");
    EXPECT_EQ(text->get_links()->get_Count(), 0);
    EXPECT_EQ(text->get_imagePool()->get_Count(), 0);
    // Images are made as children of the text, so a text without tags must not have gained one.
    EXPECT_EQ(text->get_transform()->get_childCount(), 0);
    EXPECT_EQ(Utf8(text->get_text()), "Hello there");  // the own text is back after the build
}

TEST_F(InlineImageTextTest, LinksAreColouredAndIndexedInTheParsedText)
{
    struct Case
    {
        std::string text;
        std::string name, color, shown;
    };
    // The target is split at the bars: name first, then colour, and further parts are ignored.
    // Without a bar the default colour applies, while a bar with nothing behind it gives an empty
    // colour and not the default.
    const Case cases[] = {
        { "see " + Link("room7", "Room 7") + " now", "room7", Utf8(markup::LinkDefaultColor()), "Room 7" },
        { "a " + Link("gift|#FF0000", "a gift") + "!", "gift", "#FF0000", "a gift" },
        { Link("x|", "empty colour"), "x", "", "empty colour" },
        { Link("two|#00FF00|extra", "parts"), "two", "#00FF00", "parts" },
    };
    for (const Case& c : cases)
    {
        Ref<ProbeText> text = NewText(c.text);
        // The link's indexes refer to the parsed text, where the link tags have been replaced by
        // colour tags, and not to the text that was set.
        const std::string parsed = Utf8(text->get_parsedText());
        const std::string coloured = ColorOf(c.color.c_str()) + c.shown + Utf8(markup::LinkColorClose());
        EXPECT_NE(parsed.find(coloured), std::string::npos) << parsed;
        ASSERT_EQ(text->get_links()->get_Count(), 1) << c.text;
        Ref<LinkInfo> link = text->get_links()->get_Item(0);
        // Steps over the colour opening to the first shown letter. For "a gift" two characters and
        // an opening of 15 come first, so it stands at 17.
        const int32_t at = (int32_t)parsed.find(coloured) + (int32_t)ColorOf(c.color.c_str()).size();
        EXPECT_EQ(Utf8(link->name), c.name);
        // The indexes count vertices, four to a character, and the end is inclusive. The six
        // letters of "a gift" from 17 on give 4 * 17 = 68 to 4 * 23 - 1 = 91.
        EXPECT_EQ(link->startIndex, 4 * at) << c.text;
        EXPECT_EQ(link->endIndex, 4 * (at + (int32_t)c.shown.size()) - 1) << c.text;
    }
    // Two links, the text around and between them kept.
    Ref<ProbeText> both = NewText("1" + Link("a", "A") + "2" + Link("b", "B") + "3");
    // The colour has to be closed after each link, or the "2" and the "3" outside the links would
    // be coloured as well.
    EXPECT_EQ(Utf8(both->get_parsedText()), "1" + ColorOf(Utf8(markup::LinkDefaultColor()).c_str()) + "A</color>2" +
                                                 ColorOf(Utf8(markup::LinkDefaultColor()).c_str()) + "B</color>3");
    ASSERT_EQ(both->get_links()->get_Count(), 2);
    EXPECT_EQ(Utf8(both->get_links()->get_Item(1)->name), "b");
}

TEST_F(InlineImageTextTest, AWrappedLinkGetsABoxPerLineAndEitherTapFiresOnce)
{
    // 25 columns: the coloured opening fills columns 0..14, the link's 26 letters 15..24 of the
    // first line and 0..15 of the second.
    Ref<ProbeText> text = NewText(Link("alphabet", "abcdefghijklmnopqrstuvwxyz"), 250.0f);
    // Boxes come from the laid out vertices, so the mesh has to be built before they are read or a
    // tap can hit one.
    Mesh(text);
    Ref<LinkInfo> link = text->get_links()->get_Item(0);
    ASSERT_EQ(link->boxes->get_Count(), 2);
    // Ten letters from column 15 make a box from x 150 to 250 on the first line, with y from -10
    // to 0. The other 16 letters start the second line at x 0 and are 160 wide.
    EXPECT_EQ(link->boxes->get_Item(0), Rect(150.0f, -10.0f, 100.0f, 10.0f));
    EXPECT_EQ(link->boxes->get_Item(1), Rect(0.0f, -20.0f, 160.0f, 10.0f));

    std::vector<std::string>& heard = Listen(text);
    // The first tap falls into the box on the first line and the next one into that on the second;
    // either adds the name once.
    TapAt(text, 200.0f, -5.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{ "alphabet" }));
    TapAt(text, 50.0f, -15.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{ "alphabet", "alphabet" }));
    // Outside both: before the link on its first line, past it on the second, below the text.
    for (Vector2 outside : { Vector2(100.0f, -5.0f), Vector2(200.0f, -15.0f), Vector2(50.0f, -40.0f) })
        TapAt(text, outside.x, outside.y);
    EXPECT_EQ(heard.size(), 2u);
    // Taps are taken into the text's plane: turned edge-on to the screen, none reaches it.
    Ref<ProbeText> edgeOn = NewText(Link("origin", "o"));
    Mesh(edgeOn);
    // The opening takes 15 columns, so the "o" fills x 150 to 160 and the point is its middle.
    // Asserting this first means that the miss below comes from the rotation and not from a wrong
    // position.
    ASSERT_TRUE(edgeOn->get_links()->get_Item(0)->boxes->get_Item(0).Contains(Vector2(155.0f, -5.0f)));
    edgeOn->get_transform()->set_localRotation(MorvaEngine::Quaternion::AngleAxis(90.0f, Vector3(0.0f, 1.0f, 0.0f)));
    Listen(edgeOn);
    TapAt(edgeOn, 155.0f, -5.0f);
    // The second text reports into the same vector, so a hit on it would have made this 3.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(InlineImageTextTest, OfTwoOverlappingBoxesTheFirstLinkWins)
{
    // 25 columns. Ten letters and the opening fill line 1; "first" (27 letters) starts at column
    // 0 of line 2 and ends at column 1 of line 3, so its one box covers both lines (a line
    // start is never left of the box). "second" starts at column 22 of line 3, inside it.
    const std::string text = "xxxxxxxxxx" + Link("first", "aaaaaaaaaaaaaaaaaaaaaaaaaaa") + Link("second|#F00", "bbb");
    Ref<ProbeText> t = NewText(text, 250.0f);
    Mesh(t);
    ASSERT_EQ(t->get_links()->get_Count(), 2);
    ASSERT_EQ(t->get_links()->get_Item(0)->boxes->get_Count(), 1);
    EXPECT_EQ(t->get_links()->get_Item(0)->boxes->get_Item(0), Rect(0.0f, -30.0f, 250.0f, 20.0f));
    // Behind the two letters come the 8 characters of the colour's end and the 12 of the next
    // opening: 2 + 8 + 12 = 22, so the box starts at x 220.
    EXPECT_EQ(t->get_links()->get_Item(1)->boxes->get_Item(0), Rect(220.0f, -30.0f, 30.0f, 10.0f));
    std::vector<std::string>& heard = Listen(t);
    // The point lies in both boxes. Links are tried in the order of the text and the first hit
    // ends the search, so one name is heard.
    TapAt(t, 235.0f, -25.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{ "first" }));
}

TEST_F(InlineImageTextTest, AnImageSitsOnItsPlaceholderWhoseQuadCollapses)
{
    // The answer has to be in place before the text is made, because the sprite is loaded while
    // the text is being set.
    Recorder().SetObjectResult(kLoad, NewSprite("smile").GetObject());
    Ref<ProbeText> text = NewText("ab" + Quad("smile", "20") + "cd");
    ASSERT_EQ(text->get_imagePool()->get_Count(), 1);
    Ref<Image> image = text->get_imagePool()->get_Item(0);
    EXPECT_TRUE(image->get_enabled());
    EXPECT_EQ(Utf8(image->get_sprite()->get_name()), "smile");
    EXPECT_EQ(Recorder().Last(kLoad)->args, "\"smile\", typeof(MorvaEngine.Sprite)");
    // The tag's size gives both sides of the image.
    EXPECT_EQ(image->get_rectTransform()->get_sizeDelta(), Vector2(20.0f, 20.0f));
    EXPECT_EQ(image->get_transform()->get_parent().Get(), text->get_transform().Get());
    EXPECT_EQ(image->get_transform()->get_localScale(), Vector3::get_one());

    // The image exists and is sized before this, but it gets its position only from the build.
    Ref<VertexHelper> vh = Mesh(text);
    // The tag's first character is column 2: its lower left corner (20, -10), plus half the image.
    EXPECT_EQ(image->get_rectTransform()->get_anchoredPosition(), Vector2(30.0f, 0.0f));
    // Vertices 8 to 11 are the four corners of character 2, the tag's first. They are all moved to
    // its upper left corner, so the quad has no area and nothing shows behind the image.
    for (int32_t i = 8; i < 12; ++i)
        EXPECT_EQ(PositionAt(vh, i), Vector3(20.0f, 0.0f, 0.0f)) << i;
    EXPECT_EQ(PositionAt(vh, 12), Vector3(30.0f, 0.0f, 0.0f));  // the next character is untouched
}

TEST_F(InlineImageTextTest, ThePoolGrowsToTheMostTagsAndDisablesTheSurplus)
{
    Recorder().SetObjectResult(kLoad, NewSprite("s").GetObject());
    const std::string three = Quad("s", "8") + Quad("s", "8") + Quad("s", "8");
    Ref<ProbeText> text = NewText(three);
    ASSERT_EQ(text->get_imagePool()->get_Count(), 3);
    // The plain object pointers are kept to compare identities later: a reused image has the same
    // address as before.
    std::vector<QuoraxObject*> made;
    for (int32_t i = 0; i < 3; ++i)
        made.push_back(text->get_imagePool()->get_Item(i).GetObject());

    // With one tag left, the two images that are no longer needed are switched off but stay in the
    // pool and under the text.
    text->set_text(Str(("one " + Quad("s", "8")).c_str()));
    ASSERT_EQ(text->get_imagePool()->get_Count(), 3);
    EXPECT_TRUE(text->get_imagePool()->get_Item(0)->get_enabled());
    EXPECT_FALSE(text->get_imagePool()->get_Item(1)->get_enabled());
    EXPECT_FALSE(text->get_imagePool()->get_Item(2)->get_enabled());

    text->set_text(Str(three.c_str()));
    ASSERT_EQ(text->get_imagePool()->get_Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        // Going back to three tags switches the same objects on again in the same order, instead
        // of making new ones.
        EXPECT_EQ(text->get_imagePool()->get_Item(i).GetObject(), made[(size_t)i]) << i;
        EXPECT_TRUE(text->get_imagePool()->get_Item(i)->get_enabled()) << i;
    }
    // Counts the children as well as the pool, so an image made outside the pool would show up
    // here.
    EXPECT_EQ(text->get_transform()->get_childCount(), 3);
}

TEST_F(InlineImageTextTest, ASpriteIsLoadedAgainOnlyWhenTheNameAtItsPositionChanges)
{
    Recorder().SetObjectResult(kLoad, NewSprite("smile").GetObject());
    Ref<ProbeText> text = NewText(Quad("smile", "8") + Quad("smile", "8"));
    // The same name twice means two loads: names are remembered for each image position, and not
    // looked up across the positions.
    EXPECT_EQ(Recorder().Count(kLoad), 2u);
    // The tags have moved along the text, but the first and second images keep their names, so
    // nothing is loaded.
    text->set_text(Str(("hi " + Quad("smile", "8") + Quad("smile", "8")).c_str()));
    EXPECT_EQ(Recorder().Count(kLoad), 2u);
    Recorder().SetObjectResult(kLoad, NewSprite("wink").GetObject());
    text->set_text(Str((Quad("smile", "8") + Quad("wink", "8")).c_str()));
    // Only the second name has changed, so the count goes from 2 to 3. The first image keeps the
    // sprite it had, although a load would now answer the other one.
    EXPECT_EQ(Recorder().Count(kLoad), 3u);
    EXPECT_EQ(Recorder().Last(kLoad)->args, "\"wink\", typeof(MorvaEngine.Sprite)");
    EXPECT_EQ(Utf8(text->get_imagePool()->get_Item(0)->get_sprite()->get_name()), "smile");
    EXPECT_EQ(Utf8(text->get_imagePool()->get_Item(1)->get_sprite()->get_name()), "wink");

    // A name not among the resources: the image stays on, sized, without a sprite.
    Recorder().SetObjectResult(kLoad, nullptr);
    text->set_text(Str(Quad("nothing", "14").c_str()));
    Ref<Image> image = text->get_imagePool()->get_Item(0);
    EXPECT_TRUE(image->get_enabled());
    // Asks through the engine's own conversion to bool, which is false for a null reference as
    // well as for a destroyed object.
    EXPECT_FALSE(MorvaEngine::Object::op_Implicit(image->get_sprite()));
    EXPECT_EQ(image->get_rectTransform()->get_sizeDelta(), Vector2(14.0f, 14.0f));
}

TEST_F(InlineImageTextTest, SizesThatAreNoPlainFiniteNumberGiveNoImage)
{
    Recorder().SetObjectResult(kLoad, NewSprite("s").GetObject());
    struct Case
    {
        const char* size;
        bool shown;
        float side;
    };
    // What does not read as a plain number is refused, and that includes "1e9" for its exponent.
    // Plain numbers are accepted and brought into 0 to 256: 1000 becomes 256, -3 becomes 0 with
    // the image still on, and 12.5 keeps its fraction.
    const Case cases[] = { { "abc", false, 0 },  { "NaN", false, 0 },   { "inf", false, 0 },   { "Infinity", false, 0 },
                           { "1e9", false, 0 },  { "1000", true, 256 }, { "12.5", true, 12.5f }, { "-3", true, 0 },
                           { "256", true, 256 } };
    for (const Case& c : cases)
    {
        // A good tag first, so a refused one in second place must be switched off again.
        Ref<ProbeText> text = NewText(Quad("s", "9") + Quad("s", "9"));
        text->set_text(Str((Quad("s", "9") + Quad("s", c.size)).c_str()));
        Ref<Image> image = text->get_imagePool()->get_Item(1);
        EXPECT_EQ(image->get_enabled(), c.shown) << c.size;
        EXPECT_TRUE(text->get_imagePool()->get_Item(0)->get_enabled()) << c.size;
        if (c.shown)
        {
            EXPECT_EQ(image->get_rectTransform()->get_sizeDelta(), Vector2(c.side, c.side)) << c.size;
        }
        // A refused tag's placeholder still collapses.
        Ref<VertexHelper> vh = Mesh(text);
        // The search starts at 1 because the first tag stands at 0; it finds the tag with the size
        // under test.
        const int32_t second = (int32_t)Utf8(text->get_parsedText()).find("<quad", 1);
        // In a drawn cell the first and last corners differ, so equal positions mean that the quad
        // was collapsed, even where the image is off.
        EXPECT_EQ(PositionAt(vh, 4 * second + 3), PositionAt(vh, 4 * second)) << c.size;
    }
}

TEST_F(InlineImageTextTest, MarkupBeyondTheMeshGetsNoBoxAndNoPlacement)
{
    // The generator draws only the first five characters (overflow cut the rest off).
    fake_engine::TextGeneration().fixedAdvance = 0.0f;
    // Without a fixed advance the generator answers these counts instead of laying the text out.
    // It gives 24 vertices for six characters, of which the last four are not drawn, leaving the
    // 20 checked below.
    fake_engine::TextGeneration().vertexCount = 4 * 5 + 4;
    fake_engine::TextGeneration().characterCount = 6;
    Recorder().SetObjectResult(kLoad, NewSprite("s").GetObject());
    // The five drawn characters end inside the link's colour opening, so neither the link's
    // letters nor the image tag has any vertices.
    Ref<ProbeText> text = NewText("ab" + Link("late", "cd") + Quad("s", "8"));
    Ref<Image> image = text->get_imagePool()->get_Item(0);
    // A position that the build would not produce by itself, so finding it unchanged afterwards
    // shows that the image was left alone.
    image->get_rectTransform()->set_anchoredPosition(Vector2(-7.0f, -7.0f));
    Ref<VertexHelper> vh = Mesh(text);
    EXPECT_EQ(vh->get_currentVertCount(), 20);
    // The link is still listed, since parsing does not depend on the mesh; it just has no box and
    // cannot be hit.
    EXPECT_EQ(text->get_links()->get_Item(0)->boxes->get_Count(), 0);
    EXPECT_EQ(image->get_rectTransform()->get_anchoredPosition(), Vector2(-7.0f, -7.0f));
}

}  // namespace inline_image_text_tests
