/*
 * Keeps a fixed pool of frames in a circular doubly linked list whose links live in the frames, so
 * moving a frame to the end only means advancing the head. Walks take m_Count steps instead of
 * looking for an end, so the count must match the linked frames. A decoder takes a frame, fills it
 * without the lock and marks it ready; presentation then looks it up by time and releases it.
 * AllocateFrames calls Clear with the lock held, so the mutex must let its owner lock it again.
 */
#include "Runtime/Video/Output/VideoFrameQueue.h"

#include <float.h>
#include <math.h>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    // A position within rounding of the loop's end is its start: a shifted frame time that
    // sums to the duration (a float, the frame times doubles) would otherwise sort after every
    // frame of the loop and never be shown.
    constexpr double kVideoLoopEndTolerance = 1e-6;  // of the duration

    double VideoLoopPosition(double value, double duration)
    {
        // Without a loop length there is nothing to wrap, and fmod by zero would give NaN.
        if (duration <= 0.0)
            return value;
        const double position = fmod(value, duration);
        // With a duration of 10 the tolerance is 0.00001: 12.5 becomes 2.5, while 9.999995 becomes
        // 0.
        return duration - position < duration * kVideoLoopEndTolerance ? 0.0 : position;
    }
}  // namespace

VideoClipImage* VideoClipImage::Create(const VideoFrameLayout& layout)
{
    VideoClipImage* frame = MORVA_NEW(VideoClipImage, kMemVideo)();
    if (!layout.planar)
        frame->main.Reformat(layout.width, layout.height, kTexFormatRGBA32);
    else
    {
        // Side-by-side alpha doubles the width: a 1280x720 clip gets a 2560x720 picture, with two
        // 1280x360 chroma planes or a single 2560x360 one.
        frame->main.Reformat(layout.alpha ? layout.width * 2 : layout.width, layout.height, kTexFormatAlpha8);
        const int mainWidth = frame->main.GetWidth();
        if (layout.threePlanes)
        {
            frame->firstChroma = MORVA_NEW(ImageBuffer, kMemVideo)(mainWidth / 2, layout.height / 2, kTexFormatAlpha8);
            frame->secondChroma = MORVA_NEW(ImageBuffer, kMemVideo)(mainWidth / 2, layout.height / 2, kTexFormatAlpha8);
        }
        else
            frame->firstChroma = MORVA_NEW(ImageBuffer, kMemVideo)(mainWidth, layout.height / 2, kTexFormatAlpha8);
    }
    if (frame->main.IsEmpty())
    {
        // The destructor also frees the chroma pictures made above, so nothing is left behind.
        MORVA_DELETE(frame, kMemVideo);
        return nullptr;
    }
    return frame;
}

VideoClipImage::~VideoClipImage()
{
    if (firstChroma != nullptr)
        MORVA_DELETE(firstChroma, kMemVideo);
    if (secondChroma != nullptr)
        MORVA_DELETE(secondChroma, kMemVideo);
    for (dynamic_array<float>* samples : audio)
        if (samples != nullptr)
            MORVA_DELETE(samples, kMemVideo);
}

void VideoFrameQueue::Unlink(VideoClipImage* frame)
{
    // A frame linked to itself is the only one, so the list becomes empty.
    if (frame->next == frame)
        m_Head = nullptr;
    else
    {
        frame->previous->next = frame->next;
        frame->next->previous = frame->previous;
        if (m_Head == frame)
            m_Head = frame->next;
    }
    frame->previous = frame->next = nullptr;
}

void VideoFrameQueue::Append(VideoClipImage* frame)
{
    if (m_Head == nullptr)
    {
        m_Head = frame;
        frame->previous = frame->next = frame;
        return;
    }
    // The head's previous link is the tail, so appending needs no walk.
    VideoClipImage* tail = m_Head->previous;
    frame->previous = tail;
    frame->next = m_Head;
    tail->next = frame;
    m_Head->previous = frame;
}

VideoClipImage* VideoFrameQueue::AcquireFreeFrame()
{
    Mutex::AutoLock lock(m_Lock);
    VideoClipImage* frame = m_Head;
    // The test and the flag change happen under one lock, so two decoders cannot take the same
    // frame. With no frames the head is null, but the loop body never runs.
    for (uint64_t i = 0; i < m_Count; ++i, frame = frame->next)
        if (!frame->inUse)
        {
            frame->inUse = true;
            frame->ready = false;
            return frame;
        }
    return nullptr;
}

void VideoFrameQueue::MarkReady(VideoClipImage* frame)
{
    Mutex::AutoLock lock(m_Lock);
    frame->ready = true;
}

uint32_t VideoFrameQueue::CountReady()
{
    Mutex::AutoLock lock(m_Lock);
    uint32_t ready = 0;
    VideoClipImage* frame = m_Head;
    for (uint64_t i = 0; i < m_Count; ++i, frame = frame->next)
        ready += frame->ready;
    return ready;
}

VideoClipImage* VideoFrameQueue::FirstReadyFrame()
{
    Mutex::AutoLock lock(m_Lock);
    VideoClipImage* frame = m_Head;
    // First means oldest in list order, not smallest time: after a loop wrap, a frame at 9.9 can
    // come before one at 0.0.
    for (uint64_t i = 0; i < m_Count; ++i, frame = frame->next)
        if (frame->ready)
            return frame;
    return nullptr;
}

void VideoFrameQueue::Release(VideoClipImage* frame)
{
    Mutex::AutoLock lock(m_Lock);
    // A frame not in the list (already gone) must not empty it round and round.
    bool listed = false;
    VideoClipImage* walk = m_Head;
    for (uint64_t i = 0; i < m_Count && !listed; ++i, walk = walk->next)
        listed = walk == frame;
    if (!listed)
        return;
    // No links change, only the head advances: with A B C D, releasing B clears A and B and leaves
    // C D A B.
    for (;;)
    {
        VideoClipImage* head = m_Head;
        head->ready = false;
        head->inUse = false;
        m_Head = head->next;  // the head moves to the end of the circle
        if (head == frame)
            return;
    }
}

void VideoFrameQueue::Free(VideoClipImage* frame)
{
    Mutex::AutoLock lock(m_Lock);
    frame->ready = false;
    frame->inUse = false;
}

void VideoFrameQueue::ResetAll()
{
    Mutex::AutoLock lock(m_Lock);
    VideoClipImage* frame = m_Head;
    for (uint64_t i = 0; i < m_Count; ++i, frame = frame->next)
        frame->ready = frame->inUse = false;
}

VideoClipImage* VideoFrameQueue::FindFrameForTime(double t, double duration, double& first, double& last)
{
    Mutex::AutoLock lock(m_Lock);
    first = last = -1.0;
    VideoClipImage* frame = m_Head;
    for (uint64_t i = 0; i < m_Count; ++i, frame = frame->next)
        if (frame->ready)
        {
            if (first < 0.0)
                first = frame->time;
            last = frame->time;
        }
    // When the ready frames span the loop's end, this moves the seam out of their range. With a
    // duration of 10 and frames at 9.8, 9.9, 0.0 and 0.1 the shift is 9.7, so they map to 9.5,
    // 9.6, 9.7 and 9.8; t = 0.05 maps to 9.75 and picks the frame at 0.0.
    const double shift = last < first ? first - last : 0.0;
    VideoClipImage* best = nullptr;
    double bestDistance = DBL_MAX;
    frame = m_Head;
    for (uint64_t i = 0; i < m_Count; ++i, frame = frame->next)
    {
        if (!frame->ready)
            continue;
        const double d = VideoLoopPosition(shift + t, duration) - VideoLoopPosition(shift + frame->time, duration);
        // The last test means d is under half the loop: a frame 6 behind in a loop of 10 counts as
        // 4 ahead and is passed over.
        if (d >= 0.0 && d < bestDistance && d < duration - d)
        {
            best = frame;
            bestDistance = d;
        }
    }
    return best;
}

uint64_t VideoFrameQueue::AllocateFrames(uint64_t count, const VideoFrameLayout& layout)
{
    Mutex::AutoLock lock(m_Lock);
    Clear();
    for (uint64_t i = 0; i < count; ++i)
    {
        VideoClipImage* frame = VideoClipImage::Create(layout);
        // The first failure ends the allocation; the frames already made stay usable and the
        // returned count tells how many there are.
        if (frame == nullptr)
            break;
        Append(frame);
        ++m_Count;
    }
    return m_Count;
}

void VideoFrameQueue::Clear()
{
    Mutex::AutoLock lock(m_Lock);
    while (m_Head != nullptr)
    {
        VideoClipImage* frame = m_Head;
        Unlink(frame);
        MORVA_DELETE(frame, kMemVideo);
    }
    m_Count = 0;
}
