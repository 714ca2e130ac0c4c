// The kit's lightweight database messages: cells, tables and the three requests.
#include "Platform/NetKit/Database.h"

#include <string.h>

namespace netkit
{
namespace database
{
// Turns cells, tables and requests into bit stream fields and back, with each reader taking fields
// in the order its writer put them. Names pass through WriteLimited and ReadLimited, and values
// through WriteValue and ReadValue, which table cells and update cells share. A table cell refers
// to its column by index, while an update cell carries the column name. Counts in a table are held
// against fixed maxima or the bits left before storage is sized from them. A failed read returns
// false and can leave its output partly filled.
constexpr uint32_t kTableNameMax = 32;
constexpr uint32_t kColumnNameMax = 64;
constexpr uint32_t kMaxColumns = 10000;
constexpr uint32_t kMaxRows = 100000;
constexpr uint32_t kRowHeaderBits = 64;    // id and cell count
constexpr uint32_t kCellMinimumBits = 41;  // column index, type, empty bit
// A column takes at least 16 bits of name length and 8 of type, even with an empty name.
constexpr uint32_t kColumnMinimumBits = 24;

void WriteLimited(BitStream& out, const std::string& text, uint32_t max)
{
    // A 40-byte name with a maximum of 32 goes out as its first 32 bytes, without any sign to the
    // caller; ReadLimited would refuse the full name.
    out.WriteCompressedString(text.size() > max ? text.substr(0, max) : text);
}

bool ReadLimited(BitStream& in, std::string& text, uint32_t max)
{
    uint32_t start = in.GetReadOffset();
    if (!in.ReadCompressedString(text) || text.size() > max)
    {
        // A string over the limit was read successfully and moved the position, so it is put back
        // here. The text keeps the refused string.
        in.SetReadOffset(start);
        return false;
    }
    return true;
}

void WriteValue(BitStream& out, const DatabaseCell& cell)
{
    out.WriteU8(cell.type);
    // This single bit takes the stream off its byte boundary, so a value after it is usually
    // copied bit by bit.
    out.WriteBit(cell.empty);
    if (cell.empty)
        return;
    if (cell.type == kCellNumeric)
    {
        uint64_t bits = 0;
        memcpy(&bits, &cell.number, sizeof(bits));
        out.WriteU64(bits);
    }
    else if (cell.type == kCellText)
        out.WriteCompressedString(cell.bytes);
    else
    {
        out.WriteU32((uint32_t)cell.bytes.size());
        out.WriteBytes(cell.bytes.data(), (uint32_t)cell.bytes.size());
    }
}

bool ReadValue(BitStream& in, DatabaseCell& cell)
{
    if (!in.ReadU8(cell.type) || !in.ReadBit(cell.empty))
        return false;
    // An empty cell skips the switch below, so its type is checked here.
    if (cell.empty)
        return cell.type <= kCellBinary;
    switch (cell.type)
    {
        case kCellNumeric:
        {
            uint64_t bits = 0;
            if (!in.ReadU64(bits))
                return false;
            memcpy(&cell.number, &bits, sizeof(bits));
            return true;
        }
        case kCellText:
            return in.ReadCompressedString(cell.bytes);
        case kCellBinary:
        {
            uint32_t length = 0;
            // Dividing the bits left avoids the overflow of length * 8: a length of 0x20000000
            // would give 0 in 32 bits and pass. The check comes before the resize, so the length
            // cannot ask for more memory than the message has bytes.
            if (!in.ReadU32(length) || length > in.GetNumberOfUnreadBits() / 8)
                return false;
            cell.bytes.resize(length);
            return in.ReadBytes(cell.bytes.data(), length);
        }
        default:
            return false;
    }
}

void WriteVersion(BitStream& out, const DatabaseVersion& version)
{
    // Three raw bytes without a length; ReadDatabaseRequest takes exactly three.
    out.WriteBytes(version.bytes, 3);
}
}  // namespace database

DatabaseCell DatabaseCell::Numeric(const char* column, double value)
{
    DatabaseCell cell;
    cell.column = column;
    cell.type = kCellNumeric;
    cell.empty = false;
    cell.number = value;
    return cell;
}

DatabaseCell DatabaseCell::Text(const char* column, const std::string& value)
{
    DatabaseCell cell;
    cell.column = column;
    cell.type = kCellText;
    cell.empty = false;
    cell.bytes = value;
    return cell;
}

DatabaseCell DatabaseCell::Binary(const char* column, const std::string& value)
{
    // Text and binary share the bytes member and differ by type alone, which decides the width of
    // the length on the wire.
    DatabaseCell cell = Text(column, value);
    cell.type = kCellBinary;
    return cell;
}

bool DatabaseCell::operator==(const DatabaseCell& other) const
{
    // Both number and bytes count, whatever the type, so a value left in the member the type does
    // not use makes two cells unequal. A numeric NaN is unequal even to itself.
    return column == other.column && type == other.type && empty == other.empty && number == other.number &&
           bytes == other.bytes;
}

const DatabaseCell* DatabaseRow::Find(uint32_t column) const
{
    // With duplicate column indexes the first cell wins. The pointer goes into cells and is valid
    // until that vector changes.
    for (const auto& cell : cells)
        if (cell.first == column)
            return &cell.second;
    return nullptr;
}

void WriteDatabaseCell(BitStream& out, const DatabaseCell& cell)
{
    database::WriteLimited(out, cell.column, database::kColumnNameMax);
    database::WriteValue(out, cell);
}

bool ReadDatabaseCell(BitStream& in, DatabaseCell& cell)
{
    // A failure in the value does not rewind the name already read.
    return database::ReadLimited(in, cell.column, database::kColumnNameMax) && database::ReadValue(in, cell);
}

void DatabaseTable::Write(BitStream& out) const
{
    out.WriteU32((uint32_t)columns.size());
    for (const auto& column : columns)
    {
        // Column names of a table are cut at the table-name limit of 32, not at the 64 that single
        // cells use.
        database::WriteLimited(out, column.first, database::kTableNameMax);
        out.WriteU8(column.second);
    }
    out.WriteU32((uint32_t)rows.size());
    for (const DatabaseRow& row : rows)
    {
        out.WriteU32(row.id);
        out.WriteU32((uint32_t)row.cells.size());
        for (const auto& cell : row.cells)
        {
            // The index stands in for the name, and Read takes the name from its column list.
            out.WriteU32(cell.first);
            database::WriteValue(out, cell.second);
        }
    }
}

bool DatabaseTable::Read(BitStream& in)
{
    columns.clear();
    rows.clear();
    uint32_t columnCount = 0;
    // The fixed maximum caps the count, and the bits left cap it further: with 72 bits unread, at
    // most 72 / 24 = 3 columns pass, so a short message cannot cause a large resize.
    if (!in.ReadU32(columnCount) || columnCount > database::kMaxColumns ||
        columnCount > in.GetNumberOfUnreadBits() / database::kColumnMinimumBits)
        return false;
    columns.resize(columnCount);
    for (auto& column : columns)
        if (!database::ReadLimited(in, column.first, database::kTableNameMax) || !in.ReadU8(column.second))
            return false;
    uint32_t rowCount = 0;
    if (!in.ReadU32(rowCount) || rowCount > database::kMaxRows ||
        rowCount > in.GetNumberOfUnreadBits() / database::kRowHeaderBits)
        return false;
    rows.reserve(rowCount);
    for (uint32_t r = 0; r < rowCount; ++r)
    {
        DatabaseRow row;
        uint32_t cellCount = 0;
        // With 100 bits left at most 100 / 41 = 2 cells pass.
        if (!in.ReadU32(row.id) || !in.ReadU32(cellCount) ||
            cellCount > in.GetNumberOfUnreadBits() / database::kCellMinimumBits)
            return false;
        row.cells.resize(cellCount);
        for (auto& cell : row.cells)
        {
            // The index has to be checked before it is used on columns below.
            if (!in.ReadU32(cell.first) || cell.first >= columnCount || !database::ReadValue(in, cell.second))
                return false;
            cell.second.column = columns[cell.first].first;
        }
        // A row is added once all its cells are read; if a later row fails, the earlier ones stay
        // in the table.
        rows.push_back(std::move(row));
    }
    return true;
}

void WriteDatabaseQuery(BitStream& out, const DatabaseVersion& version, const std::string& table)
{
    out.WriteU8(kIdDatabaseQuery);
    database::WriteVersion(out, version);
    database::WriteLimited(out, table, database::kTableNameMax);
    out.WriteBit(false);
    out.WriteU8(0);
    out.WriteU8(0);
    out.WriteU8(0);
}

void WriteDatabaseUpdateRow(BitStream& out, const DatabaseVersion& version, const std::string& table, uint8_t mode,
                            const uint32_t* rowId, const std::vector<DatabaseCell>& cells)
{
    out.WriteU8(kIdDatabaseUpdateRow);
    database::WriteVersion(out, version);
    database::WriteLimited(out, table, database::kTableNameMax);
    out.WriteBit(false);
    out.WriteU8(mode);
    // A null rowId sends a 0 bit and no id field.
    out.WriteBit(rowId != nullptr);
    if (rowId)
        out.WriteU32(*rowId);
    out.WriteU8((uint8_t)cells.size());
    for (const DatabaseCell& cell : cells)
        WriteDatabaseCell(out, cell);
}

void WriteDatabaseRemoveRow(BitStream& out, const std::string& table, uint32_t rowId)
{
    out.WriteU8(kIdDatabaseRemoveRow);
    database::WriteLimited(out, table, database::kTableNameMax);
    out.WriteBit(false);
    out.WriteU32(rowId);
}

bool ReadDatabaseRequest(BitStream& in, uint8_t id, DatabaseRequest& request)
{
    // Clears whatever an earlier request left, so fields this message does not carry hold their
    // defaults.
    request = DatabaseRequest();
    request.id = id;
    bool password = false;
    // Handled first because a remove request has no version bytes before the table name.
    if (id == kIdDatabaseRemoveRow)
        return database::ReadLimited(in, request.table, database::kTableNameMax) && in.ReadBit(password) && !password &&
               in.ReadU32(request.rowId);
    // A set password bit is refused, as no password field is parsed here.
    if (!in.ReadBytes(request.version.bytes, 3) || !database::ReadLimited(in, request.table, database::kTableNameMax) ||
        !in.ReadBit(password) || password)
        return false;
    if (id == kIdDatabaseQuery)
    {
        uint8_t columns = 0, filters = 0, rowIds = 0;
        // The three counts must be zero, since no column, filter or row-id lists are read after
        // them.
        return in.ReadU8(columns) && in.ReadU8(filters) && in.ReadU8(rowIds) && columns == 0 && filters == 0 && rowIds == 0;
    }
    if (id != kIdDatabaseUpdateRow)
        return false;
    uint8_t count = 0;
    // The row id is read just when its bit is set; otherwise rowId stays 0.
    if (!in.ReadU8(request.mode) || !in.ReadBit(request.hasRowId) || (request.hasRowId && !in.ReadU32(request.rowId)) ||
        !in.ReadU8(count))
        return false;
    // The count is one byte, so this makes at most 255 cells.
    request.cells.resize(count);
    for (DatabaseCell& cell : request.cells)
        if (!ReadDatabaseCell(in, cell))
            return false;
    return true;
}
}  // namespace netkit
