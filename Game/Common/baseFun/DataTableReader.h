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
//   - Reads by row run inline: the slot, the row and column test and the cell's decoder
//     (chosen per column at parse time; the parse checks bound every cell, so no other
//     range test is needed). Every other case goes to the out-of-line path.
//   See DataTableFormat.h for the fixed texts.

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/DataTableFormat.h"
#include "Game/GameImages.h"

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
            const DataTableReader* table = LoadedSlot(n);
            if (table != nullptr && !byKey && column >= 0)
                return table->ReadInt(rowOrKey, column);
            return GetIntSlow(n, rowOrKey, column, byKey);
        }
        static float GetFloat(int32_t n, int32_t rowOrKey, int32_t column, bool byKey)
        {
            const DataTableReader* table = LoadedSlot(n);
            if (table != nullptr && !byKey && column >= 0)
                return table->ReadFloat(rowOrKey, column);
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

        // The loaded table of slot n, or null for an empty slot, a number outside 0..511 or
        // slots not made yet (the out-of-line path then answers or raises).
        static const DataTableReader* LoadedSlot(int32_t n)
        {
            if ((uint32_t)n >= (uint32_t)data_table::kTableCount || tables.Get() == nullptr)
                return nullptr;
            return tables->data()[n].Get();
        }
        bool InRange(int32_t row, int32_t column) const
        {
            return (uint32_t)row < (uint32_t)rowCount && (uint32_t)column < (uint32_t)columnCount && IsReadable();
        }
        const uint8_t* Cell(int32_t row, int32_t column) const { return cells + (int64_t)row * rowSize + cellOffsets[column]; }
        int32_t ReadInt(int32_t row, int32_t column) const
        {
            if (!InRange(row, column))
                return 0;
            const uint8_t* cell = Cell(row, column);
            switch (cellDecoders[column])
            {
                case kReadInt8: return (int8_t)cell[0];
                case kReadInt16:
                {
                    int16_t v;
                    memcpy(&v, cell, 2);
                    return v;
                }
                case kReadInt32:
                {
                    int32_t v;
                    memcpy(&v, cell, 4);
                    return v;
                }
                case kReadUInt8: return cell[0];
                case kReadUInt16:
                {
                    uint16_t v;
                    memcpy(&v, cell, 2);
                    return v;
                }
                default: return 0;
            }
        }
        float ReadFloat(int32_t row, int32_t column) const
        {
            if (!InRange(row, column) || cellDecoders[column] != kReadFloat32)
                return 0.0f;
            float v;
            memcpy(&v, Cell(row, column), 4);
            return v;
        }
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
        Ref<Array<uint8_t>> columnDecoders;
        // Raw views of bytes (from dataStart), columnOffsets and columnDecoders, which keep
        // them alive; the collector does not move objects.
        const uint8_t* cells;
        const int32_t* cellOffsets;
        const uint8_t* cellDecoders;

        static inline Ref<Array<Ref<DataTableReader>>> tables;
    };
}
