// The text data reader: lines with and without skipping control bytes, key-value lines,
// comma-separated records with quoted fields over several lines, the end of the data, and
// whole reads through streams that answer short reads.
#include "Game/Tests/GameTestSupport.h"

#include <unistd.h>
#include <string>
#include <vector>

#include "Game/UI/TextDataReader.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"

namespace text_data_reader_tests
{

using namespace game_test;

namespace reader_test
{
    // A memory stream that answers at most three bytes a read and may claim a longer length.
    class TrickleStream final : public System::IO::MemoryStream
    {
        QUORAX_CLASS(TrickleStream, "", "ReaderTestTrickleStream", System::IO::MemoryStream)

    public:
        // The claimed length is separate from the data: equal to its size for a plain slow stream,
        // larger for one that ends too early.
        TrickleStream(Ref<Array<uint8_t>> data, int64_t claimed) : System::IO::MemoryStream(data) { m_Claimed = claimed; }
        int32_t Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) override
        {
            // Never more than the caller asked for, and never more than three bytes, so a reader
            // has to loop and advance its offset.
            return System::IO::MemoryStream::Read(buffer, offset, count < 3 ? count : 3);
        }
        int64_t Seek(int64_t offset, System::IO::SeekOrigin origin) override
        {
            // The real seek still takes place, so the position stays right; only the answer for a
            // seek from the end is replaced by the claimed length.
            const int64_t at = System::IO::MemoryStream::Seek(offset, origin);
            return origin == System::IO::SeekOrigin::End ? m_Claimed : at;
        }

    private:
        int64_t m_Claimed;
    };
}

QUORAX_REGISTER(reader_test::TrickleStream, "GameTests.dll") {}

namespace
{
    using game::TextDataReader;

    // Copies byte for byte without a terminator, so the end of the array is the end of the data.
    // Bytes above 127, such as those of an accented letter, come through unchanged.
    Ref<Array<uint8_t>> Bytes(const std::string& text)
    {
        Ref<Array<uint8_t>> data = Array<uint8_t>::New(static_cast<int32_t>(text.size()));
        for (size_t i = 0; i < text.size(); ++i)
            data->at(static_cast<int32_t>(i)) = static_cast<uint8_t>(text[i]);
        return data;
    }
    Ref<TextDataReader> Reader(const std::string& text) { return New<TextDataReader>(Bytes(text)); }

    std::vector<std::string> Lines(const std::string& text, bool skip)
    {
        Ref<TextDataReader> reader = Reader(text);
        std::vector<std::string> lines;
        // Only null ends the loop. An empty line is a string of length 0 and is kept in the list.
        while (Ref<System::String> line = reader->ReadLine(skip))
            lines.push_back(Utf8(line));
        return lines;
    }
    using Row = std::vector<std::string>;
    std::vector<Row> Rows(const std::string& text)
    {
        Ref<TextDataReader> reader = Reader(text);
        std::vector<Row> rows;
        // The limit stops a reader that never reports its end; all cases here have far fewer than
        // 100 records.
        for (int guard = 0; guard < 100; ++guard)
        {
            Ref<TextDataReader::Fields> fields = reader->ReadCsvRow();
            if (fields.Get() == nullptr)
                break;
            Row row;
            // Goes by the list's size, because its buffer may be longer than the fields in use.
            for (int32_t i = 0; i < fields->size; ++i)
                row.push_back(Utf8(fields->buffer->at(i)));
            rows.push_back(row);
        }
        return rows;
    }

    class TextDataReaderTest : public GameTest
    {
    };

    TEST_F(TextDataReaderTest, LinesWithAndWithoutSkippingControlBytes)
    {
        // The CR ends the line, and skipping then drops the LF in front of the next one.
        EXPECT_EQ(Lines("one\r\ntwo\r\nthree", true), (std::vector<std::string>{ "one", "two", "three" }));
        // Without skipping the LF of each CR LF reads as an empty line.
        EXPECT_EQ(Lines("one\r\ntwo\r\nthree", false), (std::vector<std::string>{ "one", "", "two", "", "three" }));
        // Skipping removes the tab and the 0x01 but keeps the leading space and the two bytes of
        // the accented letter.
        EXPECT_EQ(Lines("\t\x01 caf\xC3\xA9\n", true), (std::vector<std::string>{ " caf\xC3\xA9" }));
        EXPECT_TRUE(Lines("", true).empty());
        // Skipping eats all four bytes, so there is no line at all rather than two empty ones.
        EXPECT_TRUE(Lines("\r\n\r\n", true).empty());
    }

    TEST_F(TextDataReaderTest, KeyValueLines)
    {
        Ref<TextDataReader::KeyValues> values =
            Reader("a=b=c\n=x\nk=\n# c=d\n  name = two words \nesc=one\\ntwo\na=again\nplain\n")->ReadKeyValues();
        // The three are a, name and esc. An empty key, an empty value, a line starting with # and
        // a line without an equals sign add nothing.
        EXPECT_EQ(values->get_Count(), 3);
        Ref<System::String> value;
        ASSERT_TRUE(values->TryGetValue(QUORAX_STR("a"), value));
        EXPECT_EQ(Utf8(value), "again");  // a later line replaces b=c
        ASSERT_TRUE(values->TryGetValue(QUORAX_STR("name"), value));
        EXPECT_EQ(Utf8(value), "two words");
        ASSERT_TRUE(values->TryGetValue(QUORAX_STR("esc"), value));
        // The backslash and the n in the data are two characters, which the reader turns into one
        // line feed.
        EXPECT_EQ(Utf8(value), "one\ntwo");
        EXPECT_FALSE(values->TryGetValue(QUORAX_STR("# c"), value));
        // Only the first equals sign splits the line, and the last line needs no line end.
        EXPECT_EQ(Utf8(Reader("a=b=c")->ReadKeyValues()->get_Item(QUORAX_STR("a"))), "b=c");
    }

    TEST_F(TextDataReaderTest, CommaSeparatedRecords)
    {
        // An empty list of rows means that the very first read already answers null.
        struct Case
        {
            const char* text;
            std::vector<Row> rows;
        };
        // Some results are easy to break: a comma at the end adds no empty field, a doubled quote
        // becomes one, a blank line gives no record, and a line break inside quotes belongs to the
        // field. In the case without a comma after the closing quote, the field a is stored but
        // the start stays behind the opening quote, so the next comma yields a"b.
        const Case cases[] = {
            { "1,\"a,b\",2", { { "1", "a,b", "2" } } },
            { "1,2,", { { "1", "2" } } },
            { "\"say \"\"hi\"\"\",x", { { "say \"hi\"", "x" } } },
            { "\"one\nline two\",3\n4", { { "one\nline two", "3" }, { "4" } } },
            { "a\r\n\r\nb,c\r\n", { { "a" }, { "b", "c" } } },
            { "x\\ny,z", { { "x\ny", "z" } } },
            { "\"last\"", { { "last" } } },
            // A closing quote without a comma after it keeps the field start.
            { "\"a\"b,c", { { "a", "a\"b", "c" } } },
            // A quoted field still open at the end of the data is no record.
            { "\"open,\nstill", {} },
            { "", {} },
        };
        for (const Case& c : cases)
            EXPECT_EQ(Rows(c.text), c.rows) << c.text;
    }

    TEST_F(TextDataReaderTest, EndOfDataAndNullBuffer)
    {
        Ref<TextDataReader> reader = Reader("only");
        // The last line is returned although no line end follows it; only the read after that
        // answers null.
        EXPECT_EQ(Utf8(reader->ReadLine()), "only");
        EXPECT_FALSE(reader->HasMore());
        EXPECT_EQ(reader->ReadLine().Get(), nullptr);
        EXPECT_EQ(reader->ReadCsvRow().Get(), nullptr);
        // A missing buffer behaves like data that has ended, not like an error.
        EXPECT_EQ(New<TextDataReader>(Ref<Array<uint8_t>>())->ReadCsvRow().Get(), nullptr);
        EXPECT_FALSE(New<TextDataReader>(Ref<Array<uint8_t>>())->HasMore());
        EXPECT_EQ(Reader("")->ReadCsvRow().Get(), nullptr);
    }

    TEST_F(TextDataReaderTest, WholeReadsThroughShortReads)
    {
        // The text is 790 bytes long (10 lines of 7 and 90 of 8), which takes 264 reads of at most
        // three bytes.
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += "line " + std::to_string(i) + "\n";
        Ref<Array<uint8_t>> bytes = TextDataReader::ReadWhole(New<reader_test::TrickleStream>(Bytes(text), static_cast<int64_t>(text.size())));
        ASSERT_EQ(bytes->get_Length(), static_cast<int32_t>(text.size()));
        // Comparing the contents as well catches chunks that were written at the wrong offset,
        // which the length alone would not show.
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), text);

        // A stream that ends before its length raises the file error.
        EXPECT_THROW(TextDataReader::ReadWhole(New<reader_test::TrickleStream>(Bytes("short"), int64_t{ 50 })), QuoraxExceptionWrapper);
        // Read once more to look inside the wrapper: the check above shows that an error is
        // raised, this one that it is an IOException. Five bytes arrive of the 50 claimed.
        try
        {
            TextDataReader::ReadWhole(New<reader_test::TrickleStream>(Bytes("short"), int64_t{ 50 }));
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            EXPECT_NE(As<System::IO::IOException>(w.Exception()).Get(), nullptr);
        }
    }

    TEST_F(TextDataReaderTest, FromFile)
    {
        // The process id keeps test programs that run at the same time from writing to the same
        // file.
        const std::string path = ::testing::TempDir() + "text_data_reader_" + std::to_string(getpid()) + ".txt";
        System::IO::File::WriteAllBytes(Ref<System::String>(QuoraxStringNew(path.c_str())), Bytes("k = v\n"));
        Ref<TextDataReader> reader = TextDataReader::FromFile(Ref<System::String>(QuoraxStringNew(path.c_str())));
        // The spaces around the equals sign belong to neither the key nor the value.
        EXPECT_EQ(Utf8(reader->ReadKeyValues()->get_Item(QUORAX_STR("k"))), "v");
        EXPECT_THROW(TextDataReader::FromFile(QUORAX_STR("/nonexistent/none.txt")), QuoraxExceptionWrapper);
    }
}

}  // namespace text_data_reader_tests
