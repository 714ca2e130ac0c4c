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

    class Regex : public Object
    {
        QUORAX_CLASS(Regex, "System.Text.RegularExpressions", "Regex", Object)

    public:
        explicit Regex(quorax::Ref<String> pattern);
        Regex(quorax::Ref<String> pattern, RegexOptions options);

        // Whether the pattern matches somewhere in input (ArgumentNullException for null).
        bool IsMatch(quorax::Ref<String> input);
        static bool IsMatch(quorax::Ref<String> input, quorax::Ref<String> pattern);

        RegexOptions get_Options() const { return m_Options; }
        quorax::Ref<String> ToString() override { return m_Pattern; }

    protected:
        void Finalize() override;

    private:
        void Compile();

        quorax::Ref<String> m_Pattern;
        RegexOptions m_Options;
        void* m_Code;  // the compiled pattern (pcre2_code_16)
    };
}
