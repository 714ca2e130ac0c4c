// Mixing through the animation playables against a plain weighted-sum loop.
//   1000 values (200 positions, 200 quaternions, 100 scales, 500 floats) held by two pose
//   playables. BM_MixerTwoInputs mixes them at 0.5 / 0.5 through a mixer (accumulate, fill,
//   normalise); BM_LayerMixerTwoLayers lays them as two override layers (1.0, 0.5);
//   BM_PlainWeightedSum sums the same two arrays with the same weights into one. Aim: within
//   2 times the plain loop.
//   BM_StateMachineThreeLayers: one update of the three state machines of a built controller
//   (3 layers, 3 states each, a two-leaf blend tree per state), without a sub-graph.
// Counter: allocations per frame outside the job-temporary label (aim 0).
#include <benchmark/benchmark.h>

#include <math.h>

#include <random>
#include <vector>

#include "Benchmarks/Animation/AnimationBenchAllocations.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Evaluation/AnimatorBindingContext.h"
#include "Runtime/Animation/Evaluation/EvaluationOutputBuffers.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstantBuilder.h"
#include "Runtime/Animation/Kinetra/ControllerRecords.h"
#include "Runtime/Animation/Kinetra/StateMachine.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

namespace playable_mixing_benchmarks
{
    using namespace kinetra;

    // The four counts add up to 1000. Entries are laid out in this order in the value description.
    constexpr uint32_t kPositions = 200, kQuaternions = 200, kScales = 100, kFloats = 500;

    // Two pose playables holding random values, a binding context and an output view.
    struct MixingScene
    {
        // Members are initialised in order, so the heap exists before the constructor body
        // allocates from it, and it is destroyed only after the destructor body has released those
        // objects.
        memory::KinetraAllocator heap{kMemAnimation};
        PlayableGraph* graph = GetDirectorManager().CreateGraph();
        ValueArrayConstant* constant = nullptr;
        ValueArray* defaults = nullptr;
        EvaluationOutputBuffers* output = nullptr;
        EvaluationOutputBuffers* sources[2] = {};
        AnimationPosePlayable* poses[2] = {};
        AnimatorBindingContext context;
        AnimationOutputView view;

        MixingScene()
        {
            constant = CreateValueArrayConstant(kValueTypeUnset, kPositions + kQuaternions + kScales + kFloats, heap);
            // at runs through all 1000 entries while i restarts for each type. Entry 450 gets id
            // 451, type scale and index 50, since the scales begin at 400. Ids start at 1, so no
            // entry has id 0.
            uint32_t at = 0;
            const uint32_t counts[4] = {kPositions, kQuaternions, kScales, kFloats};
            const uint32_t types[4] = {kValueTypePosition, kValueTypeQuaternion, kValueTypeScale, kValueTypeFloat};
            for (int t = 0; t < 4; ++t)
                for (uint32_t i = 0; i < counts[t]; ++i, ++at)
                {
                    constant->m_ValueArray[at].m_ID = at + 1;
                    constant->m_ValueArray[at].m_Type = types[t];
                    constant->m_ValueArray[at].m_Index = i;
                }
            defaults = CreateValueArray(*constant, heap);
            // The context holds plain pointers to the description and the defaults, so both must
            // stay alive while a playable is bound to it.
            context.m_ValueConstant = constant;
            context.m_DefaultValues = defaults;
            context.m_SingleLayer = 1;
            // The output and the two sources are created with the same description and flags, so
            // their value arrays line up index by index.
            output = CreateLayerBuffers(*constant, false, false, true, heap);
            view = MakeOutputView(*output);
            std::mt19937 random(5);
            std::uniform_real_distribution<float> value(-1.0f, 1.0f);
            for (int s = 0; s < 2; ++s)
            {
                sources[s] = CreateLayerBuffers(*constant, false, false, true, heap);
                ValueArray& v = *sources[s]->m_Values;
                for (uint32_t i = 0; i < v.m_PositionCount; ++i)
                    v.m_PositionValues[i] = float4(value(random), value(random), value(random), 0.0f);
                for (uint32_t i = 0; i < v.m_QuaternionCount; ++i)
                {
                    // With w fixed at 1 the squared length is at least 1, so the division is
                    // always defined. For x = y = z = -1, n is 0.5 and the result is (-0.5, -0.5,
                    // -0.5, 0.5). Every w stays positive, so an equal mix of the two sources
                    // cannot come out with zero length.
                    const float x = value(random), y = value(random), z = value(random), w = 1.0f;
                    const float n = 1.0f / sqrtf(x * x + y * y + z * z + w * w);
                    v.m_QuaternionValues[i] = float4(x * n, y * n, z * n, w * n);
                }
                for (uint32_t i = 0; i < v.m_ScaleCount; ++i)
                    v.m_ScaleValues[i] = float4(1.0f + value(random), 1.0f, 1.0f, 0.0f);
                for (uint32_t i = 0; i < v.m_FloatCount; ++i)
                    v.m_FloatValues[i] = value(random);
                // Sets the mask for every value of the source before the pose playable receives
                // the buffers.
                FillMask(*sources[s]->m_ValueMask, 1);
                poses[s] = AnimationPosePlayable::Create(*graph);
                // Each pose is bound to the context before a capture is requested and its source
                // buffers are handed over.
                poses[s]->Bind(context);
                poses[s]->RequestCapture();
                poses[s]->PrepareLayer(context, sources[s]);
            }
        }
        // Teardown runs from users to data: the poses are unbound, the graph is destroyed, and
        // only then are the buffers and the description released. The poses are not deleted one by
        // one because they were created in the graph.
        ~MixingScene()
        {
            for (AnimationPosePlayable* pose : poses)
                pose->Unbind();
            GetDirectorManager().DestroyGraph(graph->GetHandle());
            // Runs directly after DestroyGraph, so any queued graph work is carried out before the
            // buffers below are freed.
            GetDirectorManager().ExecuteGraphCommands();
            for (EvaluationOutputBuffers* source : sources)
                DestroyLayerBuffers(source, heap);
            DestroyLayerBuffers(output, heap);
            DestroyValueArray(defaults, heap);
            DestroyValueArrayConstant(constant, heap);
        }
    };

    // The scene's two poses as inputs 0 and 1 of a mixer, with their weights.
    void FeedPoses(MixingScene& scene, AnimationPlayable& mixer, float first, float second)
    {
        // Neither call names a port, so the order of connection decides which pose becomes input 0
        // and which weight it gets.
        Playable::Connect(scene.poses[0], &mixer, -1, -1);
        Playable::Connect(scene.poses[1], &mixer, -1, -1);
        mixer.SetInputWeight(0, first);
        mixer.SetInputWeight(1, second);
    }

    // Shared driver: step is one frame. It is a template parameter, so the lambda can be inlined
    // and adds no indirect call to the timing.
    template<class Step>
    void RunFrames(benchmark::State& state, Step step)
    {
        // Each lambda type makes its own instantiation with its own static, so the install
        // function runs once per benchmark that uses this driver, and it has to accept being
        // called again.
        static bool counting = animationbench::InstallAllocationCounter();
        // Eight frames run before the allocation count is read, so memory that is allocated on
        // first use does not show up as a cost per frame.
        for (int warm = 0; warm < 8; ++warm)
            step();
        const uint64_t before = animationbench::AllocationsOutsideTempJob();
        for (auto _ : state)
            step();
        // Only the growth since the warm-up is counted: 500 new allocations over 1000 iterations
        // give 0.5. A result of -1 means that the counter could not be installed, which keeps it
        // apart from a true 0.
        state.counters["allocs/frame"] =
            counting ? (double)(animationbench::AllocationsOutsideTempJob() - before) / (double)state.iterations() : -1;
        state.counters["values"] = kPositions + kQuaternions + kScales + kFloats;
    }

    // The mixer belongs to the scene's graph and goes away with it. The scene's destructor unbinds
    // only the two poses, so the mixer is unbound here, before the scene ends.
    void BM_MixerTwoInputs(benchmark::State& state)
    {
        MixingScene scene;
        AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(*scene.graph);
        FeedPoses(scene, *mixer, 0.5f, 0.5f);
        mixer->Bind(scene.context);  // as the Animator binds its tree
        const AnimationEvaluationInput input;
        // Captures by reference are fine because RunFrames calls the lambda only while these
        // locals are alive.
        RunFrames(state, [&] {
            mixer->EvaluateAnimation(scene.context, input, scene.view);
            benchmark::DoNotOptimize(scene.output->m_Values->m_FloatValues[0]);
        });
        mixer->Unbind();
    }
    BENCHMARK(BM_MixerTwoInputs)->Unit(benchmark::kMicrosecond);

    void BM_LayerMixerTwoLayers(benchmark::State& state)
    {
        MixingScene scene;
        AnimationLayerMixerPlayable* layers = AnimationLayerMixerPlayable::Create(*scene.graph);
        // With override blending, a second layer at 0.5 covers half of the first. Values 2 and 4
        // give 3, the same as the equal mix in the other two benchmarks.
        FeedPoses(scene, *layers, 1.0f, 0.5f);
        layers->Bind(scene.context);
        const AnimationEvaluationInput input;
        RunFrames(state, [&] {
            layers->EvaluateAnimation(scene.context, input, scene.view);
            benchmark::DoNotOptimize(scene.output->m_Values->m_FloatValues[0]);
        });
        // As with the mixer, this has to happen before the scene tears down the graph and the
        // context.
        layers->Unbind();
    }
    BENCHMARK(BM_LayerMixerTwoLayers)->Unit(benchmark::kMicrosecond);

    // Reads the source buffers directly, with no playables, masks or weights arrays involved, and
    // writes to the scene's output. Quaternions are summed like any other vector and not
    // normalised.
    void BM_PlainWeightedSum(benchmark::State& state)
    {
        MixingScene scene;
        const ValueArray& a = *scene.sources[0]->m_Values;
        const ValueArray& b = *scene.sources[1]->m_Values;
        ValueArray& out = *scene.output->m_Values;
        auto sum4 = [](const float4& x, const float4& y) {
            return float4(0.5f * x.x + 0.5f * y.x, 0.5f * x.y + 0.5f * y.y, 0.5f * x.z + 0.5f * y.z, 0.5f * x.w + 0.5f * y.w);
        };
        RunFrames(state, [&] {
            for (uint32_t i = 0; i < out.m_PositionCount; ++i)
                out.m_PositionValues[i] = sum4(a.m_PositionValues[i], b.m_PositionValues[i]);
            for (uint32_t i = 0; i < out.m_QuaternionCount; ++i)
                out.m_QuaternionValues[i] = sum4(a.m_QuaternionValues[i], b.m_QuaternionValues[i]);
            for (uint32_t i = 0; i < out.m_ScaleCount; ++i)
                out.m_ScaleValues[i] = sum4(a.m_ScaleValues[i], b.m_ScaleValues[i]);
            for (uint32_t i = 0; i < out.m_FloatCount; ++i)
                out.m_FloatValues[i] = 0.5f * a.m_FloatValues[i] + 0.5f * b.m_FloatValues[i];
            // Tells the compiler that the written memory may be read, so all four loops have to
            // store their results.
            benchmark::ClobberMemory();
        });
    }
    BENCHMARK(BM_PlainWeightedSum)->Unit(benchmark::kMicrosecond);

    void BM_StateMachineThreeLayers(benchmark::State& state)
    {
        memory::KinetraAllocator heap{kMemAnimation};
        ControllerShape shape;
        shape.layerCount = 3;
        shape.statesPerLayer = 3;
        shape.clipCount = 2;
        shape.parameterCount = 2;
        // The controller is built inside this allocator and is not destroyed on its own. It lives
        // until the function returns, after the memory and workspace made from it are gone.
        memory::ChainedAllocator blob(memory::ChainedAllocator::kDefaultBlockSize, kMemAnimation);
        ControllerConstant* constant = BuildControllerConstant(shape, blob);
        ControllerMemory* memory = CreateControllerMemory(*constant, heap);
        ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, heap);
        StateMachineBehaviourSender sender = {nullptr, nullptr, nullptr, false, false};
        GotoStateRequest requests[3] = {};
        // Sized once from the built controller, so the input references stay valid and the loops
        // below follow the real number of state machines.
        std::vector<StateMachineInput> inputs(constant->m_StateMachineCount);
        for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
        {
            // Each state machine's workspace is pointed at the controller's shared value
            // description and consumed flags before it is first used.
            workspace->m_StateMachineWorkspaces[m]->m_ValueConstant = constant->m_Values.Get();
            workspace->m_StateMachineWorkspaces[m]->m_ConsumedFlags = workspace->m_ConsumedFlags;
            StateMachineInput& input = inputs[m];
            input = {};
            input.m_DeltaTime = 1.0f / 60.0f;
            input.m_SpeedFactor = 1.0f;
            // All state machines read the same parameter values and share one sender, whose
            // pointers are null.
            input.m_Values = memory->m_Values.Get();
            input.m_MotionSetTimingWeights = workspace->m_MotionSetTimingWeights;
            // The remainder keeps the index inside the three requests. With three machines each
            // gets its own.
            input.m_GotoStateRequest = &requests[m % 3];
            input.m_FirstEval = kControllerEvaluated;
            input.m_Behaviours = &sender;
            // Each machine is initialised once, with the same input, output, memory and workspace
            // that the timed updates use.
            InitializeStateMachine(*constant->m_StateMachineArray[m], input, *workspace->m_StateMachineOutputs[m],
                                   *memory->m_StateMachineMemory[m], *workspace->m_StateMachineWorkspaces[m]);
        }
        // One step updates every machine in index order. Their memory is kept between steps, so
        // the frames continue from each other, and the eight warm-up steps have already fed in 8 /
        // 60 s.
        RunFrames(state, [&] {
            for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
                EvaluateStateMachine(*constant->m_StateMachineArray[m], inputs[m], *workspace->m_StateMachineOutputs[m],
                                     *memory->m_StateMachineMemory[m], *workspace->m_StateMachineWorkspaces[m]);
            benchmark::DoNotOptimize(memory->m_StateMachineMemory[0]->m_CurrentStatePreviousTime);
        });
        // Both were created from the controller, which is still alive here because blob is
        // released only at the end of the function.
        DestroyControllerWorkspace(workspace, heap);
        DestroyControllerMemory(memory, heap);
    }
    BENCHMARK(BM_StateMachineThreeLayers)->Unit(benchmark::kMicrosecond);
}
