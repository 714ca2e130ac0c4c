// The internal-call registry and the per-method slots of QUORAX_ICALL.
#include <algorithm>
#include <random>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace internal_call_tests
{

using namespace quorax_test;

namespace
{
    int32_t QuitFirst() { return 1; }
    int32_t QuitSecond() { return 2; }
    int32_t WithSignature(int32_t x) { return x + 1; }
    int32_t Other() { return 9; }

    // Two managed methods bound to the same native name, each with its own slot.
    struct Application
    {
        static int32_t Quit() { return QUORAX_ICALL("MorvaEngine.Application::Quit()", int32_t (*)())(); }
        // First called after the replacement below, so its slot is still unresolved at that point,
        // while the slot in Quit has already been filled.
        static int32_t QuitAgain() { return QUORAX_ICALL("MorvaEngine.Application::Quit()", int32_t (*)())(); }
    };

    int32_t CallSigned(int32_t x)
    {
        return QUORAX_ICALL("QuoraxTests.Registry::Signed(System.Int32)", int32_t (*)(int32_t))(x);
    }
}

TEST(QuoraxInternalCall, MissThenLateBareRegistrationThenReplacement)
{
    // Needs a process in which this name has not been registered yet. The exception's message is
    // the full name that was asked for, parameter list included.
    EXPECT_EQ(RaisedMessage<System::MissingMethodException>([] { Application::Quit(); }), "MorvaEngine.Application::Quit()");
    EXPECT_EQ(RaisedMessage<System::MissingMethodException>([] { Application::Quit(); }), "MorvaEngine.Application::Quit()")
        << "the slot stayed empty, so each call asks again";

    QuoraxAddInternalCall("MorvaEngine.Application::Quit", reinterpret_cast<const void*>(&QuitFirst));
    EXPECT_EQ(Application::Quit(), 1) << "a bare registration is found by the name with its parameter list";

    QuoraxAddInternalCall("MorvaEngine.Application::Quit", reinterpret_cast<const void*>(&QuitSecond));
    EXPECT_EQ(QuoraxLookupInternalCall("MorvaEngine.Application::Quit()"), reinterpret_cast<const void*>(&QuitSecond))
        << "the later registration replaces the earlier";
    EXPECT_EQ(Application::Quit(), 2) << "a replacement reaches the slots resolved before it";
    EXPECT_EQ(Application::QuitAgain(), 2) << "a slot resolved after the replacement finds it";
    QuoraxAddInternalCall("MorvaEngine.Application::Quit", reinterpret_cast<const void*>(&QuitSecond));
    EXPECT_EQ(Application::Quit(), 2) << "registering the same function again changes nothing";
}

TEST(QuoraxInternalCall, NamesWithParameterListsResolveExactly)
{
    QuoraxAddInternalCall("QuoraxTests.Registry::Signed(System.Int32)", reinterpret_cast<const void*>(&WithSignature));
    EXPECT_EQ(CallSigned(4), 5);
    // The fallback works one way: a bare registration answers for any parameter list, but one made
    // with a list answers neither for another list nor for the bare name.
    EXPECT_EQ(QuoraxLookupInternalCall("QuoraxTests.Registry::Signed(System.String)"), nullptr)
        << "another parameter list, and no bare registration";
    EXPECT_EQ(QuoraxLookupInternalCall("QuoraxTests.Registry::Signed"), nullptr);

    QuoraxAddInternalCall("QuoraxTests.Registry::Prefix", reinterpret_cast<const void*>(&Other));
    EXPECT_EQ(QuoraxLookupInternalCall("QuoraxTests.Registry::PrefixLonger()"), nullptr) << "the whole text before '('";
    // Cut at the first '(' the name becomes "QuoraxTests.Registry::Prefix", which is registered.
    // Cut at the last one it would keep "(a" and miss.
    EXPECT_EQ(QuoraxLookupInternalCall("QuoraxTests.Registry::Prefix(a(b))"), reinterpret_cast<const void*>(&Other))
        << "the text before the first '('";
    EXPECT_EQ(QuoraxLookupInternalCall("quoraxtests.registry::prefix()"), nullptr) << "case-sensitive";
    EXPECT_EQ(QuoraxLookupInternalCall("QuoraxTests.Registry::Prefi"), nullptr);
    EXPECT_EQ(QuoraxLookupInternalCall(nullptr), nullptr);
}

TEST(QuoraxInternalCall, ManyRegistrationsFromSeveralThreadsAreAllFound)
{
    // Four threads with 500 names each give 2000 registrations, made concurrently.
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            std::vector<int> order(kPerThread);
            for (int i = 0; i < kPerThread; ++i)
                order[i] = i;
            // Seeding with the thread's number gives each thread its own order, and the same one
            // on every run, so names do not arrive sorted.
            std::shuffle(order.begin(), order.end(), std::mt19937(t));
            for (int i : order)
            {
                const std::string name = "QuoraxTests.Many" + std::to_string(t) + "::M" + std::to_string(i);
                // The value is only compared, not called, so any distinct number will do. Thread 2
                // with i = 7 registers 200008. The + 1 keeps the very first one from being null,
                // which is how a miss is answered, and kPerThread must stay below 100000 or the
                // threads' ranges would overlap.
                QuoraxAddInternalCall(name.c_str(), reinterpret_cast<const void*>((intptr_t)(t * 100000 + i + 1)));
            }
        });
    // All writers must be done before the lookups, or a name not yet added would look like a lost
    // one.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < kPerThread; ++i)
        {
            // Registered bare but looked up with a parameter list, so each lookup has to go
            // through the fallback.
            const std::string name = "QuoraxTests.Many" + std::to_string(t) + "::M" + std::to_string(i) + "(System.Int32)";
            ASSERT_EQ(QuoraxLookupInternalCall(name.c_str()), reinterpret_cast<const void*>((intptr_t)(t * 100000 + i + 1))) << name;
        }
}

}  // namespace internal_call_tests
