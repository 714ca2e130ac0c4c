// The transport over a recording stand-in of the shell's web functions: what a start asks
// of the shell, how the shell's reports land in the record and the handlers, the platform
// codes, cancelling, and the time-outs handed on.
#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "Runtime/Network/ShellWebInterface.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Network/WebRequest/DownloadHandler.h"
#include "Runtime/Network/WebRequest/TransportiPhone.h"
#include "Runtime/Network/WebRequest/UploadHandler.h"
#include "Runtime/Network/WebRequest/WebRequestErrors.h"

namespace transport_tests
{
    using network_test::FakeConnection;
    using network_test::FakeShellWeb;

    // Each test's transport is a local or a loop variable, so it is gone before TearDown releases
    // the buffer handler and before the record and the fake shell are destroyed.
    class TransportTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_Buffer = DownloadHandlerBuffer::Create(); }
        void TearDown() override { m_Buffer->Release(); }

        // Returns what Start returns: 0 once the exchange is begun, else the error code. Repeated
        // calls in one test share the same record and buffer handler, so a later start writes over
        // the same state.
        int32_t StartGet(TransportiPhone& transport, uint64_t timeoutMilliseconds = 0, UploadHandler* upload = nullptr,
                         const HttpHeaderMap* headers = nullptr)
        {
            return transport.Start("http://host/x", timeoutMilliseconds, kWebRequestMethodGet, core::string(), headers, upload,
                                   m_Buffer, &m_Record, false);
        }

        FakeShellWeb m_Shell;
        DownloadHandlerBuffer* m_Buffer = nullptr;
        ResponseRecord m_Record;
    };

    TEST_F(TransportTest, PlatformCodesBecomeRequestCodes)
    {
        // Pairs of platform code and expected request code. A report of -1001 gives request code
        // 14, while the record's status keeps -1001. The last rows have no code of their own and
        // fall to 2, as do the HTTP statuses 404 and 500 and even 0.
        const std::pair<int64_t, int32_t> cases[] = {
            {-1001, 14}, {-72007, 14}, {-999, 17}, {-1003, 7}, {-1004, 8}, {-1007, 18}, {-1009, 38}, {-1010, 30},
            {-1015, 26}, {-1016, 26}, {-1102, 12}, {-1200, 16}, {-1201, 23}, {-1204, 23}, {-1206, 23}, {-3003, 11},
            {122, 27},   {300, 20},   {303, 32},   {305, 5},    {306, 6},    {404, 2},    {500, 2},    {-1, 2},
            {-1000, 2},  {-1005, 2},  {-1207, 2},  {0, 2},
        };
        for (const auto& c : cases)
        {
            // A new transport and record for each row, so no code from the row before can satisfy
            // the checks. No handler is given: an error report has to work without one.
            TransportiPhone transport;
            ResponseRecord record;
            ASSERT_EQ(transport.Start("http://host/x", 0, kWebRequestMethodGet, core::string(), nullptr, nullptr, nullptr, &record, false), 0);
            m_Shell.Reports().error(&transport, c.first, "described");
            EXPECT_EQ(transport.GetCode(), c.second) << c.first;
            EXPECT_EQ(record.status.GetStatusCode(), c.first) << "the platform's number becomes the status";
            EXPECT_EQ(std::string(transport.GetErrorText().c_str()), "described");
        }
    }

    TEST_F(TransportTest, AStartAsksTheShellForTheMethodHeadersAndBody)
    {
        // Method 4 takes its text from the custom string; 9 is outside the known numbers and goes
        // out as "unknown" instead of failing the start.
        const struct
        {
            int32_t method;
            const char* custom;
            const char* text;
        } methods[] = {{0, "", "GET"}, {1, "", "POST"}, {2, "", "PUT"}, {3, "", "HEAD"}, {4, "PATCH", "PATCH"}, {9, "", "unknown"}};
        for (const auto& m : methods)
        {
            TransportiPhone transport;
            transport.Start("http://host/m", 0, m.method, core::string(m.custom), nullptr, nullptr, nullptr, &m_Record, true);
            ASSERT_FALSE(m_Shell.connections.empty());
            EXPECT_EQ(m_Shell.connections.back()->method, m.text);
            EXPECT_TRUE(m_Shell.connections.back()->blocking);
        }

        HttpHeaderMap headers;
        // The value holds CR LF, space, tab, space, and all five characters together must become
        // one space: a line break sent as it stands would split the header.
        AddHeader(headers, core::string("X-Folded"), core::string("a\r\n \t b"), true);
        // Added second but expected first below: headers go out ordered by name, not by insertion.
        AddHeader(headers, core::string("Accept"), core::string("*/*"), true);
        UploadHandlerRaw* upload = UploadHandlerRaw::Create("body!", 5);
        TransportiPhone transport;
        EXPECT_EQ(StartGet(transport, 0, upload, &headers), 0);
        // The loop above left its own connections in the fake shell, so this start's is the last
        // one, not the first.
        const FakeConnection& c = *m_Shell.connections.back();
        EXPECT_EQ(c.url, "http://host/x");
        EXPECT_EQ(c.body, "body!");
        ASSERT_EQ(c.headers.size(), 2u);
        EXPECT_EQ(c.headers[0], (std::pair<std::string, std::string>("Accept", "*/*")));
        EXPECT_EQ(c.headers[1], (std::pair<std::string, std::string>("X-Folded", "a b"))) << "folding goes out as one space";
        upload->Release();
    }

    TEST_F(TransportTest, TimeOutsReachTheShellInWholeSecondsAndNeverAsNoneFromOneMillisecond)
    {
        // From 1 to 999 ms the result is raised to 1 s, because plain division would give 0, the
        // value for no limit set. Above that the fraction is cut: 2999 ms gives 2 s. The last row
        // divides to exactly 0xFFFFFFFF, which already means no time-out, so the longest finite
        // limit stops one below it.
        const std::pair<uint64_t, uint32_t> cases[] = {
            {0, 0}, {1, 1}, {500, 1}, {999, 1}, {1000, 1}, {1500, 1}, {2000, 2}, {2999, 2},
            {kWebRequestNoTimeout, 0xFFFFFFFFu}, {0xFFFFFFFFull * 1000ull, 0xFFFFFFFEu},
        };
        for (const auto& c : cases)
        {
            // The conversion is checked alone and then through a whole start, which shows that
            // Start passes on the converted number.
            EXPECT_EQ(TransportiPhone::ShellTimeoutSeconds(c.first), c.second) << c.first;
            TransportiPhone transport;
            StartGet(transport, c.first);
            EXPECT_EQ(m_Shell.connections.back()->timeoutSeconds, c.second) << c.first;
        }
    }

    TEST_F(TransportTest, ResponsesFillTheRecordAndAnnounceTheirLength)
    {
        TransportiPhone transport;
        StartGet(transport);
        m_Shell.Reports().response(&transport, 200, 1000, "Status: HTTP/1.1 200 OK\nContent-Length: 1000\n");
        EXPECT_EQ(m_Record.status.GetStatusCode(), 200);
        EXPECT_TRUE(m_Buffer->HasResponse());
        EXPECT_EQ(m_Buffer->GetContentLength(), 1000u);
        // Only 10 of the announced 1000 bytes arrive. The handler stays open until the finished
        // report, and that report completes it with code 0 although 990 bytes are missing: the
        // transport does not compare the lengths.
        m_Shell.Reports().data(&transport, "0123456789", 10, 1000);
        EXPECT_EQ(m_Buffer->GetDataSize(), 10u);
        EXPECT_FALSE(m_Buffer->IsDone());
        m_Shell.Reports().finished(&transport);
        EXPECT_TRUE(m_Buffer->IsDone()) << "without a time-out the transport completes the handler";
        EXPECT_EQ(transport.GetCode(), 0);
    }

    TEST_F(TransportTest, AnAnnouncedTeraByteIsSurvived)
    {
        TransportiPhone transport;
        StartGet(transport);
        // The length comes from the report's own argument, as the header text here names none. It
        // may be kept as a number but not reserved in full: the capacity has to stay within
        // kDownloadReserveLimit whatever a server announces.
        m_Shell.Reports().response(&transport, 200, 1000000000000ull, "Status: HTTP/1.1 200 OK\n");
        m_Shell.Reports().data(&transport, "abc", 3, 1000000000000ull);
        EXPECT_EQ(m_Buffer->GetDataSize(), 3u);
        EXPECT_LE(m_Buffer->GetCapacity(), kDownloadReserveLimit);
        EXPECT_EQ(m_Buffer->GetContentLength(), 1000000000000ull);
    }

    TEST_F(TransportTest, TheDataOfARedirectNeverReachesTheHandler)
    {
        TransportiPhone transport;
        StartGet(transport);
        m_Shell.Reports().response(&transport, 302, 0, "Status: HTTP/1.1 302 Found\nLocation: /b\n");
        // Dropped because the latest response is a 302. The 200 below opens the way again, so the
        // buffer ends with the 4 bytes of "body" and not with 9.
        m_Shell.Reports().data(&transport, "moved", 5, 0);
        EXPECT_EQ(m_Buffer->GetDataSize(), 0u);
        m_Shell.Reports().response(&transport, 200, 0, "Status: HTTP/1.1 200 OK\n");
        m_Shell.Reports().data(&transport, "body", 4, 0);
        EXPECT_EQ(m_Buffer->GetDataSize(), 4u);
    }

    TEST_F(TransportTest, AnErrorStatusKeepsItsStatusAndDeliversTheBody)
    {
        TransportiPhone transport;
        StartGet(transport);
        // The shell reports the error before the response and its body. The response that follows
        // must not clear the code, and the error must not shut the handler, or callers would lose
        // the server's error page.
        m_Shell.Reports().error(&transport, 404, "Not Found");
        m_Shell.Reports().response(&transport, 404, 4, "Status: HTTP/1.1 404 Not Found\n");
        m_Shell.Reports().data(&transport, "gone", 4, 4);
        EXPECT_EQ(transport.GetCode(), kWebErrorUnknown);
        EXPECT_EQ(m_Record.status.GetStatusCode(), 404);
        EXPECT_EQ(m_Buffer->GetDataSize(), 4u);
    }

    TEST_F(TransportTest, TheEnginesTimeOutEndsTheExchangeWhenDataArrivesLate)
    {
        TransportiPhone transport;
        StartGet(transport, 1);
        // 5,000,000 ns are 5 ms, well past the 1 ms limit given to the start. The fake shell
        // reports no time-out itself, so the one found below comes from the transport's own clock.
        const timespec pause = {0, 5000000};
        nanosleep(&pause, nullptr);
        m_Shell.Reports().response(&transport, 200, 0, "Status: HTTP/1.1 200 OK\n");
        m_Shell.Reports().data(&transport, "late", 4, 0);
        EXPECT_EQ(transport.GetCode(), kWebErrorTimeout);
        // The 200 reported just before is replaced by the platform's time-out number.
        EXPECT_EQ(m_Record.status.GetStatusCode(), kPlatformErrorTimedOut);
        EXPECT_EQ(m_Buffer->GetDataSize(), 0u) << "the late chunk is dropped";
        EXPECT_TRUE(m_Shell.connections[0]->cancelled);
        EXPECT_EQ(std::string(transport.GetErrorText().c_str()), "The connection timed out.");
    }

    TEST_F(TransportTest, CancelledWithoutAConnectionTheNextStartConnects)
    {
        TransportiPhone transport;
        // With no connection there is nothing to end: the code becomes aborted, but the cancel
        // does not stick, so the same object can still be started.
        transport.Cancel();
        EXPECT_EQ(transport.GetCode(), kWebErrorAborted);
        EXPECT_FALSE(transport.IsCancelled());
        EXPECT_EQ(StartGet(transport), 0);
        EXPECT_EQ(m_Shell.connections.size(), 1u);
    }

    TEST_F(TransportTest, CancelledWhileConnectedEveryLaterStartIsRefused)
    {
        TransportiPhone transport;
        StartGet(transport);
        transport.Cancel();
        EXPECT_TRUE(m_Shell.connections[0]->cancelled);
        EXPECT_TRUE(transport.IsCancelled());
        // Twice, to show that the first refused start does not use up the cancel.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(StartGet(transport), kWebErrorAborted);
        EXPECT_EQ(m_Shell.connections.size(), 1u) << "no new connection";
        m_Shell.Reports().data(&transport, "late", 4, 0);
        EXPECT_EQ(m_Buffer->GetDataSize(), 0u) << "reports after the cancel are ignored";
        // Code -1004 would give request code 8, as in the table of the first test; after a cancel
        // the aborted code has to stay.
        m_Shell.Reports().error(&transport, -1004, "late");
        EXPECT_EQ(transport.GetCode(), kWebErrorAborted);
    }

    TEST_F(TransportTest, EachStartClosesThePreviousConnection)
    {
        // One transport holds at most one connection, and Start closes the old one itself. The
        // fake keeps its entry for a destroyed connection, so the flags can still be read.
        TransportiPhone transport;
        StartGet(transport);
        StartGet(transport);
        ASSERT_EQ(m_Shell.connections.size(), 2u);
        EXPECT_TRUE(m_Shell.connections[0]->destroyed);
        EXPECT_FALSE(m_Shell.connections[1]->destroyed);
        transport.Close();
        EXPECT_TRUE(m_Shell.connections[1]->destroyed);
    }

    // An upload handler whose body cannot be read.
    class UnreadableUpload : public UploadHandler
    {
    public:
        void Rewind() override {}
        uint64_t Read(void*, uint64_t, uint64_t) override { return kUploadReadFailed; }
        // Ten bytes are claimed so that there is a body to fetch, and GetData gives null, so the
        // failing Read cannot be bypassed through a direct pointer.
        uint64_t GetRemaining() const override { return 10; }
        const void* GetData() const override { return nullptr; }
        uint64_t GetPosition() const override { return 0; }
        float GetProgress() const override { return 0.0f; }
    };

    TEST_F(TransportTest, AnUnreadableBodyEndsTheStartWithoutAConnection)
    {
        UnreadableUpload* upload = new (kMemWebRequest, 16, __FILE__, __LINE__) UnreadableUpload;
        TransportiPhone transport;
        // The body is read before a connection is made; a failed read therefore leaves the shell
        // without any request, not with a truncated one.
        EXPECT_EQ(StartGet(transport, 0, upload), kWebErrorAborted);
        EXPECT_TRUE(m_Shell.connections.empty());
        upload->Release();
    }

    TEST_F(TransportTest, WithoutTheShellsFunctionsAStartIsABackendError)
    {
        SetShellWebInterface(nullptr);
        TransportiPhone transport;
        EXPECT_EQ(StartGet(transport), kWebErrorSDKError);
        // No report can come without a shell, so the transport must count as finished at once, or
        // a caller waiting for it would wait forever.
        EXPECT_TRUE(transport.IsFinished());
    }
}
