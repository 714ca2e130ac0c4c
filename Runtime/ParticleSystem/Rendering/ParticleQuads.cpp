#include "Runtime/ParticleSystem/Rendering/ParticleQuads.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"
#include "Runtime/ParticleSystem/Rendering/ParticleStreamData.h"

namespace
{
    enum QuadVariant
    {
        kQuadBillboard,
        kQuadBillboard3D,
        kQuadFacing,
        kQuadFacing3D,
        kQuadStretched,
        kQuadFlat,  // horizontal and vertical: they differ only by the job's axes
    };

    const float kQuadDefaultUV[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    enum { kQuadTailStackBytes = 1999 };

    inline Vector3f QuadMul3(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }

    inline Vector3f QuadMulPoint(const Matrix4x4f& m, const Vector3f& p)
    {
        return QuadMul3(m, p) + Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
    }

    inline Vector3f QuadNormalize(const Vector3f& v)
    {
        const float s = SqrMagnitude(v);
        return s > 1e-5f ? v * (1.0f / sqrtf(s)) : Vector3f(0.0f, 0.0f, 0.0f);
    }

    // A 3x3 basis as its three columns.
    struct QuadBasis
    {
        Vector3f c[3];
        Vector3f operator*(const Vector3f& v) const { return c[0] * v.x + c[1] * v.y + c[2] * v.z; }
    };

    // Ry(-y) Rx(-x) Rz(-z) applied to a basis.
    QuadBasis QuadRotate3D(const QuadBasis& basis, float x, float y, float z)
    {
        const float cx = cosf(-x), sx = sinf(-x), cy = cosf(-y), sy = sinf(-y), cz = cosf(-z), sz = sinf(-z);
        // Columns of Rz, then Rx and Ry applied in turn.
        Vector3f col[3] = {Vector3f(cz, sz, 0.0f), Vector3f(-sz, cz, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)};
        for (Vector3f& v : col)
        {
            v = Vector3f(v.x, cx * v.y - sx * v.z, sx * v.y + cx * v.z);
            v = Vector3f(cy * v.x + sy * v.z, v.y, -sy * v.x + cy * v.z);
        }
        QuadBasis out;
        for (int k = 0; k < 3; ++k)
            out.c[k] = basis * col[k];
        return out;
    }

    // One particle's four corners and the two offsets its normals bend along.
    struct QuadCorners
    {
        Vector3f corner[4];
        Vector3f offset[2];
    };

    struct QuadContext
    {
        const ParticleGeometryJob* job;
        const ParticleSystemParticles* particles;
        const ParticleJobArrays* arrays;
        QuadBasis basis;       // alignment basis with the emitter scale
        Vector3f cameraPosition, cameraUp;
        Matrix4x4f cameraToWorld, worldToCameraInverse;
        Vector3f pivot;
        bool usePivot;
        // Vertex layout.
        size_t stride, tailStride;
        bool hasNormal, hasColor, hasTangent;
        uint8_t* tail;
        ParticleStreamSlots slots;
        // Texture sheet and flip.
        bool sheet, nextFrame, randomFlip;
        int tilesX;
        float flipU, flipV;
    };

    template<QuadVariant kVariant>
    void QuadCornersOf(const QuadContext& q, const Vector3f& P, const Vector3f& p, const Vector3f& v, float sx, float sy,
                       float hx, float hy, size_t i, QuadCorners& out)
    {
        const ParticleSystemParticles& ps = *q.particles;
        const ParticleGeometryJob& job = *q.job;
        const float theta = ps.rotation[2][i];
        const float c = cosf(theta), s = sinf(theta);
        const Vector3f pv = q.pivot;
        (void)p;
        if constexpr (kVariant == kQuadBillboard || kVariant == kQuadBillboard3D || kVariant == kQuadFacing ||
                      kVariant == kQuadFacing3D)
        {
            QuadBasis frame = q.basis;
            if constexpr (kVariant == kQuadFacing || kVariant == kQuadFacing3D)
            {
                const Vector3f toParticle = P - q.cameraPosition;
                const Vector3f d = SqrMagnitude(toParticle) > 1e-5f ? QuadNormalize(toParticle) : Vector3f(0.0f, 0.0f, 1.0f);
                const Vector3f across = Cross(q.cameraUp, d);
                const Vector3f r = SqrMagnitude(across) > 1e-5f ? QuadNormalize(across) : Vector3f(1.0f, 0.0f, 0.0f);
                frame.c[0] = r;
                frame.c[1] = Cross(d, r);
                frame.c[2] = d;
            }
            Vector3f X, Y, Z;
            if constexpr (kVariant == kQuadBillboard3D || kVariant == kQuadFacing3D)
            {
                const QuadBasis o = QuadRotate3D(frame, ps.rotation[0][i], ps.rotation[1][i], theta);
                X = o.c[0];
                Y = o.c[1];
                Z = o.c[2];
            }
            else
            {
                X = frame * Vector3f(c, -s, 0.0f);
                Y = frame * Vector3f(s, c, 0.0f);
                Z = frame.c[2];
            }
            const float left = pv.x * sx - hx, right = pv.x * sx + hx;
            const float top = pv.y * sy + hy, bottom = pv.y * sy - hy, lift = pv.z * sx;
            out.corner[0] = P + X * left + Y * top + Z * lift;
            out.corner[1] = P + X * right + Y * top + Z * lift;
            out.corner[2] = P + X * right + Y * bottom + Z * lift;
            out.corner[3] = P + X * left + Y * bottom + Z * lift;
            out.offset[0] = out.corner[0] - P;
            out.offset[1] = out.corner[1] - P;
        }
        else if constexpr (kVariant == kQuadFlat)
        {
            const float phi = theta + 0.7853982f;
            const float cp = cosf(phi), sp = sinf(phi);
            const Vector3f o0 = q.basis * (job.axisA * (hx * cp) + job.axisB * (hy * sp));
            const Vector3f o1 = q.basis * (job.axisB * (hy * cp) - job.axisA * (hx * sp));
            Vector3f e(0.0f, 0.0f, 0.0f);
            if (q.usePivot)
            {
                if (job.renderSettings.renderMode == kParticleRenderHorizontal)
                    e = Vector3f(pv.x * sx, pv.z * sx * c - pv.y * sy * s, pv.y * sy * c + pv.z * sx * s);
                else
                    e = Vector3f(pv.x * sx * c + pv.y * sy * s, pv.y * sy * c - pv.x * sx * s, pv.z * sx);
            }
            const Vector3f shift = q.basis * e;
            out.corner[0] = P + o0 + shift;
            out.corner[1] = P + o1 + shift;
            out.corner[2] = P - o0 + shift;
            out.corner[3] = P - o1 + shift;
            out.offset[0] = o0;
            out.offset[1] = o1;
        }
        else
        {
            const ParticleRenderSettings& settings = job.renderSettings;
            Vector3f H = QuadMulPoint(q.worldToCameraInverse, P);
            const Vector3f Vc =
                QuadMul3(job.particleToCamera, v) - job.cameraVelocity * (settings.cameraVelocityScale * job.emitterScale.x);
            const float lengthSq = SqrMagnitude(Vc);
            const float rho = lengthSq > 1e-5f ? 1.0f / sqrtf(lengthSq) : 0.0f;
            if (q.usePivot)
                H = H + Vc * (pv.y * sy * rho);
            const float stretch = settings.velocityScale + settings.lengthScale * job.emitterScale.x * sy * rho;
            Vector3f T = H - Vc * stretch;
            const float wx = H.z * T.y - H.y * T.z, wy = H.x * T.z - H.z * T.x;
            const float wLengthSq = wx * wx + wy * wy;
            const float wScale = wLengthSq > 1e-5f ? 1.0f / sqrtf(wLengthSq) : 0.0f;
            const Vector3f Wc(hx * wx * wScale, hx * wy * wScale, 0.0f);
            if (q.usePivot)
            {
                H = H + Wc * (pv.x * sx);
                T = T + Wc * (pv.x * sx);
            }
            const Vector3f W = q.basis * Wc;
            const Vector3f head = q.usePivot ? QuadMulPoint(q.cameraToWorld, H) : P;
            const Vector3f tailPoint = QuadMulPoint(q.cameraToWorld, T);
            out.corner[0] = head + W;
            out.corner[1] = tailPoint + W;
            out.corner[2] = tailPoint - W;
            out.corner[3] = head - W;
            out.offset[0] = W;
            out.offset[1] = W;
        }
    }

    // The texture-sheet cell of frame n (row counted from the top) as four corners.
    void QuadSheetCell(const ParticleGeometryJob& job, int tilesX, float f, float uv[4][2])
    {
        const float n = floorf(f);
        const float row = floorf(f / (float)tilesX);
        const float u0 = (n - (float)tilesX * row) * job.invTilesX;
        const float v0 = (1.0f - job.invTilesY) - row * job.invTilesY;
        const float cells[4][2] = {{u0, v0 + job.invTilesY},
                                   {u0 + job.invTilesX, v0 + job.invTilesY},
                                   {u0 + job.invTilesX, v0},
                                   {u0, v0}};
        memcpy(uv, cells, sizeof(cells));
    }

    template<QuadVariant kVariant>
    void WriteQuads(uint8_t* out, const QuadContext& q, size_t count)
    {
        const ParticleGeometryJob& job = *q.job;
        const ParticleSystemParticles& ps = *q.particles;
        const ParticleJobArrays& arrays = *q.arrays;
        const size_t padded = (count + 3) & ~(size_t)3;
        float uv[4][2], next[4][2];
        memcpy(uv, kQuadDefaultUV, sizeof(uv));
        memcpy(next, kQuadDefaultUV, sizeof(next));
        // The arrays once: the vertex stores could alias the arrays' own pointers otherwise.
        const float* const px = ps.position[0].data();
        const float* const py = ps.position[1].data();
        const float* const pz = ps.position[2].data();
        const float* const vx = ps.velocity[0].data();
        const float* const vy = ps.velocity[1].data();
        const float* const vz = ps.velocity[2].data();
        const float* const ax = ps.animatedVelocity[0].data();
        const float* const ay = ps.animatedVelocity[1].data();
        const float* const az = ps.animatedVelocity[2].data();
        const float* const ages = ps.agePercent.data();
        const float* const sizesX = arrays.sizeX;
        const float* const sizesY = arrays.sizeY;
        const ParticleSortKey* const sortKeys = arrays.sortKeys;
        const bool hasNormal = q.hasNormal, hasColor = q.hasColor, hasTangent = q.hasTangent;
        const size_t stride = q.stride;
        for (size_t g = 0; g < padded; ++g)
        {
            // Entries past the count repeat the last particle (the arrays are padded alike).
            const size_t slot = g < count ? g : count - 1;
            const size_t i = sortKeys != nullptr ? sortKeys[g].index : slot;
            const Vector3f p(px[i], py[i], pz[i]);
            const Vector3f v(vx[i] + ax[i], vy[i] + ay[i], vz[i] + az[i]);
            const float sx = sizesX[i], sy = sizesY[i];
            const Vector3f P = QuadMulPoint(job.particleToWorld, p);

            const float depth = job.depthPlane[0] * p.x + job.depthPlane[1] * p.y + job.depthPlane[2] * p.z + job.depthPlane[3];
            const float lo = job.minSizeConstant + job.minSizePerDepth * depth;
            const float hi = job.maxSizeConstant + job.maxSizePerDepth * depth;
            const float m = fmaxf(fmaxf(sx, sy), 1e-6f);
            float half = lo >= 0.0f ? fmaxf(m, lo) * 0.5f : 0.0f;
            if (hi >= 0.0f)
                half = fminf(half, hi * 0.5f);
            const float k = ages[i] < 100.0f ? half / m : 0.0f;
            const float hx = sx * k, hy = sy * k;

            QuadCorners corners;
            QuadCornersOf<kVariant>(q, P, p, v, sx, sy, hx, hy, i, corners);

            Vector3f normals[4];
            if (hasNormal)
            {
                const Vector3f bend0 = QuadNormalize(corners.offset[0]) * job.normalBend;
                const Vector3f bend1 = QuadNormalize(corners.offset[1]) * job.normalBend;
                normals[0] = job.baseNormal + bend0;
                normals[1] = job.baseNormal + bend1;
                normals[2] = job.baseNormal - bend0;
                normals[3] = job.baseNormal - bend1;
            }
            const Vector3f tangent = hasTangent ? QuadNormalize(corners.corner[1] - corners.corner[0]) : Vector3f(0, 0, 0);

            if (q.sheet)
            {
                const float f = arrays.frame[i] * job.frameCount;
                QuadSheetCell(job, q.tilesX, f, uv);
                if (q.nextFrame)
                    QuadSheetCell(job, q.tilesX, f + 1.0f, next);
            }
            int flip = 0;
            if (q.randomFlip)
            {
                const uint32_t seed = ps.randomSeed[i];
                const bool flipU = q.flipU > Random01FromSeed(seed + kParticleRandomFlipU);
                const bool flipV = q.flipV > Random01FromSeed(seed + kParticleRandomFlipV);
                flip = (flipU ? 1 : 0) ^ (flipV ? 3 : 0);
            }

            uint8_t* record = q.tail != nullptr ? q.tail + i * q.tailStride : nullptr;
            if (record != nullptr)
            {
                const ParticleStreamSlots& slots = q.slots;
                if (slots.Has(kParticleStreamCenter))
                    memcpy(record + slots.offset[kParticleStreamCenter], &P, 12);
                if (slots.Has(kParticleStreamVelocity) || slots.Has(kParticleStreamSpeed))
                {
                    const Vector3f worldVelocity = QuadMul3(job.particleToWorld, v);
                    if (slots.Has(kParticleStreamVelocity))
                        memcpy(record + slots.offset[kParticleStreamVelocity], &worldVelocity, 12);
                    if (slots.Has(kParticleStreamSpeed))
                    {
                        const float speed = sqrtf(SqrMagnitude(worldVelocity));
                        memcpy(record + slots.offset[kParticleStreamSpeed], &speed, 4);
                    }
                }
            }
            const ColorRGBA32 color = arrays.colors[i];
            for (int corner = 0; corner < 4; ++corner)
            {
                uint8_t* w = out;
                memcpy(w, &corners.corner[corner], 12);
                w += 12;
                if (hasNormal)
                {
                    memcpy(w, &normals[corner], 12);
                    w += 12;
                }
                if (hasColor)
                {
                    memcpy(w, &color, 4);
                    w += 4;
                }
                if (record != nullptr)
                {
                    const ParticleStreamSlots& slots = q.slots;
                    if (slots.Has(kParticleStreamTexCoord0))
                        memcpy(record + slots.offset[kParticleStreamTexCoord0], uv[corner ^ flip], 8);
                    if (slots.Has(kParticleStreamTexCoord1))
                        memcpy(record + slots.offset[kParticleStreamTexCoord1], next[corner ^ flip], 8);
                    if (slots.Has(kParticleStreamVertexIndex))
                    {
                        const float index = (float)corner;
                        memcpy(record + slots.offset[kParticleStreamVertexIndex], &index, 4);
                    }
                    memcpy(w, record, q.tailStride);
                    w += q.tailStride;
                }
                if (hasTangent)
                {
                    const float t[4] = {tangent.x, tangent.y, tangent.z, -1.0f};
                    memcpy(w, t, 16);
                }
                out += stride;
            }
        }
    }
}

void GenerateParticleSystemQuads(void* vertices, const ParticleGeometryJob& job, const UVModule& uv,
                                 const ParticleSystemParticles& particles, const ParticleJobArrays& arrays)
{
    const size_t count = particles.GetParticleCount();
    const ParticleRenderSettings& settings = job.renderSettings;
    const ParticleVertexLayout& layout = settings.layout;
    if (count == 0 || vertices == nullptr || layout.stride == 0)
        return;
    QuadVariant variant;
    switch (settings.renderMode)
    {
    case kParticleRenderBillboard:
        if (settings.renderAlignment == kParticleAlignFacing)
            variant = particles.uses3DRotation ? kQuadFacing3D : kQuadFacing;
        else
            variant = particles.uses3DRotation ? kQuadBillboard3D : kQuadBillboard;
        break;
    case kParticleRenderStretched: variant = kQuadStretched; break;
    case kParticleRenderHorizontal:
    case kParticleRenderVertical: variant = kQuadFlat; break;
    default: return;
    }

    QuadContext q;
    q.job = &job;
    q.particles = &particles;
    q.arrays = &arrays;
    // The alignment basis; the second axis takes the z scale and the third the y scale.
    const Matrix4x4f* alignment = &job.cameraToWorld;
    if (variant == kQuadBillboard || variant == kQuadBillboard3D)
    {
        if (settings.renderAlignment == kParticleAlignWorld)
            alignment = &Matrix4x4f::identity;
        else if (settings.renderAlignment == kParticleAlignLocal)
            alignment = &job.localAlignment;
    }
    const float scales[3] = {job.emitterScale.x, job.emitterScale.z, job.emitterScale.y};
    for (int k = 0; k < 3; ++k)
        q.basis.c[k] = Vector3f(alignment->Get(0, k), alignment->Get(1, k), alignment->Get(2, k)) * scales[k];
    q.cameraToWorld = job.cameraToWorld;
    if (!Matrix4x4f::InvertGeneral3D(job.cameraToWorld, q.worldToCameraInverse))
        q.worldToCameraInverse = Matrix4x4f::identity;
    q.cameraPosition = Vector3f(job.cameraToWorld.Get(0, 3), job.cameraToWorld.Get(1, 3), job.cameraToWorld.Get(2, 3));
    q.cameraUp = Vector3f(job.cameraToWorld.Get(0, 1), job.cameraToWorld.Get(1, 1), job.cameraToWorld.Get(2, 1));
    // Facing quads always honour the pivot; the others only when it or a 3D size matters.
    q.usePivot = variant == kQuadFacing || variant == kQuadFacing3D || SqrMagnitude(settings.pivot) > 1e-5f ||
                 particles.uses3DSize;
    q.pivot = q.usePivot ? settings.pivot : Vector3f(0.0f, 0.0f, 0.0f);

    q.stride = layout.stride;
    q.tailStride = layout.tailStride;
    q.hasNormal = (layout.channelMask & (1u << kShaderChannelNormal)) != 0;
    q.hasColor = (layout.channelMask & (1u << kShaderChannelColor)) != 0;
    q.hasTangent = (layout.channelMask & (1u << kShaderChannelTangent)) != 0;

    const uint32_t mask = (job.flags & kParticleFlagUVMask) >> kParticleFlagUVMaskShift;
    q.sheet = (job.flags & kParticleFlagHasFrameArray) != 0 && arrays.frame != nullptr && (mask & 1u) != 0;
    q.nextFrame = q.sheet && settings.useCustomVertexStreams && (mask & 2u) != 0;
    q.randomFlip = (job.flags & kParticleFlagRandomFlip) != 0;
    q.tilesX = (int)(job.flags & kParticleFlagTilesXMask);
    if (q.tilesX < 1)
        q.tilesX = 1;
    q.flipU = uv.flipU;
    q.flipV = uv.flipV;

    // The tail records: on the stack when small, else temporary memory.
    const size_t padded = (count + 3) & ~(size_t)3;
    const size_t tailBytes = q.tailStride * padded;
    alignas(16) uint8_t stackTail[kQuadTailStackBytes + 1];
    uint8_t* heapTail = nullptr;
    q.tail = nullptr;
    if (q.tailStride > 0)
    {
        if (tailBytes + 15 <= kQuadTailStackBytes)
            q.tail = stackTail;
        else
            q.tail = heapTail = static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemTempAlloc, tailBytes, 16));
        if (q.tail == nullptr)
            return;
        WriteParticleVertexStreams(layout.streams, q.tail, q.tailStride,
                                   variant == kQuadBillboard3D || variant == kQuadFacing3D, job, particles, arrays, count,
                                   q.slots);
    }

    uint8_t* out = static_cast<uint8_t*>(vertices);
    switch (variant)
    {
    case kQuadBillboard: WriteQuads<kQuadBillboard>(out, q, count); break;
    case kQuadBillboard3D: WriteQuads<kQuadBillboard3D>(out, q, count); break;
    case kQuadFacing: WriteQuads<kQuadFacing>(out, q, count); break;
    case kQuadFacing3D: WriteQuads<kQuadFacing3D>(out, q, count); break;
    case kQuadStretched: WriteQuads<kQuadStretched>(out, q, count); break;
    case kQuadFlat: WriteQuads<kQuadFlat>(out, q, count); break;
    }
    if (heapTail != nullptr)
        MORVA_FREE(kMemTempAlloc, heapTail);
}
