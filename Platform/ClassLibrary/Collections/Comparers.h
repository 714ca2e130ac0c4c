/*
 * Supplies equality, hashing and ordering for collection elements, once as inline templates and
 * once as comparer objects that call the same templates. The kind of T picks a branch at compile
 * time, and DefaultEquals and DefaultHash have to agree: values that are equal must hash alike.
 * get_Default creates one comparer per T on first use and publishes it atomically; IsDefault lets
 * a collection recognise that instance and take the inline path instead. StringComparer accepts
 * strings or plain objects and sends strings to its virtual string overloads, which
 * OrdinalComparer implements.
 */
#pragma once
// [SECTION] Equality and ordering of collection elements.
// Defaults (what a collection without a comparer uses, inline): references by their Equals
// and GetHashCode virtuals (strings by content), primitives and enums by value, value types
// by their Equals/GetHashCode members or else bitwise; ordering by <, strings by
// String.Compare, others by a CompareTo member.
// Managed comparers: EqualityComparer<T>::get_Default(), Comparer<T>::get_Default(),
// StringComparer::get_Ordinal() and get_OrdinalIgnoreCase().
//
// Index: defaults | EqualityComparer | Comparer | StringComparer.

#include <string.h>

#include <type_traits>

#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace quorax::collections
{
    // ArgumentException "At least one object must implement IComparable." (sorts wrap it).
    [[noreturn]] void ThrowNotComparable();

    // [SECTION] Defaults
    template<class T>
    inline bool DefaultEquals(const T& a, const T& b)
    {
        if constexpr (detail::IsRefType<T>::value)
        {
            using U = typename T::Type;
            // The same reference, or two nulls, is equal without a virtual call; after the next
            // test both are non-null.
            if (a.Get() == b.Get())
                return true;
            if (a.Get() == nullptr || b.Get() == nullptr)
                return false;
            // Strings skip the virtual Equals, as their type is known. Another class decides
            // through its own Equals, which gets b as a plain object. Floating types further down
            // count two NaNs as equal, unlike ==, so a NaN key can be found again.
            if constexpr (std::is_same_v<U, QuoraxString>)
                return QuoraxString::op_Equality(a, b);
            else
                return a.GetObject()->Equals(Ref<QuoraxObject>::FromObject(b.GetObject()));
        }
        else if constexpr (std::is_floating_point_v<T>)
            return a == b || (a != a && b != b);
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>)
            return a == b;
        else if constexpr (requires { { a.Equals(b) } -> std::same_as<bool>; })
            return const_cast<T&>(a).Equals(b);
        else
            return memcmp(&a, &b, sizeof(T)) == 0;
    }

    // The hash that goes with DefaultEquals. Null gives 0, an enum hashes as its underlying
    // number, and a char16_t fills both halves: 0x0041 becomes 0x00410041. Integers up to 32 bits
    // are their own hash; 64-bit ones fold the high half onto the low, so 0x0000000100000002 gives
    // 2 ^ 1 = 3.
    template<class T>
    inline int32_t DefaultHash(const T& value)
    {
        if constexpr (detail::IsRefType<T>::value)
            return value.Get() != nullptr ? value.GetObject()->GetHashCode() : 0;
        else if constexpr (std::is_enum_v<T>)
            return DefaultHash((std::underlying_type_t<T>)value);
        else if constexpr (std::is_same_v<T, bool>)
            return value ? 1 : 0;
        else if constexpr (std::is_same_v<T, char16_t>)
            return (int32_t)((uint32_t)value | ((uint32_t)value << 16));
        else if constexpr (std::is_same_v<T, float>)
        {
            if (value == 0.0f)
                return 0;  // +0 and -0 are equal
            uint32_t bits;
            memcpy(&bits, &value, sizeof(bits));
            // NaN has many bit patterns, yet DefaultEquals treats them as equal, so they all get
            // one hash.
            return value != value ? (int32_t)0x7FC00000 : (int32_t)bits;
        }
        else if constexpr (std::is_same_v<T, double>)
        {
            if (value == 0.0)
                return 0;
            uint64_t bits;
            memcpy(&bits, &value, sizeof(bits));
            if (value != value)
                bits = 0x7FF8000000000000ull;
            // Folds the high half onto the low. 1.0 is 0x3FF0000000000000 and gives 0x3FF00000;
            // the low half alone would give 0 for 1.0, 2.0 and 3.0 alike.
            return (int32_t)(uint32_t)bits ^ (int32_t)(uint32_t)(bits >> 32);
        }
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
            return (int32_t)(uint32_t)(uint64_t)value ^ (int32_t)(uint32_t)((uint64_t)value >> 32);
        else if constexpr (std::is_integral_v<T>)
            return (int32_t)value;
        else if constexpr (std::is_pointer_v<T>)
            return DefaultHash((uint64_t)(uintptr_t)value);
        else if constexpr (requires { { const_cast<T&>(value).GetHashCode() } -> std::same_as<int32_t>; })
            return const_cast<T&>(value).GetHashCode();
        else
        {
            // Reached by value types without a GetHashCode member. The bytes are XORed as
            // little-endian 32-bit words, a short last word being filled up with zeros: bytes 01
            // 02 03 04 05 06 give 0x04030201 ^ 0x00000605 = 0x04030404.
            uint32_t hash = 0;
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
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

    int32_t CompareStrings(const Ref<QuoraxString>& a, const Ref<QuoraxString>& b);  // String.Compare

    // Negative, zero or positive as a sorts before, with or after b. Integers and enums are
    // compared by < and not subtracted, as a difference could overflow. A type with no order still
    // compiles and throws only when elements are compared.
    template<class T>
    inline int32_t DefaultCompare(const T& a, const T& b)
    {
        if constexpr (detail::IsRefType<T>::value)
        {
            // Null sorts before every object and equals itself; the branches after these tests can
            // rely on two non-null references.
            if (a.Get() == b.Get())
                return 0;
            if (a.Get() == nullptr)
                return -1;
            if (b.Get() == nullptr)
                return 1;
            if constexpr (std::is_same_v<typename T::Type, QuoraxString>)
                return CompareStrings(a, b);
            else if constexpr (requires { { a->CompareTo(b) } -> std::convertible_to<int32_t>; })
                return a->CompareTo(b);
            else
                ThrowNotComparable();
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            if (a < b)
                return -1;
            if (a > b)
                return 1;
            if (a == b)
                return 0;
            // None of <, > and == held, so at least one side is NaN: NaN against 1 gives -1, 1
            // against NaN gives 1, two NaNs give 0. Without this line a sort would get no
            // consistent order.
            return a != a ? (b != b ? 0 : -1) : 1;  // NaN before everything
        }
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            return a < b ? -1 : (b < a ? 1 : 0);
        else if constexpr (requires { { const_cast<T&>(a).CompareTo(b) } -> std::convertible_to<int32_t>; })
            return const_cast<T&>(a).CompareTo(b);
        else
            ThrowNotComparable();
    }
}

namespace System::Collections::Generic
{
    template<class T> class DefaultEqualityComparer;
    template<class T> class DefaultComparer;

    // [SECTION] EqualityComparer
    template<class T>
    class EqualityComparer : public Object
    {
        QUORAX_GENERIC_CLASS(EqualityComparer, "mscorlib.dll", "System.Collections.Generic", "EqualityComparer`1", Object,
                             IEqualityComparer<T>)

    public:
        using Object::Equals;
        using Object::GetHashCode;
        virtual bool Equals(T x, T y) = 0;
        virtual int32_t GetHashCode(T obj) = 0;

        // The default comparison of T, one shared instance.
        static quorax::Ref<EqualityComparer> get_Default()
        {
            EqualityComparer* current = __atomic_load_n(&s_Default, __ATOMIC_ACQUIRE);
            if (current != nullptr)
                return quorax::Ref<EqualityComparer>(current);
            quorax::Ref<EqualityComparer> made = quorax::New<DefaultEqualityComparer<T>>();
            EqualityComparer* expected = nullptr;
            // When another thread has published first, expected receives its instance and made is
            // dropped. Callers thus get one shared object, which IsDefault depends on, as it
            // compares addresses.
            if (!__atomic_compare_exchange_n(&s_Default, &expected, made.Get(), false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
                return quorax::Ref<EqualityComparer>(expected);
            return made;
        }
        // Matches the shared instance alone, by address. Null does not count as the default here,
        // and until get_Default has run s_Default is null and no comparer matches.
        static bool IsDefault(const QuoraxObject* comparer)
        {
            return comparer != nullptr && comparer == static_cast<QuoraxObject*>(__atomic_load_n(&s_Default, __ATOMIC_ACQUIRE));
        }

    private:
        // Each T has its own slot, null until the first call of get_Default.
        static inline EqualityComparer* s_Default;  // static storage: a root
    };

    template<class T>
    class DefaultEqualityComparer final : public EqualityComparer<T>
    {
        QUORAX_GENERIC_CLASS(DefaultEqualityComparer, "mscorlib.dll", "System.Collections.Generic", "DefaultEqualityComparer`1",
                             EqualityComparer<T>)

    public:
        using Object::Equals;
        using Object::GetHashCode;
        bool Equals(T x, T y) override { return quorax::collections::DefaultEquals(x, y); }
        int32_t GetHashCode(T obj) override { return quorax::collections::DefaultHash(obj); }
    };

    template<class T>
    QUORAX_DESCRIBE(EqualityComparer<T>)
    {
        QUORAX_OVERLOAD(Equals, bool(T, T));
        QUORAX_OVERLOAD(GetHashCode, int32_t(T));
        QUORAX_METHOD(get_Default);
    }
    template<class T>
    QUORAX_DESCRIBE(DefaultEqualityComparer<T>)
    {
        QUORAX_OVERLOAD(Equals, bool(T, T));
        QUORAX_OVERLOAD(GetHashCode, int32_t(T));
    }

    // [SECTION] Comparer
    template<class T>
    class Comparer : public Object
    {
        QUORAX_GENERIC_CLASS(Comparer, "mscorlib.dll", "System.Collections.Generic", "Comparer`1", Object, IComparer<T>)

    public:
        virtual int32_t Compare(T x, T y) = 0;

        // Published as in EqualityComparer: an acquire load, then a compare-and-exchange whose
        // loser returns the winner's instance.
        static quorax::Ref<Comparer> get_Default()
        {
            Comparer* current = __atomic_load_n(&s_Default, __ATOMIC_ACQUIRE);
            if (current != nullptr)
                return quorax::Ref<Comparer>(current);
            quorax::Ref<Comparer> made = quorax::New<DefaultComparer<T>>();
            Comparer* expected = nullptr;
            if (!__atomic_compare_exchange_n(&s_Default, &expected, made.Get(), false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
                return quorax::Ref<Comparer>(expected);
            return made;
        }
        static bool IsDefault(const QuoraxObject* comparer)
        {
            return comparer != nullptr && comparer == static_cast<QuoraxObject*>(__atomic_load_n(&s_Default, __ATOMIC_ACQUIRE));
        }

    private:
        static inline Comparer* s_Default;
    };

    // Can be created for a T without any order; it is Compare that throws then, through
    // DefaultCompare.
    template<class T>
    class DefaultComparer final : public Comparer<T>
    {
        QUORAX_GENERIC_CLASS(DefaultComparer, "mscorlib.dll", "System.Collections.Generic", "DefaultComparer`1", Comparer<T>)

    public:
        int32_t Compare(T x, T y) override { return quorax::collections::DefaultCompare(x, y); }
    };

    template<class T>
    QUORAX_DESCRIBE(Comparer<T>)
    {
        QUORAX_METHOD(Compare);
        QUORAX_METHOD(get_Default);
    }
    template<class T>
    QUORAX_DESCRIBE(DefaultComparer<T>)
    {
        QUORAX_METHOD(Compare);
    }
}

namespace System
{
    // [SECTION] StringComparer
    class StringComparer : public Object
    {
        QUORAX_CLASS(StringComparer, "System", "StringComparer", Object, Collections::Generic::IComparer<quorax::Ref<String>>,
                     Collections::Generic::IEqualityComparer<quorax::Ref<String>>, Collections::IComparer,
                     Collections::IEqualityComparer)

    public:
        using StringRef = quorax::Ref<String>;
        using ObjectRef = quorax::Ref<Object>;
        using Object::Equals;
        using Object::GetHashCode;

        // Derived comparers implement these three for strings. The object overloads below are not
        // virtual and reach them after their null checks and casts.
        virtual int32_t Compare(StringRef x, StringRef y) = 0;
        virtual bool Equals(StringRef x, StringRef y) = 0;
        virtual int32_t GetHashCode(StringRef obj) = 0;  // ArgumentNullException for null
        // Objects: two strings compare as strings, anything else by its own Equals, GetHashCode or
        // CompareTo (ArgumentException when it has none).
        int32_t Compare(ObjectRef x, ObjectRef y);
        bool Equals(ObjectRef x, ObjectRef y);
        int32_t GetHashCode(ObjectRef obj);

        static quorax::Ref<StringComparer> get_Ordinal();
        static quorax::Ref<StringComparer> get_OrdinalIgnoreCase();
    };

    // Ordinal comparison, optionally with both sides mapped to invariant upper case.
    class OrdinalComparer final : public StringComparer
    {
        QUORAX_CLASS(OrdinalComparer, "System", "OrdinalComparer", StringComparer)

    public:
        explicit OrdinalComparer(bool ignoreCase) : m_IgnoreCase(ignoreCase) {}
        using StringComparer::Compare;
        using StringComparer::Equals;
        using StringComparer::GetHashCode;
        int32_t Compare(StringRef x, StringRef y) override;
        bool Equals(StringRef x, StringRef y) override;
        int32_t GetHashCode(StringRef obj) override;
        bool Equals(ObjectRef other) override;  // the same kind of comparer
        int32_t GetHashCode() override;

    private:
        // Set once by the constructor. It selects the comparison in Compare and Equals and the
        // hash of a string, and it is all that tells one OrdinalComparer from another.
        bool m_IgnoreCase;
    };
}
