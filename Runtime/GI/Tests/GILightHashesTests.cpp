/*
 * Checks a light's GI hash, the choice of lights collected for GI and the rounding of values to
 * integers. The lighting fixture builds the lights; after a light is moved or its data edited,
 * ApplySettings runs before it is hashed or collected.
 */
#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/GILightHashes.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"

namespace gi_light_hashes_tests
{
    class GILightHashTest : public lightingtest::LightingFixture
    {
    };

    TEST_F(GILightHashTest, MovingADirectionalLightKeepsItsHashAndMovingAPointLightChangesIt)
    {
        struct Case { int type; bool keeps; };
        const Case cases[] = {{kLightDirectional, true}, {kLightPoint, false}, {kLightSpot, false}};
        for (const Case& c : cases)
        {
            Light* light = MakeLight(c.type, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
            const Hash128 before = ComputeLightGIHash(*light);
            // Moves the light without turning it, which a directional light must not notice.
            lightingtest::Aim(light->GetGameObject(), Vector3f(3, 1, -2), Vector3f(0, 0, 1));
            light->ApplySettings();
            EXPECT_EQ(c.keeps, before == ComputeLightGIHash(*light)) << c.type;
            // The position stays as just set, so for the directional light the turn is the one
            // change that counts.
            lightingtest::Aim(light->GetGameObject(), Vector3f(3, 1, -2), Vector3f(1, 0, 0));
            light->ApplySettings();
            EXPECT_NE(before, ComputeLightGIHash(*light)) << "turning changes every type's hash";
        }
    }

    TEST_F(GILightHashTest, OnlyEnabledActiveLitLightsInTheMaskAreCollected)
    {
        Light* lit = MakeLight(kLightPoint);
        Light* dark = MakeLight(kLightPoint);
        dark->EditLightData().m_Intensity = 0.0f;
        dark->ApplySettings();
        Light* inactive = MakeLight(kLightPoint, Vector3f(0, 0, 0), Vector3f(0, 0, 1), false);
        (void)inactive;
        Light* disabled = MakeLight(kLightPoint);
        disabled->SetEnabled(false);

        dynamic_array<Light*> collected;
        EXPECT_EQ(1, CollectGILights(collected, kGIRealtimeLightmappingMask));
        ASSERT_EQ(1u, collected.size());
        EXPECT_EQ(lit, collected[0]);
        // The result counts what this call added, while the list keeps the light from the first
        // call.
        EXPECT_EQ(0, CollectGILights(collected, 0));
        EXPECT_EQ(1u, collected.size());
    }

    TEST(GIQuantize, RoundsHalfUpAndTruncatesTowardZero)
    {
        // Consistent with scaling by 1000, adding a half and cutting off the fraction: 1.2346
        // gives 1235.1 and so 1235, and -1 gives -999.5 and so -999, not -1000.
        EXPECT_EQ(1235, QuantizeGIValue(1.2346f));
        EXPECT_EQ(0, QuantizeGIValue(-0.0004f));
        EXPECT_EQ(-999, QuantizeGIValue(-1.0f));
    }
}
