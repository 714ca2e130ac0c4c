// The native plug-in interface registry: lookups by a two-word record and by words, the
// first registration kept, unknown identifiers, and the graphics interface registered at
// start-up.
#include <gtest/gtest.h>

#include "Runtime/Core/Managers/PluginCallbacks.h"
#include "Runtime/Core/Managers/PluginInterfaceRegistry.h"

namespace plugin_interface_registry_tests
{

namespace
{
    int s_Events = 0;
    // The subscription takes a plain function with no context argument, so the count lives at file
    // level. It outlives a test, which is why the test that uses it sets it to zero first.
    void CountEvent(int)
    {
        ++s_Events;
    }

    TEST(PluginInterfaceRegistry, AnswersTheGraphicsInterfaceRegisteredAtStartUp)
    {
        PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
        ASSERT_NE(registry, nullptr) << "the start-up registrar made it";
        void* split = registry->GetInterfaceSplit(kGraphicsPluginInterfaceHigh, kGraphicsPluginInterfaceLow);
        ASSERT_NE(split, nullptr);
        const PluginInterfaceGUID guid = {kGraphicsPluginInterfaceHigh, kGraphicsPluginInterfaceLow};
        EXPECT_EQ(registry->GetInterface(&guid), split);

        int other = 0;
        // The address of a local serves as a second, distinct pointer, so the lookup afterwards
        // shows which of the two registrations won.
        registry->RegisterInterface(&guid, &other);
        EXPECT_EQ(registry->GetInterface(&guid), split) << "a second registration keeps the first";
        EXPECT_EQ(registry->GetInterfaceSplit(1, 2), nullptr);
        EXPECT_EQ(registry->GetInterfaceSplit(kGraphicsPluginInterfaceLow, kGraphicsPluginInterfaceHigh), nullptr)
            << "high and low are not interchangeable";
        // Registered by words and looked up by record, the reverse of the comparison above: both
        // forms must reach the same entry.
        registry->RegisterInterfaceSplit(3, 4, &other);
        const PluginInterfaceGUID mine = {3, 4};
        EXPECT_EQ(registry->GetInterface(&mine), &other);
    }

    TEST(PluginInterfaceRegistry, TheGraphicsInterfaceReportsTheRendererAndSubscribesCallbacks)
    {
        GraphicsPluginInterface* graphics = static_cast<GraphicsPluginInterface*>(
            GetPluginInterfaceRegistry()->GetInterfaceSplit(kGraphicsPluginInterfaceHigh, kGraphicsPluginInterfaceLow));
        ASSERT_NE(graphics, nullptr);
        s_Events = 0;
        graphics->RegisterDeviceEventCallback(&CountEvent);
        SendGraphicsDeviceEventToPlugins(nullptr, kPluginRendererMetal, kPluginDeviceEventInitialize);
        EXPECT_EQ(graphics->GetRenderer(), kPluginRendererMetal);
        // One send gives exactly one event, so subscribing does not itself call back.
        EXPECT_EQ(s_Events, 1);
        graphics->UnregisterDeviceEventCallback(&CountEvent);
        graphics->UnregisterDeviceEventCallback(&CountEvent);  // absent: nothing
        // The count stays at 1 because nobody is subscribed, yet the renderer still changes:
        // recording it does not depend on there being a callback. It also leaves the shared
        // interface at kPluginRendererNone.
        SendGraphicsDeviceEventToPlugins(nullptr, kPluginRendererNone, kPluginDeviceEventInitialize);
        EXPECT_EQ(s_Events, 1);
        EXPECT_EQ(graphics->GetRenderer(), kPluginRendererNone);
    }
}

}  // namespace plugin_interface_registry_tests
