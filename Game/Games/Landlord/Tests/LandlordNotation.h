#pragma once
// The landlord tables' hand notation, for the tests and the benchmarks:
//   "3 4 10 J Q K A 2" ordinary ranks, "j" the small and "R" the big joker, "W" a card of the
//   wild rank (tag -1, weighing the given wild weight). Each card gets the next suit 1..4,
//   so equal ranks are distinct records.

#include <sstream>
#include <string>

#include "Game/Games/Landlord/LandlordRules.h"

namespace landlord_test
{
    using namespace quorax;
    using game::Card;
    using game::CardList;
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

}
