// MorvaWebRequest over the shell's real HTTP connections against the loopback HTTP server:
// methods and headers as sent, the body rules of redirects, redirect limits, failures and
// time-outs, aborts, a file URL and large bodies.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "Classes/Morva/WWWConnection.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Network/WebRequest/DownloadHandler.h"
#include "Runtime/Network/WebRequest/MorvaWebRequest.h"
#include "Runtime/Network/WebRequest/UploadHandler.h"
#include "Runtime/Network/WebRequest/WebRequestErrors.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace web_request_loopback_tests
{
    using httptest::MakeRoute;
    using network_test::PumpUntil;

    // A request the test made; released when the test leaves.
    class Request
    {
    public:
        // Create hands over a reference that this wrapper keeps until its destructor. The buffer
        // pointer is kept here as well as given to the request, so a test can read the body and
        // the capacity through it after the request is done. With withBuffer false, m_Buffer stays
        // null and the request has no download handler.
        explicit Request(const std::string& url, int32_t method = kWebRequestMethodGet, bool withBuffer = true)
            : m_Request(MorvaWebRequest::Create())
        {
            m_Request->SetUrl(core::string(url.c_str()));
            m_Request->SetMethod(method);
            if (withBuffer)
            {
                m_Buffer = DownloadHandlerBuffer::Create();
                m_Request->SetDownloadHandler(m_Buffer);
            }
        }
        // Both references taken in the constructor are given back here, so a test that leaves
        // early through an ASSERT still releases them.
        ~Request()
        {
            if (m_Buffer != nullptr)
                m_Buffer->Release();
            m_Request->Release();
        }
        // A copy would hold the same two pointers and release them a second time.
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;

        MorvaWebRequest* operator->() const { return m_Request; }
        MorvaWebRequest& operator*() const { return *m_Request; }

        // Must come before the request begins, as setting an upload handler is refused from then
        // on. A null contentType leaves the handler's own type untouched, which is not the same as
        // setting one.
        void SetBody(const std::string& body, const char* contentType = nullptr)
        {
            UploadHandlerRaw* upload = UploadHandlerRaw::Create(body.data(), body.size());
            if (contentType != nullptr)
                upload->SetContentType(core::string(contentType));
            m_Request->SetUploadHandler(upload);
            // The creation reference is dropped at once; from here the handler lives by the
            // reference the request holds.
            upload->Release();
        }
        // Begins and pumps the main thread until the request is done.
        bool Run()
        {
            // False means that the request was refused at Begin or that pumping gave up. True says
            // just that the request is done: aborted, timed out and failed requests also return
            // true, so the tests check the state or the error afterwards.
            if (m_Request->Begin() != kWebErrorNone)
                return false;
            return Finish();
        }
        // Separate from Run for tests that call Begin themselves and act while the request is
        // under way, such as aborting it after the first bytes.
        bool Finish()
        {
            return PumpUntil([this] { return m_Request->IsDone(); });
        }
        std::string Body() const
        {
            if (m_Buffer == nullptr)
                return std::string();
            // The lock is held while the bytes are copied out. The length is passed along, so a
            // body with zero bytes in it is not cut short.
            DownloadHandlerBuffer::ReadLock lock(*m_Buffer);
            return std::string(reinterpret_cast<const char*>(lock.Data()), lock.Size());
        }
        // Null for a request made with withBuffer false.
        DownloadHandlerBuffer* Buffer() const { return m_Buffer; }

    private:
        MorvaWebRequest* m_Request;
        DownloadHandlerBuffer* m_Buffer = nullptr;
    };

    class WebRequestLoopbackTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // gtest builds a new fixture for each test, so each starts with its own server, this
            // one route and no recorded requests. Counts such as RequestCount() == 0 rely on that.
            m_Server.AddRoute(MakeRoute("/echo", 200, "echoed", {{"Content-Type", "text/plain"}}));
            ASSERT_TRUE(m_Server.Start());
        }

        std::string Url(const std::string& path) const { return m_Server.BaseUrl() + path; }
        // The recorded requests to a path (its query left out), in order.
        std::vector<httptest::Request> RequestsTo(const std::string& path) const
        {
            std::vector<httptest::Request> out;
            // Without a query, find gives npos and substr keeps the whole target. "/echo?user=a"
            // is cut at the question mark and so counts as a request to "/echo".
            for (const httptest::Request& r : m_Server.Requests())
                if (r.target.substr(0, r.target.find('?')) == path)
                    out.push_back(r);
            return out;
        }
        // The redirect carries a body of its own on purpose. If it leaked into the download
        // handler, the checks that expect exactly "echoed" or "end of chain" would fail.
        void AddRedirect(const std::string& path, int status, const std::string& location)
        {
            m_Server.AddRoute(MakeRoute(path, status, "redirect body", {{"Location", location}}));
        }

        httptest::HttpTestServer m_Server;
    };

    TEST_F(WebRequestLoopbackTest, MethodsBodiesAndTheVersionHeaderAsTheServerSeesThem)
    {
        // The seen column is the method expected on the wire and also labels a failing row. The
        // custom column is read just for the kWebRequestMethodCustom row.
        const struct
        {
            int32_t method;
            const char* custom;
            const char* body;
            const char* seen;
        } cases[] = {
            {kWebRequestMethodGet, "", nullptr, "GET"},
            {kWebRequestMethodPost, "", "posted", "POST"},
            {kWebRequestMethodPut, "", "put body", "PUT"},
            {kWebRequestMethodHead, "", nullptr, "HEAD"},
            {kWebRequestMethodCustom, "PATCH", "patched", "PATCH"},
        };
        for (const auto& c : cases)
        {
            Request request(Url("/echo"), c.method);
            if (c.method == kWebRequestMethodCustom)
                request->SetCustomMethod(core::string(c.custom));
            if (c.body != nullptr)
                request.SetBody(c.body);
            ASSERT_TRUE(request.Run()) << c.seen;
            EXPECT_EQ(request->GetState(), MorvaWebRequest::kStateDone) << c.seen;
            EXPECT_EQ(request->GetResponseCode(), 200);
            // Requests run one at a time here, so the last record belongs to this row. It is
            // copied because several fields are checked below.
            const httptest::Request seen = m_Server.Requests().back();
            EXPECT_EQ(seen.method, c.seen);
            EXPECT_EQ(seen.body, c.body != nullptr ? c.body : "");
            EXPECT_EQ(seen.Header("X-Morva-Version"), kEngineReleaseString);
            // The route has the body "echoed" for each method, but an answer to HEAD carries none,
            // so the buffer must stay empty.
            EXPECT_EQ(request.Body(), c.method == kWebRequestMethodHead ? "" : "echoed");
        }
    }

    TEST_F(WebRequestLoopbackTest, AnUploadWithoutContentTypeSendsTheHandlersOrOctetStream)
    {
        // The three rows give the order of precedence: a header set by the caller beats the upload
        // handler's type, and the handler's type beats the octet-stream default. In the last row
        // the handler says text/x-custom and the caller application/json, and the caller's goes
        // out.
        const struct
        {
            const char* handlerType;
            const char* callerType;
            const char* seen;
        } cases[] = {
            {"text/x-custom", nullptr, "text/x-custom"},
            {"", nullptr, "application/octet-stream"},
            {"text/x-custom", "application/json", "application/json"},
        };
        for (const auto& c : cases)
        {
            Request request(Url("/echo"), kWebRequestMethodPost);
            request.SetBody("{}", c.handlerType);
            if (c.callerType != nullptr)
            {
                // The name is written in lower case here and looked up as Content-Type below, so
                // the override has to work whatever the case of the name.
                ASSERT_EQ(request->SetRequestHeader(core::string("content-type"), core::string(c.callerType)), kWebErrorNone);
            }
            ASSERT_TRUE(request.Run());
            EXPECT_EQ(m_Server.Requests().back().Header("Content-Type"), c.seen);
        }
    }

    TEST_F(WebRequestLoopbackTest, CallerHeadersGoOutAndTheVersionHeaderIsTheEngines)
    {
        Request request(Url("/echo"));
        // The refusal does not spoil the request: it can still be configured and run, and the
        // server then sees the engine's own value.
        EXPECT_EQ(request->SetRequestHeader(core::string("X-Morva-Version"), core::string("1.0")), kWebErrorCannotOverrideSystemHeaders);
        // The value is accepted, but its carriage return and line feed are dropped before sending,
        // so "a\r\n b" arrives as "a b". Left in, they would end the header line and let a value
        // start another header.
        EXPECT_EQ(request->SetRequestHeader(core::string("X-Trace"), core::string("a\r\n b")), kWebErrorNone);
        ASSERT_TRUE(request.Run());
        const httptest::Request seen = m_Server.Requests().back();
        EXPECT_EQ(seen.Header("X-Trace"), "a b");
        EXPECT_EQ(seen.Header("X-Morva-Version"), kEngineReleaseString);
    }

    TEST_F(WebRequestLoopbackTest, RedirectsDecideMethodAndBodyByTheirStatus)
    {
        // Each row is a POST of "payload" to a redirect, with the method and body expected at the
        // target. 302 and 303 turn the request into a GET, 301 and 308 keep POST, and 307 keeps
        // POST and sends the payload again.
        const struct
        {
            int status;
            const char* method;
            const char* body;
        } cases[] = {
            {301, "POST", ""}, {302, "GET", ""}, {303, "GET", ""}, {307, "POST", "payload"}, {308, "POST", ""},
        };
        for (const auto& c : cases)
        {
            const std::string path = "/r" + std::to_string(c.status);
            AddRedirect(path, c.status, "/echo");
            Request request(Url(path), kWebRequestMethodPost);
            request.SetBody("payload");
            ASSERT_TRUE(request.Run()) << c.status;
            EXPECT_EQ(request->GetState(), MorvaWebRequest::kStateDone) << c.status;
            // The redirect counts as a response too: one for the redirect and one for /echo.
            EXPECT_EQ(request->GetResponseCount(), 2);
            EXPECT_EQ(request.Body(), "echoed");
            // back() on an empty vector is undefined, so a redirect that was not followed has to
            // stop the test here.
            ASSERT_FALSE(RequestsTo("/echo").empty());
            const httptest::Request followed = RequestsTo("/echo").back();
            EXPECT_EQ(followed.method, c.method) << c.status;
            EXPECT_EQ(followed.body, c.body) << c.status;
            // Whatever happens at the target, the first hop gets the full body.
            EXPECT_EQ(RequestsTo(path).back().body, "payload");
        }
    }

    TEST_F(WebRequestLoopbackTest, ARedirectToAGetWithoutADownloadHandlerWarns)
    {
        AddRedirect("/found", 302, "/echo");
        // The same redirect runs twice. Without a download handler the GET's answer has nowhere to
        // go and one warning is due; with a buffer there must be none.
        for (bool withBuffer : {false, true})
        {
            // Made anew in each round, so the warning of the first round is not counted in the
            // second.
            network_test::LogRecorder log;
            Request request(Url("/found"), kWebRequestMethodPost, withBuffer);
            ASSERT_TRUE(request.Run());
            EXPECT_EQ(request->GetState(), MorvaWebRequest::kStateDone);
            // The Location header was just "/echo", so the message shows the address after it was
            // resolved against the request's URL.
            const std::string warning = "Redirect to " + Url("/echo") + " expects a GET, but DownloadHandler is not set";
            int warnings = 0;
            for (const std::string& message : log.messages)
                warnings += message == warning;
            EXPECT_EQ(warnings, withBuffer ? 0 : 1);
        }
    }

    TEST_F(WebRequestLoopbackTest, RedirectLimits)
    {
        // Paths 0 to 39 each redirect to the next and path 40 answers 200, so the full chain is 40
        // redirects and 41 responses. The default limit must stay below 40 for its row in the
        // table to hold.
        const int kHops = 40;
        for (int i = 0; i < kHops; ++i)
            AddRedirect("/chain/" + std::to_string(i), 302, "/chain/" + std::to_string(i + 1));
        m_Server.AddRoute(MakeRoute("/chain/" + std::to_string(kHops), 200, "end of chain"));
        // A limit of n lets n redirects be followed, and the redirect that breaks it still counts
        // as a response. Limit 0 therefore ends after 1 response, and limit 39 after 40. Limit 40
        // is just enough for all 41. Both -1 and -7 reach the end, so a negative limit means no
        // limit.
        const struct
        {
            int32_t limit;  // 99: the default
            int32_t code;
            int32_t responses;
        } cases[] = {
            {0, kWebErrorTooManyRedirects, 1},
            {99, kWebErrorTooManyRedirects, MorvaWebRequest::kDefaultRedirectLimit + 1},
            {-1, kWebErrorNone, kHops + 1},
            {-7, kWebErrorNone, kHops + 1},
            {kHops, kWebErrorNone, kHops + 1},
            {kHops - 1, kWebErrorTooManyRedirects, kHops},
        };
        for (const auto& c : cases)
        {
            Request request(Url("/chain/0"));
            // 99 is a marker inside this table and is not passed on; that row leaves the request's
            // limit as created.
            if (c.limit != 99)
            {
                ASSERT_EQ(request->SetRedirectLimit(c.limit), kWebErrorNone);
            }
            ASSERT_TRUE(request.Run());
            EXPECT_EQ(request->GetErrorCode(), c.code) << c.limit;
            EXPECT_EQ(request->GetResponseCount(), c.responses) << c.limit;
            if (c.code == kWebErrorNone)
                EXPECT_EQ(request.Body(), "end of chain");
            else
                EXPECT_STREQ(request->GetError(), "Redirect limit exceeded");
        }

        // From 38 the request goes to 39 and then to 40, so two redirects were followed. A later
        // limit may not fall below that count: 1 is refused and 2 accepted. The upper end is
        // checked as well, with 128 accepted and 129 refused.
        Request followed(Url("/chain/38"));
        ASSERT_TRUE(followed.Run());
        EXPECT_EQ(followed->SetRedirectLimit(1), kWebErrorRedirectLimitInvalid) << "two were followed";
        EXPECT_EQ(followed->SetRedirectLimit(2), kWebErrorNone);
        EXPECT_EQ(followed->SetRedirectLimit(129), kWebErrorRedirectLimitInvalid);
        EXPECT_EQ(followed->SetRedirectLimit(128), kWebErrorNone);
    }

    TEST_F(WebRequestLoopbackTest, ARedirectWithoutLocationOrOffHttpEndsWith30AndDeliversNothing)
    {
        m_Server.AddRoute(MakeRoute("/nowhere", 302, "moved somewhere"));
        AddRedirect("/tofile", 302, "file:///etc/hostname");
        AddRedirect("/toftp", 301, "ftp://127.0.0.1/x");
        // One path has no Location at all, and the other two name a scheme a web request must not
        // be led to. All three end in the same error.
        for (const char* path : {"/nowhere", "/tofile", "/toftp"})
        {
            Request request(Url(path));
            ASSERT_TRUE(request.Run());
            EXPECT_EQ(request->GetState(), MorvaWebRequest::kStateError) << path;
            EXPECT_STREQ(request->GetError(), "Encountered invalid redirect (missing Location header?)") << path;
            // Each of these routes has a body, so zero also shows that the redirect's own body was
            // held back.
            EXPECT_EQ(request->GetDownloadedBytes(), 0u) << path;
            // Comparing with a std::string compares the characters; two const char pointers would
            // compare addresses. The code reported is that of the redirect itself.
            EXPECT_EQ(request->GetResponseCode(), path == std::string("/toftp") ? 301 : 302);
        }
    }

    // A hostile https host hands a post (a sign-in's password) on to plain http: whatever the
    // redirect's kind, the request ends with 30 and one warning naming both hosts, and the
    // plain listener never hears of it. A redirect that stays on https is followed.
    TEST_F(WebRequestLoopbackTest, AnHttpsRequestNeverFollowsARedirectToPlainHttp)
    {
        // A second server speaks TLS beside the fixture's plain one, so each keeps its own record
        // of what reached it.
        httptest::ServerOptions secure;
        secure.tls = true;
        httptest::HttpTestServer tls(secure);
        // The query is there for the log check: the expected warning is built from the two base
        // URLs, so a message that included it would not match.
        const std::string plain = Url("/echo?user=a");
        const struct
        {
            const char* path;
            int status;
            std::string location;
        } refused[] = {
            {"/r301", 301, plain}, {"/r302", 302, plain}, {"/r303", 303, plain}, {"/r307", 307, plain}, {"/r308", 308, plain},
            {"/upper", 307, "HTTP" + plain.substr(4)},
        };
        for (const auto& c : refused)
            tls.AddRoute(MakeRoute(c.path, c.status, "moved", {{"Location", c.location}}));
        // A relative Location is resolved against the https address and so stays on https. This is
        // the redirect that must still be followed.
        tls.AddRoute(MakeRoute("/secure", 307, "moved", {{"Location", "/landed"}}));
        tls.AddRoute(MakeRoute("/landed", 200, "landed safely"));
        ASSERT_TRUE(tls.Start());
        // These settings are shared by the whole process, so the old ones are kept and put back at
        // the end of the test.
        const WWWConnectionSettings saved = GetWWWConnectionSettings();
        WWWConnectionSettings settings = saved;
        // The test server's certificate is verified against this file; without it the TLS
        // connection would fail before any redirect was seen.
        settings.caFile = tls.CaFile();
        SetWWWConnectionSettings(settings);

        const std::string tlsOrigin = tls.BaseUrl();
        const std::string warning = "MorvaWebRequest: the redirect from " + tlsOrigin + " to " + m_Server.BaseUrl() +
                                    " was refused: a request made over https stays on https";
        for (const auto& c : refused)
        {
            SCOPED_TRACE(c.path);
            // A fresh recorder per case keeps the count of one warning separate for each redirect.
            network_test::LogRecorder log;
            Request request(tlsOrigin + c.path, kWebRequestMethodPost);
            request.SetBody("account=player&password=hunter2", "application/x-www-form-urlencoded");
            ASSERT_TRUE(request.Run());
            EXPECT_EQ(request->GetState(), MorvaWebRequest::kStateError);
            // The refusal uses the same error code as a redirect that leads nowhere, while the
            // response code stays the status the server sent.
            EXPECT_EQ(request->GetErrorCode(), kWebErrorInvalidRedirect);
            EXPECT_EQ(request->GetResponseCode(), c.status);
            EXPECT_EQ(request->GetDownloadedBytes(), 0u);
            // The one line names the hosts only: no path, no query.
            int warnings = 0, named = 0;
            for (const std::string& message : log.messages)
            {
                // The first count takes any message that mentions a redirect, the second just the
                // expected text. Both being 1 rules out an extra line in other words. Case is
                // ignored because the /upper redirect spells its scheme as HTTP.
                warnings += message.find("redirect") != std::string::npos;
                named += strcasecmp(message.c_str(), warning.c_str()) == 0;
            }
            EXPECT_EQ(warnings, 1);
            EXPECT_EQ(named, 1);
        }
        // One request per row: nothing was sent again after a refusal.
        EXPECT_EQ(tls.RequestCount(), std::size(refused));
        // Give a hop that was wrongly followed time to land before counting.
        usleep(200 * 1000);
        EXPECT_EQ(m_Server.RequestCount(), 0u) << "the plain listener heard the post";

        Request followed(tlsOrigin + "/secure", kWebRequestMethodPost);
        followed.SetBody("account=player&password=hunter2");
        ASSERT_TRUE(followed.Run());
        EXPECT_EQ(followed->GetState(), MorvaWebRequest::kStateDone);
        EXPECT_EQ(followed.Body(), "landed safely");
        SetWWWConnectionSettings(saved);
    }

    TEST_F(WebRequestLoopbackTest, AnErrorStatusIsAnErrorWithItsStatusAndBody)
    {
        m_Server.AddRoute(MakeRoute("/missing", 404, "not here"));
        Request request(Url("/missing"));
        // An HTTP error status is still a finished exchange, so Run succeeds. The request then
        // counts as an error but keeps the 404 and delivers the body, which a caller may want to
        // read.
        ASSERT_TRUE(request.Run());
        EXPECT_TRUE(request->IsError());
        EXPECT_STREQ(request->GetError(), "Unknown Error");
        EXPECT_EQ(request->GetResponseCode(), 404);
        EXPECT_EQ(request.Body(), "not here");
    }

    TEST_F(WebRequestLoopbackTest, AStalledBodyAndASilentServerTimeOut)
    {
        httptest::Route stalled = MakeRoute("/stalled", 200, std::string(4000, 's'));
        // The server sends 1000 of the 4000 bytes and then pauses for 3000 ms. The 1500 ms
        // time-out falls inside that pause, so it is the body that times out.
        stalled.stallAfterBytes = 1000;
        stalled.stallMs = 3000;
        m_Server.AddRoute(stalled);
        m_Server.AddRoute(MakeRoute("/silent", 200, "late", {}, 3000));
        // The second route gives no answer at all within its 500 ms, which covers the wait for the
        // response as opposed to the wait for more body.
        const std::pair<const char*, uint64_t> cases[] = {{"/stalled", 1500}, {"/silent", 500}};
        for (const auto& c : cases)
        {
            Request request(Url(c.first));
            request->SetTimeout(c.second);
            ASSERT_TRUE(request.Run());
            EXPECT_EQ(request->GetErrorCode(), kWebErrorTimeout) << c.first;
            EXPECT_STREQ(request->GetError(), "Request timeout");
            // The platform's time-out code stands where the HTTP status would be, even for
            // /stalled, whose route answers 200.
            EXPECT_EQ(request->GetResponseCode(), kPlatformErrorTimedOut) << c.first;
        }
    }

    TEST_F(WebRequestLoopbackTest, AbortedBeforeBeginTheServerSeesNothing)
    {
        Request request(Url("/echo"));
        request->Abort();
        // Begin does not refuse an aborted request. It is accepted and then ends with the abort
        // error, so callers see the same ending as for a later abort.
        ASSERT_TRUE(request.Run());
        EXPECT_EQ(request->GetState(), MorvaWebRequest::kStateError);
        EXPECT_STREQ(request->GetError(), "Request aborted");
        EXPECT_EQ(m_Server.RequestCount(), 0u);
        EXPECT_EQ(request->GetResponseCount(), 0);
    }

    TEST_F(WebRequestLoopbackTest, AbortedMidBodyTheRequestEndsAborted)
    {
        httptest::Route stalled = MakeRoute("/stalled", 200, std::string(4000, 's'));
        stalled.stallAfterBytes = 1000;
        stalled.stallMs = 3000;
        m_Server.AddRoute(stalled);
        Request request(Url("/stalled"));
        ASSERT_EQ(request->Begin(), kWebErrorNone);
        // Waiting for the first bytes makes sure the abort falls in the middle of the body; the
        // server's pause after 1000 bytes keeps it from completing first.
        ASSERT_TRUE(PumpUntil([&] { return request->GetDownloadedBytes() > 0; }));
        request->Abort();
        ASSERT_TRUE(request.Finish());
        EXPECT_EQ(request->GetErrorCode(), kWebErrorAborted);
        // Fewer than the full 4000 bytes shows that the transfer was cut off and not just marked
        // as aborted at its end.
        EXPECT_LT(request->GetDownloadedBytes(), 4000u);
    }

    TEST_F(WebRequestLoopbackTest, TheSystemsShutDownAbortsWhatIsInProgressAndRefusesNewRequests)
    {
        httptest::Route stalled = MakeRoute("/stalled", 200, std::string(4000, 's'));
        stalled.stallAfterBytes = 1000;
        // The pause is long so that an early finish can come from the shutdown and not from the
        // server going on.
        stalled.stallMs = 30000;
        m_Server.AddRoute(stalled);
        Request running(Url("/stalled"));
        // Created before the shutdown but never begun, to show that such a request is left alone
        // and can still run once the system is up again.
        Request notBegun(Url("/echo"));
        ASSERT_EQ(running->Begin(), kWebErrorNone);
        ASSERT_TRUE(PumpUntil([&] { return running->GetDownloadedBytes() > 0; }));
        ShutdownWebRequestSystem();
        ASSERT_TRUE(running.Finish());
        EXPECT_EQ(running->GetErrorCode(), kWebErrorAborted);
        EXPECT_EQ(notBegun->GetState(), MorvaWebRequest::kStateCreated) << "only requests in progress are aborted";
        {
            network_test::LogRecorder log;
            EXPECT_EQ(MorvaWebRequest::Create(), nullptr);
            ASSERT_EQ(log.messages.size(), 1u);
            EXPECT_EQ(log.messages[0], "Cannot create web request without initializing the system");
        }
        // The system is shared by the process, so it has to be started again here, for notBegun
        // and for the tests that follow.
        InitializeWebRequestSystem();
        ASSERT_TRUE(notBegun.Run());
        EXPECT_EQ(notBegun.Body(), "echoed");
    }

    TEST_F(WebRequestLoopbackTest, BeginTwiceAndSettersAfterBeginAreRefused)
    {
        Request request(Url("/echo"));
        ASSERT_EQ(request->Begin(), kWebErrorNone);
        // These checks come before any pumping, while the request is under way. Each refusal must
        // leave it undisturbed, as the successful finish below shows.
        EXPECT_EQ(request->Begin(), kWebErrorAlreadySent);
        EXPECT_FALSE(request->IsConfigurable());
        EXPECT_EQ(request->SetRequestHeader(core::string("X-Late"), core::string("1")), kWebErrorCannotModifyRequest);
        EXPECT_EQ(request->SetDownloadHandler(nullptr), kWebErrorCannotModifyRequest);
        EXPECT_EQ(request->SetUploadHandler(nullptr), kWebErrorCannotModifyRequest);
        ASSERT_TRUE(request.Finish());
        EXPECT_EQ(request->GetState(), MorvaWebRequest::kStateDone);
        // Being done does not make a request reusable; the record of exactly one request to /echo
        // confirms that neither repeated Begin sent anything.
        EXPECT_EQ(request->Begin(), kWebErrorAlreadySent);
        EXPECT_EQ(RequestsTo("/echo").size(), 1u);
        EXPECT_EQ(RequestsTo("/echo")[0].Header("X-Late"), "");
    }

    TEST_F(WebRequestLoopbackTest, AFileUrl)
    {
        // mkstemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char path[] = "/tmp/morva_web_request_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "from a file", 11), 11);
        close(fd);
        Request request(std::string("file://") + path);
        ASSERT_TRUE(request.Run());
        // The body is already in the buffer, so the file can go before the checks.
        unlink(path);
        EXPECT_EQ(request->GetState(), MorvaWebRequest::kStateDone);
        EXPECT_EQ(request.Body(), "from a file");
        // No HTTP exchange takes place; a file that was read reports 200 all the same.
        EXPECT_EQ(request->GetResponseCode(), 200);
    }

    TEST_F(WebRequestLoopbackTest, ARequestWithoutHandlersIsDoneWithNothing)
    {
        Request request(Url("/echo"), kWebRequestMethodGet, false);
        MorvaWebRequestAsyncOperation* operation = new MorvaWebRequestAsyncOperation(*request);
        EXPECT_EQ(operation->GetProgress(), 0.0f);
        // The operation needs two references: one passes to the request with SetAsyncOperation,
        // the other stays with the test so that it can look at the operation after the request has
        // let go.
        operation->Retain();
        request->SetAsyncOperation(operation);
        ASSERT_TRUE(request.Run());
        EXPECT_EQ(request->GetState(), MorvaWebRequest::kStateDone);
        EXPECT_EQ(request->GetDownloadProgress(), 1.0f);
        // The server did send "echoed", but with no handler to take it nothing counts as
        // downloaded. Progress still reaches 1.
        EXPECT_EQ(request->GetDownloadedBytes(), 0u);
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetProgress(), 1.0f);
        // The request gives its reference back once the completion ran on the main thread.
        EXPECT_TRUE(PumpUntil([&] { return operation->GetReferenceCount() == 1; }));
        operation->Release();
    }

    // 'a' + (offset % 262144) % 26, the server's generated body.
    bool IsGeneratedBody(const DownloadHandlerBuffer& buffer)
    {
        // The lock is held for the whole scan. An empty buffer would pass, which is why the caller
        // also checks the size.
        DownloadHandlerBuffer::ReadLock lock(buffer);
        // Every 4099th byte is checked to keep 100 MB quick. 4099 leaves 17 when divided by 26, so
        // the samples move through all the letters. The pattern starts over every 262144 bytes:
        // offset 262143 holds 'l' and 262144 holds 'a' again, so a lost or shifted piece shows up.
        for (size_t i = 0; i < lock.Size(); i += 4099)
            if (lock.Data()[i] != (uint8_t)('a' + (i % 262144) % 26))
                return false;
        return true;
    }

    TEST_F(WebRequestLoopbackTest, AHundredMegabytesWithAndWithoutALengthStayWithinTwiceTheBody)
    {
        const uint64_t kBody = 100ull * 1000 * 1000;
        // Past the transport's default body limit: raised for the test, as a setting may.
        const WWWConnectionSettings saved = GetWWWConnectionSettings();
        WWWConnectionSettings settings = saved;
        settings.maxBodyBytes = 2 * kBody;
        SetWWWConnectionSettings(settings);
        // Without chunking the length is announced ahead; with it the buffer has to grow without
        // knowing the final size.
        for (bool chunked : {false, true})
        {
            httptest::Route large = MakeRoute(chunked ? "/large-chunked" : "/large", 200, std::string());
            large.generatedBytes = kBody;
            large.chunked = chunked;
            m_Server.AddRoute(large);
            Request request(Url(large.path));
            ASSERT_TRUE(request.Run());
            EXPECT_EQ(request->GetState(), MorvaWebRequest::kStateDone) << large.path;
            EXPECT_EQ(request->GetDownloadedBytes(), kBody);
            EXPECT_EQ(request.Buffer()->GetDataSize(), kBody);
            // Growing by steps may leave spare room, but no more than the size of the body again.
            EXPECT_LE(request.Buffer()->GetCapacity(), 2 * kBody) << large.path;
            if (!chunked)
            {
                EXPECT_EQ(request.Buffer()->GetCapacity(), kBody) << "grown to the announced length, not past it";
            }
            EXPECT_TRUE(IsGeneratedBody(*request.Buffer()));
        }
        SetWWWConnectionSettings(saved);
    }

    // A server that never ends its body: the request fails at the limit, the buffer lets go of
    // what it held, and the process never held much more than the limit.
    TEST_F(WebRequestLoopbackTest, AnEndlessBodyFailsAtTheLimitAndTheBufferLetsGo)
    {
        // 16 MiB, while the route below would generate 512 MiB, 32 times as much.
        const uint64_t kLimit = 16u << 20;
        const WWWConnectionSettings saved = GetWWWConnectionSettings();
        WWWConnectionSettings settings = saved;
        settings.maxBodyBytes = kLimit;
        SetWWWConnectionSettings(settings);
        httptest::Route endless = MakeRoute("/endless", 200, std::string());
        endless.generatedBytes = 512ull << 20;
        // Chunked, so no length is announced that could be refused up front; the limit has to act
        // on the bytes as they arrive.
        endless.chunked = true;
        m_Server.AddRoute(endless);

        // Taken before the request exists, so that all it allocates counts towards the growth.
        const size_t before = network_test::ResidentBytes();
        size_t most = before;
        Request request(Url("/endless"));
        ASSERT_EQ(request->Begin(), kWebErrorNone);
        ASSERT_TRUE(PumpUntil([&] {
            // Memory is sampled on each check of the condition, because the buffer is empty again
            // by the end and a single reading then would miss the peak.
            most = std::max(most, network_test::ResidentBytes());
            return request->IsDone();
        }));
        EXPECT_EQ(request->GetState(), MorvaWebRequest::kStateError);
        EXPECT_EQ(request->GetResponseCode(), kPlatformErrorBodyTooLarge);
        EXPECT_LE(request->GetDownloadedBytes(), kLimit);
        EXPECT_EQ(request.Buffer()->GetDataSize(), 0u);
        EXPECT_EQ(request.Buffer()->GetCapacity(), 0u);
        // most starts at before and never falls, so this unsigned subtraction cannot wrap.
        EXPECT_LT(most - before, network_test::ResidentAllowance(kLimit));
        SetWWWConnectionSettings(saved);
    }
}
