// The engine core's start-up initialisers: ascending order, each once per start, shut-down
// in reverse of the running order, and a start after a shut-down runs them again.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Startup/StartupInitializers.h"

namespace startup_initializers_tests
{

namespace
{
    std::string s_Order;

    void InitA() { s_Order += "a"; }
    void InitB() { s_Order += "b"; }
    void InitC() { s_Order += "c"; }
    void ShutA() { s_Order += "A"; }
    void ShutC() { s_Order += "C"; }

    // Registered out of order; b has no shutdown, d no initialiser.
    StartupInitializerRegistrar s_C(&InitC, &ShutC, 5);
    StartupInitializerRegistrar s_A(&InitA, &ShutA, -3);
    StartupInitializerRegistrar s_B(&InitB, nullptr, 5);
    StartupInitializerRegistrar s_D(nullptr, [] { s_Order += "D"; }, 0);
}

TEST(StartupInitializers, RunOnceInOrderAndShutDownInReverse)
{
    EXPECT_EQ(GetStartupInitializerCount(), 4);
    s_Order.clear();
    RunStartupInitializers();
    // Equal orders keep their registration order.
    EXPECT_EQ(s_Order, "acb");
    RunStartupInitializers();
    EXPECT_EQ(s_Order, "acb");

    ShutdownStartupInitializers();
    EXPECT_EQ(s_Order, "acbCDA");
    ShutdownStartupInitializers();
    EXPECT_EQ(s_Order, "acbCDA");

    RunStartupInitializers();
    EXPECT_EQ(s_Order, "acbCDAacb");
    ShutdownStartupInitializers();
}

}  // namespace startup_initializers_tests
