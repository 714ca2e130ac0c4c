// The controller binding against a plain yardstick: CreateControllerBinding of 200 transform
// curves (a position and a rotation per transform) on a 100-transform hierarchy (a binary
// tree under the root), defaults and the target watch included, beside a walk of the same
// hierarchy that computes the path hashes into a std::unordered_map and looks up each
// curve's hash in it. Counter: curves bound per second. Aim: within 2 times the map.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Binding/ControllerBinding.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace controller_binding_benchmarks
{
    // Builds a scene of real transforms plus a binding set that names them by path hash, then
    // times two ways to match curves to transforms. BindingScene computes the hashes while it
    // creates the nodes, and CollectPaths computes them again from the hierarchy, so a lookup hits
    // only when both extend the hash through the same names in the same order. Each benchmark
    // builds its own scene before its loop. Each iteration starts from nothing: the binding or the
    // map is made and released within the timed part.
    constexpr uint32_t kTransforms = 100;
    constexpr uint32_t kCurves = 2 * kTransforms;

    // The constants are allocated from blob and are not released one by one; root and the nodes
    // beneath it are engine objects and need the explicit destroy in the destructor.
    struct BindingScene
    {
        GameObject* root = nullptr;
        std::vector<uint32_t> paths;
        kinetra::memory::ChainedAllocator blob{kinetra::memory::ChainedAllocator::kDefaultBlockSize, kMemAnimation};
        kinetra::ClipBindingSet* set = nullptr;
        kinetra::AvatarConstant* avatar = nullptr;

        BindingScene()
        {
            root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
            std::vector<Transform*> nodes;
            std::vector<uint32_t> running;
            for (uint32_t i = 0; i < kTransforms; ++i)
            {
                const std::string name = "Node" + std::to_string(i);
                Transform* node = CreateGameObjectWithComponents(name.c_str(), "Transform", nullptr)->QueryTransform();
                // i is unsigned, so i - 1 would wrap at 0; the first node is handled apart and
                // hangs from root. After that the parent number (i - 1) / 2 is smaller than i, so
                // its transform and hash already exist: nodes 1 and 2 go under 0, node 99 under
                // 49.
                const bool top = i == 0;
                const size_t parent = top ? 0 : (size_t)(i - 1) / 2;
                node->SetParent(top ? root->QueryTransform() : nodes[parent], false);
                nodes.push_back(node);
                // running keeps each hash before the final inversion, because a child continues
                // from that state; only the copy in paths is inverted.
                running.push_back(AppendPathHash(top ? kPathHashStart : running[parent], name.c_str()));
                paths.push_back(~running.back());
            }

            set = kinetra::NewConstant<kinetra::ClipBindingSet>(blob);
            set->m_TransformBindingCount = kCurves;
            // Equal to the count, so none of the 200 bindings lies at or beyond it.
            set->m_FirstConstantTransform = kCurves;
            set->m_TransformBindings = kinetra::NewConstantArray<kinetra::TransformBinding>(blob, kCurves);
            kinetra::ValueArrayConstant* values = kinetra::NewConstant<kinetra::ValueArrayConstant>(blob);
            values->m_Count = kCurves;
            kinetra::ValueConstant* entries = kinetra::NewConstantArray<kinetra::ValueConstant>(blob, kCurves);
            for (uint32_t i = 0; i < kCurves; ++i)
            {
                // The first 100 curves are positions and the next 100 rotations, while i %
                // kTransforms gives both the node and the index within the value type: curve 137
                // is the rotation of node 37 and uses quaternion 37.
                const bool position = i < kTransforms;
                set->m_TransformBindings[i].m_Path = paths[i % kTransforms];
                set->m_TransformBindings[i].m_Attribute = position ? kTransformCurvePosition : kTransformCurveRotation;
                entries[i].m_Type = position ? kinetra::kValueTypePosition : kinetra::kValueTypeQuaternion;
                entries[i].m_Index = i % kTransforms;
            }
            values->m_ValueArray.Set(entries);
            set->m_ClipBindings = kinetra::NewConstant<kinetra::ClipSetBindings>(blob);
            set->m_ClipBindings->m_Values = values;
            avatar = kinetra::NewConstant<kinetra::AvatarConstant>(blob);
        }
        ~BindingScene() { DestroyObjectImmediate(root); }
    };

    void BM_CreateControllerBinding(benchmark::State& state)
    {
        BindingScene scene;
        kinetra::memory::KinetraAllocator allocator(kMemAnimation);
        for (auto _ : state)
        {
            ControllerBinding* binding =
                CreateControllerBinding(*scene.set, *scene.root->QueryTransform(), *scene.avatar, false, allocator);
            benchmark::DoNotOptimize(binding->transformBindings);
            // Inside the timed loop, so the result covers teardown as well as creation.
            DestroyControllerBinding(binding, allocator);
        }
        state.counters["curves/s"] = benchmark::Counter((double)state.iterations() * kCurves, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_CreateControllerBinding);

    // Walks depth first, passing the uninverted hash by value so that siblings extend the same
    // parent state. The start transform gets an entry too, under the inverted start value, so the
    // map holds up to 101 entries; on equal hashes emplace keeps the first transform found. The
    // recursion is eight levels deep here, counting the root.
    void CollectPaths(Transform& transform, uint32_t running, std::unordered_map<uint32_t, Transform*>& byPath)
    {
        byPath.emplace(~running, &transform);
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
        {
            Transform& child = transform.GetChild(i);
            CollectPaths(child, AppendPathHash(running, child.GetName()), byPath);
        }
    }

    void BM_UnorderedMapCurveLookup(benchmark::State& state)
    {
        BindingScene scene;
        for (auto _ : state)
        {
            // Built anew in each iteration, so the hashing, the map's allocations and its
            // destruction are all timed.
            std::unordered_map<uint32_t, Transform*> byPath;
            CollectPaths(*scene.root->QueryTransform(), kPathHashStart, byPath);
            std::vector<Transform*> targets(kCurves, nullptr);
            for (uint32_t i = 0; i < kCurves; ++i)
            {
                const auto found = byPath.find(scene.set->m_TransformBindings[i].m_Path);
                // A hash that is not in the map gives a null target and leaves the map as it was,
                // where operator[] would insert an entry.
                targets[i] = found != byPath.end() ? found->second : nullptr;
            }
            benchmark::DoNotOptimize(targets.data());
        }
        state.counters["curves/s"] = benchmark::Counter((double)state.iterations() * kCurves, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_UnorderedMapCurveLookup);
}
