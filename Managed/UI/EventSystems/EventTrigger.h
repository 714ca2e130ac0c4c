#pragma once
// [SECTION] MorvaEngine.EventSystems.EventTrigger: a component that handles all seventeen event
// kinds and runs, for each event it receives, the callbacks of its entries for that kind, in
// list order. It takes every kind, so on its object presses, drops, scrolls and exits stop
// bubbling and the object becomes the press and drag target, entries or not. Game listeners
// derive from it and override the handlers; the interface tables come with the base.
//   Ref<EventTrigger::Entry> entry = New<EventTrigger::Entry>();   // answers PointerClick
//   entry->callback->AddListener(MorvaAction<Ref<BaseEventData>>::Bind<&Panel::OnTap>(panel));
//   trigger->get_triggers()->Add(entry);
// Main thread only.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine::EventSystems
{
    // The stored numbering: not the dispatcher's order of the kinds.
    enum class EventTriggerType : int32_t
    {
        PointerEnter = 0,
        PointerExit = 1,
        PointerDown = 2,
        PointerUp = 3,
        PointerClick = 4,
        Drag = 5,
        Drop = 6,
        Scroll = 7,
        UpdateSelected = 8,
        Select = 9,
        Deselect = 10,
        Move = 11,
        InitializePotentialDrag = 12,
        BeginDrag = 13,
        EndDrag = 14,
        Submit = 15,
        Cancel = 16,
    };
    QUORAX_ENUM(EventTriggerType, "MorvaEngine.EventSystems", "EventTriggerType")

    class EventTrigger : public ManagedBehaviour
    {
        QUORAX_CLASS(EventTrigger, "MorvaEngine.EventSystems", "EventTrigger", ManagedBehaviour, IPointerEnterHandler, IPointerExitHandler,
                     IPointerDownHandler, IPointerUpHandler, IPointerClickHandler, IInitializePotentialDragHandler, IBeginDragHandler,
                     IDragHandler, IEndDragHandler, IDropHandler, IScrollHandler, IUpdateSelectedHandler, ISelectHandler, IDeselectHandler,
                     IMoveHandler, ISubmitHandler, ICancelHandler)

    public:
        class TriggerEvent final : public Events::MorvaEvent<Ref<BaseEventData>>
        {
            QUORAX_CLASS(TriggerEvent, "MorvaEngine.EventSystems", "TriggerEvent", Events::MorvaEvent<Ref<BaseEventData>>)

        public:
            TriggerEvent() {}
        };

        class Entry final : public System::Object
        {
            QUORAX_CLASS(Entry, "MorvaEngine.EventSystems", "Entry", System::Object)

        public:
            Entry();

            EventTriggerType eventID;
            Ref<TriggerEvent> callback;
        };
        using EntryList = System::Collections::Generic::List<Ref<Entry>>;

        EventTrigger() {}

        // An empty list is made on first use.
        Ref<EntryList> get_triggers();
        void set_triggers(Ref<EntryList> value) { m_Delegates = value; }
        // Obsolete (an error to use): triggers.
        Ref<EntryList> get_delegates() { return get_triggers(); }
        void set_delegates(Ref<EntryList> value) { set_triggers(value); }

        // Each runs the entries of its kind.
        virtual void OnPointerEnter(Ref<PointerEventData> eventData) { Execute(EventTriggerType::PointerEnter, eventData); }
        virtual void OnPointerExit(Ref<PointerEventData> eventData) { Execute(EventTriggerType::PointerExit, eventData); }
        virtual void OnDrag(Ref<PointerEventData> eventData) { Execute(EventTriggerType::Drag, eventData); }
        virtual void OnDrop(Ref<PointerEventData> eventData) { Execute(EventTriggerType::Drop, eventData); }
        virtual void OnPointerDown(Ref<PointerEventData> eventData) { Execute(EventTriggerType::PointerDown, eventData); }
        virtual void OnPointerUp(Ref<PointerEventData> eventData) { Execute(EventTriggerType::PointerUp, eventData); }
        virtual void OnPointerClick(Ref<PointerEventData> eventData) { Execute(EventTriggerType::PointerClick, eventData); }
        virtual void OnSelect(Ref<BaseEventData> eventData) { Execute(EventTriggerType::Select, eventData); }
        virtual void OnDeselect(Ref<BaseEventData> eventData) { Execute(EventTriggerType::Deselect, eventData); }
        virtual void OnScroll(Ref<PointerEventData> eventData) { Execute(EventTriggerType::Scroll, eventData); }
        virtual void OnMove(Ref<AxisEventData> eventData) { Execute(EventTriggerType::Move, eventData); }
        virtual void OnUpdateSelected(Ref<BaseEventData> eventData) { Execute(EventTriggerType::UpdateSelected, eventData); }
        virtual void OnInitializePotentialDrag(Ref<PointerEventData> eventData) { Execute(EventTriggerType::InitializePotentialDrag, eventData); }
        virtual void OnBeginDrag(Ref<PointerEventData> eventData) { Execute(EventTriggerType::BeginDrag, eventData); }
        virtual void OnEndDrag(Ref<PointerEventData> eventData) { Execute(EventTriggerType::EndDrag, eventData); }
        virtual void OnSubmit(Ref<BaseEventData> eventData) { Execute(EventTriggerType::Submit, eventData); }
        virtual void OnCancel(Ref<BaseEventData> eventData) { Execute(EventTriggerType::Cancel, eventData); }

    private:
        // Over the entries there were when it began: one a callback adds waits for the next event.
        void Execute(EventTriggerType id, Ref<BaseEventData> eventData);

        Ref<EntryList> m_Delegates;
    };
}
