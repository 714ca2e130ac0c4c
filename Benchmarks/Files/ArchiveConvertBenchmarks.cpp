// Converting a download with ArchiveStorageConverter against the codecs in a plain loop:
//   - a 128 MiB "MorvaWeb" LZMA archive fed in 64 KiB pieces to a threaded converter that
//     rewrites it as LZ4 chunks of 131072 bytes (the asset cache's form), against liblzma
//     decoding the same stream plus LZ4_compress_default of each 131072-byte chunk (aim: at
//     least 0.8 of its throughput);
//   - while converting, the ring's blocks once the output is open (counter ring_blocks,
//     against ring_limit) and the growth of the File label's allocator over its level at
//     the start (file_growth, against file_bound: the ring's limit, one reader cache entry
//     with its decoder as liblzma sizes it, one chunk twice: the converter's and the
//     writer's buffer, and the writer's block records, which it keeps for the blocks info).
// Compare the bytes_per_second counters of the pair.
#include <benchmark/benchmark.h>

#include <lz4.h>
#include <lzma.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Tests/ArchiveTestBuilder.h"

namespace
{
    const size_t kDataSize = 128u << 20;
    const size_t kPiece = 64u << 10;
    const uint32_t kChunk = 131072;
    const uint32_t kDictionary = 1u << 20;

    struct WebArchive
    {
        WebArchive()
        {
            if (GetFileSystem() == nullptr)
                CreateFileSystem();
            char pattern[] = "/tmp/morva_convert_bench_XXXXXX";
            root = mkdtemp(pattern);
            archivetest::LegacyStream stream;
            stream.formatVersion = 5;
            stream.dictionarySize = kDictionary;
            stream.files = { { "CAB-big/CAB-big", archivetest::CompressibleData(kDataSize, 11), 4 } };
            bytes = archivetest::BuildLegacyStream(stream);
            dataSpace = archivetest::LegacyDataSpace(stream.files).size();
            // The stream as liblzma reads it: the ".lzma alone" form at the legacy data start.
            ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
            if (reader->ReadHeader(CreateBufferFileEntry(kMemFile, kFileOpenRead, bytes.data(), bytes.size(), false), 0) == 0)
            {
                const uint64_t length = reader->GetBlocks()[0].compressedSize + (reader->GetSkipWebLength() ? 8 : 0);
                alone = bytes.substr(reader->GetDataStart(), length);
                reader->CloseStorage();
            }
            reader->Release(kMemFile);
        }
        ~WebArchive()
        {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }

        std::string root;
        std::string bytes;
        std::string alone;
        uint64_t dataSpace = 0;
    };

    WebArchive& Archive()
    {
        static WebArchive archive;
        return archive;
    }

    // What liblzma's decoder of the archive's stream holds, its dictionary included.
    uint64_t LzmaDecoderMemory()
    {
        lzma_stream stream = LZMA_STREAM_INIT;
        const std::string& alone = Archive().alone;
        if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK)
            return 0;
        // The decoder takes its size from the properties and dictionary fields.
        uint8_t out[16];
        stream.next_in = reinterpret_cast<const uint8_t*>(alone.data());
        stream.avail_in = std::min<size_t>(alone.size(), 13);
        stream.next_out = out;
        stream.avail_out = sizeof(out);
        const uint64_t memory = lzma_code(&stream, LZMA_RUN) == LZMA_OK ? lzma_memusage(&stream) : 0;
        lzma_end(&stream);
        return memory;
    }

    class CacheListener : public IArchiveStorageConverterListener
    {
    public:
        explicit CacheListener(std::string path) : m_Path(std::move(path)) {}
        bool CreateOutput(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
        {
            return converter.OpenOutput(m_Path.c_str(), kCompressionLz4, kChunk);
        }
        bool DirectoryParsed(ArchiveStorageConverter&, ArchiveStorageReader&) override { return true; }

    private:
        std::string m_Path;
    };

    void BM_ConvertWebLzmaToLz4Threaded(benchmark::State& state)
    {
        const WebArchive& archive = Archive();
        const std::string output = archive.root + "/__data";
        BaseAllocator* fileAllocator = GetMemoryManager().GetAllocatorForLabel(kMemFile);
        uint32_t mostBlocks = 0, limit = 0;
        size_t mostGrowth = 0;
        for (auto _ : state)
        {
            CacheListener listener(output);
            const size_t before = fileAllocator->GetUsedBytes();
            const size_t peakBefore = fileAllocator->GetPeakUsedBytes();
            std::atomic<bool> sampling{ true };
            std::atomic<size_t> most{ 0 };
            std::thread sampler([&] {
                while (sampling.load(std::memory_order_relaxed))
                {
                    const size_t used = fileAllocator->GetUsedBytes();
                    if (used > before && used - before > most.load(std::memory_order_relaxed))
                        most.store(used - before, std::memory_order_relaxed);
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
            });
            {
                ArchiveStorageConverter converter(&listener, true);
                // The header arrives first, as in a download.
                converter.Feed(archive.bytes.data(), kPiece);
                while (!converter.IsOutputOpen())
                    std::this_thread::yield();
                limit = converter.GetRingBlockLimit();
                for (size_t at = kPiece; at < archive.bytes.size(); at += kPiece)
                {
                    if (converter.Feed(archive.bytes.data() + at, std::min(kPiece, archive.bytes.size() - at)) != 0)
                        state.SkipWithError("the converter failed");
                    mostBlocks = std::max(mostBlocks, converter.GetRingAllocatedBlocks());
                }
                if (!converter.Finish(nullptr))
                    state.SkipWithError("the conversion did not finish");
            }
            sampling = false;
            sampler.join();
            // A new peak of the label is the exact one; else only the samples tell.
            const size_t peakAfter = fileAllocator->GetPeakUsedBytes();
            const size_t growth = peakAfter > peakBefore ? peakAfter - before : most.load();
            mostGrowth = std::max(mostGrowth, std::max(growth, most.load()));
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.dataSpace));
        state.counters["ring_blocks"] = mostBlocks;
        state.counters["ring_limit"] = limit;
        state.counters["file_growth"] = double(mostGrowth);
        // Ring, one reader cache entry (window, input and the decoder with its dictionary),
        // the converter's and the writer's chunk, and the block records (the array doubles
        // its capacity, and while it grows holds its old and its new storage at once).
        const double cache = 65536.0 + 65536.0 + double(LzmaDecoderMemory());
        const uint64_t capacity = std::bit_ceil((archive.dataSpace + kChunk - 1) / kChunk);
        const double records = double(capacity + capacity / 2) * double(sizeof(ArchiveBlock));
        state.counters["file_bound"] = double(limit) * 32768.0 + cache + 2.0 * kChunk + records;
        state.counters["decoder_memory"] = double(LzmaDecoderMemory());
    }
    BENCHMARK(BM_ConvertWebLzmaToLz4Threaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

    void BM_LzmaDecodeThenLz4Chunks(benchmark::State& state)
    {
        const WebArchive& archive = Archive();
        std::vector<char> chunk(kChunk), compressed(kChunk);
        for (auto _ : state)
        {
            lzma_stream stream = LZMA_STREAM_INIT;
            if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK)
                state.SkipWithError("decoder");
            stream.next_in = reinterpret_cast<const uint8_t*>(archive.alone.data());
            stream.avail_in = archive.alone.size();
            uint64_t total = 0;
            lzma_ret ret = LZMA_OK;
            while (ret == LZMA_OK)
            {
                stream.next_out = reinterpret_cast<uint8_t*>(chunk.data());
                stream.avail_out = chunk.size();
                ret = lzma_code(&stream, LZMA_RUN);
                const size_t produced = chunk.size() - stream.avail_out;
                if (produced == 0)
                    break;
                // As the writer does: no room beyond the input, a chunk that does not shrink is stored.
                const int size = LZ4_compress_default(chunk.data(), compressed.data(), int(produced), int(produced));
                benchmark::DoNotOptimize(size);
                total += produced;
            }
            lzma_end(&stream);
            if (total != archive.dataSpace)
                state.SkipWithError("short stream");
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.dataSpace));
    }
    BENCHMARK(BM_LzmaDecodeThenLz4Chunks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}
