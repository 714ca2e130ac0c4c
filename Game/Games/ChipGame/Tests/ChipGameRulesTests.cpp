// The chip-betting rules' one-time type initialisation: the first use creates and registers
// one object unless one is current, warns when another game's object is still registered,
// and never runs again once that object is unregistered. Each case starts the type afresh,
// as a new process would.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/SeatData.h"
#include "Game/Games/ChipGame/ChipGameRules.h"

namespace chip_game_rules_tests
{
using namespace game_test;
using game::GameBase;
using game::chipgame::ChipGameRules;

namespace
{
    // Type initialisation leaves its traces in statics: the ready flag, the current object and the
    // registration count. Clearing the flag is what lets the next use initialise again; clearing
    // the other two makes the counts start from 0.
    class ChipGameRulesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ChipGameRules::s_TypeReady = false;
            GameBase::current = nullptr;
            GameBase::registrationCount = 0;
        }
        void TearDown() override
        {
            // The static reference is dropped before the base class tears down, so no rules object
            // is held past its case. The ready flag stays as the case left it, and a suite that
            // depends on it has to set it itself.
            GameBase::current = nullptr;
            GameBase::registrationCount = 0;
            GameTest::TearDown();
        }
        GameLogCapture log;
    };

    TEST_F(ChipGameRulesTest, TheFirstUseCreatesAndRegistersOneObject)
    {
        Ref<ChipGameRules> first = ChipGameRules::get_Instance();
        ASSERT_NE(first.Get(), nullptr);
        EXPECT_EQ(GameBase::registrationCount, 1);
        EXPECT_EQ(ChipGameRules::get_Instance().Get(), first.Get());
        EXPECT_EQ(GameBase::registrationCount, 1) << "the type is initialised once";
        ASSERT_EQ(first->get_SeatData()->get_Length(), ChipGameRules::kSeats);
        for (int32_t i = 0; i < ChipGameRules::kSeats; ++i)
            EXPECT_NE(first->get_SeatData()->at(i).Get(), nullptr) << i;
        EXPECT_FALSE(log.Contains("registered while another"));
    }

    // Registering the other object makes the count 1 and the type's own makes it 2. The clash is
    // only logged, not refused: the later object becomes current.
    TEST_F(ChipGameRulesTest, AnotherGamesObjectStillRegisteredGivesASecondRegistrationAndItsWarning)
    {
        Ref<game::NamedRulesBase> other = New<game::NamedRulesBase>();
        game::TableRulesBase::SetCurrent(other);
        Ref<ChipGameRules> made = ChipGameRules::get_Instance();
        ASSERT_NE(made.Get(), nullptr);
        EXPECT_EQ(GameBase::get_Current().Get(), made.Get());
        EXPECT_EQ(GameBase::registrationCount, 2);
        EXPECT_TRUE(log.Contains("registered while another"));
    }

    // Unregistering takes the count back to 0 but leaves the ready flag set, so get_Instance
    // returns null until something is registered by hand. `first` keeps the old object alive, so
    // its address cannot be reused and the last comparison means something.
    TEST_F(ChipGameRulesTest, AfterUnregisteringALaterUseCreatesNothing)
    {
        Ref<ChipGameRules> first = ChipGameRules::get_Instance();
        game::TableRulesBase::SetCurrent(nullptr);
        EXPECT_EQ(ChipGameRules::get_Instance().Get(), nullptr);
        EXPECT_EQ(GameBase::registrationCount, 0);
        // The chip table's set-up creates and registers its own then.
        Ref<ChipGameRules> own = New<ChipGameRules>();
        EXPECT_EQ(ChipGameRules::get_Instance().Get(), nullptr) << "the constructor does not register";
        ChipGameRules::Register(own);
        EXPECT_EQ(ChipGameRules::get_Instance().Get(), own.Get());
        EXPECT_NE(own.Get(), first.Get());
    }

    // Running the constructor counts as a first use, so the type's object is created and
    // registered before `own` is finished. Two objects exist afterwards but only one registration.
    TEST_F(ChipGameRulesTest, AConstructorAsTheFirstUseFindsTheTypesObjectRegisteredFirst)
    {
        Ref<ChipGameRules> own = New<ChipGameRules>();
        Ref<ChipGameRules> registered = ChipGameRules::get_Instance();
        ASSERT_NE(registered.Get(), nullptr);
        EXPECT_NE(registered.Get(), own.Get());
        EXPECT_EQ(GameBase::registrationCount, 1);
    }
}
}
