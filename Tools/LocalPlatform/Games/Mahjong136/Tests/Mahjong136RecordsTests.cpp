// The host's records and command reader: bytes at the offsets of the record tables, and the
// command texts a client (or a tampered one) sends, read or refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Records.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"

namespace mahjong136_records_tests
{
    using namespace mj136host;

    // Unlike the host test's reader this adds no 4. The offset counts from the start of whatever
    // is passed: the kind for a whole record, the first field once the kind has been cut off.
    int32_t Int32At(const std::string& b, size_t at)
    {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= (uint32_t)(uint8_t)b[at + i] << (8 * i);
        return (int32_t)v;
    }

    TEST(Mahjong136Records, KindsAndLengths)
    {
        // Default values are enough here, since the lengths don't depend on the content: an event
        // is 4 + 2864 = 2868 bytes even with empty hands and no melds.
        const std::string event = WriteEvent(EventOut{});
        const std::string result = WriteResult(ResultOut{});
        const std::string config = WriteConfig(ConfigOut{});
        EXPECT_EQ(4u + 2864u, event.size());
        EXPECT_EQ(4u + 6440u, result.size());
        EXPECT_EQ(4u + 244u, config.size());
        EXPECT_EQ(0, Int32At(event, 0));
        EXPECT_EQ(1, Int32At(result, 0));
        EXPECT_EQ(2, Int32At(config, 0));
    }

    TEST(Mahjong136Records, EventFieldsAtTheirOffsets)
    {
        // The values differ between neighbouring fields, so that a field written to the wrong
        // place shows up as a wrong number and not as a lucky match.
        EventOut e;
        e.codes[0] = 4;
        e.codes[2] = 15;
        e.seats[2].hand = { 11, 12, 13 };
        e.seats[2].melds.push_back({ 6, 1, 0, { 77, 77, 77 } });
        e.actTile = 15;
        e.pairs = { { 13, 14 } };
        e.seatBytesD[3] = 1;
        e.flagA = 2;
        // No seat is on turn. In a single byte -1 becomes 255, which is checked at 932.
        e.turnSeat = -1;
        e.shortValue = 8000;
        e.intValue = 12;
        const std::string b = WriteEvent(e).substr(4);
        EXPECT_EQ(4, Int32At(b, 4));
        EXPECT_EQ(15, Int32At(b, 12));
        // Seat blocks are 178 bytes apart, so seat 2 starts at 471. Its meld count is at 613, the
        // meld's code at 614 and the meld's first tile at 617.
        const size_t seat2 = 115 + 2 * 178;
        EXPECT_EQ(3, b[seat2]);
        EXPECT_EQ(11, (uint8_t)b[seat2 + 1]);
        EXPECT_EQ(13, (uint8_t)b[seat2 + 3]);
        EXPECT_EQ(255, (uint8_t)b[seat2 + 4]);  // the slots after the hand hold no tile
        EXPECT_EQ(1, b[seat2 + 142]);
        EXPECT_EQ(6, b[seat2 + 143]);
        EXPECT_EQ(77, (uint8_t)b[seat2 + 143 + 3]);
        EXPECT_EQ(15, (uint8_t)b[828]);
        EXPECT_EQ(13, (uint8_t)b[832]);
        EXPECT_EQ(14, (uint8_t)b[833]);
        EXPECT_EQ(1, Int32At(b, 840));
        EXPECT_EQ(2, b[844]);
        EXPECT_EQ(1, b[904 + 3]);
        EXPECT_EQ(255, (uint8_t)b[932]);
        // Two bytes, low one first: 8000 is 64 + 31 * 256, so 64 stands at 1790 and 31 at 1791.
        EXPECT_EQ(8000, (uint8_t)b[1790] | (uint8_t)b[1791] << 8);
        EXPECT_EQ(12, Int32At(b, 1800));
    }

    std::string Buffer(const std::string& text)
    {
        // The text is laid over 256 zero bytes and the size is kept, so a zero follows the text.
        // The rows without that end, or with a shorter buffer, are therefore encoded by hand
        // below.
        std::string b(256, '\0');
        b.replace(0, text.size(), text);
        return shedhost::EncodeRecordText(b);
    }

    TEST(Mahjong136Records, CommandTexts)
    {
        // The accepted form is the prefix, values that each end in a comma, a bar and then the
        // identity. Most refused rows break one part of it, so a failure points at one rule.
        // Negative values are read, as the row with -1 shows.
        const struct
        {
            std::string body;
            bool read;
            std::vector<int32_t> values;
            int64_t identity;
        } cases[] = {
            { Buffer("cmd:5,0,15,13,14,|0"), true, { 5, 0, 15, 13, 14 }, 0 },
            { Buffer("cmd:8,0,|0"), true, { 8, 0 }, 0 },
            { Buffer("cmd:20,2,117,|4711"), true, { 20, 2, 117 }, 4711 },
            { Buffer("cmd:4,-1,|3"), true, { 4, -1 }, 3 },
            { PackCommand({ 6, 1, 27 }, 9), true, { 6, 1, 27 }, 9 },
            { Buffer("cmd:5,0,15,13,14,"), false, {}, 0 },       // no separator
            { Buffer("cmd:5,0,15,13,14|0"), false, {}, 0 },      // a value without its comma
            { Buffer("cmd:|0"), false, {}, 0 },                   // no values
            { Buffer("go:8,0,|0"), false, {}, 0 },                // another prefix
            { Buffer("cmd:8,x,|0"), false, {}, 0 },
            { Buffer("cmd:8,,|0"), false, {}, 0 },
            { Buffer("cmd:8,0,|"), false, {}, 0 },                // no identity
            { Buffer("cmd:8,0,|1a"), false, {}, 0 },
            { Buffer("cmd:99999999999,0,|0"), false, {}, 0 },     // past an int32
            { Buffer("cmd:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,|0"), false, {}, 0 },
            { Buffer("cmd:8,\x01,|0"), false, {}, 0 },
            { shedhost::EncodeRecordText(std::string(256, 'c')), false, {}, 0 },           // no end
            { shedhost::EncodeRecordText(std::string("cmd:8,0,|0") + '\0'), false, {}, 0 },  // truncated
            { "not base64!", false, {}, 0 },
        };
        for (const auto& c : cases)
        {
            // Made anew for each row, so that neither values nor a reason left by an earlier row
            // can satisfy the checks.
            Command command;
            std::string why;
            EXPECT_EQ(c.read, ReadCommand(c.body, &command, &why)) << c.body << ": " << why;
            if (c.read)
            {
                EXPECT_EQ(c.values, command.values) << c.body;
                EXPECT_EQ(c.identity, command.identity) << c.body;
            }
            else
                EXPECT_FALSE(why.empty());
        }
    }
}
