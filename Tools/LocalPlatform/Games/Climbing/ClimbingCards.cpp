/*
 * Turns card ids into ranks, groups and play measures, rules on which plays may follow a lead,
 * picks the bot's cards and works out a seat's score. No state is kept between calls, so the hand,
 * the lead and the options must be passed in consistently. Groups is the base of the play rules:
 * MeasurePlay finds the group a play comes from, Beats compares two measures, and Legal joins both
 * with the splitting rule. BotPlay walks the same sorted groups, while settlement needs only
 * points, place values and tallies.
 */
#include "Tools/LocalPlatform/Games/Climbing/ClimbingCards.h"

#include <algorithm>

namespace climbinghost
{
    namespace
    {
        constexpr int kSuitFaces = 13;
        constexpr int kOrdinalAce = 0;
        constexpr int kOrdinalTwo = 1;
        constexpr int kOrdinalFive = 4;
        constexpr int kOrdinalTen = 9;
        constexpr int kOrdinalKing = 12;
        constexpr int kRankAce = 14;
        constexpr int kFivePoints = 5;
        constexpr int kTenPoints = 10;
        // Must stay above the highest rank, 17, so that count decides before rank: a pair of
        // threes is 2 x 20 + 3 = 43, a single big joker 20 + 17 = 37.
        constexpr int kStrengthPerCard = 20;
        constexpr int kOneKindBonus = 3;       // more than three jokers of one kind
        constexpr int kFiveJokersBonus = 2;    // five jokers or more of both kinds
        constexpr int kFiveJokers = 5;
        constexpr size_t kOptionTextLength = 9;
        constexpr size_t kOptHighBaseline = 0, kOptPlaceBonus = 2, kOptFreeBeat = 3, kOptUnit50 = 5, kOptJokerBomb = 7, kOptKeepRank = 8;
        constexpr int kUnit = 30;
        constexpr int kRoomUnit50 = 50;
        constexpr int kBaseline = 100;
        constexpr int kHighBaseline = 130;
        constexpr int kHighBaselineStep = 5;
        constexpr int kPlaceMiddle = 2;
        // Also the most jokers of one kind without the one-kind bonus, and the card count at which
        // BotPlay treats another seat as close to going out. A new value here moves all three
        // rules.
        constexpr int kWholeGroupMost = 3;  // the largest group the bot takes a follow from

        int Ordinal(int face) { return (face - 1) % kSuitFaces; }

        int Strength(const Measure& m) { return m.count * kStrengthPerCard + m.rank; }

        int JokerBonus(int big, int small)
        {
            if (big > kWholeGroupMost || small > kWholeGroupMost)
                return kOneKindBonus;
            return big + small >= kFiveJokers ? kFiveJokersBonus : 0;
        }

        // A joker play's measure: the played jokers' own bonus; the group's rank otherwise.
        Measure JokerMeasure(const std::vector<int32_t>& jokers, int groupRank, const Options& options)
        {
            int big = 0, small = 0;
            for (int32_t id : jokers)
                (RankOf(id) == kRankBigJoker ? big : small) += 1;
            Measure m{(int)jokers.size(), groupRank};
            const int bonus = options.jokerBomb ? JokerBonus(big, small) : 0;
            if (bonus > 0)
            {
                // Only the measured count grows: three big and two small jokers measure 5 + 2 = 7
                // while the play still has five ids. Code that needs the number of cards must use
                // the ids.
                m.count += bonus;
                if (!options.jokerKeepRank)
                    m.rank = kRankBoostedJokers;
            }
            return m;
        }

        bool SplitAllowed(const Options& options) { return !options.room || options.freeBeat; }
    }

    int FaceOf(int32_t id)
    {
        const int face = (int)(id % kPackCards);
        return face == 0 ? kPackCards : face;
    }

    int RankOf(int32_t id)
    {
        const int face = FaceOf(id);
        // Jokers are taken out before Ordinal, which would fold them into the suits: face 53 gives
        // 52 mod 13 = 0, an ace, and face 54 gives 1, a two.
        if (face == kSmallJokerFace)
            return kRankSmallJoker;
        if (face == kBigJokerFace)
            return kRankBigJoker;
        const int ordinal = Ordinal(face);
        if (ordinal == kOrdinalAce)
            return kRankAce;
        if (ordinal == kOrdinalTwo)
            return kRankTwo;
        return ordinal + 1;  // three (ordinal 2) is rank 3
    }

    int PointsOf(int32_t id)
    {
        if (IsJoker(id))
            return 0;
        const int ordinal = Ordinal(FaceOf(id));
        if (ordinal == kOrdinalFive)
            return kFivePoints;
        return ordinal == kOrdinalTen || ordinal == kOrdinalKing ? kTenPoints : 0;
    }

    bool IsJoker(int32_t id) { return FaceOf(id) >= kSmallJokerFace; }

    Options RoomOptions(const std::string& text)
    {
        Options o;
        o.room = true;
        // A short text still yields a room, with the struct's defaults: place bonus on, unit 30.
        // In a full text any character but '1' at position 2 turns the place bonus off.
        if (text.size() < kOptionTextLength)
            return o;
        o.jokerBomb = text[kOptJokerBomb] == '1';
        o.jokerKeepRank = text[kOptKeepRank] == '1';
        o.freeBeat = text[kOptFreeBeat] == '1';
        o.highBaseline = text[kOptHighBaseline] == '1';
        o.placeBonus = text[kOptPlaceBonus] == '1';
        o.bonusUnit = text[kOptUnit50] == '1' ? kRoomUnit50 : kUnit;
        return o;
    }

    int RoomSeatChoice(const std::string& text)
    {
        constexpr size_t kSeatChoice = 0;
        if (text.size() <= kSeatChoice)
            return 0;
        const int choice = text[kSeatChoice] - '0';
        return choice >= 0 && choice <= kMostPlayers - kFewestPlayers ? kFewestPlayers + choice : 0;
    }

    std::vector<Group> Groups(const std::vector<int32_t>& hand, const Options& options)
    {
        std::vector<int32_t> jokers;
        for (int32_t id : hand)
            if (IsJoker(id))
                jokers.push_back(id);
        // Decided on the whole hand before grouping. Up to three jokers group by kind in the rank
        // loop; from four on they are kept out of it and added once below, so no id lands in two
        // groups.
        const bool oneJokerGroup = (int)jokers.size() >= kJokerGroupFrom;
        std::vector<Group> groups;
        for (int rank = kRankThree; rank <= kRankBigJoker; ++rank)
        {
            Group g;
            for (int32_t id : hand)
                if (RankOf(id) == rank && !(oneJokerGroup && IsJoker(id)))
                    g.ids.push_back(id);
            if (!g.ids.empty())
            {
                g.measure = {(int)g.ids.size(), rank};
                groups.push_back(std::move(g));
            }
        }
        if (oneJokerGroup)
        {
            const bool small = std::any_of(jokers.begin(), jokers.end(), [](int32_t id) { return RankOf(id) == kRankSmallJoker; });
            Group g;
            g.ids = jokers;
            g.measure = JokerMeasure(jokers, small ? kRankSmallJoker : kRankBigJoker, options);
            groups.push_back(std::move(g));
        }
        // BotPlay takes the first match in its loops and relies on this weakest-first order.
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return Strength(a.measure) < Strength(b.measure); });
        return groups;
    }

    Measure MeasurePlay(const std::vector<int32_t>& cards, const std::vector<int32_t>& hand, const Options& options)
    {
        if (cards.empty())
            return {};
        for (size_t i = 0; i < cards.size(); ++i)
        {
            if (std::find(hand.begin(), hand.end(), cards[i]) == hand.end())
                return {};
            // The hand lookup alone would accept one id given twice and so make a pair from a
            // single card.
            if (std::find(cards.begin() + (std::ptrdiff_t)i + 1, cards.end(), cards[i]) != cards.end())
                return {};
        }
        for (const Group& g : Groups(hand, options))
        {
            if (std::find(g.ids.begin(), g.ids.end(), cards[0]) == g.ids.end())
                continue;
            for (int32_t id : cards)
                if (std::find(g.ids.begin(), g.ids.end(), id) == g.ids.end())
                    return {};  // cards of two groups
            if (IsJoker(cards[0]) && g.ids.size() >= (size_t)kJokerGroupFrom)
            {
                // The rank comes from the jokers held, not those played: with three big and one
                // small in hand, a lone big joker measures rank 16. The bonus counts the played
                // cards alone.
                const bool small = std::any_of(g.ids.begin(), g.ids.end(), [](int32_t id) { return RankOf(id) == kRankSmallJoker; });
                return JokerMeasure(cards, small ? kRankSmallJoker : kRankBigJoker, options);
            }
            return {(int)cards.size(), RankOf(cards[0])};
        }
        return {};
    }

    bool Beats(const Measure& play, const Measure& lead)
    {
        if (play.count <= 0)
            return false;
        if (lead.count == 0)
            return true;
        if (play.count < lead.count)
            return false;
        // From four up, more cards win whatever the rank: five threes beat four twos. Below four
        // they never do, so a pair cannot beat a single.
        if (play.count > lead.count)
            return play.count >= kBombCards;
        return play.rank > lead.rank;
    }

    bool Legal(const std::vector<int32_t>& cards, const std::vector<int32_t>& hand, const Measure& lead, const Options& options)
    {
        if (cards.empty())
            return lead.count > 0;
        const Measure m = MeasurePlay(cards, hand, options);
        if (!Beats(m, lead))
            return false;
        // Bombs are let through before the whole-group test, so four cards of a five-card group
        // may follow even in a room without free beat.
        if (lead.count == 0 || m.count >= kBombCards || SplitAllowed(options))
            return true;
        for (const Group& g : Groups(hand, options))
            if (std::find(g.ids.begin(), g.ids.end(), cards[0]) != g.ids.end())
                return g.ids.size() == cards.size();
        return false;
    }

    std::vector<int32_t> BotPlay(const std::vector<int32_t>& hand, const Measure& lead, int fewestOthers, const Options& options)
    {
        const std::vector<Group> groups = Groups(hand, options);
        if (groups.empty())
            return {};
        if (lead.count == 0)
            return groups.front().ids;
        // The sort puts groups of the lead's size before larger ones, so a group is broken only
        // when no whole one wins. On a single of rank 10, a hand of a single nine and a pair of
        // jacks skips the nine and gives one jack.
        if (lead.count < kBombCards)
            for (const Group& g : groups)
            {
                const int n = (int)g.ids.size();
                if (g.measure.count >= kBombCards || g.measure.rank <= lead.rank)
                    continue;
                if (g.measure.count == lead.count)
                    return g.ids;
                if (n > lead.count && n <= kWholeGroupMost && SplitAllowed(options))
                    return std::vector<int32_t>(g.ids.begin(), g.ids.begin() + lead.count);
            }
        // With two groups or fewer, the bomb leaves at most one group to play.
        const bool bombWorthIt = fewestOthers <= kWholeGroupMost || groups.size() <= 2;
        if (bombWorthIt)
            for (const Group& g : groups)
                if (g.measure.count >= kBombCards && Beats(g.measure, lead))
                    return g.ids;
        return {};
    }

    int TallyDifference(const std::vector<int>& tallies, size_t seat)
    {
        int others = 0;
        for (size_t i = 0; i < tallies.size(); ++i)
            if (i != seat)
                others += tallies[i];
        // Tallies of 2, 1 and 0 give 3, 0 and -3. The differences of all seats add up to zero, as
        // each tally is added and taken off players - 1 times. The seat must be a valid index.
        return ((int)tallies.size() - 1) * tallies[seat] - others;
    }

    int Baseline(const Options& options, int players)
    {
        if (options.room && options.highBaseline && players >= kFewestPlayers && players <= kMostPlayers)
            return kHighBaseline - kHighBaselineStep * (players - kFewestPlayers);
        return kBaseline;
    }

    SettleParts SettleSeat(const std::vector<int>& points, const std::vector<int>& places, const std::vector<int>& tallies, size_t seat,
                           const Options& options)
    {
        SettleParts p;
        p.points = points[seat];
        const int difference = TallyDifference(tallies, seat);
        if (options.room)
        {
            p.place = options.placeBonus ? options.bonusUnit * (places[seat] - kPlaceMiddle) : 0;
            p.tally = options.bonusUnit * difference;
        }
        else
        {
            // Outside a room the place-bonus and unit options are not consulted: places 3, 2 and 1
            // always give 30, 0 and -30.
            p.place = kUnit * places[seat] - kUnit * kPlaceMiddle;
            p.tally = kUnit * difference;
        }
        // The size of points is the player count, so it needs one entry per playing seat. At a
        // three-player coin table, 120 points, first out and tallies 1, 0, 0 give 120 + 30 + 60 -
        // 100 = 110.
        p.total = p.points + p.place + p.tally - Baseline(options, (int)points.size());
        return p;
    }
}
