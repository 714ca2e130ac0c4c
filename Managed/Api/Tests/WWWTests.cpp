// Legacy web access: forms, the URL transcoder, the response headers, the text encoding and
// the WWW object's requests; the URL helpers of WebRequestUtils.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Managed/Api/Tests/InternalCallTable.h"
#include "Platform/ClassLibrary/Uri.h"

namespace www_tests
{

using namespace api_test;
using namespace MorvaEngine;
using MorvaEngineInternal::WebRequestUtils;
using fake_engine::FakeWWW;
using fake_engine::LogSink;
using fake_engine::NetworkFakes;
using fake_engine::Recorder;
using System::Text::Encoding;

namespace
{
    std::string Text(const ByteArrayRef& bytes) { return std::string(bytes->begin(), bytes->end()); }
    ByteArrayRef Bytes(const std::string& text)
    {
        ByteArrayRef a = Array<uint8_t>::New((int32_t)text.size());
        for (size_t i = 0; i < text.size(); ++i)
            a->at((int32_t)i) = (uint8_t)text[i];
        return a;
    }

    // A finished WWW download with the given header text and body.
    Ref<WWW> Finished(const std::string& headers, const std::string& body)
    {
        Ref<WWW> www = New<WWW>(Str("http://h/x"));
        FakeWWW* native = NetworkFakes::Get().WWWOf(www.GetObject());
        native->done = true;
        native->responseHeaders = headers;
        native->bytes.assign(body.begin(), body.end());
        return www;
    }

    class WWWTest : public ApiTest
    {
    };
}

// [SECTION] Forms
TEST_F(WWWTest, FormBodiesAreWhatPythonsUrlencodeMakes)
{
    // urllib.parse.urlencode({"k": v}) for each value (and one two-field form).
    struct Case
    {
        const char* value;
        const char* body;
    };
    const Case cases[] = {
        { "a+b=c&d", "k=a%2Bb%3Dc%26d" }, { "100%", "k=100%25" }, { "~-_.", "k=~-_." },
        { "\xC3\xA9", "k=%C3%A9" },       { "/?#", "k=%2F%3F%23" }, { "x y", "k=x+y" },
    };
    for (const Case& c : cases)
    {
        Ref<WWWForm> form = New<WWWForm>();
        form->AddField(Str("k"), Str(c.value));
        EXPECT_EQ(Text(form->get_data()), c.body) << c.value;
    }
    Ref<WWWForm> two = New<WWWForm>();
    two->AddField(Str("a+b=c&d"), Str("100%"));
    two->AddField(Str("\xC3\xA9"), Str("/?#"));
    EXPECT_EQ(Text(two->get_data()), "a%2Bb%3Dc%26d=100%25&%C3%A9=%2F%3F%23");

    Ref<WWWForm> ab = New<WWWForm>();
    ab->AddField(Str("a"), Str("x y"));
    ab->AddField(Str("b"), Str("1"));
    EXPECT_EQ(Text(ab->get_data()), "a=x+y&b=1");
    EXPECT_EQ(New<WWWForm>()->get_data()->get_Length(), 0);
}

TEST_F(WWWTest, FormFieldsKeepTheirEncodingAndTheHeadersHoldOnlyTheContentType)
{
    Ref<WWWForm> form = New<WWWForm>();
    form->AddField(Str("n"), 5);
    EXPECT_EQ(Text(form->get_data()), "n=5");
    Ref<WWWForm> latin = New<WWWForm>();
    latin->AddField(Str("\xC3\xA9"), Str("\xC3\xA9"), Encoding::GetEncoding(28591));  // the name stays UTF-8
    EXPECT_EQ(Text(latin->get_data()), "%C3%A9=%E9");
    Ref<StringDictionary> headers = form->get_headers();
    ASSERT_EQ(headers->get_Count(), 1);
    EXPECT_EQ(Utf8(headers->get_Item(Str("Content-Type"))), "application/x-www-form-urlencoded");
    EXPECT_FALSE(headers->ContainsKey(Str("content-type")));  // the form's own table is case-sensitive
    EXPECT_NE(form->get_headers().Get(), headers.Get());
}

// [SECTION] The transcoder
TEST_F(WWWTest, TranscoderEscapesAndReadsDigits)
{
    ByteArrayRef ends = Array<uint8_t>::New(3);
    ends->at(0) = 0;
    ends->at(1) = 255;
    ends->at(2) = ' ';
    EXPECT_EQ(Text(WWWTranscoder::URLEncode(ends)), "%00%FF+");
    struct Pair
    {
        const char* digits;
        uint8_t value;
    };
    const Pair pairs[] = { { "G1", 63 }, { "4a", 74 }, { "4A", 74 }, { "ff", 255 }, { "1G", 63 }, { "\x05\x01", 81 } };
    for (const Pair& p : pairs)
        EXPECT_EQ(WWWTranscoder::Hex2Byte(Bytes(p.digits), 0), p.value) << p.digits;
}

TEST_F(WWWTest, UnEscapeUrl)
{
    EXPECT_EQ(Utf8(WWW::UnEscapeURL(Str("a+b"))), "a b");
    Ref<System::String> plain = Str("plain/text");
    EXPECT_EQ(WWW::UnEscapeURL(plain).Get(), plain.Get());  // the same object
    EXPECT_TRUE(WWW::UnEscapeURL(nullptr).Get() == nullptr);
    EXPECT_EQ(Utf8(WWW::UnEscapeURL(Str("x%4"))), "x%4");      // too close to the end: copied
    EXPECT_EQ(Utf8(WWW::UnEscapeURL(Str("%41%"))), "A%");
    EXPECT_EQ(Utf8(WWW::UnEscapeURL(Str("%E4%BD%A0"))), "\xE4\xBD\xA0");
    EXPECT_EQ(Utf8(WWW::UnEscapeURL(Str("%E9"), Encoding::GetEncoding(28591))), "\xC3\xA9");
    EXPECT_EQ(WWW::get_DefaultEncoding().Get(), Encoding::get_ASCII().Get());
}

// [SECTION] Response headers and text
TEST_F(WWWTest, HeaderLinesBecomeOneEntryPerNameInUpperCase)
{
    Ref<StringDictionary> h = WWW::ParseHTTPHeaderString(
        Str("HTTP/1.1 200 OK\r\ncontent-type: a\r\nno separator here\r\nContent-Type: b\nX-Pad:  spaced \rHTTP/1.1 at the end: x"));
    EXPECT_EQ(Utf8(h->get_Item(Str("STATUS"))), "HTTP/1.1 200 OK");
    EXPECT_EQ(Utf8(h->get_Item(Str("CONTENT-TYPE"))), "a, b");
    EXPECT_EQ(Utf8(h->get_Item(Str("content-type"))), "a, b");  // keys ignore case
    EXPECT_EQ(Utf8(h->get_Item(Str("X-PAD"))), " spaced ");    // values are not trimmed
    EXPECT_EQ(Utf8(h->get_Item(Str("HTTP/1.1 AT THE END"))), "x");  // only the first line is a status
    EXPECT_EQ(h->get_Count(), 4);
    // A first line without the prefix is a header line like the others.
    Ref<StringDictionary> noStatus = WWW::ParseHTTPHeaderString(Str("Server: s"));
    EXPECT_FALSE(noStatus->ContainsKey(Str("STATUS")));
    EXPECT_EQ(Utf8(noStatus->get_Item(Str("SERVER"))), "s");
    Raised<System::ArgumentException>([] { WWW::ParseHTTPHeaderString(nullptr); });
}

TEST_F(WWWTest, TheTextIsDecodedWithTheCharsetOfTheContentType)
{
    struct Case
    {
        const char* contentType;
        std::string body;
        const char* text;
        bool logged;
    };
    const Case cases[] = {
        { "text/plain; charset=utf-8", "\xE4\xBD\xA0", "\xE4\xBD\xA0", false },
        { "text/plain; CHARSET = \"gbk\"", "\xC4\xE3", "\xE4\xBD\xA0", false },
        { "text/plain; charset='gb2312'", "\xC4\xE3", "\xE4\xBD\xA0", false },
        { "text/plain; charset=iso-8859-1", "\xE9", "\xC3\xA9", false },
        { "text/plain; charset=koi8-r", "\xE4\xBD\xA0", "\xE4\xBD\xA0", true },  // unknown: UTF-8
        { "text/plain; charset=\"gbk\"; format=flowed", "\xE4\xBD\xA0", "\xE4\xBD\xA0", true },  // the quote stays
        { "text/plain", "\xE4\xBD\xA0", "\xE4\xBD\xA0", false },
    };
    for (const Case& c : cases)
    {
        LogSink sink;
        Ref<WWW> www = Finished(std::string("HTTP/1.1 200 OK\nContent-Type: ") + c.contentType + "\n", c.body);
        EXPECT_EQ(Utf8(www->get_text()), c.text) << c.contentType;
        EXPECT_EQ(sink.entries.size(), c.logged ? 1u : 0u) << c.contentType;
    }
    LogSink sink;
    Finished("Content-Type: text/plain; charset=\"gbk\"; format=flowed\n", "x")->get_text();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].message, "Unsupported charset 'gbk\"': the text is decoded as UTF-8.");
}

TEST_F(WWWTest, HeadersAndTextWaitForCompletion)
{
    Ref<WWW> www = New<WWW>(Str("http://h/x"));
    const std::string headers = RaisedMessage<MorvaException>([&] { www->get_responseHeaders(); });
    const std::string text = RaisedMessage<MorvaException>([&] { www->get_text(); });
    EXPECT_NE(headers, text);
    Recorder().Reset();
    Raised<MorvaException>([&] { www->get_text(); });
    EXPECT_EQ(Recorder().Count("MorvaEngine.WWW::get_bytes()"), 0u);  // nothing read before completion
}

// [SECTION] The requests a WWW makes
TEST_F(WWWTest, AFormMakesAPostAndAnEmptyFormAGetWithTheContentType)
{
    Ref<WWWForm> form = New<WWWForm>();
    form->AddField(Str("a"), Str("1"));
    New<WWW>(Str("http://h/post"), form);
    FakeWWW* post = NetworkFakes::Get().LastWWW();
    EXPECT_TRUE(post->isPost);
    EXPECT_EQ(std::string(post->postData.begin(), post->postData.end()), "a=1");
    EXPECT_EQ(post->headers, (std::vector<std::string>{ "Content-Type", "application/x-www-form-urlencoded" }));

    New<WWW>(Str("http://h/get"), New<WWWForm>());
    FakeWWW* get = NetworkFakes::Get().LastWWW();
    EXPECT_FALSE(get->isPost);
    EXPECT_EQ(get->headers, (std::vector<std::string>{ "Content-Type", "application/x-www-form-urlencoded" }));

    New<WWW>(Str("http://h/plain"));
    EXPECT_FALSE(NetworkFakes::Get().LastWWW()->hasPostData);
    EXPECT_TRUE(NetworkFakes::Get().LastWWW()->headers.empty());
}

TEST_F(WWWTest, DisposeAbortsAndLaterCallsFindNoRequest)
{
    Ref<WWW> www = Finished("", "abc");
    EXPECT_EQ(Text(www->get_bytes()), "abc");
    FakeWWW* native = NetworkFakes::Get().WWWOf(www.GetObject());
    www->Dispose();
    EXPECT_TRUE(native->destroyedWithAbort);
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { www->get_isDone(); }), "WWW class has already been disposed.");
    www->Dispose();  // nothing left to release
    EXPECT_EQ(native->destroyCalls, 1);
}

// [SECTION] URL helpers
TEST_F(WWWTest, RedirectsFollowTheRfcExamples)
{
    // RFC 3986 §5.4.1 and §5.4.2, base "http://a/b/c/d;p?q".
    const std::pair<const char*, const char*> examples[] = {
        { "g:h", "g:h" }, { "g", "http://a/b/c/g" }, { "./g", "http://a/b/c/g" }, { "g/", "http://a/b/c/g/" }, { "/g", "http://a/g" },
        { "//g", "http://g" }, { "?y", "http://a/b/c/d;p?y" }, { "g?y", "http://a/b/c/g?y" }, { "#s", "http://a/b/c/d;p?q#s" },
        { "g#s", "http://a/b/c/g#s" }, { "g?y#s", "http://a/b/c/g?y#s" }, { ";x", "http://a/b/c/;x" }, { "g;x", "http://a/b/c/g;x" },
        { "g;x?y#s", "http://a/b/c/g;x?y#s" }, { ".", "http://a/b/c/" }, { "./", "http://a/b/c/" }, { "..", "http://a/b/" },
        { "../", "http://a/b/" }, { "../g", "http://a/b/g" }, { "../..", "http://a/" }, { "../../", "http://a/" },
        { "../../g", "http://a/g" }, { "../../../g", "http://a/g" }, { "../../../../g", "http://a/g" }, { "/./g", "http://a/g" },
        { "/../g", "http://a/g" }, { "g.", "http://a/b/c/g." }, { ".g", "http://a/b/c/.g" }, { "g..", "http://a/b/c/g.." },
        { "..g", "http://a/b/c/..g" }, { "./../g", "http://a/b/g" }, { "./g/.", "http://a/b/c/g/" }, { "g/./h", "http://a/b/c/g/h" },
        { "g/../h", "http://a/b/c/h" }, { "g;x=1/./y", "http://a/b/c/g;x=1/y" }, { "g;x=1/../y", "http://a/b/c/y" },
        { "g?y/./x", "http://a/b/c/g?y/./x" }, { "g?y/../x", "http://a/b/c/g?y/../x" }, { "g#s/./x", "http://a/b/c/g#s/./x" },
        { "g#s/../x", "http://a/b/c/g#s/../x" }, { "http:g", "http:g" },
    };
    for (const auto& [reference, target] : examples)
        EXPECT_EQ(Utf8(WebRequestUtils::RedirectTo(Str("http://a/b/c/d;p?q"), Str(reference))), target) << reference;
    EXPECT_EQ(Utf8(WebRequestUtils::RedirectTo(Str("http://a/b"), Str("https://other.example/p"))), "https://other.example/p");
    EXPECT_EQ(Utf8(WebRequestUtils::RedirectTo(Str("https://a:8443/b/c"), Str("/x"))), "https://a:8443/x");
    Raised<System::IndexOutOfRangeException>([] { WebRequestUtils::RedirectTo(Str("http://a/"), Str("")); });
    Raised<System::UriFormatException>([] { WebRequestUtils::RedirectTo(Str("not a base"), Str("g")); });
}

TEST_F(WWWTest, InitialUrlsAreMadeAbsoluteOnTheLocalBase)
{
    struct Case
    {
        const char* target;
        const char* local;
        const char* url;
    };
    const Case cases[] = {
        { "//h/x", "https://localhost/", "https://h/x" },
        { "/x?y", "http://localhost/", "http://localhost/x?y" },
        { "/x", "https://base.example:81/a/", "https://base.example/x" },  // the host without its port
        { "example.com/x", "http://localhost/", "http://example.com/x" },
        { "localhost:8080/x", "http://localhost/", "http://localhost:8080/x" },
        { "img/a b.png", "http://localhost/root/", "http://localhost/root/img/a%20b.png" },  // resolved against the base
        { "http://h/a b", "http://localhost/", "http://h/a%20b" },
        { "http://h/a%2fb c", "http://localhost/", "http://h/a%2fb c" },  // "%": the text form
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(WebRequestUtils::ResolveInitialUrl(Str(c.target), Str(c.local))), c.url) << c.target;
    // Both parses fail: the first error comes back.
    Ref<System::UriFormatException> error =
        Raised<System::UriFormatException>([] { WebRequestUtils::ResolveInitialUrl(Str("//h:99999/x"), Str("http://localhost/")); });
    ASSERT_TRUE(error.Get() != nullptr);
    EXPECT_EQ(Utf8(error->get_Message()), "Invalid URI: Invalid port specified.");
}

// What the engine's redirect handling does: find the resolver by its names in the engine
// image and call it; a malformed location comes back as the call's exception.
TEST_F(WWWTest, TheEngineFindsTheRedirectResolverByName)
{
    const QuoraxClass* utils = QuoraxClassFromName(QuoraxImageFromName("MorvaEngine.dll"), "MorvaEngineInternal", "WebRequestUtils");
    ASSERT_NE(utils, nullptr);
    const MethodInfo* redirectTo = QuoraxClassGetMethodFromName(utils, "RedirectTo", 2);
    ASSERT_NE(redirectTo, nullptr);
    Ref<System::String> base = Str("http://a/b/c/d;p?q");
    Ref<System::String> location = Str("../g?y");
    void* arguments[] = { base.GetObject(), location.GetObject() };
    QuoraxObject* exception = nullptr;
    QuoraxObject* result = QuoraxRuntimeInvoke(redirectTo, nullptr, arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(Utf8(Ref<System::String>(reinterpret_cast<QuoraxString*>(result))), "http://a/b/g?y");
    Ref<System::String> bad = Str("http://h:99999/");
    void* badArguments[] = { base.GetObject(), bad.GetObject() };
    QuoraxRuntimeInvoke(redirectTo, nullptr, badArguments, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_TRUE(As<System::UriFormatException>(Ref<System::Object>::FromObject(exception)).Get() != nullptr);
}

namespace
{
    Ref<WWW> FreshWWW()
    {
        Ref<WWW> www = Finished("", "x");
        Recorder().Reset();
        return www;
    }
    const api_test::InternalCallRow kWWWRows[] = {
        { "MorvaEngine.WWW..ctor(String)", [] { New<WWW>(Str("http://h/")); } },
        { "MorvaEngine.WWW..ctor(String,WWWForm)",
          [] {
              Ref<WWWForm> form = New<WWWForm>();
              New<WWW>(Str("http://h/"), form);
          } },
        { "MorvaEngine.WWW.Dispose()", [] { FreshWWW()->Dispose(); } },
        { "MorvaEngine.WWW.isDone", [] { FreshWWW()->get_isDone(); } },
        { "MorvaEngine.WWW.responseHeaders", [] { FreshWWW()->get_responseHeaders(); } },
        { "MorvaEngine.WWW.text", [] { FreshWWW()->get_text(); } },
        { "MorvaEngine.WWW.bytes", [] { FreshWWW()->get_bytes(); } },
        { "MorvaEngine.WWW.error", [] { FreshWWW()->get_error(); } },
        { "MorvaEngine.WWW.texture", [] { FreshWWW()->get_texture(); } },
        { "MorvaEngine.WWW.GetTexture(Boolean)", [] { FreshWWW()->GetTexture(true); } },
        { "MorvaEngine.WWW.assetBundle", [] { FreshWWW()->get_assetBundle(); } },
    };
    api_test::InternalCallBlock s_WWWBlock(kWWWRows);
}

}  // namespace www_tests
