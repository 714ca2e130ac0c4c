#pragma once
// [SECTION] Records of compute work that the recording client, its worker and the back
// ends pass between them: the resources of one dispatch (UpdateComputeResources), a
// compute uniform (SetComputeUniform) and a kernel's binding tables, which
// ResolveComputeProgramResources fills from the back end's reflection. The kernel record
// is the shader system's; it holds what the back ends read and write of it.
//
//   ComputeResourceBindings bindings = {};
//   bindings.bufferCount = 1;
//   bindings.buffers[0] = buffer;
//   bindings.bufferBindings[0] = 0;                  // storage binding 0
//   bindings.bufferCounters[0] = kNoComputeCounter;
//   device.UpdateComputeResources(bindings);

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum
{
    kComputeMaxResourceBindings = 16,  // per column of one UpdateComputeResources
};

// The atomic counter a buffer's binding asks for: the counter binding point and the byte
// offset inside it; both non-negative, else none. Travels as one 64-bit word. Compute
// shaders store it with their resources ("bindpoint", "offset").
struct ComputeBufferCounter
{
    int32_t binding;
    int32_t offset;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ComputeBufferCounter"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(binding, "bindpoint");
        transfer.Transfer(offset, "offset");
    }
};
static_assert(sizeof(ComputeBufferCounter) == 8);
inline constexpr ComputeBufferCounter kNoComputeCounter = {-1, -1};

// Binding words of buffers and random-write targets: a plain value is a storage-buffer
// binding; bit 31 asks for the buffer's texture view on texture unit (word & 0xFFFF),
// bit 30 alone for the view as image unit (word & 0x3FFFFFFF); 0x7FFFFFFF binds nothing.
// A random-write target with a negative word is its texture, bound as image unit
// (word & 0x7FFFFFFF).
enum : uint32_t
{
    kComputeBindingTextureView = 0x80000000u,
    kComputeBindingImageView = 0x40000000u,
    kComputeBindingNone = 0x7FFFFFFFu,
};

// The resources of one dispatch, each column used up to its count (at most 16).
struct ComputeResourceBindings
{
    // Textures sampled: id, dimension (2 2D, 3 3D, 4 cube, 5 2D array, 6 cube array), unit.
    uint32_t textureCount;
    TextureID textures[kComputeMaxResourceBindings];
    int32_t textureDimensions[kComputeMaxResourceBindings];
    uint32_t textureUnits[kComputeMaxResourceBindings];
    // Sampler modes of the textures in order (texture i takes sampler i; those past the
    // count sample with their own parameters).
    uint32_t samplerCount;
    uint32_t samplers[kComputeMaxResourceBindings];
    // Buffers read: id, binding word, counter.
    uint32_t bufferCount;
    ComputeBufferID buffers[kComputeMaxResourceBindings];
    uint32_t bufferBindings[kComputeMaxResourceBindings];
    ComputeBufferCounter bufferCounters[kComputeMaxResourceBindings];
    // Targets written: a compute buffer or a texture, its dimension, binding word, counter.
    uint32_t randomWriteCount;
    ComputeBufferID randomWriteBuffers[kComputeMaxResourceBindings];
    TextureID randomWriteTextures[kComputeMaxResourceBindings];
    int32_t randomWriteDimensions[kComputeMaxResourceBindings];
    uint32_t randomWriteBindings[kComputeMaxResourceBindings];
    ComputeBufferCounter randomWriteCounters[kComputeMaxResourceBindings];
};

// One uniform of a compute program: base type (0 float, 1 int, other values unsigned),
// location, array size, columns and rows.
struct ComputeUniformDesc
{
    int32_t nameID;
    int32_t baseType;
    int32_t location;
    int32_t arraySize;
    int32_t columns;
    int32_t rows;
};

// An entry of a kernel's binding tables: the property name and where the program reads it
// (-1: not bound); buffers also carry their counter.
struct ComputeKernelBinding
{
    int32_t nameID;
    int32_t binding;
    ComputeBufferCounter counter;
};

// A constant buffer of a kernel: its parameters are paramCount entries of the kernel's
// constantBufferParams from firstParam (none yet: count 0).
struct ComputeKernelConstantBuffer
{
    int32_t nameID;
    int32_t size;
    uint32_t firstParam;
    uint32_t paramCount;
};

struct ComputeKernelRecord
{
    explicit ComputeKernelRecord(MemLabelIdentifier label = kMemGfxDevice)
        : constantBuffers(label), constantBufferParams(label), textures(label), samplers(label), buffers(label),
          images(label), constantBufferBindings(label), uniforms(label)
    {
    }

    uint32_t threadGroupSize[3] = {};
    // The binding tables, found by property name.
    dynamic_array<ComputeKernelConstantBuffer> constantBuffers;
    dynamic_array<ComputeUniformDesc> constantBufferParams;
    dynamic_array<ComputeKernelBinding> textures;
    dynamic_array<ComputeKernelBinding> samplers;
    dynamic_array<ComputeKernelBinding> buffers;
    dynamic_array<ComputeKernelBinding> images;
    // Where each constant buffer is bound: {name, bind point}.
    dynamic_array<ComputeKernelBinding> constantBufferBindings;
    // The program's uniforms outside every constant buffer, set on the program itself.
    dynamic_array<ComputeUniformDesc> uniforms;
    // Resolving again: existing entries take the reflected bindings, entries no longer
    // reflected go; otherwise the tables are emptied and the reflected entries appended.
    bool update = false;
};
