/*
 * Converts the game's records to and from fixed-length byte strings, and lists of card codes to
 * and from a fixed text field. A record's Walk visits its fields in wire order, and the Writer or
 * Reader passed to it decides whether they are stored or loaded. The public functions wrap this:
 * writers work on a copy, and readers check the exact length before the first byte is read.
 * Changing the order or a Skip inside a Walk changes the layout in both directions at once.
 */
#include "Tools/LocalPlatform/Games/CardGame2/CardGame2Records.h"

namespace cardgame2host
{
    namespace
    {
        constexpr size_t kBoolBytes = 4;
        // Each count rounds a run of single bytes up to a multiple of four, so the next int32
        // keeps its offset: one phase byte and 3, two turn bytes and 2.
        constexpr size_t kPlayPadding = 2;
        constexpr size_t kPhasePadding = 3;
        constexpr size_t kTurnPadding = 2;
        constexpr size_t kCallPadding = 3;
        constexpr size_t kOptionBytePadding = 3;
        constexpr int kDecimalBase = 10;

        // One walk over a record's fields serves both ways, so the writer and the reader cannot
        // disagree on an offset.
        class Writer
        {
        public:
            // The size just reserves memory; the real length is whatever the Walk appends, so the
            // size constants must agree with the walks.
            explicit Writer(size_t size) { m_Out.reserve(size); }
            // Takes a non-const reference although it only reads, so that one Walk compiles for
            // both Writer and Reader.
            void U8(uint8_t& v) { m_Out.push_back((char)v); }
            void I32(int32_t& v)
            {
                // Lowest byte first, whatever the machine's own order: 162 becomes A2 00 00 00.
                // The unsigned cast makes -1 come out as four FF bytes.
                for (int k = 0; k < 4; ++k)
                    m_Out.push_back((char)(((uint32_t)v >> (8 * k)) & 0xFF));
            }
            void Bool(bool& v)
            {
                int32_t n = v ? 1 : 0;
                I32(n);
            }
            void Skip(size_t n) { m_Out.append(n, '\0'); }
            std::string Take() { return std::move(m_Out); }

        private:
            std::string m_Out;
        };

        // Keeps a reference to the input, which must outlive it, and relies on the caller having
        // checked the length, since the position moves on without a test.
        class Reader
        {
        public:
            explicit Reader(const std::string& in) : m_In(in) {}
            void U8(uint8_t& v) { v = (uint8_t)m_In[m_At++]; }
            void I32(int32_t& v)
            {
                uint32_t u = 0;
                // Through uint8_t first: where char is signed, A2 would widen to a negative number
                // and fill the upper bytes with ones.
                for (int k = 0; k < 4; ++k)
                    u |= (uint32_t)(uint8_t)m_In[m_At++] << (8 * k);
                v = (int32_t)u;
            }
            void Bool(bool& v)
            {
                int32_t n = 0;
                I32(n);
                v = n != 0;  // any non-zero value reads as true
            }
            void Skip(size_t n) { m_At += n; }

        private:
            const std::string& m_In;
            size_t m_At = 0;
        };

        // The array's length is deduced from its type, so resizing a field in its record changes
        // the bytes walked here, and the size constant has to follow.
        template<class V, size_t N>
        void Bytes(V& v, uint8_t (&a)[N])
        {
            for (uint8_t& b : a)
                v.U8(b);
        }
        template<class V, size_t N>
        void Ints(V& v, int32_t (&a)[N])
        {
            for (int32_t& n : a)
                v.I32(n);
        }

        template<class V>
        void Walk(V& v, ActionRecord& r)
        {
            v.U8(r.seat);
            v.U8(r.action);
            v.U8(r.value);
        }
        template<class V>
        void Walk(V& v, AutoPlayRecord& r)
        {
            v.I32(r.autoValue);
            v.I32(r.autoOn);
            v.I32(r.seat);
            v.I32(r.phase);
        }
        // The tag and its padding take 4 bytes, the three ints 12 and the three bools 12, which
        // makes 28 in all.
        template<class V>
        void Walk(V& v, CallRecord& r)
        {
            v.U8(r.tag);
            v.Skip(kCallPadding);
            v.I32(r.kind);
            v.I32(r.seat);
            v.I32(r.value);
            v.Bool(r.isSix);
            v.Bool(r.isFour);
            v.Bool(r.isTen);
        }
        template<class V>
        void Walk(V& v, PlayRecord& r)
        {
            v.I32(r.seat);
            v.I32(r.cardCount);
            v.I32(r.rank);
            v.U8(r.countByte);
            Bytes(v, r.cardText);
            v.U8(r.textCapacity);
            v.Skip(kPlayPadding);
        }
        template<class V>
        void Walk(V& v, OptionBlock& r)
        {
            v.Bool(r.flagA);
            v.Bool(r.flagB);
            v.Bool(r.handsRevealed);
            v.Bool(r.roundEnded);
            v.U8(r.byteValue);
            v.Skip(kOptionBytePadding);
            v.I32(r.intValue);
            Ints(v, r.pairA);
            Ints(v, r.pairB);
        }
        // The plays, the options and the call are walked in place with their own padding, so a
        // change to one of those layouts moves everything after it here.
        template<class V>
        void Walk(V& v, StateRecord& r)
        {
            Bytes(v, r.seatPlayTexts);
            Bytes(v, r.reserved);
            Walk(v, r.currentPlay);
            Walk(v, r.lastPlay);
            v.U8(r.phase);
            v.Skip(kPhasePadding);
            for (AutoPlayEntry& e : r.autoPlay)
            {
                v.I32(e.autoValue);
                v.I32(e.autoOn);
            }
            v.U8(r.spareByte);
            v.U8(r.turnSeat);
            v.Skip(kTurnPadding);
            Ints(v, r.bonusCounts);
            Ints(v, r.turnHold);
            Ints(v, r.finishOrder);
            Ints(v, r.pointsTaken);
            Ints(v, r.cardsLeft);
            v.I32(r.spareInt);
            Ints(v, r.scoreRows);
            Ints(v, r.seatResult);
            v.I32(r.extraValue);
            v.I32(r.referencePlayerId);
            v.I32(r.extraValue2);
            Walk(v, r.options);
            Ints(v, r.seatValuesA);
            Ints(v, r.valuesB);
            v.I32(r.counterA);
            v.I32(r.counterB);
            v.I32(r.counterC);
            v.I32(r.counterD);
            Walk(v, r.call);
            Bytes(v, r.seatMarksA);
            Bytes(v, r.seatMarksB);
            Bytes(v, r.seatMarksC);
            Bytes(v, r.handShown);
            Bytes(v, r.handControl);
        }
        template<class V>
        void Walk(V& v, CardTable& r)
        {
            // Twelve bytes an entry: the code takes 0 to 3, then each single byte is followed by
            // one of padding, at offsets 4, 6, 8 and 10.
            for (CardEntry& e : r.entries)
            {
                v.I32(e.cardCode);
                v.U8(e.suit);
                v.Skip(1);
                v.U8(e.rank);
                v.Skip(1);
                v.U8(e.ownerSeat);
                v.Skip(1);
                v.U8(e.location);
                v.Skip(1);
            }
        }

        // The record comes by value because Walk needs something it may write to, while the public
        // writers hold const references.
        template<class R>
        std::string Write(R r, size_t size)
        {
            Writer w(size);
            Walk(w, r);
            return w.Take();
        }
        template<class R>
        bool Read(const std::string& bytes, size_t size, R* r)
        {
            // The length must match exactly; on a mismatch the caller's record is left as it was.
            if (bytes.size() != size)
                return false;
            Reader reader(bytes);
            Walk(reader, *r);
            return true;
        }
    }

    std::string WriteAction(const ActionRecord& r) { return Write(r, kActionBytes); }
    std::string WriteFlag(const FlagRecord& r)
    {
        Writer w(kFlagBytes);
        // A copy is needed, as I32 won't bind to a const record's field.
        int32_t v = r.value;
        w.I32(v);
        return w.Take();
    }
    std::string WriteAutoPlay(const AutoPlayRecord& r) { return Write(r, kAutoPlayBytes); }
    std::string WriteCall(const CallRecord& r) { return Write(r, kCallBytes); }
    std::string WriteState(const StateRecord& r) { return Write(r, kStateBytes); }
    std::string WriteCardTable(const CardTable& r) { return Write(r, kCardTableBytes); }
    std::string WriteFullState(const StateRecord& state, const CardTable& cards) { return WriteState(state) + WriteCardTable(cards); }

    bool ReadAction(const std::string& bytes, ActionRecord* r) { return Read(bytes, kActionBytes, r); }
    bool ReadFlag(const std::string& bytes, FlagRecord* r)
    {
        if (bytes.size() != kFlagBytes)
            return false;
        Reader reader(bytes);
        reader.I32(r->value);
        return true;
    }
    bool ReadAutoPlay(const std::string& bytes, AutoPlayRecord* r) { return Read(bytes, kAutoPlayBytes, r); }
    bool ReadCall(const std::string& bytes, CallRecord* r) { return Read(bytes, kCallBytes, r); }
    bool ReadState(const std::string& bytes, StateRecord* r) { return Read(bytes, kStateBytes, r); }
    bool ReadCardTable(const std::string& bytes, CardTable* r) { return Read(bytes, kCardTableBytes, r); }
    bool ReadFullState(const std::string& bytes, StateRecord* state, CardTable* cards)
    {
        if (bytes.size() != kFullStateBytes)
            return false;
        // The state comes first and the cards follow with nothing between them, as WriteFullState
        // joins them. The temporary substrings live until the whole expression ends, so the
        // Reader's reference stays valid.
        return ReadState(bytes.substr(0, kStateBytes), state) && ReadCardTable(bytes.substr(kStateBytes), cards);
    }

    // [SECTION] Card texts
    bool WriteCardText(const std::vector<int>& codes, uint8_t (&field)[kCardTextBytes])
    {
        std::string text;
        for (int code : codes)
        {
            if (!text.empty())
                text += kListSeparator;
            text += std::to_string(code);
        }
        // Cleared before the length test, so a list that doesn't fit leaves an all-zero field, not
        // a cut-off one. A text may fill the field to its last byte and then has no zero after it.
        for (uint8_t& b : field)
            b = 0;
        if (text.size() > kCardTextBytes)
            return false;
        for (size_t i = 0; i < text.size(); ++i)
            field[i] = (uint8_t)text[i];
        return true;
    }

    bool ReadCardText(const uint8_t (&field)[kCardTextBytes], std::vector<int>* codes)
    {
        // On failure the list may already hold the codes read before the bad byte, so it counts
        // only when true is returned.
        codes->clear();
        size_t end = 0;
        while (end < kCardTextBytes && field[end] != 0)
            ++end;
        for (size_t i = end; i < kCardTextBytes; ++i)
            if (field[i] != 0)
                return false;  // bytes after the padding began: no text this game writes
        // An empty field is a valid text for no cards. It has to return here, because the loop
        // below would meet a separator without digits and refuse it.
        if (end == 0)
            return true;
        int value = 0;
        bool digits = false;
        // Runs one step past the text and supplies a separator there, so the last code is stored
        // like the others. A leading, doubled or trailing separator finds no digits before it and
        // fails.
        for (size_t i = 0; i <= end; ++i)
        {
            const char c = i < end ? (char)field[i] : kListSeparator;
            if (c >= '0' && c <= '9')
            {
                // Tested before the multiplication, so the value can't pass kTableCards * 10 + 9
                // however many digits follow.
                if (value > kTableCards)
                    return false;  // no code is that long; stops any overflow too
                value = value * kDecimalBase + (c - '0');
                digits = true;
            }
            else if (c == kListSeparator && digits)
            {
                codes->push_back(value);
                value = 0;
                digits = false;
            }
            else
                return false;
        }
        return true;
    }
}
