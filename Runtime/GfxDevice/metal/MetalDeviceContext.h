#pragma once
// [SECTION] MetalDeviceContext: what the Metal back end's parts need of their device.
// The frame counter and the last frame the GPU completed (written by completion handlers
// on the GPU thread), the frame's command buffer and its open encoder, the buffer factory,
// buffer binding by stage and the list of retired scratch entries. The Metal device owns
// one; tests drive the parts through one over the stand-in device.
//
//   MetalDeviceContext context(device);         // retains the device, makes a queue
//   context.BeginFrame();
//   mtl::CommandBuffer* cb = context.GetCommandBuffer();
//   context.CommitCommandBuffer(false);         // completion stores the frame it belongs to
//
// Render thread, but for the completed frame (any thread).
//
// Index: [SECTION] Context.

#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Utilities/DynamicArray.h"

namespace mtl
{
    class BlitCommandEncoder;
    class Buffer;
    class CommandBuffer;
    class CommandEncoder;
    class CommandQueue;
    class ComputeCommandEncoder;
    class Device;
    class RenderCommandEncoder;
    struct RenderPassDescriptor;
}
struct MetalScratchEntry;
class ComputeBufferMetal;

// Where a buffer is bound: the stage's own table.
enum MetalBufferStage
{
    kMetalStageCompute = 0,
    kMetalStageVertex = 1,
    kMetalStageFragment = 2,
};

// [SECTION] Context
class MetalDeviceContext
{
public:
    explicit MetalDeviceContext(mtl::Device* device);
    // Commits what is open and waits, then releases every retired entry.
    ~MetalDeviceContext();
    MetalDeviceContext(const MetalDeviceContext&) = delete;
    MetalDeviceContext& operator=(const MetalDeviceContext&) = delete;

    mtl::Device* GetDevice() const { return m_Device; }

    // Frames start at 1; nothing has completed before (0).
    int GetFrame() const { return m_Frame.load(std::memory_order_relaxed); }
    int GetLastCompletedFrame() const { return m_LastCompletedFrame.load(std::memory_order_acquire); }
    // Next frame; runs the retired entries' release.
    void BeginFrame();

    // The queue the next command buffers come from (retained; null keeps the current one).
    void SetCommandQueue(mtl::CommandQueue* queue);
    // The frame's command buffer, made when there is none (retained here).
    mtl::CommandBuffer* GetCommandBuffer();
    bool HasCommandBuffer() const { return m_CommandBuffer != nullptr; }
    mtl::CommandBuffer* GetCurrentCommandBuffer() const { return m_CommandBuffer; }
    // Ends the open encoder, commits the current command buffer (waiting when asked) and
    // forgets it; the next GetCommandBuffer makes a new one. Nothing when there is none.
    void CommitCommandBuffer(bool waitUntilCompleted);
    // Called at every commit (the constant ring drops its chunk there).
    void SetCommitHook(void (*hook)(void* userData), void* userData);

    // The render pass for the next draws, opened with the pass when none is open (an open
    // blit or compute encoder is ended first).
    mtl::RenderCommandEncoder* EnsureRenderPass();
    void SetRenderPass(const mtl::RenderPassDescriptor& pass);
    void EndRenderPass();
    // Ends any open encoder.
    void EndEncoding();
    mtl::ComputeCommandEncoder* EnsureComputeEncoder();
    // A new blit encoder (any open encoder is ended first); end it with EndEncoding.
    mtl::BlitCommandEncoder* BeginBlit();
    mtl::CommandEncoder* GetOpenEncoder() const { return m_Encoder; }

    // Binds a buffer for the stage on the open encoder of that kind (none open: skipped).
    void BindStageBuffer(int stage, mtl::Buffer* buffer, uint32_t offset, int index);

    // The buffer factory of the scratch allocators (owned result, null on failure).
    mtl::Buffer* NewBuffer(uint32_t length);

    // Retired scratch entries: released once the GPU finished with them.
    void RetireScratchEntry(MetalScratchEntry* entry);
    // With all, every retired entry; else, on every 10th frame, the free ones.
    void ProcessRetiredScratchEntries(bool all);
    int GetRetiredEntryCount() const { return (int)m_Retired.size(); }

    // The clock the scratch statistics use (seconds); tests set their own.
    double Now() const;
    void SetClock(double (*clock)());

    // Buffer uploads, by target (counted by the buffers' writes).
    struct UploadStats
    {
        int vertexUploads;
        uint64_t vertexBytes;
        int indexUploads;
        uint64_t indexBytes;
    };
    void CountUpload(uint32_t target, uint64_t bytes);
    const UploadStats& GetUploadStats() const { return m_Uploads; }

    // Compute buffers by id.
    ComputeBufferMetal* FindComputeBuffer(int id) const;
    bool AddComputeBuffer(int id, ComputeBufferMetal* buffer);
    ComputeBufferMetal* RemoveComputeBuffer(int id);

    // Tests.
    void SetFrameForTests(int frame) { m_Frame.store(frame, std::memory_order_relaxed); }
    void SetLastCompletedFrameForTests(int frame) { m_LastCompletedFrame.store(frame, std::memory_order_release); }

private:
    struct ComputeEntry
    {
        int id;
        ComputeBufferMetal* buffer;
    };

    mtl::Device* m_Device;
    mtl::CommandQueue* m_Queue;
    mtl::CommandBuffer* m_CommandBuffer;
    mtl::CommandEncoder* m_Encoder;  // retained while open
    int m_EncoderKind;               // 0 none, 1 render, 2 blit, 3 compute
    mtl::RenderPassDescriptor* m_Pass;
    std::atomic<int> m_Frame;
    std::atomic<int> m_LastCompletedFrame;
    void (*m_CommitHook)(void*);
    void* m_CommitHookData;
    double (*m_Clock)();
    UploadStats m_Uploads;
    dynamic_array<MetalScratchEntry*> m_Retired;
    dynamic_array<ComputeEntry> m_ComputeBuffers;
};

// Whether an entry stamped with the frame is free: the GPU completed a later frame.
inline bool IsMetalFrameFree(int frame, int lastCompletedFrame)
{
    return frame < lastCompletedFrame;
}
