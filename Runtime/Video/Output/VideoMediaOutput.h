#pragma once
// VideoMediaOutput: what a clip playback hands every frame through. It decides how many
// frames are decoded ahead, keeps them, picks the frame for a presentation time, asks the
// playback to jump ahead when presentation has fallen behind, copies the chosen frame into
// the target and hands each frame's audio over.
//
// VideoMediaMemoryOutput: media that decode into memory. Planar path (GPU output): the
// frame's one-channel planes are copied into plane textures (luma; one or two chroma) and
// converted into the render-texture target through a decode pass. Processor path (no GPU
// output): RGBA32 frames blitted into a readable Texture2D target. Decoding runs on a decoder thread
// (holding the playback's lock); presentation, Step, Reset and the queries on the main thread;
// they meet only in the frame queue.
//
// Lateness (rate and fps from the playback): late = frame duration × 5 × rate × fps / 30,
// far and the jump's lead = frame duration × 20 × rate × fps / 30; at a steady rate 1/6 s and
// 2/3 s times the rate.
//
// VideoMediaTextureOutput: for a media that presents frames itself (SupportsTextureOutput);
// none of this system's media does, so the clip playback never makes one.

#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Video/Output/VideoFrameQueue.h"

class RenderTexture;
class Texture;
class Texture2D;
class VideoClipMedia;
class VideoPlayback;

class VideoMediaOutput
{
public:
    VideoMediaOutput(VideoClipMedia& media, double frameDuration) : m_FrameDuration(frameDuration), m_Media(media) {}
    virtual ~VideoMediaOutput() {}

    virtual void Reset() = 0;
    virtual bool NeedsFrames() = 0;
    virtual bool IsReady() = 0;
    virtual uint32_t GetReadyFrameCount() = 0;
    virtual bool GetFrameForTime(VideoPlayback& playback, VideoMediaOutputFrame*& frame, double t) = 0;
    virtual dynamic_array<float>* GetFrameAudio(VideoMediaOutputFrame* frame, uint16_t track, uint32_t freeFrames) = 0;
    virtual bool PresentFrame(Texture* texture, VideoMediaOutputFrame* frame, VideoPlayback& playback, bool restartPending,
                              int64_t& frameIndex) = 0;
    virtual bool BuffersFrames() = 0;
    virtual bool GetFirstReadyFrameTime(double& t) = 0;
    virtual void Step(VideoPlayback& playback, double t0, double t1) = 0;
    virtual bool DecodeNextFrame(VideoPlayback& playback, int64_t& frameIndex) = 0;

    double GetFrameDuration() const { return m_FrameDuration; }

protected:
    // Asks the playback to jump ahead of t; false for a frame at the end.
    bool Resync(VideoPlayback& playback, int64_t frameIndex, bool hasFrame, double t);

    double m_FrameDuration;
    VideoClipMedia& m_Media;
};

class VideoMediaMemoryOutput : public VideoMediaOutput
{
public:
    // Frames: min(framesToBuffer, the media's frame count). status: 0, or 8 for planar frames
    // without the decode material.
    VideoMediaMemoryOutput(VideoClipMedia& media, bool gpuOutput, uint32_t framesToBuffer, int& status, double frameDuration);
    ~VideoMediaMemoryOutput() override;

    void Reset() override
    {
        m_Queue.ResetAll();
        m_EndOfMedia.store(false, std::memory_order_release);
    }
    bool NeedsFrames() override
    {
        return !m_EndOfMedia.load(std::memory_order_acquire) && m_Queue.CountReady() < m_Queue.GetFrameCount();
    }
    bool IsReady() override { return m_Queue.CountReady() >= m_Queue.GetFrameCount() / 2; }
    uint32_t GetReadyFrameCount() override { return m_Queue.CountReady(); }
    bool GetFrameForTime(VideoPlayback& playback, VideoMediaOutputFrame*& frame, double t) override;
    dynamic_array<float>* GetFrameAudio(VideoMediaOutputFrame* frame, uint16_t track, uint32_t freeFrames) override;
    bool PresentFrame(Texture* texture, VideoMediaOutputFrame* frame, VideoPlayback& playback, bool restartPending,
                      int64_t& frameIndex) override;
    bool BuffersFrames() override { return true; }
    bool GetFirstReadyFrameTime(double& t) override;
    void Step(VideoPlayback& playback, double t0, double t1) override;
    bool DecodeNextFrame(VideoPlayback& playback, int64_t& frameIndex) override;

    uint64_t GetAllocatedFrameCount() const { return m_Queue.GetFrameCount(); }
    bool IsPlanar() const { return m_Layout.planar; }
    bool HasAlpha() const { return m_Layout.alpha; }
    // The decode pass a planar frame is converted through.
    int GetConversionPass() const;
    Texture2D* GetLumaTexture() const { return m_Luma; }
    Texture2D* GetFirstChromaTexture() const { return m_FirstChroma; }
    Texture2D* GetSecondChromaTexture() const { return m_SecondChroma; }

private:
    void CreatePlaneTextures();
    void ConvertToTarget(RenderTexture* target);

    VideoFrameQueue m_Queue;
    VideoFrameLayout m_Layout;
    int m_MediaKind = 0;
    // The decoder went past the last frame (a non-looping clip): cleared by Reset (seeks).
    std::atomic<bool> m_EndOfMedia{false};
    Texture2D* m_Luma = nullptr;
    Texture2D* m_FirstChroma = nullptr;
    Texture2D* m_SecondChroma = nullptr;
};

class VideoMediaTextureOutput : public VideoMediaOutput
{
public:
    VideoMediaTextureOutput(VideoClipMedia& media, double frameDuration);

    void Reset() override {}
    bool NeedsFrames() override;
    bool IsReady() override;
    uint32_t GetReadyFrameCount() override;
    bool GetFrameForTime(VideoPlayback& playback, VideoMediaOutputFrame*& frame, double t) override;
    dynamic_array<float>* GetFrameAudio(VideoMediaOutputFrame* frame, uint16_t track, uint32_t freeFrames) override;
    bool PresentFrame(Texture* texture, VideoMediaOutputFrame* frame, VideoPlayback& playback, bool restartPending,
                      int64_t& frameIndex) override;
    bool BuffersFrames() override { return false; }
    bool GetFirstReadyFrameTime(double& t) override;
    void Step(VideoPlayback&, double, double) override {}
    bool DecodeNextFrame(VideoPlayback& playback, int64_t& frameIndex) override;

private:
    // Stands for the current frame, which the media keeps.
    class CurrentFrame : public VideoMediaOutputFrame
    {
    };
    CurrentFrame m_Current;
    dynamic_array<float> m_Audio{kMemVideo};
};
