#pragma once
// [SECTION] TextDataReader: walks a byte buffer of UTF-8 text line by line and reads key-value
// lines into a dictionary and comma-separated records (quoted fields, doubled quotes, fields
// running over several lines) into a shared field list. Main thread only: every ReadCsvRow
// refills the one static rowFields.
//   auto reader = TextDataReader::FromFile(path);
//   while (auto row = reader->ReadCsvRow()) Use(row->buffer, row->size);

#include "Game/Common/GrowableList.h"
#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace MorvaEngine
{
    class TextAsset;
}
namespace System::IO
{
    class Stream;
}

namespace game
{
    class TextDataReader final : public System::Object
    {
        QUORAX_CLASS(TextDataReader, "", "TextDataReader", System::Object)
        QUORAX_CCTOR(TextDataReader)

    public:
        using Fields = GrowableList<Ref<System::String>>;
        using KeyValues = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<System::String>>;

        explicit TextDataReader(Ref<Array<uint8_t>> data);
        explicit TextDataReader(Ref<MorvaEngine::TextAsset> asset);
        // The whole file; a missing file raises the file error, one that ends before its
        // length is read raises IOException.
        static Ref<TextDataReader> FromFile(Ref<System::String> path);
        // Every byte of the stream from its start: reads until its length is read, since one
        // read may answer fewer bytes than asked.
        static Ref<Array<uint8_t>> ReadWhole(Ref<System::IO::Stream> stream);

        bool HasMore();
        static Ref<System::String> Decode(Ref<Array<uint8_t>> data, int32_t start, int32_t count);
        Ref<System::String> ReadLine() { return ReadLine(true); }
        Ref<System::String> ReadLine(bool skipControl);
        Ref<KeyValues> ReadKeyValues();
        // rowFields filled with the next record's fields; null at the end of the data.
        Ref<Fields> ReadCsvRow();

        Ref<Array<uint8_t>> bytes;
        int32_t position;
        static inline Ref<Fields> rowFields;
    };
}
