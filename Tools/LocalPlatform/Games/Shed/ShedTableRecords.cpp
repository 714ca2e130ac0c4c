/*
 * Turns the table's records into fixed-length little-endian byte strings and back, and wraps those
 * bytes in Base64 for travel. StateLayout derives the offsets that depend on the seat count, and
 * WriteState and ReadState both use it, so the two directions agree. Writers start from a zeroed
 * buffer, which leaves gaps and the unused ends of text fields as zeros. The record readers
 * compare the exact length first and return false on a mismatch before they touch the output. They
 * do not check field values, so a caller has to judge those itself.
 */
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"

#include <string.h>

#include <openssl/evp.h>

namespace shedhost
{
    namespace
    {
        // Offsets within a table state of S seats (the header's layout).
        struct StateLayout
        {
            // With 3 seats: histograms 192, myPlay 264, lastPlay 380, phase 496, flags 500,
            // infoByte 524, turnSeat 525, firstValues 528, extra64 628, extra32 636, tail 640,
            // size 656. Three bytes after phase and two after turnSeat belong to no field; they
            // keep the i32 fields that follow on multiples of 4.
            explicit StateLayout(int s)
                : seats(s), histograms(kCardTextBlock * s), myPlay(88 * s), lastPlay(88 * s + kPlayRecordBytes),
                  phase(88 * s + 2 * kPlayRecordBytes), flags(88 * s + 236), infoByte(96 * s + 236), turnSeat(96 * s + 237),
                  firstValues(96 * s + 240), extra64(128 * s + 244), extra32(128 * s + 252), tail(128 * s + 256), size(128 * s + 272)
            {
            }
            // The i-th of the per-seat i32 arrays from firstValues (tableValue, one i32, sits
            // between the sixth and the seventh).
            int Values(int i) const { return firstValues + 4 * seats * i + (i >= 6 ? 4 : 0); }
            // With 3 seats the sixth array (i = 5) starts at 528 + 60 = 588 and ends at 600, where
            // this value sits. The seventh (i = 6) therefore starts at 604, not 600, which is the
            // extra 4 that Values adds from i = 6 on.
            int TableValue() const { return firstValues + 4 * seats * 6; }

            int seats, histograms, myPlay, lastPlay, phase, flags, infoByte, turnSeat, firstValues, extra64, extra32, tail, size;
        };

        void PutI32(std::string& bytes, int at, int32_t value)
        {
            // Going through unsigned and shifting byte by byte gives the same image whatever the
            // byte order of the machine, and negative values keep their two's complement bits.
            const uint32_t v = (uint32_t)value;
            for (int i = 0; i < 4; ++i)
                bytes[(size_t)at + (size_t)i] = (char)((v >> (8 * i)) & 0xff);
        }

        int32_t GetI32(const std::string& bytes, int at)
        {
            uint32_t v = 0;
            // The inner cast to uint8_t matters where char is signed: a byte 0x80 would otherwise
            // widen to 0xffffff80 and set all the higher bits of the result.
            for (int i = 0; i < 4; ++i)
                v |= (uint32_t)(uint8_t)bytes[(size_t)at + (size_t)i] << (8 * i);
            return (int32_t)v;
        }

        // Text into a field of `size` bytes; `keepZero` leaves room for the terminating 0.
        void PutText(std::string& bytes, int at, int size, const std::string& text, bool keepZero)
        {
            // No terminator is written here: the caller's buffer must already be zeroed. With
            // keepZero a 100-byte field takes at most 99 characters, so its last byte stays 0;
            // without it a 63-character text fills a 63-byte window to the end.
            const size_t room = (size_t)size - (keepZero ? 1 : 0);
            memcpy(&bytes[(size_t)at], text.data(), text.size() < room ? text.size() : room);
        }

        std::string GetText(const std::string& bytes, int at, int size)
        {
            // The size limit is needed as well as the stop at 0, since a completely filled window
            // has no 0 and the next seat's text follows at once.
            std::string text;
            for (int i = 0; i < size && bytes[(size_t)at + (size_t)i] != 0; ++i)
                text.push_back(bytes[(size_t)at + (size_t)i]);
            return text;
        }

        // The text ends at byte 13 + 100 = 113 of the record's 116; the last three bytes stay as
        // the caller's buffer has them.
        void PutPlay(std::string& bytes, int at, const PlayRecord& play)
        {
            PutI32(bytes, at, play.seat);
            PutI32(bytes, at + 4, play.cardCount);
            PutI32(bytes, at + 8, play.keyRank);
            bytes[(size_t)at + 12] = (char)play.handType;
            PutText(bytes, at + 13, kPlayTextBytes, play.cardsText, true);
        }

        PlayRecord GetPlay(const std::string& bytes, int at)
        {
            PlayRecord play;
            play.seat = GetI32(bytes, at);
            play.cardCount = GetI32(bytes, at + 4);
            play.keyRank = GetI32(bytes, at + 8);
            play.handType = (uint8_t)bytes[(size_t)at + 12];
            play.cardsText = GetText(bytes, at + 13, kPlayTextBytes);
            return play;
        }

        // The per-seat arrays in their order in the record.
        template<class State>
        auto SeatValues(State& state, int i)
        {
            // The order here is the wire order and must match StateLayout::Values: index 6,
            // valuesF, is the first array after tableValue. The decltype lets one list serve both
            // the const state being written and the mutable one being read. The index is not
            // checked, so callers stay below kSeatValueArrays.
            decltype(&state.valuesA) arrays[] = {&state.valuesA, &state.valuesB, &state.valuesC, &state.cardsLeft,
                                                 &state.valuesD, &state.valuesE, &state.valuesF, &state.scoreDelta};
            return arrays[i];
        }
        constexpr int kSeatValueArrays = 8;

        // A vector shorter than the seat count is written as zeros for the seats it lacks, so
        // WriteState never reads past its end.
        int32_t At(const std::vector<int32_t>& values, int i) { return i < (int)values.size() ? values[(size_t)i] : 0; }
    }

    int StateBytes(int seats) { return StateLayout(seats).size; }
    int MessageBytes(int seats) { return StateBytes(seats) + kCardSetBytes; }

    // Each per-seat vector gets one zero or empty entry per seat; ReadState relies on this when it
    // assigns by index.
    TableState::TableState(int seatCount)
        : seats(seatCount), seatCardTexts((size_t)seatCount), seatHistograms((size_t)seatCount), seatFlags((size_t)seatCount),
          valuesA((size_t)seatCount), valuesB((size_t)seatCount), valuesC((size_t)seatCount), cardsLeft((size_t)seatCount),
          valuesD((size_t)seatCount), valuesE((size_t)seatCount), valuesF((size_t)seatCount), scoreDelta((size_t)seatCount)
    {
    }

    std::string WriteState(const TableState& state)
    {
        // state.seats alone decides the length of the record. Entries beyond it in a vector are
        // left out, and missing ones stay zero.
        const StateLayout l(state.seats);
        std::string bytes((size_t)l.size, '\0');
        for (int s = 0; s < state.seats; ++s)
        {
            // Card text windows follow each other every 63 bytes although the block reserves 64
            // per seat. With 3 seats they end at 189, and the last 3 bytes of the 192 stay zero.
            if (s < (int)state.seatCardTexts.size())
                PutText(bytes, s * kCardTextWindow, kCardTextWindow, state.seatCardTexts[(size_t)s], false);
            if (s < (int)state.seatHistograms.size())
                PutText(bytes, l.histograms + s * kHistogramWindow, kHistogramWindow, state.seatHistograms[(size_t)s], false);
            if (s < (int)state.seatFlags.size())
            {
                PutI32(bytes, l.flags + 8 * s, state.seatFlags[(size_t)s].autoPlay);
                PutI32(bytes, l.flags + 8 * s + 4, state.seatFlags[(size_t)s].autoPlayShown);
            }
        }
        PutPlay(bytes, l.myPlay, state.myPlay);
        PutPlay(bytes, l.lastPlay, state.lastPlay);
        bytes[(size_t)l.phase] = (char)state.phase;
        bytes[(size_t)l.infoByte] = (char)state.infoByte;
        bytes[(size_t)l.turnSeat] = (char)state.turnSeat;
        for (int i = 0; i < kSeatValueArrays; ++i)
            for (int s = 0; s < state.seats; ++s)
                PutI32(bytes, l.Values(i) + 4 * s, At(*SeatValues(state, i), s));
        PutI32(bytes, l.TableValue(), state.tableValue);
        memcpy(&bytes[(size_t)l.extra64], state.extra64, kExtra64Bytes);
        PutI32(bytes, l.extra32, state.extra32);
        memcpy(&bytes[(size_t)l.tail], state.tail, kTailBytes);
        return bytes;
    }

    bool ReadState(const std::string& bytes, int seats, TableState* state)
    {
        const StateLayout l(seats);
        if ((int)bytes.size() != l.size)
            return false;
        *state = TableState(seats);
        for (int s = 0; s < seats; ++s)
        {
            state->seatCardTexts[(size_t)s] = GetText(bytes, s * kCardTextWindow, kCardTextWindow);
            // Unlike a card text, a histogram does not end at its first 0: bytes below '0' are
            // dropped and reading goes on, so '1', 0, '2' gives "12". The position of a digit
            // within the window is lost when such a byte stands before it. Bytes above '9' are
            // kept too.
            std::string digits;
            for (int i = 0; i < kHistogramWindow; ++i)
                if ((uint8_t)bytes[(size_t)(l.histograms + s * kHistogramWindow + i)] >= '0')
                    digits.push_back(bytes[(size_t)(l.histograms + s * kHistogramWindow + i)]);
            state->seatHistograms[(size_t)s] = digits;
            state->seatFlags[(size_t)s].autoPlay = GetI32(bytes, l.flags + 8 * s);
            state->seatFlags[(size_t)s].autoPlayShown = GetI32(bytes, l.flags + 8 * s + 4);
        }
        state->myPlay = GetPlay(bytes, l.myPlay);
        state->lastPlay = GetPlay(bytes, l.lastPlay);
        state->phase = (uint8_t)bytes[(size_t)l.phase];
        state->infoByte = (uint8_t)bytes[(size_t)l.infoByte];
        state->turnSeat = (uint8_t)bytes[(size_t)l.turnSeat];
        for (int i = 0; i < kSeatValueArrays; ++i)
            for (int s = 0; s < seats; ++s)
                (*SeatValues(*state, i))[(size_t)s] = GetI32(bytes, l.Values(i) + 4 * s);
        state->tableValue = GetI32(bytes, l.TableValue());
        memcpy(state->extra64, &bytes[(size_t)l.extra64], kExtra64Bytes);
        state->extra32 = GetI32(bytes, l.extra32);
        memcpy(state->tail, &bytes[(size_t)l.tail], kTailBytes);
        return true;
    }

    std::string WriteCardSet(const CardSet& cards)
    {
        std::string bytes((size_t)kCardSetBytes, '\0');
        for (int i = 0; i < kCardSetCards; ++i)
        {
            const CardRecord& c = cards.cards[i];
            const int at = i * kCardRecordBytes;
            PutI32(bytes, at, c.value);
            // This order must stay the same as in ReadCardSet. The six bytes fill offsets 4 to 9
            // of a 12-byte record, and bytes 10 and 11 stay zero.
            const uint8_t small[] = {c.b4, c.b5, c.rank, c.b7, c.owner, c.used};
            for (int k = 0; k < 6; ++k)
                bytes[(size_t)(at + 4 + k)] = (char)small[k];
        }
        return bytes;
    }

    bool ReadCardSet(const std::string& bytes, CardSet* cards)
    {
        if ((int)bytes.size() != kCardSetBytes)
            return false;
        for (int i = 0; i < kCardSetCards; ++i)
        {
            CardRecord& c = cards->cards[i];
            const int at = i * kCardRecordBytes;
            c.value = GetI32(bytes, at);
            uint8_t* small[] = {&c.b4, &c.b5, &c.rank, &c.b7, &c.owner, &c.used};
            for (int k = 0; k < 6; ++k)
                *small[k] = (uint8_t)bytes[(size_t)(at + 4 + k)];
        }
        return true;
    }

    std::string WritePlayMessage(const TableState& state, const CardSet& cards) { return WriteState(state) + WriteCardSet(cards); }

    bool ReadPlayMessage(const std::string& bytes, int seats, TableState* state, CardSet* cards)
    {
        const size_t stateBytes = (size_t)StateBytes(seats);
        // The total length is checked before substr cuts the text, so a short message cannot make
        // substr throw, and a wrong length leaves both outputs as they were. Once it matches, the
        // two parts have the lengths their readers ask for: 656 + 648 = 1304 with 3 seats.
        return (int)bytes.size() == MessageBytes(seats) && ReadState(bytes.substr(0, stateBytes), seats, state) &&
               ReadCardSet(bytes.substr(stateBytes), cards);
    }

    std::string WriteNotice(const AutoPlayNotice& notice)
    {
        std::string bytes((size_t)kNoticeBytes, '\0');
        PutI32(bytes, 0, notice.on);
        PutI32(bytes, 4, notice.onShown);
        PutI32(bytes, 8, notice.seat);
        bytes[12] = (char)notice.phase;
        return bytes;
    }

    bool ReadNotice(const std::string& bytes, AutoPlayNotice* notice)
    {
        if ((int)bytes.size() != kNoticeBytes)
            return false;
        notice->on = GetI32(bytes, 0);
        notice->onShown = GetI32(bytes, 4);
        notice->seat = GetI32(bytes, 8);
        notice->phase = (uint8_t)bytes[12];
        return true;
    }

    std::string EncodeRecordText(const std::string& bytes)
    {
        // EVP_EncodeBlock also writes a terminating 0 that its return value does not count, hence
        // the extra byte. A 16-byte notice needs 4 * 6 + 1 = 25 bytes of room and is cut back to
        // 24 characters.
        std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
        const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                                      (int)bytes.size());
        text.resize(n > 0 ? (size_t)n : 0);
        return text;
    }

    bool DecodeRecordText(const std::string& text, std::string* bytes)
    {
        // The output is emptied first, so a refused text leaves an empty string, not the caller's
        // old bytes.
        bytes->clear();
        if (text.size() % 4 != 0)
            return false;
        size_t padding = 0;
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i];
            // The alphabet is checked here because EVP_DecodeBlock is more lenient, skipping white
            // space at the ends, for example.
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
            // A '=' may stand only in the last two places, and nothing but '=' may follow it:
            // "AB==" and "ABC=" pass, while "A=BC" and "AB=C" are refused.
            if (c == '=' && i + 2 >= text.size())
                ++padding;
            else if (!letter || padding > 0)
                return false;
        }
        // An empty text counts as valid and gives no bytes; the record readers then refuse it by
        // its length.
        if (text.empty())
            return true;
        std::string out(text.size() / 4 * 3, '\0');
        const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(text.data()),
                                      (int)text.size());
        if (n < 0 || (size_t)n < padding)
            return false;
        // EVP_DecodeBlock counts padding as decoded zero bytes, so they are taken off here. The 24
        // characters of a notice end in "==" and decode to 18 bytes, of which 16 remain.
        out.resize((size_t)n - padding);
        *bytes = out;
        return true;
    }
}
