#pragma once
// [SECTION] Formatting: FormatException, IFormattable, and how the class library turns any
// object into text (composite formatting, Concat, StringBuilder.Append(object),
// Convert.ToString(object)).
//   - null is the empty text; a string is itself;
//   - a boxed primitive prints as its number (NumberFormat.h) with the item's format,
//     a boxed enum as its underlying number;
//   - an IFormattable (DateTime, TimeSpan, ...) gets ToString(format, null);
//   - anything else its ToString().
// The format provider is accepted and ignored: the culture is the invariant one.

#include "Platform/ClassLibrary/StringBuffer.h"
#include "Platform/Quorax/Quorax.h"

namespace System
{
    class FormatException : public SystemException
    {
        QUORAX_CLASS(FormatException, "System", "FormatException", SystemException)

    public:
        FormatException();  // "One of the identified items was in an invalid format."
        explicit FormatException(quorax::Ref<String> message);
        FormatException(quorax::Ref<String> message, quorax::Ref<Exception> innerException);
    };

    class IFormatProvider
    {
        QUORAX_INTERFACE(IFormatProvider, "System", "IFormatProvider")

    public:
        struct Table
        {
            quorax::Ref<Object> (*GetFormat)(QuoraxObject* self, quorax::Ref<Object> formatType);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, quorax::Ref<Object> formatType) { return quorax::Self<C>(self)->GetFormat(formatType); } };
        quorax::Ref<Object> GetFormat(quorax::Ref<Object> formatType) { return QuoraxTable().GetFormat(QuoraxThis(), formatType); }
    };

    class IFormattable
    {
        QUORAX_INTERFACE(IFormattable, "System", "IFormattable")

    public:
        struct Table
        {
            quorax::Ref<String> (*ToString)(QuoraxObject* self, quorax::Ref<String> format, quorax::Ref<IFormatProvider> provider);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self, quorax::Ref<String> format, quorax::Ref<IFormatProvider> provider) {
            return quorax::Self<C>(self)->ToString(format, provider);
        } };
        quorax::Ref<String> ToString(quorax::Ref<String> format, quorax::Ref<IFormatProvider> provider)
        {
            return QuoraxTable().ToString(QuoraxThis(), format, provider);
        }
    };

    namespace detail
    {
        // The text of an object as formatting makes it (see above); format may be null.
        quorax::Ref<String> ToStringOf(quorax::Ref<Object> value, quorax::Ref<String> format);
        void AppendObject(StringBuffer& out, quorax::Ref<Object> value, quorax::Ref<String> format);
        // Composite formatting into out; FormatException for a malformed format or an
        // index beyond the arguments.
        void AppendFormat(StringBuffer& out, quorax::Ref<String> format, const quorax::Ref<Object>* args, int32_t count);

        // The class library's raisers, with its usual texts.
        [[noreturn]] void ThrowFormat(const char* message);
        [[noreturn]] void ThrowFormatBadInput();  // "Input string was not in a correct format."
        [[noreturn]] void ThrowOverflow(const char* message);
        [[noreturn]] void ThrowArgumentOutOfRange(const char* paramName, const char* message);
        [[noreturn]] void ThrowArgument(const char* message, const char* paramName);
        [[noreturn]] void ThrowOutOfMemory();
    }
}
