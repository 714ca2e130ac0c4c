// The room option text, as a room record brings it: the first byte picks the game type, the
// second how many lines of the rest are the rule's settings; the remainder is the option
// text. A description that is made has its summary: three entries before its lines.
#include <string.h>

#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::New;
using quorax::Ref;

namespace
{
    const int32_t kGameTypes[] = { 1, 3, 9, 15, 16, 22, 24, 25, 1001, 1005, 1007, 1009, 1011, 1013 };
    const int kGameTypeCount = (int)(sizeof(kGameTypes) / sizeof(kGameTypes[0]));

    Ref<System::String> Text(const uint8_t* data, size_t size)
    {
        return System::Text::Encoding::get_UTF8()->GetString(fuzz::ManagedBytes(data, size));
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const int32_t gameType = kGameTypes[input.Byte() % kGameTypeCount];
    const int settingCount = input.Byte() % 5;
    Ref<game::RoomRule> rule = New<game::RoomRule>();
    rule->Settings = quorax::Array<Ref<System::String>>::New(settingCount);
    for (int i = 0; i < settingCount; ++i)
    {
        const uint8_t* line = input.Rest();
        const uint8_t* end = static_cast<const uint8_t*>(memchr(line, '\n', input.Left()));
        size_t taken = 0;
        input.Take(end != nullptr ? (size_t)(end - line) : input.Left(), taken);
        rule->Settings->at(i) = Text(line, taken);
        input.Byte();  // the line's end
    }
    rule->OptionText = Text(input.Rest(), input.Left());
    rule->TotalRounds = 8;
    Ref<game::RoomInfo> room = New<game::RoomInfo>();
    room->Rules = rule;
    room->RoomNumber = QUORAX_STR("204");
    room->State = gameType % 7;
    const Ref<game::RoomRulesDescription> rules =
        fuzz::Managed([&] { return game::RoomSession::CreateRules(room, gameType); });
    if (rules.Get() == nullptr)
        return 0;
    if (rules->GetText().Get() == nullptr)
        fuzz::Fail("a description without a text");
    const auto summary = fuzz::Managed([&] { return rules->GetSummaryLines(); });
    if (summary.Get() != nullptr && summary->get_Length() != rules->get_Lines()->get_Count() + 3)
        fuzz::Fail("a summary that is not three entries before the lines");
    return 0;
}
