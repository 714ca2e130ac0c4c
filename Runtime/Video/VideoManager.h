#pragma once
// VideoManager: the video module's one manager, the IVideo of the process while the
// VideoPlayer class is initialised. It lists the players that are enabled and active (in the
// order they were added; it owns none), updates them in the player loop, copies frames into
// user render textures of another size late in the frame, and pauses and resumes playing
// players with the application. Main thread only.
//
// The module (entry 27 of the module list) installs the two player-loop phases at start-up
// (players' update, slot 54; render-texture targets, slot 73) and removes only slot 73 at
// shut-down.

#include "Runtime/Core/Startup/IVideo.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class VideoPlayer;

class VideoManager : public IVideo
{
public:
    enum { kVideoModuleNumber = 27, kUpdateSlot = 54, kRenderTextureSlot = 73 };

    VideoManager();
    ~VideoManager() override;

    void UpdateRenderTextureTargets() override;
    void SetPaused(bool paused) override;
    void UpdatePlaybackManager() override;

    // A null or listed player: "VideoManager::AddVideoPlayer() : Invalid VideoPlayer".
    void AddVideoPlayer(VideoPlayer* player);
    void RemoveVideoPlayer(VideoPlayer* player);
    void Update();

    const dynamic_array<VideoPlayer*>& GetPlayers() const { return m_Players; }
    const dynamic_array<VideoPlayer*>& GetPlayersToResume() const { return m_PlayersToResume; }

private:
    dynamic_array<VideoPlayer*> m_Players;
    dynamic_array<VideoPlayer*> m_PlayersToResume;
};

VideoManager* GetVideoManager();  // null outside the class's lifetime
// The class hooks of VideoPlayer.
void CreateVideoManager();
void DestroyVideoManager();
// The module's hooks.
void RegisterVideoPlayerLoopCallbacks();
void UnregisterVideoPlayerLoopCallbacks();
