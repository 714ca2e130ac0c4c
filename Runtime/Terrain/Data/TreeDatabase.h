#pragma once
// [SECTION] TreeDatabase: a terrain's tree kinds and placed trees.
// Its two lists are stored inside the detail database's block (m_TreeInstances, then
// m_TreePrototypes). A tree instance (version 1) is 36 bytes in the binary forms: position,
// widthScale, heightScale, rotation, color and lightmapColor ("ColorRGBA" version 2, one
// word "rgba"), index; its run-time float is not stored. A tree prototype (version 1):
// prefab, bendFactor.
// The run time (Trees/TreePrototypes.cpp) prepares one record per prototype from its prefab:
// a mesh tree (a MeshFilter and a renderer) or a LODGroup tree (mesh renderers, and a
// billboard renderer in the last level only), its local bounds times the prefab's scale,
// and per material slot owned copies for drawing and for imposter images. Main thread.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class GameObject;
class Material;
class Renderer;
class TerrainData;

struct TreeInstance
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    float rotation = 0.0f;
    ColorRGBA32 color{0, 0, 0, 0};
    ColorRGBA32 lightmapColor{0, 0, 0, 0};
    int32_t index = 0;
    float temporaryDistance = 0.0f;  // run time only

    static const char* GetTypeString() { return "TreeInstance"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TreePrototype
{
    PPtr<GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class TreeDatabase
{
public:
    typedef dynamic_array<TreeInstance> InstanceList;
    typedef LabelledVector<TreePrototype, kMemTerrain> PrototypeList;

    enum PrototypeKind : int32_t
    {
        kPrototypeNone = 0,  // not drawn
        kPrototypeMesh = 1,
        kPrototypeLODGroup = 2,
    };

    // What the renderers and the collider use of one prototype. The material copies belong
    // to the record and go only through ReleaseMaterials.
    struct PreparedPrototype
    {
        InstanceID prefab = kInstanceIDNone;
        int32_t kind = kPrototypeNone;
        InstanceID lodGroup = kInstanceIDNone;
        InstanceID billboardRenderer = kInstanceIDNone;  // in the last level; LODGroup kind
        InstanceID mesh = kInstanceIDNone;                // mesh kind
        AABB bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};  // local, times the scale
        Vector3f scale{1.0f, 1.0f, 1.0f};
        dynamic_array<float> alphaCutoffFactors{kMemTerrain};  // 0.5 / "_Cutoff", else 1
        dynamic_array<Material*> materials{kMemTerrain};
        dynamic_array<ColorRGBAf> materialColors{kMemTerrain};  // "_Color", else white
        dynamic_array<Material*> billboardMaterials{kMemTerrain};
        // Of the unscaled mesh bounds, mesh kind only.
        float boundsHeight = 1.0f;
        float top = 1.0f;
        float billboardWidth = 1.0f;
        float widthToHeightRatio = 1.0f;
        float bendFactor = 0.0f;

        // From a prototype whose prefab resolves; warnings name the prefab.
        void Set(const TreePrototype& prototype, bool ignorePrefabScale, float bend);
        // The slot's colour, cutoff factor and copies; false when the material's shader has
        // no "BillboardShader" dependency (the billboard copy then keeps its own shader).
        bool SetMaterial(int slot, Material* material);
        void ReleaseMaterials();
    };
    typedef LabelledVector<PreparedPrototype, kMemTerrain> PreparedList;

    explicit TreeDatabase(TerrainData* owner);
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    InstanceList& GetInstances() { return m_Instances; }
    const InstanceList& GetInstances() const { return m_Instances; }
    PrototypeList& GetTreePrototypes() { return m_TreePrototypes; }
    const PrototypeList& GetTreePrototypes() const { return m_TreePrototypes; }
    // Set for data stored before prefab scales were applied to trees.
    bool GetIgnorePrefabScale() const { return m_IgnorePrefabScale; }
    void SetIgnorePrefabScale(bool ignore) { m_IgnorePrefabScale = ignore; }
    TerrainData* GetOwner() const { return m_Owner; }
    PreparedList& GetPreparedPrototypes() { return m_Prepared; }
    const PreparedList& GetPreparedPrototypes() const { return m_Prepared; }

    // Every record made again from its prototype ("A tree couldn't be loaded because the
    // prefab is missing." for one without prefab), then the users are told to flush.
    void RefreshPrototypes();
    // Positions clamped into [0, 1]; instances of no prototype removed, each such index
    // logged once in ascending order.
    void ValidateTrees();
    // The material copies of every record.
    void ReleasePrototypes();

private:
    TerrainData* m_Owner;
    InstanceList m_Instances;
    PrototypeList m_TreePrototypes;
    PreparedList m_Prepared;
    bool m_IgnorePrefabScale;
};

// False with a warning naming the prefab when the renderer has no material or one is missing.
bool CheckTreeMaterials(const Renderer& renderer, const GameObject& prefab);
// Translation to the world position, the LODGroup kind's turn about +y, then the prototype's
// scale times (widthScale, heightScale, widthScale); the unrotated form never turns.
Matrix4x4f GetTreeInstanceMatrix(const TreeDatabase::PreparedPrototype& prototype, const Vector3f& position,
                                 const TreeInstance& instance);
Matrix4x4f GetTreeInstanceMatrixUnrotated(const TreeDatabase::PreparedPrototype& prototype, const Vector3f& position,
                                          const TreeInstance& instance);
