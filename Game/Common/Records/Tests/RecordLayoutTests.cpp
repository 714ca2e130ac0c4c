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
#include "Game/Common/Records/CardAiRecords.h"
#include "Game/Common/Records/ChipGameRecords.h"
#include "Game/Common/Records/SpareRecords.h"
#include "Game/Common/Records/TableGame1Records.h"
#include "Game/Common/Records/TableGame2Records.h"
#include "Game/Common/Records/TableGame3Records.h"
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
        // The expected size is compared with both sources separately, because two calculations
        // that agree with each other could still share a mistake. The class name in the message
        // identifies the record, since these calls come from one long test.
        EXPECT_EQ(size, Layout::kSize) << ClassOf<R>()->name;
        EXPECT_EQ(size, Marshal::SizeOf<R>()) << ClassOf<R>()->name;
        // Marshal is asked by field name while the description is walked by index, so a name
        // attached to the wrong field shows as an offset mismatch.
        for (int32_t i = 0; i < Layout::kFieldCount; ++i)
            EXPECT_EQ(Layout::kComputed.offsets[i], Marshal::OffsetOf<R>(Layout::NameAt(i))) << ClassOf<R>()->name << "." << Layout::NameAt(i);
    }

    // The sizes are written out as literals so that a changed record cannot adjust its own
    // expectation. Many of them add up: a whole record should equal its parts plus padding, which
    // is a quick way to check a new entry.
    TEST(RecordLayoutTest, EveryDescriptionAgreesWithMarshalAndTheCatalogue)
    {
        ExpectLayoutMatchesMarshal<Int32Pair>(8);
        ExpectLayoutMatchesMarshal<RawEntry12>(12);
        ExpectLayoutMatchesMarshal<RawEntry20>(20);
        ExpectLayoutMatchesMarshal<RawEntry32>(32);
        // 808 bytes of state plus a 3900-byte deck, and the deck is 325 cards of 12 bytes. A
        // change to the card's size therefore has to be carried through three of these numbers.
        ExpectLayoutMatchesMarshal<CardGame4Snapshot>(4708);
        ExpectLayoutMatchesMarshal<CardGame4State>(808);
        ExpectLayoutMatchesMarshal<CardGame4Play>(112);
        ExpectLayoutMatchesMarshal<CardGame4Deck>(3900);
        ExpectLayoutMatchesMarshal<CardGame4Card>(12);
        ExpectLayoutMatchesMarshal<CardGame4Settle>(16);
        ExpectLayoutMatchesMarshal<CardGame4Seat>(4);
        // 948 + 6480, where 6480 is 540 cards of 12 bytes.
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
        // 2864 depends on several nested sizes: a seat of 178 bytes ends with five melds of 7
        // bytes from offset 143, and 143 + 35 = 178. Widening a meld by one byte moves what
        // follows the seats.
        ExpectLayoutMatchesMarshal<TableEvent>(2864);
        ExpectLayoutMatchesMarshal<game::mahjong136::SeatState>(178);
        ExpectLayoutMatchesMarshal<MeldRecord>(7);
        ExpectLayoutMatchesMarshal<TablePairList>(12);
        ExpectLayoutMatchesMarshal<TableNumberPairList>(44);
        ExpectLayoutMatchesMarshal<TableEventEntry>(50);
        // The 6424-byte detail sits at offset 12, and 12 + 6424 = 6436 leaves four bytes for the
        // last field and its padding.
        ExpectLayoutMatchesMarshal<TableResult>(6440);
        ExpectLayoutMatchesMarshal<TableResultDetail>(6424);
        ExpectLayoutMatchesMarshal<TableConfig>(244);
        ExpectLayoutMatchesMarshal<CommandRecord>(256);
        ExpectLayoutMatchesMarshal<aicard::AiCardRecord>(1608);
        ExpectLayoutMatchesMarshal<aicard::RecordHeader>(524);
        ExpectLayoutMatchesMarshal<aicard::CardTable>(1084);
        ExpectLayoutMatchesMarshal<aicard::PlayInfo>(108);
        ExpectLayoutMatchesMarshal<aicard::NoteBlock>(208);
        ExpectLayoutMatchesMarshal<aicard::CardInfo>(20);
        ExpectLayoutMatchesMarshal<aicard::TwoBytes>(2);
        ExpectLayoutMatchesMarshal<aicard::FourBytes>(4);
        // 656 bytes of state and 648 of cards, 54 cards of 12 bytes. The B form further down keeps
        // the 648 but has a 528-byte state, giving 1176.
        ExpectLayoutMatchesMarshal<TableGame1ARecord1304>(1304);
        ExpectLayoutMatchesMarshal<TableGame1ARecord656>(656);
        ExpectLayoutMatchesMarshal<TableGame1ADeckTable>(648);
        ExpectLayoutMatchesMarshal<TableGame1ANameBlock>(116);
        ExpectLayoutMatchesMarshal<TableGame1BRecord1176>(1176);
        ExpectLayoutMatchesMarshal<TableGame1BRecord528>(528);
        ExpectLayoutMatchesMarshal<ChipLookRecord>(4);
        ExpectLayoutMatchesMarshal<ChipFoldRecord>(8);
        ExpectLayoutMatchesMarshal<ChipShowRecord>(12);
        ExpectLayoutMatchesMarshal<ChipStakeRecord>(24);
        ExpectLayoutMatchesMarshal<ChipCompareRecord>(36);
        // Two records in this list have 268 bytes. This one is 160 + 108 and ChipBTableRecord is
        // 140 + 128, so equal totals do not mean the layouts are interchangeable.
        ExpectLayoutMatchesMarshal<ChipTableRecord>(268);
        ExpectLayoutMatchesMarshal<ChipSeatEntry>(32);
        ExpectLayoutMatchesMarshal<ChipTableState>(108);
        ExpectLayoutMatchesMarshal<ChipRoomOptions>(8);
        ExpectLayoutMatchesMarshal<ChipBTableRecord>(268);
        ExpectLayoutMatchesMarshal<ChipBSeatEntry>(28);
        ExpectLayoutMatchesMarshal<ChipBTableState>(128);
        ExpectLayoutMatchesMarshal<ChipBBidRecord>(16);
        ExpectLayoutMatchesMarshal<ChipBStakeRecord>(12);
        ExpectLayoutMatchesMarshal<ChipBShowRecord>(8);
        ExpectLayoutMatchesMarshal<ChipBRoomOptions>(7);
        // 784 + 1944, the second part being 162 entries of 12 bytes.
        ExpectLayoutMatchesMarshal<TableGame2Record2728>(2728);
        ExpectLayoutMatchesMarshal<TableGame2Record784>(784);
        ExpectLayoutMatchesMarshal<TableGame2NameBlock>(64);
        ExpectLayoutMatchesMarshal<TableGame2FlagBlock>(40);
        ExpectLayoutMatchesMarshal<TableGame2DeckTable>(1944);
        ExpectLayoutMatchesMarshal<TableGame2Record3>(3);
        ExpectLayoutMatchesMarshal<cardgame2::CardGame2FlagRecord>(4);
        ExpectLayoutMatchesMarshal<cardgame2::CardGame2AutoPlayRecord>(16);
        ExpectLayoutMatchesMarshal<cardgame2::CardGame2CallRecord>(28);
        ExpectLayoutMatchesMarshal<cardgame2::CardGame2AutoPlayEntry>(8);
        ExpectLayoutMatchesMarshal<cardgame2::CardGame2CardEntry>(12);
        // 200 seats of 36 bytes and the 968-byte state. TableGame3Record28168 ends with a state of
        // the same size after 200 seats of 136 bytes.
        ExpectLayoutMatchesMarshal<TableGame3Record8168>(8168);
        ExpectLayoutMatchesMarshal<TableGame3Record968>(968);
        ExpectLayoutMatchesMarshal<TableGame3Pair36>(36);
        ExpectLayoutMatchesMarshal<TableGame3Record8004>(8004);
        ExpectLayoutMatchesMarshal<TableGame3Entry40>(40);
        ExpectLayoutMatchesMarshal<TableGame3Record3404>(3404);
        ExpectLayoutMatchesMarshal<TableGame3Record244>(244);
        ExpectLayoutMatchesMarshal<TableGame3Seat40>(40);
        ExpectLayoutMatchesMarshal<TableGame3Record88>(88);
        ExpectLayoutMatchesMarshal<TableGame3Record80>(80);
        ExpectLayoutMatchesMarshal<TableGame3Record64>(64);
        ExpectLayoutMatchesMarshal<TableGame3Record28168>(28168);
        ExpectLayoutMatchesMarshal<TableGame3Entry136>(136);
        ExpectLayoutMatchesMarshal<TableGame3Record48>(48);
        ExpectLayoutMatchesMarshal<TableGame3Record44>(44);
        ExpectLayoutMatchesMarshal<TableGame3Record36>(36);
        ExpectLayoutMatchesMarshal<cardgame3::SeatNoticeRecord>(4);
        ExpectLayoutMatchesMarshal<cardgame3::SeatPairRecord>(8);
        ExpectLayoutMatchesMarshal<cardgame3::SeatTripleRecord>(12);
        ExpectLayoutMatchesMarshal<cardgame3::SeatAmount>(8);
        // 29600 + 328, with 200 entries of 148 bytes in the first part. WideTableRecord13928 has
        // the same 328-byte tail after 200 entries of 68 bytes.
        ExpectLayoutMatchesMarshal<WideTableRecord29928>(29928);
        ExpectLayoutMatchesMarshal<WideTableList148>(29600);
        ExpectLayoutMatchesMarshal<WideTableEntry148>(148);
        ExpectLayoutMatchesMarshal<WideTableRecord328>(328);
        ExpectLayoutMatchesMarshal<WideTableSeat44>(44);
        ExpectLayoutMatchesMarshal<WideTablePair36>(36);
        ExpectLayoutMatchesMarshal<WideTableRecord13928>(13928);
        ExpectLayoutMatchesMarshal<WideTableList68>(13600);
        ExpectLayoutMatchesMarshal<WideTableEntry68>(68);
        ExpectLayoutMatchesMarshal<WideTableRecord14404>(14404);
        ExpectLayoutMatchesMarshal<WideTableEntry72>(72);
        ExpectLayoutMatchesMarshal<WideTableRecord3404>(3404);
        ExpectLayoutMatchesMarshal<WideTableRecord32>(32);
        ExpectLayoutMatchesMarshal<WideTableRecord112>(112);
        ExpectLayoutMatchesMarshal<WideTableRecord108>(108);
        ExpectLayoutMatchesMarshal<SpareRecord1148>(1148);
        ExpectLayoutMatchesMarshal<SpareRecord500>(500);
        ExpectLayoutMatchesMarshal<SpareDeckTable>(648);
        ExpectLayoutMatchesMarshal<SpareNameRecord120>(120);
        ExpectLayoutMatchesMarshal<SpareNameRecordA>(112);
        ExpectLayoutMatchesMarshal<SpareNameRecordB>(112);
        ExpectLayoutMatchesMarshal<SpareRecord1888>(1888);
        // An odd size such as 7 means nothing in the record needs wider alignment, so no padding
        // is added at the end, and an array of these records has no gaps.
        ExpectLayoutMatchesMarshal<SpareTriple7B>(7);
        ExpectLayoutMatchesMarshal<SpareRecord1844>(1844);
        ExpectLayoutMatchesMarshal<SpareSeat84>(84);
        ExpectLayoutMatchesMarshal<SpareEntry6>(6);
        ExpectLayoutMatchesMarshal<SpareFlagRecord16>(16);
        ExpectLayoutMatchesMarshal<SpareFlagRecord20>(20);
    }

    // Yields an empty vector when the file cannot be opened. CheckVector's size comparison then
    // fails with the vector's name in the message.
    std::vector<uint8_t> ReadVector(const std::string& name)
    {
        // Binary mode keeps the bytes as stored. Marker(25) is 26, hex 1A, which text mode on
        // Windows takes as the end of the file.
        std::ifstream file(std::string(MORVA_RECORD_VECTORS) + "/" + name + ".bin", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    // Parses pairs of a field name and a decimal offset separated by white space, so a name cannot
    // contain a space. A name listed twice keeps the later offset and lowers the count, which
    // CheckVector compares with the layout's.
    std::map<std::string, int32_t> ReadOffsets(const std::string& name)
    {
        std::ifstream file(std::string(MORVA_RECORD_VECTORS) + "/" + name + ".offsets");
        std::map<std::string, int32_t> offsets;
        std::string field;
        int32_t offset;
        // Stops at the first pair that does not parse, and entries after it are left out. That too
        // ends in a field count that is too small.
        while (file >> field >> offset)
            offsets[field] = offset;
        return offsets;
    }

    // The conversions take a managed array, so the file's bytes are copied into one of the same
    // length.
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
        // The checks in this function are EXPECTs because gtest's fatal ASSERT macros need a
        // function returning void, and this one returns the record. After a mismatch it carries
        // on, so one run can report several differences.
        const std::vector<uint8_t> bytes = ReadVector(name);
        EXPECT_EQ((size_t)Marshal::SizeOf<R>(), bytes.size()) << name;
        const std::map<std::string, int32_t> offsets = ReadOffsets(name);
        // Complements the loop below, which looks up the names from the file: without the count, a
        // field present in the description but missing from the file would go unnoticed.
        EXPECT_EQ((size_t)records::LayoutOf<R>::kFieldCount, offsets.size()) << name;
        for (const auto& [field, offset] : offsets)
            EXPECT_EQ(offset, Marshal::OffsetOf<R>(field.c_str())) << name << "." << field;
        const R record = GameUtil::BytesToStruct<R>(ToArray(bytes));
        Ref<Array<uint8_t>> back = GameUtil::StructToBytes(record);
        // The comparison covers padding too, so the vector needs zero in its gaps. It also needs 1
        // for a true bool and a closing zero in a text, because the conversion back writes those
        // forms whatever it has read.
        EXPECT_EQ(bytes, std::vector<uint8_t>(back->data(), back->data() + back->get_Length())) << name;
        return record;
    }

    // The marker the vectors write at byte i of a plain field.
    uint8_t Marker(int32_t i) { return (uint8_t)(i % 251 + 1); }
    // Joins four neighbouring markers low byte first. Marker32(24) takes 25, 26, 27 and 28, which
    // gives 0x1C1B1A19. The markers run from 1 to 251, so zero means an unwritten byte, and
    // positions 256 apart differ: 1 at 0, 6 at 256. The unsigned casts keep a shift by 24 from
    // running into the sign bit.
    int32_t Marker32(int32_t i) { return (int32_t)((uint32_t)Marker(i) | (uint32_t)Marker(i + 1) << 8 | (uint32_t)Marker(i + 2) << 16 | (uint32_t)Marker(i + 3) << 24); }

    // CheckVector alone would pass if two fields of equal size had swapped names in both the
    // description and the offsets file. Reading fields by name and comparing them with the marker
    // of their position ties the names to the bytes.
    TEST(RecordLayoutTest, TheTableEventVectorLandsInItsNamedFields)
    {
        const TableEvent e = CheckVector<TableEvent>("TableEvent");
        // The cast compares the raw byte, so the sign of the field's own type does not matter for
        // markers above 127.
        EXPECT_EQ(Marker(115), (uint8_t)e.seats->at(0).handCount);
        // Follows three levels of nesting: seat 3, meld 4, then the tiles three bytes into the
        // meld. The sum is 823, and 823 % 251 + 1 = 71 is the expected byte.
        EXPECT_EQ(Marker(115 + 178 * 3 + 143 + 7 * 4 + 3), e.seats->at(3).melds->at(4).tiles->at(0));
        EXPECT_EQ(Marker(832), e.pairs.pairBytes->at(0));
        // Five pairs of 8 bytes fill the first 40, so the count lies behind them and takes the
        // block to 44.
        EXPECT_EQ(Marker32(848 + 40), e.numberPairs.count);
        EXPECT_EQ(Marker(940 + 50 * 16 + 2), e.entries->at(16).v2->at(0));
        // The last of these bytes is at 1797, while the number that follows starts at 1800, the
        // next multiple of four. The two bytes between them are padding.
        EXPECT_EQ(Marker(1793 + 4), e.bytes5->at(4));
        EXPECT_EQ(Marker32(1800), e.intValue);
        // The first and the last tile are both checked: 1862 + 999 = 2861. One byte per tile is
        // confirmed by the next field starting right behind, at 2862.
        EXPECT_EQ(Marker(1862), e.wallTiles->at(0));
        EXPECT_EQ(Marker(2861), e.wallTiles->at(999));
        EXPECT_EQ(Marker(2862), e.reserved7);
    }

    TEST(RecordLayoutTest, TheOtherVectorsLandInTheirFields)
    {
        const TableResult result = CheckVector<TableResult>("TableResult");
        // These positions count from the start of the whole TableResult. The detail begins at 12,
        // so v4020 is found at 4032 and itemCounts at 5232.
        EXPECT_EQ(Marker32(24), result.detail.values->at(0));
        EXPECT_EQ(Marker32(4032), result.detail.v4020->at(0));
        EXPECT_EQ(Marker32(5232), result.detail.itemCounts->at(0));
        EXPECT_EQ(Marker(6436), result.v6436);

        const CardGame4State four = CheckVector<CardGame4State>("CardGame4State");
        // The play ahead of it takes 112 bytes, so lead starts there and its rank is 8 bytes in.
        EXPECT_EQ(Marker32(112 + 8), four.lead.rank);
        EXPECT_EQ(Marker(224), four.seatTexts->at(0));
        EXPECT_EQ(Marker(750), four.currentSeat);
        EXPECT_EQ(Marker(780), four.tally->at(0));
        EXPECT_EQ(Marker(804), four.scored->at(4));
        EXPECT_EQ(99, four.play.cards->get_Length());  // 100 bytes: 99 letters and the zero
        const CardGame4Snapshot snapshot = CheckVector<CardGame4Snapshot>("CardGame4Snapshot");
        EXPECT_EQ(Marker(795 + 2), snapshot.state.cardsLeft->at(2));  // the state comes first
        // Card 324 is the last: 808 + 324 x 12 = 4696, and 12 more bytes reach the snapshot's end
        // at 4708.
        EXPECT_EQ(Marker32(808 + 324 * 12), snapshot.deck.cards->at(324).id);
        EXPECT_EQ(Marker(808 + 12 + 7), snapshot.deck.cards->at(1).rank);
        EXPECT_EQ(Marker(808 + 12 + 9), snapshot.deck.cards->at(1).state);
        EXPECT_EQ(Marker32(12), CheckVector<CardGame4Settle>("CardGame4Settle").tally);

        const Game5TableState five = CheckVector<Game5TableState>("Game5TableState");
        EXPECT_EQ(Marker(108 + 8), five.LastPlay.CardText->at(0));
        // The two single plays take 108 bytes each, so the array of seat plays starts at 216. The
        // fifth play's Rank is at 216 + 432 + 2 = 650.
        EXPECT_EQ(Marker(216 + 4 * 108 + 2), five.SeatPlays->at(4).Rank);
        // These elements are pairs of 4-byte numbers, so the step is 8 and second lies 4 bytes in:
        // 772 + 32 + 4 = 808.
        EXPECT_EQ(Marker32(772 + 4 * 8 + 4), five.AutoPlay->at(4).second);
        EXPECT_EQ(Marker(912), five.OutCount);
        EXPECT_EQ(Marker32(920 + 4 * 4), five.ScoreD->at(4));
        EXPECT_EQ(Marker(944), five.Settled->at(4));
        const Game5FullState full = CheckVector<Game5FullState>("Game5FullState");
        EXPECT_EQ(Marker(759), full.State.TurnSeat);  // the table state comes first
        // Id and Location sit in the same 12-byte card. Checking the last card for one and the
        // second card for the other tests the step between cards as well as the place inside one.
        EXPECT_EQ(Marker32(948 + 539 * 12), full.CardTable.Cards->at(539).Id);
        EXPECT_EQ(Marker(948 + 12 + 10), full.CardTable.Cards->at(1).Location);
        EXPECT_EQ(Marker32(16), CheckVector<Game5SeatRecord>("Game5SeatRecord").ValueD);
        EXPECT_EQ(Marker32(8), CheckVector<Game5AutoPlayRecord>("Game5AutoPlayRecord").Seat);

        const twodeck::TableRecord cards = CheckVector<twodeck::TableRecord>("TwoDeckTableRecord");
        // All four seats are compared because a wrong element size would still leave seat 0 right;
        // the error grows with k. The seats are 876 bytes apart and the lists that follow later
        // are 436 apart.
        for (int32_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(Marker32(2528 + k * 876 + 436), cards.seats->at(k).seatValue) << k;
            EXPECT_EQ(Marker(6516 + k * 436 + 1), cards.seatLists->at(k).cards->at(0).face) << k;
        }

        const Mahjong108Record7924 seven = CheckVector<Mahjong108Record7924>("Mahjong108Record7924");
        EXPECT_TRUE(seven.v8);
        // Goes to the eighth element: 448 + 7 x 876 = 6580, then 440 to its second list and 432 to
        // the count behind that list's cards, 7452 in total.
        EXPECT_EQ(Marker32(448 + 7 * 876 + 440 + 432), seven.v448->at(7).played.count);
    }

    // Copies into a vector so that results can be compared with == and cut with iterators. The
    // data is copied before the call returns, so the managed array need not outlive it.
    std::vector<uint8_t> BytesOf(const Ref<Array<uint8_t>>& bytes) { return std::vector<uint8_t>(bytes->data(), bytes->data() + bytes->get_Length()); }

    // The state and the cards must have the same layout inside the whole record as on their own. A
    // nested field padded differently would make the pieces differ from the cut-out bytes.
    TEST(RecordLayoutTest, TheFirstCardGamesWholeRecordCarriesItsTwoPartsAsTheyTravelAlone)
    {
        const std::vector<uint8_t> whole = ReadVector("TableGame1ARecord1304");
        const TableGame1ARecord1304 record = CheckVector<TableGame1ARecord1304>("TableGame1ARecord1304");
        CheckVector<TableGame1ARecord656>("TableGame1ARecord656");
        CheckVector<TableGame1ADeckTable>("TableGame1ADeckTable");
        // The parts of the whole record are the bytes the 656- and 648-byte payloads carry.
        const std::vector<uint8_t> first(whole.begin(), whole.begin() + 656), cards(whole.begin() + 656, whole.end());
        // Compares against the file's first 656 bytes, not against another conversion, so both
        // sides cannot go wrong in the same way.
        EXPECT_EQ(first, BytesOf(GameUtil::StructToBytes(record.state)));
        EXPECT_EQ(cards, BytesOf(GameUtil::StructToBytes(record.cardSet)));
        const TableGame1ARecord656 alone = GameUtil::BytesToStruct<TableGame1ARecord656>(ToArray(first));
        EXPECT_EQ(record.state.scoreDelta->at(2), alone.scoreDelta->at(2));
        // The state begins at byte 0 of the whole record, so its markers are the same in both
        // forms: 616 + 8 = 624.
        EXPECT_EQ(Marker32(616 + 8), alone.scoreDelta->at(2));
        // The two name blocks are 116 bytes apart and handType lies 12 bytes into each, at 276 and
        // 392.
        EXPECT_EQ(Marker(264 + 12), alone.myPlay.handType);
        EXPECT_EQ(Marker(380 + 12), alone.lastPlay.handType);
        const TableGame1ADeckTable table = GameUtil::BytesToStruct<TableGame1ADeckTable>(ToArray(cards));
        // table was read from bytes cut out at 656, so its markers still follow positions in the
        // whole record and 656 has to be added. In the separately stored deck vector the same card
        // is marked from 0.
        EXPECT_EQ(Marker32(656 + 53 * 12), table.cards->at(53).value);
        EXPECT_EQ(Marker(656 + 53 * 12 + 9), table.cards->at(53).used);

        const TableGame1BRecord528 b = CheckVector<TableGame1BRecord528>("TableGame1BRecord528");
        // The B form has 88 bytes fewer before its name blocks, which moves them to 176 and 292
        // while the distance of 116 stays. Code that uses the A positions on a B record would read
        // unrelated fields.
        EXPECT_EQ(Marker(176 + 12), b.myPlay.handType);  // not 264 and 380
        EXPECT_EQ(Marker(292 + 12), b.lastPlay.handType);
        EXPECT_EQ(Marker(512 + 15), b.tail->at(15));
        const TableGame1BRecord1176 bWhole = CheckVector<TableGame1BRecord1176>("TableGame1BRecord1176");
        // The cards follow directly on the 528-byte state; tail ends at 527, as the line for its
        // sixteenth byte shows.
        EXPECT_EQ(Marker32(528), bWhole.cardSet.cards->at(0).value);
    }

    // The two table records are both 268 bytes long, so a size check cannot catch one being read
    // as the other. The field positions can: the states start at 160 and at 140.
    TEST(RecordLayoutTest, TheChipGameRecordsOfOneSizeDivideApart)
    {
        const ChipTableRecord a = CheckVector<ChipTableRecord>("ChipTableRecord");
        for (int32_t k = 0; k < 5; ++k)
        {
            // Seats are 32 bytes apart here. Each is checked across its range, from the first
            // number to the byte at 31, so a shifted field cannot hide behind a correct neighbour.
            const ChipSeatEntry& seat = a.seats->at(k);
            EXPECT_EQ(Marker32(32 * k), seat.reserved0) << k;
            EXPECT_EQ(Marker32(32 * k + 8), seat.total) << k;
            EXPECT_EQ(Marker32(32 * k + 16), seat.lastStake) << k;
            EXPECT_EQ(Marker32(32 * k + 20), seat.scoreChange) << k;
            EXPECT_EQ(Marker(32 * k + 24), seat.compared) << k;
            EXPECT_EQ(Marker(32 * k + 26), seat.looked) << k;
            EXPECT_EQ(Marker(32 * k + 28), seat.compareResult) << k;
            EXPECT_EQ(Marker(32 * k + 29), seat.folded) << k;
            EXPECT_EQ(Marker(32 * k + 31), seat.reserved31) << k;
        }
        const ChipTableState& state = a.state;
        EXPECT_EQ(Marker(160), state.phase);
        EXPECT_EQ(Marker(160 + 3), state.turnSeat);
        EXPECT_EQ(Marker(160 + 6), state.round);
        EXPECT_EQ(Marker(160 + 7), state.winnerSeat);
        EXPECT_EQ(Marker(160 + 8), state.finishing);
        // The byte arrays follow one another without gaps: 25 from 9 end at 34, 25 more end at 59,
        // and two runs of five end at 69.
        EXPECT_EQ(Marker(160 + 9 + 24), state.ownCards->at(24));
        EXPECT_EQ(Marker(160 + 34), state.cards->at(0));
        EXPECT_EQ(Marker(160 + 59 + 4), state.handTypes->at(4));
        EXPECT_EQ(Marker(160 + 64 + 4), state.reserved64->at(4));
        // The first 4-byte array after the byte arrays. They end at 69, so three bytes of padding
        // bring it to 72, and five numbers then end at 92, where anteAmount begins.
        EXPECT_EQ(Marker32(160 + 72 + 16), state.seatBase->at(4));
        EXPECT_EQ(Marker32(160 + 92), state.anteAmount);
        EXPECT_EQ(Marker32(160 + 96), state.stakeLevel);
        EXPECT_EQ(Marker32(160 + 100), state.step);
        EXPECT_EQ(Marker32(160 + 104), state.reserved104);

        const ChipBTableRecord b = CheckVector<ChipBTableRecord>("ChipBTableRecord");
        for (int32_t k = 0; k < 5; ++k)
        {
            EXPECT_EQ(Marker32(28 * k), b.seats->at(k).reserved0) << k;
            // numbers starts at 4 and marks at 20. The offsets added here show which indexes the
            // constants stand for: kStake is 1, kScoreChange is 2 and kBid is 2 in the byte array.
            EXPECT_EQ(Marker32(28 * k + 4 + 4), b.seats->at(k).numbers->at(ChipBSeatEntry::kStake)) << k;
            EXPECT_EQ(Marker32(28 * k + 4 + 8), b.seats->at(k).numbers->at(ChipBSeatEntry::kScoreChange)) << k;
            EXPECT_EQ(Marker(28 * k + 20 + 2), b.seats->at(k).marks->at(ChipBSeatEntry::kBid)) << k;
            EXPECT_EQ(Marker(28 * k + 26), b.seats->at(k).opened) << k;
        }
        EXPECT_EQ(Marker(140), b.state.phase);
        EXPECT_EQ(Marker(141), b.state.bankerSeat);
        EXPECT_EQ(Marker(140 + 8 + 24), b.state.ownCards->at(24));
        EXPECT_EQ(Marker(140 + 33), b.state.cards->at(0));
        // The second 25-byte run ends at 58, so two bytes of padding come before this 4-byte array
        // at 60.
        EXPECT_EQ(Marker32(140 + 60), b.state.reserved60->at(0));
        EXPECT_EQ(Marker(140 + 122 + 4), b.state.handTypes->at(4));
        // The last byte of the 128-byte state, at 267 in the record, directly behind the five
        // handTypes.
        EXPECT_EQ(Marker(140 + 127), b.state.reserved127);

        const ChipBBidRecord bid = CheckVector<ChipBBidRecord>("ChipBBidRecord");
        EXPECT_EQ(Marker32(4), bid.bid);
        const ChipBStakeRecord bStake = CheckVector<ChipBStakeRecord>("ChipBStakeRecord");
        EXPECT_EQ(Marker32(8), bStake.count);
        const ChipBShowRecord bShow = CheckVector<ChipBShowRecord>("ChipBShowRecord");
        EXPECT_EQ(Marker32(4), bShow.opened);
        const ChipBRoomOptions seven = CheckVector<ChipBRoomOptions>("ChipBRoomOptions");
        EXPECT_EQ(Marker(2), seven.optionB3);
        // The picked bytes take positions 3 to 5, so the last option is at 6 and the record has no
        // padding.
        EXPECT_EQ(Marker(5), seven.pickedBytes->at(2));
        EXPECT_EQ(Marker(6), seven.optionB4);

        // This record has one byte more ahead of optionB3 than ChipBRoomOptions, so optionB3, the
        // picked bytes and optionB4 are all one position later. The two cannot share code that
        // goes by offset.
        const ChipRoomOptions eight = CheckVector<ChipRoomOptions>("ChipRoomOptions");
        EXPECT_EQ(Marker(0), eight.mode);
        EXPECT_EQ(Marker(3), eight.optionB3);
        EXPECT_EQ(Marker(6), eight.pickedBytes->at(2));
        EXPECT_EQ(Marker(7), eight.optionB4);

        const ChipStakeRecord stake = CheckVector<ChipStakeRecord>("ChipStakeRecord");
        EXPECT_EQ(Marker32(4), stake.amount);
        // The final number of a 24-byte record. Checking the last field, as also done at 32 in the
        // 36-byte compare record, catches any field before it that has changed its size.
        EXPECT_EQ(Marker32(20), stake.nextSeat);
        const ChipCompareRecord compare = CheckVector<ChipCompareRecord>("ChipCompareRecord");
        EXPECT_EQ(Marker32(4), compare.target);
        EXPECT_EQ(Marker32(24), compare.winner);
        EXPECT_EQ(Marker32(32), compare.finishing);
    }

    TEST(RecordLayoutTest, TheSecondAndThirdCardGamesVectorsLandInTheirFields)
    {
        // The name passed in selects the .bin and .offsets files and is not compared with the
        // record's class, so the two may differ, as here.
        const TableGame2Record2728 two = CheckVector<TableGame2Record2728>("CardGame2FullStateRecord");
        EXPECT_EQ(Marker(336 + 61), two.state.lastPlay.textCapacity);
        EXPECT_TRUE(two.state.options.roundEnded);
        // The options begin at 616 and pairB lies 32 bytes in, so its second number is at 652 and
        // ends the 40-byte block.
        EXPECT_EQ(Marker32(616 + 32 + 4), two.state.options.pairB->at(1));
        EXPECT_EQ(Marker(783), two.state.handControl->at(3));
        // The last entry starts at 784 + 161 x 12 = 2716, and its location at 2726 is next to the
        // record's end at 2728.
        EXPECT_EQ(Marker(784 + 161 * 12 + 10), two.cardTable.entries->at(161).location);
        CheckVector<TableGame2Record784>("CardGame2StateRecord");
        CheckVector<TableGame2DeckTable>("CardGame2CardTableRecord");
        const TableGame2Record3 three = CheckVector<TableGame2Record3>("CardGame2ActionRecord");
        EXPECT_EQ(Marker(0), three.seat);
        EXPECT_EQ(Marker(2), three.value);

        const TableGame3Record8168 big = CheckVector<TableGame3Record8168>("TableGame3Record8168");
        // The last of 200 seats starts at 199 x 36 = 7164. Its fifth flag is at 7196, and padding
        // fills the seat to 7200, where the state begins.
        EXPECT_EQ(Marker(199 * 36 + 32), big.seats->at(199).flags->at(4));
        EXPECT_EQ(Marker(7200), big.state.phase);
        EXPECT_EQ(Marker32(7200 + 768), big.state.addressee);
        EXPECT_EQ(Marker(7200 + 816), big.state.banker.name->at(0));
        EXPECT_EQ(Marker32(7200 + 948 + 16), big.state.autoBet->at(4));  // the auto-bet settings end the record
        // The seats are 136 bytes here instead of 36, and the state starts at 27200. The offsets
        // inside the state, 768, 816 and 948, are the same in both records.
        const TableGame3Record28168 bigger = CheckVector<TableGame3Record28168>("TableGame3Record28168");
        EXPECT_EQ(Marker(199 * 136 + 126 + 8), bigger.seats->at(199).bytes9->at(8));
        EXPECT_EQ(Marker32(199 * 136 + 100), bigger.seats->at(199).score);
        EXPECT_EQ(Marker(27200), bigger.state.phase);
        EXPECT_EQ(Marker32(27200 + 768), bigger.state.addressee);
        EXPECT_EQ(Marker32(27200 + 816 + 32), bigger.state.banker.value4);
        EXPECT_EQ(Marker32(27200 + 948), bigger.state.autoBet->at(0));

        EXPECT_EQ(Marker32(8000), CheckVector<TableGame3Record8004>("TableGame3Record8004").count);
        EXPECT_EQ(Marker32(3400), CheckVector<TableGame3Record3404>("TableGame3Record3404").count);
        const TableGame3Record244 seats = CheckVector<TableGame3Record244>("TableGame3Record244");
        EXPECT_EQ(Marker(4 + 4 * 40 + 36), seats.entries->at(4).flag);
        EXPECT_EQ(Marker(240), seats.phase);
        EXPECT_EQ(Marker32(84), CheckVector<TableGame3Record88>("TableGame3Record88").value4);
        EXPECT_EQ(Marker(76), CheckVector<TableGame3Record80>("TableGame3Record80").phase);
        EXPECT_EQ(Marker(60), CheckVector<TableGame3Record64>("TableGame3Record64").phase);
        // Six pairs of 8 bytes from offset 0: the sixth starts at 40 and its amount is at 44, the
        // last four bytes of the record.
        EXPECT_EQ(Marker32(44), CheckVector<TableGame3Record48>("TableGame3Record48").pairs->at(5).amount);
        EXPECT_EQ(Marker(41), CheckVector<TableGame3Record44>("TableGame3Record44").phase);
        EXPECT_EQ(Marker32(8), CheckVector<cardgame3::SeatTripleRecord>("TableGame3Record12").value2);
        EXPECT_EQ(Marker32(4), CheckVector<cardgame3::SeatPairRecord>("TableGame3Record8").value);
        EXPECT_EQ(Marker32(0), CheckVector<cardgame3::SeatNoticeRecord>("TableGame3Record4").seat);
        EXPECT_EQ(Marker32(32), CheckVector<TableGame3Record36>("TableGame3Pair36").value4);
    }

    TEST(RecordLayoutTest, TheAiCardVectorLandsInItsNamedFieldsAndKeepsItsPaddingZero)
    {
        using aicard::AiCardRecord;
        const AiCardRecord record = CheckVector<AiCardRecord>("AiCardRecord");
        CheckVector<aicard::RecordHeader>("AiCardRecordHeader");
        const aicard::RecordHeader& h = record.header;
        // at is the text's position in the record and bytes is the declared field length with the
        // closing zero, so the expected number of characters is one less.
        struct Text
        {
            int32_t at, bytes;
            Ref<System::String> text;
        };
        // For the texts inside plays and the note, the position is the block's start plus 8: 60 +
        // 8, 172 + 8 and 304 + 8.
        for (const Text& t : { Text{ 16, 9, h.text16 }, Text{ 36, 13, h.bottomCards }, Text{ 68, 81, h.play.cards },
                               Text{ 180, 81, h.lead.cards }, Text{ 312, 200, h.note.noteText } })
        {
            ASSERT_EQ(t.bytes - 1, t.text->get_Length()) << t.at;
            // Text fields hold a letter chosen from the position instead of the byte markers: 16
            // gives 0x41 + 16, the letter Q, and 312 is a multiple of 26 and gives A. Texts
            // swapped between fields show up unless their letters coincide, as for 16 and 68; the
            // lengths tell those apart.
            EXPECT_EQ((char16_t)(0x41 + t.at % 26), t.text->get_Chars(0)) << t.at;
        }
        EXPECT_EQ(Marker(1), h.landlordSeat);
        EXPECT_EQ(Marker(3), h.firstBidSeat);
        EXPECT_EQ(Marker(11), h.bytes8.b3);
        EXPECT_EQ(Marker(32), h.phase);
        EXPECT_EQ(Marker(34), h.bytes33.second);
        EXPECT_EQ(Marker(35), h.turnSeat);
        EXPECT_EQ(Marker(59), h.bidValue);
        EXPECT_EQ(Marker(60), h.play.seat);
        EXPECT_EQ(Marker32(60 + 96), h.play.handType);
        EXPECT_EQ(Marker(172 + 105), h.lead.byte105);
        EXPECT_EQ(Marker32(304 + 4), h.note.noteB);
        EXPECT_EQ(Marker32(512 + 8), h.seatScores->at(2));
        // A 2-byte value joins two markers: the third element is at 296 + 4 = 300, and 50 | 51 <<
        // 8 = 13106.
        EXPECT_EQ((int16_t)(Marker(300) | Marker(301) << 8), h.values296->at(2));
        EXPECT_EQ(Marker32(524), record.cardTable.cardCount);
        EXPECT_EQ(Marker32(528), record.cardTable.cards->at(0).value);
        // The cards start at 528 and take 20 bytes each, so the last is at 528 + 53 x 20 = 1588.
        const aicard::CardInfo& last = record.cardTable.cards->at(53);
        EXPECT_EQ(Marker(1588 + 11), last.strength);
        EXPECT_EQ(Marker(1588 + 13), last.owner);
        EXPECT_EQ(Marker(1588 + 15), last.played);
        EXPECT_EQ(Marker(1588 + 17), last.byte17);
        const std::vector<uint8_t> back = BytesOf(GameUtil::StructToBytes(record));
        // Has to be fatal, because the loop below indexes back as far as byte 1607.
        ASSERT_EQ(1608u, back.size());
        // These are gaps left by alignment and by odd lengths: the 9-byte text at 16 ends at 25,
        // the 13-byte one at 36 ends at 49, and the 81-byte ones end at 149 and 261. The
        // conversion must write zeros there, not whatever its buffer held.
        for (int32_t pad : { 25, 49, 61, 149, 166, 173, 261, 278, 302, 528 + 7, 528 + 18, 1588 + 19 })
            EXPECT_EQ(0, back[pad]) << pad;
    }

    TEST(RecordLayoutTest, TheRecordsWithoutAUserKeepTheAlignmentRules)
    {
        const WideTableRecord29928 wide = CheckVector<WideTableRecord29928>("WideTableRecord29928");
        // The last byte of a 9-byte array in the last entry: 29452 + 146 = 29598. One byte of
        // padding completes the entry at 29600, which is also where the next part starts.
        EXPECT_EQ(Marker(199 * 148 + 138 + 8), wide.v0.v0->at(199).v138->at(8));
        // Fourth seat, fourth pair, second number: 29600 + 12 + 132 + 4 + 24 + 4 = 29776. Three
        // nested steps, 44, 8 and 4, must be right for this marker to match.
        EXPECT_EQ(Marker32(29600 + 12 + 3 * 44 + 4 + 3 * 8 + 4), wide.v29600.v12->at(3).v4->at(3).second);
        EXPECT_EQ(Marker32(29600 + 292 + 32), wide.v29600.v292.value4);
        EXPECT_EQ(Marker(13600), CheckVector<WideTableRecord13928>("WideTableRecord13928").v13600.v0);
        EXPECT_EQ(Marker32(14400), CheckVector<WideTableRecord14404>("WideTableRecord14404").v14400);
        EXPECT_EQ(Marker(28), CheckVector<WideTableRecord32>("WideTableRecord32").v28);
        EXPECT_EQ(Marker32(108), CheckVector<WideTableRecord112>("WideTableRecord112").v108);
        EXPECT_EQ(Marker32(104), CheckVector<WideTableRecord108>("WideTableRecord108").v104);

        const SpareRecord1148 spare = CheckVector<SpareRecord1148>("SpareRecord1148");
        EXPECT_TRUE(spare.v0.v24);
        EXPECT_EQ(1, spare.v0.v192->at(4));  // a run of 4-byte bools travels as its values
        // The 648-byte deck starts at 500, and its last card at 1136.
        EXPECT_EQ(Marker32(500 + 53 * 12), spare.v500.cards->at(53).value);
        EXPECT_EQ(99, CheckVector<SpareNameRecord120>("SpareNameRecord120").v12->get_Length());
        EXPECT_EQ(99, CheckVector<SpareNameRecordA>("SpareNameRecordA").v12->get_Length());
        EXPECT_EQ(Marker(105), CheckVector<aicard::PlayInfo>("AiCardPlayInfo").byte105);
        // The block's text field takes 200 bytes, one of them for the closing zero.
        EXPECT_EQ(199, CheckVector<aicard::NoteBlock>("AiCardNoteBlock").noteText->get_Length());
        const SpareRecord1888 seats = CheckVector<SpareRecord1888>("SpareRecord1888");
        EXPECT_EQ(Marker(6), seats.v0.v6);
        // The last byte of the fifth 6-byte entry in the last seat: 12 + 19 x 84 + 52 + 24 + 5 =
        // 1689. The seat is filled up to 84 bytes, ending at 1692.
        EXPECT_EQ(Marker(12 + 19 * 84 + 52 + 4 * 6 + 5), seats.v12.v0->at(19).v52->at(4).v5);
        EXPECT_EQ(Marker(1887), seats.v1868->at(19));
        EXPECT_TRUE(CheckVector<SpareFlagRecord16>("SpareFlagRecord16").v12);
        const SpareFlagRecord20 flags = CheckVector<SpareFlagRecord20>("SpareFlagRecord20");
        // The three flags are one byte each, at 16, 17 and 18, so byte 19 is padding up to the
        // size of 20.
        EXPECT_TRUE(flags.v16 && flags.v17 && flags.v18);
    }

    // The same rule as for the 4-byte bool, here for neighbouring one-byte flags: 2 and FF count
    // as true, and a flag must not pick up its neighbour's byte.
    TEST(RecordLayoutTest, AOneByteBoolReadsAnyNonZeroAsTrueAndIsWrittenAsOne)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(20);
        bytes->at(16) = 2;
        bytes->at(18) = 0xFF;
        const SpareFlagRecord20 flags = GameUtil::BytesToStruct<SpareFlagRecord20>(bytes);
        EXPECT_TRUE(flags.v16);
        // This byte stays zero between two that are not. Reading the flags wider than one byte
        // would turn it true.
        EXPECT_FALSE(flags.v17);
        EXPECT_TRUE(flags.v18);
        const std::vector<uint8_t> back = BytesOf(GameUtil::StructToBytes(flags));
        // Compares the four bytes from 16 on: 02 and FF have both become 01, and the padding byte
        // at the end is zero.
        EXPECT_EQ((std::vector<uint8_t>{ 1, 0, 1, 0 }), std::vector<uint8_t>(back.begin() + 16, back.end()));
    }
}
