// GfxDeviceMetal: compute programs, their constants, resources and dispatches, and the
// random-write targets pixel shaders write.

#include <string.h>

#include <vector>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/ConstantBlockRing.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"

// The record behind a ComputeProgram handle. The thread counts are the size of one threadgroup,
// which each dispatch has to pass along with the number of groups.
struct MetalComputeProgram
{
    mtl::ComputePipelineState* pipeline;  // retained
    uint32_t threads[3];
};

namespace
{
    // The trailer is three 32-bit thread counts at the end of the program data. Random-write
    // indices run from 0 to 7.
    enum { kTrailerBytes = 12, kRandomWriteSlots = 8 };

    // A handle is simply the record's address under another type, so null stays null and callers
    // test the result.
    MetalComputeProgram* AsMetal(ComputeProgram* program)
    {
        return reinterpret_cast<MetalComputeProgram*>(program);
    }
}

// [SECTION] Programs
ComputeProgram* GfxDeviceMetal::CreateComputeProgram(const uint8_t* code, size_t size)
{
    if (!GetGraphicsCaps().hasComputeShaders)
        return nullptr;
    // The size test also protects the subtraction below, which would wrap around for fewer than 12
    // bytes.
    if (code == nullptr || size < kTrailerBytes)
    {
        ErrorString("Metal: compute program data is too short");
        return nullptr;
    }
    // The source is everything before the trailer: of 100 bytes, 0 to 87 are source and 88 to 99
    // the thread counts.
    mtl::Library* library = CompileMetalLibrary(m_Device, reinterpret_cast<const char*>(code), size - kTrailerBytes, true);
    if (library == nullptr)
    {
        PrintfConsole("Metal: Failed to create compute library\n");
        return nullptr;
    }
    mtl::Function* function = nullptr;
    {
        // The pool ends with this block and frees the temporary name string; the function comes
        // from a New method, so it is owned here and outlives the pool.
        objc::AutoreleasePool pool;
        function = library->NewFunctionWithName(objc::StringWithUTF8String("computeMain"));
    }
    // Released before the null test, so the failure path needs no release of its own. The function
    // below is handled the same way.
    objc::Release(library);
    if (function == nullptr)
    {
        PrintfConsole("Metal: Failed to get shader entry point\n");
        return nullptr;
    }
    mtl::ComputePipelineState* pipeline = m_Caches->GetComputePipeline(function);
    objc::Release(function);
    if (pipeline == nullptr)
        return nullptr;
    MetalComputeProgram* program = new MetalComputeProgram();
    // The record takes its own reference, which DestroyComputeProgram gives back.
    program->pipeline = objc::Retain(pipeline);
    // Copied bytewise because the trailer follows text of arbitrary length and may not be aligned.
    memcpy(program->threads, code + size - kTrailerBytes, kTrailerBytes);
    // Widened before multiplying: 65536 x 65536 x 1 would be 0 in 32 bits and pass the limit.
    const uint64_t total = (uint64_t)program->threads[0] * program->threads[1] * program->threads[2];
    if (total > pipeline->GetMaxTotalThreadsPerThreadgroup())
    {
        PrintfConsole("Metal: Compute shader has %d threads in a threadgroup which is more than the supported max of %d "
                      "in this device\n",
                      (int)total, (int)pipeline->GetMaxTotalThreadsPerThreadgroup());
        // DestroyComputeProgram takes the handle by reference and nulls it, hence the named
        // variable. Going through it also undoes the retain and tells the caches.
        ComputeProgram* handle = reinterpret_cast<ComputeProgram*>(program);
        DestroyComputeProgram(handle);
        return nullptr;
    }
    return reinterpret_cast<ComputeProgram*>(program);
}

// The device's own pointers to the record and its pipeline are dropped first. A stale
// m_CurrentComputePipeline could equal a later pipeline created at the same address, and
// UpdateComputeResources would then skip setting it. The caches are told while the record's
// reference still keeps the pipeline alive.
void GfxDeviceMetal::DestroyComputeProgram(ComputeProgram*& program)
{
    MetalComputeProgram* record = AsMetal(program);
    if (record == nullptr)
        return;
    if (m_ComputeProgram == record)
        m_ComputeProgram = nullptr;
    if (m_CurrentComputePipeline == record->pipeline)
        m_CurrentComputePipeline = nullptr;
    m_Caches->DestroyComputeProgram(record->pipeline);
    objc::Release(record->pipeline);
    delete record;
    program = nullptr;
}

void GfxDeviceMetal::CreateComputeConstantBuffers(int, const uint32_t*, ComputeBufferID*)
{
    // Compute constants live in the constant ring.
}

void GfxDeviceMetal::DestroyComputeConstantBuffers(int, const ComputeBufferID*)
{
}

// [SECTION] Encoding
void GfxDeviceMetal::BeginComputeEncoding(ComputeProgram* program)
{
    if (program == nullptr)
        return;
    // Metal allows one open encoder per command buffer, so the render pass has to end before the
    // compute encoder is opened, and the command buffer must exist by then.
    EndRenderPass();
    EnsureCommandBuffer();
    m_Context->EnsureComputeEncoder();
    InvalidateState();
    m_ComputeProgram = AsMetal(program);
    // Forces the next UpdateComputeResources to send the pipeline; it is not set on the encoder
    // here.
    m_CurrentComputePipeline = nullptr;
}

// Copies each buffer's slice of data into the constant ring and binds it; the buffer ids are
// ignored. A negative bind point means the shader does not use that buffer. With sizes {16, 64},
// offsets {0, 16} and bind points {-1, 2}, only the 64 bytes from data + 16 are copied, to binding
// 2.
void GfxDeviceMetal::UpdateComputeConstantBuffers(int count, const ComputeBufferID*, uint32_t, const uint8_t* data,
                                                  const uint32_t* sizes, const uint32_t* offsets,
                                                  const int32_t* bindPoints)
{
    if (count <= 0 || data == nullptr || sizes == nullptr || offsets == nullptr || bindPoints == nullptr)
        return;
    // With nothing to bind, the ring is left without a new layout.
    bool any = false;
    for (int i = 0; i < count; ++i)
        any = any || bindPoints[i] >= 0;
    if (!any)
        return;
    // The whole layout is reserved first: a layout that does not fit the chunk moves to a
    // new one before anything is written.
    m_ConstantRing->BeginLayout();
    for (int i = 0; i < count; ++i)
        if (bindPoints[i] >= 0)
            m_ConstantRing->Reserve(0, (int)sizes[i], bindPoints[i]);
    m_ConstantRing->FinishLayout();
    for (int i = 0; i < count; ++i)
    {
        if (bindPoints[i] < 0)
            continue;
        uint8_t* memory = m_ConstantRing->GetBufferMemory(0, bindPoints[i]);
        if (memory == nullptr)
            continue;
        memcpy(memory, data + offsets[i], sizes[i]);
        m_ConstantRing->BindConstantBuffer(0, bindPoints[i]);
    }
}

// Relies on BeginComputeEncoding having chosen the program; without one it does nothing. Besides
// binding resources, this is where the pipeline reaches the encoder, so it has to run before the
// dispatch.
void GfxDeviceMetal::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    if (m_ComputeProgram == nullptr)
        return;
    mtl::ComputeCommandEncoder* encoder = m_Context->EnsureComputeEncoder();
    if (encoder == nullptr)
        return;
    if (m_ComputeProgram->pipeline != m_CurrentComputePipeline)
    {
        encoder->SetComputePipelineState(m_ComputeProgram->pipeline);
        m_CurrentComputePipeline = m_ComputeProgram->pipeline;
    }
    // Caps each of the three lists; entries beyond it are ignored.
    const uint32_t most = kComputeMaxResourceBindings;
    for (uint32_t i = 0; i < bindings.textureCount && i < most; ++i)
        if (bindings.textures[i] != 0)
            BindTexture(0, (int)bindings.textureUnits[i], (int)bindings.textureUnits[i], bindings.textures[i]);
    for (uint32_t i = 0; i < bindings.bufferCount && i < most; ++i)
        MetalBindComputeBuffer(*m_Context, bindings.buffers[i], kMetalStageCompute, (int)bindings.bufferBindings[i], false);
    for (uint32_t i = 0; i < bindings.randomWriteCount && i < most; ++i)
    {
        // The top bit tells the kind and the rest is the index: 0x80000003 binds the texture at 3,
        // while 3 binds the buffer at 3. The sign test reads that bit.
        const uint32_t word = bindings.randomWriteBindings[i];
        if ((int32_t)word < 0)
            BindTexture(0, (int)(word & 0x7FFFFFFF), (int)(word & 0x7FFFFFFF), bindings.randomWriteTextures[i]);
        else
            MetalBindComputeBuffer(*m_Context, bindings.randomWriteBuffers[i], kMetalStageCompute, (int)word, true);
    }
}

// The arguments count threadgroups, not threads: 4 x 2 x 1 groups of 8 x 8 x 1 threads run 512
// threads. Only the group size is taken from the program here; the pipeline and resources must
// already be on the encoder. The encoder is closed afterwards.
void GfxDeviceMetal::DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z)
{
    MetalComputeProgram* record = AsMetal(program);
    if (record == nullptr)
        return;
    if (mtl::ComputeCommandEncoder* encoder = m_Context->EnsureComputeEncoder())
    {
        const uint32_t groups[3] = {x, y, z};
        encoder->DispatchThreadgroups(groups, record->threads);
    }
    m_Context->EndEncoding();
}

// Takes the group counts from a buffer, either by letting the GPU read them or, without indirect
// support, by reading them back and dispatching directly.
void GfxDeviceMetal::DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID buffer, uint32_t offset)
{
    MetalComputeProgram* record = AsMetal(program);
    if (record == nullptr)
        return;
    ComputeBufferMetal* args = m_Context->FindComputeBuffer(buffer);
    if (args != nullptr)
    {
        args->Stamp();
        // Computed in 64 bits, since an offset of 0xFFFFFFF8 plus 12 would wrap to 4 and pass the
        // size test.
        const uint64_t end = (uint64_t)offset + 12;
        if (GetGraphicsCaps().hasIndirectDraw)
        {
            if (mtl::ComputeCommandEncoder* encoder = m_Context->EnsureComputeEncoder())
                encoder->DispatchThreadgroupsIndirect(args->GetNativeBuffer(),
                                                      args->GetStorage().offset + ComputeBufferMetal::kDataOffset + offset,
                                                      record->threads);
        }
        else if (end > args->GetDesc().size)
        {
            // Read here, the three group counts must lie inside the buffer.
            ErrorString(Format("Indirect arguments at offset %u lie outside the buffer", offset).c_str());
        }
        else
        {
            // The copy starts at the front of the buffer, so it has to reach the end of the
            // arguments: offset 16 copies 28 bytes and uses the last 12.
            std::vector<uint8_t> bytes((size_t)end);
            args->GetData(bytes.data(), bytes.size());
            uint32_t groups[3];
            memcpy(groups, bytes.data() + offset, sizeof(groups));
            if (mtl::ComputeCommandEncoder* encoder = m_Context->EnsureComputeEncoder())
                encoder->DispatchThreadgroups(groups, record->threads);
        }
    }
    // Reached on the failure paths as well, so an unknown buffer or a bad offset still ends the
    // encoding.
    m_Context->EndEncoding();
}

// [SECTION] Random-write targets
void GfxDeviceMetal::SetRandomWriteTarget(int index, TextureID texture, ComputeBufferID buffer)
{
    if (index < 0 || index >= kRandomWriteSlots)
    {
        ErrorString("Random write target index out of bounds");
        return;
    }
    // Both arrays are written on each call, so setting a texture removes a buffer from the slot
    // and the reverse.
    m_RandomWriteTextures[index] = texture;
    m_RandomWriteBuffers[index] = buffer;
    // The highest index only grows here: setting slot 2 after slot 5 leaves 5. Emptying a slot
    // does not lower it either; ClearRandomWriteTargets alone resets it.
    if (index > m_RandomWriteHighest)
        m_RandomWriteHighest = index;
}

void GfxDeviceMetal::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    SetRandomWriteTarget(index, texture, 0);
}

void GfxDeviceMetal::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    SetRandomWriteTarget(index, 0, buffer);
}

// The highest index of -1 makes the loop in BindRandomWriteTargets run zero times.
void GfxDeviceMetal::ClearRandomWriteTargets()
{
    for (int i = 0; i < kRandomWriteSlots; ++i)
    {
        m_RandomWriteTextures[i] = 0;
        m_RandomWriteBuffers[i] = 0;
    }
    m_RandomWriteHighest = -1;
}

// Binds the stored targets to the fragment stage of the open pass, each at its slot number. Slots
// up to the highest may be empty and are skipped; a texture takes precedence over a buffer.
// Without a render encoder nothing is bound, but the targets stay stored.
void GfxDeviceMetal::BindRandomWriteTargets()
{
    mtl::RenderCommandEncoder* encoder = GetRenderEncoder();
    for (int i = 0; i <= m_RandomWriteHighest && encoder != nullptr; ++i)
    {
        if (m_RandomWriteTextures[i] != 0)
            BindTexture(kShaderStageFragment, i, -1, m_RandomWriteTextures[i]);
        else if (m_RandomWriteBuffers[i] != 0)
            MetalBindComputeBuffer(*m_Context, m_RandomWriteBuffers[i], kMetalStageFragment, i, true);
    }
}
