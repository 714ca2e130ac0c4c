// Materials on 1,000 built materials: SetFloat then AcquireSharedData each frame, with no
// other holder ("allocs_per_set" counts every engine allocation; the aim is 0) and while a
// job holds every material's data across the frame ("copies_per_material_frame": the aim is
// one copy per material and frame however many sets follow). And ComputeCRC beside zlib's
// crc32 over the same bytes (the aim: at least 0.9 of its rate).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "Benchmarks/AllocationCounter.h"
#include "Benchmarks/Shaders/ShaderBenchClasses.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"

namespace
{
    // Sets both the number of materials in the scene and the divisor of the per-material counters,
    // so a change here rescales the work and the counters together.
    constexpr int kMaterialCount = 1000;

    // One shader and its 1,000 materials, built outside the timed loops and left in place for
    // every benchmark here. The constructor prepares the classes, the allocation counter, the
    // shader and then the materials, in that order, because each step uses the ones before it.
    struct MaterialScene
    {
        Shader* shader = nullptr;
        std::vector<Material*> materials;
        int32_t glossiness = 0;
        // False when the allocation counter could not be installed; allocs_per_set then reads -1
        // instead of a misleading 0.
        bool counting = false;

        MaterialScene()
        {
            shaderbench::StartClasses();
            counting = benchalloc::InstallAllocationCounter();
            shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
            shader->AssignNewInstanceID();
            using namespace ParsedShaderTest;
            // A reference to the shader's own form, so the assignment and the AddProperty calls
            // below fill the shader in place. They have to come before the two awake calls, which
            // run on the finished form.
            SerializedShader& form = *shader->GetParsedForm();
            form = Form("Bench/Material", {Sub({Pass("P0", "ALWAYS")})});
            AddProperty(form, "_Glossiness", 2, 0.5f);
            AddProperty(form, "_Metallic", 2, 0.0f);
            AddProperty(form, "_Color", 1, 1.0f, 1.0f, 1.0f, 1.0f);
            AddProperty(form, "_MainTex", 4);
            shader->AwakeAfterLoadThreaded();
            shader->AwakeAfterLoad(0);
            // The name is turned into its index once, so the timed loops pass an integer and
            // measure no string lookup.
            glossiness = PropertyNameToIndex("_Glossiness");
            for (int i = 0; i < kMaterialCount; ++i)
                materials.push_back(Material::CreateMaterial(shader, 0));
        }
    };

    // The static is built on the first call. The library may run a benchmark function several
    // times to settle its iteration count, and those runs reuse the scene. Callers fetch it before
    // their loop, which keeps construction out of the timing.
    MaterialScene& Scene()
    {
        static MaterialScene scene;
        return scene;
    }

    void BM_MaterialSetFloatThenAcquire(benchmark::State& state)
    {
        MaterialScene& scene = Scene();
        float value = 0.0f;
        const uint64_t before = benchalloc::CountedAllocations();
        for (auto _ : state)
        {
            // The value moves on every frame, so a set does not just repeat what the material
            // already holds.
            value += 0.001f;
            for (Material* material : scene.materials)
            {
                material->SetFloat(scene.glossiness, value);
                SharedMaterialData* data = material->AcquireSharedData();
                benchmark::DoNotOptimize(data);
                // Balances the acquire above. Without it the data would still have another holder
                // at the next frame's set, and the loop would measure the shared case instead.
                data->Release();
            }
        }
        const double sets = (double)state.iterations() * kMaterialCount;
        // The average over all sets: 10 iterations make 10,000 sets, so 5,000 counted allocations
        // would read 0.5.
        state.counters["allocs_per_set"] =
            scene.counting ? (double)(benchalloc::CountedAllocations() - before) / sets : -1.0;
        state.SetItemsProcessed((int64_t)sets);
    }
    BENCHMARK(BM_MaterialSetFloatThenAcquire)->Unit(benchmark::kMicrosecond);

    // A job holds every material's data across the frame; four sets follow on each.
    void BM_MaterialSetFloatWhileAJobHolds(benchmark::State& state)
    {
        MaterialScene& scene = Scene();
        std::vector<SharedMaterialData*> held(kMaterialCount);
        float value = 0.0f;
        int64_t copies = 0;
        for (auto _ : state)
        {
            // References are taken on all materials before the first set and given back after the
            // fourth, so the data acquired here stays held through every set of the frame.
            for (int i = 0; i < kMaterialCount; ++i)
                held[i] = scene.materials[i]->AcquireSharedData();
            for (int set = 0; set < 4; ++set)
            {
                value += 0.001f;
                for (int i = 0; i < kMaterialCount; ++i)
                {
                    Material* material = scene.materials[i];
                    // Kept for a pointer comparison alone and not read through: after the set the
                    // material may point at other data.
                    const SharedMaterialData* current = material->GetSharedData();
                    material->SetFloat(scene.glossiness, value);
                    // A changed pointer counts as one copy. If the first of the four sets copies
                    // and the other three write into that copy, a frame adds 1,000 and the counter
                    // reads 1; a copy at every set would read 4.
                    copies += material->GetSharedData() != current ? 1 : 0;
                }
            }
            for (SharedMaterialData* data : held)
                data->Release();
        }
        state.counters["copies_per_material_frame"] = (double)copies / ((double)state.iterations() * kMaterialCount);
        state.SetItemsProcessed(state.iterations() * kMaterialCount * 4);
    }
    BENCHMARK(BM_MaterialSetFloatWhileAJobHolds)->Unit(benchmark::kMicrosecond);

    // A material with many saved values: 16 textures, 64 floats, 16 colours (2,436 bytes).
    Material* CRCMaterial()
    {
        // Built once and shared by both CRC benchmarks. It is not added to the scene's list, so
        // the SetFloat loops still cover exactly kMaterialCount materials.
        static Material* material = [] {
            Material* m = Material::CreateMaterial(Scene().shader, 0);
            MorvaPropertySheet& saved = m->GetSavedProperties();
            // The longest name written here, such as _Float63, takes eight characters and the
            // terminator, well inside the buffer.
            char name[32];
            for (int i = 0; i < 16; ++i)
            {
                snprintf(name, sizeof(name), "_Tex%d", i);
                saved.TexEnvEntry(FastPropertyName(PropertyNameToIndex(name))).m_Scale = Vector2f((float)i, 2.0f);
                snprintf(name, sizeof(name), "_Col%d", i);
                saved.ColorEntry(FastPropertyName(PropertyNameToIndex(name))) = ColorRGBAf(0.1f * i, 0.2f, 0.3f, 1.0f);
            }
            for (int i = 0; i < 64; ++i)
            {
                snprintf(name, sizeof(name), "_Float%d", i);
                saved.FloatEntry(FastPropertyName(PropertyNameToIndex(name))) = (float)i;
            }
            m->EnableKeyword("BENCH_KEYWORD");
            return m;
        }();
        return material;
    }

    // Sizes the work from the entry counts of the saved sheet. Both CRC benchmarks report their
    // rate from this number, so the two rates compare only while they share it.
    size_t CRCBytes(Material& m)
    {
        const MorvaPropertySheet& saved = m.GetSavedProperties();
        return 36 + saved.m_TexEnvs.size() * 24 + saved.m_Floats.size() * 8 + saved.m_Colors.size() * 20;
    }

    void BM_MaterialComputeCRC(benchmark::State& state)
    {
        Material* m = CRCMaterial();
        for (auto _ : state)
            benchmark::DoNotOptimize(m->ComputeCRC());
        state.SetBytesProcessed((int64_t)(state.iterations() * CRCBytes(*m)));
    }
    BENCHMARK(BM_MaterialComputeCRC);

    // zlib over the same bytes, laid out in one buffer beforehand.
    void BM_ZlibCrc32SameBytes(benchmark::State& state)
    {
        Material* m = CRCMaterial();
        // Allocated and filled before the loop, so the timed part is the crc32 call alone.
        std::vector<uint8_t> bytes(CRCBytes(*m), 0x5A);
        for (auto _ : state)
            benchmark::DoNotOptimize(crc32(0, bytes.data(), (uInt)bytes.size()));
        state.SetBytesProcessed((int64_t)(state.iterations() * bytes.size()));
    }
    BENCHMARK(BM_ZlibCrc32SameBytes);
}
