// The folder archive: packing and unpacking trees (empty, nested, a folder named like its
// parent), the block format as plain zlib raw deflate reads and writes it, the progress, and
// hand-made archives that try to write outside their folder or claim impossible lengths.
#include "Game/Tests/GameTestSupport.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/UI/FolderArchive.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace folder_archive_tests
{

namespace archive_test
{
    // A component with no behaviour of its own, used as FolderArchive::Host. Unpacking raises
    // without a host, as the last test shows.
    class Host final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Host, "", "FolderArchiveTestHost", MorvaEngine::ManagedBehaviour)

    public:
        Host() {}
    };
}

QUORAX_REGISTER(archive_test::Host, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    namespace fs = std::filesystem;
    using namespace game_test;
    using fake_engine::CoroutineDriver;
    using game::FolderArchive;

    // Collects the texts logged at level 2. It lies outside the fixture because the log sink
    // captures nothing.
    std::vector<std::string> s_Errors;

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    const std::string kSuffix = game::deployment::kArchiveSuffix;

    // Creates the missing parent folders first and writes in binary mode, so the bytes land on
    // disk unchanged.
    void WriteText(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string ReadText(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Every regular file below root, as paths relative to it.
    std::vector<std::string> FilesBelow(const fs::path& root)
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), root).string());
        // Directory iteration has no fixed order, so the list is sorted before it is compared.
        // Empty folders do not appear in it and need a check of their own.
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string RawDeflate(const std::string& data)
    {
        z_stream z{};
        // Negative window bits select raw deflate, with no zlib header or checksum, over a 32 KB
        // window. RawInflate must use the same setting.
        EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // The bound leaves room for the worst case, so a single deflate call with Z_FINISH can end
        // the stream; the string is cut to the real size afterwards.
        std::string out(deflateBound(&z, data.size()) + 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }
    std::string RawInflate(const std::string& data)
    {
        z_stream z{};
        EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
        std::string out;
        char buffer[4096];
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        int result = Z_OK;
        // Each round drains up to 4096 bytes. Data that is cut short makes inflate return
        // something other than Z_OK, which ends the loop and fails the check after it.
        while (result == Z_OK)
        {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof(buffer);
            result = inflate(&z, Z_NO_FLUSH);
            // The output is appended before the result is tested, because the call that returns
            // Z_STREAM_END can still deliver the last bytes.
            out.append(buffer, sizeof(buffer) - z.avail_out);
        }
        EXPECT_EQ(result, Z_STREAM_END);
        inflateEnd(&z);
        return out;
    }
    // Writes a block length as eight bytes, lowest first: 1000 is 0x3E8 and gives E8 03 and six
    // zeros. The unsigned cast lets a negative length through as its two's complement, so -5
    // becomes FB followed by seven FF.
    std::string Length(int64_t length)
    {
        std::string bytes(8, '\0');
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<char>(static_cast<uint64_t>(length) >> (8 * i));
        return bytes;
    }
    // The length in front counts the compressed bytes, not the original ones.
    std::string Block(const std::string& data) { return Length(static_cast<int64_t>(RawDeflate(data).size())) + RawDeflate(data); }
    // The blocks of an archive, inflated by zlib itself.
    std::vector<std::string> Blocks(const std::string& archive)
    {
        std::vector<std::string> blocks;
        size_t at = 0;
        // Runs only while a whole length prefix is left; shorter leftovers are caught by the check
        // after the loop.
        while (at + 8 <= archive.size())
        {
            // Each byte goes through an unsigned type before it is shifted, or a byte of 0x80 and
            // above could be sign-extended and spoil the higher bits.
            uint64_t length = 0;
            for (int i = 0; i < 8; ++i)
                length |= static_cast<uint64_t>(static_cast<uint8_t>(archive[at + i])) << (8 * i);
            at += 8;
            blocks.push_back(RawInflate(archive.substr(at, length)));
            at += length;
        }
        // substr silently shortens a block that runs past the end, so this check is what notices a
        // cut archive or stray bytes after the last block.
        EXPECT_EQ(at, archive.size());
        return blocks;
    }

    class FolderArchiveTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            CoroutineDriver::Install();
            s_Errors.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                if (level == 2)
                    s_Errors.push_back(Utf8(text));
            });
            FolderArchive::Host = AddScript<archive_test::Host>("archive host");
            // The process id keeps test runs that go on at the same time out of each other's
            // folder, and remove_all clears what an earlier run with the same id may have left.
            m_Root = fs::path(::testing::TempDir()) / ("folder_archive_" + std::to_string(getpid()));
            fs::remove_all(m_Root);
            fs::create_directories(m_Root);
        }
        void TearDown() override
        {
            // Coroutines stop first, so none of them is still working on the host or the folder
            // when these are taken away below.
            CoroutineDriver::StopAll();
            FolderArchive::Host = nullptr;
            // The limit is static and one test lowers it, so it is put back for whichever test
            // runs next.
            FolderArchive::InflateLimit = FolderArchive::kDefaultInflateLimit;
            game::LevelLog::sink = nullptr;
            fs::remove_all(m_Root);
            GameTest::TearDown();
        }
        // Runs the unpack to its end a frame at a time; the progress seen after each frame.
        std::vector<float> RunUnpack(const fs::path& archive)
        {
            Ref<System::Collections::IEnumerator> unpack = FolderArchive::Unpack(S(archive.string()));
            std::vector<float> progress;
            // The guard ends an unpack that would never finish after 10000 frames, so the checks
            // fail and the run does not hang.
            for (int guard = 0; guard < 10000 && unpack->MoveNext(); ++guard)
            {
                // MoveNext advances the unpack itself, and the driver's frame advances the
                // coroutines that run beside it, so the two must go in step for the progress to
                // move.
                CoroutineDriver::Frame(0.02f);
                progress.push_back(FolderArchive::Progress);
            }
            // One more frame after the end lets the watcher set the final progress. That value is
            // not in the returned list; tests read it from FolderArchive::Progress.
            CoroutineDriver::Frame(0.02f);
            return progress;
        }
        fs::path m_Root;
    };

    TEST_F(FolderArchiveTest, EmptyFolderPacksToTheTreeAlone)
    {
        const fs::path folder = m_Root / "F";
        fs::create_directories(folder);
        FolderArchive::Pack(S(folder.string()));
        const fs::path archive = folder / ("F" + kSuffix);
        ASSERT_TRUE(fs::exists(archive));
        const std::vector<std::string> blocks = Blocks(ReadText(archive));
        // Only the block with the folder tree exists, because each file adds one block and there
        // are no files. The archive lies inside the folder it packs and must not list itself.
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_NE(blocks[0].find("\"DirName\":\"F\""), std::string::npos) << blocks[0];

        RunUnpack(archive);
        // Unpacking next to the archive adds nothing for an empty tree.
        EXPECT_EQ(FilesBelow(folder), std::vector<std::string>{ "F" + kSuffix });
        EXPECT_TRUE(s_Errors.empty());
    }

    TEST_F(FolderArchiveTest, TreeRoundTripsIntoTheArchivesFolder)
    {
        const fs::path folder = m_Root / "F";
        // 70000 bytes are more than the 32 KB window of deflate and the 4 KB buffer of RawInflate,
        // so the data crosses both. The pattern also leaves the text range: index 1 gives 7919 >>
        // 3 = 989, stored as byte 0xDD.
        std::string binary;
        for (int i = 0; i < 70000; ++i)
            binary += static_cast<char>((i * 7919) >> 3);
        WriteText(folder / "a.txt", "alpha");
        WriteText(folder / "b.bin", binary);
        WriteText(folder / "sub" / "c.txt", "gamma");
        WriteText(folder / "sub" / "deeper" / "d.txt", "");
        // An empty folder has no block and lives only in the tree, so its return after unpacking
        // shows that the tree's folders are created as well.
        fs::create_directories(folder / "empty");
        // A trailing slash must not change the archive's name, which comes from the last folder of
        // the path.
        FolderArchive::Pack(S(folder.string() + "/"));
        FolderArchive::Pack(S(folder.string()));  // again: the first archive is no part of the second

        const fs::path archive = folder / ("F" + kSuffix);
        // Block order: the root's files, then each subfolder depth first.
        const std::vector<std::string> blocks = Blocks(ReadText(archive));
        // The tree and four files make five blocks. The empty d.txt still has its own, or the
        // blocks after such a file would be matched to the wrong names.
        ASSERT_EQ(blocks.size(), 5u);
        EXPECT_EQ(blocks[1], "alpha");
        EXPECT_EQ(blocks[2], binary);
        EXPECT_EQ(blocks[3], "gamma");
        EXPECT_EQ(blocks[4], "");

        // Unpacking in a folder with another name shows that the content goes straight below the
        // archive's folder: the root's name F in the tree creates no folder G/F.
        const fs::path other = m_Root / "G";
        fs::create_directories(other);
        fs::copy_file(archive, other / ("F" + kSuffix));
        const std::vector<float> progress = RunUnpack(other / ("F" + kSuffix));
        EXPECT_EQ(FilesBelow(other), (std::vector<std::string>{ "F" + kSuffix, "a.txt", "b.bin", "sub/c.txt", "sub/deeper/d.txt" }));
        EXPECT_EQ(ReadText(other / "b.bin"), binary);
        EXPECT_EQ(ReadText(other / "sub" / "c.txt"), "gamma");
        // The file list cannot show an empty folder, so it is checked by itself.
        EXPECT_TRUE(fs::is_directory(other / "empty"));
        // Below 1, rising, until the watcher sees the archive read to its end.
        ASSERT_GE(progress.size(), 3u);
        // Halfway through the frames the progress must still be below 1, so it cannot have jumped
        // to the end at the start.
        EXPECT_LT(progress[progress.size() / 2], 1.0f);
        for (size_t i = 1; i < progress.size(); ++i)
            EXPECT_GE(progress[i], progress[i - 1]) << i;
        // Read after the extra frame that RunUnpack gives the watcher.
        EXPECT_EQ(FolderArchive::Progress, 1.0f);
        EXPECT_TRUE(s_Errors.empty());
    }

    TEST_F(FolderArchiveTest, FolderNamedLikeItsParentPacksLikeAnyOther)
    {
        // The packed folder a lies in a folder a and holds a third a, so finding relative paths by
        // searching for the folder's name would hit the wrong level.
        const fs::path folder = m_Root / "a" / "a";
        WriteText(folder / "x.txt", "x");
        WriteText(folder / "a" / "y.txt", "y");
        FolderArchive::Pack(S(folder.string()));
        const std::vector<std::string> blocks = Blocks(ReadText(folder / ("a" + kSuffix)));
        // The tree, then x.txt of the folder itself, then y.txt one level down.
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks[1], "x");
        EXPECT_EQ(blocks[2], "y");
    }

    TEST_F(FolderArchiveTest, ZlibMadeBlocksUnpack)
    {
        const fs::path folder = m_Root / "Z";
        fs::create_directories(folder);
        // The subfolder leaves out its SubDirs field, which must read as having none.
        const std::string tree = R"({"DirName":"Z","Files":["one.txt"],"SubDirs":[{"DirName":"s","Files":["two.txt"]}]})";
        // These blocks come from zlib and not from Pack, so the test ties the reader to the format
        // itself and not to the project's own writer. Their order must follow the tree: the root's
        // file, then the subfolder's.
        WriteText(folder / "Z.farc", Block(tree) + Block("first") + Block("second"));
        RunUnpack(folder / "Z.farc");
        EXPECT_EQ(ReadText(folder / "one.txt"), "first");
        EXPECT_EQ(ReadText(folder / "s" / "two.txt"), "second");
        EXPECT_TRUE(s_Errors.empty());
    }

    TEST_F(FolderArchiveTest, HostileArchivesWriteNothingOutsideTheirFolder)
    {
        // The target of the absolute name lies directly in the test's root, above the folders of
        // all cases, so it is looked for separately from the file lists.
        const std::string outside = (m_Root / "outside.txt").string();
        struct Case
        {
            const char* name;
            std::string archive;
            std::vector<std::string> written;  // below the destination, besides the archive
        };
        // Builds the first block with a root folder D. The files and subfolders are passed as JSON
        // text, so a case can put in names that Pack would not produce.
        auto tree = [](const std::string& files, const std::string& subs = "[]") {
            return Block(R"({"DirName":"D","Files":)" + files + R"(,"SubDirs":)" + subs + "}");
        };
        // 5000 bytes exceed the inflate limit of 1000 that the loop sets.
        const std::string big(5000, 'z');
        // A refused name costs only its own block: the block is skipped and ok.txt still gets its
        // own content. A bad length, undecodable data or too much output ends the unpack, so
        // later.txt never appears, though the file being written at that moment may remain. A tree
        // that cannot be read writes nothing.
        const Case cases[] = {
            { "parent name", tree(R"(["../outside.txt","ok.txt"])") + Block("evil") + Block("fine"), { "ok.txt" } },
            { "absolute name", tree("[\"" + outside + "\",\"ok.txt\"]") + Block("evil") + Block("fine"), { "ok.txt" } },
            { "separator, dot, empty, NUL", tree(R"(["s/x.txt",".","","n\u0000x","ok.txt"])") + Block("1") + Block("2") + Block("3") + Block("4") + Block("fine"), { "ok.txt" } },
            { "parent folder", tree(R"(["ok.txt"])", R"([{"DirName":"..","Files":["outside.txt"]},{"DirName":"s","Files":["in.txt"]}])") + Block("fine") + Block("evil") + Block("inside"), { "ok.txt", "s/in.txt" } },
            { "negative length", tree(R"(["ok.txt","later.txt"])") + Block("fine") + Length(-5) + RawDeflate("x"), { "ok.txt" } },
            { "length past the end", tree(R"(["ok.txt","later.txt"])") + Block("fine") + Length(1000) + RawDeflate("x"), { "ok.txt" } },
            { "cut length", tree(R"(["ok.txt"])") + std::string("\x05\x00", 2), {} },
            { "past the inflate limit", tree(R"(["ok.txt","big.txt","later.txt"])") + Block("fine") + Block(big) + Block("x"), { "big.txt", "ok.txt" } },
            { "not deflate data", tree(R"(["bad.txt","later.txt"])") + Length(4) + "\xff\xff\xff\xff" + Block("x"), { "bad.txt" } },
            { "the archive's own name", tree(R"(["D.farc","ok.txt"])") + Block("evil") + Block("fine"), { "ok.txt" } },
            { "tree of the wrong shape", Block(R"({"DirName":"D","Files":5})"), {} },
            { "tree not JSON", Block("not json"), {} },
        };
        int index = 0;
        for (const Case& c : cases)
        {
            // Each case must log an error of its own, so those of the case before are dropped.
            s_Errors.clear();
            // The numbered folder separates the cases, while the inner one is D throughout, to
            // match the tree's root name and D.farc.
            const fs::path folder = m_Root / ("case" + std::to_string(index++)) / "D";
            fs::create_directories(folder);
            WriteText(folder / "D.farc", c.archive);
            FolderArchive::InflateLimit = 1000;
            RunUnpack(folder / "D.farc");
            std::vector<std::string> expected = c.written;
            expected.push_back("D.farc");
            std::sort(expected.begin(), expected.end());
            // The listing starts one level above the destination, so a file written through "../"
            // would show up in it. The common prefix D/ leaves the sorted order as it is.
            EXPECT_EQ(FilesBelow(folder.parent_path()), [&] {
                std::vector<std::string> below;
                for (const std::string& e : expected)
                    below.push_back("D/" + e);
                return below;
            }()) << c.name;
            EXPECT_FALSE(fs::exists(outside)) << c.name;
            EXPECT_EQ(ReadText(folder / "D.farc"), c.archive) << c.name;  // never written over
            EXPECT_FALSE(s_Errors.empty()) << c.name;
            // Not every case writes ok.txt. Where it exists, its content proves that the skipped
            // blocks were counted correctly: one block off and it would hold "evil" or another
            // neighbour's text.
            if (fs::exists(folder / "ok.txt"))
            {
                EXPECT_EQ(ReadText(folder / "ok.txt"), "fine") << c.name;
            }
        }
    }

    TEST_F(FolderArchiveTest, MissingArchiveOrHostRaises)
    {
        // The whole run is inside the check, so it does not matter whether the call or the first
        // step raises.
        EXPECT_THROW(RunUnpack(m_Root / "none.farc"), QuoraxExceptionWrapper);
        const fs::path folder = m_Root / "H";
        fs::create_directories(folder);
        // The archive is packed properly while the host is still set, so the missing host is the
        // only reason left for the exception.
        FolderArchive::Pack(S(folder.string()));
        FolderArchive::Host = nullptr;
        EXPECT_THROW(RunUnpack(folder / ("H" + kSuffix)), QuoraxExceptionWrapper);
    }
}

}  // namespace folder_archive_tests
