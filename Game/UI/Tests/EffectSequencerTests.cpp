// The card tables' effect sequencer on the scripted animator: a registered play animation
// (frames 0 to 30, event 18) reports its event frame once, by the name's hash, and only
// once the state has played that far; the path keys place the sequencer's object from its
// rest pose.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/PathKey.h"
#include "Game/UI/EffectSequencer.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace effect_sequencer_tests
{
    using namespace game_test;
    using fake_engine::ScriptedAnimator;
    using game::EffectSequencer;
    using game::PathKey;
    using MorvaEngine::Vector3;

    // The animator sits on a child of the sequencer's object, so moving the sequencer by path keys
    // is separate from the state the scripted animator reports.
    class EffectSequencerTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The fakes are installed before any object is created, so the calls below already go
            // to them.
            ScriptedAnimator::Get().Install();
            fake_engine::SpatialFakes::Get().Install();
            sequencer = AddScript<EffectSequencer>("Sequencer");
            Ref<MorvaEngine::GameObject> child = Engine().CreateGameObject("PlayModel");
            child->get_transform()->SetParent(sequencer->get_transform());
            sequencer->AnimatorChild = Cast<MorvaEngine::Animator>(Engine().AddComponent(child, ClassOf<MorvaEngine::Animator>()));
            // One layer is enough, since At scripts its states on layer 0.
            ScriptedAnimator::Get().SetLayerCount(sequencer->AnimatorChild, 1);
            // The list is static because the callback captures nothing, so events of an earlier
            // test must be cleared here.
            s_Events.clear();
            sequencer->OnStatePoint = game::AnimPointCallback::Create([](int32_t h, int32_t f) { s_Events.push_back({ h, f }); });
        }
        void TearDown() override
        {
            sequencer = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            ScriptedAnimator::Get().Reset();
            GameTest::TearDown();
        }
        static Ref<System::String> SequencerText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
        static int32_t Hash(const char* name) { return MorvaEngine::Animator::StringToHash(SequencerText(name)); }
        // The time is a fraction of the whole animation: for frames 0 to 30, 17/30 stands for
        // frame 17 and 1 for the end.
        void At(const char* name, float time) { ScriptedAnimator::Get().SetState(sequencer->AnimatorChild, 0, ScriptedAnimator::State(name, time)); }

        Ref<EffectSequencer> sequencer;
        static inline std::vector<std::pair<int32_t, int32_t>> s_Events;
    };

    TEST_F(EffectSequencerTest, TheEventFrameIsReportedOnceWhenThePlayReachesIt)
    {
        Ref<Array<int32_t>> events = Array<int32_t>::New(1);
        events->at(0) = 18;
        // Arguments are the state's name, its first and last frame and the event frames. The name
        // is also stored under its hash, since the callback reports the hash alone.
        sequencer->Register(SequencerText("Base.play"), 0, 30, events);
        EXPECT_EQ(Utf8(sequencer->StateNames->get_Item(Hash("Base.play"))), "Base.play");

        sequencer->PlayPath(SequencerText("Base.play"), nullptr, 0.0f);
        sequencer->Update();
        At("Base.play", 17.0f / 30.0f);  // frame 17: not yet
        sequencer->Update();
        EXPECT_TRUE(s_Events.empty());
        // The time lands between frames 18 and 19, so the event must fire once its frame is
        // passed, without an exact hit.
        At("Base.play", 18.5f / 30.0f);
        sequencer->Update();
        // At the end frame 18 is still behind the play position, and a second report would make
        // the list longer than one.
        At("Base.play", 1.0f);
        sequencer->Update();
        // An assertion, because the next lines read the first entry and must not run on an empty
        // list.
        ASSERT_EQ(s_Events.size(), 1u);
        EXPECT_EQ(s_Events[0].first, Hash("Base.play"));
        EXPECT_EQ(s_Events[0].second, 18);
    }

    TEST_F(EffectSequencerTest, PathKeysPlaceTheObjectFromItsRestPose)
    {
        sequencer->get_transform()->set_localPosition(Vector3(1, 2, 3));
        sequencer->CapturePose();
        // Moving away from the captured pose makes the return visible: x is 9 now and must be 1
        // after PlayPath.
        sequencer->get_transform()->set_localPosition(Vector3(9, 9, 9));
        Ref<Array<Ref<PathKey>>> keys = Array<Ref<PathKey>>::New(2);
        // The first argument is the key's kind: 2 turns the object and 0 places it.
        keys->at(0) = New<PathKey>(2, Vector3(0, 40, 0));     // turned about y
        keys->at(1) = New<PathKey>(0, Vector3(-30, 12, 0));  // then placed at the anchor
        sequencer->PlayPath(SequencerText("Base.play"), keys, 0.0f);
        // PlayPath itself puts the object back to rest; the keys take effect only with the next
        // Update.
        EXPECT_EQ(sequencer->get_transform()->get_localPosition().x, 1.0f);  // the rest pose
        sequencer->Update();
        const Vector3 placed = sequencer->get_transform()->get_localPosition();
        // One Update applies both keys. The position replaces the rest pose and is not added to
        // it: x is -30 and not -29, y is 12 and not 14.
        EXPECT_EQ(placed.x, -30.0f);
        EXPECT_EQ(placed.y, 12.0f);
        EXPECT_NEAR(sequencer->get_transform()->get_localEulerAngles().y, 40.0f, 1e-3f);

        // The flag is cleared after construction, so the conversion is tested on a key that keeps
        // its kind and vector but loses its flag.
        const game::TransformKeyframe unflagged = EffectSequencer::ToKeyframe([] {
            Ref<PathKey> key = New<PathKey>(1, Vector3(4, 5, 6));
            key->flag = 0;
            return key;
        }());
        EXPECT_EQ(unflagged.kind, 1);
        EXPECT_EQ(unflagged.z, 6.0f);
        EXPECT_FALSE(unflagged.local);  // a key without its flag is in world coordinates
        EXPECT_FALSE(unflagged.onAnimator);
    }
}
