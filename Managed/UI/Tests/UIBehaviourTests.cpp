// The UI behaviour base: the engine's messages reach a subclass's overrides through the
// methods registered under their names; IsActive follows the enabled flag and the hierarchy;
// IsDestroyed follows the engine object.
#include "Managed/UI/Tests/FoundationTestSupport.h"

namespace ui_behaviour_tests
{

using namespace ui_test;
using MorvaEngine::EventSystems::UIBehaviour;
using System::Reflection::BindingFlags;

namespace
{
    constexpr BindingFlags kAnyInstance = BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic;
}

TEST_F(FoundationTest, EngineMessagesReachTheSubclassOverrides)
{
    Ref<GameObject> go = Engine().CreateGameObject("Panel");
    Ref<Component> probe = Engine().AddComponent(go, ClassOf<ProbeBehaviour>());
    for (const char* message : { "Awake", "OnEnable", "Start", "OnCanvasGroupChanged", "OnRectTransformDimensionsChange",
                                 "OnTransformParentChanged", "OnDisable", "OnDestroy" })
        SendEngineMessage(probe, message);
    // The hooks the probe leaves alone do nothing.
    EXPECT_EQ(Trace(), (std::vector<std::string>{ "OnEnable", "OnCanvasGroupChanged", "OnRectTransformDimensionsChange" }));

    // The eleven hooks are protected, the two queries public, all on the base under their names.
    for (const char* hook : { "Awake", "OnEnable", "Start", "OnDisable", "OnDestroy", "OnRectTransformDimensionsChange",
                              "OnBeforeTransformParentChanged", "OnTransformParentChanged", "OnDidApplyAnimationProperties",
                              "OnCanvasGroupChanged", "OnCanvasHierarchyChanged" })
    {
        Ref<System::Reflection::MethodInfo> method = TypeOf<UIBehaviour>()->GetMethod(Str(hook), kAnyInstance);
        ASSERT_TRUE(method.Get() != nullptr) << hook;
        EXPECT_FALSE(method->get_IsPublic()) << hook;
        EXPECT_TRUE(method->get_IsVirtual()) << hook;
    }
    for (const char* query : { "IsActive", "IsDestroyed" })
    {
        Ref<System::Reflection::MethodInfo> method = TypeOf<UIBehaviour>()->GetMethod(Str(query), kAnyInstance);
        ASSERT_TRUE(method.Get() != nullptr) << query;
        EXPECT_TRUE(method->get_IsPublic()) << query;
    }
    EXPECT_TRUE(TypeOf<UIBehaviour>()->get_IsAbstract());
}

TEST_F(FoundationTest, IsActiveFollowsTheEnabledFlagAndTheHierarchy)
{
    Ref<GameObject> parent = Engine().CreateGameObject("Canvas");
    Ref<GameObject> go = Engine().CreateGameObject("Panel", parent);
    Ref<ProbeBehaviour> probe = Cast<ProbeBehaviour>(Engine().AddComponent(go, ClassOf<ProbeBehaviour>()));
    EXPECT_TRUE(probe->IsActive());
    probe->set_enabled(false);
    EXPECT_FALSE(probe->IsActive());
    probe->set_enabled(true);
    EXPECT_TRUE(probe->IsActive());
    parent->SetActive(false);
    EXPECT_FALSE(probe->IsActive());
    parent->SetActive(true);
    EXPECT_TRUE(probe->IsActive());
}

TEST_F(FoundationTest, IsDestroyedOnceTheEngineObjectIsGone)
{
    Ref<GameObject> go = Engine().CreateGameObject("Panel");
    Ref<ProbeBehaviour> probe = Cast<ProbeBehaviour>(Engine().AddComponent(go, ClassOf<ProbeBehaviour>()));
    EXPECT_FALSE(probe->IsDestroyed());
    Engine().Destroy(probe);
    EXPECT_TRUE(probe->IsDestroyed());  // the managed object is still referenced here
}

}  // namespace ui_behaviour_tests
