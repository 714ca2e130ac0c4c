/*
 * Checks the conversions between UTF-8 and UTF-16 at three levels: whole buffers, the core
 * functions that advance their pointers and return a result code, and the UTF16String holder. Two
 * helpers turn a whole-buffer call into a flag and a vector cut to the reported count, so that
 * tables of cases can be compared directly. Random text is then compared with iconv and converted
 * back. The directions are not symmetric: a surrogate pair becomes four UTF-8 bytes, but a
 * four-byte sequence becomes a single U+FFFD, so only text within the BMP survives a round trip.
 */
#include <gtest/gtest.h>

#include <iconv.h>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/UTF16String.h"
#include "Runtime/Core/Utilities/UTFConversion.h"

namespace utf_tests
{

namespace
{
    typedef std::vector<uint16_t> Units;
    typedef std::vector<uint8_t> Bytes;

    struct Utf8Result
    {
        bool ok;
        Units units;
    };

    Utf8Result ToUTF16(const Bytes& bytes)
    {
        // Guard units after the target detect writes past one unit per byte.
        Units target(bytes.size() + 4, 0xBEEF);
        // An implausible start value: the converter has to set count on success, even to 0 for
        // empty input, or the range built below would run past the vector.
        size_t count = 12345;
        const bool ok = ConvertUTF8ToUTF16(reinterpret_cast<const char*>(bytes.data()), bytes.size(), target.data(), count);
        for (size_t i = bytes.size(); i < target.size(); ++i)
            EXPECT_EQ(target[i], 0xBEEF) << "write past the target";
        // On failure the count is ignored and the units stay empty, which is why failing cases in
        // the table list {}.
        return { ok, Units(target.begin(), target.begin() + (ok ? count : 0)) };
    }

    struct Utf16Result
    {
        bool ok;
        Bytes bytes;
    };

    Utf16Result ToUTF8(const Units& units)
    {
        // Four bytes per unit is more than enough: a single unit takes at most three bytes, and a
        // pair takes four for two units. The extra four keep the buffer non-empty for empty input.
        std::vector<char> target(4 * units.size() + 4, '\x7F');
        size_t count = 12345;
        const bool ok = ConvertUTF16ToUTF8(units.data(), units.size(), target.data(), count);
        return { ok, Bytes(target.begin(), target.begin() + (ok ? count : 0)) };
    }

    // glibc's converter between UTF-8 and UTF-16 in host order.
    Bytes Iconv(const char* to, const char* from, const void* data, size_t length)
    {
        iconv_t cd = iconv_open(to, from);
        EXPECT_NE(cd, (iconv_t)-1);
        // Roomy for both directions: two bytes of UTF-16 give at most three of UTF-8, and one byte
        // of UTF-8 at most two of UTF-16.
        Bytes out(length * 4 + 16);
        // iconv takes a pointer to non-const char but only reads the source, hence the const_cast.
        char* in = const_cast<char*>(static_cast<const char*>(data));
        size_t inLeft = length;
        char* outPtr = reinterpret_cast<char*>(out.data());
        size_t outLeft = out.size();
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        EXPECT_NE(r, (size_t)-1);
        iconv_close(cd);
        // iconv lowers outLeft by what it wrote, so the difference is the length of the result.
        out.resize(out.size() - outLeft);
        return out;
    }
}

TEST(UTFConversion, UTF8ToUTF16Cases)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool ok;
        Units units;
    };
    // A sequence cut off by the end of the input is dropped and the call still succeeds, while an
    // ill-formed one fails the whole call, even after good text. The limits follow from the lead
    // byte: E0 80 would be overlong, ED A0 would encode a surrogate, and F4 90 would start at
    // 0x110000, above the highest code point.
    const Case cases[] = {
        { "e acute", { 0xC3, 0xA9 }, true, { 0x00E9 } },
        { "ascii", { 'a', 'b', 'c' }, true, { 'a', 'b', 'c' } },
        { "three-byte", { 0xE2, 0x82, 0xAC }, true, { 0x20AC } },
        { "last BMP", { 0xEF, 0xBF, 0xBF }, true, { 0xFFFF } },
        { "emoji becomes one U+FFFD", { 'x', 0xF0, 0x9F, 0x98, 0x80, 'y' }, true, { 'x', 0xFFFD, 'y' } },
        { "U+10FFFF", { 0xF4, 0x8F, 0xBF, 0xBF }, true, { 0xFFFD } },
        { "truncated two-byte tail dropped", { 'a', 'b', 0xC3 }, true, { 'a', 'b' } },
        { "truncated four-byte tail dropped", { 'a', 0xF0, 0x9F, 0x98 }, true, { 'a' } },
        { "C0 fails", { 'a', 0xC0, 0x80, 'b' }, false, {} },
        { "C1 fails", { 0xC1, 0xBF }, false, {} },
        { "encoded surrogate fails", { 'a', 0xED, 0xA0, 0x80 }, false, {} },
        { "overlong three-byte fails", { 0xE0, 0x80, 0xAF }, false, {} },
        { "above U+10FFFF fails", { 0xF4, 0x90, 0x80, 0x80 }, false, {} },
        { "F5 lead fails", { 0xF5, 0x80, 0x80, 0x80 }, false, {} },
        { "five-byte form fails", { 0xF8, 0x88, 0x80, 0x80, 0x80, 'z' }, false, {} },
        { "lone continuation fails", { 'a', 0x80, 'b' }, false, {} },
        { "bad continuation fails", { 0xC3, 0x28 }, false, {} },
        { "empty", {}, true, {} },
    };
    for (const Case& c : cases)
    {
        const Utf8Result r = ToUTF16(c.bytes);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.units, c.units) << c.name;
    }
}

TEST(UTFConversion, UTF16ToUTF8Cases)
{
    struct Case
    {
        const char* name;
        Units units;
        Bytes bytes;
    };
    // The pair D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, or F0 9F 98 80. An unpaired
    // surrogate is no error here: it is written as its own three bytes, D800 as ED A0 80. With two
    // highs in a row, only the second one joins the low.
    const Case cases[] = {
        { "e acute", { 0x00E9 }, { 0xC3, 0xA9 } },
        { "ascii", { 'h', 'i', '!', ' ', '~', 0x7F }, { 'h', 'i', '!', ' ', '~', 0x7F } },
        { "boundaries", { 0x80, 0x7FF, 0x800, 0xFFFF }, { 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF } },
        { "surrogate pair", { 0xD83D, 0xDE00 }, { 0xF0, 0x9F, 0x98, 0x80 } },
        { "highest pair", { 0xDBFF, 0xDFFF }, { 0xF4, 0x8F, 0xBF, 0xBF } },
        { "lone high", { 0xD800 }, { 0xED, 0xA0, 0x80 } },
        { "high then ascii", { 0xD800, 'a' }, { 0xED, 0xA0, 0x80, 'a' } },
        { "lone low", { 'a', 0xDC00 }, { 'a', 0xED, 0xB0, 0x80 } },
        { "two highs then low", { 0xD83D, 0xD83D, 0xDE00 }, { 0xED, 0xA0, 0xBD, 0xF0, 0x9F, 0x98, 0x80 } },
        { "empty", {}, {} },
    };
    for (const Case& c : cases)
    {
        const Utf16Result r = ToUTF8(c.units);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.bytes, c.bytes) << c.name;
    }
}

TEST(UTFConversion, StrictCoreStopsAtTheOffendingUnit)
{
    struct Case
    {
        const char* name;
        Units units;
        size_t targetSize;
        UTFConversionResult result;
        size_t consumed;
        size_t written;
    };
    // Consumed and written count whole characters only. In "two bytes do not fit", a and b fill
    // two of three bytes and E9 needs two, so the last byte stays unused. A high surrogate at the
    // end is exhausted input rather than illegal, since its low half could still follow.
    const Case cases[] = {
        { "done", { 'a', 0xD83D, 0xDE00 }, 16, kUTFConversionOK, 3, 5 },
        { "unpaired high", { 'a', 0xD800, 'b' }, 16, kUTFSourceIllegal, 1, 1 },
        { "lone low", { 'a', 'b', 0xDFFF }, 16, kUTFSourceIllegal, 2, 2 },
        { "high at the end", { 'a', 0xDBFF }, 16, kUTFSourceExhausted, 1, 1 },
        { "target full", { 'a', 0x20AC }, 3, kUTFTargetExhausted, 1, 1 },
        { "two bytes do not fit", { 'a', 'b', 0xE9 }, 3, kUTFTargetExhausted, 2, 2 },
        { "ascii does not fit", { 0xE9, 'a' }, 2, kUTFTargetExhausted, 1, 2 },
        { "pair does not fit", { 0xD83D, 0xDE00 }, 3, kUTFTargetExhausted, 0, 0 },
    };
    for (const Case& c : cases)
    {
        Bytes target(c.targetSize);
        const uint16_t* source = c.units.data();
        uint8_t* out = target.data();
        // The core moves source and out itself; the distances from the start of each buffer give
        // the two counts checked below.
        EXPECT_EQ(ConvertUTF16ToUTF8Core(source, c.units.data() + c.units.size(), out, target.data() + target.size(), kUTFStrict),
                  c.result) << c.name;
        EXPECT_EQ(static_cast<size_t>(source - c.units.data()), c.consumed) << c.name;
        EXPECT_EQ(static_cast<size_t>(out - target.data()), c.written) << c.name;
    }

    // Lenient mode converts the same unpaired units as themselves.
    const Units lone = { 'a', 0xD800, 'b' };
    Bytes target(16);
    const uint16_t* source = lone.data();
    uint8_t* out = target.data();
    EXPECT_EQ(ConvertUTF16ToUTF8Core(source, lone.data() + 3, out, target.data() + 16, kUTFLenient), kUTFConversionOK);
    // One byte each for a and b and three for the lone D800 make 5.
    EXPECT_EQ(out - target.data(), 5);
}

TEST(UTFConversion, UTF8CoreReportsEachResult)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        size_t targetSize;
        UTFConversionResult result;
        size_t consumed;
        size_t written;
    };
    // An incomplete sequence at the end is reported as exhausted, with source left at its lead
    // byte, whereas the whole-buffer function drops such a tail and succeeds. The run of 20
    // letters checks that a long ASCII stretch also stops at the target's end, after 11.
    const Case cases[] = {
        { "done", { 'a', 0xC3, 0xA9 }, 8, kUTFConversionOK, 3, 2 },
        { "ends inside a sequence", { 'a', 0xE2, 0x82 }, 8, kUTFSourceExhausted, 1, 1 },
        { "target full", { 'a', 'b', 0xC3, 0xA9 }, 2, kUTFTargetExhausted, 2, 2 },
        { "target full before three bytes", { 'a', 0xE2, 0x82, 0xAC }, 1, kUTFTargetExhausted, 1, 1 },
        { "target full before four bytes", { 0xF0, 0x9F, 0x98, 0x80 }, 0, kUTFTargetExhausted, 0, 0 },
        { "ill-formed", { 'a', 0xED, 0xBF, 0xBF }, 8, kUTFSourceIllegal, 1, 1 },
        { "long ascii run into a full target", Bytes(20, 'q'), 11, kUTFTargetExhausted, 11, 11 },
    };
    // The mode makes no difference in this direction: the encoded surrogate ED BF BF is illegal in
    // lenient mode too.
    for (UTFConversionMode mode : { kUTFStrict, kUTFLenient })
    {
        for (const Case& c : cases)
        {
            Units target(c.targetSize);
            const uint8_t* source = c.bytes.data();
            uint16_t* out = target.data();
            EXPECT_EQ(ConvertUTF8ToUTF16Core(source, c.bytes.data() + c.bytes.size(), out, target.data() + target.size(), mode),
                      c.result) << c.name;
            EXPECT_EQ(static_cast<size_t>(source - c.bytes.data()), c.consumed) << c.name;
            EXPECT_EQ(static_cast<size_t>(out - target.data()), c.written) << c.name;
        }
    }
}

TEST(UTFConversion, RandomBMPTextAgreesWithIconvBothWays)
{
    // The fixed seed yields the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(77);
    for (int round = 0; round < 200; ++round)
    {
        // Mixes of ASCII runs (the fast path) and two- and three-byte characters.
        Units text(random() % 600);
        for (uint16_t& u : text)
        {
            uint32_t c;
            // Values 2 and 3 both reach the default, so about half of the characters take three
            // bytes.
            switch (random() % 4)
            {
                case 0: c = random() % 0x80; break;
                case 1: c = 0x80 + random() % (0x800 - 0x80); break;
                default:
                    // Draws again until the value is no surrogate, because iconv rejects unpaired
                    // ones and the EXPECT in its wrapper would fail.
                    do
                        c = 0x800 + random() % (0x10000 - 0x800);
                    while (c >= 0xD800 && c <= 0xDFFF);
                    break;
            }
            u = static_cast<uint16_t>(c);
        }
        // Every third round overwrites stretches of up to 20 units with ASCII from 0x20 to 0x79.
        // Starts are 1 to 40 units apart, so runs may overlap or leave other characters between
        // them.
        if (round % 3 == 0)
            for (size_t i = 0; i < text.size(); i += 1 + random() % 40)
                for (size_t j = i; j < text.size() && j < i + 20; ++j)
                    text[j] = static_cast<uint16_t>(' ' + random() % 90);

        // The units are passed as raw memory and read as little-endian, so this relies on a
        // little-endian host. Naming the byte order also keeps iconv from adding a byte order mark
        // in the other direction.
        const Bytes utf8 = Iconv("UTF-8", "UTF-16LE", text.data(), text.size() * 2);
        const Utf16Result ours = ToUTF8(text);
        ASSERT_TRUE(ours.ok);
        ASSERT_EQ(ours.bytes, utf8) << "round " << round;

        const Bytes utf16Bytes = Iconv("UTF-16LE", "UTF-8", utf8.data(), utf8.size());
        const Units fromIconv(reinterpret_cast<const uint16_t*>(utf16Bytes.data()),
                              reinterpret_cast<const uint16_t*>(utf16Bytes.data() + utf16Bytes.size()));
        const Utf8Result back = ToUTF16(utf8);
        ASSERT_TRUE(back.ok);
        ASSERT_EQ(back.units, fromIconv) << "round " << round;
        // Getting the original back works only because the text holds no characters beyond the
        // BMP, which would return as U+FFFD.
        ASSERT_EQ(back.units, text);
    }
}

TEST(UTF16StringHolder, FromUTF8)
{
    {
        // Empty text leaves a null pointer and owns nothing, so users of the holder must go by
        // length and not expect a terminated string.
        UTF16String empty("");
        EXPECT_EQ(empty.text, nullptr);
        EXPECT_EQ(empty.length, 0);
        EXPECT_FALSE(empty.owns);
    }
    {
        UTF16String text("caf\xC3\xA9 \xF0\x9F\x98\x80", kMemUTF16String);
        ASSERT_NE(text.text, nullptr);
        EXPECT_TRUE(text.owns);
        EXPECT_EQ(text.label, kMemUTF16String);
        // Ten UTF-8 bytes become six units: the two-byte character gives one, and the four-byte
        // one is replaced by a single U+FFFD.
        EXPECT_EQ(Units(text.text, text.text + text.length), (Units{ 'c', 'a', 'f', 0xE9, ' ', 0xFFFD }));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(text.text) % 16, 0u);
    }
    {
        // The bytes before the ill-formed sequence are not kept either: the length is 0, not 2.
        UTF16String invalid("ab\xC0\x80");
        EXPECT_EQ(invalid.length, 0);
    }
}

TEST(UTF16StringHolder, FromUnits)
{
    const uint16_t units[] = { 'h', 0x20AC, 'i' };
    {
        UTF16String copy(units, 3);
        ASSERT_NE(copy.text, nullptr);
        // The holder has its own buffer, so the caller's array need not outlive it.
        EXPECT_NE(copy.text, units);
        EXPECT_TRUE(copy.owns);
        EXPECT_EQ(Units(copy.text, copy.text + copy.length), Units(units, units + 3));
    }
    {
        // A length of zero gives the same state as an empty string, even though the pointer passed
        // in is valid.
        UTF16String empty(units, 0);
        EXPECT_EQ(empty.text, nullptr);
        EXPECT_EQ(empty.length, 0);
        EXPECT_FALSE(empty.owns);
    }
}

}  // namespace utf_tests
