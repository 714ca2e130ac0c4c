// The internal calls of MorvaEngine.Random, Quaternion, Matrix4x4, AnimationCurve and
// Gradient.
#include <cmath>

#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/ScriptBindings/AnimationCurveBindings.h"
#include "Runtime/Core/ScriptBindings/GradientBindings.h"
#include "Runtime/Core/ScriptBindings/Matrix4x4Bindings.h"
#include "Runtime/Core/ScriptBindings/QuaternionBindings.h"
#include "Runtime/Core/ScriptBindings/RandomBindings.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace math_bindings_tests
{

using namespace scripting_test;

namespace MathBindingsTest
{
    // A keyframe as managed code lays it out.
    struct Key
    {
        // Native code reads the array elements as four floats in a row, so the order and the types
        // of these fields are part of the contract with the curve bindings.
        QUORAX_STRUCT(Key, "Game", "CurveKey")
        float time, value, inSlope, outSlope;
    };
}

namespace
{
    namespace QB = QuaternionBindings;
    using MathBindingsTest::Key;

    // [SECTION] Random
    class RandomBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The generator is global, so its state is saved here and restored in TearDown;
            // otherwise these tests would change the numbers seen by later ones. The fixed words
            // make each test start from the same state, which lets it compare against literal
            // values.
            m_Saved = GetGlobalRandomGenerator();
            RandomGenerator& g = GetGlobalRandomGenerator();
            g.x = 123456789u;
            g.y = 362436069u;
            g.z = 521288629u;
            g.w = 88675123u;
        }
        void TearDown() override { GetGlobalRandomGenerator() = m_Saved; }
        // The last state word is the value most recently drawn, so comparing it shows whether a
        // call has advanced the generator.
        static uint32_t W() { return GetGlobalRandomGenerator().w; }

        RandomGenerator m_Saved;
    };

    TEST_F(RandomBindingsTest, TheGeneratorSequenceFromTheReferenceState)
    {
        RandomGenerator& g = GetGlobalRandomGenerator();
        // These three draws are the values that the range tests below use to work out their
        // results by hand.
        EXPECT_EQ(g.Get(), 3701687786u);
        EXPECT_EQ(g.Get(), 458299110u);
        EXPECT_EQ(g.Get(), 2500872618u);
    }

    TEST_F(RandomBindingsTest, IntegerRangesOneStepEach)
    {
        // The remainder is added to the first bound: 3701687786 % 1000 is 786, so the result is
        // 791.
        EXPECT_EQ(RandomBindings::RandomRangeInt(5, 1005), 5 + (int32_t)(3701687786u % 1000u));
        // With the bounds reversed the remainder is subtracted: 458299110 % 10 is 0, so the result
        // is 10, the first bound itself.
        EXPECT_EQ(RandomBindings::RandomRangeInt(10, 0), 10 - (int32_t)(458299110u % 10u));
        // Equal bounds are handled apart, as a remainder by a zero difference would be undefined.
        EXPECT_EQ(RandomBindings::RandomRangeInt(5, 5), 5);
        EXPECT_EQ(W(), 458299110u) << "an empty range draws nothing";
        // The difference is taken as unsigned: the whole int range works.
        EXPECT_EQ(RandomBindings::RandomRangeInt(INT32_MIN, INT32_MAX), (int32_t)((uint32_t)INT32_MIN + 2500872618u % 0xFFFFFFFFu));
    }

    TEST_F(RandomBindingsTest, IntegerRangeEnds)
    {
        bool sawTen = false;
        for (int i = 0; i < 2000; ++i)
        {
            const int32_t up = RandomBindings::RandomRangeInt(0, 10);
            // The first bound is included and the second is not, in either direction: 0 to 9 going
            // up, 10 down to 1 going down.
            EXPECT_TRUE(up >= 0 && up < 10) << up;
            const int32_t down = RandomBindings::RandomRangeInt(10, 0);
            EXPECT_TRUE(down > 0 && down <= 10) << down;
            EXPECT_EQ(RandomBindings::RandomRangeInt(0, 1), 0) << "a range of one value";
            // Ten is the value that a mistaken exclusive start would lose, so the test insists on
            // seeing it. The fixed seed makes the outcome the same on each run.
            sawTen |= down == 10;
        }
        EXPECT_TRUE(sawTen);
    }

    TEST_F(RandomBindingsTest, FloatRangeFormula)
    {
        // Only the low 23 bits of the draw are used. The scale is given by its bit pattern, so it
        // matches to the last bit and the comparison below can be exact.
        const float t = (float)(3701687786u & 0x7FFFFFu) * __builtin_bit_cast(float, 0x34000001u);
        // The fraction weights the first bound, not the second: a small t gives a result near 6
        // and a large one a result near 2. Swapping the weights would keep the range but change
        // every seeded sequence.
        EXPECT_EQ(RandomBindings::Range(2.0f, 6.0f), t * 2.0f + (1.0f - t) * 6.0f);
        EXPECT_EQ(RandomBindings::Range(3.0f, 3.0f), 3.0f);
        for (int i = 0; i < 1000; ++i)
        {
            // Reversed bounds need no special case, because the formula blends the two ends
            // whichever is larger. Both ends can be reached.
            const float r = RandomBindings::Range(5.0f, 2.0f);
            EXPECT_TRUE(r >= 2.0f && r <= 5.0f) << r;
        }
    }

    // The ends of the float range: t = 0 gives max, the largest t rounds to 1 and gives min.
    TEST_F(RandomBindingsTest, FloatRangeEndsFromTheGeneratorsLowBits)
    {
        struct Case
        {
            uint32_t w;        // with x = y = z = 0 the next value is w ^ (w >> 19)
            uint32_t lowBits;  // of that next value
            float expected;
        };
        // For the second case 0x7FFFF0 >> 19 is 0xF, and 0x7FFFF0 ^ 0xF is 0x7FFFFF, so all 23 low
        // bits are set. The first case stays at zero.
        const Case cases[] = { { 0u, 0u, 6.0f }, { 0x7FFFF0u, 0x7FFFFFu, 2.0f } };
        for (const Case& c : cases)
        {
            RandomGenerator& g = GetGlobalRandomGenerator();
            g.x = g.y = g.z = 0u;
            g.w = c.w;
            // The peek draws from a copy, so the global generator is still at the chosen state
            // when Range draws from it.
            RandomGenerator peek = g;
            ASSERT_EQ(c.lowBits, peek.Get() & 0x7FFFFFu);
            EXPECT_EQ(c.expected, RandomBindings::Range(2.0f, 6.0f)) << std::hex << c.w;
        }
    }

    // [SECTION] Rotations
    Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
    {
        // Rotates without building a matrix, and holds only for a quaternion of length 1. For 90
        // degrees about y and v = (0, 0, 1), t is (1.414, 0, 0); t * w adds (1, 0, 0) and the last
        // cross product adds (0, 0, -1), which leaves (1, 0, 0).
        const Vector3f u(q.x, q.y, q.z);
        const Vector3f t = Cross(u, v) * 2.0f;
        return v + t * q.w + Cross(u, t);
    }

    // The comparison is by component, so q and -q count as different although they are the same
    // rotation. The expected values therefore fix the sign as well.
    void ExpectNear(const Quaternionf& a, const Quaternionf& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
        EXPECT_NEAR(a.w, b.w, 1e-5f);
    }

    void ExpectNear(const Vector3f& a, const Vector3f& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }

    const Quaternionf kIdentity(0, 0, 0, 1);
    // About 0.7071, the sine and cosine of 45 degrees. A quaternion holds half the angle, so this
    // is the component for a 90 degree turn.
    const float kHalf = std::sqrt(0.5f);

    TEST(QuaternionBindings, AngleAxis)
    {
        Quaternionf q;
        const Vector3f zero(0, 0, 0);
        // A zero axis has no direction to normalise, so the answer is the identity and not a
        // division by zero.
        QB::INTERNAL_CALL_AngleAxis(90.0f, &zero, &q);
        EXPECT_EQ(q, kIdentity);
        // The axis has length 2 but the result is that of a unit axis: only its direction counts.
        const Vector3f longY(0, 2, 0);
        QB::INTERNAL_CALL_AngleAxis(90.0f, &longY, &q);
        ExpectNear(q, Quaternionf(0, kHalf, 0, kHalf));
    }

    TEST(QuaternionBindings, LookRotation)
    {
        Quaternionf q;
        const Vector3f up(0, 1, 0);
        // The viewing vector isn't of unit length either. The rotation must take the z axis onto
        // its direction and keep y on up.
        const Vector3f right(2, 0, 0);
        QB::INTERNAL_CALL_LookRotation(&right, &up, &q);
        ExpectNear(Rotate(q, Vector3f(0, 0, 1)), Vector3f(1, 0, 0));
        ExpectNear(Rotate(q, Vector3f(0, 1, 0)), up);

        // Parallel to up: the shortest rotation from (0, 0, 1).
        const Vector3f skyward(0, 3, 0);
        // Up can't fix the roll when it is parallel to the view. The expected value is -90 degrees
        // about x, which takes (0, 0, 1) to (0, 1, 0).
        QB::INTERNAL_CALL_LookRotation(&skyward, &up, &q);
        ExpectNear(q, Quaternionf(-kHalf, 0, 0, kHalf));

        // The recorder starts only now, so the single entry expected below belongs to the zero
        // vector and not to the calls above.
        LogEntryRecorder recorder;
        const Vector3f zero(0, 0, 0);
        QB::INTERNAL_CALL_LookRotation(&zero, &up, &q);
        // The variable still held the previous rotation, so the identity must have been written by
        // the failing call.
        EXPECT_EQ(q, kIdentity);
        const auto entries = recorder.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "Look rotation viewing vector is zero");
        EXPECT_EQ(entries[0].mode, 4);
    }

    TEST(QuaternionBindings, InverseIsTheUnnormalisedConjugate)
    {
        // The squared length is 30, so a full inverse would divide by 30. The result only has its
        // vector part negated, and is the inverse rotation just for quaternions of length 1.
        const Quaternionf q(1, 2, 3, 4);
        Quaternionf inverse;
        QB::INTERNAL_CALL_Inverse(&q, &inverse);
        EXPECT_EQ(inverse, Quaternionf(-1, -2, -3, 4));
    }

    TEST(QuaternionBindings, EulerAnglesInRadians)
    {
        Vector3f euler;
        // Normalised, this would be 90 degrees about x. The zero angles show that a quaternion
        // this short is not normalised but treated as no rotation.
        const Quaternionf tiny(0.000001f, 0, 0, 0.000001f);
        QB::INTERNAL_CALL_Internal_ToEulerRad(&tiny, &euler);
        ExpectNear(euler, Vector3f(0, 0, 0));
        const Quaternionf longYaw(0, 2 * kHalf, 0, 2 * kHalf);  // 90 degrees about y, length 2
        QB::INTERNAL_CALL_Internal_ToEulerRad(&longYaw, &euler);
        // A usable length other than 1 is divided out: the result is 90 degrees in radians, as for
        // the unit quaternion.
        ExpectNear(euler, Vector3f(0, 1.5707964f, 0));

        Quaternionf q;
        const Vector3f yaw(0, 1.5707964f, 0);
        QB::INTERNAL_CALL_Internal_FromEulerRad(&yaw, &q);
        ExpectNear(q, Quaternionf(0, kHalf, 0, kHalf));
        // Order z, x, y: x then y applied after z.
        const Vector3f both(1.5707964f, 1.5707964f, 0);
        QB::INTERNAL_CALL_Internal_FromEulerRad(&both, &q);
        // The two orders give different results here. Turning about x first takes (0, 0, 1) to (0,
        // -1, 0), which the turn about y leaves alone; y first would end at (1, 0, 0).
        ExpectNear(Rotate(q, Vector3f(0, 0, 1)), Vector3f(0, -1, 0));
    }

    TEST(Matrix4x4Bindings, TRSComposesTranslationRotationAndScale)
    {
        const Vector3f position(1, 2, 3), scale(2, 2, 2);
        const Quaternionf rotation(0, 0, kHalf, kHalf);  // 90 degrees about z
        Matrix4x4f m;
        Matrix4x4Bindings::INTERNAL_CALL_TRS(&position, &rotation, &scale, &m);
        // The binding must agree bit for bit with the engine's own composition. The checks after
        // the loop use hand-worked values, since the loop alone would pass if both were wrong in
        // the same way.
        Matrix4x4f expected;
        expected.SetTRS(position, rotation, scale);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], expected[i]) << i;
        // The arguments are row and column, so the translation is in column 3.
        EXPECT_FLOAT_EQ(m.Get(0, 3), 1.0f);
        EXPECT_FLOAT_EQ(m.Get(1, 3), 2.0f);
        // Scale is applied before rotation: the x axis becomes (2, 0, 0) and then turns to (0, 2,
        // 0), which is column 0.
        EXPECT_NEAR(m.Get(1, 0), 2.0f, 1e-5f) << "x goes to 2y";
        EXPECT_NEAR(m.Get(0, 0), 0.0f, 1e-5f);
    }

    // [SECTION] Curves and gradients
    class CurveBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_Manager.Start(); }
        static AnimationCurve<float>* CurveOf(ScriptingObjectPtr object)
        {
            // The cast is unchecked, so the object must wrap a curve. It gives null once the curve
            // has been cleaned up, which the tests use to see that the pointer was cleared.
            return static_cast<AnimationCurve<float>*>(GetCachedNativePointer(object));
        }
        ManagedManagerScope m_Manager;
    };

    TEST_F(CurveBindingsTest, KeysGivenOutOfOrderEvaluateAsSorted)
    {
        ScriptingArrayPtr keys = ScriptingArrayNew(ManagedClassOf<Key>(), sizeof(Key), 3);
        // The key times run 2, 0, 1, so a curve that kept the given order would fail the checks on
        // the first and last key.
        const Key given[3] = {{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}};
        for (int i = 0; i < 3; ++i)
            *static_cast<Key*>(ScriptingArrayElementAddress(keys, sizeof(Key), i)) = given[i];
        ScriptingObjectPtr curve = ScriptingObjectNewOrNull(ManagedClassOf<MorvaEngine::AnimationCurve>());
        AnimationCurveBindings::Init(curve, keys);
        AnimationCurve<float>* native = CurveOf(curve);
        ASSERT_NE(native, nullptr);
        ASSERT_EQ(native->GetKeyCount(), 3);
        EXPECT_EQ(native->GetKey(0).time, 0.0f);
        EXPECT_EQ(native->GetKey(2).time, 2.0f);
        // All slopes are zero, so each segment is symmetric about its middle: halfway between 0
        // and 10 is 5, and halfway between 10 and 20 is 15.
        EXPECT_FLOAT_EQ(native->Evaluate(0.5f), 5.0f);
        EXPECT_FLOAT_EQ(native->Evaluate(1.5f), 15.0f);
        EXPECT_EQ(native->GetPreInfinity(), 2);
        EXPECT_EQ(native->GetPostInfinity(), 2);
        EXPECT_EQ(native->GetRotationOrder(), 4);
        AnimationCurveBindings::Cleanup(curve);
        // Cleanup must clear the pointer as well as free the curve, because the second call relies
        // on finding null to avoid freeing twice.
        EXPECT_EQ(CurveOf(curve), nullptr);
        AnimationCurveBindings::Cleanup(curve);  // already freed: nothing
    }

    TEST_F(CurveBindingsTest, ANullKeyArrayGivesNoKeys)
    {
        ScriptingObjectPtr curve = ScriptingObjectNewOrNull(ManagedClassOf<MorvaEngine::AnimationCurve>());
        // Null keys are not an error: a native curve is still made, just empty, and it still has
        // to be cleaned up.
        AnimationCurveBindings::Init(curve, nullptr);
        ASSERT_NE(CurveOf(curve), nullptr);
        EXPECT_EQ(CurveOf(curve)->GetKeyCount(), 0);
        AnimationCurveBindings::Cleanup(curve);
    }

    TEST_F(CurveBindingsTest, AGradientStartsOpaqueWhite)
    {
        ScriptingObjectPtr gradient = ScriptingObjectNewOrNull(ManagedClassOf<MorvaEngine::Gradient>());
        GradientBindings::Init(gradient);
        const Gradient* native = static_cast<const Gradient*>(GetCachedNativePointer(gradient));
        ASSERT_NE(native, nullptr);
        ASSERT_EQ(native->GetNumColorKeys(), 2);
        ASSERT_EQ(native->GetNumAlphaKeys(), 2);
        // Two keys are enough for a constant gradient, one at each end. Colour and alpha have
        // separate keys, so both counts are asserted before the keys are read.
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(native->GetKey(i).r, 1.0f);
            EXPECT_EQ(native->GetKey(i).g, 1.0f);
            EXPECT_EQ(native->GetKey(i).b, 1.0f);
            EXPECT_EQ(native->GetKey(i).a, 1.0f);
        }
        EXPECT_EQ(native->GetAlphaTime(0), 0);
        // Key times are stored as whole numbers from 0 to 65535 and not as floats from 0 to 1, so
        // this is the far end of the gradient.
        EXPECT_EQ(native->GetAlphaTime(1), 65535);
        EXPECT_EQ(native->GetMode(), 0);
        GradientBindings::Cleanup(gradient);
        EXPECT_EQ(GetCachedNativePointer(gradient), nullptr);
        // As with curves, cleaning up twice is allowed, because the first call has left a null
        // pointer.
        GradientBindings::Cleanup(gradient);
    }
}

// Registers the keyframe struct under the test assembly so that an array of it can be made. The
// fields follow the order of their declaration in Key; a change to one list needs the same change
// in the other.
QUORAX_REGISTER(MathBindingsTest::Key, "Game.dll")
{
    QUORAX_FIELD(time);
    QUORAX_FIELD(value);
    QUORAX_FIELD(inSlope);
    QUORAX_FIELD(outSlope);
}

}  // namespace math_bindings_tests
