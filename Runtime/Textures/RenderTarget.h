#pragma once
// [SECTION] The texture manager's frame step and the count of back-buffer activations;
// the active render target itself is RenderTexture::SetActive (RenderTexture.h), and the
// asynchronous-upload frame step AsyncUploadFrameStep (AsyncUploadManager.h). Main thread.

// The texture manager's per-frame update.
void UpdateTextureManager();
// Called by RenderTexture::SetActive: counts activations of the back buffer.
void NoteBackBufferActivation(bool backBuffer);

// [SECTION] Call counts (tests)
int GetBackBufferActivationCount();
int GetTextureManagerUpdateCount();
void ResetRenderTargetCallCounts();
