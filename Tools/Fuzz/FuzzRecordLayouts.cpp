// Every fixed-layout record of the catalogue from outside bytes: the first byte picks the
// record, the next two the offset (little-endian), the rest are the bytes handed to
// GameUtil.BytesToStruct. Too few bytes after the offset (or a negative one) is the one
// refusal; anything else converts, the box is of the record's type, and the record goes
// back into exactly its size.
#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/CardAiRecords.h"
#include "Game/Common/Records/ChipGameRecords.h"
#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Common/Records/SpareRecords.h"
#include "Game/Common/Records/TableGame1Records.h"
#include "Game/Common/Records/TableGame2Records.h"
#include "Game/Common/Records/TableGame3Records.h"
#include "Game/Common/Records/TwoDeckRecords.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Ref;

namespace
{
    using namespace game;
    using namespace game::mahjong136;
    using RecordClass = const QuoraxClass* (*)();

    // Both tables expand the same pack in the same order, so one index names a record's class and
    // its size: index 0 is CardAiRecord in each, index 1 CardAiHeader.
    template<class... R>
    struct RecordList
    {
        // Holds the addresses of the accessors, not their results. Addresses are constants, so the
        // table can be constexpr, and no class is asked for until an input picks it, after the
        // runtime has been started.
        static constexpr RecordClass kClasses[] = { &quorax::ClassOf<R>... };
        static constexpr int32_t kSizes[] = { records::LayoutOf<R>::kSize... };
    };

    using FuzzRecords = RecordList<
        CardAiRecord, CardAiHeader, CardAiCardList, TableGame1ARecord1304, TableGame1ARecord656, TableGame1ADeckTable, TableGame1ANameBlock,
        TableGame1BRecord1176, TableGame1BRecord528, ChipTableRecord, ChipSeatEntry, ChipTableState, ChipRoomOptions, ChipLookRecord, ChipFoldRecord, ChipShowRecord,
        ChipStakeRecord, ChipCompareRecord,
        ChipBTableRecord, ChipBSeatEntry, ChipBTableState, ChipBBidRecord, ChipBStakeRecord, ChipBShowRecord, ChipBRoomOptions, TableGame2Record2728, TableGame2Record784,
        TableGame2NameBlock, TableGame2FlagBlock, TableGame2DeckTable, TableGame2Record3, TableGame3Record8168,
        TableGame3Record968, TableGame3Pair36, TableGame3Record8004, TableGame3Entry40, TableGame3Record3404,
        TableGame3Record244, TableGame3Seat40, TableGame3Record88, TableGame3Record80, TableGame3Record64, TableGame3Record28168,
        TableGame3Entry136, TableGame3Record48, TableGame3Record44, cardgame3::SeatNoticeRecord,
        cardgame3::SeatPairRecord, cardgame3::SeatTripleRecord, TableGame4Record4708, TableGame4Record808,
        TableGame4DeckTable, TableGame5Record7428, TableGame5Record948, TableGame5NameBlock, TableGame5DeckTable, Mahjong108Record8296,
        Mahjong108Record8732, Mahjong108Record7924, Mahjong108Record1604, Mahjong108Record440, Mahjong108Record436, TableEvent,
        TableResult, TableConfig, CommandRecord, WideTableRecord29928, WideTableRecord328, WideTableSeat44, WideTableRecord13928,
        WideTableRecord14404, WideTableRecord32, WideTableRecord112, WideTableRecord108, SpareRecord1148, SpareRecord500,
        SpareNameRecord120, SpareNameRecordA, aicard::PlayInfo, aicard::NoteBlock, SpareRecord1888, SpareTriple7B, SpareRecord1844,
        SpareSeat84, SpareEntry6, SpareFlagRecord16, SpareFlagRecord20>;
    // Taken from the table, so it follows the list. Inserting a record in the middle shifts the
    // ones after it, and an existing input then picks a different record. One byte does the
    // picking, so entries past the 256th would not be reached.
    constexpr int32_t kFuzzRecordCount = (int32_t)(sizeof FuzzRecords::kClasses / sizeof FuzzRecords::kClasses[0]);
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    return 0;
}

// Works out first whether the conversion has to succeed, then holds both outcomes against that: a
// return is wrong when the record does not fit, an exception is wrong when it does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Three bytes are the pick and the offset. An input of exactly three goes on with an empty
    // array.
    if (size < 3)
        return 0;
    const int32_t pick = data[0] % kFuzzRecordCount;
    // The shift binds tighter than the or, and the cast through int16_t brings in the sign: bytes
    // 34 12 give 0x1234, which is 4660, while FE FF give -2.
    const int32_t offset = (int32_t)(int16_t)(data[1] | data[2] << 8);
    const QuoraxClass* type = FuzzRecords::kClasses[pick]();
    const int32_t recordSize = FuzzRecords::kSizes[pick];
    // Sized to exactly the remaining bytes, so its length is the limit the conversion has to
    // respect.
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New((int32_t)(size - 3));
    for (size_t i = 3; i < size; ++i)
        bytes->at((int32_t)(i - 3)) = data[i];
    // The sum is made in 64 bits so that it cannot wrap. With 10 bytes and a record of 8, offset 2
    // fits because it ends at 10, and offset 3 does not.
    const bool fits = offset >= 0 && (int64_t)offset + recordSize <= bytes->get_Length();
    try
    {
        Ref<System::Object> boxed = GameUtil::BytesToStruct(bytes, offset, System::Type::FromClass(type));
        if (!fits)
            fuzz::Fail("a record was read past the bytes it was given");
        // The null test comes first because the class is read through the object.
        if (boxed.Get() == nullptr || boxed.GetObject()->QuoraxGetClass() != type)
            fuzz::Fail("the box is not of the record's type");
        // Compares the length only, not the bytes. An exception raised here also lands in the
        // catch below, where a record that fits has no excuse for one.
        if (GameUtil::StructToBytes(type, QuoraxObjectUnbox(boxed.GetObject()))->get_Length() != recordSize)
            fuzz::Fail("the record did not go back into its size");
    }
    catch (const QuoraxExceptionWrapper& e)
    {
        // Passes only when the record did not fit and the exception is an
        // ArgumentOutOfRangeException or derived from it.
        if (fits || quorax::As<System::ArgumentOutOfRangeException>(e.Exception()).Get() == nullptr)
            fuzz::Fail("a conversion failed other than by a short buffer");
    }
    // Runs after a conversion and after an expected refusal alike; only the early return skips it,
    // before an array has been made.
    fuzz::ReleaseFreedShadow();
    return 0;
}
