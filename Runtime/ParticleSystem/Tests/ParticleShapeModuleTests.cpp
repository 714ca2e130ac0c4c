// The shape module: its defaults, clamps and animatable properties, the four-wide math, the
// samplers of the spheres, boxes, cones, circles and the line with their arc modes, the last
// step every sampler shares (direction blends, alignment, rotation axis) and the shape bounds.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <math.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleShaderTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/Shapes/ShapeMath.h"
#include "Runtime/ParticleSystem/Modules/Shapes/ShapeSample.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace particle_shape_module_tests
{
    using particletest::ParticleFixture;

    // Degrees in one radian, about 57.29578; AngleOf multiplies the result of atan2f by it.
    constexpr float kDegrees = 360.0f / 6.2831855f;

    // A fixed seed makes the random draws repeat from run to run, so statistical tolerances such
    // as 0.03 on a share of 4000 particles give the same verdict each time. A test that wants two
    // modules to agree passes both the same seed.
    void Seed(ShapeModule& m, uint32_t seed = 7u)
    {
        ParticleSystemReadOnlyState settings;
        settings.randomSeed = seed;
        m.ResetSeed(settings);
    }

    // n new particles at the origin heading along +z at speed 1, given their shape values.
    struct ShapeRun
    {
        // Left public so that a test can switch on 3D rotation or rotation axes, or preset the
        // colours, before it calls Emit.
        ParticleSystemParticles p;

        // Can be called repeatedly on one run: positions and velocities are rewritten each time,
        // so no offset is left over from the shape before. Colours are not touched, which lets the
        // tinting tests fill them in first. The module's random state does carry on from one call
        // to the next.
        void Emit(ShapeModule& m, size_t n, EmitTiming timing = EmitTiming{0.0f, 0.0f},
                  const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f), bool setAxis = false,
                  const Matrix4x4f& toSimulation = Matrix4x4f::identity)
        {
            // Samples are made in groups of four, so the capacity leaves room for a last group
            // that reaches past n. With n = 5 the second group covers slots 4 to 7, although only
            // slot 4 is a live particle.
            p.Reserve(n + 4);
            p.Resize(n);
            for (size_t i = 0; i < n; ++i)
                for (int axis = 0; axis < 3; ++axis)
                {
                    // Speed 1 along +z is the emitter's own heading. A sampler that changes the
                    // direction is expected to keep this speed, hence the checks for a velocity of
                    // length 1.
                    p.position[axis][i] = 0.0f;
                    p.velocity[axis][i] = axis == 2 ? 1.0f : 0.0f;
                    if (p.uses3DRotation)
                        p.rotation[axis][i] = 0.0f;
                }
            m.Start(scale, p, timing, toSimulation, 0, setAxis, n);
        }
        size_t Count() const { return p.GetParticleCount(); }
        Vector3f Position(size_t i) const { return Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]); }
        Vector3f Velocity(size_t i) const { return Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]); }
        // The birth angle on the arc in degrees, in [0, 360).
        float AngleOf(size_t i) const
        {
            // atan2f yields -180 to 180, so -90 becomes 270. Values between -0.01 and 0 are
            // rounding noise around the start of the arc; fabsf folds -0.005 to 0.005, where
            // adding 360 would report 359.995 and fail a comparison with 0.
            float a = atan2f(p.position[1][i], p.position[0][i]) * kDegrees;
            return a < -0.01f ? a + 360.0f : fabsf(a);
        }
    };

    float Length(const Vector3f& v)
    {
        return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    }

    // [SECTION] Settings
    TEST(ParticleShapeSettings, DefaultsAreAConeOfTwentyFiveDegrees)
    {
        ShapeModule m;
        EXPECT_TRUE(m.enabled);
        // Later tests lean on these defaults: the first cone run does not set a type, the circle
        // rims rely on a radius of 1, and the box surface test expects faces at 0.5 because the
        // sides are 1.
        EXPECT_EQ(ShapeModule::kShapeConeBase, m.type);
        EXPECT_EQ(25.0f, m.angle);
        EXPECT_EQ(5.0f, m.length);
        EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(m.boxX, m.boxY, m.boxZ));
        for (const MultiModeParameter* p : {&m.radius, &m.arc})
        {
            EXPECT_EQ(MultiModeParameter::kRandom, p->mode);
            EXPECT_EQ(0.0f, p->spread);
            EXPECT_EQ(kMinMaxCurveConstant, p->speed.GetMode());
            EXPECT_EQ(1.0f, p->speed.GetScalar());
        }
        EXPECT_EQ(1.0f, m.radius.value);
        EXPECT_EQ(360.0f, m.arc.value);
        EXPECT_TRUE(m.m_UseMeshColors);
        EXPECT_FALSE(m.m_UseMeshMaterialIndex);
        EXPECT_EQ(1.0f, m.m_MeshScale);
    }

    TEST(ParticleShapeSettings, LoadedValuesAreClamped)
    {
        // The lambdas capture nothing and so convert to plain function pointers. Each getter
        // returns float, which lets integer fields such as type share the table; integers this
        // small convert to float exactly, so EXPECT_EQ is still valid.
        struct Case
        {
            const char* what;
            void (*set)(ShapeModule&);
            float (*get)(const ShapeModule&);
            float expected;
        };
        // The setters write straight to the fields, and the limits apply only when
        // CheckConsistency runs. The radius stops at 0.01, not at 0, so it cannot vanish. In the
        // last row no mesh is cached, so there is no sub-mesh count to clamp against and the index
        // 7 stays.
        const Case cases[] = {
            {"radius 0", [](ShapeModule& m) { m.radius.value = 0.0f; }, [](const ShapeModule& m) { return m.radius.value; }, 0.01f},
            {"radius -5", [](ShapeModule& m) { m.radius.value = -5.0f; }, [](const ShapeModule& m) { return m.radius.value; }, 0.01f},
            {"angle 120", [](ShapeModule& m) { m.angle = 120.0f; }, [](const ShapeModule& m) { return m.angle; }, 90.0f},
            {"angle -10", [](ShapeModule& m) { m.angle = -10.0f; }, [](const ShapeModule& m) { return m.angle; }, 0.0f},
            {"arc 400", [](ShapeModule& m) { m.arc.value = 400.0f; }, [](const ShapeModule& m) { return m.arc.value; }, 360.0f},
            {"arc spread 2", [](ShapeModule& m) { m.arc.spread = 2.0f; }, [](const ShapeModule& m) { return m.arc.spread; }, 1.0f},
            {"type 20", [](ShapeModule& m) { m.type = 20; }, [](const ShapeModule& m) { return (float)m.type; }, 16.0f},
            {"type -1", [](ShapeModule& m) { m.type = -1; }, [](const ShapeModule& m) { return (float)m.type; }, 0.0f},
            {"placement 5", [](ShapeModule& m) { m.placementMode = 5; }, [](const ShapeModule& m) { return (float)m.placementMode; }, 2.0f},
            {"boxY -1", [](ShapeModule& m) { m.boxY = -1.0f; }, [](const ShapeModule& m) { return m.boxY; }, 0.0f},
            {"length -2", [](ShapeModule& m) { m.length = -2.0f; }, [](const ShapeModule& m) { return m.length; }, 0.0f},
            {"random 3", [](ShapeModule& m) { m.randomDirectionAmount = 3.0f; }, [](const ShapeModule& m) { return m.randomDirectionAmount; }, 1.0f},
            {"spherical -1", [](ShapeModule& m) { m.sphericalDirectionAmount = -1.0f; }, [](const ShapeModule& m) { return m.sphericalDirectionAmount; }, 0.0f},
            {"no mesh keeps the index", [](ShapeModule& m) { m.m_MeshMaterialIndex = 7; }, [](const ShapeModule& m) { return (float)m.m_MeshMaterialIndex; }, 7.0f},
        };
        for (const Case& c : cases)
        {
            ShapeModule m;
            c.set(m);
            m.CheckConsistency();
            EXPECT_EQ(c.expected, c.get(m)) << c.what;
        }
    }

    class ParticleShapeTest : public ParticleFixture
    {
    protected:
        void TearDown() override
        {
            // A test may already have destroyed one of its meshes. The ID then resolves to null
            // and is skipped, where a stored pointer would be left dangling.
            for (InstanceID id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    DestroyObjectImmediate(mesh);
            ParticleFixture::TearDown();
        }

        // Builds a mesh of three vertices whose sub-meshes have no indices yet, which is enough
        // for tests that only need the sub-mesh count. The ID is recorded for TearDown, so callers
        // do not destroy the mesh themselves.
        Mesh* MakeMesh(uint32_t subMeshes)
        {
            Mesh* mesh = static_cast<Mesh*>(
                Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Meshes.push_back(mesh->GetInstanceID());
            const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
            mesh->SetVertices(positions, 3);
            mesh->SetSubMeshCount(subMeshes, false);
            return mesh;
        }

        // After some frames there are particles and each was born at the emitter, heading along z.
        void ExpectEverythingOnTheEmitterAxis(ParticleSystem& system, int frames)
        {
            for (int i = 0; i < frames; ++i)
                Frame();
            const ParticleSystemParticles& p = system.GetParticles();
            // Without this check the loop below would pass on an empty system. A failed ASSERT
            // returns from this helper only; the calling test goes on.
            ASSERT_GT(p.GetParticleCount(), 0u);
            for (size_t i = 0; i < p.GetParticleCount(); ++i)
            {
                // Only x and y are compared with 0, because particles born in earlier frames have
                // already moved along z.
                EXPECT_EQ(0.0f, p.position[0][i]);
                EXPECT_EQ(0.0f, p.position[1][i]);
                EXPECT_GT(p.velocity[2][i], 0.0f);
            }
        }

        std::vector<InstanceID> m_Meshes;
    };

    TEST_F(ParticleShapeTest, TheMaterialIndexIsClampedToTheCachedMeshsSubMeshes)
    {
        // The index is held between 0 and the sub-mesh count minus 1: with 3 sub-meshes, 7 becomes
        // 2 and -3 becomes 0. With no sub-meshes the upper limit is -1 and it wins over the lower
        // one, so 0 and 4 both give -1.
        const struct
        {
            uint32_t subMeshes;
            int32_t index;
            int32_t expected;
        } cases[] = {{3, 7, 2}, {3, -3, 0}, {3, 1, 1}, {0, 0, -1}, {0, 4, -1}};
        for (const auto& c : cases)
        {
            ShapeModule m;
            // Setting cachedMesh directly is enough here, since the clamp needs just the mesh's
            // sub-mesh count; no triangle table has to be built first.
            m.cachedMesh = MakeMesh(c.subMeshes);
            m.m_MeshMaterialIndex = c.index;
            m.CheckConsistency();
            EXPECT_EQ(c.expected, m.m_MeshMaterialIndex) << c.subMeshes << " sub-meshes, index " << c.index;
        }
    }

    TEST_F(ParticleShapeTest, AnimatedPropertiesAreWrittenUnclamped)
    {
        ParticleSystem* system = MakeSystem("Animated");
        ShapeModule& m = system->GetModules().shape;
        ShapeModulePropertyBindings bindings;
        // Positions in the binding table, not field offsets. They have to follow if the order of
        // the bound properties changes.
        enum { kEnabled = 0, kRadiusSpeed = 3, kAngle = 4, kMaterialIndex = 12 };
        // Integers are cut towards zero, so 2.9 reads back as 2 and -0.5 as 0. A bool turns on
        // somewhere between 0.0005 and 0.002, so tiny animation noise does not enable the module.
        // The angle keeps 120 although CheckConsistency would bring it down to 90.
        const struct
        {
            int index;
            float value;
            float read;
        } cases[] = {
            {kMaterialIndex, 2.9f, 2.0f}, {kMaterialIndex, -0.5f, 0.0f}, {kEnabled, 0.0005f, 0.0f},
            {kEnabled, 0.002f, 1.0f},     {kAngle, 120.0f, 120.0f},
        };
        for (const auto& c : cases)
        {
            bindings.SetFloatValue(*system, c.index, c.value);
            EXPECT_EQ(c.read, bindings.GetFloatValue(*system, c.index)) << c.index << " set to " << c.value;
        }
        // Reads the field itself, to show that the value reached the module and was not merely
        // echoed by the bindings.
        EXPECT_EQ(120.0f, m.angle);
        // Index 20 is bound to nothing: reading it gives 0 and writing to it has no effect.
        EXPECT_EQ(0.0f, bindings.GetFloatValue(*system, 20));
        bindings.SetFloatValue(*system, 20, 5.0f);  // ignored

        // A curve scalar refreshes the optimized form in the same call.
        m.radius.speed.Reset(kMinMaxCurveCurve, 1.0f);
        ASSERT_TRUE(m.radius.speed.IsOptimized());
        // The flag is cleared by hand so that the check at the end can only succeed if
        // SetFloatValue builds the optimized form again.
        m.radius.speed.optimized = false;
        bindings.SetFloatValue(*system, kRadiusSpeed, 3.0f);
        EXPECT_EQ(3.0f, m.radius.speed.GetScalar());
        EXPECT_TRUE(m.radius.speed.IsOptimized());
    }

    // [SECTION] Four-wide math
    TEST(ParticleShapeMath, PolynomialsStayCloseToTheLibraryFunctions)
    {
        using namespace shapemath;
        // The cube root is exact at 1 and 512, but near the low end it runs high: the true root of
        // 0.005 is about 0.17100, so 0.17172 is 0.4 percent too large. That is within the relative
        // limit of 0.006 below and sets the inner radius of the sphere test.
        EXPECT_EQ(1.0f, FastCubeRoot(1.0f));
        EXPECT_NEAR(0.17172f, FastCubeRoot(0.005f), 1e-5f);
        EXPECT_EQ(8.0f, FastCubeRoot(512.0f));
        float phi[4] = {0.0f, 1.5707964f, 3.1415927f, -2.0f}, sn[4], cs[4];
        FastSinCos(phi, sn, cs);
        EXPECT_EQ(0.0f, sn[0]);
        EXPECT_EQ(0.0f, cs[1]) << "a quarter turn reduces to x = 0 exactly";
        EXPECT_EQ(0.0f, FastAtan2(0.0f, 1.0f));
        // The negative x axis is the seam of atan2: a y of +0 has to give +pi, as the library
        // function does.
        EXPECT_EQ(3.1415927f, FastAtan2(0.0f, -1.0f));
        EXPECT_EQ(-1.5707964f, FastAtan2(-1.0f, 0.0f));

        // Each worst error is gathered over the whole sweep and checked once, so a failure gives
        // one figure instead of thousands of messages.
        double cosError = 0.0, cbrtError = 0.0, atanError = 0.0;
        for (int i = 0; i <= 20000; ++i)
        {
            // The angle runs from -20 to 20 radians, over three turns each way, so the range
            // reduction is tested as well as the polynomial. Only lane 0 carries the swept angle.
            float a[4] = {-20.0f + 40.0f * (float)i / 20000.0f, 0, 0, 0};
            FastSinCos(a, sn, cs);
            cosError = fmax(cosError, fabs((double)cs[0] - cos((double)a[0])));
            cosError = fmax(cosError, fabs((double)sn[0] - sin((double)a[0])));
            // The cube root is swept from 0.005 to 1 and judged by relative error, since its
            // results vary from about 0.17 to 1.
            const float s = 0.005f + 0.995f * (float)i / 20000.0f;
            cbrtError = fmax(cbrtError, fabs((double)FastCubeRoot(s) / cbrt((double)s) - 1.0));
            // The two frequencies differ, so the point (x, y) wanders through all four quadrants
            // at changing distances. Choosing the other side of the seam at pi would show up as an
            // error of about 6.28.
            const float y = sinf((float)i * 0.01f) * 3.0f, x = cosf((float)i * 0.013f) * 2.0f;
            atanError = fmax(atanError, fabs((double)FastAtan2(y, x) - atan2((double)y, (double)x)));
        }
        // The measured errors go into the test report even when the test passes, so a slow drift
        // towards the limits can be noticed.
        RecordProperty("cosError", std::to_string(cosError));
        RecordProperty("cbrtRelativeError", std::to_string(cbrtError));
        RecordProperty("atan2Error", std::to_string(atanError));
        EXPECT_LT(cosError, 2e-6);
        EXPECT_LT(cbrtError, 0.006);
        EXPECT_LT(atanError, 2e-6);
    }

    // [SECTION] Spheres and boxes
    TEST(ParticleShapeSamplers, SpheresAndBoxesPlaceWithinTheirShape)
    {
        ShapeModule m;
        Seed(m);
        ShapeRun run;
        m.type = ShapeModule::kShapeSphere;
        run.Emit(m, 400);
        for (size_t i = 0; i < run.Count(); ++i)
        {
            const float r = Length(run.Position(i));
            // This bound lies just under FastCubeRoot(0.005) = 0.17172, the result at the low end
            // of the range tested above. The volume sampler therefore leaves a small core around
            // the centre empty. The upper bound allows a little rounding beyond radius 1.
            EXPECT_GE(r, 0.1716f);
            EXPECT_LE(r, 1.0001f);
            EXPECT_NEAR(1.0f, Length(run.Velocity(i)), 1e-5f) << "outward at the same speed";
        }
        m.type = ShapeModule::kShapeHemisphereSurface;
        run.Emit(m, 400);
        for (size_t i = 0; i < run.Count(); ++i)
        {
            EXPECT_GE(run.Position(i).z, 0.0f);
            EXPECT_GE(run.Velocity(i).z, 0.0f);
            // A surface shape has no spread in depth, so each particle lies at the radius itself,
            // within rounding.
            EXPECT_NEAR(1.0f, Length(run.Position(i)), 1e-5f);
        }
        m.type = ShapeModule::kShapeBox;
        // Box sizes are full side lengths, so a side of 2 spans -1 to 1, and a side of 0 puts the
        // coordinate at exactly 0. The box shrinks to a segment on the x axis.
        m.boxX = 2.0f;
        m.boxY = m.boxZ = 0.0f;
        run.Emit(m, 400);
        // Both start at the opposite end of the range, so that the samples replace them.
        float least = 1.0f, most = -1.0f;
        for (size_t i = 0; i < run.Count(); ++i)
        {
            EXPECT_EQ(0.0f, run.Position(i).y);
            EXPECT_EQ(0.0f, run.Position(i).z);
            least = fminf(least, run.Position(i).x);
            most = fmaxf(most, run.Position(i).x);
            EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), run.Velocity(i));
        }
        // The samples must stay within the box and also fill it. For a uniform draw the outer 0.1
        // at one end is 5 percent of the length, and 400 samples would all miss it with a chance
        // of about one in a billion.
        EXPECT_GE(least, -1.0f);
        EXPECT_LE(most, 1.0f);
        EXPECT_LT(least, -0.9f);
        EXPECT_GT(most, 0.9f);
    }

    TEST(ParticleShapeSamplers, BoxSurfacesAndEdgesPushCoordinatesToTheFaces)
    {
        for (int type : {(int)ShapeModule::kShapeBoxSurface, (int)ShapeModule::kShapeBoxEdges})
        {
            ShapeModule m;
            Seed(m);
            m.type = type;
            ShapeRun run;
            run.Emit(m, 300);
            int perAxis[3] = {};
            for (size_t i = 0; i < run.Count(); ++i)
            {
                int onFace = 0;
                for (int axis = 0; axis < 3; ++axis)
                {
                    // Exact comparison works because a coordinate pushed to a face becomes half
                    // the side itself, 0.5, instead of a value that merely comes close.
                    const bool face = fabsf(run.Position(i)[axis]) == 0.5f;
                    onFace += face;
                    perAxis[axis] += face;
                }
                // A point on a face has at least one coordinate at its limit, and a point on an
                // edge has at least two, because it lies where two faces meet.
                EXPECT_GE(onFace, type == ShapeModule::kShapeBoxSurface ? 1 : 2) << i;
            }
            // An even choice of axis would give about 100 hits on each axis for the surface and
            // 200 for the edges. The limit of 60 catches an axis that is missed or strongly
            // disfavoured.
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_GT(perAxis[axis], 60) << "every axis is chosen, type " << type;
        }
    }

    TEST(ParticleShapeSamplers, TheSameSeedGivesTheSameOffsets)
    {
        ShapeModule a, b;
        for (ShapeModule* m : {&a, &b})
        {
            m->type = ShapeModule::kShapeSphere;
            Seed(*m, 99u);
        }
        ShapeRun ra, rb;
        // 37 is nine groups of four and one particle more, so the partly filled last group is
        // compared too.
        ra.Emit(a, 37);
        rb.Emit(b, 37);
        std::set<float> distinct;
        for (size_t i = 0; i < 37; ++i)
        {
            EXPECT_EQ(ra.Position(i), rb.Position(i));
            distinct.insert(ra.Position(i).x);
        }
        // If the lanes were seeded alike, the particles of a group would share their x and the set
        // would hold far fewer than 37 values.
        EXPECT_EQ(37u, distinct.size()) << "the four lanes differ after the reseed";
    }

    // [SECTION] Arcs and the line
    TEST(ParticleShapeSamplers, EvenSpreadCoversTheArcFromEndToEnd)
    {
        // On a full circle the end meets the start, so the arc is divided by the count: 360 / 4 =
        // 90. A partial arc has two separate ends and both are used, so it is divided by the count
        // minus 1: 180 / 3 = 60. A single particle sits at the start.
        const struct
        {
            float arc;
            size_t count;
            std::vector<float> angles;
        } cases[] = {
            {360.0f, 4, {0.0f, 90.0f, 180.0f, 270.0f}},
            {180.0f, 4, {0.0f, 60.0f, 120.0f, 180.0f}},
            {360.0f, 1, {0.0f}},
        };
        for (const auto& c : cases)
        {
            ShapeModule m;
            Seed(m);
            m.type = ShapeModule::kShapeCircleRim;
            m.arc.value = c.arc;
            m.arc.mode = MultiModeParameter::kEvenSpread;
            ShapeRun run;
            run.Emit(m, c.count);
            for (size_t i = 0; i < c.count; ++i)
                EXPECT_NEAR(c.angles[i], run.AngleOf(i), 1e-3f) << "arc " << c.arc << " particle " << i;
        }
        ShapeModule line;
        Seed(line);
        line.type = ShapeModule::kShapeLine;
        // The radius is half the line's length, so the line runs from -2 to 2.
        line.radius.value = 2.0f;
        line.radius.mode = MultiModeParameter::kEvenSpread;
        ShapeRun run;
        run.Emit(line, 5);
        for (size_t i = 0; i < 5; ++i)
        {
            // Five particles with both ends included leave four gaps of 4 / 4 = 1, giving -2, -1,
            // 0, 1 and 2. The line also replaces the incoming +z heading with +y.
            EXPECT_NEAR(-2.0f + (float)i, run.Position(i).x, 1e-5f);
            EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), run.Velocity(i));
        }
    }

    TEST(ParticleShapeSamplers, ARandomArcWithASpreadTakesOnlyItsSteps)
    {
        ShapeModule m;
        Seed(m);
        m.type = ShapeModule::kShapeCircleRim;
        // The spread is a fraction of the arc: 0.25 of 360 degrees allows births only at multiples
        // of 90.
        m.arc.spread = 0.25f;
        ShapeRun run;
        run.Emit(m, 200);
        std::set<int> seen;
        for (size_t i = 0; i < run.Count(); ++i)
        {
            const float a = run.AngleOf(i);
            const float nearest = roundf(a / 90.0f) * 90.0f;
            EXPECT_NEAR(nearest, a, 1e-3f);
            // The remainder folds 360 onto 0, so a particle just short of a full turn counts as
            // one at the start.
            seen.insert((int)nearest % 360);
        }
        // Comparing whole sets checks both sides: no other angle occurs, and all four steps are
        // reached.
        EXPECT_EQ((std::set<int>{0, 90, 180, 270}), seen);
    }

    // The angle of one particle born at the step's end after the phase ran for the given time.
    float LoopAngle(ShapeModule& m, float seconds, float dt = 0.125f)
    {
        // Advances the phase in steps of dt; 1.25 seconds take ten updates of 0.125. The small
        // margin keeps rounding in t from adding an extra step. The phase stays in the module, so
        // each measurement needs a fresh one.
        for (float t = 0.0f; t < seconds - 1e-6f; t += dt)
            m.Update(5.0f, t, dt);
        ShapeRun run;
        run.Emit(m, 1);
        return run.AngleOf(0);
    }

    TEST(ParticleShapeSamplers, LoopAndPingPongFollowThePhase)
    {
        // Speed counts full turns per second, whatever the arc. Loop takes the travelled angle
        // modulo the arc: at 0.375 s the phase has gone 135 degrees, and on an arc of 90 that
        // leaves 45. PingPong mirrors it at the end: at speed 0.5, 1.75 s is 315 degrees, and on
        // an arc of 180 the way back ends at 360 - 315 = 45.
        const struct
        {
            int mode;
            float arc;
            float speed;
            float seconds;
            float angle;
        } cases[] = {
            {MultiModeParameter::kLoop, 360.0f, 1.0f, 0.25f, 90.0f},
            {MultiModeParameter::kLoop, 360.0f, 1.0f, 1.25f, 90.0f},  // once round per second
            {MultiModeParameter::kLoop, 90.0f, 1.0f, 0.125f, 45.0f},
            {MultiModeParameter::kLoop, 90.0f, 1.0f, 0.375f, 45.0f},  // four times per second
            {MultiModeParameter::kPingPong, 180.0f, 0.5f, 0.5f, 90.0f},
            {MultiModeParameter::kPingPong, 180.0f, 0.5f, 0.875f, 157.5f},
            {MultiModeParameter::kPingPong, 180.0f, 0.5f, 1.5f, 90.0f},   // on its way back
            {MultiModeParameter::kPingPong, 180.0f, 0.5f, 1.75f, 45.0f},
        };
        for (const auto& c : cases)
        {
            ShapeModule m;
            Seed(m);
            m.type = ShapeModule::kShapeCircleRim;
            m.arc.mode = c.mode;
            m.arc.value = c.arc;
            m.arc.speed.SetConstant(c.speed);
            EXPECT_NEAR(c.angle, LoopAngle(m, c.seconds), 0.01f) << c.mode << " arc " << c.arc << " at " << c.seconds;
        }
    }

    TEST(ParticleShapeSamplers, LoopParticlesOfOneStepSpreadByBirthTime)
    {
        ShapeModule m;
        Seed(m);
        m.type = ShapeModule::kShapeCircleRim;
        m.arc.mode = MultiModeParameter::kLoop;
        m.Update(5.0f, 0.0f, 0.25f);  // 0 -> 90 degrees
        ShapeRun run;
        // Four particles born at the end, a third, two thirds and the whole of the step ago.
        run.Emit(m, 4, EmitTiming{1.0f / 3.0f, 0.0f});
        // Particle i is i thirds of a step old, and the phase moved 90 degrees during the step, so
        // each one lies 30 degrees behind the one before it.
        const float expected[4] = {90.0f, 60.0f, 30.0f, 0.0f};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(expected[i], run.AngleOf(i), 0.01f) << i;
        // Emitting does not advance the phase, so the second run still ends at 90 degrees. With a
        // timing step of 0 all four are placed at the end of the step, despite the 2.0 in the
        // second field.
        run.Emit(m, 4, EmitTiming{0.0f, 2.0f});
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(90.0f, run.AngleOf(i), 0.01f) << "a timing step of 0, particle " << i;
    }

    TEST(ParticleShapeSamplers, ConeAnglesTiltTheDirection)
    {
        ShapeModule m;
        Seed(m);
        // At angle 0 the cone is a cylinder: births fill the base disc at z = 0, and the
        // directions stay parallel to the axis.
        m.angle = 0.0f;
        ShapeRun run;
        run.Emit(m, 64);
        for (size_t i = 0; i < run.Count(); ++i)
        {
            EXPECT_EQ(0.0f, run.Position(i).z);
            EXPECT_LE(Length(run.Position(i)), 1.0001f);
            EXPECT_NEAR(0.0f, Length(run.Velocity(i) - Vector3f(0.0f, 0.0f, 1.0f)), 1e-6f);
        }
        m.type = ShapeModule::kShapeConeBaseRim;
        m.angle = 90.0f;
        run.Emit(m, 64);
        for (size_t i = 0; i < run.Count(); ++i)
        {
            EXPECT_NEAR(0.0f, run.Velocity(i).z, 1e-5f) << "in the base plane";
            EXPECT_NEAR(1.0f, Length(run.Position(i)), 1e-5f);
            // On a rim of radius 1 the position is itself a unit vector pointing away from the
            // axis. At 90 degrees the direction should be the same vector, so their difference is
            // zero.
            const Vector3f outward = run.Position(i) - run.Velocity(i);
            EXPECT_NEAR(0.0f, Length(outward), 1e-4f) << "away from the axis";
        }
        m.type = ShapeModule::kShapeConeVolume;
        m.angle = 0.0f;
        m.length = 3.0f;
        run.Emit(m, 64);
        float reach = 0.0f;
        for (size_t i = 0; i < run.Count(); ++i)
        {
            EXPECT_GE(run.Position(i).z, 0.0f);
            EXPECT_LE(run.Position(i).z, 3.0f);
            reach = fmaxf(reach, run.Position(i).z);
        }
        // Shows that births use the length and do not gather near the base; the bounds in the loop
        // would also accept a z of 0 for all of them.
        EXPECT_GT(reach, 2.5f);
    }

    // [SECTION] The shared last step
    TEST(ParticleShapeSamplers, ARandomDirectionIsUniformOnTheSphere)
    {
        ShapeModule m;
        Seed(m);
        // A plain box leaves every direction at +z, so any scatter seen here comes from the random
        // blend alone.
        m.type = ShapeModule::kShapeBox;
        m.randomDirectionAmount = 1.0f;
        ShapeRun run;
        const size_t n = 4000;
        run.Emit(m, n);
        Vector3f mean(0.0f, 0.0f, 0.0f);
        int upper = 0;
        for (size_t i = 0; i < n; ++i)
        {
            EXPECT_NEAR(1.0f, Length(run.Velocity(i)), 1e-4f);
            mean += run.Velocity(i);
            upper += run.Velocity(i).z > 0.5f;
        }
        mean *= 1.0f / (float)n;
        // The mean of n independent unit vectors has a length of about 1 / sqrt(n), here 0.016. A
        // limit of 0.05 leaves room for chance but still shows a preferred direction.
        EXPECT_LT(Length(mean), 0.05f);
        // The share of a sphere's area above height h is (1 - h) / 2, which is 0.25 for h = 0.5.
        // With 4000 samples the standard deviation is about 0.007, so the tolerance spans four of
        // them.
        EXPECT_NEAR(0.25f, (float)upper / (float)n, 0.03f) << "a quarter of the sphere's area lies above z = 0.5";
    }

    TEST(ParticleShapeSamplers, ASphericalDirectionPointsAwayFromTheCentre)
    {
        ShapeModule m;
        Seed(m);
        m.type = ShapeModule::kShapeBox;
        m.sphericalDirectionAmount = 1.0f;
        ShapeRun run;
        run.Emit(m, 100);
        for (size_t i = 0; i < run.Count(); ++i)
        {
            const Vector3f p = run.Position(i);
            // At an amount of 1 the box's own +z no longer counts, and the direction is the offset
            // brought to unit length.
            const Vector3f outward = p * (1.0f / Length(p));
            EXPECT_NEAR(0.0f, Length(run.Velocity(i) - outward), 1e-4f) << i;
        }
        // A box without extent puts every birth at the centre, where the offset has no direction
        // to normalize. The result falls back to +x, which the alignment test below uses to obtain
        // particles heading that way.
        m.boxX = m.boxY = m.boxZ = 0.0f;
        run.Emit(m, 4);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), run.Velocity(i)) << "born at the centre";
    }

    TEST(ParticleShapeSamplers, AlignmentTurnsParticlesTowardsTheirDirection)
    {
        const float pi = 3.1415927f, half = 1.5707964f;
        // The expected pair holds the rotations about x and about y, in radians.
        struct Case
        {
            const char* what;
            void (*set)(ShapeModule&);
            Vector2f expected;
        };
        // No shape is simply told where to aim, so each row builds its direction. A plain box
        // keeps +z. A box with only z extent and a full spherical amount sends its lower half
        // towards -z. A box without extent falls back to +x, and a line emits along +y.
        const Case cases[] = {
            {"+z", [](ShapeModule& m) { m.type = ShapeModule::kShapeBox; m.boxX = m.boxY = 0.0f; }, Vector2f(0.0f, pi)},
            {"-z", [](ShapeModule& m) {
                 m.type = ShapeModule::kShapeBox;
                 m.boxX = m.boxY = 0.0f;
                 m.sphericalDirectionAmount = 1.0f;
             }, Vector2f(0.0f, 0.0f)},
            {"+x", [](ShapeModule& m) {
                 m.type = ShapeModule::kShapeBox;
                 m.boxX = m.boxY = m.boxZ = 0.0f;
                 m.sphericalDirectionAmount = 1.0f;
             }, Vector2f(0.0f, half)},
            {"up", [](ShapeModule& m) { m.type = ShapeModule::kShapeLine; }, Vector2f(-half, -half)},
        };
        for (const Case& c : cases)
        {
            ShapeModule m;
            Seed(m);
            m.alignToDirection = true;
            c.set(m);
            ShapeRun run;
            // Has to come before Emit, which clears the rotation arrays only when 3D rotation is
            // on; alignment then writes its angles there.
            run.p.Enable3DRotation();
            run.Emit(m, 64);
            int checked = 0;
            for (size_t i = 0; i < run.Count(); ++i)
            {
                // The -z case is the half of the box below its centre.
                if (c.expected.y == 0.0f && c.expected.x == 0.0f && run.Position(i).z >= 0.0f)
                    continue;
                EXPECT_NEAR(c.expected.x, run.p.rotation[0][i], 1e-5f) << c.what;
                EXPECT_NEAR(c.expected.y, run.p.rotation[1][i], 1e-5f) << c.what;
                ++checked;
            }
            // Guards against a loop that skipped everything. About half of the 64 particles remain
            // in the -z case.
            EXPECT_GT(checked, 10) << c.what;
        }
    }

    TEST(ParticleShapeSamplers, TheRotationAxisFallsBackToTheOffsetAndThenToY)
    {
        ShapeModule m;
        Seed(m);
        m.type = ShapeModule::kShapeBox;
        m.boxY = m.boxZ = 0.0f;
        m.boxX = 4.0f;
        ShapeRun run;
        // The axis arrays must exist before Emit is called with setAxis on.
        run.p.EnableAxisOfRotation();
        run.Emit(m, 64, EmitTiming{0.0f, 0.0f}, Vector3f(1.0f, 1.0f, 1.0f), true);
        for (size_t i = 0; i < run.Count(); ++i)
        {
            const float x = run.Position(i).x;
            // Very short offsets are left out, so that the sign of x clearly decides which way the
            // axis points.
            if (fabsf(x) <= 0.1f)
                continue;
            const Vector3f axis(run.p.axisOfRotation[0][i], run.p.axisOfRotation[1][i], run.p.axisOfRotation[2][i]);
            // The direction here is +z and gives no axis of its own, so the offset decides: z
            // cross (x, 0, 0) is (0, x, 0). That points along +y to the right of the centre and
            // along -y to the left.
            EXPECT_NEAR(0.0f, Length(axis - Vector3f(0.0f, x > 0.0f ? 1.0f : -1.0f, 0.0f)), 1e-6f) << i;
        }
        // Now the offset also lies along z, so the cross product is zero too and the last
        // fallback, +y, applies to all particles.
        m.boxX = 0.0f;
        m.boxZ = 2.0f;
        run.Emit(m, 8, EmitTiming{0.0f, 0.0f}, Vector3f(1.0f, 1.0f, 1.0f), true);
        for (size_t i = 0; i < run.Count(); ++i)
            EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f),
                      Vector3f(run.p.axisOfRotation[0][i], run.p.axisOfRotation[1][i], run.p.axisOfRotation[2][i]));
    }

    TEST(ParticleShapeSamplers, ScaleAndTransformApplyToOffsetAndDirection)
    {
        ShapeModule m;
        Seed(m);
        m.type = ShapeModule::kShapeLine;
        // Even spread with two particles and the default radius of 1 puts them at exactly x = -1
        // and x = 1, so the results below can be compared without a tolerance.
        m.radius.mode = MultiModeParameter::kEvenSpread;
        Matrix4x4f quarterTurn = Matrix4x4f::identity;  // x -> y, y -> -x
        // Get takes the row and then the column, and column 0 holds the image of the x axis, here
        // (0, 1, 0).
        quarterTurn.Get(0, 0) = 0.0f;
        quarterTurn.Get(1, 0) = 1.0f;
        quarterTurn.Get(0, 1) = -1.0f;
        quarterTurn.Get(1, 1) = 0.0f;
        ShapeRun run;
        run.Emit(m, 2, EmitTiming{0.0f, 0.0f}, Vector3f(3.0f, 1.0f, 1.0f), false, quarterTurn);
        // Scale comes first and the transform second: -1 becomes -3 on x and then turns to -3 on
        // y. In the other order the x scale would meet a point already on the y axis, and the
        // result would be -1.
        EXPECT_EQ(Vector3f(0.0f, -3.0f, 0.0f), run.Position(0));
        EXPECT_EQ(Vector3f(0.0f, 3.0f, 0.0f), run.Position(1));
        EXPECT_EQ(Vector3f(-1.0f, 0.0f, 0.0f), run.Velocity(0));
    }

    TEST_F(ParticleShapeTest, ADisabledModuleLeavesParticlesAtTheEmitter)
    {
        ParticleSystem* system = MakeSystem("Off");
        system->GetModules().shape.enabled = false;
        // A sphere would scatter both births and directions, so the test would fail if the
        // disabled module still ran.
        system->GetModules().shape.type = ShapeModule::kShapeSphere;
        system->Play(true);
        ExpectEverythingOnTheEmitterAxis(*system, 10);
    }

    // [SECTION] Bounds
    TEST(ParticleShapeBounds, TheBoxOfTheShapeIsWidenedByTheTravel)
    {
        // d0 and d1 are the ends of the range of travel distances along the direction; min and max
        // are the expected box.
        struct Case
        {
            const char* what;
            void (*set)(ShapeModule&);
            Vector3f scale;
            float d0, d1;
            Vector3f min, max;
        };
        const Vector3f one(1.0f, 1.0f, 1.0f);
        // The box has half sides 1, 2 and 3 and emits along +z, so only its upper z grows, to 3 +
        // 10 = 13. The sphere emits all round: 1 + 5 = 6 on each side. The cone reaches 1 + 1 = 2
        // sideways and keeps 1 in z even at 90 degrees. The line is scaled to 3 * 2 = 6 and
        // travels 1 along y, with a margin of 0.1 on y and z to give it thickness. A mesh shape
        // without a mesh yields an empty box.
        const Case cases[] = {
            {"box", [](ShapeModule& m) { m.type = ShapeModule::kShapeBox; m.boxX = 2.0f; m.boxY = 4.0f; m.boxZ = 6.0f; },
             one, 0.0f, 10.0f, Vector3f(-1.0f, -2.0f, -3.0f), Vector3f(1.0f, 2.0f, 13.0f)},
            {"sphere", [](ShapeModule& m) { m.type = ShapeModule::kShapeSphere; }, one, 0.0f, 5.0f,
             Vector3f(-6.0f, -6.0f, -6.0f), Vector3f(6.0f, 6.0f, 6.0f)},
            {"cone", [](ShapeModule& m) { m.angle = 90.0f; }, one, 0.0f, 1.0f, Vector3f(-2.0f, -2.0f, 0.0f),
             Vector3f(2.0f, 2.0f, 1.0f)},
            {"line", [](ShapeModule& m) { m.type = ShapeModule::kShapeLine; m.radius.value = 3.0f; },
             Vector3f(2.0f, 1.0f, 1.0f), 0.0f, 1.0f, Vector3f(-6.0f, -0.1f, -0.1f), Vector3f(6.0f, 1.1f, 0.1f)},
            {"mesh without a mesh", [](ShapeModule& m) { m.type = ShapeModule::kShapeMeshAsset; }, one, 0.0f, 0.0f,
             Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)},
        };
        for (const Case& c : cases)
        {
            ShapeModule m;
            c.set(m);
            Vector3f min(0.0f, 0.0f, 0.0f), max(0.0f, 0.0f, 0.0f);
            // Copies, because the function takes the distances by reference and may change them,
            // as the sphere case after the loop shows.
            float d0 = c.d0, d1 = c.d1;
            m.CalculateProceduralBounds(min, max, c.scale, d0, d1);
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_NEAR(c.min[axis], min[axis], 1e-5f) << c.what << " axis " << axis;
                EXPECT_NEAR(c.max[axis], max[axis], 1e-5f) << c.what << " axis " << axis;
            }
        }
        // A random direction on a non-cone makes the distances absolute.
        ShapeModule m;
        m.type = ShapeModule::kShapeSphere;
        m.randomDirectionAmount = 0.5f;
        Vector3f min, max;
        // A random direction may point either way, so the sign of a distance says nothing any
        // more. The absolute values 2 and 3 are written back to the caller, and the larger one
        // widens the unit sphere to 1 + 3 = 4.
        float d0 = -2.0f, d1 = -3.0f;
        m.CalculateProceduralBounds(min, max, Vector3f(1.0f, 1.0f, 1.0f), d0, d1);
        EXPECT_EQ(2.0f, d0);
        EXPECT_EQ(3.0f, d1);
        EXPECT_EQ(4.0f, max.x);
    }

    // [SECTION] Mesh shapes
    TEST(ParticleShapeMesh, TheSortPutsTheLargestAreaFirst)
    {
        // Counts 0 and 1 have nothing to reorder but must still be accepted; for 0 the data
        // pointer of the empty vector may be null.
        for (size_t count : {size_t(0), size_t(1), size_t(7), size_t(31), size_t(32), size_t(66), size_t(5000)})
        {
            std::vector<ShapeMeshTriangle> table(count);
            // A multiset keeps repeated areas, so comparing it before and after the sort reveals
            // an entry that was lost or duplicated, even among ties.
            std::multiset<float> areas;
            uint32_t state = 12345u;
            for (size_t i = 0; i < count; ++i)
            {
                // A small congruential generator whose unsigned arithmetic wraps at 32 bits, so
                // the input is the same on every platform. The top eight bits allow just 256
                // different areas, so 5000 entries must share many of them.
                state = state * 1664525u + 1013904223u;
                table[i] = ShapeMeshTriangle{(float)(state >> 24) * 0.5f, {(uint16_t)i, 0, 0}, 0};  // many ties
                areas.insert(table[i].area);
            }
            SortTrianglesByArea(table.data(), count);
            for (size_t i = 1; i < count; ++i)
                ASSERT_GE(table[i - 1].area, table[i].area) << count << " at " << i;
            std::multiset<float> after;
            for (const ShapeMeshTriangle& t : table)
                after.insert(t.area);
            EXPECT_EQ(areas, after) << count;
        }
        // Already sorted either way round, and all equal.
        std::vector<ShapeMeshTriangle> ordered(4000), equal(4000);
        // Ordered and all-equal inputs are the classic bad cases of a partitioning sort: a poor
        // pivot splits off one element at a time. The first table rises, the opposite of the
        // wanted order, so it has to be reversed completely.
        for (size_t i = 0; i < ordered.size(); ++i)
        {
            ordered[i] = ShapeMeshTriangle{(float)i, {0, 0, 0}, 0};
            equal[i] = ShapeMeshTriangle{1.0f, {0, 0, 0}, 0};
        }
        SortTrianglesByArea(ordered.data(), ordered.size());
        EXPECT_EQ(3999.0f, ordered.front().area);
        EXPECT_EQ(0.0f, ordered.back().area);
        SortTrianglesByArea(equal.data(), equal.size());
        EXPECT_EQ(1.0f, equal[1234].area);
    }

    TEST(ParticleShapeMesh, EdgeAndTriangleWeights)
    {
        float w[3];
        // The whole part of the argument picks the edge and the fraction is the position along it.
        // At 2.5 that is halfway along the third edge, which closes the triangle from corner 2
        // back to corner 0. The corner opposite the edge gets weight 0.
        ShapeEdgeWeights(0.5f, w);
        EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(w[0], w[1], w[2])) << "between corners 0 and 1";
        ShapeEdgeWeights(2.5f, w);
        EXPECT_EQ(Vector3f(0.5f, 0.0f, 0.5f), Vector3f(w[0], w[1], w[2])) << "between corners 2 and 0";
        // 0.7 + 0.6 = 1.3 lies beyond the triangle, in the other half of the parallelogram.
        // Mirroring turns the pair into 0.3 and 0.4 and leaves 0.3 for the third corner, so the
        // weights add up to 1 and no draw has to be thrown away.
        ShapeTriangleWeights(0.7f, 0.6f, w);
        EXPECT_NEAR(0.3f, w[0], 1e-6f);
        EXPECT_NEAR(0.4f, w[1], 1e-6f);
        EXPECT_NEAR(0.3f, w[2], 1e-6f);
    }

    class ParticleShapeMeshTest : public ParticleShapeTest
    {
    protected:
        // Sub-meshes without an entry in topologies are made of triangles, so most tests can leave
        // the last argument out.
        Mesh* MakeMesh(std::vector<Vector3f> positions, std::vector<std::vector<uint16_t>> subMeshes,
                       std::vector<int32_t> topologies = {})
        {
            // This overload hides the base class function of the same name, hence the qualified
            // call. The base registers the mesh for TearDown; its placeholder vertices are
            // replaced right after.
            Mesh* mesh = ParticleShapeTest::MakeMesh(0);
            mesh->SetVertices(positions.data(), (uint32_t)positions.size());
            mesh->SetSubMeshCount((uint32_t)subMeshes.size(), false);
            for (size_t s = 0; s < subMeshes.size(); ++s)
                EXPECT_TRUE(mesh->SetIndices(subMeshes[s].data(), (uint32_t)subMeshes[s].size(), (uint32_t)s,
                                             s < topologies.size() ? topologies[s] : kMeshTopologyTriangles,
                                             kSetIndices16Bit));
            return mesh;
        }

        // Areas 3 (first) and 1 (second), the smaller listed first.
        Mesh* TwoTriangles()
        {
            // The small triangle starts at x = 10 and the large one ends at x = 3, so a test can
            // tell from a particle's x alone which one it was born on.
            return MakeMesh({Vector3f(10, 0, 0), Vector3f(11, 0, 0), Vector3f(10, 2, 0), Vector3f(0, 0, 0),
                             Vector3f(3, 0, 0), Vector3f(0, 2, 0)},
                            {{0, 1, 2, 3, 4, 5}});
        }

        // Settings that decide the triangle table, such as the chosen sub-mesh, have to be set
        // before this call, because AcquireMeshData builds the table. After a successful acquire
        // the caller gives the data back with ReleaseMeshData.
        static void UseMesh(ShapeModule& m, Mesh* mesh)
        {
            Seed(m);
            m.type = ShapeModule::kShapeMeshAsset;
            m.m_Mesh = mesh;
            m.AcquireMeshData(Matrix4x4f::identity);
        }
    };

    TEST_F(ParticleShapeMeshTest, TrianglesAreDrawnByArea)
    {
        ShapeModule m;
        UseMesh(m, TwoTriangles());
        ASSERT_EQ(2u, m.triangleTable.size());
        EXPECT_EQ(3.0f, m.triangleTable[0].area);
        EXPECT_EQ(3, m.triangleTable[0].index[0]) << "largest first";
        EXPECT_EQ(4.0f, m.meshTotalArea);
        // Both modes first draw a triangle by area and then a point on its edges or inside it, so
        // the large triangle should receive 3 / 4 of the births in either mode.
        for (int mode : {(int)ShapeModule::kPlacementEdge, (int)ShapeModule::kPlacementTriangle})
        {
            m.placementMode = mode;
            ShapeRun run;
            run.Emit(m, 4000);
            int large = 0;
            for (size_t i = 0; i < run.Count(); ++i)
                large += run.Position(i).x < 5.0f;
            EXPECT_NEAR(0.75f, (float)large / 4000.0f, 0.03f) << "mode " << mode;
        }
        m.ReleaseMeshData();
        EXPECT_EQ(nullptr, m.meshData);
    }

    TEST_F(ParticleShapeMeshTest, StripsBecomeTrianglesWithTheOddOnesTurned)
    {
        ShapeModule m;
        UseMesh(m, MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(2, 2, 0)},
                            {{0, 1, 2, 2, 3, 4}}, {kMeshTopologyTriangleStrip}));
        // The strip holds four windows. (1, 2, 2) and (2, 2, 3) repeat a vertex, have no area and
        // are dropped. The last window, (2, 3, 4), has an odd position, so its first two corners
        // are swapped to keep the winding: (3, 2, 4).
        ASSERT_EQ(2u, m.triangleTable.size());
        // Both triangles have an area of 0.5, so the sort may leave them in either order; a set
        // makes the comparison independent of it.
        std::set<std::vector<int>> triangles;
        for (const ShapeMeshTriangle& t : m.triangleTable)
            triangles.insert({t.index[0], t.index[1], t.index[2]});
        EXPECT_EQ((std::set<std::vector<int>>{{0, 1, 2}, {3, 2, 4}}), triangles);
        m.ReleaseMeshData();
    }

    TEST_F(ParticleShapeMeshTest, OneSubMeshCanBeChosenAndALineSubMeshSpoilsTheMesh)
    {
        const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                                 Vector3f(5, 0, 0), Vector3f(6, 0, 0), Vector3f(5, 1, 0)};
        ShapeModule m;
        m.m_UseMeshMaterialIndex = true;
        m.m_MeshMaterialIndex = 1;
        UseMesh(m, MakeMesh(positions, {{0, 1, 2}, {3, 4, 5}, {0, 2, 1}}));
        ASSERT_EQ(1u, m.triangleTable.size());
        EXPECT_EQ(3, m.triangleTable[0].index[0]);
        // The slot counts the sub-meshes taken into the table, not those of the mesh: the chosen
        // sub-mesh 1 becomes slot 0 and is matched by a single colour entry.
        EXPECT_EQ(0, m.triangleTable[0].slot);
        EXPECT_EQ(1u, m.subMeshColors.size());
        m.ReleaseMeshData();

        ShapeModule lines;
        // With all sub-meshes in use, one made of lines is enough to reject the mesh: nothing is
        // cached, the table stays empty, and particles keep the position and heading they came
        // with.
        Mesh* mixed = MakeMesh(positions, {{0, 1, 2}, {3, 4}}, {kMeshTopologyTriangles, kMeshTopologyLines});
        UseMesh(lines, mixed);
        EXPECT_EQ(nullptr, lines.cachedMesh);
        EXPECT_TRUE(lines.triangleTable.empty());
        ShapeRun run;
        run.Emit(lines, 4);
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), run.Position(0)) << "nothing emitted from the shape";
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), run.Velocity(0));
        // Restricting the module to sub-mesh 0 takes the lines out of consideration, so the same
        // mesh is accepted on the next acquire.
        lines.m_UseMeshMaterialIndex = true;
        lines.m_MeshMaterialIndex = 0;
        lines.AcquireMeshData(Matrix4x4f::identity);
        EXPECT_EQ(mixed, lines.cachedMesh) << "the whole build runs again at every acquire";
        EXPECT_EQ(1u, lines.triangleTable.size());
        lines.ReleaseMeshData();
    }

    TEST_F(ParticleShapeMeshTest, AnIndexPastTheVerticesMakesTheMeshUnusable)
    {
        Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {{0, 1, 2}});
        SharedMeshData& shared = mesh->GetWritableSharedMeshData();
        // The indices were stored as 16-bit values by MakeMesh, so the buffer is viewed as such.
        // The bad index is written afterwards, directly into the buffer, so it bypasses
        // SetIndices.
        uint16_t* indices = reinterpret_cast<uint16_t*>(shared.m_IndexBuffer.data());
        indices[2] = 40;
        ShapeModule m;
        UseMesh(m, mesh);
        EXPECT_EQ(nullptr, m.cachedMesh);
        // A rejected mesh leaves no data held, so this test has nothing to release.
        EXPECT_EQ(nullptr, m.meshData);
        ShapeRun run;
        run.Emit(m, 8);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), run.Position(i));
    }

    TEST_F(ParticleShapeMeshTest, VerticesTakeScaleNormalOffsetAndTheirColours)
    {
        // All three vertices coincide and share normal and colour, so the expected result does not
        // depend on which vertex is drawn.
        Mesh* mesh = MakeMesh({Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0)}, {{0, 1, 2}});
        const Vector3f normals[3] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
        mesh->SetNormals(normals, 3);
        const ColorRGBA32 red[3] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)};
        mesh->SetColors32(red, 3);
        ShapeModule m;
        m.m_MeshScale = 2.0f;
        m.m_MeshNormalOffset = 0.5f;
        UseMesh(m, mesh);
        ASSERT_EQ(mesh, m.cachedMesh);
        ShapeRun run;
        // The colours need live slots before they can be written. Emit later resizes to the same
        // count of 5, which keeps them.
        run.p.Reserve(8);
        run.p.Resize(5);
        for (size_t i = 0; i < 5; ++i)
            run.p.color[i] = ColorRGBA32(255, 255, 255, 128);
        run.Emit(m, 5);
        for (size_t i = 0; i < 5; ++i)
        {
            // The scale doubles x from 1 to 2, and the normal offset then adds 0.5 along y. The
            // offset itself is not scaled, or y would be 1.
            EXPECT_EQ(Vector3f(2.0f, 0.5f, 0.0f), run.Position(i));
            EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), run.Velocity(i)) << "along the normal";
            const ColorRGBA32 c = run.p.color[i];
            // The tint multiplies channel by channel: white times red gives red, and an alpha of
            // 128 times a full 255 stays 128.
            EXPECT_EQ(ColorRGBA32(255, 0, 0, 128).AsUInt32(), c.AsUInt32()) << "the vertex colour tints";
        }
        m.ReleaseMeshData();
    }

    TEST_F(ParticleShapeMeshTest, AReplacedOrDeletedMeshIsNoticedBeforeEmission)
    {
        ParticleSystem* system = MakeSystem("Mesh");
        ShapeModule& shape = system->GetModules().shape;
        shape.type = ShapeModule::kShapeMeshAsset;
        shape.m_Mesh = TwoTriangles();
        system->Play(true);
        Frame();
        ASSERT_EQ(2u, shape.triangleTable.size());
        // Only the reference is changed and the module is not told; the next frame has to notice
        // that the cached mesh is a different one.
        shape.m_Mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {{0, 1, 2}});
        Frame();
        EXPECT_EQ(1u, shape.triangleTable.size()) << "rebuilt for the new mesh";
        EXPECT_EQ(nullptr, shape.meshData) << "released at the job's end";

        DestroyObjectImmediate(shape.m_Mesh.Get());
        // Checked without a frame in between: destroying the mesh itself clears the cached
        // pointer, so no later step can follow it to a deleted object.
        EXPECT_EQ(nullptr, shape.cachedMesh);
        // Removes the particles born on the mesh, whose positions would fail the check for the
        // emitter axis. The system keeps playing and fills up again from the emitter.
        system->Clear();
        ExpectEverythingOnTheEmitterAxis(*system, 12);
    }

    TEST_F(ParticleShapeMeshTest, AChangedMeshWaitsForTheRunningJobThenIsMeasuredAgain)
    {
        ParticleSystem* system = MakeSystem("Changed");
        Mesh* mesh = TwoTriangles();
        ShapeModule& shape = system->GetModules().shape;
        shape.type = ShapeModule::kShapeMeshAsset;
        shape.m_Mesh = mesh;
        system->Play(true);
        Frame();
        ASSERT_EQ(4.0f, shape.meshTotalArea);
        // The clock is moved by hand and only the first half of the update is run, so the job is
        // still pending when the mesh changes below. Frame is not used, because the mesh has to
        // change before the update is ended.
        particletest::TestClock() += 1.0 / 60.0;
        ParticleSystem::BeginUpdateAll();
        ASSERT_TRUE(system->HasPendingUpdateJob());
        std::vector<Vector3f> doubled(mesh->GetVertexCount());
        mesh->GetPositions(doubled.data());
        for (Vector3f& v : doubled)
            v = v * 2.0f;
        mesh->SetVertices(doubled.data(), (uint32_t)doubled.size());
        EXPECT_FALSE(system->HasPendingUpdateJob()) << "the job finished before the table changed";
        // Doubling all lengths multiplies areas by four: the total goes from 4 to 16 and the
        // larger triangle from 3 to 12. No acquire is called here; the new values follow from
        // SetVertices itself.
        EXPECT_EQ(16.0f, shape.meshTotalArea);
        EXPECT_EQ(12.0f, shape.triangleTable[0].area);
        ParticleSystem::EndUpdateAll();
    }

    TEST_F(ParticleShapeMeshTest, ARendererMaterialWithOnlyATintGivesTheTint)
    {
        Mesh* mesh = TwoTriangles();
        GameObject* go = MakeObject("Drawn");
        MeshFilter* filter = static_cast<MeshFilter*>(AddComponent(*go, TypeOf<MeshFilter>()));
        MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*go, TypeOf<MeshRenderer>()));
        filter->SetSharedMesh(mesh->GetInstanceID());
        Shader* shader = particletest::BuildVertexColorParticleShader("Test/ParticleShapeTint", false);
        ASSERT_NE(nullptr, shader);
        Material* material = Material::CreateMaterial(shader, 0);
        FastPropertyName color, tint;
        color.Init("_Color");
        tint.Init("_TintColor");
        // The tint should be used only because there is no _Color, so the test first makes sure
        // that the shader does not declare one.
        ASSERT_FALSE(material->HasProperty(color.index));
        material->SetColor(tint.index, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material->GetInstanceID(), 0);

        ShapeModule m;
        Seed(m);
        m.type = ShapeModule::kShapeMeshRenderer;
        // Only the renderer is given. The module finds the mesh through it, which the check of
        // cachedMesh confirms.
        m.m_MeshRenderer = renderer;
        m.AcquireMeshData(Matrix4x4f::identity);
        ASSERT_EQ(mesh, m.cachedMesh);
        ASSERT_EQ(1u, m.subMeshColors.size());
        EXPECT_EQ(ColorRGBA32(0, 255, 0, 255).AsUInt32(), m.subMeshColors[0].AsUInt32());
        ShapeRun run;
        run.p.Reserve(8);
        run.p.Resize(4);
        for (size_t i = 0; i < 4; ++i)
            run.p.color[i] = ColorRGBA32(200, 200, 200, 255);
        run.Emit(m, 4);
        // The material's green multiplies the particle's grey: 200 times 0 is 0 for red and blue,
        // and 200 times 255 / 255 stays 200 for green.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(ColorRGBA32(0, 200, 0, 255).AsUInt32(), run.p.color[i].AsUInt32()) << "the mesh has no colours";
        m.ReleaseMeshData();
        // The material refers to the shader, so it is destroyed first.
        DestroyObjectImmediate(material);
        DestroyObjectImmediate(shader);
    }

    TEST_F(ParticleShapeMeshTest, ASkinnedRendererIsSampledAtItsPoseWithItsBlendShapes)
    {
        // Vertex v follows bone v % 2 (bones at z 10 and 20, bind poses identity); a blend
        // shape at half weight lifts vertex 1 by 0.5.
        Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {{0, 1, 2}});
        SharedMeshData& data = mesh->GetWritableSharedMeshData();
        data.m_Skin.resize(3, BoneInfluence());
        for (int v = 0; v < 3; ++v)
            data.m_Skin[(size_t)v] = BoneInfluence{{1, 0, 0, 0}, {v % 2, 0, 0, 0}};
        data.m_BindPose.resize(2, Matrix4x4f::identity);
        meshtest::AddOneFrameChannel(mesh->GetWritableBlendShapes(), {1}, Vector3f(0, 0, 1));
        // The skin, bind poses and blend shapes were edited directly in the mesh data, so anything
        // derived from them has to be dropped by hand before the mesh is skinned.
        mesh->ClearSkinCaches();
        InstanceID bones[2];
        for (int b = 0; b < 2; ++b)
            bones[b] = MakeObject(b == 0 ? "Hips" : "Spine", Vector3f(0, 0, 10.0f * (float)(b + 1)))->QueryTransform()->GetInstanceID();
        GameObject* body = MakeObject("Body");
        SkinnedMeshRenderer* renderer =
            static_cast<SkinnedMeshRenderer*>(AddComponent(*body, TypeOf<SkinnedMeshRenderer>()));
        renderer->SetMesh(mesh->GetInstanceID());
        renderer->SetQuality(1);
        renderer->SetBones(bones, 2);
        // Weights run to 100, so 50 applies half of the channel's offset of 1 along z.
        renderer->SetBlendShapeWeight(0, 50.0f);

        ShapeModule m;
        Seed(m);
        m.type = ShapeModule::kShapeSkinnedMeshRenderer;
        m.m_SkinnedMeshRenderer = renderer;
        m.AcquireMeshData(Matrix4x4f::identity);
        ASSERT_EQ(mesh, m.cachedMesh);
        ASSERT_FALSE(m.skinnedVertices.empty());
        ShapeRun run;
        run.Emit(m, 60);
        // With identity bind poses a bone simply adds its position. Vertices 0 and 2 follow the
        // bone at z = 10; vertex 1 follows the one at 20 and is lifted by 0.5, giving 20.5.
        const std::vector<Vector3f> skinned = {Vector3f(0, 0, 10), Vector3f(1, 0, 20.5f), Vector3f(0, 1, 10)};
        std::set<int> seen;
        for (size_t i = 0; i < run.Count(); ++i)
        {
            // The default placement picks whole vertices, so each birth must equal one of the
            // three skinned positions exactly. Which one it was is remembered, to show that all of
            // them are drawn.
            const auto at = std::find(skinned.begin(), skinned.end(), run.Position(i));
            ASSERT_NE(skinned.end(), at) << i;
            seen.insert((int)(at - skinned.begin()));
        }
        EXPECT_EQ(3u, seen.size());
        m.ReleaseMeshData();
        // The skinned copy belongs to one acquire and is emptied on release, so the next acquire
        // computes the pose afresh.
        EXPECT_TRUE(m.skinnedVertices.empty());

        // An influence on a bone past the bind poses: nothing is skinned and nothing emitted.
        data.m_Skin[2].boneIndex[0] = 5;
        mesh->ClearSkinCaches();
        m.AcquireMeshData(Matrix4x4f::identity);
        EXPECT_TRUE(m.skinnedVertices.empty());
        run.Emit(m, 4);
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), run.Position(0));
        m.ReleaseMeshData();
    }
}
