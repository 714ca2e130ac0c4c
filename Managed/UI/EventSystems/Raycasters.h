#pragma once
// [SECTION] Raycasters: BaseRaycaster, the component that finds the objects under a pointer
// in one world (one canvas's graphics, one camera's colliders), and RaycasterManager, the one
// process-wide list of the enabled ones, in the order they were enabled. The event system
// gathers their hits and sorts them (EventSystem::RaycastAll). Main thread only.

#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine::EventSystems
{
    class BaseRaycaster : public UIBehaviour
    {
        QUORAX_CLASS(BaseRaycaster, "MorvaEngine.EventSystems", "BaseRaycaster", UIBehaviour)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        using ResultList = System::Collections::Generic::List<RaycastResult>;

        // In slot order. Raycast appends one result per hit for the data's position, with
        // index the list's count before the append.
        virtual void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) = 0;
        virtual Ref<Camera> get_eventCamera() = 0;  // null allowed
        virtual int32_t get_priority() { return 0; }  // obsolete
        virtual int32_t get_sortOrderPriority() { return INT32_MIN; }
        virtual int32_t get_renderOrderPriority() { return INT32_MIN; }

        Ref<System::String> ToString() override;

    protected:
        void OnEnable() override;
        void OnDisable() override;
    };

    class RaycasterManager final : public System::Object
    {
        QUORAX_CLASS(RaycasterManager, "MorvaEngine.EventSystems", "RaycasterManager", System::Object)
        QUORAX_CCTOR(RaycasterManager)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using RaycasterList = System::Collections::Generic::List<Ref<BaseRaycaster>>;

        static void AddRaycaster(Ref<BaseRaycaster> baseRaycaster);  // once per raycaster
        static void RemoveRaycasters(Ref<BaseRaycaster> baseRaycaster);
        // The live list; callers do not change it.
        static Ref<RaycasterList> GetRaycasters()
        {
            TypeInit<RaycasterManager>();
            return s_Raycasters;
        }

    private:
        static inline Ref<RaycasterList> s_Raycasters;
    };
}
