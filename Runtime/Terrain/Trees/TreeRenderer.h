#pragma once
// [SECTION] TreeRenderer: the trees of one terrain for one camera. This part holds the
// billboard batches of the mesh trees: a tree of two-way splits of their instances into
// leaves of at most 500, each leaf beyond the fade end drawn as one mesh of 32-byte quads
// re-ordered back to front when the camera moves into another of the nine regions around
// it, and the near billboards of leaves that straddle the fade end, gathered every frame far
// to near into meshes of at most 16250 quads (none dropped, no index wraps). The imposter strips the quads sample are laid out by ComputeImposterStrips.
//
// Per frame: BeginBillboardFrame, TraverseBillboardTree from the root, EndBillboardFrame
// (leaves not drawn this frame lose their meshes; the near list sorted). The mesh trees'
// cross-fade and per-instance properties are computed by the functions below the class.
//
// The per-camera pass: Render before culling (rebuilds the instance renderers after
// InvalidateTrees, traverses the billboard batches, sets the tree light globals and the
// near mesh trees' properties), then CollectSceneNodes hands the near mesh trees and the
// LOD-group trees to culling. Instance renderers (TreeInstanceRenderers.h) live in one pool.
//
// A mesh tree scaled to zero in width or height is marked in the tree renderer's own node
// data (IsZeroScale), not in its scene node: every bit of the scene node's flag word is taken
// (bit 29 means removal pending there). Main thread.

#include <stdint.h>

#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

#include <vector>

class Camera;
class Light;
class Material;
class ShaderPropertySheet;
class TreeImposterAtlas;
class Mesh;
class BillboardAsset;
class SpeedTreeWindAsset;
struct RendererSceneVisibleNodes;

struct TreeBillboardNode
{
    explicit TreeBillboardNode(const TreeDatabase& database);
    // Destroys the mesh and both children.
    ~TreeBillboardNode();
    TreeBillboardNode(const TreeBillboardNode&) = delete;
    TreeBillboardNode& operator=(const TreeBillboardNode&) = delete;

    // The box of the instances; a node of more than leafSize instances whose positions
    // spread is halved across its longer horizontal side, recursively.
    void Split(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafSize);
    bool IsLeaf() const { return positive == nullptr; }

    const TreeDatabase* owner;
    dynamic_array<uint64_t> instances;  // leaves only
    Vector3f boxMin;
    Vector3f boxMax;
    Mesh* billboardMesh = nullptr;
    int currentSortDirection = 0;  // -1 after the mesh is built
    int wantedSortDirection = 0;
    int inUse = 0;  // 1 this frame, -1 last frame and not yet this one
    Vector3f planeNormal{1.0f, 0.0f, 0.0f};
    float planeDistance = 0.0f;
    TreeBillboardNode* positive = nullptr;
    TreeBillboardNode* other = nullptr;
};

// Nine regions around a box in x and z: column 0 at or left of its minimum x, 2 right of its
// maximum; row 0 above its maximum z, 2 at or below its minimum. Region 4 (inside) sorts
// nothing.
enum { kBillboardNoSortDirection = 4, kBillboardSortDirections = 9 };
int GetBillboardSortDirection(const Vector3f& camera, const Vector3f& boxMin, const Vector3f& boxMax);
const Vector3f& GetBillboardSortVector(int direction);

// The imposter atlas's strips, one per prepared prototype (x, y, width, height in texture
// coordinates), and its width in texels: the power of two nearest to the sum of the shares
// (256 x min(ratio, 1) + 1 each), at most 2048.
void ComputeImposterStrips(const TreeDatabase& database, dynamic_array<Vector4f>& strips, int& width);

// The four entries of "_TerrainTreeLightDirections" (the negated forward axis, w 0) and
// "_TerrainTreeLightColors" (the final colour) as global shader values, from the first four
// lights; missing entries are zero.
enum { kTreeLightCount = 4 };
void SetTerrainTreeLightGlobals(const dynamic_array<Light*>& lights);

// [SECTION] Mesh trees near the camera
// Billboards start at min(tree, billboard distance); the cross-fade (a negative length is
// none) lasts at most to the tree distance.
struct TreeFadeDistances
{
    float start;
    float fade;
    float fadeEnd;
};
TreeFadeDistances ComputeTreeFadeDistances(float treeDistance, float billboardDistance, float crossFadeLength);
class TreeRenderer
{
public:
    // One mesh renderer of a LOD-group prefab; mask bit j: it belongs to level j.
    struct LODRendererEntry
    {
        int32_t renderer = 0;
        Matrix4x4f localMatrix = Matrix4x4f::identity;
        uint8_t lodMask = 0;
        dynamic_array<int32_t> materials{kMemTerrain};  // the renderer's material IDs
    };
    // Index-parallel to the prepared prototypes.
    struct PrototypeRenderData
    {
        std::vector<LODRendererEntry> lodRenderers;
        int32_t windAssetID = 0;
        SpeedTreeWindAsset* windAsset = nullptr;
        uint8_t prepared = 0;
        int32_t billboardAssetID = 0;
        BillboardAsset* billboardAsset = nullptr;
    };
    enum { kWindEvaluated = 1, kWindActive = 2 };
    // One per LOD-group instance whose prototype has a wind asset.
    struct TreeWindData
    {
        uint8_t flags = 0;
        uint8_t previousFlags = 0;
        uint16_t prototype = 0;
        AABB bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
        SpeedTreeWindAsset* asset = nullptr;
        SpeedTreeLocalWind* localWind = nullptr;
        SpeedTreeWindState state;
        ShaderPropertySheet* meshSheet = nullptr;
        ShaderPropertySheet* billboardSheet = nullptr;
    };
    struct WindResult
    {
        ShaderPropertySheet* sheet;
        bool active;
        float phase;
    };

    enum
    {
        kBillboardLeafSize = 500,
        // Four vertices a quad within a mesh's 65000 vertices (and so the 16-bit indices).
        kNearBillboardsPerMesh = 16250,
    };

    TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // [SECTION] The per-camera pass
    // Rebuilds the billboard batches and, at the next render, the instance renderers.
    void InvalidateTrees(int leafSize);
    // lights: the directional lights lighting layer. T, B, F: tree and billboard distance,
    // cross-fade length.
    void Render(Camera& camera, const dynamic_array<Light*>& lights, int layer, float treeDistance,
                float billboardDistance, float crossFadeLength);
    // Applies the fixed-probe rule to every instance renderer when the range changed.
    void SetBakedLightProbeRange(int first, int count);
    // This frame's near mesh trees (mesh-list order), then every LOD-group tree node.
    // Shifts the wind records' frame flags.
    void CollectSceneNodes(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds);
    // [SECTION] LOD-group trees
    // Its registry slot is the index culling's manager table holds it at.
    LODGroupManager& GetLODGroupManager() { return m_LODManager; }
    const std::vector<PrototypeRenderData>& GetPrototypeRenderData() const { return m_RenderData; }
    const std::vector<TreeWindData>& GetWindRecords() const { return m_WindRecords; }
    const dynamic_array<AABB>& GetLODBounds() const { return m_LODBounds; }
    // The record's sheet for the variant, whether wind moves it, its first phase; each
    // record is evaluated at most once a frame.
    WindResult EvaluateWind(int windIndex, int variant);
    // visible: indices into nodes; handled: one byte per node. Only while playing.
    static void UpdateVisibleTreeWind(const int32_t* visible, size_t count, const SceneNode* nodes, uint8_t* handled);
    bool IsLODZeroScale(int lodNode) const { return m_LODZeroScale[(size_t)lodNode] != 0; }
    // -1 until the first render.
    int GetLayer() const { return m_Layer; }
    // The terrain's factor on the global LOD bias for the LOD-group trees.
    void SetLODBiasFactor(float factor) { m_LODBiasFactor = factor; }
    float GetLODBiasFactor() const { return m_LODBiasFactor; }
    // The instance's first node in the legacy (mesh trees) or LOD list, -1 without renderer.
    int GetInstanceNode(size_t instance) const
    {
        return instance < m_InstanceToNode.size() ? m_InstanceToNode[instance] : -1;
    }
    const dynamic_array<SceneNode>& GetLegacyNodes() const { return m_LegacyNodes; }
    const dynamic_array<AABB>& GetLegacyBounds() const { return m_LegacyBounds; }
    bool IsZeroScale(int legacyNode) const { return m_LegacyZeroScale[(size_t)legacyNode] != 0; }
    const dynamic_array<SceneNode>& GetLODNodes() const { return m_LODNodes; }
    const TreeRendererPool& GetRendererPool() const { return m_Pool; }
    // Null when no prototype is drawable.
    TreeImposterAtlas* GetImposterAtlas() const { return m_ImposterAtlas; }
    // "Hidden/TerrainEngine/BillboardTree", or "Diffuse" with an error when it is missing;
    // null when no prototype is drawable.
    Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    // The camera properties of the far quads from the atlas's camera, and t2 (the tree
    // distance squared).
    void SetBillboardProperties(const Camera& camera, float t2);
    const ShaderPropertySheet& GetBillboardSheet() const { return *m_BillboardSheet; }

    // Null when no instance uses a mesh tree.
    static TreeBillboardNode* BuildBillboardTree(const TreeDatabase& database, const Vector3f& terrainPosition,
                                                 const Vector3f& terrainSize, int leafSize);

    void BeginBillboardFrame();
    // Fills the mesh list (nearer than the fade end) and the near list (beyond it in leaves
    // that reach nearer), builds or re-sorts the meshes of far leaves and stores every
    // visited instance's squared horizontal distance. e2: the fade end squared; t2: the tree
    // distance squared.
    void TraverseBillboardTree(TreeBillboardNode* node, const Plane* planes, const Vector3f& camera, float e2, float t2);
    void EndBillboardFrame();
    // The near list (far to near) into meshes of at most kNearBillboardsPerMesh quads each,
    // made once and rewritten; the first holds the farthest. Answers how many are filled.
    size_t BuildNearBillboardMeshes();
    const dynamic_array<Mesh*>& GetNearBillboardMeshes() const { return m_NearMeshes; }
    void UseBillboardNode(TreeBillboardNode& node);
    void BuildBillboardMesh(Mesh& mesh, const uint64_t* list, size_t count, bool withIndices) const;
    void ReleaseBillboardMeshes();

    TreeBillboardNode* GetBillboardRoot() const { return m_BillboardRoot; }
    const dynamic_array<uint64_t>& GetMeshList() const { return m_MeshList; }
    const dynamic_array<uint64_t>& GetNearBillboards() const { return m_NearBillboards; }
    const dynamic_array<TreeBillboardNode*>& GetNodesInUse() const { return m_NodesInUse; }
    const dynamic_array<Vector4f>& GetImposterStrips() const { return m_Strips; }
    const Vector3f& GetTerrainSize() const { return m_TerrainSize; }

private:
    Vector3f InstancePosition(const TreeInstance& instance) const;
    void WriteQuadIndices(Mesh& mesh, const uint64_t* order, size_t count) const;
    void CreateTreeRenderers();
    void CreateLegacyTreeRenderer(size_t instance);
    void DestroyTreeRenderers();
    void RefreshMeshes();
    void MeshTreePass(const Camera& camera, const TreeFadeDistances& distances);
    void CreateBillboardMaterial();
    void PreparePrototypeRenderData();
    void CreateLODTreeRenderers(size_t instance);
    void InitializeWindProperties();
    void ReleaseWindRecords();
    void RefreshWindAssets();
    void RefreshBillboardAssets();
    void ApplyLODSettings(int layer);
    void ShiftWindFrameFlags();
    void DrawBillboards(Camera& camera, float t2);
    void DrawTreeBillboardMesh(Mesh& mesh, Camera& camera);

    TreeDatabase* m_Database;  // null when no prototype is drawable
    Vector3f m_TerrainSize;
    Vector3f m_TerrainPosition;
    TreeBillboardNode* m_BillboardRoot;
    dynamic_array<TreeBillboardNode*> m_NodesInUse;
    dynamic_array<TreeBillboardNode*> m_PreviousNodes;
    dynamic_array<uint64_t> m_MeshList;
    dynamic_array<uint64_t> m_NearBillboards;
    dynamic_array<uint64_t> m_NearSortKeys{kMemTerrain};
    dynamic_array<uint64_t> m_NearSortOrder{kMemTerrain};
    dynamic_array<ShaderPropertySheet*> m_MeshSheets{kMemTerrain};  // the mesh list's, for the mesh pass
    dynamic_array<Mesh*> m_NearMeshes;
    dynamic_array<Vector4f> m_Strips;
    int m_ImposterWidth;
    int m_ColorSpace;

    int m_Layer;
    TreeImposterAtlas* m_ImposterAtlas;
    Material* m_BillboardMaterial;
    ShaderPropertySheet* m_BillboardSheet;
    TreeRendererPool m_Pool;
    bool m_RebuildRenderers;
    dynamic_array<int32_t> m_InstanceToNode;
    dynamic_array<SceneNode> m_LegacyNodes;
    dynamic_array<AABB> m_LegacyBounds;
    dynamic_array<uint8_t> m_LegacyZeroScale;
    dynamic_array<Mesh*> m_PrototypeMeshes;  // per prepared prototype, mesh trees only
    int m_ProbeFirst;
    int m_ProbeCount;
    float m_LODBiasFactor;
    dynamic_array<SceneNode> m_LODNodes;
    dynamic_array<AABB> m_LODBounds;
    dynamic_array<uint8_t> m_LODZeroScale{kMemTerrain};
    LODGroupManager m_LODManager;
    std::vector<PrototypeRenderData> m_RenderData;
    std::vector<TreeWindData> m_WindRecords;
};

// 1 without a fade; else the smoothstep of (fade end - distance) / fade.
float ComputeTreeCrossFade(const TreeFadeDistances& distances, float sqrDistance);

// The imposter camera's pitch (radians) as the billboards use it: 1 - cos(pitch), and the
// up blend, a smoothstep from 40 to 90 degrees of pitch, at least 0.1.
void GetImposterViewAngleFactors(float pitch, float& first, float& upBlend);

// The six per-instance properties of a mesh tree drawn as a mesh: "_TerrainEngineBendTree"
// (the bend downwind by fade x bend factor x 7 degrees per unit of horizontal wind, then a
// wobble from the noise), "_TreeInstanceColor", "_TreeInstanceScale", "_SquashPlaneNormal",
// "_SquashAmount" and "_Wind".
struct MeshTreeProperties
{
    Matrix4x4f bendTree;
    ColorRGBAf color;  // gamma
    Vector4f scale;
    Vector4f squashPlaneNormal;
    float squashAmount;
    Vector4f wind;
};
// time: since the level was loaded; squash: the up blend; cameraForward: the camera's +z.
MeshTreeProperties ComputeMeshTreeProperties(const TreeDatabase::PreparedPrototype& prototype, const TreeInstance& instance,
                                             const Vector3f& worldPosition, float fade, const Vector4f& wind, float time,
                                             float squash, const Vector3f& cameraForward);
