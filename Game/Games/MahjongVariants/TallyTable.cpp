#include "Game/Games/MahjongVariants/TallyTable.h"

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/Mahjong136/Table/TableController.h"
#include "Game/Games/Mahjong136/Ui/NoticeService.h"
#include "Game/Games/MahjongVariants/TileTally.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace
    {
        // Three number suits of nine, the four winds, the three dragons.
        constexpr uint8_t kTallyKindCodes[TallyTable::kTileKinds] = {
            11, 12, 13, 14, 15, 16, 17, 18, 19,  //
            21, 22, 23, 24, 25, 26, 27, 28, 29,  //
            31, 32, 33, 34, 35, 36, 37, 38, 39,  //
            71, 72, 73, 74, 77, 78, 79,
        };
    }

    TallyTable::TallyTable()
    {
        kindTable = Array<uint8_t>::New(kTileKinds);
        for (int32_t i = 0; i < kTileKinds; ++i)
            kindTable->at(i) = kTallyKindCodes[i];
    }

    Ref<MorvaEngine::ManagedBehaviour> TallyTable::GetCoroutineHost() { return Ref<MorvaEngine::ManagedBehaviour>(this); }

    Ref<System::Collections::IEnumerator> TallyTable::PlayOpening(Ref<DoneFlag> done)
    {
        done->done = true;
        co_return;
    }

    // [SECTION] The kind sweep
    Ref<System::Collections::IEnumerator> TallyTable::RevealTally(Ref<TileTally> tally, bool flag)
    {
        (void)tally, (void)flag;
        co_return;
    }

    uint8_t TallyTable::SweepMode() { return roomOptions.Get() != nullptr && roomOptions->get_Length() > 0 ? roomOptions->at(0) : 0; }

    void TallyTable::WriteSweepLine(int32_t position)
    {
        using System::String;
        auto text = [](const char* value) { return Ref<String>(QuoraxStringNew(value)); };
        Ref<RoomSession> rooms = RoomSession::get_Instance();
        Ref<RoomInfo> room = rooms.Get() != nullptr ? rooms->CurrentRoom : Ref<RoomInfo>();
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(5);
        parts->at(0) = room.Get() != nullptr ? room->RoomKey : String::Empty();
        parts->at(1) = System::ToString(room.Get() != nullptr ? room->StartTime.get_Hour() : 0);
        parts->at(2) = System::ToString(room.Get() != nullptr ? room->CurrentRound : 0);
        parts->at(3) = text(kSweepLogLiteral);
        parts->at(4) = System::ToString(position);
        Ref<String> path = String::Concat(MorvaEngine::Application::get_persistentDataPath(), text(kSweepLogSeparator), extraText);
        BaseFun::WriteFile(path, String::Concat(parts));
    }

    Ref<System::Collections::IEnumerator> TallyTable::SweepKinds(int32_t start)
    {
        Ref<TallyTable> self(this);
        bool found = false;
        for (int32_t p = start; p < kindTable->get_Length(); ++p)
        {
            const int32_t code = kindTable->at(p);
            if (!HasHeavyTile(code, false))
                continue;
            found = true;
            const bool logging = SweepMode() == kSweepLogMode;
            if (logging)
                WriteSweepLine(p);
            co_yield StartCoroutine(RevealTally(TallyTile(code, kSweepTitle, false), logging));
        }
        if (SweepMode() != kSweepNoticeMode)
            co_return;
        NoticeService::get_Instance()->ShowTimed(Ref<System::String>(QuoraxStringNew(found ? kSweepFoundText : kSweepNoneText)), kSweepNoticeSeconds);
        co_yield New<MorvaEngine::WaitForSeconds>(kSweepNoticeSeconds);
    }
}

QUORAX_REGISTER(game::TallyTable, game::kGameImage)
{
    QUORAX_FIELD(kindTable);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetCoroutineHost);
    QUORAX_METHOD(PlayOpening);
    QUORAX_METHOD(HasHeavyTile);
    QUORAX_METHOD(SweepKinds);
    QUORAX_METHOD(RevealTally);
}
