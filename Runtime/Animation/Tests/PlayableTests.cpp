// The playable node and its graph: values at creation, handles, the connection rules with
// their messages, port storage growth, destruction and output sources.
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Animation/Tests/DirectorTestSupport.h"

namespace directortest
{

namespace
{
    // Compared whole with the logged entry, so this text has to change together with the runtime's
    // message.
    const char kAlreadyConnected[] =
        "Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first";
    const char kMissingOutputPort[] = "attempting to explicitely set an output connection to a non-existing port";

    // A playable of a type no output of type 0 accepts, or of the any-output type.
    class TypedPlayable : public Playable
    {
    public:
        // The type is set at construction, so an output already sees it when the playable is first
        // offered as a source.
        explicit TypedPlayable(int type) { SetPlayableType(type); }
    };
}

// [SECTION] Values at creation
TEST_F(DirectorTest, ANewPlayableHasNoInputsOneFreeOutputAndItsStartValues)
{
    PlayableGraph* graph = NewGraph();
    Playable* p = NewPlayable(*graph);
    EXPECT_EQ(p->GetInputCount(), 0);
    ASSERT_EQ(p->GetOutputCount(), 1);
    // An output port starts at weight 0, whereas an appended input starts at weight 1, as the
    // connection cases show.
    EXPECT_EQ(p->GetOutput(0).weight, 0.0f);
    EXPECT_EQ(p->GetOutput(0).peer, nullptr);
    EXPECT_EQ(p->GetTime(), 0.0);
    // The largest finite double, so a new playable has in effect no end.
    EXPECT_EQ(p->GetDuration(), 1.7976931348623157e308);
    EXPECT_EQ(p->GetSpeed(), 1.0);
    EXPECT_EQ(p->GetPlayState(), kPlayStatePlaying);
    EXPECT_EQ(p->GetWrapMode(), kPlayableWrapNone);
    EXPECT_EQ(p->GetFlags(), kPlayableConnectionsChanged | kPlayableTraverseInputs);
    EXPECT_EQ(p->GetLastEffectivePlayState(), -1);
    // Class 0 has room for three inputs, so the first three connections need no move to a larger
    // record.
    EXPECT_EQ(p->GetPortStorageClass(), 0);
    EXPECT_EQ(p->GetGraph(), graph);
    EXPECT_EQ(graph->GetPlayableCount(), 1);
    EXPECT_TRUE(p->CanEvaluateOffMainThread());
}

TEST_F(DirectorTest, ANewGraphIsStoppedOffTheMainThreadInPhase2OnTheDSPClock)
{
    PlayableGraph* graph = NewGraph();
    EXPECT_EQ(graph->GetFrameId(), 3735928559u);
    EXPECT_EQ(graph->GetUpdatePhase(), 2);
    EXPECT_EQ(graph->GetTimeUpdateMode(), kTimeUpdateDSPClock);
    EXPECT_TRUE(graph->CanEvaluateOffMainThread());
    EXPECT_FALSE(graph->IsPlaying());
    // A new graph joins the end of the stopped list, in keeping with IsPlaying being false.
    EXPECT_EQ(Director().GetStoppedGraphs().back(), graph);
    EXPECT_EQ(graph->GetPlayableCount(), 0);
}

// [SECTION] Handles
TEST_F(DirectorTest, HandlesDieWithTheirObjectWhileTheNodeServesTheNextOne)
{
    PlayableGraph* graph = NewGraph();
    Playable* first = NewPlayable(*graph);
    const PlayableHandle old = first->GetHandle();
    EXPECT_TRUE(old.IsValid());
    EXPECT_EQ(old.Resolve(), first);
    EXPECT_EQ(first->GetHandle(), old) << "one node per object";

    graph->DestroyPlayable(old);
    graph->DestroyPendingPlayables();
    EXPECT_FALSE(old.IsValid());
    EXPECT_EQ(old.Resolve(), nullptr);

    // The pool hands the released node out again, one version on.
    Playable* second = NewPlayable(*graph);
    // If old has version v, the node now carries v + 1. Both handles point at the same node, so
    // the version alone tells the dead playable from the new one.
    const PlayableHandle reused = second->GetHandle();
    EXPECT_EQ(reused.node, old.node);
    EXPECT_EQ(reused.version, old.version + 1);
    EXPECT_FALSE(old.IsValid());
    EXPECT_EQ(reused.Resolve(), second);
}

TEST_F(DirectorTest, TheNullHandlesAreInvalid)
{
    EXPECT_FALSE(PlayableHandle().IsValid());
    // The null versions differ by handle type, and none is 0, the version that the managed check
    // reports as a playable never created.
    EXPECT_EQ(PlayableHandle().version, 10);
    EXPECT_EQ(PlayableGraphHandle().version, 69);
    EXPECT_EQ(PlayableOutputHandle().version, 69);
}

TEST_F(DirectorTest, DestroyingAGraphInvalidatesItsHandleAtOnceAndASecondDestroyDoesNothing)
{
    PlayableProbe& probe = Probe();
    PlayableGraph* graph = Director().CreateGraph();
    NewPlayable(*graph, &probe);
    const PlayableGraphHandle handle = graph->GetHandle();
    Director().DestroyGraph(handle);
    EXPECT_FALSE(handle.IsValid());
    // The handle is already invalid here, so the call must be ignored and must not queue a second
    // tear-down of the graph.
    Director().DestroyGraph(handle);
    {
        LogCapture quiet;
        Director().ExecuteGraphCommands();
    }
    // Read after the queued commands have run: one destruction although DestroyGraph was called
    // twice.
    EXPECT_EQ(probe.destroyed, 1);
    EXPECT_EQ(Director().GetStoppedGraphs().back() == graph, false);
}

// [SECTION] Connections
namespace
{
    // One row of the connection table. The act runs under a log capture, then its result, the log
    // and finally the ports are compared. A null message demands an empty log, and a null check
    // leaves the row resting on result and log alone.
    struct ConnectionCase
    {
        const char* name;
        // Acts on a, b and c (b with two empty inputs when twoInputsOnB); answers the result.
        std::function<bool(Playable& a, Playable& b, Playable& c)> act;
        bool expected;
        const char* message;  // the one error logged, or null for none
        std::function<void(Playable& a, Playable& b, Playable& c)> check;
        // Comes last with a default, so rows that need no prepared inputs can leave it out.
        bool twoInputsOnB = false;
    };

    // Joins the graph fixture with the table, so each row runs as its own test on freshly made
    // playables.
    class ConnectionTest : public DirectorTest, public ::testing::WithParamInterface<ConnectionCase>
    {
    };

    // Connect takes source, target, output port and input port. A port of -1 means the first
    // output on the source side and a newly appended input on the target side; other negative
    // ports count as missing.
    const ConnectionCase kConnectionCases[] = {
        {"FirstOutputToNewInput", [](Playable& a, Playable& b, Playable&) { return Playable::Connect(&a, &b, -1, -1); }, true,
         nullptr,
         [](Playable& a, Playable& b, Playable&) {
             ASSERT_EQ(b.GetInputCount(), 1);
             EXPECT_EQ(b.GetInput(0).peer, &a);
             EXPECT_EQ(b.GetInput(0).weight, 1.0f);
             EXPECT_EQ(a.GetOutput(0).peer, &b);
         }},
        {"SecondConsumerIsRefusedOutputSideFirst",
         [](Playable& a, Playable& b, Playable& c) {
             // Uses up a's single output, so the second Connect has to be refused.
             EXPECT_TRUE(Playable::Connect(&a, &b, -1, -1));
             return Playable::Connect(&a, &c, -1, -1);
         },
         false, kAlreadyConnected,
         [](Playable& a, Playable& b, Playable& c) {
             // No input was appended to c, which shows that the output side is tried before the
             // target is touched.
             EXPECT_EQ(c.GetInputCount(), 0);
             EXPECT_EQ(a.GetOutput(0).peer, &b);
         }},
        {"MissingInputPortUndoesTheOutputSide", [](Playable& a, Playable& b, Playable&) { return Playable::Connect(&a, &b, -1, 5); },
         false, nullptr,
         [](Playable& a, Playable& b, Playable&) {
             // b has inputs 0 and 1, so port 5 is missing. The output side must be free again
             // after the failure, or a could not be connected anywhere else.
             EXPECT_EQ(a.GetOutput(0).peer, nullptr);
             EXPECT_EQ(b.GetInputCount(), 2);
         },
         true},
        {"NoSourceAppendsAnEmptyInput", [](Playable&, Playable& b, Playable&) { return Playable::Connect(nullptr, &b, -1, -1); }, true,
         nullptr,
         [](Playable&, Playable& b, Playable&) {
             ASSERT_EQ(b.GetInputCount(), 1);
             EXPECT_EQ(b.GetInput(0).peer, nullptr);
             EXPECT_EQ(b.GetInput(0).weight, 1.0f);
         }},
        {"IntoAnExistingInputKeepsItsWeight",
         [](Playable& a, Playable& b, Playable&) {
             // Differs from the 1.0 that an appended input gets, so the check can tell a reused
             // port from a new or reset one.
             b.SetInputWeight(1, 0.25f);
             return Playable::Connect(&a, &b, -1, 1);
         },
         true, nullptr,
         [](Playable& a, Playable& b, Playable&) {
             EXPECT_EQ(b.GetInput(1).peer, &a);
             EXPECT_EQ(b.GetInput(1).weight, 0.25f);
         },
         true},
        {"InputPortBelowMinusOneIsMissing", [](Playable& a, Playable& b, Playable&) { return b.SetInputConnection(&a, -3); }, false,
         nullptr, [](Playable&, Playable& b, Playable&) { EXPECT_EQ(b.GetInputCount(), 2); }, true},
        {"OutputPortBelowMinusOneIsMissing", [](Playable&, Playable& b, Playable&) { return b.SetOutputConnection(&b, -2); }, false,
         kMissingOutputPort, [](Playable&, Playable& b, Playable&) { EXPECT_EQ(b.GetOutput(0).peer, nullptr); }},
        {"OutputPortPastTheEndIsMissing", [](Playable& a, Playable& b, Playable&) { return a.SetOutputConnection(&b, 1); }, false,
         kMissingOutputPort, [](Playable& a, Playable&, Playable&) { EXPECT_EQ(a.GetOutput(0).peer, nullptr); }},
        {"DisconnectInputMinusOne",
         [](Playable&, Playable& b, Playable&) {
             // The row is about the logged message, so the act simply answers true to match the
             // expected value.
             b.DisconnectInput(-1);
             return true;
         },
         true, "Attempt to disconnect invalid input (-1)", [](Playable&, Playable& b, Playable&) { EXPECT_EQ(b.GetInputCount(), 2); },
         true},
        {"DisconnectInputMinusSeven",
         [](Playable&, Playable& b, Playable&) {
             b.DisconnectInput(-7);
             return true;
         },
         true, "Attempt to disconnect invalid input (-7)", nullptr, true},
        {"DisconnectOutputThree",
         [](Playable& a, Playable&, Playable&) {
             a.DisconnectOutput(3);
             return true;
         },
         true, "Attempt to disconnect invalid output (3)", nullptr},
        {"DisconnectInputAndSourceOfAMissingPort",
         [](Playable&, Playable& b, Playable&) {
             b.DisconnectInputAndSource(2);
             return true;
         },
         true, "Attempt to disconnect invalid input (2)", nullptr, true},
        {"NegativeWeightChangesNothing",
         [](Playable&, Playable& b, Playable&) {
             // Neither call takes effect or logs: the first has a negative weight, the second
             // names a port that b lacks. Input 0 keeps the 1.0 it was appended with.
             b.SetInputWeight(0, -0.5f);
             b.SetInputWeight(9, 0.5f);
             return b.GetInputWeight(0) == 1.0f;
         },
         true, nullptr, nullptr, true},
        {"WeightOfAMissingPortIsMinusOne", [](Playable&, Playable& b, Playable&) { return b.GetInputWeight(7) == -1.0f; }, true, nullptr,
         nullptr, true},
        {"DisconnectInputAndSourceFreesBothSides",
         [](Playable& a, Playable& b, Playable&) {
             EXPECT_TRUE(Playable::Connect(&a, &b, -1, -1));
             // Moved away from 1.0 so the check can see that disconnecting puts the default weight
             // back.
             b.SetInputWeight(0, 0.5f);
             b.DisconnectInputAndSource(0);
             return true;
         },
         true, nullptr,
         [](Playable& a, Playable& b, Playable&) {
             // The port itself stays, now empty; disconnecting does not shrink the input list.
             EXPECT_EQ(b.GetInput(0).peer, nullptr);
             EXPECT_EQ(b.GetInput(0).weight, 1.0f);
             EXPECT_EQ(a.GetOutput(0).peer, nullptr);
         }},
        {"TheOutputMarkerCountsAsFree",
         [](Playable& a, Playable& b, Playable&) {
             // The marker fills a's output as a peer, yet the next Connect replaces it and does
             // not report the output as already connected.
             EXPECT_TRUE(Playable::Connect(&a, PlayableOutputMarker(), -1, -1));
             EXPECT_EQ(a.GetOutput(0).peer, PlayableOutputMarker());
             return Playable::Connect(&a, &b, -1, -1);
         },
         true, nullptr, [](Playable& a, Playable& b, Playable&) { EXPECT_EQ(a.GetOutput(0).peer, &b); }},
    };
}

TEST_P(ConnectionTest, AnswersAndLogsAsTheRulesSay)
{
    const ConnectionCase& c = GetParam();
    PlayableGraph* graph = NewGraph();
    Playable* a = NewPlayable(*graph);
    Playable* b = NewPlayable(*graph);
    Playable* third = NewPlayable(*graph);
    if (c.twoInputsOnB)
    {
        // Each call appends one empty input of weight 1, giving b the ports 0 and 1.
        ASSERT_TRUE(Connect(nullptr, b));
        ASSERT_TRUE(Connect(nullptr, b));
    }
    // Started after the setup, so only messages logged by the act are counted.
    LogCapture log;
    EXPECT_EQ(c.act(*a, *b, *third), c.expected);
    if (c.message != nullptr)
    {
        // An assertion and not an expectation, because the next lines read entry 0.
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message, c.message);
        EXPECT_EQ(log.entries[0].logType, kLogTypeError);
    }
    else
        EXPECT_TRUE(log.entries.empty()) << log.entries[0].message;
    if (c.check)
        c.check(*a, *b, *third);
}

// The case name becomes part of the test name, so names must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Playable, ConnectionTest, ::testing::ValuesIn(kConnectionCases),
                         [](const ::testing::TestParamInfo<ConnectionCase>& info) { return std::string(info.param.name); });

TEST_F(DirectorTest, ConnectingMarksBothSidesChanged)
{
    PlayableGraph* graph = NewGraph();
    Playable* a = NewPlayable(*graph);
    Playable* b = NewPlayable(*graph);
    // With b as the source, an evaluation starts at b and reaches a through b's input once the two
    // are connected.
    TestOutput* output = NewOutput(*graph, b);
    // Evaluating once reports and clears the creation's flags.
    graph->Evaluate(kEvaluationPlayback, 0.0);
    EXPECT_FALSE(b->HasFlag(kPlayableConnectionsChanged));
    // Reset by hand so that a true value further down can only come from the new connection.
    output->SetConnectionsChanged(false);
    ASSERT_TRUE(Connect(a, b));
    EXPECT_TRUE(a->HasFlag(kPlayableConnectionsChanged));
    EXPECT_TRUE(b->HasFlag(kPlayableConnectionsChanged));
    graph->IncrementFrameId();
    graph->Evaluate(kEvaluationPlayback, 0.0);
    // The evaluation passes the change on to the output and clears it on the playables. That a is
    // cleared too shows that the walk went through b's input.
    EXPECT_TRUE(output->GetConnectionsChanged());
    EXPECT_FALSE(a->HasFlag(kPlayableConnectionsChanged));
}

// [SECTION] Port storage
TEST_F(DirectorTest, InputsMoveUpTheSizeClassesKeepingPeersAndWeights)
{
    PlayableGraph* graph = NewGraph();
    Playable* b = NewPlayable(*graph);
    // Three feeders fill a class 0 record exactly, since (4 << 0) - 1 = 3; the next input forces
    // the first move.
    Playable* feeders[3] = {NewPlayable(*graph), NewPlayable(*graph), NewPlayable(*graph)};
    for (Playable* feeder : feeders)
        ASSERT_TRUE(Connect(feeder, b));
    // Weights of 0.1, 0.2 and 0.3 differ from each other and from the default, so a move that
    // mixed up or reset ports would show.
    for (int i = 0; i < 3; ++i)
        b->SetInputWeight(i, 0.1f * (float)(i + 1));
    EXPECT_EQ(b->GetPortStorageClass(), 0);

    // A class-c record holds (4 << c) - 1 inputs: the 4th, 8th, 16th and 32nd move on.
    struct Step
    {
        int inputs;
        int sizeClass;
    };
    // Tests both ends of each class: 7 inputs still fit class 1, as (4 << 1) - 1 = 7, and the 8th
    // moves to class 2. The counts must rise, because the loop below only adds inputs.
    const Step steps[] = {{4, 1}, {7, 1}, {8, 2}, {15, 2}, {16, 3}, {31, 3}, {32, 4}, {63, 4}};
    for (const Step& step : steps)
    {
        while (b->GetInputCount() < step.inputs)
            ASSERT_TRUE(Connect(nullptr, b));
        EXPECT_EQ(b->GetPortStorageClass(), step.sizeClass) << step.inputs << " inputs";
    }
    // The 64th input of a class-4 record doubles its arrays in place.
    PortStoragePool& pool = Director().GetPortStoragePool();
    // Taken at 63 inputs. Equal counts after the 64th show that no other class 4 record was taken
    // or allocated and that the present one grew.
    const int inUse = pool.GetInUseCount(4);
    const int allocated = pool.GetAllocatedCount(4);
    ASSERT_TRUE(Connect(nullptr, b));
    EXPECT_EQ(b->GetInputCount(), 64);
    EXPECT_EQ(b->GetPortStorageClass(), 4);
    EXPECT_EQ(pool.GetInUseCount(4), inUse);
    EXPECT_EQ(pool.GetAllocatedCount(4), allocated);
    // The 65th input goes into the doubled arrays and is read back below as index 64.
    ASSERT_TRUE(Connect(nullptr, b));

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(b->GetInput(i).peer, feeders[i]);
        // Exact equality holds because the value is computed by the same expression that set it.
        EXPECT_EQ(b->GetInput(i).weight, 0.1f * (float)(i + 1));
    }
    EXPECT_EQ(b->GetInput(64).peer, nullptr);
    // The single output has to travel along with the inputs in each move.
    EXPECT_EQ(b->GetOutputCount(), 1);
}

TEST(PortStoragePool, RefillGivesAClassThatRanDryAsManyRecordsAsItAllocated)
{
    PortStoragePool pool;
    PortStorage* taken[3];
    for (PortStorage*& storage : taken)
        storage = pool.Take(2);
    // A new pool starts with nothing in stock, so each Take had to allocate.
    EXPECT_EQ(pool.GetAllocatedCount(2), 3);
    EXPECT_EQ(pool.GetInUseCount(2), 3);
    // Class 2 is dry and has allocated three records since the pool was made, so it gets three
    // more: 3 + 3 = 6.
    pool.Refill();
    EXPECT_EQ(pool.GetAllocatedCount(2), 6);
    EXPECT_EQ(pool.GetAllocatedCount(1), 0) << "classes that never allocated get nothing";

    // The three restocked records come without allocating; the fourth allocates.
    PortStorage* again[3];
    for (PortStorage*& storage : again)
        storage = pool.Take(2);
    EXPECT_EQ(pool.GetAllocatedCount(2), 6);
    // All six records are out, so the class is dry again when the next refill comes.
    EXPECT_EQ(pool.GetInUseCount(2), 6);
    // Nothing was allocated since the last refill: a dry class stays dry.
    pool.Refill();
    EXPECT_EQ(pool.GetAllocatedCount(2), 6);
    PortStorage* fourth = pool.Take(2);
    EXPECT_EQ(pool.GetAllocatedCount(2), 7);

    // A class with records on its stack is left alone.
    pool.Give(fourth);
    // One record was allocated since the last refill, which would earn a dry class one more. The
    // record just given back is in stock, so the count stays at 7.
    pool.Refill();
    EXPECT_EQ(pool.GetAllocatedCount(2), 7);
    for (PortStorage* storage : taken)
        pool.Give(storage);
    for (PortStorage* storage : again)
        pool.Give(storage);
    // With fourth given back earlier, these six make up the seven records taken.
    EXPECT_EQ(pool.GetInUseCount(2), 0);
}

TEST(PortStoragePool, ARecordComesBackEmptyWithItsClassRoom)
{
    PortStoragePool pool;
    PortStorage* storage = pool.Take(1);
    // Class 1 serves up to 7 inputs before the move to class 2, and its array has room for at
    // least 8.
    EXPECT_GE(storage->inputs.capacity(), 8u);
    // Puts an entry in both lists so that the reuse below has something to clear.
    storage->inputs.push_back(PlayablePort{1.0f, nullptr});
    storage->outputs.push_back(PlayablePort{0.0f, nullptr});
    pool.Give(storage);
    PortStorage* again = pool.Take(1);
    // The same record returns, so the empty lists that follow prove it was cleared and not
    // replaced by a new one.
    EXPECT_EQ(again, storage);
    EXPECT_TRUE(again->inputs.empty());
    EXPECT_TRUE(again->outputs.empty());
    EXPECT_EQ(again->sizeClass, 1);
    pool.Give(again);
}

// [SECTION] Destruction
TEST_F(DirectorTest, ADestroyedPlayableStaysUntilTheFlushButNoOutputTakesIt)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe& probe = Probe();
    // root sits between consumer and input, so destroying it has to cut a link on either side.
    Playable* root = NewPlayable(*graph, &probe);
    Playable* consumer = NewPlayable(*graph);
    Playable* input = NewPlayable(*graph);
    ASSERT_TRUE(Connect(root, consumer));
    ASSERT_TRUE(Connect(input, root));
    TestOutput* output = NewOutput(*graph, root);
    const PlayableHandle handle = root->GetHandle();

    graph->DestroyPlayable(handle);
    // Destroying cuts the links at once, but the object, its handle and its place in the graph's
    // count last until the flush.
    EXPECT_TRUE(handle.IsValid());
    EXPECT_TRUE(root->IsPendingDestroy());
    // The output still stores the handle but does not hand out a playable that is waiting for
    // destruction.
    EXPECT_EQ(output->GetSourcePlayable(), nullptr);
    EXPECT_EQ(output->GetSourceHandle(), handle) << "the source goes at the flush";
    EXPECT_EQ(consumer->GetInput(0).peer, nullptr);
    EXPECT_EQ(root->GetInput(0).peer, nullptr);
    EXPECT_EQ(input->GetOutput(0).peer, nullptr);
    EXPECT_EQ(probe.destroyed, 0);
    EXPECT_EQ(graph->GetPlayableCount(), 3);

    graph->DestroyPendingPlayables();
    EXPECT_EQ(probe.destroyed, 1);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_FALSE(output->GetSourceHandle().IsValid());
    // The flush resets the stored handle to a null node and does not just leave it with an
    // outdated version.
    EXPECT_EQ(output->GetSourceHandle().node, nullptr);
    EXPECT_EQ(graph->GetPlayableCount(), 2);
}

TEST_F(DirectorTest, DestroySubgraphTakesTheChildrenBeforeTheirParent)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe &consumerProbe = Probe(), &rootProbe = Probe(), &aProbe = Probe(), &a1Probe = Probe(), &bProbe = Probe();
    // consumer <- root <- (a <- a1, b)
    Playable* consumer = NewPlayable(*graph, &consumerProbe);
    Playable* root = NewPlayable(*graph, &rootProbe);
    Playable* a = NewPlayable(*graph, &aProbe);
    Playable* a1 = NewPlayable(*graph, &a1Probe);
    Playable* b = NewPlayable(*graph, &bProbe);
    ASSERT_TRUE(Connect(root, consumer));
    ASSERT_TRUE(Connect(a, root));
    ASSERT_TRUE(Connect(b, root));
    ASSERT_TRUE(Connect(a1, a));

    // Takes root and everything that feeds it. The consumer lies on the output side, so it only
    // loses its link.
    graph->DestroySubgraph(root->GetHandle());
    EXPECT_EQ(consumer->GetInput(0).peer, nullptr);
    EXPECT_FALSE(consumer->IsPendingDestroy());
    for (Playable* p : {root, a, a1, b})
        EXPECT_TRUE(p->IsPendingDestroy());

    // The list is static and shared between tests, so entries from earlier destructions must go
    // before the flush.
    RecordingPlayable::s_DestroyOrder.clear();
    graph->DestroyPendingPlayables();
    // Inputs come before their consumer, in port order: a was connected first and brings a1 ahead
    // of itself, then b, and root last.
    const std::vector<const PlayableProbe*> expected = {&a1Probe, &aProbe, &bProbe, &rootProbe};
    EXPECT_EQ(RecordingPlayable::s_DestroyOrder, expected);
    EXPECT_EQ(consumerProbe.destroyed, 0);
    EXPECT_EQ(graph->GetPlayableCount(), 1);
}

TEST_F(DirectorTest, APlayableOfAnotherGraphIsThatGraphsToDestroy)
{
    PlayableGraph* first = NewGraph();
    PlayableGraph* second = NewGraph();
    Playable* p = NewPlayable(*first);
    // Both calls are ignored because the handle belongs to first. Flushing second then shows that
    // nothing was queued there.
    second->DestroyPlayable(p->GetHandle());
    second->DestroySubgraph(p->GetHandle());
    EXPECT_FALSE(p->IsPendingDestroy());
    second->DestroyPendingPlayables();
    EXPECT_TRUE(p->GetHandle().IsValid());
    EXPECT_EQ(first->GetPlayableCount(), 1);
}

// [SECTION] Output sources
TEST_F(DirectorTest, AnOutputTakesPlayablesOfItsTypeOrOfTheAnyType)
{
    PlayableGraph* graph = NewGraph();
    TestOutput* output = NewOutput(*graph, nullptr);
    EXPECT_EQ(output->GetWeight(), 1.0f);
    EXPECT_EQ(output->GetSourceOutputPort(), 0);
    EXPECT_FALSE(output->GetSourceHandle().IsValid());

    Playable* animation = NewPlayable(*graph);
    EXPECT_TRUE(output->SetSourcePlayable(animation));
    EXPECT_TRUE(output->GetConnectionsChanged());
    EXPECT_EQ(output->GetSourcePlayable(), animation);

    // Cleared so that a refused source can be seen to leave the flag alone.
    output->SetConnectionsChanged(false);
    // Type 5 is neither the output's type 0 nor the any type, so the output refuses it and keeps
    // its earlier source.
    Playable* other = graph->CreatePlayable<TypedPlayable>(5);
    EXPECT_FALSE(output->SetSourcePlayable(other));
    EXPECT_FALSE(output->GetConnectionsChanged());
    EXPECT_EQ(output->GetSourcePlayable(), animation);

    Playable* any = graph->CreatePlayable<TypedPlayable>((int)kPlayableTypeAny);
    EXPECT_TRUE(output->SetSourcePlayable(any));
    EXPECT_EQ(output->GetSourcePlayable(), any);

    // Null is accepted and clears the source; the stored handle then carries the null version, not
    // a version of 0.
    EXPECT_TRUE(output->SetSourcePlayable(nullptr));
    EXPECT_EQ(output->GetSourcePlayable(), nullptr);
    EXPECT_EQ(output->GetSourceHandle().version, kNullPlayableHandleVersion);
}

TEST_F(DirectorTest, OutputHandlesDieWhenTheGraphIsTornDown)
{
    PlayableGraph* graph = Director().CreateGraph();
    TestOutput* output = NewOutput(*graph, nullptr);
    const PlayableOutputHandle handle = output->GetHandle();
    EXPECT_EQ(handle.Resolve(), output);
    Director().DestroyGraph(graph->GetHandle());
    // Unlike the graph's own handle, which dies inside DestroyGraph, an output's handle lasts
    // until the queued commands run.
    EXPECT_TRUE(handle.IsValid()) << "the output lives until the tear-down";
    {
        LogCapture quiet;
        Director().ExecuteGraphCommands();
    }
    EXPECT_FALSE(handle.IsValid());
}
}  // namespace directortest
