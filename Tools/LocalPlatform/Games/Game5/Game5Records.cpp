/*
 * Converts the table's records to and from their fixed byte layouts, with integers stored lowest
 * byte first. The writers append fields one by one through RecordWriter, so the order of the calls
 * is the layout. The readers check the exact record size before they touch an offset, and return
 * false on a mismatch. A play carries its cards as text, which JoinIds and SplitIds convert to and
 * from id lists.
 */
#include "Tools/LocalPlatform/Games/Game5/Game5Records.h"

#include <string.h>

namespace game5host
{
    namespace
    {
        constexpr size_t kMyPlayTextOffset = 8;  // `MyPlay` opens the state; its card text at 8
        constexpr int32_t kHighestId = kCardSlots;
        constexpr size_t kStatePadding = 3;
        constexpr size_t kSeatInts = 4 * kRecordSeats, kSeatBytes = kRecordSeats;
        // Two plays and the five seats' plays, four header bytes, three ints, the automatic-play pairs, four
        // int columns, four byte columns, three bytes, the pair values, a column and the flags.
        static_assert(kStateBytes == 7 * kPlayBytes + 4 + 3 * 4 + 2 * kSeatInts + 4 * kSeatInts + 4 * kSeatBytes + 3 + kSeatBytes +
                                         kSeatInts + kSeatBytes + kStatePadding,
                      "the table state's layout");
        // The eight bytes ahead of the text field put its length byte at offset 8, where
        // ReadSentPlay looks for it.
        static_assert(kPlayBytes == 8 + kCardTextField, "a play's layout");
        static_assert(kFullStateBytes == 7428 && kCardTableBytes == 6480, "the full state's layout");

        class RecordWriter
        {
        public:
            void Byte(uint8_t v) { m_Bytes.push_back((char)v); }
            void Int(int32_t v)
            {
                // Shifting the unsigned value gives the same bytes for negative numbers: 258 is
                // written as 2, 1, 0, 0 and -1 as four bytes of 255.
                const uint32_t u = (uint32_t)v;
                for (int shift = 0; shift < 32; shift += 8)
                    Byte((uint8_t)(u >> shift));
            }
            template<size_t N>
            void Bytes(const std::array<uint8_t, N>& values)
            {
                for (uint8_t v : values)
                    Byte(v);
            }
            template<size_t N>
            void Ints(const std::array<int32_t, N>& values)
            {
                for (int32_t v : values)
                    Int(v);
            }
            void Append(const std::string& bytes) { m_Bytes += bytes; }
            const std::string& Text() const { return m_Bytes; }

        private:
            std::string m_Bytes;
        };

        // Has no bounds check of its own; callers compare the record size first.
        int32_t IntAt(const std::string& bytes, size_t at)
        {
            uint32_t u = 0;
            // Starts at the highest byte. The cast to uint8_t keeps a char of 128 or more from
            // spreading its sign into the bits above.
            for (int i = 3; i >= 0; --i)
                u = u << 8 | (uint8_t)bytes[at + (size_t)i];
            return (int32_t)u;
        }

        // The layout assertion adds up sizes only, so swapping two columns of equal size would
        // still compile and change what the receiver reads. New fields need a change both here and
        // in that sum.
        void PutState(RecordWriter& w, const TableState& s)
        {
            // Must stay first, since ReadSentPlay takes the seat and the card text from the start
            // of the state.
            w.Append(WritePlay(s.myPlay));
            w.Append(WritePlay(s.lastPlay));
            for (const Play& p : s.seatPlays)
                w.Append(WritePlay(p));
            w.Byte(s.phase);
            w.Byte(s.playerCount);
            w.Byte(s.drawPending);
            w.Byte(s.turnSeat);
            w.Int(s.infoValueA);
            w.Int(s.infoValueB);
            w.Int(s.dealCount);
            for (const auto& pair : s.autoPlay)
            {
                w.Int(pair[0]);
                w.Int(pair[1]);
            }
            w.Ints(s.scoreA);
            w.Ints(s.roundScore);
            w.Ints(s.scoreB);
            w.Ints(s.scoreC);
            w.Bytes(s.countA);
            w.Bytes(s.finishOrder);
            w.Bytes(s.cardsLeft);
            w.Bytes(s.inRound);
            w.Byte(s.outCount);
            w.Byte(s.scoreOffset);
            w.Byte(s.markedSeat);
            w.Bytes(s.pairValue);
            w.Ints(s.scoreD);
            w.Bytes(s.settled);
            for (size_t i = 0; i < kStatePadding; ++i)
                w.Byte(0);
        }
    }

    // The field must have room for kCardTextField bytes. A text that is too long returns false and
    // leaves the field as it was.
    bool WriteCardText(const std::string& text, uint8_t* field)
    {
        if (text.size() > kLongestCardText)
            return false;
        // Clears the whole field first, so no old bytes remain behind a shorter text.
        memset(field, 0, kCardTextField);
        field[0] = (uint8_t)text.size();
        memcpy(field + 1, text.data(), text.size());
        return true;
    }

    std::string JoinIds(const std::vector<int32_t>& ids)
    {
        std::string text;
        for (int32_t id : ids)
        {
            if (!text.empty())
                text += kSeparator;
            text += std::to_string(id);
        }
        return text;
    }

    // An empty text is a valid empty list. On false the list may already hold the ids read before
    // the bad one, so callers must not use it.
    bool SplitIds(const std::string& text, std::vector<int32_t>* ids)
    {
        ids->clear();
        if (text.empty())
            return true;
        int32_t value = 0;
        size_t digits = 0;
        // Runs one step past the last character, so the end of the text closes the last id just as
        // a separator does. The end test comes first in the condition below for that reason.
        for (size_t i = 0; i <= text.size(); ++i)
        {
            if (i == text.size() || text[i] == kSeparator)
            {
                // No digits means a leading, trailing or doubled separator, and the whole text is
                // refused. The upper limit is the number of slots in the card table.
                if (digits == 0 || value < 1 || value > kHighestId)
                    return false;
                ids->push_back(value);
                value = 0;
                digits = 0;
                continue;
            }
            // A fourth digit is refused, so value never passes 999 and cannot overflow. Leading
            // zeros count as digits: 007 reads as 7, 0007 fails.
            if (text[i] < '0' || text[i] > '9' || digits >= 3)
                return false;
            value = value * 10 + (text[i] - '0');
            ++digits;
        }
        return true;
    }

    std::string WritePlay(const Play& play)
    {
        RecordWriter w;
        w.Byte(play.seat);
        w.Byte(play.level);
        w.Byte(play.rank);
        w.Bytes(play.unused3);
        w.Byte(play.smallJokers);
        w.Byte(play.captionCount);
        w.Byte(play.unused7);
        // Starts as zeros, so a text that WriteCardText refuses would go out with length 0.
        std::array<uint8_t, kCardTextField> field{};
        // A text too long for the field is never built by the table (its plays are checked).
        WriteCardText(play.cardText, field.data());
        w.Bytes(field);
        return w.Text();
    }

    std::string WriteState(const TableState& state)
    {
        RecordWriter w;
        PutState(w, state);
        return w.Text();
    }

    std::string WriteCardTable(const CardTable& cards)
    {
        RecordWriter w;
        // Each card takes 12 bytes, the id as an integer and eight single bytes. The position in
        // the table is not written, so the order of the cards carries it.
        for (const CardRecord& c : cards)
        {
            w.Int(c.id);
            w.Byte(c.suit);
            w.Byte(c.unused5);
            w.Byte(c.rank);
            w.Byte(c.unused7);
            w.Byte(c.owner);
            w.Byte(c.unused9);
            w.Byte(c.location);
            w.Byte(c.unused11);
        }
        return w.Text();
    }

    // The state comes first, so its offsets are the same with or without the card table behind it.
    std::string WriteFullState(const TableState& state, const CardTable& cards) { return WriteState(state) + WriteCardTable(cards); }

    std::string WriteSeatRecord(const SeatRecord& r)
    {
        RecordWriter w;
        w.Int(r.seat);
        w.Int(r.valueA);
        w.Int(r.valueB);
        w.Int(r.valueC);
        w.Int(r.valueD);
        return w.Text();
    }

    std::string WriteAutoPlay(const AutoPlayRecord& r)
    {
        RecordWriter w;
        w.Int(r.mode);
        w.Int(r.on);
        w.Int(r.seat);
        w.Int(r.phase);
        return w.Text();
    }

    // Takes only the seat and the card ids from a returned state, which may come with or without
    // the card table; the other fields are ignored. An empty text succeeds with no ids.
    bool ReadSentPlay(const std::string& bytes, int* seat, std::vector<int32_t>* ids)
    {
        if (bytes.size() != kStateBytes && bytes.size() != kFullStateBytes)
            return false;
        // Read as unsigned, so a length byte of 200 is 200 and not a negative char that would turn
        // into a huge size.
        const size_t length = (uint8_t)bytes[kMyPlayTextOffset];
        if (length > kLongestCardText)
            return false;
        const std::string text = bytes.substr(kMyPlayTextOffset + 1, length);
        // A zero byte inside the stated length refuses the play, so the length has to match the
        // real text. The seat is set only after this check, but ids may have changed by then.
        if (text.find('\0') != std::string::npos || !SplitIds(text, ids))
            return false;
        *seat = (uint8_t)bytes[0];
        return true;
    }

    bool ReadSeatRecord(const std::string& bytes, SeatRecord* r)
    {
        if (bytes.size() != kSeatRecordBytes)
            return false;
        // The offsets follow the order in WriteSeatRecord, four bytes to a field; a change to one
        // needs the same change in the other.
        r->seat = IntAt(bytes, 0);
        r->valueA = IntAt(bytes, 4);
        r->valueB = IntAt(bytes, 8);
        r->valueC = IntAt(bytes, 12);
        r->valueD = IntAt(bytes, 16);
        return true;
    }

    bool ReadAutoPlay(const std::string& bytes, AutoPlayRecord* r)
    {
        if (bytes.size() != kAutoPlayBytes)
            return false;
        // Mirrors WriteAutoPlay field by field. The record is filled only once the size matches,
        // so on false it keeps its old values.
        r->mode = IntAt(bytes, 0);
        r->on = IntAt(bytes, 4);
        r->seat = IntAt(bytes, 8);
        r->phase = IntAt(bytes, 12);
        return true;
    }
}
