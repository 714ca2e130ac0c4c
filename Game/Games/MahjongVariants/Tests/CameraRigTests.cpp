// The table camera's alternate view and the second camera's follow-up, the state watcher's
// reports and the look-at follower's easing.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Games/Common/CameraRig.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Platform/ClassLibrary/Action.h"

namespace camera_rig_tests
{
    using namespace game_test;
    using fake_engine::ScriptedAnimator;
    using fake_engine::ScriptRunner;

    // Runs the camera scripts against a fake engine: calls on the cameras are recorded as text,
    // animator states are scripted, and time moves only when a test asks for a frame. Delayed work
    // is carried forward by ScriptRunner::Frame, while the watcher and the follower have their
    // Update called by hand. The scripted animator is one shared object, so it is reset on both
    // sides of each test to keep states and plays from carrying over.
    class CameraRigTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ScriptRunner::Install();
            ScriptedAnimator::Get().Install();
            ScriptedAnimator::Get().Reset();
        }
        void TearDown() override
        {
            ScriptedAnimator::Get().Reset();
            GameTest::TearDown();
        }
    };

    constexpr const char* kSetFieldOfView = "MorvaEngine.Camera::set_fieldOfView(System.Single)";
    constexpr const char* kGetFieldOfView = "MorvaEngine.Camera::get_fieldOfView()";

    // The angles the cameras were given, in order.
    std::vector<std::string> AnglesSet()
    {
        // Both cameras are written as "<Camera>", so the list tells how many angles were set and
        // in what order, but not which camera took them.
        std::vector<std::string> out;
        for (const fake_engine::RecordedCall& call : fake_engine::Recorder().Of(kSetFieldOfView))
            out.push_back(call.args);
        return out;
    }

    TEST_F(CameraRigTest, TheAlternateViewSetsTheMainAngleAndTheSecondCameraFollowsATenthLaterEitherWay)
    {
        // The getter's answer is scripted, so the second case scripts 19.5, the very angle the rig
        // is expected to set, for the second camera to copy. That gives one set at once and two
        // later, while the plain view sets nothing at once and has only the copy.
        const struct
        {
            bool altView;
            float mainAngle;  // what the main camera answers
            std::vector<std::string> atOnce, later;
        } cases[] = {
            { false, 60.0f, {}, { "<Camera>, 60" } },  // kept; the second copies it
            { true, 19.5f, { "<Camera>, 19.5" }, { "<Camera>, 19.5", "<Camera>, 19.5" } },
        };
        for (const auto& c : cases)
        {
            Ref<game::CameraRig> rig = AddScript<game::CameraRig>("Rig");
            EXPECT_FLOAT_EQ(game::CameraRig::kInitialFieldOfView, rig->fieldOfView);
            rig->Start();
            rig->cameraBehaviour = AddScript<game::LookAtFollower>("Fit");
            rig->rigCamera = AddScript<MorvaEngine::Camera>("Main");
            rig->secondCamera = AddScript<MorvaEngine::Camera>("Second");
            // Drops whatever was recorded while the rig was being set up, so that only the effects
            // of Refresh are counted.
            fake_engine::Recorder().Reset();
            fake_engine::Recorder().SetResult(kGetFieldOfView, c.mainAngle);
            rig->Refresh(c.altView);
            // The follower script is on in the plain view and off in the alternate one.
            EXPECT_EQ(!c.altView, rig->cameraBehaviour->get_enabled()) << c.altView;
            EXPECT_EQ(c.atOnce, AnglesSet()) << c.altView;
            // Half the delay: the second camera must not have been touched yet.
            ScriptRunner::Frame(0.05f);
            EXPECT_EQ(c.atOnce, AnglesSet()) << c.altView;
            // 0.05 and 0.06 add up to 0.11 seconds, just past the tenth.
            ScriptRunner::Frame(0.06f);
            EXPECT_EQ(c.later, AnglesSet()) << c.altView;
        }
    }

    TEST_F(CameraRigTest, AWatcherReportsEachStateItSeesAndEndsAtTheSecond)
    {
        // Reports are made per frame and not per change: state A seen on two frames gives 1 twice.
        // An unknown state gives nothing, and the A that follows B is not reported because B has
        // already ended the watch.
        const struct
        {
            std::vector<const char*> states;  // one a frame
            std::vector<int32_t> reports;
        } cases[] = {
            { { game::StateWatcher::kStateB }, { 2 } },  // the second without the first
            { { "Base Layer.other", game::StateWatcher::kStateA, game::StateWatcher::kStateA, game::StateWatcher::kStateB, game::StateWatcher::kStateA },
              { 1, 1, 2 } },
        };
        for (const auto& c : cases)
        {
            Ref<game::StateWatcher> watcher = AddScript<game::StateWatcher>("Watcher");
            watcher->Start();
            watcher->animator = AddScript<MorvaEngine::Animator>("Animator");
            ScriptedAnimator::Get().SetLayerCount(watcher->animator, 1);
            std::vector<int32_t> reports;
            watcher->Begin(System::Action<int32_t>::Create([&](int32_t state) { reports.push_back(state); }));
            EXPECT_TRUE(watcher->watching);
            // Begin starts exactly one animation; the plays are looked up by animator, and each
            // case has its own.
            EXPECT_EQ(1u, ScriptedAnimator::Get().Plays(watcher->animator).size());
            for (const char* state : c.states)
            {
                // The state is set before Update, which is where the watcher looks at it.
                ScriptedAnimator::Get().SetState(watcher->animator, 0, ScriptedAnimator::State(state, 0.5f));
                watcher->Update();
            }
            EXPECT_EQ(c.reports, reports);
            EXPECT_FALSE(watcher->watching);
        }
    }

    TEST_F(CameraRigTest, AFollowerEasesItsLookPointTowardTheTargetAndWithoutOneStaysStill)
    {
        Ref<game::LookAtFollower> follower = AddScript<game::LookAtFollower>("Follower");
        // Standing behind the origin on the z axis, the follower looks straight along z at first,
        // so a later x in its forward direction can only come from turning.
        follower->get_transform()->set_position(MorvaEngine::Vector3(0.0f, 0.0f, -10.0f));
        // Advances the clock by a sixtieth of a second before the update, as the easing step is
        // scaled by the frame's time.
        auto frame = [&] {
            ScriptRunner::Frame(1.0f / 60.0f);
            follower->Update();  // the runner updates only the scripts it made
        };
        frame();
        EXPECT_EQ(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f), follower->lookPoint);

        follower->target = AddScript<MorvaEngine::Transform>("Target");
        follower->target->set_position(MorvaEngine::Vector3(100.0f, 0.0f, 0.0f));
        frame();
        EXPECT_NEAR(100.0f * 0.5f / 60.0f, follower->lookPoint.x, 1e-3f);  // about 0.8 % of the way
        const float first = follower->lookPoint.x;
        frame();
        // Each step covers a share of the distance still left, not of the whole: 0.833 after the
        // first frame, then 99.167 * 0.5 / 60 = 0.826 more, about 1.660.
        EXPECT_NEAR(first + (100.0f - first) * 0.5f / 60.0f, follower->lookPoint.x, 1e-3f);
        EXPECT_GT(follower->get_transform()->get_forward().x, 0.0f);  // turned toward it
    }
}
