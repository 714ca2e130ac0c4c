#pragma once
// [SECTION] ShedCardLogic: what a selection of game 1 cards is, whether it may be played,
// and which cards to offer, on rank histograms: 20 decimal digits, the digit at r - 1 the
// number of cards of rank r, the form the server sends each seat's hand in.
//   - Ranks: value 53 -> 18, 54 -> 19, else by value mod 13: 0 -> 13, 1 -> 14, 2 -> 16,
//     3..12 the same. 15 and 17 never occur, so no run joins an ace to a two or a two to a
//     joker. Card lists are decimal values joined by "/".
//   - Digits are read as the character minus '0' (characters below it give a negative
//     value, which counts as no cards); histograms of different lengths never combine.
//   - BuildHistogram skips parts that are not a card value 1..54.
//   - The two-seat variant knows one more hand, three aces (ShedHandType::ThreeAces), which
//     beats everything and is offered first; `twoSeat` switches it on.
//   - The server judges every play: these only drive the controls and the hint.

#include <cstdint>
#include <string>

#include "Game/Common/Records/ShedRecords.h"

namespace game
{
    enum class ShedHandType : uint8_t
    {
        None = 0,
        Single = 1,
        Pair = 2,
        TripleWithTwo = 3,
        Bomb = 4,
        Straight = 5,
        PairRun = 6,
        TripleRun = 7,
        Reserved = 8,  // never produced; only the key-rank and hint rules name it
        ThreeAces = 9,
    };

    // The last play to beat, as the hint reads it from the table state.
    struct ShedLastPlay
    {
        int32_t cardCount;
        int32_t handType;
        int32_t keyRank;
    };

    class ShedCardLogic
    {
    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kHistogramLength = 20;
        static constexpr int32_t kSmallJoker = 53;
        static constexpr int32_t kBigJoker = 54;
        static constexpr int32_t kAceRank = 14;
        static constexpr int32_t kHintMaxPerRank = 4;
        static constexpr char16_t kCardSeparator = u'/';

        static int32_t RankOf(int32_t value);
        static int32_t DigitValue(char16_t ch) { return (int32_t)ch - (int32_t)u'0'; }
        static StringRef EmptyHistogram();
        static StringRef BuildHistogram(StringRef cardsText);
        static int32_t CardCount(StringRef histogram);
        static int32_t FindEdgeRank(StringRef histogram, bool fromTop);
        static int32_t FindRankWithCount(StringRef histogram, int32_t count, bool fromTop, int32_t above);
        static StringRef PlacePattern(int32_t rank, StringRef histogram, StringRef pattern);
        static int32_t LongestRunOf(StringRef histogram, int32_t count);
        static StringRef CombineHistograms(StringRef a, StringRef b, bool subtract);
        static ShedBytes DigitsOnly(ShedBytes bytes, bool keepSlash);
        static int32_t CountParts(StringRef text);
        static ShedHandType ClassifyHand(StringRef histogram, bool twoSeat);
        static StringRef PickAttachments(StringRef hand, StringRef picked, int32_t maxPerRank, int32_t needed);

        // The key rank of a hand of that type; -1 for None (the play keeps its key).
        static int32_t KeyRankOf(ShedHandType type, StringRef histogram);
        // The lowest `length` neighbouring ranks above `above` holding `width` cards each, as
        // a histogram of `width` digits; empty when there is none.
        static StringRef FindRun(StringRef hand, int32_t width, int32_t length, int32_t above);
        // The cards of `hand` that beat `last`, lowest bomb first; empty when none do.
        static StringRef FindBeatingPlay(StringRef hand, const ShedLastPlay& last, bool twoSeat);
        // Whether `mine` (classified from `selection`) may be played over `last`; leading
        // (no last cards), a run of triples short of its attachments leads only as the whole
        // of `hand`.
        static bool IsPlayAllowed(StringRef selection, const ShedLastPlay& mine, const ShedLastPlay& last, StringRef hand, bool twoSeat);
    };
}
