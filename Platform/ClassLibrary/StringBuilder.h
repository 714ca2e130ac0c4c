#pragma once
// [SECTION] System.Text.StringBuilder: mutable text in a managed char array (capacity 16
// unless given, growing to twice its size or to what is needed). Appended values print as
// their ToString would (NumberFormat.h for numbers, Format.h for objects).

#include "Platform/ClassLibrary/String.h"

namespace System::Text
{
    class StringBuilder final : public Object
    {
        QUORAX_CLASS(StringBuilder, "System.Text", "StringBuilder", Object)

    public:
        using CharArray = quorax::Ref<quorax::Array<char16_t>>;
        using Self = quorax::Ref<StringBuilder>;

        StringBuilder();
        explicit StringBuilder(int32_t capacity);
        explicit StringBuilder(quorax::Ref<String> value);
        StringBuilder(quorax::Ref<String> value, int32_t capacity);

        int32_t get_Length() { return m_Length; }
        void set_Length(int32_t value);  // longer: padded with U+0000
        int32_t get_Capacity() { return m_Chars.Get() != nullptr ? m_Chars->get_Length() : 0; }
        void set_Capacity(int32_t value);
        int32_t EnsureCapacity(int32_t capacity);
        char16_t get_Chars(int32_t index);
        void set_Chars(int32_t index, char16_t value);

        Self Append(quorax::Ref<String> value);
        Self Append(quorax::Ref<String> value, int32_t startIndex, int32_t count);
        Self Append(char16_t value);
        Self Append(char16_t value, int32_t repeatCount);
        Self Append(CharArray value);
        Self Append(CharArray value, int32_t startIndex, int32_t charCount);
        Self Append(bool value);
        Self Append(int8_t value);
        Self Append(uint8_t value);
        Self Append(int16_t value);
        Self Append(uint16_t value);
        Self Append(int32_t value);
        Self Append(uint32_t value);
        Self Append(int64_t value);
        Self Append(uint64_t value);
        Self Append(float value);
        Self Append(double value);
        Self Append(quorax::Ref<Object> value);
        Self AppendFormat(quorax::Ref<String> format, quorax::Ref<Object> arg0);
        Self AppendFormat(quorax::Ref<String> format, quorax::Ref<Object> arg0, quorax::Ref<Object> arg1);
        Self AppendFormat(quorax::Ref<String> format, quorax::Ref<Object> arg0, quorax::Ref<Object> arg1, quorax::Ref<Object> arg2);
        Self AppendFormat(quorax::Ref<String> format, quorax::Ref<quorax::Array<quorax::Ref<Object>>> args);
        Self AppendLine();  // "\n"
        Self AppendLine(quorax::Ref<String> value);
        Self Insert(int32_t index, quorax::Ref<String> value);
        Self Insert(int32_t index, char16_t value);
        Self Insert(int32_t index, quorax::Ref<Object> value);
        Self Remove(int32_t startIndex, int32_t length);
        Self Replace(quorax::Ref<String> oldValue, quorax::Ref<String> newValue);
        Self Replace(quorax::Ref<String> oldValue, quorax::Ref<String> newValue, int32_t startIndex, int32_t count);
        Self Replace(char16_t oldChar, char16_t newChar);
        Self Replace(char16_t oldChar, char16_t newChar, int32_t startIndex, int32_t count);
        Self Clear();

        quorax::Ref<String> ToString() override;
        quorax::Ref<String> ToString(int32_t startIndex, int32_t length);

    private:
        Self AppendUnits(const char16_t* units, int32_t count);
        Self InsertUnits(int32_t index, const char16_t* units, int32_t count);
        char16_t* Grow(int32_t more);  // room for more units after m_Length; answers the units

        CharArray m_Chars;  // 16
        int32_t m_Length;   // 24
    };
}
