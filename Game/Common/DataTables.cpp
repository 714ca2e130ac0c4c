#include "Game/Common/DataTables.h"

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/DataTableReader.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        // A column id's kind, as FindRows reads it.
        enum ColumnKind { kIntColumn, kFloatColumn, kTextColumn };
        ColumnKind KindOf(int32_t id)
        {
            if (id < 0)
                return kTextColumn;
            return id == data_table::kFloat32 || id == data_table::kFloat32 + data_table::kKeyMark ? kFloatColumn : kIntColumn;
        }
    }

    // [SECTION] Loading and inspection
    void DataTables::Load(StringRef folder, int32_t n, bool force) { DataTableReader::Load(force, folder, n); }

    void DataTables::LoadFirst(StringRef folder, int32_t count) { DataTableReader::LoadRange(count, folder); }

    void DataTables::LoadList(StringRef folder, StringRef list) { DataTableReader::LoadList(folder, list); }

    bool DataTables::IsLoaded(int32_t n)
    {
        // The reader keeps a table only once its bytes parsed, so a kept table has bytes.
        return (uint32_t)n < (uint32_t)data_table::kTableCount && DataTableReader::GetTable(n).Get() != nullptr;
    }

    int32_t DataTables::GetRowCount(int32_t n) { return IsLoaded(n) ? DataTableReader::GetRowCount(n) : 0; }

    int32_t DataTables::GetColumnId(int32_t n, int32_t column) { return IsLoaded(n) ? DataTableReader::GetColumnType(n, column) : 0; }

    // [SECTION] Cells
    // The reader answers an empty slot itself (0, 0.0, null); only numbers outside its slots
    // are kept from it here.
    int32_t DataTables::GetIntAt(int32_t n, int32_t column, int32_t row)
    {
        return (uint32_t)n < (uint32_t)data_table::kTableCount ? DataTableReader::GetInt(n, row, column, false) : 0;
    }

    float DataTables::GetFloatAt(int32_t n, int32_t column, int32_t row)
    {
        return (uint32_t)n < (uint32_t)data_table::kTableCount ? DataTableReader::GetFloat(n, row, column, false) : 0.0f;
    }

    Ref<String> DataTables::GetTextAt(int32_t n, int32_t column, int32_t row)
    {
        return (uint32_t)n < (uint32_t)data_table::kTableCount ? DataTableReader::GetText(n, row, column, false) : StringRef();
    }

    int32_t DataTables::GetInt(int32_t n, int32_t column, int32_t key)
    {
        return (uint32_t)n < (uint32_t)data_table::kTableCount ? DataTableReader::GetInt(n, key, column, true) : 0;
    }

    float DataTables::GetFloat(int32_t n, int32_t column, int32_t key)
    {
        return (uint32_t)n < (uint32_t)data_table::kTableCount ? DataTableReader::GetFloat(n, key, column, true) : 0.0f;
    }

    Ref<String> DataTables::GetText(int32_t n, int32_t column, int32_t key)
    {
        return (uint32_t)n < (uint32_t)data_table::kTableCount ? DataTableReader::GetText(n, key, column, true) : StringRef();
    }

    int32_t DataTables::GetIntByName(int32_t n, int32_t column, StringRef key)
    {
        return (uint32_t)n < (uint32_t)data_table::kTableCount ? DataTableReader::GetIntByName(n, key, column, true) : 0;
    }

    float DataTables::GetFloatByName(int32_t n, int32_t column, StringRef key)
    {
        return (uint32_t)n < (uint32_t)data_table::kTableCount ? DataTableReader::GetFloatByName(n, key, column, true) : 0.0f;
    }

    Ref<String> DataTables::GetTextByName(int32_t n, int32_t column, StringRef key)
    {
        return (uint32_t)n < (uint32_t)data_table::kTableCount ? DataTableReader::GetTextByName(n, key, column, true) : StringRef();
    }

    // [SECTION] Search
    Ref<Array<int32_t>> DataTables::FindRows(int32_t n, int32_t firstRow, int32_t lastRow, Ref<RowFilter> filter, Ref<Array<int32_t>> columns,
                                             int32_t limit, int32_t startRow)
    {
        if (lastRow <= 0)
            lastRow = GetRowCount(n) - 1;
        if (startRow == -1)
            startRow = BaseFun::RandomRange(firstRow, lastRow);
        const int32_t count = columns->get_Length();
        Ref<Array<int32_t>> kinds = Array<int32_t>::New(count);
        for (int32_t i = 0; i < count; ++i)
            kinds->at(i) = KindOf(GetColumnId(n, columns->at(i)));
        Ref<Array<StringRef>> cells = Array<StringRef>::New(count);
        Ref<System::Collections::Generic::List<int32_t>> found = New<System::Collections::Generic::List<int32_t>>();
        const int64_t visits = lastRow < firstRow ? 0 : (int64_t)lastRow - firstRow + 1;
        int32_t row = startRow;
        for (int64_t visit = 0; visit < visits; ++visit)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                const int32_t column = columns->at(i);
                switch (kinds->at(i))
                {
                    case kTextColumn: cells->at(i) = GetTextAt(n, column, row); break;
                    case kFloatColumn: cells->at(i) = System::ToString(GetFloatAt(n, column, row)); break;
                    default: cells->at(i) = System::ToString(GetIntAt(n, column, row)); break;
                }
            }
            if (filter.Get() == nullptr || filter->Invoke(cells))
            {
                found->Add(row);
                if (limit > 0 && found->get_Count() >= limit)
                    break;
            }
            row = row >= lastRow ? firstRow : row + 1;
        }
        return found->ToArray();
    }
}

QUORAX_REGISTER(game::DataTables, game::kGameImage)
{
    QUORAX_METHOD(Load);
    QUORAX_METHOD(LoadFirst);
    QUORAX_METHOD(LoadList);
    QUORAX_METHOD(IsLoaded);
    QUORAX_METHOD(GetRowCount);
    QUORAX_METHOD(GetColumnId);
    QUORAX_METHOD(GetIntAt);
    QUORAX_METHOD(GetFloatAt);
    QUORAX_METHOD(GetTextAt);
    QUORAX_METHOD(GetInt);
    QUORAX_METHOD(GetFloat);
    QUORAX_METHOD(GetText);
    QUORAX_METHOD(GetIntByName);
    QUORAX_METHOD(GetFloatByName);
    QUORAX_METHOD(GetTextByName);
    QUORAX_METHOD(FindRows);
}
