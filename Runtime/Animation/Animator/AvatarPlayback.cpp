// The Animator's recorder frame buffer (AvatarPlayback.h).
#include "Runtime/Animation/Animator/AvatarPlayback.h"

#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ControllerRecords.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
    void WarnFrameAllocationFailed()
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
    }
}

AvatarPlayback::AvatarPlayback(MemLabelIdentifier label)
    : m_Frames(label), m_OwnAllocator(label), m_Allocator(m_OwnAllocator)
{
}

// The frame copies are made and freed through the caller's allocator, which therefore has to
// outlive this object.
AvatarPlayback::AvatarPlayback(MemLabelIdentifier label, kinetra::memory::Allocator& copies)
    : m_Frames(label), m_OwnAllocator(label), m_Allocator(copies)
{
}

AvatarPlayback::~AvatarPlayback()
{
    FreeAllFrames();
}

// Resetting the frame nulls its pointers, so freeing the same slot again does nothing.
void AvatarPlayback::FreeFrame(Frame& frame)
{
    if (frame.avatarMemory != nullptr)
        m_Allocator.Deallocate(frame.avatarMemory);
    if (frame.controllerMemory != nullptr)
        m_Allocator.Deallocate(frame.controllerMemory);
    frame = Frame();
}

void AvatarPlayback::FreeAllFrames()
{
    // Frames hold raw pointers, so clearing the array alone would leak the copies.
    for (size_t i = 0; i < m_Frames.size(); ++i)
        FreeFrame(m_Frames[i]);
    m_Frames.clear();
}

// Discards the whole recording, even when the capacity stays the same. Values below
// kNoFrameStorage are raised to it, and a positive capacity gets its slots up front.
void AvatarPlayback::SetFrameCapacity(int32_t capacity)
{
    FreeAllFrames();
    m_FrameCapacity = capacity < kNoFrameStorage ? kNoFrameStorage : capacity;
    if (m_FrameCapacity >= 1)
        m_Frames.resize(static_cast<size_t>(m_FrameCapacity), Frame(), true);
    // Index -1 marks an empty recording.
    m_StartIndex = m_EndIndex = m_CursorIndex = -1;
}

void AvatarPlayback::RecordFrame(const kinetra::AvatarEvaluationMemory& avatarMemory,
                                 const kinetra::ControllerMemory* controllerMemory, float deltaTime)
{
    if (m_FrameCapacity == kNoFrameStorage)
        return WarnFrameAllocationFailed();
    const int32_t cursor = Next(m_CursorIndex);
    if (m_FrameCapacity == kUnboundedFrames && cursor >= kMaxUnboundedFrameCount)
        return WarnFrameAllocationFailed();

    Frame frame;
    // The first frame is at time 0; later ones add to the cursor's frame, not the end's. After a
    // seek back to 0.5, a step of 0.1 records 0.6.
    frame.time = m_StartIndex == -1 ? 0.0f : m_Frames[m_CursorIndex].time + deltaTime;
    size_t avatarSize = 0;
    // Both copies are made before any index or slot changes, so a failed allocation leaves the
    // recording intact.
    frame.avatarMemory = kinetra::CopyAvatarMemory(avatarMemory, m_Allocator, avatarSize);
    if (controllerMemory != nullptr)
        frame.controllerMemory = kinetra::CopyControllerMemory(*controllerMemory, m_Allocator, frame.controllerMemorySize);
    // A missing controller is valid; only a copy that was asked for and came back null counts as
    // failure.
    if (frame.avatarMemory == nullptr || (controllerMemory != nullptr && frame.controllerMemory == nullptr))
    {
        FreeFrame(frame);
        return WarnFrameAllocationFailed();
    }

    // With capacity 3 and slots 0 to 2 filled, the cursor comes round to 0, where the start is.
    // The start moves on to 1, because slot 0 is about to be overwritten.
    if (m_StartIndex == cursor || m_StartIndex == -1)
        m_StartIndex = Next(m_StartIndex);
    m_CursorIndex = m_EndIndex = cursor;
    if (m_FrameCapacity >= 1)
    {
        // Ends the life of the overwritten copies, including pointers that SeekFrame handed out
        // for this slot.
        FreeFrame(m_Frames[cursor]);
        m_Frames[cursor] = frame;
        return;
    }
    // Recording after a seek back continues from the cursor: the later frames are dropped
    // rather than left behind an end that no longer reaches them.
    while (m_Frames.size() > static_cast<size_t>(cursor))
    {
        FreeFrame(m_Frames[m_Frames.size() - 1]);
        m_Frames.pop_back();
    }
    m_Frames.push_back(frame);
}

// Picks the last frame whose time is not after the request: with frames at 0, 0.1 and 0.25, asking
// for 0.2 gives 0.1. A time before the first frame gives the first. With nothing recorded it
// returns 0 and leaves the output arguments untouched.
float AvatarPlayback::SeekFrame(float time, kinetra::AvatarEvaluationMemory*& avatarMemory,
                                kinetra::ControllerMemory*& controllerMemory, size_t& controllerMemorySize)
{
    if (m_StartIndex == -1)
        return 0.0f;
    int32_t found = m_StartIndex;
    // The end is tested inside the loop because it can have a lower index than the start once the
    // buffer has wrapped, and its frame must still be examined.
    for (int32_t i = m_StartIndex;; i = Next(i))
    {
        if (m_Frames[i].time <= time)
            found = i;
        if (i == m_EndIndex)
            break;
    }

    m_CursorIndex = found;
    Frame& frame = m_Frames[found];
    // Hands out the recorded memory itself, which stays owned by this object.
    avatarMemory = frame.avatarMemory;
    controllerMemory = frame.controllerMemory;
    controllerMemorySize = frame.controllerMemorySize;
    if (controllerMemory != nullptr)
    {
        for (uint32_t i = 0; i < controllerMemory->m_StateMachineCount; ++i)
            controllerMemory->m_StateMachineMemory[i]->m_ResetPlayableGraph = true;
    }
    return frame.time;
}

float AvatarPlayback::GetCursorTime() const
{
    return m_CursorIndex == -1 ? -1.0f : m_Frames[m_CursorIndex].time;
}

float AvatarPlayback::GetEndTime() const
{
    // Testing the cursor is enough, since the cursor and end indices are set and cleared together.
    return m_CursorIndex == -1 ? -1.0f : m_Frames[m_EndIndex].time;
}
