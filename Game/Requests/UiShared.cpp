/*
 * Sets up the shared UI statics and answers questions about daily count and level from them and
 * from LevelTable. The static constructor creates both settings stores empty; RefreshStores then
 * loads them for a user and sets storesLoaded, which get_DailyCount checks before it reads store
 * A. The level functions need no user and depend only on the experience passed in.
 */
#include "Game/Requests/UiShared.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameText.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/SettingsFile.h"
#include "Game/Session/Pack/LevelTable.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void UiShared::StaticConstructor()
    {
        namePrefixA = QUORAX_STR("ui/hall/");
        namePrefixB = QUORAX_STR("ui/page/");
        bundlePrefix = QUORAX_STR("ui/");
        availableColor = MorvaEngine::Color(1.0f, 0.8f, 0.2f, 1.0f);
        unavailableColor = MorvaEngine::Color(0.5f, 0.5f, 0.5f, 1.0f);
        sharedSettings = New<ConfigTable>();
        // Each store gets a ConfigTable of its own, so neither shares entries with the other or
        // with sharedSettings.
        settingsStoreA = New<IdSettingsFile>(New<ConfigTable>());
        settingsStoreB = New<IdSettingsFile>(New<ConfigTable>());
        mainPageSound = game::Text(lobby_texts::hall::kMainPageSound);
        hallPageSound = game::Text(lobby_texts::hall::kHallPageSound);
    }

    // TypeInit comes first because the stores are created by the static constructor. The flag is
    // set last, after both Init calls. Calling it again with another id loads both stores anew.
    void UiShared::RefreshStores(int32_t userId)
    {
        TypeInit<UiShared>();
        settingsStoreA->Init(userId);
        settingsStoreB->Init(userId);
        storesLoaded = true;
    }

    int32_t UiShared::get_DailyCount()
    {
        TypeInit<UiShared>();
        return storesLoaded ? settingsStoreA->GetInt() : 0;
    }

    Ref<String> UiShared::LevelName(int32_t experience) { return String::Concat(Text(kLevelPrefix), System::ToString(LevelTable::GetLevel(experience))); }

    // Level n runs from thresholds[n - 1] to thresholds[n], and level 0 starts at 0. With
    // thresholds 100 and 300, experience 150 at level 1 gives (150 - 100) / (300 - 100) = 0.25.
    float UiShared::LevelProgress(int32_t experience)
    {
        Ref<Array<int32_t>> thresholds = LevelTable::get_Thresholds();
        const int32_t level = LevelTable::GetLevel(experience);
        // At the top level there is no next threshold to read, so this check also keeps the index
        // below in range.
        if (level >= thresholds->get_Length())
            return 1.0f;
        const int32_t from = level > 0 ? thresholds->at(level - 1) : 0;
        const int32_t to = thresholds->at(level);
        // Equal thresholds would divide by zero; such a level counts as complete.
        if (to <= from)
            return 1.0f;
        // The division is done in double, as an integer one would drop the fraction. Experience
        // below the level's start gives a negative share, which becomes 0.
        const float share = (float)((double)(experience - from) / (double)(to - from));
        return share < 0.0f ? 0.0f : share;
    }

    void UiShared::OnViewChanged(int32_t code)
    {
        ViewChanged.Invoke(code);
    }
}

QUORAX_REGISTER(game::UiShared, game::kGameImage)
{
    QUORAX_FIELD(namePrefixA);
    QUORAX_FIELD(namePrefixB);
    QUORAX_FIELD(bundlePrefix);
    QUORAX_FIELD(availableColor);
    QUORAX_FIELD(unavailableColor);
    QUORAX_FIELD(sharedSettings);
    QUORAX_FIELD(settingsStoreA);
    QUORAX_FIELD(settingsStoreB);
    QUORAX_FIELD(storesLoaded);
    QUORAX_FIELD(mainPageSound);
    QUORAX_FIELD(hallPageSound);
    QUORAX_FIELD(pageCallback);
    QUORAX_METHOD(OnViewChanged);
    QUORAX_METHOD(RefreshStores);
    QUORAX_METHOD(get_DailyCount);
    QUORAX_METHOD(LevelName);
    QUORAX_METHOD(LevelProgress);
    QUORAX_METHOD(add_ViewChanged);
    QUORAX_METHOD(remove_ViewChanged);
}
