// The toggle item's state: its effect, highlight and the parent's animator follow it, each
// only when present.
#include "Game/Common/ToggleItem.h"
#include "Game/Tests/GameTestSupport.h"

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Core/Outline.h"
#include "Managed/UI/Widgets/Image.h"

#include <string>

namespace toggle_item_tests
{
    using namespace game_test;

    class ToggleItemTest : public GameTest
    {
    };

    TEST_F(ToggleItemTest, WithoutAnAnimatorTheEffectAndHighlightStillFollow)
    {
        Ref<game::ToggleItem> item = AddScript<game::ToggleItem>("Tab");
        // Set by hand before Awake, which must keep these values. The effect is switched through
        // its enabled flag, the highlight by activating its whole object.
        item->Effect = AddScriptTo<MorvaEngine::UI::Image>(item->get_gameObject());
        Ref<MorvaEngine::GameObject> glow = Engine().CreateGameObject("Glow", item->get_gameObject());
        item->Highlight = glow->get_transform();
        item->Awake();  // no parent: no animator
        EXPECT_EQ(item->ParentAnimator.Get(), nullptr);
        item->SetState(true);
        EXPECT_TRUE(item->get_IsOn());
        EXPECT_TRUE(item->Effect->get_enabled());
        EXPECT_TRUE(glow->get_activeSelf());
        // Must undo all that SetState(true) did, not only the flag.
        item->TurnOff();
        EXPECT_FALSE(item->get_IsOn());
        EXPECT_FALSE(item->Effect->get_enabled());
        EXPECT_FALSE(glow->get_activeSelf());
        // Nothing at all: only the state.
        Ref<game::ToggleItem> bare = AddScript<game::ToggleItem>("Bare");
        // Awake never ran here, so SetState has to accept null for effect, highlight and animator
        // alike.
        bare->SetState(true);
        EXPECT_TRUE(bare->get_IsOn());
    }

    TEST_F(ToggleItemTest, TheParentsAnimatorPlaysTheStateAtOnce)
    {
        Ref<MorvaEngine::GameObject> parent = Engine().CreateGameObject("Tabs");
        Ref<MorvaEngine::Animator> animator = Cast<MorvaEngine::Animator>(Engine().AddComponent(parent, ClassOf<MorvaEngine::Animator>()));
        // The object is created under the parent before Awake runs, since Awake is where the item
        // looks for the parent's animator.
        Ref<game::ToggleItem> item = AddScriptTo<game::ToggleItem>(Engine().CreateGameObject("Tab", parent));
        item->Awake();
        ASSERT_EQ(item->ParentAnimator.Get(), animator.Get());
        using fake_engine::Recorder;
        constexpr const char* kPlay = "MorvaEngine.Animator::Play(System.Int32,System.Int32,System.Single)";
        constexpr const char* kUpdate = "MorvaEngine.Animator::Update(System.Single)";
        item->SetState(true);
        EXPECT_EQ(Recorder().Count(kPlay), 1u);
        // Takes the text after the last space, which is the time step passed to Update. A step of
        // 0 applies the pose just started without moving the animation forward.
        EXPECT_EQ(Recorder().Last(kUpdate)->args.substr(Recorder().Last(kUpdate)->args.rfind(' ') + 1), "0");  // the pose at once
        EXPECT_TRUE(animator->get_enabled());
        item->SetState(false);
        EXPECT_EQ(Recorder().Count(kPlay), 2u);
        // Turning off also plays and updates once, and the animator ends up disabled. It stays
        // enabled only for the on state.
        EXPECT_EQ(Recorder().Count(kUpdate), 2u);
        EXPECT_FALSE(animator->get_enabled());
    }

    TEST_F(ToggleItemTest, AwakeTakesWhatTheSceneLeftUnset)
    {
        Ref<game::ToggleItem> item = AddScript<game::ToggleItem>("Tab");
        AddScriptTo<MorvaEngine::UI::Image>(item->get_gameObject());  // the item's own image is no highlight
        // An Outline held as a Shadow: Awake has to accept the derived type as the effect.
        Ref<MorvaEngine::UI::Shadow> effect = AddScriptTo<MorvaEngine::UI::Outline>(item->get_gameObject());
        Ref<MorvaEngine::GameObject> glow = Engine().CreateGameObject("Glow", item->get_gameObject());
        Ref<MorvaEngine::UI::Image> highlight = AddScriptTo<MorvaEngine::UI::Image>(glow);
        // Hidden before Awake, so the search for the highlight must include inactive children.
        glow->SetActive(false);
        item->Awake();
        EXPECT_EQ(effect.Get(), item->Effect.Get());
        // Here the field holds the child's image, in the first test a transform. Either way
        // SetState switches the object it belongs to.
        EXPECT_EQ(highlight.Get(), item->Highlight.Get());
        item->SetState(true);
        EXPECT_TRUE(glow->get_activeSelf());
    }
}
