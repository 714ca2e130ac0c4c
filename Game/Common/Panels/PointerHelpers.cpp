/*
 * Moves interface elements with the pointer and forwards pointer events to callbacks. Both
 * draggable types note their sibling place in Start, raise themselves to last while dragged and
 * return to that place at the end. Each has its own Follow, and both end in MoveTo, which turns
 * the screen point into a world position. PointerEventRelay stands apart: its overrides pass one
 * callback each to Relay.
 */
#include "Game/Common/Panels/PointerHelpers.h"

#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    using MorvaEngine::RectTransform;
    using MorvaEngine::RectTransformUtility;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;

    namespace pointer_helpers
    {
        // The screen point on the rect's plane; false (and the rect untouched) when the camera
        // cannot see it there.
        void MoveTo(Ref<RectTransform> rect, Vector2 screenPoint, Ref<PointerEventData> eventData)
        {
            // Filled in by the conversion and read only when that succeeds, so a failed conversion
            // never moves the element.
            Vector3 world;
            if (RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, screenPoint, eventData->get_enterEventCamera(), world))
                rect->set_position(world);
        }
    }

    // Read once, so a later reordering of the siblings is not noticed: an item that started at
    // place 2 returns to place 2 after every drag.
    void DraggableItem::Start() { siblingIndex = get_transform()->GetSiblingIndex(); }

    void DraggableItem::Follow(Ref<PointerEventData> eventData)
    {
        pointer_helpers::MoveTo(Cast<RectTransform>(get_transform()), eventData->get_position(), eventData);
    }

    void DraggableItem::OnBeginDrag(Ref<PointerEventData> eventData)
    {
        // Has to come before Follow, which overwrites the position the listener is meant to
        // receive.
        if (onDragStart)
            onDragStart->Invoke(get_transform()->get_position());
        Follow(eventData);
        get_transform()->SetAsLastSibling();
    }

    void DraggableItem::OnDrag(Ref<PointerEventData> eventData) { Follow(eventData); }

    void DraggableItem::OnEndDrag(Ref<PointerEventData> eventData)
    {
        Follow(eventData);
        // Runs after the last move but before the sibling place is restored, so the listener sees
        // the item at its drop position and still last. If it gives the item a new parent, the old
        // index is applied under that parent.
        if (onDragEnd)
            onDragEnd->Invoke(Cast<RectTransform>(get_transform()));
        get_transform()->SetSiblingIndex(siblingIndex);
    }

    void ScreenDraggable::Start()
    {
        // A rect that is already assigned is kept, so the element that moves can differ from the
        // one whose sibling place changes.
        if (!rect)
            rect = As<RectTransform>(get_transform());
        siblingIndex = get_transform()->GetSiblingIndex();
    }

    void ScreenDraggable::Follow(Ref<PointerEventData> eventData)
    {
        const Vector2 p = eventData->get_position();
        // On a screen 1920 wide, x = -40 becomes 0 and x = 2000 becomes 1920, so the dragged point
        // stops at the edge. Only that point is limited; parts of the element can still reach
        // outside.
        const Vector2 clamped(MorvaEngine::Mathf::Clamp(p.x, 0.0f, (float)MorvaEngine::Screen::get_width()),
                              MorvaEngine::Mathf::Clamp(p.y, 0.0f, (float)MorvaEngine::Screen::get_height()));
        pointer_helpers::MoveTo(rect, clamped, eventData);
    }

    void ScreenDraggable::OnDrag(Ref<PointerEventData> eventData)
    {
        // There is no begin-drag handler here, so the first drag event does its work, and the flag
        // keeps the raise to once per drag.
        if (!dragging)
        {
            dragging = true;
            get_transform()->SetAsLastSibling();
        }
        Follow(eventData);
    }

    void ScreenDraggable::OnEndDrag(Ref<PointerEventData> eventData)
    {
        // An end without a preceding drag event changes neither position nor sibling order.
        if (!dragging)
            return;
        Follow(eventData);
        dragging = false;
        get_transform()->SetSiblingIndex(siblingIndex);
    }

    Ref<PointerEventRelay> PointerEventRelay::Get(Ref<MorvaEngine::GameObject> go)
    {
        // Callers asking for the same object share one relay, so assigning a callback field
        // replaces what an earlier caller put there.
        Ref<PointerEventRelay> relay = go->GetComponent<PointerEventRelay>();
        if (relay)
            return relay;
        return go->AddComponent<PointerEventRelay>();
    }

    void PointerEventRelay::Relay(Ref<GameObjectCallback> callback)
    {
        // Unassigned callbacks are skipped, so a screen sets only those it needs. The event data
        // is not passed on.
        if (callback)
            callback->Invoke(get_gameObject());
    }
}

QUORAX_REGISTER(game::DraggableItem, game::kGameImage)
{
    QUORAX_FIELD(onDragStart);
    QUORAX_FIELD(onDragEnd);
    QUORAX_FIELD(siblingIndex);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnBeginDrag);
    QUORAX_METHOD(OnDrag);
    QUORAX_METHOD(OnEndDrag);
}

QUORAX_REGISTER(game::ScreenDraggable, game::kGameImage)
{
    QUORAX_FIELD(siblingIndex);
    QUORAX_FIELD(rect);
    QUORAX_FIELD(dragging);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDrag);
    QUORAX_METHOD(OnEndDrag);
}

QUORAX_REGISTER(game::GameObjectCallback, game::kGameImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(game::PointerEventRelay, game::kGameImage)
{
    QUORAX_FIELD(onEvent1);
    QUORAX_FIELD(onEvent2);
    QUORAX_FIELD(onEvent3);
    QUORAX_FIELD(onEvent4);
    QUORAX_FIELD(onEvent5);
    QUORAX_FIELD(onEvent6);
    QUORAX_FIELD(onEvent7);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Get);
    QUORAX_METHOD(OnPointerDown);
    QUORAX_METHOD(OnPointerUp);
    QUORAX_METHOD(OnPointerClick);
    QUORAX_METHOD(OnPointerEnter);
    QUORAX_METHOD(OnPointerExit);
    QUORAX_METHOD(OnSelect);
    QUORAX_METHOD(OnUpdateSelected);
}

// Both methods forward to inherited members of the input field, Append and OnFocus, and add no
// state of their own.
QUORAX_REGISTER(game::InputFieldEx, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AppendChar);
    QUORAX_METHOD(SelectAllText);
}
