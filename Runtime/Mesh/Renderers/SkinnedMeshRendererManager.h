#pragma once
// [SECTION] SkinnedMeshRendererManager (first cut): the skinned renderers in the scene, each
// under the index it got when it entered, with its visible bit; and UpdateSkinnedMeshes,
// the player loop's skinning phase (slot 83), which skins on the main thread every renderer
// that is visible or updates while off screen. Main thread.
//
//   GetSkinnedMeshRendererManager().AddRenderer(renderer);   // renderer->GetManagerIndex()
//   UpdateSkinnedMeshes();                                    // once a frame

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class SkinnedMeshRenderer;

class SkinnedMeshRendererManager
{
public:
    SkinnedMeshRendererManager();

    // The renderer gets the next index (the last one moves into a freed place).
    void AddRenderer(SkinnedMeshRenderer& renderer);
    // Its index becomes -1.
    void RemoveRenderer(SkinnedMeshRenderer& renderer);
    void SetVisible(const SkinnedMeshRenderer& renderer, bool visible);
    bool IsVisible(const SkinnedMeshRenderer& renderer) const;
    size_t GetRendererCount() const { return m_Renderers.size(); }
    // Visible renderers and those that update while off screen, in index order.
    void CollectRenderersToSkin(dynamic_array<SkinnedMeshRenderer*>& out) const;

private:
    dynamic_array<SkinnedMeshRenderer*> m_Renderers;
    dynamic_array<uint8_t> m_Visible;
};

SkinnedMeshRendererManager& GetSkinnedMeshRendererManager();

// The skinning phase: each renderer to skin, skinned into its skinned buffer.
void UpdateSkinnedMeshes();
