// The bundle manager's update flow over real loopback HTTP on the fake engine: a set of six
// bundles (one of another variant) downloaded, inflated and loaded, a current version, an
// interrupted run resumed, load mode 0 and local mode, the sizes file's strict format, and a
// manifest naming a path outside the folder. The manifest and bundle objects are the fake
// engine's; WWW reads of local files are answered from the files themselves.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/Tests/Support/TestFiles.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Managed/Api/Tests/WebTransport/WebTransport.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Tools/AssetBundleWriter/BundleSizesFile.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace bundle_update_tests
{

using namespace game_test;
using game::BundleManager;
using game::LoadResult;

namespace bundle_update_test
{
    // An empty behaviour with no logic of its own. SetUp puts an instance on the fake engine as
    // BaseFun::coroutineRunner, while the routine returned by Start is stepped by Run.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "BundleUpdateTestRunner", MorvaEngine::ManagedBehaviour)
    };
}
QUORAX_REGISTER(bundle_update_test::Runner, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using Routine = Ref<System::Collections::IEnumerator>;
    using fake_engine::Recorder;
    // Used as a lookup key in the recorder, both to set the result of the call and to find its
    // last arguments, so the text has to match the engine method's full signature exactly.
    constexpr const char* kLoadFromFile = "MorvaEngine.AssetBundle::LoadFromFileAsync(System.String,System.UInt32,System.UInt64)";
    // The order matters: the manifest reports the names in this order and the expected downloads
    // follow it. The entry at index 4 carries another variant's prefix, so a set_3 manager passes
    // over it, and b_f.bundle sits at index 5, which the resume test relies on.
    const std::vector<std::string> kBundles = { "b_a.bundle", "b_b.bundle", "b_c.bundle", "b_d.bundle", "hall_4$b_e.bundle", "b_f.bundle" };

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }


    // The inflated bytes of a bundle. The name makes each one different, and the run of dots gives
    // it a predictable length: for b_a.bundle that is 7 + 10 + 3000 = 3017 bytes, the figure the
    // sizes file lists.
    std::string Content(const std::string& name) { return "bundle " + name + std::string(3000, '.'); }

    class BundleUpdateTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // mkdtemp replaces the six X characters in place, so this must be a writable array and
            // not a pointer to a literal. Each test gets a folder of its own.
            char root[] = "/tmp/morva-update-XXXXXX";
            ASSERT_NE(mkdtemp(root), nullptr);
            m_Root = root;
            m_Remote = m_Root + "/remote";
            // The local folder ends in a slash because the manager and the tests append file names
            // to it directly; the remote one has none, and its users add the slash.
            m_Local = m_Root + "/local/";
            system(("mkdir -p '" + m_Remote + "' '" + m_Local + "'").c_str());
            server.ServeFolder("/set/", m_Remote);
            ASSERT_TRUE(server.Start());
            transport = std::make_unique<fake_engine::WebTransport>();
            // The test framework builds a new fixture for each test, but these statics outlive it,
            // so what an earlier test recorded is cleared here.
            s_Lines.clear();
            s_Status.clear();
            s_HostCalls = 0;
            s_UseLocal = false;
            // The callbacks set here capture nothing, which is why everything they write to or
            // read from is a static member and not a member of the fixture.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
            // Requests still go to the real ResourceService; the handler just counts them on the
            // way, so that a test can show that a run made none.
            game::BaseFun::hostHandler = game::HostHandler::Create([](int32_t op, game::ObjectArray args, game::ObjectArray extra) {
                ++s_HostCalls;
                return game::ResourceService::HandleHostRequest(op, args, extra);
            });
            game::BaseFun::coroutineRunner = AddScript<bundle_update_test::Runner>("Runner");
            // Keeps ready reports and drops every other status code. The first field tells whether
            // the report came from s_Manager, so a test that makes another manager has to store it
            // there before starting it.
            BundleManager::statusCallback = game::BundleStatusCallback::Create([](Ref<BundleManager> m, int32_t code, Ref<System::String> text, bool ok) {
                if (code == BundleManager::kStatusReady)
                    s_Status.push_back((m.Get() == s_Manager.Get() ? "manager," : "other,") + std::to_string(code) + "," + Utf8(text) + "," + (ok ? "true" : "false"));
            });
            // Reads the flag when the manager asks, so a test can switch to local mode after SetUp
            // has finished.
            BundleManager::localModeSelector = game::LocalModeSelector::Create([](Ref<BundleManager>) { return s_UseLocal; });
            // The manager's settings and loaded bundles are static too, so each run starts from
            // known values: online, load mode 1, no bundle loaded and a byte count of 0.
            BundleManager::offlineMode = false;
            BundleManager::loadMode = 1;
            BundleManager::loadedBundles = nullptr;
            BundleManager::remainingBytes = 0;
            BundleManager::activeDownloadUrl = nullptr;
            // The fake engine's objects: the manifest, its names, loaded bundles.
            Recorder().SetObjectResult("MorvaEngine.Application::get_morvaVersion()", S("5.8.2").GetObject());
            s_Fetched = Ref<MorvaEngine::AssetBundle>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::AssetBundle>(), "manifest"));
            // The handle is what the fake WWW takes as its asset bundle. One handle serves every
            // local .bundle read of the test and is freed once, in TearDown.
            m_FetchedHandle = QuoraxGCHandleNew(s_Fetched.GetObject(), false);
            Recorder().SetObjectResult("MorvaEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)",
                                       fake_engine::NewEngineObject(ClassOf<MorvaEngine::AssetBundleManifest>(), "AssetBundleManifest"));
            SetNames(kBundles);
            // Every load from file gets this same request and, through it, the same "loaded"
            // bundle. The tests therefore tell loaded bundles apart by their dictionary keys and
            // not by the objects.
            Recorder().SetObjectResult(kLoadFromFile, QuoraxObjectNew(ClassOf<MorvaEngine::AssetBundleCreateRequest>()));
            Recorder().SetObjectResult("MorvaEngine.AssetBundleCreateRequest::get_assetBundle()",
                                       fake_engine::NewEngineObject(ClassOf<MorvaEngine::AssetBundle>(), "loaded"));
            Engine().realtimeSinceStartup = 10.0f;
            PutRemoteSet("v1|2|3");
            // Made last, because NewManager reads the base URL of the server, which has to be
            // running by then.
            s_Manager = NewManager();
        }
        // The client side goes before the server it talks to. The callbacks and managed references
        // held in statics are then dropped, so nothing from this test is called or kept alive
        // during the next one.
        void TearDown() override
        {
            transport.reset();
            server.Stop();
            QuoraxGCHandleFree(m_FetchedHandle);
            game::LevelLog::sink = nullptr;
            game::BaseFun::hostHandler = nullptr;
            game::BaseFun::coroutineRunner = nullptr;
            BundleManager::statusCallback = nullptr;
            BundleManager::localModeSelector = nullptr;
            BundleManager::offlineMode = true;
            BundleManager::loadMode = 0;
            BundleManager::loadedBundles = nullptr;
            // SetUp does not touch this limit, so the value of 1 set by the resume test would
            // carry over to later tests without this line.
            BundleManager::downloadAttemptLimit = 0;
            BundleManager::activeDownloadUrl = nullptr;
            s_Manager = nullptr;
            s_Fetched = nullptr;
            system(("rm -rf '" + m_Root + "'").c_str());
            GameTest::TearDown();
        }

        // Replaces the list that the fake manifest returns. A test with names of its own calls
        // this after SetUp and before it runs the flow.
        static void SetNames(const std::vector<std::string>& names)
        {
            Ref<Array<Ref<System::String>>> array = Array<Ref<System::String>>::New((int32_t)names.size());
            for (size_t i = 0; i < names.size(); ++i)
                array->at((int32_t)i) = S(names[i]);
            Recorder().SetObjectResult("MorvaEngine.AssetBundleManifest::GetAllAssetBundles()", array.GetObject());
        }
        // A manager for the set set_3 that reads from the test server and writes to the local
        // folder. Tests call it again when they need one without the progress of an earlier run.
        Ref<BundleManager> NewManager()
        {
            Ref<BundleManager> m = New<BundleManager>();
            m->manifestName = S("set_3");
            // ParseNameSuffix is given just the separator, so manifestName has to be set before
            // this call.
            m->variant = m->ParseNameSuffix(u'_');
            m->remoteBase = S(server.BaseUrl() + "/set/");
            m->localFolder = S(m_Local);
            return m;
        }
        // Creates the file or replaces its whole content. The stream is a temporary that closes at
        // the end of the statement, so the file is complete when Put returns. Binary mode keeps
        // deflated bytes unchanged.
        void Put(const std::string& folder, const std::string& name, const std::string& bytes)
        {
            std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        }
        // Lays out what the server offers: bundles are stored deflated, while the companions, the
        // sizes file and the version are stored plain. The sizes listed for the bundles are those
        // of the inflated content, not of the bytes sent.
        void PutRemoteSet(const std::string& version)
        {
            // The manifest bundle's real content is 15 bytes, yet 40 is listed. The first test
            // expects 40 to be subtracted, which shows that the flow counts the listed size and
            // not the received one.
            bundle_sizes::Entries sizes = { { "set_3.bundle", 40 } };
            for (const std::string& b : kBundles)
            {
                Put(m_Remote, b, Deflate(Content(b)));
                Put(m_Remote, b + BundleManager::kCompanionSuffix, "dep of " + b);
                sizes.push_back({ b, (int32_t)Content(b).size() });
            }
            ASSERT_TRUE(bundle_sizes::WriteBundleSizes(m_Remote + "/" + BundleManager::kSizesFileName, sizes));
            Put(m_Remote, "set_3.bundle", Deflate("manifest bundle"));
            Put(m_Remote, "set_3.version", version);
        }

        // Runs the flow: a frame a step, local WWW reads answered from the files.
        bool Run(const Routine& routine)
        {
            // The bound turns a routine that never ends into a false result instead of a hang.
            // With 5 ms of sleep a step, that takes at least 25 seconds of real time and moves the
            // engine clock by about 500 seconds.
            for (int step = 0; step < 5000; ++step)
            {
                // Answered before the step, so that a read requested in the previous step is
                // already done when the routine looks at it again.
                ServeLocalReads();
                if (!routine->MoveNext())
                    return true;
                Engine().realtimeSinceStartup += 0.1f;
                // The HTTP transfers run in real time, so the loop must give them some; advancing
                // the fake clock alone would not move them on.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return false;
        }
        // Looks at the latest WWW object alone, which is enough as long as the flow waits for one
        // local read before it starts the next. The URL is expected to begin with kLocalUrlPrefix,
        // whose length is cut off to get the path.
        void ServeLocalReads()
        {
            fake_engine::FakeWWW* www = fake_engine::NetworkFakes::Get().LastWWW();
            if (www == nullptr || www->done)
                return;
            const std::string prefix = BundleManager::kLocalUrlPrefix;
            const std::string path = www->url.substr(prefix.size());
            // A missing file still ends the read, with an error set, so the flow can take its
            // failure path instead of waiting until the step limit.
            if (!FileExists(path))
                www->error = "Couldn't open file " + path;
            else
            {
                const std::string bytes = ReadFileText(path);
                www->bytes.assign(bytes.begin(), bytes.end());
                // The 7 is the length of ".bundle". The size test comes first because the
                // subtraction would wrap around for a shorter path.
                if (path.size() > 7 && path.compare(path.size() - 7, 7, ".bundle") == 0)
                    www->assetBundle = m_FetchedHandle;
            }
            // Set after the result is filled in; it also makes the next call leave this object
            // alone.
            www->done = true;
        }
        // The file names in the order of the transfers, with the base and the query removed: a URL
        // ending in /set/b_a.bundle?x gives b_a.bundle. The 5 is the length of "/set/". A URL
        // without a query works too, since the count then runs past the end and substr stops
        // there.
        std::vector<std::string> Fetched()
        {
            std::vector<std::string> names;
            for (const fake_engine::TransferRecord& t : transport->Transfers())
            {
                const size_t at = t.url.find("/set/");
                names.push_back(t.url.substr(at + 5, t.url.find('?') - at - 5));
            }
            return names;
        }
        // A null dictionary counts as 0, because SetUp leaves it null until a run creates one.
        int Loaded() { return BundleManager::loadedBundles.Get() != nullptr ? BundleManager::loadedBundles->get_Count() : 0; }
        // Counts the lines of exactly this level that contain the text, so a test can require that
        // a message came once and not merely that it came.
        int Logged(int32_t level, const std::string& part)
        {
            int count = 0;
            for (const auto& line : s_Lines)
                count += line.first == level && line.second.find(part) != std::string::npos;
            return count;
        }
        // Puts each bundle's companion right after it, which is the order in which the flow
        // requests them.
        std::vector<std::string> WithCompanions(const std::vector<std::string>& names)
        {
            std::vector<std::string> out;
            for (const std::string& n : names)
                out.insert(out.end(), { n, n + BundleManager::kCompanionSuffix });
            return out;
        }

        std::string m_Root, m_Remote, m_Local;
        // Declared before the transport, so it is also destroyed after it, in the same order as in
        // TearDown.
        httptest::HttpTestServer server;
        std::unique_ptr<fake_engine::WebTransport> transport;
        QuoraxGCHandle m_FetchedHandle = kQuoraxGCHandleNone;
        GameLogCapture m_Log;
        static inline Ref<BundleManager> s_Manager;
        static inline Ref<MorvaEngine::AssetBundle> s_Fetched;
        static inline std::vector<std::pair<int32_t, std::string>> s_Lines;
        static inline std::vector<std::string> s_Status;
        static inline int s_HostCalls = 0;
        static inline bool s_UseLocal = false;
    };

    TEST_F(BundleUpdateTest, AFirstRunDownloadsInflatesAndLoadsTheVariantThenASecondRunOnlyLoads)
    {
        Ref<LoadResult> result = New<LoadResult>();
        ASSERT_TRUE(Run(s_Manager->Start(true, result)));
        // The three files of the set itself come first, before any bundle; the other tests skip or
        // count them on that basis.
        std::vector<std::string> expected = { BundleManager::kSizesFileName, "set_3.bundle", "set_3.version" };
        const std::vector<std::string> own = WithCompanions({ "b_a.bundle", "b_b.bundle", "b_c.bundle", "b_d.bundle", "b_f.bundle" });
        expected.insert(expected.end(), own.begin(), own.end());
        EXPECT_EQ(Fetched(), expected);
        for (const char* b : { "b_a.bundle", "b_f.bundle" })
        {
            // Equality with the plain content proves that the file was inflated, and the missing
            // temporary file that no partial download was left beside it.
            EXPECT_EQ(ReadFileText(m_Local + b), Content(b));
            EXPECT_EQ(ReadFileText(m_Local + b + BundleManager::kCompanionSuffix), "dep of " + std::string(b));
            EXPECT_FALSE(FileExists(m_Local + b + BundleManager::kTemporarySuffix));
        }
        EXPECT_FALSE(FileExists(m_Local + "hall_4$b_e.bundle"));
        EXPECT_EQ(ReadFileText(m_Local + "set_3.bundle"), "manifest bundle");
        EXPECT_EQ(ReadFileText(m_Local + "set_3.version"), "v1|2|3");
        EXPECT_EQ(s_Status, (std::vector<std::string>{ "manager,3,,true" }));
        EXPECT_EQ(result->status, LoadResult::kSaved);
        EXPECT_TRUE(s_Manager->ready);
        // A finished run puts the counter back to 0; a stopped one leaves it at the entry to
        // resume from.
        EXPECT_EQ(s_Manager->processedCount, 0);
        // The version text v1|2|3 is split at the bars, and this is its second field.
        EXPECT_EQ(s_Manager->versionValue1, 2);
        EXPECT_EQ(Loaded(), 5);
        EXPECT_EQ(BundleManager::busyState, 0);
        // The sizes of the manifest bundle and the five bundles came off the remaining bytes.
        int32_t total = 40;
        for (const char* b : { "b_a.bundle", "b_b.bundle", "b_c.bundle", "b_d.bundle", "b_f.bundle" })
            total += (int32_t)Content(b).size();
        // The count starts at 0 in SetUp and nothing here raises it first, so it ends below zero:
        // -(40 + 5 * 3017) = -15125.
        EXPECT_EQ(BundleManager::remainingBytes, -total);

        // The same version again: nothing but the three set files; every bundle of the variant loaded.
        BundleManager::loadedBundles = nullptr;
        const size_t before = transport->Transfers().size();
        s_Status.clear();
        Ref<BundleManager> again = NewManager();
        // Stored before Start, since the status callback compares the reporting manager with
        // s_Manager.
        s_Manager = again;
        result = New<LoadResult>();
        ASSERT_TRUE(Run(again->Start(true, result)));
        EXPECT_EQ(transport->Transfers().size(), before + 3);
        EXPECT_EQ(Loaded(), 5);
        EXPECT_FALSE(BundleManager::loadedBundles->ContainsKey(S("hall_4$b_e.bundle")));
        EXPECT_EQ(result->status, LoadResult::kSaved);
        EXPECT_EQ(s_Status.size(), 1u);
    }

    TEST_F(BundleUpdateTest, ARunStoppedAtEntryFiveIsNotReadyAndTheNextRunStartsThere)
    {
        // With one attempt allowed, a single 404 is enough to end the run.
        BundleManager::downloadAttemptLimit = 1;
        server.SetMisbehaviour("/set/b_f.bundle", httptest::Misbehaviour::Status(404));
        Ref<LoadResult> result = New<LoadResult>();
        ASSERT_TRUE(Run(s_Manager->Start(true, result)));
        EXPECT_EQ(result->status, LoadResult::kFailed);
        EXPECT_FALSE(s_Manager->ready);
        // Without a local version file the folder does not pass for a complete set, so the next
        // run goes on downloading.
        EXPECT_FALSE(FileExists(m_Local + "set_3.version"));
        // The counter is a position in the manifest's list, not a number of downloads: four
        // bundles were fetched, and the other variant's entry at index 4 was passed over but still
        // counted.
        EXPECT_EQ(s_Manager->processedCount, 5);
        EXPECT_TRUE(s_Status.empty());

        server.ClearMisbehaviours();
        const size_t before = transport->Transfers().size();
        result = New<LoadResult>();
        // The same manager is started again on purpose, because the position is kept in the
        // object. The second run asks for the version again but not for the sizes file or the
        // manifest bundle.
        ASSERT_TRUE(Run(s_Manager->Start(true, result)));
        const std::vector<std::string> all = Fetched();
        EXPECT_EQ(std::vector<std::string>(all.begin() + (long)before, all.end()),
                  (std::vector<std::string>{ "set_3.version", "b_f.bundle", "b_f.bundle" + std::string(BundleManager::kCompanionSuffix) }));
        EXPECT_EQ(result->status, LoadResult::kSaved);
        EXPECT_EQ(ReadFileText(m_Local + "set_3.version"), "v1|2|3");
    }

    TEST_F(BundleUpdateTest, LoadModeZeroIsReadyAtOnceAndLocalModeLoadsFromTheFolder)
    {
        BundleManager::loadMode = 0;
        Ref<LoadResult> result = New<LoadResult>();
        ASSERT_TRUE(Run(s_Manager->Start(true, result)));
        EXPECT_EQ(result->status, LoadResult::kSaved);
        EXPECT_TRUE(s_Manager->ready);
        // Neither a host request nor a transfer was made, so ready was reported without any work
        // on bundles.
        EXPECT_EQ(s_HostCalls, 0);
        EXPECT_TRUE(transport->Transfers().empty());
        EXPECT_EQ(s_Status.size(), 1u);

        // Local: the set as a finished run left it; no download, no version test.
        BundleManager::loadMode = 1;
        s_UseLocal = true;
        // An empty table is valid, and the local run needs no sizes because it downloads nothing.
        Put(m_Local, BundleManager::kSizesFileName, "{}");
        Put(m_Local, "set_3.bundle", "manifest bundle");
        // Differs from the server's version, so a version test would have led to downloads, and
        // the empty transfer list below shows that there was none.
        Put(m_Local, "set_3.version", "an older version");
        s_Manager = NewManager();
        result = New<LoadResult>();
        ASSERT_TRUE(Run(s_Manager->Start(true, result)));
        EXPECT_TRUE(transport->Transfers().empty());
        EXPECT_EQ(result->status, LoadResult::kSaved);
        EXPECT_EQ(Utf8(s_Manager->versionText), "an older version");
        EXPECT_EQ(Loaded(), 5);
        // Asserted first because the next line dereferences the result. The last load is expected
        // to be b_f.bundle, the final name in the manifest.
        ASSERT_TRUE(Recorder().Last(kLoadFromFile).has_value());
        EXPECT_NE(Recorder().Last(kLoadFromFile)->args.find(m_Local + "b_f.bundle"), std::string::npos);
    }

    TEST_F(BundleUpdateTest, TheSizesFileIsAStrictTableAndAMissingSizeCountsAsZero)
    {
        const struct
        {
            const char* json;
            bool ok;
            int32_t size;  // of "a", when ok
        } cases[] = {
            { "{\"a\": 12, \"b\":0}", true, 12 },
            { " { \"\\u0061\" : 2147483647 } ", true, 2147483647 },
            { "{}", true, -1 },
            { "{\"a\": -1}", false, 0 },
            { "{\"a\": 1.5}", false, 0 },
            { "{\"a\": 2147483648}", false, 0 },
            { "{\"a\": 01}", false, 0 },
            { "{\"a\": \"12\"}", false, 0 },
            { "{\"a\": 1,}", false, 0 },
            { "{\"a\": {\"b\": 1}}", false, 0 },
            { "[1]", false, 0 },
            { "{\"a\": 1} x", false, 0 },
            { "", false, 0 },
        };
        for (const auto& c : cases)
        {
            Ref<BundleManager::SizeMap> sizes = New<BundleManager::SizeMap>();
            // The old entry shows that a rejected text leaves the map empty, neither keeping
            // earlier content nor the entries read before the error.
            sizes->set_Item(S("old"), 1);
            EXPECT_EQ(BundleManager::ParseSizes(S(c.json), sizes), c.ok) << c.json;
            if (!c.ok)
            {
                EXPECT_EQ(sizes->get_Count(), 0) << c.json;
            }
            else if (c.size >= 0)
            {
                EXPECT_EQ(sizes->get_Item(S("a")), c.size) << c.json;
            }
        }

        // What the tool writes reads back, escapes included.
        Ref<BundleManager::SizeMap> written = New<BundleManager::SizeMap>();
        ASSERT_TRUE(BundleManager::ParseSizes(S(bundle_sizes::BundleSizesJson({ { "a\"b\\c", 7 }, { "d", 0 } })), written));
        EXPECT_EQ(written->get_Item(S("a\"b\\c")), 7);
        EXPECT_EQ(written->get_Count(), 2);

        // In the flow: a rejected file is logged and every size counts as 0, logged.
        Put(m_Remote, BundleManager::kSizesFileName, "{\"set_3.bundle\": \"forty\"}");
        Ref<LoadResult> result = New<LoadResult>();
        ASSERT_TRUE(Run(s_Manager->Start(true, result)));
        EXPECT_EQ(Logged(2, "not a table of sizes"), 1);
        EXPECT_EQ(s_Manager->bundleSizes->get_Count(), 0);
        EXPECT_EQ(Logged(1, "no size listed for b_a.bundle"), 1);
        // Every size counted as 0, so nothing was subtracted, and the lines below show that the
        // bundles were still downloaded and loaded.
        EXPECT_EQ(BundleManager::remainingBytes, 0);
        EXPECT_EQ(result->status, LoadResult::kSaved);
        EXPECT_EQ(Loaded(), 5);
    }

    TEST_F(BundleUpdateTest, AManifestNameThatClimbsOutOfTheFolderWritesNothingThere)
    {
        // The bad name stands between two good ones, so the test also shows that the entry after
        // it is still handled. From the local folder, ../x would resolve to x directly under
        // m_Root, where the checks below look.
        SetNames({ "b_a.bundle", "../x", "b_b.bundle" });
        Ref<LoadResult> result = New<LoadResult>();
        ASSERT_TRUE(Run(s_Manager->Start(true, result)));
        EXPECT_FALSE(FileExists(m_Root + "/x"));
        EXPECT_FALSE(FileExists(m_Root + "/x" + BundleManager::kTemporarySuffix));
        EXPECT_EQ(Logged(2, "not a usable bundle name: ../x"), 1);
        const std::vector<std::string> fetched = Fetched();
        // The first three transfers are the set's own files. After them there is no request for
        // ../x or its companion.
        EXPECT_EQ(std::vector<std::string>(fetched.begin() + 3, fetched.end()), WithCompanions({ "b_a.bundle", "b_b.bundle" }));
        EXPECT_EQ(result->status, LoadResult::kSaved);
        EXPECT_EQ(Loaded(), 2);
    }
}

}  // namespace bundle_update_tests
