#pragma once
// The video textures the audio module's interface reaches: every video texture joins this
// one list when it wakes and leaves it when it goes, and the module's three video
// operations (update before rendering, pause on a scene replace, stop at quit) and its two
// notifications walk it in order. A texture may leave, or another join, while a walk runs;
// the walk reads its next entry before each call. Main thread only.

#include "Runtime/Core/Utilities/LinkedList.h"

// A video texture as the list sees it; the video textures derive from it.
class VideoTextureListEntry
{
public:
    VideoTextureListEntry() : m_ListNode(this), m_IsPlaying(false), m_DidUpdateThisFrame(false) {}
    VideoTextureListEntry(const VideoTextureListEntry&) = delete;
    VideoTextureListEntry& operator=(const VideoTextureListEntry&) = delete;

    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    // New pixels for this frame; run only while playing.
    virtual void Update() = 0;
    // The two device-reload hooks, run after Stop at quit.
    virtual void UnloadFromGPU(bool) {}
    virtual void ReloadToGPU() {}
    // The two notification hooks.
    virtual void FirstNotification() {}
    virtual void SecondNotification() {}

    bool IsPlaying() const { return m_IsPlaying; }
    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    void SetDidUpdateThisFrame(bool updated) { m_DidUpdateThisFrame = updated; }
    bool IsInVideoTextureList() const { return m_ListNode.IsInList(); }

protected:
    // Leaves the list.
    virtual ~VideoTextureListEntry() {}

private:
    friend class VideoTextureList;
    ListNode<VideoTextureListEntry> m_ListNode;

protected:
    bool m_IsPlaying;
    bool m_DidUpdateThisFrame;
};

class VideoTextureList
{
public:
    // Appended unless it is listed already.
    static void Add(VideoTextureListEntry& texture);
    static void Remove(VideoTextureListEntry& texture);

    // Each texture: not updated this frame, then Update when it plays.
    static void UpdateAll();
    static void PauseAll();
    // Each texture: Stop, then its two device-reload hooks.
    static void StopAll();
    static void NotifyAllFirst();
    static void NotifyAllSecond();
};
