#pragma once
// [SECTION] LocalSettings: the client's local settings table. A setting item is an integer id
// (its key, as decimal text) with a default text; the table is read from its file
// under the persistent data path at first use (a missing file is an empty table). GetValue
// stores the default first when the id has no line; Save writes the table. The items of a
// category are those registered for it, in order (the games register theirs at start-up).
// Main thread only.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class K, class V> class Dictionary;
    }
}

namespace game
{
    class ConfigTable;

    class SettingItem final : public System::Object
    {
        QUORAX_CLASS(SettingItem, "", "SettingItem", System::Object)

    public:
        SettingItem(int32_t id, Ref<System::String> defaultValue) : id(id), defaultValue(defaultValue) {}
        int32_t id;
        Ref<System::String> defaultValue;
    };

    class LocalSettings final : public System::Object
    {
        QUORAX_CLASS(LocalSettings, "", "LocalSettings", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using ItemArray = Array<Ref<SettingItem>>;
        static constexpr const char* kFileName = "/localsettings.txt";

        static Ref<System::String> GetValue(Ref<SettingItem> item);
        static void SetValue(Ref<SettingItem> item, Ref<System::String> text);
        static Ref<ItemArray> ItemsOfCategory(int32_t category);  // an empty array for none
        static void Register(int32_t category, Ref<SettingItem> item);
        static void Save();
        static Ref<System::String> get_Path();
        // The table, read from its file on first use.
        static Ref<ConfigTable> GetTable();
        static void ResetForTests();

        // What the lobby runs after it refreshed (the scrolling notice hooks itself here).
        static inline Ref<System::Action<>> LobbyRefreshed;

    private:
        static inline Ref<ConfigTable> s_Table;
        static inline Ref<System::Collections::Generic::Dictionary<int32_t, Ref<ItemArray>>> s_Categories;
    };
}
