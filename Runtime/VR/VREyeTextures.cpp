#include "Runtime/VR/VREyeTextures.h"

#include "Runtime/VR/VRDevice.h"

bool CreateEyeTextures(VRDevice&)
{
    return true;
}

void ReleaseEyeTextures(VRDevice&) {}

void SelectEyeTextureSet(VRDevice&, unsigned) {}

void CopyEyeTexturesToProvider(VRDevice&) {}

void RenderMirror(VRDevice&) {}

void DrawOcclusionMesh(VRDevice&, const Rectf&) {}
