// The managed API's value types that lean on the engine: rotations (the five calls of
// Runtime/Core) against GLM as an independent reference, and the rect offset's block.
#include <cmath>
#include <random>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "Managed/Api/Math/Geometry.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace managed_value_type_tests
{

using namespace quorax;
using namespace scripting_test;
using MorvaEngine::Quaternion;
using MorvaEngine::Rect;
using MorvaEngine::RectOffset;
using MorvaEngine::Vector3;

namespace
{
    constexpr float kTolerance = 1e-5f;
    constexpr int kRotations = 1000;
    constexpr float kRadians = 3.14159265358979f / 180.0f;

    // GLM's constructor takes w first, whereas the engine's Quaternion takes it last.
    glm::quat ToGlm(Quaternion q) { return glm::quat(q.w, q.x, q.y, q.z); }
    // z first, then x, then y.
    glm::quat GlmEuler(float x, float y, float z)
    {
        // The rightmost factor acts on a vector first, so the product is written in the reverse of
        // the turning order.
        return glm::angleAxis(y * kRadians, glm::vec3(0, 1, 0)) * glm::angleAxis(x * kRadians, glm::vec3(1, 0, 0)) *
               glm::angleAxis(z * kRadians, glm::vec3(0, 0, 1));
    }

    // Compares component by component, so the sign of the quaternion counts. That suits products,
    // where both sides work out the same terms from the same input.
    void ExpectNear(glm::quat expected, Quaternion actual, const std::string& what)
    {
        EXPECT_NEAR(expected.x, actual.x, kTolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, kTolerance) << what;
        EXPECT_NEAR(expected.z, actual.z, kTolerance) << what;
        EXPECT_NEAR(expected.w, actual.w, kTolerance) << what;
    }
    // As rotations: q and -q are one.
    void ExpectSameRotation(glm::quat expected, Quaternion actual, const std::string& what)
    {
        // A negative dot product means the two have opposite signs for the same rotation. Negating
        // one side makes the strict comparison usable.
        if (expected.w * actual.w + expected.x * actual.x + expected.y * actual.y + expected.z * actual.z < 0.0f)
            expected = -expected;
        ExpectNear(expected, actual, what);
    }

    class ManagedRotationTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_Manager.Start(); }

        Quaternion RandomRotation()
        {
            // Four independent normal samples scaled to unit length are spread evenly over all
            // rotations. Uniform samples from a cube would favour its corners.
            std::normal_distribution<float> normal;
            glm::quat q(normal(m_Random), normal(m_Random), normal(m_Random), normal(m_Random));
            q = glm::normalize(q);
            return Quaternion(q.x, q.y, q.z, q.w);
        }
        float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Random); }

        ManagedManagerScope m_Manager;
        // The seed is fixed and the fixture is built anew for each test, so with a given standard
        // library the index in a failure message leads to the same input on every run.
        std::mt19937 m_Random{ 54 };
    };

    TEST_F(ManagedRotationTest, ProductsAndTurnedPointsAgreeWithGlm)
    {
        for (int i = 0; i < kRotations; ++i)
        {
            const Quaternion a = RandomRotation(), b = RandomRotation();
            const Vector3 p(Uniform(-10.0f, 10.0f), Uniform(-10.0f, 10.0f), Uniform(-10.0f, 10.0f));
            ExpectNear(ToGlm(a) * ToGlm(b), a * b, "product " + std::to_string(i));
            const glm::vec3 turned = ToGlm(a) * glm::vec3(p.x, p.y, p.z);
            const Vector3 ours = a * p;
            EXPECT_NEAR(turned.x, ours.x, kTolerance * 10.0f) << i;  // points up to 10 long
            EXPECT_NEAR(turned.y, ours.y, kTolerance * 10.0f) << i;
            EXPECT_NEAR(turned.z, ours.z, kTolerance * 10.0f) << i;
        }
    }

    TEST_F(ManagedRotationTest, EulerTurnsAboutZThenXThenYAndEulerAnglesReadItBack)
    {
        for (int i = 0; i < kRotations; ++i)
        {
            // Clear of the poles, where the angles are not unique.
            const float x = Uniform(-85.0f, 85.0f), y = Uniform(-180.0f, 180.0f), z = Uniform(-180.0f, 180.0f);
            const glm::quat reference = GlmEuler(x, y, z);
            const Quaternion q = Quaternion::Euler(x, y, z);
            ExpectSameRotation(reference, q, "Euler " + std::to_string(i));
            ExpectSameRotation(reference, Quaternion::Euler(Vector3(x, y, z)), "Euler(Vector3)");

            // The angles are read from GLM's quaternion, not from q, so a mistake in Euler cannot
            // cancel a matching one in get_eulerAngles.
            const Vector3 angles = Quaternion(reference.x, reference.y, reference.z, reference.w).get_eulerAngles();
            for (float a : { angles.x, angles.y, angles.z })
            {
                // The range is 0 to 360 shifted down by 0.0001 radians, about 0.0057 degrees.
                EXPECT_GE(a, -0.005729578f) << i;
                EXPECT_LE(a, 359.99426f) << i;
            }
            // The angles are compared as a rotation, because the numbers themselves may differ: y
            // = -30 comes back as about 330.
            const glm::quat rebuilt = GlmEuler(angles.x, angles.y, angles.z);
            ExpectSameRotation(reference, Quaternion(rebuilt.x, rebuilt.y, rebuilt.z, rebuilt.w), "eulerAngles " + std::to_string(i));
        }
    }

    struct SmallAngleCase
    {
        float degrees;
        float readBack;  // about
    };

    TEST_F(ManagedRotationTest, AnglesJustBelowZeroStayNegativeUntilTheWrapBound)
    {
        EXPECT_TRUE(Quaternion::Euler(0.0f, 0.0f, 0.0f).Equals(Quaternion(0.0f, 0.0f, 0.0f, 1.0f)));
        EXPECT_TRUE(Quaternion::get_identity().get_eulerAngles().Equals(Vector3(0.0f, 0.0f, 0.0f))) << "never just below 360";
        // The bound lies near -0.0057, so -0.001 stays as it is while -0.01 gets 360 added and
        // reads 359.99. An input of 359.999 is the same rotation as -0.001 and reads back as that.
        const SmallAngleCase cases[] = { { -0.001f, -0.001f }, { -0.01f, 359.99f }, { 0.001f, 0.001f }, { 359.999f, -0.001f } };
        for (const SmallAngleCase& c : cases)
            for (int axis = 0; axis < 3; ++axis)
            {
                Vector3 euler(0.0f, 0.0f, 0.0f);
                euler.set_Item(axis, c.degrees);
                EXPECT_NEAR(c.readBack, Quaternion::Euler(euler).get_eulerAngles().get_Item(axis), 2e-4f)
                    << c.degrees << " degrees about axis " << axis;
            }
        // Ties the literals used as limits in the Euler test to the formula behind them, with
        // exact equality in float arithmetic.
        EXPECT_EQ(-0.0001f * 57.29578f, -0.005729578f);
        EXPECT_EQ(360.0f + -0.0001f * 57.29578f, 359.99426f);
    }

    TEST_F(ManagedRotationTest, InverseIsTheConjugate)
    {
        // The squared length is 30, so a true inverse would also divide by 30. Expecting plain
        // sign changes shows that no such division takes place.
        const Quaternion q(1.0f, 2.0f, 3.0f, 4.0f);  // not unit
        EXPECT_TRUE(Quaternion::Inverse(q).Equals(Quaternion(-1.0f, -2.0f, -3.0f, 4.0f)));
        const Quaternion unit = Quaternion::Euler(10.0f, 20.0f, 30.0f);
        // For a unit quaternion the conjugate is the inverse, so the product comes back to
        // identity apart from rounding.
        EXPECT_TRUE(unit * Quaternion::Inverse(unit) == Quaternion::get_identity());
    }

    TEST_F(ManagedRotationTest, AngleAxisAndLookRotation)
    {
        ExpectSameRotation(glm::angleAxis(90.0f * kRadians, glm::vec3(0, 1, 0)),
                           Quaternion::AngleAxis(90.0f, Vector3(0.0f, 5.0f, 0.0f)), "any axis length");
        // An axis without a direction cannot be normalized. The result must be identity rather
        // than a quaternion of NaNs.
        EXPECT_TRUE(Quaternion::AngleAxis(45.0f, Vector3::get_zero()).Equals(Quaternion::get_identity())) << "a zero axis";

        const Quaternion look = Quaternion::LookRotation(Vector3(1.0f, 0.0f, 0.0f), Vector3::get_up());
        const Vector3 forward = look * Vector3::get_forward();
        EXPECT_NEAR(1.0f, forward.x, kTolerance);
        EXPECT_NEAR(0.0f, forward.z, kTolerance);

        // Recording starts after the valid LookRotation, so the single entry expected below
        // belongs to the zero vector, which logs and yields identity.
        LogEntryRecorder log;
        EXPECT_TRUE(Quaternion::LookRotation(Vector3::get_zero(), Vector3::get_up()).Equals(Quaternion::get_identity()));
        const std::vector<LogEntryRecorder::Entry> entries = log.Entries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ("Look rotation viewing vector is zero", entries[0].message);
    }

    // [SECTION] RectOffset
    TEST_F(ManagedRotationTest, ARectOffsetWithoutABlockRaisesGetRefAndRemoveAppliesTheMargins)
    {
        Ref<RectOffset> offset = New<RectOffset>();
        offset->set_left(1);
        offset->set_right(2);
        offset->set_top(3);
        offset->set_bottom(4);
        // Left and top move the corner to (1, 3). The width loses 1 + 2 and the height loses 3 +
        // 4, leaving 97 by 43.
        EXPECT_TRUE(offset->Remove(Rect(0.0f, 0.0f, 100.0f, 50.0f)).Equals(Rect(1.0f, 3.0f, 97.0f, 43.0f)));
        EXPECT_EQ("RectOffset (left 1, right 2, top 3, bottom 4)", quorax_test::Utf8(offset->ToString()));

        // This constructor is given a null pointer for the native block, so the object itself
        // exists but has nothing to read from or write to.
        Ref<RectOffset> missing = New<RectOffset>(Ref<System::Object>(New<System::Object>()), System::IntPtr{ nullptr });
        // The unary plus turns each lambda into a plain function pointer. Without it the four
        // closures would have different types and could not share one initializer list. A getter,
        // a setter, a sum and Remove must all raise the same exception.
        for (auto touch : { +[](Ref<RectOffset> o) { o->get_left(); }, +[](Ref<RectOffset> o) { o->set_bottom(1); },
                            +[](Ref<RectOffset> o) { o->get_vertical(); }, +[](Ref<RectOffset> o) { o->Remove(Rect()); } })
            EXPECT_EQ("GetRef", quorax_test::RaisedMessage<System::NullReferenceException>([&] { touch(missing); }));
    }
}

}  // namespace managed_value_type_tests
