#pragma once
// [SECTION] ParticleRenderer (class 26, renderer type 4): draws the particles of the legacy
// emitter on its game object. Nothing is kept between frames: flattening copies the live
// particles and the camera values into the node's data, and the node's draw builds four
// vertices a particle from that copy straight into a dynamic vertex buffer chunk (quads, no
// indices), so the emitter may change its array while the frame renders.
//
// Quads face the camera (optionally sorted), stretch along the velocity, or lie in or stand
// on the particle space's horizontal plane; a size limit keeps each within a share of the
// viewport's width at its depth, and a texture sheet may cycle over each particle's life.
// The bounds are the emitter's particle box, grown by half the largest quad's diagonal.
//
//   renderer->m_StretchParticles = ParticleRenderer::kBackwardStretch;
//   renderer->SetUVAnimation(4, 2, 1.0f);   // eight frames over one life

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/ParticleSystem/Legacy/LegacyParticles.h"
#include "Runtime/Renderers/Renderer.h"

class Camera;
class ParticleEmitter;
struct RendererUpdateJobData;
struct TransformHierarchyHandle;

// One vertex of the legacy quads (the static format of position, normal, colour, texcoord 0).
struct LegacyParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LegacyParticleVertex) == 36);

// What one node draws from: the copies and the camera values of its flattening.
struct ParticleRenderData
{
    Matrix4x4f emitterMatrix;  // the emitter's local-to-world matrix without scale
    Matrix4x4f cameraMatrix;   // world to camera
    Vector3f cameraVelocity;   // in the emitter's space for local-space emitters
    Quaternionf cameraRotation;
    float depthSizeScale;      // limit(z) = constantSizeLimit + depthSizeScale * z
    float constantSizeLimit;
    float cameraVelocityScale;
    float velocityScale;
    float lengthScale;
    int32_t mode;
    int32_t totalFrames;       // frames passed over one life: frame count times cycles
    bool worldSpace;
    int32_t particleCount;
    Particle* particles;       // job-temporary copy, freed by the node's clean-up
    int32_t frameCount;
    const Rectf* frames;       // in the node's pages, or null
};

class ParticleRenderer : public Renderer
{
    MORVA_OBJECT_CLASS(ParticleRenderer, Renderer)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 26 };
    enum RenderMode : int32_t
    {
        kCameraFacing = 0,
        kForwardStretch = 1,
        kSortedCameraFacing = 2,
        kBackwardStretch = 3,
        kHorizontal = 4,
        kVertical = 5,
        kRenderModeCount = 6,
    };

    ParticleRenderer(MemLabelIdentifier label, CreationMode mode);

    // The bounds job of renderer type 4.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int mode) override;
    // Negative sizes and cycles become 0, tile counts below 2 become 1, an unknown mode 0.
    void CheckConsistency() override;
    void Reset() override;

    // [SECTION] Texture sheet
    int GetXTiles() const { return m_XTiles; }
    int GetYTiles() const { return m_YTiles; }
    float GetCycles() const { return m_Cycles; }
    // Stores the layout and rebuilds the frames.
    void SetUVAnimation(int xTiles, int yTiles, float cycles);
    // Left to right, then top row to bottom; none for a single tile (the whole texture).
    void UpdateUVFrames();
    const dynamic_array<Rectf>& GetUVFrames() const { return m_UVFrames; }

    // [SECTION] Render nodes
    // No node (-1) without an emitter or particles.
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;
    // The node's values for a camera: matrices, velocity and the size limit.
    void FillRenderData(ParticleRenderData& data, const ParticleEmitter& emitter, const Camera& camera) const;
    // Four vertices a particle into out (4 * count of them), from data's values.
    static void GenerateParticleQuads(LegacyParticleVertex* out, const ParticleRenderData& data,
                                      const Particle* particles, int count, const Rectf* frames, int frameCount);
    // The renderer updater's job of type 4: bounds from the emitter's box.
    static void UpdateTransformInfo(RendererUpdateJobData* data, int start, const TransformHierarchyHandle* accesses,
                                    int count);
    // The box the particles cover in their own space (world or the emitter's unscaled local
    // space); false without an emitter or particles.
    bool ComputeParticleBox(AABB& box) const;

    int32_t m_StretchParticles = kCameraFacing;
    float m_LengthScale = 2.0f;
    float m_VelocityScale = 0.0f;
    float m_MaxParticleSize = 0.25f;
    float m_CameraVelocityScale = 0.0f;

protected:
    ~ParticleRenderer() override;

private:
    ParticleEmitter* GetEmitter() const;

    int32_t m_XTiles = 1;
    int32_t m_YTiles = 1;
    float m_Cycles = 1.0f;
    dynamic_array<Rectf> m_UVFrames;
};

// The emitter's update marks its renderer's bounds changed (main thread).
void MarkLegacyParticleBoundsChanged(ParticleRenderer& renderer);
