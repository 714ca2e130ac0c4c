// The cloud REST client: response parsing over a scripted download object, downloaders, and
// real requests against the loopback HTTP server.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Morva/WWWConnection.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Network/Cloud/RestClient.h"
#include "Runtime/Network/Tests/CloudTestSupport.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Network/Tests/ScriptedWWW.h"
#include "Runtime/Network/WWW/WWW.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace cloud_rest_client_tests
{
    using namespace MorvaEngine::CloudWebService;
    using namespace cloud_test;

    // Read when the request factory runs, so a test sets these fields before it calls Send. urls
    // gains one entry per factory call, which lets a test count the requests made and see their
    // targets.
    struct Script
    {
        std::string headers, error, body;
        bool done = true;
        std::vector<std::string> urls;
    };
    Script g_Script;

    // Takes the place of the real request constructor. The post data and headers passed in are
    // ignored. done is copied into the new object here, so changing g_Script.done later has no
    // effect on a request that already exists.
    WWW* MakeScripted(const char* url, const void*, int64_t, const WWWRestHeaderMap&)
    {
        g_Script.urls.push_back(url);
        ScriptedWWW* www = MORVA_NEW(cloud_test::ScriptedWWW, kMemWebRequest)(g_Script.headers, g_Script.error, g_Script.body);
        www->done = g_Script.done;
        return www;
    }

    // Appends each chunk and reports the whole size as taken. Nothing here clears data between
    // requests, so a test that sends twice through one object must clear it or expect the old text
    // in front.
    struct Collecting : RestDownloader
    {
        size_t OnData(const void* bytes, size_t size) override
        {
            data.append((const char*)bytes, size);
            return size;
        }
        std::string data;
    };

    class ScriptedClientTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The script is a global that outlives each test; starting from a new one drops the
            // URLs and answers left by the test before.
            g_Script = Script();
            WWWRestClient::SetRequestFactory(&MakeScripted);
            m_Client.SetDownloader(&m_Downloader);
        }
        // The factory is static and outlives the fixture. Left installed, it would also give the
        // loopback tests scripted answers in place of real requests.
        void TearDown() override { WWWRestClient::SetRequestFactory(nullptr); }

        WWWRestClient m_Client;
        Collecting m_Downloader;
    };

    // succeeded is listed apart from status because the code alone is no simple guide: 204 is a
    // success here, while 206 counts as a failure.
    struct StatusCase
    {
        const char* headers;
        const char* error;
        int32_t status;
        bool succeeded;
    };

    TEST_F(ScriptedClientTest, StatusComesFromTheStatusLineTheErrorTextOrTheDefault)
    {
        // With neither a status line nor an error text the result is 200. An error text gives its
        // leading number, so "404 Not Found" yields 404 and "abc" yields 0. A "Status:" header
        // carrying a full status line also counts, and supplies the 404 when the error text has no
        // number.
        const StatusCase cases[] = {
            {"", "", 200, true},
            {"HTTP/1.1 204 No Content\n", "", 204, true},
            {"HTTP/1.1 206 Partial Content\n", "", 206, false},
            {"A: 1\nHTTP/1.1 500 Late\n", "", 200, true},  // a status line after a header is not one
            {"", "404 Not Found", 404, false},
            {"", "abc", 0, false},
            {"Status: HTTP/1.1 404 Not Found\r\n", "Not Found", 404, false},
            {"Status: HTTP/1.1 503 Service Unavailable\r\n", "", 503, false},
        };
        for (const StatusCase& c : cases)
        {
            g_Script.headers = c.headers;
            g_Script.error = c.error;
            g_Script.body = "body";
            // All rows share one downloader that only appends, so a success row's "body" would
            // otherwise still be there when a failed row expects nothing.
            m_Downloader.data.clear();
            ASSERT_TRUE(m_Client.Send());
            // From the second row on, this also shows that Send clears the done flag set by the
            // row before.
            EXPECT_FALSE(m_Downloader.IsDone());
            m_Client.Update();
            // The scripted object is done from the start, so a single Update parses the answer,
            // finishes the downloader and lets the request go.
            EXPECT_FALSE(m_Client.HasRequest());
            EXPECT_TRUE(m_Downloader.IsDone()) << c.headers;
            EXPECT_EQ(m_Client.GetResponseCode(), c.status) << c.headers << "|" << c.error;
            EXPECT_EQ(m_Downloader.HasFailed(), !c.succeeded) << c.headers;
            // The script offers "body" in every row; a failed status must keep it from reaching
            // OnData.
            EXPECT_EQ(m_Downloader.data, c.succeeded ? "body" : "") << c.headers;
        }
    }

    TEST_F(ScriptedClientTest, HeaderNamesAreStoredUpperCasedTheLaterWinning)
    {
        g_Script.headers = "ETag: \"one\"\r\netag: \"two\"\r\nContent-Type: text/plain\r\n";
        ASSERT_TRUE(m_Client.Send());
        m_Client.Update();
        const WWWRestHeaderMap& headers = m_Client.GetResponseHeaders();
        // Three header lines give two entries, because "ETag" and "etag" both become ETAG and the
        // second value replaces the first.
        ASSERT_EQ(headers.size(), 2u);
        EXPECT_STREQ(headers.at(core::string("ETAG")).c_str(), "\"two\"");
        ASSERT_NE(m_Client.GetResponseHeader("ETag"), nullptr);
        // The map itself needs the upper-cased key, while this getter finds the same entry from
        // the mixed-case name.
        EXPECT_STREQ(m_Client.GetResponseHeader("ETag"), "\"two\"");
        EXPECT_EQ(m_Client.GetResponseHeader("Missing"), nullptr);
    }

    TEST_F(ScriptedClientTest, ARunningRequestReportsNothingAndRequestHeadersReplace)
    {
        // Keeps the scripted request running, so Update must neither finish the downloader nor
        // release the request.
        g_Script.done = false;
        m_Client.SetUrl("http://host/a");
        m_Client.SetRequestHeader("X", "1");
        m_Client.SetRequestHeader("X", "2");
        EXPECT_STREQ(m_Client.GetRequestHeader("X"), "2");
        EXPECT_EQ(m_Client.GetRequestHeader("x"), nullptr);  // request names keep their case
        ASSERT_TRUE(m_Client.Send());
        m_Client.Update();
        EXPECT_FALSE(m_Downloader.IsDone());
        EXPECT_TRUE(m_Client.HasRequest());
        // One Send makes exactly one request; the Update on a running request does not start
        // another.
        EXPECT_EQ(g_Script.urls, std::vector<std::string>{"http://host/a"});
    }

    TEST_F(ScriptedClientTest, AFailedFileDownloadLeavesTheTargetEmpty)
    {
        ScratchFolder folder;
        const std::string path = folder.Path() + "/sub/dir/config";
        RestFileDownloader file;
        ASSERT_TRUE(file.SetTargetFile(path.c_str()));
        // ReadFileText answers "<missing>" for a file it cannot open, so an empty result proves
        // that SetTargetFile created the folders and the file before any request.
        EXPECT_EQ(ReadFileText(path), "");
        m_Client.SetDownloader(&file);
        g_Script.headers = "HTTP/1.1 500 Oops\n";
        g_Script.body = "never written";
        ASSERT_TRUE(m_Client.Send());
        m_Client.Update();
        EXPECT_TRUE(file.HasFailed());
        EXPECT_EQ(ReadFileText(path), "");

        // The same downloader and target serve a second request. Without a status line the answer
        // counts as 200, so this time the body is written.
        g_Script.headers = "";
        g_Script.body = "written";
        ASSERT_TRUE(m_Client.Send());
        m_Client.Update();
        EXPECT_FALSE(file.HasFailed());
        EXPECT_EQ(ReadFileText(path), "written");
        // "written" has 7 bytes, so the count holds nothing from the failed attempt.
        EXPECT_EQ(file.GetBytesWritten(), 7u);
    }

    // [SECTION] Against the loopback server
    TEST(CloudRestClientLoopback, PostsTheBodyAndHeadersAndReadsTheAnswer)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/post", 200, "answer", {{"ETag", "\"v1\""}}));
        ASSERT_TRUE(server.Start());

        WWWRestClient client;
        Collecting downloader;
        client.SetDownloader(&downloader);
        const std::string url = server.BaseUrl() + "/post";
        client.SetUrl(url.c_str());
        const std::string body = "{\"a\":1}";
        client.SetPostData(body.data(), body.size());
        client.SetRequestHeader("Content-Type", "application/json");
        ASSERT_TRUE(client.Send());
        // A real request finishes some time after Send, and its result reaches the downloader
        // through Update, so the wait has to keep calling it.
        ASSERT_TRUE(network_test::PumpUntil([&] {
            client.Update();
            return downloader.IsDone();
        }));
        EXPECT_FALSE(downloader.HasFailed());
        EXPECT_EQ(downloader.data, "answer");
        EXPECT_EQ(client.GetResponseCode(), 200);
        ASSERT_NE(client.GetResponseHeader("ETag"), nullptr);
        EXPECT_STREQ(client.GetResponseHeader("ETag"), "\"v1\"");
        const std::vector<httptest::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].body, body);
        EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");

        // No route exists for this path, so the server answers 404. The client and downloader are
        // reused to show that a failure replaces the earlier success.
        const std::string missing = server.BaseUrl() + "/missing";
        client.SetUrl(missing.c_str());
        // Drops the body set for the first request.
        client.SetPostData(nullptr, 0);
        ASSERT_TRUE(client.Send());
        // Relies on Send having cleared the done flag; with the first request's flag still set,
        // the wait would end at once on the old result.
        ASSERT_TRUE(network_test::PumpUntil([&] {
            client.Update();
            return downloader.IsDone();
        }));
        EXPECT_TRUE(downloader.HasFailed());
        EXPECT_EQ(client.GetResponseCode(), 404);
    }

    // The services' hosts are https only: a redirect off https fails the request before
    // anything reaches the plain host.
    TEST(CloudRestClientLoopback, AnHttpsRequestRefusesARedirectToPlainHttp)
    {
        httptest::HttpTestServer plain;
        plain.AddRoute(httptest::MakeRoute("/events", 200, "taken in the clear"));
        // The plain server has to run before the secure route is built, because that route's
        // Location holds its base URL.
        ASSERT_TRUE(plain.Start());
        httptest::ServerOptions options;
        options.tls = true;
        httptest::HttpTestServer secure(options);
        // A 307 keeps the method and body, so a client that followed it would post the event again
        // over plain http.
        secure.AddRoute(httptest::MakeRoute("/events", 307, "", {{"Location", plain.BaseUrl() + "/events"}}));
        ASSERT_TRUE(secure.Start());
        // The connection settings are shared by the whole process, so the old ones are kept and
        // put back at the end.
        const WWWConnectionSettings saved = GetWWWConnectionSettings();
        WWWConnectionSettings settings = saved;
        // Lets the client accept the test server's certificate. Otherwise the request would fail
        // in the TLS handshake and never meet the redirect.
        settings.caFile = secure.CaFile();
        SetWWWConnectionSettings(settings);

        WWWRestClient client;
        Collecting downloader;
        client.SetDownloader(&downloader);
        const std::string url = secure.BaseUrl() + "/events";
        client.SetUrl(url.c_str());
        const std::string body = "{\"event\":1}";
        client.SetPostData(body.data(), body.size());
        ASSERT_TRUE(client.Send());
        ASSERT_TRUE(network_test::PumpUntil([&] {
            client.Update();
            return downloader.IsDone();
        }));
        EXPECT_TRUE(downloader.HasFailed());
        EXPECT_EQ(downloader.data, "");
        // One request on the secure server shows that the failure came after the handshake, at the
        // redirect itself.
        EXPECT_EQ(secure.RequestCount(), 1u);
        EXPECT_EQ(plain.RequestCount(), 0u) << "the event body went out in the clear";
        SetWWWConnectionSettings(saved);
    }
}
