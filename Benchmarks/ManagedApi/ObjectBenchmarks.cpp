// The engine-object handle's hot members against the raw tests they stand for: the null rule
// (op_Inequality, op_Implicit) and GetInstanceID against raw pointer tests (aim: at most 2x),
// GetComponent<T> on the fast path against the untyped GetComponent plus a cast (aim: at
// most 1x). The engine's side is a minimal native stand-in registered under the calls' names,
// so both forms pay the same engine cost and the ratio is the managed layer's.
#include <benchmark/benchmark.h>

#include <stdint.h>

#include "Managed/Api/Components/Components.h"

using namespace quorax;
using namespace MorvaEngine;

namespace
{
    struct NativeStandIn
    {
        void* vtable;
        int32_t instanceID;
    };

    NativeStandIn s_NativeA{ nullptr, 2 }, s_NativeB{ nullptr, 4 };
    QuoraxObject* s_Component;  // static storage: a root

    void*& NativeSlot(QuoraxObject* wrapper) { return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16); }

    int32_t InstanceIDOffset() { return 8; }
    void FastPath(QuoraxObject*, QuoraxObject*, void* oneFurther) { static_cast<QuoraxObject**>(oneFurther)[-1] = s_Component; }
    QuoraxObject* Untyped(QuoraxObject*, QuoraxObject*) { return s_Component; }

    struct Scene
    {
        Ref<GameObject> a, b, gone;
        Scene()
        {
            a = Ref<GameObject>::FromObject(QuoraxObjectNew(ClassOf<GameObject>()));
            b = Ref<GameObject>::FromObject(QuoraxObjectNew(ClassOf<GameObject>()));
            gone = Ref<GameObject>::FromObject(QuoraxObjectNew(ClassOf<GameObject>()));
            NativeSlot(a.GetObject()) = &s_NativeA;
            NativeSlot(b.GetObject()) = &s_NativeB;
            s_Component = QuoraxObjectNew(ClassOf<Transform>());
            NativeSlot(s_Component) = &s_NativeB;
            QuoraxAddInternalCall("MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", reinterpret_cast<const void*>(&InstanceIDOffset));
            QuoraxAddInternalCall("MorvaEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)", reinterpret_cast<const void*>(&FastPath));
            QuoraxAddInternalCall("MorvaEngine.GameObject::GetComponent(System.Type)", reinterpret_cast<const void*>(&Untyped));
        }
    };

    Scene& TheScene()
    {
        static Scene s_Scene;
        return s_Scene;
    }

    // [SECTION] The null rule and instance IDs
    void BM_RawPointerInequality(benchmark::State& state)
    {
        Scene& scene = TheScene();
        QuoraxObject* a = scene.a.GetObject();
        QuoraxObject* b = scene.b.GetObject();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
            // Identity, and the native-pointer test the null rule adds.
            bool unequal = a != b && (a == nullptr || NativeSlot(a) != nullptr);
            benchmark::DoNotOptimize(unequal);
        }
    }
    BENCHMARK(BM_RawPointerInequality);

    void BM_OpInequality(benchmark::State& state)
    {
        Scene& scene = TheScene();
        Ref<MorvaEngine::Object> a = scene.a;
        Ref<MorvaEngine::Object> b = scene.b;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
            bool unequal = MorvaEngine::Object::op_Inequality(a, b);
            benchmark::DoNotOptimize(unequal);
        }
    }
    BENCHMARK(BM_OpInequality);

    void BM_RawPointerTruthTest(benchmark::State& state)
    {
        QuoraxObject* a = TheScene().a.GetObject();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(a);
            bool alive = a != nullptr && NativeSlot(a) != nullptr;
            benchmark::DoNotOptimize(alive);
        }
    }
    BENCHMARK(BM_RawPointerTruthTest);

    void BM_OpImplicit(benchmark::State& state)
    {
        Ref<MorvaEngine::Object> a = TheScene().a;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(a);
            bool alive = MorvaEngine::Object::op_Implicit(a);
            benchmark::DoNotOptimize(alive);
        }
    }
    BENCHMARK(BM_OpImplicit);

    void BM_RawInstanceIDRead(benchmark::State& state)
    {
        QuoraxObject* a = TheScene().a.GetObject();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(a);
            void* native = NativeSlot(a);
            int32_t id = native != nullptr ? static_cast<NativeStandIn*>(native)->instanceID : 0;
            benchmark::DoNotOptimize(id);
        }
    }
    BENCHMARK(BM_RawInstanceIDRead);

    void BM_GetInstanceID(benchmark::State& state)
    {
        Ref<GameObject> a = TheScene().a;
        a->GetInstanceID();  // the first asks where the ID lies
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(a);
            int32_t id = a->GetInstanceID();
            benchmark::DoNotOptimize(id);
        }
    }
    BENCHMARK(BM_GetInstanceID);

    // [SECTION] Typed component lookups
    void BM_UntypedGetComponentAndCast(benchmark::State& state)
    {
        Ref<GameObject> a = TheScene().a;
        for (auto _ : state)
        {
            Ref<Transform> t = Cast<Transform>(a->GetComponent(TypeOf<Transform>()));
            benchmark::DoNotOptimize(t);
        }
    }
    BENCHMARK(BM_UntypedGetComponentAndCast);

    void BM_GetComponentFastPath(benchmark::State& state)
    {
        Ref<GameObject> a = TheScene().a;
        for (auto _ : state)
        {
            Ref<Transform> t = a->GetComponent<Transform>();
            benchmark::DoNotOptimize(t);
        }
    }
    BENCHMARK(BM_GetComponentFastPath);
}
