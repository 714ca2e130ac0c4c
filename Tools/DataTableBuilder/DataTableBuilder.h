#pragma once
// [SECTION] The data-table builder: the bytes of a data-table file from its columns and
// rows (layout and codes in Game/Common/baseFun/DataTableFormat.h).
//   DataTable t;
//   t.columns = { { data_table::kInt32, true }, { data_table::kText }, { data_table::kFloat32 } };
//   t.rows = { { 7, "ab", 1.5 }, { 9, "中", -2.0 } };
//   std::vector<uint8_t> bytes = BuildDataTable(t);
// Rows follow the header and the column codes; the text section follows the rows and holds
// the text bytes after its index. Integers are cut to their column's width; text cells are
// UTF-8 here and code page 936 in the file. A marked key column stores its code + 1000 (a
// text key -1001).

#include <stdint.h>

#include <string>
#include <variant>
#include <vector>

#include "Game/Common/baseFun/DataTableFormat.h"

namespace data_table_builder
{
    namespace data_table = game::data_table;

    struct Column
    {
        int32_t code;
        bool key = false;
    };

    using Cell = std::variant<int64_t, double, std::string>;

    struct DataTable
    {
        std::vector<Column> columns;
        std::vector<std::vector<Cell>> rows;
    };

    // Cells of the wrong kind count as 0 or the empty text; missing cells too.
    std::vector<uint8_t> BuildDataTable(const DataTable& table);
    // UTF-8 to code page 936 (the builder's own conversion).
    std::string ToCodePage936(const std::string& utf8);
    // Writes the file; false when it cannot be written.
    bool WriteDataTable(const std::string& path, const DataTable& table);
    // The path of table n in folder (the reader's rule).
    std::string DataTablePath(const std::string& folder, int32_t n);
}
