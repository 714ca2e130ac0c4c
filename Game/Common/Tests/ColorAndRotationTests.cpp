// The shared assembly's colour conversions and its look rotation that never yields an
// invalid rotation (the engine's look rotation is the fake engine's, over the core's math).
#include "Game/Tests/GameTestSupport.h"

#include <cmath>
#include <limits>

#include "Game/Common/baseFun/ColorSpace.h"
#include "Game/Common/baseFun/RotationUtil.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"

namespace color_and_rotation_tests
{

using namespace game_test;
using game::ColorSpace;
using game::RotationUtil;
using MorvaEngine::Quaternion;
using MorvaEngine::Vector3;

namespace
{
    // The recorder files calls under this full engine signature, so the text must match the
    // recorded name character for character. With a stale name the counts would read 0: the
    // one-call checks would fail, while the zero-call check would pass without proving anything.
    constexpr const char* kLookRotation =
        "MorvaEngine.Quaternion::INTERNAL_CALL_LookRotation(MorvaEngine.Vector3&,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)";
    const float kNaN = std::numeric_limits<float>::quiet_NaN();

    // Compares exactly, with no tolerance. That works because the case tables use channel values
    // that are exact in binary, such as 0.5 and 0.25. A NaN in any component makes the result
    // false.
    bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    // Accepts only the form (0, 0, 0, 1). The quaternion (0, 0, 0, -1) turns nothing either but is
    // refused, and so is one holding a NaN, which compares unequal to everything.
    bool IsIdentity(Quaternion q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }

    TEST(ColorSpaceTest, RgbToHsv)
    {
        struct Case
        {
            Vector3 rgb, hsv;
        };
        // Hue is in degrees; saturation and value run from 0 to 1. Black answers hue -1 and grey
        // hue 0, so the hue alone tells them apart. The last row by the usual formula: maximum 0.5
        // and minimum 0 give hue 60 * (0.25 - 0) / 0.5 = 30, saturation 0.5 / 0.5 = 1 and value
        // 0.5.
        const Case cases[] = {
            { Vector3(0.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f) },  // black
            { Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 1.0f) },
            { Vector3(0.0f, 1.0f, 0.0f), Vector3(120.0f, 1.0f, 1.0f) },
            { Vector3(0.0f, 0.0f, 1.0f), Vector3(240.0f, 1.0f, 1.0f) },
            { Vector3(1.0f, 0.0f, 1.0f), Vector3(300.0f, 1.0f, 1.0f) },  // a negative hue raised by 360
            { Vector3(0.5f, 0.5f, 0.5f), Vector3(0.0f, 0.0f, 0.5f) },   // grey
            { Vector3(0.5f, 0.25f, 0.0f), Vector3(30.0f, 1.0f, 0.5f) },
        };
        for (const Case& c : cases)
        {
            const Vector3 hsv = ColorSpace::RgbToHsv(c.rgb);
            EXPECT_TRUE(Same(hsv, c.hsv)) << c.rgb.x << " " << c.rgb.y << " " << c.rgb.z << " -> " << hsv.x << " " << hsv.y << " " << hsv.z;
        }
    }

    TEST(ColorSpaceTest, HsvToRgb)
    {
        struct Case
        {
            float h, s, v;
            Vector3 rgb;
        };
        // Hue / 60 picks the sector, and the hue is not wrapped first: 360 gives magenta like 300,
        // not the red of hue 0. The 1e12 row passes only because zero saturation answers before a
        // sector is needed; with saturation the same hue raises.
        const Case cases[] = {
            { 120.0f, 1.0f, 1.0f, Vector3(0.0f, 1.0f, 0.0f) },
            { 0.0f, 0.0f, 0.5f, Vector3(0.5f, 0.5f, 0.5f) },    // no saturation: grey, whatever the hue
            { 1e12f, 0.0f, 0.25f, Vector3(0.25f, 0.25f, 0.25f) },
            { 0.0f, 1.0f, 1.0f, Vector3(1.0f, 0.0f, 0.0f) },
            { 60.0f, 1.0f, 1.0f, Vector3(1.0f, 1.0f, 0.0f) },
            { 180.0f, 1.0f, 1.0f, Vector3(0.0f, 1.0f, 1.0f) },
            { 240.0f, 1.0f, 1.0f, Vector3(0.0f, 0.0f, 1.0f) },
            { 300.0f, 1.0f, 1.0f, Vector3(1.0f, 0.0f, 1.0f) },
            { 360.0f, 1.0f, 1.0f, Vector3(1.0f, 0.0f, 1.0f) },   // sector 6 takes the last sector's formula
            { -60.0f, 1.0f, 1.0f, Vector3(1.0f, 0.0f, 1.0f) },   // sector -1 likewise
        };
        for (const Case& c : cases)
        {
            const Vector3 rgb = ColorSpace::HsvToRgb(c.h, c.s, c.v);
            EXPECT_TRUE(Same(rgb, c.rgb)) << c.h << " " << c.s << " " << c.v << " -> " << rgb.x << " " << rgb.y << " " << rgb.z;
        }
    }

    TEST(ColorSpaceTest, EveryWholeHueRoundTrips)
    {
        // The loop stops at 359 because 360 comes out as magenta and would read back as 300. Hue
        // 359 lies in sector 5 and gives blue of about 0.0167; going back, 60 * (0 - 0.0167) is
        // -1, raised to 359. Fractions of 60 are inexact in binary, hence the tolerance.
        for (int hue = 0; hue < 360; ++hue)
        {
            const Vector3 rgb = ColorSpace::HsvToRgb((float)hue, 1.0f, 1.0f);
            const Vector3 hsv = ColorSpace::RgbToHsv(rgb);
            ASSERT_NEAR(hsv.x, (float)hue, 1e-4) << hue;
            ASSERT_NEAR(hsv.y, 1.0f, 1e-4) << hue;
            ASSERT_NEAR(hsv.z, 1.0f, 1e-4) << hue;
        }
    }

    TEST(ColorSpaceTest, AHueBeyondTheIntegerRangeOverflows)
    {
        // 1e12 / 60 is about 1.7e10, above the 32-bit limit of 2147483647. The saturation must not
        // be zero in these three calls, or the grey shortcut would answer instead of raising.
        Raised<System::OverflowException>([] { ColorSpace::HsvToRgb(1e12f, 1.0f, 1.0f); });
        Raised<System::OverflowException>([] { ColorSpace::HsvToRgb(-1e12f, 0.5f, 1.0f); });
        Raised<System::OverflowException>([] { ColorSpace::HsvToRgb(kNaN, 0.5f, 1.0f); });
        EXPECT_EQ(ColorSpace::HsvToRgb(1.2e11f, 1.0f, 1.0f).x, 1.0f);  // sector 2e9 is in range: the last sector's formula
    }

    class SafeLookRotationTest : public GameTest
    {
    protected:
        // The recorder is reset last, so calls recorded while the base and the fakes are set up
        // don't enter a test's counts.
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            fake_engine::Recorder().Reset();
        }
        // The spatial fake is one shared object, and a test may leave lookRotationAnswer set on
        // it. It is reset here, before the base is torn down, so that answer doesn't reach the
        // next test.
        void TearDown() override
        {
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
    };

    TEST_F(SafeLookRotationTest, ALookAlongForwardWithUpIsTheIdentity)
    {
        // Starts as the opposite of the expected outcome, so the check passes only if the call
        // writes it.
        bool success = false;
        const Quaternion q = RotationUtil::SafeLookRotation(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f), success);
        EXPECT_TRUE(success);
        EXPECT_TRUE(IsIdentity(q)) << q.x << " " << q.y << " " << q.z << " " << q.w;
        EXPECT_EQ(fake_engine::Recorder().Count(kLookRotation), 1u);

        const Quaternion right = RotationUtil::SafeLookRotation(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), success);
        EXPECT_TRUE(success);
        EXPECT_NEAR(right.y, std::sqrt(0.5f), 1e-6);  // a quarter turn about up
        EXPECT_NEAR(right.w, std::sqrt(0.5f), 1e-6);
    }

    TEST_F(SafeLookRotationTest, AZeroForwardOrANaNInputGivesTheIdentityWithoutAsking)
    {
        const Vector3 up(0.0f, 1.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
        struct Case
        {
            Vector3 forward, up;
        };
        // NaN has to be caught apart from the zero test, because a comparison with NaN is false
        // and such a vector would pass as non-zero. The rows put it in each component of both
        // vectors in turn.
        const Case cases[] = {
            { Vector3(0.0f, 0.0f, 0.0f), up },
            { Vector3(0.0f, 0.0f, 9e-6f), up },  // within the engine's vector equality of zero
            { Vector3(kNaN, 0.0f, 1.0f), up }, { Vector3(0.0f, kNaN, 1.0f), up }, { Vector3(0.0f, 0.0f, kNaN), up },
            { forward, Vector3(kNaN, 1.0f, 0.0f) }, { forward, Vector3(0.0f, kNaN, 0.0f) }, { forward, Vector3(0.0f, 1.0f, kNaN) },
        };
        for (const Case& c : cases)
        {
            bool success = true;
            EXPECT_TRUE(IsIdentity(RotationUtil::SafeLookRotation(c.forward, c.up, success)));
            EXPECT_FALSE(success);
        }
        EXPECT_EQ(fake_engine::Recorder().Count(kLookRotation), 0u);

        bool success = false;
        // The cut-off lies between 9e-6, refused above, and this length. Only the recorded call
        // matters here, so the returned rotation is ignored.
        RotationUtil::SafeLookRotation(Vector3(0.0f, 0.0f, 1.1e-5f), up, success);  // just outside it: asked
        EXPECT_EQ(fake_engine::Recorder().Count(kLookRotation), 1u);
    }

    TEST_F(SafeLookRotationTest, ANaNInTheEnginesAnswerGivesTheIdentity)
    {
        for (int component = 0; component < 4; ++component)
        {
            // The other three components stay at 0.5, so the NaN alone can cause the refusal.
            // Without it the answer is of unit length: 4 * 0.25 = 1.
            Quaternion answer(component == 0 ? kNaN : 0.5f, component == 1 ? kNaN : 0.5f, component == 2 ? kNaN : 0.5f,
                              component == 3 ? kNaN : 0.5f);
            fake_engine::SpatialFakes::Get().lookRotationAnswer = answer;
            bool success = true;
            EXPECT_TRUE(IsIdentity(RotationUtil::SafeLookRotation(Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 1.0f, 0.0f), success)));
            EXPECT_FALSE(success) << component;
        }
        // The counterpart of the loop: the same inputs with a sound answer succeed. The identity
        // has w = 1, so a w of 0.5 shows that the fallback wasn't used.
        fake_engine::SpatialFakes::Get().lookRotationAnswer = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
        bool success = false;
        const Quaternion q = RotationUtil::SafeLookRotation(Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 1.0f, 0.0f), success);
        EXPECT_TRUE(success);
        EXPECT_EQ(q.w, 0.5f);  // the engine's answer as it is
    }
}

}  // namespace color_and_rotation_tests
