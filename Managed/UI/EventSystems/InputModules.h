#pragma once
// [SECTION] The input source and the input module base. BaseInput forwards each member to the
// engine's Input; a subclass assigned as a module's inputOverride replaces it (the tests'
// scripted input does so). BaseInputModule ties a module to the event system on its game
// object, caches the event data it hands out, and holds what every module shares: pointer
// enter and exit along the hierarchy, a navigation input's move direction, the first usable
// hit. Main thread only.

#include "Managed/Api/Input/Input.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine::EventSystems
{
    class BaseInput : public UIBehaviour
    {
        QUORAX_CLASS(BaseInput, "MorvaEngine.EventSystems", "BaseInput", UIBehaviour)

    public:
        // In slot order; each forwards to Input's member of the same name.
        virtual Ref<System::String> get_compositionString() { return Input::get_compositionString(); }
        virtual IMECompositionMode get_imeCompositionMode() { return Input::get_imeCompositionMode(); }
        virtual void set_imeCompositionMode(IMECompositionMode value) { Input::set_imeCompositionMode(value); }
        virtual Vector2 get_compositionCursorPos() { return Input::get_compositionCursorPos(); }
        virtual void set_compositionCursorPos(Vector2 value) { Input::set_compositionCursorPos(value); }
        virtual bool get_mousePresent() { return Input::get_mousePresent(); }
        virtual bool GetMouseButtonDown(int32_t button) { return Input::GetMouseButtonDown(button); }
        virtual bool GetMouseButtonUp(int32_t button) { return Input::GetMouseButtonUp(button); }
        virtual bool GetMouseButton(int32_t button) { return Input::GetMouseButton(button); }
        virtual Vector2 get_mousePosition();
        virtual Vector2 get_mouseScrollDelta() { return Input::get_mouseScrollDelta(); }
        virtual bool get_touchSupported() { return Input::get_touchSupported(); }
        virtual int32_t get_touchCount() { return Input::get_touchCount(); }
        virtual Touch GetTouch(int32_t index) { return Input::GetTouch(index); }
        virtual float GetAxisRaw(Ref<System::String> axisName) { return Input::GetAxisRaw(axisName); }
        virtual bool GetButtonDown(Ref<System::String> buttonName) { return Input::GetButtonDown(buttonName); }
    };

    class BaseInputModule : public UIBehaviour
    {
        QUORAX_CLASS(BaseInputModule, "MorvaEngine.EventSystems", "BaseInputModule", UIBehaviour)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        using ResultList = System::Collections::Generic::List<RaycastResult>;

        BaseInputModule();

        // In slot order.
        virtual void Process() = 0;  // the active module's frame of input

    protected:
        virtual Ref<AxisEventData> GetAxisEventData(float x, float y, float moveDeadZone);
        virtual Ref<BaseEventData> GetBaseEventData();

    public:
        virtual bool IsPointerOverGameObject(int32_t /*pointerId*/) { return false; }
        virtual bool ShouldActivateModule() { return get_enabled() && get_gameObject()->get_activeInHierarchy(); }
        virtual void DeactivateModule() {}
        virtual void ActivateModule() {}
        // Every module of the current event system, every frame, before the active one is chosen.
        virtual void UpdateModule() {}
        virtual bool IsModuleSupported() { return true; }

        // The override when set; otherwise the plain BaseInput of this object, added when missing.
        Ref<BaseInput> get_input();
        Ref<BaseInput> get_inputOverride() { return m_InputOverride; }
        void set_inputOverride(Ref<BaseInput> value) { m_InputOverride = value; }
        Ref<EventSystem> get_eventSystem() { return m_EventSystem; }

        // The first hit with a live object; the zero value when none.
        static RaycastResult FindFirstRaycast(Ref<ResultList> candidates);
        static MoveDirection DetermineMoveDirection(float x, float y) { return DetermineMoveDirection(x, y, 0.6f); }
        static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
        // The lowest object both are under (either itself included); null when none.
        static Ref<GameObject> FindCommonRoot(Ref<GameObject> g1, Ref<GameObject> g2);

    protected:
        void OnEnable() override;
        void OnDisable() override;
        // Exit to what the pointer left, enter to what it entered; the common ancestor and
        // everything above it get neither.
        void HandlePointerExitAndEnter(Ref<PointerEventData> currentPointerData, Ref<GameObject> newEnterTarget);

        Ref<ResultList> m_RaycastResultCache;

    private:
        Ref<AxisEventData> m_AxisEventData;
        Ref<EventSystem> m_EventSystem;
        Ref<BaseEventData> m_BaseEventData;

    protected:
        Ref<BaseInput> m_InputOverride;

    private:
        Ref<BaseInput> m_DefaultInput;
    };
}
