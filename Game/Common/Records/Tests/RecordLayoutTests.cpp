// The fixed-layout records' byte layouts: each description's compile-time offsets against
// Marshal's, the catalogue sizes, and the golden vectors written by offset from the field
// tables (every field marked, converted in and out again unchanged).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/TwoDeckRecords.h"
#include "Game/Common/Records/Mahjong136Records.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace record_layout_tests
{
    using namespace quorax;
    using namespace game;
    using namespace game::mahjong136;
    using System::Runtime::InteropServices::Marshal;

    template<class R>
    struct Expected
    {
        using Record = R;
        int32_t size;
    };

    // Every description's offsets are Marshal's, field by field.
    template<class R>
    void ExpectLayoutMatchesMarshal(int32_t size)
    {
        using Layout = records::LayoutOf<R>;
        EXPECT_EQ(size, Layout::kSize) << ClassOf<R>()->name;
        EXPECT_EQ(size, Marshal::SizeOf<R>()) << ClassOf<R>()->name;
        for (int32_t i = 0; i < Layout::kFieldCount; ++i)
            EXPECT_EQ(Layout::kComputed.offsets[i], Marshal::OffsetOf<R>(Layout::NameAt(i))) << ClassOf<R>()->name << "." << Layout::NameAt(i);
    }

    TEST(RecordLayoutTest, EveryDescriptionAgreesWithMarshalAndTheCatalogue)
    {
        ExpectLayoutMatchesMarshal<Int32Pair>(8);
        ExpectLayoutMatchesMarshal<RawEntry12>(12);
        ExpectLayoutMatchesMarshal<RawEntry20>(20);
        ExpectLayoutMatchesMarshal<RawEntry32>(32);
        ExpectLayoutMatchesMarshal<TableGame4Record4708>(4708);
        ExpectLayoutMatchesMarshal<TableGame4Record808>(808);
        ExpectLayoutMatchesMarshal<TableGame4DeckTable>(3900);
        ExpectLayoutMatchesMarshal<Game5FullState>(7428);
        ExpectLayoutMatchesMarshal<Game5TableState>(948);
        ExpectLayoutMatchesMarshal<Game5Play>(108);
        ExpectLayoutMatchesMarshal<Game5CardTable>(6480);
        ExpectLayoutMatchesMarshal<Game5CardRecord>(12);
        ExpectLayoutMatchesMarshal<Game5SeatRecord>(20);
        ExpectLayoutMatchesMarshal<Game5AutoPlayRecord>(16);
        ExpectLayoutMatchesMarshal<Mahjong108Record8296>(8296);
        ExpectLayoutMatchesMarshal<Mahjong108TileList>(436);
        ExpectLayoutMatchesMarshal<Mahjong108TilePair>(876);
        ExpectLayoutMatchesMarshal<Mahjong108Record1604>(1604);
        ExpectLayoutMatchesMarshal<Mahjong108Record8732>(8732);
        ExpectLayoutMatchesMarshal<Mahjong108Record440>(440);
        ExpectLayoutMatchesMarshal<Mahjong108Record436>(436);
        ExpectLayoutMatchesMarshal<Mahjong108Record7924>(7924);
        ExpectLayoutMatchesMarshal<TableEvent>(2864);
        ExpectLayoutMatchesMarshal<game::mahjong136::SeatState>(178);
        ExpectLayoutMatchesMarshal<MeldRecord>(7);
        ExpectLayoutMatchesMarshal<TablePairList>(12);
        ExpectLayoutMatchesMarshal<TableNumberPairList>(44);
        ExpectLayoutMatchesMarshal<TableEventEntry>(50);
        ExpectLayoutMatchesMarshal<TableResult>(6440);
        ExpectLayoutMatchesMarshal<TableResultDetail>(6424);
        ExpectLayoutMatchesMarshal<TableConfig>(244);
        ExpectLayoutMatchesMarshal<CommandRecord>(256);
    }

    std::vector<uint8_t> ReadVector(const std::string& name)
    {
        std::ifstream file(std::string(MORVA_RECORD_VECTORS) + "/" + name + ".bin", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    std::map<std::string, int32_t> ReadOffsets(const std::string& name)
    {
        std::ifstream file(std::string(MORVA_RECORD_VECTORS) + "/" + name + ".offsets");
        std::map<std::string, int32_t> offsets;
        std::string field;
        int32_t offset;
        while (file >> field >> offset)
            offsets[field] = offset;
        return offsets;
    }

    Ref<Array<uint8_t>> ToArray(const std::vector<uint8_t>& bytes)
    {
        Ref<Array<uint8_t>> array = Array<uint8_t>::New((int32_t)bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            array->at((int32_t)i) = bytes[i];
        return array;
    }

    // The vector's fields are where the record's description puts them, and converting it in
    // and out again gives the same bytes: every field lands in a field and goes back.
    template<class R>
    R CheckVector(const std::string& name)
    {
        const std::vector<uint8_t> bytes = ReadVector(name);
        EXPECT_EQ((size_t)Marshal::SizeOf<R>(), bytes.size()) << name;
        const std::map<std::string, int32_t> offsets = ReadOffsets(name);
        EXPECT_EQ((size_t)records::LayoutOf<R>::kFieldCount, offsets.size()) << name;
        for (const auto& [field, offset] : offsets)
            EXPECT_EQ(offset, Marshal::OffsetOf<R>(field.c_str())) << name << "." << field;
        const R record = GameUtil::BytesToStruct<R>(ToArray(bytes));
        Ref<Array<uint8_t>> back = GameUtil::StructToBytes(record);
        EXPECT_EQ(bytes, std::vector<uint8_t>(back->data(), back->data() + back->get_Length())) << name;
        return record;
    }

    // The marker the vectors write at byte i of a plain field.
    uint8_t Marker(int32_t i) { return (uint8_t)(i % 251 + 1); }
    int32_t Marker32(int32_t i) { return (int32_t)((uint32_t)Marker(i) | (uint32_t)Marker(i + 1) << 8 | (uint32_t)Marker(i + 2) << 16 | (uint32_t)Marker(i + 3) << 24); }

    TEST(RecordLayoutTest, TheTableEventVectorLandsInItsNamedFields)
    {
        const TableEvent e = CheckVector<TableEvent>("TableEvent");
        EXPECT_EQ(Marker(115), (uint8_t)e.seats->at(0).handCount);
        EXPECT_EQ(Marker(115 + 178 * 3 + 143 + 7 * 4 + 3), e.seats->at(3).melds->at(4).tiles->at(0));
        EXPECT_EQ(Marker(832), e.pairs.pairBytes->at(0));
        EXPECT_EQ(Marker32(848 + 40), e.numberPairs.count);
        EXPECT_EQ(Marker(940 + 50 * 16 + 2), e.entries->at(16).v2->at(0));
        EXPECT_EQ(Marker(1793 + 4), e.bytes5->at(4));
        EXPECT_EQ(Marker32(1800), e.intValue);
        EXPECT_EQ(Marker(1862), e.wallTiles->at(0));
        EXPECT_EQ(Marker(2861), e.wallTiles->at(999));
        EXPECT_EQ(Marker(2862), e.reserved7);
    }

    TEST(RecordLayoutTest, TheOtherVectorsLandInTheirFields)
    {
        const TableResult result = CheckVector<TableResult>("TableResult");
        EXPECT_EQ(Marker32(24), result.detail.values->at(0));
        EXPECT_EQ(Marker32(4032), result.detail.v4020->at(0));
        EXPECT_EQ(Marker32(5232), result.detail.itemCounts->at(0));
        EXPECT_EQ(Marker(6436), result.v6436);

        const TableGame4Record808 four = CheckVector<TableGame4Record808>("TableGame4Record808");
        EXPECT_EQ(Marker(224), four.v224->at(0));
        EXPECT_EQ(Marker(780), four.v780->at(0));
        EXPECT_EQ(Marker(804), four.v800->at(4));
        EXPECT_EQ(99, four.v12->get_Length());  // 100 bytes: 99 letters and the zero

        const Game5TableState five = CheckVector<Game5TableState>("Game5TableState");
        EXPECT_EQ(Marker(108 + 8), five.LastPlay.CardText->at(0));
        EXPECT_EQ(Marker(216 + 4 * 108 + 2), five.SeatPlays->at(4).Rank);
        EXPECT_EQ(Marker32(772 + 4 * 8 + 4), five.AutoPlay->at(4).second);
        EXPECT_EQ(Marker(912), five.OutCount);
        EXPECT_EQ(Marker32(920 + 4 * 4), five.ScoreD->at(4));
        EXPECT_EQ(Marker(944), five.Settled->at(4));
        const Game5FullState full = CheckVector<Game5FullState>("Game5FullState");
        EXPECT_EQ(Marker(759), full.State.TurnSeat);  // the table state comes first
        EXPECT_EQ(Marker32(948 + 539 * 12), full.CardTable.Cards->at(539).Id);
        EXPECT_EQ(Marker(948 + 12 + 10), full.CardTable.Cards->at(1).Location);
        EXPECT_EQ(Marker32(16), CheckVector<Game5SeatRecord>("Game5SeatRecord").ValueD);
        EXPECT_EQ(Marker32(8), CheckVector<Game5AutoPlayRecord>("Game5AutoPlayRecord").Seat);

        const twodeck::TableRecord cards = CheckVector<twodeck::TableRecord>("TwoDeckTableRecord");
        for (int32_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(Marker32(2528 + k * 876 + 436), cards.seats->at(k).seatValue) << k;
            EXPECT_EQ(Marker(6516 + k * 436 + 1), cards.seatLists->at(k).cards->at(0).face) << k;
        }

        const Mahjong108Record7924 seven = CheckVector<Mahjong108Record7924>("Mahjong108Record7924");
        EXPECT_TRUE(seven.v8);
        EXPECT_EQ(Marker32(448 + 7 * 876 + 440 + 432), seven.v448->at(7).played.count);
    }
}
