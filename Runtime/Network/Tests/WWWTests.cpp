// The legacy download object: what it asks of the shell (over the recording stand-in) and
// how it reads the shell's reports, its internal calls through the managed WWW, and whole
// downloads from the loopback server: error statuses, textures, streamed asset bundles.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/Morva/WWWConnection.h"
#include "Classes/ShellEngine/AssetBundleStreamLoader.h"
#include "Classes/ShellEngine/StreamedBundleLoad.h"
#include "Managed/Api/Networking/WWW.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleUnload.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Network/ScriptBindings/WWWBindings.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Network/WWW/WWW.h"
#include "Runtime/Network/WebRequest/TransportiPhone.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Image/ImageDecoder.h"
#include "Runtime/Textures/Image/ImageEncoders.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace www_tests
{
    using network_test::FakeConnection;
    using network_test::FakeShellWeb;
    using network_test::PumpUntil;
    using quorax::Ref;
    using quorax_test::RaisedMessage;
    using quorax_test::Str;

    // A native download the test made; released when the test leaves.
    struct HeldWWW
    {
        // Takes over the reference that Create returned and gives it back once, also when an
        // ASSERT leaves the test early. One download belongs to one holder; it is not for copying.
        explicit HeldWWW(WWW* made) : www(made) {}
        ~HeldWWW()
        {
            if (www != nullptr)
                www->Release();
        }
        WWW* operator->() const { return www; }
        WWW* www;
    };

    // A null body is passed as a null pointer with length -1, an empty one as a valid pointer with
    // length 0, so tests can tell the two inputs apart.
    WWW* MakeWWW(const char* url, const std::string* body = nullptr, const WWWHeaderMap& headers = WWWHeaderMap())
    {
        return WWW::Create(url, body != nullptr ? body->data() : nullptr, body != nullptr ? (int64_t)body->size() : -1, headers,
                           false, Hash128(), 0);
    }

    std::string ErrorOf(WWW& www)
    {
        core::string error;
        return www.GetError(error) ? std::string(error.c_str()) : std::string("<none>");
    }

    // Compares names exactly, case included, and gives the first match.
    std::string HeaderOf(const FakeConnection& c, const std::string& name)
    {
        for (const auto& h : c.headers)
            if (h.first == name)
                return h.second;
        return "<none>";
    }

    // A managed WWW whose download the internal call starts (the constructor's own start left out).
    ScriptingObjectPtr ManagedWWW()
    {
        // The object has no native download until a test calls InitWWW on it; each of those tests
        // ends with DestroyWWW.
        return ScriptingObjectNewOrNull(GetCoreManagedClassLookup()->www);
    }

    // An empty list gives an array of length 0, not a null array.
    ScriptingArrayPtr ManagedStrings(const std::vector<const char*>& texts)
    {
        ScriptingArrayPtr array = ScriptingArrayNew(GetManagedManager().GetCommonClasses().string, sizeof(ScriptingStringPtr), (int32_t)texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            ScriptingArraySetElement(array, (int32_t)i, reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(texts[i])));
        return array;
    }

    // Builds an archive in memory that holds one text asset. The asset made for it is appended to
    // sources and stays alive; the caller deletes it with DeleteObjectInternal.
    std::vector<uint8_t> SampleBundle(std::vector<Object*>& sources)
    {
        TextAsset* text = static_cast<TextAsset*>(
            Object::CreateInstanceOfType(TypeOf<TextAsset>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        text->SetName("Readme");
        text->SetScript(core::string("downloaded"));
        sources.push_back(text);
        AssetBundleWriter writer("downloaded");
        writer.AddObject(*text);
        // The asset is stored under its full path, while ReadmeOf asks for "readme", without
        // folder and extension.
        writer.AddAsset("assets/readme.txt", *text, {});
        std::vector<uint8_t> bytes;
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning
        // bytes does not allow.
        EXPECT_TRUE(writer.WriteToMemory(bytes));
        return bytes;
    }

    // Answers the text only if the name finds exactly one asset that can also be resolved from its
    // instance ID. Otherwise the result is empty, which never equals the expected "downloaded".
    std::string ReadmeOf(AssetBundle& bundle)
    {
        AssetBundle::AssetInfoList found(kMemTempAlloc);
        bundle.GetAssetsForName("readme", found);
        TextAsset* loaded = found.size() == 1 ? PPtr<TextAsset>::FromInstanceID(found[0]->asset.GetInstanceID()).Get() : nullptr;
        return loaded != nullptr ? std::string(loaded->GetScript().c_str()) : std::string();
    }

    // [SECTION] Over the recording stand-in of the shell
    class WWWOverFakeShellTest : public ::testing::Test
    {
    protected:
        // Being a member is enough to put it in place of the real shell: the downloads made in a
        // test land in its connections list, the newest last. A report is addressed by the
        // connection's udata, which is the transport behind the download.
        FakeShellWeb m_Shell;
    };

    TEST_F(WWWOverFakeShellTest, TheVersionHeaderGoesOnlyToUrlsBeginningWithLowerCaseHttp)
    {
        const std::pair<const char*, bool> cases[] = {
            {"http://host/a", true}, {"https://host/a", true}, {"httpx", true},     {"HTTP://host/a", false},
            {"Https://host/a", false}, {"file:///tmp/a", false}, {"htt", false},    {"", false},
        };
        for (const auto& c : cases)
        {
            WWWHeaderMap headers;
            // The caller's own value shows both outcomes: it is replaced where the rule matches
            // and sent untouched where it does not, so a missing header cannot pass for either.
            headers[core::string("X-Morva-Version")] = core::string("caller's");
            HeldWWW www(MakeWWW(c.first, nullptr, headers));
            ASSERT_FALSE(m_Shell.connections.empty());
            EXPECT_EQ(HeaderOf(*m_Shell.connections.back(), "X-Morva-Version"), c.second ? kEngineReleaseString : "caller's") << c.first;
        }
    }

    // The managed side hands headers over as one flat array of name, value, name, value. In the
    // third row "a" is sent before "B", so names are ordered without regard to case; by plain
    // character value "B" would come first.
    TEST_F(WWWOverFakeShellTest, HeaderStringsPairUpALaterNameReplacesAndAnOddLastIsDropped)
    {
        const struct
        {
            std::vector<const char*> strings;
            std::vector<std::pair<std::string, std::string>> sent;
        } cases[] = {
            {{"a", "1", "a", "2"}, {{"a", "2"}}},
            {{"a", "1", "b"}, {{"a", "1"}}},
            {{"B", "1", "a", "2"}, {{"a", "2"}, {"B", "1"}}},
            {{}, {}},
        };
        for (const auto& c : cases)
        {
            ScriptingObjectPtr managed = ManagedWWW();
            // A file URL, because an http one would add the version header and the exact
            // comparison with the expected list would fail.
            WWWBindings::InitWWW(managed, network_test::SText("file:///tmp/x"), nullptr, ManagedStrings(c.strings));
            EXPECT_EQ(m_Shell.connections.back()->headers, c.sent);
            WWWBindings::DestroyWWW(managed, 0);
        }
    }

    // The method follows from the body's length, not from whether a body was passed: the empty
    // string has a valid pointer and still gives GET.
    TEST_F(WWWOverFakeShellTest, AnEmptyBodyIsAGetAndABodyAPost)
    {
        const std::pair<const char*, const char*> cases[] = {{nullptr, "GET"}, {"", "GET"}, {"a=1", "POST"}};
        for (const auto& c : cases)
        {
            const std::string body = c.first != nullptr ? c.first : "";
            HeldWWW www(MakeWWW("http://host/x", c.first != nullptr ? &body : nullptr));
            const FakeConnection& sent = *m_Shell.connections.back();
            EXPECT_EQ(sent.method, c.second) << (c.first != nullptr ? c.first : "null");
            EXPECT_EQ(sent.body, body);
            EXPECT_FALSE(sent.blocking);
            // The same value the transport makes of kWebRequestNoTimeout; a 0 here would be a
            // different request to the shell.
            EXPECT_EQ(sent.timeoutSeconds, 0xFFFFFFFFu) << "no time-out";
        }
    }

    TEST_F(WWWOverFakeShellTest, UploadProgressFollowsTheSentBytesUntilTheAnswerBegins)
    {
        const std::string body = "0123456789";
        HeldWWW www(MakeWWW("http://host/x", &body));
        void* transport = m_Shell.connections.back()->udata;
        EXPECT_EQ(www->GetUploadProgress(), 0.0f);
        // 3 of 10 bytes give 0.3. The sent count never reaches 10 in this test, so the 1.0 at the
        // end can only come from the first answer bytes.
        m_Shell.Reports().sent(transport, 3, 10);
        EXPECT_FLOAT_EQ(www->GetUploadProgress(), 0.3f);
        m_Shell.Reports().response(transport, 200, 4, "Status: HTTP/1.1 200 OK\n");
        EXPECT_FLOAT_EQ(www->GetUploadProgress(), 0.3f) << "headers alone are no answer bytes";
        m_Shell.Reports().data(transport, "okay", 4, 4);
        EXPECT_EQ(www->GetUploadProgress(), 1.0f);
    }

    // Follows one download through three stages: running with 7 of 100 bytes, failed, and
    // finished. The error text and the partial bytes are readable from the failure on, before the
    // download counts as done.
    TEST_F(WWWOverFakeShellTest, BytesAreEmptyUntilDoneOrFailedThenWhatArrived)
    {
        ScriptingObjectPtr managed = ManagedWWW();
        WWWBindings::InitWWW(managed, network_test::SText("http://host/x"), nullptr, nullptr);
        FakeConnection& c = *m_Shell.connections.back();
        m_Shell.Reports().response(c.udata, 200, 100, "Status: HTTP/1.1 200 OK\n");
        m_Shell.Reports().data(c.udata, "partial", 7, 100);
        EXPECT_EQ(network_test::Bytes(WWWBindings::get_bytes(managed)), "") << "an empty array, not null";
        EXPECT_FALSE(WWWBindings::get_isDone(managed));
        EXPECT_EQ(WWWBindings::get_error(managed), nullptr);
        m_Shell.Reports().error(c.udata, -1005, "The network connection was lost.");
        EXPECT_EQ(network_test::Text(WWWBindings::get_error(managed)), "The network connection was lost.");
        EXPECT_EQ(network_test::Bytes(WWWBindings::get_bytes(managed)), "partial");
        m_Shell.Reports().finished(c.udata);
        // The test ends the fake connection by hand, in the report and in this flag, before it
        // asks for isDone.
        c.done = true;
        EXPECT_TRUE(WWWBindings::get_isDone(managed));
        WWWBindings::DestroyWWW(managed, 0);
    }

    TEST_F(WWWOverFakeShellTest, DestroyingWithCancelReturnsAtOnceAndTheObjectGoesWithTheJob)
    {
        // Counted against a baseline and not against zero, so downloads alive from elsewhere do
        // not disturb the check.
        const int32_t before = WWW::GetLiveCount();
        WWW* www = MakeWWW("http://host/slow");
        FakeConnection& c = *m_Shell.connections.back();
        EXPECT_EQ(WWW::GetLiveCount(), before + 1);
        www->Destroy(true);  // the connection never ends by itself: the job's cancel ends it
        // The object disappears only when the job has run, so the test pumps until the live count
        // is back where it began.
        ASSERT_TRUE(PumpUntil([&] { return WWW::GetLiveCount() == before; }));
        EXPECT_TRUE(c.cancelled);
        EXPECT_TRUE(c.destroyed);
    }

    TEST_F(WWWOverFakeShellTest, ACancelledDownloadIsDone)
    {
        HeldWWW www(MakeWWW("http://host/x"));
        EXPECT_FALSE(www->IsDone());
        // No report from the shell follows. A waiter has to be let go by the cancel alone, while
        // IsDownloadComplete stays false so that nobody takes the download for a whole one.
        www->Cancel();
        EXPECT_TRUE(www->IsDone());
        EXPECT_FALSE(www->IsDownloadComplete());
    }

    TEST_F(WWWOverFakeShellTest, WithoutTheShellsFunctionsTheDownloadEndsWithTheBackendError)
    {
        SetShellWebInterface(nullptr);
        // The failing start does not make Create return null: the caller gets an object that is
        // already done and carries the error text.
        HeldWWW www(MakeWWW("http://host/x"));
        EXPECT_TRUE(www->IsDone());
        EXPECT_EQ(ErrorOf(*www.www), "Backend Initialization Error");
    }

    // Adds what a streamed bundle needs, the stream loader and the memory file system, and takes
    // it down again after each test.
    class WWWStreamTest : public WWWOverFakeShellTest
    {
    protected:
        void SetUp() override
        {
            InstallAssetBundleStreamLoader();
            GetFileSystem()->AcquireMemoryFileSystem();
        }
        // The order matters. Pending platform events go first, since a stream closes in that pass;
        // then the streamed loads are released, and the memory file system, acquired in SetUp, is
        // given back last.
        void TearDown() override
        {
            PlatformEventQueueDeliver();
            StreamedBundleLoad::ReleaseAll();
            SetStreamedBundleOperationFactory(nullptr);
            for (Object* object : m_Sources)
                DeleteObjectInternal(object);
            GetFileSystem()->ReleaseMemoryFileSystem();
        }

        // Filled by SampleBundle. TearDown deletes them, so they go away also when an ASSERT ends
        // the test early.
        std::vector<Object*> m_Sources;
    };

    TEST_F(WWWStreamTest, AnArchiveIsFedToTheStreamAsItArrivesAndAnswersTheBundle)
    {
        const std::vector<uint8_t> bytes = SampleBundle(m_Sources);
        // More than 512 bytes, so that the larger first chunk is still a part and the second chunk
        // is never empty.
        ASSERT_GT(bytes.size(), 512u);
        // With 512 bytes the stream must exist after the first chunk and have been fed all 512.
        // With 5 the signature cannot be recognized yet, so those bytes have to be held and fed
        // with the rest; if they were lost, the bundle would not load.
        for (size_t first : {size_t(512), size_t(5)})  // a first chunk shorter than the signature too
        {
            ScriptingObjectPtr managed = ManagedWWW();
            WWWBindings::InitWWW(managed, network_test::SText("http://host/bundle"), nullptr, nullptr);
            // The native download belongs to the managed object, and DestroyWWW below ends it; the
            // test does not release this reference.
            WWW& www = *static_cast<WWW*>(GetCachedNativePointer(managed));
            FakeConnection& c = *m_Shell.connections.back();
            m_Shell.Reports().response(c.udata, 200, bytes.size(), "Status: HTTP/1.1 200 OK\n");
            m_Shell.Reports().data(c.udata, bytes.data(), first, bytes.size());
            if (first >= 12)
            {
                ASSERT_NE(www.GetAssetBundleStream(), nullptr);
                EXPECT_EQ(reinterpret_cast<StreamedBundleLoad*>(www.GetAssetBundleStream())->GetBytesFed(), (int64_t)first)
                    << "fed while the download runs";
            }
            EXPECT_EQ(WWWBindings::get_assetBundle(managed), nullptr) << "not while it runs";
            m_Shell.Reports().data(c.udata, bytes.data() + first, bytes.size() - first, bytes.size());
            // By now both rounds have seen the whole archive, so the stream must exist whatever
            // the size of the first chunk.
            ASSERT_NE(www.GetAssetBundleStream(), nullptr);
            m_Shell.Reports().finished(c.udata);
            c.done = true;
            EXPECT_FALSE(www.IsDone()) << "the stream closes in the platform-event pass";
            // Closing the stream is queued as a platform event. Until that is delivered the
            // download is not done, although the shell has finished and all bytes are there.
            PlatformEventQueueDeliver();
            EXPECT_TRUE(www.IsDone());
            EXPECT_TRUE(www.IsStreamLoaded());
            AssetBundle* bundle = static_cast<AssetBundle*>(GetCachedNativePointer(WWWBindings::get_assetBundle(managed)));
            ASSERT_NE(bundle, nullptr) << first;
            EXPECT_EQ(ReadmeOf(*bundle), "downloaded");
            // The bundle outlives the download that brought it. It is unloaded separately, before
            // the next round loads the same archive again.
            WWWBindings::DestroyWWW(managed, 0);
            UnloadAssetBundleFiles(*bundle, true);
        }
    }

    TEST_F(WWWStreamTest, BytesThatAreNoArchiveMakeNoStream)
    {
        HeldWWW www(MakeWWW("http://host/text"));
        FakeConnection& c = *m_Shell.connections.back();
        // The seven letters match, but the eighth byte is "p" where the signature has its zero
        // byte. A check of the letters alone would start a stream on plain text.
        m_Shell.Reports().data(c.udata, "MorvaFSplain text", 17, 0);  // the signature needs its terminating byte
        m_Shell.Reports().data(c.udata, "just some text here", 19, 0);
        m_Shell.Reports().finished(c.udata);
        c.done = true;
        EXPECT_EQ(www->GetAssetBundleStream(), nullptr);
        // Done without a platform-event pass, unlike the archive case: there is no stream to
        // close.
        EXPECT_TRUE(www->IsDone());
        EXPECT_EQ(GetAssetBundleOfDownload(*www.www), nullptr);
    }

    // [SECTION] Against the loopback server
    class WWWLoopbackTest : public ::testing::Test
    {
    protected:
        // If the server does not start, the fatal failure in SetUp makes googletest skip the test
        // body, so no test runs against a dead address.
        void SetUp() override
        {
            m_Server.AddRoute(httptest::MakeRoute("/echo", 200, "echoed", {{"Content-Type", "text/plain"}}));
            m_Server.AddRoute(httptest::MakeRoute("/missing", 404, "missing body"));
            ASSERT_TRUE(m_Server.Start());
        }
        std::string Url(const std::string& path) const { return m_Server.BaseUrl() + path; }
        // Real downloads need their work pumped while the test waits. The result is false when
        // PumpUntil gives up, so callers wrap it in ASSERT_TRUE and read nothing from an
        // unfinished download.
        static bool WaitDone(WWW& www)
        {
            return PumpUntil([&] { return www.IsDone(); });
        }

        httptest::HttpTestServer m_Server;
    };

    // An HTTP error is reported and still delivers its content: the error text is the reason from
    // the status line, the body is what the server sent, and the status line itself appears among
    // the headers under the name "Status".
    TEST_F(WWWLoopbackTest, AnErrorStatusGivesTheBodyAndTheStatusReason)
    {
        HeldWWW www(MakeWWW(Url("/missing").c_str()));
        ASSERT_TRUE(WaitDone(*www.www));
        EXPECT_EQ(ErrorOf(*www.www), "Not Found");
        dynamic_array<uint8_t> bytes;
        www->CopyData(bytes);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "missing body");
        EXPECT_NE(std::string(www->GetResponseHeaders().c_str()).find("Status: HTTP/1.1 404 Not Found\r\n"), std::string::npos);
    }

    TEST_F(WWWLoopbackTest, TheVersionHeaderReachesPlainAndSecureServers)
    {
        httptest::ServerOptions secure;
        secure.tls = true;
        httptest::HttpTestServer tls(secure);
        tls.AddRoute(httptest::MakeRoute("/echo", 200, "secure"));
        ASSERT_TRUE(tls.Start());
        // The connection settings are shared by all downloads. The test changes a copy, so the
        // other fields keep their values, and puts the saved ones back at the end.
        const WWWConnectionSettings saved = GetWWWConnectionSettings();
        WWWConnectionSettings settings = saved;
        // The secure server's certificate is verified against this file; without it the https
        // download would end in an error instead of reaching the route.
        settings.caFile = tls.CaFile();
        SetWWWConnectionSettings(settings);
        for (httptest::HttpTestServer* server : {&m_Server, &tls})
        {
            HeldWWW www(MakeWWW((server->BaseUrl() + "/echo").c_str()));
            ASSERT_TRUE(WaitDone(*www.www));
            EXPECT_EQ(ErrorOf(*www.www), "<none>") << server->BaseUrl();
            // Asserted before Requests()[0] is read, and it shows that each server was asked
            // exactly once.
            ASSERT_EQ(server->RequestCount(), 1u);
            EXPECT_EQ(server->Requests()[0].Header("X-Morva-Version"), kEngineReleaseString);
        }
        SetWWWConnectionSettings(saved);
    }

    TEST_F(WWWLoopbackTest, AnEndlessBodyEndsTheDownloadWithTheLimitsTextAndKeepsNothing)
    {
        const WWWConnectionSettings saved = GetWWWConnectionSettings();
        WWWConnectionSettings settings = saved;
        // 2 << 20 is 2,097,152 bytes, against a route that would send 256 << 20, or 268,435,456.
        // The body must therefore be stopped long before its end.
        settings.maxBodyBytes = 2u << 20;
        SetWWWConnectionSettings(settings);
        httptest::Route endless = httptest::MakeRoute("/endless", 200, "");
        endless.generatedBytes = 256ull << 20;
        // A chunked response announces no length, so the limit has to be found by counting the
        // bytes as they arrive and not from a header.
        endless.chunked = true;
        m_Server.AddRoute(endless);
        HeldWWW www(MakeWWW(Url("/endless").c_str()));
        ASSERT_TRUE(WaitDone(*www.www));
        EXPECT_EQ(ErrorOf(*www.www), "The response body is larger than the request's limit.");
        // What arrived before the limit is thrown away. A lost connection is treated differently:
        // there the partial bytes stay readable.
        EXPECT_EQ(www->GetSize(), 0u);
        SetWWWConnectionSettings(saved);
    }

    TEST_F(WWWLoopbackTest, AnHttpsOnlyDownloadRefusesARedirectToPlainHttp)
    {
        httptest::ServerOptions secure;
        secure.tls = true;
        httptest::HttpTestServer tls(secure);
        tls.AddRoute(httptest::MakeRoute("/moved", 302, "", {{"Location", Url("/echo")}}));
        ASSERT_TRUE(tls.Start());
        const WWWConnectionSettings saved = GetWWWConnectionSettings();
        WWWConnectionSettings settings = saved;
        settings.caFile = tls.CaFile();
        SetWWWConnectionSettings(settings);
        // The refused case must run first: the server's count adds up over both rounds, 0 after
        // the refusal and 1 after the followed redirect.
        for (bool httpsOnly : {true, false})
        {
            HeldWWW www(WWW::Create((tls.BaseUrl() + "/moved").c_str(), nullptr, -1, WWWHeaderMap(), false, Hash128(), 0, httpsOnly));
            ASSERT_TRUE(WaitDone(*www.www));
            EXPECT_EQ(ErrorOf(*www.www), httpsOnly ? "The redirect leaves https; this request must stay on https." : "<none>");
            EXPECT_EQ(m_Server.RequestCount(), httpsOnly ? 0u : 1u);
        }
        SetWWWConnectionSettings(saved);
    }

    // The managed download object begun on https stays there, a form post as a plain GET: the
    // redirect to plain http fails it with the transport's text and the plain listener hears
    // nothing. Begun on http, the same kind of redirect is followed.
    TEST_F(WWWLoopbackTest, AManagedDownloadBegunOnHttpsNeverFollowsARedirectToPlainHttp)
    {
        httptest::ServerOptions secure;
        secure.tls = true;
        httptest::HttpTestServer tls(secure);
        // A 307 asks the client to repeat the same method and body at the new address, so a
        // followed form post would send its fields again over plain http.
        tls.AddRoute(httptest::MakeRoute("/moved", 307, "", {{"Location", Url("/echo")}}));
        ASSERT_TRUE(tls.Start());
        m_Server.AddRoute(httptest::MakeRoute("/moved", 307, "", {{"Location", Url("/echo")}}));
        const WWWConnectionSettings saved = GetWWWConnectionSettings();
        WWWConnectionSettings settings = saved;
        settings.caFile = tls.CaFile();
        SetWWWConnectionSettings(settings);
        for (bool post : {false, true})
            for (const std::string& base : {tls.BaseUrl(), std::string("HTTPS") + tls.BaseUrl().substr(5), m_Server.BaseUrl()})
            {
                // The three bases are the secure one, the same with its scheme in capitals (the
                // first 5 letters replaced), and the plain one. With get and post that makes six
                // rounds, and the trace tells which one failed.
                SCOPED_TRACE(base + (post ? " post" : " get"));
                // Taken anew in each round, since the plain server's count grows with every plain
                // start.
                const size_t plainBefore = m_Server.RequestCount();
                Ref<MorvaEngine::WWWForm> form = quorax::New<MorvaEngine::WWWForm>();
                form->AddField(Str("password"), Str("hunter2"));
                Ref<MorvaEngine::WWW> www = post ? quorax::New<MorvaEngine::WWW>(Str((base + "/moved").c_str()), form)
                                                 : quorax::New<MorvaEngine::WWW>(Str((base + "/moved").c_str()));
                ASSERT_TRUE(PumpUntil([&] { return www->get_isDone(); }));
                // The address with the capital scheme counts as secure too: how the scheme is
                // written must not switch the rule off.
                const bool secureStart = base != m_Server.BaseUrl();
                // Utf8 writes "<null>" for a null string, which is what get_error gives when the
                // redirect was followed without trouble.
                EXPECT_EQ(quorax_test::Utf8(www->get_error()),
                          secureStart ? "The redirect leaves https; this request must stay on https." : "<null>");
                // The plain start's own request plus the followed hop; nothing from a secure start.
                EXPECT_EQ(m_Server.RequestCount() - plainBefore, secureStart ? 0u : 2u);
                www->Dispose();
            }
        SetWWWConnectionSettings(saved);
    }

    TEST_F(WWWLoopbackTest, AFollowedRedirectAnswersWithTheLastResponsesHeaders)
    {
        // Location is a bare path, so it has to be resolved against the first address. X-Hop is
        // sent by the first response only; finding it later would mean that the headers of both
        // responses were mixed.
        m_Server.AddRoute(httptest::MakeRoute("/moved", 302, "", {{"Location", "/echo"}, {"X-Hop", "first"}}));
        HeldWWW www(MakeWWW(Url("/moved").c_str()));
        ASSERT_TRUE(WaitDone(*www.www));
        const std::string headers = www->GetResponseHeaders().c_str();
        EXPECT_NE(headers.find("Status: HTTP/1.1 200 OK\r\n"), std::string::npos) << headers;
        EXPECT_EQ(headers.find("X-Hop"), std::string::npos) << headers;
        EXPECT_EQ(headers.find("Location"), std::string::npos) << headers;
        dynamic_array<uint8_t> bytes;
        www->CopyData(bytes);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "echoed");
    }

    TEST_F(WWWLoopbackTest, AServedBundleIsAnsweredByTheAssetBundleProperty)
    {
        // The same preparation as in WWWStreamTest, done here in the body because this test uses
        // the loopback fixture.
        InstallAssetBundleStreamLoader();
        GetFileSystem()->AcquireMemoryFileSystem();
        std::vector<Object*> sources;
        const std::vector<uint8_t> bytes = SampleBundle(sources);
        m_Server.AddRoute(httptest::MakeRoute("/a.bundle", 200, std::string(bytes.begin(), bytes.end())));
        Ref<MorvaEngine::WWW> www = quorax::New<MorvaEngine::WWW>(Str(Url("/a.bundle").c_str()));
        ASSERT_TRUE(PumpUntil([&] {
            // Needed in every turn: a streamed bundle closes in the platform-event pass, and
            // without it get_isDone would stay false until the wait gives up.
            PlatformEventQueueDeliver();
            return www->get_isDone();
        }));
        Ref<MorvaEngine::AssetBundle> bundle = www->get_assetBundle();
        ASSERT_NE(bundle.Get(), nullptr);
        AssetBundle* native = static_cast<AssetBundle*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(bundle.GetObject())));
        EXPECT_EQ(ReadmeOf(*native), "downloaded");
        // The bundle stays loaded after the download is disposed, so it is unloaded on its own;
        // the rest is undone in the order of WWWStreamTest's TearDown.
        www->Dispose();
        UnloadAssetBundleFiles(*native, true);
        StreamedBundleLoad::ReleaseAll();
        SetStreamedBundleOperationFactory(nullptr);
        for (Object* object : sources)
            DeleteObjectInternal(object);
        GetFileSystem()->ReleaseMemoryFileSystem();
    }

    TEST_F(WWWLoopbackTest, EveryAccessorOfADisposedWWWRaises)
    {
        Ref<MorvaEngine::WWW> www = quorax::New<MorvaEngine::WWW>(Str(Url("/echo").c_str()));
        // Disposed without waiting for the end, so the accessors below must look at the disposal
        // first and not at the state of the download.
        www->Dispose();
        using E = System::NullReferenceException;
        const char* kDisposed = "WWW class has already been disposed.";
        // The calls are wrapped so that each runs on its own inside RaisedMessage; called
        // directly, the first exception would end the test.
        const std::function<void()> accessors[] = {
            [&] { www->get_isDone(); },       [&] { www->get_bytes(); },     [&] { www->get_error(); },
            [&] { www->GetTexture(false); },  [&] { www->get_assetBundle(); }, [&] { www->get_text(); },
        };
        for (const auto& accessor : accessors)
            EXPECT_EQ(RaisedMessage<E>(accessor), kDisposed);
        www->Dispose();  // again: nothing
    }

    class WWWTextureTest : public WWWLoopbackTest
    {
    protected:
        // The graphics capabilities are set to fixed values so that the texture's size and format
        // do not hang on what an earlier test or the machine left there.
        void SetUp() override
        {
            WWWLoopbackTest::SetUp();
            m_SavedCaps = GetGraphicsCaps();
            GetGraphicsCaps().npotSupport = 2;
            GetGraphicsCaps().maxTextureSize = 4096;
            SetGfxDevice(&m_Device);
        }
        // The device pointer is cleared while m_Device still exists, since members are destroyed
        // after TearDown; the capabilities saved in SetUp come back for the next test.
        void TearDown() override
        {
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }
        // Downloads the path, makes a texture of the answer and disposes the download before
        // returning, so what the test inspects no longer depends on it. The caller deletes the
        // returned texture.
        Texture2D* TextureFrom(const std::string& path)
        {
            Ref<MorvaEngine::WWW> www = quorax::New<MorvaEngine::WWW>(Str(Url(path).c_str()));
            EXPECT_TRUE(PumpUntil([&] { return www->get_isDone(); }));
            Ref<MorvaEngine::Texture2D> texture = www->GetTexture(false);
            www->Dispose();
            return texture.Get() != nullptr
                       ? static_cast<Texture2D*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(texture.GetObject())))
                       : nullptr;
        }

        GraphicsCaps m_SavedCaps;
        RecordingGfxDevice m_Device;
    };

    TEST_F(WWWTextureTest, AServedPngGivesItsPixelsAndTextGivesTheErrorImage)
    {
        // Four pixels that all differ, two of them with alpha below 255. A flipped row order,
        // swapped channels or colors multiplied by alpha would each show in the byte comparison.
        const uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 40};
        // The 8 is the length of a row: 2 pixels of 4 bytes. The view takes a non-const pointer,
        // hence the cast.
        const ImageView image(2, 2, 8, kTexFormatRGBA32, const_cast<uint8_t*>(pixels));
        dynamic_array<uint8_t> png;
        ASSERT_TRUE(EncodeImageToPNG(image, png));
        m_Server.AddRoute(httptest::MakeRoute("/picture.png", 200, std::string(png.begin(), png.end())));
        m_Server.AddRoute(httptest::MakeRoute("/words.txt", 200, "no picture here"));

        Texture2D* picture = TextureFrom("/picture.png");
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->GetDataWidth(), 2);
        ASSERT_EQ(picture->GetDataHeight(), 2);
        ColorRGBA32 read[4];
        // The size was asserted as 2 by 2 above, so the four entries of read are exactly enough.
        ASSERT_TRUE(picture->GetPixels32(0, read, 4));
        EXPECT_EQ(memcmp(read, pixels, sizeof(pixels)), 0);
        DeleteObjectInternal(picture);

        // Bytes that are no image give an 8 by 8 picture with fixed content instead of null, so a
        // script always gets a texture it can show.
        Texture2D* error = TextureFrom("/words.txt");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->GetDataWidth(), 8);
        EXPECT_EQ(error->GetDataHeight(), 8);
        ASSERT_NE(error->GetPixelData(), nullptr);
        EXPECT_EQ(memcmp(error->GetPixelData()->GetData(), kErrorImageRGB24, sizeof(kErrorImageRGB24)), 0);
        DeleteObjectInternal(error);
    }
}
