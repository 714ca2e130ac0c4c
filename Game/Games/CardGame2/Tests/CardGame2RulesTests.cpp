// Card table game 2's rules object: construction, the current instance, binding and the
// round reset; seats and view positions, room options, hands grouped into rank columns,
// bottom cards, count badges and the small texts.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Fixture.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/Tests/Support/CardRig.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Game/Common/SeatData.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Platform/ClassLibrary/Collections/List.h"

QUORAX_REGISTER(card_game2_fixture::KeepingRules, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

namespace card_game2_rules_tests
{
    using namespace card_game2_fixture;
    using game::cardgame2::CardGame2View;
    using game::cardgame2::HandColumn;

    // Adds nothing to the shared fixture and just gives these tests their own suite name. A new
    // fixture object is built for each test, but static state such as the game's current instance
    // and the room session outlives it, so tests that change it have to set it themselves or put
    // it back.
    class CardGame2RulesTest : public CardGame2Fixture
    {
    };

    // [SECTION] Life cycle
    TEST_F(CardGame2RulesTest, TheConstructorSetsTheInitialValues)
    {
        // A fresh object is used because the fixture's own rules may already have been changed by
        // its set-up.
        Ref<CardGame2Rules> fresh = New<CardGame2Rules>();
        EXPECT_EQ(fresh->modeValue, 1);
        EXPECT_EQ(fresh->bottomRevealStep, -1);
        EXPECT_EQ(fresh->resumeMark, -1);
        EXPECT_EQ(fresh->idleTicks, -1);
        EXPECT_EQ(fresh->myPlayerId, -1);
        EXPECT_EQ(fresh->myPlayerValue, -1);
        EXPECT_EQ(fresh->cards.Get(), nullptr);
        EXPECT_EQ(fresh->state.seatPlayTexts.Get(), nullptr);  // allocated by ResetRecords
        // Four seats with 40 places each. Seat s starts at (s - 1) * 40, a layout shared by the
        // hand ids and the hand columns.
        EXPECT_EQ(fresh->handIds->get_Length(), 160);
        EXPECT_EQ(fresh->handColumns->get_Length(), 160);
        // Indexed by rank, with the jokers at 18 and 19 as the highest ranks used in these tests,
        // so 20 entries are needed.
        EXPECT_EQ(fresh->listA->get_Length(), 20);
        EXPECT_EQ(fresh->myCardPositions->get_Length(), 40);
        EXPECT_EQ(fresh->seatResults->at(0).Get(), nullptr);
        EXPECT_EQ(fresh->seatTexts->at(3).Get(), nullptr);
        // Text entries start as empty strings while the seat texts and results start as null, so
        // code that reads those two has to expect null.
        EXPECT_EQ(Utf8(fresh->bonusTexts->at(3)), "");
        EXPECT_EQ(Utf8(fresh->playLog), "");
        EXPECT_EQ(Utf8(fresh->roomOptionText), "");
        EXPECT_EQ(fresh->nameTables->at(0)->get_Length(), 16);
        EXPECT_EQ(fresh->nameTables->at(1)->get_Length(), 18);
        EXPECT_EQ(fresh->options.optionA + fresh->options.optionD, 0);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NE(fresh->get_SeatData()->at(i).Get(), nullptr) << i;
        EXPECT_EQ(fresh->PlayerCount(), 4);
        // Each row of the seat order is a permutation of the four seats.
        Ref<Array<int32_t>> order = CardGame2Rules::get_SeatOrder();
        for (int32_t row = 0; row < 4; ++row)
        {
            int32_t seen = 0;
            // Each seat index sets one bit, and four different ones give 1 + 2 + 4 + 8 = 15. A
            // repeated seat leaves a bit out and the sum falls short.
            for (int32_t c = 0; c < 4; ++c)
                seen |= 1 << order->at(row * 4 + c);
            EXPECT_EQ(seen, 15) << row;
        }
    }

    // The lookup answers from its own cached instance first and otherwise from the base class's
    // current game, which it accepts only if that is an object of this type.
    TEST_F(CardGame2RulesTest, TheCurrentInstanceIsCachedOnlyWhenItIsOne)
    {
        CardGame2Rules::get_Current();  // the type's first use registers an instance
        CardGame2Rules::SetCurrent(nullptr);
        // With the cache, the count and the base's current game all cleared, no source is left and
        // the lookup has to return null.
        game::GameBase::registrationCount = 0;
        game::GameBase::current = nullptr;
        EXPECT_EQ(CardGame2Rules::get_Current().Get(), nullptr);
        CardGame2Rules::SetCurrent(rules);
        EXPECT_EQ(CardGame2Rules::get_Current().Get(), rules.Get());
        // Another game's object is not taken for ours.
        CardGame2Rules::SetCurrent(nullptr);
        game::GameBase::SetCurrent(New<game::GameBase>());
        EXPECT_EQ(CardGame2Rules::get_Current().Get(), nullptr);
        // Written straight to the base's field, so the cache is not filled by the assignment. The
        // lookup has to go back to the base to find the object.
        game::GameBase::current = rules;
        EXPECT_EQ(CardGame2Rules::get_Current().Get(), rules.Get());  // null was not cached
    }

    TEST_F(CardGame2RulesTest, TheTypedViewIsTheStoredViewOfTheGamesType)
    {
        EXPECT_EQ(rules->get_TypedView().Get(), nullptr);
        // An object of another type is stored without trouble, but the typed getter gives null for
        // it, the same answer as with no view at all.
        rules->SetView(New<game::GameBase>());
        EXPECT_EQ(rules->get_TypedView().Get(), nullptr);
        Ref<CardGame2View> view = AddScript<CardGame2View>("View");
        rules->SetView(view);
        EXPECT_EQ(rules->get_TypedView().Get(), view.Get());
        EXPECT_EQ(view->raiseHeightPartner, -50);
        EXPECT_FLOAT_EQ(view->cardDepth, 5.5f);
    }

    TEST_F(CardGame2RulesTest, BindingMarksAResumedTableByTheWaitingMessages)
    {
        // The case with messages runs first, so the second pass also shows that binding switches
        // the resuming flag off again and does not just leave it alone.
        for (int32_t waiting : { 3, 0 })
        {
            api->pendingMessages->Clear();
            for (int32_t i = 0; i < waiting; ++i)
                api->pendingMessages->Add(New<game::ReceivedMessage>());
            // These values are dirtied in each pass, since the previous binding has already put
            // them back.
            rules->myPlayerId = 7;
            rules->baseCounter = 4;
            rules->get_SeatStates()->at(2).badgeTicks = 9;
            rules->get_SeatStates()->at(2).nickname = Str("seat");
            rules->Bind();
            EXPECT_EQ(rules->baseCounter, 0);
            EXPECT_EQ(rules->get_SeatStates()->at(2).badgeTicks, -1);  // a fresh record, its countdown stopped
            EXPECT_EQ(Utf8(rules->get_SeatStates()->at(2).nickname), game::SeatState::kDefaultNickname);
            EXPECT_EQ(rules->resuming, waiting > 0) << waiting;
            EXPECT_EQ(rules->resumeMark, waiting > 0 ? -100 : -1) << waiting;
            EXPECT_EQ(rules->diagnosticValue, 3);
            EXPECT_EQ(rules->myPlayerId, -1);
            EXPECT_EQ(rules->state.valuesB->get_Length(), 12);
            EXPECT_EQ(rules->cards->get_Length(), 162);
        }
        api->set_CurrentTable(Ref<game::GameBase>());
    }

    // The hand is dealt and grouped first, so there are filled columns and cards for the reset to
    // clear.
    TEST_F(CardGame2RulesTest, TheRoundResetClearsTheColumnsAndTheCardTable)
    {
        Deal(1, { 5, 5, 9 });
        rules->GroupHand(1, true);
        rules->countdownRunning = true;
        rules->layingOut = true;
        rules->ResetState();
        EXPECT_FALSE(rules->countdownRunning);
        EXPECT_FALSE(rules->layingOut);
        for (int32_t i = 0; i < 160; ++i)
        {
            const HandColumn& c = rules->handColumns->at(i);
            ASSERT_EQ(c.rank + c.count + c.columnNo, 0) << i;
            // After a round reset an unused column's text is "0", whereas building the columns
            // leaves it empty. A test for an unused column should therefore look at its count and
            // not at its text.
            ASSERT_EQ(Utf8(c.ids), "0") << i;
        }
        ASSERT_EQ(rules->cards->get_Length(), 162);
        for (int32_t i = 0; i < 162; ++i)
            ASSERT_EQ(rules->cards->at(i).cardCode + rules->cards->at(i).ownerSeat, 0) << i;
        EXPECT_EQ(rules->state.lastPlay.cardText->get_Length(), 48);  // decoded whole
    }

    // [SECTION] Seats and options
    TEST_F(CardGame2RulesTest, ViewPositionsFollowTheSeatTable)
    {
        // Rows are my seat and columns the seat asked for. Positions count on from my own: with my
        // seat 3, seat 4 is at 2, seat 1 at 3 and seat 2 at 4. Seat 5 is out of range and gives 0
        // except in the first row, where the seat is returned unchanged.
        const int32_t expected[4][5] = {
            { 1, 2, 3, 4, 5 },  // my seat 1: the seat itself, 5 too
            { 4, 1, 2, 3, 0 },
            { 3, 4, 1, 2, 0 },
            { 2, 3, 4, 1, 0 },
        };
        for (int32_t mine = 1; mine <= 4; ++mine)
        {
            SetMySeat(mine);
            for (int32_t seat = 1; seat <= 5; ++seat)
                EXPECT_EQ(rules->ViewPosition(seat), expected[mine - 1][seat - 1]) << mine << " " << seat;
        }
        api->myPlayer->Place = -1;  // my seat not known
        // Without a known seat of mine the answer is 0, which is not a position, so callers have
        // to rule it out before they use it as an index.
        EXPECT_EQ(rules->ViewPosition(2), 0);
        // Partners are two seats apart. A number outside 1 to 4 has no partner and gives 0.
        for (int32_t s : { 0, 1, 2, 3, 4, 5 })
            EXPECT_EQ(CardGame2Rules::PartnerOf(s), s == 1 ? 3 : s == 2 ? 4 : s == 3 ? 1 : s == 4 ? 2 : 0);
    }

    TEST_F(CardGame2RulesTest, RoomOptionsAreTheFirstFourDigitsWhileSeated)
    {
        struct Case
        {
            const char* text;
            int32_t a, b, c, d;
            bool warned;
        };
        // The characters after the fourth are ignored without a warning. A missing digit or a
        // character that is not a digit counts as 0 with a warning, and reading goes on: in "1a23"
        // the last two options still become 2 and 3.
        for (const Case& k : { Case{ "1037xx", 1, 0, 3, 7, false }, Case{ "10", 1, 0, 0, 0, true }, Case{ "1a23", 1, 0, 2, 3, true } })
        {
            // Cleared for each case, so a warning that is counted belongs to the text being read.
            s_Lines.clear();
            session->set_IsSeated(true);
            rules->roomOptionText = Str(k.text);
            rules->ParseRoomOptions();
            EXPECT_EQ(rules->options.optionA, k.a) << k.text;
            EXPECT_EQ(rules->options.optionB, k.b) << k.text;
            EXPECT_EQ(rules->options.optionC, k.c) << k.text;
            EXPECT_EQ(rules->options.optionD, k.d) << k.text;
            EXPECT_EQ(LinesWith(game::cardgame2::texts::kBadOption) > 0, k.warned) << k.text;
        }
        session->set_IsSeated(false);
        rules->roomOptionText = Str("9999");
        rules->ParseRoomOptions();
        // The 1 is left from the last text read while seated, "1a23". Had "9999" been read, it
        // would be 9.
        EXPECT_EQ(rules->options.optionA, 1);  // not seated: unchanged
        EXPECT_EQ(Utf8(rules->SeatedText()), game::cardgame2::texts::kWatchingLabel);
        session->set_IsSeated(true);
        EXPECT_EQ(Utf8(rules->get_MenuLabel()), game::cardgame2::texts::kSeatedLabel);
    }

    // [SECTION] Hands and columns
    TEST_F(CardGame2RulesTest, JokersShareAColumnOnlyFromFourOn)
    {
        struct Case
        {
            std::vector<int32_t> ranks;
            std::vector<int32_t> columnRanks, counts;
        };
        // Columns are sorted by the key rank + 20 * count. In the first case one 19 gives 39 and
        // two 18s give 58, so 19 comes first. In the second, four jokers share a column of rank 18
        // with key 98, behind the single 7 with key 27.
        const Case cases[] = {
            { { 18, 19, 18 }, { 19, 18 }, { 1, 2 } },  // three jokers: one column per joker rank (ascending keys)
            { { 18, 19, 18, 19, 7 }, { 7, 18 }, { 1, 4 } },
            { { 13, 5, 13, 13 }, { 5, 13 }, { 1, 3 } },
        };
        for (const Case& c : cases)
        {
            // Clears the cards of the previous case, which would otherwise still belong to the
            // seat.
            rules->ResetRecords();
            Deal(2, c.ranks);
            rules->BuildSeatColumns(2, false);
            int32_t n = 0;
            for (int32_t col = 0; col < 40; ++col)
            {
                const HandColumn& column = rules->ColumnAt(2, col);
                if (column.count == 0)
                    continue;
                // Stops before the expected lists are read past their end if there are more
                // columns than expected. Too few are caught by the count after the loop.
                ASSERT_LT(n, (int32_t)c.counts.size());
                EXPECT_EQ(column.rank, c.columnRanks[(size_t)n]) << col;
                EXPECT_EQ(column.count, c.counts[(size_t)n]) << col;
                ++n;
            }
            EXPECT_EQ(n, (int32_t)c.counts.size());
        }
        // Descending: 13 x3 (key 73) before 5 (key 25), the texts in table order of the sort.
        rules->ResetRecords();
        Deal(1, { 13, 5, 13, 13 });
        rules->BuildSeatColumns(1, true);
        EXPECT_EQ(rules->ColumnAt(1, 0).rank + 20 * rules->ColumnAt(1, 0).count, 73);
        EXPECT_EQ(rules->ColumnAt(1, 1).rank + 20 * rules->ColumnAt(1, 1).count, 25);
        // The text lists card ids, which start at 1, and not ranks: the 13s were dealt first,
        // third and fourth, and the 5 second.
        EXPECT_EQ(Utf8(rules->ColumnAt(1, 0).ids), "1_3_4");
        // Column numbers start at 1, which leaves 0 for a column that is not in use.
        EXPECT_EQ(rules->ColumnAt(1, 0).columnNo, 1);
        EXPECT_EQ(Utf8(rules->ColumnAt(1, 1).ids), "2");
        EXPECT_EQ(rules->ColumnAt(1, 2).count, 0);
        EXPECT_EQ(rules->CountMyColumns(), 2);
        EXPECT_EQ(Utf8(rules->ColumnAt(1, 2).ids), "");
    }

    TEST_F(CardGame2RulesTest, AFourJokerColumnTakesTheRankOfTheLastJokerPlaced)
    {
        Deal(3, { 18, 19, 19, 18, 19 });
        rules->GroupHand(3, true);
        EXPECT_EQ(rules->ColumnAt(3, 0).count, 5);
        // The last joker dealt was a 19, so the rank of the shared column does not follow from the
        // order of dealing.
        EXPECT_EQ(rules->ColumnAt(3, 0).rank, 18);
        // Grouping also counts the cards by rank, in one list for my seat and another for my
        // partner's. All five jokers count under the rank of their column, 18.
        EXPECT_EQ(rules->listB->at(18), 5);  // seat 3 is my partner's
        EXPECT_EQ(rules->listA->at(18), 0);
        SetMySeat(3);
        // The columns are stored by seat, so after a change of my seat they are found at once. The
        // list of rank counts follows only when the hand is grouped again, as the next lines
        // check.
        EXPECT_EQ(rules->CountMyColumns(), 1);
        rules->GroupHand(3, true);
        EXPECT_EQ(rules->listA->at(18), 5);
        EXPECT_EQ(rules->CountMyColumns(), 1);
    }

    TEST_F(CardGame2RulesTest, MoreThanFortyCardsOfASeatAreLeftOutWithOneWarning)
    {
        // Five cards more than a seat's row holds. Seat 4 has the last row, from 120 to 159, so a
        // 41st card would land at 160, past the end of the array. For another seat it would fall
        // into the next seat's row.
        Deal(4, std::vector<int32_t>(45, 9));
        rules->DistributeHands();
        EXPECT_EQ(rules->handIds->at(3 * 40 + 39), 40);
        EXPECT_EQ(rules->handIds->at(3 * 40 + 0), 1);
        rules->BuildSeatColumns(4, true);
        EXPECT_EQ(rules->ColumnAt(4, 0).count, 40);
        // Distributing the hands and building the columns each warn once, however many cards are
        // left over.
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kTooManySeatCards), 2);  // one per pass
    }

    TEST_F(CardGame2RulesTest, TheHandTextListsOnlyCardsStillInHand)
    {
        Deal(2, { 3, 4 });
        // The third argument is the place in the card table, so this card goes in behind the two
        // before it and gets id 3. It stays out of the text because it has been played, and the
        // next card because it belongs to seat 1.
        Deal(2, { 5 }, 2, CardGame2Rules::kPlayed);
        Deal(1, { 6 }, 3);
        // Each id is followed by an underscore, the last one too, unlike a column's text, which
        // has them only between ids.
        EXPECT_EQ(Utf8(rules->HandCardIdsText(2)), "1_2_");
    }

    TEST_F(CardGame2RulesTest, BottomCardsTakeFourFacesOrTwoWithOptionA)
    {
        // Dealing returns the next free place, which the following call uses to put the owned card
        // behind the bottom cards and not over them.
        int32_t at = Deal(0, { 10, 10, 5, 7, 13 }, 0, CardGame2Rules::kBottomCard, 54);
        Deal(1, { 13 }, at, CardGame2Rules::kBottomCard);  // owned: not a bottom card
        rules->ComputeBottomCards();
        // The two 10s and the 5 make 25. The 7 is worth nothing, and the fifth card is beyond the
        // four faces taken.
        EXPECT_EQ(rules->bottomPoints, 25);
        EXPECT_EQ(rules->bottomFaces->at(0), 54);  // code 54: face 0 is read as 54
        EXPECT_EQ(rules->bottomFaces->at(3), 3);
        rules->options.optionA = 1;
        // Zeroed by hand, so that a 0 afterwards shows the third face is no longer written with
        // the option on. The points then come from the first two cards, 10 + 10 = 20.
        rules->bottomFaces->at(2) = 0;
        rules->ComputeBottomCards();
        EXPECT_EQ(rules->bottomPoints, 20);
        EXPECT_EQ(rules->bottomFaces->at(2), 0);
    }

    // A played card with its face atlas and, on a child, its count badge.
    class CardGame2FaceTest : public game_test::CardRigTest
    {
    };

    TEST_F(CardGame2FaceTest, TheCountBadgeShowsOnlyOnTheLastCardOfARun)
    {
        Ref<game::CardMesh> mesh = MakeCard(MakeAtlas(game::CardMesh::kThirteenColumns, 13, 5));
        ObjectRef meshObject = mesh->get_gameObject();
        ObjectRef badgeObject = Engine().CreateGameObject("Count");
        // The badge is a child of the card and has its own sprite renderer, which is what gets
        // switched on or off.
        Engine().SetParent(badgeObject, meshObject);
        Engine().AddComponent(badgeObject, ClassOf<MorvaEngine::SpriteRenderer>());
        struct Case
        {
            int32_t index, count;
            bool shown;
        };
        constexpr const char* kSetEnabled = "MorvaEngine.Renderer::set_enabled(System.Boolean)";
        for (const Case& c : { Case{ 2, 3, true }, Case{ 1, 3, false }, Case{ 0, 1, false } })
        {
            // Cleared for each case, so the last recorded call comes from this card and not from
            // the previous one.
            fake_engine::Recorder().Reset();
            // Hidden first, to show that drawing a face also makes the card visible.
            meshObject->SetActive(false);
            CardGame2Rules::ShowCardFace(Str("5"), mesh, c.index, c.count, c.shown);
            EXPECT_TRUE(meshObject->get_activeSelf());
            ASSERT_TRUE(fake_engine::Recorder().Last(kSetEnabled).has_value()) << c.index << "/" << c.count;
            // The recorded arguments name the kind of renderer, so this also checks that the call
            // went to the badge's sprite renderer.
            EXPECT_EQ(fake_engine::Recorder().Last(kSetEnabled)->args, c.shown ? "<SpriteRenderer>, true" : "<SpriteRenderer>, false")
                << c.index << "/" << c.count;
        }
    }

    TEST_F(CardGame2FaceTest, AFaceShowsItsCellAndFaceZeroTheBack)
    {
        // Card game 1's faces: row 0 the diamonds, then the jokers and the back in cells 13-15.
        Ref<game::MeshUVGrid> atlas = MakeAtlas(game::CardMesh::kSixteenColumns, 16, 4);
        using Cell = std::pair<int32_t, int32_t>;
        // Suit cards fill 13 cells of a row: face 5 is at column 4 of row 0, and face 14 starts
        // row 1 because (14 - 1) / 13 = 1 with nothing left over. Faces 53 and 0 do not follow
        // this rule and sit in the extra columns of row 0.
        const std::pair<const char*, Cell> cases[] = { { "5", { 4, 0 } }, { "14", { 0, 1 } }, { "53", { 13, 0 } }, { "0", { 15, 0 } } };
        for (const auto& [face, cell] : cases)
        {
            Ref<game::CardMesh> mesh = MakeCard(atlas);
            CardGame2Rules::ShowCardFace(Str(face), mesh, 0, 1, true);
            EXPECT_EQ(CellOf(mesh, atlas), cell) << face;
        }
    }

    TEST_F(CardGame2RulesTest, SmallTextsOfRanksAndGroups)
    {
        // Rank 15 is written without a name, as the count alone, and rank 16 as "2". The "2" does
        // not come from the rank names, which give an empty text for 16.
        EXPECT_EQ(Utf8(CardGame2Rules::BonusGroupText(15, 8)), "x8 ");
        EXPECT_EQ(Utf8(CardGame2Rules::BonusGroupText(7, 4)), "7x4 ");
        EXPECT_EQ(Utf8(CardGame2Rules::BonusGroupText(16, 4)), "2x4 ");
        EXPECT_EQ(Utf8(CardGame2Rules::GetRankName(10)), "");
        EXPECT_EQ(Utf8(CardGame2Rules::GetRankName(16)), "");
        EXPECT_EQ(Utf8(CardGame2Rules::GetRankName(11)), "J");
        EXPECT_EQ(CardGame2Rules::ParseNumberAt(Str("113"), 0), 113);
        EXPECT_EQ(CardGame2Rules::ParseNumberAt(Str("x"), -1), -1);
    }

    TEST_F(CardGame2RulesTest, SelectionQueriesReadMyRowForMySeatAndThePartnersOtherwise)
    {
        Pick(rules->myHandCards, { 5, 5, 9 });
        // Slot 3 repeats a card id and a rank without being selected, which separates the queries
        // that count selected cards from those that look at all cards in the row.
        rules->myHandCards->at(3)->cardId = 2;  // not picked, same code as slot 1
        rules->myHandCards->at(3)->rank = 5;
        rules->myHandCards->at(5)->cardId = 8;
        rules->myHandCards->at(5)->rank = 5;
        rules->myHandCards->at(5)->selected = 1;
        EXPECT_TRUE(rules->HasSelectedCards(1));
        EXPECT_FALSE(rules->HasSelectedCards(3));
        // Slots 0, 1, 2 and 5. Slot 3 is not selected, and the gap at slot 4 does not end the
        // count.
        EXPECT_EQ(rules->CountSelectedCards(1), 4);
        EXPECT_EQ(rules->FindSelectedOfRank(1, 9, false), 2);
        EXPECT_EQ(rules->FindSelectedOfRank(1, 5, true), 1);  // the run of 5s ends at the 9
        // A rank that is not found gives 0, the same as a match in slot 0, so the result alone
        // does not tell the two apart.
        EXPECT_EQ(rules->FindSelectedOfRank(1, 7, false), 0);
        // Card id 2 is in slots 1 and 3, and the later one is returned whether it is selected or
        // not.
        EXPECT_EQ(rules->LastIndexOfCard(1, 2), 3);
        // Counts slots 0, 1, 3 and 5, so a card need not be selected here.
        EXPECT_EQ(rules->CountCardsOfRank(1, 5), 4);
        Pick(rules->partnerHandCards, { 11 });
        EXPECT_EQ(rules->CountSelectedCards(3), 1);
    }

    TEST_F(CardGame2RulesTest, ARoomMembersValueComesFromTheLastRound)
    {
        // Has to come before the session is marked as seated. Not being seated gives 0, while a
        // seated lookup that finds no member gives -1.
        EXPECT_EQ(rules->RoomMemberValue(0), 0);  // not seated
        session->set_IsSeated(true);
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->Members = Array<Ref<game::RoomMember>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            room->Members->at(i) = New<game::RoomMember>();
            room->Members->at(i)->UserId = 500 + i;
        }
        for (int32_t r = 0; r < 2; ++r)
        {
            Ref<game::RoundRecord> round = New<game::RoundRecord>();
            round->Scores = Array<int32_t>::New(2);
            // The rounds give the second member 10 and then 20, so the expected 20 can only come
            // from the last round and not from the first or from a sum of 30.
            round->Scores->at(1) = 10 * (r + 1);
            room->Rounds->Add(round);
        }
        game::RoomSession::get_Instance()->CurrentRoom = room;
        // Index 2 is given the second member's id, which leads to that member's place in the list
        // and so to the score at the same place.
        rules->get_SeatValues()->at(2) = 501;
        EXPECT_EQ(rules->RoomMemberValue(2), 20);
        EXPECT_EQ(rules->RoomMemberValue(1), -1);  // no member with that id
        // The session is a shared instance that outlives this test, so the room is taken out again
        // for the tests that follow.
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
    }
}
