#pragma once
// [SECTION] Tree (class 193): the wind of a tree drawn by its own renderer.
// Stored: m_GameObject, m_SpeedTreeWindAsset (no version, nothing aligned). Before its
// renderer draws ("OnWillRenderObject") a tree with a wind asset whose first material has a
// non-zero "_WindQuality" puts the tree wind into the renderer's custom properties; the
// levels of one LOD group share one evaluation per frame through a master tree (the tree of
// the group's first exact mesh renderer with the same asset). A tree without an asset gets
// the legacy "_Wind" vector: the zones' force at its bounds in its local space.
// "OnBecameVisible" while playing makes the next evaluation take the wind's phases afresh.

#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

class Renderer;
class SpeedTreeWindAsset;

class Tree : public Morva::Component
{
    MORVA_OBJECT_CLASS(Tree, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 193 };
    Tree(MemLabelIdentifier label, CreationMode mode);

    uint32_t QuerySupportedMessages() override;
    void GameObjectWillBeDestroyed() override;
    void CleanupBeforeDestroy() override;

    void OnWillRenderObject();
    // The tree wind for renderer with asset; whether it is enabled.
    bool UpdateSpeedTreeWind(Renderer& renderer, SpeedTreeWindAsset& asset);

    const PPtr<SpeedTreeWindAsset>& GetWindAsset() const { return m_SpeedTreeWindAsset; }
    void SetWindAsset(const PPtr<SpeedTreeWindAsset>& asset) { m_SpeedTreeWindAsset = asset; }
    float GetLastWindTime() const { return m_LastWindTime; }
    SpeedTreeWindState& GetWindState() { return m_WindState; }
    SpeedTreeLocalWind* GetLocalWind() const { return m_LocalWind; }

    static void InitializeClass();

protected:
    ~Tree() override {}

private:
    void ReleaseLocalWind();

    PPtr<SpeedTreeWindAsset> m_SpeedTreeWindAsset;
    float m_LastWindTime;
    SpeedTreeLocalWind* m_LocalWind;
    SpeedTreeWindState m_WindState;
};
