// The chip-betting rules' seats and results: the seat refresh (ready animations, avatars,
// scores from the room), the seat marks, the settlement's win effect, the round's end and its
// cameras, the showcase, and the quick-phrase texts.
#include "Game/Games/ChipGame/Tests/Support/ChipTableFixture.h"

#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Tests/Support/RoomFixture.h"
#include "Game/Session/SeatViewGroup.h"

namespace chip_game_results_tests
{
using namespace chip_table_fixture;

namespace
{
    // Player data, table values and room scores are put in place first, then a single refresh or
    // display method of the rules is called and its effect on panels, marks, scores, cameras and
    // sounds is checked. No table records are decoded here; the tests write the table state
    // themselves. Scores have two sources: the players' coins normally, or the last round stored
    // in the current room once room options are loaded. That room lives in a shared session
    // object, so it must be cleared after each test. Unless a test moves the player, the own seat
    // is 1.
    constexpr const char* kSetDepth = "MorvaEngine.Camera::set_depth(System.Single)";

    class ChipResultsTest : public ChipTableFixture
    {
    protected:
        // The room session is shared between tests, so a room left in it would feed its scores
        // into the next one. It is cleared before the fixture takes down the rest.
        void TearDown() override
        {
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            ChipTableFixture::TearDown();
        }
        // A seated user in a room whose last round scored 11, 22, 33, 44, 55.
        void SeatInRoomWithScores()
        {
            session->IsSeated = true;
            // The room gets two round rows, and the later one counts: seat 3 must read 33, while a
            // 3 would mean that the first row was used.
            Ref<game::RoomInfo> room = room_test::MakeRoom("1", {}, {}, { { 1, 2, 3, 4, 5 }, { 11, 22, 33, 44, 55 } });
            game::RoomSession::get_Instance()->CurrentRoom = room;
        }
        // Counts the recorded depth calls whose argument text contains the given value. Since "1"
        // is also part of "-1", the recorder has to be emptied between measuring one depth and the
        // other.
        size_t DepthCalls(const char* value)
        {
            size_t n = 0;
            for (const fake_engine::RecordedCall& call : fake_engine::Recorder().Of(kSetDepth))
                n += call.args.find(value) != std::string::npos ? 1 : 0;
            return n;
        }
    };

    // The ready animation is guarded by a flag for each seat, so repeated refreshes do not replay
    // it. A refresh with the restart reason clears the flags first, which lets a seat that is
    // still ready animate once more.
    TEST_F(ChipResultsTest, ARestartRefreshClearsTheReadyFlagsSoReadySeatsAnimateAgain)
    {
        SetState(3, kReady);
        rules->RefreshSeats(0);
        EXPECT_EQ(rules->readyShown, std::vector<int32_t>{ 21 }) << "seat 3 at position 3, value 1";
        EXPECT_TRUE(Shown(view->seatReadyMarks->at(2)));
        rules->RefreshSeats(0);
        EXPECT_EQ(rules->readyShown.size(), 1u) << "once per seat";
        rules->RefreshSeats(ChipGameRules::kRefreshReasonRestart);
        EXPECT_EQ(rules->readyShown, (std::vector<int32_t>{ 21, 21 }));
        SetState(3, kPlaying);
        rules->RefreshSeats(0);
        EXPECT_FALSE(Shown(view->seatReadyMarks->at(2)));
    }

    // A refresh copies the name and the coins of a seated player into the seat state. A seat
    // without a player has its panel hidden and its timer set to 10.
    TEST_F(ChipResultsTest, ARefreshFillsThePanelsAndAFreeSeatIsCleared)
    {
        api->players->get_Item(1)->Nickname = Str("Bo");
        api->players->get_Item(1)->Coins = 900;
        RemovePlayer(4);
        // The panel is shown beforehand, so the check proves that the refresh hid it.
        view->seatPlayerPanels->at(3)->SetActive(true);
        rules->RefreshSeats(0);
        EXPECT_EQ(Utf8(rules->get_SeatStates()->at(1).nickname), "Bo");
        EXPECT_EQ(rules->get_SeatStates()->at(1).score, 900);
        EXPECT_TRUE(Shown(view->seatPlayerPanels->at(1)));
        EXPECT_FALSE(Shown(view->seatPlayerPanels->at(3)));
        EXPECT_EQ(rules->get_SeatStates()->at(3).timerTicks, 10);
        EXPECT_EQ(rules->refreshCount, 1);
    }

    // An avatar belongs to a nickname, so a changed name in the same seat means another picture
    // and the old object has to go.
    TEST_F(ChipResultsTest, ANicknameChangeDestroysTheAvatarObject)
    {
        // The first refresh stores the current name. Without it, the next one could see a name
        // change and remove the avatar that has just been attached.
        rules->RefreshSeats(0);
        Ref<game::SeatData> seat = rules->get_SeatData()->at(1);
        seat->seatObject = Engine().CreateGameObject("Avatar");
        rules->RefreshSeats(0);
        EXPECT_NE(seat->seatObject.Get(), nullptr) << "the same name keeps it";
        api->players->get_Item(1)->Nickname = Str("Renamed");
        rules->RefreshSeats(0);
        EXPECT_EQ(seat->seatObject.Get(), nullptr);
    }

    // With the room options loaded, scores live in seatScores, and the seat state's own score is
    // left untouched through refresh, settlement and score update.
    TEST_F(ChipResultsTest, WithRoomOptionsTheScoresComeFromTheRoomsLastRound)
    {
        SeatInRoomWithScores();
        rules->optionsLoaded = true;
        // 5000 and 7 are easy to tell from the room's 33, so a score taken from the wrong source
        // shows up at once.
        api->players->get_Item(2)->Coins = 5000;
        rules->get_SeatStates()->at(2).score = 7;
        rules->RefreshSeats(0);
        EXPECT_EQ(rules->get_SeatStates()->at(2).score, 7) << "never taken from the coins";
        EXPECT_EQ(rules->seatScores->at(2), 33);
        rules->table.state.phase = ChipGameRules::kPhaseSettlement;
        rules->table.state.seatBase->at(2) = 100;
        rules->ShowSettlement();
        // The settlement adds the seat's base to the room score: 33 + 100 = 133.
        EXPECT_EQ(rules->seatScores->at(2), 133);
        EXPECT_EQ(rules->get_SeatStates()->at(2).score, 7);
        Seat(3).scoreChange = -4;
        rules->ApplyScores();
        // Applying the scores reads the room again, so the result is 33; neither the base of 100
        // nor the change of -4 is added.
        EXPECT_EQ(rules->seatScores->at(2), 33);
    }

    // A room that has not finished a round has no last row to read. The old 9 must become 0, since
    // keeping it would show a stale score.
    TEST_F(ChipResultsTest, AnEmptyRoundListGivesNoScoreInsteadOfAnError)
    {
        session->IsSeated = true;
        game::RoomSession::get_Instance()->CurrentRoom = room_test::MakeRoom("1", {});
        rules->optionsLoaded = true;
        rules->seatScores->at(0) = 9;
        rules->RefreshSeats(0);
        EXPECT_EQ(rules->seatScores->at(0), 0);
    }

    // Any winner gets the seat's settlement mark, but the effect, the banner, the sound and the
    // countdown belong to a win of the own seat.
    TEST_F(ChipResultsTest, OnlyTheOwnWinShowsTheWinEffectAndItsCountdownHidesIt)
    {
        rules->table.state.winnerSeat = 2;
        rules->ShowSettlement();
        EXPECT_FALSE(Shown(view->settleEffect));
        EXPECT_EQ(rules->settleCountdown, 0);
        EXPECT_TRUE(Shown(view->seatSettleMarks->at(1)));
        rules->table.state.winnerSeat = 1;
        rules->ShowSettlement();
        EXPECT_TRUE(Shown(view->settleEffect));
        EXPECT_TRUE(Shown(view->settleBanner));
        EXPECT_EQ(ClipCount("snd_win"), 1);
        // The effect is still visible before each of the three ticks, and the third one hides it
        // together with the banner.
        for (int32_t tick = 0; tick < 3; ++tick)
        {
            EXPECT_TRUE(Shown(view->settleEffect)) << tick;
            rules->OnSecondTick();
        }
        EXPECT_FALSE(Shown(view->settleEffect));
        EXPECT_FALSE(Shown(view->settleBanner));
    }

    // Cameras go by the score change as well as by the player, so someone who left during the
    // round is still included in its end.
    TEST_F(ChipResultsTest, TheRoundsEndMovesTheCamerasOfEverySeatThatScoredEvenWithoutAPlayer)
    {
        RemovePlayer(4);
        Seat(4).scoreChange = 6;
        // Both signs are covered: a gain of 6 and a loss of 6 each move their seat's camera, while
        // the seats with no change stay put, which gives two calls.
        Seat(2).scoreChange = -6;
        view->readyButtonRef->get_gameObject()->SetActive(true);
        // Setup may already have moved cameras, so the recorder is emptied before the calls are
        // counted.
        ResetCalls();
        rules->OnRoundEnd();
        EXPECT_EQ(DepthCalls("-1"), 2u);
        EXPECT_FALSE(rules->readyAllowed);
        EXPECT_FALSE(Shown(view->readyButtonRef));
        ResetCalls();
        rules->SetSeatCamerasFront();
        EXPECT_EQ(DepthCalls("1"), 5u) << "four taken seats and the free one that scored";
    }

    // A positive change on the own seat selects the winning sound, and reaching the end of a round
    // also cancels a pending restore.
    TEST_F(ChipResultsTest, TheRoundOverShowsThePanelAndTheOwnResult)
    {
        Seat(1).scoreChange = 3;
        rules->needsRestore = true;
        rules->ShowRoundOver();
        EXPECT_TRUE(rules->roundOver);
        EXPECT_TRUE(Shown(view->roundOverPanel));
        EXPECT_FALSE(rules->needsRestore);
        EXPECT_EQ(ClipCount("snd_win"), 1);
        rules->HideRoundOverPanel();
        EXPECT_FALSE(Shown(view->roundOverPanel));
    }

    // Once the finished rounds equal the total, here 8 of 8, no further round can be readied.
    TEST_F(ChipResultsTest, TheLastRoundOfTheRoomEndsTheReadyButton)
    {
        SeatInRoomWithScores();
        Ref<game::RoomInfo> room = game::RoomSession::get_Instance()->CurrentRoom;
        room->Rules->TotalRounds = 8;
        room->FinishedRounds = 8;
        rules->ShowRoundOver();
        EXPECT_FALSE(rules->readyAllowed);
        // This test gives the own seat no score change, and the sound is the losing one, so a
        // result of zero does not count as a win.
        EXPECT_EQ(ClipCount("snd_lose"), 1);
    }

    // Each seat shows the mark for its own condition. The own seat differs: after looking it shows
    // its hand type in place of the looked mark, and folding replaces that in turn.
    TEST_F(ChipResultsTest, TheSeatMarksFollowFoldLossAndLook)
    {
        Seat(2).folded = 1;
        Seat(3).compareResult = ChipGameRules::kCompareLost;
        Seat(4).looked = 1;
        Seat(1).looked = 1;
        rules->table.state.handTypes->at(0) = 4;
        rules->ShowSeatMarks();
        EXPECT_TRUE(Shown(view->foldedMarks->at(1)));
        EXPECT_TRUE(Shown(view->lostMarks->at(2)));
        EXPECT_TRUE(Shown(view->lookedMarks->at(3)));
        EXPECT_FALSE(Shown(view->lookedMarks->at(0))) << "the own seat shows its hand type instead";
        EXPECT_TRUE(Shown(view->handTypeMarks->at(0)));
        Seat(1).folded = 1;
        rules->ShowSeatMarks();
        EXPECT_FALSE(Shown(view->handTypeMarks->at(0)));
        EXPECT_TRUE(Shown(view->foldedMarks->at(0)));
    }

    // The winner's seat selects which cards and which hand type are revealed; a winner of 0 opens
    // the panel without revealing a hand.
    TEST_F(ChipResultsTest, TheShowcaseShowsTheWinnersCardsAndAnUnknownWinnerShowsNone)
    {
        rules->table.state.winnerSeat = 3;
        for (int32_t j = 0; j < 5; ++j)
            rules->table.state.cards->at(10 + j) = (uint8_t)(j + 1);
        rules->OnShow();
        EXPECT_TRUE(Shown(view->showcasePanel));
        EXPECT_TRUE(Shown(view->handTypeMarks->at(2)));
        EXPECT_TRUE(Shown(view->cardsAtPos3->at(0)));
        EXPECT_EQ(rules->showcaseCountdown, 3);
        // Hidden by hand after the first showcase, so that the second call would be caught if it
        // showed the mark again.
        view->handTypeMarks->at(2)->SetActive(false);
        rules->table.state.winnerSeat = 0;
        rules->OnShow();
        EXPECT_TRUE(Shown(view->showcasePanel));
        EXPECT_FALSE(Shown(view->handTypeMarks->at(2)));
    }

    // The text is split at the underscores: the first part is the seat, the second the phrase, and
    // both end up in the clip's name. That is why they are checked before anything is played.
    TEST_F(ChipResultsTest, AQuickPhrasePlaysItsClipOnlyForASeatNumberAndAListedPhrase)
    {
        rules->OnTextMessage(Str("3_7_Ann"), ChipGameRules::kTextPhrase);
        ASSERT_EQ(ClipCount("_phrase"), 1);
        const std::string clip = Clips().back();
        EXPECT_NE(clip.find("_3_phrase7"), std::string::npos) << clip;
        // The refused texts have a seat that is not a number, a phrase that is not listed, path
        // characters in place of a seat, and missing parts.
        for (const char* text : { "x_7_Ann", "3_999_Ann", "../a_1_Ann", "3" })
        {
            rules->OnTextMessage(Str(text), ChipGameRules::kTextPhrase);
            EXPECT_EQ(ClipCount("_phrase"), 1) << text;
        }
        rules->OnTextMessage(Str("a|b"), ChipGameRules::kTextTable);  // a chat line, shown nowhere in this variant
        rules->OnTextMessage(Str("plain"), ChipGameRules::kTextChat);
        EXPECT_EQ(ClipCount("_phrase"), 1);
    }

    // Slots are counted from the own seat: with own seat 2, seat 2 takes slot 0 and seat 1 takes
    // slot (1 - 2 + 5) % 5 = 4.
    TEST_F(ChipResultsTest, TheSeatDisplayShowsEveryOccupiedSeatInItsSlot)
    {
        view->seatGroup = New<game::SeatViewGroup>();
        view->seatGroup->Views = Array<Ref<game::SeatView>>::New(kSeats);
        for (int32_t i = 0; i < kSeats; ++i)
            view->seatGroup->Views->at(i) = AddScript<game::SeatView>("SeatView");
        SetMySeat(2);
        RemovePlayer(4);
        rules->ShowSeatDisplay();
        // Own seat 2 in slot 0; seat 4 (slot 2) has no player.
        EXPECT_EQ(view->seatGroup->Views->at(0)->shownRecord.Get(), api->players->get_Item(1).Get());
        EXPECT_EQ(view->seatGroup->Views->at(4)->shownRecord.Get(), api->players->get_Item(0).Get());
        EXPECT_EQ(view->seatGroup->Views->at(2)->shownRecord.Get(), nullptr);
    }

    // A change of seating takes over the player's id and starts the table afresh: the counter
    // drops from 40 to 0, and the view's grid cell is cleared with it.
    TEST_F(ChipResultsTest, ASeatedChangeResetsTheTableAndTheSeatGridCell)
    {
        view->get_SeatGrid()->at(4)->at(3) = 5;
        rules->tickCounter = 40;
        rules->OnSeatedChanged();
        EXPECT_EQ(rules->myPlayerId, 300);
        EXPECT_EQ(rules->tickCounter, 0);
        EXPECT_EQ(view->get_SeatGrid()->at(4)->at(3), 0);
    }
}
}
