#pragma once
// [SECTION] DeviceStateGLES: the GLES device's own state beside the wrapper's cache: the
// render-state records and the current ones, texture units, the bound program, viewport
// and scissor, the random-write targets and the memory barriers still owed. The
// "built-ins dirty" flag is raised by the wrapper after element-buffer changes.

#include <stdint.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

class ContextMapGLES;
class GLWrapperGLES;
class GpuProgramParameters;
class GlslGpuProgramGLES;

// [SECTION] Render-state records: one per distinct description, alive as long as the
// device; the record pointer is the state object handed to callers.
struct BlendStateRecordGLES : DeviceBlendState
{
    BlendStateGLES gl;  // translated; gl.blendingNeeded is "blending enabled"
};
struct DepthStateRecordGLES : DeviceDepthState
{
    uint16_t glFunc;  // disabled and always both compare GL_ALWAYS
};
struct StencilStateRecordGLES : DeviceStencilState
{
    StencilStateGLES gl;
};
struct RasterStateRecordGLES : DeviceRasterState
{
};

// Memory-barrier kinds (index into m_LastBarrierEpoch; the GL bit of each in
// ComputeGLES.cpp) and the kinds a flush may issue before a draw, an indirect draw and a
// dispatch, as GL bits.
enum BarrierKindGLES
{
    kBarrierVertexAttribArray = 0,
    kBarrierElementArray,
    kBarrierUniform,
    kBarrierTextureFetch,
    kBarrierShaderImageAccess,
    kBarrierCommand,
    kBarrierPixelBuffer,
    kBarrierTextureUpdate,
    kBarrierBufferUpdate,
    kBarrierFramebuffer,
    kBarrierTransformFeedback,
    kBarrierAtomicCounter,
    kBarrierShaderStorage,
    kBarrierKindCount
};
enum : uint32_t
{
    kBarrierMaskDraw = 0x3C2F,
    kBarrierMaskIndirectDraw = 0x3C6F,  // the draw mask and commands
    kBarrierMaskDispatch = 0x382C,
};
enum { kGfxMaxRandomWriteTargets = 8 };

// The four ordered sets of records (RenderStatesGLES.cpp).
struct StateRecordSetsGLES;

struct DeviceStateGLES
{
    DeviceStateGLES();
    ~DeviceStateGLES();
    DeviceStateGLES(const DeviceStateGLES&) = delete;
    DeviceStateGLES& operator=(const DeviceStateGLES&) = delete;

    GLWrapperGLES* m_GL = nullptr;
    bool m_BuiltinsDirty = false;
    UniformBufferSetGLES m_UniformBuffers;
    // Per unit: GL texture name (-1 unset), sampler mode (0..3 the fixed sampler objects,
    // 4 none), GL target.
    int32_t m_TextureUnits[32][3] = {};
    uint32_t m_UsedTextureUnits = 0;
    int32_t m_ActiveTextureUnit = -1;
    uint32_t m_SamplerObjects[4] = {};
    const GlslGpuProgramGLES* m_Program = nullptr;
    const GpuProgramParameters* m_ProgramParams = nullptr;
    void* m_ProgramValueCache = nullptr;
    const DepthStateRecordGLES* m_DepthState = nullptr;
    const StencilStateRecordGLES* m_StencilState = nullptr;
    const BlendStateRecordGLES* m_BlendState = nullptr;
    const RasterStateRecordGLES* m_RasterState = nullptr;
    StateRecordSetsGLES* m_Sets = nullptr;
    const DepthStateRecordGLES* m_DefaultDepthState = nullptr;
    const BlendStateRecordGLES* m_DefaultBlendState = nullptr;
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_ScissorRect = {0, 0, 0, 0};
    uint32_t m_StencilRef = 0;
    bool m_OddNegativeScale = false;
    bool m_ScissorEnabled = false;
    int32_t m_MaxRandomWriteIndex = -1;
    uint32_t m_RandomWriteTextures[kGfxMaxRandomWriteTargets] = {};
    uint32_t m_RandomWriteBuffers[kGfxMaxRandomWriteTargets] = {};
    uint64_t m_LastBarrierEpoch[kBarrierKindCount] = {};
    uint64_t m_BarrierEpoch = 1;
    uint32_t m_PendingBarriers = 0;
    uint32_t m_BarrierMask = kBarrierMaskDraw;
    // Something was bound for writing since the last flush: the epoch moves past it then.
    bool m_WritePending = false;

    // Binds the program unless current (or re-binds it under the re-bind work-around), sets
    // patch vertices when tessellated and supported, the clip distances, and marks the
    // built-ins dirty.
    void ApplyProgram(GLWrapperGLES& gl, uint32_t program, bool hasTessellation, int32_t patchVertices,
                      uint32_t clipDistances);

    // Binds the name on the unit with the sampler mode (0 point clamped, 1 bilinear
    // clamped, 2 point repeated, 3 bilinear repeated, 4 and above no sampler object). The
    // unit is made active first; a unit at or beyond m_UsedTextureUnits is always bound,
    // others only when they hold another name.
    void SetTextureUnit(uint32_t name, uint32_t target, int unit, int samplerMode);

    // Every unit unset (sampler mode 4), no used units, no active unit, no program; the
    // wrapper rebuilds its cache for the map's current context (ResetState); then the
    // default depth, blend, stencil and raster records are current and scissoring is off.
    // Needs the fixed records (MakeFixedStates of the device).
    void ResetDeviceState(ContextMapGLES* contexts);

    // Find-or-insert by description (equal descriptions give one record).
    const BlendStateRecordGLES* FindOrAddBlend(const GfxBlendState& description);
    const DepthStateRecordGLES* FindOrAddDepth(const GfxDepthState& description);
    const StencilStateRecordGLES* FindOrAddStencil(const GfxStencilState& description);
    const RasterStateRecordGLES* FindOrAddRaster(const GfxRasterState& description);
    int RecordCount() const;  // all four kinds
};

// The state block of the device in use (null before a device's Init).
DeviceStateGLES* GetActiveDeviceStateGLES();
void SetActiveDeviceStateGLES(DeviceStateGLES* state);
