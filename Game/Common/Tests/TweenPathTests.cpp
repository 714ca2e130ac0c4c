// Paths: the path move's prepared nodes (lead-in, end control nodes, closed paths), its
// spline and duration; the spline itself, its length, points on it and placing on it; the
// path move's steps at the ends and looking ahead; the line and path drawing modes.
#include "Game/Common/Tests/Support/TweenFixture.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace
{
    using namespace tween_test;
    using game_test::GameLogCapture;
    using game_test::Raises;
    using MorvaEngine::Color;
    using MorvaEngine::GameObject;
    using fake_engine::Recorder;

    // An eighth of a second is exact in binary, so adding frames gathers no rounding error: four
    // of them make exactly the 0.5 s used below.
    constexpr float kPathStep = 0.125f;
    // Both names are keys into the recorder and must match the recorded call text exactly. A
    // misspelt one would count as zero calls and let the checks for no drawing pass by themselves.
    constexpr const char* kDrawLine = "MorvaEngine.Gizmos::INTERNAL_CALL_DrawLine(MorvaEngine.Vector3&,MorvaEngine.Vector3&)";
    constexpr const char* kGizmoColor = "MorvaEngine.Gizmos::INTERNAL_set_color(MorvaEngine.Color&)";

    // Builds the managed array that the path functions take, in the order given. An empty list
    // gives an array of length zero, not a null reference; the tests for a null path use
    // Tween::Points() or nullptr instead.
    Tween::Points Points(std::initializer_list<Vector3> points)
    {
        Tween::Points array = Array<Vector3>::New((int32_t)points.size());
        int32_t i = 0;
        for (const Vector3& p : points)
            array->at(i++) = p;
        return array;
    }

    std::vector<Vector3> Elements(const Tween::Points& points)
    {
        std::vector<Vector3> out;
        for (int32_t i = 0; i < points->get_Length(); ++i)
            out.push_back(points->at(i));
        return out;
    }

    ::testing::AssertionResult SamePoints(const Tween::Points& actual, std::initializer_list<Vector3> expected)
    {
        const std::vector<Vector3> got = Elements(actual);
        const std::vector<Vector3> want(expected);
        // The length is compared first, so the loop, which runs only while everything still
        // matches, never reads past the end of the expected list. The tolerance is 1e-5.
        bool same = got.size() == want.size();
        for (size_t i = 0; same && i < got.size(); ++i)
            same = Near(got[i], want[i], 1e-5f);
        if (same)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        // Lists every actual point, so a failure shows the whole node array and not just the first
        // difference.
        for (const Vector3& p : got)
            failure << "(" << p.x << ", " << p.y << ", " << p.z << ") ";
        return failure;
    }

    class TweenPathTest : public TweenTest
    {
    protected:
        // Launches a move along the path and runs one frame, so the returned tween has already
        // prepared its nodes and made its first step. The path may be an array of points, an array
        // of transforms or, to provoke a failure, anything else.
        Ref<Tween> PathMove(const Ref<GameObject>& go, const Ref<System::Object>& path, std::initializer_list<std::pair<const char*, Ref<System::Object>>> extra = {})
        {
            Tween::Table table = Pairs(extra);
            // Set after the extra pairs, so this path wins over one given among them.
            table->set_Item(Text(Tween::kPath), path);
            Tween::MoveTo(go, table);
            Frames(1, kPathStep);
            return OnlyTween(go);
        }
        // Places one object per position and returns their transforms in the same order, so a test
        // can move a marker later and see whether the path follows it.
        Ref<Array<Ref<MorvaEngine::Transform>>> Markers(std::initializer_list<Vector3> positions)
        {
            Ref<Array<Ref<MorvaEngine::Transform>>> markers = Array<Ref<MorvaEngine::Transform>>::New((int32_t)positions.size());
            int32_t i = 0;
            for (const Vector3& p : positions)
            {
                const std::string name = "marker" + std::to_string(i);
                markers->at(i++) = Placed(name.c_str(), p)->get_transform();
            }
            return markers;
        }
        static Vector3 At(const Ref<GameObject>& go) { return go->get_transform()->get_position(); }
    };

    // [SECTION] Path move preparation
    TEST_F(TweenPathTest, ThePreparedNodesLeadInFromTheObjectAndReflectTheEnds)
    {
        // The end control nodes are worked out from these points. An open end is mirrored: 2a - b
        // = (-10, 0, 0) before a, and 2b - a = (20, 0, 0) after b. When the first and last node
        // coincide, the ends borrow across the joint instead: the last but one node goes in front
        // and the second goes behind.
        const Vector3 a(0, 0, 0), b(10, 0, 0), c(10, 10, 0);
        struct Case
        {
            const char* name;
            Vector3 standing;
            // An initializer_list does not own its elements. Their arrays live as long as the
            // table because it is brace-initialized in place; a Case built elsewhere and copied in
            // would be left pointing at dead storage.
            std::initializer_list<Vector3> path;
            Ref<System::Object> leadIn;  // null: no leadin key
            std::initializer_list<Vector3> nodes;
        };
        // Standing at (0, 5, 0) puts that place in front of the path, so the control node mirrors
        // a about it: 2 * 5 - 0 gives (0, 10, 0). In the last case the path a, c, b is open by
        // itself, but leading in from b makes it b, a, c, b, which counts as closed.
        const Case cases[] = {
            { "on the first point", a, { a, b }, nullptr, { Vector3(-10, 0, 0), a, b, Vector3(20, 0, 0) } },
            { "off it", Vector3(0, 5, 0), { a, b }, nullptr, { Vector3(0, 10, 0), Vector3(0, 5, 0), a, b, Vector3(20, 0, 0) } },
            { "off it, leadin false", Vector3(0, 5, 0), { a, b }, Box(false), { Vector3(-10, 0, 0), a, b, Vector3(20, 0, 0) } },
            { "off it, leadin true", Vector3(0, 5, 0), { a, b }, Box(true), { Vector3(0, 10, 0), Vector3(0, 5, 0), a, b, Vector3(20, 0, 0) } },
            { "closed", a, { a, b, c, a }, nullptr, { c, a, b, c, a, b } },
            { "closed by the lead-in", b, { a, c, b }, nullptr, { c, b, a, c, b, a } },
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.name);
            Ref<GameObject> go = Placed("piece", k.standing);
            // Leaving the key out and passing false are different cases: without the key the
            // lead-in still happens when the object stands off the first point.
            Ref<Tween> tween = k.leadIn.Get() != nullptr ? PathMove(go, Points(k.path), { { Tween::kLeadIn, k.leadIn } }) : PathMove(go, Points(k.path));
            ASSERT_NE(tween.Get(), nullptr);
            EXPECT_TRUE(SamePoints(tween->vectorSlots, k.nodes));
            EXPECT_TRUE(SamePoints(tween->pathSpline->controlPoints, k.nodes));
            EXPECT_NE(tween->pathSpline->controlPoints.Get(), tween->vectorSlots.Get()) << "the spline keeps its own copy";
            // Slot 0 holds the control node, so slot 1 is the first place the object really
            // visits.
            EXPECT_TRUE(Near(At(go), tween->vectorSlots->at(1))) << "the first step stands on the first node";
            // Ends this case's tween and lets a frame pass before the next case launches its own.
            Tween::Stop();
            Frames(1, kPathStep);
        }
    }

    TEST_F(TweenPathTest, ALocalPathLeadsInFromTheParentRelativePlace)
    {
        Ref<GameObject> go = Placed("piece", Vector3(50, 50, 50));
        go->get_transform()->set_localPosition(Vector3(0, 5, 0));
        Ref<Tween> tween = PathMove(go, Points({ Vector3(0, 0, 0), Vector3(10, 0, 0) }), { { Tween::kIsLocal, Box(true) } });
        // The lead-in node is the local position (0, 5, 0), and the control node before it is its
        // mirror, (0, 10, 0).
        EXPECT_TRUE(SamePoints(tween->vectorSlots, { Vector3(0, 10, 0), Vector3(0, 5, 0), Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(20, 0, 0) }));
        EXPECT_TRUE(Near(go->get_transform()->get_localPosition(), Vector3(0, 5, 0))) << "placed parent-relative";
    }

    TEST_F(TweenPathTest, WithASpeedThePathLastsItsMeasuredLengthControlNodesIncluded)
    {
        // Equally spaced nodes on a line: the spline is the straight line from one end control
        // node to the other, 15 long.
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Ref<Tween> tween = PathMove(go, Points({ Vector3(0, 0, 0), Vector3(3, 4, 0) }), { { Tween::kSpeed, Box(2.5f) } });
        // The nodes run from (-3, -4, 0) to (6, 8, 0), three steps of 5, so 15 / 2.5 = 6 seconds.
        // The two given points alone would give only 2 seconds.
        EXPECT_NEAR(tween->duration, 6.0f, 1e-3f);
    }

    TEST_F(TweenPathTest, TransformsMovedAfterTheStartLeaveThePath)
    {
        Ref<Array<Ref<MorvaEngine::Transform>>> markers = Markers({ Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(8, 0, 0) });
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Ref<Tween> tween = PathMove(go, markers, { { Tween::kTime, Box(0.5f) } });
        // PathMove has already run the starting frame, so the positions have been read by now. Had
        // the tween kept reading the transforms, the object would be drawn up to y = 100.
        for (int32_t i = 0; i < markers->get_Length(); ++i)
            markers->at(i)->set_position(Vector3(0, 100, 0));
        EXPECT_TRUE(SamePoints(tween->pathSpline->controlPoints, { Vector3(-4, 0, 0), Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(8, 0, 0), Vector3(12, 0, 0) }));
        // Six more frames make 0.75 s, well past the 0.5 s the move lasts, so it has finished.
        Frames(6, kPathStep);
        EXPECT_TRUE(Near(At(go), Vector3(8, 0, 0))) << "ends where the last marker was";
    }

    TEST_F(TweenPathTest, APathOfFewerThanTwoPointsIsTooShortAndDiscarded)
    {
        // The same error is expected for both kinds of array and for a key that is present but
        // holds null.
        const std::pair<const char*, Ref<System::Object>> paths[] = {
            { "one point", Points({ Vector3(1, 1, 1) }) },
            { "no points", Points({}) },
            { "none", nullptr },
            { "one transform", Markers({ Vector3(1, 1, 1) }) },
        };
        for (const auto& [name, path] : paths)
        {
            SCOPED_TRACE(name);
            GameLogCapture log;
            Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
            // Launched as it stands: the entry points leave a path as it is too.
            Tween::Launch(go, Pairs({ { Tween::kType, Text("move") }, { Tween::kMethod, Text("to") }, { Tween::kPath, path } }));
            Frames(1, kPathStep);
            EXPECT_EQ(OnlyTween(go).Get(), nullptr) << "discarded: gone at the frame's end";
            EXPECT_EQ(Occurrences(log, Tween::kPathTooShortError), 1);
            EXPECT_EQ(Tween::Count(), 0);
            EXPECT_EQ(log.Messages().size(), 1u) << "nothing raised";
        }

        // A path of the wrong type takes another way out: the cast raises during the start, the
        // error is logged, and the table stays counted, whereas a path that is too short is
        // discarded together with its table.
        GameLogCapture log;
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        PathMove(go, Text("a path"));
        EXPECT_TRUE(log.Contains("InvalidCastException"));
        EXPECT_EQ(Tween::Count(), 1) << "an abandoned start keeps its table";
    }

    // [SECTION] The path move's steps
    TEST_F(TweenPathTest, APathMoveClampsAnOvershootingCurveToTheEnds)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        Ref<Tween> tween = PathMove(go, Points({ Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 10, 0) }));
        // The curve and the progress are set by hand and the step is called directly, so the
        // result does not depend on frame timing.
        tween->easeFunction = Tween::CurveOf(static_cast<int32_t>(Tween::EaseKind::BackIn));
        tween->progress = 0.1f;
        // Guards the test itself: unless the curve really dips below 0 here, and rises above 1
        // further down, the clamping would not be exercised.
        ASSERT_LT(tween->easeFunction->Invoke(0, 1, tween->progress), 0.0f);
        tween->ApplyPathMove();
        EXPECT_TRUE(Near(At(go), Vector3(0, 0, 0)));
        tween->easeFunction = Tween::CurveOf(static_cast<int32_t>(Tween::EaseKind::BackOut));
        tween->progress = 0.9f;
        ASSERT_GT(tween->easeFunction->Invoke(0, 1, tween->progress), 1.0f);
        tween->ApplyPathMove();
        EXPECT_TRUE(Near(At(go), Vector3(10, 10, 0)));
    }

    TEST_F(TweenPathTest, FacingTheMotionLooksAheadAndPastTheEndAtTheLastPoint)
    {
        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        // The linear ease keeps the fraction along the path equal to the progress, so the
        // look-ahead can be worked out by plain addition.
        Ref<Tween> tween = PathMove(go, Points({ Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 10, 0) }),
                                    { { Tween::kFaceMotion, Box(true) }, { Tween::kEase, Box(Tween::EaseKind::Linear) } });
        tween->progress = 0.25f;
        tween->ApplyPathMove();
        // The step writes the point to look at back into the arguments, so it is read after the
        // call. At progress 0.25 it lies at 0.25 + 0.05 = 0.3. The object stands on the first
        // point, so no lead-in is added and the bare three points give the same curve.
        EXPECT_TRUE(Near(Unbox<Vector3>(Arg(tween->args, Tween::kLookAt)), Tween::PathPoint(Points({ Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 10, 0) }), 0.3f)))
            << "the default look-ahead is 0.05 of the run";
        tween->args->set_Item(Text(Tween::kAheadFraction), Box(0.2f));
        // 0.9 + 0.2 = 1.1 passes the end, and the look-ahead point is held at the last point
        // instead of running on along the curve.
        tween->progress = 0.9f;
        tween->ApplyPathMove();
        EXPECT_TRUE(Near(Unbox<Vector3>(Arg(tween->args, Tween::kLookAt)), Vector3(10, 10, 0)));

        // Unboxing does not convert between number types, so a boxed double raises even though its
        // value would fit.
        tween->args->set_Item(Text(Tween::kAheadFraction), Box<double>(0.2));
        EXPECT_TRUE(Raises<System::InvalidCastException>([&] { tween->ApplyPathMove(); })) << "exactly a float";
    }

    // [SECTION] The spline
    TEST_F(TweenPathTest, TwoPointsMakeTheStraightSegment)
    {
        const Vector3 p0(1, 2, 3), p1(4, 6, 3);
        // The step from p0 to p1 is (3, 4, 0); it is taken once backwards from p0 and once
        // forwards from p1.
        EXPECT_TRUE(SamePoints(Tween::ExtendPathPoints(Points({ p0, p1 })), { Vector3(-2, -2, 3), p0, p1, Vector3(7, 10, 3) }));
        for (float t : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
            EXPECT_TRUE(Near(Tween::PathPoint(Points({ p0, p1 }), t), p0 + (p1 - p0) * t)) << t;
        EXPECT_NEAR(Tween::MeasurePath(Points({ Vector3(0, 0, 0), Vector3(3, 4, 0) })), 5.0f, 1e-5f);
    }

    TEST_F(TweenPathTest, ThreePointsMakeACurveThroughThemAndOnPastTheEnd)
    {
        Tween::Points path = Points({ Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 10, 0) });
        // Three points make two segments, so 0.25 is the middle of the first, where the four nodes
        // weigh -1/16, 9/16, 9/16, -1/16: x = 0.625 + 0 + 5.625 - 0.625 = 5.625 and y = -10/16 =
        // -0.625. Fraction 1.1 is 2.2 segments; the index stays on the last one, which is
        // evaluated at 1.2.
        const std::pair<float, Vector3> samples[] = {
            { 0.0f, Vector3(0, 0, 0) },          { 0.25f, Vector3(5.625f, -0.625f, 0) }, { 0.5f, Vector3(10, 0, 0) },
            { 1.0f, Vector3(10, 10, 0) },        { 1.1f, Vector3(10.24f, 11.76f, 0) },   // the last segment's cubic continued
        };
        for (const auto& [fraction, point] : samples)
            EXPECT_TRUE(Near(Tween::PathPoint(path, fraction), point)) << fraction;
        EXPECT_NEAR(Tween::MeasurePath(path), 20.4279f, 1e-3f);
        EXPECT_TRUE(SamePoints(path, { Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 10, 0) })) << "the path is left as it was";
    }

    TEST_F(TweenPathTest, AClosedPathContinuesAcrossItsJoint)
    {
        const Vector3 a(0, 0, 0), b(10, 0, 0), c(10, 10, 0);
        Tween::Points path = Points({ a, b, c, a });
        // The result holds two nodes more than the path, and the shared point a stays in it twice,
        // as first and last.
        EXPECT_TRUE(SamePoints(Tween::ExtendPathPoints(path), { c, a, b, c, a, b }));
        EXPECT_TRUE(SamePoints(path, { a, b, c, a }));
    }

    TEST_F(TweenPathTest, TransformPathsAreReadAtTheCall)
    {
        Ref<Array<Ref<MorvaEngine::Transform>>> markers = Markers({ Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 10, 0) });
        EXPECT_TRUE(Near(Tween::PathPoint(markers, 0.25f), Vector3(5.625f, -0.625f, 0)));
        EXPECT_NEAR(Tween::MeasurePath(markers), 20.4279f, 1e-3f);
        // The markers now stand evenly on one line, at 0, 10 and 20, so the curve becomes straight
        // and the new length shows that the positions were read again.
        markers->at(2)->set_position(Vector3(20, 0, 0));
        EXPECT_NEAR(Tween::MeasurePath(markers), 20.0f, 1e-3f);

        Ref<GameObject> go = Placed("piece", Vector3(0, 0, 0));
        // The calls here go through both kinds of target, object and transform, with both kinds of
        // path.
        Tween::PlaceOnPath(go, markers, 0.5f);
        EXPECT_TRUE(Near(At(go), Vector3(10, 0, 0)));
        Tween::PlaceOnPath(go->get_transform(), Points({ Vector3(0, 0, 0), Vector3(0, 8, 0) }), 0.25f);
        EXPECT_TRUE(Near(At(go), Vector3(0, 2, 0)));
        // One straight segment of 8 continued to 1.5 gives 12. Only the path move's own step
        // clamps; placing by hand does not.
        Tween::PlaceOnPath(go, Points({ Vector3(0, 0, 0), Vector3(0, 8, 0) }), 1.5f);
        EXPECT_TRUE(Near(At(go), Vector3(0, 12, 0))) << "no clamping";
        Tween::PlaceOnPath(go->get_transform(), markers, 0.0f);
        EXPECT_TRUE(Near(At(go), Vector3(0, 0, 0)));
    }

    TEST_F(TweenPathTest, PathsTooShortOrFractionsBeforeTheStartRaise)
    {
        Tween::Points path = Points({ Vector3(0, 0, 0), Vector3(10, 0, 0) });
        // The two ends behave differently: past the end the last segment is continued, but before
        // the start there is no segment to fall back on and the index is out of range.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { Tween::PathPoint(path, -0.6f); }));
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { Tween::ExtendPathPoints(Points({})); }));
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { Tween::PathPoint(Points({ Vector3(1, 1, 1) }), 0.5f); }));
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { Tween::MeasurePath(Points({ Vector3(1, 1, 1) })); }));
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { Tween::MeasurePath(Tween::Points()); }));
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { New<Tween::PathSpline>(Tween::Points()); }));
        // A new array of references starts out filled with null, so reading the first marker's
        // position raises.
        Ref<Array<Ref<MorvaEngine::Transform>>> gap = Array<Ref<MorvaEngine::Transform>>::New(2);
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { Tween::PathPoint(gap, 0.5f); }));
        // A fraction that is not a number starts at the first segment.
        EXPECT_FALSE(Raises<System::Exception>([&] { Tween::PathPoint(path, NAN); }));
    }

    TEST_F(TweenPathTest, ASplineKeepsItsOwnCopyOfThePoints)
    {
        Tween::Points points = Tween::ExtendPathPoints(Points({ Vector3(0, 0, 0), Vector3(10, 0, 0) }));
        Ref<Tween::PathSpline> spline = New<Tween::PathSpline>(points);
        // Slot 1 is the path's first real point, since slot 0 is the control node. With a shared
        // array, fraction 0 would return (50, 50, 50).
        points->at(1) = Vector3(50, 50, 50);
        EXPECT_TRUE(Near(spline->Interpolate(0.0f), Vector3(0, 0, 0)));
        EXPECT_TRUE(Near(spline->Interpolate(0.5f), Vector3(5, 0, 0)));
    }

    // [SECTION] Drawing
    TEST_F(TweenPathTest, TheErrorModeLogsOneErrorPerSegment)
    {
        struct Case
        {
            const char* name;
            // A plain function pointer is enough because the lambdas in the table capture nothing;
            // one with a capture would not convert.
            void (*draw)();
            const char* message;
            int32_t errors;
        };
        // A line of n points has n - 1 segments. A path is drawn with 20 samples for each given
        // point, hence 40 for two and 60 for three. The gizmo modes and an unknown mode name must
        // log nothing.
        const Case cases[] = {
            { "line of two", [] { Tween::TraceLineErrorMode(Points({ Vector3(0, 0, 0), Vector3(1, 0, 0) })); }, Tween::kLineModeError, 1 },
            { "line of three", [] { Tween::TraceLineErrorMode(Points({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) }), Color(1, 0, 0, 1)); },
              Tween::kLineModeError, 2 },
            { "line of one", [] { Tween::TraceLineErrorMode(Points({ Vector3(0, 0, 0) })); }, Tween::kLineModeError, 0 },
            { "path of two", [] { Tween::TracePathErrorMode(Points({ Vector3(0, 0, 0), Vector3(1, 0, 0) })); }, Tween::kPathModeError, 40 },
            { "path of three", [] { Tween::TracePathErrorMode(Points({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) })); },
              Tween::kPathModeError, 60 },
            { "gizmo line", [] { Tween::TraceLineGizmo(Points({ Vector3(0, 0, 0), Vector3(1, 0, 0) })); }, Tween::kLineModeError, 0 },
            { "gizmo path", [] { Tween::TracePath(Points({ Vector3(0, 0, 0), Vector3(1, 0, 0) })); }, Tween::kPathModeError, 0 },
            { "other mode", [] { Tween::DrawCurve(Points({ Vector3(0, 0, 0), Vector3(1, 0, 0) }), Color(1, 1, 1, 1), Text("lines")); },
              Tween::kPathModeError, 0 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            GameLogCapture log;
            c.draw();
            EXPECT_EQ(Occurrences(log, c.message), c.errors);
            // The total is compared as well, so an error with some other text would also fail the
            // case.
            EXPECT_EQ((int32_t)log.Messages().size(), c.errors) << "nothing else";
        }

        GameLogCapture log;
        // The transform overloads must give the same counts as three points do: 2 for the line and
        // 60 for the path.
        Ref<Array<Ref<MorvaEngine::Transform>>> markers = Markers({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0) });
        Tween::TraceLineErrorMode(markers);
        Tween::TracePathErrorMode(markers, Color(0, 1, 0, 1));
        EXPECT_EQ(Occurrences(log, Tween::kLineModeError), 2);
        EXPECT_EQ(Occurrences(log, Tween::kPathModeError), 60);
    }

    TEST_F(TweenPathTest, TheGizmoModeDrawsTheSegmentsAndAnEmptyArrayNothing)
    {
        // An empty array returns before anything is drawn, unlike a single point, which is tried
        // at the end of this test.
        Tween::TraceLine(Points({}));
        Tween::TracePath(Points({}), Color(1, 0, 0, 1));
        Tween::TraceLineGizmo(Array<Ref<MorvaEngine::Transform>>::New(0));
        EXPECT_EQ(Recorder().Count(kGizmoColor), 0u) << "not even the colour";
        EXPECT_EQ(Recorder().Count(kDrawLine), 0u);

        Tween::TraceLine(Points({ Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 5, 0) }));
        EXPECT_EQ(Recorder().Count(kGizmoColor), 1u);
        // The recorder is not cleared between the calls in this test, so the counts below are
        // running totals.
        const std::vector<fake_engine::RecordedCall> lines = Recorder().Of(kDrawLine);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].args, "0, 0, 0, 10, 0, 0");
        EXPECT_EQ(lines[1].args, "10, 0, 0, 10, 5, 0");

        Tween::TracePathGizmo(Points({ Vector3(0, 0, 0), Vector3(20, 0, 0) }));
        const std::vector<fake_engine::RecordedCall> curve = Recorder().Of(kDrawLine);
        // The 2 lines from before plus 2 * 20 samples make 42, so the curve's own first line is at
        // index 2. A length of 20 over 40 samples puts them 0.5 apart.
        ASSERT_EQ(curve.size(), 42u);
        EXPECT_EQ(curve[2].args, "0.5, 0, 0, 0, 0, 0") << "from each sample back to the one before";
        EXPECT_EQ(curve.back().args, "20, 0, 0, 19.5, 0, 0");

        Tween::DrawPolyline(Points({ Vector3(0, 0, 0) }), Color(1, 1, 1, 1), Text(Tween::kGizmoLines));
        // One colour call each from TraceLine, TracePathGizmo and this DrawPolyline; the empty
        // arrays added none.
        EXPECT_EQ(Recorder().Count(kGizmoColor), 3u) << "a single point still sets the colour";
        // A line of one point merely has no segments, but a path needs a second point to work out
        // its end control nodes, so it raises.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { Tween::TracePath(Points({ Vector3(0, 0, 0) })); }));
    }
}
