#pragma once
// [SECTION] The count of back-buffer activations; the active render target itself is
// RenderTexture::SetActive (RenderTexture.h), the texture manager's frame step
// CustomRenderTextureManager::UpdateAll (CustomRenderTexture.h) and the asynchronous-upload
// frame step AsyncUploadFrameStep (AsyncUploadManager.h). Main thread.

// Called by RenderTexture::SetActive: counts activations of the back buffer.
void NoteBackBufferActivation(bool backBuffer);

// [SECTION] Call counts (tests)
int GetBackBufferActivationCount();
void ResetRenderTargetCallCounts();
