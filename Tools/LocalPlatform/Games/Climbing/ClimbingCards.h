#pragma once
// [SECTION] The climbing game's cards and rules on the host, written from the game's rules.
//   - Packs: one 54-card pack per player (3..5 players), 54 cards each; pack p holds ids
//     54(p-1)+1 .. 54p. A card's face is id mod 54 (0 read as 54): faces 1..52 are four suits
//     of thirteen (face - 1 mod 13: 0 ace, 1 two, 2..12 three to king), 53 the small and 54 the
//     big joker. Ranks: three to king 3..13, ace 14, two 15, small joker 16, big joker 17.
//   - Card points: a five 5, a ten and a king 10 each (100 a pack); a trick's winner takes its.
//   - Every play is one group of one rank: a single, pair, triple or a bomb of four or more.
//     With four jokers or more in a hand the jokers are one group whatever their kind (its rank
//     16 when it holds a small joker, else 17). With the joker-bomb option (rooms) a joker play
//     of more than three cards gains: more than three of one kind +3, else five or more +2;
//     such a play's rank is 2 unless the keep-rank option is set.
//   - Beat rule: a free lead takes anything; else equal count and higher rank, or a bomb (four
//     or more) of more cards than the lead.
//   - Without the free-beat option a room's follow must be a whole group of the hand (a pair
//     is not taken from a triple); bombs are never split by the bot.
//   - Settlement: place values first out 3, last (the seat left with cards) 1, others 2;
//     tally = the seat's bombs; tally difference = (players - 1) x tally minus the others'.
//     Coin table: S = points + (30 x place - 60) + 30 x tally difference - 100 (zero-sum). A
//     room: place part unit x (place - 2) with the place-bonus option (else 0), tally part
//     unit x tally difference (unit 30, or 50 by option), minus the baseline (100, or with the
//     high-baseline option 130 - 5 x (players - 3)).

#include <stdint.h>

#include <string>
#include <vector>

namespace climbinghost
{
    inline constexpr int kPackCards = 54;
    inline constexpr int kFewestPlayers = 3;
    inline constexpr int kMostPlayers = 5;
    inline constexpr int kHandCards = kPackCards;
    inline constexpr int kSmallJokerFace = 53;
    inline constexpr int kBigJokerFace = 54;
    inline constexpr int kRankThree = 3;
    inline constexpr int kRankTwo = 15;
    inline constexpr int kRankSmallJoker = 16;
    inline constexpr int kRankBigJoker = 17;
    inline constexpr int kRankBoostedJokers = 2;
    inline constexpr int kBombCards = 4;
    inline constexpr int kJokerGroupFrom = 4;  // jokers in hand that make one group

    int FaceOf(int32_t id);
    int RankOf(int32_t id);
    int PointsOf(int32_t id);
    bool IsJoker(int32_t id);

    struct Options
    {
        bool room = false;
        bool jokerBomb = false;
        bool jokerKeepRank = false;
        bool freeBeat = false;
        bool highBaseline = false;
        bool placeBonus = true;
        int bonusUnit = 30;
    };
    // A room's option text: character 7 joker bomb, 8 keep rank, 3 free beat, 0 high
    // baseline, 2 place bonus, 5 unit 50; a text of fewer than nine characters sets none.
    Options RoomOptions(const std::string& text);
    // The seats a room's option text chooses: character 0 '0', '1' or '2' for three, four or
    // five (the room window's player choice); 0 for any other text.
    int RoomSeatChoice(const std::string& text);

    // A play's measure: count (with a joker bonus) and rank; count 0 when the cards are no play.
    struct Measure
    {
        int count = 0;
        int rank = 0;
    };

    // The ids of one hand's groups, weakest first (count x 20 + rank).
    struct Group
    {
        std::vector<int32_t> ids;
        Measure measure;
    };
    std::vector<Group> Groups(const std::vector<int32_t>& hand, const Options& options);

    // The cards as a play from that hand (every id held once), else count 0.
    Measure MeasurePlay(const std::vector<int32_t>& cards, const std::vector<int32_t>& hand, const Options& options);
    bool Beats(const Measure& play, const Measure& lead);
    // A legal play of the hand on the lead (lead count 0: a free lead; an empty play a pass,
    // which a free lead does not allow).
    bool Legal(const std::vector<int32_t>& cards, const std::vector<int32_t>& hand, const Measure& lead, const Options& options);

    // The bot's play: the weakest group on a free lead; else the weakest group of the lead's
    // count that beats it (the first ids of a larger group of at most three); a bomb only when
    // `fewestOthers` (the fewest cards another playing seat holds) is three or less or the
    // hand goes out in two plays; else a pass (empty).
    std::vector<int32_t> BotPlay(const std::vector<int32_t>& hand, const Measure& lead, int fewestOthers, const Options& options);

    int TallyDifference(const std::vector<int>& tallies, size_t seat);
    int Baseline(const Options& options, int players);
    struct SettleParts
    {
        int points = 0, place = 0, tally = 0;
        int total = 0;  // the parts' sum less the baseline
    };
    // One seat's settlement from the round's points, place values and tallies of every seat.
    SettleParts SettleSeat(const std::vector<int>& points, const std::vector<int>& places, const std::vector<int>& tallies, size_t seat,
                           const Options& options);
}
