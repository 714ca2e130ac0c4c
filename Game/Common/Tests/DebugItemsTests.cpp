// The menu's text field, toggle and text label entries on the fake immediate-mode GUI: each
// frame is a layout pass and then the event's pass, as the engine runs a script's OnGUI.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/DebugItems.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUILayout.h"
#include "Managed/Api/GUI/GUISkin.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeGui/FakeGui.h"

namespace debug_items_tests
{

using namespace game_test;
using fake_gui::FakeGui;

namespace
{
    // Event type numbers for SetCurrentEvent. The tests pass one of the first four; kLayout is
    // sent by Frame alone, ahead of it.
    constexpr int32_t kMouseDown = 0, kMouseUp = 1, kKeyDown = 4, kRepaint = 7, kLayout = 8;
    Ref<System::String> S(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }

    class DebugItemsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            FakeGui::Get().Install();
            // A fixed answer to the platform query, so code that asks for it does not depend on
            // the machine the tests run on.
            fake_engine::Recorder().SetResult("MorvaEngine.Application::get_platform()", (int32_t)0);
            Engine().screenWidth = 320;
            Engine().screenHeight = 200;
        }
        void TearDown() override
        {
            // The fake GUI is one shared object and the hot text field id is static, so both
            // outlive a test. Without this reset a field focused in one test could still hold the
            // focus in the next.
            FakeGui::Get().Reset();
            MorvaEngine::GUI::set_hotTextFieldId(-1);
            GameTest::TearDown();
        }
        FakeGui& Gui() { return FakeGui::Get(); }
        // One frame: the layout pass, then the event at (x, y).
        template<class F>
        void Frame(F&& onGUI, int32_t type, float x = 0, float y = 0, char16_t character = 0)
        {
            // The callable runs in both passes, so it is passed on as an lvalue: forwarding it to
            // the first pass could leave it moved-from for the second.
            Gui().SetCurrentEvent(kLayout, x, y);
            Gui().RunPass(onGUI, 21, 1);
            // The typed character goes with this pass only; the layout pass never carries it. For
            // events other than key presses it stays 0.
            Gui().SetCurrentEvent(type, x, y, 0, character, character);
            Gui().RunPass(onGUI, 21, 1);
        }
    };

    // One asked size and the size expected on screen. The test branches on drawnWidth alone, so a
    // case gives both drawn values or makes both -1.
    struct SizeCase
    {
        int32_t width, height;
        float drawnWidth, drawnHeight;  // -1: measured from the content
    };

    // WithParamInterface stands beside the fixture because TestWithParam brings its own
    // testing::Test base, which would clash with the one inherited through GameTest.
    class DebugItemSizeTest : public DebugItemsTest, public ::testing::WithParamInterface<SizeCase>
    {
    };

    TEST_P(DebugItemSizeTest, BothSizesAboveZeroFixTheControlOtherwiseAutomaticLayout)
    {
        const SizeCase c = GetParam();
        Ref<game::DebugToggleItem> toggle = New<game::DebugToggleItem>(1, S("sound"), S("Mute"), false, nullptr);
        Frame([&] { toggle->Draw(c.width, c.height); }, kRepaint);
        // Draw ran twice, once per pass, but a single draw is expected, so the layout pass must
        // record none. ASSERT ends the test here because draws[0] is read next.
        ASSERT_EQ(1u, Gui().draws.size());
        const fake_gui::DrawCall drawn = Gui().draws[0];
        EXPECT_EQ("Toggle", drawn.call);
        EXPECT_EQ("Mute", drawn.text);
        // For { 0, 40 } both drawn values are -1, so the else branch runs and even the positive
        // height 40 must be ignored: one size alone fixes nothing.
        if (c.drawnWidth >= 0)
        {
            EXPECT_EQ(c.drawnWidth, drawn.rect[2]);
            EXPECT_EQ(c.drawnHeight, drawn.rect[3]);
        }
        else
        {
            // Measured from the label, not the asked size.
            EXPECT_NE(150.0f, drawn.rect[2]);
            EXPECT_NE(40.0f, drawn.rect[3]);
        }
    }

    INSTANTIATE_TEST_SUITE_P(Sizes, DebugItemSizeTest,
                             ::testing::Values(SizeCase{ 150, 40, 150.0f, 40.0f }, SizeCase{ 0, 40, -1, -1 }, SizeCase{ 150, 0, -1, -1 },
                                               SizeCase{ 0, 0, -1, -1 }));

    TEST_F(DebugItemsTest, TheTextCallbackRunsOncePerPassThatChangedTheText)
    {
        std::vector<std::string> seen;
        // The lambda captures field by reference before field has its value. That works because
        // the callback reads it only when it runs, during the frames below.
        Ref<game::DebugTextFieldItem> field = New<game::DebugTextFieldItem>(
            2, S("name"), S("ab"), game::DebugTextFieldItem::Changed::Create([&](Ref<game::DebugTextFieldItem> item, Ref<System::String> text) {
                EXPECT_EQ(field.Get(), item.Get());
                seen.push_back(Utf8(text));
            }));
        // A font that has every character, so typed ones are taken.
        fake_engine::Recorder().SetResult("MorvaEngine.Font::HasCharacter(System.Char)", true);
        Ref<MorvaEngine::Font> font = Ref<MorvaEngine::Font>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Font>(), "Hei"));
        auto onGUI = [&] {
            MorvaEngine::GUI::get_skin()->get_textField()->set_font(font);
            field->Draw(0, 0);
        };
        // Draw(0, 0) leaves the size to the layout, so a repaint has to come first to learn where
        // the field lies.
        Frame(onGUI, kRepaint);
        const fake_gui::DrawCall drawn = Gui().draws.back();
        // One unit inside the right edge and two below the top. A field at left 4 with width 50
        // gives x = 53, still inside it but past the short text.
        const float x = drawn.rect[0] + drawn.rect[2] - 1, y = drawn.rect[1] + 2;
        Frame(onGUI, kMouseDown, x, y);  // focus, the cursor at the end
        Frame(onGUI, kMouseUp, x, y);
        EXPECT_TRUE(seen.empty());
        Frame(onGUI, kKeyDown, x, y, u'c');
        Frame(onGUI, kRepaint, x, y);
        Frame(onGUI, kKeyDown, x, y, u'd');
        // Six frames make twelve passes, yet only the two key passes changed the text. The item
        // keeps its own value, so 'd' is added to "abc" and not to the starting "ab".
        EXPECT_EQ((std::vector<std::string>{ "abc", "abcd" }), seen);
        EXPECT_EQ("abcd", Utf8(field->get_ValueText()));
    }

    TEST_F(DebugItemsTest, ClickingAnOffToggleTurnsItOnAndReportsTheOldState)
    {
        std::vector<bool> seen;
        Ref<game::DebugToggleItem> toggle = New<game::DebugToggleItem>(
            3, S("music"), S("Music"), false, game::DebugToggleItem::Changed::Create([&](Ref<game::DebugToggleItem>, bool before) {
                seen.push_back(before);
            }));
        // A fixed size of 100 by 20 puts the clicks at (5, 5) on the toggle whatever its label
        // measures.
        auto onGUI = [&] { toggle->Draw(100, 20); };
        Frame(onGUI, kRepaint);
        Frame(onGUI, kMouseDown, 5, 5);
        EXPECT_TRUE(seen.empty());
        // The press alone changes nothing; the state flips and the callback runs on the release.
        Frame(onGUI, kMouseUp, 5, 5);
        EXPECT_TRUE(toggle->state);
        EXPECT_EQ(std::vector<bool>{ false }, seen);
        Frame(onGUI, kMouseDown, 5, 5);
        Frame(onGUI, kMouseUp, 5, 5);
        EXPECT_FALSE(toggle->state);
        EXPECT_EQ((std::vector<bool>{ false, true }), seen);
    }

    TEST_F(DebugItemsTest, ATextItemIsALabelOfItsTextWithAFixedSizeOnlyWhenBothSizesAreAboveZero)
    {
        Ref<game::LayoutTextItem> item = New<game::LayoutTextItem>(4, S("score"), S("Round 3"));
        // width, height, the drawn size (-1: measured from the text)
        const struct { int32_t width, height; float drawnWidth, drawnHeight; } cases[] = {
            { 120, 30, 120.0f, 30.0f }, { 0, 30, -1, -1 }, { 120, -5, -1, -1 }, { 0, 0, -1, -1 },
        };
        for (const auto& c : cases)
        {
            // Draws pile up over the frames of one test, so they are cleared for the count of 1 to
            // hold in each case.
            Gui().draws.clear();
            Frame([&] { item->Draw(c.width, c.height); }, kRepaint);
            ASSERT_EQ(1u, Gui().draws.size()) << c.width << "x" << c.height;
            const fake_gui::DrawCall drawn = Gui().draws[0];
            EXPECT_EQ("Label", drawn.call);
            EXPECT_EQ("Round 3", drawn.text);
            if (c.drawnWidth >= 0)
            {
                EXPECT_EQ(c.drawnWidth, drawn.rect[2]);
                EXPECT_EQ(c.drawnHeight, drawn.rect[3]);
            }
            else
            {
                EXPECT_NE(120.0f, drawn.rect[2]) << c.width << "x" << c.height;
                EXPECT_NE(30.0f, drawn.rect[3]) << c.width << "x" << c.height;
            }
        }
        // A null text draws an empty label.
        Ref<game::LayoutTextItem> empty = New<game::LayoutTextItem>(4, S("score"), nullptr);
        Gui().draws.clear();
        Frame([&] { empty->Draw(120, 30); }, kRepaint);
        ASSERT_EQ(1u, Gui().draws.size());
        EXPECT_EQ("", Gui().draws[0].text);
    }

    TEST_F(DebugItemsTest, WithoutACallbackOnlyTheStateChanges)
    {
        // With a null callback the click must skip the report and still flip the state, here from
        // on to off.
        Ref<game::DebugToggleItem> toggle = New<game::DebugToggleItem>(3, S("music"), S("Music"), true, nullptr);
        auto onGUI = [&] { toggle->Draw(100, 20); };
        Frame(onGUI, kMouseDown, 5, 5);
        Frame(onGUI, kMouseUp, 5, 5);
        EXPECT_FALSE(toggle->state);
    }
}

}  // namespace debug_items_tests
