#pragma once
// [SECTION] UiShared: the UI framework's shared statics the hall and its pages read: the two
// sprite-name prefixes, the bundle prefix, the two outline colours (available,
// not), the shared settings table the hall keeps its badges in, the two per-user settings
// stores (store A holds the daily counter; RefreshStores loads both for a user id), the
// hall pages' two music names and the main page's callback, the level name and progress of
// an experience value (LevelTable's level; progress is the share of the way from the
// level's threshold to the next one, 1 at the top) and the 3D view's
// notification (1 back to the lobby, 2 hidden, 3 shown again): OnViewChanged raises
// ViewChanged, where screens with a 3D figure listen (nothing without a listener).

#include "Game/GameImages.h"
#include "Managed/Api/Math/Color.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class ConfigTable;
    class IdSettingsFile;

    class UiShared final : public System::Object
    {
        QUORAX_CLASS(UiShared, "", "UiShared", System::Object)
        QUORAX_CCTOR(UiShared)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using ViewHandler = System::Action<int32_t>;
        static constexpr const char* kLevelPrefix = "Lv.";

        static void OnViewChanged(int32_t code);
        static void RefreshStores(int32_t userId);
        static int32_t get_DailyCount();  // store A's integer; 0 before RefreshStores
        static Ref<System::String> LevelName(int32_t experience);
        static float LevelProgress(int32_t experience);
        static void add_ViewChanged(Ref<ViewHandler> h) { ViewChanged.Add(h); }
        static void remove_ViewChanged(Ref<ViewHandler> h) { ViewChanged.Remove(h); }

        static inline Event<ViewHandler> ViewChanged;

        static inline Ref<System::String> namePrefixA;
        static inline Ref<System::String> namePrefixB;
        static inline Ref<System::String> bundlePrefix;
        static inline MorvaEngine::Color availableColor;
        static inline MorvaEngine::Color unavailableColor;
        static inline Ref<ConfigTable> sharedSettings;
        static inline Ref<IdSettingsFile> settingsStoreA;
        static inline Ref<IdSettingsFile> settingsStoreB;
        static inline bool storesLoaded;
        // The hall pages' music and what runs after the main page is shown (none: nothing).
        static inline Ref<System::String> mainPageSound;
        static inline Ref<System::String> hallPageSound;
        static inline Ref<System::Action<>> pageCallback;
    };
}
