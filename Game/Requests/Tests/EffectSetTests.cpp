// The effect set: a system plays with its children by index; a bad index is the index error.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Requests/EffectSet.h"
#include "Managed/Api/Particles/ParticleSystem.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/Errors.h"

namespace effect_set_tests
{

using namespace game_test;

namespace
{
    // SpatialFakes is shared between tests and keeps the list of systems played. Installing it in
    // SetUp and resetting it in TearDown gives each test an empty list to count from.
    class EffectSetTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
        }
        void TearDown() override
        {
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
    };

    TEST_F(EffectSetTest, ASystemPlaysByIndexAndABadIndexRaises)
    {
        Ref<game::EffectSet> set = AddScript<game::EffectSet>("Effects");
        // With two slots the valid indices are 0 and 1, which makes 2 the first index past the
        // end.
        set->systems = Array<Ref<MorvaEngine::ParticleSystem>>::New(2);
        const char* names[2] = { "Sparks", "Smoke" };
        for (int32_t i = 0; i < 2; ++i)
            set->systems->at(i) = Cast<MorvaEngine::ParticleSystem>(
                Engine().AddComponent(Engine().CreateGameObject(names[i]), ClassOf<MorvaEngine::ParticleSystem>()));
        set->Play(1);
        // The fake notes a system by the name of its object. "Smoke" was put in slot 1, so the
        // name proves which slot Play used.
        EXPECT_EQ(fake_engine::SpatialFakes::Get().played, (std::vector<std::string>{ "Smoke" }));
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { set->Play(2); }));
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { set->Play(-1); }));
        // Still the one entry from Play(1): the refused indices raised without playing anything.
        EXPECT_EQ(fake_engine::SpatialFakes::Get().played.size(), 1u);
    }
}

}  // namespace effect_set_tests
