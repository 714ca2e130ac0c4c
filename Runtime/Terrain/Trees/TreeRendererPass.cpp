// The tree renderer's instance renderers and its per-camera pass: building and destroying
// the renderers, the baked light-probe rule, Render with the light globals and the mesh-tree
// properties, and the scene nodes handed to culling.
#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Terrain/Trees/TreeImposterAtlas.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Terrain/Wind/WindManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace tree_renderer_pass
{
    // kInstanceProperties and kBillboardProperties have to equal the number of values set in
    // MeshTreePass and SetBillboardProperties: both methods compare them with the sheet's property
    // count to tell a filled sheet from a new one.
    enum { kShadowsOn = 1, kInstanceProperties = 6, kBillboardProperties = 5, kMaterialHideFlags = 61 };
    constexpr size_t kCacheLine = 64;
    // A matrix, four vectors and a float.
    constexpr size_t kInstanceValueBytes = sizeof(Matrix4x4f) + 4 * sizeof(Vector4f) + sizeof(float);
    const char* const kBillboardShader = "Hidden/TerrainEngine/BillboardTree";
    const char* const kFallbackShader = "Diffuse";

    // Answers null when the script mapper does not exist yet or does not know the name, so callers
    // have to test the result.
    Shader* FindShader(const char* name)
    {
        ScriptMapper* mapper = static_cast<ScriptMapper*>(GetGameManagerIfExists(kScriptMapperSlot));
        return mapper != nullptr ? mapper->FindShader(core::string(name)) : nullptr;
    }

    // The shader property indices, looked up by name once and kept, so that the per-tree loop sets
    // its values without any string work.
    struct Names
    {
        int32_t bendTree, color, scale, squashNormal, squashAmount, wind, lightDirections, lightColors;
        int32_t mainTex, cameraRight, cameraUp, cameraFront, cameraPos, distances;
        Names()
        {
            mainTex = PropertyNameToIndex("_MainTex");
            cameraRight = PropertyNameToIndex("_TreeBillboardCameraRight");
            cameraUp = PropertyNameToIndex("_TreeBillboardCameraUp");
            cameraFront = PropertyNameToIndex("_TreeBillboardCameraFront");
            cameraPos = PropertyNameToIndex("_TreeBillboardCameraPos");
            distances = PropertyNameToIndex("_TreeBillboardDistances");
            bendTree = PropertyNameToIndex("_TerrainEngineBendTree");
            color = PropertyNameToIndex("_TreeInstanceColor");
            scale = PropertyNameToIndex("_TreeInstanceScale");
            squashNormal = PropertyNameToIndex("_SquashPlaneNormal");
            squashAmount = PropertyNameToIndex("_SquashAmount");
            wind = PropertyNameToIndex("_Wind");
            lightDirections = PropertyNameToIndex("_TerrainTreeLightDirections");
            lightColors = PropertyNameToIndex("_TerrainTreeLightColors");
        }
    };

    const Names& GetNames()
    {
        // Built at the first call, not during static initialisation, so no name is looked up
        // before the program is running.
        static const Names names;
        return names;
    }

    // The third column of the rotation matrix, which is where the rotation takes +z: the identity
    // rotation gives (0, 0, 1).
    Vector3f ForwardOf(const Quaternionf& rotation)
    {
        Matrix4x4f m;
        QuaternionToMatrix(rotation, m);
        return Vector3f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
    }

    // Moves a shadow casting mode into its field of the scene node's flag word. Mode 0 gives no
    // bits, so a caller that changes the mode has to clear the field first, as MeshTreePass does.
    uint32_t ShadowBits(int mode)
    {
        return ((uint32_t)mode << kSceneNodeShadowCastingShift) & kSceneNodeShadowCastingMask;
    }

    // Null for a prototype of another kind as well as for a mesh that cannot be resolved;
    // CreateTreeRenderers gives neither a legacy renderer.
    Mesh* ResolveMesh(const TreeDatabase::PreparedPrototype& prototype)
    {
        return prototype.kind == TreeDatabase::kPrototypeMesh ? PPtr<Mesh>::FromInstanceID(prototype.mesh).Get() : nullptr;
    }
}

void SetTerrainTreeLightGlobals(const dynamic_array<Light*>& lights)
{
    using namespace tree_renderer_pass;
    GlobalShaderState* state = GetGlobalShaderState();
    if (state == nullptr)
        return;
    Vector4f directions[kTreeLightCount];
    Vector4f colors[kTreeLightCount];
    // Both arrays start at zero and are uploaded whole, so lights of an earlier camera do not
    // linger: with two lights, entries 2 and 3 overwrite whatever was there with zeros.
    memset(directions, 0, sizeof(directions));
    memset(colors, 0, sizeof(colors));
    for (size_t i = 0; i < lights.size() && i < (size_t)kTreeLightCount; ++i)
    {
        const Transform* transform = lights[i]->GetGameObject().QueryTransform();
        const Vector3f forward = transform != nullptr ? ForwardOf(transform->GetRotation()) : Vector3f(0, 0, 1);
        // A light shines along its forward axis, so the negated axis points from the tree towards
        // the light. A light without a transform counts as facing +z and gives (0, 0, -1).
        directions[i] = Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
        const ColorRGBAf& color = lights[i]->GetLightData()->m_FinalColor;
        colors[i] = Vector4f(color.r, color.g, color.b, color.a);
    }
    state->properties.SetArray(GetNames().lightDirections, kShaderPropVector, directions, kTreeLightCount);
    state->properties.SetArray(GetNames().lightColors, kShaderPropVector, colors, kTreeLightCount);
}

// [SECTION] Instance renderers
void TreeRenderer::CreateTreeRenderers()
{
    using namespace tree_renderer_pass;
    if (m_Database == nullptr)
        return;
    const TreeDatabase::PreparedList& prepared = m_Database->GetPreparedPrototypes();
    bool any = false;
    // With no drawable prototype the method leaves before it fills anything. The instance table
    // then stays empty, and GetInstanceNode answers -1 through its range test.
    for (const TreeDatabase::PreparedPrototype& prototype : prepared)
        any |= prototype.kind != TreeDatabase::kPrototypeNone;
    if (!any)
        return;
    PreparePrototypeRenderData();
    m_LODManager.Reserve(m_Database->GetInstances().size() + 1);
    // The entries are not initialised by the resize; the loop below writes each one. This has to
    // come before the instance loop, which tests these meshes and passes them to the renderers.
    m_PrototypeMeshes.resize_without_fill(prepared.size());
    for (size_t p = 0; p < prepared.size(); ++p)
        m_PrototypeMeshes[p] = ResolveMesh(prepared[p]);
    const TreeDatabase::InstanceList& instances = m_Database->GetInstances();
    m_InstanceToNode.resize_without_fill(instances.size());
    for (size_t j = 0; j < instances.size(); ++j)
    {
        // Written before any test can skip the instance, because the resize left the table
        // unfilled. An instance that gets no renderer keeps this -1.
        m_InstanceToNode[j] = -1;
        // Converted to an unsigned size, a negative index would become huge, so the single
        // comparison below rejects it together with one past the end.
        const size_t p = (size_t)instances[j].index;
        if (p >= prepared.size())
            continue;
        if (prepared[p].kind == TreeDatabase::kPrototypeLODGroup && PPtr<LODGroup>::FromInstanceID(prepared[p].lodGroup).Get() != nullptr)
            CreateLODTreeRenderers(j);
        else if (prepared[p].kind == TreeDatabase::kPrototypeMesh && m_PrototypeMeshes[p] != nullptr)
            CreateLegacyTreeRenderer(j);
    }
    InitializeWindProperties();
}

void TreeRenderer::CreateLegacyTreeRenderer(size_t j)
{
    using namespace tree_renderer_pass;
    // Makes the pooled renderer of one mesh tree and its entries in the legacy lists. The caller
    // has already checked the prototype index and the mesh, so both are used here without a test.
    const TreeInstance& instance = m_Database->GetInstances()[j];
    const TreeDatabase::PreparedPrototype& prototype = m_Database->GetPreparedPrototypes()[(size_t)instance.index];
    const Vector3f position = InstancePosition(instance);
    // The matrix holds the translation alone. The instance's scale goes into the local box here
    // and reaches the shader as a property in MeshTreePass.
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.Get(0, 3) = position.x;
    matrix.Get(1, 3) = position.y;
    matrix.Get(2, 3) = position.z;
    // Width scales both x and z, height scales y: an extent of (2, 5, 2) at width 0.5 and height 2
    // becomes (1, 10, 1).
    const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
    const AABB local(Scale(prototype.bounds.GetCenter(), scale), Scale(prototype.bounds.GetExtent(), scale));
    LegacyTreeInstanceRenderer* renderer = LegacyTreeInstanceRenderer::Create(
        m_Pool, *this, (uint32_t)j, matrix, local, prototype.materials, m_PrototypeMeshes[(size_t)instance.index]);
    if (renderer == nullptr)
        return;
    // A new renderer needs the current range applied here, because SetBakedLightProbeRange does
    // nothing when it is called again with an unchanged range.
    renderer->ApplyBakedLightProbeRange(m_ProbeFirst, m_ProbeCount);
    // The index is taken before the push, so it is that of the node about to be added. Nodes,
    // bounds and zero-scale marks are pushed together below and must stay index-parallel.
    m_InstanceToNode[j] = (int32_t)m_LegacyNodes.size();
    SceneNode node;
    memset(&node, 0, sizeof(node));
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    node.occlusionIndex = -1;
    node.flags = ShadowBits(renderer->GetShadowCastingMode());
    m_LegacyNodes.push_back(node);
    m_LegacyBounds.push_back(renderer->GetTransformCache().worldAABB);
    m_LegacyZeroScale.push_back(instance.widthScale == 0.0f || instance.heightScale == 0.0f ? 1 : 0);
}

void TreeRenderer::DestroyTreeRenderers()
{
    m_InstanceToNode.free_memory();
    // The renderers live in m_Pool, so those of both lists are destroyed one by one before the
    // pool is reset at the end. Resetting it first would leave these pointers to reclaimed memory.
    for (SceneNode& node : m_LegacyNodes)
        node.renderer->Destroy();
    m_LegacyNodes.free_memory();
    m_LegacyBounds.free_memory();
    m_LegacyZeroScale.free_memory();
    for (SceneNode& node : m_LODNodes)
        node.renderer->Destroy();
    m_LODNodes.free_memory();
    m_LODBounds.free_memory();
    m_LODZeroScale.free_memory();
    ReleaseWindRecords();
    m_RenderData.clear();
    m_LODManager.Clear();
    m_PrototypeMeshes.free_memory();
    m_Pool.Reset();
}

void TreeRenderer::RefreshMeshes()
{
    using namespace tree_renderer_pass;
    if (m_Database == nullptr)
        return;
    const TreeDatabase::PreparedList& prepared = m_Database->GetPreparedPrototypes();
    bool changed = false;
    // The second bound matters when CreateTreeRenderers left early: m_PrototypeMeshes is then
    // empty although the database still lists prototypes.
    for (size_t p = 0; p < prepared.size() && p < m_PrototypeMeshes.size(); ++p)
    {
        // Resolved again at each render that does not rebuild, since an instance ID can come to
        // stand for another object, or none, while the pointer kept from last time would not show
        // it.
        Mesh* mesh = ResolveMesh(prepared[p]);
        changed |= mesh != m_PrototypeMeshes[p];
        m_PrototypeMeshes[p] = mesh;
    }
    if (!changed)
        return;
    const TreeDatabase::InstanceList& instances = m_Database->GetInstances();
    for (SceneNode& node : m_LegacyNodes)
    {
        LegacyTreeInstanceRenderer* renderer = static_cast<LegacyTreeInstanceRenderer*>(node.renderer);
        // The renderer remembers its instance's index, which leads to the prototype and its mesh.
        // This holds as long as the instance list is the one the renderers were built from;
        // InvalidateTrees asks for a rebuild after a change.
        renderer->SetMesh(m_PrototypeMeshes[(size_t)instances[renderer->GetInstanceIndex()].index]);
    }
}

void TreeRenderer::SetBakedLightProbeRange(int first, int count)
{
    if (first == m_ProbeFirst && count == m_ProbeCount)
        return;
    // Stored even when there are no renderers yet: those created later read the range from here.
    m_ProbeFirst = first;
    m_ProbeCount = count;
    for (SceneNode& node : m_LegacyNodes)
        static_cast<TreeInstanceRenderer*>(node.renderer)->ApplyBakedLightProbeRange(first, count);
    for (SceneNode& node : m_LODNodes)
        static_cast<TreeInstanceRenderer*>(node.renderer)->ApplyBakedLightProbeRange(first, count);
}

void TreeRenderer::InvalidateTrees(int leafSize)
{
    if (m_Database == nullptr)
        return;
    // The batch tree's nodes are listed in use: their meshes go before the tree does.
    ReleaseBillboardMeshes();
    // This list also points at nodes of the tree about to be deleted, so it is emptied before the
    // delete.
    m_PreviousNodes.clear();
    delete m_BillboardRoot;
    m_BillboardRoot = BuildBillboardTree(*m_Database, m_TerrainPosition, m_TerrainSize, leafSize);
    // The list holds instance indices from before the change. Emptied, it keeps CollectSceneNodes
    // from looking up old indices if that runs before the next render.
    m_MeshList.clear();
    // The instance renderers themselves stay as they are until Render destroys and recreates them,
    // so several invalidations between two renders cost one rebuild of the renderers.
    m_RebuildRenderers = true;
}

// [SECTION] The per-camera pass
void TreeRenderer::Render(Camera& camera, const dynamic_array<Light*>& lights, int layer, float treeDistance,
                          float billboardDistance, float crossFadeLength)
{
    if (m_Database == nullptr)
        return;
    if (m_RebuildRenderers)
    {
        // Destroying comes first because creation appends to the node lists and fills the same
        // pool. The refresh in the other branch is not needed here, as creation has just resolved
        // the meshes.
        DestroyTreeRenderers();
        CreateTreeRenderers();
        m_RebuildRenderers = false;
    }
    else
        RefreshMeshes();
    RefreshWindAssets();
    RefreshBillboardAssets();
    ApplyLODSettings(layer);
    m_Layer = layer;

    Vector4f rawPlanes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), rawPlanes);
    Plane planes[6];
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane(Vector3f(rawPlanes[i].x, rawPlanes[i].y, rawPlanes[i].z), rawPlanes[i].w);
    // No instance uses a mesh tree, so there are no batches to traverse. The LOD-group trees have
    // had their refresh above, and the emptied mesh list makes CollectSceneNodes hand out their
    // nodes alone.
    if (m_BillboardRoot == nullptr)
    {
        m_MeshList.clear();
        return;
    }
    const TreeFadeDistances distances = ComputeTreeFadeDistances(treeDistance, billboardDistance, crossFadeLength);
    const int colorSpace = GetActiveColorSpace();
    // Drops the billboard meshes built under the other colour space. Done before the traversal, so
    // that the leaves drawn this frame get new meshes at once.
    if (colorSpace != m_ColorSpace)
    {
        m_ColorSpace = colorSpace;
        ReleaseBillboardMeshes();
    }
    const Transform* cameraTransform = camera.GetGameObject().QueryTransform();
    const Vector3f cameraPosition = cameraTransform != nullptr ? cameraTransform->GetPosition() : Vector3f(0, 0, 0);
    BeginBillboardFrame();
    // Distances are passed squared, as the instances store them, which saves a square root per
    // tree. Tree distance 100, billboard distance 50 and a fade of 5 give a fade end of 55, so
    // 3025 and 10000 are passed.
    TraverseBillboardTree(m_BillboardRoot, planes, cameraPosition, distances.fadeEnd * distances.fadeEnd,
                          treeDistance * treeDistance);
    EndBillboardFrame();
    SetTerrainTreeLightGlobals(lights);
    // Has to run before the mesh-tree pass: it updates the imposter atlas for this camera, and
    // that pass then reads the atlas's view angle factors.
    DrawBillboards(camera, treeDistance * treeDistance);
    MeshTreePass(camera, distances);
}

// [SECTION] Billboards
void TreeRenderer::CreateBillboardMaterial()
{
    using namespace tree_renderer_pass;
    Shader* shader = FindShader(kBillboardShader);
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
        shader = FindShader(kFallbackShader);
    }
    m_BillboardMaterial = Material::CreateMaterial(shader, kMaterialHideFlags);
    // The texture is set only if the shader in use declares the property. DrawBillboards sets it
    // again whenever the atlas reports a change.
    if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(GetNames().mainTex))
        m_BillboardMaterial->SetTexture(GetNames().mainTex, m_ImposterAtlas->GetCurrentTexture());
}

void TreeRenderer::SetBillboardProperties(const Camera& camera, float t2)
{
    using namespace tree_renderer_pass;
    const Names& names = GetNames();
    const Matrix4x4f& m = m_ImposterAtlas->GetCameraMatrix();
    float first = 0.0f, up = 0.0f;
    m_ImposterAtlas->GetViewAngleFactors(first, up);
    const Transform* transform = camera.GetGameObject().QueryTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    ShaderPropertySheet& sheet = *m_BillboardSheet;
    // Last frame's five, in this order: overwritten in place, the same sheet as cleared and
    // refilled (and its layout hash kept).
    const int32_t order[kBillboardProperties] = {names.cameraRight, names.cameraUp, names.cameraFront, names.cameraPos,
                                                 names.distances};
    // The sheet may be overwritten in place only if it holds exactly these five properties, all of
    // them vectors and in this order. The calls below must therefore follow the array; otherwise
    // the test would fail and the sheet be cleared each frame.
    bool same = sheet.GetPropertyCount() == kBillboardProperties &&
                sheet.GetKindEnd(kShaderPropVector) - sheet.GetKindBegin(kShaderPropVector) == kBillboardProperties;
    for (int i = 0; same && i < kBillboardProperties; ++i)
        same = sheet.GetNameID(sheet.GetKindBegin(kShaderPropVector) + i) == order[i];
    if (!same)
        sheet.Clear(true);
    sheet.Reserve(kBillboardProperties);
    // The columns of the atlas camera's matrix are its axes. Two of the vectors carry an extra
    // value in w: the up blend with the up axis, and the first angle factor with the camera
    // position.
    sheet.SetVector(names.cameraRight, Vector4f(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0.0f), 0);
    sheet.SetVector(names.cameraUp, Vector4f(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1), up), 0);
    sheet.SetVector(names.cameraFront, Vector4f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2), 0.0f), 0);
    sheet.SetVector(names.cameraPos, Vector4f(position.x, position.y, position.z, first), 0);
    sheet.SetVector(names.distances, Vector4f(t2, 0.0f, 0.0f, 0.0f), 0);
    // Comes after the last value, so that the hash covers the sheet as it will be drawn.
    sheet.ComputeHash();
}

void TreeRenderer::DrawTreeBillboardMesh(Mesh& mesh, Camera& camera)
{
    using namespace tree_renderer_pass;
    // The quads are in world space.
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(
        Matrix4x4f::identity, &mesh, m_BillboardMaterial->GetInstanceID(), m_Layer, kShadowsOn, true, 0, &camera);
    // Far and near quads share this one sheet, so SetBillboardProperties has to have filled it
    // before the first mesh is drawn.
    if (renderer != nullptr)
        renderer->SetPropertyBlock(*m_BillboardSheet);
}

void TreeRenderer::DrawBillboards(Camera& camera, float t2)
{
    using namespace tree_renderer_pass;
    // Update stands first in the condition so that it runs even without a material; the mesh-tree
    // pass depends on the atlas too.
    if (m_ImposterAtlas->Update(camera) && m_BillboardMaterial != nullptr &&
        m_BillboardMaterial->HasProperty(GetNames().mainTex))
        m_BillboardMaterial->SetTexture(GetNames().mainTex, m_ImposterAtlas->GetCurrentTexture());
    if (m_BillboardMaterial == nullptr)
        return;
    SetBillboardProperties(camera, t2);
    // A node can be in use without a mesh of its own, for example when its far trees went to the
    // near list instead.
    for (TreeBillboardNode* node : m_NodesInUse)
        if (node->billboardMesh != nullptr)
            DrawTreeBillboardMesh(*node->billboardMesh, camera);
    if (m_NearBillboards.empty())
        return;
    const size_t filled = BuildNearBillboardMeshes();
    // Drawn after the far leaves, farthest mesh first. 20000 near billboards fill two meshes, with
    // 16250 and 3750 quads; meshes left from a fuller frame lie beyond the filled count and are
    // not drawn.
    for (size_t i = 0; i < filled; ++i)
        DrawTreeBillboardMesh(*m_NearMeshes[i], camera);
}

void TreeRenderer::MeshTreePass(const Camera& camera, const TreeFadeDistances& distances)
{
    using namespace tree_renderer_pass;
    const TreeDatabase::InstanceList& instances = m_Database->GetInstances();
    const float e2 = distances.fadeEnd * distances.fadeEnd;
    size_t kept = 0;
    // Compacts the list in place and keeps its order; the write position never passes the read
    // position. Trees without a renderer must go, because the loops below and CollectSceneNodes
    // use the node index unchecked. With a fade end of 55, a tree at exactly 55 is dropped and one
    // at 54 (2916 < 3025) stays.
    for (uint64_t index : m_MeshList)
        if (m_InstanceToNode[(size_t)index] != -1 && instances[(size_t)index].temporaryDistance < e2)
            m_MeshList[kept++] = index;
    m_MeshList.resize_without_fill(kept);
    if (kept == 0)
        return;
    // Each tree's renderer, sheet and the sheet's arrays lie apart, one reached through the
    // other: asked for a level at a time for all the trees, their cache misses overlap
    // instead of following one another tree by tree.
    m_MeshSheets.resize_without_fill(kept);
    for (size_t k = 0; k < kept; ++k)
    {
        // The whole renderer: the pass reads its sheet and writes its shadow flags.
        const char* renderer = reinterpret_cast<const char*>(m_LegacyNodes[(size_t)m_InstanceToNode[(size_t)m_MeshList[k]]].renderer);
        for (size_t offset = 0; offset < sizeof(LegacyTreeInstanceRenderer); offset += kCacheLine)
            __builtin_prefetch(renderer + offset, 1);
    }
    for (size_t k = 0; k < kept; ++k)
    {
        const SceneNode& node = m_LegacyNodes[(size_t)m_InstanceToNode[(size_t)m_MeshList[k]]];
        // Index-parallel to the mesh list, which must not be reordered or shortened between here
        // and the loop that fills the sheets.
        m_MeshSheets[k] = &static_cast<LegacyTreeInstanceRenderer*>(node.renderer)->GetInstanceSheet();
        __builtin_prefetch(m_MeshSheets[k]);
    }
    for (size_t k = 0; k < kept; ++k)
        m_MeshSheets[k]->Prefetch();

    const TimeManager* time = GetTimeManagerIfExists();
    const float now = time != nullptr ? (float)(time->GetTime() + time->GetLevelLoadOffset()) : 0.0f;
    const Transform* cameraTransform = camera.GetGameObject().QueryTransform();
    const Vector3f forward = cameraTransform != nullptr ? ForwardOf(cameraTransform->GetRotation()) : Vector3f(0, 0, 1);
    float first = 0.0f, squash = 0.0f;
    m_ImposterAtlas->GetViewAngleFactors(first, squash);
    // Without a wind zone every tree's wind is zero: no box or sum per tree.
    const WindManager* winds = WindManager::GetInstanceIfExists();
    // From here on null stands for both no manager and no zone, and the loop then uses a zero
    // wind.
    if (winds != nullptr && winds->GetWindZoneCount() == 0)
        winds = nullptr;
    const TreeDatabase::PreparedList& prepared = m_Database->GetPreparedPrototypes();
    const Names& names = GetNames();
    for (size_t k = 0; k < kept; ++k)
    {
        const uint64_t index = m_MeshList[k];
        const TreeInstance& instance = instances[(size_t)index];
        const TreeDatabase::PreparedPrototype& prototype = prepared[(size_t)instance.index];
        // With a fade from 50 to 55, a tree at 52 gets (55 - 52) / 5 = 0.6, which the smoothstep
        // turns into 0.648; at 50 or nearer it is 1.
        const float fade = ComputeTreeCrossFade(distances, instance.temporaryDistance);
        const Vector3f position = InstancePosition(instance);
        const Vector3f extent = prototype.bounds.GetExtent();
        // This box serves the wind query alone; culling gets the one stored in m_LegacyBounds.
        const AABB box(position, Vector3f(instance.widthScale * extent.x, instance.heightScale * extent.y,
                                          instance.widthScale * extent.z));
        const Vector4f wind = winds != nullptr ? winds->ComputeWindForce(box) : Vector4f(0, 0, 0, 0);
        const MeshTreeProperties p = ComputeMeshTreeProperties(prototype, instance, position, fade, wind, now, squash, forward);

        SceneNode& node = m_LegacyNodes[(size_t)m_InstanceToNode[(size_t)index]];
        LegacyTreeInstanceRenderer& renderer = *static_cast<LegacyTreeInstanceRenderer*>(node.renderer);
        ShaderPropertySheet& sheet = *m_MeshSheets[k];
        // The first fill: room for the properties and their values, not grown one by one
        // (a filled sheet has it already).
        if (sheet.GetPropertyCount() < kInstanceProperties)
        {
            sheet.Reserve(kInstanceProperties);
            // One matrix, four vectors and one float come to 64 + 4 x 16 + 4 = 132 bytes, matching
            // the six values set below. A property added there has to be counted in both
            // constants.
            sheet.ReserveValueBytes(kInstanceValueBytes);
        }
        sheet.SetMatrix(names.bendTree, p.bendTree.GetPtr(), 0);
        sheet.SetVector(names.color, Vector4f(p.color.r, p.color.g, p.color.b, p.color.a), kShaderPropSetGammaColor);
        sheet.SetVector(names.scale, p.scale, 0);
        sheet.SetVector(names.squashNormal, p.squashPlaneNormal, 0);
        sheet.SetFloat(names.squashAmount, 0, p.squashAmount);
        sheet.SetVector(names.wind, p.wind, 0);
        sheet.ComputeHash();

        // A tree casts its shadow only while it is drawn in full; once the cross-fade has begun,
        // at 0.648 for instance, it casts none.
        const bool whole = fade >= 1.0f;
        renderer.SetShadows(whole);
        // The scene node keeps its own copy of the shadow mode, so it is changed along with the
        // renderer. Clearing the field first removes last frame's mode and leaves the other flag
        // bits alone.
        node.flags = (node.flags & ~(uint32_t)kSceneNodeShadowCastingMask) | ShadowBits(whole ? kShadowsOn : 0);
        node.layer = m_Layer;
    }
}

void TreeRenderer::CollectSceneNodes(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds)
{
    ShiftWindFrameFlags();
    // The results are appended: what the caller's arrays already hold stays in front, and the
    // reservation counts it in.
    nodes.reserve(nodes.size() + m_MeshList.size() + m_LODNodes.size());
    bounds.reserve(bounds.size() + m_MeshList.size() + m_LODNodes.size());
    for (uint64_t index : m_MeshList)
    {
        // The node index needs no test for -1, since MeshTreePass has removed such trees from the
        // list. That makes Render a precondition of this call.
        const size_t node = (size_t)m_InstanceToNode[(size_t)index];
        nodes.push_back(m_LegacyNodes[node]);
        bounds.push_back(m_LegacyBounds[node]);
    }
    // The LOD-group nodes are handed over whole, with no distance test here, and each node goes
    // with the bounds at its own index.
    for (size_t i = 0; i < m_LODNodes.size(); ++i)
    {
        nodes.push_back(m_LODNodes[i]);
        bounds.push_back(m_LODBounds[i]);
    }
}
