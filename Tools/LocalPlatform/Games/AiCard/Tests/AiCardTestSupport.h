#pragma once
// What the AI card host tests share: cards by face and suit, and records sent as a client sends them.

#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/AiCard/AiCardRecord.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"

namespace aicard_test
{
    // Faces as the deck numbers them: ace, two, three .. king.
    enum Face : int
    {
        kA = 0, k2 = 1, k3 = 2, k4 = 3, k5 = 4, k6 = 5, k7 = 6, k8 = 7, k9 = 8, k10 = 9, kJ = 10, kQ = 11, kK = 12,
    };
    inline constexpr int32_t kSmallJoker = 53;
    inline constexpr int32_t kBigJoker = 54;

    // The card value of a face in a suit 0..3: thirteen values per suit.
    inline int32_t V(int face, int suit = 0) { return suit * 13 + face + 1; }

    inline std::string Packed(const std::vector<int32_t>& values) { return aicardhost::PackText(aicardhost::JoinCards(values)); }

    inline std::string Body(const aicardhost::Record& record)
    {
        const std::vector<uint8_t> bytes = aicardhost::Pack(record);
        return shedhost::EncodeRecordText(std::string(bytes.begin(), bytes.end()));
    }

    // A record whose card table gives `hands[s]` to seat s + 1.
    inline aicardhost::Record WithHands(const std::vector<std::vector<int32_t>>& hands)
    {
        aicardhost::Record r;
        size_t k = 0;
        for (size_t s = 0; s < hands.size(); ++s)
            for (int32_t v : hands[s])
                if (k < r.cards.size())
                {
                    r.cards[k].value = v;
                    r.cards[k].owner = (uint8_t)(s + 1);
                    ++k;
                }
        r.cardCount = aicardhost::kDeckCards;
        return r;
    }
}
