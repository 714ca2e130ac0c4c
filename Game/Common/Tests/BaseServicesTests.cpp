// The base services: host operations with and without a handler, stored records, screen
// resolution set-up, version numbers, coroutines, progress listeners, and the text list.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/TextLineList.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/File.h"

namespace base_services_tests
{

using namespace game_test;
using game::BaseFun;

namespace base_fun_test
{
    // A managed object to load from JSON. The test file's keys "id" and "name" match the two
    // fields registered for it further down.
    class StoredRecord final : public System::Object
    {
        QUORAX_CLASS(StoredRecord, "", "BaseFunStoredRecord", System::Object)

    public:
        StoredRecord() {}
        int32_t id;
        Ref<System::String> name;
    };

    // An empty behaviour. A test attaches it to get a runner the engine knows, and then destroys
    // it.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "BaseFunRunner", MorvaEngine::ManagedBehaviour)

    public:
        Runner() {}
    };
}
QUORAX_REGISTER(base_fun_test::StoredRecord, "GameTests.dll")
{
    QUORAX_FIELD(id);
    QUORAX_FIELD(name);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(base_fun_test::Runner, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using base_fun_test::StoredRecord;
    // Both texts are lookup keys for the call recorder and must match the recorded signature
    // character for character. A wrong key still compiles and shows up only when a test runs.
    constexpr const char* kSetResolution = "MorvaEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)";
    constexpr const char* kPlatform = "MorvaEngine.Application::get_platform()";

    // The conversion goes through c_str(), so a text with a zero character inside would be cut
    // there.
    Ref<System::String> S(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }
    using quorax_test::Utf8;

    class BaseFunTest : public GameTest
    {
    protected:
        // These members are static and outlive the test object, so a handler or runner left behind
        // would reach the next test. They are put back before the base class takes the engine
        // fakes down.
        void TearDown() override
        {
            BaseFun::hostHandler = nullptr;
            BaseFun::coroutineRunner = nullptr;
            BaseFun::resolutionMode = 11;
            GameTest::TearDown();
        }
    };

    TEST_F(BaseFunTest, WithoutAHandlerEveryHostOperationIsNullButTheTwoFallbacks)
    {
        BaseFun::hostHandler = nullptr;
        EXPECT_EQ(nullptr, BaseFun::LoadFile(S("a"), 0).Get());
        EXPECT_EQ(nullptr, BaseFun::WriteBytes(S("a"), Array<uint8_t>::New(1)).Get());
        EXPECT_EQ(nullptr, BaseFun::WriteFile(S("a"), S("x")).Get());
        EXPECT_EQ(nullptr, BaseFun::DeleteFile(S("a")).Get());
        EXPECT_EQ(nullptr, BaseFun::ReadFile(S("a"), 1).Get());
        EXPECT_EQ(nullptr, BaseFun::DecompressStream(nullptr, nullptr).Get());
        EXPECT_EQ(nullptr, BaseFun::OpenInflater(nullptr, 16).Get());
        // With no handler, this call makes its own buffer of 1024 * 1024 = 1048576 bytes. The
        // second call has to return the same object, not an equal one, so the buffer is kept
        // between calls.
        Ref<Array<uint8_t>> buffer = BaseFun::GetSharedBuffer();
        ASSERT_NE(nullptr, buffer.Get());
        EXPECT_EQ(1048576, buffer->get_Length());
        EXPECT_EQ(buffer.Get(), BaseFun::GetSharedBuffer().Get());

        // LoadObject reads the file itself: one record of the asked type, read-only.
        char pattern[] = "/tmp/morva-basefun-XXXXXX";
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string folder = pattern;
        // The unnamed stream is destroyed at the end of this statement. That flushes and closes
        // the file before LoadObject opens it.
        std::ofstream(folder + "/r.json") << R"({"id":7,"name":"名字"})";
        Ref<StoredRecord> record = BaseFun::LoadObject<StoredRecord>(S(folder + "/r.json"));
        ASSERT_NE(nullptr, record.Get());
        EXPECT_EQ(7, record->id);
        EXPECT_EQ("名字", Utf8(record->name));
        EXPECT_EQ(nullptr, BaseFun::LoadObject<StoredRecord>(S(folder + "/missing.json")).Get());
        EXPECT_FALSE(System::IO::File::Exists(S(folder + "/missing.json")));  // nothing created
        std::ofstream(folder + "/empty.json").close();
        // An empty file and, below, malformed JSON both come back as null. The caller sees no
        // exception in either case.
        EXPECT_EQ(nullptr, BaseFun::LoadSerializedFile<StoredRecord>(S(folder + "/empty.json")).Get());
        std::ofstream(folder + "/bad.json") << "not json";
        EXPECT_EQ(nullptr, BaseFun::LoadSerializedFile<StoredRecord>(S(folder + "/bad.json")).Get());
        system(("rm -rf '" + folder + "'").c_str());
    }

    TEST_F(BaseFunTest, TheHandlerGetsTheCodeAndArgumentsAndAWrongResultTypeIsNull)
    {
        // The handler lambda captures nothing and reaches the vector because it is static. It is
        // cleared first so that a repeated run in the same process starts empty.
        static std::vector<std::string> s_Seen;
        s_Seen.clear();
        BaseFun::hostHandler = game::HostHandler::Create([](int32_t op, game::ObjectArray args, game::ObjectArray extra) -> Ref<System::Object> {
            // Each entry reads code, number of arguments, number of extra arguments: "0:2:0" is
            // operation 0 with two arguments and an empty extra array. The extra array is
            // dereferenced here, so it has to be an array even when it holds nothing.
            s_Seen.push_back(std::to_string(op) + ":" + std::to_string(args->get_Length()) + ":" + std::to_string(extra->get_Length()));
            return QUORAX_STR("a text, no load result");
        });
        // The handler answers with a string. The wrappers that promise a specific type turn that
        // into null instead of failing on the cast.
        EXPECT_EQ(nullptr, BaseFun::LoadFile(S("p"), 2).Get());
        EXPECT_EQ(nullptr, BaseFun::ReadFile(S("p"), 0).Get());
        EXPECT_EQ(nullptr, BaseFun::OpenInflater(nullptr, 4).Get());
        // Once a handler is set, its answer counts even when it is unusable: the result is null
        // and not the built-in buffer. LoadObject likewise asks the handler and does not open the
        // file.
        EXPECT_EQ(nullptr, BaseFun::GetSharedBuffer().Get());
        EXPECT_EQ(nullptr, BaseFun::LoadObject<StoredRecord>(S("p")).Get());
        // WriteFile passes the handler's object on untyped, so the string itself arrives here.
        EXPECT_EQ("a text, no load result", Utf8(Cast<System::String>(BaseFun::WriteFile(S("p"), S("d")))));
        const std::vector<std::string> expected = { "0:2:0", "6:2:0", "11:2:0", "12:0:0", "7:2:0", "3:2:0" };
        EXPECT_EQ(expected, s_Seen);

        // Chained handlers run in order; the last one's result counts.
        Ref<game::LoadResult> loaded = New<game::LoadResult>();
        // This points at a local variable and is good only until the test returns. TearDown drops
        // the handler that reads it.
        static Ref<game::LoadResult>* s_Loaded;
        s_Loaded = &loaded;
        // The earlier handler still runs first and returns its string. The appended one returns
        // the load result, and that is what LoadFile hands back.
        BaseFun::hostHandler = Cast<game::HostHandler>(System::Delegate::Combine(
            BaseFun::hostHandler, game::HostHandler::Create([](int32_t, game::ObjectArray, game::ObjectArray) -> Ref<System::Object> { return *s_Loaded; })));
        EXPECT_EQ(loaded.Get(), BaseFun::LoadFile(S("p"), 0).Get());
        EXPECT_EQ(0, loaded->status);
    }

    TEST_F(BaseFunTest, ResolutionModes)
    {
        fake_engine::SettingsFakes::Get().Install();
        fake_engine::Recorder().SetResult(kPlatform, (int32_t)8);
        struct Case
        {
            int32_t mode, width, height;
            const char* chosen;
        };
        // Mode 11 keeps the screen's shape: 800 * 1080 / 1920 = 450, and 600 * 1920 / 1080 =
        // 1066.67, cut to 1066. The results of modes 10 and 20 have a width of 1.6 times the
        // height: 800 by 500, 1000 by 625, and 1066 * 1.6 = 1705.6, cut to 1705.
        const Case cases[] = {
            { 11, 1920, 1080, "800, 450, true, 0" },
            { 11, 1080, 1920, "600, 1066, true, 0" },
            { 10, 1920, 1080, "800, 500, true, 0" },
            { 10, 1080, 1920, "1705, 1066, true, 0" },
            { 20, 1000, 600, "1000, 625, true, 0" },
        };
        EXPECT_FALSE(BaseFun::IsDesktopPlatform());
        BaseFun::SetScreenResolution(1, 2);
        // value_or gives an empty record when no call was made, so the check fails with a readable
        // difference instead of reading an empty optional.
        EXPECT_EQ("1, 2, true, 0", fake_engine::Recorder().Last(kSetResolution).value_or(fake_engine::RecordedCall{}).args);
        for (const Case& c : cases)
        {
            BaseFun::resolutionMode = c.mode;
            BaseFun::ApplyResolution(c.width, c.height, false, true);
            ASSERT_TRUE(fake_engine::Recorder().Last(kSetResolution).has_value());
            // Last returns the latest call, which would be the previous row's if this one set
            // nothing. Neighbouring rows expect different values, so a skipped call is noticed.
            EXPECT_EQ(c.chosen, fake_engine::Recorder().Last(kSetResolution)->args) << c.mode << " " << c.width;
        }
        // Two calls follow that must not reach the engine, one because its last argument is false
        // and one because of the platform. The count therefore has to stay as it is here.
        const size_t calls = fake_engine::Recorder().Count(kSetResolution);
        BaseFun::ApplyResolution(1920, 1080, false, false);  // not applied
        fake_engine::Recorder().SetResult(kPlatform, (int32_t)0);  // the editor sets nothing
        BaseFun::ApplyResolution(1920, 1080, false, true);
        EXPECT_EQ(calls, fake_engine::Recorder().Count(kSetResolution));
        EXPECT_TRUE(BaseFun::IsEditor());
        // The same question was answered with false at the start of the test. Only the recorded
        // platform has changed since, so the platform is read again on each call.
        EXPECT_TRUE(BaseFun::IsDesktopPlatform());
    }

    TEST_F(BaseFunTest, VersionsModeTextsEncodingAndJoin)
    {
        // The results fit joining the digits of the numeric pieces and cutting or padding them to
        // three: "5.8.3" gives 583, "5" gives 500, and "12.345" gives 12345, cut to 123.
        EXPECT_EQ(583, BaseFun::ParseEngineVersion(S("5.8.3")));
        EXPECT_EQ(580, BaseFun::ParseEngineVersion(S("5.8.2f3")));  // a piece that is no number is skipped
        EXPECT_EQ(500, BaseFun::ParseEngineVersion(S("5")));
        // This one leaves the three-digit pattern, which would give 201. The result 600 makes it
        // compare as newer than the 5.x versions above.
        EXPECT_EQ(600, BaseFun::ParseEngineVersion(S("2017.4.1")));
        EXPECT_EQ(123, BaseFun::ParseEngineVersion(S("12.345")));

        // TearDown does not touch noHost, so the test itself sets it back to false after this
        // check.
        BaseFun::noHost = true;
        EXPECT_EQ("standalone", Utf8(BaseFun::GetModeText()));
        BaseFun::noHost = false;
        EXPECT_EQ('f', BaseFun::ModeText()->Chars()[0]);
        EXPECT_EQ(936, BaseFun::GetTextEncoding()->get_CodePage());

        Ref<System::Collections::Generic::List<Ref<System::String>>> items = New<System::Collections::Generic::List<Ref<System::String>>>();
        EXPECT_EQ("", Utf8(BaseFun::JoinWithSeparator(items, S(","))));
        items->Add(S("a"));
        items->Add(S("b"));
        // The separator follows each item, the last one included, so a caller gets a trailing one.
        // An empty list gives an empty text.
        EXPECT_EQ("a,b,", Utf8(BaseFun::JoinWithSeparator(items, S(","))));
        for (int i = 0; i < 100; ++i)
        {
            // The upper bound is exclusive: 3 and 4 may come, 5 may not. If 5 were possible, a
            // hundred draws would almost certainly bring it up.
            const int32_t r = BaseFun::RandomRange(3, 5);
            EXPECT_TRUE(r == 3 || r == 4);
        }
    }

    TEST_F(BaseFunTest, CoroutinesNeedALiveRunner)
    {
        Ref<System::Collections::IEnumerator> routine;
        // No runner is set at this point, and the call answers null instead of failing.
        EXPECT_EQ(nullptr, BaseFun::StartCoroutine(routine).Get());
        Ref<base_fun_test::Runner> runner = AddScript<base_fun_test::Runner>("runner");
        BaseFun::coroutineRunner = runner;
        // The static still holds a reference after this, but the engine object behind it is gone.
        // A plain null test would take the runner for usable, so the call has to ask whether it is
        // alive.
        Engine().Destroy(runner);
        EXPECT_EQ(nullptr, BaseFun::RunCoroutine(routine).Get());
    }

    TEST_F(BaseFunTest, ProgressListenersFromEightThreadsLoseNone)
    {
        constexpr int kThreads = 8;
        constexpr int kPerThread = 100;
        BaseFun::progressListeners.Clear();
        static std::atomic<int> s_Calls;
        s_Calls = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([] {
                // The thread is attached to the runtime before it creates managed delegates, and
                // it is detached with the same handle at the end.
                QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
                for (int i = 0; i < kPerThread; ++i)
                    BaseFun::AddProgressListener(game::ProgressListener::Create([](Ref<System::String>, Ref<game::LoadResult>) { ++s_Calls; }));
                QuoraxThreadDetach(attached);
            });
        // The joins come before Invoke, so the additions of the eight threads are complete when
        // the listeners are counted.
        for (std::thread& t : threads)
            t.join();
        BaseFun::progressListeners.Invoke(S("x"), New<game::LoadResult>());
        // Each listener adds 1, so 8 * 100 = 800 is expected. Two threads that combined their
        // listener with the same old list and stored it in turn would lose one and give less.
        EXPECT_EQ(kThreads * kPerThread, s_Calls.load());
        // This listener adds 1000, so a removal that failed would show as 1800 instead of 800.
        Ref<game::ProgressListener> one = game::ProgressListener::Create([](Ref<System::String>, Ref<game::LoadResult>) { s_Calls += 1000; });
        BaseFun::AddProgressListener(one);
        BaseFun::RemoveProgressListener(one);
        s_Calls = 0;
        BaseFun::progressListeners.Invoke(S("x"), New<game::LoadResult>());
        EXPECT_EQ(kThreads * kPerThread, s_Calls.load());
        BaseFun::progressListeners.Clear();
    }

    TEST(TextLineListTest, GrowsToSixteenThenDoublesAndJoins)
    {
        Ref<game::TextLineList> list = New<game::TextLineList>(0);
        // The first Add returns 1, which is not the item's zero-based index. It also takes the
        // capacity from 0 straight to 16.
        EXPECT_EQ(1, list->Add(S("a")));
        EXPECT_EQ(16, list->get_Capacity());
        // Sixteen more items make 17. The last of them no longer fits into 16 places, and the
        // capacity doubles to 32.
        for (int i = 1; i < 17; ++i)
            list->Add(S("x"));
        EXPECT_EQ(32, list->get_Capacity());
        // Room for 16 would drop one of the 17 items, so it is refused. Exactly 17 is accepted,
        // and this is how the list gives up spare room.
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([&] { list->set_Capacity(16); }));
        list->set_Capacity(17);
        EXPECT_EQ(17, list->get_Capacity());
        // The last valid index is 16. Reading past it raises a different exception type from the
        // capacity errors.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { list->get_Item(17); }));

        Ref<game::TextLineList> lines = New<game::TextLineList>(2);
        lines->AddLines(nullptr);
        lines->AddLines(S(""));
        EXPECT_EQ(0, lines->Count());
        // Both "\r\n" and "\n" end a line, and the empty line between "two" and "four" is kept,
        // which makes four.
        lines->AddLines(S("one\r\ntwo\n\nfour"));
        EXPECT_EQ(4, lines->Count());
        EXPECT_EQ("", Utf8(lines->get_Item(2)));
        // Join puts "\n" after each line, so the text does not return as it went in: the "\r" is
        // gone and the end has gained a line break.
        EXPECT_EQ("one\ntwo\n\nfour\n", Utf8(lines->Join()));
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([] { New<game::TextLineList>(-1); }));
    }
}

}  // namespace base_services_tests
