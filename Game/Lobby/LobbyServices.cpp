#include "Game/Lobby/LobbyServices.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        constexpr float kFirstCheckSeconds = 0.1f;
        constexpr float kCheckSeconds = 1.0f;
    }

    void LobbyView::Refresh() { CallRecord::Add(QUORAX_STR("LobbyView.Refresh()")); }

    void ClubHandler::OnMessage(Ref<MsgHead> header, Ref<String>)
    {
        CallRecord::Add(String::Concat(QUORAX_STR("ClubHandler.OnMessage("), System::ToString(header->MsgId), QUORAX_STR(")")));
    }

    ClubStore::ClubStore()
    {
        SelectedIndex = -1;
        Counts = New<CountList>();
        ClubIds = New<CountList>();
    }

    Ref<ClubStore> ClubStore::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<ClubStore>();
        return s_Instance;
    }

    int32_t ClubStore::SelectedCount() { return SelectedIndex < 0 ? 0 : Counts->get_Item(SelectedIndex); }

    int32_t ClubStore::SelectedClubId() { return SelectedIndex < 0 ? -1 : ClubIds->get_Item(SelectedIndex); }

    Ref<PendingRoom> PendingRoom::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<PendingRoom>();
        return s_Instance;
    }

    void PendingRoom::Reset()
    {
        Index = -1;
        ValueA = 0;
        ValueB = 0;
        Text = nullptr;
    }

    PlatformBridge::PlatformBridge()
    {
        Extra = New<LocationInfo>();
        Extra->Kind = 2;
        Extra->TextA = String::Empty();
        Extra->TextB = String::Empty();
        Extra->DeviceId = String::Empty();
        Extra->TextD = String::Empty();
        Extra->TextE = String::Empty();
        Extra->TextF = String::Empty();
        Extra->TextG = String::Empty();
        Extra->TextH = String::Empty();
    }

    void PlatformBridge::Share(int32_t kind, Ref<String> headline, Ref<String> text, Ref<String> link, int32_t scene, Ref<String> picture)
    {
        Ref<String> comma = QUORAX_STR(",");
        Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(13);
        parts->at(0) = QUORAX_STR("PlatformBridge.Share(");
        parts->at(1) = System::ToString(kind);
        parts->at(2) = comma;
        parts->at(3) = headline;
        parts->at(4) = comma;
        parts->at(5) = text;
        parts->at(6) = comma;
        parts->at(7) = link;
        parts->at(8) = comma;
        parts->at(9) = System::ToString(scene);
        parts->at(10) = comma;
        parts->at(11) = picture;
        parts->at(12) = QUORAX_STR(")");
        CallRecord::Add(String::Concat(parts));
    }

    Ref<PlatformBridge> PlatformBridge::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<PlatformBridge>();
        s_Instance->StartConnectionCheck();
        return s_Instance;
    }

    void PlatformBridge::StartConnectionCheck()
    {
        // A watch whose runner was destroyed stopped with it; one that never started had no
        // runner. Either way the countdown must not freeze above 0.
        if (MorvaEngine::Object::op_Implicit(watchRunner))
            return;
        watchRunner = BaseFun::coroutineRunner;
        if (!MorvaEngine::Object::op_Implicit(watchRunner))
        {
            watchRunner = nullptr;
            return;
        }
        watchRunner->StartCoroutine(ConnectionWatch());
    }

    void PlatformBridge::CheckConnection()
    {
        if (resendCountdown > 0)
            resendCountdown -= 1;
    }

    Ref<System::Collections::IEnumerator> PlatformBridge::ConnectionWatch()
    {
        co_yield New<MorvaEngine::WaitForSeconds>(kFirstCheckSeconds);
        for (;;)
        {
            CheckConnection();
            co_yield New<MorvaEngine::WaitForSeconds>(kCheckSeconds);
        }
    }
}

QUORAX_REGISTER(game::LobbyScreen, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::LobbyView, game::kGameImage)
{
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(Refresh);
}

QUORAX_REGISTER(game::ClubHandler, game::kGameImage)
{
    QUORAX_METHOD(OnMessage);
}

QUORAX_REGISTER(game::ClubStore, game::kGameImage)
{
    QUORAX_FIELD(SelectedIndex);
    QUORAX_FIELD(Counts);
    QUORAX_FIELD(ClubIds);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(SelectedCount);
    QUORAX_METHOD(SelectedClubId);
}

QUORAX_REGISTER(game::PlatformBridge, game::kGameImage)
{
    QUORAX_FIELD(Extra);
    QUORAX_FIELD(RoomStateCallback);
    QUORAX_FIELD(onTableBound);
    QUORAX_FIELD(onTableReleased);
    QUORAX_FIELD(onTableClosing);
    QUORAX_FIELD(LoginData);
    QUORAX_FIELD(PeriodicChecks);
    QUORAX_FIELD(resendCountdown);
    QUORAX_FIELD(FirstEvent, QUORAX_PRIVATE);
    QUORAX_FIELD(TableBound, QUORAX_PRIVATE);
    QUORAX_FIELD(watchRunner, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_Extra);
    QUORAX_METHOD(get_InviteLink);
    QUORAX_METHOD(Share);
    QUORAX_METHOD(add_FirstEvent);
    QUORAX_METHOD(remove_FirstEvent);
    QUORAX_METHOD(add_TableBound);
    QUORAX_METHOD(remove_TableBound);
    QUORAX_METHOD(PeriodicCheck);
    QUORAX_METHOD(StartConnectionCheck);
    QUORAX_METHOD(CheckConnection);
    QUORAX_METHOD(ConnectionWatch);
}

QUORAX_REGISTER(game::ClientStatics, game::kGameImage)
{
    QUORAX_FIELD(deviceText);
    QUORAX_FIELD(buildSetting);
    QUORAX_FIELD(alternateServer);
}

QUORAX_REGISTER(game::PendingRoom, game::kGameImage)
{
    QUORAX_FIELD(Index);
    QUORAX_FIELD(ValueA);
    QUORAX_FIELD(ValueB);
    QUORAX_FIELD(Text);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Reset);
}
