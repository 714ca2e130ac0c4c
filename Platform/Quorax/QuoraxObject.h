#pragma once
// [SECTION] Managed objects in C++: the header, references, class declarations.
// Read docs/managed-code.md first. In short:
//   - QuoraxObject (System::Object) is the 16-byte header: word 0 the C++ vtable pointer
//     (one per class, so it names the class), word 8 the monitor, made on first lock.
//     Fields follow from 16 in declaration order. Managed virtuals are C++ virtuals.
//   - Ref<T> is a checked reference: -> on null raises NullReferenceException.
//   - Classes declare themselves with QUORAX_CLASS, interfaces with QUORAX_INTERFACE,
//     value types with QUORAX_STRUCT, enums with QUORAX_ENUM; a static constructor with
//     QUORAX_CCTOR and TypeInit<C>().
//   - Objects come only from New<T> (the collector's heap); C++ destructors never run.
//
// Index: [SECTION] Ref | QuoraxObject | declaration macros | class records | New, Cast,
// As, IsExactly, CastExactly, Box, Unbox, TypeInit.

#include <stddef.h>
#include <stdint.h>

#include <concepts>
#include <new>
#include <type_traits>
#include <utility>

#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/QuoraxTypes.h"

class QuoraxMonitor;
namespace System
{
    class Type;
}

namespace quorax
{
    // Selects the constructor that builds an instance with no constructor run.
    struct RawTag
    {
        explicit constexpr RawTag() = default;
    };

    template<class T> class Ref;
    template<class T> class Array;

    namespace meta
    {
        template<class T> class ClassBuilder;  // QuoraxMetadata.h
    }

    namespace detail
    {
        struct Access;
        template<class... T> struct TypeList {};

        [[noreturn]] void ThrowNullReference();
        [[noreturn]] void ThrowIndexOutOfRange();
        [[noreturn]] void ThrowInvalidCast(const QuoraxObject* object, const QuoraxClass* target);
        [[noreturn]] void ThrowUnboxMismatch();
        // A collection in GC-stress mode; in the other modes only the flag's test (every
        // invocation passes here).
        extern bool g_StressCollections;
        void StressCollect();
        inline void StressPoint()
        {
            if (g_StressCollections)
                StressCollect();
        }

        template<class T> struct IsRefType : std::false_type {};
        template<class T> struct IsRefType<Ref<T>> : std::true_type {};
        template<class T> struct IsArrayView : std::false_type {};
        template<class T> struct IsArrayView<Array<T>> : std::true_type {};

        template<class T>
        constexpr bool kIsInterface = requires { typename T::QuoraxInterfaceTag; };
        template<class T>
        constexpr bool kIsStruct = requires { typename T::QuoraxStructTag; };

        // The address of the object behind a class or interface pointer (interfaces are
        // not C++ bases, so a Ref of an interface holds the object's start address too).
        template<class T>
        inline QuoraxObject* ToObject(T* p)
        {
            return reinterpret_cast<QuoraxObject*>(const_cast<std::remove_const_t<T>*>(p));
        }
    }
}

// [SECTION] Ref
namespace quorax
{
    namespace detail
    {
        template<class L, class T> struct ListContains;
        template<class T> struct ListContains<TypeList<>, T> : std::false_type {};
        template<class H, class... R, class T>
        struct ListContains<TypeList<H, R...>, T>
            : std::bool_constant<std::is_same_v<H, T> || ListContains<TypeList<R...>, T>::value> {};

        template<class A, class B> struct Concat;
        template<class... A, class... B> struct Concat<TypeList<A...>, TypeList<B...>> { using type = TypeList<A..., B...>; };

        // An interface list with every base interface added (duplicates are harmless).
        template<class L> struct Flatten;
        template<> struct Flatten<TypeList<>> { using type = TypeList<>; };
        template<class I, class... R>
        struct Flatten<TypeList<I, R...>>
        {
            using type = typename Concat<TypeList<I>,
                typename Concat<typename Flatten<typename I::QuoraxInterfaces>::type,
                                typename Flatten<TypeList<R...>>::type>::type>::type;
        };

        template<class C, class I>
        constexpr bool ClassImplements()
        {
            if constexpr (ListContains<typename Flatten<typename C::QuoraxInterfaces>::type, I>::value)
                return true;
            else if constexpr (std::is_same_v<typename C::QuoraxParent, void>)
                return false;
            else
                return ClassImplements<typename C::QuoraxParent, I>();
        }

        // Implicit reference conversions: to a base class, to an implemented interface,
        // interface to System.Object, covariant arrays of references.
        template<class U, class T>
        constexpr bool RefConvertible()
        {
            if constexpr (std::is_same_v<U, T>)
                return true;
            else if constexpr (kIsInterface<T>)
            {
                if constexpr (kIsInterface<U>)
                    return ListContains<typename Flatten<typename U::QuoraxInterfaces>::type, T>::value;
                else if constexpr (std::is_base_of_v<QuoraxObject, U>)
                    return ClassImplements<U, T>();
                else
                    return false;
            }
            else if constexpr (kIsInterface<U>)
                return std::is_same_v<T, QuoraxObject>;
            else if constexpr (IsArrayView<U>::value && IsArrayView<T>::value)
            {
                using UE = typename U::ElementType;
                using TE = typename T::ElementType;
                if constexpr (IsRefType<UE>::value && IsRefType<TE>::value)
                    return RefConvertible<typename UE::Type, typename TE::Type>();
                else
                    return false;
            }
            else
                return std::is_base_of_v<T, U>;
        }

        template<class T> bool ManagedTruth(const Ref<T>& r);
        template<class A, class B> bool ManagedEquals(const Ref<A>& a, const Ref<B>& b);
    }

    // A checked managed reference: pointer-sized, always the object's start address.
    // Lives only where the collector looks: managed objects, attached threads' stacks and
    // registers, static storage. Never in std:: containers, malloc'd or engine memory or
    // thread_local storage (use GC handles there).
    template<class T>
    class Ref
    {
    public:
        using Type = T;

        constexpr Ref() noexcept : m_Object(nullptr) {}
        constexpr Ref(decltype(nullptr)) noexcept : m_Object(nullptr) {}
        explicit Ref(T* object) noexcept : m_Object(object) {}
        Ref(const Ref&) = default;
        Ref& operator=(const Ref&) = default;

        template<class U, std::enable_if_t<!std::is_same_v<U, T> && detail::RefConvertible<U, T>(), int> = 0>
        Ref(const Ref<U>& other) noexcept
        {
            if constexpr (std::is_base_of_v<T, U>)
                m_Object = other.Get();
            else
                m_Object = reinterpret_cast<T*>(static_cast<void*>(detail::ToObject(other.Get())));
        }

        // A raw object pointer as seen by engine code (the object's start address).
        static Ref FromObject(QuoraxObject* object) noexcept { return Ref(reinterpret_cast<T*>(object)); }

        T* operator->() const
        {
            if (__builtin_expect(m_Object == nullptr, 0))
                detail::ThrowNullReference();
            return m_Object;
        }
        T& operator*() const { return *operator->(); }

        T* Get() const noexcept { return m_Object; }
        QuoraxObject* GetObject() const noexcept { return detail::ToObject(m_Object); }

        // The managed truth test: T's op_Implicit to bool where it has one, else non-null.
        explicit operator bool() const { return detail::ManagedTruth(*this); }

    private:
        T* m_Object;
    };

    // ==, != and truth use T's managed operators where it has them (string content, the
    // engine object's destroyed-equals-null rule), else identity.
    template<class A, class B>
    inline bool operator==(const Ref<A>& a, const Ref<B>& b) { return detail::ManagedEquals(a, b); }
    template<class A>
    inline bool operator==(const Ref<A>& a, decltype(nullptr)) { return detail::ManagedEquals(a, Ref<A>()); }

    // Identity, whatever the operands' operators say.
    inline bool ReferenceEquals(const void* a, const void* b) { return a == b; }
    template<class A, class B>
    inline bool ReferenceEquals(const Ref<A>& a, const Ref<B>& b) { return a.GetObject() == b.GetObject(); }
    template<class A>
    inline bool ReferenceEquals(const Ref<A>& a, decltype(nullptr)) { return a.Get() == nullptr; }

    namespace detail
    {
        template<class T>
        bool ManagedTruth(const Ref<T>& r)
        {
            if constexpr (requires { { T::op_Implicit(r) } -> std::same_as<bool>; })
                return T::op_Implicit(r);
            else
                return r.Get() != nullptr;
        }

        template<class A, class B>
        bool ManagedEquals(const Ref<A>& a, const Ref<B>& b)
        {
            if constexpr (requires { { A::op_Equality(a, b) } -> std::same_as<bool>; })
                return A::op_Equality(a, b);
            else if constexpr (requires { { B::op_Equality(a, b) } -> std::same_as<bool>; })
                return B::op_Equality(a, b);
            else
                return a.GetObject() == b.GetObject();
        }
    }
}

// [SECTION] QuoraxObject (System.Object)
class QuoraxObject
{
public:
    using QuoraxSelf = QuoraxObject;
    using QuoraxParent = void;
    using QuoraxInterfaces = quorax::detail::TypeList<>;
    static constexpr const char* QuoraxNamespace() { return "System"; }
    static constexpr const char* QuoraxName() { return "Object"; }

    QuoraxObject() noexcept {}
    // Builds nothing: the factories use it on zeroed memory. Inherited by every class.
    explicit QuoraxObject(quorax::RawTag) noexcept {}
    QuoraxObject(const QuoraxObject&) = delete;
    QuoraxObject& operator=(const QuoraxObject&) = delete;

    // The class of this object; every declared class overrides it (QUORAX_CLASS).
    virtual const QuoraxClass* QuoraxGetClass() const;
    virtual quorax::Ref<QuoraxString> ToString();  // the full class name
    virtual bool Equals(quorax::Ref<QuoraxObject> other);  // identity
    virtual int32_t GetHashCode();                 // identity hash
    quorax::Ref<System::Type> GetType() const;     // the interned type object of the class

    static bool ReferenceEquals(quorax::Ref<QuoraxObject> a, quorax::Ref<QuoraxObject> b) { return a.Get() == b.Get(); }

protected:
    // Runs on the finalizer thread once the object is unreachable, for classes that
    // override it. Release native resources here (or in Dispose).
    virtual void Finalize() {}
    ~QuoraxObject() = default;  // never runs; protected so that no object lives outside the heap

private:
    friend struct quorax::detail::Access;
    friend class QuoraxMonitor;
    static void QuoraxDescribe(quorax::meta::ClassBuilder<QuoraxObject>& quoraxBuilder);
    QuoraxMonitor* m_Monitor;  // word 8: null until the first lock
};

namespace System
{
    using Object = ::QuoraxObject;
    using String = ::QuoraxString;
    using Array = ::QuoraxArray;
    using Boolean = bool;
    using Char = char16_t;
    using SByte = int8_t;
    using Byte = uint8_t;
    using Int16 = int16_t;
    using UInt16 = uint16_t;
    using Int32 = int32_t;
    using UInt32 = uint32_t;
    using Int64 = int64_t;
    using UInt64 = uint64_t;
    using Single = float;
    using Double = double;

    class ValueType;  // the bases of value types and enums, declared at the end
    class Enum;
    struct Void;
    struct IntPtr;
    struct UIntPtr;
}

// [SECTION] Declaration macros
// In a class, first thing: QUORAX_CLASS(Type, "Namespace", "Name", Parent, Interfaces...).
// It names the class, ties the vtable to its record, inherits the parent's constructors
// (so the raw constructor reaches every class and a class without constructors keeps its
// implicit default one) and makes the destructor protected. Ends in private access.
#define QUORAX_CLASS(Type, Namespace, Name, Parent, ...) \
    QUORAX_CLASS_DECLARATION(Type, Namespace, Name, Parent, ::quorax::ClassOf<Type>(), __VA_ARGS__)

// The body of QUORAX_CLASS and QUORAX_GENERIC_CLASS (QuoraxMetadata.h).
#define QUORAX_CLASS_DECLARATION(Type, Namespace, Name, Parent, ClassExpression, ...)          \
public:                                                                                    \
    using QuoraxSelf = Type;                                                               \
    using QuoraxParent = Parent;                                                           \
    using QuoraxInterfaces = ::quorax::detail::TypeList<__VA_ARGS__>;                      \
    static constexpr const char* QuoraxNamespace() { return Namespace; }                   \
    static constexpr const char* QuoraxName() { return Name; }                             \
    const QuoraxClass* QuoraxGetClass() const override { return ClassExpression; }         \
    using QuoraxParent::QuoraxParent;                                                      \
                                                                                           \
protected:                                                                                 \
    ~Type() = default;                                                                     \
                                                                                           \
private:                                                                                   \
    friend struct ::quorax::detail::Access;                                                \
    static void QuoraxDescribe(::quorax::meta::ClassBuilder<Type>& quoraxBuilder);

// In a class after QUORAX_CLASS: declares `static void StaticConstructor();` (define it
// in the .cpp). It runs once, at the first TypeInit<Type>() (which New<Type> makes).
#define QUORAX_CCTOR(Type)                          \
private:                                            \
    using QuoraxStaticConstructorOwner = Type;      \
    static void StaticConstructor();

// In a class (or value type) after its declaration macro: QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
// gives the runtime flags of a class that is never made (a static class, a base only derived
// from) or is special to the collector. They are the class's own: derived classes do not get
// them. Ends in public access.
#define QUORAX_CLASS_FLAGS(...)                        \
public:                                                \
    using QuoraxClassFlagsOwner = QuoraxSelf;          \
    static constexpr uint32_t kQuoraxClassFlags = __VA_ARGS__;

// In an interface class: QUORAX_INTERFACE(Type, "Namespace", "Name", BaseInterfaces...).
// An interface has no data and no virtuals; it declares
//   struct Table { R (*Method)(QuoraxObject* self, Args...); ... };
//   template<class C> static constexpr Table kTable = { [](QuoraxObject* self, Args... a) {
//       return ::quorax::Self<C>(self)->Method(a...); }, ... };
// and methods that dispatch: R Method(Args... a) { return QuoraxTable().Method(QuoraxThis(), a...); }
#define QUORAX_INTERFACE(Type, Namespace, Name, ...)                                          \
public:                                                                                     \
    using QuoraxSelf = Type;                                                                \
    using QuoraxInterfaceTag = void;                                                        \
    using QuoraxInterfaces = ::quorax::detail::TypeList<__VA_ARGS__>;                       \
    static constexpr const char* QuoraxNamespace() { return Namespace; }                    \
    static constexpr const char* QuoraxName() { return Name; }                              \
    Type() = delete;                                                                        \
    Type(const Type&) = delete;                                                             \
                                                                                            \
protected:                                                                                  \
    QuoraxObject* QuoraxThis() const { return reinterpret_cast<QuoraxObject*>(const_cast<Type*>(this)); } \
    const auto& QuoraxTable() const { return ::quorax::detail::FindInterfaceTable<Type>(this); } \
                                                                                            \
private:                                                                                    \
    friend struct ::quorax::detail::Access;                                                 \
    static void QuoraxDescribe(::quorax::meta::ClassBuilder<Type>& quoraxBuilder);

// In a value type: QUORAX_STRUCT(Type, "Namespace", "Name", Interfaces...). Adds no data,
// so the layout stays the fields'. Ends in public access (after QuoraxDescribe, which
// QUORAX_REGISTER defines).
#define QUORAX_STRUCT(Type, Namespace, Name, ...)                                   \
public:                                                                           \
    using QuoraxSelf = Type;                                                      \
    using QuoraxStructTag = void;                                                 \
    using QuoraxInterfaces = ::quorax::detail::TypeList<__VA_ARGS__>;             \
    static constexpr const char* QuoraxNamespace() { return Namespace; }          \
    static constexpr const char* QuoraxName() { return Name; }                    \
    friend struct ::quorax::detail::Access;                                       \
    static void QuoraxDescribe(::quorax::meta::ClassBuilder<Type>& quoraxBuilder);

// After an enum, in the namespace that declares it: QUORAX_ENUM(Type, "Namespace", "Name").
#define QUORAX_ENUM(Type, Namespace, Name)                                                   \
    constexpr ::quorax::detail::TypeNames QuoraxEnumNames(Type*) { return { Namespace, Name }; }

// [SECTION] Class records
namespace quorax
{
    namespace detail
    {
        struct TypeNames
        {
            const char* nameSpace;
            const char* name;
        };

        // Primitive names; every other type names itself through its macro.
        template<class T> struct PrimitiveNames;
#define QUORAX_PRIMITIVE(Type, Name, Code)                                     \
        template<> struct PrimitiveNames<Type>                                 \
        {                                                                      \
            static constexpr TypeNames value = { "System", Name };             \
            static constexpr uint8_t kTypeCode = Code;                         \
        }
        QUORAX_PRIMITIVE(bool, "Boolean", kQuoraxTypeCodeBoolean);
        QUORAX_PRIMITIVE(char16_t, "Char", kQuoraxTypeCodeChar);
        QUORAX_PRIMITIVE(int8_t, "SByte", kQuoraxTypeCodeI1);
        QUORAX_PRIMITIVE(uint8_t, "Byte", kQuoraxTypeCodeU1);
        QUORAX_PRIMITIVE(int16_t, "Int16", kQuoraxTypeCodeI2);
        QUORAX_PRIMITIVE(uint16_t, "UInt16", kQuoraxTypeCodeU2);
        QUORAX_PRIMITIVE(int32_t, "Int32", kQuoraxTypeCodeI4);
        QUORAX_PRIMITIVE(uint32_t, "UInt32", kQuoraxTypeCodeU4);
        QUORAX_PRIMITIVE(int64_t, "Int64", kQuoraxTypeCodeI8);
        QUORAX_PRIMITIVE(uint64_t, "UInt64", kQuoraxTypeCodeU8);
        QUORAX_PRIMITIVE(float, "Single", kQuoraxTypeCodeR4);
        QUORAX_PRIMITIVE(double, "Double", kQuoraxTypeCodeR8);
#undef QUORAX_PRIMITIVE
        template<class T>
        constexpr bool kIsPrimitive = requires { PrimitiveNames<T>::value; };

        // The record a type's class lives in: a reference is its target's class, void is
        // System.Void.
        template<class T> struct ClassKey { using type = std::remove_cv_t<T>; };
        template<class T> struct ClassKey<Ref<T>> { using type = T; };
        template<class T> struct ClassKey<T*> { using type = System::IntPtr; };  // native pointers
        template<> struct ClassKey<void> { using type = System::Void; };
        template<class T> struct ClassRecord;
        template<class T> struct ArrayClassOf;

        // Generic classes (QUORAX_GENERIC_CLASS) register each instance on first use. The tag
        // names the instance itself: a class deriving from one inherits the tag but is a class
        // of its own.
        template<class T> struct GenericRegistration;  // QuoraxMetadata.h
        template<class T>
        constexpr bool IsGenericInstance()
        {
            if constexpr (requires { typename T::QuoraxGenericTag; })
                return std::is_same_v<typename T::QuoraxGenericTag, T>;
            else
                return false;
        }
        template<class T>
        constexpr bool kIsGenericClass = IsGenericInstance<T>();

        // Rules every managed class declaration must keep.
        template<class T>
        constexpr void CheckClass()
        {
            static_assert(std::is_same_v<typename T::QuoraxSelf, T>, "a managed class declares itself with QUORAX_CLASS");
        }
    }

    // The record of a class, value type, enum, primitive or (made at run time) array.
    template<class T>
    constexpr const QuoraxClass* ClassOf()
    {
        using K = typename detail::ClassKey<T>::type;
        if constexpr (detail::IsArrayView<K>::value)
            return detail::ArrayClassOf<K>::Get();
        else
            return &detail::ClassRecord<K>::value;
    }

    namespace detail
    {
        // ClassOf for the metadata: a generic instance named here is registered too.
        template<class T>
        inline const QuoraxClass* MetaClassOf()
        {
            using K = typename ClassKey<T>::type;
            if constexpr (IsArrayView<K>::value)
                MetaClassOf<typename K::ElementType>();
            else if constexpr (kIsGenericClass<K>)
                (void)GenericRegistration<K>::kRegistered;
            return ClassOf<K>();
        }
    }

    // The object behind an interface call's self, as C (a box's value for value types).
    template<class C>
    inline C* Self(QuoraxObject* self)
    {
        if constexpr (std::is_base_of_v<QuoraxObject, C>)
            return static_cast<C*>(self);
        else
            return reinterpret_cast<C*>(reinterpret_cast<char*>(self) + 16);
    }

    namespace detail
    {
        // Boxes of value types: the value at 16.
        template<class T>
        class Boxed final : public QuoraxObject
        {
        public:
            explicit Boxed(RawTag t) noexcept : QuoraxObject(t) {}
            const QuoraxClass* QuoraxGetClass() const override { return ClassOf<T>(); }
            bool Equals(Ref<QuoraxObject> other) override;
            int32_t GetHashCode() override;
            Ref<QuoraxString> ToString() override;

            T m_Value;

        protected:
            ~Boxed() = default;
        };

        // Allocation in the collector's heap: zeroed, atomic for pointer-free classes, the
        // finalizer registered for classes that have one. Raises OutOfMemoryException.
        void* AllocateObject(const QuoraxClass* klass);
        // The first field of a class's interface table with the matching record, found
        // along the object's class chain; InvalidCastException when it has none.
        const void* InterfaceTableOf(const QuoraxObject* object, const QuoraxClass* interfaceClass);

        // Remembers, per thread and interface, the table of the last class asked about: calls
        // through an interface mostly meet one class after another (class records and their
        // tables never move).
        template<class I>
        inline const typename I::Table& FindInterfaceTable(const void* self)
        {
            thread_local const QuoraxClass* t_LastClass = nullptr;
            thread_local const void* t_LastTable = nullptr;
            const QuoraxObject* object = static_cast<const QuoraxObject*>(self);
            const QuoraxClass* klass = object->QuoraxGetClass();
            if (klass != t_LastClass)
            {
                t_LastTable = InterfaceTableOf(object, ClassOf<I>());
                t_LastClass = klass;
            }
            return *static_cast<const typename I::Table*>(t_LastTable);
        }

        struct Access
        {
            template<class T>
            static constexpr bool HasOwnStaticConstructor()
            {
                if constexpr (requires { typename T::QuoraxStaticConstructorOwner; })
                    return std::is_same_v<typename T::QuoraxStaticConstructorOwner, T>;
                else
                    return false;
            }
            template<class T>
            static constexpr void (*StaticConstructorOf())()
            {
                if constexpr (HasOwnStaticConstructor<T>())
                    return &T::StaticConstructor;
                else
                    return nullptr;
            }
            // Some class of the chain overrides Finalize.
            template<class T>
            static constexpr bool HasFinalizer()
            {
                return !std::is_same_v<decltype(&T::Finalize), void (QuoraxObject::*)()>;
            }
            // (std::is_default_constructible is false for our protected destructors.)
            template<class T>
            static constexpr bool IsDefaultConstructible()
            {
                return requires(void* p) { ::new (p) T(); };
            }
            template<class T, class B>
            static void Describe(B& builder) { T::QuoraxDescribe(builder); }
            static void Finalize(QuoraxObject* object) { object->Finalize(); }
            static QuoraxMonitor** MonitorSlot(QuoraxObject* object) { return &object->m_Monitor; }
        };

        template<class T>
        QuoraxObject* NewRaw()
        {
            if constexpr (Access::HasOwnStaticConstructor<T>())
                QuoraxClassInit(ClassOf<T>());
            void* memory = AllocateObject(ClassOf<T>());
            return ::new (memory) T(RawTag{});
        }

        // A managed constructor clears nothing: fields set before it ran (an engine object's
        // native pointer, bound before its script's constructor) keep their values. So no
        // value-initialisation, which would zero a class without a constructor of its own.
        template<class T>
        void RunDefaultConstructor(QuoraxObject* object)
        {
            if constexpr (Access::HasOwnStaticConstructor<T>())
                QuoraxClassInit(ClassOf<T>());
            ::new (static_cast<void*>(object)) T;
        }

        template<class T>
        QuoraxObject* NewBox()
        {
            void* memory = AllocateObject(ClassOf<T>());
            return ::new (memory) Boxed<T>(RawTag{});
        }

        template<class T>
        QuoraxObject* BoxValue(const void* value)
        {
            QuoraxObject* box = NewBox<T>();
            static_cast<Boxed<T>*>(box)->m_Value = *static_cast<const T*>(value);
            return box;
        }

        template<class C, class L> struct InterfaceEntries;
        template<class C>
        struct InterfaceEntries<C, TypeList<>>
        {
            static constexpr const QuoraxInterfaceEntry* entries = nullptr;
            static constexpr int32_t count = 0;
        };
        template<class C, class... I>
        struct InterfaceEntries<C, TypeList<I...>>
        {
            static constexpr QuoraxInterfaceEntry storage[] = { { ClassOf<I>(), &I::template kTable<C> }... };
            static constexpr const QuoraxInterfaceEntry* entries = storage;
            static constexpr int32_t count = sizeof...(I);
        };

        // An interface's record lists its base interfaces, without tables.
        template<class L> struct InterfaceBases;
        template<>
        struct InterfaceBases<TypeList<>>
        {
            static constexpr const QuoraxInterfaceEntry* entries = nullptr;
            static constexpr int32_t count = 0;
        };
        template<class... I>
        struct InterfaceBases<TypeList<I...>>
        {
            static constexpr QuoraxInterfaceEntry storage[] = { { ClassOf<I>(), nullptr }... };
            static constexpr const QuoraxInterfaceEntry* entries = storage;
            static constexpr int32_t count = sizeof...(I);
        };

        // The flags a class gives itself with QUORAX_CLASS_FLAGS. Name lookup finds a parent's
        // too, but those describe the parent only.
        template<class T>
        constexpr uint32_t OwnClassFlags()
        {
            if constexpr (!requires { T::kQuoraxClassFlags; })
                return 0;
            else
            {
                static_assert(requires { typename T::QuoraxClassFlagsOwner; }, "class flags are declared with QUORAX_CLASS_FLAGS");
                if constexpr (std::is_same_v<typename T::QuoraxClassFlagsOwner, T>)
                    return T::kQuoraxClassFlags;
                else
                    return 0;
            }
        }

        // U, named so that it depends on T: clang resolves names that depend on no template
        // argument where the template is written, before the base classes below exist.
        template<class T, class U> struct DependentOn { using type = U; };

        template<class T>
        constexpr QuoraxClass MakeClass()
        {
            QuoraxClass k = {};
            if constexpr (kIsPrimitive<T> || std::is_enum_v<T> || kIsStruct<T>)
            {
                constexpr TypeNames names = [] {
                    if constexpr (kIsPrimitive<T>)
                        return PrimitiveNames<T>::value;
                    else if constexpr (std::is_enum_v<T>)
                        return QuoraxEnumNames(static_cast<T*>(nullptr));
                    else
                        return TypeNames{ T::QuoraxNamespace(), T::QuoraxName() };
                }();
                k.nameSpace = names.nameSpace;
                k.name = names.name;
                k.flags = kQuoraxClassValueType | kQuoraxClassSealed;
                k.typeCode = kQuoraxTypeCodeValueType;
                if constexpr (kIsPrimitive<T>)
                    k.typeCode = PrimitiveNames<T>::kTypeCode;
                k.flags |= OwnClassFlags<T>();  // the runtime's own value types
                if constexpr (requires { T::kQuoraxTypeCode; })
                    k.typeCode = T::kQuoraxTypeCode;
                k.instanceSize = sizeof(Boxed<T>);
                k.valueSize = sizeof(T);
                k.newRaw = &NewBox<T>;
                k.box = &BoxValue<T>;
                if constexpr (kIsPrimitive<T>)
                    k.flags |= kQuoraxClassPrimitive | kQuoraxClassPointerFree;
                if constexpr (std::is_enum_v<T>)
                {
                    k.flags |= kQuoraxClassEnum | kQuoraxClassPointerFree;
                    k.elementClass = ClassOf<std::underlying_type_t<T>>();
                    k.parent = ClassOf<typename DependentOn<T, System::Enum>::type>();
                }
                else
                {
                    k.parent = ClassOf<typename DependentOn<T, System::ValueType>::type>();
                }
                if constexpr (kIsStruct<T>)
                {
                    using Entries = InterfaceEntries<T, typename Flatten<typename T::QuoraxInterfaces>::type>;
                    k.interfaces = Entries::entries;
                    k.interfaceCount = Entries::count;
                }
            }
            else if constexpr (kIsInterface<T>)
            {
                k.nameSpace = T::QuoraxNamespace();
                k.name = T::QuoraxName();
                k.flags = kQuoraxClassInterface | kQuoraxClassAbstract;
                k.typeCode = kQuoraxTypeCodeClass;
                k.valueSize = sizeof(void*);
                using Bases = InterfaceBases<typename Flatten<typename T::QuoraxInterfaces>::type>;
                k.interfaces = Bases::entries;
                k.interfaceCount = Bases::count;
            }
            else
            {
                CheckClass<T>();
                k.nameSpace = T::QuoraxNamespace();
                k.name = T::QuoraxName();
                if constexpr (!std::is_same_v<typename T::QuoraxParent, void>)
                    k.parent = ClassOf<typename T::QuoraxParent>();
                using Entries = InterfaceEntries<T, typename Flatten<typename T::QuoraxInterfaces>::type>;
                k.interfaces = Entries::entries;
                k.interfaceCount = Entries::count;
                k.instanceSize = sizeof(T);
                k.valueSize = sizeof(void*);
                if constexpr (std::is_same_v<T, QuoraxObject>)
                    k.typeCode = kQuoraxTypeCodeObject;
                else if constexpr (std::is_same_v<T, QuoraxString>)
                    k.typeCode = kQuoraxTypeCodeString;
                else
                    k.typeCode = kQuoraxTypeCodeClass;
                if constexpr (std::is_abstract_v<T>)
                    k.flags |= kQuoraxClassAbstract;
                else
                    k.newRaw = &NewRaw<T>;
                if constexpr (std::is_final_v<T>)
                    k.flags |= kQuoraxClassSealed;
                if constexpr (!std::is_abstract_v<T> && Access::IsDefaultConstructible<T>())
                    k.runDefaultConstructor = &RunDefaultConstructor<T>;
                if constexpr (Access::HasFinalizer<T>())
                    k.flags |= kQuoraxClassHasFinalizer;
                k.flags |= OwnClassFlags<T>();  // the runtime's own classes
                if ((k.flags & kQuoraxClassAbstract) != 0)
                {
                    k.newRaw = nullptr;
                    k.runDefaultConstructor = nullptr;
                }
            }
            if constexpr (Access::HasOwnStaticConstructor<T>())
            {
                k.flags |= kQuoraxClassHasStaticConstructor;
                k.staticConstructor = Access::StaticConstructorOf<T>();
            }
            return k;
        }

        template<class T>
        struct ClassRecord
        {
            static constinit inline QuoraxClass value = MakeClass<T>();
        };

        template<class E>
        struct ArrayClassOf<Array<E>>
        {
            static const QuoraxClass* Get() { return QuoraxArrayClassOf(ClassOf<E>()); }
        };
    }

    // [SECTION] New, Cast, As, IsExactly, CastExactly, Box, Unbox, TypeInit
    // Runs C's static constructor unless done (first thing in C's static methods, static
    // accessors and constructors; New<C> makes it itself). A failure raises C's
    // TypeInitializationException at every call.
    template<class C>
    inline void TypeInit()
    {
        if constexpr (detail::Access::HasOwnStaticConstructor<C>())
        {
            const QuoraxClass* klass = ClassOf<C>();
            if (__atomic_load_n(&klass->initState, __ATOMIC_ACQUIRE) != kQuoraxTypeInitDone)
                QuoraxClassInit(klass);
        }
    }

    // A new object on the collector's heap, its constructor run with args. Never during
    // C++ static initialisation.
    template<class T, class... A>
    Ref<T> New(A&&... args)
    {
        detail::CheckClass<T>();
        static_assert(!std::is_abstract_v<T>, "New of an abstract class");
        TypeInit<T>();
        void* memory = detail::AllocateObject(ClassOf<T>());
        return Ref<T>(::new (memory) T(std::forward<A>(args)...));
    }

    // The reference as T, or null when the object is not a T.
    template<class T, class U>
    Ref<T> As(const Ref<U>& r)
    {
        if constexpr (detail::RefConvertible<U, T>())
            return Ref<T>(r);
        else
        {
            QuoraxObject* object = r.GetObject();
            if (object == nullptr || QuoraxObjectIsInstance(object, ClassOf<T>()) == nullptr)
                return Ref<T>();
            return Ref<T>::FromObject(object);
        }
    }

    // The reference as T; InvalidCastException "Unable to cast object of type 'A' to type
    // 'B'." when the object is not a T. Null stays null.
    template<class T, class U>
    Ref<T> Cast(const Ref<U>& r)
    {
        if constexpr (detail::RefConvertible<U, T>())
            return Ref<T>(r);
        else
        {
            QuoraxObject* object = r.GetObject();
            if (object == nullptr)
                return Ref<T>();
            const QuoraxClass* target = ClassOf<T>();
            if (object->QuoraxGetClass() != target && QuoraxObjectIsInstance(object, target) == nullptr)
                detail::ThrowInvalidCast(object, target);
            return Ref<T>::FromObject(object);
        }
    }

    // Whether the object's class is T itself (a class derived from T does not count; for a
    // value type, a box of exactly T); false for null.
    template<class T, class U>
    bool IsExactly(const Ref<U>& r)
    {
        const QuoraxObject* object = r.GetObject();
        return object != nullptr && object->QuoraxGetClass() == ClassOf<T>();
    }

    // The reference as T when the object's class is T itself; InvalidCastException, as Cast
    // words it, for any other class, one derived from T included. Null stays null.
    template<class T, class U>
    Ref<T> CastExactly(const Ref<U>& r)
    {
        QuoraxObject* object = r.GetObject();
        if (object == nullptr)
            return Ref<T>();
        if (object->QuoraxGetClass() != ClassOf<T>())
            detail::ThrowInvalidCast(object, ClassOf<T>());
        return Ref<T>::FromObject(object);
    }

    template<class T>
    Ref<QuoraxObject> Box(const T& value)
    {
        static_assert(!std::is_base_of_v<QuoraxObject, T> && !detail::IsRefType<T>::value, "Box takes a value type");
        return Ref<QuoraxObject>(detail::BoxValue<T>(&value));
    }

    // The value inside a box of T, of an enum whose underlying type is T, or of T's
    // underlying type when T is an enum. NullReferenceException for null,
    // InvalidCastException for another class.
    template<class T>
    T Unbox(const Ref<QuoraxObject>& box)
    {
        QuoraxObject* object = box.GetObject();
        if (object == nullptr)
            detail::ThrowNullReference();
        const QuoraxClass* source = object->QuoraxGetClass();
        const QuoraxClass* target = ClassOf<T>();
        if (source != target)
        {
            auto underlying = [](const QuoraxClass* k) { return (k->flags & kQuoraxClassEnum) != 0 ? k->elementClass : k; };
            const bool simple = (source->flags & (kQuoraxClassEnum | kQuoraxClassPrimitive)) != 0 &&
                                (target->flags & (kQuoraxClassEnum | kQuoraxClassPrimitive)) != 0;
            if (!simple || underlying(source) != underlying(target))
                detail::ThrowUnboxMismatch();
        }
        return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(object) + 16);
    }

    namespace detail
    {
        template<class T>
        bool Boxed<T>::Equals(Ref<QuoraxObject> other)
        {
            QuoraxObject* o = other.GetObject();
            if (o == nullptr || o->QuoraxGetClass() != ClassOf<T>())
                return false;
            const T& b = static_cast<Boxed<T>*>(o)->m_Value;
            if constexpr (requires { { m_Value.Equals(b) } -> std::same_as<bool>; })
                return m_Value.Equals(b);
            else if constexpr (std::is_floating_point_v<T>)
                return m_Value == b || (m_Value != m_Value && b != b);
            else if constexpr (kIsPrimitive<T> || std::is_enum_v<T>)
                return m_Value == b;
            else
                return __builtin_memcmp(&m_Value, &b, sizeof(T)) == 0;
        }

        template<class T>
        int32_t Boxed<T>::GetHashCode()
        {
            if constexpr (requires { { m_Value.GetHashCode() } -> std::same_as<int32_t>; })
                return m_Value.GetHashCode();
            else
            {
                const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&m_Value);
                uint32_t hash = 0;
                for (size_t i = 0; i < sizeof(T); i += 4)
                {
                    uint32_t word = 0;
                    for (size_t j = 0; j < 4 && i + j < sizeof(T); ++j)
                        word |= (uint32_t)bytes[i + j] << (8 * j);
                    hash ^= word;
                }
                return (int32_t)hash;
            }
        }

        template<class T>
        Ref<QuoraxString> Boxed<T>::ToString()
        {
            if constexpr (requires { { m_Value.ToString() } -> std::same_as<Ref<QuoraxString>>; })
                return m_Value.ToString();
            else
                return QuoraxObject::ToString();
        }
    }
}

// The base classes of value types and enums (abstract: never instantiated).
namespace System
{
    class ValueType : public Object
    {
        QUORAX_CLASS(ValueType, "System", "ValueType", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
    };
    class Enum : public ValueType
    {
        QUORAX_CLASS(Enum, "System", "Enum", ValueType)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
    };
    struct Void
    {
        QUORAX_STRUCT(Void, "System", "Void")
        static constexpr uint8_t kQuoraxTypeCode = kQuoraxTypeCodeVoid;
    };
    // Native pointers and handles in managed records (the engine wrappers' cached pointer).
    struct IntPtr
    {
        QUORAX_STRUCT(IntPtr, "System", "IntPtr")
        QUORAX_CLASS_FLAGS(kQuoraxClassPrimitive | kQuoraxClassPointerFree)
        static constexpr uint8_t kQuoraxTypeCode = kQuoraxTypeCodeI;
        void* m_value;
    };
    struct UIntPtr
    {
        QUORAX_STRUCT(UIntPtr, "System", "UIntPtr")
        QUORAX_CLASS_FLAGS(kQuoraxClassPrimitive | kQuoraxClassPointerFree)
        static constexpr uint8_t kQuoraxTypeCode = kQuoraxTypeCodeU;
        void* m_value;
    };
}

