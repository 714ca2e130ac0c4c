// Particle systems drawn by cameras on Mesa through the OpenGL ES back end, with a shader
// that outputs the vertex colour, read back from a 64 x 64 back buffer. The orthographic
// camera of size 1 at (0, 0, -10) looks along +z: world x and y in [-1, 1] cover the
// target, 32 pixels per unit, row 0 at the bottom.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/ParticleSystem/Tests/ParticleLevelsGLESFixture.h"
#include "Runtime/ParticleSystem/Tests/ParticleShaderTestSupport.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace particle_render_gles_tests
{
    Shader* MakeParticleShader()
    {
        // False picks the ES 3 program; the level tests further down pass true for ES 2.
        return shaderkit::ReadBackShader(particletest::BuildVertexColorParticleShader("Test/ParticleColor", false));
    }

    // A live particle at position, still, of the size and colour.
    void AddTestParticle(ParticleSystem& system, Vector3f position, float size, ColorRGBA32 color)
    {
        ParticleSystemParticles& p = system.GetParticles();
        // The count before growing is the index of the new particle, so earlier particles keep
        // their places and buffer order is the order of the calls.
        const size_t i = p.GetParticleCount();
        p.Resize(i + 1);
        for (int axis = 0; axis < 3; ++axis)
        {
            p.position[axis][i] = position[axis];
            p.velocity[axis][i] = 0.0f;
            p.animatedVelocity[axis][i] = 0.0f;
        }
        // One size and the z rotation are enough while the system keeps no per-axis arrays; the
        // renderer uses this size for the whole quad.
        p.size[0][i] = size;
        p.rotation[2][i] = 0.0f;
        p.color[i] = color;
        // The index as seed makes a repeated fill give the same particles, which the frame
        // comparison behind the threaded client relies on.
        p.randomSeed[i] = (uint32_t)i;
        p.agePercent[i] = 10.0f;
        p.invStartLifetime[i] = 1.0f;
    }

    // Holds one vertex-colour shader and material for the tests and builds systems whose particles
    // are written by hand. A test makes a camera and systems, adds particles, draws with Frame and
    // checks pixels with Is, so the expected colours follow from the particle data alone.
    class ParticleRenderGLES : public cameratest::GLESCameraFixture
    {
    protected:
        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            // A skip or fatal failure in the base SetUp only returns from that function, so it has
            // to be checked here before the device is used.
            if (IsSkipped() || HasFatalFailure())
                return;
            shader = MakeParticleShader();
            // A fatal failure here ends SetUp, and the test body is then not run with a null
            // shader.
            ASSERT_NE(shader, nullptr);
            objects.push_back(shader->GetInstanceID());
            ASSERT_TRUE(shader->IsSupported());
            material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
        }

        Camera* MakeFrontCamera() { return &particletest::SetFrontView(*MakeCamera("Front")); }

        // A stopped, unlisted world-space system whose renderer draws with the test material.
        ParticleSystem* MakeSystem(const char* name)
        {
            GameObject* go = MakeObjectAt(name, Vector3f(0, 0, 0));
            auto* system = static_cast<ParticleSystem*>(AddComponentUnchecked(*go, ::TypeOf<ParticleSystem>()));
            // Stopped and off the manager's list, the system is not simulated, so the particles
            // stay exactly as the test wrote them.
            system->Stop(false);
            system->RemoveFromManager();
            // In world space the positions in the buffer are world positions, and the expected
            // pixels can be worked out from them directly.
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            system->GetState().emitterScale = Vector3f(1, 1, 1);
            // Only the particle system was added above; its renderer came along with it.
            ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>();
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            // The bounds are set by hand because no simulation step works them out for particles
            // written directly. They reach well past the camera's view of -1 to 1, so culling does
            // not drop the system.
            renderer->SetParticleBounds(AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)));
            return system;
        }

        static void Add(ParticleSystem& system, Vector3f position, float size, ColorRGBA32 color)
        {
            AddTestParticle(system, position, size, color);
        }

        static bool Is(const pixel_test::Image& image, int x, int y, int r, int g, int b)
        {
            const uint8_t* c = image.At(x, y);
            // Each colour channel may be off by 2, so 253 passes for 255 and 252 does not. Alpha
            // is not compared.
            return abs(c[0] - r) <= 2 && abs(c[1] - g) <= 2 && abs(c[2] - b) <= 2;
        }

        // MakeSystem reads the material at the time of the call, so a test may replace both
        // pointers and later systems use the new ones.
        Shader* shader = nullptr;
        Material* material = nullptr;
    };

    TEST_F(ParticleRenderGLES, BillboardsOfKnownColoursLandOnTheirProjectedPixels)
    {
        Camera* camera = MakeFrontCamera();
        ParticleSystem* system = MakeSystem("S");
        Add(*system, Vector3f(-0.5f, 0.5f, 0), 0.5f, ColorRGBA32(255, 0, 0, 255));
        Add(*system, Vector3f(0.5f, -0.5f, 0), 0.5f, ColorRGBA32(0, 255, 0, 255));
        const pixel_test::Image image = Frame({camera});
        // (-0.5, 0.5) half 0.25: columns 8..23, rows 40..55.
        EXPECT_TRUE(Is(image, 16, 48, 255, 0, 0));
        // One pixel in from the lower left corner at (8, 40), which checks the extent of the quad
        // and not just its centre.
        EXPECT_TRUE(Is(image, 9, 41, 255, 0, 0));
        EXPECT_TRUE(Is(image, 6, 48, 0, 0, 0)) << "outside the quad";
        // The second particle by the same mapping: 32 + 32 * 0.5 = 48 across and 32 - 32 * 0.5 =
        // 16 up.
        EXPECT_TRUE(Is(image, 48, 16, 0, 255, 0));
        EXPECT_TRUE(Is(image, 32, 32, 0, 0, 0));
        // The one reference left is the system's own. A job that kept its reference would leave
        // the count at 2 or more.
        EXPECT_EQ(1, system->GetParticles().GetReferenceCount()) << "the jobs gave their references back";
    }

    TEST_F(ParticleRenderGLES, TwoRenderersShareTheFramesChunkAtAlignedOffsets)
    {
        Camera* camera = MakeFrontCamera();
        ParticleSystem* a = MakeSystem("A");
        ParticleSystem* b = MakeSystem("B");
        // Strides 28 (position, colour, centre) and 32 (and a size).
        const uint8_t streamsA[] = {kParticleStreamPosition, kParticleStreamColor, kParticleStreamCenter};
        const uint8_t streamsB[] = {kParticleStreamPosition, kParticleStreamColor, kParticleStreamCenter,
                                    kParticleStreamSize1};
        ParticleSystemRenderer* ra = a->GetRenderer();
        ParticleSystemRenderer* rb = b->GetRenderer();
        // Both renderers must use their own stream lists, as the strides checked below come from
        // them.
        ra->m_UseCustomVertexStreams = rb->m_UseCustomVertexStreams = true;
        // Position takes 12 bytes, colour 4 and centre 12, together 28; the single size of the
        // other list adds 4 to make 32.
        ra->SetVertexStreams(streamsA, 3);
        rb->SetVertexStreams(streamsB, 4);
        for (int i = 0; i < 5; ++i)
            Add(*a, Vector3f(-0.5f, 0.5f, 0), 0.2f, ColorRGBA32(255, 0, 0, 255));
        for (int i = 0; i < 3; ++i)
            Add(*b, Vector3f(0.5f, 0.5f, 0), 0.2f, ColorRGBA32(0, 0, 255, 255));
        // The order of this array decides who gets the start of the chunk: ra lies at offset 0 and
        // rb after it.
        BaseRenderer* renderers[] = {ra, rb};
        // The geometry is prepared without drawing a frame, so the draw states can be examined
        // directly.
        ParticleSystem::PrepareGeometryJobs(renderers, 2, camera, camera->GetWorldToCameraMatrix());
        // The jobs must have finished before the checks, since they give back their particle
        // references as they end.
        device->SyncAllGeometryJobs();
        EXPECT_EQ(28u, ra->GetDrawState().stride);
        EXPECT_EQ(32u, rb->GetDrawState().stride);
        EXPECT_EQ(0u, ra->GetDrawState().vertexByteOffset);
        // Five particles of four vertices need only 5 * 4 * 28 = 560 bytes, but the space is
        // counted for eight, which gives 896. That is 28 whole vertices of stride 32, so rb can
        // start on a vertex of its own size.
        EXPECT_EQ(896u, rb->GetDrawState().vertexByteOffset) << "4 x 8 x 28, a multiple of 32";
        EXPECT_EQ(5u, ra->GetDrawState().particleCount);
        EXPECT_EQ(3u, rb->GetDrawState().particleCount);
        // Fatal, because the next line uses the pointer.
        ASSERT_NE(nullptr, device->GetDynamicVBO());
        EXPECT_TRUE(device->GetDynamicVBO()->IsChunkHandleValid(ra->GetDrawState().geometryChunk));
        EXPECT_EQ(ra->GetDrawState().geometryChunk.chunkID, rb->GetDrawState().geometryChunk.chunkID);
        // Sharing a chunk does not make the layouts equal: different streams must give different
        // batch keys.
        EXPECT_NE(ra->GetVertexLayout().batchKey, rb->GetVertexLayout().batchKey);
        EXPECT_EQ(1, a->GetParticles().GetReferenceCount());
        EXPECT_EQ(1, b->GetParticles().GetReferenceCount());
    }

    TEST_F(ParticleRenderGLES, SystemsWithoutParticlesOrGeometryScheduleNothing)
    {
        Camera* camera = MakeFrontCamera();
        ParticleSystem* empty = MakeSystem("Empty");
        ParticleSystem* none = MakeSystem("None");
        none->GetRenderer()->m_RenderMode = kParticleRenderNone;
        // At this size the quad would cover columns and rows 16 to 47, so the centre pixel would
        // turn white if the render mode were ignored.
        Add(*none, Vector3f(0, 0, 0), 1.0f, ColorRGBA32(255, 255, 255, 255));
        const pixel_test::Image image = Frame({camera});
        EXPECT_EQ(0u, empty->GetRenderer()->GetDrawState().particleCount);
        EXPECT_EQ(1, empty->GetParticles().GetReferenceCount()) << "no reference taken";
        EXPECT_EQ(1, none->GetParticles().GetReferenceCount());
        EXPECT_TRUE(Is(image, 32, 32, 0, 0, 0)) << "render mode 5 draws no particles";
    }

    TEST_F(ParticleRenderGLES, SortingByDistancePutsTheNearerParticleOnTop)
    {
        // The camera stands at z -10, so the two particles are 8 and 12 units away. Their quads
        // overlap at the centre pixel, and the colour there tells which was drawn last.
        Camera* camera = MakeFrontCamera();
        ParticleSystem* system = MakeSystem("S");
        system->GetRenderer()->m_SortMode = kParticleSortByDistance;
        // The nearer one first in the buffer: unsorted it would be drawn over.
        Add(*system, Vector3f(0, 0, -2), 0.5f, ColorRGBA32(255, 0, 0, 255));
        // Shifted by 0.1, this quad spans about columns 27 to 43 and the red one 24 to 39, so both
        // cover column 32.
        Add(*system, Vector3f(0.1f, 0, 2), 0.5f, ColorRGBA32(0, 0, 255, 255));
        const pixel_test::Image sorted = Frame({camera});
        EXPECT_TRUE(Is(sorted, 32, 32, 255, 0, 0)) << "the nearer particle is drawn last";
        // The same particles without sorting are drawn in buffer order, and the farther blue one
        // ends up on top. This shows that the first result came from the sort and not from a depth
        // test.
        system->GetRenderer()->m_SortMode = kParticleSortNone;
        const pixel_test::Image unsorted = Frame({camera});
        EXPECT_TRUE(Is(unsorted, 32, 32, 0, 0, 255));
    }

    TEST_F(ParticleRenderGLES, StretchedAndHorizontalGeometryColourTheirPixels)
    {
        Camera* camera = MakeFrontCamera();
        ParticleSystem* system = MakeSystem("S");
        ParticleSystemRenderer* renderer = system->GetRenderer();
        renderer->m_RenderMode = kParticleRenderStretched;
        renderer->m_LengthScale = 2.0f;
        Add(*system, Vector3f(0.5f, 0, 0), 0.25f, ColorRGBA32(0, 255, 0, 255));
        ParticleSystemParticles& p = system->GetParticles();
        // The velocity gives the direction of the stretch, with the tail on the side the particle
        // comes from. It is set after Add, which writes zero velocities.
        p.velocity[0][0] = 1.0f;
        const pixel_test::Image stretched = Frame({camera});
        // Head at x 0.5, tail 0.5 back (length scale 2 x size 0.25): columns 32..47 around row 32.
        EXPECT_TRUE(Is(stretched, 36, 32, 0, 255, 0));
        EXPECT_TRUE(Is(stretched, 46, 32, 0, 255, 0));
        // The head ends at column 48, so a quad centred on the particle or stretched forwards
        // would reach this pixel.
        EXPECT_TRUE(Is(stretched, 52, 32, 0, 0, 0)) << "nothing ahead of the head";
        // Halfway along the stretched quad but above it: the size 0.25 is 8 pixels, rows 28 to 35.
        EXPECT_TRUE(Is(stretched, 40, 40, 0, 0, 0)) << "the width is the size";

        // Horizontal: the quad lies in the x-z plane, seen edge-on from the front camera.
        renderer->m_RenderMode = kParticleRenderVertical;
        const pixel_test::Image vertical = Frame({camera});
        // Without the stretch the quad is centred on the particle again and covers columns 44 to
        // 51.
        EXPECT_TRUE(Is(vertical, 48, 32, 0, 255, 0)) << "a vertical billboard faces the camera";
    }

    TEST_F(ParticleRenderGLES, MeshParticlesDrawTheirCube)
    {
        // A cube of side 1 (8 corners, 12 triangles) with normals and one UV set.
        Mesh* cube = static_cast<Mesh*>(
            Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        objects.push_back(cube->GetInstanceID());
        std::vector<Vector3f> corners, normals;
        std::vector<float> uv;
        for (int i = 0; i < 8; ++i)
        {
            // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5, for
            // example, is (0.5, -0.5, 0.5). The face list below relies on this numbering.
            corners.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
            // Doubling gives components of 1 or -1, not unit length; the shader outputs only the
            // vertex colour, so the length has no effect on the pixels.
            normals.push_back(corners.back() * 2.0f);
            uv.push_back(0.5f);
            uv.push_back(0.5f);
        }
        cube->SetVertices(corners.data(), 8);
        cube->SetNormals(normals.data(), 8);
        cube->SetUv(0, uv.data(), 2, 8);
        // Two triangles for each of the six faces, 36 indices in all. The first two, 0 2 3 and 0 3
        // 1, form the face at z -0.5 that looks at the camera, in clockwise order as seen from
        // there.
        const uint16_t faces[] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                  2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
        cube->SetIndices(faces, 36, 0, kMeshTopologyTriangles, kSetIndices16Bit);

        Camera* camera = MakeFrontCamera();
        ParticleSystem* system = MakeSystem("S");
        ParticleSystemRenderer* renderer = system->GetRenderer();
        renderer->m_RenderMode = kParticleRenderMesh;
        renderer->m_Mesh = cube;
        // Runs after the mode and the mesh have been assigned to the fields, so that the renderer
        // takes up both.
        renderer->AwakeAfterLoad(0);
        // The particle size scales the cube of side 1, so this one is 0.5 wide, 16 pixels, and the
        // next 0.25, 8 pixels.
        Add(*system, Vector3f(-0.5f, 0, 0), 0.5f, ColorRGBA32(255, 255, 0, 255));
        Add(*system, Vector3f(0.5f, 0, 0), 0.25f, ColorRGBA32(0, 255, 255, 255));
        const pixel_test::Image image = Frame({camera});
        // Cube of side 0.5 at x -0.5: columns 8..23; of side 0.25 at 0.5: columns 44..51.
        EXPECT_TRUE(Is(image, 16, 32, 255, 255, 0));
        // The lowest row of the larger cube, which covers rows 24 to 39.
        EXPECT_TRUE(Is(image, 9, 24, 255, 255, 0));
        EXPECT_TRUE(Is(image, 5, 32, 0, 0, 0));
        EXPECT_TRUE(Is(image, 48, 32, 0, 255, 255));
        EXPECT_TRUE(Is(image, 54, 32, 0, 0, 0));
        EXPECT_EQ(1, system->GetParticles().GetReferenceCount());

        // The renderer still points to the mesh and the particles are still there; only the mesh
        // goes away.
        DestroyObjectImmediate(cube);
        // The renderer has to drop the destroyed mesh by itself, before the next frame is drawn.
        EXPECT_EQ(0, renderer->GetMeshCount());
        const pixel_test::Image after = Frame({camera});
        EXPECT_TRUE(Is(after, 16, 32, 0, 0, 0)) << "a destroyed mesh is never drawn again";
    }

    TEST_F(ParticleRenderGLES, RenderModeFiveDrawsOnlyTheTrails)
    {
        Shader* trailShader = cameratest::MakeProgramShader("Test/TrailColor", particletest::TrailParticleProgram(),
                                                             strlen(particletest::TrailParticleProgram()));
        ASSERT_NE(trailShader, nullptr);
        objects.push_back(trailShader->GetInstanceID());
        Material* trailMaterial = Material::CreateMaterial(trailShader, 0);
        objects.push_back(trailMaterial->GetInstanceID());
        // Needed before the first frame that draws a trail.
        StaticVertexFormat::InitializeAll();  // the trails' layout

        Camera* camera = MakeFrontCamera();
        ParticleSystem* system = MakeSystem("S");
        ParticleSystemRenderer* renderer = system->GetRenderer();
        renderer->m_RenderMode = kParticleRenderNone;
        // The trails draw with the material in slot 1, so the count is raised before that slot is
        // set.
        renderer->SetMaterialCount(2);
        renderer->SetMaterial(trailMaterial->GetInstanceID(), 1);
        TrailModule& trail = system->GetModules().trail;
        trail.enabled = true;
        // Keeps the ribbon at the full 0.25; scaled by the particle size 0.5 it would be only
        // 0.125 wide, 4 pixels instead of 8.
        trail.sizeAffectsWidth = false;
        trail.inheritParticleColor = true;
        trail.widthOverTrail.SetConstant(0.25f);
        Add(*system, Vector3f(0.75f, 0, 0), 0.5f, ColorRGBA32(255, 0, 255, 255));
        ParticleSystemParticles& p = system->GetParticles();
        // The trail storage must be turned on before a point can be pushed for particle 0.
        p.EnableTrails();
        // One stored point is enough for a ribbon, because its other end is the particle's present
        // position at x 0.75.
        p.trails.PushPoint(0, ParticleTrailPoint{-0.75f, 0.0f, 0.0f, 0.0f});
        const pixel_test::Image image = Frame({camera});
        EXPECT_EQ(6u, renderer->GetDrawState().trailVertexCount);
        // The ribbon from x -0.75 to 0.75, 0.25 wide: columns 8..55 around row 32.
        EXPECT_TRUE(Is(image, 12, 32, 255, 0, 255));
        EXPECT_TRUE(Is(image, 52, 32, 255, 0, 255));
        EXPECT_TRUE(Is(image, 32, 33, 255, 0, 255));
        // The ribbon covers rows 28 to 35, so row 40 lies above it.
        EXPECT_TRUE(Is(image, 32, 40, 0, 0, 0)) << "the ribbon's width";
        // The ribbon ends at column 56. A billboard of size 0.5 at the particle would cover
        // columns 48 to 63, so a black pixel here also shows that the particle itself is not
        // drawn.
        EXPECT_TRUE(Is(image, 60, 32, 0, 0, 0));
        EXPECT_EQ(1, p.GetReferenceCount());
    }

    TEST_F(ParticleRenderGLES, BehindTheThreadedClientTheFrameIsTheSame)
    {
        // Fills either system with the same 40 particles, so that any difference between the
        // frames comes from the device path. The x positions run from -0.9 to 0.855 and y stays
        // within 0.6, which keeps each quad in view. Red reaches 6 * 39 = 234 and blue falls to
        // 21, so neither wraps around in its byte.
        const auto fill = [this](ParticleSystem& system) {
            for (int i = 0; i < 40; ++i)
                Add(system, Vector3f(-0.9f + 0.045f * (float)i, 0.6f * sinf((float)i), 0), 0.15f,
                    ColorRGBA32((uint8_t)(6 * i), 200, (uint8_t)(255 - 6 * i), 255));
            system.GetRenderer()->m_SortMode = kParticleSortYoungestInFront;
        };
        Camera* camera = MakeFrontCamera();
        fill(*MakeSystem("Direct"));
        // The reference frame is drawn on the device directly, before the client exists.
        const pixel_test::Image direct = Frame({camera});
        // The first camera and system must be gone before the second scene is built, or both would
        // be drawn.
        DestroyGameObjects();

        // The order matters: the real device is registered and attached to the client and the
        // worker is started before the client becomes the current device.
        SetRealGfxDevice(device);
        GfxDeviceClient* client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, true, 0, 0x400000);
        client->AttachRealDevice(device, false);
        ASSERT_TRUE(client->StartWorkerThread());
        SetGfxDevice(client);
        {
            // The shader and material are made again while the client is the current device.
            // Storing them in the fixture's members makes MakeSystem use them for the second
            // system.
            shader = MakeParticleShader();
            objects.push_back(shader->GetInstanceID());
            material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            Camera* behindCamera = MakeFrontCamera();
            ParticleSystem* threaded = MakeSystem("Threaded");
            fill(*threaded);
            behindCamera->StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
            // Makes the back buffer the active target again, so that the read below does not take
            // some other texture.
            RenderTexture::SetActive(nullptr);
            const pixel_test::Image behind = cameratest::ReadActiveTarget(*client, kSize, kSize);
            // The bytes must match exactly, without the tolerance of Is.
            EXPECT_EQ(0, memcmp(behind.rgba.data(), direct.rgba.data(), direct.rgba.size())) << "the same pixels";
            // Two empty frames would also compare equal, so the lit pixels are counted to show
            // that something was drawn.
            int lit = 0, litBehind = 0;
            for (size_t i = 0; i < direct.rgba.size(); i += 4)
            {
                // Four bytes a pixel, of which the second is green. Each particle has green 200,
                // so a covered pixel counts as lit whatever its red and blue are.
                lit += direct.rgba[i + 1] > 100;
                litBehind += behind.rgba[i + 1] > 100;
            }
            EXPECT_GT(lit, 100) << "the particles drew something";
            EXPECT_EQ(lit, litBehind);
            EXPECT_EQ(1, threaded->GetParticles().GetReferenceCount()) << "the render thread's jobs gave theirs back";
            // The scene is destroyed while the client is still the current device and its worker
            // can carry out the release.
            DestroyGameObjects();
        }
        // The queued commands must be carried out before the client is replaced and deleted.
        client->Finish();
        SetGfxDevice(device);
        MORVA_DELETE(client, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        // The worker thread had been using the device; this thread has to take it back before the
        // rest of the fixture uses it directly.
        device->AcquireThreadOwnership();
    }

    // [SECTION] ES 3 and ES 2: a device of the level per test and a program of its language.
    class ParticleLevelsGLES : public particletest::LevelDeviceGLESFixture
    {
    protected:
        Shader* MakeLevelShader()
        {
            // The test parameter chooses the shader language along with the device: ES 2 gets its
            // own program text, ES 3 the other one.
            return shaderkit::ReadBackShader(
                particletest::BuildVertexColorParticleShader("Test/ParticleLevels", GetParam() == kGLContextLevelES20));
        }
    };

    TEST_P(ParticleLevelsGLES, BillboardsLandOnTheirPixels)
    {
        Shader* shader = MakeLevelShader();
        ASSERT_NE(shader, nullptr);
        objects.push_back(shader->GetInstanceID());
        ASSERT_TRUE(shader->IsSupported());
        Material* material = Material::CreateMaterial(shader, 0);
        objects.push_back(material->GetInstanceID());

        Camera* camera = &particletest::SetFrontView(*MakeCamera("Front"));

        // The system is set up in the same steps as in ParticleRenderGLES::MakeSystem, which this
        // fixture cannot call because it comes from a different base class.
        GameObject* go = MakeObjectAt("S", Vector3f(0, 0, 0));
        auto* system = static_cast<ParticleSystem*>(AddComponentUnchecked(*go, ::TypeOf<ParticleSystem>()));
        system->Stop(false);
        system->RemoveFromManager();
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        system->GetState().emitterScale = Vector3f(1, 1, 1);
        ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material->GetInstanceID(), 0);
        renderer->SetParticleBounds(AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)));
        AddTestParticle(*system, Vector3f(-0.5f, 0.5f, 0), 0.5f, ColorRGBA32(255, 0, 0, 255));
        AddTestParticle(*system, Vector3f(0.5f, -0.5f, 0), 0.5f, ColorRGBA32(0, 0, 255, 255));
        camera->StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
        RenderTexture::SetActive(nullptr);
        const pixel_test::Image image = cameratest::ReadActiveTarget(*device, kSize, kSize);
        // Only red and blue are read, since the two particles use no other colour, and they must
        // be exact. The pixels are the quad centres: 32 - 16 = 16 and 32 + 16 = 48.
        EXPECT_EQ(255, image.At(16, 48)[0]);
        EXPECT_EQ(0, image.At(16, 48)[2]);
        EXPECT_EQ(255, image.At(48, 16)[2]);
        EXPECT_EQ(0, image.At(48, 16)[0]);
        // Neither channel can be negative, so the sum is 0 only when both are 0.
        EXPECT_EQ(0, image.At(32, 32)[0] + image.At(32, 32)[2]);
    }

    // Each test of the suite runs once for each level. The casts give both values the same
    // unsigned type.
    INSTANTIATE_TEST_SUITE_P(ES3AndES2, ParticleLevelsGLES,
                             ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));
}
