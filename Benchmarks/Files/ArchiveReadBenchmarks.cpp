// Reading archives through ArchiveStorageReader against the codecs called directly:
//   - 64 MiB of compressible data in 131072-byte LZ4 blocks, read front to back in 1 MiB
//     requests from a file, against LZ4_decompress_safe on the same blocks in memory (aim:
//     at least 0.9 of its throughput); both also with 4 threads on disjoint quarters;
//   - one streamed LZMA block read in 64 KiB requests, against liblzma's raw decoder on
//     the same stream decoding into a 64 KiB window (aim: at least 0.9).
// Compare the bytes_per_second counters of each pair.
#include <benchmark/benchmark.h>

#include <lz4.h>
#include <lzma.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Tests/ArchiveTestBuilder.h"

namespace
{
    // Measures what ArchiveStorageReader adds to the cost of decompression. Files() builds both
    // archives once in a temporary directory and also keeps the compressed data in memory for the
    // direct benchmarks. The reader benchmarks open an archive and read it by position, while the
    // direct ones hand the stored bytes to LZ4 or liblzma. Both sides check how much was produced
    // and count uncompressed bytes, which makes their rates comparable. In the LZ4 reader
    // benchmark, thread 0 opens the shared reader before the timed loop and releases it
    // afterwards.
    const size_t kLz4DataSize = 64u << 20;
    // The sizes divide evenly, and the loops rely on it: 64 MiB makes 512 blocks, a 1 MiB request
    // covers 8 of them, and each of 4 threads gets 128 blocks or 16 requests.
    const uint32_t kLz4BlockSize = 131072;
    const size_t kLz4Request = 1u << 20;
    const size_t kLzmaDataSize = 16u << 20;
    const size_t kLzmaRequest = 64u << 10;

    struct ArchiveFiles
    {
        ArchiveFiles()
        {
            if (GetFileSystem() == nullptr)
                CreateFileSystem();
            // A writable array, because mkdtemp replaces the six X characters in place.
            char pattern[] = "/tmp/morva_archive_bench_XXXXXX";
            root = mkdtemp(pattern);

            const std::string lz4Data = archivetest::CompressibleData(kLz4DataSize, 7);
            archivetest::CurrentArchive lz4 = archivetest::MakeCurrent({ { "data", lz4Data, 0 } }, kLz4BlockSize, kCompressionLz4);
            // Each block is compressed on its own, so the direct benchmark can decode any of them
            // without its neighbours and threads can start at any index.
            for (const archivetest::BlockSpec& block : lz4.blocks)
                lz4Blocks.push_back(archivetest::CompressLz4(block.data));
            lz4Path = Write("lz4.archive", archivetest::BuildCurrent(lz4).bytes);

            const std::string lzmaData = archivetest::CompressibleData(kLzmaDataSize, 8);
            // The block size equals the data size, so the whole 16 MiB goes into a single block.
            archivetest::CurrentArchive lzma =
                archivetest::MakeCurrent({ { "data", lzmaData, 0 } }, uint32_t(kLzmaDataSize), kCompressionLzma, true);
            lzmaStream = archivetest::CompressLzma(lzmaData, 1 << 20);
            lzmaPath = Write("lzma.archive", archivetest::BuildCurrent(lzma).bytes);
        }
        ~ArchiveFiles()
        {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
        std::string Write(const char* name, const std::string& bytes)
        {
            const std::string path = root + "/" + name;
            // The temporary stream is closed at the end of this statement, so the bytes are
            // written out before the path is returned and opened.
            std::ofstream(path, std::ios::binary) << bytes;
            return path;
        }

        std::string root, lz4Path, lzmaPath;
        std::vector<std::string> lz4Blocks;
        std::string lzmaStream;  // the block's stored bytes: 5 property bytes, then the stream
    };

    ArchiveFiles& Files()
    {
        static ArchiveFiles files;
        return files;
    }

    // Hands back the reader even when opening fails, since SkipWithError only marks the run and
    // does not leave the function. The caller owns the result and must end with CloseStorage and
    // then Release, using the label it was allocated with.
    ArchiveStorageReader* OpenReader(const std::string& path, benchmark::State& state)
    {
        ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
        if (reader->Open(path.c_str(), 0) != 0)
            state.SkipWithError("the archive did not open");
        return reader;
    }

    // One reader per thread count, shared by the benchmark's threads.
    ArchiveStorageReader* s_SharedReader = nullptr;

    // [SECTION] LZ4 blocks

    void BM_ArchiveReaderLz4(benchmark::State& state)
    {
        // The other threads may touch the pointer only inside the timed loop: the library makes
        // all threads wait for each other at the loop's start, so this assignment is done by then.
        if (state.thread_index() == 0)
            s_SharedReader = OpenReader(Files().lz4Path, state);
        // Each thread reads its own part of the data space, front to back.
        const uint64_t part = kLz4DataSize / state.threads();
        // With 4 threads a part is 16 MiB and thread 2 begins at 32 MiB. A part has to be a
        // multiple of kLz4Request, or its last request would run into the next thread's range.
        const uint64_t begin = part * state.thread_index();
        std::vector<char> buffer(kLz4Request);
        for (auto _ : state)
        {
            for (uint64_t at = begin; at < begin + part; at += kLz4Request)
            {
                uint64_t read = 0;
                if (!s_SharedReader->Read(at, kLz4Request, buffer.data(), &read) || read != kLz4Request)
                    state.SkipWithError("short read");
            }
            benchmark::DoNotOptimize(buffer.data());
        }
        // Each thread reports just its own part; the library adds up the threads, so 4 times 16
        // MiB counts as the full 64 MiB.
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(part));
        // The threads also wait for each other when the loop ends, so none is still reading when
        // the reader is closed here.
        if (state.thread_index() == 0)
        {
            s_SharedReader->CloseStorage();
            s_SharedReader->Release(kMemFile);
            s_SharedReader = nullptr;
        }
    }
    // Wall-clock time is used so that the runs with 1 and 4 threads show the real gain in
    // throughput.
    BENCHMARK(BM_ArchiveReaderLz4)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(4);

    void BM_DirectLz4(benchmark::State& state)
    {
        const std::vector<std::string>& blocks = Files().lz4Blocks;
        // Each thread takes a contiguous run of blocks: with 4 threads, thread 1 decodes blocks
        // 128 to 255.
        const size_t perThread = blocks.size() / state.threads();
        const size_t first = perThread * state.thread_index();
        // Decoded straight into the request-sized destination, as a caller would receive it.
        std::vector<char> buffer(kLz4Request);
        for (auto _ : state)
        {
            size_t offset = 0;
            for (size_t i = first; i < first + perThread; ++i)
            {
                // The capacity passed is one block, and the highest offset is 917504, where
                // exactly 131072 bytes of the buffer remain.
                const int produced = LZ4_decompress_safe(blocks[i].data(), buffer.data() + offset, int(blocks[i].size()),
                                                         int(kLz4BlockSize));
                if (produced != int(kLz4BlockSize))
                    state.SkipWithError("bad block");
                // Eight blocks fill the buffer, then the offset returns to 0 and the next eight
                // overwrite it, as successive requests do on the reader side.
                offset = (offset + kLz4BlockSize) % kLz4Request;
            }
            benchmark::DoNotOptimize(buffer.data());
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(perThread) * kLz4BlockSize);
    }
    BENCHMARK(BM_DirectLz4)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(4);

    // [SECTION] A streamed LZMA block

    void BM_ArchiveReaderStreamedLzma(benchmark::State& state)
    {
        ArchiveStorageReader* reader = OpenReader(Files().lzmaPath, state);
        std::vector<char> buffer(kLzmaRequest);
        for (auto _ : state)
        {
            // Each pass goes back to offset 0 and then moves strictly forward. LZMA can only be
            // decoded from the start of its stream, so the order of the requests matters for the
            // cost.
            for (uint64_t at = 0; at < kLzmaDataSize; at += kLzmaRequest)
            {
                uint64_t read = 0;
                if (!reader->Read(at, kLzmaRequest, buffer.data(), &read) || read != kLzmaRequest)
                    state.SkipWithError("short read");
            }
            benchmark::DoNotOptimize(buffer.data());
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLzmaDataSize));
        reader->CloseStorage();
        reader->Release(kMemFile);
    }
    BENCHMARK(BM_ArchiveReaderStreamedLzma)->Unit(benchmark::kMillisecond);

    void BM_DirectLzmaRawDecoder(benchmark::State& state)
    {
        const std::string& stored = Files().lzmaStream;
        std::vector<uint8_t> window(kLzmaRequest);
        for (auto _ : state)
        {
            lzma_filter filter = { LZMA_FILTER_LZMA1, nullptr };
            // Turns the 5 property bytes into decoder options. With a null allocator liblzma
            // allocates them with malloc, so they belong to this function and are released with
            // free below.
            lzma_properties_decode(&filter, nullptr, reinterpret_cast<const uint8_t*>(stored.data()), 5);
            // liblzma reads a filter chain up to an entry with the id LZMA_VLI_UNKNOWN, so the
            // second element is required.
            const lzma_filter filters[2] = { filter, { LZMA_VLI_UNKNOWN, nullptr } };
            lzma_stream stream = LZMA_STREAM_INIT;
            if (lzma_raw_decoder(&stream, filters) != LZMA_OK)
                state.SkipWithError("decoder");
            // A raw decoder expects no header, so the input starts after the property bytes
            // already used above.
            stream.next_in = reinterpret_cast<const uint8_t*>(stored.data()) + 5;
            stream.avail_in = stored.size() - 5;
            size_t total = 0;
            // The end is found by counting output: 256 full windows of 65536 bytes make the 16
            // MiB. A return code other than LZMA_OK or LZMA_STREAM_END leaves early, and the short
            // total is then reported as an error.
            while (total < kLzmaDataSize)
            {
                // The same 64 KiB window is overwritten in each round, so the output takes no more
                // memory than the reader benchmark's request buffer.
                stream.next_out = window.data();
                stream.avail_out = window.size();
                const lzma_ret ret = lzma_code(&stream, LZMA_RUN);
                total += window.size() - stream.avail_out;
                if (ret != LZMA_OK && ret != LZMA_STREAM_END)
                    break;
                benchmark::DoNotOptimize(window.data());
            }
            if (total != kLzmaDataSize)
                state.SkipWithError("short stream");
            // Frees the decoder's own memory but not the filter options, which need the separate
            // free. Both happen in each iteration, because each builds a new decoder.
            lzma_end(&stream);
            free(filter.options);
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLzmaDataSize));
    }
    BENCHMARK(BM_DirectLzmaRawDecoder)->Unit(benchmark::kMillisecond);
}
