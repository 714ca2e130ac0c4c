#pragma once
// [SECTION] The two-deck table's cards on the host: two packs of 54, the play groups and
// strengths once a trump suit stands, the shape of a set of cards (its parts: runs of pairs,
// pairs, singles), the follow rule and the trick's winner. Written from the game's rules.
//   - A card kind is 0..53: kind / 13 + 1 the suit (1-4), kind % 13 + 1 the face (1 the ace,
//     13 the king); 52 the small joker, 53 the big joker. The two packs hold each kind twice.
//   - Trumps (group 6): both jokers, every 2 and the trump suit's cards. Strength inside a
//     group: 3..13 by face, the ace 14, a 2 of another suit 15, the trump suit's 2 16, the
//     small joker 17, the big joker 18. With no trump suit yet only jokers and 2s are trumps.
//   - A part is `run` consecutive strengths of one group with `size` identical cards each
//     (size 2: pairs; a run of one pair is a pair). A set's shape takes the longest runs of
//     pairs first, then pairs, then singles; parts are ordered longest run first, pairs before
//     singles, stronger first.
//   - Matching a set against a lead's shape takes the lead's parts in order, each the
//     strongest run of its kind the set holds; a run the set does not hold is tried one pair
//     shorter with the missing pair sought on its own after the rest.
//   - A follow: the lead's count; as many cards of the led group as the hand holds (up to the
//     count); when it is all of the led group, as much of the lead's shape as the hand's cards
//     of that group give. A lead: cards of one group; a lead of several parts only when no
//     other seat holds a stronger run of any part's kind in that group.
//   - A play takes the trick from the best so far when it has the lead's whole shape, all of
//     the led group or, over a plain lead, all trumps, and its first part is stronger (a trump
//     play over a plain one); equal strength keeps the earlier play.
//   - Points: a five 5, a ten and a king 10 each (200 in the two packs).

#include <stdint.h>

#include <vector>

namespace twodeckhost
{
    inline constexpr int kKinds = 54;
    inline constexpr int kPackCards = 2 * kKinds;
    inline constexpr int kSmallJokerKind = 52;
    inline constexpr int kBigJokerKind = 53;
    inline constexpr int kJokerSuit = 5;
    inline constexpr int kSmallJokerFace = 92;
    inline constexpr int kBigJokerFace = 93;
    inline constexpr int kTrumpGroup = 6;
    inline constexpr int kNoTrump = 0;  // the trump suit before the declarer names one
    inline constexpr int kSuits = 4;
    inline constexpr int kFacesPerSuit = 13;

    int SuitOf(int kind);
    int FaceOf(int kind);
    // The kind of a suit and face as the records carry them; -1 for no card.
    int KindOf(int suit, int face);
    int GroupOf(int kind, int trumpSuit);
    int StrengthOf(int kind, int trumpSuit);
    int PointsOf(int kind);
    int PointsOf(const std::vector<int>& kinds);

    struct Part
    {
        int top = 0;   // the kind of the part's strongest card
        int run = 1;   // consecutive strengths
        int size = 1;  // identical cards at each strength
        bool operator==(const Part&) const = default;
    };

    // The cards of a set grouped into parts; `taken` holds the kinds each part took.
    struct Shape
    {
        std::vector<Part> parts;
        std::vector<std::vector<int>> taken;
    };

    // The set's own shape (a lead's).
    Shape ShapeOf(const std::vector<int>& kinds, int trumpSuit);
    // As much of `lead`'s shape as the set holds, strongest runs first.
    Shape Match(const std::vector<int>& kinds, const std::vector<Part>& lead, int trumpSuit);
    // The same run and size part for part, in any order (cards are not compared).
    bool SameForm(const std::vector<Part>& a, const std::vector<Part>& b);
    // The strongest run of `run` strengths of `size` identical cards of the group in the set,
    // the kinds from the strongest down; empty when the set holds none.
    std::vector<int> StrongestRun(const std::vector<int>& kinds, int group, int run, int size, int trumpSuit);

    // The cards of each part of `form` in turn, each the weakest (or strongest) run of its kind
    // left in the set; a part the set does not hold is left out.
    std::vector<int> TakeForm(const std::vector<int>& kinds, const std::vector<Part>& form, int trumpSuit, bool weakest);

    bool OneGroup(const std::vector<int>& kinds, int trumpSuit);
    // Every kind of `chosen` is in `hand` as often as chosen.
    bool Holds(const std::vector<int>& hand, const std::vector<int>& chosen);
    // Why the follow is refused: an index of FollowFault, kFollowOk when it may be played.
    enum FollowFault : int
    {
        kFollowOk = -1,
        kWrongCount = 0,
        kSkipsLedGroup = 1,
        kBreaksShape = 2,
    };
    int FollowFaultOf(const std::vector<int>& hand, const std::vector<int>& chosen, const std::vector<int>& lead, int trumpSuit);

    // True when `play` takes the trick from `best` (both answers to `lead`).
    bool Beats(const std::vector<int>& play, const std::vector<int>& best, const std::vector<int>& lead, int trumpSuit);

    // Strongest first (group, then strength, then suit): the order hands are shown in.
    void SortStrongestFirst(std::vector<int>& kinds, int trumpSuit);
}
