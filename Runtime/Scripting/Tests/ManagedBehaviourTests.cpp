// Script components: the life cycle and its edge cases, script assignment and its refusals,
// names, transfers, execution order, clones.
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/Instantiate.h"
#include "Runtime/Objects/BaseObjects/CopySerialized.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

namespace managed_behaviour_tests
{

using namespace scripting_test;
using Strings = std::vector<std::string>;

namespace
{
    ScriptingClassPtr LifeClass() { return Script<ScriptTest::Life>(); }

    // Only the calls named.
    Strings Without(Strings calls, const char* dropped)
    {
        Strings out;
        for (const std::string& call : calls)
            if (call != dropped)
                out.push_back(call);
        return out;
    }

    Strings UpdatesIn(const Strings& trace, const char* method)
    {
        Strings out;
        for (const std::string& entry : trace)
            if (entry.size() > strlen(method) && entry.compare(entry.size() - strlen(method), strlen(method), method) == 0 &&
                entry[entry.size() - strlen(method) - 1] == ':')
                out.push_back(entry.substr(0, entry.find(':')));
        return out;
    }
}

TEST_F(ScriptComponentTest, LifeCycleRunsAwakeEnableStartThenUpdatesInExecutionOrderGroups)
{
    ManagedBehaviour* first = AddTagged(LifeClass(), 1);
    ManagedBehaviour* early = AddTagged(Script<ScriptTest::Early>(), 2);  // its order is -100
    ManagedBehaviour* last = AddTagged(LifeClass(), 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(early, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(TraceOf(1), (Strings{"Awake", "OnEnable"})) << "before the adding call returns";

    ScriptTest::Trace().clear();
    Frame();
    Frame();
    const Strings trace = ScriptTest::Trace();
    EXPECT_EQ(Without(TraceOf(1), "FixedUpdate"), (Strings{"Start", "Update", "LateUpdate", "Update", "LateUpdate"}));
    // Every Start before the first update of any kind.
    for (int tag : {1, 2, 3})
        EXPECT_EQ(TraceOf(tag).front(), "Start") << tag;
    // -100 before 0; equal orders in joining order.
    EXPECT_EQ(UpdatesIn(trace, "Update"), (Strings{"2", "1", "3", "2", "1", "3"}));
    EXPECT_EQ(UpdatesIn(trace, "LateUpdate"), (Strings{"2", "1", "3", "2", "1", "3"}));

    // The awake queue and the sorts of shut-down read the same orders.
    EXPECT_EQ(GetExecutionOrder(early->GetInstanceID()), -100);
    EXPECT_EQ(GetExecutionOrder(first->GetInstanceID()), 0);
    EXPECT_TRUE(CompareExecutionOrder(early->GetInstanceID(), first->GetInstanceID()));
    EXPECT_FALSE(CompareExecutionOrder(first->GetInstanceID(), early->GetInstanceID()));

    ScriptTest::Trace().clear();
    Destroy(&first->GetGameObject());
    EXPECT_EQ(TraceOf(1), (Strings{"OnDisable", "OnDestroy"}));
}

TEST_F(ScriptComponentTest, FixedUpdateRunsAfterStart)
{
    AddTagged(LifeClass(), 1);
    ScriptTest::Trace().clear();
    for (int i = 0; i < 3; ++i)
        Frame();
    const Strings calls = TraceOf(1);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "Start");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "FixedUpdate"), calls.end());
}

// [SECTION] Changes an Update makes to the members of its own group, in the same walk
namespace
{
    struct WalkChangeCase
    {
        const char* name;
        void (*change)(ManagedBehaviour& later);
        bool laterUpdated;  // whether the changed behaviour still gets this frame's Update
    };

    const WalkChangeCase kWalkChanges[] = {
        {"destroyed", [](ManagedBehaviour& later) { DestroyObjectImmediate(&later.GetGameObject()); }, false},
        {"disabled", [](ManagedBehaviour& later) { later.SetEnabled(false); }, false},
        {"deactivated", [](ManagedBehaviour& later) { later.GetGameObject().SetActive(false); }, false},
        {"disabled and enabled again", [](ManagedBehaviour& later) {
             later.SetEnabled(false);
             later.SetEnabled(true);
         }, false},
        {"renamed", [](ManagedBehaviour& later) { later.SetName("Renamed"); }, true},
    };

    class WalkChangeTest : public ScriptComponentTest, public ::testing::WithParamInterface<WalkChangeCase>
    {
    };
}

TEST_P(WalkChangeTest, TheWalkCallsOnlyWhatIsStillListedAndGoesOn)
{
    ManagedBehaviour* first = AddTagged(LifeClass(), 1);
    ManagedBehaviour* later = AddTagged(LifeClass(), 2);
    AddTagged(LifeClass(), 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(later, nullptr);
    Frame();
    ScriptTest::Trace().clear();
    const InstanceID laterID = later->GetInstanceID();
    ScriptTest::Life::s_InUpdate = [&](ScriptTest::Life&) {
        if (ManagedBehaviour* target = dynamic_cast<ManagedBehaviour*>(Object::IDToPointer(laterID)))
            GetParam().change(*target);
    };
    Frame();
    const Strings updates = UpdatesIn(ScriptTest::Trace(), "Update");
    EXPECT_EQ(updates, GetParam().laterUpdated ? (Strings{"1", "2", "3"}) : (Strings{"1", "3"})) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Changes, WalkChangeTest, ::testing::ValuesIn(kWalkChanges),
                         [](const ::testing::TestParamInfo<WalkChangeCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 if (*c != ' ')
                                     name += *c;
                             return name;
                         });

TEST_F(ScriptComponentTest, AnUpdateThatThrowsIsLoggedEachTimeAndTheWalkGoesOn)
{
    LogCapture log;
    AddTagged(LifeClass(), 1);
    AddTagged(LifeClass(), 2);
    Frame();
    ScriptTest::Trace().clear();
    for (int frame = 0; frame < 2; ++frame)
    {
        ScriptTest::Life::s_InUpdate = [](ScriptTest::Life&) {
            quorax::Throw(quorax::New<System::InvalidOperationException>(QUORAX_STR("no update today")));
        };
        Frame();
    }
    EXPECT_EQ(UpdatesIn(ScriptTest::Trace(), "Update"), (Strings{"1", "2", "1", "2"}));
    EXPECT_EQ(log.Count("System.InvalidOperationException: no update today"), 2);
}

// [SECTION] The immediate-mode GUI's list
TEST_F(ScriptComponentTest, AnOnGUIScriptJoinsTheGUIListWhenEnabledOrSaysTheModuleIsStripped)
{
    const char* kStripped = "OnGUI function detected on ManagedBehaviour, but not called, because IMGUI module is stripped.\n";
    {
        LogCapture log;
        ManagedBehaviour* behaviour = AddScript(Script<ScriptTest::Drawer>());
        ASSERT_NE(behaviour, nullptr);
        behaviour->SetEnabled(false);
        behaviour->SetEnabled(true);
        EXPECT_EQ(log.ConsoleCount(kStripped), 2) << "each time it is enabled";
        Destroy(&behaviour->GetGameObject());
    }
    managertest::FakeIMGUI gui;
    gui.targetDisplays = 5;
    SetIIMGUI(&gui);
    LogCapture log;
    ManagedBehaviour* behaviour = AddScript(Script<ScriptTest::Drawer>());
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(gui.lastScriptClass, Script<ScriptTest::Drawer>());
    EXPECT_EQ(behaviour->GetGUITargetDisplays(), 5);
    EXPECT_EQ(gui.guiList->GetMemberCount(), 1);
    behaviour->SetEnabled(false);
    EXPECT_EQ(gui.guiList->GetMemberCount(), 0) << "disabling leaves the list";
    behaviour->SetEnabled(true);
    EXPECT_EQ(gui.guiList->GetMemberCount(), 1);
    EXPECT_EQ(log.ConsoleCount(kStripped), 0);
    ManagedBehaviour* plain = AddTagged(LifeClass(), 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(gui.guiList->GetMemberCount(), 1) << "only scripts with OnGUI";

    // The module's call goes through with the behaviour's record, made once, Start first.
    gui.guiAnswer = true;
    ScriptTest::Trace().clear();
    EXPECT_TRUE(behaviour->DoGUI(2, 1, 3));
    EXPECT_EQ(ScriptTest::Trace(), (std::vector<std::string>{"0:Start"}));
    EXPECT_EQ(gui.guiCalls, 1);
    EXPECT_EQ(gui.lastGUICall.displayIndex, 2);
    EXPECT_EQ(gui.lastGUICall.layoutType, 1);
    EXPECT_EQ(gui.lastGUICall.skinMode, 3);
    EXPECT_EQ(gui.lastGUICall.instanceID, behaviour->GetInstanceID());
    EXPECT_EQ(gui.lastGUICall.state, &behaviour->GetGUIState());
    EXPECT_EQ(gui.lastGUICall.onGUI, behaviour->GetMethod(kScriptMethodOnGUI).method);
    EXPECT_FALSE(plain->DoGUI(0, 1, 0)) << "no OnGUI: nothing to run";
    EXPECT_EQ(gui.guiCalls, 1);
    Destroy(&behaviour->GetGameObject());
    EXPECT_EQ(gui.guiList->GetMemberCount(), 0);
    SetIIMGUI(nullptr);
}

// [SECTION] The edge cases of the life cycle
TEST_F(ScriptComponentTest, ADisabledBehaviourIsAwokenButNotEnabledUntilEnabled)
{
    GameObject* host = CreateGameObjectWithHideFlags("Host", false, 0, nullptr);
    m_GameObjects.push_back(host->GetInstanceID());
    ScriptTest::Life::s_NextTag = 1;
    ManagedBehaviour* behaviour = AddScriptTo(*host, LifeClass());
    ScriptTest::Life::s_NextTag = 0;
    behaviour->SetEnabled(false);
    host->Activate();
    EXPECT_EQ(TraceOf(1), (Strings{"Awake"}));
    Frame();
    EXPECT_EQ(TraceOf(1), (Strings{"Awake"}));

    behaviour->SetEnabled(true);
    EXPECT_EQ(TraceOf(1), (Strings{"Awake", "OnEnable"}));
    Frame();
    EXPECT_EQ(Without(TraceOf(1), "FixedUpdate"), (Strings{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
}

TEST_F(ScriptComponentTest, ABehaviourOnAnInactiveGameObjectGetsNothingUntilActivation)
{
    ManagedBehaviour* behaviour = AddTagged(LifeClass(), 1, false);
    ASSERT_NE(behaviour, nullptr);
    Frame();
    EXPECT_TRUE(TraceOf(1).empty());

    behaviour->GetGameObject().Activate();
    EXPECT_EQ(TraceOf(1), (Strings{"Awake", "OnEnable"}));
    Frame();
    EXPECT_EQ(TraceOf(1)[2], "Start");
}

TEST_F(ScriptComponentTest, AnAwakeThatDestroysItsObjectEndsTheSequence)
{
    ScriptTest::Life::s_InAwake = [](ScriptTest::Life& self) {
        DestroyObjectImmediate(static_cast<Object*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(&self))));
    };
    GameObject* host = CreateGameObjectWithHideFlags("Host", true, 0, nullptr);
    m_GameObjects.push_back(host->GetInstanceID());
    ScriptTest::Life::s_NextTag = 1;
    EXPECT_EQ(AddScriptTo(*host, LifeClass()), nullptr);
    ScriptTest::Life::s_NextTag = 0;
    Frame();
    EXPECT_EQ(TraceOf(1), (Strings{"Awake", "OnDisable", "OnDestroy"}))
        << "destroying a woken behaviour disables it and runs OnDestroy; no OnEnable, no Start";
}

TEST_F(ScriptComponentTest, AnAwakeThatThrowsLeavesTheBehaviourDisabled)
{
    LogCapture log;
    ScriptTest::Life::s_ThrowInAwake = true;
    ManagedBehaviour* behaviour = AddTagged(LifeClass(), 1);
    ScriptTest::Life::s_ThrowInAwake = false;
    ASSERT_NE(behaviour, nullptr);
    EXPECT_FALSE(behaviour->GetEnabled());
    Frame();
    // Disabling a woken behaviour runs OnDisable; it was never enabled or updated.
    EXPECT_EQ(TraceOf(1), (Strings{"Awake", "OnDisable"}));
    EXPECT_EQ(log.Count("System.InvalidOperationException: no awake today"), 1);
}

TEST_F(ScriptComponentTest, AStartOnlyClassGetsStartFromTheDelayedPass)
{
    AddScript(Script<ScriptTest::StartOnly>());
    EXPECT_TRUE(ScriptTest::Trace().empty());
    Frame();
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:Start"}));
    Frame();
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:Start"})) << "once";
}

TEST_F(ScriptComponentTest, ABehaviourAddedDuringUpdateStartsAfterUpdateAndUpdatesNextFrame)
{
    AddTagged(LifeClass(), 1);
    Frame();
    ScriptTest::Trace().clear();
    ManagedBehaviour* added = nullptr;
    ScriptTest::Life::s_InUpdate = [&](ScriptTest::Life&) {
        ScriptTest::Life::s_NextTag = 2;
        added = AddScript(LifeClass(), true, "Added");
        ScriptTest::Life::s_NextTag = 0;
        ScriptTest::Record(9, "returned");
    };
    Frame();
    ASSERT_NE(added, nullptr);
    const Strings trace = ScriptTest::Trace();
    auto at = [&](const char* entry) { return std::find(trace.begin(), trace.end(), entry) - trace.begin(); };
    EXPECT_LT(at("2:OnEnable"), at("9:returned"));
    EXPECT_LT(at("2:Awake"), at("2:OnEnable"));
    EXPECT_LT(at("1:Update"), at("2:Start"));
    EXPECT_LT(at("2:Start"), at("2:LateUpdate"));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "2:Update"), 0) << "first Update next frame";
    Frame();
    EXPECT_EQ(std::count(ScriptTest::Trace().begin(), ScriptTest::Trace().end(), "2:Update"), 1);
}

TEST_F(ScriptComponentTest, DisablingBeforeStartCancelsItAndEnablingSchedulesItAgain)
{
    ManagedBehaviour* behaviour = AddTagged(LifeClass(), 1);
    behaviour->SetEnabled(false);
    Frame();
    EXPECT_EQ(TraceOf(1), (Strings{"Awake", "OnEnable", "OnDisable"}));
    behaviour->SetEnabled(true);
    Frame();
    EXPECT_EQ(TraceOf(1)[3], "OnEnable");
    EXPECT_EQ(TraceOf(1)[4], "Start");
}

TEST_F(ScriptComponentTest, ABehaviourThatNeverWokeGetsNoOnDestroy)
{
    ManagedBehaviour* behaviour = AddTagged(LifeClass(), 1, false);
    Destroy(&behaviour->GetGameObject());
    EXPECT_TRUE(TraceOf(1).empty());
}

TEST_F(ScriptComponentTest, AScriptObjectKindIsRefusedOnAGameObject)
{
    LogCapture log;
    ManagedScript* script = CreateManagedScriptForClass(Script<ScriptTest::Data>());
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->GetScriptType(), kScriptTypeScriptableObject);
    GameObject* host = CreateGameObjectWithHideFlags("Holder", true, 0, nullptr);
    m_GameObjects.push_back(host->GetInstanceID());
    ManagedBehaviour* behaviour = AddScriptTo(*host, nullptr);
    ASSERT_NE(behaviour, nullptr);
    behaviour->SetScript(script->GetInstanceID());
    EXPECT_EQ(behaviour->GetScriptID(), 0);
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_TRUE(ScriptTest::Trace().empty());
    EXPECT_GE(log.Count("The referenced script on this Behaviour (Game Object 'Holder') is missing!"), 1);
    DestroyObjectImmediate(script);
}

TEST_F(ScriptComponentTest, RenamingAnAttachedBehaviourRenamesItsGameObject)
{
    ManagedBehaviour* behaviour = AddTagged(LifeClass(), 1);
    behaviour->SetName("Renamed");
    EXPECT_STREQ(behaviour->GetGameObject().GetName(), "Renamed");
    EXPECT_STREQ(behaviour->GetName(), "Renamed");

    ManagedBehaviour* loose = CreateTestObject<ManagedBehaviour>();
    loose->SetName("Loose");
    EXPECT_STREQ(loose->GetName(), "Loose");
    DeleteObjectInternal(loose);
}

// [SECTION] Script objects without a game object
TEST_F(ScriptComponentTest, AScriptObjectIsAwokenEnabledAndDisabledOnDestroy)
{
    ManagedScript* script = CreateManagedScriptForClass(Script<ScriptTest::Data>());
    ManagedBehaviour* data = CreateTestObject<ManagedBehaviour>();
    data->SetScriptClass(Script<ScriptTest::Data>());
    EXPECT_EQ(data->GetScriptID(), script->GetInstanceID()) << "through the class's script asset";
    data->FinishCreation(true);
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:Awake", "0:OnEnable"}));
    Frame();
    EXPECT_EQ(ScriptTest::Trace().size(), 2u) << "no update calls";
    EXPECT_TRUE(data->WillUnloadScriptableObject());
    EXPECT_EQ(ScriptTest::Trace().back(), "0:OnDisable");
    EXPECT_TRUE(data->WillUnloadScriptableObject());
    ScriptTest::Trace().clear();
    DestroyObjectImmediate(data);
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:OnDestroy"})) << "disabled once, by the unloading";

    // Destroyed without unloading first: disabled by the destruction.
    ManagedBehaviour* other = CreateTestObject<ManagedBehaviour>();
    other->SetScriptClass(Script<ScriptTest::Data>());
    other->FinishCreation(true);
    ScriptTest::Trace().clear();
    DestroyObjectImmediate(other);
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:OnDisable", "0:OnDestroy"}));
    DestroyObjectImmediate(script);
}

// [SECTION] Errors
TEST_F(ScriptComponentTest, DestroyingAgainWhileDestroyingIsRefused)
{
    LogCapture log;
    ManagedBehaviour* behaviour = AddTagged(LifeClass(), 1);
    behaviour->GameObjectWillBeDestroyed();
    behaviour->GameObjectWillBeDestroyed();
    EXPECT_EQ(log.Count("DestroyImmediate should not be called on the same game object when destroying a ManagedBehaviour"), 1);
    EXPECT_EQ(TraceOf(1), (Strings{"Awake", "OnEnable", "OnDestroy"}));
    EXPECT_TRUE(GetScriptingHooks().IsDestroyStarted(behaviour));
}

TEST_F(ScriptComponentTest, AClassThatIsNoScriptGetsNoInstanceAndTheTypeWarning)
{
    LogCapture log;
    ManagedBehaviour* behaviour = CreateTestObject<ManagedBehaviour>();
    behaviour->SetScriptClass(ManagedClassOf<Game::ThrowingConstructed>());
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_FALSE(behaviour->HasInstance());
    EXPECT_EQ(log.Count("The class named 'Game.ThrowingConstructed' is not derived from ManagedBehaviour or ScriptableObject!"), 1);
    behaviour->AwakeAfterLoad(4);
    EXPECT_TRUE(ScriptTest::Trace().empty());
    DeleteObjectInternal(behaviour);
}

// [SECTION] Transfers
TEST_F(ScriptComponentTest, TheScriptReferenceAndNameAreWrittenAfterTheBehaviourFields)
{
    ManagedScript* script = CreateManagedScriptForClass(LifeClass());
    ManagedBehaviour* source = CreateTestObject<ManagedBehaviour>();
    source->SetScript(script->GetInstanceID());
    source->SetName("abc");

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes, 0);
    // m_GameObject (4 + 8), m_Enabled and alignment (4), m_Script (4 + 8), m_Name (4 + 3,
    // aligned), then the script's own field m_Tag (4)
    ASSERT_EQ(bytes.size(), 12u + 4u + 12u + 8u + 4u);
    int32_t fileID;
    int64_t pathID;
    memcpy(&fileID, bytes.data() + 16, 4);
    memcpy(&pathID, bytes.data() + 20, 8);
    EXPECT_EQ(fileID, script->GetInstanceID()) << "a run-time reference";
    EXPECT_EQ(pathID, 0);
    int32_t length;
    memcpy(&length, bytes.data() + 28, 4);
    EXPECT_EQ(length, 3);

    ScriptTest::Trace().clear();
    ManagedBehaviour* copy = CreateTestObject<ManagedBehaviour>();
    ReadObjectFromBuffer(*copy, bytes, 0);
    EXPECT_EQ(copy->GetScriptID(), script->GetInstanceID());
    EXPECT_STREQ(copy->GetName(), "abc");
    EXPECT_NE(copy->GetInstance(), nullptr) << "reading binds the script";
    EXPECT_EQ(copy->GetClass(), LifeClass());

    DeleteObjectInternal(copy);
    DeleteObjectInternal(source);
    DestroyObjectImmediate(script);
}

TEST_F(ScriptComponentTest, AConvertingReadFindsTheScriptFieldsUnderTheScriptClassesFormerNames)
{
    RegisterRenamedField("Speed", "m_Velocity", "m_Speed");
    // Data of an older build, whose class had the field under its former name.
    ManagedScript* script = CreateManagedScriptForClass(Script<ScriptTest::Velocity>());
    ASSERT_NE(script, nullptr);
    ManagedBehaviour* source = CreateTestObject<ManagedBehaviour>();
    source->SetScript(script->GetInstanceID());
    ASSERT_NE(source->GetInstance(), nullptr);
    reinterpret_cast<ScriptTest::Velocity*>(source->GetInstance())->m_Velocity = 42;
    const TypeTree stored = managertest::TreeOf(*source);
    const std::vector<uint8_t> bytes = managertest::WriteObject(*source);
    DeleteObjectInternal(source);

    // The same script asset names the class of this build.
    script->SetClassName("Speed");
    script->RebuildScriptCache();
    ASSERT_EQ(script->GetScriptClass(), Script<ScriptTest::Speed>());
    ManagedBehaviour* read = CreateTestObject<ManagedBehaviour>();
    managertest::ConvertingRead(*read, stored, bytes);
    ASSERT_EQ(read->GetClass(), Script<ScriptTest::Speed>());
    EXPECT_EQ(reinterpret_cast<ScriptTest::Speed*>(read->GetInstance())->m_Speed, 42);

    DeleteObjectInternal(read);
    DestroyObjectImmediate(script);
}

TEST_F(ScriptComponentTest, AMissingScriptKeepsItsReference)
{
    LogCapture log;
    ManagedBehaviour* behaviour = CreateTestObject<ManagedBehaviour>();
    behaviour->SetScript(987654);
    EXPECT_EQ(behaviour->GetScriptID(), 987654);
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(log.Count("The referenced script on this Behaviour (Game Object '<null>') is missing!"), 1);
    DeleteObjectInternal(behaviour);
}

// As the loading thread produces a behaviour: the script it found under the object lock is
// the one bound, and one it did not find leaves the reference kept as missing.
TEST_F(ScriptComponentTest, TheLoadingHookBindsTheScriptItFoundOrKeepsAMissingReference)
{
    LogCapture log;
    ManagedScript* script = CreateManagedScriptForClass(LifeClass());
    ASSERT_NE(script, nullptr);
    GameObject* host = CreateGameObjectWithHideFlags("Holder", true, 0, nullptr);
    m_GameObjects.push_back(host->GetInstanceID());
    ManagedBehaviour* found = AddScriptTo(*host, nullptr);
    ASSERT_NE(found, nullptr);
    GetScriptingHooks().SetBehaviourScript(found, script->GetInstanceID(), script, script->GetScriptClass());
    EXPECT_EQ(found->GetScriptID(), script->GetInstanceID());
    EXPECT_EQ(found->GetClass(), LifeClass());

    ManagedBehaviour* missing = CreateTestObject<ManagedBehaviour>();
    GetScriptingHooks().SetBehaviourScript(missing, 987654, nullptr, nullptr);
    EXPECT_EQ(missing->GetScriptID(), 987654);
    EXPECT_EQ(missing->GetInstance(), nullptr);
    EXPECT_EQ(log.Count("The referenced script on this Behaviour (Game Object '<null>') is missing!"), 1);
    DeleteObjectInternal(missing);
    DestroyObjectImmediate(script);
}

TEST_F(ScriptComponentTest, ACloneKeepsItsSourcesScript)
{
    ManagedBehaviour* source = AddTagged(LifeClass(), 1);
    Object* clone = CloneObject(source->GetGameObject());
    ASSERT_NE(clone, nullptr);
    GameObject* cloneObject = static_cast<GameObject*>(clone);
    m_GameObjects.push_back(cloneObject->GetInstanceID());
    ManagedBehaviour* cloned = nullptr;
    for (int i = 0; i < cloneObject->GetComponentCount(); ++i)
        if (cloneObject->GetComponentPtrAtIndex(i)->Is<ManagedBehaviour>())
            cloned = static_cast<ManagedBehaviour*>(cloneObject->GetComponentPtrAtIndex(i));
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetClass(), LifeClass());
    EXPECT_NE(cloned->GetInstance(), source->GetInstance());
}

// [SECTION] Hooks below the bridge
TEST_F(ScriptComponentTest, TheHooksAnswerForTheBehaviour)
{
    ManagedBehaviour* behaviour = AddTagged(LifeClass(), 1);
    const ScriptingHooks& hooks = GetScriptingHooks();
    EXPECT_EQ(hooks.BehaviourGetScriptClass(behaviour), LifeClass());
    EXPECT_EQ(hooks.BehaviourGetInstance(behaviour), behaviour->GetInstance());
    core::string name;
    hooks.BehaviourGetScriptFullClassName(behaviour, name);
    EXPECT_EQ(name, core::string("ScriptTest.Life"));
    EXPECT_EQ(hooks.getTypeAwakeQueue(::TypeOf<ManagedBehaviour>()), 16);

    SetTypeExecutionOrder(::TypeOf<ScriptingTestWidget>(), 15, -100);
    EXPECT_EQ(GetTypeAwakeQueue(::TypeOf<ScriptingTestWidget>()), 15);
    ScriptingTestWidget* widget = CreateTestObject<ScriptingTestWidget>();
    EXPECT_EQ(GetExecutionOrder(widget->GetInstanceID()), -100);
    SetTypeExecutionOrder(::TypeOf<ScriptingTestWidget>(), 16, 0);
    DeleteObjectInternal(widget);
    EXPECT_EQ(GetExecutionOrder(widget->GetInstanceID()), 0) << "gone";
}

}  // namespace managed_behaviour_tests
