/*
 * Checks who owns a shadow map once it is put in a cache keyed by light. Each map is taken from
 * the render buffer pool and handed over by Insert; from then on the cache has to give it back
 * when it is replaced, released or destroyed. The pool's count of taken buffers is the evidence:
 * it must drop exactly when a map leaves a cache.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Renderers/RenderBufferManager.h"

namespace shadow_map_cache_tests
{

namespace
{
    class ShadowMapCacheTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            InitializeRenderBufferManager();
        }
        void TearDown() override
        {
            // The pool's textures go while the test's device is current, so that their
            // surfaces are freed with them.
            CleanupRenderBufferManager();
            CameraFixture::TearDown();
        }
        // The map counts as taken until someone returns it. The tests never do so themselves, so
        // each map has to go into a cache.
        RenderTexture* TakeMap()
        {
            RenderTexture* map = GetRenderBufferManager().GetTempBuffer(256, 256, 1, 0, 0, 1, 0, 1);
            EXPECT_NE(map, nullptr);
            return map;
        }
        int Taken() { return GetRenderBufferManager().GetTakenCount(); }

        // Only the addresses are used, as keys, so the two must be separate objects.
        int m_LightA = 0, m_LightB = 0;  // stand for two lights' render data
    };

    TEST_F(ShadowMapCacheTest, KeepsOneMapPerLightAndGivesEveryMapBack)
    {
        ShadowMapCache cache(kMemShadow);
        RenderTexture* a = TakeMap();
        RenderTexture* b = TakeMap();
        // B goes in before A, so the keys arrive in descending address order and lookup can't rely
        // on sorted insertion.
        cache.Insert(&m_LightB, b);
        cache.Insert(&m_LightA, a);
        EXPECT_EQ(cache.GetCount(), 2);
        EXPECT_EQ(cache.Find(&m_LightA), a);
        EXPECT_EQ(cache.Find(&m_LightB), b);
        EXPECT_EQ(cache.Find(nullptr), nullptr);

        // Inserting the map already held must not count as a replacement: returning it would drop
        // the count to 1 while the cache still handed it out.
        cache.Insert(&m_LightA, a);  // the same map again: still taken
        EXPECT_EQ(Taken(), 2);
        RenderTexture* newer = TakeMap();
        // The count goes from 2 to 3 with the new map and back to 2 as the old one is returned, so
        // a must not be used after this.
        cache.Insert(&m_LightA, newer);
        EXPECT_EQ(cache.Find(&m_LightA), newer);
        EXPECT_EQ(Taken(), 2) << "the replaced map went back to the pool";

        cache.ReleaseAll();
        EXPECT_EQ(cache.GetCount(), 0);
        EXPECT_EQ(cache.Find(&m_LightB), nullptr);
        EXPECT_EQ(Taken(), 0);
    }

    TEST_F(ShadowMapCacheTest, DestructionGivesTheMapsBack)
    {
        {
            // The inner scope ends the cache's life before the last count is read.
            ShadowMapCache cache(kMemShadow);
            cache.Insert(&m_LightA, TakeMap());
            EXPECT_EQ(Taken(), 1);
        }
        EXPECT_EQ(Taken(), 0);
    }

    TEST_F(ShadowMapCacheTest, ShutDownReturnsEveryCamerasMapsToThePool)
    {
        Camera* first = MakeCamera("First");
        Camera* second = MakeCamera("Second");
        // Both cameras use the same light as key, yet each cache keeps its own map: 1 + 2 = 3
        // taken.
        first->GetShadowMapCache().Insert(&m_LightA, TakeMap());
        second->GetShadowMapCache().Insert(&m_LightA, TakeMap());
        second->GetShadowMapCache().Insert(&m_LightB, TakeMap());
        EXPECT_EQ(Taken(), 3);

        GetRenderManager().ReleaseShadowResources();
        EXPECT_EQ(Taken(), 0);
        EXPECT_EQ(first->GetShadowMapCache().GetCount(), 0);
        EXPECT_EQ(second->GetShadowMapCache().GetCount(), 0);
    }
}

}  // namespace shadow_map_cache_tests
