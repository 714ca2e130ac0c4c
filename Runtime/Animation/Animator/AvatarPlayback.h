#pragma once
// [SECTION] The Animator's recorder: a frame buffer of copies of its avatar evaluation memory
// and of its controller playable's memory, each with a time stamp, to be handed back by time.
//
// Capacity: -1 no frame storage (the initial state; recording only warns), 0 an unbounded
// list (bounded by kMaxUnboundedFrameCount all the same), N >= 1 a ring of N frames whose
// oldest slot is reused. Positions (start, end, cursor) are -1 while there are no frames;
// next(i) wraps at the capacity in a ring. Every copy is one block of the recorder's
// allocator, freed with it when its slot is reused, on SetFrameCapacity and on destruction.
// Main thread only.
//
//   AvatarPlayback recorder(kMemAnimation);
//   recorder.SetFrameCapacity(3);
//   recorder.RecordFrame(avatarMemory, controllerMemory, deltaTime);   // each frame
//   float shown = recorder.SeekFrame(time, avatarCopy, controllerCopy, controllerSize);

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

namespace kinetra
{
    struct AvatarEvaluationMemory;
    struct ControllerMemory;
}

class AvatarPlayback
{
public:
    enum : int32_t
    {
        kNoFrameStorage = -1,
        kUnboundedFrames = 0,
        kMaxUnboundedFrameCount = 1 << 16,  // an unbounded recording stops growing here
    };

    struct Frame
    {
        kinetra::AvatarEvaluationMemory* avatarMemory = nullptr;
        kinetra::ControllerMemory* controllerMemory = nullptr;  // none when recorded without one
        size_t controllerMemorySize = 0;                          // what a restore needs
        float time = 0.0f;
    };

    explicit AvatarPlayback(MemLabelIdentifier label);
    // The copies through another allocator, which outlives the recorder (tests count and
    // refuse allocations with it).
    AvatarPlayback(MemLabelIdentifier label, kinetra::memory::Allocator& copies);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Drops every frame; a ring's list is sized to the capacity before its first frame.
    // Values below -1 are taken as -1.
    void SetFrameCapacity(int32_t capacity);
    int32_t GetFrameCapacity() const { return m_FrameCapacity; }

    // A frame at 0 for the first, else the cursor frame's time plus deltaTime; the cursor and
    // the end move to it. Without frame storage, or when a copy is refused, the warning
    // "Could not record Animator. Frame allocation has failed." and nothing recorded.
    void RecordFrame(const kinetra::AvatarEvaluationMemory& avatarMemory, const kinetra::ControllerMemory* controllerMemory,
                     float deltaTime);

    // The last frame from start to end whose time is not above time (the start frame when
    // every frame is later); the cursor moves to it and the outputs get its copies, the
    // controller copy's state machines marked to rebind their playables. Without frames: 0,
    // the outputs untouched.
    float SeekFrame(float time, kinetra::AvatarEvaluationMemory*& avatarMemory, kinetra::ControllerMemory*& controllerMemory,
                    size_t& controllerMemorySize);

    // -1 while the cursor is -1.
    float GetCursorTime() const;
    float GetEndTime() const;

    int32_t GetStartIndex() const { return m_StartIndex; }
    int32_t GetEndIndex() const { return m_EndIndex; }
    int32_t GetCursorIndex() const { return m_CursorIndex; }
    const Frame& GetFrame(int32_t index) const { return m_Frames[index]; }

private:
    int32_t Next(int32_t index) const { return m_FrameCapacity >= 1 ? (index + 1) % m_FrameCapacity : index + 1; }
    void FreeFrame(Frame& frame);
    void FreeAllFrames();

    dynamic_array<Frame> m_Frames;
    int32_t m_FrameCapacity = kNoFrameStorage;
    int32_t m_StartIndex = -1;
    int32_t m_EndIndex = -1;
    int32_t m_CursorIndex = -1;
    kinetra::memory::KinetraAllocator m_OwnAllocator;
    kinetra::memory::Allocator& m_Allocator;  // m_OwnAllocator unless given
};
