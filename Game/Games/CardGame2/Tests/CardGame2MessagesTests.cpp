// Card table game 2's record handling: the records told by length, what each applies, the
// steps that run after it, the seat and turn checks on peer data, and the four operations
// the handler runs after a record.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <string>
#include <vector>

#include "Game/Session/SocketClient.h"
#include "Platform/ClassLibrary/Convert.h"

namespace card_game2_messages_tests
{
using namespace card_game2_scene;
using game::cardgame2::CardGame2ActionRecord;
using game::cardgame2::CardGame2AutoPlayRecord;
using game::cardgame2::CardGame2CallRecord;
using game::cardgame2::CardGame2FullStateRecord;
using game::cardgame2::CardGame2StateRecord;

namespace
{
    class CardGame2MessagesTest : public CardGame2Scene
    {
    protected:
        void SetUp() override
        {
            CardGame2Scene::SetUp();
            view->SetUp();
            view->BindRules();
            counting->ComputeNeighbourSeats();
            counting->panelC = Shown("PanelC");
            counting->panelD = Shown("PanelD");
            for (int32_t s = 0; s < 4; ++s)
                counting->state.cardsLeft->at(s) = 20;
        }
        template<class R>
        static Ref<System::String> Encode(const R& record)
        {
            return System::Convert::ToBase64String(game::GameUtil::StructToBytes(record));
        }
        static CardGame2StateRecord NewState(uint8_t phase, uint8_t turnSeat)
        {
            CardGame2StateRecord s{};
            CardGame2StateRecord::Init(s);
            s.phase = phase;
            s.turnSeat = turnSeat;
            return s;
        }
        static CardGame2FullStateRecord NewFullState(uint8_t phase, uint8_t turnSeat)
        {
            CardGame2FullStateRecord full{};
            CardGame2FullStateRecord::Init(full);
            full.state = NewState(phase, turnSeat);
            return full;
        }
        void Action(int32_t seat, int32_t action, int32_t value)
        {
            counting->HandleRecord(Encode(CardGame2ActionRecord{ (uint8_t)seat, (uint8_t)action, (uint8_t)value }));
        }
        // Something only the phase display's round start wipes: the state is reset.
        void MarkState() { counting->state.cardsLeft->at(0) = 5; }
        bool StateKept() { return counting->state.cardsLeft->at(0) == 5; }
    };

    // [SECTION] Records by length
    TEST_F(CardGame2MessagesTest, AnAutoPlayRecordTouchesOnlyItsSeatsEntry)
    {
        MarkState();
        counting->HandleRecord(Encode(CardGame2AutoPlayRecord{ 10, 1, 2, 2 }));
        EXPECT_EQ(counting->state.autoPlay->at(1).autoValue, 10);
        EXPECT_EQ(counting->state.autoPlay->at(1).autoOn, 1);
        EXPECT_TRUE(StateKept());  // no phase display
        for (int32_t seat : { 0, 5 })
        {
            counting->HandleRecord(Encode(CardGame2AutoPlayRecord{ 10, 1, seat, 2 }));
            EXPECT_TRUE(StateKept());
        }
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kRecordBadSeat), 2);
    }

    TEST_F(CardGame2MessagesTest, ACallIsStoredOnlyWithAValueAndEndsAfterItsLog)
    {
        MarkState();
        counting->HandleRecord(Encode(CardGame2CallRecord{ 0, 1, 2, 0, false, false, false }));
        EXPECT_EQ(counting->state.call.seat, 0);
        counting->HandleRecord(Encode(CardGame2CallRecord{ 0, 1, 2, 3, true, false, true }));
        EXPECT_EQ(counting->state.call.seat, 2);
        EXPECT_EQ(counting->state.call.value, 3);
        EXPECT_TRUE(counting->state.call.isTen);
        EXPECT_TRUE(StateKept());
        EXPECT_EQ(BadgeText(counting->seatBadges->at(1)), Utf8(counting->GetCallText(1, 3, 0)));
        counting->HandleRecord(Encode(CardGame2CallRecord{ 0, 1, 9, 3, false, false, false }));
        EXPECT_EQ(counting->state.call.seat, 2);
    }

    TEST_F(CardGame2MessagesTest, OtherLengthsRunOnlyTheBonusAndPhaseSteps)
    {
        for (int32_t length : { 4, 5, 100 })
        {
            MarkState();
            counting->HandleRecord(System::Convert::ToBase64String(Array<uint8_t>::New(length)));
            EXPECT_FALSE(StateKept()) << length;  // phase 0: the round starts again
        }
        MarkState();
        Action(2, 9, 1);  // an unknown action: only its log and the refresh after actions
        EXPECT_TRUE(StateKept());
    }

    TEST_F(CardGame2MessagesTest, AnEmptyOrUnreadableTextIsIgnored)
    {
        MarkState();
        for (const char* text : { "", "not base64!" })
            counting->HandleRecord(Str(text));
        counting->HandleRecord(nullptr);
        EXPECT_TRUE(StateKept());
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kRecordUnreadable), 1);
    }

    TEST_F(CardGame2MessagesTest, AStateWithATurnSeatOutsideTheTableIsDroppedInThePlayPhase)
    {
        MarkState();
        counting->playCounter = 2;
        counting->HandleRecord(Encode(NewState(2, 9)));
        counting->HandleRecord(Encode(NewFullState(2, 0)));
        EXPECT_TRUE(StateKept());
        EXPECT_EQ(counting->playCounter, 2);
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kRecordBadTurn), 2);
        // Outside the play phase the turn seat indexes nothing.
        CardGame2StateRecord waiting = NewState(3, 9);
        waiting.cardsLeft->at(0) = 7;
        waiting.options.roundEnded = true;  // the result stays: no next round resets the state
        counting->HandleRecord(Encode(waiting));
        EXPECT_EQ(counting->state.cardsLeft->at(0), 7);
        EXPECT_EQ(counting->state.turnSeat, 9);
    }

    TEST_F(CardGame2MessagesTest, AFullStateResetsThePlayCounterAndAFreshDealLaysOutMyHand)
    {
        CardGame2FullStateRecord full = NewFullState(3, 1);
        full.state.referencePlayerId = 999;  // not mine
        full.state.options.roundEnded = true;  // the result stays: no next round resets the state
        for (int32_t s = 0; s < 4; ++s)
            full.state.cardsLeft->at(s) = 39;
        for (int32_t i = 0; i < 3; ++i)
        {
            full.cardTable.entries->at(i).cardCode = 20 + i;
            full.cardTable.entries->at(i).rank = (uint8_t)(5 + i);
            full.cardTable.entries->at(i).ownerSeat = 1;
        }
        counting->playCounter = 3;
        counting->HandleRecord(Encode(full));
        EXPECT_EQ(counting->playCounter, 0);
        EXPECT_EQ(counting->cards->at(1).cardCode, 21);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < 3; ++i)
            ids.push_back(counting->myHandCards->at(i)->cardId);
        EXPECT_EQ(ids, (std::vector<int32_t>{ 22, 21, 20 }));  // grouped, highest rank first

        // Not a fresh deal and not mine: nothing is laid out, the counter still resets.
        for (int32_t i = 0; i < 3; ++i)
            counting->myHandCards->at(i)->cardId = 0;
        full.state.cardsLeft->at(2) = 30;
        counting->playCounter = 1;
        counting->HandleRecord(Encode(full));
        EXPECT_EQ(counting->playCounter, 0);
        EXPECT_EQ(counting->myHandCards->at(0)->cardId, 0);
    }

    TEST_F(CardGame2MessagesTest, AFullStateOfMineInThePlayPhaseShowsMyTurnsButtons)
    {
        counting->playButton = Shown("Play");
        counting->playButton->get_gameObject()->SetActive(false);
        CardGame2FullStateRecord full = NewFullState(2, 1);
        full.state.referencePlayerId = 101;  // my user id
        full.state.bonusCounts->at(0) = 0;
        for (int32_t s = 0; s < 4; ++s)
            full.state.cardsLeft->at(s) = 20;
        counting->HandleRecord(Encode(full));
        EXPECT_TRUE(Active(counting->playButton));
        EXPECT_EQ(api->players->get_Item(0)->Countdown, 24);  // my turn timer
        EXPECT_TRUE(Active(counting->teamButtonA));           // both partners hold cards
    }

    // [SECTION] Actions
    TEST_F(CardGame2MessagesTest, LayingAHandOpenHappensOncePerPartnership)
    {
        Action(1, 5, 2);  // seat 1 lays its partner's hand open
        EXPECT_EQ(counting->state.handShown->at(2), 1);
        EXPECT_EQ(counting->state.handShown->at(0), 0);
        Action(3, 5, 1);  // a second one while seat 3's hand is open
        EXPECT_EQ(counting->state.handShown->at(2), 1);
        EXPECT_EQ(counting->state.handShown->at(0), 0);
        Action(2, 5, 1);  // the other partnership lays its own open
        EXPECT_EQ(counting->state.handShown->at(1), 1);
    }

    TEST_F(CardGame2MessagesTest, AnAnswerWithoutAnAskOnlyStartsThePartnersShortSettle)
    {
        counting->state.seatMarksA->at(2) = 3;
        counting->state.seatMarksA->at(0) = 3;
        Action(3, 3, 1);  // seat 3 agrees; its partner is me (seat 1)
        EXPECT_EQ(counting->state.seatMarksC->at(2), 1);
        EXPECT_EQ(counting->state.seatMarksC->at(0), 2);
        for (int32_t seat : { 1, 3 })
        {
            EXPECT_EQ(counting->state.seatMarksA->at(seat - 1), 0) << seat;
            EXPECT_EQ(counting->state.seatMarksB->at(seat - 1), 0) << seat;
            EXPECT_EQ(counting->state.handControl->at(seat - 1), 0) << seat;
        }
        EXPECT_EQ(counting->get_SeatStates()->at(0).settleTicks, 5);  // (6, 5) on me
        EXPECT_EQ(BadgeText(counting->badgePanel), std::string(game::cardgame2::texts::kSettlePrefix) + "5s");
        EXPECT_EQ(counting->get_SeatStates()->at(2).settleTicks, 0);  // seat 3's own
    }

    TEST_F(CardGame2MessagesTest, AnAnswerAfterAnAskHandsThePartnersHandOver)
    {
        counting->state.seatMarksB->at(1) = 3;  // seat 2 asked to play on
        counting->state.cardsLeft->at(0) = 0;   // my hand is empty
        Action(4, 3, 1);                        // seat 4 agrees: it plays seat 2's hand
        EXPECT_EQ(counting->state.handControl->at(3), 1);
        EXPECT_EQ(counting->state.handControl->at(1), 2);
        EXPECT_EQ(counting->state.handShown->at(1), 1);  // shown to me as my hand is empty
        Action(2, 6, 1);
        EXPECT_EQ(counting->state.handControl->at(3), 0);
        EXPECT_EQ(counting->state.handControl->at(1), 0);
    }

    TEST_F(CardGame2MessagesTest, AskingStartsTheDecideAndSettleCountdowns)
    {
        Action(3, 1, 3);  // my partner asks to lay open
        EXPECT_EQ(counting->state.seatMarksA->at(2), 3);
        EXPECT_EQ(counting->get_SeatStates()->at(2).badgeTicks, 15);
        EXPECT_EQ(counting->get_SeatStates()->at(0).settleTicks, 15);
        // The choice for me: my partner asked, so the two answers are offered.
        EXPECT_TRUE(Active(counting->panelC));
        EXPECT_TRUE(Active(counting->panelD));
        EXPECT_FALSE(Active(counting->teamButtonA));
    }

    // [SECTION] After a record
    TEST_F(CardGame2MessagesTest, TheChoiceControlsFollowTheMarksAndTheCardsLeft)
    {
        struct Case
        {
            int32_t mineLeft, partnerLeft, partnerMarkA, myBadgeTicks;
            bool a, cd;
        };
        const Case cases[] = {
            { 20, 20, 0, 0, true, false },  // both hold cards: the ask button
            { 20, 20, 3, 0, false, true },  // my partner asked: the answers
            { 20, 20, 0, 4, false, false }, // my own countdown runs
            { 0, 20, 0, 0, false, false },  // my hand is empty
        };
        for (const Case& c : cases)
        {
            counting->state.cardsLeft->at(0) = c.mineLeft;
            counting->state.cardsLeft->at(2) = c.partnerLeft;
            counting->state.seatMarksA->at(2) = (uint8_t)c.partnerMarkA;
            counting->get_SeatStates()->at(0).badgeTicks = c.myBadgeTicks;
            counting->AfterActionRecord();
            EXPECT_EQ(Active(counting->teamButtonA), c.a) << c.mineLeft << c.partnerMarkA << c.myBadgeTicks;
            EXPECT_EQ(Active(counting->panelC), c.cd) << c.mineLeft << c.partnerMarkA << c.myBadgeTicks;
        }
        api->myPlayer->State = 0;  // not at the table yet: nothing
        counting->panelC->get_gameObject()->SetActive(false);
        counting->state.seatMarksA->at(2) = 3;
        counting->state.cardsLeft->at(0) = 20;
        counting->AfterActionRecord();
        EXPECT_FALSE(Active(counting->panelC));
    }

    TEST_F(CardGame2MessagesTest, ThePhaseDisplayShowsTheHintForAWatchingPlayer)
    {
        counting->hintLabel1 = Shown("Hint");
        counting->hintLabel1->get_gameObject()->SetActive(false);
        counting->state.phase = 1;
        counting->ShowPhase();
        EXPECT_FALSE(Active(counting->hintLabel1));
        api->myPlayer->State = 4;
        counting->ShowPhase();
        EXPECT_TRUE(Active(counting->hintLabel1));
        counting->baseCounter = 12;
        counting->state.phase = 2;
        counting->ShowPhase();
        EXPECT_EQ(counting->savedCounter, 12);
    }

    TEST_F(CardGame2MessagesTest, ASeatsPlayerValueIsMineTheListsOrTheIndexItself)
    {
        SetMySeat(2);
        api->myPlayer->UserId = 555;
        EXPECT_EQ(counting->GetSeatPlayerValue(1, 1), 555);  // my seat
        EXPECT_EQ(counting->GetSeatPlayerValue(2, 1), 103);
        EXPECT_EQ(counting->GetSeatPlayerValue(7, 1), 7);   // above 4: the index is the id
        EXPECT_EQ(counting->GetSeatPlayerValue(3, 2), api->players->get_Item(3)->LevelIndex);
        EXPECT_EQ(counting->GetSeatPlayerValue(9, 2), -1);  // no player with that id
    }

    TEST_F(CardGame2MessagesTest, TheQueueAndTheLiveRouteReachTheHandler)
    {
        MarkState();
        counting->HandleQueuedMessage(New<game::ReceivedMessage>(nullptr, Encode(CardGame2AutoPlayRecord{ 10, 1, 3, 2 })));
        EXPECT_EQ(counting->state.autoPlay->at(2).autoOn, 1);
        view->OnTableMessage(Encode(CardGame2AutoPlayRecord{ 10, 1, 4, 2 }));
        EXPECT_EQ(counting->state.autoPlay->at(3).autoOn, 1);
        counting->HandleQueuedMessage(nullptr);
        EXPECT_TRUE(StateKept());
    }
}
}
