#pragma once
// [SECTION] HeightMeshQuery: precise ground heights under points of the navigation mesh.
// The mesh's polygons follow the ground only roughly; a NavMeshData may carry exact height
// data: height meshes (triangle soups with a flattened bounding-volume tree) and references
// to terrain heightmaps. The navigation manager registers each loaded surface's height data
// here; the crowd corrects agent heights with GetHeight.
//
// Rules:
// - Points and height data are compared as stored: no surface placement is applied.
// - A height mesh counts when it lies in a box of half size cellSize around the point in x
//   and z, between the best height found so far and climb above the point; a terrain counts
//   when its height lies strictly below the point. Of the best mesh height and the best
//   terrain height the one nearer the point wins, a tie going to the terrain.
// - The data stays the NavMeshData's: a surface must be removed before its data changes or
//   goes. A height mesh whose indices, leaves or escape offsets would lead outside its
//   arrays is left out when its surface is added (logged).
// - GetHeight only reads and allocates nothing: any number of threads may call it while no
//   surface is added or removed.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"

class HeightMeshQuery
{
public:
    HeightMeshQuery();
    virtual ~HeightMeshQuery();
    HeightMeshQuery(const HeightMeshQuery&) = delete;
    HeightMeshQuery& operator=(const HeightMeshQuery&) = delete;

    // Nothing when both lists are empty. Otherwise sets (or replaces) the surface's record;
    // a cell size that is not above 0.001 (or not finite) is stored as 0.001.
    void AddSurface(int32_t surfaceID, const HeightMeshList& heightMeshes, const HeightmapList& heightmaps, float cellSize, float climb);
    void RemoveSurface(int32_t surfaceID);
    bool HasSurface(int32_t surfaceID) const;
    int32_t GetSurfaceCount() const { return (int32_t)m_Surfaces.size(); }
    // The stored cell size of a surface, 0 when it has no record.
    float GetSurfaceCellSize(int32_t surfaceID) const;

    // Replaces point.y by the corrected height and answers true, or leaves the point and
    // answers false when no height data lies under it.
    bool GetHeight(Vector3f& point) const;

private:
    struct HeightSurface
    {
        int32_t surfaceID;
        const HeightMeshData** meshes;  // the usable height meshes, in list order (label AI)
        int32_t meshCount;
        const HeightmapList* heightmaps;
        float cellSize;
        float climb;
    };

    HeightSurface* Find(int32_t surfaceID);
    const HeightSurface* Find(int32_t surfaceID) const;
    bool GetHeightMeshHeight(const Vector3f& point, float& height) const;
    bool GetTerrainHeight(const Vector3f& point, float& height) const;

    dynamic_array<HeightSurface> m_Surfaces;  // ascending surface ID
};

// The loading check of one height mesh: every index inside the vertices and a whole number
// of triangles, every leaf's triangles inside them, every escape offset at least 1 and
// inside the nodes.
bool IsHeightMeshUsable(const HeightMeshData& mesh);
