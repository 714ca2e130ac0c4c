#pragma once
// [SECTION] What the table's source files share and nothing else includes: the table's fixed
// texts (its text table) and the small readers of an event's codes and counts.
//   - TryCode / CodeIs: an element missing from codes (a short or absent array) is no value,
//     so a short event is never mistaken for one of the kinds it does not name.
//   - ClampCount: a count from the server outside 0..limit becomes the nearer end, with one
//     warning naming the count.

#include "Game/Common/GameUtil.h"
#include "Game/GameImages.h"

namespace game
{
    namespace table_texts
    {
        constexpr const char* kAwakeLog = "MahjongTable: awake";
        constexpr const char* kStartLog = "MahjongTable: start";
        constexpr const char* kStartedLog = "MahjongTable: the table is set up";
        constexpr const char* kResetLog = "MahjongTable: reset before the first deal";
        constexpr const char* kRestartLog = "MahjongTable: restarting from the room";
        constexpr const char* kRestartRoomLog = "MahjongTable: the room asks for a restart: ";
        constexpr const char* kTooFastText = "Too fast, please wait a moment";
        constexpr const char* kChatNamePrefix = "[";
        constexpr const char* kChatNameSuffix = "]: ";
        constexpr const char* kExtraText = "";
        constexpr const char* kBoardLabelText = "Watching";
        constexpr const char* kTableTexture = "tex_table";

        constexpr const char* kCountClampedLog = "MahjongTable: count out of range, clamped: ";
        constexpr const char* kHandCountName = "handCount ";
        constexpr const char* kTableCountName = "tableCount ";
        constexpr const char* kMeldCountName = "meldCount ";
        constexpr const char* kEntryCountName = "entryCount ";
        constexpr const char* kPairCountName = "pairs.count ";
        constexpr const char* kNumberPairCountName = "numberPairs.count ";
        constexpr const char* kEchoMissingLog = "MahjongTable: the discarded tile is not in the hand: ";
        constexpr const char* kEchoBusyLog = "MahjongTable: no local echo, events are waiting";
        constexpr const char* kEchoQueuedLog = "MahjongTable: queued event ";
        constexpr const char* kEchoQueuedKindLog = " of kind ";

        constexpr const char* kSpeedLog = "MahjongTable: speed control ";
        constexpr const char* kSpeedValueLog = " value ";
        constexpr const char* kConfigMissingLog = "MahjongTable: a configuration record without data";
        constexpr const char* kConfigLog = "MahjongTable: configuration stored, wild option ";
        constexpr const char* kSnapshotConfigLog = "MahjongTable: snapshot configuration stored";
        constexpr const char* kSnapshotKindLog = "MahjongTable: snapshot event of kind ";
        constexpr const char* kSnapshotTakenLog = "MahjongTable: snapshot event taken";
        constexpr const char* kSnapshotApplyLog = "MahjongTable: applying the snapshot";
        constexpr const char* kCommandPrefix = "cmd:";
        constexpr const char* kCommandSeparator = "|";

        constexpr const char* kWallNegativeLog = "MahjongTable: negative wall cell index ";
        constexpr const char* kWallIndexLog = "MahjongTable: wall cell index ";
        constexpr const char* kWallLengthLog = " outside the table of length ";
        constexpr const char* kWallSeatLog = "MahjongTable: no wall side for seat ";
        constexpr const char* kWallSideOffLog = "MahjongTable: the wall side is not active for seat ";
        constexpr const char* kWallOffsetLog = "MahjongTable: wall offset outside the segment: ";

        constexpr const char* kReplayStepLog = "MahjongTable: replay step";
        constexpr const char* kReplayEndLog = "MahjongTable: replay ended";

        constexpr const char* kScoresLog = "MahjongTable: seat scores";
        constexpr const char* kRestartViewLog = "MahjongTable: the view seat follows my seat";
        constexpr const char* kApplyFailedLog = "MahjongTable: the event could not be applied, dropped: ";
        constexpr const char* kFollowUpFailedLog = "MahjongTable: the follow-up ended by an exception: ";
        constexpr const char* kReplayNextLog = "MahjongTable: next replay event";
        constexpr const char* kResumeDoneLog = "MahjongTable: no replay events, resume settled";
        constexpr const char* kWinLog = "MahjongTable: a win";
    }

    inline Ref<System::String> TableText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
    Ref<System::String> ToText(int32_t value);

    int32_t ClampCount(int32_t count, int32_t limit, const char* what);
    bool TryCode(Ref<Array<int32_t>> codes, int32_t index, int32_t& value);
    bool CodeIs(Ref<Array<int32_t>> codes, int32_t index, int32_t expected);
    bool IsStageRestart(Ref<Array<int32_t>> codes);  // (20, -9)

    // A record of type T from the bytes at the offset, through the boxed conversion: short
    // data raises the conversion's out-of-range error, a box of another type the cast error.
    template<class T>
    T ReadRecord(Ref<Array<uint8_t>> bytes, int32_t offset)
    {
        return GameUtil::UnboxRecord<T>(GameUtil::BytesToStruct(bytes, offset, System::Type::FromClass(ClassOf<T>())));
    }
}
