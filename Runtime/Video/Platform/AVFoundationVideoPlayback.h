#pragma once
// AVFoundationVideoPlayback: the VideoPlayback whose demuxing, decoding, timing and audio
// the platform media framework does (media kind 0 with output to the graphics device).
// Every operation forwards to its AVFoundationMediaLoader or derives from it; frames are
// copied into the target through the PixelBufferBlitter. The playback and its loader share
// a PlayerPriv. AVFoundationPlaybackFactory makes these playbacks for the playback manager;
// the video module installs it as the playback layer's platform factory.
//
// Created opening a file range (split alpha applies) or a URL (never split-alpha decoded,
// though the width is still halved with the flag); status 8 instead when the video decode
// material is missing (nothing is opened), 2 when the opening failed: the manager destroys
// a playback that is not 0. Time: the loader's item time, modulo the duration when
// looping, otherwise at most the duration less DBL_EPSILON. Destruction terminates the
// loader first, so that no callback reaches a destroyed playback.
//
// Main thread; the taps reach the playback from the platform's audio thread until the
// loader is stopped.

#include <stdint.h>

#include "Platform/Media/Media.h"
#include "Runtime/Video/Platform/PixelBufferBlitter.h"
#include "Runtime/Video/Playback/VideoPlayback.h"
#include "Runtime/Video/Playback/VideoPlaybackMgr.h"

class AVFoundationMediaLoader;
class AVFoundationVideoPlayback;

// What the playback and its loader share.
struct PlayerPriv
{
    AVFoundationMediaLoader* m_Loader = nullptr;  // one reference
    AVFoundationVideoPlayback* m_Playback = nullptr;
    bool m_ApplySplitAlpha = true;
    PixelBufferBlitter m_Blitter;

    // The loader's frame for the item time into target; out (when given) gets the frame
    // index. False when there is no new frame or it could not be made.
    bool CopyFrameToTexture(Texture* target, const media::Time& time, int64_t* frameIndex);
};

class AVFoundationVideoPlayback : public VideoPlayback
{
public:
    // source: the file path with a range, else the URL; framesToBuffer and the argument
    // after it are not used.
    AVFoundationVideoPlayback(const char* source, uint64_t offset, uint64_t size, uint32_t framesToBuffer, uint32_t unused,
                              bool splitAlpha, VideoErrorCallback errorCallback, VideoPlaybackCallback readyCallback,
                              VideoPlaybackCallback reachedEndCallback, void* target);
    ~AVFoundationVideoPlayback() override;

    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPlaying() override;
    bool CanPlay() override { return true; }
    double GetTime() override;
    void SeekToTime(double seconds, VideoPlaybackCallback completion, void* userData) override;
    void SeekToFrame(int64_t frame, VideoPlaybackCallback completion, void* userData) override;
    bool CanStep() override;
    void StepForward() override;
    bool GetLoop() override;
    void SetLoop(bool loop) override;
    uint32_t GetWidth() override;
    uint32_t GetHeight() override;
    float GetFrameRate() override;
    float GetDuration() override;
    uint64_t GetFrameCount() override;
    int GetPixelFormat() override;
    int GetStatus() override;
    bool IsReady() override;
    bool UpdateTexture(Texture* texture, int64_t& frameIndex) override;
    bool UpdateTextureAtTime(Texture* texture, int64_t& frameIndex, double seconds) override;
    float GetPlaybackRate() override;
    void SetPlaybackRate(float rate) override;
    uint16_t GetAudioTrackCount() override;
    core::string GetAudioLanguageCode(uint16_t track) override;
    uint16_t GetAudioChannelCount(uint16_t track) override;
    bool SupportsDirectAudio() override { return true; }
    float GetDirectAudioVolume(uint16_t track) override;
    void SetDirectAudioVolume(uint16_t track, float volume) override;
    bool GetDirectAudioMute(uint16_t track) override;
    void SetDirectAudioMute(uint16_t track, bool mute) override;

    AVFoundationMediaLoader* GetLoader() const { return m_PlayerPriv != nullptr ? m_PlayerPriv->m_Loader : nullptr; }
    PlayerPriv* GetPlayerPriv() const { return m_PlayerPriv; }

private:
    PlayerPriv* m_PlayerPriv;
};

class AVFoundationPlaybackFactory : public VideoNativePlaybackFactory
{
public:
    bool IsSupported(int kind, bool gpuOutput) override;
    VideoPlayback* CreatePlayback(const char* path, uint64_t offset, uint64_t size, uint32_t framesToBuffer, bool splitAlpha,
                                  VideoErrorCallback errorCallback, VideoPlaybackCallback readyCallback,
                                  VideoPlaybackCallback endCallback, void* userData) override;
};

// The process's factory as the playback layer's platform factory (the video module's
// start-up), and away again unless another took its place.
void InstallAVFoundationPlaybackFactory();
void UninstallAVFoundationPlaybackFactory();
AVFoundationPlaybackFactory& GetAVFoundationPlaybackFactory();
