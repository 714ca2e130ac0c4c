// Script messages through the game object, the supported-message mask, and calls of script
// methods with one argument.
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Scripting/Behaviour/Coroutine.h"
#include "Runtime/Scripting/Behaviour/ScriptMessages.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

// These are used only as a pointer's target and as TypeOf arguments, so declarations are enough.
// They stand outside the namespace below so that they name the global classes and not new ones
// inside it.
class Collider;
class ManagedObject;

namespace script_messages_tests
{

using namespace scripting_test;
using Strings = std::vector<std::string>;


namespace
{
    // Sends go through the game object, so they take the route of an engine message to its
    // components instead of calling the behaviour directly.
    class ScriptMessages : public WaiterTest
    {
    protected:
        void Send(EngineMessage& message, MessageData data = MessageData())
        {
            m_Behaviour->GetGameObject().SendMessageToComponents(message, data);
        }
        ScriptingMethod Method(const char* name) { return FindMethodInHierarchy(m_Behaviour->GetClass(), name, kSearchInstanceOnly); }
    };

    // The caller must pair T with klass, for example int32_t with common.int32: boxing reads the
    // value through its address, and nothing here checks that the two agree.
    template<class T>
    ScriptingObjectPtr Box(T value, ScriptingClassPtr klass)
    {
        return ScriptingValueBox(klass, &value);
    }
}

TEST_F(ScriptMessages, ADisabledScriptGetsOnlyMessagesForDisabledScripts)
{
    m_Behaviour->SetEnabled(false);
    MessageData collider;
    // A null collider that still carries its type, so the message has a typed argument without a
    // real collider being made.
    collider.SetData<Collider*>(nullptr, ::TypeOf<Collider>());
    Send(EngineMessages::OnTriggerEnter, collider);
    Send(EngineMessages::OnWillRenderObject);
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:OnTriggerEnter"}));
    m_Behaviour->SetEnabled(true);
    // Drops the OnTriggerEnter entry, so the next comparison covers only what the enabled script
    // receives.
    ScriptTest::Trace().clear();
    Send(EngineMessages::OnWillRenderObject);
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:OnWillRenderObject"}));
}

// Sending both values in one trace shows that the flag itself reaches the method and not a fixed
// value.
TEST_F(ScriptMessages, ABoolMessageReceivesItsFlag)
{
    for (bool paused : {true, false})
    {
        MessageData data;
        data.SetData(paused, ::TypeOf<bool>());
        Send(EngineMessages::OnApplicationPause, data);
    }
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:OnApplicationPause(true)", "0:OnApplicationPause(false)"}));
}

// Both messages are sent with no frame between them. Two resumes after the frame show that the
// second coroutine did not replace the first. Entries are counted, so the order in which the two
// run does not matter.
TEST_F(ScriptMessages, AMessageMethodReturningAnEnumeratorStartsACoroutineEachTime)
{
    MessageData data;
    data.SetData(true, ::TypeOf<bool>());
    Send(EngineMessages::OnApplicationFocus, data);
    Send(EngineMessages::OnApplicationFocus, data);
    Frame();
    EXPECT_EQ(std::count(ScriptTest::Trace().begin(), ScriptTest::Trace().end(), "0:focus"), 2);
    EXPECT_EQ(std::count(ScriptTest::Trace().begin(), ScriptTest::Trace().end(), "0:focus resumed"), 2);
}

TEST_F(ScriptMessages, AManagedObjectOfTheWrongClassIsReportedAndNothingCalled)
{
    LogCapture log;
    ScriptingObjectPtr text = reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("not a behaviour"));
    MessageData data;
    // The fields are set directly to pair the general ManagedObject type with a String, while
    // Waiter's method takes a Behaviour. The mismatch shows only when the object's class is
    // compared with the parameter's.
    data.type = ::TypeOf<ManagedObject>();
    data.managedObject = text;
    Send(EngineMessages::OnControllerColliderHit, data);
    EXPECT_TRUE(ScriptTest::Trace().empty());
    EXPECT_EQ(log.Count("OnControllerColliderHit couldn't be called because the expected parameter Behaviour doesn't match String."), 1);
}

TEST_F(ScriptMessages, TheSupportedMaskHasOnlyHandledSupportedMessages)
{
    // Each message owns the bit at its index. Waiter has methods for several messages, yet only
    // one bit is set, so having a method is not enough to enter the mask.
    const uint32_t mask = m_Behaviour->QuerySupportedMessages();
    EXPECT_EQ(mask, 1u << EngineMessages::OnWillRenderObject.index)
        << "OnWillRenderObject carries option 8; OnTriggerEnter does not";
    MessageData empty;
    // This question is separate from the mask: OnTriggerEnter is handled though its bit is absent,
    // and OnCollisionEnter is not, as Waiter has no such method.
    EXPECT_TRUE(WillHandleScriptMessage(m_Behaviour, EngineMessages::OnTriggerEnter.index, empty, EngineMessages::OnTriggerEnter));
    EXPECT_FALSE(WillHandleScriptMessage(m_Behaviour, EngineMessages::OnCollisionEnter.index, empty, EngineMessages::OnCollisionEnter));

    ManagedBehaviour* bare = CreateTestObject<ManagedBehaviour>();
    EXPECT_EQ(bare->QuerySupportedMessages(), 0u) << "no instance";
    // The bare behaviour sits on no game object, so the test deletes it itself.
    DeleteObjectInternal(bare);
}

TEST_F(ScriptMessages, CallsConvertNumbersAndHandOtherArgumentsToTheManagedHelper)
{
    const CommonScriptingClasses& common = GetManagedManagerIfExists()->GetCommonClasses();
    ScriptingExceptionPtr exception = nullptr;
    CallMethodWithArgument(*m_Behaviour, Method("TakesFloat"), Box<int32_t>(3, common.int32), exception);
    EXPECT_EQ(exception, nullptr);
    // Conversion to int drops the fraction towards zero: -2.75 becomes -2, where rounding down
    // would give -3.
    CallMethodWithArgument(*m_Behaviour, Method("TakesInt"), Box<float>(-2.75f, common.single), exception);
    EXPECT_EQ(exception, nullptr);
    CallMethodWithArgument(*m_Behaviour, Method("TakesInt"), Box<int32_t>(8, common.int32), exception);
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:TakesFloat 3.000000", "0:TakesInt -2", "0:TakesInt 8"}));

    // A string for an int goes to SetupCoroutine.InvokeMember, whose reflection call finds
    // no method taking it.
    ScriptTest::Trace().clear();
    // Only numbers are converted. The text "7" is not parsed; the failure comes back through
    // exception and the method never runs.
    CallMethodWithArgument(*m_Behaviour, Method("TakesInt"), reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("7")), exception);
    EXPECT_NE(exception, nullptr);
    EXPECT_TRUE(ScriptTest::Trace().empty());
}

TEST_F(ScriptMessages, ArgumentCountMismatchesAreReportedAndNothingIsCalled)
{
    LogCapture log;
    const CommonScriptingClasses& common = GetManagedManagerIfExists()->GetCommonClasses();
    ScriptingExceptionPtr exception = nullptr;
    // One argument for two parameters: the call is refused with a message and a null result, not
    // filled up with a default value.
    EXPECT_EQ(CallMethodWithArgument(*m_Behaviour, Method("TakesTwo"), Box<int32_t>(1, common.int32), exception), nullptr);
    EXPECT_EQ(log.Count("Failed to call function TakesTwo of class Waiter\n"
                        "Calling function TakesTwo with 1 parameter but the function requires 2."),
              1);
    // A null argument counts as no argument, so a method with one parameter is reported as called
    // with none.
    EXPECT_EQ(CallMethodWithArgument(*m_Behaviour, Method("TakesInt"), nullptr, exception), nullptr);
    EXPECT_EQ(log.Count("Failed to call function TakesInt of class Waiter\n"
                        "Calling function TakesInt with no parameters but the function requires 1."),
              1);
    EXPECT_TRUE(ScriptTest::Trace().empty());

    // The one mismatch that is tolerated: a surplus argument does not stop a method without
    // parameters.
    CallMethodWithArgument(*m_Behaviour, Method("Plain"), Box<int32_t>(1, common.int32), exception);
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:Plain"})) << "an argument for a method without parameters is dropped";
}

}  // namespace script_messages_tests
