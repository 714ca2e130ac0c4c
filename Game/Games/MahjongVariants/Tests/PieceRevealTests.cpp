// One seat of the piece reveal: the total's count up or down over the fourteen steps, the hold
// without a change, the delta label's flight home, the seat's marks and numbers; the piece
// reveal's running totals across reveals.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <utility>
#include <vector>

#include "Game/Common/Tween.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Common/Mahjong/PieceReveal.h"
#include "Game/Common/TextLabel.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace piece_reveal_tests
{
    // A coroutine with nothing but co_return: it ends without yielding, so whoever runs it has no
    // wait to honour.
    quorax::Ref<System::Collections::IEnumerator> NoShow() { co_return; }

    // Notes the base and delta of each show it is asked for.
    class NotingSeat final : public game::PieceRevealSeat
    {
        QUORAX_CLASS(NotingSeat, "", "PieceRevealTestSeat", game::PieceRevealSeat)

    public:
        NotingSeat() {}
        quorax::Ref<System::Collections::IEnumerator> Show(quorax::Ref<game::SeatRevealRecord> record, int32_t baseTotal, int32_t delta) override
        {
            (void)record;
            // The pair is noted in the call itself. This override is a plain function that hands
            // back an iterator, so the note is there even if nobody advances that iterator.
            shown.emplace_back(baseTotal, delta);
            return NoShow();
        }
        std::vector<std::pair<int32_t, int32_t>> shown;

    protected:
        void Finalize() override
        {
            // The vector is this class's own native member, so it is ended here, before the base
            // class finalizes the rest of the object.
            game_test::EndMembers(shown);
            game::PieceRevealSeat::Finalize();
        }
    };
}

QUORAX_REGISTER(piece_reveal_tests::NotingSeat, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace piece_reveal_tests
{
    using namespace game_test;
    using game::PieceRevealSeat;
    using game::TextLabel;

    // Builds one seat with its labels, marks and number slots by hand, then steps the seat's show
    // with MoveNext. The waits are read and not served, so a show of several seconds runs at once
    // and each stop can be inspected.
    class PieceRevealSeatTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Set before the first object is made. The setting lives on the engine and not on the
            // fixture, so TearDown puts it back to null.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            sprites = AddScript<game::TextLabelSprites>("Cells");
            // The entries stay null: the tests read a label's text from its tag, not from its
            // pictures.
            sprites->sprites = Array<Ref<MorvaEngine::Sprite>>::New(TextLabel::kCellCount);
            seat = AddScript<PieceRevealSeat>("Seat");
            seat->totalLabel = Label("Total");
            seat->deltaLabel = Label("Delta");
            seat->markA = Engine().CreateGameObject("MarkA", seat->get_gameObject());
            seat->markB = Engine().CreateGameObject("MarkB", seat->get_gameObject());
            seat->root = Engine().CreateGameObject("Root", seat->get_gameObject());
            // Slot i of the sprite numbers and slot i of the labels belong to the same position;
            // the marks test fills them from two record arrays of different lengths.
            seat->numberSprites = Array<Ref<game::SpriteNumber>>::New(2);
            seat->numberLabels = Array<Ref<TextLabel>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
            {
                seat->numberSprites->at(i) = AddScriptTo<game::SpriteNumber>(Engine().CreateGameObject("Sprite", seat->get_gameObject()));
                seat->numberSprites->at(i)->images = Array<Ref<MorvaEngine::UI::Image>>::New(1);
                seat->numberSprites->at(i)->images->at(0) = AddScript<MorvaEngine::UI::Image>("Digit");
                seat->numberLabels->at(i) = Label("Number");
            }
            record = New<game::SeatRevealRecord>();
            // Empty arrays, not null ones: by default the record carries no numbers, and a test
            // that needs some replaces the array.
            record->sprites = Array<int32_t>::New(0);
            record->numbers = Array<int32_t>::New(0);
        }
        void TearDown() override
        {
            // The fixture's references go before the base TearDown runs.
            seat = nullptr;
            sprites = nullptr;
            record = nullptr;
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        Ref<TextLabel> Label(const char* name)
        {
            Ref<TextLabel> label = AddScriptTo<TextLabel>(Engine().CreateGameObject(name, seat->get_gameObject()));
            label->spriteSet = sprites;
            label->capacity = 8;
            return label;
        }
        // A label without a tag reads as "", so a cleared label and one never written compare
        // alike.
        static std::string TextOf(const Ref<TextLabel>& label) { return label->get_Tag().Get() != nullptr ? Utf8(label->get_Tag()) : ""; }
        static float WaitOf(const Ref<System::Collections::IEnumerator>& show)
        {
            // Works only while the show is stopped at a WaitForSeconds; call it after a MoveNext
            // that returned true.
            return As<MorvaEngine::WaitForSeconds>(show->get_Current())->seconds;
        }
        // Runs the show to its end: the total shown at each wait and the waits.
        void Run(int32_t baseTotal, int32_t delta)
        {
            // Cleared first because a test may call Run twice and index the second show from 0.
            shownTotals.clear();
            waits.clear();
            Ref<System::Collections::IEnumerator> show = seat->Show(record, baseTotal, delta);
            while (show->MoveNext())
            {
                // Read after MoveNext returns, so this is the text that stands during the wait
                // noted beside it.
                shownTotals.push_back(TextOf(seat->totalLabel));
                waits.push_back(WaitOf(show));
            }
        }
        // The totals shown at the fourteen counting waits (after the 0.5 s delta and flight).
        std::vector<std::string> CountingTotals() const { return { shownTotals.begin() + 2, shownTotals.begin() + 16 }; }

        Ref<game::TextLabelSprites> sprites;
        Ref<PieceRevealSeat> seat;
        Ref<game::SeatRevealRecord> record;
        // Parallel to waits. With a delta there are 17 entries: 0 and 1 for the delta and its
        // flight, 2 to 15 for the count, 16 for the closing hold. A show without a delta leaves a
        // single entry, so CountingTotals must not be used on it.
        std::vector<std::string> shownTotals;
        std::vector<float> waits;
    };

    TEST_F(PieceRevealSeatTest, APositiveDeltaBelowFifteenCountsByOneThenHolds)
    {
        // The target is 5 + 10 = 15. The first counting wait already shows 6, the tenth reaches
        // 15, and the last four repeat it, so the count keeps its fourteen steps however small the
        // delta is.
        Run(5, 10);
        ASSERT_EQ(shownTotals.size(), 17u);
        EXPECT_EQ(CountingTotals(), (std::vector<std::string>{ "+6", "+7", "+8", "+9", "+10", "+11", "+12", "+13", "+14", "+15", "+15",
                                                               "+15", "+15", "+15" }));
        EXPECT_EQ(shownTotals.back(), "+15");
        // Two waits of 0.5, fourteen of 0.1 and a closing 0.5 make the 17 stops, 2.9 seconds in
        // all.
        std::vector<float> expected{ 0.5f, 0.5f };
        expected.insert(expected.end(), 14, 0.1f);
        expected.push_back(0.5f);
        EXPECT_EQ(waits, expected);
        EXPECT_FALSE(seat->root->get_activeSelf());
    }

    TEST_F(PieceRevealSeatTest, ALargeDeltaStepsByItsFifteenthFromTheBase)
    {
        // The step is -30 / 15 = -2. Unlike the small delta, this count shows its base first: 100
        // at b = 0, then 98, down to 100 - 26 = 74 at b = 13. The closing stop shows the exact
        // target, 70.
        Run(100, -30);
        ASSERT_EQ(shownTotals.size(), 17u);
        std::vector<std::string> expected;
        for (int32_t b = 0; b < 14; ++b)
            expected.push_back(std::to_string(100 - 2 * b));
        // std::to_string writes no plus sign, so it is put on by hand: here for the first entry,
        // in the loop below for the others.
        expected[0] = "+100";
        for (int32_t b = 1; b < 14; ++b)
            expected[b] = "+" + expected[b];
        EXPECT_EQ(CountingTotals(), expected);  // 100 down to 74
        EXPECT_EQ(shownTotals.back(), "+70");

        // The target -2 is reached at the fifth counting wait and stands for nine more. On the way
        // the total 0 is written without a sign.
        Run(3, -5);  // within -1..0: down by one to the target, then held
        EXPECT_EQ(CountingTotals(), (std::vector<std::string>{ "+2", "+1", "0", "-1", "-2", "-2", "-2", "-2", "-2", "-2", "-2", "-2",
                                                               "-2", "-2" }));
    }

    TEST_F(PieceRevealSeatTest, NoDeltaHoldsTheBaseThreeSecondsWithoutAFlight)
    {
        // A position other than the origin, so that the home checked below can only have been read
        // from the label.
        seat->deltaLabel->get_transform()->set_position(MorvaEngine::Vector3(4, 0, 0));
        Run(-7, 0);
        EXPECT_EQ(shownTotals, std::vector<std::string>{ "-7" });
        EXPECT_EQ(waits, std::vector<float>{ PieceRevealSeat::kHoldSeconds });
        EXPECT_EQ(TextOf(seat->deltaLabel), "");
        // The end of the show turns off the root alone. The seat's own object stays active until
        // Hide is called.
        EXPECT_FALSE(seat->root->get_activeSelf());
        EXPECT_TRUE(seat->get_gameObject()->get_activeSelf());
        // The home is noted even though nothing flies, so a later show with a delta can rely on
        // it.
        EXPECT_TRUE(seat->hasDeltaHome);
        EXPECT_EQ(seat->deltaHome, MorvaEngine::Vector3(4, 0, 0));
        seat->Hide();
        EXPECT_FALSE(seat->get_gameObject()->get_activeSelf());
    }

    TEST_F(PieceRevealSeatTest, TheDeltaShowsThenFliesOntoTheTotalAndIsPutBackNextTime)
    {
        seat->deltaLabel->get_transform()->set_position(MorvaEngine::Vector3(1, 2, 0));
        seat->totalLabel->get_transform()->set_position(MorvaEngine::Vector3(9, 2, 0));
        Ref<System::Collections::IEnumerator> show = seat->Show(record, 0, 3);
        ASSERT_TRUE(show->MoveNext());
        EXPECT_EQ(TextOf(seat->deltaLabel), "+3");
        EXPECT_EQ(TextOf(seat->totalLabel), "0");
        EXPECT_TRUE(seat->root->get_activeSelf());
        // No tween yet: the delta first stands still for its wait, and the next step starts the
        // flight.
        EXPECT_EQ(game::Tween::Count(seat->deltaLabel->get_gameObject()), 0);
        ASSERT_TRUE(show->MoveNext());  // the flight has started
        EXPECT_EQ(game::Tween::Count(seat->deltaLabel->get_gameObject()), 1);
        EXPECT_EQ(TextOf(seat->deltaLabel), "+3");
        // This step ends the flight's wait: the delta text is cleared as the count begins.
        ASSERT_TRUE(show->MoveNext());
        EXPECT_EQ(TextOf(seat->deltaLabel), "");
        seat->deltaLabel->get_transform()->set_position(MorvaEngine::Vector3(9, 2, 0));  // where the flight ends

        // One step is enough, as the label is put back before the first wait. The home is the one
        // noted by the first show, (1, 2, 0); taking the label's current place instead would start
        // this flight on top of the total.
        seat->Show(record, 3, 1)->MoveNext();
        EXPECT_EQ(seat->deltaLabel->get_transform()->get_position(), MorvaEngine::Vector3(1, 2, 0));
    }

    TEST_F(PieceRevealSeatTest, TheMarksFollowTheFlagsAndTheNumbersTheirTexts)
    {
        // Turned off beforehand so that the set flag has to switch it on.
        seat->markA->SetActive(false);
        record->flagA = true;
        record->flagB = false;
        record->sprites = Array<int32_t>::New(2);
        record->sprites->at(0) = game::SpriteNumber::kHidden;
        record->sprites->at(1) = game::SpriteNumber::kHidden;
        record->numbers = Array<int32_t>::New(1);  // fewer texts than sprite numbers
        record->numbers->at(0) = 12;
        // Enabled beforehand, so the check below proves that kHidden turned the image off.
        seat->numberSprites->at(0)->images->at(0)->set_enabled(true);
        // Marks and numbers are set before the first wait, so a single step shows them.
        seat->Show(record, 0, 0)->MoveNext();
        EXPECT_TRUE(seat->markA->get_activeSelf());
        EXPECT_FALSE(seat->markB->get_activeSelf());
        EXPECT_FALSE(seat->numberSprites->at(0)->images->at(0)->get_enabled());
        EXPECT_EQ(TextOf(seat->numberLabels->at(0)), std::string(PieceRevealSeat::kNumberPrefix) + "12");
        EXPECT_EQ(TextOf(seat->numberLabels->at(1)), "");
    }

    TEST_F(PieceRevealSeatTest, TheRevealShowsSeatsWithARecordFromTheirRunningTotals)
    {
        // Installed before Reveal is called, as the reveal starts its seats' shows through the
        // engine.
        fake_engine::ScriptRunner::Install();
        Ref<game::PieceReveal> reveal = AddScript<game::PieceReveal>("Reveal");
        reveal->seats = Array<Ref<PieceRevealSeat>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            reveal->seats->at(i) = AddScript<NotingSeat>("Seat");
        auto noted = [&](int32_t i) { return Cast<NotingSeat>(reveal->seats->at(i))->shown; };
        using Shows = std::vector<std::pair<int32_t, int32_t>>;

        Ref<Array<Ref<game::SeatRevealRecord>>> records = Array<Ref<game::SeatRevealRecord>>::New(3);
        // Seats 0 and 2 share one record; entry 1 stays null.
        records->at(0) = record;
        records->at(2) = record;
        Ref<Array<int32_t>> deltas = Array<int32_t>::New(3);
        deltas->at(0) = 10;
        deltas->at(1) = 7;  // no record: not shown, not added
        deltas->at(2) = -4;
        // Seats 0 and 2 are shown from 0 and end at totals 10 and -4. Those totals are the bases
        // of the next reveal.
        reveal->Reveal(records, deltas);
        // The array has one entry, a 0 for seat 0. Seat 2 lies past its end, so both seats are
        // shown again with no change, from 10 and from -4.
        reveal->Reveal(records, Array<int32_t>::New(1));  // a missing delta counts as 0
        EXPECT_EQ(noted(0), (Shows{ { 0, 10 }, { 10, 0 } }));
        EXPECT_TRUE(noted(1).empty());
        EXPECT_EQ(noted(2), (Shows{ { 0, -4 }, { -4, 0 } }));
        // The 7 was dropped along with its missing record, and an index past the three seats also
        // reads as 0.
        EXPECT_EQ(reveal->TotalOf(1), 0);
        EXPECT_EQ(reveal->TotalOf(2), -4);
        EXPECT_EQ(reveal->TotalOf(5), 0);

        reveal->ResetSeats();
        reveal->Clear();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(reveal->seats->at(i)->get_gameObject()->get_activeSelf());
    }
}
