/*
 * Forwards table loading and cell lookups to DataTableReader and keeps no state of its own, so the
 * reader decides what a missing table, key or column yields.
 */
#include "Game/UI/DataTables.h"

#include "Game/Common/baseFun/DataTableReader.h"

namespace game
{
    // The reader takes forced first, so the arguments change places here.
    void DataTables::Load(Ref<System::String> folder, int32_t table, bool forced) { DataTableReader::Load(forced, folder, table); }

    Ref<System::String> DataTables::GetCellText(int32_t table, Ref<System::String> key, int32_t column)
    {
        return DataTableReader::GetTextByName(table, key, column, true);
    }

    // Addresses the row by number and passes false as the reader's last argument, where the other
    // cell lookups pass true.
    Ref<System::String> DataTables::GetText(int32_t table, int32_t row, int32_t column) { return DataTableReader::GetText(table, row, column, false); }

    int32_t DataTables::GetInt(int32_t table, Ref<System::String> key, int32_t column)
    {
        return DataTableReader::GetIntByName(table, key, column, true);
    }

    float DataTables::GetFloat(int32_t table, int32_t key, int32_t column) { return DataTableReader::GetFloat(table, key, column, true); }
}

QUORAX_REGISTER(game::DataTables, game::kGameImage)
{
    QUORAX_METHOD(Load);
    QUORAX_METHOD(GetCellText);
    QUORAX_METHOD(GetText);
    QUORAX_METHOD(GetInt);
    QUORAX_METHOD(GetFloat);
}
