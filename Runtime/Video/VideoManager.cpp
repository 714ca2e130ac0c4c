/*
 * Runs the listed video players from the player loop and carries application pause and resume to
 * them. Module start-up puts two entry functions into the loop's slot table; they reach the
 * manager through s_Manager and the IVideo pointer, which CreateVideoManager sets and
 * DestroyVideoManager clears, so the slots may be filled while no manager exists. The lists hold
 * plain pointers, so a player must be removed before it is destroyed. SetPaused remembers the
 * players it stopped and restarts those alone.
 */
#include "Runtime/Video/VideoManager.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Video/Decode/VideoDecodePasses.h"
#include "Runtime/Video/Platform/AVFoundationVideoPlayback.h"
#include "Runtime/Video/Playback/VideoPlayback.h"
#include "Runtime/Video/Playback/VideoPlaybackMgr.h"
#include "Runtime/Video/VideoPlayer.h"

namespace video_manager
{
    VideoManager* s_Manager = nullptr;

    void UpdatePlayersEntry()
    {
        // The slot table and the manager have separate lifetimes, so this entry can run while
        // there is no manager.
        if (s_Manager != nullptr)
            s_Manager->Update();
    }

    void RenderTextureTargetsEntry()
    {
        // The order of the tests matters: the device is fetched only once it is known to exist.
        if (!IsFrameRenderingEnabled() || !IsGraphicsDeviceCreated() || !GetGraphicsDevice().IsValidState())
            return;
        if (IVideo* video = GetIVideo())
            video->UpdateRenderTextureTargets();
    }

    void InitializeVideoModule()
    {
        RegisterVideoPlayerLoopCallbacks();
        InstallAVFoundationPlaybackFactory();
    }
    void CleanupVideoModule()
    {
        UnregisterVideoPlayerLoopCallbacks();
        UninstallAVFoundationPlaybackFactory();
    }

    template<class T>
    void EraseFirst(dynamic_array<T>& list, const T& value)
    {
        // Removes at most one entry and keeps the order of the rest; a value that is not listed
        // changes nothing.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == value)
            {
                list.erase(list.begin() + i);
                return;
            }
    }
}  // namespace video_manager

static ModuleHookAttachment s_VideoModuleHooks(VideoManager::kVideoModuleNumber, &video_manager::InitializeVideoModule,
                                               &video_manager::CleanupVideoModule);

VideoManager::VideoManager() : m_Players(kMemVideo), m_PlayersToResume(kMemVideo)
{
}

VideoManager::~VideoManager()
{
}

void VideoManager::AddVideoPlayer(VideoPlayer* player)
{
    bool listed = false;
    for (VideoPlayer* p : m_Players)
        listed = listed || p == player;
    // A second entry would update the player twice a frame, and removal, which erases one entry,
    // would leave a stale pointer behind.
    if (player == nullptr || listed)
    {
        WarningString("VideoManager::AddVideoPlayer() : Invalid VideoPlayer");
        return;
    }
    m_Players.push_back(player);
}

void VideoManager::RemoveVideoPlayer(VideoPlayer* player)
{
    video_manager::EraseFirst(m_Players, player);
    // Without this, a later SetPaused(false) would call Play on a player that has left the
    // manager.
    video_manager::EraseFirst(m_PlayersToResume, player);
}

void VideoManager::Update()
{
    // A player's callbacks may add or remove players: walk by index over the live list.
    for (size_t i = 0; i < m_Players.size(); ++i)
        m_Players[i]->Update();
}

void VideoManager::SetPaused(bool paused)
{
    if (paused)
    {
        for (VideoPlayer* player : m_Players)
        {
            VideoPlayback* playback = player->GetPlayback();
            // Players that were already stopped are not recorded, so resuming does not start them.
            if (playback == nullptr || !playback->IsPlaying())
                continue;
            playback->Pause();
            // Update calls Play on a newly prepared player while this flag is set, which would
            // undo the pause.
            player->ClearPlayWhenPrepared();
            if (player->IsAddedToManager())
                m_PlayersToResume.push_back(player);
        }
        PauseVideoPlaybacks();
        return;
    }
    dynamic_array<VideoPlayer*> resume(kMemVideo);
    // Play raises managed callbacks that can lead to RemoveVideoPlayer; with the entries swapped
    // out, that call edits the member and not the list being walked.
    resume.swap(m_PlayersToResume);
    for (VideoPlayer* player : resume)
        player->Play();
    resume.free_memory();
    m_PlayersToResume.free_memory();
    ResumeVideoPlaybacks();
}

void VideoManager::UpdateRenderTextureTargets()
{
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        VideoPlayer* player = m_Players[i];
        // When frames already go straight into the user's texture there is nothing to copy, and
        // drawing would read and write the same texture.
        if (player->m_RenderMode != kVideoRenderRenderTexture || player->IsFrameTextureTheTarget())
            continue;
        if (RenderTexture* target = player->m_TargetTexture)
            player->DrawFrame(0, 0, target->GetWidth(), target->GetHeight());
    }
}

void VideoManager::UpdatePlaybackManager()
{
    UpdateVideoPlaybacks();
}

VideoManager* GetVideoManager()
{
    return video_manager::s_Manager;
}

void CreateVideoManager()
{
    using video_manager::s_Manager;
    if (s_Manager != nullptr)
        return;
    s_Manager = MORVA_NEW(VideoManager, kMemVideo)();
    SetIVideo(s_Manager);
    CallbackArray<>& shutdown = GetEngineCallbacks().cleanupAllObjectsBegin;
    // The callback stays registered when the manager is destroyed, so creating a manager again
    // must not add it twice.
    if (!shutdown.IsRegistered(&UnloadVideoDecodeResources))
        shutdown.Register(&UnloadVideoDecodeResources);
}

void DestroyVideoManager()
{
    using video_manager::s_Manager;
    if (s_Manager == nullptr)
        return;
    // Withdrawn before the delete so that GetIVideo does not hand out a dead object, and only if
    // the registered interface is still this manager.
    if (GetIVideo() == s_Manager)
        SetIVideo(nullptr);
    IVideo* module = s_Manager;
    MORVA_DELETE(module, kMemVideo);
    s_Manager = nullptr;
}

void RegisterVideoPlayerLoopCallbacks()
{
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    table.slots[VideoManager::kUpdateSlot] = &video_manager::UpdatePlayersEntry;
    table.slots[VideoManager::kRenderTextureSlot] = &video_manager::RenderTextureTargetsEntry;
}

void UnregisterVideoPlayerLoopCallbacks()
{
    GetPlayerLoopSlots().slots[VideoManager::kRenderTextureSlot] = nullptr;
}
