// The operations over many tweens: type filters and names, pausing during a delay and in a
// run, resuming, stopping, counting, and the children forms.
#include "Game/Common/Tests/Support/TweenFixture.h"

namespace
{
    using namespace tween_test;
    using game_test::Raises;
    using MorvaEngine::GameObject;

    // An eighth is exact in binary, so sums of frames stay exact and progress and delays can be
    // compared with EXPECT_EQ instead of a tolerance.
    constexpr float kRegistryEighth = 0.125f;

    class TweenRegistryTest : public TweenTest
    {
    protected:
        // A move, a move by, a scale and a rotation on one object (newest last).
        Ref<GameObject> Mixed(const char* name)
        {
            Ref<GameObject> go = Placed(name, Vector3(0, 0, 0));
            Tween::MoveToPosition(go, Vector3(1, 0, 0), 1.0f);
            Tween::MoveBy(go, Vector3(0, 1, 0), 1.0f);
            Tween::ScaleTo(go, Vector3(2, 2, 2), 1.0f);
            Tween::RotateBy(go, Vector3(0, 90, 0), 1.0f);
            return go;
        }
    };

    TEST_F(TweenRegistryTest, TypeFiltersArePrefixesOfTypeAndMethodInAnyCase)
    {
        Ref<GameObject> a = Mixed("a");
        Ref<GameObject> b = Mixed("b");
        // The second number is the matches on one object, whose tweens read moveto, moveby,
        // scaleto and rotateby. "rotatb" parts from "rotateby" at its sixth letter and finds none.
        // No filter here is longer than the shortest of these texts, six letters, because a longer
        // one raises, as the next test shows.
        const std::pair<const char*, int32_t> filters[] = {
            { "move", 2 }, { "MOVE", 2 }, { "moveto", 1 }, { "moveby", 1 }, { "MoveB", 1 }, { "scale", 1 }, { "rotate", 1 }, { "rotatb", 0 }, { "", 4 },
        };
        for (const auto& [filter, each] : filters)
        {
            EXPECT_EQ(Tween::Count(Text(filter)), 2 * each) << filter;
            EXPECT_EQ(Tween::Count(a, Text(filter)), each) << filter;
        }
        EXPECT_EQ(Tween::Count(), 8);
        EXPECT_EQ(Tween::Count(b), 4);
        // Stopping takes tweens out of the count at once, with no frame between: 8 less the two
        // moves of a leaves 6, then less one scale on each object leaves 4.
        Tween::Stop(a, Text("move"));
        EXPECT_EQ(Tween::Count(), 6);
        Tween::Stop(Text("Scale"));
        EXPECT_EQ(Tween::Count(), 4);
        EXPECT_EQ(Tween::Count(Text("scale")), 0);
    }

    TEST_F(TweenRegistryTest, AFilterLongerThanATweensTextRaisesWhereItMeetsIt)
    {
        Ref<GameObject> moved = Placed("moved", Vector3(0, 0, 0));
        Ref<GameObject> turned = Placed("turned", Vector3(0, 0, 0));
        Tween::MoveToPosition(moved, Vector3(1, 0, 0), 1.0f);  // "moveto", older
        Tween::RotateAdd(turned, Vector3(0, 90, 0), 1.0f);     // "rotateadd", newest
        // The walk goes from the newest tween to the oldest. The eight letters of the filter match
        // "rotateadd" and pause it, then overrun the six of "moveto" and raise. Nothing done
        // before the raise is undone.
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([&] { Tween::Pause(Text("rotatead")); }));
        EXPECT_TRUE(OnlyTween(turned)->isPaused) << "the rotation, met first, stays paused";
        EXPECT_FALSE(OnlyTween(moved)->isPaused);
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([&] { Tween::Count(Text("rotatead")); }));
        // The object form raises too, since the only tween of this object has the shorter text.
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([&] { Tween::Count(moved, Text("rotatead")); }));
    }

    TEST_F(TweenRegistryTest, NamesCompareExactly)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::MoveTo(go, Pairs({ { Tween::kPosition, Box(Vector3(1, 0, 0)) }, { Tween::kName, Text("Deal") } }));
        Tween::ScaleTo(go, Vector3(2, 2, 2), 1.0f);
        // Unlike the type filters, a name is compared with its case, so "deal" leaves both tweens
        // and only "Deal" stops the move. The scale has no name and stays through both calls.
        Tween::StopByName(Text("deal"));
        EXPECT_EQ(Tween::Count(), 2);
        Tween::StopByName(Text("Deal"));
        EXPECT_EQ(Tween::Count(), 1);
        EXPECT_EQ(Tween::Count(Text("scale")), 1);
    }

    TEST_F(TweenRegistryTest, APauseDuringTheDelayKeepsTheRestOfItForTheResume)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        // The start message goes out when the delay is over and the run begins, so an empty Sent()
        // shows that the tween is still waiting.
        Tween::MoveTo(go, Pairs({ { Tween::kPosition, Box(Vector3(1, 0, 0)) }, { Tween::kDelay, Box(1.0f) }, { Tween::kStart, Text("began") } }));
        const float frame = 0.05f;
        Frames(9, frame);  // the wait began in the first frame: 0.4 of it are gone
        Ref<Tween> tween = OnlyTween(go);
        // The time waited is read from the engine's clock because 0.05 is not exact in binary.
        // With about 0.4 gone, the pause should leave a delay of about 0.6.
        const float waited = Engine().time - tween->delayStartTime;
        Tween::Pause(go);
        EXPECT_TRUE(tween->isPaused);
        EXPECT_FALSE(tween->get_enabled());
        EXPECT_FLOAT_EQ(tween->delay, 1.0f - waited);
        Frames(40, frame);  // well past the original end of the delay
        EXPECT_TRUE(Sent().empty());
        Tween::Resume(go);
        EXPECT_FALSE(tween->isPaused);
        const float resumed = Engine().time;
        float began = -1.0f;
        // The loop is bounded, so a tween that never starts leaves began at -1 and fails the
        // assertion below instead of hanging the test.
        for (int32_t i = 0; i < 40 && began < 0.0f; ++i)
        {
            Frames(1, frame);
            if (!Sent().empty())
                began = Engine().time;
        }
        ASSERT_GE(began, 0.0f);
        EXPECT_GE(began - resumed, 1.0f - waited - 1e-4f) << "the rest of the delay after the resume";
        // The start is noticed only at a frame, so it may come up to one frame late: between about
        // 0.6 and 0.65 after the resume.
        EXPECT_LE(began - resumed, 1.0f - waited + frame + 1e-4f);
    }

    TEST_F(TweenRegistryTest, APauseInTheRunKeepsItsProgressAndLaterRepetitionsNoLongerWait)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::MoveTo(go, Pairs({ { Tween::kPosition, Box(Vector3(1, 0, 0)) }, { Tween::kTime, Box(0.5f) }, { Tween::kDelay, Box(0.25f) },
                                  { Tween::kLoop, Box(Tween::LoopKind::Restart) }, { Tween::kStart, Text("began") } }));
        Frames(5, kRegistryEighth);  // waited to frame 3, two steps
        Ref<Tween> tween = OnlyTween(go);
        // One step is 0.125 / 0.5 = 0.25 of the run, so two steps give 0.5.
        ASSERT_EQ(tween->progress, 0.5f);
        Tween::Pause(go);
        // A pause takes all the time since the wait began off the delay, the time spent running
        // included. The result is zero or less, which leaves later repetitions nothing to wait
        // for.
        EXPECT_LE(tween->delay, 0.0f) << "the delay had ended";
        Frames(4, kRegistryEighth);
        EXPECT_EQ(tween->progress, 0.5f);
        Tween::Resume(go);
        Frames(2, kRegistryEighth);
        // The four paused frames add nothing: 0.5 and two steps of 0.25 make 1.
        EXPECT_EQ(tween->progress, 1.0f) << "on from where it was";
        Frames(1, kRegistryEighth);
        // Each start of a run sends one message. A repetition that still waited its 0.25 would
        // leave only the first one here.
        EXPECT_EQ(Sent().size(), 2u) << "the repetition began at once";
    }

    TEST_F(TweenRegistryTest, PausingEveryTweenVisitsAnObjectOncePerTable)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::MoveTo(go, Pairs({ { Tween::kPosition, Box(Vector3(1, 0, 0)) }, { Tween::kDelay, Box(1.0f) } }));
        Tween::ScaleTo(go, Pairs({ { Tween::kScale, Box(Vector3(2, 2, 2)) }, { Tween::kDelay, Box(1.0f) } }));
        Frames(3, kRegistryEighth);  // 0.25 waited
        Tween::Pause();
        Ref<Array<Ref<Tween>>> tweens = TweensOf(go);
        // The object has two tables, so the global pause reaches it twice, and each visit shortens
        // both delays: 1 - 0.25 - 0.25 = 0.5.
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(tweens->at(i)->delay, 0.5f) << "shortened twice by the time waited";
        Tween::Resume();
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_TRUE(tweens->at(i)->get_enabled());
        Tween::Pause(Text("scale"));
        // The array follows the order of creation: the move is at 0 and the scale at 1.
        EXPECT_TRUE(tweens->at(1)->isPaused);
        EXPECT_FALSE(tweens->at(0)->isPaused);
        Tween::Resume(Text("SCALE"));
        EXPECT_FALSE(tweens->at(1)->isPaused);
    }

    TEST_F(TweenRegistryTest, StoppingEveryTweenEmptiesTheRegistryStaleTablesIncluded)
    {
        Mixed("a");
        Ref<GameObject> b = Mixed("b");
        Frames(2, kRegistryEighth);
        Ref<Tween> lost = TweensOf(b)->at(0);
        MorvaEngine::Object::Destroy(lost);  // destroyed without a discard: its table stays
        Frames(1, kRegistryEighth);
        // The plain count goes by tables and still has the one whose component was destroyed. The
        // count of an object goes by its components and finds one fewer.
        EXPECT_EQ(Tween::Count(), 8);
        EXPECT_EQ(Tween::Count(b), 3);
        Tween::Stop();
        EXPECT_EQ(Tween::Count(), 0);
        // Stopped components leave their object at the end of a frame, so the count by object is
        // checked only after one.
        Frames(1, kRegistryEighth);
        EXPECT_EQ(Tween::Count(b), 0);
    }

    TEST_F(TweenRegistryTest, ChildrenFormsGoDownTheHierarchyOnlyWhenAsked)
    {
        Ref<GameObject> root = Placed("root", Vector3(0, 0, 0));
        Ref<GameObject> child = Engine().CreateGameObject("child", root);
        Ref<GameObject> grandchild = Engine().CreateGameObject("grandchild", child);
        for (const Ref<GameObject>& go : { root, child, grandchild })
            Tween::MoveToPosition(go, Vector3(1, 0, 0), 1.0f);
        Tween::Pause(root, false);
        EXPECT_TRUE(OnlyTween(root)->isPaused);
        EXPECT_FALSE(OnlyTween(child)->isPaused);
        Tween::Pause(root, true);
        EXPECT_TRUE(OnlyTween(grandchild)->isPaused);
        Tween::Resume(root, Text("move"), true);
        EXPECT_FALSE(OnlyTween(grandchild)->isPaused);
        // No tween here carries that name, so the walk through all three objects removes nothing.
        Tween::StopByName(root, Text("none"), true);
        EXPECT_EQ(Tween::Count(), 3);
        Tween::Stop(child, true);
        // Stopping from the child takes the grandchild with it and leaves the tween of the root,
        // which is above the starting point.
        EXPECT_EQ(Tween::Count(), 1);
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { Tween::Pause(Ref<GameObject>()); }));
    }

    TEST_F(TweenRegistryTest, CountingAnObjectCountsIdleAndPausedComponentsToo)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::MoveTo(go, Pairs({ { Tween::kPosition, Box(Vector3(1, 0, 0)) }, { Tween::kTime, Box(0.25f) },
                                  { Tween::kLoop, Box(static_cast<Tween::LoopKind>(7)) } }));
        Tween::ScaleTo(go, Vector3(2, 2, 2), 1.0f);
        Tween::Pause(go, Text("scale"));
        // Six frames are 0.75, well past the run of 0.25. The move with loop value 7 is still on
        // the object after that, and it is counted next to the paused scale.
        Frames(6, kRegistryEighth);
        EXPECT_EQ(Tween::Count(go), 2);
        EXPECT_EQ(Tween::Count(go, Text("moveto")), 1);
    }
}
