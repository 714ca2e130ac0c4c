// [SECTION] Code-page encodings through the system's iconv. One converter per code page and direction,
// opened on first use and kept (opening one is costly); a converter is not thread-safe,
// so each conversion holds its lock. Conversions run a count pass and a fill pass, each
// under the lock, so that no managed allocation happens while it is held.

#include <errno.h>
#include <iconv.h>
#include <stdio.h>

#include <mutex>

#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Format.h"
#include "Runtime/Core/Logging/LogAssert.h"

using namespace quorax;

namespace
{
    constexpr char16_t kReplacement = 0xFFFD;

    struct Converter
    {
        const char* to;
        const char* from;
        iconv_t handle;
        bool opened;
    };

    std::mutex s_Lock;
    // The code pages offered, each with its converters and its charset name.
    struct CodePage
    {
        int32_t codepage;
        const char* webName;
        Converter encoder, decoder;
    };
    CodePage s_CodePages[] = {
        { 936, "gb2312", { "CP936", "UTF-16LE", (iconv_t)-1, false }, { "UTF-16LE", "CP936", (iconv_t)-1, false } },
        { 54936, "gb18030", { "GB18030", "UTF-16LE", (iconv_t)-1, false }, { "UTF-16LE", "GB18030", (iconv_t)-1, false } },
    };

    CodePage& CodePageOf(int32_t codepage)
    {
        for (CodePage& page : s_CodePages)
            if (page.codepage == codepage)
                return page;
        return s_CodePages[0];  // the constructor is reached through GetEncoding only
    }

    iconv_t Open(Converter& converter)
    {
        if (!converter.opened)
        {
            converter.opened = true;
            converter.handle = iconv_open(converter.to, converter.from);
            if (converter.handle == (iconv_t)-1)
            {
                char message[96];
                snprintf(message, sizeof(message), "iconv cannot convert from %s to %s", converter.from, converter.to);
                ErrorString(message);
            }
        }
        if (converter.handle != (iconv_t)-1)
            iconv(converter.handle, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return converter.handle;
    }

    [[noreturn]] void ThrowUnavailable(int32_t codepage)
    {
        char text[64];
        snprintf(text, sizeof(text), "No data is available for encoding %d.", (int)codepage);
        Throw(New<System::NotSupportedException>(Ref<System::String>(QuoraxStringNew(text))));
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
    return Ref<System::String>(QuoraxStringNew(CodePageOf(get_CodePage()).webName));
}

// UTF-16 to the code page: a code point without a mapping (or a lone surrogate) is one '?'.
int32_t System::Text::CodePageEncoding::Encode(const char16_t* chars, int32_t count, uint8_t* out)
{
    Sink sink = { out, 0 };
    bool available = false;
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        iconv_t cd = Open(CodePageOf(get_CodePage()).encoder);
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
    int64_t units = 0;
    auto put = [&](const char16_t* from, size_t n) {
        if (out != nullptr)
            for (size_t i = 0; i < n; ++i)
                out[units + (int64_t)i] = from[i];
        units += (int64_t)n;
    };
    bool available = false;
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        iconv_t cd = Open(CodePageOf(get_CodePage()).decoder);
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
            put(&kReplacement, 1);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    if (!available)
        ThrowUnavailable(get_CodePage());
    return Checked(units);
}
