// [SECTION] String: making, joining, cutting, splitting, trimming, padding, case mapping.

#include "Platform/ClassLibrary/String.h"

#include <string.h>

#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/StringBuffer.h"

using namespace quorax;
using System::String;
using System::detail::StringBuffer;
using System::detail::ThrowArgumentOutOfRange;
using StringRef = QuoraxString::StringRef;
using CharArray = QuoraxString::CharArray;
using StringArray = QuoraxString::StringArray;

// [SECTION] The class library's text buffer
void System::detail::StringBuffer::Grow(int32_t count)
{
    // Widened to 64 bits because m_Length + count can pass the int32_t range; the limit below is
    // then tested on the true sum.
    const int64_t needed = (int64_t)m_Length + count;
    // Doubling keeps the number of copies low when text arrives in small appends, and a single
    // large append gets exactly what it needs instead. With capacity 256, length 250 and count 10,
    // needed is 260 and the new capacity 512; with count 1000 it is 1250.
    int64_t capacity = (int64_t)m_Capacity * 2;
    if (capacity < needed)
        capacity = needed;
    if (needed > 0x3FFFFFFF)
        ThrowOutOfMemory();
    // Reached only when needed itself fits, so cutting the doubled size back to the limit still
    // leaves room for the append.
    if (capacity > 0x3FFFFFFF)
        capacity = 0x3FFFFFFF;
    Ref<quorax::Array<char16_t>> heap = quorax::Array<char16_t>::New((int32_t)capacity);
    // Copy before m_Heap is reassigned: after an earlier growth m_Units points into the array
    // m_Heap holds, and dropping that reference first could free the text being read.
    memcpy(heap->data(), m_Units, sizeof(char16_t) * (size_t)m_Length);
    m_Heap = heap;
    m_Units = heap->data();
    m_Capacity = (int32_t)capacity;
}

namespace
{
    // A new string of length units for the caller to fill.
    QuoraxString* Allocate(int64_t length)
    {
        // Callers pass sums and differences of lengths as 64-bit values, so an oversized total is
        // caught here before the cast below could cut it down to a small or negative size.
        if (length > 0x3FFFFFFF)
            System::detail::ThrowOutOfMemory();
        return QuoraxStringAllocate((int32_t)length);
    }
    // Casts away const so that a string can be filled. Use it only on a string just obtained from
    // Allocate and not yet handed out; other strings are shared, as many methods here return their
    // input itself.
    char16_t* Units(QuoraxString* s) { return const_cast<char16_t*>(s->Chars()); }
    // Copies the units into a new string, except that length 0 gives the common empty string and
    // units is not read at all.
    StringRef Make(const char16_t* units, int32_t length)
    {
        return length == 0 ? String::Empty() : StringRef(QuoraxStringNewUTF16(units, length));
    }
    // Null counts as length 0, which lets the joining and separator code treat null and empty
    // strings alike.
    int32_t LengthOf(const StringRef& s) { return s.Get() != nullptr ? s->get_Length() : 0; }

    // The set of units a trim or split uses: the given ones, or white space when none.
    struct CharSet
    {
        // Borrowed, not owned: it points into the caller's array or at a caller's parameter, so a
        // CharSet must not outlive the call it was built for.
        const char16_t* units;
        int32_t count;
        bool Contains(char16_t c) const
        {
            // A count of 0 does not mean an empty set that matches nothing; it selects white
            // space. Null and zero-length arrays both arrive here that way.
            if (count == 0)
                return System::IsWhiteSpace(c);
            for (int32_t i = 0; i < count; ++i)
                if (units[i] == c)
                    return true;
            return false;
        }
    };
    CharSet SetOf(const CharArray& chars)
    {
        return chars.Get() != nullptr ? CharSet{ chars->data(), chars->get_Length() } : CharSet{ nullptr, 0 };
    }
}

// [SECTION] Making strings
StringRef QuoraxString::Empty() { return QUORAX_STR(""); }

// Repeats c count times. Zero gives the empty string without an allocation, and a negative count
// is refused before it could reach Allocate, which tests only the upper limit.
StringRef QuoraxString::Create(char16_t c, int32_t count)
{
    if (count < 0)
        ThrowArgumentOutOfRange("count", "Non-negative number required.");
    if (count == 0)
        return Empty();
    QuoraxString* s = Allocate(count);
    for (int32_t i = 0; i < count; ++i)
        Units(s)[i] = c;
    return StringRef(s);
}

StringRef QuoraxString::Create(CharArray value)
{
    // Null is accepted here and gives the empty string, while the overload with a range throws for
    // it.
    if (value.Get() == nullptr)
        return Empty();
    return Make(value->data(), value->get_Length());
}

StringRef QuoraxString::Create(CharArray value, int32_t startIndex, int32_t length)
{
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    if (startIndex < 0)
        ThrowArgumentOutOfRange("startIndex", "StartIndex cannot be less than zero.");
    if (length < 0)
        ThrowArgumentOutOfRange("length", "Length cannot be less than zero.");
    // Written as a subtraction because startIndex + length could overflow; both are known to be
    // non-negative by now. For an array of 5, start 3 with length 2 passes (3 > 3 is false) and
    // length 3 throws (3 > 2).
    if (startIndex > value->get_Length() - length)
        ThrowArgumentOutOfRange("startIndex", "Index and length must refer to a location within the string.");
    return Make(value->data() + startIndex, length);
}

bool QuoraxString::IsNullOrEmpty(StringRef value) { return value.Get() == nullptr || value->m_Length == 0; }

// The first unit that is not white space decides the answer. An empty string never enters the loop
// and so counts as white space.
bool QuoraxString::IsNullOrWhiteSpace(StringRef value)
{
    if (value.Get() == nullptr)
        return true;
    for (int32_t i = 0; i < value->m_Length; ++i)
        if (!System::IsWhiteSpace(value->Chars()[i]))
            return false;
    return true;
}

// [SECTION] Concat and Join (null parts are empty)
namespace
{
    // Shared by the string overloads and the two- and three-object ones. A first pass measures the
    // parts, a second copies them into one string of exactly that size. For "ab", null, "cd" the
    // total is 4 and the copies go to positions 0 and 2.
    StringRef ConcatParts(const StringRef* parts, int32_t count)
    {
        // Summed in 64 bits so that many long parts cannot wrap round before Allocate checks the
        // limit.
        int64_t total = 0;
        int32_t nonEmpty = -1, nonEmptyCount = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            total += LengthOf(parts[i]);
            if (LengthOf(parts[i]) > 0)
            {
                nonEmpty = i;
                ++nonEmptyCount;
            }
        }
        if (nonEmptyCount == 0)
            return String::Empty();
        // With a single non-empty part that very string is returned, not a copy, so the result of
        // Concat may be the same object as an argument.
        if (nonEmptyCount == 1)
            return parts[nonEmpty];
        QuoraxString* s = Allocate(total);
        int32_t at = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t n = LengthOf(parts[i]);
            // The test also keeps null parts from being dereferenced, since LengthOf gives 0 for
            // them.
            if (n > 0)
                memcpy(Units(s) + at, parts[i]->Chars(), sizeof(char16_t) * (size_t)n);
            at += n;
        }
        return StringRef(s);
    }
}

StringRef QuoraxString::Concat(StringRef a, StringRef b)
{
    const StringRef parts[] = { a, b };
    return ConcatParts(parts, 2);
}

StringRef QuoraxString::Concat(StringRef a, StringRef b, StringRef c)
{
    const StringRef parts[] = { a, b, c };
    return ConcatParts(parts, 3);
}

StringRef QuoraxString::Concat(StringRef a, StringRef b, StringRef c, StringRef d)
{
    const StringRef parts[] = { a, b, c, d };
    return ConcatParts(parts, 4);
}

StringRef QuoraxString::Concat(StringArray values)
{
    // Only the array itself must be non-null; null elements are handled as empty parts in
    // ConcatParts.
    if (values.Get() == nullptr)
        ThrowArgumentNull("values");
    return ConcatParts(values->data(), values->get_Length());
}

StringRef QuoraxString::Concat(ObjectRef a) { return System::detail::ToStringOf(a, nullptr); }

StringRef QuoraxString::Concat(ObjectRef a, ObjectRef b)
{
    // Each object is turned into text once, left to right, and the strings are kept in the array
    // because ConcatParts reads every part twice.
    const StringRef parts[] = { System::detail::ToStringOf(a, nullptr), System::detail::ToStringOf(b, nullptr) };
    return ConcatParts(parts, 2);
}

StringRef QuoraxString::Concat(ObjectRef a, ObjectRef b, ObjectRef c)
{
    const StringRef parts[] = { System::detail::ToStringOf(a, nullptr), System::detail::ToStringOf(b, nullptr),
                                System::detail::ToStringOf(c, nullptr) };
    return ConcatParts(parts, 3);
}

StringRef QuoraxString::Concat(ObjectArray args)
{
    if (args.Get() == nullptr)
        ThrowArgumentNull("args");
    // The texts are appended as they are produced, so the buffer grows as needed and no array of
    // intermediate strings is built first.
    StringBuffer out;
    for (const ObjectRef& arg : *args)
        System::detail::AppendObject(out, arg, nullptr);
    return out.ToString();
}

StringRef QuoraxString::Join(StringRef separator, StringArray value)
{
    // Tested here as well as in the overload called below, because value->get_Length() is
    // evaluated before that call is made.
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    return Join(separator, value, 0, value->get_Length());
}

StringRef QuoraxString::Join(StringRef separator, StringArray value, int32_t startIndex, int32_t count)
{
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    if (startIndex < 0)
        ThrowArgumentOutOfRange("startIndex", "StartIndex cannot be less than zero.");
    if (count < 0)
        ThrowArgumentOutOfRange("count", "Count cannot be less than zero.");
    // The subtraction avoids the overflow that startIndex + count could have. startIndex may equal
    // the array's length when count is 0, which then gives the empty string.
    if (startIndex > value->get_Length() - count)
        ThrowArgumentOutOfRange("startIndex", "Index and count must refer to a location within the buffer.");
    if (count == 0)
        return Empty();
    StringBuffer out;
    for (int32_t i = 0; i < count; ++i)
    {
        // The separator goes before each element except the first, so count elements get count - 1
        // separators. Empty elements keep theirs: "a", "", "b" joined with "," gives "a,,b".
        if (i > 0)
            out.Append(separator);
        out.Append(value->data()[startIndex + i]);
    }
    return out.ToString();
}

StringRef QuoraxString::Join(StringRef separator, ObjectArray values)
{
    if (values.Get() == nullptr)
        ThrowArgumentNull("values");
    StringBuffer out;
    for (int32_t i = 0; i < values->get_Length(); ++i)
    {
        if (i > 0)
            out.Append(separator);
        System::detail::AppendObject(out, values->data()[i], nullptr);
    }
    return out.ToString();
}

// [SECTION] Cutting and changing
StringRef QuoraxString::Substring(int32_t startIndex) { return Substring(startIndex, m_Length - startIndex); }

// The order of the checks matters for the one-argument overload, which passes m_Length -
// startIndex as length: for a start past the end that length is negative, and testing startIndex
// first names the argument the caller really supplied.
StringRef QuoraxString::Substring(int32_t startIndex, int32_t length)
{
    if (startIndex < 0)
        ThrowArgumentOutOfRange("startIndex", "StartIndex cannot be less than zero.");
    if (startIndex > m_Length)
        ThrowArgumentOutOfRange("startIndex", "startIndex cannot be larger than length of string.");
    if (length < 0)
        ThrowArgumentOutOfRange("length", "Length cannot be less than zero.");
    // On "hello", start 2 with length 3 passes (2 > 2 is false) and yields "llo"; start 5 with
    // length 0 is also valid and yields the empty string.
    if (startIndex > m_Length - length)
        ThrowArgumentOutOfRange("length", "Index and length must refer to a location within the string.");
    // Asking for the whole string returns this object itself without copying.
    if (startIndex == 0 && length == m_Length)
        return StringRef(this);
    return Make(Chars() + startIndex, length);
}

StringRef QuoraxString::Insert(int32_t startIndex, StringRef value)
{
    if (value.Get() == nullptr)
        ThrowArgumentNull("value");
    // A startIndex equal to m_Length is allowed and appends value at the end.
    if (startIndex < 0 || startIndex > m_Length)
        ThrowArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than or equal to the size of the collection.");
    if (value->m_Length == 0)
        return StringRef(this);
    // The result is built from three copies: the text before startIndex, value, then the rest.
    // Inserting "XY" at 2 in "abcd" puts "ab" at 0, "XY" at 2 and "cd" at 4. The cast makes the
    // addition 64-bit, so Allocate sees the true length.
    QuoraxString* s = Allocate((int64_t)m_Length + value->m_Length);
    memcpy(Units(s), Chars(), sizeof(char16_t) * (size_t)startIndex);
    memcpy(Units(s) + startIndex, value->Chars(), sizeof(char16_t) * (size_t)value->m_Length);
    memcpy(Units(s) + startIndex + value->m_Length, Chars() + startIndex, sizeof(char16_t) * (size_t)(m_Length - startIndex));
    return StringRef(s);
}

StringRef QuoraxString::Remove(int32_t startIndex)
{
    if (startIndex < 0)
        ThrowArgumentOutOfRange("startIndex", "StartIndex cannot be less than zero.");
    // Stricter than Substring: a startIndex equal to the length is refused, so this overload
    // always throws on an empty string.
    if (startIndex >= m_Length)
        ThrowArgumentOutOfRange("startIndex", "startIndex must be less than length of string.");
    return Substring(0, startIndex);
}

StringRef QuoraxString::Remove(int32_t startIndex, int32_t count)
{
    if (startIndex < 0)
        ThrowArgumentOutOfRange("startIndex", "StartIndex cannot be less than zero.");
    if (count < 0)
        ThrowArgumentOutOfRange("count", "Count cannot be less than zero.");
    // Also covers a startIndex past the end: the right side is then negative and every count that
    // got this far exceeds it, so the error names count.
    if (count > m_Length - startIndex)
        ThrowArgumentOutOfRange("count", "Index and count must refer to a location within the string.");
    if (count == 0)
        return StringRef(this);
    // Keeps what lies before and after the removed range. Remove(1, 2) on "abcdef" allocates 4
    // units, copies "a", then the 3 units from position 3, giving "adef".
    QuoraxString* s = Allocate(m_Length - count);
    memcpy(Units(s), Chars(), sizeof(char16_t) * (size_t)startIndex);
    memcpy(Units(s) + startIndex, Chars() + startIndex + count, sizeof(char16_t) * (size_t)(m_Length - startIndex - count));
    return StringRef(s);
}

StringRef QuoraxString::Replace(char16_t oldChar, char16_t newChar)
{
    const char16_t* units = Chars();
    // This search only finds out whether a copy is needed; without a match the same object is
    // returned. Otherwise the loop below goes over the whole string again from 0.
    int32_t first = 0;
    while (first < m_Length && units[first] != oldChar)
        ++first;
    if (first == m_Length)
        return StringRef(this);
    QuoraxString* s = Allocate(m_Length);
    for (int32_t i = 0; i < m_Length; ++i)
        Units(s)[i] = units[i] == oldChar ? newChar : units[i];
    return StringRef(s);
}

StringRef QuoraxString::Replace(StringRef oldValue, StringRef newValue)
{
    if (oldValue.Get() == nullptr)
        ThrowArgumentNull("oldValue");
    // An empty oldValue would leave at and found where they are after each match, and the loop
    // below would never end.
    if (oldValue->m_Length == 0)
        System::detail::ThrowArgument("String cannot be of zero length.", "oldValue");
    const int32_t n = oldValue->m_Length;
    int32_t found = IndexOf(oldValue, 0, System::StringComparison::Ordinal);
    if (found < 0)
        return StringRef(this);
    StringBuffer out;
    int32_t at = 0;
    // Matches are taken left to right without overlap, and replaced text is not searched again
    // because the search runs on the original string. In "aaa", replacing "aa" by "b" matches at
    // 0, moves at to 2, finds no more and appends the last "a", giving "ba".
    while (found >= 0)
    {
        out.Append(Chars() + at, found - at);
        out.Append(newValue);
        at = found + n;
        found = at <= m_Length ? IndexOf(oldValue, at, System::StringComparison::Ordinal) : -1;
    }
    // Appends the text after the last match; it has length 0 when the string ends with a match.
    out.Append(Chars() + at, m_Length - at);
    return out.ToString();
}

CharArray QuoraxString::ToCharArray() { return ToCharArray(0, m_Length); }

CharArray QuoraxString::ToCharArray(int32_t startIndex, int32_t length)
{
    // startIndex may equal m_Length if length is 0, which gives an empty array.
    if (startIndex < 0 || startIndex > m_Length || startIndex > m_Length - length)
        ThrowArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (length < 0)
        ThrowArgumentOutOfRange("length", "Index was out of range. Must be non-negative and less than the size of the collection.");
    // The array is a fresh copy, so writing to it leaves the string unchanged.
    CharArray chars = quorax::Array<char16_t>::New(length);
    memcpy(chars->data(), Chars() + startIndex, sizeof(char16_t) * (size_t)length);
    return chars;
}

// [SECTION] Split
namespace
{
    // Where the separators are: at most limit of them (start and length of each),
    // counted first and then filled.
    struct Separators
    {
        // Borrowed like CharSet's units: chars and strings point at data of the Split call in
        // progress, which must stay alive until SplitBy returns.
        const char16_t* chars;
        int32_t charCount;       // set of single units (0 with strings null: white space)
        const StringArray* strings;  // or separator strings, tried in order at each position

        // The length of the separator matching at i, or 0.
        int32_t MatchAt(const char16_t* s, int32_t length, int32_t i) const
        {
            if (strings == nullptr)
                return CharSet{ chars, charCount }.Contains(s[i]) ? 1 : 0;
            // The first match in array order wins, not the longest. With "," before ",," the text
            // "a,,b" matches one unit at position 1, then one more at position 2.
            for (const StringRef& separator : **strings)
            {
                const int32_t n = LengthOf(separator);
                // Null and empty separators are skipped, since a match of length 0 means no match
                // to SplitBy. Comparing n with the remaining length first keeps memcmp inside the
                // string.
                if (n > 0 && n <= length - i && memcmp(s + i, separator->Chars(), sizeof(char16_t) * (size_t)n) == 0)
                    return n;
            }
            return 0;
        }
    };

    // All Split overloads end here. Both passes run the same scan, so the count from the first is
    // the exact array size for the second; a change to the scan must not make its decisions depend
    // on pass.
    StringArray SplitBy(QuoraxString* self, const Separators& separators, int32_t count, System::StringSplitOptions options)
    {
        if (count < 0)
            ThrowArgumentOutOfRange("count", "Non-negative number required.");
        if (options != System::StringSplitOptions::None && options != System::StringSplitOptions::RemoveEmptyEntries)
            System::detail::ThrowArgument("Illegal enum value.", "options");
        const bool omitEmpty = options == System::StringSplitOptions::RemoveEmptyEntries;
        const char16_t* s = self->Chars();
        const int32_t length = self->get_Length();
        // An empty string gives no parts when empty entries are removed, but with None it goes on
        // and gives one empty part.
        if (count == 0 || (omitEmpty && length == 0))
            return quorax::Array<Ref<QuoraxString>>::New(0);
        // With room for one part only, the whole string is that part, separators included, and
        // even RemoveEmptyEntries does not trim it.
        if (count == 1)
        {
            StringArray whole = quorax::Array<Ref<QuoraxString>>::New(1);
            whole->data()[0] = StringRef(self);
            return whole;
        }
        // Pass 0 counts the parts, pass 1 makes them.
        StringArray parts;
        int32_t made = 0;
        for (int pass = 0; pass < 2; ++pass)
        {
            // Reset for each pass because it is both the count and, in pass 1, the index at which
            // the next part is stored.
            made = 0;
            int32_t start = 0;
            // Takes the half-open range from..to. The counting pass makes no strings, and parts is
            // still null then.
            auto emit = [&](int32_t from, int32_t to) {
                if (pass == 1)
                    parts->data()[made] = Make(s + from, to - from);
                ++made;
            };
            // Stops one part short of count so that the last part can take the rest unsplit.
            // "a,b,c" with count 2 emits "a", leaves start at 2, and the tail becomes "b,c".
            for (int32_t i = 0; i < length && made < count - 1;)
            {
                const int32_t n = separators.MatchAt(s, length, i);
                if (n == 0)
                {
                    ++i;
                    continue;
                }
                // i equals start when two separators touch or one opens the string. "a,,b" gives
                // "a", "", "b" with None and "a", "b" when empty entries are removed.
                if (!omitEmpty || i > start)
                    emit(start, i);
                // Moves past the whole separator, so its units cannot take part in another match.
                i += n;
                start = i;
            }
            // Applies when the scan stopped at the limit. "a,,b,c" with count 2 has start at 2
            // after "a"; skipping the second comma makes the last part "b,c" instead of ",b,c".
            // Separators further on stay in it.
            if (omitEmpty && made == count - 1)
            {
                // The last part takes the rest, less the separators at its start.
                for (int32_t n; start < length && (n = separators.MatchAt(s, length, start)) > 0;)
                    start += n;
            }
            // With None the tail is emitted even when empty, so "a," gives "a" and "". With empty
            // entries removed, a tail of length 0 is dropped, and a string of separators alone
            // gives no parts.
            if (!omitEmpty || start < length)
                emit(start, length);
            if (pass == 0)
                parts = quorax::Array<Ref<QuoraxString>>::New(made);
        }
        // One part as long as the input means nothing was cut, so the copy is replaced by the
        // string itself. Testing made first avoids reading element 0 of an empty array.
        if (made == 1 && LengthOf(parts->data()[0]) == length)
            parts->data()[0] = StringRef(self);
        return parts;
    }

    // Null and zero-length arrays both give a charCount of 0, which MatchAt takes as white space.
    Separators CharSeparators(const CharArray& chars)
    {
        return chars.Get() != nullptr ? Separators{ chars->data(), chars->get_Length(), nullptr } : Separators{ nullptr, 0, nullptr };
    }

    // Looks only at the array's length. An array holding nothing but null or empty strings still
    // counts as having separators; none of them match, so the text comes back as one part rather
    // than split at white space.
    bool HasStrings(const StringArray& strings) { return strings.Get() != nullptr && strings->get_Length() > 0; }
}

// The address of the parameter is valid because SplitBy finishes before this method returns.
// 0x7FFFFFFF serves as no limit: strings made here hold at most 0x3FFFFFFF units, so the number of
// parts cannot reach it.
StringArray QuoraxString::Split(char16_t separator) { return SplitBy(this, Separators{ &separator, 1, nullptr }, 0x7FFFFFFF, System::StringSplitOptions::None); }
StringArray QuoraxString::Split(char16_t separator, System::StringSplitOptions options)
{
    return SplitBy(this, Separators{ &separator, 1, nullptr }, 0x7FFFFFFF, options);
}
StringArray QuoraxString::Split(CharArray separator) { return SplitBy(this, CharSeparators(separator), 0x7FFFFFFF, System::StringSplitOptions::None); }
StringArray QuoraxString::Split(CharArray separator, int32_t count) { return SplitBy(this, CharSeparators(separator), count, System::StringSplitOptions::None); }
StringArray QuoraxString::Split(CharArray separator, System::StringSplitOptions options) { return SplitBy(this, CharSeparators(separator), 0x7FFFFFFF, options); }
StringArray QuoraxString::Split(CharArray separator, int32_t count, System::StringSplitOptions options) { return SplitBy(this, CharSeparators(separator), count, options); }
StringArray QuoraxString::Split(StringArray separator, System::StringSplitOptions options) { return Split(separator, 0x7FFFFFFF, options); }
// Separators keeps the address of the separator parameter, which lives, and holds its array, until
// SplitBy is done.
StringArray QuoraxString::Split(StringArray separator, int32_t count, System::StringSplitOptions options)
{
    // No separator strings: white space, as for characters.
    const Separators separators = HasStrings(separator) ? Separators{ nullptr, 0, &separator } : Separators{ nullptr, 0, nullptr };
    return SplitBy(this, separators, count, options);
}

// [SECTION] Trim and pad
namespace
{
    // Narrows the half-open range first..last from the sides asked for. For "  ab " trimmed on
    // both sides it becomes 2..4. If every unit is in the set, first and last meet and Make
    // returns the empty string.
    StringRef TrimBy(QuoraxString* self, const CharSet& set, bool start, bool end)
    {
        const char16_t* s = self->Chars();
        int32_t first = 0, last = self->get_Length();
        if (start)
            while (first < last && set.Contains(s[first]))
                ++first;
        if (end)
            while (last > first && set.Contains(s[last - 1]))
                --last;
        // Nothing was trimmed, so the same object is returned; this includes an empty input.
        if (first == 0 && last == self->get_Length())
            return StringRef(self);
        return Make(s + first, last - first);
    }

    // totalWidth is the width of the whole result, not the number of units to add. A string
    // already that long is returned as it is and never cut.
    StringRef Pad(QuoraxString* self, int32_t totalWidth, char16_t padding, bool left)
    {
        if (totalWidth < 0)
            ThrowArgumentOutOfRange("totalWidth", "Non-negative number required.");
        const int32_t length = self->get_Length();
        if (totalWidth <= length)
            return StringRef(self);
        QuoraxString* s = Allocate(totalWidth);
        const int32_t pad = totalWidth - length;
        char16_t* units = Units(s);
        // "ab" padded to 5 has pad 3. On the left, units 0 to 2 are filled and the text goes to 3;
        // on the right, units 2 to 4 are filled and the text goes to 0.
        for (int32_t i = 0; i < pad; ++i)
            units[left ? i : length + i] = padding;
        memcpy(units + (left ? pad : 0), self->Chars(), sizeof(char16_t) * (size_t)length);
        return StringRef(s);
    }

    // Maps one UTF-16 unit at a time, so the length never changes. The map must give the same
    // answer whenever it is asked about the same unit, because the first unit that changes is
    // mapped twice, once in the search and once in the copy.
    template<class Map>
    StringRef MapUnits(QuoraxString* self, Map&& map)
    {
        const char16_t* s = self->Chars();
        const int32_t length = self->get_Length();
        int32_t first = 0;
        // Finds the unchanged start. If it is the whole string no allocation is made; otherwise it
        // is copied as a block. Lowering "abC" stops at 2, copies "ab" and maps only "C".
        while (first < length && map(s[first]) == s[first])
            ++first;
        if (first == length)
            return StringRef(self);
        QuoraxString* out = Allocate(length);
        memcpy(Units(out), s, sizeof(char16_t) * (size_t)first);
        for (int32_t i = first; i < length; ++i)
            Units(out)[i] = map(s[i]);
        return StringRef(out);
    }
}

StringRef QuoraxString::Trim() { return TrimBy(this, CharSet{ nullptr, 0 }, true, true); }
// A CharSet of one unit borrows the parameter's address, which stays valid until TrimBy returns.
StringRef QuoraxString::Trim(char16_t trimChar) { return TrimBy(this, CharSet{ &trimChar, 1 }, true, true); }
StringRef QuoraxString::Trim(CharArray trimChars) { return TrimBy(this, SetOf(trimChars), true, true); }
StringRef QuoraxString::TrimStart() { return TrimBy(this, CharSet{ nullptr, 0 }, true, false); }
StringRef QuoraxString::TrimStart(char16_t trimChar) { return TrimBy(this, CharSet{ &trimChar, 1 }, true, false); }
StringRef QuoraxString::TrimStart(CharArray trimChars) { return TrimBy(this, SetOf(trimChars), true, false); }
StringRef QuoraxString::TrimEnd() { return TrimBy(this, CharSet{ nullptr, 0 }, false, true); }
StringRef QuoraxString::TrimEnd(char16_t trimChar) { return TrimBy(this, CharSet{ &trimChar, 1 }, false, true); }
StringRef QuoraxString::TrimEnd(CharArray trimChars) { return TrimBy(this, SetOf(trimChars), false, true); }
StringRef QuoraxString::PadLeft(int32_t totalWidth) { return Pad(this, totalWidth, u' ', true); }
StringRef QuoraxString::PadLeft(int32_t totalWidth, char16_t paddingChar) { return Pad(this, totalWidth, paddingChar, true); }
StringRef QuoraxString::PadRight(int32_t totalWidth) { return Pad(this, totalWidth, u' ', false); }
StringRef QuoraxString::PadRight(int32_t totalWidth, char16_t paddingChar) { return Pad(this, totalWidth, paddingChar, false); }
// Uses the same invariant mapping as ToLowerInvariant, so the result does not depend on the
// current culture; ToUpper below does likewise.
StringRef QuoraxString::ToLower() { return MapUnits(this, System::ToLowerInvariant); }
StringRef QuoraxString::ToLowerInvariant() { return MapUnits(this, System::ToLowerInvariant); }
StringRef QuoraxString::ToUpper() { return MapUnits(this, System::ToUpperInvariant); }
StringRef QuoraxString::ToUpperInvariant() { return MapUnits(this, System::ToUpperInvariant); }
