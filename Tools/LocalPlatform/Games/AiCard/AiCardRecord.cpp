/*
 * Converts between the Record struct and its fixed byte layout, and between card lists and their
 * text. Pack and Read walk the same fields in the same order through a cursor that moves on with
 * each value, and jump with At wherever padding or a new block comes. A change to one needs the
 * same change in the other, or all fields up to the next At shift. JoinCards then PackText build a
 * stored list; UnpackText then SplitCards take it apart.
 */
#include "Tools/LocalPlatform/Games/AiCard/AiCardRecord.h"

#include <string.h>

namespace aicardhost
{
    namespace
    {
        constexpr size_t kText16Bytes = 9;
        constexpr size_t kBottomCardsBytes = 13;
        constexpr size_t kPlayCardsBytes = 81;
        constexpr size_t kNoteTextBytes = 200;
        // From the seat to the end of a play's padding: byte105 ends at 106 and two zero bytes
        // follow. A play at 60 thus ends at 168, where value168 lies.
        constexpr size_t kPlayBytes = 108;
        // The card count follows here, and the cards start 4 bytes later: 528 + 54 * 20 = 1608,
        // the whole record.
        constexpr size_t kHeaderBytes = 524;
        constexpr size_t kValue28At = 28;
        constexpr size_t kValue52At = 52;
        constexpr size_t kNoteAt = 304;
        constexpr size_t kPlayValue4At = 4;    // within a play
        constexpr size_t kPlayValue92At = 92;  // within a play: then its hand type and the rest
        constexpr size_t kPackedLengthBelow = 256;  // the packed form's length is one character
        constexpr char kFirstPlainCharacter = '/';  // a text all at or above it is not packed

        // Writes at fixed places of a zeroed buffer.
        class Writer
        {
        public:
            explicit Writer(std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
            void At(size_t offset) { m_At = offset; }
            void U8(uint8_t v) { m_Bytes[m_At++] = v; }
            // Goes through uint16_t so that a negative value keeps its two-byte pattern: -2 is
            // stored as FE FF.
            void I16(int16_t v) { Little((uint32_t)(uint16_t)v, 2); }
            void I32(int32_t v) { Little((uint32_t)v, 4); }
            template<size_t N>
            void Bytes(const std::array<uint8_t, N>& v)
            {
                for (uint8_t b : v)
                    U8(b);
            }
            // Longer text is cut to size - 1 bytes so that a zero still ends it. The cursor moves
            // by the full field size whatever the length of the text.
            void Text(const std::string& text, size_t size)
            {
                const size_t n = text.size() < size - 1 ? text.size() : size - 1;
                memcpy(&m_Bytes[m_At], text.data(), n);
                m_At += size;  // the rest, its zero included, stays zero
            }
            size_t Where() const { return m_At; }

        private:
            // Lowest byte first by shifting, so the result does not depend on the machine's byte
            // order.
            void Little(uint32_t v, int count)
            {
                for (int i = 0; i < count; ++i)
                    m_Bytes[m_At++] = (uint8_t)(v >> (8 * i));
            }
            std::vector<uint8_t>& m_Bytes;
            size_t m_At = 0;
        };

        // The Writer's counterpart, also without a bounds check: Read verifies the length of the
        // whole buffer before making one.
        class Reader
        {
        public:
            explicit Reader(const uint8_t* bytes) : m_Bytes(bytes) {}
            void At(size_t offset) { m_At = offset; }
            uint8_t U8() { return m_Bytes[m_At++]; }
            int16_t I16() { return (int16_t)(uint16_t)Little(2); }
            int32_t I32() { return (int32_t)Little(4); }
            template<size_t N>
            void Bytes(std::array<uint8_t, N>& v)
            {
                for (uint8_t& b : v)
                    b = U8();
            }
            std::string Text(size_t size)
            {
                const char* start = reinterpret_cast<const char*>(m_Bytes + m_At);
                // The search for the zero stops at the field's end, so a field filled to the last
                // byte yields `size` characters and does not run into the next field.
                const size_t n = strnlen(start, size);
                m_At += size;
                return std::string(start, n);
            }

        private:
            uint32_t Little(int count)
            {
                uint32_t v = 0;
                for (int i = 0; i < count; ++i)
                    v |= (uint32_t)m_Bytes[m_At++] << (8 * i);
                return v;
            }
            const uint8_t* m_Bytes;
            size_t m_At = 0;
        };

        // `at` is where the play starts in the record. Value4 and the text fill 4 to 89 within it,
        // hence the jump to 92 before the next integer.
        void WritePlay(Writer& w, size_t at, const PlayInfo& p)
        {
            w.At(at);
            w.U8(p.seat);
            w.At(at + kPlayValue4At);
            w.I32(p.value4);
            w.Text(p.cards, kPlayCardsBytes);
            w.At(at + kPlayValue92At);
            w.I32(p.value92);
            w.I32(p.handType);
            w.I32(p.value100);
            w.U8(p.byte104);
            w.U8(p.byte105);
        }

        PlayInfo ReadPlay(Reader& r, size_t at)
        {
            PlayInfo p;
            r.At(at);
            p.seat = r.U8();
            r.At(at + kPlayValue4At);
            p.value4 = r.I32();
            p.cards = r.Text(kPlayCardsBytes);
            r.At(at + kPlayValue92At);
            p.value92 = r.I32();
            p.handType = r.I32();
            p.value100 = r.I32();
            p.byte104 = r.U8();
            p.byte105 = r.U8();
            return p;
        }
    }

    std::vector<uint8_t> Pack(const Record& rec)
    {
        // Zeroed at full size first: the padding and the tails of the texts are not all written
        // and rely on it.
        std::vector<uint8_t> bytes(kRecordBytes, 0);
        Writer w(bytes);
        w.U8(rec.byte0);
        w.U8(rec.landlordSeat);
        w.U8(rec.byte2);
        w.U8(rec.firstBidSeat);
        w.U8(rec.highBid);
        w.U8(rec.specialResult);
        w.U8(rec.byte6);
        w.U8(rec.byte7);
        w.Bytes(rec.bytes8);
        w.Bytes(rec.pair12);
        w.Bytes(rec.pair14);
        w.Text(rec.text16, kText16Bytes);
        // The text ends at 16 + 9 = 25, so three padding bytes are skipped to reach 28.
        w.At(kValue28At);
        w.I32(rec.value28);
        w.U8(rec.phase);
        w.Bytes(rec.bytes33);
        w.U8(rec.turnSeat);
        w.Text(rec.bottomCards, kBottomCardsBytes);
        // The bottom cards take 36 to 49; the next integer lies at 52.
        w.At(kValue52At);
        w.I32(rec.value52);
        w.U8(rec.choiceSeat);
        w.U8(rec.choice);
        w.U8(rec.bidSeat);
        w.U8(rec.bidValue);
        WritePlay(w, offsets::kPlay, rec.play);
        // WritePlay stops two bytes short of the block's end, so the cursor is set past that
        // padding.
        w.At(offsets::kPlay + kPlayBytes);
        w.I32(rec.value168);
        WritePlay(w, offsets::kLead, rec.lead);
        w.At(offsets::kLead + kPlayBytes);
        w.I32(rec.value280);
        for (int32_t v : rec.values284)
            w.I32(v);
        for (int16_t v : rec.values296)
            w.I16(v);
        // Three 16-bit values from 296 end at 302, two bytes before the notes.
        w.At(kNoteAt);
        w.I32(rec.noteA);
        w.I32(rec.noteB);
        w.Text(rec.noteText, kNoteTextBytes);
        w.At(offsets::kSeatScores);
        for (int32_t v : rec.seatScores)
            w.I32(v);
        w.At(kHeaderBytes);
        // Stored as given: the loop below writes all 54 entries whatever the count says, and an
        // unused one has value 0.
        w.I32(rec.cardCount);
        for (size_t i = 0; i < rec.cards.size(); ++i)
        {
            const CardInfo& c = rec.cards[i];
            w.At(offsets::kCards + i * offsets::kCardBytes);
            w.I32(c.value);
            w.U8(c.byte4);
            w.U8(c.byte5);
            w.U8(c.byte6);
            // Padding at offset 7 of the card, which puts short8 at 8.
            w.U8(0);
            w.I16(c.short8);
            w.U8(c.byte10);
            w.U8(c.strength);
            w.U8(c.byte12);
            w.U8(c.owner);
            w.U8(c.byte14);
            w.U8(c.played);
            w.U8(c.byte16);
            w.U8(c.byte17);
        }
        return bytes;
    }

    bool Read(const uint8_t* bytes, size_t length, Record* out)
    {
        if (bytes == nullptr || length != kRecordBytes || out == nullptr)
            return false;
        // Filled apart and copied to `*out` at the end, so a refused buffer leaves the caller's
        // record as it was.
        Record rec;
        Reader r(bytes);
        rec.byte0 = r.U8();
        rec.landlordSeat = r.U8();
        rec.byte2 = r.U8();
        rec.firstBidSeat = r.U8();
        rec.highBid = r.U8();
        rec.specialResult = r.U8();
        rec.byte6 = r.U8();
        rec.byte7 = r.U8();
        r.Bytes(rec.bytes8);
        r.Bytes(rec.pair12);
        r.Bytes(rec.pair14);
        rec.text16 = r.Text(kText16Bytes);
        r.At(kValue28At);
        rec.value28 = r.I32();
        rec.phase = r.U8();
        r.Bytes(rec.bytes33);
        rec.turnSeat = r.U8();
        rec.bottomCards = r.Text(kBottomCardsBytes);
        r.At(kValue52At);
        rec.value52 = r.I32();
        rec.choiceSeat = r.U8();
        rec.choice = r.U8();
        rec.bidSeat = r.U8();
        rec.bidValue = r.U8();
        rec.play = ReadPlay(r, offsets::kPlay);
        r.At(offsets::kPlay + kPlayBytes);
        rec.value168 = r.I32();
        rec.lead = ReadPlay(r, offsets::kLead);
        r.At(offsets::kLead + kPlayBytes);
        rec.value280 = r.I32();
        for (int32_t& v : rec.values284)
            v = r.I32();
        for (int16_t& v : rec.values296)
            v = r.I16();
        r.At(kNoteAt);
        rec.noteA = r.I32();
        rec.noteB = r.I32();
        rec.noteText = r.Text(kNoteTextBytes);
        r.At(offsets::kSeatScores);
        for (int32_t& v : rec.seatScores)
            v = r.I32();
        r.At(kHeaderBytes);
        rec.cardCount = r.I32();
        for (size_t i = 0; i < rec.cards.size(); ++i)
        {
            CardInfo& c = rec.cards[i];
            r.At(offsets::kCards + i * offsets::kCardBytes);
            c.value = r.I32();
            c.byte4 = r.U8();
            c.byte5 = r.U8();
            c.byte6 = r.U8();
            // Steps over the padding byte before short8; without it the rest of the card would be
            // read one byte early.
            r.U8();
            c.short8 = r.I16();
            c.byte10 = r.U8();
            c.strength = r.U8();
            c.byte12 = r.U8();
            c.owner = r.U8();
            c.byte14 = r.U8();
            c.played = r.U8();
            c.byte16 = r.U8();
            c.byte17 = r.U8();
        }
        *out = rec;
        return true;
    }

    // The values 3 and 16 give "3,16"; no values give an empty text, which stands for a pass in a
    // play.
    std::string JoinCards(const std::vector<int32_t>& values)
    {
        std::string text;
        for (size_t i = 0; i < values.size(); ++i)
        {
            if (i > 0)
                text += kCardSeparator;
            text += std::to_string(values[i]);
        }
        return text;
    }

    std::string PackText(const std::string& text)
    {
        // An empty text stays empty and gets no length character. From 256 on the length would not
        // fit one byte, so the text is returned as it is.
        if (text.empty() || text.size() >= kPackedLengthBelow)
            return text;
        // "3,16" becomes a character of code 4 followed by those four characters.
        return std::string(1, (char)text.size()) + text;
    }

    // A packed list is told by a character below '/'. One card has a length code of 1 or 2, and
    // longer lists contain the separator, which is below '/' too. A bare list of several cards
    // would therefore be taken as packed and lose its first character, so lists must pass through
    // PackText before they are stored.
    std::string UnpackText(const std::string& text)
    {
        if (text.empty())
            return text;
        bool plain = true;
        for (unsigned char c : text)
            plain = plain && c >= (unsigned char)kFirstPlainCharacter;
        if (plain)
            return text;
        // Read as unsigned, since a length above 127 would be negative where char is signed.
        // substr stops at the end of the text if the length claims more.
        const size_t n = (unsigned char)text[0];
        return text.substr(1, n);
    }

    // On false `*values` may hold the entries read before the bad character, so callers must not
    // use it. The values are not limited to the deck.
    bool SplitCards(const std::string& text, std::vector<int32_t>* values)
    {
        constexpr int32_t kLargestValue = 1000000;
        values->clear();
        if (text.empty())
            return true;
        int32_t current = 0;
        bool digits = false;
        for (char c : text)
        {
            if (c == kCardSeparator)
            {
                // A separator needs a digit before it, which refuses a leading or doubled one; the
                // check after the loop refuses a trailing one.
                if (!digits)
                    return false;
                values->push_back(current);
                current = 0;
                digits = false;
            }
            else if (c >= '0' && c <= '9')
            {
                // Tested before multiplying, which keeps the number within 32 bits: 1000000 may
                // still take one digit, giving at most 10000009, and a further digit is refused.
                if (current > kLargestValue)
                    return false;
                current = current * 10 + (c - '0');
                digits = true;
            }
            else
                return false;
        }
        if (!digits)
            return false;
        // The last value has no separator after it, so it is added here.
        values->push_back(current);
        return true;
    }
}
