/*
 * Turns particles into quads of four vertices in a buffer supplied by the caller. The entry
 * function maps render mode and alignment to a variant, gathers per-call values in one shared
 * context, and hands that to a vertex writer. Plain billboards go to an SSE writer that handles
 * four particles at once; the rest go to a scalar writer that takes its corners from a per-variant
 * helper. For the scalar writer, a per-particle record of extra vertex data is prepared first and
 * then patched and copied into the four vertices. Both writers round the particle count up to a
 * multiple of four, so the buffer must have room for the padding quads.
 */
#include "Runtime/ParticleSystem/Rendering/ParticleQuads.h"

#include <math.h>
#include <string.h>
#include <emmintrin.h>
#include <xmmintrin.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"
#include "Runtime/ParticleSystem/Rendering/ParticleStreamData.h"

namespace
{
    // Used as a template argument, so the shape is chosen once per call and not once per particle.
    // The 3D variants read all three rotation arrays, the other billboards and facing quads just
    // rotation[2].
    enum QuadVariant
    {
        kQuadBillboard,
        kQuadBillboard3D,
        kQuadFacing,
        kQuadFacing3D,
        kQuadStretched,
        kQuadFlat,  // horizontal and vertical: they differ only by the job's axes
    };

    // Indexed by corner in the order top left, top right, bottom right, bottom left, with v = 1 at
    // the top. The flip code relies on this order: index ^ 1 mirrors u and index ^ 3 mirrors v.
    const float kQuadDefaultUV[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    enum { kQuadTailStackBytes = 1999 };

    // Leaves out the translation column, which makes it right for directions and velocities but
    // not for positions.
    inline Vector3f QuadMul3(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }

    // Assumes an affine matrix: the fourth row is not read and there is no divide by w.
    inline Vector3f QuadMulPoint(const Matrix4x4f& m, const Vector3f& p)
    {
        return QuadMul3(m, p) + Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
    }

    // The threshold applies to the squared length, so vectors shorter than about 0.003 become zero
    // instead of being divided by almost nothing. A NaN length fails the comparison and gives zero
    // too.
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
        // The angles are negated, so with x = y = 0 the first column is (cos z, -sin z, 0), the
        // same axis the 2D variants build from their single angle.
        const float cx = cosf(-x), sx = sinf(-x), cy = cosf(-y), sy = sinf(-y), cz = cosf(-z), sz = sinf(-z);
        // Columns of Rz, then Rx and Ry applied in turn.
        Vector3f col[3] = {Vector3f(cz, sz, 0.0f), Vector3f(-sz, cz, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)};
        // The order matters because rotations do not commute: the columns already hold Rz, then Rx
        // is applied, then Ry. Each assignment builds a complete new vector first, so the old y
        // and z are still there for both products.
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
        // For an unrotated billboard the order is top left, top right, bottom right, bottom left.
        // offset[0] serves corners 0 and 2 with opposite signs, offset[1] corners 1 and 3.
        Vector3f corner[4];
        Vector3f offset[2];
    };

    // Filled once per call before a writer runs. It points to the caller's job, particles and
    // arrays without owning them, so it must not outlive the call.
    struct QuadContext
    {
        const ParticleGeometryJob* job;
        const ParticleSystemParticles* particles;
        const ParticleJobArrays* arrays;
        QuadBasis basis;       // alignment basis with the emitter scale
        Vector3f cameraPosition, cameraUp;
        // worldToCameraInverse is the inverse of cameraToWorld, so multiplying by it takes a world
        // position into camera space.
        Matrix4x4f cameraToWorld, worldToCameraInverse;
        Vector3f pivot;
        // When this is false the pivot is zero, so formulas that add it without a test still hold.
        bool usePivot;
        // Vertex layout.
        size_t stride, tailStride;
        bool hasNormal, hasColor, hasTangent;
        // One record of tailStride bytes per particle, addressed by particle index and not by draw
        // order. Null when the layout has no tail.
        uint8_t* tail;
        ParticleStreamSlots slots;
        // Texture sheet and flip.
        bool sheet, nextFrame, randomFlip;
        int tilesX;
        float flipU, flipV;
    };

    // P is the centre in world space and v the velocity in particle space. sx and sy are the full
    // sizes before limiting, hx and hy the half sizes after it, so a pivot shift follows the
    // unlimited size while the edges follow the limited one.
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
            // A copy, because the facing variants replace its columns for each particle while
            // q.basis is shared by the whole loop. Those replacements carry no emitter scale.
            QuadBasis frame = q.basis;
            if constexpr (kVariant == kQuadFacing || kVariant == kQuadFacing3D)
            {
                const Vector3f toParticle = P - q.cameraPosition;
                // A particle sitting on the camera has no direction to it, so +z stands in and the
                // axes stay finite.
                const Vector3f d = SqrMagnitude(toParticle) > 1e-5f ? QuadNormalize(toParticle) : Vector3f(0.0f, 0.0f, 1.0f);
                const Vector3f across = Cross(q.cameraUp, d);
                // The cross product vanishes when the view direction runs along the camera's up
                // axis; world x is used then.
                const Vector3f r = SqrMagnitude(across) > 1e-5f ? QuadNormalize(across) : Vector3f(1.0f, 0.0f, 0.0f);
                // With the camera at the origin, up (0,1,0) and the particle at (0,0,5), d is
                // (0,0,1), r is (1,0,0) and the second axis is (0,1,0), which gives an upright
                // quad.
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
                // A positive angle turns the quad from its second axis towards its first: at a
                // quarter turn X is minus the second axis and Y is the first.
                X = frame * Vector3f(c, -s, 0.0f);
                Y = frame * Vector3f(s, c, 0.0f);
                Z = frame.c[2];
            }
            // The pivot is in units of particle size. With sx = 2, hx = 1 and pv.x = 0.5, left is
            // 0 and right is 2, so the particle's position lies on the left edge. Depth has no
            // size of its own and borrows sx.
            const float left = pv.x * sx - hx, right = pv.x * sx + hx;
            const float top = pv.y * sy + hy, bottom = pv.y * sy - hy, lift = pv.z * sx;
            out.corner[0] = P + X * left + Y * top + Z * lift;
            out.corner[1] = P + X * right + Y * top + Z * lift;
            out.corner[2] = P + X * right + Y * bottom + Z * lift;
            out.corner[3] = P + X * left + Y * bottom + Z * lift;
            // Measured from the particle's position and not from the quad's middle, so a pivot
            // also changes the directions in which the normals bend.
            out.offset[0] = out.corner[0] - P;
            out.offset[1] = out.corner[1] - P;
        }
        else if constexpr (kVariant == kQuadFlat)
        {
            // The added eighth of a turn makes o0 and o1 point at corners instead of edge middles.
            // At theta = 0 both factors are about 0.7071, so o0 is 0.7071 * (hx * axisA + hy *
            // axisB) and o1 is 0.7071 * (hy * axisB - hx * axisA).
            const float phi = theta + 0.7853982f;
            const float cp = cosf(phi), sp = sinf(phi);
            const Vector3f o0 = q.basis * (job.axisA * (hx * cp) + job.axisB * (hy * sp));
            const Vector3f o1 = q.basis * (job.axisB * (hy * cp) - job.axisA * (hx * sp));
            Vector3f e(0.0f, 0.0f, 0.0f);
            if (q.usePivot)
            {
                // The pivot has to turn with the quad. Horizontal quads turn its z and y parts
                // within the second and third basis axes and keep x; vertical quads turn x and y
                // within the first two and keep z.
                if (job.renderSettings.renderMode == kParticleRenderHorizontal)
                    e = Vector3f(pv.x * sx, pv.z * sx * c - pv.y * sy * s, pv.y * sy * c + pv.z * sx * s);
                else
                    e = Vector3f(pv.x * sx * c + pv.y * sy * s, pv.y * sy * c - pv.x * sx * s, pv.z * sx);
            }
            // Moves the four corners together but is left out of the offsets, so here the pivot
            // does not affect the normals.
            const Vector3f shift = q.basis * e;
            out.corner[0] = P + o0 + shift;
            out.corner[1] = P + o1 + shift;
            out.corner[2] = P - o0 + shift;
            out.corner[3] = P - o1 + shift;
            // Corners 2 and 3 are the negated offsets, so these two describe the whole quad.
            out.offset[0] = o0;
            out.offset[1] = o1;
        }
        else
        {
            const ParticleRenderSettings& settings = job.renderSettings;
            // The streak is built in camera space, where the eye is at the origin. H is the head
            // at the particle, T the tail behind it.
            Vector3f H = QuadMulPoint(q.worldToCameraInverse, P);
            // The velocity relative to a scaled part of the camera's motion, so a moving camera
            // can stretch particles that stand still.
            const Vector3f Vc =
                QuadMul3(job.particleToCamera, v) - job.cameraVelocity * (settings.cameraVelocityScale * job.emitterScale.x);
            const float lengthSq = SqrMagnitude(Vc);
            // Zero for a particle that hardly moves, which switches off both the length term and
            // the pivot shift along the streak.
            const float rho = lengthSq > 1e-5f ? 1.0f / sqrtf(lengthSq) : 0.0f;
            if (q.usePivot)
                H = H + Vc * (pv.y * sy * rho);
            // As Vc * rho has unit length, the streak is speed * velocityScale plus lengthScale *
            // emitterScale.x * sy long. With speed 4, velocityScale 0.5, lengthScale 2 and the
            // rest 1, rho is 0.25, stretch is 1 and the tail lies 4 units back: 2 from speed and 2
            // from length.
            const float stretch = settings.velocityScale + settings.lengthScale * job.emitterScale.x * sy * rho;
            Vector3f T = H - Vc * stretch;
            // The x and y of T cross H, the normal of the plane through the eye, head and tail, so
            // the width runs across the streak as seen on screen. Dropping z keeps the width
            // parallel to the view plane.
            const float wx = H.z * T.y - H.y * T.z, wy = H.x * T.z - H.z * T.x;
            const float wLengthSq = wx * wx + wy * wy;
            // A streak pointing straight at the eye has no sideways direction; its width becomes
            // zero and the quad collapses to a line.
            const float wScale = wLengthSq > 1e-5f ? 1.0f / sqrtf(wLengthSq) : 0.0f;
            const Vector3f Wc(hx * wx * wScale, hx * wy * wScale, 0.0f);
            if (q.usePivot)
            {
                H = H + Wc * (pv.x * sx);
                T = T + Wc * (pv.x * sx);
            }
            const Vector3f W = q.basis * Wc;
            // Without a pivot the head is P itself, which avoids the rounding of a trip into
            // camera space and back.
            const Vector3f head = q.usePivot ? QuadMulPoint(q.cameraToWorld, H) : P;
            const Vector3f tailPoint = QuadMulPoint(q.cameraToWorld, T);
            out.corner[0] = head + W;
            out.corner[1] = tailPoint + W;
            out.corner[2] = tailPoint - W;
            out.corner[3] = head - W;
            // Corners 0 and 1 lie on the same side of the streak, so both offsets are the same and
            // the normals bend across the width, not along the length.
            out.offset[0] = W;
            out.offset[1] = W;
        }
    }

    // The texture-sheet cell of frame n (row counted from the top) as four corners.
    void QuadSheetCell(const ParticleGeometryJob& job, int tilesX, float f, float uv[4][2])
    {
        // With 4 by 4 tiles and f = 6.5, n is 6 and row is 1, so u0 is (6 - 4) * 0.25 = 0.5 and v0
        // is 0.75 - 0.25 = 0.5. Rows are subtracted because v grows upwards.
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

    // Four particles at a time for the common case: a camera-, world- or locally aligned
    // billboard with a 2D rotation, no texture sheet or flip, and the default vertex of
    // position, normal, colour and TexCoord0 (36 bytes). The arithmetic is the scalar
    // writer's, lane by lane, except the sines and cosines.
    constexpr size_t kQuadPlainStride = 36;
    // Past this angle the four-lane reduction loses digits; such lanes use the library.
    constexpr float kQuadSinCosLaneLimit = 8192.0f;

    // The four-lane writer emits a fixed record of 12 + 12 + 4 + 8 bytes. Whatever would change
    // its size or contents has to be refused here so that WriteQuads takes the call.
    bool IsPlainBillboardLayout(const ParticleVertexLayout& layout, bool hasNormal, bool hasColor, bool hasTangent)
    {
        if (layout.stride != kQuadPlainStride || layout.tailStride != 8 || !hasNormal || !hasColor || hasTangent)
            return false;
        int tailStreams = 0;
        for (int e = 0; e < ParticleSystemRenderer::kMaxVertexStreams && layout.streams[e] != kParticleStreamListEnd; ++e)
        {
            // Entries with no width add nothing to the vertex, so they do not rule out the fast
            // path.
            const uint8_t stream = layout.streams[e];
            if (stream >= kParticleStreamListEnd || GetParticleTailStreamWidth(stream) == 0)
                continue;
            if (stream != kParticleStreamTexCoord0)
                return false;
            ++tailStreams;
        }
        // Exactly one: a stream listed twice, or an 8-byte tail with no TexCoord0 in it, does not
        // match the fixed record.
        return tailStreams == 1;
    }

    // Lanes past the four-lane range (and NaNs) from the library.
    [[gnu::noinline]] void QuadSinCosFar(__m128 angle, __m128& sine, __m128& cosine)
    {
        alignas(16) float a[4], sv[4], cv[4];
        _mm_store_ps(a, angle);
        _mm_store_ps(sv, sine);
        _mm_store_ps(cv, cosine);
        for (int lane = 0; lane < 4; ++lane)
        {
            // Written as a negated less-than so that a NaN angle, for which every ordered
            // comparison is false, also goes to the library.
            if (!(fabsf(a[lane]) < kQuadSinCosLaneLimit))
            {
                sv[lane] = sinf(a[lane]);
                cv[lane] = cosf(a[lane]);
            }
        }
        sine = _mm_load_ps(sv);
        cosine = _mm_load_ps(cv);
    }

    // Sine and cosine of four angles: octant reduction in three parts of pi/4 and the
    // minimax polynomials on [-pi/4, pi/4]; a few ulp from the library within the limit.
    inline void QuadSinCos4(__m128 angle, __m128& sine, __m128& cosine)
    {
        const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32((int)0x80000000u));
        // Works on the absolute value; the sign goes back into the sine at the end, and the cosine
        // does not need it.
        __m128 x = _mm_andnot_ps(signMask, angle);
        // The factor is 4 / pi, so the truncated product counts the whole eighths of a turn.
        __m128i octant = _mm_cvttps_epi32(_mm_mul_ps(x, _mm_set1_ps(1.27323954473516f)));
        // Rounds odd octants up to the next even one, which leaves a remainder within pi/4 of
        // zero, where the polynomials hold. For an angle of 2.0 the product is 2.55, the octant 2
        // and the remainder about 0.429.
        octant = _mm_and_si128(_mm_add_epi32(octant, _mm_set1_epi32(1)), _mm_set1_epi32(~1));
        const __m128 y = _mm_cvtepi32_ps(octant);
        // Moves octant bit 2 up to bit 31, the float's sign bit: the sine changes sign in octants
        // 4 and 6.
        const __m128 sinFlip = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(octant, _mm_set1_epi32(4)), 29));
        // The cosine changes sign in octants 2 and 4, where octant - 2 has bit 2 clear. For octant
        // 0 the subtraction gives -2, which has that bit set, so there is no flip.
        const __m128 cosFlip = _mm_castsi128_ps(
            _mm_slli_epi32(_mm_andnot_si128(_mm_sub_epi32(octant, _mm_set1_epi32(2)), _mm_set1_epi32(4)), 29));
        // In octants 2 and 6 the angle is a quarter turn off, so sine and cosine trade
        // polynomials. For 2.0 the sine becomes cos(0.429) = 0.909 and the cosine becomes
        // -sin(0.429) = -0.416.
        const __m128 sinePoly = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(octant, _mm_set1_epi32(2)), _mm_setzero_si128()));
        // The first part of pi/4 has so few significant bits that its product with y is exact
        // within the lane limit. Subtracting it first and the small parts afterwards keeps digits
        // that one subtraction would lose, so the order must stay.
        x = _mm_sub_ps(x, _mm_mul_ps(y, _mm_set1_ps(0.78515625f)));
        x = _mm_sub_ps(x, _mm_mul_ps(y, _mm_set1_ps(2.4187564849853515625e-4f)));
        x = _mm_sub_ps(x, _mm_mul_ps(y, _mm_set1_ps(3.77489497744594108e-8f)));
        const __m128 z = _mm_mul_ps(x, x);
        __m128 c = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(2.443315711809948e-5f), z), _mm_set1_ps(-1.388731625493765e-3f));
        c = _mm_add_ps(_mm_mul_ps(c, z), _mm_set1_ps(4.166664568298827e-2f));
        c = _mm_mul_ps(_mm_mul_ps(c, z), z);
        // Ends the cosine as 1 - z/2 plus the higher terms, adding the largest value last.
        c = _mm_add_ps(_mm_sub_ps(c, _mm_mul_ps(z, _mm_set1_ps(0.5f))), _mm_set1_ps(1.0f));
        __m128 s = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(-1.9515295891e-4f), z), _mm_set1_ps(8.3321608736e-3f));
        s = _mm_add_ps(_mm_mul_ps(s, z), _mm_set1_ps(-1.6666654611e-1f));
        s = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(s, z), x), x);
        const __m128 sinValue = _mm_or_ps(_mm_and_ps(sinePoly, s), _mm_andnot_ps(sinePoly, c));
        const __m128 cosValue = _mm_or_ps(_mm_and_ps(sinePoly, c), _mm_andnot_ps(sinePoly, s));
        sine = _mm_xor_ps(sinValue, _mm_xor_ps(_mm_and_ps(angle, signMask), sinFlip));
        cosine = _mm_xor_ps(cosValue, cosFlip);
        // "Not less than" is also true for NaN. The values computed so far for such lanes are
        // thrown away and replaced.
        const __m128 far = _mm_cmpnlt_ps(_mm_andnot_ps(signMask, angle), _mm_set1_ps(kQuadSinCosLaneLimit));
        if (_mm_movemask_ps(far) != 0)
            QuadSinCosFar(angle, sine, cosine);
    }

    // Four vectors stored by component: lane j of x, y and z together is the vector of particle j
    // in the group.
    struct QuadLanes3
    {
        __m128 x, y, z;
    };

    inline __m128 QuadMadd(__m128 a, __m128 b, __m128 c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }

    // A basis column in every lane.
    struct QuadLaneColumns
    {
        __m128 c[3][3];  // column, axis
    };

    // The basis times (a, b, 0) for four lanes.
    inline QuadLanes3 QuadBasisTimes(const QuadLaneColumns& basis, __m128 a, __m128 b)
    {
        QuadLanes3 r;
        r.x = QuadMadd(basis.c[0][0], a, _mm_mul_ps(basis.c[1][0], b));
        r.y = QuadMadd(basis.c[0][1], a, _mm_mul_ps(basis.c[1][1], b));
        r.z = QuadMadd(basis.c[0][2], a, _mm_mul_ps(basis.c[1][2], b));
        return r;
    }

    // P + X * a + Y * b + Z * c, added left to right.
    inline QuadLanes3 QuadCorner4(const QuadLanes3& P, const QuadLanes3& X, const QuadLanes3& Y, const QuadLanes3& Z,
                                  __m128 a, __m128 b, __m128 c)
    {
        // Float sums depend on their order, and this is the order in which the scalar P + X * left
        // + Y * top + Z * lift is evaluated.
        QuadLanes3 r;
        r.x = _mm_add_ps(_mm_add_ps(_mm_add_ps(P.x, _mm_mul_ps(X.x, a)), _mm_mul_ps(Y.x, b)), _mm_mul_ps(Z.x, c));
        r.y = _mm_add_ps(_mm_add_ps(_mm_add_ps(P.y, _mm_mul_ps(X.y, a)), _mm_mul_ps(Y.y, b)), _mm_mul_ps(Z.y, c));
        r.z = _mm_add_ps(_mm_add_ps(_mm_add_ps(P.z, _mm_mul_ps(X.z, a)), _mm_mul_ps(Y.z, b)), _mm_mul_ps(Z.z, c));
        return r;
    }

    // The unit offset scaled by the bend; zero for offsets too short to point anywhere.
    inline QuadLanes3 QuadBend4(const QuadLanes3& offset, __m128 bend)
    {
        const __m128 lengthSq =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(offset.x, offset.x), _mm_mul_ps(offset.y, offset.y)), _mm_mul_ps(offset.z, offset.z));
        // The same cut-off on the squared length as QuadNormalize, so both writers drop the same
        // short offsets.
        const __m128 keep = _mm_cmpgt_ps(lengthSq, _mm_set1_ps(1e-5f));
        // A zero length gives infinity in the division; the mask turns that into zero.
        const __m128 inv = _mm_and_ps(keep, _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(lengthSq)));
        QuadLanes3 r;
        // The second mask is needed when the offset itself is NaN or infinite: multiplied by the
        // zeroed inverse it would still give NaN, whereas the scalar code returns a zero vector
        // for a NaN length.
        r.x = _mm_mul_ps(_mm_and_ps(keep, _mm_mul_ps(offset.x, inv)), bend);
        r.y = _mm_mul_ps(_mm_and_ps(keep, _mm_mul_ps(offset.y, inv)), bend);
        r.z = _mm_mul_ps(_mm_and_ps(keep, _mm_mul_ps(offset.z, inv)), bend);
        return r;
    }

    // With contiguous set, the four indices must be consecutive, since just index[0] is used. The
    // load is unaligned because a group may start anywhere relative to a 16-byte boundary.
    inline __m128 QuadLoad4(const float* values, const size_t* index, bool contiguous)
    {
        if (contiguous)
            return _mm_loadu_ps(values + index[0]);
        return _mm_setr_ps(values[index[0]], values[index[1]], values[index[2]], values[index[3]]);
    }

    // kPivot removes the pivot arithmetic at compile time. count must not be zero, as count - 1 is
    // the fallback index, and out must hold the padded number of quads: for 5 particles that is 8
    // quads, or 1152 bytes.
    template<bool kPivot>
    void WritePlainBillboards4(uint8_t* out, const QuadContext& q, size_t count)
    {
        const ParticleGeometryJob& job = *q.job;
        const ParticleSystemParticles& ps = *q.particles;
        const ParticleJobArrays& arrays = *q.arrays;
        const size_t padded = (count + 3) & ~(size_t)3;
        const float* const px = ps.position[0].data();
        const float* const py = ps.position[1].data();
        const float* const pz = ps.position[2].data();
        const float* const rotations = ps.rotation[2].data();
        const float* const ages = ps.agePercent.data();
        const float* const sizesX = arrays.sizeX;
        const float* const sizesY = arrays.sizeY;
        // Colours are handled as whole 32-bit values, since they are just moved and not computed
        // with.
        const uint32_t* const colors = reinterpret_cast<const uint32_t*>(arrays.colors);
        const ParticleSortKey* const sortKeys = arrays.sortKeys;
        const Matrix4x4f& m = job.particleToWorld;
        // Every constant splatted once; inside the loop they are memory operands.
        QuadLaneColumns basis;
        for (int column = 0; column < 3; ++column)
            for (int axis = 0; axis < 3; ++axis)
                basis.c[column][axis] = _mm_set1_ps(q.basis.c[column][axis]);
        __m128 toWorld[3][4];
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                toWorld[row][column] = _mm_set1_ps(m.Get(row, column));
        __m128 depthPlane[4];
        for (int k = 0; k < 4; ++k)
            depthPlane[k] = _mm_set1_ps(job.depthPlane[k]);
        const __m128 minPerDepth = _mm_set1_ps(job.minSizePerDepth), minConstant = _mm_set1_ps(job.minSizeConstant);
        const __m128 maxPerDepth = _mm_set1_ps(job.maxSizePerDepth), maxConstant = _mm_set1_ps(job.maxSizeConstant);
        const __m128 pivot[3] = {_mm_set1_ps(q.pivot.x), _mm_set1_ps(q.pivot.y), _mm_set1_ps(q.pivot.z)};
        const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
        // Turning a billboard in its own plane leaves the third axis alone, so this one is the
        // same for all particles.
        const QuadLanes3 Z = {basis.c[2][0], basis.c[2][1], basis.c[2][2]};
        const QuadLanes3 baseNormal = {_mm_set1_ps(job.baseNormal.x), _mm_set1_ps(job.baseNormal.y),
                                       _mm_set1_ps(job.baseNormal.z)};
        const __m128 bend = _mm_set1_ps(job.normalBend);
        for (size_t g = 0; g < padded; g += 4)
        {
            size_t index[4];
            for (size_t lane = 0; lane < 4; ++lane)
            {
                // With 5 particles the second group uses slot 4 in all four lanes, so no lane
                // reads past the particles when there are no sort keys.
                const size_t slot = g + lane < count ? g + lane : count - 1;
                // Sort keys are read up to the padded count, so that array needs entries for the
                // padding too.
                index[lane] = sortKeys != nullptr ? sortKeys[g + lane].index : slot;
            }
            // The last partial group repeats an index, so it has to gather its values even when
            // unsorted.
            const bool contiguous = sortKeys == nullptr && g + 4 <= count;
            const __m128 x = QuadLoad4(px, index, contiguous);
            const __m128 y = QuadLoad4(py, index, contiguous);
            const __m128 z = QuadLoad4(pz, index, contiguous);
            const __m128 sx = QuadLoad4(sizesX, index, contiguous);
            const __m128 sy = QuadLoad4(sizesY, index, contiguous);
            const __m128 age = QuadLoad4(ages, index, contiguous);
            __m128 sine, cosine;
            QuadSinCos4(QuadLoad4(rotations, index, contiguous), sine, cosine);
            // The float register is just a carrier here. Loads, shuffles and stores keep the bits,
            // but arithmetic on this value would damage the colours.
            const __m128 color = contiguous ? _mm_loadu_ps(reinterpret_cast<const float*>(colors + g))
                                            : _mm_castsi128_ps(_mm_setr_epi32((int)colors[index[0]], (int)colors[index[1]],
                                                                              (int)colors[index[2]], (int)colors[index[3]]));

            QuadLanes3 P;
            P.x = _mm_add_ps(QuadMadd(toWorld[0][2], z, QuadMadd(toWorld[0][1], y, _mm_mul_ps(toWorld[0][0], x))),
                             toWorld[0][3]);
            P.y = _mm_add_ps(QuadMadd(toWorld[1][2], z, QuadMadd(toWorld[1][1], y, _mm_mul_ps(toWorld[1][0], x))),
                             toWorld[1][3]);
            P.z = _mm_add_ps(QuadMadd(toWorld[2][2], z, QuadMadd(toWorld[2][1], y, _mm_mul_ps(toWorld[2][0], x))),
                             toWorld[2][3]);

            // Size limits by view depth, as the scalar writer.
            const __m128 depth = _mm_add_ps(
                QuadMadd(depthPlane[2], z,
                         QuadMadd(depthPlane[1], y, _mm_mul_ps(depthPlane[0], x))),
                depthPlane[3]);
            const __m128 lo = QuadMadd(minPerDepth, depth, minConstant);
            const __m128 hi = QuadMadd(maxPerDepth, depth, maxConstant);
            // The floor of 1e-6 keeps the later division by the largest size finite for particles
            // of zero size.
            const __m128 largest = _mm_max_ps(_mm_max_ps(sx, sy), _mm_set1_ps(1e-6f));
            // The comparison mask zeroes the half size where the lower limit is negative.
            __m128 halfSize = _mm_and_ps(_mm_cmpge_ps(lo, zero), _mm_mul_ps(_mm_max_ps(largest, lo), half));
            const __m128 capped = _mm_min_ps(halfSize, _mm_mul_ps(hi, half));
            const __m128 hasCap = _mm_cmpge_ps(hi, zero);
            // Picks the capped value just in lanes where the upper limit is not negative; a
            // negative one means no cap.
            halfSize = _mm_or_ps(_mm_and_ps(hasCap, capped), _mm_andnot_ps(hasCap, halfSize));
            // Lanes at or past 100 percent of their age get a factor of zero. Their quads shrink
            // to a point but keep their place, so the vertex count does not depend on who has
            // expired.
            const __m128 k = _mm_and_ps(_mm_cmplt_ps(age, _mm_set1_ps(100.0f)), _mm_div_ps(halfSize, largest));
            const __m128 hx = _mm_mul_ps(sx, k), hy = _mm_mul_ps(sy, k);

            // Flipping the sign bit negates the sine, giving the factors (cos, -sin) for X, while
            // Y uses (sin, cos).
            const QuadLanes3 X = QuadBasisTimes(basis, cosine, _mm_xor_ps(sine, _mm_set1_ps(-0.0f)));
            const QuadLanes3 Y = QuadBasisTimes(basis, sine, cosine);
            QuadLanes3 corners[4];
            if constexpr (kPivot)
            {
                const __m128 pivotX = _mm_mul_ps(pivot[0], sx), pivotY = _mm_mul_ps(pivot[1], sy);
                const __m128 left = _mm_sub_ps(pivotX, hx), right = _mm_add_ps(pivotX, hx);
                const __m128 top = _mm_add_ps(pivotY, hy), bottom = _mm_sub_ps(pivotY, hy);
                const __m128 lift = _mm_mul_ps(pivot[2], sx);
                corners[0] = QuadCorner4(P, X, Y, Z, left, top, lift);
                corners[1] = QuadCorner4(P, X, Y, Z, right, top, lift);
                corners[2] = QuadCorner4(P, X, Y, Z, right, bottom, lift);
                corners[3] = QuadCorner4(P, X, Y, Z, left, bottom, lift);
            }
            else
            {
                // Without a pivot the offsets are +-hx and +-hy: the same sums, shared.
                const QuadLanes3 across = {_mm_mul_ps(X.x, hx), _mm_mul_ps(X.y, hx), _mm_mul_ps(X.z, hx)};
                const QuadLanes3 up = {_mm_mul_ps(Y.x, hy), _mm_mul_ps(Y.y, hy), _mm_mul_ps(Y.z, hy)};
                const QuadLanes3 leftEdge = {_mm_sub_ps(P.x, across.x), _mm_sub_ps(P.y, across.y), _mm_sub_ps(P.z, across.z)};
                const QuadLanes3 rightEdge = {_mm_add_ps(P.x, across.x), _mm_add_ps(P.y, across.y), _mm_add_ps(P.z, across.z)};
                corners[0] = {_mm_add_ps(leftEdge.x, up.x), _mm_add_ps(leftEdge.y, up.y), _mm_add_ps(leftEdge.z, up.z)};
                corners[1] = {_mm_add_ps(rightEdge.x, up.x), _mm_add_ps(rightEdge.y, up.y), _mm_add_ps(rightEdge.z, up.z)};
                corners[2] = {_mm_sub_ps(rightEdge.x, up.x), _mm_sub_ps(rightEdge.y, up.y), _mm_sub_ps(rightEdge.z, up.z)};
                corners[3] = {_mm_sub_ps(leftEdge.x, up.x), _mm_sub_ps(leftEdge.y, up.y), _mm_sub_ps(leftEdge.z, up.z)};
            }
            // Subtracting P from the finished corner, instead of reusing the offset already known,
            // repeats the scalar writer's rounding.
            const QuadLanes3 offset0 = {_mm_sub_ps(corners[0].x, P.x), _mm_sub_ps(corners[0].y, P.y),
                                        _mm_sub_ps(corners[0].z, P.z)};
            const QuadLanes3 offset1 = {_mm_sub_ps(corners[1].x, P.x), _mm_sub_ps(corners[1].y, P.y),
                                        _mm_sub_ps(corners[1].z, P.z)};
            // Two bends are enough for four normals, because corners 2 and 3 use those of corners
            // 0 and 1 negated.
            const QuadLanes3 bend0 = QuadBend4(offset0, bend), bend1 = QuadBend4(offset1, bend);
            QuadLanes3 normals[4];
            normals[0] = {_mm_add_ps(baseNormal.x, bend0.x), _mm_add_ps(baseNormal.y, bend0.y), _mm_add_ps(baseNormal.z, bend0.z)};
            normals[1] = {_mm_add_ps(baseNormal.x, bend1.x), _mm_add_ps(baseNormal.y, bend1.y), _mm_add_ps(baseNormal.z, bend1.z)};
            normals[2] = {_mm_sub_ps(baseNormal.x, bend0.x), _mm_sub_ps(baseNormal.y, bend0.y), _mm_sub_ps(baseNormal.z, bend0.z)};
            normals[3] = {_mm_sub_ps(baseNormal.x, bend1.x), _mm_sub_ps(baseNormal.y, bend1.y), _mm_sub_ps(baseNormal.z, bend1.z)};

            // Lane j's corner k is vertex 4j + k: two transposed rows and the last float, stored
            // as soon as each corner is transposed so the rows stay in registers.
            uint8_t* const group = out + g * kParticleVerticesPerQuad * kQuadPlainStride;
            for (int corner = 0; corner < 4; ++corner)
            {
                __m128 a0 = corners[corner].x, a1 = corners[corner].y, a2 = corners[corner].z, a3 = normals[corner].x;
                __m128 b0 = normals[corner].y, b1 = normals[corner].z, b2 = color, b3 = _mm_set1_ps(kQuadDefaultUV[corner][0]);
                // Before this, a register holds one component for four particles; afterwards a0
                // and b0 hold floats 0 to 3 and 4 to 7 of particle 0's vertex, a1 and b1 those of
                // particle 1, and so on.
                _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
                _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
                const __m128 v = _mm_set_ss(kQuadDefaultUV[corner][1]);
                float* const w = reinterpret_cast<float*>(group + (size_t)corner * kQuadPlainStride);
                // The distance from a corner of one particle to the same corner of the next: 4
                // vertices of 9 floats, so 36.
                constexpr size_t kLaneFloats = kParticleVerticesPerQuad * kQuadPlainStride / sizeof(float);
                _mm_storeu_ps(w, a0);
                _mm_storeu_ps(w + 4, b0);
                // The ninth float is stored alone. A four-float store would run into the next
                // vertex and, at the last one, past the end of the buffer.
                _mm_store_ss(w + 8, v);
                _mm_storeu_ps(w + kLaneFloats, a1);
                _mm_storeu_ps(w + kLaneFloats + 4, b1);
                _mm_store_ss(w + kLaneFloats + 8, v);
                _mm_storeu_ps(w + 2 * kLaneFloats, a2);
                _mm_storeu_ps(w + 2 * kLaneFloats + 4, b2);
                _mm_store_ss(w + 2 * kLaneFloats + 8, v);
                _mm_storeu_ps(w + 3 * kLaneFloats, a3);
                _mm_storeu_ps(w + 3 * kLaneFloats + 4, b3);
                _mm_store_ss(w + 3 * kLaneFloats + 8, v);
            }
        }
    }

    // The general writer, for any variant and layout. Its sizing, corner and normal formulas are
    // mirrored in WritePlainBillboards4, so a change to one needs the same change in the other.
    // count must not be zero.
    template<QuadVariant kVariant>
    void WriteQuads(uint8_t* out, const QuadContext& q, size_t count)
    {
        const ParticleGeometryJob& job = *q.job;
        const ParticleSystemParticles& ps = *q.particles;
        const ParticleJobArrays& arrays = *q.arrays;
        const size_t padded = (count + 3) & ~(size_t)3;
        // Both start as the full texture and stay that way without a sheet. With a sheet but no
        // next frame, just uv is rewritten per particle.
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
            // Draw order comes from the keys; everything below is looked up by the particle index
            // i, while out just moves forward.
            const size_t i = sortKeys != nullptr ? sortKeys[g].index : slot;
            const Vector3f p(px[i], py[i], pz[i]);
            // The velocity streams and the stretched shape use the simulated and animated parts
            // together.
            const Vector3f v(vx[i] + ax[i], vy[i] + ay[i], vz[i] + az[i]);
            const float sx = sizesX[i], sy = sizesY[i];
            const Vector3f P = QuadMulPoint(job.particleToWorld, p);

            const float depth = job.depthPlane[0] * p.x + job.depthPlane[1] * p.y + job.depthPlane[2] * p.z + job.depthPlane[3];
            // Both limits are straight lines in view depth. They are full sizes, which is why they
            // are halved before being compared with half.
            const float lo = job.minSizeConstant + job.minSizePerDepth * depth;
            const float hi = job.maxSizeConstant + job.maxSizePerDepth * depth;
            const float m = fmaxf(fmaxf(sx, sy), 1e-6f);
            // A negative lower limit means size zero, not "no limit"; for the upper limit a
            // negative value does mean that no cap applies.
            float half = lo >= 0.0f ? fmaxf(m, lo) * 0.5f : 0.0f;
            if (hi >= 0.0f)
                half = fminf(half, hi * 0.5f);
            // One factor for both axes keeps the aspect ratio. With sx = 2, sy = 1, lo = 0.5 and
            // hi = 1, half is capped at 0.5 and k is 0.25, so hx is 0.5 and hy 0.25: the longer
            // side is exactly 1.
            const float k = ages[i] < 100.0f ? half / m : 0.0f;
            const float hx = sx * k, hy = sy * k;

            QuadCorners corners;
            QuadCornersOf<kVariant>(q, P, p, v, sx, sy, hx, hy, i, corners);

            Vector3f normals[4];
            if (hasNormal)
            {
                // A quad shrunk to nothing around P has zero offsets, so its normals fall back to
                // the plain base normal.
                const Vector3f bend0 = QuadNormalize(corners.offset[0]) * job.normalBend;
                const Vector3f bend1 = QuadNormalize(corners.offset[1]) * job.normalBend;
                normals[0] = job.baseNormal + bend0;
                normals[1] = job.baseNormal + bend1;
                normals[2] = job.baseNormal - bend0;
                normals[3] = job.baseNormal - bend1;
            }
            // Runs along the edge from corner 0 to corner 1, so it follows the quad's rotation. It
            // is zero when those corners coincide.
            const Vector3f tangent = hasTangent ? QuadNormalize(corners.corner[1] - corners.corner[0]) : Vector3f(0, 0, 0);

            if (q.sheet)
            {
                // The frame value is scaled by the frame count, and QuadSheetCell drops the
                // fraction when it picks the cell.
                const float f = arrays.frame[i] * job.frameCount;
                QuadSheetCell(job, q.tilesX, f, uv);
                if (q.nextFrame)
                    QuadSheetCell(job, q.tilesX, f + 1.0f, next);
            }
            int flip = 0;
            if (q.randomFlip)
            {
                const uint32_t seed = ps.randomSeed[i];
                // The draw takes the particle's own seed plus a separate constant for each axis,
                // so the two flips are decided independently.
                const bool flipU = q.flipU > Random01FromSeed(seed + kParticleRandomFlipU);
                const bool flipV = q.flipV > Random01FromSeed(seed + kParticleRandomFlipV);
                // U alone gives 1, V alone 3 and both give 2. For corner 0 that picks coordinates
                // 1, 3 or 2, which mirrors u, v or both.
                flip = (flipU ? 1 : 0) ^ (flipV ? 3 : 0);
            }

            // Looked up by particle index, so a sorted draw still finds the record that belongs to
            // this particle.
            uint8_t* record = q.tail != nullptr ? q.tail + i * q.tailStride : nullptr;
            if (record != nullptr)
            {
                const ParticleStreamSlots& slots = q.slots;
                if (slots.Has(kParticleStreamCenter))
                    memcpy(record + slots.offset[kParticleStreamCenter], &P, 12);
                if (slots.Has(kParticleStreamVelocity) || slots.Has(kParticleStreamSpeed))
                {
                    // World velocity without any camera motion, unlike the stretched shape. The
                    // speed is taken after the transform, so it includes the matrix's scale.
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
                // The fields follow one another in a fixed order: position, normal, colour, tail,
                // tangent. The layout's stride has to cover the fields that are present, as out
                // advances by stride and not by what was written.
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
                    // The record is shared by the four corners, so the per-corner fields must be
                    // patched in before the copy below; the next corner then overwrites them.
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

// Entry point. vertices must hold four vertices of layout.stride bytes for each particle, with the
// count rounded up to a multiple of four: 5 particles at 36 bytes need 8 * 4 * 36 = 1152 bytes.
void GenerateParticleSystemQuads(void* vertices, const ParticleGeometryJob& job, const UVModule& uv,
                                 const ParticleSystemParticles& particles, const ParticleJobArrays& arrays)
{
    const size_t count = particles.GetParticleCount();
    const ParticleRenderSettings& settings = job.renderSettings;
    const ParticleVertexLayout& layout = settings.layout;
    // An empty system has to stop here, because the writers use count - 1, which would wrap around
    // for an unsigned zero.
    if (count == 0 || vertices == nullptr || layout.stride == 0)
        return;
    QuadVariant variant;
    switch (settings.renderMode)
    {
    case kParticleRenderBillboard:
        // Facing counts just for billboards; stretched and flat quads ignore the alignment
        // setting.
        if (settings.renderAlignment == kParticleAlignFacing)
            variant = particles.uses3DRotation ? kQuadFacing3D : kQuadFacing;
        else
            variant = particles.uses3DRotation ? kQuadBillboard3D : kQuadBillboard;
        break;
    case kParticleRenderStretched: variant = kQuadStretched; break;
    case kParticleRenderHorizontal:
    case kParticleRenderVertical: variant = kQuadFlat; break;
    // Other modes return before anything is written.
    default: return;
    }

    QuadContext q;
    q.job = &job;
    q.particles = &particles;
    q.arrays = &arrays;
    // The alignment basis; the second axis takes the z scale and the third the y scale.
    const Matrix4x4f* alignment = &job.cameraToWorld;
    // Flat and stretched quads keep the camera matrix, so job.axisA and job.axisB are taken as
    // camera-space directions. An alignment that is neither world nor local uses the camera as
    // well.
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
    // A camera matrix that cannot be inverted leaves the identity, so the stretched shape, the one
    // reader of this matrix, still works with defined values.
    if (!Matrix4x4f::InvertGeneral3D(job.cameraToWorld, q.worldToCameraInverse))
        q.worldToCameraInverse = Matrix4x4f::identity;
    // The camera's position is the matrix's fourth column and its up axis the second.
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
    // The null test belongs to the flag: WriteQuads indexes the frame array without checking it
    // again.
    q.sheet = (job.flags & kParticleFlagHasFrameArray) != 0 && arrays.frame != nullptr && (mask & 1u) != 0;
    q.nextFrame = q.sheet && settings.useCustomVertexStreams && (mask & 2u) != 0;
    q.randomFlip = (job.flags & kParticleFlagRandomFlip) != 0;
    // The tile count sits in the low bits of the flags. It is raised to at least 1 because
    // QuadSheetCell divides by it.
    q.tilesX = (int)(job.flags & kParticleFlagTilesXMask);
    if (q.tilesX < 1)
        q.tilesX = 1;
    q.flipU = uv.flipU;
    q.flipV = uv.flipV;

    uint8_t* out = static_cast<uint8_t*>(vertices);
    // This branch must come before the tail is set up: the four-lane writer stores the default
    // texture coordinates itself and does not read q.tail, which has no value yet.
    if (variant == kQuadBillboard && !q.sheet && !q.randomFlip &&
        IsPlainBillboardLayout(layout, q.hasNormal, q.hasColor, q.hasTangent))
    {
        if (q.usePivot)
            WritePlainBillboards4<true>(out, q, count);
        else
            WritePlainBillboards4<false>(out, q, count);
        return;
    }

    // The tail records: on the stack when small, else temporary memory.
    const size_t padded = (count + 3) & ~(size_t)3;
    // Sized for the padded count, so there is a record for the padding slots too.
    const size_t tailBytes = q.tailStride * padded;
    alignas(16) uint8_t stackTail[kQuadTailStackBytes + 1];
    uint8_t* heapTail = nullptr;
    q.tail = nullptr;
    if (q.tailStride > 0)
    {
        // Stays on the stack up to 1984 bytes. With an 8-byte tail that is 248 particles; the next
        // padded count, 252, needs 2016 bytes and is allocated.
        if (tailBytes + 15 <= kQuadTailStackBytes)
            q.tail = stackTail;
        else
            q.tail = heapTail = static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemTempAlloc, tailBytes, 16));
        // When the allocation fails, the call ends with the vertex buffer untouched.
        if (q.tail == nullptr)
            return;
        // Has to run before the writers, which read q.slots and copy these records. Without a tail
        // this is skipped, and the writers leave q.slots alone because q.tail is null.
        WriteParticleVertexStreams(layout.streams, q.tail, q.tailStride,
                                   variant == kQuadBillboard3D || variant == kQuadFacing3D, job, particles, arrays, count,
                                   q.slots);
    }

    switch (variant)
    {
    case kQuadBillboard: WriteQuads<kQuadBillboard>(out, q, count); break;
    case kQuadBillboard3D: WriteQuads<kQuadBillboard3D>(out, q, count); break;
    case kQuadFacing: WriteQuads<kQuadFacing>(out, q, count); break;
    case kQuadFacing3D: WriteQuads<kQuadFacing3D>(out, q, count); break;
    case kQuadStretched: WriteQuads<kQuadStretched>(out, q, count); break;
    case kQuadFlat: WriteQuads<kQuadFlat>(out, q, count); break;
    }
    // heapTail is set just for an allocated tail, so the stack array is not passed to the
    // allocator.
    if (heapTail != nullptr)
        MORVA_FREE(kMemTempAlloc, heapTail);
}
