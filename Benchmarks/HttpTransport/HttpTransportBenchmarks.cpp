// The HTTP transport on the loopback HTTP server beside a plain libcurl easy handle doing the
// same work: a 100 MB download (aim: at least 0.9x curl's throughput), 200 small sequential
// GETs (aim: at most 1.2x curl's time per request; both make one easy handle per request),
// and 40 parallel requests on the web queue.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include <curl/curl.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Classes/Morva/WWWConnection.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace
{
    // Downloads from an in-process test server through two clients, the engine's connection API
    // and plain libcurl, and compares their times. Both clients throw the body away and only count
    // its bytes, so the large downloads can be checked for completeness. The server and the
    // transport's raised body limit are set up together on first use, which happens when a
    // benchmark asks for its URL, ahead of its timed loop.
    const uint64_t kLargeBytes = 100ull * 1000 * 1000;
    const int kSmallRequests = 200;
    const int kParallelRequests = 40;

    httptest::HttpTestServer& Server()
    {
        // The lambda runs once, under the language's guarantee for static locals. The server is
        // never deleted, so it serves all benchmarks in the process.
        static httptest::HttpTestServer* s_Server = [] {
            httptest::ServerOptions options;
            options.maxSeconds = 600;
            options.maxRecorded = 16;
            httptest::HttpTestServer* server = new httptest::HttpTestServer(options);
            httptest::Route large = httptest::MakeRoute("/large", 200, std::string());
            // The route gets an empty body string; this count sets the length that the download
            // benchmarks compare against.
            large.generatedBytes = kLargeBytes;
            server->AddRoute(large);
            server->AddRoute(httptest::MakeRoute("/small", 200, "small reply"));
            server->Start();
            // The large download is past the transport's default body limit.
            WWWConnectionSettings settings = GetWWWConnectionSettings();
            // 200,000,000 bytes, twice the download. The current settings are read first and
            // written back with this one field changed, so the others keep their values.
            settings.maxBodyBytes = 2 * kLargeBytes;
            SetWWWConnectionSettings(settings);
            return server;
        }();
        return *s_Server;
    }

    // Receives the totals from the sink callbacks. The fields are atomic because the parallel
    // benchmark shares one Counter among 40 connections. It has to outlive the connections that
    // point to it.
    struct Counter
    {
        std::atomic<uint64_t> bytes{0};
        std::atomic<int> finished{0};
    };

    void OnData(void* udata, const void*, uint64_t length, uint64_t)
    {
        static_cast<Counter*>(udata)->bytes += length;
    }
    void OnFinished(void* udata)
    {
        ++static_cast<Counter*>(udata)->finished;
    }
    // The slots are positional: data and finish callbacks are set, the other three stay null. The
    // udata they receive is the Counter given at creation.
    const WebRequestReportSink kCountingSink = {nullptr, nullptr, &OnData, &OnFinished, nullptr};

    // libcurl takes any return value other than the number of bytes offered as a write error and
    // aborts the transfer, so the full size is returned although nothing is stored.
    size_t Discard(char*, size_t size, size_t count, void* user)
    {
        *static_cast<uint64_t*>(user) += size * count;
        return size * count;
    }

    // Returns the bytes that arrived, which is less than the full body when the transfer breaks
    // off. Cleanup also closes the handle's connection, so each call pays for a new connect.
    uint64_t CurlGet(const std::string& url)
    {
        uint64_t bytes = 0;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // Keeps libcurl from using signals, which matters in a process with several threads. The
        // option is read as a long, hence 1L.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
        // The address of a local is fine here because curl_easy_perform returns only when the
        // transfer is over.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bytes);
        curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        return bytes;
    }

    uint64_t ConnectionGet(const std::string& url)
    {
        Counter counter;
        MorvaWWWConnectionDelegate* c = WebRequestConnectionCreateWithSink(&counter, &kCountingSink, "GET", nullptr, url.c_str());
        WebRequestConnectionStart(c, nullptr, 0, false, 0xffffffffu);
        // The counter lives on this stack frame, so the connection is waited for and destroyed
        // before the total is read and the frame ends.
        WebRequestConnectionWait(c);
        WebRequestConnectionDestroy(c);
        return counter.bytes.load();
    }

    void BM_Download100MB_Curl(benchmark::State& state)
    {
        const std::string url = Server().BaseUrl() + "/large";
        for (auto _ : state)
            if (CurlGet(url) != kLargeBytes)
                state.SkipWithError("short download");
        // Five iterations report 5 x 100,000,000 = 500,000,000 bytes.
        state.SetBytesProcessed((int64_t)(state.iterations() * kLargeBytes));
    }
    // Wall-clock time is used because the transfer mostly waits on other threads, which the CPU
    // time of the benchmark thread would not show.
    BENCHMARK(BM_Download100MB_Curl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

    void BM_Download100MB_Connection(benchmark::State& state)
    {
        const std::string url = Server().BaseUrl() + "/large";
        for (auto _ : state)
            if (ConnectionGet(url) != kLargeBytes)
                state.SkipWithError("short download");
        state.SetBytesProcessed((int64_t)(state.iterations() * kLargeBytes));
    }
    BENCHMARK(BM_Download100MB_Connection)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

    void BM_SmallGets_Curl(benchmark::State& state)
    {
        const std::string url = Server().BaseUrl() + "/small";
        for (auto _ : state)
            for (int i = 0; i < kSmallRequests; ++i)
                CurlGet(url);
        // One iteration is 200 requests; counting them as items gives a rate per request.
        state.SetItemsProcessed(state.iterations() * kSmallRequests);
    }
    BENCHMARK(BM_SmallGets_Curl)->Unit(benchmark::kMillisecond)->UseRealTime();

    void BM_SmallGets_Connection(benchmark::State& state)
    {
        const std::string url = Server().BaseUrl() + "/small";
        for (auto _ : state)
            for (int i = 0; i < kSmallRequests; ++i)
                ConnectionGet(url);
        state.SetItemsProcessed(state.iterations() * kSmallRequests);
    }
    BENCHMARK(BM_SmallGets_Connection)->Unit(benchmark::kMillisecond)->UseRealTime();

    void BM_Parallel40_Connection(benchmark::State& state)
    {
        const std::string url = Server().BaseUrl() + "/small";
        for (auto _ : state)
        {
            // A new counter for each iteration, so the finished count starts from zero and can be
            // compared with kParallelRequests.
            Counter counter;
            MorvaWWWConnectionDelegate* connections[kParallelRequests];
            for (auto& c : connections)
            {
                c = WebRequestConnectionCreateWithSink(&counter, &kCountingSink, "GET", nullptr, url.c_str());
                WebRequestConnectionStart(c, nullptr, 0, false, 30);
            }
            // Waiting starts only after all 40 requests have been started; waiting inside the
            // first loop would make them sequential. This loop also destroys the connections
            // before the counter they share goes out of scope.
            for (auto& c : connections)
            {
                WebRequestConnectionWait(c);
                WebRequestConnectionDestroy(c);
            }
            if (counter.finished.load() != kParallelRequests)
                state.SkipWithError("a parallel request did not finish");
        }
        // Reported beside the time because the number of web queue threads bears on how many
        // requests can overlap.
        state.counters["web_workers"] = WWWGetWebQueueThreadCount();
        state.SetItemsProcessed(state.iterations() * kParallelRequests);
    }
    BENCHMARK(BM_Parallel40_Connection)->Unit(benchmark::kMillisecond)->UseRealTime();
}

MORVA_BENCHMARK_MAIN()
