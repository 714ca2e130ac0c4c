// The resource service's stream paths and text fields against the libraries doing the same
// work directly (aims: the stream paths at most 1.05x, the text fields at most 2x):
//   - host request 11 (a raw-deflate reading stream) reading 16 MiB back, against zlib's
//     raw inflate of the same bytes in the same chunk size;
//   - host requests 9 and 10 (gzip through the compressed-stream helper and the shared
//     buffer) on 16 MiB, against zlib's gzip deflate (level 6) and inflate from memory;
//   - EncodeText and DecodeText of a mixed Chinese and ASCII text in a 64-byte field (code
//     page 936), against iconv converting the same text into and out of the field.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "Benchmarks/ManagedBenchmarkMain.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/UI/ResourceService.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"

using namespace quorax;
using game::ResourceService;

namespace
{
    // Small enough for the int32_t lengths of managed arrays and the uInt counts of zlib, to which
    // it is cast below.
    constexpr size_t kSize = 16u << 20;
    constexpr int32_t kChunk = 32768;

    // Text-like data that deflate shrinks about fourfold.
    const std::string& Plain()
    {
        // Made once from a fixed seed, so each benchmark works on the same bytes.
        static const std::string plain = [] {
            std::string out;
            out.reserve(kSize);
            uint32_t x = 12345;
            while (out.size() < kSize)
            {
                x = x * 1103515245u + 12345u;
                // The low bits of a generator modulo a power of two repeat after short periods, so
                // the numbers come from higher bits. The first step gives x = 3554416254, hence
                // "row 4438 seat 1;".
                out += "row " + std::to_string((x >> 8) % 5000) + " seat " + std::to_string((x >> 20) % 4) + ";";
            }
            // The loop stops after the row that reaches kSize, so the last row may run over and is
            // cut here to the exact size.
            out.resize(kSize);
            return out;
        }();
        return plain;
    }

    // The window bits choose the container: -15 writes raw deflate without header or trailer, and
    // 31 (15 + 16) writes gzip. Level 6 matches BM_ZlibGzipDeflate.
    std::string Zlib(const std::string& in, int windowBits)
    {
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
        // deflateBound is asked after deflateInit2, so it counts the chosen container too. Its
        // worst-case size lets the single Z_FINISH call below complete the stream.
        std::string out(deflateBound(&z, in.size()), '\0');
        z.next_in = (Bytef*)in.data();
        z.avail_in = (uInt)in.size();
        z.next_out = (Bytef*)out.data();
        z.avail_out = (uInt)out.size();
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }
    const std::string& Raw()
    {
        // Kept after the first call. The benchmarks call Raw and Gzip before their loops, so this
        // compression isn't timed.
        static const std::string raw = Zlib(Plain(), -15);
        return raw;
    }
    const std::string& Gzip()
    {
        static const std::string gzip = Zlib(Plain(), 31);
        return gzip;
    }
    // Copies the bytes into a managed array, which a MemoryStream can then wrap. The benchmarks do
    // this once, before timing.
    Ref<Array<uint8_t>> Bytes(const std::string& s)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New((int32_t)s.size());
        memcpy(bytes->data(), s.data(), s.size());
        return bytes;
    }
    // Packs the two arguments of a host request: a source stream first, then the boxed chunk size
    // for request 11 or the target stream for requests 9 and 10.
    Ref<Array<Ref<System::Object>>> Args(Ref<System::Object> a, Ref<System::Object> b)
    {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
        args->at(0) = a;
        args->at(1) = b;
        return args;
    }
    // Called before the timed loops so that making the buffer isn't measured. A buffer that
    // already exists is kept.
    void Prepare()
    {
        // The device's 4 MiB work buffer, made once.
        if (ResourceService::SharedBuffer.Get() == nullptr)
            ResourceService::SharedBuffer = Array<uint8_t>::New(ResourceService::kSharedBufferSize);
    }

    // [SECTION] Raw deflate reading (request 11)
    void BM_Op11Inflate(benchmark::State& state)
    {
        Prepare();
        Ref<Array<uint8_t>> packed = Bytes(Raw());
        Ref<Array<uint8_t>> chunk = Array<uint8_t>::New(kChunk);
        for (auto _ : state)
        {
            // The inflater is read to its end, so each pass needs a new one over a new
            // MemoryStream. Opening it is timed, as inflateInit2 is in the zlib version.
            Ref<System::IO::Stream> inflater = Cast<System::IO::Stream>(
                ResourceService::HandleHostRequest(game::BaseFun::kOpOpenInflater, Args(New<System::IO::MemoryStream>(packed), Box(kChunk)), nullptr));
            int64_t total = 0;
            // Read may return fewer bytes than asked for; only a result of 0 or less ends the
            // loop.
            for (int32_t n; (n = inflater->Read(chunk, 0, kChunk)) > 0;)
                total += n;
            inflater->Dispose();
            benchmark::DoNotOptimize(total);
        }
        // Counts the plain bytes, not the packed ones, so the throughput of all the stream
        // benchmarks is on the same scale.
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize);
    }
    BENCHMARK(BM_Op11Inflate)->Unit(benchmark::kMillisecond);

    void BM_ZlibRawInflate(benchmark::State& state)
    {
        const std::string& packed = Raw();
        std::vector<uint8_t> chunk(kChunk);
        for (auto _ : state)
        {
            z_stream z{};
            inflateInit2(&z, -15);
            z.next_in = (Bytef*)packed.data();
            z.avail_in = (uInt)packed.size();
            int64_t total = 0;
            int result = Z_OK;
            // inflate returns Z_OK while there is more to do and Z_STREAM_END at the end of the
            // data. The loop also ends on an error code.
            while (result == Z_OK)
            {
                z.next_out = chunk.data();
                z.avail_out = kChunk;
                result = inflate(&z, Z_NO_FLUSH);
                // avail_out is what inflate left unused, so the difference is this call's output.
                // The 16 MiB fill 512 chunks of 32 KiB.
                total += kChunk - z.avail_out;
            }
            inflateEnd(&z);
            benchmark::DoNotOptimize(total);
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize);
    }
    BENCHMARK(BM_ZlibRawInflate)->Unit(benchmark::kMillisecond);

    // [SECTION] gzip (requests 9 and 10)
    void BM_Op9Compress(benchmark::State& state)
    {
        Prepare();
        Ref<Array<uint8_t>> plain = Bytes(Plain());
        // Sized from the known gzip length plus 64 KiB, so that output of about that size needs no
        // growth of the stream inside the timed loop.
        Ref<System::IO::MemoryStream> target = New<System::IO::MemoryStream>((int32_t)Gzip().size() + 65536);
        for (auto _ : state)
        {
            // Empties the target but keeps its capacity. Without this, each pass would append to
            // the output of the one before.
            target->SetLength(0);
            ResourceService::HandleHostRequest(game::BaseFun::kOpCompressStream, Args(New<System::IO::MemoryStream>(plain), target), nullptr);
            benchmark::DoNotOptimize(target->get_Length());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize);
    }
    BENCHMARK(BM_Op9Compress)->Unit(benchmark::kMillisecond);

    void BM_ZlibGzipDeflate(benchmark::State& state)
    {
        const std::string& plain = Plain();
        // The same input and settings produced Gzip(), so its size plus the slack holds the whole
        // output and one Z_FINISH call is enough.
        std::string out(Gzip().size() + 65536, '\0');
        for (auto _ : state)
        {
            z_stream z{};
            deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
            z.next_in = (Bytef*)plain.data();
            z.avail_in = (uInt)plain.size();
            z.next_out = (Bytef*)out.data();
            z.avail_out = (uInt)out.size();
            deflate(&z, Z_FINISH);
            benchmark::DoNotOptimize(z.total_out);
            deflateEnd(&z);
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize);
    }
    BENCHMARK(BM_ZlibGzipDeflate)->Unit(benchmark::kMillisecond);

    void BM_Op10Decompress(benchmark::State& state)
    {
        Prepare();
        Ref<Array<uint8_t>> packed = Bytes(Gzip());
        Ref<System::IO::MemoryStream> target = New<System::IO::MemoryStream>((int32_t)kSize + 65536);
        for (auto _ : state)
        {
            target->SetLength(0);
            ResourceService::HandleHostRequest(game::BaseFun::kOpDecompressStream, Args(New<System::IO::MemoryStream>(packed), target), nullptr);
            benchmark::DoNotOptimize(target->get_Length());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize);
    }
    BENCHMARK(BM_Op10Decompress)->Unit(benchmark::kMillisecond);

    void BM_ZlibGzipInflate(benchmark::State& state)
    {
        const std::string& packed = Gzip();
        std::string out(kSize + 65536, '\0');
        for (auto _ : state)
        {
            z_stream z{};
            // 31 makes inflate expect a gzip header and check the trailer, to match what Zlib
            // wrote.
            inflateInit2(&z, 31);
            z.next_in = (Bytef*)packed.data();
            z.avail_in = (uInt)packed.size();
            z.next_out = (Bytef*)out.data();
            z.avail_out = (uInt)out.size();
            // With all the input present and room for all the output, a single Z_FINISH call
            // reaches the end of the stream.
            inflate(&z, Z_FINISH);
            benchmark::DoNotOptimize(z.total_out);
            inflateEnd(&z);
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize);
    }
    BENCHMARK(BM_ZlibGzipInflate)->Unit(benchmark::kMillisecond);

    // [SECTION] Text fields
    const char* kText = "\xe7\x8e\xa9\xe5\xae\xb6 player_42 \xe6\x88\xbf\xe9\x97\xb4 8801 \xe5\x85\xab\xe5\x9c\x88";

    void BM_EncodeDecodeText(benchmark::State& state)
    {
        Ref<System::String> text(QuoraxStringNew(kText));
        // The text has six three-byte characters and 17 ASCII ones: 23 UTF-16 units, or 12 + 17 =
        // 29 bytes in the code page, so it fits the field with its zero.
        Ref<Array<uint8_t>> field = Array<uint8_t>::New(64);
        for (auto _ : state)
        {
            ResourceService::EncodeText(field, text, false);
            benchmark::DoNotOptimize(ResourceService::DecodeText(field, false).Get());
        }
    }
    BENCHMARK(BM_EncodeDecodeText);

    void BM_IconvEncodeDecode(benchmark::State& state)
    {
        // The same conversions the managed side makes: UTF-16 to GBK into the field with its
        // zero, and back to UTF-16 up to the zero.
        Ref<System::String> text(QuoraxStringNew(kText));
        // iconv_open takes the target encoding first. UTF-16LE is named with its byte order so
        // that no byte order mark is written or expected.
        iconv_t to = iconv_open("GBK", "UTF-16LE");
        iconv_t from = iconv_open("UTF-16LE", "GBK");
        char field[64];
        char16_t back[64];
        for (auto _ : state)
        {
            // iconv advances the pointers and lowers the counts it is given, so all four are set
            // again on each pass.
            char* in = (char*)text->Chars();
            size_t inLeft = (size_t)text->get_Length() * 2;
            char* out = field;
            // Keeps one byte back for the zero, which leaves room for 63 bytes of text.
            size_t outLeft = sizeof(field) - 1;
            iconv(to, &in, &inLeft, &out, &outLeft);
            *out = 0;
            char* in2 = field;
            // Neither byte of a two-byte GBK character is zero, so strlen stops at the terminator
            // and not inside a character.
            size_t in2Left = strlen(field);
            char* out2 = (char*)back;
            // At most 63 bytes come in, and each yields at most one UTF-16 unit, so 126 of these
            // 128 bytes suffice.
            size_t out2Left = sizeof(back);
            iconv(from, &in2, &in2Left, &out2, &out2Left);
            // The used bytes halved give the length in units: 46 bytes make 23. A managed string
            // is built here because DecodeText returns one too, so both sides pay for it.
            benchmark::DoNotOptimize(QuoraxStringNewUTF16(back, (int32_t)((sizeof(back) - out2Left) / 2)));
        }
        iconv_close(to);
        iconv_close(from);
    }
    BENCHMARK(BM_IconvEncodeDecode);

    int32_t DevicePlatform() { return 8; }
}

int main(int argc, char** argv)
{
    // The function goes in as an untyped address, so the compiler can't check it against the
    // managed signature in the name. The two must be changed together.
    return RunManagedBenchmarks(argc, argv, [] { QuoraxAddInternalCall("MorvaEngine.Application::get_platform()", reinterpret_cast<const void*>(&DevicePlatform)); });
}
