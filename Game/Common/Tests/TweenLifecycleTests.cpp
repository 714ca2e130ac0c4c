// The tween component's life on the fake engine's script runner: reading its table, frame
// timing, delays and time scale, loops, conflicts between tweens of one type, callbacks.
#include <math.h>

#include "Game/Common/Tests/Support/TweenFixture.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace
{
    using namespace tween_test;
    using game_test::GameLogCapture;
    using MorvaEngine::GameObject;

    constexpr float kLifecycleEighth = 0.125f;  // frame and run times in eighths add up exactly

    Ref<System::Object> F(float value) { return Box(value); }
    Ref<System::Object> V(float x, float y, float z) { return Box(Vector3(x, y, z)); }

    // Fixture around one moving object. Move launches it and remembers it in m_Piece, and Applied
    // reads back what was written to that same object, so a test that places its own object must
    // set m_Piece before it uses Applied.
    class TweenLifecycleTest : public TweenTest
    {
    protected:
        // A move of "piece" from the origin to (1, 0, 0) with the given extra pairs.
        Ref<GameObject> Move(std::initializer_list<std::pair<const char*, Ref<System::Object>>> pairs)
        {
            // A new object for each launch, so tweens of earlier launches in a test sit on other
            // objects and cannot conflict with this one.
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            m_Piece = go;
            Tween::Table table = Pairs(pairs);
            table->set_Item(Text(Tween::kPosition), V(1, 0, 0));
            Tween::MoveTo(go, table);
            return go;
        }
        // The x positions the last piece's steps wrote (the placement left out): with the
        // linear curve each step's progress, and a 1 more for the end snap.
        std::vector<float> Applied()
        {
            std::vector<float> xs = XsWritten(m_Piece);
            if (!xs.empty())
                xs.erase(xs.begin());
            return xs;
        }
        void TearDown() override
        {
            m_Piece = nullptr;
            TweenTest::TearDown();
        }
        Ref<GameObject> m_Piece;
        float X(const Ref<GameObject>& go) { return go->get_transform()->get_position().x; }
    };

    // [SECTION] Reading the table
    TEST_F(TweenLifecycleTest, ATableWithoutOptionsReadsTheDefaults)
    {
        Ref<GameObject> go = Move({});
        Ref<Tween> tween = OnlyTween(go);
        ASSERT_NE(tween.Get(), nullptr) << "the launch adds the component and wakes it";
        EXPECT_EQ(tween->args.Get(), NewestTable().Get()) << "the component shares the registered table";
        EXPECT_TRUE(Is(tween->tweenType, Tween::kTypeMove));
        EXPECT_TRUE(Is(tween->tweenMethod, Tween::kMethodTo));
        EXPECT_EQ(quorax_test::Utf8(tween->tweenId).size(), 36u) << "a GUID as text";
        EXPECT_EQ(Cast<GameObject>(Arg(tween->args, Tween::kTarget)).Get(), go.Get());
        EXPECT_EQ(tween->duration, 1.0f);
        EXPECT_EQ(tween->delay, 0.0f);
        EXPECT_EQ(tween->easeKind, 16);
        // Loop 0 neither repeats nor reverses; Restart is 1 and Reverse 2. Space 1 is the kind
        // other than World, which is 0.
        EXPECT_EQ(tween->loopKind, 0);
        EXPECT_EQ(tween->space, 1);
        EXPECT_EQ(tween->colorProperty, 0);
        EXPECT_FALSE(tween->isLocal);
        EXPECT_FALSE(tween->useRealTime);
        EXPECT_FALSE(tween->usesPhysicsStep);
        EXPECT_EQ(tween->easeFunction.Get(), Tween::CurveOf(16).Get());
        EXPECT_EQ(tween->cachedTransform.Get(), go->get_transform().Get());
        EXPECT_NE(quorax_test::Utf8(tween->tweenId), quorax_test::Utf8(Tween::NewTweenId()));
    }

    TEST_F(TweenLifecycleTest, EnumerationsTakeTheirOwnBoxOrANameInAnyCaseElseWarnAndFallBack)
    {
        // A row's expected number is either the kind named or the fallback, and warns says which:
        // the fallbacks are 0 for loop, 16 for ease, 1 for space and 0 for the colour property,
        // the same as the defaults.
        struct Case
        {
            const char* key;
            Ref<System::Object> value;
            int32_t expected;
            bool warns;
        };
        const Case cases[] = {
            { Tween::kLoop, Text("reVERSE"), 2, false },
            { Tween::kLoop, Box(Tween::LoopKind::Restart), 1, false },
            { Tween::kLoop, F(2.0f), 0, true },  // a plain number is not the enumeration
            { Tween::kLoop, Text("again"), 0, true },
            { Tween::kEase, Text("expoin"), 17, false },
            { Tween::kEase, Box(Tween::EaseKind::QuadOut), 3, false },
            { Tween::kEase, Box<int32_t>(3), 16, true },  // normalised to a float first
            { Tween::kEase, Box(true), 16, true },
            { Tween::kSpace, Text("WORLD"), 0, false },
            { Tween::kSpace, Box(MorvaEngine::Space::World), 0, false },
            { Tween::kSpace, Text("local"), 1, true },
            { Tween::kColorProperty, Text("_tintcolor"), 2, false },
            { Tween::kColorProperty, Box(Tween::ColorProperty::_SpecColor), 1, false },
            { Tween::kColorProperty, Text("_Shade"), 0, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.key) + " " + quorax_test::Utf8(c.value->ToString()));
            GameLogCapture log;
            Ref<Tween> tween = OnlyTween(Move({ { c.key, c.value } }));
            ASSERT_NE(tween.Get(), nullptr);
            // The key decides which field to read back; whatever is not loop, ease or space is
            // taken as the colour property, so a row with a new key needs its own branch.
            const int32_t read = Is(Text(c.key), Tween::kLoop)   ? tween->loopKind
                                 : Is(Text(c.key), Tween::kEase)  ? tween->easeKind
                                 : Is(Text(c.key), Tween::kSpace) ? tween->space
                                                                  : tween->colorProperty;
            EXPECT_EQ(read, c.expected);
            int32_t warnings = 0;
            for (const std::string& m : log.Messages())
                warnings += m.find("Tween: " + std::string(c.key) + " names no") != std::string::npos;
            EXPECT_EQ(warnings, c.warns ? 1 : 0);
            Tween::Stop();
        }
    }

    TEST_F(TweenLifecycleTest, EveryEaseKindHasItsCurveNameAsText)
    {
        // The place in the list is the kind's number, so the order must follow the enumeration:
        // quadin is 2, sineinout 16, elasticinout 31. Note that bounceout, 23, comes before
        // bouncein, unlike the other families. The mixed case in a few names checks that case is
        // ignored.
        const char* names[] = { "LINEAR", "spring", "quadin", "QuadOut", "quadinout", "cubicin", "cubicout", "cubicinout",
                                "quartin", "quartout", "quartinout", "quintin", "quintout", "quintinout", "sinein", "sineout",
                                "sineinout", "expoin", "expoout", "expoinout", "circin", "circout", "circinout", "bounceout",
                                "bouncein", "bounceinout", "backin", "backout", "backinout", "elasticin", "elasticout", "elasticinout" };
        static_assert(std::size(names) == Tween::kEaseKindCount);
        for (int32_t kind = 0; kind < Tween::kEaseKindCount; ++kind)
        {
            Ref<Tween> tween = OnlyTween(Move({ { Tween::kEase, Text(names[kind]) } }));
            EXPECT_EQ(tween->easeKind, kind) << names[kind];
            EXPECT_EQ(tween->easeFunction.Get(), Tween::CurveOf(kind).Get()) << names[kind];
            Tween::Stop();
            Frames(1, kLifecycleEighth);
        }
    }

    TEST_F(TweenLifecycleTest, AWronglyTypedTimeStopsReadingAndTheTweenNeverSteps)
    {
        GameLogCapture log;
        // The text is not parsed as a number: the cast fails while the component wakes. Type is
        // read before time, and delay and ease after it, so the type is set while the delay stays
        // 0 and the curve stays null.
        Ref<GameObject> go = Move({ { Tween::kTime, Text("2") }, { Tween::kDelay, F(0.5f) }, { Tween::kUpdate, Text("stepped") } });
        Ref<Tween> tween = OnlyTween(go);
        EXPECT_TRUE(log.Contains("InvalidCastException"));
        EXPECT_TRUE(Is(tween->tweenType, Tween::kTypeMove)) << "what was read before the time stays";
        EXPECT_EQ(tween->delay, 0.0f) << "nothing after it is read";
        EXPECT_EQ(tween->easeFunction.Get(), nullptr) << "no curve is selected";
        Frames(20, kLifecycleEighth);
        EXPECT_EQ(X(go), 0.0f);
        EXPECT_EQ(tween->elapsed, 0.0f);
        EXPECT_TRUE(Sent().empty()) << "no update callback without a step";
        // The table stays registered, since a tween that never steps never reaches the end that
        // would discard it.
        EXPECT_EQ(Tween::Count(), 1);
    }

    TEST_F(TweenLifecycleTest, EaseKindsOutsideTheCurvesBindNoneAndTheTweenNeverAdvances)
    {
        GameLogCapture log;  // the applier's steps raise
        // Both numbers arrive in a box of the right enumeration, so the type check lets them
        // through and there is no fall back to 16. No curve exists for them, and without one the
        // elapsed time stays at 0.
        for (int32_t kind : { Tween::kNoEase, -1 })
        {
            SCOPED_TRACE(kind);
            Ref<GameObject> go = Move({ { Tween::kEase, Box(static_cast<Tween::EaseKind>(kind)) }, { Tween::kTime, F(0.25f) } });
            Ref<Tween> tween = OnlyTween(go);
            EXPECT_EQ(tween->easeKind, kind);
            EXPECT_EQ(tween->easeFunction.Get(), nullptr);
            Frames(8, kLifecycleEighth);
            EXPECT_EQ(tween->elapsed, 0.0f);
            EXPECT_EQ(X(go), 0.0f);
            EXPECT_EQ(Tween::Count(go), 1) << "it stays until stopped";
            Tween::Stop();
            Frames(1, kLifecycleEighth);
        }
    }

    TEST_F(TweenLifecycleTest, AComponentAddedWithoutALaunchFailsToWake)
    {
        GameLogCapture log;
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        // MoveTo and the like register a table before the component wakes and looks for it. Added
        // by hand the component finds no table and raises, yet the engine still returns it.
        Ref<Tween> stray = go->AddComponent<Tween>();
        ASSERT_NE(stray.Get(), nullptr);
        EXPECT_TRUE(log.Contains("NullReferenceException"));
        Frames(3, kLifecycleEighth);
        EXPECT_FALSE(stray->isRunning);
        EXPECT_EQ(Tween::Count(), 0);
    }

    // [SECTION] Frame timing
    TEST_F(TweenLifecycleTest, TheEndValueComesTheUpdateAfterTheStepThatReachedTheTime)
    {
        for (float frame : { 1.0f / 60.0f, 1.0f / 30.0f })
        {
            SCOPED_TRACE(frame);
            Ref<GameObject> go = Move({ { Tween::kEase, Box(Tween::EaseKind::Linear) },
                                        { Tween::kStart, Text("began") },
                                        { Tween::kUpdate, Text("stepped") },
                                        { Tween::kComplete, Text("done") } });
            // The update whose step carries elapsed to the time, by the same float sums.
            int32_t reaching = 0;
            // Neither 1/60 nor 1/30 is exact in binary, so the sum may reach 1 a step sooner or
            // later than 60 or 30; counting with the same additions gives the right number either
            // way.
            for (float elapsed = 0.0f; elapsed / 1.0f < 1.0f; elapsed += frame)
                ++reaching;
            Frames(1, frame);
            EXPECT_EQ(X(go), 0.0f) << "the first step applies the start";
            // A step applies the progress reached before it and then adds the frame time. After
            // the last of these updates the time is used up, but the position still shows the step
            // before.
            Frames(reaching - 1, frame);
            EXPECT_LT(X(go), 1.0f);
            const std::vector<std::string> before = Sent();
            EXPECT_EQ(std::count(before.begin(), before.end(), "done"), 0);
            Frames(1, frame);
            EXPECT_EQ(X(go), 1.0f) << "the exact end";
            std::vector<std::string> sent = Sent();
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front(), "began");
            EXPECT_EQ(sent.back(), "done");
            // The closing update sets the end and sends done without another stepped, so the count
            // equals the steps.
            EXPECT_EQ(std::count(sent.begin(), sent.end(), "stepped"), reaching) << "one update callback a step";
            // The table leaves the registry at once, the component at the end of the frame, so the
            // two counts drop to 0 at different moments.
            EXPECT_EQ(Tween::Count(), 0) << "discarded at its end";
            Frames(1, frame);
            EXPECT_EQ(Tween::Count(go), 0) << "and destroyed at the end of that frame";
            // The messages pile up over both frame rates; without this the second round would find
            // the first round's began and done.
            Engine().messages.clear();
        }
    }

    // Even with a time of 0 the first update applies the start and the second the end, so the
    // object is seen at its start for one frame and done comes with the second.
    TEST_F(TweenLifecycleTest, ANoTimeTweenCompletesOnItsSecondUpdate)
    {
        Ref<GameObject> go = Move({ { Tween::kTime, F(0.0f) }, { Tween::kComplete, Text("done") } });
        Frames(1, kLifecycleEighth);
        EXPECT_EQ(X(go), 0.0f);
        EXPECT_TRUE(Sent().empty());
        Frames(1, kLifecycleEighth);
        EXPECT_EQ(X(go), 1.0f);
        EXPECT_EQ(Sent(), std::vector<std::string>{ "done" });
    }

    TEST_F(TweenLifecycleTest, TimeScaleZeroFreezesGameTimeTweensAndEveryDelay)
    {
        MorvaEngine::Time::set_timeScale(0.0f);
        Ref<GameObject> scaled = Move({ { Tween::kTime, F(0.5f) } });
        Frames(10, kLifecycleEighth);
        EXPECT_EQ(X(scaled), 0.0f);
        Tween::Stop();
        Frames(1, kLifecycleEighth);

        Ref<GameObject> real = Move({ { Tween::kTime, F(0.5f) }, { Tween::kRealtime, Box(true) } });
        // Four steps of 0.125 s use up the 0.5 s, and the fifth update brings the end.
        Frames(5, kLifecycleEighth);
        EXPECT_EQ(X(real), 1.0f) << "real time goes on";
        Frames(1, kLifecycleEighth);

        // The realtime key changes the clock of the steps, not that of the delay: at time scale 0
        // neither tween gets past its wait.
        for (bool realtime : { false, true })
        {
            Ref<GameObject> waiting = Move({ { Tween::kDelay, F(0.25f) }, { Tween::kRealtime, Box(realtime) }, { Tween::kStart, Text("began") } });
            Frames(20, kLifecycleEighth);
            EXPECT_TRUE(Sent().empty()) << "the delay waits game time, realtime " << realtime;
            EXPECT_FALSE(OnlyTween(waiting)->isRunning);
            Tween::Stop();
            Frames(1, kLifecycleEighth);
        }
    }

    TEST_F(TweenLifecycleTest, RealTimeStepsCountTheTimeSpentWaiting)
    {
        Ref<GameObject> go = Move({ { Tween::kTime, F(2.0f) }, { Tween::kDelay, F(0.5f) }, { Tween::kRealtime, Box(true) } });
        Ref<Tween> tween = OnlyTween(go);
        // The wait begins at the first frame (0.125) and ends at 0.625, in the fifth frame.
        Frames(5, kLifecycleEighth);
        EXPECT_TRUE(tween->isRunning);
        EXPECT_EQ(tween->elapsed, 0.0f);
        Frames(1, kLifecycleEighth);
        // The sixth frame ends at 6 × 0.125 = 0.75 s. If just the time since the wait had counted,
        // this would be 0.125; so with realtime a long delay uses up part of the tween's time.
        EXPECT_EQ(tween->elapsed, 0.75f) << "all real time since the component woke";
    }

    TEST_F(TweenLifecycleTest, AnObjectWithARigidbodyStepsInTheFixedStep)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        // Move is not used here, as the rigidbody must be on the object before the launch reads
        // it; so m_Piece is set by hand for Applied.
        m_Piece = go;
        Engine().AddComponent(go, ClassOf<MorvaEngine::Rigidbody>());
        ScriptRunner::SetFixedDeltaTime(0.25f);
        Tween::MoveTo(go, Pairs({ { Tween::kPosition, V(1, 0, 0) }, { Tween::kEase, Box(Tween::EaseKind::Linear) } }));
        Ref<Tween> tween = OnlyTween(go);
        EXPECT_TRUE(tween->usesPhysicsStep);
        // Four frames of 0.125 s make 0.5 s, which is two fixed steps of 0.25 s. They apply the
        // progress 0 and 0.25.
        Frames(4, kLifecycleEighth);  // two fixed steps
        EXPECT_EQ(tween->elapsed, 0.5f);
        EXPECT_EQ(Applied(), (std::vector<float>{ 0.0f, 0.0f, 0.25f, 0.0f })) << "each step's place, then back for the rigidbody";
        constexpr const char* kMovePosition = "MorvaEngine.Rigidbody::INTERNAL_CALL_MovePosition(MorvaEngine.Rigidbody,MorvaEngine.Vector3&)";
        EXPECT_EQ(fake_engine::Recorder().Count(kMovePosition), 2u);
        // The body gets the second step's place, 0.25, while the transform's last write is the way
        // back to 0.
        EXPECT_EQ(fake_engine::Recorder().Last(kMovePosition)->args, "<Rigidbody>, 0.25, 0, 0");
    }

    // [SECTION] Loops
    TEST_F(TweenLifecycleTest, ARestartShowsEndThenStartAndBeginsAgainBeforeItsCompletion)
    {
        Ref<GameObject> go = Move({ { Tween::kTime, F(0.5f) },
                                    { Tween::kLoop, Box(Tween::LoopKind::Restart) },
                                    { Tween::kEase, Box(Tween::EaseKind::Linear) },
                                    { Tween::kStart, Text("began") },
                                    { Tween::kComplete, Text("done") } });
        // Four steps show 0 to 0.75. The fifth update writes 1 for the last progress, 1 again for
        // the snap and 0 for the new start: seven writes a run.
        Frames(5, kLifecycleEighth);
        EXPECT_EQ(Applied(), (std::vector<float>{ 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 0.0f }));
        // The second began goes out ahead of done, so a complete handler runs when the next
        // repetition has already begun.
        EXPECT_EQ(Sent(), (std::vector<std::string>{ "began", "began", "done" }));
        EXPECT_EQ(X(go), 0.0f);
        Frames(5, kLifecycleEighth);
        EXPECT_EQ(Applied().size(), 14u) << "the second run as the first";
        EXPECT_EQ(Applied().back(), 0.0f);
        EXPECT_EQ(Tween::Count(), 1);
    }

    TEST_F(TweenLifecycleTest, AReverseRunsBackAndForthEndingOnExactlyOneOrZero)
    {
        Move({ { Tween::kTime, F(0.5f) }, { Tween::kLoop, Text("Reverse") }, { Tween::kEase, Box(Tween::EaseKind::Linear) } });
        // Three runs of five updates: forth, back and forth again. The forth runs write six values
        // each, 0 to 0.75 and then 1 twice; the back run writes 1 twice, 0.75, 0.5, 0.25 and 0,
        // also six.
        Frames(15, kLifecycleEighth);
        // The back run's first step is at exactly 1 too, so it snaps again; 0 has no snap.
        EXPECT_EQ(Applied(), (std::vector<float>{ 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f, 0.25f,
                                                  0.5f, 0.75f, 1.0f, 1.0f }));
    }

    TEST_F(TweenLifecycleTest, TheDelayIsWaitedBeforeEveryRepetition)
    {
        Ref<GameObject> go = Move({ { Tween::kTime, F(0.25f) },
                                    { Tween::kDelay, F(0.25f) },
                                    { Tween::kLoop, Box(Tween::LoopKind::Restart) },
                                    { Tween::kEase, Box(Tween::EaseKind::Linear) },
                                    { Tween::kStart, Text("began") } });
        // Waits to 0.375 (frame 3), steps in frames 4 and 5, ends in frame 6.
        Frames(2, kLifecycleEighth);
        EXPECT_TRUE(Sent().empty());
        Frames(1, kLifecycleEighth);
        EXPECT_EQ(Sent().size(), 1u);
        // The first run ends in frame 6 at 0.75 s and the next wait of 0.25 s starts there; it
        // ends at 1.0 s in frame 8, and the second run's first step follows in frame 9.
        Frames(3, kLifecycleEighth);
        EXPECT_EQ(Applied(), (std::vector<float>{ 0.0f, 0.5f, 1.0f, 1.0f, 0.0f }));
        EXPECT_EQ(Sent().size(), 1u) << "the repetition waits first";
        Frames(1, kLifecycleEighth);
        EXPECT_EQ(Applied().size(), 5u);
        Frames(1, kLifecycleEighth);
        EXPECT_EQ(Sent().size(), 2u);
        Frames(1, kLifecycleEighth);
        EXPECT_EQ(Applied().size(), 6u);
        EXPECT_EQ(X(go), 0.0f);
    }

    TEST_F(TweenLifecycleTest, AnUnknownLoopKindLeavesAnIdleComponentWithItsTableRegistered)
    {
        Ref<GameObject> go = Move({ { Tween::kTime, F(0.25f) },
                                    { Tween::kLoop, Box(static_cast<Tween::LoopKind>(3)) },
                                    { Tween::kEase, Box(Tween::EaseKind::Linear) },
                                    { Tween::kComplete, Text("done") } });
        // A boxed 3 passes as the enumeration but is neither a plain end, a restart nor a reverse.
        // The run finishes and sends done in frame 3, after which nothing discards the tween or
        // starts it again.
        Frames(8, kLifecycleEighth);
        EXPECT_EQ(X(go), 1.0f);
        EXPECT_EQ(Sent(), std::vector<std::string>{ "done" });
        Ref<Tween> tween = OnlyTween(go);
        ASSERT_NE(tween.Get(), nullptr);
        EXPECT_FALSE(tween->isRunning);
        EXPECT_EQ(Tween::Count(), 1);
        EXPECT_EQ(Applied(), (std::vector<float>{ 0.0f, 0.5f, 1.0f, 1.0f })) << "two steps and the end, nothing after";
    }

    // [SECTION] A second tween of one type
    TEST_F(TweenLifecycleTest, ADifferentMoveReplacesTheRunningOne)
    {
        Ref<GameObject> go = Move({ { Tween::kTime, F(1.0f) } });
        Frames(2, kLifecycleEighth);
        Ref<Tween> first = OnlyTween(go);
        // Another target makes this a different request of the same type and method, and the newer
        // one wins.
        Tween::MoveToPosition(go, Vector3(0, 2, 0), 1.0f);
        Frames(1, kLifecycleEighth);
        EXPECT_EQ(Tween::Count(), 1);
        Ref<Array<Ref<Tween>>> tweens = TweensOf(go);
        ASSERT_EQ(tweens->get_Length(), 1);
        EXPECT_NE(tweens->at(0).Get(), first.Get()) << "the first was discarded";
    }

    TEST_F(TweenLifecycleTest, TheSameRequestEveryFrameIsDiscardedAndTheFirstKeepsItsProgress)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::MoveToPosition(go, Vector3(1, 0, 0), 0.5f);
        Ref<Tween> first = OnlyTween(go);
        // Each identical request goes out between frames and must be gone after the next, without
        // touching the progress: 0.25 a frame, as 0.125 s of 0.5 s. A request that replaced the
        // first would start over and the object would never get there.
        for (int32_t frame = 1; frame <= 4; ++frame)
        {
            Frames(1, kLifecycleEighth);
            EXPECT_EQ(first->progress, 0.25f * (float)frame) << frame;
            Tween::MoveToPosition(go, Vector3(1, 0, 0), 0.5f);
        }
        Frames(1, kLifecycleEighth);
        EXPECT_EQ(X(go), 1.0f) << "the first ends on time, at its end";
        EXPECT_EQ(Tween::Count(), 0) << "every request was discarded";
        Frames(1, kLifecycleEighth);
        EXPECT_EQ(X(go), 1.0f);
        EXPECT_EQ(Tween::Count(go), 0);
    }

    TEST_F(TweenLifecycleTest, OtherMethodsAndTweensBehindAValueTweenRunBeside)
    {
        Ref<GameObject> go = Move({});
        // By and to are different methods of the same type, and a conflict needs both to agree.
        Tween::MoveBy(go, Vector3(0, 1, 0), 1.0f);
        Frames(2, kLifecycleEighth);
        EXPECT_EQ(Tween::Count(go), 2) << "a move by beside a move to";
        Tween::Stop();
        Frames(1, kLifecycleEighth);

        Ref<GameObject> valued = Placed("valued", Vector3(0, 0, 0));
        Tween::ValueTo(valued, Pairs({ { Tween::kFrom, F(0) }, { Tween::kTo, F(1) }, { Tween::kUpdate, Text("v") } }));
        Tween::MoveToPosition(valued, Vector3(1, 0, 0), 1.0f);
        Frames(1, kLifecycleEighth);
        // This would replace the move to (1, 0, 0) if the check reached it. The value tween was
        // added first and the check ends there, so all three stay.
        Tween::MoveToPosition(valued, Vector3(2, 0, 0), 1.0f);
        Frames(2, kLifecycleEighth);
        EXPECT_EQ(Tween::Count(valued), 3) << "the check stops at the value tween";
        EXPECT_EQ(Tween::Count(), 3);
    }

    // [SECTION] Callbacks
    TEST_F(TweenLifecycleTest, CallbacksGoToTheirReceiversWithTheirArgumentsReceiverOptional)
    {
        Ref<GameObject> other = Engine().CreateGameObject("listener");
        Ref<System::Object> argument = Text("payload");
        Move({ { Tween::kTime, F(0.25f) }, { Tween::kComplete, Text("done") }, { Tween::kCompleteTarget, other }, { Tween::kCompleteArgument, argument },
               { Tween::kStart, Text("began") } });
        // A 0.25 s tween takes two steps and an end, so three frames bring both messages: began to
        // the object itself, without a target or argument of its own, then done to the listener
        // with the argument.
        Frames(3, kLifecycleEighth);
        const std::vector<fake_engine::MessageCall>& messages = Engine().messages;
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].target, "piece");
        EXPECT_TRUE(messages[0].valueIsNull);
        EXPECT_EQ(messages[1].method, "done");
        EXPECT_EQ(messages[1].target, "listener");
        EXPECT_EQ(QuoraxGCHandleGetTarget(messages[1].value), argument.GetObject());
        for (const fake_engine::MessageCall& m : messages)
            EXPECT_EQ(m.options, static_cast<int32_t>(MorvaEngine::SendMessageOptions::ReceiverOptional));
    }

    TEST_F(TweenLifecycleTest, AValueTweenDeliversItsLastValueToo)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Tween::ValueTo(go, Pairs({ { Tween::kFrom, F(0) }, { Tween::kTo, F(10) }, { Tween::kUpdate, Text("v") }, { Tween::kTime, F(0.25f) },
                                   { Tween::kEase, Box(Tween::EaseKind::Linear) } }));
        Frames(3, kLifecycleEighth);
        const std::vector<fake_engine::MessageCall>& messages = Engine().messages;
        ASSERT_EQ(messages.size(), 3u) << "two steps and the end";
        // The linear steps deliver 0 and 0.125 / 0.25 × 10 = 5, and the end delivers 10. The
        // message holds a handle to the boxed float, which has to be resolved before it can be
        // unboxed.
        EXPECT_EQ(Unbox<float>(Ref<System::Object>::FromObject(QuoraxGCHandleGetTarget(messages[1].value))), 5.0f);
        EXPECT_EQ(Unbox<float>(Ref<System::Object>::FromObject(QuoraxGCHandleGetTarget(messages[2].value))), 10.0f);
    }

    TEST_F(TweenLifecycleTest, ChildCopiesSendNoCallbacks)
    {
        Move({ { Tween::kTime, F(0.25f) }, { Tween::kChildCopy, Box(true) }, { Tween::kStart, Text("began") }, { Tween::kUpdate, Text("stepped") },
               { Tween::kComplete, Text("done") } });
        Frames(4, kLifecycleEighth);
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(Tween::Count(), 0) << "it still ran and ended";
    }

    TEST_F(TweenLifecycleTest, ACallbackThatIsNoTextDestroysTheComponentButLeavesItsTable)
    {
        GameLogCapture log;
        Ref<GameObject> go = Move({ { Tween::kStart, F(5.0f) } });
        Frames(1, kLifecycleEighth);
        EXPECT_TRUE(log.Contains(std::string(Tween::kCallbackNotTextError) + Tween::kStart));
        EXPECT_TRUE(Sent().empty());
        // Count(go) looks at the components on the object and Count() at the registered tables,
        // which is why the two can differ here.
        EXPECT_EQ(Tween::Count(go), 0) << "destroyed at the end of the frame";
        EXPECT_EQ(Tween::Count(), 1) << "without a discard the table stays";
    }
}
