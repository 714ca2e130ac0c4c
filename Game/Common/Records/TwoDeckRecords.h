/*
 * Builds the table record up from nested fixed-size records: cards form card lists, card lists
 * form seats, and these join pattern parts and plain numbers in TableRecord. Each FIXED_LAYOUT
 * lists a record's members in byte order, giving arrays held by reference a fixed element count.
 * The assertions at the end pin the resulting sizes and the table's offsets, so a change that
 * moves one of them stops the build instead of altering the message.
 */
#pragma once
// [SECTION] The fixed-layout records of the two-deck (108-card) game (managed namespace
// "TwoDeck"). TableRecord (8296 bytes) is the one the game sends and receives, Base64-coded
// in a 5004 table message; every list in it is a CardList (108 cards of 4 bytes and a
// count). The catalogue's Mahjong108* names stay as aliases; the records only the catalogue
// names (fields named by their offset) have no receiving case. Layout rules: FixedLayout.h.

#include "Game/Common/Records/CardGameRecords.h"

namespace game::twodeck
{
    // One card: suit 1-4 (5 joker, 0 the empty card), face 1-13 (jokers 92 small, 93 big),
    // play group 1-4 or 6 for every trump, and the strength inside the group.
    struct Card
    {
        QUORAX_STRUCT(Card, "TwoDeck", "Card")
        uint8_t suit;
        uint8_t face;
        uint8_t group;
        // Signed, unlike the other three bytes, so the strength ranges from -128 to 127.
        int8_t order;
        FIXED_LAYOUT(Card, FIXED_VALUE(suit), FIXED_VALUE(face), FIXED_VALUE(group), FIXED_VALUE(order))
    };

    // 108 cards, the valid ones at the front.
    struct CardList
    {
        QUORAX_STRUCT(CardList, "TwoDeck", "CardList")
        static constexpr int32_t kCapacity = 108;
        // Held by reference, so copies of a CardList made by plain assignment may refer to one
        // array. In the layout it is always 108 entries long, whatever count says: 108 * 4 + 4
        // bytes of count = 436.
        Ref<Array<Card>> cards;
        // The number of valid cards at the front, from 0 to kCapacity; entries from this index on
        // still take their place in the record.
        int32_t count;
        // Gives a list with its array allocated and a count of 0; a CardList that is only
        // value-initialised has no array to index.
        static CardList Create();
        FIXED_LAYOUT(CardList, FIXED_RECORDS(cards, kCapacity), FIXED_VALUE(count))
    };

    // One seat's two card lists with a number between them. The hand fills bytes 0-435 and
    // seatValue 436-439, so played starts at 440 and the record ends at 440 + 436 = 876.
    struct SeatCards
    {
        QUORAX_STRUCT(SeatCards, "TwoDeck", "SeatCards")
        CardList hand;
        int32_t seatValue;
        CardList played;
        FIXED_LAYOUT(SeatCards, FIXED_RECORD(hand), FIXED_VALUE(seatValue), FIXED_RECORD(played))
    };

    // A part of a lead: its highest card, how many consecutive groups, identical cards per group.
    struct PatternPart
    {
        QUORAX_STRUCT(PatternPart, "TwoDeck", "PatternPart")
        Card card;
        // Three consecutive pairs, for instance, have runLength 3 and groupSize 2, six cards in
        // all, with card holding the highest of them.
        int16_t runLength;
        int16_t groupSize;
        FIXED_LAYOUT(PatternPart, FIXED_RECORD(card), FIXED_VALUE(runLength), FIXED_VALUE(groupSize))
    };

    // The parts that make up one lead, laid out like a CardList with a larger capacity: 200 parts
    // of 8 bytes and a 4-byte count give 1604.
    struct PatternList
    {
        QUORAX_STRUCT(PatternList, "TwoDeck", "PatternList")
        static constexpr int32_t kCapacity = 200;
        Ref<Array<PatternPart>> parts;
        int32_t count;
        FIXED_LAYOUT(PatternList, FIXED_RECORDS(parts, kCapacity), FIXED_VALUE(count))
    };

    // The whole table state, both ways: seats 1-4, per-seat arrays indexed by seat - 1.
    // Bytes 2501-2503 are padding and travel as zeros.
    struct TableRecord
    {
        QUORAX_STRUCT(TableRecord, "TwoDeck", "TableRecord")
        static constexpr int32_t kSeatCount = 4;
        int32_t recordValue;
        int32_t actorSeat;
        CardList actorCards;
        int32_t trickWinnerSeat;
        CardList trickWinnerCards;
        // Starts at 884 and takes 1604 bytes, which puts the single-byte fields at 2488.
        PatternList leadPattern;
        // Thirteen single bytes at offsets 2488 to 2500. The next int32_t needs a multiple of 4,
        // so it starts at 2504; adding a byte field here uses up padding at first and then shifts
        // everything behind it.
        uint8_t playerCount, ruleFlag, ruleFlag2, reserved1, bid, trumpSuit, declarerSeat, recordType, turnSeat, firstBidSeat,
            reserved2, leadGroup, leadCount;
        int32_t recordValue2;
        int32_t attackerPoints;
        Ref<Array<int32_t>> bids;
        // Four seats of 876 bytes take 3504, so they run from 2528 up to the kitty at 6032.
        Ref<Array<SeatCards>> seats;
        CardList kitty;
        Ref<Array<int32_t>> seatValuesA, seatValuesB, seatValuesC;
        // Four lists of 436 bytes take 1744, from 6516 to 8260.
        Ref<Array<CardList>> seatLists;
        int32_t recordValue3;
        Ref<Array<int32_t>> seatValuesD, bidLimits;
        // Offsets follow the order of this list, so it has to agree with the sender and receiver
        // of the message. Inserting, dropping or swapping an entry moves the fields after it.
        FIXED_LAYOUT(TableRecord, FIXED_VALUE(recordValue), FIXED_VALUE(actorSeat), FIXED_RECORD(actorCards), FIXED_VALUE(trickWinnerSeat),
                     FIXED_RECORD(trickWinnerCards), FIXED_RECORD(leadPattern), FIXED_VALUE(playerCount), FIXED_VALUE(ruleFlag),
                     FIXED_VALUE(ruleFlag2), FIXED_VALUE(reserved1), FIXED_VALUE(bid), FIXED_VALUE(trumpSuit), FIXED_VALUE(declarerSeat),
                     FIXED_VALUE(recordType), FIXED_VALUE(turnSeat), FIXED_VALUE(firstBidSeat), FIXED_VALUE(reserved2),
                     FIXED_VALUE(leadGroup), FIXED_VALUE(leadCount), FIXED_VALUE(recordValue2), FIXED_VALUE(attackerPoints),
                     FIXED_ARRAY(bids, kSeatCount), FIXED_RECORDS(seats, kSeatCount), FIXED_RECORD(kitty),
                     FIXED_ARRAY(seatValuesA, kSeatCount), FIXED_ARRAY(seatValuesB, kSeatCount), FIXED_ARRAY(seatValuesC, kSeatCount),
                     FIXED_RECORDS(seatLists, kSeatCount), FIXED_VALUE(recordValue3), FIXED_ARRAY(seatValuesD, kSeatCount),
                     FIXED_ARRAY(bidLimits, kSeatCount))
    };
}

namespace game
{
    // The catalogue's names of the same records.
    using Mahjong108TileList = twodeck::CardList;
    using Mahjong108TilePair = twodeck::SeatCards;
    using Mahjong108Record1604 = twodeck::PatternList;
    using Mahjong108Record8296 = twodeck::TableRecord;

    // A whole table record followed by one more card list: 8296 + 436 = 8732.
    struct Mahjong108Record8732
    {
        QUORAX_STRUCT(Mahjong108Record8732, "", "Mahjong108Record8732")
        Mahjong108Record8296 v0;
        Mahjong108TileList v8296;
        FIXED_LAYOUT(Mahjong108Record8732, FIXED_RECORD(v0), FIXED_RECORD(v8296))
    };

    // A 4-byte number in front of a card list, 4 + 436 = 440.
    struct Mahjong108Record440
    {
        QUORAX_STRUCT(Mahjong108Record440, "", "Mahjong108Record440")
        int32_t v0;
        Mahjong108TileList v4;
        FIXED_LAYOUT(Mahjong108Record440, FIXED_VALUE(v0), FIXED_RECORD(v4))
    };

    // Wraps a single card list and adds no bytes to it.
    struct Mahjong108Record436
    {
        QUORAX_STRUCT(Mahjong108Record436, "", "Mahjong108Record436")
        Mahjong108TileList v0;
        FIXED_LAYOUT(Mahjong108Record436, FIXED_RECORD(v0))
    };

    struct Mahjong108Record7924
    {
        QUORAX_STRUCT(Mahjong108Record7924, "", "Mahjong108Record7924")
        int32_t v0, v4;
        // One byte in memory but four in the layout, which is why the next field is at 12 and not
        // at 9.
        bool v8;
        Mahjong108TileList v12;
        // Eight entries of 876 bytes, twice the seat count of TableRecord: 448 + 7008 = 7456.
        Ref<Array<Mahjong108TilePair>> v448;
        Mahjong108TileList v7456;
        // Eight numbers of 4 bytes, from 7892 to the end at 7924.
        int32_t v7892, v7896, v7900, v7904, v7908, v7912, v7916, v7920;
        FIXED_LAYOUT(Mahjong108Record7924, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_BOOL32(v8), FIXED_RECORD(v12), FIXED_RECORDS(v448, 8),
                     FIXED_RECORD(v7456), FIXED_VALUE(v7892), FIXED_VALUE(v7896), FIXED_VALUE(v7900), FIXED_VALUE(v7904),
                     FIXED_VALUE(v7908), FIXED_VALUE(v7912), FIXED_VALUE(v7916), FIXED_VALUE(v7920))
    };

    // The sizes are checked from the smallest record upwards, so the first failing line points at
    // the record that changed rather than at one that contains it.
    static_assert(records::LayoutOf<twodeck::Card>::kSize == 4);
    static_assert(records::LayoutOf<twodeck::CardList>::kSize == 436);
    static_assert(records::LayoutOf<twodeck::SeatCards>::kSize == 876);
    static_assert(records::LayoutOf<twodeck::SeatCards>::OffsetOf("played") == 440);
    static_assert(records::LayoutOf<twodeck::PatternPart>::kSize == 8);
    static_assert(records::LayoutOf<twodeck::PatternList>::kSize == 1604);
    namespace twodeck_layout
    {
        using L = records::LayoutOf<twodeck::TableRecord>;
        static_assert(L::kSize == 8296);
        static_assert(L::OffsetOf("actorSeat") == 4 && L::OffsetOf("actorCards") == 8 && L::OffsetOf("trickWinnerSeat") == 444);
        static_assert(L::OffsetOf("trickWinnerCards") == 448 && L::OffsetOf("leadPattern") == 884);
        static_assert(L::OffsetOf("playerCount") == 2488 && L::OffsetOf("ruleFlag") == 2489 && L::OffsetOf("ruleFlag2") == 2490);
        static_assert(L::OffsetOf("reserved1") == 2491 && L::OffsetOf("bid") == 2492 && L::OffsetOf("trumpSuit") == 2493);
        static_assert(L::OffsetOf("declarerSeat") == 2494 && L::OffsetOf("recordType") == 2495 && L::OffsetOf("turnSeat") == 2496);
        static_assert(L::OffsetOf("firstBidSeat") == 2497 && L::OffsetOf("reserved2") == 2498 && L::OffsetOf("leadGroup") == 2499);
        // The step from 2500 to 2504 is the padding after the last byte field.
        static_assert(L::OffsetOf("leadCount") == 2500 && L::OffsetOf("recordValue2") == 2504 && L::OffsetOf("attackerPoints") == 2508);
        static_assert(L::OffsetOf("bids") == 2512 && L::OffsetOf("seats") == 2528 && L::OffsetOf("kitty") == 6032);
        static_assert(L::OffsetOf("seatValuesA") == 6468 && L::OffsetOf("seatValuesB") == 6484 && L::OffsetOf("seatValuesC") == 6500);
        static_assert(L::OffsetOf("seatLists") == 6516 && L::OffsetOf("recordValue3") == 8260 && L::OffsetOf("seatValuesD") == 8264);
        static_assert(L::OffsetOf("bidLimits") == 8280);
    }
    static_assert(records::LayoutOf<Mahjong108Record8732>::kSize == 8732);
    static_assert(records::LayoutOf<Mahjong108Record440>::kSize == 440);
    static_assert(records::LayoutOf<Mahjong108Record436>::kSize == 436);
    // Confirms the sum of the mixed fields, including the four-byte bool and the eight seat
    // records.
    static_assert(records::LayoutOf<Mahjong108Record7924>::kSize == 7924);
}
