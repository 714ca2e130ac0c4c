// [SECTION] ShapeModule::Start: one loop per shape type (and per arc mode for the circular
// shapes and the line), four particles at a time, each group ending in ApplySample4.
// Every draw advances the four lanes of the module's generator together; particle
// fromIndex + 4k + j always uses lane j. Range(a, b) = a u + b (1 - u), so u = 0 yields b.

#include <math.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/Shapes/ShapeMath.h"
#include "Runtime/ParticleSystem/Modules/Shapes/ShapeSample.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

using namespace shapemath;

namespace
{
    inline float Range(float a, float b, float u)
    {
        return a * u + b * (1.0f - u);
    }

    struct ShapeEmission
    {
        ShapeModule& module;
        ParticleSystemParticles& particles;
        XorshiftRandom4& random;
        float m[9];  // the 3x3 part, column-major
        Vector3f scale;
        EmitTiming timing;
        size_t from;
        size_t end;
        uint64_t emitCount;
        bool setRotationAxis;

        void Draw(float u[4]) { random.GetFloat(u); }
    };

    void TakeMatrix(const Matrix4x4f& shapeToSimulation, float m[9])
    {
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                m[column * 3 + row] = shapeToSimulation.Get(row, column);
    }

    // A uniformly random unit vector per lane from two draws.
    void UnitSphere4(ShapeEmission& e, float x[4], float y[4], float z[4])
    {
        float u1[4], u2[4], theta[4], sn[4], cs[4];
        e.Draw(u1);
        e.Draw(u2);
        for (int j = 0; j < 4; ++j)
            theta[j] = Range(0.0f, kTwoPi, u2[j]);
        FastSinCos(theta, sn, cs);
        for (int j = 0; j < 4; ++j)
        {
            z[j] = 1.0f - 2.0f * u1[j];
            const float q = sqrtf(fmaxf(1.0f - z[j] * z[j], 0.0f));
            x[j] = q * cs[j];
            y[j] = q * sn[j];
        }
    }

    // Unit vectors of four directions; those of squared length at most 1e-5 become +x.
    inline void NormalizeOrX4(float x[4], float y[4], float z[4])
    {
        float s[4], inv[4];
        for (int j = 0; j < 4; ++j)
            s[j] = x[j] * x[j] + y[j] * y[j] + z[j] * z[j];
        Rsqrt4(s, inv);
        for (int j = 0; j < 4; ++j)
        {
            const bool ok = s[j] > kDegenerateLength;
            x[j] = ok ? x[j] * inv[j] : 1.0f;
            y[j] = ok ? y[j] * inv[j] : 0.0f;
            z[j] = ok ? z[j] * inv[j] : 0.0f;
        }
    }

    void ApplySample4(ShapeEmission& e, size_t group, ShapeSample4& s, float randomAmount)
    {
        NormalizeOrX4(s.dx, s.dy, s.dz);
        if (randomAmount > 0.0f)
        {
            float rx[4], ry[4], rz[4];
            UnitSphere4(e, rx, ry, rz);
            for (int j = 0; j < 4; ++j)
            {
                s.dx[j] += (rx[j] - s.dx[j]) * randomAmount;
                s.dy[j] += (ry[j] - s.dy[j]) * randomAmount;
                s.dz[j] += (rz[j] - s.dz[j]) * randomAmount;
            }
        }
        const float spherical = e.module.sphericalDirectionAmount;
        if (spherical > 0.0f)
        {
            float nx[4], ny[4], nz[4];
            for (int j = 0; j < 4; ++j)
            {
                nx[j] = s.px[j];
                ny[j] = s.py[j];
                nz[j] = s.pz[j];
            }
            NormalizeOrX4(nx, ny, nz);
            for (int j = 0; j < 4; ++j)
            {
                s.dx[j] += (nx[j] - s.dx[j]) * spherical;
                s.dy[j] += (ny[j] - s.dy[j]) * spherical;
                s.dz[j] += (nz[j] - s.dz[j]) * spherical;
            }
        }

        ParticleSystemParticles& p = e.particles;
        const float* m = e.m;
        const size_t lanes = e.end - group < 4 ? e.end - group : 4;
        // The whole group in registers; only the lanes below the count are read and written.
        float P[3][4], V[3][4], speed2[4], speed[4];
        for (int a = 0; a < 3; ++a)
            for (int j = 0; j < 4; ++j)
                V[a][j] = (size_t)j < lanes ? p.velocity[a][group + j] : 0.0f;
        for (int j = 0; j < 4; ++j)
            speed2[j] = V[0][j] * V[0][j] + V[1][j] * V[1][j] + V[2][j] * V[2][j];
        Rsqrt4(speed2, speed);
        for (int j = 0; j < 4; ++j)
        {
            const float k = speed2[j] * speed[j];
            const float ox = s.px[j] * e.scale.x, oy = s.py[j] * e.scale.y, oz = s.pz[j] * e.scale.z;
            const float dx = s.dx[j] * k, dy = s.dy[j] * k, dz = s.dz[j] * k;
            for (int a = 0; a < 3; ++a)
            {
                P[a][j] = m[a] * ox + m[3 + a] * oy + m[6 + a] * oz;
                V[a][j] = m[a] * dx + m[3 + a] * dy + m[6 + a] * dz;
            }
        }
        for (int a = 0; a < 3; ++a)
            for (size_t j = 0; j < lanes; ++j)
            {
                p.position[a][group + j] += P[a][j];
                p.velocity[a][group + j] = V[a][j];
            }

        if (p.uses3DRotation && e.module.alignToDirection)
        {
            float l2[4], inv[4], rx[4], ry[4], y0[4], x0[4], y1[4], x1[4];
            for (int j = 0; j < 4; ++j)
                l2[j] = s.dx[j] * s.dx[j] + s.dz[j] * s.dz[j];
            Rsqrt4(l2, inv);
            for (int j = 0; j < 4; ++j)
            {
                const bool ok = l2[j] > kDegenerateLength;
                const float a = ok ? s.dz[j] * inv[j] : 0.0f;
                const float b = ok ? -s.dx[j] * inv[j] : s.dy[j];
                y0[j] = -s.dy[j];
                x0[j] = s.dz[j] * a - s.dx[j] * b;
                y1[j] = -b;
                x1[j] = -a;
            }
            FastAtan2_4(y0, x0, rx);
            FastAtan2_4(y1, x1, ry);
            for (size_t j = 0; j < lanes; ++j)
            {
                p.rotation[0][group + j] += rx[j];
                p.rotation[1][group + j] += ry[j];
            }
        }
        if (p.usesAxisOfRotation && e.setRotationAxis)
        {
            float cx[4], cy[4], c2[4], inv[4];
            for (int j = 0; j < 4; ++j)
            {
                cx[j] = -s.dy[j];
                cy[j] = s.dx[j];
                const bool fromOffset = cx[j] * cx[j] + cy[j] * cy[j] <= 0.01f;
                cx[j] = fromOffset ? -P[1][j] : cx[j];
                cy[j] = fromOffset ? P[0][j] : cy[j];
                c2[j] = cx[j] * cx[j] + cy[j] * cy[j];
            }
            Rsqrt4(c2, inv);
            for (size_t j = 0; j < lanes; ++j)
            {
                const bool ok = c2[j] > 0.01f;
                p.axisOfRotation[0][group + j] = ok ? cx[j] * inv[j] : 0.0f;
                p.axisOfRotation[1][group + j] = ok ? cy[j] * inv[j] : 1.0f;
                p.axisOfRotation[2][group + j] = 0.0f;
            }
        }
    }

    template<class Sampler>
    void RunGroups(ShapeEmission& e, Sampler&& sampler)
    {
        for (size_t group = e.from; group < e.end; group += 4)
        {
            ShapeSample4 s;
            const float amount = sampler(s, group);
            ApplySample4(e, group, s, amount);
        }
    }

    // [SECTION] Spheres, hemispheres and boxes
    void StartSphere(ShapeEmission& e, bool surface, bool hemisphere)
    {
        const float r = e.module.radius.value;
        const float amount = e.module.randomDirectionAmount;
        RunGroups(e, [&](ShapeSample4& s, size_t) {
            UnitSphere4(e, s.px, s.py, s.pz);
            float scale[4] = {r, r, r, r};
            if (!surface)
            {
                float u3[4], fraction[4];
                e.Draw(u3);
                for (int j = 0; j < 4; ++j)
                    u3[j] = Range(0.005f, 1.0f, u3[j]);
                FastCubeRoot4(u3, fraction);
                for (int j = 0; j < 4; ++j)
                    scale[j] = r * fraction[j];
            }
            for (int j = 0; j < 4; ++j)
            {
                s.px[j] *= scale[j];
                s.py[j] *= scale[j];
                s.pz[j] = hemisphere ? fabsf(s.pz[j] * scale[j]) : s.pz[j] * scale[j];
                s.dx[j] = s.px[j];
                s.dy[j] = s.py[j];
                s.dz[j] = s.pz[j];
            }
            return amount;
        });
    }

    enum BoxPush
    {
        kBoxInside,
        kBoxFace,   // the chosen coordinate to its face
        kBoxEdge,   // every other coordinate to its face
    };

    void StartBox(ShapeEmission& e, BoxPush push)
    {
        const float h[3] = {0.5f * e.module.boxX, 0.5f * e.module.boxY, 0.5f * e.module.boxZ};
        const float amount = e.module.randomDirectionAmount;
        RunGroups(e, [&](ShapeSample4& s, size_t) {
            float* c[3] = {s.px, s.py, s.pz};
            for (int axis = 0; axis < 3; ++axis)
            {
                float u[4];
                e.Draw(u);
                for (int j = 0; j < 4; ++j)
                    c[axis][j] = Range(-h[axis], h[axis], u[j]);
            }
            if (push != kBoxInside)
            {
                uint32_t raw[4];
                e.random.Get(raw);
                for (int j = 0; j < 4; ++j)
                {
                    const uint32_t k = raw[j] % 3u;
                    for (uint32_t axis = 0; axis < 3; ++axis)
                        if ((axis == k) == (push == kBoxFace))
                            c[axis][j] = copysignf(h[axis], c[axis][j]);
                }
            }
            for (int j = 0; j < 4; ++j)
            {
                s.dx[j] = 0.0f;
                s.dy[j] = 0.0f;
                s.dz[j] = 1.0f;
            }
            return amount;
        });
    }

    // [SECTION] Positions along an arc or the line
    struct ArcTrack
    {
        float extent;    // X: radians of the arc, or the line's half length
        float step;      // S, 0 for continuous
        float phase;     // P
        float previous;  // P0
        float divisor;   // D of EvenSpread
    };

    inline float Quantize(float s, float step)
    {
        return step > 0.0f ? step * floorf(s / step) : s;
    }

    template<int Mode>
    void TrackPosition4(ShapeEmission& e, const ArcTrack& track, size_t group, float s[4])
    {
        const float x = track.extent;
        if constexpr (Mode == MultiModeParameter::kRandom)
        {
            float u[4];
            e.Draw(u);
            const float n = track.step > 0.0f ? ceilf(x / track.step) : 0.0f;
            for (int j = 0; j < 4; ++j)
                s[j] = track.step > 0.0f ? track.step * floorf(n * (1.0f - u[j])) : Range(0.0f, x, u[j]);
        }
        else if constexpr (Mode == MultiModeParameter::kEvenSpread)
        {
            const float inv = 1.0f / track.divisor;
            for (int j = 0; j < 4; ++j)
                s[j] = Quantize(x * (float)(group - e.from + j) * inv, track.step);
        }
        else
        {
            for (int j = 0; j < 4; ++j)
            {
                const float i = (float)(group - e.from + j);
                const float t = fminf(fmaxf(e.timing.timeStep * (e.timing.timeOffset + i), 0.0f), 1.0f);
                float v = Quantize(track.phase + (track.previous - track.phase) * t, track.step);
                // A zero extent has a single position.
                if (!(x > 0.0f))
                {
                    s[j] = 0.0f;
                    continue;
                }
                if constexpr (Mode == MultiModeParameter::kLoop)
                {
                    v = v - x * truncf(v / x);
                    s[j] = v < 0.0f ? v + x : v;
                }
                else
                {
                    const float turns = v * (1.0f / x);
                    float h = fabsf(turns - 2.0f * truncf(turns / 2.0f));
                    h = h >= 1.0f ? 2.0f - h - 0.000001f : h;
                    s[j] = x * (h - floorf(h));
                }
            }
        }
    }

    ArcTrack MakeTrack(const ShapeEmission& e, bool line)
    {
        const ShapeModule& m = e.module;
        const MultiModeParameter& param = line ? m.radius : m.arc;
        ArcTrack track;
        track.extent = line ? m.radius.value : m.arc.value / 360.0f * kTwoPi;
        track.step = track.extent * param.spread;
        track.phase = line ? m.radiusPhase : kTwoPi * m.arcPhase;
        track.previous = line ? m.previousRadiusPhase : kTwoPi * m.previousArcPhase;
        // A full circle does not repeat its start; an arc or the line reaches its end.
        const uint64_t n = e.emitCount;
        const bool fullCircle = !line && m.arc.value == 360.0f;
        const uint64_t divisor = fullCircle ? n : (n > 0 ? n - 1 : 0);
        track.divisor = divisor == 0 ? 1.0f : (float)divisor;
        return track;
    }

    inline float DiscRadius(float u)
    {
        return sqrtf(Range(0.005f, 1.0f, u));
    }

    // Area-uniform radii on the unit disc from one draw, or the rim (1) without a draw.
    void DiscRadius4(ShapeEmission& e, bool inside, float disc[4])
    {
        for (int j = 0; j < 4; ++j)
            disc[j] = 1.0f;
        if (!inside)
            return;
        e.Draw(disc);
        for (int j = 0; j < 4; ++j)
            disc[j] = DiscRadius(disc[j]);
    }

    // [SECTION] Cones, circles and the line
    template<int Mode, int Type>
    void StartTrackShape(ShapeEmission& e)
    {
        constexpr int type = Type;
        const ShapeModule& m = e.module;
        const ArcTrack track = MakeTrack(e, Type == ShapeModule::kShapeLine);
        const float r = m.radius.value;
        const float amount = m.randomDirectionAmount;
        float alpha[4], sa[4], ca[4];
        for (int j = 0; j < 4; ++j)
            alpha[j] = m.angle / 360.0f * kTwoPi;
        FastSinCos(alpha, sa, ca);
        const float sinA = sa[0], cosA = ca[0];
        const float reach = m.length;
        RunGroups(e, [&](ShapeSample4& s, size_t group) {
            float pos[4], sn[4], cs[4];
            TrackPosition4<Mode>(e, track, group, pos);
            if constexpr (Type != ShapeModule::kShapeLine)
                FastSinCos(pos, sn, cs);
            switch (type)
            {
            case ShapeModule::kShapeConeBase:
            case ShapeModule::kShapeConeBaseRim:
            {
                float disc[4];
                DiscRadius4(e, type == ShapeModule::kShapeConeBase, disc);
                float ex[4], ey[4];
                for (int j = 0; j < 4; ++j)
                {
                    ex[j] = disc[j] * cs[j];
                    ey[j] = disc[j] * sn[j];
                }
                if (amount > 0.0f)
                {
                    float u[4], theta[4], rho[4], ts[4], tc[4];
                    e.Draw(u);
                    for (int j = 0; j < 4; ++j)
                        theta[j] = Range(0.0f, kTwoPi, u[j]);
                    e.Draw(rho);
                    for (int j = 0; j < 4; ++j)
                        rho[j] = DiscRadius(rho[j]);
                    FastSinCos(theta, ts, tc);
                    for (int j = 0; j < 4; ++j)
                    {
                        ex[j] += (rho[j] * tc[j] - ex[j]) * amount;
                        ey[j] += (rho[j] * ts[j] - ey[j]) * amount;
                    }
                }
                for (int j = 0; j < 4; ++j)
                {
                    s.px[j] = r * disc[j] * cs[j];
                    s.py[j] = r * disc[j] * sn[j];
                    s.pz[j] = 0.0f;
                    s.dx[j] = sinA * ex[j];
                    s.dy[j] = sinA * ey[j];
                    s.dz[j] = cosA;
                }
                return 0.0f;
            }
            case ShapeModule::kShapeConeVolume:
            case ShapeModule::kShapeConeVolumeRim:
            {
                float disc[4];
                DiscRadius4(e, type == ShapeModule::kShapeConeVolume, disc);
                float v[4];
                e.Draw(v);
                for (int j = 0; j < 4; ++j)
                {
                    s.dx[j] = sinA * disc[j] * cs[j];
                    s.dy[j] = sinA * disc[j] * sn[j];
                    s.dz[j] = cosA;
                    const float d2 = s.dx[j] * s.dx[j] + s.dy[j] * s.dy[j] + s.dz[j] * s.dz[j];
                    const float k = d2 > kDegenerateLength ? reach * v[j] / sqrtf(d2) : 0.0f;
                    s.px[j] = r * disc[j] * cs[j] + k * s.dx[j];
                    s.py[j] = r * disc[j] * sn[j] + k * s.dy[j];
                    s.pz[j] = k * s.dz[j];
                }
                return amount;
            }
            case ShapeModule::kShapeCircle:
            case ShapeModule::kShapeCircleRim:
            {
                float rho[4] = {r, r, r, r};
                if (type == ShapeModule::kShapeCircle)
                {
                    e.Draw(rho);
                    for (int j = 0; j < 4; ++j)
                        rho[j] = Range(0.005f, r, rho[j]);
                }
                for (int j = 0; j < 4; ++j)
                {
                    s.px[j] = s.dx[j] = rho[j] * cs[j];
                    s.py[j] = s.dy[j] = rho[j] * sn[j];
                    s.pz[j] = s.dz[j] = 0.0f;
                }
                return amount;
            }
            default:  // the line
                for (int j = 0; j < 4; ++j)
                {
                    s.px[j] = 2.0f * pos[j] - r;
                    s.py[j] = s.pz[j] = 0.0f;
                    s.dx[j] = s.dz[j] = 0.0f;
                    s.dy[j] = 1.0f;
                }
                return amount;
            }
        });
    }

    template<int Type>
    void StartTrackType(ShapeEmission& e, int32_t mode)
    {
        switch (mode)
        {
        case MultiModeParameter::kLoop: StartTrackShape<MultiModeParameter::kLoop, Type>(e); break;
        case MultiModeParameter::kPingPong: StartTrackShape<MultiModeParameter::kPingPong, Type>(e); break;
        case MultiModeParameter::kEvenSpread: StartTrackShape<MultiModeParameter::kEvenSpread, Type>(e); break;
        default: StartTrackShape<MultiModeParameter::kRandom, Type>(e); break;
        }
    }
}

void ShapeModule::Start(const Vector3f& emitterScale, ParticleSystemParticles& particles, const EmitTiming& timing,
                        const Matrix4x4f& shapeToSimulation, size_t fromIndex, bool setRotationAxis, uint64_t emitCount)
{
    if (IsMeshType())
    {
        StartFromMesh(emitterScale, particles, shapeToSimulation, fromIndex, setRotationAxis);
        return;
    }
    if (type < 0 || type >= kShapeTypeCount)
        return;
    ShapeEmission e{*this, particles, shapeRandom, {}, emitterScale, timing, fromIndex, particles.GetParticleCount(),
                    emitCount, setRotationAxis};
    TakeMatrix(shapeToSimulation, e.m);
    switch (type)
    {
    case kShapeSphere: StartSphere(e, false, false); break;
    case kShapeSphereSurface: StartSphere(e, true, false); break;
    case kShapeHemisphere: StartSphere(e, false, true); break;
    case kShapeHemisphereSurface: StartSphere(e, true, true); break;
    case kShapeBox: StartBox(e, kBoxInside); break;
    case kShapeBoxSurface: StartBox(e, kBoxFace); break;
    case kShapeBoxEdges: StartBox(e, kBoxEdge); break;
    case kShapeConeBaseRim: StartTrackType<kShapeConeBaseRim>(e, arc.mode); break;
    case kShapeConeVolume: StartTrackType<kShapeConeVolume>(e, arc.mode); break;
    case kShapeConeVolumeRim: StartTrackType<kShapeConeVolumeRim>(e, arc.mode); break;
    case kShapeCircle: StartTrackType<kShapeCircle>(e, arc.mode); break;
    case kShapeCircleRim: StartTrackType<kShapeCircleRim>(e, arc.mode); break;
    case kShapeLine: StartTrackType<kShapeLine>(e, radius.mode); break;
    default: StartTrackType<kShapeConeBase>(e, arc.mode); break;  // a value set by animation
    }
}

void ApplyShapeSample4(ShapeModule& module, const Vector3f& emitterScale, ParticleSystemParticles& particles,
                       const Matrix4x4f& shapeToSimulation, size_t group, bool setRotationAxis, ShapeSample4& sample,
                       float randomAmount)
{
    ShapeEmission e{module, particles, module.shapeRandom, {}, emitterScale, EmitTiming{0.0f, 0.0f}, group,
                    particles.GetParticleCount(), 0, setRotationAxis};
    TakeMatrix(shapeToSimulation, e.m);
    ApplySample4(e, group, sample, randomAmount);
}
