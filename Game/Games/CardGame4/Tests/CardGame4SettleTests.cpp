// Card table game 4's settlement, waiting phase and hooks, voices and the card sprite helpers.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

#include "Game/Session/ItemList.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace card_game4_settle_tests
{
    using namespace card_game4_rig;
    using game::CardGame4Play;
    using quorax_test::Utf8;

    // The tests fill a finished round's state by hand, run the settlement, or drive the phase,
    // event, voice and sprite methods, and compare the result lines and recorded calls. A seat's
    // change is points plus place part plus tally part minus a baseline. A coin table multiplies
    // it by levelRate and marks the seat in scored, while a room keeps it in roomTotals on top of
    // the session's earlier rounds. State is indexed by seat and result lines by view, so my seat
    // 3 is index 2 in the first and 0 in the second.
    class CardGame4SettleTest : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            CardGame4Test::SetUp();
            Bind();
            rules->state = State(3);
            rules->state.currentSeat = 4;
            rules->deck = Deck();
            // Written after Bind(), since OnBind sets levelRate to 0.
            rules->levelRate = 2;
        }
        void TearDown() override
        {
            // The session object outlives the test, so the room is dropped here or the next test
            // would add its rounds to a total.
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            CardGame4Test::TearDown();
        }
        // Fills in seat order from seat 1. A shorter list leaves the remaining seats as they were,
        // and each value has to fit a byte.
        void Tallies(std::vector<int32_t> values)
        {
            for (size_t i = 0; i < values.size(); ++i)
                rules->state.tally->at((int32_t)i) = (uint8_t)values[i];
        }
    };

    TEST_F(CardGame4SettleTest, TallyDifferencesSumToZero)
    {
        Tallies({ 3, 1, 0, 0, 0 });
        std::vector<int32_t> d;
        for (int32_t i = 0; i < 5; ++i)
            d.push_back(rules->TallyDifference(i));
        // Each seat's own tally times the player count, minus the sum of all tallies, which is 4:
        // 5 x 3 - 4 = 11, 5 x 1 - 4 = 1, and 0 - 4 = -4 for the other three.
        EXPECT_EQ(std::vector<int32_t>({ 11, 1, -4, -4, -4 }), d);
    }

    TEST_F(CardGame4SettleTest, ACoinTableAppliesEachSeatsChangeOnce)
    {
        // Three players at seats 1..3: seat 3 (me) has points 35, place 3 and a tally difference of 2.
        rules->state.playerCount = 3;
        // The empty seats have to agree with playerCount, which is the multiplier in the tally
        // difference.
        rules->state.seatPlayers->at(3) = rules->state.seatPlayers->at(4) = -1;
        Tallies({ 1, 1, 2 });  // mine: (3 - 1) x 2 - 2 = 2
        rules->state.points->at(2) = 35;
        rules->state.place->at(2) = 3;
        rules->state.scored->at(0) = 1;  // seat 1 was applied before
        rules->ShowSettlement();
        Ref<game::cardgame4::CardGame4Result> mine = rules->coinResults->at(0);
        EXPECT_EQ(35, mine->points);
        // The place part is (3 - 2) x 30, and the tally part on the next line is the difference 2
        // x 30.
        EXPECT_EQ(30, mine->place);
        EXPECT_EQ(60, mine->tally);
        // 35 + 30 + 60 - 100 = 25 before the base score.
        EXPECT_EQ(50, mine->total);  // 25 x base score 2
        ASSERT_EQ(2u, Calls().scores.size());  // seats 2 and 3
        // The recorded change is 25, without the base score; only the result line carries the
        // multiplied 50.
        EXPECT_EQ((std::pair<int32_t, int32_t>{ 2, 25 }), Calls().scores[1]);
        // This mark is what stops the second ShowSettlement below from applying the change again.
        EXPECT_EQ(1, rules->state.scored->at(2));
        EXPECT_EQ(0, rules->coinResults->at(2)->points);  // seat 5, empty: a new empty line (view 3)
        EXPECT_EQ(1, CallCount("CardGame4View.StartCountdownLater()"));  // the countdown starts 1.5 s later
        // Back at 0, so the next ResetRound clears this round.
        EXPECT_EQ(0, rules->resetDone);
        EXPECT_EQ("p3", Utf8(rules->seatNames->at(0)));  // names and coins are kept by view position
        // The same settlement again: nothing applied twice.
        rules->ShowSettlement();
        EXPECT_EQ(2u, Calls().scores.size());
    }

    TEST_F(CardGame4SettleTest, ARoomSettlementScoresByTheRoomsUnitAndBaseline)
    {
        SeatInRoom(true);
        // Any kept text stops the options from being read again, which would overwrite the unit,
        // bonus and baseline set by hand below.
        rules->roomOptions = S("x");
        rules->bonusUnit = 50;
        rules->optPlaceBonus = true;
        rules->baseline = 120;
        rules->state.playerCount = 2;
        // Only seats 3 and 4 are taken, matching the player count of 2.
        rules->state.seatPlayers->at(0) = rules->state.seatPlayers->at(1) = rules->state.seatPlayers->at(4) = -1;
        Tallies({ 0, 0, 0, 1, 0 });  // me: (2 - 1) x 0 - 1 = -1
        rules->state.points->at(2) = 40;
        rules->state.place->at(2) = 4;
        rules->state.tally->at(3) = 1;
        rules->ShowSettlement();
        Ref<game::cardgame4::CardGame4Result> mine = rules->roomResults->at(0);
        // (4 - 2) x 50 for the place, and the difference of -1 x 50 for the tally.
        EXPECT_EQ(100, mine->place);
        EXPECT_EQ(-50, mine->tally);
        // 40 + 100 - 50 - 120 = -30. The levelRate of 2 from SetUp is not applied in a room.
        EXPECT_EQ(-30, mine->total);
        // No session room is set in this test, so the total is this round alone.
        EXPECT_EQ(-30, rules->roomTotals->at(0));
        EXPECT_EQ(0, rules->state.phase);
        EXPECT_EQ(1, CallCount("CardGame4View.ShowResultObject(0, true)"));
        EXPECT_EQ(1, CallCount("CardGame4View.ShowSettleHighlight(0, false)"));
        // A room settlement records no coin change for any seat.
        EXPECT_TRUE(Calls().scores.empty());
    }

    TEST_F(CardGame4SettleTest, TheRoomTotalAddsTheRoundToTheSessionOnlyOnce)
    {
        SeatInRoom(true);
        rules->roomOptions = S("x");
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        // Entry 0 is never filled, so the search for a user has to get past an empty member.
        room->Members = Array<Ref<game::RoomMember>>::New(2);
        room->Members->at(1) = New<game::RoomMember>();
        room->Members->at(1)->UserId = 102;
        room->Rounds = New<System::Collections::Generic::List<Ref<game::RoundRecord>>>();
        for (int32_t score : { 7, 5 })
        {
            Ref<game::RoundRecord> round = New<game::RoundRecord>();
            round->Scores = Array<int32_t>::New(2);
            // A score belongs to the member at the same index, here 1, the entry with user id 102.
            round->Scores->at(1) = score;
            room->Rounds->Add(round);
        }
        game::RoomSession::get_Instance()->CurrentRoom = room;
        // The user id at view 1 is what links a result line to its member.
        rules->get_SeatValues()->at(0) = 102;
        // 7 + 5 from the two stored rounds.
        EXPECT_EQ(12, rules->GetSessionTotal(0));
        rules->state.points->at(2) = 110;  // the round's total: 110 - 100 = 10 (place part 0, tallies 0)
        rules->state.place->at(2) = 2;
        rules->ShowSettlement();
        // The 12 from earlier rounds plus this round's 10.
        EXPECT_EQ(22, rules->roomTotals->at(0));
        // The same round again: the total is not raised a second time.
        rules->ShowSettlement();
        // 32 would be 22 with the round's 10 added once more.
        EXPECT_NE(32, rules->roomTotals->at(0));
        // Outside a room there is no session total.
        SeatInRoom(false);
        EXPECT_EQ(0, rules->GetSessionTotal(0));
    }

    TEST_F(CardGame4SettleTest, MySettlementRecordShowsItsLineAndAppliesTheChange)
    {
        rules->baseline = 100;
        Feed(game::CardGame4Settle{ 3, 40, -10, 90 });  // sum 120, change 20
        // The three parts come first, then the change times the base score: (120 - 100) x 2 = 40.
        // Positive numbers carry a plus sign.
        EXPECT_EQ("+40 -10 +90 +40", LabelText(rules->resultPanel));
        EXPECT_EQ(40, rules->coinResults->at(0)->points);
        EXPECT_EQ(40, rules->coinResults->at(0)->total);
        ASSERT_EQ(1u, Calls().scores.size());
        EXPECT_EQ((std::pair<int32_t, int32_t>{ 2, 20 }), Calls().scores[0]);
        // The record marks the seat just as ShowSettlement does, so the two do not both apply the
        // change.
        EXPECT_EQ(1, rules->state.scored->at(2));
        // Another seat's record: applied to its line, my text unchanged.
        Feed(game::CardGame4Settle{ 4, 0, 0, 0 });
        // An all-zero record still pays the baseline: (0 - 100) x 2 = -200.
        EXPECT_EQ(-200, rules->coinResults->at(1)->total);
        EXPECT_EQ("+40 -10 +90 +40", LabelText(rules->resultPanel));
    }

    TEST_F(CardGame4SettleTest, PlayVoicesFollowTheCountAndRank)
    {
        // The fixture starts in phase 3; the voices are tested as in play.
        rules->state.phase = 2;
        struct Case
        {
            int32_t count, rank;
            const char* cards;
            const char* voice;
        };
        // Seat 4 is view 2, player 3 (avatar kind 1).
        for (const Case& c : { Case{ 0, 0, "", "voice/climb/1/pass.ogg" }, Case{ 1, 17, "54", "voice/climb/1/17.ogg" },
                               Case{ 2, 9, "1/2", "voice/climb/1/2x9_card.ogg" }, Case{ 3, 5, "1/2/3", "voice/climb/1/triple_3.ogg" },
                               Case{ 5, 5, "1/2/3/4/5", "voice/climb/1/bomb.ogg" }, Case{ 8, 2, "1", "voice/climb/1/bomb_big.ogg" } })
        {
            rules->state.play = CardGame4Play{ 4, c.count, c.rank, S(c.cards) };
            rules->draw = 3;
            rules->PlayPlaySound();
            ASSERT_FALSE(Calls().voices.empty());
            EXPECT_EQ(c.voice, Calls().voices.back()) << c.count << "x" << c.rank;
        }
        // Few cards left: once per seat and round, instead of the play's voice.
        rules->state.cardsLeft->at(3) = 5;
        rules->state.play = CardGame4Play{ 4, 2, 9, S("1/2") };
        rules->PlayPlaySound();
        EXPECT_EQ("voice/climb/1/left_5.ogg", Calls().voices.back());
        // The warning for this seat has been given, so the same play now gets its ordinary voice.
        rules->PlayPlaySound();
        EXPECT_EQ("voice/climb/1/2x9_card.ogg", Calls().voices.back());
        // Another voice set: one triple voice; a rank past the jokers: nothing.
        rules->set_VoiceSet(S("other"));
        rules->state.play = CardGame4Play{ 4, 3, 5, S("1/2/3") };
        rules->PlayPlaySound();
        // The set's name is also the folder, so changing it moves the path as well as dropping the
        // number after triple.
        EXPECT_EQ("voice/other/1/triple.ogg", Calls().voices.back());
        const size_t played = Calls().voices.size();
        // Rank 17 in the table above still has a voice; 18 is the first without one.
        rules->state.play.rank = 18;
        rules->PlayPlaySound();
        EXPECT_EQ(played, Calls().voices.size());
    }

    TEST_F(CardGame4SettleTest, QuickChatVoicesNeedADigitVoiceAndAPhraseNumberInRange)
    {
        struct Case
        {
            const char* text;
            const char* voice;  // null: nothing plays
        };
        // The text is voice kind, slash, phrase number. The kind becomes a folder in the path, so
        // only a digit passes. The number passes at 99 and fails at 100 and at -1, and a missing
        // or non-numeric part plays nothing.
        for (const Case& c : { Case{ "1/7", "voice/climb/1/phrase_7.ogg" }, Case{ "0/99", "voice/climb/0/phrase_99.ogg" },
                               Case{ "1/100", nullptr }, Case{ "1/-1", nullptr }, Case{ "../x/7", nullptr }, Case{ "a/7", nullptr },
                               Case{ "1", nullptr }, Case{ "1/x", nullptr } })
        {
            // The whole list is compared, so the voice of the case before has to go.
            Calls().voices.clear();
            rules->PlayQuickChat(S(c.text), 2);
            if (c.voice == nullptr)
                EXPECT_TRUE(Calls().voices.empty()) << c.text;
            else
                EXPECT_EQ((std::vector<std::string>{ c.voice }), Calls().voices) << c.text;
        }
    }

    TEST_F(CardGame4SettleTest, TheWaitingResetHidesTheTableWhileTheViewIsReady)
    {
        // Everything is shown first; objects hidden from the start would pass the checks without
        // any reset.
        rules->playArea->SetActive(true);
        rules->passMarks->at(2)->SetActive(true);
        rules->handCards->at(0)->get_gameObject()->SetActive(true);
        rules->playedCardSlots->at(1)->at(3)->get_gameObject()->SetActive(true);
        rules->effectTimers->at(1) = 4;
        rules->state.phase = 0;
        rules->ApplyPhase();
        EXPECT_FALSE(Active(rules->playArea));
        EXPECT_FALSE(Active(rules->passMarks->at(2)));
        EXPECT_FALSE(Active(rules->handCards->at(0)->get_gameObject()));
        EXPECT_FALSE(Active(rules->playedCardSlots->at(1)->at(3)->get_gameObject()));
        // -1 means no effect is running, so the 4 ticks left are dropped.
        EXPECT_EQ(-1, rules->effectTimers->at(1));
        for (const char* call : { "CardGame4View.SetIdle()", "CardGame4View.HideHandEffects()", "CardGame4View.DisableSeatEffects()",
                                  "CardGame4View.ShowSeatStateMarks()", "CardGame4View.ResetTable()" })
            EXPECT_EQ(1, CallCount(call)) << call;
        // While the view is not ready the phase is still applied but the objects stay untouched,
        // so the play area remains shown.
        rules->viewReady = false;
        rules->playArea->SetActive(true);
        rules->ApplyPhase();
        EXPECT_TRUE(Active(rules->playArea));
    }

    TEST_F(CardGame4SettleTest, RoomEventsResetTheViewOnlyInARoomAndNotWhileSettling)
    {
        struct Case
        {
            bool room, settling;
            int32_t phase, code;
            bool reset;
        };
        // In a room, code 2 resets the view and code 1 does not; outside a room nothing does.
        // While a result is shown, codes 2 and 5 are held back so that it stays up, and only 100
        // gets through.
        for (const Case& c : { Case{ true, false, 0, 2, true }, Case{ true, false, 0, 1, false }, Case{ false, false, 0, 5, false },
                               Case{ true, true, 3, 2, false }, Case{ true, true, 3, 5, false }, Case{ true, true, 3, 100, true } })
        {
            // The log is emptied for each case, because the check expects exactly one call or
            // none.
            game_test::CallLog::Clear();
            SeatInRoom(c.room);
            rules->roomOptions = S("x");
            rules->settlementShown = c.settling;
            rules->state.phase = (uint8_t)c.phase;
            rules->OnRoomEvent(c.code);
            EXPECT_EQ(c.reset ? 1 : 0, CallCount("CardGame4View.SetIdle()")) << c.room << c.settling << c.code;
        }
        EXPECT_EQ(0, view->continued);  // no seat list: nothing to go on from
        view->seatList = AddScript<game::ItemList>("seat list");
        view->seatList->items = Array<Ref<game::SeatView>>::New(1);
        view->seatList->items->at(0) = AddScript<game::SeatView>("first seat");
        // The order counts, as continued is never set back: it must still be 0 after the hidden
        // seat and reach 1 with the visible one.
        for (bool visible : { false, true })
        {
            view->seatList->items->at(0)->set_Visible(visible);
            // Each pass begins with the result on screen, the situation in which code 5 may go on
            // to the next round.
            rules->settlementShown = true;
            rules->OnRoomEvent(5);
            EXPECT_EQ(visible ? 1 : 0, view->continued) << visible;
        }
    }

    TEST_F(CardGame4SettleTest, MyStateChangeLaysTheHandOutAgainWhenPlaying)
    {
        game::RequestApi::get_Instance()->get_MyPlayer()->State = 4;
        rules->OnMyStateChanged();
        // The change only raises the flag that asks for a layout; this test checks no layout
        // itself.
        EXPECT_TRUE(rules->pendingLayout);
        EXPECT_EQ("climb_coins", Utf8(rules->GetModeName()));
        SeatInRoom(true);
        EXPECT_EQ("climb_room", Utf8(rules->GetModeName()));
    }

    TEST_F(CardGame4SettleTest, MeshCardsShowTheirFaceAndTheCountBadgeOnTheLastOfSeveral)
    {
        constexpr const char* kSetEnabled = "MorvaEngine.Renderer::set_enabled(System.Boolean)";
        Ref<game::CardMesh> slot = rules->playedCardSlots->at(0)->at(0);
        // Looks at the last recorded renderer switch only, so it holds as long as the badge is the
        // last renderer ShowMeshCard sets.
        const auto badgeShown = [&] {
            auto last = fake_engine::Recorder().Last(kSetEnabled);
            // The length check comes first: with fewer than four characters, size() - 4 would wrap
            // round and substr would throw.
            return last.has_value() && last->args.size() >= 4 && last->args.substr(last->args.size() - 4) == "true";
        };
        struct Case
        {
            int32_t index, count;
            bool badge;
        };
        // The badge needs the last index and more than one card: index 2 of 3 has it, index 1 of 3
        // is not last, and index 0 of 1 is last but alone.
        for (const Case& c : { Case{ 2, 3, true }, Case{ 1, 3, false }, Case{ 0, 1, false }, Case{ 1, 2, true } })
        {
            // Hidden before each call, so the check below proves that this call shows the card.
            slot->get_gameObject()->SetActive(false);
            CardGame4Rules::ShowMeshCard(S("1"), slot, c.index, c.count, c.index == 0);
            EXPECT_TRUE(Active(slot->get_gameObject()));
            EXPECT_EQ(c.badge, badgeShown()) << c.index << " of " << c.count;
        }
    }

    TEST_F(CardGame4SettleTest, LayoutHelpersCentreRowsAndNameNotices)
    {
        // The shift from 100 is half the step of 10 for each d below 3: 10 for d = 1, 5 for d = 2.
        // It does not go below zero, so 3 and 4 both stay at 100.
        for (const auto& [d, x] : std::vector<std::pair<int32_t, int32_t>>{ { 1, 110 }, { 2, 105 }, { 3, 100 }, { 4, 100 } })
            EXPECT_EQ(x, CardGame4Rules::RowCentreX(100, 10, 4, d)) << d;
        // Equal arguments give 1, not 0; in the next two lines the result is the plain difference,
        // 5 - 2 and 5 - 3.
        EXPECT_EQ(1, CardGame4Rules::SlotOffset(4, 4));
        EXPECT_EQ(3, CardGame4Rules::SlotOffset(5, 2));
        EXPECT_EQ(2, CardGame4Rules::SlotOffset(5, 3));
        EXPECT_EQ("notice_11", Utf8(CardGame4Rules::GetNoticeText(11)));
        EXPECT_EQ("notice_15", Utf8(CardGame4Rules::GetNoticeText(15)));
        // 10 and 16 lie just outside the range 11 to 15 and give an empty text.
        EXPECT_EQ("", Utf8(CardGame4Rules::GetNoticeText(10)));
        EXPECT_EQ("", Utf8(CardGame4Rules::GetNoticeText(16)));
    }
}
