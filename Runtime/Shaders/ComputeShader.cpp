/*
 * Runs compute kernels from stored per-renderer variants. Loading picks the variant for the
 * current device, creates a program for each kernel, reconciles the stored binding lists with what
 * the device reports and flattens them into kernel states with a fixed number of slots. The
 * setters then write into those states, into one shared block of constant-buffer bytes with a
 * dirty bit per buffer, or, for loose uniforms, straight to the device. A dispatch passes on the
 * block and the kernel's bindings, runs the program and clears the dirty bits of the buffers that
 * kernel binds.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(ComputeShader, 72);

template<class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_Variants, "variants");
}

MORVA_IMPLEMENT_TRANSFERS(ComputeShader)

namespace
{
    // Levels 1 to 4 form one family and all other levels the other; GetActiveVariant falls back to
    // a lower level only within the same family.
    bool IsESFamily(int level) { return level >= 1 && level <= 4; }

    // Answers the first entry with that name, or null. The pointer goes into the table, so it
    // holds only until the table changes.
    const ComputeKernelBinding* FindBinding(const dynamic_array<ComputeKernelBinding>& table, int32_t nameID)
    {
        for (const ComputeKernelBinding& entry : table)
            if (entry.nameID == nameID)
                return &entry;
        return nullptr;
    }

    ComputeShaderResource ResourceFrom(const ComputeKernelBinding& entry)
    {
        ComputeShaderResource resource;
        resource.name = FastPropertyName(entry.nameID);
        resource.bindPoint = entry.binding;
        resource.counter = entry.counter;
        return resource;
    }

    // Stored slots the device still reports take its binding; the others go.
    void KeepResolved(std::vector<ComputeShaderResource>& slots, const dynamic_array<ComputeKernelBinding>& first,
                      const dynamic_array<ComputeKernelBinding>* second)
    {
        // Compacts in place: kept never runs ahead of i, so a slot is overwritten only after it
        // was read. With slots A, B, C and B no longer reported, C moves to position 1 and the
        // list shrinks to 2. The second table is asked only for names the first does not have.
        size_t kept = 0;
        for (size_t i = 0; i < slots.size(); ++i)
        {
            const ComputeKernelBinding* found = FindBinding(first, slots[i].name.index);
            if (found == nullptr && second != nullptr)
                found = FindBinding(*second, slots[i].name.index);
            if (found == nullptr)
                continue;
            slots[kept] = slots[i];
            slots[kept].bindPoint = found->binding;
            slots[kept].counter = found->counter;
            ++kept;
        }
        slots.resize(kept);
    }

    // Appends without clearing, which lets FillRecord gather inputs and outputs in one buffer
    // table.
    void PushBindings(dynamic_array<ComputeKernelBinding>& table, const std::vector<ComputeShaderResource>& slots)
    {
        for (const ComputeShaderResource& slot : slots)
            table.push_back(ComputeKernelBinding{slot.name.index, slot.bindPoint, slot.counter});
    }

    // The stored lists go to the device when they were resolved before: it updates the
    // bind points in place.
    void FillRecord(ComputeKernelRecord& record, const ComputeShaderKernel& kernel)
    {
        // Samplers have no name: their sampler value travels in the nameID field, and ApplyRecord
        // matches them by that same field. Outputs are entered as buffers and as images, because
        // ApplyRecord accepts a match in either table, buffers first.
        PushBindings(record.textures, kernel.textures);
        for (const ComputeShaderBuiltinSampler& sampler : kernel.builtinSamplers)
            record.samplers.push_back(ComputeKernelBinding{sampler.sampler, sampler.bindPoint, kNoComputeCounter});
        PushBindings(record.buffers, kernel.inBuffers);
        PushBindings(record.buffers, kernel.outBuffers);
        PushBindings(record.images, kernel.outBuffers);
        PushBindings(record.constantBufferBindings, kernel.cbs);
    }

    // One filled list is enough. A kernel for which the device reports nothing at all therefore
    // counts as not reflected and keeps its stored lists.
    bool DeviceReflected(const ComputeKernelRecord& record)
    {
        return !record.textures.empty() || !record.samplers.empty() || !record.buffers.empty() ||
               !record.images.empty() || !record.constantBufferBindings.empty() || !record.constantBuffers.empty() ||
               !record.uniforms.empty();
    }

    // What the device made of the kernel goes back into the stored records. Reflection
    // cannot tell a storage buffer that is only read from a written one, so reflected
    // buffers become outputs (their writes are then waited for).
    void ApplyRecord(const ComputeKernelRecord& record, ComputeShaderKernel& kernel, ComputeShaderVariant& variant)
    {
        // Three cases: an update narrows the stored lists to the entries still in the record and
        // refreshes their bind points, a reflection replaces the lists whole, and an empty record
        // leaves the kernel and the variant untouched.
        if (record.update)
        {
            KeepResolved(kernel.textures, record.textures, nullptr);
            // The same in-place compaction as KeepResolved, written out because samplers are
            // matched by value and carry no counter.
            size_t kept = 0;
            for (ComputeShaderBuiltinSampler& sampler : kernel.builtinSamplers)
            {
                const ComputeKernelBinding* found = FindBinding(record.samplers, sampler.sampler);
                if (found == nullptr)
                    continue;
                kernel.builtinSamplers[kept] = sampler;
                kernel.builtinSamplers[kept].bindPoint = found->binding;
                ++kept;
            }
            kernel.builtinSamplers.resize(kept);
            KeepResolved(kernel.inBuffers, record.buffers, nullptr);
            KeepResolved(kernel.outBuffers, record.buffers, &record.images);
        }
        else if (DeviceReflected(record))
        {
            kernel.textures.clear();
            for (const ComputeKernelBinding& entry : record.textures)
                kernel.textures.push_back(ResourceFrom(entry));
            kernel.builtinSamplers.clear();
            for (const ComputeKernelBinding& entry : record.samplers)
                kernel.builtinSamplers.push_back(ComputeShaderBuiltinSampler{entry.nameID, entry.binding});
            kernel.inBuffers.clear();
            kernel.outBuffers.clear();
            for (const ComputeKernelBinding& entry : record.buffers)
                kernel.outBuffers.push_back(ResourceFrom(entry));
            for (const ComputeKernelBinding& entry : record.images)
                kernel.outBuffers.push_back(ResourceFrom(entry));
        }
        else
        {
            return;  // the device left the kernel as stored
        }
        // Reached by the update and the reflected case alike: the constant-buffer bindings are
        // taken whole from the record, so one that is no longer in it disappears from the kernel.
        kernel.cbs.clear();
        for (const ComputeKernelBinding& entry : record.constantBufferBindings)
            kernel.cbs.push_back(ResourceFrom(entry));
        // Buffer layouts belong to the variant and are shared by its kernels. The first kernel to
        // report a name defines the layout; later reports of that name are skipped, so each
        // reported buffer gets a single position in the shared block.
        for (const ComputeKernelConstantBuffer& buffer : record.constantBuffers)
        {
            bool known = false;
            for (const ComputeShaderCB& existing : variant.constantBuffers)
                known = known || existing.name.index == buffer.nameID;
            if (known)
                continue;
            ComputeShaderCB added;
            added.name = FastPropertyName(buffer.nameID);
            added.byteSize = buffer.size;
            for (uint32_t i = 0; i < buffer.paramCount; ++i)
            {
                // A range that runs past the parameter array is cut short: with 8 parameters,
                // firstParam 6 and paramCount 4, only 6 and 7 are taken and the buffer is still
                // added.
                const size_t at = (size_t)buffer.firstParam + i;
                if (at >= record.constantBufferParams.size())
                    break;
                const ComputeUniformDesc& u = record.constantBufferParams[at];
                ComputeShaderParam param;
                param.name = FastPropertyName(u.nameID);
                param.type = u.baseType;
                param.offset = u.location;
                param.arraySize = u.arraySize;
                param.rowCount = u.rows;
                param.colCount = u.columns;
                added.params.push_back(param);
            }
            variant.constantBuffers.push_back(added);
        }
    }

    // The bytes a parameter takes in its buffer (never negative).
    int64_t ParamSize(const ComputeShaderParam& param)
    {
        int64_t size;
        // Matrices take 16 bytes per column and element, so colCount 4 with arraySize 3 gives 4 *
        // 16 * 3 = 192; an arraySize of 0 counts as one matrix. A single vector is packed, 4 bytes
        // per component (colCount 3 gives 12), while an array of vectors or scalars takes 16 bytes
        // per element whatever its width (arraySize 5 gives 80).
        if (param.rowCount >= 2)
            size = (int64_t)param.colCount * 16 * (param.arraySize > 0 ? param.arraySize : 1);
        else if (param.arraySize <= 0)
            size = (int64_t)param.colCount * 4;
        else
            size = (int64_t)param.arraySize * 16;
        return size > 0 ? size : 0;
    }
}

ComputeShader::ComputeShader(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode)
{
}

// Makes no device call; programs and constant buffers are given back in CleanupBeforeDestroy.
ComputeShader::~ComputeShader()
{
    ReleaseKernelStates();
}

void ComputeShader::CleanupBeforeDestroy()
{
    // Comes first, while m_Kernels still holds the programs and m_CBHandles the buffers to give
    // back.
    ReleaseDeviceResources();
    Super::CleanupBeforeDestroy();
}

void ComputeShader::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The order of these calls matters: ReleaseDeviceResources reads the programs from m_Kernels
    // and the buffer count from m_CBCount, and ReleaseKernelStates clears both. CreateKernels then
    // starts from empty states.
    ReleaseDeviceResources();
    ReleaseKernelStates();
    CreateKernels();
}

// The pointer goes into m_Kernels, so it holds only until the kernels are released or created
// again; null for an index out of range.
const ComputeShaderKernelState* ComputeShader::GetKernelState(int kernel) const
{
    return kernel >= 0 && kernel < (int)m_Kernels.size() ? &m_Kernels[(size_t)kernel] : nullptr;
}

// [SECTION] The active variant
ComputeShaderVariant& ComputeShader::GetActiveVariant()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    const int renderer = device != nullptr ? device->GetRendererCode() : kGfxRendererNone;
    int level = 0;
    if (IsOpenGLRenderer(renderer))
    {
        level = device->GetDeviceLevel();
        // An exact level wins; otherwise the highest lower level of the same family does. On a
        // level 4 device with variants for levels 1, 3 and 5, level 3 is taken: 5 is in the other
        // family. Renderers outside OpenGL ignore the level and take their first variant.
        ComputeShaderVariant* best = nullptr;
        for (ComputeShaderVariant& variant : m_Variants)
        {
            if (variant.targetRenderer != renderer)
                continue;
            if (variant.targetLevel == level)
                return variant;
            if (IsESFamily(variant.targetLevel) == IsESFamily(level) && variant.targetLevel < level &&
                (best == nullptr || variant.targetLevel > best->targetLevel))
                best = &variant;
        }
        if (best != nullptr)
            return *best;
    }
    else
    {
        for (ComputeShaderVariant& variant : m_Variants)
            if (variant.targetRenderer == renderer)
                return variant;
    }
    // Without a match an empty variant for this renderer and level is added, so callers always get
    // a reference and the next call finds the same variant. Adding can move the storage of
    // m_Variants, so a reference to a variant from before must not be used afterwards.
    ComputeShaderVariant empty;
    empty.targetRenderer = renderer;
    empty.targetLevel = level;
    m_Variants.push_back(empty);
    return m_Variants.back();
}

// [SECTION] Kernels
void ComputeShader::CreateKernels()
{
    ComputeShaderVariant& variant = GetActiveVariant();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // Needed because ApplyRecord skips a reported buffer whose name is already known: stored
    // layouts left in place would win over the sizes and offsets the device reports.
    if (device != nullptr && IsOpenGLRenderer(device->GetRendererCode()))
        variant.constantBuffers.clear();  // the device reports them while resolving

    // Cleared before the resize so that each state is built anew; a resize alone would keep the
    // old states with their programs and loose parameters.
    m_Kernels.clear();
    m_Kernels.resize(variant.kernels.size());
    for (size_t k = 0; k < variant.kernels.size(); ++k)
    {
        ComputeShaderKernel& kernel = variant.kernels[k];
        ComputeShaderKernelState& state = m_Kernels[k];
        if (device != nullptr)
        {
            state.program = device->CreateComputeProgram(kernel.code.data(), kernel.code.size());
            ComputeKernelRecord record(kMemTempAlloc);
            // Only a variant marked as resolved hands its stored lists to the device. For the
            // others the lists start empty, and ApplyRecord decides by what comes back.
            record.update = variant.resourcesResolved;
            if (record.update)
                FillRecord(record, kernel);
            memcpy(record.threadGroupSize, kernel.threadGroupSize, sizeof(record.threadGroupSize));
            // A null program skips the resolve but not ApplyRecord. The record then holds just
            // what FillRecord entered, or no bindings at all, so no stored entry is lost;
            // PrepareDispatch refuses the kernel later.
            if (state.program != nullptr)
                device->ResolveComputeProgramResources(state.program, record);
            ApplyRecord(record, kernel, variant);
            // Uniforms outside constant buffers are kept per kernel; SetValue turns to them when
            // no buffer parameter has the name.
            for (const ComputeUniformDesc& uniform : record.uniforms)
                state.looseParams.push_back(uniform);
        }

        // More than the records hold: the first 16 are kept.
        const char* kernelName = kernel.name.GetName();
        // Answers the count to use, which bounds the fill loops below: 20 textures log one error
        // and give 16, 5 give 5 silently.
        auto limit = [&](size_t count, const char* kind) -> uint32_t {
            if (count <= kComputeShaderMaxEntries)
                return (uint32_t)count;
            ErrorStringObject(Format("ComputeShader '%s': kernel '%s' uses more than 16 %s", GetName(), kernelName, kind)
                                  .c_str(),
                              GetInstanceID());
            return kComputeShaderMaxEntries;
        };

        // Indexed by the buffer's position in the variant, not in the kernel's own list, with -1
        // for a buffer the kernel does not bind. A kernel using only the variant's third buffer at
        // bind point 0 gets 0 in entry 2 and -1 elsewhere.
        for (int32_t& bindPoint : state.constantBufferBindPoints)
            bindPoint = -1;
        bool tooManyBuffers = kernel.cbs.size() > kComputeShaderMaxEntries;
        // Buffers are joined by name. One the variant has no layout for matches nothing and gets
        // no bind point.
        for (const ComputeShaderResource& used : kernel.cbs)
        {
            for (size_t b = 0; b < variant.constantBuffers.size(); ++b)
            {
                if (variant.constantBuffers[b].name.index != used.name.index)
                    continue;
                if (b < kComputeShaderMaxEntries)
                    state.constantBufferBindPoints[b] = used.bindPoint;
                else
                    tooManyBuffers = true;
                break;
            }
        }
        // Called only for its message: 17 is over the limit whatever the real count is. The flag
        // joins both causes, too many buffers in the kernel and a used buffer placed too far back
        // in the variant, into one error.
        if (tooManyBuffers)
            limit(kComputeShaderMaxEntries + 1, "constant buffers");

        state.textureCount = limit(kernel.textures.size(), "textures");
        for (uint32_t i = 0; i < state.textureCount; ++i)
            state.textures[i] = {kernel.textures[i].name, kernel.textures[i].bindPoint, 0, 2};
        state.samplerCount = limit(kernel.builtinSamplers.size(), "samplers");
        for (uint32_t i = 0; i < state.samplerCount; ++i)
        {
            const ComputeShaderBuiltinSampler& sampler = kernel.builtinSamplers[i];
            // Bind point in the low 16 bits, sampler in the high 16: bind point 3 with sampler 5
            // gives 0x00050003. The bind point has to lie in 0 to 65535, or its upper bits would
            // mix with the sampler's.
            state.samplers[i] = (uint32_t)sampler.bindPoint | ((uint32_t)sampler.sampler << 16);
        }
        state.inBufferCount = limit(kernel.inBuffers.size(), "input buffers");
        for (uint32_t i = 0; i < state.inBufferCount; ++i)
        {
            const ComputeShaderResource& in = kernel.inBuffers[i];
            state.inBuffers[i] = {in.name, in.bindPoint, in.counter, 0};
        }
        state.outputCount = limit(kernel.outBuffers.size(), "outputs");
        for (uint32_t i = 0; i < state.outputCount; ++i)
        {
            const ComputeShaderResource& out = kernel.outBuffers[i];
            state.outputs[i] = {out.name, (uint32_t)out.bindPoint, out.counter, 0, 0, 2};
        }
    }

    // One block for all constant buffers, in variant order (the first 16).
    m_CBCount = 0;
    // Summed in 64 bits so that the check below sees a total that no longer fits the 32-bit
    // offsets. The first buffer that does not fit ends the list, and neither it nor a later one
    // counts in m_CBCount. Sizes 64, 0 and 32 give offsets 0, 64 and 64 and a block of 96 bytes; a
    // negative size counts as 0, so positions stay those of the variant.
    uint64_t total = 0;
    for (size_t b = 0; b < variant.constantBuffers.size() && b < kComputeShaderMaxEntries; ++b)
    {
        const int32_t byteSize = variant.constantBuffers[b].byteSize;
        const uint64_t size = byteSize > 0 ? (uint64_t)byteSize : 0;
        if (total + size > UINT32_MAX)
            break;
        m_CBOffsets[b] = (uint32_t)total;
        m_CBSizes[b] = (uint32_t)size;
        total += size;
        ++m_CBCount;
    }
    m_CBData.resize((size_t)total, 0);
    m_CBDirtyMask = 0;
    if (device != nullptr && m_CBCount > 0)
        device->CreateComputeConstantBuffers((int)m_CBCount, m_CBSizes, m_CBHandles);
}

// Leaves m_Kernels and m_CBCount as they are, so the kernel states have to be cleared before it
// may run again: the programs in them are already destroyed. Without a device it does nothing.
void ComputeShader::ReleaseDeviceResources()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    for (ComputeShaderKernelState& state : m_Kernels)
        if (state.program != nullptr)
            device->DestroyComputeProgram(state.program);
    if (m_CBCount > 0)
        device->DestroyComputeConstantBuffers((int)m_CBCount, m_CBHandles);
    memset(m_CBHandles, 0, sizeof(m_CBHandles));
}

void ComputeShader::ReleaseKernelStates()
{
    m_Kernels.clear();
    m_CBData.clear();
    m_CBCount = 0;
    m_CBDirtyMask = 0;
}

// [SECTION] Setters
bool ComputeShader::SetValue(FastPropertyName name, size_t byteCount, const void* data)
{
    // The first parameter of that name in the variant's buffers wins, and loose uniforms are tried
    // only when there is none. A name found nowhere still answers true; false means that the
    // parameter does not fit its buffer.
    const ComputeShaderVariant& variant = GetActiveVariant();
    for (size_t b = 0; b < variant.constantBuffers.size(); ++b)
    {
        for (const ComputeShaderParam& param : variant.constantBuffers[b].params)
        {
            if (param.name.index != name.index)
                continue;
            const int64_t size = ParamSize(param);
            // The smaller of the two sizes is copied: a 12-byte parameter takes 12 of 16 bytes
            // given, and of 4 bytes given it takes 4 and keeps its other 8 as they were.
            const uint64_t copied = (uint64_t)size < byteCount ? (uint64_t)size : (uint64_t)byteCount;
            // Inside the buffer's own bytes, and the buffer inside the block.
            const bool inside = b < m_CBCount && param.offset >= 0 &&
                                (uint64_t)param.offset + copied <= m_CBSizes[b] &&
                                (uint64_t)m_CBOffsets[b] + m_CBSizes[b] <= m_CBData.size();
            // The test of b comes first because offsets and sizes are filled only for the buffers
            // counted in m_CBCount; it also keeps the shift for the dirty bit in range. Copying 16
            // bytes to offset 56 of a 64-byte buffer is refused, as 56 + 16 = 72.
            if (!inside)
            {
                ErrorStringObject(Format("ComputeShader '%s': parameter '%s' lies outside its constant buffer",
                                         GetName(), name.GetName())
                                      .c_str(),
                                  GetInstanceID());
                return false;
            }
            if (copied > 0 && data != nullptr)
                memcpy(m_CBData.data() + m_CBOffsets[b] + param.offset, data, (size_t)copied);
            // Set even when nothing was copied. The bytes reach the device with a later dispatch,
            // not here.
            m_CBDirtyMask |= 1u << b;
            return true;
        }
    }
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return true;
    // Sent at once, to each kernel that has the uniform, with that kernel's own description, since
    // the same name can have another location in another program. The program is not tested for
    // null because loose parameters come only from a resolve, which needs a program.
    for (const ComputeShaderKernelState& state : m_Kernels)
        for (const ComputeUniformDesc& uniform : state.looseParams)
            if (uniform.nameID == name.index)
                device->SetComputeUniform(state.program, uniform, byteCount, data);
    return true;
}

bool ComputeShader::SetTexture(int kernel, FastPropertyName name, TextureID texture, int dimension)
{
    if (kernel < 0 || kernel >= (int)m_Kernels.size())
        return false;
    ComputeShaderKernelState& state = m_Kernels[(size_t)kernel];
    // There is no break in either loop: all slots of that name take the texture, where SetBuffer
    // stops at the first match in each list. A name the kernel does not have changes nothing and
    // still answers true.
    for (uint32_t i = 0; i < state.textureCount; ++i)
    {
        if (state.textures[i].name.index != name.index)
            continue;
        state.textures[i].texture = texture;
        state.textures[i].dimension = dimension;
    }
    for (uint32_t i = 0; i < state.outputCount; ++i)
    {
        ComputeShaderKernelState::Output& output = state.outputs[i];
        if (output.name.index != name.index)
            continue;
        output.texture = texture;
        output.dimension = dimension;
        // An output slot can hold a texture or a buffer, and this bit in its bind point tells
        // which was set last: SetBuffer clears it again. Neither setter resets the other's ID, so
        // the IDs alone do not tell.
        output.bindPoint |= kComputeOutputIsTexture;
    }
    return true;
}

bool ComputeShader::SetBuffer(int kernel, FastPropertyName name, ComputeBufferID buffer)
{
    if (kernel < 0 || kernel >= (int)m_Kernels.size())
    {
        ErrorStringObject(Format("Kernel index (%i) out of range", kernel).c_str(), GetInstanceID());
        return false;
    }
    ComputeShaderKernelState& state = m_Kernels[(size_t)kernel];
    for (uint32_t i = 0; i < state.inBufferCount; ++i)
    {
        if (state.inBuffers[i].name.index == name.index)
        {
            state.inBuffers[i].buffer = buffer;
            break;
        }
    }
    for (uint32_t i = 0; i < state.outputCount; ++i)
    {
        ComputeShaderKernelState::Output& output = state.outputs[i];
        if (output.name.index == name.index)
        {
            output.buffer = buffer;
            output.bindPoint &= ~kComputeOutputIsTexture;
            break;
        }
    }
    return true;
}

// [SECTION] Dispatch
const ComputeShaderKernelState* ComputeShader::PrepareDispatch(int kernel)
{
    // Support, index and program are checked before the first device call, so a null result means
    // that an error was logged and nothing was sent to the device.
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr || !GetGraphicsCaps().hasComputeShaders)
    {
        ErrorStringObject("Platform does not support compute shaders", GetInstanceID());
        return nullptr;
    }
    if (kernel < 0 || kernel >= (int)m_Kernels.size())
    {
        ErrorStringObject(Format("Kernel index (%i) out of range", kernel).c_str(), GetInstanceID());
        return nullptr;
    }
    const ComputeShaderKernelState& state = m_Kernels[(size_t)kernel];
    if (state.program == nullptr)
    {
        ErrorStringObject(Format("Kernel at index (%i) is invalid", kernel).c_str(), GetInstanceID());
        return nullptr;
    }

    device->BeginComputeEncoding(state.program);
    // The mask is passed but not cleared here; AfterDispatch does that once the dispatch was
    // issued, using the same bind points.
    device->UpdateComputeConstantBuffers((int)m_CBCount, m_CBHandles, m_CBDirtyMask, m_CBData.data(), m_CBSizes,
                                         m_CBOffsets, state.constantBufferBindPoints);
    ComputeResourceBindings bindings;
    // The counts in the bindings double as write positions below, so they must start at 0.
    // CreateKernels has capped each of the lists at 16 entries.
    memset(&bindings, 0, sizeof(bindings));
    for (uint32_t i = 0; i < state.textureCount; ++i)
    {
        const ComputeShaderKernelState::Texture& texture = state.textures[i];
        bindings.textures[bindings.textureCount] = texture.texture;
        bindings.textureDimensions[bindings.textureCount] = texture.dimension;
        bindings.textureUnits[bindings.textureCount] = (uint32_t)texture.bindPoint;
        ++bindings.textureCount;
    }
    for (uint32_t i = 0; i < state.samplerCount; ++i)
        bindings.samplers[bindings.samplerCount++] = state.samplers[i];
    for (uint32_t i = 0; i < state.inBufferCount; ++i)
    {
        const ComputeShaderKernelState::InBuffer& in = state.inBuffers[i];
        bindings.buffers[bindings.bufferCount] = in.buffer;
        // Any negative bind point becomes the one value kComputeBindingNone; a plain cast would
        // give a different number for each negative value.
        bindings.bufferBindings[bindings.bufferCount] = in.bindPoint >= 0 ? (uint32_t)in.bindPoint : kComputeBindingNone;
        bindings.bufferCounters[bindings.bufferCount] = in.counter;
        ++bindings.bufferCount;
    }
    for (uint32_t i = 0; i < state.outputCount; ++i)
    {
        const ComputeShaderKernelState::Output& out = state.outputs[i];
        const uint32_t n = bindings.randomWriteCount++;
        // Both IDs go along, and the binding still carries the kComputeOutputIsTexture bit that
        // tells them apart.
        bindings.randomWriteBuffers[n] = out.buffer;
        bindings.randomWriteTextures[n] = out.texture;
        bindings.randomWriteDimensions[n] = out.dimension;
        bindings.randomWriteBindings[n] = out.bindPoint;
        bindings.randomWriteCounters[n] = out.counter;
    }
    device->UpdateComputeResources(bindings);
    return &state;
}

// With dirty bits 0 and 2 set (mask 5) and a kernel that binds only buffer 0, the mask becomes 4.
void ComputeShader::AfterDispatch(const ComputeShaderKernelState& state)
{
    // Buffers this kernel does not bind stay dirty for the next kernel that does.
    for (uint32_t b = 0; b < m_CBCount; ++b)
        if (state.constantBufferBindPoints[b] >= 0)
            m_CBDirtyMask &= ~(1u << b);
}

bool ComputeShader::Dispatch(int kernel, uint32_t x, uint32_t y, uint32_t z)
{
    // The state points into m_Kernels, so nothing between here and AfterDispatch may rebuild the
    // kernels.
    const ComputeShaderKernelState* state = PrepareDispatch(kernel);
    if (state == nullptr)
        return false;
    GetGraphicsDevice().DispatchComputeProgram(state->program, x, y, z);
    AfterDispatch(*state);
    return true;
}

// Shares its preparation and follow-up with Dispatch; only the group counts differ, which the
// device reads from the arguments buffer at argumentsOffset.
bool ComputeShader::DispatchIndirect(int kernel, ComputeBufferID arguments, uint32_t argumentsOffset)
{
    const ComputeShaderKernelState* state = PrepareDispatch(kernel);
    if (state == nullptr)
        return false;
    GetGraphicsDevice().DispatchComputeProgramIndirect(state->program, arguments, argumentsOffset);
    AfterDispatch(*state);
    return true;
}

void CopyComputeBufferCount(const ComputeBufferHandle* source, const ComputeBufferHandle* destination,
                            uint32_t offset)
{
    // Returns silently unless there is a device, both handles are non-zero and the source has bit
    // 1 or bit 2 of typeFlags set: flags of 4 pass (4 & 6 = 4), flags of 1 do not (1 & 6 = 0). The
    // destination's flags are not looked at.
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr || source == nullptr || destination == nullptr || source->handle == 0 ||
        destination->handle == 0 || (source->typeFlags & 6u) == 0)
        return;
    device->CopyComputeBufferCount(source->handle, destination->handle, offset);
}
