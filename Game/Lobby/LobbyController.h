#pragma once
// [SECTION] LobbyController: the lobby's controller, the owner of the check-in panel, with what
// the panel calls (the lobby's event attachments and its form request are the hall screen's,
// HallScreen):
//   - MarkRead (key): stores the read value under the activity key in the shared settings
//     table and saves the table to the settings file; a key without a value is logged as an
//     error and left alone.
//   - RefreshUnread: counts the check-in panel's activities whose read mark is unread into
//     UnreadActivities.
//   - get_ItemBinder: the item callback of the panel's lists: an item is bound by the
//     check-in panel it lies under.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class ItemBinder;
    class UiItem;

    class LobbyController : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LobbyController, "", "LobbyController", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        static constexpr const char* kSettingsFileName = "/lobby_settings.txt";
        static constexpr const char* kLogNoValue = " has no value";

        LobbyController() {}
        void MarkRead(StringRef key);
        void RefreshUnread();
        Ref<ItemBinder> get_ItemBinder();
        void BindListItem(Ref<UiItem> item);
        // The persistent data path followed by the settings file name.
        static StringRef GetSettingsPath();

        int32_t UnreadActivities;
    };
}
