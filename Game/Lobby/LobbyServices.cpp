#include "Game/Lobby/LobbyServices.h"

#include "Game/Common/CallRecord.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void LobbyView::Refresh() { CallRecord::Add(QUORAX_STR("LobbyView.Refresh()")); }

    void ClubHandler::OnMessage(Ref<MsgHead> header, Ref<String>)
    {
        CallRecord::Add(String::Concat(QUORAX_STR("ClubHandler.OnMessage("), System::ToString(header->MsgId), QUORAX_STR(")")));
    }

    ClubStore::ClubStore()
    {
        SelectedIndex = -1;
        Counts = New<CountList>();
    }

    Ref<ClubStore> ClubStore::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<ClubStore>();
        return s_Instance;
    }

    int32_t ClubStore::SelectedCount() { return SelectedIndex < 0 ? 0 : Counts->get_Item(SelectedIndex); }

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

    Ref<PlatformBridge> PlatformBridge::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<PlatformBridge>();
        return s_Instance;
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
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(SelectedCount);
}

QUORAX_REGISTER(game::PlatformBridge, game::kGameImage)
{
    QUORAX_FIELD(Extra);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_Extra);
}
