/*
 * Runs one managed render loop over a list of cameras and owns what that loop borrows.
 * RenderWithScriptableRenderPipeline resolves the pipeline asset, copies the cameras into a
 * temporary array and calls the doRenderLoop hook with a context on its own stack. During the call
 * the context lists the pooled textures and per-frame objects it is given, and its destructor
 * walks both lists once the hook has returned.
 */
#include "Runtime/Mesh/Renderers/ScriptableRenderContext.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Renderers/RenderBufferManager.h"

namespace
{
    Object* LivePipelineAsset()
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        return settings != nullptr ? Object::IDToPointer(settings->GetCustomRenderPipeline()) : nullptr;
    }
}

ScriptableRenderContext::ScriptableRenderContext() : m_TemporaryTextures(kMemTempAlloc), m_FrameObjects(kMemTempAlloc) {}

ScriptableRenderContext::~ScriptableRenderContext()
{
    // In the order they were added. The textures are still held here, so a destroy callback can
    // still use one.
    for (const FrameObject& entry : m_FrameObjects)
        entry.destroy(entry.object);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    for (RenderTexture* texture : m_TemporaryTextures)
        if (pool != nullptr)
            pool->ReleaseTempBuffer(texture);
}

RenderTexture* ScriptableRenderContext::GetTemporaryRenderTexture(int width, int height, int depthFormat,
                                                                  int colorFormat, uint32_t createFlags, int readWrite,
                                                                  int surfaceUsage, int antiAliasing)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, createFlags,
                                                                   readWrite, surfaceUsage, antiAliasing)
                                             : nullptr;
    // Only real textures are listed, so the release loops never meet a null.
    if (texture != nullptr)
        m_TemporaryTextures.push_back(texture);
    return texture;
}

void ScriptableRenderContext::ReleaseTemporaryRenderTexture(RenderTexture* texture)
{
    for (size_t i = 0; i < m_TemporaryTextures.size(); ++i)
        if (m_TemporaryTextures[i] == texture)
        {
            // The last entry fills the gap, as order does not matter. Unlisting the texture keeps
            // the destructor from releasing it a second time.
            m_TemporaryTextures[i] = m_TemporaryTextures.back();
            m_TemporaryTextures.pop_back();
            GetRenderBufferManagerPtr()->ReleaseTempBuffer(texture);
            return;
        }
}

void ScriptableRenderContext::AddFrameObject(void* object, void (*destroy)(void* object))
{
    // An incomplete pair is dropped, which lets the destructor call destroy without a check.
    if (object != nullptr && destroy != nullptr)
        m_FrameObjects.push_back(FrameObject{object, destroy});
}

bool IsScriptableRenderPipelineActive()
{
    return GetScriptingHooks().doRenderLoop != nullptr && LivePipelineAsset() != nullptr;
}

void RenderWithScriptableRenderPipeline(Camera* const* cameras, size_t count)
{
    ScriptingHooks& hooks = GetScriptingHooks();
    Object* asset = hooks.doRenderLoop != nullptr ? LivePipelineAsset() : nullptr;
    if (asset == nullptr)
        return;
    dynamic_array<Object*> list(kMemTempAlloc);
    // The new elements are uninitialised until the loop below writes each one. An array of Camera
    // pointers cannot be passed as an array of Object pointers, so each pointer is converted
    // singly.
    list.resize_without_fill(count);
    for (size_t i = 0; i < count; ++i)
        list[i] = cameras[i];
    ScriptableRenderContext context;
    hooks.doRenderLoop(asset, list.data(), (int)count, &context);
}
