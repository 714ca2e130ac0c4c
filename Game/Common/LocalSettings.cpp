/*
 * Keeps the client's text settings in one table that is loaded on demand, and beside it a list of
 * setting items per category. Reads, writes and saving all go through GetTable, so whichever comes
 * first triggers the load. Changes stay in memory until Save runs. Registering an item does not
 * touch the table; its default is stored at the first GetValue.
 */
#include "Game/Common/LocalSettings.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameText.h"
#include "Managed/Api/Application/Application.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using CategoryTable = System::Collections::Generic::Dictionary<int32_t, Ref<LocalSettings::ItemArray>>;

    Ref<String> LocalSettings::get_Path() { return String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kFileName)); }

    Ref<ConfigTable> LocalSettings::GetTable()
    {
        if (s_Table.Get() == nullptr)
        {
            Ref<ConfigTable> table = New<ConfigTable>();
            table->Load(get_Path(), true);
            // Assigned after Load returns, so a load that throws leaves the field null and the
            // next call tries again.
            s_Table = table;
        }
        return s_Table;
    }

    Ref<String> LocalSettings::GetValue(Ref<SettingItem> item)
    {
        Ref<String> key = System::ToString(item->id);
        // Once stored here, the default is written by the next Save even if SetValue was never
        // called for the item.
        if (GetTable()->IndexOfKey(String::Concat(key, String::Create(ConfigTable::kSeparator, 1))) < 0)
            GetTable()->SetValue(key, item->defaultValue);
        return GetTable()->GetValue(key);
    }

    void LocalSettings::SetValue(Ref<SettingItem> item, Ref<String> text) { GetTable()->SetValue(System::ToString(item->id), text); }

    Ref<LocalSettings::ItemArray> LocalSettings::ItemsOfCategory(int32_t category)
    {
        Ref<ItemArray> items;
        if (s_Categories.Get() != nullptr && s_Categories->TryGetValue(category, items))
            return items;
        // An empty array rather than null lets Register read the length without a check.
        return ItemArray::New(0);
    }

    void LocalSettings::Register(int32_t category, Ref<SettingItem> item)
    {
        if (s_Categories.Get() == nullptr)
            s_Categories = New<CategoryTable>();
        Ref<ItemArray> before = ItemsOfCategory(category);
        // A new array replaces the old one, so an array handed out earlier keeps its length and
        // contents. An item registered twice is listed twice.
        Ref<ItemArray> after = ItemArray::New(before->get_Length() + 1);
        for (int32_t i = 0; i < before->get_Length(); ++i)
            after->at(i) = before->at(i);
        after->at(before->get_Length()) = item;
        s_Categories->set_Item(category, after);
    }

    void LocalSettings::Save() { GetTable()->Save(get_Path()); }

    void LocalSettings::ResetForTests()
    {
        s_Table = nullptr;
        s_Categories = nullptr;
    }
}

QUORAX_REGISTER(game::SettingItem, game::kGameImage)
{
    QUORAX_FIELD(id);
    QUORAX_FIELD(defaultValue);
    QUORAX_CONSTRUCTOR(int32_t, Ref<System::String>);
}

QUORAX_REGISTER(game::LocalSettings, game::kGameImage)
{
    QUORAX_FIELD(s_Table, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Categories, QUORAX_PRIVATE);
    QUORAX_FIELD(LobbyRefreshed);
    QUORAX_METHOD(GetValue);
    QUORAX_METHOD(SetValue);
    QUORAX_METHOD(ItemsOfCategory);
    QUORAX_METHOD(Register);
    QUORAX_METHOD(Save);
    QUORAX_METHOD(get_Path);
    QUORAX_METHOD(GetTable);
}
