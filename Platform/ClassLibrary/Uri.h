#pragma once
// [SECTION] System.Uri: an absolute URI or a relative reference, parsed and combined as
// RFC 3986 §3 and §5 describe.
//   - Absolute parsing wants a scheme (letter, then letters, digits, "+", "-", "."), then ":";
//     a relative reference has none. RelativeOrAbsolute picks by that test.
//   - An authority ("//" user@host:port) is checked: the host is a bracketed IP literal or a
//     name of unreserved, sub-delimiter and escaped characters (and non-ASCII letters); the
//     port is digits up to 65535. Control characters are refused everywhere. Failures raise
//     UriFormatException.
//   - An absolute URI keeps its scheme and host in lower case and its path without dot
//     segments (§5.2.4). Combining a base with a reference is §5.2.2 in its strict form: a
//     reference with a scheme stands for itself.
//   - ToString of an absolute URI is its parts as written; AbsoluteUri is the same with every
//     escape's digits in upper case, a "%" that starts no escape written "%25" and every
//     character outside the URI syntax of its part escaped as UTF-8. A relative reference's
//     ToString is its text; its Scheme, Host and AbsoluteUri raise InvalidOperationException.

#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/String.h"

namespace System
{
    enum class UriKind : int32_t
    {
        RelativeOrAbsolute = 0,
        Absolute = 1,
        Relative = 2,
    };
    QUORAX_ENUM(UriKind, "System", "UriKind")

    class UriFormatException : public FormatException
    {
        QUORAX_CLASS(UriFormatException, "System", "UriFormatException", FormatException)

    public:
        UriFormatException();  // "Invalid URI: The format of the URI could not be determined."
        explicit UriFormatException(quorax::Ref<String> textString);
        UriFormatException(quorax::Ref<String> textString, quorax::Ref<Exception> e);
    };

    class Uri : public Object
    {
        QUORAX_CLASS(Uri, "System", "Uri", Object)

    public:
        explicit Uri(quorax::Ref<String> uriString);  // absolute
        Uri(quorax::Ref<String> uriString, UriKind uriKind);
        // The reference resolved against an absolute base (ArgumentOutOfRangeException for a
        // relative one).
        Uri(quorax::Ref<Uri> baseUri, quorax::Ref<String> relativeUri);
        Uri(quorax::Ref<Uri> baseUri, quorax::Ref<Uri> relativeUri);

        bool get_IsAbsoluteUri() const { return m_IsAbsolute; }
        quorax::Ref<String> get_OriginalString() const { return m_Original; }
        quorax::Ref<String> get_Scheme();
        quorax::Ref<String> get_Host();
        quorax::Ref<String> get_AbsoluteUri();
        quorax::Ref<String> ToString() override;

    private:
        void Parse(quorax::Ref<String> text, UriKind kind);
        void Resolve(quorax::Ref<Uri> base, quorax::Ref<Uri> reference);
        void RequireAbsolute() const;

        quorax::Ref<String> m_Original;
        quorax::Ref<String> m_Scheme;     // lower case; null for a relative reference
        quorax::Ref<String> m_Authority;  // null when there is none
        quorax::Ref<String> m_Host;       // lower case; null without an authority
        quorax::Ref<String> m_Path;
        quorax::Ref<String> m_Query;      // without "?"; null when there is none
        quorax::Ref<String> m_Fragment;   // without "#"; null when there is none
        bool m_IsAbsolute;
    };
}
