/*
 * Marks check-in activities as read in the shared settings table and counts those still unread.
 * MarkRead changes the table GameDefaults hands out and then saves it to the path GetSettingsPath
 * builds. It does not touch the count, so UnreadActivities keeps its old value until RefreshUnread
 * runs again. List items are passed on to the panel above them.
 */
#include "Game/Lobby/LobbyController.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameDefaults.h"
#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/CheckInPanel.h"
#include "Game/UI/DialogTexts.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using System::String;
    using StringRef = LobbyController::StringRef;

    StringRef LobbyController::GetSettingsPath()
    {
        return String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kSettingsFileName));
    }

    void LobbyController::MarkRead(StringRef key)
    {
        Ref<ConfigTable> table = GameDefaults::get_SharedTable();
        // An empty value counts as missing too, so only a key that already holds text gets marked
        // and saved.
        if (String::IsNullOrEmpty(table->GetValue(key)))
        {
            MorvaEngine::Debug::LogError(String::Concat(key, Text(kLogNoValue)));
            return;
        }
        table->SetValue(key, Text(dialog_texts::kActivityRead));
        table->Save(GetSettingsPath());
    }

    void LobbyController::RefreshUnread()
    {
        const int32_t count = CheckInPanel::get_ActivityKeys()->get_Count();
        int32_t unread = 0;
        // Activity ids are the list positions from 0; unread, read, unread gives 2.
        for (int32_t id = 0; id < count; ++id)
            unread += CheckInPanel::IsActivityUnread(id) ? 1 : 0;
        UnreadActivities = unread;
    }

    Ref<ItemBinder> LobbyController::get_ItemBinder() { return ItemBinder::Bind<&LobbyController::BindListItem>(Ref<LobbyController>(this)); }

    void LobbyController::BindListItem(Ref<UiItem> item)
    {
        Ref<CheckInPanel> panel = item->GetComponentInParent<CheckInPanel>();
        // An item outside a panel stays unbound.
        if (MorvaEngine::Object::op_Implicit(panel))
            panel->BindItem(item);
    }
}

QUORAX_REGISTER(game::LobbyController, game::kGameImage)
{
    QUORAX_FIELD(UnreadActivities);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(MarkRead);
    QUORAX_METHOD(RefreshUnread);
    QUORAX_METHOD(get_ItemBinder);
    QUORAX_METHOD(BindListItem);
    QUORAX_METHOD(GetSettingsPath);
}
