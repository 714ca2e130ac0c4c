#pragma once
// [SECTION] System.Convert: checked conversions between the primitives, strings and boxed
// values, integers in bases 2, 8, 10 and 16, and Base64 (standard alphabet, padded, no
// line breaks; the decoder skips white space and raises FormatException for anything
// else that is not the alphabet or trailing padding).
//   - to an integer: out of range raises OverflowException; floating values round half
//     to even first; a string parses as the type's Parse (null gives 0);
//   - to bool: nonzero numbers, "True"/"False"; to char: integers 0..65535 and one-unit
//     strings; between char and bool or floating types InvalidCastException;
//   - an object converts as its boxed primitive, enum (its number) or string; null gives
//     0, false, U+0000 or the empty text; any other object raises InvalidCastException.

#include "Platform/ClassLibrary/String.h"

namespace System
{
#define QUORAX_CONVERT_DECLARE(R, Name)                     \
    static R Name(bool value);                             \
    static R Name(char16_t value);                         \
    static R Name(int8_t value);                           \
    static R Name(uint8_t value);                          \
    static R Name(int16_t value);                          \
    static R Name(uint16_t value);                         \
    static R Name(int32_t value);                          \
    static R Name(uint32_t value);                         \
    static R Name(int64_t value);                          \
    static R Name(uint64_t value);                         \
    static R Name(float value);                            \
    static R Name(double value);                           \
    static R Name(quorax::Ref<String> value);              \
    static R Name(quorax::Ref<Object> value);

    class Convert final : public Object
    {
        QUORAX_CLASS(Convert, "System", "Convert", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)  // a static class

        QUORAX_CONVERT_DECLARE(bool, ToBoolean)
        QUORAX_CONVERT_DECLARE(char16_t, ToChar)
        QUORAX_CONVERT_DECLARE(int8_t, ToSByte)
        QUORAX_CONVERT_DECLARE(uint8_t, ToByte)
        QUORAX_CONVERT_DECLARE(int16_t, ToInt16)
        QUORAX_CONVERT_DECLARE(uint16_t, ToUInt16)
        QUORAX_CONVERT_DECLARE(int32_t, ToInt32)
        QUORAX_CONVERT_DECLARE(uint32_t, ToUInt32)
        QUORAX_CONVERT_DECLARE(int64_t, ToInt64)
        QUORAX_CONVERT_DECLARE(uint64_t, ToUInt64)
        QUORAX_CONVERT_DECLARE(float, ToSingle)
        QUORAX_CONVERT_DECLARE(double, ToDouble)
        QUORAX_CONVERT_DECLARE(quorax::Ref<String>, ToString)

        // Digits in base 2, 8, 10 or 16 ("0x" may lead base 16; '-' only in base 10). Other
        // bases read the bits of the type: "ffffffff" is -1 for ToInt32.
        static int8_t ToSByte(quorax::Ref<String> value, int32_t fromBase);
        static uint8_t ToByte(quorax::Ref<String> value, int32_t fromBase);
        static int16_t ToInt16(quorax::Ref<String> value, int32_t fromBase);
        static uint16_t ToUInt16(quorax::Ref<String> value, int32_t fromBase);
        static int32_t ToInt32(quorax::Ref<String> value, int32_t fromBase);
        static uint32_t ToUInt32(quorax::Ref<String> value, int32_t fromBase);
        static int64_t ToInt64(quorax::Ref<String> value, int32_t fromBase);
        static uint64_t ToUInt64(quorax::Ref<String> value, int32_t fromBase);
        // Lower-case digits, other bases than 10 as the bits of the type.
        static quorax::Ref<String> ToString(uint8_t value, int32_t toBase);
        static quorax::Ref<String> ToString(int16_t value, int32_t toBase);
        static quorax::Ref<String> ToString(int32_t value, int32_t toBase);
        static quorax::Ref<String> ToString(int64_t value, int32_t toBase);

        static quorax::Ref<String> ToBase64String(quorax::Ref<quorax::Array<uint8_t>> inArray);
        static quorax::Ref<String> ToBase64String(quorax::Ref<quorax::Array<uint8_t>> inArray, int32_t offset, int32_t length);
        static quorax::Ref<quorax::Array<uint8_t>> FromBase64String(quorax::Ref<String> s);
        static quorax::Ref<quorax::Array<uint8_t>> FromBase64CharArray(quorax::Ref<quorax::Array<char16_t>> inArray, int32_t offset, int32_t length);
    };
#undef QUORAX_CONVERT_DECLARE

    namespace detail
    {
        // Base64 text given as its bytes (as a byte stream carries it), read as
        // FromBase64String reads the same text: for C++ callers that hold bytes.
        quorax::Ref<quorax::Array<uint8_t>> FromBase64Ascii(const uint8_t* text, int32_t length);
    }
}
