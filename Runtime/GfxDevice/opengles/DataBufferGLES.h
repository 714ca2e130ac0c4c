#pragma once
// [SECTION] GL buffer objects of the OpenGL ES back end. Users never delete a buffer: they
// hand it back to the process-wide DataBufferPoolGLES, which keeps it aside while the GPU
// may still read it (fences, or a lag of 4 frames without them), reuses it for requests of
// a similar size and destroys buffers that stay idle. The device's constant buffers live in
// a UniformBufferSetGLES: CPU copies compared on write, uploaded when dirty, renamed to a
// fresh pooled buffer when the old one is in flight. GL thread only; no locking.
//
//   DataBufferGLES* buffer = DataBufferPoolGLES::Get().Acquire(256, 8, false);
//   buffer->Update(0, 256, data);
//   buffer->MarkUsed();                       // drawn with this frame
//   DataBufferPoolGLES::Get().Release(buffer);
//   DataBufferPoolGLES::Get().AdvanceFrame(); // at frame end
//
// Index: [SECTION] Buffer, Pool, Uniform buffer set.

#include <stdint.h>

class DataBufferPoolGLES;

enum
{
    kDataBufferUsageCount = 11,     // usage kinds 0 to 10
    kDataBufferUsageConstant = 8,
};

// The buffer target index a usage kind creates, updates and maps its buffer with.
int DataBufferTargetIndex(int usage);

// [SECTION] Buffer
class DataBufferGLES
{
public:
    // A usage outside 0..10 is reported and taken as kind 8 (dynamic draw, the copy target).
    DataBufferGLES(DataBufferPoolGLES* pool, uint64_t size, int usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void Release();  // back to the pool
    void Allocate(uint64_t size, const void* data);
    void EnsureSize(uint64_t size);
    void Update(uint64_t offset, uint64_t size, const void* data);
    void MarkWritten();
    void* Map(uint64_t offset, uint64_t length, uint32_t access);
    void FlushMapped(uint64_t offset, uint64_t length);
    void Unmap();
    void CopyFrom(const DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset, uint64_t size);
    void MarkUsed();
    bool IsInUse() const;

    uint32_t GetName() const { return m_Name; }
    uint64_t GetSize() const { return m_Size; }
    int GetUsage() const { return m_Usage; }
    uint32_t GetGLUsage() const { return m_GLUsage; }
    bool IsAllocated() const { return m_Allocated; }
    int32_t GetLastUseFrame() const { return m_LastUseFrame; }
    int32_t GetWriteFrame() const { return m_WriteFrame; }

private:
    int TargetIndex() const { return DataBufferTargetIndex(m_Usage); }

    DataBufferPoolGLES* m_Pool;
    uint32_t m_Name;
    uint64_t m_Size;
    int m_Usage;
    uint32_t m_GLUsage;
    bool m_Allocated;
    bool m_ReadOnlyMapping;
    int32_t m_AllocateFrame;
    int32_t m_WriteFrame;
    int32_t m_LastUseFrame;
};

// [SECTION] Pool
struct DataBufferPoolGLESState;

class DataBufferPoolGLES
{
public:
    static DataBufferPoolGLES& Get();  // made on first use
    static void Destroy();             // deletes every buffer and the pool

    DataBufferGLES* Acquire(uint64_t size, int usage, bool clear);
    void Release(DataBufferGLES* buffer);
    void AdvanceFrame();
    void ReleaseAll();  // deletes every buffer, keeps the pool

    int32_t GetFrame() const { return m_Frame; }
    int32_t GetCompletedFrame() const { return m_CompletedFrame; }
    // Buffers in the free lists / waiting for the GPU.
    int FreeCount() const;
    int InFlightCount() const;

    DataBufferPoolGLES();
    ~DataBufferPoolGLES();

private:
    void DestroyBuffer(DataBufferGLES* buffer);

    int32_t m_Frame;
    int32_t m_CompletedFrame;
    DataBufferPoolGLESState* m_State;
};

// [SECTION] Uniform buffer set
struct UniformBufferEntryGLES;

class UniformBufferSetGLES
{
public:
    UniformBufferSetGLES();
    ~UniformBufferSetGLES();
    UniformBufferSetGLES(const UniformBufferSetGLES&) = delete;
    UniformBufferSetGLES& operator=(const UniformBufferSetGLES&) = delete;

    // data null: zeroed. An existing entry of the same name and size takes the data.
    int AddBuffer(uint32_t nameId, uint32_t size, const void* data);
    int Find(uint32_t nameId, uint32_t size) const;
    int SetBindIndex(uint32_t nameId, int bindIndex, uint32_t size);
    void ResetBindIndices();
    void SetData(int index, uint32_t offset, const void* data, uint32_t size);
    void UploadAndBind();
    void MarkUsed();
    void Clear();

    int Count() const { return m_Count; }
    bool IsDirty(int index) const;
    const DataBufferGLES* GetBuffer(int index) const;

private:
    uint32_t* m_Keys;
    UniformBufferEntryGLES** m_Entries;
    int m_Count;
    int m_Capacity;
};
