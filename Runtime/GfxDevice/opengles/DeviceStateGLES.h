#pragma once
// [SECTION] DeviceStateGLES: the GLES device's own state beside the wrapper's cache. First
// cut: the "built-ins dirty" flag the wrapper raises after element-buffer changes, the
// constant buffers, and making a program current with its tessellation and clip state.

#include <stdint.h>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

class GLWrapperGLES;

struct DeviceStateGLES
{
    bool m_BuiltinsDirty = false;
    UniformBufferSetGLES m_UniformBuffers;

    // Binds the program unless current (or re-binds it under the re-bind work-around), sets
    // patch vertices when tessellated and supported, the clip distances, and marks the
    // built-ins dirty.
    void ApplyProgram(GLWrapperGLES& gl, uint32_t program, bool hasTessellation, int32_t patchVertices,
                      uint32_t clipDistances);
};
