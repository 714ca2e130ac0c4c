#pragma once
// [SECTION] The 136 tiles on the host and what makes a winning hand. A tile is its code, one
// byte: number suits 11-19, 21-29, 31-39 (suit x 10 + number), winds 71-74, dragons 77-79;
// four of each. Wild tiles stand for any tile in a win, never in a claimed meld.
//   - A win: four melds (sequences of one number suit, triplets) and a pair, counting the
//     melds already laid, or seven pairs of a concealed hand.
//   - The follower of a tile wraps in its group (19 -> 11, 74 -> 71, 79 -> 77).
#include <stddef.h>
#include <stdint.h>

#include <array>
#include <vector>

namespace mj136host
{
    inline constexpr int kTileKinds = 34;
    inline constexpr int kCopies = 4;
    inline constexpr int kWallTiles = kTileKinds * kCopies;
    inline constexpr uint8_t kNoTile = 255;
    inline constexpr int kSuitFactor = 10;  // a number tile's code: suit x 10 + number
    inline constexpr int kNumberSuits = 3;
    inline constexpr int kLowestNumber = 1, kHighestNumber = 9;

    using Tiles = std::vector<uint8_t>;
    using Counts = std::array<int, kTileKinds>;

    bool IsTile(int code);
    int TileIndex(uint8_t code);  // 0..33, -1 for no tile
    uint8_t TileAt(int index);
    bool IsNumber(uint8_t code);
    int SuitOf(uint8_t code);    // 1..3 for number tiles, 0 for honours
    int NumberOf(uint8_t code);  // 1..9 for number tiles, 0 for honours
    uint8_t Follower(uint8_t code);
    // The 136 tiles in code order.
    Tiles AllTiles();
    Counts CountOf(const Tiles& tiles);

    // `hand` is the concealed tiles with the winning tile; `laidMelds` the melds already laid;
    // `wilds` counts the wild tiles among `hand` (already taken out of it).
    bool IsWin(const Counts& hand, int wilds, int laidMelds);
    bool IsSevenPairs(const Counts& hand, int wilds, int laidMelds);
    // True when every tile of the hand and the melds is of one number suit (wilds aside).
    bool IsOneSuit(const Tiles& tiles);

    // The tally of a tile code over the four seats' tiles (hand and melds): each tile of the
    // code weighs 2, each of its follower 1; a seat at 5 or more is heavy (its count c becomes
    // c x (c - 3)); a seat alone with a positive count doubles it; each seat's total is four
    // times its count less the sum of the counts, so the totals sum to zero.
    struct Tally
    {
        std::array<int64_t, 4> counts{};
        std::array<int64_t, 4> excess{};
        std::array<int64_t, 4> totals{};
        int singleHolder = -1;  // the seat index 0-3, -1 for none
    };
    Tally TallyOf(const std::array<Tiles, 4>& seats, uint8_t code);
}
