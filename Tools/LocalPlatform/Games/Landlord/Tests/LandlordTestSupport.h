#pragma once
// For the landlord host's tests: actions written as a client writes them (its own spelling of
// the wire's names), messages read back with a plain JSON reader, and decks arranged so that
// chosen cards land at chosen seats. Header-only.

#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/Landlord/LandlordTable.h"

namespace landlord_test
{
    using landlordhost::Card;

    // Ranks: 0 ace, 1 two, 2..12 three to king, 13 and 14 the jokers.
    inline Card C(int rank, int suit = 0) { return {rank, suit, landlordhost::WeightOfRank(rank), suit}; }
    inline constexpr int r3 = 2, r4 = 3, r5 = 4, r6 = 5, r7 = 6, r8 = 7, r9 = 8, r10 = 9, rJ = 10, rQ = 11, rK = 12, rA = 0, r2 = 1,
                         rSJ = 13, rBJ = 14;

    inline std::string CardJson(const Card& c)
    {
        return "{\"rank\":" + std::to_string(c.rank) + ",\"suit\":" + std::to_string(c.suit) + ",\"weight\":" + std::to_string(c.weight) +
               ",\"tag\":" + std::to_string(c.tag) + "}";
    }

    // A card action; seat from 0 (left out at 0, as the client writes it).
    inline std::string Action(int seat, int code, int value, const std::vector<Card>* cards = nullptr)
    {
        std::string s = "{";
        if (seat != 0)
            s += "\"seat\":" + std::to_string(seat) + ",";
        s += "\"code\":" + std::to_string(code);
        if (cards != nullptr)
        {
            s += ",\"cards\":[";
            for (size_t i = 0; i < cards->size(); ++i)
                s += (i ? "," : "") + CardJson((*cards)[i]);
            s += "]";
        }
        if (value != 0)
            s += ",\"value\":" + std::to_string(value);
        return s + "}";
    }

    // A deck in deal order whose seat blocks (and bottom, index seats) start with the given
    // cards; the rest of a whole deck fills in, in its own order.
    inline std::vector<Card> Arrange(int seats, const std::vector<std::vector<Card>>& wanted)
    {
        const landlordhost::Layout layout = landlordhost::LayoutFor(seats);
        std::vector<Card> rest = landlordhost::MakeDeck(layout.decks);
        std::vector<std::vector<Card>> blocks((size_t)seats + 1);
        for (size_t b = 0; b < wanted.size() && b < blocks.size(); ++b)
            for (const Card& c : wanted[b])
            {
                const auto f = std::find(rest.begin(), rest.end(), c);
                if (f == rest.end())
                    return {};
                blocks[b].push_back(c);
                rest.erase(f);
            }
        std::vector<Card> deck;
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const size_t size = b < (size_t)seats ? (size_t)layout.perSeat : (size_t)layout.bottom;
            while (blocks[b].size() < size && !rest.empty())
            {
                blocks[b].push_back(rest.front());
                rest.erase(rest.begin());
            }
            deck.insert(deck.end(), blocks[b].begin(), blocks[b].end());
        }
        return deck;
    }

    // One message as a test reads it.
    struct Read
    {
        int seat = 0, type = 0, next = 0, result = 0, wild = 0, level = 0;
        std::string text;
        std::vector<Card> extra;
        struct Player
        {
            int seat = 0;
            bool isLandlord = false;
            std::vector<Card> hand, played;
            int comboType = 0;
        };
        std::vector<Player> players;
        bool ok = false;
    };

    inline std::vector<Card> CardsOf(const JsonValue& v)
    {
        std::vector<Card> cards;
        if (!v.IsArray())
            return cards;
        for (const JsonValue& c : v.GetArray())
            cards.push_back({c["rank"].GetInt(), c["suit"].GetInt(), c["weight"].GetInt(), c["tag"].GetInt()});
        return cards;
    }

    inline Read ReadMessage(const std::string& body)
    {
        Read r;
        JsonDocument doc;
        doc.Parse(body.c_str(), body.size());
        if (doc.HasParseError() || !doc.IsObject())
            return r;
        r.seat = doc["seat"].GetInt();
        r.type = doc["type"].GetInt();
        r.next = doc["next"].GetInt();
        r.result = doc["result"].GetInt();
        r.wild = doc["wild"].GetInt();
        r.level = doc["level"].GetInt();
        r.text = doc["text"].GetString();
        r.extra = CardsOf(doc["extra"]);
        for (const JsonValue& p : doc["players"].GetArray())
        {
            Read::Player player;
            player.seat = p["seat"].GetInt();
            player.isLandlord = p["isLandlord"].GetBool();
            player.hand = CardsOf(p["hand"]);
            player.played = CardsOf(p["played"]);
            player.comboType = p["comboType"].GetInt();
            r.players.push_back(player);
        }
        r.ok = true;
        return r;
    }
}
