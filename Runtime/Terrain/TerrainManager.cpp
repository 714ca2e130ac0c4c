/*
 * Keeps the list of active terrains and draws them for each camera. The module hooks create one
 * manager and publish it, terrains join and leave its list, and the cull walks that list in
 * passes: refresh each visible terrain's camera set, link neighbours, restrict patch levels, then
 * draw. Trees also take a second path: their scene nodes are gathered into arrays the manager
 * owns, and the culling result comes back to AfterCulling as indices into those arrays. The other
 * functions answer height, geometry and component queries or rewrite lightmap indices.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Startup/ITerrainPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Renderers/RenderingCallbacks.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Details/DetailRenderer.h"
#include "Runtime/Terrain/Rendering/PatchIndices.h"
#include "Runtime/Terrain/Rendering/SplatMaterialSet.h"
#include "Runtime/Terrain/Rendering/TerrainPatchRenderer.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

namespace terrain_manager
{
    enum { kTerrainModuleNumber = 15 };

    // Set and cleared by the module hooks. It is null outside that span, so users of
    // GetTerrainManager have to allow for null, as AfterCulling does.
    TerrainManager* s_Manager = nullptr;

    // The neighbour sides in the order they are checked, with their warnings.
    const char* const kNeighborWarnings[4] = {
        "Left neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
        "Top neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
        "Right neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
        "Bottom neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
    };

    // A terrain that passed the first pass of the cull, with its set for the camera. The terrain
    // keeps its sets by value in an array, so no set may be added or dropped while these pointers
    // are held; the later passes only look sets up with create false.
    struct CulledTerrain
    {
        Terrain* terrain;
        TerrainCameraRenderers* set;
    };

    // Layer n is tested against bit n of the mask: a terrain on layer 8 is visible when the mask
    // contains 0x100.
    bool LayerVisible(uint32_t cullingMask, const Terrain& terrain)
    {
        return (cullingMask & (1u << terrain.GetGameObject().GetLayer())) != 0;
    }

    // The same test guards node collection, LOD data and drawing, so the three agree on which
    // terrains have trees. Render flags of 5 (height map and details) fail it, since 5 & 2 is 0.
    bool DrawsTrees(const Terrain& terrain)
    {
        return (terrain.GetRenderFlags() & Terrain::kRenderTrees) != 0 && terrain.GetDrawTreesAndFoliage() &&
               TerrainManager::DrawsAtDistance(terrain.GetTreeDistance());
    }

    // A neighbour that also draws its height map and has a set for this camera.
    TerrainPatchRenderer* NeighborRenderer(Terrain* neighbor, const Camera& camera)
    {
        if (neighbor == nullptr || !neighbor->DrawsHeightmap())
            return nullptr;
        // With create false the lookup cannot make a set for a neighbour the first pass passed
        // over; that side then counts as having no neighbour.
        TerrainCameraRenderers* set = neighbor->GetCameraRenderers(camera, false);
        return set != nullptr ? set->patchRenderer : nullptr;
    }

    // Checked cast for callers that hold only an Object. Null and objects of another class both
    // give null, which the height and patch functions turn into a false return.
    TerrainData* AsTerrainData(Object* object)
    {
        return object != nullptr && object->IsDerivedFrom(*::TypeOf<TerrainData>()) ? static_cast<TerrainData*>(object) : nullptr;
    }

    // Adds delta (modulo 65536) to an index from start below the reserved values.
    uint16_t ShiftIndex(uint16_t index, int start, int delta)
    {
        // The reserved values are markers and not positions, so a shift must leave them alone:
        // 0xFFFF with a delta of 4 would otherwise wrap to 3 and look like a real index.
        if ((int)index < start || index >= Terrain::kLightmapReserved)
            return index;
        // Unsigned arithmetic makes a negative delta work as a subtraction once the sum is cut to
        // 16 bits: index 5 with delta -2 gives 3.
        return (uint16_t)((uint32_t)index + (uint32_t)delta);
    }
}

// Constructing this object during static initialisation ties the two functions to the module
// number, so nothing here calls them directly.
static ModuleHookAttachment s_TerrainModuleHooks(terrain_manager::kTerrainModuleNumber, &InitializeTerrainModule,
                                                 &CleanupTerrainModule);

void InitializeTerrainModule()
{
    using terrain_manager::s_Manager;
    // A repeated call does nothing, which keeps the wind callbacks from being registered twice for
    // one manager.
    if (s_Manager != nullptr)
        return;
    s_Manager = MORVA_NEW(TerrainManager, kMemTerrain)();
    SetITerrainManager(s_Manager);
    RegisterWindPlayerLoopCallbacks();
}

// Undoes InitializeTerrainModule in reverse order: callbacks, published interface, then the
// manager itself. The pointer is nulled at the end, so a second call returns at the check.
void CleanupTerrainModule()
{
    using terrain_manager::s_Manager;
    if (s_Manager == nullptr)
        return;
    UnregisterWindPlayerLoopCallbacks();
    // Another implementation may have been published in the meantime; it is left in place.
    if (GetITerrainManager() == s_Manager)
        SetITerrainManager(nullptr);
    MORVA_DELETE(s_Manager, kMemTerrain);
    s_Manager = nullptr;
}

TerrainManager* GetTerrainManager()
{
    return terrain_manager::s_Manager;
}

TerrainManager::TerrainManager() : m_Count(0), m_HandledFlags(kMemTerrain), m_TreeNodes(kMemTerrain), m_TreeBounds(kMemTerrain)
{
    // The callback finds the manager again through GetTerrainManager, so the registration carries
    // no pointer to this object. The destructor has to take it off again.
    GetRenderingCallbacks().afterCulling.Register(&TerrainManager::AfterCulling);
}

TerrainManager::~TerrainManager()
{
    GetRenderingCallbacks().afterCulling.Unregister(&TerrainManager::AfterCulling);
    m_HandledFlags.free_memory();
    // The nodes are members of the terrains, so the list owns no terrain and clearing it deletes
    // none.
    m_ActiveTerrains.clear();
}

void TerrainManager::AfterCulling(const RendererSceneVisibleNodes& visible)
{
    TerrainManager* manager = GetTerrainManager();
    if (manager == nullptr || visible.treeIndices == nullptr)
        return;
    // The visible indices refer to the node and flag arrays of the last CollectTreeSceneNodes
    // call, so this has to run before another collection replaces them. The count is capped at the
    // number of flags: 10 visible entries against 6 flags pass on 6, and nothing collected gives
    // 0.
    const size_t count = std::min((size_t)visible.treeCount, manager->m_HandledFlags.size());
    TreeRenderer::UpdateVisibleTreeWind(visible.treeIndices, count, manager->m_TreeNodes.data(),
                                        manager->m_HandledFlags.data());
}

// [SECTION] Height queries
physicskit::HeightField* TerrainManager::GetPhysicsHeightField(Heightmap& heightmap)
{
    // The height field is built on first request and then kept by the height map. The second read
    // fetches what the rebuild made.
    if (heightmap.GetPhysicsHeightField() == nullptr)
        heightmap.RecreatePhysicsHeightField();
    return heightmap.GetPhysicsHeightField();
}

Vector3f TerrainManager::GetHeightmapSize(const Heightmap& heightmap)
{
    return heightmap.GetSize();
}

bool TerrainManager::SampleHeight(Object* terrainData, const Vector3f& origin, const Vector3f& point, float& height)
{
    const TerrainData* data = terrain_manager::AsTerrainData(terrainData);
    if (data == nullptr)
        return false;
    const Heightmap& map = data->GetHeightmap();
    // Turns the world offset into 0 to 1 across the terrain. The cells count, not the samples: 513
    // samples at scale 2 span 512 * 2 = 1024 units, so a point 256 units from the origin has u =
    // 0.25.
    const float u = (point.x - origin.x) * (1.0f / (map.GetScale().x * (float)(map.GetWidth() - 1)));
    // Both edges are inside, so a point exactly on the border is still answered. On any false
    // return the caller's height stays untouched.
    if (u > 1.0f || u < 0.0f)
        return false;
    const float v = (point.z - origin.z) * (1.0f / (map.GetScale().z * (float)(map.GetHeight() - 1)));
    if (v > 1.0f || v < 0.0f)
        return false;
    // The interpolated height is relative to the terrain, and origin.y lifts it into world space.
    // The y of the point plays no part.
    height = origin.y + map.GetInterpolatedHeight(u, v);
    return true;
}

bool TerrainManager::CreatePatchMeshes(Object* terrainData, const Vector3f& position, dynamic_array<Mesh*>& meshes)
{
    TerrainData* data = terrain_manager::AsTerrainData(terrainData);
    if (data == nullptr)
        return false;
    // A temporary patch renderer, separate from the camera sets, supplies the patch layout and is
    // gone when the function returns.
    TerrainPatchRenderer patches(data->GetInstanceID(), position);
    // Level 0 has the most patches: with 3 levels a side has 8, which makes 64 in all.
    const int side = 1 << patches.GetLevels();
    // Old pointers are dropped without deleting their meshes. The new meshes are left to the
    // caller, as nothing here keeps them.
    meshes.clear();
    meshes.reserve((size_t)side * (size_t)side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            Mesh* mesh = patches.CreatePatchMesh(x, y, 0);
            // A patch without a mesh is skipped, so the result can be shorter than side * side and
            // a position in it does not identify the patch. The name below carries the
            // coordinates.
            if (mesh == nullptr)
                continue;
            char name[256];
            // Data named Hills gives "Hills[2][5]" for x 2 and y 5. A longer result is cut to 255
            // characters and still terminated.
            snprintf(name, sizeof(name), "%s[%i][%i]", data->GetName(), x, y);
            mesh->SetName(name);
            meshes.push_back(mesh);
        }
    return true;
}

bool TerrainManager::CollectPatchGeometry(Object* terrainData, const Vector3f& position, dynamic_array<SharedMeshData*>& out,
                                          const AABB& box)
{
    constexpr uint32_t kVertexCount = Heightmap::kPatchVertices * Heightmap::kPatchVertices;
    TerrainData* data = terrain_manager::AsTerrainData(terrainData);
    if (data == nullptr)
        return false;
    TerrainPatchRenderer patches(data->GetInstanceID(), position);
    out.clear();
    const Heightmap& map = data->GetHeightmap();
    // Data without patches counts as success with an empty list; false is kept for an object that
    // is not terrain data.
    if (!map.HasPatchData())
        return true;
    // All patches are taken at level 0, so one strip with full edges is fetched once and copied
    // into each geometry.
    const PatchIndexList strip = GetPatchIndices(TerrainPatchRenderer::kEdgeFull);
    const int side = 1 << patches.GetLevels();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const AABB& bounds = patches.NodeAt(x, y, 0)->bounds;
            bool overlaps = true;
            // Boxes overlap on an axis when their centres are closer than the sum of their half
            // sizes: centres 10 apart overlap with extents 6 and 5, while extents 6 and 4 merely
            // touch and do not count. All three axes must overlap.
            for (int axis = 0; axis < 3; ++axis)
                overlaps &= fabsf(bounds.m_Center[axis] - box.m_Center[axis]) < bounds.m_Extent[axis] + box.m_Extent[axis];
            if (!overlaps)
                continue;
            // Each geometry is allocated here and handed over through out, so the caller has to
            // release it.
            SharedMeshData* geometry = MORVA_NEW(SharedMeshData, kMemTerrain)(kMemTerrain);
            VertexData& vertices = geometry->GetVertexData();
            vertices.Resize(kVertexCount, 1u << kShaderChannelVertex, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats);
            map.FillPatchVertices(vertices.GetChannelPointer(kShaderChannelVertex), vertices.GetVertexSize(), x, y, 0);
            // The index buffer is sized in bytes: 1000 indices of 16 bits take 2000. It can stay
            // unfilled because the copy below writes all of it.
            geometry->m_IndexBuffer.resize_without_fill(strip.count * sizeof(uint16_t));
            memcpy(geometry->m_IndexBuffer.data(), strip.indices, strip.count * sizeof(uint16_t));
            SubMesh subMesh;
            subMesh.indexCount = strip.count;
            subMesh.topology = kMeshTopologyTriangleStrip;
            subMesh.vertexCount = kVertexCount;
            // These bounds, like the vertices, come from the height map, which is not given the
            // position. The overlap test used the bounds of the renderer that was built with it.
            subMesh.localAABB = map.GetPatchBounds(x, y, 0);
            geometry->m_SubMeshes.push_back(subMesh);
            out.push_back(geometry);
        }
    return true;
}

namespace terrain_manager
{
    void DrawHeightmap(Terrain& terrain, TerrainCameraRenderers& set, const Camera& camera)
    {
        TerrainRenderContext context{};
        context.camera = const_cast<Camera*>(&camera);
        context.layer = (int)terrain.GetGameObject().GetLayer();
        context.castShadows = terrain.GetCastShadows();
        context.reflectionProbeUsage = terrain.GetReflectionProbeUsage();
        const Transform* anchor = terrain.GetGameObject().QueryTransform();
        // The anchor is looked up only while reflection probes are in use (usage 1 and above).
        // Usage 0 or a missing transform leaves the ID at 0.
        context.probeAnchor = terrain.GetReflectionProbeUsage() >= 1 && anchor != nullptr ? anchor->GetInstanceID() : 0;
        terrain.GetMaterials(context.passMaterials, context.passMaterialCount, context.baseMapMaterial);
        set.patchRenderer->Render(context);
    }

    void DrawTrees(Terrain& terrain, TerrainCameraRenderers& set, Camera& camera)
    {
        // -1 and 0 stand for no baked range. They are passed on as well, so the tree renderer does
        // not keep a range from an earlier draw.
        int first = -1, count = 0;
        LightProbes* probes = GetSceneLightProbes();
        if (terrain.GetBakeLightProbesForTrees() && terrain.GetTerrainData() != nullptr && probes != nullptr)
            probes->GetTreeProbeRange(terrain.GetInstanceID(), first, count);
        set.treeRenderer->SetBakedLightProbeRange(first, count);
        const int layer = (int)terrain.GetGameObject().GetLayer();
        // Only directional lights for the terrain's layer are gathered; without a light manager
        // the list stays empty and the trees are still rendered.
        dynamic_array<Light*> lights(kMemTempAlloc);
        if (LightManager* manager = GetLightManagerPtr())
            manager->GetLights(kLightDirectional, layer, lights);
        set.treeRenderer->Render(camera, lights, layer, terrain.GetTreeDistance(), terrain.GetTreeBillboardDistance(),
                                 terrain.GetTreeCrossFadeLength());
    }
}

// [SECTION] Culling
void TerrainManager::CullAllTerrains(const Camera& camera, const CameraCullingParameters& parameters)
{
    using namespace terrain_manager;
    dynamic_array<CulledTerrain> culled(kMemTempAlloc);
    culled.reserve((size_t)m_Count);
    for (ListNode<Terrain>* node = m_ActiveTerrains.front(); node != nullptr; node = m_ActiveTerrains.next(*node))
    {
        Terrain& terrain = *node->GetData();
        if (!LayerVisible(parameters.cullingMask, terrain))
            continue;
        const Vector3f position = terrain.GetPosition();
        const Vector3f& cached = terrain.GetCachedPosition();
        // The comparison is exact, so the smallest move flushes. The new position is stored and
        // the old sets are dropped before the lookup below, which makes a fresh set in the same
        // cull.
        if (position.x != cached.x || position.y != cached.y || position.z != cached.z)
        {
            terrain.SetCachedPosition(position);
            terrain.FlushRenderers();
        }
        // Stale sets go first, so that pending changes are not applied to sets about to be
        // dropped. Both steps come before the lookup, because its pointer is kept for the later
        // passes.
        terrain.CollectUnusedCameraRenderers();
        terrain.ApplyPendingChanges();
        TerrainCameraRenderers* set = terrain.GetCameraRenderers(camera, true);
        if (set == nullptr)
            continue;
        // Not checked for null: a terrain without data got no set and was skipped above.
        TerrainData* data = terrain.GetTerrainData();
        const Vector3f size = data->GetHeightmap().GetSize();
        // No extent in x or z leaves nothing to draw. A size of 0 in y is merely flat and goes on.
        if (size.x == 0.0f || size.z == 0.0f)
            continue;
        culled.push_back(CulledTerrain{&terrain, set});
        if (data->GetSplatDatabase().IsBaseMapDirty())
            data->GetSplatDatabase().GenerateBaseMap(false);
        if (terrain.DrawsHeightmap())
        {
            // Splat materials at any distance when only the height map is drawn.
            const float splatDistance = terrain.GetRenderFlags() == Terrain::kRenderHeightmap ? FLT_MAX : terrain.GetSplatMapDistance();
            // Each terrain picks its levels on its own here; the next two passes fit them to the
            // neighbours. Render flags of exactly 1 use FLT_MAX, while flags of 7 use the stored
            // splat distance.
            set->patchRenderer->UpdateLevelOfDetail(camera, terrain.GetHeightmapMaximumLOD(), terrain.GetHeightmapPixelError(),
                                                    splatDistance);
        }
    }

    // Linking waits for the whole first pass, since a neighbour further down the list may only
    // have received its set for this camera there.
    for (CulledTerrain& entry : culled)
    {
        Terrain& terrain = *entry.terrain;
        if (!terrain.DrawsHeightmap())
            continue;
        // The order has to match kNeighborWarnings and the warning bits: top is side 1, with bit
        // 2.
        Terrain* sides[4] = {terrain.GetLeftNeighbor(), terrain.GetTopNeighbor(), terrain.GetRightNeighbor(),
                             terrain.GetBottomNeighbor()};
        TerrainPatchRenderer* renderers[4];
        for (int side = 0; side < 4; ++side)
        {
            renderers[side] = NeighborRenderer(sides[side], camera);
            // A missing renderer needs no warning, and equal level counts are what lets two
            // terrains be linked.
            if (renderers[side] == nullptr || renderers[side]->GetLevels() == entry.set->patchRenderer->GetLevels())
                continue;
            // The cull runs again and again, so the bit limits each side to one warning per
            // terrain. The link is refused every time, warned or not.
            if ((terrain.NeighborWarningsGiven() & (1 << side)) == 0)
            {
                terrain.NeighborWarningsGiven() |= (uint8_t)(1 << side);
                WarningStringObject(kNeighborWarnings[side], terrain.GetInstanceID());
            }
            renderers[side] = nullptr;
        }
        // Called even when all four are null, so that a neighbour linked in an earlier cull and
        // now gone does not stay linked.
        entry.set->patchRenderer->SetNeighbors(renderers[0], renderers[1], renderers[2], renderers[3]);
    }
    // A separate pass, because restricting can depend on patches across a link: by now every
    // terrain in the list has both its levels and its links.
    for (CulledTerrain& entry : culled)
        if (entry.terrain->DrawsHeightmap())
            entry.set->patchRenderer->RestrictLevels();

    // Drawing starts once no levels change any more. Height map, details and trees are switched
    // separately, so a terrain with a hidden height map can still draw its plants.
    for (CulledTerrain& entry : culled)
    {
        Terrain& terrain = *entry.terrain;
        if (terrain.DrawsHeightmap())
            DrawHeightmap(terrain, *entry.set, camera);
        if ((terrain.GetRenderFlags() & Terrain::kRenderDetails) != 0 && terrain.GetDrawTreesAndFoliage() &&
            DrawsAtDistance(terrain.GetDetailObjectDistance()))
            entry.set->detailRenderer->Render(const_cast<Camera&>(camera), (int)terrain.GetGameObject().GetLayer(),
                                              terrain.GetDetailPatchUpdate(), terrain.GetDetailObjectDistance(),
                                              terrain.GetDetailObjectDensity());
        if (DrawsTrees(terrain))
            DrawTrees(terrain, *entry.set, const_cast<Camera&>(camera));
    }
}

// [SECTION] The list
void TerrainManager::AddTerrain(Terrain& terrain)
{
    ListNode<Terrain>& node = terrain.GetManagerNode();
    // Adding twice must not count twice: m_Count has to match the length of the list, from which
    // the cull reserves its array.
    if (node.IsInList())
        return;
    m_ActiveTerrains.push_back(node);
    ++m_Count;
}

void TerrainManager::RemoveTerrain(Terrain& terrain)
{
    // The call reports whether the node was linked, so removing a terrain that is not in the list
    // leaves the count alone.
    if (terrain.GetManagerNode().RemoveFromList())
        --m_Count;
}

Terrain* TerrainManager::GetFirstTerrain()
{
    ListNode<Terrain>* node = m_ActiveTerrains.front();
    return node != nullptr ? node->GetData() : nullptr;
}

// Walks every camera set of every active terrain. The sets stay in place, so later culls find them
// again.
void TerrainManager::UnloadAllGfxResources()
{
    for (ListNode<Terrain>* node = m_ActiveTerrains.front(); node != nullptr; node = m_ActiveTerrains.next(*node))
        for (const TerrainCameraRenderers& set : node->GetData()->GetCameraRendererSets())
            set.patchRenderer->UnloadGfxResources();
}

void TerrainManager::VisitTerrains()
{
    for (ListNode<Terrain>* node = m_ActiveTerrains.front(); node != nullptr; node = m_ActiveTerrains.next(*node))
    {
    }
}

// [SECTION] Terrain queries
Material* TerrainManager::GetBaseMapMaterial(Terrain& terrain)
{
    SplatMaterialSet* set = terrain.GetSplatMaterials();
    // Null while the terrain is out of the manager, as it has no material set then.
    return set != nullptr ? set->GetBaseMapMaterial() : nullptr;
}

FastPropertyName TerrainManager::GetMainTexturePropertyName()
{
    // The name is resolved on the first call and kept for later ones.
    static FastPropertyName mainTexture;
    if (mainTexture.index == FastPropertyName::kNotInitialized)
        mainTexture.Init("_MainTex");
    return mainTexture;
}

AABB TerrainManager::GetTerrainWorldBounds(Terrain& terrain)
{
    return terrain.GetWorldBounds();
}

AABB TerrainManager::GetTerrainProbeBounds(Object& terrain)
{
    // An object of another class gives a box of size zero at the world origin, not an error.
    if (!terrain.IsDerivedFrom(*::TypeOf<Terrain>()))
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return static_cast<Terrain&>(terrain).GetWorldBounds();
}

TerrainData* TerrainManager::GetTerrainData(Terrain& terrain)
{
    return terrain.GetTerrainData();
}

Vector3f TerrainManager::GetTerrainPosition(Terrain& terrain)
{
    return terrain.GetPosition();
}

Mesh* TerrainManager::GetQuadMesh(Terrain& terrain)
{
    return terrain.GetQuadMesh();
}

void TerrainManager::GetLightmapScaleOffset(Terrain& terrain, int which, float out[4])
{
    const Vector4f st = terrain.GetLightmapScaleOffset(which);
    out[0] = st.x;
    out[1] = st.y;
    out[2] = st.z;
    out[3] = st.w;
}

// [SECTION] Trees
void TerrainManager::CollectTreeSceneNodes(const Camera& camera, RendererCullingList& out)
{
    using namespace terrain_manager;
    // The arrays are members because the result points into them; a list handed out earlier stops
    // being valid with this call.
    m_TreeNodes.clear();
    m_TreeBounds.clear();
    for (ListNode<Terrain>* node = m_ActiveTerrains.front(); node != nullptr; node = m_ActiveTerrains.next(*node))
    {
        Terrain& terrain = *node->GetData();
        if (!DrawsTrees(terrain))
            continue;
        // Only existing sets are used, so CullAllTerrains has to run for the camera first. A
        // terrain without a set contributes no trees.
        if (TerrainCameraRenderers* set = terrain.GetCameraRenderers(camera, false))
            set->treeRenderer->CollectSceneNodes(m_TreeNodes, m_TreeBounds);
    }
    // Filled in after the walk, since appending nodes can move the arrays' storage.
    out = RendererCullingList{m_TreeNodes.data(), m_TreeBounds.data(), (uint64_t)m_TreeNodes.size()};
    m_HandledFlags.resize(m_TreeNodes.size(), 0, false);
    // Resizing alone would keep old marks: going from 50 nodes to 30 leaves the first 30 bytes as
    // the previous camera set them. The check keeps an empty array's pointer out of memset.
    if (!m_HandledFlags.empty())
        memset(m_HandledFlags.data(), 0, m_HandledFlags.size());
}

void TerrainManager::CollectTreeLODData(const Camera& camera, LODGroupManager** table, int size)
{
    using namespace terrain_manager;
    for (ListNode<Terrain>* node = m_ActiveTerrains.front(); node != nullptr; node = m_ActiveTerrains.next(*node))
    {
        Terrain& terrain = *node->GetData();
        if (!DrawsTrees(terrain))
            continue;
        TerrainCameraRenderers* set = terrain.GetCameraRenderers(camera, false);
        if (set == nullptr)
            continue;
        LODGroupManager& manager = set->treeRenderer->GetLODGroupManager();
        const int slot = manager.GetRegistrySlot();
        // Each LOD manager goes into the table at its own registry slot. With a size of 4, slots 0
        // to 3 are written; a negative or larger slot is skipped, and entries no terrain claims
        // keep what the caller put there.
        if (slot >= 0 && slot < size)
            table[slot] = &manager;
    }
}

// [SECTION] Lightmaps
void TerrainManager::ClearLightmapAssignments()
{
    dynamic_array<Object*> terrains(kMemTempAlloc);
    // Searches all loaded terrains and not just the active list, so that disabled ones are cleared
    // too.
    Object::FindObjectsOfType(::TypeOf<Terrain>(), terrains);
    for (Object* object : terrains)
    {
        if (object->IsPersistent())
            continue;
        Terrain& terrain = *static_cast<Terrain*>(object);
        // Sets both 16-bit halves to 0xFFFF, which is kLightmapNone.
        terrain.SetLightmapIndices(0xFFFFFFFFu);
        // Scale 1 and offset 0 are the neutral mapping, restored for both lightmap kinds.
        terrain.SetLightmapScaleOffset(Vector4f(1, 1, 0, 0), 0);
        terrain.SetLightmapScaleOffset(Vector4f(1, 1, 0, 0), 1);
    }
}

void TerrainManager::OffsetLightmapIndices(const InstanceID* loadedObjects, int count, int staticOffset, int dynamicOffset)
{
    for (int i = 0; i < count; ++i)
    {
        Object* object = Object::IDToPointer(loadedObjects[i]);
        // The list may hold objects of any class and IDs that no longer resolve; both are passed
        // over.
        if (object == nullptr || !object->IsDerivedFrom(*::TypeOf<Terrain>()))
            continue;
        Terrain& terrain = *static_cast<Terrain*>(object);
        const uint32_t packed = terrain.GetLightmapIndices();
        // The halves move independently. Packed 0xFFFF0002 with offsets 3 and 5 becomes
        // 0xFFFF0005: the low index goes from 2 to 5, while the high one is reserved and stays.
        const uint16_t low = terrain_manager::ShiftIndex((uint16_t)(packed & 0xFFFFu), 0, staticOffset);
        const uint16_t high = terrain_manager::ShiftIndex((uint16_t)(packed >> 16), 0, dynamicOffset);
        terrain.SetLightmapIndices((uint32_t)low | ((uint32_t)high << 16));
    }
}

void TerrainManager::ShiftLightmapIndicesAfterRemoval(int staticStart, int staticDelta, int dynamicStart, int dynamicDelta)
{
    // Unlike OffsetLightmapIndices, this reaches only terrains in the active list.
    for (ListNode<Terrain>* node = m_ActiveTerrains.front(); node != nullptr; node = m_ActiveTerrains.next(*node))
    {
        Terrain& terrain = *node->GetData();
        const uint32_t packed = terrain.GetLightmapIndices();
        // Indices below the start keep their place: with start 3 and delta -1, index 4 becomes 3
        // and index 2 stays 2.
        const uint16_t low = terrain_manager::ShiftIndex((uint16_t)(packed & 0xFFFFu), staticStart, staticDelta);
        const uint16_t high = terrain_manager::ShiftIndex((uint16_t)(packed >> 16), dynamicStart, dynamicDelta);
        terrain.SetLightmapIndices((uint32_t)low | ((uint32_t)high << 16));
    }
}

GameObject* TerrainManager::CreateTerrainGameObject(TerrainData* terrainData)
{
    // The first string names the object, the others are the component classes, and nullptr ends
    // the argument list.
    GameObject* gameObject = CreateGameObjectWithComponents("Terrain", "Transform", "Terrain", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    // The data is assigned by instance ID through the setter; null data becomes kInstanceIDNone.
    if (Terrain* terrain = gameObject->QueryComponent<Terrain>())
        terrain->SetTerrainData(terrainData != nullptr ? terrainData->GetInstanceID() : kInstanceIDNone);
    // The collider is made through an interface that can be absent; the object is then returned
    // without one.
    if (ITerrainPhysics* physics = GetITerrainPhysics())
        physics->CreateTerrainCollider(*gameObject, terrainData);
    return gameObject;
}
