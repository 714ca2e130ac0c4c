#pragma once
// [SECTION] ScriptableRenderContext: what a custom render pipeline records into while the
// engine hands it the cameras of one render call. It lives on the stack for that one
// hand-over; the temporary render textures and per-frame objects obtained through it are
// given back when it ends, whether or not the managed loop did so.
//
//   if (IsScriptableRenderPipelineActive())
//       RenderWithScriptableRenderPipeline(cameras.data(), cameras.size());
//
// The managed loop ("RenderPipelineManager.DoRenderLoop_Internal") is reached through the
// scripting hooks' doRenderLoop entry; without it scripting counts as unavailable. Main
// thread.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class Camera;
class RenderTexture;

class ScriptableRenderContext
{
public:
    ScriptableRenderContext();
    // Destroys the per-frame objects, then gives the temporary render textures back to the
    // render buffer pool.
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    // A temporary render texture from the pool (the pool's arguments), kept until the
    // context ends; null as the pool answers.
    RenderTexture* GetTemporaryRenderTexture(int width, int height, int depthFormat, int colorFormat,
                                             uint32_t createFlags, int readWrite, int surfaceUsage, int antiAliasing);
    // Gives one back before the end; a texture the context did not hand out is left alone.
    void ReleaseTemporaryRenderTexture(RenderTexture* texture);
    // An object the recorded rendering needs until the context ends; destroy(object) then.
    void AddFrameObject(void* object, void (*destroy)(void* object));

    size_t GetTemporaryRenderTextureCount() const { return m_TemporaryTextures.size(); }

private:
    struct FrameObject
    {
        void* object;
        void (*destroy)(void* object);
    };
    dynamic_array<RenderTexture*> m_TemporaryTextures;
    dynamic_array<FrameObject> m_FrameObjects;
};

// Scripting is available (the hook is set) and the graphics settings' custom render
// pipeline names a live object.
bool IsScriptableRenderPipelineActive();
// Hands the cameras, in order, to the managed render loop with a context of its own. Nothing
// is called without scripting or without a live pipeline asset.
void RenderWithScriptableRenderPipeline(Camera* const* cameras, size_t count);
