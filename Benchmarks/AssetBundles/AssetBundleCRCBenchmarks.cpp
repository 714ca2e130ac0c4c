// The CRC pass of a bundle load against the codecs called directly: a 64 MiB bundle of
// 131072-byte LZ4 blocks, its CRC computed through ArchiveStorageReader
// (ComputeArchiveDataCRC: reads of whole blocks), against LZ4_decompress_safe of the same
// blocks in memory followed by zlib's crc32 over each (aim: at least 0.9 of its
// throughput). Compare the bytes_per_second counters of the pair.
#include <benchmark/benchmark.h>

#include <lz4.h>
#include <stdlib.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Tests/ArchiveTestBuilder.h"
#include "Benchmarks/BenchmarkMain.h"

namespace
{
    // 64 MiB is 67,108,864 bytes, which divides into exactly 512 blocks of kBlockSize, and it fits
    // the 32-bit length that zlib's crc32 takes.
    const size_t kDataSize = 64u << 20;
    const uint32_t kBlockSize = 131072;

    // Holds the same data twice, as a bundle on disk and as separately compressed blocks in
    // memory, with one expected CRC, so both benchmarks are checked against the same value.
    struct Bundle
    {
        Bundle()
        {
            if (GetFileSystem() == nullptr)
                CreateFileSystem();
            char pattern[] = "/tmp/morva_bundle_crc_bench_XXXXXX";
            // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a
            // string literal.
            root = mkdtemp(pattern);
            const std::string data = archivetest::CompressibleData(kDataSize, 5);
            archivetest::CurrentArchive archive =
                archivetest::MakeCurrent({{"CAB-big", data, 4}}, kBlockSize, kCompressionLz4);
            for (const archivetest::BlockSpec& block : archive.blocks)
                blocks.push_back(archivetest::CompressLz4(block.data));
            path = root + "/big.bundle";
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before a reader opens it.
            std::ofstream(path, std::ios::binary) << archivetest::BuildCurrent(archive).bytes;
            // Taken over the uncompressed bytes in one call; a CRC carried from block to block in
            // order ends at the same value.
            expected = (uint32_t)crc32(0, reinterpret_cast<const Bytef*>(data.data()), (uInt)data.size());
        }
        ~Bundle()
        {
            // With an error_code, remove_all reports a failed removal there instead of throwing
            // out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }

        std::string root, path;
        std::vector<std::string> blocks;
        uint32_t expected = 0;
    };

    // Built on the first call and shared by both benchmarks; each calls it ahead of its loop, so
    // the compression and file writing are not timed.
    Bundle& Files()
    {
        static Bundle bundle;
        return bundle;
    }

    void BM_BundleCRCPass(benchmark::State& state)
    {
        const Bundle& files = Files();
        ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
        // After a skip raised here the loop below runs no iterations, and control still reaches
        // the close and release at the end.
        if (reader->Open(files.path.c_str(), 0) != 0)
            state.SkipWithError("the bundle did not open");
        for (auto _ : state)
        {
            uint32_t crc = 0;
            if (!ComputeArchiveDataCRC(*reader, crc) || crc != files.expected)
                state.SkipWithError("wrong CRC");
            benchmark::DoNotOptimize(crc);
        }
        // Counts uncompressed bytes, as the direct benchmark does, so the two rates compare.
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
        reader->CloseStorage();
        reader->Release(kMemFile);
    }
    BENCHMARK(BM_BundleCRCPass)->Unit(benchmark::kMillisecond)->UseRealTime();

    void BM_DirectLz4AndCrc32(benchmark::State& state)
    {
        // Built before the timing starts, as in the pass's benchmark.
        const Bundle& files = Files();
        // One block's worth of output, overwritten by each block in turn.
        std::vector<char> buffer(kBlockSize);
        for (auto _ : state)
        {
            uLong crc = crc32(0, nullptr, 0);
            for (const std::string& block : files.blocks)
            {
                const int produced =
                    LZ4_decompress_safe(block.data(), buffer.data(), int(block.size()), int(buffer.size()));
                if (produced <= 0)
                    state.SkipWithError("LZ4 failed");
                // Feeds in the running CRC and only the bytes produced, so after the last block it
                // covers the whole data.
                crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), (uInt)produced);
            }
            // uLong can be 64 bits wide, while the expected CRC is kept in 32.
            if ((uint32_t)crc != files.expected)
                state.SkipWithError("wrong CRC");
            benchmark::DoNotOptimize(crc);
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
    }
    BENCHMARK(BM_DirectLz4AndCrc32)->Unit(benchmark::kMillisecond)->UseRealTime();
}

MORVA_BENCHMARK_MAIN()
