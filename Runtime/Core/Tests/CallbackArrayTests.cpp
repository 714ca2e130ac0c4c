/*
 * Tests a fixed-capacity list of callbacks: the order in which they run, removal, and what happens
 * when it is full. The hooks append their number to a shared vector and a log callback fills
 * another, so each test clears the vector it reads before it starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace callback_array_tests
{

namespace
{
    std::vector<int> g_Calls;
    template<int N> void Hook() { g_Calls.push_back(N); }
    void HookWithUserData(void* userData) { g_Calls.push_back(*static_cast<int*>(userData)); }
    void Noop() {}

    std::vector<std::string> g_Logged;
    void CaptureLog(const core::string& message, const core::string&, int logType, bool)
    {
        g_Logged.push_back(std::string(message.c_str()) + "|" + std::to_string(logType));
    }
}

TEST(CallbackArray, InvokesInRegistrationOrderAndUnregisterKeepsOrder)
{
    g_Calls.clear();
    CallbackArray<> array;
    int userData = 99;
    array.Register(Hook<1>);
    array.Register(Hook<2>);
    // A callback with user data goes in the second parameter. The pointer is handed back on
    // Invoke, so the int must live as long as the entry is invoked.
    array.Register(nullptr, HookWithUserData, &userData);
    array.Register(Hook<3>);
    array.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<int>{ 1, 2, 99, 3 }));

    array.Unregister(Hook<2>);
    array.Unregister(Hook<7>);  // absent: ignored
    g_Calls.clear();
    array.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<int>{ 1, 99, 3 }));
    EXPECT_EQ(array.GetNumRegistered(), 3u);

    array.Unregister(HookWithUserData, &userData);
    g_Calls.clear();
    array.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<int>{ 1, 3 }));
}

TEST(CallbackArray, SixtyFifthRegistrationIsReportedAndDropped)
{
    g_Logged.clear();
    GetEngineCallbacks().logCallbacks.Register(CaptureLog);
    SetPrintfConsoleHook([](int, const char*, va_list) { return false; });

    CallbackArray<> array;
    // The same function fills every slot, so duplicates take a slot each.
    for (int i = 0; i < CallbackArray<>::kMaxCallback; ++i)
        array.Register(Noop);
    EXPECT_TRUE(g_Logged.empty());
    array.Register(Hook<1>);
    EXPECT_EQ(array.GetNumRegistered(), 64u);
    EXPECT_FALSE(array.IsRegistered(Hook<1>));

    // The global hooks are undone before the ASSERT below, since a failing ASSERT leaves the
    // function at once and would keep them installed for later tests.
    SetPrintfConsoleHook(nullptr);
    GetEngineCallbacks().logCallbacks.Unregister(CaptureLog);
    ASSERT_EQ(g_Logged.size(), 1u);
    EXPECT_EQ(g_Logged[0], "Callback registration failed. Increase kMaxCallback.|0");
}

}  // namespace callback_array_tests
