#pragma once
// Landlord test helpers: a hand notation and tables set up by hand.
//   "3 4 10 J Q K A 2" ordinary ranks, "j" the small and "R" the big joker, "W" a card of the
//   wild rank (tag -1, weighing the rules' wildWeight). Each card gets the next suit 1..4,
//   so equal ranks are distinct records.

#include "Game/Tests/GameTestSupport.h"

#include <sstream>
#include <string>
#include <vector>

#include "Game/Common/GameText.h"
#include "Game/Games/Landlord/WildLandlordRules.h"

namespace landlord_test
{
    using namespace game_test;
    using game::Card;
    using game::CardList;
    using game::PlayerHand;
    using namespace game::landlord;

    // The six (weight 5) is the wild rank of the wild-card tests.
    inline constexpr int16_t kTestWildRank = 5;

    inline int16_t RankOf(const std::string& t)
    {
        if (t == "A")
            return 0;
        if (t == "2")
            return 1;
        if (t == "J")
            return 10;
        if (t == "Q")
            return 11;
        if (t == "K")
            return 12;
        if (t == "j")
            return 13;
        if (t == "R")
            return 14;
        return (int16_t)(std::stoi(t) - 1);  // "3" .. "10"
    }

    inline int16_t WeightOfRankForTest(int16_t rank)
    {
        switch (rank)
        {
            case 0: return kAceWeight;
            case 1: return kTwoWeight;
            case 13: return kSmallJokerWeight;
            case 14: return kBigJokerWeight;
            default: return rank;
        }
    }

    inline Ref<CardList> Cards(const std::string& notation, int16_t wildWeight = kNoWildWeight)
    {
        Ref<CardList> list = New<CardList>();
        std::istringstream in(notation);
        std::string t;
        int16_t suit = 0;
        while (in >> t)
        {
            suit = (int16_t)(suit % 4 + 1);
            if (t == "W")
            {
                Ref<Card> c = New<Card>(kTestWildRank, kWildTag);
                c->Value = wildWeight;
                list->Add(c);
                continue;
            }
            const int16_t rank = RankOf(t);
            Ref<Card> c = New<Card>(rank, rank >= 13 ? (int16_t)0 : suit);
            c->Value = WeightOfRankForTest(rank);
            list->Add(c);
        }
        return list;
    }

    inline std::vector<int32_t> Weights(const Ref<CardList>& list)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list->size; ++i)
            out.push_back(list->get_Item(i)->Value);
        return out;
    }

    inline std::vector<int32_t> WeightsOf(const std::string& notation, int16_t wildWeight = kNoWildWeight)
    {
        return Weights(Cards(notation, wildWeight));
    }

    inline std::vector<std::string> Strings(const Ref<Texts>& texts)
    {
        std::vector<std::string> out;
        if (texts.Get() == nullptr)
            return out;
        for (int32_t i = 0; i < texts->size; ++i)
            out.push_back(Utf8(texts->get_Item(i)));
        return out;
    }

    // Rules of `seats` seats with empty hands, no deck dealt.
    template<class R>
    Ref<R> Table(int32_t seats)
    {
        Ref<R> rules = New<R>(false);
        rules->CreatePlayers(seats);
        rules->BottomCards = New<CardList>();
        return rules;
    }

    inline Ref<PlayerHand> SeatOf(const Ref<LandlordRules>& rules, int32_t seat) { return rules->Players->get_Item(seat); }

    // Seat `seat` has played `notation`, classified, and lies on the table.
    inline void LastPlay(const Ref<LandlordRules>& rules, int32_t seat, const std::string& notation)
    {
        Ref<PlayerHand> p = SeatOf(rules, seat);
        p->PlayedCards = Cards(notation, rules->wildWeight);
        EXPECT_TRUE(rules->Classify(p)) << notation;
        rules->lastPlay = p;
    }
}
