#pragma once
// [SECTION] MorvaEngine.EventSystems.EventSystem: owns UI input for a scene. It keeps the input
// modules of its game object, picks the active one each frame and lets it process, holds the
// selection and sends select and deselect, and gathers the raycasters' hits front to back
// (RaycastAll with RaycastComparer). One event system is current at a time. Main thread only.
//   Ref<EventSystem> system = EventSystem::get_current();
//   system->RaycastAll(pointer, hits);   // hits sorted, the front-most first

#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Platform/ClassLibrary/Action.h"

namespace MorvaEngine::EventSystems
{
    class EventSystem : public UIBehaviour
    {
        QUORAX_CLASS(EventSystem, "MorvaEngine.EventSystems", "EventSystem", UIBehaviour)
        QUORAX_CCTOR(EventSystem)

    public:
        using ResultList = System::Collections::Generic::List<RaycastResult>;
        using ModuleList = System::Collections::Generic::List<Ref<BaseInputModule>>;

        EventSystem();

        static Ref<EventSystem> get_current()
        {
            TypeInit<EventSystem>();
            return s_Current;
        }
        static void set_current(Ref<EventSystem> value)
        {
            TypeInit<EventSystem>();
            s_Current = value;
        }
        bool get_sendNavigationEvents() { return m_SendNavigationEvents; }
        void set_sendNavigationEvents(bool value) { m_SendNavigationEvents = value; }
        int32_t get_pixelDragThreshold() { return m_DragThreshold; }
        void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
        Ref<BaseInputModule> get_currentInputModule() { return m_CurrentInputModule; }
        Ref<GameObject> get_firstSelectedGameObject() { return m_FirstSelected; }
        void set_firstSelectedGameObject(Ref<GameObject> value) { m_FirstSelected = value; }
        Ref<GameObject> get_currentSelectedGameObject() { return m_CurrentSelected; }
        Ref<GameObject> get_lastSelectedGameObject() { return nullptr; }  // obsolete
        bool get_isPaused() { return m_Paused; }
        bool get_alreadySelecting() { return m_SelectionGuard; }
        Ref<BaseEventData> get_baseEventDataCache();

        // The usable input modules of this object, in component order.
        void UpdateModules();
        // Deselect to the old object, select to the new; refused (and logged) from inside a
        // select or deselect handler.
        void SetSelectedGameObject(Ref<GameObject> selected, Ref<BaseEventData> pointer);
        void SetSelectedGameObject(Ref<GameObject> selected) { SetSelectedGameObject(selected, get_baseEventDataCache()); }
        // Every active raycaster's hits for the data's position, sorted front to back.
        void RaycastAll(Ref<PointerEventData> eventData, Ref<ResultList> raycastResults);
        static int32_t RaycastComparer(RaycastResult lhs, RaycastResult rhs);
        bool IsPointerOverGameObject() { return IsPointerOverGameObject(-1); }
        bool IsPointerOverGameObject(int32_t pointerId);
        Ref<System::String> ToString() override;

    protected:
        void OnEnable() override;
        void OnDisable() override;
        // The engine's messages.
        virtual void Update();
        void OnApplicationFocus(bool hasFocus) { m_Paused = !hasFocus; }

    private:
        void TickModules();
        // Sorts as the comparer would when every result has one module and sorting layer;
        // false (nothing done) otherwise.
        static bool SortOneModulesResults(Ref<ResultList> results);
        void ChangeEventModule(Ref<BaseInputModule> module);

        Ref<ModuleList> m_SystemInputModules;
        Ref<BaseInputModule> m_CurrentInputModule;
        Ref<GameObject> m_FirstSelected;
        bool m_SendNavigationEvents;
        int32_t m_DragThreshold;
        Ref<GameObject> m_CurrentSelected;
        bool m_Paused;
        bool m_SelectionGuard;
        Ref<BaseEventData> m_DummyData;

        static inline Ref<EventSystem> s_Current;
        static inline Ref<System::Comparison<RaycastResult>> s_RaycastComparer;
    };
}
