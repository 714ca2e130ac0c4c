#pragma once
// [SECTION] MorvaEngine.EventSystems.ExecuteEvents: the static dispatcher through which UI
// events reach the components that handle them. A handler is a component of the target that
// implements the event's handler interface T (deriving from IEventSystemHandler); a
// behaviour takes part only while active and enabled, any other component always.
//   ExecuteEvents::Execute<IPointerClickHandler>(button, data, clickFunction);   // true: a handler existed
//   Ref<GameObject> handled = ExecuteEvents::ExecuteHierarchy<IScrollHandler>(leaf, data, scroll);
// A handler's exception is logged (Debug.LogException) and the next handler still runs; it
// still counts as a handler. Lists come from the two pools and go back, and the parent chain
// is one shared list, so a warm dispatch allocates nothing. Main thread only (the pools and
// the chain list are shared by every dispatch).

#include "Managed/Api/Components/Components.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine::EventSystems
{
    class ExecuteEvents final : public System::Object
    {
        QUORAX_CLASS(ExecuteEvents, "MorvaEngine.EventSystems", "ExecuteEvents", System::Object)
        QUORAX_CCTOR(ExecuteEvents)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using HandlerList = System::Collections::Generic::List<Ref<IEventSystemHandler>>;
        using TransformList = System::Collections::Generic::List<Ref<Transform>>;

        // What an event kind does with one handler and the event data.
        template<class T>
        class EventFunction final : public System::MulticastDelegate,
                                    public quorax::DelegateType<EventFunction<T>, void(Ref<T>, Ref<BaseEventData>)>
        {
            QUORAX_GENERIC_CLASS(EventFunction, UI::kUiImage, "MorvaEngine.EventSystems", "EventFunction`1", System::MulticastDelegate)
        };

        // data as T; ArgumentException naming both types otherwise; NullReferenceException for null.
        template<class T> static Ref<T> ValidateEventData(Ref<BaseEventData> data);
        // The root's transform, then each ancestor up to the top (cleared first; nothing for a
        // root that counts as null).
        static void GetEventChain(Ref<GameObject> root, Ref<TransformList> eventChain);
        template<class T> static bool ShouldSendToComponent(Ref<Component> component);
        // The handlers of T on go, in component order (nothing for an inactive or null object);
        // ArgumentNullException for a null list.
        template<class T> static void GetEventList(Ref<GameObject> go, Ref<HandlerList> results);
        template<class T> static bool Execute(Ref<GameObject> target, Ref<BaseEventData> eventData, Ref<EventFunction<T>> functor);
        // The first object from root upward on which Execute found a handler; null when none.
        template<class T>
        static Ref<GameObject> ExecuteHierarchy(Ref<GameObject> root, Ref<BaseEventData> eventData, Ref<EventFunction<T>> callbackFunction);
        template<class T> static bool CanHandleEvent(Ref<GameObject> go);
        // The first object from root upward that can handle T; calls nothing.
        template<class T> static Ref<GameObject> GetEventHandler(Ref<GameObject> root);

        // The kinds' functions, made once: pointer kinds check for pointer data, the move kind
        // for axis data, the others hand the data on unchanged.
#define MORVA_UI_FUNCTION_GETTER(Interface, Method, Data, Property, Field)                                                   \
    static Ref<EventFunction<Interface>> get_##Property()                                                                    \
    {                                                                                                                        \
        TypeInit<ExecuteEvents>();                                                                                           \
        return Field;                                                                                                        \
    }
        MORVA_UI_EVENT_KINDS(MORVA_UI_FUNCTION_GETTER)
#undef MORVA_UI_FUNCTION_GETTER

    private:
        // What a dispatch asks of a component's class, kept per handler type T: a class's
        // bases and interfaces never change, so each class is looked at once. The key is the
        // object's word 0, its class's C++ virtual table, which saves asking the object for
        // its class; only arrays share one table between classes, and no array implements a
        // handler interface or is a behaviour. A small table by address: a class that
        // collides is looked at again. Main thread only.
        enum ClassFact : uint8_t
        {
            kImplements = 1,  // implements T
            kBehaviour = 2,   // derives from Behaviour
        };
        template<class T> struct FactTable
        {
            static constexpr uint32_t kSize = 64;
            static inline const void* s_Keys[kSize];
            static inline uint8_t s_Facts[kSize];
        };
        template<class T> static uint8_t FactsOf(const QuoraxObject* object)
        {
            const void* key = *reinterpret_cast<const void* const*>(object);
            const uint32_t slot = (uint32_t)((uintptr_t)key >> 3) & (FactTable<T>::kSize - 1);
            if (FactTable<T>::s_Keys[slot] == key)
                return FactTable<T>::s_Facts[slot];
            return LearnFacts<T>(object, key, slot);
        }
        template<class T> [[gnu::noinline]] static uint8_t LearnFacts(const QuoraxObject* object, const void* key, uint32_t slot);

        static void ClearList(Ref<HandlerList> list) { list->Clear(); }
        static Ref<UI::ObjectPool<HandlerList>> HandlerPool()
        {
            TypeInit<ExecuteEvents>();
            return s_HandlerListPool;
        }
        [[noreturn]] static void ThrowDataMismatch(Ref<System::Object> data, Ref<System::Type> expected);
        static void LogHandlerMismatch(Ref<System::Type> expected, Ref<IEventSystemHandler> handler, Ref<System::Exception> error);
        static void LogHandlerException(Ref<System::Exception> error);

#define MORVA_UI_FUNCTION_FIELD(Interface, Method, Data, Property, Field)                                                    \
    static inline Ref<EventFunction<Interface>> Field;                                                                       \
    static void Method(Ref<Interface> handler, Ref<BaseEventData> eventData);
        MORVA_UI_EVENT_KINDS(MORVA_UI_FUNCTION_FIELD)
#undef MORVA_UI_FUNCTION_FIELD

        static inline Ref<UI::ObjectPool<HandlerList>> s_HandlerListPool;
        static inline Ref<TransformList> s_InternalTransformList;
    };

    template<class T>
    QUORAX_DESCRIBE(ExecuteEvents::EventFunction<T>)
    {
        QUORAX_METHOD(Invoke);
    }

    // [SECTION] The generic bodies
    template<class T> Ref<T> ExecuteEvents::ValidateEventData(Ref<BaseEventData> data)
    {
        Ref<T> typed = As<T>(data);
        if (typed.Get() == nullptr)
            ThrowDataMismatch(Ref<System::Object>(data), TypeOf<T>());
        return typed;
    }

    template<class T> uint8_t ExecuteEvents::LearnFacts(const QuoraxObject* object, const void* key, uint32_t slot)
    {
        const QuoraxClass* klass = object->QuoraxGetClass();
        uint8_t facts = 0;
        if (QuoraxClassIsAssignableFrom(ClassOf<T>(), klass))
            facts |= kImplements;
        if (QuoraxClassHasParent(klass, ClassOf<Behaviour>()))
            facts |= kBehaviour;
        FactTable<T>::s_Facts[slot] = facts;
        FactTable<T>::s_Keys[slot] = key;
        return facts;
    }

    template<class T> bool ExecuteEvents::ShouldSendToComponent(Ref<Component> component)
    {
        QuoraxObject* object = component.GetObject();
        if (object == nullptr)
            return false;
        const uint8_t facts = FactsOf<T>(object);
        if ((facts & kImplements) == 0)
            return false;
        if ((facts & kBehaviour) != 0)
        {
            Ref<Behaviour> behaviour = Ref<Behaviour>::FromObject(object);
            if (!Object::CompareObjects(behaviour, nullptr))
                return behaviour->get_isActiveAndEnabled();
        }
        return true;
    }

    template<class T> void ExecuteEvents::GetEventList(Ref<GameObject> go, Ref<HandlerList> results)
    {
        if (results.Get() == nullptr)
            Throw(New<System::ArgumentNullException>(UI::UITexts::HandlerListName(), UI::UITexts::HandlerListNull()));
        if (Object::CompareObjects(go, nullptr) || !go->get_activeInHierarchy())
            return;
        Ref<System::Collections::Generic::List<Ref<Component>>> components = UI::ListPool<Ref<Component>>::Get();
        go->GetComponents<Component>(components);
        const int32_t count = components->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<Component> component = components->get_Item(i);
            // A component of T implements IEventSystemHandler: an interface reference is the
            // object's address, so no second type test is needed.
            if (ShouldSendToComponent<T>(component))
                results->Add(Ref<IEventSystemHandler>::FromObject(component.GetObject()));
        }
        UI::ListPool<Ref<Component>>::Release(components);
    }

    template<class T> bool ExecuteEvents::Execute(Ref<GameObject> target, Ref<BaseEventData> eventData, Ref<EventFunction<T>> functor)
    {
        Ref<UI::ObjectPool<HandlerList>> pool = HandlerPool();
        Ref<HandlerList> handlers = pool->Get();
        GetEventList<T>(target, handlers);
        for (int32_t i = 0; i < handlers->get_Count(); ++i)
        {
            Ref<IEventSystemHandler> entry = handlers->get_Item(i);
            Ref<T> handler;
            try
            {
                // The class's facts answer the cast's type test; Cast itself raises the
                // conversion error for anything else.
                QuoraxObject* object = entry.GetObject();
                if (object != nullptr && (FactsOf<T>(object) & kImplements) != 0)
                    handler = Ref<T>::FromObject(object);
                else
                    handler = Cast<T>(entry);
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                LogHandlerMismatch(TypeOf<T>(), entry, w.Exception());
                continue;
            }
            try
            {
                functor->Invoke(handler, eventData);
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                LogHandlerException(w.Exception());
            }
        }
        const int32_t count = handlers->get_Count();
        pool->Release(handlers);
        return count > 0;
    }

    template<class T>
    Ref<GameObject> ExecuteEvents::ExecuteHierarchy(Ref<GameObject> root, Ref<BaseEventData> eventData, Ref<EventFunction<T>> callbackFunction)
    {
        TypeInit<ExecuteEvents>();
        GetEventChain(root, s_InternalTransformList);
        for (int32_t i = 0; i < s_InternalTransformList->get_Count(); ++i)
        {
            Ref<GameObject> go = s_InternalTransformList->get_Item(i)->get_gameObject();
            if (Execute<T>(go, eventData, callbackFunction))
                return go;
        }
        return nullptr;
    }

    template<class T> bool ExecuteEvents::CanHandleEvent(Ref<GameObject> go)
    {
        Ref<UI::ObjectPool<HandlerList>> pool = HandlerPool();
        Ref<HandlerList> handlers = pool->Get();
        GetEventList<T>(go, handlers);
        const bool any = handlers->get_Count() != 0;
        pool->Release(handlers);
        return any;
    }

    template<class T> Ref<GameObject> ExecuteEvents::GetEventHandler(Ref<GameObject> root)
    {
        if (Object::CompareObjects(root, nullptr))
            return nullptr;
        for (Ref<Transform> t = root->get_transform(); !Object::CompareObjects(t, nullptr); t = t->get_parent())
        {
            Ref<GameObject> go = t->get_gameObject();
            if (CanHandleEvent<T>(go))
                return go;
        }
        return nullptr;
    }
}
