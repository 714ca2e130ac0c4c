#include "Runtime/Mesh/Renderers/SkinnedMeshRendererManager.h"

#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Renderers/Skinning.h"

SkinnedMeshRendererManager::SkinnedMeshRendererManager() : m_Renderers(kMemRenderer), m_Visible(kMemRenderer) {}

SkinnedMeshRendererManager& GetSkinnedMeshRendererManager()
{
    static SkinnedMeshRendererManager s_Manager;
    return s_Manager;
}

void SkinnedMeshRendererManager::AddRenderer(SkinnedMeshRenderer& renderer)
{
    if (renderer.GetManagerIndex() != -1)
        return;
    renderer.SetManagerIndex((int)m_Renderers.size());
    m_Renderers.push_back(&renderer);
    m_Visible.push_back(0);
}

void SkinnedMeshRendererManager::RemoveRenderer(SkinnedMeshRenderer& renderer)
{
    const int index = renderer.GetManagerIndex();
    if (index < 0 || (size_t)index >= m_Renderers.size() || m_Renderers[(size_t)index] != &renderer)
        return;
    SkinnedMeshRenderer* last = m_Renderers.back();
    m_Renderers[(size_t)index] = last;
    m_Visible[(size_t)index] = m_Visible.back();
    last->SetManagerIndex(index);
    m_Renderers.pop_back();
    m_Visible.pop_back();
    renderer.SetManagerIndex(-1);
}

void SkinnedMeshRendererManager::SetVisible(const SkinnedMeshRenderer& renderer, bool visible)
{
    const int index = renderer.GetManagerIndex();
    if (index >= 0 && (size_t)index < m_Visible.size())
        m_Visible[(size_t)index] = visible ? 1 : 0;
}

bool SkinnedMeshRendererManager::IsVisible(const SkinnedMeshRenderer& renderer) const
{
    const int index = renderer.GetManagerIndex();
    return index >= 0 && (size_t)index < m_Visible.size() && m_Visible[(size_t)index] != 0;
}

void SkinnedMeshRendererManager::CollectRenderersToSkin(dynamic_array<SkinnedMeshRenderer*>& out) const
{
    out.clear();
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        if (m_Visible[i] != 0 || m_Renderers[i]->GetUpdateWhenOffscreen())
            out.push_back(m_Renderers[i]);
}

void UpdateSkinnedMeshes()
{
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    GetSkinnedMeshRendererManager().CollectRenderersToSkin(renderers);
    for (SkinnedMeshRenderer* renderer : renderers)
        SkinImmediately(*renderer);
}
