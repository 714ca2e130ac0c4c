#pragma once
// [SECTION] The bound calls of the events (namespace MorvaEngine.Events) and the call list
// that an event invokes.
//   - EventArguments: what one invocation passes (C++ only, on the stack): the values as the
//     event keeps them, typed, and the argument array, filled (value types boxed) only when a
//     call of another kind asks for it.
//   - ListenerCall: the base of every bound call; Invoke takes the event's argument array,
//     InvokeFrom an invocation's arguments (by default: their array).
//   - DelegateCall<> ("DelegateCall") and DelegateCall<T0..T3> ("DelegateCall`1" ...): a
//     listener delegate, made from a target and a reflected method or wrapped around a
//     runtime listener. The typed forms check the array (length, then each argument's type),
//     skip a call whose engine-object target is gone, then unbox and call. Given the values
//     of an event of the same argument types, they call with those, boxing nothing.
//   - FixedArgumentCall<T>: a DelegateCall<T> that always passes the value it was made with
//     (persistent listeners of the int, float, string and bool modes). The form over engine
//     objects keeps the argument type resolved from the stored type name and calls the
//     method through reflection, so a method taking any engine object type can be bound.
//   - ListenerCallList: persistent calls, then runtime calls; an invocation walks a snapshot
//     of both, rebuilt in place only after a change, so a listener added or removed during a
//     pass changes the next pass, not this one.

#include <tuple>

#include "Managed/Api/Events/MorvaAction.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    class Object;
}

namespace MorvaEngine::Events
{
    using ObjectArray = Array<Ref<System::Object>>;
    using MethodRef = Ref<System::Reflection::MethodInfo>;

    namespace detail
    {
        constexpr const char* kDelegateCallNames[] = { "DelegateCall", "DelegateCall`1", "DelegateCall`2", "DelegateCall`3", "DelegateCall`4" };

        template<class V>
        inline Ref<System::Object> ToArgument(const V& value)
        {
            if constexpr (quorax::detail::IsRefType<V>::value)
                return Ref<System::Object>::FromObject(value.GetObject());
            else
                return Box(value);
        }

        // The element as V: a reference as it is (its type was checked), a value unboxed (null
        // raises NullReferenceException).
        template<class V>
        inline V FromArgument(const Ref<System::Object>& argument)
        {
            if constexpr (quorax::detail::IsRefType<V>::value)
                return V::FromObject(argument.GetObject());
            else
                return Unbox<V>(argument);
        }

        // True for null and for objects that are no engine objects; else the engine object's
        // liveness.
        bool IsObjectAlive(const Ref<System::Object>& target);
        // The delegate (NullReferenceException for null) calls method on target.
        bool DelegateMatches(System::Delegate* d, const Ref<System::Object>& target, const MethodRef& method);
        void CheckArgumentCount(const Ref<ObjectArray>& arguments, int32_t count);

        // One address per list of argument types: what typed values are checked against.
        template<class... T>
        struct ArgumentSignature
        {
            static constexpr char kTag = 0;
        };
    }

    // [SECTION] EventArguments
    class EventArguments
    {
    public:
        // Fills the array from the values (a std::tuple of the event's argument types).
        using Fill = void (*)(const void* values, ObjectArray* array);

        // The array only, as it stands.
        explicit EventArguments(Ref<ObjectArray> array) : m_Array(array) {}
        // Values the event keeps, with its array and the flag telling that the array holds
        // them; both outlive the invocation, so a re-entrant invocation's values are what the
        // rest of an outer pass reads.
        template<class... T>
        EventArguments(const std::tuple<T...>* values, Ref<ObjectArray> array, bool* arrayCurrent, Fill fill)
            : m_Signature(&detail::ArgumentSignature<T...>::kTag), m_Values(values), m_Array(array), m_ArrayCurrent(arrayCurrent), m_Fill(fill)
        {
        }

        // The argument array, filled from the values at the first ask since they changed.
        Ref<ObjectArray> Boxed() const
        {
            if (m_ArrayCurrent != nullptr && !*m_ArrayCurrent)
            {
                m_Fill(m_Values, m_Array.Get());
                *m_ArrayCurrent = true;
            }
            return m_Array;
        }
        // The values when they are of exactly these types, else null.
        template<class... T>
        const std::tuple<T...>* ValuesAs() const
        {
            return m_Signature == &detail::ArgumentSignature<T...>::kTag ? static_cast<const std::tuple<T...>*>(m_Values) : nullptr;
        }

    private:
        const void* m_Signature = nullptr;
        const void* m_Values = nullptr;
        Ref<ObjectArray> m_Array;
        bool* m_ArrayCurrent = nullptr;
        Fill m_Fill = nullptr;
    };

    // [SECTION] ListenerCall
    class ListenerCall : public System::Object
    {
        QUORAX_CLASS(ListenerCall, "MorvaEngine.Events", "ListenerCall", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        virtual void Invoke(Ref<ObjectArray> args) = 0;
        // What an event's invocation calls; calls that know the event's value types override it.
        virtual void InvokeFrom(const EventArguments& arguments) { Invoke(arguments.Boxed()); }
        virtual bool Find(Ref<System::Object> targetObj, MethodRef method) = 0;

        // True when the delegate has no target (a static method), when its target is no
        // engine object, and otherwise while that engine object exists. Null raises
        // NullReferenceException.
        static bool IsTargetAlive(Ref<System::Delegate> action);
        // Nothing for null or an instance of T; else ArgumentException naming the argument's
        // type and T.
        template<class T>
        static void ThrowOnInvalidArg(Ref<System::Object> argument)
        {
            CheckArgumentClass(argument, quorax::detail::MetaClassOf<T>());
        }
        static void CheckArgumentClass(Ref<System::Object> argument, const QuoraxClass* expected);

        // Without checks: for calls wrapping a delegate.
        ListenerCall() {}
        // ArgumentNullException naming "target", then "method".
        ListenerCall(Ref<System::Object> target, MethodRef method);
    };

    // [SECTION] DelegateCall
    template<class... T>
    class DelegateCall : public ListenerCall
    {
        static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4, "DelegateCall takes at most 4 arguments");
        QUORAX_GENERIC_CLASS(DelegateCall, kImage, "MorvaEngine.Events", detail::kDelegateCallNames[sizeof...(T)], ListenerCall)

    public:
        using Action = MorvaAction<T...>;
        static constexpr int32_t kArity = (int32_t)sizeof...(T);

        // A delegate of Action for target and method; ArgumentException when the method does
        // not fit it.
        DelegateCall(Ref<System::Object> target, MethodRef method) : ListenerCall(target, method)
        {
            Ref<Action> made = Cast<Action>(DelegateHelpers::CreateBound(method, TypeOf<Action>(), target));
            if constexpr (kArity == 1)
                m_Delegate = Cast<Action>(System::Delegate::Combine(m_Delegate, made));
            else
                m_Delegate = made;
        }
        // A runtime listener (null is accepted: each invocation then raises).
        explicit DelegateCall(Ref<Action> action)
            requires(kArity <= 2)
        {
            m_Delegate = Cast<Action>(System::Delegate::Combine(m_Delegate, action));
        }

        void Invoke(Ref<ObjectArray> args) override { InvokeWith(args, std::index_sequence_for<T...>()); }
        // Values of exactly T... pass every check of the array (count, types, no null value),
        // so only the target's liveness is left to test.
        void InvokeFrom(const EventArguments& arguments) override
        {
            const std::tuple<T...>* values = arguments.template ValuesAs<T...>();
            if (values == nullptr)
                return Invoke(arguments.Boxed());
            if (!IsTargetAlive(m_Delegate))
                return;
            std::apply([this](const T&... v) { m_Delegate->Invoke(v...); }, *values);
        }
        bool Find(Ref<System::Object> targetObj, MethodRef method) override
        {
            return detail::DelegateMatches(m_Delegate.Get(), targetObj, method);
        }

    private:
        template<size_t... I>
        void InvokeWith(const Ref<ObjectArray>& args, std::index_sequence<I...>)
        {
            detail::CheckArgumentCount(args, kArity);
            (ThrowOnInvalidArg<T>(args->at((int32_t)I)), ...);
            if (!IsTargetAlive(m_Delegate))
                return;
            m_Delegate->Invoke(detail::FromArgument<T>(args->at((int32_t)I))...);
        }

        Ref<Action> m_Delegate;
    };

    template<>
    class DelegateCall<> : public ListenerCall
    {
        QUORAX_CLASS(DelegateCall, "MorvaEngine.Events", "DelegateCall", ListenerCall)

    public:
        DelegateCall(Ref<System::Object> target, MethodRef method);
        explicit DelegateCall(Ref<MorvaAction<>> action);

        // The arguments are ignored.
        void Invoke(Ref<ObjectArray> args) override;
        void InvokeFrom(const EventArguments&) override { Invoke(nullptr); }
        bool Find(Ref<System::Object> targetObj, MethodRef method) override;

    private:
        Ref<MorvaAction<>> m_Delegate;
    };

    template<class... T>
    QUORAX_DESCRIBE(DelegateCall<T...>)
    {
        QUORAX_FIELD(m_Delegate, QUORAX_PRIVATE);
        QUORAX_CONSTRUCTOR(Ref<System::Object>, MethodRef);
        if constexpr (sizeof...(T) <= 2)
            QUORAX_CONSTRUCTOR(Ref<MorvaAction<T...>>);
        QUORAX_METHOD(Invoke);
        QUORAX_METHOD(Find);
    }

    // [SECTION] FixedArgumentCall
    template<class T>
    class FixedArgumentCall final : public DelegateCall<T>
    {
        QUORAX_GENERIC_CLASS(FixedArgumentCall, kImage, "MorvaEngine.Events", "FixedArgumentCall`1", DelegateCall<T>)

    public:
        FixedArgumentCall(Ref<System::Object> target, MethodRef method, T argument) : DelegateCall<T>(target, method)
        {
            m_Arguments = ObjectArray::New(1);
            m_Arguments->at(0) = detail::ToArgument(argument);
        }

        // The given array is ignored: the stored value goes through DelegateCall<T>'s checks.
        void Invoke(Ref<ObjectArray>) override { DelegateCall<T>::Invoke(m_Arguments); }
        void InvokeFrom(const EventArguments&) override { DelegateCall<T>::Invoke(m_Arguments); }

    private:
        Ref<ObjectArray> m_Arguments;
    };

    // Over engine objects: the value is passed as argumentType (resolved from the stored type
    // name), which a MorvaAction over engine objects could not carry to a method taking a
    // derived type. Made only with a value that is null, destroyed or of argumentType.
    template<>
    class FixedArgumentCall<Ref<MorvaEngine::Object>> final : public ListenerCall
    {
        QUORAX_GENERIC_CLASS(FixedArgumentCall, kImage, "MorvaEngine.Events", "FixedArgumentCall`1", ListenerCall)

    public:
        FixedArgumentCall(Ref<System::Object> target, MethodRef method, Ref<MorvaEngine::Object> argument, Ref<System::Type> argumentType);

        // The stored value: checked against the argument type, skipped when the target is a
        // destroyed engine object, then passed to the method.
        void Invoke(Ref<ObjectArray> args) override;
        void InvokeFrom(const EventArguments&) override { Invoke(nullptr); }
        bool Find(Ref<System::Object> targetObj, MethodRef method) override;

    private:
        Ref<System::Object> m_Target;
        MethodRef m_Method;
        Ref<System::Type> m_ArgumentType;
        Ref<ObjectArray> m_Arguments;
        // A value-type parameter gets its default value (a zeroed box of the parameter's class):
        // no engine object converts to it.
        Ref<System::Object> m_DefaultValue;
    };

    template<class T>
    QUORAX_DESCRIBE(FixedArgumentCall<T>)
    {
        QUORAX_FIELD(m_Arguments, QUORAX_PRIVATE);
        QUORAX_CONSTRUCTOR(Ref<System::Object>, MethodRef, T);
        QUORAX_METHOD(Invoke);
    }

    // [SECTION] ListenerCallList
    class ListenerCallList final : public System::Object
    {
        QUORAX_CLASS(ListenerCallList, "MorvaEngine.Events", "ListenerCallList", System::Object)

    public:
        using CallList = System::Collections::Generic::List<Ref<ListenerCall>>;

        ListenerCallList();

        // Each of the four changes marks the snapshot for rebuild, whether it changed
        // anything or not.
        void AddPersistentCall(Ref<ListenerCall> call);
        void AddRuntimeCall(Ref<ListenerCall> call);
        // Every runtime call whose Find(target, method) holds.
        void RemoveRuntimeCalls(Ref<System::Object> target, MethodRef method);
        void ClearPersistentCalls();

        // Rebuilds the snapshot when marked, then calls its entries by index, reading its
        // length before each step. A listener's exception leaves at once.
        void Invoke(Ref<ObjectArray> args);
        void InvokeFrom(const EventArguments& arguments);

        bool get_NeedsRebuild() const { return m_NeedsRebuild; }

    private:
        Ref<CallList> m_PersistentCalls;
        Ref<CallList> m_RuntimeCalls;
        Ref<CallList> m_ExecutingCalls;
        bool m_NeedsRebuild;
    };
}
