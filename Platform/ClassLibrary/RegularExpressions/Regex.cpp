/*
 * Runs regular expressions on PCRE2's 16-bit library behind Regex, Match and Group objects. The
 * constructor checks its arguments and compiles the pattern once; the native code is kept in
 * m_Code until Finalize frees it. Each match call then makes its own match data, hands it to Run,
 * and reads the outcome from Run's count and the offsets PCRE2 left behind. Match copies these
 * into Group objects, so results do not depend on native memory, and a failed match is an object
 * with success false rather than null.
 */
#include "Platform/ClassLibrary/RegularExpressions/Regex.h"

// Must come before the include: pcre2.h reads it to choose the code unit width, here the 16 bits
// of the strings' char16_t.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>
#include <stdio.h>

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;

namespace System::Text::RegularExpressions
{
    namespace
    {
        // The options the constructor accepts. Compiled and CultureInvariant are let through but
        // set no flag in CompileFlags, so they do not change matching.
        constexpr int32_t kOffered = (int32_t)(RegexOptions::IgnoreCase | RegexOptions::Multiline | RegexOptions::ExplicitCapture |
                                               RegexOptions::Compiled | RegexOptions::Singleline |
                                               RegexOptions::IgnorePatternWhitespace | RegexOptions::CultureInvariant);

        // UTF treats surrogate pairs as one character, and UCP gives \w, \d and the like their
        // Unicode meaning. MATCH_INVALID_UTF lets input with lone surrogates be searched instead
        // of failing with an error.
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

        // A negative count means PCRE2 had no complete message to give; the text is then empty.
        // Writing through const_cast is limited to the string just allocated, before anyone else
        // holds it.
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
        // Refuses unknown bits before the pattern is compiled, rather than ignoring them.
        if (((int32_t)options & ~kOffered) != 0)
            System::detail::ThrowArgumentOutOfRange("options", "The regular expression options hold a value that is not offered.");
        m_Pattern = pattern;
        m_Options = options;
        Compile();
    }

    // The length is passed explicitly, so a zero unit inside the pattern does not end it. m_Code
    // is set only after success; a pattern that fails to compile throws from the constructor.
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

    // text is the captured piece itself, not the whole input, while index counts from the start of
    // the input.
    Capture::Capture(Ref<String> text, int32_t index, int32_t length)
    {
        m_Index = index;
        m_Length = length;
        m_Value = text;
    }

    Group::Group(Ref<String> text, int32_t index, int32_t length, bool success) : Capture(text, index, length) { m_Success = success; }

    Ref<Group> GroupCollection::get_Item(int32_t number)
    {
        // An unknown group number gives an unsuccessful group instead of an exception, so callers
        // can ask for any number and test its success.
        if (number < 0 || number >= m_Groups->get_Length())
            return New<Group>(String::Empty(), 0, 0, false);
        return m_Groups->at(number);
    }

    // Entry 0 is the whole match, and the base takes its values from there, so a Match reads like
    // its own group 0. The array must hold at least that entry.
    Match::Match(Ref<quorax::Array<Ref<Group>>> groups)
        : Group(groups->at(0)->get_Value(), groups->at(0)->get_Index(), groups->at(0)->get_Length(), groups->at(0)->get_Success())
    {
        m_GroupCollection = New<GroupCollection>(groups);
    }

    namespace
    {
        // Frees the match data on every way out.
        struct MatchData
        {
            // Sized from the pattern, the offsets have room for every group. PCRE2 therefore never
            // returns 0 for lack of space, which leaves Run free to use 0 for no match.
            explicit MatchData(pcre2_code_16* code) : data(pcre2_match_data_create_from_pattern_16(code, nullptr))
            {
                if (data == nullptr)
                    System::detail::ThrowOutOfMemory();
            }
            ~MatchData() { pcre2_match_data_free_16(data); }
            pcre2_match_data_16* data;
        };
    }

    // Returns 0 for no match, otherwise one more than the highest group number that took part.
    // matchData must have been created for this same pattern.
    int Regex::Run(Ref<String> input, int32_t startat, void* matchData)
    {
        if (input.Get() == nullptr)
            Throw(New<ArgumentNullException>(QUORAX_STR("input")));
        // The whole input is passed with a start offset instead of a substring, so lookbehind can
        // see the text before startat, ^ does not take startat for the beginning, and offsets
        // count from the start of the input.
        const int rc = pcre2_match_16(static_cast<pcre2_code_16*>(m_Code), reinterpret_cast<PCRE2_SPTR16>(input->Chars()),
                                      (PCRE2_SIZE)input->get_Length(), (PCRE2_SIZE)startat, 0, static_cast<pcre2_match_data_16*>(matchData), nullptr);
        if (rc >= 0)
            return rc;
        if (rc == PCRE2_ERROR_NOMATCH)
            return 0;
        // Resource limits (a pattern that backtracks without end): the class library's
        // time-out error has no counterpart here, so it reads as an invalid operation.
        Throw(New<InvalidOperationException>(String::Concat(QUORAX_STR("The regular expression match failed: "), Utf16Message(rc))));
    }

    bool Regex::IsMatch(Ref<String> input)
    {
        if (input.Get() == nullptr)
            Throw(New<ArgumentNullException>(QUORAX_STR("input")));
        // Each call has its own match data, since PCRE2 writes the results there; the compiled
        // pattern is only read.
        MatchData match(static_cast<pcre2_code_16*>(m_Code));
        return Run(input, 0, match.data) > 0;
    }

    Ref<RegularExpressions::Match> Regex::Match(Ref<String> input) { return Match(input, 0); }

    Ref<RegularExpressions::Match> Regex::Match(Ref<String> input, int32_t startat)
    {
        if (input.Get() == nullptr)
            Throw(New<ArgumentNullException>(QUORAX_STR("input")));
        // startat may equal the length: an empty match at the very end is still possible.
        if (startat < 0 || startat > input->get_Length())
            System::detail::ThrowArgumentOutOfRange("startat", "Start index cannot be less than 0 or greater than input length.");
        pcre2_code_16* code = static_cast<pcre2_code_16*>(m_Code);
        MatchData match(code);
        const int found = Run(input, startat, match.data);
        // The failed match still needs its entry 0, because the Match constructor reads it.
        if (found == 0)
        {
            Ref<quorax::Array<Ref<Group>>> none = quorax::Array<Ref<Group>>::New(1);
            none->at(0) = New<Group>(String::Empty(), 0, 0, false);
            return New<RegularExpressions::Match>(none);
        }
        uint32_t captures = 0;
        pcre2_pattern_info_16(code, PCRE2_INFO_CAPTURECOUNT, &captures);
        // These offsets belong to the match data and vanish with it on return, hence the copies
        // made below.
        const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer_16(match.data);
        Ref<quorax::Array<Ref<Group>>> groups = quorax::Array<Ref<Group>>::New((int32_t)captures + 1);
        for (int32_t i = 0; i <= (int32_t)captures; ++i)
        {
            // Groups past the match's count, and unset ones, took no part.
            if (i >= found || offsets[2 * i] == PCRE2_UNSET)
            {
                groups->at(i) = New<Group>(String::Empty(), 0, 0, false);
                continue;
            }
            // Offsets come in pairs of start and end: 3 and 7 give index 3 and length 4. With
            // (a)|(b) on "b", group 1 is unset and group 2 is filled here; on "a" the count is 2,
            // so group 2 is past it.
            const int32_t start = (int32_t)offsets[2 * i], length = (int32_t)(offsets[2 * i + 1] - offsets[2 * i]);
            groups->at(i) = New<Group>(input->Substring(start, length), start, length, true);
        }
        return New<RegularExpressions::Match>(groups);
    }

    // Compiles the pattern anew on every call; for repeated use, one Regex object spares that
    // work.
    bool Regex::IsMatch(Ref<String> input, Ref<String> pattern) { return New<Regex>(pattern)->IsMatch(input); }

    // Frees the compiled pattern, which is native memory owned by this object. Clearing the
    // pointer means a second run frees nothing, as PCRE2 ignores null.
    void Regex::Finalize()
    {
        pcre2_code_free_16(static_cast<pcre2_code_16*>(m_Code));
        m_Code = nullptr;
        Object::Finalize();
    }
}

QUORAX_REGISTER_TYPE(System::Text::RegularExpressions::RegexOptions, "mscorlib.dll");

QUORAX_REGISTER(System::Text::RegularExpressions::Capture, "mscorlib.dll")
{
    QUORAX_FIELD(m_Index, QUORAX_PROTECTED);
    QUORAX_FIELD(m_Length, QUORAX_PROTECTED);
    QUORAX_FIELD(m_Value, QUORAX_PROTECTED);
    QUORAX_METHOD(get_Index);
    QUORAX_METHOD(get_Length);
    QUORAX_METHOD(get_Value);
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(System::Text::RegularExpressions::Group, "mscorlib.dll")
{
    QUORAX_FIELD(m_Success, QUORAX_PROTECTED);
    QUORAX_METHOD(get_Success);
}

QUORAX_REGISTER(System::Text::RegularExpressions::GroupCollection, "mscorlib.dll")
{
    QUORAX_FIELD(m_Groups, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(get_Item);
}

QUORAX_REGISTER(System::Text::RegularExpressions::Match, "mscorlib.dll")
{
    QUORAX_FIELD(m_GroupCollection, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Groups);
}

QUORAX_REGISTER(System::Text::RegularExpressions::Regex, "mscorlib.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_Pattern, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Options, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Code, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, System::Text::RegularExpressions::RegexOptions);
    // Overloaded names are registered with their full signature, which picks the function meant.
    QUORAX_OVERLOAD(IsMatch, bool(Ref<String>));
    QUORAX_OVERLOAD(IsMatch, bool(Ref<String>, Ref<String>));
    QUORAX_OVERLOAD(Match, Ref<System::Text::RegularExpressions::Match>(Ref<String>));
    QUORAX_OVERLOAD(Match, Ref<System::Text::RegularExpressions::Match>(Ref<String>, int32_t));
    QUORAX_METHOD(get_Options);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(Finalize, QUORAX_PROTECTED);
}
