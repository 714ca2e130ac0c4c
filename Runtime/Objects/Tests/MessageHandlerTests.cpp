// Engine messages and the MessageHandler: numbering with conflicting duplicates, handler
// registration, inheritance from the nearest base, default handlers, the parameter-type
// check and the bits that gate every send.
//
// The handler tests run over a registry of their own (a small class tree below a root of
// class ID 0), so they neither need nor disturb the process's classes; the messages are the
// process's catalogue plus the test declarations below.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

namespace Morva { class Component; }

namespace message_handler_tests
{

namespace
{
    // [SECTION] Test declarations of messages that exist in the catalogue already.
    // A second "OnDidAddComponent" with another parameter type.
    EngineMessage s_DidAddComponentWithInt("OnDidAddComponent", kMessageNone, ::TypeOf<int>());
    // Same parameter type, another script parameter type name.
    EngineMessage s_PlayerConnectedWithoutScriptType("OnPlayerConnected", kMessageSendToScripts, ::TypeOf<int>());
    // Same parameter type, other options.
    EngineMessage s_LayersChangedToScripts("OnLayersChanged", kMessageSendToScripts, nullptr);

    // [SECTION] Log capture
    // Records error entries; the console hook keeps the expected errors off standard output.
    class LogCapture
    {
    public:
        LogCapture()
        {
            GetEngineCallbacks().logCallbacks.Register(nullptr, &OnLog, this);
            SetPrintfConsoleHook(&Quiet);
        }
        ~LogCapture()
        {
            SetPrintfConsoleHook(nullptr);
            GetEngineCallbacks().logCallbacks.Unregister(&OnLog, this);
        }
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        int Count(const std::string& message) const
        {
            int n = 0;
            for (const std::string& m : errors)
                n += m == message;
            return n;
        }
        // Errors that start with the prefix.
        int CountStartingWith(const std::string& prefix) const
        {
            int n = 0;
            for (const std::string& m : errors)
                n += m.compare(0, prefix.size(), prefix) == 0;
            return n;
        }

        std::vector<std::string> errors;

    private:
        static bool Quiet(int, const char*, va_list) { return false; }
        static void OnLog(void* self, const core::string& message, const core::string&, int logType, bool)
        {
            if (logType == 0)
                static_cast<LogCapture*>(self)->errors.emplace_back(message.c_str());
        }
    };

    // [SECTION] The test class tree
    //   TestRoot 0
    //   +- MessageBase 9001          handles A and B
    //   |  +- MessageMiddle 9002     handles A
    //   |     +- MessageLeaf 9003    handles nothing itself
    //   +- MessageScript 9004        default handler and check
    //   |  +- MessageScriptChild 9005
    //   +- MessageWrongParameter 9006  handles OnTransformChanged expecting a float
    struct TestRoot; struct MessageBase; struct MessageMiddle; struct MessageLeaf; struct MessageScript;
    struct MessageScriptChild; struct MessageWrongParameter;

    // A: a message with a value; B: one without. Both from the catalogue.
    EngineMessage& MessageA() { return EngineMessages::OnTransformChanged; }
    EngineMessage& MessageB() { return EngineMessages::OnMeshFilterChanged; }

    // Who received what, in order.
    struct Delivery
    {
        std::string handler;
        Object* receiver;
        int messageIndex;
        intptr_t value;
    };
    std::vector<Delivery> s_Deliveries;

    template<int N>
    struct Handler
    {
        static void Call(Object* receiver, int messageIndex, MessageData& data)
        {
            s_Deliveries.push_back({Name(), receiver, messageIndex, data.data});
        }
        static std::string Name() { return "handler" + std::to_string(N); }
    };
    void DefaultHandler(Object* receiver, int messageIndex, MessageData& data)
    {
        s_Deliveries.push_back({"default", receiver, messageIndex, data.data});
    }
    // Acts only on OnApplicationQuit; must be handed empty data.
    bool CheckQuitOnly(Object*, int messageIndex, MessageData& data, const EngineMessage& message)
    {
        EXPECT_EQ(data.type, nullptr);
        EXPECT_EQ(data.data, 0);
        EXPECT_EQ(messageIndex, message.index);
        return &message == &EngineMessages::OnApplicationQuit;
    }

    TypeRegistrationDesc Describe(TypeRecord* record, const char* name, int32_t classID, const TypeRecord* base)
    {
        TypeRegistrationDesc desc;
        desc.type = record;
        desc.init.base = base;
        desc.init.className = name;
        desc.init.classID = classID;
        desc.init.size = 16;
        desc.init.isAbstract = 1;
        return desc;
    }

    class MessageHandlerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The process registry gives the plain parameter types their names.
            ASSERT_STREQ(::TypeOf<int>()->className, "int") << "the object model is started by the test environment";
            ASSERT_STREQ(::TypeOf<float>()->className, "float");

            m_Registry.RegisterType(Describe(::TypeOf<TestRoot>(), "TestRoot", 0, nullptr));
            m_Registry.RegisterType(Describe(::TypeOf<MessageBase>(), "MessageBase", 9001, ::TypeOf<TestRoot>()));
            m_Registry.RegisterType(Describe(::TypeOf<MessageMiddle>(), "MessageMiddle", 9002, ::TypeOf<MessageBase>()));
            m_Registry.RegisterType(Describe(::TypeOf<MessageLeaf>(), "MessageLeaf", 9003, ::TypeOf<MessageMiddle>()));
            m_Registry.RegisterType(Describe(::TypeOf<MessageScript>(), "MessageScript", 9004, ::TypeOf<TestRoot>()));
            m_Registry.RegisterType(
                Describe(::TypeOf<MessageScriptChild>(), "MessageScriptChild", 9005, ::TypeOf<MessageScript>()));
            m_Registry.RegisterType(
                Describe(::TypeOf<MessageWrongParameter>(), "MessageWrongParameter", 9006, ::TypeOf<TestRoot>()));
            m_Registry.AssignRuntimeTypeIndices();
            s_Deliveries.clear();
        }
        void TearDown() override { s_Deliveries.clear(); }

        static int IndexOf(const TypeRecord* type) { return type->runtimeTypeIndex; }

        // Initialize, the registrations of the tree, and (unless told otherwise) the bits.
        void StartHandler(bool buildBits = true)
        {
            m_Handler.Initialize(m_Registry, *::TypeOf<TestRoot>());
            m_Handler.RegisterMessageCallback(*::TypeOf<MessageBase>(), MessageA(), &Handler<1>::Call, ::TypeOf<int>());
            m_Handler.RegisterMessageCallback(*::TypeOf<MessageBase>(), MessageB(), &Handler<2>::Call, nullptr);
            m_Handler.RegisterMessageCallback(*::TypeOf<MessageMiddle>(), MessageA(), &Handler<3>::Call, ::TypeOf<int>());
            m_Handler.SetDefaultHandler(*::TypeOf<MessageScript>(), &DefaultHandler, &CheckQuitOnly);
            m_Handler.RegisterMessageCallback(*::TypeOf<MessageWrongParameter>(), EngineMessages::OnTransformChanged,
                                              &Handler<4>::Call, ::TypeOf<float>());
            if (buildBits)
                m_Handler.BuildHandlerBits();
        }

        TypeRegistry m_Registry;
        MessageHandler m_Handler;
    };
}

TEST(EngineMessages, NumberingPutsSupportedMessagesFirstThenSortsByName)
{
    MessageHandler handler;
    TypeRegistry registry;
    handler.Initialize(registry, *::TypeOf<TestRoot>());

    const EngineMessageList& messages = GetEngineMessages();
    ASSERT_GE(messages.size(), (size_t)kEngineMessageCount + 3);  // the catalogue and the test declarations
    for (size_t i = 0; i < messages.size(); ++i)
    {
        EXPECT_EQ(messages[i]->index, (int)i);
        EXPECT_EQ(GetEngineMessageByIndex((int)i), messages[i]);
        EXPECT_EQ(messages[i]->HasOption(kMessageSupported), (int)i < GetSupportedMessageCount()) << messages[i]->name;
        if (i > 0 && messages[i - 1]->HasOption(kMessageSupported) == messages[i]->HasOption(kMessageSupported))
        {
            EXPECT_LE(strcmp(messages[i - 1]->name, messages[i]->name), 0) << messages[i]->name;
        }
    }
    EXPECT_EQ(GetSupportedMessageCount(), 12);
    EXPECT_EQ(GetEngineMessageByIndex(-1), nullptr);
    EXPECT_EQ(GetEngineMessageByIndex((int)messages.size()), nullptr);

    EXPECT_EQ(EngineMessages::OnAnimatorIK.index, 0);
    EXPECT_EQ(EngineMessages::OnWillRenderObject.index, 11);
    EXPECT_EQ(EngineMessages::ForceRecreateCollider.index, 12);
}

TEST(EngineMessages, ConflictingDuplicatesAreReportedAndKeepIndicesOfTheirOwn)
{
    LogCapture log;
    MessageHandler handler;
    TypeRegistry registry;
    handler.Initialize(registry, *::TypeOf<TestRoot>());

    const std::string definitions = ". The parameter of one message has to be the same across all definitions of that message.";
    EXPECT_EQ(log.Count("There are conflicting definitions of the message: OnDidAddComponent" + definitions), 1);
    EXPECT_EQ(log.Count("There are conflicting definitions of the message: OnPlayerConnected" + definitions), 1);
    EXPECT_EQ(log.Count("There are conflicting options of the message: OnLayersChanged"), 1);
    // Nothing else conflicts: a duplicate that only differs in its parameter type reports
    // no options conflict, and the catalogue itself is clean.
    EXPECT_EQ(log.CountStartingWith("There are conflicting"), 3);

    const EngineMessage* pairs[][2] = {
        {&EngineMessages::OnDidAddComponent, &s_DidAddComponentWithInt},
        {&EngineMessages::OnPlayerConnected, &s_PlayerConnectedWithoutScriptType},
        {&EngineMessages::OnLayersChanged, &s_LayersChangedToScripts},
    };
    for (const auto& pair : pairs)
    {
        EXPECT_GE(pair[0]->index, 0);
        EXPECT_GE(pair[1]->index, 0);
        EXPECT_NE(pair[0]->index, pair[1]->index) << pair[0]->name;
        // Equal names sort next to each other.
        EXPECT_EQ(abs(pair[0]->index - pair[1]->index), 1) << pair[0]->name;
    }
}

TEST_F(MessageHandlerTest, NearestBaseHandlerIsInherited)
{
    StartHandler();
    MessageData data;
    data.SetData(7, ::TypeOf<int>());
    Object* receiver = reinterpret_cast<Object*>(&data);  // only passed through

    // Leaf has no handler of its own: A comes from Middle (nearest), B from Base.
    m_Handler.SendToClass(IndexOf(::TypeOf<MessageLeaf>()), receiver, MessageA(), data);
    m_Handler.SendToClass(IndexOf(::TypeOf<MessageLeaf>()), receiver, MessageB(), data);
    m_Handler.SendToClass(IndexOf(::TypeOf<MessageMiddle>()), receiver, MessageA(), data);
    m_Handler.SendToClass(IndexOf(::TypeOf<MessageBase>()), receiver, MessageA(), data);
    ASSERT_EQ(s_Deliveries.size(), 4u);
    EXPECT_EQ(s_Deliveries[0].handler, "handler3");
    EXPECT_EQ(s_Deliveries[0].receiver, receiver);
    EXPECT_EQ(s_Deliveries[0].messageIndex, MessageA().index);
    EXPECT_EQ(s_Deliveries[0].value, 7);
    EXPECT_EQ(s_Deliveries[1].handler, "handler2");
    EXPECT_EQ(s_Deliveries[1].messageIndex, MessageB().index);
    EXPECT_EQ(s_Deliveries[2].handler, "handler3");
    EXPECT_EQ(s_Deliveries[3].handler, "handler1");

    // The root and the unrelated branch handle neither.
    for (const TypeRecord* type : {::TypeOf<TestRoot>(), ::TypeOf<MessageScript>()})
    {
        EXPECT_FALSE(m_Handler.HasMessageBit(IndexOf(type), MessageA().index)) << type->className;
        EXPECT_FALSE(m_Handler.HasMessageBit(IndexOf(type), MessageB().index)) << type->className;
    }
}

TEST_F(MessageHandlerTest, BitsFollowTheDocumentedLayout)
{
    StartHandler();
    const int classCount = m_Handler.GetClassCount();
    EXPECT_EQ(classCount, 7);
    EXPECT_EQ(m_Handler.GetMessageCount(), (int)GetEngineMessages().size());

    // Exactly the bits of handled (class, message) pairs are set.
    int set = 0;
    for (int m = 0; m < m_Handler.GetMessageCount(); ++m)
        for (int c = 0; c < classCount; ++c)
            set += m_Handler.HasMessageBit(c, m);
    // A and B for Base, Middle and Leaf (6); every script message for Script and its child.
    int scriptMessages = 0;
    for (const EngineMessage* message : GetEngineMessages())
        scriptMessages += message->HasOption(kMessageSendToScripts);
    EXPECT_EQ(set, 6 + 2 * scriptMessages);

    EXPECT_FALSE(m_Handler.HasMessageBit(-1, MessageA().index));
    EXPECT_FALSE(m_Handler.HasMessageBit(classCount, MessageA().index));
    EXPECT_FALSE(m_Handler.HasMessageBit(IndexOf(::TypeOf<MessageBase>()), -1));
}

TEST_F(MessageHandlerTest, SendBeforeBuildHandlerBitsReachesNothing)
{
    StartHandler(false);
    MessageData data;
    m_Handler.SendToClass(IndexOf(::TypeOf<MessageBase>()), nullptr, MessageA(), data);
    m_Handler.SendToClass(IndexOf(::TypeOf<MessageScript>()), nullptr, EngineMessages::OnApplicationQuit, data);
    EXPECT_TRUE(s_Deliveries.empty());
    EXPECT_FALSE(m_Handler.HasMessageBit(IndexOf(::TypeOf<MessageBase>()), MessageA().index));

    m_Handler.BuildHandlerBits();
    m_Handler.SendToClass(IndexOf(::TypeOf<MessageBase>()), nullptr, MessageA(), data);
    ASSERT_EQ(s_Deliveries.size(), 1u);
    EXPECT_EQ(s_Deliveries[0].handler, "handler1");
}

TEST_F(MessageHandlerTest, WrongParameterTypeIsReportedAndNeverDelivered)
{
    LogCapture log;
    StartHandler();
    const int c = IndexOf(::TypeOf<MessageWrongParameter>());
    const std::string expected = "The message: OnTransformChanged in the class with type index: " + std::to_string(c) +
                                 " uses a parameter type that is different from the message's parameter type: "
                                 "float != int.";
    EXPECT_EQ(log.Count(expected), 1);
    EXPECT_EQ(log.CountStartingWith("The message: "), 1);
    EXPECT_FALSE(m_Handler.HasMessageBit(c, EngineMessages::OnTransformChanged.index));
    // HasHandler still sees the registration; only the bit is withheld.
    EXPECT_TRUE(m_Handler.HasHandler(c, EngineMessages::OnTransformChanged));

    MessageData data;
    m_Handler.SendToClass(c, nullptr, EngineMessages::OnTransformChanged, data);
    EXPECT_TRUE(s_Deliveries.empty());
}

TEST_F(MessageHandlerTest, WrongParameterAgainstAMessageWithoutOneNamesNull)
{
    LogCapture log;
    m_Handler.Initialize(m_Registry, *::TypeOf<TestRoot>());
    m_Handler.RegisterMessageCallback(*::TypeOf<MessageLeaf>(), MessageB(), &Handler<5>::Call, ::TypeOf<int>());
    m_Handler.BuildHandlerBits();
    const int c = IndexOf(::TypeOf<MessageLeaf>());
    EXPECT_EQ(log.Count("The message: OnMeshFilterChanged in the class with type index: " + std::to_string(c) +
                        " uses a parameter type that is different from the message's parameter type: int != null."),
              1);
    EXPECT_FALSE(m_Handler.HasMessageBit(c, MessageB().index));
}

TEST_F(MessageHandlerTest, DefaultHandlerTakesScriptMessagesOnly)
{
    StartHandler();
    const int script = IndexOf(::TypeOf<MessageScript>());
    const int child = IndexOf(::TypeOf<MessageScriptChild>());
    const EngineMessage& quit = EngineMessages::OnApplicationQuit;       // to scripts
    const EngineMessage& pause = EngineMessages::OnApplicationPause;     // to scripts
    const EngineMessage& internal = EngineMessages::ForceRecreateCollider;  // engine only

    for (int c : {script, child})
    {
        EXPECT_TRUE(m_Handler.HasHandler(c, quit));
        EXPECT_TRUE(m_Handler.HasMessageBit(c, quit.index));
        EXPECT_TRUE(m_Handler.HasMessageBit(c, pause.index));
        EXPECT_FALSE(m_Handler.HasHandler(c, internal));
        EXPECT_FALSE(m_Handler.HasMessageBit(c, internal.index));
    }

    // The check callback decides for the class that set it.
    EXPECT_TRUE(m_Handler.WillHandle(script, nullptr, quit));
    EXPECT_FALSE(m_Handler.WillHandle(script, nullptr, pause));
    EXPECT_FALSE(m_Handler.WillHandle(script, nullptr, internal));

    MessageData data;
    data.SetData(true, ::TypeOf<bool>());
    m_Handler.SendToClass(child, nullptr, pause, data);
    ASSERT_EQ(s_Deliveries.size(), 1u);
    EXPECT_EQ(s_Deliveries[0].handler, "default");
    EXPECT_EQ(s_Deliveries[0].messageIndex, pause.index);
    EXPECT_TRUE(data.GetData<bool>());
}

TEST_F(MessageHandlerTest, OwnHandlerWinsOverTheDefaultHandler)
{
    m_Handler.Initialize(m_Registry, *::TypeOf<TestRoot>());
    m_Handler.SetDefaultHandler(*::TypeOf<MessageScript>(), &DefaultHandler, &CheckQuitOnly);
    m_Handler.RegisterMessageCallback(*::TypeOf<MessageScript>(), EngineMessages::OnApplicationPause, &Handler<6>::Call,
                                      ::TypeOf<bool>());
    m_Handler.BuildHandlerBits();

    const int script = IndexOf(::TypeOf<MessageScript>());
    EXPECT_TRUE(m_Handler.WillHandle(script, nullptr, EngineMessages::OnApplicationPause));
    MessageData data;
    m_Handler.DispatchToClass(script, nullptr, EngineMessages::OnApplicationPause.index, data);
    m_Handler.DispatchToClass(script, nullptr, EngineMessages::OnApplicationQuit.index, data);
    ASSERT_EQ(s_Deliveries.size(), 2u);
    EXPECT_EQ(s_Deliveries[0].handler, "handler6");
    EXPECT_EQ(s_Deliveries[1].handler, "default");
}

TEST_F(MessageHandlerTest, CleanupClearsEverything)
{
    StartHandler();
    const int base = IndexOf(::TypeOf<MessageBase>());
    ASSERT_TRUE(m_Handler.HasMessageBit(base, MessageA().index));
    m_Handler.Cleanup();
    EXPECT_EQ(m_Handler.GetClassCount(), 0);
    EXPECT_EQ(m_Handler.GetMessageCount(), 0);
    EXPECT_FALSE(m_Handler.HasMessageBit(base, MessageA().index));
    EXPECT_FALSE(m_Handler.HasHandler(base, MessageA()));
    MessageData data;
    m_Handler.DispatchToClass(base, nullptr, MessageA().index, data);
    EXPECT_TRUE(s_Deliveries.empty());
}

TEST_F(MessageHandlerTest, RegistrationOutsideTheRootIsRefused)
{
    m_Handler.Initialize(m_Registry, *::TypeOf<MessageScript>());
    LogCapture log;
    // MessageBase is no descendant of this root.
    m_Handler.RegisterMessageCallback(*::TypeOf<MessageBase>(), MessageA(), &Handler<7>::Call, ::TypeOf<int>());
    m_Handler.BuildHandlerBits();
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_FALSE(m_Handler.HasHandler(IndexOf(::TypeOf<MessageBase>()), MessageA()));
}

// A class's bit switched off and on again; on never makes a bit BuildHandlerBits withheld.
TEST_F(MessageHandlerTest, SetMessageEnabledSwitchesOnlyDeliverableBits)
{
    LogCapture log;
    StartHandler();
    struct Case
    {
        const TypeRecord* type;
        bool deliverable;
    };
    const Case cases[] = {
        {::TypeOf<MessageBase>(), true},
        {::TypeOf<MessageLeaf>(), true},              // inherited
        {::TypeOf<MessageScript>(), false},           // a default handler: A is no script message
        {::TypeOf<MessageWrongParameter>(), false},   // withheld for its parameter type
    };
    for (const Case& c : cases)
    {
        const int index = IndexOf(c.type);
        EXPECT_EQ(c.deliverable, m_Handler.HasMessageBit(index, MessageA().index)) << c.type->className;
        m_Handler.SetMessageEnabled(index, MessageA(), false);
        EXPECT_FALSE(m_Handler.HasMessageBit(index, MessageA().index)) << c.type->className;
        MessageData data;
        m_Handler.SendToClass(index, nullptr, MessageA(), data);
        EXPECT_TRUE(s_Deliveries.empty()) << c.type->className;
        m_Handler.SetMessageEnabled(index, MessageA(), true);
        EXPECT_EQ(c.deliverable, m_Handler.HasMessageBit(index, MessageA().index)) << c.type->className;
    }
    // Other messages' bits stay; indices outside the table are ignored.
    EXPECT_TRUE(m_Handler.HasMessageBit(IndexOf(::TypeOf<MessageBase>()), MessageB().index));
    m_Handler.SetMessageEnabled(-1, MessageA(), false);
    m_Handler.SetMessageEnabled(m_Handler.GetClassCount(), MessageA(), true);
}

}  // namespace message_handler_tests
