// Drawn on Mesa through the OpenGL ES back end: a falling die between two fixed steps shows
// at the interpolated pose, not at the simulated one; a hanging cloth's skinned renderer
// draws the written-back vertices, pixel for pixel as a plain mesh of the same positions.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Tests/SpriteTestSupport.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothModule.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"

namespace
{
    typedef uint8_t Rgba[4];
    // Must equal the background colour ViewCamera sets, because images are compared with a
    // tolerance of 0.
    const Rgba kClear = {0, 0, 0, 255};
    const Rgba kMagenta = {255, 0, 255, 255};  // the error shader's solid colour

    class DiePixelGLES : public cameratest::GLESCameraFixture
    {
    protected:
        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            // A skipped test leaves m_Manager null, and TearDown reads that as nothing to undo.
            // The base class is still torn down in either case.
            if (IsSkipped())
                return;
            m_Previous = GetGameManagerIfExists(kPhysicsManagerSlot);
            m_Manager = static_cast<PhysicsManager*>(
                Object::CreateInstanceOfType(TypeOf<PhysicsManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kPhysicsManagerSlot, m_Manager);
            m_Manager->AwakeAfterLoad(4);
        }
        void TearDown() override
        {
            if (m_Manager != nullptr)
            {
                // Game objects go first, while the physics manager that their colliders and bodies
                // work with still exists.
                DestroyGameObjects();
                DeleteObjectInternal(m_Manager);
                SetGameManager(kPhysicsManagerSlot, m_Previous);
            }
            GLESCameraFixture::TearDown();
        }

        // An orthographic camera at the origin looking along +z, one world unit a pixel.
        Camera* ViewCamera()
        {
            Camera* camera = MakeCamera("View");
            camera->SetClearFlags(2);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            // High dynamic range and multisampling are off so that each pixel is either the exact
            // clear colour or the exact magenta, with no blended edges.
            camera->SetHDR(false);
            camera->SetAllowMSAA(false);
            camera->SetOrthographic(true);
            // The orthographic size is half the height of the view, so kSize / 2 shows kSize units
            // over kSize pixels. Square relies on this scale.
            camera->SetOrthographicSize(kSize / 2);
            return camera;
        }

        // A cube of half size drawn in the error shader's magenta, with a box collider of its
        // size and a body that interpolates.
        GameObject* Die(const Vector3f& position, float half)
        {
            Shader* shader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(shaderkit::kBuiltinErrorShader));
            EXPECT_NE(shader, nullptr);
            objects.push_back(shader->GetInstanceID());
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            Mesh* mesh = NewMesh();
            objects.push_back(mesh->GetInstanceID());
            Vector3f corners[8];
            // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5,
            // binary 101, is (half, -half, half).
            for (int i = 0; i < 8; ++i)
                corners[i] = Vector3f((i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half);
            mesh->SetVertices(corners, 8);
            // Twelve triangles, two to a face. The faces 0 1 3 2 and 4 5 7 6 lie across the view
            // direction and cover the same square on the screen, and in one solid colour it does
            // not matter which of them is seen.
            const int32_t indices[36] = {0, 1, 3, 3, 2, 0, 4, 5, 7, 7, 6, 4, 0, 1, 5, 5, 4, 0,
                                         2, 3, 7, 7, 6, 2, 0, 2, 6, 6, 4, 0, 1, 3, 7, 7, 5, 1};
            EXPECT_TRUE(mesh->SetTriangles(indices, 36, 0, true));
            GameObject* go = MakeObjectAt("Die", position);
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, TypeOf<MeshRenderer>()));
            static_cast<MeshFilter*>(AddComponentUnchecked(*go, TypeOf<MeshFilter>()))->SetSharedMesh(mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            // A collider's size is its full edge length, so it is twice the half size: half = 4
            // gives a box of 8 units.
            static_cast<BoxCollider*>(AddComponentUnchecked(*go, TypeOf<BoxCollider>()))->SetSize(Vector3f(2 * half, 2 * half, 2 * half));
            Rigidbody* body = static_cast<Rigidbody*>(AddComponentUnchecked(*go, TypeOf<Rigidbody>()));
            // Without interpolation the transform would have no pose between two steps, and the
            // first comparison would not find the die at 5.25.
            body->SetInterpolation(kInterpolate);
            return go;
        }

        // The square [x0, x1] x [y0, y1] of world units (pixel centres inside it) in magenta.
        static pixel_test::Image Square(float x0, float x1, float y0, float y1)
        {
            pixel_test::Image image(kSize, kSize);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    // A pixel's centre is half a unit past its index, and the image centre is the
                    // world origin: column kSize / 2 is centred at x = 0.5. Row 0 holds the lowest
                    // world y.
                    const float wx = x + 0.5f - kSize / 2, wy = y + 0.5f - kSize / 2;
                    // The bounds are strict. The tests keep their edges off the pixel centres, so
                    // none falls exactly on a bound.
                    memcpy(image.At(x, y), wx > x0 && wx < x1 && wy > y0 && wy < y1 ? kMagenta : kClear, 4);
                }
            return image;
        }

        // Null until SetUp has passed its skip check.
        PhysicsManager* m_Manager = nullptr;
        GameManager* m_Previous = nullptr;
    };
}

TEST_F(DiePixelGLES, BetweenStepsTheDieIsDrawnAtTheInterpolatedPose)
{
    Camera* camera = ViewCamera();
    // Gravity of 1000 units/s^2: after n steps of 20 ms the die has fallen 0.4 n (n + 1) / 2.
    m_Manager->SetGravity(Vector3f(0, -1000, 0));
    // The quarter unit puts the edges at -3.75 and 4.25 while pixel centres lie at halves. Centres
    // from -3.5 to 3.5 are covered, eight columns, and a small rounding error in the pose cannot
    // turn a pixel over.
    GameObject* die = Die(Vector3f(0.25f, 10.25f, 50), 4);
    Rigidbody* body = die->QueryComponent<Rigidbody>();
    // Each step first adds 20 units/s to the speed and then moves the die by that speed, so the
    // five moves are 0.4, 0.8, 1.2, 1.6 and 2.0, together 6.
    for (int i = 0; i < 5; ++i)
        SimulatePhysicsStep(0.02f);
    // Simulated: 10.25 - 6 = 4.25 after the fifth step, 10.25 - 4 = 6.25 after the fourth.
    ASSERT_NEAR(4.25f, body->GetPosition().y, 1e-3f);
    // Half of the step has passed, so the transform is put midway between the last two simulated
    // heights: (6.25 + 4.25) / 2 = 5.25. The body itself stays at 4.25.
    InterpolatePhysicsBodies(0.01f, 0.02f);
    const float y = die->QueryTransform()->GetPosition().y;
    ASSERT_NEAR(5.25f, y, 1e-3f);
    std::string message;
    EXPECT_TRUE(pixel_test::Compare(Frame({camera}), Square(-3.75f, 4.25f, y - 4, y + 4), 0, "physics-die-interpolated", message))
        << message;
    // At the end of the step the transform has the simulated pose, and so do the pixels.
    InterpolatePhysicsBodies(0.02f, 0.02f);
    // The top and bottom edges are 4.25 ± 4. That is one unit below the interpolated picture, so
    // exactly one pixel row tells the two poses apart.
    EXPECT_TRUE(pixel_test::Compare(Frame({camera}), Square(-3.75f, 4.25f, 0.25f, 8.25f), 0, "physics-die-simulated", message))
        << message;
}

namespace
{
    // A 30 × 30 sheet of 8 × 8 particles, pinned on its first row, swinging down in front of
    // the camera (inside its far plane); frames of 20 ms run the cloth frame.
    class ClothPixelGLES : public DiePixelGLES
    {
    protected:
        void SetUp() override
        {
            DiePixelGLES::SetUp();
            if (IsSkipped())
                return;
            m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
            m_Time = static_cast<TimeManager*>(
                Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kTimeManagerSlot, m_Time);
            m_Time->ResetClocks(true);
            // The flag is global. Its old value is kept so that TearDown can put it back and later
            // tests do not run in a playing world by accident.
            m_WasPlaying = g_IsWorldPlayingThisFrame;
            g_IsWorldPlayingThisFrame = true;
            // Cloth frame state is shared between tests, so it is cleared both before and after
            // each one.
            ResetClothFrameState();
        }
        void TearDown() override
        {
            if (m_Time != nullptr)
            {
                // A test that stops early may leave a cloth frame open. It is ended before the
                // cloths it works on are destroyed.
                ClothFrameEnd();
                DestroyGameObjects();
                ResetClothFrameState();
                // The slot gets its former manager back before this one is deleted, so it never
                // points to a deleted object.
                SetGameManager(kTimeManagerSlot, m_PreviousTime);
                DeleteObjectInternal(m_Time);
                g_IsWorldPlayingThisFrame = m_WasPlaying;
            }
            // Comes last because it deletes the physics manager, which has to outlive the cloth.
            DiePixelGLES::TearDown();
        }
        Material* Magenta()
        {
            Shader* shader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(shaderkit::kBuiltinErrorShader));
            objects.push_back(shader->GetInstanceID());
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            return material;
        }
        Mesh* MeshOf(const std::vector<Vector3f>& points, const std::vector<int32_t>& triangles)
        {
            Mesh* mesh = NewMesh();
            objects.push_back(mesh->GetInstanceID());
            mesh->SetVertices(points.data(), (uint32_t)points.size());
            EXPECT_TRUE(mesh->SetTriangles(triangles.data(), (uint32_t)triangles.size(), 0, true));
            return mesh;
        }

        TimeManager* m_Time = nullptr;
        GameManager* m_PreviousTime = nullptr;
        bool m_WasPlaying = false;
        // As a member it is made before SetUp and destroyed after TearDown, so jobs can run during
        // both.
        spritetest::JobSystemScope m_Jobs;
    };
}

TEST_F(ClothPixelGLES, TheSkinnedRendererDrawsTheWrittenBackVertices)
{
    Camera* camera = ViewCamera();
    m_Manager->SetGravity(Vector3f(0, -300, 0));
    const int n = 10;
    std::vector<Vector3f> points;
    std::vector<int32_t> triangles;
    // The sheet starts flat in its own space: x runs from -15 to 15, z from 0 to -30, with 30 / 9,
    // about 3.33 units, between neighbours. Row 0 at z = 0 is the one pinned later.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            points.push_back(Vector3f(-15.0f + 30.0f * x / (n - 1), 0.0f, -30.0f * y / (n - 1)));
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x)
        {
            // For the first cell a, b, c, d are 0, 1, 10, 11. The loops stop one short of n so
            // that b, c and d stay inside the sheet.
            const int32_t a = y * n + x, b = a + 1, c = a + n, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d, a, b, c, b, d, c});  // both faces
        }
    Material* material = Magenta();
    GameObject* go = MakeObjectAt("Cloth", Vector3f(0, 20, 15));
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(*go, TypeOf<SkinnedMeshRenderer>()));
    renderer->SetMesh(MeshOf(points, triangles)->GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    // The simulation loop below draws no frame, so the renderer must take updates without having
    // been seen.
    renderer->SetUpdateWhenOffscreen(true);
    Morva::Cloth* cloth = static_cast<Morva::Cloth*>(AddComponentUnchecked(*go, TypeOf<Morva::Cloth>()));
    // Emptied first because resize fills just the entries it adds. This way all 100 points start
    // from default coefficients, one for each vertex.
    cloth->GetCoefficients().clear();
    cloth->GetCoefficients().resize((size_t)n * n, ClothConstrainCoefficients());
    // Points 0 to 9 are the first row. A maximum distance of 0 holds them in place while the
    // others may fall.
    for (int x = 0; x < n; ++x)
        cloth->GetCoefficients()[(size_t)x].maxDistance = 0.0f;
    // The coefficients were written directly into the cloth's array, so the kit's cloth is rebuilt
    // by hand to take them up.
    cloth->ReleaseCloth();
    cloth->SetUpCloth();
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    for (int frame = 0; frame < 40; ++frame)
    {
        cloth->LateUpdate();
        ClothFrameBegin();
        ClothFrameEnd();
    }
    // The written-back positions: they hang below the pinned row now.
    const dynamic_array<uint8_t>& bytes = renderer->GetCPUVertices();
    ASSERT_FALSE(bytes.empty());
    // A vertex may hold more than its position, so the stride comes from the buffer: its bytes
    // divided by the number of points. The position is read from the start of each vertex.
    const size_t stride = bytes.size() / points.size();
    std::vector<Vector3f> written(points.size());
    for (size_t v = 0; v < points.size(); ++v)
        memcpy(&written[v], bytes.data() + stride * v, sizeof(Vector3f));
    // The last point is a corner of the free edge and began at y = 0 in the sheet's space. The
    // check makes sure that the sheet really swung down, as two flat sheets could match as well.
    ASSERT_LT(written.back().y, -10.0f);
    // Taken while the cloth is still active, since it is switched off before the reference is
    // drawn.
    const pixel_test::Image drawn = Frame({camera});

    // The reference: a plain mesh of those positions where the cloth was.
    go->SetActive(false);
    // The written positions are relative to the cloth's object, so the reference must stand at the
    // same place to cover the same pixels.
    GameObject* reference = MakeObjectAt("Reference", Vector3f(0, 20, 15));
    MeshRenderer* plain = static_cast<MeshRenderer*>(AddComponentUnchecked(*reference, TypeOf<MeshRenderer>()));
    static_cast<MeshFilter*>(AddComponentUnchecked(*reference, TypeOf<MeshFilter>()))
        ->SetSharedMesh(MeshOf(written, triangles)->GetInstanceID());
    plain->SetMaterialCount(1);
    plain->SetMaterial(material->GetInstanceID(), 0);
    std::string message;
    EXPECT_TRUE(pixel_test::Compare(drawn, Frame({camera}), 0, "physics-cloth-hanging", message)) << message;
}
