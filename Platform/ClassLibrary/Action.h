/*
 * Defines the general delegate classes as thin templates: each joins MulticastDelegate to a
 * DelegateType that carries the C++ call signature. Action and Func pick their runtime name from a
 * table by the number of type arguments, and Func first has its result type split off the end of
 * the list. The descriptions at the end give each delegate its Invoke method.
 */
#pragma once
// [SECTION] The class library's general delegate types: Action, Action<T...>, Func<T..., R>,
// Predicate<T>, Comparison<T>. Each arity is a generic definition of its own ("Action`2",
// "Func`3"); Action without arguments is the plain class System.Action.
//   Ref<Action<int32_t>> a = Action<int32_t>::Create([](int32_t v) { ... });
//   Ref<Func<Ref<String>, int32_t>> f = Func<Ref<String>, int32_t>::Bind<&Parser::Length>(parser);

#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    namespace detail
    {
        // Indexed by the number of arguments: Action<int32_t, bool> has two and takes entry 2.
        constexpr const char* kActionNames[] = { "Action", "Action`1", "Action`2", "Action`3", "Action`4",
                                                 "Action`5", "Action`6", "Action`7", "Action`8" };
        // Indexed by the number of type arguments with the result counted, so Func<int32_t, bool>
        // also takes entry 2. Entry 0 is empty because a Func has at least a result.
        constexpr const char* kFuncNames[] = { "", "Func`1", "Func`2", "Func`3", "Func`4", "Func`5", "Func`6", "Func`7", "Func`8", "Func`9" };

        // Func<T1, ..., R>: the last argument is the result.
        template<class Done, class... Rest> struct SplitLast;
        // End of the recursion: the one type left over is the result, and those gathered in D are
        // the parameters.
        template<class... D, class Last>
        struct SplitLast<quorax::detail::TypeList<D...>, Last>
        {
            using type = Last(D...);
        };
        // Moves the front type into the gathered list while at least one more follows. Func<A, B,
        // R> goes from {} A, B, R to {A} B, R to {A, B} R, which gives R(A, B).
        template<class... D, class H, class N, class... Rest>
        struct SplitLast<quorax::detail::TypeList<D...>, H, N, Rest...> : SplitLast<quorax::detail::TypeList<D..., H>, N, Rest...> {};
        template<class... T>
        using FuncSignature = typename SplitLast<quorax::detail::TypeList<>, T...>::type;
    }

    template<class... T>
    class Action final : public MulticastDelegate, public quorax::DelegateType<Action<T...>, void(T...)>
    {
        // 8 is the last index of kActionNames; a longer list would read past the table.
        static_assert(sizeof...(T) <= 8, "Action takes at most 8 arguments");
        QUORAX_GENERIC_CLASS(Action, "mscorlib.dll", "System", detail::kActionNames[sizeof...(T)], MulticastDelegate)
    };

    // A specialization of its own, because without arguments the class is not generic and is
    // declared with QUORAX_CLASS.
    template<>
    class Action<> final : public MulticastDelegate, public quorax::DelegateType<Action<>, void()>
    {
        QUORAX_CLASS(Action, "System", "Action", MulticastDelegate)
    };

    template<class... T>
    class Func final : public MulticastDelegate, public quorax::DelegateType<Func<T...>, detail::FuncSignature<T...>>
    {
        // The lower bound rules out Func<>, which has no result to split off; the upper one is the
        // last index of kFuncNames.
        static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 9, "Func takes a result and at most 8 arguments");
        QUORAX_GENERIC_CLASS(Func, "mscorlib.dll", "System", detail::kFuncNames[sizeof...(T)], MulticastDelegate)
    };

    template<class T>
    class Predicate final : public MulticastDelegate, public quorax::DelegateType<Predicate<T>, bool(T)>
    {
        QUORAX_GENERIC_CLASS(Predicate, "mscorlib.dll", "System", "Predicate`1", MulticastDelegate)
    };

    // Negative: a before b; 0: equal; positive: a after b.
    template<class T>
    class Comparison final : public MulticastDelegate, public quorax::DelegateType<Comparison<T>, int32_t(T, T)>
    {
        QUORAX_GENERIC_CLASS(Comparison, "mscorlib.dll", "System", "Comparison`1", MulticastDelegate)
    };

    template<class... T>
    QUORAX_DESCRIBE(Action<T...>)
    {
        QUORAX_METHOD(Invoke);
    }
    template<class... T>
    QUORAX_DESCRIBE(Func<T...>)
    {
        QUORAX_METHOD(Invoke);
    }
    template<class T>
    QUORAX_DESCRIBE(Predicate<T>)
    {
        QUORAX_METHOD(Invoke);
    }
    template<class T>
    QUORAX_DESCRIBE(Comparison<T>)
    {
        QUORAX_METHOD(Invoke);
    }
}
