// The toggle and its group: the group rule and the order of the events, switching all off,
// what clicks and submits do, the checkmark's fade, membership while disabled, the lazy
// enumeration of the toggles on, and the stored fields.
#include "Managed/UI/Tests/EventSystemTestSupport.h"

#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Managed/UI/Widgets/ToggleGroup.h"

namespace toggle_tests
{

using namespace ui_test;
using MorvaEngine::CanvasRenderer;
using MorvaEngine::Color;
using MorvaEngine::Events::MorvaAction;
using namespace MorvaEngine::UI;

namespace
{
    // "A:1" toggle A heard true (test memory).
    std::vector<std::string>& Heard()
    {
        // Built on the first call and shared by every test in the process, so what one test heard
        // would still be there for the next if SetUp didn't clear it.
        static std::vector<std::string> s_Heard;
        return s_Heard;
    }

    // Two things outlive a single test: the list of heard events and Selectable's own static list.
    // SetUp empties both, and TearDown empties the second again before the base fixture takes its
    // engine down.
    class ToggleTest : public EventSystemTest
    {
    protected:
        void SetUp() override
        {
            EventSystemTest::SetUp();
            Heard().clear();
            Selectable::ClearAllSelectablesForTests();
        }
        void TearDown() override
        {
            Selectable::ClearAllSelectablesForTests();
            EventSystemTest::TearDown();
        }
        Ref<ToggleGroup> Group(bool allowSwitchOff)
        {
            Ref<ToggleGroup> group = Cast<ToggleGroup>(AddScript(Engine().CreateGameObject("Group"), ClassOf<ToggleGroup>()));
            // Set before any toggle joins, so the rule holds from the first member on.
            group->set_allowSwitchOff(allowSwitchOff);
            return group;
        }
        // An enabled toggle whose events are heard under its name, in the group when given.
        Ref<Toggle> NewToggle(const char* name, Ref<ToggleGroup> group = nullptr, bool on = false)
        {
            // The order matters. The value is set before the toggle is enabled, before it joins
            // and before anyone listens, so a new toggle's own starting value is never heard.
            // Toggles made earlier do listen already: one that is on in the same group would
            // report a 0 if the newcomer joined it on.
            Ref<GameObject> go = Engine().CreateGameObject(name);
            Ref<Toggle> toggle = Cast<Toggle>(AddScript(go, ClassOf<Toggle>()));
            toggle->set_isOn(on);
            SendEngineMessage(toggle, "OnEnable");
            if (group.Get() != nullptr)
                toggle->set_group(group);
            // name: a literal, it outlives the listener
            toggle->get_onValueChanged()->AddListener(
                MorvaAction<bool>::Create([name](bool value) { Heard().push_back(std::string(name) + ":" + (value ? "1" : "0")); }));
            return toggle;
        }
        // A checkmark graphic (its renderer starts at alpha 1) on its own object.
        Ref<Image> Checkmark()
        {
            Ref<GameObject> go = Engine().CreateGameObject("Checkmark");
            Engine().AddComponent(go, ClassOf<RectTransform>());
            Cast<CanvasRenderer>(Engine().AddComponent(go, ClassOf<CanvasRenderer>()))->SetColor(Color::get_white());
            return Cast<Image>(AddScript(go, ClassOf<Image>()));
        }
        Ref<PointerEventData> Click(PointerEventData::InputButton which = PointerEventData::InputButton::Left)
        {
            // The event data is built on m_System, so a test that clicks has to add its event
            // system first.
            Ref<PointerEventData> data = New<PointerEventData>(m_System);
            data->set_button(which);
            return data;
        }
        // Reads the canvas renderer's colour, where the fade happens, and not the colour stored on
        // the graphic.
        static float Alpha(Ref<Graphic> graphic) { return graphic->get_canvasRenderer()->GetColor().a; }
        using Seen = std::vector<std::string>;
    };
}

TEST_F(ToggleTest, AStrictGroupKeepsOneOnAndTurnsTheOthersOffFirst)
{
    // In a strict group one toggle stays on once one is on. The group enforces this when a member
    // changes, before that member's own event goes out, and the order of the heard events shows
    // it.
    Ref<ToggleGroup> group = Group(false);
    Ref<Toggle> a = NewToggle("A", group, true), b = NewToggle("B", group);
    EXPECT_TRUE(group->AnyTogglesOn());

    // With B off as well, the group would be left with nothing on, so A is put back to true before
    // its event fires. Listeners get a single \"A:1\" and never see the false in between.
    a->set_isOn(false);
    EXPECT_TRUE(a->get_isOn()) << "the only toggle on stays on";
    EXPECT_EQ(Heard(), (Seen{ "A:1" })) << "and its event still fires, with true";

    Heard().clear();
    // B tells the group first, and the group turns A off through A's own setter. A's event
    // therefore comes before B's, and a listener to B already finds A off.
    b->set_isOn(true);
    EXPECT_FALSE(a->get_isOn());
    EXPECT_EQ(Heard(), (Seen{ "A:0", "B:1" }));

    Heard().clear();
    b->set_isOn(true);
    EXPECT_TRUE(Heard().empty()) << "the same value fires nothing";

    // With the strict rule in force B would spring back on, as A did above, so the group has to
    // lift the rule while it works and put it back afterwards. A is off already and fires nothing,
    // which leaves \"B:0\" alone.
    group->SetAllTogglesOff();
    EXPECT_FALSE(a->get_isOn() || b->get_isOn());
    EXPECT_EQ(Heard(), (Seen{ "B:0" }));
    EXPECT_FALSE(group->get_allowSwitchOff()) << "restored";
    EXPECT_FALSE(group->AnyTogglesOn());

    // A group that allows it may be all off.
    Ref<ToggleGroup> loose = Group(true);
    Ref<Toggle> c = NewToggle("C", loose, true);
    Heard().clear();
    c->set_isOn(false);
    EXPECT_FALSE(c->get_isOn());
    EXPECT_EQ(Heard(), (Seen{ "C:0" }));
}

TEST_F(ToggleTest, JoiningAGroupTurnsItsOthersOffButRejoiningAfterADisableDoesNot)
{
    // Membership is a list the group keeps, separate from the group each toggle refers to.
    // Disabling takes a toggle off the list and leaves the reference; enabling puts it back on the
    // list without applying the rule again.
    Ref<ToggleGroup> group = Group(true);
    Ref<Toggle> a = NewToggle("A", group, true), b = NewToggle("B", group);
    Ref<Toggle> c = NewToggle("C", nullptr, true);
    // C's own value doesn't change when it joins, so only A is heard.
    c->set_group(group);  // new to it and on: A goes off
    EXPECT_FALSE(a->get_isOn());
    EXPECT_EQ(Heard(), (Seen{ "A:0" }));

    // Sent by hand: this takes C off the group's list, so turning B on next can't reach it.
    SendEngineMessage(c, "OnDisable");
    EXPECT_EQ(c->get_group().Get(), group.Get()) << "the group is kept";
    b->set_isOn(true);
    EXPECT_TRUE(c->get_isOn()) << "not in the list while disabled: not turned off";
    Heard().clear();
    // B and C are now both on in one group. The rule runs when a toggle is turned on or is newly
    // assigned to a group, not when it comes back from being disabled.
    SendEngineMessage(c, "OnEnable");
    EXPECT_TRUE(b->get_isOn()) << "rejoining turns nobody off";
    EXPECT_TRUE(Heard().empty());

    // The toggles on, read as the enumeration goes.
    Ref<System::Collections::Generic::IEnumerable<Ref<Toggle>>> active = group->ActiveToggles();
    // Object pointers are collected so that the comparison is by identity and not by value.
    std::vector<QuoraxObject*> seen;
    Ref<System::Collections::Generic::IEnumerator<Ref<Toggle>>> e = active->GetEnumerator();
    // MoveNext belongs to the non-generic enumerator interface, get_Current to the generic one,
    // hence the conversion on each round.
    while (Ref<System::Collections::IEnumerator>(e)->MoveNext())
        seen.push_back(e->get_Current().GetObject());
    // A is a member but off, so it is skipped. The other two come in list order, C having rejoined
    // at the end.
    EXPECT_EQ(seen, (std::vector<QuoraxObject*>{ b.GetObject(), c.GetObject() }));
    group->SetAllTogglesOff();
    // The same enumerable, obtained before everything was switched off, now yields nothing: a new
    // enumerator reads the toggles as they are, not a snapshot.
    EXPECT_FALSE(Ref<System::Collections::IEnumerator>(active->GetEnumerator())->MoveNext());

    // Leaving for no group.
    c->set_group(nullptr);
    // C is on but no longer listed, so the group counts just A and B, which are both off.
    c->set_isOn(true);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ToggleTest, ANotifyForAToggleOutsideTheGroupIsAnArgumentError)
{
    Ref<ToggleGroup> group = Group(false);
    Ref<Toggle> outsider = NewToggle("Outsider");
    // The toggle was never given a group. The message has to name it, so that the culprit can be
    // found in a scene with many toggles.
    const std::string message = RaisedMessage<System::ArgumentException>([&] { group->NotifyToggleOn(outsider); });
    EXPECT_NE(message.find("is not part of ToggleGroup"), std::string::npos) << message;
    EXPECT_NE(message.find("Outsider"), std::string::npos) << message;
    // A null toggle gets the same argument error, not a null reference error.
    Raised<System::ArgumentException>([&] { group->NotifyToggleOn(nullptr); });
}

TEST_F(ToggleTest, OnlyALeftClickOrASubmitOfAnInteractableActiveToggleFlipsIt)
{
    // Needed before the first Click or submit, since their event data is constructed with it.
    m_System = AddEventSystem(Engine().CreateGameObject("EventSystem"));
    Ref<Toggle> toggle = NewToggle("T");
    toggle->OnPointerClick(Click(PointerEventData::InputButton::Right));
    toggle->OnPointerClick(Click(PointerEventData::InputButton::Middle));
    EXPECT_FALSE(toggle->get_isOn());
    toggle->OnPointerClick(Click());
    EXPECT_TRUE(toggle->get_isOn());
    // Submit takes no button into account; it flips the value just as the left click did, here
    // back to off.
    toggle->OnSubmit(New<BaseEventData>(m_System));
    EXPECT_FALSE(toggle->get_isOn());
    EXPECT_EQ(Heard(), (Seen{ "T:1", "T:0" }));

    // The two conditions are tried one at a time: first enabled but not interactable, then
    // interactable again but disabled. Neither may change the value or add to the two events heard
    // so far.
    toggle->set_interactable(false);
    toggle->OnPointerClick(Click());
    toggle->OnSubmit(New<BaseEventData>(m_System));
    toggle->set_interactable(true);
    toggle->set_enabled(false);
    toggle->OnPointerClick(Click());
    EXPECT_FALSE(toggle->get_isOn());
    EXPECT_EQ(Heard().size(), 2u);
}

TEST_F(ToggleTest, TheCheckmarkFadesOverATenthOfASecondOrSwitchesAtOnce)
{
    Ref<Toggle> toggle = NewToggle("T");
    Ref<Image> check = Checkmark();
    // Assigned straight to the field, which by itself shows nothing; the renderer keeps its alpha
    // of 1 until Start brings it in line with the value.
    toggle->graphic = check;
    SendEngineMessage(toggle, "Start");
    EXPECT_EQ(Alpha(check), 0.0f) << "shown at once as it stands: off";

    // This only starts the fade, and the alpha is still 0 before the first driven frame. Two
    // frames of 0.05 s make up the tenth of a second: the first lands in between, the second on 1.
    toggle->set_isOn(true);
    EXPECT_EQ(Alpha(check), 0.0f);
    CoroutineDriver::Frame(0.05f);
    EXPECT_GT(Alpha(check), 0.0f);
    EXPECT_LT(Alpha(check), 1.0f);
    CoroutineDriver::Frame(0.05f);
    EXPECT_FLOAT_EQ(Alpha(check), 1.0f);

    toggle->toggleTransition = Toggle::ToggleTransition::None;
    toggle->set_isOn(false);
    EXPECT_EQ(Alpha(check), 0.0f) << "no transition: at once";

    // An animation that showed the checkmark of an off toggle: the value is taken from the
    // checkmark and set back through the toggle's own rule, so it ends off, fires and fades out.
    Heard().clear();
    // An alpha of 0.5 isn't zero, so it reads as on while the stored value is off. That
    // disagreement is what the message handler reacts to.
    check->get_canvasRenderer()->SetColor(Color(1, 1, 1, 0.5f));
    SendEngineMessage(toggle, "OnDidApplyAnimationProperties");
    EXPECT_FALSE(toggle->get_isOn());
    EXPECT_EQ(Heard(), (Seen{ "T:0" }));
    // The transition is still None from above, so the alpha drops to 0 without a frame being
    // driven.
    EXPECT_EQ(Alpha(check), 0.0f);
    Heard().clear();
    SendEngineMessage(toggle, "OnDidApplyAnimationProperties");
    EXPECT_TRUE(Heard().empty()) << "checkmark and value agree";
}

TEST_F(ToggleTest, StoredFieldsAndTheirEarlierNames)
{
    using System::Reflection::BindingFlags;
    // The lookup goes by name and needs NonPublic because the field is private. Renaming the field
    // makes it return null and fails the assertion below, which also stops the test before the
    // null is used.
    Ref<System::Reflection::FieldInfo> isOn = TypeOf<Toggle>()->GetField(Str("m_IsOn"), BindingFlags::Instance | BindingFlags::NonPublic);
    ASSERT_TRUE(isOn.Get() != nullptr);
    EXPECT_EQ(api_test::EarlierNamesOf(isOn), (std::vector<std::string>{ "m_IsActive" }));
    for (const char* field : { "toggleTransition", "graphic", "onValueChanged" })
        EXPECT_TRUE(TypeOf<Toggle>()->GetField(Str(field), BindingFlags::Instance | BindingFlags::Public).Get() != nullptr) << field;
    EXPECT_TRUE(TypeOf<ToggleGroup>()->GetField(Str("m_AllowSwitchOff"), BindingFlags::Instance | BindingFlags::NonPublic).Get() != nullptr);
    Ref<Toggle> fresh = NewToggle("Fresh");
    // NewToggle never touches the transition, so Fade is what a toggle has from its construction.
    EXPECT_EQ(fresh->toggleTransition, Toggle::ToggleTransition::Fade);
    EXPECT_FALSE(fresh->get_isOn());
}

}  // namespace toggle_tests
