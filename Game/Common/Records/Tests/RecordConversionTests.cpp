// Conversions of fixed-layout records: the rules on a small fixture record (absent, short and
// long arrays, cut texts, bools), the initialisers, fresh records from zero bytes, short
// buffers, the boxed conversion and TableConfig's debug text.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/CardGameRecords.h"
#include "Game/Common/Records/ChipGameRecords.h"
#include "Game/Common/Records/TableGame2Records.h"
#include "Game/Common/Records/TableGame3Records.h"
#include "Game/Common/Records/Mahjong136Records.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"

namespace record_conversion_tests
{
    using namespace quorax;
    using namespace game;
    using namespace game::mahjong136;

    // The sizes put odd lengths between wider fields: 2 bytes of number, then 5 and 9 bytes end
    // exactly at 16, which is a multiple of four, so the bool needs no padding before it. 16 + 4 +
    // 2 x 4 gives 28.
    struct Fixture
    {
        QUORAX_STRUCT(Fixture, "RecordTests", "Fixture")
        int16_t number;                // 0
        Ref<Array<uint8_t>> five;      // 2, 5 bytes
        Ref<System::String> name;      // 7, 9 bytes
        bool flag;                     // 16, 4 bytes
        Ref<Array<int32_t>> words;     // 20, 2 x 4
        // The array and text fields are references that carry no fixed length of their own, so the
        // declared lengths live here. The 9 for name counts bytes, with the closing zero among
        // them, not characters.
        FIXED_LAYOUT(Fixture, FIXED_VALUE(number), FIXED_ARRAY(five, 5), FIXED_TEXT(name, 9), FIXED_BOOL32(flag), FIXED_ARRAY(words, 2))
    };
    // A change to a field's order or length stops the build here, before the hard-coded offsets in
    // the tests below can go stale.
    static_assert(records::LayoutOf<Fixture>::kSize == 28 && records::LayoutOf<Fixture>::OffsetOf("flag") == 16);
}

QUORAX_REGISTER(record_conversion_tests::Fixture, "GameTests.dll") { FIXED_LAYOUT_FIELDS(); }

namespace record_conversion_tests
{
    using System::Runtime::InteropServices::Marshal;
    using Bytes = Ref<Array<uint8_t>>;

    // Counts up from first, so a position can be told from its value: Filled(6, 1) holds 1 to 6.
    // The cast wraps past 255 back to 0.
    Bytes Filled(int32_t length, uint8_t first)
    {
        Bytes bytes = Array<uint8_t>::New(length);
        for (int32_t i = 0; i < length; ++i)
            bytes->at(i) = (uint8_t)(first + i);
        return bytes;
    }

    // Gives two lower-case digits per byte in buffer order, so a multi-byte number shows its low
    // byte first: an int16_t of -2 reads "feff". The range from..from + count must lie inside the
    // array.
    std::string Hex(const Bytes& bytes, int32_t from, int32_t count)
    {
        std::string text;
        char digits[4];
        for (int32_t i = from; i < from + count; ++i)
        {
            snprintf(digits, sizeof digits, "%02x", bytes->at(i));
            text += digits;
        }
        return text;
    }

    // The tests compare the complete text, so a change of wording in the conversion has to be made
    // here too.
    const char* const kShortArrayMessage =
        "Type could not be marshaled because the length of an embedded array instance does not match the declared length in the layout.";

    // Runs a table of single changes to an otherwise empty record. An array that is null is
    // written as zeros, while one that exists but is too short is refused; longer arrays and texts
    // are cut to fit.
    TEST(RecordConversionTest, TheLayoutRulesOnAFixtureRecord)
    {
        // A row is either a refusal or a byte comparison. When error is set, at, count and hex are
        // not read, which is why those rows carry 0, 0 and an empty string.
        struct Case
        {
            const char* what;
            std::function<void(Fixture&)> set;
            const char* error;  // the ArgumentException's message, or null
            int32_t at, count;  // the bytes to compare
            const char* hex;
        };
        // The two text rows show where the cut falls. The field has 9 bytes and the last stays
        // zero, so 8 ASCII letters fit. Three 3-byte characters would need 9 bytes plus the zero,
        // so the third is dropped whole instead of being split, and three zero bytes follow the
        // first six.
        const Case cases[] = {
            { "arrays never made are zeros", [](Fixture&) {}, nullptr, 2, 5, "0000000000" },
            { "five bytes holding four", [](Fixture& f) { f.five = Filled(4, 1); }, kShortArrayMessage, 0, 0, "" },
            { "five bytes holding six: the first five", [](Fixture& f) { f.five = Filled(6, 1); }, nullptr, 2, 5, "0102030405" },
            { "20 ASCII characters: 8 and the zero", [](Fixture& f) { f.name = Ref<System::String>(QuoraxStringNew("abcdefghijklmnopqrst")); },
              nullptr, 7, 9, "616263646566676800" },
            { "three 3-byte characters: two and the zero",
              [](Fixture& f) { f.name = Ref<System::String>(QuoraxStringNew("\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97")); }, nullptr, 7, 9,
              "e4b8ade69687000000" },
            { "a true bool is 1", [](Fixture& f) { f.flag = true; }, nullptr, 16, 4, "01000000" },
            { "a short word array is refused too", [](Fixture& f) { f.words = Array<int32_t>::New(1); }, kShortArrayMessage, 0, 0, "" },
        };
        for (const Case& c : cases)
        {
            // A new record for each row keeps one row's change out of the next. The empty braces
            // leave the array and text references null, which is what the first row relies on.
            Fixture record{};
            // Set before the row's own change and checked at offset 0 afterwards, so a write that
            // strays into the first field shows up.
            record.number = -2;
            c.set(record);
            if (c.error != nullptr)
            {
                // The conversion raises, so there are no bytes to look at and the loop moves on to
                // the next row.
                EXPECT_EQ(c.error, quorax_test::RaisedMessage<System::ArgumentException>([&] { GameUtil::StructToBytes(record); })) << c.what;
                continue;
            }
            const Bytes bytes = GameUtil::StructToBytes(record);
            // Fatal on purpose of the reads below: the offsets in the table run up to byte 19 and
            // make sense only in a 28-byte result.
            ASSERT_EQ(28, bytes->get_Length());
            EXPECT_EQ(c.hex, Hex(bytes, c.at, c.count)) << c.what;
            EXPECT_EQ("feff", Hex(bytes, 0, 2)) << c.what;
        }
    }

    // Covers the reading direction, where array lengths come from the layout and not from the
    // data, and then writes the record back to show which details do not survive a round trip.
    TEST(RecordConversionTest, BackFromTheLayoutEveryArrayIsFullAndABoolIsAnyNonZero)
    {
        Bytes bytes = Array<uint8_t>::New(28);
        bytes->at(0) = 7;
        bytes->at(16) = 7;
        // Fills bytes 7 to 15, the whole text field, leaving no closing zero. The reader has to
        // stop at the field's end: byte 16 is not zero either, so reading on would add a tenth
        // character.
        for (int32_t i = 0; i < 9; ++i)
            bytes->at(7 + i) = 'x';  // no zero: all nine bytes
        const Fixture record = GameUtil::BytesToStruct<Fixture>(bytes);
        EXPECT_EQ(7, record.number);
        EXPECT_TRUE(record.flag);
        // The bytes behind five and words are zero, yet both arrays exist at full length after the
        // read. The ASSERTs guard the record before its elements are used.
        ASSERT_EQ(5, record.five->get_Length());
        ASSERT_EQ(2, record.words->get_Length());
        EXPECT_EQ("xxxxxxxxx", quorax_test::Utf8(record.name));
        // The bool came in as 7 but is held as plain true, so the original value is lost and 01
        // goes out. Bytes in a bool field are therefore not preserved unless they were 0 or 1.
        const Bytes again = GameUtil::StructToBytes(record);
        EXPECT_EQ("01000000", Hex(again, 16, 4));  // written again as 1

        Fixture longer = record;
        // Nine values 1 to 9 go in and the first five are written, so the array read back has
        // length 5 and ends in 5. The extra four leave no trace and raise no error.
        longer.five = Filled(9, 1);
        longer.name = Ref<System::String>(QuoraxStringNew("ok"));
        const Fixture back = GameUtil::BytesToStruct<Fixture>(GameUtil::StructToBytes(longer));
        EXPECT_EQ(5, back.five->get_Length());
        EXPECT_EQ(5, back.five->at(4));
        EXPECT_EQ("ok", quorax_test::Utf8(back.name));
        EXPECT_EQ(7, back.number);
    }

    // Init builds the arrays a new record needs before it can be converted. Probing high indexes
    // of nested arrays, such as meld 4 of seat 3, shows that Init also fills the records inside
    // the arrays.
    TEST(RecordConversionTest, TheTableInitialisers)
    {
        TableEvent e{};
        TableEvent::Init(e);
        // Init leaves these three references null, so code that has just called it must not index
        // them. A TableEvent read from bytes differs: there the same fields have arrays.
        EXPECT_EQ(nullptr, e.seatMarks.Get());
        EXPECT_EQ(nullptr, e.bytes4.Get());
        EXPECT_EQ(nullptr, e.wallTiles.Get());
        EXPECT_EQ(20, e.codes->get_Length());
        EXPECT_EQ(60, e.seats->at(3).tableOwners->get_Length());
        EXPECT_EQ(3, e.seats->at(3).melds->at(4).tiles->get_Length());
        EXPECT_EQ(48, e.entries->at(16).v2->get_Length());
        EXPECT_EQ(6, e.pairs.pairBytes->get_Length());
        EXPECT_EQ(5, e.numberPairs.items->get_Length());
        EXPECT_EQ(20, e.shorts20->get_Length());
        // With its arrays made, the event converts; the three left absent are zeros.
        e.wallTiles = nullptr;
        // Two different bytes make the order visible: 0x0102 is written at offset 4 as 02 01.
        e.codes->at(0) = 0x0102;
        const Bytes bytes = GameUtil::StructToBytes(e);
        ASSERT_EQ(2864, bytes->get_Length());
        EXPECT_EQ("02010000", Hex(bytes, 4, 4));
        // 1862 is where wallTiles starts. The reference is null, and its place in the layout is
        // still reserved and filled with zeros.
        EXPECT_EQ("00000000", Hex(bytes, 1862, 4));

        TableResultDetail detail{};
        TableResultDetail::Init(detail);
        EXPECT_EQ(1000, detail.values->get_Length());
        EXPECT_EQ(300, detail.v4020->get_Length());
        EXPECT_EQ(300, detail.itemCounts->get_Length());

        Game5FullState five{};
        Game5FullState::Init(five);
        // The 540 cards follow the 948-byte table state: 948 + 540 x 12 = 7428, the size checked
        // below.
        EXPECT_EQ(540, five.CardTable.Cards->get_Length());
        EXPECT_EQ(5, five.State.SeatPlays->get_Length());
        EXPECT_EQ(100, five.State.SeatPlays->at(4).CardText->get_Length());  // nested plays are made too
        EXPECT_EQ(100, five.State.MyPlay.CardText->get_Length());
        EXPECT_EQ(5, five.State.PairValue->get_Length());
        EXPECT_EQ(5, five.State.Settled->get_Length());
        // A mark in the last element of each of the two parts proves the arrays made by Init are
        // the ones converted. Settled ends at byte 944, and the last card's Location lies at 948 +
        // 539 x 12 + 10 = 7426, where 20 appears as 14 in hex.
        five.State.Settled->at(4) = 7;
        five.CardTable.Cards->at(539).Location = 20;
        const Bytes fiveBytes = GameUtil::StructToBytes(five);
        ASSERT_EQ(7428, fiveBytes->get_Length());
        EXPECT_EQ("07", Hex(fiveBytes, 944, 1));
        EXPECT_EQ("14", Hex(fiveBytes, 948 + 539 * 12 + 10, 1));
    }

    TEST(RecordConversionTest, TheChipGameInitialisers)
    {
        ChipTableRecord a{};
        ChipTableRecord::Init(a);
        EXPECT_EQ(5, a.seats->get_Length());
        EXPECT_EQ(25, a.state.ownCards->get_Length());
        EXPECT_EQ(25, a.state.cards->get_Length());
        EXPECT_EQ(5, a.state.handTypes->get_Length());
        EXPECT_EQ(5, a.state.reserved64->get_Length());
        EXPECT_EQ(5, a.state.seatBase->get_Length());
        // The state starts after five 32-byte seats, at 160. seatBase lies 72 bytes into it, so
        // its fifth number is at 160 + 72 + 16 = 248. A value of -1 sets all four bytes, which
        // would expose a narrower write.
        a.state.seatBase->at(4) = -1;
        a.seats->at(4).folded = 1;
        const Bytes bytes = GameUtil::StructToBytes(a);
        ASSERT_EQ(268, bytes->get_Length());
        EXPECT_EQ("ffffffff", Hex(bytes, 160 + 72 + 16, 4));
        EXPECT_EQ("01", Hex(bytes, 4 * 32 + 29, 1));

        ChipRoomOptions eight{};
        ChipRoomOptions::Init(eight);
        EXPECT_EQ(3, eight.pickedBytes->get_Length());
        // Bytes 0 to 5 stay zero, the 9 lands at byte 6 and one more option byte follows.
        // pickedBytes therefore occupies bytes 4 to 6.
        eight.pickedBytes->at(2) = 9;
        EXPECT_EQ("0000000000000900", Hex(GameUtil::StructToBytes(eight), 0, 8));
    }

    TEST(RecordConversionTest, TheSecondAndThirdCardGamesInitialisers)
    {
        TableGame2Record2728 two{};
        TableGame2Record2728::Init(two);
        // A reference into two, not a copy, so the checks below look at the same state that is
        // changed and converted later.
        const TableGame2Record784& first = two.state;
        EXPECT_EQ(162, two.cardTable.entries->get_Length());
        EXPECT_EQ(192, first.seatPlayTexts->get_Length());
        EXPECT_EQ(80, first.reserved->get_Length());
        EXPECT_EQ(48, first.currentPlay.cardText->get_Length());
        EXPECT_EQ(48, first.lastPlay.cardText->get_Length());
        EXPECT_EQ(4, first.autoPlay->get_Length());
        // These arrays hold one value per seat, so they share a single length check; the byte
        // arrays further down are grouped the same way because their element type differs.
        for (const Ref<Array<int32_t>>& values :
             { first.bonusCounts, first.turnHold, first.finishOrder, first.pointsTaken, first.cardsLeft, first.seatResult, first.seatValuesA })
            EXPECT_EQ(4, values->get_Length());
        EXPECT_EQ(16, first.scoreRows->get_Length());
        EXPECT_EQ(12, first.valuesB->get_Length());
        EXPECT_EQ(2, first.options.pairA->get_Length());
        EXPECT_EQ(2, first.options.pairB->get_Length());
        for (const Bytes& values : { first.seatMarksA, first.seatMarksB, first.seatMarksC, first.handShown, first.handControl })
            EXPECT_EQ(4, values->get_Length());
        // The options block begins at 616 and flagB lies four bytes in. The bool takes four bytes,
        // so true is written as 01000000 at 620.
        two.state.options.flagB = true;
        const Bytes bytes = GameUtil::StructToBytes(two);  // nothing short: it converts
        ASSERT_EQ(2728, bytes->get_Length());
        EXPECT_EQ("01000000", Hex(bytes, 616 + 4, 4));

        // Create returns a finished record, where the Init functions fill one the caller has
        // declared.
        const TableGame3Record80 eighty = TableGame3Record80::Create();
        for (const Ref<Array<int32_t>>& values : { eighty.areaAmounts, eighty.seatAreaBets, eighty.areaTotals, eighty.areaTotals2 })
            EXPECT_EQ(4, values->get_Length());
        EXPECT_EQ(80, GameUtil::StructToBytes(eighty)->get_Length());
    }

    // Every record a game makes from zero bytes has its arrays at their declared lengths.
    TEST(RecordConversionTest, RecordsFromZeroBytesHaveEveryArray)
    {
        // 200 seats of 136 bytes make 27200, and a 968-byte state brings the total to 28168. The
        // input must have this exact minimum length, or the read is refused.
        const TableGame3Record28168 held = GameUtil::BytesToStruct<TableGame3Record28168>(Array<uint8_t>::New(28168));
        EXPECT_EQ(200, held.seats->get_Length());
        EXPECT_EQ(9, held.seats->at(199).bytes9->get_Length());
        EXPECT_EQ(288, held.state.trendB->get_Length());
        // This name is an array of bytes, not a text, so 17 zero bytes still give a length of 17
        // rather than an empty name.
        EXPECT_EQ(17, held.state.banker.name->get_Length());
        EXPECT_EQ(5, held.state.autoBet->get_Length());

        // Has the same 268 bytes as ChipTableRecord but divides them as 5 x 28 + 128 instead of 5
        // x 32 + 108. The length alone cannot tell a caller which of the two types to ask for.
        const ChipBTableRecord b = GameUtil::BytesToStruct<ChipBTableRecord>(Array<uint8_t>::New(268));
        EXPECT_EQ(5, b.seats->get_Length());
        EXPECT_EQ(4, b.seats->at(4).numbers->get_Length());
        EXPECT_EQ(4, b.seats->at(4).marks->get_Length());
        EXPECT_EQ(2, b.state.reserved86->get_Length());
        EXPECT_EQ(5, b.state.handTypes->get_Length());
        // Init gives the same arrays, so a fresh record converts without the length error.
        ChipBTableRecord fresh;
        // fresh is declared without braces, so Init has to run before any field is read or
        // converted.
        ChipBTableRecord::Init(fresh);
        EXPECT_EQ(268, GameUtil::StructToBytes(fresh)->get_Length());
        ChipBRoomOptions options;
        ChipBRoomOptions::Init(options);
        EXPECT_EQ(7, GameUtil::StructToBytes(options)->get_Length());
        const ChipRoomOptions eight = GameUtil::BytesToStruct<ChipRoomOptions>(Array<uint8_t>::New(8));
        EXPECT_EQ(3, eight.pickedBytes->get_Length());
        const ChipTableRecord a = GameUtil::BytesToStruct<ChipTableRecord>(Array<uint8_t>::New(268));
        EXPECT_EQ(5, a.seats->get_Length());
        EXPECT_EQ(25, a.state.cards->get_Length());
    }

    // Refusals are tested at the exact boundary: one byte too few, an offset one too high and a
    // negative offset. The allocator's count is compared around them to show that an exception
    // does not skip the release of the working buffer.
    TEST(RecordConversionTest, AZeroBufferMakesAFreshRecordAndAShortOneIsRefused)
    {
        const TableEvent e = GameUtil::BytesToStruct<TableEvent>(Array<uint8_t>::New(2864));
        EXPECT_EQ(4, e.seatMarks->get_Length());
        EXPECT_EQ(1000, e.wallTiles->get_Length());
        EXPECT_EQ(4, e.bytes4->get_Length());
        EXPECT_EQ(3, e.seats->at(2).melds->at(1).tiles->get_Length());
        EXPECT_EQ(0, e.wallTiles->at(999));

        // A byte short: refused in the copy, and the temporary buffer goes back to its allocator.
        const auto shortByOne = [] { GameUtil::BytesToStruct<TableEvent>(Array<uint8_t>::New(2863)); };
        // One refusal runs before the count is taken, so anything set up once on first use is
        // already part of the baseline.
        EXPECT_TRUE(quorax_test::Raised<System::ArgumentOutOfRangeException>(shortByOne).Get() != nullptr);
        BaseAllocator* buffers = GetMemoryManager().GetAllocatorForLabel(kMemManaged);
        ASSERT_NE(nullptr, buffers);
        // After this point come three refused conversions and one that succeeds. The count at the
        // end must equal this number, so both ways out have to give their buffer back.
        const int buffersBefore = buffers->GetAllocationCount();
        quorax_test::Raised<System::ArgumentOutOfRangeException>(shortByOne);
        // The offset form reads from the offset and needs the whole layout after it.
        Bytes longer = Array<uint8_t>::New(2864 + 3);
        // With the record starting at 3, its first tile moves from 1862 to 1865. Reading from
        // offset 0 by mistake would put the mark in the fourth tile and leave the first at zero.
        longer->at(3 + 1862) = 0x7A;
        Ref<System::Type> type = System::Type::FromClass(ClassOf<TableEvent>());
        // The buffer has 2867 bytes, so offset 3 leaves precisely the 2864 the layout needs.
        // Offset 4, tried next, leaves 2863 and is refused.
        const TableEvent shifted = GameUtil::UnboxRecord<TableEvent>(GameUtil::BytesToStruct(longer, 3, type));
        EXPECT_EQ(0x7A, shifted.wallTiles->at(0));
        EXPECT_TRUE(quorax_test::Raised<System::ArgumentOutOfRangeException>([&] { GameUtil::BytesToStruct(longer, 4, type); }).Get() !=
                    nullptr);
        EXPECT_TRUE(quorax_test::Raised<System::ArgumentOutOfRangeException>([&] { GameUtil::BytesToStruct(longer, -1, type); }).Get() !=
                    nullptr);
        EXPECT_EQ(buffersBefore, buffers->GetAllocationCount());  // no refused conversion kept its buffer
    }

    TEST(RecordConversionTest, TheBoxedConversionAndAWrongRecordType)
    {
        // This form takes the type as a run-time value and returns an object, so the caller has to
        // unbox it as the same record type.
        Ref<System::Object> boxed = GameUtil::BytesToStruct(Array<uint8_t>::New(244), System::Type::FromClass(ClassOf<TableConfig>()));
        EXPECT_EQ(ClassOf<TableConfig>(), boxed.GetObject()->QuoraxGetClass());
        EXPECT_EQ(60, GameUtil::UnboxRecord<TableConfig>(boxed).ruleBytes->get_Length());
        // UnboxRecord compares the object's class with the one asked for before giving out a
        // record. The message uses the registered names, so Mahjong136 appears and not the C++
        // namespace.
        EXPECT_EQ("Unable to cast object of type 'Mahjong136.TableConfig' to type 'Mahjong136.TableEvent'.",
                  quorax_test::RaisedMessage<System::InvalidCastException>([&] { GameUtil::UnboxRecord<TableEvent>(boxed); }));
    }

    // Most marks equal their own byte offset, such as 48 at byte 48, so a wrong number in the text
    // tells which byte was read instead. Fields left unmarked must print as 0.
    TEST(RecordConversionTest, TheConfigDebugTextShowsItsValuesInFieldOrder)
    {
        Bytes bytes = Array<uint8_t>::New(244);
        bytes->at(0) = 1;
        bytes->at(4) = 4;        // players
        // Index 3 is the last of these values that the text prints: v8 shows four of the 40, just
        // as rules shows its first two.
        bytes->at(8 + 3) = 83;   // the fourth of the 40 values
        bytes->at(48) = 48;      // rules
        bytes->at(108) = 108;
        bytes->at(109) = 2;      // tile set
        bytes->at(110) = 110;
        bytes->at(116) = 116;
        bytes->at(118) = 118;
        bytes->at(158 + 1) = 9;  // second wild option
        // Both bytes are needed: FF FF read as a signed 16-bit number is -1, while FF 00 would
        // print 255.
        bytes->at(192) = 0xFF;   // -1 as a 16-bit value
        bytes->at(193) = 0xFF;
        bytes->at(216) = 1;
        TableConfig config = GameUtil::BytesToStruct<TableConfig>(bytes);
        EXPECT_EQ(
            "config v0=1 players=4 v8=0,0,0,83 rules=48,0 v108=108 tileSet=2 v110=110 v116=116 v117=0 v118=118 v156=0 v157=0 wild=0,9 "
            "v168=0 v188=0 v192=-1 showPrevious=1",
            quorax_test::Utf8(config.ToString()));
        // Nothing has made this record's arrays, and ToString reads them directly, so it raises.
        // StructToBytes is more lenient and takes a null array as zeros.
        TableConfig empty{};
        EXPECT_TRUE(quorax_test::Raised<System::NullReferenceException>([&] { empty.ToString(); }).Get() != nullptr);
    }
}
