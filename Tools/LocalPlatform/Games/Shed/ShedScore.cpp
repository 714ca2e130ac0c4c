/*
 * Scores a finished hand in two passes, cards left and then bombs, in which each amount credited
 * to one seat is debited from another, and adds both per seat.
 */
#include "Tools/LocalPlatform/Games/Shed/ShedScore.h"

#include "Tools/LocalPlatform/Games/Shed/ShedCards.h"

namespace shedhost
{
    HandScore ScoreHand(const std::vector<int>& cardsLeft, const std::vector<int>& bombs, int winner)
    {
        const size_t seats = cardsLeft.size();
        HandScore score;
        score.cards.assign(seats, 0);
        score.bombs.assign(seats, 0);
        score.total.assign(seats, 0);
        for (size_t i = 0; i < seats; ++i)
        {
            // A winner outside 1..seats leaves the cards column at zero; bombs are still scored.
            if ((int)i + 1 == winner || winner < 1 || winner > (int)seats)
                continue;
            const int left = cardsLeft[i];
            // Sixteen cards left cost 32 units, five cost 5.
            const int64_t pays = left <= 1 ? 0 : left == kHandSize ? (int64_t)left * kUntouchedFactor : left;
            score.cards[i] -= pays;
            score.cards[(size_t)winner - 1] += pays;
        }
        for (size_t i = 0; i < seats && i < bombs.size(); ++i)
            for (size_t other = 0; other < seats; ++other)
                if (other != i)
                {
                    // With three seats one bomb brings its seat 20 and costs the others 10 each.
                    score.bombs[i] += kBombUnits * bombs[i];
                    score.bombs[other] -= kBombUnits * bombs[i];
                }
        for (size_t i = 0; i < seats; ++i)
            score.total[i] = score.cards[i] + score.bombs[i];
        return score;
    }
}
