// The registration list and the runtime's resolution of internal calls, as managed stubs
// (QUORAX_ICALL) see them.
#include "Platform/Quorax/QuoraxInternalCall.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace internal_call_registration_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;

namespace
{
    struct Visited
    {
        std::vector<const InternalCallRow*> rows;
    };

    std::vector<const InternalCallRow*> RowsInListOrder()
    {
        Visited visited;
        // The lambda captures nothing, so the list reaches it through the void pointer, which must
        // be the Visited passed as the last argument. It stores the address of each row, not a
        // copy, so the tests read the list's own rows after the walk has ended.
        ForEachInternalCallRow([](const InternalCallRow& row, void* data) { static_cast<Visited*>(data)->rows.push_back(&row); },
                               &visited);
        return visited.rows;
    }

    bool s_QuitCalled = false;
    void QuitForTest() { s_QuitCalled = true; }
    int32_t AnswerOne() { return 1; }
    int32_t AnswerTwo() { return 2; }
}

TEST(InternalCallRegistration, EveryEnteredRowIsRegisteredInListOrder)
{
    // Registration has to come before the lookups below, which compare each resolved pointer with
    // the function held in the row.
    RegisterAllInternalCalls();
    const std::vector<const InternalCallRow*> rows = RowsInListOrder();
    ASSERT_EQ(static_cast<int32_t>(rows.size()), GetInternalCallRowCount());
    ASSERT_GE(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (i > 0)
        {
            // Strictly less, so two rows sharing one order value fail as well as two rows in the
            // wrong order.
            EXPECT_LT(rows[i - 1]->order, rows[i]->order) << rows[i]->name;
        }
        EXPECT_LT(rows[i]->order, kInternalCallNameCount);
        EXPECT_EQ(QuoraxLookupInternalCall(rows[i]->name), rows[i]->function) << rows[i]->name;
        // The managed side asks with the parameter list; the bare registration answers.
        const std::string withSignature = std::string(rows[i]->name) + "(System.Int32,MorvaEngine.Object)";
        // The same parameter list is appended to every row, whatever the call really takes, so the
        // lookup has to match on the part before the parenthesis.
        EXPECT_EQ(QuoraxLookupInternalCall(withSignature.c_str()), rows[i]->function) << withSignature;
    }
}

TEST(InternalCallRegistration, AUnitEnteredTwiceIsKeptOnce)
{
    const int32_t before = GetInternalCallRowCount();
    InternalCallUnit* first = const_cast<InternalCallUnit*>(GetInternalCallUnits());
    ASSERT_NE(first, nullptr);
    // This unit is already in the list, so adding it again, and then adding null, must leave the
    // row count as it was.
    AddInternalCallUnit(first);
    AddInternalCallUnit(nullptr);
    EXPECT_EQ(GetInternalCallRowCount(), before);
}

TEST(InternalCallRegistration, StubsResolveBareAndSignedNames)
{
    RegisterAllInternalCalls();
    EXPECT_EQ(QUORAX_ICALL("MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", int32_t (*)())(), 8);
    EXPECT_EQ(QUORAX_ICALL("MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject", int32_t (*)())(), 8);
    // The player is always playing.
    EXPECT_TRUE(QUORAX_ICALL("MorvaEngine.Application::get_isPlaying()", bool (*)())());
}

TEST(InternalCallRegistration, AnUnregisteredCallRaisesUntilItIsRegistered)
{
    // A name the list does not bind.
    auto quit = [] { QUORAX_ICALL("MorvaEngine.RegistrationTest::Quit()", void (*)())(); };
    // The message is the name exactly as the stub asked for it, parentheses included.
    EXPECT_EQ(RaisedMessage<System::MissingMethodException>(quit), "MorvaEngine.RegistrationTest::Quit()");
    // The slot stays empty: the next call asks again.
    EXPECT_EQ(RaisedMessage<System::MissingMethodException>(quit), "MorvaEngine.RegistrationTest::Quit()");
    // Registered without parentheses although the stub asks with them. The same lambda is called
    // again afterwards, so this one call site has to go from failing to resolving.
    RegisterInternalCall("MorvaEngine.RegistrationTest::Quit", reinterpret_cast<const void*>(&QuitForTest));
    s_QuitCalled = false;
    quit();
    EXPECT_TRUE(s_QuitCalled);
}

TEST(InternalCallRegistration, TheLaterRegistrationOfANameWins)
{
    RegisterInternalCall("MorvaEngine.RegistrationTest::Answer", reinterpret_cast<const void*>(&AnswerOne));
    RegisterInternalCall("MorvaEngine.RegistrationTest::Answer", reinterpret_cast<const void*>(&AnswerTwo));
    // The first function returns 1 and the second returns 2, so a result of 2 proves that the
    // second registration replaced the first.
    EXPECT_EQ(QUORAX_ICALL("MorvaEngine.RegistrationTest::Answer()", int32_t (*)())(), 2);
}

}  // namespace internal_call_registration_tests
