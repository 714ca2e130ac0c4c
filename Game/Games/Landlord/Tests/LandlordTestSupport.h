/*
 * Turns game lists into plain vectors that tests can compare, and puts a rules object into a
 * chosen state without dealing a deck. A test builds the rules with Table, reaches a hand through
 * SeatOf, and lays down a play with LastPlay. LastPlay reads the rules' wildWeight when it parses
 * the notation, so a wild weight has to be set before that call.
 */
#pragma once
// Landlord test helpers: the hand notation (LandlordNotation.h) and tables set up by hand.

#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameText.h"
#include "Game/Games/Landlord/Tests/LandlordNotation.h"
#include "Game/Games/Landlord/WildLandlordRules.h"

namespace landlord_test
{
    using namespace game_test;
    using game::Card;
    using game::CardList;
    using game::PlayerHand;
    using namespace game::landlord;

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
        // A null reference gives the same empty vector as a list without entries, so a caller that
        // must tell them apart has to check the reference itself.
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
        // Classify works on PlayedCards, so the cards are assigned first. A rejected notation is
        // reported with its text, yet the seat still becomes lastPlay, because EXPECT_TRUE does
        // not stop the helper.
        EXPECT_TRUE(rules->Classify(p)) << notation;
        rules->lastPlay = p;
    }
}
