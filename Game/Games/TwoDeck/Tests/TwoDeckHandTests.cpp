// The 108-card rules' hand: the raised cards, the play button, the hand row and its groups,
// the cards to raise, trump marks, the compact/wide switch, point cards and the spread; and
// the bid choice, multipliers, score steps and the bid-reached notice.
#include "Game/Common/Tests/Support/CardRig.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/CardItem.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/Tests/Support/RootReset.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Session/SeatViewGroup.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace two_deck_hand_tests
{
    using namespace game_test;
    using game::CardItem;
    using game::CardPicker;
    using game::twodeck::BySeat;
    using game::twodeck::Card;
    using game::twodeck::CardList;
    using game::twodeck::TableRecord;
    using game::twodeck::TwoDeckRules;
    using game::twodeck::TwoDeckTableView;

    // Level and UTF-8 text of each line the rules log. It sits outside the fixture because the
    // sink's lambda captures nothing and can only reach static storage.
    std::vector<std::pair<int32_t, std::string>> s_HandLines;

    // Narrows plain ints to the card's byte fields without a range check, so an order above 127
    // can't be expressed here. The conversion test sets such a value on the item instead.
    Card HandCard(int32_t suit, int32_t face, int32_t group, int32_t order)
    {
        return Card{ (uint8_t)suit, (uint8_t)face, (uint8_t)group, (int8_t)order };
    }

    // A plain card of its own suit (group = suit, order = face).
    Card Plain(int32_t suit, int32_t face) { return HandCard(suit, face, suit, face); }

    // The rules object plays seat 1 and shares forty card items with the picker. A test fills seat
    // 1's hand in the record, lays it out, raises items by index and then looks at the items, the
    // record or what the rules return.
    class TwoDeckHandTest : public CardRigTest
    {
    protected:
        // More than the largest hand laid out here, 36 cards, so there are items past the hand to
        // check and Item(n) stays in range.
        static constexpr int32_t kItems = 40;

        void SetUp() override
        {
            // The base fixture is set up first and torn down last, so the objects made here live
            // inside its lifetime.
            CardRigTest::SetUp();
            s_HandLines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_HandLines.push_back({ level, Utf8(text) }); });
            rules = New<TwoDeckRules>();
            rules->mySeatValue = 1;
            view = AddScript<TwoDeckTableView>("Table");
            rules->set_View(view);
            // A zeroed buffer of the layout's size gives a record with zero in its fields and its
            // nested card arrays in place, so tests set only what they need. The same conversion
            // decodes sent records in SentRecords.
            rules->record = game::GameUtil::BytesToStruct<TableRecord>(Array<uint8_t>::New(game::records::LayoutOf<TableRecord>::kSize));
            picker = AddScript<CardPicker>("hand");
            picker->MakeCurrent();
            // Thirteen columns by five rows: four rows hold the suits, and the fifth holds the
            // jokers at indexes 52 and 53, since 4 x 13 = 52.
            Ref<game::MeshUVGrid> atlas = MakeAtlas(0, 13, 5);
            rules->handCardItems = Array<Ref<CardItem>>::New(kItems);
            for (int32_t i = 0; i < kItems; ++i)
            {
                Ref<game::CardMesh> mesh = CardRigTest::MakeCard(atlas);
                Ref<CardItem> item = AddScriptTo<CardItem>(mesh->get_gameObject());
                item->Mesh = mesh;
                // The index equals the item's place in handCardItems, and the picker and the rules
                // hold the same item objects. Raising through the picker is therefore visible to
                // the rules.
                item->Index = i;
                picker->AddCard(item);
                rules->handCardItems->at(i) = item;
            }
            rules->declarerMarks = Array<TwoDeckRules::ComponentRef>::New(1);
            rules->declarerMarks->at(0) = Engine().CreateGameObject("mark")->get_transform();
        }
        void TearDown() override
        {
            // The current picker, the log sink and the engine's transform class are shared state
            // that would carry over into the next test.
            CardPicker::Current = nullptr;
            game::LevelLog::sink = nullptr;
            Engine().transformClass = nullptr;
            // These references are static and count as roots, so they are cleared here to let the
            // collector release the objects.
            rules = nullptr;
            view = nullptr;
            picker = nullptr;
            CardRigTest::TearDown();
        }

        // A reference into the record itself, so whatever a test writes through it is what the
        // rules read at the next layout.
        CardList& Hand() { return BySeat(rules->record.seats, 1).hand; }
        void SetHand(const std::vector<Card>& cards)
        {
            // Only the count bounds the hand. Cards beyond it keep the values of an earlier,
            // larger hand and are not cleared.
            Hand().count = (int32_t)cards.size();
            for (size_t i = 0; i < cards.size(); ++i)
                Hand().cards->at((int32_t)i) = cards[i];
        }
        // n cards of suits 1-4 and faces 2-14 in turn.
        void SetHandOf(int32_t n)
        {
            std::vector<Card> cards;
            // Card 0 is suit 1 face 2 and card 5 is suit 2 face 7. As 4 and 13 share no factor,
            // the first 52 cards all differ, so a comparison can tell any two positions of a test
            // hand apart.
            for (int32_t i = 0; i < n; ++i)
                cards.push_back(Plain(1 + i % 4, 2 + i % 13));
            SetHand(cards);
        }
        Ref<CardItem> Item(int32_t i) { return rules->handCardItems->at(i); }
        // Puts the item's four values back into a card, so that a laid-out item can be compared
        // with the hand card it came from.
        Card ItemCard(int32_t i) { return HandCard(Item(i)->Suit, Item(i)->Face, Item(i)->Group, Item(i)->Order); }
        float ItemX(int32_t i) { return Item(i)->get_transform()->get_localPosition().x; }
        void Raise(std::initializer_list<int32_t> items)
        {
            // Adds to what is already raised. Tests that need a fresh selection reset the picker
            // first, and the kitty test relies on the adding to go from seven cards to eight.
            for (int32_t i : items)
                picker->Raise(Item(i));
        }
        // The usual layout: value 1 shows the cards, false drops the current selection, and the
        // empty list raises nothing.
        void Lay() { rules->LayoutHand(1, false, CardList::Create()); }
        // The level must be equal but the text only has to contain the part, so wording around it
        // does not matter.
        bool Logged(int32_t level, const std::string& part) const
        {
            for (const auto& [l, text] : s_HandLines)
                if (l == level && text.find(part) != std::string::npos)
                    return true;
            return false;
        }

        // Static storage is a root: the collector never scans a fixture's own members.
        static inline Ref<TwoDeckRules> rules;
        static inline Ref<TwoDeckTableView> view;
        static inline Ref<CardPicker> picker;
    };

    // Compares all four fields, so a card that has only suit and face in common with another does
    // not count as the same.
    bool SameCards(const Card& a, const Card& b) { return a.suit == b.suit && a.face == b.face && a.group == b.group && a.order == b.order; }

    // [SECTION] The raised cards and the play button
    TEST_F(TwoDeckHandTest, RaisedCardsAreReadInHandOrderAndCountedForPlayAndBurial)
    {
        SetHandOf(12);
        Lay();
        struct Case
        {
            std::vector<int32_t> raised;
            int32_t leadCount;
            bool playable;
            bool eight;
        };
        // With a lead count of 0 any number of raised cards but none is playable; otherwise the
        // number must equal the lead, so three against two fails and two against two passes. The
        // eight-card answer does not depend on the lead: seven raised against a lead of 8 is
        // neither playable nor eight.
        const std::vector<Case> cases = {
            { {}, 0, false, false },
            { { 3 }, 0, true, false },
            { { 5, 1, 2 }, 2, false, false },
            { { 5, 1 }, 2, true, false },
            { { 0, 1, 2, 3, 4, 5, 6, 7 }, 0, true, true },
            { { 0, 1, 2, 3, 4, 5, 6 }, 8, false, false },
        };
        for (const Case& c : cases)
        {
            picker->ResetSelection();
            for (int32_t i : c.raised)
                picker->Raise(Item(i));
            rules->record.leadCount = (uint8_t)c.leadCount;
            EXPECT_EQ(rules->IsSelectionPlayable(), c.playable) << c.raised.size();
            EXPECT_EQ(rules->HasEightRaised(), c.eight) << c.raised.size();
        }
        picker->ResetSelection();
        // Raised as 5 then 1 but collected as 1 then 5: the order comes from the hand and not from
        // the order of the clicks.
        Raise({ 5, 1 });
        const CardList raised = rules->CollectRaised();
        ASSERT_EQ(raised.count, 2);
        EXPECT_TRUE(SameCards(raised.cards->at(0), Hand().cards->at(1)));
        EXPECT_TRUE(SameCards(raised.cards->at(1), Hand().cards->at(5)));
    }

    TEST_F(TwoDeckHandTest, AnItemValueOutsideASignedByteFailsTheConversion)
    {
        SetHandOf(3);
        Lay();
        Raise({ 0 });
        // One past 127, the largest signed byte. The item holds the order in a wider type and
        // accepts it, so the overflow appears only when CollectRaised narrows the value into a
        // card.
        Item(0)->Order = 128;
        EXPECT_NE(nullptr, quorax_test::Raised<System::OverflowException>([&] { rules->CollectRaised(); }).Get());
    }

    TEST_F(TwoDeckHandTest, ThePlayButtonFollowsThePlayCheckOnlyOnTheOwnTurnOfAPlay)
    {
        // Items 0 and 2 are of suit 1 and item 1 is of suit 2, so the cases can raise two cards of
        // one group or a mix. The other seats' hands stay empty in the zeroed record.
        SetHand({ Plain(1, 3), Plain(2, 4), Plain(1, 9) });
        Lay();
        Ref<MorvaEngine::GameObject> button = Engine().CreateGameObject("play");
        Ref<MorvaEngine::UI::Selectable> selectable = AddScriptTo<MorvaEngine::UI::Selectable>(button);
        rules->playButtons[0] = button->get_transform();
        // Set on the record, while the point card and concession tests set the rules' own
        // playerCount. The two are separate fields.
        rules->record.playerCount = 4;
        struct Case
        {
            int32_t type;
            int32_t turnSeat;
            std::vector<int32_t> raised;
            bool interactable;
        };
        // Each case starts from an interactable button: off turn or off a play it stays so.
        const std::vector<Case> cases = {
            { TwoDeckRules::kPlay, 2, { 0 }, true },     { TwoDeckRules::kBidding, 1, {}, true }, { TwoDeckRules::kPlay, 1, {}, false },
            { TwoDeckRules::kPlay, 1, { 0 }, true },     { TwoDeckRules::kPlay, 1, { 0, 2 }, true },  // two singles of one group, no other seat holds trumps
            { TwoDeckRules::kPlay, 1, { 0, 1 }, false },  // two groups
        };
        for (const Case& c : cases)
        {
            selectable->set_interactable(true);
            picker->ResetSelection();
            for (int32_t i : c.raised)
                picker->Raise(Item(i));
            rules->record.recordType = (uint8_t)c.type;
            rules->record.turnSeat = (uint8_t)c.turnSeat;
            rules->RefreshPlayButton();
            EXPECT_EQ(selectable->get_interactable(), c.interactable) << c.type << " seat " << c.turnSeat << " raised " << c.raised.size();
        }
    }

    // [SECTION] The hand row
    TEST_F(TwoDeckHandTest, TheRowStartAndStepFollowTheHandSize)
    {
        struct Case
        {
            int32_t n, start, step;
        };
        // Start and step belong together: 36 cards end at -80 + 24 x 35 = 760, 33 cards at -83 +
        // 28 x 32 = 813 and 25 cards at -45 + 32 x 24 = 723. The sizes go down, so the first item
        // past each smaller hand held a card in the layout before and must really be cleared.
        for (const Case& c : { Case{ 36, -80, 24 }, Case{ 33, -83, 28 }, Case{ 25, -45, 32 } })
        {
            SetHandOf(c.n);
            Lay();
            // Runs over all forty items, because those past the hand are given a place in the row
            // too, even though they are hidden.
            for (int32_t i = 0; i < kItems; ++i)
                EXPECT_FLOAT_EQ(ItemX(i), (float)(c.start + c.step * i)) << c.n << " cards, item " << i;
            EXPECT_EQ(rules->laidOutCount, c.n);
            EXPECT_TRUE(rules->handLaidOut);
            EXPECT_TRUE(Item(c.n - 1)->Used);
            EXPECT_FALSE(Item(c.n)->get_gameObject()->get_activeSelf()) << "items past the hand stay hidden";
            EXPECT_EQ(Item(c.n)->SelectionIndex, -1);
            EXPECT_EQ(Item(c.n)->Suit, 0);
        }
    }

    TEST_F(TwoDeckHandTest, GroupsAreLaidOutTrumpsFirstThenThePlainSuitsAscending)
    {
        // Both are in group 6 while their suits differ. It is the group that puts them in front,
        // as the trump of suit 2 and the joker of suit 5 show.
        const Card trump = HandCard(2, 7, 6, 15), joker = HandCard(5, 93, 6, 20);
        SetHand({ Plain(4, 3), trump, Plain(1, 8), Plain(3, 9), joker, Plain(1, 2) });
        rules->record.trumpSuit = 2;
        Lay();
        // Inside a group the hand's order is kept and not sorted: the trump stays before the
        // joker, and the 8 of suit 1 before its 2.
        const std::vector<Card> expected = { trump, joker, Plain(1, 8), Plain(1, 2), Plain(3, 9), Plain(4, 3) };
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(SameCards(ItemCard((int32_t)i), expected[i])) << i;
        EXPECT_EQ(rules->laidOutCount, 6);

        // No plain suit chosen: the hand as it stands.
        rules->record.trumpSuit = 6;
        Lay();
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_TRUE(SameCards(ItemCard(i), Hand().cards->at(i))) << i;
        EXPECT_TRUE(Item(0)->get_gameObject()->get_activeSelf());
        // The first argument decides visibility. With 0 the items are still laid out, but the
        // object is inactive and Shown is false.
        rules->LayoutHand(0, false, CardList::Create());
        EXPECT_FALSE(Item(0)->get_gameObject()->get_activeSelf()) << "value 0 lays the cards out hidden";
        EXPECT_FALSE(Item(0)->Shown);
    }

    // Each laid-out card shows its face: the atlas cell of its image index (face - 1 + 13 x
    // (suit - 1), the ace high as 1, the jokers 52 and 53); a card mesh without an atlas is
    // left as it is rather than failing the layout.
    TEST_F(TwoDeckHandTest, LaidOutCardsShowTheirFacesAndAMeshWithoutAnAtlasIsLeftAlone)
    {
        struct Case
        {
            Card card;
            int32_t column, row;
        };
        // For suit 3 face 10 the index is 9 + 26 = 35, which is column 9 of row 2. For suit 4 face
        // 13 it is 12 + 39 = 51, the last suit cell. The ace, face 14, counts as 1 and goes to
        // index 0.
        const Case cases[] = {
            { Plain(1, 2), 1, 0 },
            { Plain(1, 14), 0, 0 },
            { Plain(3, 10), 9, 2 },
            { Plain(4, 13), 12, 3 },
            { HandCard(TwoDeckRules::kJokerSuit, TwoDeckRules::kSmallJoker, 6, 19), 0, 4 },
            { HandCard(TwoDeckRules::kJokerSuit, TwoDeckRules::kBigJoker, 6, 20), 1, 4 },
        };
        std::vector<Card> cards;
        for (const Case& c : cases)
            cards.push_back(c.card);
        SetHand(cards);
        rules->record.trumpSuit = 6;  // no suit chosen: the hand in its own order
        Lay();
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            EXPECT_EQ(Item((int32_t)i)->Mesh->get_Column(), cases[i].column) << i;
            EXPECT_EQ(Item((int32_t)i)->Mesh->get_Row(), cases[i].row) << i;
        }

        // Only item 0 loses its atlas, so item 1 shows that the layout carries on past it: suit 2
        // face 6 gives 5 + 13 = 18, column 5 of row 1. Item 0 still takes its new card values.
        Item(0)->Mesh->atlas = nullptr;
        SetHand({ Plain(2, 5), Plain(2, 6) });
        Lay();
        EXPECT_TRUE(SameCards(ItemCard(0), Plain(2, 5)));
        EXPECT_EQ(Item(1)->Mesh->get_Column(), 5);
        EXPECT_EQ(Item(1)->Mesh->get_Row(), 1);
    }

    TEST_F(TwoDeckHandTest, ACardToRaiseIsUsedUpByTheFirstMatchingCard)
    {
        // Items 1 and 2 are equal cards, and only the first may rise for a single entry in the
        // list. The groups already ascend, so item index and hand position are the same.
        SetHand({ Plain(2, 5), Plain(3, 9), Plain(3, 9), Plain(4, 1) });
        CardList raise = CardList::Create();
        raise.cards->at(0) = HandCard(3, 9, 0, 0);  // suit and face match, the rest does not matter
        raise.count = 1;
        rules->LayoutHand(1, false, raise);
        EXPECT_FALSE(Item(0)->IsRaised);
        EXPECT_TRUE(Item(1)->IsRaised);
        EXPECT_TRUE(Item(1)->RaiseRequested);
        EXPECT_FALSE(Item(2)->IsRaised);
        EXPECT_FALSE(Item(2)->RaiseRequested);
        // Matching uses up entries of the list as it goes. That has to happen on a copy, because
        // the caller's list is passed in again below.
        EXPECT_EQ(raise.cards->at(0).face, 9) << "the caller's list is copied";

        // Keeping the selection: raised cards stay, the raise list is ignored.
        rules->LayoutHand(1, true, raise);
        // The same list is passed again with the keep flag set. If it were read, item 2, the
        // second equal card, could rise now that item 1 is up already.
        EXPECT_TRUE(Item(1)->IsRaised);
        EXPECT_FALSE(Item(2)->IsRaised);
        // A new layout without cards to raise lowers them.
        Lay();
        EXPECT_FALSE(Item(1)->IsRaised);
    }

    TEST_F(TwoDeckHandTest, TrumpMarksShowTheHighestTrumpsWhileBiddingAndEveryTrumpFromTheBurial)
    {
        // Two cards of group 6 with orders 14 and 15, and one of its own suit. They are laid out
        // in this order, so item i is also hand card i.
        SetHand({ HandCard(1, 14, 6, 14), HandCard(1, 14, 6, 15), HandCard(2, 3, 2, 3) });
        struct Case
        {
            int32_t type;
            bool marks[3];
        };
        // While bidding only the higher order, 15, is marked and 14 is not. At the burial and in
        // play both cards of group 6 are marked, and the plain card in none of the three.
        for (const Case& c : { Case{ TwoDeckRules::kBidding, { false, true, false } }, Case{ TwoDeckRules::kBurial, { true, true, false } },
                               Case{ TwoDeckRules::kPlay, { true, true, false } } })
        {
            rules->record.recordType = (uint8_t)c.type;
            Lay();
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(Item(i)->TrumpMark, c.marks[i]) << "type " << c.type << " item " << i;
        }
    }

    TEST_F(TwoDeckHandTest, TheCompactAndWideSwitchHappensOncePerFlag)
    {
        // The layout switch also changes the seat views, so the table view gets a group with a
        // single view whose state can be watched.
        Ref<game::SeatViewGroup> seats = New<game::SeatViewGroup>();
        seats->Views = Array<Ref<game::SeatView>>::New(1);
        seats->Views->at(0) = AddScript<game::SeatView>("own");
        view->seatGroup = seats;
        Ref<MorvaEngine::Transform> mark = As<MorvaEngine::Transform>(rules->declarerMarks->at(0));
        const auto markX = [&] { return mark->get_position().x; };

        // Twenty cards take the wide layout and twenty-five, further down, the compact one. The
        // first wide layout sets the flag, puts the seat view in state 1 and moves the marker.
        SetHandOf(20);
        Lay();
        EXPECT_TRUE(rules->wideApplied);
        EXPECT_FALSE(rules->compactApplied);
        EXPECT_EQ(seats->Views->at(0)->state, 1);
        EXPECT_FLOAT_EQ(markX(), -36.2f);
        EXPECT_FLOAT_EQ(mark->get_position().y, -11.5f);

        // Values the switch would not produce itself. If the second layout switched again, the
        // marker and the state would both be overwritten.
        mark->set_position(MorvaEngine::Vector3(5, 5, 5));
        seats->Views->at(0)->state = 7;
        Lay();
        EXPECT_FLOAT_EQ(markX(), 5.0f) << "the second wide layout only places the cards";
        EXPECT_EQ(seats->Views->at(0)->state, 7);

        SetHandOf(25);
        // Under the top-down camera the compact switch still sets its flag and the seat view's
        // state, but it leaves the marker alone.
        view->topView = true;
        Lay();
        EXPECT_TRUE(rules->compactApplied);
        EXPECT_EQ(seats->Views->at(0)->state, 0);
        EXPECT_FLOAT_EQ(markX(), 5.0f) << "the top-down camera keeps the marker";

        view->topView = false;
        // With the flag still set the switch would count as done. Clearing it lets the next layout
        // run the switch again, this time with the marker move.
        rules->compactApplied = false;
        Lay();
        EXPECT_FLOAT_EQ(markX(), -41.3f);
    }

    // [SECTION] Point cards and the spread
    TEST_F(TwoDeckHandTest, AtMostTwentyPointCardsAreCollected)
    {
        rules->pointCardItems = Array<TwoDeckRules::ComponentRef>::New(20);
        for (int32_t i = 0; i < 20; ++i)
            rules->pointCardItems->at(i) = Engine().CreateGameObject("point")->get_transform();
        // The rules' own player count limits the seats that are read. Seat 4 is filled as well, so
        // counting it by mistake would show.
        rules->playerCount = 3;
        // Seats 1-3 each play 7 point cards and a 4; seat 4's cards are not counted at 3 players.
        for (int32_t s = 1; s <= 4; ++s)
        {
            CardList& played = BySeat(rules->record.seats, s).played;
            played.count = 8;
            // The faces run 5, 10, 13, 5, 10, 13, 5, all of them point cards. The 4 added after
            // them is worth no points and must be skipped.
            for (int32_t i = 0; i < 7; ++i)
                played.cards->at(i) = Plain(s, i % 3 == 0 ? 5 : i % 3 == 1 ? 10 : 13);
            played.cards->at(7) = Plain(s, 4);
        }
        rules->ShowPointCards();
        // Three seats offer 7 each, 21 in all, one more than there are items to show them on. The
        // count therefore has to stop at 20.
        ASSERT_EQ(rules->pointCards->count, 20);
        // Seats 1 and 2 give 14; seat 3's sixth is the 20th, its seventh (a 5) is left out.
        EXPECT_EQ(rules->pointCards->cards->at(19).suit, 3);
        EXPECT_EQ(rules->pointCards->cards->at(19).face, 13);
        for (int32_t i = 0; i < 20; ++i)
            EXPECT_TRUE(rules->pointCardItems->at(i)->get_gameObject()->get_activeSelf()) << i;

        // With more than 20 the display is left as it is.
        rules->pointCards->count = 21;
        // Item 0 is hidden by hand first, so a display that was drawn again would be noticed by
        // the item coming back.
        rules->pointCardItems->at(0)->get_gameObject()->SetActive(false);
        rules->ShowPointCards();
        EXPECT_EQ(rules->pointCards->count, 21);
        EXPECT_FALSE(rules->pointCardItems->at(0)->get_gameObject()->get_activeSelf());
    }

    TEST_F(TwoDeckHandTest, SpreadOffsetsAndGuardedActivation)
    {
        struct Case
        {
            int32_t start, step, i, n, expected;
        };
        // Position 5 of 5 returns the start, 7, unchanged. With a step of 10 and a start of 0,
        // positions 0, 1 and 3 of 5 lie 30, 20 and 10 below it. The last case, with a step of 7,
        // gives -10, so results are not always whole steps.
        for (const Case& c : { Case{ 0, 10, 3, 5, -10 }, Case{ 7, 10, 5, 5, 7 }, Case{ 0, 10, 0, 5, -30 }, Case{ 0, 10, 1, 5, -20 }, Case{ 0, 7, 2, 4, -10 } })
            EXPECT_EQ(TwoDeckRules::SpreadOffset(c.start, c.step, c.i, c.n), c.expected) << c.i << " of " << c.n;

        Ref<MorvaEngine::GameObject> object = Engine().CreateGameObject("shown");
        // With the flag off the call changes nothing, so the object stays active although false
        // was asked for.
        rules->showAllowed = false;
        rules->SetActiveIfAllowed(object, false);
        EXPECT_TRUE(object->get_activeSelf());
        rules->showAllowed = true;
        rules->SetActiveIfAllowed(object, false);
        EXPECT_FALSE(object->get_activeSelf());
        // A missing object is accepted even when showing is allowed; the call just has to return.
        rules->SetActiveIfAllowed(nullptr, true);
        EXPECT_TRUE(TwoDeckRules::IsObjectMissing(nullptr));
        EXPECT_FALSE(TwoDeckRules::IsObjectMissing(object));
    }

    // [SECTION] The bid choice, multipliers, score steps and the bid-reached notice
    TEST_F(TwoDeckHandTest, TheBidChoiceStaysBelowTheBidOrReachesTheSeatsOpeningLimit)
    {
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the label draws UI images
        view->bidValueText = AddScript<game::TextLabel>("bidText");
        // With a bid standing, the choice stops one step of 5 below it: 45, 50, 55, and then 55
        // again for the last two calls.
        rules->record.bid = 60;
        rules->record.turnSeat = 2;
        view->selectedBid = 45;
        for (int32_t i = 0; i < 4; ++i)
            rules->RaiseBidChoice();
        EXPECT_EQ(view->selectedBid, 55);
        EXPECT_EQ(Utf8(view->bidValueText->get_Tag()), "55");

        // With no bid yet, the limit of the seat to bid is the ceiling, and it can be reached: 90,
        // 95, 100, then no further. The limit is read for turnSeat, 2 here, and not for the own
        // seat 1.
        rules->record.bid = 0;
        BySeat(rules->record.bidLimits, 2) = 100;
        view->selectedBid = 90;
        for (int32_t i = 0; i < 4; ++i)
            rules->RaiseBidChoice();
        EXPECT_EQ(view->selectedBid, 100);

        // Going down stops at 5 and not at 0: 15, 10, 5, 5, 5.
        view->selectedBid = 15;
        for (int32_t i = 0; i < 4; ++i)
            rules->LowerBidChoice();
        EXPECT_EQ(view->selectedBid, 5);
        EXPECT_EQ(Utf8(view->bidValueText->get_Tag()), "5");
    }

    TEST_F(TwoDeckHandTest, BidMultipliersByTableAndValue)
    {
        struct Case
        {
            int32_t players, lowRule, value, expected;
        };
        // The cases sit around the limits. For four players 44 gives 4 and 45 gives 2; 80 still
        // gives 2 under rule 0 but 1 under rule 1, where 74 gives 2. For three players the change
        // from 2 to 1 lies between 69 and 70. A value of 0 gives 1.
        const std::vector<Case> cases = {
            { 4, 0, 0, 1 },  { 4, 0, 44, 4 }, { 4, 0, 45, 2 },  { 3, 0, 69, 2 }, { 3, 0, 70, 1 },
            { 4, 0, 80, 2 }, { 4, 1, 80, 1 }, { 4, 1, 74, 2 },  { 4, 0, 85, 1 }, { 4, 0, 120, 1 },
        };
        for (const Case& c : cases)
        {
            rules->record.playerCount = (uint8_t)c.players;
            rules->lowThresholdRule = c.lowRule;
            EXPECT_EQ(rules->BidMultiplier(c.value), c.expected) << c.players << " players, rule " << c.lowRule << ", " << c.value;
        }
        // The loop leaves four players and rule 0 set, and these checks build on that. A record
        // without a bid counts as 4 here, although BidMultiplier(0) returns 1.
        rules->record.bid = 0;
        EXPECT_EQ(rules->RecordMultiplier(), 4);
        rules->record.bid = 100;
        EXPECT_EQ(rules->RecordMultiplier(), 1);
        EXPECT_EQ(Utf8(TwoDeckRules::MultiplierName(2)), game::twodeck::texts::kMultiplierDouble);
        EXPECT_EQ(Utf8(TwoDeckRules::MultiplierName(4)), game::twodeck::texts::kMultiplierQuadruple);
        EXPECT_EQ(Utf8(TwoDeckRules::MultiplierName(1)), game::twodeck::texts::kMultiplierSingle);
    }

    // Needs no fixture, because both functions are static and work from their arguments alone.
    TEST(TwoDeckScoreSteps, StepsOverTheBid)
    {
        struct Case
        {
            int32_t points, bid, expected;
        };
        // Each full 30 points over the bid is one step: 120 over 60 is 60 / 30 = 2, 180 over 60 is
        // 4, and 85 over 60 is only 25 and gives 0. A bid of 0 or less gives 0 before any
        // division, otherwise 50 over 0 would count as one step.
        for (const Case& c : { Case{ 100, 60, 1 }, Case{ 120, 60, 2 }, Case{ 85, 60, 0 }, Case{ 95, 55, 1 }, Case{ 50, 0, 0 }, Case{ 50, -5, 0 },
                               Case{ 90, 60, 1 }, Case{ 180, 60, 4 }, Case{ 60, 60, 0 } })
        {
            EXPECT_EQ(TwoDeckRules::ScoreSteps(c.points, c.bid), c.expected) << c.points << " over " << c.bid;
            // The second function must agree with the first on the same cases, so a change to one
            // has to be made in both.
            EXPECT_EQ(TwoDeckRules::ScoreStepsAlt(c.points, c.bid), c.expected);
        }
    }

    TEST_F(TwoDeckHandTest, TheBidReachedNoticeRunsOncePerHand)
    {
        rules->bidEffects = Array<TwoDeckRules::ObjectRef>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            rules->bidEffects->at(i) = Engine().CreateGameObject("effect");
            rules->bidEffects->at(i)->SetActive(false);
        }
        // The points are 5 short of the bid, so neither the effect nor the shown flag may change.
        rules->record.bid = 80;
        rules->record.attackerPoints = 75;
        rules->CheckBidReached();
        EXPECT_FALSE(rules->bidEffects->at(2)->get_activeSelf());
        EXPECT_EQ(rules->bidReachedShown, 0);

        // Reaching the bid exactly is enough; the points need not pass it.
        rules->record.attackerPoints = 80;
        rules->CheckBidReached();
        EXPECT_TRUE(rules->bidEffects->at(2)->get_activeSelf());
        EXPECT_EQ(rules->bidReachedShown, 1);
        EXPECT_EQ(rules->bidReachedState, 2);

        // The effect and the state are put back, but bidReachedShown stays at 1. That value is
        // what remains of the first notice, and more points must not start it again.
        rules->bidEffects->at(2)->SetActive(false);
        rules->bidReachedState = 0;
        rules->record.attackerPoints = 95;
        rules->CheckBidReached();
        EXPECT_FALSE(rules->bidEffects->at(2)->get_activeSelf());
        EXPECT_EQ(rules->bidReachedState, 0);
    }

    // [SECTION] Sending, against the loopback game server
    class TwoDeckSendTest : public TwoDeckHandTest
    {
    protected:
        static constexpr int32_t kGameId = 12;
        // Message ids are built from the game's number: 12 x 10000 + 5004 = 125004 for table texts
        // and 125003 for the ready request. The id set on the request API below has to be the same
        // number.
        static constexpr int32_t kTableTextId = kGameId * 10000 + 5004;
        static constexpr int32_t kReadyId = kGameId * 10000 + 5003;

        void SetUp() override
        {
            TwoDeckHandTest::SetUp();
            // The root is kept as a single instance. The one from an earlier test has to be
            // forgotten before a new root is created and woken.
            ForgetRootInstance();
            root = AddScript<game::GameRoot>("Root");
            root->Awake();
            api = game::RequestApi::get_Instance();
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->UserId = 55;
            api->players = New<game::RequestApi::PlayerList>();
            // The own player is in the player list as well, because leaving the table looks at the
            // players' states.
            api->players->Add(api->myPlayer);
            api->gameId = kGameId;
            connection = std::make_unique<LoopbackConnection>(root);
            // A failed assertion here keeps the test body from running, while TearDown still runs.
            ASSERT_TRUE(connection->Connect());
            // Three values the tests do not otherwise use, placed before anything is sent.
            // ExpectUnreadFieldsKept looks for them in what arrives.
            rules->record.recordValue = 0x11223344;
            rules->record.reserved1 = 9;
            BySeat(rules->record.seatValuesD, 3) = 77;
        }
        void TearDown() override
        {
            // The connection was built on the root, so it is closed before the root is forgotten.
            connection.reset();
            // The request API is an instance shared between tests, so its game id and players are
            // reset and not left to the next test.
            api->gameId = 0;
            api->myPlayer = nullptr;
            api->players = New<game::RequestApi::PlayerList>();
            game::SessionController::Instance = nullptr;
            ForgetRootInstance();
            root = nullptr;
            api = nullptr;
            TwoDeckHandTest::TearDown();
        }

        // Every frame sent since the last call: a marker text goes out last and is waited for.
        std::vector<loopback::Frame> Flush()
        {
            // The counter makes each marker different, so the marker of an earlier flush can't end
            // this wait.
            const std::string marker = "end " + std::to_string(++flushes);
            game::GameBase::SendText(Str(marker.c_str()));
            // Waits for one more table text at a time until the newest is the marker. After one
            // sent record the first round finds the record and the second finds the marker. The
            // marker is sent last, so the frames before it have arrived by then.
            for (size_t n = markersSeen + 1;; ++n)
            {
                const std::vector<loopback::Frame> texts = connection->FramesOf(kTableTextId, n, 5000);
                // Fewer texts than asked for means the wait ran out. The test is marked as failed
                // and an empty list goes back, with the counters left as they were.
                if (texts.size() < n)
                {
                    ADD_FAILURE() << "the marker did not arrive";
                    return {};
                }
                if (texts.back().body == marker)
                    break;
            }
            const std::vector<loopback::Frame> all = connection->server->Frames();
            // Leaves out the frames of earlier flushes at the front and the marker at the end.
            std::vector<loopback::Frame> since(all.begin() + (std::ptrdiff_t)framesSeen, all.end() - 1);
            framesSeen = all.size();
            // Counts each table text so far, records as well as markers, because the next wait
            // asks for the text after all of these. With markers alone it would stop at texts
            // already seen.
            markersSeen = 0;
            for (const loopback::Frame& f : all)
                markersSeen += f.msgId == kTableTextId ? 1 : 0;
            return since;
        }
        // The table records sent since the last flush, in a managed array: the collector does
        // not look into a std::vector's storage.
        Ref<Array<TableRecord>> SentRecords()
        {
            // Flush moves its position forward, so each call returns only what is new; a second
            // call without a send in between is empty. The texts left once the marker is gone are
            // the records' bodies.
            std::vector<std::string> bodies;
            for (const loopback::Frame& f : Flush())
                if (f.msgId == kTableTextId)
                    bodies.push_back(f.body);
            Ref<Array<TableRecord>> records = Array<TableRecord>::New((int32_t)bodies.size());
            // A record travels as Base64 text of its raw bytes, so decoding takes two steps: text
            // to bytes, then bytes to the struct.
            for (size_t i = 0; i < bodies.size(); ++i)
                records->at((int32_t)i) = game::GameUtil::BytesToStruct<TableRecord>(System::Convert::FromBase64String(Str(bodies[i].c_str())));
            return records;
        }
        // A sent record is the current one with some fields changed and not a fresh one. Fields
        // the rules have no use for must therefore arrive with the values from SetUp.
        void ExpectUnreadFieldsKept(const TableRecord& sent)
        {
            EXPECT_EQ(sent.recordValue, 0x11223344);
            EXPECT_EQ(sent.reserved1, 9);
            EXPECT_EQ(BySeat(sent.seatValuesD, 3), 77);
        }

        static inline Ref<game::GameRoot> root;
        static inline Ref<game::RequestApi> api;
        std::unique_ptr<LoopbackConnection> connection;
        int32_t flushes = 0;
        size_t framesSeen = 0;
        size_t markersSeen = 0;
    };

    TEST_F(TwoDeckSendTest, APlayOfTheLeadsCountGoesOutForTheSeatToPlayInHandOrder)
    {
        SetHandOf(10);
        Lay();
        rules->record.leadCount = 2;
        // The seat to play differs from the own seat, 1. The sent record must name seat 3, though
        // the cards still come from seat 1's hand.
        rules->record.turnSeat = 3;
        Raise({ 0, 2, 4 });
        rules->SubmitRaised();
        EXPECT_TRUE(SentRecords()->get_Length() == 0) << "three cards against a lead of two";

        picker->ResetSelection();
        Raise({ 4, 1 });
        rules->SubmitRaised();
        Ref<Array<TableRecord>> sent = SentRecords();
        ASSERT_EQ((size_t)sent->get_Length(), 1u);
        // The current record's type is still 0 here, so the play type is set by the sending
        // itself.
        EXPECT_EQ(sent->at(0).recordType, TwoDeckRules::kPlay);
        EXPECT_EQ(sent->at(0).actorSeat, 3);
        ASSERT_EQ(sent->at(0).actorCards.count, 2);
        EXPECT_TRUE(SameCards(sent->at(0).actorCards.cards->at(0), Hand().cards->at(1)));
        EXPECT_TRUE(SameCards(sent->at(0).actorCards.cards->at(1), Hand().cards->at(4)));
        ExpectUnreadFieldsKept(sent->at(0));

        // Leading: any number of cards; nothing raised: nothing.
        rules->record.leadCount = 0;
        picker->ResetSelection();
        rules->SubmitRaised();
        EXPECT_TRUE(SentRecords()->get_Length() == 0);
        // With a lead count of 0 a single card goes out, where the empty selection just before
        // sent nothing.
        Raise({ 7 });
        rules->SubmitRaised();
        sent = SentRecords();
        ASSERT_EQ((size_t)sent->get_Length(), 1u);
        EXPECT_EQ(sent->at(0).actorCards.count, 1);
    }

    TEST_F(TwoDeckSendTest, TheKittyGoesOutWithExactlyEightCards)
    {
        SetHandOf(33);
        Lay();
        // The type decides what SubmitRaised does with the raised cards: in a burial they go out
        // as the kitty and not as a play.
        rules->record.recordType = TwoDeckRules::kBurial;
        Raise({ 0, 1, 2, 3, 4, 5, 6 });
        rules->SubmitRaised();
        EXPECT_TRUE(SentRecords()->get_Length() == 0);
        EXPECT_TRUE(Logged(2, game::twodeck::texts::kBurialCountError));
        // SendKitty checks the number itself, so calling it directly with seven cards sends
        // nothing either.
        rules->SendKitty(rules->CollectRaised());
        EXPECT_TRUE(SentRecords()->get_Length() == 0);

        // The seven cards are still raised after the refusal, so this one makes eight. It comes
        // last in the kitty, at index 7, because hand order is kept.
        Raise({ 30 });
        rules->SubmitRaised();
        Ref<Array<TableRecord>> sent = SentRecords();
        ASSERT_EQ((size_t)sent->get_Length(), 1u);
        EXPECT_EQ(sent->at(0).recordType, TwoDeckRules::kBurial);
        ASSERT_EQ(sent->at(0).kitty.count, 8);
        EXPECT_TRUE(SameCards(sent->at(0).kitty.cards->at(6), Hand().cards->at(6)));
        EXPECT_TRUE(SameCards(sent->at(0).kitty.cards->at(7), Hand().cards->at(30)));
        ExpectUnreadFieldsKept(sent->at(0));
    }

    TEST_F(TwoDeckSendTest, BidsPassesAndTheTrumpSuitAreChecked)
    {
        rules->record.turnSeat = 2;
        struct Case
        {
            int32_t bid, ownBid, value;
            bool sent;
        };
        // The value 255 is a pass. It is refused while no bid stands and accepted over a bid of
        // 60. Numbers from 5 to 120 pass at both ends, while 3 and 125 do not. In the last case 55
        // would be below the bid of 60, but the seat has already passed.
        const std::vector<Case> cases = {
            { 0, 0, 255, false }, { 0, 0, 125, false }, { 0, 0, 3, false },   { 0, 0, 120, true },
            { 0, 0, 5, true },    { 60, 0, 255, true }, { 60, 255, 55, false },
        };
        for (const Case& c : cases)
        {
            rules->record.bid = (uint8_t)c.bid;
            BySeat(rules->record.bids, 2) = c.ownBid;
            // Set again for each case and different from what is sent, so the bidding type in the
            // sent record must come from SendBid.
            rules->record.recordType = TwoDeckRules::kDeal;
            rules->SendBid(c.value);
            Ref<Array<TableRecord>> sent = SentRecords();
            ASSERT_EQ((size_t)sent->get_Length(), c.sent ? 1u : 0u) << c.bid << " " << c.ownBid << " " << c.value;
            if (c.sent)
            {
                EXPECT_EQ(sent->at(0).recordType, TwoDeckRules::kBidding);
                // The value is written in the place of the seat to bid, 2, and not in that of the
                // own seat.
                EXPECT_EQ(BySeat(sent->at(0).bids, 2), c.value);
                ExpectUnreadFieldsKept(sent->at(0));
            }
        }
        // The trump suits are 1 to 4. One value on either side is refused before 4 goes out.
        rules->SendTrump(5);
        rules->SendTrump(0);
        EXPECT_TRUE(SentRecords()->get_Length() == 0);
        rules->SendTrump(4);
        Ref<Array<TableRecord>> sent = SentRecords();
        ASSERT_EQ((size_t)sent->get_Length(), 1u);
        EXPECT_EQ(sent->at(0).recordType, TwoDeckRules::kTrumpChoice);
        EXPECT_EQ(sent->at(0).trumpSuit, 4);
    }

    TEST_F(TwoDeckSendTest, TheConcessionNeedsTheTablesThreshold)
    {
        // The threshold depends on whether the player is seated, which is read from this instance,
        // so it has to exist before the first request.
        game::SessionController::Instance = New<game::SessionController>();
        struct Case
        {
            int32_t players;
            bool seated;
            int32_t lowRule, bid;
            bool sent;
        };
        // Each pair has one bid just below a threshold and one on it. With three players it is 65
        // when seated and 70 otherwise. With four it is 75 under the low rule and 85 without it.
        const std::vector<Case> cases = {
            { 3, true, 0, 64, false },  { 3, true, 0, 65, true },  { 3, false, 0, 69, false }, { 3, false, 0, 70, true },
            { 4, false, 1, 74, false }, { 4, false, 1, 75, true }, { 4, true, 0, 84, false },  { 4, false, 0, 85, true },
        };
        for (const Case& c : cases)
        {
            rules->playerCount = c.players;
            game::SessionController::Instance->IsSeated = c.seated;
            rules->lowThresholdRule = c.lowRule;
            rules->record.bid = (uint8_t)c.bid;
            rules->SendHighBidRequest();
            Ref<Array<TableRecord>> sent = SentRecords();
            ASSERT_EQ((size_t)sent->get_Length(), c.sent ? 1u : 0u) << c.players << " players, bid " << c.bid;
            // The request has no type of its own; it goes out as a hand result record.
            if (c.sent)
                EXPECT_EQ(sent->at(0).recordType, TwoDeckRules::kHandResult);
        }
    }

    TEST_F(TwoDeckSendTest, TheReadyRequestGoesOutOnlyForAnIdlePlayer)
    {
        struct Case
        {
            int32_t state;
            size_t requests;
            int32_t logLevel;  // -1: none
            const char* text;
        };
        // States 2 and 3 send the request. State 4 only logs a warning at level 1, and the unknown
        // state 9 an error at level 2.
        const std::vector<Case> cases = {
            { 2, 1, -1, "" },
            { 3, 1, -1, "" },
            { 4, 0, 1, game::twodeck::texts::kReadyInGameWarning },
            { 9, 0, 2, game::twodeck::texts::kReadyStateError },
        };
        for (const Case& c : cases)
        {
            // Cleared for each case, so a line logged for an earlier state can't satisfy the
            // check.
            s_HandLines.clear();
            api->myPlayer->State = c.state;
            TwoDeckRules::SendReadyIfIdle();
            size_t requests = 0;
            for (const loopback::Frame& f : Flush())
                requests += f.msgId == kReadyId ? 1 : 0;
            EXPECT_EQ(requests, c.requests) << c.state;
            // The error text ends with the state's number, so for state 9 the expected line is the
            // text followed by "9". The warning carries no number.
            if (c.logLevel >= 0)
                EXPECT_TRUE(Logged(c.logLevel, std::string(c.text) + (c.logLevel == 2 ? std::to_string(c.state) : ""))) << c.state;
        }
    }

    TEST_F(TwoDeckSendTest, LeavingWhileAPlayerIsInARunningGameOnlyPromptsAndOtherwiseGoesBack)
    {
        Ref<game::PlayerInfo> other = New<game::PlayerInfo>();
        // It is the other player who is in the running game; the own state is idle. One such
        // player in the list is enough to hold back the leaving.
        other->State = TwoDeckRules::kRunningGameState;
        api->players->Add(other);
        api->myPlayer->State = 2;
        rules->LeaveTable();
        EXPECT_NE(game::PanelRegistry::Find(Str(game::GameUi::kSecondBoxPanel)).Get(), nullptr);
        EXPECT_TRUE(Flush().empty()) << "nothing goes to the server";

        // Once the game is over the table is left (an idle player's leave request).
        other->State = 2;
        rules->LeaveTable();
        size_t leaves = 0;
        // Leaving goes out under the same message id as the ready request, so it is counted by
        // that id.
        for (const loopback::Frame& f : Flush())
            leaves += f.msgId == kReadyId ? 1 : 0;
        EXPECT_EQ(leaves, 1u);
    }
}
