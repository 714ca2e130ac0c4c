/*
 * Packs plays, table states, decks and settlements into fixed-size byte records, reads sent plays
 * and settlements back, and converts records to and from message text. Each writer fills a zeroed
 * buffer of the record's full size at fixed offsets, so bytes that no field covers stay zero.
 * PutPlay gives a play the same layout alone and at the head of a state, which ReadSentPlay relies
 * on. Card lists go out through JoinCards and PackCardText and come in through SplitCards.
 */
#include "Tools/LocalPlatform/Games/Climbing/ClimbingRecords.h"

#include <stdio.h>

#include <string.h>

#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"

namespace climbinghost
{
    namespace
    {
        constexpr size_t kLeadOffset = kPlayBytes;
        constexpr size_t kSeatTextsOffset = 2 * kPlayBytes;
        // The two plays and five seat texts end here: 2 x 112 + 5 x 100 = 724. The offsets below
        // are part of the format shared with the peers, and moving one would not change the
        // record's length, so a size check would not notice.
        constexpr size_t kPhaseOffset = 724;
        constexpr size_t kSeatPlayersOffset = 728;
        constexpr size_t kPlayerCountOffset = 748;
        constexpr size_t kTurnModeOffset = 749;
        constexpr size_t kCurrentSeatOffset = 750;
        constexpr size_t kTableInfoOffset = 752;
        constexpr size_t kPointsOffset = 760;
        constexpr size_t kTallyOffset = 780;
        constexpr size_t kPlaceOffset = 785;
        constexpr size_t kFinishedOffset = 790;
        constexpr size_t kCardsLeftOffset = 795;
        constexpr size_t kScoredOffset = 800;
        constexpr size_t kCardRankOffset = 7;
        constexpr size_t kCardSeatOffset = 8;
        constexpr size_t kCardStateOffset = 9;
        constexpr size_t kPlayTextOffset = 12;
        // Nine digits reach 999999999, which fits an int32; a tenth could overflow the value while
        // it is being built.
        constexpr int kMostIdDigits = 9;
        constexpr size_t kSingleByteCharacters = 0x80;  // a longer length would take two UTF-8 bytes

        void PutInt(std::vector<uint8_t>& out, size_t at, int32_t value)
        {
            // Unsigned shifts give the same bytes on any host, and -1 becomes four 0xFF bytes.
            const uint32_t v = (uint32_t)value;
            for (int i = 0; i < 4; ++i)
                out[at + (size_t)i] = (uint8_t)(v >> (8 * i));
        }

        int32_t GetInt(const std::vector<uint8_t>& in, size_t at)
        {
            uint32_t v = 0;
            // The byte is widened first, since as a plain int a value of 0x80 or more shifted by
            // 24 would not fit.
            for (int i = 0; i < 4; ++i)
                v |= (uint32_t)in[at + (size_t)i] << (8 * i);
            return (int32_t)v;
        }

        // A text into its fixed field, cut at the field's end (the writers never make a longer one).
        void PutText(std::vector<uint8_t>& out, size_t at, size_t field, const std::string& text)
        {
            if (text.size() > field)
                fprintf(stderr, "climbing records: a card text of %zu bytes cut to its %zu-byte field\n", text.size(), field);
            // No terminator is written. A shorter text ends at the buffer's zeros, but one of
            // exactly the field's size has none after it, so GetText also stops at the field's
            // end.
            memcpy(out.data() + at, text.data(), text.size() < field ? text.size() : field);
        }

        std::string GetText(const std::vector<uint8_t>& in, size_t at, size_t field)
        {
            size_t n = 0;
            while (n < field && in[at + n] != 0)
                ++n;
            return std::string(reinterpret_cast<const char*>(in.data() + at), n);
        }

        void PutPlay(std::vector<uint8_t>& out, size_t at, const Play& play)
        {
            PutInt(out, at, play.seat);
            // Stored as given, not taken from the number of cards: with a joker bonus five cards
            // may count as 7.
            PutInt(out, at + 4, play.count);
            PutInt(out, at + 8, play.rank);
            PutText(out, at + kPlayTextOffset, kCardTextBytes, PackCardText(JoinCards(play.cards)));
        }
    }

    std::string JoinCards(const std::vector<int32_t>& ids)
    {
        std::string text;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            if (i > 0)
                text += kCardSeparator;
            text += std::to_string(ids[i]);
        }
        return text;
    }

    bool SplitCards(const std::string& text, std::vector<int32_t>* ids)
    {
        ids->clear();
        if (text.empty())
            return true;
        int32_t value = 0;
        int digits = 0;
        for (size_t i = 0; i <= text.size(); ++i)
        {
            // One step past the end acts as a closing separator, so the last id is stored by the
            // same branch. It also makes "12/" fail, with no digits before that separator, just as
            // "/12" and "1//2" do.
            const char c = i < text.size() ? text[i] : kCardSeparator;
            if (c >= '0' && c <= '9')
            {
                if (++digits > kMostIdDigits)
                    return false;
                value = value * 10 + (c - '0');
                continue;
            }
            if (c != kCardSeparator || digits == 0)
                return false;
            ids->push_back(value);
            value = 0;
            digits = 0;
        }
        return true;
    }

    std::string PackCardText(const std::string& text)
    {
        // A mark for an empty text would be a zero byte, which GetText takes as the end. "12/40"
        // gets a character of code 5 in front; ids and separators use codes from 47 up, so a lower
        // code can only be a mark.
        if (text.empty() || text.size() >= (size_t)kLengthMarkBelow)
            return text;
        return std::string(1, (char)text.size()) + text;
    }

    std::string UnpackCardText(const std::string& text)
    {
        bool marked = false;
        for (char c : text)
            marked = marked || (unsigned char)c < (unsigned char)kLengthMarkBelow;
        if (!marked || text.empty())
            return text;
        const size_t n = (unsigned char)text[0];
        // Lenient where ReadSentPlay is strict: substr stops at the text's end, so a mark larger
        // than the rest returns what is there.
        return text.substr(1, n);
    }

    std::vector<uint8_t> WritePlay(const Play& play)
    {
        std::vector<uint8_t> out(kPlayBytes, 0);
        PutPlay(out, 0, play);
        return out;
    }

    std::vector<uint8_t> WriteState(const State& s)
    {
        std::vector<uint8_t> out(kStateBytes, 0);
        PutPlay(out, 0, s.play);
        PutPlay(out, kLeadOffset, s.lead);
        // All five seats are written whatever playerCount says; a seat left at its defaults goes
        // out as player -1 with no cards.
        for (size_t i = 0; i < (size_t)kRecordSeats; ++i)
        {
            PutText(out, kSeatTextsOffset + i * kCardTextBytes, kCardTextBytes, PackCardText(JoinCards(s.seatTexts[i])));
            PutInt(out, kSeatPlayersOffset + 4 * i, s.seatPlayers[i]);
            PutInt(out, kPointsOffset + 4 * i, s.points[i]);
            out[kTallyOffset + i] = s.tally[i];
            out[kPlaceOffset + i] = s.place[i];
            out[kFinishedOffset + i] = s.finished[i];
            out[kCardsLeftOffset + i] = s.cardsLeft[i];
            out[kScoredOffset + i] = s.scored[i];
        }
        out[kPhaseOffset] = s.phase;
        out[kPlayerCountOffset] = s.playerCount;
        out[kTurnModeOffset] = s.turnMode;
        out[kCurrentSeatOffset] = s.currentSeat;
        PutInt(out, kTableInfoOffset, s.tableInfo1);
        PutInt(out, kTableInfoOffset + 4, s.tableInfo2);
        return out;
    }

    std::vector<uint8_t> WriteDeck(const Deck& deck)
    {
        std::vector<uint8_t> out(kDeckBytes, 0);
        for (size_t i = 0; i < deck.size(); ++i)
        {
            const size_t at = i * kCardBytes;
            // The id comes from the card, not from its index, so the caller must keep the deck in
            // order.
            PutInt(out, at, deck[i].id);
            out[at + kCardRankOffset] = deck[i].rank;
            out[at + kCardSeatOffset] = deck[i].seat;
            out[at + kCardStateOffset] = deck[i].state;
        }
        return out;
    }

    std::vector<uint8_t> WriteSnapshot(const State& state, const Deck& deck)
    {
        std::vector<uint8_t> out = WriteState(state);
        const std::vector<uint8_t> cards = WriteDeck(deck);
        out.insert(out.end(), cards.begin(), cards.end());
        return out;
    }

    std::vector<uint8_t> WriteSettle(const Settle& settle)
    {
        std::vector<uint8_t> out(kSettleBytes, 0);
        PutInt(out, 0, settle.seat);
        PutInt(out, 4, settle.points);
        PutInt(out, 8, settle.place);
        PutInt(out, 12, settle.tally);
        return out;
    }

    std::vector<uint8_t> WriteSeat(int32_t seat)
    {
        std::vector<uint8_t> out(kSeatBytes, 0);
        PutInt(out, 0, seat);
        return out;
    }

    bool ReadSentPlay(const std::vector<uint8_t>& bytes, Play* play)
    {
        *play = {};
        // The play is already cleared here, so a wrong size leaves it empty. A later failure can
        // leave seat, count, rank and some cards filled in, so callers must go by the result.
        if (bytes.size() != kStateBytes)
            return false;
        play->seat = GetInt(bytes, 0);
        play->count = GetInt(bytes, 4);
        play->rank = GetInt(bytes, 8);
        // The sender always writes the length first (a text of 47 or more characters has a
        // length mark that looks like a digit, so the mark is read by its position).
        const std::string field = GetText(bytes, kPlayTextOffset, kCardTextBytes);
        // No text means no cards, as in a pass.
        if (field.empty())
            return true;
        const size_t n = (unsigned char)field[0];
        // The length must match exactly: "12/40" arrives as six bytes, the first of code 5.
        if (n >= kSingleByteCharacters || field.size() != n + 1)
            return false;
        // Count and rank stay as the sender gave them and are not compared with the ids, nor are
        // the ids checked against a hand.
        return SplitCards(field.substr(1), &play->cards);
    }

    bool ReadSettle(const std::vector<uint8_t>& bytes, Settle* settle)
    {
        // Unlike ReadSentPlay, a wrong size leaves the output untouched.
        if (bytes.size() != kSettleBytes)
            return false;
        settle->seat = GetInt(bytes, 0);
        settle->points = GetInt(bytes, 4);
        settle->place = GetInt(bytes, 8);
        settle->tally = GetInt(bytes, 12);
        return true;
    }

    // Building the string from a range keeps the zero bytes, which a C string would stop at.
    std::string EncodeText(const std::vector<uint8_t>& bytes) { return shedhost::EncodeRecordText(std::string(bytes.begin(), bytes.end())); }

    bool DecodeText(const std::string& text, std::vector<uint8_t>* bytes)
    {
        std::string raw;
        if (!shedhost::DecodeRecordText(text, &raw))
            return false;
        // Reached only after a successful decode, so a failed one leaves the caller's bytes as
        // they were.
        bytes->assign(raw.begin(), raw.end());
        return true;
    }
}
