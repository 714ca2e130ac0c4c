// The bull table's start and display reset, score changes and tabs, and the chip objects:
// chip buttons, thrown chips with the pool's 300 stop, and the two pools of placed bets; the
// card cells on the card shader.
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"
#include "Game/Common/SeatState.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Shader.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"

namespace card_game3_table_tests
{
    using namespace card_game3_rig;
    using game::cardgame3::BetChip;
    using game::cardgame3::BetRecord;
    using game::cardgame3::MultiBetRecord;
    using MorvaEngine::Vector3;

    // The tests call the rules directly and read back the pools, counters and engine objects they
    // changed. The fixture supplies seat 3 as the player's own, two empty chip pools, and a prefab
    // and parent for cloned chips. QueueChip prepares the object that the next clone hands out, so
    // a test can hold a chip before the rules make it.
    class CardGame3TableTest : public CardGame3RulesTest
    {
    protected:
        void SetUp() override
        {
            CardGame3RulesTest::SetUp();
            SeatAt(3);
            // The slots start as null. A chip put in an empty slot is cloned, while a filled slot
            // is reused.
            rules->chipPool = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            rules->chipPool2 = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            rules->chipPrefab = Object("prefab");
            rules->chipParent = Object("chips")->get_transform();
        }
        int32_t Shown(Ref<Array<Ref<MorvaEngine::GameObject>>> pool)
        {
            int32_t n = 0;
            // The existence check comes first, so Active is not asked about an empty slot. Chips
            // that are present but hidden count as 0.
            for (int32_t i = 0; i < pool->get_Length(); ++i)
                n += MorvaEngine::Object::op_Implicit(pool->at(i)) && Active(pool->at(i)) ? 1 : 0;
            return n;
        }
        // Slots from..to-1 of a pool hold chips already (reused, no clone needed).
        void FillPool(Ref<Array<Ref<MorvaEngine::GameObject>>> pool, int32_t from, int32_t to)
        {
            for (int32_t i = from; i < to; ++i)
            {
                pool->at(i) = Object("chip" + std::to_string(i));
                // Reuse marks the BetChip component of the object, so a prepared chip needs one.
                Engine().AddComponent(pool->at(i), ClassOf<BetChip>());
            }
        }
        static BetRecord Bet(int32_t seat, int32_t area, int32_t amount)
        {
            // A new byte array is zeroed, so the fields not set below start at 0. Seat and area
            // are stored as single bytes and must stay within 0 to 255.
            BetRecord bet = game::GameUtil::BytesToStruct<BetRecord>(Array<uint8_t>::New(44));
            bet.seat = (uint8_t)seat;
            bet.area = (uint8_t)area;
            bet.amount = amount;
            return bet;
        }
    };

    // Everything the reset should touch first gets a value that differs from its cleared state, so
    // a skipped step shows up as a failed check.
    TEST_F(CardGame3TableTest, TheResetHidesTheTableAndClearsTheRound)
    {
        Ref<game::CardGame3View> view = AddScript<game::CardGame3View>("View");
        view->viewMarker = Object("marker");
        view->revealCounter = 4;
        view->handValues->at(2) = 7;
        view->peekObjectB5 = Object("peek5");
        Attach(view);
        rules->handCards1 = Objects("a", 5);
        rules->handCards2 = Objects("b", 5);
        rules->handCards3 = Objects("c", 5);
        rules->handCards4 = Objects("d", 5);
        rules->handCards5 = Objects("e", 5);
        rules->cardAnchorsClosed2 = Array<Ref<MorvaEngine::Transform>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
        {
            rules->cardAnchorsClosed2->at(i) = Object("anchor" + std::to_string(i))->get_transform();
            // The depth of 9 is a decoy: the layout takes x and y from the anchor but sets its own
            // depth. The fourth card, i = 3, thus ends at x 6, y 3 and z -0.03.
            rules->cardAnchorsClosed2->at(i)->set_localPosition(Vector3(i * 2.0f, 3.0f, 9.0f));
        }
        rules->areaMarkers = Objects("marker", 4);
        rules->handPanels = Objects("panel", 5);
        FillPool(rules->chipPool, 0, 3);
        FillPool(rules->chipPool2, 0, 2);
        // The counters match the filled slots, three and two, because they tell how much of each
        // pool is in use.
        rules->chipCount = 3;
        rules->chipCount2 = 2;
        rules->State().areaTotals2->at(2) = 700;
        rules->roundReview.cards->at(0) = 9;
        rules->autoBetRounds = 2;
        rules->handFlags->at(3) = 1;
        rules->ResetTable();

        EXPECT_FALSE(Active(rules->handCards5->at(4)));
        EXPECT_TRUE(Active(rules->areaMarkers->at(0)));  // the first marker stays
        EXPECT_FALSE(Active(rules->areaMarkers->at(3)));
        EXPECT_FALSE(Active(rules->handPanels->at(4)));
        EXPECT_EQ(0, Shown(rules->chipPool) + Shown(rules->chipPool2));
        EXPECT_EQ(0, rules->chipCount + rules->chipCount2);
        EXPECT_EQ(0, rules->State().areaTotals2->at(2));
        EXPECT_FALSE(rules->HasRoundReview());
        EXPECT_EQ(-1, rules->autoBetRounds);
        EXPECT_EQ(0, rules->handFlags->at(3));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(-1, rules->betErrorTimers->at(i));
        // Hand 2 lies in the closed layout: the anchors' x and y, depths 0, -0.01 ...
        const Vector3 fourth = rules->handCards2->at(3)->get_transform()->get_localPosition();
        EXPECT_FLOAT_EQ(6.0f, fourth.x);
        EXPECT_FLOAT_EQ(3.0f, fourth.y);
        EXPECT_FLOAT_EQ(-0.03f, fourth.z);
        EXPECT_EQ(0, view->revealCounter);
        EXPECT_FALSE(Active(view->viewMarker));
        EXPECT_FALSE(Active(view->peekObjectB5));  // the reveal objects hidden
        EXPECT_EQ(0, view->handValues->at(2));  // the view's face cards and values reset
    }

    // The reset walks card by card across the hands, not hand by hand. The first card is hidden in
    // all five hands; the second in hands 1 and 2, then the gap in hand 3 stops everything. So
    // hand 4 keeps its second card and the later step that sets autoBetRounds to -1 does not run.
    TEST_F(CardGame3TableTest, AMissingCardStopsTheReset)
    {
        rules->handCards1 = Objects("a", 5);
        rules->handCards2 = Objects("b", 5);
        rules->handCards3 = Objects("c", 5);
        rules->handCards3->at(1) = nullptr;
        rules->handCards4 = Objects("d", 5);
        rules->handCards5 = Objects("e", 5);
        rules->autoBetRounds = 2;
        rules->ResetTable();
        EXPECT_FALSE(Active(rules->handCards5->at(0)));
        EXPECT_FALSE(Active(rules->handCards2->at(1)));
        EXPECT_TRUE(Active(rules->handCards4->at(1)));
        EXPECT_EQ(2, rules->autoBetRounds);
    }

    // In the open layout the first three cards step from 0 to -0.02, while the last two lie at
    // positive depths, 0.02 and 0.01. The closed layout instead keeps stepping by -0.01, as the
    // reset test shows for its fourth card.
    TEST_F(CardGame3TableTest, TheOpenLayoutStaggersTheDepths)
    {
        rules->handCards4 = Objects("d", 5);
        rules->cardAnchorsOpen4 = Array<Ref<MorvaEngine::Transform>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            rules->cardAnchorsOpen4->at(i) = Object("open" + std::to_string(i))->get_transform();
        rules->LayOutHand(4, 1);
        const float depths[5] = { 0.0f, -0.01f, -0.02f, 0.02f, 0.01f };
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(depths[i], rules->handCards4->at(i)->get_transform()->get_localPosition().z) << i;
        rules->LayOutHand(6, 1);  // no such hand: nothing
    }

    // The last argument silences the seat display, not the coins. Seat 2 starts with 2000: the
    // silent -300 leaves 1700 coins and a displayed score of 0, and the next -200 leaves 1500 in
    // both. The display therefore takes the new total, not the sum of the changes it was told
    // about.
    TEST_F(CardGame3TableTest, AScoreChangeMovesMyCoinsUnlessSilent)
    {
        SeatPlayers(4, 2);
        rules->ApplyScoreChange(2, -300, 1, true);
        EXPECT_EQ(1700, api->get_MyPlayer()->get_Coins());
        EXPECT_EQ(0, rules->get_SeatStates()->at(4).score);
        rules->ApplyScoreChange(2, -200, 1, false);
        EXPECT_EQ(1500, rules->get_SeatStates()->at(4).score);
        rules->ApplyScoreChange(3, 50, 1, false);
        // Seat 3 is item 2 of the player list, which counts from 0; it goes from 3000 to 3050.
        EXPECT_EQ(3050, api->get_Players()->get_Item(2)->get_Coins());
    }

    // Tabs count from 1 and marks from 0, so tab 2 shows mark 1.
    TEST_F(CardGame3TableTest, ASelectedTabShowsItsMarkOnly)
    {
        rules->tabMarks = Objects("tab", 4);
        rules->SelectTab(2);
        EXPECT_EQ(2, rules->selectedTab);
        EXPECT_TRUE(Active(rules->tabMarks->at(1)));
        EXPECT_FALSE(Active(rules->tabMarks->at(0)));
        rules->SelectTab(9);  // no such mark: all hidden
        EXPECT_FALSE(Active(rules->tabMarks->at(1)));
    }

    TEST_F(CardGame3TableTest, ChipButtonsAreMadeOnceAndScaleTheSelectedKind)
    {
        rules->chipButtonParent = Object("buttons")->get_transform();
        std::vector<Ref<MorvaEngine::GameObject>> made;
        // The clones must come out in this order, because the loop below ties button i to the
        // object queued as number i.
        for (int32_t i = 0; i < 6; ++i)
            made.push_back(QueueChip("button" + std::to_string(i)));
        rules->CreateChipButtons(false);
        ASSERT_EQ(6, rules->chipButtons->get_Length());
        for (int32_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(made[i].Get(), rules->chipButtons->at(i).Get());
            EXPECT_EQ("chip_" + std::to_string(i + 1), Utf8(made[i]->get_name()));
            EXPECT_EQ(i, made[i]->GetComponent<game::ChipVisual>()->shown);
            EXPECT_TRUE(made[i]->GetComponent<BetChip>()->isButton);
            EXPECT_FALSE(Active(made[i]));
        }
        // Each button lies 1.1 further left than the one before, so the sixth is at -110.5 - 5.5 =
        // -116.
        EXPECT_FLOAT_EQ(-110.5f - 1.1f * 5, made[5]->get_transform()->get_localPosition().x);
        rules->CreateChipButtons(true);  // they exist: nothing
        EXPECT_FALSE(Active(made[0]));
        // Kinds count from 1, so kind 3 enlarges the button at index 2.
        rules->SelectChipKind(3);
        EXPECT_EQ(3, rules->selectedChipKind);
        EXPECT_FLOAT_EQ(1.3f, made[2]->get_transform()->get_localScale().y);
        EXPECT_FLOAT_EQ(1.0f, made[0]->get_transform()->get_localScale().y);
        // Kind 0 clears the selection but rescales nothing: the button enlarged before stays at
        // 1.3.
        rules->SelectChipKind(0);
        EXPECT_EQ(0, rules->selectedChipKind);
        EXPECT_FLOAT_EQ(1.3f, made[2]->get_transform()->get_localScale().y);
    }

    // My bet lies on area index 1, so its marks appear and those of areas without a bet are
    // hidden. The phase picks the set of objects: phase 2 works on slots2 and marks A, phase 4 on
    // the other slots and marks B.
    TEST_F(CardGame3TableTest, BetMarksFollowMyAreasAndThePhase)
    {
        rules->betAreaObjects = Objects("area", 4);
        rules->resetObjectList = Objects("reset", 1);
        // The reset object starts hidden, so that finding it active proves the call showed it.
        rules->resetObjectList->at(0)->SetActive(false);
        rules->areaChipSlots = Objects("slot", 4);
        rules->areaChipSlots2 = Objects("slot2_", 4);
        rules->areaChipMarksA = Objects("markA", 4);
        rules->areaChipMarksB = Objects("markB", 4);
        rules->MySeatRecord()->areaBets->at(1) = 500;
        rules->State().phase = 2;
        rules->ShowBetMarks(false);
        EXPECT_FALSE(Active(rules->betAreaObjects->at(0)));
        EXPECT_TRUE(Active(rules->resetObjectList->at(0)));
        EXPECT_TRUE(Active(rules->areaChipSlots2->at(1)) && Active(rules->areaChipMarksA->at(1)));
        EXPECT_FALSE(Active(rules->areaChipSlots2->at(0)) || Active(rules->areaChipMarksA->at(2)));
        EXPECT_TRUE(Active(rules->areaChipSlots->at(0)));  // the other phases' slots untouched
        rules->State().phase = 4;
        rules->ShowBetMarks(true);
        EXPECT_TRUE(Active(rules->areaChipSlots->at(1)) && Active(rules->areaChipMarksB->at(1)));
        EXPECT_FALSE(Active(rules->areaChipSlots->at(3)));
    }

    // chipCount is both the number of chips in use and the index of the next slot. At 299 the
    // throw fills the last slot, and at 300 further throws do nothing.
    TEST_F(CardGame3TableTest, ThrownChipsStopAtThreeHundred)
    {
        rules->selectedChipKind = 2;
        Ref<MorvaEngine::GameObject> first = QueueChip("thrown");
        rules->ThrowChip(77);
        EXPECT_EQ(1, rules->chipCount);
        // Kind 2 lies one step of 2.7 left of kind 1: -110.5 - 2.7 = -113.2. The picture index is
        // the kind less one, so 1.
        EXPECT_FLOAT_EQ(-113.2f, first->get_transform()->get_localPosition().x);
        EXPECT_FLOAT_EQ(-140.54f, first->get_transform()->get_localPosition().y);
        EXPECT_FLOAT_EQ(20.0f, first->get_transform()->get_localScale().x);
        EXPECT_EQ(77, first->GetComponent<BetChip>()->value);
        EXPECT_EQ(1, first->GetComponent<game::ChipVisual>()->shown);

        // Slot 0 keeps the chip cloned above; the other 299 are filled so that the next throw
        // finds an object to reuse.
        FillPool(rules->chipPool, 1, 300);
        rules->chipCount = 299;
        rules->ThrowChip(5);  // the 300th reuses its slot
        EXPECT_EQ(300, rules->chipCount);
        EXPECT_TRUE(rules->chipPool->at(299)->GetComponent<BetChip>()->reused);
        QueueChip("unused");
        rules->ThrowChip(5);
        // A whole list of chips obeys the same stop as a single throw.
        rules->ThrowChips(CardGame3Rules::SplitIntoChips(1000000), 1, 5);
        EXPECT_EQ(300, rules->chipCount);
        EXPECT_EQ(1u, fake_engine::Recorder().Count(kCloneAt));  // only the first throw cloned
    }

    // The first element of the list holds the number of kinds, and the counts follow from the
    // highest kind down to kind 1. The chips are made in that order too, which the x positions
    // confirm: one at -115.9, two at -113.2 and three at -110.5.
    TEST_F(CardGame3TableTest, AListOfChipsStepsDownTheKinds)
    {
        std::vector<Ref<MorvaEngine::GameObject>> chips;
        for (int32_t i = 0; i < 6; ++i)
            chips.push_back(QueueChip("thrown" + std::to_string(i)));
        Ref<Array<int32_t>> counts = Array<int32_t>::New(4);  // three kinds: 1 of kind 3, 2 of kind 2, 3 of kind 1
        counts->at(0) = 3;
        counts->at(1) = 1;
        counts->at(2) = 2;
        counts->at(3) = 3;
        rules->ThrowChips(counts, 9, 3);
        EXPECT_EQ(6, rules->chipCount);
        const float xs[6] = { -115.9f, -113.2f, -113.2f, -110.5f, -110.5f, -110.5f };
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(xs[i], chips[i]->get_transform()->get_localPosition().x) << i;
        // One slot is left for a list of six chips. The first fills it with a clone and the rest
        // are dropped, which makes seven clones in the test.
        rules->chipCount = 299;
        QueueChip("last");
        QueueChip("past");
        rules->ThrowChips(counts, 9, 3);
        EXPECT_EQ(300, rules->chipCount);  // the 301st is not made
        EXPECT_EQ(7u, fake_engine::Recorder().Count(kCloneAt));
    }

    // A bet from my seat, 3, goes to the first pool and one from seat 5 to the second, each with
    // its own counter. In a bet chip the value field holds the area, here 2, and not the amount of
    // 100.
    TEST_F(CardGame3TableTest, MyBetsAndOthersUseTheirOwnPools)
    {
        Ref<MorvaEngine::GameObject> mine = QueueChip("mine");
        rules->ShowMyBetChips(Bet(3, 2, 100));
        Ref<MorvaEngine::GameObject> theirs = QueueChip("theirs");
        rules->ShowBetChips(Bet(5, 2, 100));
        EXPECT_EQ(1, rules->chipCount);
        EXPECT_EQ(1, rules->chipCount2);
        EXPECT_EQ(mine.Get(), rules->chipPool->at(0).Get());
        EXPECT_EQ(theirs.Get(), rules->chipPool2->at(0).Get());
        EXPECT_EQ(2, theirs->GetComponent<BetChip>()->value);  // the area
        EXPECT_FLOAT_EQ(-110.5f, theirs->get_transform()->get_localPosition().x);
        EXPECT_FLOAT_EQ(-141.0f, theirs->get_transform()->get_localPosition().y);
        EXPECT_FLOAT_EQ(12.0f, theirs->get_transform()->get_localScale().z);

        std::vector<Ref<MorvaEngine::GameObject>> big;
        for (int32_t i = 0; i < 25; ++i)
            big.push_back(QueueChip("big" + std::to_string(i)));
        // This amount splits into 25 chips, which join the one already there to make 26. The last
        // is of kind 5: -110.5 - 4 x 2.7 = -121.3.
        rules->ShowBetChips(Bet(5, 4, 25000000));
        EXPECT_EQ(26, rules->chipCount2);
        EXPECT_FLOAT_EQ(-121.3f, big[24]->get_transform()->get_localPosition().x);
    }

    // When a bet would bring the second pool to 300, both pools are hidden and their counters
    // cleared, and the area totals are drawn into the second pool instead. The bet gets no chips
    // of its own there: the count is 10, not 12.
    TEST_F(CardGame3TableTest, ABetThatWouldFillAPoolRedrawsTheAreaTotals)
    {
        FillPool(rules->chipPool, 0, 10);
        FillPool(rules->chipPool2, 0, 300);
        rules->chipCount = 10;
        rules->chipCount2 = 298;
        for (int32_t area = 0; area < 4; ++area)
            rules->State().areaTotals->at(area) = (area + 1) * 1000;  // 1 + 2 + 3 + 4 chips
        rules->ShowBetChips(Bet(5, 1, 200));  // 298 + 2 reaches 300
        EXPECT_EQ(0, rules->chipCount);
        EXPECT_EQ(10, rules->chipCount2);
        EXPECT_EQ(0, Shown(rules->chipPool));
        EXPECT_EQ(10, Shown(rules->chipPool2));
        // The areas are drawn in order, so the tenth chip belongs to the last area, number 4.
        EXPECT_EQ(4, rules->chipPool2->at(9)->GetComponent<BetChip>()->value);

        MultiBetRecord multi = MultiBetRecord::Create();
        // 300 makes three chips and 2000 makes two, so the count goes from 10 to 15 while the pool
        // has room.
        multi.areaAmounts->at(0) = 300;
        multi.areaAmounts->at(2) = 2000;
        rules->ShowMultiBetChips(multi);
        EXPECT_EQ(15, rules->chipCount2);
        // 296 + 5 = 301 passes the stop. The totals have not changed, so the redraw gives 10 chips
        // again.
        rules->chipCount2 = 296;
        rules->ShowMultiBetChips(multi);  // 5 more reach 300: the totals again
        EXPECT_EQ(10, rules->chipCount2);
    }

    TEST_F(CardGame3TableTest, StartBindsTheTableAndMakesThePools)
    {
        // The current table is kept in the api and not in the rules. It is put back at the end so
        // that the table bound by Start does not stay behind.
        Ref<game::GameBase> keptTable = api->get_CurrentTable();
        // SetUp has made this pool already; clearing it shows that Start makes its own.
        rules->chipPool = nullptr;
        rules->autoBetRounds = 3;
        rules->Start();
        EXPECT_EQ(rules.Get(), api->get_CurrentTable().Get());
        EXPECT_EQ(5, rules->handScores->get_Length());
        EXPECT_EQ(300, rules->chipPool->get_Length());
        EXPECT_EQ(300, rules->chipPool2->get_Length());
        EXPECT_EQ(-1, rules->autoBetRounds);  // the display was reset
        api->set_CurrentTable(keptTable);
    }

    // The session counter decides whether a bet is counted, not whether it is sent. With the
    // counter at 4 the third bet still goes out, so three messages stand against a count of two.
    TEST_F(CardGame3TableTest, BetsAreCountedWhileTheSessionCounterIsNotPositive)
    {
        rules->selectedChipKind = 1;
        rules->SendBet(1);
        rules->SendBet(2);
        EXPECT_EQ(2, rules->betSendCount);
        api->set_SessionCounter(4);
        rules->SendBet(3);
        EXPECT_EQ(2, rules->betSendCount);
        EXPECT_EQ(3u, rules->sent.size());
    }

    // The second argument is the fallback, returned both when the code has no text and when its
    // text is not a number.
    TEST_F(CardGame3TableTest, SmallHelpersReadTheirTexts)
    {
        EXPECT_EQ(-5, rules->ParseCodeNumber(99, -5));  // no text for the code
        rules->names->at(2) = S("42");
        EXPECT_EQ(42, rules->ParseCodeNumber(2, -5));
        rules->names->at(3) = S("x");
        EXPECT_EQ(-5, rules->ParseCodeNumber(3, -5));
        Ref<MorvaEngine::GameObject> card = Object("card");
        card->SetActive(false);
        rules->ShowCardSprite(S("55"), card);
        EXPECT_TRUE(Active(card));
        rules->MarkDealingActive();
        EXPECT_TRUE(rules->dealingActive);
    }
}

namespace card_game3_cell_tests
{
    using namespace card_game3_rig;
    using fake_engine::Recorder;
    using quorax_test::Str;
    namespace texts = game::cardgame3::texts;

    // The name must match the recorder's entry exactly, parameter type included; otherwise the
    // lookups find nothing.
    constexpr const char* kSetQueue = "MorvaEngine.Material::set_renderQueue(System.Int32)";

    // The fixture gives the rules a view whose card material uses one shader, while Card makes
    // objects on another. A test can then tell whether a material was swapped or kept.
    class CardCellTest : public CardGame3RulesTest
    {
    protected:
        void SetUp() override
        {
            CardGame3RulesTest::SetUp();
            view = AddScript<game::CardGame3View>("View");
            view->cardMaterial = New<MorvaEngine::Material>(ShaderNamed("Cards/Cell"));
            rules->set_View(view);
        }
        void TearDown() override
        {
            // The view is detached before the base is torn down, the reverse of the order in
            // SetUp.
            rules->set_View(nullptr);
            CardGame3RulesTest::TearDown();
        }
        static Ref<MorvaEngine::Shader> ShaderNamed(const char* name)
        {
            return Ref<MorvaEngine::Shader>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Shader>(), name));
        }
        // A hidden card object named name whose renderer has a material of another shader.
        Ref<MorvaEngine::Renderer> Card(const char* name)
        {
            Ref<MorvaEngine::GameObject> card = Object(name);
            card->SetActive(false);
            Ref<MorvaEngine::Renderer> renderer = Cast<MorvaEngine::Renderer>(Engine().AddComponent(card, ClassOf<MorvaEngine::Renderer>()));
            renderer->set_material(New<MorvaEngine::Material>(ShaderNamed("Sprites/Default")));
            return renderer;
        }
        float Cell(const Ref<MorvaEngine::Renderer>& renderer) { return renderer->get_material()->GetFloat(Str(texts::kCellProperty)); }
        // Last gives null when no queue was set, so that case reads as an empty text.
        std::string LastQueue() { return Recorder().Last(kSetQueue) ? Recorder().Last(kSetQueue)->args : std::string(); }

        Ref<game::CardGame3View> view;
    };

    TEST_F(CardCellTest, AFaceTakesTheCardMaterialWithItsQueueAndTheValuesCell)
    {
        // value, renderer name, the queue, the cell (row x 16 + column of an ordinary face;
        // the special faces' own cells: 53 in cell 14, 54 in cell 15)
        struct Case { const char* value; const char* name; int32_t queue; float cell; };
        // The face is the value less one, and 13 faces make a row. Value 15 is face 14, row 1 and
        // column 1, so cell 1 x 16 + 1 = 17; value 52 is face 51, so 3 x 16 + 12 = 60. The queue
        // depends on the object's name, not on the value.
        const Case cases[] = {
            { "15", "face_1", 3010, 17.0f },      // face 14: row 1, column 1
            { "1", "face_6", 3019, 0.0f },        // face 0
            { "52", "face_10", 3023, 60.0f },     // face 51: row 3, column 12
            { "54", "face_11", 3024, 14.0f },     // face 53
            { "10000", "face_12", 3025, 15.0f },  // the face-down card (face 54); any other name
            { "x", "card", 3025, 14.0f },         // an unreadable value is 0: face 53
        };
        for (const Case& c : cases)
        {
            Ref<MorvaEngine::Renderer> renderer = Card(c.name);
            rules->ShowCardCell(Str(c.value), renderer->get_gameObject());
            EXPECT_EQ(renderer->get_material().Get(), view->cardMaterial.Get()) << c.name;
            EXPECT_EQ(LastQueue(), "<Material>, " + std::to_string(c.queue)) << c.name;
            // The cards in this loop share one material, so the cell must be read before the next
            // card overwrites it. Cells are small whole numbers, which a float holds exactly.
            EXPECT_EQ(Cell(renderer), c.cell) << c.value;
            EXPECT_TRUE(renderer->get_gameObject()->get_activeSelf()) << c.name;
        }
    }

    // The shader decides, not the material object: a different material on the same shader counts
    // as ready. It keeps its queue too, and value 2 writes cell 1.
    TEST_F(CardCellTest, AFaceAlreadyOnTheCardShaderKeepsItsMaterialAndOnlyTheCellChanges)
    {
        Ref<MorvaEngine::Renderer> renderer = Card("face_2");
        Ref<MorvaEngine::Material> own = New<MorvaEngine::Material>(view->cardMaterial->get_shader());
        renderer->set_material(own);
        // Taken before the call, so that the check compares counts instead of relying on an empty
        // record.
        const size_t queues = Recorder().Count(kSetQueue);
        rules->ShowCardCell(Str("2"), renderer->get_gameObject());
        EXPECT_EQ(renderer->get_material().Get(), own.Get());
        EXPECT_EQ(Recorder().Count(kSetQueue), queues);
        EXPECT_EQ(Cell(renderer), 1.0f);
    }

    // Showing the card does not depend on drawing its face: it becomes active even if there is no
    // renderer to write to or no card material to give it.
    TEST_F(CardCellTest, WithoutARendererOrACardMaterialTheCardIsOnlyShown)
    {
        Ref<MorvaEngine::GameObject> bare = Object("face_3");
        bare->SetActive(false);
        rules->ShowCardCell(Str("3"), bare);
        EXPECT_TRUE(bare->get_activeSelf());

        view->cardMaterial = nullptr;
        Ref<MorvaEngine::Renderer> renderer = Card("face_4");
        Ref<MorvaEngine::Material> before = renderer->get_material();
        rules->ShowCardCell(Str("4"), renderer->get_gameObject());
        EXPECT_EQ(renderer->get_material().Get(), before.Get());
        // Value 4 would be face 3 and so cell 3; reading 0 shows that the other shader's material
        // was left alone.
        EXPECT_EQ(Cell(renderer), 0.0f) << "no cell written";
        EXPECT_TRUE(renderer->get_gameObject()->get_activeSelf());
        rules->ShowCardCell(Str("4"), nullptr);  // no object: nothing happens
    }
}
