/*
 * Sorts cards, given as kind numbers, into groups and strengths and answers a trick's questions
 * from them: what shape a lead has, whether a follow is allowed and which play wins. The shape
 * functions turn the kinds into a count per kind and take runs out of those counts, so a card
 * serves one part at most. FollowFaultOf and Beats both reduce the lead with ShapeOf, fit other
 * cards to it with Match and compare the results. No state is kept between calls; the trump suit
 * comes in as an argument.
 */
#include "Tools/LocalPlatform/Games/TwoDeck/TwoDeckCards.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace twodeckhost
{
    namespace
    {
        constexpr int kAceFace = 1;
        constexpr int kTwoFace = 2;
        constexpr int kFiveFace = 5;
        constexpr int kTenFace = 10;
        constexpr int kKingFace = 13;
        constexpr int kAceStrength = 14;
        constexpr int kOtherTwoStrength = 15;
        constexpr int kTrumpTwoStrength = 16;
        constexpr int kSmallJokerStrength = 17;
        constexpr int kBigJokerStrength = 18;
        constexpr int kFivePoints = 5;
        constexpr int kTenPoints = 10;
        constexpr int kPairSize = 2;
        // Groups searched strongest first, so parts of equal form come trumps first.
        constexpr std::array<int, 5> kGroupsStrongestFirst = {kTrumpGroup, 4, 3, 2, 1};

        using Counts = std::array<int, kKinds>;

        // Numbers outside 0..53 are dropped without a sign, so Holds has to test the range of the
        // chosen kinds itself.
        Counts CountsOf(const std::vector<int>& kinds)
        {
            Counts counts{};
            for (int k : kinds)
                if (k >= 0 && k < kKinds)
                    ++counts[(size_t)k];
            return counts;
        }

        // The strongest run in the counts, across the groups.
        std::vector<int> RunIn(const Counts& counts, int group, int run, int size, int trumpSuit, bool weakest)
        {
            // The kinds of the group at each strength that have `size` cards.
            constexpr int kStrengths = kBigJokerStrength + 1;
            // One kind per strength, -1 where the group has none with enough copies; a run is a
            // stretch without -1. In trumps it can go from the ace (14) through another suit's 2
            // (15) and the trump suit's 2 (16) to the jokers.
            std::array<int, kStrengths> at;
            at.fill(-1);
            for (int k = 0; k < kKinds; ++k)
                if (counts[(size_t)k] >= size && GroupOf(k, trumpSuit) == group)
                {
                    const int s = StrengthOf(k, trumpSuit);
                    // Of two kinds at one strength (2s of two plain suits) the higher suit.
                    if (at[(size_t)s] < 0 || SuitOf(k) > SuitOf(at[(size_t)s]))
                        at[(size_t)s] = k;
                }
            // Each step tries one window of `run` strengths. With run 2 its top goes 18, 17, ... 1
            // for the strongest and 1, 2, ... 18 for the weakest; the bound keeps the window's
            // lowest strength at 0 or above.
            for (int k = 0; k + run <= kStrengths; ++k)
            {
                const int top = weakest ? k + run - 1 : kStrengths - 1 - k;
                std::vector<int> kinds;
                for (int s = top; s > top - run && at[(size_t)s] >= 0; --s)
                    kinds.push_back(at[(size_t)s]);
                if ((int)kinds.size() == run)
                    return kinds;
            }
            return {};
        }

        std::vector<int> StrongestRunIn(const Counts& counts, int group, int run, int size, int trumpSuit)
        {
            return RunIn(counts, group, run, size, trumpSuit, false);
        }

        // Takes the strongest run of the form out of the counts, from any group.
        bool TakeRun(Counts& counts, int run, int size, int trumpSuit, Part* part, std::vector<int>* taken)
        {
            // The first group that holds the form ends the search, whatever the strengths in later
            // groups. When none has it, counts, part and taken stay as they were.
            for (int group : kGroupsStrongestFirst)
            {
                const std::vector<int> kinds = StrongestRunIn(counts, group, run, size, trumpSuit);
                if (kinds.empty())
                    continue;
                part->top = kinds.front();
                part->run = run;
                part->size = size;
                taken->clear();
                for (int k : kinds)
                    for (int c = 0; c < size; ++c)
                    {
                        --counts[(size_t)k];
                        taken->push_back(k);
                    }
                return true;
            }
            return false;
        }

        // A shape's worth when a follow is measured against what the hand could give:
        // pairs before singles, longer runs first, then how many parts.
        std::vector<std::pair<int, int>> Worth(const std::vector<Part>& parts)
        {
            std::vector<std::pair<int, int>> worth;
            for (const Part& p : parts)
                worth.push_back({p.size, p.run});
            // Sorted downwards, so comparing two results looks at the best part first: a run of
            // two pairs is above two separate pairs, and a pair with a single is above three
            // singles.
            std::sort(worth.rbegin(), worth.rend());
            return worth;
        }
    }

    int SuitOf(int kind) { return kind >= kSmallJokerKind ? kJokerSuit : kind / kFacesPerSuit + 1; }

    int FaceOf(int kind)
    {
        if (kind == kSmallJokerKind)
            return kSmallJokerFace;
        if (kind == kBigJokerKind)
            return kBigJokerFace;
        return kind % kFacesPerSuit + 1;
    }

    // The inverse of SuitOf and FaceOf: suit 2 with face 5 gives 13 + 5 - 1 = 17. A joker needs
    // both its suit 5 and its own face.
    int KindOf(int suit, int face)
    {
        if (suit == kJokerSuit)
            return face == kSmallJokerFace ? kSmallJokerKind : face == kBigJokerFace ? kBigJokerKind : -1;
        if (suit < 1 || suit > kSuits || face < 1 || face > kFacesPerSuit)
            return -1;
        return (suit - 1) * kFacesPerSuit + face - 1;
    }

    int GroupOf(int kind, int trumpSuit)
    {
        // Jokers and 2s are trumps under kNoTrump too; no card has suit 0, so nothing else is
        // then.
        if (kind >= kSmallJokerKind || FaceOf(kind) == kTwoFace || SuitOf(kind) == trumpSuit)
            return kTrumpGroup;
        return SuitOf(kind);
    }

    // Comparable inside one group only: a plain ace and a trump ace both give 14.
    int StrengthOf(int kind, int trumpSuit)
    {
        if (kind == kBigJokerKind)
            return kBigJokerStrength;
        if (kind == kSmallJokerKind)
            return kSmallJokerStrength;
        const int face = FaceOf(kind);
        if (face == kTwoFace)
            return SuitOf(kind) == trumpSuit ? kTrumpTwoStrength : kOtherTwoStrength;
        return face == kAceFace ? kAceStrength : face;
    }

    int PointsOf(int kind)
    {
        if (kind >= kSmallJokerKind)
            return 0;
        const int face = FaceOf(kind);
        return face == kFiveFace ? kFivePoints : face == kTenFace || face == kKingFace ? kTenPoints : 0;
    }

    int PointsOf(const std::vector<int>& kinds)
    {
        int points = 0;
        for (int k : kinds)
            points += PointsOf(k);
        return points;
    }

    std::vector<int> StrongestRun(const std::vector<int>& kinds, int group, int run, int size, int trumpSuit)
    {
        return StrongestRunIn(CountsOf(kinds), group, run, size, trumpSuit);
    }

    Shape ShapeOf(const std::vector<int>& kinds, int trumpSuit)
    {
        Counts counts = CountsOf(kinds);
        Shape shape;
        Part part;
        std::vector<int> taken;
        // No run of pairs is longer than half the cards, so the search starts there. Pairs of 5, 6
        // and 8 in one plain suit with a single 10 are 7 cards: run 3 fails, run 2 takes 6-5, run
        // 1 takes the 8s and the 10 is left for the singles.
        for (int run = (int)kinds.size() / kPairSize; run >= 1; --run)
            while (TakeRun(counts, run, kPairSize, trumpSuit, &part, &taken))
            {
                shape.parts.push_back(part);
                shape.taken.push_back(taken);
            }
        while (TakeRun(counts, 1, 1, trumpSuit, &part, &taken))
        {
            shape.parts.push_back(part);
            shape.taken.push_back(taken);
        }
        return shape;
    }

    Shape Match(const std::vector<int>& kinds, const std::vector<Part>& lead, int trumpSuit)
    {
        Counts counts = CountsOf(kinds);
        std::vector<Part> wanted = lead;
        Shape shape;
        Part part;
        std::vector<int> taken;
        // `i` moves on when a part is found or given up; a shortened run is tried again in place.
        // For a lead of three pairs in a row and a set with pairs of 10, 9 and 6, run 3 becomes 2
        // and 1, which take 10-9 and then the 6s.
        for (size_t i = 0; i < wanted.size();)
        {
            if (TakeRun(counts, wanted[i].run, wanted[i].size, trumpSuit, &part, &taken))
            {
                shape.parts.push_back(part);
                shape.taken.push_back(taken);
                ++i;
            }
            else if (wanted[i].run > 1)
            {
                --wanted[i].run;
                // Splitting keeps the total of the runs, so the loop ends. A pair that is not held
                // is not sought as two singles; it is simply absent from the result.
                Part missing = wanted[i];
                missing.run = 1;
                wanted.push_back(missing);
            }
            else
                ++i;
        }
        return shape;
    }

    std::vector<int> TakeForm(const std::vector<int>& kinds, const std::vector<Part>& form, int trumpSuit, bool weakest)
    {
        Counts counts = CountsOf(kinds);
        std::vector<int> taken;
        for (const Part& part : form)
        {
            std::vector<int> best;
            // Unlike TakeRun this compares the groups by strength, and on a tie the group searched
            // first stays. A run that is not held is not shortened, so the result can have fewer
            // cards than the form asks for.
            for (int group : kGroupsStrongestFirst)
            {
                const std::vector<int> run = RunIn(counts, group, part.run, part.size, trumpSuit, weakest);
                if (run.empty())
                    continue;
                const bool better = best.empty() || (weakest ? StrengthOf(run.front(), trumpSuit) < StrengthOf(best.front(), trumpSuit)
                                                             : StrengthOf(run.front(), trumpSuit) > StrengthOf(best.front(), trumpSuit));
                if (better)
                    best = run;
            }
            for (int k : best)
                for (int c = 0; c < part.size; ++c)
                {
                    --counts[(size_t)k];
                    taken.push_back(k);
                }
        }
        return taken;
    }

    bool SameForm(const std::vector<Part>& a, const std::vector<Part>& b) { return Worth(a) == Worth(b); }

    bool OneGroup(const std::vector<int>& kinds, int trumpSuit)
    {
        for (int k : kinds)
            if (GroupOf(k, trumpSuit) != GroupOf(kinds.front(), trumpSuit))
                return false;
        return !kinds.empty();
    }

    bool Holds(const std::vector<int>& hand, const std::vector<int>& chosen)
    {
        Counts have = CountsOf(hand);
        for (int k : chosen)
        {
            // The range test must come before the index. Copies are used up one by one, so
            // choosing a kind twice needs two in the hand.
            if (k < 0 || k >= kKinds || have[(size_t)k] == 0)
                return false;
            --have[(size_t)k];
        }
        return true;
    }

    // Reports the first rule that fails: count, group, then shape. It does not check that the hand
    // has the chosen cards; Refusal calls Holds first.
    int FollowFaultOf(const std::vector<int>& hand, const std::vector<int>& chosen, const std::vector<int>& lead, int trumpSuit)
    {
        if (chosen.size() != lead.size() || lead.empty())
            return kWrongCount;
        const int group = GroupOf(lead.front(), trumpSuit);
        std::vector<int> ledInHand;
        for (int k : hand)
            if (GroupOf(k, trumpSuit) == group)
                ledInHand.push_back(k);
        size_t ledChosen = 0;
        for (int k : chosen)
            ledChosen += GroupOf(k, trumpSuit) == group ? 1 : 0;
        // With 3 cards of the led group against a lead of 4, all 3 must be played; with 5 in the
        // hand, 4 must.
        if (ledChosen < std::min(ledInHand.size(), chosen.size()))
            return kSkipsLedGroup;
        if (ledChosen < chosen.size())
            return kFollowOk;  // every card of the group is in the follow; the rest is free
        const std::vector<Part> shape = ShapeOf(lead, trumpSuit).parts;
        const std::vector<Part> given = Match(chosen, shape, trumpSuit).parts;
        if (SameForm(given, shape))
            return kFollowOk;
        const std::vector<Part> best = Match(ledInHand, shape, trumpSuit).parts;
        // Against a led pair, two different cards give no part at all. That is refused when the
        // hand has a pair in the group and allowed when it has none, as both sides are then empty.
        return Worth(given) < Worth(best) ? kBreaksShape : kFollowOk;
    }

    bool Beats(const std::vector<int>& play, const std::vector<int>& best, const std::vector<int>& lead, int trumpSuit)
    {
        if (play.size() != lead.size() || !OneGroup(play, trumpSuit) || !OneGroup(best, trumpSuit))
            return false;
        const int ledGroup = GroupOf(lead.front(), trumpSuit);
        const int group = GroupOf(play.front(), trumpSuit);
        if (group != ledGroup && group != kTrumpGroup)
            return false;
        const std::vector<Part> shape = ShapeOf(lead, trumpSuit).parts;
        const Shape mine = Match(play, shape, trumpSuit);
        if (!SameForm(mine.parts, shape))
            return false;
        const Shape theirs = Match(best, shape, trumpSuit);
        if (theirs.parts.empty())
            return true;
        // The first number is 1 for trumps over a plain lead, so a pair of trump 3s (1, 3)
        // outranks a pair of plain aces (0, 14). The second looks at the first part alone.
        auto rank = [&](const Shape& s, int g) {
            return std::make_tuple(g == kTrumpGroup && ledGroup != kTrumpGroup ? 1 : 0, StrengthOf(s.parts.front().top, trumpSuit));
        };
        return rank(mine, group) > rank(theirs, GroupOf(best.front(), trumpSuit));
    }

    void SortStrongestFirst(std::vector<int>& kinds, int trumpSuit)
    {
        // The suit separates the 2s of different plain suits, which share strength 15, so the two
        // copies of a kind end up side by side.
        std::sort(kinds.begin(), kinds.end(), [trumpSuit](int a, int b) {
            return std::make_tuple(GroupOf(a, trumpSuit), StrengthOf(a, trumpSuit), SuitOf(a)) >
                   std::make_tuple(GroupOf(b, trumpSuit), StrengthOf(b, trumpSuit), SuitOf(b));
        });
    }
}
