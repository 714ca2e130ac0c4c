// [SECTION] StringBuilder

#include "Platform/ClassLibrary/StringBuilder.h"

#include <string.h>

#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuffer.h"

using namespace quorax;
using System::Text::StringBuilder;
using System::detail::StringBuffer;
using System::detail::ThrowArgumentOutOfRange;

namespace
{
    constexpr int32_t kDefaultCapacity = 16;
    constexpr int32_t kMaxCapacity = 0x3FFFFFFF;
}

StringBuilder::StringBuilder() : StringBuilder(Ref<String>(), kDefaultCapacity) {}
StringBuilder::StringBuilder(int32_t capacity) : StringBuilder(Ref<String>(), capacity) {}
StringBuilder::StringBuilder(Ref<String> value) : StringBuilder(value, kDefaultCapacity) {}

StringBuilder::StringBuilder(Ref<String> value, int32_t capacity)
{
    if (capacity < 0)
        ThrowArgumentOutOfRange("capacity", "'capacity' must be greater than zero.");
    const int32_t length = value.Get() != nullptr ? value->get_Length() : 0;
    if (capacity == 0)
        capacity = kDefaultCapacity;
    if (capacity < length)
        capacity = length;
    m_Chars = quorax::Array<char16_t>::New(capacity);
    if (length > 0)
        memcpy(m_Chars->data(), value->Chars(), sizeof(char16_t) * (size_t)length);
    m_Length = length;
}

char16_t* StringBuilder::Grow(int32_t more)
{
    const int64_t needed = (int64_t)m_Length + more;
    if (needed > kMaxCapacity)
        System::detail::ThrowArgumentOutOfRange("requiredLength", "Capacity exceeds maximum capacity.");
    if (needed > get_Capacity())
    {
        int64_t capacity = (int64_t)get_Capacity() * 2;
        if (capacity < needed)
            capacity = needed;
        if (capacity > kMaxCapacity)
            capacity = kMaxCapacity;
        CharArray chars = quorax::Array<char16_t>::New((int32_t)capacity);
        if (m_Length > 0)
            memcpy(chars->data(), m_Chars->data(), sizeof(char16_t) * (size_t)m_Length);
        m_Chars = chars;
    }
    return m_Chars->data();
}

void StringBuilder::set_Length(int32_t value)
{
    if (value < 0)
        ThrowArgumentOutOfRange("value", "Length cannot be less than zero.");
    if (value > m_Length)
    {
        char16_t* units = Grow(value - m_Length);
        memset(units + m_Length, 0, sizeof(char16_t) * (size_t)(value - m_Length));
    }
    m_Length = value;
}

void StringBuilder::set_Capacity(int32_t value)
{
    if (value < 0)
        ThrowArgumentOutOfRange("value", "Capacity must be positive.");
    if (value < m_Length)
        ThrowArgumentOutOfRange("value", "capacity was less than the current size.");
    if (value > kMaxCapacity)
        ThrowArgumentOutOfRange("value", "Capacity exceeds maximum capacity.");
    if (value == get_Capacity())
        return;
    CharArray chars = quorax::Array<char16_t>::New(value);
    if (m_Length > 0)
        memcpy(chars->data(), m_Chars->data(), sizeof(char16_t) * (size_t)m_Length);
    m_Chars = chars;
}

int32_t StringBuilder::EnsureCapacity(int32_t capacity)
{
    if (capacity < 0)
        ThrowArgumentOutOfRange("capacity", "Capacity must be positive.");
    if (capacity > get_Capacity())
        set_Capacity(capacity);
    return get_Capacity();
}

char16_t StringBuilder::get_Chars(int32_t index)
{
    if ((uint32_t)index >= (uint32_t)m_Length)
        ThrowArgumentOutOfRange("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    return m_Chars->data()[index];
}

void StringBuilder::set_Chars(int32_t index, char16_t value)
{
    if ((uint32_t)index >= (uint32_t)m_Length)
        ThrowArgumentOutOfRange("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    m_Chars->data()[index] = value;
}

StringBuilder::Self StringBuilder::AppendUnits(const char16_t* units, int32_t count)
{
    if (count > 0)
    {
        char16_t* at = Grow(count);
        memcpy(at + m_Length, units, sizeof(char16_t) * (size_t)count);
        m_Length += count;
    }
    return Self(this);
}

StringBuilder::Self StringBuilder::InsertUnits(int32_t index, const char16_t* units, int32_t count)
{
    if (index < 0 || index > m_Length)
        ThrowArgumentOutOfRange("index", "Index was out of range. Must be non-negative and less than or equal to the size of the collection.");
    if (count > 0)
    {
        char16_t* at = Grow(count);
        memmove(at + index + count, at + index, sizeof(char16_t) * (size_t)(m_Length - index));
        memcpy(at + index, units, sizeof(char16_t) * (size_t)count);
        m_Length += count;
    }
    return Self(this);
}

StringBuilder::Self StringBuilder::Append(Ref<String> value)
{
    return value.Get() != nullptr ? AppendUnits(value->Chars(), value->get_Length()) : Self(this);
}

StringBuilder::Self StringBuilder::Append(Ref<String> value, int32_t startIndex, int32_t count)
{
    if (startIndex < 0)
        ThrowArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (count < 0)
        ThrowArgumentOutOfRange("count", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (value.Get() == nullptr)
    {
        if (startIndex == 0 && count == 0)
            return Self(this);
        ThrowArgumentNull("value");
    }
    if (startIndex > value->get_Length() - count)
        ThrowArgumentOutOfRange("count", "Index and count must refer to a location within the string.");
    return AppendUnits(value->Chars() + startIndex, count);
}

StringBuilder::Self StringBuilder::Append(char16_t value) { return AppendUnits(&value, 1); }

StringBuilder::Self StringBuilder::Append(char16_t value, int32_t repeatCount)
{
    if (repeatCount < 0)
        ThrowArgumentOutOfRange("repeatCount", "Count cannot be less than zero.");
    if (repeatCount > 0)
    {
        char16_t* at = Grow(repeatCount);
        for (int32_t i = 0; i < repeatCount; ++i)
            at[m_Length + i] = value;
        m_Length += repeatCount;
    }
    return Self(this);
}

StringBuilder::Self StringBuilder::Append(CharArray value)
{
    return value.Get() != nullptr ? AppendUnits(value->data(), value->get_Length()) : Self(this);
}

StringBuilder::Self StringBuilder::Append(CharArray value, int32_t startIndex, int32_t charCount)
{
    if (startIndex < 0)
        ThrowArgumentOutOfRange("startIndex", "Value must be positive.");
    if (charCount < 0)
        ThrowArgumentOutOfRange("charCount", "Value must be positive.");
    if (value.Get() == nullptr)
    {
        if (startIndex == 0 && charCount == 0)
            return Self(this);
        ThrowArgumentNull("value");
    }
    if (charCount > value->get_Length() - startIndex)
        ThrowArgumentOutOfRange("charCount", "Index was out of range. Must be non-negative and less than the size of the collection.");
    return AppendUnits(value->data() + startIndex, charCount);
}

namespace
{
    template<class F>
    StringBuilder::Self AppendText(StringBuilder* self, F&& write)
    {
        StringBuffer text;
        write(text);
        return self->Append(text.ToString());
    }
}

StringBuilder::Self StringBuilder::Append(bool value) { return Append(System::ToString(value)); }
StringBuilder::Self StringBuilder::Append(int8_t value) { return AppendText(this, [&](StringBuffer& t) { detail::AppendInteger(t, value, 1, u"", 0); }); }
StringBuilder::Self StringBuilder::Append(uint8_t value) { return AppendText(this, [&](StringBuffer& t) { detail::AppendUnsigned(t, value, 1, u"", 0); }); }
StringBuilder::Self StringBuilder::Append(int16_t value) { return AppendText(this, [&](StringBuffer& t) { detail::AppendInteger(t, value, 2, u"", 0); }); }
StringBuilder::Self StringBuilder::Append(uint16_t value) { return AppendText(this, [&](StringBuffer& t) { detail::AppendUnsigned(t, value, 2, u"", 0); }); }
StringBuilder::Self StringBuilder::Append(int32_t value) { return AppendText(this, [&](StringBuffer& t) { detail::AppendInteger(t, value, 4, u"", 0); }); }
StringBuilder::Self StringBuilder::Append(uint32_t value) { return AppendText(this, [&](StringBuffer& t) { detail::AppendUnsigned(t, value, 4, u"", 0); }); }
StringBuilder::Self StringBuilder::Append(int64_t value) { return AppendText(this, [&](StringBuffer& t) { detail::AppendInteger(t, value, 8, u"", 0); }); }
StringBuilder::Self StringBuilder::Append(uint64_t value) { return AppendText(this, [&](StringBuffer& t) { detail::AppendUnsigned(t, value, 8, u"", 0); }); }
StringBuilder::Self StringBuilder::Append(float value) { return AppendText(this, [&](StringBuffer& t) { detail::AppendFloating(t, value, true, u"", 0); }); }
StringBuilder::Self StringBuilder::Append(double value) { return AppendText(this, [&](StringBuffer& t) { detail::AppendFloating(t, value, false, u"", 0); }); }
StringBuilder::Self StringBuilder::Append(Ref<Object> value) { return Append(System::detail::ToStringOf(value, nullptr)); }

StringBuilder::Self StringBuilder::AppendFormat(Ref<String> format, Ref<Object> arg0)
{
    return AppendText(this, [&](StringBuffer& t) { System::detail::AppendFormat(t, format, &arg0, 1); });
}

StringBuilder::Self StringBuilder::AppendFormat(Ref<String> format, Ref<Object> arg0, Ref<Object> arg1)
{
    const Ref<Object> args[] = { arg0, arg1 };
    return AppendText(this, [&](StringBuffer& t) { System::detail::AppendFormat(t, format, args, 2); });
}

StringBuilder::Self StringBuilder::AppendFormat(Ref<String> format, Ref<Object> arg0, Ref<Object> arg1, Ref<Object> arg2)
{
    const Ref<Object> args[] = { arg0, arg1, arg2 };
    return AppendText(this, [&](StringBuffer& t) { System::detail::AppendFormat(t, format, args, 3); });
}

StringBuilder::Self StringBuilder::AppendFormat(Ref<String> format, Ref<quorax::Array<Ref<Object>>> args)
{
    if (format.Get() == nullptr)
        ThrowArgumentNull("format");
    if (args.Get() == nullptr)
        ThrowArgumentNull("args");
    return AppendText(this, [&](StringBuffer& t) { System::detail::AppendFormat(t, format, args->data(), args->get_Length()); });
}

StringBuilder::Self StringBuilder::AppendLine() { return Append(u'\n'); }
StringBuilder::Self StringBuilder::AppendLine(Ref<String> value) { return Append(value)->Append(u'\n'); }

StringBuilder::Self StringBuilder::Insert(int32_t index, Ref<String> value)
{
    if (value.Get() == nullptr)
        return InsertUnits(index, u"", 0);
    return InsertUnits(index, value->Chars(), value->get_Length());
}

StringBuilder::Self StringBuilder::Insert(int32_t index, char16_t value) { return InsertUnits(index, &value, 1); }
StringBuilder::Self StringBuilder::Insert(int32_t index, Ref<Object> value) { return Insert(index, System::detail::ToStringOf(value, nullptr)); }

StringBuilder::Self StringBuilder::Remove(int32_t startIndex, int32_t length)
{
    if (length < 0)
        ThrowArgumentOutOfRange("length", "Length cannot be less than zero.");
    if (startIndex < 0)
        ThrowArgumentOutOfRange("startIndex", "StartIndex cannot be less than zero.");
    if (length > m_Length - startIndex)
        ThrowArgumentOutOfRange("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    char16_t* units = m_Chars->data();
    memmove(units + startIndex, units + startIndex + length, sizeof(char16_t) * (size_t)(m_Length - startIndex - length));
    m_Length -= length;
    return Self(this);
}

StringBuilder::Self StringBuilder::Replace(Ref<String> oldValue, Ref<String> newValue)
{
    return Replace(oldValue, newValue, 0, m_Length);
}

StringBuilder::Self StringBuilder::Replace(Ref<String> oldValue, Ref<String> newValue, int32_t startIndex, int32_t count)
{
    if (startIndex < 0 || startIndex > m_Length || count < 0 || startIndex > m_Length - count)
        ThrowArgumentOutOfRange(count < 0 ? "count" : "startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (oldValue.Get() == nullptr)
        ThrowArgumentNull("oldValue");
    const int32_t n = oldValue->get_Length();
    if (n == 0)
        System::detail::ThrowArgument("Empty name is not legal.", "oldValue");
    StringBuffer out;
    const char16_t* units = m_Chars->data();
    const int32_t end = startIndex + count;
    out.Append(units, startIndex);
    int32_t i = startIndex;
    while (i < end)
    {
        if (i <= end - n && memcmp(units + i, oldValue->Chars(), sizeof(char16_t) * (size_t)n) == 0)
        {
            out.Append(newValue);
            i += n;
        }
        else
            out.Append(units[i++]);
    }
    out.Append(units + end, m_Length - end);
    m_Length = 0;
    return AppendUnits(out.Units(), out.Length());
}

StringBuilder::Self StringBuilder::Replace(char16_t oldChar, char16_t newChar) { return Replace(oldChar, newChar, 0, m_Length); }

StringBuilder::Self StringBuilder::Replace(char16_t oldChar, char16_t newChar, int32_t startIndex, int32_t count)
{
    if (startIndex < 0 || startIndex > m_Length || count < 0 || startIndex > m_Length - count)
        ThrowArgumentOutOfRange(count < 0 ? "count" : "startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    char16_t* units = m_Chars->data();
    for (int32_t i = startIndex; i < startIndex + count; ++i)
        if (units[i] == oldChar)
            units[i] = newChar;
    return Self(this);
}

StringBuilder::Self StringBuilder::Clear()
{
    m_Length = 0;
    return Self(this);
}

Ref<System::String> StringBuilder::ToString()
{
    return m_Length == 0 ? String::Empty() : Ref<String>(QuoraxStringNewUTF16(m_Chars->data(), m_Length));
}

Ref<System::String> StringBuilder::ToString(int32_t startIndex, int32_t length)
{
    if (startIndex < 0)
        ThrowArgumentOutOfRange("startIndex", "StartIndex cannot be less than zero.");
    if (startIndex > m_Length)
        ThrowArgumentOutOfRange("startIndex", "startIndex cannot be larger than length of string.");
    if (length < 0)
        ThrowArgumentOutOfRange("length", "Length cannot be less than zero.");
    if (startIndex > m_Length - length)
        ThrowArgumentOutOfRange("length", "Index and length must refer to a location within the string.");
    return length == 0 ? String::Empty() : Ref<String>(QuoraxStringNewUTF16(m_Chars->data() + startIndex, length));
}

// [SECTION] Metadata
QUORAX_REGISTER(System::Text::StringBuilder, "mscorlib.dll")
{
    using ObjectArray = Ref<quorax::Array<Ref<Object>>>;
    QUORAX_FIELD(m_Chars, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Length, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, int32_t);
    QUORAX_METHOD(get_Length);
    QUORAX_METHOD(set_Length);
    QUORAX_METHOD(get_Capacity);
    QUORAX_METHOD(set_Capacity);
    QUORAX_METHOD(EnsureCapacity);
    QUORAX_METHOD(get_Chars);
    QUORAX_METHOD(set_Chars);
    QUORAX_OVERLOAD(Append, Self(Ref<String>));
    QUORAX_OVERLOAD(Append, Self(Ref<String>, int32_t, int32_t));
    QUORAX_OVERLOAD(Append, Self(char16_t));
    QUORAX_OVERLOAD(Append, Self(char16_t, int32_t));
    QUORAX_OVERLOAD(Append, Self(CharArray));
    QUORAX_OVERLOAD(Append, Self(CharArray, int32_t, int32_t));
    QUORAX_OVERLOAD(Append, Self(bool));
    QUORAX_OVERLOAD(Append, Self(int8_t));
    QUORAX_OVERLOAD(Append, Self(uint8_t));
    QUORAX_OVERLOAD(Append, Self(int16_t));
    QUORAX_OVERLOAD(Append, Self(uint16_t));
    QUORAX_OVERLOAD(Append, Self(int32_t));
    QUORAX_OVERLOAD(Append, Self(uint32_t));
    QUORAX_OVERLOAD(Append, Self(int64_t));
    QUORAX_OVERLOAD(Append, Self(uint64_t));
    QUORAX_OVERLOAD(Append, Self(float));
    QUORAX_OVERLOAD(Append, Self(double));
    QUORAX_OVERLOAD(Append, Self(Ref<Object>));
    QUORAX_OVERLOAD(AppendFormat, Self(Ref<String>, Ref<Object>));
    QUORAX_OVERLOAD(AppendFormat, Self(Ref<String>, Ref<Object>, Ref<Object>));
    QUORAX_OVERLOAD(AppendFormat, Self(Ref<String>, Ref<Object>, Ref<Object>, Ref<Object>));
    QUORAX_OVERLOAD(AppendFormat, Self(Ref<String>, ObjectArray));
    QUORAX_OVERLOAD(AppendLine, Self());
    QUORAX_OVERLOAD(AppendLine, Self(Ref<String>));
    QUORAX_OVERLOAD(Insert, Self(int32_t, Ref<String>));
    QUORAX_OVERLOAD(Insert, Self(int32_t, char16_t));
    QUORAX_OVERLOAD(Insert, Self(int32_t, Ref<Object>));
    QUORAX_METHOD(Remove);
    QUORAX_OVERLOAD(Replace, Self(Ref<String>, Ref<String>));
    QUORAX_OVERLOAD(Replace, Self(Ref<String>, Ref<String>, int32_t, int32_t));
    QUORAX_OVERLOAD(Replace, Self(char16_t, char16_t));
    QUORAX_OVERLOAD(Replace, Self(char16_t, char16_t, int32_t, int32_t));
    QUORAX_METHOD(Clear);
    QUORAX_OVERLOAD(ToString, Ref<String>());
    QUORAX_OVERLOAD(ToString, Ref<String>(int32_t, int32_t));
}
