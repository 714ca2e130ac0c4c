#pragma once
// [SECTION] GpuProgramMetal: one shader stage compiled from Metal source at run time.
// The program blob holds, in native byte order, the offset O of the source (bytes 0-3),
// the entry point's NUL-terminated name from byte 4, and the source from O to the end
// (not terminated). The source is compiled with fast math; the entry point becomes the
// program's function. Failures print the compiler's messages and the source and mark the
// program not supported; a blob whose offset lies outside it gives a program without a
// function that is not marked.
//
//   InstallMetalGpuProgramMaker(device);   // the device's factory makes types 23 and 24
//   GpuProgram* p = device.CreateGpuProgram(kGpuProgramMetalVertex, blob, size, output);
//   ApplyMetalProgramParameters(program, params, valueStream, sink);
//
// Programs are created on the thread that creates GPU programs for the device; parameter
// writes run on the render thread.
//
// Index: [SECTION] Program, Compilation, Parameter values.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace mtl
{
    class Device;
    class Function;
    class Library;
}
class GpuProgramParameters;
struct GfxTextureBinding;

// [SECTION] Program
class GpuProgramMetal : public GpuProgram
{
public:
    explicit GpuProgramMetal(mtl::Device* device);
    ~GpuProgramMetal() override;

    // stage 1 for type 23, else 2; compiles and finds the entry point. False on failure
    // (the program is then marked not supported).
    bool CreateFromSource(int programType, const char* entryName, const char* source, size_t length);
    // Built-in shaders: stage 1 vertex, anything else fragment.
    bool CreateWithStage(int stage, const char* source, size_t length, const char* entryName);

    mtl::Function* GetFunction() const { return m_Function; }
    mtl::Library* GetLibrary() const { return m_Library; }
    int GetStage() const { return m_MetalStage; }
    // The entry point's name ("" before compilation).
    const char* GetName() const { return m_Name.c_str(); }
    // The vertex attribute index of a vertex channel (the factory's slots), -1 for none.
    int GetAttributeIndex(int channel) const
    {
        return channel >= 0 && channel < kSlotCount ? m_Slots[channel] : -1;
    }

private:
    bool Compile(const char* entryName, const char* source, size_t length);

    mtl::Device* m_Device;     // not retained: programs die before their device
    mtl::Library* m_Library;   // strong; none unless a creator sets it
    mtl::Function* m_Function; // strong
    int32_t m_MetalStage;
    core::string m_Name;
};

// The factory's maker for types 23 and 24 over this device (null removes it).
void InstallMetalGpuProgramMaker(mtl::Device* device);
// The maker itself: reads the blob (see above).
GpuProgram* CreateGpuProgramMetal(int programType, const void* blob, size_t blobSize);

// [SECTION] Compilation
// A new library from the source bytes (owned), or null; the compiler's errors and
// warnings are printed with the source, and a library that comes with a warning is used.
mtl::Library* CompileMetalLibrary(mtl::Device* device, const char* source, size_t length, bool fastMath);

// [SECTION] Parameter values
// Where a program's values go: the stage's global constants, the memory of one constant
// buffer of the stage in the current block, texture and buffer bindings.
class MetalParameterSink
{
public:
    virtual ~MetalParameterSink() {}
    virtual uint8_t* GetGlobalConstants(int stage) = 0;
    // Null: the buffer has no place in the block (its values are skipped).
    virtual uint8_t* GetConstantBufferMemory(int stage, int bindIndex) = 0;
    virtual void SetTextures(int stage, int count, const GfxTextureBinding* bindings) = 0;
    virtual void BindBuffer(int stage, int binding, int32_t computeBufferId) = 0;
};

// Writes the value stream (global values, one section per constant buffer, textures,
// buffers; the layout of WriteParameterValues) for the program's stage. Answers the
// address after the stream.
const uint8_t* ApplyMetalProgramParameters(const GpuProgramMetal& program, const GpuProgramParameters& parameters,
                                           const uint8_t* valueStream, MetalParameterSink& sink);
