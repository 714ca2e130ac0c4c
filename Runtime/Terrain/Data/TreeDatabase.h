#pragma once
// [SECTION] TreeDatabase: a terrain's tree kinds and placed trees.
// Its two lists are stored inside the detail database's block (m_TreeInstances, then
// m_TreePrototypes). A tree instance (version 1) is 36 bytes in the binary forms: position,
// widthScale, heightScale, rotation, color and lightmapColor ("ColorRGBA" version 2, one
// word "rgba"), index; its run-time float is not stored. A tree prototype (version 1):
// prefab, bendFactor.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class GameObject;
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

private:
    TerrainData* m_Owner;
    InstanceList m_Instances;
    PrototypeList m_TreePrototypes;
    bool m_IgnorePrefabScale;
};
