#pragma once
// [SECTION] What the table's source files share and nothing else includes: the table's fixed
// texts (TableTexts.h) and the small readers of an event's codes and counts.
//   - TryCode / CodeIs: an element missing from codes (a short or absent array) is no value,
//     so a short event is never mistaken for one of the kinds it does not name.
//   - ClampCount: a count from the server outside 0..limit becomes the nearer end, with one
//     warning naming the count.

#include "Game/Common/GameUtil.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/GameImages.h"

namespace game
{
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
