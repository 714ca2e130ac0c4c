/*
 * Turns an emitter's live particles into camera-dependent quads and keeps the renderer's bounds
 * around them. FlattenToRenderNode copies the particles, the texture frames and the camera's
 * values into a render node, so the draw callback works from that snapshot rather than from the
 * emitter. The callback fills a dynamic vertex chunk through GenerateParticleQuads, and the node's
 * cleanup callback frees the particle copy. Bounds take a separate path: the renderer updater
 * calls UpdateTransformInfo, which builds a box from the emitter's frame info and stores it in
 * local and world form. The texture frames are derived from the tile counts and must be rebuilt
 * whenever these change.
 */
#include "Runtime/ParticleSystem/Legacy/ParticleRenderer.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/Legacy/ParticleEmitter.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(ParticleRenderer, 26, &ParticleRenderer::InitializeClass, nullptr,
                              &ParticleRenderer::CleanupClass);

namespace
{
    enum
    {
        kParticleRendererVersion = 2,
        kAnimatedTextureCountVersion = 1,  // stored versions up to this one hold only the x tiles
        kLegacyParticleChannels = 0x0F,    // position, normal, colour, texture coordinate 0
    };
    // Compared with squared lengths in StretchFactor and ForwardStretchQuad, where it means a
    // length of about 0.003, and with plain lengths in BackwardStretchQuad and the vertical mode's
    // axis.
    constexpr float kStretchEpsilon = 0.00001f;
    // Half of the square root of 2: a square of side 1 reaches this far from its centre to a
    // corner, so size times this covers the quad at any rotation.
    constexpr float kHalfDiagonal = 0.70710677f;
    // Below this many bytes the sort keys stay on the stack.
    constexpr size_t kStackSortBytes = 2000;

    // The smaller, b when a is NaN (a NaN limit leaves the particle's size); a compare the
    // compiler keeps in registers, where fminf is a library call.
    inline float MinOf(float a, float b) { return a < b ? a : b; }

    // Describes the layout of LegacyParticleVertex to the device. The channel mask and the vertex
    // struct have to change together, since RenderParticles sizes the chunk by the struct and
    // declares it by this format.
    StaticVertexFormat s_LegacyParticleFormat(kLegacyParticleChannels);

    // The stored texture sheet ("UV Animation").
    struct UVAnimation
    {
        // References to the renderer's own fields, so a read through this struct lands directly in
        // them and a write takes their current values.
        int32_t& xTiles;
        int32_t& yTiles;
        float& cycles;

        static const char* GetTypeString() { return "UVAnimation"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(xTiles, "x Tile");
            transfer.Transfer(yTiles, "y Tile");
            transfer.Transfer(cycles, "cycles");
        }
    };

    // The bottom row is ignored and there is no divide by w, so this holds for affine matrices
    // only, not for a projection.
    inline Vector3f MultiplyPoint(const Matrix4x4f& m, const Vector3f& p)
    {
        return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
    }

    // Leaves out the translation column, so that a direction does not pick up the matrix's
    // position.
    inline Vector3f MultiplyDirection(const Matrix4x4f& m, const Vector3f& d)
    {
        return Vector3f(m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z,
                        m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z,
                        m.Get(2, 0) * d.x + m.Get(2, 1) * d.y + m.Get(2, 2) * d.z);
    }

    Vector3f Column(const Matrix4x4f& m, int column)
    {
        return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column));
    }

    // Applied to a point, the result does b first and then a: Product(camera, particleToWorld)
    // takes a particle to the world and then to the camera.
    Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        Matrix4x4f out = a;
        out *= b;
        return out;
    }

    // What every quad of one call shares, held by value: the vertex stores cannot alias it.
    struct QuadContext
    {
        Matrix4x4f particleToWorld;
        Matrix4x4f cameraToWorld;
        Matrix4x4f particleToCamera;
        Vector4f depthRow;  // row 2 of the world-to-camera matrix
        Vector3f right, up, normal;
        Vector3f axisRight, axisUp;  // the horizontal and vertical modes' axes
        Vector3f cameraVelocity;     // already scaled
        bool worldSpace;             // particleToWorld is the identity
        float constantSizeLimit, depthSizeScale;
        float velocityScale, lengthScale;
        float totalFrames;
        const Rectf* frames;
        int frameCount;

        // Largest quad side allowed at a view depth. Depth is negative in front of the camera and
        // depthSizeScale is zero or negative, so the limit grows with distance: with a scale of -1
        // and a constant of 0, depth -4 allows a side of 4.
        float Limit(float depth) const { return constantSizeLimit + depthSizeScale * depth; }
        Vector3f ToWorld(const Vector3f& p) const { return worldSpace ? p : MultiplyPoint(particleToWorld, p); }
        float Depth(const Vector3f& p) const
        {
            return depthRow.x * p.x + depthRow.y * p.y + depthRow.z * p.z + depthRow.w;
        }
    };

    // Picks the sheet tile from the particle's age. With 8 tiles and totalFrames 8, a particle
    // with a quarter of its energy left has t = 0.75 and shows tile 6; with totalFrames 16 the
    // same particle reaches 12, which wraps to tile 4. Without frames the quad gets the whole
    // texture.
    inline void WriteTexcoords(const QuadContext& q, const Particle& p, LegacyParticleVertex* v)
    {
        if (q.frameCount <= 0)
        {
            v[0].u = 0.0f, v[0].v = 1.0f;
            v[1].u = 1.0f, v[1].v = 1.0f;
            v[2].u = 1.0f, v[2].v = 0.0f;
            v[3].u = 0.0f, v[3].v = 0.0f;
            return;
        }
        const float ratio = p.energy / p.startEnergy;
        // A zero or invalid start energy reads as birth (a NaN ratio counts as 1).
        const float t = ratio < 0.0f ? 1.0f : 1.0f - MinOf(ratio, 1.0f);
        // The cap is the largest float below 2 to the 32nd, so the cast to an unsigned integer
        // stays in range; a negative product is sent to frame 0 for the same reason.
        const float along = MinOf(q.totalFrames * t, 4294967040.0f);
        const uint32_t frame = (along > 0.0f ? static_cast<uint32_t>(along) : 0u) % static_cast<uint32_t>(q.frameCount);
        const Rectf& r = q.frames[frame];
        v[0].u = r.x, v[0].v = r.y + r.height;
        v[1].u = r.x + r.width, v[1].v = r.y + r.height;
        v[2].u = r.x + r.width, v[2].v = r.y;
        v[3].u = r.x, v[3].v = r.y;
    }

    // Corner order is -a+b, +a+b, +a-b, -a-b, which with a to the right and b up runs clockwise
    // from the top left. WriteTexcoords assigns its coordinates by the same indices, so both
    // orders must change together.
    inline void WriteCorners(LegacyParticleVertex* v, const Vector3f& x, const Vector3f& a, const Vector3f& b)
    {
        v[0].position = x - a + b;
        v[1].position = x + a + b;
        v[2].position = x + a - b;
        v[3].position = x - a - b;
    }

    // Rotation is in radians and turns the square clockwise as seen with right to the right and up
    // upwards: at a quarter turn the a axis becomes -up and the b axis becomes right.
    void WriteTurnedSquare(LegacyParticleVertex* v, const Vector3f& x, const Vector3f& right, const Vector3f& up,
                           float h, float rotation)
    {
        const float c = cosf(rotation), s = sinf(rotation);
        WriteCorners(v, x, (right * c - up * s) * h, (up * c + right * s) * h);
    }

    // A square about X on the axes, turned by the particle's rotation (the turn kept out of
    // line: most particles have none).
    inline void WriteSquare(LegacyParticleVertex* v, const Vector3f& x, const Vector3f& right, const Vector3f& up,
                            float h, float rotation)
    {
        if (rotation == 0.0f)
            WriteCorners(v, x, right * h, up * h);
        else
            WriteTurnedSquare(v, x, right, up, h, rotation);
    }

    // The stretch factor of the stretched modes: seconds of movement the quad spans.
    inline float StretchFactor(const Vector3f& u, float velocityScale, float lengthScale, float size)
    {
        // The factor times the speed is velocityScale * speed + lengthScale * size. At speed 4,
        // size 0.5, lengthScale 2 and velocityScale 0 it is 0.25 s, a stretch of 1 unit whatever
        // the speed. A particle nearly at rest gets 0, which also keeps the division away from
        // zero.
        const float lengthSq = SqrMagnitude(u);
        return lengthSq > kStretchEpsilon ? velocityScale + lengthScale * size / sqrtf(lengthSq) : 0.0f;
    }

    // Stretches from the particle's position ahead along its velocity. Both ends are moved to
    // camera space, the quad is widened there at right angles to the line in the view plane, and
    // the corners are taken back to the world. Texture u runs from the particle to the leading
    // end.
    void ForwardStretchQuad(const QuadContext& q, const Particle& p, const Vector3f& u, LegacyParticleVertex* v)
    {
        const float j = StretchFactor(u, q.velocityScale, q.lengthScale, p.size);
        const Vector3f k = MultiplyPoint(q.particleToCamera, p.position);
        const Vector3f l = MultiplyPoint(q.particleToCamera, p.position + u * j);
        // Only x and y count, because the width must lie in the view plane. When the ends coincide
        // there, a made-up direction along x keeps the division below defined; the ends themselves
        // are not moved.
        float dx = l.x - k.x, dy = l.y - k.y;
        if (dx * dx + dy * dy < kStretchEpsilon)
            dx = 1.0f, dy = 0.0f;
        // The size limit is taken at the leading end, and s scales the perpendicular (-dy, dx) to
        // length h. For dx = 3, dy = 4 and h = 0.5, s is 0.1 and the offset is (-0.4, 0.3), which
        // is 0.5 long.
        const float h = MinOf(q.Limit(l.z), p.size) * 0.5f;
        const float s = h / sqrtf(dx * dx + dy * dy);
        v[0].position = MultiplyPoint(q.cameraToWorld, Vector3f(k.x - dy * s, k.y + dx * s, k.z));
        v[1].position = MultiplyPoint(q.cameraToWorld, Vector3f(l.x - dy * s, l.y + dx * s, l.z));
        v[2].position = MultiplyPoint(q.cameraToWorld, Vector3f(l.x + dy * s, l.y - dx * s, l.z));
        v[3].position = MultiplyPoint(q.cameraToWorld, Vector3f(k.x + dy * s, k.y - dx * s, k.z));
    }

    // Keeps the sign while pushing small values out to 0.01: 0.004 becomes 0.01 and -0.004 becomes
    // -0.01. Zero goes to the positive side.
    inline float AwayFromZero(float value) { return fabsf(value) < 0.01f ? (value < 0.0f ? -0.01f : 0.01f) : value; }

    // Stretches from the particle back against its velocity, so the head stays at the particle and
    // the tail trails it. Texture u runs from head to tail, and the size limit is taken at the
    // tail's depth.
    void BackwardStretchQuad(const QuadContext& q, const Particle& p, const Vector3f& u, LegacyParticleVertex* v)
    {
        const float j = StretchFactor(u, q.velocityScale, q.lengthScale, p.size);
        const Vector3f head = MultiplyPoint(q.particleToCamera, p.position);
        const Vector3f tail = MultiplyPoint(q.particleToCamera, p.position - u * j);
        const float h = MinOf(q.Limit(tail.z), p.size) * 0.5f;
        // In camera space the head's position is also the ray from the camera to it. Its cross
        // product with the stretch is perpendicular to both, which turns the quad's width across
        // the line of sight. Moving the components off zero keeps the ray from vanishing when the
        // particle sits at the camera.
        const Vector3f a(AwayFromZero(head.x), AwayFromZero(head.y), AwayFromZero(head.z));
        const Vector3f side = Cross(a, head - tail);
        // Without stretch, or stretched along the view ray, the width has no direction.
        const float length = sqrtf(side.x * side.x + side.y * side.y);
        // Only x and y of the side vector are used, so it is normalised by its length in the view
        // plane. A scale of 0 folds the two long edges together and the quad covers no area.
        const float scale = length > kStretchEpsilon ? h / length : 0.0f;
        const float ox = side.x * scale, oy = side.y * scale;
        v[0].position = MultiplyPoint(q.cameraToWorld, Vector3f(head.x + ox, head.y + oy, head.z));
        v[1].position = MultiplyPoint(q.cameraToWorld, Vector3f(tail.x + ox, tail.y + oy, tail.z));
        v[2].position = MultiplyPoint(q.cameraToWorld, Vector3f(tail.x - ox, tail.y - oy, tail.z));
        v[3].position = MultiplyPoint(q.cameraToWorld, Vector3f(head.x - ox, head.y - oy, head.z));
    }

    // Writes four vertices for each particle, so out must have room for 4 * count. The mode is a
    // template argument and its branch is settled at compile time, leaving no test for it inside
    // the loop. Stretch modes work in particle space and go through the camera, while the others
    // bring the centre to the world first.
    template<int kMode>
    void GenerateQuadsFor(const QuadContext& context, const Particle* particles, int count, LegacyParticleVertex* out)
    {
        const QuadContext q = context;
        for (int i = 0; i < count; ++i)
        {
            const Particle& p = particles[i];
            LegacyParticleVertex* v = out + 4 * i;
            // The camera's velocity was scaled and, for local particles, turned into the emitter's
            // space beforehand, so the two velocities can be subtracted directly.
            if constexpr (kMode == ParticleRenderer::kForwardStretch)
                ForwardStretchQuad(q, p, p.velocity - q.cameraVelocity, v);
            else if constexpr (kMode == ParticleRenderer::kBackwardStretch)
                BackwardStretchQuad(q, p, p.velocity - q.cameraVelocity, v);
            else if constexpr (kMode == ParticleRenderer::kHorizontal)
            {
                // The depth is moved away from the camera by half the quad's diagonal.
                const Vector3f x = q.ToWorld(p.position);
                const float h = MinOf(q.Limit(q.Depth(x) - p.size * kHalfDiagonal), p.size) * 0.5f;
                WriteSquare(v, x, q.axisRight, q.axisUp, h, p.rotation);
            }
            else
            {
                const Vector3f x = q.ToWorld(p.position);
                const float h = MinOf(q.Limit(q.Depth(x)), p.size) * 0.5f;
                WriteSquare(v, x, q.right, q.up, h, p.rotation);
            }
            WriteTexcoords(q, p, v);
            for (int k = 0; k < 4; ++k)
            {
                v[k].normal = q.normal;
                v[k].color = p.color;
            }
        }
    }

    // The mode is fixed per call: one loop each.
    void GenerateQuads(const QuadContext& q, int mode, const Particle* particles, int count, LegacyParticleVertex* out)
    {
        switch (mode)
        {
            case ParticleRenderer::kForwardStretch:
                GenerateQuadsFor<ParticleRenderer::kForwardStretch>(q, particles, count, out);
                break;
            case ParticleRenderer::kBackwardStretch:
                GenerateQuadsFor<ParticleRenderer::kBackwardStretch>(q, particles, count, out);
                break;
            // Both modes lay squares on axisRight and axisUp and differ only in how
            // GenerateParticleQuads sets these, so one loop serves them.
            case ParticleRenderer::kHorizontal:
            case ParticleRenderer::kVertical:
                GenerateQuadsFor<ParticleRenderer::kHorizontal>(q, particles, count, out);
                break;
            // The sorted mode also ends up here: GenerateParticleQuads orders the particles first
            // and then asks for plain camera-facing quads.
            default:
                GenerateQuadsFor<ParticleRenderer::kCameraFacing>(q, particles, count, out);
                break;
        }
    }

    // Sorting these small pairs moves a float and an index at each swap instead of a whole
    // particle.
    struct SortKey
    {
        float key;
        int index;
    };

    // The node's cleanup callback. It frees only the particle copy, with the same memory label
    // FlattenToRenderNode allocated it under; the data block and the frames came from the render
    // node buffer and are not freed here. Clearing the pointer makes a second call do nothing.
    void ReleaseParticleRenderData(RenderNode* nodes, uint32_t nodeIndex)
    {
        ParticleRenderData* data = static_cast<ParticleRenderData*>(nodes[nodeIndex].customData);
        if (data != nullptr && data->particles != nullptr)
        {
            MORVA_FREE(kMemTempJobAlloc, data->particles);
            data->particles = nullptr;
        }
    }

    // The node's draw callback. It reads only what the node carries, never the emitter or the
    // renderer. A missing device, format, buffer or chunk drops the draw without an error.
    void RenderParticles(const void*, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int)
    {
        const RenderNode& node = nodes[nodeIndex];
        const ParticleRenderData* data = static_cast<const ParticleRenderData*>(node.customData);
        GfxDevice* device = GetUncheckedGraphicsDevice();
        const VertexFormat* format = s_LegacyParticleFormat.GetVertexFormat();
        if (data == nullptr || data->particleCount <= 0 || device == nullptr || format == nullptr)
            return;
        DynamicVBO* vbo = device->GetDynamicVBO();
        const uint32_t vertexCount = 4u * static_cast<uint32_t>(data->particleCount);
        DynamicChunkHandle chunk;
        if (vbo == nullptr ||
            !vbo->AcquireChunk(sizeof(LegacyParticleVertex), vertexCount, 0, kDynamicTopologyQuads, chunk))
            return;
        // The chunk must be filled before ReleaseChunk and released before DrawChunk, since the
        // pointer is only for writing the vertices in between.
        ParticleRenderer::GenerateParticleQuads(static_cast<LegacyParticleVertex*>(chunk.vertexPointer), *data,
                                                data->particles, data->particleCount, data->frames, data->frameCount);
        vbo->ReleaseChunk(chunk, vertexCount, 0);
        device->SetWorldMatrixAndType(Matrix4x4f::identity, 0);  // the vertices are in world space
        if (node.propertySheet != nullptr)
            device->SetShaderPropertiesShared(*node.propertySheet);
        vbo->DrawChunk(chunk, channels, s_LegacyParticleFormat.GetChannelMask(),
                       format->GetVertexDeclaration(channels, nullptr, false));
    }

    // The renderer's cache from the particles' box in their own space.
    void StoreParticleBounds(const RendererUpdateJobData& data, ParticleRenderer& renderer,
                             const TransformHierarchyHandle& access, const AABB* box, bool worldSpace)
    {
        Matrix4x4f world;
        Transform::GetLocalToWorldMatrix(access, world);
        const Vector3f position = Transform::GetPosition(access);
        const Quaternionf rotation = Transform::GetRotation(access);
        // With no box both results stay zero-sized boxes at the origin, so a renderer without live
        // particles does not keep its former bounds.
        AABB local(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), worldBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        if (box != nullptr && worldSpace)
        {
            worldBox = *box;
            // The emitter's box is already in the world here, and the local one is derived by
            // undoing position and rotation. For local particles the derivation runs the other
            // way, so the box that was given is always stored as it came.
            InverseTransformAABBByPositionRotation(*box, position, rotation, local);
        }
        else if (box != nullptr)
        {
            local = *box;
            TransformAABBByPositionRotation(*box, position, rotation, worldBox);
        }
        StoreRendererTransformInfo(data, renderer, world, Transform::GetTransformType(access), local);
        // The particle space has no scale: the world box is not the local one through the matrix.
        renderer.GetTransformCache().worldAABB = worldBox;
        // The scene's array receives the same box as the renderer's cache. The slot is indexed by
        // the scene handle, so it is touched only while the renderer is in the scene.
        if (data.sceneBounds != nullptr && renderer.IsInScene())
            data.sceneBounds[renderer.GetSceneHandle()] = worldBox;
    }
}

// [SECTION] Construction and class hooks
ParticleRenderer::ParticleRenderer(MemLabelIdentifier label, CreationMode mode)
    : Renderer(label, mode, kRendererParticle), m_UVFrames(kMemParticles)
{
}

ParticleRenderer::~ParticleRenderer() = default;

void ParticleRenderer::InitializeClass()
{
    // Only the transform update is particle-specific; creating and destroying the job data is left
    // to the updater's common functions.
    GetRendererUpdater().RegisterRendererType(kRendererParticle, &UpdateTransformInfo, &RendererUpdater::CreateJobData,
                                              &RendererUpdater::CreateJobDataForRenderer,
                                              &RendererUpdater::DestroyJobData);
}

void ParticleRenderer::CleanupClass() {}

// Particles move without the transform changing, so the updater has to be told when the bounds
// need computing again. Outside the scene there is nothing to mark.
void MarkLegacyParticleBoundsChanged(ParticleRenderer& renderer)
{
    if (renderer.IsInScene())
        GetRendererUpdater().MarkChanged(renderer);
}

// [SECTION] Object overrides
void ParticleRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The frames are not part of the stored form, so they are built here from the tile counts just
    // loaded.
    UpdateUVFrames();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a test for greater than zero so that NaN fails it and becomes 0, just as a
    // negative value does; the same holds for the cycles below.
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    m_XTiles = m_XTiles < 2 ? 1 : m_XTiles;
    m_YTiles = m_YTiles < 2 ? 1 : m_YTiles;
    m_Cycles = m_Cycles > 0.0f ? m_Cycles : 0.0f;
    // No geometry is defined for other modes.
    if (m_StretchParticles < 0 || m_StretchParticles >= kRenderModeCount)
        m_StretchParticles = kCameraFacing;
}

void ParticleRenderer::Reset()
{
    Super::Reset();
    m_StretchParticles = kCameraFacing;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_CameraVelocityScale = 0.0f;
    m_XTiles = m_YTiles = 1;
    m_Cycles = 1.0f;
}

// [SECTION] Stored form
template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kParticleRendererVersion);
    // A pass that only remaps object references has nothing to do here, as none of the fields
    // below holds one.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
        transfer.Transfer(m_StretchParticles, "m_StretchParticles");
        transfer.Transfer(m_LengthScale, "m_LengthScale");
        transfer.Transfer(m_VelocityScale, "m_VelocityScale");
        transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
        UVAnimation sheet{m_XTiles, m_YTiles, m_Cycles};
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Data of version 1 or below holds a single tile count, read into the x tiles. The y
            // tiles and the cycles keep the values they already have, and the return avoids
            // looking for a sheet that was not stored.
            if (transfer.IsStoredVersionAtMost(kAnimatedTextureCountVersion))
            {
                transfer.Transfer(m_XTiles, "m_AnimatedTextureCount");
                return;
            }
        }
        transfer.Transfer(sheet, "UV Animation");
    }
}

MORVA_IMPLEMENT_TRANSFERS(ParticleRenderer)

// [SECTION] Texture sheet
void ParticleRenderer::SetUVAnimation(int xTiles, int yTiles, float cycles)
{
    m_XTiles = xTiles;
    m_YTiles = yTiles;
    m_Cycles = cycles;
    UpdateUVFrames();
}

void ParticleRenderer::UpdateUVFrames()
{
    // Corrected values are written back to the fields, and the divisions below rely on both counts
    // being at least 1.
    if (m_XTiles <= 0)
        m_XTiles = 1;
    if (m_YTiles <= 0)
        m_YTiles = 1;
    // Multiplied in 64 bits because two valid counts can overflow an int: 100000 by 100000 is
    // 10000000000.
    const int64_t tiles = static_cast<int64_t>(m_XTiles) * m_YTiles;
    // A single tile needs no frames; a sheet too large to hold gets none either.
    const bool usable = tiles > 1 && tiles <= static_cast<int64_t>(INT32_MAX / sizeof(Rectf));
    // Swapping with a new array hands the old storage back at once, even when the sheet turns out
    // unusable. The frames are then empty and the quads show the whole texture.
    dynamic_array<Rectf>(kMemParticles).swap(m_UVFrames);
    if (!usable)
        return;
    m_UVFrames.resize_without_fill(static_cast<size_t>(tiles));
    const float width = 1.0f / static_cast<float>(m_XTiles), height = 1.0f / static_cast<float>(m_YTiles);
    for (int64_t i = 0; i < tiles; ++i)
    {
        // Tiles run left to right and from the top row down, while v grows upwards, hence the
        // subtraction from 1. On a 4 by 2 sheet, tile 5 is column 1 of row 1 and gets x 0.25, y 0,
        // width 0.25 and height 0.5.
        const float column = static_cast<float>(i % m_XTiles), row = static_cast<float>(i / m_XTiles);
        m_UVFrames[static_cast<size_t>(i)] = Rectf(column * width, 1.0f - height - row * height, width, height);
    }
}

// [SECTION] Render nodes
ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    // Null without a game object or without an emitter on it; each caller in this file checks for
    // that.
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleEmitter>() : nullptr;
}

// Collects everything the draw needs from the camera, the emitter and the settings. The counts and
// the two pointers are filled in by FlattenToRenderNode, which owns the copies.
void ParticleRenderer::FillRenderData(ParticleRenderData& data, const ParticleEmitter& emitter,
                                      const Camera& camera) const
{
    Transform* emitterTransform = emitter.GetGameObject().QueryComponent<Transform>();
    const bool worldSpace = emitter.GetFrameInfo().worldSpace;
    data.emitterMatrix =
        emitterTransform != nullptr ? emitterTransform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
    data.cameraMatrix = camera.GetWorldToCameraMatrix();
    data.cameraVelocity = camera.GetVelocity();
    // Local particles have velocities in the emitter's space, so the camera's velocity is brought
    // there before the two are subtracted.
    if (!worldSpace && emitterTransform != nullptr)
        data.cameraVelocity = emitterTransform->InverseTransformDirection(data.cameraVelocity);
    Transform* cameraTransform = camera.GetGameObject().QueryComponent<Transform>();
    data.cameraRotation = cameraTransform != nullptr ? cameraTransform->GetRotation() : Quaternionf(0, 0, 0, 1);

    // The world width of the camera's pixel rectangle at the near plane.
    const Rectf pixels = camera.GetPixelRect();
    const float nearClip = camera.GetNear();
    const float middle = pixels.y + pixels.height * 0.5f;
    const Vector3f left = camera.ScreenToWorldPoint(Vector3f(pixels.x, middle, nearClip));
    const Vector3f right = camera.ScreenToWorldPoint(Vector3f(pixels.x + pixels.width, middle, nearClip));
    const float viewportWidth = sqrtf(SqrMagnitude(right - left));
    // An orthographic view is equally wide at every depth, so the limit is constant. The test on
    // the near plane also keeps the division in the other branch away from zero.
    if (camera.GetOrthographic() || nearClip <= 0.0f)
    {
        data.depthSizeScale = 0.0f;
        data.constantSizeLimit = viewportWidth * m_MaxParticleSize;
    }
    else
    {
        // The view widens in proportion to depth. With a width of 2 at near plane 0.5 and a
        // maximum size of 0.25 the scale is -1: at depth -4 the limit is 4, a quarter of the 16
        // units the view spans there.
        data.depthSizeScale = -(viewportWidth * m_MaxParticleSize) / nearClip;
        data.constantSizeLimit = 0.0f;
    }
    data.cameraVelocityScale = m_CameraVelocityScale;
    data.velocityScale = m_VelocityScale;
    data.lengthScale = m_LengthScale;
    data.mode = m_StretchParticles;
    const float frames = static_cast<float>(m_UVFrames.size()) * m_Cycles;
    // Saturates, because casting a float beyond the int range is undefined. 8 tiles at 1.5 cycles
    // give 12 frames over a lifetime.
    data.totalFrames = frames < static_cast<float>(INT32_MAX) ? static_cast<int32_t>(frames) : INT32_MAX;
    data.worldSpace = worldSpace;
}

int ParticleRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    // Checked before the base class fills the node, so an emitter without particles or a missing
    // camera returns -1 with nothing to undo.
    ParticleEmitter* emitter = GetEmitter();
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (emitter == nullptr || emitter->GetParticles().size() == 0 || camera == nullptr)
        return -1;
    if (Renderer::FlattenToRenderNode(queue, record) == -1)
        return -1;
    RenderNode* nodes = queue.GetNodes();
    const uint32_t nodeIndex = record.nodeIndex;
    const size_t frameBytes = m_UVFrames.size() * sizeof(Rectf);
    // Two lifetimes are in play: the data and the frames live in the record's node buffer, the
    // particles in a separate allocation that the cleanup callback must free. The particle copy is
    // made last and only if the others succeeded, so a single null check covers all three.
    void* memory = AllocateFromRenderNodeBuffer(*record.buffer, sizeof(ParticleRenderData));
    void* frames = frameBytes != 0 ? AllocateFromRenderNodeBuffer(*record.buffer, frameBytes) : nullptr;
    const size_t count = emitter->GetParticles().size();
    Particle* copy = memory != nullptr && (frameBytes == 0 || frames != nullptr)
                         ? static_cast<Particle*>(MORVA_MALLOC(kMemTempJobAlloc, count * sizeof(Particle)))
                         : nullptr;
    if (copy == nullptr)
    {
        // The base class has already filled the node by now, so it must be released before
        // reporting failure.
        ReleaseRenderNode(nodes, nodeIndex);
        return -1;
    }
    memcpy(copy, emitter->GetParticles().data(), count * sizeof(Particle));
    if (frames != nullptr)
        memcpy(frames, m_UVFrames.data(), frameBytes);

    ParticleRenderData* data = new (memory) ParticleRenderData();
    FillRenderData(*data, *emitter, *camera);
    data->particleCount = static_cast<int32_t>(count);
    data->particles = copy;
    data->frameCount = static_cast<int32_t>(m_UVFrames.size());
    data->frames = static_cast<const Rectf*>(frames);

    // From here the node owns the particle copy. The data pointer and the cleanup callback have to
    // be set together, or the copy would not be freed.
    RenderNode& node = nodes[nodeIndex];
    node.customData = data;
    node.draw = &RenderParticles;
    node.drawBatch = nullptr;
    node.cleanup = &ReleaseParticleRenderData;
    return static_cast<int>(nodeIndex);
}

// [SECTION] Geometry
void ParticleRenderer::GenerateParticleQuads(LegacyParticleVertex* out, const ParticleRenderData& data,
                                             const Particle* particles, int count, const Rectf* frames,
                                             int frameCount)
{
    // Fills out with 4 * count vertices in world space, working only from its arguments and no
    // renderer instance. It prepares the shared context once, then runs the loop for the mode.
    if (out == nullptr || particles == nullptr || count <= 0)
        return;
    QuadContext q{};
    q.particleToWorld = data.worldSpace ? Matrix4x4f::identity : data.emitterMatrix;
    q.worldSpace = data.worldSpace;
    q.depthRow = Vector4f(data.cameraMatrix.Get(2, 0), data.cameraMatrix.Get(2, 1), data.cameraMatrix.Get(2, 2),
                          data.cameraMatrix.Get(2, 3));
    q.cameraVelocity = data.cameraVelocity * data.cameraVelocityScale;
    q.constantSizeLimit = data.constantSizeLimit;
    q.depthSizeScale = data.depthSizeScale;
    q.velocityScale = data.velocityScale;
    q.lengthScale = data.lengthScale;
    q.totalFrames = static_cast<float>(data.totalFrames);
    q.frames = frames;
    q.frameCount = frames != nullptr ? frameCount : 0;
    // A camera matrix that cannot be inverted falls back to the identity, so the axes below are
    // still defined.
    if (!Matrix4x4f::InvertFull(data.cameraMatrix, q.cameraToWorld))
        q.cameraToWorld = Matrix4x4f::identity;
    // The columns of the camera-to-world matrix are the camera's axes in the world. As view depth
    // is negative in front, the third points back towards the viewer, and it serves as the normal
    // of each quad whatever the mode.
    q.right = Column(q.cameraToWorld, 0);
    q.up = Column(q.cameraToWorld, 1);
    q.normal = Column(q.cameraToWorld, 2);
    q.particleToCamera = data.worldSpace ? data.cameraMatrix : Product(data.cameraMatrix, q.particleToWorld);

    // The mode comes from the render data and is checked again here; an unknown one draws as
    // camera-facing.
    const int mode = data.mode >= 0 && data.mode < kRenderModeCount ? data.mode : kCameraFacing;
    if (mode == kHorizontal)
    {
        // The quads lie in the emitter's x-z plane, or in the world's when the particles are in
        // world space and the matrix is the identity.
        q.axisRight = Column(q.particleToWorld, 0);
        q.axisUp = Column(q.particleToWorld, 2);
    }
    else if (mode == kVertical)
    {
        Matrix3x3f rotation;
        QuaternionToMatrix(data.cameraRotation, rotation);
        const Vector3f forward(rotation[6], rotation[7], rotation[8]);
        // The quad stands along the space's y axis and turns about it to face the view. With up
        // (0, 1, 0) and forward (0, 0, 1) the cross product gives right as (1, 0, 0). Looking
        // straight along the up axis leaves no such direction; the zero vector then gives
        // unrotated quads no width instead of dividing by zero.
        q.axisUp = Column(q.particleToWorld, 1);
        const Vector3f side = Cross(q.axisUp, MultiplyDirection(q.particleToWorld, forward));
        const float length = sqrtf(SqrMagnitude(side));
        q.axisRight = length > kStretchEpsilon ? side / length : Vector3f(0.0f, 0.0f, 0.0f);
    }

    if (mode != kSortedCameraFacing)
    {
        GenerateQuads(q, mode, particles, count, out);
        return;
    }

    // Back to front: ascending view depth (negative in front of the camera).
    const size_t keyBytes = static_cast<size_t>(count) * sizeof(SortKey);
    // A key takes 8 bytes, so the array holds 250. The test below is strict: up to 249 particles
    // use the stack, and 250 already allocate.
    SortKey stackKeys[kStackSortBytes / sizeof(SortKey)];
    SortKey* keys = keyBytes < kStackSortBytes ? stackKeys
                                              : static_cast<SortKey*>(MORVA_MALLOC(kMemTempAlloc, keyBytes));
    Particle* sorted = static_cast<Particle*>(MORVA_MALLOC(kMemTempAlloc, static_cast<size_t>(count) * sizeof(Particle)));
    if (keys != nullptr && sorted != nullptr)
    {
        const Matrix4x4f& pc = q.particleToCamera;
        for (int i = 0; i < count; ++i)
        {
            const Vector3f& p = particles[i].position;
            // The matrix's translation is left out, as it would shift all keys equally and not
            // change their order.
            keys[i] = SortKey{pc.Get(2, 0) * p.x + pc.Get(2, 1) * p.y + pc.Get(2, 2) * p.z, i};
        }
        // Farther particles have the smaller key, so one at -10 comes before one at -2 and nearer
        // quads blend over those behind them.
        std::sort(keys, keys + count, [](const SortKey& a, const SortKey& b) { return a.key < b.key; });
        for (int i = 0; i < count; ++i)
            sorted[i] = particles[keys[i].index];
        // Sorting is optional for the result: if either scratch allocation failed, the particles
        // are drawn in their stored order rather than not at all.
        GenerateQuads(q, kCameraFacing, sorted, count, out);
    }
    else
        GenerateQuads(q, kCameraFacing, particles, count, out);
    // Scratch memory goes back in reverse order.
    if (sorted != nullptr)
        MORVA_FREE(kMemTempAlloc, sorted);
    // The keys may be the stack array, which must not reach the allocator.
    if (keys != stackKeys && keys != nullptr)
        MORVA_FREE(kMemTempAlloc, keys);
}

// [SECTION] Bounds
bool ParticleRenderer::ComputeParticleBox(AABB& box) const
{
    // Gives the box in the particles' own space, which is the world or the emitter's depending on
    // the frame info. On false the box is left untouched, and the caller passes on a null box.
    const ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr || emitter->GetParticles().size() == 0)
        return false;
    const ParticleFrameInfo& info = emitter->GetFrameInfo();
    Vector3f low = info.minBounds, high = info.maxBounds;
    // Phrased as a negated test so that NaN limits are refused along with inverted ones.
    if (!(low.x <= high.x && low.y <= high.y && low.z <= high.z))
        return false;
    if (m_StretchParticles == kBackwardStretch)
    {
        // The tails reach behind the particles (the camera's velocity is not known here).
        for (const Particle& p : emitter->GetParticles())
        {
            // Uses the same stretch factor as the geometry, so the tail point found here matches
            // the drawn one while the camera's velocity has no share in it. A factor of 0 puts the
            // tail on the particle, which the limits already cover.
            const float j = StretchFactor(p.velocity, m_VelocityScale, m_LengthScale, p.size);
            if (j == 0.0f)
                continue;
            const Vector3f tail = p.position - p.velocity * j;
            low = Vector3f(fminf(low.x, tail.x), fminf(low.y, tail.y), fminf(low.z, tail.z));
            high = Vector3f(fmaxf(high.x, tail.x), fmaxf(high.y, tail.y), fmaxf(high.z, tail.z));
        }
    }
    // The limits hold particle centres, so the box grows by the reach of a quad's corner. With
    // limits 0 and 2 on each axis and a largest size of 1, the centre is 1 and the half extent 1 +
    // 0.707.
    const float grow = info.grownMaxSize * kHalfDiagonal;
    box = AABB((low + high) * 0.5f, (high - low) * 0.5f + Vector3f(grow, grow, grow));
    return true;
}

// The updater's callback for this renderer type. It handles a run of transforms and skips those
// for which no particle renderer is found. A renderer without a usable box is still stored, with
// empty bounds.
void ParticleRenderer::UpdateTransformInfo(RendererUpdateJobData* data, int, const TransformHierarchyHandle* accesses,
                                           int count)
{
    for (int i = 0; i < count; ++i)
    {
        ParticleRenderer* renderer = static_cast<ParticleRenderer*>(FindSceneRenderer(accesses[i], kRendererParticle));
        if (renderer == nullptr)
            continue;
        AABB box;
        const bool any = renderer->ComputeParticleBox(box);
        const ParticleEmitter* emitter = renderer->GetEmitter();
        StoreParticleBounds(*data, *renderer, accesses[i], any ? &box : nullptr,
                            emitter != nullptr && emitter->GetFrameInfo().worldSpace);
    }
}
