// Legacy blending against a plain yardstick: Animation::BlendMasked of 32 states of one
// layer over 100 bound positions (one linear curve per state and transform), beside a loop
// that evaluates the same curves, sums them with the same weights and writes each result
// silently. Counter: bound curves blended per second. Aim: within 2 times the loop.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Components/Animation.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace legacy_blending_benchmarks
{
    // A power of two, so the weight 1 / 32 is exact in a float and the 32 weights add up to
    // exactly 1.
    constexpr int kStates = 32;
    constexpr int kTransforms = 100;

    // Builds the same hierarchy, clips and playing states for both benchmarks. Entry i of
    // transforms belongs to position curve i in each clip, and the plain loop relies on that
    // pairing.
    struct BlendScene
    {
        GameObject* root = nullptr;
        Animation* animation = nullptr;
        std::vector<AnimationClip*> clips;
        std::vector<Transform*> transforms;

        BlendScene()
        {
            // The component names form a variable argument list, which the nullptr ends.
            root = CreateGameObjectWithComponents("Root", "Transform", "Animation", nullptr);
            animation = root->QueryComponent<Animation>();
            for (int i = 0; i < kTransforms; ++i)
            {
                // The curve paths below repeat these names. The two must stay the same for a curve
                // to find its node.
                const std::string name = "Node" + std::to_string(i);
                Transform* node = CreateGameObjectWithComponents(name.c_str(), "Transform", nullptr)->QueryTransform();
                node->SetParent(root->QueryTransform(), false);
                transforms.push_back(node);
            }
            for (int s = 0; s < kStates; ++s)
            {
                AnimationClip* clip = static_cast<AnimationClip*>(
                    Object::CreateInstanceOfType(::TypeOf<AnimationClip>(), kInstanceIDNone, kMemAnimation, kCreateObjectDefault));
                clip->SetName(("Clip" + std::to_string(s)).c_str());
                clip->m_Legacy = true;
                for (int i = 0; i < kTransforms; ++i)
                {
                    // The reference is used only until the next emplace_back, which may move the
                    // vector's elements.
                    Vector3Curve& curve = clip->m_PositionCurves.emplace_back();
                    curve.path = ("Node" + std::to_string(i)).c_str();
                    Keyframe<Vector3f> a(0.0f, Vector3f((float)s, (float)i, 0.0f));
                    Keyframe<Vector3f> b(1.0f, Vector3f((float)s + 1.0f, (float)i, 1.0f));
                    // Every slope equals the change between the keys over one second, so the cubic
                    // is a straight line. State 4 on node 7 at time 0.29 gives (4.29, 7, 0.29).
                    a.outSlope = b.inSlope = a.inSlope = b.outSlope = Vector3f(1.0f, 0.0f, 1.0f);
                    curve.curve.AddKey(a);
                    curve.curve.AddKey(b);
                }
                clips.push_back(clip);
                animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
            }
            // The clip list is complete before the states are built, and the loop below fetches
            // them by index.
            animation->BuildStates();
            for (int s = 0; s < kStates; ++s)
            {
                AnimationState* state = animation->GetState(s);
                state->SetEnabled(true);
                state->SetWeight(1.0f / kStates);
                // Times run from 0.25 to 0.56, inside the one-second key range, so each state
                // evaluates at a different point and none is clamped.
                state->SetTime(0.25 + 0.01 * s);
            }
            // One full sample runs here, ahead of either benchmark's timed loop.
            animation->Sample();
        }
        // The root goes first, so the Animation component that refers to the clips is gone before
        // they are destroyed.
        ~BlendScene()
        {
            DestroyObjectImmediate(root);
            for (AnimationClip* clip : clips)
                DestroyObjectImmediate(clip);
        }
    };

    void BM_LegacyBlendMasked(benchmark::State& state)
    {
        BlendScene scene;
        // Collecting has to come before the count is read, and the short circuit keeps that order.
        // If not all 32 states are active, the error stops the timed loop from running, so no
        // misleading figure is reported.
        if (!scene.animation->CollectActiveStates() || scene.animation->GetActiveStateCount() != kStates)
            state.SkipWithError("the masked path is not taken");
        for (auto _ : state)
            scene.animation->BlendMasked();
        // An iteration counts as 100 curves, one per transform, although each result blends 32
        // states.
        state.counters["curves/s"] =
            benchmark::Counter((double)state.iterations() * kTransforms, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_LegacyBlendMasked);

    void BM_LegacyPlainWeightedSum(benchmark::State& state)
    {
        BlendScene scene;
        const AnimationState* states[kStates];
        // The 3200 curve pointers are looked up before timing, so the loop measures evaluation,
        // summing and writing. They stay valid because the clips' curve lists no longer change.
        const AnimationCurve<Vector3f>* curves[kStates][kTransforms];
        for (int s = 0; s < kStates; ++s)
        {
            states[s] = scene.animation->GetState(s);
            for (int i = 0; i < kTransforms; ++i)
                curves[s][i] = &states[s]->GetClip()->m_PositionCurves[i].curve;
        }
        for (auto _ : state)
        {
            for (int i = 0; i < kTransforms; ++i)
            {
                // The weights sum to 1, so this ends as the average over the states. For node i it
                // is about (15.905, i, 0.405), as the mean state index is 15.5 and the mean time
                // 0.405.
                Vector3f sum(0.0f, 0.0f, 0.0f);
                for (int s = 0; s < kStates; ++s)
                    sum += curves[s][i]->EvaluateClamped(states[s]->GetWrappedTime()) * states[s]->GetWeight();
                Transform& transform = *scene.transforms[i];
                // Only the position is new. Rotation and scale are read back and written unchanged
                // because the call sets all three.
                transform.SetLocalPositionRotationAndScaleSilently(sum, transform.GetLocalRotation(), transform.GetLocalScale());
            }
        }
        state.counters["curves/s"] =
            benchmark::Counter((double)state.iterations() * kTransforms, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_LegacyPlainWeightedSum);
}
