// Block compression: the engine's codecs against the libraries called directly on the same
// blobs, so the difference is the wrapper's cost. LZ4 compress and decompress of raw
// blocks; LZMA one-shot and streamed through 64 KiB windows against lzma_raw_decoder +
// lzma_code with the same decoder options. Blocks of 4 KiB to 1 MiB of mixed text and
// binary data; throughput is counted in uncompressed bytes.
#include <benchmark/benchmark.h>

#include <lz4.h>
#include <lzma.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Compression.h"

namespace
{
    typedef std::vector<uint8_t> Bytes;
    // The most output either streamed decoder may produce in one call. A 1 MiB block therefore
    // takes at least 16 calls, while a 4 KiB block fits in one window.
    const size_t kWindow = 64 * 1024;

    // Text runs, random bytes and small integer tables interleaved, as asset payloads are.
    Bytes MakeMixedData(size_t size)
    {
        static const char* const kWords[] = { "transform", "material", "mesh ", "texture", "shader", "\n",
                                              "position", "rotation", "scale", "0.5", "1.0", "name: " };
        // Seeded from the size, so a given size yields the same bytes in every run and results can
        // be compared between runs.
        std::mt19937 random(static_cast<uint32_t>(size));
        Bytes data;
        data.reserve(size);
        while (data.size() < size)
        {
            const uint32_t kind = random() % 3;
            // Runs are 16 to 2063 steps long. A step is one byte for the random and table kinds
            // but a whole word for text, so text runs come out longer in bytes.
            const size_t run = 16 + random() % 2048;
            for (size_t i = 0; i < run && data.size() < size; ++i)
            {
                if (kind == 0)
                {
                    // The size is tested for each character too, so the last word is cut short and
                    // the result has exactly the requested length. The 12 must match the number of
                    // entries in kWords.
                    for (const char* c = kWords[random() % 12]; *c != 0 && data.size() < size; ++c)
                        data.push_back(static_cast<uint8_t>(*c));
                }
                else if (kind == 1)
                    data.push_back(static_cast<uint8_t>(random()));
                else
                    data.push_back(static_cast<uint8_t>((i * 7) & 0x3F));
            }
        }
        return data;
    }

    struct Blob
    {
        Bytes data;
        Bytes lz4;
        Bytes lzma;  // 5 property bytes, then the raw stream with its end mark
    };

    // Builds a block and both compressed forms on the first request for a size and returns the
    // stored ones after that. Benchmarks call it before their timed loops, and the library may
    // enter a benchmark function several times, so the cache saves repeating the slow LZMA encode.
    // The reference stays valid as further sizes are added, since std::map does not move its
    // elements.
    const Blob& GetBlob(size_t size)
    {
        static std::map<size_t, Blob> s_Blobs;
        Blob& blob = s_Blobs[size];
        // A size just inserted has empty data, which marks it as not built yet.
        if (!blob.data.empty())
            return blob;
        blob.data = MakeMixedData(size);

        // Sized to LZ4's worst case first so that compression cannot run out of room, then cut to
        // the length actually written.
        blob.lz4.resize(LZ4_compressBound(static_cast<int>(size)));
        blob.lz4.resize(LZ4_compress_default(reinterpret_cast<const char*>(blob.data.data()),
                                             reinterpret_cast<char*>(blob.lz4.data()), static_cast<int>(size),
                                             static_cast<int>(blob.lz4.size())));

        lzma_options_lzma options;
        lzma_lzma_preset(&options, 6);
        // liblzma finds the end of a filter chain by the LZMA_VLI_UNKNOWN entry, so the array
        // needs it even for a single filter.
        const lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
        // Room for incompressible data as well: 4096 bytes of input get 4096 + 2048 + 1024 = 7168.
        // The encoder below is called just once and must finish within it.
        blob.lzma.resize(size + size / 2 + 1024);
        lzma_properties_encode(filters, blob.lzma.data());
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
            abort();
        stream.next_in = blob.data.data();
        stream.avail_in = size;
        // The properties take the first 5 bytes, so the raw stream starts after them; the direct
        // decoders skip the same 5.
        stream.next_out = blob.lzma.data() + 5;
        stream.avail_out = blob.lzma.size() - 5;
        // Any result other than LZMA_STREAM_END, including LZMA_OK for a stream still unfinished,
        // would leave a broken blob for every later benchmark, so the program stops.
        if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END)
            abort();
        // total_out counts the raw stream alone, hence the 5 added back.
        blob.lzma.resize(5 + stream.total_out);
        lzma_end(&stream);
        return blob;
    }

    // Called after the timed loop, so the comparison costs no measured time and covers the output
    // of the last pass. The size is compared first, which keeps memcmp within both buffers when a
    // decoder reports a wrong length.
    void CheckOutput(benchmark::State& state, const Bytes& expected, const uint8_t* produced, size_t size)
    {
        if (size != expected.size() || memcmp(produced, expected.data(), size) != 0)
            state.SkipWithError("wrong output");
    }

    void Finish(benchmark::State& state, size_t size)
    {
        // For example, 100 passes over a 4096-byte block report 409600 bytes. Both factors are
        // widened first so that the product is formed in 64 bits.
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    }

    // [SECTION] LZ4
    void BM_Lz4Compressor(benchmark::State& state)
    {
        const Blob& blob = GetBlob(static_cast<size_t>(state.range(0)));
        // Created once outside the loop, so the timing covers the Compress call and not the
        // construction of the codec.
        ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemFile);
        Bytes out(compressor->GetMaxCompressedSize(blob.data.size()));
        for (auto _ : state)
        {
            // Goes in as the room available in out and is passed as a variable the call can
            // change, so it is set again for each pass.
            size_t written = out.size();
            benchmark::DoNotOptimize(compressor->Compress(blob.data.data(), blob.data.size(), out.data(), written));
            benchmark::DoNotOptimize(written);
            // Makes the compiler assume that the output buffer is read, so the writes to it cannot
            // be dropped.
            benchmark::ClobberMemory();
        }
        // Deleted under the same memory label it was created with.
        MORVA_DELETE(compressor, kMemFile);
        Finish(state, blob.data.size());
    }

    void BM_Lz4CompressDirect(benchmark::State& state)
    {
        const Blob& blob = GetBlob(static_cast<size_t>(state.range(0)));
        // The same worst-case room as the blob was built with, allocated once and overwritten by
        // each pass.
        Bytes out(LZ4_compressBound(static_cast<int>(blob.data.size())));
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(LZ4_compress_default(reinterpret_cast<const char*>(blob.data.data()),
                                                          reinterpret_cast<char*>(out.data()),
                                                          static_cast<int>(blob.data.size()), static_cast<int>(out.size())));
            benchmark::ClobberMemory();
        }
        Finish(state, blob.data.size());
    }

    void BM_Lz4Decompressor(benchmark::State& state)
    {
        const Blob& blob = GetBlob(static_cast<size_t>(state.range(0)));
        IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, kMemFile);
        Bytes out(blob.data.size());
        size_t produced = 0;
        for (auto _ : state)
        {
            size_t sourceSize = blob.lz4.size();
            // Set to the full room before the call and read afterwards as the number of bytes
            // produced; it is declared outside the loop so that CheckOutput can see the last
            // value.
            produced = out.size();
            benchmark::DoNotOptimize(decompressor->Decompress(blob.lz4.data(), sourceSize, out.data(), produced));
            benchmark::ClobberMemory();
        }
        CheckOutput(state, blob.data, out.data(), produced);
        MORVA_DELETE(decompressor, kMemFile);
        Finish(state, blob.data.size());
    }

    void BM_Lz4DecompressDirect(benchmark::State& state)
    {
        const Blob& blob = GetBlob(static_cast<size_t>(state.range(0)));
        Bytes out(blob.data.size());
        int produced = 0;
        for (auto _ : state)
        {
            produced = LZ4_decompress_safe(reinterpret_cast<const char*>(blob.lz4.data()), reinterpret_cast<char*>(out.data()),
                                           static_cast<int>(blob.lz4.size()), static_cast<int>(out.size()));
            benchmark::DoNotOptimize(produced);
            benchmark::ClobberMemory();
        }
        // LZ4_decompress_safe returns a negative number on bad input. The cast turns that into a
        // huge size, which fails the size test in CheckOutput and is reported as wrong output.
        CheckOutput(state, blob.data, out.data(), static_cast<size_t>(produced));
        Finish(state, blob.data.size());
    }

    // [SECTION] LZMA
    void BM_LzmaDecompressor(benchmark::State& state)
    {
        const Blob& blob = GetBlob(static_cast<size_t>(state.range(0)));
        IDecompressor* decompressor = CreateDecompressor(kCompressionLzma, kMemFile);
        Bytes out(blob.data.size());
        size_t produced = 0;
        for (auto _ : state)
        {
            size_t sourceSize = blob.lzma.size();
            produced = out.size();
            // The wrapper is given the whole blob with its 5 property bytes, so reading them is
            // part of its time; the direct version decodes them once before its loop.
            benchmark::DoNotOptimize(decompressor->Decompress(blob.lzma.data(), sourceSize, out.data(), produced));
            benchmark::ClobberMemory();
        }
        CheckOutput(state, blob.data, out.data(), produced);
        MORVA_DELETE(decompressor, kMemFile);
        Finish(state, blob.data.size());
    }

    // The direct decoder gets what the wrapper's one-shot decode uses: the block's options
    // with the window capped at the destination (at least 4 KiB).
    lzma_options_lzma DirectOptions(const Blob& blob, bool oneShot)
    {
        lzma_filter filter = { LZMA_FILTER_LZMA1, nullptr };
        if (lzma_properties_decode(&filter, nullptr, blob.lzma.data(), 5) != LZMA_OK)
            abort();
        // Copied before the free below, because liblzma allocated the structure and leaves it to
        // the caller. No allocator was passed, so plain free is the matching call.
        lzma_options_lzma options = *static_cast<lzma_options_lzma*>(filter.options);
        free(filter.options);
        // A match cannot reach back past the start of the output, so a window as large as the
        // whole block is enough. The preset's 8 MiB dictionary becomes 64 KiB for a 64 KiB block
        // and 4096 for a 4 KiB one. Streamed decoding passes false and keeps the full size.
        const size_t window = blob.data.size() > 4096 ? blob.data.size() : 4096;
        if (oneShot && options.dict_size > window)
            options.dict_size = static_cast<uint32_t>(window);
        return options;
    }

    void BM_LzmaOneShotDirect(benchmark::State& state)
    {
        const Blob& blob = GetBlob(static_cast<size_t>(state.range(0)));
        lzma_options_lzma options = DirectOptions(blob, true);
        const lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
        Bytes out(blob.data.size());
        size_t produced = 0;
        for (auto _ : state)
        {
            // A decoder that has reached the end mark is finished, so each pass sets up a new one,
            // and that set-up is part of the measured time.
            lzma_stream stream = LZMA_STREAM_INIT;
            if (lzma_raw_decoder(&stream, filters) != LZMA_OK)
                abort();
            stream.next_in = blob.lzma.data() + 5;
            stream.avail_in = blob.lzma.size() - 5;
            stream.next_out = out.data();
            stream.avail_out = out.size();
            // Input and output are both offered whole, so one call is meant to decode everything.
            // Its result is not tested here; a short or wrong decode shows up in CheckOutput
            // through total_out.
            benchmark::DoNotOptimize(lzma_code(&stream, LZMA_RUN));
            produced = static_cast<size_t>(stream.total_out);
            lzma_end(&stream);
            benchmark::ClobberMemory();
        }
        CheckOutput(state, blob.data, out.data(), produced);
        Finish(state, blob.data.size());
    }

    void BM_LzmaDecompressorStreamed(benchmark::State& state)
    {
        const Blob& blob = GetBlob(static_cast<size_t>(state.range(0)));
        IDecompressor* decompressor = CreateDecompressor(kCompressionLzma, kMemFile);
        Bytes out(blob.data.size());
        size_t total = 0;
        for (auto _ : state)
        {
            // The context holds the progress of one stream, so it is created and destroyed in each
            // pass, as the direct version does with its lzma_stream.
            DecompressionStreamContext* context = nullptr;
            decompressor->CreateStreamContext(context);
            size_t position = 0;
            total = 0;
            int status = 0;
            while (status != kDecompressionStatusFinishedWithMark)
            {
                // Both sizes go in as what is available and come back as what was used, so they
                // are worked out anew for each call. With 128 KiB of output and calls that fill
                // their room, the room is 65536, 65536 and then 0, the last call being left with
                // just the end mark to read.
                size_t consumed = blob.lzma.size() - position;
                size_t produced = out.size() - total < kWindow ? out.size() - total : kWindow;
                // Leaves the loop on a failed call, and also when a call neither reads nor writes
                // anything, since the status would then never change and the loop would not end.
                // Output that stopped short is caught by CheckOutput.
                if (!decompressor->DecompressStream(context, blob.lzma.data() + position, consumed, out.data() + total,
                                                    produced, kDecompressionFinishAny, &status) ||
                    (consumed == 0 && produced == 0))
                    break;
                position += consumed;
                total += produced;
            }
            decompressor->DestroyStreamContext(context);
            benchmark::ClobberMemory();
        }
        CheckOutput(state, blob.data, out.data(), total);
        MORVA_DELETE(decompressor, kMemFile);
        Finish(state, blob.data.size());
    }

    void BM_LzmaStreamedDirect(benchmark::State& state)
    {
        const Blob& blob = GetBlob(static_cast<size_t>(state.range(0)));
        lzma_options_lzma options = DirectOptions(blob, false);
        const lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
        Bytes out(blob.data.size());
        size_t total = 0;
        for (auto _ : state)
        {
            lzma_stream stream = LZMA_STREAM_INIT;
            if (lzma_raw_decoder(&stream, filters) != LZMA_OK)
                abort();
            stream.next_in = blob.lzma.data() + 5;
            stream.avail_in = blob.lzma.size() - 5;
            lzma_ret ret = LZMA_OK;
            // liblzma advances next_in and avail_in itself, so only the output window is renewed.
            // The loop ends at LZMA_STREAM_END or at an error; repeated calls without progress
            // give LZMA_BUF_ERROR, so input that ends early cannot keep it going.
            while (ret == LZMA_OK)
            {
                const size_t done = static_cast<size_t>(stream.total_out);
                stream.next_out = out.data() + done;
                // The last window is cut to what is left of out, so the decoder cannot write past
                // the block.
                stream.avail_out = out.size() - done < kWindow ? out.size() - done : kWindow;
                ret = lzma_code(&stream, LZMA_RUN);
            }
            total = static_cast<size_t>(stream.total_out);
            lzma_end(&stream);
            benchmark::ClobberMemory();
        }
        CheckOutput(state, blob.data, out.data(), total);
        Finish(state, blob.data.size());
    }

    void BlockSizes(benchmark::internal::Benchmark* b)
    {
        // 4096, 65536, 131072 and 1048576 bytes. Each becomes the argument that a benchmark reads
        // with state.range(0) and passes to GetBlob.
        for (int64_t size : { 4 << 10, 64 << 10, 128 << 10, 1 << 20 })
            b->Arg(size);
    }
}

// Each wrapper is registered just before its direct counterpart, so the two stand together in the
// report. Eight benchmarks with four sizes each make 32 runs.
BENCHMARK(BM_Lz4Compressor)->Apply(BlockSizes);
BENCHMARK(BM_Lz4CompressDirect)->Apply(BlockSizes);
BENCHMARK(BM_Lz4Decompressor)->Apply(BlockSizes);
BENCHMARK(BM_Lz4DecompressDirect)->Apply(BlockSizes);
BENCHMARK(BM_LzmaDecompressor)->Apply(BlockSizes);
BENCHMARK(BM_LzmaOneShotDirect)->Apply(BlockSizes);
BENCHMARK(BM_LzmaDecompressorStreamed)->Apply(BlockSizes);
BENCHMARK(BM_LzmaStreamedDirect)->Apply(BlockSizes);

// The registrations above happen during static initialisation, before this main runs. It attaches
// the memory manager first, ahead of the benchmarks that create codecs under a memory label.
MORVA_BENCHMARK_MAIN()
