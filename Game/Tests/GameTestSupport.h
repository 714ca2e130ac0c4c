#pragma once
// Helpers of the game's tests: the fake engine around each test, scripts placed on game
// objects as the engine places them (constructor run), and a wall clock the test sets.

#include <gtest/gtest.h>

#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace game_test
{
    using namespace quorax;
    using namespace quorax_test;
    using fake_engine::FakeEngine;

    class GameTest : public ::testing::Test
    {
    protected:
        void SetUp() override { FakeEngine::Get().Install(); }
        void TearDown() override { FakeEngine::Get().Reset(); }
        FakeEngine& Engine() { return FakeEngine::Get(); }

        // A script component on a new game object, its constructor run as the engine runs it.
        template<class T>
        Ref<T> AddScript(const char* objectName)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(objectName);
            Ref<MorvaEngine::Component> c = Engine().AddComponent(go, ClassOf<T>());
            QuoraxObjectRunDefaultConstructor(c.GetObject());
            return Cast<T>(c);
        }
    };

    // System.DateTime's clock while it lives, starting at a fixed UTC date.
    class TestClock
    {
    public:
        TestClock()
        {
            __atomic_store_n(&s_Ticks, System::DateTime(2024, 3, 1, 12, 0, 0, System::DateTimeKind::Utc).get_Ticks(), __ATOMIC_RELAXED);
            System::DateTime::SetClock(&Now);
        }
        ~TestClock() { System::DateTime::SetClock(nullptr); }
        void Advance(double seconds) { __atomic_add_fetch(&s_Ticks, (int64_t)(seconds * 1e7 + 0.5), __ATOMIC_RELAXED); }

    private:
        static int64_t Now() { return __atomic_load_n(&s_Ticks, __ATOMIC_RELAXED); }
        static inline int64_t s_Ticks;
    };

    template<class E, class F>
    bool Raises(F body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            return As<E>(w.Exception()).Get() != nullptr;
        }
        return false;
    }
}
