// The platform back end's byte-range loading: a 64 MiB range of a file served through the
// loader's resource-loading delegate (pooled 128 KiB buffers handed over without a copy, given
// back when the request goes) beside pread into one reused buffer of the same size. Aim: the
// delegate at least 0.8 times pread's throughput. The pool's acquire and release beside
// malloc and free of the same 16-byte aligned 128 KiB buffer, reported only.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Platform/Media/Media.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Video/Platform/AVFoundationMediaLoader.h"
#include "Runtime/Video/Platform/MediaBufferPool.h"

namespace platform_video_benchmarks
{
constexpr int64_t kRangeBytes = 64 << 20;
constexpr int64_t kRangeOffset = 4096;

std::string s_RangeFile;

void RemoveRangeFile()
{
    unlink(s_RangeFile.c_str());
}

// The file (filler, then the range), written once and removed at exit.
const std::string& RangeFile()
{
    if (!s_RangeFile.empty())
        return s_RangeFile;
    char name[] = "/tmp/morva_range_bench_XXXXXX";
    const int fd = mkstemp(name);
    std::vector<uint8_t> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (uint8_t)(i * 31 + 7);
    for (int64_t written = 0; fd >= 0 && written < kRangeOffset + kRangeBytes; written += (int64_t)block.size())
        if (write(fd, block.data(), block.size()) != (ssize_t)block.size())
            break;
    if (fd >= 0)
        close(fd);
    s_RangeFile = name;
    atexit(&RemoveRangeFile);
    return s_RangeFile;
}

void BM_ServeRangeThroughDelegate64MiB(benchmark::State& state)
{
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    // A loader of its own: opened on the range, its key load never run, so the tracks stay
    // unknown and each request gets up to 8 MiB.
    AVFoundationMediaLoader* loader = AVFoundationMediaLoader::Create(nullptr, false);
    if (!loader->OpenWithFile(core::string(RangeFile().c_str()), kRangeOffset, kRangeBytes))
    {
        state.SkipWithError("the range could not be opened");
        loader->Release();
        return;
    }
    media::ResourceLoader& resources = loader->GetAsset()->GetResourceLoader();
    int64_t served = 0;
    for (auto _ : state)
    {
        for (int64_t offset = 0; offset < kRangeBytes;)
        {
            media::LoadingRequest* request = media::LoadingRequest::Create("morvavideo:///bench", false, true, offset, kRangeBytes - offset);
            if (!loader->ShouldWaitForLoadingOfRequestedResource(resources, *request))
            {
                request->Release();
                state.SkipWithError("a request was refused");
                break;
            }
            const int64_t got = request->GetRespondedBytes();
            request->Release();  // the buffers go back to the pool
            offset += got;
            served += got;
        }
    }
    state.SetBytesProcessed(served);
    loader->Close();
    loader->Release();
    media::SettleMedia();  // the key load's step lets go of the loader
    MediaBufferPool::Clear();
}
BENCHMARK(BM_ServeRangeThroughDelegate64MiB)->Unit(benchmark::kMillisecond);

void BM_PreadRange64MiB(benchmark::State& state)
{
    const int fd = open(RangeFile().c_str(), O_RDONLY);
    void* buffer = aligned_alloc(MediaBufferPool::kBufferAlignment, MediaBufferPool::kBufferSize);
    int64_t read = 0;
    for (auto _ : state)
    {
        for (int64_t offset = 0; offset < kRangeBytes;)
        {
            const ssize_t got = pread(fd, buffer, MediaBufferPool::kBufferSize, kRangeOffset + offset);
            if (got <= 0)
                break;
            benchmark::DoNotOptimize(buffer);
            offset += got;
            read += got;
        }
    }
    state.SetBytesProcessed(read);
    free(buffer);
    close(fd);
}
BENCHMARK(BM_PreadRange64MiB)->Unit(benchmark::kMillisecond);

void BM_PoolAcquireRelease(benchmark::State& state)
{
    MediaBufferPool::Clear();
    for (auto _ : state)
    {
        void* buffer = MediaBufferPool::Acquire();
        benchmark::DoNotOptimize(buffer);
        MediaBufferPool::Release(buffer);
    }
    MediaBufferPool::Clear();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolAcquireRelease);

void BM_MallocFree128KiB(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* buffer = aligned_alloc(MediaBufferPool::kBufferAlignment, MediaBufferPool::kBufferSize);
        benchmark::DoNotOptimize(buffer);
        free(buffer);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MallocFree128KiB);
}  // namespace platform_video_benchmarks
