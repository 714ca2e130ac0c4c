// Streamed texture uploads: 64 textures of 1 MiB read from one resource file through the
// upload manager on the null device, frame pass after frame pass (2 ms slices, 4 MB ring),
// beside a raw sequential read of the same file in 1 MiB pieces. Both report bytes per
// second; the upload run also reports its longest pass and its longest single upload, so
// "pass <= slice + one upload" can be read off the counters (milliseconds).
// BM_StreamedUploads/0 is the null device as it is (the manager's read path against the
// raw read); /1 also reads every cache line of each upload on the device's thread, as a
// driver's copy would, which adds the lines' move from the read thread's core.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    constexpr int kTextureCount = 64;
    constexpr uint32_t kTextureBytes = 1u << 20;  // 512 x 512 RGBA32
    constexpr int kSliceMs = 2;
    constexpr int kBufferMB = 4;

    double NowMs()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    }

    // Written once, removed at exit.
    struct ResourceFileHolder
    {
        std::string path;
        ResourceFileHolder()
            : path((std::filesystem::temp_directory_path() / ("morva_upload_bench_" + std::to_string(getpid()) + ".resS"))
                       .string())
        {
            std::vector<char> bytes((size_t)kTextureBytes * kTextureCount);
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = (char)(i * 131);
            std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        }
        ~ResourceFileHolder()
        {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };

    const std::string& ResourceFile()
    {
        static const ResourceFileHolder holder;
        return holder.path;
    }

    void StartServices()
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        if (!AsyncReadManager::IsRunning())
            CreateAsyncReadManager();
    }

    // The null device, timing each 2D upload it is handed.
    class TimingDevice : public GfxDeviceNull
    {
    public:
        explicit TimingDevice(bool touch) : m_Touch(touch) {}
        void UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int format,
                             int mipCount, uint32_t uploadFlags, int colorSpace) override
        {
            const double start = NowMs();
            volatile uint64_t sum = 0;
            for (size_t i = 0; m_Touch && i < size; i += 64)
                sum = sum + data[i];
            GfxDeviceNull::UploadTexture2D(texture, data, size, width, height, format, mipCount, uploadFlags,
                                           colorSpace);
            const double took = NowMs() - start;
            longestUpload = took > longestUpload ? took : longestUpload;
            uploadTime += took;
            ++uploads;
        }
        double longestUpload = 0;
        double uploadTime = 0;
        int uploads = 0;

    private:
        bool m_Touch;
    };
}

static void BM_StreamedUploads(benchmark::State& state)
{
    StartServices();
    const std::string& path = ResourceFile();
    double longestPass = 0, longestUpload = 0, uploadTime = 0;
    int uploads = 0;
    for (auto _ : state)
    {
        AsyncUploadManager manager;
        TimingDevice device(state.range(0) != 0);
        std::vector<AsyncUploadCommand*> commands;
        std::vector<uint32_t> generations;
        for (int i = 0; i < kTextureCount; ++i)
        {
            AsyncUploadCommand* c = manager.AcquireCommand();
            c->textureID = 1 + i;
            c->width = c->height = 512;
            c->format = kTexFormatRGBA32;
            c->imageSize = kTextureBytes;
            c->imageCount = 1;
            c->flags = PackAsyncUploadFlags(1, 1, 2, 0, 1, 0, 0);
            c->filePath = path.c_str();
            c->fileOffset = (uint64_t)i * kTextureBytes;
            commands.push_back(c);
            generations.push_back(c->GetGeneration());
            manager.QueueCommand(c);
        }
        for (;;)
        {
            const double start = NowMs();
            manager.ProcessUploads(device, kSliceMs, kBufferMB, 0);
            const double took = NowMs() - start;
            longestPass = took > longestPass ? took : longestPass;
            if (AsyncUploadManager::IsFinished(commands.back(), generations.back()))
                break;
            manager.WaitForNextRead();
        }
        longestUpload = device.longestUpload > longestUpload ? device.longestUpload : longestUpload;
        uploadTime += device.uploadTime;
        uploads += device.uploads;
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kTextureCount * kTextureBytes);
    state.counters["longest_pass_ms"] = longestPass;
    state.counters["longest_upload_ms"] = longestUpload;
    state.counters["mean_upload_ms"] = uploads > 0 ? uploadTime / uploads : 0.0;
    state.counters["slice_ms"] = kSliceMs;
}
BENCHMARK(BM_StreamedUploads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_RawSequentialRead(benchmark::State& state)
{
    const std::string& path = ResourceFile();
    std::vector<uint8_t> buffer(kTextureBytes);
    for (auto _ : state)
    {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
        {
            state.SkipWithError("cannot open the resource file");
            return;
        }
        for (int i = 0; i < kTextureCount; ++i)
        {
            size_t done = 0;
            while (done < kTextureBytes)
            {
                const ssize_t n = read(fd, buffer.data() + done, kTextureBytes - done);
                if (n <= 0)
                    break;
                done += (size_t)n;
            }
            benchmark::DoNotOptimize(buffer.data());
        }
        close(fd);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kTextureCount * kTextureBytes);
}
BENCHMARK(BM_RawSequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();
