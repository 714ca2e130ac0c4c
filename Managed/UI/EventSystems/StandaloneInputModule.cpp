#include "Managed/UI/EventSystems/StandaloneInputModule.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

namespace MorvaEngine::EventSystems
{
    StandaloneInputModule::StandaloneInputModule()
    {
        m_HorizontalAxis = QUORAX_STR("Horizontal");
        m_VerticalAxis = QUORAX_STR("Vertical");
        m_SubmitButton = QUORAX_STR("Submit");
        m_CancelButton = QUORAX_STR("Cancel");
        m_InputActionsPerSecond = 10.0f;
        m_RepeatDelay = 0.5f;
    }

    bool StandaloneInputModule::ShouldIgnoreEventsOnNoFocus()
    {
        const int32_t family = SystemInfo::get_operatingSystemFamily();
        return get_eventSystem()->get_isPaused() && family >= 1 && family <= 3;
    }

    void StandaloneInputModule::UpdateModule()
    {
        if (ShouldIgnoreEventsOnNoFocus())
            return;
        m_LastMousePosition = m_MousePosition;
        m_MousePosition = get_input()->get_mousePosition();
    }

    bool StandaloneInputModule::IsModuleSupported() { return m_ForceModuleActive || get_input()->get_mousePresent() || get_input()->get_touchSupported(); }

    bool StandaloneInputModule::ShouldActivateModule()
    {
        if (!BaseInputModule::ShouldActivateModule())
            return false;
        Ref<BaseInput> in = get_input();
        bool activate = m_ForceModuleActive;
        activate |= in->GetButtonDown(m_SubmitButton);
        activate |= in->GetButtonDown(m_CancelButton);
        activate |= !Mathf::Approximately(in->GetAxisRaw(m_HorizontalAxis), 0.0f);
        activate |= !Mathf::Approximately(in->GetAxisRaw(m_VerticalAxis), 0.0f);
        activate |= (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0.0f;
        activate |= in->GetMouseButtonDown(0);
        activate |= in->get_touchCount() > 0;
        return activate;
    }

    void StandaloneInputModule::ActivateModule()
    {
        if (ShouldIgnoreEventsOnNoFocus())
            return;
        BaseInputModule::ActivateModule();
        m_MousePosition = get_input()->get_mousePosition();
        m_LastMousePosition = m_MousePosition;
        Ref<GameObject> toSelect = get_eventSystem()->get_currentSelectedGameObject();
        if (Object::CompareObjects(toSelect, nullptr))
            toSelect = get_eventSystem()->get_firstSelectedGameObject();
        get_eventSystem()->SetSelectedGameObject(toSelect, GetBaseEventData());
    }

    void StandaloneInputModule::DeactivateModule()
    {
        BaseInputModule::DeactivateModule();
        ClearSelection();
    }

    void StandaloneInputModule::Process()
    {
        if (ShouldIgnoreEventsOnNoFocus())
            return;
        bool usedEvent = SendUpdateEventToSelectedObject();
        if (get_eventSystem()->get_sendNavigationEvents())
        {
            if (!usedEvent)
                usedEvent |= SendMoveEventToSelectedObject();
            if (!usedEvent)
                SendSubmitEventToSelectedObject();
        }
        if (!ProcessTouchEvents() && get_input()->get_mousePresent())
            ProcessMouseEvent();
    }

    bool StandaloneInputModule::SendUpdateEventToSelectedObject()
    {
        Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
        if (Object::CompareObjects(selected, nullptr))
            return false;
        Ref<BaseEventData> data = GetBaseEventData();
        ExecuteEvents::Execute<IUpdateSelectedHandler>(selected, data, ExecuteEvents::get_updateSelectedHandler());
        return data->get_used();
    }

    Vector2 StandaloneInputModule::GetRawMoveVector()
    {
        Ref<BaseInput> in = get_input();
        Vector2 move(in->GetAxisRaw(m_HorizontalAxis), in->GetAxisRaw(m_VerticalAxis));
        if (in->GetButtonDown(m_HorizontalAxis))
        {
            if (move.x < 0.0f)
                move.x = -1.0f;
            if (move.x > 0.0f)
                move.x = 1.0f;
        }
        if (in->GetButtonDown(m_VerticalAxis))
        {
            if (move.y < 0.0f)
                move.y = -1.0f;
            if (move.y > 0.0f)
                move.y = 1.0f;
        }
        return move;
    }

    bool StandaloneInputModule::SendMoveEventToSelectedObject()
    {
        const float time = Time::get_unscaledTime();
        const Vector2 movement = GetRawMoveVector();
        if (Mathf::Approximately(movement.x, 0.0f) && Mathf::Approximately(movement.y, 0.0f))
        {
            m_ConsecutiveMoveCount = 0;
            return false;
        }
        bool allow = get_input()->GetButtonDown(m_HorizontalAxis) || get_input()->GetButtonDown(m_VerticalAxis);
        const bool similarDir = movement.x * m_LastMoveVector.x + movement.y * m_LastMoveVector.y > 0.0f;
        if (!allow)
        {
            if (similarDir && m_ConsecutiveMoveCount == 1)
                allow = time > m_PrevActionTime + m_RepeatDelay;
            else
                allow = time > m_PrevActionTime + 1.0f / m_InputActionsPerSecond;
        }
        if (!allow)
            return false;
        Ref<AxisEventData> axisData = GetAxisEventData(movement.x, movement.y, 0.6f);
        if (axisData->get_moveDir() != MoveDirection::None)
        {
            ExecuteEvents::Execute<IMoveHandler>(get_eventSystem()->get_currentSelectedGameObject(), axisData, ExecuteEvents::get_moveHandler());
            if (!similarDir)
                m_ConsecutiveMoveCount = 0;
            m_ConsecutiveMoveCount++;
            m_PrevActionTime = time;
            m_LastMoveVector = movement;
        }
        else
        {
            m_ConsecutiveMoveCount = 0;
        }
        return axisData->get_used();
    }

    bool StandaloneInputModule::SendSubmitEventToSelectedObject()
    {
        Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
        if (Object::CompareObjects(selected, nullptr))
            return false;
        Ref<BaseEventData> data = GetBaseEventData();
        if (get_input()->GetButtonDown(m_SubmitButton))
            ExecuteEvents::Execute<ISubmitHandler>(selected, data, ExecuteEvents::get_submitHandler());
        if (get_input()->GetButtonDown(m_CancelButton))
            ExecuteEvents::Execute<ICancelHandler>(selected, data, ExecuteEvents::get_cancelHandler());
        return data->get_used();
    }

    bool StandaloneInputModule::ProcessTouchEvents() { return HandleTouches(); }

    void StandaloneInputModule::ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released)
    {
        HandleTouchPress(pointerEvent, pressed, released);
    }

    void StandaloneInputModule::ProcessMouseEvent(int32_t id)
    {
        Ref<MouseState> mouseData = GetMousePointerEventData(id);
        Ref<MouseButtonEventData> leftButtonData = mouseData->GetButtonState(InputButton::Left)->get_eventData();
        Ref<PointerEventData> left = leftButtonData->buttonData;
        m_CurrentFocusedGameObject = left->get_pointerCurrentRaycast().get_gameObject();
        ProcessMousePress(leftButtonData);
        ProcessMove(left);
        ProcessDrag(left);
        for (InputButton button : { InputButton::Right, InputButton::Middle })
        {
            Ref<MouseButtonEventData> data = mouseData->GetButtonState(button)->get_eventData();
            ProcessMousePress(data);
            ProcessDrag(data->buttonData);
        }
        if (!Mathf::Approximately(left->get_scrollDelta().get_sqrMagnitude(), 0.0f))
        {
            Ref<GameObject> scrollHandler = ExecuteEvents::GetEventHandler<IScrollHandler>(left->get_pointerCurrentRaycast().get_gameObject());
            ExecuteEvents::ExecuteHierarchy<IScrollHandler>(scrollHandler, left, ExecuteEvents::get_scrollHandler());
        }
    }

    void StandaloneInputModule::ProcessMousePress(Ref<MouseButtonEventData> data)
    {
        Ref<PointerEventData> pointerEvent = data->buttonData;
        Ref<GameObject> currentOverGo = pointerEvent->get_pointerCurrentRaycast().get_gameObject();
        if (data->PressedThisFrame())
            PressPointer(pointerEvent, currentOverGo, false);
        if (data->ReleasedThisFrame())
        {
            ReleasePointer(pointerEvent, currentOverGo);
            if (!Object::CompareObjects(currentOverGo, pointerEvent->get_pointerEnter()))
            {
                HandlePointerExitAndEnter(pointerEvent, nullptr);
                HandlePointerExitAndEnter(pointerEvent, currentOverGo);
            }
        }
    }
}

QUORAX_REGISTER(MorvaEngine::EventSystems::StandaloneInputModule, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Event/Standalone Input Module");
    QUORAX_FIELD(m_PrevActionTime, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_LastMoveVector, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_ConsecutiveMoveCount, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_LastMousePosition, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_MousePosition, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CurrentFocusedGameObject, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_HorizontalAxis, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_VerticalAxis, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_SubmitButton, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_CancelButton, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_InputActionsPerSecond, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_RepeatDelay, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_ForceModuleActive, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_AllowActivationOnMobileDevice"));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_inputMode, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.", false));
    QUORAX_METHOD(get_allowActivationOnMobileDevice,
                  QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (MorvaUpgradable) -> forceModuleActive"));
    QUORAX_METHOD(set_allowActivationOnMobileDevice,
                  QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (MorvaUpgradable) -> forceModuleActive"));
    QUORAX_METHOD(get_forceModuleActive);
    QUORAX_METHOD(set_forceModuleActive);
    QUORAX_METHOD(get_inputActionsPerSecond);
    QUORAX_METHOD(set_inputActionsPerSecond);
    QUORAX_METHOD(get_repeatDelay);
    QUORAX_METHOD(set_repeatDelay);
    QUORAX_METHOD(get_horizontalAxis);
    QUORAX_METHOD(set_horizontalAxis);
    QUORAX_METHOD(get_verticalAxis);
    QUORAX_METHOD(set_verticalAxis);
    QUORAX_METHOD(get_submitButton);
    QUORAX_METHOD(set_submitButton);
    QUORAX_METHOD(get_cancelButton);
    QUORAX_METHOD(set_cancelButton);
    QUORAX_METHOD(UpdateModule);
    QUORAX_METHOD(IsModuleSupported);
    QUORAX_METHOD(ShouldActivateModule);
    QUORAX_METHOD(ActivateModule);
    QUORAX_METHOD(DeactivateModule);
    QUORAX_METHOD(Process);
    QUORAX_METHOD(ForceAutoSelect, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "This method is no longer checked, overriding it with return true does nothing!"));
    QUORAX_METHOD(GetCurrentFocusedGameObject);
    QUORAX_METHOD(SendUpdateEventToSelectedObject, QUORAX_PROTECTED);
    QUORAX_METHOD(SendMoveEventToSelectedObject, QUORAX_PROTECTED);
    QUORAX_METHOD(SendSubmitEventToSelectedObject, QUORAX_PROTECTED);
    QUORAX_METHOD(GetRawMoveVector, QUORAX_PROTECTED);
    QUORAX_METHOD(ProcessTouchEvents, QUORAX_PROTECTED);
    QUORAX_METHOD(ProcessTouchPress, QUORAX_PROTECTED);
    QUORAX_OVERLOAD(ProcessMouseEvent, void(), QUORAX_PROTECTED);
    QUORAX_OVERLOAD(ProcessMouseEvent, void(int32_t), QUORAX_PROTECTED);
    QUORAX_METHOD(ProcessMousePress, QUORAX_PROTECTED);
    QUORAX_NESTED(MorvaEngine::EventSystems::StandaloneInputModule::InputMode);
}
