/*
 * Turns the chip table's records into byte strings and back, for both variants. Move records are
 * plain runs of four-byte integers; table records are fixed-size blocks with a row of seat entries
 * followed by one state block, addressed by the offset constants. Every reader checks the exact
 * length first, and on a mismatch returns false and leaves the caller's record untouched. Beyond
 * the length nothing is judged: seats, amounts and cards come back as they stood in the bytes, so
 * their ranges are the caller's to check. Each writer and its reader must change together.
 */
#include "Tools/LocalPlatform/Games/Chip/ChipRecords.h"

namespace chiphost
{
    namespace
    {
        // Bytes 0 to 7, 12 to 15, 25, 27, 30 and 31 of an entry have no field here: they are
        // written as zero and skipped on reading.
        constexpr size_t kSeatEntryBytes = 32;
        // The state block follows the last seat entry directly, so a change of kMostSeats moves
        // every state byte; with five seats it starts at 160.
        constexpr size_t kStateAt = kMostSeats * kSeatEntryBytes;
        // Offsets within a seat entry and within the state block.
        constexpr size_t kEntryTotal = 8, kEntryLastStake = 16, kEntryScoreChange = 20, kEntryCompared = 24, kEntryLooked = 26,
                         kEntryCompareResult = 28, kEntryFolded = 29;
        // The blocks leave fixed room: 25 bytes for the own cards (9 to 33), 25 for all cards (34
        // to 58), and 20 for the seat bases (72 to 91), which is five integers. More seats would
        // run the bases into the ante.
        constexpr size_t kStatePhase = 0, kStateTurnSeat = 3, kStateRound = 6, kStateWinnerSeat = 7, kStateFinishing = 8,
                         kStateOwnCards = 9, kStateCards = 34, kStateHandTypes = 59, kStateSeatBase = 72, kStateAnte = 92,
                         kStateStakeLevel = 96, kStateStep = 100;

        // Writes in place, lowest byte first, and does not grow the string: the caller sizes it to
        // hold at least at + 4 bytes.
        void PutInt(std::string& out, size_t at, int32_t v)
        {
            // Shifting the unsigned form keeps negative amounts exact: 300 becomes 2C 01 00 00,
            // and -1 becomes four FF bytes.
            for (int k = 0; k < 4; ++k)
                out[at + (size_t)k] = (char)(((uint32_t)v >> (8 * k)) & 0xFF);
        }
        int32_t GetInt(const std::string& in, size_t at)
        {
            uint32_t v = 0;
            // The uint8_t cast comes first because a plain char may be signed: a byte of 0x80 or
            // more would then spread ones over the higher bytes.
            for (int k = 0; k < 4; ++k)
                v |= (uint32_t)(uint8_t)in[at + (size_t)k] << (8 * k);
            return (int32_t)v;
        }
        // The length follows from the number of values, four bytes each, so adding a value to a
        // writer also changes the size its reader must expect.
        std::string Ints(std::initializer_list<int32_t> values)
        {
            std::string out(values.size() * 4, '\0');
            size_t at = 0;
            for (int32_t v : values)
            {
                PutInt(out, at, v);
                at += 4;
            }
            return out;
        }
    }

    std::string WriteLook(const LookRecord& r) { return Ints({r.seat}); }
    std::string WriteFold(const FoldRecord& r) { return Ints({r.seat, r.nextSeat}); }
    std::string WriteShow(const ShowRecord& r) { return Ints({r.seat, r.handType, r.extra}); }
    std::string WriteStake(const StakeRecord& r) { return Ints({r.seat, r.amount, r.total, r.round, r.step, r.nextSeat}); }
    // Nine integers, 36 bytes; the order in the list is the order on the wire.
    std::string WriteCompare(const CompareRecord& r)
    {
        return Ints({r.seat, r.target, r.amount, r.total, r.step, r.mode, r.winner, r.nextSeat, r.finishing});
    }

    std::string WriteTable(const TableRecord& r)
    {
        // Starting from zeros gives the bytes without a field a fixed value, so equal records
        // always produce equal strings.
        std::string out(kTableBytes, '\0');
        for (size_t s = 0; s < (size_t)kMostSeats; ++s)
        {
            const SeatEntry& e = r.seats[s];
            const size_t at = s * kSeatEntryBytes;
            PutInt(out, at + kEntryTotal, e.total);
            PutInt(out, at + kEntryLastStake, e.lastStake);
            PutInt(out, at + kEntryScoreChange, e.scoreChange);
            out[at + kEntryCompared] = (char)e.compared;
            out[at + kEntryLooked] = (char)e.looked;
            out[at + kEntryCompareResult] = (char)e.compareResult;
            out[at + kEntryFolded] = (char)e.folded;
        }
        const TableState& t = r.state;
        const size_t at = kStateAt;
        out[at + kStatePhase] = (char)t.phase;
        out[at + kStateTurnSeat] = (char)t.turnSeat;
        out[at + kStateRound] = (char)t.round;
        out[at + kStateWinnerSeat] = (char)t.winnerSeat;
        out[at + kStateFinishing] = (char)t.finishing;
        // The size of cards in bytes serves as the element count for both arrays, which holds only
        // while their elements are single bytes and ownCards is no shorter than cards.
        for (size_t i = 0; i < sizeof t.cards; ++i)
        {
            out[at + kStateOwnCards + i] = (char)t.ownCards[i];
            out[at + kStateCards + i] = (char)t.cards[i];
        }
        for (size_t s = 0; s < (size_t)kMostSeats; ++s)
        {
            out[at + kStateHandTypes + s] = (char)t.handTypes[s];
            // Hand types take one byte per seat, bases four, hence the different steps in one
            // loop.
            PutInt(out, at + kStateSeatBase + 4 * s, t.seatBase[s]);
        }
        PutInt(out, at + kStateAnte, t.anteAmount);
        PutInt(out, at + kStateStakeLevel, t.stakeLevel);
        PutInt(out, at + kStateStep, t.step);
        return out;
    }

    bool ReadLook(const std::string& b, LookRecord* r)
    {
        if (b.size() != kLookBytes)
            return false;
        r->seat = GetInt(b, 0);
        return true;
    }

    // The values are filled in by position, so the order of the fields in FoldRecord matters:
    // swapping two of them would swap their meaning without a compile error. The other move
    // readers with several fields work the same way.
    bool ReadFold(const std::string& b, FoldRecord* r)
    {
        if (b.size() != kFoldBytes)
            return false;
        *r = {GetInt(b, 0), GetInt(b, 4)};
        return true;
    }

    bool ReadShow(const std::string& b, ShowRecord* r)
    {
        if (b.size() != kShowBytes)
            return false;
        *r = {GetInt(b, 0), GetInt(b, 4), GetInt(b, 8)};
        return true;
    }

    bool ReadStake(const std::string& b, StakeRecord* r)
    {
        if (b.size() != kStakeBytes)
            return false;
        *r = {GetInt(b, 0), GetInt(b, 4), GetInt(b, 8), GetInt(b, 12), GetInt(b, 16), GetInt(b, 20)};
        return true;
    }

    // Reads offsets 0 to 32 in steps of four, matching the list in WriteCompare.
    bool ReadCompare(const std::string& b, CompareRecord* r)
    {
        if (b.size() != kCompareBytes)
            return false;
        *r = {GetInt(b, 0), GetInt(b, 4), GetInt(b, 8), GetInt(b, 12), GetInt(b, 16), GetInt(b, 20), GetInt(b, 24), GetInt(b, 28), GetInt(b, 32)};
        return true;
    }

    bool ReadTable(const std::string& b, TableRecord* r)
    {
        // The other variant's table has the same length, so this check cannot tell the two apart;
        // the caller must know which variant the bytes belong to.
        if (b.size() != kTableBytes)
            return false;
        *r = TableRecord();
        for (size_t s = 0; s < (size_t)kMostSeats; ++s)
        {
            SeatEntry& e = r->seats[s];
            const size_t at = s * kSeatEntryBytes;
            e.total = GetInt(b, at + kEntryTotal);
            e.lastStake = GetInt(b, at + kEntryLastStake);
            e.scoreChange = GetInt(b, at + kEntryScoreChange);
            e.compared = (uint8_t)b[at + kEntryCompared];
            e.looked = (uint8_t)b[at + kEntryLooked];
            e.compareResult = (uint8_t)b[at + kEntryCompareResult];
            e.folded = (uint8_t)b[at + kEntryFolded];
        }
        TableState& t = r->state;
        const size_t at = kStateAt;
        t.phase = (uint8_t)b[at + kStatePhase];
        t.turnSeat = (uint8_t)b[at + kStateTurnSeat];
        t.round = (uint8_t)b[at + kStateRound];
        t.winnerSeat = (uint8_t)b[at + kStateWinnerSeat];
        t.finishing = (uint8_t)b[at + kStateFinishing];
        for (size_t i = 0; i < sizeof t.cards; ++i)
        {
            // Cards return as unsigned bytes, with 0 for a card the viewer may not see.
            t.ownCards[i] = (uint8_t)b[at + kStateOwnCards + i];
            t.cards[i] = (uint8_t)b[at + kStateCards + i];
        }
        for (size_t s = 0; s < (size_t)kMostSeats; ++s)
        {
            t.handTypes[s] = (uint8_t)b[at + kStateHandTypes + s];
            t.seatBase[s] = GetInt(b, at + kStateSeatBase + 4 * s);
        }
        t.anteAmount = GetInt(b, at + kStateAnte);
        t.stakeLevel = GetInt(b, at + kStateStakeLevel);
        t.step = GetInt(b, at + kStateStep);
        return true;
    }

    // [SECTION] Variant B
    namespace
    {
        // Seat entries are shorter here than in the first variant, so the state block starts
        // earlier: at 140 with five seats, against 160.
        constexpr size_t kBSeatBytes = 28;
        constexpr size_t kBStateAt = kMostSeats * kBSeatBytes;
        // Offsets count from the start of a seat's entry: the stake of the third entry lies at 2 *
        // 28 + 8 = 64.
        constexpr size_t kBEntryStake = 8, kBEntryScoreChange = 12, kBEntryNoWait = 21, kBEntryBid = 22, kBEntryOpened = 26;
        // Own cards fill 8 to 32 and all cards 33 to 57; the hand types stand well apart at 122,
        // and the gap between stays zero.
        constexpr size_t kBStatePhase = 0, kBStateBanker = 1, kBStateOwnCards = 8, kBStateCards = 33, kBStateHandTypes = 122;
    }

    std::string WriteBTable(const BTableRecord& r)
    {
        // Both variants share kTableBytes, so it has to reach past the last field of whichever
        // layout ends later.
        std::string out(kTableBytes, '\0');
        for (size_t s = 0; s < (size_t)kMostSeats; ++s)
        {
            const BSeatEntry& e = r.seats[s];
            const size_t at = s * kBSeatBytes;
            PutInt(out, at + kBEntryStake, e.stake);
            PutInt(out, at + kBEntryScoreChange, e.scoreChange);
            out[at + kBEntryNoWait] = (char)e.noWait;
            // The no-bid mark 255 fits this single byte as FF, and the unsigned cast in ReadBTable
            // brings it back as 255.
            out[at + kBEntryBid] = (char)e.bid;
            out[at + kBEntryOpened] = (char)e.opened;
        }
        const BTableState& t = r.state;
        out[kBStateAt + kBStatePhase] = (char)t.phase;
        out[kBStateAt + kBStateBanker] = (char)t.bankerSeat;
        for (size_t i = 0; i < sizeof t.cards; ++i)
        {
            out[kBStateAt + kBStateOwnCards + i] = (char)t.ownCards[i];
            out[kBStateAt + kBStateCards + i] = (char)t.cards[i];
        }
        for (size_t s = 0; s < (size_t)kMostSeats; ++s)
            out[kBStateAt + kBStateHandTypes + s] = (char)t.handTypes[s];
        return out;
    }

    bool ReadBTable(const std::string& b, BTableRecord* r)
    {
        // Checked before the record is reset below, so a refused string does not wipe what the
        // caller held.
        if (b.size() != kTableBytes)
            return false;
        *r = BTableRecord();
        for (size_t s = 0; s < (size_t)kMostSeats; ++s)
        {
            BSeatEntry& e = r->seats[s];
            const size_t at = s * kBSeatBytes;
            e.stake = GetInt(b, at + kBEntryStake);
            e.scoreChange = GetInt(b, at + kBEntryScoreChange);
            e.noWait = (uint8_t)b[at + kBEntryNoWait];
            e.bid = (uint8_t)b[at + kBEntryBid];
            e.opened = (uint8_t)b[at + kBEntryOpened];
        }
        BTableState& t = r->state;
        t.phase = (uint8_t)b[kBStateAt + kBStatePhase];
        t.bankerSeat = (uint8_t)b[kBStateAt + kBStateBanker];
        for (size_t i = 0; i < sizeof t.cards; ++i)
        {
            t.ownCards[i] = (uint8_t)b[kBStateAt + kBStateOwnCards + i];
            t.cards[i] = (uint8_t)b[kBStateAt + kBStateCards + i];
        }
        for (size_t s = 0; s < (size_t)kMostSeats; ++s)
            t.handTypes[s] = (uint8_t)b[kBStateAt + kBStateHandTypes + s];
        return true;
    }

    // Two zero integers pad the record to 16 bytes; ReadBid counts them in the length but does not
    // look at their content.
    std::string WriteBid(const BidRecord& r) { return Ints({r.seat, r.bid, 0, 0}); }
    std::string WriteBStake(const BStakeRecord& r) { return Ints({r.seat, r.amount, r.count}); }
    std::string WriteOpen(const OpenRecord& r) { return Ints({r.seat, r.opened}); }

    // Succeeds for a bid of any value; the limit of 0 to 4 is a rule of the table, not of the
    // record.
    bool ReadBid(const std::string& b, BidRecord* r)
    {
        if (b.size() != kBidBytes)
            return false;
        *r = {GetInt(b, 0), GetInt(b, 4)};
        return true;
    }

    bool ReadBStake(const std::string& b, BStakeRecord* r)
    {
        if (b.size() != kBStakeBytes)
            return false;
        *r = {GetInt(b, 0), GetInt(b, 4), GetInt(b, 8)};
        return true;
    }

    // Two integers, the seat and then the opened value, in the order WriteOpen puts them.
    bool ReadOpen(const std::string& b, OpenRecord* r)
    {
        if (b.size() != kOpenBytes)
            return false;
        *r = {GetInt(b, 0), GetInt(b, 4)};
        return true;
    }
}
