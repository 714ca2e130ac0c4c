// Mesh particles: the batch plan, the mesh choice and the copies written into a guarded range.

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/Rendering/MeshParticleVertices.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace particle_mesh_tests
{
    using particletest::LogCapture;

    // The batch test matches this as a prefix and expects no hit. The overflow test appends a
    // space and the reported totals and expects the whole message once.
    const char kOverflowPrefix[] = "Mesh particle system has too many vertices - some particles will be ignored";

    class ParticleMeshTest : public particletest::ParticleFixture
    {
    protected:
        void TearDown() override
        {
            // Ids are kept instead of pointers, so a mesh that is already gone resolves to null
            // and is skipped. The meshes are destroyed before the base fixture is torn down.
            for (InstanceID id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    DestroyObjectImmediate(mesh);
            ParticleFixture::TearDown();
        }

        // n vertices along x; triangles (0, 1, 2) repeated to indexCount indices.
        Mesh* MakeMesh(uint32_t n, uint32_t indexCount)
        {
            Mesh* mesh = static_cast<Mesh*>(
                Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Meshes.push_back(mesh->GetInstanceID());
            std::vector<Vector3f> positions(n);
            // Vertex 0 lies at the origin, so the first vertex of a copy shows the particle's
            // position plus any pivot offset. The write tests rely on this.
            for (uint32_t i = 0; i < n; ++i)
                positions[i] = Vector3f((float)(i % 7), (float)(i % 3), 0.0f);
            mesh->SetVertices(positions.data(), n);
            std::vector<uint16_t> indices(indexCount);
            // Triangle t uses vertices t, t + 1 and t + 2, wrapped at n. With 36 indices the last
            // triangle is 11, 12, 13, so the highest index is 13 although the mesh has 24
            // vertices.
            for (uint32_t i = 0; i < indexCount; ++i)
                indices[i] = (uint16_t)((i % 3 + i / 3) % n);
            mesh->SetIndices(indices.data(), indexCount, 0, kMeshTopologyTriangles, kSetIndices16Bit);
            return mesh;
        }

        ParticleSystem* MakeParticles(int n)
        {
            ParticleSystem* system = MakeSystem("S");
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            system->GetState().emitterScale = Vector3f(1, 1, 1);
            // Particle i sits at x = i, which puts particle 0 at the origin. The last argument
            // cycles through 0 to 99, so a larger system holds repeated values.
            for (int i = 0; i < n; ++i)
                AddParticle(*system, Vector3f((float)i, 0, 0), Vector3f(0, 0, 0), 1.0f, (float)(i % 100));
            return system;
        }

        // The list may hold at most four meshes, since a fifth would be written past the arrays.
        // Unfilled slots stay null, and the converted indices and counts are passed as null and
        // zero for every slot. Tests that call this directly hand the batches to
        // ReleaseMeshBatches afterwards.
        static void Plan(std::initializer_list<Mesh*> list, bool sorted, const ParticleSystemParticles& p,
                         ParticleMeshBatches& batches)
        {
            Mesh* meshes[4] = {};
            const uint16_t* converted[4] = {};
            uint32_t counts[4] = {};
            int i = 0;
            for (Mesh* m : list)
                meshes[i++] = m;
            PlanMeshBatches(meshes, converted, counts, sorted, p, batches);
        }

        std::vector<InstanceID> m_Meshes;
    };

    // 3000 copies of 24 vertices make 72000, too many for 16-bit indices. A batch takes whole
    // copies only: 65535 / 24 gives 2730 copies and 65520 vertices, and the remaining 270 copies
    // go into the second batch.
    TEST_F(ParticleMeshTest, CopiesAreCutIntoBatchesBelowTheSixteenBitLimit)
    {
        Mesh* mesh = MakeMesh(24, 36);
        ParticleSystem* system = MakeParticles(3000);
        ParticleMeshBatches batches;
        LogCapture log;
        Plan({mesh}, false, system->GetParticles(), batches);
        ASSERT_EQ(2, batches.batchCount);
        EXPECT_EQ(2730u, batches.batchEndParticle[0]);
        EXPECT_EQ(65520u, batches.batchEndVertex[0]);
        // The ends are running totals over all batches, not sizes of one batch. The 98280 indices
        // here may pass 65535, because only the vertex numbers they hold must fit 16 bits.
        EXPECT_EQ(2730u * 36u, batches.batchEndIndex[0]);
        EXPECT_EQ(3000u, batches.batchEndParticle[1]);
        EXPECT_EQ(72000u, batches.batchEndVertex[1]);
        EXPECT_EQ(0, log.CountStartingWith(kOverflowPrefix));
        ReleaseMeshBatches(batches);
    }

    TEST_F(ParticleMeshTest, TooManyVerticesFillEightBatchesAndWarn)
    {
        struct Case
        {
            uint32_t vertices;
            int particles;
            uint32_t firstBatchEnd;  // particles
            uint32_t lastBatchEnd;
            const char* reported;
        };
        // The limit is 8 x 65535 = 524280 vertices. A copy of 65535 vertices does not go into the
        // first batch, which ends empty at particle 0, so seven copies fit in the other seven.
        // With 1000 vertices each batch takes 65 copies, and 8 x 65 = 520 of the 600 particles are
        // kept.
        const Case cases[] = {
            {65535, 10, 0, 7, "(655350 exceeds limit of 524280)"},
            {1000, 600, 65, 520, "(600000 exceeds limit of 524280)"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.vertices);
            Mesh* mesh = MakeMesh(c.vertices, 3);
            ParticleSystem* system = MakeParticles(c.particles);
            ParticleMeshBatches batches;
            LogCapture log;
            Plan({mesh}, false, system->GetParticles(), batches);
            EXPECT_EQ(8, batches.batchCount);
            EXPECT_EQ(c.firstBatchEnd, batches.batchEndParticle[0]);
            EXPECT_EQ(c.lastBatchEnd, batches.batchEndParticle[7]);
            for (int k = 0; k < 8; ++k)
            {
                // The ends are cumulative, so the size of a batch is its end minus the previous
                // end, with 0 standing in before the first.
                const uint32_t start = k > 0 ? batches.batchEndVertex[k - 1] : 0;
                EXPECT_LE(batches.batchEndVertex[k] - start, 65535u) << k;
            }
            // The reported total counts the particles that were dropped as well: 10 x 65535 =
            // 655350, though only seven copies are planned.
            EXPECT_EQ(1, log.Count(std::string(kOverflowPrefix) + " " + c.reported));
            ReleaseMeshBatches(batches);
        }
    }

    TEST(ParticleMeshChoice, IntervalsCoverTheUnitRangeWithoutGaps)
    {
        // A value exactly on a boundary belongs to the lower interval: 0.5 with two meshes gives
        // mesh 0, where truncating 0.5 x 2 would give 1.
        EXPECT_EQ(0, ChooseParticleMesh(0.5f, 2));
        EXPECT_EQ(1, ChooseParticleMesh(0.3f, 4));
        EXPECT_EQ(3, ChooseParticleMesh(0.9999f, 4));
        EXPECT_EQ(0, ChooseParticleMesh(0.0f, 3));
        // The random value must stay below 1, as the mesh choice divides the range from 0 to 1
        // among the meshes.
        for (uint32_t seed = 0; seed < 1000; ++seed)
        {
            const float value = ParticleMeshRandom(seed);
            ASSERT_GE(value, 0.0f);
            ASSERT_LT(value, 1.0f);
        }
    }

    // The order is descending by the raw bits of the key read as unsigned. The sign bit is the
    // highest, so negative keys come before positive ones, and among them the larger magnitude
    // comes first: -500, -1, 499, 0.
    TEST(ParticleIntroSort, OrdersByUnsignedKeyBitsWhateverTheInput)
    {
        const auto bits = [](float f) {
            uint32_t b;
            memcpy(&b, &f, 4);
            return b;
        };
        // A fixed start value makes each run produce the same keys, so a failure can be repeated.
        uint32_t state = 12345u;
        const auto next = [&state]() { return state = state * 1664525u + 1013904223u; };
        for (size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 100u, 2000u})
            for (int pattern = 0; pattern < 5; ++pattern)
            {
                std::vector<ParticleSortKey> keys(n);
                for (size_t i = 0; i < n; ++i)
                {
                    float key = 0.0f;
                    // The patterns are mixed keys, all equal, rising, falling, and rising then
                    // falling. Falling keys are already in the wanted order and rising ones are
                    // its exact reverse.
                    switch (pattern)
                    {
                    case 0: key = (float)(next() % 1000) - 500.0f; break;  // negative keys too: bits, not values
                    case 1: key = 3.0f; break;
                    case 2: key = (float)i; break;
                    case 3: key = (float)(n - i); break;
                    default: key = (float)(i < n / 2 ? i : n - i); break;
                    }
                    keys[i] = ParticleSortKey{(uint32_t)i, key};
                }
                std::vector<ParticleSortKey> expected = keys;
                std::sort(expected.begin(), expected.end(),
                          [&](const ParticleSortKey& a, const ParticleSortKey& b) { return bits(a.key) > bits(b.key); });
                IntroSort(keys.data(), keys.data() + n, n);
                // Equal keys may end up in a different order in the two sorts, so the comparison
                // covers only key bits. Counting the indices then shows that no entry was lost or
                // doubled.
                std::vector<uint32_t> seen(n, 0);
                for (size_t i = 0; i < n; ++i)
                {
                    ASSERT_EQ(bits(expected[i].key), bits(keys[i].key)) << n << " pattern " << pattern << " at " << i;
                    ++seen[keys[i].index];
                }
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(1u, seen[i]) << "every entry once";
            }
    }

    // Writes the plan for the scene into a guarded range and checks the guards.
    class ParticleMeshWriteTest : public ParticleMeshTest
    {
    protected:
        // Both buffers include their guards: one vertex stride on each side of the vertices and
        // eight entries on each side of the indices. Readers must skip the leading guard.
        struct Written
        {
            std::vector<uint8_t> vertices;
            std::vector<uint16_t> indices;
            ParticleMeshBatches batches;
            uint32_t stride;
        };

        // Runs the whole path from renderer settings to written geometry. The renderer fields and
        // vertex format are set first, because the job copies the settings and the stride is read
        // from the layout.
        Written Write(ParticleSystem* system, std::initializer_list<Mesh*> list, int sortMode)
        {
            ParticleSystemRenderer* renderer = system->GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>();
            renderer->m_RenderMode = kParticleRenderMesh;
            renderer->m_SortMode = (uint16_t)sortMode;
            int slot = 0;
            for (Mesh* m : list)
                (slot == 0 ? renderer->m_Mesh : slot == 1 ? renderer->m_Mesh1 : slot == 2 ? renderer->m_Mesh2 : renderer->m_Mesh3) = m, ++slot;
            renderer->AwakeAfterLoad(0);
            UpdateVertexFormat(*renderer);

            ParticleGeometryJobBlock* block = AllocateGeometryJobBlock(1);
            ParticleGeometryJob& job = block->Jobs()[0];
            // The reference is taken before the job is given the pointer. The check after the run
            // expects the job to have cleared it.
            system->GetParticles().AddReference();
            job.particles = &system->GetParticles();
            job.modules = &system->GetModules();
            CopyRenderSettings(job, *renderer);
            ParticleCameraInfo camera;
            camera.worldToCamera = Matrix4x4f::identity;
            camera.velocity = Vector3f(0, 0, 0);
            camera.orthographic = true;
            camera.nearClip = 1.0f;
            camera.viewWidth = 2.0f;
            SetupGeometryJob(*renderer, *system, camera, job);
            // The plan must exist before the buffers are allocated, as its last ends give their
            // sizes. Its sorted flag follows the sort mode set on the renderer.
            Plan(list, sortMode != 0, system->GetParticles(), job.meshBatches);
            Written out;
            // Copied out here because the tests read the batch ends after the job block has been
            // freed.
            out.batches = job.meshBatches;
            out.stride = renderer->GetVertexLayout().stride;
            const int last = job.meshBatches.batchCount - 1;
            const uint32_t vertices = job.meshBatches.batchEndVertex[last];
            const uint32_t indices = job.meshBatches.batchEndIndex[last];
            out.vertices.assign((size_t)(vertices + 2) * out.stride, 0xCD);
            out.indices.assign(indices + 16, 0xCDCD);
            // The request points past the leading guards and gives the sizes without them, so a
            // write outside the planned range changes a guard value.
            DynamicVBOGeometryJobInstruction& request = block->Requests()[0];
            request = DynamicVBOGeometryJobInstruction{out.vertices.data() + out.stride, out.indices.data() + 8, vertices,
                                                       indices, out.stride, 0};
            ParticleGeometryJobFunc(&request);
            EXPECT_EQ(nullptr, job.particles);
            FreeGeometryJobBlock(block->Requests());
            for (size_t b = 0; b < out.stride; ++b)
            {
                EXPECT_EQ(0xCD, out.vertices[b]) << "before the range";
                EXPECT_EQ(0xCD, out.vertices[out.vertices.size() - 1 - b]) << "after the range";
            }
            for (int i = 0; i < 8; ++i)
            {
                EXPECT_EQ(0xCDCD, out.indices[i]);
                EXPECT_EQ(0xCDCD, out.indices[out.indices.size() - 1 - i]);
            }
            return out;
        }
    };

    // Indices count from the first vertex of their own batch. If they ran on, the second batch
    // would start at 65520 instead of 0.
    TEST_F(ParticleMeshWriteTest, TheSecondBatchsIndicesStartAgainAtZero)
    {
        Mesh* mesh = MakeMesh(24, 36);
        ParticleSystem* system = MakeParticles(3000);
        const Written w = Write(system, {mesh}, 0);
        const uint16_t* second = w.indices.data() + 8 + w.batches.batchEndIndex[0];
        EXPECT_EQ(0, second[0]);
        EXPECT_EQ(1, second[1]);
        uint16_t highest = 0;
        for (uint32_t i = 0; i < w.batches.batchEndIndex[0]; ++i)
            highest = std::max(highest, w.indices[8 + i]);
        EXPECT_EQ(2729 * 24 + 13, highest) << "the last copy of the first batch, its highest index 13";
        Vector3f first;
        memcpy(&first, w.vertices.data() + w.stride, 12);
        EXPECT_EQ(0.0f, first.x) << "particle 0 at the origin, its mesh vertex 0 too";
    }

    // Particle and mesh vertex 0 are both at the origin, so the written position is the pivot
    // offset alone. Pivot (1, 2, 3) becomes (1, -3, 2): x stays, y takes the negated z, and z
    // takes y.
    TEST_F(ParticleMeshWriteTest, PivotOffsetSwapsYAndZ)
    {
        Mesh* mesh = MakeMesh(3, 3);
        ParticleSystem* system = MakeParticles(1);
        system->GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>()->m_Pivot = Vector3f(1, 2, 3);
        const Written w = Write(system, {mesh}, 0);
        Vector3f p;
        memcpy(&p, w.vertices.data() + w.stride, 12);
        EXPECT_FLOAT_EQ(1.0f, p.x);
        EXPECT_FLOAT_EQ(-3.0f, p.y);
        EXPECT_FLOAT_EQ(2.0f, p.z);
    }

    TEST_F(ParticleMeshWriteTest, SortedCopiesOfTwoMeshesNeverLeaveTheirRange)
    {
        Mesh* small = MakeMesh(24, 36);
        Mesh* large = MakeMesh(1000, 900);
        ParticleSystem* system = MakeParticles(200);  // past 65 535 vertices whichever mesh each takes
        LogCapture log;
        const Written w = Write(system, {small, large}, kParticleSortOldestInFront);
        EXPECT_GE(w.batches.batchCount, 2);
        for (int k = 0; k < w.batches.batchCount; ++k)
        {
            const uint32_t v0 = k > 0 ? w.batches.batchEndVertex[k - 1] : 0;
            const uint32_t i0 = k > 0 ? w.batches.batchEndIndex[k - 1] : 0;
            const uint32_t vertices = w.batches.batchEndVertex[k] - v0;
            // An index is relative to its batch, so it is compared with that batch's own vertex
            // count and not with the running total.
            for (uint32_t i = i0; i < w.batches.batchEndIndex[k]; ++i)
                ASSERT_LT(w.indices[8 + i], vertices) << "batch " << k << " index " << i;
        }
    }
}
