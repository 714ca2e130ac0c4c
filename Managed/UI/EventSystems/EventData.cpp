/*
 * Implements the out-of-line parts of the event records and registers their members with the
 * runtime's type system. The constructors set the starting state of a navigation move or a
 * pointer, and the pointer record then carries its press history and its two raycast hits from
 * event to event. Queries about the selection or the input module are forwarded to the event
 * system given at construction, and camera queries go to the raycaster stored in a hit. The text
 * methods fill argument arrays by position for format strings kept in UITexts, so array order and
 * format string have to change together.
 */
#include "Managed/UI/EventSystems/EventData.h"

#include "Managed/UI/UITexts.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

namespace MorvaEngine::EventSystems
{
    Ref<BaseInputModule> BaseEventData::get_currentInputModule() { return m_EventSystem->get_currentInputModule(); }
    Ref<GameObject> BaseEventData::get_selectedObject() { return m_EventSystem->get_currentSelectedGameObject(); }
    // Passes this record along as the event data, so the deselect and select handlers receive this
    // very object. When called from inside such a handler, the event system's selection guard
    // refuses the change and logs an error.
    void BaseEventData::set_selectedObject(Ref<GameObject> value) { m_EventSystem->SetSelectedGameObject(value, Ref<BaseEventData>(this)); }

    AxisEventData::AxisEventData(Ref<EventSystem> eventSystem) : BaseEventData(eventSystem)
    {
        m_MoveVector = Vector2::get_zero();
        // Has to be set explicitly: None is 4, while 0 is Left, so a zeroed direction would read
        // as a move to the left.
        m_MoveDir = MoveDirection::None;
    }

    bool RaycastResult::get_isValid() const
    {
        // Goes through the engine's object comparison, not a bare pointer test, so a destroyed
        // module or object makes the hit invalid although the reference is still held.
        return !Object::CompareObjects(Ref<Object>(module), nullptr) && !Object::CompareObjects(m_GameObject, nullptr);
    }

    void RaycastResult::Clear()
    {
        m_GameObject = nullptr;
        module = nullptr;
        distance = 0.0f;
        index = 0.0f;
        depth = 0;
        sortingLayer = 0;
        sortingOrder = 0;
        worldPosition = Vector3::get_zero();
        // Differs from the all-zero value, whose normal is (0, 0, 0). Telling a miss by comparing
        // fields would therefore miss one of the two forms; get_isValid rejects both.
        worldNormal = Vector3(0.0f, 1.0f, 0.0f);
        screenPosition = Vector2::get_zero();
    }

    Ref<System::String> RaycastResult::ToString() const
    {
        // Must come before the array is filled, because slots 8 and 9 call into the module.
        if (!get_isValid())
            return System::String::Empty();
        // The slot number is the argument number the format string refers to. A new value needs a
        // larger array as well as a matching placeholder; the last valid slot here is 11.
        Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(12);
        parts->at(0) = m_GameObject;
        parts->at(1) = Ref<System::Object>(module);
        parts->at(2) = Box(distance);
        parts->at(3) = Box(index);
        parts->at(4) = Box(depth);
        // The normal comes before the position here, the reverse of the field order in the struct.
        parts->at(5) = worldNormal.ToString();
        parts->at(6) = worldPosition.ToString();
        parts->at(7) = screenPosition.ToString();
        parts->at(8) = Box(module->get_sortOrderPriority());
        parts->at(9) = Box(module->get_renderOrderPriority());
        parts->at(10) = Box(sortingLayer);
        parts->at(11) = Box(sortingOrder);
        return System::String::Format(UI::UITexts::RaycastResultText(), parts);
    }

    // Leaves the object references, both raycast results and the obsolete world position and
    // normal unassigned; they keep what the allocation gave them.
    PointerEventData::PointerEventData(Ref<EventSystem> eventSystem) : BaseEventData(eventSystem)
    {
        m_EligibleForClick = false;
        m_PointerId = -1;
        m_Position = Vector2::get_zero();
        m_Delta = Vector2::get_zero();
        m_PressPosition = Vector2::get_zero();
        m_ClickTime = 0.0f;
        m_ClickCount = 0;
        m_ScrollDelta = Vector2::get_zero();
        m_UseDragThreshold = true;
        m_Dragging = false;
        m_Button = InputButton::Left;
        // Made once per record, so get_hovered has a list to return from the start, unless
        // set_hovered later stores null.
        m_Hovered = New<System::Collections::Generic::List<Ref<GameObject>>>();
    }

    void PointerEventData::set_pointerPress(Ref<GameObject> value)
    {
        // Setting A, then null, then null again leaves lastPress at A: the third call returns
        // here, where it would otherwise overwrite A with null. Pressing B after that moves the
        // null into lastPress. A destroyed press object compares equal to null, so setting null
        // over it changes neither field.
        if (Object::CompareObjects(m_PointerPress, value))
            return;
        // Saves the old object before the next line overwrites it.
        m_LastPress = m_PointerPress;
        m_PointerPress = value;
    }

    namespace
    {
        Ref<Camera> EventCameraOf(const RaycastResult& hit)
        {
            // Tests the bare reference only, unlike get_isValid, so a hit without a game object
            // still yields its raycaster's camera.
            if (hit.module.Get() == nullptr)
                return nullptr;
            return hit.module->get_eventCamera();
        }
    }

    Ref<Camera> PointerEventData::get_enterEventCamera() { return EventCameraOf(m_PointerCurrentRaycast); }
    Ref<Camera> PointerEventData::get_pressEventCamera() { return EventCameraOf(m_PointerPressRaycast); }

    Ref<System::String> PointerEventData::ToString()
    {
        // Ten slots matched by position to the format string, as in RaycastResult::ToString.
        Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(10);
        parts->at(0) = m_Position.ToString();
        parts->at(1) = m_Delta.ToString();
        parts->at(2) = Box(m_EligibleForClick);
        // The game objects go in as references, and may be null when nothing is entered, pressed
        // or dragged.
        parts->at(3) = m_PointerEnter;
        parts->at(4) = m_PointerPress;
        parts->at(5) = m_LastPress;
        parts->at(6) = m_PointerDrag;
        parts->at(7) = Box(m_UseDragThreshold);
        // An invalid hit contributes an empty string, so a pointer over nothing can still be
        // printed.
        parts->at(8) = m_PointerCurrentRaycast.ToString();
        parts->at(9) = m_PointerPressRaycast.ToString();
        return System::String::Format(UI::UITexts::PointerEventDataText(), parts);
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::EventSystems::MoveDirection, MorvaEngine::UI::kUiImage);

QUORAX_REGISTER(MorvaEngine::EventSystems::AbstractEventData, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Used, QUORAX_PROTECTED);
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Use);
    QUORAX_METHOD(get_used);
}

QUORAX_REGISTER(MorvaEngine::EventSystems::BaseEventData, MorvaEngine::UI::kUiImage)
{
    // Read-only to reflection, in keeping with the class, which assigns it only in the
    // constructor.
    QUORAX_FIELD(m_EventSystem, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_CONSTRUCTOR(quorax::Ref<MorvaEngine::EventSystems::EventSystem>);
    QUORAX_METHOD(get_currentInputModule);
    QUORAX_METHOD(get_selectedObject);
    QUORAX_METHOD(set_selectedObject);
}

QUORAX_REGISTER(MorvaEngine::EventSystems::AxisEventData, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_MoveVector, QUORAX_PRIVATE);
    QUORAX_FIELD(m_MoveDir, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(quorax::Ref<MorvaEngine::EventSystems::EventSystem>);
    QUORAX_METHOD(get_moveVector);
    QUORAX_METHOD(set_moveVector);
    QUORAX_METHOD(get_moveDir);
    QUORAX_METHOD(set_moveDir);
}

QUORAX_REGISTER(MorvaEngine::EventSystems::RaycastResult, MorvaEngine::UI::kUiImage)
{
    // Registered as private although the C++ struct leaves it public; the get_gameObject and
    // set_gameObject pair is the registered public way to it.
    QUORAX_FIELD(m_GameObject, QUORAX_PRIVATE);
    QUORAX_FIELD(module);
    QUORAX_FIELD(distance);
    QUORAX_FIELD(index);
    QUORAX_FIELD(depth);
    QUORAX_FIELD(sortingLayer);
    QUORAX_FIELD(sortingOrder);
    QUORAX_FIELD(worldPosition);
    QUORAX_FIELD(worldNormal);
    QUORAX_FIELD(screenPosition);
    QUORAX_METHOD(get_gameObject);
    QUORAX_METHOD(set_gameObject);
    QUORAX_METHOD(get_isValid);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(MorvaEngine::EventSystems::PointerEventData, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_PointerEnter, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PointerPress, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LastPress, QUORAX_PRIVATE);
    QUORAX_FIELD(m_RawPointerPress, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PointerDrag, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PointerCurrentRaycast, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PointerPressRaycast, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Hovered, QUORAX_PRIVATE);
    QUORAX_FIELD(m_EligibleForClick, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PointerId, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Position, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Delta, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PressPosition, QUORAX_PRIVATE);
    QUORAX_FIELD(m_WorldPosition, QUORAX_PRIVATE);
    QUORAX_FIELD(m_WorldNormal, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ClickTime, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ClickCount, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ScrollDelta, QUORAX_PRIVATE);
    QUORAX_FIELD(m_UseDragThreshold, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Dragging, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Button, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(quorax::Ref<MorvaEngine::EventSystems::EventSystem>);
    QUORAX_METHOD(get_pointerEnter);
    QUORAX_METHOD(set_pointerEnter);
    QUORAX_METHOD(get_pointerPress);
    QUORAX_METHOD(set_pointerPress);
    // Has no setter: lastPress changes only as a side effect of set_pointerPress.
    QUORAX_METHOD(get_lastPress);
    QUORAX_METHOD(get_rawPointerPress);
    QUORAX_METHOD(set_rawPointerPress);
    QUORAX_METHOD(get_pointerDrag);
    QUORAX_METHOD(set_pointerDrag);
    QUORAX_METHOD(get_pointerCurrentRaycast);
    QUORAX_METHOD(set_pointerCurrentRaycast);
    QUORAX_METHOD(get_pointerPressRaycast);
    QUORAX_METHOD(set_pointerPressRaycast);
    QUORAX_METHOD(get_hovered);
    QUORAX_METHOD(set_hovered);
    QUORAX_METHOD(get_eligibleForClick);
    QUORAX_METHOD(set_eligibleForClick);
    QUORAX_METHOD(get_pointerId);
    QUORAX_METHOD(set_pointerId);
    QUORAX_METHOD(get_position);
    QUORAX_METHOD(set_position);
    QUORAX_METHOD(get_delta);
    QUORAX_METHOD(set_delta);
    QUORAX_METHOD(get_pressPosition);
    QUORAX_METHOD(set_pressPosition);
    // The four obsolete accessors stay registered so that existing callers still resolve. The
    // message directs them to the raycast results, which hold a separate position and normal for
    // the current hit and the press hit.
    QUORAX_METHOD(get_worldPosition, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition"));
    QUORAX_METHOD(set_worldPosition, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition"));
    QUORAX_METHOD(get_worldNormal, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal"));
    QUORAX_METHOD(set_worldNormal, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal"));
    QUORAX_METHOD(get_clickTime);
    QUORAX_METHOD(set_clickTime);
    QUORAX_METHOD(get_clickCount);
    QUORAX_METHOD(set_clickCount);
    QUORAX_METHOD(get_scrollDelta);
    QUORAX_METHOD(set_scrollDelta);
    QUORAX_METHOD(get_useDragThreshold);
    QUORAX_METHOD(set_useDragThreshold);
    QUORAX_METHOD(get_dragging);
    QUORAX_METHOD(set_dragging);
    QUORAX_METHOD(get_button);
    QUORAX_METHOD(set_button);
    QUORAX_METHOD(IsPointerMoving);
    QUORAX_METHOD(IsScrolling);
    QUORAX_METHOD(get_enterEventCamera);
    QUORAX_METHOD(get_pressEventCamera);
    QUORAX_METHOD(ToString);
    QUORAX_NESTED(MorvaEngine::EventSystems::PointerEventData::InputButton);
    QUORAX_NESTED(MorvaEngine::EventSystems::PointerEventData::FramePressState);
}
