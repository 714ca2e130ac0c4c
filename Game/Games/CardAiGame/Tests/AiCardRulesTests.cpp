// The AI card rules' state and intake: seats, positions and card numbers, the resets and the
// creation pattern, the record's packed form, the record intake and its phases (bidding,
// choice, abandoned deal, failing steps), quick phrases and the forced reset.
#include "Game/Games/CardAiGame/Tests/AiCardTableRig.h"

#include "Managed/Api/Animation/Animator.h"

QUORAX_REGISTER(ai_card_rig::RigRules, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace ai_card_rules_tests
{
    using namespace ai_card_rig;
    using game::aicard::CardInfo;
    using game::aicard::RecordHeader;
    using quorax_test::Utf8;

    // Adds nothing to AiCardTableTest; it gives these tests their own suite name, so the fixture's
    // SetUp and TearDown run around each of them.
    class AiCardRulesTest : public AiCardTableTest
    {
    };

    // [SECTION] Seats and cards
    TEST_F(AiCardRulesTest, SeatsAndPositionsFollowTheOwnSeat)
    {
        // The own seat is position 1 and the others follow in turn: for seats 1..3 the rows fit
        // (seat - mine + 3) % 3 + 1, so own seat 2 sees seat 1 at (1 - 2 + 3) % 3 + 1 = 3. Own
        // seat 1 passes the number through unchecked (5 stays 5), while own seats 2 and 3 answer 0
        // for the out-of-range seats 4 and 0.
        struct Case
        {
            int32_t mine, seat, position;
        };
        for (const Case& c : { Case{ 1, 1, 1 }, Case{ 1, 2, 2 }, Case{ 1, 3, 3 }, Case{ 1, 5, 5 }, Case{ 2, 1, 3 }, Case{ 2, 2, 1 },
                               Case{ 2, 3, 2 }, Case{ 2, 4, 0 }, Case{ 3, 1, 2 }, Case{ 3, 2, 3 }, Case{ 3, 3, 1 }, Case{ 3, 0, 0 } })
        {
            SeatAs(c.mine);
            EXPECT_EQ(c.position, rules->PositionOfSeat(c.seat)) << c.mine << " " << c.seat;
            // The way back is tested for positions 1..3 alone; rows giving 0 or 5 name no position
            // at the table, so there is no seat to return to.
            if (c.position >= 1 && c.position <= 3)
                EXPECT_EQ(c.seat, rules->SeatOfPosition(c.position)) << c.mine << " " << c.seat;
        }
        SeatAs(2);
        EXPECT_EQ(0, rules->SeatOfPosition(4));
        // SeatAs gave the rules a non-zero seat before each conversion, so none of them had a
        // reason to ask for a refresh.
        EXPECT_EQ(0, Calls().refreshes);

        // Not known yet: each conversion asks for the room refresh once and answers 0.
        rules->mySeatValue = 0;
        // With 0 here the rig's refresh leaves the seat unknown. That is what makes each of the
        // next three calls ask again; a refresh that found the seat would stop the count at 1.
        rules->refreshedSeat = 0;
        EXPECT_EQ(0, rules->PositionOfSeat(1));
        EXPECT_EQ(0, rules->SeatOfPosition(2));
        EXPECT_EQ(0, rules->PositionOfSeat(3));
        EXPECT_EQ(3, Calls().refreshes);
        rules->refreshedSeat = 3;
        EXPECT_EQ(2, rules->PositionOfSeat(1));  // the refresh found the seat
        EXPECT_EQ(4, Calls().refreshes);
    }

    TEST_F(AiCardRulesTest, TheRoomRefreshTakesTheRoomsRateFromTheUsersLevel)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // A plain AiCardGameRules is needed because RigRules overrides RefreshMySeat and would
        // hide the rate lookup under test.
        Ref<AiCardGameRules> plain = New<AiCardGameRules>();
        api->tableConfig = New<game::TableConfig>();
        api->myPlayer->LevelIndex = 1;
        plain->RefreshMySeat();  // no level records: the rate stays unknown
        EXPECT_EQ(0, plain->levelRate);
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(2);
        api->tableConfig->levelRecords->at(0) = New<game::LevelRecord>();
        api->tableConfig->levelRecords->at(1) = New<game::LevelRecord>();
        api->tableConfig->levelRecords->at(0)->rate = 5;
        api->tableConfig->levelRecords->at(1)->rate = 2;
        // The level index counts from 0: index 1 takes the second record's rate 2, not the first
        // one's 5. The two rates differ so that an index off by one shows.
        plain->RefreshMySeat();
        EXPECT_EQ(2, plain->levelRate);
        api->myPlayer->LevelIndex = 2;  // past the records: the rate kept
        plain->RefreshMySeat();
        EXPECT_EQ(2, plain->levelRate);
        // The rig's own TearDown replaces the player list but leaves the table config alone, so it
        // is cleared here to keep it from reaching later tests.
        api->tableConfig = nullptr;
        api->myPlayer->LevelIndex = 0;
    }

    TEST_F(AiCardRulesTest, CardNumbersForImagesSpritesAndTheCounter)
    {
        struct Case
        {
            int32_t value, image, sprite;
        };
        // For 1..54 the image is the value less one, and in each row the sprite is the image plus
        // one. 10000, the face-down value, takes the image after the last card, and 55 starts
        // again at image 0.
        for (const Case& c : { Case{ 10000, 54, 55 }, Case{ 54, 53, 54 }, Case{ 55, 0, 1 }, Case{ 1, 0, 1 }, Case{ 53, 52, 53 }, Case{ 14, 13, 14 } })
        {
            EXPECT_EQ(c.image, AiCardGameRules::CardImageIndex(c.value)) << c.value;
            EXPECT_EQ(c.sprite, AiCardGameRules::CardSpriteNumber(c.value)) << c.value;
        }
        // Numbers 1..52 share thirteen slots by (number - 1) % 13, so 26 gives 25 % 13 = 12 and 14
        // gives 0. 53 and 54 have slots 13 and 14 to themselves, which is why the counter is 15
        // long.
        for (const auto& [number, index] : std::vector<std::pair<int32_t, int32_t>>{ { 54, 14 }, { 53, 13 }, { 13, 12 }, { 26, 12 }, { 1, 0 }, { 14, 0 }, { 52, 12 } })
            EXPECT_EQ(index, AiCardGameRules::CounterIndex(number)) << number;
        int32_t tens = 0, ones = 0;
        AiCardGameRules::SplitTens(47, tens, ones);
        EXPECT_EQ(4, tens);
        EXPECT_EQ(7, ones);
        const MorvaEngine::Vector3 step(2.0f, 0.0f, 0.0f);
        // An index equal to the count stays at the base position instead of going a step past it.
        EXPECT_EQ(5.0f, AiCardGameRules::SpreadPosition(MorvaEngine::Vector3(5.0f, 0, 0), step, 3, 3).x);  // index = count
        EXPECT_EQ(1.0f, AiCardGameRules::SpreadPosition(MorvaEngine::Vector3(5.0f, 0, 0), step, 0, 3).x);  // 5 - 2 - 2
    }

    // [SECTION] Construction, creation and the resets
    TEST_F(AiCardRulesTest, ConstructionSizesTheStateAndTheCreationPatternMakesOneObject)
    {
        EXPECT_EQ(15, rules->cardCounter->get_Length());
        EXPECT_EQ(20, rules->hintTexts->get_Length());
        EXPECT_EQ(3, rules->get_SeatData()->get_Length());
        EXPECT_NE(nullptr, rules->get_SeatData()->at(2).Get());
        EXPECT_EQ(3, rules->get_SeatStates()->get_Length());
        EXPECT_EQ(1, rules->constOne);
        EXPECT_EQ(static_cast<AiCardGameView*>(view.Get()), rules->get_View().Get());

        // Cleared first so that EnsureCurrent has to create an object; the second call must then
        // hand back the same one rather than a new one.
        AiCardGameRules::SetCurrent(nullptr);
        EXPECT_EQ(nullptr, AiCardGameRules::get_Current().Get());
        Ref<AiCardGameRules> made = AiCardGameRules::EnsureCurrent();
        ASSERT_NE(nullptr, made.Get());
        EXPECT_EQ(made.Get(), AiCardGameRules::EnsureCurrent().Get());
        EXPECT_EQ(made.Get(), AiCardGameRules::get_Current().Get());
        // The current object is static state, so the one made here is dropped before the test
        // ends.
        AiCardGameRules::SetCurrent(nullptr);
        EXPECT_EQ(nullptr, AiCardGameRules::get_Current().Get());
    }

    TEST_F(AiCardRulesTest, TheViewIsBuiltWithItsThrowParameterAndGivesTheResultPlaces)
    {
        EXPECT_EQ(MorvaEngine::Animator::StringToHash(S(AiCardGameView::kThrowParameter)), view->throwAnimParam);
        EXPECT_EQ(MorvaEngine::Animator::StringToHash(S(game::TableViewBase::kSeatAnimParameter)), view->seatAnimHash);
        EXPECT_EQ(3, view->tweenTargets->get_Length());
        EXPECT_EQ(3, view->SeatCount());
        Bind();
        MorvaEngine::Vector3 place, angles;
        // Position 3 reads the previous player's homes, which Bind fills from bases 200 and 20:
        // slot 2 has x = 200 + 2 = 202, and its angle y is the plain base 20.
        ASSERT_TRUE(view->GetResultLayout(3, 2, place, angles));
        EXPECT_EQ(202.0f, place.x);
        EXPECT_EQ(20.0f, angles.y);
        // Position 1 has no result homes, and slot 20 is one past the last of the 20 slots
        // (0..19). Both are refused by the return value, so a caller must test it before using
        // place and angles.
        EXPECT_FALSE(view->GetResultLayout(1, 0, place, angles));
        EXPECT_FALSE(view->GetResultLayout(2, 20, place, angles));
    }

    TEST_F(AiCardRulesTest, TheStateResetRefillsTheCounterAndTheSeatResetTheTimers)
    {
        rules->state = Record(3);
        // The fields are set to values the reset must change, so that a check cannot pass on what
        // the constructor left.
        rules->matchOver = rules->autoPlay = true;
        rules->closeCountdown = 2;
        rules->ResetState();
        int32_t total = 0;
        for (int32_t i = 0; i < 15; ++i)
            total += rules->cardCounter->at(i);
        // A full deck: four cards in each of slots 0..12 and one each in 13 and 14, so 13 * 4 + 2
        // = 54.
        EXPECT_EQ(54, total);
        EXPECT_EQ(4, rules->cardCounter->at(12));
        EXPECT_EQ(1, rules->cardCounter->at(14));
        EXPECT_EQ(14, rules->closeCountdown);
        EXPECT_FALSE(rules->matchOver || rules->autoPlay);
        EXPECT_EQ(0, rules->state.header.phase);

        // The seat timers belong to ResetSeats, which is called apart from ResetState; afterwards
        // the timer is off with 10 ticks ready and the player id is -1, not 0.
        rules->get_SeatStates()->at(1).timerOn = 1;
        rules->ResetSeats();
        EXPECT_EQ(-1, rules->myPlayerId);
        EXPECT_EQ(0, rules->get_SeatStates()->at(1).timerOn);
        EXPECT_EQ(10, rules->get_SeatStates()->at(1).timerTicks);
    }

    TEST_F(AiCardRulesTest, TheVisualResetWaitsForTheBoundObjectsThenHidesAndLowers)
    {
        Bind();
        rules->objectsBound = false;
        rules->winPanel->SetActive(true);
        rules->playButton->get_gameObject()->SetActive(true);
        rules->ResetVisuals();
        EXPECT_TRUE(rules->winPanel->get_activeSelf());  // nothing changes before the binding
        EXPECT_TRUE(Active(rules->playButton));

        rules->objectsBound = true;
        // Two shown cards take different ways through the reset: item 3 is raised in the picker
        // and item 4 is merely active. A raised card is put down and stays visible, while the
        // other is hidden.
        Ref<game::CardItem> raised = rules->handItems->at(3);
        raised->get_gameObject()->SetActive(true);
        picker->Raise(raised);
        rules->handItems->at(4)->get_gameObject()->SetActive(true);
        rules->ResetVisuals();
        EXPECT_FALSE(rules->winPanel->get_activeSelf());
        EXPECT_FALSE(Active(rules->playButton));
        EXPECT_TRUE(Active(ComponentRef(raised)));  // lowered in place, not hidden
        // The reset leaves 0 here, not the -1 that the rig's Item gives a new card, so code that
        // tells the two apart must expect 0 after a card is lowered.
        EXPECT_EQ(0, raised->SelectionIndex);
        EXPECT_TRUE(raised->DisplayA);
        EXPECT_FALSE(Active(ComponentRef(rules->handItems->at(4))));
    }

    // [SECTION] The record and the intake
    TEST_F(AiCardRulesTest, ThePackedRecordPutsThePlaysAndScoresAtTheirOffsets)
    {
        // These offsets are the wire layout, so moving or resizing a field breaks the exchange of
        // records. "AB" takes bytes 68 and 69 with its closing zero at 70. The score 0x01020304 is
        // stored low byte first, so 512 holds 04 and 515 holds 01.
        AiCardRecord r = Record(3);
        r.header.play.cards = S("AB");
        r.header.lead.seat = 3;
        r.header.seatScores->at(0) = 0x01020304;
        Ref<Array<uint8_t>> bytes = game::GameUtil::StructToBytes(r);
        ASSERT_EQ(1608, bytes->get_Length());
        EXPECT_EQ('A', bytes->at(68));
        EXPECT_EQ(0, bytes->at(70));
        EXPECT_EQ(3, bytes->at(172));
        EXPECT_EQ(0x04, bytes->at(512));
        EXPECT_EQ(0x01, bytes->at(515));

        // A card list that fills its 81 bytes without a zero reads back no longer than them.
        for (int32_t i = 68; i < 68 + 81; ++i)
            bytes->at(i) = 'x';
        const AiCardRecord back = game::GameUtil::BytesToStruct<AiCardRecord>(bytes);
        EXPECT_GT(back.header.play.cards->get_Length(), 0);
        EXPECT_LE(back.header.play.cards->get_Length(), 81);
        // Reading the unterminated list must not disturb the fields behind it: the lead's seat at
        // byte 172 still comes back as 3.
        EXPECT_EQ(3, back.header.lead.seat);
    }

    TEST_F(AiCardRulesTest, ARecordReplacesTheStateAndAnUnknownPhaseRunsNothing)
    {
        Bind();
        // The rules run no step for phase 7, so these tests use it to store a record without
        // sounds, sends or card displays.
        AiCardRecord r = Record(7);
        r.header.value28 = 77;
        r.header.turnSeat = 1;
        Deal(r, Hands(17, 17, 17));
        Feed(r);
        EXPECT_EQ(7, rules->state.header.phase);
        EXPECT_EQ(77, rules->state.header.value28);
        EXPECT_EQ(1, rules->state.cardTable.cards->at(0).value);
        // Hands gives cards 0..16 to seat 1, so index 17 is the first card of seat 2.
        EXPECT_EQ(2, rules->state.cardTable.cards->at(17).owner);
        EXPECT_EQ((std::vector<std::string>{ "OnRecordReceived()" }), ViewCalls());
        EXPECT_TRUE(Calls().sounds.empty());
        EXPECT_TRUE(Calls().sent.empty());
        // Seat 1 was dealt cards, yet its first hand item stays hidden, since showing the hand
        // belongs to a phase step and not to the intake.
        EXPECT_FALSE(Active(ComponentRef(rules->handItems->at(0))));
    }

    TEST_F(AiCardRulesTest, ATextThatIsNotARecordIsDroppedAndTheStateKept)
    {
        AiCardRecord r = Record(7);
        r.header.value28 = 5;
        Feed(r);
        Ref<Array<uint8_t>> shorter = Array<uint8_t>::New(1604);
        // Three ways to fail: text that does not decode, good Base64 of 1604 bytes where a record
        // has 1608, and a null string. Each must log exactly one error and leave the last good
        // record in place.
        for (const Ref<System::String>& text : { S("not base64 !"), System::Convert::ToBase64String(shorter), Ref<System::String>() })
        {
            Calls().errors.clear();
            rules->OnTableMessage(text);
            EXPECT_EQ(5, rules->state.header.value28);
            ASSERT_EQ(1u, Calls().errors.size());
            EXPECT_NE(std::string::npos, Calls().errors[0].find(game::aicard::texts::kRecordDropped));
        }
    }

    TEST_F(AiCardRulesTest, AFailingStepIsLoggedWithItsPhaseAndTheNextMessageIsHandled)
    {
        Bind();
        AiCardRecord r = Record(2);
        // With own seat 1 the seat number passes through as position 5, but there are three seat
        // states.
        r.header.bidSeat = 5;  // position 5 with own seat 1: no such seat state
        Feed(r);
        ASSERT_EQ(1u, Calls().errors.size());
        EXPECT_EQ(0u, Calls().errors[0].find("AiCardGameRules: phase 2 failed: "));
        // The longer size shows that the cause of the failure follows the prefix, without tying
        // the test to its wording.
        EXPECT_GT(Calls().errors[0].size(), std::string("AiCardGameRules: phase 2 failed: ").size());
        AiCardRecord next = Record(7);
        next.header.value28 = 9;
        Feed(next);
        EXPECT_EQ(9, rules->state.header.value28);
        EXPECT_EQ(1u, Calls().errors.size());
    }

    // [SECTION] Bidding and choice
    TEST_F(AiCardRulesTest, BiddingStartsFromTheFirstBidderAsAPhaseTwoRecordWould)
    {
        Bind();
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        AiCardRecord start = Record(1);
        // First bidder and turn differ on purpose: the phase 1 step must overwrite turn seat 3
        // with 2 and move the stored phase on to 2.
        start.header.firstBidSeat = 2;
        start.header.turnSeat = 3;
        Feed(start);
        EXPECT_EQ(2, rules->state.header.phase);
        EXPECT_EQ(2, rules->state.header.turnSeat);
        const std::vector<int32_t> countdowns = { api->players->get_Item(0)->Countdown, api->players->get_Item(1)->Countdown,
                                                  api->players->get_Item(2)->Countdown };
        // Player indexes are seat numbers less one, so seat 2 is index 1 with 20 ticks, and the
        // players who are not on turn get -1.
        EXPECT_EQ((std::vector<int32_t>{ -1, 20, -1 }), countdowns);
        EXPECT_TRUE(api->players->get_Item(1)->IsCurrentSeat);
        EXPECT_FALSE(Active(rules->bidButtons->at(0)));  // not the user's turn

        AiCardRecord same = Record(2);
        same.header.firstBidSeat = 2;
        same.header.turnSeat = 2;
        // Zeroed so that the 20 checked below can come only from the second record, not from the
        // first.
        api->players->get_Item(1)->Countdown = 0;
        Feed(same);
        EXPECT_EQ(20, api->players->get_Item(1)->Countdown);
        EXPECT_EQ(2, rules->state.header.turnSeat);
    }

    TEST_F(AiCardRulesTest, OnTheUsersBidTurnBidsUpToTheHighestShowDisabled)
    {
        Bind();
        AiCardRecord r = Record(2);
        r.header.turnSeat = 1;
        r.header.highBid = 2;
        Deal(r, Hands(17, 17, 17));
        Feed(r);
        for (int32_t k = 0; k < 4; ++k)
        {
            Ref<MorvaEngine::UI::Selectable> button = Cast<MorvaEngine::UI::Selectable>(rules->bidButtons->at(k));
            EXPECT_TRUE(Active(rules->bidButtons->at(k))) << k;
            // With a highest bid of 2 the first two buttons are visible but cannot be pressed,
            // while buttons 2 and 3 stay open.
            EXPECT_EQ(k >= 2, button->get_interactable()) << k;
        }
        EXPECT_EQ(20, game::RequestApi::get_Instance()->players->get_Item(0)->Countdown);
        // ActiveCount takes a row of components, so the first 20 hand items are copied into one.
        // Seat 1 owns 17 of the dealt cards, so 17 of them must be showing.
        EXPECT_EQ(17, ActiveCount([&] {
                      Components items = Array<ComponentRef>::New(20);
                      for (int32_t i = 0; i < 20; ++i)
                          items->at(i) = rules->handItems->at(i);
                      return items;
                  }()));
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(Active(ComponentRef(rules->bottomCardItems->at(i))));
            EXPECT_EQ(10000, rules->bottomCardItems->at(i)->Value);  // face down
        }
    }

    TEST_F(AiCardRulesTest, ABidOfZeroSoundsAsNoBidAndLabelsTheSeat)
    {
        Bind();
        // The voice kind becomes the digit in the sound name. Seat 2 is position 2 for own seat 1,
        // which is index 1 in the seat states, labels and icons.
        rules->get_SeatStates()->at(1).voiceKind = 1;
        AiCardRecord r = Record(2);
        r.header.bidSeat = 2;
        r.header.bidValue = 0;
        r.header.turnSeat = 3;
        Feed(r);
        EXPECT_EQ((std::vector<std::string>{ "snd_aicard,1nobid" }), Calls().sounds);
        EXPECT_EQ("bid 0", Utf8(rules->seatLabels->at(1)->get_Tag()));
        ASSERT_EQ(1u, Calls().sprites.size());
        EXPECT_EQ("icon1", Calls().sprites[0].first);
        EXPECT_EQ(game::aicard::texts::kRoleSprites[0], Calls().sprites[0].second);
        EXPECT_EQ(1, CallCount("PlaySeatEffect(icon1)"));

        Calls().sounds.clear();
        r.header.bidValue = 3;
        Feed(r);
        EXPECT_EQ((std::vector<std::string>{ "snd_aicard,1,3_bid" }), Calls().sounds);
        EXPECT_EQ("bid 3", Utf8(rules->seatLabels->at(1)->get_Tag()));
    }

    TEST_F(AiCardRulesTest, TheChoicePhaseShowsTheChoiceAndTheUsersButtons)
    {
        Bind();
        SeatAs(2);
        AiCardRecord r = Record(10);
        r.header.choiceSeat = 3;  // position 2
        r.header.choice = 1;
        // A bid seat is set as well, to prove that the choice takes its place: one sound is heard,
        // not two.
        r.header.bidSeat = 1;
        r.header.turnSeat = 2;
        Feed(r);
        EXPECT_EQ((std::vector<std::string>{ "snd_aicard,0double" }), Calls().sounds);  // the bid is not repeated once a choice came
        EXPECT_EQ("x1", Utf8(rules->seatLabels->at(1)->get_Tag()));
        EXPECT_TRUE(Active(rules->choiceButtonYes));
        EXPECT_TRUE(Active(rules->choiceButtonNo));
        // The same record with the turn moved to seat 3: the buttons follow the turn, so they must
        // go away again for the user at seat 2.
        r.header.turnSeat = 3;
        Feed(r);
        EXPECT_FALSE(Active(rules->choiceButtonYes));
    }

    TEST_F(AiCardRulesTest, AnAbandonedDealShowsTheNoticeAndTheTickRestarts)
    {
        Bind();
        Feed(Record(4));
        EXPECT_TRUE(rules->redealNotice->get_activeSelf());
        EXPECT_TRUE(rules->redealPending);
        // The notice lasts three ticks: the flag survives two and the third clears it and resets
        // the state, which takes the phase from 4 to 0.
        rules->Tick();
        rules->Tick();
        EXPECT_TRUE(rules->redealPending);
        rules->Tick();
        EXPECT_FALSE(rules->redealPending);
        EXPECT_EQ(0, rules->state.header.phase);
    }

    // [SECTION] Texts and the forced reset
    TEST_F(AiCardRulesTest, QuickPhrasesNameASoundOnlyWithADigitVoiceAndAPhraseNumber)
    {
        struct Case
        {
            const char* text;
            const char* sound;
        };
        // The text is "voice,phrase". A phrase from 0 to 99 passes; 100, -1 and a letter do not,
        // and neither does a voice that is empty or not a digit. A null sound means that nothing
        // may be played.
        for (const Case& c : { Case{ "3,7", "snd_phrase_aicard,3_7_v" }, Case{ "0,99", "snd_phrase_aicard,0_99_v" }, Case{ "3,100", nullptr },
                               Case{ "../x,1", nullptr }, Case{ "3,-1", nullptr }, Case{ ",1", nullptr }, Case{ "3,a", nullptr } })
        {
            Calls().sounds.clear();
            rules->OnTableText(S(c.text), 2);
            if (c.sound != nullptr)
                EXPECT_EQ((std::vector<std::string>{ c.sound }), Calls().sounds) << c.text;
            else
                EXPECT_TRUE(Calls().sounds.empty()) << c.text;
        }
        Calls().sounds.clear();
        rules->OnTableText(S("7"), 2);  // one part: nothing
        EXPECT_TRUE(Calls().sounds.empty());
    }

    TEST_F(AiCardRulesTest, AForcedResetCountsAndResetsByItsCode)
    {
        Bind();
        AiCardRecord r = Record(3);
        r.header.value28 = 4;
        // Assigned directly instead of fed, so the phase 3 step does not run and only the reset's
        // own effects are seen.
        rules->state = r;
        const int32_t before = rules->baseCounter;
        rules->OnResetRequest(1);
        EXPECT_EQ(before + 1, rules->baseCounter);
        EXPECT_EQ(4, rules->state.header.value28);  // code 1 only counts

        rules->matchOver = true;
        rules->OnResetRequest(2);
        EXPECT_EQ(before + 1, rules->baseCounter);  // after the match only code 100
        // The timer and the reset count are given odd values first, so the checks after code 100
        // show that both were really put back.
        rules->get_SeatStates()->at(0).timerTicks = 33;
        rules->resetCounts->at(1) = 5;
        rules->OnResetRequest(100);
        EXPECT_EQ(before + 2, rules->baseCounter);
        EXPECT_EQ(0, rules->state.header.value28);
        EXPECT_EQ(10, rules->get_SeatStates()->at(0).timerTicks);
        EXPECT_EQ(0, rules->resetCounts->at(1));
        EXPECT_FALSE(rules->matchOver);

        // Code 100 has just cleared matchOver, so the phase alone is what stops this request, and
        // the counter does not move either.
        rules->state.header.phase = 5;
        rules->OnResetRequest(100);
        EXPECT_EQ(before + 2, rules->baseCounter);  // past the playing phase: nothing
    }
}
