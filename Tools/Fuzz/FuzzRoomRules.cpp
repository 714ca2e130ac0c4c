// The room rules of game types 22, 24 and 25 on arbitrary option texts, as the server sends
// them in a room record (the input as UTF-8). A text of at least a record's length makes
// the record, with each value the code of its character less that of '0' and each flag
// whether its character is '1'; a shorter one raises IndexOutOfRangeException and makes
// none. No text reads past its end.
#include "Game/Common/RoomRuleRecords.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Ref;

namespace
{
    int32_t CodeAt(const Ref<System::String>& text, int32_t index) { return (int32_t)text->get_Chars(index) - (int32_t)u'0'; }
    bool OneAt(const Ref<System::String>& text, int32_t index) { return text->get_Chars(index) == u'1'; }

    // The description the factory makes, or null after the index error. The result leaves
    // through the return value (see fuzz::Managed).
    Ref<game::RoomRulesDescription> Create(const Ref<game::RoomInfo>& room, int32_t type)
    {
        try
        {
            return game::RoomSession::CreateRules(room, type);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            if (quorax::As<System::IndexOutOfRangeException>(w.Exception()).Get() == nullptr)
                fuzz::Fail("a rule record raised something other than the index error");
            return Ref<game::RoomRulesDescription>();
        }
    }

    // Made exactly when the text is long enough.
    template<class Record>
    Ref<Record> Make(const Ref<game::RoomInfo>& room, int32_t type)
    {
        const int32_t length = room->Rules->OptionText->get_Length();
        const Ref<game::RoomRulesDescription> made = Create(room, type);
        if ((made.Get() != nullptr) != (length >= Record::kTextLength))
            fuzz::Fail("a rule record was made from a text of the wrong length, or not from a long enough one");
        Ref<Record> record = quorax::As<Record>(made);
        if (made.Get() != nullptr && record.Get() == nullptr)
            fuzz::Fail("the factory made another record for the game type");
        if (record.Get() != nullptr && record->GameType != type)
            fuzz::Fail("a rule record keeps another type code");
        return record;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Ref<System::String> text = size != 0 ? Ref<System::String>(QuoraxStringNewLength(reinterpret_cast<const char*>(data), size))
                                               : System::String::Empty();
    Ref<game::RoomInfo> room = quorax::New<game::RoomInfo>();
    room->Rules = quorax::New<game::RoomRule>();
    room->Rules->OptionText = text;
    room->Rules->Settings = quorax::Array<Ref<System::String>>::New(2);
    room->Rules->Settings->at(0) = Ref<System::String>(QuoraxStringNew("0"));
    room->Rules->Settings->at(1) = Ref<System::String>(QuoraxStringNew("1"));

    if (Ref<game::RoomRuleRecord> r = Make<game::RoomRuleRecord>(room, 22); r.Get() != nullptr)
    {
        if (r->ValueA != CodeAt(text, game::RoomRuleRecord::kPositionA) || r->ValueB != CodeAt(text, game::RoomRuleRecord::kPositionB) ||
            r->Flag1 != OneAt(text, 4) || r->Flag3 != OneAt(text, 6))
            fuzz::Fail("RoomRuleRecord read another position");
        if (r->Lines->get_Count() < 2 || r->Lines->get_Count() > 2 + 1 + 1 + 3)
            fuzz::Fail("RoomRuleRecord built more lines than it has texts");
    }
    if (Ref<game::FlagRoomRuleRecord> r = Make<game::FlagRoomRuleRecord>(room, 24); r.Get() != nullptr)
    {
        if (r->ValueA != CodeAt(text, 2) || r->ValueB != CodeAt(text, 3) || r->Flag9 != OneAt(text, 2) || r->Flag7 != OneAt(text, 0) ||
            r->Flag6 != OneAt(text, 9))
            fuzz::Fail("FlagRoomRuleRecord read another position");
        if (r->Lines->get_Count() < 2 || r->Lines->get_Count() > 2 + 1 + 1 + game::FlagRoomRuleRecord::kFlagCount)
            fuzz::Fail("FlagRoomRuleRecord built more lines than it has texts");
    }
    if (Ref<game::ModeRoomRuleRecord> r = Make<game::ModeRoomRuleRecord>(room, 25); r.Get() != nullptr)
    {
        if (r->ValueC != CodeAt(text, 58) || r->ValueD != CodeAt(text, 52) || r->Mode != CodeAt(text, 53) || r->Flag4 != OneAt(text, 7))
            fuzz::Fail("ModeRoomRuleRecord read another position");
        const int32_t most = 2 + 1 + 1 + (r->ValueD == 0 ? 3 : 0);
        if (r->Lines->get_Count() < 2 || r->Lines->get_Count() > most)
            fuzz::Fail("ModeRoomRuleRecord built more lines than it has texts");
    }
    return 0;
}
