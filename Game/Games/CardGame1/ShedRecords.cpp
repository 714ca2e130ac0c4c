/*
 * Converts the table's records between typed structs and the fixed byte layouts exchanged with the
 * server, and those bytes to and from Base64 text. Incoming text is decoded to bytes, then a
 * record's Read checks the size before it touches a field; outgoing records go through ToBytes and
 * then the encoder. A message is the table state followed directly by the card set, and the
 * state's seat count selects which of two layouts applies. Failure is reported by false or by an
 * empty byte vector, so callers test for those before they use a result.
 */
#include "Game/Games/CardGame1/ShedRecords.h"

#include <algorithm>
#include <cstring>

#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Format.h"

namespace game
{
    namespace shed_records
    {
        // Lowest byte first, whatever the machine's own order or the pointer's alignment. Bytes 10
        // 27 00 00 (hex) give 0x2710, which is 10000. Each byte is widened to unsigned before its
        // shift, because a top byte of 0x80 or more would otherwise be shifted into the sign bit
        // of an int.
        int32_t ReadI32(const uint8_t* p)
        {
            return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
        }
        // The inverse of ReadI32. Going through unsigned makes a negative value keep its bit
        // pattern: -1 is written as four bytes of FF and reads back as -1.
        void WriteI32(uint8_t* p, int32_t value)
        {
            const uint32_t v = (uint32_t)value;
            p[0] = (uint8_t)v;
            p[1] = (uint8_t)(v >> 8);
            p[2] = (uint8_t)(v >> 16);
            p[3] = (uint8_t)(v >> 24);
        }
        // Like the other helpers on raw pointers it has no length check; the public Read and Write
        // methods compare the buffer size with the layout first.
        ShedBytes ReadBytes(const uint8_t* p, int32_t count) { return ShedBytes(p, p + count); }
        std::vector<int32_t> ReadInts(const uint8_t* p, int32_t count)
        {
            std::vector<int32_t> values((size_t)count);
            for (int32_t i = 0; i < count; ++i)
                values[(size_t)i] = ReadI32(p + 4 * i);
            return values;
        }
        // Shorter than declared: false (the caller writes nothing); longer: cut.
        bool Fits(size_t have, int32_t declared) { return have >= (size_t)declared; }
        // Copies exactly count bytes, so the vector must already have passed Fits; a longer one is
        // cut here without notice.
        void WriteBytes(uint8_t* p, const ShedBytes& bytes, int32_t count) { std::memcpy(p, bytes.data(), (size_t)count); }
        void WriteInts(uint8_t* p, const std::vector<int32_t>& values, int32_t count)
        {
            for (int32_t i = 0; i < count; ++i)
                WriteI32(p + 4 * i, values[(size_t)i]);
        }
        // Stops at the first zero byte or at the limit, so text that fills its whole field without
        // a terminator still ends inside that field.
        std::string TextOf(const uint8_t* p, size_t limit)
        {
            const uint8_t* end = std::find(p, p + limit, (uint8_t)0);
            return std::string(p, end);
        }

        // Expects d to hold at least the state size of S seats, which ShedTableState::Read has
        // checked. Each per-seat vector comes out with exactly S entries, the length WriteState
        // later asks for.
        template<int32_t S>
        bool ReadState(ShedTableState& s, const uint8_t* d)
        {
            using L = ShedLayout<S>;
            // Filled aside and moved into s at the end, so an exception from an allocation halfway
            // leaves the caller's state as it was.
            ShedTableState r;
            r.seatCount = S;
            r.seatCardTexts = ReadBytes(d + L::kSeatCardTexts, L::kSeatCardTextBytes);
            r.seatHistograms = ReadBytes(d + L::kSeatHistograms, L::kSeatHistogramBytes);
            // The results of these two reads can be ignored: the size passed is the very one the
            // record tests for, so its only failure cannot occur.
            r.myPlay.Read(d + L::kMyPlay, ShedPlayLayout::kSize);
            r.lastPlay.Read(d + L::kLastPlay, ShedPlayLayout::kSize);
            r.phase = d[L::kPhase];
            r.seatFlags.resize(S);
            for (int32_t i = 0; i < S; ++i)
            {
                const uint8_t* f = d + L::kSeatFlags + ShedSeatFlagsLayout::kSize * i;
                r.seatFlags[(size_t)i] = { ReadI32(f + ShedSeatFlagsLayout::kAutoPlay), ReadI32(f + ShedSeatFlagsLayout::kAutoPlayShown) };
            }
            r.infoByte = d[L::kInfoByte];
            r.turnSeat = d[L::kTurnSeat];
            r.seatValuesA = ReadInts(d + L::kSeatValuesA, S);
            r.seatValuesB = ReadInts(d + L::kSeatValuesB, S);
            r.seatValuesC = ReadInts(d + L::kSeatValuesC, S);
            r.cardsLeft = ReadInts(d + L::kCardsLeft, S);
            r.seatValuesD = ReadInts(d + L::kSeatValuesD, S);
            r.seatValuesE = ReadInts(d + L::kSeatValuesE, S);
            r.tableValue = ReadI32(d + L::kTableValue);
            r.seatValuesF = ReadInts(d + L::kSeatValuesF, S);
            r.scoreDelta = ReadInts(d + L::kScoreDelta, S);
            r.extra64 = ReadBytes(d + L::kExtra64, 8);
            r.extra32 = ReadI32(d + L::kExtra32);
            r.tail = ReadBytes(d + L::kTail, L::kTailBytes);
            s = std::move(r);
            return true;
        }

        // The vectors are public and may have been resized since the state was read, so their
        // lengths are all tested before the first byte is written. A vector one entry short makes
        // the whole write fail instead of reading past its end.
        template<int32_t S>
        bool WriteState(const ShedTableState& s, uint8_t* d)
        {
            using L = ShedLayout<S>;
            const bool fits = Fits(s.seatCardTexts.size(), L::kSeatCardTextBytes) && Fits(s.seatHistograms.size(), L::kSeatHistogramBytes) &&
                              Fits(s.seatFlags.size(), S) && Fits(s.seatValuesA.size(), S) && Fits(s.seatValuesB.size(), S) &&
                              Fits(s.seatValuesC.size(), S) && Fits(s.cardsLeft.size(), S) && Fits(s.seatValuesD.size(), S) &&
                              Fits(s.seatValuesE.size(), S) && Fits(s.seatValuesF.size(), S) && Fits(s.scoreDelta.size(), S) &&
                              Fits(s.extra64.size(), 8) && Fits(s.tail.size(), L::kTailBytes);
            if (!fits)
                return false;
            // Clearing first makes any byte that no field covers go out as zero. It has to come
            // before the play records and fields are written, or it would wipe them.
            std::memset(d, 0, L::kStateSize);
            // The play records test their own text length, so this can still fail after the buffer
            // was cleared. The contents of d mean nothing after a false; ToBytes drops its buffer
            // in that case.
            if (!s.myPlay.Write(d + L::kMyPlay, ShedPlayLayout::kSize) || !s.lastPlay.Write(d + L::kLastPlay, ShedPlayLayout::kSize))
                return false;
            WriteBytes(d + L::kSeatCardTexts, s.seatCardTexts, L::kSeatCardTextBytes);
            WriteBytes(d + L::kSeatHistograms, s.seatHistograms, L::kSeatHistogramBytes);
            d[L::kPhase] = s.phase;
            for (int32_t i = 0; i < S; ++i)
            {
                uint8_t* f = d + L::kSeatFlags + ShedSeatFlagsLayout::kSize * i;
                WriteI32(f + ShedSeatFlagsLayout::kAutoPlay, s.seatFlags[(size_t)i].autoPlay);
                WriteI32(f + ShedSeatFlagsLayout::kAutoPlayShown, s.seatFlags[(size_t)i].autoPlayShown);
            }
            d[L::kInfoByte] = s.infoByte;
            d[L::kTurnSeat] = s.turnSeat;
            WriteInts(d + L::kSeatValuesA, s.seatValuesA, S);
            WriteInts(d + L::kSeatValuesB, s.seatValuesB, S);
            WriteInts(d + L::kSeatValuesC, s.seatValuesC, S);
            WriteInts(d + L::kCardsLeft, s.cardsLeft, S);
            WriteInts(d + L::kSeatValuesD, s.seatValuesD, S);
            WriteInts(d + L::kSeatValuesE, s.seatValuesE, S);
            WriteI32(d + L::kTableValue, s.tableValue);
            WriteInts(d + L::kSeatValuesF, s.seatValuesF, S);
            WriteInts(d + L::kScoreDelta, s.scoreDelta, S);
            WriteBytes(d + L::kExtra64, s.extra64, 8);
            WriteI32(d + L::kExtra32, s.extra32);
            WriteBytes(d + L::kTail, s.tail, L::kTailBytes);
            return true;
        }
    }

    using namespace shed_records;

    // Gives 0 for any seat count other than 2 or 3. Callers use that 0 as the sign of an
    // unsupported count, so a new variant must be added here and wherever a layout is chosen by
    // seat count.
    int32_t ShedSizes::StateSize(int32_t seatCount)
    {
        return seatCount == 3 ? ShedLayout<3>::kStateSize : seatCount == 2 ? ShedLayout<2>::kStateSize : 0;
    }
    int32_t ShedSizes::MessageSize(int32_t seatCount)
    {
        return seatCount == 3 ? ShedLayout<3>::kMessageSize : seatCount == 2 ? ShedLayout<2>::kMessageSize : 0;
    }

    // [SECTION] ShedPlayRecord
    ShedPlayRecord ShedPlayRecord::Fresh()
    {
        // The text area gets its full length at once because Write refuses a record whose text is
        // shorter than the layout's field.
        ShedPlayRecord r;
        r.cardsText.assign(ShedPlayLayout::kCardsTextBytes, 0);
        return r;
    }
    // Accepts a buffer longer than the record and ignores the rest. After the size check nothing
    // can fail, so a false leaves the old values in place.
    bool ShedPlayRecord::Read(const uint8_t* d, size_t size)
    {
        if (size < (size_t)ShedPlayLayout::kSize)
            return false;
        seat = ReadI32(d + ShedPlayLayout::kSeat);
        cardCount = ReadI32(d + ShedPlayLayout::kCardCount);
        keyRank = ReadI32(d + ShedPlayLayout::kKeyRank);
        handType = d[ShedPlayLayout::kHandType];
        cardsText = ReadBytes(d + ShedPlayLayout::kCardsText, ShedPlayLayout::kCardsTextBytes);
        return true;
    }
    // Needs cardsText at its full declared length, as Fresh, Read and SetText leave it. Both
    // checks come before the clearing, so a false leaves d untouched.
    bool ShedPlayRecord::Write(uint8_t* d, size_t size) const
    {
        if (size < (size_t)ShedPlayLayout::kSize || !Fits(cardsText.size(), ShedPlayLayout::kCardsTextBytes))
            return false;
        std::memset(d, 0, ShedPlayLayout::kSize);
        WriteI32(d + ShedPlayLayout::kSeat, seat);
        WriteI32(d + ShedPlayLayout::kCardCount, cardCount);
        WriteI32(d + ShedPlayLayout::kKeyRank, keyRank);
        d[ShedPlayLayout::kHandType] = handType;
        WriteBytes(d + ShedPlayLayout::kCardsText, cardsText, ShedPlayLayout::kCardsTextBytes);
        // The text's terminator is the record's last byte even when the server filled all 100.
        d[ShedPlayLayout::kCardsText + ShedPlayLayout::kCardsTextBytes - 1] = 0;
        return true;
    }
    // The last byte is kept out of the search, as it is reserved for the terminator. If all 100
    // bytes are non-zero the result has 99 characters; an empty vector gives an empty text.
    std::string ShedPlayRecord::Text() const
    {
        return TextOf(cardsText.data(), std::min(cardsText.size(), (size_t)ShedPlayLayout::kCardsTextBytes - 1));
    }
    // Text beyond 99 bytes is cut: of 120 bytes the first 99 are copied and byte 99 keeps the zero
    // from the assign. Refilling the whole area also removes the tail of a longer earlier text.
    void ShedPlayRecord::SetText(const std::string& text)
    {
        cardsText.assign(ShedPlayLayout::kCardsTextBytes, 0);
        const size_t n = std::min(text.size(), (size_t)ShedPlayLayout::kCardsTextBytes - 1);
        std::memcpy(cardsText.data(), text.data(), n);
    }

    // [SECTION] ShedCardSet
    ShedCardSet ShedCardSet::Fresh()
    {
        // Sized to the full card count so that the set can be written at once; Write refuses a
        // shorter one.
        ShedCardSet s;
        s.cards.resize(ShedCardLayout::kCardCount);
        return s;
    }
    // The records are replaced only after the size check, so input that is too short keeps the
    // previous cards.
    bool ShedCardSet::Read(const uint8_t* d, size_t size)
    {
        if (size < (size_t)ShedCardLayout::kSetSize)
            return false;
        cards.assign(ShedCardLayout::kCardCount, {});
        for (int32_t i = 0; i < ShedCardLayout::kCardCount; ++i)
        {
            const uint8_t* c = d + ShedCardLayout::kSize * i;
            ShedCardRecord& r = cards[(size_t)i];
            r.value = ReadI32(c + ShedCardLayout::kValue);
            r.b4 = c[ShedCardLayout::kB4];
            r.b5 = c[ShedCardLayout::kB5];
            r.rank = c[ShedCardLayout::kRank];
            r.b7 = c[ShedCardLayout::kB7];
            r.owner = c[ShedCardLayout::kOwner];
            r.used = c[ShedCardLayout::kUsed];
        }
        return true;
    }
    bool ShedCardSet::Write(uint8_t* d, size_t size) const
    {
        if (size < (size_t)ShedCardLayout::kSetSize || !Fits(cards.size(), ShedCardLayout::kCardCount))
            return false;
        // Zeroes any bytes between the fields of a card, so the output depends on the record's
        // values alone.
        std::memset(d, 0, ShedCardLayout::kSetSize);
        for (int32_t i = 0; i < ShedCardLayout::kCardCount; ++i)
        {
            uint8_t* c = d + ShedCardLayout::kSize * i;
            const ShedCardRecord& r = cards[(size_t)i];
            WriteI32(c + ShedCardLayout::kValue, r.value);
            c[ShedCardLayout::kB4] = r.b4;
            c[ShedCardLayout::kB5] = r.b5;
            c[ShedCardLayout::kRank] = r.rank;
            c[ShedCardLayout::kB7] = r.b7;
            c[ShedCardLayout::kOwner] = r.owner;
            c[ShedCardLayout::kUsed] = r.used;
        }
        return true;
    }
    // An empty result means that the set held too few cards; a successful one has the full set
    // size.
    ShedBytes ShedCardSet::ToBytes() const
    {
        ShedBytes out(ShedCardLayout::kSetSize);
        return Write(out.data(), out.size()) ? out : ShedBytes();
    }

    // [SECTION] ShedTableState
    ShedTableState ShedTableState::Fresh(int32_t seatCount)
    {
        ShedTableState s;
        // Reading a block of zeros gives every per-seat vector its proper length, which keeps
        // Fresh in step with the layout without a second list of sizes.
        const ShedBytes zeros((size_t)std::max(ShedSizes::StateSize(seatCount), 0), 0);
        // For an unsupported count the size is 0 and Read fails. The seat count then becomes 0, so
        // ToBytes gives an empty result and the per-seat texts come back empty.
        if (!s.Read(zeros.data(), zeros.size(), seatCount))
            s.seatCount = 0;
        return s;
    }
    // Longer input is accepted, and ShedPlayMessage::Read relies on that when it passes the whole
    // message. Past the size check the count can only be 3 or 2, so the choice below needs no
    // third case.
    bool ShedTableState::Read(const uint8_t* d, size_t size, int32_t seats)
    {
        const int32_t need = ShedSizes::StateSize(seats);
        if (need == 0 || size < (size_t)need)
            return false;
        return seats == 3 ? ReadState<3>(*this, d) : ReadState<2>(*this, d);
    }
    // The layout follows the state's own seatCount, so changing that field without resizing the
    // vectors makes a write for more seats fail.
    bool ShedTableState::Write(uint8_t* d, size_t size) const
    {
        const int32_t need = ShedSizes::StateSize(seatCount);
        if (need == 0 || size < (size_t)need)
            return false;
        return seatCount == 3 ? WriteState<3>(*this, d) : WriteState<2>(*this, d);
    }
    ShedBytes ShedTableState::ToBytes() const
    {
        ShedBytes out((size_t)ShedSizes::StateSize(seatCount));
        return !out.empty() && Write(out.data(), out.size()) ? out : ShedBytes();
    }
    // Seats count from 1: seat 1 starts at offset 0, seat 2 one window later. One window width
    // serves both seat counts.
    std::string ShedTableState::SeatCardText(int32_t seat) const
    {
        constexpr int32_t window = ShedLayout<3>::kCardTextWindow;
        // For seat 0 this wraps to a huge unsigned offset, which is harmless only because the
        // range test on the next line comes first and ends the check before the offset is used.
        const size_t at = (size_t)(seat - 1) * window;
        if (seat < 1 || seat > seatCount || at + window > seatCardTexts.size())
            return {};
        return TextOf(seatCardTexts.data() + at, window);
    }
    std::string ShedTableState::SeatHistogram(int32_t seat) const
    {
        constexpr int32_t window = ShedLayout<3>::kHistogramWindow;
        const size_t at = (size_t)(seat - 1) * window;
        if (seat < 1 || seat > seatCount || at + window > seatHistograms.size())
            return {};
        std::string digits;
        // Skips bytes below '0' instead of stopping at them, so digits after a gap are kept and
        // close up: '2', 0, '1' gives "21". The scan covers the whole window, unlike SeatCardText,
        // which ends at the first zero.
        for (size_t i = at; i < at + window; ++i)
            if (seatHistograms[i] >= '0')
                digits.push_back((char)seatHistograms[i]);
        return digits;
    }

    // [SECTION] ShedPlayMessage and ShedAutoPlayNotice
    ShedPlayMessage ShedPlayMessage::Fresh(int32_t seatCount)
    {
        return { ShedTableState::Fresh(seatCount), ShedCardSet::Fresh() };
    }
    bool ShedPlayMessage::Read(const uint8_t* d, size_t size, int32_t seats)
    {
        const int32_t stateSize = ShedSizes::StateSize(seats);
        if (stateSize == 0 || size < (size_t)ShedSizes::MessageSize(seats))
            return false;
        // Both parts are read into a local message and moved over together, so a failure in either
        // one cannot leave a new state beside old cards.
        ShedPlayMessage r;
        // The card set begins where the state ends. The subtraction cannot wrap, since the size
        // was compared with the full message size above.
        if (!r.state.Read(d, size, seats) || !r.cardSet.Read(d + stateSize, size - (size_t)stateSize))
            return false;
        *this = std::move(r);
        return true;
    }
    // The buffer size and the offset of the cards both come from the state's seat count. If either
    // part refuses to write, the half-filled buffer is dropped and the result is empty.
    ShedBytes ShedPlayMessage::ToBytes() const
    {
        const int32_t stateSize = ShedSizes::StateSize(state.seatCount);
        if (stateSize == 0)
            return {};
        ShedBytes out((size_t)ShedSizes::MessageSize(state.seatCount));
        if (!state.Write(out.data(), (size_t)stateSize) || !cardSet.Write(out.data() + stateSize, out.size() - (size_t)stateSize))
            return {};
        return out;
    }

    bool ShedAutoPlayNotice::Read(const uint8_t* d, size_t size)
    {
        if (size < (size_t)ShedNoticeLayout::kSize)
            return false;
        on = ReadI32(d + ShedNoticeLayout::kOn);
        onShown = ReadI32(d + ShedNoticeLayout::kOnShown);
        seat = ReadI32(d + ShedNoticeLayout::kSeat);
        phase = d[ShedNoticeLayout::kPhase];
        return true;
    }
    // Has no failure case, as the notice holds only plain numbers; the result always has the full
    // notice size, with uncovered bytes zero.
    ShedBytes ShedAutoPlayNotice::ToBytes() const
    {
        ShedBytes out(ShedNoticeLayout::kSize, 0);
        WriteI32(out.data() + ShedNoticeLayout::kOn, on);
        WriteI32(out.data() + ShedNoticeLayout::kOnShown, onShown);
        WriteI32(out.data() + ShedNoticeLayout::kSeat, seat);
        out[ShedNoticeLayout::kPhase] = phase;
        return out;
    }

    // [SECTION] Base64
    ShedBytes ShedWire::DecodeBase64(Ref<System::String> text)
    {
        if (text.Get() == nullptr)
            return {};
        Ref<Array<uint8_t>> bytes;
        try
        {
            bytes = System::Convert::FromBase64String(text);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // Only a format error counts as bad input. Any other managed exception is thrown on
            // unchanged, so that it is not mistaken for a malformed message.
            if (As<System::FormatException>(w.Exception()).Get() == nullptr)
                throw;
            return {};
        }
        if (bytes.Get() == nullptr)
            return {};
        ShedBytes out((size_t)bytes->get_Length());
        for (int32_t i = 0; i < bytes->get_Length(); ++i)
            out[(size_t)i] = bytes->at(i);
        return out;
    }
    // An empty vector, which is also what a failed ToBytes returns, becomes an empty text and not
    // an error, so a sender has to test the bytes before encoding them.
    Ref<System::String> ShedWire::EncodeBase64(const ShedBytes& bytes)
    {
        Ref<Array<uint8_t>> managed = Array<uint8_t>::New((int32_t)bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            managed->at((int32_t)i) = bytes[i];
        return System::Convert::ToBase64String(managed);
    }
}
