// Text utilities: throughput of the engine's CRC-32 and UTF conversions beside the system
// code they are measured against, in the same run.
//
// CRC32/Engine     CRC32Update (zlib's crc32 underneath)
// CRC32/Zlib       zlib's crc32 called directly (the cost of our wrapper = the difference)
// CRC32/ByteTable  a per-byte 256-entry table loop, the textbook form, kept as the reason
//                  the engine does not use one (it stays well below 1 GB/s)
// over 4 KiB and 1 MiB buffers, reported in bytes per second.
//
// UTF8ToUTF16 / UTF16ToUTF8, Engine vs Iconv (glibc, one open descriptor, conversion only)
// over 1 MiB of text: ASCII, Latin (mostly two-byte) and random BMP (mostly three-byte).
// Throughput counts the UTF-8 bytes on both directions, so the figures compare.
// Quick run: morva_core_bench --benchmark_filter='CRC32|UTF' --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <iconv.h>
#include <stdint.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/UTFConversion.h"

namespace
{
    // [SECTION] CRC-32

    std::vector<uint8_t> RandomBytes(size_t n)
    {
        // The fixed seed gives the same bytes on each call for a given size, so the three CRC
        // loops hash identical input. Only the low byte of each 32-bit draw is kept.
        std::mt19937 random(42);
        std::vector<uint8_t> bytes(n);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        return bytes;
    }

    // Entry i is the CRC register after byte i has been shifted through eight steps of the
    // reflected polynomial. For i = 128, seven shifts bring the bit down to 1 and the eighth step
    // yields 0xEDB88320.
    struct ByteTable
    {
        uint32_t entries[256];
        ByteTable()
        {
            for (uint32_t i = 0; i < 256; ++i)
            {
                uint32_t c = i;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                entries[i] = c;
            }
        }
    };

    // Works on the raw register: the caller supplies the initial 0xFFFFFFFF and inverts the
    // result, so calls can be chained over consecutive pieces. A length of zero returns crc
    // unchanged.
    uint32_t ByteTableUpdate(uint32_t crc, const uint8_t* data, size_t length)
    {
        // Built on the first call; later calls pay only for the initialisation check.
        static const ByteTable table;
        for (size_t i = 0; i < length; ++i)
            crc = table.entries[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
        return crc;
    }

    void CRC32Engine(benchmark::State& state)
    {
        const std::vector<uint8_t> data = RandomBytes(static_cast<size_t>(state.range(0)));
        for (auto _ : state)
            benchmark::DoNotOptimize(CRC32End(CRC32Update(CRC32Begin(), data.data(), data.size())));
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    }

    void CRC32Zlib(benchmark::State& state)
    {
        const std::vector<uint8_t> data = RandomBytes(static_cast<size_t>(state.range(0)));
        // The start value is 0 because zlib applies the inversions before and after the loop
        // itself.
        for (auto _ : state)
            benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    }

    void CRC32ByteTable(benchmark::State& state)
    {
        const std::vector<uint8_t> data = RandomBytes(static_cast<size_t>(state.range(0)));
        // Starting from all ones and inverting at the end gives the same value as zlib's crc32
        // started at 0.
        for (auto _ : state)
            benchmark::DoNotOptimize(~ByteTableUpdate(0xFFFFFFFFu, data.data(), data.size()));
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    }

    BENCHMARK(CRC32Engine)->Name("CRC32/Engine")->Arg(4 << 10)->Arg(1 << 20);
    BENCHMARK(CRC32Zlib)->Name("CRC32/Zlib")->Arg(4 << 10)->Arg(1 << 20);
    BENCHMARK(CRC32ByteTable)->Name("CRC32/ByteTable")->Arg(4 << 10)->Arg(1 << 20);

    // [SECTION] UTF conversions

    enum TextKind { kASCII = 0, kLatin = 1, kBMP = 2 };
    // Indexed by TextKind, so the order must follow the enum.
    const char* const kTextKindNames[] = { "ASCII", "Latin", "BMP" };

    // About 1 MiB of UTF-16 text of one kind (no surrogates).
    std::vector<uint16_t> MakeText(int kind)
    {
        // Reseeded on each call, so the engine and iconv runs of one kind convert the same text.
        std::mt19937 random(7);
        // In UTF-8 these 524,288 units become 512 KiB for ASCII, roughly 896 KiB for Latin (1.75
        // bytes a unit on average) and 1.5 MiB for BMP.
        std::vector<uint16_t> text(512 * 1024);
        for (uint16_t& u : text)
        {
            uint32_t c;
            // Printable characters only, 0x20 to 0x7E.
            if (kind == kASCII)
                c = 0x20 + random() % 0x5F;
            else if (kind == kLatin)
                c = random() % 4 == 0 ? 0x20 + random() % 0x5F : 0xC0 + random() % 0x140;
            else
            {
                // Draws again when the value lands on a surrogate, since a lone one is not valid
                // UTF-16. What remains of 0x800 to 0xFFFF takes three bytes a character.
                do
                    c = 0x800 + random() % (0x10000 - 0x800);
                while (c >= 0xD800 && c <= 0xDFFF);
            }
            u = static_cast<uint16_t>(c);
        }
        return text;
    }

    // The engine's own converter prepares the input for both UTF-8 to UTF-16 runs, so iconv reads
    // the very bytes the engine does.
    std::vector<char> ToUTF8(const std::vector<uint16_t>& text)
    {
        // Sized for the worst case and trimmed to the converted length below; a BMP unit needs at
        // most three bytes.
        std::vector<char> utf8(text.size() * 4);
        size_t n = 0;
        ConvertUTF16ToUTF8(text.data(), text.size(), utf8.data(), n);
        utf8.resize(n);
        return utf8;
    }

    // Call it after the timing loop, when iterations() holds the final count. The argument
    // range(0) must be a TextKind.
    void SetLabels(benchmark::State& state, size_t utf8Bytes)
    {
        state.SetLabel(kTextKindNames[state.range(0)]);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8Bytes));
    }

    void UTF8ToUTF16Engine(benchmark::State& state)
    {
        const std::vector<char> utf8 = ToUTF8(MakeText(static_cast<int>(state.range(0))));
        // One unit per input byte is enough room, as no UTF-8 sequence yields more UTF-16 units
        // than it has bytes.
        std::vector<uint16_t> out(utf8.size());
        for (auto _ : state)
        {
            size_t n = 0;
            benchmark::DoNotOptimize(ConvertUTF8ToUTF16(utf8.data(), utf8.size(), out.data(), n));
            benchmark::DoNotOptimize(n);
            // Makes the compiler treat the output buffer as read, so the stores into it cannot be
            // dropped.
            benchmark::ClobberMemory();
        }
        SetLabels(state, utf8.size());
    }

    void UTF16ToUTF8Engine(benchmark::State& state)
    {
        const std::vector<uint16_t> text = MakeText(static_cast<int>(state.range(0)));
        std::vector<char> out(text.size() * 4);
        // Declared outside the loop because the UTF-8 length of the last conversion is needed for
        // the throughput figure.
        size_t n = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(ConvertUTF16ToUTF8(text.data(), text.size(), out.data(), n));
            benchmark::ClobberMemory();
        }
        SetLabels(state, n);
    }

    // Sizes are in bytes on both sides, whatever the encoding, and so is the returned output
    // length.
    size_t IconvRun(iconv_t cd, const void* source, size_t sourceBytes, void* target, size_t targetBytes)
    {
        // iconv takes a non-const input pointer, though it only reads the text. It also advances
        // the pointers and lowers the counts, hence the local copies.
        char* in = const_cast<char*>(static_cast<const char*>(source));
        char* out = static_cast<char*>(target);
        size_t inLeft = sourceBytes;
        size_t outLeft = targetBytes;
        // Null arguments put the descriptor back into its initial state, so that no shift state
        // carries over from the previous run.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        iconv(cd, &in, &inLeft, &out, &outLeft);
        return targetBytes - outLeft;
    }

    void UTF8ToUTF16Iconv(benchmark::State& state)
    {
        const std::vector<char> utf8 = ToUTF8(MakeText(static_cast<int>(state.range(0))));
        std::vector<uint16_t> out(utf8.size());
        // The target encoding comes first. Naming the byte order keeps iconv from writing a byte
        // order mark, which plain UTF-16 would add to the output. Opening happens outside the
        // loop, so its cost is not timed.
        iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(IconvRun(cd, utf8.data(), utf8.size(), out.data(), out.size() * 2));
            benchmark::ClobberMemory();
        }
        iconv_close(cd);
        SetLabels(state, utf8.size());
    }

    void UTF16ToUTF8Iconv(benchmark::State& state)
    {
        const std::vector<uint16_t> text = MakeText(static_cast<int>(state.range(0)));
        std::vector<char> out(text.size() * 4);
        iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
        size_t n = 0;
        for (auto _ : state)
        {
            // Each unit is two bytes, so the source length is doubled; out already counts bytes.
            n = IconvRun(cd, text.data(), text.size() * 2, out.data(), out.size());
            benchmark::DoNotOptimize(n);
            benchmark::ClobberMemory();
        }
        iconv_close(cd);
        SetLabels(state, n);
    }

    // DenseRange includes both ends, giving arguments 0, 1 and 2. A kind added after kBMP needs a
    // wider range in these four lines as well as a name in the table.
    BENCHMARK(UTF8ToUTF16Engine)->Name("UTF8ToUTF16/Engine")->DenseRange(kASCII, kBMP);
    BENCHMARK(UTF8ToUTF16Iconv)->Name("UTF8ToUTF16/Iconv")->DenseRange(kASCII, kBMP);
    BENCHMARK(UTF16ToUTF8Engine)->Name("UTF16ToUTF8/Engine")->DenseRange(kASCII, kBMP);
    BENCHMARK(UTF16ToUTF8Iconv)->Name("UTF16ToUTF8/Iconv")->DenseRange(kASCII, kBMP);
}
