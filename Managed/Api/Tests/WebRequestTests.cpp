// Web requests against the fake web-request subsystem: the factories, the verb mapping, the
// header checks, the ownership rules of Dispose, the handlers and the sent state.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Networking/WebRequest.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Managed/Api/Tests/InternalCallTable.h"

namespace web_request_tests
{

using namespace api_test;
using namespace MorvaEngine;
using namespace MorvaEngine::Networking;
using fake_engine::FakeHandler;
using fake_engine::FakeRequest;
using fake_engine::LogSink;
using fake_engine::NetworkFakes;
using fake_engine::Recorder;

namespace
{
    NetworkFakes& Net() { return NetworkFakes::Get(); }
    FakeRequest* NativeOf(const Ref<MorvaWebRequest>& r) { return Net().RequestOf(r.GetObject()); }
    Ref<MorvaWebRequest> Request(const char* method = "GET") { return New<MorvaWebRequest>(Str("http://h/x"), Str(method)); }
    Ref<WWWForm> Form(std::initializer_list<std::pair<const char*, const char*>> fields)
    {
        Ref<WWWForm> form = New<WWWForm>();
        for (const auto& f : fields)
            form->AddField(Str(f.first), Str(f.second));
        return form;
    }

    class WebRequestTest : public ApiTest
    {
    };
}

TEST_F(WebRequestTest, GetHasABufferDownloadHandlerAndNoUploadHandler)
{
    Ref<MorvaWebRequest> get = MorvaWebRequest::Get(Str("http://h/x"));
    FakeRequest* native = NativeOf(get);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->method, 0);
    EXPECT_EQ(native->url, "http://h/x");
    ASSERT_NE(native->download, nullptr);
    EXPECT_EQ(native->download->kind, FakeHandler::Kind::Buffer);
    EXPECT_EQ(native->upload, nullptr);
    EXPECT_TRUE(As<DownloadHandlerBuffer>(get->get_downloadHandler()).Get() != nullptr);
    EXPECT_TRUE(get->get_ownsDownloadHandler() && get->get_ownsUploadHandler());
}

TEST_F(WebRequestTest, PostSetsAnEmptyRawBodyForNoDataAndTheFormsHeaders)
{
    struct Case
    {
        const char* name;
        Ref<WWWForm> form;
        std::string body;
        size_t headers;
    };
    const Case cases[] = {
        { "no form", nullptr, "", 0 },
        { "an empty form", New<WWWForm>(), "", 1 },
        { "a filled form", Form({ { "a", "x y" } }), "a=x+y", 1 },
    };
    for (const Case& c : cases)
    {
        Ref<MorvaWebRequest> post = MorvaWebRequest::Post(Str("http://h/x"), c.form);
        FakeRequest* native = NativeOf(post);
        EXPECT_EQ(native->method, 1) << c.name;
        ASSERT_NE(native->upload, nullptr) << c.name;
        EXPECT_EQ(native->upload->kind, FakeHandler::Kind::Raw) << c.name;
        EXPECT_EQ(std::string(native->upload->data.begin(), native->upload->data.end()), c.body) << c.name;
        ASSERT_NE(native->download, nullptr) << c.name;
        EXPECT_EQ(native->download->kind, FakeHandler::Kind::Buffer) << c.name;
        ASSERT_EQ(native->headers.size(), c.headers) << c.name;
        if (c.headers == 1)
        {
            EXPECT_EQ(native->headers[0].first, "Content-Type");
            EXPECT_EQ(native->headers[0].second, "application/x-www-form-urlencoded");
        }
    }
}

TEST_F(WebRequestTest, MethodsMapToTheirCodesOrACustomVerb)
{
    struct Case
    {
        const char* method;
        int32_t code;
        const char* custom;
    };
    const Case cases[] = {
        { "GET", 0, "" }, { "post", 1, "" }, { "Put", 2, "" }, { "head", 3, "" }, { "Patch", 4, "PATCH" }, { "options", 4, "OPTIONS" },
    };
    for (const Case& c : cases)
    {
        FakeRequest* native = NativeOf(Request(c.method));
        EXPECT_EQ(native->method, c.code) << c.method;
        EXPECT_EQ(native->customMethod, c.custom) << c.method;
    }
    Ref<MorvaWebRequest> request = Request();
    const std::string empty = RaisedMessage<System::ArgumentException>([&] { request->set_method(Str("")); });
    EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { request->set_method(nullptr); }), empty);
    EXPECT_EQ(empty, "The request method cannot be null or empty.");
}

TEST_F(WebRequestTest, HeaderArgumentsAreCheckedBeforeTheEngineSeesThem)
{
    Ref<MorvaWebRequest> request = Request();
    request->SetRequestHeader(Str("X-Empty"), Str(""));
    request->SetRequestHeader(Str("X-Seat"), Str("1"));
    request->SetRequestHeader(Str("x-seat"), Str("2"));  // the engine replaces by name
    ASSERT_EQ(NativeOf(request)->headers.size(), 2u);
    EXPECT_EQ(NativeOf(request)->headers[0].second, "");
    EXPECT_EQ(NativeOf(request)->headers[1].second, "2");
    const std::string emptyName = RaisedMessage<System::ArgumentException>([&] { request->SetRequestHeader(Str(""), Str("v")); });
    const std::string nullName = RaisedMessage<System::ArgumentException>([&] { request->SetRequestHeader(nullptr, Str("v")); });
    const std::string nullValue = RaisedMessage<System::ArgumentException>([&] { request->SetRequestHeader(Str("n"), nullptr); });
    EXPECT_EQ(emptyName, nullName);
    EXPECT_NE(emptyName, nullValue);
    EXPECT_EQ(NativeOf(request)->headers.size(), 2u);
    // The engine's own refusals.
    EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { request->SetRequestHeader(Str("Bad Name"), Str("v")); }),
              "Header name contains invalid characters");
    EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { request->SetRequestHeader(Str("Host"), Str("v")); }),
              "Cannot override system-specified headers");
}

TEST_F(WebRequestTest, DisposeFreesTheHandlersTheRequestHoldsUnlessItsFlagWasCleared)
{
    Ref<MorvaWebRequest> request = Request();
    Ref<DownloadHandlerBuffer> first = New<DownloadHandlerBuffer>();
    Ref<DownloadHandlerBuffer> replacement = New<DownloadHandlerBuffer>();
    Ref<UploadHandlerRaw> upload = New<UploadHandlerRaw>(nullptr);
    request->set_downloadHandler(first);
    request->set_downloadHandler(replacement);  // the one held at dispose time is freed
    request->set_uploadHandler(upload);
    request->set_ownsUploadHandler(false);
    request->Dispose();
    EXPECT_EQ(request->GetNativePtr(), nullptr);
    EXPECT_EQ(replacement->GetNativePtr(), nullptr);
    EXPECT_NE(first->GetNativePtr(), nullptr);   // replaced before: not the request's any more
    ASSERT_NE(upload->GetNativePtr(), nullptr);  // kept: its flag was cleared
    EXPECT_FALSE(Net().HandlerOf(upload.GetObject())->released);
    // A second Dispose asks for no handler (that would raise) and frees nothing.
    const int32_t released = Net().releasedHandlers;
    Recorder().Reset();
    request->Dispose();
    ASSERT_EQ(Recorder().All().size(), 1u);
    EXPECT_EQ(Recorder().All()[0].name, "MorvaEngine.Networking.MorvaWebRequest::InternalDestroy()");
    EXPECT_EQ(Net().releasedHandlers, released);
    // Every later call finds the request gone.
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { request->get_isDone(); }), "MorvaWebRequest has already been destroyed");
}

TEST_F(WebRequestTest, AHandlerDestroyedWhileTheRequestHoldsItCannotBeFetched)
{
    Ref<MorvaWebRequest> request = MorvaWebRequest::Get(Str("http://h/x"));
    Ref<DownloadHandler> handler = request->get_downloadHandler();
    handler->Dispose();
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { request->get_downloadHandler(); }),
              "DownloadHandler has already been destroyed");
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { handler->get_isDone(); }), "DownloadHandler has already been destroyed");
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { handler->get_data(); }), "DownloadHandlerBuffer has already been destroyed");
}

TEST_F(WebRequestTest, HandlerBodies)
{
    Ref<MorvaWebRequest> request = MorvaWebRequest::Get(Str("http://h/x"));
    Ref<DownloadHandler> handler = request->get_downloadHandler();
    // Nothing received: an empty array and the empty text, never null.
    EXPECT_EQ(handler->get_data()->get_Length(), 0);
    ASSERT_TRUE(handler->get_text().Get() != nullptr);
    EXPECT_EQ(Utf8(handler->get_text()), "");
    request->Send();
    Net().Complete(request.GetObject(), 200, "\xE4\xBD\xA0 ok");
    EXPECT_TRUE(request->get_isDone());
    EXPECT_FALSE(request->get_isError());
    EXPECT_TRUE(request->get_error().Get() == nullptr);
    EXPECT_EQ(request->get_responseCode(), 200);
    EXPECT_EQ(request->get_downloadedBytes(), 6u);
    EXPECT_TRUE(handler->get_isDone());
    EXPECT_EQ(Utf8(handler->get_text()), "\xE4\xBD\xA0 ok");
    EXPECT_EQ(handler->get_data()->get_Length(), 6);

    Ref<DownloadHandlerAudioClip> clip = New<DownloadHandlerAudioClip>(Str("http://h/a.ogg"), AudioType::OGGVORBIS);
    EXPECT_EQ(Net().HandlerOf(clip.GetObject())->audioType, (int32_t)AudioType::OGGVORBIS);
    EXPECT_EQ(Net().HandlerOf(clip.GetObject())->url, "http://h/a.ogg");
    Raised<System::NotSupportedException>([&] { clip->get_text(); });
    EXPECT_EQ(clip->get_data()->get_Length(), 0);

    EXPECT_EQ(RaisedMessage<System::ArgumentException>([] { New<UploadHandlerRaw>(Array<uint8_t>::New(0)); }),
              "Cannot create a data handler without payload data");
}

namespace
{
    // A handler of the game's own that only supplies its bytes: the base class makes the text.
    class BodyHandler final : public DownloadHandler
    {
        QUORAX_CLASS(BodyHandler, "", "WebRequestTestBodyHandler", DownloadHandler)

    public:
        Ref<Bytes> body;

    protected:
        Ref<Bytes> GetData() override { return body; }
    };
}

TEST_F(WebRequestTest, TheBaseHandlersTextIsItsDataAsUtf8AndNeverNull)
{
    Ref<BodyHandler> handler = New<BodyHandler>();
    for (Ref<DownloadHandler::Bytes> empty : { Ref<DownloadHandler::Bytes>(), Array<uint8_t>::New(0) })
    {
        handler->body = empty;
        Ref<System::String> text = handler->get_text();
        ASSERT_TRUE(text.Get() != nullptr);
        EXPECT_EQ(text->get_Length(), 0);
    }
    const std::string utf8 = "\xE4\xBD\xA0 \xC3\xA9";
    handler->body = Array<uint8_t>::New((int32_t)utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i)
        handler->body->at((int32_t)i) = (uint8_t)utf8[i];
    EXPECT_EQ(Utf8(handler->get_text()), utf8);
}

TEST_F(WebRequestTest, ASentRequestRefusesEverySetter)
{
    Ref<MorvaWebRequest> request = Request();
    request->set_timeout(-5);
    EXPECT_EQ(NativeOf(request)->timeoutMilliseconds, 0);
    request->set_timeout(3000000);  // beyond what 32 bits of milliseconds hold
    EXPECT_EQ(NativeOf(request)->timeoutMilliseconds, 3000000000ll);
    EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { request->set_redirectLimit(129); }),
              "Cannot set a redirect limit higher than 128 redirects");
    EXPECT_EQ(request->get_downloadProgress(), -1.0f);
    EXPECT_TRUE(request->Send().Get() != nullptr);
    struct Case
    {
        void (*set)(Ref<MorvaWebRequest>);
        const char* message;
    };
    const Case cases[] = {
        { [](Ref<MorvaWebRequest> r) { r->Send(); }, "MorvaWebRequest has already been sent; cannot begin sending the request again" },
        { [](Ref<MorvaWebRequest> r) { r->set_method(Str("PUT")); },
          "MorvaWebRequest has already been sent and its request method can no longer be altered" },
        { [](Ref<MorvaWebRequest> r) { r->set_url(Str("http://h/y")); }, "MorvaWebRequest has already been sent and its URL cannot be altered" },
        { [](Ref<MorvaWebRequest> r) { r->SetRequestHeader(Str("a"), Str("b")); },
          "MorvaWebRequest has already been sent and its request headers cannot be altered" },
        { [](Ref<MorvaWebRequest> r) { r->set_redirectLimit(3); },
          "MorvaWebRequest has already been sent and its redirect limit cannot be altered" },
        { [](Ref<MorvaWebRequest> r) { r->set_timeout(3); }, "MorvaWebRequest has already been sent; cannot modify the timeout" },
        { [](Ref<MorvaWebRequest> r) { r->set_uploadHandler(nullptr); }, "MorvaWebRequest has already been sent; cannot modify the upload handler" },
        { [](Ref<MorvaWebRequest> r) { r->set_downloadHandler(nullptr); },
          "MorvaWebRequest has already been sent; cannot modify the download handler" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { c.set(request); }), c.message);
    Net().Complete(request.GetObject(), 0, "", "Cannot resolve destination host");
    EXPECT_TRUE(request->get_isError() && request->get_isDone());
    EXPECT_EQ(Utf8(request->get_error()), "Cannot resolve destination host");
}

TEST_F(WebRequestTest, TheUrlIsResolvedAgainstTheLocalBase)
{
    struct Case
    {
        const char* url;
        const char* sent;
    };
    const Case cases[] = {
        { "http://h/a b", "http://h/a%20b" },
        { "//cdn.example.com/p", "http://cdn.example.com/p" },
        { "/p?q=1", "http://localhost/p?q=1" },
        { "example.com:8080/x", "http://example.com:8080/x" },
        { "http://h/a%2fb", "http://h/a%2fb" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeOf(New<MorvaWebRequest>(Str(c.url), Str("GET")))->url, c.sent) << c.url;
}

TEST_F(WebRequestTest, ARequestTheEngineCannotCreateIsLoggedAndHasNoNativeObject)
{
    LogSink sink;
    Net().failCreate = true;
    Ref<MorvaWebRequest> request;
    Raised<System::NullReferenceException>([&] { request = Request(); });  // its URL setter finds no request
    ASSERT_FALSE(sink.entries.empty());
    EXPECT_EQ(sink.entries[0].message, "Unable to initialize MorvaWebRequest");
}

namespace
{
    // A request made before the row runs, its own calls forgotten.
    Ref<MorvaWebRequest> Fresh(bool withHandlers = false)
    {
        Ref<MorvaWebRequest> r = withHandlers ? New<MorvaWebRequest>(Str("http://h/x"), Str("GET"), New<DownloadHandlerBuffer>(),
                                                                     New<UploadHandlerRaw>(nullptr))
                                              : Request();
        Recorder().Reset();
        return r;
    }
    template<class H>
    Ref<H> FreshHandler(Ref<H> h)
    {
        Recorder().Reset();
        return h;
    }
    Ref<DownloadHandlerBuffer> Buffer() { return FreshHandler(New<DownloadHandlerBuffer>()); }
    Ref<DownloadHandlerAudioClip> Clip() { return FreshHandler(New<DownloadHandlerAudioClip>(Str("u"), AudioType::WAV)); }

    using R = Ref<MorvaWebRequest>;
    const api_test::InternalCallRow kWebRows[] = {
        { "MorvaEngine.Networking.MorvaWebRequest..ctor(String,String)", [] { Request(); } },
        { "MorvaEngine.Networking.MorvaWebRequest..ctor(String,String,DownloadHandler,UploadHandler)",
          [] {
              Ref<DownloadHandlerBuffer> d = Buffer();
              New<MorvaWebRequest>(Str("http://h/x"), Str("GET"), d, Ref<UploadHandler>());
          } },
        { "MorvaEngine.Networking.MorvaWebRequest.Get(String)", [] { MorvaWebRequest::Get(Str("http://h/x")); } },
        { "MorvaEngine.Networking.MorvaWebRequest.Post(String,WWWForm)",
          [] {
              Ref<WWWForm> form = Form({ { "a", "b" } });
              MorvaWebRequest::Post(Str("http://h/x"), form);
          } },
        { "MorvaEngine.Networking.MorvaWebRequest.url", [] { Fresh()->set_url(Str("http://h/y")); } },
        { "MorvaEngine.Networking.MorvaWebRequest.method",
          [] {
              R r = Fresh();
              r->set_method(Str("PUT"));
              r->set_method(Str("PATCH"));
          } },
        { "MorvaEngine.Networking.MorvaWebRequest.SetRequestHeader(String,String)", [] { Fresh()->SetRequestHeader(Str("a"), Str("b")); } },
        { "MorvaEngine.Networking.MorvaWebRequest.Send()", [] { Fresh()->Send(); } },
        { "MorvaEngine.Networking.MorvaWebRequest.Abort()", [] { Fresh()->Abort(); } },
        { "MorvaEngine.Networking.MorvaWebRequest.Dispose()", [] { Fresh(true)->Dispose(); } },
        { "MorvaEngine.Networking.MorvaWebRequest.error", [] { Fresh()->get_error(); } },
        { "MorvaEngine.Networking.MorvaWebRequest.responseCode", [] { Fresh()->get_responseCode(); } },
        { "MorvaEngine.Networking.MorvaWebRequest.isDone", [] { Fresh()->get_isDone(); } },
        { "MorvaEngine.Networking.MorvaWebRequest.isError", [] { Fresh()->get_isError(); } },
        { "MorvaEngine.Networking.MorvaWebRequest.downloadProgress", [] { Fresh()->get_downloadProgress(); } },
        { "MorvaEngine.Networking.MorvaWebRequest.downloadedBytes", [] { Fresh()->get_downloadedBytes(); } },
        { "MorvaEngine.Networking.MorvaWebRequest.redirectLimit", [] { Fresh()->set_redirectLimit(4); } },
        { "MorvaEngine.Networking.MorvaWebRequest.timeout", [] { Fresh()->set_timeout(4); } },
        { "MorvaEngine.Networking.MorvaWebRequest.downloadHandler",
          [] {
              R r = Fresh();
              r->set_downloadHandler(nullptr);
              r->get_downloadHandler();
          } },
        { "MorvaEngine.Networking.MorvaWebRequest.uploadHandler", [] { Fresh()->set_uploadHandler(nullptr); } },
        { "MorvaEngine.Networking.DownloadHandlerBuffer..ctor()", [] { New<DownloadHandlerBuffer>(); } },
        { "MorvaEngine.Networking.DownloadHandlerAudioClip..ctor(String,AudioType)",
          [] { New<DownloadHandlerAudioClip>(Str("u"), AudioType::WAV); } },
        { "MorvaEngine.Networking.DownloadHandler.isDone", [] { Buffer()->get_isDone(); } },
        { "MorvaEngine.Networking.DownloadHandler.Dispose()", [] { Buffer()->Dispose(); } },
        { "MorvaEngine.Networking.DownloadHandlerBuffer.data", [] { Buffer()->get_data(); } },
        { "MorvaEngine.Networking.DownloadHandlerBuffer.text", [] { Buffer()->get_text(); } },
        { "MorvaEngine.Networking.DownloadHandlerAudioClip.data", [] { Clip()->get_data(); } },
        { "MorvaEngine.Networking.UploadHandlerRaw..ctor(Byte[])", [] { New<UploadHandlerRaw>(nullptr); } },
        { "MorvaEngine.Networking.UploadHandler.Dispose()", [] { FreshHandler(New<UploadHandlerRaw>(nullptr))->Dispose(); } },
    };
    api_test::InternalCallBlock s_WebBlock(kWebRows);
}

QUORAX_REGISTER_TYPE(BodyHandler, "Assembly-CSharp.dll");

}  // namespace web_request_tests
