// Card table game 2's hand layout (columns of slots, turn markers, the depth pass, the hidden
// rest), the seat badges and countdowns, and the card locations.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Fixture.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/Tests/Support/CardRig.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace card_game2_layout_tests
{
    using namespace card_game2_fixture;

    // Rules whose first column of a grouped hand names a card id that is not a number.
    class OddIdRules : public KeepingRules
    {
        QUORAX_CLASS(OddIdRules, "CardGame2Tests", "OddIdRules", KeepingRules)

    public:
        OddIdRules() {}
        // The base grouping runs first because it fills the columns; only then can the first
        // column's id list be replaced with text that does not parse.
        void GroupHand(int32_t seat, bool descending) override
        {
            KeepingRules::GroupHand(seat, descending);
            ColumnAt(seat, 0).ids = Ref<System::String>(QuoraxStringNew("x"));
        }
    };
}

// The registration stands at global scope and names the type in full, so the namespace is closed
// before it and opened again after it.
QUORAX_REGISTER(card_game2_layout_tests::OddIdRules, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

namespace card_game2_layout_tests
{
    namespace texts = game::cardgame2::texts;
    using MorvaEngine::Vector3;

    // Lays out hands dealt into the rules' card table and reads the slots back. X, Z and Active
    // look at the slot objects themselves, so they show what was placed and not just what was
    // stored.
    class CardGame2LayoutTest : public CardGame2Fixture
    {
    protected:
        static float X(const Ref<HandCard>& card) { return card->get_transform()->get_localPosition().x; }
        static float Z(const Ref<HandCard>& card) { return card->get_transform()->get_localPosition().z; }
        static bool Active(const Ref<HandCard>& card) { return card->get_gameObject()->get_activeSelf(); }
        // n cards of distinct ranks: n columns.
        void DealColumns(int32_t seat, int32_t n, int32_t at = 0)
        {
            // Ranks run up from 3 without repeats, so each card makes a column of its own. Codes
            // start at 100 x seat + 1, seat 2 at 201, which keeps the seats' codes apart.
            std::vector<int32_t> ranks;
            for (int32_t i = 0; i < n; ++i)
                ranks.push_back(3 + i);
            Deal(seat, ranks, at, 0, 100 * seat + 1);
        }
    };

    TEST_F(CardGame2LayoutTest, TheFirstColumnStartsByTheNumberOfColumns)
    {
        // The side hands are laid out for the seats named here, so both are set before the layouts
        // run.
        rules->prevSeat = 4;
        rules->nextSeat = 2;
        struct Case
        {
            int32_t columns;
            float mine, prev, next;
        };
        // The start moves left one step for every two columns, rounded up. My hand fits 569 - 50 x
        // ((n + 1) / 2): 1 and 2 columns both give 519, and 15 columns give 569 - 400 = 169. The
        // side hands step by 30 in the same way: 391 - 240 = 151 and 384 - 240 = 144.
        for (const Case& c : { Case{ 1, 519, 361, 354 }, Case{ 2, 519, 361, 354 }, Case{ 15, 169, 151, 144 } })
        {
            // Clears the last case's cards, which would otherwise add columns to this one.
            rules->ResetRecords();
            // Each seat gets a stretch of 40 table entries, so 15 cards of one seat do not
            // overwrite another's.
            for (int32_t seat = 1; seat <= 4; ++seat)
                DealColumns(seat, c.columns, (seat - 1) * 40);
            rules->LayoutMyHand();
            rules->LayoutPartnerHand();
            rules->LayoutPrevSeatHand();
            rules->LayoutNextSeatHand();
            EXPECT_FLOAT_EQ(X(rules->myHandCards->at(0)), c.mine) << c.columns;
            EXPECT_FLOAT_EQ(X(rules->partnerHandCards->at(0)), c.mine) << c.columns;
            EXPECT_FLOAT_EQ(X(rules->prevSeatHandCards->at(0)), c.prev) << c.columns;
            EXPECT_FLOAT_EQ(X(rules->nextSeatHandCards->at(0)), c.next) << c.columns;
            // Each column one step on, each card two more.
            if (c.columns >= 2)
            {
                // With one card a column, slot 1 is one column and one card further on: 519 + 50 +
                // 2 = 571 for two columns.
                EXPECT_FLOAT_EQ(X(rules->myHandCards->at(1)), c.mine + 50 + 2) << c.columns;
                EXPECT_FLOAT_EQ(X(rules->prevSeatHandCards->at(1)), c.prev + 30 + 2) << c.columns;
            }
        }
        // The two side hands tilt by the same 1.87 degrees in opposite directions, and both are
        // turned half round.
        const MorvaEngine::Quaternion before = MorvaEngine::Quaternion::Euler(1.87f, 180.0f, 0.0f);
        const MorvaEngine::Quaternion after = MorvaEngine::Quaternion::Euler(-1.87f, 180.0f, 0.0f);
        const MorvaEngine::Quaternion prev = rules->prevSeatHandCards->at(0)->get_transform()->get_localRotation();
        const MorvaEngine::Quaternion next = rules->nextSeatHandCards->at(0)->get_transform()->get_localRotation();
        EXPECT_NEAR(prev.x, before.x, 1e-5f);
        EXPECT_NEAR(prev.y, before.y, 1e-5f);
        EXPECT_NEAR(next.x, after.x, 1e-5f);
        EXPECT_NEAR(next.w, after.w, 1e-5f);
    }

    // Slots drawn by card meshes over a 16-column atlas of 10-pixel cells, each filter with a
    // mesh of its own.
    class CardGame2FaceLayoutTest : public CardGame2LayoutTest
    {
    protected:
        using UVList = game::MeshUVGrid::UVList;
        void SetUp() override
        {
            CardGame2LayoutTest::SetUp();
            // Installed after the base set-up and taken out before the base tear-down, in reverse
            // order. It is switched on through static calls, so leaving it in could carry over
            // into later tests.
            game_test::FilterMeshes::Install();
        }
        void TearDown() override
        {
            game_test::FilterMeshes::Uninstall();
            CardGame2LayoutTest::TearDown();
        }
        // A unit square whose texture coordinates equal its corners. No triangles are set, as the
        // test reads the chosen column and row and draws nothing. Each call makes a new mesh, so
        // slots do not share one.
        static Ref<MorvaEngine::Mesh> Quad()
        {
            Ref<MorvaEngine::Mesh> mesh = New<MorvaEngine::Mesh>();
            Ref<System::Collections::Generic::List<Vector3>> vertices = New<System::Collections::Generic::List<Vector3>>();
            Ref<UVList> uvs = New<UVList>();
            const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
            for (const auto& c : corners)
            {
                vertices->Add(Vector3(c[0], c[1], 0));
                uvs->Add(MorvaEngine::Vector2(c[0], c[1]));
            }
            mesh->SetVertices(vertices);
            mesh->SetUVs(0, uvs);
            return mesh;
        }
        Ref<game::MeshUVGrid> Atlas()
        {
            Ref<game::MeshUVGridSettings> settings = New<game::MeshUVGridSettings>();
            // 16 columns and 4 rows of 10-pixel cells make a texture of 160 x 40.
            settings->textureWidth = 16 * 10;
            settings->textureHeight = 4 * 10;
            settings->cellWidth = 10;
            settings->cellHeight = 10;
            settings->mesh = Quad();
            Ref<game::MeshUVGrid> atlas = AddScript<game::MeshUVGrid>("atlas");
            atlas->settings = settings;
            atlas->mode = game::CardMesh::kSixteenColumns;
            // Init comes last, once the settings and the mode are in place.
            atlas->Init();
            return atlas;
        }
        // Filter, card mesh and hand card sit on one object, since the test reaches the card mesh
        // from the slot through GetComponent.
        Ref<HandCard> FaceSlot(const Ref<game::MeshUVGrid>& atlas)
        {
            ObjectRef go = Engine().CreateGameObject("FaceSlot");
            Cast<MorvaEngine::MeshFilter>(Engine().AddComponent(go, ClassOf<MorvaEngine::MeshFilter>()))->set_mesh(Quad());
            AddScriptTo<game::CardMesh>(go)->atlas = atlas;
            return AddScriptTo<HandCard>(go);
        }
    };

    TEST_F(CardGame2FaceLayoutTest, ALaidOutSlotWithACardMeshShowsTheFaceOfItsCode)
    {
        // Host codes and the cell of card game 1's faces each shows: the five of diamonds, the
        // ace of clubs of the second pack, the small joker, the big joker of the second pack
        // (code % 54 = 0).
        struct Face
        {
            int32_t code, rank, column, row;
        };
        // Code 68 is 54 + 14, and 14 is one past the 13 codes of the first row, so it lands in row
        // 1, column 0. Code 5 lands in column 4 because columns count from 0. The jokers follow
        // the 13 ranks of row 0, in columns 13 and 14.
        const Face faces[] = { { 5, 5, 4, 0 }, { 68, 14, 0, 1 }, { 53, 18, 13, 0 }, { 108, 19, 14, 0 } };
        Ref<game::MeshUVGrid> atlas = Atlas();
        for (int32_t i = 0; i < 4; ++i)
        {
            // The fixture's own slot is replaced before the layout runs, so the layout fills the
            // one with a card mesh.
            rules->myHandCards->at(i) = FaceSlot(atlas);
            CardGame2CardEntry& card = rules->cards->at(i);
            card.cardCode = faces[i].code;
            card.rank = (uint8_t)faces[i].rank;
            card.ownerSeat = (uint8_t)rules->MySeat();
        }
        rules->LayoutMyHand();
        // The layout sorts the cards, so a slot need not hold the card dealt at its index; slots
        // are matched by card id. Counting the matches keeps the test from passing when no slot
        // matches.
        int32_t checked = 0;
        for (int32_t i = 0; i < 4; ++i)
        {
            const Ref<HandCard>& slot = rules->myHandCards->at(i);
            for (const Face& f : faces)
                if (slot->cardId == f.code)
                {
                    Ref<game::CardMesh> mesh = slot->GetComponent<game::CardMesh>();
                    EXPECT_EQ(mesh->get_Column(), f.column) << f.code;
                    EXPECT_EQ(mesh->get_Row(), f.row) << f.code;
                    ++checked;
                }
        }
        EXPECT_EQ(checked, 4) << "every dealt card is in one of the face slots";
    }

    TEST_F(CardGame2LayoutTest, AColumnOfThreeStacksOnItsLastCard)
    {
        // The codes follow the deal, 1 to 4, so the lone four has code 2. The sevens are gathered
        // into the first column although the four was dealt between them.
        Deal(1, { 7, 4, 7, 7 });
        rules->LayoutMyHand();
        const HandCards row = rules->myHandCards;
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(row->at(i)->rank, 7) << i;
            EXPECT_EQ(row->at(i)->column, 0) << i;
            EXPECT_EQ(row->at(i)->columnSize, 3) << i;
            // Only the last card of the column carries the count; the two before it keep 0.
            EXPECT_EQ(row->at(i)->stackCount, i == 2 ? 3 : 0) << i;
            EXPECT_FLOAT_EQ(X(row->at(i)), 519.0f + 2 * i) << i;
            EXPECT_TRUE(row->at(i)->flagA && row->at(i)->flagB && !row->at(i)->flagC && !row->at(i)->flagD) << i;
        }
        EXPECT_EQ(row->at(3)->cardId, 2);
        EXPECT_EQ(row->at(3)->columnSize, 1);
        // A column of one card gets no count, not a count of 1.
        EXPECT_EQ(row->at(3)->stackCount, 0);
        // The second column is one step of 50 on, plus 2 for each of the three cards before it:
        // 519 + 50 + 6 = 575.
        EXPECT_FLOAT_EQ(X(row->at(3)), 519.0f + 50 + 6);
        // The layout has to lower its busy flag when it is done.
        EXPECT_FALSE(rules->layingOut);
    }

    TEST_F(CardGame2LayoutTest, TheDepthPassStacksByTheSlotIndex)
    {
        // Twelve cards of one rank make a single column with slot numbers of two digits, so the
        // depth can be checked past slot 9.
        Deal(1, std::vector<int32_t>(12, 9));
        rules->LayoutMyHand();
        EXPECT_FLOAT_EQ(Z(rules->myHandCards->at(0)), 5.4f);
        // Depth drops by 0.1 a slot from 5.4, so slot 10 is at 5.4 - 1.0 = 4.4.
        EXPECT_NEAR(Z(rules->myHandCards->at(10)), 4.4f, 1e-5f);
        // The stored positions have to match the slots after the depth pass, not before it.
        EXPECT_NEAR(rules->myCardPositions->at(10).z, 4.4f, 1e-5f);
        EXPECT_FLOAT_EQ(rules->myCardPositions->at(11).x, X(rules->myHandCards->at(11)));
    }

    TEST_F(CardGame2LayoutTest, ACardIdThatIsNotANumberKeepsItsPlaceButNoDepth)
    {
        Ref<OddIdRules> odd = New<OddIdRules>();
        // The reset comes before the table and slots are borrowed from rules, so that it acts on
        // this object's own records. Deal then fills the shared table.
        odd->ResetRecords();
        odd->cards = rules->cards;
        odd->myHandCards = rules->myHandCards;
        Deal(1, { 9, 5 });
        odd->LayoutMyHand();
        // The id that does not parse becomes 0, yet the slot stays visible.
        EXPECT_EQ(odd->myHandCards->at(0)->cardId, 0);
        EXPECT_TRUE(Active(odd->myHandCards->at(0)));
        EXPECT_EQ(odd->myHandCards->at(1)->cardId, 2);
        EXPECT_FLOAT_EQ(odd->myCardPositions->at(0).x, X(odd->myHandCards->at(1)));  // the first stored position is slot 1's
        // The stored list closes the gap left by slot 0, but the depth still goes by slot number:
        // 5.4 - 0.1 = 5.3 for slot 1.
        EXPECT_NEAR(odd->myCardPositions->at(0).z, 5.3f, 1e-5f);
    }

    TEST_F(CardGame2LayoutTest, EverySlotPastTheCardsIsHidden)
    {
        for (int32_t optionA : { 0, 1 })
        {
            rules->ResetRecords();
            rules->options.optionA = (uint8_t)optionA;
            // Every slot is switched on first; a slot that was already off would prove nothing
            // about the hiding.
            for (int32_t i = 0; i < 40; ++i)
                rules->myHandCards->at(i)->get_gameObject()->SetActive(true);
            Deal(1, { 9, 9, 5 });
            rules->LayoutMyHand();
            for (int32_t i = 0; i < 40; ++i)
                EXPECT_EQ(Active(rules->myHandCards->at(i)), i < 3) << i << " option A " << optionA;
        }
        rules->ResetRecords();
        // Slot 0 is still on from the round before, so finding it off shows that the layout hid
        // it.
        api->myPlayer->Place = -1;  // no seat: nothing placed, everything hidden
        rules->LayoutMyHand();
        EXPECT_FALSE(Active(rules->myHandCards->at(0)));
    }

    // The fake transforms answer every child path with one object: the marker of any slot.
    TEST_F(CardGame2LayoutTest, TheTurnMarkerShowsWhileTheTurnIsAtTheHandsSeat)
    {
        constexpr const char* kFind = "MorvaEngine.Transform::Find(System.String)";
        ObjectRef marker = Hidden("Marker");
        fake_engine::Recorder().SetObjectResult(kFind, marker->get_transform().GetObject());
        // Seat 3 is my partner's seat, so these cards belong to the hand laid out below.
        Deal(3, { 9, 9, 5 });
        rules->state.turnSeat = 3;
        rules->LayoutPartnerHand();
        EXPECT_TRUE(marker->get_activeSelf());
        EXPECT_NE(fake_engine::Recorder().Last(kFind)->args.find(texts::kTurnMarkerPath), std::string::npos);
        // listB is indexed by rank: entry 9 is 2 for the two nines dealt.
        EXPECT_EQ(rules->listB->at(9), 2);
        // Laying out again with the turn elsewhere has to switch the marker off, not just leave it
        // alone.
        rules->state.turnSeat = 2;
        rules->LayoutPartnerHand();
        EXPECT_FALSE(marker->get_activeSelf());
        // The partner's hand takes its depths from my hand's slots, then its own depth pass.
        EXPECT_NEAR(rules->partnerCardPositions->at(2).z, 5.2f, 1e-5f);
        marker->SetActive(false);
        rules->LayoutMyHand();  // my own hand has no turn marker
        EXPECT_FALSE(marker->get_activeSelf());
    }

    TEST_F(CardGame2LayoutTest, TheHidesUseThePartnersRowLength)
    {
        for (const HandCards& row : { rules->partnerHandCards, rules->prevSeatHandCards, rules->nextSeatHandCards })
            for (int32_t i = 0; i < 40; ++i)
                row->at(i)->get_gameObject()->SetActive(true);
        // No cards are dealt here: the hides work on the slots alone and must reach the last one,
        // index 39.
        rules->HidePartnerHand();
        rules->HidePrevSeatHand();
        rules->HideNextSeatHand();
        for (const HandCards& row : { rules->partnerHandCards, rules->prevSeatHandCards, rules->nextSeatHandCards })
            for (int32_t i = 0; i < 40; ++i)
                ASSERT_FALSE(Active(row->at(i))) << i;
    }

    // [SECTION] Badges
    TEST_F(CardGame2LayoutTest, BadgeTypesSetTheirCountersForEverySeat)
    {
        // 9 is the value each counter starts from, so a 9 in the table means that the badge type
        // leaves that counter alone.
        struct Case
        {
            int32_t type;
            int32_t wait, badge, settle;  // after the call, from 9, 9, 9
            bool timerShown, panelShown;  // for my own seat
        };
        // Types 1 to 4 start the wait countdown and show the timer, and 4 also clears the badge
        // countdown. Type 5 starts the badge countdown; 6 clears it and starts the settle
        // countdown. Type 7 clears the badge countdown, 8 clears both, and 9 changes nothing.
        const Case cases[] = {
            { 1, 15, 9, 9, true, false }, { 2, 15, 9, 9, true, false }, { 3, 15, 9, 9, true, false }, { 4, 15, 0, 9, true, false },
            { 5, 9, 15, 9, false, true }, { 6, 9, 0, 15, false, true }, { 7, 9, 0, 9, false, false }, { 8, 9, 0, 0, false, false },
            { 9, 9, 9, 9, false, false },
        };
        // From seat 2, seat 4 is two places on, so its state is at index 2.
        SetMySeat(2);
        rules->state.bonusCounts->at(1) = 4;
        for (const Case& c : cases)
            for (int32_t seat : { 2, 4 })  // mine (position 1), then my partner's (position 3)
            {
                const int32_t p = seat == 2 ? 0 : 2;
                game::SeatState& s = rules->get_SeatStates()->at(p);
                s.waitTicks = s.badgeTicks = s.settleTicks = 9;
                rules->seatTimers->at(p)->SetActive(false);
                // The panel starts visible for types 7 and 8, which must hide it, and hidden for
                // the rest, so a change can be seen either way.
                rules->badgePanel->get_gameObject()->SetActive(c.type == 7 || c.type == 8);
                rules->SetSeatBadge(seat, c.type, 15, 1, 2);
                EXPECT_EQ(s.waitTicks, c.wait) << c.type << " seat " << seat;
                EXPECT_EQ(s.badgeTicks, c.badge) << c.type << " seat " << seat;
                EXPECT_EQ(s.settleTicks, c.settle) << c.type << " seat " << seat;
                EXPECT_EQ(rules->seatTimers->at(p)->get_activeSelf(), c.timerShown) << c.type << " seat " << seat;
                const bool panelBefore = c.type == 7 || c.type == 8;
                // The panel belongs to my own seat: a badge for my partner has to leave it as it
                // was.
                EXPECT_EQ(rules->badgePanel->get_gameObject()->get_activeSelf(), seat == 2 ? c.panelShown : panelBefore) << c.type << " seat " << seat;
            }
        // The text shows the seat's bonus count of 4, set above, and not the 3 passed as seconds.
        rules->SetSeatBadge(2, 1, 3, 0, 0);
        EXPECT_EQ(BadgeText(rules->seatBadges->at(0)), std::string("4") + texts::kBonusSuffix);
        rules->SetSeatBadge(4, 2, 3, 0, 0);
        EXPECT_EQ(BadgeText(rules->seatBadges->at(2)), texts::kPassText);
        // For type 5 the text goes to my panel and does contain the seconds, 12.
        rules->SetSeatBadge(2, 5, 12, 0, 0);
        EXPECT_EQ(BadgeText(rules->badgePanel), std::string(texts::kDecidePrefix) + "12" + texts::kSecondsSuffix);
    }

    TEST_F(CardGame2LayoutTest, ABadgeForASeatOutsideTheTableChangesNothing)
    {
        // 0 and 5 are the nearest values outside seats 1 to 4, and -1 is a negative one. Each is
        // refused with a single warning line.
        for (int32_t seat : { 0, 5, -1 })
        {
            s_Lines.clear();
            rules->SetSeatBadge(seat, 1, 15, 0, 0);
            EXPECT_EQ(LinesWith(texts::kBadBadgeSeat), 1) << seat;
        }
        // Checked for all four positions, so a bad seat cannot have been mapped onto a real one.
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(rules->get_SeatStates()->at(i).waitTicks, 0) << i;
            EXPECT_FALSE(rules->seatTimers->at(i)->get_activeSelf()) << i;
        }
    }

    // [SECTION] Card locations
    TEST_F(CardGame2LayoutTest, CardLocationsFollowTheirCodes)
    {
        Deal(1, { 3, 4, 5 }, 0, CardGame2Rules::kPlayed, 7);  // codes 7, 8, 9
        Deal(1, { 3 }, 3, CardGame2Rules::kPlayed, 7);         // a second card with code 7
        // Codes are separated by underscores. The repeated 7 finds the first entry again, so it
        // does not move on to the second card with that code.
        rules->SetCardsLocation(Str("7_9_7"), 20);
        EXPECT_EQ(rules->cards->at(0).location, 20);
        EXPECT_EQ(rules->cards->at(1).location, CardGame2Rules::kPlayed);
        EXPECT_EQ(rules->cards->at(2).location, 20);
        EXPECT_EQ(rules->cards->at(3).location, CardGame2Rules::kPlayed);  // only the first entry with the code
        // An empty list moves nothing, so the card with code 8 stays where it was.
        rules->SetCardsLocation(Str(""), 5);
        EXPECT_EQ(rules->cards->at(1).location, CardGame2Rules::kPlayed);

        // These go into entries 10 to 14, clear of the four cards above. The first four belong to
        // seat 2 and the last to seat 3.
        const uint8_t locations[] = { 0, 10, 11, 20, 10 };
        for (int32_t i = 0; i < 5; ++i)
        {
            rules->cards->at(10 + i).ownerSeat = i < 4 ? 2 : 3;
            rules->cards->at(10 + i).location = locations[i];
        }
        rules->AdvanceSeatCardsLocation(2);
        // Only seat 2's card at 10 moves, to 11. Its cards at 0, 11 and 20 stay, so a card already
        // at 11 is not pushed on, and seat 3's card keeps its 10.
        const uint8_t after[] = { 0, 11, 11, 20, 10 };
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(rules->cards->at(10 + i).location, after[i]) << i;
    }
}
