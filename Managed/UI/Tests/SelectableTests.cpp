// The selectable base: the shown state of its flags, interactable and enable changes, the
// pointer buttons it answers, automatic and explicit navigation, the three transitions and the
// canvas groups above it; the navigation record and the sprite state.
#include "Managed/UI/Tests/EventSystemTestSupport.h"

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/AnimationTriggers.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/InteropServices/Marshal.h"

using namespace ui_test;
using fake_engine::Recorder;
using MorvaEngine::Animator;
using MorvaEngine::CanvasRenderer;
using MorvaEngine::Color;
using MorvaEngine::Rect;
using MorvaEngine::Sprite;
using MorvaEngine::EventSystems::MoveDirection;
using namespace MorvaEngine::UI;

namespace ui_test
{
    // Records each shown state ("N", "H", "P", "D"; instant ones with "!") and opens the
    // protected state operations.
    class ProbeControl final : public Selectable
    {
        // Both overrides and forwarders below work on the inherited fields, so a probe runs the
        // same logic as any other selectable and only adds the record.
        QUORAX_CLASS(ProbeControl, "", "ProbeControl", Selectable)

    public:
        SelectionState Stored() { return get_currentSelectionState(); }
        // Writes the three flags straight into the base and evaluates nothing, so Stored() keeps
        // its old value until Update() or an event handler runs.
        void SetFlags(bool inside, bool down, bool selected)
        {
            isPointerInside = inside;
            isPointerDown = down;
            hasSelection = selected;
        }
        bool Inside() { return isPointerInside; }
        bool Down() { return isPointerDown; }
        bool Selected() { return hasSelection; }
        // Finds the stored state again from the flags and from the event data, if there is any.
        // Null means that the flags alone decide.
        void Update(Ref<BaseEventData> data) { UpdateSelectionState(data); }
        // Shows the state that is already stored; the table test calls Update() first for that
        // reason.
        void Reevaluate() { OnDidApplyAnimationProperties(); }
        bool PressedObsolete() { return IsPressed(nullptr); }

    protected:
        void DoStateTransition(SelectionState state, bool instant) override
        {
            static const char kLetters[] = "NHPD";
            // The state's number is the index into the letters: 0 gives "N", 2 gives "P". A value
            // outside 0 to 3 gives "?" instead of reading past the array.
            std::string shown(1, (int32_t)state >= 0 && (int32_t)state < 4 ? kLetters[(int32_t)state] : '?');
            // Recorded before the base runs, so the trace also holds transitions for which the
            // base has nothing to change, such as those of a control without a target graphic.
            EventTrace().push_back(instant ? shown + "!" : shown);
            Selectable::DoStateTransition(state, instant);
        }
    };
}

QUORAX_REGISTER_TYPE(ui_test::ProbeControl, "Assembly-CSharp.dll");

namespace
{
    const char kSetTrigger[] = "MorvaEngine.Animator::SetTriggerString(System.String)";
    const char kResetTrigger[] = "MorvaEngine.Animator::ResetTriggerString(System.String)";

    class SelectableTest : public EventSystemTest
    {
    protected:
        void SetUp() override
        {
            EventSystemTest::SetUp();
            // New objects must carry a RectTransform, because Control() fetches one from each
            // object it creates. TearDown sets this back to null.
            Engine().transformClass = ClassOf<RectTransform>();
            // World rotations (the identity); the rects stay the ones the tests set.
            fake_engine::SpatialFakes::Get().Install();
            InstallRectNatives();
            // The list of enabled selectables is static and outlives a test. A control left over
            // from another test would become a candidate in the navigation searches and would
            // spoil the check that the count falls to 0.
            Selectable::ClearAllSelectablesForTests();
        }
        void TearDown() override
        {
            // The list is emptied while the fakes are still installed, and the base fixture is
            // torn down last, in the reverse of the order in SetUp.
            Selectable::ClearAllSelectablesForTests();
            fake_engine::SpatialFakes::Get().Reset();
            Engine().transformClass = nullptr;
            EventSystemTest::TearDown();
        }
        // A control on a new object over that rect (with a canvas renderer and an image as its
        // target graphic when asked), woken and enabled.
        Ref<ProbeControl> Control(const char* name, Rect rect = Rect(0, 0, 10, 10), bool withImage = false)
        {
            Ref<GameObject> go = Engine().CreateGameObject(name);
            // The rect is in place before the control wakes. Navigation reads it as x, y, width
            // and height, so Rect(25, 10, 10, 10) has its centre at (30, 15).
            SetRect(go->GetComponent<RectTransform>(), rect);
            if (withImage)
            {
                // White is the known starting colour from which the tint test measures its fade.
                Cast<CanvasRenderer>(Engine().AddComponent(go, ClassOf<CanvasRenderer>()))->SetColor(Color::get_white());
                // The image goes on before the control, so that it is already there when the
                // control wakes and takes its target graphic.
                AddScript(go, ClassOf<Image>());
            }
            Ref<ProbeControl> control = Cast<ProbeControl>(AddScript(go, ClassOf<ProbeControl>()));
            // The messages are sent by hand in the engine's order, Awake and then OnEnable.
            // OnEnable puts the control on the static list and leaves an instant "N!" in the
            // trace, which is why tests clear the trace before they count entries.
            SendEngineMessage(control, "Awake");
            SendEngineMessage(control, "OnEnable");
            return control;
        }
        Ref<PointerEventData> Pointer(PointerEventData::InputButton which = PointerEventData::InputButton::Left)
        {
            // The event data takes the event system at construction, so a test that expects a
            // selection has to call WithEventSystem() before it builds any data.
            Ref<PointerEventData> data = New<PointerEventData>(m_System);
            data->set_button(which);
            return data;
        }
        // An empty trace gives an empty string, which equals none of the expected letters, so a
        // transition that never happened fails the comparison.
        std::string LastShown() { return EventTrace().empty() ? std::string() : EventTrace().back(); }
        static Color RendererColor(Ref<Graphic> graphic) { return graphic->get_canvasRenderer()->GetColor(); }
        static Ref<Sprite> NewSprite(const char* name) { return Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), name)); }
        void WithEventSystem() { m_System = AddEventSystem(Engine().CreateGameObject("EventSystem")); }
    };

    constexpr auto kNormal = Selectable::SelectionState::Normal;
    constexpr auto kHighlighted = Selectable::SelectionState::Highlighted;
    constexpr auto kPressed = Selectable::SelectionState::Pressed;
}

TEST_F(SelectableTest, TheShownStateFollowsTheFlagsAndTheSwitches)
{
    struct Case
    {
        // The first three are the flags as SetFlags takes them; active goes to set_enabled and
        // interactable to set_interactable.
        bool inside, down, selected, active, interactable;
        // The stored state and the shown one are checked apart, because an active control that is
        // not interactable shows "D" while its stored state stays what the flags say.
        Selectable::SelectionState stored;
        const char* shown;
    };
    // For an active control without event data, inside and down together give Pressed; otherwise
    // inside or selected gives Highlighted; otherwise it is Normal. The sixth row, down and
    // selected but not inside, therefore gives Highlighted.
    const Case cases[] = {
        { false, false, false, true, true, kNormal, "N" },
        { true, false, false, true, true, kHighlighted, "H" },
        { true, true, false, true, true, kPressed, "P" },
        { false, true, false, true, true, kNormal, "N" },  // pressed here, then moved off
        { false, false, true, true, true, kHighlighted, "H" },
        { false, true, true, true, true, kHighlighted, "H" },
        { true, true, true, true, true, kPressed, "P" },
        { true, false, false, true, false, kHighlighted, "D" },  // disabled shown, the state kept
        { true, true, true, true, false, kPressed, "D" },
        { true, true, false, false, true, kNormal, "N" },  // inactive: neither pressed nor highlighted
        { true, false, true, false, false, kNormal, "N" },  // inactive: no disabled look either
    };
    for (const Case& c : cases)
    {
        // The message prints each bool as a word, so the tenth row appears as
        // "truetruefalsefalsetrue".
        SCOPED_TRACE(testing::Message() << c.inside << c.down << c.selected << c.active << c.interactable);
        Ref<ProbeControl> control = Control("Control");
        control->set_interactable(c.interactable);
        control->set_enabled(c.active);
        // The flags are written after both switches, so whatever the switches do to the flags is
        // overwritten and the row's values are the ones evaluated.
        control->SetFlags(c.inside, c.down, c.selected);
        control->Update(nullptr);
        // Drops what enabling and the switches have shown, so that LastShown() can only be the
        // result of Reevaluate().
        EventTrace().clear();
        control->Reevaluate();
        EXPECT_EQ(control->Stored(), c.stored);
        EXPECT_EQ(LastShown(), c.shown);
        control->set_enabled(true);
        // Takes the control off the static list before the next row creates another one.
        SendEngineMessage(control, "OnDisable");
    }

    // With pointer data the press decides: released over it after pressing elsewhere, the
    // control is not highlighted.
    Ref<ProbeControl> control = Control("Pointer");
    control->SetFlags(true, false, false);
    Ref<PointerEventData> data = Pointer();
    // The pointer is inside and nothing is down, which without data would be Highlighted as in the
    // second row. The press on another object turns it into Normal.
    data->set_pointerPress(Engine().CreateGameObject("Elsewhere"));
    control->Update(data);
    EXPECT_EQ(control->Stored(), kNormal);
    data->set_pointerPress(control->get_gameObject());
    // The same flags gave Normal in the fourth row, where the data was null. Here the data says
    // that the press began on this object, and the control stays Highlighted while the pointer is
    // away.
    control->SetFlags(false, true, false);  // pressed here, held, dragged off
    control->Update(data);
    EXPECT_EQ(control->Stored(), kHighlighted);
    // No Update() follows, so the stored state is still Highlighted. IsPressed answers from the
    // inside and down flags, not from the stored state.
    control->SetFlags(true, true, false);
    EXPECT_TRUE(control->PressedObsolete());
}

TEST_F(SelectableTest, InteractableChangesClearTheSelectionAndFindTheStateAgain)
{
    WithEventSystem();
    Ref<ProbeControl> control = Control("Control");
    control->OnPointerEnter(Pointer());
    control->OnPointerDown(Pointer());
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), control->get_gameObject().Get()) << "the press selects";
    control->OnPointerUp(Pointer());
    // From here the trace must hold only what the interactable changes show; the size check below
    // relies on it.
    EventTrace().clear();
    control->set_interactable(false);
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), nullptr);
    EXPECT_EQ(LastShown(), "D");
    control->set_interactable(false);
    EXPECT_EQ(LastShown(), "D") << "the same value does nothing";
    EXPECT_EQ(EventTrace().size(), 1u) << "the deselect's evaluation shows nothing while not interactable";
    // OnPointerEnter was never followed by an exit, so the inside flag is still set and gives
    // Highlighted. The selection was cleared and does not come back.
    control->set_interactable(true);
    EXPECT_EQ(LastShown(), "H") << "the pointer is still inside";
    EXPECT_EQ(control->Stored(), kHighlighted);

    // A control that navigates nowhere is not selected by a press.
    Ref<ProbeControl> fixed = Control("Fixed");
    // The record is changed in a local copy and takes effect only when it is handed back through
    // set_navigation.
    Navigation none = fixed->get_navigation();
    none.set_mode(Navigation::Mode::None);
    fixed->set_navigation(none);
    fixed->OnPointerDown(Pointer());
    // The first control's selection was already cleared by its switch to not interactable, so null
    // here means that this press selected nothing. The press itself is still noted, as the down
    // flag shows.
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), nullptr);
    EXPECT_TRUE(fixed->Down());
}

TEST_F(SelectableTest, DisablingClearsEveryFlagAndOnlyTheLeftButtonCounts)
{
    Ref<ProbeControl> control = Control("Control");
    for (PointerEventData::InputButton other : { PointerEventData::InputButton::Right, PointerEventData::InputButton::Middle })
    {
        EventTrace().clear();
        control->OnPointerDown(Pointer(other));
        control->OnPointerUp(Pointer(other));
        EXPECT_FALSE(control->Down());
        // The other buttons do not even cause an evaluation: the trace stays empty, not merely
        // unchanged in its last entry.
        EXPECT_TRUE(EventTrace().empty());
    }
    control->OnPointerEnter(Pointer());
    control->OnPointerDown(Pointer());
    // Sets the selected flag directly, without an event system. With all three flags set, Pressed
    // wins over Highlighted.
    control->OnSelect(nullptr);
    EXPECT_EQ(control->Stored(), kPressed);
    control->OnPointerUp(Pointer(PointerEventData::InputButton::Right));
    EXPECT_TRUE(control->Down()) << "a right release does not end a left press";
    SendEngineMessage(control, "OnDisable");
    EXPECT_FALSE(control->Inside() || control->Down() || control->Selected());
    // Disabling also removes the control from the static list, which held nothing else because
    // SetUp emptied it.
    EXPECT_EQ(Selectable::get_allSelectables()->get_Count(), 0);
    EventTrace().clear();
    SendEngineMessage(control, "OnEnable");
    EXPECT_EQ(control->Stored(), kNormal);
    // The old flags were cleared on disabling, so the control comes back as Normal, and at once
    // rather than by a fade.
    EXPECT_EQ(LastShown(), "N!");
}

TEST_F(SelectableTest, AutomaticNavigationPicksTheClosestAheadAndTheEarlierOnATie)
{
    // Positions are world positions: the fake maps every point to itself.
    Ref<ProbeControl> start = Control("Start", Rect(0, 0, 10, 10));  // right edge at x 10, centre y 5
    EXPECT_EQ(start->get_navigation().get_mode(), Navigation::Mode::Automatic);
    EXPECT_EQ(start->get_navigation().get_selectOnLeft().Get(), nullptr);
    EXPECT_EQ(start->FindSelectableOnRight().Get(), nullptr) << "alone";

    // The search to the right starts at (10, 5). The way to this centre is (0, 20), which has no
    // part along the direction (1, 0), and a candidate needs a positive one.
    Ref<ProbeControl> beside = Control("Beside", Rect(5, 20, 10, 10));  // centre (10, 25): d = 0
    Ref<ProbeControl> behind = Control("Behind", Rect(-30, 0, 10, 10));
    EXPECT_EQ(start->FindSelectableOnRight().Get(), nullptr) << "beside or behind is never chosen";
    // The search to the left starts at (0, 5). The way to Behind's centre (-25, 5) is (-25, 0),
    // which lies 25 ahead; Beside lies 10 the other way and drops out.
    EXPECT_EQ(start->FindSelectableOnLeft().Get(), behind.Get());

    // Two at the same score (mirrored about the ray): the one enabled first.
    Ref<ProbeControl> upper = Control("Upper", Rect(25, 10, 10, 10));  // centre (30, 15)
    // From (10, 5) the ways are (20, 10) to Upper and (20, -10) to Lower: equally long and equally
    // far ahead, so only the order in the list can decide.
    Ref<ProbeControl> lower = Control("Lower", Rect(25, -10, 10, 10));  // centre (30, -5)
    EXPECT_EQ(start->FindSelectableOnRight().Get(), upper.Get());
    // Disabling takes Upper off the list and enabling appends it again, which reverses the order
    // of the two and so the choice between them.
    SendEngineMessage(upper, "OnDisable");
    SendEngineMessage(upper, "OnEnable");  // now enabled after the lower one
    EXPECT_EQ(start->FindSelectableOnRight().Get(), lower.Get());

    // Closer along the direction beats farther; non-interactable and non-navigable ones are skipped.
    Ref<ProbeControl> near = Control("Near", Rect(15, 0, 10, 10));
    // Near's centre is (20, 5), so the way is (10, 0), straight ahead and shorter than the (20,
    // -10) to Lower. It wins although it was enabled last.
    EXPECT_EQ(start->FindSelectableOnRight().Get(), near.Get());
    near->set_interactable(false);
    EXPECT_EQ(start->FindSelectableOnRight().Get(), lower.Get());
    Navigation none = lower->get_navigation();
    none.set_mode(Navigation::Mode::None);
    // Mode None also removes a control as a target for others, not only as a starting point. With
    // Near and Lower both out, Upper is left.
    lower->set_navigation(none);
    EXPECT_EQ(start->FindSelectableOnRight().Get(), upper.Get());

    // One axis only: a horizontal control does not search up or down.
    Navigation horizontal = start->get_navigation();
    horizontal.set_mode(Navigation::Mode::Horizontal);
    start->set_navigation(horizontal);
    // Beside would qualify: from the top edge (5, 10) the way to its centre (10, 25) is (5, 15),
    // which leads upward. The null comes from the mode, not from a lack of candidates.
    EXPECT_EQ(start->FindSelectableOnUp().Get(), nullptr);
    EXPECT_EQ(start->FindSelectableOnRight().Get(), upper.Get());

    // A move event selects what was found.
    WithEventSystem();
    Ref<AxisEventData> move = New<AxisEventData>(m_System);
    move->set_moveDir(MoveDirection::Left);
    start->OnMove(move);
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), behind->get_gameObject().Get());
    // A move without a direction leaves the selection where the previous move put it.
    move->set_moveDir(MoveDirection::None);
    start->OnMove(move);
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), behind->get_gameObject().Get());
    (void)beside;
}

TEST_F(SelectableTest, ExplicitNavigationReturnsTheStoredTargetsAsTheyAre)
{
    Ref<ProbeControl> start = Control("Start");
    Ref<ProbeControl> off = Control("Off", Rect(20, 0, 10, 10));
    // The automatic search would skip this control, so getting it back shows that an explicit
    // target is not filtered.
    off->set_interactable(false);
    // Its centre (5, 25) is straight above Start, where an automatic search upward would find it.
    // This makes the null for up mean that no search took place.
    Control("Candidate", Rect(0, 20, 10, 10));
    Navigation n{};
    n.set_mode(Navigation::Mode::Explicit);
    n.set_selectOnRight(off);
    start->set_navigation(n);
    EXPECT_EQ(start->FindSelectableOnRight().Get(), off.Get()) << "not interactable, returned all the same";
    EXPECT_EQ(start->FindSelectableOnUp().Get(), nullptr) << "no target: no search";

    // A move to a target that is not active selects nothing.
    WithEventSystem();
    // The find call hands back the stored target whatever its state; it is the move that checks
    // whether the target is active before it selects.
    off->set_enabled(false);
    Ref<AxisEventData> move = New<AxisEventData>(m_System);
    move->set_moveDir(MoveDirection::Right);
    start->OnMove(move);
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), nullptr);
}

TEST_F(SelectableTest, RecordEqualityReadsADestroyedTargetAsNoneAndTheRecordsRefuseMarshalling)
{
    EXPECT_EQ(Navigation::get_defaultNavigation().get_mode(), Navigation::Mode::Automatic);
    Navigation a{}, b{};
    a.set_mode(Navigation::Mode::Explicit);
    b.set_mode(Navigation::Mode::Explicit);
    EXPECT_TRUE(a.Equals(b));
    Ref<Selectable> gone = Ref<Selectable>::FromObject(fake_engine::NewEngineObject(ClassOf<Selectable>(), "Gone"));
    a.set_selectOnLeft(gone);
    EXPECT_FALSE(a.Equals(b));
    // The record still holds its reference to the destroyed object. Equality must therefore use
    // the engine's comparison, which treats such an object as null, and not compare the
    // references.
    fake_engine::FakeEngine::Get().Destroy(gone);
    EXPECT_TRUE(a.Equals(b)) << "a destroyed target equals none";
    b.set_mode(Navigation::Mode::Automatic);
    EXPECT_FALSE(a.Equals(b));
    // A boxed value of another type is unequal and does not raise.
    EXPECT_FALSE(a.Equals(Box(7)));

    SpriteState s{}, t{};
    Ref<Sprite> sprite = Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), "Sprite"));
    s.set_pressedSprite(sprite);
    EXPECT_FALSE(s.Equals(t));
    // The same sprite object in both records makes them equal again; the other fields are empty on
    // both sides.
    t.set_pressedSprite(sprite);
    EXPECT_TRUE(s.Equals(t));
    fake_engine::FakeEngine::Get().Destroy(sprite);
    EXPECT_TRUE(s.Equals(SpriteState{}));

    using System::Runtime::InteropServices::MarshalDirectiveException;
    // Only the left target was ever set in this record, yet the message names the up field. The
    // refusal depends on the field types, not on what the record holds.
    EXPECT_EQ("Cannot marshal field 'm_SelectOnUp' of type 'Navigation': Reference type field marshaling is not supported.",
              RaisedMessage<MarshalDirectiveException>([&] { MorvaEngine::Marshalling::NavigationToNative(a); }));
    EXPECT_EQ("Cannot marshal field 'm_HighlightedSprite' of type 'SpriteState': Reference type field marshaling is not supported.",
              RaisedMessage<MarshalDirectiveException>([&] { MorvaEngine::Marshalling::SpriteStateToNative(s); }));
}

TEST_F(SelectableTest, TheTintFadesOverUnscaledTimeAndTheSwapShowsTheStatesSprite)
{
    Ref<ProbeControl> control = Control("Tinted", Rect(0, 0, 10, 10), true);
    Ref<Graphic> target = control->get_targetGraphic();
    // An assertion that ends the test, because the lines below read the renderer through this
    // graphic.
    ASSERT_TRUE(target.Get() != nullptr);
    ColorBlock colors = ColorBlock::get_defaultColorBlock();
    colors.set_highlightedColor(Color(0.5f, 0.25f, 1.0f, 1.0f));
    // The expected end colour is each channel times 2: (0.5, 0.25, 1, 1) becomes (1, 0.5, 2, 2).
    // Values above 1 must reach the renderer as they are.
    colors.set_colorMultiplier(2.0f);
    control->set_colors(colors);
    control->OnPointerEnter(Pointer());
    // The fade advances only when a frame is driven. Green goes from 1 to 0.5, so after the first
    // 0.05 it must lie strictly between them; the second frame brings the total to 0.1, where the
    // fade has arrived.
    CoroutineDriver::Frame(0.05f);
    EXPECT_LT(RendererColor(target).g, 0.99f) << "half way";
    EXPECT_GT(RendererColor(target).g, 0.5f);
    CoroutineDriver::Frame(0.05f);
    const Color reached = RendererColor(target);
    EXPECT_NEAR(reached.r, 1.0f, 1e-5f);
    EXPECT_NEAR(reached.g, 0.5f, 1e-5f);
    EXPECT_NEAR(reached.b, 2.0f, 1e-5f) << "colour times the multiplier, unclamped";
    EXPECT_NEAR(reached.a, 2.0f, 1e-5f) << "alpha included";
    SendEngineMessage(control, "OnDisable");
    EXPECT_EQ(RendererColor(target).r, 1.0f) << "back to white at once";

    // Sprite swap: the state's sprite as the image's override; Normal clears it.
    Ref<ProbeControl> swapped = Control("Swapped", Rect(0, 0, 10, 10), true);
    Ref<Image> image = swapped->get_image();
    swapped->set_transition(Selectable::Transition::SpriteSwap);
    SpriteState sprites{};
    Ref<Sprite> highlighted = NewSprite("Highlighted"), pressed = NewSprite("Pressed");
    sprites.set_highlightedSprite(highlighted);
    sprites.set_pressedSprite(pressed);
    swapped->set_spriteState(sprites);
    // Unlike the tint, a sprite swap needs no frame: the override is in place as soon as the
    // handler returns.
    swapped->OnPointerEnter(Pointer());
    EXPECT_EQ(image->get_overrideSprite().Get(), highlighted.Get());
    swapped->OnPointerDown(Pointer());
    EXPECT_EQ(image->get_overrideSprite().Get(), pressed.Get());
    swapped->OnPointerUp(Pointer());
    // This test adds no event system, so the press has selected nothing. A selected control would
    // stay Highlighted after the exit and keep its override.
    swapped->OnPointerExit(Pointer());
    EXPECT_EQ(image->get_overrideSprite().Get(), image->get_sprite().Get()) << "Normal: the image's own sprite";
}

TEST_F(SelectableTest, TheAnimationTransitionResetsEveryTriggerThenSetsTheStatesOne)
{
    Ref<ProbeControl> control = Control("Animated");
    // The animator is added after the control has woken, so it has to be looked up when a
    // transition needs it, not only once in Awake.
    Engine().AddComponent(control->get_gameObject(), ClassOf<Animator>());
    control->set_transition(Selectable::Transition::Animation);
    EXPECT_EQ(Recorder().Count(kSetTrigger), 0u) << "without bound playables nothing is set";
    Recorder().SetResult("MorvaEngine.Animator::get_hasBoundPlayables()", true);
    Recorder().Reset();
    // The answer is given again after Reset, so the test does not depend on whether Reset keeps
    // configured results.
    Recorder().SetResult("MorvaEngine.Animator::get_hasBoundPlayables()", true);
    control->OnPointerEnter(Pointer());
    std::vector<std::string> calls;
    // Other recorded calls are left out, and each argument text is cut after its first ", " so
    // that only the quoted trigger name remains, as in: reset "Normal".
    for (const auto& call : Recorder().All())
        if (call.name == kSetTrigger || call.name == kResetTrigger)
            calls.push_back((call.name == kSetTrigger ? "set " : "reset ") + call.args.substr(call.args.find(", ") + 2));
    // The order is part of the check. All four resets come before the set, so a trigger still
    // pending from an earlier state cannot fire along with the new one.
    EXPECT_EQ(calls, (std::vector<std::string>{ "reset \"Normal\"", "reset \"Pressed\"", "reset \"Highlighted\"", "reset \"Disabled\"",
                                                "set \"Highlighted\"" }));
    Ref<AnimationTriggers> triggers = New<AnimationTriggers>();
    triggers->set_pressedTrigger(System::String::Empty());
    control->set_animationTriggers(triggers);
    // Replacing the triggers may itself cause calls; they are dropped so that the count covers
    // only the press.
    Recorder().Reset();
    Recorder().SetResult("MorvaEngine.Animator::get_hasBoundPlayables()", true);
    control->OnPointerDown(Pointer());
    EXPECT_EQ(Recorder().Count(kSetTrigger), 0u) << "an empty trigger name sets nothing";
}

TEST_F(SelectableTest, ACanvasGroupThatForbidsInteractionShowsDisabled)
{
    Ref<GameObject> panel = Engine().CreateGameObject("Panel");
    Engine().AddComponent(panel, ClassOf<MorvaEngine::CanvasGroup>());
    Ref<ProbeControl> control = Control("Control");
    // The control is moved under the group after it was enabled, and it takes the group into
    // account only when it gets the OnCanvasGroupChanged message.
    Engine().SetParent(control->get_gameObject(), panel);
    Recorder().SetResult("MorvaEngine.CanvasGroup::get_interactable()", false);
    EventTrace().clear();
    SendEngineMessage(control, "OnCanvasGroupChanged");
    // The control's own interactable switch was never touched; the group above it is enough to
    // forbid interaction.
    EXPECT_FALSE(control->IsInteractable());
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "D" }));
    SendEngineMessage(control, "OnCanvasGroupChanged");
    EXPECT_EQ(EventTrace().size(), 1u) << "no change, no transition";
    Recorder().SetResult("MorvaEngine.CanvasGroup::get_interactable()", true);
    // The group's new answer has no effect by itself. This message makes the control ask again,
    // and since the result differs from the last one it shows a transition.
    SendEngineMessage(control, "OnCanvasGroupChanged");
    EXPECT_TRUE(control->IsInteractable());
    EXPECT_EQ(LastShown(), "N");
}
