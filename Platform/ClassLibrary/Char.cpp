// Character classification and case mapping over the generated Unicode tables.
#include "Platform/ClassLibrary/Char.h"

namespace
{
    // A stretch of code units, both ends included, whose other case lies at the same distance.
    // MapCase needs the runs in ascending order without overlaps.
    struct CaseRun
    {
        uint16_t first;
        uint16_t last;
        uint8_t step;  // every code unit of the run, or every second one (alternating pairs)
        // Signed, because the mapped character can lie below or above the original.
        int32_t delta;
    };

#include "Platform/ClassLibrary/CharData.inc"

    // Searches for the first run that ends at or after c; a character no run covers comes back
    // unchanged.
    template<size_t N>
    char16_t MapCase(const CaseRun (&runs)[N], char16_t c)
    {
        size_t low = 0, high = N;
        while (low < high)
        {
            const size_t middle = (low + high) / 2;
            if (runs[middle].last < c)
                low = middle + 1;
            else
                high = middle;
        }
        // The run found may still start after c, or low may be N when c lies past them all. The
        // remainder picks out alternating pairs: in a run starting at 0x100 with step 2, 0x100 is
        // mapped and 0x101, at distance 1, is not.
        if (low < N && runs[low].first <= c && (c - runs[low].first) % runs[low].step == 0)
            return (char16_t)(c + runs[low].delta);
        return c;
    }

    // One bit per category, so membership in a whole group is a single AND. The category values
    // must stay below 32.
    constexpr uint32_t Bit(System::UnicodeCategory category) { return 1u << (uint32_t)category; }
    bool InCategories(char16_t c, uint32_t mask) { return (Bit(System::GetUnicodeCategory(c)) & mask) != 0; }

    using Cat = System::UnicodeCategory;
    constexpr uint32_t kLetters = Bit(Cat::UppercaseLetter) | Bit(Cat::LowercaseLetter) | Bit(Cat::TitlecaseLetter) |
                                  Bit(Cat::ModifierLetter) | Bit(Cat::OtherLetter);
    constexpr uint32_t kNumbers = Bit(Cat::DecimalDigitNumber) | Bit(Cat::LetterNumber) | Bit(Cat::OtherNumber);
    constexpr uint32_t kSeparators = Bit(Cat::SpaceSeparator) | Bit(Cat::LineSeparator) | Bit(Cat::ParagraphSeparator);
    constexpr uint32_t kPunctuation = Bit(Cat::ConnectorPunctuation) | Bit(Cat::DashPunctuation) | Bit(Cat::OpenPunctuation) |
                                      Bit(Cat::ClosePunctuation) | Bit(Cat::InitialQuotePunctuation) |
                                      Bit(Cat::FinalQuotePunctuation) | Bit(Cat::OtherPunctuation);
    constexpr uint32_t kSymbols = Bit(Cat::MathSymbol) | Bit(Cat::CurrencySymbol) | Bit(Cat::ModifierSymbol) | Bit(Cat::OtherSymbol);
}

System::UnicodeCategory System::GetUnicodeCategory(char16_t c)
{
    // The last range starting at or before c.
    size_t low = 0, high = sizeof(kCategoryStart) / sizeof(kCategoryStart[0]);
    // Entry low starts at or before c, and entry high, if there is one, starts after it. Entry 0
    // is never compared, so the table has to begin at code unit 0.
    while (high - low > 1)
    {
        const size_t middle = (low + high) / 2;
        if (kCategoryStart[middle] <= c)
            low = middle;
        else
            high = middle;
    }
    return (UnicodeCategory)kCategoryValue[low];
}

bool System::IsControl(char16_t c) { return GetUnicodeCategory(c) == UnicodeCategory::Control; }
bool System::IsDigit(char16_t c)
{
    // ASCII is answered without a table search, here and in the other functions with this test.
    if (c < 0x80)
        return c >= u'0' && c <= u'9';
    return GetUnicodeCategory(c) == UnicodeCategory::DecimalDigitNumber;
}
bool System::IsLetter(char16_t c)
{
    // Setting bit 0x20 folds upper case onto lower: 'A' 0x41 becomes 0x61, while '@' 0x40 becomes
    // 0x60, just below 'a', and is refused.
    if (c < 0x80)
        return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
    return InCategories(c, kLetters);
}
// Counts decimal digits only; letter numbers and other numbers pass IsNumber but not this.
bool System::IsLetterOrDigit(char16_t c) { return InCategories(c, kLetters | Bit(Cat::DecimalDigitNumber)); }
bool System::IsLower(char16_t c) { return GetUnicodeCategory(c) == UnicodeCategory::LowercaseLetter; }
bool System::IsUpper(char16_t c) { return GetUnicodeCategory(c) == UnicodeCategory::UppercaseLetter; }
bool System::IsNumber(char16_t c) { return InCategories(c, kNumbers); }
bool System::IsPunctuation(char16_t c) { return InCategories(c, kPunctuation); }
bool System::IsSeparator(char16_t c) { return InCategories(c, kSeparators); }
bool System::IsSymbol(char16_t c) { return InCategories(c, kSymbols); }

bool System::IsWhiteSpace(char16_t c)
{
    // 0x09 to 0x0D are tab, line feed, vertical tab, form feed and carriage return.
    if (c < 0x80)
        return c == u' ' || (c >= 0x09 && c <= 0x0D);
    // 0x85, the next-line character, is a control character and not a separator, so it needs its
    // own test.
    return c == 0x85 || InCategories(c, kSeparators);
}

char16_t System::ToUpperInvariant(char16_t c)
{
    // The ASCII cases lie 32 apart: 'a' 97 becomes 'A' 65.
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? (char16_t)(c - 32) : c;
    return MapCase(kUpperRuns, c);
}

char16_t System::ToLowerInvariant(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? (char16_t)(c + 32) : c;
    return MapCase(kLowerRuns, c);
}

// [SECTION] Metadata
QUORAX_REGISTER_TYPE(System::UnicodeCategory, "mscorlib.dll");
