#pragma once
// [SECTION] CardDealer: the deck and seats of a card game dealt on the client. A pack is the
// 13 values of kValues, each with the 4 suits of kSuits, then the jokers 13 and 14 (suit 0).
// Deal copies references (the deck keeps its cards) and checks no sizes: a seat or deck index
// outside its list raises ArgumentOutOfRangeException. The instance operations are virtual so
// that a game's own dealer can change them.
//   - Shuffle seeds the class library's Random from the system tick count; the overload with
//     a seed is for tests, which need a known order.

#include "Game/Common/CardListUtil.h"

namespace System
{
    class Random;
}

namespace game
{
    class CardDealer : public System::Object
    {
        QUORAX_CLASS(CardDealer, "", "CardDealer", System::Object)

    public:
        static constexpr int16_t kValues[13] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
        static constexpr int16_t kSuits[4] = { 1, 2, 3, 4 };
        static constexpr int16_t kSmallJoker = 13;
        static constexpr int16_t kBigJoker = 14;
        static constexpr int16_t kJokerSuit = 0;
        static constexpr int32_t kPackSize = 54;

        CardDealer() {}

        virtual Ref<CardList> BuildDeck(int32_t packs);
        virtual Ref<GrowableList<Ref<PlayerHand>>> CreatePlayers(int32_t count);
        virtual void Deal(int32_t perSeat, int32_t bottomCount);
        virtual Ref<CardList> Shuffle(int32_t swaps);  // null when there is no deck
        Ref<CardList> Shuffle(int32_t swaps, int32_t seed);
        virtual int32_t NextSeat(int32_t seat);
        virtual bool CheckFinished(int32_t seat);
        virtual void SortAll();
        virtual void GiveCards(int32_t seat, Ref<CardList> cards);
        // For each card, the first card of the hand with its value and suit goes (at most one).
        static void RemoveCards(Ref<CardList> hand, Ref<CardList> cards);

        Ref<PlayerHand> Winner;  // the first seat found empty
        Ref<CardList> Deck;
        Ref<GrowableList<Ref<PlayerHand>>> Players;  // index = seat
        Ref<CardList> BottomCards;

    private:
        Ref<CardList> ShuffleWith(int32_t swaps, Ref<System::Random> random);
    };
}
