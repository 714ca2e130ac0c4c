// The game's host operations over a scratch folder and the asset loader, and the UI
// framework's one-time set-up.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/UI/GameHostHandler.h"
#include "Game/UI/UiFramework.h"
#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/Compression/GZipStream.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"

using namespace game_test;
using game::BaseFun;
using game::GameHostHandler;
using game::LoadResult;
using ObjectArray = Ref<Array<Ref<System::Object>>>;

namespace
{
    using fake_engine::Recorder;
    // The load test scripts the text asset's answers under these signatures, so the asset's own
    // getters supply the content the host reads.
    constexpr const char* kGetBytes = "MorvaEngine.TextAsset::get_bytes()";
    constexpr const char* kGetText = "MorvaEngine.TextAsset::get_text()";

    // Goes through a C string, so text after a zero byte is lost; content with zeros has to be
    // built with Bytes.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    // Copies by the string's size and not up to a terminator, so "ab\0c" given as four characters
    // stays four bytes.
    Ref<Array<uint8_t>> Bytes(const std::string& text)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New((int32_t)text.size());
        memcpy(bytes->data(), text.data(), text.size());
        return bytes;
    }
    std::string Text(const Ref<Array<uint8_t>>& bytes) { return std::string(reinterpret_cast<const char*>(bytes->data()), (size_t)bytes->get_Length()); }
    // Reads with the standard library instead of the host, so a check on a written file does not
    // lean on the host's own read operation. A file that cannot be opened gives an empty string,
    // the same as an empty file.
    std::string Raw(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    template<class... A>
    ObjectArray Args(A... values)
    {
        // One slot for each value, so Args() gives an array of length zero and not null. The comma
        // fold below runs from left to right, which keeps the values in the order the operation
        // reads them.
        ObjectArray out = Array<Ref<System::Object>>::New((int32_t)sizeof...(A));
        int32_t i = 0;
        ((out->at(i++) = values), ...);
        return out;
    }
    // Each host test enters here with an operation number and a boxed argument list; the third
    // argument stays null throughout.
    Ref<System::Object> Host(int32_t operation, ObjectArray arguments) { return GameHostHandler::HandleRequest(operation, arguments, nullptr); }

    // Gives each test a new folder of its own, so files left by one test cannot satisfy or upset
    // another.
    class HostTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // mkdtemp writes the chosen name over the X characters, so this has to be a writable
            // array and not a pointer to a literal.
            char pattern[] = "/tmp/morva-host-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
        }
        void TearDown() override
        {
            // The loader is static and would outlive the test that set it.
            game::BundleManager::resourceLoader = nullptr;
            // The recursive removal takes whatever the test left, folders included; the quotes
            // keep the path one word for the shell.
            std::string command = "rm -rf '" + m_Folder + "'";
            EXPECT_EQ(system(command.c_str()), 0);
            GameTest::TearDown();
        }
        std::string Path(const char* name) const { return m_Folder + "/" + name; }
        std::string m_Folder;
    };

    TEST_F(HostTest, APackagedTextAssetLoadsAsBytesTextOrARewoundStream)
    {
        // Static because the loader's lambda below has no captures and can only reach variables
        // with static storage.
        static Ref<MorvaEngine::Object> s_Asset;
        s_Asset = Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::TextAsset>(), "rules"));
        game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
            // The requests ask for "Tables/Rules.bytes" while only the lower-case name is
            // answered, so a hit shows that the name was lowered before the loader saw it.
            return Utf8(name) == "tables/rules.bytes" ? s_Asset : Ref<MorvaEngine::Object>();
        });
        // The explicit length 4 keeps the zero and the c; built from the literal alone the string
        // would end after "ab".
        Recorder().SetObjectResult(kGetBytes, Bytes(std::string("ab\0c", 4)).GetObject());
        Recorder().SetObjectResult(kGetText, S("ab").GetObject());
        // The boxed number picks the form of the result: 0 fills bytes, 1 fills text and 2 fills
        // stream.
        Ref<LoadResult> bytes = Cast<LoadResult>(Host(BaseFun::kOpLoadFile, Args(S("Tables/Rules.bytes"), Box(0))));
        EXPECT_EQ(bytes->status, LoadResult::kDone);
        EXPECT_EQ(bytes->bytes->get_Length(), 4);  // zeros included
        Ref<LoadResult> text = Cast<LoadResult>(Host(BaseFun::kOpLoadFile, Args(S("Tables/Rules.bytes"), Box(1))));
        EXPECT_EQ(Utf8(text->text), "ab");
        Ref<LoadResult> stream = Cast<LoadResult>(Host(BaseFun::kOpLoadFile, Args(S("Tables/Rules.bytes"), Box(2))));
        ASSERT_NE(stream->stream.Get(), nullptr);
        // At position 0 of 4 a caller can read the whole asset without seeking first.
        EXPECT_EQ(stream->stream->get_Position(), 0);
        EXPECT_EQ(stream->stream->get_Length(), 4);
        // The loader answers null for this name. The host still returns a result object, with the
        // failed status and no bytes, so callers test the status and not the result.
        Ref<LoadResult> missing = Cast<LoadResult>(Host(BaseFun::kOpLoadFile, Args(S("tables/none.bytes"), Box(0))));
        EXPECT_EQ(missing->status, LoadResult::kFailed);
        EXPECT_EQ(missing->bytes.Get(), nullptr);
        // Drops the reference, which the static would otherwise hold beyond the test.
        s_Asset = nullptr;
    }

    TEST_F(HostTest, FilesAreWrittenReadAndDeletedWithTheirFolders)
    {
        // A write reports success by a result that is not null; the failed write further down
        // gives null.
        ASSERT_NE(Host(BaseFun::kOpWriteBytes, Args(S(Path("a.bin")), Bytes("xyz"))).Get(), nullptr);
        EXPECT_EQ(Raw(Path("a.bin")), "xyz");
        ASSERT_NE(Host(BaseFun::kOpWriteFile, Args(S(Path("b.txt")), S("h\xC3\xA9"))).Get(), nullptr);
        // Comparing the whole file shows UTF-8 without a byte order mark: one byte for h and two
        // for the accented letter.
        EXPECT_EQ(Raw(Path("b.txt")), "h\xC3\xA9");
        // The folders no/such do not exist; the write neither creates them nor raises.
        EXPECT_EQ(Host(BaseFun::kOpWriteFile, Args(S(Path("no/such/c.txt")), S("x"))).Get(), nullptr);  // a failed write

        Ref<LoadResult> bytes = Cast<LoadResult>(Host(BaseFun::kOpReadFile, Args(S(Path("a.bin")), Box(0))));
        EXPECT_EQ(bytes->status, LoadResult::kDone);
        EXPECT_EQ(Text(bytes->bytes), "xyz");
        EXPECT_EQ(Utf8(Cast<LoadResult>(Host(BaseFun::kOpReadFile, Args(S(Path("b.txt")), Box(1))))->text), "h\xC3\xA9");
        Ref<LoadResult> stream = Cast<LoadResult>(Host(BaseFun::kOpReadFile, Args(S(Path("a.bin")), Box(2))));
        ASSERT_NE(stream->stream.Get(), nullptr);
        EXPECT_EQ(stream->stream->get_Length(), 3);
        // Closes the file before the test deletes it below.
        stream->stream->Dispose();
        // A missing file is reported in two ways: form 0 returns a failed result, while form 2,
        // the stream, raises. Callers of the stream form need a handler.
        EXPECT_EQ(Cast<LoadResult>(Host(BaseFun::kOpReadFile, Args(S(Path("gone")), Box(0))))->status, LoadResult::kFailed);
        EXPECT_TRUE(Raises<System::IO::FileNotFoundException>([&] { Host(BaseFun::kOpReadFile, Args(S(Path("gone")), Box(2))); }));

        System::IO::Directory::CreateDirectory(S(Path("dir/inner")));
        Host(BaseFun::kOpWriteFile, Args(S(Path("dir/inner/d.txt")), S("x")));
        // The same operation deletes a single file or a folder with everything below it, here dir,
        // dir/inner and d.txt.
        Host(BaseFun::kOpDeleteFile, Args(S(Path("dir"))));
        EXPECT_FALSE(System::IO::Directory::Exists(S(Path("dir"))));
        Host(BaseFun::kOpDeleteFile, Args(S(Path("a.bin"))));
        EXPECT_FALSE(System::IO::File::Exists(S(Path("a.bin"))));
    }

    TEST_F(HostTest, AJsonRecordLoadsByItsTypeAndAnUnreadableFileGivesNull)
    {
        Host(BaseFun::kOpWriteFile, Args(S(Path("head.json")), S(R"({"MsgId":30001})")));
        Host(BaseFun::kOpWriteFile, Args(S(Path("broken.json")), S(R"({"MsgId":)")));
        Host(BaseFun::kOpWriteFile, Args(S(Path("empty.json")), S("")));
        // The record's type travels as an argument; without it even a good file gives null, as the
        // last check shows.
        Ref<System::Type> type = TypeOf<game::MsgHead>();
        Ref<game::MsgHead> head = As<game::MsgHead>(Host(BaseFun::kOpLoadObject, Args(S(Path("head.json")), type)));
        ASSERT_NE(head.Get(), nullptr);
        EXPECT_EQ(head->MsgId, 30001);
        // Cut-off JSON, an empty file and a missing file end alike in null, with no exception for
        // the caller to handle.
        for (const char* name : { "broken.json", "empty.json", "gone.json" })
            EXPECT_EQ(Host(BaseFun::kOpLoadObject, Args(S(Path(name)), type)).Get(), nullptr) << name;
        EXPECT_EQ(Host(BaseFun::kOpLoadObject, Args(S(Path("head.json")), Ref<System::Object>())).Get(), nullptr);  // no type
    }

    TEST_F(HostTest, StreamsCompressAndDecompressThroughTheSharedBuffer)
    {
        // Five thousand equal letters compress well, so the packed length is sure to be below
        // 5000.
        const std::string text(5000, 'q');
        Ref<System::IO::MemoryStream> source = New<System::IO::MemoryStream>(Bytes(text));
        Ref<System::IO::MemoryStream> packed = New<System::IO::MemoryStream>();
        Host(BaseFun::kOpCompressStream, Args(source, packed));
        EXPECT_LT(packed->get_Length(), 5000);
        // Reading starts at the stream's position, so the packed data has to be rewound before
        // each use as a source.
        packed->set_Position(0);
        Ref<System::IO::MemoryStream> unpacked = New<System::IO::MemoryStream>();
        Host(BaseFun::kOpDecompressStream, Args(packed, unpacked));
        EXPECT_EQ(unpacked->get_Position(), 0);  // rewound
        EXPECT_EQ(Text(unpacked->ToArray()), text);
        // A reading inflater over the compressed stream leaves it open.
        packed->set_Position(0);
        Ref<System::IO::Stream> inflater = Cast<System::IO::Stream>(Host(BaseFun::kOpOpenInflater, Args(packed, Box(0))));
        // Larger than the 5000 expected bytes, so surplus output would show in the total instead
        // of being cut off by the buffer.
        Ref<Array<uint8_t>> read = Array<uint8_t>::New(6000);
        int32_t total = 0;
        // Read may return fewer bytes than asked for, so the loop moves the offset by n until a
        // read gives 0.
        for (int32_t n; (n = inflater->Read(read, total, 6000 - total)) > 0;)
            total += n;
        EXPECT_EQ(total, 5000);
        inflater->Dispose();
        EXPECT_TRUE(packed->get_CanRead());

        Ref<Array<uint8_t>> buffer = Cast<Array<uint8_t>>(Host(BaseFun::kOpGetSharedBuffer, Args()));
        EXPECT_EQ(buffer->get_Length(), GameHostHandler::kSharedBufferSize);
        // The same array object comes back each time, so its holders share the contents and must
        // not keep data in it.
        EXPECT_EQ(Host(BaseFun::kOpGetSharedBuffer, Args()).Get(), buffer.Get());
    }

    TEST_F(HostTest, WorkIsDoneByItsOwnMeasureAndUnknownOperationsAnswerNull)
    {
        Ref<game::AssetRequest> request = New<game::AssetRequest>();
        // An asset request is judged by its own done flag, an engine operation further down by its
        // native isDone.
        EXPECT_FALSE(Unbox<bool>(Host(BaseFun::kOpIsDone, Args(request))));
        request->done = true;
        EXPECT_TRUE(Unbox<bool>(Host(BaseFun::kOpIsDone, Args(request))));
        Ref<MorvaEngine::AsyncOperation> operation =
            Ref<MorvaEngine::AsyncOperation>::FromObject(fake_engine::NewOperation(ClassOf<MorvaEngine::AsyncOperation>()));
        EXPECT_FALSE(Unbox<bool>(Host(BaseFun::kOpIsDone, Args(operation))));
        fake_engine::NativeOperationOf(operation.GetObject())->isDone = true;
        EXPECT_TRUE(Unbox<bool>(Host(BaseFun::kOpIsDone, Args(operation))));
        // Anything that is not a known kind of work, null included, counts as done, so a caller
        // waiting on it does not wait forever.
        EXPECT_TRUE(Unbox<bool>(Host(BaseFun::kOpIsDone, Args(S("other")))));
        EXPECT_TRUE(Unbox<bool>(Host(BaseFun::kOpIsDone, Args(Ref<System::Object>()))));
        EXPECT_EQ(Host(2, Args(S("x"))).Get(), nullptr);
        EXPECT_EQ(Host(99, Args()).Get(), nullptr);
    }

    // [SECTION] The framework's set-up
    class SetupTest : public GameTest
    {
    protected:
        void TearDown() override
        {
            // These are statics that Setup or the test changes; left as they are, they would carry
            // over into later tests.
            game::UiFramework::setUp = false;
            BaseFun::hostHandler = nullptr;
            BaseFun::encodingFactory = nullptr;
            BaseFun::mainThread = nullptr;
            BaseFun::noHost = false;
            BaseFun::sharedLogLevel = 0;
            game::LevelLog::sink = nullptr;
            GameTest::TearDown();
        }
    };

    TEST_F(SetupTest, TheSetUpRunsOnceAndRoutesTheLevelledLogToTheEngineLog)
    {
        // An earlier set-up in the same process would turn the call below into a no-op, so the
        // flag is cleared first.
        game::UiFramework::setUp = false;
        // A marker value: it changes only if Setup really runs, here and again before the second
        // call.
        BaseFun::designWidth = 1.0f;
        GameLogCapture log;
        game::UiFramework::Setup(nullptr, S("Test"));
        EXPECT_EQ(BaseFun::designWidth, game::UiFramework::kDesignWidth);
        // Only the height depends on the platform; the width checked above is the same for both.
        EXPECT_EQ(BaseFun::designHeight, BaseFun::IsDesktopPlatform() ? game::UiFramework::kDesktopDesignHeight : game::UiFramework::kDeviceDesignHeight);
        EXPECT_TRUE(BaseFun::noHost);  // no configuration object
        ASSERT_NE(BaseFun::hostHandler.Get(), nullptr);
        ASSERT_NE(BaseFun::encodingFactory.Get(), nullptr);
        EXPECT_EQ(BaseFun::encodingFactory->Invoke()->get_CodePage(), game::UiFramework::kCodePage);
        EXPECT_TRUE(log.Contains("UiFramework: set up for Test"));
        // The copy progress reaches the log only above log level 0.
        BaseFun::progressListeners.Invoke(S("pack"), New<game::LoadResult>());
        EXPECT_FALSE(log.Contains("copying pack"));
        BaseFun::sharedLogLevel = 1;
        BaseFun::progressListeners.Invoke(S("pack"), New<game::LoadResult>());
        EXPECT_TRUE(log.Contains("copying pack"));

        // Once: a second call changes nothing.
        BaseFun::designWidth = 1.0f;
        // A real configuration and another name are passed this time, so a second run would have
        // something to show in noHost or in the log.
        game::UiFramework::Setup(game::UiFramework::Config(), S("Again"));
        EXPECT_EQ(BaseFun::designWidth, 1.0f);
        EXPECT_TRUE(BaseFun::noHost);
        EXPECT_FALSE(log.Contains("Again"));
        EXPECT_EQ(game::UiFramework::Config().Get(), game::UiFramework::Config().Get());
        // TearDown does not reset the width, so the marker value is replaced here.
        BaseFun::designWidth = game::UiFramework::kDesignWidth;
    }
}
