// Navigation data and project settings as serialized files hold them (assets and bundles
// from outside): the bytes are read as a NavMeshData and as a NavMeshProjectSettings, each in
// the platform's and in the other byte order. A data set read is loaded into the navigation
// manager, its heights asked for, and unloaded again: whatever the bytes, the loaded surface
// keeps one reference entry per tile, each naming the tile that reads the data's own bytes,
// and nothing stays in the tile store after the unload. Project settings always come out
// normalised.
#include <string.h>

#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"
#include "Runtime/NavMesh/Data/NavMeshProjectSettings.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/NavMesh/Query/HeightMeshQuery.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
template<class T>
T* NewObject()
{
    return static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

size_t StoreTileCount(const NavMesh* store)
{
    size_t count = 0;
    for (int32_t slot = 0; store != nullptr && slot < store->GetTileCapacity(); ++slot)
        count += store->GetTile(slot)->header != nullptr ? 1 : 0;
    return count;
}

void LoadAndUnload(NavMeshData& data)
{
    NavigationManager* manager = GetNavigationManager();
    if (manager == nullptr)
        fuzz::Fail("navmesh data: no navigation manager");
    const int32_t id = manager->LoadData(data);
    if (id != 0)
    {
        const LoadedSurface* surface = manager->FindSurface(id);
        if (surface == nullptr || surface->tileRefs.size() != data.GetNavMeshTiles().size())
            fuzz::Fail("navmesh data: a loaded surface without one entry per tile");
        for (size_t i = 0; i < surface->tileRefs.size(); ++i)
        {
            const PolygonRef ref = surface->tileRefs[i];
            const NavMeshTile* tile = ref != 0 ? manager->GetNavMesh()->GetTileForRef(ref) : nullptr;
            if (ref != 0 && (tile == nullptr || tile->data != data.GetNavMeshTiles()[i].m_MeshData.data()))
                fuzz::Fail("navmesh data: a tile entry naming another tile's bytes");
            if (ref == 0 && !data.GetNavMeshTiles()[i].m_MeshData.empty())
                fuzz::Fail("navmesh data: a loaded surface missing a tile");
        }
        // Heights over every mesh's box and heightmap origin: corrupt meshes were left out.
        for (const HeightMeshData& mesh : data.GetHeightMeshes())
        {
            for (const Vector3f& p : {mesh.m_Bounds.GetCenter(), mesh.m_Bounds.GetMin(), mesh.m_Bounds.GetMax()})
            {
                Vector3f point = p;
                manager->GetHeightMeshQuery()->GetHeight(point);
            }
        }
    }
    else if (manager->GetNavMesh() != nullptr && StoreTileCount(manager->GetNavMesh()) != 0)
        fuzz::Fail("navmesh data: a failed load left tiles in the store");
    manager->UnloadData(data);
    if (manager->GetSurfaceCount() != 0 || manager->GetNavMesh() != nullptr)
        fuzz::Fail("navmesh data: the unload left a surface or the run-time state");
}

void CheckNormalised(const NavMeshProjectSettings& settings)
{
    const core::string& first = settings.GetArea(0).name;
    if (first.size() == 7 && memcmp(first.c_str(), "Default", 7) == 0)
        fuzz::Fail("navmesh settings: area 0 still named Default");
    if (settings.GetSettingNames().empty() || settings.GetSettingNames()[0].empty())
        fuzz::Fail("navmesh settings: no first agent type name");
    if (settings.GetSettingsCount() == 0 || settings.GetSettingsByIndex(0)->agentTypeID != 0)
        fuzz::Fail("navmesh settings: the first agent type is not 0");
    for (int32_t i = -1; i <= NavMeshProjectSettings::kAreaCount; ++i)
        settings.GetAreaCost(i);
    if (settings.GetSettingsByIndex(settings.GetSettingsCount()) != nullptr)
        fuzz::Fail("navmesh settings: an entry past the last");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_without_fill(size, true);
    if (size != 0)
        memcpy(bytes.data(), data, size);
    for (bool swapped : {false, true})
    {
        NavMeshData* asset = NewObject<NavMeshData>();
        ReadObjectFromMemory(*asset, bytes, kNoTransferFlags, nullptr, swapped);
        LoadAndUnload(*asset);
        DestroyObjectImmediate(asset, true);

        NavMeshProjectSettings* settings = NewObject<NavMeshProjectSettings>();
        ReadObjectFromMemory(*settings, bytes, kNoTransferFlags, nullptr, swapped);
        CheckNormalised(*settings);
        DestroyObjectImmediate(settings, true);
    }
    fuzz::ReleaseFreedShadow();
    return 0;
}
