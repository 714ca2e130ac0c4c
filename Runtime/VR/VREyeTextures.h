#pragma once
// [SECTION] The VR device's eye textures, mirror view and occlusion mesh.
// A first cut: no eye texture is made yet, so a provider with a set count of 0 works fully
// and any other set count renders as if its textures were there (none is). The texture
// sets, the copy to the provider, the mirror blit and the occlusion mesh replace these
// calls in place.

class VRDevice;
struct Rectf;

// True when the device may render (with a set count of 0 nothing is made).
bool CreateEyeTextures(VRDevice& device);
void ReleaseEyeTextures(VRDevice& device);
void SelectEyeTextureSet(VRDevice& device, unsigned frameCount);
void CopyEyeTexturesToProvider(VRDevice& device);
void RenderMirror(VRDevice& device);
void DrawOcclusionMesh(VRDevice& device, const Rectf& viewport);
