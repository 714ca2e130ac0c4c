// Particle geometry: the job's set-up and sorting, the quad writers, the vertex stream tail,
// the shared quad indices and the draw ranges, each checked on a host buffer with guards.

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/Rendering/ParticleDrawing.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"
#include "Runtime/ParticleSystem/Rendering/ParticleStreamData.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace particle_geometry_tests
{
    using particletest::LogCapture;

    const uint8_t kGuardByte = 0xCD;
    // Larger than the strides checked below (36, 48 and 52), so a writer that runs one vertex too
    // far still lands inside the guard.
    const size_t kGuardBytes = 64;

    // A vertex range with guard bytes on both sides.
    struct GuardedVertices
    {
        // Allocates guard, vertices and guard in one block; the vertex range starts at byte 64 and
        // ends 64 bytes before the end.
        GuardedVertices(size_t vertices, size_t stride) : stride(stride), bytes(2 * kGuardBytes + vertices * stride, kGuardByte)
        {
            // Every byte the writers may leave is visible as the guard pattern.
        }
        uint8_t* Data() { return bytes.data() + kGuardBytes; }
        bool GuardsIntact() const
        {
            // One loop walks both guards, forwards from the first byte and backwards from the
            // last.
            for (size_t i = 0; i < kGuardBytes; ++i)
                if (bytes[i] != kGuardByte || bytes[bytes.size() - 1 - i] != kGuardByte)
                    return false;
            return true;
        }
        Vector3f Position(size_t vertex) const
        {
            Vector3f p;
            // The position is taken from the first 12 bytes of a vertex, so a layout must begin
            // with it. Copying avoids any demand on the alignment of the byte buffer.
            memcpy(&p, bytes.data() + kGuardBytes + vertex * stride, 12);
            return p;
        }
        // The offset is in bytes from the start of the vertex and must fit the layout in use,
        // together with the type; an offset past the stride would read the next vertex.
        template<class T>
        T At(size_t vertex, size_t offset) const
        {
            T value;
            memcpy(&value, bytes.data() + kGuardBytes + vertex * stride + offset, sizeof(T));
            return value;
        }
        size_t stride;
        std::vector<uint8_t> bytes;
    };

    // A camera at the origin looking down -Z (camera space = world space).
    ParticleCameraInfo ParticleTestCamera(bool orthographic = false, float viewWidth = 2.0f, float nearClip = 1.0f)
    {
        // By default the view is 2 wide at the near distance 1, and so 20 wide at depth 10, where
        // many of the tests put their particles.
        ParticleCameraInfo camera;
        camera.worldToCamera = Matrix4x4f::identity;
        camera.velocity = Vector3f(0.0f, 0.0f, 0.0f);
        camera.orthographic = orthographic;
        camera.nearClip = nearClip;
        camera.viewWidth = viewWidth;
        return camera;
    }

    ::testing::AssertionResult Near(const Vector3f& expected, const Vector3f& actual, float epsilon = 1e-4f)
    {
        // Compares each axis by itself. A NaN fails, since no comparison with it is true.
        if (fabsf(expected.x - actual.x) <= epsilon && fabsf(expected.y - actual.y) <= epsilon &&
            fabsf(expected.z - actual.z) <= epsilon)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                             << "), got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
    }

    class ParticleGeometryTest : public particletest::ParticleFixture
    {
    protected:
        struct Scene
        {
            ParticleSystem* system;
            ParticleSystemRenderer* renderer;
        };

        Scene MakeScene(const char* name)
        {
            ParticleSystem* system = MakeSystem(name);
            // World simulation and unit scale keep particle space, world space and camera space
            // the same, so the expected vertices can be written down directly.
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            system->GetState().emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
            ParticleSystemRenderer* renderer = system->GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>();
            // An existing renderer is reused and one is added just when the object has none.
            if (renderer == nullptr)
                renderer = static_cast<ParticleSystemRenderer*>(
                    AddComponent(*system->GetGameObjectPtr(), TypeOf<ParticleSystemRenderer>()));
            return Scene{system, renderer};
        }

        // Runs one geometry job for the scene into a guarded range; the job gets its own buffer
        // reference, as scheduling gives it.
        GuardedVertices RunJob(Scene scene, const ParticleCameraInfo& camera = ParticleTestCamera(),
                               ParticleGeometryJob* out = nullptr)
        {
            // The layout must be current before its stride is read, because the stride decides the
            // size of the buffer and what the job is told.
            UpdateVertexFormat(*scene.renderer);
            const size_t count = scene.system->GetParticles().GetParticleCount();
            // Rounds up to whole groups of four, as the writers produce them: 5 particles give 8
            // quads, 4 stay 4 and 0 stays 0.
            const size_t quads = (count + 3) & ~(size_t)3;
            const uint32_t stride = scene.renderer->GetVertexLayout().stride;
            GuardedVertices vertices(4 * quads, stride);
            ParticleGeometryJobBlock* block = AllocateGeometryJobBlock(1);
            ParticleGeometryJob& job = block->Jobs()[0];
            // Taken on behalf of the job, which gives it back when it finishes. Without it the job
            // would release the system's own reference.
            scene.system->GetParticles().AddReference();
            job.particles = &scene.system->GetParticles();
            job.modules = &scene.system->GetModules();
            CopyRenderSettings(job, *scene.renderer);
            SetupGeometryJob(*scene.renderer, *scene.system, camera, job);
            DynamicVBOGeometryJobInstruction& request = block->Requests()[0];
            // Written into the block's own slot and not a local variable: the job function gets
            // just this address and has to reach its job from there.
            request = DynamicVBOGeometryJobInstruction{vertices.Data(), nullptr, (uint32_t)(4 * quads), 0, stride, 0};
            ParticleGeometryJobFunc(&request);
            // The job lives in the block, so it is copied out before the block is freed. The copy
            // shows the state after the run, with the particle pointer already cleared.
            if (out != nullptr)
                *out = job;
            EXPECT_EQ(nullptr, job.particles) << "the job released its reference";
            FreeGeometryJobBlock(block->Requests());
            // Back to the one reference the system holds, which shows that the job released
            // exactly what it was given.
            EXPECT_EQ(1, scene.system->GetParticles().GetReferenceCount());
            return vertices;
        }
    };

    TEST(ParticleQuadIndices, WholeQuadsOnly)
    {
        struct Case
        {
            uint32_t indexCount;
            uint32_t quads;
        };
        // 96 indices make 16 quads exactly, 5 are too few for one quad, and 11 make one quad with
        // 5 indices left over.
        for (const Case c : {Case{96, 16}, Case{5, 0}, Case{11, 1}})
        {
            // Eight extra entries catch writing past the end. The filler cannot be mistaken for a
            // result, as the largest index expected here is 63.
            std::vector<uint16_t> indices(c.indexCount + 8, 0xFFFF);
            WriteParticleQuadIndices(indices.data(), c.indexCount);
            for (uint32_t q = 0; q < c.quads; ++q)
            {
                const uint16_t b = (uint16_t)(4 * q);
                const std::vector<uint16_t> expected = {b, (uint16_t)(b + 1), (uint16_t)(b + 2), b, (uint16_t)(b + 2),
                                                        (uint16_t)(b + 3)};
                EXPECT_EQ(expected, std::vector<uint16_t>(indices.begin() + 6 * q, indices.begin() + 6 * q + 6)) << q;
            }
            // Starts right after the last whole quad, so it covers the leftover indices of a
            // partial quad as well as the extra entries.
            for (size_t i = 6 * c.quads; i < indices.size(); ++i)
                EXPECT_EQ(0xFFFF, indices[i]) << c.indexCount << " wrote index " << i;
        }
    }

    TEST(ParticleDrawRanges, LongRunsAreCutSoSixteenBitIndicesReachEveryVertex)
    {
        ParticleDrawRecord record;
        ResetParticleDrawRecord(record);
        // Sixteen-bit indices reach 65536 vertices, which is 16384 quads. 40000 quads therefore
        // need two full ranges and one of 40000 - 32768 = 7232.
        record.particleCount = 40000;
        record.stride = 36;
        record.vertexByteOffset = 720;
        record.indexByteOffset = 96;
        DynamicDrawParams ranges[4];
        ASSERT_EQ(3, BuildParticleQuadRanges(record, ranges, 4));
        const uint32_t quads[] = {16384, 16384, 7232};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(4 * quads[i], ranges[i].vertexCount);
            EXPECT_EQ(6 * quads[i], ranges[i].indexCount);
            // Each range moves the vertex start instead of the indices: 720, then 720 + 2359296 =
            // 2360016, then 4719312. That is why every range can begin at the same place in the
            // index list.
            EXPECT_EQ(720u + (uint32_t)i * 65536u * 36u, ranges[i].vertexByteOffset);
            EXPECT_EQ(96u, ranges[i].indexByteOffset) << "one shared index list";
            EXPECT_EQ(36u, ranges[i].stride);
        }
    }

    TEST_F(ParticleGeometryTest, SetUpFollowsSimulationSpaceAndCameraLimits)
    {
        Scene scene = MakeScene("S");
        ParticleGeometryJob job;
        // A zeroed matrix is not the identity, so the comparison below proves that the set-up
        // wrote it.
        memset(&job, 0, sizeof(job));
        SetupGeometryJob(*scene.renderer, *scene.system, ParticleTestCamera(), job);
        EXPECT_EQ(0, memcmp(&Matrix4x4f::identity, &job.particleToWorld, sizeof(Matrix4x4f)));

        scene.system->GetReadOnlyState().moveWithTransform = kParticleSimulationLocal;
        scene.system->GetState().localToWorld.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        SetupGeometryJob(*scene.renderer, *scene.system, ParticleTestCamera(), job);
        EXPECT_EQ(3.0f, job.particleToWorld.Get(2, 3)) << "the emitter matrix";

        scene.renderer->m_MinParticleSize = 0.1f;
        SetupGeometryJob(*scene.renderer, *scene.system, ParticleTestCamera(true, 20.0f), job);
        // In an orthographic view the limits do not depend on depth: the minimum is 0.1 x 20 = 2,
        // and the maximum of 10 is half the width. The per-depth parts must be 0.
        EXPECT_FLOAT_EQ(2.0f, job.minSizeConstant);
        EXPECT_FLOAT_EQ(10.0f, job.maxSizeConstant);
        EXPECT_EQ(0.0f, job.minSizePerDepth);
        EXPECT_EQ(0.0f, job.maxSizePerDepth);

        // With the near distance at 0 the view width per unit of depth is no longer finite, so
        // each limit falls back to the value that switches it off.
        SetupGeometryJob(*scene.renderer, *scene.system, ParticleTestCamera(false, 2.0f, 0.0f), job);
        EXPECT_EQ(0.0f, job.minSizePerDepth) << "an infinite minimum is none";
        EXPECT_EQ(-1.0f, job.maxSizePerDepth) << "an infinite maximum is no limit";
    }

    TEST_F(ParticleGeometryTest, SortingOrdersByDepthAndAgeAndPadsWithTheLastEntry)
    {
        Scene scene = MakeScene("S");
        ParticleGeometryJob job;
        memset(&job, 0, sizeof(job));
        SetupGeometryJob(*scene.renderer, *scene.system, ParticleTestCamera(), job);
        ParticleSystemParticles& p = scene.system->GetParticles();
        // The last argument is the age in percent. Depths and ages are chosen to give different
        // orders, so a sort by the wrong one is noticed.
        AddParticle(*scene.system, Vector3f(0, 0, -5), Vector3f(0, 0, 0), 1.0f, 10.0f);
        AddParticle(*scene.system, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, 90.0f);  // on the camera plane
        AddParticle(*scene.system, Vector3f(0, 0, -20), Vector3f(0, 0, 0), 1.0f, 50.0f);
        AddParticle(*scene.system, Vector3f(0, 0, -10), Vector3f(0, 0, 0), 1.0f, 30.0f);
        AddParticle(*scene.system, Vector3f(0, 0, -1), Vector3f(0, 0, 0), 1.0f, 70.0f);
        // Five particles need eight keys, because the list is padded to whole groups of four.
        ParticleSortKey keys[8];
        job.renderSettings.sortMode = kParticleSortByDistance;
        SortParticlesForRendering(job, p, keys);
        // Farthest first, so nearer particles are drawn over those behind them: depths 20, 10, 5,
        // 1 and 0.
        const uint32_t byDepth[] = {2, 3, 0, 4, 1};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(byDepth[i], keys[i].index) << i;
        EXPECT_EQ(-1.0f / 8388608.0f, keys[4].key) << "on the camera plane: nearest, drawn last";
        for (int i = 5; i < 8; ++i)
            EXPECT_EQ(keys[4].index, keys[i].index) << "padding repeats the last entry";

        job.renderSettings.sortMode = kParticleSortOldestInFront;
        SortParticlesForRendering(job, p, keys);
        // What is in front is drawn last, so the oldest particle, index 1 with age 90, ends the
        // list.
        const uint32_t byAge[] = {0, 3, 2, 4, 1};  // age 10 first, 90 last
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(byAge[i], keys[i].index) << i;
        job.renderSettings.sortMode = kParticleSortYoungestInFront;
        SortParticlesForRendering(job, p, keys);
        // The reverse of the order above: the oldest is drawn first and the youngest, index 0,
        // last.
        EXPECT_EQ(1u, keys[0].index);
        EXPECT_EQ(0u, keys[4].index);
    }

    TEST_F(ParticleGeometryTest, BillboardsFaceTheCameraWithinTheirRange)
    {
        Scene scene = MakeScene("S");
        for (int i = 0; i < 5; ++i)
            AddParticle(*scene.system, Vector3f((float)i, 0.0f, -10.0f), Vector3f(0, 0, 0), 1.0f);
        GuardedVertices v = RunJob(scene);
        EXPECT_TRUE(v.GuardsIntact()) << "5 particles write 32 vertices, no more";
        const float h = 0.5f;
        const Vector3f P(0.0f, 0.0f, -10.0f);
        // The corners run top left, top right, bottom right, bottom left, each half the size of 1
        // away from the centre. Other tests rely on this order when they pick a corner.
        EXPECT_TRUE(Near(P + Vector3f(-h, h, 0), v.Position(0)));
        EXPECT_TRUE(Near(P + Vector3f(h, h, 0), v.Position(1)));
        EXPECT_TRUE(Near(P + Vector3f(h, -h, 0), v.Position(2)));
        EXPECT_TRUE(Near(P + Vector3f(-h, -h, 0), v.Position(3)));
        // Padding quads repeat the last particle.
        EXPECT_TRUE(Near(Vector3f(4.0f - h, h, -10.0f), v.Position(28)));
        // Default layout: normal towards the viewer, white, texture coordinates of the corners.
        EXPECT_TRUE(Near(Vector3f(0, 0, 1), v.At<Vector3f>(0, 12), 1e-3f));
        // The default vertex holds the position at 0, the normal at 12, the colour at 24 and the
        // texture coordinates at 28 and 32, 36 bytes together. Corner 0 has (0, 1) and corner 2
        // has (1, 0).
        EXPECT_EQ(0xFFFFFFFFu, v.At<uint32_t>(0, 24));
        EXPECT_EQ(0.0f, v.At<float>(0, 28));
        EXPECT_EQ(1.0f, v.At<float>(0, 32));
        EXPECT_EQ(1.0f, v.At<float>(2, 28));
        EXPECT_EQ(0.0f, v.At<float>(2, 32));
    }

    TEST_F(ParticleGeometryTest, SizeLimitsKeepTheAspectAndAMissingMaximumNeverLimits)
    {
        struct Case
        {
            const char* name;
            float sizeX, sizeY;
            float minSize, maxSize;  // fractions of the view width (2 at depth 1; 20 at depth 10)
            float expectHX, expectHY;
        };
        // At depth 10 the view is 20 wide. The maximum 0.01 allows 0.2, so width 1 shrinks to a
        // fifth and height 0.5 with it, giving halves of 0.1 and 0.05. The minimum 0.05 asks for
        // 1, so 0.1 by 0.05 grows tenfold. In the last case a maximum of 0.5 would have cut the
        // width of 30 to 10.
        const Case cases[] = {
            {"plain", 1.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.25f},
            {"maximum", 1.0f, 0.5f, 0.0f, 0.01f, 0.1f, 0.05f},
            {"minimum", 0.1f, 0.05f, 0.05f, 0.5f, 0.5f, 0.25f},
            {"size 0 stays invisible", 0.0f, 0.0f, 0.05f, 0.5f, 0.0f, 0.0f},
            {"no maximum", 30.0f, 15.0f, 0.0f, -1.0f, 15.0f, 7.5f},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Scene scene = MakeScene(c.name);
            scene.renderer->m_MinParticleSize = c.minSize;
            scene.renderer->m_MaxParticleSize = c.maxSize;
            // Sizes per axis must be switched on before the y and z sizes are written below.
            scene.system->GetParticles().Enable3DSize();
            const size_t i = AddParticle(*scene.system, Vector3f(0, 0, -10), Vector3f(0, 0, 0), 1.0f);
            scene.system->GetParticles().size[0][i] = c.sizeX;
            scene.system->GetParticles().size[1][i] = c.sizeY;
            scene.system->GetParticles().size[2][i] = c.sizeY;
            GuardedVertices v = RunJob(scene);
            // Vertex 1 is the top right corner, so with the particle on the axis its x and y are
            // the two half sizes.
            EXPECT_TRUE(Near(Vector3f(c.expectHX, c.expectHY, -10.0f), v.Position(1)));
        }
    }

    TEST_F(ParticleGeometryTest, EmitterScaleScalesTheBasisWithItsLastTwoAxesSwapped)
    {
        Scene scene = MakeScene("S");
        // Three different factors tell the axes apart: with the y scale of 2 the corner would be
        // at height 1.0 instead of 1.5.
        scene.system->GetState().emitterScale = Vector3f(1.0f, 2.0f, 3.0f);
        AddParticle(*scene.system, Vector3f(0, 0, -10), Vector3f(0, 0, 0), 1.0f);
        GuardedVertices v = RunJob(scene);
        EXPECT_TRUE(Near(Vector3f(0.5f, 1.5f, -10.0f), v.Position(1))) << "x by 1, y by the z scale 3";
    }

    TEST_F(ParticleGeometryTest, HorizontalBillboardsLieInTheGroundPlane)
    {
        Scene scene = MakeScene("S");
        scene.renderer->m_RenderMode = kParticleRenderHorizontal;
        AddParticle(*scene.system, Vector3f(0, 0, -10), Vector3f(0, 0, 0), 1.0f);
        GuardedVertices v = RunJob(scene);
        // The height does not change, and the extent along x and z is 0.5 x 0.70710678 =
        // 0.35355338, smaller than the half size of a facing billboard.
        EXPECT_TRUE(Near(Vector3f(-0.35355338f, 0.0f, -10.0f + 0.35355338f), v.Position(0)));
        EXPECT_TRUE(Near(Vector3f(0.35355338f, 0.0f, -10.0f - 0.35355338f), v.Position(2)));
    }

    TEST_F(ParticleGeometryTest, StretchedBillboardsRunFromHeadToTailAlongTheirVelocity)
    {
        Scene scene = MakeScene("S");
        scene.renderer->m_RenderMode = kParticleRenderStretched;
        scene.renderer->m_LengthScale = 2.0f;
        // The particle moves at speed 3, but the tail is 2 units long: length scale 2 x size 1.
        // The speed gives just the direction here.
        AddParticle(*scene.system, Vector3f(0, 0, -10), Vector3f(3, 0, 0), 1.0f);
        AddParticle(*scene.system, Vector3f(0, 5, -10), Vector3f(0, 0, 0), 1.0f);
        GuardedVertices v = RunJob(scene);
        // Vertices 0 and 3 are the head edge, 1 and 2 the tail edge. The middle of each edge
        // cancels the width.
        const Vector3f head = (v.Position(0) + v.Position(3)) * 0.5f;
        const Vector3f tail = (v.Position(1) + v.Position(2)) * 0.5f;
        EXPECT_TRUE(Near(Vector3f(0, 0, -10), head));
        EXPECT_TRUE(Near(Vector3f(-2, 0, -10), tail)) << "two units back, against the velocity";
        EXPECT_NEAR(1.0f, sqrtf(SqrMagnitude(v.Position(0) - v.Position(3))), 1e-4f) << "the full width";
        // Vertices 4 and 7 are the head edge of the second quad. Without a velocity there is no
        // direction to span the width from, so they coincide.
        EXPECT_TRUE(Near(v.Position(4), v.Position(7))) << "a still particle has no width";
    }

    TEST_F(ParticleGeometryTest, RandomFlipAndTextureSheetPickTheCornersCoordinates)
    {
        Scene scene = MakeScene("S");
        UVModule& uv = scene.system->GetModules().uv;
        uv.enabled = true;
        uv.flipU = 1.0f;
        AddParticle(*scene.system, Vector3f(0, 0, -10), Vector3f(0, 0, 0), 1.0f);
        GuardedVertices v = RunJob(scene);
        // Permutation 1, 0, 3, 2: corner 0 takes corner 1's (1, 1).
        EXPECT_EQ(1.0f, v.At<float>(0, 28));
        // Mirroring u leaves v alone: corner 0 keeps its 1 and corner 2 its 0.
        EXPECT_EQ(1.0f, v.At<float>(0, 32));
        EXPECT_EQ(0.0f, v.At<float>(1, 28));
        EXPECT_EQ(0.0f, v.At<float>(2, 28));
        EXPECT_EQ(0.0f, v.At<float>(2, 32));

        // The same particle seed with two different offsets gives unrelated values, so the flips
        // in u and v are decided independently. The numbers are pinned because a change would flip
        // other particles for the same seed.
        EXPECT_FLOAT_EQ(0.4466669f, Random01FromSeed(0u + kParticleRandomFlipU));
        EXPECT_FLOAT_EQ(0.016575458f, Random01FromSeed(0u + kParticleRandomFlipV));
    }

    TEST_F(ParticleGeometryTest, FlipUOneMirrorsEveryBillboardAndZeroNone)
    {
        for (float flipU : {1.0f, 0.0f})
        {
            Scene scene = MakeScene("S");
            UVModule& uv = scene.system->GetModules().uv;
            uv.enabled = true;
            uv.flipU = flipU;
            // Seven particles cover a full group of four and a partial one.
            for (int i = 0; i < 7; ++i)
                AddParticle(*scene.system, Vector3f((float)i, 0, -10), Vector3f(0, 0, 0), 1.0f);
            GuardedVertices v = RunJob(scene);
            // Corner 0 has u = 1 when mirrored and 0 when not, so the flip value itself is the
            // expected coordinate. Vertex 4 x i is the first corner of particle i.
            for (size_t i = 0; i < 7; ++i)
                EXPECT_EQ(flipU, v.At<float>(4 * i, 28)) << "particle " << i << ", flipU " << flipU;
        }
    }

    TEST_F(ParticleGeometryTest, ACustomTailHoldsEachCornersCoordinatesAndTheCentre)
    {
        Scene scene = MakeScene("S");
        scene.renderer->m_UseCustomVertexStreams = true;
        // The list sets the order in the vertex: position at 0, colour at 12, coordinates at 16,
        // centre at 24, and the two further coordinate pairs at 36 and 44, which makes 52 bytes.
        const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamColor, kParticleStreamTexCoord0,
                                   kParticleStreamCenter, kParticleStreamTexCoord2, kParticleStreamTexCoord3};
        scene.renderer->SetVertexStreams(streams, 6);
        AddParticle(*scene.system, Vector3f(1, 2, -10), Vector3f(0, 0, 0), 1.0f);
        GuardedVertices v = RunJob(scene);
        ASSERT_EQ(52u, v.stride);
        EXPECT_TRUE(v.GuardsIntact());
        for (int corner = 0; corner < 4; ++corner)
        {
            EXPECT_EQ(0xFFFFFFFFu, v.At<uint32_t>(corner, 12));
            EXPECT_TRUE(Near(Vector3f(1, 2, -10), v.At<Vector3f>(corner, 24))) << "the centre after the coordinates";
            // The buffer was filled with the guard pattern, so zeros here were really written and
            // are not leftovers.
            for (size_t b = 36; b < 52; b += 4)
                EXPECT_EQ(0u, v.At<uint32_t>(corner, b)) << "texture coordinates 2 and 3 of quads are zeros";
        }
        EXPECT_EQ(0.0f, v.At<float>(0, 16));
        EXPECT_EQ(1.0f, v.At<float>(0, 20));
        EXPECT_EQ(1.0f, v.At<float>(2, 16));
        EXPECT_EQ(0.0f, v.At<float>(2, 20));
    }

    // The default billboard vertex is written four particles at a time; a layout with one more
    // tail stream takes the general writer. Both must agree on every shared value, across a
    // partial last group, sorted gathers, zero sizes, a pivot and an angle past the
    // four-lane sine's range.
    TEST_F(ParticleGeometryTest, FourLaneBillboardsMatchTheGeneralWriter)
    {
        struct Case
        {
            const char* name;
            uint16_t sortMode;
            Vector3f pivot;
        };
        const Case cases[] = {
            {"unsorted", kParticleSortNone, Vector3f(0, 0, 0)},
            {"sorted by distance", kParticleSortByDistance, Vector3f(0, 0, 0)},
            {"with a pivot", kParticleSortNone, Vector3f(0.3f, -0.2f, 0.1f)},
        };
        // One angle for each of the seven particles, from none to many full turns in both
        // directions.
        const float angles[] = {0.0f, 0.5f, -2.0f, 3.14159265f, 40.0f, -700.25f, 10000.0f};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Scene lanes = MakeScene("Lanes");
            Scene general = MakeScene("General");
            // The default layout with the centre added at the end. The first 36 bytes keep their
            // meaning, so both buffers can be compared at the same offsets, and the stride grows
            // by 12 to 48.
            const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor,
                                       kParticleStreamTexCoord0, kParticleStreamCenter};
            general.renderer->m_UseCustomVertexStreams = true;
            general.renderer->SetVertexStreams(streams, 5);
            for (Scene* scene : {&lanes, &general})
            {
                scene->renderer->m_SortMode = c.sortMode;
                scene->renderer->m_Pivot = c.pivot;
                for (size_t i = 0; i < 7; ++i)
                {
                    // Particle 5 is at the very end of its life, while the others are at 60
                    // percent or less.
                    const float age = i == 5 ? 100.0f : 10.0f * (float)i;
                    // The depths run 4, 7, 5, 8, 6, 4, 7, not in index order, so the sorted case
                    // really has to gather particles from different places.
                    AddParticle(*scene->system, Vector3f(0.7f * (float)i - 2.0f, 0.3f * (float)i, -4.0f - (float)(i * 3 % 5)),
                                Vector3f(0, 0, 0), 1.0f, age);
                    ParticleSystemParticles& p = scene->system->GetParticles();
                    p.rotation[2][i] = angles[i];
                    // Size and colour differ from particle to particle, so a value gathered from
                    // the wrong lane does not pass unnoticed.
                    p.size[0][i] = 0.25f + 0.5f * (float)i;
                    p.color[i] = ColorRGBA32((uint8_t)(30 * i), 200, (uint8_t)(255 - 20 * i), 255);
                }
            }
            GuardedVertices a = RunJob(lanes);
            GuardedVertices b = RunJob(general);
            ASSERT_EQ(36u, a.stride);
            ASSERT_EQ(48u, b.stride);
            EXPECT_TRUE(a.GuardsIntact());
            // Seven particles round up to eight quads, so the 32 vertices include the padding
            // quad, which must agree too.
            for (size_t vertex = 0; vertex < 32; ++vertex)
            {
                SCOPED_TRACE(vertex);
                // Positions and normals may differ by rounding, as the two writers can compute the
                // sine differently; colours and texture coordinates must match exactly.
                EXPECT_TRUE(Near(b.Position(vertex), a.Position(vertex)));
                EXPECT_TRUE(Near(b.At<Vector3f>(vertex, 12), a.At<Vector3f>(vertex, 12)));
                EXPECT_EQ(b.At<uint32_t>(vertex, 24), a.At<uint32_t>(vertex, 24));
                EXPECT_EQ(b.At<float>(vertex, 28), a.At<float>(vertex, 28));
                EXPECT_EQ(b.At<float>(vertex, 32), a.At<float>(vertex, 32));
            }
        }
    }

    TEST_F(ParticleGeometryTest, ThePrePassFillsPerParticleStreams)
    {
        Scene scene = MakeScene("S");
        const size_t i = AddParticle(*scene.system, Vector3f(0, 0, -10), Vector3f(0, 0, 0), 1.0f, 1.0f);
        ParticleSystemParticles& p = scene.system->GetParticles();
        // A fixed seed makes the random streams below predictable.
        p.randomSeed[i] = 0;
        p.rotation[2][i] = 0.5f;
        // The position is not part of the tail. The other streams take 8 + 12 + 8 + 4 + 4 + 4 + 12
        // + 8 = 60 bytes, the stride passed below. The end mark closes the list, as no count is
        // passed.
        const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamTexCoord0, kParticleStreamCenter,
                                   kParticleStreamFixedRandom2, kParticleStreamAgingRandom1, kParticleStreamSheetBlend,
                                   kParticleStreamSheetFrame, kParticleStreamRotation3, kParticleStreamCustom0_2,
                                   kParticleStreamListEnd};
        ParticleGeometryJob job;
        memset(&job, 0, sizeof(job));
        job.frameCount = 8.0f;
        // Four entries for one particle, because the arrays are read in groups of four.
        float frame[4] = {0.6f, 0.6f, 0.6f, 0.6f};
        float size[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        ParticleJobArrays arrays;
        memset(&arrays, 0, sizeof(arrays));
        arrays.frame = frame;
        arrays.sizeX = arrays.sizeY = arrays.sizeZ = size;
        alignas(16) uint8_t tail[64];
        ParticleStreamSlots slots;
        WriteParticleVertexStreams(streams, tail, 60, false, job, p, arrays, 1, slots);
        // Offsets count from the start of the tail, so the texture coordinates begin at 0 and the
        // centre at 8. The position also reports 0, and a stream that is not in the list reports
        // -1.
        EXPECT_EQ(0, slots.offset[kParticleStreamTexCoord0]);
        EXPECT_EQ(8, slots.offset[kParticleStreamCenter]);
        EXPECT_EQ(0, slots.offset[kParticleStreamPosition]);
        EXPECT_EQ(-1, slots.offset[kParticleStreamNormal]);
        float values[10];
        // Skips the 8 bytes of texture coordinates and the 12 of the centre. The ten floats after
        // them reach exactly to byte 60.
        memcpy(values, tail + 20, sizeof(values));
        EXPECT_FLOAT_EQ(0.25165084f, values[0]);
        EXPECT_FLOAT_EQ(0.93606436f, values[1]);
        EXPECT_FLOAT_EQ(0.2569802f, values[2]) << "AgeRandomX at age 1.0";
        // Frame 0.6 of 8 is position 4.8; the blend is its fraction, 0.8, the share of the way to
        // the next frame.
        EXPECT_NEAR(0.8f, values[3], 1e-5f) << "FrameBlend";
        EXPECT_FLOAT_EQ(4.8f, values[4]) << "FramePosition";
        EXPECT_EQ(0.0f, values[5]);
        EXPECT_EQ(0.0f, values[6]);
        EXPECT_EQ(0.5f, values[7]) << "Rotation3D from a 2D producer is (0, 0, z)";
        EXPECT_EQ(0.0f, values[8]) << "custom data without data is zero";
        EXPECT_EQ(0.0f, values[9]);
    }
}
