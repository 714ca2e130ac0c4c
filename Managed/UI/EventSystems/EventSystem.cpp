/*
 * Runs the UI event loop of a scene: each frame the current event system updates its input
 * modules, chooses the one in charge and lets it process input. UpdateModules has to fill the
 * module list before Update can choose from it. The same class owns the selected object, changing
 * it under a guard that blocks nested changes, and collects the hits of the active raycasters into
 * one list with the front-most hit first. That sort has a fast path and a general comparer, which
 * share one key comparison so that they agree.
 */
#include "Managed/UI/EventSystems/EventSystem.h"

#include "Managed/UI/UITexts.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Utility/KeyOrder.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace MorvaEngine::EventSystems
{
    // Binds the comparer once for the type. RaycastAll reads this static, so type initialisation
    // has to come first.
    void EventSystem::StaticConstructor() { s_RaycastComparer = System::Comparison<RaycastResult>::Bind<&EventSystem::RaycastComparer>(); }

    EventSystem::EventSystem()
    {
        TypeInit<EventSystem>();
        m_SystemInputModules = New<ModuleList>();
        m_SendNavigationEvents = true;
        // A starting value only: the field is registered as serialized, as is the navigation flag,
        // so saved component data can replace it.
        m_DragThreshold = 5;
    }

    Ref<BaseEventData> EventSystem::get_baseEventDataCache()
    {
        // Created on first use and then shared: later calls return the same record. A used flag
        // set by one handler therefore stays set until someone calls Reset.
        if (m_DummyData.Get() == nullptr)
            m_DummyData = New<BaseEventData>(Ref<EventSystem>(this));
        return m_DummyData;
    }

    void EventSystem::UpdateModules()
    {
        get_gameObject()->GetComponents<BaseInputModule>(m_SystemInputModules);
        // Runs backwards because RemoveAt shifts later entries down. Going forwards over A, B, C,
        // removing B would move C to index 1 and the loop would step past it. The current module
        // is not touched here, even if it drops out of the list.
        for (int32_t i = m_SystemInputModules->get_Count() - 1; i >= 0; --i)
        {
            Ref<BaseInputModule> module = m_SystemInputModules->get_Item(i);
            if (Object::CompareObjects(module, nullptr) || !module->IsActive())
                m_SystemInputModules->RemoveAt(i);
        }
    }

    void EventSystem::SetSelectedGameObject(Ref<GameObject> selected, Ref<BaseEventData> pointer)
    {
        // Reached when a select or deselect handler itself tries to change the selection. The
        // nested request is dropped, not queued, and the outer change carries on.
        if (m_SelectionGuard)
        {
            Debug::LogError(System::String::Format(UI::UITexts::SelectionGuard(), Ref<System::Object>(selected)));
            return;
        }
        m_SelectionGuard = true;
        // Selecting the object that is already selected sends no events.
        if (!Object::CompareObjects(selected, m_CurrentSelected))
        {
            // The old object is told first, while it is still the current selection; the new one
            // is told after the field has changed. A handler that reads the current selection thus
            // finds its own object in both cases.
            ExecuteEvents::Execute<IDeselectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_deselectHandler());
            m_CurrentSelected = selected;
            ExecuteEvents::Execute<ISelectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_selectHandler());
        }
        m_SelectionGuard = false;
    }

    void EventSystem::RaycastAll(Ref<PointerEventData> eventData, Ref<ResultList> raycastResults)
    {
        // Makes sure the comparer has been bound before Sort reads it below.
        TypeInit<EventSystem>();
        // Raycasters append to this list and number their hits by its count, so leftovers would
        // both reappear and shift the index of each new hit.
        raycastResults->Clear();
        Ref<RaycasterManager::RaycasterList> raycasters = RaycasterManager::GetRaycasters();
        for (int32_t i = 0; i < raycasters->get_Count(); ++i)
        {
            Ref<BaseRaycaster> raycaster = raycasters->get_Item(i);
            // Skips raycasters that are destroyed or not active, while leaving them registered.
            if (Object::CompareObjects(raycaster, nullptr) || !raycaster->IsActive())
                continue;
            raycaster->Raycast(eventData, raycastResults);
        }
        // The fast path answers false before it has written to the list, so the general sort
        // starts from the untouched hits.
        if (!SortOneModulesResults(raycastResults))
            raycastResults->Sort(s_RaycastComparer);
    }

    namespace
    {
        // Greater first.
        int32_t Descending(int32_t lhs, int32_t rhs) { return rhs < lhs ? -1 : (rhs > lhs ? 1 : 0); }
        // Single.CompareTo: NaN before every number, two NaNs equal.
        int32_t CompareFloats(float a, float b)
        {
            if (a < b)
                return -1;
            if (a > b)
                return 1;
            if (a == b)
                return 0;
            // At least one side is NaN from here on, since the three tests above failed. A NaN on
            // the left gives 0 or -1; otherwise only the right side is NaN, and the left one sorts
            // after it.
            if (a != a)
                return b != b ? 0 : -1;
            return 1;
        }
    }

    namespace
    {
        // What the comparer reads of a result when the module and the sorting layer are the
        // same for all: it never reaches the module or the layer's value then.
        struct ResultKey
        {
            int32_t sortingOrder;
            int32_t depth;
            float distance;
            float index;
        };
        // The comparer's decision for two such results.
        [[gnu::always_inline]] inline int32_t CompareKeys(const ResultKey& lhs, const ResultKey& rhs)
        {
            // The higher sorting order comes first: for 5 against 2 the answer is -1, which puts
            // the left result in front. The same holds for depth, while distance and index put the
            // smaller value first.
            if (lhs.sortingOrder != rhs.sortingOrder)
                return Descending(lhs.sortingOrder, rhs.sortingOrder);
            if (lhs.depth != rhs.depth)
                return Descending(lhs.depth, rhs.depth);
            // Two NaN distances also count as different here; CompareFloats then answers 0 and the
            // index is not consulted.
            if (lhs.distance != rhs.distance)
                return CompareFloats(lhs.distance, rhs.distance);
            return CompareFloats(lhs.index, rhs.index);
        }
        // Kept between calls so that repeated raycasts reuse the memory. Old contents do not
        // matter, as both are resized and overwritten before being read.
        thread_local std::vector<ResultKey> t_ResultKeys;
        thread_local std::vector<int32_t> t_ResultOrder;
    }

    // One raycaster's hits on one sorting layer (a single canvas, the usual case) need no
    // call through the comparer: its decision depends on four plain fields then. The order
    // is the list's stable sort's (ties keep their places), found over the keys alone.
    bool EventSystem::SortOneModulesResults(Ref<ResultList> results)
    {
        const int32_t count = results->get_Count();
        // With no hit or a single one there is nothing to order, and the caller's ordinary sort
        // deals with the list.
        if (count < 2)
            return false;
        const RaycastResult& first = results->get_Item(0);
        BaseRaycaster* const module = first.module.Get();
        const int32_t sortingLayer = first.sortingLayer;
        std::vector<ResultKey>& keys = t_ResultKeys;
        keys.resize((size_t)count);
        bool sorted = true;
        for (int32_t i = 0; i < count; ++i)
        {
            const RaycastResult& r = results->get_Item(i);
            // One hit from another raycaster or sorting layer is enough to need the full comparer.
            // Only the keys have been written so far, so giving up here costs nothing but the
            // copying.
            if (r.module.Get() != module || r.sortingLayer != sortingLayer)
                return false;
            keys[i] = ResultKey{ r.sortingOrder, r.depth, r.distance, r.index };
            // Comparing neighbours is enough, because the key order is transitive. Equal keys
            // count as sorted.
            if (i > 0 && CompareKeys(keys[i - 1], keys[i]) > 0)
                sorted = false;
        }
        if (sorted)
        {
            results->set_Item(0, results->get_Item(0));  // a sort changes the list's version
            return true;
        }
        std::vector<int32_t>& order = t_ResultOrder;
        order.resize((size_t)count);
        std::iota(order.begin(), order.end(), 0);
        const ResultKey* k = keys.data();
        // Sorts positions, not the larger results. std::sort is not stable, so equal keys are
        // decided by their original position: depths 2, 7, 7 with all else equal give the order 1,
        // 2, 0.
        std::sort(order.begin(), order.end(), [k](int32_t a, int32_t b) {
            const int32_t c = CompareKeys(k[a], k[b]);
            return c != 0 ? c < 0 : a < b;
        });
        // Each entry of the order names the old place of the result that belongs there, so the
        // results are rearranged once, after the sorting is done.
        MorvaEngine::UI::detail::ApplyOrder(
            order.data(), count, [&results](int32_t index) { return results->get_Item(index); },
            [&results](int32_t index, const RaycastResult& result) { results->set_Item(index, result); });
        return true;
    }

    int32_t EventSystem::RaycastComparer(RaycastResult lhs, RaycastResult rhs)
    {
        // Camera and module priorities matter only between different raycasters; hits of the same
        // one go straight to the sorting layer.
        if (!Object::CompareObjects(Ref<Object>(lhs.module), Ref<Object>(rhs.module)))
        {
            Ref<Camera> lhsCamera = lhs.module->get_eventCamera();
            Ref<Camera> rhsCamera = rhs.module->get_eventCamera();
            // Camera depth decides only if both raycasters have a camera. If either lacks one, the
            // comparison moves on to the module priorities. The greater depth comes first, so
            // depth 1 is in front of depth 0.
            if (!Object::CompareObjects(lhsCamera, nullptr) && !Object::CompareObjects(rhsCamera, nullptr))
            {
                const float lhsDepth = lhsCamera->get_depth();
                const float rhsDepth = rhsCamera->get_depth();
                if (lhsDepth != rhsDepth)
                    return lhsDepth < rhsDepth ? 1 : -1;
            }
            const int32_t lhsSort = lhs.module->get_sortOrderPriority(), rhsSort = rhs.module->get_sortOrderPriority();
            if (lhsSort != rhsSort)
                return Descending(lhsSort, rhsSort);
            const int32_t lhsRender = lhs.module->get_renderOrderPriority(), rhsRender = rhs.module->get_renderOrderPriority();
            if (lhsRender != rhsRender)
                return Descending(lhsRender, rhsRender);
        }
        // The fields hold layer ids, which say nothing about order, so both are translated to
        // layer values before comparing. The result is final: differing ids never fall through to
        // the sorting order.
        if (lhs.sortingLayer != rhs.sortingLayer)
            return Descending(SortingLayer::GetLayerValueFromID(lhs.sortingLayer), SortingLayer::GetLayerValueFromID(rhs.sortingLayer));
        // Uses the fast path's comparison, so a change to the tie-breaking rules reaches both
        // sorts.
        return CompareKeys(ResultKey{ lhs.sortingOrder, lhs.depth, lhs.distance, lhs.index },
                           ResultKey{ rhs.sortingOrder, rhs.depth, rhs.distance, rhs.index });
    }

    bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
    {
        if (Object::CompareObjects(m_CurrentInputModule, nullptr))
            return false;
        return m_CurrentInputModule->IsPointerOverGameObject(pointerId);
    }

    Ref<System::String> EventSystem::ToString()
    {
        Ref<System::Object> module = Object::CompareObjects(m_CurrentInputModule, nullptr) ? Ref<System::Object>(UI::UITexts::NoInputModule())
                                                                                            : Ref<System::Object>(m_CurrentInputModule->ToString());
        return System::String::Format(UI::UITexts::EventSystemText(), Ref<System::Object>(m_CurrentSelected), module);
    }

    void EventSystem::OnEnable()
    {
        UIBehaviour::OnEnable();
        // The first system to be enabled becomes current and a later one does not displace it,
        // since a current system is already present.
        if (Object::CompareObjects(get_current(), nullptr))
            set_current(Ref<EventSystem>(this));
    }

    void EventSystem::OnDisable()
    {
        if (!Object::CompareObjects(m_CurrentInputModule, nullptr))
        {
            // The module is shut down before the reference is dropped, so it can release its state
            // while still the current one.
            m_CurrentInputModule->DeactivateModule();
            m_CurrentInputModule = nullptr;
        }
        // Gives up the current place only if this system holds it. No successor is chosen here.
        if (Object::CompareObjects(get_current(), Ref<EventSystem>(this)))
            set_current(nullptr);
        UIBehaviour::OnDisable();
    }

    void EventSystem::TickModules()
    {
        // Updates every listed module, not just the one in charge, so that a waiting module can
        // notice input and ask to be activated.
        for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i)
        {
            Ref<BaseInputModule> module = m_SystemInputModules->get_Item(i);
            if (!Object::CompareObjects(module, nullptr))
                module->UpdateModule();
        }
    }

    void EventSystem::ChangeEventModule(Ref<BaseInputModule> module)
    {
        if (Object::CompareObjects(m_CurrentInputModule, module))
            return;
        // The old module is deactivated before the new one is activated, so the two do not
        // overlap. The field is assigned last: during both calls the current module is still the
        // old one.
        if (!Object::CompareObjects(m_CurrentInputModule, nullptr))
            m_CurrentInputModule->DeactivateModule();
        if (!Object::CompareObjects(module, nullptr))
            module->ActivateModule();
        m_CurrentInputModule = module;
    }

    void EventSystem::Update()
    {
        // With several event systems enabled, only the current one does anything in a frame.
        if (!Object::CompareObjects(get_current(), Ref<EventSystem>(this)))
            return;
        TickModules();
        bool changedModule = false;
        for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i)
        {
            Ref<BaseInputModule> module = m_SystemInputModules->get_Item(i);
            // List order is priority: the first supported module that asks for control wins. The
            // break applies even when that module is already in charge, so a later one cannot take
            // over in the same frame.
            if (module->IsModuleSupported() && module->ShouldActivateModule())
            {
                if (!Object::CompareObjects(m_CurrentInputModule, module))
                {
                    ChangeEventModule(module);
                    changedModule = true;
                }
                break;
            }
        }
        // Nobody asked for control and none is in charge, so the first supported module is taken
        // without asking ShouldActivateModule. This gives the system a module to work with from
        // the first frames.
        if (Object::CompareObjects(m_CurrentInputModule, nullptr))
        {
            for (int32_t i = 0; i < m_SystemInputModules->get_Count(); ++i)
            {
                Ref<BaseInputModule> module = m_SystemInputModules->get_Item(i);
                if (module->IsModuleSupported())
                {
                    ChangeEventModule(module);
                    changedModule = true;
                    break;
                }
            }
        }
        // A module that was just switched in waits until the next Update before it processes
        // input.
        if (!changedModule && !Object::CompareObjects(m_CurrentInputModule, nullptr))
            m_CurrentInputModule->Process();
    }
}

QUORAX_REGISTER(MorvaEngine::EventSystems::EventSystem, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Event/Event System");
    // Runtime state, such as the module list, current module, selection and guard, is kept out of
    // saved data and is rebuilt while running.
    QUORAX_FIELD(m_SystemInputModules, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CurrentInputModule, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    // Data saved under the earlier field name still loads into this field; without the attribute
    // such scenes would lose their first selection.
    QUORAX_FIELD(m_FirstSelected, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_Selected"));
    QUORAX_FIELD(m_SendNavigationEvents, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_DragThreshold, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_CurrentSelected, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Paused, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_SelectionGuard, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_DummyData, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_Current, QUORAX_PRIVATE);
    QUORAX_FIELD(s_RaycastComparer, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_current);
    QUORAX_METHOD(set_current);
    QUORAX_METHOD(get_sendNavigationEvents);
    QUORAX_METHOD(set_sendNavigationEvents);
    QUORAX_METHOD(get_pixelDragThreshold);
    QUORAX_METHOD(set_pixelDragThreshold);
    QUORAX_METHOD(get_currentInputModule);
    QUORAX_METHOD(get_firstSelectedGameObject);
    QUORAX_METHOD(set_firstSelectedGameObject);
    QUORAX_METHOD(get_currentSelectedGameObject);
    QUORAX_METHOD(get_lastSelectedGameObject, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "lastSelectedGameObject is no longer supported"));
    QUORAX_METHOD(get_isPaused);
    QUORAX_METHOD(get_alreadySelecting);
    QUORAX_METHOD(get_baseEventDataCache);
    QUORAX_METHOD(UpdateModules);
    // Overloaded methods are registered with their full signature, because the name alone does not
    // tell which one is meant.
    QUORAX_OVERLOAD(SetSelectedGameObject, void(quorax::Ref<MorvaEngine::GameObject>, quorax::Ref<MorvaEngine::EventSystems::BaseEventData>));
    QUORAX_OVERLOAD(SetSelectedGameObject, void(quorax::Ref<MorvaEngine::GameObject>));
    QUORAX_METHOD(RaycastAll);
    QUORAX_METHOD(RaycastComparer, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(IsPointerOverGameObject, bool());
    QUORAX_OVERLOAD(IsPointerOverGameObject, bool(int32_t));
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(Update, QUORAX_PROTECTED);
    QUORAX_METHOD(OnApplicationFocus, QUORAX_PROTECTED);
    QUORAX_METHOD(TickModules, QUORAX_PRIVATE);
    QUORAX_METHOD(ChangeEventModule, QUORAX_PRIVATE);
}
