#pragma once
// [SECTION] DataTableReader: one data-table file parsed once, cells read straight from its
// bytes by row and column or by the key column's value; the 512 table slots.
//   - Files come from downloads: parsing checks the header length, counts that are not
//     negative, the row size against the cells, dataStart + rowCount x rowSize, the text
//     index and every text range against the file size, and each text column's number (in
//     64-bit arithmetic), and no more rows than bytes. A failed check logs the table and the check, and Load keeps what
//     the slot held; the constructor raises InvalidDataException.
//   - Getters on an empty slot: 0, 0.0 or null; GetRowCount and GetColumnType on an empty
//     slot or a bad column: 0 and a log; a table number outside 0..511
//     IndexOutOfRangeException.
//   - Reads answer 0 and the fallback text unless the game registered its host (IsReadable).
//   - Reads by row run inline from a plain copy of each slot's table view: the row and
//     column test, then one load, a shift and a mask (columns set up at parse time; the parse
//     checks bound every cell and every load, so no other range test is needed). Every other
//     case goes to the out-of-line path.
//   See DataTableFormat.h for the fixed texts.

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/DataTableFormat.h"
#include "Game/GameImages.h"

#include <stdint.h>
#include <string.h>

namespace System::Collections::Generic
{
    template<class K, class V> class Dictionary;
}

namespace game
{
    class DataTableReader final : public System::Object
    {
        QUORAX_CLASS(DataTableReader, "", "DataTableReader", System::Object)

    public:
        using StringRef = Ref<System::String>;
        using Bytes = Ref<Array<uint8_t>>;

        DataTableReader() {}
        DataTableReader(Bytes bytes, StringRef path);  // InvalidDataException for a damaged file

        // [SECTION] The slots
        static void Load(bool force, StringRef folder, int32_t n);
        static void LoadRange(int32_t count, StringRef folder);
        static void LoadList(StringRef folder, StringRef list);
        static Ref<DataTableReader> GetTable(int32_t n);  // null when empty
        static int32_t GetRowCount(int32_t n);
        static int32_t GetColumnType(int32_t n, int32_t column);
        static int32_t GetInt(int32_t n, int32_t rowOrKey, int32_t column, bool byKey)
        {
            if (!byKey && (uint32_t)n < (uint32_t)data_table::kTableCount && rowViews[n].Has(rowOrKey, column))
                return rowViews[n].Int(rowOrKey, column);
            return GetIntSlow(n, rowOrKey, column, byKey);
        }
        static float GetFloat(int32_t n, int32_t rowOrKey, int32_t column, bool byKey)
        {
            if (!byKey && (uint32_t)n < (uint32_t)data_table::kTableCount && rowViews[n].Has(rowOrKey, column))
                return rowViews[n].Float(rowOrKey, column);
            return GetFloatSlow(n, rowOrKey, column, byKey);
        }
        static StringRef GetText(int32_t n, int32_t rowOrKey, int32_t column, bool byKey);
        static int32_t GetIntByName(int32_t n, StringRef key, int32_t column, bool byKey);
        static float GetFloatByName(int32_t n, StringRef key, int32_t column, bool byKey);
        static StringRef GetTextByName(int32_t n, StringRef key, int32_t column, bool byKey);
        static bool IsReadable()
        {
            // The first character of the mode text, without making the text.
            return (BaseFun::noHost ? BaseFun::kModeTextNoHost : BaseFun::kModeTextHost)[0] == 'f';
        }

        // [SECTION] One table
        int32_t ReadCellInt(int32_t row, int32_t column) { return ReadInt(row, column); }
        float ReadCellFloat(int32_t row, int32_t column) { return ReadFloat(row, column); }
        StringRef ReadCellText(int32_t row, int32_t column);
        int32_t FindRowByKey(int32_t key);
        int32_t FindRowByTextKey(StringRef key);
        int32_t get_RowCount() { return rowCount; }
        int32_t get_ColumnCount() { return columnCount; }

    private:
        // How a column's cell is read, chosen from its code at parse time.
        enum Decoder : uint8_t { kNoNumber, kReadInt8, kReadInt16, kReadInt32, kReadUInt8, kReadUInt16, kReadFloat32 };
        static Decoder DecoderOf(int32_t code);
        // A column's reader (see RowView): the address of the column's word in row 0 (two
        // words), the mask of a whole-number read, and the shift with the top bit set for a
        // float column (its float read's mask).
        static constexpr int kReaderWords = 4;
        static constexpr int32_t kFloatColumn = INT32_MIN;
        // False when the word would start before the file (a crafted file whose data
        // overlaps the header).
        bool SetColumnReader(int32_t column, int64_t offset, int32_t code);

        // What a read by row touches, as plain data: the counts, the row size and
        // columnReaders, which point into bytes (both kept alive by the table; the collector
        // does not move objects). A number cell is one 4-byte load, an arithmetic shift and
        // a mask, with no branch on the column's code: the word ends at a whole-number
        // cell's last byte, the shift drops the bytes before the cell, the mask the sign of
        // unsigned codes; cells that read as 0 (floats read as whole numbers and the
        // reverse, texts, unknown codes) have mask 0. Parse places every column's word
        // inside the file, or leaves columnCount 0 so that every read takes the checked
        // path. All zero: no table.
        struct RowView
        {
            int32_t rowCount;
            int32_t columnCount;
            int64_t rowSize;
            const int32_t* readers;

            bool Has(int32_t row, int32_t column) const
            {
                return (uint32_t)row < (uint32_t)rowCount && (uint32_t)column < (uint32_t)columnCount && IsReadable();
            }
            int32_t Word(int32_t row, const int32_t* reader) const
            {
                const uint8_t* first;
                memcpy(&first, reader, sizeof(first));
                int32_t raw;
                memcpy(&raw, first + row * rowSize, 4);
                return raw;
            }
            int32_t Int(int32_t row, int32_t column) const
            {
                const int32_t* reader = readers + kReaderWords * (int64_t)column;
                return (Word(row, reader) >> (reader[3] & 31)) & reader[2];
            }
            float Float(int32_t row, int32_t column) const
            {
                const int32_t* reader = readers + kReaderWords * (int64_t)column;
                const int32_t bits = Word(row, reader) & (reader[3] >> 31);
                float v;
                memcpy(&v, &bits, 4);
                return v;
            }
        };

        bool InRange(int32_t row, int32_t column) const
        {
            return (uint32_t)row < (uint32_t)rowCount && (uint32_t)column < (uint32_t)columnCount && IsReadable();
        }
        const uint8_t* Cell(int32_t row, int32_t column) const
        {
            return bytes->data() + dataStart + (int64_t)row * rowSize + columnOffsets->data()[column];
        }
        int32_t ReadInt(int32_t row, int32_t column) const
        {
            return view.Has(row, column) ? view.Int(row, column) : ReadIntChecked(row, column);
        }
        float ReadFloat(int32_t row, int32_t column) const
        {
            return view.Has(row, column) ? view.Float(row, column) : ReadFloatChecked(row, column);
        }
        int32_t ReadIntChecked(int32_t row, int32_t column) const;
        float ReadFloatChecked(int32_t row, int32_t column) const;
        static int32_t GetIntSlow(int32_t n, int32_t rowOrKey, int32_t column, bool byKey);
        static float GetFloatSlow(int32_t n, int32_t rowOrKey, int32_t column, bool byKey);

        // The failed check's text, or null when the file is sound.
        const char* Parse(Bytes data, StringRef path);
        void BuildKeyIndex();
        int32_t TextSlotOf(int32_t column);
        static Ref<Array<Ref<DataTableReader>>> Slots();
        static Ref<DataTableReader> Slot(int32_t n);  // IndexOutOfRangeException outside 0..511

        Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> intKeyIndex;
        Ref<System::Collections::Generic::Dictionary<StringRef, int32_t>> textKeyIndex;
        Bytes bytes;
        int32_t columnCount;
        int32_t dataStart;
        int32_t textSectionOffset;
        int32_t rowSize;
        Ref<Array<int32_t>> columnTypes;
        Ref<Array<int32_t>> columnOffsets;
        int32_t textColumnCount;
        Ref<Array<int32_t>> textColumns;
        int32_t rowCount;
        int32_t keyColumn;
        bool keyIsText;
        StringRef name;
        Ref<Array<int32_t>> columnReaders;  // kReaderWords per column (see RowView)
        RowView view = {};

        static inline Ref<Array<Ref<DataTableReader>>> tables;
        // Each slot's table's view, written with the slot: reads by row go from the slot
        // number straight to the cells (tables keeps what they point at alive).
        static inline RowView rowViews[data_table::kTableCount] = {};
    };
}
