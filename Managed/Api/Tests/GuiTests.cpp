/*
 * Drives the managed GUI classes through their public calls and then reads what the fake GUI and
 * fake engine recorded: draws, control ID requests, native exits and log entries. Input is an
 * event number, set directly or queued: 0 is mouse down, 1 mouse up and 7 repaint. Calls that need
 * an open pass sit between EnterPass and LeavePass, or inside RunPass, which also closes the pass
 * when its body throws. The skin listener and the keyboard focus flag are static, so the tests
 * that set them put them back. The script classes at the top are registered with reflection to
 * give the attribute lookup and the exception check something to inspect.
 */
#include "Managed/Api/Tests/GuiTestSupport.h"

#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace gui_tests
{

using namespace gui_test;

namespace GuiTestScripts
{
    // The method body is empty because it is never run here; the attribute test looks OnGUI up by
    // name through the registration below.
    class TargetedScript final : public System::Object
    {
        QUORAX_CLASS(TargetedScript, "", "TargetedScript", System::Object)
    public:
        void OnGUI() {}
    };
    // Counterpart without the attribute, so a lookup that finds the method but no mask can be told
    // from one that finds a mask.
    class PlainScript final : public System::Object
    {
        QUORAX_CLASS(PlainScript, "", "PlainScript", System::Object)
    public:
        void OnGUI() {}
    };
    // Subclasses the exit exception in spirit: another exception with the same intent.
    class OtherExit final : public System::Exception
    {
        QUORAX_CLASS(OtherExit, "", "OtherExit", System::Exception)
    };
}

QUORAX_REGISTER(GuiTestScripts::TargetedScript, "Assembly-CSharp.dll")
{
    QUORAX_CONSTRUCTOR();
    // Registered as private, so the attribute lookup has to reach non-public methods to read the
    // 6.
    QUORAX_METHOD(OnGUI, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::GUITargetAttribute, 6));
}
QUORAX_REGISTER(GuiTestScripts::PlainScript, "Assembly-CSharp.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnGUI);
}
QUORAX_REGISTER(GuiTestScripts::OtherExit, "Assembly-CSharp.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using System::Reflection::TargetInvocationException;

    // Each round makes the exception so far the inner one of a new wrapper. With times = 2 the
    // result is a TargetInvocationException holding a TargetInvocationException holding inner;
    // with 0 it is inner itself.
    Ref<System::Exception> Wrapped(Ref<System::Exception> inner, int times)
    {
        for (int i = 0; i < times; ++i)
            inner = New<TargetInvocationException>(inner);
        return inner;
    }

    // Writes through the offset object that get_padding returns. This works because that object
    // points into the style's own record; with a detached copy the four values would be lost. The
    // order is left, right, top, bottom.
    Ref<GUIStyle> StyleWithPadding(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        Ref<GUIStyle> style = New<GUIStyle>();
        style->get_padding()->set_left(left);
        style->get_padding()->set_right(right);
        style->get_padding()->set_top(top);
        style->get_padding()->set_bottom(bottom);
        return style;
    }
}

// [SECTION] Utility
TEST_F(GuiTest, GuiExitExceptionsAreRecognisedThroughInvocationWrappersOnly)
{
    EXPECT_TRUE(GUIUtility::IsGUIExitException(New<GUIPassExitException>()));
    EXPECT_TRUE(GUIUtility::IsGUIExitException(Wrapped(New<GUIPassExitException>(), 2)));
    // A wrapper with no inner exception: unwrapping ends at null and has to answer false, not
    // raise.
    EXPECT_FALSE(GUIUtility::IsGUIExitException(New<TargetInvocationException>(Ref<System::Exception>())));
    EXPECT_FALSE(GUIUtility::IsGUIExitException(nullptr));
    EXPECT_FALSE(GUIUtility::IsGUIExitException(Wrapped(New<GuiTestScripts::OtherExit>(), 1)));
    // An exit exception inside a plain Exception does not count. Unwrapping goes through
    // invocation wrappers, not through every inner exception.
    EXPECT_FALSE(GUIUtility::IsGUIExitException(New<System::Exception>(Str("x"), New<GUIPassExitException>())));
}

TEST_F(GuiTest, EndGUIFromExceptionExitsAndEndContainerDoesNot)
{
    EXPECT_TRUE(GUIUtility::EndGUIFromException(New<GUIPassExitException>()));
    EXPECT_EQ(1, Gui().exitGUICalls);
    // The ordinary exception is turned down, and the native exit count stays at the 1 left by the
    // call above.
    EXPECT_FALSE(GUIUtility::EndContainerGUIFromException(New<System::Exception>()));
    EXPECT_EQ(1, Gui().exitGUICalls);
}

TEST_F(GuiTest, EndGUIOnARepaintClearsTheTemporaryContentsAndExits)
{
    Gui().SetCurrentEvent(7);
    Gui().EnterPass();
    // The second argument comes back as the current owner ID, and it is still 5 after EndGUI has
    // run.
    GUIUtility::BeginGUI(0, 5, 1);
    Ref<GUIContent> temp = GUIContent::TempText(Str("Deal"));
    GUIUtility::EndGUI(1);
    Gui().LeavePass();
    // temp refers to the shared temporary content, so the clearing done by EndGUI shows through
    // it. The text becomes null, not an empty string.
    EXPECT_TRUE(temp->get_text().Get() == nullptr);
    EXPECT_EQ(1, Gui().exitGUICalls);
    EXPECT_EQ(5, GUIUtility::get_currentOwnerID());
}

TEST_F(GuiTest, BeginGUIStartsAPassWithTheDefaultSkinAndNoChange)
{
    Gui().SetCurrentEvent(7);
    // The changed flag and the exit flag are both set beforehand, so the checks below prove that
    // BeginGUI resets them and not merely that they started out false.
    Gui().State(0).changed = true;
    GUIUtility::set_isExitingGUI(true);
    Gui().EnterPass();
    GUIUtility::BeginGUI(3, 9, 0);
    EXPECT_EQ(3, GUIUtility::get_currentSkinMode());
    EXPECT_FALSE(GUIUtility::get_isExitingGUI());
    EXPECT_FALSE(Gui().State(0).changed);
    // No skin was chosen in this test, so BeginGUI itself must have put the default one in place.
    EXPECT_TRUE(ReferenceEquals(GUI::get_skin(), Gui().DefaultSkin()));
    Gui().LeavePass();
}

TEST_F(GuiTest, TheTargetAttributeGivesTheDisplayMask)
{
    EXPECT_EQ(6, GUITargetAttribute::GetGUITargetAttrValue(TypeOf<GuiTestScripts::TargetedScript>(), Str("OnGUI")));
    // -1 stands for no mask in both cases: here the method exists without the attribute, and on
    // the next line no method of that name is registered.
    EXPECT_EQ(-1, GUITargetAttribute::GetGUITargetAttrValue(TypeOf<GuiTestScripts::PlainScript>(), Str("OnGUI")));
    EXPECT_EQ(-1, GUITargetAttribute::GetGUITargetAttrValue(TypeOf<GuiTestScripts::PlainScript>(), Str("Update")));
}

TEST_F(GuiTest, StateObjectsAreKeptPerControlAndReplacedForAnotherType)
{
    Ref<System::Object> first = GUIUtility::GetStateObject(TypeOf<GUISettings>(), 41);
    EXPECT_TRUE(ReferenceEquals(first, GUIUtility::GetStateObject(TypeOf<GUISettings>(), 41)));
    EXPECT_FALSE(ReferenceEquals(first, GUIUtility::GetStateObject(TypeOf<GUISettings>(), 42)));
    // Asking for control 41 with another type discards the GUISettings kept there. The new object
    // then takes over the ID, as the repeated request below shows.
    Ref<System::Object> replaced = GUIUtility::GetStateObject(TypeOf<GUIContent>(), 41);
    EXPECT_TRUE(replaced->GetType() == TypeOf<GUIContent>());
    EXPECT_TRUE(ReferenceEquals(replaced, GUIUtility::GetStateObject(TypeOf<GUIContent>(), 41)));
}

TEST_F(GuiTest, GuiFunctionsOutsideAPassRaiseTheArgumentError)
{
    EXPECT_TRUE(Raised<System::ArgumentException>([] { GUIUtility::CheckInsideGUIPass(); }).Get() != nullptr);
    EXPECT_TRUE(Raised<System::ArgumentException>([] { GUI::get_skin(); }).Get() != nullptr);
    Gui().EnterPass();
    // Needs no expectation: if the check raised inside an open pass, the exception would fail the
    // test.
    GUIUtility::CheckInsideGUIPass();
    Gui().LeavePass();
}

TEST_F(GuiTest, FocusAndControlIDsGoToTheNativeState)
{
    GUIUtility::set_hotControl(4);
    GUIUtility::set_keyboardControl(7);
    EXPECT_EQ(4, Gui().State(0).hotControl);
    EXPECT_EQ(7, GUIUtility::get_keyboardControl());
    const int32_t a = GUIUtility::GetControlID(FocusType::Keyboard);
    const int32_t b = GUIUtility::GetControlID(12, FocusType::Passive, Rect(1, 2, 3, 4));
    // The fake hands out consecutive IDs, so the two forms of the call draw on one sequence.
    EXPECT_EQ(a + 1, b);
    ASSERT_EQ(2u, Gui().controlIDs.size());
    // The form without a hint reaches the native side with hint 0.
    EXPECT_EQ(0, Gui().controlIDs[0].hint);
    EXPECT_EQ(1, Gui().controlIDs[0].focus);
    EXPECT_TRUE(Gui().controlIDs[1].hasRect);
    EXPECT_EQ(4.0f, Gui().controlIDs[1].rect[3]);
}

// [SECTION] Styles
TEST_F(GuiTest, AStateIsOneObjectAndAssignmentCopiesIntoTheStylesSlot)
{
    Ref<GUIStyle> style = New<GUIStyle>();
    Ref<GUIStyleState> normal = style->get_normal();
    // The state wrapper is created once and kept, so callers can hold it and still see later
    // changes to the style.
    EXPECT_TRUE(ReferenceEquals(normal, style->get_normal()));

    Ref<GUIStyle> other = New<GUIStyle>();
    other->get_normal()->set_textColor(Color(0.25f, 0.5f, 0.75f, 1));
    Ref<GUIStyleState> hover = style->get_hover();
    // Copies the colours into the slot that hover already wraps. The wrapper is not exchanged, so
    // the reference taken one line earlier stays valid and shows the new green of 0.5.
    style->set_hover(other->get_normal());
    EXPECT_TRUE(ReferenceEquals(hover, style->get_hover()));
    EXPECT_EQ(0.5f, TextColorOf(style->get_hover()).g);
    // Slot 1 is the hover state, and its wrapper points straight into the style's record, not at a
    // record of its own.
    EXPECT_EQ(fake_gui::StateSlotOf(style->GetNativePtr(), 1), hover->GetNativePtr());
    EXPECT_TRUE(Raised<System::NullReferenceException>([&] { style->set_hover(nullptr); }).Get() != nullptr);
}

TEST_F(GuiTest, OffsetsPointIntoTheStyleAndAssignmentCopies)
{
    Ref<GUIStyle> style = StyleWithPadding(2, 3, 1, 1);
    EXPECT_TRUE(ReferenceEquals(style->get_padding(), style->get_padding()));
    // Index 1 of the native padding is the right edge, the second argument above, hence 3.
    EXPECT_EQ(3, fake_gui::PaddingOf(style->GetNativePtr(), 1));
    Ref<RectOffset> margin = New<RectOffset>();
    margin->set_top(9);
    style->set_margin(margin);
    EXPECT_EQ(9, style->get_margin()->get_top());
    // Changing the source after the assignment must not reach the style: its margin keeps the 9
    // copied earlier.
    margin->set_top(1);
    EXPECT_EQ(9, style->get_margin()->get_top());
}

TEST_F(GuiTest, OnlyFreeStandingStatesFreeTheirRecordWhenFinalised)
{
    if (!Collects())
        GTEST_SKIP() << "nothing is finalised without collections";
    constexpr int kMany = 200;
    Ref<GUIStyle> owner = New<GUIStyle>();
    // This record is part of the owner's. A state wrapped around it must leave it alone when
    // finalised, or the owner would be left with a freed slot.
    void* slot = owner->get_normal()->GetNativePtr();
    RunAttached([&] {
        for (int i = 0; i < kMany; ++i)
            GUIStyleState::CreateForStyle(owner, System::IntPtr{slot});
    });
    CollectAll();
    // 200 wrappers over a slot they do not own have become garbage, and an exact zero is required:
    // a single cleanup would be a free of the owner's memory.
    EXPECT_EQ(0, FakeGui::stateCleanups.load());
    RunAttached([] {
        for (int i = 0; i < kMany; ++i)
            New<GUIStyleState>();
    });
    CollectAll();
    // A lower bound, since a collection need not finalise every dropped object at once: 150 of the
    // 200 normally, 100 in the stress mode.
    EXPECT_GE(FakeGui::stateCleanups.load(), QuoraxGetGCMode() == kQuoraxGCStress ? kMany / 2 : kMany * 3 / 4);
    EXPECT_EQ(0.0f, TextColorOf(owner->get_normal()).r);
}

TEST_F(GuiTest, LineHeightRoundsHalvesToEven)
{
    Ref<GUIStyle> style = New<GUIStyle>();
    // 14.5 and 15.5 separate this rule from rounding halves up, which would give 15 for the first.
    // 15.2 covers the ordinary case.
    for (const auto& [native, expected] : { std::pair{14.5f, 14.0f}, std::pair{15.5f, 16.0f}, std::pair{15.2f, 15.0f} })
    {
        Gui().nativeLineHeight = native;
        EXPECT_EQ(expected, style->get_lineHeight()) << native;
    }
}

TEST_F(GuiTest, ScreenSizeAddsPaddingAndRoundsUpUnlessFixed)
{
    Ref<GUIStyle> style = StyleWithPadding(2, 3, 1, 1);
    // Width is 10.2 + 2 + 3 = 15.2, rounded up to 16. Height is 5 + 1 + 1 = 7, already whole.
    Vector2 size = style->CalcScreenSize(Vector2(10.2f, 5));
    EXPECT_EQ(16.0f, size.x);
    EXPECT_EQ(7.0f, size.y);
    style->set_fixedWidth(40);
    // Fixed sizes replace the computed ones outright: no padding is added, and 12.5 is not rounded
    // up.
    style->set_fixedHeight(12.5f);
    size = style->CalcScreenSize(Vector2(10.2f, 5));
    EXPECT_EQ(40.0f, size.x);
    EXPECT_EQ(12.5f, size.y);
}

TEST_F(GuiTest, HeightDependsOnWidthOnlyWhenWrappingWithoutFixedHeight)
{
    struct Case
    {
        float fixedHeight;
        bool wordWrap;
        ImagePosition image;
        bool expected;
    };
    // A fixed height of 0 means not fixed. Wrapping text then makes the height follow the width; a
    // fixed height of 20 stops that, and so does ImageOnly, which shows no text that could wrap.
    const Case cases[] = {
        {0, true, ImagePosition::ImageLeft, true},   {0, false, ImagePosition::ImageLeft, false},
        {20, true, ImagePosition::ImageLeft, false}, {20, false, ImagePosition::TextOnly, false},
        {0, true, ImagePosition::ImageOnly, false},
    };
    Ref<GUIStyle> style = New<GUIStyle>();
    for (const Case& c : cases)
    {
        style->set_fixedHeight(c.fixedHeight);
        style->set_wordWrap(c.wordWrap);
        style->set_imagePosition(c.image);
        EXPECT_EQ(c.expected, style->get_isHeightDependentOnWidth()) << c.fixedHeight << " " << c.wordWrap;
    }
}

TEST_F(GuiTest, TheCursorIsDrawnOnlyInRepaintAndBlinksWithThePeriod)
{
    Gui().EnterPass();
    // A null skin selects the default one, so GUI::get_skin below has settings from which the
    // cursor takes its colour and flash speed.
    GUI::set_skin(nullptr);
    Ref<GUIStyle> style = New<GUIStyle>();
    Ref<GUIContent> content = New<GUIContent>(Str("bet"));

    Gui().SetCurrentEvent(0);
    style->DrawCursor(Rect(0, 0, 50, 14), content, 3, 1);
    EXPECT_TRUE(Gui().draws.empty());

    Gui().SetCurrentEvent(7);
    // A flash speed of 0 turns blinking off, so the cursor must be lit at every sampled time. 1.7
    // is the telling sample: with a two-second period it would fall in the hidden half.
    GUI::get_skin()->get_settings()->SetStored(true, true, Color(0, 1, 0, 1), 0.0f, Color(0.5f, 0.5f, 1, 1));
    for (float now : { 0.1f, 0.9f, 1.7f })
    {
        Engine().realtimeSinceStartup = now;
        style->DrawCursor(Rect(0, 0, 50, 14), content, 3, 1);
        EXPECT_EQ(1.0f, Gui().draws.back().color[1]) << now;
    }
    // With a period of 1 second the fraction of the time decides: 2.75 leaves 0.75, past the half,
    // so alpha is 0; 3.25 leaves 0.25, so the cursor shows.
    GUI::get_skin()->get_settings()->SetStored(true, true, Color(0, 1, 0, 1), 1.0f, Color(0.5f, 0.5f, 1, 1));
    Engine().realtimeSinceStartup = 2.75f;  // second half of the period: hidden
    style->DrawCursor(Rect(0, 0, 50, 14), content, 3, 1);
    EXPECT_EQ(0.0f, Gui().draws.back().color[3]);
    Engine().realtimeSinceStartup = 3.25f;
    style->DrawCursor(Rect(0, 0, 50, 14), content, 3, 1);
    EXPECT_EQ(1.0f, Gui().draws.back().color[3]);
    EXPECT_EQ("DrawCursor", Gui().draws.back().call);
    EXPECT_EQ(1, Gui().draws.back().controlID);  // the character index travels, not the control ID
    Gui().LeavePass();
}

TEST_F(GuiTest, TextSelectionArgumentsComeFromTheEventFocusAndSkin)
{
    Gui().EnterPass();
    GUI::set_skin(nullptr);
    // The pointer at (5, 5) lies inside the first rectangle, which gives hover. Control 8 is both
    // hot and focused below, which gives active and keyboard focus for the draw with that ID.
    Gui().SetCurrentEvent(7, 5, 5);
    Gui().State(0).hotControl = 8;
    Gui().State(0).keyboardControl = 8;
    Ref<GUIStyle> style = New<GUIStyle>();
    style->DrawWithTextSelection(Rect(0, 0, 10, 10), New<GUIContent>(Str("ante")), 8, 1, 3, true);
    // A reference into the recorded calls, so everything read through it comes before the next
    // draw adds an entry.
    const fake_gui::DrawCall& d = Gui().draws.back();
    EXPECT_EQ("DrawWithTextSelection", d.call);
    EXPECT_EQ(1, d.first);
    EXPECT_EQ(3, d.last);
    EXPECT_EQ(1, d.isHover);
    EXPECT_EQ(1, d.isActive);
    EXPECT_EQ(1, d.hasKeyboardFocus);
    EXPECT_EQ(1, d.asComposition);
    EXPECT_EQ(0.5f, d.selection[0]);
    EXPECT_EQ(style->GetNativePtr(), d.style);
    GUIStyle::set_showKeyboardFocus(false);
    // Starts at x = 20, away from the pointer at x = 5, so hover goes. Control 8 still has the
    // keyboard, but the static flag now hides its focus.
    style->DrawWithTextSelection(Rect(20, 0, 10, 10), New<GUIContent>(Str("ante")), 8, 0, 0);
    EXPECT_EQ(0, Gui().draws.back().hasKeyboardFocus);
    EXPECT_EQ(0, Gui().draws.back().isHover);
    // The flag belongs to the class and not to this style, so it is restored for the tests that
    // run later.
    GUIStyle::set_showKeyboardFocus(true);
    Gui().LeavePass();
}

TEST_F(GuiTest, DrawFormsPassTheirContentAndFlags)
{
    Ref<GUIStyle> style = New<GUIStyle>();
    // The four flags are hover, active, on and keyboard focus, in that order.
    style->Draw(Rect(1, 2, 3, 4), Str("fold"), true, false, true, false);
    fake_gui::DrawCall d = Gui().draws.back();
    EXPECT_EQ("Draw", d.call);
    EXPECT_EQ("fold", d.text);
    EXPECT_EQ(1, d.isHover);
    EXPECT_TRUE(d.on);
    EXPECT_EQ(2.0f, d.rect[1]);
    style->Draw(Rect(1, 2, 3, 4), false, false, false, true);
    EXPECT_EQ("", Gui().draws.back().text);
    EXPECT_EQ(1, Gui().draws.back().hasKeyboardFocus);
    // The form that takes a control ID goes to a different native call, which receives the ID in
    // place of the separate flags; on defaults to false.
    style->Draw(Rect(1, 2, 3, 4), New<GUIContent>(Str("raise")), 6);
    EXPECT_EQ("Draw2", Gui().draws.back().call);
    EXPECT_EQ(6, Gui().draws.back().controlID);
    EXPECT_FALSE(Gui().draws.back().on);
}

TEST_F(GuiTest, DrawingANullContentForAControlLogsAndDrawsNothing)
{
    fake_engine::LogSink sink;
    // A null content is reported as one scripting error in the log, not raised, so the calling GUI
    // code carries on.
    New<GUIStyle>()->Draw(Rect(0, 0, 1, 1), Ref<GUIContent>(), 3, true);
    EXPECT_TRUE(Gui().draws.empty());
    ASSERT_EQ(1u, sink.entries.size());
    EXPECT_EQ(kLogModeScriptingError, sink.entries[0].mode);
}

TEST_F(GuiTest, TheNoneStyleIsKeptUntilReleased)
{
    Ref<GUIStyle> none = GUIStyle::get_none();
    EXPECT_TRUE(ReferenceEquals(none, GUIStyle::get_none()));
    GUIStyle::ReleaseNoneStyle();
    // The old style is still held by none, so its address cannot be reused and the comparison
    // really shows a new object.
    EXPECT_FALSE(ReferenceEquals(none, GUIStyle::get_none()));
}

TEST_F(GuiTest, ANewStyleHasTheNativeDefaultsAndACopyCopiesThem)
{
    Ref<GUIStyle> style = New<GUIStyle>();
    EXPECT_TRUE(style->get_richText());
    EXPECT_TRUE(style->get_stretchWidth());
    EXPECT_FALSE(style->get_stretchHeight());
    EXPECT_FALSE(style->get_wordWrap());
    EXPECT_EQ(1.0f, TextColorOf(style->get_onFocused()).a);
    style->set_name(Str("chip"));
    style->set_fontSize(17);
    style->set_contentOffset(Vector2(3, 4));
    Ref<GUIStyle> copy = New<GUIStyle>(style);
    EXPECT_EQ("chip", Utf8(copy->get_name()));
    EXPECT_EQ(17, copy->get_fontSize());
    EXPECT_EQ(4.0f, copy->get_contentOffset().y);
    // The copy has its own native record, so later changes to one style do not show in the other.
    EXPECT_NE(style->GetNativePtr(), copy->GetNativePtr());
    EXPECT_EQ("GUIStyle 'chip'", Utf8(style->ToString()));
}

TEST_F(GuiTest, MeasuringUsesTheStylesRecord)
{
    Ref<GUIStyle> style = StyleWithPadding(2, 2, 1, 1);
    Ref<GUIContent> content = New<GUIContent>(Str("two words"));
    const Vector2 size = style->CalcSize(content);
    // The fake font is 7 wide and 14 high per character. Nine characters and 2 + 2 of padding make
    // 67; one line and 1 + 1 make 16.
    EXPECT_EQ(9 * 7.0f + 4, size.x);
    EXPECT_EQ(14.0f + 2, size.y);
    style->set_wordWrap(true);
    // A width of 40 leaves 36 inside the padding, too little for the 63 of the whole text, so it
    // breaks into two lines: 28 + 2 = 30.
    EXPECT_EQ(2 * 14.0f + 2, style->CalcHeight(content, 40));
    float minWidth = 0, maxWidth = 0;
    style->CalcMinMaxWidth(content, &minWidth, &maxWidth);
    // The narrowest width is set by the longest word: the five letters of "words" take 35, plus 4
    // of padding.
    EXPECT_EQ(5 * 7.0f + 4, minWidth);
    EXPECT_EQ(9 * 7.0f + 4, maxWidth);
    // Three characters take 21 of the 22. The padding is not subtracted here; with it only two
    // would fit.
    EXPECT_EQ(3, style->GetNumCharactersThatFitWithinWidth(Str("river"), 22));
}

TEST_F(GuiTest, AStyleByNameWithoutASkinIsTheErrorStyle)
{
    GUISkin::get_current();  // whatever an earlier test installed
    Gui().EnterPass();
    GUI::set_skin(nullptr);
    // The string conversion looks the name up in the skin of the current pass, so it returns that
    // skin's own label object and not a copy.
    Ref<GUIStyle> label = GUIStyle::op_Implicit(Str("Label"));
    EXPECT_TRUE(ReferenceEquals(label, GUI::get_skin()->get_label()));
    Gui().LeavePass();
}

// [SECTION] Skins
TEST_F(GuiTest, StylesAreFoundByNameIgnoringCase)
{
    Ref<GUISkin> skin = New<GUISkin>();
    skin->OnEnable();
    EXPECT_TRUE(ReferenceEquals(skin->get_label(), skin->FindStyleByName(Str("LABEL"))));
    EXPECT_EQ("label", Utf8(skin->get_label()->get_name()));
    EXPECT_TRUE(skin->FindStyleByName(Str("nothing")).Get() == nullptr);
}

TEST_F(GuiTest, ACustomStyleNamedLikeASlotWinsInLookupsOnly)
{
    Ref<GUISkin> skin = New<GUISkin>();
    Ref<GUIStyle> custom = New<GUIStyle>();
    custom->set_name(Str("Button"));
    // Index 0 stays null on purpose: building the lookup has to pass over empty entries.
    Ref<Array<Ref<GUIStyle>>> customs = Array<Ref<GUIStyle>>::New(2);
    customs->at(1) = custom;
    skin->set_customStyles(customs);
    // Names are compared without case, and the custom style takes the place of the built-in one in
    // the lookup. The button slot itself is untouched, as the next check shows.
    EXPECT_TRUE(ReferenceEquals(custom, skin->FindStyleByName(Str("button"))));
    EXPECT_FALSE(ReferenceEquals(custom, skin->get_button()));
}

TEST_F(GuiTest, EnumeratingASkinBuildsItsCacheAndYieldsEveryStyleOnce)
{
    Ref<GUISkin> skin = New<GUISkin>();
    Ref<GUIStyle> custom = New<GUIStyle>();
    custom->set_name(Str("Fancy"));
    Ref<Array<Ref<GUIStyle>>> customs = Array<Ref<GUIStyle>>::New(1);
    customs->at(0) = custom;
    skin->set_customStyles(customs);
    // A fresh skin has no cache: the enumeration builds it.
    Ref<GUISkin> fresh = New<GUISkin>();
    Ref<System::Collections::IEnumerator> empty = fresh->GetEnumerator();
    int freshCount = 0;
    while (empty->MoveNext())
        ++freshCount;
    // With no custom styles the enumeration yields exactly the built-in slots.
    EXPECT_EQ(GUISkin::kSlotCount, freshCount);

    Ref<System::Collections::IEnumerator> e = skin->GetEnumerator();
    std::vector<System::Object*> seen;
    while (e->MoveNext())
        seen.push_back(e->get_Current().Get());
    ASSERT_EQ(size_t(GUISkin::kSlotCount + 1), seen.size());
    EXPECT_EQ(seen.front(), skin->get_box().Get()) << "slots first, in slot order";
    EXPECT_EQ(seen.back(), custom.Get()) << "custom styles after the slots";
}

TEST_F(GuiTest, RequireStyleWarnsAndAnswersTheOneErrorStyle)
{
    Ref<GUISkin> skin = New<GUISkin>();
    fake_engine::LogSink sink;
    Ref<GUIStyle> first = skin->RequireStyle(Str("missing"));
    Ref<GUIStyle> second = skin->RequireStyle(Str("missing"));
    EXPECT_TRUE(ReferenceEquals(first, second));
    EXPECT_TRUE(ReferenceEquals(first, GUISkin::get_error()));
    EXPECT_EQ(1.0f, TextColorOf(first->get_normal()).r);
    EXPECT_EQ(0.0f, TextColorOf(first->get_normal()).g);
    EXPECT_TRUE(first->get_stretchHeight());
    // The error style is shared, but the warning is not held back: each failed request logs its
    // own.
    ASSERT_EQ(2u, sink.entries.size());
    EXPECT_EQ(kLogModeScriptingWarning, sink.entries[0].mode);
    EXPECT_NE(std::string::npos, sink.entries[0].message.find("missing"));
}

TEST_F(GuiTest, NullCustomStylesLogOncePerRefreshAndStillFillTheCache)
{
    Ref<GUISkin> skin = New<GUISkin>();
    fake_engine::LogSink sink;
    skin->set_customStyles(nullptr);
    skin->RefreshStyles();
    // Assigning null already refreshes the styles and logs once; the explicit refresh logs the
    // second time.
    ASSERT_EQ(2u, sink.entries.size());
    EXPECT_EQ(kLogModeScriptingLog, sink.entries[0].mode);
    EXPECT_TRUE(skin->FindStyleByName(Str("textfield")).Get() != nullptr);
}

TEST_F(GuiTest, ADestroyedSkinSelectsTheDefaultOneAndItsFont)
{
    Ref<GUISkin> destroyed = New<GUISkin>();
    // The managed reference stays non-null after this, so the skin code has to ask whether the
    // object is still alive. A plain null test would let the destroyed skin through.
    Engine().Destroy(destroyed);
    Gui().EnterPass();
    GUI::set_skin(destroyed);
    Ref<GUISkin> current = GUI::get_skin();
    EXPECT_TRUE(ReferenceEquals(current, Gui().DefaultSkin()));
    EXPECT_TRUE(ReferenceEquals(current, GUISkin::get_current()));
    EXPECT_EQ(1, Gui().setDefaultFontCalls);
    Gui().LeavePass();

    // Created after the pass, so the single entry counted below comes from the lookup and not from
    // the skin change. A lookup on a destroyed skin logs an error and answers null.
    fake_engine::LogSink sink;
    EXPECT_TRUE(destroyed->FindStyleByName(Str("label")).Get() == nullptr);
    ASSERT_EQ(1u, sink.entries.size());
    EXPECT_EQ(kLogModeScriptingError, sink.entries[0].mode);
}

TEST_F(GuiTest, InstallingASkinRunsTheSwitchListener)
{
    static int s_Switches;
    // A static keeps its value if the test is repeated in one process, so it is reset. Being
    // static also lets the listener use it without a capture.
    s_Switches = 0;
    Ref<GUISkin::SkinChangedDelegate> listener = GUISkin::SkinChangedDelegate::Create([] { ++s_Switches; });
    GUISkin::set_skinSwitched(listener);
    New<GUISkin>()->InstallAsCurrent();
    // The listener is static too; left in place, it would run for skins installed by later tests.
    GUISkin::set_skinSwitched(nullptr);
    EXPECT_EQ(1, s_Switches);
}

TEST_F(GuiTest, CursorFlashSpeedFallsBackToThePlatformValue)
{
    Ref<GUISettings> settings = New<GUISettings>();
    EXPECT_EQ(2.0f, settings->get_cursorFlashSpeed());
    EXPECT_TRUE(settings->get_doubleClickSelectsWord());
    EXPECT_EQ(0.5f, settings->get_selectionColor().r);
    // Once a speed has been stored, that value is returned in place of the 2.0 read above.
    settings->SetStored(true, true, Color(1, 1, 1, 1), 0.5f, Color(0.5f, 0.5f, 1, 1));
    EXPECT_EQ(0.5f, settings->get_cursorFlashSpeed());
}

// [SECTION] Controls and contents
TEST_F(GuiTest, TemporaryTextIsOneSharedContent)
{
    Ref<GUIContent> first = GUIContent::TempText(Str("call"));
    // Overwrites the text of the same object, so first now reads "raise". A temporary content is
    // good only until the next TempText call and must not be kept.
    Ref<GUIContent> second = GUIContent::TempText(Str("raise"));
    EXPECT_TRUE(ReferenceEquals(first, second));
    EXPECT_EQ("raise", Utf8(first->get_text()));
    EXPECT_EQ("", Utf8(first->get_tooltip()));
    GUIContent::ClearTemporaryContents();
    // Clearing leaves null in the temporary content, while the separate empty content keeps its
    // empty string.
    EXPECT_TRUE(first->get_text().Get() == nullptr);
    EXPECT_EQ("", Utf8(GUIContent::get_emptyContent()->get_text()));
}

TEST_F(GuiTest, ContentConstructorsFillTheirFields)
{
    Ref<GUIContent> blank = New<GUIContent>();
    EXPECT_EQ("", Utf8(blank->get_text()));
    EXPECT_TRUE(blank->get_image().Get() == nullptr);
    Ref<GUIContent> full = New<GUIContent>(Str("pot"), Ref<Texture>(), Str("tip"));
    Ref<GUIContent> copy = New<GUIContent>(full);
    EXPECT_EQ("pot", Utf8(copy->get_text()));
    EXPECT_EQ("tip", Utf8(copy->get_tooltip()));
}

TEST_F(GuiTest, AToggleTakesItsControlIDBeforeTheNativeToggle)
{
    Gui().SetCurrentEvent(7);
    Gui().EnterPass();
    Ref<GUIStyle> style = New<GUIStyle>();
    GUI::Toggle(Rect(5, 6, 70, 20), true, New<GUIContent>(Str("ready")), style);
    ASSERT_EQ(1u, Gui().controlIDs.size());
    const fake_gui::ControlIDCall& id = Gui().controlIDs[0];
    EXPECT_EQ(GUI::get_toggleHint(), id.hint);
    EXPECT_EQ(2, id.focus);
    EXPECT_EQ(70.0f, id.rect[2]);
    ASSERT_EQ(1u, Gui().draws.size());
    // The ID handed out by the managed side must be the one the native toggle draws with, or input
    // and drawing would refer to different controls.
    EXPECT_EQ(id.id, Gui().draws[0].controlID);
    EXPECT_TRUE(Gui().draws[0].on);
    Gui().LeavePass();
}

TEST_F(GuiTest, AToggleFlipsOnAClickInside)
{
    Ref<GUIStyle> style = New<GUIStyle>();
    bool value = false;
    // Pressing at (10, 10), inside the 50 by 20 rectangle, makes the toggle hot. The release in
    // the second pass then flips false to true, uses the event and marks the GUI as changed.
    Gui().SetCurrentEvent(0, 10, 10);
    Gui().RunPass([&] { value = GUI::Toggle(Rect(0, 0, 50, 20), value, GUIContent::TempText(Str("t")), style); });
    Gui().SetCurrentEvent(1, 10, 10);
    const bool used = Gui().RunPass([&] { value = GUI::Toggle(Rect(0, 0, 50, 20), value, GUIContent::TempText(Str("t")), style); });
    EXPECT_TRUE(value);
    EXPECT_TRUE(used);
    EXPECT_TRUE(Gui().State(0).changed);
}

TEST_F(GuiTest, ControlsOutsideAPassRaiseAndANullStyleRaisesNullReference)
{
    Ref<GUIStyle> style = New<GUIStyle>();
    EXPECT_TRUE(Raised<System::ArgumentException>([&] { GUI::Label(Rect(0, 0, 1, 1), GUIContent::get_emptyContent(), style); }).Get() != nullptr);
    Gui().SetCurrentEvent(7);
    Gui().EnterPass();
    // Run inside a pass, so that the null style is what raises and not the pass check seen above.
    EXPECT_TRUE(Raised<System::NullReferenceException>([&] { GUI::Button(Rect(0, 0, 1, 1), GUIContent::get_emptyContent(), nullptr); }).Get() !=
                nullptr);
    Gui().LeavePass();
}

TEST_F(GuiTest, AButtonAnswersTrueAfterMouseDownAndUpInside)
{
    Gui().QueueEvent(0, 12, 20);  // inside the button, below the label
    Gui().QueueEvent(1, 12, 20);
    Gui().QueueEvent(7);
    Ref<GUIStyle> style = New<GUIStyle>();
    std::vector<bool> answers;
    MorvaEngine::Event::Internal_MakeMasterEventCurrent(0);
    // The whole GUI runs once per queued event. The button answers false on the press, true on the
    // release and false on the repaint.
    while (MorvaEngine::Event::PopEvent(MorvaEngine::Event::get_current()))
        Gui().RunPass([&] {
            GUI::Label(Rect(0, 0, 40, 14), GUIContent::TempText(Str("Seat 1")), style);
            answers.push_back(GUI::Button(Rect(0, 14, 40, 14), GUIContent::TempText(Str("Join")), style));
        });
    EXPECT_EQ((std::vector<bool>{false, true, false}), answers);
    // Three passes ran, but only the repaint drew, once for the label and once for the button.
    ASSERT_EQ(2u, Gui().draws.size());
    EXPECT_EQ("Label", Gui().draws[0].call);
    EXPECT_EQ("Seat 1", Gui().draws[0].text);
    EXPECT_EQ("Join", Gui().draws[1].text);
    EXPECT_EQ(Gui().draws[0].rect[1] + Gui().draws[0].rect[3], Gui().draws[1].rect[1]);
}

TEST_F(GuiTest, AnExitRequestLeavesThePassSilently)
{
    Gui().SetCurrentEvent(7);
    Gui().RunPass([] { Throw(New<GUIPassExitException>()); });
    EXPECT_EQ(0, Gui().loggedExceptions);
    Gui().RunPass([] { Throw(New<System::InvalidOperationException>()); });
    EXPECT_EQ(1, Gui().loggedExceptions);
    // Both exceptions end in a native exit; what sets them apart is that the ordinary one is also
    // logged.
    EXPECT_EQ(2, Gui().exitGUICalls);
    // The depth is back at 0, so neither exception left a pass open.
    EXPECT_EQ(0, Gui().State(0).depth);
}

TEST_F(GuiTest, TheGuiMatrixGoesToTheClipStack)
{
    Matrix4x4 m = Matrix4x4::ScaleMatrix(Vector3(1, 1, 1));
    m.m03 = 12;
    GUI::set_matrix(m);
    EXPECT_EQ(1.0f, Gui().State(0).clipMatrix[0]);
    // The native matrix is stored column by column: row 0, column 3 lands at 3 * 4 + 0 = 12, which
    // holds the x translation.
    EXPECT_EQ(12.0f, Gui().State(0).clipMatrix[12]);
}

TEST_F(GuiTest, TheGuiLayerAnswersTheElementUnderAPosition)
{
    Ref<GameObject> camera = Engine().CreateGameObject("Camera");
    Ref<GUILayer> layer = Cast<GUILayer>(Engine().AddComponent(camera, ClassOf<GUILayer>()));
    // No element has been set in the fake, so the answer is null, yet the position still has to
    // arrive on the native side.
    EXPECT_TRUE(layer->HitTest(Vector3(4, 5, 0)).Get() == nullptr);
    EXPECT_EQ(5.0f, Gui().hitPosition[1]);
    Ref<GUIText> text = Cast<GUIText>(Ref<System::Object>(fake_engine::NewEngineObject(ClassOf<GUIText>(), "Score")));
    // The fake keeps the element as a GC handle, which HitTest must turn back into the very same
    // managed object.
    Gui().hitElement = QuoraxGCHandleNew(text.GetObject(), false);
    EXPECT_TRUE(ReferenceEquals(text, layer->HitTest(Vector3(1, 1, 0))));
}

}  // namespace gui_tests
