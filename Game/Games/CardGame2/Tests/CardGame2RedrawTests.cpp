// Card table game 2's table redraw from a received state (counters, cards-left labels,
// finishing places, a pass, the turn's buttons, auto-play, the end-of-hand reveal and the big
// win) and the settlement of a round.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <optional>
#include <string>
#include <vector>

#include "Game/Session/SeatView.h"
#include "Game/Session/SeatViewGroup.h"

namespace card_game2_redraw_tests
{
using namespace card_game2_scene;

namespace
{
    // The call recorder is addressed by these full signature texts, once to plant a result and
    // once to look up the last call, so they have to match the engine's signatures exactly.
    constexpr const char* kRandomInt = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";
    constexpr const char* kSetInteger = "MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)";
    // It has to differ from both layout constants, otherwise a panel left alone could not be told
    // from one laid out.
    constexpr int32_t kUntouched = 7;  // a seat view state no operation sets

    // Each test fills the rules' state by hand as if it had just been received, runs a redraw or a
    // settlement, then reads the scene objects back. State arrays are indexed from 0 while seat
    // numbers start at 1, so seat 3 is found at index 2. My seat is 1 unless a test changes it,
    // which makes view position and seat number the same.
    class CardGame2RedrawTest : public CardGame2Scene
    {
    protected:
        // The base set-up comes first because the lines after it already use the view and rules it
        // provides. View objects start hidden and buttons start shown, so a test that expects the
        // opposite can pass only if the redraw changed them.
        void SetUp() override
        {
            CardGame2Scene::SetUp();
            view->SetUp();
            view->BindRules();
            view->autoPlayOverlay = Hidden("AutoPlay");
            view->counterMark = Hidden("CounterMark");
            view->bigWinObject = Hidden("BigWin");
            view->pointsMarkers = Objects("Points");
            view->bonusShowObjects = Objects("BonusShow");
            view->cardsLeftBacks = Objects("LeftBack");
            view->seatResultLines = Objects("ResultLine");
            view->seatGroup = New<game::SeatViewGroup>();
            view->seatGroup->Views = Array<Ref<game::SeatView>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                Ref<game::SeatView> seat = AddScript<game::SeatView>("SeatView");
                seat->animator = As<MorvaEngine::Animator>(Engine().AddComponent(seat->get_gameObject(), ClassOf<MorvaEngine::Animator>()));
                // Seeds each panel with the marker value, so that a later comparison tells whether
                // the redraw laid this panel out.
                seat->SetState(kUntouched);
                view->seatGroup->Views->at(i) = seat;
            }
            counting->cardsLeftLabels = Array<Ref<MorvaEngine::Component>>::New(4);
            counting->openHandMarks = Objects("OpenMark");
            counting->finishBadges = Objects("Finish");
            for (int32_t i = 0; i < 4; ++i)
            {
                counting->cardsLeftLabels->at(i) = Badge("LeftLabel");
                // Labels start hidden, so one found active after a redraw was switched on by it.
                counting->cardsLeftLabels->at(i)->get_gameObject()->SetActive(false);
            }
            counting->playButton = Shown("Play");
            counting->passButton = Shown("Pass");
            counting->partnerPlayButton = Shown("PartnerPlay");
            counting->partnerPassButton = Shown("PartnerPass");
            counting->teamButtonA = Shown("TeamA");
            counting->teamButtonB = Shown("TeamB");
            counting->ComputeNeighbourSeats();
            // Twenty cards is neither of the special cases: 12 already draws no label, and 0
            // counts as a seat that has finished.
            for (int32_t s = 0; s < 4; ++s)
                counting->state.cardsLeft->at(s) = 20;
            counting->state.phase = 2;
            counting->state.turnSeat = 1;
        }
        // Makes four separate hidden objects that share one name, one for each seat index.
        Ref<Array<ObjectRef>> Objects(const char* name)
        {
            Ref<Array<ObjectRef>> objects = Array<ObjectRef>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                objects->at(i) = Hidden(name);
            return objects;
        }
        int32_t SeatViewState(int32_t index) { return view->seatGroup->Views->at(index)->state; }
        static bool On(const ObjectRef& o) { return o->get_activeSelf(); }
        // Sets up a play by a seat. The count is 1 whatever the text lists, which is enough to
        // tell it from a pass: the pass test sets a seat with a count of 0, and the tests without
        // a play leave the record alone. Just the characters of the text are written, with no
        // closing zero, so a shorter text after a longer one would keep the old tail.
        void PlayCards(int32_t seat, const char* text)
        {
            counting->state.currentPlay.seat = seat;
            counting->state.currentPlay.cardCount = 1;
            for (int32_t i = 0; text[i] != 0; ++i)
                counting->state.currentPlay.cardText->at(i) = (uint8_t)text[i];
        }
    };

    // With no play in the state the redraw stops early. The objects switched on beforehand cover
    // both sides: the old played card and seat 4's card back must go, while my partner's hand card
    // must stay because that later step is not reached.
    TEST_F(CardGame2RedrawTest, WithoutAPlayOnlyTheCountersLabelsAndPlacesAreDrawn)
    {
        counting->state.turnSeat = 2;
        counting->state.counterB = 1;
        counting->state.pointsTaken->at(2) = 10;
        counting->state.cardsLeft->at(1) = 11;
        counting->state.cardsLeft->at(2) = 12;
        counting->state.cardsLeft->at(3) = 0;
        // The index is the finishing place and the value is the seat, so index 1 with value 4 must
        // light the badge of seat 4, at index 3.
        counting->state.finishOrder->at(1) = 4;  // seat 4 went out second
        counting->state.handShown->at(1) = 1;
        counting->playedCardGrid->at(0)->get_gameObject()->SetActive(true);
        view->cardsLeftBacks->at(3)->SetActive(true);
        counting->partnerHandCards->at(0)->get_gameObject()->SetActive(true);
        counting->ShowState();

        EXPECT_FALSE(Active(counting->playButton));  // not my turn
        EXPECT_FALSE(Active(counting->passButton));
        EXPECT_TRUE(On(view->counterMark));
        EXPECT_TRUE(On(view->pointsMarkers->at(2)));
        EXPECT_FALSE(On(view->pointsMarkers->at(0)));
        EXPECT_FALSE(counting->playedCardGrid->at(0)->get_gameObject()->get_activeSelf());
        // Seat 2's shown hand gets its mark here, yet its panel stays as it was, as the loop
        // further down checks.
        EXPECT_TRUE(On(counting->openHandMarks->at(1)));
        // 11 cards: the count; 12: nothing; 0: hidden and the finishing place.
        EXPECT_TRUE(On(view->cardsLeftBacks->at(1)));
        EXPECT_TRUE(Active(counting->cardsLeftLabels->at(1)));
        EXPECT_EQ(BadgeText(counting->cardsLeftLabels->at(1)), "11");
        EXPECT_FALSE(On(view->cardsLeftBacks->at(2)));
        EXPECT_FALSE(Active(counting->cardsLeftLabels->at(2)));
        EXPECT_FALSE(On(view->cardsLeftBacks->at(3)));
        EXPECT_TRUE(On(counting->finishBadges->at(3)));
        // Guards against using the place as the badge index: place index 1 must not light badge 1.
        EXPECT_FALSE(On(counting->finishBadges->at(1)));
        // Nothing after the counters: no hand is hidden, no seat panel laid out, no play shown.
        EXPECT_TRUE(counting->partnerHandCards->at(0)->get_gameObject()->get_activeSelf());
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(SeatViewState(i), kUntouched) << i;
        // Null means the play texts were never filled in. Once a play is drawn, a seat without
        // cards has an empty text instead.
        EXPECT_EQ(counting->seatTexts->at(0).Get(), nullptr);
    }

    TEST_F(CardGame2RedrawTest, WithoutAPlayMyOpenHandOpensMyPartnersPanel)
    {
        // Index 0 is my own seat. The panel that opens is the one at index 2, seat 3, which sits
        // opposite me, and my neighbour's stays untouched.
        counting->state.handShown->at(0) = 1;
        counting->ShowState();
        EXPECT_EQ(SeatViewState(2), CardGame2Rules::kNormalLayout);
        EXPECT_EQ(SeatViewState(1), kUntouched);
    }

    TEST_F(CardGame2RedrawTest, APassShowsThePassBadgeAndOneOfTwoSeatAnimations)
    {
        struct Case
        {
            int32_t draw, variant;
        };
        // Draws up to 50 pick variant 4 and draws from 51 pick variant 30, checked at both sides
        // of the boundary and near both ends. The expected variants alternate because the recorder
        // is not cleared between cases: a call left over from the previous case would carry the
        // wrong number and fail.
        for (const Case c : { Case{ 50, 4 }, Case{ 51, 30 }, Case{ 1, 4 }, Case{ 99, 30 } })
        {
            fake_engine::Recorder().SetResult(kRandomInt, c.draw);
            counting->state.currentPlay.seat = 2;
            // A seat together with a count of 0 is what makes this a pass and not a table without
            // a play.
            counting->state.currentPlay.cardCount = 0;
            counting->ShowState();
            const std::optional<fake_engine::RecordedCall> set = fake_engine::Recorder().Last(kSetInteger);
            ASSERT_TRUE(set.has_value());
            // Compares just the end of the recorded arguments, so the parameter id in front does
            // not matter. The leading comma and space keep a value such as 14 from passing for 4.
            const std::string tail = ", " + std::to_string(c.variant);
            EXPECT_EQ(set->args.substr(set->args.size() - tail.size()), tail) << c.draw << ": " << set->args;
            EXPECT_EQ(BadgeText(counting->seatBadges->at(1)), game::cardgame2::texts::kPassText);
        }
    }

    TEST_F(CardGame2RedrawTest, TheShownPlaysComeFromTheStatesSeatTexts)
    {
        const char* text = "7_8";
        // The seats' texts share one flat array with 48 bytes for each seat, so seat 3 starts at 2
        // * 48 = 96 and these three characters go to 96, 97 and 98.
        for (int32_t i = 0; text[i] != 0; ++i)
            counting->state.seatPlayTexts->at(2 * 48 + i) = (uint8_t)text[i];
        // A current play is needed to get past the early stop; without it the seat texts would
        // stay null.
        PlayCards(3, "7_8");
        counting->state.lastPlay.seat = 3;
        counting->ShowState();
        EXPECT_EQ(Utf8(counting->seatTexts->at(2)), "7_8");
        EXPECT_EQ(Utf8(counting->seatTexts->at(0)), "");
        // Two cards centred in my partner's row (row 2): columns 5 and 6.
        EXPECT_TRUE(counting->playedCardGrid->at(2 * counting->playedColumns + 5)->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(counting->playedCardGrid->at(2 * counting->playedColumns + 6)->get_gameObject()->get_activeSelf());
    }

    TEST_F(CardGame2RedrawTest, TheTurnsButtonsFollowTheTurnHoldAndAutoPlay)
    {
        struct Case
        {
            int32_t turn, hold, lastCount, autoOn;
            bool seated;
            bool play, pass, autoPlaying;
        };
        // A hold on the turn hides both buttons, and an empty last play hides just the pass
        // button, since there is nothing to beat. The last two cases differ only in being seated,
        // which decides whether the auto-play flag takes effect.
        const Case cases[] = {
            { 1, 0, 1, 0, true, true, true, false },    // my turn, a play to beat
            { 1, 0, 0, 0, true, true, false, false },   // my turn to lead: no pass
            { 1, 1, 1, 0, true, false, false, false },  // the turn is held: nothing shown
            { 1, 0, 1, 1, false, false, false, true },  // auto-play on, not seated
            { 1, 0, 1, 1, true, true, true, false },    // auto-play only when not seated
        };
        for (const Case& c : cases)
        {
            // Earlier cases would otherwise leak into this one. The pass button is not reset, so
            // the lead case, which follows a case that showed it, also checks that the redraw
            // takes it away.
            counting->autoPlaying = false;
            view->autoPlayOverlay->SetActive(false);
            counting->playButton->get_gameObject()->SetActive(false);
            session->set_IsSeated(c.seated);
            counting->state.turnSeat = (uint8_t)c.turn;
            // The hold is stored by seat index, hence the turn's seat number less one.
            counting->state.turnHold->at(c.turn - 1) = c.hold;
            counting->state.lastPlay.cardCount = c.lastCount;
            counting->state.autoPlay->at(0).autoOn = c.autoOn;
            // Gives the redraw a play by another seat, so that it goes on to the turn's buttons.
            PlayCards(2, "9");
            counting->ShowState();
            EXPECT_EQ(Active(counting->playButton), c.play) << c.hold << c.lastCount << c.autoOn << c.seated;
            EXPECT_EQ(Active(counting->passButton), c.pass) << c.hold << c.lastCount << c.autoOn << c.seated;
            EXPECT_EQ(counting->autoPlaying, c.autoPlaying) << c.hold << c.lastCount << c.autoOn << c.seated;
            EXPECT_EQ(On(view->autoPlayOverlay), c.autoPlaying);
        }
    }

    TEST_F(CardGame2RedrawTest, AHandThatEndsWithOneSeatOutIsABigWinAbove199Points)
    {
        struct Case
        {
            int32_t first, second, pointsA, pointsB;
            int32_t bigWin;
            bool revealed;
        };
        // The two point values belong to seats 2 and 4, which are partners and are added together:
        // 120 + 85 = 205 is a big win, 120 + 75 = 195 is not. The third case has the same 205 but
        // two finished seats, so the reveal takes the place of the big win. A 0 in the finishing
        // order means that nobody holds that place.
        const Case cases[] = {
            { 2, 0, 120, 85, 1, false },  // seat 2 alone out, its side took 205
            { 2, 0, 120, 75, 0, false },  // 195: nothing
            { 2, 4, 120, 85, 0, true },   // two seats out: the hands are revealed
            { 0, 0, 0, 0, 0, true },      // nobody out
        };
        for (const Case& c : cases)
        {
            session->set_IsSeated(true);
            // These results stay on the rules and the view between redraws, so each case has to
            // start from neutral values.
            counting->bigWin = 0;
            counting->resumeMark = -1;
            view->bigWinObject->SetActive(false);
            for (int32_t i = 0; i < 4; ++i)
                view->seatGroup->Views->at(i)->SetState(kUntouched);
            counting->state.options.roundEnded = true;
            counting->state.finishOrder->at(0) = c.first;
            counting->state.finishOrder->at(1) = c.second;
            counting->state.pointsTaken->at(1) = c.pointsA;
            counting->state.pointsTaken->at(3) = c.pointsB;
            // Seat 2 is out of cards in each case, even the one where nobody has finished. Whether
            // a panel opens at the reveal follows the cards left, not the finishing order: in the
            // third case seat 4 is listed as out but still has its 20 cards, and its panel opens.
            counting->state.cardsLeft->at(1) = 0;
            PlayCards(3, "9");
            counting->ShowState();
            EXPECT_EQ(counting->bigWin, c.bigWin) << c.first << c.second << c.pointsB;
            EXPECT_EQ(On(view->bigWinObject), c.bigWin == 1) << c.first << c.second << c.pointsB;
            EXPECT_EQ(counting->resumeMark, c.revealed ? 0 : -1) << c.first << c.second;
            // The reveal opens the panels of the seats that still hold cards (not seat 2); the
            // visible-hands pass has made every hidden hand's panel compact before.
            EXPECT_EQ(SeatViewState(3), c.revealed ? CardGame2Rules::kNormalLayout : CardGame2Rules::kCompactLayout) << c.first << c.second;
            EXPECT_EQ(SeatViewState(1), CardGame2Rules::kCompactLayout) << c.first << c.second;
        }
    }

    TEST_F(CardGame2RedrawTest, WithoutASeatNothingIsDrawn)
    {
        // A place of -1 means that my seat is not known. The counter set next would light the mark
        // if the redraw ran, as it does in the first test.
        api->myPlayer->Place = -1;
        counting->state.counterB = 1;
        counting->ShowState();
        EXPECT_FALSE(On(view->counterMark));
    }

    TEST_F(CardGame2RedrawTest, ASavedRedrawKeepsTheBaseCounter)
    {
        counting->baseCounter = 17;
        counting->ShowStateSaved();
        EXPECT_EQ(counting->savedCounter, 17);
    }

    // [SECTION] Settlement
    TEST_F(CardGame2RedrawTest, NotSeatedTheRoundsResultsAreScoredAndSummed)
    {
        session->set_IsSeated(false);
        // A start other than 0 shows that the sums take over the whole score and not just this
        // round's part.
        for (int32_t p = 0; p < 4; ++p)
            counting->get_SeatStates()->at(p).score = -5;
        counting->state.seatResult->at(2) = 7;
        counting->SettleRound();
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(counting->seatSums->at(i), counting->get_SeatStates()->at(i).score) << i;
        EXPECT_EQ(counting->seatSums->at(0), -5);
        // Index 2 has a result of 7, so its score has to move away from -5. Index 0 has none and
        // keeps it.
        EXPECT_NE(counting->seatSums->at(2), -5);
        EXPECT_FALSE(On(view->seatResultLines->at(0)));
    }

    TEST_F(CardGame2RedrawTest, SeatedTheSeatTotalsFollowTheRoomsLastRound)
    {
        session->set_IsSeated(true);
        room->Members = Array<Ref<game::RoomMember>>::New(4);
        Ref<game::RoundRecord> round = New<game::RoundRecord>();
        round->Scores = Array<int32_t>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            room->Members->at(i) = New<game::RoomMember>();
            room->Members->at(i)->UserId = 500 + i;
            round->Scores->at(i) = 10 * (i + 1);
            // The room's value is looked up by user id: position i holds id 500 + i, which leads
            // to member i and so to a last-round score of 10 * (i + 1).
            counting->get_SeatValues()->at(i) = 500 + i;
            counting->state.seatResult->at(i) = i % 2 == 0 ? 1 : -1;
            // The score rows lie one after another with four seats in each, so seat 4 at index 3
            // gets 103, 203 and 303, the values checked on its result below.
            for (int32_t row = 0; row < 3; ++row)
                counting->state.scoreRows->at(row * 4 + i) = 100 * (row + 1) + i;
        }
        room->Rounds->Add(round);
        // Switched on so that the check at the end can show the settlement hiding it.
        view->bigWinObject->SetActive(true);
        // Position 1 already holds the room's value, 2 nothing yet, 3 another value.
        const int32_t before[4] = { 10, 0, 99, 40 };
        for (int32_t p = 0; p < 4; ++p)
            counting->seatTotals->at(p) = before[p];
        SetMySeat(2);  // positions: seat 2 is 1, seat 3 is 2, seat 4 is 3, seat 1 is 4
        counting->SettleRound();
        // A total that is 0 or equal to the room's value becomes that value plus the round's
        // result: 10 - 1 = 9 for seat 2, 20 + 1 = 21 for seat 3, 40 + 1 = 41 for seat 1. Position
        // 3 held 99 against the room's 30, so it takes 30 as it is and seat 4's -1 is not added.
        const int32_t after[4] = { 9, 21, 30, 41 };
        for (int32_t p = 0; p < 4; ++p)
        {
            EXPECT_EQ(counting->seatTotals->at(p), after[p]) << p;
            EXPECT_TRUE(On(view->seatResultLines->at(p))) << p;
        }
        Ref<game::cardgame2::SeatResult> partner = counting->seatResults->at(2);  // seat 4
        ASSERT_NE(partner.Get(), nullptr);
        // The round's result is recorded here even though this seat's total did not take it in.
        EXPECT_EQ(partner->roundResult, -1);
        EXPECT_EQ(partner->scoreRowA, 103);
        EXPECT_EQ(partner->scoreRowB, 203);
        EXPECT_EQ(partner->scoreRowC, 303);
        EXPECT_FALSE(On(view->bigWinObject));
    }
}
}
