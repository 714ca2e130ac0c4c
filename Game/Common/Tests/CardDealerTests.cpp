// The dealer: decks of packs in table order with their jokers, dealing by seat with the
// bottom cards, seat turns, the first empty hand, sorting, giving and removing cards, and a
// seeded shuffle.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "Game/Common/CardDealer.h"

namespace card_dealer_tests
{

using namespace game_test;
using game::Card;
using game::CardDealer;
using game::CardList;

namespace
{
    // Reduces the cards to value and suit, so lists can be compared by face even when they hold
    // different card objects.
    std::vector<std::pair<int32_t, int32_t>> CardsOf(const Ref<CardList>& list)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t i = 0; i < list->size; ++i)
            out.emplace_back(list->get_Item(i)->Value, list->get_Item(i)->Suit);
        return out;
    }
    // The card objects themselves, from index from up to but not including from + count. This
    // tells apart two cards with the same face, which happens as soon as the deck has two packs.
    std::vector<Card*> Identities(const Ref<CardList>& list, int32_t from, int32_t count)
    {
        std::vector<Card*> out;
        for (int32_t i = from; i < from + count; ++i)
            out.push_back(list->get_Item(i).Get());
        return out;
    }

    TEST(CardDealerTest, BuildDeckLaysOutEachPackValueMajorWithItsJokers)
    {
        Ref<CardDealer> dealer = New<CardDealer>();
        Ref<CardList> deck = dealer->BuildDeck(2);
        // BuildDeck returns the dealer's own deck and not a copy, so a change to one is seen in
        // the other.
        EXPECT_EQ(deck.Get(), dealer->Deck.Get());
        // Two packs of 13 * 4 cards and 2 jokers: 2 * 54 = 108.
        ASSERT_EQ(deck->size, 108);
        std::vector<std::pair<int32_t, int32_t>> pack;
        for (int16_t value : CardDealer::kValues)
            for (int16_t suit : CardDealer::kSuits)
                pack.emplace_back(value, suit);
        // The jokers have suit 0 and the values 13 and 14, and they close each pack instead of
        // being gathered at the end of the deck.
        pack.emplace_back(13, 0);
        pack.emplace_back(14, 0);
        std::vector<std::pair<int32_t, int32_t>> both = pack;
        both.insert(both.end(), pack.begin(), pack.end());
        EXPECT_EQ(CardsOf(deck), both);
        for (int32_t i = 0; i < deck->size; ++i)
        {
            Ref<Card> c = deck->get_Item(i);
            EXPECT_EQ(c->OriginalValue, c->Value);
            EXPECT_EQ(c->OriginalSuit, c->Suit);
        }
        // A count of zero or less gives an empty deck, not an error or a null.
        EXPECT_EQ(dealer->BuildDeck(0)->size, 0);
        EXPECT_EQ(dealer->BuildDeck(-1)->size, 0);
    }

    TEST(CardDealerTest, DealGivesEachSeatItsRunAndTheBottomTheLastCards)
    {
        Ref<CardDealer> dealer = New<CardDealer>();
        dealer->BuildDeck(1);
        dealer->CreatePlayers(3);
        dealer->Players->get_Item(1)->Cards->Add(New<Card>(1, 1));  // cleared by the deal
        dealer->Deal(17, 3);
        for (int32_t seat = 0; seat < 3; ++seat)
        {
            Ref<game::PlayerHand> hand = dealer->Players->get_Item(seat);
            EXPECT_EQ(hand->Seat, seat);
            // Hands hold the deck's own card objects in runs: with 17 cards a seat, seat 1 gets
            // indices 17 to 33. The bottom then takes 51 to 53.
            EXPECT_EQ(Identities(hand->Cards, 0, 17), Identities(dealer->Deck, 17 * seat, 17)) << seat;
        }
        EXPECT_EQ(Identities(dealer->BottomCards, 0, 3), Identities(dealer->Deck, 51, 3));
        EXPECT_EQ(dealer->Deck->size, 54);  // the deck keeps its cards

        // Sizes are not validated: more than the deck holds raises the list's error.
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([&] { dealer->Deal(19, 3); }));
    }

    TEST(CardDealerTest, SeatsTurnAndTheFirstEmptyHandWins)
    {
        Ref<CardDealer> dealer = New<CardDealer>();
        dealer->BuildDeck(1);
        dealer->CreatePlayers(3);
        EXPECT_EQ(dealer->NextSeat(0), 1);
        // The last of three seats wraps around to seat 0.
        EXPECT_EQ(dealer->NextSeat(2), 0);
        dealer->Deal(2, 0);
        // A seat that still holds cards does not finish the game, and Winner stays null.
        EXPECT_FALSE(dealer->CheckFinished(1));
        EXPECT_EQ(dealer->Winner.Get(), nullptr);
        dealer->Players->get_Item(1)->Cards->Clear();
        EXPECT_TRUE(dealer->CheckFinished(1));
        EXPECT_EQ(dealer->Winner.Get(), dealer->Players->get_Item(1).Get());
        // The argument is used as an index into the players, so a seat past the last raises the
        // list's error even though a winner is already set.
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([&] { dealer->CheckFinished(3); }));
    }

    TEST(CardDealerTest, SortAllSortsEveryHandAndTheBottom)
    {
        Ref<CardDealer> dealer = New<CardDealer>();
        dealer->BuildDeck(1);
        dealer->CreatePlayers(2);
        // 2 * 20 + 6 = 46 of the 54 cards are dealt, and 8 stay out.
        dealer->Deal(20, 6);
        dealer->SortAll();
        for (const Ref<CardList>& list : { dealer->Players->get_Item(0)->Cards, dealer->Players->get_Item(1)->Cards, dealer->BottomCards })
            for (int32_t i = 0; i + 1 < list->size; ++i)
                EXPECT_GE(list->get_Item(i)->Value, list->get_Item(i + 1)->Value);
        // The highest joker is the last card of an unshuffled deck. Finding it here shows that the
        // bottom comes from the end of the deck, not from right after the last hand, and that
        // sorting puts high values first.
        EXPECT_EQ(dealer->BottomCards->get_Item(0)->Value, 14);
    }

    TEST(CardDealerTest, GiveAndRemoveCards)
    {
        Ref<CardDealer> dealer = New<CardDealer>();
        dealer->CreatePlayers(2);
        Ref<CardList> given = New<CardList>();
        for (auto [v, s] : { std::pair{ 5, 1 }, { 5, 1 }, { 5, 2 }, { 7, 1 } })
            given->Add(New<Card>((int16_t)v, (int16_t)s));
        dealer->GiveCards(1, given);
        Ref<CardList> hand = dealer->Players->get_Item(1)->Cards;
        // The hand receives the same card objects that were given, not copies.
        EXPECT_EQ(Identities(hand, 0, 4), Identities(given, 0, 4));

        // Two equal cards take two; a card the hand lacks takes none.
        Ref<CardList> taken = New<CardList>();
        // These are new objects, so removal has to match by value and suit. The pair listed twice
        // takes both copies from the hand, and the cards left keep their order.
        for (auto [v, s] : { std::pair{ 5, 1 }, { 5, 1 }, { 9, 9 } })
            taken->Add(New<Card>((int16_t)v, (int16_t)s));
        CardDealer::RemoveCards(hand, taken);
        EXPECT_EQ(CardsOf(hand), (std::vector<std::pair<int32_t, int32_t>>{ { 5, 2 }, { 7, 1 } }));
        // Only as many as the hand holds.
        CardDealer::RemoveCards(hand, taken);
        EXPECT_EQ(CardsOf(hand), (std::vector<std::pair<int32_t, int32_t>>{ { 5, 2 }, { 7, 1 } }));
    }

    TEST(CardDealerTest, ASeededShuffleIsAPermutationAndNoSwapsChangeNothing)
    {
        Ref<CardDealer> dealer = New<CardDealer>();
        // Without a deck the call returns null and does not raise.
        EXPECT_EQ(dealer->Shuffle(5).Get(), nullptr);  // no deck yet
        dealer->BuildDeck(1);
        const std::vector<Card*> before = Identities(dealer->Deck, 0, 54);
        // Zero swaps still return the deck, with its order untouched.
        EXPECT_EQ(dealer->Shuffle(0).Get(), dealer->Deck.Get());
        EXPECT_EQ(Identities(dealer->Deck, 0, 54), before);

        dealer->Shuffle(200, 12345);
        const std::vector<Card*> after = Identities(dealer->Deck, 0, 54);
        EXPECT_NE(after, before);
        // Both lists have 54 entries and the objects in the first are all distinct, so equal sets
        // mean that no card was lost or doubled.
        EXPECT_EQ(std::set<Card*>(after.begin(), after.end()), std::set<Card*>(before.begin(), before.end()));

        // The same seed gives the same order.
        Ref<CardDealer> again = New<CardDealer>();
        again->BuildDeck(1);
        again->Shuffle(200, 12345);
        // Compared by face, because the second dealer built card objects of its own.
        EXPECT_EQ(CardsOf(again->Deck), CardsOf(dealer->Deck));
    }
}

}
