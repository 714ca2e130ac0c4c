// The HTTP test server's frame gate, query record, served folders and misbehaviours, driven
// by plain sockets.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace
{
    using httptest::GateAnswer;

    double Now()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
    }

    std::string UrlEncode(const std::string& text)
    {
        static const char* kDigits = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : text)
        {
            if (isalnum(c) || c == '-' || c == '_' || c == '.')
                out += (char)c;
            else
                out += '%', out += kDigits[c >> 4], out += kDigits[c & 15];
        }
        return out;
    }

    // One request on a connection of its own; the whole answer as it came ("" when the
    // server closed without one).
    std::string Exchange(int port, const std::string& method, const std::string& target, const std::string& body)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons((uint16_t)port);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
        {
            close(fd);
            return "no connection";
        }
        const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\n\r\n" + body;
        EXPECT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), (ssize_t)request.size());
        std::string out;
        const double end = Now() + 5.0;
        while (Now() < end)
        {
            pollfd p = { fd, POLLIN, 0 };
            if (poll(&p, 1, 20) != 1)
                continue;
            char chunk[4096];
            const ssize_t n = read(fd, chunk, sizeof(chunk));
            if (n <= 0)
                break;
            out.append(chunk, (size_t)n);
        }
        close(fd);
        return out;
    }

    std::string BodyOf(const std::string& answer)
    {
        const size_t end = answer.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : answer.substr(end + 4);
    }

    std::string StatusOf(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

    std::string PostBody(int32_t msgId, const std::string& body, const std::string& salt = wire::kDefaultSalt)
    {
        return "data=" + UrlEncode(loopback::Base64(loopback::BuildTextFrame({ msgId, body, ",\"UserId\":7" }, salt)));
    }

    class FrameGateTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            server.SetGate({});
            ASSERT_TRUE(server.Start());
        }
        std::string Post(const std::string& form) { return Exchange(server.Port(), "POST", "/service/gate", form); }

        httptest::HttpTestServer server;
    };

    TEST_F(FrameGateTest, DecodesThePostedFrameAndChecksItsSaltedChecksum)
    {
        EXPECT_EQ(BodyOf(Post(PostBody(60001, "{\"Name\":\"a b+c\"}"))), "");  // no script: an empty reply
        EXPECT_EQ(StatusOf(Post(PostBody(60001, "{}", "another salt"))), "HTTP/1.1 200 OK");
        const std::vector<loopback::Frame> frames = server.GateFrames();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].msgId, 60001);
        EXPECT_EQ(frames[0].userId, 7);
        EXPECT_EQ(frames[0].version, wire::kProtocolVersion);
        EXPECT_EQ(frames[0].body, "{\"Name\":\"a b+c\"}");
        EXPECT_TRUE(frames[0].checksumValid);
        EXPECT_FALSE(frames[1].checksumValid);
        EXPECT_EQ(frames[0].connection, 1);
        EXPECT_EQ(frames[1].connection, 2);
    }

    TEST_F(FrameGateTest, AnswersTheProbeWithItsTextAndNonFramesWithBadRequest)
    {
        EXPECT_EQ(BodyOf(Post(PostBody(40003, ""))), "gate-ok");
        for (const std::string& form : { std::string("data=not%20a%20frame"), std::string("other=") + PostBody(1, "").substr(5), std::string() })
            EXPECT_EQ(StatusOf(Post(form)), "HTTP/1.1 400 Bad Request") << form;
        EXPECT_EQ(server.GateFrames().size(), 1u);
        // Other paths and methods are the routes'.
        EXPECT_EQ(StatusOf(Exchange(server.Port(), "GET", "/service/gate", "")), "HTTP/1.1 404 Not Found");
        EXPECT_EQ(StatusOf(Exchange(server.Port(), "POST", "/elsewhere", PostBody(1, ""))), "HTTP/1.1 404 Not Found");
    }

    TEST_F(FrameGateTest, ScriptedAnswersComeInOrderAndTheLastRepeats)
    {
        server.ScriptGate(60002, { GateAnswer::Reply(60002, "{\"Result\":1}", ",\"Session\":\"s\""), GateAnswer::Empty(),
                                   GateAnswer::Error(503), GateAnswer::Body("plain"), GateAnswer::Drop() });
        loopback::Frame reply;
        ASSERT_TRUE(loopback::DecodeTextFrame(BodyOf(Post(PostBody(60002, ""))), wire::kDefaultSalt, &reply));
        EXPECT_EQ(reply.msgId, 60002);
        EXPECT_EQ(reply.session, "s");
        EXPECT_EQ(reply.body, "{\"Result\":1}");
        EXPECT_TRUE(reply.checksumValid);
        const std::string empty = Post(PostBody(60002, ""));
        EXPECT_EQ(StatusOf(empty), "HTTP/1.1 200 OK");
        EXPECT_EQ(BodyOf(empty), "");
        EXPECT_EQ(StatusOf(Post(PostBody(60002, ""))), "HTTP/1.1 503 Service Unavailable");
        EXPECT_EQ(BodyOf(Post(PostBody(60002, ""))), "plain");
        EXPECT_EQ(Post(PostBody(60002, "")), "");
        EXPECT_EQ(Post(PostBody(60002, "")), "");  // the last answer repeats
        EXPECT_EQ(server.GateFrames().size(), 6u);
        // A new script starts from its first answer.
        server.ScriptGate(60002, { GateAnswer::Body("again") });
        EXPECT_EQ(BodyOf(Post(PostBody(60002, ""))), "again");
    }

    TEST(GateHandlerTest, HandlersAnswerBeforeTheScriptsAndPassOnWhatTheyLeave)
    {
        httptest::HttpTestServer server;
        server.SetGate({});
        server.ScriptGate(60002, { GateAnswer::Body("scripted") });
        server.SetGateHandler([](const loopback::Frame& frame, GateAnswer* answer) {
            if (frame.msgId != 60001 && frame.msgId != 40003)
                return false;
            *answer = GateAnswer::Reply(frame.msgId + 1, frame.body);
            return true;
        });
        server.AddRoute(httptest::MakeRoute("/fixed", 200, "route"));
        server.SetRouteHandler([](const httptest::Request& request, httptest::Route* answer) {
            if (request.target.rfind("/made/", 0) != 0)
                return false;
            answer->body = "made " + request.method + " " + answer->path;
            return true;
        });
        ASSERT_TRUE(server.Start());
        auto post = [&](int32_t id) { return BodyOf(Exchange(server.Port(), "POST", "/service/gate", PostBody(id, "{\"A\":1}"))); };
        loopback::Frame reply;
        ASSERT_TRUE(loopback::DecodeTextFrame(post(60001), wire::kDefaultSalt, &reply));
        EXPECT_EQ(reply.msgId, 60002);
        EXPECT_EQ(reply.body, "{\"A\":1}");
        ASSERT_TRUE(loopback::DecodeTextFrame(post(40003), wire::kDefaultSalt, &reply)) << "the handler is asked before the probe";
        EXPECT_EQ(post(60002), "scripted");
        EXPECT_EQ(server.GateFrames().size(), 3u) << "handled frames are recorded too";
        EXPECT_EQ(BodyOf(Exchange(server.Port(), "GET", "/made/x?q=1", "")), "made GET /made/x");
        EXPECT_EQ(BodyOf(Exchange(server.Port(), "GET", "/fixed", "")), "route") << "routes come first";
        EXPECT_EQ(StatusOf(Exchange(server.Port(), "GET", "/other", "")), "HTTP/1.1 404 Not Found");
    }

    TEST(GateHandlerTest, AServerUntilStoppedOutlivesItsTimeAndWritesItsCertificateWhereAsked)
    {
        char folder[] = "/tmp/morva_http_ca_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        httptest::ServerOptions options;
        options.tls = true;
        options.maxSeconds = 0.1;
        options.untilStopped = true;
        options.caPath = std::string(folder) + "/ca.pem";
        {
            httptest::HttpTestServer server(options);
            ASSERT_TRUE(server.Start());
            EXPECT_EQ(server.CaFile(), options.caPath);
            usleep(300 * 1000);
            EXPECT_FALSE(server.Finished());
            server.Stop();
            EXPECT_TRUE(server.Finished());
        }
        std::ifstream ca(options.caPath);
        std::string first;
        std::getline(ca, first);
        EXPECT_EQ(first, "-----BEGIN CERTIFICATE-----") << "a given file stays with the server gone";
        EXPECT_EQ(system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
    }

    TEST_F(FrameGateTest, ADelayedAnswerWaitsBeforeAnswering)
    {
        server.ScriptGate(60003, { GateAnswer::Body("late").After(300) });
        const double start = Now();
        EXPECT_EQ(BodyOf(Post(PostBody(60003, ""))), "late");
        EXPECT_GE(Now() - start, 0.3);
    }

    TEST_F(FrameGateTest, GetsRecordTheirQuery)
    {
        server.AddRoute(httptest::MakeRoute("/config/main", 200, "{}"));
        EXPECT_EQ(BodyOf(Exchange(server.Port(), "GET", "/config/main?v=2&t=12%2034&flag", "")), "{}");
        Exchange(server.Port(), "GET", "/config/main", "");
        const std::vector<httptest::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].query, "v=2&t=12%2034&flag");
        std::string value;
        ASSERT_TRUE(requests[0].QueryValue("t", &value));
        EXPECT_EQ(value, "12 34");
        ASSERT_TRUE(requests[0].QueryValue("flag", &value));
        EXPECT_EQ(value, "");
        EXPECT_FALSE(requests[0].QueryValue("x", &value));
        EXPECT_EQ(requests[1].query, "");
        EXPECT_FALSE(requests[1].QueryValue("v", &value));
    }
}

namespace
{
    // Reads a chunked body back into its bytes.
    std::string Unchunk(const std::string& body)
    {
        std::string out;
        for (size_t at = 0;;)
        {
            const size_t line = body.find("\r\n", at);
            if (line == std::string::npos)
                return out + "<cut>";
            const size_t size = strtoul(body.substr(at, line - at).c_str(), nullptr, 16);
            if (size == 0)
                return out;
            out += body.substr(line + 2, size);
            at = line + 2 + size + 2;
        }
    }

    class FolderTest : public FrameGateTest
    {
    protected:
        void SetUp() override
        {
            FrameGateTest::SetUp();
            char pattern[] = "/tmp/morva-served-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            folder = pattern;
            std::ofstream(folder + "/a.bin", std::ios::binary) << std::string(10000, 'x');
            std::ofstream(folder + "/../morva-outside.txt") << "secret";
            server.ServeFolder("/set/", folder);
        }
        void TearDown() override
        {
            system(("rm -rf '" + folder + "' /tmp/morva-outside.txt").c_str());
        }
        std::string Get(const std::string& target) { return Exchange(server.Port(), "GET", target, ""); }
        std::string folder;
    };

    TEST_F(FolderTest, ServesTheFolderFilesAndNothingOutsideIt)
    {
        const std::string answer = Get("/set/a.bin?123");
        EXPECT_EQ(StatusOf(answer), "HTTP/1.1 200 OK");
        EXPECT_NE(answer.find("Content-Length: 10000"), std::string::npos);
        EXPECT_EQ(BodyOf(answer), std::string(10000, 'x'));
        EXPECT_EQ(StatusOf(Get("/set/missing.bin")), "HTTP/1.1 404 Not Found");
        EXPECT_EQ(StatusOf(Get("/set/../morva-outside.txt")), "HTTP/1.1 404 Not Found");
        EXPECT_EQ(StatusOf(Get("/other/a.bin")), "HTTP/1.1 404 Not Found");
    }

    TEST_F(FolderTest, MisbehavioursChangeTheirCountOfAnswers)
    {
        server.SetMisbehaviour("/set/a.bin", httptest::Misbehaviour::Status(404).Times(1));
        EXPECT_EQ(StatusOf(Get("/set/a.bin")), "HTTP/1.1 404 Not Found");
        EXPECT_EQ(StatusOf(Get("/set/a.bin")), "HTTP/1.1 200 OK");
        // Chunked: the same bytes in 4096-byte chunks.
        server.SetMisbehaviour("/set/a.bin", httptest::Misbehaviour::Chunked());
        std::string answer = Get("/set/a.bin");
        EXPECT_NE(answer.find("Transfer-Encoding: chunked"), std::string::npos);
        EXPECT_EQ(answer.find("Content-Length"), std::string::npos);
        EXPECT_EQ(Unchunk(BodyOf(answer)), std::string(10000, 'x'));
        // Silent before the first byte; a stall mid-body keeps the length and the bytes.
        server.SetMisbehaviour("/set/a.bin", httptest::Misbehaviour::Silent(300).Times(1));
        double start = Now();
        EXPECT_EQ(BodyOf(Get("/set/a.bin")).size(), 10000u);
        EXPECT_GE(Now() - start, 0.3);
        server.SetMisbehaviour("/set/a.bin", httptest::Misbehaviour::Stall(4000, 300));
        start = Now();
        answer = Get("/set/a.bin");
        EXPECT_GE(Now() - start, 0.3);
        EXPECT_EQ(BodyOf(answer), std::string(10000, 'x'));
        server.ClearMisbehaviours();
        EXPECT_EQ(StatusOf(Get("/set/a.bin")), "HTTP/1.1 200 OK");
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    return RUN_ALL_TESTS();
}

namespace
{
    // [SECTION] Form posts and texts in code page 936
    TEST(FormPostTest, FieldsAreDecodedInOrderAndReadAsCodePage936)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeTextRoute("/form", 200, "\xE5\xA5\xBD\xE7\x9A\x84"));  // two characters
        ASSERT_TRUE(server.Start());
        const std::string body = "a=1&name=" + UrlEncode(httptest::ToCodePage936("\xE4\xB8\xAD\xE6\x96\x87")) + "&sp=x+y&bad=%ZZ&empty=&noeq";
        const std::string answer = Exchange(server.Port(), "POST", "/form", body);
        EXPECT_EQ(BodyOf(answer), "\xBA\xC3\xB5\xC4");  // the answer in the code page
        EXPECT_NE(answer.find("charset=GBK"), std::string::npos);
        ASSERT_TRUE(server.WaitForRequests(1, 5000));
        const std::vector<httptest::FormField> fields = server.Requests()[0].FormFields();
        struct
        {
            const char* name;
            const char* bytes;
            const char* text;
        } expected[] = {
            { "a", "1", "1" },
            { "name", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87" },
            { "sp", "x y", "x y" },
            { "bad", "%ZZ", "%ZZ" },
            { "empty", "", "" },
            { "noeq", "", "" },
        };
        ASSERT_EQ(fields.size(), std::size(expected));
        for (size_t i = 0; i < fields.size(); ++i)
        {
            EXPECT_EQ(fields[i].name, expected[i].name);
            EXPECT_EQ(fields[i].bytes, expected[i].bytes) << expected[i].name;
            EXPECT_EQ(fields[i].text, expected[i].text) << expected[i].name;
        }
    }

    TEST(FormPostTest, WhatHasNoFormOnTheOtherSideBecomesAQuestionMark)
    {
        EXPECT_EQ(httptest::FromCodePage936("a\xFF" "b"), "a?b");
        EXPECT_EQ(httptest::FromCodePage936("a\xD6"), "a?");  // a character cut at the end
        EXPECT_EQ(httptest::ToCodePage936("a\xF0\x9F\x98\x80z"), "a?z");  // outside the code page
        EXPECT_EQ(httptest::FromCodePage936(httptest::ToCodePage936("\xE4\xB8\xAD")), "\xE4\xB8\xAD");
    }
}
