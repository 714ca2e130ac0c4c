/*
 * Turns a TableRecord into its fixed byte layout and back. WriteTable fills a zeroed buffer
 * through Writer, and ReadTable takes the fields out through Reader at the same offsets, so the
 * two must change together. Neither helper checks an offset: the constants here and ReadTable's
 * length test keep them inside the record. Lists and the pattern take their full room however few
 * entries they hold, so the fields behind them do not move.
 */
#include "Tools/LocalPlatform/Games/TwoDeck/TwoDeckRecords.h"

#include <algorithm>

namespace twodeckhost
{
    namespace
    {
        constexpr size_t kCardBytes = 4;
        constexpr size_t kPartBytes = 8;
        constexpr size_t kListBytes = kListCapacity * kCardBytes + 4;
        constexpr size_t kPatternBytes = kPatternCapacity * kPartBytes + 4;
        constexpr size_t kSeatBlockBytes = 2 * kListBytes + 4;

        // Each offset follows from the field before it: the actor's list at 8 takes 436 bytes, so
        // the winner's seat is at 444; the pattern at 884 takes 200 * 8 + 4 = 1604 and ends at
        // 2488.
        constexpr size_t kActorSeatAt = 4, kActorCardsAt = 8, kWinnerSeatAt = 444, kWinnerCardsAt = 448, kPatternAt = 884;
        constexpr size_t kBytesAt = 2488;  // the thirteen single-byte fields
        constexpr size_t kValue2At = 2504, kPointsAt = 2508, kBidsAt = 2512, kSeatsAt = 2528, kKittyAt = 6032, kValuesAAt = 6468,
                         kValuesBAt = 6484, kValuesCAt = 6500, kSeatListsAt = 6516, kValue3At = 8260, kValuesDAt = 8264, kLimitsAt = 8280;
        // These stop the build when a size changes without the offsets: 2528 + 4 * 876 = 6032,
        // 6516 + 4 * 436 = 8260 and 8280 + 16 = 8296.
        static_assert(kSeatsAt + kRecordSeats * kSeatBlockBytes == kKittyAt);
        static_assert(kSeatListsAt + kRecordSeats * kListBytes == kValue3At);
        static_assert(kLimitsAt + 4 * kRecordSeats == kRecordBytes);

        class Writer
        {
        public:
            // The zeros remain wherever nothing is written later: in the padding and in the room
            // behind a short list.
            Writer() : m_Out(kRecordBytes, '\0') {}
            // Lowest byte first whatever the host's byte order; 436 (0x1B4) goes out as B4 01 00
            // 00.
            void Int(size_t at, int32_t v)
            {
                for (size_t k = 0; k < 4; ++k)
                    m_Out[at + k] = (char)(((uint32_t)v >> (8 * k)) & 0xFF);
            }
            void Short(size_t at, int16_t v)
            {
                m_Out[at] = (char)((uint16_t)v & 0xFF);
                m_Out[at + 1] = (char)(((uint16_t)v >> 8) & 0xFF);
            }
            void Byte(size_t at, uint8_t v) { m_Out[at] = (char)v; }
            void Card(size_t at, const WireCard& c)
            {
                Byte(at, c.suit);
                Byte(at + 1, c.face);
                Byte(at + 2, c.group);
                Byte(at + 3, (uint8_t)c.order);
            }
            void List(size_t at, const std::vector<WireCard>& cards)
            {
                // The cut length is also the count written, so Reader::List accepts what a too
                // long list leaves.
                const size_t n = std::min(cards.size(), (size_t)kListCapacity);
                for (size_t i = 0; i < n; ++i)
                    Card(at + i * kCardBytes, cards[i]);
                Int(at + kListCapacity * kCardBytes, (int32_t)n);
            }
            void Ints(size_t at, const int32_t (&values)[kRecordSeats])
            {
                for (size_t i = 0; i < kRecordSeats; ++i)
                    Int(at + 4 * i, values[i]);
            }
            std::string& Out() { return m_Out; }

        private:
            std::string m_Out;
        };

        class Reader
        {
        public:
            // Keeps a reference, so the string must outlive the Reader.
            explicit Reader(const std::string& in) : m_In(in) {}
            int32_t Int(size_t at) const
            {
                uint32_t v = 0;
                // The cast to uint8_t comes first because char may be signed; a byte of 0x80 or
                // more would otherwise spread ones into the higher bytes.
                for (size_t k = 0; k < 4; ++k)
                    v |= (uint32_t)(uint8_t)m_In[at + k] << (8 * k);
                return (int32_t)v;
            }
            int16_t Short(size_t at) const { return (int16_t)((uint16_t)(uint8_t)m_In[at] | (uint16_t)((uint16_t)(uint8_t)m_In[at + 1] << 8)); }
            uint8_t Byte(size_t at) const { return (uint8_t)m_In[at]; }
            WireCard Card(size_t at) const { return {Byte(at), Byte(at + 1), Byte(at + 2), (int8_t)Byte(at + 3)}; }
            bool List(size_t at, std::vector<WireCard>* cards) const
            {
                // The count is tested before a card is read, so a bad one cannot lead past the
                // list, and on false the caller's list is left as it was.
                const int32_t n = Int(at + kListCapacity * kCardBytes);
                if (n < 0 || n > kListCapacity)
                    return false;
                cards->clear();
                for (int32_t i = 0; i < n; ++i)
                    cards->push_back(Card(at + (size_t)i * kCardBytes));
                return true;
            }
            void Ints(size_t at, int32_t (&values)[kRecordSeats]) const
            {
                for (size_t i = 0; i < kRecordSeats; ++i)
                    values[i] = Int(at + 4 * i);
            }

        private:
            const std::string& m_In;
        };
    }

    std::string WriteTable(const TableRecord& r)
    {
        Writer w;
        w.Int(0, r.recordValue);
        w.Int(kActorSeatAt, r.actorSeat);
        w.List(kActorCardsAt, r.actorCards);
        w.Int(kWinnerSeatAt, r.trickWinnerSeat);
        w.List(kWinnerCardsAt, r.trickWinnerCards);
        const size_t parts = std::min(r.leadPattern.size(), (size_t)kPatternCapacity);
        for (size_t i = 0; i < parts; ++i)
        {
            const size_t at = kPatternAt + i * kPartBytes;
            w.Card(at, r.leadPattern[i].card);
            w.Short(at + kCardBytes, r.leadPattern[i].run);
            w.Short(at + kCardBytes + 2, r.leadPattern[i].size);
        }
        w.Int(kPatternAt + kPatternCapacity * kPartBytes, (int32_t)parts);
        // The order here is the order in the record and must match `fields` in ReadTable; a change
        // in one alone shifts every byte after it.
        const uint8_t bytes[] = {r.playerCount, r.ruleFlag,   r.ruleFlag2,    r.reserved1, r.bid,       r.trumpSuit, r.declarerSeat,
                                 r.recordType,  r.turnSeat,   r.firstBidSeat, r.reserved2, r.leadGroup, r.leadCount};
        for (size_t i = 0; i < sizeof bytes; ++i)
            w.Byte(kBytesAt + i, bytes[i]);
        w.Int(kValue2At, r.recordValue2);
        w.Int(kPointsAt, r.attackerPoints);
        w.Ints(kBidsAt, r.bids);
        for (size_t s = 0; s < kRecordSeats; ++s)
        {
            // A block is the hand list, an int and the trick list: the second seat's starts at
            // 2528 + 876 = 3404, its trick list at 3404 + 436 + 4 = 3844. The seat lists lie apart
            // from the blocks.
            const size_t at = kSeatsAt + s * kSeatBlockBytes;
            w.List(at, r.seats[s].hand);
            w.Int(at + kListBytes, r.seats[s].seatValue);
            w.List(at + kListBytes + 4, r.seats[s].played);
            w.List(kSeatListsAt + s * kListBytes, r.seatLists[s]);
        }
        w.List(kKittyAt, r.kitty);
        w.Ints(kValuesAAt, r.seatValuesA);
        w.Ints(kValuesBAt, r.seatValuesB);
        w.Ints(kValuesCAt, r.seatValuesC);
        w.Int(kValue3At, r.recordValue3);
        w.Ints(kValuesDAt, r.seatValuesD);
        w.Ints(kLimitsAt, r.bidLimits);
        // Out returns a reference, so without the move the whole buffer would be copied.
        return std::move(w.Out());
    }

    bool ReadTable(const std::string& bytes, TableRecord* r)
    {
        // With the exact length known, each fixed offset below can be read without a test of its
        // own.
        if (bytes.size() != kRecordBytes)
            return false;
        const Reader in(bytes);
        // Filled aside and moved into *r at the end, so a refused record leaves the caller's as it
        // was.
        TableRecord t;
        t.recordValue = in.Int(0);
        t.actorSeat = in.Int(kActorSeatAt);
        if (!in.List(kActorCardsAt, &t.actorCards) || !in.List(kWinnerCardsAt, &t.trickWinnerCards))
            return false;
        t.trickWinnerSeat = in.Int(kWinnerSeatAt);
        const int32_t parts = in.Int(kPatternAt + kPatternCapacity * kPartBytes);
        if (parts < 0 || parts > kPatternCapacity)
            return false;
        for (int32_t i = 0; i < parts; ++i)
        {
            const size_t at = kPatternAt + (size_t)i * kPartBytes;
            t.leadPattern.push_back({in.Card(at), in.Short(at + kCardBytes), in.Short(at + kCardBytes + 2)});
        }
        uint8_t* fields[] = {&t.playerCount, &t.ruleFlag,   &t.ruleFlag2,    &t.reserved1, &t.bid,       &t.trumpSuit, &t.declarerSeat,
                             &t.recordType,  &t.turnSeat,   &t.firstBidSeat, &t.reserved2, &t.leadGroup, &t.leadCount};
        // The array holds pointers, so its size in bytes is divided by that of one entry to get
        // the thirteen fields.
        for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
            *fields[i] = in.Byte(kBytesAt + i);
        t.recordValue2 = in.Int(kValue2At);
        t.attackerPoints = in.Int(kPointsAt);
        in.Ints(kBidsAt, t.bids);
        for (size_t s = 0; s < kRecordSeats; ++s)
        {
            const size_t at = kSeatsAt + s * kSeatBlockBytes;
            if (!in.List(at, &t.seats[s].hand) || !in.List(at + kListBytes + 4, &t.seats[s].played) ||
                !in.List(kSeatListsAt + s * kListBytes, &t.seatLists[s]))
                return false;
            t.seats[s].seatValue = in.Int(at + kListBytes);
        }
        if (!in.List(kKittyAt, &t.kitty))
            return false;
        in.Ints(kValuesAAt, t.seatValuesA);
        in.Ints(kValuesBAt, t.seatValuesB);
        in.Ints(kValuesCAt, t.seatValuesC);
        t.recordValue3 = in.Int(kValue3At);
        in.Ints(kValuesDAt, t.seatValuesD);
        in.Ints(kLimitsAt, t.bidLimits);
        *r = std::move(t);
        // Only the layout has been checked. Suits, faces, seats and the record type may hold any
        // value; Judge tests those it uses.
        return true;
    }
}
