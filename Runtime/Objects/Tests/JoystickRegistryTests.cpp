// The joystick registry, the GUI event queue and the static holders both live in.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Platform/Host/HostInputStandIn.h"
#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Managers/JoystickRegistry.h"
#include "Runtime/Core/Managers/StaticHolder.h"

namespace joystick_registry_tests
{

namespace
{
    double s_Now = 0;
    double TestClock() { return s_Now; }

    class JoystickRegistryTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Now = 50.0;
            const char* const names[] = {"[extended,wireless] joystick 0 by Maker"};
            HostStandInSetJoystickNames(names, 1);
            HostStandInResetJoystickNamesCallCount();
        }
        void TearDown() override { HostStandInSetJoystickNames(nullptr, 0); }

        JoystickRegistry m_Registry{&TestClock};
    };
}

// [SECTION] Registry
TEST_F(JoystickRegistryTest, ANameKeepsItsIndex)
{
    EXPECT_EQ(m_Registry.RegisterJoystick("pad", false), -1);
    EXPECT_EQ(m_Registry.RegisterJoystick("pad", true), 0);
    EXPECT_EQ(m_Registry.RegisterJoystick("other", true), 1);
    EXPECT_EQ(m_Registry.RegisterJoystick("pad", true), 0);
    EXPECT_EQ(m_Registry.RegisterJoystick("pad", false), 0);
    EXPECT_EQ(m_Registry.RegisterJoystick("Pad", false), -1);
    EXPECT_EQ(m_Registry.RegisterJoystick("pa", false), -1);
    EXPECT_EQ(m_Registry.RegisterJoystick(nullptr, true), -1);
    ASSERT_EQ(m_Registry.GetRegisteredJoysticks().size(), 2u);
    EXPECT_TRUE(m_Registry.GetRegisteredJoysticks()[0].connected);
}

TEST_F(JoystickRegistryTest, AVanishedControllerKeepsItsNumber)
{
    m_Registry.RegisterJoystick("a", true);
    m_Registry.RegisterJoystick("b", true);
    m_Registry.SetJoystickConnected("a", false);
    EXPECT_FALSE(m_Registry.GetRegisteredJoysticks()[0].connected);
    EXPECT_TRUE(m_Registry.GetRegisteredJoysticks()[1].connected);
    EXPECT_EQ(m_Registry.RegisterJoystick("c", true), 2);
    EXPECT_EQ(m_Registry.RegisterJoystick("a", false), 0);
    m_Registry.SetJoystickConnected("a", true);
    EXPECT_TRUE(m_Registry.GetRegisteredJoysticks()[0].connected);
    m_Registry.SetJoystickConnected(nullptr, false);
    m_Registry.SetJoystickConnected("absent", false);
    EXPECT_EQ(m_Registry.GetRegisteredJoysticks().size(), 3u);
}

TEST_F(JoystickRegistryTest, NamesRefreshAtMostOncePerSecond)
{
    // A call that answers -1 refreshes nothing.
    m_Registry.RegisterJoystick("pad", false);
    EXPECT_EQ(HostStandInGetJoystickNamesCallCount(), 0);

    m_Registry.RegisterJoystick("pad", true);  // the first use
    EXPECT_EQ(HostStandInGetJoystickNamesCallCount(), 1);
    ASSERT_EQ(m_Registry.GetConnectedNames().size(), 1u);
    EXPECT_STREQ(m_Registry.GetConnectedNames()[0].c_str(), "[extended,wireless] joystick 0 by Maker");

    const char* const two[] = {"first", "second"};
    HostStandInSetJoystickNames(two, 2);
    s_Now += 0.5;
    m_Registry.RegisterJoystick("pad", false);
    s_Now += 0.5;  // exactly a second: not more than one
    m_Registry.RegisterJoystick("pad", false);
    EXPECT_EQ(HostStandInGetJoystickNamesCallCount(), 1);
    EXPECT_EQ(m_Registry.GetConnectedNames().size(), 1u);

    s_Now += 0.001;
    m_Registry.RegisterJoystick("pad", false);
    EXPECT_EQ(HostStandInGetJoystickNamesCallCount(), 2);
    ASSERT_EQ(m_Registry.GetConnectedNames().size(), 2u);
    EXPECT_STREQ(m_Registry.GetConnectedNames()[1].c_str(), "second");
}

// [SECTION] GUI event queue
TEST(GUIEventManager, IsFirstInFirstOut)
{
    GUIEventManager queue;
    GUIEvent event;
    EXPECT_FALSE(queue.PopFront(event));
    for (int i = 0; i < 4; ++i)
    {
        event.Init(i % 2);
        event.button = i;
        queue.QueueEvent(event);
    }
    EXPECT_EQ(queue.GetCount(), 4);
    ASSERT_NE(queue.FindLastEventOfDisplay(0), nullptr);
    EXPECT_EQ(queue.FindLastEventOfDisplay(0)->button, 2);
    EXPECT_EQ(queue.FindLastEventOfDisplay(1)->button, 3);
    EXPECT_EQ(queue.FindLastEventOfDisplay(5), nullptr);

    queue.RemoveEvent(1);
    queue.RemoveEvent(7);
    queue.RemoveEvent(-1);
    ASSERT_EQ(queue.GetCount(), 3);
    EXPECT_EQ(queue.GetEvent(1)->button, 2);
    EXPECT_EQ(queue.GetEvent(3), nullptr);
    EXPECT_EQ(queue.GetEvent(-1), nullptr);
    ASSERT_TRUE(queue.PopFront(event));
    EXPECT_EQ(event.button, 0);
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST(GUIEventManager, RecordsOwnTheirCommandName)
{
    GUIEvent event;
    EXPECT_EQ(event.type, kGUIEventUnset);
    event.SetCommandName("Copy");
    GUIEventManager queue;
    queue.QueueEvent(event);
    event.SetCommandName("Paste");
    ASSERT_STREQ(queue.GetEvent(0)->commandName, "Copy");
    EXPECT_NE(queue.GetEvent(0)->commandName, event.commandName);

    GUIEvent copy(event);
    EXPECT_STREQ(copy.commandName, "Paste");
    EXPECT_NE(copy.commandName, event.commandName);
    copy = copy;
    EXPECT_STREQ(copy.commandName, "Paste");
    ASSERT_TRUE(queue.PopFront(copy));
    EXPECT_STREQ(copy.commandName, "Copy");

    copy.Init(3);
    EXPECT_EQ(copy.commandName, nullptr);
    EXPECT_EQ(copy.displayIndex, 3);
    EXPECT_EQ(copy.type, kGUIEventUnset);
}

// [SECTION] Static holders
namespace
{
    int s_ProbeDestructions = 0;
    struct Probe
    {
        ~Probe() { ++s_ProbeDestructions; }
        int value = 7;
    };
}

TEST(StaticHolder, CutsItsNamesAndDestroysOnlyWhatExists)
{
    StaticHolder<Probe> holder(kMemInput, 16, "a name that is longer than thirty-one characters", "area");
    EXPECT_EQ(strlen(holder.name), 31u);
    EXPECT_EQ(std::string(holder.name), std::string("a name that is longer than thirty-one characters", 31));
    EXPECT_STREQ(holder.areaName, "area");

    s_ProbeDestructions = 0;
    holder.Destroy();
    EXPECT_EQ(s_ProbeDestructions, 0);
    Probe* probe = holder.Get();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->value, 7);
    EXPECT_EQ(holder.Get(), probe);
    holder.Destroy();
    EXPECT_EQ(s_ProbeDestructions, 1);
    EXPECT_EQ(holder.GetIfExists(), nullptr);
    holder.Destroy();
    EXPECT_EQ(s_ProbeDestructions, 1);
}

TEST(StaticHolder, TheQueueAndTheRegistryAreRegisteredInTheInputLabel)
{
    const RegisteredStaticData* queue = GetInitializeAndCleanupTable().FindRegisteredStatic("GUIEventManager");
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->label, kMemInput);
    EXPECT_EQ(queue->alignment, 16u);
    // The holder keeps the one process object.
    EXPECT_EQ(queue->object, &GetGUIEventManager());
    EXPECT_EQ(&GetJoystickRegistry(), &GetJoystickRegistry());
}

}  // namespace joystick_registry_tests
