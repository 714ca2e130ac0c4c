// The cloud services' event pipeline: events queued to a producer on the cloud worker, saved
// in blocks of 100, and posted by the dispatcher through a client that answers every request
// at once (no server), against writing the same lines with plain write calls, one file per
// block (aim: at most 2x the plain writes' time). A block's life on disk costs more than its
// writes: BM_PlainBlockFolders does the same file-system work as the pipeline's archive with
// plain calls (a folder per block with its session and events files, read back once posted,
// then both files and the folder removed), the share of the pipeline that is the file
// system's (removing a folder waits for the journal on a busy disk). The bytes the pipeline
// writes per event are reported against the event line's length (aim: at most 1.1x).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Network/Cloud/CloudJobScheduler.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Network/Cloud/DataDispatcher.h"
#include "Runtime/Network/Cloud/DataProducer.h"

namespace
{
    using namespace MorvaEngine::CloudWebService;

    const int kEvents = 2000;
    const int kEventsPerBlock = 100;
    const char* const kSession = "{\"appid\":\"bench\",\"sessionid\":1234567890,\"platform\":\"linux\"}";

    std::string EventLine(int n)
    {
        return "{\"type\":\"analytics.custom.v1\",\"msg\":{\"ts\":1700000000" + std::to_string(1000 + n % 9000) +
               ",\"name\":\"level\",\"custom_params\":{\"n\":" + std::to_string(n) + "}}}";
    }

    // Runs each job as it is scheduled, on the caller's thread.
    class ImmediateJobs : public ICloudJobScheduler
    {
    public:
        bool Start() override { return true; }
        bool Stop() override { return true; }
        bool ScheduleJob(CloudJobFunction* function, void* userData) override
        {
            function(userData);
            return true;
        }
    };

    // Answers every request at once with 200.
    class NoOpClient : public RestClient<WWWRestHeaderMap>
    {
    public:
        void Reset() override { m_Pending = false; }
        bool Fetch() override { return Send(); }
        bool Send() override
        {
            m_Pending = true;
            return true;
        }
        bool IsDone() override { return !m_Pending; }
        void Abort() override {}
        bool IsReady() override { return true; }
        void Update() override
        {
            if (!m_Pending || m_Downloader == nullptr)
                return;
            m_Pending = false;
            m_Downloader->OnSuccess();
        }
        int32_t GetResponseCode() override { return 200; }
        WWWRestHeaderMap& GetRequestHeaders() override { return m_Headers; }
        const WWWRestHeaderMap& GetResponseHeaders() override { return m_Headers; }

    private:
        std::atomic<bool> m_Pending{false};
        WWWRestHeaderMap m_Headers;
    };

    std::string Folder(const char* what)
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        const std::string folder = (std::filesystem::temp_directory_path() / ("morva_cloud_bench_" + std::to_string(getpid()) + what)).string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder;
    }

    bool ArchiveEmpty(const std::string& folder)
    {
        return std::filesystem::is_empty(folder);
    }

    void BM_CloudPipeline(benchmark::State& state)
    {
        const std::string folder = Folder("pipeline");
        std::vector<std::string> lines;
        for (int i = 0; i < kEvents; ++i)
            lines.push_back(EventLine(i));
        for (auto _ : state)
        {
            CloudJobScheduler scheduler;
            scheduler.Start();
            NoOpClient client;
            DataProducer producer;
            DataDispatcher dispatcher(&client);
            std::vector<char> buffer(2048);
            DispatcherConfig config;
            config.maxEventsPerRequest = kEventsPerBlock;
            producer.Initialize(folder.c_str(), &scheduler);
            dispatcher.Initialize(folder.c_str(), buffer.data(), buffer.size(), &scheduler);
            producer.SetListener(&dispatcher);
            producer.Start(kSession, kEventsPerBlock, 600);
            dispatcher.Start(config);
            for (const std::string& line : lines)
            {
                CloudEventRecord* record = CloudEventRecord::Create();
                record->text = line.c_str();
                producer.QueueEvent(record);
                record->Release();
            }
            // Frames until every block was posted and its folder deleted.
            while (producer.GetPendingAdds() != 0 || !dispatcher.IsIdle() || !ArchiveEmpty(folder))
            {
                dispatcher.Update();
                usleep(50);
            }
            producer.Shutdown();
            dispatcher.Shutdown();
            scheduler.Stop();
        }
        state.SetItemsProcessed(state.iterations() * kEvents);
        std::filesystem::remove_all(folder);
    }
    BENCHMARK(BM_CloudPipeline)->Unit(benchmark::kMillisecond)->UseRealTime();

    void BM_PlainWritesOneFilePerBlock(benchmark::State& state)
    {
        const std::string folder = Folder("plain");
        std::vector<std::string> lines;
        for (int i = 0; i < kEvents; ++i)
            lines.push_back(EventLine(i) + "\n");
        int round = 0;
        for (auto _ : state)
        {
            for (int block = 0; block < kEvents / kEventsPerBlock; ++block)
            {
                const std::string path = folder + "/" + std::to_string(round) + "." + std::to_string(block);
                const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                for (int i = 0; i < kEventsPerBlock; ++i)
                {
                    const std::string& line = lines[(size_t)(block * kEventsPerBlock + i)];
                    benchmark::DoNotOptimize(write(fd, line.data(), line.size()));
                }
                close(fd);
            }
            ++round;
        }
        state.SetItemsProcessed(state.iterations() * kEvents);
        std::filesystem::remove_all(folder);
    }
    BENCHMARK(BM_PlainWritesOneFilePerBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

    // The pipeline's file-system calls for each block, made plainly in the same order.
    void BM_PlainBlockFolders(benchmark::State& state)
    {
        const std::string folder = Folder("folders");
        const std::string session = std::string(kSession);
        std::vector<std::string> lines;
        for (int i = 0; i < kEvents; ++i)
            lines.push_back(EventLine(i) + "\n");
        std::vector<char> readBack(64 * 1024);
        int round = 0;
        for (auto _ : state)
        {
            for (int block = 0; block < kEvents / kEventsPerBlock; ++block)
            {
                const std::string blockFolder = folder + "/" + std::to_string(round) + "." + std::to_string(block);
                const std::string sessionFile = blockFolder + "/s", eventsFile = blockFolder + "/e";
                mkdir(blockFolder.c_str(), 0755);
                int fd = open(sessionFile.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                benchmark::DoNotOptimize(write(fd, session.data(), session.size()));
                close(fd);
                fd = open(eventsFile.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                for (int i = 0; i < kEventsPerBlock; ++i)
                {
                    const std::string& line = lines[(size_t)(block * kEventsPerBlock + i)];
                    benchmark::DoNotOptimize(write(fd, line.data(), line.size()));
                }
                close(fd);
            }
            for (int block = 0; block < kEvents / kEventsPerBlock; ++block)
            {
                const std::string blockFolder = folder + "/" + std::to_string(round) + "." + std::to_string(block);
                const std::string sessionFile = blockFolder + "/s", eventsFile = blockFolder + "/e";
                for (const std::string& file : {eventsFile, sessionFile})
                {
                    const int fd = open(file.c_str(), O_RDONLY);
                    benchmark::DoNotOptimize(read(fd, readBack.data(), readBack.size()));
                    close(fd);
                }
                unlink(eventsFile.c_str());
                unlink(sessionFile.c_str());
                rmdir(blockFolder.c_str());
            }
            ++round;
        }
        state.SetItemsProcessed(state.iterations() * kEvents);
        std::filesystem::remove_all(folder);
    }
    BENCHMARK(BM_PlainBlockFolders)->Unit(benchmark::kMillisecond)->UseRealTime();

    // Bytes on disk per event (all files of every block) over the event line's length.
    void BM_CloudBytesPerEvent(benchmark::State& state)
    {
        const std::string folder = Folder("bytes");
        double ratio = 0.0;
        for (auto _ : state)
        {
            ImmediateJobs jobs;
            DataProducer producer;
            producer.Initialize(folder.c_str(), &jobs);
            producer.Start(kSession, kEventsPerBlock, 600);
            uint64_t lineBytes = 0;
            for (int i = 0; i < kEvents; ++i)
            {
                CloudEventRecord* record = CloudEventRecord::Create();
                const std::string line = EventLine(i);
                lineBytes += line.size();
                record->text = line.c_str();
                producer.QueueEvent(record);
                record->Release();
            }
            producer.Stop();
            uint64_t diskBytes = 0;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                if (entry.is_regular_file())
                    diskBytes += entry.file_size();
            ratio = (double)diskBytes / (double)lineBytes;
            state.PauseTiming();
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            state.ResumeTiming();
        }
        state.counters["disk_bytes_per_line_byte"] = ratio;
        std::filesystem::remove_all(folder);
    }
    BENCHMARK(BM_CloudBytesPerEvent)->Unit(benchmark::kMillisecond)->Iterations(3);
}

MORVA_BENCHMARK_MAIN()
