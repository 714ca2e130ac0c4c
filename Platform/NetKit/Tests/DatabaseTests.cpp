// The kit's database messages: requests and tables read back as written, and counts or
// lengths the bytes cannot hold refused.
#include "Platform/NetKit/Database.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace database_tests
{
netkit::DatabaseTable SampleTable()
{
    netkit::DatabaseTable table;
    table.columns = {{"name", netkit::kCellText}, {"port", netkit::kCellNumeric}, {"blob", netkit::kCellBinary}};
    netkit::DatabaseRow row;
    row.id = 3;
    row.cells = {{0, netkit::DatabaseCell::Text("", "host")}, {1, netkit::DatabaseCell::Numeric("", 25000.5)},
                 {2, netkit::DatabaseCell::Binary("", std::string("\0\1\2", 3))}};
    table.rows.push_back(row);
    netkit::DatabaseRow empty;
    empty.id = 4;
    netkit::DatabaseCell none;
    none.type = netkit::kCellText;
    empty.cells = {{0, none}};
    table.rows.push_back(empty);
    return table;
}

TEST(NetKitDatabase, RequestsAndTablesReadBackAsWritten)
{
    netkit::DatabaseVersion version{{2, 0, 0}};
    std::vector<netkit::DatabaseCell> cells = {netkit::DatabaseCell::Numeric("NAT", 1),
                                               netkit::DatabaseCell::Text("Game name", "Game"),
                                               netkit::DatabaseCell::Binary("IP address", std::string(16, '\0'))};
    uint32_t row = 77;
    netkit::BitStream update;
    netkit::WriteDatabaseUpdateRow(update, version, "type", 1, &row, cells);
    uint8_t id = 0;
    ASSERT_TRUE(update.ReadU8(id));
    netkit::DatabaseRequest request;
    ASSERT_TRUE(netkit::ReadDatabaseRequest(update, id, request));
    EXPECT_EQ(netkit::kIdDatabaseUpdateRow, request.id);
    EXPECT_EQ("type", request.table);
    EXPECT_TRUE(request.hasRowId);
    EXPECT_EQ(77u, request.rowId);
    EXPECT_EQ(cells, request.cells);

    netkit::BitStream remove;
    netkit::WriteDatabaseRemoveRow(remove, "type", 5);
    ASSERT_TRUE(remove.ReadU8(id));
    ASSERT_TRUE(netkit::ReadDatabaseRequest(remove, id, request));
    EXPECT_EQ(5u, request.rowId);

    netkit::BitStream written;
    SampleTable().Write(written);
    netkit::DatabaseTable read;
    ASSERT_TRUE(read.Read(written));
    ASSERT_EQ(2u, read.rows.size());
    EXPECT_EQ("host", read.rows[0].Find(0)->bytes);
    EXPECT_EQ(25000.5, read.rows[0].Find(1)->number);
    EXPECT_EQ(std::string("\0\1\2", 3), read.rows[0].Find(2)->bytes);
    EXPECT_TRUE(read.rows[1].Find(0)->empty);
    EXPECT_EQ(nullptr, read.rows[1].Find(1));
}

// A table whose counts or lengths are patched: each must fail before anything that size is made.
TEST(NetKitDatabase, CountsAndLengthsBeyondTheBytesAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(netkit::BitStream&)> write;
    };
    const Case cases[] = {
        {"column count", [](netkit::BitStream& s) { s.WriteU32(9999); }},
        {"too many columns", [](netkit::BitStream& s) { s.WriteU32(10001); }},
        {"row count", [](netkit::BitStream& s) { s.WriteU32(0); s.WriteU32(100000); }},
        {"cell count", [](netkit::BitStream& s) { s.WriteU32(0); s.WriteU32(1); s.WriteU32(1); s.WriteU32(0xFFFFFFFFu); }},
        {"binary length",
         [](netkit::BitStream& s) {
             s.WriteU32(1);
             s.WriteCompressedString("b");
             s.WriteU8(netkit::kCellBinary);
             s.WriteU32(1);
             s.WriteU32(1);
             s.WriteU32(1);
             s.WriteU32(0);
             s.WriteU8(netkit::kCellBinary);
             s.WriteBit(false);
             s.WriteU32(0x7FFFFFFF);
         }},
        {"column index", [](netkit::BitStream& s) {
             s.WriteU32(0);
             s.WriteU32(1);
             s.WriteU32(1);
             s.WriteU32(1);
             s.WriteU32(3);
             s.WriteU8(netkit::kCellNumeric);
             s.WriteBit(true);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        netkit::BitStream stream;
        c.write(stream);
        netkit::DatabaseTable table;
        EXPECT_FALSE(table.Read(stream));
    }
}
}  // namespace database_tests
