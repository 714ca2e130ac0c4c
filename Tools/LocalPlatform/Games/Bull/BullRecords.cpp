/*
 * Turns the bull table's records into byte strings of fixed size and back. Each writer fills a
 * zeroed buffer at fixed offsets, integers low byte first, so bytes that belong to no field go out
 * as zero. Each reader checks the length before it touches the input or the target, then reads
 * from the same offsets, which means a writer and its reader must change together. The totals, the
 * name list and the winner list are only written. PutName prepares the fixed-width names that the
 * list and snapshot writers copy as raw bytes.
 */
#include "Tools/LocalPlatform/Games/Bull/BullRecords.h"

#include <iconv.h>
#include <string.h>

namespace bullhost
{
    namespace
    {
        // Sizes include padding up to a multiple of four: a bet entry ends with a byte at 36 and
        // takes 40, a seat snapshot ends with a byte at 32 and takes 36. A winner entry is 20
        // bytes of name, 16 of area wins and 4 of value.
        constexpr size_t kEntryBytes = 40, kSeatSnapshotBytes = 36, kWinnerEntryBytes = 40;
        constexpr size_t kStateAt = kWireSeats * kSeatSnapshotBytes;
        constexpr size_t kSeatAutoFlagAt = 32;
        // Offsets within the table state.
        constexpr size_t kPhaseAt = 0, kBankerSeatAt = 1, kBankerIdAt = 4, kShownAt = 8, kValuedAt = 33, kAreaWinAt = 58,
                         kBetRoomAt = 68, kTotalsAt = 84, kTotals2At = 100, kRoundCountAt = 120, kTrendAAt = 121, kTrendBAt = 409,
                         kBankerValueAt = 716, kDiceAt = 728, kAddresseeAt = 768, kBankerNameAt = 816, kBankerCoinsAt = 836;

        // A zero-filled output buffer of one record's size. The methods do not check positions, so
        // a writer has to keep each field inside the size it gave the constructor.
        class Bytes
        {
        public:
            explicit Bytes(size_t size) : m_Out(size, '\0') {}
            void Int(size_t at, int32_t v)
            {
                // The cast to unsigned comes before the shift so that negative values split into
                // bytes predictably, whatever the machine's byte order: 258 becomes 02 01 00 00
                // and -2 becomes FE FF FF FF.
                for (int k = 0; k < 4; ++k)
                    m_Out[at + (size_t)k] = (char)(((uint32_t)v >> (8 * k)) & 0xFF);
            }
            void Ints(size_t at, const int32_t* v, int count)
            {
                for (int i = 0; i < count; ++i)
                    Int(at + 4 * (size_t)i, v[i]);
            }
            void Byte(size_t at, uint8_t v) { m_Out[at] = (char)v; }
            void Raw(size_t at, const void* v, size_t count) { memcpy(&m_Out[at], v, count); }
            // Moves the string out instead of copying it, so it must be the last call on the
            // object.
            std::string Take() { return std::move(m_Out); }

        private:
            std::string m_Out;
        };

        // The inverse of Bytes::Int. The caller must have checked that four bytes follow at.
        int32_t GetInt(const std::string& in, size_t at)
        {
            uint32_t v = 0;
            // The step through uint8_t matters where char is signed: a byte of 0x80 or more would
            // otherwise widen to a negative number and set all the higher bits.
            for (int k = 0; k < 4; ++k)
                v |= (uint32_t)(uint8_t)in[at + (size_t)k] << (8 * k);
            return (int32_t)v;
        }
        void GetInts(const std::string& in, size_t at, int32_t* v, int count)
        {
            for (int i = 0; i < count; ++i)
                v[i] = GetInt(in, at + 4 * (size_t)i);
        }
        uint8_t GetByte(const std::string& in, size_t at) { return (uint8_t)in[at]; }
    }

    std::string WriteBet(const BetRecord& r)
    {
        // Single bytes leave gaps before the next integer, here 2 to 3 and 9 to 11, and these stay
        // zero from the constructor.
        Bytes b(kBetBytes);
        b.Byte(0, r.seat);
        b.Byte(1, r.area);
        b.Int(4, r.amount);
        b.Byte(8, r.flag);
        b.Ints(12, r.seatAreaBets, kAreas);
        b.Int(28, r.areaTotal);
        b.Int(32, r.areaTotal2);
        b.Int(36, r.betRoom);
        b.Byte(40, r.reserved);
        b.Byte(41, r.phase);
        return b.Take();
    }

    bool ReadBet(const std::string& in, BetRecord* r)
    {
        // Only the exact size is accepted. A refused input leaves *r as it was, because nothing is
        // stored before this test.
        if (in.size() != kBetBytes)
            return false;
        r->seat = GetByte(in, 0);
        r->area = GetByte(in, 1);
        r->amount = GetInt(in, 4);
        r->flag = GetByte(in, 8);
        GetInts(in, 12, r->seatAreaBets, kAreas);
        r->areaTotal = GetInt(in, 28);
        r->areaTotal2 = GetInt(in, 32);
        r->betRoom = GetInt(in, 36);
        r->reserved = GetByte(in, 40);
        r->phase = GetByte(in, 41);
        return true;
    }

    std::string WriteBatch(const BetBatch& r)
    {
        Bytes b(kBatchBytes);
        b.Int(0, r.count);
        // All slots are written whatever count says, so the fields behind the entries keep their
        // fixed places.
        for (int i = 0; i < kBatchEntries; ++i)
        {
            // The first four bytes are the count, so entry 2 starts at 4 + 2 * 40 = 84. The
            // entries must end by 204, where the area totals begin; five of them end exactly
            // there.
            const size_t at = 4 + (size_t)i * kEntryBytes;
            b.Byte(at, r.entries[i].seat);
            b.Ints(at + 4, r.entries[i].areaAmounts, kAreas);
            b.Ints(at + 20, r.entries[i].seatAreaBets, kAreas);
            b.Byte(at + 36, r.entries[i].flag);
        }
        b.Ints(204, r.areaTotals, kAreas);
        b.Ints(220, r.areaTotals2, kAreas);
        b.Int(236, r.betRoom);
        b.Byte(240, r.phase);
        return b.Take();
    }

    bool ReadBatch(const std::string& in, BetBatch* r)
    {
        if (in.size() != kBatchBytes)
            return false;
        r->count = GetInt(in, 0);
        // Fills every slot and does not use count as a limit; count is handed on just as it was
        // received.
        for (int i = 0; i < kBatchEntries; ++i)
        {
            const size_t at = 4 + (size_t)i * kEntryBytes;
            r->entries[i].seat = GetByte(in, at);
            GetInts(in, at + 4, r->entries[i].areaAmounts, kAreas);
            GetInts(in, at + 20, r->entries[i].seatAreaBets, kAreas);
            r->entries[i].flag = GetByte(in, at + 36);
        }
        GetInts(in, 204, r->areaTotals, kAreas);
        GetInts(in, 220, r->areaTotals2, kAreas);
        r->betRoom = GetInt(in, 236);
        r->phase = GetByte(in, 240);
        return true;
    }

    std::string WriteMultiBet(const MultiBetRecord& r)
    {
        Bytes b(kMultiBetBytes);
        b.Byte(0, r.seat);
        b.Ints(4, r.areaAmounts, kAreas);
        // The flag sits alone in its group of four bytes, so the seat's bets start at 24 and not
        // at 21.
        b.Byte(20, r.seatFlag);
        b.Ints(24, r.seatAreaBets, kAreas);
        b.Ints(40, r.areaTotals, kAreas);
        b.Ints(56, r.areaTotals2, kAreas);
        b.Int(72, r.betRoom);
        b.Byte(76, r.phase);
        return b.Take();
    }

    bool ReadMultiBet(const std::string& in, MultiBetRecord* r)
    {
        if (in.size() != kMultiBetBytes)
            return false;
        r->seat = GetByte(in, 0);
        GetInts(in, 4, r->areaAmounts, kAreas);
        r->seatFlag = GetByte(in, 20);
        GetInts(in, 24, r->seatAreaBets, kAreas);
        GetInts(in, 40, r->areaTotals, kAreas);
        GetInts(in, 56, r->areaTotals2, kAreas);
        r->betRoom = GetInt(in, 72);
        r->phase = GetByte(in, 76);
        return true;
    }

    std::string WriteTotals(const TotalsRecord& r)
    {
        Bytes b(kTotalsBytes);
        b.Ints(0, r.areaTotals, kAreas);
        b.Ints(16, r.areaTotals2, kAreas);
        b.Int(32, r.betRoom);
        // The phase stands at 60, well behind the bet room at 32; bytes 36 to 59 belong to no
        // field and stay zero.
        b.Byte(60, r.phase);
        return b.Take();
    }

    // One struct serves three message sizes, and bytes selects how many values go out: 4 sends the
    // seat alone, 8 adds value1, 12 adds value2. It must not exceed 12, since only three values
    // are there to read.
    std::string WriteSeatRecord(const SeatRecord& r, size_t bytes)
    {
        Bytes b(bytes);
        const int32_t values[3] = {r.seat, r.value1, r.value2};
        b.Ints(0, values, (int)(bytes / 4));
        return b.Take();
    }

    bool ReadSeatRecord(const std::string& in, SeatRecord* r)
    {
        // Any of the three sizes is accepted, and the size itself tells how many values the record
        // holds.
        if (in.size() != kSeatNoticeBytes && in.size() != kSeatPairBytes && in.size() != kSeatTripleBytes)
            return false;
        // Zeroed first, so the values a shorter record does not carry come back as 0 and not as
        // leftovers in *r.
        int32_t values[3] = {};
        GetInts(in, 0, values, (int)(in.size() / 4));
        r->seat = values[0];
        r->value1 = values[1];
        r->value2 = values[2];
        return true;
    }

    std::string WriteReview(const ReviewRecord& r)
    {
        Bytes b(kReviewBytes);
        b.Int(0, r.seat);
        b.Int(4, r.playerId);
        // The cards, hand types and area results are single bytes, so they are copied as they are
        // and need no byte order. The cards may fill 12 to 36, as the hand types start at 37.
        b.Raw(12, r.cards, sizeof r.cards);
        b.Raw(37, r.handTypes, sizeof r.handTypes);
        b.Raw(42, r.areaResults, sizeof r.areaResults);
        b.Ints(64, r.values2, kAreas);
        b.Int(80, r.value3);
        b.Int(84, r.value4);
        return b.Take();
    }

    bool ReadReview(const std::string& in, ReviewRecord* r)
    {
        if (in.size() != kReviewBytes)
            return false;
        r->seat = GetInt(in, 0);
        r->playerId = GetInt(in, 4);
        // The copy lengths come from the target arrays, and the size test above guarantees that
        // the input reaches that far.
        memcpy(r->cards, in.data() + 12, sizeof r->cards);
        memcpy(r->handTypes, in.data() + 37, sizeof r->handTypes);
        memcpy(r->areaResults, in.data() + 42, sizeof r->areaResults);
        GetInts(in, 64, r->values2, kAreas);
        r->value3 = GetInt(in, 80);
        r->value4 = GetInt(in, 84);
        return true;
    }

    std::string WriteNameList(const NameList& r)
    {
        Bytes b(kNameListBytes);
        b.Raw(0, r.names, sizeof r.names);
        // The count comes after the whole block of names, so its place depends on the number of
        // seats and the name width, not on how many names are in use.
        b.Int(kWireSeats * (size_t)kNameBytes, r.count);
        return b.Take();
    }

    std::string WriteWinnerList(const WinnerList& r)
    {
        Bytes b(kWinnerListBytes);
        for (int i = 0; i < kWireSeats; ++i)
        {
            const size_t at = (size_t)i * kWinnerEntryBytes;
            // The area wins start at 20 within the entry, so a name may take no more than 20 bytes
            // here.
            b.Raw(at, r.entries[i].name, kNameBytes);
            b.Ints(at + 20, r.entries[i].areaWins, kAreas);
            b.Int(at + 36, r.entries[i].value);
        }
        b.Int(kWireSeats * kWinnerEntryBytes, r.count);
        return b.Take();
    }

    std::string WriteSnapshot(const Snapshot& r)
    {
        Bytes b(kSnapshotBytes);
        for (int i = 0; i < kWireSeats; ++i)
        {
            // The seats come first in equal steps of 36 bytes, and the table state starts directly
            // behind the last one.
            const size_t at = (size_t)i * kSeatSnapshotBytes;
            b.Ints(at, r.seats[i].areaBets, kAreas);
            b.Ints(at + 16, r.seats[i].counters, 3);
            b.Byte(at + kSeatAutoFlagAt, r.seats[i].autoFlag);
        }
        const TableState& s = r.state;
        const size_t at = kStateAt;
        b.Byte(at + kPhaseAt, s.phase);
        b.Byte(at + kBankerSeatAt, s.bankerSeat);
        b.Int(at + kBankerIdAt, s.bankerId);
        b.Raw(at + kShownAt, s.cardsShown, sizeof s.cardsShown);
        b.Raw(at + kValuedAt, s.cardsValued, sizeof s.cardsValued);
        b.Raw(at + kAreaWinAt, s.areaWin, sizeof s.areaWin);
        // One bet room is sent once per area, at 68, 72, 76 and 80 within the state, so the areas
        // cannot differ.
        for (int k = 0; k < kAreas; ++k)
            b.Int(at + kBetRoomAt + 4 * (size_t)k, s.betRoom);
        b.Ints(at + kTotalsAt, s.areaTotals, kAreas);
        b.Ints(at + kTotals2At, s.areaTotals2, kAreas);
        b.Byte(at + kRoundCountAt, s.roundCount);
        b.Raw(at + kTrendAAt, s.trendA, sizeof s.trendA);
        b.Raw(at + kTrendBAt, s.trendB, sizeof s.trendB);
        b.Int(at + kBankerValueAt, s.bankerValue);
        b.Raw(at + kDiceAt, s.dice, sizeof s.dice);
        b.Int(at + kAddresseeAt, s.addressee);
        b.Raw(at + kBankerNameAt, s.bankerName, kNameBytes);
        b.Int(at + kBankerCoinsAt, s.bankerCoins);
        return b.Take();
    }

    bool ReadSnapshot(const std::string& in, Snapshot* r)
    {
        // This one test covers all the reads below, including the raw copies, since their offsets
        // are fixed.
        if (in.size() != kSnapshotBytes)
            return false;
        for (int i = 0; i < kWireSeats; ++i)
        {
            const size_t at = (size_t)i * kSeatSnapshotBytes;
            GetInts(in, at, r->seats[i].areaBets, kAreas);
            GetInts(in, at + 16, r->seats[i].counters, 3);
            r->seats[i].autoFlag = GetByte(in, at + kSeatAutoFlagAt);
        }
        TableState& s = r->state;
        const size_t at = kStateAt;
        s.phase = GetByte(in, at + kPhaseAt);
        s.bankerSeat = GetByte(in, at + kBankerSeatAt);
        s.bankerId = GetInt(in, at + kBankerIdAt);
        memcpy(s.cardsShown, in.data() + at + kShownAt, sizeof s.cardsShown);
        memcpy(s.cardsValued, in.data() + at + kValuedAt, sizeof s.cardsValued);
        memcpy(s.areaWin, in.data() + at + kAreaWinAt, sizeof s.areaWin);
        // Only the first copy is read back; the writer puts the same number in each.
        s.betRoom = GetInt(in, at + kBetRoomAt);
        GetInts(in, at + kTotalsAt, s.areaTotals, kAreas);
        GetInts(in, at + kTotals2At, s.areaTotals2, kAreas);
        s.roundCount = GetByte(in, at + kRoundCountAt);
        memcpy(s.trendA, in.data() + at + kTrendAAt, sizeof s.trendA);
        memcpy(s.trendB, in.data() + at + kTrendBAt, sizeof s.trendB);
        s.bankerValue = GetInt(in, at + kBankerValueAt);
        memcpy(s.dice, in.data() + at + kDiceAt, sizeof s.dice);
        s.addressee = GetInt(in, at + kAddresseeAt);
        memcpy(s.bankerName, in.data() + at + kBankerNameAt, kNameBytes);
        s.bankerCoins = GetInt(in, at + kBankerCoinsAt);
        return true;
    }

    // Converts a UTF-8 name to GBK one character at a time and stores as many leading characters
    // as fit. The result is padded with zeros and always ends in at least one, because the working
    // buffer is a byte shorter than the name.
    void PutName(const std::string& utf8, char (&name)[kNameBytes])
    {
        // Cleared before anything can fail, so the name is empty, not stale, when no converter can
        // be opened.
        memset(name, 0, sizeof name);
        iconv_t convert = iconv_open("GBK", "UTF-8");
        if (convert == (iconv_t)-1)
            return;
        // Whole characters only: a character that does not fit ends the name.
        char out[kNameBytes - 1];
        size_t used = 0;
        size_t at = 0;
        while (at < utf8.size())
        {
            size_t length = 1;
            const uint8_t lead = (uint8_t)utf8[at];
            // The lead byte tells how long the character is: 0x41 stands alone, 0xC3 starts two
            // bytes, 0xE4 three and 0xF0 four.
            length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char* in = const_cast<char*>(utf8.data() + at);
            // Cut to what is left of the string, so a character broken off at the end does not
            // lead iconv past the data.
            size_t inLeft = length > utf8.size() - at ? utf8.size() - at : length;
            char piece[8];
            char* outAt = piece;
            size_t outLeft = sizeof piece;
            // An invalid or incomplete character, or one GBK does not have, ends the name here,
            // and what was converted before it is kept.
            if (iconv(convert, &in, &inLeft, &outAt, &outLeft) == (size_t)-1 || inLeft != 0)
                break;
            // iconv lowers outLeft by what it wrote, so the difference is the character's length
            // in GBK.
            const size_t written = sizeof piece - outLeft;
            // With names of 20 bytes there is room for 19: nine two-byte characters use 18 and a
            // tenth would need 20, so it is left out whole.
            if (used + written > sizeof out)
                break;
            memcpy(out + used, piece, written);
            used += written;
            at += length;
        }
        // Both breaks in the loop lead here, so the converter is closed on each path that opened
        // it.
        iconv_close(convert);
        memcpy(name, out, used);
    }
}
