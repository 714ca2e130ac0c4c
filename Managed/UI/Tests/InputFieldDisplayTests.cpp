// The input field's display on a fixed-advance font: masking, the shown window, the
// placeholder, blinking, the caret object, selection quads and the composition.
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/UI/InputFieldTexts.h"
#include "Managed/UI/Layout/LayoutElement.h"
#include "Managed/UI/Tests/InputFieldTestSupport.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace input_field_display_tests
{

using namespace ui_test;
using MorvaEngine::Rect;
using MorvaEngine::Vector2;

namespace
{
    class InputFieldDisplayTest : public InputFieldTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture is set up first, so that its own set-up can't overwrite the
            // platform chosen next.
            InputFieldTest::SetUp();
            SetPlatform(0);  // no on-screen keyboard: the field draws its own caret
        }
        // Reads what the text component shows, which can differ from the field's value through
        // masking, scrolling or a composition.
        static std::string Label(Ref<InputField> field) { return Utf8(field->get_textComponent()->get_text()); }
        // The label's drawing generator filled with what the label shows, as its rebuild does.
        static void DrawLabel(Ref<InputField> field)
        {
            Ref<Text> label = field->get_textComponent();
            // Uses the label's own rect size, so lines break where they would when the label is
            // drawn.
            label->get_cachedTextGenerator()->PopulateWithErrors(
                label->get_text(), label->GetGenerationSettings(label->get_rectTransform()->get_rect().get_size()), label->get_gameObject());
        }
    };
}

TEST_F(InputFieldDisplayTest, APasswordShowsItsMaskButMeasuresItsValue)
{
    Ref<ProbeField> field = NewField();
    field->set_contentType(InputField::ContentType::Password);
    field->set_text(Str("123"));
    EXPECT_EQ("***", Label(field));
    // Three characters at an advance of 10 each.
    EXPECT_FLOAT_EQ(30.0f, field->get_preferredWidth());
    // The new mask must reach the label at once, with no forced update in between.
    field->set_asteriskChar(u'#');
    EXPECT_EQ("###", Label(field));
    EXPECT_EQ(1, field->get_layoutPriority());
}

TEST_F(InputFieldDisplayTest, ASingleLineFieldScrollsToKeepTheCaretShown)
{
    Ref<ProbeField> field = NewField(Rect(0, 0, 50, 20));  // five characters wide
    field->set_text(Str("abcdefghij"));
    EXPECT_EQ("abcde", Label(field));  // unfocused: from the start
    Focus(field);
    // The window follows the caret only in a focused field, so the checks below mean nothing
    // without focus.
    ASSERT_TRUE(field->get_isFocused());
    field->set_caretIndex(8);
    field->ForceLabelUpdate();
    // Caret 8 lies outside the first five characters. The window is moved to end at it, and 8 - 5
    // = 3.
    EXPECT_EQ(3, field->DrawStart());  // the five left of the caret fill the width
    EXPECT_EQ("defgh", Label(field));
    field->set_caretIndex(1);
    field->ForceLabelUpdate();
    // Caret 1 lies left of the old start 3, so the window moves back just far enough to begin at
    // the caret.
    EXPECT_EQ(1, field->DrawStart());
    EXPECT_EQ("bcdef", Label(field));
}

TEST_F(InputFieldDisplayTest, ThePlaceholderShowsExactlyWhileTheValueIsEmpty)
{
    Ref<ProbeField> field = NewField();
    Ref<TestGraphic> placeholder = Add<TestGraphic>(NewRect("Placeholder"));
    field->set_placeholder(placeholder);
    field->set_text(Str("a"));
    // Hiding works through the graphic's enabled flag, and setting the text is enough to change
    // it.
    EXPECT_FALSE(placeholder->get_enabled());
    field->set_text(Str(""));
    EXPECT_TRUE(placeholder->get_enabled());
    EXPECT_EQ("", Label(field));
}

TEST_F(InputFieldDisplayTest, TheCaretBlinksFromTheLastEditOnUnscaledTime)
{
    Ref<ProbeField> field = NewField();
    field->set_text(Str("ab"));
    // The clock is set before the field gains focus, so the blink period starts at exactly 10.0.
    Engine().unscaledTime = 10.0f;
    Focus(field);
    ASSERT_TRUE(field->BlinkRunning());
    // Rate 0.85: shown for the first 0.588 s of each 1.176 s period.
    const struct
    {
        float after;
        // The steps lie close to both edges: 0.58 is before 0.588 and 0.6 after it, while 1.17 and
        // 1.18 lie on either side of 1.176. The last, 1.8, is 0.624 s into the second period and
        // so hidden.
        bool visible;
    } steps[] = { { 0.1f, true }, { 0.58f, true }, { 0.6f, false }, { 1.17f, false }, { 1.18f, true }, { 1.8f, false } };
    for (const auto& step : steps)
    {
        // Each step is counted from the start of blinking, not from the step before.
        Engine().unscaledTime = 10.0f + step.after;
        Frame(field);
        EXPECT_EQ(step.visible, field->CaretVisible()) << step.after;
    }
    field->DeactivateInputField();
    // The blink is checked after one more frame, which gives it the chance to see that focus is
    // gone and end.
    Frame(field);
    EXPECT_FALSE(field->BlinkRunning());

    Ref<ProbeField> steady = NewField();
    // A rate of zero gives no period to blink in, so no blink is started and the caret stays
    // shown.
    steady->set_caretBlinkRate(0.0f);
    Focus(steady);
    EXPECT_FALSE(steady->BlinkRunning());
    Engine().unscaledTime = 10.7f;
    Frame(steady);
    EXPECT_TRUE(steady->CaretVisible());
}

TEST_F(InputFieldDisplayTest, TheCaretObjectIsMadeOnlyWhereTheFieldDrawsItsCaret)
{
    SetPlatform(8);
    Ref<ProbeField> onDevice = NewField();
    onDevice->UpdateGeometry();
    EXPECT_EQ(nullptr, onDevice->CaretRenderer().Get());  // hideMobileInput false on platform 8

    SetPlatform(0);
    Ref<ProbeField> field = NewField();
    field->UpdateGeometry();
    Ref<MorvaEngine::CanvasRenderer> caret = field->CaretRenderer();
    // The checks below go through the caret's game object, so the test stops here without one.
    ASSERT_NE(nullptr, caret.Get());
    Ref<GameObject> go = caret->get_gameObject();
    EXPECT_EQ("Field" + Utf8(MorvaEngine::UI::InputFieldTexts::CaretSuffix()), Utf8(go->get_name()));
    // The flags are checked through the recorded engine call and its arguments, not read back from
    // the object.
    EXPECT_EQ("<GameObject>, 52", fake_engine::Recorder().Last("MorvaEngine.Object::set_hideFlags(MorvaEngine.HideFlags)")->args);
    // The caret object is a child of the field, so without this a layout group there would give it
    // space as if it were content.
    EXPECT_TRUE(go->GetComponent<MorvaEngine::UI::LayoutElement>()->get_ignoreLayout());
    EXPECT_TRUE(Object::op_Equality(go->get_transform()->get_parent(), field->get_transform()));
    EXPECT_NE(nullptr, field->CaretMesh().Get());
    field->UpdateGeometry();  // made once
    EXPECT_TRUE(Object::op_Equality(caret, field->CaretRenderer()));
    SendEngineMessage(field, "OnDisable");
    EXPECT_EQ(nullptr, field->CaretMesh().Get());  // the mesh goes on disable, the object stays
    // The conversion to bool asks whether the engine object is still alive, which a plain null
    // test on the reference would not show.
    EXPECT_TRUE(Object::op_Implicit(caret));
}

TEST_F(InputFieldDisplayTest, TheCaretIsRebuiltInTheLatePreRenderStageOnly)
{
    using MorvaEngine::UI::CanvasUpdate;
    Ref<ProbeField> field = NewField();
    // All the earlier stages run first, so a caret made in any of them would show up in the next
    // check.
    for (CanvasUpdate stage : { CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout, CanvasUpdate::PreRender })
        field->Rebuild(stage);
    EXPECT_EQ(nullptr, field->CaretRenderer().Get());
    field->Rebuild(CanvasUpdate::LatePreRender);
    EXPECT_NE(nullptr, field->CaretRenderer().Get());
    EXPECT_NE(nullptr, field->CaretMesh().Get());
}

TEST_F(InputFieldDisplayTest, ASelectionOverTwoLinesGivesTwoQuads)
{
    Ref<ProbeField> field = NewField(Rect(0, 0, 30, 40));  // three characters a line
    field->set_lineType(InputField::LineType::MultiLineNewline);
    field->set_text(Str("abcdef"));
    Focus(field);
    // Positions 1 to 5 cover b, c, d and e: two characters on the first line and two on the
    // second.
    field->set_selectionAnchorPosition(1);
    field->set_selectionFocusPosition(5);
    field->ForceLabelUpdate();
    // The quads are placed by the drawn characters and lines, so the generator must hold the
    // current label before FillCaret runs.
    DrawLabel(field);
    Ref<MorvaEngine::UI::VertexHelper> vh = New<MorvaEngine::UI::VertexHelper>();
    field->FillCaret(vh);
    // Four vertices and six indices for each quad. The test stops on a wrong count, since vertices
    // up to 5 are read below.
    ASSERT_EQ(8, vh->get_currentVertCount());
    EXPECT_EQ(12, vh->get_currentIndexCount());
    MorvaEngine::UIVertex v{};
    vh->PopulateUIVertex(v, 0);
    EXPECT_FLOAT_EQ(10.0f, v.position.x);  // from 'b'
    vh->PopulateUIVertex(v, 1);
    EXPECT_FLOAT_EQ(30.0f, v.position.x);  // to the end of 'c', the first line's last
    EXPECT_FLOAT_EQ(-10.0f, v.position.y);
    // Vertex 4 opens the second quad. The selection runs on from the line above, so it starts at
    // the left edge.
    vh->PopulateUIVertex(v, 4);
    EXPECT_FLOAT_EQ(0.0f, v.position.x);
    EXPECT_FLOAT_EQ(-20.0f, v.position.y);  // the second line's bottom
    vh->PopulateUIVertex(v, 5);
    EXPECT_FLOAT_EQ(20.0f, v.position.x);  // to the end of 'e'
}

TEST_F(InputFieldDisplayTest, ACompositionShowsAtTheCaretAndShiftsIt)
{
    Ref<ProbeField> field = NewField(Rect(0, 0, 100, 20));
    field->set_text(Str("abc"));
    Focus(field);
    field->set_caretIndex(1);
    // The composition is engine-wide state, not part of the field, which is why the test clears it
    // at its end.
    Engine().compositionString = "xy";
    field->ForceLabelUpdate();
    // The composition goes in between a and bc. Ten characters fit the width, so no scrolling
    // hides any of it.
    EXPECT_EQ("axybc", Label(field));
    // The caret at 1 plus the two composed characters.
    EXPECT_EQ(3, field->get_caretPositionInternal());
    EXPECT_EQ(3, field->get_caretIndex());
    Engine().compositionString.clear();
}

}  // namespace input_field_display_tests
