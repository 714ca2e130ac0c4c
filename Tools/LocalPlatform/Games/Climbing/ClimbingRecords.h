#pragma once
// [SECTION] The climbing game's (card game 4) records on the host, written and read by its own
// byte packer: every message both ways is one little-endian record as Base64 text in a table
// message (game code 5004), told apart by its length alone.
//   - Play (112 bytes): seat, count, rank (int32 each), then a 100-byte card text: ids joined
//     by "/", written as the peers write it (a first character whose code is the text's length)
//     while that length is below 47; a longer text goes plain, since the reader keeps a first
//     character of 47 or more as part of the text.
//   - State (808): the latest play, the lead to beat (count 0: a free lead), five 100-byte seat
//     texts (each seat's play in the trick), phase at 724, seat players (int32 x 5) at 728,
//     player count, turn mode, current seat at 748..750, two int32 shown by the view, points
//     (int32 x 5) at 760, then five bytes each of tally, place, finished, cards left and scored.
//   - Card (12): id int32, rank at 7, owner seat at 8, state at 9 (0 in hand, 11 the owner's
//     play on the table, 20 played earlier); the deck (3900) is 325 of them, entry i card id i+1.
//   - Snapshot (4708) = state + deck; settlement (16) = seat and three int32 score parts
//     (points, place, tally); dealer seat (4) = one int32.
//   - A returned state: only its first 112 bytes (the sender's play) are read.

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace climbinghost
{
    inline constexpr int kRecordSeats = 5;
    inline constexpr int kDeckEntries = 325;
    inline constexpr size_t kPlayBytes = 112;
    inline constexpr size_t kCardTextBytes = 100;
    inline constexpr size_t kStateBytes = 808;
    inline constexpr size_t kCardBytes = 12;
    inline constexpr size_t kDeckBytes = kCardBytes * kDeckEntries;
    inline constexpr size_t kSnapshotBytes = kStateBytes + kDeckBytes;
    inline constexpr size_t kSettleBytes = 16;
    inline constexpr size_t kSeatBytes = 4;
    inline constexpr char kCardSeparator = '/';
    // A text's first character below this code is read as its length.
    inline constexpr int kLengthMarkBelow = '/';

    enum Phase : uint8_t
    {
        kPhaseWaiting = 0,
        kPhaseDealing = 1,
        kPhasePlaying = 2,
        kPhaseSettlement = 3,
    };

    enum CardState : uint8_t
    {
        kInHand = 0,
        kOnTable = 11,
        kPlayedEarlier = 20,
    };

    struct Play
    {
        int32_t seat = 0;
        int32_t count = 0;
        int32_t rank = 0;
        std::vector<int32_t> cards;
    };

    struct Card
    {
        int32_t id = 0;
        uint8_t rank = 0;
        uint8_t seat = 0;
        uint8_t state = kInHand;
    };

    struct State
    {
        Play play, lead;
        std::array<std::vector<int32_t>, kRecordSeats> seatTexts{};
        uint8_t phase = kPhaseWaiting;
        std::array<int32_t, kRecordSeats> seatPlayers{-1, -1, -1, -1, -1};
        uint8_t playerCount = 0;
        uint8_t turnMode = 0;
        uint8_t currentSeat = 0;
        int32_t tableInfo1 = 0, tableInfo2 = 0;
        std::array<int32_t, kRecordSeats> points{};
        std::array<uint8_t, kRecordSeats> tally{}, place{}, finished{}, cardsLeft{}, scored{};
    };

    using Deck = std::array<Card, kDeckEntries>;

    struct Settle
    {
        int32_t seat = 0;
        int32_t points = 0;
        int32_t place = 0;
        int32_t tally = 0;
    };

    std::string JoinCards(const std::vector<int32_t>& ids);
    // False for anything but decimal ids joined by single separators (an empty text is none).
    bool SplitCards(const std::string& text, std::vector<int32_t>* ids);
    // A card text as the peers write it, and back (a text without a length mark is plain).
    std::string PackCardText(const std::string& text);
    std::string UnpackCardText(const std::string& text);

    std::vector<uint8_t> WritePlay(const Play& play);
    std::vector<uint8_t> WriteState(const State& state);
    std::vector<uint8_t> WriteDeck(const Deck& deck);
    std::vector<uint8_t> WriteSnapshot(const State& state, const Deck& deck);
    std::vector<uint8_t> WriteSettle(const Settle& settle);
    std::vector<uint8_t> WriteSeat(int32_t seat);

    // The sender's play of a returned state (its first 112 bytes): false when the bytes are
    // not a state, or the card text is not its length character and that many characters of ids.
    bool ReadSentPlay(const std::vector<uint8_t>& bytes, Play* play);
    bool ReadSettle(const std::vector<uint8_t>& bytes, Settle* settle);

    std::string EncodeText(const std::vector<uint8_t>& bytes);
    bool DecodeText(const std::string& text, std::vector<uint8_t>* bytes);
}
