// Engine messages sent to engine objects through the process MessageHandler, as start-up
// wires it: a class's initialise hook registers its handler, BuildHandlerBits then sets
// the bits, and SendMessageToObject reaches the class and its subclasses.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace message_dispatch_tests
{

namespace
{
    struct Received
    {
        Object* receiver;
        int messageIndex;
        int value;
    };
    std::vector<Received> s_Received;

    class MessageReceiver : public EditorExtension
    {
        MORVA_OBJECT_CLASS(MessageReceiver, EditorExtension)
    public:
        MessageReceiver(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}

        static void InitializeClass()
        {
            GetMessageHandler().RegisterMessageCallback(*::TypeOf<MessageReceiver>(), EngineMessages::OnLevelWasLoaded,
                                                        &OnLevelWasLoaded, ::TypeOf<int>());
        }

    private:
        static void OnLevelWasLoaded(Object* receiver, int messageIndex, MessageData& data)
        {
            s_Received.push_back({receiver, messageIndex, data.GetData<int>()});
        }
    };

    // Registers nothing of its own.
    class MessageReceiverChild : public MessageReceiver
    {
        MORVA_OBJECT_CLASS(MessageReceiverChild, MessageReceiver)
    public:
        MessageReceiverChild(MemLabelIdentifier label, CreationMode mode) : MessageReceiver(label, mode) {}
    };
}

MORVA_ADD_CLASS_ROW_WITH_HOOKS(MessageReceiver, "", 900300, 18, false, &MessageReceiver::InitializeClass, nullptr,
                               nullptr);
MORVA_ADD_CLASS_ROW(MessageReceiverChild, "", 900301, 900300, false);

TEST(MessageDispatch, SendReachesTheClassAndItsSubclassesOnly)
{
    s_Received.clear();
    MessageReceiver* receiver = CreateTestObject<MessageReceiver>();
    MessageReceiverChild* child = CreateTestObject<MessageReceiverChild>();
    ObjectsTestOther* other = CreateTestObject<ObjectsTestOther>();
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(child, nullptr);

    MessageData data;
    data.SetData(3, ::TypeOf<int>());
    SendMessageToObject(*receiver, EngineMessages::OnLevelWasLoaded, data);
    data.SetData(4, ::TypeOf<int>());
    SendMessageToObject(*child, EngineMessages::OnLevelWasLoaded, data);
    SendMessageToObject(*other, EngineMessages::OnLevelWasLoaded, data);
    // A message the class has no handler for.
    SendMessageToObject(*receiver, EngineMessages::OnApplicationQuit, data);

    ASSERT_EQ(s_Received.size(), 2u);
    EXPECT_EQ(s_Received[0].receiver, receiver);
    EXPECT_EQ(s_Received[0].messageIndex, EngineMessages::OnLevelWasLoaded.index);
    EXPECT_EQ(s_Received[0].value, 3);
    EXPECT_EQ(s_Received[1].receiver, child);
    EXPECT_EQ(s_Received[1].value, 4);

    DeleteObjectInternal(other);
    DeleteObjectInternal(child);
    DeleteObjectInternal(receiver);
    s_Received.clear();
}

}  // namespace message_dispatch_tests
