// The raycast method cache: the casts found on physics types by their exact parameters, each
// behind a delegate of its own type that calls the found method; a missing type or method
// leaves its delegate null; one instance.
#include "Managed/UI/Tests/UiTestSupport.h"

#include "Managed/UI/Utility/ReflectionMethodsCache.h"

namespace reflection_methods_cache_tests
{

using namespace ui_test;
using MorvaEngine::Ray;
using MorvaEngine::RaycastHit;
using MorvaEngine::RaycastHit2D;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::UI::ReflectionMethodsCache;

namespace
{
    // A 3D physics type: the cast with the hit by reference, and a same-named cast without it.
    class FakePhysics final : public System::Object
    {
        QUORAX_CLASS(FakePhysics, "", "FakePhysics", System::Object)

    public:
        static bool Raycast(Ray, RaycastHit& hit, float maxDistance, int32_t layerMask)
        {
            hit.m_Distance = maxDistance * 0.5f + (float)layerMask;
            return true;
        }
        static bool Raycast(Ray, float, int32_t) { return false; }
        static Ref<Array<RaycastHit>> RaycastAll(Ray, float, int32_t) { return Array<RaycastHit>::New(2); }
    };

    // A 3D physics type whose cast takes the hit by value: not the one looked for.
    class ByValuePhysics final : public System::Object
    {
        QUORAX_CLASS(ByValuePhysics, "", "ByValuePhysics", System::Object)

    public:
        static bool Raycast(Ray, RaycastHit, float, int32_t) { return true; }
        static Ref<Array<RaycastHit>> RaycastAll(Ray, float, int32_t) { return Array<RaycastHit>::New(1); }
    };

    class FakePhysics2D final : public System::Object
    {
        QUORAX_CLASS(FakePhysics2D, "", "FakePhysics2D", System::Object)

    public:
        static RaycastHit2D Raycast(Vector2 origin, Vector2, float distance, int32_t)
        {
            RaycastHit2D hit{};
            hit.m_Fraction = origin.x / distance;
            return hit;
        }
        static Ref<Array<RaycastHit2D>> GetRayIntersectionAll(Ray, float, int32_t) { return Array<RaycastHit2D>::New(3); }
    };

    Ray AnyRay() { return Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)); }
}

QUORAX_REGISTER(FakePhysics, "Assembly-CSharp.dll")
{
    QUORAX_OVERLOAD(Raycast, bool(Ray, RaycastHit&, float, int32_t));
    QUORAX_OVERLOAD(Raycast, bool(Ray, float, int32_t));
    QUORAX_METHOD(RaycastAll);
}
QUORAX_REGISTER(ByValuePhysics, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(Raycast);
    QUORAX_METHOD(RaycastAll);
}
QUORAX_REGISTER(FakePhysics2D, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(Raycast);
    QUORAX_METHOD(GetRayIntersectionAll);
}

TEST(ReflectionMethodsCacheTest, TheDelegatesCallTheMethodsFound)
{
    Ref<ReflectionMethodsCache> cache = New<ReflectionMethodsCache>(TypeOf<FakePhysics>(), TypeOf<FakePhysics2D>());
    ASSERT_TRUE(cache->raycast3D.Get() != nullptr);
    ASSERT_TRUE(cache->raycast2D.Get() != nullptr);
    ASSERT_TRUE(cache->raycast3DAll.Get() != nullptr);
    ASSERT_TRUE(cache->getRayIntersectionAll.Get() != nullptr);
    RaycastHit hit{};
    EXPECT_TRUE(cache->raycast3D->Invoke(AnyRay(), hit, 10.0f, 2));  // the hit comes back through the reference
    EXPECT_FLOAT_EQ(hit.m_Distance, 7.0f);
    EXPECT_FLOAT_EQ(cache->raycast2D->Invoke(Vector2(3, 0), Vector2(0, 1), 12.0f, 0).m_Fraction, 0.25f);
    EXPECT_EQ(cache->raycast3DAll->Invoke(AnyRay(), 1.0f, -1)->get_Length(), 2);
    EXPECT_EQ(cache->getRayIntersectionAll->Invoke(AnyRay(), 1.0f, -1)->get_Length(), 3);
}

TEST(ReflectionMethodsCacheTest, AMissingModuleOrSignatureLeavesItsDelegatesNull)
{
    Ref<ReflectionMethodsCache> without2D = New<ReflectionMethodsCache>(TypeOf<FakePhysics>(), nullptr);
    EXPECT_TRUE(without2D->raycast3D.Get() != nullptr);
    EXPECT_TRUE(without2D->raycast3DAll.Get() != nullptr);
    EXPECT_TRUE(without2D->raycast2D.Get() == nullptr);
    EXPECT_TRUE(without2D->getRayIntersectionAll.Get() == nullptr);

    // A hit taken by value is not the cast: only the all-hits cast is found.
    Ref<ReflectionMethodsCache> byValue = New<ReflectionMethodsCache>(TypeOf<ByValuePhysics>(), nullptr);
    EXPECT_TRUE(byValue->raycast3D.Get() == nullptr);
    EXPECT_TRUE(byValue->raycast3DAll.Get() != nullptr);
}

TEST(ReflectionMethodsCacheTest, TheSingletonIsMadeOnceOverTheEnginesPhysics)
{
    Ref<ReflectionMethodsCache> kept = ReflectionMethodsCache::get_Singleton();
    ReflectionMethodsCache::ResetForTests();
    Ref<ReflectionMethodsCache> first = ReflectionMethodsCache::get_Singleton();
    EXPECT_NE(first.Get(), kept.Get());
    EXPECT_EQ(ReflectionMethodsCache::get_Singleton().Get(), first.Get());
    // This build has both physics modules.
    EXPECT_TRUE(first->raycast3D.Get() != nullptr);
    EXPECT_TRUE(first->raycast2D.Get() != nullptr);
    EXPECT_TRUE(first->raycast3DAll.Get() != nullptr);
    EXPECT_TRUE(first->getRayIntersectionAll.Get() != nullptr);
}

}  // namespace reflection_methods_cache_tests
