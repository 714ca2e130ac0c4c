#pragma once
// [SECTION] The events of the API (namespace MorvaEngine.Events): MorvaEventBase, the
// argument-less MorvaEvent<> ("MorvaEvent") and MorvaEvent<T0..T3> ("MorvaEvent`1" ...).
//
// An event has persistent listeners (stored with the component that owns it, bound lazily:
// at the first invocation after construction and after each deserialization) and runtime
// listeners (delegates added by code). An invocation calls every persistent listener in
// stored order, then every runtime listener in the order of adding; a listener's exception
// leaves the invocation at once. Each event keeps the values of its latest invocation, which
// its own typed calls read as they are, and one argument array, filled from them (value types
// boxed once per invocation) only when a call of another kind asks for it; so a listener
// that invokes the same event again overwrites what the later listeners of the outer pass
// receive.
//   Ref<MorvaEvent<bool>> changed = New<MorvaEvent<bool>>();
//   changed->AddListener(MorvaAction<bool>::Bind<&Panel::OnToggle>(panel));
//   changed->Invoke(true);
// One- and two-argument events take runtime listeners; the three- and four-argument ones
// only bind stored listeners.
//
// Main thread only; nothing is locked.

#include "Managed/Api/Events/PersistentListeners.h"

namespace MorvaEngine::Events
{
    namespace detail
    {
        constexpr const char* kEventNames[] = { "MorvaEvent", "MorvaEvent`1", "MorvaEvent`2", "MorvaEvent`3", "MorvaEvent`4" };
    }

    // [SECTION] MorvaEventBase
    class MorvaEventBase : public System::Object
    {
        QUORAX_CLASS(MorvaEventBase, "MorvaEngine.Events", "MorvaEventBase", System::Object, ISerializationCallbackReceiver)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        using TypeArray = Array<Ref<System::Type>>;

        // The method a stored listener of mode UseEventArguments calls, or null.
        virtual MethodRef FindMethodForEvent(Ref<System::String> name, Ref<System::Object> targetObj) = 0;
        // The bound call of a stored listener of mode UseEventArguments.
        virtual Ref<ListenerCall> CreateCall(Ref<System::Object> target, MethodRef method) = 0;
        // The object's text, a blank and the event's class name.
        Ref<System::String> ToString() override;

        void OnBeforeSerialize();
        // The stored listeners are bound again at the next invocation.
        void OnAfterDeserialize();

        // The method a stored listener names, for its mode and argument type; null when none.
        MethodRef ResolveMethod(Ref<PersistentListener> listener);
        MethodRef ResolveMethodForMode(Ref<System::String> name, Ref<System::Object> targetObj, ListenerArgumentMode mode,
                                       Ref<System::Type> argumentType);
        // An instance method (public or not, never static) of obj's class or a base class below
        // System.Object whose parameters accept argumentTypes by the default binder, and whose
        // parameters are primitive exactly where the argument types are. Null when none.
        static MethodRef FindListenerMethod(Ref<System::Object> obj, Ref<System::String> name, Ref<TypeArray> argumentTypes);

    protected:
        MorvaEventBase();

        void AttachCall(Ref<ListenerCall> call);
        void DetachCalls(Ref<System::Object> target, MethodRef method);
        void InvokeWithArguments(Ref<ObjectArray> args);
        void InvokeFrom(const EventArguments& arguments);
        // m_EventTypeName from the class of the object: a constructor names the class being
        // constructed, so each event constructor sets it again.
        void RefreshEventTypeName();
        Ref<ListenerCallList> get_CallList() const { return m_Calls; }

    private:
        void MarkPersistentDirty();
        void BindPersistentIfDirty();

        Ref<ListenerCallList> m_Calls;
        Ref<PersistentListenerGroup> m_PersistentGroup;
        Ref<System::String> m_EventTypeName;
        bool m_PersistentDirty;
    };

    // [SECTION] MorvaEvent<>
    template<class... T> class MorvaEvent;

    template<>
    class MorvaEvent<> : public MorvaEventBase
    {
        QUORAX_CLASS(MorvaEvent, "MorvaEngine.Events", "MorvaEvent", MorvaEventBase)

    public:
        MorvaEvent();

        void AddListener(Ref<MorvaAction<>> call);
        void Invoke();

        MethodRef FindMethodForEvent(Ref<System::String> name, Ref<System::Object> targetObj) override;
        Ref<ListenerCall> CreateCall(Ref<System::Object> target, MethodRef method) override;

    private:
        Ref<ObjectArray> m_InvokeArray;
    };

    // [SECTION] MorvaEvent<T0..T3>
    template<class... T>
    class MorvaEvent : public MorvaEventBase
    {
        static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4, "MorvaEvent takes at most 4 arguments");
        QUORAX_GENERIC_CLASS(MorvaEvent, kImage, "MorvaEngine.Events", detail::kEventNames[sizeof...(T)], MorvaEventBase)

    public:
        using Action = MorvaAction<T...>;
        static constexpr bool kTakesListeners = sizeof...(T) <= 2;

        MorvaEvent()
        {
            m_InvokeArray = ObjectArray::New((int32_t)sizeof...(T));
            m_ArrayCurrent = false;
            RefreshEventTypeName();
        }

        // The bodies test the constraint again: clang 14 instantiates constrained members in
        // an explicit instantiation of the class.
        void AddListener(Ref<Action> call)
            requires kTakesListeners
        {
            if constexpr (kTakesListeners)
                AttachCall(CreateCallForAction(call));
        }
        // Every runtime listener calling the action's method on its target; NullReferenceException
        // for null.
        void RemoveListener(Ref<Action> call)
            requires kTakesListeners
        {
            DetachCalls(call->get_Target(), DelegateHelpers::MethodOf(call));
        }
        void Invoke(T... values)
            requires kTakesListeners
        {
            m_Values = std::tuple<T...>(values...);
            // References go into the array at once (nothing to box), so it keeps holding what
            // the latest invocation passed; values wait for a call that asks.
            FillArray<true>(&m_Values, m_InvokeArray.Get());
            m_ArrayCurrent = kAllReferences;
            InvokeFrom(EventArguments(&m_Values, m_InvokeArray, &m_ArrayCurrent, &FillArray<false>));
        }

        MethodRef FindMethodForEvent(Ref<System::String> name, Ref<System::Object> targetObj) override
        {
            Ref<TypeArray> types = TypeArray::New((int32_t)sizeof...(T));
            int32_t i = 0;
            ((types->at(i++) = TypeOf<T>()), ...);
            return FindListenerMethod(targetObj, name, types);
        }
        Ref<ListenerCall> CreateCall(Ref<System::Object> target, MethodRef method) override
        {
            return New<DelegateCall<T...>>(target, method);
        }
        static Ref<ListenerCall> CreateCallForAction(Ref<Action> action)
            requires kTakesListeners
        {
            if constexpr (kTakesListeners)
                return New<DelegateCall<T...>>(action);
            else
                return Ref<ListenerCall>();
        }

    private:
        static constexpr bool kAllReferences = (quorax::detail::IsRefType<T>::value && ...);

        template<bool kReferencesOnly>
        static void FillArray(const void* values, ObjectArray* array)
        {
            std::apply(
                [array](const T&... v) {
                    int32_t i = 0;
                    ((!kReferencesOnly || quorax::detail::IsRefType<T>::value ? void(array->at(i) = detail::ToArgument(v)) : void(), ++i), ...);
                },
                *static_cast<const std::tuple<T...>*>(values));
        }

        Ref<ObjectArray> m_InvokeArray;
        // The latest invocation's values (inside the object: where the collector looks) and
        // whether the array holds them yet. C++ only, never serialized.
        std::tuple<T...> m_Values;
        bool m_ArrayCurrent;
    };

    template<class... T>
    QUORAX_DESCRIBE(MorvaEvent<T...>)
    {
        QUORAX_SERIALIZABLE();
        QUORAX_FIELD(m_InvokeArray, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
        QUORAX_CONSTRUCTOR();
        if constexpr (sizeof...(T) <= 2)
        {
            QUORAX_METHOD(AddListener);
            QUORAX_METHOD(RemoveListener);
            QUORAX_METHOD(Invoke);
            QUORAX_METHOD(CreateCallForAction, QUORAX_PRIVATE);
        }
        QUORAX_METHOD(FindMethodForEvent, QUORAX_PROTECTED);
        QUORAX_METHOD(CreateCall, QUORAX_PROTECTED);
    }

    // [SECTION] The instances the engine's own code and the UI system use, made once in the
    // library (a reference-type argument is any Ref<T>; System.Object stands for them here).
    extern template class MorvaEvent<bool>;
    extern template class MorvaEvent<int32_t>;
    extern template class MorvaEvent<float>;
    extern template class MorvaEvent<Ref<System::Object>>;
    extern template class MorvaEvent<Ref<System::String>>;
    extern template class MorvaEvent<Ref<System::Object>, Ref<System::Object>>;
    extern template class MorvaEvent<Ref<System::Object>, Ref<System::Object>, Ref<System::Object>>;
    extern template class MorvaEvent<Ref<System::Object>, Ref<System::Object>, Ref<System::Object>, Ref<System::Object>>;
}
