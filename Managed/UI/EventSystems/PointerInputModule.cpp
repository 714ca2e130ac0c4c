#include "Managed/UI/EventSystems/PointerInputModule.h"

#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Input/Cursor.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "Managed/UI/UITexts.h"
#include "Managed/UI/Utility/ObjectPool.h"

namespace MorvaEngine::EventSystems
{
    namespace
    {
        bool CursorLocked() { return Cursor::get_lockState() == CursorLockMode::Locked; }
    }

    PointerInputModule::MouseState::MouseState() { m_TrackedButtons = New<System::Collections::Generic::List<Ref<ButtonState>>>(); }

    bool PointerInputModule::MouseState::AnyPressesThisFrame()
    {
        for (int32_t i = 0; i < m_TrackedButtons->get_Count(); ++i)
        {
            if (m_TrackedButtons->get_Item(i)->get_eventData()->PressedThisFrame())
                return true;
        }
        return false;
    }

    bool PointerInputModule::MouseState::AnyReleasesThisFrame()
    {
        for (int32_t i = 0; i < m_TrackedButtons->get_Count(); ++i)
        {
            if (m_TrackedButtons->get_Item(i)->get_eventData()->ReleasedThisFrame())
                return true;
        }
        return false;
    }

    Ref<PointerInputModule::ButtonState> PointerInputModule::MouseState::GetButtonState(InputButton button)
    {
        for (int32_t i = 0; i < m_TrackedButtons->get_Count(); ++i)
        {
            Ref<ButtonState> tracked = m_TrackedButtons->get_Item(i);
            if (tracked->get_button() == button)
                return tracked;
        }
        Ref<ButtonState> added = New<ButtonState>();
        added->set_button(button);
        added->set_eventData(New<MouseButtonEventData>());
        m_TrackedButtons->Add(added);
        return added;
    }

    void PointerInputModule::MouseState::SetButtonState(InputButton button, FramePressState stateForMouseButton, Ref<PointerEventData> data)
    {
        Ref<MouseButtonEventData> eventData = GetButtonState(button)->get_eventData();
        eventData->buttonState = stateForMouseButton;
        eventData->buttonData = data;
    }

    PointerInputModule::PointerInputModule()
    {
        m_PointerData = New<System::Collections::Generic::Dictionary<int32_t, Ref<PointerEventData>>>();
        m_MouseState = New<MouseState>();
    }

    bool PointerInputModule::GetPointerData(int32_t id, Ref<PointerEventData>& data, bool create)
    {
        if (m_PointerData->TryGetValue(id, data))
            return false;
        data = nullptr;
        if (!create)
            return false;
        data = New<PointerEventData>(get_eventSystem());
        data->set_pointerId(id);
        m_PointerData->Add(id, data);
        return true;
    }

    void PointerInputModule::RemovePointerData(Ref<PointerEventData> data) { m_PointerData->Remove(data->get_pointerId()); }

    void PointerInputModule::RaycastInto(Ref<PointerEventData> data)
    {
        get_eventSystem()->RaycastAll(data, m_RaycastResultCache);
        data->set_pointerCurrentRaycast(FindFirstRaycast(m_RaycastResultCache));
        m_RaycastResultCache->Clear();
    }

    Ref<PointerEventData> PointerInputModule::GetTouchPointerEventData(Touch input, bool& pressed, bool& released)
    {
        Ref<PointerEventData> data;
        const bool created = GetPointerData(input.get_fingerId(), data, true);
        data->Reset();
        pressed = created || input.get_phase() == TouchPhase::Began;
        released = input.get_phase() == TouchPhase::Canceled || input.get_phase() == TouchPhase::Ended;
        if (created)
            data->set_position(input.get_position());
        data->set_delta(pressed ? Vector2::get_zero() : input.get_position() - data->get_position());
        data->set_position(input.get_position());
        data->set_button(InputButton::Left);
        RaycastInto(data);
        return data;
    }

    void PointerInputModule::CopyFromTo(Ref<PointerEventData> from, Ref<PointerEventData> to)
    {
        to->set_position(from->get_position());
        to->set_delta(from->get_delta());
        to->set_scrollDelta(from->get_scrollDelta());
        to->set_pointerCurrentRaycast(from->get_pointerCurrentRaycast());
        to->set_pointerEnter(from->get_pointerEnter());
    }

    PointerInputModule::FramePressState PointerInputModule::StateForMouseButton(int32_t buttonId)
    {
        const bool down = get_input()->GetMouseButtonDown(buttonId);
        const bool up = get_input()->GetMouseButtonUp(buttonId);
        if (down && up)
            return FramePressState::PressedAndReleased;
        if (down)
            return FramePressState::Pressed;
        if (up)
            return FramePressState::Released;
        return FramePressState::NotChanged;
    }

    Ref<PointerInputModule::MouseState> PointerInputModule::GetMousePointerEventData(int32_t)
    {
        Ref<PointerEventData> left;
        const bool created = GetPointerData(kMouseLeftId, left, true);
        left->Reset();
        if (created)
            left->set_position(get_input()->get_mousePosition());
        const Vector2 pos = get_input()->get_mousePosition();
        if (CursorLocked())
        {
            left->set_position(Vector2(-1.0f, -1.0f));
            left->set_delta(Vector2::get_zero());
        }
        else
        {
            left->set_delta(pos - left->get_position());
            left->set_position(pos);
        }
        left->set_scrollDelta(get_input()->get_mouseScrollDelta());
        left->set_button(InputButton::Left);
        RaycastInto(left);

        Ref<PointerEventData> right;
        GetPointerData(kMouseRightId, right, true);
        CopyFromTo(left, right);
        right->set_button(InputButton::Right);
        Ref<PointerEventData> middle;
        GetPointerData(kMouseMiddleId, middle, true);
        CopyFromTo(left, middle);
        middle->set_button(InputButton::Middle);

        m_MouseState->SetButtonState(InputButton::Left, StateForMouseButton(0), left);
        m_MouseState->SetButtonState(InputButton::Right, StateForMouseButton(1), right);
        m_MouseState->SetButtonState(InputButton::Middle, StateForMouseButton(2), middle);
        return m_MouseState;
    }

    Ref<PointerEventData> PointerInputModule::GetLastPointerEventData(int32_t id)
    {
        Ref<PointerEventData> data;
        GetPointerData(id, data, false);
        return data;
    }

    bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
    {
        if (!useDragThreshold)
            return true;
        return (pressPos - currentPos).get_sqrMagnitude() >= threshold * threshold;
    }

    void PointerInputModule::ProcessMove(Ref<PointerEventData> pointerEvent)
    {
        Ref<GameObject> target = CursorLocked() ? Ref<GameObject>() : pointerEvent->get_pointerCurrentRaycast().get_gameObject();
        HandlePointerExitAndEnter(pointerEvent, target);
    }

    void PointerInputModule::ProcessDrag(Ref<PointerEventData> pointerEvent)
    {
        if (!pointerEvent->IsPointerMoving() || CursorLocked() || Object::CompareObjects(pointerEvent->get_pointerDrag(), nullptr))
            return;
        if (!pointerEvent->get_dragging())
        {
            if (!ShouldStartDrag(pointerEvent->get_pressPosition(), pointerEvent->get_position(), (float)get_eventSystem()->get_pixelDragThreshold(),
                                 pointerEvent->get_useDragThreshold()))
                return;
            ExecuteEvents::Execute<IBeginDragHandler>(pointerEvent->get_pointerDrag(), pointerEvent, ExecuteEvents::get_beginDragHandler());
            pointerEvent->set_dragging(true);
        }
        if (!Object::CompareObjects(pointerEvent->get_pointerPress(), pointerEvent->get_pointerDrag()))
        {
            ExecuteEvents::Execute<IPointerUpHandler>(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerUpHandler());
            pointerEvent->set_eligibleForClick(false);
            pointerEvent->set_pointerPress(nullptr);
            pointerEvent->set_rawPointerPress(nullptr);
        }
        ExecuteEvents::Execute<IDragHandler>(pointerEvent->get_pointerDrag(), pointerEvent, ExecuteEvents::get_dragHandler());
    }

    bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
    {
        Ref<PointerEventData> last = GetLastPointerEventData(pointerId);
        return last.Get() != nullptr && !Object::CompareObjects(last->get_pointerEnter(), nullptr);
    }

    void PointerInputModule::ClearSelection()
    {
        Ref<BaseEventData> baseEventData = GetBaseEventData();
        // A snapshot: an exit handler may touch the records.
        Ref<System::Collections::Generic::List<Ref<PointerEventData>>> records = UI::ListPool<Ref<PointerEventData>>::Get();
        for (const auto& pair : *m_PointerData)
            records->Add(pair.value);
        for (int32_t i = 0; i < records->get_Count(); ++i)
            HandlePointerExitAndEnter(records->get_Item(i), nullptr);
        UI::ListPool<Ref<PointerEventData>>::Release(records);
        m_PointerData->Clear();
        get_eventSystem()->SetSelectedGameObject(nullptr, baseEventData);
    }

    void PointerInputModule::DeselectIfSelectionChanged(Ref<GameObject> currentOverGo, Ref<BaseEventData> pointerEvent)
    {
        Ref<GameObject> selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
        if (!Object::CompareObjects(selectHandler, get_eventSystem()->get_currentSelectedGameObject()))
            get_eventSystem()->SetSelectedGameObject(nullptr, pointerEvent);
    }

    bool PointerInputModule::HandleTouches()
    {
        Ref<BaseInput> in = get_input();
        for (int32_t i = 0; i < in->get_touchCount(); ++i)
        {
            const Touch touch = in->GetTouch(i);
            if (touch.get_type() == TouchType::Indirect)
                continue;
            bool pressed = false, released = false;
            Ref<PointerEventData> pointer = GetTouchPointerEventData(touch, pressed, released);
            HandleTouchPress(pointer, pressed, released);
            if (!released)
            {
                ProcessMove(pointer);
                ProcessDrag(pointer);
            }
            else
            {
                RemovePointerData(pointer);
            }
        }
        return in->get_touchCount() > 0;
    }

    void PointerInputModule::PressPointer(Ref<PointerEventData> pointerEvent, Ref<GameObject> currentOverGo, bool hover)
    {
        pointerEvent->set_eligibleForClick(true);
        pointerEvent->set_delta(Vector2::get_zero());
        pointerEvent->set_dragging(false);
        pointerEvent->set_useDragThreshold(true);
        pointerEvent->set_pressPosition(pointerEvent->get_position());
        pointerEvent->set_pointerPressRaycast(pointerEvent->get_pointerCurrentRaycast());
        DeselectIfSelectionChanged(currentOverGo, pointerEvent);
        if (hover && !Object::CompareObjects(pointerEvent->get_pointerEnter(), currentOverGo))
        {
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
            pointerEvent->set_pointerEnter(currentOverGo);
        }
        Ref<GameObject> newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(currentOverGo, pointerEvent, ExecuteEvents::get_pointerDownHandler());
        if (Object::CompareObjects(newPressed, nullptr))
            newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        const float time = Time::get_unscaledTime();
        if (Object::CompareObjects(newPressed, pointerEvent->get_lastPress()))
        {
            const float diffTime = time - pointerEvent->get_clickTime();
            pointerEvent->set_clickCount(diffTime < 0.3f ? pointerEvent->get_clickCount() + 1 : 1);
            pointerEvent->set_clickTime(time);
        }
        else
        {
            pointerEvent->set_clickCount(1);
        }
        pointerEvent->set_pointerPress(newPressed);
        pointerEvent->set_rawPointerPress(currentOverGo);
        pointerEvent->set_clickTime(time);
        pointerEvent->set_pointerDrag(ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo));
        if (!Object::CompareObjects(pointerEvent->get_pointerDrag(), nullptr))
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(pointerEvent->get_pointerDrag(), pointerEvent,
                                                                    ExecuteEvents::get_initializePotentialDragHandler());
    }

    void PointerInputModule::ReleasePointer(Ref<PointerEventData> pointerEvent, Ref<GameObject> currentOverGo)
    {
        ExecuteEvents::Execute<IPointerUpHandler>(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerUpHandler());
        Ref<GameObject> clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        const bool dragging = !Object::CompareObjects(pointerEvent->get_pointerDrag(), nullptr) && pointerEvent->get_dragging();
        if (Object::CompareObjects(pointerEvent->get_pointerPress(), clickHandler) && pointerEvent->get_eligibleForClick())
            ExecuteEvents::Execute<IPointerClickHandler>(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerClickHandler());
        else if (dragging)
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(currentOverGo, pointerEvent, ExecuteEvents::get_dropHandler());
        pointerEvent->set_eligibleForClick(false);
        pointerEvent->set_pointerPress(nullptr);
        pointerEvent->set_rawPointerPress(nullptr);
        if (dragging)
            ExecuteEvents::Execute<IEndDragHandler>(pointerEvent->get_pointerDrag(), pointerEvent, ExecuteEvents::get_endDragHandler());
        pointerEvent->set_dragging(false);
        pointerEvent->set_pointerDrag(nullptr);
    }

    void PointerInputModule::HandleTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released)
    {
        Ref<GameObject> currentOverGo = pointerEvent->get_pointerCurrentRaycast().get_gameObject();
        if (pressed)
            PressPointer(pointerEvent, currentOverGo, true);
        if (released)
        {
            ReleasePointer(pointerEvent, currentOverGo);
            ExecuteEvents::ExecuteHierarchy<IPointerExitHandler>(pointerEvent->get_pointerEnter(), pointerEvent, ExecuteEvents::get_pointerExitHandler());
            pointerEvent->set_pointerEnter(nullptr);
        }
    }

    Ref<System::String> PointerInputModule::ToString()
    {
        Ref<Array<Ref<System::Object>>> head = Array<Ref<System::Object>>::New(1);
        head->at(0) = GetType()->get_Name();
        Ref<System::String> text = System::String::Format(UI::UITexts::PointerModuleText(), head);
        for (const auto& pair : *m_PointerData)
        {
            if (pair.value.Get() == nullptr)
                continue;
            text = System::String::Concat(text, System::String::Format(UI::UITexts::PointerRecordText(), Box(pair.key), Ref<System::Object>(pair.value->ToString())));
        }
        return text;
    }
}

QUORAX_REGISTER(MorvaEngine::EventSystems::PointerInputModule::MouseButtonEventData, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(buttonState);
    QUORAX_FIELD(buttonData);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(PressedThisFrame);
    QUORAX_METHOD(ReleasedThisFrame);
}

QUORAX_REGISTER(MorvaEngine::EventSystems::PointerInputModule::ButtonState, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Button, QUORAX_PRIVATE);
    QUORAX_FIELD(m_EventData, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_eventData);
    QUORAX_METHOD(set_eventData);
    QUORAX_METHOD(get_button);
    QUORAX_METHOD(set_button);
}

QUORAX_REGISTER(MorvaEngine::EventSystems::PointerInputModule::MouseState, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_TrackedButtons, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AnyPressesThisFrame);
    QUORAX_METHOD(AnyReleasesThisFrame);
    QUORAX_METHOD(GetButtonState);
    QUORAX_METHOD(SetButtonState);
}

QUORAX_REGISTER(MorvaEngine::EventSystems::PointerInputModule, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(kMouseLeftId);
    QUORAX_FIELD(kMouseRightId);
    QUORAX_FIELD(kMouseMiddleId);
    QUORAX_FIELD(m_PointerData, QUORAX_PROTECTED);
    QUORAX_FIELD(m_MouseState, QUORAX_PRIVATE);
    QUORAX_METHOD(IsPointerOverGameObject);
    QUORAX_METHOD(ToString);
    QUORAX_OVERLOAD(GetMousePointerEventData, quorax::Ref<MorvaEngine::EventSystems::PointerInputModule::MouseState>(), QUORAX_PROTECTED);
    QUORAX_OVERLOAD(GetMousePointerEventData, quorax::Ref<MorvaEngine::EventSystems::PointerInputModule::MouseState>(int32_t), QUORAX_PROTECTED);
    QUORAX_METHOD(ProcessMove, QUORAX_PROTECTED);
    QUORAX_METHOD(ProcessDrag, QUORAX_PROTECTED);
    QUORAX_METHOD(GetPointerData, QUORAX_PROTECTED);
    QUORAX_METHOD(RemovePointerData, QUORAX_PROTECTED);
    QUORAX_METHOD(GetTouchPointerEventData, QUORAX_PROTECTED);
    QUORAX_METHOD(CopyFromTo, QUORAX_PROTECTED);
    QUORAX_METHOD(StateForMouseButton, QUORAX_PROTECTED);
    QUORAX_METHOD(GetLastPointerEventData, QUORAX_PROTECTED);
    QUORAX_METHOD(ShouldStartDrag, QUORAX_PROTECTED);
    QUORAX_METHOD(ClearSelection, QUORAX_PROTECTED);
    QUORAX_METHOD(DeselectIfSelectionChanged, QUORAX_PROTECTED);
    QUORAX_NESTED(MorvaEngine::EventSystems::PointerInputModule::ButtonState);
    QUORAX_NESTED(MorvaEngine::EventSystems::PointerInputModule::MouseButtonEventData);
    QUORAX_NESTED(MorvaEngine::EventSystems::PointerInputModule::MouseState);
}
