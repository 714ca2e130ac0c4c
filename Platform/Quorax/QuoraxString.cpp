// [SECTION] Strings and the runtime's own UTF-8 <-> UTF-16 codec.
// The codec is the managed world's (later also Encoding.UTF8's): four-byte sequences
// become surrogate pairs, each maximal ill-formed part of the input one U+FFFD, and a
// lone surrogate is written as EF BF BD. It differs on purpose from the engine core's
// converter, which keeps engine text conversions as the engine has them.

#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include <string.h>

#include "Platform/Quorax/QuoraxInternal.h"
#include "Runtime/Core/Utilities/CoreString.h"

using namespace quorax;

namespace
{
    // Stands in for ill-formed input in both directions; written back out as UTF-8 it takes the
    // three-byte branch of the encoder.
    constexpr char16_t kReplacement = 0xFFFD;

    // Decodes UTF-8; emit(unit) receives the UTF-16 units.
    template<class Emit>
    void DecodeUTF8(const unsigned char* s, size_t n, Emit&& emit)
    {
        // The index moves past at least one byte on every pass, so malformed input cannot stall
        // the loop, and a sequence cut off by the end of the input is caught before anything past
        // n is read.
        size_t i = 0;
        while (i < n)
        {
            const unsigned char lead = s[i];
            if (lead < 0x80)
            {
                emit((char16_t)lead);
                ++i;
                continue;
            }
            int trail;
            uint32_t code;
            unsigned char low = 0x80, high = 0xBF;  // the range of the first trail byte
            // C0 and C1 are left out because they could only start overlong forms of ASCII. They
            // fall through to the last branch with stray trail bytes and F5 to FF, each giving one
            // replacement unit. For a valid lead the mask keeps its payload bits: E2 82 AC starts
            // at 2, then becomes 0x82, then 0x20AC.
            if (lead >= 0xC2 && lead <= 0xDF)
            {
                trail = 1;
                code = lead & 0x1F;
            }
            else if (lead >= 0xE0 && lead <= 0xEF)
            {
                trail = 2;
                code = lead & 0x0F;
                if (lead == 0xE0)
                    low = 0xA0;  // no overlong forms
                if (lead == 0xED)
                    high = 0x9F;  // no encoded surrogates
            }
            else if (lead >= 0xF0 && lead <= 0xF4)
            {
                trail = 3;
                code = lead & 0x07;
                if (lead == 0xF0)
                    low = 0x90;
                if (lead == 0xF4)
                    high = 0x8F;  // nothing above U+10FFFF
            }
            else
            {
                emit(kReplacement);
                ++i;
                continue;
            }
            size_t j = i + 1;
            bool complete = true;
            for (int k = 0; k < trail; ++k, ++j)
            {
                // Only the first trail byte has a narrowed range. ED A0 80 therefore fails at A0
                // with just the lead consumed, and A0 and 80 are then rejected as leads of their
                // own: three replacement units in all.
                const unsigned char lo = k == 0 ? low : 0x80;
                const unsigned char hi = k == 0 ? high : 0xBF;
                if (j >= n || s[j] < lo || s[j] > hi)
                {
                    complete = false;
                    break;
                }
                code = (code << 6) | (s[j] & 0x3F);
            }
            // On failure j stands on the byte that did not fit, which is read again as a lead. In
            // E2 82 41 the first two bytes become one replacement unit and the 41 still comes out
            // as "A".
            i = j;
            if (!complete)
                emit(kReplacement);  // the valid prefix read so far is one ill-formed part
            else if (code < 0x10000)
                emit((char16_t)code);
            else
            {
                // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give D83D and the lower
                // ten, 0x200, give DE00.
                code -= 0x10000;
                emit((char16_t)(0xD800 + (code >> 10)));
                emit((char16_t)(0xDC00 + (code & 0x3FF)));
            }
        }
    }

    template<class Emit>
    void EncodeUTF8(const char16_t* s, size_t n, Emit&& emit)
    {
        for (size_t i = 0; i < n; ++i)
        {
            uint32_t code = s[i];
            if (code >= 0xD800 && code <= 0xDFFF)
            {
                // A high surrogate pairs only with a low one directly after it, and the length is
                // tested before that unit is read. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600. The extra increment skips the low half, which would otherwise be
                // encoded again as a lone surrogate.
                if (code <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
                {
                    code = 0x10000 + ((code - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                    ++i;
                }
                else
                {
                    code = kReplacement;
                }
            }
            if (code < 0x80)
                emit((char)code);
            else if (code < 0x800)
            {
                emit((char)(0xC0 | (code >> 6)));
                emit((char)(0x80 | (code & 0x3F)));
            }
            else if (code < 0x10000)
            {
                emit((char)(0xE0 | (code >> 12)));
                emit((char)(0x80 | ((code >> 6) & 0x3F)));
                emit((char)(0x80 | (code & 0x3F)));
            }
            else
            {
                emit((char)(0xF0 | (code >> 18)));
                emit((char)(0x80 | ((code >> 12) & 0x3F)));
                emit((char)(0x80 | ((code >> 6) & 0x3F)));
                emit((char)(0x80 | (code & 0x3F)));
            }
        }
    }
}

namespace
{
    // The length of the leading ASCII run, a unit (or byte) each; copied to out unless null.
    template<class From, class To>
    size_t AsciiRun(const From* in, size_t n, To* out)
    {
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
        {
            // Eight units are ORed together so that one test covers the block: a bit at 0x80 or
            // above in one of them shows in the result. The block that fails is not copied here;
            // the loop below walks it up to its first non-ASCII unit.
            uint32_t any = 0;
            for (size_t k = 0; k < 8; ++k)
                any |= (uint32_t)in[i + k];
            if (any >= 0x80)
                break;
            if (out != nullptr)
                for (size_t k = 0; k < 8; ++k)
                    out[i + k] = (To)in[i + k];
        }
        for (; i < n && (uint32_t)in[i] < 0x80; ++i)
            if (out != nullptr)
                out[i] = (To)in[i];
        return i;
    }
}

// Returns the number of units and writes no terminator. With a null out it only counts, so callers
// run it twice over the same bytes: once for the size, once to fill. The ASCII run ends between
// sequences, so the decoder can start right there: 61 C3 A9 has a run of 1 and a result of 2.
size_t QuoraxUTF8ToUTF16(const char* utf8, size_t bytes, char16_t* out)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    size_t units = AsciiRun(s, bytes, out);
    const size_t ascii = units;
    if (out == nullptr)
        DecodeUTF8(s + ascii, bytes - ascii, [&](char16_t) { ++units; });
    else
        DecodeUTF8(s + ascii, bytes - ascii, [&](char16_t c) { out[units++] = c; });
    return units;
}

// The same count-then-fill contract as the other direction. A unit takes at most three bytes,
// since a surrogate pair shares four between its two units.
size_t QuoraxUTF16ToUTF8(const char16_t* chars, size_t length, char* out)
{
    size_t bytes = AsciiRun(chars, length, out);
    const size_t ascii = bytes;
    if (out == nullptr)
        EncodeUTF8(chars + ascii, length - ascii, [&](char) { ++bytes; });
    else
        EncodeUTF8(chars + ascii, length - ascii, [&](char c) { out[bytes++] = c; });
    return bytes;
}

// [SECTION] Strings
QuoraxString* QuoraxStringAllocate(int32_t length)
{
    if (length < 0)
        detail::ThrowOverflow();
    // The length is widened before 1 is added, so the largest int32 does not overflow. Three units
    // need 20 + 2 * 4 = 28 bytes; the 20 is the offset of the first character and must follow the
    // class layout.
    const size_t bytes = 20 + sizeof(char16_t) * ((size_t)length + 1);
    void* memory = GC_malloc_atomic(bytes);  // not cleared: the caller writes every unit
    if (memory == nullptr)
        internal::ThrowOutOfMemory();
    // Atomic memory comes back with old contents, so the header has to be zeroed before the object
    // is constructed in it.
    memset(memory, 0, 16);  // the monitor word
    QuoraxString* string = ::new (memory) QuoraxString(RawTag{});
    string->m_Length = length;
    (&string->m_FirstChar)[length] = 0;
    return string;
}

// Stops at the first zero byte; text with embedded zeros has to go through QuoraxStringNewLength.
QuoraxString* QuoraxStringNew(const char* utf8)
{
    return utf8 != nullptr ? QuoraxStringNewLength(utf8, strlen(utf8)) : nullptr;
}

// Null gives null, while zero bytes at a non-null address give an empty string.
QuoraxString* QuoraxStringNewLength(const char* utf8, size_t bytes)
{
    if (utf8 == nullptr)
        return nullptr;
    const size_t units = QuoraxUTF8ToUTF16(utf8, bytes, nullptr);
    // Checked before the cast below, which would otherwise turn a large count into a negative or
    // wrong length.
    if (units > 0x7FFFFFFF)
        internal::ThrowOutOfMemory();
    QuoraxString* string = QuoraxStringAllocate((int32_t)units);
    QuoraxUTF8ToUTF16(utf8, bytes, const_cast<char16_t*>(string->Chars()));
    return string;
}

// Copies units as they are, so lone surrogates survive. A negative length throws in
// QuoraxStringAllocate, before the copy could turn it into a huge size.
QuoraxString* QuoraxStringNewUTF16(const char16_t* chars, int32_t length)
{
    if (chars == nullptr)
        return nullptr;
    QuoraxString* string = QuoraxStringAllocate(length);
    memcpy(const_cast<char16_t*>(string->Chars()), chars, sizeof(char16_t) * (size_t)length);
    return string;
}

// Null reads as length 0, so the length alone does not tell null from empty; the character pointer
// does, being null only for a null string.
int32_t QuoraxStringLength(const QuoraxString* string) { return string != nullptr ? string->get_Length() : 0; }
const char16_t* QuoraxStringChars(const QuoraxString* string) { return string != nullptr ? string->Chars() : nullptr; }

bool QuoraxString::op_Equality(Ref<QuoraxString> a, Ref<QuoraxString> b)
{
    // Settles identical references without reading characters and makes null equal to null. After
    // the next test both are non-null and of equal length, which the memcmp relies on.
    if (a.Get() == b.Get())
        return true;
    if (a.Get() == nullptr || b.Get() == nullptr || a->m_Length != b->m_Length)
        return false;
    return memcmp(a->Chars(), b->Chars(), sizeof(char16_t) * (size_t)a->m_Length) == 0;
}

bool QuoraxString::Equals(Ref<QuoraxObject> other)
{
    Ref<QuoraxString> text = As<QuoraxString>(other);
    return text.Get() != nullptr && op_Equality(Ref<QuoraxString>(this), text);
}

// Computes hash * 31 + unit for each unit: "ab" gives 97 * 31 + 98 = 3105, an empty string 0. The
// sum is unsigned so that wrapping is well defined.
int32_t QuoraxString::GetHashCode()
{
    uint32_t hash = 0;
    const char16_t* chars = Chars();
    for (int32_t i = 0; i < m_Length; ++i)
        hash = (hash << 5) - hash + chars[i];
    return (int32_t)hash;
}

Ref<QuoraxString> QuoraxString::ToString() { return Ref<QuoraxString>(this); }

Ref<QuoraxString> quorax::detail::LiteralString(LiteralCache& cache, const char16_t* chars, size_t length)
{
    // The acquire pairs with the release in the exchange below, so a thread that sees the pointer
    // also sees the finished characters.
    QuoraxString* string = __atomic_load_n(&cache.string, __ATOMIC_ACQUIRE);
    if (string == nullptr)
    {
        QuoraxString* made = QuoraxStringNewUTF16(chars, (int32_t)length);
        QuoraxString* expected = nullptr;
        // Threads may race to make the same literal. The loser's exchange fails and loads the
        // winner into expected, which it returns, so a use site yields one identity; the loser's
        // own string is dropped to the collector.
        string = __atomic_compare_exchange_n(&cache.string, &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE) ? made : expected;
    }
    return Ref<QuoraxString>(string);
}

// [SECTION] Building managed text
void quorax::internal::TextBuilder::Append(const char* ascii)
{
    // Each byte becomes one unit, with no UTF-8 decoding. The unsigned char cast prevents sign
    // extension, which could turn E9 into FFE9.
    for (const char* c = ascii; *c != '\0'; ++c)
        m_Units.push_back((char16_t)(unsigned char)*c);
}

void quorax::internal::TextBuilder::Append(const QuoraxString* string)
{
    if (string == nullptr)
        return;
    const char16_t* chars = string->Chars();
    for (int32_t i = 0; i < string->get_Length(); ++i)
        m_Units.push_back(chars[i]);
}

void quorax::internal::TextBuilder::AppendFullName(const QuoraxClass* klass)
{
    core::string name;
    internal::AppendFullName(name, klass);
    // Measured first so the buffer grows by exactly the decoded size and the name is decoded
    // straight into its tail. The data pointer is fetched after the resize, which may move the
    // buffer.
    const size_t units = QuoraxUTF8ToUTF16(name.c_str(), name.size(), nullptr);
    const size_t at = m_Units.size();
    m_Units.resize_without_fill(at + units);
    QuoraxUTF8ToUTF16(name.c_str(), name.size(), m_Units.data() + at);
}

Ref<QuoraxString> quorax::internal::TextBuilder::ToString() const
{
    // QuoraxStringNewUTF16 answers null for null characters, so a builder without a buffer passes
    // a non-null pointer to get an empty string. The units are copied, leaving the builder usable.
    return Ref<QuoraxString>(QuoraxStringNewUTF16(m_Units.data() != nullptr ? m_Units.data() : u"", (int32_t)m_Units.size()));
}
