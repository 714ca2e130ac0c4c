// Message bodies into the record classes: the first byte picks a record class (or an array
// of it), the rest is the JSON text as the server sends it. A body the mapping takes writes
// a text that reads back to a record writing the same text again.
#include <string.h>

#include "Game/GameImages.h"
#include "Game/Common/PackJson.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Ref;

namespace
{
    // Records of every kind of member: nested records, arrays and lists of them, dates,
    // members of type object, 64-bit and floating-point numbers.
    const char* const kRecords[] = {
        "RoomInfo", "RoomMembersUpdate", "RoundsUpdate", "RoomStatusReply", "PlayerInfoBase", "ChatPageReply",
        "RecordPurchase", "ClubInfo", "ExpiringRecord", "RecordWrapper", "NamedValueList", "TableConfig",
        "TextsRecord", "ListHolderRecord", "PlayerListChange", "LocationInfo",
    };
    const int kRecordCount = (int)(sizeof(kRecords) / sizeof(kRecords[0]));
    const QuoraxClass* s_Classes[2 * kRecordCount];
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    const QuoraxImage* image = QuoraxImageFromName(game::kPackImage);
    for (int i = 0; i < kRecordCount; ++i)
    {
        s_Classes[i] = QuoraxClassFromName(image, "", kRecords[i]);
        if (s_Classes[i] == nullptr)
            fuzz::Fail("a record class is not registered");
        s_Classes[kRecordCount + i] = QuoraxArrayClassOf(s_Classes[i]);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QuoraxClass* klass = s_Classes[data[0] % (2 * kRecordCount)];
    const Ref<System::String> text =
        System::Text::Encoding::get_UTF8()->GetString(fuzz::ManagedBytes(data + 1, size - 1));
    const Ref<System::Object> read =
        Ref<System::Object>::FromObject(fuzz::Managed([&] { return game::packjson::Read(text, klass); }));
    if (read.Get() == nullptr)
        return 0;
    const Ref<System::String> written = game::packjson::Write(read);
    const Ref<System::Object> again = Ref<System::Object>::FromObject(
        fuzz::Managed([&] { return game::packjson::Read(written, klass); }));
    if (again.Get() == nullptr)
        fuzz::Fail("a record's own text did not read back");
    const Ref<System::String> rewritten = game::packjson::Write(again);
    // Members of type object settle after one write (a whole double reads back as an int).
    const Ref<System::Object> third = Ref<System::Object>::FromObject(game::packjson::Read(rewritten, klass));
    if (!fuzz::SameText(game::packjson::Write(third), rewritten))
        fuzz::Fail("a record read back from its text wrote another text");
    return 0;
}
