#pragma once
// NavTileBuilder: writes navigation tiles (layout in NavMeshTileFormat.h) for tests,
// benchmarks and fuzz seeds from a small description, field by field in native or the
// other byte order, so that it checks the store's reading rather than sharing its code.
// Helpers make the usual shapes: quad tiles and grids of them, a border split on one side,
// tiles at different heights, a bridge over a floor, tiles drawn as rows of cells.
//
// Polygons are wound clockwise seen from above (+y): for a square cell (x0, z0)-(x1, z1)
// the vertices (x0, z0), (x0, z1), (x1, z1), (x1, z0), so that edge 0 faces -x, edge 1 +z,
// edge 2 +x and edge 3 -z.

#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Data/NavMeshBuildSettings.h"

namespace navtest
{
    enum class TileByteOrder
    {
        kNative,
        kSwapped,
    };

    // Raw edge entries.
    inline uint16_t InternalEdge(int polygonIndex) { return uint16_t(polygonIndex + 1); }
    inline uint16_t BorderEdge(int side) { return uint16_t(0x8000 | side); }

    struct NavTilePolygon
    {
        std::vector<uint16_t> vertices;  // indices into the tile's vertices
        std::vector<uint16_t> neighbours;  // one raw entry per edge; missing entries are 0 (solid)
        uint8_t area = 0;
        std::optional<uint32_t> flags;  // 1 << area unless given
        std::vector<Vector3f> detailVertices;  // beyond the polygon's own
        // Polygon-local vertex numbers and the carried fourth value; empty with fanDetail
        // set: a fan over the polygon's own vertices.
        std::vector<std::array<uint16_t, 4>> detailTriangles;
    };

    struct NavTileDescription
    {
        int32_t tileX = 0;
        int32_t tileZ = 0;
        int32_t agentType = 0;
        std::vector<Vector3f> vertices;
        std::vector<NavTilePolygon> polygons;
        bool fanDetail = true;
        bool bvTree = false;  // written depth first, with the trailing unused node
        float nodeQuantization = 0.0f;  // 0: min(100, 65534 / the largest bounds span)
        std::optional<Vector3f> boundsMin;  // the vertices' box unless given
        std::optional<Vector3f> boundsMax;
    };

    std::vector<uint8_t> WriteNavTile(const NavTileDescription& tile, TileByteOrder order = TileByteOrder::kNative);

    // Heights y = base + perX * x + perZ * z.
    struct HeightPlane
    {
        float base = 0.0f;
        float perX = 0.0f;
        float perZ = 0.0f;
        float At(float x, float z) const { return base + perX * x + perZ * z; }
    };

    // cells x cells square polygons over [tileX, tileX + 1] x [tileZ, tileZ + 1] times width,
    // polygon iz * cells + ix at cell (ix, iz); inner edges linked, outer edges marked as
    // border on their side.
    NavTileDescription QuadTile(int32_t tileX, int32_t tileZ, float width, int cells, HeightPlane heights = {}, bool bvTree = true);
    // The tiles of an nx by nz grid of quad tiles, x then z.
    std::vector<std::vector<uint8_t>> QuadTileGrid(int nx, int nz, float width, int cells, bool bvTree = true);
    // Tile (0, 0) of one cell beside tile (1, 0) of two: one border edge meets two.
    std::array<NavTileDescription, 2> SplitBorderTiles(float width);
    // Tile (0, 0) at height 0 beside tile (1, 0) at height step.
    std::array<NavTileDescription, 2> HeightStepTiles(float width, float step);
    // A floor polygon (0) over the whole tile at floorY and a bridge polygon (1) over its
    // middle third along x at bridgeY, not linked to each other.
    NavTileDescription BridgeOverFloorTile(int32_t tileX, int32_t tileZ, float width, float floorY, float bridgeY, bool bvTree = true);

    // A tile drawn as rows of square cells: rows[iz][ix] is the cell at x = x0 + ix * cell,
    // z = z0 + iz * cell, with (x0, z0) = (tileX, tileZ) times the tile width (the longer
    // side). ' ' or '.' is no polygon, '#' a polygon of area 0, '0'-'9' and 'a'-'v' one of
    // that area (10-31). Polygons are numbered row by row; neighbouring cells are linked,
    // cells on the tile's outline get border edges, the others solid ones.
    NavTileDescription CellGridTile(int32_t tileX, int32_t tileZ, float cell, const std::vector<std::string>& rows, HeightPlane heights = {},
                                    bool bvTree = true);
    // The width of the tile CellGridTile makes of these rows.
    float CellGridTileWidth(float cell, const std::vector<std::string>& rows);
    // The polygon index of cell (ix, iz), -1 where there is none.
    int CellGridPolygon(const std::vector<std::string>& rows, int ix, int iz);

    // Build settings whose tiles are width wide: tileSize cells of width / tileSize (the
    // border tolerance); a power of two keeps tileSize * cellSize exactly width.
    NavMeshBuildSettings SettingsForTileWidth(float width, int32_t agentTypeID = 0, int32_t tileSize = 32);
}
