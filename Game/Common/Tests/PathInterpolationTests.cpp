// Path sequences over value and reference nodes (Catmull-Rom open and closed, eased Bézier),
// their enumeration rules (first enumerator, fresh ones, Reset, Dispose, collections between
// steps), their errors, and the two per-step evaluations of the easing utility.
#include "Game/Tests/GameTestSupport.h"

#include <cmath>
#include <vector>

#include "Game/Common/EaseFunctions.h"
#include "Game/Common/PathInterpolation.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace path_interpolation_tests
{

using namespace game_test;
using game::EaseFunction;
using game::EaseFunctions;
using game::PathInterpolation;
using MorvaEngine::Vector3;

namespace path_test
{
    // A reference node: a position that can move between steps.
    class Waypoint final : public System::Object
    {
        QUORAX_CLASS(Waypoint, "", "Waypoint", System::Object)

    public:
        // The list stores a reference to this object, so changing position later also changes what
        // an enumeration reads from the node.
        explicit Waypoint(Vector3 p) : position(p) {}
        Vector3 position;
    };

    // The cursor holds a source and the source creates cursors, so one name has to be declared
    // ahead. The cursor's bodies follow once both types are complete.
    class StepSource;

    class StepCursor final : public System::Object
    {
        QUORAX_CLASS(StepCursor, "", "StepCursor", System::Object, System::Collections::Generic::IEnumerator<float>)

    public:
        // Index -1 stands before the first value, so MoveNext has to be called before get_Current.
        explicit StepCursor(Ref<StepSource> source) : source(source) { index = -1; }
        inline bool MoveNext();
        inline float get_Current();
        void Reset() {}
        inline void Dispose();

        Ref<StepSource> source;
        int32_t index;
    };

    // Parameter values whose enumerators count how often they are disposed.
    class StepSource final : public System::Object
    {
        QUORAX_CLASS(StepSource, "", "StepSource", System::Object, System::Collections::Generic::IEnumerable<float>)

    public:
        explicit StepSource(Ref<Array<float>> values) : values(values) {}
        // Each call makes a new cursor at the start, but the cursors share this source, so
        // disposed adds up over its enumerations.
        Ref<System::Collections::Generic::IEnumerator<float>> GetEnumerator() { return New<StepCursor>(Ref<StepSource>(this)); }

        Ref<Array<float>> values;
        int32_t disposed;
    };

    // Advances first and tests afterwards: with two values the index goes 0, 1, 2 and the answers
    // are true, true, false. Further calls keep answering false.
    bool StepCursor::MoveNext() { return ++index < source->values->get_Length(); }
    float StepCursor::get_Current() { return source->values->at(index); }
    // There is no guard against repeated calls, so a sequence that disposes its cursor twice shows
    // up as a count of 2.
    void StepCursor::Dispose() { ++source->disposed; }
}

namespace
{
    using path_test::StepSource;
    using path_test::Waypoint;
    using Path = Ref<System::Collections::Generic::IEnumerable<Vector3>>;
    using Positions = std::vector<Vector3>;
    using System::Collections::ArrayList;

    // Tests loop over both kinds because value nodes are unboxed and reference nodes are cast,
    // through separate template instantiations.
    constexpr bool kReferenceNodes[] = { false, true };

    // Exact comparison, for points that must land on a node or repeat the same arithmetic;
    // computed in-between points use Near.
    bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    bool Near(Vector3 a, Vector3 b, double tolerance = 1e-5)
    {
        return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
    }
    std::string Text(Vector3 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")"; }

    // The Catmull-Rom point at t, worked out apart from the code under test.
    Vector3 CatmullRomAt(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, double t)
    {
        // The four weights add up to 1. At t = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625;
        // at t = 0 just w1 remains and at t = 1 just w2, which is why the curve meets p1 and p2.
        const double w0 = -0.5 * t * t * t + t * t - 0.5 * t;
        const double w1 = 1.5 * t * t * t - 2.5 * t * t + 1.0;
        const double w2 = -1.5 * t * t * t + 2.0 * t * t + 0.5 * t;
        const double w3 = 0.5 * t * t * t - 0.5 * t * t;
        // The sums stay in double until this cast, so the last bits may differ from a float
        // calculation and callers compare with Near.
        return Vector3((float)(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x), (float)(w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y),
                       (float)(w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z));
    }

    class PathTest : public GameTest
    {
    protected:
        void TearDown() override
        {
            // The counter is static and would otherwise carry over into the next test.
            conversions = 0;
            GameTest::TearDown();
        }

        // The nodes as boxed positions or as waypoints.
        static Ref<ArrayList> Nodes(const Positions& points, bool references)
        {
            // The list is untyped, as the path functions take it. The references flag given here
            // must match the one given to CatmullRom or Bezier, or the nodes cannot be converted.
            Ref<ArrayList> nodes = New<ArrayList>();
            for (const Vector3& p : points)
                nodes->Add(references ? Ref<System::Object>(New<Waypoint>(p)) : Ref<System::Object>(Box(p)));
            return nodes;
        }
        static Path CatmullRom(Ref<ArrayList> nodes, bool references, int32_t slices, bool closed)
        {
            // The node type is a template argument, so the runtime flag has to choose between two
            // instantiations.
            if (references)
                return PathInterpolation::CatmullRom<Ref<Waypoint>>(nodes, WaypointPosition(), slices, closed);
            return PathInterpolation::CatmullRom<Vector3>(nodes, Identity(), slices, closed);
        }
        static Path Bezier(Ref<ArrayList> nodes, bool references, Ref<System::Collections::Generic::IEnumerable<float>> steps)
        {
            if (references)
                return PathInterpolation::Bezier<Ref<Waypoint>>(Linear(), nodes, WaypointPosition(), 1.0f, steps);
            // The duration is fixed at 1, so the step values are direct fractions of the curve,
            // from 0 at its first node to 1 at its last.
            return PathInterpolation::Bezier<Vector3>(Linear(), nodes, Identity(), 1.0f, steps);
        }
        static Ref<PathInterpolation::ToVector3<Vector3>> Identity()
        {
            // Counting inside the conversion shows when and how often the path reads its nodes.
            // The lambda needs no capture because conversions is static.
            return PathInterpolation::ToVector3<Vector3>::Create([](Vector3 v) {
                ++conversions;
                return v;
            });
        }
        static Ref<PathInterpolation::ToVector3<Ref<Waypoint>>> WaypointPosition()
        {
            return PathInterpolation::ToVector3<Ref<Waypoint>>::Create([](Ref<Waypoint> w) {
                ++conversions;
                return w->position;
            });
        }
        static Ref<EaseFunction> Linear()
        {
            // The second parameter is the change, not the end value: from 2 with a change of 4,
            // halfway through gives 2 + 4 * 0.5 = 4.
            return EaseFunction::Create([](float start, float change, float t, float duration) { return start + change * t / duration; });
        }
        static Ref<System::Collections::Generic::List<float>> Steps(std::initializer_list<float> values)
        {
            Ref<System::Collections::Generic::List<float>> steps = New<System::Collections::Generic::List<float>>();
            for (float v : values)
                steps->Add(v);
            return steps;
        }
        static Positions Take(Ref<System::Collections::Generic::IEnumerator<Vector3>> e, size_t most = 1000)
        {
            Positions out;
            // The size is tested before MoveNext, so an endless path is stepped exactly most times
            // and no further. A path that ends by itself gets one last MoveNext that answers
            // false, and its clean-up runs there.
            while (out.size() < most && Ref<System::Collections::IEnumerator>(e)->MoveNext())
                out.push_back(e->get_Current());
            return out;
        }
        // Asks the path for an enumerator on each call, so calling it twice on one path enumerates
        // it twice.
        static Positions All(Path path, size_t most = 1000) { return Take(path->GetEnumerator(), most); }

        static inline int conversions;
    };

    const Positions kThree = { Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f, 1.0f, 0.0f), Vector3(4.0f, -1.0f, 3.0f) };

    TEST_F(PathTest, AnOpenCatmullRomPassesThroughEveryNode)
    {
        for (bool references : kReferenceNodes)
        {
            SCOPED_TRACE(references ? "reference nodes" : "value nodes");
            const Positions p = kThree;
            conversions = 0;
            const Positions points = All(CatmullRom(Nodes(p, references), references, 1, false));
            // One starting node plus two segments of slices + 1 = 2 points each gives 1 + 2 * 2 =
            // 5.
            ASSERT_EQ(points.size(), 5u);
            EXPECT_TRUE(Same(points[0], p[0]));
            // The first segment has no node before it, so its start p[0] is used twice.
            EXPECT_TRUE(Near(points[1], CatmullRomAt(p[0], p[0], p[1], p[2], 0.5))) << Text(points[1]);
            EXPECT_TRUE(Same(points[2], p[1])) << Text(points[2]);  // t = 1 gives P2 exactly
            // The last segment has no node after it, so its end p[2] is used twice.
            EXPECT_TRUE(Near(points[3], CatmullRomAt(p[0], p[1], p[2], p[2], 0.5))) << Text(points[3]);
            EXPECT_TRUE(Same(points[4], p[2])) << Text(points[4]);
            // The first point converts its node alone and the other four convert four nodes each,
            // 17 in total. A cache of converted positions would lower this count.
            EXPECT_EQ(conversions, 1 + 4 * 4);  // every point converts its four nodes again

            // Zero slices means nothing between the nodes: each segment yields just its end point.
            const Positions two = All(CatmullRom(Nodes({ p[0], p[1] }, references), references, 0, false));
            ASSERT_EQ(two.size(), 2u);
            EXPECT_TRUE(Same(two[0], p[0]));
            EXPECT_TRUE(Same(two[1], p[1]));

            EXPECT_EQ(All(CatmullRom(Nodes(p, references), references, 3, false)).size(), 1u + 2u * 4u);
        }
    }

    TEST_F(PathTest, AClosedCatmullRomCirclesWithoutEnd)
    {
        for (bool references : kReferenceNodes)
        {
            SCOPED_TRACE(references ? "reference nodes" : "value nodes");
            const Positions p = kThree;
            // A closed path does not end, so the limit of 50 is what stops this loop.
            const Positions points = All(CatmullRom(Nodes(p, references), references, 1, true), 50);
            ASSERT_EQ(points.size(), 50u);
            EXPECT_TRUE(Same(points[0], p[0]));
            EXPECT_TRUE(Same(points[2], p[1]));
            EXPECT_TRUE(Same(points[4], p[2]));
            EXPECT_TRUE(Same(points[6], p[0]));  // back after 1 + 3 x 2 points
            // Neighbours wrap around in a closed path. With three nodes p[2] lies both before p[0]
            // and after p[1], so it appears at both ends.
            EXPECT_TRUE(Near(points[1], CatmullRomAt(p[2], p[0], p[1], p[2], 0.5))) << Text(points[1]);
            // This is the closing segment from p[2] back to p[0], with p[1] as the neighbour on
            // both sides.
            EXPECT_TRUE(Near(points[5], CatmullRomAt(p[1], p[2], p[0], p[1], 0.5))) << Text(points[5]);
            // One round is 3 segments of 2 points, so each point must equal the one 6 places
            // later, bit for bit and without drift. Index 0 was compared with index 6 above.
            for (size_t k = 1; k + 6 < points.size(); ++k)
                ASSERT_TRUE(Same(points[k + 6], points[k])) << k;
        }
    }

    TEST_F(PathTest, AClosedPathWithoutPointsPerSegmentEndsAfterTheFirstNode)
    {
        // Segments of no points would circle for ever inside one step.
        for (int32_t slices : { -1, -5, 0x7FFFFFFF })
        {
            // A segment has slices + 1 points: none for -1 and fewer than none for -5. For
            // 0x7FFFFFFF the sum no longer fits an int32_t, and the same single point is expected.
            const Positions points = All(CatmullRom(Nodes(kThree, false), false, slices, true));
            ASSERT_EQ(points.size(), 1u) << slices;
            EXPECT_TRUE(Same(points[0], kThree[0]));
        }
        // An open path with empty segments runs out of segments and also gives just its first
        // node.
        EXPECT_EQ(All(CatmullRom(Nodes(kThree, false), false, -1, false)).size(), 1u);
    }

    TEST_F(PathTest, FewerThanTwoNodesGiveNothing)
    {
        for (bool references : kReferenceNodes)
            for (const Positions& nodes : { Positions{}, Positions{ Vector3(1.0f, 2.0f, 3.0f) } })
            {
                // Neither an empty list nor a single node forms a segment, and the result is an
                // empty sequence, not an error.
                EXPECT_TRUE(All(CatmullRom(Nodes(nodes, references), references, 2, false)).empty());
                EXPECT_TRUE(All(CatmullRom(Nodes(nodes, references), references, 2, true)).empty());
                EXPECT_TRUE(All(Bezier(Nodes(nodes, references), references, Steps({ 0.0f, 0.5f }))).empty());
            }
        // The steps are not even asked for.
        EXPECT_TRUE(All(Bezier(Nodes({ Vector3(1.0f, 2.0f, 3.0f) }, false), false, nullptr)).empty());
    }

    TEST_F(PathTest, ALinearBezierIsTheCurveOverTheControlPolygon)
    {
        for (bool references : kReferenceNodes)
        {
            SCOPED_TRACE(references ? "reference nodes" : "value nodes");
            const Vector3 a(0.0f, 0.0f, 0.0f), b(4.0f, 2.0f, -2.0f), c(8.0f, -6.0f, 2.0f);
            const Positions line = All(Bezier(Nodes({ a, b }, references), references, Steps({ 0.0f, 0.5f, 1.0f })));
            ASSERT_EQ(line.size(), 3u);
            EXPECT_TRUE(Same(line[0], a));
            // Halfway along a two-node curve is the plain midpoint; these halves are exact in
            // binary, so Same is enough.
            EXPECT_TRUE(Same(line[1], Vector3(2.0f, 1.0f, -1.0f)));
            EXPECT_TRUE(Same(line[2], b));

            const Positions curve = All(Bezier(Nodes({ a, b, c }, references), references, Steps({ 0.5f })));
            ASSERT_EQ(curve.size(), 1u);
            // At 0.5 the three control points weigh 1/4, 1/2 and 1/4, which gives (4, -0.5, -0.5).
            // The curve is pulled towards b without touching it.
            EXPECT_TRUE(Near(curve[0], a * 0.25f + b * 0.5f + c * 0.25f)) << Text(curve[0]);
        }
    }

    TEST_F(PathTest, TheSequenceFactoriesComputeNothingBeforeTheFirstStep)
    {
        // A static local can be used by the easing lambda without a capture.
        static int s_Eases;
        s_Eases = 0;
        Ref<EaseFunction> counted = EaseFunction::Create([](float start, float change, float t, float duration) {
            ++s_Eases;
            return start + change * t / duration;
        });
        for (bool references : kReferenceNodes)
            for (bool bezier : { true, false })
            {
                conversions = 0;
                s_Eases = 0;
                Ref<ArrayList> nodes = Nodes(kThree, references);
                Ref<StepSource> steps = New<StepSource>(Array<float>::New(1));
                steps->values->at(0) = 1.0f;
                Path path;
                if (bezier)
                    path = references ? Path(game::SequenceUtil::Make<Ref<Waypoint>>(counted, nodes, WaypointPosition(), steps, 1.0f))
                                      : Path(game::SequenceUtil::Make<Vector3>(counted, nodes, Identity(), steps, 1.0f));
                else
                    path = references ? Path(game::SequenceUtil::Make<Ref<Waypoint>>(nodes, WaypointPosition(), 2, false))
                                      : Path(game::SequenceUtil::Make<Vector3>(nodes, Identity(), 2, false));
                nodes->Clear();  // read only once enumerated: this path has no nodes left
                // Both counters are still zero after the path is made and its list cleared, so
                // making it neither converts a node nor eases a value.
                EXPECT_EQ(conversions, 0);
                EXPECT_EQ(s_Eases, 0);
                // Not yet enumerated: the first enumeration is the sequence itself, from the start.
                Ref<System::Collections::Generic::IEnumerator<Vector3>> e = path->GetEnumerator();
                // Compared as object identity: the sequence hands itself out as its first
                // enumerator.
                EXPECT_EQ(Ref<System::Object>(e).Get(), Ref<System::Object>(path).Get());
                // The list was cleared after the path was made, so an empty result shows that the
                // path refers to the list and did not copy it.
                EXPECT_TRUE(Take(e).empty()) << references << bezier;
                // Refills the same list, which the next enumeration of the same path then reads.
                for (const Vector3& p : kThree)
                    nodes->Add(references ? Ref<System::Object>(New<Waypoint>(p)) : Ref<System::Object>(Box(p)));
                const Positions points = All(path);
                // Bezier gives one point per step value, here one. Catmull-Rom gives 1 + 2
                // segments * (2 + 1) = 7.
                EXPECT_EQ(points.size(), bezier ? 1u : 7u) << references << bezier;
                EXPECT_GT(conversions, 0);
            }
    }

    TEST_F(PathTest, NodesAreConvertedAgainAtEveryPoint)
    {
        Ref<ArrayList> nodes = Nodes({ Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f, 0.0f, 0.0f) }, true);
        // Both steps are 1.0, which yields the last node each time, so a difference between the
        // two points can come only from the node having moved.
        Ref<System::Collections::Generic::IEnumerator<Vector3>> e = Bezier(nodes, true, Steps({ 1.0f, 1.0f }))->GetEnumerator();
        ASSERT_TRUE(Ref<System::Collections::IEnumerator>(e)->MoveNext());
        EXPECT_TRUE(Same(e->get_Current(), Vector3(2.0f, 0.0f, 0.0f)));
        Cast<Waypoint>(nodes->get_Item(1))->position = Vector3(5.0f, 1.0f, 0.0f);  // the node moved
        ASSERT_TRUE(Ref<System::Collections::IEnumerator>(e)->MoveNext());
        EXPECT_TRUE(Same(e->get_Current(), Vector3(5.0f, 1.0f, 0.0f)));
    }

    TEST_F(PathTest, ASequenceIsItsFirstEnumeratorAndFreshOnesFollow)
    {
        Path path = CatmullRom(Nodes(kThree, false), false, 2, false);
        Ref<System::Collections::Generic::IEnumerator<Vector3>> first = path->GetEnumerator();
        EXPECT_EQ(first.GetObject(), path.GetObject());
        Ref<System::Collections::Generic::IEnumerator<Vector3>> second = path->GetEnumerator();
        // The sequence is already in use as the first enumerator, even though it has not been
        // stepped, so the second request gets a separate object.
        EXPECT_NE(second.GetObject(), path.GetObject());
        // The first enumerator runs to its end before the second starts; equal results show that
        // the two share no position.
        const Positions a = Take(first), b = Take(second), c = All(path);
        ASSERT_EQ(a.size(), 7u);
        ASSERT_EQ(b.size(), a.size());
        ASSERT_EQ(c.size(), a.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE(Same(a[i], b[i]) && Same(a[i], c[i])) << i;

        Ref<StepSource> source = New<StepSource>(Array<float>::New(3));
        Path bezier = Bezier(Nodes(kThree, false), false, source);
        EXPECT_EQ(All(bezier).size(), 3u);
        EXPECT_EQ(All(bezier).size(), 3u);  // the same steps, from the start
        // Each full enumeration takes its own cursor from the source and disposes it at the end,
        // so two runs make 2.
        EXPECT_EQ(source->disposed, 2);

        // The non-generic side sees the same sequence, boxed.
        Ref<System::Collections::IEnumerator> boxed = Ref<System::Collections::IEnumerable>(path)->GetEnumerator();
        ASSERT_TRUE(boxed->MoveNext());
        // Through the non-generic interface the current point comes back as an object and has to
        // be unboxed.
        EXPECT_TRUE(Same(Unbox<Vector3>(boxed->get_Current()), kThree[0]));
    }

    TEST_F(PathTest, ResetIsNotSupported)
    {
        Ref<System::Collections::Generic::IEnumerator<Vector3>> e = CatmullRom(Nodes(kThree, true), true, 1, false)->GetEnumerator();
        // One step is taken first, so that a Reset which did rewind would be noticeable
        // afterwards.
        ASSERT_TRUE(Ref<System::Collections::IEnumerator>(e)->MoveNext());
        Raised<System::NotSupportedException>([&] { Ref<System::Collections::IEnumerator>(e)->Reset(); });
        ASSERT_TRUE(Ref<System::Collections::IEnumerator>(e)->MoveNext());  // still where it was
        // The second point is the middle of the first segment; a rewound sequence would give node
        // 0 again.
        EXPECT_TRUE(Near(e->get_Current(), CatmullRomAt(kThree[0], kThree[0], kThree[1], kThree[2], 0.5)));
    }

    TEST_F(PathTest, DisposingEndsTheSequenceAndReleasesTheStepEnumerator)
    {
        // Five values, of which two are used, so that the disposal falls in the middle of the
        // sequence.
        Ref<StepSource> source = New<StepSource>(Array<float>::New(5));
        Ref<System::Collections::Generic::IEnumerator<Vector3>> e = Bezier(Nodes(kThree, false), false, source)->GetEnumerator();
        ASSERT_TRUE(Ref<System::Collections::IEnumerator>(e)->MoveNext());
        ASSERT_TRUE(Ref<System::Collections::IEnumerator>(e)->MoveNext());
        EXPECT_EQ(source->disposed, 0);
        Ref<System::IDisposable>(e)->Dispose();
        EXPECT_EQ(source->disposed, 1);
        // Three step values remain, but disposal has ended the sequence and they are not read.
        EXPECT_FALSE(Ref<System::Collections::IEnumerator>(e)->MoveNext());
        Ref<System::IDisposable>(e)->Dispose();
        EXPECT_EQ(source->disposed, 1);  // released once

        // To the end on its own: released there, once.
        Ref<StepSource> ending = New<StepSource>(Array<float>::New(2));
        Ref<System::Collections::Generic::IEnumerator<Vector3>> whole = Bezier(Nodes(kThree, false), false, ending)->GetEnumerator();
        EXPECT_EQ(Take(whole).size(), 2u);
        // The MoveNext that finds no third value releases the step enumerator, so the explicit
        // Dispose that follows must not release it again.
        EXPECT_EQ(ending->disposed, 1);
        Ref<System::IDisposable>(whole)->Dispose();
        EXPECT_EQ(ending->disposed, 1);

        // Disposed before the first step: nothing runs.
        Path catmull = CatmullRom(Nodes(kThree, false), false, 1, true);
        Ref<System::Collections::Generic::IEnumerator<Vector3>> unused = catmull->GetEnumerator();
        Ref<System::IDisposable>(unused)->Dispose();
        // The path is closed and would otherwise run without end, so this false comes from the
        // disposal alone.
        EXPECT_FALSE(Ref<System::Collections::IEnumerator>(unused)->MoveNext());
    }

    TEST_F(PathTest, AnEnumerationSurvivesCollectionsBetweenSteps)
    {
        // Declared outside the lambda so the enumerators outlive it, while the lists, nodes,
        // conversions and steps made inside it are left to them to keep alive.
        Ref<System::Collections::Generic::IEnumerator<Vector3>> catmull, bezier;
        RunAttached([&] {
            // Everything but the enumerators is reachable only through them.
            catmull = CatmullRom(Nodes(kThree, true), true, 3, true)->GetEnumerator();
            bezier = Bezier(Nodes(kThree, true), true, Steps({ 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }))->GetEnumerator();
        });
        // The expected points come from fresh paths over equal nodes, run with no forced
        // collection between steps.
        const Positions expectedBezier = All(Bezier(Nodes(kThree, true), true, Steps({ 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })));
        // A round has 3 * (3 + 1) = 12 points, so 30 points cross the closing segment more than
        // once.
        const Positions expectedCatmull = All(CatmullRom(Nodes(kThree, true), true, 3, true), 30);
        for (size_t i = 0; i < expectedCatmull.size(); ++i)
        {
            // Collecting before each step would take away a node list, conversion or step list
            // that the enumerator does not keep reachable, and the points below would then go
            // wrong.
            CollectAll();
            ASSERT_TRUE(Ref<System::Collections::IEnumerator>(catmull)->MoveNext());
            EXPECT_TRUE(Same(catmull->get_Current(), expectedCatmull[i])) << i;
            if (i < expectedBezier.size())
            {
                ASSERT_TRUE(Ref<System::Collections::IEnumerator>(bezier)->MoveNext());
                EXPECT_TRUE(Same(bezier->get_Current(), expectedBezier[i])) << i;
            }
        }
        // The five Bezier values were used up in the first five rounds; the enumerator has then
        // sat through 25 more collections before it reports its end.
        EXPECT_FALSE(Ref<System::Collections::IEnumerator>(bezier)->MoveNext());
    }

    TEST_F(PathTest, ANodeTheConversionCannotTakeIsTheInvalidCastError)
    {
        for (bool references : kReferenceNodes)
        {
            Ref<ArrayList> nodes = Nodes(kThree, references);
            // The wrong object sits at index 1, past the first point, so that the failure happens
            // during an enumeration already under way.
            nodes->set_Item(1, Str("not a node"));
            Ref<System::Collections::Generic::IEnumerator<Vector3>> e = CatmullRom(nodes, references, 1, false)->GetEnumerator();
            ASSERT_TRUE(Ref<System::Collections::IEnumerator>(e)->MoveNext());  // node 0 alone
            // The second point needs its four surrounding nodes, node 1 among them, and the cast
            // fails there.
            Raised<System::InvalidCastException>([&] { Ref<System::Collections::IEnumerator>(e)->MoveNext(); });
            // The error finishes the enumeration: the next call answers false and does not raise
            // again.
            EXPECT_FALSE(Ref<System::Collections::IEnumerator>(e)->MoveNext());  // ended

            Ref<StepSource> source = New<StepSource>(Array<float>::New(3));
            Ref<System::Collections::Generic::IEnumerator<Vector3>> b = Bezier(nodes, references, source)->GetEnumerator();
            // Bezier converts its whole node list for each point, so the bad node already fails
            // the first step.
            Raised<System::InvalidCastException>([&] { Ref<System::Collections::IEnumerator>(b)->MoveNext(); });
            EXPECT_EQ(source->disposed, 1);  // the failure released the steps
        }
        // A null value node is no position either.
        Ref<ArrayList> holes = Nodes(kThree, false);
        holes->set_Item(0, nullptr);
        // Unboxing null to a value type raises the null reference error, not the invalid cast
        // raised for an object of the wrong type.
        Raised<System::NullReferenceException>([&] { All(CatmullRom(holes, false, 1, false)); });
    }

    TEST_F(PathTest, MissingArgumentsRaiseWhenTheFirstStepNeedsThem)
    {
        Path noNodes = PathInterpolation::CatmullRom<Vector3>(nullptr, Identity(), 1, false);  // made without complaint
        Raised<System::NullReferenceException>([&] { All(noNodes); });
        Path noConversion = PathInterpolation::CatmullRom<Vector3>(Nodes(kThree, false), nullptr, 1, false);
        Raised<System::NullReferenceException>([&] { All(noConversion); });
        // Three nodes are needed here: with fewer than two the path ends before it looks at the
        // steps, and the null would go unnoticed.
        Path noSteps = PathInterpolation::Bezier<Vector3>(Linear(), Nodes(kThree, false), Identity(), 1.0f, nullptr);
        Raised<System::NullReferenceException>([&] { All(noSteps); });
    }

    TEST_F(PathTest, TheBezierStepReducesInPlaceAndNeedsAPoint)
    {
        Ref<Array<Vector3>> points = Array<Vector3>::New(3);
        points->at(0) = Vector3(0.0f, 0.0f, 0.0f);
        points->at(1) = Vector3(4.0f, 4.0f, 0.0f);
        points->at(2) = Vector3(8.0f, 0.0f, 4.0f);
        // The first level replaces the points with their midpoints (2, 2, 0) and (6, 2, 2); the
        // second reduces those to (4, 2, 1).
        const Vector3 point = EaseFunctions::Bezier(Linear(), points, 0.5f, 1.0f);
        EXPECT_TRUE(Same(point, Vector3(4.0f, 2.0f, 1.0f)));
        EXPECT_TRUE(Same(points->at(0), point));                     // overwritten
        EXPECT_TRUE(Same(points->at(1), Vector3(6.0f, 2.0f, 2.0f)));  // the first level's second point
        // Each level writes from the front and stops one point earlier, so the last element is
        // read but not overwritten.
        EXPECT_TRUE(Same(points->at(2), Vector3(8.0f, 0.0f, 4.0f)));

        Ref<Array<Vector3>> one = Array<Vector3>::New(1);
        one->at(0) = Vector3(1.0f, 2.0f, 3.0f);
        // One point needs no reduction and comes back as it is, so the null easing is not called.
        EXPECT_TRUE(Same(EaseFunctions::Bezier(nullptr, one, 0.5f, 1.0f), Vector3(1.0f, 2.0f, 3.0f)));  // no easing needed
        // With an empty array there is no first point to return, and reading it raises the index
        // error.
        Raised<System::IndexOutOfRangeException>([&] { EaseFunctions::Bezier(Linear(), Array<Vector3>::New(0), 0.5f, 1.0f); });

        // The easing runs per component: x, y, z of each point in turn.
        Ref<System::Collections::Generic::List<float>> starts = New<System::Collections::Generic::List<float>>();
        // The lambda captures the Ref by value, so it adds to the same list that is checked below.
        Ref<EaseFunction> noting = EaseFunction::Create([starts](float start, float change, float t, float d) {
            starts->Add(start);
            return start + change * t / d;
        });
        Ref<Array<Vector3>> pair = Array<Vector3>::New(2);
        pair->at(0) = Vector3(1.0f, 2.0f, 3.0f);
        // Two points need a single reduction, which is one easing call for each of the three
        // components.
        EaseFunctions::Bezier(noting, pair, 0.0f, 1.0f);
        ASSERT_EQ(starts->get_Count(), 3);
        EXPECT_EQ(starts->get_Item(0), 1.0f);
        EXPECT_EQ(starts->get_Item(1), 2.0f);
        EXPECT_EQ(starts->get_Item(2), 3.0f);
    }

    TEST_F(PathTest, TheCatmullRomStepEndsExactlyOnItsThirdPoint)
    {
        // Values such as 0.1 and 0.7 have no exact binary form, so a result that merely came close
        // to p2 would fail the exact comparison.
        const Vector3 p0(1.5f, -3.25f, 7.0f), p1(0.1f, 0.2f, 0.3f), p2(-9.75f, 4.125f, 0.7f), p3(100.0f, 3.0f, -2.0f);
        for (float limit : { 1.0f, 3.0f, 7.0f })
            EXPECT_TRUE(Same(EaseFunctions::CatmullRom(p0, p1, p2, p3, limit, limit), p2)) << limit;
        // Zero elapsed time returns the second point exactly, the counterpart of the end case
        // above.
        EXPECT_TRUE(Same(EaseFunctions::CatmullRom(p0, p1, p2, p3, 0.0f, 4.0f), p1));
        // The fifth argument is divided by the sixth: 1 of 4 is t = 0.25, an inner point and
        // therefore compared with a tolerance.
        EXPECT_TRUE(Near(EaseFunctions::CatmullRom(p0, p1, p2, p3, 1.0f, 4.0f), CatmullRomAt(p0, p1, p2, p3, 0.25)));
    }
}

}  // namespace path_interpolation_tests
