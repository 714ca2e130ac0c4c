// The human evaluation's muscle space against the same math written with Eigen.
//   Muscles: muscle values to local rotations for 100 nodes (swing-twist axes with pre- and
//   post-rotations and limits: scale by the limits, wrap, halve, clamp, half-angle tangents,
//   the swing-twist product, the frame change), beside the same steps with Eigen's
//   Quaternionf and Array4f (its vectorised sin and cos), built with the same flags.
//   Counter: nodes per second. Aim: within 1.5 times Eigen's time.
//   The local-to-global walk over 100 nodes has its pair in KinetraBenchmarks.cpp.
#include <benchmark/benchmark.h>

#include <math.h>

#include <random>
#include <vector>

#include "Runtime/Animation/Kinetra/MuscleSpace.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"

#if MORVA_BENCH_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/Geometry>
#endif

namespace human_benchmarks
{
    using namespace kinetra;

    // Feeds one set of random joint data to AxesMusclesToRotation and, where Eigen is available,
    // to the calculation written out by hand. Both benchmarks call MakeMuscleCase before timing
    // starts, and its fixed seed gives them equal axes and muscles. The Eigen one also converts
    // the data to its own types beforehand, so its loop holds only the arithmetic. The results are
    // kept from being optimised away but are not compared with each other.
    constexpr int kMuscleNodes = 100;

    struct MuscleCase
    {
        std::vector<Axes> axes;
        std::vector<float4> muscles;
    };

    // The vector lanes lie between -1 and 1 and w between 1 and 3, so the length is at least 1 and
    // the division cannot meet zero. This also bounds the turn: with the three lanes at 1 and w at
    // 1 the half angle is atan(sqrt(3)), 60 degrees, so rotations reach 120 degrees at most.
    float4 RandomRotation(std::mt19937& random)
    {
        std::uniform_real_distribution<float> lane(-1.0f, 1.0f);
        float4 q(lane(random), lane(random), lane(random), lane(random) + 2.0f);
        const float n = 1.0f / sqrtf(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return float4(q.x * n, q.y * n, q.z * n, q.w * n);
    }

    MuscleCase MakeMuscleCase()
    {
        std::mt19937 random(175);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        MuscleCase c;
        for (int i = 0; i < kMuscleNodes; ++i)
        {
            Axes axes;
            axes.m_Type = kAxesSwingTwist;
            axes.m_PreQ = RandomRotation(random);
            axes.m_PostQ = RandomRotation(random);
            axes.m_Sgn = float3(1.0f, -1.0f, 1.0f);
            // The limits are uneven about zero, so a negative and a positive muscle of equal size
            // give different angles.
            axes.m_Limit.m_Min = float3(-1.2f, -0.8f, -1.5f);
            axes.m_Limit.m_Max = float3(1.0f, 0.9f, 1.4f);
            c.axes.push_back(axes);
            c.muscles.push_back(float4(value(random), value(random), value(random), 0.0f));
        }
        return c;
    }

    void BM_MusclesToRotation100(benchmark::State& state)
    {
        const MuscleCase c = MakeMuscleCase();
        std::vector<float4> out((size_t)kMuscleNodes);
        for (auto _ : state)
        {
            for (int i = 0; i < kMuscleNodes; ++i)
                out[(size_t)i] = AxesMusclesToRotation(c.axes[(size_t)i], c.muscles[(size_t)i]);
            benchmark::DoNotOptimize(out.data());
        }
        state.counters["nodes"] = benchmark::Counter((double)state.iterations() * kMuscleNodes, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_MusclesToRotation100);

#if MORVA_BENCH_HAVE_EIGEN
    // The inputs in the form the loop wants: post-rotation already conjugated, lower limit already
    // negated, and a fourth lane that pads the three axes to a full Array4f.
    struct EigenAxes
    {
        Eigen::Quaternionf pre, postConjugate;
        Eigen::Array4f sign, minimum, maximum;
    };

    void BM_EigenMusclesToRotation100(benchmark::State& state)
    {
        const MuscleCase c = MakeMuscleCase();
        std::vector<EigenAxes> axes((size_t)kMuscleNodes);
        std::vector<Eigen::Array4f> muscles((size_t)kMuscleNodes);
        for (int i = 0; i < kMuscleNodes; ++i)
        {
            const Axes& a = c.axes[(size_t)i];
            EigenAxes& e = axes[(size_t)i];
            // Eigen's constructor takes w first, unlike float4.
            e.pre = Eigen::Quaternionf(a.m_PreQ.w, a.m_PreQ.x, a.m_PreQ.y, a.m_PreQ.z);
            e.postConjugate = Eigen::Quaternionf(a.m_PostQ.w, a.m_PostQ.x, a.m_PostQ.y, a.m_PostQ.z).conjugate();
            e.sign = Eigen::Array4f(a.m_Sgn.x, a.m_Sgn.y, a.m_Sgn.z, 1.0f);
            // Negated so that a negative muscle keeps its sign when multiplied: on x, -0.5 * 1.2 =
            // -0.6, and -1 lands on the limit of -1.2.
            e.minimum = Eigen::Array4f(-a.m_Limit.m_Min.x, -a.m_Limit.m_Min.y, -a.m_Limit.m_Min.z, 0.0f);
            e.maximum = Eigen::Array4f(a.m_Limit.m_Max.x, a.m_Limit.m_Max.y, a.m_Limit.m_Max.z, 0.0f);
            const float4& m = c.muscles[(size_t)i];
            muscles[(size_t)i] = Eigen::Array4f(m.x, m.y, m.z, 0.0f);
        }
        const float pi = 3.14159265f;
        std::vector<Eigen::Quaternionf> out((size_t)kMuscleNodes);
        for (auto _ : state)
        {
            for (int i = 0; i < kMuscleNodes; ++i)
            {
                const EigenAxes& e = axes[(size_t)i];
                const Eigen::Array4f& m = muscles[(size_t)i];
                const Eigen::Array4f angle = (m < 0.0f).select(m * e.minimum, m * e.maximum);
                // Wraps the magnitude into -pi to pi: 4 would become 7.14 - 6.28 - 3.14 = -2.28.
                // Muscles within -1 to 1 and limits of at most 1.5 keep the angles inside that
                // range, so the floor is 0 here and the step changes nothing but rounding, yet its
                // cost is still measured.
                const Eigen::Array4f shifted = angle.abs() + pi;
                Eigen::Array4f wrapped = shifted - (shifted / (2.0f * pi)).floor() * (2.0f * pi) - pi;
                // The wrap worked on the absolute value, so the sign is put back here.
                wrapped = (angle < 0.0f).select(-wrapped, wrapped);
                // Stops just short of pi / 2, where the cosine below would reach zero and the
                // tangent would grow without bound.
                const Eigen::Array4f half = (0.5f * wrapped).min(1.5707954f).max(-1.5707954f);
                const Eigen::Array4f t = half.sin() / half.cos() * e.sign;
                // The product of the swing (1, 0, t1, t2) and the twist (1, t0, 0, 0), multiplied
                // out with w first; the cross terms t0 * t2 and -t0 * t1 come from applying the
                // twist before the swing.
                const Eigen::Quaternionf swing(1.0f, t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1]);
                // swing has w = 1, so its length is at least 1 and it can be normalized for any
                // tangents; the outer normalization removes the rounding left by the two products.
                out[(size_t)i] = (e.pre * swing.normalized() * e.postConjugate).normalized();
            }
            benchmark::DoNotOptimize(out.data());
        }
        state.counters["nodes"] = benchmark::Counter((double)state.iterations() * kMuscleNodes, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_EigenMusclesToRotation100);
#endif
}
