#pragma once
// [SECTION] Blend tree evaluation: the leaf weights of one blend tree from the controller's
// parameters, written into a leaf list, with the weighted average duration of the leaves.
//
// Nodes are visited in array order (parents before children), node 0 starting at weight 1;
// an inner node splits its weight among its children by its blend type, a leaf with weight
// above 0 becomes a leaf record. Every leaf, weighted or not, takes the next leaf index: the
// clip input it drives in its state mixer. A 1D or 2D node whose parameter is missing gives
// its children weight 0. Average duration: Σ |clip length × m_Duration| × w, divided by the
// weight sum when that is below 1; 1 when nothing is weighted.
//
// Weight rules by type (count n, parameters p):
//   1D             x clamped to the thresholds; linear between the two around it, equal
//                  thresholds both 1
//   simple 2D      the centre child (at 0, 0) and the two children around p's direction,
//                  solved as p = a·cA + b·cB; the rest of 1 goes to the centre or to all
//   freeform dir.  per child 1 - |angle|/π, lowered by each neighbour's influence in
//                  (angle, magnitude) space; normalised, 1/n each when nothing is left
//   freeform cart. per child the smallest influence 1 - (p - ci)·v·g over its neighbours;
//                  normalised
//   direct         each child its parameter (negatives 0); divided by the total when that
//                  passes 1 and the node normalises
// Degenerate pairs (collinear children, a zero pair vector) that would divide by zero are
// passed over, so no weight is ever NaN.
//
// The constant is trusted (ValidateControllerConstant). Scratch and leaf list are made once
// per state machine for its largest tree; evaluation allocates nothing and may run on any
// thread that owns the scratch.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"

namespace kinetra
{
namespace memory { class Allocator; }
    struct Blend1dDataConstant;
    struct Blend2dDataConstant;
    struct BlendDirectDataConstant;
    struct BlendTreeConstant;
    struct ClipSetBindings;
    struct StateConstant;
    struct ValueArray;
    struct ValueArrayConstant;

    // [SECTION] Records
    // The parameters a tree reads: found by ID in the constant, read from the values.
    struct BlendTreeInput
    {
        const ValueArrayConstant* m_Constant;
        const ValueArray* m_Values;
    };

    struct BlendTreeLeaf
    {
        float m_Weight;
        int32_t m_ClipID;     // -1 ends the list
        float m_TimeScale;    // 1 / m_Duration, 1 for a duration of 0
        bool m_Mirror;
        float m_CycleOffset;
        int32_t m_LeafIndex;  // among all leaves of the tree in node order
    };

    struct BlendTreeLeafList
    {
        BlendTreeLeaf* m_Leaves;
        uint32_t m_Capacity;
        float m_AverageDuration;
    };

    struct BlendTreeScratch
    {
        uint32_t m_Capacity;  // nodes, and children of one node
        float* m_NodeWeights;
        float* m_ChildWeights;
        int32_t* m_NeighborIndices;
        Vector2f* m_WorkPoints;
    };

    // [SECTION] Lifetime
    // capacity records of weight 0, clip 0, time scale 1; null when refused (nothing left).
    BlendTreeLeafList* CreateBlendTreeLeafList(uint32_t capacity, memory::Allocator& allocator);
    void DestroyBlendTreeLeafList(BlendTreeLeafList* list, memory::Allocator& allocator);
    // Weights and neighbour indices zeroed; null when refused (nothing left).
    BlendTreeScratch* CreateBlendTreeScratch(uint32_t capacity, memory::Allocator& allocator);
    void DestroyBlendTreeScratch(BlendTreeScratch* scratch, memory::Allocator& allocator);

    // [SECTION] Parameters
    // The float (or bool) value of the parameter with the ID; false when there is none of
    // that type.
    bool GetBlendFloatParameter(const BlendTreeInput& input, uint32_t id, float& value);
    bool GetBlendBoolParameter(const BlendTreeInput& input, uint32_t id, bool& value);

    // [SECTION] Child weights: weights gets count entries.
    void ComputeBlend1dWeights(const Blend1dDataConstant& data, uint32_t count, float x, float* weights);
    void ComputeSimpleDirectional2dWeights(const Blend2dDataConstant& data, uint32_t count, Vector2f p, float* weights);
    // workPoints gets count entries too.
    void ComputeFreeformDirectional2dWeights(const Blend2dDataConstant& data, uint32_t count, Vector2f p, float* weights,
                                             Vector2f* workPoints);
    void ComputeFreeformCartesian2dWeights(const Blend2dDataConstant& data, uint32_t count, Vector2f p, float* weights,
                                           Vector2f* workPoints);
    void ComputeDirectWeights(const BlendDirectDataConstant& data, uint32_t count, const BlendTreeInput& input,
                              float* weights);

    // [SECTION] Trees
    // Fills the list; the clip lengths come from clips (0 for a clip it lacks; null: all 0).
    void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeLeafList& leaves,
                           BlendTreeScratch& scratch, const ClipSetBindings* clips);

    // How a state plays its leaves: mirror and cycle offset from the state or its
    // parameters (the offset clamped to [0, 1]), half a cycle more when mirrored.
    struct StateBlendSettings
    {
        bool m_Mirror;
        float m_CycleOffset;
        float m_MirrorHalf;
    };
    StateBlendSettings ResolveStateBlendSettings(const StateConstant& state, const BlendTreeInput& input);

    // What the clip playable of one leaf gets.
    struct LeafPlayback
    {
        float m_Speed;        // the state's speed × the leaf's time scale
        bool m_Mirror;        // the state's and the leaf's differ
        float m_CycleOffset;  // mirror half + state offset + leaf offset
    };
    LeafPlayback GetLeafPlayback(const StateConstant& state, const StateBlendSettings& settings, const BlendTreeLeaf& leaf);
}
