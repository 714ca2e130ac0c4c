/*
 * Reads text held whole in a byte array, which comes from the caller, a text asset or a file. One
 * forward position is shared by the line, key-value and CSV readers, so each call goes on where
 * the last one stopped. ReadLine cuts and decodes a single line, and the other two are built on
 * it: ReadKeyValues uses up the rest of the data, while ReadCsvRow takes one row per call. CSV
 * rows come back in a single list shared by all readers, so a caller must use or copy a row before
 * anyone reads the next.
 */
#include "Game/UI/TextDataReader.h"
#include "Game/Common/GameText.h"

#include "Game/Common/DeploymentTexts.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/File.h"

namespace game
{
    // Runs through TypeInit, which the constructors, FromFile and ReadCsvRow call first, so the
    // shared list exists before a row is read.
    void TextDataReader::StaticConstructor() { rowFields = New<Fields>(); }

    // A null array is accepted: HasMore is then false and ReadCsvRow returns null. ReadLine needs
    // an array.
    TextDataReader::TextDataReader(Ref<Array<uint8_t>> data)
    {
        TypeInit<TextDataReader>();
        bytes = data;
    }

    TextDataReader::TextDataReader(Ref<MorvaEngine::TextAsset> asset)
    {
        TypeInit<TextDataReader>();
        bytes = asset->get_bytes();
    }

    Ref<TextDataReader> TextDataReader::FromFile(Ref<System::String> path)
    {
        TypeInit<TextDataReader>();
        Ref<System::IO::FileStream> file = New<System::IO::FileStream>(path, System::IO::FileMode::Open, System::IO::FileAccess::Read);
        Ref<Array<uint8_t>> data;
        // The file is closed on both paths, and the bare throw passes the original exception on.
        try
        {
            data = ReadWhole(file);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            file->Dispose();
            throw;
        }
        file->Dispose();
        return New<TextDataReader>(data);
    }

    // The stream must be seekable, as its length is found by going to its end. An empty stream
    // gives an empty array without a read.
    Ref<Array<uint8_t>> TextDataReader::ReadWhole(Ref<System::IO::Stream> stream)
    {
        const int64_t length = stream->Seek(0, System::IO::SeekOrigin::End);
        // Array lengths are 32-bit, so a greater length would be cut by the cast below.
        if (length > INT32_MAX)
            Throw(New<System::IO::IOException>(QUORAX_STR("The file is too long to read whole.")));
        Ref<Array<uint8_t>> data = Array<uint8_t>::New(static_cast<int32_t>(length));
        stream->Seek(0, System::IO::SeekOrigin::Begin);
        int32_t done = 0;
        while (done < data->get_Length())
        {
            // Read may return less than was asked for: 10 bytes may come as 6 and then 4. A result
            // of 0 has to throw, or the loop would never end.
            const int32_t read = stream->Read(data, done, data->get_Length() - done);
            if (read <= 0)
                Throw(New<System::IO::IOException>(QUORAX_STR("The file ended before its length was read.")));
            done += read;
        }
        return data;
    }

    // True does not promise a line: if just control bytes remain, ReadLine(true) skips them and
    // returns null, which is why callers check for that too.
    bool TextDataReader::HasMore() { return bytes.Get() != nullptr && position < bytes->get_Length(); }

    // Start and count are in bytes, not characters. Cutting at bytes 10 and 13 cannot split a
    // character, since multi-byte UTF-8 uses bytes from 128 up.
    Ref<System::String> TextDataReader::Decode(Ref<Array<uint8_t>> data, int32_t start, int32_t count)
    {
        return System::Text::Encoding::get_UTF8()->GetString(data, start, count);
    }

    // Either CR or LF ends a line. After "a" in "a\r\nb" the position is on the LF: with
    // skipControl the next line is "b", without it an empty one. Skipping covers bytes 0 to 31, so
    // blank lines and leading tabs go but spaces stay.
    Ref<System::String> TextDataReader::ReadLine(bool skipControl)
    {
        const int32_t length = bytes->get_Length();
        if (skipControl)
            while (position < length && bytes->at(position) <= 31)
                ++position;
        if (position >= length)
        {
            // After a last line without a line end the position is one past the length: "ab"
            // leaves 3. This brings it back to 2.
            position = length;
            return nullptr;
        }
        int32_t end = position;
        while (end < length && bytes->at(end) != 10 && bytes->at(end) != 13)
            ++end;
        Ref<System::String> line = Decode(bytes, position, end - position);
        position = end + 1;
        return line;
    }

    Ref<TextDataReader::KeyValues> TextDataReader::ReadKeyValues()
    {
        Ref<KeyValues> values = New<KeyValues>();
        Ref<System::String> comment = Text(deployment::kCommentMarker);
        Ref<System::String> escape = Text(deployment::kEscapeText);
        Ref<System::String> escaped = Text(deployment::kEscapedText);
        Ref<Array<char16_t>> equals = Array<char16_t>::New(1);
        equals->at(0) = u'=';
        while (HasMore())
        {
            Ref<System::String> line = ReadLine(true);
            if (line.Get() == nullptr)
                break;
            if (line->StartsWith(comment, System::StringComparison::Ordinal))
                continue;
            // Splits at the first equals sign, so "a=b=c" gives "a" and "b=c". "a=" leaves a
            // single part and is skipped.
            Ref<Array<Ref<System::String>>> parts = line->Split(equals, 2, System::StringSplitOptions::RemoveEmptyEntries);
            if (parts->get_Length() != 2)
                continue;
            // A repeated key replaces the earlier value. Trimming comes before the escapes are
            // replaced, so white space that a replacement brings in is kept.
            values->set_Item(parts->at(0)->Trim(), parts->at(1)->Trim()->Replace(escape, escaped));
        }
        return values;
    }

    Ref<TextDataReader::Fields> TextDataReader::ReadCsvRow()
    {
        TypeInit<TextDataReader>();
        Ref<Fields> fields = rowFields;
        fields->Clear();
        if (bytes.Get() == nullptr)
            return nullptr;
        Ref<System::String> escape = Text(deployment::kEscapeText);
        Ref<System::String> escaped = Text(deployment::kEscapedText);
        Ref<System::String> doubled = Text(deployment::kDoubledQuote);
        Ref<System::String> quote = Text(deployment::kQuote);
        bool quoted = false;
        Ref<System::String> text;
        int32_t start = 0;
        int32_t scan = 0;
        while (position < bytes->get_Length())
        {
            // Control bytes are skipped between rows but kept inside an open quote, where they
            // belong to the field.
            Ref<System::String> line = ReadLine(!quoted);
            if (line.Get() == nullptr)
                break;
            line = line->Replace(escape, escaped);
            if (quoted)
            {
                text = System::String::Concat(text, escaped, line);
                // Scanning resumes at the start of the open field. After x,"ab the field x is
                // already stored and start is 3; scanning the joined text from 0 would add x
                // again.
                scan = start;
            }
            else
            {
                text = line;
                start = 0;
                scan = 0;
            }
            const int32_t n = text->get_Length();
            for (int32_t i = scan; i < n; ++i)
            {
                const char16_t c = text->get_Chars(i);
                if (c == u'"')
                {
                    if (!quoted)
                    {
                        start = i + 1;
                        quoted = true;
                    }
                    else if (i == n - 1)
                    {
                        // A quote at the very end of the text closes both the field and the row.
                        // Doubled quotes, which the scan passes in pairs, are reduced as the field
                        // is stored.
                        fields->Add(text->Substring(start, i - start)->Replace(doubled, quote));
                        return fields;
                    }
                    else if (text->get_Chars(i + 1) == u'"')
                        ++i;
                    else
                    {
                        // Without a comma after the closing quote the field start stays put.
                        fields->Add(text->Substring(start, i - start)->Replace(doubled, quote));
                        quoted = false;
                        // The comma is consumed here: in "a",b the quote is at 2 and the comma at
                        // 3, so start becomes 4. Left to the branch below, it would store the
                        // field a second time.
                        if (text->get_Chars(i + 1) == u',')
                        {
                            ++i;
                            start = i + 1;
                        }
                    }
                }
                else if (c == u',' && !quoted)
                {
                    fields->Add(text->Substring(start, i - start));
                    start = i + 1;
                }
            }
            // Nothing is left after the last comma, so "a," gives one field and no empty second
            // one.
            if (start >= n)
                return fields;
            if (quoted)
                continue;
            fields->Add(text->Substring(start));
            return fields;
        }
        // Also reached when the data ends inside an open quote; the fields gathered so far are
        // then not returned.
        return nullptr;
    }
}

QUORAX_REGISTER(game::TextDataReader, game::kGameImage)
{
    QUORAX_FIELD(bytes);
    QUORAX_FIELD(position);
    QUORAX_FIELD(rowFields);
    QUORAX_CONSTRUCTOR(Ref<Array<uint8_t>>);
    QUORAX_CONSTRUCTOR(Ref<MorvaEngine::TextAsset>);
    QUORAX_METHOD(FromFile);
    QUORAX_METHOD(HasMore);
    QUORAX_METHOD(Decode);
    QUORAX_OVERLOAD(ReadLine, Ref<System::String>());
    QUORAX_OVERLOAD(ReadLine, Ref<System::String>(bool));
    QUORAX_METHOD(ReadKeyValues);
    QUORAX_METHOD(ReadCsvRow);
}
