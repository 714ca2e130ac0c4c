/*
 * Keeps the video textures in one list and passes each module-wide operation to them through a
 * single walker. The list links nodes that live inside the textures, so it owns none of them.
 */
#include "Runtime/Audio/VideoTextureList.h"

namespace
{
    typedef List<ListNode<VideoTextureListEntry>> VideoTextures;

    VideoTextures& TheVideoTextures()
    {
        // Built on first use, so a texture that joins early finds the list ready.
        static VideoTextures s_VideoTextures;
        return s_VideoTextures;
    }

    template<class Visit>
    void ForEachVideoTexture(Visit visit)
    {
        SafeListIterator<ListNode<VideoTextureListEntry>> textures(TheVideoTextures());
        while (ListNode<VideoTextureListEntry>* node = textures.Next())
            visit(*node->GetData());
    }
}

void VideoTextureList::Add(VideoTextureListEntry& texture)
{
    // A texture added twice keeps its first place and is visited once per walk.
    if (!texture.m_ListNode.IsInList())
        TheVideoTextures().push_back(texture.m_ListNode);
}

void VideoTextureList::Remove(VideoTextureListEntry& texture)
{
    texture.m_ListNode.RemoveFromList();
}

void VideoTextureList::UpdateAll()
{
    ForEachVideoTexture([](VideoTextureListEntry& texture) {
        // Cleared for paused textures too, and before Update, so an Update that sets the flag is
        // not undone.
        texture.SetDidUpdateThisFrame(false);
        if (texture.IsPlaying())
            texture.Update();
    });
}

void VideoTextureList::PauseAll()
{
    ForEachVideoTexture([](VideoTextureListEntry& texture) { texture.Pause(); });
}

void VideoTextureList::StopAll()
{
    ForEachVideoTexture([](VideoTextureListEntry& texture) {
        texture.Stop();
        texture.UnloadFromGPU(false);
        texture.ReloadToGPU();
    });
}

void VideoTextureList::NotifyAllFirst()
{
    ForEachVideoTexture([](VideoTextureListEntry& texture) { texture.FirstNotification(); });
}

void VideoTextureList::NotifyAllSecond()
{
    ForEachVideoTexture([](VideoTextureListEntry& texture) { texture.SecondNotification(); });
}
