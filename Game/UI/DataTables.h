#pragma once
// [SECTION] DataTables: the game's facade over the data-table reader's slots. First cut:
// Load (skipped for a loaded table unless forced), a cell as text by row key or row number,
// a cell as an integer by row key, a cell as a float by the key column's number.

#include "Game/GameImages.h"

namespace game
{
    class DataTables final : public System::Object
    {
        QUORAX_CLASS(DataTables, "", "DataTables", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void Load(Ref<System::String> folder, int32_t table, bool forced);
        static Ref<System::String> GetCellText(int32_t table, Ref<System::String> key, int32_t column);
        static Ref<System::String> GetText(int32_t table, int32_t row, int32_t column);
        static int32_t GetInt(int32_t table, Ref<System::String> key, int32_t column);
        static float GetFloat(int32_t table, int32_t key, int32_t column);
    };
}
