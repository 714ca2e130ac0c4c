// The sanitizer builds stop at what they find: undefined behaviour ends the process instead
// of printing a line and going on, so a test that runs into it fails.
#include <gtest/gtest.h>

#include <limits.h>

namespace sanitizer_tests
{

TEST(SanitizerBuild, UndefinedBehaviourEndsTheProcess)
{
#if defined(MORVA_UBSAN)
    // Read through a volatile so that the compiler cannot fold the overflow away.
    volatile int largest = INT_MAX;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            volatile int sum = largest + 1;
            (void)sum;
        },
        "runtime error: signed integer overflow");
#else
    GTEST_SKIP() << "undefined behaviour is checked by the asan build only";
#endif
}

}  // namespace sanitizer_tests
