#pragma once
// [SECTION] The active render target, the texture manager's frame step and the
// asynchronous-upload settings (first cut).
// Render textures do not exist yet: the back buffer is the only render target the player
// makes active. Main thread.

// RenderTexture::SetActive with no texture (mip level 0, cube face -1, slice 0, flags 0):
// binds the current device's back-buffer surfaces with SetRenderTargets (one colour
// surface, loaded and stored); nothing without a device. Each call is counted.
void SetBackBufferActive();
// The texture manager's per-frame update.
void UpdateTextureManager();
// Hands the current quality level's asyncUploadTimeSlice (ms) and asyncUploadBufferSize
// (MB), and 0 (no persistent buffer), to the graphics device; nothing without a device.
void ApplyAsyncUploadSettings();

// [SECTION] Call counts (tests)
int GetBackBufferActivationCount();
int GetTextureManagerUpdateCount();
void ResetRenderTargetCallCounts();
