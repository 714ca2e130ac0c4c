#pragma once
// [SECTION] IntermediateRenderers: a list of draw-once renderers (type 9) for one frame.
// Scene nodes in the renderer scene's format plus their world bounds, in two parallel
// arrays that grow by doubling. Each camera has one, and the renderer scene one for the
// renderers tied to no camera; culling reads them like scene nodes. The list owns its
// renderers: emptying it from an index destroys each renderer from there on
// (BaseRenderer::Destroy). Main thread.

#include <stddef.h>

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class IntermediateRenderers
{
public:
    IntermediateRenderers();
    // Destroys what is left.
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // A node {renderer, its layer, no occlusion object, no LOD, its shadow casting mode in
    // bits 30-31} and its world bounds; the list takes the renderer over.
    void Add(BaseRenderer& renderer);
    // Destroys every renderer from index on; both arrays shrink to index.
    void Clear(size_t fromIndex = 0);

    size_t GetCount() const { return m_Nodes.size(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
};
