#pragma once
// [SECTION] The event data records handed to UI event handlers: AbstractEventData (the used
// flag by which a handler reports that it consumed the event), BaseEventData (the owning
// event system), AxisEventData (a navigation move), PointerEventData (the whole state of one
// pointer, kept across frames by the pointer input module) and RaycastResult (one hit of a
// raycaster). Main thread only.

#include "Managed/Api/Math/Vector.h"
#include "Managed/UI/UICommon.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    class Camera;
    class GameObject;
}

namespace MorvaEngine::EventSystems
{
    class EventSystem;
    class BaseInputModule;
    class BaseRaycaster;

    enum class MoveDirection : int32_t
    {
        Left = 0,
        Up = 1,
        Right = 2,
        Down = 3,
        None = 4,
    };
    QUORAX_ENUM(MoveDirection, "MorvaEngine.EventSystems", "MoveDirection")

    class AbstractEventData : public System::Object
    {
        QUORAX_CLASS(AbstractEventData, "MorvaEngine.EventSystems", "AbstractEventData", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        // In slot order. Reset touches only the used flag, in every record.
        virtual void Reset() { m_Used = false; }
        virtual void Use() { m_Used = true; }
        virtual bool get_used() { return m_Used; }

    protected:
        bool m_Used;
    };

    class BaseEventData : public AbstractEventData
    {
        QUORAX_CLASS(BaseEventData, "MorvaEngine.EventSystems", "BaseEventData", AbstractEventData)

    public:
        explicit BaseEventData(Ref<EventSystem> eventSystem) { m_EventSystem = eventSystem; }
        // Through the event system: NullReferenceException without one.
        Ref<BaseInputModule> get_currentInputModule();
        Ref<GameObject> get_selectedObject();
        // Selects through the event system, so select and deselect carry this record.
        void set_selectedObject(Ref<GameObject> value);

    private:
        Ref<EventSystem> m_EventSystem;
    };

    class AxisEventData final : public BaseEventData
    {
        QUORAX_CLASS(AxisEventData, "MorvaEngine.EventSystems", "AxisEventData", BaseEventData)

    public:
        explicit AxisEventData(Ref<EventSystem> eventSystem);
        Vector2 get_moveVector() { return m_MoveVector; }
        void set_moveVector(Vector2 value) { m_MoveVector = value; }
        MoveDirection get_moveDir() { return m_MoveDir; }
        void set_moveDir(MoveDirection value) { m_MoveDir = value; }

    private:
        Vector2 m_MoveVector;
        MoveDirection m_MoveDir;
    };

    // One hit. The all-zero value (a zero normal included) is no hit.
    struct RaycastResult
    {
        QUORAX_STRUCT(RaycastResult, "MorvaEngine.EventSystems", "RaycastResult")

        Ref<GameObject> get_gameObject() const { return m_GameObject; }
        void set_gameObject(Ref<GameObject> value) { m_GameObject = value; }
        // Module and object both alive.
        bool get_isValid() const;
        // No object or module, zeros, the normal (0, 1, 0).
        void Clear();
        // "" when not valid.
        Ref<System::String> ToString() const;

        Ref<GameObject> m_GameObject;
        Ref<BaseRaycaster> module;
        float distance;
        float index;  // the result list's count just before the append
        int32_t depth;
        int32_t sortingLayer;  // the layer's id, not its order value
        int32_t sortingOrder;
        Vector3 worldPosition;
        Vector3 worldNormal;
        Vector2 screenPosition;
    };

    class PointerEventData final : public BaseEventData
    {
        QUORAX_CLASS(PointerEventData, "MorvaEngine.EventSystems", "PointerEventData", BaseEventData)

    public:
        enum class InputButton : int32_t
        {
            Left = 0,
            Right = 1,
            Middle = 2,
        };
        friend QUORAX_ENUM(InputButton, "MorvaEngine.EventSystems", "InputButton")
        enum class FramePressState : int32_t
        {
            Pressed = 0,
            Released = 1,
            PressedAndReleased = 2,
            NotChanged = 3,
        };
        friend QUORAX_ENUM(FramePressState, "MorvaEngine.EventSystems", "FramePressState")

        explicit PointerEventData(Ref<EventSystem> eventSystem);

        Ref<GameObject> get_pointerEnter() { return m_PointerEnter; }
        void set_pointerEnter(Ref<GameObject> value) { m_PointerEnter = value; }
        Ref<GameObject> get_pointerPress() { return m_PointerPress; }
        // A different object moves the old one to lastPress, so null after a press keeps it there.
        void set_pointerPress(Ref<GameObject> value);
        Ref<GameObject> get_lastPress() { return m_LastPress; }
        Ref<GameObject> get_rawPointerPress() { return m_RawPointerPress; }
        void set_rawPointerPress(Ref<GameObject> value) { m_RawPointerPress = value; }
        Ref<GameObject> get_pointerDrag() { return m_PointerDrag; }
        void set_pointerDrag(Ref<GameObject> value) { m_PointerDrag = value; }
        RaycastResult get_pointerCurrentRaycast() { return m_PointerCurrentRaycast; }
        void set_pointerCurrentRaycast(RaycastResult value) { m_PointerCurrentRaycast = value; }
        RaycastResult get_pointerPressRaycast() { return m_PointerPressRaycast; }
        void set_pointerPressRaycast(RaycastResult value) { m_PointerPressRaycast = value; }
        Ref<System::Collections::Generic::List<Ref<GameObject>>> get_hovered() { return m_Hovered; }
        void set_hovered(Ref<System::Collections::Generic::List<Ref<GameObject>>> value) { m_Hovered = value; }
        bool get_eligibleForClick() { return m_EligibleForClick; }
        void set_eligibleForClick(bool value) { m_EligibleForClick = value; }
        int32_t get_pointerId() { return m_PointerId; }
        void set_pointerId(int32_t value) { m_PointerId = value; }
        Vector2 get_position() { return m_Position; }
        void set_position(Vector2 value) { m_Position = value; }
        Vector2 get_delta() { return m_Delta; }
        void set_delta(Vector2 value) { m_Delta = value; }
        Vector2 get_pressPosition() { return m_PressPosition; }
        void set_pressPosition(Vector2 value) { m_PressPosition = value; }
        Vector3 get_worldPosition() { return m_WorldPosition; }  // obsolete: nothing writes it
        void set_worldPosition(Vector3 value) { m_WorldPosition = value; }
        Vector3 get_worldNormal() { return m_WorldNormal; }  // obsolete: nothing writes it
        void set_worldNormal(Vector3 value) { m_WorldNormal = value; }
        float get_clickTime() { return m_ClickTime; }
        void set_clickTime(float value) { m_ClickTime = value; }
        int32_t get_clickCount() { return m_ClickCount; }
        void set_clickCount(int32_t value) { m_ClickCount = value; }
        Vector2 get_scrollDelta() { return m_ScrollDelta; }
        void set_scrollDelta(Vector2 value) { m_ScrollDelta = value; }
        bool get_useDragThreshold() { return m_UseDragThreshold; }
        void set_useDragThreshold(bool value) { m_UseDragThreshold = value; }
        bool get_dragging() { return m_Dragging; }
        void set_dragging(bool value) { m_Dragging = value; }
        InputButton get_button() { return m_Button; }
        void set_button(InputButton value) { m_Button = value; }

        bool IsPointerMoving() { return m_Delta.get_sqrMagnitude() > 0.0f; }
        bool IsScrolling() { return m_ScrollDelta.get_sqrMagnitude() > 0.0f; }
        // The event camera of the current or the press hit's raycaster; null without one.
        Ref<Camera> get_enterEventCamera();
        Ref<Camera> get_pressEventCamera();
        Ref<System::String> ToString() override;

    private:
        Ref<GameObject> m_PointerEnter;
        Ref<GameObject> m_PointerPress;
        Ref<GameObject> m_LastPress;
        Ref<GameObject> m_RawPointerPress;
        Ref<GameObject> m_PointerDrag;
        RaycastResult m_PointerCurrentRaycast;
        RaycastResult m_PointerPressRaycast;
        Ref<System::Collections::Generic::List<Ref<GameObject>>> m_Hovered;
        bool m_EligibleForClick;
        int32_t m_PointerId;
        Vector2 m_Position;
        Vector2 m_Delta;
        Vector2 m_PressPosition;
        Vector3 m_WorldPosition;
        Vector3 m_WorldNormal;
        float m_ClickTime;
        int32_t m_ClickCount;
        Vector2 m_ScrollDelta;
        bool m_UseDragThreshold;
        bool m_Dragging;
        InputButton m_Button;
    };
}

