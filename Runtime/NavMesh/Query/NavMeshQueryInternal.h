#pragma once
// What the query's units share and nothing outside them includes: the largest float, the
// tile frame conversions and the walk of an element's links.

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Geometry/FrameTransforms.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace navmesh_query
{
    inline constexpr float kFloatMax = 3.4028235e38f;
    // The detail bits a success carries on.
    inline constexpr uint32_t kStatusDetailMask = 0x00FFFFFFu;

    using navmesh_frames::MultiplyPoint;
    using navmesh_frames::MultiplyVector;

    // World to the tile's frame and back; untransformed tiles (and none) pass points through.
    inline Vector3f WorldToTile(const NavMeshTile* tile, const Vector3f& p)
    {
        if (tile == nullptr || !tile->transformed)
            return p;
        Matrix4x4f m;
        m.SetTRInverse(tile->position, tile->rotation);
        return MultiplyPoint(m, p);
    }

    inline Vector3f TileToWorld(const NavMeshTile* tile, const Vector3f& p)
    {
        if (tile == nullptr || !tile->transformed)
            return p;
        Matrix4x4f m;
        m.SetTR(tile->position, tile->rotation);
        return MultiplyPoint(m, p);
    }

    inline Vector3f TileDirectionToWorld(const NavMeshTile* tile, const Vector3f& v)
    {
        if (tile == nullptr || !tile->transformed)
            return v;
        Matrix4x4f m;
        m.SetTR(tile->position, tile->rotation);
        return MultiplyVector(m, v);
    }

    // The first link of ref (a polygon or connection) whose target is to; null when none.
    inline const PolyLink* FindLinkTo(const NavMesh& mesh, PolygonRef ref, PolygonRef to)
    {
        for (const PolyLink* link = mesh.GetFirstLink(ref); link != nullptr; link = mesh.GetLink(link->next))
            if (link->target == to)
                return link;
        return nullptr;
    }

    // A detail triangle's corner k: the polygon's own vertex below its vertex count, else a
    // detail vertex of its range.
    inline const Vector3f& DetailCorner(const NavMeshTile& tile, const TilePolygon& polygon, const PolygonDetailRange& range, uint16_t k)
    {
        return k < polygon.vertexCount ? tile.vertices[polygon.vertexIndices[k]] : tile.detailVertices[range.firstVertex + (k - polygon.vertexCount)];
    }
}
