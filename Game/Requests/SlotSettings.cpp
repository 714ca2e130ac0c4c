/*
 * Stores a player's slots as text in the settings table, with integers converted on the way in and
 * out. Open has to run before any slot is read or written, because it sets the key prefix that the
 * accessors share. It also compares the stored version and date with the current ones and resets
 * the slots when either differs. Changes stay in the table until Save.
 */
#include "Game/Requests/SlotSettings.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameText.h"
#include "Game/Requests/SettingsStore.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Application/Application.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    SlotSettings::SlotSettings(Ref<ConfigTable> table) : SettingsFile(table), version(1), slotCount(3)
    {
        path = String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kFileName));
    }

    Ref<String> SlotSettings::KeyOf(Ref<String> name) { return String::Concat(key, name); }

    Ref<String> SlotSettings::Today()
    {
        const System::DateTime now = clock.Get() != nullptr ? clock->Invoke() : RequestApi::get_Instance()->GetNow();
        // The short form leaves out the time, so two opens on one day give equal texts.
        return now.ToString(Text(kShortDate));
    }

    void SlotSettings::Open(int32_t playerId)
    {
        // For player 12 the prefix is "12_", which makes slot 0 "12_0" and the version key
        // "12_version".
        key = String::Concat(System::ToString(playerId), Text(kSeparator));
        Ref<String> versionKey = KeyOf(Text(kVersionKey));
        Ref<String> dateKey = KeyOf(Text(kDateKey));
        Ref<String> versionText = System::ToString(version);
        Ref<String> today = Today();
        // When Load answers false there is nothing to compare, so version, date and slots are all
        // written anew.
        if (!table->Load(path, true))
        {
            table->SetValueAt(-1, versionKey, versionText);
            table->SetValueAt(-1, dateKey, today);
            ResetSlots();
            return;
        }
        // Version and date are checked separately, so each stale line is rewritten. If both differ
        // the reset runs twice, with the same result.
        if (!String::op_Equality(table->GetValue(versionKey), versionText))
        {
            table->SetValue(versionKey, versionText);
            ResetSlots();
        }
        if (!String::op_Equality(table->GetValue(dateKey), today))
        {
            table->SetValue(dateKey, today);
            ResetSlots();
        }
    }

    void SlotSettings::ResetSlots()
    {
        // Touches the current player's slots 0 to slotCount - 1. The reset value is the text
        // "True", which is not a number, so GetInt answers 0 for a slot just reset.
        for (int32_t slot = 0; slot < slotCount; ++slot)
            SetText(slot, Text(SettingsStore::kTrueText));
    }

    int32_t SlotSettings::GetInt(int32_t slot)
    {
        int32_t value = 0;
        return System::TryParse<int32_t>(GetText(slot), value) ? value : 0;
    }

    Ref<String> SlotSettings::GetText(int32_t slot) { return table->GetValue(KeyOf(System::ToString(slot))); }

    void SlotSettings::SetInt(int32_t slot, int32_t value) { SetText(slot, System::ToString(value)); }

    void SlotSettings::SetText(int32_t slot, Ref<String> text) { table->SetValue(KeyOf(System::ToString(slot)), text); }
}

QUORAX_REGISTER(game::SlotSettings, game::kGameImage)
{
    QUORAX_FIELD(version);
    QUORAX_FIELD(slotCount);
    QUORAX_FIELD(clock);
    QUORAX_CONSTRUCTOR(Ref<game::ConfigTable>);
    QUORAX_METHOD(Open);
    QUORAX_METHOD(ResetSlots);
    QUORAX_OVERLOAD(GetInt, int32_t(int32_t));
    QUORAX_OVERLOAD(GetText, Ref<System::String>(int32_t));
    QUORAX_OVERLOAD(SetInt, void(int32_t, int32_t));
    QUORAX_OVERLOAD(SetText, void(int32_t, Ref<System::String>));
    QUORAX_METHOD(Save);
}
