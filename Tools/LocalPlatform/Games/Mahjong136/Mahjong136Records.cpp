/*
 * Turns filled structs into fixed-layout byte records and carries command texts to and from their
 * Base64 form. Each record begins as a zeroed string of its full size inside a Writer, and the Put
 * calls then overwrite single fields, so a byte that no call touches stays zero. Lists are cut to
 * their slots before their counts are written, which keeps count and contents in step. Reading
 * runs the other way: ReadCommand decodes, checks length, characters and grammar in turn, and
 * fills the caller's command only after the whole text has passed.
 */
#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Records.h"

#include <algorithm>
#include <limits>

#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"

namespace mj136host
{
    namespace
    {
        constexpr char kCommandPrefix[] = "cmd:";
        constexpr char kCommandSeparator = '|';
        constexpr size_t kKindBytes = 4;
        // Eighteen digits keep the identity below 10^18, so the digit-by-digit sum in ReadCommand
        // cannot overflow an int64.
        constexpr size_t kMostIdentityDigits = 18;
        constexpr char kLowestPrintable = ' ', kHighestPrintable = '~';

        // Offsets of the event record.
        constexpr size_t kEvSeatMarks = 0, kEvCodes = 4, kEvBaseSeat = 100, kEvSpecial = 102, kEvWild = 112, kEvSeats = 115;
        // The seat block adds up without gaps: a count, 20 hand slots from 1, a count at 21, 60
        // tiles from 22, 60 owners from 82, a count at 142 and 5 melds of 7 bytes from 143, which
        // is 178. Four blocks from 115 end at 827, exactly where kEvActSeat begins, so changing a
        // slot count shifts every later offset.
        constexpr size_t kSeatSize = 178, kSeatHand = 1, kSeatTableCount = 21, kSeatTable = 22, kSeatOwners = 82, kSeatMeldCount = 142,
                         kSeatMelds = 143, kMeldSize = 7;
        constexpr size_t kEvActSeat = 827, kEvActTile = 828, kEvPairs = 832, kEvPairCount = 840, kEvFlagA = 844, kEvFlagB = 845,
                         kEvSeatBytesD = 904, kEvCounters = 912, kEvDrawSeat = 928, kEvDrawnTile = 929, kEvTurnSeat = 932,
                         kEvShort = 1790, kEvInt = 1800, kEvWall = 1862;
        // Offsets of the result record (the detail from 12).
        constexpr size_t kResWinner = 0, kResTile = 4, kResSource = 8, kResKind = 9, kResValues = 24, kResItems = 12 + 5220,
                         kResMarker = 6436;
        // Offsets of the configuration.
        constexpr size_t kCfgPlayers = 4, kCfgRules = 48, kCfgTileSet = 109, kCfgWild = 158, kCfgPrevious = 216;

        // Offsets passed to the Put methods count from the record's body; the four kind bytes in
        // front are added here, so callers use the layout constants unchanged.
        struct Writer
        {
            std::string bytes;
            explicit Writer(int32_t kind, size_t size) : bytes(kKindBytes + size, '\0') { Put32(0, kind, false); }
            void Put8(size_t at, uint8_t v) { bytes[kKindBytes + at] = (char)v; }
            void Put16(size_t at, int16_t v)
            {
                // The value goes through uint16_t before the shift, so a negative number is cut
                // into its two's complement bytes, lowest first: -2 becomes FE FF.
                for (size_t i = 0; i < 2; ++i)
                    Put8(at + i, (uint8_t)((uint16_t)v >> (8 * i)));
            }
            // With body false the offset counts from the very start of the string; the constructor
            // uses that to write the kind itself.
            void Put32(size_t at, int32_t v, bool body = true)
            {
                for (size_t i = 0; i < 4; ++i)
                    bytes[(body ? kKindBytes : 0) + at + i] = (char)(uint8_t)((uint32_t)v >> (8 * i));
            }
        };

        template<size_t N>
        void PutBytes(Writer& w, size_t at, const std::array<uint8_t, N>& values)
        {
            for (size_t i = 0; i < N; ++i)
                w.Put8(at + i, values[i]);
        }

        // A list into its slots, as many as fit, the rest no tile.
        void PutList(Writer& w, size_t at, const std::vector<uint8_t>& values, size_t slots, uint8_t empty)
        {
            // Values past the last slot are dropped silently, so the count written beside a list
            // has to be cut to the same limit.
            for (size_t i = 0; i < slots; ++i)
                w.Put8(at + i, i < values.size() ? values[i] : empty);
        }
    }

    std::string WriteEvent(const EventOut& e)
    {
        Writer w(kRecordEvent, kEventBytes);
        PutBytes(w, kEvSeatMarks, e.seatMarks);
        // Twenty codes of four bytes fill offsets 4 to 83.
        for (size_t i = 0; i < e.codes.size(); ++i)
            w.Put32(kEvCodes + 4 * i, e.codes[i]);
        w.Put8(kEvBaseSeat, e.baseSeat);
        PutBytes(w, kEvSpecial, e.specialTiles);
        PutBytes(w, kEvWild, e.wildTiles);
        for (size_t s = 0; s < (size_t)kRecordSeats; ++s)
        {
            const SeatOut& seat = e.seats[s];
            const size_t at = kEvSeats + s * kSeatSize;
            // The three counts are cut to the slots before they are written; a raw size could
            // announce more entries than the record holds.
            const size_t hand = std::min(seat.hand.size(), (size_t)kHandSlots);
            const size_t table = std::min(seat.tableTiles.size(), (size_t)kTableSlots);
            const size_t melds = std::min(seat.melds.size(), (size_t)kMeldSlots);
            w.Put8(at, (uint8_t)hand);
            PutList(w, at + kSeatHand, seat.hand, kHandSlots, kNoSeatByte);
            w.Put8(at + kSeatTableCount, (uint8_t)table);
            PutList(w, at + kSeatTable, seat.tableTiles, kTableSlots, kNoSeatByte);
            for (size_t i = 0; i < (size_t)kTableSlots; ++i)
                w.Put8(at + kSeatOwners + i, i < seat.tableOwners.size() ? (uint8_t)seat.tableOwners[i] : kNoSeatByte);
            // Only the counted melds are written. Unused meld slots keep the Writer's zeros,
            // unlike hand and table slots, which are filled with 255.
            w.Put8(at + kSeatMeldCount, (uint8_t)melds);
            for (size_t m = 0; m < melds; ++m)
            {
                const MeldOut& meld = seat.melds[m];
                // For example, the third meld (m = 2) of the second seat (s = 1) starts at 115 +
                // 178 + 143 + 14 = 450.
                const size_t mat = at + kSeatMelds + m * kMeldSize;
                w.Put8(mat, meld.kind);
                w.Put8(mat + 1, meld.source);
                w.Put8(mat + 2, meld.third);
                PutBytes(w, mat + 3, meld.tiles);
            }
        }
        w.Put8(kEvActSeat, (uint8_t)e.actSeat);
        w.Put8(kEvActTile, e.actTile);
        // Six bytes hold three pairs; a fourth would run into the pair count at 840.
        const size_t pairs = std::min(e.pairs.size(), (size_t)kPairBytes / 2);
        for (size_t i = 0; i < pairs; ++i)
        {
            w.Put8(kEvPairs + 2 * i, e.pairs[i][0]);
            w.Put8(kEvPairs + 2 * i + 1, e.pairs[i][1]);
        }
        w.Put32(kEvPairCount, (int32_t)pairs);
        w.Put8(kEvFlagA, e.flagA);
        w.Put8(kEvFlagB, e.flagB);
        PutBytes(w, kEvSeatBytesD, e.seatBytesD);
        for (size_t i = 0; i < e.counters.size(); ++i)
            w.Put16(kEvCounters + 2 * i, e.counters[i]);
        w.Put8(kEvDrawSeat, e.drawSeat);
        w.Put8(kEvDrawnTile, e.drawnTile);
        w.Put8(kEvTurnSeat, (uint8_t)e.turnSeat);
        w.Put16(kEvShort, e.shortValue);
        w.Put32(kEvInt, e.intValue);
        // Empty wall cells are 0 here and not 255, so a zero cell reads as no tile left.
        PutList(w, kEvWall, e.wall, kWallSlots, 0);
        return w.bytes;
    }

    std::string WriteResult(const ResultOut& r)
    {
        Writer w(kRecordResult, kResultBytes);
        w.Put32(kResWinner, r.winnerSeat);
        w.Put8(kResTile, r.winTile);
        w.Put8(kResSource, (uint8_t)r.winSource);
        w.Put8(kResKind, r.winKind);
        // The 1000 values take bytes 24 to 4023 and the 300 item counts 5232 to 6431, which leaves
        // the marker at 6436 clear of both.
        for (size_t i = 0; i < r.values.size(); ++i)
            w.Put32(kResValues + 4 * i, r.values[i]);
        for (size_t i = 0; i < r.itemCounts.size(); ++i)
            w.Put32(kResItems + 4 * i, r.itemCounts[i]);
        w.Put8(kResMarker, r.marker);
        return w.bytes;
    }

    std::string WriteConfig(const ConfigOut& c)
    {
        Writer w(kRecordConfig, kConfigBytes);
        w.Put8(kCfgPlayers, c.playerCount);
        PutBytes(w, kCfgRules, c.ruleBytes);
        w.Put8(kCfgTileSet, c.tileSetKind);
        PutBytes(w, kCfgWild, c.wildOptions);
        w.Put8(kCfgPrevious, c.showPreviousTile);
        return w.bytes;
    }

    std::string PackCommand(const std::vector<int32_t>& values, int64_t identity)
    {
        // Values 3 and 0 with identity 7 give "cmd:3,0,|7": the last value has its comma too, and
        // ReadCommand insists on it.
        std::string text = kCommandPrefix;
        for (int32_t v : values)
            text += std::to_string(v) + ",";
        text += kCommandSeparator + std::to_string(identity);
        std::string buffer(kCommandBytes, '\0');
        // The text is cut to 255 bytes and replaces as many zeros, so the buffer keeps its length
        // of 256 and its closing zero byte.
        buffer.replace(0, std::min(text.size(), kCommandBytes - 1), text.substr(0, kCommandBytes - 1));
        return shedhost::EncodeRecordText(buffer);
    }

    // On failure *why gets the reason and *command is left as it was.
    bool ReadCommand(const std::string& base64, Command* command, std::string* why)
    {
        auto fail = [why](const char* reason) {
            *why = reason;
            return false;
        };
        std::string bytes;
        if (!shedhost::DecodeRecordText(base64, &bytes))
            return fail("a command that is not Base64");
        if (bytes.size() != kCommandBytes)
            return fail("a command record of another length");
        const size_t end = bytes.find('\0');
        if (end == std::string::npos)
            return fail("a command text without its end");
        const std::string text = bytes.substr(0, end);
        // A byte above 127 fails whether char is signed or not: it compares either below the space
        // or above the tilde.
        for (char ch : text)
            if (ch < kLowestPrintable || ch > kHighestPrintable)
                return fail("a command text with a byte that is no character of it");
        const std::string prefix = kCommandPrefix;
        if (text.compare(0, prefix.size(), prefix) != 0)
            return fail("a command text without its prefix");
        const size_t bar = text.find(kCommandSeparator, prefix.size());
        if (bar == std::string::npos)
            return fail("a command text without its separator");
        Command out;
        size_t at = prefix.size();
        // Each pass takes one value and its comma, and the loop ends when the position lands on
        // the separator. "cmd:|7" skips the loop and is refused further down for having no values.
        while (at < bar)
        {
            const size_t comma = text.find(',', at);
            if (comma == std::string::npos || comma > bar)
                return fail("a command value without its comma");
            const std::string digits = text.substr(at, comma - at);
            size_t first = digits.size() > 0 && digits[0] == '-' ? 1 : 0;
            // A lone minus or an empty value is refused. Ten digits cover the int32 range and keep
            // the sum well inside an int64 before the range test.
            if (digits.size() == first || digits.size() - first > 10)
                return fail("a command value that is no number");
            int64_t v = 0;
            for (size_t i = first; i < digits.size(); ++i)
            {
                if (digits[i] < '0' || digits[i] > '9')
                    return fail("a command value that is no number");
                v = v * 10 + (digits[i] - '0');
            }
            // The sign is applied before the range test, so -2147483648 passes while 2147483648
            // does not.
            v = first == 1 ? -v : v;
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                return fail("a command value out of range");
            // Tested before the push, so the twentieth value is still taken and a twenty-first
            // refused.
            if (out.values.size() == kMostCommandValues)
                return fail("a command of too many values");
            out.values.push_back((int32_t)v);
            at = comma + 1;
        }
        const std::string identity = text.substr(bar + 1);
        if (identity.empty() || identity.size() > kMostIdentityDigits)
            return fail("a command without its identity");
        // Digits only: a minus sign or a second separator in the identity ends the read here.
        for (char ch : identity)
        {
            if (ch < '0' || ch > '9')
                return fail("a command identity that is no number");
            out.identity = out.identity * 10 + (ch - '0');
        }
        if (out.values.empty())
            return fail("a command without values");
        *command = out;
        return true;
    }
}
