#pragma once
// [SECTION] Image effects: the chains of image filters a camera runs after opaque geometry
// and at the end of its frame. Each filter reads the frame from a source render texture and
// writes a destination; the chain threads the frame through pool temporaries ("ImageEffects
// Temp", upright, never multisampled) to its destination, each temporary going back to the
// pool as soon as the next filter has read it. Nothing runs without full non-power-of-two
// render-texture support. Main thread.
//
//   RenderTexture* target = ImageEffects::RenderEffects(camera, context, list.data(), (int)list.size());

class Camera;
class RenderTexture;
struct ImageFilter;
struct RenderTextureDesc;
struct ShaderPassContext;

namespace ImageEffects
{
    // The opaque list from and to the stack's current target; answers the camera's working
    // target.
    RenderTexture* RenderOpaqueEffects(Camera& camera, ShaderPassContext& context,
                                       const ImageFilter* filters, int filterCount);
    // The final list from the stack's current target to its destination; answers the stack's
    // final target for its last camera, else the camera's working target.
    RenderTexture* RenderEffects(Camera& camera, ShaderPassContext& context, const ImageFilter* filters, int filterCount);
    // The chain itself; null source or destination is the back buffer. No filters: a copy
    // when they differ.
    void RenderChain(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination,
                     const ImageFilter* filters, int filterCount);

    // A temporary of the descriptor's size, depth, dimension, usage and flags: one sample, no
    // depth buffer, the camera working colour format for hdr. Null when the pool refuses.
    RenderTexture* GetTempTexture(const RenderTextureDesc& desc, bool hdr);
    // A temporary of the current camera's pixel size (halved per flag).
    RenderTexture* GetTempScreenTexture(bool withDepth, bool hdr, int antiAliasing, bool halfWidth, bool halfHeight,
                                        bool asTextureArray);

    // Multisampled colour and depth surfaces of the texture (the back buffer's for null) may
    // be drawn straight into their resolved surfaces by a full-screen pass.
    void MarkMultisampled(RenderTexture* texture);
}
