#pragma once
// [SECTION] GameOptionTable: the platform's games (rows) with their named options and six-digit
// option ids, and one value per row; the settings drop-downs list it and the request API
// turns a (title, option name) pair into the keys of its configuration table. Built once
// from the assembly's data when the type is first used; immutable afterwards.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace game
{
    class GameOptionTable : public System::Object
    {
        QUORAX_CLASS(GameOptionTable, "", "GameOptionTable", System::Object)
        QUORAX_CCTOR(GameOptionTable)

    public:
        using StringRef = Ref<System::String>;
        GameOptionTable();

        static Ref<GameOptionTable> get_Instance();
        static StringRef get_DefaultName();

        int32_t get_RowCount();
        int32_t GetOptionCount(int32_t row);             // -1 outside the table
        StringRef GetName(int32_t row, int32_t column);  // DefaultName outside the table
        int32_t GetId(int32_t row, StringRef name);      // -1 outside the table or for an absent name
        int32_t GetRowValue(int32_t row);                // row inside the table
        StringRef GetTitle(int32_t row);                 // row inside the table
        int32_t IndexOfTitle(StringRef title);           // -1 when absent
        Ref<Array<StringRef>> get_Titles();
        // A new sequence of the row's names in order (a copy: the table stays as built);
        // empty outside the table.
        Ref<System::Collections::Generic::IEnumerable<StringRef>> GetNames(int32_t row);

        Ref<Array<Ref<Array<StringRef>>>> Names;
        Ref<Array<Ref<Array<int32_t>>>> Ids;
        Ref<Array<StringRef>> Titles;
        Ref<Array<int32_t>> RowValues;

    private:
        bool IsRow(int32_t row) { return row >= 0 && row < RowValues->get_Length(); }

        static inline Ref<GameOptionTable> s_Instance;
        static inline StringRef s_DefaultName;
    };
}
