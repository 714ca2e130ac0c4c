// The HTTP transport against the loopback HTTP server, with a sink that records every report.
#include <gtest/gtest.h>

#include <pthread.h>
#include <stdio.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "Classes/Morva/WWWConnection.h"
#include "Classes/Tests/HttpTestSupport.h"
#include "Platform/ClassLibrary/Net/ServicePointManager.h"
#include "Platform/Host/HostAssertion.h"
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
        MorvaWWWConnectionDelegate* untrusted = Run(server.BaseUrl() + "/s", false);
        ASSERT_EQ(m_Sink.Kinds(), "error,finished");
        EXPECT_EQ(m_Sink.Events()[0].code, kWWWErrorServerCertificateUntrusted);
        WebRequestConnectionDestroy(untrusted);

        m_Sink.Clear();
        WWWConnectionSettings settings = GetWWWConnectionSettings();
        settings.caFile = server.CaFile();
        SetWWWConnectionSettings(settings);
        MorvaWWWConnectionDelegate* trusted = Run(server.BaseUrl() + "/s", false);
        EXPECT_EQ(m_Sink.Kinds(), "response,data,finished");
        EXPECT_EQ(m_Sink.Body(), "tls");
        WebRequestConnectionDestroy(trusted);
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
}

}  // namespace www_connection_tests
