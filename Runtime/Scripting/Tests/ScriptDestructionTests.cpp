// Destroying at a script's request, and script objects made from code.
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ScriptDestruction.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

using namespace scripting_test;
using Strings = std::vector<std::string>;

namespace
{
    ScriptingClassPtr LifeClass() { return Script<ScriptTest::Life>(); }

    // Compares addresses only and never reads through object, so it may be called with a pointer
    // whose object is already destroyed. The id has to be taken while the object still lives.
    bool Alive(Object* object, InstanceID id) { return Object::IDToPointer(id) == object; }
}

// Three hosts form a chain, tags 1, 2 and 3 from the top down. A zero delay splits the destroy in
// two: the behaviours of the host and of its direct children are disabled inside the call, while
// the objects themselves stay until a frame runs the delayed calls.
TEST_F(ScriptComponentTest, DestroyWithoutDelayDisablesTheObjectAndItsChildrenAtOnce)
{
    ManagedBehaviour* parent = AddTagged(LifeClass(), 1);
    ManagedBehaviour* child = AddTagged(LifeClass(), 2);
    ManagedBehaviour* grandChild = AddTagged(LifeClass(), 3);
    child->GetGameObject().QueryTransform()->SetParent(parent->GetGameObject().QueryTransform());
    grandChild->GetGameObject().QueryTransform()->SetParent(child->GetGameObject().QueryTransform());
    // A component that is no Behaviour keeps working until the destroy.
    GameObject& host = parent->GetGameObject();
    // Read before the destroy, because after the frame below host may only be compared, not used.
    const InstanceID hostID = host.GetInstanceID();

    DestroyObjectDelayed(hostID, 0.0f);
    EXPECT_FALSE(parent->GetEnabled());
    EXPECT_FALSE(child->GetEnabled());
    EXPECT_TRUE(grandChild->GetEnabled()) << "one level of children only";
    EXPECT_TRUE(Alive(&host, hostID)) << "destroyed at the next delayed-call run";
    // OnDisable is recorded before any frame has run, so it comes from the request itself;
    // OnDestroy follows only with the Frame below.
    EXPECT_EQ(TraceOf(1).back(), "OnDisable");

    Frame();
    EXPECT_FALSE(Alive(&host, hostID));
    EXPECT_EQ(TraceOf(1).back(), "OnDestroy");
}

// With a delay above zero nothing is disabled up front, so the script goes on getting Update until
// the time is up.
TEST_F(ScriptComponentTest, DestroyWithADelayKeepsTheObjectWorkingUntilThen)
{
    ManagedBehaviour* behaviour = AddTagged(LifeClass(), 1);
    GameObject& host = behaviour->GetGameObject();
    const InstanceID hostID = host.GetInstanceID();
    DestroyObjectDelayed(hostID, 2.0f);
    EXPECT_TRUE(behaviour->GetEnabled());
    // Ten frames must stay short of the 2 seconds and the 110 frames in all must pass them, so
    // this holds for a clock step between about 0.02 and 0.2 seconds per frame.
    for (int i = 0; i < 10; ++i)
        Frame();
    ASSERT_TRUE(Alive(&host, hostID));
    EXPECT_EQ(std::count(ScriptTest::Trace().begin(), ScriptTest::Trace().end(), "1:Update"), 10);
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_FALSE(Alive(&host, hostID));
}

// The id names the Transform component, not its game object, so the behaviour beside it must not
// be disabled. No frame is run: only the state right after the request is checked.
TEST_F(ScriptComponentTest, DestroyingATransformWithoutDelayLeavesItUntilTheDestroy)
{
    ManagedBehaviour* behaviour = AddTagged(LifeClass(), 1);
    Transform* transform = behaviour->GetGameObject().QueryTransform();
    const InstanceID id = transform->GetInstanceID();
    LogCapture log;
    DestroyObjectDelayed(id, 0.0f);
    EXPECT_TRUE(behaviour->GetEnabled()) << "only behaviours are disabled, and only the object's own";
    EXPECT_TRUE(Alive(transform, id));
}

// One hide flag blocks both ways of destroying, the delayed and the immediate one, and each
// attempt logs the refusal once.
TEST_F(ScriptComponentTest, ARefusedDestroyLeavesTheObjectAlive)
{
    LogCapture log;
    ManagedBehaviour* behaviour = AddTagged(LifeClass(), 1);
    GameObject& host = behaviour->GetGameObject();
    const InstanceID hostID = host.GetInstanceID();
    host.SetHideFlags(kHideFlagDontAllowDestruction);
    DestroyObjectDelayed(hostID, 0.0f);
    EXPECT_EQ(log.Count("Destroying object \"Host\" is not allowed at this time."), 1);
    // A destroy that had been queued despite the message would run in this frame.
    Frame();
    EXPECT_TRUE(Alive(&host, hostID));

    // The log count is cumulative: 1 from the delayed request plus 1 from this call. Passing true
    // as the second argument does not get past the flag.
    DestroyObjectImmediateChecked(&host, true);
    EXPECT_EQ(log.Count("Destroying object \"Host\" is not allowed at this time."), 2);
    EXPECT_TRUE(Alive(&host, hostID));
    // The same call succeeds once the flag is cleared, which shows that the flag alone stood in
    // its way.
    host.SetHideFlags(0);
    DestroyObjectImmediateChecked(&host, true);
    EXPECT_FALSE(Alive(&host, hostID));
}

// Id 0, an id that no object is expected to have, and a null pointer all end quietly: no message,
// and no delayed-call record left behind to run later.
TEST_F(ScriptComponentTest, NullAndUnknownReferencesAreIgnored)
{
    LogCapture log;
    DestroyObjectDelayed(0, 0.0f);
    DestroyObjectDelayed(123456789, 0.0f);
    DestroyObjectImmediateChecked(nullptr, false);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(m_Delayed->GetRecordCount(), 0);
}

// [SECTION] Script objects made from code
TEST_F(ScriptComponentTest, CreatingAScriptObjectByNameReportsEachRefusal)
{
    LogCapture log;
    EXPECT_EQ(CreateScriptableObjectByName("Nowhere"), nullptr);
    EXPECT_EQ(log.Count("Instance of Nowhere couldn't be created because there is no script with that name."), 1);

    // Life derives from ManagedBehaviour, so its script is found by name and then refused for its
    // base class, a later check than the one above.
    ManagedScript* behaviourScript = CreateManagedScriptForClass(LifeClass());
    EXPECT_EQ(CreateScriptableObjectByName("ScriptTest.Life"), nullptr);
    EXPECT_EQ(log.Count("Instance of ScriptTest.Life couldn't be created. The the script class needs to derive from ScriptableObject."), 1);

    // A script with a class name but no class behind it. It is added to the manager's list by hand
    // so that the lookup by name finds it and the refusal is about compiling, not about a missing
    // script.
    ManagedScript* uncompiled = CreateTestObject<ManagedScript>();
    uncompiled->SetClassName("NotBuilt");
    GetManagedManagerIfExists()->GetScripts().push_back(PPtr<ManagedScript>(uncompiled));
    EXPECT_EQ(CreateScriptableObjectByName("NotBuilt"), nullptr);
    EXPECT_EQ(log.Count("Instance of NotBuilt couldn't be created. All script needs to successfully compile first!"), 1);

    ManagedScript* dataScript = CreateManagedScriptForClass(Script<ScriptTest::Data>());
    ScriptingObjectPtr data = CreateScriptableObjectByName("ScriptTest.Data");
    ASSERT_NE(data, nullptr);
    // The trace is compared whole, so it also shows that the three refusals above ran no script
    // method.
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:Awake", "0:OnEnable"}));
    Object* native = static_cast<Object*>(GetCachedNativePointer(data));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(static_cast<ManagedBehaviour*>(native)->GetScriptID(), dataScript->GetInstanceID());

    // The made object goes before the scripts. The fixture keeps track of game objects only, so
    // the test destroys these itself.
    DestroyObjectImmediate(native);
    DestroyObjectImmediate(dataScript);
    DestroyObjectImmediate(uncompiled);
    DestroyObjectImmediate(behaviourScript);
}

// A script object class with a constructor of its own that sets a field and looks at its
// native object.
namespace ScriptTest
{
    class Constructed : public MorvaEngine::ScriptableObject
    {
        QUORAX_CLASS(Constructed, "ScriptTest", "Constructed", MorvaEngine::ScriptableObject)
    public:
        // The value 7 is a marker: zeroed memory, or a field reset after construction, could not
        // pass for it.
        Constructed() : m_Count(7)
        {
            // The base constructor has already run here, and it asks for a native object too. A
            // true value therefore does not tell who bound the object; the object count and the
            // log in the test below settle that.
            m_SawNative = GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(this)) != nullptr;
        }
        int32_t m_Count;
        bool m_SawNative;
    };
}
QUORAX_REGISTER(ScriptTest::Constructed, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    // m_SawNative is not registered; the test reads it through the C++ type.
    QUORAX_FIELD(m_Count);
}

namespace
{
    // One row of the parameter table. klass is a function so that the class is looked up while a
    // test runs; the table itself is initialised before any fixture has been set up.
    struct EngineMadeCase
    {
        const char* name;
        ScriptingClassPtr (*klass)();
        // The fields the class's own construction set, as the made object holds them.
        bool (*keptFields)(ScriptingObjectPtr made);
    };

    // Data has no fields to keep, so its check is simply true. The check of the second row casts
    // to Constructed and is valid only for objects of the class in the same row.
    const EngineMadeCase kEngineMadeCases[] = {
        {"WithoutAConstructor", [] { return Script<ScriptTest::Data>(); }, [](ScriptingObjectPtr) { return true; }},
        {"OwnConstructor", [] { return Script<ScriptTest::Constructed>(); },
         [](ScriptingObjectPtr made) {
             const auto* object = reinterpret_cast<const ScriptTest::Constructed*>(made);
             return object->m_Count == 7 && object->m_SawNative;
         }},
    };

    // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
    // raw bytes.
    void PrintTo(const EngineMadeCase& entry, std::ostream* out) { *out << entry.name; }

    // Native objects behind script objects are ManagedBehaviours too, so they are counted along
    // with component behaviours. Callers compare two counts rather than rely on a total.
    size_t CountScriptObjects()
    {
        dynamic_array<Object*> all(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<ManagedBehaviour>(), all);
        return all.size();
    }

    // The base fixture already derives from testing::Test, so only the parameter interface is
    // added; TestWithParam would bring in a second Test base.
    class EngineMadeScriptObjectTest : public ScriptComponentTest, public ::testing::WithParamInterface<EngineMadeCase>
    {
    };
}

// The engine binds the native object before the script's constructor runs, so the base
// constructor's request for one finds it: no second native object, no warning, and the
// fields the class's own construction set are kept.
TEST_P(EngineMadeScriptObjectTest, GetsOneNativeObjectAndNoWarning)
{
    const EngineMadeCase& entry = GetParam();
    ManagedScript* script = CreateManagedScriptForClass(entry.klass());
    const std::string name = std::string(ScriptingClassGetNamespace(entry.klass())) + "." + ScriptingClassGetName(entry.klass());
    LogCapture log;
    // Both ways of making the object share one log and one script; the lookup by name needs that
    // script to exist.
    for (int route = 0; route < 2; ++route)
    {
        SCOPED_TRACE(route == 0 ? "by name" : "from its class");
        const size_t before = CountScriptObjects();
        ScriptingObjectPtr made = route == 0 ? CreateScriptableObjectByName(name.c_str())
                                             : CreateScriptableObjectFromClass(ScriptingClassGetTypeObject(entry.klass()), true);
        ASSERT_NE(made, nullptr);
        // A second native object made by the base constructor would give before + 2.
        EXPECT_EQ(CountScriptObjects(), before + 1);
        auto* native = static_cast<ManagedBehaviour*>(GetCachedNativePointer(made));
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetInstance(), made);
        EXPECT_TRUE(entry.keptFields(made));
        // Destroyed within the loop, so the object of the first route is gone before the second
        // route takes its count.
        DestroyObjectImmediate(native);
    }
    EXPECT_EQ(log.CountStartingWith(name + " must be instantiated"), 0);
    DestroyObjectImmediate(script);
}

// The row names become part of the test names, so they must be unique and hold only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(ScriptObjects, EngineMadeScriptObjectTest, ::testing::ValuesIn(kEngineMadeCases),
                         [](const ::testing::TestParamInfo<EngineMadeCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptComponentTest, AScriptObjectMadeWithNewIsBoundOnceWithAWarning)
{
    LogCapture log;
    ScriptingObjectPtr made = ScriptingObjectNew(Script<ScriptTest::Data>());
    BindScriptableObjectCreatedWithNew(made);
    // The second call finds the object already bound: the warning count stays at 1 and the trace
    // holds a single Awake and OnEnable pair.
    BindScriptableObjectCreatedWithNew(made);
    EXPECT_EQ(log.Count("ScriptTest.Data must be instantiated using the ScriptableObject.CreateInstance method instead of new Data."), 1);
    Object* native = static_cast<Object*>(GetCachedNativePointer(made));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(static_cast<ManagedBehaviour*>(native)->GetInstance(), made) << "the object made with new is the instance";
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:Awake", "0:OnEnable"}));
    DestroyObjectImmediate(native);
}

// The flag decides whether Awake and OnEnable run during creation. The object made without them is
// still complete enough to have a native object, which the end of the test destroys.
TEST_F(ScriptComponentTest, CreatingFromAClassWakesOnlyWhenAsked)
{
    ScriptingObjectPtr asleep = CreateScriptableObjectFromClass(ScriptingClassGetTypeObject(Script<ScriptTest::Data>()), false);
    ASSERT_NE(asleep, nullptr);
    EXPECT_TRUE(ScriptTest::Trace().empty());
    ScriptingObjectPtr awake = CreateScriptableObjectFromClass(ScriptingClassGetTypeObject(Script<ScriptTest::Data>()), true);
    ASSERT_NE(awake, nullptr);
    // Exactly one pair: making the second object did not wake the first.
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:Awake", "0:OnEnable"}));
    EXPECT_EQ(CreateScriptableObjectFromClass(nullptr, true), nullptr);
    DestroyObjectImmediate(static_cast<Object*>(GetCachedNativePointer(asleep)));
    DestroyObjectImmediate(static_cast<Object*>(GetCachedNativePointer(awake)));
}
