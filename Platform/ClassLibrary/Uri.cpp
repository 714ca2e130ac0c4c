// [SECTION] URI parsing (RFC 3986 §3, Appendix B), reference resolution (§5.2) and the two
// text forms. The work is done on UTF-16 copies on the stack; parts are kept as strings.
#include "Platform/ClassLibrary/Uri.h"

#include <string>

using namespace quorax;

namespace
{
    using Text = std::u16string;
    using StringRef = Ref<System::String>;

    // [SECTION] Texts
    [[noreturn]] void ThrowUriFormat(const char* detail)
    {
        Throw(New<System::UriFormatException>(Ref<System::String>(QuoraxStringNew(detail))));
    }

    // A null string becomes an empty text, so callers that must tell an absent part from an empty
    // one test the reference first.
    Text ToText(const StringRef& s) { return s.Get() != nullptr ? Text(s->Chars(), (size_t)s->get_Length()) : Text(); }
    StringRef MakeString(const Text& t)
    {
        // The new string is filled in place, which is why the const is cast away; nothing else
        // refers to it yet.
        QuoraxString* s = QuoraxStringAllocate((int32_t)t.size());
        if (!t.empty())
            __builtin_memcpy(const_cast<char16_t*>(s->Chars()), t.data(), t.size() * sizeof(char16_t));
        return StringRef(s);
    }
    // Null stands for a part that was absent and an empty string for one that was present but
    // empty. ToString and get_AbsoluteUri rely on this to write "a:b?" with its question mark and
    // "a:b" without.
    StringRef OptionalString(bool defined, const Text& t) { return defined ? MakeString(t) : StringRef(); }

    // [SECTION] Character classes
    bool IsAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    bool IsHex(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
    bool IsUnreserved(char16_t c) { return IsAlpha(c) || IsDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~'; }
    bool IsSubDelim(char16_t c)
    {
        switch (c)
        {
            case u'!': case u'$': case u'&': case u'\'': case u'(': case u')':
            case u'*': case u'+': case u',': case u';': case u'=':
                return true;
            default:
                return false;
        }
    }
    // Changes ASCII letters only, so the result does not depend on culture and other characters
    // pass through.
    char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c + 32) : c; }
    Text LowerAscii(Text t)
    {
        for (char16_t& c : t)
            c = Lower(c);
        return t;
    }
    // True for a percent sign followed by two hex digits. The length test comes before the digits
    // are read, so a text ending in "%4" is not read past its end.
    bool EscapeAt(const Text& t, size_t i) { return t[i] == u'%' && i + 2 < t.size() && IsHex(t[i + 1]) && IsHex(t[i + 2]); }

    // What a part may hold unescaped in the absolute form.
    enum class Part { Authority, Path, QueryOrFragment };
    // A percent sign is not allowed in any part; AppendEscaped deals with it before asking here.
    // Brackets pass only in the authority, where they enclose an IP literal.
    bool Allowed(Part part, char16_t c)
    {
        if (IsUnreserved(c) || IsSubDelim(c) || c == u':' || c == u'@')
            return true;
        switch (part)
        {
            case Part::Authority:
                return c == u'[' || c == u']';
            case Part::Path:
                return c == u'/';
            case Part::QueryOrFragment:
                return c == u'/' || c == u'?';
        }
        return false;
    }

    // [SECTION] Parts of a reference (Appendix B)
    struct Parts
    {
        // The flags keep "absent" apart from "empty", which the texts alone cannot do.
        bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
        // The authority is the whole "user@host:port"; host repeats its middle portion.
        Text scheme, authority, host, path, query, fragment;
    };

    // The length of a valid scheme before ":", or 0.
    size_t SchemeLength(const Text& t)
    {
        // The first character has to be a letter, and a character outside the scheme set ends the
        // search: "http:x" gives 4, while "a/b:c" gives 0 because the slash comes before the
        // colon.
        if (t.empty() || !IsAlpha(t[0]))
            return 0;
        for (size_t i = 1; i < t.size(); ++i)
        {
            const char16_t c = t[i];
            if (c == u':')
                return i;
            if (!IsAlpha(c) && !IsDigit(c) && c != u'+' && c != u'-' && c != u'.')
                return 0;
        }
        return 0;
    }

    // Checks the authority and takes its host out (lower case).
    void ReadAuthority(Parts& p)
    {
        const Text& a = p.authority;
        // The last "@" ends the user information. The loop below rejects an earlier one, so
        // "a@b@c" fails rather than being split at a guess.
        const size_t at = a.rfind(u'@');
        const size_t hostBegin = at == Text::npos ? 0 : at + 1;
        for (size_t i = 0; i < hostBegin; ++i)  // user information
            if (!(IsUnreserved(a[i]) || IsSubDelim(a[i]) || a[i] == u':' || a[i] == u'@' || EscapeAt(a, i) || a[i] >= 0x80) ||
                (a[i] == u'@' && i + 1 != hostBegin))
                ThrowUriFormat("Invalid URI: The user information could not be parsed.");
        size_t hostEnd = a.size();
        // A bracketed literal is handled apart because its own colons must not be taken for the
        // start of the port. The check covers the characters used, not the structure of the
        // address.
        if (hostBegin < a.size() && a[hostBegin] == u'[')
        {
            const size_t close = a.find(u']', hostBegin);
            if (close == Text::npos || close == hostBegin + 1)
                ThrowUriFormat("Invalid URI: The hostname could not be parsed.");
            for (size_t i = hostBegin + 1; i < close; ++i)
                if (!(IsHex(a[i]) || a[i] == u':' || a[i] == u'.' || a[i] == u'v' || a[i] == u'V'))
                    ThrowUriFormat("Invalid URI: The hostname could not be parsed.");
            // The brackets stay part of the host, so "[::1]:80" yields the host "[::1]". After the
            // closing bracket only a port may follow.
            hostEnd = close + 1;
            if (hostEnd < a.size() && a[hostEnd] != u':')
                ThrowUriFormat("Invalid URI: The hostname could not be parsed.");
        }
        else
        {
            const size_t colon = a.find(u':', hostBegin);
            if (colon != Text::npos)
                hostEnd = colon;
            for (size_t i = hostBegin; i < hostEnd; ++i)
            {
                const char16_t c = a[i];
                if (c == u'%' ? !EscapeAt(a, i) : !(IsUnreserved(c) || IsSubDelim(c) || c >= 0x80))
                    ThrowUriFormat("Invalid URI: The hostname could not be parsed.");
            }
        }
        // A colon with no digits after it is accepted and kept in the authority.
        if (hostEnd < a.size())  // ":" and the port
        {
            uint32_t port = 0;
            for (size_t i = hostEnd + 1; i < a.size(); ++i)
            {
                // Testing after every digit stops the number early, so it cannot overflow however
                // many digits there are; leading zeros do no harm.
                if (!IsDigit(a[i]) || (port = port * 10 + (uint32_t)(a[i] - u'0')) > 65535)
                    ThrowUriFormat("Invalid URI: Invalid port specified.");
            }
        }
        p.host = LowerAscii(a.substr(hostBegin, hostEnd - hostBegin));
        // Put together again so that the authority carries the lower-case host, while user
        // information keeps its case: "User@Host:80" becomes "User@host:80".
        p.authority = a.substr(0, hostBegin) + p.host + a.substr(hostEnd);
    }

    Parts Split(const Text& t, bool withScheme)
    {
        Parts p;
        size_t i = 0;
        if (withScheme)
        {
            const size_t n = SchemeLength(t);
            p.hasScheme = true;
            p.scheme = LowerAscii(t.substr(0, n));
            i = n + 1;
        }
        if (t.compare(i, 2, u"//") == 0)
        {
            // The authority runs to the first "/", "?" or "#", or to the end of the text; the
            // delimiter is left for the part that follows.
            const size_t end = t.find_first_of(u"/?#", i + 2);
            p.hasAuthority = true;
            p.authority = t.substr(i + 2, (end == Text::npos ? t.size() : end) - (i + 2));
            i = end == Text::npos ? t.size() : end;
            ReadAuthority(p);
        }
        // With nothing found the search returns npos, the largest size_t, and the minimum turns
        // that into the end of the text.
        const size_t pathEnd = std::min(t.find_first_of(u"?#", i), t.size());
        p.path = t.substr(i, pathEnd - i);
        i = pathEnd;
        if (i < t.size() && t[i] == u'?')
        {
            // Only "#" ends the query, so further question marks belong to it.
            const size_t end = std::min(t.find(u'#', i), t.size());
            p.hasQuery = true;
            p.query = t.substr(i + 1, end - i - 1);
            i = end;
        }
        if (i < t.size() && t[i] == u'#')
        {
            p.hasFragment = true;
            p.fragment = t.substr(i + 1);
        }
        return p;
    }

    // [SECTION] §5.2.3 and §5.2.4
    Text RemoveDotSegments(Text in)
    {
        // Moves segments from the front of in to out, and ".." takes the last one back off:
        // "/a/b/../c" builds "/a/b", drops "/b" and ends as "/a/c". Each branch shortens in, so
        // the loop ends.
        Text out;
        auto startsWith = [&](const char16_t* prefix) { return in.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0; };
        // Removes the last segment together with its slash. With nothing left to remove, out stays
        // empty, so surplus ".." segments cannot climb above the root.
        auto dropLastSegment = [&] {
            const size_t slash = out.rfind(u'/');
            out.erase(slash == Text::npos ? 0 : slash);
        };
        while (!in.empty())
        {
            if (startsWith(u"../"))
                in.erase(0, 3);
            else if (startsWith(u"./"))
                in.erase(0, 2);
            else if (startsWith(u"/./"))
                in.erase(0, 2);
            else if (in == u"/.")
                in = u"/";
            else if (startsWith(u"/../"))
            {
                // Erases three of the four characters; the slash left behind begins the next
                // segment.
                in.erase(0, 3);
                dropLastSegment();
            }
            else if (in == u"/..")
            {
                in = u"/";
                // The remaining "/" is copied on the next pass, so a path ending in ".." keeps a
                // trailing slash: "/a/b/.." gives "/a/".
                dropLastSegment();
            }
            else if (in == u"." || in == u"..")
                in.clear();
            else
            {
                // Skips a leading slash in the search, so that at least one character is moved and
                // the slash travels with its segment.
                const size_t next = in.find(u'/', in[0] == u'/' ? 1 : 0);
                const size_t n = next == Text::npos ? in.size() : next;
                out.append(in, 0, n);
                in.erase(0, n);
            }
        }
        return out;
    }

    Text Merge(const Parts& base, const Text& path)
    {
        if (base.hasAuthority && base.path.empty())
            return u"/" + path;
        const size_t slash = base.path.rfind(u'/');
        return slash == Text::npos ? path : base.path.substr(0, slash + 1) + path;
    }

    // [SECTION] The absolute form's escaping
    void AppendEscaped(Text& out, const Text& part, Part kind)
    {
        static const char16_t kHex[] = u"0123456789ABCDEF";
        auto escapeByte = [&](uint32_t b) {
            out += u'%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        };
        for (size_t i = 0; i < part.size(); ++i)
        {
            const char16_t c = part[i];
            if (c == u'%')
            {
                // An existing escape is kept, not encoded a second time, and only its digits are
                // raised to upper case: "%2f" becomes "%2F". A stray percent sign becomes "%25".
                if (EscapeAt(part, i))
                {
                    out += u'%';
                    out += (char16_t)(part[i + 1] >= u'a' ? part[i + 1] - 32 : part[i + 1]);
                    out += (char16_t)(part[i + 2] >= u'a' ? part[i + 2] - 32 : part[i + 2]);
                    i += 2;
                }
                else
                    escapeByte('%');
                continue;
            }
            if (c < 0x80 && Allowed(kind, c))
            {
                out += c;
                continue;
            }
            uint32_t cp = c;
            // Joins a surrogate pair into one code point and steps over its second half: D83D DE00
            // gives 0x1F600, written as "%F0%9F%98%80". Encoding the halves separately would not
            // be valid UTF-8.
            if (System::IsHighSurrogate(c) && i + 1 < part.size() && System::IsLowSurrogate(part[i + 1]))
                cp = 0x10000 + (((uint32_t)c - 0xD800) << 10) + ((uint32_t)part[++i] - 0xDC00);
            else if (c >= 0xD800 && c <= 0xDFFF)
                cp = 0xFFFD;
            if (cp < 0x80)
                escapeByte(cp);
            else if (cp < 0x800)
            {
                // From here on the bits are spread over UTF-8 bytes, six to each continuation
                // byte: U+00E9 gives C3 A9.
                escapeByte(0xC0 | (cp >> 6));
                escapeByte(0x80 | (cp & 0x3F));
            }
            else if (cp < 0x10000)
            {
                escapeByte(0xE0 | (cp >> 12));
                escapeByte(0x80 | ((cp >> 6) & 0x3F));
                escapeByte(0x80 | (cp & 0x3F));
            }
            else
            {
                escapeByte(0xF0 | (cp >> 18));
                escapeByte(0x80 | ((cp >> 12) & 0x3F));
                escapeByte(0x80 | ((cp >> 6) & 0x3F));
                escapeByte(0x80 | (cp & 0x3F));
            }
        }
    }
}

// [SECTION] UriFormatException
System::UriFormatException::UriFormatException()
    : UriFormatException(QUORAX_STR("Invalid URI: The format of the URI could not be determined."))
{
}
System::UriFormatException::UriFormatException(Ref<String> textString) : FormatException(textString) {}
System::UriFormatException::UriFormatException(Ref<String> textString, Ref<Exception> e) : FormatException(textString, e) {}

// [SECTION] Uri
System::Uri::Uri(Ref<String> uriString) { Parse(uriString, UriKind::Absolute); }
System::Uri::Uri(Ref<String> uriString, UriKind uriKind)
{
    // The unsigned comparison also rejects negative values, which turn into very large ones.
    if ((uint32_t)uriKind > (uint32_t)UriKind::Relative)
        detail::ThrowArgument("The value of the URI kind is not one of UriKind's values.", "uriKind");
    Parse(uriString, uriKind);
}
System::Uri::Uri(Ref<Uri> baseUri, Ref<String> relativeUri)
{
    if (relativeUri.Get() == nullptr)
        Throw(New<ArgumentNullException>(QUORAX_STR("relativeUri")));
    // The reference may itself be absolute, and Resolve then ignores the parts of the base. It is
    // parsed before the base is checked, so a malformed reference is reported ahead of a null
    // base.
    Resolve(baseUri, New<Uri>(relativeUri, UriKind::RelativeOrAbsolute));
}
System::Uri::Uri(Ref<Uri> baseUri, Ref<Uri> relativeUri)
{
    if (relativeUri.Get() == nullptr)
        Throw(New<ArgumentNullException>(QUORAX_STR("relativeUri")));
    Resolve(baseUri, relativeUri);
}

// Checks and splits the text before it sets the first member, so a rejected text throws with no
// member assigned here.
void System::Uri::Parse(Ref<String> text, UriKind kind)
{
    if (text.Get() == nullptr)
        Throw(New<ArgumentNullException>(QUORAX_STR("uriString")));
    const Text t = ToText(text);
    for (char16_t c : t)
        if (IsControl(c))
            ThrowUriFormat("Invalid URI: The URI contains a control character.");
    // Whether there is a scheme decides whether the URI is absolute; the requested kind only rules
    // out the other outcome.
    const bool hasScheme = SchemeLength(t) > 0;
    if (kind == UriKind::Absolute && !hasScheme)
        ThrowUriFormat(t.empty() ? "Invalid URI: The URI is empty." : "Invalid URI: The format of the URI could not be determined.");
    if (kind == UriKind::Relative && hasScheme)
        ThrowUriFormat("Invalid URI: A relative URI cannot be created because the 'uriString' parameter represents an absolute URI.");
    Parts p = Split(t, hasScheme);
    // A relative path keeps its dot segments, because they have meaning only once it is merged
    // with a base.
    if (hasScheme)
        p.path = RemoveDotSegments(p.path);
    m_Original = text;
    m_IsAbsolute = hasScheme;
    m_Scheme = OptionalString(p.hasScheme, p.scheme);
    m_Authority = OptionalString(p.hasAuthority, p.authority);
    m_Host = OptionalString(p.hasAuthority, p.host);
    m_Path = MakeString(p.path);
    m_Query = OptionalString(p.hasQuery, p.query);
    m_Fragment = OptionalString(p.hasFragment, p.fragment);
}

// §5.2.2, strict: a reference with a scheme is taken as it is.
void System::Uri::Resolve(Ref<Uri> base, Ref<Uri> r)
{
    if (base.Get() == nullptr)
        Throw(New<ArgumentNullException>(QUORAX_STR("baseUri")));
    if (!base->m_IsAbsolute)
        Throw(New<ArgumentOutOfRangeException>(QUORAX_STR("baseUri"), QUORAX_STR("The base URI must be absolute.")));
    Ref<String> authority, host, path, query;
    if (r->m_IsAbsolute)
    {
        m_Scheme = r->m_Scheme;
        authority = r->m_Authority;
        host = r->m_Host;
        path = r->m_Path;  // dot segments went at parsing
        query = r->m_Query;
    }
    else
    {
        // A reference such as "//g/x" brings its own authority and takes just the scheme from the
        // base.
        if (r->m_Authority.Get() != nullptr)
        {
            authority = r->m_Authority;
            host = r->m_Host;
            path = MakeString(RemoveDotSegments(ToText(r->m_Path)));
            query = r->m_Query;
        }
        else
        {
            if (r->m_Path->get_Length() == 0)
            {
                path = base->m_Path;
                query = r->m_Query.Get() != nullptr ? r->m_Query : base->m_Query;
            }
            else
            {
                Text refPath = ToText(r->m_Path);
                // The length test above guarantees a first character. A path that starts with a
                // slash replaces the base path outright.
                if (refPath[0] != u'/')
                {
                    // Merge reads only these two members, so the other parts are left unset.
                    Parts b;
                    b.hasAuthority = base->m_Authority.Get() != nullptr;
                    b.path = ToText(base->m_Path);
                    refPath = Merge(b, refPath);
                }
                // Dot segments go after the merge, so ".." can act on the base's segments: "/a/b"
                // with "../c" merges to "/a/../c" and ends as "/c".
                path = MakeString(RemoveDotSegments(refPath));
                query = r->m_Query;
            }
            authority = base->m_Authority;
            host = base->m_Host;
        }
        m_Scheme = base->m_Scheme;
    }
    m_IsAbsolute = true;
    m_Authority = authority;
    m_Host = host;
    m_Path = path;
    m_Query = query;
    // The fragment comes from the reference in every case; that of the base is dropped.
    m_Fragment = r->m_Fragment;
    // Has to come last: ToString returns m_Original while m_IsAbsolute is false, and builds from
    // the parts set above once it is true.
    m_Original = ToString();
}

void System::Uri::RequireAbsolute() const
{
    if (!m_IsAbsolute)
        Throw(New<InvalidOperationException>(QUORAX_STR("This operation is not supported for a relative URI.")));
}

Ref<System::String> System::Uri::get_Scheme()
{
    RequireAbsolute();
    return m_Scheme;
}

Ref<System::String> System::Uri::get_Host()
{
    RequireAbsolute();
    // A URI without an authority, such as "mailto:a@b", gives an empty string rather than null,
    // and so does one whose host is empty.
    return m_Host.Get() != nullptr ? m_Host : String::Empty();
}

// §5.3
Ref<System::String> System::Uri::ToString()
{
    if (!m_IsAbsolute)
        return m_Original;
    Text out = ToText(m_Scheme) + u":";
    if (m_Authority.Get() != nullptr)
        out += u"//" + ToText(m_Authority);
    out += ToText(m_Path);
    if (m_Query.Get() != nullptr)
        out += u"?" + ToText(m_Query);
    if (m_Fragment.Get() != nullptr)
        out += u"#" + ToText(m_Fragment);
    return MakeString(out);
}

Ref<System::String> System::Uri::get_AbsoluteUri()
{
    // Differs from ToString in that a relative URI throws and each part after the scheme is
    // percent-encoded. The delimiters are added here, outside the escaping, so that they stay
    // literal.
    RequireAbsolute();
    Text out = ToText(m_Scheme) + u":";
    if (m_Authority.Get() != nullptr)
    {
        out += u"//";
        // Each part is escaped under its own rule: a "?" inside the path would become "%3F", while
        // inside the query it stays.
        AppendEscaped(out, ToText(m_Authority), Part::Authority);
    }
    AppendEscaped(out, ToText(m_Path), Part::Path);
    if (m_Query.Get() != nullptr)
    {
        out += u'?';
        AppendEscaped(out, ToText(m_Query), Part::QueryOrFragment);
    }
    if (m_Fragment.Get() != nullptr)
    {
        out += u'#';
        AppendEscaped(out, ToText(m_Fragment), Part::QueryOrFragment);
    }
    return MakeString(out);
}

QUORAX_REGISTER_TYPE(System::UriKind, "mscorlib.dll");

QUORAX_REGISTER(System::UriFormatException, "mscorlib.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, Ref<Exception>);
}

QUORAX_REGISTER(System::Uri, "mscorlib.dll")
{
    QUORAX_SERIALIZABLE();
    // Of these, m_Authority, m_Host, m_Query and m_Fragment may be null, which code reading them
    // has to take as an absent part.
    QUORAX_FIELD(m_Original, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Scheme, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Authority, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Host, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Path, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Query, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Fragment, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IsAbsolute, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, UriKind);
    QUORAX_CONSTRUCTOR(Ref<Uri>, Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<Uri>, Ref<Uri>);
    QUORAX_METHOD(get_IsAbsoluteUri);
    QUORAX_METHOD(get_OriginalString);
    QUORAX_METHOD(get_Scheme);
    QUORAX_METHOD(get_Host);
    QUORAX_METHOD(get_AbsoluteUri);
    QUORAX_METHOD(ToString);
}
