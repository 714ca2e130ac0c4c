/*
 * Checks that looking up an instance ID yields the object only through the lookup for its own
 * class, and null for a light's game object or an ID that no object has.
 */
#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/GIObjectLookups.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"

namespace gi_object_lookups_tests
{
    class GIObjectLookupTest : public lightingtest::LightingFixture
    {
    };

    TEST_F(GIObjectLookupTest, LookupsAnswerOnlyForTheirClass)
    {
        Light* light = MakeLight(kLightPoint);
        EXPECT_EQ(light, GetLightByInstanceID(light->GetInstanceID()));
        EXPECT_EQ(nullptr, GetMeshRendererByInstanceID(light->GetInstanceID()));
        EXPECT_EQ(nullptr, GetLightByInstanceID(light->GetGameObject().GetInstanceID()));
        EXPECT_EQ(nullptr, FindObjectByInstanceID(0x7FFFFFF0));
    }
}
