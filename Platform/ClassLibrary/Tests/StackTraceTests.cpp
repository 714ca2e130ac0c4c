// System.Diagnostics.StackTrace: the current thread has no recorded frames; a trace over
// given frames answers them in order with their method, file and line.
#include <gtest/gtest.h>

#include "Platform/ClassLibrary/Diagnostics/StackTrace.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

namespace stack_trace_tests
{

using namespace quorax;
using namespace quorax_test;
using System::Diagnostics::StackFrame;
using System::Diagnostics::StackTrace;

namespace
{
    // Gives the stack-trace test a type whose method reflection can find. Dealer is registered
    // with Shuffle, so the test can look the method up by name and place it in a StackFrame. A
    // StackTrace built over an array of frames must then return them by position, and answers null
    // for a position it does not have.
    class Dealer final : public System::Object
    {
        QUORAX_CLASS(Dealer, "Tests", "Dealer", System::Object)

    public:
        void Shuffle() {}
    };
}

QUORAX_REGISTER(Dealer, "Tests.dll") { QUORAX_METHOD(Shuffle); }

TEST(StackTrace, TheCurrentThreadHasNoFramesAndGivenFramesComeBackInOrder)
{
    Ref<StackTrace> current = New<StackTrace>(1, true);
    EXPECT_EQ(0, current->get_FrameCount());
    EXPECT_TRUE(current->GetFrame(0).Get() == nullptr);

    Ref<System::Reflection::MethodBase> method = TypeOf<Dealer>()->GetMethod(QUORAX_STR("Shuffle"));
    // Fatal, since the checks below call through the method.
    ASSERT_TRUE(method.Get() != nullptr);
    Ref<Array<Ref<StackFrame>>> frames = Array<Ref<StackFrame>>::New(2);
    frames->at(0) = New<StackFrame>(method, QUORAX_STR("Dealer.cs"), 40);
    // A frame with nothing known still counts as a frame; only its method and file name are null.
    frames->at(1) = New<StackFrame>();
    Ref<StackTrace> given = New<StackTrace>(frames);
    ASSERT_EQ(2, given->get_FrameCount());
    EXPECT_EQ("Shuffle", Utf8(given->GetFrame(0)->GetMethod()->get_Name()));
    EXPECT_EQ("Dealer.cs", Utf8(given->GetFrame(0)->GetFileName()));
    EXPECT_EQ(40, given->GetFrame(0)->GetFileLineNumber());
    EXPECT_TRUE(given->GetFrame(1)->GetMethod().Get() == nullptr);
    EXPECT_TRUE(given->GetFrame(1)->GetFileName().Get() == nullptr);
    // Two frames make 0 and 1 valid, so 2 and -1 are the nearest misses on either side.
    EXPECT_TRUE(given->GetFrame(2).Get() == nullptr);
    EXPECT_TRUE(given->GetFrame(-1).Get() == nullptr);
}

}  // namespace stack_trace_tests
