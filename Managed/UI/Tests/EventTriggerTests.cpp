// The event trigger: its entries per kind in list order, the seventeen handlers and their
// numbers, a trigger taking a bubbling press, entries added while an event runs, and a game
// listener derived from it.
#include "Managed/UI/Tests/EventSystemTestSupport.h"

#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/UI/EventSystems/EventTrigger.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

using namespace ui_test;
using MorvaEngine::Rect;
using MorvaEngine::TouchPhase;
using MorvaEngine::Events::MorvaAction;
using MorvaEngine::EventSystems::EventTrigger;
using MorvaEngine::EventSystems::EventTriggerType;

namespace ui_test
{
    // A callback target that notes its number ("<number>").
    class EntryProbe final : public System::Object
    {
        QUORAX_CLASS(EntryProbe, "", "EntryProbe", System::Object)

    public:
        EntryProbe() {}
        // The event data is not looked at; only the fact and the order of the call are recorded.
        void Note(Ref<BaseEventData>) { EventTrace().push_back(std::to_string(number)); }
        // Appends an entry of its own kind to the trigger it serves.
        void Grow(Ref<BaseEventData> data)
        {
            // Noted before the list grows, so the entry's own number appears in the trace even if
            // the append had an effect on the running event.
            Note(data);
            Ref<EventTrigger::Entry> added = New<EventTrigger::Entry>();
            // The kind is fixed, so this fits a probe that itself sits in a click entry.
            added->eventID = EventTriggerType::PointerClick;
            // Bound to Note and not to Grow, so the added entry only records the number and does
            // not add further entries when it runs.
            added->callback->AddListener(MorvaAction<Ref<BaseEventData>>::Bind<&EntryProbe::Note>(Ref<EntryProbe>(this)));
            // Appends while the trigger is going through this same list, which is the situation
            // the test for added entries needs.
            trigger->get_triggers()->Add(added);
        }
        // Set by AddEntry before the probe can be called.
        int32_t number;
        // Only Grow reads it, to find the list it extends.
        Ref<EventTrigger> trigger;
    };

    // A trigger without entries that tells which object owns the press it is released on.
    class PressProbe final : public EventTrigger
    {
        QUORAX_CLASS(PressProbe, "", "PressProbe", EventTrigger)

    public:
        // Relies on the press owner still being set while the release is delivered: the name is
        // read from it without a check.
        void OnPointerUp(Ref<PointerEventData> eventData) override
        {
            EventTrace().push_back("up:" + Utf8(eventData->get_pointerPress()->get_name()));
            EventTrigger::OnPointerUp(eventData);
        }
    };

    // A game listener: its own click first, then the entries.
    class GameListener final : public EventTrigger
    {
        QUORAX_CLASS(GameListener, "", "GameListener", EventTrigger)

    public:
        void OnPointerClick(Ref<PointerEventData> eventData) override
        {
            EventTrace().push_back("listener");
            // The base method runs the entries. An override that leaves this call out silences the
            // click entries set up on the object.
            EventTrigger::OnPointerClick(eventData);
        }
    };
}

QUORAX_REGISTER_TYPE(ui_test::EntryProbe, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::PressProbe, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::GameListener, "Assembly-CSharp.dll");

namespace
{
    // Adds helpers for building triggers. It inherits the event system fixture, so scripted
    // touches and frames are available to the tests as well.
    class EventTriggerTest : public EventSystemTest
    {
    protected:
        // The class may be one derived from EventTrigger, and the result is returned as the base
        // type so that AddEntry works with either.
        Ref<EventTrigger> AddTrigger(Ref<GameObject> go, const QuoraxClass* klass = ClassOf<EventTrigger>())
        {
            return Cast<EventTrigger>(AddScript(go, klass));
        }
        // An entry of that kind noting number.
        static Ref<EntryProbe> AddEntry(Ref<EventTrigger> trigger, EventTriggerType kind, int32_t number, bool grows = false)
        {
            // Each entry gets a probe of its own, so several entries of one kind can be told apart
            // in the trace by their numbers.
            Ref<EntryProbe> probe = New<EntryProbe>();
            probe->number = number;
            probe->trigger = trigger;
            Ref<EventTrigger::Entry> entry = New<EventTrigger::Entry>();
            entry->eventID = kind;
            if (grows)
                entry->callback->AddListener(MorvaAction<Ref<BaseEventData>>::Bind<&EntryProbe::Grow>(probe));
            else
                entry->callback->AddListener(MorvaAction<Ref<BaseEventData>>::Bind<&EntryProbe::Note>(probe));
            // Appended at the end, so the order of the AddEntry calls is the order in the list.
            trigger->get_triggers()->Add(entry);
            return probe;
        }
        using Seen = std::vector<std::string>;
    };
}

TEST_F(EventTriggerTest, ANewTriggerAndEntryStartEmptyAndAnswerClicks)
{
    Ref<EventTrigger> trigger = AddTrigger(Engine().CreateGameObject("Panel"));
    Ref<EventTrigger::EntryList> triggers = trigger->get_triggers();
    ASSERT_TRUE(triggers.Get() != nullptr);
    EXPECT_EQ(triggers->get_Count(), 0);
    // The property returns the same list each time. Code that adds to the returned list, as
    // AddEntry does, therefore changes the trigger itself.
    EXPECT_EQ(trigger->get_triggers().Get(), triggers.Get());
    EXPECT_EQ(New<EventTrigger::Entry>()->eventID, EventTriggerType::PointerClick);
    // The callback exists from the start, so a listener can be added to a new entry at once.
    EXPECT_TRUE(New<EventTrigger::Entry>()->callback.Get() != nullptr);

    // The old property is an error to use and points at the new one.
    Ref<System::Reflection::PropertyInfo> old = TypeOf<EventTrigger>()->GetProperty(Str("delegates"));
    ASSERT_TRUE(old.Get() != nullptr);
    // The attribute is read from the property's getter, not from the property. The count is
    // asserted before the cast that takes the first one.
    Ref<Array<Ref<System::Object>>> attributes = old->GetGetMethod()->GetCustomAttributes(false);
    ASSERT_EQ(attributes->get_Length(), 1);
    Ref<System::ObsoleteAttribute> obsolete = Cast<System::ObsoleteAttribute>(attributes->at(0));
    EXPECT_TRUE(obsolete->get_IsError());
    EXPECT_EQ(Utf8(obsolete->get_Message()), "Please use triggers instead (MorvaUpgradable) -> triggers");
}

// Sends each of the seventeen events to one trigger holding an entry for every kind, and requires
// that exactly the entry with the matching number answers.
TEST_F(EventTriggerTest, EachHandlerRunsTheEntriesOfItsNumber)
{
    Ref<GameObject> go = Engine().CreateGameObject("Panel");
    Ref<EventTrigger> trigger = AddTrigger(go);
    // Backwards, kind 0 sits at position 16 and kind 16 at position 0. A lookup by position would
    // be wrong everywhere but at kind 8, in the middle.
    for (int32_t kind = 16; kind >= 0; --kind)  // listed backwards: the kind decides, not the position
        AddEntry(trigger, (EventTriggerType)kind, kind);
    Ref<EventSystem> system = AddEventSystem(Engine().CreateGameObject("EventSystem"));
    // Returned as the base type that Execute takes. Each call makes new data, so no state is
    // carried from one event to the next.
    auto pointer = [system] { return Ref<BaseEventData>(New<PointerEventData>(system)); };
    auto base = [system] { return New<BaseEventData>(system); };
    using EE = ExecuteEvents;
    // In the dispatcher's order of the kinds, with the number each must fire.
    const int32_t numbers[17] = { 0, 1, 2, 3, 4, 12, 13, 5, 14, 6, 7, 8, 9, 10, 11, 15, 16 };
    for (int32_t k = 0; k < 17; ++k)
    {
        // Cleared at each step, so the check below sees this event alone.
        EventTrace().clear();
        // Each handler getter belongs to a different handler interface, so the calls are written
        // out instead of being looked up in one table.
        switch (k)
        {
            case 0: EE::Execute(go, pointer(), EE::get_pointerEnterHandler()); break;
            case 1: EE::Execute(go, pointer(), EE::get_pointerExitHandler()); break;
            case 2: EE::Execute(go, pointer(), EE::get_pointerDownHandler()); break;
            case 3: EE::Execute(go, pointer(), EE::get_pointerUpHandler()); break;
            case 4: EE::Execute(go, pointer(), EE::get_pointerClickHandler()); break;
            case 5: EE::Execute(go, pointer(), EE::get_initializePotentialDragHandler()); break;
            case 6: EE::Execute(go, pointer(), EE::get_beginDragHandler()); break;
            case 7: EE::Execute(go, pointer(), EE::get_dragHandler()); break;
            case 8: EE::Execute(go, pointer(), EE::get_endDragHandler()); break;
            case 9: EE::Execute(go, pointer(), EE::get_dropHandler()); break;
            case 10: EE::Execute(go, pointer(), EE::get_scrollHandler()); break;
            case 11: EE::Execute(go, base(), EE::get_updateSelectedHandler()); break;
            case 12: EE::Execute(go, base(), EE::get_selectHandler()); break;
            case 13: EE::Execute(go, base(), EE::get_deselectHandler()); break;
            // The move event needs axis data; plain or pointer data is rejected before the handler
            // is reached.
            case 14: EE::Execute(go, Ref<BaseEventData>(New<AxisEventData>(system)), EE::get_moveHandler()); break;
            case 15: EE::Execute(go, base(), EE::get_submitHandler()); break;
            case 16: EE::Execute(go, base(), EE::get_cancelHandler()); break;
        }
        // The trace must hold a single entry, which also proves that the sixteen others stayed
        // silent.
        EXPECT_EQ(EventTrace(), (Seen{ std::to_string(numbers[k]) })) << "kind " << k;
    }
}
// Drives a real press and release through the standalone module, with a click entry that extends
// the list while it is being run.
TEST_F(EventTriggerTest, EntriesOfOneKindRunInListOrderAndAddedOnesWaitForTheNextEvent)
{
    Ref<GameObject> host = Engine().CreateGameObject("EventSystem");
    AddStandalone(host);
    Ref<GameObject> go = Engine().CreateGameObject("Panel");
    Ref<EventTrigger> trigger = AddTrigger(go);
    AddEntry(trigger, EventTriggerType::PointerDown, 1);
    // Placed between the two press entries to show that an entry of another kind is passed over
    // without ending the run.
    AddEntry(trigger, EventTriggerType::PointerUp, 9);
    AddEntry(trigger, EventTriggerType::PointerDown, 2);
    AddEntry(trigger, EventTriggerType::PointerClick, 3, true);  // adds a click entry noting 3
    Ref<TestRaycaster> raycaster = AddRaycaster("Canvas");
    Hit(raycaster, go, 0.0f, 1);
    // The area covers 0 to 100 on both axes, so touches at (50, 50) fall inside it.
    raycaster->areas->Add(Rect(0.0f, 0.0f, 100.0f, 100.0f));
    EventTrace().clear();

    Script().touches.assign(1, MakeTouch(0, TouchPhase::Began, 50.0f, 50.0f));
    FrameAt(1.0f);
    EXPECT_EQ(EventTrace(), (Seen{ "1", "2" }));
    Script().touches.assign(1, MakeTouch(0, TouchPhase::Ended, 50.0f, 50.0f));
    FrameAt(1.1f);
    // The release runs the up entry 9 and then the click entry 3. If the entry just added took
    // part in the same event, a second 3 would follow.
    EXPECT_EQ(EventTrace(), (Seen{ "1", "2", "9", "3" }));  // the added entry waits
    // Four entries were set up and the click added the fifth.
    EXPECT_EQ(trigger->get_triggers()->get_Count(), 5);
    EventTrace().clear();
    ExecuteEvents::Execute(go, Ref<BaseEventData>(New<PointerEventData>(m_System)), ExecuteEvents::get_pointerClickHandler());
    // The first 3 is the growing entry, which now appends yet another, and the second is the one
    // added by the earlier click. The newest again stays out of the running event.
    EXPECT_EQ(EventTrace(), (Seen{ "3", "3" }));
}

// Shows that a trigger counts as a handler through its class, even with an empty entry list, and
// so becomes the owner of a press that starts on its child.
TEST_F(EventTriggerTest, ATriggerWithoutEntriesTakesAPressBubblingFromItsChild)
{
    Ref<GameObject> host = Engine().CreateGameObject("EventSystem");
    AddStandalone(host);
    Ref<GameObject> parent = Engine().CreateGameObject("Parent");
    Ref<GameObject> child = Engine().CreateGameObject("Label", parent);  // handles nothing
    AddTrigger(parent, ClassOf<PressProbe>());
    Ref<TestRaycaster> raycaster = AddRaycaster("Canvas");
    // The raycaster reports only the child, so the parent can get the press only by the walk up
    // the hierarchy.
    Hit(raycaster, child, 0.0f, 1);
    raycaster->areas->Add(Rect(0.0f, 0.0f, 100.0f, 100.0f));
    EventTrace().clear();

    Script().touches.assign(1, MakeTouch(0, TouchPhase::Began, 50.0f, 50.0f));
    FrameAt(1.0f);
    Script().touches.assign(1, MakeTouch(0, TouchPhase::Ended, 50.0f, 50.0f));
    FrameAt(1.1f);
    // The release goes to the press's owner, which is the parent, and so does the click.
    EXPECT_EQ(EventTrace(), (Seen{ "up:Parent" }));
}

// A derived class overrides one handler and must still answer all the others through the base
// class.
TEST_F(EventTriggerTest, AGameListenerDerivedFromItKeepsEveryHandler)
{
    Ref<GameObject> go = Engine().CreateGameObject("Listener");
    Ref<EventTrigger> listener = AddTrigger(go, ClassOf<GameListener>());
    AddEntry(listener, EventTriggerType::PointerClick, 4);
    AddEntry(listener, EventTriggerType::Cancel, 16);
    Ref<EventSystem> system = AddEventSystem(Engine().CreateGameObject("EventSystem"));
    EventTrace().clear();
    EXPECT_TRUE(ExecuteEvents::Execute(go, Ref<BaseEventData>(New<PointerEventData>(system)), ExecuteEvents::get_pointerClickHandler()));
    EXPECT_TRUE(ExecuteEvents::Execute(go, New<BaseEventData>(system), ExecuteEvents::get_cancelHandler()));
    // The listener has neither an override nor an entry for scrolling. It qualifies because the
    // class handles the interface, so such an object takes events it has no entry for.
    EXPECT_TRUE(ExecuteEvents::CanHandleEvent<IScrollHandler>(go));
    // The click passes through the override first and then reaches entry 4. The cancel event is
    // not overridden and goes straight to entry 16.
    EXPECT_EQ(EventTrace(), (Seen{ "listener", "4", "16" }));
}
