/*
 * Keeps draw-once renderers as scene nodes and world bounds in two parallel arrays; adding appends
 * to both and clearing cuts both to one length, so an index means the same renderer in each.
 */
#include "Runtime/Camera/IntermediateRenderers.h"

#include "Runtime/Renderers/BaseRenderer.h"

IntermediateRenderers::IntermediateRenderers() : m_Nodes(kMemDynamicArray), m_Bounds(kMemDynamicArray)
{
}

IntermediateRenderers::~IntermediateRenderers()
{
    Clear(0);
}

void IntermediateRenderers::Add(BaseRenderer& renderer)
{
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    node.occlusionIndex = -1;
    node.lodManagerIndex = 0;
    node.lodLevelMask = 0;
    node.reserved = 0;
    node.flags = (uint32_t)renderer.GetShadowCastingMode() << kSceneNodeShadowCastingShift;
    m_Nodes.push_back(node);
    // The bounds are copied now; later movement of the renderer does not reach them.
    m_Bounds.push_back(renderer.GetTransformCache().worldAABB);
}

void IntermediateRenderers::Clear(size_t fromIndex)
{
    // Renderers are destroyed before the arrays forget them. An index at or past the end changes
    // nothing.
    for (size_t i = fromIndex; i < m_Nodes.size(); ++i)
        if (BaseRenderer* renderer = m_Nodes[i].renderer)
            renderer->Destroy();
    if (fromIndex < m_Nodes.size())
    {
        m_Nodes.resize_without_fill(fromIndex);
        m_Bounds.resize_without_fill(fromIndex);
    }
}
