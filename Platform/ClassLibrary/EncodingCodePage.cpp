// [SECTION] Code-page encodings through the system's iconv. A converter is not thread-safe
// and opening one is costly, so each thread opens its own per code page and direction on
// its first conversion and keeps it until it ends (no lock on the way). Conversions run a
// count pass and a fill pass, or one pass into a buffer known to be large enough (short texts
// both ways).
// Short code page 936 texts are read through a table of its two-byte characters, made once
// from the converter's own answers, up to the first byte the table does not cover; the
// converter reads the rest, so both give the same units.

#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <stdio.h>

#include <atomic>
#include <memory>

#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Format.h"
#include "Runtime/Core/Logging/LogAssert.h"

using namespace quorax;

namespace
{
    constexpr char16_t kCodePageReplacement = 0xFFFD;

    struct Converter
    {
        const char* to;
        const char* from;
    };

    // The code pages offered, each with its converters and its charset name.
    struct CodePage
    {
        int32_t codepage;
        const char* webName;
        Converter directions[2];  // kEncoder, kDecoder
    };
    constexpr int kEncoder = 0;
    constexpr int kDecoder = 1;
    constexpr CodePage kCodePages[] = {
        { 936, "gb2312", { { "CP936", "UTF-16LE" }, { "UTF-16LE", "CP936" } } },
        { 54936, "gb18030", { { "GB18030", "UTF-16LE" }, { "UTF-16LE", "GB18030" } } },
    };
    constexpr int kPageCount = (int)(sizeof(kCodePages) / sizeof(kCodePages[0]));
    std::atomic<bool> s_Reported[kPageCount][2];  // a converter the system lacks is logged once

    int PageOf(int32_t codepage)
    {
        for (int page = 0; page < kPageCount; ++page)
            if (kCodePages[page].codepage == codepage)
                return page;
        return 0;  // the constructor is reached through GetEncoding only
    }

    struct ThreadConverters
    {
        iconv_t handles[kPageCount][2];
        bool opened[kPageCount][2] = {};
        ~ThreadConverters()
        {
            for (int page = 0; page < kPageCount; ++page)
                for (int direction = 0; direction < 2; ++direction)
                    if (opened[page][direction] && handles[page][direction] != (iconv_t)-1)
                        iconv_close(handles[page][direction]);
        }
    };
    thread_local ThreadConverters t_Converters;

    // This thread's converter in its initial state, or -1 when the system has none.
    iconv_t Open(int32_t codepage, int direction)
    {
        const int page = PageOf(codepage);
        ThreadConverters& mine = t_Converters;
        iconv_t& handle = mine.handles[page][direction];
        if (!mine.opened[page][direction])
        {
            mine.opened[page][direction] = true;
            const Converter& converter = kCodePages[page].directions[direction];
            handle = iconv_open(converter.to, converter.from);
            if (handle == (iconv_t)-1 && !s_Reported[page][direction].exchange(true))
            {
                char message[96];
                snprintf(message, sizeof(message), "iconv cannot convert from %s to %s", converter.from, converter.to);
                ErrorString(message);
            }
        }
        if (handle != (iconv_t)-1)
            iconv(handle, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return handle;
    }

    [[noreturn]] void ThrowUnavailable(int32_t codepage)
    {
        char text[64];
        snprintf(text, sizeof(text), "No data is available for encoding %d.", (int)codepage);
        Throw(New<System::NotSupportedException>(Ref<System::String>(QuoraxStringNew(text))));
    }

    // Code page 936's two-byte characters: units[(lead - 0x80) * 256 + trail], 0 where the
    // pair is no character or its lead byte can stand alone.
    struct PairTable
    {
        char16_t units[128 * 256];
    };

    // Null when the system has no converter or it reads ASCII otherwise.
    const PairTable* MakeCodePage936Pairs()
    {
        const iconv_t cd = iconv_open(kCodePages[0].directions[kDecoder].to, kCodePages[0].directions[kDecoder].from);
        if (cd == (iconv_t)-1)
            return nullptr;
        // The units of bytes read as one whole text; 0 when they are not exactly one unit.
        const auto one = [cd](const uint8_t* bytes, size_t count, bool& incomplete) -> char16_t {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes));
            size_t inLeft = count;
            char16_t out[4];
            char* to = reinterpret_cast<char*>(out);
            size_t toLeft = sizeof(out);
            const size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
            incomplete = r == (size_t)-1 && errno == EINVAL;
            const bool single = r != (size_t)-1 && inLeft == 0 && toLeft == sizeof(out) - sizeof(char16_t);
            return single && !System::IsHighSurrogate(out[0]) && !System::IsLowSurrogate(out[0]) ? out[0] : (char16_t)0;
        };
        std::unique_ptr<PairTable> table(new PairTable());
        bool sound = true;
        bool incomplete = false;
        for (int b = 1; b < 0x80 && sound; ++b)
        {
            const uint8_t byte = (uint8_t)b;
            sound = one(&byte, 1, incomplete) == (char16_t)b;
        }
        for (int lead = 0x80; lead < 0x100 && sound; ++lead)
        {
            const uint8_t alone = (uint8_t)lead;
            one(&alone, 1, incomplete);
            if (!incomplete)
                continue;  // a character of its own, or never one: the converter reads it
            for (int trail = 0; trail < 0x100; ++trail)
            {
                const uint8_t pair[2] = { (uint8_t)lead, (uint8_t)trail };
                table->units[(lead - 0x80) * 256 + trail] = one(pair, 2, incomplete);
            }
        }
        iconv_close(cd);
        return sound ? table.release() : nullptr;
    }

    const PairTable* CodePage936Pairs()
    {
        static const PairTable* const s_Pairs = MakeCodePage936Pairs();
        return s_Pairs;
    }

    // Output bytes go to out (when not null) and are counted.
    struct Sink
    {
        uint8_t* out;
        int64_t count;
        void Put(const char* bytes, size_t n)
        {
            if (out != nullptr)
                for (size_t i = 0; i < n; ++i)
                    out[count + (int64_t)i] = (uint8_t)bytes[i];
            count += (int64_t)n;
        }
    };

    int32_t Checked(int64_t count)
    {
        if (count > 0x7FFFFFFF)
            System::detail::ThrowOutOfMemory();
        return (int32_t)count;
    }
}

Ref<System::String> System::Text::CodePageEncoding::get_WebName()
{
    return Ref<System::String>(QuoraxStringNew(kCodePages[PageOf(get_CodePage())].webName));
}

// UTF-16 to the code page: a code point without a mapping (or a lone surrogate) is one '?'.
int32_t System::Text::CodePageEncoding::Encode(const char16_t* chars, int32_t count, uint8_t* out)
{
    Sink sink = { out, 0 };
    bool available = false;
    {
        iconv_t cd = Open(get_CodePage(), kEncoder);
        available = cd != (iconv_t)-1;
        if (!available)
            count = 0;
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(chars));
        size_t inLeft = sizeof(char16_t) * (size_t)count;
        char buffer[256];
        while (inLeft > 0)
        {
            char* to = buffer;
            size_t toLeft = sizeof(buffer);
            const size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
            sink.Put(buffer, sizeof(buffer) - toLeft);
            if (r != (size_t)-1 || errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: the unit at in cannot be converted. Skip its code point.
            const char16_t* at = reinterpret_cast<const char16_t*>(in);
            size_t skip = sizeof(char16_t);
            if (System::IsHighSurrogate(at[0]) && inLeft >= 2 * sizeof(char16_t) && System::IsLowSurrogate(at[1]))
                skip = 2 * sizeof(char16_t);
            sink.Put("?", 1);
            in += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        if (available)
        {
            char* to = buffer;
            size_t toLeft = sizeof(buffer);
            iconv(cd, nullptr, nullptr, &to, &toLeft);  // any closing sequence
            sink.Put(buffer, sizeof(buffer) - toLeft);
        }
    }
    if (!available)
        ThrowUnavailable(get_CodePage());
    return Checked(sink.count);
}

// The code page to UTF-16: every byte that starts no valid character is one U+FFFD.
int32_t System::Text::CodePageEncoding::Decode(const uint8_t* bytes, int32_t count, char16_t* out)
{
    return DecodeBounded(bytes, count, out, INT64_MAX);
}

// Units past capacity are counted, not written.
int32_t System::Text::CodePageEncoding::DecodeBounded(const uint8_t* bytes, int32_t count, char16_t* out, int64_t capacity)
{
    int64_t units = 0;
    auto put = [&](const char16_t* from, size_t n) {
        if (out != nullptr)
            for (size_t i = 0; i < n && units + (int64_t)i < capacity; ++i)
                out[units + (int64_t)i] = from[i];
        units += (int64_t)n;
    };
    bool available = false;
    {
        iconv_t cd = Open(get_CodePage(), kDecoder);
        available = cd != (iconv_t)-1;
        char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes));
        size_t inLeft = available ? (size_t)count : 0;
        char16_t buffer[128];
        while (inLeft > 0)
        {
            char* to = reinterpret_cast<char*>(buffer);
            size_t toLeft = sizeof(buffer);
            const size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
            put(buffer, (sizeof(buffer) - toLeft) / sizeof(char16_t));
            if (r != (size_t)-1 || errno == E2BIG)
                continue;
            put(&kCodePageReplacement, 1);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    if (!available)
        ThrowUnavailable(get_CodePage());
    return Checked(units);
}

int32_t System::Text::CodePageEncoding::DecodeShort(const uint8_t* bytes, int32_t count, char16_t* out)
{
    int32_t i = 0;
    int32_t n = 0;
    if (const PairTable* pairs = get_CodePage() == 936 ? CodePage936Pairs() : nullptr)
    {
        while (i < count)
        {
            const uint8_t b = bytes[i];
            if (b < 0x80)
            {
                out[n++] = b;
                ++i;
                continue;
            }
            const char16_t unit = i + 1 < count ? pairs->units[(b - 0x80) * 256 + bytes[i + 1]] : (char16_t)0;
            if (unit == 0)
                break;
            out[n++] = unit;
            i += 2;
        }
    }
    if (i == count)
        return n;
    const int32_t rest = DecodeBounded(bytes + i, count - i, out + n, count - n);
    return rest > count - n ? -1 : n + rest;
}
