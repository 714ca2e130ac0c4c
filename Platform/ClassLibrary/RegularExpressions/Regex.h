#pragma once
// [SECTION] System.Text.RegularExpressions.Regex over PCRE2 (its 16-bit library, which reads
// the string's UTF-16 units in place). The pattern is compiled once, at construction, with
// Unicode classes (\w, \d and friends match beyond ASCII); a pattern PCRE2 refuses raises
// ArgumentException "parsing \"<pattern>\" - <reason>". Matching is thread-safe: each call
// has its own match state. The compiled pattern is freed by the finalizer.
//
// Options: IgnoreCase, Multiline (^ and $ at every line), ExplicitCapture (only named groups
// capture), Singleline (. matches "\n" too), IgnorePatternWhitespace; Compiled and
// CultureInvariant change nothing here (the culture is the invariant one). RightToLeft and
// ECMAScript are not offered: ArgumentOutOfRangeException.
//
// Match(input) answers the first match with its numbered groups (group 0 the whole match); a
// group that took no part, or a number past the last, is an unsuccessful empty group at 0;
// no match is an unsuccessful Match whose Groups hold only that group 0.

#include "Platform/ClassLibrary/String.h"

namespace System::Text::RegularExpressions
{
    enum class RegexOptions : int32_t
    {
        None = 0,
        IgnoreCase = 1,
        Multiline = 2,
        ExplicitCapture = 4,
        Compiled = 8,
        Singleline = 16,
        IgnorePatternWhitespace = 32,
        RightToLeft = 64,
        ECMAScript = 256,
        CultureInvariant = 512,
    };
    QUORAX_ENUM(RegexOptions, "System.Text.RegularExpressions", "RegexOptions")

    constexpr RegexOptions operator|(RegexOptions a, RegexOptions b) { return (RegexOptions)((int32_t)a | (int32_t)b); }

    // A matched part of the input.
    class Capture : public Object
    {
        QUORAX_CLASS(Capture, "System.Text.RegularExpressions", "Capture", Object)

    public:
        Capture(quorax::Ref<String> text, int32_t index, int32_t length);

        int32_t get_Index() const { return m_Index; }
        int32_t get_Length() const { return m_Length; }
        quorax::Ref<String> get_Value() const { return m_Value; }
        quorax::Ref<String> ToString() override { return m_Value; }

        Capture() = default;

    protected:
        int32_t m_Index;
        int32_t m_Length;
        quorax::Ref<String> m_Value;
    };

    class Group : public Capture
    {
        QUORAX_CLASS(Group, "System.Text.RegularExpressions", "Group", Capture)

    public:
        Group(quorax::Ref<String> text, int32_t index, int32_t length, bool success);

        bool get_Success() const { return m_Success; }

        Group() = default;

    protected:
        bool m_Success;
    };

    // The groups of one match, by number.
    class GroupCollection final : public Object
    {
        QUORAX_CLASS(GroupCollection, "System.Text.RegularExpressions", "GroupCollection", Object)

    public:
        explicit GroupCollection(quorax::Ref<quorax::Array<quorax::Ref<Group>>> groups) { m_Groups = groups; }

        int32_t get_Count() const { return m_Groups->get_Length(); }
        quorax::Ref<Group> get_Item(int32_t number);

    private:
        quorax::Ref<quorax::Array<quorax::Ref<Group>>> m_Groups;
    };

    class Match final : public Group
    {
        QUORAX_CLASS(Match, "System.Text.RegularExpressions", "Match", Group)

    public:
        explicit Match(quorax::Ref<quorax::Array<quorax::Ref<Group>>> groups);

        quorax::Ref<GroupCollection> get_Groups() const { return m_GroupCollection; }

    private:
        quorax::Ref<GroupCollection> m_GroupCollection;
    };

    class Regex : public Object
    {
        QUORAX_CLASS(Regex, "System.Text.RegularExpressions", "Regex", Object)

    public:
        explicit Regex(quorax::Ref<String> pattern);
        Regex(quorax::Ref<String> pattern, RegexOptions options);

        // Whether the pattern matches somewhere in input (ArgumentNullException for null).
        bool IsMatch(quorax::Ref<String> input);
        static bool IsMatch(quorax::Ref<String> input, quorax::Ref<String> pattern);
        // The first match in input (ArgumentNullException for null).
        quorax::Ref<System::Text::RegularExpressions::Match> Match(quorax::Ref<String> input);
        // The first match at or after startat (0..length, else ArgumentOutOfRangeException);
        // the text before it still counts for look-behinds and anchors.
        quorax::Ref<System::Text::RegularExpressions::Match> Match(quorax::Ref<String> input, int32_t startat);

        RegexOptions get_Options() const { return m_Options; }
        quorax::Ref<String> ToString() override { return m_Pattern; }

    protected:
        void Finalize() override;

    private:
        void Compile();
        // The first match from startat in input's units: the group count (0: none), offsets
        // in ovector.
        int Run(quorax::Ref<String> input, int32_t startat, void* matchData);

        quorax::Ref<String> m_Pattern;
        RegexOptions m_Options;
        void* m_Code;  // the compiled pattern (pcre2_code_16)
    };
}
