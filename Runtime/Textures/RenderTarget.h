#pragma once
// [SECTION] The active render target and the texture manager's frame step (first cut);
// the asynchronous-upload frame step is AsyncUploadFrameStep (AsyncUploadManager.h).
// Render textures do not exist yet: the back buffer is the only render target the player
// makes active. Main thread.

// RenderTexture::SetActive with no texture (mip level 0, cube face -1, slice 0, flags 0):
// binds the current device's back-buffer surfaces with SetRenderTargets (one colour
// surface, loaded and stored); nothing without a device. Each call is counted.
void SetBackBufferActive();
// The texture manager's per-frame update.
void UpdateTextureManager();

// [SECTION] Call counts (tests)
int GetBackBufferActivationCount();
int GetTextureManagerUpdateCount();
void ResetRenderTargetCallCounts();
