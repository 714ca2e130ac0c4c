// Engine events handed to managed code: scenes, low memory, mouse events and the driven
// properties of rect transforms. The managed API's entry points pass them on to handlers the
// tests put in their slots; the mouse events are counted by the test engine assembly.
#include <string.h>

#include <map>
#include <string>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Scenes/SceneNotifications.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/ManagedEngineEvents.h"
#include "Platform/ClassLibrary/Tests/EngineAssembly/MouseEventsProbe.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace managed_engine_events_tests
{

using namespace scripting_test;
using namespace quorax;
using MorvaEngine::SceneManagement::LoadSceneMode;
using MorvaEngine::SceneManagement::Scene;

namespace
{
    // What reached the handlers: event name -> calls, and the last arguments as text.
    std::map<std::string, int> s_Reached;
    std::string s_LastArguments;

    void Reach(const char* name, const std::string& arguments)
    {
        // operator[] creates a missing entry at 0, so the first call of an event counts as 1.
        ++s_Reached[name];
        // Overwritten by each event, so it tells only about the latest one; checks on it depend on
        // the order of sending.
        s_LastArguments = arguments;
    }

    // A private static slot of an API class, set as the engine-facing methods read it.
    template<class C>
    void SetSlot(const char* field, Ref<System::Object> handler)
    {
        // Looks the static field up by its name as text, so renaming the field in the API breaks
        // this at run time and not at compile time. The check then names the field, and its early
        // return keeps the store from going through a null slot.
        const QuoraxField* slot = QuoraxClassGetFieldFromName(ClassOf<C>(), field);
        ASSERT_NE(slot, nullptr) << field;
        *static_cast<QuoraxObject**>(const_cast<void*>(QuoraxFieldGetStaticAddress(slot))) = handler.GetObject();
    }

    using MorvaEngine::Events::MorvaAction;
    using SceneManager = MorvaEngine::SceneManagement::SceneManager;

    class ManagedEngineEventsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags("Driven", true, 0, "RectTransform", nullptr);
            ASSERT_NE(gameObject, nullptr);
            // Kept as an id and not a pointer, so TearDown can ask whether the object still exists
            // before destroying it.
            m_GameObject = gameObject->GetInstanceID();
            m_Rect = dynamic_cast<UI::RectTransform*>(gameObject->QueryTransform());
            ASSERT_NE(m_Rect, nullptr);
            // Cleared after the object is created and before the handlers are set, so neither an
            // earlier test nor the set-up itself adds to the counts.
            s_Reached.clear();
            TestEngine::ResetCallCounts();
            SetSlot<SceneManager>("sceneLoaded", MorvaAction<Scene, LoadSceneMode>::Create([](Scene scene, LoadSceneMode mode) {
                Reach("SceneManager.Internal_SceneLoaded", std::to_string(scene.get_handle()) + " " + std::to_string((int)mode));
            }));
            SetSlot<SceneManager>("sceneUnloaded", MorvaAction<Scene>::Create([](Scene scene) {
                Reach("SceneManager.Internal_SceneUnloaded", std::to_string(scene.get_handle()));
            }));
            SetSlot<SceneManager>("activeSceneChanged", MorvaAction<Scene, Scene>::Create([](Scene previous, Scene next) {
                Reach("SceneManager.Internal_ActiveSceneChanged", std::to_string(previous.get_handle()) + " " + std::to_string(next.get_handle()));
            }));
            SetSlot<MorvaEngine::Application>("lowMemory", MorvaEngine::Application::LowMemoryCallback::Create([] {
                Reach("Application.CallLowMemory", "");
            }));
            // Held in a static because removing the handler in TearDown needs the same delegate
            // that was added; a second one made from an equal lambda would be another object.
            s_Reapply = MorvaEngine::RectTransform::ReapplyHandler::Create([](Ref<MorvaEngine::RectTransform> driven) {
                Reach("RectTransform.SendReapplyDrivenProperties", driven.Get() != nullptr ? "driven" : "null");
            });
            MorvaEngine::RectTransform::add_reapplyDrivenProperties(s_Reapply);
        }
        // The slots are static and outlive the fixture, so each is emptied here; otherwise these
        // handlers would still run for events sent by later tests.
        void TearDown() override
        {
            MorvaEngine::RectTransform::remove_reapplyDrivenProperties(s_Reapply);
            SetSlot<MorvaEngine::Application>("lowMemory", nullptr);
            SetSlot<SceneManager>("sceneLoaded", nullptr);
            SetSlot<SceneManager>("sceneUnloaded", nullptr);
            SetSlot<SceneManager>("activeSceneChanged", nullptr);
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
            // Waking the rect transform is what raises the driven-properties event. It comes last,
            // which is why the last arguments read "driven" after this method.
            m_Rect->AwakeAfterLoad(0);
        }
        static int Reached(const char* name)
        {
            // This event has no handler slot here; its count comes from the test engine assembly,
            // while the others are read from the map.
            if (strcmp(name, "SendMouseEvents.DoSendMouseEvents") == 0)
                return TestEngine::CallCount(name);
            // find and not operator[], so asking about an event that never came adds no entry.
            auto it = s_Reached.find(name);
            return it != s_Reached.end() ? it->second : 0;
        }

        static constexpr const char* kEvents[] = {
            "SceneManager.Internal_SceneLoaded", "SceneManager.Internal_SceneUnloaded", "SceneManager.Internal_ActiveSceneChanged",
            "Application.CallLowMemory",         "SendMouseEvents.DoSendMouseEvents",   "RectTransform.SendReapplyDrivenProperties",
        };
        InstanceID m_GameObject = kInstanceIDNone;
        UI::RectTransform* m_Rect = nullptr;
        static inline Ref<MorvaEngine::RectTransform::ReapplyHandler> s_Reapply;  // static storage: a root
    };

    TEST_F(ManagedEngineEventsTest, EachEventReachesItsManagedMethodOnce)
    {
        ManagedManagerScope manager;
        manager.Start();
        // Installed after the start-up, since the probe belongs to managed code that the manager
        // has to load first.
        ASSERT_TRUE(TestEngine::InstallMouseEventsProbe());  // the dispatch itself is the API's, tested there
        SendAll();
        for (const char* name : kEvents)
            EXPECT_EQ(Reached(name), 1) << name;
        EXPECT_EQ(TestEngine::CallCount("SendMouseEvents.DoSendMouseEvents(1)"), 1) << "render-texture cameras skipped";
        EXPECT_EQ(s_LastArguments, "driven") << "the rect transform's wrapper";
        // Different numbers from those in SendAll, so the text "7 0" can only come from this call
        // and also shows the order: handle first, then mode.
        GetSceneNotificationReceiver()->SceneLoaded(7, 0);
        EXPECT_EQ(s_LastArguments, "7 0") << "the scene's handle and the load mode";
        GetSceneNotificationReceiver()->ActiveSceneChanged(7, 9);
        EXPECT_EQ(s_LastArguments, "7 9");
    }

    TEST_F(ManagedEngineEventsTest, NothingIsCalledBeforeTheScriptingManagerStarts)
    {
        // The test means something only while the slot is empty, so a manager left behind by
        // another test fails here first. The handlers are already set, so a count of 0 shows that
        // the event was held back before it reached them.
        ASSERT_EQ(GetGameManagerIfExists(kManagedManagerSlot), nullptr);
        SendAll();
        for (const char* name : kEvents)
            EXPECT_EQ(Reached(name), 0) << name;
    }
}

}  // namespace managed_engine_events_tests
