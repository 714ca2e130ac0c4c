// The frame-sliced stream copy: inflating a raw-deflate source chunk by chunk, its percentage
// and listeners, the one-copy-at-a-time lock, stopping from outside; and the safe-name test
// applied to server texts that become path components.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/ResourceService.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/IO/Compression/DeflateStream.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"

namespace stream_copy_tests
{

using namespace game_test;
using game::BaseFun;
using game::LoadResult;

namespace stream_copy_test
{
    // An empty behaviour that exists to be BaseFun::coroutineRunner. SetUp attaches one for each
    // test, because a copy stepped without a runner ends at once and writes nothing.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "StreamCopyTestRunner", MorvaEngine::ManagedBehaviour)
    };
}
QUORAX_REGISTER(stream_copy_test::Runner, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using Routine = Ref<System::Collections::IEnumerator>;
    using System::IO::MemoryStream;

    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
    // Takes the length from the caller, so a zero unit inside the text survives; S stops at the
    // first one.
    Ref<System::String> S16(const char16_t* text, int32_t length) { return Ref<System::String>(QuoraxStringNewUTF16(text, length)); }

    // The bytes run 3, 10, 17 and so on, modulo 256, and repeat every 256 positions. Chunk sizes
    // such as 8000 are no multiple of 256, so a chunk that is dropped or written twice shows up in
    // a byte comparison: position 0 holds 3, position 8000 holds 195.
    Ref<Array<uint8_t>> Pattern(int32_t length)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
        for (int32_t i = 0; i < length; ++i)
            bytes->at(i) = (uint8_t)(i * 7 + 3);
        return bytes;
    }

    Ref<MemoryStream> Deflated(const Ref<Array<uint8_t>>& bytes)
    {
        Ref<MemoryStream> packed = New<MemoryStream>();
        // The last argument leaves the packed stream open when the deflater is disposed; it is
        // still needed as the source.
        Ref<System::IO::Compression::DeflateStream> deflater =
            New<System::IO::Compression::DeflateStream>(packed, System::IO::Compression::CompressionMode::Compress, true);
        deflater->Write(bytes, 0, bytes->get_Length());
        // Disposing writes out what the deflater still holds and the end of the deflate data.
        // Without it the source could be cut short.
        deflater->Dispose();
        // Writing left the position at the end, where a reader would find nothing.
        packed->set_Position(0);
        return packed;
    }

    // A target that counts its flushes.
    int s_Flushes = 0;
}

namespace stream_copy_test
{
    // The count lives in s_Flushes, not in the object, so it is shared by all instances and starts
    // from zero only because SetUp resets it.
    class CountingStream final : public System::IO::MemoryStream
    {
        QUORAX_CLASS(CountingStream, "", "StreamCopyCountingStream", System::IO::MemoryStream)

    public:
        CountingStream() {}
        void Flush() override { ++s_Flushes; }
    };
}
QUORAX_REGISTER(stream_copy_test::CountingStream, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using stream_copy_test::CountingStream;

    class StreamCopyTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The records are static so that the capture-free lambdas below can reach them. They
            // outlive a test and have to be emptied here.
            s_Lines.clear();
            s_Calls.clear();
            s_Flushes = 0;
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
            BaseFun::hostHandler = game::HostHandler::Bind<&game::ResourceService::HandleHostRequest>();
            BaseFun::coroutineRunner = AddScript<stream_copy_test::Runner>("Runner");
            s_Listener = game::ProgressListener::Create([](Ref<System::String> name, Ref<LoadResult> result) {
                // The percentage is recorded during the call because the copy sets it back to 0
                // when it ends; reading it afterwards would not show the progress.
                s_Calls.push_back({ Utf8(name), BaseFun::copyProgressPercent, result->progress->at(BaseFun::kProgressChunk) });
            });
            BaseFun::AddProgressListener(s_Listener);
        }
        // Puts back the static state of BaseFun and the log, which would otherwise leak into the
        // next test. The listener is removed through the same reference that was added. Clearing
        // copyBusy matters when an ASSERT leaves a test with its copy half done: the next copy
        // would otherwise wait for a lock that nobody frees.
        void TearDown() override
        {
            BaseFun::RemoveProgressListener(s_Listener);
            s_Listener = nullptr;
            game::LevelLog::sink = nullptr;
            BaseFun::hostHandler = nullptr;
            BaseFun::coroutineRunner = nullptr;
            BaseFun::copyProgressPercent = 0.0f;
            BaseFun::copyBusy = false;
            GameTest::TearDown();
        }
        static Ref<BaseFun::SizeTable> Sizes(const char* name, int32_t size)
        {
            Ref<BaseFun::SizeTable> sizes = New<BaseFun::SizeTable>();
            sizes->set_Item(S(name), size);
            return sizes;
        }
        // Steps until it ends; the number of frames it yielded.
        static int Frames(const Routine& routine)
        {
            int frames = 0;
            // The last MoveNext, which answers false, is not counted. The cap turns a copy that
            // never ends into a wrong count instead of a hanging test.
            while (routine->MoveNext() && frames < 10000)
                ++frames;
            return frames;
        }

        struct Call
        {
            std::string name;
            float percent;
            // Bytes in the chunk just copied, not the running total.
            int32_t chunk;
        };
        static inline std::vector<std::pair<int32_t, std::string>> s_Lines;
        static inline std::vector<Call> s_Calls;
        static inline Ref<game::ProgressListener> s_Listener;
        TestClock m_Clock;  // the time slice never runs out on its own
    };

    TEST_F(StreamCopyTest, ACopyInflatesOneChunkAFrameWithItsPercentageAgainstTheListedSize)
    {
        const Ref<Array<uint8_t>> data = Pattern(20000);
        Ref<MemoryStream> target = New<MemoryStream>();
        Ref<LoadResult> result = New<LoadResult>();
        // The table lists the inflated size, since progress counts the bytes written to the target
        // and not those read from the packed source: 8000 of 20000 is 40 percent, 16000 is 80 and
        // 20000 is 100.
        const Routine copy = BaseFun::CopyWithProgress(Deflated(data), target, Array<uint8_t>::New(8000), result, S("cards.bundle"),
                                                       Sizes("cards.bundle", 20000));
        EXPECT_EQ(Frames(copy), 3);  // 8000, 8000, 4000, then the end of the source
        EXPECT_EQ(target->ToArray()->get_Length(), 20000);
        EXPECT_EQ(0, memcmp(target->ToArray()->data(), data->data(), 20000));
        ASSERT_EQ(s_Calls.size(), 3u);
        EXPECT_EQ(s_Calls[0].name, "cards.bundle");
        EXPECT_FLOAT_EQ(s_Calls[0].percent, 40.0f);
        EXPECT_FLOAT_EQ(s_Calls[1].percent, 80.0f);
        EXPECT_FLOAT_EQ(s_Calls[2].percent, 100.0f);
        // The last chunk reports the 4000 bytes it really held, although the buffer has room for
        // 8000.
        EXPECT_EQ(s_Calls[2].chunk, 4000);
        const Ref<Array<int32_t>> progress = result->progress;
        EXPECT_EQ(progress->at(BaseFun::kProgressRunning), 0);
        EXPECT_EQ(progress->at(BaseFun::kProgressSlice), 100);
        EXPECT_EQ(progress->at(BaseFun::kProgressTotal), 20000);
        EXPECT_EQ(progress->at(BaseFun::kProgressCopied), 20000);
        // The shared percentage is reset at the end, while the result's own array above keeps its
        // final numbers.
        EXPECT_EQ(BaseFun::copyProgressPercent, 0.0f);
        EXPECT_FALSE(BaseFun::copyBusy);
        EXPECT_TRUE(s_Lines.empty());
    }

    TEST_F(StreamCopyTest, WithoutASizeEntryThePercentageCountsAgainstOneByteAndTheNameIsLogged)
    {
        Ref<MemoryStream> target = New<MemoryStream>();
        Ref<LoadResult> result = New<LoadResult>();
        Frames(BaseFun::CopyWithProgress(Deflated(Pattern(300)), target, nullptr, result, S("missing.bundle"), Sizes("other", 5)));
        ASSERT_EQ(s_Calls.size(), 1u);  // the default buffer takes it in one chunk
        // With no entry the total falls back to 1, so 300 copied bytes give 300 / 1 * 100 = 30000
        // percent. The copy itself still runs to its end.
        EXPECT_FLOAT_EQ(s_Calls[0].percent, 30000.0f);
        EXPECT_EQ(result->progress->at(BaseFun::kProgressTotal), 1);
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].first, 2);
        EXPECT_NE(s_Lines[0].second.find("missing.bundle"), std::string::npos);
        // An empty name looks nothing up.
        s_Lines.clear();
        Frames(BaseFun::CopyWithProgress(Deflated(Pattern(10)), New<MemoryStream>(), nullptr, New<LoadResult>(), System::String::Empty(), nullptr));
        EXPECT_TRUE(s_Lines.empty());
    }

    // Steps two copies by turns, as an engine would step two coroutines, and collects the order in
    // which their chunks are reported. The first needs three chunks of 1000 bytes and the second
    // two, so a working lock gives a, a, a, b, b, and any overlap would mix the names.
    TEST_F(StreamCopyTest, ASecondCopyWaitsForTheFirstAlsoWhenBothStartInOneFrame)
    {
        for (bool sameFrame : { true, false })
        {
            SCOPED_TRACE(sameFrame ? "same frame" : "one frame later");
            s_Calls.clear();
            const Routine first = BaseFun::CopyWithProgress(Deflated(Pattern(3000)), New<MemoryStream>(), Array<uint8_t>::New(1000),
                                                            New<LoadResult>(), S("a"), Sizes("a", 3000));
            const Routine second = BaseFun::CopyWithProgress(Deflated(Pattern(2000)), New<MemoryStream>(), Array<uint8_t>::New(1000),
                                                             New<LoadResult>(), S("b"), Sizes("b", 2000));
            bool firstRuns = true, secondRuns = true;
            std::vector<std::string> order;
            // The frame limit ends the loop if the two ever block each other; the order then lacks
            // entries and the check fails.
            for (int frame = 0; (firstRuns || secondRuns) && frame < 50; ++frame)
            {
                const size_t before = s_Calls.size();
                if (firstRuns)
                    firstRuns = first->MoveNext();
                // In the second pass the other copy is held back in frame 0, so its first step
                // comes when the lock has already been taken in an earlier frame.
                if (secondRuns && (sameFrame || frame > 0))
                    secondRuns = second->MoveNext();
                for (size_t i = before; i < s_Calls.size(); ++i)
                    order.push_back(s_Calls[i].name);
            }
            EXPECT_EQ(order, (std::vector<std::string>{ "a", "a", "a", "b", "b" }));
            EXPECT_FALSE(BaseFun::copyBusy);
        }
    }

    // CopyChunks takes its source as it is, without inflating, so a plain empty stream will do.
    // The end is found on the first step: no frame is yielded, yet the target is flushed once.
    TEST_F(StreamCopyTest, AnEmptySourceFlushesAndEndsWithoutListeners)
    {
        Ref<CountingStream> target = New<CountingStream>();
        Ref<LoadResult> result = New<LoadResult>();
        EXPECT_EQ(Frames(BaseFun::CopyChunks(New<MemoryStream>(), target, Array<uint8_t>::New(16), result)), 0);
        EXPECT_EQ(s_Flushes, 1);
        EXPECT_TRUE(s_Calls.empty());
        // The test never fills the progress array, so the values below are the ones the copy
        // leaves when it is given none.
        ASSERT_NE(result->progress.Get(), nullptr);
        EXPECT_EQ(result->progress->at(BaseFun::kProgressRunning), 0);
        EXPECT_EQ(result->progress->at(BaseFun::kProgressTotal), 1);
        EXPECT_EQ(result->progress->at(BaseFun::kProgressSlice), 100);
    }

    TEST_F(StreamCopyTest, ARunningFlagSetFromOutsideStopsTheCopyAndFreesTheLock)
    {
        Ref<MemoryStream> target = New<MemoryStream>();
        Ref<LoadResult> result = New<LoadResult>();
        const Routine copy = BaseFun::CopyWithProgress(Deflated(Pattern(5000)), target, Array<uint8_t>::New(1000), result, S("x"), Sizes("x", 5000));
        ASSERT_TRUE(copy->MoveNext());
        ASSERT_TRUE(copy->MoveNext());
        // The flag is looked at when the copy is stepped again. Changed after two frames, it stops
        // the copy before its third chunk, so 2000 of the 5000 bytes are in the target.
        result->progress->at(BaseFun::kProgressRunning) = 2;
        EXPECT_FALSE(copy->MoveNext());
        EXPECT_EQ(target->get_Length(), 2000);
        // A stop from outside has to clean up like a normal end, or later copies would wait for
        // good.
        EXPECT_EQ(BaseFun::copyProgressPercent, 0.0f);
        EXPECT_FALSE(BaseFun::copyBusy);
    }

    TEST_F(StreamCopyTest, ASpentTimeSliceAddsAnIdleFrameAndAMissingRunnerEndsTheCopy)
    {
        Ref<LoadResult> result = New<LoadResult>();
        // An array that is already there is kept by the copy, which is how the test's own slice
        // value reaches it.
        result->progress = Array<int32_t>::New(6);
        // Eight bytes through a buffer of four make two chunk frames, and three idle frames bring
        // the count to five.
        result->progress->at(BaseFun::kProgressSlice) = -1;  // every check finds the slice spent
        // Two chunks and the end of the source, each followed by an idle frame.
        EXPECT_EQ(Frames(BaseFun::CopyChunks(New<MemoryStream>(Pattern(8)), New<MemoryStream>(), Array<uint8_t>::New(4), result)), 5);
        result->progress = nullptr;
        // Without the array the copy uses its default slice again. The test clock does not use
        // that up, so the idle frames vanish and the two chunk frames remain.
        EXPECT_EQ(Frames(BaseFun::CopyChunks(New<MemoryStream>(Pattern(8)), New<MemoryStream>(), Array<uint8_t>::New(4), result)), 2);

        // The runner is checked before anything is written: no frame is yielded and the target
        // stays empty.
        BaseFun::coroutineRunner = nullptr;
        Ref<MemoryStream> target = New<MemoryStream>();
        EXPECT_EQ(Frames(BaseFun::CopyChunks(New<MemoryStream>(Pattern(8)), target, Array<uint8_t>::New(4), New<LoadResult>())), 0);
        EXPECT_EQ(target->get_Length(), 0);
    }

    TEST_F(StreamCopyTest, OnlyOnePlainPathComponentIsASafeName)
    {
        // Only the exact names "." and ".." are refused for their dots, so "..x" passes; a slash
        // or backslash is refused wherever it stands.
        const struct
        {
            const char16_t* text;
            bool safe;
        } cases[] = {
            { u"cards_2$hall.bundle", true }, { u"12", true }, { u"..x", true }, { u"", false }, { u".", false }, { u"..", false },
            { u"../x", false }, { u"a/b", false }, { u"a\\b", false }, { u"/etc", false },
        };
        for (const auto& c : cases)
        {
            const Ref<System::String> name = S16(c.text, (int32_t)std::char_traits<char16_t>::length(c.text));
            EXPECT_EQ(BaseFun::IsSafeName(name), c.safe) << Utf8(name);
        }
        // Kept out of the table because the loop measures each text up to its first zero unit and
        // would pass this one as a plain "a". The explicit length of 3 keeps the zero and the
        // letter after it.
        const char16_t withNul[] = { u'a', 0, u'b' };
        EXPECT_FALSE(BaseFun::IsSafeName(S16(withNul, 3)));
        EXPECT_FALSE(BaseFun::IsSafeName(nullptr));
    }
}

}  // namespace stream_copy_tests
