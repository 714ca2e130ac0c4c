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
//   See DataTableFormat.h for the fixed texts.

#include "Game/GameImages.h"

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
        static int32_t GetInt(int32_t n, int32_t rowOrKey, int32_t column, bool byKey);
        static float GetFloat(int32_t n, int32_t rowOrKey, int32_t column, bool byKey);
        static StringRef GetText(int32_t n, int32_t rowOrKey, int32_t column, bool byKey);
        static int32_t GetIntByName(int32_t n, StringRef key, int32_t column, bool byKey);
        static float GetFloatByName(int32_t n, StringRef key, int32_t column, bool byKey);
        static StringRef GetTextByName(int32_t n, StringRef key, int32_t column, bool byKey);
        static bool IsReadable();

        // [SECTION] One table
        int32_t ReadCellInt(int32_t row, int32_t column);
        float ReadCellFloat(int32_t row, int32_t column);
        StringRef ReadCellText(int32_t row, int32_t column);
        int32_t FindRowByKey(int32_t key);
        int32_t FindRowByTextKey(StringRef key);
        int32_t get_RowCount() { return rowCount; }
        int32_t get_ColumnCount() { return columnCount; }

    private:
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

        static inline Ref<Array<Ref<DataTableReader>>> tables;
    };
}
