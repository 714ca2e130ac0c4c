// Blend trees: the child weights of every blend type, trees of nodes into leaf lists with
// their average duration, and how a state plays its leaves.
#include <gtest/gtest.h>

#include <math.h>

#include <new>
#include <utility>
#include <vector>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/BlendTree.h"
#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"

namespace kinetra_blend_tree_tests
{

using namespace kinetra;

namespace
{
    using Weights = std::vector<float>;

    // Builds constant data in the inherited `allocator`, while leaf lists and scratch come from
    // `heap` and are destroyed by the test that created them. The node helpers return pointers
    // that go into Tree in order, and children are named by their index in that order.
    class BlendTreeTest : public kinetratest::ConstantFixture
    {
    protected:
        // Float parameters with the given IDs and values.
        BlendTreeInput Parameters(const std::vector<std::pair<uint32_t, float>>& parameters)
        {
            ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeFloat, (uint32_t)parameters.size(), allocator);
            // Entry i of the constant and float i of the value array belong to the same parameter,
            // because all of them are floats. IDs can therefore be in any order and need not start
            // at 0.
            for (size_t i = 0; i < parameters.size(); ++i)
                constant->m_ValueArray[(uint32_t)i].m_ID = parameters[i].first;
            ValueArray* values = CreateValueArray(*constant, allocator);
            for (size_t i = 0; i < parameters.size(); ++i)
                values->m_FloatValues[(uint32_t)i] = parameters[i].second;
            return BlendTreeInput{constant, values};
        }

        // Copies the items into `allocator`, so a constant may point at them after the vector,
        // often a temporary in the call, is gone.
        template<class T>
        T* Array(const std::vector<T>& items)
        {
            T* array = NewConstantArray<T>(allocator, (uint32_t)items.size());
            for (size_t i = 0; i < items.size(); ++i)
                array[i] = items[i];
            return array;
        }

        // Enough on its own for the simple directional blend. Freeform adds its magnitude, pair
        // and neighbour tables on top.
        Blend2dDataConstant& Positions(const std::vector<Vector2f>& positions)
        {
            Blend2dDataConstant* data = NewConstant<Blend2dDataConstant>(allocator);
            data->m_ChildCount = (uint32_t)positions.size();
            data->m_ChildPositionArray.Set(Array(positions));
            return *data;
        }

        // Freeform data: every child the neighbour of every other, pairs given by entry.
        Blend2dDataConstant& Freeform(const std::vector<Vector2f>& positions, const std::vector<float>& magnitudes,
                                      const std::vector<Vector2f>& pairVectors, const std::vector<float>& pairInverse)
        {
            Blend2dDataConstant& data = Positions(positions);
            const uint32_t n = (uint32_t)positions.size();
            data.m_ChildMagnitudeCount = n;
            data.m_ChildMagnitudeArray.Set(Array(magnitudes));
            // The pair tables are full n × n squares, diagonal included, so the callers pass four
            // entries for two children even though entries 0 and 3 pair a child with itself.
            data.m_ChildPairVectorCount = n * n;
            data.m_ChildPairVectorArray.Set(Array(pairVectors));
            data.m_ChildPairAvgMagInvCount = n * n;
            data.m_ChildPairAvgMagInvArray.Set(Array(pairInverse));
            MotionNeighborList* lists = NewConstantArray<MotionNeighborList>(allocator, n);
            for (uint32_t i = 0; i < n; ++i)
            {
                // With two children the lists come out as {1} and {0}. A child is never its own
                // neighbour.
                std::vector<uint32_t> others;
                for (uint32_t j = 0; j < n; ++j)
                    if (j != i)
                        others.push_back(j);
                lists[i].m_Count = (uint32_t)others.size();
                // The copy is needed because `others` ends with this pass of the loop.
                lists[i].m_NeighborArray.Set(Array(others));
            }
            data.m_ChildNeighborListCount = n;
            data.m_ChildNeighborListArray.Set(lists);
            return data;
        }

        // `duration` is a factor on the clip's length, not seconds: 2 on a 4 s clip makes it last
        // 8 s and play at half speed.
        BlendTreeNodeConstant* Leaf(uint32_t clip, float duration = 1.0f)
        {
            BlendTreeNodeConstant* node = NewConstant<BlendTreeNodeConstant>(allocator);
            node->m_ClipID = clip;
            node->m_Duration = duration;
            return node;
        }

        // Thresholds and children run in parallel: children[i] has its full weight where the
        // parameter equals thresholds[i]. The thresholds are given in ascending order.
        BlendTreeNodeConstant* Inner1d(uint32_t parameter, const std::vector<float>& thresholds,
                                       const std::vector<uint32_t>& children)
        {
            BlendTreeNodeConstant* node = Inner(kBlendTree1d, children);
            node->m_BlendEventID = parameter;
            Blend1dDataConstant* data = NewConstant<Blend1dDataConstant>(allocator);
            data->m_ChildCount = (uint32_t)thresholds.size();
            data->m_ChildThresholdArray.Set(Array(thresholds));
            node->m_Blend1dData.Set(data);
            return node;
        }

        // Takes one parameter ID per child, in the same order as the children, where a 1D node has
        // a single parameter for all of them.
        BlendTreeNodeConstant* InnerDirect(const std::vector<uint32_t>& parameters, const std::vector<uint32_t>& children,
                                           bool normalized = false)
        {
            BlendTreeNodeConstant* node = Inner(kBlendTreeDirect, children);
            node->m_BlendDirectData.Set(&Direct(parameters, normalized));
            return node;
        }

        // Kept apart from InnerDirect so that the weights can also be computed without a node or a
        // tree.
        BlendDirectDataConstant& Direct(const std::vector<uint32_t>& parameters, bool normalized)
        {
            BlendDirectDataConstant* data = NewConstant<BlendDirectDataConstant>(allocator);
            data->m_ChildCount = (uint32_t)parameters.size();
            data->m_ChildBlendEventIDArray.Set(Array(parameters));
            data->m_NormalizedBlendValues = normalized;
            return *data;
        }

        // Sets up what all inner nodes share. The blend data that matches `type` must be added by
        // the caller, as Inner1d and InnerDirect do.
        BlendTreeNodeConstant* Inner(uint32_t type, const std::vector<uint32_t>& children)
        {
            BlendTreeNodeConstant* node = NewConstant<BlendTreeNodeConstant>(allocator);
            node->m_BlendType = type;
            node->m_ChildCount = (uint32_t)children.size();
            node->m_ChildIndices.Set(Array(children));
            return node;
        }

        // The first node is the root, and the child indices of the others count within this same
        // vector. An empty vector gives a tree with a node count of 0.
        BlendTreeConstant& Tree(const std::vector<BlendTreeNodeConstant*>& nodes)
        {
            BlendTreeConstant* tree = NewConstant<BlendTreeConstant>(allocator);
            tree->m_NodeCount = (uint32_t)nodes.size();
            OffsetPtr<BlendTreeNodeConstant>* array = NewConstantArray<OffsetPtr<BlendTreeNodeConstant>>(allocator, tree->m_NodeCount);
            for (size_t i = 0; i < nodes.size(); ++i)
                array[i].Set(nodes[i]);
            tree->m_NodeArray.Set(array);
            return *tree;
        }

        // Leaves of the list as (clip, weight, leaf index) until the end marker.
        std::vector<std::vector<float>> Leaves(const BlendTreeLeafList& list)
        {
            std::vector<std::vector<float>> leaves;
            // The capacity is tested first, since a completely filled list has no room for an end
            // marker and the read would run past its last leaf.
            for (uint32_t i = 0; i < list.m_Capacity && list.m_Leaves[i].m_ClipID != -1; ++i)
                leaves.push_back({(float)list.m_Leaves[i].m_ClipID, list.m_Leaves[i].m_Weight, (float)list.m_Leaves[i].m_LeafIndex});
            return leaves;
        }

        // Separate from `allocator`: what is created here has to be handed back with the matching
        // destroy call.
        memory::KinetraAllocator heap{kMemTest};
    };

    // Compares as many weights as are expected and ignores the rest of the buffer, so one buffer
    // can serve cases with different child counts.
    void ExpectWeights(const Weights& expected, const float* weights)
    {
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(expected[i], weights[i], 1e-5f) << "child " << i;
    }

    float Sum(const float* weights, uint32_t count)
    {
        float sum = 0.0f;
        for (uint32_t i = 0; i < count; ++i)
            sum += weights[i];
        return sum;
    }
}

TEST_F(BlendTreeTest, OneDimensionalWeightsAreLinearBetweenTheThresholdsAroundTheValue)
{
    struct Case
    {
        std::vector<float> thresholds;
        float x;
        Weights expected;
    };
    // At 1.5 the value lies halfway between thresholds 1 and 2, so each gets 0.5. For {-1, 3} at 2
    // the second child gets (2 + 1) / 4 = 0.75. Values outside the range give the nearest end
    // child the full weight, and two equal thresholds at the value both get 1.
    const Case cases[] = {
        {{0, 1, 2}, 1.5f, {0, 0.5f, 0.5f}},
        {{0, 1, 2}, -3.0f, {1, 0, 0}},
        {{0, 1, 2}, 7.0f, {0, 0, 1}},
        {{0, 1, 2}, 0.25f, {0.75f, 0.25f, 0}},
        {{1, 1}, 1.0f, {1, 1}},
        {{-1, 3}, 2.0f, {0.25f, 0.75f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        Blend1dDataConstant data;
        data.m_ChildCount = (uint32_t)c.thresholds.size();
        data.m_ChildThresholdArray.Set(Array(c.thresholds));
        // Starts at -1, which no case expects, so a child whose weight is not written fails the
        // comparison.
        float weights[3] = {-1, -1, -1};
        ComputeBlend1dWeights(data, data.m_ChildCount, c.x, weights);
        ExpectWeights(c.expected, weights);
    }
}

TEST_F(BlendTreeTest, SimpleDirectionalWeightsShareBetweenTheNeighbouringDirectionsAndTheCentre)
{
    // Child 0 is the centre and children 1 to 4 point along the axes, which makes the shares easy
    // to work out by hand.
    const std::vector<Vector2f> star = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(-1, 0), Vector2f(0, -1)};
    struct Case
    {
        const char* name;
        std::vector<Vector2f> positions;
        Vector2f p;
        Weights expected;
    };
    // The point is split along the two directions around it and the centre takes what is left of
    // 1. (0.5, 0) is 0.5 of child 1, leaving 0.5 for the centre; (0.5, 0.5) is 0.5 of children 1
    // and 2, leaving nothing. (2, 0) would be 2 of child 1 and is brought back to 1.
    const Case cases[] = {
        {"one child", {Vector2f(3, 3)}, Vector2f(-1, 0), {1}},
        {"at the centre", star, Vector2f(0, 0), {1, 0, 0, 0, 0}},
        {"at zero without a centre", {Vector2f(1, 0), Vector2f(0, 1)}, Vector2f(0, 0), {0.5f, 0.5f}},
        {"half way out", star, Vector2f(0.5f, 0), {0.5f, 0.5f, 0, 0, 0}},
        {"between two directions", star, Vector2f(0.5f, 0.5f), {0, 0.5f, 0.5f, 0, 0}},
        {"past a direction", star, Vector2f(2, 0), {0, 1, 0, 0, 0}},
        {"two centres", {Vector2f(0, 0), Vector2f(0, 0)}, Vector2f(1, 0), {0, 0}},
        // Opposite children: no pair to solve, the weight is shared.
        {"opposite children", {Vector2f(0, 1), Vector2f(0, -1)}, Vector2f(1, 0), {0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sized for the star, the case with the most children.
        float weights[5] = {-1, -1, -1, -1, -1};
        ComputeSimpleDirectional2dWeights(Positions(c.positions), (uint32_t)c.positions.size(), c.p, weights);
        ExpectWeights(c.expected, weights);
    }
}

TEST_F(BlendTreeTest, FreeformWeightsFollowTheNeighboursInfluenceAndNormalise)
{
    const float half = 1.5707964f;
    // Two directions a quarter turn apart, pairs (angle, magnitude difference).
    Blend2dDataConstant& directional =
        Freeform({Vector2f(1, 0), Vector2f(0, 1)}, {1, 1}, {Vector2f(0, 0), Vector2f(-half, 0), Vector2f(half, 0), Vector2f(0, 0)},
                 {0, 1, 1, 0});
    // `work` needs one entry per child. It receives the vector from each child to the point, in
    // the same space as the pair vectors.
    float weights[2];
    Vector2f work[2];
    // The point lies on child 0, so child 1 has no influence left.
    ComputeFreeformDirectional2dWeights(directional, 2, Vector2f(1, 0), weights, work);
    ExpectWeights({1, 0}, weights);
    // Child 1 points a quarter turn past the input, so the angle from it to the point is negative.
    // This pins the sign the pair vectors have to agree with.
    EXPECT_NEAR(-half, work[1].x, 1e-5f);
    // The diagonal is an eighth of a turn from both children and differs from both in magnitude by
    // the same amount, so the weights must be equal.
    ComputeFreeformDirectional2dWeights(directional, 2, Vector2f(1, 1), weights, work);
    ExpectWeights({0.5f, 0.5f}, weights);

    // A centre child whose pair has no direction: passed over, no NaN.
    Blend2dDataConstant& degenerate = Freeform({Vector2f(0, 0), Vector2f(1, 0)}, {0, 1}, std::vector<Vector2f>(4), {0, 0, 0, 0});
    // All four pair vectors and inverses are zero here, so there is no pair that could be
    // projected on.
    ComputeFreeformDirectional2dWeights(degenerate, 2, Vector2f(1, 0), weights, work);
    EXPECT_FALSE(isnan(weights[0]) || isnan(weights[1]));
    // How the weight is split between the two is left open; it must still add up to 1.
    EXPECT_NEAR(1.0f, Sum(weights, 2), 1e-5f);

    // Cartesian: pair vector k = j·n + i is cj - ci, inverse its squared length.
    Blend2dDataConstant& cartesian =
        Freeform({Vector2f(0, 0), Vector2f(1, 0)}, {0, 1}, {Vector2f(0, 0), Vector2f(-1, 0), Vector2f(1, 0), Vector2f(0, 0)},
                 {0, 1, 1, 0});
    // From child 0 the point is 0.25 along the pair, leaving 1 - 0.25 = 0.75. From child 1 it is
    // 0.75 along the opposite pair, leaving 0.25.
    ComputeFreeformCartesian2dWeights(cartesian, 2, Vector2f(0.25f, 0), weights, work);
    ExpectWeights({0.75f, 0.25f}, weights);
    // Beyond child 1 the influence of child 0 is 1 - 2 = -1, which counts as 0, and normalising
    // gives child 1 the whole weight.
    ComputeFreeformCartesian2dWeights(cartesian, 2, Vector2f(2, 0), weights, work);
    ExpectWeights({0, 1}, weights);
}

TEST_F(BlendTreeTest, DirectWeightsAreTheParametersNormalisedOnlyPastOne)
{
    struct Case
    {
        const char* name;
        float a;
        float b;
        bool normalized;
        Weights expected;
    };
    // 0.8 + 0.6 = 1.4 is above 1, so both are divided by it. 0.5 + 0.25 stays as it is and is not
    // raised to 1. The negative value counts as 0 before the sum is taken, which leaves 0.3
    // unscaled.
    const Case cases[] = {
        {"normalised", 0.8f, 0.6f, true, {0.8f / 1.4f, 0.6f / 1.4f}},
        {"as they are", 0.8f, 0.6f, false, {0.8f, 0.6f}},
        {"negative", -0.5f, 0.3f, true, {0, 0.3f}},
        {"below one", 0.5f, 0.25f, true, {0.5f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float weights[3] = {-1, -1, -1};
        ComputeDirectWeights(Direct({1, 2}, c.normalized), 2, Parameters({{1, c.a}, {2, c.b}}), weights);
        ExpectWeights(c.expected, weights);
    }
    // No parameter, or one that does not exist: 0.
    float weights[2] = {-1, -1};
    // kNoBlendEvent stands for a child without a parameter, and ID 9 is not among the parameters.
    // Parameter 1 is there with value 1, so a fallback to the first parameter would show.
    ComputeDirectWeights(Direct({kNoBlendEvent, 9}, false), 2, Parameters({{1, 1.0f}}), weights);
    ExpectWeights({0, 0}, weights);
}

TEST_F(BlendTreeTest, TreesWeightTheirLeavesAndAverageTheDurations)
{
    // Clip 0 lasts 2 s, clip 1 lasts 4 s.
    animationtest::Owned<AnimationClip> clips[2];
    ClipBindings entries[2] = {};
    const float lengths[2] = {2.0f, 4.0f};
    for (int i = 0; i < 2; ++i)
    {
        // Taken from the clip's own allocator, so the muscle clip's memory goes with the clip that
        // is given it.
        void* memory = clips[i]->m_ClipAllocator.Allocate(sizeof(ClipMuscleConstant), alignof(ClipMuscleConstant));
        ClipMuscleConstant* muscle = new (memory) ClipMuscleConstant();
        // The start is not 0, so a length taken from the stop time alone would be 3 or 5 instead
        // of 2 or 4.
        muscle->m_StartTime = 1.0f;
        muscle->m_StopTime = 1.0f + lengths[i];
        clips[i]->SetMuscleClip(muscle, sizeof(ClipMuscleConstant));
        // The position in this array is the clip ID that the leaves refer to.
        entries[i].m_Clip = clips[i].object;
    }
    ClipSetBindings set = {};
    set.m_ClipCount = 2;
    set.m_Clips = entries;

    struct Case
    {
        const char* name;
        std::vector<std::pair<uint32_t, float>> parameters;
        std::vector<std::vector<float>> leaves;  // clip, weight, leaf index
        float duration;
    };
    // The average is divided by the total weight: the lighter inner node gives 0.5 × 8 / 0.5 = 8,
    // not 4. With no weight at all it is 1. A root parameter that does not exist yields no leaves;
    // read as 0 it would have selected clip 0.
    const Case cases[] = {
        // Clip 1 plays at half speed (duration factor 2): 0.5 × 2 + 0.5 × 8.
        {"half way", {{1, 0.5f}, {2, 1.0f}}, {{0, 0.5f, 0}, {1, 0.5f, 1}}, 5.0f},
        {"the second leaf alone keeps its index", {{1, 1.0f}, {2, 1.0f}}, {{1, 1.0f, 1}}, 8.0f},
        // The direct node below the second child weighs 0.5 of its half.
        {"a lighter inner node", {{1, 1.0f}, {2, 0.5f}}, {{1, 0.5f, 1}}, 8.0f},
        {"nothing weighted", {{1, 1.0f}, {2, 0.0f}}, {}, 1.0f},
        {"a missing parameter", {{2, 1.0f}}, {}, 1.0f},
    };
    // Root: 1D on parameter 1 over leaf clip 0 and a direct node (parameter 2) over clip 1.
    BlendTreeConstant& tree =
        Tree({Inner1d(1, {0, 1}, {1, 2}), Leaf(0), InnerDirect({2}, {3}), Leaf(1, 2.0f)});
    // Room for more than the two leaves, so the end marker is exercised. The scratch is sized to
    // the four nodes of the tree.
    BlendTreeLeafList* list = CreateBlendTreeLeafList(4, heap);
    BlendTreeScratch* scratch = CreateBlendTreeScratch(4, heap);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // List and scratch are reused between cases, so an evaluation has to replace the former
        // result completely: the empty cases come after ones that left a leaf behind.
        EvaluateBlendTree(tree, Parameters(c.parameters), *list, *scratch, &set);
        // Exact comparison works because the weights 0.5 and 1 have no rounding error in binary.
        EXPECT_EQ(c.leaves, Leaves(*list));
        EXPECT_NEAR(c.duration, list->m_AverageDuration, 1e-5f);
    }
    // The last case left the list empty, so the two leaves have to be evaluated again before their
    // time scales can be read.
    EvaluateBlendTree(tree, Parameters({{1, 0.5f}, {2, 1.0f}}), *list, *scratch, &set);
    // The time scale is the inverse of the duration factor: 1 / 2.
    EXPECT_EQ(0.5f, list->m_Leaves[1].m_TimeScale);
    EXPECT_EQ(1.0f, list->m_Leaves[0].m_TimeScale);
    // Without clips the lengths are 0.
    EvaluateBlendTree(tree, Parameters({{1, 0.5f}, {2, 1.0f}}), *list, *scratch, nullptr);
    // There are weighted leaves here, so the result is their average length of 0 and not the 1
    // used when nothing is weighted.
    EXPECT_EQ(0.0f, list->m_AverageDuration);
    DestroyBlendTreeLeafList(list, heap);
    DestroyBlendTreeScratch(scratch, heap);
}

TEST_F(BlendTreeTest, ATreeWithoutNodesHasNoLeavesAndLastsOne)
{
    BlendTreeLeafList* list = CreateBlendTreeLeafList(1, heap);
    BlendTreeScratch* scratch = CreateBlendTreeScratch(1, heap);
    EvaluateBlendTree(Tree({}), Parameters({}), *list, *scratch, nullptr);
    // A new leaf has clip ID 0, not -1, so the list reads as empty only if the evaluation wrote
    // the end marker.
    EXPECT_TRUE(Leaves(*list).empty());
    EXPECT_EQ(1.0f, list->m_AverageDuration);
    DestroyBlendTreeLeafList(list, heap);
    DestroyBlendTreeScratch(scratch, heap);
}

TEST_F(BlendTreeTest, AStatePlaysItsLeavesWithItsSpeedMirrorAndCycleOffset)
{
    StateConstant state;
    state.m_Speed = 2.0f;
    state.m_Mirror = true;
    state.m_CycleOffset = 0.2f;
    // Its time scale is 0.5 and its own cycle offset 0.1; it is not mirrored.
    BlendTreeLeaf leaf = {1.0f, 0, 0.5f, false, 0.1f, 0};
    const StateBlendSettings settings = ResolveStateBlendSettings(state, Parameters({}));
    const LeafPlayback playback = GetLeafPlayback(state, settings, leaf);
    // State and leaf offsets add up, and mirroring shifts by another half cycle: 0.2 + 0.1 + 0.5 =
    // 0.8.
    EXPECT_NEAR(0.8f, playback.m_CycleOffset, 1e-6f);
    EXPECT_TRUE(playback.m_Mirror);
    // State speed times the leaf's time scale, 2 × 0.5.
    EXPECT_EQ(1.0f, playback.m_Speed);
    leaf.m_Mirror = true;
    // Two mirrors cancel out: the flags of state and leaf combine as an exclusive or.
    EXPECT_FALSE(GetLeafPlayback(state, settings, leaf).m_Mirror);

    // Parameters take over; the offset is clamped to [0, 1].
    state.m_CycleOffsetParamID = 7;
    state.m_MirrorParamID = 8;
    // Holds a float with ID 7 and nothing with ID 8, so one parameter is found and the other is
    // not.
    ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeFloat, 1, allocator);
    constant->m_ValueArray[0].m_ID = 7;
    ValueArray* values = CreateValueArray(*constant, allocator);
    values->m_FloatValues[0] = 1.5f;
    StateBlendSettings fromParameters = ResolveStateBlendSettings(state, BlendTreeInput{constant, values});
    EXPECT_EQ(1.0f, fromParameters.m_CycleOffset);
    EXPECT_TRUE(fromParameters.m_Mirror);  // no bool parameter 8: the state's own
    EXPECT_EQ(0.5f, fromParameters.m_MirrorHalf);
}

TEST_F(BlendTreeTest, LeafListsAndScratchStartClearedAndARefusalLeavesNothing)
{
    BlendTreeLeafList* list = CreateBlendTreeLeafList(2, heap);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(2u, list->m_Capacity);
    EXPECT_EQ(0.0f, list->m_AverageDuration);
    // Not the end marker: a list that was never evaluated must not be read as an empty one.
    EXPECT_EQ(0, list->m_Leaves[1].m_ClipID);
    EXPECT_EQ(1.0f, list->m_Leaves[1].m_TimeScale);
    EXPECT_EQ(0.0f, list->m_Leaves[1].m_Weight);
    DestroyBlendTreeLeafList(list, heap);

    // Refuses at a later point each time, so a failure is tried with nothing allocated yet and
    // with earlier parts already in place.
    for (int refuse = 0; refuse < 5; ++refuse)
    {
        SCOPED_TRACE(refuse);
        kinetratest::CountingAllocator counting;
        counting.refuseAt = refuse;
        BlendTreeScratch* scratch = CreateBlendTreeScratch(3, counting);
        EXPECT_EQ(nullptr, scratch);
        // Whatever was obtained before the refusal has been given back.
        EXPECT_EQ(0, counting.live);
        // A leaf list is made in fewer steps than a scratch, so just the first two refusal points
        // apply to it.
        if (refuse < 2)
        {
            kinetratest::CountingAllocator lists;
            lists.refuseAt = refuse;
            EXPECT_EQ(nullptr, CreateBlendTreeLeafList(3, lists));
            EXPECT_EQ(0, lists.live);
        }
    }
}

}  // namespace kinetra_blend_tree_tests
