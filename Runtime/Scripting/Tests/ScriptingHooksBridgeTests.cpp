// The hooks the bridge fills for the code below it, reached the way that code reaches them.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

class ManagedBehaviour;
class Camera;
// These are native classes of the global namespace. The managed Transform used below is another
// type, MorvaEngine::Transform, hence the leading :: on TypeOf.
class Transform;

namespace scripting_hooks_bridge_tests
{

using namespace scripting_test;
using namespace quorax;


TEST(ScriptingHooksOfTheBridge, LookUpAndInvokeStaticMethods)
{
    ManagedManagerScope manager;
    manager.Start();
    const ScriptingHooks& hooks = GetScriptingHooks();
    // The assembly is found with or without its ".dll" ending, and a nested class is written with
    // a slash after its outer class.
    ScriptingClassPtr echo = hooks.findClass("Game", "Game", "Echo");
    EXPECT_EQ(echo, ManagedClassOf<Game::Echo>());
    EXPECT_EQ(hooks.findClass("Game.dll", "Game", "Outer/Inner"), ManagedClassOf<Game::Outer::Inner>());
    // The parameter count picks one of several methods with the same name. A count of -1 accepts
    // any, so the null below means that the name itself is absent.
    EXPECT_EQ(hooks.findMethod(echo, "Overloaded", 1), FindMethodByName(echo, "Overloaded", 1, 0).method);
    EXPECT_EQ(hooks.findMethod(echo, "Missing", -1), nullptr);

    static int s_Updates;  // the handler below counts here
    // A static keeps its value when the test is repeated in one process, so it is reset on each
    // run. It has to be static because the handler captures nothing.
    s_Updates = 0;
    Ref<MorvaEngine::Display::DisplaysUpdatedHandler> handler = MorvaEngine::Display::DisplaysUpdatedHandler::Create([] { ++s_Updates; });
    MorvaEngine::Display::OnDisplaysUpdated().Add(handler);
    hooks.invokeStaticMethod(hooks.findMethod(hooks.findClass("MorvaEngine.dll", "MorvaEngine", "Display"), "FireDisplaysUpdated", 0));
    // The event is static and outlives this test. A handler left in it would run again whenever a
    // later test fires the event.
    MorvaEngine::Display::OnDisplaysUpdated().Remove(handler);
    EXPECT_EQ(s_Updates, 1);
    LogCapture log;
    hooks.invokeStaticMethod(FindMethodByName(echo, "StaticTwice", -1, 0).method);  // its argument is missing: refused
    EXPECT_EQ(log.entries.size(), 1u);
}

TEST(ScriptingHooksOfTheBridge, ClassesObjectsAndStrings)
{
    ManagedManagerScope manager;
    manager.Start();
    const ScriptingHooks& hooks = GetScriptingHooks();
    EXPECT_STREQ(hooks.ClassGetName(ManagedClassOf<Game::Echo>()), "Echo");
    EXPECT_STREQ(hooks.ClassGetNamespace(ManagedClassOf<Game::Echo>()), "Game");
    // The first argument is the class asked about and the second the possible base. The swapped
    // call below pins that order.
    EXPECT_TRUE(hooks.ClassIsSubclassOf(ManagedClassOf<Game::EchoDerived>(), ManagedClassOf<Game::Echo>()));
    EXPECT_FALSE(hooks.ClassIsSubclassOf(ManagedClassOf<Game::Echo>(), ManagedClassOf<Game::EchoDerived>()));
    EXPECT_EQ(hooks.ClassForTypeRecord(::TypeOf<Transform>()), ManagedClassOf<MorvaEngine::Transform>());
    // The record need not carry the managed class's name: ScriptableObject maps to the native
    // ManagedBehaviour.
    EXPECT_EQ(hooks.ClassToTypeRecord(ManagedClassOf<MorvaEngine::ScriptableObject>()), ::TypeOf<ManagedBehaviour>());
    EXPECT_EQ(hooks.TypeToClass(ScriptingClassGetTypeObject(ManagedClassOf<Game::Echo>())), ManagedClassOf<Game::Echo>());
    ScriptingObjectPtr echo = ScriptingObjectNew(ManagedClassOf<Game::Echo>());
    EXPECT_EQ(hooks.ObjectGetClass(echo), ManagedClassOf<Game::Echo>());

    core::string text;
    hooks.StringToCore(SStr("t\xC3\xA9xt"), text);
    EXPECT_EQ(text, core::string("t\xC3\xA9xt"));

    ScriptingTestWidget* widget = CreateTestObject<ScriptingTestWidget>();
    ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(widget);
    EXPECT_EQ(hooks.WrapperInstanceID(wrapper), widget->GetInstanceID());
    // The handle stored in the native object must lead back to the very wrapper that
    // GetOrCreateManagedWrapper returned, not to a second one for the same widget.
    EXPECT_EQ(hooks.GCHandleGetTarget(widget->GetManagedWrapper().handle), wrapper);
    DeleteObjectInternal(widget);
}

namespace
{
    // The walk's callbacks reach this in two ways: Report gets it as user data, while the stop and
    // start callbacks take no argument and go through s_Walk.
    struct Walk
    {
        std::vector<int32_t> reportedIDs;
        int stops = 0;
        int starts = 0;
    };
    Walk* s_Walk;

    void Report(ScriptingObjectPtr* objects, int count, void* userData)
    {
        // Objects arrive as an array with a count, so the IDs are appended and several reports add
        // up.
        for (int i = 0; i < count; ++i)
            static_cast<Walk*>(userData)->reportedIDs.push_back(ScriptingWrapperGetInstanceID(objects[i]));
    }
}

TEST(ScriptingHooksOfTheBridge, TheLivenessWalkReportsWrappersReachedFromARoot)
{
    ManagedManagerScope manager;
    manager.Start();
    ScriptingTestWidget* widget = CreateTestObject<ScriptingTestWidget>();
    ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(widget);
    // The wrapper is only an element of the root array, so finding it proves that the walk follows
    // references.
    Ref<quorax::Array<Ref<System::Object>>> root = quorax::Array<Ref<System::Object>>::New(1);
    root->at(0) = Ref<System::Object>::FromObject(reinterpret_cast<QuoraxObject*>(wrapper));

    Walk walk;
    // This must be set before LivenessBegin, which already runs the stop callback.
    s_Walk = &walk;
    const ScriptingHooks& hooks = GetScriptingHooks();
    // The class given here limits what is reported. The root array is no MorvaEngine::Object, so
    // just one ID is expected, the widget's.
    ScriptingLivenessState* state = hooks.LivenessBegin(
        ManagedClassOf<MorvaEngine::Object>(), 4, &Report, &walk, [] { ++s_Walk->stops; }, [] { ++s_Walk->starts; });
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(walk.stops, 1);
    hooks.LivenessFromObject(state, Obj(root));
    // End completes what Begin opened: the start callback is expected once by the time it returns,
    // matching the one stop.
    hooks.LivenessEnd(state);
    EXPECT_EQ(walk.starts, 1);
    ASSERT_EQ(walk.reportedIDs.size(), 1u);
    EXPECT_EQ(walk.reportedIDs[0], widget->GetInstanceID());
    DeleteObjectInternal(widget);
}

TEST(ScriptingHooksOfTheBridge, TheRenderLoopEntryReachesTheManagedLoop)
{
    ManagedManagerScope manager;
    manager.Start();
    const ScriptingHooks& hooks = GetScriptingHooks();
    ASSERT_NE(hooks.doRenderLoop, nullptr);
    const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    ASSERT_NE(core, nullptr);
    // The empty log at the end means something only if the managed method was found, so that is
    // asserted first.
    ASSERT_FALSE(core->renderPipelineManager_DoRenderLoop_Internal.IsNull());
    // No asset: the managed loop prepares no pipeline and answers without rendering.
    LogCapture log;
    // The address of this local serves as a context pointer that is not null.
    int context = 0;
    hooks.doRenderLoop(nullptr, nullptr, 0, &context);
    EXPECT_TRUE(log.entries.empty());
}

}  // namespace scripting_hooks_bridge_tests
