// The managed transform's hottest members through their bound calls against the native
// transform's own getter and setter (aim: at most 3x): Transform.get_position against
// Transform::GetPosition, Transform.set_localPosition against Transform::SetLocalPosition, on
// a child two levels deep (its world position walks the hierarchy). The object model, the
// bridge's hooks, a scripting manager and the engine's bindings are brought up on first use,
// as the player has them. Under load, compare instruction counts:
//   valgrind --tool=callgrind --toggle-collect='*Position*' morva_managed_api_bench
//       --benchmark_filter=Position --benchmark_min_time=0.05
#include <benchmark/benchmark.h>

#include "Benchmarks/Quorax/ScriptingManagerStart.h"
#include "Managed/Api/Components/Components.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

using namespace quorax;

namespace
{
    struct World
    {
        ::Transform* native = nullptr;
        Ref<MorvaEngine::Transform> managed;  // static storage (TheWorld): a root
    };

    World& TheWorld()
    {
        static World s_World;
        if (s_World.native != nullptr)
            return s_World;
        StartObjectModel();
        RegisterAllInternalCalls();
        StartScriptingForBenchmarks({"MorvaEngine.dll"});

        ::Transform* parent = nullptr;
        for (int level = 0; level < 3; ++level)
        {
            GameObject* gameObject = CreateGameObjectWithComponents("Node", "Transform", nullptr);
            ::Transform* transform = gameObject->QueryTransform();
            if (parent != nullptr)
                transform->SetParent(parent);
            transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
            parent = transform;
        }
        s_World.native = parent;
        s_World.managed = Ref<MorvaEngine::Transform>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(parent)));
        return s_World;
    }

    [[gnu::noinline]] Vector3f NativeGetPosition(::Transform* t) { return t->GetPosition(); }
    [[gnu::noinline]] void NativeSetLocalPosition(::Transform* t, const Vector3f& v) { t->SetLocalPosition(v); }

    void BM_NativeGetPosition(benchmark::State& state)
    {
        ::Transform* t = TheWorld().native;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(t);
            Vector3f p = NativeGetPosition(t);
            benchmark::DoNotOptimize(p);
        }
    }
    BENCHMARK(BM_NativeGetPosition);

    void BM_ManagedGetPosition(benchmark::State& state)
    {
        Ref<MorvaEngine::Transform> t = TheWorld().managed;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(t);
            MorvaEngine::Vector3 p = t->get_position();
            benchmark::DoNotOptimize(p);
        }
    }
    BENCHMARK(BM_ManagedGetPosition);

    // Alternating values, so that each write changes the stored one and notifies.
    void BM_NativeSetLocalPosition(benchmark::State& state)
    {
        ::Transform* t = TheWorld().native;
        Vector3f values[2] = { Vector3f(1.0f, 2.0f, 3.0f), Vector3f(4.0f, 5.0f, 6.0f) };
        int i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(t);
            NativeSetLocalPosition(t, values[i ^= 1]);
        }
    }
    BENCHMARK(BM_NativeSetLocalPosition);

    void BM_ManagedSetLocalPosition(benchmark::State& state)
    {
        Ref<MorvaEngine::Transform> t = TheWorld().managed;
        MorvaEngine::Vector3 values[2] = { MorvaEngine::Vector3(1.0f, 2.0f, 3.0f), MorvaEngine::Vector3(4.0f, 5.0f, 6.0f) };
        int i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(t);
            t->set_localPosition(values[i ^= 1]);
        }
    }
    BENCHMARK(BM_ManagedSetLocalPosition);
}
