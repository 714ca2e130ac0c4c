#include "Platform/ClassLibrary/RegularExpressions/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>
#include <stdio.h>

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;

namespace System::Text::RegularExpressions
{
    namespace
    {
        constexpr int32_t kOffered = (int32_t)(RegexOptions::IgnoreCase | RegexOptions::Multiline | RegexOptions::ExplicitCapture |
                                               RegexOptions::Compiled | RegexOptions::Singleline |
                                               RegexOptions::IgnorePatternWhitespace | RegexOptions::CultureInvariant);

        uint32_t CompileFlags(RegexOptions options)
        {
            const int32_t o = (int32_t)options;
            uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
            if (o & (int32_t)RegexOptions::IgnoreCase)
                flags |= PCRE2_CASELESS;
            if (o & (int32_t)RegexOptions::Multiline)
                flags |= PCRE2_MULTILINE;
            if (o & (int32_t)RegexOptions::ExplicitCapture)
                flags |= PCRE2_NO_AUTO_CAPTURE;
            if (o & (int32_t)RegexOptions::Singleline)
                flags |= PCRE2_DOTALL;
            if (o & (int32_t)RegexOptions::IgnorePatternWhitespace)
                flags |= PCRE2_EXTENDED;
            return flags;
        }

        Ref<String> Utf16Message(int errorCode)
        {
            PCRE2_UCHAR16 buffer[256];
            const int n = pcre2_get_error_message(errorCode, buffer, sizeof(buffer) / sizeof(buffer[0]));
            QuoraxString* s = QuoraxStringAllocate(n > 0 ? n : 0);
            for (int i = 0; i < n; ++i)
                const_cast<char16_t*>(s->Chars())[i] = (char16_t)buffer[i];
            return Ref<String>(s);
        }
    }

    Regex::Regex(Ref<String> pattern) : Regex(pattern, RegexOptions::None) {}

    Regex::Regex(Ref<String> pattern, RegexOptions options)
    {
        if (pattern.Get() == nullptr)
            Throw(New<ArgumentNullException>(QUORAX_STR("pattern")));
        if (((int32_t)options & ~kOffered) != 0)
            System::detail::ThrowArgumentOutOfRange("options", "The regular expression options hold a value that is not offered.");
        m_Pattern = pattern;
        m_Options = options;
        Compile();
    }

    void Regex::Compile()
    {
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        pcre2_code_16* code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(m_Pattern->Chars()), (PCRE2_SIZE)m_Pattern->get_Length(),
                                               CompileFlags(m_Options), &errorCode, &errorOffset, nullptr);
        if (code == nullptr)
        {
            Ref<String> message = String::Concat(QUORAX_STR("parsing \""), m_Pattern, QUORAX_STR("\" - "), Utf16Message(errorCode));
            Throw(New<ArgumentException>(message));
        }
        m_Code = code;
    }

    bool Regex::IsMatch(Ref<String> input)
    {
        if (input.Get() == nullptr)
            Throw(New<ArgumentNullException>(QUORAX_STR("input")));
        pcre2_code_16* code = static_cast<pcre2_code_16*>(m_Code);
        pcre2_match_data_16* match = pcre2_match_data_create_from_pattern_16(code, nullptr);
        if (match == nullptr)
            System::detail::ThrowOutOfMemory();
        const int rc = pcre2_match_16(code, reinterpret_cast<PCRE2_SPTR16>(input->Chars()), (PCRE2_SIZE)input->get_Length(), 0, 0,
                                      match, nullptr);
        pcre2_match_data_free_16(match);
        if (rc >= 0)
            return true;
        if (rc == PCRE2_ERROR_NOMATCH)
            return false;
        // Resource limits (a pattern that backtracks without end): the class library's
        // time-out error has no counterpart here, so it reads as an invalid operation.
        Throw(New<InvalidOperationException>(String::Concat(QUORAX_STR("The regular expression match failed: "), Utf16Message(rc))));
    }

    bool Regex::IsMatch(Ref<String> input, Ref<String> pattern) { return New<Regex>(pattern)->IsMatch(input); }

    void Regex::Finalize()
    {
        pcre2_code_free_16(static_cast<pcre2_code_16*>(m_Code));
        m_Code = nullptr;
        Object::Finalize();
    }
}

QUORAX_REGISTER_TYPE(System::Text::RegularExpressions::RegexOptions, "mscorlib.dll");

QUORAX_REGISTER(System::Text::RegularExpressions::Regex, "mscorlib.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_Pattern, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Options, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Code, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, System::Text::RegularExpressions::RegexOptions);
    QUORAX_OVERLOAD(IsMatch, bool(Ref<String>));
    QUORAX_OVERLOAD(IsMatch, bool(Ref<String>, Ref<String>));
    QUORAX_METHOD(get_Options);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(Finalize, QUORAX_PROTECTED);
}
