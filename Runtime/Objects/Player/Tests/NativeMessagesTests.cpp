// The player's drain of native messages: lookup by name and path, the scripts' call, the
// console lines, and the conversion of message values to managed objects.
#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Player/ScriptingMessageStandIn.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    std::vector<std::string> s_Console;

    bool CaptureConsole(int, const char* format, va_list args)
    {
        char text[1024];
        vsnprintf(text, sizeof(text), format, args);
        s_Console.push_back(text);
        return false;
    }

    struct Call
    {
        std::string object, method, argument;
        bool null;
        bool operator==(const Call& o) const
        {
            return object == o.object && method == o.method && argument == o.argument && null == o.null;
        }
    };
    std::vector<Call> s_Calls;

    void Record(GameObject& gameObject, const char* method, ScriptingObjectPtr argument, void*)
    {
        s_Calls.push_back({gameObject.GetName(), method,
                           ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(argument)).c_str(), argument == nullptr});
    }

    // Answers the first message with another one.
    void Reply(GameObject& gameObject, const char* method, ScriptingObjectPtr argument, void* data)
    {
        Record(gameObject, method, argument, data);
        if (s_Calls.size() == 1)
            NativeSendMessage("Main", "OnNote", "reply");
    }

    std::string ClassName(ScriptingObjectPtr object)
    {
        ScriptingClassPtr klass = ScriptingObjectGetClass(object);
        return klass != nullptr ? ScriptingClassGetName(klass) : "";
    }

    class NativeMessages : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            GetNativeMessageQueue().Clear();
            m_Main = CreateGameObjectWithComponents("Main", "Transform", nullptr);
            m_Arm = CreateGameObjectWithComponents("Arm", "Transform", nullptr);
            ASSERT_TRUE(m_Main != nullptr && m_Arm != nullptr);
            m_Arm->QueryTransform()->SetParent(m_Main->QueryTransform());
            SetPrintfConsoleHook(&CaptureConsole);
            s_Console.clear();
            s_Calls.clear();
        }
        void TearDown() override
        {
            SetPrintfConsoleHook(nullptr);
            ClearScriptingMessageReceivers();
            GetNativeMessageQueue().Clear();
            DestroyObjectImmediate(m_Arm);
            DestroyObjectImmediate(m_Main);
        }

        GameObject* m_Main = nullptr;
        GameObject* m_Arm = nullptr;
    };
}

TEST_F(NativeMessages, MessagesArriveInOrderAndAReceiversReplyLaterInTheSameDrain)
{
    RegisterScriptingMessageReceiver(m_Main, "OnNote", Reply, nullptr);
    NativeSendMessage("Main", "OnNote", "one");
    NativeSendMessage("Nobody", "OnNote", "x");
    NativeSendMessage("Main", "OnNote", "two");
    NativeSendMessage("Main", "OnMissing", "y");
    DeliverNativeMessages();

    EXPECT_EQ(s_Calls, (std::vector<Call>{{"Main", "OnNote", "one", false},
                                          {"Main", "OnNote", "two", false},
                                          {"Main", "OnNote", "reply", false}}));
    EXPECT_EQ(s_Console, (std::vector<std::string>{
                             "SendMessage: object Nobody not found!\n",
                             "SendMessage: object Main does not have receiver for function OnMissing!\n"}));
    EXPECT_EQ(GetNativeMessageQueue().GetCount(), 0u);
}

TEST_F(NativeMessages, PathsEmptyTextsAndInactiveObjects)
{
    RegisterScriptingMessageReceiver(m_Arm, "OnNote", Record, nullptr);
    NativeSendMessage("/Main/Arm", "OnNote", "");
    NativeSendMessage("/Arm", "OnNote", "not a root");
    DeliverNativeMessages();
    EXPECT_EQ(s_Calls, (std::vector<Call>{{"Arm", "OnNote", "", false}})) << "an empty text is a string, not null";
    EXPECT_EQ(s_Console, std::vector<std::string>{"SendMessage: object /Arm not found!\n"});

    m_Main->Deactivate(kDeactivateNormal);
    NativeSendMessage("Main/Arm", "OnNote", "hidden");
    DeliverNativeMessages();
    EXPECT_EQ(s_Console.back(), "SendMessage: object Main/Arm not found!\n");
    m_Main->Activate();
}

TEST_F(NativeMessages, ValuesConvertToManagedObjects)
{
    NativeMessageValue none;
    EXPECT_EQ(NativeMessageValue::ToScripting(none), nullptr);

    NativeMessageValue number;
    number.kind = NativeMessageValue::kInt;
    number.intValue = -42;
    ScriptingObjectPtr boxed = NativeMessageValue::ToScripting(number);
    ASSERT_EQ(ClassName(boxed), "Int32");
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingObjectUnboxAddress(boxed)), -42);

    NativeMessageValue real;
    real.kind = NativeMessageValue::kFloat;
    real.floatValue = 1.5f;
    boxed = NativeMessageValue::ToScripting(real);
    ASSERT_EQ(ClassName(boxed), "Single");
    EXPECT_EQ(*static_cast<float*>(ScriptingObjectUnboxAddress(boxed)), 1.5f);

    NativeMessageValue array;
    array.kind = NativeMessageValue::kArray;
    array.SetItemCount(3);
    array.items[0] = number;
    array.items[1].kind = NativeMessageValue::kString;
    array.items[1].text = NativeText("h\xC3\xA9llo");
    ScriptingArrayPtr converted = reinterpret_cast<ScriptingArrayPtr>(NativeMessageValue::ToScripting(array));
    ASSERT_EQ(ScriptingArrayLength(converted), 3);
    EXPECT_EQ(ClassName(ScriptingArrayGetElement(converted, 0)), "Int32");
    EXPECT_EQ(ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(converted, 1))),
              core::string("h\xC3\xA9llo"));
    EXPECT_EQ(ScriptingArrayGetElement(converted, 2), nullptr);
}

TEST_F(NativeMessages, NestingDeeperThanTenConvertsToNull)
{
    // Eleven levels of arrays around an integer.
    NativeMessageValue value;
    value.kind = NativeMessageValue::kInt;
    for (int level = 0; level < 11; ++level)
    {
        NativeMessageValue outer;
        outer.kind = NativeMessageValue::kArray;
        outer.SetItemCount(1);
        outer.items[0] = value;
        value = outer;
    }
    ScriptingObjectPtr object = NativeMessageValue::ToScripting(value);
    int depth = 1;
    while (ClassName(object) != "" && ClassName(object) != "Int32" && depth < 20)
    {
        object = ScriptingArrayGetElement(reinterpret_cast<ScriptingArrayPtr>(object), 0);
        ++depth;
    }
    EXPECT_EQ(object, nullptr) << "the tenth level's element is null";
    EXPECT_EQ(depth, 11);

    // The counter is back at zero: a flat value converts again.
    NativeMessageValue flat;
    flat.kind = NativeMessageValue::kInt;
    EXPECT_EQ(ClassName(NativeMessageValue::ToScripting(flat)), "Int32");
}

TEST_F(NativeMessages, ProducersOnFourThreadsDuringDrainsLoseNothing)
{
    RegisterScriptingMessageReceiver(m_Main, "OnCount", Record, nullptr);
    const int kThreads = 4, kPerThread = 250;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([t, &running] {
            for (int i = 0; i < kPerThread; ++i)
                NativeSendMessage("Main", "OnCount", (std::to_string(t) + ":" + std::to_string(i)).c_str());
            running.fetch_sub(1);
        });
    while (running.load() != 0)
        DeliverNativeMessages();
    for (std::thread& producer : producers)
        producer.join();
    DeliverNativeMessages();

    ASSERT_EQ(s_Calls.size(), (size_t)(kThreads * kPerThread));
    std::vector<int> next(kThreads, 0);
    for (const Call& call : s_Calls)
    {
        const size_t colon = call.argument.find(':');
        const int t = std::stoi(call.argument.substr(0, colon));
        ASSERT_EQ(std::stoi(call.argument.substr(colon + 1)), next[t]) << "thread " << t;
        ++next[t];
    }
    EXPECT_TRUE(s_Console.empty());
}
