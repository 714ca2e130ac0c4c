// The internal calls of MorvaEngine.Networking, reached through the managed API's classes
// by name: the raised texts, the values stored, the handlers' results, and a request sent
// from managed code to the loopback server.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Networking/WebRequest.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Network/ScriptBindings/DownloadHandlerBufferBindings.h"
#include "Runtime/Network/ScriptBindings/MorvaWebRequestBindings.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Network/WebRequest/MorvaWebRequest.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace web_request_bindings_tests
{
    namespace MN = MorvaEngine::Networking;
    using network_test::PumpUntil;
    using quorax::New;
    using quorax::Ref;
    using quorax_test::RaisedMessage;
    using quorax_test::Str;

    ::MorvaWebRequest& Native(const Ref<MN::MorvaWebRequest>& request)
    {
        // The cast is unchecked and the result is dereferenced at once, so call this only while
        // the managed request still has its native side, meaning before Dispose or
        // InternalDestroy.
        return *static_cast<::MorvaWebRequest*>(request->GetNativePtr());
    }

    // Reinterprets the managed object's pointer as the handle type the bindings take, which lets a
    // test call an internal call directly and go around the managed class.
    ScriptingObjectPtr Obj(const Ref<MN::MorvaWebRequest>& request) { return reinterpret_cast<ScriptingObjectPtr>(request.GetObject()); }

    // googletest builds a new fixture for each test, so each one has its own server, and the
    // request counts and recorded requests start from nothing.
    class WebRequestBindingsTest : public ::testing::Test
    {
    protected:
        // The route is added before the server starts. The fatal assertion matters: when SetUp
        // fails this way, googletest skips the test body, so no test runs against a server that
        // did not start.
        void SetUp() override
        {
            // The body is 11 bytes long (5 + 1 + 5), and several tests compare against that
            // number, so changing the text means changing them too. This is the one route
            // registered; another path is answered with 404 and the body "no route".
            m_Server.AddRoute(httptest::MakeRoute("/hello", 200, "hello there", {{"Content-Type", "text/plain"}}));
            ASSERT_TRUE(m_Server.Start());
        }
        // The path is appended as it stands, so callers pass it with its leading slash.
        std::string Url(const char* path) const { return m_Server.BaseUrl() + path; }
        // Sends and pumps until the operation is done.
        static bool SendAndWait(const Ref<MN::MorvaWebRequest>& request)
        {
            // Gives false both when Send returns no operation and when PumpUntil reports failure.
            // Callers wrap it in ASSERT_TRUE, because the results they read next mean nothing
            // until the operation is done.
            Ref<MorvaEngine::AsyncOperation> operation = request->Send();
            return operation.Get() != nullptr && PumpUntil([&] { return operation->get_isDone(); });
        }

        httptest::HttpTestServer m_Server;
    };

    TEST_F(WebRequestBindingsTest, AManagedGetReturnsTheBody)
    {
        Ref<MN::MorvaWebRequest> request = MN::MorvaWebRequest::Get(Str(Url("/hello").c_str()));
        EXPECT_EQ(request->get_downloadProgress(), -1.0f) << "not begun";
        ASSERT_TRUE(SendAndWait(request));
        EXPECT_TRUE(request->get_isDone());
        EXPECT_FALSE(request->get_isError());
        // Success is reported as a null string, not an empty one.
        EXPECT_EQ(request->get_error().Get(), nullptr);
        EXPECT_EQ(request->get_responseCode(), 200);
        EXPECT_EQ(request->get_downloadedBytes(), 11u);
        EXPECT_EQ(request->get_downloadProgress(), 1.0f);
        EXPECT_EQ(quorax_test::Utf8(request->get_downloadHandler()->get_text()), "hello there");
        EXPECT_TRUE(request->get_downloadHandler()->get_isDone());
        request->Dispose();
    }

    // A 404 still completes the operation normally. The request then counts as an error with a
    // general text, while the status code and the body the server sent remain readable.
    TEST_F(WebRequestBindingsTest, AFailedRequestAnswersTheCodesText)
    {
        Ref<MN::MorvaWebRequest> request = MN::MorvaWebRequest::Get(Str(Url("/missing").c_str()));
        ASSERT_TRUE(SendAndWait(request));
        EXPECT_TRUE(request->get_isError());
        EXPECT_EQ(quorax_test::Utf8(request->get_error()), "Unknown Error");
        EXPECT_EQ(request->get_responseCode(), 404);
        EXPECT_EQ(quorax_test::Utf8(request->get_downloadHandler()->get_text()), "no route");
        request->Dispose();
    }

    // The request has already finished here, so these refusals hold after completion and not just
    // while a transfer is running.
    TEST_F(WebRequestBindingsTest, ConfigurationAfterTheSendRaisesEachCallsText)
    {
        Ref<MN::MorvaWebRequest> request = MN::MorvaWebRequest::Get(Str(Url("/hello").c_str()));
        ASSERT_TRUE(SendAndWait(request));
        using E = System::InvalidOperationException;
        // The lambdas capture the local request by reference and run in the loop below, so the
        // loop must come before Dispose. POST and PATCH are both listed because a method without a
        // constant of its own is stored differently, as a custom name, and both ways must refuse.
        // The two empty handler references show that clearing a handler is refused just like
        // replacing it.
        const std::pair<std::function<void()>, const char*> cases[] = {
            {[&] { request->set_url(Str("http://127.0.0.1/other")); }, "MorvaWebRequest has already been sent and its URL cannot be altered"},
            {[&] { request->set_method(Str("POST")); }, "MorvaWebRequest has already been sent and its request method can no longer be altered"},
            {[&] { request->set_method(Str("PATCH")); }, "MorvaWebRequest has already been sent and its request method can no longer be altered"},
            {[&] { request->SetRequestHeader(Str("X-A"), Str("1")); }, "MorvaWebRequest has already been sent and its request headers cannot be altered"},
            {[&] { request->set_redirectLimit(3); }, "MorvaWebRequest has already been sent and its redirect limit cannot be altered"},
            {[&] { request->set_timeout(3); }, "MorvaWebRequest has already been sent; cannot modify the timeout"},
            {[&] { request->set_uploadHandler(Ref<MN::UploadHandler>()); }, "MorvaWebRequest has already been sent; cannot modify the upload handler"},
            {[&] { request->set_downloadHandler(Ref<MN::DownloadHandler>()); }, "MorvaWebRequest has already been sent; cannot modify the download handler"},
            {[&] { request->Send(); }, "MorvaWebRequest has already been sent; cannot begin sending the request again"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(RaisedMessage<E>(c.first), c.second);
        // The first case tried to change the URL, so this reads the native side to prove that the
        // refused call stored nothing.
        EXPECT_EQ(std::string(Native(request).GetUrl().c_str()), Url("/hello")) << "the URL is unchanged";
        request->Dispose();
    }

    TEST_F(WebRequestBindingsTest, ASecondSendBeforeTheTransmitStepIsRefused)
    {
        Ref<MN::MorvaWebRequest> request = MN::MorvaWebRequest::Get(Str(Url("/hello").c_str()));
        // Nothing is pumped between this Send and the two checks below, so the refusal has to come
        // from Send itself having marked the request, not from later progress.
        Ref<MorvaEngine::AsyncOperation> first = request->Send();
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { request->Send(); }),
                  "MorvaWebRequest has already been sent; cannot begin sending the request again");
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { request->SetRequestHeader(Str("X-A"), Str("1")); }),
                  "MorvaWebRequest has already been sent and its request headers cannot be altered");
        // The first operation must still finish after the refused calls, and the server must have
        // seen one request, not two.
        ASSERT_TRUE(PumpUntil([&] { return first->get_isDone(); }));
        EXPECT_EQ(m_Server.RequestCount(), 1u);
        request->Dispose();
    }

    TEST_F(WebRequestBindingsTest, ValuesTheSettersStoreAndTheirRefusals)
    {
        Ref<MN::MorvaWebRequest> request = MN::MorvaWebRequest::Get(Str(Url("/hello").c_str()));
        // 129 is the first value over the limit and 128, set further down, is the last one
        // accepted. A negative limit is no error: -3 is stored as the unlimited constant.
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { request->set_redirectLimit(129); }),
                  "Cannot set a redirect limit higher than 128 redirects");
        request->set_redirectLimit(-3);
        EXPECT_EQ(Native(request).GetRedirectLimit(), ::MorvaWebRequest::kUnlimitedRedirects);
        request->set_redirectLimit(128);
        EXPECT_EQ(Native(request).GetRedirectLimit(), 128);
        // Pairs of seconds given and milliseconds stored. Negative values become 0, and 3 becomes
        // 3000. The largest int32 gives 2147483647000, which does not fit in 32 bits, so the
        // multiplication has to be done in 64.
        const std::pair<int32_t, uint64_t> timeouts[] = {{-5, 0}, {0, 0}, {3, 3000}, {2147483647, 2147483647000ull}};
        for (const auto& t : timeouts)
        {
            request->set_timeout(t.first);
            EXPECT_EQ(Native(request).GetTimeout(), t.second) << t.first;
        }
        using E = System::InvalidOperationException;
        EXPECT_EQ(RaisedMessage<E>([&] { request->SetRequestHeader(Str("Host"), Str("x")); }), "Cannot override system-specified headers");
        EXPECT_EQ(RaisedMessage<E>([&] { request->SetRequestHeader(Str("a b"), Str("x")); }), "Header name contains invalid characters");
        EXPECT_EQ(RaisedMessage<E>([&] { request->SetRequestHeader(Str("X-A"), Str("(c)")); }), "Header value contains invalid characters");
        // Method names are matched without regard to case. "patch" has no constant of its own, so
        // it is kept as a custom name in upper case; "put" then maps to its constant and must also
        // clear the custom name left behind.
        request->set_method(Str("patch"));
        EXPECT_EQ(Native(request).GetMethod(), kWebRequestMethodCustom);
        EXPECT_EQ(std::string(Native(request).GetCustomMethod().c_str()), "PATCH");
        request->set_method(Str("put"));
        EXPECT_EQ(Native(request).GetMethod(), kWebRequestMethodPut);
        EXPECT_TRUE(Native(request).GetCustomMethod().empty());
        request->Dispose();
    }

    TEST_F(WebRequestBindingsTest, ADestroyedRequestRaisesAndASecondDestroyDoesNothing)
    {
        Ref<MN::MorvaWebRequest> request = MN::MorvaWebRequest::Get(Str(Url("/hello").c_str()));
        // Counted after the request is created, so the expected drop of one does not depend on
        // requests alive elsewhere.
        const int32_t live = ::MorvaWebRequest::GetLiveRequestCount();
        request->Dispose();
        EXPECT_EQ(::MorvaWebRequest::GetLiveRequestCount(), live - 1);
        // Goes straight to the internal call and then through Dispose again; neither may raise on
        // a request that is already destroyed.
        MorvaWebRequestBindings::InternalDestroy(Obj(request));
        request->Dispose();
        using E = System::NullReferenceException;
        const char* kDestroyed = "MorvaWebRequest has already been destroyed";
        // A destroyed request raises NullReferenceException, where one already sent raises
        // InvalidOperationException. Send reports the destruction too.
        EXPECT_EQ(RaisedMessage<E>([&] { request->get_isDone(); }), kDestroyed);
        EXPECT_EQ(RaisedMessage<E>([&] { request->get_responseCode(); }), kDestroyed);
        EXPECT_EQ(RaisedMessage<E>([&] { request->Send(); }), kDestroyed);
        EXPECT_EQ(RaisedMessage<E>([&] { request->set_timeout(1); }), kDestroyed);
    }

    TEST_F(WebRequestBindingsTest, HandlersThatReceivedNothingAndRawHandlersPayloadRules)
    {
        Ref<MN::DownloadHandlerBuffer> buffer = New<MN::DownloadHandlerBuffer>();
        // Before data arrives the handler answers an empty array rather than null, so callers can
        // ask for its length.
        EXPECT_EQ(buffer->get_data()->get_Length(), 0);
        EXPECT_EQ(quorax_test::Utf8(buffer->get_text()), "");
        EXPECT_FALSE(buffer->get_isDone());
        buffer->Dispose();
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { buffer->get_isDone(); }), "DownloadHandler has already been destroyed");
        // The buffer's own internal call names DownloadHandlerBuffer in its text, while the shared
        // get_isDone above names DownloadHandler.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>(
                      [&] { DownloadHandlerBufferBindings::InternalGetData(reinterpret_cast<ScriptingObjectPtr>(buffer.GetObject())); }),
                  "DownloadHandlerBuffer has already been destroyed");

        // A zero-length array is refused on construction, but the null array used below is
        // accepted.
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([] { New<MN::UploadHandlerRaw>(quorax::Array<uint8_t>::New(0)); }),
                  "Cannot create a data handler without payload data");
        // A handler over no data sends no body.
        Ref<MN::MorvaWebRequest> request = New<MN::MorvaWebRequest>(Str(Url("/hello").c_str()), Str("POST"));
        request->set_uploadHandler(New<MN::UploadHandlerRaw>(Ref<quorax::Array<uint8_t>>()));
        ASSERT_TRUE(SendAndWait(request));
        EXPECT_FALSE(request->get_isError());
        EXPECT_EQ(m_Server.Requests().back().body, "");
        EXPECT_EQ(m_Server.Requests().back().method, "POST");
        request->Dispose();
    }

    TEST_F(WebRequestBindingsTest, AHandlerDisposedWhileTheRequestHoldsItLivesOnUntilTheRequestGoes)
    {
        Ref<MN::MorvaWebRequest> request = MN::MorvaWebRequest::Get(Str(Url("/hello").c_str()));
        Ref<MN::DownloadHandler> handler = request->get_downloadHandler();
        handler->Dispose();
        ASSERT_TRUE(SendAndWait(request));
        EXPECT_EQ(request->get_downloadedBytes(), 11u) << "the native handler still took the body";
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { request->get_downloadHandler(); }),
                  "DownloadHandler has already been destroyed");
        // Disposing the request asks for its handlers first, and so raises the same.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { request->Dispose(); }), "DownloadHandler has already been destroyed");
        // Dispose raised before it released the request, so the native side is destroyed directly
        // here.
        MorvaWebRequestBindings::InternalDestroy(Obj(request));
    }

    TEST_F(WebRequestBindingsTest, TheAudioClipHandlerCollectsTheBytes)
    {
        Ref<MN::MorvaWebRequest> request = New<MN::MorvaWebRequest>(Str(Url("/hello").c_str()), Str("GET"));
        // The body is plain text, not audio, so getting it back unchanged shows that get_data
        // hands over the received bytes without decoding them.
        request->set_downloadHandler(New<MN::DownloadHandlerAudioClip>(Str(Url("/hello").c_str()), MorvaEngine::AudioType(0)));
        ASSERT_TRUE(SendAndWait(request));
        Ref<quorax::Array<uint8_t>> data = request->get_downloadHandler()->get_data();
        // Fatal on purpose: the next line reads exactly 11 bytes from the array and would run past
        // the end of a shorter one.
        ASSERT_EQ(data->get_Length(), 11);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->data()), 11), "hello there");
        request->Dispose();
    }

    TEST_F(WebRequestBindingsTest, APostFromAFormCarriesItsBodyAndContentType)
    {
        Ref<MorvaEngine::WWWForm> form = New<MorvaEngine::WWWForm>();
        // The space in the value shows the form encoding, since "x y" must reach the server as
        // "x+y". The test sets no Content-Type itself, so the header checked below has to come
        // from Post and the form.
        form->AddField(Str("user"), Str("x y"));
        Ref<MN::MorvaWebRequest> request = MN::MorvaWebRequest::Post(Str(Url("/hello").c_str()), form);
        ASSERT_TRUE(SendAndWait(request));
        const httptest::Request seen = m_Server.Requests().back();
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.body, "user=x+y");
        EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
        request->Dispose();
    }
}
