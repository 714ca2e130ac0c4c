/*
 * Runs the callbacks of the entries whose kind matches a received event, and describes the trigger
 * types for reflection and serialization. Each handler method passes its own kind to Execute,
 * which gets the list through get_triggers and walks it front to back. The registrations bind C++
 * members by name, so a renamed field or handler has to be renamed there too.
 */
#include "Managed/UI/EventSystems/EventTrigger.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

namespace MorvaEngine::EventSystems
{
    // A new entry can take AddListener at once, because its callback is never null here. The kind
    // is set explicitly since the enum's zero value is PointerEnter, not PointerClick.
    EventTrigger::Entry::Entry()
    {
        eventID = EventTriggerType::PointerClick;
        callback = New<TriggerEvent>();
    }

    Ref<EventTrigger::EntryList> EventTrigger::get_triggers()
    {
        // The field is null until first use and again after set_triggers(nullptr). The new list is
        // stored, so what a caller adds to it is seen by later events.
        if (m_Delegates.Get() == nullptr)
            m_Delegates = New<EntryList>();
        return m_Delegates;
    }

    void EventTrigger::Execute(EventTriggerType id, Ref<BaseEventData> eventData)
    {
        Ref<EntryList> entries = get_triggers();
        const int32_t count = entries->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<Entry> entry = entries->get_Item(i);
            // Entries of one kind all run: with kinds Click, Drag, Click, a click invokes entries
            // 0 and 2. The callback field is public and may be null, in which case the entry is
            // skipped.
            if (entry->eventID == id && entry->callback.Get() != nullptr)
                entry->callback->Invoke(eventData);
        }
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::EventSystems::EventTriggerType, MorvaEngine::UI::kUiImage);

QUORAX_REGISTER(MorvaEngine::EventSystems::EventTrigger::TriggerEvent, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::EventSystems::EventTrigger::Entry, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(eventID);
    QUORAX_FIELD(callback);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::EventSystems::EventTrigger, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Event/Event Trigger");
    // The field is private, so SerializeField is what gets it saved, and data stored under the
    // older name "delegates" still loads into it.
    QUORAX_FIELD(m_Delegates, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "delegates"));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_triggers);
    QUORAX_METHOD(set_triggers);
    QUORAX_METHOD(get_delegates, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Please use triggers instead (MorvaUpgradable) -> triggers", true));
    QUORAX_METHOD(set_delegates, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Please use triggers instead (MorvaUpgradable) -> triggers", true));
    QUORAX_METHOD(OnPointerEnter);
    QUORAX_METHOD(OnPointerExit);
    QUORAX_METHOD(OnDrag);
    QUORAX_METHOD(OnDrop);
    QUORAX_METHOD(OnPointerDown);
    QUORAX_METHOD(OnPointerUp);
    QUORAX_METHOD(OnPointerClick);
    QUORAX_METHOD(OnSelect);
    QUORAX_METHOD(OnDeselect);
    QUORAX_METHOD(OnScroll);
    QUORAX_METHOD(OnMove);
    QUORAX_METHOD(OnUpdateSelected);
    QUORAX_METHOD(OnInitializePotentialDrag);
    QUORAX_METHOD(OnBeginDrag);
    QUORAX_METHOD(OnEndDrag);
    QUORAX_METHOD(OnSubmit);
    QUORAX_METHOD(OnCancel);
    QUORAX_METHOD(Execute, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::EventSystems::EventTrigger::TriggerEvent);
    QUORAX_NESTED(MorvaEngine::EventSystems::EventTrigger::Entry);
}
