#pragma once
// [SECTION] DataTables: the game's facade over the data-table reader's numbered tables.
//   - Cell getters take (table, column, row selector): the row by index (...At), by integer
//     key, or by text key (...ByName). Column -1 answers the row itself (as int, float or
//     decimal text) without reading a cell.
//   - A table that is not loaded (or a number outside the reader's slots) never reaches the
//     reader: 0, 0.0 or null, GetRowCount and GetColumnId 0. A key that is not there: -1,
//     -1.0 or the absent-key text (deployment::kAbsentKey), never null or "".
//   - Load skips a loaded table unless forced; LoadList items are "n" (always read again) or
//     "n|anything" (read only when not loaded), separated by '_'.
//   - FindRows visits rows firstRow..lastRow as a ring from startRow (lastRow <= 0: the last
//     row; startRow -1: a random one in [firstRow, lastRow)), hands the listed columns of
//     each row as texts to the predicate and collects the accepted rows, at most limit when
//     limit > 0.

#include "Game/GameImages.h"

namespace System
{
    template<class T> class Predicate;
}

namespace game
{
    class DataTables final : public System::Object
    {
        QUORAX_CLASS(DataTables, "", "DataTables", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;
        using RowFilter = System::Predicate<Ref<Array<StringRef>>>;

        // [SECTION] Loading and inspection
        static void Load(StringRef folder, int32_t n, bool force);
        static void LoadFirst(StringRef folder, int32_t count);
        static void LoadList(StringRef folder, StringRef list);
        static bool IsLoaded(int32_t n);
        static int32_t GetRowCount(int32_t n);
        static int32_t GetColumnId(int32_t n, int32_t column);

        // [SECTION] Cells
        static int32_t GetIntAt(int32_t n, int32_t column, int32_t row);
        static float GetFloatAt(int32_t n, int32_t column, int32_t row);
        static StringRef GetTextAt(int32_t n, int32_t column, int32_t row);
        static int32_t GetInt(int32_t n, int32_t column, int32_t key);
        static float GetFloat(int32_t n, int32_t column, int32_t key);
        static StringRef GetText(int32_t n, int32_t column, int32_t key);
        static int32_t GetIntByName(int32_t n, int32_t column, StringRef key);
        static float GetFloatByName(int32_t n, int32_t column, StringRef key);
        static StringRef GetTextByName(int32_t n, int32_t column, StringRef key);

        // [SECTION] Search
        static Ref<Array<int32_t>> FindRows(int32_t n, int32_t firstRow, int32_t lastRow, Ref<RowFilter> filter,
                                            Ref<Array<int32_t>> columns, int32_t limit, int32_t startRow);
    };
}
