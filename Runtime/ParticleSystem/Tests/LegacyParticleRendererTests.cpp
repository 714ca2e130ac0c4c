// The legacy particle renderer: the quads of the six modes, the size limit, the texture sheet
// frames, the bounds from the emitter's box and the stored form with its old tile count.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/Legacy/ParticleEmitter.h"
#include "Runtime/ParticleSystem/Legacy/ParticleRenderer.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Renderers/RendererUpdater.h"

namespace legacyparticlerenderertests
{
    using namespace particletest;

    // Absolute slack for computed positions and normals. Texture coordinates and colours that
    // should pass through untouched are compared exactly instead.
    constexpr float kTolerance = 1e-5f;

    // A camera at (0, 0, 10) looking down -Z: right is world X, up world Y.
    ParticleRenderData CameraAtTen(int mode)
    {
        // The braces zero every field, so a test starts with no velocity stretch, no camera
        // velocity, no depth-dependent size limit and no sheet frames, and sets just the ones it
        // examines.
        ParticleRenderData data{};
        data.emitterMatrix = Matrix4x4f::identity;
        data.cameraMatrix = Matrix4x4f::identity;
        // The matrix takes world to view space, so view z is world z - 10. A particle at the
        // origin has view z -10: what lies in front of the camera has a negative z, and farther
        // means more negative.
        data.cameraMatrix.Get(2, 3) = -10.0f;
        // A half turn about Y carries +Z onto -Z. It has to agree with the matrix above, and the
        // back direction that the quads use as their normal is then (0, 0, 1).
        data.cameraRotation = Quaternionf(0.0f, 1.0f, 0.0f, 0.0f);
        data.constantSizeLimit = 1000.0f;  // never binds
        data.lengthScale = 2.0f;
        data.mode = mode;
        data.worldSpace = true;
        return data;
    }

    // Size 1 makes the expected corners lie half a unit from the centre, and zero velocity leaves
    // the stretched modes without a direction.
    Particle MakeParticle(Vector3f position, Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f), float size = 1.0f)
    {
        Particle p{};
        p.position = position;
        p.velocity = velocity;
        p.size = size;
        // Energy equal to the start energy is a particle at birth. The sheet test lowers the
        // energy alone to age it: 0.5 of 1 is half a life.
        p.energy = p.startEnergy = 1.0f;
        p.color = ColorRGBA32(10, 20, 30, 40);
        return p;
    }

    // Vertices 4i to 4i + 3 belong to the quad drawn i-th. In the sorted mode that is the draw
    // order and not the order of the input. Null frames with a count of 0 stand for the whole
    // texture.
    std::vector<LegacyParticleVertex> Quads(const ParticleRenderData& data, const std::vector<Particle>& particles,
                                            const Rectf* frames = nullptr, int frameCount = 0)
    {
        // GenerateParticleQuads writes through a raw pointer, so room for four vertices per
        // particle has to exist before the call.
        std::vector<LegacyParticleVertex> out(particles.size() * 4);
        ParticleRenderer::GenerateParticleQuads(out.data(), data, particles.data(), (int)particles.size(), frames,
                                                frameCount);
        return out;
    }

    void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, kTolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, kTolerance) << what;
        EXPECT_NEAR(expected.z, actual.z, kTolerance) << what;
    }

    // [SECTION] Geometry
    TEST(LegacyParticleQuads, ACameraFacingParticleIsAUnitSquareWithTheWholeTexture)
    {
        const std::vector<LegacyParticleVertex> v =
            Quads(CameraAtTen(ParticleRenderer::kCameraFacing), {MakeParticle(Vector3f(0.0f, 0.0f, 0.0f))});
        // The corners run top left, top right, bottom right, bottom left. Later tests lean on this
        // order: v[1].x - v[0].x is the width, and v[0] and v[2] are opposite corners.
        const Vector3f corners[4] = {{-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i)
        {
            ExpectNear(corners[i], v[i].position, "corner");
            EXPECT_EQ(uv[i][0], v[i].u);
            EXPECT_EQ(uv[i][1], v[i].v);
            ExpectNear(Vector3f(0.0f, 0.0f, 1.0f), v[i].normal, "the camera's back direction");
            EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), v[i].color);
        }
    }

    TEST(LegacyParticleQuads, RotationTurnsTheSquareInTheViewPlane)
    {
        Particle p = MakeParticle(Vector3f(1.0f, 0.0f, 0.0f));
        // A quarter turn, clockwise as the camera sees it: the top left offset (-0.5, 0.5) becomes
        // (0.5, 0.5), which lands at (1.5, 0.5) around the centre at x = 1. The off-origin centre
        // shows that the square turns about the particle and not about the world's origin.
        p.rotation = 1.5707964f;
        const std::vector<LegacyParticleVertex> v = Quads(CameraAtTen(ParticleRenderer::kCameraFacing), {p});
        ExpectNear(Vector3f(1.5f, 0.5f, 0.0f), v[0].position, "v0");
        ExpectNear(Vector3f(1.5f, -0.5f, 0.0f), v[1].position, "v1");
        ExpectNear(Vector3f(0.5f, -0.5f, 0.0f), v[2].position, "v2");
    }

    TEST(LegacyParticleQuads, LocalSpaceParticlesAreMovedByTheEmitterMatrix)
    {
        ParticleRenderData data = CameraAtTen(ParticleRenderer::kCameraFacing);
        data.worldSpace = false;
        // The matrix only moves by 3 along X: the centre (0, 1, 0) goes to (3, 1, 0), and its top
        // left corner is then (2.5, 1.5, 0).
        data.emitterMatrix.Get(0, 3) = 3.0f;
        const std::vector<LegacyParticleVertex> v = Quads(data, {MakeParticle(Vector3f(0.0f, 1.0f, 0.0f))});
        ExpectNear(Vector3f(2.5f, 1.5f, 0.0f), v[0].position, "v0");
    }

    TEST(LegacyParticleQuads, BackwardStretchRunsTwoSizesBackAlongTheVelocity)
    {
        // The length is lengthScale 2 times size 1, so the tail ends at x = -2. The speed of 3
        // gives the direction but adds no length, because velocityScale is still zero here.
        ParticleRenderData data = CameraAtTen(ParticleRenderer::kBackwardStretch);
        const std::vector<LegacyParticleVertex> v =
            Quads(data, {MakeParticle(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f))});
        ExpectNear(Vector3f(0.0f, -0.5f, 0.0f), v[0].position, "head");
        ExpectNear(Vector3f(-2.0f, -0.5f, 0.0f), v[1].position, "tail");
        ExpectNear(Vector3f(-2.0f, 0.5f, 0.0f), v[2].position, "tail");
        ExpectNear(Vector3f(0.0f, 0.5f, 0.0f), v[3].position, "head");

        // At rest the width has no direction: a zero-width quad at the particle.
        const std::vector<LegacyParticleVertex> rest = Quads(data, {MakeParticle(Vector3f(1.0f, 2.0f, 0.0f))});
        for (int i = 0; i < 4; ++i)
            ExpectNear(Vector3f(1.0f, 2.0f, 0.0f), rest[i].position, "resting");
    }

    TEST(LegacyParticleQuads, ForwardStretchRunsAheadAndHasNoAreaAtRest)
    {
        ParticleRenderData data = CameraAtTen(ParticleRenderer::kForwardStretch);
        // With lengthScale 0 the length comes from the velocity alone: speed 2 times scale 1 puts
        // the tip at y = 2. The quad then has no length once the velocity is gone, which the
        // second half uses.
        data.velocityScale = 1.0f;
        data.lengthScale = 0.0f;
        const std::vector<LegacyParticleVertex> v =
            Quads(data, {MakeParticle(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 2.0f, 0.0f))});
        ExpectNear(Vector3f(-0.5f, 0.0f, 0.0f), v[0].position, "head");
        ExpectNear(Vector3f(-0.5f, 2.0f, 0.0f), v[1].position, "tip");
        ExpectNear(Vector3f(0.5f, 2.0f, 0.0f), v[2].position, "tip");

        // The camera's velocity is taken off in the stretched modes.
        data.cameraVelocity = Vector3f(0.0f, 4.0f, 0.0f);
        // Half of the camera's velocity of 4 is 2, exactly the particle's own, so the relative
        // velocity is zero. Head and tip must coincide on both sides; where the two sides lie is
        // left open.
        data.cameraVelocityScale = 0.5f;
        const std::vector<LegacyParticleVertex> still =
            Quads(data, {MakeParticle(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 2.0f, 0.0f))});
        ExpectNear(still[0].position, still[1].position, "no relative movement, no length");
        ExpectNear(still[3].position, still[2].position, "no relative movement, no length");
    }

    TEST(LegacyParticleQuads, HorizontalQuadsTurnInTheXZPlane)
    {
        Particle p = MakeParticle(Vector3f(0.0f, 1.0f, 0.0f));
        // The quarter turn must leave the height alone: y stays 1 at the checked corners while x
        // and z change sign around the centre.
        p.rotation = 1.5707964f;
        const std::vector<LegacyParticleVertex> v = Quads(CameraAtTen(ParticleRenderer::kHorizontal), {p});
        ExpectNear(Vector3f(0.5f, 1.0f, 0.5f), v[0].position, "v0");
        ExpectNear(Vector3f(0.5f, 1.0f, -0.5f), v[1].position, "v1");
        ExpectNear(Vector3f(-0.5f, 1.0f, -0.5f), v[2].position, "v2");
    }

    TEST(LegacyParticleQuads, VerticalQuadsStandOnTheYAxisAcrossTheView)
    {
        const std::vector<LegacyParticleVertex> v =
            Quads(CameraAtTen(ParticleRenderer::kVertical), {MakeParticle(Vector3f(0.0f, 0.0f, 0.0f))});
        for (int i = 0; i < 4; ++i)
        {
            // The absolute values below accept either side as left, so the test fixes the plane,
            // the size and the top edge but not the horizontal order of the corners.
            EXPECT_NEAR(0.0f, v[i].position.z, kTolerance) << "faces the camera on the Z axis";
            EXPECT_NEAR(0.5f, fabsf(v[i].position.x), kTolerance);
            EXPECT_NEAR(0.5f, fabsf(v[i].position.y), kTolerance);
        }
        EXPECT_NEAR(0.5f, v[0].position.y, kTolerance) << "the top edge first";
    }

    TEST(LegacyParticleQuads, SortedParticlesAreDrawnFarthestFirst)
    {
        ParticleRenderData data = CameraAtTen(ParticleRenderer::kSortedCameraFacing);
        const std::vector<Particle> particles = {MakeParticle(Vector3f(0.0f, 0.0f, 0.0f)),
                                                 MakeParticle(Vector3f(0.0f, 0.0f, 5.0f)),
                                                 MakeParticle(Vector3f(0.0f, 0.0f, -5.0f))};
        const std::vector<LegacyParticleVertex> v = Quads(data, particles);
        // View depths are -10, -5 and -15 for the three inputs, so the third is drawn first, then
        // the first, then the second. Vertices 0, 4 and 8 start the three quads, and their z is
        // the particle's own because the quads face along Z.
        EXPECT_NEAR(-5.0f, v[0].position.z, kTolerance);
        EXPECT_NEAR(0.0f, v[4].position.z, kTolerance);
        EXPECT_NEAR(5.0f, v[8].position.z, kTolerance);

        // A camera turned about Y sorts by its own depth, not the world's Z.
        Matrix4x4f& m = data.cameraMatrix;
        // The name m refers to the matrix inside data, so these writes reach the next Quads call
        // without being copied back.
        m = Matrix4x4f::identity;
        m.Get(0, 0) = 0.0f, m.Get(0, 2) = 1.0f;    // view x = world z
        m.Get(2, 0) = -1.0f, m.Get(2, 2) = 0.0f;   // view z = -world x - 10
        m.Get(2, 3) = -10.0f;
        const std::vector<Particle> side = {MakeParticle(Vector3f(-5.0f, 0.0f, 0.0f)),
                                            MakeParticle(Vector3f(5.0f, 0.0f, 1.0f))};
        const std::vector<LegacyParticleVertex> turned = Quads(data, side);
        // View z is -x - 10: -5 for the first particle and -15 for the second, so the second input
        // comes out first. The quad now lies in the plane x = 5, and its corner is half a size
        // away from the centre's z of 1, which is why z gets a slack of 0.6 while x stays exact.
        EXPECT_NEAR(1.0f, turned[0].position.z, 0.6f) << "world x 5 is farther from this camera";
        EXPECT_NEAR(5.0f, turned[0].position.x, kTolerance);
    }

    TEST(LegacyParticleQuads, TheSizeLimitShrinksOnlyCloseParticles)
    {
        // limit(z) = 0.25 * viewport width at depth z, for a viewport 4 wide at near 1.
        ParticleRenderData data = CameraAtTen(ParticleRenderer::kCameraFacing);
        data.constantSizeLimit = 0.0f;
        // The limit is constantSizeLimit + depthSizeScale * view z. View z is negative in front of
        // the camera, so the scale must be negative for a positive limit. With -1, view z -0.5
        // gives a limit of 0.5, and view z -20 gives 20, far above the size of 2.
        data.depthSizeScale = -(4.0f * 0.25f) / 1.0f;
        const std::vector<LegacyParticleVertex> v = Quads(
            data, {MakeParticle(Vector3f(0.0f, 0.0f, 9.5f), {}, 2.0f), MakeParticle(Vector3f(0.0f, 0.0f, -10.0f), {}, 2.0f)});
        EXPECT_NEAR(0.25f * 2.0f, v[1].position.x - v[0].position.x, kTolerance) << "half a unit away: 0.5 wide";
        EXPECT_NEAR(2.0f, v[5].position.x - v[4].position.x, kTolerance) << "20 away: its own size";
    }

    TEST(LegacyParticleQuads, AnUnknownModeDrawsCameraFacing)
    {
        // The mode is a plain int, so a stored value outside the six modes can reach the quad
        // code.
        const std::vector<LegacyParticleVertex> v =
            Quads(CameraAtTen(9), {MakeParticle(Vector3f(0.0f, 0.0f, 0.0f))});
        ExpectNear(Vector3f(-0.5f, 0.5f, 0.0f), v[0].position, "v0");
    }

    // [SECTION] Components
    // An 800 x 600 headless screen for the cameras of one test.
    struct ScreenScope
    {
        // The screen is a member, so it outlives the destructor's body: the global pointer is
        // cleared before the object it points to goes away.
        ScreenManagerHeadless screen;
        ScreenScope()
        {
            screen.UpdateOrientationAndSize(1, 800, 600);
            SetScreenManager(&screen);
        }
        ~ScreenScope() { SetScreenManager(nullptr); }
    };

    class LegacyRendererTest : public ParticleFixture
    {
    protected:
        void SetUp() override
        {
            ParticleFixture::SetUp();
            // The object stands away from the origin on purpose. The bounds test expects a box
            // around the particles' own coordinates, so an offset by (1, 2, 3) would show up
            // there.
            GameObject* go = MakeObject("legacy", Vector3f(1.0f, 2.0f, 3.0f));
            m_Emitter = static_cast<EllipsoidParticleEmitter*>(AddComponent(*go, TypeOf<EllipsoidParticleEmitter>()));
            m_Renderer = static_cast<ParticleRenderer*>(AddComponent(*go, TypeOf<ParticleRenderer>()));
            ASSERT_NE(nullptr, m_Renderer);
        }

        EllipsoidParticleEmitter* m_Emitter = nullptr;
        ParticleRenderer* m_Renderer = nullptr;
    };

    TEST_F(LegacyRendererTest, ASheetRunsLeftToRightThenDownOverOneLife)
    {
        // Four by two tiles are 0.25 wide and 0.5 high. Texture v grows upwards, so the row read
        // first starts at y = 0.5 and frame 4 begins the row at y = 0.
        m_Renderer->SetUVAnimation(4, 2, 1.0f);
        const dynamic_array<Rectf>& frames = m_Renderer->GetUVFrames();
        ASSERT_EQ(8u, frames.size());
        EXPECT_FLOAT_EQ(0.75f, frames[3].x);
        EXPECT_FLOAT_EQ(0.5f, frames[3].y) << "the top row";
        EXPECT_FLOAT_EQ(0.0f, frames[4].y) << "the bottom row";

        ParticleRenderData data = CameraAtTen(ParticleRenderer::kCameraFacing);
        data.totalFrames = 8;
        struct Case
        {
            float energy;
            int frame;
        } cases[] = {{1.0f, 0}, {0.5f, 4}, {0.01f, 7}, {-1.0f, 0}};
        for (const Case& c : cases)
        {
            Particle p = MakeParticle(Vector3f(0.0f, 0.0f, 0.0f));
            p.energy = c.energy;
            const std::vector<LegacyParticleVertex> v = Quads(data, {p}, frames.data(), (int)frames.size());
            const Rectf& r = frames[c.frame];
            EXPECT_FLOAT_EQ(r.x, v[0].u) << c.energy;
            EXPECT_FLOAT_EQ(r.y + r.height, v[0].v) << c.energy;
            EXPECT_FLOAT_EQ(r.x + r.width, v[2].u) << c.energy;
            EXPECT_FLOAT_EQ(r.y, v[2].v) << c.energy;
        }

        // A sheet of one tile stores no frames at all, so Quads would get a count of 0 and use the
        // whole texture. Tile counts below 1 are raised to 1.
        m_Renderer->SetUVAnimation(1, 1, 1.0f);
        EXPECT_EQ(0u, m_Renderer->GetUVFrames().size()) << "one tile: the whole texture";
        m_Renderer->SetUVAnimation(0, -3, 1.0f);
        EXPECT_EQ(1, m_Renderer->GetXTiles());
        EXPECT_EQ(1, m_Renderer->GetYTiles());
    }

    TEST_F(LegacyRendererTest, TheNodeDataLimitsToAShareOfThePerspectiveViewport)
    {
        // The screen is installed before the camera is made, because the camera's pixel rectangle
        // needs a screen with a size.
        ScreenScope screen;
        GameObject* cameraObject = MakeObject("camera", Vector3f(0.0f, 0.0f, -10.0f));
        Camera* camera = static_cast<Camera*>(AddComponent(*cameraObject, TypeOf<Camera>()));
        ASSERT_NE(nullptr, camera);
        camera->SetNear(0.5f);
        const Rectf pixels = camera->GetPixelRect();
        ASSERT_GT(pixels.width, 0.0f);
        const float middle = pixels.y + pixels.height * 0.5f;
        // The viewport's width four units away is measured independently: the left and right edges
        // of the middle row are projected to depth 4 and their world x subtracted.
        const float width = camera->ScreenToWorldPoint(Vector3f(pixels.x + pixels.width, middle, 4.0f)).x -
                            camera->ScreenToWorldPoint(Vector3f(pixels.x, middle, 4.0f)).x;
        ParticleRenderData data{};
        m_Renderer->FillRenderData(data, *m_Emitter, *camera);
        EXPECT_EQ(0.0f, data.constantSizeLimit);
        // In perspective the width grows in proportion to the depth, so the whole limit sits in
        // the depth term and the constant is 0. The depth of 4 enters as view z -4.
        EXPECT_NEAR(0.25f * width, data.constantSizeLimit + data.depthSizeScale * -4.0f, 1e-4f)
            << "a quarter of the viewport's width four units away";

        camera->SetOrthographic(true);
        // The same data is filled again, so both fields must be overwritten: an orthographic view
        // is equally wide at every depth, which leaves a constant limit and a zero depth term.
        m_Renderer->FillRenderData(data, *m_Emitter, *camera);
        EXPECT_EQ(0.0f, data.depthSizeScale);
        EXPECT_GT(data.constantSizeLimit, 0.0f);
    }

    TEST_F(LegacyRendererTest, BoundsAreTheEmittersBoxGrownByHalfTheLargestDiagonal)
    {
        AABB box;
        EXPECT_FALSE(m_Renderer->ComputeParticleBox(box)) << "no particles";

        // A rate of zero lets the emitter run an update without adding particles, so the one
        // pushed below is the sole particle. The size of 1 gives the growth: half the diagonal of
        // a unit square, 0.7071.
        m_Emitter->minEmission = m_Emitter->maxEmission = 0.0f;
        m_Emitter->minSize = m_Emitter->maxSize = 1.0f;
        m_Emitter->UpdateParticleSystem(0.1f);
        dynamic_array<Particle>& particles = m_Emitter->GetParticles();
        particles.push_back(MakeParticle(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)));
        ParticleFrameInfo& info = m_Emitter->GetFrameInfo();
        // The bounds are written by hand and reach x = 2, although the particle sits at 0. An
        // expected centre of 1 and an extent of 1 + 0.7071 therefore show that the box comes from
        // the emitter's frame info.
        info.ResetBounds();
        info.Encapsulate(Vector3f(0.0f, 0.0f, 0.0f));
        info.Encapsulate(Vector3f(2.0f, 0.0f, 0.0f));
        ASSERT_TRUE(m_Renderer->ComputeParticleBox(box));
        ExpectNear(Vector3f(1.0f, 0.0f, 0.0f), box.GetCenter(), "centre");
        ExpectNear(Vector3f(1.70710677f, 0.70710677f, 0.70710677f), box.GetExtent(), "extent");

        // Backward stretch reaches the tails: two sizes behind the moving particle.
        m_Renderer->m_StretchParticles = ParticleRenderer::kBackwardStretch;
        ASSERT_TRUE(m_Renderer->ComputeParticleBox(box));
        // The particle at 0 moves along +X, so its tail is at -2 and the box reaches to -2.7071.
        // The far side keeps its 2 + 0.7071.
        EXPECT_NEAR(-2.0f - 0.70710677f, box.GetMin().x, kTolerance);

        // Through the renderer updater: a world-space box is the world bounds as it stands.
        ASSERT_TRUE(m_Renderer->IsInScene());
        // Particles and mode were changed directly, so the renderer is marked by hand before the
        // updater runs. The same pair of calls is needed again after the array is cleared.
        GetRendererUpdater().MarkChanged(*m_Renderer);
        GetRendererUpdater().UpdateAll(GetRendererScene());
        const AABB& world = m_Renderer->GetTransformCache().worldAABB;
        EXPECT_NEAR(-2.0f - 0.70710677f, world.GetMin().x, kTolerance);
        EXPECT_NEAR(2.70710677f, world.GetMax().x, kTolerance);

        // No particles: zero boxes.
        particles.clear();
        GetRendererUpdater().MarkChanged(*m_Renderer);
        GetRendererUpdater().UpdateAll(GetRendererScene());
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), m_Renderer->GetTransformCache().worldAABB.GetExtent());
    }

    TEST_F(LegacyRendererTest, TheStoredFormRoundTripsAndCleansUnknownValues)
    {
        m_Renderer->m_StretchParticles = 9;
        m_Renderer->m_LengthScale = 3.0f;
        m_Renderer->m_MaxParticleSize = -1.0f;
        m_Renderer->SetUVAnimation(4, 2, 1.5f);
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*m_Renderer);
        // Reset wipes the live values, so whatever is checked after the read must have come from
        // the bytes.
        m_Renderer->Reset();
        ASSERT_TRUE(serializetest::ReadObject(*m_Renderer, bytes));
        m_Renderer->CheckConsistency();  // as loading does after the read
        EXPECT_EQ(ParticleRenderer::kCameraFacing, m_Renderer->m_StretchParticles) << "mode 9 draws as 0";
        EXPECT_EQ(3.0f, m_Renderer->m_LengthScale);
        EXPECT_EQ(0.0f, m_Renderer->m_MaxParticleSize);
        EXPECT_EQ(4, m_Renderer->GetXTiles());
        EXPECT_EQ(2, m_Renderer->GetYTiles());
        EXPECT_EQ(1.5f, m_Renderer->GetCycles());

        const std::string tree = DumpTypeTree(serializetest::TreeOf(*m_Renderer)).c_str();
        EXPECT_LT(tree.find("m_CameraVelocityScale"), tree.find("m_StretchParticles"));
        EXPECT_NE(std::string::npos, tree.find("UVAnimation UV Animation"));
        EXPECT_LT(tree.find("x Tile"), tree.find("cycles"));
    }

    TEST_F(LegacyRendererTest, AnOldTileCountLoadsAsTheXTiles)
    {
        // The 7 and the 3 are decoys: they sit in the bytes that get cut off and must not turn up
        // after the read.
        m_Renderer->SetUVAnimation(4, 7, 3.0f);
        // The old form: the same fields, then one int where the sheet now stands (its x tiles
        // are the first four bytes of the sheet, so the current bytes cut after them match).
        TypeTree stored = serializetest::TreeOf(*m_Renderer);
        ASSERT_EQ(2, stored.Nodes()[0].version);
        stored.Nodes()[0].version = 1;
        int sheet = -1;
        for (int i = 0; i < stored.GetNodeCount(); ++i)
            if (std::string(stored.GetName(stored.Nodes()[i].nameOffset)) == "UV Animation")
                sheet = i;
        // The sheet's node is followed by its three children, x tiles, y tiles and cycles, so it
        // is the fourth node from the end. Popping three nodes below relies on this.
        ASSERT_EQ(stored.GetNodeCount() - 4, sheet) << "the sheet is the last field";
        TypeTreeNode& node = stored.Nodes()[sheet];
        node.typeNameOffset = stored.StoreName("int");
        node.nameOffset = stored.StoreName("m_AnimatedTextureCount");
        node.byteSize = 4;
        // Without its children the renamed node is a plain four-byte int, which matches what is
        // left of the bytes.
        for (int i = 0; i < 3; ++i)
            stored.Nodes().pop_back();
        std::vector<uint8_t> bytes = serializetest::WriteObject(*m_Renderer);
        // Eight bytes are the y tile count and the cycles, four each. Tree and bytes must be cut
        // by the same fields or the read would run out of step.
        bytes.resize(bytes.size() - 8);

        // Values that differ from the stored ones: x must change from 1 to 4, while 2 and 5 must
        // survive because the old form has nothing for them.
        m_Renderer->SetUVAnimation(1, 2, 5.0f);
        serializetest::ConvertingRead(*m_Renderer, stored, bytes);
        EXPECT_EQ(4, m_Renderer->GetXTiles());
        EXPECT_EQ(2, m_Renderer->GetYTiles()) << "not in the old form";
        EXPECT_EQ(5.0f, m_Renderer->GetCycles());
    }

    TEST_F(LegacyRendererTest, TheNodeDrawsFromItsOwnCopyOfTheParticles)
    {
        RenderNodeQueue queue(kMemTempJobAlloc);
        PagedLinearBuffer buffer(queue.GetPageAllocator());
        const auto flatten = [&]() {
            // Each call appends a node of its own and passes the last index. A call that returns
            // -1 leaves its node behind unused, so the next call works on a new one.
            queue.AppendNode();
            RenderNodeFlattenRecord record = {m_Renderer, 0.0f, (uint32_t)queue.GetNodeCount() - 1, &buffer, nullptr};
            return m_Renderer->FlattenToRenderNode(queue, record);
        };
        ScreenScope screen;
        Camera* camera = static_cast<Camera*>(AddComponent(*MakeObject("eye", Vector3f(0.0f, 0.0f, -10.0f)), TypeOf<Camera>()));
        // The record carries no camera. The renderer takes the current one from the render
        // manager, which the view matrix check below confirms.
        GetRenderManager().SetCurrentCamera(camera);

        EXPECT_EQ(-1, flatten()) << "no particles, no node";
        m_Renderer->SetUVAnimation(2, 2, 2.0f);
        m_Emitter->GetParticles().push_back(MakeParticle(Vector3f(1.0f, 0.0f, 0.0f)));
        m_Emitter->GetParticles().push_back(MakeParticle(Vector3f(2.0f, 0.0f, 0.0f)));
        const int index = flatten();
        ASSERT_GE(index, 0);
        const RenderNode& node = queue.GetNode(index);
        ASSERT_NE(nullptr, node.customData);
        EXPECT_NE(nullptr, node.draw);
        EXPECT_NE(nullptr, node.cleanup);
        const ParticleRenderData& data = *static_cast<const ParticleRenderData*>(node.customData);
        // The live particle is changed after the flattening. Data that still pointed into the
        // emitter's array would read 9 here instead of 1.
        m_Emitter->GetParticles()[0].position = Vector3f(9.0f, 9.0f, 9.0f);
        ASSERT_EQ(2, data.particleCount);
        EXPECT_EQ(1.0f, data.particles[0].position.x) << "the copy is what the draw reads";
        ASSERT_EQ(4, data.frameCount);
        // Two by two tiles make 4 frames, and two cycles over one life make 8 frame steps.
        EXPECT_EQ(8, data.totalFrames);
        EXPECT_EQ(m_Renderer->GetUVFrames()[3].x, data.frames[3].x);
        EXPECT_EQ(camera->GetWorldToCameraMatrix().Get(2, 3), data.cameraMatrix.Get(2, 3));
        // The clean-up releases the memory behind node.customData, so the references node and data
        // must not be read after this line.
        queue.Clear();  // the clean-up gives the copy back (the leak check would see it)

        GetRenderManager().SetCurrentCamera(nullptr, nullptr);
    }
}
