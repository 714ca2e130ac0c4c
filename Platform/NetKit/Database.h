#pragma once
// [SECTION] The kit's lightweight database messages: a client asks a server of ours for a
// table's rows, adds or updates a row of cells, or removes one; the server answers a query
// with the whole table. Both ends are ours: the master-server client of the legacy network
// layer speaks it, and so do the test servers.
//
// A cell: column name (compressed, at most 64 bytes); uint8 type; 1 bit empty; unless empty
// the value: numeric a 64-bit float (its bits, network byte order), text compressed
// (at most 65535 bytes), binary uint32 length and the bytes.
//
// Requests (first byte the message id, the version 3 bytes):
//   75 query:  version, table (compressed, 32), password bit (0), uint8 columns (0),
//              uint8 filters (0), uint8 row ids (0)
//   76 update: version, table, password bit (0), uint8 mode, row-id bit [uint32 row id],
//              uint8 cell count, the cells
//   77 remove: table, password bit (0), uint32 row id
// Reply 78: uint32 column count (at most 10000), each column name (compressed, 32) and uint8
// type; uint32 row count (at most 100000), each row uint32 id, uint32 cell count and per cell
// uint32 column index, uint8 type, empty bit and value. Every count and length is checked
// against the bits left before anything is made.

#include <stdint.h>

#include <string>
#include <vector>

#include "Platform/NetKit/NetKit.h"

namespace netkit
{
enum DatabaseMessageId : uint8_t
{
    kIdDatabaseQuery = 75,
    kIdDatabaseUpdateRow = 76,
    kIdDatabaseRemoveRow = 77,
    kIdDatabaseQueryReply = 78,
    kIdDatabaseUnknownTable = 79,
    kIdDatabaseIncorrectPassword = 80,
};

enum DatabaseCellType : uint8_t
{
    kCellNumeric = 0,
    kCellText = 1,
    kCellBinary = 2,
};

struct DatabaseCell
{
    std::string column;
    uint8_t type = kCellNumeric;
    bool empty = true;
    double number = 0;
    std::string bytes;  // text or binary

    static DatabaseCell Numeric(const char* column, double value);
    static DatabaseCell Text(const char* column, const std::string& value);
    static DatabaseCell Binary(const char* column, const std::string& value);
    bool operator==(const DatabaseCell& other) const;
};

struct DatabaseRow
{
    uint32_t id = 0;
    std::vector<std::pair<uint32_t, DatabaseCell>> cells;  // column index, cell
    const DatabaseCell* Find(uint32_t column) const;  // null when the row has none
};

struct DatabaseTable
{
    std::vector<std::pair<std::string, uint8_t>> columns;
    std::vector<DatabaseRow> rows;

    void Write(BitStream& out) const;
    // False (table left partly filled) when the bytes are not a table.
    bool Read(BitStream& in);
};

struct DatabaseVersion
{
    uint8_t bytes[3];
};

void WriteDatabaseCell(BitStream& out, const DatabaseCell& cell);
bool ReadDatabaseCell(BitStream& in, DatabaseCell& cell);

void WriteDatabaseQuery(BitStream& out, const DatabaseVersion& version, const std::string& table);
void WriteDatabaseUpdateRow(BitStream& out, const DatabaseVersion& version, const std::string& table, uint8_t mode,
                            const uint32_t* rowId, const std::vector<DatabaseCell>& cells);
void WriteDatabaseRemoveRow(BitStream& out, const std::string& table, uint32_t rowId);

// What a server reads of a request (the id byte already read).
struct DatabaseRequest
{
    uint8_t id = 0;
    DatabaseVersion version{};
    std::string table;
    uint8_t mode = 0;
    bool hasRowId = false;
    uint32_t rowId = 0;
    std::vector<DatabaseCell> cells;
};
bool ReadDatabaseRequest(BitStream& in, uint8_t id, DatabaseRequest& request);
}  // namespace netkit
