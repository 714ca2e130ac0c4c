// The navigation data asset: its stored field tree, the binary stream laid out by hand, the
// other byte order (tile bytes included), the version-1 record, the reference remap, and
// the tile list update after a build.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace nav_mesh_data_tests
{
using navigation_test::BytesOf;
using navigation_test::LogRecorder;
using navigation_test::NavigationFixture;
using navigation_test::Tile;

// Little- or big-endian values by hand: the independent form of the stream.
struct ByteBuilder
{
    // False puts the least significant byte first: U32(0x01020304) appends 04 03 02 01, with true
    // 01 02 03 04. Bytes already appended are not revisited, so the order has to be chosen before
    // the first value.
    bool big = false;
    std::vector<uint8_t> bytes;
    // Takes the bytes by shifts of v, so the result does not depend on the byte order of the
    // machine running the test.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(v >> (big ? 24 - 8 * i : 8 * i)));
    }
    // Two-byte form of the same shifts: 0x0102 becomes 02 01, or 01 02 when big is set.
    void U16(uint16_t v)
    {
        for (int i = 0; i < 2; ++i)
            bytes.push_back((uint8_t)(v >> (big ? 8 - 8 * i : 8 * i)));
    }
    // The cast to unsigned comes before the shift, so a negative value is cut into its two's
    // complement bytes: -1 gives eight FF bytes.
    void I64(int64_t v)
    {
        for (int i = 0; i < 8; ++i)
            bytes.push_back((uint8_t)((uint64_t)v >> (big ? 56 - 8 * i : 8 * i)));
    }
    void F32(float f)
    {
        // Copies the bit pattern, with no numeric conversion, and sends it through U32 so that
        // floats follow the chosen byte order too. 1.0f is 0x3F800000 and becomes 00 00 80 3F.
        uint32_t v;
        memcpy(&v, &f, 4);
        U32(v);
    }
    void Vec(float x, float y, float z) { F32(x), F32(y), F32(z); }
    void Byte(uint8_t b) { bytes.push_back(b); }
    void Raw(const std::vector<uint8_t>& raw) { bytes.insert(bytes.end(), raw.begin(), raw.end()); }
    // Pads with zeros to a multiple of four, counted from the start of the vector and not from the
    // start of the last value. 21 bytes grow to 24, while 24 stay 24.
    void Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    // A string is its length without padding, its characters without a terminator, then the
    // padding. "nav" takes eight bytes: 03 00 00 00, the three letters and one zero.
    void Name(const char* text)
    {
        U32((uint32_t)strlen(text));
        for (const char* c = text; *c != 0; ++c)
            Byte((uint8_t)*c);
        Align();
    }
    // Thirteen values of four bytes, 52 in all, in the order of kFields in BuildSettingsNode. The
    // two lists describe one layout, so a setting added or moved in one has to change in the
    // other.
    void BuildSettings(const NavMeshBuildSettings& s)
    {
        U32((uint32_t)s.agentTypeID), F32(s.agentRadius), F32(s.agentHeight), F32(s.agentSlope), F32(s.agentClimb);
        F32(s.ledgeDropHeight), F32(s.maxJumpAcrossDistance), F32(s.minRegionArea), U32((uint32_t)s.manualCellSize);
        F32(s.cellSize), U32((uint32_t)s.manualTileSize), U32((uint32_t)s.tileSize), U32((uint32_t)s.accuratePlacement);
    }
};

// [SECTION] The field tree, written out from the stored form's description (a reference's
// two fields carry the flags the engine's reference transfer gives them: none)
std::string Line(int depth, const std::string& type, const std::string& name, int size, const char* extra, unsigned flags)
{
    char text[256];
    // An empty string printed at width depth * 2 makes the indentation. Line(1, "int", "i", 4, "",
    // 0) gives two spaces, then "int i size=4 flags=0x0". Callers pass size -1 for nodes whose
    // length varies with their content, and extra brings its own leading space.
    snprintf(text, sizeof(text), "%*s%s %s size=%d%s flags=0x%x\n", depth * 2, "", type.c_str(), name.c_str(), size, extra, flags);
    return text;
}

// The flags go on the vector and on its three floats alike, so one flagged vector changes four
// lines of the dump.
std::string Vector3Node(int depth, const char* name, unsigned flags)
{
    return Line(depth, "Vector3f", name, 12, "", flags) + Line(depth + 1, "float", "x", 4, "", flags) +
           Line(depth + 1, "float", "y", 4, "", flags) + Line(depth + 1, "float", "z", 4, "", flags);
}

// 24 bytes are two vectors of 12. Bounds carry no flags at any level, unlike the positions in
// ExpectedTree.
std::string AABBNode(int depth, const char* name)
{
    return Line(depth, "AABB", name, 24, "", 0) + Vector3Node(depth + 1, "m_Center", 0) + Vector3Node(depth + 1, "m_Extent", 0);
}

// A "vector" with its "Array", "size" and the element line(s) given at depth + 2.
std::string VectorNode(int depth, const char* name, const std::string& element, unsigned vectorFlags = 0, unsigned arrayFlags = 0)
{
    // The element text is appended as it comes, without further indentation. The caller has to
    // render it at depth + 2, level with "size": VectorNode(1, ...) needs an element that starts
    // at depth 3.
    return Line(depth, "vector", name, -1, "", vectorFlags) + Line(depth + 1, "Array", "Array", -1, " array", arrayFlags) +
           Line(depth + 2, "int", "size", 4, "", 0) + element;
}

// Builds one node for the struct and one for each of its 13 fields. A name found in kInts becomes
// an int and the rest become floats, so a new integer setting belongs in both lists.
std::string BuildSettingsNode(int depth)
{
    static const char* const kInts[] = {"agentTypeID", "manualCellSize", "manualTileSize", "tileSize", "accuratePlacement"};
    static const char* const kFields[] = {"agentTypeID",   "agentRadius",    "agentHeight",           "agentSlope",
                                          "agentClimb",    "ledgeDropHeight", "maxJumpAcrossDistance", "minRegionArea",
                                          "manualCellSize", "cellSize",       "manualTileSize",        "tileSize",
                                          "accuratePlacement"};
    // 52 is 13 fields of four bytes. The struct has a version of its own, separate from the one on
    // the asset's root node.
    std::string out = Line(depth, "NavMeshBuildSettings", "m_NavMeshBuildSettings", 52, " version=2", 0);
    for (const char* field : kFields)
    {
        bool isInt = false;
        for (const char* name : kInts)
            isInt |= strcmp(name, field) == 0;
        out += Line(depth + 1, isInt ? "int" : "float", field, 4, "", 0);
    }
    return out;
}

std::string ExpectedTree()
{
    // kAligned sits on the node whose data is followed by padding, kChildAligned on the nodes
    // above it up to the root. That is why the tile bytes mark their vector, the tile, the tile
    // list and the asset as well.
    const unsigned kAligned = 0x4000, kChildAligned = 0x8000, kFlow = 0x200000;
    // The hash is sixteen separate one-byte nodes, bytes[0] to bytes[15], not an array, so no
    // count precedes it in the stream.
    std::string hash = Line(4, "Hash128", "m_Hash", 16, "", 0);
    for (int i = 0; i < 16; ++i)
        hash += Line(5, "UInt8", "bytes[" + std::to_string(i) + "]", 1, "", 0);
    // The hash stands beside m_MeshData, after the aligned array, so the padding of the tile bytes
    // comes before the hash.
    const std::string tile = Line(3, "NavMeshTileData", "data", -1, "", kChildAligned) +
                             VectorNode(4, "m_MeshData", Line(6, "UInt8", "data", 1, "", 0), kChildAligned, kAligned) + hash;
    // 24 is 12 for the position, 4 for the file ID and 8 for the path ID.
    const std::string heightmap = Line(3, "HeightmapData", "data", 24, "", 0) + Vector3Node(4, "position", kFlow) +
                                  Line(4, "PPtr<Object>", "terrainData", 12, "", 0) + Line(5, "int", "m_FileID", 4, "", 0) +
                                  Line(5, "SInt64", "m_PathID", 8, "", 0);
    // 32 is two vectors of 12 and two ints of 4. The vectors here are flagged, while the mesh's
    // vertices and bounds below are not.
    const std::string node = Line(6, "HeightMeshBVNode", "data", 32, "", 0) + Vector3Node(7, "min", kFlow) +
                             Vector3Node(7, "max", kFlow) + Line(7, "int", "i", 4, "", 0) + Line(7, "int", "n", 4, "", 0);
    const std::string mesh = Line(3, "HeightMeshData", "data", -1, "", 0) + VectorNode(4, "m_Vertices", Vector3Node(6, "data", 0)) +
                             VectorNode(4, "m_Indices", Line(6, "int", "data", 4, "", 0)) + AABBNode(4, "m_Bounds") +
                             VectorNode(4, "m_Nodes", node);
    // 32 is 12 + 12 + 4 + 2 + 1 + 1. The small fields at the end fill one group of four, so links
    // need no alignment flag.
    const std::string link = Line(3, "AutoOffMeshLinkData", "data", 32, "", 0) + Vector3Node(4, "m_Start", kFlow) +
                             Vector3Node(4, "m_End", kFlow) + Line(4, "float", "m_Radius", 4, "", 0) +
                             Line(4, "UInt16", "m_LinkType", 2, "", 0) + Line(4, "UInt8", "m_Area", 1, "", 0) +
                             Line(4, "UInt8", "m_LinkDirection", 1, "", 0);
    // The order of these nodes is the order of the stream, which the hand-built byte tests repeat.
    // The nodes inside the name string carry flag value 1, unlike the array nodes that VectorNode
    // writes.
    return Line(0, "NavMeshData", "Base", -1, " version=2", kChildAligned) + Line(1, "string", "m_Name", -1, "", kAligned) +
           Line(2, "Array", "Array", -1, " array", 1) + Line(3, "int", "size", 4, "", 1) + Line(3, "char", "data", 1, "", 1) +
           VectorNode(1, "m_NavMeshTiles", tile, kChildAligned, kChildAligned) + BuildSettingsNode(1) +
           VectorNode(1, "m_Heightmaps", heightmap) + VectorNode(1, "m_HeightMeshes", mesh) + VectorNode(1, "m_OffMeshLinks", link) +
           AABBNode(1, "m_SourceBounds") + Line(1, "Quaternionf", "m_Rotation", 16, "", kFlow) +
           Line(2, "float", "x", 4, "", kFlow) + Line(2, "float", "y", 4, "", kFlow) + Line(2, "float", "z", 4, "", kFlow) +
           Line(2, "float", "w", 4, "", kFlow) + Vector3Node(1, "m_Position", kFlow) + Line(1, "int", "m_AgentTypeID", 4, "", 0);
}

class NavMeshDataTest : public NavigationFixture
{
protected:
    // A data set with one of everything, its tiles native.
    NavMeshData* Filled(navtest::TileByteOrder order = navtest::TileByteOrder::kNative)
    {
        NavMeshData* data = Make<NavMeshData>();
        data->SetName("nav");
        // The byte order reaches the first tile's bytes alone; whatever is set after it is the
        // same for both orders. The second tile has no bytes, so the data set covers a zero length
        // as well.
        data->GetNavMeshTiles().push_back(Tile(navtest::WriteNavTile(navtest::QuadTile(0, 0, 4, 2), order), 7));
        data->GetNavMeshTiles().push_back(Tile({}, 8));
        // Both values differ from the defaults of 0 and 0.5, so a read that left the settings
        // alone would fail the comparison.
        data->GetNavMeshBuildSettings().agentTypeID = 3;
        data->GetNavMeshBuildSettings().agentRadius = 0.25f;
        data->GetHeightmaps().push_back(HeightmapData{Vector3f(1, 2, 3), PPtr<Object>::FromInstanceID(4242)});
        HeightMeshData mesh;
        mesh.m_Vertices.push_back(Vector3f(0, 0, 0));
        mesh.m_Vertices.push_back(Vector3f(1, 0, 0));
        mesh.m_Vertices.push_back(Vector3f(0, 0, 1));
        mesh.m_Indices.push_back(0), mesh.m_Indices.push_back(2), mesh.m_Indices.push_back(1);
        // Centre and extent, not corners: the box runs from (0, 0, 0) to (1, 0, 1) and just
        // encloses the three vertices.
        mesh.m_Bounds = AABB(Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f));
        mesh.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0, 0), Vector3f(1, 0, 1), 0, 1});
        data->GetHeightMeshes().push_back(std::move(mesh));
        // The link type 0x0102 has two different bytes, so a reader with the wrong byte order
        // would get 0x0201 and be noticed.
        data->GetOffMeshLinks().push_back(AutoOffMeshLinkData{Vector3f(1, 0, 1), Vector3f(3, 1, 3), 0.5f, 0x0102, 5, 1});
        data->SetSourceBounds(AABB(Vector3f(2, 0, 2), Vector3f(2, 1, 2)));
        // A unit quaternion, since 0.36 + 0.64 is 1, and not the identity that a new asset holds.
        data->SetRotation(Quaternionf(0, 0.6f, 0, 0.8f));
        data->SetPosition(Vector3f(10, 0, -10));
        data->SetAgentTypeID(3);
        return data;
    }

    // Compares two assets field by field. The sizes are asserted before the loops because these
    // index both lists with one counter. A failed ASSERT leaves this function but not the calling
    // test, which goes on with its next line.
    static void ExpectSame(const NavMeshData& a, const NavMeshData& b)
    {
        EXPECT_STREQ(a.GetName(), b.GetName());
        ASSERT_EQ(a.GetNavMeshTiles().size(), b.GetNavMeshTiles().size());
        for (size_t i = 0; i < a.GetNavMeshTiles().size(); ++i)
        {
            EXPECT_EQ(BytesOf(a.GetNavMeshTiles()[i].m_MeshData), BytesOf(b.GetNavMeshTiles()[i].m_MeshData)) << i;
            EXPECT_EQ(a.GetNavMeshTiles()[i].m_Hash, b.GetNavMeshTiles()[i].m_Hash) << i;
        }
        // memcmp compares bits, which is stricter than == on floats: 0.0f and -0.0f would count as
        // different.
        EXPECT_EQ(memcmp(&a.GetNavMeshBuildSettings(), &b.GetNavMeshBuildSettings(), sizeof(NavMeshBuildSettings)), 0);
        ASSERT_EQ(a.GetHeightmaps().size(), b.GetHeightmaps().size());
        for (size_t i = 0; i < a.GetHeightmaps().size(); ++i)
        {
            EXPECT_EQ(a.GetHeightmaps()[i].position, b.GetHeightmaps()[i].position);
            EXPECT_EQ(a.GetHeightmaps()[i].terrainData, b.GetHeightmaps()[i].terrainData);
        }
        ASSERT_EQ(a.GetHeightMeshes().size(), b.GetHeightMeshes().size());
        for (size_t i = 0; i < a.GetHeightMeshes().size(); ++i)
        {
            const HeightMeshData& x = a.GetHeightMeshes()[i];
            const HeightMeshData& y = b.GetHeightMeshes()[i];
            ASSERT_EQ(x.m_Vertices.size(), y.m_Vertices.size());
            EXPECT_EQ(memcmp(x.m_Vertices.data(), y.m_Vertices.data(), x.m_Vertices.size() * sizeof(Vector3f)), 0);
            ASSERT_EQ(x.m_Indices.size(), y.m_Indices.size());
            EXPECT_EQ(memcmp(x.m_Indices.data(), y.m_Indices.data(), x.m_Indices.size() * sizeof(int32_t)), 0);
            EXPECT_EQ(x.m_Bounds, y.m_Bounds);
            ASSERT_EQ(x.m_Nodes.size(), y.m_Nodes.size());
            EXPECT_EQ(memcmp(x.m_Nodes.data(), y.m_Nodes.data(), x.m_Nodes.size() * sizeof(HeightMeshBVNode)), 0);
        }
        ASSERT_EQ(a.GetOffMeshLinks().size(), b.GetOffMeshLinks().size());
        for (size_t i = 0; i < a.GetOffMeshLinks().size(); ++i)
            EXPECT_EQ(memcmp(&a.GetOffMeshLinks()[i], &b.GetOffMeshLinks()[i], sizeof(AutoOffMeshLinkData)), 0);
        EXPECT_EQ(a.GetSourceBounds(), b.GetSourceBounds());
        EXPECT_EQ(a.GetRotation(), b.GetRotation());
        EXPECT_EQ(a.GetPosition(), b.GetPosition());
        EXPECT_EQ(a.GetAgentTypeID(), b.GetAgentTypeID());
    }
};

// An empty asset is enough: the tree describes the element type of a list even when the list has
// no elements.
TEST_F(NavMeshDataTest, TheTreeIsTheStoredFormsFieldTree)
{
    NavMeshData* data = Make<NavMeshData>();
    EXPECT_EQ(std::string(DumpTypeTree(serializetest::TreeOf(*data)).c_str()), ExpectedTree());
}

// These defaults are also what the stream test expects for an asset that has only a name and
// tiles.
TEST_F(NavMeshDataTest, ANewAssetHoldsTheDefaults)
{
    const NavMeshData* data = Make<NavMeshData>();
    const NavMeshBuildSettings& s = data->GetNavMeshBuildSettings();
    EXPECT_EQ(s.agentTypeID, 0);
    EXPECT_EQ(s.agentRadius, 0.5f);
    EXPECT_EQ(s.agentClimb, 0.4f);
    EXPECT_EQ(s.tileSize, 256);
    EXPECT_EQ(data->GetRotation(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(data->GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(data->GetSourceBounds(), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    EXPECT_TRUE(data->GetNavMeshTiles().empty() && data->GetHeightmaps().empty() && data->GetHeightMeshes().empty() &&
                data->GetOffMeshLinks().empty());
}

TEST_F(NavMeshDataTest, TheStreamFollowsTheStepTable)
{
    // The rows vary the tile length modulo four: 5 bytes need three zeros, 0 and 4 need none, and
    // 1 needs three again. The last row shows that padding belongs to each tile and not to the
    // list.
    struct Case
    {
        const char* name;
        std::vector<std::vector<uint8_t>> tiles;
    } cases[] = {
        {"an empty asset: four zero counts", {}},
        {"a 5-byte tile: 3 zero bytes before its hash", {{1, 2, 3, 4, 5}}},
        {"an empty tile: its hash at once", {{}}},
        {"a 4-byte tile then a 1-byte tile", {{9, 9, 9, 9}, {7}}},
    };
    for (const Case& c : cases)
    {
        NavMeshData* data = Make<NavMeshData>();
        data->SetName("nav");
        // The factor i + 1 gives each tile its own hash value, so hashes stored with the wrong
        // tile would show.
        for (size_t i = 0; i < c.tiles.size(); ++i)
            data->GetNavMeshTiles().push_back(Tile(c.tiles[i], 0x1111111111111111ull * (i + 1)));
        ByteBuilder b;
        b.Name("nav");
        b.U32((uint32_t)c.tiles.size());
        for (size_t i = 0; i < c.tiles.size(); ++i)
        {
            // The name takes 8 bytes and the tile count and this length 4 each, so the first
            // tile's bytes start at offset 16. Five of them end at 21 and are padded to 24, where
            // the hash begins.
            b.U32((uint32_t)c.tiles[i].size());
            b.Raw(c.tiles[i]);
            b.Align();
            // The hash is copied from the object as it lies in memory. The test fixes where its
            // sixteen bytes go, not how they are computed.
            const Hash128 hash = data->GetNavMeshTiles()[i].m_Hash;
            std::vector<uint8_t> hashBytes(16);
            memcpy(hashBytes.data(), &hash, 16);
            b.Raw(hashBytes);
        }
        b.BuildSettings(NavMeshBuildSettings());
        // Empty heightmaps, height meshes and links, one count each. Then follow the bounds'
        // centre and extent, the identity rotation with w last, the position and the agent type.
        // With no tiles the whole stream is 132 bytes: 8 + 4 + 52 + 12 + 24 + 16 + 12 + 4.
        b.U32(0), b.U32(0), b.U32(0);
        b.Vec(0, 0, 0), b.Vec(0, 0, 0);
        b.F32(0), b.F32(0), b.F32(0), b.F32(1);
        b.Vec(0, 0, 0);
        b.U32(0);
        EXPECT_EQ(serializetest::WriteObject(*data), b.bytes) << c.name;

        // Reads the bytes built by hand, not the writer's output, so an error shared by writer and
        // reader cannot cancel itself out.
        NavMeshData* back = Make<NavMeshData>();
        EXPECT_TRUE(serializetest::ReadObject(*back, b.bytes)) << c.name;
        ExpectSame(*data, *back);
    }
}

TEST_F(NavMeshDataTest, EveryFieldLiesWhereTheStepTablePutsIt)
{
    NavMeshData* data = Filled();
    // The tile content is taken from the asset itself, since this test is about the place of the
    // bytes and not their meaning.
    const std::vector<uint8_t> tileBytes = BytesOf(data->GetNavMeshTiles()[0].m_MeshData);
    ByteBuilder b;
    b.Name("nav");
    b.U32(2);
    b.U32((uint32_t)tileBytes.size()), b.Raw(tileBytes), b.Align();
    std::vector<uint8_t> hash(16);
    memcpy(hash.data(), &data->GetNavMeshTiles()[0].m_Hash, 16);
    b.Raw(hash);
    // The empty tile: a zero length, no padding, and its hash directly after.
    b.U32(0);
    memcpy(hash.data(), &data->GetNavMeshTiles()[1].m_Hash, 16);
    b.Raw(hash);
    b.BuildSettings(data->GetNavMeshBuildSettings());
    b.U32(1), b.Vec(1, 2, 3), b.U32(4242), b.I64(0);  // no file: the instance ID as the file ID
    b.U32(1);
    // A height mesh is its vertices, indices, bounds and nodes. Each list starts with its own
    // count, and the bounds stand between the indices and the nodes without one.
    b.U32(3), b.Vec(0, 0, 0), b.Vec(1, 0, 0), b.Vec(0, 0, 1);
    b.U32(3), b.U32(0), b.U32(2), b.U32(1);
    b.Vec(0.5f, 0, 0.5f), b.Vec(0.5f, 0, 0.5f);
    b.U32(1), b.Vec(0, 0, 0), b.Vec(1, 0, 1), b.U32(0), b.U32(1);
    // 0x0102, 5 and 1 fill the last four bytes of the 32-byte link, so the bounds follow without
    // padding.
    b.U32(1), b.Vec(1, 0, 1), b.Vec(3, 1, 3), b.F32(0.5f), b.U16(0x0102), b.Byte(5), b.Byte(1);
    b.Vec(2, 0, 2), b.Vec(2, 1, 2);
    b.F32(0), b.F32(0.6f), b.F32(0), b.F32(0.8f);
    b.Vec(10, 0, -10);
    b.U32(3);
    EXPECT_EQ(serializetest::WriteObject(*data), b.bytes);
}

TEST_F(NavMeshDataTest, TheOtherByteOrderReadsTheSameValuesAndTileBytes)
{
    NavMeshData* native = Filled();
    // The same asset as a big-endian file holds it: its tile written in that order, every
    // other value reversed along the tree.
    NavMeshData* other = Filled(navtest::TileByteOrder::kSwapped);
    // WriteObject still writes native order. The flipper then reverses values by their size in the
    // tree, which leaves the one-byte tile elements as they are; hence the tile had to be written
    // swapped beforehand.
    std::vector<uint8_t> bytes = serializetest::WriteObject(*other);
    const TypeTree tree = serializetest::TreeOf(*other);
    serializetest::ByteOrderFlipper(tree, bytes).Run();

    LogRecorder log;
    NavMeshData* swapped = Make<NavMeshData>();
    // The last argument asks for the swapped read. ASSERT is used because the comparison means
    // nothing after a failed read.
    ASSERT_TRUE(serializetest::ReadObject(*swapped, bytes, true));
    ExpectSame(*native, *swapped);

    // The same bytes once more through the converting read, which is guided by the stored tree.
    // Both routes have to turn the tile bytes into native order, not just the plain values.
    NavMeshData* converted = Make<NavMeshData>();
    TypeTree stored = tree;
    // The reader is built on this array, so the array is declared first and outlives both the
    // reader and the transfer.
    const dynamic_array<uint8_t> source = serializetest::ToDynamicArray(bytes);
    MemoryCacheReader cacher(source);
    ConvertingReadTransfer transfer(stored.Root(), cacher, 0, source.size(), kSwapEndianess, converted->GetMemoryLabel());
    converted->TransferConvertingRead(transfer);
    transfer.End();
    ExpectSame(*native, *converted);
    // The streamed message is evaluated only when the check fails, and then there is at least one
    // entry, so index 0 exists.
    EXPECT_TRUE(log.entries.empty()) << log.Messages()[0];
}

TEST_F(NavMeshDataTest, TilesThatCannotBeConvertedAreLoggedAndTheReadGoesOn)
{
    NavMeshData* data = Make<NavMeshData>();
    // Eight bytes that do not form a navigation tile, so swapping them has to fail.
    data->GetNavMeshTiles().push_back(Tile({1, 2, 3, 4, 5, 6, 7, 8}));
    // The agent type is the last value in the stream. Reading it correctly shows that the failed
    // tile did not shift the read position, and an unswapped read would give 0x04030201 instead.
    data->SetAgentTypeID(0x01020304);
    std::vector<uint8_t> bytes = serializetest::WriteObject(*data);
    serializetest::ByteOrderFlipper(serializetest::TreeOf(*data), bytes).Run();

    LogRecorder log;
    NavMeshData* read = Make<NavMeshData>();
    EXPECT_TRUE(serializetest::ReadObject(*read, bytes, true));
    // Both messages in this order: the tile data is still tried after its header has been refused.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"!NavMeshHeaderSwapEndian(&data[0])",
                                                        "!NavMeshDataSwapEndian(&data[0], data.size())"}));
    EXPECT_EQ(log.entries[0].mode & kLogModeError, kLogModeError);
    ASSERT_EQ(read->GetNavMeshTiles().size(), 1u);
    EXPECT_EQ(BytesOf(read->GetNavMeshTiles()[0].m_MeshData), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8})) << "kept as read";
    EXPECT_EQ(read->GetAgentTypeID(), 0x01020304);
}

// A version-1 record as an old file stores it: build settings beside m_NavMeshParams.
struct StoredVersion1
{
    core::string name;
    // Stored beside the params, with overlapping meaning: the params' four values have
    // counterparts here under other names, such as walkableHeight and agentHeight.
    NavMeshBuildSettings settings;
    // Transfer runs once to make the tree and once to write the bytes. The flag must keep its
    // value between the two, or the tree would describe a field that the bytes lack.
    bool withParams = true;
    float params[4] = {3.0f, 0.75f, 0.5f, 0.25f};  // walkableHeight, walkableRadius, walkableClimb, cellSize

    static const char* GetTypeString() { return "NavMeshData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The current tree has version 2 on its root; this number is what marks the record as the
        // older form.
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(settings, "m_NavMeshBuildSettings");
        if (withParams)
        {
            // The wrapper points into params and copies nothing. It exists to give the four floats
            // a node with its own type name and field names.
            StoredParams p{params};
            transfer.Transfer(p, "m_NavMeshParams");
        }
    }
    struct StoredParams
    {
        // Must point to at least four floats, since Transfer uses the indices 0 to 3.
        float* values;
        static const char* GetTypeString() { return "NavMeshParams"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(values[0], "walkableHeight");
            transfer.Transfer(values[1], "walkableRadius");
            transfer.Transfer(values[2], "walkableClimb");
            transfer.Transfer(values[3], "cellSize");
        }
    };
};

TEST_F(NavMeshDataTest, AVersion1RecordTakesFourSettingsFromItsParams)
{
    for (bool withParams : {true, false})
    {
        StoredVersion1 record;
        record.withParams = withParams;
        // The four settings that the params can replace are all set to 9, a value the params do
        // not contain. A 9 after the read therefore came from the stored settings. agentSlope has
        // no counterpart in the params and has to stay at 30 in both rounds.
        record.settings.agentHeight = 9.0f;
        record.settings.agentRadius = 9.0f;
        record.settings.agentClimb = 9.0f;
        record.settings.cellSize = 9.0f;
        record.settings.agentSlope = 30.0f;
        TypeTree tree;
        // Tree and bytes come from the same Transfer, as a file would hold them together, and the
        // converting read gets both.
        GenerateTypeTree(record, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(record, bytes);

        NavMeshData* data = Make<NavMeshData>();
        serializetest::ConvertingRead(*data, tree, serializetest::ToVector(bytes));
        const NavMeshBuildSettings& s = data->GetNavMeshBuildSettings();
        if (withParams)
        {
            // walkableHeight goes to agentHeight, walkableRadius to agentRadius and walkableClimb
            // to agentClimb. cellSize keeps its name.
            EXPECT_EQ(s.agentHeight, 3.0f);
            EXPECT_EQ(s.agentRadius, 0.75f);
            EXPECT_EQ(s.agentClimb, 0.5f);
            EXPECT_EQ(s.cellSize, 0.25f);
        }
        else
        {
            EXPECT_EQ(s.agentHeight, 9.0f) << "without the params the stored settings stand";
            EXPECT_EQ(s.cellSize, 9.0f);
        }
        EXPECT_EQ(s.agentSlope, 30.0f);
    }
}

class RecordingRemap : public GenerateIDFunctor
{
public:
    // Notes the old ID, then returns one that is 1000 higher: 4242 becomes 5242 and 0 becomes
    // 1000. The shift lets the test see both that a reference was visited and that the answer was
    // stored.
    InstanceID GenerateInstanceID(InstanceID oldID, uint32_t) override
    {
        seen.push_back(oldID);
        return oldID + 1000;
    }
    std::vector<InstanceID> seen;
};

TEST_F(NavMeshDataTest, TheRemapTouchesOnlyTheTerrainReferences)
{
    NavMeshData* data = Filled();
    // A null reference beside the real one: the remap passes it to the functor too and stores what
    // comes back.
    data->GetHeightmaps().push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>::FromInstanceID(0)});
    // Taken after the second heightmap is added, so that the later comparison covers the same
    // content.
    const std::vector<uint8_t> before = serializetest::WriteObject(*data);
    RecordingRemap remap;
    RemapPPtrTransfer transfer(kNoTransferFlags, true, &remap);
    data->TransferRemapPPtr(transfer);
    EXPECT_EQ(remap.seen, (std::vector<InstanceID>{4242, 0}));
    EXPECT_EQ(data->GetHeightmaps()[0].terrainData.GetInstanceID(), 5242);
    EXPECT_EQ(data->GetHeightmaps()[1].terrainData.GetInstanceID(), 1000);
    // Puts the two references back by hand. If the streams then match, the remap altered nothing
    // else that is stored.
    data->GetHeightmaps()[0].terrainData.SetInstanceID(4242);
    data->GetHeightmaps()[1].terrainData.SetInstanceID(0);
    EXPECT_EQ(serializetest::WriteObject(*data), before) << "nothing else changed";

    // A new asset has no heightmaps and so no reference to visit; the functor must not be called.
    NavMeshData* plain = Make<NavMeshData>();
    RecordingRemap none;
    RemapPPtrTransfer quiet(kNoTransferFlags, true, &none);
    plain->TransferRemapPPtr(quiet);
    EXPECT_TRUE(none.seen.empty());
}

// [SECTION] Tile updates
std::vector<uint8_t> Named(char letter) { return std::vector<uint8_t>(8, (uint8_t)letter); }

// One letter per tile, in list order, with '-' for a tile without bytes. A tile left behind empty
// would thus show up in the result.
std::string Letters(const NavMeshData& data)
{
    std::string out;
    for (const NavMeshTileData& tile : data.GetNavMeshTiles())
        out += tile.m_MeshData.empty() ? '-' : (char)tile.m_MeshData[0];
    return out;
}

TEST_F(NavMeshDataTest, UpdateTilesKeepsTheSurvivorsInOrderThenAppendsTheNewOnes)
{
    // removed holds positions in the old list, addedIndices positions in the new one. In the first
    // row A, C and D close up to 0, 1 and 2, so E and F land at 3 and 4.
    struct Case
    {
        const char* name;
        std::vector<std::vector<uint8_t>> tiles;
        std::vector<int32_t> removed;
        std::vector<char> added;
        const char* expected;
        std::vector<int32_t> addedIndices;
    } cases[] = {
        {"remove B, add E and F", {Named('A'), Named('B'), Named('C'), Named('D')}, {1}, {'E', 'F'}, "ACDEF", {3, 4}},
        {"an already empty tile goes too", {Named('A'), {}, Named('C')}, {}, {'E'}, "ACE", {2}},
        {"everything removed", {Named('A'), Named('B')}, {0, 1}, {}, "", {}},
        {"indices out of range are ignored", {Named('A')}, {-1, 5}, {'B'}, "AB", {1}},
    };
    for (const Case& c : cases)
    {
        NavMeshData* data = Make<NavMeshData>();
        for (const std::vector<uint8_t>& bytes : c.tiles)
            data->GetNavMeshTiles().push_back(Tile(bytes));
        // Survivors keep their bytes where they are: the manager finds them by address.
        std::vector<const uint8_t*> addresses;
        // Noted before the update, indexed by old position.
        for (const NavMeshTileData& tile : data->GetNavMeshTiles())
            addresses.push_back(tile.m_MeshData.data());
        dynamic_array<int32_t> removed(kMemDefault);
        for (int32_t r : c.removed)
            removed.push_back(r);
        NavMeshTileList added;
        for (char letter : c.added)
            added.push_back(Tile(Named(letter)));
        dynamic_array<int32_t> addedIndices(kMemDefault);
        // A leftover value in the output list. The expected lists do not contain 99, so
        // UpdateTiles has to replace the content and not append to it.
        addedIndices.push_back(99);

        data->UpdateTiles(removed, added, addedIndices);
        EXPECT_EQ(Letters(*data), c.expected) << c.name;
        EXPECT_EQ(std::vector<int32_t>(addedIndices.begin(), addedIndices.end()), c.addedIndices) << c.name;
        // The new tiles are taken out of the caller's list, which is left empty.
        EXPECT_TRUE(added.empty()) << c.name;
        if (std::string(c.name) == "remove B, add E and F")
        {
            // Old positions 0, 2 and 3 are now 0, 1 and 2. Equal addresses show that the tile
            // records moved while their byte buffers stayed; copying the tiles would fail here.
            EXPECT_EQ(data->GetNavMeshTiles()[0].m_MeshData.data(), addresses[0]);
            EXPECT_EQ(data->GetNavMeshTiles()[1].m_MeshData.data(), addresses[2]);
            EXPECT_EQ(data->GetNavMeshTiles()[2].m_MeshData.data(), addresses[3]);
        }
    }
}
}
