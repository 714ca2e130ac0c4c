// [SECTION] Composite formatting, the text of any object, and the class library's raisers.

#include "Platform/ClassLibrary/Format.h"

#include "Platform/ClassLibrary/NumberFormat.h"

using namespace quorax;
using System::detail::StringBuffer;

// [SECTION] FormatException
System::FormatException::FormatException() : FormatException(QUORAX_STR("One of the identified items was in an invalid format.")) {}
// The base constructor runs first, so this code replaces any HRESULT it set.
System::FormatException::FormatException(Ref<String> message) : SystemException(message) { set_HResult((int32_t)0x80131537u); }
System::FormatException::FormatException(Ref<String> message, Ref<Exception> innerException)
    : SystemException(message, innerException)
{
    set_HResult((int32_t)0x80131537u);
}

// [SECTION] Raisers
namespace
{
    Ref<System::String> FormatText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }
}

void System::detail::ThrowFormat(const char* message) { Throw(New<FormatException>(FormatText(message))); }
void System::detail::ThrowFormatBadInput() { ThrowFormat("Input string was not in a correct format."); }
void System::detail::ThrowOverflow(const char* message) { Throw(New<OverflowException>(FormatText(message))); }
void System::detail::ThrowArgumentOutOfRange(const char* paramName, const char* message)
{
    // The parameter name comes first here, while ArgumentException below takes the message first.
    // Both are strings, so swapping them would still compile.
    Throw(New<ArgumentOutOfRangeException>(FormatText(paramName), FormatText(message)));
}
void System::detail::ThrowArgument(const char* message, const char* paramName)
{
    Throw(New<ArgumentException>(FormatText(message), FormatText(paramName)));
}
void System::detail::ThrowOutOfMemory() { Throw(New<OutOfMemoryException>()); }

// [SECTION] The text of an object
namespace
{
    // A boxed primitive or enum: its number with the format; false for other classes.
    bool AppendBoxedPrimitive(StringBuffer& out, QuoraxObject* object, const char16_t* format, int32_t formatLength)
    {
        const QuoraxClass* klass = object->QuoraxGetClass();
        if ((klass->flags & kQuoraxClassEnum) != 0)
            klass = klass->elementClass;  // no member names in the records: the number
        // Tested after an enum has been swapped for its underlying class, so an enum passes as its
        // integer type. On false nothing has been appended, and the caller can try another way.
        if ((klass->flags & kQuoraxClassPrimitive) == 0)
            return false;
        // The boxed value starts 16 bytes into the object, so this offset must follow the object
        // layout.
        const void* value = reinterpret_cast<const char*>(object) + 16;
        // The null pointer only carries the type T and is never read. Exactly one class can match,
        // so the order of the tests below does not matter.
        auto is = [klass]<class T>(T*) { return klass == ClassOf<T>(); };
        // Bool and char ignore the format. The integer branches pass their size in bytes along
        // with the widened value, and the floating ones pass whether the value is single
        // precision.
        if (is((bool*)nullptr))
            out.Append(*static_cast<const bool*>(value) ? QUORAX_STR("True") : QUORAX_STR("False"));
        else if (is((char16_t*)nullptr))
            out.Append(*static_cast<const char16_t*>(value));
        else if (is((int8_t*)nullptr))
            System::detail::AppendInteger(out, *static_cast<const int8_t*>(value), 1, format, formatLength);
        else if (is((uint8_t*)nullptr))
            System::detail::AppendUnsigned(out, *static_cast<const uint8_t*>(value), 1, format, formatLength);
        else if (is((int16_t*)nullptr))
            System::detail::AppendInteger(out, *static_cast<const int16_t*>(value), 2, format, formatLength);
        else if (is((uint16_t*)nullptr))
            System::detail::AppendUnsigned(out, *static_cast<const uint16_t*>(value), 2, format, formatLength);
        else if (is((int32_t*)nullptr))
            System::detail::AppendInteger(out, *static_cast<const int32_t*>(value), 4, format, formatLength);
        else if (is((uint32_t*)nullptr))
            System::detail::AppendUnsigned(out, *static_cast<const uint32_t*>(value), 4, format, formatLength);
        else if (is((int64_t*)nullptr))
            System::detail::AppendInteger(out, *static_cast<const int64_t*>(value), 8, format, formatLength);
        else if (is((uint64_t*)nullptr))
            System::detail::AppendUnsigned(out, *static_cast<const uint64_t*>(value), 8, format, formatLength);
        else if (is((float*)nullptr))
            System::detail::AppendFloating(out, *static_cast<const float*>(value), true, format, formatLength);
        else if (is((double*)nullptr))
            System::detail::AppendFloating(out, *static_cast<const double*>(value), false, format, formatLength);
        else
            return false;
        return true;
    }
}

// A null value appends nothing, so a null argument in a composite format becomes empty text that
// can still be padded.
void System::detail::AppendObject(StringBuffer& out, Ref<Object> value, Ref<String> format)
{
    QuoraxObject* object = value.GetObject();
    if (object == nullptr)
        return;
    // A string is copied unchanged, whatever format was given.
    if (object->QuoraxGetClass() == ClassOf<String>())
    {
        out.Append(static_cast<QuoraxString*>(object));
        return;
    }
    // A null format becomes a zero-length one, so the number formatters never receive a null
    // pointer.
    const char16_t* units = format.Get() != nullptr ? format->Chars() : u"";
    const int32_t count = format.Get() != nullptr ? format->get_Length() : 0;
    if (AppendBoxedPrimitive(out, object, units, count))
        return;
    // IFormattable is asked before plain ToString because only it can honour the format. The
    // provider passed is null.
    if (Ref<IFormattable> formattable = As<IFormattable>(value))
        out.Append(formattable->ToString(format, nullptr));
    else
        out.Append(value->ToString());
}

Ref<System::String> System::detail::ToStringOf(Ref<Object> value, Ref<String> format)
{
    QuoraxObject* object = value.GetObject();
    if (object == nullptr)
        return String::Empty();
    if (object->QuoraxGetClass() == ClassOf<String>())
        return Ref<String>::FromObject(object);
    // Other classes hand back their own string directly, without a copy through a buffer. A null
    // result becomes the empty string, so callers need no null check.
    if ((object->QuoraxGetClass()->flags & (kQuoraxClassPrimitive | kQuoraxClassEnum)) == 0)
    {
        Ref<String> text;
        if (Ref<IFormattable> formattable = As<IFormattable>(value))
            text = formattable->ToString(format, nullptr);
        else
            text = value->ToString();
        return text.Get() != nullptr ? text : String::Empty();
    }
    StringBuffer out;
    AppendObject(out, value, format);
    return out.ToString();
}

// [SECTION] Composite formatting
// "{index[,alignment][:format]}": index and alignment are decimal below 1000000, spaces may
// follow the index and the alignment, a negative alignment pads on the right. Braces are
// doubled to stand for themselves, in the text and in an item's format.
void System::detail::AppendFormat(StringBuffer& out, Ref<String> format, const Ref<Object>* args, int32_t count)
{
    if (format.Get() == nullptr)
        ThrowArgumentNull("format");
    const char16_t* f = format->Chars();
    const int32_t length = format->get_Length();
    int32_t pos = 0;
    char16_t ch = 0;
    // Each turn copies literal text up to an item's opening brace, then parses that item and
    // appends it. Bad input throws midway, and what was appended before it stays in out.
    for (;;)
    {
        while (pos < length)
        {
            ch = f[pos++];
            if (ch == u'}')
            {
                // In literal text "}}" yields one "}", and a single one is an error.
                if (pos < length && f[pos] == u'}')
                    ++pos;
                else
                    ThrowFormatBadInput();
            }
            if (ch == u'{')
            {
                if (pos < length && f[pos] == u'{')
                    ++pos;
                else
                {
                    // Steps back onto the brace so that pos is below length. Otherwise a text
                    // ending in "{" would look finished at the test below and be accepted instead
                    // of throwing.
                    --pos;
                    break;
                }
            }
            out.Append(ch);
        }
        if (pos == length)
            break;
        ++pos;
        // A digit must follow the brace directly, so "{}" and "{ 0}" both throw.
        if (pos == length || (ch = f[pos]) < u'0' || ch > u'9')
            ThrowFormatBadInput();
        int32_t index = 0;
        do
        {
            // The loop stops once the value reaches 1000000, so the largest possible result is
            // 9999999 and the multiplication cannot overflow.
            index = index * 10 + (ch - u'0');
            if (++pos == length)
                ThrowFormatBadInput();
            ch = f[pos];
        } while (ch >= u'0' && ch <= u'9' && index < 1000000);
        // Checked before the rest of the item is parsed, so a bad index is reported ahead of a
        // later syntax error. With a count of 0, args is never read.
        if (index >= count)
            ThrowFormat("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        // The condition also refreshes ch, leaving the first character after the spaces. If the
        // text ends in spaces, ch stays a space and the closing brace test throws.
        while (pos < length && (ch = f[pos]) == u' ')
            ++pos;
        bool leftJustify = false;
        int32_t width = 0;
        if (ch == u',')
        {
            ++pos;
            while (pos < length && f[pos] == u' ')
                ++pos;
            if (pos == length)
                ThrowFormatBadInput();
            ch = f[pos];
            // Spaces may come before the minus sign but not after it: "{0,- 5}" throws.
            if (ch == u'-')
            {
                leftJustify = true;
                if (++pos == length)
                    ThrowFormatBadInput();
                ch = f[pos];
            }
            if (ch < u'0' || ch > u'9')
                ThrowFormatBadInput();
            do
            {
                // Bounded like the index. "{0,12345678}" stops at 1234567 with ch on "8", which
                // then fails the closing brace test.
                width = width * 10 + (ch - u'0');
                if (++pos == length)
                    ThrowFormatBadInput();
                ch = f[pos];
            } while (ch >= u'0' && ch <= u'9' && width < 1000000);
        }
        while (pos < length && (ch = f[pos]) == u' ')
            ++pos;
        Ref<String> itemFormat;
        if (ch == u':')
        {
            ++pos;
            StringBuffer text;
            for (;;)
            {
                if (pos == length)
                    ThrowFormatBadInput();
                ch = f[pos++];
                if (ch == u'{')
                {
                    if (pos < length && f[pos] == u'{')
                        ++pos;
                    else
                        ThrowFormatBadInput();
                }
                else if (ch == u'}')
                {
                    // The first two braces in a row always pair up, so "{0:D3}}}" has the format
                    // "D3}", not "D3" followed by a literal brace.
                    if (pos < length && f[pos] == u'}')
                        ++pos;
                    else
                    {
                        // Leaves pos on the closing brace and ch equal to it, as the common check
                        // after the format expects.
                        --pos;
                        break;
                    }
                }
                text.Append(ch);
            }
            // An empty format stays null, so "{0:}" behaves like "{0}".
            if (text.Length() > 0)
                itemFormat = text.ToString();
        }
        // Catches whatever the optional parts did not consume, such as a stray letter after the
        // index.
        if (ch != u'}')
            ThrowFormatBadInput();
        ++pos;
        const int32_t start = out.Length();
        AppendObject(out, args[index], itemFormat);
        // The width is a minimum: "42" in width 6 gives a pad of 4, while a longer item gives zero
        // or less and is kept whole.
        const int32_t pad = width - (out.Length() - start);
        if (pad > 0)
        {
            if (leftJustify)
                out.Append(u' ', pad);
            else
            {
                // Move the item right by pad units.
                const int32_t itemLength = out.Length() - start;
                // These spaces only make room at the end; their place is taken by the moved item
                // or overwritten below.
                out.Append(u' ', pad);
                // Fetched after the append, so the pointer reflects the buffer as grown.
                char16_t* units = out.Units();
                // Source and target overlap when the item is longer than pad, hence memmove. With
                // start 3, "42" and pad 4, units 3 and 4 move to 7 and 8, and 3 to 6 become
                // spaces.
                memmove(units + start + pad, units + start, sizeof(char16_t) * (size_t)itemLength);
                for (int32_t k = 0; k < pad; ++k)
                    units[start + k] = u' ';
            }
        }
    }
}

// [SECTION] String.Format
Ref<System::String> QuoraxString::Format(StringRef format, ObjectRef arg0)
{
    StringBuffer out;
    // The address of the one argument serves as an array of length 1.
    System::detail::AppendFormat(out, format, &arg0, 1);
    return out.ToString();
}

Ref<System::String> QuoraxString::Format(StringRef format, ObjectRef arg0, ObjectRef arg1)
{
    const ObjectRef args[] = { arg0, arg1 };
    StringBuffer out;
    System::detail::AppendFormat(out, format, args, 2);
    return out.ToString();
}

Ref<System::String> QuoraxString::Format(StringRef format, ObjectRef arg0, ObjectRef arg1, ObjectRef arg2)
{
    const ObjectRef args[] = { arg0, arg1, arg2 };
    StringBuffer out;
    System::detail::AppendFormat(out, format, args, 3);
    return out.ToString();
}

Ref<System::String> QuoraxString::Format(StringRef format, ObjectArray args)
{
    // AppendFormat checks the format too, but testing it here first names "format" when both are
    // null. The args test must come before the array is dereferenced below.
    if (format.Get() == nullptr)
        ThrowArgumentNull("format");
    if (args.Get() == nullptr)
        ThrowArgumentNull("args");
    StringBuffer out;
    System::detail::AppendFormat(out, format, args->data(), args->get_Length());
    return out.ToString();
}

// [SECTION] Metadata
QUORAX_REGISTER(System::FormatException, "mscorlib.dll")
{
    // One entry for each constructor defined above, told apart by its parameter types.
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, Ref<Exception>);
}

QUORAX_REGISTER(System::IFormatProvider, "mscorlib.dll")
{
    QUORAX_METHOD(GetFormat);
}

QUORAX_REGISTER(System::IFormattable, "mscorlib.dll")
{
    QUORAX_METHOD(ToString);
}
