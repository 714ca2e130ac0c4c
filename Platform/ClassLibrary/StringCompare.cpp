// [SECTION] String: comparison, equality and searching.
// Ordinal compares code units; ignore-case ordinal compares their invariant upper forms.
// The culture comparisons of the invariant culture compare without case first (lower
// forms, so that '_' and the like sort before letters) and then, for texts equal but for
// case, put lower case first. Culture searches and prefix tests match as ordinal does.

#include "Platform/ClassLibrary/String.h"

#include <string.h>

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using System::StringComparison;
using System::detail::ThrowArgumentOutOfRange;
using StringRef = QuoraxString::StringRef;
using CharArray = QuoraxString::CharArray;

namespace
{
    bool IgnoresCase(StringComparison c)
    {
        return c == StringComparison::CurrentCultureIgnoreCase || c == StringComparison::InvariantCultureIgnoreCase ||
               c == StringComparison::OrdinalIgnoreCase;
    }
    bool IsCulture(StringComparison c) { return c < StringComparison::Ordinal; }

    void CheckComparison(StringComparison c)
    {
        if ((int32_t)c < 0 || (int32_t)c > 5)
            System::detail::ThrowArgument("The string comparison type passed in is currently not supported.", "comparisonType");
    }

    int32_t CompareOrdinalUnits(const char16_t* a, int32_t na, const char16_t* b, int32_t nb)
    {
        const int32_t n = na < nb ? na : nb;
        for (int32_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return (int32_t)a[i] - (int32_t)b[i];
        return na - nb;
    }

    int32_t CompareUpperUnits(const char16_t* a, int32_t na, const char16_t* b, int32_t nb)
    {
        const int32_t n = na < nb ? na : nb;
        for (int32_t i = 0; i < n; ++i)
        {
            const char16_t x = System::ToUpperInvariant(a[i]), y = System::ToUpperInvariant(b[i]);
            if (x != y)
                return (int32_t)x - (int32_t)y;
        }
        return na - nb;
    }

    int32_t CompareCultureUnits(const char16_t* a, int32_t na, const char16_t* b, int32_t nb, bool ignoreCase)
    {
        const int32_t n = na < nb ? na : nb;
        for (int32_t i = 0; i < n; ++i)
        {
            const char16_t x = System::ToLowerInvariant(a[i]), y = System::ToLowerInvariant(b[i]);
            if (x != y)
                return x < y ? -1 : 1;
        }
        if (na != nb)
            return na < nb ? -1 : 1;
        if (!ignoreCase)
            for (int32_t i = 0; i < n; ++i)
                if (a[i] != b[i])
                {
                    const bool lowerA = System::IsLower(a[i]), lowerB = System::IsLower(b[i]);
                    if (lowerA != lowerB)
                        return lowerA ? -1 : 1;
                    return a[i] < b[i] ? -1 : 1;
                }
        return 0;
    }

    int32_t CompareUnits(const char16_t* a, int32_t na, const char16_t* b, int32_t nb, StringComparison c)
    {
        if (IsCulture(c))
            return CompareCultureUnits(a, na, b, nb, IgnoresCase(c));
        return IgnoresCase(c) ? CompareUpperUnits(a, na, b, nb) : CompareOrdinalUnits(a, na, b, nb);
    }

    bool EqualUnits(const char16_t* a, const char16_t* b, int32_t n, bool ignoreCase)
    {
        if (!ignoreCase)
            return memcmp(a, b, sizeof(char16_t) * (size_t)n) == 0;
        for (int32_t i = 0; i < n; ++i)
            if (a[i] != b[i] && System::ToUpperInvariant(a[i]) != System::ToUpperInvariant(b[i]))
                return false;
        return true;
    }

    // Null sorts before everything, two nulls are equal.
    bool CompareNulls(const StringRef& a, const StringRef& b, int32_t& result)
    {
        if (a.Get() != nullptr && b.Get() != nullptr)
            return false;
        result = a.Get() == b.Get() ? 0 : (a.Get() == nullptr ? -1 : 1);
        return true;
    }

    int32_t ComparePieces(StringRef a, int32_t indexA, StringRef b, int32_t indexB, int32_t length, StringComparison c)
    {
        CheckComparison(c);
        if (length < 0)
            ThrowArgumentOutOfRange("length", "Length cannot be less than zero.");
        if (indexA < 0 || indexB < 0)
            ThrowArgumentOutOfRange(indexA < 0 ? "indexA" : "indexB", "Index was out of range. Must be non-negative and less than the size of the collection.");
        int32_t result;
        if (CompareNulls(a, b, result))
            return result;
        const int32_t na = a->get_Length() - indexA < length ? a->get_Length() - indexA : length;
        const int32_t nb = b->get_Length() - indexB < length ? b->get_Length() - indexB : length;
        if (na < 0 || nb < 0)
            ThrowArgumentOutOfRange(na < 0 ? "indexA" : "indexB", "Index was out of range. Must be non-negative and less than the size of the collection.");
        return CompareUnits(a->Chars() + indexA, na, b->Chars() + indexB, nb, c);
    }

    // The first match of value in s[start, start + count), or -1.
    int32_t Find(const char16_t* s, int32_t start, int32_t count, const char16_t* value, int32_t n, bool ignoreCase)
    {
        if (n == 0)
            return start;
        for (int32_t i = start; i <= start + count - n; ++i)
            if (EqualUnits(s + i, value, n, ignoreCase))
                return i;
        return -1;
    }
}

// [SECTION] Comparison
int32_t QuoraxString::Compare(StringRef a, StringRef b) { return Compare(a, b, System::StringComparison::CurrentCulture); }

int32_t QuoraxString::Compare(StringRef a, StringRef b, bool ignoreCase)
{
    return Compare(a, b, ignoreCase ? StringComparison::CurrentCultureIgnoreCase : StringComparison::CurrentCulture);
}

int32_t QuoraxString::Compare(StringRef a, StringRef b, StringComparison comparisonType)
{
    CheckComparison(comparisonType);
    int32_t result;
    if (CompareNulls(a, b, result))
        return result;
    return CompareUnits(a->Chars(), a->m_Length, b->Chars(), b->m_Length, comparisonType);
}

int32_t QuoraxString::Compare(StringRef a, int32_t indexA, StringRef b, int32_t indexB, int32_t length)
{
    return ComparePieces(a, indexA, b, indexB, length, StringComparison::CurrentCulture);
}

int32_t QuoraxString::Compare(StringRef a, int32_t indexA, StringRef b, int32_t indexB, int32_t length, StringComparison comparisonType)
{
    return ComparePieces(a, indexA, b, indexB, length, comparisonType);
}

int32_t QuoraxString::CompareOrdinal(StringRef a, StringRef b) { return Compare(a, b, StringComparison::Ordinal); }

int32_t QuoraxString::CompareOrdinal(StringRef a, int32_t indexA, StringRef b, int32_t indexB, int32_t length)
{
    return ComparePieces(a, indexA, b, indexB, length, StringComparison::Ordinal);
}

int32_t QuoraxString::CompareTo(StringRef value) { return Compare(StringRef(this), value, StringComparison::CurrentCulture); }

bool QuoraxString::Equals(StringRef a, StringRef b, StringComparison comparisonType)
{
    CheckComparison(comparisonType);
    if (a.Get() == b.Get())
        return true;
    if (a.Get() == nullptr || b.Get() == nullptr || a->m_Length != b->m_Length)
        return false;
    return EqualUnits(a->Chars(), b->Chars(), a->m_Length, IgnoresCase(comparisonType));
}

bool QuoraxString::Equals(StringRef value, StringComparison comparisonType) { return Equals(StringRef(this), value, comparisonType); }

// [SECTION] Searching
bool QuoraxString::Contains(StringRef value) { return IndexOf(value, 0, StringComparison::Ordinal) >= 0; }
bool QuoraxString::StartsWith(StringRef value) { return StartsWith(value, StringComparison::CurrentCulture); }
bool QuoraxString::EndsWith(StringRef value) { return EndsWith(value, StringComparison::CurrentCulture); }

bool QuoraxString::StartsWith(StringRef value, StringComparison comparisonType)
{
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    CheckComparison(comparisonType);
    return value->m_Length <= m_Length && EqualUnits(Chars(), value->Chars(), value->m_Length, IgnoresCase(comparisonType));
}

bool QuoraxString::EndsWith(StringRef value, StringComparison comparisonType)
{
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    CheckComparison(comparisonType);
    return value->m_Length <= m_Length &&
           EqualUnits(Chars() + m_Length - value->m_Length, value->Chars(), value->m_Length, IgnoresCase(comparisonType));
}

int32_t QuoraxString::IndexOf(char16_t value) { return IndexOf(value, 0, m_Length); }
int32_t QuoraxString::IndexOf(char16_t value, int32_t startIndex) { return IndexOf(value, startIndex, m_Length - startIndex); }

int32_t QuoraxString::IndexOf(char16_t value, int32_t startIndex, int32_t count)
{
    if (startIndex < 0 || startIndex > m_Length)
        ThrowArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (count < 0 || startIndex > m_Length - count)
        ThrowArgumentOutOfRange("count", "Count must be positive and count must refer to a location within the string/array/collection.");
    const char16_t* s = Chars();
    for (int32_t i = startIndex; i < startIndex + count; ++i)
        if (s[i] == value)
            return i;
    return -1;
}

int32_t QuoraxString::IndexOf(StringRef value) { return IndexOf(value, 0, m_Length, StringComparison::CurrentCulture); }
int32_t QuoraxString::IndexOf(StringRef value, int32_t startIndex)
{
    return IndexOf(value, startIndex, m_Length - startIndex, StringComparison::CurrentCulture);
}
int32_t QuoraxString::IndexOf(StringRef value, int32_t startIndex, int32_t count)
{
    return IndexOf(value, startIndex, count, StringComparison::CurrentCulture);
}
int32_t QuoraxString::IndexOf(StringRef value, StringComparison comparisonType) { return IndexOf(value, 0, m_Length, comparisonType); }
int32_t QuoraxString::IndexOf(StringRef value, int32_t startIndex, StringComparison comparisonType)
{
    return IndexOf(value, startIndex, m_Length - startIndex, comparisonType);
}

int32_t QuoraxString::IndexOf(StringRef value, int32_t startIndex, int32_t count, StringComparison comparisonType)
{
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    if (startIndex < 0 || startIndex > m_Length)
        ThrowArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (count < 0 || startIndex > m_Length - count)
        ThrowArgumentOutOfRange("count", "Count must be positive and count must refer to a location within the string/array/collection.");
    CheckComparison(comparisonType);
    return Find(Chars(), startIndex, count, value->Chars(), value->m_Length, IgnoresCase(comparisonType));
}

int32_t QuoraxString::IndexOfAny(CharArray anyOf) { return IndexOfAny(anyOf, 0, m_Length); }
int32_t QuoraxString::IndexOfAny(CharArray anyOf, int32_t startIndex) { return IndexOfAny(anyOf, startIndex, m_Length - startIndex); }

int32_t QuoraxString::IndexOfAny(CharArray anyOf, int32_t startIndex, int32_t count)
{
    if (anyOf.Get() == nullptr)
        ThrowArgumentNull("anyOf");
    if (startIndex < 0 || startIndex > m_Length)
        ThrowArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (count < 0 || startIndex > m_Length - count)
        ThrowArgumentOutOfRange("count", "Count must be positive and count must refer to a location within the string/array/collection.");
    const char16_t* s = Chars();
    for (int32_t i = startIndex; i < startIndex + count; ++i)
        for (char16_t c : *anyOf)
            if (s[i] == c)
                return i;
    return -1;
}

int32_t QuoraxString::LastIndexOf(char16_t value) { return m_Length == 0 ? -1 : LastIndexOf(value, m_Length - 1, m_Length); }
int32_t QuoraxString::LastIndexOf(char16_t value, int32_t startIndex) { return m_Length == 0 ? -1 : LastIndexOf(value, startIndex, startIndex + 1); }

int32_t QuoraxString::LastIndexOf(char16_t value, int32_t startIndex, int32_t count)
{
    if (m_Length == 0)
        return -1;
    if (startIndex < 0 || startIndex >= m_Length)
        ThrowArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (count < 0 || count - 1 > startIndex)
        ThrowArgumentOutOfRange("count", "Count must be positive and count must refer to a location within the string/array/collection.");
    const char16_t* s = Chars();
    for (int32_t i = startIndex; i > startIndex - count; --i)
        if (s[i] == value)
            return i;
    return -1;
}

int32_t QuoraxString::LastIndexOf(StringRef value) { return LastIndexOf(value, m_Length - 1, StringComparison::CurrentCulture); }
int32_t QuoraxString::LastIndexOf(StringRef value, int32_t startIndex) { return LastIndexOf(value, startIndex, StringComparison::CurrentCulture); }
int32_t QuoraxString::LastIndexOf(StringRef value, StringComparison comparisonType) { return LastIndexOf(value, m_Length - 1, comparisonType); }

// The last match that ends at or before startIndex.
int32_t QuoraxString::LastIndexOf(StringRef value, int32_t startIndex, StringComparison comparisonType)
{
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    CheckComparison(comparisonType);
    if (m_Length == 0 && (startIndex == -1 || startIndex == 0))
        return value->m_Length == 0 ? 0 : -1;
    if (startIndex == m_Length)
        --startIndex;
    if (startIndex < 0 || startIndex >= m_Length)
        ThrowArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    const int32_t n = value->m_Length;
    if (n == 0)
        return startIndex;
    for (int32_t i = startIndex - n + 1; i >= 0; --i)
        if (EqualUnits(Chars() + i, value->Chars(), n, IgnoresCase(comparisonType)))
            return i;
    return -1;
}

int32_t QuoraxString::LastIndexOfAny(CharArray anyOf) { return m_Length == 0 ? -1 : LastIndexOfAny(anyOf, m_Length - 1); }

int32_t QuoraxString::LastIndexOfAny(CharArray anyOf, int32_t startIndex)
{
    if (anyOf.Get() == nullptr)
        ThrowArgumentNull("anyOf");
    if (m_Length == 0)
        return -1;
    if (startIndex < 0 || startIndex >= m_Length)
        ThrowArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    const char16_t* s = Chars();
    for (int32_t i = startIndex; i >= 0; --i)
        for (char16_t c : *anyOf)
            if (s[i] == c)
                return i;
    return -1;
}

// [SECTION] Metadata
QUORAX_REGISTER_TYPE(System::StringComparison, "mscorlib.dll");
QUORAX_REGISTER_TYPE(System::StringSplitOptions, "mscorlib.dll");
