// The shared helpers: short amounts, trimmed numbers, record bytes, the length-prefixed text
// writer and the wait and picture coroutines stepped by hand.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/Records/CardGameRecords.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/AmountFormat.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ClassLibrary/Serialization/BinaryFormatter.h"

namespace amount_format_tests
{
    using namespace game_test;
    using game::AmountFormat;
    using game::Game5SeatRecord;

    // Log texts caught by the sink. They live at namespace scope because the sink's lambda
    // captures nothing, and SetUp empties them so that line counts belong to one test.
    std::vector<std::string> s_Lines;

    class AmountFormatTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            s_Lines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_Lines.push_back(Utf8(text)); });
            // Busy is one static flag shared by the waiting and repeating coroutines. A coroutine
            // dropped in the middle of a wait would leave it set, so it is cleared before and
            // after a test.
            AmountFormat::Busy = false;
        }
        void TearDown() override
        {
            // Without this, code logging after the test would still write into s_Lines.
            game::LevelLog::sink = nullptr;
            AmountFormat::Busy = false;
            GameTest::TearDown();
        }
    };

    TEST_F(AmountFormatTest, AmountsShortenToTenThousandsAndHundredMillions)
    {
        const std::string wan = AmountFormat::kTenThousands, yi = AmountFormat::kHundredMillions;
        struct Case
        {
            int64_t amount;
            std::string text;
        };
        // The unit changes at 10000 and at 100000000, judged by size without the sign: -9999 stays
        // plain while -20000 becomes -2 units. 15000 / 10000 gives 1.5, and 250000000 / 100000000
        // gives 2.5.
        for (const Case& c : { Case{ 9999, "9999" }, Case{ -9999, "-9999" }, Case{ 20000, "2" + wan }, Case{ 15000, "1.5" + wan },
                               Case{ -20000, "-2" + wan }, Case{ 100000000, "1" + yi }, Case{ 250000000, "2.5" + yi } })
            EXPECT_EQ(c.text, Utf8(AmountFormat::ToShortText(c.amount))) << c.amount;
        // Zeros are trimmed after the decimal point alone: 2.0 loses its fraction and the point,
        // while 10 keeps its zero.
        EXPECT_EQ("1.5", Utf8(AmountFormat::FormatTrimmed(1.5f)));
        EXPECT_EQ("2", Utf8(AmountFormat::FormatTrimmed(2.0f)));
        EXPECT_EQ("0.25", Utf8(AmountFormat::FormatTrimmed(0.25f)));
        EXPECT_EQ("10", Utf8(AmountFormat::FormatTrimmed(10.0f)));
        int32_t a = 1, b = 2;
        AmountFormat::Swap(a, b);
        EXPECT_EQ(2, a);
        EXPECT_EQ(1, b);
    }

    TEST_F(AmountFormatTest, RecordsNeedTheirWholeSizeAndTextsTheirPrefix)
    {
        Ref<System::Type> type = System::Type::FromClass(ClassOf<Game5SeatRecord>());
        // Five values fill 20 bytes. ValueD holds the fifth, so reading 5 back shows that the
        // round trip reaches the record's end.
        Ref<Array<uint8_t>> bytes = AmountFormat::StructToBytes(Game5SeatRecord{ 4, 1, 2, 3, 5 });
        ASSERT_EQ(20, bytes->get_Length());
        Ref<System::Object> back = AmountFormat::BytesToStruct(bytes, type);
        ASSERT_NE(nullptr, back.Get());
        EXPECT_EQ(5, game::GameUtil::UnboxRecord<Game5SeatRecord>(back).ValueD);
        // One byte short of the record answers null; it neither raises an error nor fills part of
        // a record.
        Ref<Array<uint8_t>> shortByOne = Array<uint8_t>::New(19);
        EXPECT_EQ(nullptr, AmountFormat::BytesToStruct(shortByOne, type).Get());

        Ref<Array<uint8_t>> buffer = Array<uint8_t>::New(100);
        // The first byte holds the length, which leaves 99 of the 100 bytes for text. The 300
        // letters are cut to 99, and the last one kept lands at index 99.
        AmountFormat::WriteLengthPrefixedText(Str(std::string(300, 'a').c_str()), buffer);
        EXPECT_EQ(99, buffer->at(0));
        EXPECT_EQ('a', buffer->at(99));
        Ref<Array<uint8_t>> wide = Array<uint8_t>::New(10);
        // The prefix counts encoded bytes, not characters, so a reader can skip the text without
        // decoding it.
        AmountFormat::WriteLengthPrefixedText(Str("\xE4\xB8\xAD"), wide);  // one character, two bytes in code page 936
        EXPECT_EQ(2, wide->at(0));
        EXPECT_EQ(0xD6, wide->at(1));
        // An empty buffer has no room even for the length byte, so the write raises the index
        // error.
        EXPECT_NE(nullptr, Raised<System::IndexOutOfRangeException>([] { AmountFormat::WriteLengthPrefixedText(Str("x"), Array<uint8_t>::New(0)); })
                               .Get());
    }

    // Flattens a state so that two of them compare by the contents of their arrays. Comparing the
    // records' array references would say nothing about equal contents.
    std::vector<uint8_t> FullStateBytes(const game::Game5FullState& state)
    {
        Ref<Array<uint8_t>> bytes = AmountFormat::StructToBytes(state);
        return std::vector<uint8_t>(bytes->begin(), bytes->end());
    }

    TEST_F(AmountFormatTest, DeepCopiesOfTableRecordsShareNoArrays)
    {
        game::Game5FullState state{};
        // Has to run before the writes below, since they index into the record's arrays.
        game::Game5FullState::Init(state);
        state.State.Phase = 3;
        state.State.MyPlay.CardText->at(0) = 3;
        state.State.SeatPlays->at(1).Seat = 2;
        state.State.AutoPlay->at(4).second = 1;
        state.State.ScoreD->at(2) = -40;
        // Index 539 holds card 540, the last card of ten 54-card decks, so the copy is checked up
        // to the end of the table.
        state.CardTable.Cards->at(539).Rank = 13;
        Ref<System::Object> box = Box(state);
        // The same record twice and a seat record beside it: the copy keeps the first as one.
        Ref<Array<Ref<System::Object>>> graph = Array<Ref<System::Object>>::New(3);
        graph->at(0) = box;
        graph->at(1) = box;
        graph->at(2) = Box(Game5SeatRecord{ 4, 1, 2, 3, 5 });

        Ref<Array<Ref<System::Object>>> copy = Cast<Array<Ref<System::Object>>>(AmountFormat::DeepCopy(graph));
        ASSERT_EQ(3, copy->get_Length());
        // Sharing inside the graph survives the copy: both entries name one new box, which is not
        // the source's box.
        EXPECT_TRUE(ReferenceEquals(copy->at(0), copy->at(1)));
        EXPECT_FALSE(ReferenceEquals(copy->at(0), box));
        EXPECT_EQ(5, game::GameUtil::UnboxRecord<Game5SeatRecord>(copy->at(2)).ValueD);
        game::Game5FullState back = Unbox<game::Game5FullState>(copy->at(0));
        // Compared before the writes below, which make the two states differ on purpose.
        EXPECT_EQ(FullStateBytes(state), FullStateBytes(back)) << "the copy converts to the same 7428 bytes";
        EXPECT_FALSE(ReferenceEquals(back.State.SeatPlays, state.State.SeatPlays));
        // Writes into three arrays of the copy, in the seat plays, the own play and the card
        // table. An array still shared with the source would show up as 5, 9 or 1 where 2, 3 and
        // 13 are expected.
        back.State.SeatPlays->at(1).Seat = 5;
        back.State.MyPlay.CardText->at(0) = 9;
        back.CardTable.Cards->at(539).Rank = 1;
        EXPECT_EQ(2, state.State.SeatPlays->at(1).Seat);
        EXPECT_EQ(3, state.State.MyPlay.CardText->at(0));
        EXPECT_EQ(13, state.CardTable.Cards->at(539).Rank);
    }

    TEST_F(AmountFormatTest, DeepCopyPassesTheFormattersRefusalOn)
    {
        Ref<MorvaEngine::GameObject> panel = Engine().CreateGameObject("Panel");
        // A scene object cannot be serialized, and the caller sees the formatter's own exception.
        // A null source is answered with null before that can matter.
        EXPECT_NE(nullptr, Raised<System::Runtime::Serialization::SerializationException>([&] { AmountFormat::DeepCopy(panel); }).Get());
        EXPECT_EQ(nullptr, AmountFormat::DeepCopy(nullptr).Get());
        // A stream read from its start, wherever it was left.
        Ref<System::IO::MemoryStream> stream = AmountFormat::SerializeToStream(Str("kept"));
        EXPECT_EQ("kept", Utf8(Cast<System::String>(AmountFormat::DeserializeStream(stream))));
    }

    TEST_F(AmountFormatTest, WaitingForAnActiveStateChecksAtMostTheLimit)
    {
        Ref<MorvaEngine::GameObject> panel = Engine().CreateGameObject("Panel");
        // The panel is already active, so the wait ends on its first step, without a log line and
        // with Busy clear.
        Ref<System::Collections::IEnumerator> done = AmountFormat::WaitActive(panel, true);
        EXPECT_FALSE(done->MoveNext());
        EXPECT_TRUE(s_Lines.empty());
        EXPECT_FALSE(AmountFormat::Busy);

        // A limit of 2 allows two waits of 0.1 seconds. The third step gives up, logs the object's
        // name and clears Busy, which was set while waiting.
        Ref<System::Collections::IEnumerator> waiting = AmountFormat::WaitActive(panel, false, 2);
        ASSERT_TRUE(waiting->MoveNext());
        EXPECT_TRUE(AmountFormat::Busy);
        EXPECT_FLOAT_EQ(0.1f, As<MorvaEngine::WaitForSeconds>(waiting->get_Current())->seconds);
        ASSERT_TRUE(waiting->MoveNext());
        EXPECT_FALSE(waiting->MoveNext());
        ASSERT_EQ(1u, s_Lines.size());
        EXPECT_EQ(std::string(AmountFormat::kWaitGaveUp) + "Panel", s_Lines[0]);
        EXPECT_FALSE(AmountFormat::Busy);

        Ref<System::Collections::IEnumerator> reached = AmountFormat::WaitActive(panel, false, 5);
        ASSERT_TRUE(reached->MoveNext());
        // The state changes during the first of five allowed waits. The next step notices it and
        // ends, and the line count stays at 1 because nothing was given up.
        panel->SetActive(false);
        EXPECT_FALSE(reached->MoveNext());
        EXPECT_EQ(1u, s_Lines.size());
    }

    // Counts calls of the repeated action. SetUp does not clear it, so a test that uses it starts
    // by setting it to 0.
    int32_t s_Invoked = 0;
    void CountInvocation() { ++s_Invoked; }

    TEST_F(AmountFormatTest, RepeatingStopsWhenAWaitEndsOrAtTheLimit)
    {
        s_Invoked = 0;
        Ref<System::Action<>> action = System::Action<>::Create([] { CountInvocation(); });
        // A limit of 0 ends on the first step, before the action has run once, and the log line
        // names that count.
        Ref<System::Collections::IEnumerator> none = AmountFormat::RepeatWhileBusy(action, 0);
        EXPECT_FALSE(none->MoveNext());
        EXPECT_EQ(0, s_Invoked);
        ASSERT_EQ(1u, s_Lines.size());
        EXPECT_NE(std::string::npos, s_Lines[0].find(" after 0"));

        // With the default limit a step runs the action once and then yields, so two steps make
        // two calls.
        Ref<System::Collections::IEnumerator> repeat = AmountFormat::RepeatWhileBusy(action);
        ASSERT_TRUE(repeat->MoveNext());
        ASSERT_TRUE(repeat->MoveNext());
        EXPECT_EQ(2, s_Invoked);
        // A wait that ends clears the shared flag: the repeat stops at its next step.
        Ref<MorvaEngine::GameObject> panel = Engine().CreateGameObject("Panel");
        // The panel is active, so this wait finishes at once and clears Busy. The repeat then
        // stops without a third call and without a log line, which is how it differs from reaching
        // its limit.
        EXPECT_FALSE(AmountFormat::WaitActive(panel, true)->MoveNext());
        EXPECT_FALSE(repeat->MoveNext());
        EXPECT_EQ(2, s_Invoked);
        EXPECT_EQ(1u, s_Lines.size());
    }

    TEST_F(AmountFormatTest, APictureWithoutDelayStartsItsDownloadAtOnce)
    {
        // The coroutine is stepped to its first yield and no further, so no server has to answer
        // and the null callback is not reached.
        Ref<System::Collections::IEnumerator> now = AmountFormat::LoadPicture(Str("http://127.0.0.1:1/p.png"), 3, 0, nullptr);
        ASSERT_TRUE(now->MoveNext());
        EXPECT_NE(nullptr, As<MorvaEngine::WWW>(now->get_Current()).Get());
        // With a delay of 2 the first yield is the wait, not the request.
        Ref<System::Collections::IEnumerator> later = AmountFormat::LoadPicture(Str("http://127.0.0.1:1/p.png"), 3, 2, nullptr);
        ASSERT_TRUE(later->MoveNext());
        EXPECT_FLOAT_EQ(2.0f, As<MorvaEngine::WaitForSeconds>(later->get_Current())->seconds);
    }

    TEST_F(AmountFormatTest, AWorldPointLandsOnTheUiRootsPlane)
    {
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        root->uiRoot = Engine().CreateGameObject("UI");
        root->uiRoot->get_transform()->set_position(MorvaEngine::Vector3(10.0f, 20.0f, 5.0f));
        root->uiRoot->get_transform()->set_localScale(MorvaEngine::Vector3(2.0f, 3.0f, 1.0f));
        // WorldToUiPosition takes no root as an argument; the one registered here supplies
        // position and scale.
        game::GameRoot::SetInstanceForTests(root);
        Ref<MorvaEngine::Camera> camera = AddScript<MorvaEngine::Camera>("Camera");
        // The fake camera's viewport point of (0.4, 0.1, 0) is (0.8, 0.2).
        const MorvaEngine::Vector3 at = AmountFormat::WorldToUiPosition(camera, MorvaEngine::Vector3(0.4f, 0.1f, 0.0f));
        // Measured from the viewport's centre, (0.8, 0.2) is (0.3, -0.3). That is multiplied by
        // the design size and the root's scale of 2 and 3, then added to the root's position (10,
        // 20). The depth is the root's own 5, whatever the camera gives.
        EXPECT_NEAR(at.x, 10.0f + 0.3f * game::BaseFun::designWidth * 2.0f, 1e-3f);
        EXPECT_NEAR(at.y, 20.0f - 0.3f * game::BaseFun::designHeight * 3.0f, 1e-3f);
        EXPECT_FLOAT_EQ(at.z, 5.0f);
        // The instance is static, so it is cleared here to keep later tests from finding this
        // root.
        game::GameRoot::SetInstanceForTests(nullptr);
    }
}
