#include "Runtime/Renderers/BaseRenderer.h"

#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Renderers/RenderingCallbacks.h"

namespace
{
    // Shadow casting 1, receiving shadows, motion vectors 1.
    enum : uint32_t { kDefaultShadowAndMotionBits = 0x540u };
}

BaseRenderer::BaseRenderer(int rendererType) : m_UpdateTag(-1), m_LightProbeVolumeOverride(0), m_ProbeAnchor(0)
{
    RendererTransformCache& cache = m_TransformCache;
    cache.worldMatrix = Matrix4x4f::identity;
    cache.previousWorldMatrix = Matrix4x4f::identity;
    cache.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    cache.localAABB = cache.worldAABB;
    cache.transformType = 0;
    cache.staticBatchInfo = StaticBatchInfo{0, 0};
    cache.sortingKey = MakeSortingKey(0, 0);
    cache.sortingGroupKey = kSortingGroupNone;
    cache.propertySheet = nullptr;
    cache.lightmapTilingOffset = Vector4f(1, 1, 0, 0);
    cache.lightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    cache.lightmapIndex = 0xFFFF;
    cache.lightmapIndexDynamic = 0xFFFF;
    cache.lightProbeSearchHint = -1;
    cache.rendererFlags = ((uint32_t)rendererType & kRendererTypeMask) | kDefaultShadowAndMotionBits;
}

BaseRenderer::~BaseRenderer()
{
}

void BaseRenderer::Destroy()
{
    this->~BaseRenderer();
    FreeWithLabel(this, kMemRenderer);
}

void BaseRenderer::InvokeWillRenderCallbacks()
{
    Camera* camera = nullptr;
    if (RenderManager* manager = GetRenderManagerPtr())
        camera = manager->GetCurrentCamera();
    // The camera recomputes a stale world-to-camera matrix on the way out.
    const Matrix4x4f& worldToCamera = camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity;
    BaseRenderer* const list[1] = {this};
    GetRenderingCallbacks().willRenderCallbacks[GetRendererType()].Invoke(list, 1, camera, worldToCamera);
}

void BaseRenderer::BecameVisible()
{
    m_TransformCache.rendererFlags |= kRendererVisible;
}

void BaseRenderer::BecameInvisible()
{
    m_TransformCache.rendererFlags &= ~(uint32_t)kRendererVisible;
}

void BaseRenderer::UpdatePreviousWorldMatrix()
{
    m_TransformCache.previousWorldMatrix = m_TransformCache.worldMatrix;
}

bool IsFiniteAABB(const AABB& box)
{
    const float values[6] = {box.m_Center.x, box.m_Center.y, box.m_Center.z,
                             box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    for (float value : values)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        if ((bits & 0x7F800000u) == 0x7F800000u)
            return false;
    }
    return true;
}
