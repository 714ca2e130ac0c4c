// Engine events handed to managed code: scenes, low memory, mouse events and the driven
// properties of rect transforms, counted by the test engine assembly's entry points.
#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Scenes/SceneNotifications.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/ManagedEngineEvents.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

using namespace scripting_test;
using TestEngine::CallCount;

namespace
{
    class ManagedEngineEventsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags("Driven", true, 0, "RectTransform", nullptr);
            ASSERT_NE(gameObject, nullptr);
            m_GameObject = gameObject->GetInstanceID();
            m_Rect = dynamic_cast<UI::RectTransform*>(gameObject->QueryTransform());
            ASSERT_NE(m_Rect, nullptr);
            TestEngine::ResetCallCounts();
        }
        void TearDown() override
        {
            if (Object* gameObject = Object::IDToPointer(m_GameObject))
                DestroyObjectImmediate(gameObject);
        }

        // Every event once.
        void SendAll()
        {
            SceneNotificationReceiver* scenes = GetSceneNotificationReceiver();
            ASSERT_NE(scenes, nullptr);
            scenes->SceneLoaded(3, 1);
            scenes->SceneUnloaded(3);
            scenes->ActiveSceneChanged(0, 4);
            SendManagedLowMemory();
            SendManagedMouseEvents();
            m_Rect->AwakeAfterLoad(0);
        }

        static constexpr const char* kEvents[] = {
            "SceneManager.Internal_SceneLoaded", "SceneManager.Internal_SceneUnloaded", "SceneManager.Internal_ActiveSceneChanged",
            "Application.CallLowMemory",         "SendMouseEvents.DoSendMouseEvents",   "RectTransform.SendReapplyDrivenProperties",
        };
        InstanceID m_GameObject = kInstanceIDNone;
        UI::RectTransform* m_Rect = nullptr;
    };

    TEST_F(ManagedEngineEventsTest, EachEventReachesItsManagedMethodOnce)
    {
        ManagedManagerScope manager;
        manager.Start();
        SendAll();
        for (const char* name : kEvents)
            EXPECT_EQ(CallCount(name), 1) << name;
    }

    TEST_F(ManagedEngineEventsTest, NothingIsCalledBeforeTheScriptingManagerStarts)
    {
        ASSERT_EQ(GetGameManagerIfExists(kManagedManagerSlot), nullptr);
        SendAll();
        for (const char* name : kEvents)
            EXPECT_EQ(CallCount(name), 0) << name;
    }
}
