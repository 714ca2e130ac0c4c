/*
 * Brings two pieces of GL state, the program and one texture unit, to the requested values and
 * skips binds that the caches show as unneeded. SetTextureUnit keeps its record per unit in
 * m_TextureUnits and makes the fixed sampler objects on first use. It issues its calls through
 * m_GL, while ApplyProgram uses the wrapper it is handed.
 */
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
        // The wanted program is already current here, so unbinding it first turns the second call
        // into a real change of program.
        gl.UseProgram(0, false);
        gl.UseProgram(program, hasTessellation);
    }
    if (hasTessellation && caps != nullptr && caps->hasTessellationShaders)
        gl.SetPatchVertices(patchVertices);
    gl.SetClipDistances(clipDistances);
    m_BuiltinsDirty = true;
}

void DeviceStateGLES::SetTextureUnit(uint32_t name, uint32_t target, int unit, int samplerMode)
{
    if (m_GL == nullptr || unit < 0 || unit >= kGLTextureUnits)
        return;
    GLWrapperGLES& gl = *m_GL;
    // Uploads bind on unit 0 through the wrapper alone: its own cache knows the unit GL has
    // active, so it is always asked (it skips the call when nothing changes).
    gl.ActiveTexture((uint32_t)unit);
    m_ActiveTextureUnit = unit;

    int32_t* cached = m_TextureUnits[unit];
    if (cached[1] != samplerMode && GetGraphicsCaps().hasComputeShaders)
    {
        uint32_t sampler = 0;
        if (samplerMode >= 0 && samplerMode < 4)
        {
            uint32_t& fixed = m_SamplerObjects[samplerMode];
            if (fixed == 0 || fixed == kGLInvalidName)
            {
                // Mode 1 gives filter 1 and wrap 1; mode 2 gives filter 0 and wrap 0.
                const int filter = (samplerMode & 1) != 0 ? 1 : 0;  // modes 1 and 3 bilinear
                const int wrap = samplerMode < 2 ? 1 : 0;           // modes 0 and 1 clamp
                fixed = gl.CreateSampler(filter, wrap, 0);
            }
            sampler = fixed;
        }
        gl.BindSampler((uint32_t)unit, sampler);
        cached[1] = samplerMode;
    }

    // With 2 units in use, unit 2 is bound whatever its cached name, and the count becomes 3.
    if ((uint32_t)unit >= m_UsedTextureUnits)
        m_UsedTextureUnits = (uint32_t)unit + 1;
    else if (cached[0] == (int32_t)name)
        return;
    gl.BindTexture(name, target);
    cached[0] = (int32_t)name;
    cached[2] = (int32_t)target;
}
