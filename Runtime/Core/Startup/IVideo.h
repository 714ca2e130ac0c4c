#pragma once
// [SECTION] IVideo: what the engine asks of the video module (the slot of
// ModuleInterfaces.h, GetIVideo; null while no video player class is initialised). Main
// thread only.

class IVideo
{
public:
    // Late in the frame: frames into the user render textures of another size.
    virtual void UpdateRenderTextureTargets() = 0;
    // The application pauses (true) or resumes (false): playing players pause and resume.
    virtual void SetPaused(bool paused) = 0;
    // The playback layer's per-frame step.
    virtual void UpdatePlaybackManager() = 0;
    virtual ~IVideo() {}
};
