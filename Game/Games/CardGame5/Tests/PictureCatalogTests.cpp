// The picture catalogue against the loopback HTTP server: real PNG pictures, a temporary
// persistent data folder, the download chain stepped by the fake engine's coroutine driver.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/PictureCatalog.h"
#include "Game/Requests/Tests/Support/PngPicture.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/WebTransport/WebTransport.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace picture_catalog_tests
{

using namespace game_test;
using game::PictureCatalog;
using game::PictureEntry;
using game::PictureIndex;

namespace picture_catalog_test
{
    // Empty behaviour that only gives `BaseFun::coroutineRunner` a live script to point at. SetUp
    // adds one instance for each test, and the download chain is then stepped by the fake engine's
    // driver.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "PictureCatalogTestRunner", MorvaEngine::ManagedBehaviour)

    public:
        Runner() {}
    };
}

QUORAX_REGISTER(picture_catalog_test::Runner, "PictureCatalogTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using fake_engine::CoroutineDriver;
    using fake_engine::Recorder;
    constexpr const char* kCreateSprite = "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,"
                                          "System.Single,System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";
    std::vector<std::string> s_Lines;
    // Compares whole lines, so a caller has to know the complete text. The failed download test,
    // which knows only the start and end of its line, searches `s_Lines` itself.
    bool Logged(const std::string& line) { return std::find(s_Lines.begin(), s_Lines.end(), line) != s_Lines.end(); }
    Ref<System::String> S(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }

    class PictureCatalogTest : public GameTest
    {
    protected:
        // The order matters: the persistent data path is scripted before any catalogue exists, so
        // the instance a test creates finds this test's folder. Routes are added before the server
        // starts.
        void SetUp() override
        {
            GameTest::SetUp();
            char pattern[] = "/tmp/pictures-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            folder = pattern;
            Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(folder).GetObject());
            PictureCatalog::ResetForTests();
            CoroutineDriver::Install();
            // Pairs with the `false` in TearDown, which puts the driver's setting back for tests
            // that follow in the same process.
            CoroutineDriver::WaitForOperations(true);
            s_Lines.clear();
            // The lambda captures nothing, so the lines it collects live at namespace scope. They
            // are cleared just before, or a line from an earlier test could satisfy `Logged`.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_Lines.push_back(Utf8(text)); });
            // Bodies differ by name length and first letter: a.png is 10+5 by 20+97, so 15x117,
            // while b.png is 15x118 and b2.png 16x118.
            for (const char* name : { "a.png", "b.png", "b2.png", "c.png" })
                server.AddRoute(httptest::MakeRoute(std::string("/pictures/") + name, 200, Png(name), { { "Content-Type", "image/png" } }));
            // A routed 404 is still recorded as a request, so `Fetched` lists it although no
            // picture came back.
            server.AddRoute(httptest::MakeRoute("/pictures/gone.png", 404, "missing"));
            ASSERT_TRUE(server.Start());
            transport = std::make_unique<fake_engine::WebTransport>(true);
            game::BaseFun::coroutineRunner = AddScript<picture_catalog_test::Runner>("runner");
        }
        // Coroutines are stopped first, while the transport and the runner they use still exist.
        // The catalogue is reset so that the next test doesn't inherit an instance tied to this
        // folder, which is deleted afterwards.
        void TearDown() override
        {
            CoroutineDriver::StopAll();
            CoroutineDriver::WaitForOperations(false);
            game::LevelLog::sink = nullptr;
            transport.reset();
            game::BaseFun::coroutineRunner = nullptr;
            PictureCatalog::ResetForTests();
            std::filesystem::remove_all(folder);
            GameTest::TearDown();
        }
        // Each picture has its own size, so a file tells which picture it holds.
        static std::string Png(const std::string& name) { return PngPicture(10 + (uint32_t)name.size(), 20 + (uint32_t)name[0]); }
        // Joined without a separator, as in `CachePath`, so any slash has to come from the
        // catalogue's constants.
        std::string IndexPath() const { return folder + PictureCatalog::kIndexFileName; }
        std::string CachePath(const std::string& file) const { return folder + PictureCatalog::kCacheFolderName + file; }
        // An unreadable file gives the marker `<missing>` instead of an empty text, so a deleted
        // file and an empty one can't be confused in a comparison.
        static std::string ReadFile(const std::string& path)
        {
            std::ifstream in(path, std::ios::binary);
            if (!in)
                return "<missing>";
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        // Creates the parent folders on demand and replaces earlier content. The temporary stream
        // closes at the end of its statement, so the bytes are on disk before the catalogue looks
        // for them.
        static void WriteFile(const std::string& path, const std::string& text)
        {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path, std::ios::binary) << text;
        }
        // A catalogue whose cache already holds the index's files, as an earlier run left it.
        Ref<PictureCatalog> Cached(const std::string& index, const std::vector<std::string>& files)
        {
            // The index and files are written before `get_Instance`, so they are in place when the
            // catalogue is created. Each file holds a text such as "old a.png", which is no PNG,
            // so a later comparison shows whether it was downloaded again.
            WriteFile(IndexPath(), index);
            for (const std::string& file : files)
                WriteFile(CachePath(file), "old " + file);
            Ref<PictureCatalog> catalogue = PictureCatalog::get_Instance();
            catalogue->baseAddress = S(server.BaseUrl() + "/pictures/");
            return catalogue;
        }
        // Hands the reply over and lets the chain run to its end.
        void Reply(Ref<PictureCatalog> catalogue, const std::string& text)
        {
            catalogue->OnIndexReply(New<game::PackHead>(), S(text));
            // Each pass sleeps 2 ms of real time, so the loopback server can answer, then advances
            // the engine by 0.02 s. The 4000 passes bound the wait at roughly 8 seconds, so a
            // stuck chain fails the assertion below instead of hanging.
            for (int i = 0; i < 4000 && CoroutineDriver::Running() > 0; ++i)
            {
                usleep(2000);
                CoroutineDriver::Frame(0.02f);
            }
            // A fatal assertion returns only from this helper; the calling test carries on with
            // its own checks.
            ASSERT_EQ(CoroutineDriver::Running(), 0);
        }
        // Sorted, so the tests don't depend on download order. Duplicates are kept, so a picture
        // fetched twice would make the comparison fail.
        std::vector<std::string> Fetched()
        {
            std::vector<std::string> out;
            for (const httptest::Request& r : server.Requests())
                out.push_back(r.target);
            std::sort(out.begin(), out.end());
            return out;
        }
        static std::vector<std::string> Names(Ref<PictureCatalog> catalogue)
        {
            std::vector<std::string> out;
            Ref<Array<Ref<PictureEntry>>> entries = catalogue->GetEntries();
            for (int32_t i = 0; i < entries->get_Length(); ++i)
                out.push_back(Utf8(entries->at(i)->name) + ":" + Utf8(entries->at(i)->fileName) + ":" + Utf8(entries->at(i)->revision));
            return out;
        }

        std::string folder;
        httptest::HttpTestServer server;
        std::unique_ptr<fake_engine::WebTransport> transport;
    };

    TEST_F(PictureCatalogTest, IndexTextsParseOrAreRejected)
    {
        // The version ends at `^`, entries are separated by `*`, and an entry's fields by `_`:
        // name, file name, revision, width, height.
        Ref<PictureIndex> one = PictureCatalog::ParseIndex(S("v^a_a.png_3_100_50"));
        ASSERT_NE(one.Get(), nullptr);
        EXPECT_EQ(Utf8(one->version), "v");
        ASSERT_EQ(one->entries->get_Count(), 1);
        Ref<PictureEntry> a = one->entries->get_Item(0);
        EXPECT_EQ(Utf8(a->name) + "|" + Utf8(a->fileName) + "|" + Utf8(a->revision), "a|a.png|3");
        EXPECT_EQ(a->width, 100);
        EXPECT_EQ(a->height, 50);
        EXPECT_EQ(Utf8(one->ToText()), "v^a_a.png_3_100_50");

        // The sixth field, "more", is ignored and "wide" becomes 0, so writing the index back
        // gives the normalised text, not the one received.
        Ref<PictureIndex> loose = PictureCatalog::ParseIndex(S("v^a_a.png_3_wide_50_more*b_b.png_1_2_3"));
        ASSERT_NE(loose.Get(), nullptr);
        EXPECT_EQ(loose->entries->get_Item(0)->width, 0);  // not an integer
        EXPECT_EQ(Utf8(loose->ToText()), "v^a_a.png_3_0_50*b_b.png_1_2_3");

        // An index listing nothing reads back as written.
        Ref<PictureIndex> empty = New<PictureIndex>();
        empty->version = S("v7");
        EXPECT_EQ(Utf8(empty->ToText()), "v7^");
        Ref<PictureIndex> read = PictureCatalog::ParseIndex(empty->ToText());
        ASSERT_NE(read.Get(), nullptr);
        EXPECT_EQ(Utf8(read->version), "v7");
        EXPECT_EQ(read->entries->get_Count(), 0);

        // In turn: no `^`, a second `^`, an empty entry, and two texts whose entry has four fields
        // instead of five. One bad entry rejects the whole index.
        for (const char* bad : { "v", "v^a_a.png_3_1_1^x", "v^*", "v^a_a.png_3_1*", "v^a_a.png_3_1" })
        {
            SCOPED_TRACE(bad);
            EXPECT_EQ(PictureCatalog::ParseIndex(S(bad)).Get(), nullptr);
            EXPECT_TRUE(Logged(std::string(PictureCatalog::kBadIndex) + bad));
        }
        // A file name that is not one plain name inside the cache folder is left out.
        for (const char* file : { "../x.png", "/x.png", "sub/x.png", "sub\\x.png", ".hidden", "" })
        {
            SCOPED_TRACE(file);
            // The unusable entry comes first and a good one second, which shows that only the
            // former is dropped. With the empty name the text reads `x__1_1_1`, still five fields.
            Ref<PictureIndex> index = PictureCatalog::ParseIndex(S(std::string("v^x_") + file + "_1_1_1*a_a.png_1_1_1"));
            ASSERT_NE(index.Get(), nullptr);
            ASSERT_EQ(index->entries->get_Count(), 1);
            EXPECT_EQ(Utf8(index->entries->get_Item(0)->name), "a");
        }
        EXPECT_TRUE(Logged(std::string(PictureCatalog::kBadFileName) + "../x.png"));
    }

    TEST_F(PictureCatalogTest, AnIndexFileThatDoesNotReadGivesAnEmptyCatalogue)
    {
        // Three routes to an empty catalogue: a text that is rejected, a valid index listing
        // nothing, and an index whose single entry is dropped for its file name.
        for (const char* text : { "garbage", "v^", "v^a_../../etc_1_1_1" })
        {
            SCOPED_TRACE(text);
            // `get_Instance` hands out a shared object, so without a reset the second text would
            // be checked against the catalogue made from the first.
            PictureCatalog::ResetForTests();
            WriteFile(IndexPath(), text);
            Ref<PictureCatalog> catalogue = PictureCatalog::get_Instance();
            EXPECT_EQ(catalogue->GetEntries()->get_Length(), 0);
        }
        PictureCatalog::ResetForTests();
        std::filesystem::remove(IndexPath());
        Ref<PictureCatalog> fresh = PictureCatalog::get_Instance();
        // With no index file the version stays null, unlike an index that parsed and lists no
        // entries.
        EXPECT_EQ(fresh->localIndex->version.Get(), nullptr);
        EXPECT_EQ(fresh->GetEntries()->get_Length(), 0);
        EXPECT_EQ(Utf8(fresh->cacheFolder), folder + PictureCatalog::kCacheFolderName);
    }

    TEST_F(PictureCatalogTest, TheSameRevisionsFetchAndWriteNothing)
    {
        const std::string index = "v1^a_a.png_1_10_10*b_b.png_2_10_10";
        Ref<PictureCatalog> catalogue = Cached(index, { "a.png", "b.png" });
        // Same version and revisions, but the entries are swapped. The file still holding the old
        // order proves that it wasn't rewritten.
        Reply(catalogue, "v1^b_b.png_2_10_10*a_a.png_1_10_10");
        EXPECT_TRUE(Fetched().empty());
        EXPECT_EQ(ReadFile(IndexPath()), index);
        EXPECT_EQ(ReadFile(CachePath("a.png")), "old a.png");
        // The kept entries are the server's objects now.
        EXPECT_TRUE(catalogue->serverIndex->entries->Contains(catalogue->localIndex->entries->get_Item(0)));
    }

    TEST_F(PictureCatalogTest, ANewVersionFetchesEveryPicture)
    {
        Ref<PictureCatalog> catalogue = Cached("v1^a_a.png_1_10_10*b_b.png_2_10_10", { "a.png", "b.png" });
        // The revisions of a and b are unchanged; the step from v1 to v2 alone makes them download
        // again, along with the new c.
        Reply(catalogue, "v2^a_a.png_1_10_10*b_b.png_2_10_10*c_c.png_1_5_5");
        EXPECT_EQ(Fetched(), (std::vector<std::string>{ "/pictures/a.png", "/pictures/b.png", "/pictures/c.png" }));
        for (const char* file : { "a.png", "b.png", "c.png" })
            EXPECT_EQ(ReadFile(CachePath(file)), Png(file)) << file;
        EXPECT_EQ(ReadFile(IndexPath()), "v2^a_a.png_1_10_10*b_b.png_2_10_10*c_c.png_1_5_5");
    }

    TEST_F(PictureCatalogTest, ARenamedOrDroppedPictureLosesItsOldFileAfterACleanChain)
    {
        Ref<PictureCatalog> catalogue = Cached("v1^a_a.png_1_10_10*b_b.png_1_10_10*z_z.png_1_10_10", { "a.png", "b.png", "z.png" });
        // The version stays v1, so entries are compared singly: a matches and is kept, b has a new
        // revision and file name, and z is gone.
        Reply(catalogue, "v1^a_a.png_1_10_10*b_b2.png_2_10_10");
        EXPECT_EQ(Fetched(), (std::vector<std::string>{ "/pictures/b2.png" }));
        EXPECT_EQ(ReadFile(CachePath("b2.png")), Png("b2.png"));
        EXPECT_EQ(ReadFile(CachePath("b.png")), "<missing>");
        EXPECT_EQ(ReadFile(CachePath("z.png")), "<missing>");  // no longer listed
        EXPECT_EQ(ReadFile(CachePath("a.png")), "old a.png");
        EXPECT_EQ(ReadFile(IndexPath()), "v1^a_a.png_1_10_10*b_b2.png_2_10_10");
        EXPECT_EQ(Names(catalogue), (std::vector<std::string>{ "a:a.png:1", "b:b2.png:2" }));
        // The log line carries the entry's name, "z", not its file name.
        EXPECT_TRUE(Logged(std::string(PictureCatalog::kStaleDeleted) + "z"));
    }

    TEST_F(PictureCatalogTest, AFailedDownloadLeavesTheIndexFileAndTheStaleFiles)
    {
        const std::string index = "v1^a_a.png_1_10_10*z_z.png_1_10_10";
        Ref<PictureCatalog> catalogue = Cached(index, { "a.png", "z.png" });
        // The new version asks for both pictures, and gone.png answers 404. One failure is enough
        // to hold back the index write and the deletion of z.png.
        Reply(catalogue, "v2^g_gone.png_1_10_10*c_c.png_1_10_10");
        EXPECT_EQ(Fetched(), (std::vector<std::string>{ "/pictures/c.png", "/pictures/gone.png" }));
        EXPECT_EQ(ReadFile(CachePath("c.png")), Png("c.png"));  // the rest still came
        EXPECT_EQ(ReadFile(CachePath("z.png")), "old z.png");
        // The file still says v1, so a later run would again differ from a server at v2 and fetch
        // the pictures.
        EXPECT_EQ(ReadFile(IndexPath()), index);
        const std::string address = std::string(PictureCatalog::kDownloadAddress) + server.BaseUrl() + "/pictures/gone.png";
        EXPECT_TRUE(std::any_of(s_Lines.begin(), s_Lines.end(), [&](const std::string& line) {
            // The text between prefix and address isn't fixed here, so only the two ends are
            // compared. The size check comes first because the subtraction below is unsigned and
            // would wrap on a shorter line.
            return line.rfind(PictureCatalog::kDownloadFailed, 0) == 0 && line.size() > address.size() &&
                   line.compare(line.size() - address.size(), address.size(), address) == 0;
        }));
    }

    TEST_F(PictureCatalogTest, RepliesThatFailOrDoNotReadChangeNothing)
    {
        const std::string index = "v1^a_a.png_1_10_10";
        Ref<PictureCatalog> catalogue = Cached(index, { "a.png" });
        // Three refusals: no head, the failure text in place of an index, and an index whose last
        // entry "d" has too few fields. They go straight to `OnIndexReply`, so the zero running
        // coroutines below show that no chain was started.
        catalogue->OnIndexReply(nullptr, S("v2^c_c.png_1_1_1"));
        catalogue->OnIndexReply(New<game::PackHead>(), S(game::HttpApi::kFailureText));
        catalogue->OnIndexReply(New<game::PackHead>(), S("v2^c_c.png_1_1_1*d"));
        EXPECT_EQ(CoroutineDriver::Running(), 0);
        EXPECT_EQ(catalogue->serverIndex.Get(), nullptr);
        EXPECT_EQ(Names(catalogue), (std::vector<std::string>{ "a:a.png:1" }));
    }

    TEST_F(PictureCatalogTest, ASpriteTakesThePicturesSizeAndIsMadeOnce)
    {
        WriteFile(CachePath("c.png"), PngPicture(48, 32));
        // The index claims 100x50 while the file is 48x32, so the two sources of a size can be
        // told apart. The empty list keeps `Cached` from overwriting the real PNG.
        Ref<PictureCatalog> catalogue = Cached("v1^c_c.png_1_100_50", {});
        Ref<MorvaEngine::Sprite> made = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "pic"));
        Recorder().SetObjectResult(kCreateSprite, made.GetObject());
        EXPECT_EQ(catalogue->GetSprite(S("c")).Get(), made.Get());
        // The rectangle is 0, 0, 48, 32, taken from the decoded picture, followed by a centred
        // pivot and 100 pixels per unit. The index's size shows up only in the log line checked
        // next.
        EXPECT_EQ("<Texture2D>, 0, 0, 48, 32, 0.5, 0.5, 100, 0, 1, 0, 0, 0, 0", Recorder().Last(kCreateSprite)->args);
        EXPECT_TRUE(Logged(std::string(PictureCatalog::kPictureSize) + "100 x 50"));
        EXPECT_EQ(catalogue->GetSprite(S("c")).Get(), made.Get());
        // Still one creation after two calls, so the second sprite came from the catalogue's own
        // store.
        EXPECT_EQ(Recorder().Count(kCreateSprite), 1u);
        EXPECT_EQ(catalogue->GetSprite(S("nobody")).Get(), nullptr);
        EXPECT_TRUE(Logged(std::string(PictureCatalog::kNoEntry) + "nobody"));
    }
}
}
