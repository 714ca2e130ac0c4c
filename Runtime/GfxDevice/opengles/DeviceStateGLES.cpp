#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

void DeviceStateGLES::ApplyProgram(GLWrapperGLES& gl, uint32_t program, bool hasTessellation, int32_t patchVertices,
                                   uint32_t clipDistances)
{
    const GraphicsCapsGL* caps = g_GraphicsCapsGL;
    if (gl.GetCurrentProgram() != program)
        gl.UseProgram(program, hasTessellation);
    else if (caps != nullptr && caps->rebindProgramWorkaround)
    {
        gl.UseProgram(0, false);
        gl.UseProgram(program, hasTessellation);
    }
    if (hasTessellation && caps != nullptr && caps->hasTessellationShaders)
        gl.SetPatchVertices(patchVertices);
    gl.SetClipDistances(clipDistances);
    m_BuiltinsDirty = true;
}
