#pragma once
// [SECTION] The metadata registry: what reflection and the engine know of a class.
// A class is described once, beside it, in a registering unit (a .cpp of a library that is
// linked whole); offsets, types and invokers come from the C++ members themselves:
//
//   QUORAX_REGISTER(RoomTimer, "Assembly-CSharp.dll")
//   {
//       QUORAX_CLASS_ATTRIBUTE(MorvaEngine::DefaultExecutionOrder, 100);
//       QUORAX_FIELD(m_Limit);                                      // public unless QUORAX_PRIVATE/PROTECTED
//       QUORAX_FIELD(m_Title, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
//       QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);                   // statics: their address
//       QUORAX_CONSTRUCTOR();                                       // ".ctor" records
//       QUORAX_METHOD(OnPointerClick);
//       QUORAX_OVERLOAD(Seat, int32_t(int32_t), QUORAX_PRIVATE);    // one of several overloads
//       QUORAX_NESTED(RoomTimer::Entry);                            // nested classes, in order
//   }
//   QUORAX_REGISTER_TYPE(SendMessageOptions, "MorvaEngine.dll");   // enums and member-less types
//
// Generic classes are templates declared with QUORAX_GENERIC_CLASS (which names the image;
// QUORAX_GENERIC_STRUCT and QUORAX_GENERIC_INTERFACE for value types and interfaces); their
// description is a template (every generic type needs one, empty or not), and every
// instantiation the program names registers itself as an instance class of the one
// definition ("List`1"):
//
//   template<class T> class List : public System::Object {
//       QUORAX_GENERIC_CLASS(List, "mscorlib.dll", "System.Collections.Generic", "List`1", System::Object)
//       ...
//   };
//   template<class T>
//   QUORAX_DESCRIBE(List<T>) { QUORAX_FIELD(_items, QUORAX_PRIVATE); ... }
//
// The registrations are gathered during static initialisation (a pointer write each) and
// processed when the runtime starts (QuoraxInit). Entries keep declaration order.
//
// Index: options | attributes | records | builder | registration | macros.

#include "Platform/Quorax/QuoraxMethod.h"
#include "Platform/Quorax/QuoraxString.h"

namespace System
{
    class Type;
}

namespace quorax
{
    namespace detail
    {
        struct ClassDraft;  // a class being described (QuoraxMetadata.cpp)

        void* AllocateMetadata(size_t size, size_t alignment);  // kept for the process' life
        const QuoraxClass* TypeClass();                           // System.Type

        // [SECTION] Registration: one node per registered class, linked during static
        // initialisation, processed at start-up.
        struct Registration
        {
            const QuoraxClass* (*klass)();
            const char* image;
            void (*describe)(ClassDraft* draft);  // null: nothing to describe
            const void* genericKey;               // generic instances: their template
            const QuoraxClass* (*const* genericArguments)();
            int32_t genericArgumentCount;
            const void* (*vtable)();              // the C++ vtable of its instances (boxes); null when abstract
            const QuoraxClass* (*declaring)();    // a generic class nested in a generic class: that class's instance
            Registration* next;
        };
        void AddRegistration(Registration* registration) noexcept;

        void DraftAddField(ClassDraft* draft, const QuoraxField& field);
        void DraftAddMethod(ClassDraft* draft, const MethodInfo& method, const QuoraxClass* (*const* genericArguments)(),
                            int32_t genericArgumentCount);
        void DraftAddNested(ClassDraft* draft, const QuoraxClass* nested);
        void DraftAddTypeAttributes(ClassDraft* draft, uint32_t attributes);
        // Attributes gather until the next field or method takes them, or the class does.
        void DraftAddAttribute(ClassDraft* draft, const QuoraxCustomAttribute& attribute);
        void DraftTakeClassAttributes(ClassDraft* draft);
    }

    namespace meta
    {
        // [SECTION] Options of fields and methods
        struct Private {};             // non-public (access 1); members are public by default
        struct Protected {};           // non-public, visible to derived classes (access 4)
        struct ReadOnly {};            // a field only constructors write (init-only)
        struct NotSerialized {};       // a field the engine's serializer skips
        struct ScanConservatively {};  // a field holding a collector block that is no object (a frame)

        // [SECTION] Attributes: the class, the constructor arguments (literals: text, numbers,
        // bools, enums, QUORAX_TYPEOF(T)), and the instance made on request.
        template<class T>
        struct TypeArgument
        {
            using QuoraxTypeArgumentTag = void;
            using Type = T;
        };

        template<class V>
        QuoraxAttributeArgument DescribeArgument(const V& value)
        {
            QuoraxAttributeArgument a = {};
            if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>)
            {
                a.klass = &detail::MetaClassOf<QuoraxString>;
                a.text = value;
            }
            else if constexpr (std::is_same_v<V, decltype(nullptr)>)
                a.klass = &detail::MetaClassOf<QuoraxString>;
            else if constexpr (requires { typename V::QuoraxTypeArgumentTag; })
            {
                a.klass = &detail::TypeClass;
                a.type = &detail::MetaClassOf<typename V::Type>;
            }
            else if constexpr (std::is_floating_point_v<V>)
            {
                a.klass = &detail::MetaClassOf<V>;
                a.real = value;
            }
            else
            {
                static_assert(std::is_integral_v<V> || std::is_enum_v<V>, "attribute arguments are literals");
                a.klass = &detail::MetaClassOf<V>;
                a.integer = (int64_t)value;
            }
            return a;
        }

        template<class V>
        auto ConvertArgument(const V& value)
        {
            if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>)
                return Ref<QuoraxString>(QuoraxStringNew(value));
            else if constexpr (std::is_same_v<V, decltype(nullptr)>)
                return Ref<QuoraxString>();
            else if constexpr (requires { typename V::QuoraxTypeArgumentTag; })
                return Ref<System::Type>::FromObject(QuoraxClassGetTypeObject(detail::MetaClassOf<typename V::Type>()));
            else
                return value;
        }

        template<class A, class F, int N>
        struct AttributeSpec
        {
            F make;
            QuoraxAttributeArgument arguments[N + 1];
        };

        template<class A, class... V>
        auto Attribute(V... values)  // by value: literals decay to pointers
        {
            auto make = [... a = values]() -> QuoraxObject* { return New<A>(ConvertArgument(a)...).GetObject(); };
            return AttributeSpec<A, decltype(make), (int)sizeof...(V)>{ make, { DescribeArgument(values)..., {} } };
        }

        template<class A, class F, int N>
        void AddAttribute(detail::ClassDraft* draft, const AttributeSpec<A, F, N>& spec)
        {
            void* state = detail::AllocateMetadata(sizeof(F), alignof(F));
            ::new (state) F(spec.make);
            void* arguments = nullptr;
            if constexpr (N > 0)
            {
                arguments = detail::AllocateMetadata(sizeof(QuoraxAttributeArgument) * N, alignof(QuoraxAttributeArgument));
                __builtin_memcpy(arguments, spec.arguments, sizeof(QuoraxAttributeArgument) * N);
            }
            QuoraxCustomAttribute attribute = {};
            attribute.klass = &detail::MetaClassOf<A>;
            attribute.arguments = static_cast<const QuoraxAttributeArgument*>(arguments);
            attribute.argumentCount = N;
            attribute.create = [](const void* s) -> QuoraxObject* { return (*static_cast<const F*>(s))(); };
            attribute.state = state;
            detail::DraftAddAttribute(draft, attribute);
        }

        // [SECTION] Method records for the builder
        struct MethodSpec
        {
            MethodInfo info;
            const QuoraxClass* (*const* genericArguments)();
            int32_t genericArgumentCount;
        };

        namespace internal
        {
            // The Itanium form of a member-function pointer: ptr is 1 + the vtable offset for
            // virtual functions, else the function's address.
            struct MemberFunctionBits
            {
                uintptr_t ptr;
                ptrdiff_t adjust;
            };

            template<class C, auto M>
            MethodSpec MakeSpec(const char* name)
            {
                MethodSpec spec = { MakeMethod<C, M>(name), nullptr, 0 };
                spec.info.attributes = kQuoraxMethodPublic;
                if constexpr (detail::Signature<decltype(M)>::kStatic)
                    spec.info.attributes |= kQuoraxMethodStaticAttribute;
                else
                {
                    static_assert(sizeof(M) == sizeof(MemberFunctionBits), "an Itanium member-function pointer");
                    MemberFunctionBits bits;
                    const auto pointer = M;
                    __builtin_memcpy(&bits, &pointer, sizeof(bits));
                    if ((bits.ptr & 1) != 0)
                    {
                        spec.info.attributes |= kQuoraxMethodVirtual;
                        spec.info.vtableSlot = (int32_t)((bits.ptr - 1) / sizeof(void*)) + 1;
                    }
                    if constexpr (detail::kIsInterface<C>)
                        spec.info.attributes |= kQuoraxMethodVirtual | kQuoraxMethodAbstract;
                }
                return spec;
            }

            template<class C, class... A>
            struct ConstructorRecord
            {
                template<size_t... I>
                static void Construct(void* target, [[maybe_unused]] void** arguments, std::index_sequence<I...>)
                {
                    TypeInit<C>();
                    void* at = target;
                    if constexpr (!std::is_base_of_v<QuoraxObject, C>)
                        at = static_cast<char*>(target) + 16;
                    ::new (at) C(detail::Parameter<A>::Unpack(arguments[I])...);
                }
                static QuoraxObject* Invoke(const MethodInfo*, void* target, void** arguments)
                {
                    if (target == nullptr)
                        detail::ThrowNullReference();
                    Construct(target, arguments, std::index_sequence_for<A...>{});
                    return nullptr;
                }
                static constexpr QuoraxParameter kParameters[sizeof...(A) + 1] = {
                    { &detail::Parameter<A>::Class, detail::Parameter<A>::kByRef ? kQuoraxParameterByRef : 0u }..., { nullptr, 0u }
                };
            };
        }

        template<class C, auto M>
        MethodSpec MethodRecord(const char* name)
        {
            return internal::MakeSpec<C, M>(name);
        }

        template<class C, auto M, class... G>
        MethodSpec GenericMethodRecord(const char* name)
        {
            static constexpr const QuoraxClass* (*const kArguments[])() = { &detail::MetaClassOf<G>... };
            MethodSpec spec = internal::MakeSpec<C, M>(name);
            spec.info.flags |= kQuoraxMethodGenericInstance;
            spec.genericArguments = kArguments;
            spec.genericArgumentCount = (int32_t)sizeof...(G);
            return spec;
        }

        template<class C, class... A>
        MethodSpec ConstructorRecord()
        {
            using Record = internal::ConstructorRecord<C, A...>;
            MethodSpec spec = {};
            spec.info.name = ".ctor";
            spec.info.klass = ClassOf<C>();
            spec.info.parameters = Record::kParameters;
            spec.info.parameterCount = (int32_t)sizeof...(A);
            spec.info.returnClass = &detail::MetaClassOf<void>;
            spec.info.flags = kQuoraxMethodConstructor;
            spec.info.invoker = &Record::Invoke;
            spec.info.attributes = kQuoraxMethodPublic | kQuoraxMethodSpecialName;
            return spec;
        }

        // Picks one overload: Overload<int32_t(int32_t)>::Of(&C::Seat).
        // One overload of a member, picked by its function type. The class is given, not
        // deduced: a name that member templates share is no deducible overload set.
        template<class S> struct Overload;
        template<class R, class... A>
        struct Overload<R(A...)>
        {
            template<class C>
            struct In
            {
                static constexpr auto Of(R (C::*m)(A...)) { return m; }
                static constexpr auto Of(R (C::*m)(A...) const) { return m; }
                static constexpr auto Of(R (*f)(A...)) { return f; }
            };
        };

        // [SECTION] The builder a description runs against
        struct MemberDraft
        {
            uint32_t flags;
            uint32_t options;
        };

        inline void Apply(detail::ClassDraft*, MemberDraft& m, Private) { m.flags = (m.flags & ~7u) | 1u; }
        inline void Apply(detail::ClassDraft*, MemberDraft& m, Protected) { m.flags = (m.flags & ~7u) | 4u; }
        inline void Apply(detail::ClassDraft*, MemberDraft& m, ReadOnly) { m.flags |= kQuoraxFieldInitOnly; }
        inline void Apply(detail::ClassDraft*, MemberDraft& m, NotSerialized) { m.flags |= kQuoraxFieldNotSerialized; }
        inline void Apply(detail::ClassDraft*, MemberDraft& m, ScanConservatively) { m.options |= kQuoraxFieldScanConservatively; }
        template<class A, class F, int N>
        void Apply(detail::ClassDraft* draft, MemberDraft&, const AttributeSpec<A, F, N>& spec) { AddAttribute(draft, spec); }

        template<class T>
        class ClassBuilder
        {
        public:
            explicit ClassBuilder(detail::ClassDraft* draft) : m_Draft(draft) {}

            // An instance field: its offset from the object's start (a value type's from its box).
            template<class V, class C, class... O>
            void AddField(const char* name, V C::*member, const O&... options)
            {
                static_assert(sizeof(member) == sizeof(ptrdiff_t), "an Itanium data-member pointer");
                ptrdiff_t offset;
                __builtin_memcpy(&offset, &member, sizeof(offset));
                if constexpr (!std::is_base_of_v<QuoraxObject, T>)
                    offset += 16;
                MemberDraft m = { kQuoraxFieldPublic | (std::is_const_v<V> ? (uint32_t)kQuoraxFieldInitOnly : 0u), 0u };
                (Apply(m_Draft, m, options), ...);
                QuoraxField field = {};
                field.name = name;
                field.parent = ClassOf<T>();
                field.type = &detail::MetaClassOf<std::remove_cv_t<V>>;
                field.flags = m.flags;
                field.offset = (int32_t)offset;
                field.options = m.options;
                detail::DraftAddField(m_Draft, field);
            }

            // A static field: its storage. A const one is a constant (literal).
            template<class V, class... O>
            void AddField(const char* name, V* address, const O&... options)
            {
                MemberDraft m = { kQuoraxFieldPublic | kQuoraxFieldStatic | (std::is_const_v<V> ? (uint32_t)kQuoraxFieldLiteral : 0u), 0u };
                (Apply(m_Draft, m, options), ...);
                QuoraxField field = {};
                field.name = name;
                field.parent = ClassOf<T>();
                field.type = &detail::MetaClassOf<std::remove_cv_t<V>>;
                field.flags = m.flags;
                field.offset = -1;
                field.staticAddress = const_cast<std::remove_cv_t<V>*>(address);
                field.options = m.options;
                detail::DraftAddField(m_Draft, field);
            }

            template<class... O>
            void AddMethod(MethodSpec spec, const O&... options)
            {
                MemberDraft m = { spec.info.attributes, 0u };
                (Apply(m_Draft, m, options), ...);
                spec.info.attributes = m.flags;
                detail::DraftAddMethod(m_Draft, spec.info, spec.genericArguments, spec.genericArgumentCount);
            }

            void AddNested(const QuoraxClass* nested) { detail::DraftAddNested(m_Draft, nested); }
            void AddTypeAttributes(uint32_t attributes) { detail::DraftAddTypeAttributes(m_Draft, attributes); }

            template<class A, class F, int N>
            void AddClassAttribute(const AttributeSpec<A, F, N>& spec)
            {
                AddAttribute(m_Draft, spec);
                detail::DraftTakeClassAttributes(m_Draft);
            }

        private:
            detail::ClassDraft* m_Draft;
        };
    }

    namespace detail
    {
        template<class T>
        void DescribeThunk(ClassDraft* draft)
        {
            meta::ClassBuilder<T> builder(draft);
            Access::Describe<T>(builder);
        }

        // The vtable pointer an instance of T carries (the box's for value types), read from
        // an instance made without constructor in a local buffer: the reachability walk
        // recognises objects by it. Null for what has no instances.
        template<class T>
        const void* VtableThunk()
        {
            if constexpr (kIsInterface<T> || std::is_enum_v<T> || kIsPrimitive<T> || kIsStruct<T>)
            {
                if constexpr (kIsInterface<T>)
                    return nullptr;
                else
                {
                    alignas(Boxed<T>) unsigned char buffer[sizeof(Boxed<T>)];
                    return *reinterpret_cast<const void* const*>(::new (buffer) Boxed<T>(RawTag{}));
                }
            }
            else if constexpr (std::is_abstract_v<T>)
                return nullptr;
            else
            {
                alignas(T) unsigned char buffer[sizeof(T)];
                return *reinterpret_cast<const void* const*>(::new (buffer) T(RawTag{}));
            }
        }

        // The generic interfaces a class, value type or interface lists (with their bases)
        // register with it: an interface's methods are found on the instance it names.
        template<class L> struct GenericInterfaces;
        template<class... I>
        struct GenericInterfaces<TypeList<I...>>
        {
            static void Register() { (MetaClassOf<I>(), ...); }
        };
        template<class T>
        inline void RegisterGenericInterfaces()
        {
            if constexpr (requires { typename T::QuoraxInterfaces; })
                GenericInterfaces<typename Flatten<typename T::QuoraxInterfaces>::type>::Register();
        }

        template<class T>
        struct StaticRegistration : Registration
        {
            StaticRegistration(const char* imageName, bool described) noexcept
                : Registration{ &MetaClassOf<T>, imageName, described ? &DescribeThunk<T> : nullptr, nullptr, nullptr, 0, &VtableThunk<T>, nullptr, nullptr }
            {
                AddRegistration(this);
                RegisterGenericInterfaces<T>();
            }
        };

        // Types without members to describe (enums, primitives) register like this.
        template<class T>
        struct TypeRegistration : Registration
        {
            explicit TypeRegistration(const char* imageName) noexcept
                : Registration{ &MetaClassOf<T>, imageName, nullptr, nullptr, nullptr, 0, &VtableThunk<T>, nullptr, nullptr }
            {
                AddRegistration(this);
            }
        };

        template<template<class...> class G>
        struct GenericKey
        {
            static constexpr char value = 0;
        };

        template<class T>
        constexpr bool kIsNestedGeneric = requires { typename T::QuoraxGenericDeclaring; };

        // A template's key and arguments. A class nested in a generic class is generic in that
        // class's arguments (List<T>::Enumerator is "List`1+Enumerator" of T); its definition
        // is told apart by its declaring definition and name when it is processed.
        template<class T, bool Nested = kIsNestedGeneric<T>> struct GenericParts;
        template<template<class...> class G, class... A>
        struct GenericParts<G<A...>, false>
        {
            static constexpr const void* kKey = &GenericKey<G>::value;
            static constexpr const QuoraxClass* (*const kArguments[sizeof...(A) + 1])() = { &MetaClassOf<A>..., nullptr };
            static constexpr int32_t kCount = (int32_t)sizeof...(A);
            static constexpr const QuoraxClass* (*kDeclaring)() = nullptr;
        };
        template<class T>
        struct GenericParts<T, true>
        {
            using Outer = GenericParts<typename T::QuoraxGenericDeclaring>;
            static constexpr const void* kKey = Outer::kKey;
            static constexpr const QuoraxClass* (*const* kArguments)() = Outer::kArguments;
            static constexpr int32_t kCount = Outer::kCount;
            static constexpr const QuoraxClass* (*kDeclaring)() = &MetaClassOf<typename T::QuoraxGenericDeclaring>;
        };

        template<class T>
        struct GenericRegistration
        {
            using Parts = GenericParts<T>;
            static inline Registration s_Node = {
                &ClassOf<T>, T::QuoraxImageName(), &DescribeThunk<T>, Parts::kKey, Parts::kArguments, Parts::kCount, &VtableThunk<T>,
                Parts::kDeclaring, nullptr
            };
            static inline const bool kRegistered = (AddRegistration(&s_Node), RegisterGenericInterfaces<T>(), true);
        };
    }
}

// [SECTION] Macros
#define QUORAX_METADATA_CONCAT_(a, b) a##b
#define QUORAX_METADATA_CONCAT(a, b) QUORAX_METADATA_CONCAT_(a, b)
#define QUORAX_UNPAREN(...) __VA_ARGS__

// The header of a description: QUORAX_DESCRIBE(Type) { ... } (templates: after template<...>;
// a class nested in a template: QUORAX_DESCRIBE(Outer<T>::Inner)). The parameter names the class
// from inside (QuoraxSelf), where a nested class of a template needs no typename.
#define QUORAX_DESCRIBE(...) \
    void __VA_ARGS__::QuoraxDescribe([[maybe_unused]] ::quorax::meta::ClassBuilder<QuoraxSelf>& quoraxBuilder)

// QUORAX_REGISTER(Type, "Image.dll") { description } in a registering unit, at namespace
// scope (global, or a namespace that encloses Type).
#define QUORAX_REGISTER(Type, Image)                                                                            \
    static ::quorax::detail::StaticRegistration<Type> QUORAX_METADATA_CONCAT(s_QuoraxRegistration, __COUNTER__)( \
        Image, true);                                                                                            \
    QUORAX_DESCRIBE(Type)

// A type with nothing to describe (an enum, a primitive, a class without listed members).
#define QUORAX_REGISTER_TYPE(Type, Image) \
    static ::quorax::detail::TypeRegistration<Type> QUORAX_METADATA_CONCAT(s_QuoraxRegistration, __COUNTER__)(Image)

// In a class template, instead of QUORAX_CLASS:
// QUORAX_GENERIC_CLASS(Type, "Image.dll", "Namespace", "Name`1", Parent, Interfaces...).
// Name may be any constant expression (a variadic template picks its arity's name).
#define QUORAX_GENERIC_CLASS(Type, Image, Namespace, Name, Parent, ...)                                   \
    QUORAX_CLASS_DECLARATION(Type, Namespace, Name, Parent, ::quorax::detail::MetaClassOf<Type>(), __VA_ARGS__) \
                                                                                                         \
public:                                                                                                  \
    using QuoraxGenericTag = Type;                                                                       \
    static constexpr const char* QuoraxImageName() { return Image; }                                     \
                                                                                                         \
private:

// In a class nested in a generic class, instead of QUORAX_CLASS:
// QUORAX_GENERIC_NESTED_CLASS(Type, Declaring, "Name", Parent, Interfaces...). It is generic in
// Declaring's arguments, in Declaring's image and namespace, and Declaring's description lists
// it with QUORAX_NESTED. Every such class needs a QUORAX_DESCRIBE too.
#define QUORAX_GENERIC_NESTED_CLASS(Type, Declaring, Name, Parent, ...)                                             \
    QUORAX_CLASS_DECLARATION(Type, QuoraxGenericDeclaring::QuoraxNamespace(), Name, Parent,                         \
                             ::quorax::detail::MetaClassOf<Type>(), __VA_ARGS__)                                     \
                                                                                                                    \
public:                                                                                                             \
    using QuoraxGenericTag = Type;                                                                                  \
    using QuoraxGenericDeclaring = Declaring;                                                                       \
    static constexpr const char* QuoraxImageName() { return QuoraxGenericDeclaring::QuoraxImageName(); }            \
                                                                                                                    \
private:

// A generic value type: QUORAX_GENERIC_STRUCT(Type, "Image.dll", "Namespace", "Name`2", Interfaces...)
// in place of QUORAX_STRUCT; a generic interface: QUORAX_GENERIC_INTERFACE(Type, "Image.dll",
// "Namespace", "Name`1", BaseInterfaces...) in place of QUORAX_INTERFACE. An instance registers
// when the metadata names it (a field, parameter or result type, TypeOf).
#define QUORAX_GENERIC_STRUCT(Type, Image, Namespace, Name, ...)             \
    QUORAX_STRUCT(Type, Namespace, Name __VA_OPT__(, ) __VA_ARGS__)          \
    using QuoraxGenericTag = Type;                                          \
    static constexpr const char* QuoraxImageName() { return Image; }
#define QUORAX_GENERIC_INTERFACE(Type, Image, Namespace, Name, ...)          \
    QUORAX_INTERFACE(Type, Namespace, Name __VA_OPT__(, ) __VA_ARGS__)       \
                                                                            \
public:                                                                     \
    using QuoraxGenericTag = Type;                                          \
    static constexpr const char* QuoraxImageName() { return Image; }        \
                                                                            \
private:

// Statements of a description. Options after the name: QUORAX_PRIVATE, QUORAX_PROTECTED, QUORAX_READONLY,
// QUORAX_NOT_SERIALIZED, QUORAX_SCAN_CONSERVATIVELY, QUORAX_ATTRIBUTE(Class, arguments...).
#define QUORAX_FIELD(Name, ...) quoraxBuilder.AddField(#Name, &QuoraxSelf::Name __VA_OPT__(, ) __VA_ARGS__)
#define QUORAX_METHOD(Name, ...) \
    quoraxBuilder.AddMethod(::quorax::meta::MethodRecord<QuoraxSelf, &QuoraxSelf::Name>(#Name) __VA_OPT__(, ) __VA_ARGS__)
// A member registered under a name of its own (besides QUORAX_METHOD's, where both are
// looked up): QUORAX_METHOD_NAMED(OnAfterDeserialize, "InternalOnAfterDeserialize").
#define QUORAX_METHOD_NAMED(Name, Registered, ...) \
    quoraxBuilder.AddMethod(::quorax::meta::MethodRecord<QuoraxSelf, &QuoraxSelf::Name>(Registered) __VA_OPT__(, ) __VA_ARGS__)
// Signature as a function type: QUORAX_OVERLOAD(Find, Ref<Transform>(Ref<String>)).
#define QUORAX_OVERLOAD(Name, Signature, ...)                                                                             \
    quoraxBuilder.AddMethod(                                                                                              \
        ::quorax::meta::MethodRecord<QuoraxSelf, ::quorax::meta::Overload<Signature>::template In<QuoraxSelf>::Of(&QuoraxSelf::Name)>(#Name) \
            __VA_OPT__(, ) __VA_ARGS__)
// An instantiation of a member template: QUORAX_GENERIC_METHOD(GetComponent, (Transform)).
#define QUORAX_GENERIC_METHOD(Name, Arguments, ...)                                                           \
    quoraxBuilder.AddMethod(::quorax::meta::GenericMethodRecord<QuoraxSelf,                                   \
                                                                &QuoraxSelf::template Name<QUORAX_UNPAREN Arguments>, \
                                                                QUORAX_UNPAREN Arguments>(#Name) __VA_OPT__(, ) __VA_ARGS__)
// A constructor by its parameter types: QUORAX_CONSTRUCTOR(), QUORAX_CONSTRUCTOR(Ref<String>).
#define QUORAX_CONSTRUCTOR(...) \
    quoraxBuilder.AddMethod(::quorax::meta::ConstructorRecord<QuoraxSelf __VA_OPT__(, ) __VA_ARGS__>())
#define QUORAX_NESTED(...) quoraxBuilder.AddNested(::quorax::detail::MetaClassOf<__VA_ARGS__>())
#define QUORAX_CLASS_ATTRIBUTE(Class, ...) quoraxBuilder.AddClassAttribute(::quorax::meta::Attribute<Class>(__VA_ARGS__))
#define QUORAX_SERIALIZABLE() quoraxBuilder.AddTypeAttributes(kQuoraxTypeSerializable)

#define QUORAX_PRIVATE ::quorax::meta::Private{}
#define QUORAX_PROTECTED ::quorax::meta::Protected{}
#define QUORAX_READONLY ::quorax::meta::ReadOnly{}
#define QUORAX_NOT_SERIALIZED ::quorax::meta::NotSerialized{}
#define QUORAX_SCAN_CONSERVATIVELY ::quorax::meta::ScanConservatively{}
#define QUORAX_ATTRIBUTE(Class, ...) ::quorax::meta::Attribute<Class>(__VA_ARGS__)
#define QUORAX_TYPEOF(...) ::quorax::meta::TypeArgument<__VA_ARGS__>{}
