#pragma once
// [SECTION] The active render target, the texture manager's frame step and the
// asynchronous-upload settings (first cut).
// Render textures do not exist yet: the back buffer is the only render target, so making
// it active is counted rather than performed. Main thread.

// RenderTexture::SetActive with no texture (mip level 0, further selectors -1 and 0,
// flags 0): the back buffer becomes the active render target.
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
