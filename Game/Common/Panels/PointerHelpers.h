#pragma once
// [SECTION] Small pointer and text-input helpers that screens attach to their objects. Every
// pointer position is a screen point turned into a world point on the element's own rect
// plane, seen by the camera of the event's current raycast module (none without one); when
// that fails the element stays where it is.
//   - DraggableItem: follows the pointer while dragged, drawn last meanwhile and put back in
//     its sibling place afterwards; onDragStart gets the world position before the move,
//     onDragEnd the rect transform (both may be null).
//   - ScreenDraggable: the same without callbacks, the pointer clamped to the screen.
//   - PointerEventRelay: seven event-trigger entry points as seven callbacks that get the
//     relay's game object: 1 pointer down, 2 pointer up, 3 click, 4 enter, 5 exit, 6 select,
//     7 update selected. Get answers an object's live relay or adds one.
//   - InputFieldEx: the input field with AppendChar (one character through the field's own
//     append step: validation, limit and line type apply as typed) and SelectAllText.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Managed/UI/EventSystems/EventTrigger.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    using MorvaEngine::EventSystems::PointerEventData;

    class DraggableItem final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DraggableItem, "", "DraggableItem", MorvaEngine::ManagedBehaviour, MorvaEngine::EventSystems::IBeginDragHandler,
                     MorvaEngine::EventSystems::IDragHandler, MorvaEngine::EventSystems::IEndDragHandler)

    public:
        DraggableItem() {}
        void Start();
        void OnBeginDrag(Ref<PointerEventData> eventData);
        void OnDrag(Ref<PointerEventData> eventData);
        void OnEndDrag(Ref<PointerEventData> eventData);

        Ref<System::Action<MorvaEngine::Vector3>> onDragStart;
        Ref<System::Action<Ref<MorvaEngine::RectTransform>>> onDragEnd;
        int32_t siblingIndex;

    private:
        void Follow(Ref<PointerEventData> eventData);
    };

    class ScreenDraggable final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ScreenDraggable, "", "ScreenDraggable", MorvaEngine::ManagedBehaviour, MorvaEngine::EventSystems::IDragHandler,
                     MorvaEngine::EventSystems::IEndDragHandler)

    public:
        ScreenDraggable() { siblingIndex = -1; }
        void Start();
        void OnDrag(Ref<PointerEventData> eventData);
        void OnEndDrag(Ref<PointerEventData> eventData);

        int32_t siblingIndex;
        Ref<MorvaEngine::RectTransform> rect;
        bool dragging;

    private:
        void Follow(Ref<PointerEventData> eventData);
    };

    // (the relay's game object) -> nothing.
    class GameObjectCallback final : public System::MulticastDelegate,
                                     public quorax::DelegateType<GameObjectCallback, void(Ref<MorvaEngine::GameObject>)>
    {
        QUORAX_CLASS(GameObjectCallback, "", "GameObjectCallback", System::MulticastDelegate)
    };

    class PointerEventRelay final : public MorvaEngine::EventSystems::EventTrigger
    {
        QUORAX_CLASS(PointerEventRelay, "", "PointerEventRelay", MorvaEngine::EventSystems::EventTrigger)

    public:
        using BaseEventData = MorvaEngine::EventSystems::BaseEventData;
        PointerEventRelay() {}
        static Ref<PointerEventRelay> Get(Ref<MorvaEngine::GameObject> go);

        void OnPointerDown(Ref<PointerEventData>) override { Relay(onEvent1); }
        void OnPointerUp(Ref<PointerEventData>) override { Relay(onEvent2); }
        void OnPointerClick(Ref<PointerEventData>) override { Relay(onEvent3); }
        void OnPointerEnter(Ref<PointerEventData>) override { Relay(onEvent4); }
        void OnPointerExit(Ref<PointerEventData>) override { Relay(onEvent5); }
        void OnSelect(Ref<BaseEventData>) override { Relay(onEvent6); }
        void OnUpdateSelected(Ref<BaseEventData>) override { Relay(onEvent7); }

        Ref<GameObjectCallback> onEvent1;
        Ref<GameObjectCallback> onEvent2;
        Ref<GameObjectCallback> onEvent3;
        Ref<GameObjectCallback> onEvent4;
        Ref<GameObjectCallback> onEvent5;
        Ref<GameObjectCallback> onEvent6;
        Ref<GameObjectCallback> onEvent7;

    private:
        void Relay(Ref<GameObjectCallback> callback);
    };

    class InputFieldEx final : public MorvaEngine::UI::InputField
    {
        QUORAX_CLASS(InputFieldEx, "", "InputFieldEx", MorvaEngine::UI::InputField)

    public:
        InputFieldEx() : InputField() {}
        void AppendChar(char16_t c) { Append(c); }
        void SelectAllText() { OnFocus(); }
    };
}
