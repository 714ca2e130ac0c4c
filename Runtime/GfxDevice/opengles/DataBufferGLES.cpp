/*
 * Creates GL buffers on demand, recycles them once the GPU is done with them, and uploads uniform
 * data only after a change. The pool hands out buffers by usage and size; a released buffer waits
 * in flight or goes straight to a free list, depending on its last-use frame and the completed
 * frame that AdvanceFrame updates. A uniform set edits its CPU copies, uploads and binds them,
 * then marks the bound buffers used, so that a later change in the same frame goes to a different
 * buffer.
 */
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <string.h>

#include <list>
#include <map>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

namespace
{
    constinit DataBufferPoolGLES* s_Pool = nullptr;

    bool ValidUsage(int usage) { return usage >= 0 && usage < kDataBufferUsageCount; }

    GLWrapperGLES& GL() { return *GetActiveGLWrapper(); }

    int CopyTargetIndex()
    {
        return g_GraphicsCapsGL != nullptr && g_GraphicsCapsGL->hasCopyBuffer ? 2 : 1;
    }
}

// With natural targets, usages 0 to 2 give index 1 and usages 4 to 6 give index 0. Everything
// else, including those ranges when the capability is off, shares the copy index: 2 with
// copy-buffer support, otherwise 1.
int DataBufferTargetIndex(int usage)
{
    const bool natural = g_GraphicsCapsGL != nullptr && g_GraphicsCapsGL->useNaturalBufferTarget;
    if (usage >= 0 && usage <= 2)
        return natural ? 1 : CopyTargetIndex();
    if (usage >= 4 && usage <= 6)
        return natural ? 0 : CopyTargetIndex();
    // Other data, and usages outside the table (taken as constant data).
    return CopyTargetIndex();
}

// [SECTION] Buffer
DataBufferGLES::DataBufferGLES(DataBufferPoolGLES* pool, uint64_t size, int usage, bool clear)
    : m_Pool(pool), m_Name(0), m_Size(size), m_Usage(usage), m_GLUsage(GL_DYNAMIC_DRAW), m_Allocated(false),
      m_ReadOnlyMapping(false), m_AllocateFrame(0), m_WriteFrame(0), m_LastUseFrame(0)
{
    if (!ValidUsage(usage))
    {
        // An out-of-range kind would index past the usage tables: treat it as dynamic data.
        PrintfConsole("ERROR: Invalid DataBufferGLES usage: %d\n", usage);
        m_Usage = kDataBufferUsageConstant;
    }
    m_GLUsage = GLBufferUsage(m_Usage);
    // Without clear there is no GL object yet; the first call that needs storage creates it.
    // Clearing needs a name and storage, so it allocates at once.
    if (clear)
    {
        Allocate(size, nullptr);
        GL().ClearBuffer(m_Name, TargetIndex(), size);
    }
}

DataBufferGLES::~DataBufferGLES()
{
    if (m_Name != 0 && GetActiveGLWrapper() != nullptr)
        GL().DeleteBuffer(m_Name);
}

void DataBufferGLES::Release()
{
    if (m_Pool != nullptr)
        m_Pool->Release(this);
}

void DataBufferGLES::Allocate(uint64_t size, const void* data)
{
    if (m_Name != 0)
        GL().BufferData(m_Name, TargetIndex(), size, data, m_GLUsage);
    else
        m_Name = GL().CreateBuffer(TargetIndex(), size, data, m_GLUsage);
    m_Size = size;
    m_AllocateFrame = m_Pool != nullptr ? m_Pool->GetFrame() : 0;
    m_Allocated = true;
}

void DataBufferGLES::EnsureSize(uint64_t size)
{
    if (!m_Allocated || m_Size < size)
        Allocate(size, nullptr);
}

void DataBufferGLES::Update(uint64_t offset, uint64_t size, const void* data)
{
    if (!m_Allocated)
    {
        // A first write that covers the whole buffer supplies its data while creating the storage.
        // A partial one needs all of m_Size allocated before the sub-range can be sent.
        if (offset == 0 && size == m_Size)
        {
            Allocate(size, data);
            MarkWritten();
            return;
        }
        Allocate(m_Size, nullptr);
    }
    if (data != nullptr)
        GL().BufferSubData(m_Name, TargetIndex(), offset, size, data);
    MarkWritten();
}

void DataBufferGLES::MarkWritten()
{
    m_WriteFrame = m_Pool != nullptr ? m_Pool->GetFrame() : 0;
}

void* DataBufferGLES::Map(uint64_t offset, uint64_t length, uint32_t access)
{
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    // Kept for Unmap, so that a mapping with read access alone does not count as a write.
    m_ReadOnlyMapping = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return GL().MapBuffer(m_Name, TargetIndex(), offset, length, access);
}

void DataBufferGLES::FlushMapped(uint64_t offset, uint64_t length)
{
    if (g_GraphicsCapsGL != nullptr && g_GraphicsCapsGL->hasMapBufferRange)
        GL().FlushMappedRange(m_Name, TargetIndex(), offset, length);
}

void DataBufferGLES::Unmap()
{
    GL().UnmapBuffer(m_Name, TargetIndex());
    if (!m_ReadOnlyMapping)
        MarkWritten();
}

void DataBufferGLES::CopyFrom(const DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset,
                              uint64_t size)
{
    if (!m_Allocated)
        Allocate(m_Size, nullptr);
    GL().CopyBuffer(source.m_Name, m_Name, sourceOffset, destinationOffset, size);
    MarkWritten();
}

void DataBufferGLES::MarkUsed()
{
    m_LastUseFrame = m_Pool != nullptr ? m_Pool->GetFrame() : 0;
}

// In use means last used after the completed frame and no later than the current one. With current
// frame 9 and completed frame 6, stamps 7 to 9 are in use and 6 is not. The initial stamp 0 is
// never in use, since the completed frame starts at 0.
bool DataBufferGLES::IsInUse() const
{
    if (m_Pool == nullptr)
        return false;
    return m_LastUseFrame <= m_Pool->GetFrame() && m_LastUseFrame > m_Pool->GetCompletedFrame();
}

// [SECTION] Pool
struct DataBufferPoolGLESState
{
    std::vector<DataBufferGLES*> inFlight;
    std::multimap<uint64_t, DataBufferGLES*> free[kDataBufferUsageCount];
    struct Fence
    {
        GLsync sync;
        int32_t frame;
    };
    std::list<Fence> fences;
};

DataBufferPoolGLES& DataBufferPoolGLES::Get()
{
    if (s_Pool == nullptr)
        s_Pool = MORVA_NEW(DataBufferPoolGLES, kMemGfxDevice)();
    return *s_Pool;
}

void DataBufferPoolGLES::Destroy()
{
    if (s_Pool == nullptr)
        return;
    MORVA_DELETE(s_Pool, kMemGfxDevice);
    s_Pool = nullptr;
}

// The gap of four frames matters without fences: both numbers then advance together, so a buffer
// used in frame 4 is held for four advances, until the completed frame reaches 4.
DataBufferPoolGLES::DataBufferPoolGLES() : m_Frame(4), m_CompletedFrame(0)
{
    m_State = MORVA_NEW(DataBufferPoolGLESState, kMemGfxDevice)();
}

DataBufferPoolGLES::~DataBufferPoolGLES()
{
    // Must run while m_State still exists. Buffers still handed out are in neither list and keep a
    // pointer to this pool, so their owners have to release them before it is destroyed.
    ReleaseAll();
    if (GetActiveGLWrapper() != nullptr && GetActiveGLWrapper()->gl.glDeleteSync != nullptr)
        for (const auto& fence : m_State->fences)
            GetActiveGLWrapper()->gl.glDeleteSync(fence.sync);
    MORVA_DELETE(m_State, kMemGfxDevice);
}

void DataBufferPoolGLES::DestroyBuffer(DataBufferGLES* buffer)
{
    MORVA_DELETE(buffer, kMemGfxDevice);
}

DataBufferGLES* DataBufferPoolGLES::Acquire(uint64_t size, int usage, bool clear)
{
    if (ValidUsage(usage))
    {
        auto& list = m_State->free[usage];
        auto candidate = list.lower_bound(size);
        // Accepts less than 1.5 times the request to limit waste: a request for 100 bytes takes a
        // free buffer of 100 to 149 bytes. The caller must therefore not expect GetSize() to equal
        // the request.
        if (candidate != list.end() && candidate->first < ((size * 3) >> 1))
        {
            DataBufferGLES* buffer = candidate->second;
            list.erase(candidate);
            if (clear)
            {
                // A pooled buffer may have been released before it ever got storage, so it is
                // allocated at its own size before the clear.
                buffer->EnsureSize(buffer->GetSize());
                GL().ClearBuffer(buffer->GetName(), DataBufferTargetIndex(usage), buffer->GetSize());
            }
            return buffer;
        }
    }
    return MORVA_NEW(DataBufferGLES, kMemGfxDevice)(this, size, usage, clear);
}

// Hands ownership back to the pool. Releasing a buffer twice would list it twice, and two callers
// could then receive it.
void DataBufferPoolGLES::Release(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    if (buffer->IsInUse())
        m_State->inFlight.push_back(buffer);
    else
        m_State->free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
}

void DataBufferPoolGLES::AdvanceFrame()
{
    GLWrapperGLES* wrapper = GetActiveGLWrapper();
    const bool fences = g_GraphicsCapsGL != nullptr && g_GraphicsCapsGL->hasFenceSync && wrapper != nullptr &&
                        wrapper->gl.glFenceSync != nullptr;
    if (fences)
    {
        auto& list = m_State->fences;
        // The zero timeout polls without waiting. Fences are queued oldest first, so the loop
        // stops at the first pending one: if frames 7 and 8 have signalled and 9 has not, the
        // completed frame becomes 8.
        while (!list.empty() && wrapper->gl.glClientWaitSync(list.front().sync, 0, 0) == GL_ALREADY_SIGNALED)
        {
            m_CompletedFrame = list.front().frame;
            wrapper->gl.glDeleteSync(list.front().sync);
            list.pop_front();
        }
        list.push_back({wrapper->gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_Frame});
    }
    else
        ++m_CompletedFrame;
    ++m_Frame;

    auto& inFlight = m_State->inFlight;
    for (size_t i = 0; i < inFlight.size();)
    {
        DataBufferGLES* buffer = inFlight[i];
        if (buffer->IsInUse())
        {
            ++i;
            continue;
        }
        // Order does not matter here, so the last element fills the gap. The index stays put
        // because the moved element has not been checked yet.
        inFlight[i] = inFlight.back();
        inFlight.pop_back();
        m_State->free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
    }

    if (m_Frame % 10 != 0)
        return;
    for (auto& list : m_State->free)
        for (auto it = list.begin(); it != list.end();)
        {
            DataBufferGLES* buffer = it->second;
            const int32_t lastUse = buffer->GetLastUseFrame();
            // The unsigned cast turns a last use later than the current frame into a huge idle
            // count, so such a buffer is reclaimed.
            const double idle = (double)(uint32_t)(m_Frame - lastUse);
            // Large buffers are dropped sooner. At 600000 bytes the weight is capped at 50, so 9
            // idle frames are enough; 60000 bytes weigh just under 10 and need 50. The sweep runs
            // only on frame numbers divisible by 10, so the release can come later.
            double weight = (double)buffer->GetSize() * 0.00016666666;
            if (weight > 50.0)
                weight = 50.0;
            const bool gpuDone = lastUse > m_Frame || m_CompletedFrame >= lastUse;
            if (idle + weight >= 59.0 && gpuDone)
            {
                DestroyBuffer(buffer);
                it = list.erase(it);
            }
            else
                ++it;
        }
}

void DataBufferPoolGLES::ReleaseAll()
{
    for (DataBufferGLES* buffer : m_State->inFlight)
        DestroyBuffer(buffer);
    m_State->inFlight.clear();
    for (auto& list : m_State->free)
    {
        for (auto& entry : list)
            DestroyBuffer(entry.second);
        list.clear();
    }
}

int DataBufferPoolGLES::FreeCount() const
{
    int count = 0;
    for (const auto& list : m_State->free)
        count += (int)list.size();
    return count;
}

int DataBufferPoolGLES::InFlightCount() const
{
    return (int)m_State->inFlight.size();
}

// [SECTION] Uniform buffer set
struct UniformBufferEntryGLES
{
    uint32_t reserved[2];
    uint8_t* copy;
    DataBufferGLES* buffer;
    int16_t bindIndex;
    bool dirty;
    uint32_t size;
};

namespace
{
    // The name id fills the low half and the size the high half: id 5 with size 64 gives
    // 0x00400005. The same name with another size is a separate entry.
    uint32_t KeyOf(uint32_t nameId, uint32_t size) { return (nameId & 0xFFFFu) | (size << 16); }
}

UniformBufferSetGLES::UniformBufferSetGLES() : m_Keys(nullptr), m_Entries(nullptr), m_Count(0), m_Capacity(0) {}

UniformBufferSetGLES::~UniformBufferSetGLES()
{
    Clear();
}

int UniformBufferSetGLES::Find(uint32_t nameId, uint32_t size) const
{
    const uint32_t key = KeyOf(nameId, size);
    for (int i = 0; i < m_Count; ++i)
        if (m_Keys[i] == key)
            return i;
    return -1;
}

// Entries are only appended, so a returned index stays valid until Clear. Adding a known pair
// returns its old index; null data then keeps the copy but still forces an upload.
int UniformBufferSetGLES::AddBuffer(uint32_t nameId, uint32_t size, const void* data)
{
    const int existing = Find(nameId, size);
    if (existing >= 0)
    {
        UniformBufferEntryGLES* entry = m_Entries[existing];
        if (data != nullptr)
            memcpy(entry->copy, data, size);
        entry->dirty = true;
        return existing;
    }
    if (m_Count == m_Capacity)
    {
        const int capacity = m_Capacity == 0 ? 8 : m_Capacity * 2;
        m_Keys = static_cast<uint32_t*>(ReallocateWithLabel(m_Keys, sizeof(uint32_t) * capacity, 16, kMemGfxDevice));
        m_Entries = static_cast<UniformBufferEntryGLES**>(
            ReallocateWithLabel(m_Entries, sizeof(UniformBufferEntryGLES*) * capacity, 16, kMemGfxDevice));
        m_Capacity = capacity;
    }
    UniformBufferEntryGLES* entry = MORVA_NEW(UniformBufferEntryGLES, kMemGfxDevice)();
    entry->reserved[0] = entry->reserved[1] = 0;
    entry->size = size;
    entry->copy = static_cast<uint8_t*>(AllocateWithLabel(size > 0 ? size : 1, 16, kMemGfxDevice));
    if (data != nullptr)
        memcpy(entry->copy, data, size);
    else
        memset(entry->copy, 0, size);
    entry->bindIndex = -1;
    entry->dirty = true;
    entry->buffer = DataBufferPoolGLES::Get().Acquire(size, kDataBufferUsageConstant, false);
    m_Keys[m_Count] = KeyOf(nameId, size);
    m_Entries[m_Count] = entry;
    return m_Count++;
}

int UniformBufferSetGLES::SetBindIndex(uint32_t nameId, int bindIndex, uint32_t size)
{
    const int index = Find(nameId, size);
    if (index >= 0 && bindIndex >= 0)
        m_Entries[index]->bindIndex = (int16_t)bindIndex;
    return index;
}

void UniformBufferSetGLES::ResetBindIndices()
{
    for (int i = 0; i < m_Count; ++i)
        m_Entries[i]->bindIndex = -1;
}

void UniformBufferSetGLES::SetData(int index, uint32_t offset, const void* data, uint32_t size)
{
    if (index < 0 || index >= m_Count || data == nullptr)
        return;
    UniformBufferEntryGLES* entry = m_Entries[index];
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits
    // and pass the check.
    if ((uint64_t)offset + size > entry->size)
        return;  // past the copy: nothing to write into
    uint8_t* at = entry->copy + offset;
    bool changed;
    if (size == 4)
    {
        uint32_t before, after;
        memcpy(&before, at, 4);
        memcpy(&after, data, 4);
        changed = before != after;
    }
    else
        changed = memcmp(at, data, size) != 0;
    if (!changed)
        return;
    memcpy(at, data, size);
    entry->dirty = true;
}

void UniformBufferSetGLES::UploadAndBind()
{
    for (int i = 0; i < m_Count; ++i)
    {
        UniformBufferEntryGLES* entry = m_Entries[i];
        if (!entry->dirty)
            continue;
        if (entry->buffer->IsInUse())
        {
            // Rename instead of writing under the GPU.
            entry->buffer->Release();
            // The old buffer is now in flight, so Acquire cannot hand it straight back.
            entry->buffer = DataBufferPoolGLES::Get().Acquire(entry->size, kDataBufferUsageConstant, false);
        }
        // The whole copy is sent even after a small SetData, because a buffer fresh from the pool
        // holds none of the entry's earlier data.
        entry->buffer->Update(0, entry->size, entry->copy);
        entry->dirty = false;
    }
    // Binding follows the uploads because renaming may have replaced a buffer. Entries that were
    // not dirty are bound too.
    for (int i = 0; i < m_Count; ++i)
        if (m_Entries[i]->bindIndex >= 0)
            GetActiveGLWrapper()->BindUniformBuffer((uint32_t)m_Entries[i]->bindIndex, m_Entries[i]->buffer->GetName());
}

// Call this once draws use the bound buffers. Without the stamp, IsInUse could report false and
// the next UploadAndBind would write in place while the GPU may still be reading.
void UniformBufferSetGLES::MarkUsed()
{
    for (int i = 0; i < m_Count; ++i)
        if (m_Entries[i]->bindIndex >= 0)
            m_Entries[i]->buffer->MarkUsed();
}

// Buffers go back to the pool instead of being deleted, as the GPU may still read them. The set
// can be filled again afterwards, from index 0.
void UniformBufferSetGLES::Clear()
{
    for (int i = 0; i < m_Count; ++i)
    {
        FreeWithLabel(m_Entries[i]->copy, kMemGfxDevice);
        m_Entries[i]->buffer->Release();
        MORVA_DELETE(m_Entries[i], kMemGfxDevice);
    }
    FreeWithLabel(m_Keys, kMemGfxDevice);
    FreeWithLabel(m_Entries, kMemGfxDevice);
    m_Keys = nullptr;
    m_Entries = nullptr;
    m_Count = m_Capacity = 0;
}

bool UniformBufferSetGLES::IsDirty(int index) const
{
    return index >= 0 && index < m_Count && m_Entries[index]->dirty;
}

// The pointer holds only until the next UploadAndBind, which may swap the buffer, or until Clear.
const DataBufferGLES* UniformBufferSetGLES::GetBuffer(int index) const
{
    return index >= 0 && index < m_Count ? m_Entries[index]->buffer : nullptr;
}
