/*
 * Turns a C++ function or member function, given as a template constant, into a constant
 * MethodInfo that can be called without knowing its types. MakeMethod takes the function's type
 * apart with Signature and passes the parameter list to MethodRecord, whose parameter table and
 * Invoke go into the record. At call time Invoke hands over to Call, which finds the receiver with
 * TargetOf, converts each pointer with Parameter::Unpack, runs the function and wraps its result
 * with ResultObject. The argument pointers are untyped, so the caller must supply one per
 * parameter, in declared order.
 */
#pragma once
// [SECTION] Method records and their invokers.
//   static constexpr MethodInfo kOnClick = quorax::MakeMethod<RoomTimer, &RoomTimer::OnClick>("OnClick");
// makes the record of a C++ method (instance or static, of a class or a value type) with
// an invoker that unpacks QuoraxRuntimeInvoke's argument pointers:
//   value types            the address of the value
//   references (Ref<T>)    the object itself
//   ref/out (T&)           the address of the caller's slot
// and answers the result as an object: a Ref's object, a box for a value, null for void.
// Instance methods call through C++ virtual dispatch, as managed invocation does.

#include "Platform/Quorax/QuoraxObject.h"

namespace quorax
{
    namespace detail
    {
        // Left undefined, so a function type that matches none of the forms below, such as a
        // volatile method, fails to compile.
        template<class F> struct Signature;
        template<class R, class... A>
        struct Signature<R (*)(A...)> { using Result = R; using Arguments = TypeList<A...>; static constexpr bool kStatic = true; };
        // Since C++17 noexcept is part of a function's type, so these functions need forms of
        // their own.
        template<class R, class... A>
        struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
        // K is matched but not kept: for an inherited method it names the base, while the record
        // works with the class C given to MakeMethod.
        template<class R, class K, class... A>
        struct Signature<R (K::*)(A...)> { using Result = R; using Arguments = TypeList<A...>; static constexpr bool kStatic = false; };
        template<class R, class K, class... A>
        struct Signature<R (K::*)(A...) const> : Signature<R (K::*)(A...)> {};
        template<class R, class K, class... A>
        struct Signature<R (K::*)(A...) noexcept> : Signature<R (K::*)(A...)> {};
        template<class R, class K, class... A>
        struct Signature<R (K::*)(A...) const noexcept> : Signature<R (K::*)(A...)> {};

        template<class P>
        struct Parameter
        {
            using Value = std::remove_cvref_t<P>;
            // True for int&, false for int and const int&, which both read a value through its
            // address.
            static constexpr bool kByRef = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
            static const QuoraxClass* Class() { return MetaClassOf<Value>(); }

            // decltype(auto) keeps a returned reference: an int& parameter writes straight into
            // the caller's slot, where plain auto would pass a copy.
            static decltype(auto) Unpack(void* argument)
            {
                // By-ref must be tested first: for Ref<T>& the argument is the address of a slot
                // holding a Ref, not the object.
                if constexpr (kByRef)
                    return *static_cast<std::remove_reference_t<P>*>(argument);
                else if constexpr (IsRefType<Value>::value)
                    return Value::FromObject(static_cast<QuoraxObject*>(argument));
                else if constexpr (std::is_reference_v<P>)
                    return static_cast<const Value&>(*static_cast<const Value*>(argument));
                else
                    return Value(*static_cast<const Value*>(argument));
            }
        };

        template<class R>
        QuoraxObject* ResultObject(R&& result)
        {
            using V = std::remove_cvref_t<R>;
            if constexpr (IsRefType<V>::value)
                return result.GetObject();
            else
                return Box<V>(result).GetObject();
        }

        template<class C>
        C* TargetOf(void* target)
        {
            // Tested before the casts, because for a value type null plus 16 would no longer
            // compare equal to null.
            if (target == nullptr)
                ThrowNullReference();
            if constexpr (std::is_base_of_v<QuoraxObject, C>)
                return static_cast<C*>(static_cast<QuoraxObject*>(target));
            else if constexpr (kIsInterface<C>)
                return reinterpret_cast<C*>(target);  // the object itself: calls go through its table
            else
                return reinterpret_cast<C*>(static_cast<char*>(target) + 16);
        }

        template<class C, auto M, class R, class... A, size_t... I>
        QuoraxObject* Call(void* target, [[maybe_unused]] void** arguments, std::index_sequence<I...>)
        {
            if constexpr (Signature<decltype(M)>::kStatic)
            {
                // A void call needs its own branch, as a void expression cannot be passed to
                // ResultObject.
                if constexpr (std::is_void_v<R>)
                {
                    M(Parameter<A>::Unpack(arguments[I])...);
                    return nullptr;
                }
                else
                    return ResultObject(M(Parameter<A>::Unpack(arguments[I])...));
            }
            else
            {
                // Resolved before the arguments are read, so a null target throws with none of
                // them touched.
                C* self = TargetOf<C>(target);
                if constexpr (std::is_void_v<R>)
                {
                    (self->*M)(Parameter<A>::Unpack(arguments[I])...);
                    return nullptr;
                }
                else
                    return ResultObject((self->*M)(Parameter<A>::Unpack(arguments[I])...));
            }
        }

        template<class C, auto M, class L> struct MethodRecord;
        template<class C, auto M, class... A>
        struct MethodRecord<C, M, TypeList<A...>>
        {
            using R = typename Signature<decltype(M)>::Result;

            // The MethodInfo goes unused, because M is already fixed as a template argument.
            static QuoraxObject* Invoke(const MethodInfo*, void* target, void** arguments)
            {
                return Call<C, M, R, A...>(target, arguments, std::index_sequence_for<A...>{});
            }
            static const QuoraxClass* ReturnClass() { return MetaClassOf<std::remove_cvref_t<R>>(); }

            // The extra last entry keeps the array legal for a method without parameters.
            // MakeMethod leaves it out of the count: two parameters give 3 entries and a count of
            // 2.
            static constexpr QuoraxParameter kParameters[sizeof...(A) + 1] = {
                { &Parameter<A>::Class, Parameter<A>::kByRef ? kQuoraxParameterByRef : 0u }..., { nullptr, 0u }
            };
        };
    }

    template<class C, auto M>
    constexpr MethodInfo MakeMethod(const char* name)
    {
        using Sig = detail::Signature<decltype(M)>;
        using Record = detail::MethodRecord<C, M, typename Sig::Arguments>;
        return MethodInfo{
            name,
            ClassOf<C>(),
            Record::kParameters,
            (int32_t)(sizeof(Record::kParameters) / sizeof(QuoraxParameter)) - 1,
            &Record::ReturnClass,
            Sig::kStatic ? kQuoraxMethodStatic : 0u,
            &Record::Invoke,
            0u,
            0,
            nullptr,
            0,
            nullptr,
            nullptr,
            0,
        };
    }
}
