// The room option text, as a room record brings it: the first byte picks the game type, the
// second how many lines of the rest are the rule's settings; the remainder is the option
// text. A description that is made has its summary: three entries before its lines. The
// rule records of game types 22, 24 and 25 (with the two settings the base reads) are made
// exactly from texts of their length or longer, with each value the code of its character
// less that of '0' and each flag whether its character is '1'.
#include <string.h>

#include "Game/Session/Room/RoomRuleRecords.h"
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

    int32_t CodeAt(const Ref<System::String>& text, int32_t index) { return (int32_t)text->get_Chars(index) - (int32_t)u'0'; }
    bool OneAt(const Ref<System::String>& text, int32_t index) { return text->get_Chars(index) == u'1'; }

    // The record of game types 22, 24 and 25: made exactly when the text is long enough,
    // the lines no more than its texts.
    template<class Record>
    Ref<Record> CheckMade(const Ref<game::RoomRulesDescription>& rules, const Ref<System::String>& text, int32_t mostLines)
    {
        if ((rules.Get() != nullptr) != (text->get_Length() >= Record::kTextLength))
            fuzz::Fail("a rule record made from too short a text, or not from a long enough one");
        Ref<Record> record = quorax::As<Record>(rules);
        if (rules.Get() != nullptr && record.Get() == nullptr)
            fuzz::Fail("the factory made another record for the game type");
        if (record.Get() != nullptr && (record->Lines->get_Count() < 2 || record->Lines->get_Count() > mostLines))
            fuzz::Fail("a rule record built more lines than it has texts");
        return record;
    }

    void CheckRuleRecord(int32_t gameType, const Ref<game::RoomRulesDescription>& rules, const Ref<System::String>& text)
    {
        if (gameType == 22)
        {
            if (Ref<game::RoomRuleRecord> r = CheckMade<game::RoomRuleRecord>(rules, text, 2 + 1 + 1 + 3); r.Get() != nullptr)
                if (r->ValueA != CodeAt(text, 52) || r->ValueB != CodeAt(text, 53) || r->Flag1 != OneAt(text, 4) || r->Flag3 != OneAt(text, 6))
                    fuzz::Fail("RoomRuleRecord read another position");
        }
        else if (gameType == 24)
        {
            if (Ref<game::FlagRoomRuleRecord> r =
                    CheckMade<game::FlagRoomRuleRecord>(rules, text, 2 + 1 + 1 + game::FlagRoomRuleRecord::kFlagCount);
                r.Get() != nullptr)
                if (r->ValueA != CodeAt(text, 2) || r->ValueB != CodeAt(text, 3) || r->Flag9 != OneAt(text, 2) || r->Flag7 != OneAt(text, 0) ||
                    r->Flag6 != OneAt(text, 9))
                    fuzz::Fail("FlagRoomRuleRecord read another position");
        }
        else if (gameType == 25)
        {
            if (Ref<game::ModeRoomRuleRecord> r = CheckMade<game::ModeRoomRuleRecord>(rules, text, 2 + 1 + 1 + 3); r.Get() != nullptr)
            {
                if (r->ValueC != CodeAt(text, 58) || r->ValueD != CodeAt(text, 52) || r->Mode != CodeAt(text, 53) || r->Flag4 != OneAt(text, 7))
                    fuzz::Fail("ModeRoomRuleRecord read another position");
                if (r->ValueD != 0 && r->Lines->get_Count() > 2 + 1 + 1)
                    fuzz::Fail("ModeRoomRuleRecord shows flag texts while D is not 0");
            }
        }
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
    if (settingCount >= 2)  // the base reads two settings first
        CheckRuleRecord(gameType, rules, rule->OptionText);
    if (rules.Get() == nullptr)
        return 0;
    if (rules->GetText().Get() == nullptr)
        fuzz::Fail("a description without a text");
    const auto summary = fuzz::Managed([&] { return rules->GetSummaryLines(); });
    if (summary.Get() != nullptr && summary->get_Length() != rules->get_Lines()->get_Count() + 3)
        fuzz::Fail("a summary that is not three entries before the lines");
    return 0;
}
