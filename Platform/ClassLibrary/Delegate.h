#pragma once
// [SECTION] Delegates: System.Delegate, System.MulticastDelegate, the typed delegate classes
// built on them, and quorax::Event<D>, an event field whose add and remove are safe from any
// thread.
//
// A delegate type derives from System::MulticastDelegate and takes quorax::DelegateType<Self,
// Signature> as an empty second base, which adds Invoke with the exact signature and the
// factories, and no data (the layout stays MulticastDelegate's):
//
//   class MorvaAction final : public System::MulticastDelegate, public quorax::DelegateType<MorvaAction, void()>
//   {
//       QUORAX_CLASS(MorvaAction, "MorvaEngine.Events", "MorvaAction", System::MulticastDelegate)
//   };
//   QUORAX_REGISTER(MorvaAction, "MorvaEngine.dll") { QUORAX_METHOD(Invoke); }  // CreateDelegate checks against it
//
//   Ref<MorvaAction> a = MorvaAction::Bind<&Button::OnClick>(button);  // a bound member; virtuals dispatch
//   Ref<MorvaAction> b = MorvaAction::Bind<&Button::ResetAll>();       // a static function
//   Ref<MorvaAction> c = MorvaAction::Create([=] { counter->Add(1); }); // a lambda, copied into a closure object
//   a->Invoke();
//   Ref<MorvaAction> both = Cast<MorvaAction>(System::Delegate::Combine(a, c));  // invokes a, then c
//
// Delegates are immutable: Combine and Remove make new ones. Two delegates are equal when they
// are of the same class and call the same methods on the same targets in the same order; a
// delegate bound in C++ to a registered method reports that method's record, so it equals one
// made by reflection (CreateDelegate) on the same target.
//
// A lambda's closure is a managed object whose C++ destructor never runs: lambdas may capture
// only what needs no destructor (values, Ref<T>).
//
// Index: Delegate | MulticastDelegate | DelegateType | Event.

#include <new>
#include <type_traits>

#include "Platform/Quorax/Quorax.h"

namespace quorax
{
    template<class Self, class Signature> class DelegateType;
    template<class D> class Event;
}

namespace System
{
    class Delegate;
    class MulticastDelegate;
    using DelegateArray = quorax::Array<quorax::Ref<Delegate>>;

    // [SECTION] Delegate
    class Delegate : public Object
    {
        QUORAX_CLASS(Delegate, "System", "Delegate", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        // The target of the last method: null for static functions, the closure object for
        // lambdas that capture.
        quorax::Ref<Object> get_Target();
        quorax::Ref<Reflection::MethodInfo> get_Method();  // the last method's
        // The single delegates in call order (a new array each call).
        virtual quorax::Ref<DelegateArray> GetInvocationList();
        bool Equals(quorax::Ref<Object> other) override;
        int32_t GetHashCode() override;
        static bool op_Equality(quorax::Ref<Delegate> a, quorax::Ref<Delegate> b);
        static bool op_Inequality(quorax::Ref<Delegate> a, quorax::Ref<Delegate> b) { return !op_Equality(a, b); }

        // a's methods, then b's; null when both are null. ArgumentException when the two are of
        // different classes.
        static quorax::Ref<Delegate> Combine(quorax::Ref<Delegate> a, quorax::Ref<Delegate> b);
        static quorax::Ref<Delegate> Combine(quorax::Ref<DelegateArray> delegates);
        // source without the last run of value's methods; source itself when there is none, null
        // when nothing is left.
        static quorax::Ref<Delegate> Remove(quorax::Ref<Delegate> source, quorax::Ref<Delegate> value);
        static quorax::Ref<Delegate> RemoveAll(quorax::Ref<Delegate> source, quorax::Ref<Delegate> value);

        // A delegate of the given type calling a reflected method: an instance method on target,
        // or a static one (target null). The method's parameters must accept the delegate's
        // Invoke parameters and its result fit Invoke's; otherwise ArgumentException.
        static quorax::Ref<Delegate> CreateDelegate(quorax::Ref<Type> type, quorax::Ref<Object> target,
                                                    quorax::Ref<Reflection::MethodInfo> method);
        static quorax::Ref<Delegate> CreateDelegate(quorax::Ref<Type> type, quorax::Ref<Reflection::MethodInfo> method);

        // For C++ callers: the last method's record and target object.
        const ::MethodInfo* Method() const { return m_Method; }
        QuoraxObject* TargetObject() const { return m_Target.GetObject(); }

    protected:
        template<class S, class G> friend class ::quorax::DelegateType;
        friend class MulticastDelegate;
        bool SameSingle(const Delegate* other) const;

        quorax::Ref<Object> m_Target;  // 16
        void* m_Invoke;                // 24: the typed call, R (*)(Delegate*, A...); null: through m_Method's invoker
        const ::MethodInfo* m_Method;  // 32: what is called (registered record where there is one)
    };

    // [SECTION] MulticastDelegate
    class MulticastDelegate : public Delegate
    {
        QUORAX_CLASS(MulticastDelegate, "System", "MulticastDelegate", Delegate)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        quorax::Ref<DelegateArray> GetInvocationList() override;

        // For C++ callers: the list itself (null for one method); never to be changed.
        DelegateArray* InvocationList() const { return m_InvocationList.Get(); }
        // A delegate of klass calling list's single delegates (two or more) in order.
        static quorax::Ref<Delegate> MakeMulticast(const QuoraxClass* klass, quorax::Ref<DelegateArray> list);

    protected:
        template<class S, class G> friend class ::quorax::DelegateType;
        friend class Delegate;

        // 40: null for one method; otherwise two or more single delegates of this class, never
        // changed once made (an invocation in progress keeps walking the list it started with).
        quorax::Ref<DelegateArray> m_InvocationList;
    };
}

namespace quorax
{
    namespace detail
    {
        template<class R, class... A>
        using DelegateThunk = R (*)(System::Delegate* self, A... arguments);

        template<class M> struct MemberClass;
        template<class R, class K, class... A> struct MemberClass<R (K::*)(A...)> { using type = K; };
        template<class R, class K, class... A> struct MemberClass<R (K::*)(A...) const> { using type = K; };
        template<class R, class K, class... A> struct MemberClass<R (K::*)(A...) noexcept> { using type = K; };
        template<class R, class K, class... A> struct MemberClass<R (K::*)(A...) const noexcept> { using type = K; };

        // The member's name as the compiler prints the template argument ("&Foo::Bar" gives
        // "Bar"): the name of a bound method nobody registered.
        template<auto M>
        struct MemberName
        {
            struct Text
            {
                char chars[96];
            };
            static constexpr Text Parse()
            {
                Text text = {};
                const char* p = __PRETTY_FUNCTION__;
                int start = 0;
                for (int i = 0; p[i] != '\0'; ++i)
                    if (p[i] == 'M' && p[i + 1] == ' ' && p[i + 2] == '=' && p[i + 3] == ' ')
                        start = i + 4;
                int end = start;
                while (p[end] != '\0' && p[end] != ']' && p[end] != ';')
                    ++end;
                for (int i = start; i + 1 < end; ++i)
                    if (p[i] == ':' && p[i + 1] == ':')
                        start = i + 2;
                if (p[start] == '&')
                    ++start;
                int n = 0;
                for (int i = start; i < end && n < (int)sizeof(text.chars) - 1; ++i)
                    text.chars[n++] = p[i];
                return text;
            }
            static constexpr Text kText = Parse();
        };

        // The registered record of a bound method: the one whose invoker is that of M, looked up
        // in the target's and the declaring class's records. Without one, a record of its own.
        const ::MethodInfo* FindRegisteredMethod(const QuoraxClass* klass, QuoraxInvoker invoker);

        template<class C, class K, auto M>
        const ::MethodInfo* BoundMethod()
        {
            using Arguments = typename Signature<decltype(M)>::Arguments;
            static constexpr ::MethodInfo kOwn = MakeMethod<K, M>(MemberName<M>::kText.chars);
            static const ::MethodInfo* s_Found;
            const ::MethodInfo* found = __atomic_load_n(&s_Found, __ATOMIC_ACQUIRE);
            if (found != nullptr)
                return found;
            if constexpr (std::is_base_of_v<QuoraxObject, C> || kIsInterface<C>)
                found = FindRegisteredMethod(ClassOf<C>(), &MethodRecord<C, M, Arguments>::Invoke);
            if (found == nullptr)
                found = FindRegisteredMethod(ClassOf<K>(), &MethodRecord<K, M, Arguments>::Invoke);
            if (found == nullptr)
                found = &kOwn;
            __atomic_store_n(&s_Found, found, __ATOMIC_RELEASE);
            return found;
        }

        template<class K>
        inline K* DelegateTarget(System::Delegate* d)
        {
            QuoraxObject* target = d->TargetObject();
            if constexpr (std::is_base_of_v<QuoraxObject, K>)
                return static_cast<K*>(target);
            else
                return reinterpret_cast<K*>(target);  // an interface: calls go through its table
        }

        template<class K, auto M, class R, class... A>
        R MemberThunk(System::Delegate* d, A... a)
        {
            return (DelegateTarget<K>(d)->*M)(static_cast<A>(a)...);
        }

        template<auto F, class R, class... A>
        R StaticThunk(System::Delegate*, A... a)
        {
            return F(static_cast<A>(a)...);
        }

        // A lambda copied into the managed heap. The storage is raw so that the class can be
        // made without constructor, as every managed class can.
        template<class L, class R, class... A>
        class DelegateClosure final : public System::Object
        {
            QUORAX_CLASS(DelegateClosure, "Quorax", "Closure", System::Object)

        public:
            explicit DelegateClosure(const L& lambda) { ::new (static_cast<void*>(m_Storage)) L(lambda); }
            R Call(A... a) { return (*std::launder(reinterpret_cast<L*>(m_Storage)))(static_cast<A>(a)...); }
            static R CallStatic(A... a) { return L{}(static_cast<A>(a)...); }
            static R Thunk(System::Delegate* d, A... a) { return static_cast<DelegateClosure*>(d->TargetObject())->Call(a...); }
            static R StaticThunk(System::Delegate*, A... a) { return CallStatic(a...); }

            static constexpr ::MethodInfo kCall = MakeMethod<DelegateClosure, &DelegateClosure::Call>("<Lambda>");
            static constexpr ::MethodInfo kCallStatic = MakeMethod<DelegateClosure, &DelegateClosure::CallStatic>("<Lambda>");

        private:
            alignas(L) unsigned char m_Storage[sizeof(L)];
        };

        // Arguments of a reflected call: objects themselves, values and by-ref slots by address.
        template<class P>
        inline void* ArgumentPointer(P& argument)
        {
            using V = std::remove_cvref_t<P>;
            if constexpr (IsRefType<V>::value)
                return argument.GetObject();
            else
                return const_cast<void*>(static_cast<const void*>(&argument));
        }

        [[noreturn]] void ThrowDelegateWithoutMethod();
        [[noreturn]] void ThrowNullThis();

        // A delegate made by CreateDelegate: calls the method's invoker.
        template<class R, class... A>
        R InvokeReflected(System::Delegate* d, A&... a)
        {
            const ::MethodInfo* method = d->Method();
            if (method == nullptr)
                ThrowDelegateWithoutMethod();
            void* target = (method->flags & kQuoraxMethodStatic) != 0 ? nullptr : d->TargetObject();
            void* arguments[sizeof...(A) + 1] = { ArgumentPointer(a)..., nullptr };
            QuoraxObject* result = method->invoker(method, target, arguments);
            if constexpr (std::is_void_v<R>)
                (void)result;
            else if constexpr (IsRefType<std::remove_cvref_t<R>>::value)
                return std::remove_cvref_t<R>::FromObject(result);
            else
                return Unbox<std::remove_cvref_t<R>>(Ref<QuoraxObject>(result));
        }
    }

    // [SECTION] DelegateType: Invoke and the factories of a delegate class Self.
    template<class Self, class R, class... A>
    class DelegateType<Self, R(A...)>
    {
    public:
        using Result = R;

        // Calls every method in order and answers the last one's result. An exception leaves
        // at once: the methods after it are not called.
        R Invoke(A... a)
        {
            static_assert(sizeof(Self) == sizeof(System::MulticastDelegate), "a delegate class adds no data");
            Self* self = static_cast<Self*>(this);
            System::DelegateArray* list = self->m_InvocationList.Get();
            if (__builtin_expect(list == nullptr, 1))
                return CallOne(self, a...);
            Ref<System::Delegate>* items = list->data();
            const int32_t count = list->get_Length();
            for (int32_t i = 0; i + 1 < count; ++i)
                CallOne(items[i].Get(), a...);
            return CallOne(items[count - 1].Get(), a...);
        }

        // M on target: a member function of target's class (or of a base or interface of it).
        // Null target: ArgumentException.
        template<auto M, class C>
        static Ref<Self> Bind(const Ref<C>& target)
        {
            using K = typename detail::MemberClass<decltype(M)>::type;
            static_assert(std::is_invocable_r_v<R, decltype(M), K*, A...>, "the member does not fit the delegate's signature");
            static_assert(detail::RefConvertible<C, K>(), "the target is not of the member's class");
            if (target.Get() == nullptr)
                detail::ThrowNullThis();
            Ref<Self> d = New<Self>();
            d->m_Target = Ref<QuoraxObject>::FromObject(target.GetObject());
            d->m_Invoke = reinterpret_cast<void*>(&detail::MemberThunk<K, M, R, A...>);
            d->m_Method = detail::BoundMethod<C, K, M>();
            return d;
        }

        // F: a static member function or a free function.
        template<auto F>
        static Ref<Self> Bind()
        {
            static_assert(detail::Signature<decltype(F)>::kStatic, "Bind<F>() takes a static function; members need a target");
            static_assert(std::is_invocable_r_v<R, decltype(F), A...>, "the function does not fit the delegate's signature");
            static constexpr ::MethodInfo kOwn = MakeMethod<Self, F>(detail::MemberName<F>::kText.chars);
            Ref<Self> d = New<Self>();
            d->m_Invoke = reinterpret_cast<void*>(&detail::StaticThunk<F, R, A...>);
            d->m_Method = &kOwn;
            return d;
        }

        // A lambda (or other function object), copied into a closure object on the managed heap;
        // one that captures nothing needs none.
        template<class L>
        static Ref<Self> Create(const L& lambda)
        {
            using F = std::remove_cvref_t<L>;
            using Closure = detail::DelegateClosure<F, R, A...>;
            static_assert(std::is_invocable_r_v<R, const F&, A...> || std::is_invocable_r_v<R, F&, A...>,
                          "the lambda does not fit the delegate's signature");
            static_assert(std::is_trivially_destructible_v<F>,
                          "a delegate's lambda may capture only what needs no destructor: values and Ref<T>");
            Ref<Self> d = New<Self>();
            if constexpr (std::is_empty_v<F> && std::is_default_constructible_v<F>)
            {
                d->m_Invoke = reinterpret_cast<void*>(&Closure::StaticThunk);
                d->m_Method = &Closure::kCallStatic;
            }
            else
            {
                d->m_Target = New<Closure>(lambda);
                d->m_Invoke = reinterpret_cast<void*>(&Closure::Thunk);
                d->m_Method = &Closure::kCall;
            }
            return d;
        }

    private:
        static R CallOne(System::Delegate* d, A&... a)
        {
            void* thunk = d->m_Invoke;
            if (__builtin_expect(thunk != nullptr, 1))
                return reinterpret_cast<detail::DelegateThunk<R, A...>>(thunk)(d, a...);
            return detail::InvokeReflected<R, A...>(d, a...);
        }
    };

    // [SECTION] Event: a delegate field that many threads may add to and remove from. Add and
    // Remove read the field, combine (or remove) and store the result only if the field still
    // holds what they read, else start again with the new value, so no change is lost. Lives
    // where managed references may (a managed object's field, static storage); registered as a
    // field it is a field of the delegate type.
    template<class D>
    class Event
    {
    public:
        void Add(Ref<D> handler) { Update(handler, true); }
        void Remove(Ref<D> handler) { Update(handler, false); }
        Ref<D> Get() const { return Ref<D>(__atomic_load_n(&m_Handlers, __ATOMIC_ACQUIRE)); }
        void Clear() { __atomic_store_n(&m_Handlers, nullptr, __ATOMIC_RELEASE); }
        explicit operator bool() const { return __atomic_load_n(&m_Handlers, __ATOMIC_ACQUIRE) != nullptr; }

        // Invokes the handlers of the moment; nothing (a default result) without any.
        template<class... X>
        auto Invoke(X&&... arguments) const
        {
            Ref<D> handlers = Get();
            using R = decltype(handlers->Invoke(static_cast<X&&>(arguments)...));
            if (handlers.Get() == nullptr)
                return R();
            return handlers->Invoke(static_cast<X&&>(arguments)...);
        }

    private:
        void Update(const Ref<D>& handler, bool add)
        {
            D* current = __atomic_load_n(&m_Handlers, __ATOMIC_ACQUIRE);
            for (;;)
            {
                Ref<System::Delegate> changed = add ? System::Delegate::Combine(Ref<D>(current), handler)
                                                    : System::Delegate::Remove(Ref<D>(current), handler);
                D* next = Cast<D>(changed).Get();
                if (__atomic_compare_exchange_n(&m_Handlers, &current, next, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
                    return;
            }
        }

        D* m_Handlers;  // a managed reference; zero (no handler) in new objects and static storage
    };

    namespace detail
    {
        // A registered Event<D> field is a field of type D.
        template<class D> struct ClassKey<Event<D>> { using type = D; };
    }
}
