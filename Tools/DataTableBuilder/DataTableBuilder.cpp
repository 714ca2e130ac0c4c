/*
 * Turns a table of typed cells into the bytes of one data-table file and writes them to disk.
 * BuildDataTable fixes the column offsets and section starts first, then converts the text cells,
 * because the file's size depends on their converted lengths. Only then does it allocate one
 * zeroed buffer and fill it by absolute position. WriteDataTable saves that buffer under a path
 * the caller supplies, for which DataTablePath gives the naming rule. Nothing is kept between
 * calls.
 */
#include "Tools/DataTableBuilder/DataTableBuilder.h"

#include <iconv.h>
#include <stdio.h>
#include <string.h>

namespace data_table_builder
{
    namespace
    {
        // memcpy because the position need not be a multiple of 4: the text section starts
        // wherever the rows end. The caller must leave 4 bytes of room at it.
        void PutWord(std::vector<uint8_t>& out, size_t at, int32_t value) { memcpy(out.data() + at, &value, 4); }

        // The last decimal digit of a code is its width in bytes, so a code of 14 would take 4.
        // Codes below 1 take no room in the row.
        int32_t CellBytes(int32_t code) { return code >= 1 ? code % 10 : 0; }

        int64_t IntegerOf(const Cell& cell)
        {
            if (const int64_t* i = std::get_if<int64_t>(&cell))
                return *i;
            // The cast cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
            if (const double* d = std::get_if<double>(&cell))
                return (int64_t)*d;
            return 0;
        }
    }

    std::string ToCodePage936(const std::string& utf8)
    {
        iconv_t converter = iconv_open("GBK", "UTF-8");
        if (converter == (iconv_t)-1)
            return utf8;
        // GBK needs at most 2 bytes for a character and UTF-8 at least 1, so twice the input is
        // enough room.
        std::string out(utf8.size() * 2 + 4, '\0');
        char* in = const_cast<char*>(utf8.data());
        size_t inLeft = utf8.size();
        char* to = out.data();
        size_t outLeft = out.size();
        // iconv stops at a character it cannot convert with the pointers moved up to it, so the
        // loop replaces that character and resumes behind it.
        while (inLeft > 0 && iconv(converter, &in, &inLeft, &to, &outLeft) == (size_t)-1)
        {
            // A character without a GBK form becomes '?'.
            if (outLeft == 0)
                break;
            *to++ = '?';
            --outLeft;
            ++in;
            --inLeft;
            // Skips the continuation bytes (10xxxxxx), so a character of four bytes gives one '?'
            // and not four.
            while (inLeft > 0 && ((unsigned char)*in & 0xC0) == 0x80)
                ++in, --inLeft;
        }
        iconv_close(converter);
        out.resize(out.size() - outLeft);
        return out;
    }

    std::vector<uint8_t> BuildDataTable(const DataTable& table)
    {
        const int32_t columns = (int32_t)table.columns.size();
        const int32_t rows = (int32_t)table.rows.size();
        std::vector<int32_t> offsets(columns + 1, 0);
        std::vector<int32_t> textColumns;
        int32_t keyColumn = -1;
        for (int32_t c = 0; c < columns; ++c)
        {
            // Running sum with one extra entry: widths 4, 0 and 4 give 0, 4, 4, 8, and the last is
            // the row size.
            offsets[c + 1] = offsets[c] + CellBytes(table.columns[c].code);
            if (table.columns[c].code == data_table::kText)
                textColumns.push_back(c);
            if (table.columns[c].key)
                keyColumn = c;
        }
        const int32_t rowSize = offsets[columns];
        const int32_t dataStart = data_table::kHeaderBytes + 4 * columns;
        const int32_t textOffset = dataStart + rows * rowSize;
        const int32_t n = (int32_t)textColumns.size();
        // The text index is a count, n column numbers, then a start and a length per text cell.
        // Two text columns and three rows make 1 + 2 + 12 = 15 words, or 60 bytes.
        const int32_t textBytesStart = textOffset + 4 * (1 + n + 2 * n * rows);

        std::vector<std::string> texts;  // slot-major, as the index
        for (int32_t slot = 0; slot < n; ++slot)
            for (int32_t r = 0; r < rows; ++r)
            {
                const std::vector<Cell>& row = table.rows[r];
                const int32_t c = textColumns[slot];
                const std::string* text = c < (int32_t)row.size() ? std::get_if<std::string>(&row[c]) : nullptr;
                texts.push_back(text != nullptr ? ToCodePage936(*text) : std::string());
            }
        size_t total = (size_t)textBytesStart;
        for (const std::string& t : texts)
            total += t.size();

        std::vector<uint8_t> out(total, 0);
        PutWord(out, 0, textOffset);
        PutWord(out, 4, rows);
        PutWord(out, 8, columns);
        PutWord(out, 12, dataStart);
        PutWord(out, 16, rowSize);
        for (int32_t c = 0; c < columns; ++c)
        {
            int32_t code = table.columns[c].code;
            // The key mark goes only into the stored code; widths and cell kinds are still taken
            // from the unmarked one. If several columns are marked, the last is the key.
            if (c == keyColumn)
                code = code == data_table::kText ? data_table::kTextKey : code + data_table::kKeyMark;
            PutWord(out, (size_t)data_table::kHeaderBytes + 4 * (size_t)c, code);
        }
        for (int32_t r = 0; r < rows; ++r)
        {
            const std::vector<Cell>& row = table.rows[r];
            for (int32_t c = 0; c < columns; ++c)
            {
                const int32_t code = table.columns[c].code;
                uint8_t* cell = out.data() + dataStart + (size_t)r * rowSize + offsets[c];
                const Cell value = c < (int32_t)row.size() ? row[c] : Cell(int64_t(0));
                if (code == data_table::kFloat32)
                {
                    const double* d = std::get_if<double>(&value);
                    // An integer cell in a float column is converted, so 7 is stored as 7.0.
                    const float f = d != nullptr ? (float)*d : (float)IntegerOf(value);
                    memcpy(cell, &f, 4);
                }
                else if (code >= 1)
                {
                    // Keeps the low 32 bits, of which the column's width is then copied: 70000 in
                    // a 2-byte column is stored as 4464.
                    const uint32_t bits = (uint32_t)IntegerOf(value);
                    memcpy(cell, &bits, (size_t)CellBytes(code));  // little-endian: the low bytes
                }
            }
        }
        PutWord(out, (size_t)textOffset, n);
        for (int32_t slot = 0; slot < n; ++slot)
            PutWord(out, (size_t)textOffset + 4 * (1 + (size_t)slot), textColumns[slot]);
        size_t at = (size_t)textBytesStart;
        const size_t starts = (size_t)textOffset + 4 * (1 + (size_t)n);
        const size_t lengths = starts + 4 * (size_t)n * rows;
        for (size_t k = 0; k < texts.size(); ++k)
        {
            // Starts count from the beginning of the file. Texts have no terminator, so a reader
            // needs the length; an empty text has length 0.
            PutWord(out, starts + 4 * k, (int32_t)at);
            PutWord(out, lengths + 4 * k, (int32_t)texts[k].size());
            memcpy(out.data() + at, texts[k].data(), texts[k].size());
            at += texts[k].size();
        }
        return out;
    }

    bool WriteDataTable(const std::string& path, const DataTable& table)
    {
        const std::vector<uint8_t> bytes = BuildDataTable(table);
        FILE* file = fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose comes first so that the file is closed even after a short write, and because
        // buffered bytes may fail only when flushed here.
        return fclose(file) == 0 && written;
    }

    std::string DataTablePath(const std::string& folder, int32_t n)
    {
        return folder + data_table::kSeparator + std::to_string(n) + data_table::kSuffix;
    }
}
