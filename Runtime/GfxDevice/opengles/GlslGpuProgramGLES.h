#pragma once
// [SECTION] GlslGpuProgramGLES: one linked GL program made from a combined GLSL source
// ("#ifdef VERTEX" ... "#endif", "#ifdef FRAGMENT" ... "#endif", the rest shared by all
// stages). Vertex attributes are bound to fixed names in table order, the parameters are
// reflected from the linked program, and uniform uploads skip values equal to the last
// ones uploaded. A program that fails to build stays alive, marked not supported.
// GL thread only.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GLWrapperGLES;
struct DeviceStateGLES;

class GlslGpuProgramGLES : public GpuProgram
{
public:
    // output.parameters, when given, receives the reflected parameters.
    GlslGpuProgramGLES(const char* source, size_t sourceSize, CreateGpuProgramOutput& output);
    ~GlslGpuProgramGLES() override;

    virtual GlslGpuProgramGLES* GetGlslProgram() { return this; }

    uint32_t GetGLProgram() const { return m_GLProgram; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    bool HasStage(int stage) const { return stage >= 0 && stage < 6 && m_HasStage[stage]; }
    // The attribute location each channel reads (-1: the program reads none).
    int32_t GetChannelLocation(int channel) const { return channel >= 0 && channel < 8 ? m_ChannelLocations[channel] : -1; }

    // Makes the program current and uploads the value stream (GpuProgramParameters.h);
    // answers the position after the global and constant-buffer sections.
    const uint8_t* ApplyValues(GLWrapperGLES& gl, DeviceStateGLES& state, const GpuProgramParameters& params,
                               const uint8_t* values);

private:
    bool Build(GLWrapperGLES& gl, const char* vertex, const char* fragment);
    void UploadSection(GLWrapperGLES& gl, const GpuProgramValueParams& list, int cacheBase, const uint8_t*& p);

    UniformValueCache m_Cache;
    uint32_t m_Shaders[6] = {};
    bool m_HasStage[6] = {};
    uint32_t m_GLProgram = 0;
    uint32_t m_ChannelMask = 0;
    int32_t m_ChannelLocations[8];
};

// On ES levels, a fragment source without a default float precision gets one after its
// version and extension lines; exposed for tests.
core::string PatchFragmentSourceGLES(const core::string& source, uint32_t level);

// The GLSL maker the device installs (program types 2..8).
GpuProgram* CreateGlslGpuProgramGLES(int programType, const void* source, size_t sourceSize,
                                     CreateGpuProgramOutput& output);

// Reflects the linked (and current) program into params: uniform blocks as constant
// buffers (block i bound to point i; the per-draw and instancing blocks flagged), values by GL
// type with the cross-compiler's "hlslcc_mtx"/"hlslcc_zcmp" names decoded, samplers on
// consecutive units, images, and storage buffers carrying the atomic counter of the same name
// + "_counter". usedNames, when given, receives the property names read.
void FillGlslProgramParameters(GLWrapperGLES& gl, uint32_t program, GpuProgramParameters& params,
                               dynamic_array<int32_t>* usedNames);
