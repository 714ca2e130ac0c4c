#pragma once
// VideoFrameQueue: the frames of a memory output, a circular list in decoding order (oldest
// first). A frame cycles free → in use (a decoder took it) → ready (decoded) → presented →
// free; releasing a frame also frees every older one and moves them behind the ready ones.
// Every operation holds the queue's lock; a frame in use is written by its decoder outside
// the lock (its flags keep it from presentation and from other decoders).
//
// VideoClipImage: one frame, allocated once with the output: RGBA32 pictures for the
// processor path; a one-channel luma picture (twice as wide with side-by-side alpha) and one
// or two chroma pictures for the planar path. Audio: one sample array per enabled track.

#include <stdint.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Textures/Image/ImageView.h"

class VideoMediaOutputFrame
{
public:
    virtual ~VideoMediaOutputFrame() {}
};

struct VideoFrameLayout
{
    bool planar = false;
    bool alpha = false;
    bool threePlanes = true;
    int width = 0;
    int height = 0;
};

class VideoClipImage : public VideoMediaOutputFrame
{
public:
    // Null when the main picture gets no pixels.
    static VideoClipImage* Create(const VideoFrameLayout& layout);
    ~VideoClipImage() override;

    ImageBuffer main;
    ImageBuffer* firstChroma = nullptr;
    ImageBuffer* secondChroma = nullptr;
    uint64_t frameIndex = 0;
    dynamic_array<dynamic_array<float>*> audio{kMemVideo};
    double time = 0.0;
    bool ready = false;
    bool inUse = false;
    VideoClipImage* previous = nullptr;
    VideoClipImage* next = nullptr;

private:
    VideoClipImage() = default;
};

class VideoFrameQueue
{
public:
    VideoFrameQueue() = default;
    ~VideoFrameQueue() { Clear(); }
    VideoFrameQueue(const VideoFrameQueue&) = delete;
    VideoFrameQueue& operator=(const VideoFrameQueue&) = delete;

    // The first frame not in use, now in use and not ready; null when all are taken.
    VideoClipImage* AcquireFreeFrame();
    uint32_t CountReady();
    // A decoded frame becomes ready under the queue's lock, so a reader that finds it ready
    // also sees what the decoder wrote into it.
    void MarkReady(VideoClipImage* frame);
    VideoClipImage* FirstReadyFrame();
    // Frees frames from the head, each moved to the end, until frame has been moved.
    void Release(VideoClipImage* frame);
    // A failed decode: the frame is free again where it is.
    void Free(VideoClipImage* frame);
    void ResetAll();
    // The latest ready frame not after t in loop-aware order (duration: the loop length);
    // first and last: the times of the first and last ready frames (−1 without).
    VideoClipImage* FindFrameForTime(double t, double duration, double& first, double& last);
    // Replaces every frame by up to count new ones; the frames made.
    uint64_t AllocateFrames(uint64_t count, const VideoFrameLayout& layout);
    void Clear();
    uint64_t GetFrameCount() const { return m_Count; }

private:
    void Unlink(VideoClipImage* frame);
    void Append(VideoClipImage* frame);

    VideoClipImage* m_Head = nullptr;
    uint64_t m_Count = 0;
    Mutex m_Lock;
};
