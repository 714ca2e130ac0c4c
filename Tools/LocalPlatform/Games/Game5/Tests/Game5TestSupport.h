#pragma once
// What card game 5's host tests share: decks that give chosen seats chosen cards, the records a
// client sends, and ids by pack and face.

#include <algorithm>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Game5/Game5Records.h"
#include "Tools/LocalPlatform/Games/Game5/Game5Table.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"

namespace game5_test
{
    using namespace game5host;

    // The id of a face (1..54) in pack p (1..8).
    inline int32_t Id(int face, int pack = 1) { return (int32_t)(kFacesPerPack * (pack - 1) + face); }

    // A deck in deal order whose seat s (1-based) gets `hands[s - 1]` first, the rest of its 86
    // and the others from the ids nobody asked for, lowest first.
    inline std::vector<int32_t> DeckWith(const std::vector<std::vector<int32_t>>& hands, int seats)
    {
        std::vector<int32_t> rest;
        for (int32_t id = 1; id <= kDeckCards; ++id)
        {
            bool asked = false;
            for (const auto& hand : hands)
                asked = asked || std::find(hand.begin(), hand.end(), id) != hand.end();
            if (!asked)
                rest.push_back(id);
        }
        std::vector<int32_t> deck;
        size_t next = 0;
        for (int s = 0; s < seats; ++s)
        {
            std::vector<int32_t> hand = s < (int)hands.size() ? hands[(size_t)s] : std::vector<int32_t>{};
            while (hand.size() < (size_t)kHandCards)
                hand.push_back(rest[next++]);
            deck.insert(deck.end(), hand.begin(), hand.end());
        }
        while (next < rest.size())
            deck.push_back(rest[next++]);
        return deck;
    }

    // A card that names seat 1 as the first player of five (rank 5: 5 mod 5 + 1).
    inline constexpr int32_t kSeatOneDraw = 3;

    inline std::string Body(const std::string& bytes) { return shedhost::EncodeRecordText(bytes); }

    // The table state a client sends back: the table's own with only its play written.
    inline std::string SentPlay(const TableState& table, int seat, const std::vector<int32_t>& ids)
    {
        TableState sent = table;
        sent.myPlay = Play{};
        sent.myPlay.seat = (uint8_t)seat;
        sent.myPlay.cardText = JoinIds(ids);
        return Body(WriteState(sent));
    }

    inline std::vector<int32_t> Held(const Game5Table& table, int seat)
    {
        std::vector<int32_t> ids;
        for (const HandCard& c : table.Hand(seat))
            ids.push_back(c.id);
        return ids;
    }
}
