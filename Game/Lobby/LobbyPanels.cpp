/*
 * Small panels that keep a key, category or index and bring their label, list or selection into
 * line with it when asked. Storing a value and showing it are separate steps: KeyedPanel draws
 * only in Rebuild, and GamePanel8 reads its category at each Refill. The notice list keeps no
 * state per item; an opened item is recorded in the shared settings under a key made from its
 * number, and the live hall is then told. The daily-info holder is created on first use and
 * compares its stored day with the clock.
 */
#include "Game/Lobby/LobbyPanels.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Requests/UiShared.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    namespace hall = lobby_texts::hall;

    // [SECTION] KeyedPanel
    void KeyedPanel::SetKey(int32_t value)
    {
        // Storing the key draws nothing; the label follows at the next Rebuild. The sub-panel's
        // field is written directly, so the key goes down one level and not to a sub-panel of the
        // sub-panel.
        key = value;
        if (MorvaEngine::Object::op_Implicit(subPanel))
            subPanel->key = value;
    }

    // Cheap to call repeatedly: while the key equals builtKey, the label is left alone. Both start
    // at kNoKey, so a new panel that was given no key is marked shown without its label being
    // written.
    void KeyedPanel::Rebuild()
    {
        if (key != builtKey)
        {
            // With a table of three texts, keys 0 to 2 give their text, while -1, 3 or a missing
            // table give the empty string. The table test comes first because the length is read
            // from it.
            Ref<String> text = texts.Get() != nullptr && key >= 0 && key < texts->get_Length() ? texts->at(key) : String::Empty();
            if (MorvaEngine::Object::op_Implicit(label))
                label->set_text(text);
            // Recorded even when there is no label, so a label attached later gets its text only
            // after the key has changed.
            builtKey = key;
        }
        shown = true;
    }

    // [SECTION] NoticeListPanel
    int32_t NoticeListPanel::get_ItemCount() { return items.Get() != nullptr ? items->get_Length() : 0; }

    // The setting and the hall's badge are both addressed by this string, so a change to its form
    // loses the entries stored under the old one.
    Ref<String> NoticeListPanel::KeyOf(int32_t number) { return String::Concat(Text(hall::kNoticeKeyPrefix), System::ToString(number)); }

    void NoticeListPanel::OpenItem(int32_t number)
    {
        // Initialises the type before its static settings table is read on the next line.
        TypeInit<UiShared>();
        Ref<ConfigTable> settings = UiShared::sharedSettings;
        const Ref<String> itemKey = KeyOf(number);
        // An empty value counts as a missing key. Only a key with a value is overwritten;
        // otherwise a whole line, key plus suffix, is appended.
        if (settings->GetValue(itemKey)->get_Length() > 0)
            settings->SetValue(itemKey, Text(hall::kOffText));
        else
            settings->AddLine(String::Concat(itemKey, Text(hall::kNoticeKeySuffix)));
        // The setting has already changed at this point. Without a live hall it stays changed in
        // the table, and the saving and the badge sum are skipped.
        Ref<HallScreen> screen = HallScreen::Instance;
        if (!MorvaEngine::Object::op_Implicit(screen))
            return;
        screen->SaveBadges(itemKey);
        screen->UpdateMasterBadge(nullptr);
    }

    // [SECTION] DailyInfoHolder
    Ref<DailyInfoHolder> DailyInfoHolder::get_Instance()
    {
        // Creation is not locked, so it relies on the callers staying on the main thread.
        if (instance.Get() == nullptr)
            instance = New<DailyInfoHolder>();
        return instance;
    }

    bool DailyInfoHolder::ShownToday()
    {
        // The clock is read once, so year, month and day belong to the same moment even around
        // midnight. The year is compared as well: the same day and month a year earlier does not
        // count as today.
        const System::DateTime today = System::DateTime::get_Now();
        return day.get_Year() == today.get_Year() && day.get_Month() == today.get_Month() && day.get_Day() == today.get_Day();
    }

    // [SECTION] GamePanel8
    void GamePanel8::Refill()
    {
        RoomOrderStore::EntryArray entries = RoomOrderStore::get_Instance()->GetOrdered();
        Ref<System::Collections::Generic::List<Ref<System::Object>>> chosen = New<System::Collections::Generic::List<Ref<System::Object>>>();
        for (int32_t i = 0; entries.Get() != nullptr && i < entries->get_Length(); ++i)
        {
            Ref<RoomEntry> entry = entries->at(i);
            // An entry of category -3 is listed on the panel of category 3, just like one of
            // category 3. The entry itself keeps its sign.
            const int32_t c = entry->category < 0 ? -entry->category : entry->category;
            if (c == category)
                chosen->Add(entry);
        }
        // Also called when nothing matched, with an empty array rather than null.
        ListViewUtil::Fill(listView, chosen->ToArray(), nullptr, 0);
    }

    // [SECTION] ItemPanel
    bool ItemPanel::Select(Ref<UiItem> item, int32_t index)
    {
        // The part count is tested before part 0 is read. On a mismatch the earlier selection
        // stays; on a match the index is stored as given, without a range check.
        Ref<Array<Ref<String>>> parts = item->get_NameParts();
        if (parts->get_Length() == 0 || !String::op_Equality(parts->at(0), key))
            return false;
        selected = index;
        return true;
    }

    void GamePanel8::Close()
    {
        // The qualified name matters: a plain Close() here would call this override again without
        // end.
        if (Record.Get() != nullptr)
            PanelBase::Close();
        else
            Hide();
    }
}

// Each name listed must be a member of the class, so renaming a field or method there means
// changing it here too.
QUORAX_REGISTER(game::KeyedPanel, game::kGameImage)
{
    QUORAX_FIELD(key);
    QUORAX_FIELD(builtKey);
    QUORAX_FIELD(shown);
    QUORAX_FIELD(subPanel);
    QUORAX_FIELD(label);
    QUORAX_FIELD(texts);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetKey);
    QUORAX_METHOD(Rebuild);
}

QUORAX_REGISTER(game::NoticeListPanel, game::kGameImage)
{
    QUORAX_FIELD(items);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_ItemCount);
    QUORAX_METHOD(KeyOf);
    QUORAX_METHOD(OpenItem);
}

QUORAX_REGISTER(game::DailyInfoStamp, game::kGameImage)
{
    QUORAX_FIELD(Day);
    QUORAX_FIELD(Month);
    QUORAX_FIELD(Year);
    QUORAX_FIELD(Value);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::DailyInfoHolder, game::kGameImage)
{
    QUORAX_FIELD(enabled);
    QUORAX_FIELD(day);
    QUORAX_FIELD(count);
    QUORAX_FIELD(stamp);
    QUORAX_FIELD(instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(ShownToday);
}

QUORAX_REGISTER(game::ItemPanel, game::kGameImage)
{
    QUORAX_FIELD(key);
    QUORAX_FIELD(selected);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(HandleClick);
    QUORAX_METHOD(Select);
}

QUORAX_REGISTER(game::GamePanel8, game::kGameImage)
{
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(Close);
    QUORAX_FIELD(listView);
    QUORAX_FIELD(category);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Refill);
}
