#include "Game/Lobby/LobbyServices.h"

#include "Game/Common/CallRecord.h"
#include "Game/Session/Pack/PackHead.h"
#include "Platform/ClassLibrary/Action.h"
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
        if (!TimerArmed)
            return;
        TimerArmed = false;
        if (TimerCallback.Get() != nullptr)
            TimerCallback->Invoke();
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
    QUORAX_FIELD(TimerArmed);
    QUORAX_FIELD(TimerCallback);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Reset);
}
