// Reads through the read manager against pread, on one warm file, one request at a time
// from one thread: Submit then WaitForCompletion, against a pread of the same range on an
// open descriptor. Aim at 1 MiB: at least 0.9 times the pread throughput. At 4 KiB and
// 64 KiB the time per iteration is the per-request latency (the hand-over to the reader
// thread and back included).
// Quick run: morva_asyncread_bench --benchmark_min_time=0.5
#include "Benchmarks/BenchmarkMain.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"

namespace
{
    const size_t kFileSize = 32u << 20;

    // The file system, the read manager and a warm 32 MiB file, made once per process.
    struct ReadSetup
    {
        ReadSetup()
        {
            CreateFileSystem();
            CreateAsyncReadManager();
            char pattern[] = "/tmp/morva_asyncread_bench_XXXXXX";
            root = mkdtemp(pattern);
            path = root + "/data.bin";

            std::vector<char> block(1u << 20);
            uint32_t state = 0x9E3779B9u;
            for (char& c : block)
            {
                state = state * 1664525u + 1013904223u;
                c = static_cast<char>(state >> 24);
            }
            const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            for (size_t written = 0; written < kFileSize; written += block.size())
                (void)!write(out, block.data(), block.size());
            close(out);

            descriptor = open(path.c_str(), O_RDONLY);
            for (size_t offset = 0; offset < kFileSize; offset += block.size())  // into the page cache
                (void)!pread(descriptor, block.data(), block.size(), static_cast<off_t>(offset));
        }
        ~ReadSetup()
        {
            close(descriptor);
            DestroyAsyncReadManager();
            DestroyFileSystem();
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }

        std::string root;
        std::string path;
        int descriptor = -1;
    };

    ReadSetup& Setup()
    {
        static ReadSetup setup;
        return setup;
    }

    void Pread(benchmark::State& state)
    {
        ReadSetup& setup = Setup();
        const size_t size = static_cast<size_t>(state.range(0));
        std::vector<char> buffer(size);
        size_t offset = 0;
        for (auto _ : state)
        {
            if (pread(setup.descriptor, buffer.data(), size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size))
            {
                state.SkipWithError("pread failed");
                break;
            }
            benchmark::DoNotOptimize(buffer.data());
            offset = offset + size < kFileSize ? offset + size : 0;
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    }

    // The reader thread's own work without the hand-over: the engine's File on this thread.
    void FileReadAt(benchmark::State& state)
    {
        ReadSetup& setup = Setup();
        const size_t size = static_cast<size_t>(state.range(0));
        std::vector<char> buffer(size);
        File file;
        if (!file.Open(setup.path.c_str(), kFileOpenRead))
        {
            state.SkipWithError("open failed");
            return;
        }
        size_t offset = 0;
        for (auto _ : state)
        {
            if (file.ReadAt(offset, buffer.data(), size) != size)
            {
                state.SkipWithError("read failed");
                break;
            }
            benchmark::DoNotOptimize(buffer.data());
            offset = offset + size < kFileSize ? offset + size : 0;
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    }

    void AsyncRead(benchmark::State& state)
    {
        ReadSetup& setup = Setup();
        const size_t size = static_cast<size_t>(state.range(0));
        std::vector<char> buffer(size);
        FileReadRequest request;
        request.path = setup.path.c_str();
        request.buffer = buffer.data();
        request.size = size;
        size_t offset = 0;
        for (auto _ : state)
        {
            request.offset = offset;
            AsyncReadManager::Submit(request);
            AsyncReadManager::WaitForCompletion(request);
            if (request.GetStatus() != kFileReadComplete)
            {
                state.SkipWithError("read failed");
                break;
            }
            benchmark::DoNotOptimize(buffer.data());
            offset = offset + size < kFileSize ? offset + size : 0;
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    }
}

BENCHMARK(Pread)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime();
BENCHMARK(FileReadAt)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime();
BENCHMARK(AsyncRead)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->UseRealTime();

MORVA_BENCHMARK_MAIN()
