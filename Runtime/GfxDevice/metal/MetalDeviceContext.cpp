/*
 * Keeps at most one open command buffer and one open encoder, creating each on demand. Asking for
 * another kind of encoder ends the current one, and a commit ends the encoder before submitting
 * the buffer. Each commit carries the current frame number, and its completion raises the last
 * completed frame, which decides when retired scratch entries may be destroyed. BeginFrame
 * advances the frame and drives that sweep. The context also owns the compute buffers registered
 * with it.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"

#include <time.h>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

namespace
{
    enum { kEncoderNone, kEncoderRender, kEncoderBlit, kEncoderCompute };

    double MonotonicSeconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
    }
}

MetalDeviceContext::MetalDeviceContext(mtl::Device* device)
    : m_Device(objc::Retain(device)),
      m_Queue(device->NewCommandQueue()),
      m_CommandBuffer(nullptr),
      m_Encoder(nullptr),
      m_EncoderKind(kEncoderNone),
      m_Pass(new mtl::RenderPassDescriptor()),
      m_Frame(1),
      m_LastCompletedFrame(0),
      m_CommitHook(nullptr),
      m_CommitHookData(nullptr),
      m_Clock(&MonotonicSeconds),
      m_Uploads(),
      m_Retired(kMemGfxDevice),
      m_ComputeBuffers(kMemGfxDevice)
{
}

MetalDeviceContext::~MetalDeviceContext()
{
    CommitCommandBuffer(true);
    for (const ComputeEntry& entry : m_ComputeBuffers)
        delete entry.buffer;
    m_ComputeBuffers.clear();
    // The scratch entries are destroyed next whatever frame they carry, so the device has to be
    // idle first.
    m_Device->WaitForIdle();
    ProcessRetiredScratchEntries(true);
    delete m_Pass;
    objc::Release(m_Queue);
    objc::Release(m_Device);
}

void MetalDeviceContext::BeginFrame()
{
    m_Frame.fetch_add(1, std::memory_order_relaxed);
    ProcessRetiredScratchEntries(false);
}

void MetalDeviceContext::SetCommandQueue(mtl::CommandQueue* queue)
{
    if (queue == nullptr || queue == m_Queue)
        return;
    objc::Retain(queue);
    objc::Release(m_Queue);
    // A command buffer that is already open stays on the old queue; the next one comes from the
    // new queue.
    m_Queue = queue;
}

mtl::CommandBuffer* MetalDeviceContext::GetCommandBuffer()
{
    if (m_CommandBuffer == nullptr)
    {
        objc::AutoreleasePool pool;
        // Retained before the pool closes, because the buffer comes back autoreleased. The
        // encoders below are handled the same way.
        m_CommandBuffer = objc::Retain(m_Queue->MakeCommandBuffer());
    }
    return m_CommandBuffer;
}

void MetalDeviceContext::CommitCommandBuffer(bool waitUntilCompleted)
{
    if (m_CommandBuffer == nullptr)
        return;
    EndEncoding();
    const int frame = GetFrame();
    std::atomic<int>* completed = &m_LastCompletedFrame;
    m_CommandBuffer->AddCompletedHandler([completed, frame](mtl::CommandBuffer*) {
        // Completion runs in commit order; the maximum keeps it monotonic all the same.
        int seen = completed->load(std::memory_order_relaxed);
        // A failed exchange reloads seen. With 7 already stored, frame 5 ends the loop and changes
        // nothing; with 3 stored, the value becomes 5.
        while (seen < frame && !completed->compare_exchange_weak(seen, frame, std::memory_order_release))
        {
        }
    });
    m_CommandBuffer->Commit();
    if (waitUntilCompleted)
        m_CommandBuffer->WaitUntilCompleted();
    objc::Release(m_CommandBuffer);
    m_CommandBuffer = nullptr;
    // Runs after the member is cleared, so a hook that asks for a command buffer gets a fresh one.
    // A commit with no open buffer does not call it.
    if (m_CommitHook != nullptr)
        m_CommitHook(m_CommitHookData);
}

void MetalDeviceContext::SetCommitHook(void (*hook)(void*), void* userData)
{
    m_CommitHook = hook;
    m_CommitHookData = userData;
}

mtl::RenderCommandEncoder* MetalDeviceContext::EnsureRenderPass()
{
    // An open render encoder is returned with the pass it was made with. The pointer is borrowed
    // and goes stale at the next EndEncoding.
    if (m_EncoderKind == kEncoderRender)
        return static_cast<mtl::RenderCommandEncoder*>(m_Encoder);
    EndEncoding();
    objc::AutoreleasePool pool;
    mtl::RenderCommandEncoder* encoder = GetCommandBuffer()->MakeRenderCommandEncoder(*m_Pass);
    m_Encoder = objc::Retain(encoder);
    m_EncoderKind = encoder != nullptr ? kEncoderRender : kEncoderNone;
    return encoder;
}

// Takes effect when the next render encoder is made; an open one has to be ended first, or drawing
// continues in its old targets.
void MetalDeviceContext::SetRenderPass(const mtl::RenderPassDescriptor& pass) { *m_Pass = pass; }

void MetalDeviceContext::EndRenderPass()
{
    if (m_EncoderKind == kEncoderRender)
        EndEncoding();
}

void MetalDeviceContext::EndEncoding()
{
    if (m_Encoder == nullptr)
        return;
    m_Encoder->EndEncoding();
    objc::Release(m_Encoder);
    m_Encoder = nullptr;
    m_EncoderKind = kEncoderNone;
}

mtl::ComputeCommandEncoder* MetalDeviceContext::EnsureComputeEncoder()
{
    if (m_EncoderKind == kEncoderCompute)
        return static_cast<mtl::ComputeCommandEncoder*>(m_Encoder);
    EndEncoding();
    objc::AutoreleasePool pool;
    mtl::ComputeCommandEncoder* encoder = GetCommandBuffer()->MakeComputeCommandEncoder();
    m_Encoder = objc::Retain(encoder);
    m_EncoderKind = encoder != nullptr ? kEncoderCompute : kEncoderNone;
    return encoder;
}

mtl::BlitCommandEncoder* MetalDeviceContext::BeginBlit()
{
    // Unlike the two Ensure methods, this starts a new encoder even when a blit encoder is open.
    EndEncoding();
    objc::AutoreleasePool pool;
    mtl::BlitCommandEncoder* encoder = GetCommandBuffer()->MakeBlitCommandEncoder();
    m_Encoder = objc::Retain(encoder);
    m_EncoderKind = encoder != nullptr ? kEncoderBlit : kEncoderNone;
    return encoder;
}

void MetalDeviceContext::CountUpload(uint32_t target, uint64_t bytes)
{
    if (target == 1)
    {
        ++m_Uploads.indexUploads;
        m_Uploads.indexBytes += bytes;
    }
    else
    {
        ++m_Uploads.vertexUploads;
        m_Uploads.vertexBytes += bytes;
    }
}

void MetalDeviceContext::BindStageBuffer(int stage, mtl::Buffer* buffer, uint32_t offset, int index)
{
    // A negative index returns before any encoder is touched. Past this point, binding for a
    // compute stage ends an open render pass, and the reverse.
    if (index < 0)
        return;
    if (stage == kMetalStageVertex || stage == kMetalStageFragment)
    {
        mtl::RenderCommandEncoder* encoder = EnsureRenderPass();
        if (encoder == nullptr)
            return;
        if (stage == kMetalStageVertex)
            encoder->SetVertexBuffer(buffer, offset, (uint32_t)index);
        else
            encoder->SetFragmentBuffer(buffer, offset, (uint32_t)index);
        return;
    }
    if (mtl::ComputeCommandEncoder* encoder = EnsureComputeEncoder())
        encoder->SetBuffer(buffer, offset, (uint32_t)index);
}

mtl::Buffer* MetalDeviceContext::NewBuffer(uint32_t length) { return m_Device->NewBuffer(length, 0); }

void MetalDeviceContext::RetireScratchEntry(MetalScratchEntry* entry) { m_Retired.push_back(entry); }

void MetalDeviceContext::ProcessRetiredScratchEntries(bool all)
{
    // Sweeps on every tenth frame, so on 20 but not on 21 to 29. Passing all skips both this and
    // the completion test.
    if (!all && GetFrame() % 10 != 0)
        return;
    const int completed = GetLastCompletedFrame();
    // Survivors move down in order: if the second of three entries is destroyed, the third moves
    // to index 1 and kept ends as 2.
    size_t kept = 0;
    for (size_t i = 0; i < m_Retired.size(); ++i)
    {
        MetalScratchEntry* entry = m_Retired[i];
        if (all || IsMetalFrameFree(entry->frame, completed))
            DestroyMetalScratchEntry(entry);
        else
            m_Retired[kept++] = entry;
    }
    m_Retired.resize_without_fill(kept);
}

double MetalDeviceContext::Now() const { return m_Clock(); }

void MetalDeviceContext::SetClock(double (*clock)()) { m_Clock = clock != nullptr ? clock : &MonotonicSeconds; }

ComputeBufferMetal* MetalDeviceContext::FindComputeBuffer(int id) const
{
    for (const ComputeEntry& entry : m_ComputeBuffers)
        if (entry.id == id)
            return entry.buffer;
    return nullptr;
}

// On true the context owns the buffer and deletes it in its destructor; on false, for a duplicate
// id, it stays with the caller.
bool MetalDeviceContext::AddComputeBuffer(int id, ComputeBufferMetal* buffer)
{
    if (FindComputeBuffer(id) != nullptr)
        return false;
    m_ComputeBuffers.push_back(ComputeEntry{id, buffer});
    return true;
}

ComputeBufferMetal* MetalDeviceContext::RemoveComputeBuffer(int id)
{
    for (size_t i = 0; i < m_ComputeBuffers.size(); ++i)
        if (m_ComputeBuffers[i].id == id)
        {
            ComputeBufferMetal* buffer = m_ComputeBuffers[i].buffer;
            // The last entry fills the gap, so order is not kept. Ownership of the removed buffer
            // passes to the caller.
            m_ComputeBuffers[i] = m_ComputeBuffers.back();
            m_ComputeBuffers.pop_back();
            return buffer;
        }
    return nullptr;
}
