#pragma once
// [SECTION] GpuProgram: the device-side object of one compiled shader program.
// Shaders hand the device a program type and the program's bytes; the device's factory
// (GfxDevice::CreateGpuProgram) makes the back end's subclass: a GLSL program of the
// OpenGL ES device (one linked program for all stages) or a Metal function for one stage.
// The factory does not link the back ends: each back end installs its maker when its
// device is created. A program that failed to build is still returned, marked not
// supported; the shader then treats the variant as missing. Programs are deleted through
// their virtual destructor (GfxDevice::DestroyGpuProgram), in the graphics-device label.
//
//   CreateGpuProgramOutput output = {};
//   output.parameters = &parameters;
//   GpuProgram* program = device.CreateGpuProgram(kGpuProgramMetalVertex, blob, size, output);
//   if (program == nullptr || !program->IsSupported()) ... the variant is missing ...
//
// Index: [SECTION] Types and stages, Program, Factory.

#include <stddef.h>
#include <stdint.h>

class GpuProgramParameters;

// [SECTION] Types and stages
// The program type stored with each sub-program of a shader (32-bit).
enum GpuProgramType : int32_t
{
    kGpuProgramUnknown = 0,        // the factory reports it
    kGpuProgramNone = 1,           // no program for this stage
    kGpuProgramGLFirst = 2,        // 2..8: GLSL, made by the OpenGL ES renderers when supported
    kGpuProgramGLLast = 8,
    kGpuProgramOtherAPIFirst = 9,  // 9..22: programs of other graphics interfaces
    kGpuProgramOtherAPILast = 22,
    kGpuProgramMetalVertex = 23,
    kGpuProgramMetalFragment = 24,
    kGpuProgramKnownWithoutProgram = 25,  // known, but no program on this platform
    kGpuProgramTypeCount = 26,            // 26 and above: unrecognised
};

// Shader stages at device level; per-stage arrays have kShaderStageCount entries, entry 0
// holding no drawing program.
enum ShaderStage : int32_t
{
    kShaderStageVertex = 1,
    kShaderStageFragment = 2,
    kShaderStageGeometry = 3,
    kShaderStageHull = 4,
    kShaderStageDomain = 5,
    kShaderStageCount = 6,
    kShaderStageAllLinked = 6,  // GpuProgram::m_Stage of a GLSL program: all stages in one
};

// [SECTION] Program
class GpuProgram
{
public:
    enum { kSlotCount = 8 };

    GpuProgram();
    virtual ~GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    virtual bool IsSupported() const { return !m_NotSupported; }

    int32_t m_Stage;      // -1 in the base; Metal 1 or 2; GLSL kShaderStageAllLinked
    bool m_NotSupported;  // the back end failed to build it
    int32_t m_Variant;    // 1 in the base, 2 for Metal programs
    int32_t m_Slots[kSlotCount];  // -1 until the Metal factory fills them
};

// What program creation carries besides the bytes: the caller's record, which the GLSL
// program fills with its vertex channels and parameters, and the eight values the Metal
// factory copies into GpuProgram::m_Slots.
struct CreateGpuProgramOutput
{
    GpuProgramParameters* parameters;  // filled by the back end when the program builds
    const char* shaderName;            // for messages; null reads "<unknown>"
    uint32_t channelMask;              // vertex channels the program reads (GLSL)
    uint32_t reserved;                 // carried unchanged
    int32_t slots[GpuProgram::kSlotCount];
};

// [SECTION] Factory
// The back ends' makers. GLSL makes a program of the OpenGL ES device from the source and
// output; Metal a one-stage program from the type (23 vertex, 24 fragment) and the blob.
typedef GpuProgram* (*GlslGpuProgramMaker)(int programType, const void* source, size_t sourceSize,
                                           CreateGpuProgramOutput& output);
typedef GpuProgram* (*MetalGpuProgramMaker)(int programType, const void* source, size_t sourceSize);
// Set by each back end at device creation; null removes it. Without a maker, the types it
// would make give null silently, as on a device of the other family.
void SetGlslGpuProgramMaker(GlslGpuProgramMaker maker);
void SetMetalGpuProgramMaker(MetalGpuProgramMaker maker);

// Whether shader loading leaves sub-programs of the type out on a renderer (GfxDeviceRenderer).
// Renderer 4 skips nothing; unrecognised types are kept, so the factory reports them.
bool ShouldSkipGpuProgramType(int programType, int rendererKind);
// The same on the current device's renderer (renderer 4 without a device).
bool ShouldSkipGpuProgramType(int programType);
