#pragma once
// Test support of the video tests: a playback that implements nothing but the base class's
// audio track table, recording which tracks were set up; a scripted one the players get from
// a native factory of the tests (platform formats, kind 0); a platform without decoder
// threads.

#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Video/Playback/VideoPlayback.h"
#include "Runtime/Video/Playback/VideoPlaybackMgr.h"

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

    // No decoder threads: the tests run the decoder's side themselves.
    class ThreadlessPlatform : public VideoPlatform
    {
    public:
        int GetDecodeThreadCount() override { return 0; }
    };

    // A playback whose answers the test sets and whose calls it records.
    class ScriptedPlayback : public TablePlayback
    {
    public:
        void Play() override { playing = true; calls.push_back("Play"); }
        void Pause() override { playing = false; calls.push_back("Pause"); }
        void Stop() override { playing = false; calls.push_back("Stop"); }
        bool IsPlaying() override { return playing; }
        double GetTime() override { return time; }
        void SeekToTime(double seconds, VideoPlaybackCallback completion, void* userData) override
        {
            calls.push_back("SeekToTime " + std::to_string(seconds));
            seekCallback = completion;
            seekUserData = userData;
        }
        bool GetLoop() override { return loop; }
        void SetLoop(bool value) override { loop = value; calls.push_back(value ? "SetLoop 1" : "SetLoop 0"); }
        uint32_t GetWidth() override { return width; }
        uint32_t GetHeight() override { return height; }
        float GetFrameRate() override { return frameRate; }
        float GetDuration() override { return frameRate > 0.0f ? (float)frameCount / frameRate : 0.0f; }
        uint64_t GetFrameCount() override { return frameCount; }
        int GetPixelFormat() override { return pixelFormat; }
        bool IsReady() override { return ready; }
        bool UpdateTexture(Texture*, int64_t& frameIndex) override
        {
            calls.push_back("UpdateTexture");
            frameIndex = nextFrame;
            return present;
        }
        bool UpdateTextureNoSkip(Texture*, int64_t& frameIndex) override
        {
            calls.push_back("UpdateTextureNoSkip");
            frameIndex = nextFrame;
            return present;
        }
        void SetPlaybackRate(float value) override { rate = value; }
        bool SupportsDirectAudio() override { return direct; }
        void SetDirectAudioVolume(uint16_t track, float volume) override
        {
            calls.push_back("Volume " + std::to_string(track) + " " + std::to_string(volume));
        }
        void SetDirectAudioMute(uint16_t track, bool mute) override
        {
            calls.push_back("Mute " + std::to_string(track) + " " + std::to_string(mute));
        }

        bool playing = false;
        bool loop = false;
        bool ready = false;
        bool present = false;
        bool direct = false;
        double time = 0.0;
        float frameRate = 25.0f;
        float rate = 1.0f;
        uint64_t frameCount = 50;
        uint32_t width = 64;
        uint32_t height = 32;
        int pixelFormat = 0;
        int64_t nextFrame = 0;
        VideoPlaybackCallback seekCallback = nullptr;
        void* seekUserData = nullptr;
        std::vector<std::string> calls;
    };

    // Platform formats (kind 0) with GPU output get a ScriptedPlayback; the test shapes it
    // before it is handed out (prepare) and reads it afterwards (last). Set while alive.
    class ScriptedPlaybackFactory : public VideoNativePlaybackFactory
    {
    public:
        ScriptedPlaybackFactory() { SetVideoNativePlaybackFactory(this); }
        ~ScriptedPlaybackFactory() override { SetVideoNativePlaybackFactory(nullptr); }
        bool IsSupported(int kind, bool gpuOutput) override { return kind == 0 && gpuOutput && !refuse; }
        VideoPlayback* CreatePlayback(const char* path, uint64_t, uint64_t, uint32_t, bool, VideoErrorCallback errorCallback,
                                      VideoPlaybackCallback, VideoPlaybackCallback endCallback, void* userData) override
        {
            last = MORVA_NEW(ScriptedPlayback, kMemVideo)();
            if (prepare)
                prepare(*last);
            paths.push_back(path);
            error = errorCallback;
            end = endCallback;
            target = userData;
            ++created;
            return last;
        }

        void (*prepare)(ScriptedPlayback&) = nullptr;
        ScriptedPlayback* last = nullptr;
        bool refuse = false;
        int created = 0;
        std::vector<std::string> paths;
        VideoErrorCallback error = nullptr;
        VideoPlaybackCallback end = nullptr;
        void* target = nullptr;
    };
}  // namespace videotest
