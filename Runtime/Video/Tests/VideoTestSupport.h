#pragma once
// Test support of the video tests: a playback that implements nothing but the base class's
// audio track table, recording which tracks were set up.

#include <vector>

#include "Runtime/Video/Playback/VideoPlayback.h"

namespace videotest
{
    class TablePlayback : public VideoPlayback
    {
    public:
        void Play() override {}
        void Pause() override {}
        void Stop() override {}
        bool IsPlaying() override { return false; }
        double GetTime() override { return 0.0; }
        void SeekToTime(double, VideoPlaybackCallback, void*) override {}
        void SeekToFrame(int64_t, VideoPlaybackCallback, void*) override {}
        bool CanStep() override { return false; }
        void StepForward() override {}
        bool GetLoop() override { return false; }
        void SetLoop(bool) override {}
        uint32_t GetWidth() override { return 0; }
        uint32_t GetHeight() override { return 0; }
        float GetFrameRate() override { return 0.0f; }
        float GetDuration() override { return 0.0f; }
        uint64_t GetFrameCount() override { return 0; }
        int GetPixelFormat() override { return 0; }
        int GetStatus() override { return kVideoStatusOk; }
        bool IsReady() override { return false; }
        bool UpdateTexture(Texture*, int64_t&) override { return false; }
        bool UpdateTextureAtTime(Texture*, int64_t&, double) override { return false; }
        float GetPlaybackRate() override { return 1.0f; }
        void SetPlaybackRate(float) override {}
        uint16_t GetAudioTrackCount() override { return 0; }
        core::string GetAudioLanguageCode(uint16_t) override { return core::string(); }
        uint16_t GetAudioChannelCount(uint16_t) override { return 0; }
        bool SupportsDirectAudio() override { return false; }
        float GetDirectAudioVolume(uint16_t) override { return 0.0f; }
        void SetDirectAudioVolume(uint16_t, float) override {}
        bool GetDirectAudioMute(uint16_t) override { return false; }
        void SetDirectAudioMute(uint16_t, bool) override {}
        void SetupAudioTrack(uint16_t track) override { setupCalls.push_back(track); }

        std::vector<uint16_t> setupCalls;
    };
}  // namespace videotest
