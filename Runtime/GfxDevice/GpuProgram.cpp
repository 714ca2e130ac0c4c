// GPU programs: the base class, the factory behind GfxDevice::CreateGpuProgram and the
// type test of shader loading.
#include "Runtime/GfxDevice/GpuProgram.h"

#include <atomic>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
    // Constant-initialised, so a maker installed while other static objects are being built is not
    // overwritten later.
    constinit std::atomic<GlslGpuProgramMaker> s_GlslMaker{nullptr};
    constinit std::atomic<MetalGpuProgramMaker> s_MetalMaker{nullptr};

    bool IsSupportedProgramType(int programType)
    {
        const GraphicsCapsGL& gl = GetGraphicsCaps().gl;
        // The count is clamped to the array's capacity to keep the loop inside it; a count of 0
        // supports no type.
        int count = gl.supportedProgramTypeCount;
        if (count > kGraphicsCapsMaxProgramTypes)
            count = kGraphicsCapsMaxProgramTypes;
        for (int i = 0; i < count; ++i)
        {
            if (gl.supportedProgramTypes[i] == programType)
                return true;
        }
        return false;
    }

    bool IsGLType(int programType)
    {
        return programType >= kGpuProgramGLFirst && programType <= kGpuProgramGLLast;
    }

    bool IsMetalType(int programType)
    {
        return programType == kGpuProgramMetalVertex || programType == kGpuProgramMetalFragment;
    }

    bool IsOtherAPIType(int programType)
    {
        return programType >= kGpuProgramOtherAPIFirst && programType <= kGpuProgramOtherAPILast;
    }
}

GpuProgram::GpuProgram() : m_Stage(-1), m_NotSupported(false), m_Variant(1)
{
    // The factory copies slots for Metal programs only, so a GLSL program keeps -1 unless its
    // maker sets them.
    for (int32_t& slot : m_Slots)
        slot = -1;
}

GpuProgram::~GpuProgram() = default;

void SetGlslGpuProgramMaker(GlslGpuProgramMaker maker)
{
    s_GlslMaker.store(maker);
}

void SetMetalGpuProgramMaker(MetalGpuProgramMaker maker)
{
    s_MetalMaker.store(maker);
}

// Sorts the type into its family and builds only when family, renderer and installed maker agree.
// Type 23 on a Metal device goes to the Metal maker; on an OpenGL ES 3 device it gives null
// without a message.
GpuProgram* GfxDevice::CreateGpuProgram(int programType, const void* source, size_t sourceSize,
                                        CreateGpuProgramOutput& output)
{
    // This runs on the platform device (the client forwards), so its kind decides.
    const int renderer = m_Renderer;
    if (programType == kGpuProgramNone)
        return nullptr;
    if (IsGLType(programType))
    {
        // Loaded once into a local, so the null test and the call use the same maker even if
        // another is stored in between.
        const GlslGpuProgramMaker maker = s_GlslMaker.load();
        if (maker == nullptr || !IsOpenGLRenderer(renderer) || !IsSupportedProgramType(programType))
            return nullptr;
        return maker(programType, source, sourceSize, output);
    }
    if (IsOtherAPIType(programType) || programType == kGpuProgramKnownWithoutProgram)
        return nullptr;
    if (IsMetalType(programType))
    {
        const MetalGpuProgramMaker maker = s_MetalMaker.load();
        if (maker == nullptr || renderer != kGfxRendererMetal)
            return nullptr;
        GpuProgram* program = maker(programType, source, sourceSize);
        if (program != nullptr)
        {
            // The Metal maker does not receive the output record, so its slots are copied here,
            // even into a program marked not supported.
            for (int i = 0; i < GpuProgram::kSlotCount; ++i)
                program->m_Slots[i] = output.slots[i];
        }
        return program;
    }
    // Reached by type 0, negative types and types from 26 up; the families above have returned by
    // now.
    ErrorString("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader "
                "asset from an old Morva version.");
    return nullptr;
}

// Follows the factory's type tests but does not look at the makers, so a type can be kept here and
// still give null there. On renderer 11, type 5 is kept if the GL capabilities list it, and type
// 23 is skipped.
bool ShouldSkipGpuProgramType(int programType, int rendererKind)
{
    // Tested before the type, so without a renderer even type 1 is kept.
    if (rendererKind == kGfxRendererNone)
        return false;
    if (programType == kGpuProgramNone)
        return true;
    if (IsGLType(programType))
        return !(IsOpenGLRenderer(rendererKind) && IsSupportedProgramType(programType));
    if (IsOtherAPIType(programType))
        return true;
    if (IsMetalType(programType))
        return rendererKind != kGfxRendererMetal;
    if (programType == kGpuProgramKnownWithoutProgram)
        return true;
    // Unrecognised types stay in the shader; the factory reports them.
    return false;
}

bool ShouldSkipGpuProgramType(int programType)
{
    const GfxDevice* device = GetUncheckedGraphicsDevice();
    return ShouldSkipGpuProgramType(programType, device != nullptr ? device->GetRendererCode() : (int)kGfxRendererNone);
}
