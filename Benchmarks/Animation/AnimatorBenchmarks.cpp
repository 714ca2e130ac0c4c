// One frame of Animators against a plain loop that samples the same curves into the same
// transforms.
//   BM_AnimatorFrame/<animators>/<workers>: generic (default-avatar) Animators, each with ten
//   bones under its root and a controller of 3 layers (one state each, a 1D blend of two
//   clips animating every bone's position and rotation); per frame every controller's state
//   machines, then both passes over all the outputs (Animator::ProcessOutputs). Up to 100
//   Animators the passes run on the main thread (Animator::kMinJobValues); 400 hold enough
//   values for jobs, on 1 to 4 workers.
//   BM_PlainSampling/<animators>: per Animator the same 3 × 2 clips sampled (linear between
//   the two frames), blended by the same weights and written into the same transforms.
// Aims: within 3 times the plain loop, linear in the Animator count, no allocation per frame
// outside the job-temporary label ("allocs/frame").
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "Benchmarks/Animation/AnimationBenchAllocations.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstantBuilder.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace animator_benchmarks
{
    using namespace kinetra;

    constexpr int kBones = 10;
    // Seven floats a bone make 70 curves a clip. Within a bone's seven, offsets 0 to 2 are the
    // position and 3 to 6 the rotation; the generator, the bindings and the plain loop all depend
    // on that layout, so a change here must reach all three.
    constexpr int kCurvesPerBone = 7;  // position 3, rotation 4
    constexpr int kClips = 2;
    constexpr int kLayers = 3;
    constexpr float kStep = 1.0f / 60.0f;

    // Stands for a transform's path in a clip binding. The bones are direct children of the root,
    // so the bone's name is its whole path; deeper bones would need the joined path hashed
    // instead.
    uint32_t Crc(const std::string& text) { return CRC32End(CRC32Update(CRC32Begin(), text.data(), text.size())); }
    std::string BoneName(int b) { return "b" + std::to_string(b); }

    // Two frames one second apart of every bone's position and (normalised) rotation.
    struct ClipData
    {
        // Indexed by frame, then curve: all 70 values of frame 0, then all 70 of frame 1. MakeClip
        // copies the array as one run into the dense clip, so this order is also the sample order.
        float frames[2][kBones * kCurvesPerBone];
    };

    // Builds a looping one-second clip in memory instead of loading one. The muscle clip and the
    // bindings must both be in place before AwakeAfterLoad. The caller owns the result and
    // destroys it with DestroyObjectImmediate.
    AnimationClip* MakeClip(const ClipData& data)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateInstanceOfType(::TypeOf<AnimationClip>(), kInstanceIDNone, kMemAnimation, kCreateObjectDefault));
        // Everything the muscle clip points to comes from the clip's own allocator, so no part of
        // it is freed by itself here.
        memory::ChainedAllocator& a = clip->m_ClipAllocator;
        ClipMuscleConstant* muscle = new (a.Allocate(sizeof(ClipMuscleConstant), alignof(ClipMuscleConstant))) ClipMuscleConstant();
        Clip* body = new (a.Allocate(sizeof(Clip), alignof(Clip))) Clip();
        const uint32_t count = kBones * kCurvesPerBone;
        // Room for 2 * 70 = 140 floats, just what the memcpy below takes from data.frames. The
        // frame count is written out as 2 here, so it has to change together with the array's
        // first dimension.
        float* samples = static_cast<float*>(a.Allocate(2 * count * sizeof(float), alignof(float)));
        memcpy(samples, data.frames, sizeof(data.frames));
        // Two frames at one sample a second lie at 0 s and 1 s, which is why the stop time below
        // is 1.
        body->m_DenseClip.m_FrameCount = 2;
        body->m_DenseClip.m_CurveCount = count;
        body->m_DenseClip.m_SampleRate = 1.0f;
        body->m_DenseClip.m_SampleArraySize = 2 * count;
        body->m_DenseClip.m_SampleArray.Set(samples);
        muscle->m_Clip.Set(body);
        muscle->m_StartTime = 0.0f;
        muscle->m_StopTime = 1.0f;
        muscle->m_LoopTime = true;
        // The allocator hands out raw memory, so each delta is constructed in place; there is one
        // for each curve.
        ValueDelta* deltas = static_cast<ValueDelta*>(a.Allocate(count * sizeof(ValueDelta), alignof(ValueDelta)));
        for (uint32_t i = 0; i < count; ++i)
            new (&deltas[i]) ValueDelta();
        muscle->m_ValueArrayDelta.Set(deltas);
        muscle->m_ValueArrayDeltaCount = count;
        clip->SetMuscleClip(muscle, sizeof(ClipMuscleConstant));
        // Curve order: per bone its position, then its rotation.
        for (int b = 0; b < kBones; ++b)
            for (uint32_t attribute : { 1u, 2u })
            {
                // Two bindings a bone make 20 for 70 curves: attribute 1 covers three of them and
                // attribute 2 four. Bindings carry no curve index, so pushing them in another
                // order than the samples would feed values to the wrong bone.
                GenericBinding binding;
                binding.path = Crc(BoneName(b));
                binding.attribute = attribute;
                binding.classID = 4;
                clip->m_ClipBindingConstant.genericBindings.push_back(binding);
            }
        clip->AwakeAfterLoad(0);
        return clip;
    }

    struct Scene
    {
        // Kept after the clips are made, because BM_PlainSampling samples these arrays directly
        // and so works on the same numbers as the Animators.
        std::vector<ClipData> data;
        std::vector<AnimationClip*> clips;
        AnimatorController* controller = nullptr;
        std::vector<GameObject*> roots;
        std::vector<Animator*> animators;
        std::vector<std::vector<Transform*>> bones;
        std::vector<PlayableOutput*> outputs;

        explicit Scene(int count)
        {
            // A fixed seed gives every scene the same curves, whatever its Animator count, so runs
            // can be compared.
            std::mt19937 random(7);
            std::uniform_real_distribution<float> value(-1.0f, 1.0f);
            data.resize(kClips);
            for (ClipData& clip : data)
                for (auto& frame : clip.frames)
                    for (int b = 0; b < kBones; ++b)
                    {
                        float* v = frame + b * kCurvesPerBone;
                        for (int i = 0; i < kCurvesPerBone; ++i)
                            v[i] = value(random);
                        // The length is taken before the division starts, since the loop
                        // overwrites the components it was computed from.
                        const float n = sqrtf(v[3] * v[3] + v[4] * v[4] + v[5] * v[5] + v[6] * v[6]);
                        for (int i = 3; i < 7; ++i)
                            v[i] /= n;
                    }
            for (const ClipData& clip : data)
                clips.push_back(MakeClip(clip));

            controller = static_cast<AnimatorController*>(Object::CreateInstanceOfType(
                ::TypeOf<AnimatorController>(), kInstanceIDNone, kMemAnimation, kCreateObjectDefault));
            for (AnimationClip* clip : clips)
                controller->GetAnimationClips().push_back(PPtr<AnimationClip>(clip));
            ControllerShape shape;
            shape.layerCount = kLayers;
            shape.statesPerLayer = 1;
            shape.clipCount = kClips;
            shape.parameterCount = 1;
            controller->SetControllerConstant(BuildControllerConstant(shape, controller->GetBlobAllocator()), 0);
            controller->AwakeAfterLoad(0);

            for (int i = 0; i < count; ++i)
            {
                GameObject* root = CreateGameObjectWithComponents("Dealer", "Transform", "Animator", nullptr);
                std::vector<Transform*> own;
                for (int b = 0; b < kBones; ++b)
                {
                    Transform* bone = CreateGameObjectWithComponents(BoneName(b).c_str(), "Transform", nullptr)->QueryTransform();
                    bone->SetParent(root->QueryTransform(), false);
                    own.push_back(bone);
                }
                Animator* animator = root->QueryComponent<Animator>();
                animator->SetRuntimeAnimatorController(controller);
                // Binding comes after the bones are parented and the controller is set, as it
                // needs both. Doing it here also keeps it out of the timed loops.
                animator->EnsureBound();
                roots.push_back(root);
                animators.push_back(animator);
                bones.push_back(own);
                // Resolved once, so that Frame can hand over the same array each time without
                // going through the handles again.
                outputs.push_back(animator->GetOutputHandle().Resolve());
            }
        }
        // Users go before what they use: the Animators with their roots, then the controller that
        // refers to the clips, then the clips. The bones are children of the roots and are not
        // destroyed separately.
        ~Scene()
        {
            for (GameObject* root : roots)
                DestroyObjectImmediate(root);
            DestroyObjectImmediate(controller);
            for (AnimationClip* clip : clips)
                DestroyObjectImmediate(clip);
        }

        void Frame()
        {
            // All state machines advance before any output is processed, so the single
            // ProcessOutputs call sees the whole scene at the same step. An Animator without a
            // controller playable is skipped.
            for (Animator* animator : animators)
                if (AnimatorControllerPlayable* playable = animator->GetControllerPlayable())
                    playable->Update(kStep);
            Animator::ProcessOutputs(outputs.data(), (int)outputs.size(), true, true, false);
        }
    };

    // Leaves a job system with the wanted thread count running and restarts it otherwise. Call it
    // before a Scene exists, as BM_AnimatorFrame does, so that no scene lives through a shutdown.
    void UseWorkers(int workers)
    {
        if (GetJobQueue() != nullptr && GetJobQueueThreadCount() == workers)
            return;
        if (GetJobQueue() != nullptr)
            ShutdownJobSystem();
        InitializeJobSystem(workers);
    }

    void BM_AnimatorFrame(benchmark::State& state)
    {
        // Static, because the benchmark function runs many times and the hook is to be installed
        // once. It stands before UseWorkers so that the first call swaps the allocator tables
        // before it starts workers.
        static bool counting = animationbench::InstallAllocationCounter();
        UseWorkers((int)state.range(1));
        Scene scene((int)state.range(0));
        // Warm-up: buffers that are allocated on first use or grow in the first frames do so
        // before the count is taken, so the counter shows the steady state.
        for (int frame = 0; frame < 16; ++frame)
            scene.Frame();
        const uint64_t before = animationbench::AllocationsOutsideTempJob();
        for (auto _ : state)
            scene.Frame();
        const double frames = (double)state.iterations();
        // -1 tells a hook that did not work from a true zero. Five allocations over 1,000 frames
        // would show as 0.005.
        state.counters["allocs/frame"] = counting ? (double)(animationbench::AllocationsOutsideTempJob() - before) / frames : -1;
        state.counters["workers"] = GetJobQueueThreadCount();
        // Rate and invert together give time divided by Animators times frames. With 100
        // Animators, 1,000 frames and 0.5 s, the rate is 200,000 a second and its inverse 5
        // microseconds. A flat value across the counts means linear cost.
        state.counters["per animator us"] =
            benchmark::Counter((double)state.range(0) * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    BENCHMARK(BM_AnimatorFrame)
        ->ArgsProduct({ { 10, 50, 100, 400 }, { 1, 2, 3, 4 } })
        ->Unit(benchmark::kMicrosecond);

    // The same work by hand: the two leaves of each layer blended (0.5 each, the blend tree's
    // weights at its default parameter), the layers laid over each other (override at 1),
    // the result written into the bones.
    void BM_PlainSampling(benchmark::State& state)
    {
        // The full scene is built here too, though only its curve data, bones and Animator count
        // are used.
        Scene scene((int)state.range(0));
        float time = 0.0f;
        float values[kBones * kCurvesPerBone];
        for (auto _ : state)
        {
            // The wrap keeps time in [0, 1). As the two frames are one second apart, it serves
            // directly as the interpolation factor: between 2 and 4 at time 0.25 the sample is
            // 2.5.
            time = fmodf(time + kStep, 1.0f);
            for (size_t a = 0; a < scene.animators.size(); ++a)
            {
                for (int layer = 0; layer < kLayers; ++layer)
                    for (int c = 0; c < kBones * kCurvesPerBone; ++c)
                    {
                        float mixed = 0.0f;
                        for (int k = 0; k < kClips; ++k)
                        {
                            // Layer 0 takes clips 0 and 1, layer 1 takes 1 and 0, layer 2 takes 0
                            // and 1 again, so every layer mixes both clips.
                            const ClipData& clip = scene.data[(size_t)((layer + k) % kClips)];
                            mixed += 0.5f * (clip.frames[0][c] + (clip.frames[1][c] - clip.frames[0][c]) * time);
                        }
                        // Assigned, not added: each layer replaces the one below, and the last
                        // layer's values reach the bones.
                        values[c] = mixed;
                    }
                for (int b = 0; b < kBones; ++b)
                {
                    const float* v = values + b * kCurvesPerBone;
                    // Mixing unit quaternions component by component shortens them: halves of (1,
                    // 0, 0, 0) and (0, 1, 0, 0) give a length of about 0.71. The division restores
                    // unit length before the rotation is written.
                    const float n = sqrtf(v[3] * v[3] + v[4] * v[4] + v[5] * v[5] + v[6] * v[6]);
                    scene.bones[a][(size_t)b]->SetLocalPositionDeferred(Vector3f(v[0], v[1], v[2]));
                    scene.bones[a][(size_t)b]->SetLocalRotationDeferred(Quaternionf(v[3] / n, v[4] / n, v[5] / n, v[6] / n));
                }
            }
            benchmark::DoNotOptimize(values);
        }
        state.counters["per animator us"] =
            benchmark::Counter((double)state.range(0) * (double)state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    BENCHMARK(BM_PlainSampling)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
}
