/*
 * Looks clubs up by position or id in one list and reports a moved selection through a callback.
 * Lookups answer -1 or null when the list is missing, the index is out of range or a slot is
 * empty. Two statics, shared by all instances, record the open club screen and whether a change to
 * the club scene was requested.
 */
#include "Game/Lobby/Club/ClubListModel.h"

#include "Game/Common/LobbyTexts.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    namespace club = lobby_texts::club;

    ClubListModel::ClubListModel()
    {
        // -1 means no selection, the same value IndexOfClub gives for no match.
        selectedIndex = -1;
        resetUserId = -1;
    }

    void ClubListModel::SetSelectedIndex(int32_t index)
    {
        const bool moved = index != selectedIndex;
        // Stored before the callback runs, so a handler that asks for the selection already gets
        // the new one.
        selectedIndex = index;
        if (moved && changed.Get() != nullptr)
            changed->Invoke();
    }

    int32_t ClubListModel::IndexOfClub(int32_t clubId)
    {
        if (clubId < 0 || clubs.Get() == nullptr)
            return -1;
        for (int32_t i = 0; i < clubs->get_Count(); ++i)
        {
            Ref<ClubEntry> entry = clubs->get_Item(i);
            if (entry.Get() != nullptr && entry->ClubId == clubId)
                return i;
        }
        return -1;
    }

    Ref<ClubEntry> ClubListModel::SelectedClub()
    {
        // The upper bound is checked as well because clubs can be replaced by a shorter list while
        // the index stays.
        if (selectedIndex < 0 || clubs.Get() == nullptr || selectedIndex >= clubs->get_Count())
            return nullptr;
        return clubs->get_Item(selectedIndex);
    }

    Ref<ClubEntry> ClubListModel::FindClub(int32_t clubId)
    {
        const int32_t index = IndexOfClub(clubId);
        return index < 0 ? Ref<ClubEntry>() : clubs->get_Item(index);
    }

    void ClubListModel::ClearEntries()
    {
        if (clubs.Get() != nullptr)
        {
            for (int32_t i = 0; i < clubs->get_Count(); ++i)
                clubs->set_Item(i, nullptr);
        }
        // Set directly, so `changed` does not run here, unlike in Reset.
        selectedIndex = -1;
        resetUserId = -1;
    }

    void ClubListModel::Reset()
    {
        counts = nullptr;
        clubs = nullptr;
        ownerUserId = -1;
        // Comes last so that a handler run by `changed` already finds the lists gone.
        SetSelectedIndex(-1);
    }

    void ClubListModel::ClearStatics()
    {
        currentView = nullptr;
        returnPending = false;
    }

    void ClubListModel::ReturnToLobbyScene()
    {
        if (MorvaEngine::Object::op_Implicit(currentView))
        {
            LevelLog::Info(Ref<System::String>(QuoraxStringNew(club::kScreenOpen)));
            return;
        }
        Ref<ClubService> service = ClubService::get_Instance();
        service->RequestClubList();
        service->RequestCounts();
        RequestApi::get_Instance()->ChangeScene(club::kClubScene, -1);
        // Reached only when no club screen is open, after both data requests and the scene change
        // were issued.
        returnPending = true;
    }
}

QUORAX_REGISTER(game::ClubListModel, game::kGameImage)
{
    QUORAX_FIELD(counts);
    QUORAX_FIELD(ownerUserId);
    QUORAX_FIELD(clubs);
    QUORAX_FIELD(changed);
    QUORAX_FIELD(selectedIndex);
    QUORAX_FIELD(resetUserId);
    QUORAX_FIELD(currentView);
    QUORAX_FIELD(returnPending);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_SelectedIndex);
    QUORAX_METHOD(SetSelectedIndex);
    QUORAX_METHOD(IndexOfClub);
    QUORAX_METHOD(ClearEntries);
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(ClearStatics);
    QUORAX_METHOD(ReturnToLobbyScene);
}
