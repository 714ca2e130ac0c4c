// Type tests: the runtime-type-index range test against dynamic_cast (aim: 10x faster).
//
// Both answer "is this object a T or derived from T" over the same 4,096 objects, a seeded
// mix of nine classes from depth 1 to 5 below Object. The range test reads the index the
// object caches in its flag word (bits 21-31, as Object keeps it) and the numbered record
// of the engine's class list; dynamic_cast walks the C++ type information of a mirror
// hierarchy of the same shape. Bases tested: Behaviour (depth 3, a third of the objects),
// Texture (depth 3 on another branch, a ninth), AudioSource (a final leaf, a ninth).
// Quick run: morva_objects_bench --benchmark_filter=TypeTest --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <stdint.h>

#include <memory>
#include <random>
#include <vector>

#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

namespace
{
    // [SECTION] The mirror hierarchy
    struct BenchObject
    {
        explicit BenchObject(const char* className)
        {
            const TypeRecord* type = GetTypeRegistry().FindTypeByName(className);
            flags = (uint32_t)(type != nullptr ? type->runtimeTypeIndex : 0x7ff) << 21;
        }
        virtual ~BenchObject() = default;
        uint32_t TypeIndex() const { return flags >> 21; }
        uint32_t flags;
    };
    struct BenchEditorExtension : BenchObject { using BenchObject::BenchObject; };
    struct BenchComponent : BenchEditorExtension { using BenchEditorExtension::BenchEditorExtension; };
    struct BenchBehaviour : BenchComponent { using BenchComponent::BenchComponent; };
    struct BenchAudioBehaviour : BenchBehaviour { using BenchBehaviour::BenchBehaviour; };
    struct BenchAudioSource final : BenchAudioBehaviour { BenchAudioSource() : BenchAudioBehaviour("AudioSource") {} };
    struct BenchCamera final : BenchBehaviour { BenchCamera() : BenchBehaviour("Camera") {} };
    struct BenchTransform : BenchComponent { BenchTransform() : BenchComponent("Transform") {} };
    struct BenchGameObject final : BenchEditorExtension { BenchGameObject() : BenchEditorExtension("GameObject") {} };
    struct BenchNamedObject : BenchEditorExtension { using BenchEditorExtension::BenchEditorExtension; };
    struct BenchTexture : BenchNamedObject { using BenchNamedObject::BenchNamedObject; };
    struct BenchTexture2D : BenchTexture { using BenchTexture::BenchTexture; };
    struct BenchCubemap final : BenchTexture2D { BenchCubemap() : BenchTexture2D("Cubemap") {} };
    struct BenchMesh final : BenchNamedObject { BenchMesh() : BenchNamedObject("Mesh") {} };
    struct BenchGameManager : BenchObject { using BenchObject::BenchObject; };
    struct BenchTagManager final : BenchGameManager { BenchTagManager() : BenchGameManager("TagManager") {} };
    struct BenchRenderer : BenchComponent { using BenchComponent::BenchComponent; };
    struct BenchMeshRenderer final : BenchRenderer { BenchMeshRenderer() : BenchRenderer("MeshRenderer") {} };
    struct BenchLight final : BenchBehaviour { BenchLight() : BenchBehaviour("Light") {} };

    enum { kObjectCount = 4096 };

    struct Population
    {
        std::vector<std::unique_ptr<BenchObject>> owned;
        std::vector<BenchObject*> objects;

        Population()
        {
            std::mt19937 random(20240611u);
            for (int i = 0; i < kObjectCount; ++i)
            {
                switch (random() % 9)
                {
                    case 0: owned.emplace_back(new BenchAudioSource()); break;
                    case 1: owned.emplace_back(new BenchCamera()); break;
                    case 2: owned.emplace_back(new BenchTransform()); break;
                    case 3: owned.emplace_back(new BenchGameObject()); break;
                    case 4: owned.emplace_back(new BenchCubemap()); break;
                    case 5: owned.emplace_back(new BenchMesh()); break;
                    case 6: owned.emplace_back(new BenchTagManager()); break;
                    case 7: owned.emplace_back(new BenchMeshRenderer()); break;
                    default: owned.emplace_back(new BenchLight()); break;
                }
                objects.push_back(owned.back().get());
            }
        }
    };

    Population& GetPopulation()
    {
        static Population population;
        return population;
    }

    // [SECTION] The two tests
    template<class T>
    void TypeTestDynamicCast(benchmark::State& state)
    {
        const std::vector<BenchObject*>& objects = GetPopulation().objects;
        for (auto _ : state)
        {
            int hits = 0;
            for (BenchObject* object : objects)
                hits += dynamic_cast<T*>(object) != nullptr;
            benchmark::DoNotOptimize(hits);
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)objects.size());
    }

    void TypeTestRuntimeTypeIndex(benchmark::State& state, const char* baseName)
    {
        const std::vector<BenchObject*>& objects = GetPopulation().objects;
        const TypeRecord* base = GetTypeRegistry().FindTypeByName(baseName);
        if (base == nullptr || !base->HasRuntimeTypeIndex())
        {
            state.SkipWithError("the class list is not numbered");
            return;
        }
        for (auto _ : state)
        {
            int hits = 0;
            for (BenchObject* object : objects)
                hits += TypeRecord::IsTypeIndexDerivedFrom(object->TypeIndex(), *base);
            benchmark::DoNotOptimize(hits);
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)objects.size());
    }

    void TypeTestIndexBehaviour(benchmark::State& state) { TypeTestRuntimeTypeIndex(state, "Behaviour"); }
    void TypeTestIndexTexture(benchmark::State& state) { TypeTestRuntimeTypeIndex(state, "Texture"); }
    void TypeTestIndexAudioSource(benchmark::State& state) { TypeTestRuntimeTypeIndex(state, "AudioSource"); }
}

BENCHMARK(TypeTestIndexBehaviour);
BENCHMARK_TEMPLATE(TypeTestDynamicCast, BenchBehaviour)->Name("TypeTestDynamicCastBehaviour");
BENCHMARK(TypeTestIndexTexture);
BENCHMARK_TEMPLATE(TypeTestDynamicCast, BenchTexture)->Name("TypeTestDynamicCastTexture");
BENCHMARK(TypeTestIndexAudioSource);
BENCHMARK_TEMPLATE(TypeTestDynamicCast, BenchAudioSource)->Name("TypeTestDynamicCastAudioSource");
