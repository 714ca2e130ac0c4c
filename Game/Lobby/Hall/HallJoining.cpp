// HallScreen: the game server connection on demand, level rows and level joining, and the
// results of the hall's form request.
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Common/UiItem.h"
#include "Game/Requests/VariantChoice.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::Object;
    using StringRef = HallScreen::StringRef;
    namespace hall = lobby_texts::hall;

    // Enters the clubs at once on an open connection; otherwise the entry waits in PendingCallback
    // while the client connects.
    void HallScreen::ConnectServer()
    {
        Ref<SocketClient> client = SocketClient::get_Instance();
        if (client->get_IsConnected())
        {
            ClubService::EnterClubs();
            return;
        }
        // Run once the server accepted the session (30001 type 1).
        client->PendingCallback = System::Action<>::Bind<&ClubService::EnterClubs>();
        MorvaEngine::Debug::Log(game::Text(hall::kConnectLog));
        // Comes last, so the callback is in place before the server can accept the session.
        client->Connect();
    }

    void HallScreen::EnterLevelRow(Ref<tiers::RoomTier> row)
    {
        if (row.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(game::Text(hall::kNoRowLog));
            return;
        }
        MorvaEngine::Debug::Log(String::Concat(game::Text(hall::kRowLog), System::ToString(row->Level)));
        // Level 0 is not joined through the table's entries: it opens the session view, and does
        // nothing if there is no live session.
        if (row->Level == 0)
        {
            Ref<SessionController> session = SessionController::Instance;
            if (Object::op_Implicit(session))
                session->Show(Array<Ref<System::Object>>::New(0));
            return;
        }
        switch (row->CheckCoins())
        {
            case tiers::RoomTier::kInRange:
            {
                // FindEntry gives a place in this row's Entries, negative when none fits.
                // JoinLevel needs the place in the whole level table, so the entry's RowIndex is
                // passed on, not picked.
                const int32_t picked = row->FindEntry();
                if (picked < 0)
                {
                    LevelLog::Error(game::Text(hall::kNoEntryLog));
                    return;
                }
                JoinLevel(row->Entries->at(picked)->RowIndex);
                return;
            }
            case tiers::RoomTier::kTooMany: NoticeService::get_Instance()->Show(game::Text(hall::kTooManyCoinsNotice)); return;
            case tiers::RoomTier::kTooFew: NoticeService::get_Instance()->Show(game::Text(hall::kTooFewCoinsNotice)); return;
            default: return;
        }
    }

    // Joins at once when the level has a single variant; with none or several it opens the
    // chooser. The level index must lie inside levelRecords, as it is used unchecked.
    void HallScreen::JoinLevel(int32_t levelIndex)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<TableConfig> info = api->get_TableConfig();
        Ref<LevelRecord> level = info->levelRecords->at(levelIndex);
        // A missing id array is treated as an empty one, so the length test and the chooser need
        // no null case.
        Ref<Array<int32_t>> ids = level->variantIds.Get() != nullptr ? level->variantIds : Array<int32_t>::New(0);
        if (ids->get_Length() == 1)
        {
            api->JoinRoom(levelIndex, ids->at(0), -1);
            return;
        }
        const StringRef separator = game::Text(VariantChoice::kSeparator);
        StringRef names = String::Empty();
        // Names come from the table's whole variant list, not just the ids of this level. The null
        // test in the loop condition makes a missing list give no names.
        for (int32_t i = 0; info->variants.Get() != nullptr && i < info->variants->get_Length(); ++i)
            names = String::Concat(names, info->variants->at(i)->name, separator);
        // A separator follows each name, so one is left at the end: with a dash between names A
        // and B, "A-B-" is cut to "A-B". The length test guards the read of the last character.
        if (names->get_Length() > 0 && names->get_Chars(names->get_Length() - 1) == u'-')
            names = names->Substring(0, names->get_Length() - 1);
        itemDisplay = VariantChoice::Create(names, ids);
        Ref<HallController> controller = get_Controller();
        // The chooser's rows show their variant's name as the list makes them.
        Ref<ListView> choices = controller->chooserAnchor->GetComponentInChildren<ListView>(true);
        // Set before Show, since rows made without the binder would not get their names. It
        // replaces any binder the list had, unlike BindList, which combines.
        if (Object::op_Implicit(choices))
            choices->itemBinder = ItemBinder::Bind<&HallScreen::DisplayItem>(Ref<HallScreen>(this));
        controller->variantChooser->SetActive(true);
        itemDisplay->Show(controller->chooserAnchor, levelIndex);
    }

    // The hall's message boxes are shown for the UiItem on the avatar image. The result is null
    // without a live avatar, so callers test it before showing a box.
    Ref<UiItem> HallScreen::BoxOwner()
    {
        Ref<GameImage> avatar = get_Controller()->avatarImage;
        return Object::op_Implicit(avatar) ? avatar->GetComponent<UiItem>() : Ref<UiItem>();
    }

    void HallScreen::OnFormResult(Ref<PackHead> response)
    {
        // The first argument is the result code, so a response must carry at least one.
        const int32_t code = response->Args->at(0);
        Ref<UiItem> owner = BoxOwner();
        if (!Object::op_Implicit(owner))
        {
            MorvaEngine::Debug::LogError(game::Text(hall::kNoBoxOwnerLog));
            return;
        }
        const hall::FormResult* result = nullptr;
        // The search runs to the end of the table; were a code listed twice, the later row would
        // win.
        for (const hall::FormResult& r : hall::kFormResults)
            if (r.code == code)
                result = &r;
        // Codes the table does not list pass without a box.
        if (result == nullptr)
            return;
        // The sign-out code closes the connection, changes to scene 0, and resets the player's
        // kind and the club model. The box is still shown afterwards.
        if (code == hall::kSignOutCode)
        {
            Ref<RequestApi> api = RequestApi::get_Instance();
            SocketClient::get_Instance()->Close(false);
            api->ChangeScene(0, -1);
            api->get_MyPlayer()->Kind = 0;
            ClubService::get_Instance()->clubModel->Reset();
        }
        // A row without a text of its own shows the server's: the response's first text between
        // the fixed prefix and suffix. Such a response must carry a text.
        const StringRef text = result->text != nullptr
                                   ? game::Text(result->text)
                                   : String::Concat(game::Text(hall::kFormServerPrefix), response->Texts->at(0), game::Text(hall::kFormServerSuffix));
        // The row picks the title, and OnSettingToggle later tells the boxes apart by it: an
        // answer under kFormTitles[1] can send the form again.
        GameUi::ShowMessageBoxFor(owner, game::Text(hall::kFormBoxId), game::Text(hall::kFormTitles[result->title]), text, -1, result->mode,
                                  Array<Ref<System::Object>>::New(0));
    }
}
