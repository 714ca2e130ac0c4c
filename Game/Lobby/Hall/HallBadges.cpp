// HallScreen: the badges in the shared settings file, the guide file and the saved-record file.
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/ToggleItem.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Game/Requests/UiShared.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::Object;
    using StringRef = HallScreen::StringRef;
    namespace hall = lobby_texts::hall;

    namespace
    {
        // The table is shared by reference, so what one badge method loads or sets here is seen by
        // the next one that asks for it.
        Ref<ConfigTable> Settings()
        {
            // Runs before the static field is read, because the field belongs to UiShared's static
            // state.
            TypeInit<UiShared>();
            return UiShared::sharedSettings;
        }

        StringRef KeyText(int32_t number) { return System::ToString(number); }

        // Both the stamp written by LoadBadges and the comparison in ResetDailyBadges use this
        // text, so a change of its format makes stored stamps differ and resets the badges.
        StringRef DayStampValue() { return RequestApi::get_Instance()->GetNow().ToString(); }

        void LogMissingValue(const StringRef& key) { MorvaEngine::Debug::LogError(String::Concat(key, game::Text(hall::kMissingValueLog))); }
    }

    // [SECTION] Badges
    StringRef HallScreen::LoadBadges(int32_t keyNumber)
    {
        // Fills in whatever the settings file lacks, then returns the value of one key. With
        // badgeCount 3 and a file that holds values for "0" and "2", only the line for "1" is
        // added. When the file does not load, a line is added for each badge, and so is the day
        // stamp. The additions go into the shared table; this method does not save them.
        Ref<ConfigTable> table = Settings();
        const bool loaded = table->Load(settingsFilePath, true);
        bool stamped = false;
        for (int32_t i = 0; i < badgeCount; ++i)
            if (!loaded || table->GetValue(KeyText(i))->get_Length() == 0)
                table->AddLine(String::Concat(KeyText(i), game::Text(hall::kBadgeDefaultSuffix)));
        // The stamp is looked up only in a loaded table; otherwise stamped stays false and a fresh
        // stamp is added below.
        if (loaded)
            stamped = table->GetValue(game::Text(hall::kDayStampKey))->get_Length() > 0;
        if (!stamped)
            table->AddLine(String::Concat(game::Text(hall::kDayStampPrefix), DayStampValue()));
        const StringRef key = KeyText(keyNumber);
        // Read after the defaults are added, so a key below badgeCount has had its default line by
        // now. A missing value is logged, and the empty text is still returned.
        const StringRef value = table->GetValue(key);
        if (value->get_Length() == 0)
            LogMissingValue(key);
        return value;
    }

    // Overrides values in the shared table without saving them itself. It must follow LoadBadges,
    // whose file values it replaces.
    void HallScreen::ApplyForcedBadges()
    {
        Ref<ConfigTable> table = Settings();
        for (int32_t i = 0; i < hall::kForcedKeyCount; ++i)
            table->SetValue(game::Text(hall::kForcedKeys[i]), game::Text(hall::kOffText));
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        // All three conditions must hold. Coins equal to kReliefCoinLimit already fail, while a
        // daily count equal to kReliefCountLimit still passes.
        const bool relief = me->get_Coins() < hall::kReliefCoinLimit && me->ValueA <= 0 && UiShared::get_DailyCount() <= hall::kReliefCountLimit;
        // The first kOffText is a key here, not a value: the badge stored under that text is
        // switched on or off by the relief result.
        table->SetValue(game::Text(hall::kOffText), game::Text(relief ? hall::kOnText : hall::kOffText));
    }

    // The order is load, force, then display: the toggles are read from the table only after the
    // forced values are in it.
    void HallScreen::ApplyBadges()
    {
        LoadBadges(1);
        ApplyForcedBadges();
        Ref<ConfigTable> table = Settings();
        Ref<Array<Ref<ToggleItem>>> badges = get_Controller()->badges;
        // The array must have at least badgeCount slots; an empty slot is skipped. A toggle is on
        // only when its value equals kOnText, so other texts count as off.
        for (int32_t i = 0; i < badgeCount; ++i)
            if (Object::op_Implicit(badges->at(i)))
                badges->at(i)->SetState(String::op_Equality(table->GetValue(KeyText(i)), game::Text(hall::kOnText)));
        Ref<ToggleItem> sixth = badges->at(hall::kBadge6);
        get_Controller()->badge6Target->SetActive(Object::op_Implicit(sixth) && sixth->get_IsOn());
    }

    // A missing value is only logged; the whole table is written in any case.
    void HallScreen::SaveBadges(StringRef key)
    {
        Ref<ConfigTable> table = Settings();
        if (table->GetValue(key)->get_Length() == 0)
            LogMissingValue(key);
        table->Save(settingsFilePath);
    }

    // The master badge goes off only when each listed notice is stored as off. With 3 notices and
    // the values off, off and none, read is 2 and the master stays on. With no notices, 0 equals 0
    // and it goes off.
    void HallScreen::UpdateMasterBadge(StringRef)
    {
        Ref<ConfigTable> table = Settings();
        const int32_t n = NoticeListPanel::get_ItemCount();
        const StringRef off = game::Text(hall::kOffText);
        int32_t read = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            const StringRef value = table->GetValue(NoticeListPanel::KeyOf(i));
            if (value->get_Length() > 0 && String::op_Equality(value, off))
                ++read;
        }
        const StringRef master = game::Text(hall::kMasterBadgeKey);
        table->SetValue(master, read == n ? off : game::Text(hall::kOnText));
        // Saved before ApplyBadges, because that loads the file again.
        SaveBadges(master);
        ApplyBadges();
    }

    void HallScreen::ResetDailyBadges()
    {
        Ref<ConfigTable> table = Settings();
        table->Load(settingsFilePath, true);
        const StringRef stamp = table->GetValue(game::Text(hall::kDayStampKey));
        // A missing stamp or one from another time text overwrites the file with an empty table.
        // ApplyBadges then finds no values in it and adds the defaults and the current stamp.
        if (stamp->get_Length() == 0 || !String::op_Equality(stamp, DayStampValue()))
            New<ConfigTable>()->Save(settingsFilePath);
        ApplyBadges();
    }

    // [SECTION] The guide and saved-record files
    StringRef HallScreen::GetGuideFilePath()
    {
        return String::Concat(MorvaEngine::Application::get_persistentDataPath(), game::Text(hall::kGuideFile));
    }

    StringRef HallScreen::GetRecordFilePath()
    {
        return String::Concat(MorvaEngine::Application::get_persistentDataPath(), game::Text(hall::kRecordFile));
    }

    // Returns whether the guide is still to run and keeps guideActive at the same value. OnClick
    // reads that flag on later clicks.
    bool HallScreen::LoadGuideFile()
    {
        const StringRef path = GetGuideFilePath();
        const StringRef off = game::Text(hall::kOffText);
        const StringRef doneKey = game::Text(hall::kGuideDoneKey);
        if (guideTable->Load(path, true))
        {
            const StringRef done = guideTable->GetValue(doneKey);
            if (String::op_Equality(done, game::Text(hall::kOnText)))
            {
                guideActive = false;
                return false;
            }
            // A done value that is neither on nor off is repaired to off and saved, and the guide
            // runs.
            if (!String::op_Equality(done, off))
            {
                guideTable->SetValue(doneKey, off);
                guideTable->Save(path);
            }
            guideActive = true;
            return true;
        }
        // First run: the file is created with its three keys off.
        guideTable->SetValue(doneKey, off);
        guideTable->SetValue(game::Text(hall::kGuideKeyA), off);
        guideTable->SetValue(game::Text(hall::kGuideKeyB), off);
        guideTable->Save(path);
        guideActive = true;
        return true;
    }

    void HallScreen::LoadRecordFile()
    {
        const StringRef path = GetRecordFilePath();
        const StringRef key = game::Text(hall::kRecordKey);
        if (!recordTable->Load(path, true))
        {
            // Creates the file with an empty record text and leaves the records held by RequestApi
            // as they are.
            recordTable->SetValue(key, String::Empty());
            recordTable->Save(path);
            return;
        }
        RequestApi::get_Instance()->set_DailyRecords(PackUtil::FromJson<Array<StringRef>>(recordTable->GetValue(key)));
    }

    void HallScreen::SaveRecordFile()
    {
        // The text is made from the records in memory first; the file is then loaded and only its
        // record key replaced before it is written back.
        const StringRef text = PackUtil::ToJson(RequestApi::get_Instance()->get_DailyRecords());
        // A file that does not load (logged by the table) leaves the records in memory only.
        const StringRef path = GetRecordFilePath();
        if (!recordTable->Load(path, true))
            return;
        recordTable->SetValue(game::Text(hall::kRecordKey), text);
        recordTable->Save(path);
    }
}
