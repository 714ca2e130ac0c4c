// [SECTION] Convert: checked conversions and integers in other bases.

#include "Platform/ClassLibrary/Convert.h"

#include <math.h>
#include <stdio.h>

#include <utility>

#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/NumberFormatInternal.h"

using namespace quorax;
using System::Convert;

namespace
{
    // Only the floating types need a name looked up by template type; the other type names in the
    // cast messages are passed as literals.
    template<class T> constexpr const char* kName = "";
    template<> constexpr const char* kName<float> = "Single";
    template<> constexpr const char* kName<double> = "Double";

    [[noreturn]] void ThrowInvalidCast(const char* from, const char* to)
    {
        char text[96];
        snprintf(text, sizeof(text), "Invalid cast from '%s' to '%s'.", from, to);
        Throw(New<System::InvalidCastException>(Ref<System::String>(QuoraxStringNew(text))));
    }

    // char16_t has the size and signedness of uint16_t, so it is told apart by type and passes
    // size 0 to select its own message.
    template<class To>
    [[noreturn]] void ThrowOverflowFor()
    {
        if constexpr (std::is_same_v<To, char16_t>)
            System::detail::ThrowOverflow(System::detail::OverflowMessage(0, false));
        else
            System::detail::ThrowOverflow(System::detail::OverflowMessage((int)sizeof(To), std::is_signed_v<To>));
    }

    // An integer (or char) into To's range.
    template<class To, class From>
    To CheckedInteger(From value)
    {
        // std::in_range does not accept character types, so char16_t is handled as uint16_t, both
        // here as the source and below as the target.
        if constexpr (std::is_same_v<From, char16_t>)
            return CheckedInteger<To>((uint16_t)value);
        else if constexpr (std::is_same_v<To, char16_t>)
        {
            if (!std::in_range<uint16_t>(value))
                ThrowOverflowFor<To>();
            return (char16_t)value;
        }
        else
        {
            // The comparison is by mathematical value, without the usual sign conversions: -1 into
            // uint32_t and 300 into uint8_t both raise instead of wrapping.
            if (!std::in_range<To>(value))
                ThrowOverflowFor<To>();
            return (To)value;
        }
    }

    // A floating value rounded half to even, into To's range; NaN overflows.
    template<class To>
    To RoundedInteger(double value)
    {
        // nearbyint follows the current rounding mode, so half to even relies on the default one:
        // 2.5 gives 2 and 3.5 gives 4.
        const double rounded = nearbyint(value);
        constexpr int bits = 8 * (int)sizeof(To);
        // The upper bound is exclusive because a power of two is exact in a double, while the
        // largest int64_t is not. For uint8_t it is 256: 255.4 rounds to 255 and passes, 255.5
        // rounds to 256 and raises.
        const double upper = ldexp(1.0, std::is_signed_v<To> ? bits - 1 : bits);
        const double lower = std::is_signed_v<To> ? -upper : 0.0;
        // Written as a negated range test because every comparison with NaN is false; testing for
        // "below or above" instead would let NaN through to the cast.
        if (!(rounded >= lower && rounded < upper))
            ThrowOverflowFor<To>();
        return (To)rounded;
    }

    // Picks the conversion at compile time, and the order of the branches matters. Text and
    // same-type conversions are settled first, so the later branches see only mixed types; bool
    // and floating types are then taken out before CheckedInteger, which handles just integers and
    // char.
    template<class To, class From>
    To ConvertValue(From value)
    {
        if constexpr (std::is_same_v<To, Ref<System::String>>)
            return System::ToString(value);
        else if constexpr (std::is_same_v<To, From>)
            return value;
        else if constexpr (std::is_same_v<To, bool>)
        {
            // For the other sources any nonzero value is true, including NaN, which compares
            // unequal to zero.
            if constexpr (std::is_same_v<From, char16_t>)
                ThrowInvalidCast("Char", "Boolean");
            else
                return value != 0;
        }
        else if constexpr (std::is_same_v<From, bool>)
        {
            if constexpr (std::is_same_v<To, char16_t>)
                ThrowInvalidCast("Boolean", "Char");
            else
                return value ? (To)1 : (To)0;
        }
        else if constexpr (std::is_floating_point_v<To>)
        {
            // No range or precision check is made on the way to a floating type: the integer
            // 16777217 becomes 16777216 as a float.
            if constexpr (std::is_same_v<From, char16_t>)
                ThrowInvalidCast("Char", kName<To>);
            else
                return (To)value;
        }
        else if constexpr (std::is_floating_point_v<From>)
        {
            // A float source widens to double exactly, so one rounding routine serves both
            // floating types.
            if constexpr (std::is_same_v<To, char16_t>)
                ThrowInvalidCast(kName<From>, "Char");
            else
                return RoundedInteger<To>(value);
        }
        else
            return CheckedInteger<To>(value);
    }

    // The target type decides what null means: a string target passes the null through, char
    // raises, and the rest give zero or false.
    template<class To>
    To ConvertString(const Ref<System::String>& value)
    {
        if constexpr (std::is_same_v<To, Ref<System::String>>)
            return value;
        else if constexpr (std::is_same_v<To, char16_t>)
        {
            if (value.Get() == nullptr)
                ThrowArgumentNull("value");
            return System::Parse<char16_t>(value);
        }
        else
        {
            if (value.Get() == nullptr)
                return To();
            return System::Parse<To>(value);
        }
    }

    // Works from the runtime class of the object: null first, then strings, then boxed primitives
    // and enums. Null is answered before the string case, so a null object gives the empty text,
    // whereas ConvertString hands a null string back as null.
    template<class To>
    To ConvertObject(const Ref<System::Object>& value)
    {
        QuoraxObject* object = value.GetObject();
        if (object == nullptr)
        {
            if constexpr (std::is_same_v<To, Ref<System::String>>)
                return System::String::Empty();
            else
                return To();
        }
        const QuoraxClass* klass = object->QuoraxGetClass();
        // A string is parsed like the String overloads do, so the boxed text "12" gives the number
        // 12.
        if (klass == ClassOf<System::String>())
            return ConvertString<To>(Ref<System::String>::FromObject(object));
        // Any remaining object has a text form, so a string target never reaches the class tests
        // or the cast error below.
        if constexpr (std::is_same_v<To, Ref<System::String>>)
            return System::detail::ToStringOf(value, nullptr);
        else
        {
            // An enum is read as its underlying number: swapping in the element class lets the
            // tests below match it, for example as int32_t.
            if ((klass->flags & kQuoraxClassEnum) != 0)
                klass = klass->elementClass;
            // The boxed value is read 16 bytes into the object, so this offset must agree with the
            // object layout.
            const void* at = reinterpret_cast<const char*>(object) + 16;
// Each use tests for one exact class and returns on a match; when none matches, control falls
// through to the exception after the list.
#define QUORAX_CONVERT_BOXED(T)                                          \
            if (klass == ClassOf<T>())                                   \
                return ConvertValue<To>(*static_cast<const T*>(at));
            QUORAX_CONVERT_BOXED(bool)
            QUORAX_CONVERT_BOXED(char16_t)
            QUORAX_CONVERT_BOXED(int8_t)
            QUORAX_CONVERT_BOXED(uint8_t)
            QUORAX_CONVERT_BOXED(int16_t)
            QUORAX_CONVERT_BOXED(uint16_t)
            QUORAX_CONVERT_BOXED(int32_t)
            QUORAX_CONVERT_BOXED(uint32_t)
            QUORAX_CONVERT_BOXED(int64_t)
            QUORAX_CONVERT_BOXED(uint64_t)
            QUORAX_CONVERT_BOXED(float)
            QUORAX_CONVERT_BOXED(double)
#undef QUORAX_CONVERT_BOXED
            char name[256];
            // The class is fetched again because klass may have been replaced by an enum's element
            // class, and the message should name the object's own type.
            QuoraxClassGetFullName(object->QuoraxGetClass(), name, sizeof(name));
            char text[320];
            snprintf(text, sizeof(text), "Unable to cast object of type '%s' to type 'System.IConvertible'.", name);
            Throw(New<System::InvalidCastException>(Ref<System::String>(QuoraxStringNew(text))));
        }
    }

    // Digits of value in base 2, 8, 10 or 16, into a type of bytes size.
    template<class To>
    To ParseInBase(const Ref<System::String>& value, int32_t fromBase)
    {
        // The base is checked before the string, so an invalid base raises even when value is
        // null.
        if (fromBase != 2 && fromBase != 8 && fromBase != 10 && fromBase != 16)
            System::detail::ThrowArgument("Invalid Base.", "fromBase");
        if (value.Get() == nullptr)
            return 0;
        const char16_t* s = value->Chars();
        const int32_t n = value->get_Length();
        int32_t i = 0;
        bool negative = false;
        if (i < n && s[i] == u'-')
        {
            if (fromBase != 10)
                System::detail::ThrowArgument("String cannot contain a minus sign if the base is not 10.", "value");
            negative = true;
            ++i;
        }
        else if (i < n && s[i] == u'+')
            ++i;
        // The prefix is skipped after an optional plus sign, so "+0x1F" is accepted. A bare "0x"
        // is skipped as well, leaves no digits and ends in the format exception below.
        if (fromBase == 16 && i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X'))
            i += 2;
        uint64_t magnitude = 0;
        bool overflow = false;
        // Remembers where the digits start, so that a sign or prefix alone is not taken for a
        // number.
        const int32_t first = i;
        for (; i < n; ++i)
        {
            const char16_t c = s[i];
            int digit;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'z')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'Z')
                digit = c - u'A' + 10;
            else
                break;
            // Letters up to z get a value first and are rejected here against the base: 'g' is 16,
            // which stops a base 16 scan, and '8' stops base 8.
            if (digit >= fromBase)
                break;
            // Tests by division before multiplying, as the product itself could wrap. In base 10
            // the magnitude 1844674407370955161 may still take the digit 5 but not 6. The result
            // is only noted, so that a bad character further on is reported as a format error
            // rather than an overflow.
            if (magnitude > (UINT64_MAX - (uint64_t)digit) / (uint64_t)fromBase)
                overflow = true;
            // This may wrap once overflow is set; the value is then never used, because the flag
            // raises after the scan.
            magnitude = magnitude * (uint64_t)fromBase + (uint64_t)digit;
        }
        // The order of these three checks fixes which exception wins: no digits, then trailing
        // characters, then overflow.
        if (i == first)
            System::detail::ThrowFormat("Could not find any recognizable digits.");
        if (i < n)
            System::detail::ThrowFormat("Additional non-parsable characters are at the end of the string.");
        if (overflow)
            ThrowOverflowFor<To>();
        if (fromBase == 10)
        {
            if constexpr (std::is_signed_v<To>)
            {
                // The negative side reaches one further than the positive: for int8_t the limit is
                // 127, or 128 after a minus sign, so "-128" parses and "128" raises.
                const uint64_t limit = (uint64_t)std::numeric_limits<To>::max() + (negative ? 1u : 0u);
                if (magnitude > limit)
                    ThrowOverflowFor<To>();
                // Negating in uint64_t avoids signed overflow at the minimum: 0 - 128 wraps, and
                // the cast to int8_t gives -128.
                return negative ? (To)(0 - magnitude) : (To)magnitude;
            }
            else
            {
                // For unsigned targets "-0" is accepted as 0, while "-1" raises an overflow.
                if (magnitude > (uint64_t)std::numeric_limits<To>::max() || (negative && magnitude != 0))
                    ThrowOverflowFor<To>();
                return (To)magnitude;
            }
        }
        using Bits = std::make_unsigned_t<To>;
        // In the other bases the digits are a bit pattern, so the limit is the unsigned range of
        // the same width: "ff" into int8_t gives -1, and "100" raises.
        if (magnitude > (uint64_t)std::numeric_limits<Bits>::max())
            ThrowOverflowFor<To>();
        return (To)(Bits)magnitude;
    }

    template<class T>
    Ref<System::String> FormatInBase(T value, int32_t toBase)
    {
        if (toBase != 2 && toBase != 8 && toBase != 10 && toBase != 16)
            System::detail::ThrowArgument("Invalid Base.", "toBase");
        if (toBase == 10)
            return System::ToString(value);
        using Bits = std::make_unsigned_t<T>;
        // Going through the unsigned type of the same width prevents sign extension: int16_t -2 in
        // base 16 gives "fffe", not sixteen digits.
        uint64_t bits = (Bits)value;
        // Base 2 needs the most digits, one per bit, so 64 units hold any 64-bit value.
        char16_t text[64];
        int n = 0;
        // The body runs at least once, so zero yields "0" rather than an empty text.
        do
        {
            text[n++] = (char16_t)"0123456789abcdef"[bits % (uint64_t)toBase];
            bits /= (uint64_t)toBase;
        } while (bits != 0);
        char16_t ordered[64];
        // Division produces the lowest digit first: 10 in base 8 yields 2 and then 1, which is
        // reversed here into "12".
        for (int k = 0; k < n; ++k)
            ordered[k] = text[n - 1 - k];
        return Ref<System::String>(QuoraxStringNewUTF16(ordered, n));
    }
}

// Defines the one-argument overloads for one target type R. The overload chosen by the caller
// fixes the route: primitives go to ConvertValue, strings to ConvertString and objects to
// ConvertObject.
#define QUORAX_CONVERT_DEFINE(R, Name)                                                   \
    R Convert::Name(bool value) { return ConvertValue<R>(value); }                       \
    R Convert::Name(char16_t value) { return ConvertValue<R>(value); }                   \
    R Convert::Name(int8_t value) { return ConvertValue<R>(value); }                     \
    R Convert::Name(uint8_t value) { return ConvertValue<R>(value); }                    \
    R Convert::Name(int16_t value) { return ConvertValue<R>(value); }                    \
    R Convert::Name(uint16_t value) { return ConvertValue<R>(value); }                   \
    R Convert::Name(int32_t value) { return ConvertValue<R>(value); }                    \
    R Convert::Name(uint32_t value) { return ConvertValue<R>(value); }                   \
    R Convert::Name(int64_t value) { return ConvertValue<R>(value); }                    \
    R Convert::Name(uint64_t value) { return ConvertValue<R>(value); }                   \
    R Convert::Name(float value) { return ConvertValue<R>(value); }                      \
    R Convert::Name(double value) { return ConvertValue<R>(value); }                     \
    R Convert::Name(Ref<String> value) { return ConvertString<R>(value); }               \
    R Convert::Name(Ref<Object> value) { return ConvertObject<R>(value); }

// This list has to stay in step with the declarations in Convert.h and with the registrations at
// the end; a new target needs a line in all three.
QUORAX_CONVERT_DEFINE(bool, ToBoolean)
QUORAX_CONVERT_DEFINE(char16_t, ToChar)
QUORAX_CONVERT_DEFINE(int8_t, ToSByte)
QUORAX_CONVERT_DEFINE(uint8_t, ToByte)
QUORAX_CONVERT_DEFINE(int16_t, ToInt16)
QUORAX_CONVERT_DEFINE(uint16_t, ToUInt16)
QUORAX_CONVERT_DEFINE(int32_t, ToInt32)
QUORAX_CONVERT_DEFINE(uint32_t, ToUInt32)
QUORAX_CONVERT_DEFINE(int64_t, ToInt64)
QUORAX_CONVERT_DEFINE(uint64_t, ToUInt64)
QUORAX_CONVERT_DEFINE(float, ToSingle)
QUORAX_CONVERT_DEFINE(double, ToDouble)
QUORAX_CONVERT_DEFINE(Ref<System::String>, ToString)
#undef QUORAX_CONVERT_DEFINE

int8_t Convert::ToSByte(Ref<String> value, int32_t fromBase) { return ParseInBase<int8_t>(value, fromBase); }
uint8_t Convert::ToByte(Ref<String> value, int32_t fromBase) { return ParseInBase<uint8_t>(value, fromBase); }
int16_t Convert::ToInt16(Ref<String> value, int32_t fromBase) { return ParseInBase<int16_t>(value, fromBase); }
uint16_t Convert::ToUInt16(Ref<String> value, int32_t fromBase) { return ParseInBase<uint16_t>(value, fromBase); }
int32_t Convert::ToInt32(Ref<String> value, int32_t fromBase) { return ParseInBase<int32_t>(value, fromBase); }
uint32_t Convert::ToUInt32(Ref<String> value, int32_t fromBase) { return ParseInBase<uint32_t>(value, fromBase); }
int64_t Convert::ToInt64(Ref<String> value, int32_t fromBase) { return ParseInBase<int64_t>(value, fromBase); }
uint64_t Convert::ToUInt64(Ref<String> value, int32_t fromBase) { return ParseInBase<uint64_t>(value, fromBase); }
// The argument type sets the width of a negative number: -1 in base 2 gives 16 ones as int16_t and
// 32 as int32_t.
Ref<System::String> Convert::ToString(uint8_t value, int32_t toBase) { return FormatInBase(value, toBase); }
Ref<System::String> Convert::ToString(int16_t value, int32_t toBase) { return FormatInBase(value, toBase); }
Ref<System::String> Convert::ToString(int32_t value, int32_t toBase) { return FormatInBase(value, toBase); }
Ref<System::String> Convert::ToString(int64_t value, int32_t toBase) { return FormatInBase(value, toBase); }

// [SECTION] Metadata
#define QUORAX_CONVERT_REGISTER(R, Name)                   \
    QUORAX_OVERLOAD(Name, R(bool));                        \
    QUORAX_OVERLOAD(Name, R(char16_t));                    \
    QUORAX_OVERLOAD(Name, R(int8_t));                      \
    QUORAX_OVERLOAD(Name, R(uint8_t));                     \
    QUORAX_OVERLOAD(Name, R(int16_t));                     \
    QUORAX_OVERLOAD(Name, R(uint16_t));                    \
    QUORAX_OVERLOAD(Name, R(int32_t));                     \
    QUORAX_OVERLOAD(Name, R(uint32_t));                    \
    QUORAX_OVERLOAD(Name, R(int64_t));                     \
    QUORAX_OVERLOAD(Name, R(uint64_t));                    \
    QUORAX_OVERLOAD(Name, R(float));                       \
    QUORAX_OVERLOAD(Name, R(double));                      \
    QUORAX_OVERLOAD(Name, R(Ref<String>));                 \
    QUORAX_OVERLOAD(Name, R(Ref<Object>));

QUORAX_REGISTER(System::Convert, "mscorlib.dll")
{
    using ByteArray = Ref<quorax::Array<uint8_t>>;
    // These names are overloaded, so each entry spells out its full signature to select one
    // function.
    QUORAX_CONVERT_REGISTER(bool, ToBoolean)
    QUORAX_CONVERT_REGISTER(char16_t, ToChar)
    QUORAX_CONVERT_REGISTER(int8_t, ToSByte)
    QUORAX_CONVERT_REGISTER(uint8_t, ToByte)
    QUORAX_CONVERT_REGISTER(int16_t, ToInt16)
    QUORAX_CONVERT_REGISTER(uint16_t, ToUInt16)
    QUORAX_CONVERT_REGISTER(int32_t, ToInt32)
    QUORAX_CONVERT_REGISTER(uint32_t, ToUInt32)
    QUORAX_CONVERT_REGISTER(int64_t, ToInt64)
    QUORAX_CONVERT_REGISTER(uint64_t, ToUInt64)
    QUORAX_CONVERT_REGISTER(float, ToSingle)
    QUORAX_CONVERT_REGISTER(double, ToDouble)
    QUORAX_CONVERT_REGISTER(Ref<String>, ToString)
    QUORAX_OVERLOAD(ToSByte, int8_t(Ref<String>, int32_t));
    // The two-argument forms are registered one by one, because the macro above covers only the
    // overloads that take a single value.
    QUORAX_OVERLOAD(ToByte, uint8_t(Ref<String>, int32_t));
    QUORAX_OVERLOAD(ToInt16, int16_t(Ref<String>, int32_t));
    QUORAX_OVERLOAD(ToUInt16, uint16_t(Ref<String>, int32_t));
    QUORAX_OVERLOAD(ToInt32, int32_t(Ref<String>, int32_t));
    QUORAX_OVERLOAD(ToUInt32, uint32_t(Ref<String>, int32_t));
    QUORAX_OVERLOAD(ToInt64, int64_t(Ref<String>, int32_t));
    QUORAX_OVERLOAD(ToUInt64, uint64_t(Ref<String>, int32_t));
    QUORAX_OVERLOAD(ToString, Ref<String>(uint8_t, int32_t));
    QUORAX_OVERLOAD(ToString, Ref<String>(int16_t, int32_t));
    QUORAX_OVERLOAD(ToString, Ref<String>(int32_t, int32_t));
    QUORAX_OVERLOAD(ToString, Ref<String>(int64_t, int32_t));
    QUORAX_OVERLOAD(ToBase64String, Ref<String>(ByteArray));
    QUORAX_OVERLOAD(ToBase64String, Ref<String>(ByteArray, int32_t, int32_t));
    // The two decoders have a single overload each, so their names alone identify them.
    QUORAX_METHOD(FromBase64String);
    QUORAX_METHOD(FromBase64CharArray);
}
#undef QUORAX_CONVERT_REGISTER
