#pragma once
// [SECTION] DetailMesh: the carver's working copy of a tile's detail triangles, per polygon,
// with a small bounding-volume tree for each polygon of more than 6 triangles. Height
// picking and the two clipping steps of the carver visit one polygon's triangles under a
// box through QueryDetailBVTree, in batches of up to 32.
//
// Rules:
// - Positions are relative to the tile centre (the middle of the header bounds).
// - A polygon's vertices are contiguous: its own vertices in polygon order, then its extra
//   detail vertices, so the tile's polygon-local vertex numbers index them directly.
// - triangles holds four u16 per triangle at the tile's positions (three local vertex
//   numbers and the carried fourth value).
// - BVNode::index >= 0 is a leaf (a local triangle number), < 0 an inner node with -index
//   nodes below it; a tree is depth first, root first.
// - Built from a tile that passed ValidateNavMeshTile; TempAlloc; one thread.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

inline constexpr int kDetailTreeMinTriangles = 7;  // polygons with fewer have no tree
inline constexpr int kDetailQueryBatch = 32;

struct DetailMesh
{
    struct PolyRange
    {
        int32_t vertexBase;
        int32_t vertexCount;  // own vertices plus extra detail vertices
        int32_t triangleBase;  // the tile's firstTriangle
        int32_t triangleCount;
        int32_t nodeBase;
        int32_t nodeCount;  // 0 without a tree
    };

    struct BVNode
    {
        Vector3f boxMin;
        Vector3f boxMax;
        int32_t index;
    };

    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> triangles{kMemTempAlloc};
    dynamic_array<PolyRange> ranges{kMemTempAlloc};
    dynamic_array<BVNode> nodes{kMemTempAlloc};
};

// A tree item: the box of one triangle and its polygon-local number.
struct DetailBVItem
{
    Vector3f boxMin;
    Vector3f boxMax;
    int32_t triangle;
};

// Receives the triangles a query found, as absolute triangle numbers (triangle base + local
// number), 1 to kDetailQueryBatch per call.
class QueryDetailBVTreeCallback
{
public:
    virtual void ProcessTriangles(const DetailMesh& mesh, const DetailMesh::PolyRange& range, const int32_t* triangles, int count) = 0;

protected:
    ~QueryDetailBVTreeCallback() = default;
};

void BuildDetailMesh(DetailMesh& out, const uint8_t* tile);
// Appends the tree over items[first, end) (reordered in place, unstable) to nodes.
void BuildDetailBVTree(dynamic_array<DetailMesh::BVNode>& nodes, DetailBVItem* items, int32_t first, int32_t end);
// Every triangle of the polygon whose leaf box overlaps the box in x and z (y is ignored);
// every triangle when the polygon has no tree.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMesh::PolyRange& range, const Vector3f& boxMin, const Vector3f& boxMax,
                       QueryDetailBVTreeCallback& callback);
// The surface height under p on the polygon's detail triangles: interpolated inside a
// triangle (the last one in batch order wins), else the nearest edge's height in x and z;
// p.y when no triangle is near.
float PickDetailPolyHeight(const DetailMesh& mesh, int32_t polygon, const Vector3f& p);
