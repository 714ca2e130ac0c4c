// The engine's web requests on the loopback HTTP server beside the layers under them: a
// 100 MB download through MorvaWebRequest and through WWW (aim: at least 0.9x a plain libcurl
// easy handle's throughput; the handle keeps the body in memory as the download handlers do,
// growing its buffer by doubling; the same handle discarding the body is shown beside it),
// and 200 small sequential GETs through MorvaWebRequest (aim: at most 1.5x the shell
// transport's time per request, the same connection without the steps).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <string>

#include <curl/curl.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Classes/Morva/WWWConnection.h"
#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Network/NetworkModule.h"
#include "Runtime/Network/WWW/WWW.h"
#include "Runtime/Network/WebRequest/DownloadHandler.h"
#include "Runtime/Network/WebRequest/MorvaWebRequest.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace web_request_benchmarks
{
    // Also the yardstick for success: a getter that returns a different count marks its run as
    // failed.
    const uint64_t kLargeBytes = 100ull * 1000 * 1000;
    const int kSmallRequests = 200;

    // Builds the server on the first call and hands out the same one afterwards; it is not
    // deleted, so its routes stay up until the process ends. The benchmarks ask for it before
    // their timed loop, so starting it is not measured.
    httptest::HttpTestServer& Server()
    {
        static httptest::HttpTestServer* s_Server = [] {
            httptest::ServerOptions options;
            options.maxSeconds = 600;
            options.maxRecorded = 16;
            httptest::HttpTestServer* server = new httptest::HttpTestServer(options);
            httptest::Route large = httptest::MakeRoute("/large", 200, std::string());
            large.generatedBytes = kLargeBytes;
            server->AddRoute(large);
            server->AddRoute(httptest::MakeRoute("/small", 200, "small reply"));
            server->Start();
            // The large download is past the transport's default body limit.
            WWWConnectionSettings settings = GetWWWConnectionSettings();
            // The other settings are written back as they were read. The limit becomes 200,000,000
            // bytes, twice the body, and it is in place before a benchmark has a URL to ask for.
            settings.maxBodyBytes = 2 * kLargeBytes;
            SetWWWConnectionSettings(settings);
            return server;
        }();
        return *s_Server;
    }

    // The benchmarks create engine objects and pump the background worker, so they rely on these
    // steps having run first.
    void StartWebRequests()
    {
        StartObjectModel();
        InitializeJobSystem();
        NetworkModuleStart();
        InstallShellWebInterface();
    }

    // Waits on the main thread, running what the requests post to it: it yields at first, so
    // a short request's end is seen at once, then sleeps in short steps, so a long one's wait
    // leaves the processors to the transfer.
    template<class Done>
    void PumpUntil(Done&& done)
    {
        const int kYields = 2000;
        for (int polls = 0; !done(); ++polls)
        {
            GetBackgroundWorker()->ExecuteMainThreadJobs();
            if (polls < kYields)
            {
                sched_yield();
                continue;
            }
            // 200,000 ns, or 0.2 ms a step: short beside a 100 MB transfer, so the end is still
            // noticed promptly.
            const timespec step = {0, 200000};
            nanosleep(&step, nullptr);
        }
        // One more pass once the condition holds, for jobs posted between the last pass and the
        // check that ended the loop; otherwise they would run inside the next request's time.
        GetBackgroundWorker()->ExecuteMainThreadJobs();
    }

    // [SECTION] Yardsticks
    size_t DiscardCurlBytes(char*, size_t size, size_t count, void* user)
    {
        *static_cast<uint64_t*>(user) += size * count;
        // libcurl takes a count other than the one it passed as a write error and stops the
        // transfer, so the full size is returned although nothing is stored.
        return size * count;
    }

    // Success is judged by the byte count alone, which the benchmark compares with the expected
    // size. Each call uses a fresh easy handle, so setting up the connection is part of the time.
    uint64_t CurlDiscardingGet(const std::string& url)
    {
        uint64_t bytes = 0;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // Keeps libcurl from using signals for its timeouts, which matters in a process with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardCurlBytes);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bytes);
        curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        return bytes;
    }

    // One growing block: the first size bytes are filled, capacity is what was allocated. CurlGet
    // frees it.
    struct CurlMemory
    {
        char* data = nullptr;
        size_t size = 0, capacity = 0;
    };

    size_t KeepCurlBytes(char* bytes, size_t size, size_t count, void* user)
    {
        CurlMemory& memory = *static_cast<CurlMemory*>(user);
        const size_t n = size * count;
        if (memory.size + n > memory.capacity)
        {
            // Doubles, or takes the exact need when doubling does not exceed it. With chunks of
            // 16384 bytes the capacity goes from 0 to 16384, then to 32768, and the third chunk,
            // needing 49152, gets 65536.
            const size_t grown = memory.capacity * 2 > memory.size + n ? memory.capacity * 2 : memory.size + n;
            // Held in its own pointer because a failed realloc leaves the old block allocated;
            // memory.data still names it, so CurlGet can free it. Returning 0 then makes libcurl
            // end the transfer.
            char* moved = static_cast<char*>(realloc(memory.data, grown));
            if (moved == nullptr)
                return 0;
            memory.data = moved;
            memory.capacity = grown;
        }
        memcpy(memory.data + memory.size, bytes, n);
        memory.size += n;
        return n;
    }

    uint64_t CurlGet(const std::string& url)
    {
        CurlMemory memory;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &KeepCurlBytes);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &memory);
        curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        // Frees the block alone; size is in the local struct and can still be returned. With no
        // body the pointer is null, which free accepts.
        free(memory.data);
        return memory.size;
    }

    // Atomic, so the sink may add to it from a thread other than the one waiting in ShellGet.
    struct ShellCounter
    {
        std::atomic<uint64_t> bytes{0};
    };
    void CountShellBytes(void* udata, const void*, uint64_t length, uint64_t) { static_cast<ShellCounter*>(udata)->bytes += length; }
    const WebRequestReportSink kShellCountingSink = {nullptr, nullptr, &CountShellBytes, nullptr, nullptr};

    uint64_t ShellGet(const std::string& url)
    {
        ShellCounter counter;
        MorvaWWWConnectionDelegate* c = WebRequestConnectionCreateWithSink(&counter, &kShellCountingSink, "GET", nullptr, url.c_str());
        WebRequestConnectionStart(c, nullptr, 0, false, 0xffffffffu);
        // The sink adds to a counter on this stack frame, so the connection has to be finished and
        // destroyed before the function returns.
        WebRequestConnectionWait(c);
        WebRequestConnectionDestroy(c);
        return counter.bytes.load();
    }

    // [SECTION] The engine's objects
    uint64_t WebRequestGet(const std::string& url)
    {
        MorvaWebRequest* request = MorvaWebRequest::Create();
        DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create();
        request->SetUrl(core::string(url.c_str()));
        request->SetDownloadHandler(buffer);
        request->Begin();
        PumpUntil([&] { return request->IsDone(); });
        // Read before the releases, since the buffer may not outlive them. An error gives 0, a
        // size no benchmark here expects, so it is reported as a failure.
        const uint64_t bytes = request->IsError() ? 0 : buffer->GetDataSize();
        buffer->Release();
        request->Release();
        return bytes;
    }

    uint64_t WWWGet(const std::string& url)
    {
        WWW* www = WWW::Create(url.c_str(), nullptr, -1, WWWHeaderMap(), false, Hash128(), 0);
        PumpUntil([&] { return www->IsDone(); });
        const uint64_t bytes = www->GetSize();
        www->Release();
        return bytes;
    }

    // The getter is a template argument, so the four download rows share one loop and one check
    // and differ just in the path the bytes take.
    template<uint64_t (*Get)(const std::string&)>
    void BM_Download100MB(benchmark::State& state)
    {
        const std::string url = Server().BaseUrl() + "/large";
        for (auto _ : state)
            if (Get(url) != kLargeBytes)
                state.SkipWithError("short download");
        state.SetBytesProcessed((int64_t)(state.iterations() * kLargeBytes));
    }
    // Five fixed iterations move 500 MB per row. Real time is used because work done on other
    // threads would be missing from the main thread's processor time.
    BENCHMARK_TEMPLATE(BM_Download100MB, CurlDiscardingGet)->Name("BM_Download100MB_CurlDiscarding")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
    BENCHMARK_TEMPLATE(BM_Download100MB, CurlGet)->Name("BM_Download100MB_Curl")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
    BENCHMARK_TEMPLATE(BM_Download100MB, WebRequestGet)->Name("BM_Download100MB_WebRequest")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
    BENCHMARK_TEMPLATE(BM_Download100MB, WWWGet)->Name("BM_Download100MB_WWW")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

    // One iteration is 200 requests in a row, so the reported time has to be divided by 200 for a
    // single request. Each must return 11 bytes, the length of "small reply".
    template<uint64_t (*Get)(const std::string&)>
    void BM_SmallGets(benchmark::State& state)
    {
        const std::string url = Server().BaseUrl() + "/small";
        for (auto _ : state)
            for (int i = 0; i < kSmallRequests; ++i)
                if (Get(url) != 11)
                    state.SkipWithError("a small request failed");
        state.SetItemsProcessed(state.iterations() * kSmallRequests);
    }
    BENCHMARK_TEMPLATE(BM_SmallGets, ShellGet)->Name("BM_SmallGets_ShellTransport")->Unit(benchmark::kMillisecond)->UseRealTime();
    BENCHMARK_TEMPLATE(BM_SmallGets, WebRequestGet)->Name("BM_SmallGets_WebRequest")->Unit(benchmark::kMillisecond)->UseRealTime();
}

MORVA_BENCHMARK_MAIN_AFTER(web_request_benchmarks::StartWebRequests())
