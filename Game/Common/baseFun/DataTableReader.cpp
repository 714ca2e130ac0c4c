#include "Game/Common/baseFun/DataTableReader.h"
#include "Game/Common/GameText.h"

#include <string.h>

#include <string_view>

#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/Stream.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using StringRef = DataTableReader::StringRef;
    using Bytes = DataTableReader::Bytes;
    using IntIndex = System::Collections::Generic::Dictionary<int32_t, int32_t>;
    using TextIndex = System::Collections::Generic::Dictionary<StringRef, int32_t>;

    namespace
    {
        constexpr const char* kRejected = "data table rejected: ";
        constexpr const char* kNoTable = "data table not loaded: ";
        constexpr const char* kBadColumn = "data table column out of range: ";

        // A cell of type T as stored (little-endian), widened to int32.
        template<class T> int32_t LoadStored(const uint8_t* at)
        {
            T value;
            memcpy(&value, at, sizeof(T));
            return (int32_t)value;
        }

        int32_t Word(const uint8_t* bytes, int64_t at) { return LoadStored<int32_t>(bytes + at); }

        StringRef Fallback() { return QUORAX_STR("--"); }
        static_assert(std::string_view(data_table::kFallbackText) == "--" && std::string_view(data_table::kMarkerText) == "[#]",
                      "the literals here are the format's texts");
    }

    DataTableReader::DataTableReader(Bytes data, StringRef path)
    {
        if (const char* failure = Parse(data, path))
            Throw(New<System::IO::InvalidDataException>(System::String::Concat(Text(kRejected), path, Text(": "), Text(failure))));
    }

    const char* DataTableReader::Parse(Bytes data, StringRef path)
    {
        intKeyIndex = New<IntIndex>();
        textKeyIndex = New<TextIndex>();
        name = path;
        bytes = data;
        if (data.Get() == nullptr)
            return "no bytes";
        const int64_t size = data->get_Length();
        const uint8_t* b = data->data();
        if (size < data_table::kHeaderBytes)
            return "file shorter than its header";
        textSectionOffset = Word(b, 0);
        rowCount = Word(b, 4);
        columnCount = Word(b, 8);
        dataStart = Word(b, 12);
        rowSize = Word(b, 16);
        if (rowCount < 0 || columnCount < 0 || rowSize < 0 || dataStart < 0 || textSectionOffset < 0)
            return "negative count or offset";
        if (data_table::kHeaderBytes + 4 * (int64_t)columnCount > size)
            return "column codes past the end";
        columnTypes = Array<int32_t>::New(columnCount);
        columnOffsets = Array<int32_t>::New(columnCount + 1);
        columnReaders = Array<int32_t>::New(kReaderWords * columnCount);  // fits: the header bounds columnCount below 2^29 - 5
        keyColumn = 0;
        int64_t offset = 0;
        bool wordsInside = true;
        for (int32_t c = 0; c < columnCount; ++c)
        {
            int32_t code = Word(b, data_table::kHeaderBytes + 4 * (int64_t)c);
            if (code == data_table::kTextKey)
            {
                code = data_table::kText;
                keyColumn = c;
            }
            else if (code > data_table::kKeyMark)
            {
                code -= data_table::kKeyMark;
                keyColumn = c;
            }
            columnTypes->data()[c] = code;
            columnOffsets->data()[c] = (int32_t)offset;
            if (!SetColumnReader(c, offset, code))
                wordsInside = false;
            offset += code >= 1 ? code % 10 : 0;
        }
        columnOffsets->data()[columnCount] = (int32_t)offset;
        if (offset > rowSize)
            return "row size smaller than its cells";
        if (dataStart + (int64_t)rowCount * rowSize > size)
            return "rows past the end";
        if (rowCount > size)  // rows of no bytes: a count no file can back
            return "more rows than bytes";
        view = RowView{rowCount, wordsInside ? columnCount : 0, rowSize, columnReaders->data()};
        if ((int64_t)textSectionOffset + 4 > size)
            return "text section past the end";
        textColumnCount = Word(b, textSectionOffset);
        if (textColumnCount < 0)
            return "negative text column count";
        const int64_t indexEnd = textSectionOffset + 4 * (1 + (int64_t)textColumnCount + 2 * (int64_t)textColumnCount * rowCount);
        if (indexEnd > size)
            return "text index past the end";
        textColumns = Array<int32_t>::New(textColumnCount);
        for (int32_t i = 0; i < textColumnCount; ++i)
        {
            const int32_t column = Word(b, textSectionOffset + 4 * (1 + (int64_t)i));
            if (column < 0 || column >= columnCount || columnTypes->data()[column] != data_table::kText)
                return "text column number is no text column";
            textColumns->data()[i] = column;
        }
        const int64_t starts = textSectionOffset + 4 * (1 + (int64_t)textColumnCount);
        const int64_t lengths = starts + 4 * (int64_t)textColumnCount * rowCount;
        for (int64_t k = 0; k < (int64_t)textColumnCount * rowCount; ++k)
        {
            const int64_t start = Word(b, starts + 4 * k);
            const int64_t length = Word(b, lengths + 4 * k);
            if (start < 0 || length < 0 || start + length > size)
                return "text range past the end";
        }
        keyIsText = columnCount > 0 && columnTypes->data()[keyColumn] == data_table::kText;
        BuildKeyIndex();
        return nullptr;
    }

    bool DataTableReader::SetColumnReader(int32_t column, int64_t offset, int32_t code)
    {
        int32_t* reader = columnReaders->data() + kReaderWords * (int64_t)column;
        const int64_t width = code >= 1 ? code % 10 : 0;
        int32_t intMask = 0;
        int32_t floatMask = 0;
        int64_t bytes = 4;  // the word ends at the cell's end, or a 4-byte cell is the word
        switch (DecoderOf(code))
        {
            case kReadInt8:
            case kReadInt16:
            case kReadInt32: intMask = -1, bytes = width; break;
            case kReadUInt8:
            case kReadUInt16: intMask = (int32_t)((1u << (8 * width)) - 1), bytes = width; break;
            case kReadFloat32: floatMask = -1; break;
            default: bytes = width < 4 ? width : 4; break;  // read as 0: any word inside the row's reach
        }
        const int64_t word = dataStart + offset + bytes - 4;
        if (word < 0)
            return false;
        // As an integer: a table of no rows may place it past the file, where it is never read.
        const uintptr_t first = (uintptr_t)this->bytes->data() + (uintptr_t)word;
        static_assert(sizeof(first) == 2 * sizeof(int32_t), "two reader words hold the address");
        memcpy(reader, &first, sizeof(first));
        reader[2] = intMask;
        reader[3] = (intMask != 0 ? (int32_t)(32 - 8 * bytes) : 0) | (floatMask != 0 ? kFloatColumn : 0);
        return true;
    }

    int32_t DataTableReader::ReadIntChecked(int32_t row, int32_t column) const
    {
        if (!InRange(row, column))
            return 0;
        const uint8_t* cell = Cell(row, column);
        switch (DecoderOf(columnTypes->data()[column]))
        {
            case kReadInt8: return LoadStored<int8_t>(cell);
            case kReadInt16: return LoadStored<int16_t>(cell);
            case kReadInt32: return LoadStored<int32_t>(cell);
            case kReadUInt8: return LoadStored<uint8_t>(cell);
            case kReadUInt16: return LoadStored<uint16_t>(cell);
            default: return 0;
        }
    }

    float DataTableReader::ReadFloatChecked(int32_t row, int32_t column) const
    {
        if (!InRange(row, column) || columnTypes->data()[column] != data_table::kFloat32)
            return 0.0f;
        float v;
        memcpy(&v, Cell(row, column), 4);
        return v;
    }

    DataTableReader::Decoder DataTableReader::DecoderOf(int32_t code)
    {
        switch (code)
        {
            case data_table::kInt8: return kReadInt8;
            case data_table::kInt16: return kReadInt16;
            case data_table::kInt32:
            case data_table::kUInt32: return kReadInt32;  // read as int32, as stored
            case data_table::kUInt8: return kReadUInt8;
            case data_table::kUInt16: return kReadUInt16;
            case data_table::kFloat32: return kReadFloat32;
            default: return kNoNumber;
        }
    }

    void DataTableReader::BuildKeyIndex()
    {
        if (columnCount == 0)
            return;
        for (int32_t row = 0; row < rowCount; ++row)
        {
            if (keyIsText)
            {
                const StringRef key = ReadCellText(row, keyColumn);
                if (key.Get() != nullptr && !textKeyIndex->ContainsKey(key))
                    textKeyIndex->Add(key, row);
            }
            else
            {
                const int32_t key = ReadCellInt(row, keyColumn);
                if (!intKeyIndex->ContainsKey(key))
                    intKeyIndex->Add(key, row);
            }
        }
    }

    int32_t DataTableReader::TextSlotOf(int32_t column)
    {
        for (int32_t i = 0; i < textColumnCount; ++i)
            if (textColumns->data()[i] == column)
                return i;
        return -1;
    }

    StringRef DataTableReader::ReadCellText(int32_t row, int32_t column)
    {
        if (row < 0 || column < 0 || row >= rowCount || column >= columnCount)
            return nullptr;
        const int32_t slot = TextSlotOf(column);
        if (slot < 0 || !IsReadable())
            return Fallback();
        const int64_t starts = textSectionOffset + 4 * (1 + (int64_t)textColumnCount);
        const int64_t at = (int64_t)slot * rowCount + row;
        const int32_t start = Word(bytes->data(), starts + 4 * at);
        const int32_t length = Word(bytes->data(), starts + 4 * ((int64_t)textColumnCount * rowCount + at));
        const StringRef text = BaseFun::GetTextEncoding()->GetString(bytes, start, length);
        // Most texts hold no '#' at all, and so no marker.
        if (std::u16string_view(text->Chars(), (size_t)text->get_Length()).find(u'#') == std::u16string_view::npos)
            return text;
        const StringRef marker = QUORAX_STR("[#]");
        return text->IndexOf(marker, System::StringComparison::Ordinal) < 0 ? text : text->Replace(marker, StringRef());
    }

    int32_t DataTableReader::FindRowByKey(int32_t key)
    {
        int32_t row = -1;
        return intKeyIndex.Get() != nullptr && intKeyIndex->TryGetValue(key, row) ? row : -1;
    }

    int32_t DataTableReader::FindRowByTextKey(StringRef key)
    {
        int32_t row = -1;
        return key.Get() != nullptr && textKeyIndex.Get() != nullptr && textKeyIndex->TryGetValue(key, row) ? row : -1;
    }

    // [SECTION] The slots
    Ref<Array<Ref<DataTableReader>>> DataTableReader::Slots()
    {
        if (tables.Get() == nullptr)
            tables = Array<Ref<DataTableReader>>::New(data_table::kTableCount);
        return tables;
    }

    Ref<DataTableReader> DataTableReader::Slot(int32_t n) { return Slots()->at(n); }

    Ref<DataTableReader> DataTableReader::GetTable(int32_t n) { return Slot(n); }

    void DataTableReader::Load(bool force, StringRef folder, int32_t n)
    {
        if (Slot(n).Get() != nullptr && !force)
            return;
        const StringRef path = System::String::Concat(folder, Text(data_table::kSeparator), System::ToString(n), Text(data_table::kSuffix));
        const Ref<LoadResult> result = BaseFun::LoadFile(path, 0);
        if (result.Get() == nullptr || result->bytes.Get() == nullptr)
            return;
        Ref<DataTableReader> table = New<DataTableReader>();
        if (const char* failure = table->Parse(result->bytes, path))
        {
            MorvaEngine::Debug::LogError(System::String::Concat(Text(kRejected), path, Text(": "), Text(failure)));
            return;
        }
        Slots()->at(n) = table;
        rowViews[n] = table->view;
    }

    void DataTableReader::LoadRange(int32_t count, StringRef folder)
    {
        for (int32_t n = 0; n < count; ++n)
            Load(false, folder, n);
    }

    void DataTableReader::LoadList(StringRef folder, StringRef list)
    {
        Ref<Array<StringRef>> entries = list->Split(u'_');
        for (int32_t i = 0; i < entries->get_Length(); ++i)
        {
            Ref<Array<StringRef>> fields = entries->at(i)->Split(u'|');
            const int32_t n = System::Parse<int32_t>(fields->at(0));
            const bool force = Slot(n).Get() == nullptr || fields->get_Length() == 1;
            Load(force, folder, n);
        }
    }

    int32_t DataTableReader::GetRowCount(int32_t n)
    {
        const Ref<DataTableReader> table = Slot(n);
        if (table.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(System::String::Concat(Text(kNoTable), System::ToString(n)));
            return 0;
        }
        return table->rowCount;
    }

    int32_t DataTableReader::GetColumnType(int32_t n, int32_t column)
    {
        const Ref<DataTableReader> table = Slot(n);
        if (table.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(System::String::Concat(Text(kNoTable), System::ToString(n)));
            return 0;
        }
        if (column < 0 || column >= table->columnCount)
        {
            MorvaEngine::Debug::LogError(System::String::Concat(Text(kBadColumn), System::ToString(n), Text(" "), System::ToString(column)));
            return 0;
        }
        return table->columnTypes->data()[column];
    }

    namespace
    {
        // The cell of a getter, or the row itself for column -1.
        int32_t CellOf(const Ref<DataTableReader>& t, int32_t row, int32_t column, int32_t*)
        {
            return column == -1 ? row : t->ReadCellInt(row, column);
        }
        float CellOf(const Ref<DataTableReader>& t, int32_t row, int32_t column, float*)
        {
            return column == -1 ? (float)row : t->ReadCellFloat(row, column);
        }
        StringRef CellOf(const Ref<DataTableReader>& t, int32_t row, int32_t column, StringRef*)
        {
            return column == -1 ? System::ToString(row) : t->ReadCellText(row, column);
        }

        // R for table n: empty for an empty slot; by key, missing for an absent key.
        template<class R, class Find>
        R Get(int32_t n, int32_t row, int32_t column, bool byKey, R empty, R missing, Find find)
        {
            const Ref<DataTableReader> table = DataTableReader::GetTable(n);
            if (table.Get() == nullptr)
                return empty;
            if (byKey && (row = find(table)) < 0)
                return missing;
            return CellOf(table, row, column, (R*)nullptr);
        }
    }

    int32_t DataTableReader::GetIntSlow(int32_t n, int32_t rowOrKey, int32_t column, bool byKey)
    {
        return Get<int32_t>(n, rowOrKey, column, byKey, 0, -1, [&](const Ref<DataTableReader>& t) { return t->FindRowByKey(rowOrKey); });
    }

    float DataTableReader::GetFloatSlow(int32_t n, int32_t rowOrKey, int32_t column, bool byKey)
    {
        return Get<float>(n, rowOrKey, column, byKey, 0.0f, -1.0f, [&](const Ref<DataTableReader>& t) { return t->FindRowByKey(rowOrKey); });
    }

    StringRef DataTableReader::GetText(int32_t n, int32_t rowOrKey, int32_t column, bool byKey)
    {
        return Get<StringRef>(n, rowOrKey, column, byKey, StringRef(), Fallback(), [&](const Ref<DataTableReader>& t) { return t->FindRowByKey(rowOrKey); });
    }

    // The by-name forms read row 0 unless byKey.
    int32_t DataTableReader::GetIntByName(int32_t n, StringRef key, int32_t column, bool byKey)
    {
        return Get<int32_t>(n, 0, column, byKey, 0, -1, [&](const Ref<DataTableReader>& t) { return t->FindRowByTextKey(key); });
    }

    float DataTableReader::GetFloatByName(int32_t n, StringRef key, int32_t column, bool byKey)
    {
        return Get<float>(n, 0, column, byKey, 0.0f, -1.0f, [&](const Ref<DataTableReader>& t) { return t->FindRowByTextKey(key); });
    }

    StringRef DataTableReader::GetTextByName(int32_t n, StringRef key, int32_t column, bool byKey)
    {
        return Get<StringRef>(n, 0, column, byKey, StringRef(), Fallback(), [&](const Ref<DataTableReader>& t) { return t->FindRowByTextKey(key); });
    }
}

QUORAX_REGISTER(game::DataTableReader, game::kBaseFunImage)
{
    QUORAX_FIELD(intKeyIndex, QUORAX_PRIVATE);
    QUORAX_FIELD(textKeyIndex, QUORAX_PRIVATE);
    QUORAX_FIELD(bytes, QUORAX_PRIVATE);
    QUORAX_FIELD(columnCount, QUORAX_PRIVATE);
    QUORAX_FIELD(dataStart, QUORAX_PRIVATE);
    QUORAX_FIELD(textSectionOffset, QUORAX_PRIVATE);
    QUORAX_FIELD(rowSize, QUORAX_PRIVATE);
    QUORAX_FIELD(columnTypes, QUORAX_PRIVATE);
    QUORAX_FIELD(columnOffsets, QUORAX_PRIVATE);
    QUORAX_FIELD(textColumnCount, QUORAX_PRIVATE);
    QUORAX_FIELD(textColumns, QUORAX_PRIVATE);
    QUORAX_FIELD(rowCount, QUORAX_PRIVATE);
    QUORAX_FIELD(keyColumn, QUORAX_PRIVATE);
    QUORAX_FIELD(keyIsText, QUORAX_PRIVATE);
    QUORAX_FIELD(name, QUORAX_PRIVATE);
    QUORAX_FIELD(columnReaders, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<Array<uint8_t>>, Ref<System::String>);
    QUORAX_METHOD(Load);
    QUORAX_METHOD(LoadRange);
    QUORAX_METHOD(LoadList);
    QUORAX_METHOD(GetRowCount);
    QUORAX_METHOD(GetColumnType);
    QUORAX_METHOD(GetInt);
    QUORAX_METHOD(GetFloat);
    QUORAX_METHOD(GetText);
    QUORAX_METHOD(GetIntByName);
    QUORAX_METHOD(GetFloatByName);
    QUORAX_METHOD(GetTextByName);
    QUORAX_METHOD(IsReadable);
    QUORAX_METHOD(ReadCellInt);
    QUORAX_METHOD(ReadCellFloat);
    QUORAX_METHOD(ReadCellText);
    QUORAX_METHOD(FindRowByKey);
    QUORAX_METHOD(FindRowByTextKey);
}
