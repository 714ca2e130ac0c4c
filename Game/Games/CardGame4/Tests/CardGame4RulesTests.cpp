// Card table game 4's rules state: seats and view positions, card faces, construction, the
// bind and the round reset, and the room options.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

// Both rig types are registered in this one source file, while the rig header that declares them
// is included by several.
QUORAX_REGISTER(card_game4_rig::RigRules, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(card_game4_rig::RigView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace card_game4_rules_tests
{
    using namespace card_game4_rig;

    // The tests call the rules object's setup methods one at a time and check the fields they
    // leave: seat lookup, card faces, construction, bind, enter, round reset and room options. The
    // order in play matters because of resetDone: OnBind sets it to 0, OnEnter sets it to 1, and
    // ResetRound clears the round only while it is 0. The room option text is kept after the first
    // read, and the reset empties it so that the next round reads it again.
    class CardGame4RulesTest : public CardGame4Test
    {
    protected:
        // Static, so its address converts to the plain pointer the internal call table takes.
        static QuoraxObject* UnloadNothing() { return nullptr; }
    };

    TEST_F(CardGame4RulesTest, SeatsMapToViewPositionsFromMySeat)
    {
        struct Case
        {
            int32_t mine, seat, position;
        };
        // The position is (seat - mine + 5) % 5 + 1: from seat 3, seat 1 gives 3 + 1 = 4. My own
        // seat is always 1, and a seat outside 1 to 5, such as 0 or 6, gives 0.
        for (const Case& c : { Case{ 3, 3, 1 }, Case{ 3, 5, 3 }, Case{ 3, 1, 4 }, Case{ 3, 2, 5 }, Case{ 3, 4, 2 }, Case{ 3, 0, 0 },
                               Case{ 3, 6, 0 }, Case{ 1, 1, 1 }, Case{ 1, 5, 5 }, Case{ 2, 1, 5 }, Case{ 4, 1, 3 }, Case{ 5, 1, 2 },
                               Case{ 5, 4, 5 } })
        {
            rules->mySeatValue = c.mine;
            EXPECT_EQ(c.position, rules->SeatToView(c.seat)) << c.mine << " " << c.seat;
        }
        // Unknown: resolved from my player record (place 2 is seat 3) first.
        rules->mySeatValue = 0;
        EXPECT_EQ(4, rules->SeatToView(1));
        // The lookup also stores the seat it found, so later calls answer from mySeatValue.
        EXPECT_EQ(3, rules->mySeatValue);
        game::RequestApi::get_Instance()->myPlayer = nullptr;
        // The seat has to be cleared again, or the 3 stored above would answer without the missing
        // player record being noticed.
        rules->mySeatValue = 0;
        EXPECT_EQ(0, rules->SeatToView(1));
    }

    TEST_F(CardGame4RulesTest, CardIdsShowTheFaceOfTheirPackPosition)
    {
        // The index is (id - 1) % 54, since ids run on from pack to pack: 108 gives 107 % 54 = 53
        // and 325 gives 324 % 54 = 0.
        for (const auto& [id, atlas] : std::vector<std::pair<int32_t, int32_t>>{ { 54, 53 }, { 108, 53 }, { 55, 0 }, { 1, 0 }, { 53, 52 }, { 325, 0 }, { 324, 53 } })
            EXPECT_EQ(atlas, CardGame4Rules::CardAtlasIndex(id)) << id;
        // The face number counts from 1, one more than the atlas index.
        EXPECT_EQ(54, CardGame4Rules::FaceNumber(108));
    }

    TEST_F(CardGame4RulesTest, ConstructionSizesEveryTableAndSetsTheVoiceSetThenTheSpacing)
    {
        // A new object is needed, because the fixture's rules have already been through the rig's
        // setup.
        Ref<CardGame4Rules> fresh = New<CardGame4Rules>();
        EXPECT_EQ(40, fresh->groupSpacing);
        EXPECT_EQ("climb", quorax_test::Utf8(fresh->get_VoiceSet()));
        EXPECT_EQ(-1, fresh->mySeatValue);
        EXPECT_EQ(1, fresh->actionValue);
        EXPECT_TRUE(fresh->firstRound);
        // Five blocks of 54 groups, one block for each seat, in a single flat array.
        EXPECT_EQ(5 * 54, fresh->groups->get_Length());
        EXPECT_EQ(5, fresh->get_SeatData()->get_Length());
        // The elements are created too, not just the array that holds them.
        EXPECT_NE(nullptr, fresh->get_SeatData()->at(4).Get());
        for (const auto& values : { fresh->announced, fresh->prevPoints, fresh->prevTally, fresh->prevPlace, fresh->effectTimers,
                                    fresh->effectKinds, fresh->roomTotals })
            EXPECT_EQ(5, values->get_Length());
        EXPECT_EQ(5, fresh->seatCoins->get_Length());
        EXPECT_EQ(5, fresh->state.seatPlayers->get_Length());
        EXPECT_EQ(325, fresh->deck.cards->get_Length());
        EXPECT_EQ(0, fresh->roomOptions->get_Length());
        EXPECT_EQ(5, fresh->get_SeatCount());
    }

    TEST_F(CardGame4RulesTest, TheViewIsTypedOnlyWhenItIsTheGamesOwn)
    {
        EXPECT_EQ(view.Get(), rules->get_View().Get());
        // An object of another type is not handed out by get_View, which reads as null, so the
        // release below runs without a typed view.
        rules->set_View(New<System::Object>());
        EXPECT_EQ(nullptr, rules->get_View().Get());
        EXPECT_EQ(rules.Get(), CardGame4Rules::get_Current().Get());
        // The table's release unloads the unused assets, which the fake engine has no call for.
        constexpr const char* kUnload = "MorvaEngine.Resources::UnloadUnusedAssets()";
        QuoraxAddInternalCall(kUnload, reinterpret_cast<const void*>(&UnloadNothing));
        rules->Release();
        // Puts the engine's own entry back, so the local function does not stay installed for
        // later tests.
        Engine().Reinstall(kUnload);
        EXPECT_EQ(nullptr, CardGame4Rules::get_Current().Get());
    }

    TEST_F(CardGame4RulesTest, BindClearsTheStateAndEnablesTheVoiceButton)
    {
        rules->state.phase = 2;
        rules->state.play.count = 3;
        rules->resetDone = 1;
        rules->levelRate = 7;
        rules->OnBind();
        // With 0 here, the next ResetRound does its full work.
        EXPECT_EQ(0, rules->resetDone);
        EXPECT_EQ(-1, rules->mySeatValue);
        EXPECT_EQ(-1, rules->myPlayerId);
        EXPECT_EQ(0, rules->levelRate);
        EXPECT_EQ(0, rules->state.phase);
        // The play inside the state is cleared along with the phase.
        EXPECT_EQ(0, rules->state.play.count);
        EXPECT_EQ(1, CallCount("CardGame4View.EnableVoiceButton()"));
    }

    TEST_F(CardGame4RulesTest, EnterTakesMySeatFromMyPlayerAndMarksTheTableSetUp)
    {
        rules->mySeatValue = -1;
        rules->OnEnter();
        EXPECT_EQ(3, rules->mySeatValue);
        // Seat and id come from the same player record: place 2 is seat 3, id 102.
        EXPECT_EQ(102, rules->myPlayerId);
        EXPECT_EQ(1, rules->resetDone);
    }

    TEST_F(CardGame4RulesTest, TheRoundResetClearsTheRoundOnlyOnceTheTableIsNotJustSetUp)
    {
        Bind();
        // Every value set here differs from the one the reset leaves, so a field that the reset
        // skipped would show up below.
        const auto dirty = [&] {
            rules->announced->at(2) = 1;
            rules->prevPoints->at(0) = 9;
            rules->autoPlaying = rules->settlementShown = rules->countdownRunning = rules->finishedShown = rules->handLaidOut = true;
            rules->countdownTicks = 5;
            rules->state.phase = 2;
            rules->deck.cards->at(0).seat = 3;
            rules->GroupAt(2, 0).rank = 9;
            rules->bonusUnit = 50;
            rules->baseline = 120;
            rules->optJokerBomb = true;
            rules->optPlaceBonus = false;
            rules->roomOptions = S("000000000");
            rules->firstRound = false;
            rules->resultPanel->SetActive(true);
        };
        dirty();
        // With the flag at 1 the reset must leave the round alone. The values therefore stay dirty
        // for the second half, which does not call dirty() again.
        rules->resetDone = 1;
        rules->ResetRound();
        EXPECT_EQ(1, rules->announced->at(2));
        EXPECT_TRUE(rules->autoPlaying);
        EXPECT_EQ(2, rules->state.phase);
        EXPECT_EQ(50, rules->bonusUnit);
        EXPECT_TRUE(Active(rules->resultPanel));

        rules->resetDone = 0;
        SeatInRoom(true);
        rules->ResetRound();
        EXPECT_EQ(0, rules->announced->at(2));
        EXPECT_EQ(0, rules->prevPoints->at(0));
        EXPECT_FALSE(rules->autoPlaying || rules->settlementShown || rules->countdownRunning || rules->finishedShown || rules->handLaidOut);
        EXPECT_EQ(0, rules->countdownTicks);
        EXPECT_EQ(0, rules->state.phase);
        EXPECT_EQ(0, rules->deck.cards->at(0).seat);
        EXPECT_EQ(0, rules->GroupAt(2, 0).rank);
        // A cleared group holds the text "0", not an empty one.
        EXPECT_EQ("0", quorax_test::Utf8(rules->GroupAt(2, 0).cards));
        EXPECT_EQ(30, rules->bonusUnit);
        EXPECT_EQ(100, rules->baseline);
        EXPECT_FALSE(rules->optJokerBomb);
        // The defaults are not all false: the place bonus is on until an option text is read.
        EXPECT_TRUE(rules->optPlaceBonus);
        EXPECT_EQ(0, rules->roomOptions->get_Length());
        EXPECT_TRUE(rules->firstRound);
        EXPECT_FALSE(Active(rules->resultPanel));
        EXPECT_TRUE(rules->stepFlag);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_NE(nullptr, rules->coinResults->at(i).Get());
    }

    TEST_F(CardGame4RulesTest, RoomOptionsAreDigitsAtFixedPlacesReadOncePerRound)
    {
        struct Case
        {
            const char* text;
            bool jokerBomb, keepRank, freeBeat, highBaseline, placeBonus;
            int32_t bonusUnit;
        };
        // Place 0 is the high baseline, 2 the place bonus, 3 the free beat and 5 the unit of 50
        // instead of 30; the last two are the joker options. Only the character '1' switches
        // something on, so a row of 2s reads like a row of 0s.
        for (const Case& c : { Case{ "000000000", false, false, false, false, false, 30 }, Case{ "100000000", false, false, false, true, false, 30 },
                               Case{ "001000000", false, false, false, false, true, 30 }, Case{ "000100000", false, false, true, false, false, 30 },
                               Case{ "000001000", false, false, false, false, false, 50 }, Case{ "000000011", true, true, false, false, false, 30 },
                               Case{ "10110", false, false, true, true, true, 30 },  // the missing characters read as '0'
                               Case{ "", false, false, false, false, false, 30 }, Case{ "222222222", false, false, false, false, false, 30 } })
        {
            // A kept text blocks the next read, so each case has to drop the one before.
            rules->roomOptions = System::String::Empty();
            rules->roomText = S(c.text);
            SeatInRoom(true);
            rules->ReadRoomOptions();
            EXPECT_EQ(c.jokerBomb, rules->optJokerBomb) << c.text;
            EXPECT_EQ(c.keepRank, rules->optJokerKeepRank) << c.text;
            EXPECT_EQ(c.freeBeat, rules->optFreeBeat) << c.text;
            EXPECT_EQ(c.highBaseline, rules->optHighBaseline) << c.text;
            EXPECT_EQ(c.placeBonus, rules->optPlaceBonus) << c.text;
            EXPECT_EQ(c.bonusUnit, rules->bonusUnit) << c.text;
        }
        // Read once: a later text is not taken while one is kept; outside a room nothing is read.
        rules->roomOptions = System::String::Empty();
        rules->roomText = S("000001000");
        rules->ReadRoomOptions();
        rules->roomText = S("000000000");
        rules->ReadRoomOptions();
        // The first text gives 50; the second would have given 30.
        EXPECT_EQ(50, rules->bonusUnit);
        SeatInRoom(false);
        rules->roomOptions = System::String::Empty();
        rules->ReadRoomOptions();
        EXPECT_EQ(0, rules->roomOptions->get_Length());
    }

    TEST_F(CardGame4RulesTest, PlayingSeatsAreOccupiedSeatsThatHaveNotFinished)
    {
        rules->state = State(2);
        // -1 marks an empty seat. Of five seats, this one is empty and seat 1 has finished, which
        // leaves 3.
        rules->state.seatPlayers->at(4) = -1;
        rules->state.finished->at(0) = 14;
        EXPECT_EQ(3, rules->CountPlayingSeats());
    }
}
