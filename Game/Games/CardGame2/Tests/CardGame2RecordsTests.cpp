// Card table game 2's records: sizes against Marshal, a hand-built full state read field by
// field and written back unchanged, the golden vectors of the small records, 4-byte booleans,
// a short card-text field, and the card-text fields themselves.
#include "Game/Tests/GameTestSupport.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/TableGame2Records.h"
#include "Game/Games/CardGame2/CardText.h"
#include "Platform/ClassLibrary/InteropServices/Marshal.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace card_game2_records_tests
{
    using namespace quorax;
    using namespace game::cardgame2;
    using game::GameUtil;
    using System::Runtime::InteropServices::Marshal;
    using Bytes = Ref<Array<uint8_t>>;

    // Copies the bytes into a managed array, the form the conversion functions take.
    Bytes ToArray(const std::vector<uint8_t>& bytes)
    {
        Bytes array = Array<uint8_t>::New((int32_t)bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            array->at((int32_t)i) = bytes[i];
        return array;
    }
    // Copies back to a vector, so that two records compare byte by byte with ==.
    std::vector<uint8_t> ToVector(const Bytes& bytes) { return std::vector<uint8_t>(bytes->data(), bytes->data() + bytes->get_Length()); }
    // A file that cannot be opened gives an empty vector and no error, so the caller has to check
    // for that.
    std::vector<uint8_t> ReadVector(const std::string& name)
    {
        std::ifstream file(std::string(MORVA_RECORD_VECTORS) + "/" + name + ".bin", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }
    // Writes the low byte first, through an unsigned value so that negative numbers shift cleanly:
    // -7 becomes F9 FF FF FF. There is no range check, so at + 3 must lie inside the vector.
    void Put32(std::vector<uint8_t>& bytes, int32_t at, int32_t value)
    {
        for (int32_t k = 0; k < 4; ++k)
            bytes[(size_t)(at + k)] = (uint8_t)((uint32_t)value >> (8 * k));
    }

    // The sizes build on each other: 162 card entries of 12 bytes make the 1944 of the card table,
    // and with the 784 of the state they make 2728. A field added or resized in a small record
    // shifts all that follows it in the large ones.
    TEST(CardGame2RecordsTest, EverySizeIsTheWireLength)
    {
        EXPECT_EQ(3, Marshal::SizeOf<CardGame2ActionRecord>());
        EXPECT_EQ(4, Marshal::SizeOf<CardGame2FlagRecord>());
        EXPECT_EQ(16, Marshal::SizeOf<CardGame2AutoPlayRecord>());
        EXPECT_EQ(28, Marshal::SizeOf<CardGame2CallRecord>());
        EXPECT_EQ(64, Marshal::SizeOf<CardGame2PlayRecord>());
        EXPECT_EQ(8, Marshal::SizeOf<CardGame2AutoPlayEntry>());
        EXPECT_EQ(40, Marshal::SizeOf<CardGame2OptionBlock>());
        EXPECT_EQ(12, Marshal::SizeOf<CardGame2CardEntry>());
        EXPECT_EQ(784, Marshal::SizeOf<CardGame2StateRecord>());
        EXPECT_EQ(1944, Marshal::SizeOf<CardGame2CardTableRecord>());
        EXPECT_EQ(2728, Marshal::SizeOf<CardGame2FullStateRecord>());
    }

    // A full state written by offset, as the server would, with a distinct value per field.
    TEST(CardGame2RecordsTest, AHandBuiltFullStateReadsEveryFieldAtItsOffsetAndWritesBackTheSameBytes)
    {
        // The vector starts as zeros, so every byte not set below must also come back as 0 in the
        // final comparison.
        std::vector<uint8_t> bytes(2728);
        // The four seat texts take 4 x 48 = 192 bytes. The pattern is never 0 and repeats every 50
        // bytes, not every 48, so a shift by one whole text would show. Byte 49 holds 50.
        for (size_t i = 0; i < 192; ++i)
            bytes[i] = (uint8_t)(i % 50 + 1);
        // The reserved block starts at 192, so this is its entry 8.
        bytes[200] = 0xAB;  // reserved: passed through
        Put32(bytes, 272, 2);      // currentPlay.seat
        Put32(bytes, 272 + 4, 3);  // currentPlay.cardCount
        // Within a play, the text starts at 13 and its 48 bytes end at 60, which puts the capacity
        // at 61.
        bytes[272 + 13] = '7';
        // The last play follows the current one after 64 bytes, the size of a play record.
        Put32(bytes, 336 + 8, 9);  // lastPlay.rank
        bytes[336 + 61] = 48;
        bytes[400] = 2;
        // Entries are 8 bytes long, so entry 2 starts at 404 + 16 = 420 with its autoValue.
        Put32(bytes, 404 + 8 * 2, 10);  // autoPlay[2].autoValue
        bytes[437] = 4;
        Put32(bytes, 440 + 4, 5);  // bonusCounts[1]
        Put32(bytes, 504 + 12, 39);
        // Entry 15 of 4-byte values lies 60 bytes in. A negative score shows that the sign
        // survives.
        Put32(bytes, 524 + 60, -7);  // scoreRows[15]
        Put32(bytes, 608, 1234);
        bytes[616 + 8] = 7;  // handsRevealed: any non-zero is true
        Put32(bytes, 616 + 36, 66);
        Put32(bytes, 724, 3);  // counterB
        bytes[736] = 2;        // call.tag
        Put32(bytes, 736 + 12, 6);
        // The first of the call's three 4-byte booleans, isSix, after 16 bytes of other fields.
        Put32(bytes, 736 + 16, 1);
        bytes[780 + 3] = 2;  // handControl[3]
        // Entry k starts at 784 + 12k, and the last one ends at 784 + 12 x 162 = 2728, the end of
        // the record. Entry 80, for instance, starts at 1744 with code 1080, rank 3 + 12 = 15,
        // owner 0 and location 0.
        for (int32_t k = 0; k < 162; ++k)
        {
            Put32(bytes, 784 + 12 * k, 1000 + k);
            bytes[(size_t)(784 + 12 * k + 4)] = 3;
            bytes[(size_t)(784 + 12 * k + 5)] = (uint8_t)k;  // reserved: passed through
            bytes[(size_t)(784 + 12 * k + 6)] = (uint8_t)(3 + k % 17);
            bytes[(size_t)(784 + 12 * k + 8)] = (uint8_t)(k % 5);
            bytes[(size_t)(784 + 12 * k + 10)] = (uint8_t)(k % 3 == 0 ? 20 : 0);
            bytes[(size_t)(784 + 12 * k + 11)] = 0x5A;
        }

        const CardGame2FullStateRecord full = GameUtil::BytesToStruct<CardGame2FullStateRecord>(ToArray(bytes));
        const CardGame2StateRecord& s = full.state;
        EXPECT_EQ(50, s.seatPlayTexts->at(49));
        EXPECT_EQ(0xAB, s.reserved->at(8));
        EXPECT_EQ(2, s.currentPlay.seat);
        EXPECT_EQ(3, s.currentPlay.cardCount);
        EXPECT_EQ('7', s.currentPlay.cardText->at(0));
        EXPECT_EQ(9, s.lastPlay.rank);
        EXPECT_EQ(48, s.lastPlay.textCapacity);
        EXPECT_EQ(2, s.phase);
        EXPECT_EQ(10, s.autoPlay->at(2).autoValue);
        EXPECT_EQ(4, s.turnSeat);
        EXPECT_EQ(5, s.bonusCounts->at(1));
        EXPECT_EQ(39, s.cardsLeft->at(3));
        EXPECT_EQ(-7, s.scoreRows->at(15));
        EXPECT_EQ(1234, s.referencePlayerId);
        EXPECT_TRUE(s.options.handsRevealed);
        EXPECT_FALSE(s.options.roundEnded);
        EXPECT_EQ(66, s.options.pairB->at(1));
        EXPECT_EQ(3, s.counterB);
        EXPECT_EQ(2, s.call.tag);
        EXPECT_EQ(6, s.call.value);
        EXPECT_TRUE(s.call.isSix);
        EXPECT_EQ(2, s.handControl->at(3));
        // The first two entries show the step from one entry to the next, and the last, 161, that
        // no error adds up along the table.
        for (int32_t k : { 0, 1, 80, 161 })
        {
            const CardGame2CardEntry& e = full.cardTable.entries->at(k);
            EXPECT_EQ(1000 + k, e.cardCode) << k;
            EXPECT_EQ(3 + k % 17, e.rank) << k;
            EXPECT_EQ(k % 5, e.ownerSeat) << k;
            EXPECT_EQ(k % 3 == 0 ? 20 : 0, e.location) << k;
            EXPECT_EQ(k, e.reserved5) << k;
        }

        // Written back: equal byte for byte, except the true bool, which is written as 1.
        std::vector<uint8_t> expected = bytes;
        // The 7 stored here is read as true, and a boolean keeps no trace of which non-zero value
        // it came from.
        expected[616 + 8] = 1;
        EXPECT_EQ(expected, ToVector(GameUtil::StructToBytes(full)));
    }

    TEST(CardGame2RecordsTest, TheSmallRecordsGoldenVectorsRoundTrip)
    {
        for (const char* name : { "CardGame2FlagRecord", "CardGame2AutoPlayRecord", "CardGame2CallRecord", "CardGame2ActionRecord" })
        {
            const std::vector<uint8_t> bytes = ReadVector(name);
            // Stops the test at a missing or empty file, since two empty results could otherwise
            // pass as equal.
            ASSERT_FALSE(bytes.empty()) << name;
            Bytes back;
            // The record type is a template argument and must be fixed at compile time, so the
            // name selects a branch.
            if (std::string(name) == "CardGame2FlagRecord")
                back = GameUtil::StructToBytes(GameUtil::BytesToStruct<CardGame2FlagRecord>(ToArray(bytes)));
            else if (std::string(name) == "CardGame2AutoPlayRecord")
                back = GameUtil::StructToBytes(GameUtil::BytesToStruct<CardGame2AutoPlayRecord>(ToArray(bytes)));
            else if (std::string(name) == "CardGame2CallRecord")
                back = GameUtil::StructToBytes(GameUtil::BytesToStruct<CardGame2CallRecord>(ToArray(bytes)));
            else
                back = GameUtil::StructToBytes(GameUtil::BytesToStruct<CardGame2ActionRecord>(ToArray(bytes)));
            EXPECT_EQ(bytes, ToVector(back)) << name;
        }
        const CardGame2CallRecord call = GameUtil::BytesToStruct<CardGame2CallRecord>(ToArray(ReadVector("CardGame2CallRecord")));
        // The round trip holds for this vector only if its true booleans are stored as 1; any
        // other non-zero value would come back as 1 and differ.
        EXPECT_TRUE(call.isSix && call.isFour && call.isTen);
    }

    TEST(CardGame2RecordsTest, Bool32WritesOneOrZeroAndReadsAnyNonZeroAsTrue)
    {
        CardGame2CallRecord call{};
        call.isFour = true;
        const std::vector<uint8_t> written = ToVector(GameUtil::StructToBytes(call));
        // isSix takes bytes 16 to 19 and isFour 20 to 23, so setting only isFour shows that
        // neighbours do not spill into each other.
        EXPECT_EQ(std::vector<uint8_t>({ 0, 0, 0, 0 }), std::vector<uint8_t>(written.begin() + 16, written.begin() + 20));
        EXPECT_EQ(std::vector<uint8_t>({ 1, 0, 0, 0 }), std::vector<uint8_t>(written.begin() + 20, written.begin() + 24));
        std::vector<uint8_t> stored(28);
        // Byte 24 is the lowest byte of isTen. The 7 makes it true, while isSix, still all zeros,
        // reads false.
        stored[24] = 7;
        EXPECT_TRUE(GameUtil::BytesToStruct<CardGame2CallRecord>(ToArray(stored)).isTen);
        EXPECT_FALSE(GameUtil::BytesToStruct<CardGame2CallRecord>(ToArray(stored)).isSix);
    }

    TEST(CardGame2RecordsTest, ACardTextOfAnotherLengthCannotBeConverted)
    {
        CardGame2FullStateRecord full{};
        // Init prepares the record's embedded arrays, so the 47-byte text put in next is the only
        // one of a wrong length.
        CardGame2FullStateRecord::Init(full);
        full.state.currentPlay.cardText = Array<uint8_t>::New(47);
        EXPECT_EQ("Type could not be marshaled because the length of an embedded array instance does not match the declared length in the layout.",
                  quorax_test::RaisedMessage<System::ArgumentException>([&] { GameUtil::StructToBytes(full); }));
        // With the declared length back, the same record converts, which pins the error on that
        // one array.
        full.state.currentPlay.cardText = Array<uint8_t>::New(48);
        EXPECT_EQ(2728, GameUtil::StructToBytes(full)->get_Length());
    }

    // [SECTION] Card texts, in the game's text encoding
    class CardTextTest : public game_test::GameTest
    {
    };

    // The codes 5, 113 and 60 take 8 bytes with their separators. The other 40 must be 0, and Read
    // must not turn them into characters; a field of zeros alone reads as an empty text.
    TEST_F(CardTextTest, ACardTextJoinsTheCodesAndReadsBackWithoutPadding)
    {
        Ref<Array<int32_t>> codes = Array<int32_t>::New(3);
        codes->at(0) = 5;
        codes->at(1) = 113;
        codes->at(2) = 60;
        Bytes field;
        ASSERT_TRUE(CardText::Write(codes, field));
        ASSERT_EQ(48, field->get_Length());
        const std::string text = "5_113_60";
        for (int32_t i = 0; i < 48; ++i)
            EXPECT_EQ(i < (int32_t)text.size() ? (uint8_t)text[(size_t)i] : 0, field->at(i)) << i;
        EXPECT_EQ(text, quorax_test::Utf8(CardText::Read(field)));
        EXPECT_EQ("", quorax_test::Utf8(CardText::Read(Array<uint8_t>::New(48))));
    }

    TEST_F(CardTextTest, ACardTextThatDoesNotFitIsRefusedNotCut)
    {
        struct Case
        {
            int32_t count, code;
            bool fits;
        };
        // 12 three-digit codes take 47 bytes; 13 take 51. Sixteen two-digit codes take 47.
        for (const Case& c : { Case{ 12, 101, true }, Case{ 13, 101, false }, Case{ 16, 10, true }, Case{ 17, 10, false } })
        {
            Ref<Array<int32_t>> codes = Array<int32_t>::New(c.count);
            // Codes rise by one from the start value and keep their number of digits, 101 to 113
            // or 10 to 26. Seventeen two-digit codes need 34 + 16 = 50 bytes and are refused.
            for (int32_t i = 0; i < c.count; ++i)
                codes->at(i) = c.code + i;
            Bytes field;
            EXPECT_EQ(c.fits, CardText::Write(codes, field)) << c.count;
            // The field has its full length even after a refusal, so a record holding it can still
            // be converted.
            ASSERT_EQ(48, field->get_Length());
            if (!c.fits)
            {
                // A refused list leaves no codes behind, not even the ones that would have fitted.
                EXPECT_EQ("", quorax_test::Utf8(CardText::Read(field))) << c.count;
            }
        }
    }
}
