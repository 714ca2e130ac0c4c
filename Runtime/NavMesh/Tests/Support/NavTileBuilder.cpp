/*
 * Turns a small tile description into the bytes of a navigation tile, and makes descriptions of
 * common shapes to feed it. WriteNavTile settles the bounds and the quantization first, since the
 * tree boxes depend on both, then gathers detail triangles and tree nodes so that their counts are
 * known before the header goes out. The arrays follow in a fixed order through TileWriter, which
 * applies the chosen byte order. The shape functions fill in only vertices, polygons and raw edge
 * entries and hold no state between calls, so a test can alter a description before writing it.
 */
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"

#include <math.h>
#include <string.h>

#include <algorithm>

namespace navtest
{
namespace
{
    // Appends values to a growing byte buffer. Multi-byte values are swapped as whole values
    // before Raw copies them, so a field has to go through the method of its own width: two U16
    // calls and one U32 give different bytes in swapped order.
    class TileWriter
    {
    public:
        explicit TileWriter(TileByteOrder order) : m_Swap(order == TileByteOrder::kSwapped) {}

        void U8(uint8_t v) { m_Bytes.push_back(v); }
        void U16(uint16_t v)
        {
            if (m_Swap)
                v = __builtin_bswap16(v);
            Raw(&v, 2);
        }
        void U32(uint32_t v)
        {
            if (m_Swap)
                v = __builtin_bswap32(v);
            Raw(&v, 4);
        }
        void I32(int32_t v) { U32(uint32_t(v)); }
        // Copies the bit pattern into an integer so that the swap works on bits; a swapped pattern
        // held as a float could be changed on the way.
        void F32(float v)
        {
            uint32_t bits;
            memcpy(&bits, &v, 4);
            U32(bits);
        }
        void Vec(const Vector3f& v)
        {
            F32(v.x);
            F32(v.y);
            F32(v.z);
        }
        // Moves the buffer out, so this is the last call on a writer.
        std::vector<uint8_t> Take() { return std::move(m_Bytes); }

    private:
        void Raw(const void* p, size_t n)
        {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            m_Bytes.insert(m_Bytes.end(), b, b + n);
        }
        bool m_Swap;
        std::vector<uint8_t> m_Bytes;
    };

    // A polygon's box in quantized units relative to the tile's minimum corner, the input of
    // Subdivide.
    struct QuantizedBox
    {
        uint16_t lo[3];
        uint16_t hi[3];
        int32_t polygon;
    };

    // A tree node as written. An index of zero or more is a leaf's polygon; a negative one is an
    // inner node's, and its magnitude is the number of nodes in the subtree, the step that skips
    // it.
    struct BuiltNode
    {
        uint16_t lo[3];
        uint16_t hi[3];
        int32_t index;
    };

    // Lower corners round down and upper ones round up, so that rounding can only grow a box: 2.3
    // to 4.1 becomes 2 to 5. The clamp comes before the cast because converting a float outside
    // the range of uint16_t is undefined.
    uint16_t QuantizeDown(float v)
    {
        const float f = floorf(v);
        return uint16_t(f < 0.0f ? 0.0f : (f > 65535.0f ? 65535.0f : f));
    }

    uint16_t QuantizeUp(float v)
    {
        const float f = ceilf(v);
        return uint16_t(f < 0.0f ? 0.0f : (f > 65535.0f ? 65535.0f : f));
    }

    // Appends the subtree over items[lo, hi) depth first, reordering that range as it goes. It
    // needs at least one item, as an empty range would never reach the leaf case. n items make 2n
    // - 1 nodes: three give a root of index -5, a leaf, an inner node of index -3 and its two
    // leaves.
    void Subdivide(std::vector<QuantizedBox>& items, size_t lo, size_t hi, std::vector<BuiltNode>& nodes)
    {
        // Reserves the parent's place ahead of its children. The node is filled in a local and
        // stored by position at the end, because the recursion grows the vector and would
        // invalidate a reference into it.
        const size_t at = nodes.size();
        nodes.push_back(BuiltNode{});
        BuiltNode node{};
        // Starts from an inverted box, so the first item sets both corners.
        for (int k = 0; k < 3; ++k)
        {
            node.lo[k] = 0xFFFF;
            node.hi[k] = 0;
        }
        for (size_t i = lo; i < hi; ++i)
            for (int k = 0; k < 3; ++k)
            {
                node.lo[k] = std::min(node.lo[k], items[i].lo[k]);
                node.hi[k] = std::max(node.hi[k], items[i].hi[k]);
            }
        if (hi - lo == 1)
        {
            node.index = items[lo].polygon;
            nodes[at] = node;
            return;
        }
        // Splits along the longest side; on a tie the lower axis stays.
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (node.hi[k] - node.lo[k] > node.hi[axis] - node.lo[axis])
                axis = k;
        // The key is twice the box's centre, added as int so that two large uint16_t values don't
        // wrap. The stable sort leaves equal centres in their earlier order, which keeps the
        // written tree reproducible.
        std::stable_sort(items.begin() + long(lo), items.begin() + long(hi), [axis](const QuantizedBox& a, const QuantizedBox& b) {
            return a.lo[axis] + a.hi[axis] < b.lo[axis] + b.hi[axis];
        });
        const size_t mid = lo + (hi - lo) / 2;
        Subdivide(items, lo, mid, nodes);
        Subdivide(items, mid, hi, nodes);
        // By now both children are in place, so the difference counts this node and everything
        // below it.
        node.index = -int32_t(nodes.size() - at);
        nodes[at] = node;
    }
}  // namespace

// Expects each polygon to have at least one vertex when a tree is asked for, and vertex indices
// that lie within the tile's list.
std::vector<uint8_t> WriteNavTile(const NavTileDescription& tile, TileByteOrder order)
{
    // A tile without vertices keeps a zero box unless the description gives bounds. The two
    // corners are overridden independently.
    Vector3f bmin(0, 0, 0), bmax(0, 0, 0);
    if (!tile.vertices.empty())
    {
        bmin = bmax = tile.vertices[0];
        for (const Vector3f& v : tile.vertices)
            for (int k = 0; k < 3; ++k)
            {
                bmin[k] = std::min(bmin[k], v[k]);
                bmax[k] = std::max(bmax[k], v[k]);
            }
    }
    if (tile.boundsMin)
        bmin = *tile.boundsMin;
    if (tile.boundsMax)
        bmax = *tile.boundsMax;
    float quantization = tile.nodeQuantization;
    // Scales the largest span to at most 65534, within uint16_t: a span of 1000 gives 65.534,
    // while a span of 10 would give 6553.4 and is held at 100. A flat or empty box takes 100 and
    // avoids the division by zero.
    if (quantization == 0.0f)
    {
        const float span = std::max({bmax.x - bmin.x, bmax.y - bmin.y, bmax.z - bmin.z});
        quantization = span > 0.0f ? std::min(100.0f, 65534.0f / span) : 100.0f;
    }

    // Detail triangles per polygon.
    std::vector<std::vector<std::array<uint16_t, 4>>> triangles(tile.polygons.size());
    size_t detailVertexCount = 0, detailTriangleCount = 0;
    for (size_t i = 0; i < tile.polygons.size(); ++i)
    {
        const NavTilePolygon& p = tile.polygons[i];
        triangles[i] = p.detailTriangles;
        // A quad becomes {0, 1, 2, 0} and {0, 2, 3, 0}; n vertices give n - 2 triangles. Triangles
        // supplied by the description are left as they are.
        if (triangles[i].empty() && tile.fanDetail)
            for (size_t k = 1; k + 1 < p.vertices.size(); ++k)
                triangles[i].push_back({0, uint16_t(k), uint16_t(k + 1), 0});
        detailVertexCount += p.detailVertices.size();
        detailTriangleCount += triangles[i].size();
    }

    std::vector<BuiltNode> nodes;
    if (tile.bvTree && !tile.polygons.empty())
    {
        std::vector<QuantizedBox> items;
        for (size_t i = 0; i < tile.polygons.size(); ++i)
        {
            const NavTilePolygon& p = tile.polygons[i];
            Vector3f lo = tile.vertices[p.vertices[0]], hi = lo;
            for (uint16_t v : p.vertices)
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], tile.vertices[v][k]);
                    hi[k] = std::max(hi[k], tile.vertices[v][k]);
                }
            QuantizedBox box;
            for (int k = 0; k < 3; ++k)
            {
                box.lo[k] = QuantizeDown((lo[k] - bmin[k]) * quantization);
                box.hi[k] = QuantizeUp((hi[k] - bmin[k]) * quantization);
            }
            box.polygon = int32_t(i);
            items.push_back(box);
        }
        Subdivide(items, 0, items.size(), nodes);
        // Counts towards the node total in the header, so n polygons are written with 2n nodes.
        nodes.push_back(BuiltNode{});  // the trailing node the walk never reads
    }

    // The header gives the polygon count before the vertex count, but the vertex array precedes
    // the polygon array. The second polygon count goes with the detail records, of which there is
    // one per polygon.
    TileWriter w(order);
    w.U32(0x444E4156u);
    w.I32(16);
    w.I32(tile.tileX);
    w.I32(tile.tileZ);
    w.I32(tile.agentType);
    w.I32(int32_t(tile.polygons.size()));
    w.I32(int32_t(tile.vertices.size()));
    w.I32(int32_t(tile.polygons.size()));
    w.I32(int32_t(detailVertexCount));
    w.I32(int32_t(detailTriangleCount));
    w.I32(int32_t(nodes.size()));
    w.Vec(bmin);
    w.Vec(bmax);
    w.F32(quantization);
    for (const Vector3f& v : tile.vertices)
        w.Vec(v);
    for (const NavTilePolygon& p : tile.polygons)
    {
        // Both lists take six slots whatever the polygon's size. A padded vertex slot of 0 looks
        // like a real index, so readers depend on the vertex count written below.
        for (int k = 0; k < 6; ++k)
            w.U16(k < int(p.vertices.size()) ? p.vertices[k] : 0);
        for (int k = 0; k < 6; ++k)
            w.U16(k < int(p.neighbours.size()) ? p.neighbours[k] : 0);
        // Area 3 gives flags 8. The shift needs an area below 32 when no flags are given.
        w.U32(p.flags ? *p.flags : (1u << p.area));
        w.U8(uint8_t(p.vertices.size()));
        w.U8(p.area);
        // Two zero bytes bring the polygon record to 32 bytes.
        w.U8(0);
        w.U8(0);
    }
    // Running sums locate each polygon's share of the two detail arrays: triangle counts of 2 and
    // 3 give first triangles 0 and 2. The arrays below must therefore be written in polygon order.
    uint32_t firstVertex = 0, firstTriangle = 0;
    for (size_t i = 0; i < tile.polygons.size(); ++i)
    {
        w.U32(firstVertex);
        w.U32(firstTriangle);
        w.U16(uint16_t(tile.polygons[i].detailVertices.size()));
        w.U16(uint16_t(triangles[i].size()));
        firstVertex += uint32_t(tile.polygons[i].detailVertices.size());
        firstTriangle += uint32_t(triangles[i].size());
    }
    for (const NavTilePolygon& p : tile.polygons)
        for (const Vector3f& v : p.detailVertices)
            w.Vec(v);
    for (const auto& list : triangles)
        for (const auto& t : list)
            for (uint16_t v : t)
                w.U16(v);
    for (const BuiltNode& n : nodes)
    {
        for (int k = 0; k < 3; ++k)
            w.U16(n.lo[k]);
        for (int k = 0; k < 3; ++k)
            w.U16(n.hi[k]);
        w.I32(n.index);
    }
    return w.Take();
}

// Heights are sampled at world x and z, not tile-local ones, so neighbouring tiles given the same
// plane meet at the same height.
NavTileDescription QuadTile(int32_t tileX, int32_t tileZ, float width, int cells, HeightPlane heights, bool bvTree)
{
    NavTileDescription tile;
    tile.tileX = tileX;
    tile.tileZ = tileZ;
    tile.bvTree = bvTree;
    const float x0 = float(tileX) * width, z0 = float(tileZ) * width;
    const float step = width / float(cells);
    for (int iz = 0; iz <= cells; ++iz)
        for (int ix = 0; ix <= cells; ++ix)
        {
            const float x = x0 + float(ix) * step, z = z0 + float(iz) * step;
            tile.vertices.push_back(Vector3f(x, heights.At(x, z), z));
        }
    // Vertices form a lattice of cells + 1 per row: with two cells a side, corner (1, 1) is vertex
    // 4. Cells have their own stride of cells.
    auto vertex = [cells](int ix, int iz) { return uint16_t(iz * (cells + 1) + ix); };
    auto cell = [cells](int ix, int iz) { return iz * cells + ix; };
    for (int iz = 0; iz < cells; ++iz)
        for (int ix = 0; ix < cells; ++ix)
        {
            NavTilePolygon p;
            p.vertices = {vertex(ix, iz), vertex(ix, iz + 1), vertex(ix + 1, iz + 1), vertex(ix + 1, iz)};
            // Entries follow the edge order of the vertices above: side 4 is -x, 2 is +z, 0 is +x
            // and 6 is -z. An internal entry is the polygon index plus one and must stay below the
            // 0x8000 border bit, which limits cells to 181.
            p.neighbours = {
                ix > 0 ? InternalEdge(cell(ix - 1, iz)) : BorderEdge(4),
                iz + 1 < cells ? InternalEdge(cell(ix, iz + 1)) : BorderEdge(2),
                ix + 1 < cells ? InternalEdge(cell(ix + 1, iz)) : BorderEdge(0),
                iz > 0 ? InternalEdge(cell(ix, iz - 1)) : BorderEdge(6),
            };
            tile.polygons.push_back(p);
        }
    return tile;
}

// Flat tiles in native byte order; tile (x, z) is at x * nz + z in the result.
std::vector<std::vector<uint8_t>> QuadTileGrid(int nx, int nz, float width, int cells, bool bvTree)
{
    std::vector<std::vector<uint8_t>> tiles;
    for (int x = 0; x < nx; ++x)
        for (int z = 0; z < nz; ++z)
            tiles.push_back(WriteNavTile(QuadTile(x, z, width, cells, {}, bvTree)));
    return tiles;
}

// At x = width the first tile has one edge of full length, and the second has two of half that
// length.
std::array<NavTileDescription, 2> SplitBorderTiles(float width)
{
    return {QuadTile(0, 0, width, 1), QuadTile(1, 0, width, 2)};
}

// Only the base is raised, so both tiles are level and the whole difference in height lies at
// their common border.
std::array<NavTileDescription, 2> HeightStepTiles(float width, float step)
{
    HeightPlane raised;
    raised.base = step;
    return {QuadTile(0, 0, width, 1), QuadTile(1, 0, width, 1, raised)};
}

// The bridge has four vertices of its own and no neighbour entries, which the writer turns into
// solid edges, even where it ends on the tile's border. With a width of 9 at tile 0 it spans x
// from 3 to 6.
NavTileDescription BridgeOverFloorTile(int32_t tileX, int32_t tileZ, float width, float floorY, float bridgeY, bool bvTree)
{
    NavTileDescription tile;
    tile.tileX = tileX;
    tile.tileZ = tileZ;
    tile.bvTree = bvTree;
    const float x0 = float(tileX) * width, z0 = float(tileZ) * width;
    const float x1 = x0 + width, z1 = z0 + width;
    const float b0 = x0 + width / 3.0f, b1 = x0 + 2.0f * width / 3.0f;
    tile.vertices = {Vector3f(x0, floorY, z0), Vector3f(x0, floorY, z1), Vector3f(x1, floorY, z1), Vector3f(x1, floorY, z0),
                     Vector3f(b0, bridgeY, z0), Vector3f(b0, bridgeY, z1), Vector3f(b1, bridgeY, z1), Vector3f(b1, bridgeY, z0)};
    NavTilePolygon floor;
    floor.vertices = {0, 1, 2, 3};
    floor.neighbours = {BorderEdge(4), BorderEdge(2), BorderEdge(0), BorderEdge(6)};
    NavTilePolygon bridge;
    bridge.vertices = {4, 5, 6, 7};
    tile.polygons = {floor, bridge};
    return tile;
}

namespace
{
    // Positions outside the drawing, or past the end of a short row, count as absent, so callers
    // can probe a neighbour without checking the range first.
    bool CellPresent(const std::vector<std::string>& rows, int ix, int iz)
    {
        if (iz < 0 || iz >= int(rows.size()) || ix < 0 || ix >= int(rows[size_t(iz)].size()))
            return false;
        const char c = rows[size_t(iz)][size_t(ix)];
        return c != ' ' && c != '.';
    }

    // 'a' is 10 and 'v' is 31, the largest area the default flags can shift by. Other characters,
    // '#' among them, give 0.
    uint8_t CellArea(char c)
    {
        if (c >= '0' && c <= '9')
            return uint8_t(c - '0');
        if (c >= 'a' && c <= 'v')
            return uint8_t(10 + (c - 'a'));
        return 0;
    }

    // The longest row sets the column count; shorter rows are treated as if they ended in empty
    // cells.
    int CellGridColumns(const std::vector<std::string>& rows)
    {
        size_t columns = 0;
        for (const std::string& row : rows)
            columns = std::max(columns, row.size());
        return int(columns);
    }
}  // namespace

// Counts the present cells ahead of this one, row by row, which must match the order in which
// CellGridTile appends polygons. For rows "#.#" and "##", cell (0, 1) is polygon 2 and cell (1, 0)
// gives -1.
int CellGridPolygon(const std::vector<std::string>& rows, int ix, int iz)
{
    if (!CellPresent(rows, ix, iz))
        return -1;
    int index = 0;
    for (int z = 0; z < int(rows.size()); ++z)
        for (int x = 0; x < int(rows[size_t(z)].size()); ++x)
        {
            if (x == ix && z == iz)
                return index;
            if (CellPresent(rows, x, z))
                ++index;
        }
    return -1;
}

// The tile is square even when the drawing isn't: three columns by two rows of cell size 2 give 6.
float CellGridTileWidth(float cell, const std::vector<std::string>& rows)
{
    return cell * float(std::max(CellGridColumns(rows), int(rows.size())));
}

NavTileDescription CellGridTile(int32_t tileX, int32_t tileZ, float cell, const std::vector<std::string>& rows, HeightPlane heights, bool bvTree)
{
    NavTileDescription tile;
    tile.tileX = tileX;
    tile.tileZ = tileZ;
    tile.bvTree = bvTree;
    const int columns = CellGridColumns(rows);
    const int rowCount = int(rows.size());
    const float width = CellGridTileWidth(cell, rows);
    const float x0 = float(tileX) * width, z0 = float(tileZ) * width;
    // Corners of empty cells are added too. That keeps the index formula below simple, and it
    // makes the default bounds cover the whole drawing, not just its polygons.
    for (int iz = 0; iz <= rowCount; ++iz)
        for (int ix = 0; ix <= columns; ++ix)
        {
            const float x = x0 + float(ix) * cell, z = z0 + float(iz) * cell;
            tile.vertices.push_back(Vector3f(x, heights.At(x, z), z));
        }
    auto vertex = [columns](int ix, int iz) { return uint16_t(iz * (columns + 1) + ix); };
    // An edge to a present cell is linked; one on the tile's outline faces the border.
    auto edge = [&](int ix, int iz, int nx, int nz, int side) -> uint16_t {
        if (CellPresent(rows, nx, nz))
            return InternalEdge(CellGridPolygon(rows, nx, nz));
        const bool outline = (side == 4 && ix == 0) || (side == 0 && ix == columns - 1) || (side == 6 && iz == 0) || (side == 2 && iz == rowCount - 1);
        return outline ? BorderEdge(side) : uint16_t(0);
    };
    for (int iz = 0; iz < rowCount; ++iz)
        for (int ix = 0; ix < columns; ++ix)
        {
            if (!CellPresent(rows, ix, iz))
                continue;
            NavTilePolygon p;
            p.vertices = {vertex(ix, iz), vertex(ix, iz + 1), vertex(ix + 1, iz + 1), vertex(ix + 1, iz)};
            p.neighbours = {edge(ix, iz, ix - 1, iz, 4), edge(ix, iz, ix, iz + 1, 2), edge(ix, iz, ix + 1, iz, 0), edge(ix, iz, ix, iz - 1, 6)};
            p.area = CellArea(rows[size_t(iz)][size_t(ix)]);
            tile.polygons.push_back(p);
        }
    return tile;
}

// A width of 16 with 32 cells gives a cell size of 0.5. tileSize must not be zero.
NavMeshBuildSettings SettingsForTileWidth(float width, int32_t agentTypeID, int32_t tileSize)
{
    NavMeshBuildSettings settings;
    settings.agentTypeID = agentTypeID;
    settings.tileSize = tileSize;
    settings.cellSize = width / float(tileSize);
    return settings;
}
}  // namespace navtest
