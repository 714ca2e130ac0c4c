// The HTTP transport against the loopback HTTP server, with a sink that records every report.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "Classes/Morva/WWWConnection.h"
#include "Classes/Tests/HttpTestSupport.h"
#include "Platform/ClassLibrary/Net/ServicePointManager.h"
#include "Platform/Host/HostAssertion.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace www_connection_tests
{

namespace
{
    using shell_test::RecordingSink;
    using shell_test::ReportEvent;

    httptest::Route PrivateRoute(const char* user, const char* password)
    {
        httptest::Route route = httptest::MakeRoute("/private", 200, "secret");
        route.basicUser = user, route.basicPassword = password;
        return route;
    }

    httptest::ServerOptions TlsOptions()
    {
        httptest::ServerOptions options;
        options.tls = true;
        return options;
    }

    class WWWConnectionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Saved = GetWWWConnectionSettings();
            WebRequestTransportSetSink(RecordingSink::Table());
            HostClearAssertionFailures();
        }
        void TearDown() override
        {
            WebRequestTransportSetSink(nullptr);
            SetWWWConnectionSettings(m_Saved);
        }

        // Runs one request to its end and answers its delegate (destroyed by the caller).
        MorvaWWWConnectionDelegate* Run(const std::string& url, bool blocking, const char* method = "GET",
                                        const WebRequestHeaders* headers = nullptr, const std::string& body = std::string(),
                                        uint32_t timeoutSeconds = 10)
        {
            MorvaWWWConnectionDelegate* c = WebRequestConnectionCreate(&m_Sink, method, headers, url.c_str());
            WebRequestConnectionStart(c, body.empty() ? nullptr : body.data(), body.size(), blocking, timeoutSeconds);
            WebRequestConnectionWait(c);
            return c;
        }

        WWWConnectionSettings m_Saved;
        RecordingSink m_Sink;
    };

    TEST_F(WWWConnectionTest, Get_ReportsResponseDataFinishedAndHeaderText)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/hello", 200, "hi there", {{"X-Kind", "greeting"}}));
        ASSERT_TRUE(server.Start());
        MorvaWWWConnectionDelegate* c = Run(server.BaseUrl() + "/hello", false);
        EXPECT_TRUE(WebRequestConnectionIsDone(c));
        const std::vector<ReportEvent> events = m_Sink.Events();
        ASSERT_EQ(m_Sink.Kinds(), "response,data,finished");
        EXPECT_EQ(events[0].code, 200);
        EXPECT_EQ(events[0].length, 8u);
        const std::string& header = events[0].text;
        EXPECT_EQ(header.rfind("Status: HTTP/1.1 200 OK\n", 0), 0u) << header;
        EXPECT_NE(header.find("\nX-Kind: greeting\n"), std::string::npos) << header;
        EXPECT_NE(header.find("\nContent-Length: 8\n"), std::string::npos) << header;
        EXPECT_EQ(m_Sink.Body(), "hi there");
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, NotFound_ReportsErrorThenResponseThenDataThenFinished)
    {
        httptest::HttpTestServer server;
        ASSERT_TRUE(server.Start());
        MorvaWWWConnectionDelegate* c = Run(server.BaseUrl() + "/missing", false);
        ASSERT_EQ(m_Sink.Kinds(), "error,response,data,finished");
        const std::vector<ReportEvent> events = m_Sink.Events();
        EXPECT_EQ(events[0].code, 404);
        EXPECT_EQ(events[0].text, "Not Found");
        EXPECT_EQ(events[1].code, 404);
        EXPECT_EQ(m_Sink.Body(), "no route");
        WebRequestConnectionDestroy(c);
    }

    struct RedirectLengthCase
    {
        int status;
        uint64_t expectedLength;
    };
    class WWWEstimatedLengthTest : public WWWConnectionTest, public ::testing::WithParamInterface<RedirectLengthCase>
    {
    };

    TEST_P(WWWEstimatedLengthTest, ThreeHundredsReportNoEstimate)
    {
        httptest::HttpTestServer server;
        // A blocking request stops at the 301 itself; a 304 carries no body at all.
        const httptest::Route route = httptest::MakeRoute("/r", GetParam().status, "twelve bytes", {{"Location", "/elsewhere"}});
        server.AddRoute(route);
        ASSERT_TRUE(server.Start());
        MorvaWWWConnectionDelegate* c = Run(server.BaseUrl() + "/r", true);
        const std::vector<ReportEvent> events = m_Sink.Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].kind, "response");
        EXPECT_EQ(events[0].code, GetParam().status);
        EXPECT_EQ(events[0].length, GetParam().expectedLength);
        WebRequestConnectionDestroy(c);
    }

    INSTANTIATE_TEST_SUITE_P(Statuses, WWWEstimatedLengthTest,
                             ::testing::Values(RedirectLengthCase{301, 0}, RedirectLengthCase{304, 0}, RedirectLengthCase{200, 12}));

    TEST_F(WWWConnectionTest, BlockingRequestStopsAtRedirectWithAbsoluteLocation)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/from", 302, "", {{"Location", "/to?x=1"}}));
        server.AddRoute(httptest::MakeRoute("/to", 200, "target"));
        ASSERT_TRUE(server.Start());
        MorvaWWWConnectionDelegate* c = Run(server.BaseUrl() + "/from", true);
        EXPECT_TRUE(WebRequestConnectionIsDone(c));
        ASSERT_EQ(m_Sink.Kinds(), "response");
        const ReportEvent response = m_Sink.Events()[0];
        EXPECT_EQ(response.code, 302);
        EXPECT_NE(response.text.find("\nLocation: " + server.BaseUrl() + "/to?x=1\n"), std::string::npos) << response.text;
        EXPECT_EQ(c->GetStatus(), 302);
        usleep(100 * 1000);
        for (const auto& r : server.Requests())
            EXPECT_NE(r.target.rfind("/to", 0), 0u) << "the redirect target was fetched";
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, NonBlockingRequestFollowsRedirect)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/from", 302, "", {{"Location", "/to"}}));
        server.AddRoute(httptest::MakeRoute("/to", 200, "target"));
        ASSERT_TRUE(server.Start());
        MorvaWWWConnectionDelegate* c = Run(server.BaseUrl() + "/from", false);
        EXPECT_EQ(m_Sink.Kinds(), "response,response,data,finished");
        EXPECT_EQ(m_Sink.Events()[1].code, 200);
        EXPECT_EQ(m_Sink.Body(), "target");
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, UrlCredentialsAreStrippedAndAnswerTheFirstBasicChallenge)
    {
        httptest::HttpTestServer server(TlsOptions());
        server.AddRoute(PrivateRoute("anna", "p@ss"));
        ASSERT_TRUE(server.Start());
        WWWConnectionSettings settings = GetWWWConnectionSettings();
        settings.caFile = server.CaFile();
        SetWWWConnectionSettings(settings);
        const std::string url = "https://anna:p%40ss@127.0.0.1:" + std::to_string(server.Port()) + "/private?q=1";
        MorvaWWWConnectionDelegate* c = Run(url, false);
        EXPECT_EQ(c->GetURL(), "https://127.0.0.1:" + std::to_string(server.Port()) + "/private?q=1");
        EXPECT_EQ(c->GetUser(), "anna");
        EXPECT_EQ(c->GetPassword(), "p@ss");
        EXPECT_EQ(m_Sink.Kinds(), "response,data,finished");
        EXPECT_EQ(m_Sink.Body(), "secret");
        const std::vector<httptest::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].Header("Authorization"), "") << "credentials went out before a challenge";
        EXPECT_EQ(requests[0].target, "/private?q=1");
        EXPECT_EQ(requests[1].Header("Authorization"), "Basic YW5uYTpwQHNz");
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, SecondChallengeEndsWithUserCancelledAuthentication)
    {
        httptest::HttpTestServer server(TlsOptions());
        server.AddRoute(PrivateRoute("anna", "right"));
        ASSERT_TRUE(server.Start());
        WWWConnectionSettings settings = GetWWWConnectionSettings();
        settings.caFile = server.CaFile();
        SetWWWConnectionSettings(settings);
        MorvaWWWConnectionDelegate* c = Run("https://anna:wrong@127.0.0.1:" + std::to_string(server.Port()) + "/private", false);
        ASSERT_EQ(m_Sink.Kinds(), "error,finished");
        EXPECT_EQ(m_Sink.Events()[0].code, kWWWErrorUserCancelledAuthentication);
        EXPECT_EQ(server.RequestCount(), 2u);
        EXPECT_EQ(c->GetRetryCount(), 2);
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, CredentialsAreWithheldOverPlainHttpUnlessAllowed)
    {
        httptest::HttpTestServer server;
        server.AddRoute(PrivateRoute("anna", "pw"));
        ASSERT_TRUE(server.Start());
        const std::string url = "http://anna:pw@127.0.0.1:" + std::to_string(server.Port()) + "/private";
        MorvaWWWConnectionDelegate* withheld = Run(url, false);
        EXPECT_EQ(m_Sink.Kinds(), "error,finished");
        EXPECT_EQ(server.RequestCount(), 1u);
        WebRequestConnectionDestroy(withheld);

        m_Sink.Clear();
        WWWConnectionSettings settings = GetWWWConnectionSettings();
        settings.allowCredentialsOverHttp = true;
        SetWWWConnectionSettings(settings);
        MorvaWWWConnectionDelegate* allowed = Run(url, false);
        EXPECT_EQ(m_Sink.Kinds(), "response,data,finished");
        WebRequestConnectionDestroy(allowed);
    }

    TEST_F(WWWConnectionTest, FileUrlRunsOnTheFileQueueWithoutHeaderText)
    {
        char path[] = "/tmp/morva_www_file_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "file body", 9), 9);
        close(fd);
        MorvaWWWConnectionDelegate* c = Run(std::string("file://") + path, false);
        ASSERT_EQ(m_Sink.Kinds(), "response,data,finished");
        const ReportEvent response = m_Sink.Events()[0];
        EXPECT_EQ(response.code, 200);
        EXPECT_TRUE(response.nullText);
        EXPECT_EQ(response.length, 9u);
        EXPECT_EQ(m_Sink.Body(), "file body");
        EXPECT_EQ(m_Sink.Events()[1].thread.rfind("com.morva3d.Fil", 0), 0u) << m_Sink.Events()[1].thread;
        WebRequestConnectionDestroy(c);
        unlink(path);

        m_Sink.Clear();
        MorvaWWWConnectionDelegate* missing = Run(std::string("file://") + path, false);
        ASSERT_EQ(m_Sink.Kinds(), "error,finished");
        EXPECT_EQ(m_Sink.Events()[0].code, kWWWErrorFileDoesNotExist);
        WebRequestConnectionDestroy(missing);
    }

    TEST_F(WWWConnectionTest, CancelBeforeStartLeavesTheRequestUnstartedAndEnded)
    {
        httptest::HttpTestServer server;
        ASSERT_TRUE(server.Start());
        MorvaWWWConnectionDelegate* c = WebRequestConnectionCreate(&m_Sink, "GET", nullptr, (server.BaseUrl() + "/x").c_str());
        EXPECT_FALSE(WebRequestConnectionIsDone(c));
        WebRequestConnectionCancel(c);
        EXPECT_TRUE(WebRequestConnectionIsDone(c));
        WebRequestConnectionStart(c, nullptr, 0, true, 5);  // a blocking start returns at once
        WebRequestConnectionWait(c);                        // and so does a wait after the end
        EXPECT_TRUE(c->IsConnectionCancelled());
        usleep(100 * 1000);
        EXPECT_EQ(server.RequestCount(), 0u);
        EXPECT_EQ(m_Sink.Kinds(), "");
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, CancelWhileRunningEndsWithoutFurtherReports)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/slow", 200, "late", {}, 3000));
        ASSERT_TRUE(server.Start());
        MorvaWWWConnectionDelegate* c = WebRequestConnectionCreate(&m_Sink, "GET", nullptr, (server.BaseUrl() + "/slow").c_str());
        WebRequestConnectionStart(c, nullptr, 0, false, 10);
        ASSERT_TRUE(server.WaitForRequests(1, 5000));
        WebRequestConnectionCancel(c);
        EXPECT_TRUE(WebRequestConnectionIsDone(c));
        WebRequestConnectionDestroy(c);  // the worker still holds the transfer; it ends on its own
        usleep(200 * 1000);
        EXPECT_EQ(m_Sink.Kinds(), "");
    }

    TEST_F(WWWConnectionTest, HangingRouteTimesOut)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/hang", 200, "never", {}, 5000));
        ASSERT_TRUE(server.Start());
        MorvaWWWConnectionDelegate* c = Run(server.BaseUrl() + "/hang", false, "GET", nullptr, std::string(), 1);
        ASSERT_EQ(m_Sink.Kinds(), "error,finished");
        EXPECT_EQ(m_Sink.Events()[0].code, kWWWErrorTimedOut);
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, SelfSignedServerIsUntrustedUnlessItsAuthorityIsConfigured)
    {
        httptest::HttpTestServer server(TlsOptions());
        server.AddRoute(httptest::MakeRoute("/s", 200, "tls"));
        ASSERT_TRUE(server.Start());
        // Every untrusted request fails; the log says once per host which setting mends it.
        shell_test::ConsoleCapture console;
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            m_Sink.Clear();
            MorvaWWWConnectionDelegate* untrusted = Run(server.BaseUrl() + "/s", false);
            ASSERT_EQ(m_Sink.Kinds(), "error,finished");
            EXPECT_EQ(m_Sink.Events()[0].code, kWWWErrorServerCertificateUntrusted);
            WebRequestConnectionDestroy(untrusted);
        }
        EXPECT_EQ(console.Count("is not trusted: name its authority's PEM file as trustedCaFile in ShellSettings.json"), 1u);

        // Another authorities file that does not hold the server's: the line names that file.
        httptest::HttpTestServer other(TlsOptions());
        ASSERT_TRUE(other.Start());
        WWWConnectionSettings settings = GetWWWConnectionSettings();
        settings.caFile = other.CaFile();
        SetWWWConnectionSettings(settings);
        m_Sink.Clear();
        WebRequestConnectionDestroy(Run(server.BaseUrl() + "/s", false));
        EXPECT_EQ(m_Sink.Kinds(), "error,finished");
        EXPECT_EQ(console.Count("is not trusted by trustedCaFile " + other.CaFile()), 1u);

        m_Sink.Clear();
        settings.caFile = server.CaFile();
        SetWWWConnectionSettings(settings);
        MorvaWWWConnectionDelegate* trusted = Run(server.BaseUrl() + "/s", false);
        EXPECT_EQ(m_Sink.Kinds(), "response,data,finished");
        EXPECT_EQ(m_Sink.Body(), "tls");
        WebRequestConnectionDestroy(trusted);
        EXPECT_EQ(console.Count("trustedCaFile"), 2u);
    }

    TEST_F(WWWConnectionTest, ConnectionFailuresMapToUrlLoadingCodes)
    {
        // A port nobody listens on: bind one, learn its number, close it.
        httptest::HttpTestServer closed;
        ASSERT_TRUE(closed.Start());
        const std::string refused = closed.BaseUrl() + "/x";
        closed.Stop();
        struct Case
        {
            std::string url;
            int64_t code;
        };
        const Case cases[] = {
            {refused, kWWWErrorCannotConnectToHost},
            {"http://no-such-host.invalid/x", kWWWErrorCannotFindHost},
            {"gopher://127.0.0.1/x", kWWWErrorUnsupportedURL},
        };
        for (const Case& test : cases)
        {
            m_Sink.Clear();
            MorvaWWWConnectionDelegate* c = Run(test.url, false);
            ASSERT_EQ(m_Sink.Kinds(), "error,finished") << test.url;
            EXPECT_EQ(m_Sink.Events()[0].code, test.code) << test.url;
            WebRequestConnectionDestroy(c);
        }
    }

    TEST_F(WWWConnectionTest, PostSendsBodyHeadersAndReportsUploadProgress)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/up", 201, "made"));
        ASSERT_TRUE(server.Start());
        WebRequestHeaders* headers = WebRequestHeadersNew(2);
        WebRequestHeadersSet(headers, "X-Token", "one");
        WebRequestHeadersSet(headers, "x-token", "two");  // replaces, whatever the case
        const std::string body(100000, 'b');
        MorvaWWWConnectionDelegate* c = Run(server.BaseUrl() + "/up", false, "PUT", headers, body);
        WebRequestHeadersDestroy(headers);
        const std::vector<httptest::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "PUT");
        EXPECT_EQ(requests[0].Header("X-Token"), "two");
        EXPECT_EQ(requests[0].Header("Content-Length"), "100000");
        EXPECT_EQ(requests[0].body, body);
        const std::vector<ReportEvent> events = m_Sink.Events();
        ASSERT_FALSE(events.empty());
        bool sawFullUpload = false;
        for (const auto& e : events)
            if (e.kind == "sent" && e.code == 100000)
                sawFullUpload = e.length == 100000u;
        EXPECT_TRUE(sawFullUpload);
        EXPECT_EQ(events.back().kind, "finished");
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, UnsuitableClassNamesAreReportedAndTheDefaultsServe)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/ok", 200, "ok"));
        ASSERT_TRUE(server.Start());
        WWWConnectionSettings settings = GetWWWConnectionSettings();
        settings.delegateClassName = "MorvaWWWRequestDefaultProvider";
        settings.requestProviderClassName = "MorvaWWWConnectionDelegate";
        SetWWWConnectionSettings(settings);
        MorvaWWWConnectionDelegate* c = Run(server.BaseUrl() + "/ok", false);
        ASSERT_EQ(HostGetAssertionFailureCount(), 2u);
        HostAssertionFailure failure;
        ASSERT_TRUE(HostGetAssertionFailure(0, failure));
        EXPECT_STREQ(failure.message, "You MUST subclass MorvaWWWConnectionDelegate");
        EXPECT_EQ(failure.line, 94);
        ASSERT_TRUE(HostGetAssertionFailure(1, failure));
        EXPECT_STREQ(failure.message, "You MUST implement MorvaWWWRequestProvider protocol");
        EXPECT_EQ(failure.line, 107);
        EXPECT_EQ(m_Sink.Body(), "ok");
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, SelfSignedDelegateAnswersOnlyServerTrust)
    {
        MorvaWWWConnectionSelfSignedCertDelegate selfSigned;
        MorvaWWWConnectionDelegate base;
        EXPECT_TRUE(selfSigned.HandleAuthenticationChallenge(kWWWChallengeServerTrust));
        EXPECT_FALSE(selfSigned.HandleAuthenticationChallenge(kWWWChallengeHTTPBasic));
        EXPECT_FALSE(base.HandleAuthenticationChallenge(kWWWChallengeServerTrust));
    }

    TEST_F(WWWConnectionTest, ParallelRequestsCompleteOnTheWebQueue)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/p", 200, "parallel", {}, 200));
        ASSERT_TRUE(server.Start());
        const int kCount = 40;
        RecordingSink sinks[kCount];
        MorvaWWWConnectionDelegate* connections[kCount];
        for (int i = 0; i < kCount; ++i)
        {
            connections[i] = WebRequestConnectionCreate(&sinks[i], "GET", nullptr, (server.BaseUrl() + "/p").c_str());
            WebRequestConnectionStart(connections[i], nullptr, 0, false, 30);
        }
        for (int i = 0; i < kCount; ++i)
        {
            WebRequestConnectionWait(connections[i]);
            EXPECT_EQ(sinks[i].Kinds(), "response,data,finished") << i;
            EXPECT_EQ(sinks[i].Events()[0].thread.rfind("com.morva3d.Web", 0), 0u);
            WebRequestConnectionDestroy(connections[i]);
        }
        EXPECT_GT(WWWGetWebQueueThreadCount(), 1);
    }

    TEST_F(WWWConnectionTest, TheManagedPerHostLimitHoldsRequestsToOneHost)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/held", 200, "one at a time", {}, 1500));
        ASSERT_TRUE(server.Start());
        // Left at the game's own limit on every way out, so that later requests here never wait.
        struct LimitReset
        {
            ~LimitReset() { System::Net::ServicePointManager::set_DefaultConnectionLimit(256); }
        } reset;
        System::Net::ServicePointManager::set_DefaultConnectionLimit(1);
        RecordingSink sinks[2];
        MorvaWWWConnectionDelegate* connections[2];
        for (int i = 0; i < 2; ++i)
        {
            connections[i] = WebRequestConnectionCreate(&sinks[i], "GET", nullptr, (server.BaseUrl() + "/held").c_str());
            WebRequestConnectionStart(connections[i], nullptr, 0, false, 30);
        }
        // The first is answered after 1.5 s; until then the second waits for the host.
        ASSERT_TRUE(server.WaitForRequests(1, 5000));
        usleep(300 * 1000);
        EXPECT_EQ(server.RequestCount(), 1u);
        for (int i = 0; i < 2; ++i)
        {
            WebRequestConnectionWait(connections[i]);
            EXPECT_EQ(sinks[i].Kinds(), "response,data,finished") << i;
            WebRequestConnectionDestroy(connections[i]);
        }
        EXPECT_EQ(server.RequestCount(), 2u);

        // One cancelled while it waits for the host is never sent and reports nothing.
        RecordingSink held, cancelled;
        MorvaWWWConnectionDelegate* first = WebRequestConnectionCreate(&held, "GET", nullptr, (server.BaseUrl() + "/held").c_str());
        MorvaWWWConnectionDelegate* second = WebRequestConnectionCreate(&cancelled, "GET", nullptr, (server.BaseUrl() + "/held").c_str());
        WebRequestConnectionStart(first, nullptr, 0, false, 30);
        ASSERT_TRUE(server.WaitForRequests(3, 5000));
        WebRequestConnectionStart(second, nullptr, 0, false, 30);
        WebRequestConnectionCancel(second);
        WebRequestConnectionWait(first);
        WebRequestConnectionDestroy(second);
        usleep(200 * 1000);
        EXPECT_EQ(held.Kinds(), "response,data,finished");
        EXPECT_EQ(cancelled.Kinds(), "");
        EXPECT_EQ(server.RequestCount(), 3u);
        WebRequestConnectionDestroy(first);
    }
    // [SECTION] Hostile servers: every one ends with a clear error, and none holds the
    // process's memory or the queue's workers.
    struct BodyLimitCase
    {
        const char* name;
        bool chunked;          // no length announced: the limit is found while the body arrives
        uint64_t serverBytes;  // what the server would send
    };

    class WWWBodyLimitTest : public WWWConnectionTest, public ::testing::WithParamInterface<BodyLimitCase>
    {
    };

    TEST_P(WWWBodyLimitTest, ABodyPastTheLimitFailsTheRequest)
    {
        const uint64_t kLimit = 4u << 20;
        httptest::HttpTestServer server;
        httptest::Route route = httptest::MakeRoute("/endless", 200, "");
        route.generatedBytes = GetParam().serverBytes;
        route.chunked = GetParam().chunked;
        server.AddRoute(route);
        ASSERT_TRUE(server.Start());
        WWWConnectionSettings settings = GetWWWConnectionSettings();
        settings.maxBodyBytes = kLimit;
        SetWWWConnectionSettings(settings);
        shell_test::ConsoleCapture console;
        MorvaWWWConnectionDelegate* c = Run(server.BaseUrl() + "/endless", false, "GET", nullptr, std::string(), 60);
        EXPECT_EQ(console.Count("the response body is larger than its limit of 4194304 bytes"), 1u) << "one line per refusal";
        const std::vector<ReportEvent> events = m_Sink.Events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2].kind, "error");
        EXPECT_EQ(events[events.size() - 2].code, kWWWErrorDataLengthExceedsMaximum);
        EXPECT_EQ(events.back().kind, "finished");
        EXPECT_LE(m_Sink.Body().size(), kLimit);
        if (!GetParam().chunked)
        {
            EXPECT_EQ(m_Sink.Kinds(), "error,finished") << "an announced length past the limit is refused before any byte";
        }
        WebRequestConnectionDestroy(c);
    }

    INSTANTIATE_TEST_SUITE_P(Bodies, WWWBodyLimitTest,
                             ::testing::Values(BodyLimitCase{"Endless", true, 1ull << 30}, BodyLimitCase{"Announced", false, 64ull << 20}),
                             [](const ::testing::TestParamInfo<BodyLimitCase>& info) { return std::string(info.param.name); });

    TEST_F(WWWConnectionTest, ABodyWithinTheLimitAndARequestsOwnLimit)
    {
        httptest::HttpTestServer server;
        httptest::Route route = httptest::MakeRoute("/file", 200, "");
        route.generatedBytes = 1u << 20;
        route.chunked = true;
        server.AddRoute(route);
        ASSERT_TRUE(server.Start());
        WWWConnectionSettings settings = GetWWWConnectionSettings();
        settings.maxBodyBytes = 1u << 20;  // exactly the body: taken whole
        SetWWWConnectionSettings(settings);
        MorvaWWWConnectionDelegate* c = Run(server.BaseUrl() + "/file", false);
        EXPECT_EQ(m_Sink.Body().size(), 1u << 20);
        EXPECT_EQ(m_Sink.Kinds().rfind(",finished"), m_Sink.Kinds().size() - 9);
        EXPECT_EQ(m_Sink.Kinds().find("error"), std::string::npos);
        WebRequestConnectionDestroy(c);

        m_Sink.Clear();
        c = WebRequestConnectionCreate(&m_Sink, "GET", nullptr, (server.BaseUrl() + "/file").c_str());
        WebRequestConnectionSetBodyLimit(c, 1000);
        WebRequestConnectionStart(c, nullptr, 0, false, 10);
        WebRequestConnectionWait(c);
        EXPECT_LE(m_Sink.Body().size(), 1000u);
        ASSERT_GE(m_Sink.Events().size(), 2u);
        EXPECT_EQ(m_Sink.Events()[m_Sink.Events().size() - 2].code, kWWWErrorDataLengthExceedsMaximum);
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, ASilentServerEndsAtTheIdleTimeOut)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/silent", 200, "late", {}, 30000));
        ASSERT_TRUE(server.Start());
        WWWConnectionSettings settings = GetWWWConnectionSettings();
        settings.idleTimeoutSeconds = 1;
        SetWWWConnectionSettings(settings);
        // No time-out of its own, as the legacy download object asks.
        shell_test::ConsoleCapture console;
        MorvaWWWConnectionDelegate* c = Run(server.BaseUrl() + "/silent", false, "GET", nullptr, std::string(), 0xffffffffu);
        ASSERT_EQ(m_Sink.Kinds(), "error,finished");
        EXPECT_EQ(m_Sink.Events()[0].code, kWWWErrorTimedOut);
        EXPECT_EQ(console.Count("timed out: nothing arrived for 1 s"), 1u);
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, AHostThatNeverFinishesTheHandshakeEndsAtTheConnectTimeOut)
    {
        // Accepted by the kernel's backlog, never answered: TLS never completes.
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, (sockaddr*)&address, sizeof(address)), 0);
        ASSERT_EQ(listen(listener, 4), 0);
        socklen_t length = sizeof(address);
        ASSERT_EQ(getsockname(listener, (sockaddr*)&address, &length), 0);
        WWWConnectionSettings settings = GetWWWConnectionSettings();
        settings.connectTimeoutSeconds = 1;
        settings.idleTimeoutSeconds = 600;
        SetWWWConnectionSettings(settings);
        const std::string url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
        shell_test::ConsoleCapture console;
        // The request's own time-out only stops the test should the connect time-out not.
        MorvaWWWConnectionDelegate* c = Run(url, false, "GET", nullptr, std::string(), 60);
        ASSERT_EQ(m_Sink.Kinds(), "error,finished");
        EXPECT_EQ(m_Sink.Events()[0].code, kWWWErrorTimedOut);
        EXPECT_EQ(console.Count("timed out: no connection within 1 s"), 1u);
        WebRequestConnectionDestroy(c);
        close(listener);
    }

    struct HeaderLimitCase
    {
        const char* name;
        int lines;
        size_t valueBytes;
        bool refused;
    };

    class WWWHeaderLimitTest : public WWWConnectionTest, public ::testing::WithParamInterface<HeaderLimitCase>
    {
    };

    TEST_P(WWWHeaderLimitTest, HeadersPastTheirLimitsFailTheRequest)
    {
        const HeaderLimitCase& c = GetParam();
        httptest::HeaderList headers;
        for (int i = 0; i < c.lines; ++i)
            headers.push_back({i % 2 == 0 ? "X-Same" : "X-Line-" + std::to_string(i), std::string(c.valueBytes, 'v')});
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/headers", 200, "body", headers));
        ASSERT_TRUE(server.Start());
        MorvaWWWConnectionDelegate* r = Run(server.BaseUrl() + "/headers", false);
        if (c.refused)
        {
            ASSERT_EQ(m_Sink.Kinds(), "error,finished");
            EXPECT_EQ(m_Sink.Events()[0].code, kWWWErrorBadServerResponse);
        }
        else
        {
            ASSERT_EQ(m_Sink.Kinds(), "response,data,finished");
            // Repeated fields join into one, in order.
            const std::string text = m_Sink.Events()[0].text;
            const std::string joined = "X-Same: " + std::string(c.valueBytes, 'v');
            const size_t at = text.find(joined);
            ASSERT_NE(at, std::string::npos);
            const size_t end = text.find('\n', at);
            const size_t sames = (size_t)(c.lines + 1) / 2;
            EXPECT_EQ(end - at, joined.size() + (sames - 1) * (c.valueBytes + 2));
        }
        WebRequestConnectionDestroy(r);
    }

    // The server adds Content-Length and Connection to the scripted lines.
    INSTANTIATE_TEST_SUITE_P(Headers, WWWHeaderLimitTest,
                             ::testing::Values(HeaderLimitCase{"TwentyThousandLines", 20000, 4, true},
                                               HeaderLimitCase{"AQuarterMegabyteInTenLines", 10, 30000, true},
                                               HeaderLimitCase{"NineHundredLinesPass", 900, 4, false}),
                             [](const ::testing::TestParamInfo<HeaderLimitCase>& info) { return std::string(info.param.name); });

    // A TLS host whose "/hop" redirects to the target given; the plain host answers "/plain".
    class WWWRedirectTest : public WWWConnectionTest
    {
    protected:
        void SetUp() override
        {
            WWWConnectionTest::SetUp();
            plain.AddRoute(httptest::MakeRoute("/plain", 200, "in the clear"));
            ASSERT_TRUE(plain.Start());
            ASSERT_TRUE(secure.Start());
            secure.AddRoute(httptest::MakeRoute("/safe", 200, "still secure"));
            WWWConnectionSettings settings = GetWWWConnectionSettings();
            settings.caFile = secure.CaFile();
            SetWWWConnectionSettings(settings);
        }
        void RedirectTo(const std::string& target) { secure.AddRoute(httptest::MakeRoute("/hop", 302, "", {{"Location", target}})); }
        MorvaWWWConnectionDelegate* RunHttpsOnly(bool httpsOnly, bool blocking)
        {
            MorvaWWWConnectionDelegate* c = WebRequestConnectionCreate(&m_Sink, "GET", nullptr, (secure.BaseUrl() + "/hop").c_str());
            WebRequestConnectionSetHttpsOnly(c, httpsOnly);
            WebRequestConnectionStart(c, nullptr, 0, blocking, 10);
            WebRequestConnectionWait(c);
            return c;
        }
        httptest::HttpTestServer plain;
        httptest::HttpTestServer secure{TlsOptions()};
    };

    TEST_F(WWWRedirectTest, AnHttpsOnlyRequestRefusesARedirectToPlainHttp)
    {
        RedirectTo(plain.BaseUrl() + "/plain");
        for (bool blocking : {false, true})
        {
            m_Sink.Clear();
            MorvaWWWConnectionDelegate* c = RunHttpsOnly(true, blocking);
            ASSERT_EQ(m_Sink.Kinds(), "error,finished") << blocking;
            EXPECT_EQ(m_Sink.Events()[0].code, kWWWErrorSecureConnectionRequired);
            WebRequestConnectionDestroy(c);
        }
        EXPECT_EQ(plain.RequestCount(), 0u) << "nothing may reach the plain host";

        // A scheme in capitals is the same scheme.
        RedirectTo("HTTP://127.0.0.1:" + std::to_string(plain.Port()) + "/plain");
        m_Sink.Clear();
        WebRequestConnectionDestroy(RunHttpsOnly(true, false));
        EXPECT_EQ(m_Sink.Kinds(), "error,finished");
        EXPECT_EQ(plain.RequestCount(), 0u);
    }

    TEST_F(WWWRedirectTest, RedirectsThatStayOnHttpsAndRequestsWithoutTheFlagAreFollowed)
    {
        RedirectTo(secure.BaseUrl() + "/safe");
        MorvaWWWConnectionDelegate* c = RunHttpsOnly(true, false);
        EXPECT_EQ(m_Sink.Kinds(), "response,response,data,finished");
        EXPECT_EQ(m_Sink.Body(), "still secure");
        WebRequestConnectionDestroy(c);

        RedirectTo(plain.BaseUrl() + "/plain");
        m_Sink.Clear();
        c = RunHttpsOnly(false, false);
        EXPECT_EQ(m_Sink.Body(), "in the clear");
        EXPECT_EQ(plain.RequestCount(), 1u);
        WebRequestConnectionDestroy(c);
    }

    TEST_F(WWWConnectionTest, SilentDownloadsOfOneHostLeaveWorkersForOtherHosts)
    {
        // More silent requests to one host than the web queue has workers.
        const int silentCount = GetProcessorCount() * 5 + 4;
        httptest::ServerOptions options;
        options.maxConnections = silentCount + 8;
        httptest::HttpTestServer silent(options);
        silent.AddRoute(httptest::MakeRoute("/silent", 200, "late", {}, 45000));
        ASSERT_TRUE(silent.Start());
        httptest::HttpTestServer other;
        other.AddRoute(httptest::MakeRoute("/quick", 200, "quick"));
        ASSERT_TRUE(other.Start());

        std::vector<RecordingSink> sinks((size_t)silentCount);
        std::vector<MorvaWWWConnectionDelegate*> connections;
        for (int i = 0; i < silentCount; ++i)
        {
            connections.push_back(WebRequestConnectionCreate(&sinks[(size_t)i], "GET", nullptr, (silent.BaseUrl() + "/silent").c_str()));
            WebRequestConnectionStart(connections.back(), nullptr, 0, false, 0xffffffffu);
        }
        ASSERT_TRUE(silent.WaitForRequests((size_t)WWWGetWebQueueHostShare(), 20000));

        MorvaWWWConnectionDelegate* quick = Run(other.BaseUrl() + "/quick", false, "GET", nullptr, std::string(), 30);
        EXPECT_EQ(m_Sink.Kinds(), "response,data,finished");
        for (size_t i = 0; i < sinks.size(); ++i)
            EXPECT_EQ(sinks[i].Kinds(), "") << "silent request " << i << " ended before the other host's";
        EXPECT_LE(silent.RequestCount(), (size_t)WWWGetWebQueueHostShare()) << "one host runs at most its share";
        WebRequestConnectionDestroy(quick);

        // Cancelled, those that wait for the host end unsent and the running ones stop.
        for (MorvaWWWConnectionDelegate* c : connections)
            WebRequestConnectionCancel(c);
        for (MorvaWWWConnectionDelegate* c : connections)
        {
            WebRequestConnectionWait(c);
            WebRequestConnectionDestroy(c);
        }
        EXPECT_LE(silent.RequestCount(), (size_t)WWWGetWebQueueHostShare());
    }
}

}  // namespace www_connection_tests
