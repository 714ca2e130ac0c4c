/*
 * Builds, shuffles and deals a deck, then tracks the hands until one is empty. BuildDeck and
 * CreatePlayers must run before Deal, which reads Deck and Players; a Shuffle belongs between
 * BuildDeck and Deal, since Deal takes cards by position. Deck, hands and BottomCards share the
 * same Card objects.
 */
#include "Game/Common/CardDealer.h"

#include "Platform/ClassLibrary/Environment.h"
#include "Platform/ClassLibrary/Random.h"

namespace game
{
    Ref<CardList> CardDealer::BuildDeck(int32_t packs)
    {
        Deck = New<CardList>();
        for (int32_t p = 0; p < packs; ++p)
        {
            // Suits vary fastest, so in the first pack value 5 with suit 3 lies at 5 x 4 + 2 = 22,
            // and the jokers at 52 and 53.
            for (int16_t value : kValues)
                for (int16_t suit : kSuits)
                    Deck->Add(New<Card>(value, suit));
            Deck->Add(New<Card>(kSmallJoker, kJokerSuit));
            Deck->Add(New<Card>(kBigJoker, kJokerSuit));
        }
        return Deck;
    }

    Ref<GrowableList<Ref<PlayerHand>>> CardDealer::CreatePlayers(int32_t count)
    {
        Players = New<GrowableList<Ref<PlayerHand>>>();
        // Seats are added in order, which keeps each hand's seat number equal to its list index.
        for (int32_t seat = 0; seat < count; ++seat)
            Players->Add(New<PlayerHand>((int16_t)seat));
        return Players;
    }

    Ref<CardList> CardDealer::Shuffle(int32_t swaps)
    {
        if (Deck.Get() == nullptr)
            return Ref<CardList>();
        return ShuffleWith(swaps, New<System::Random>(System::Environment::get_TickCount()));
    }

    Ref<CardList> CardDealer::Shuffle(int32_t swaps, int32_t seed)
    {
        if (Deck.Get() == nullptr)
            return Ref<CardList>();
        return ShuffleWith(swaps, New<System::Random>(seed));
    }

    Ref<CardList> CardDealer::ShuffleWith(int32_t swaps, Ref<System::Random> random)
    {
        for (int32_t n = 0; n < swaps; ++n)
        {
            // Next excludes its upper bound, so both indexes stay inside the deck; equal indexes
            // leave the card where it is.
            const int32_t a = random->Next(0, Deck->size);
            const int32_t b = random->Next(0, Deck->size);
            Ref<Card> moved = ItemAt(Deck, a);
            Deck->set_Item(a, ItemAt(Deck, b));
            Deck->set_Item(b, moved);
        }
        return Deck;
    }

    void CardDealer::Deal(int32_t perSeat, int32_t bottomCount)
    {
        BottomCards = New<CardList>();
        for (int32_t seat = 0; seat < Players->size; ++seat)
        {
            Ref<CardList> hand = ItemAt(Players, seat)->Cards;
            hand->Clear();
            // Each seat takes one consecutive block: with 17 per seat, seat 2 gets deck indexes 34
            // to 50.
            for (int32_t k = 0; k < perSeat; ++k)
                hand->Add(ItemAt(Deck, perSeat * seat + k));
        }
        // The bottom cards come from the deck's end, 51 to 53 for 3 of 54. Seats x perSeat +
        // bottomCount must not exceed the deck size, or a card lands in two places.
        for (int32_t i = Deck->size - bottomCount; i < Deck->size; ++i)
            BottomCards->Add(ItemAt(Deck, i));
    }

    // The last seat wraps to 0: with three players, 2 is followed by 0.
    int32_t CardDealer::NextSeat(int32_t seat) { return seat + 1 == Players->size ? 0 : seat + 1; }

    bool CardDealer::CheckFinished(int32_t seat)
    {
        Ref<PlayerHand> hand = ItemAt(Players, seat);
        // A hand that still has cards leaves Winner as it was.
        if (hand->Cards->size != 0)
            return false;
        Winner = hand;
        return true;
    }

    void CardDealer::SortAll()
    {
        for (int32_t seat = 0; seat < Players->size; ++seat)
            CardListUtil::SortByValue(ItemAt(Players, seat)->Cards);
        // BottomCards is created by Deal, so sorting belongs after dealing.
        CardListUtil::SortByValue(BottomCards);
    }

    void CardDealer::GiveCards(int32_t seat, Ref<CardList> cards)
    {
        Ref<CardList> hand = ItemAt(Players, seat)->Cards;
        for (int32_t i = 0; i < cards->size; ++i)
            hand->Add(ItemAt(cards, i));
    }

    void CardDealer::RemoveCards(Ref<CardList> hand, Ref<CardList> cards)
    {
        for (int32_t i = 0; i < cards->size; ++i)
        {
            Ref<Card> c = ItemAt(cards, i);
            for (int32_t k = 0; k < hand->size; ++k)
            {
                Ref<Card> held = ItemAt(hand, k);
                // Matches by value and suit, not by reference, so equal cards from two packs are
                // interchangeable. Cards the hand lacks are skipped.
                if (held->Value == c->Value && held->Suit == c->Suit)
                {
                    hand->RemoveAt(k);
                    // One listed card removes one held card: a hand with two equal cards keeps the
                    // second.
                    break;
                }
            }
        }
    }
}

QUORAX_REGISTER(game::CardDealer, game::kGameImage)
{
    QUORAX_FIELD(Winner);
    QUORAX_FIELD(Deck);
    QUORAX_FIELD(Players);
    QUORAX_FIELD(BottomCards);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(BuildDeck);
    QUORAX_METHOD(CreatePlayers);
    // The signature picks one of the two Shuffle overloads; the seeded one is not registered.
    QUORAX_OVERLOAD(Shuffle, Ref<game::CardList>(int32_t));
    QUORAX_METHOD(Deal);
    QUORAX_METHOD(NextSeat);
    QUORAX_METHOD(CheckFinished);
    QUORAX_METHOD(SortAll);
    QUORAX_METHOD(GiveCards);
    QUORAX_METHOD(RemoveCards);
}
