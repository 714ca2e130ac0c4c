// Shape emission end to end in the headless player: three still systems on fixed seeds (a
// ring of evenly spread particles, a flat box and a quad mesh of the data folder, sampled by
// its triangles) drawn by an orthographic camera into a 64 x 64 target on OpenGL ES. After
// half a second every lit pixel lies on the ring, in the box's rectangle or on the quad, each
// shape has lit pixels, and the pixel map ('#' lit, '.' dark) equals the reviewed golden
// record (MORVA_UPDATE_GOLDEN=1 rewrites it).
#include <math.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/Scenarios/ParticleScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Textures/RenderTexture.h"

namespace scenario_particle_shapes
{
    constexpr int kSize = 64;
    // Thirty frames of 1/60 s make the half second that the particle counts rest on: a rate of 60
    // a second yields about 30 particles by then.
    constexpr int kFrames = 30;
    constexpr double kFrameTime = 1.0 / 60.0;
    constexpr float kPixelsPerUnit = kSize / 4.0f;  // the view is 4 units high and wide
    // Half the diagonal of a 0.12 billboard is about 0.085 and a pixel is 1/16 = 0.0625, 0.147
    // together. A larger start size in SetSystem needs a larger reach here.
    constexpr float kReach = 0.15f;                 // half a particle and a pixel

    // Where the shapes lie in the world (the systems simulate in world space, speed 0).
    const Vector3f kRingCentre(-1.0f, 0.9f, 0.0f);
    // The centres and sizes keep the shapes apart even when widened by kReach: the ring then ends
    // at x = -0.15 and y = 0.05, the box starts at x = 0.25 and the quad's top is at y = -0.45. A
    // lit pixel can therefore match one shape at most.
    constexpr float kRingRadius = 0.7f;
    const Vector3f kBoxCentre(1.0f, 0.9f, 0.0f);
    constexpr float kBoxWidth = 1.2f, kBoxHeight = 1.0f;
    const Vector3f kQuadCentre(0.0f, -1.0f, 0.0f);
    constexpr float kQuadWidth = 1.6f, kQuadHeight = 0.8f;

    // The values index kSystems, kSystemNames, the centres in Options and the counters in Play, so
    // all of these must keep one order. kShapeSystemCount doubles as the "no shape" result of
    // ShapeOfPixel.
    enum ShapeSystem
    {
        kRingSystem,
        kBoxSystem,
        kQuadSystem,
        kShapeSystemCount,
    };
    // Options hands out the addresses of these elements as user data, so they need static storage
    // that outlives its return.
    const ShapeSystem kSystems[kShapeSystemCount] = {kRingSystem, kBoxSystem, kQuadSystem};
    const char* const kSystemNames[kShapeSystemCount] = {"Ring", "Box", "Quad"};

    InstanceID s_Material = kInstanceIDNone;
    // Set by MakeAssets and read by SetSystem, so the mesh must exist before the quad system's
    // fields are set.
    InstanceID s_Quad = kInstanceIDNone;

    // [SECTION] The data folder
    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        particlescenario::MakeVertexColorMaterial("Test/ParticleShapes", assets, s_Material);
        Mesh* quad = static_cast<Mesh*>(
            Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // The corners lie around the mesh's own origin, at (±0.8, ±0.4); the game object's
        // position moves them to kQuadCentre.
        const float hx = 0.5f * kQuadWidth, hy = 0.5f * kQuadHeight;
        const Vector3f corners[4] = {Vector3f(-hx, -hy, 0), Vector3f(hx, -hy, 0), Vector3f(hx, hy, 0), Vector3f(-hx, hy, 0)};
        const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
        // Two triangles share the diagonal from corner 0 to corner 2 and together cover the whole
        // rectangle. Their winding agrees with the normals, which point to -z, the side the camera
        // is on.
        const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
        quad->SetVertices(corners, 4);
        quad->SetNormals(normals, 4);
        quad->SetIndices(indices, 6, 0, kMeshTopologyTriangles, kSetIndices16Bit);
        s_Quad = quad->GetInstanceID();
        assets.push_back(quad);
    }

    // Runs for each of the three systems; the user data points at the element of kSystems that
    // tells them apart.
    void SetSystem(GameObject& gameObject, void* userData)
    {
        const ShapeSystem which = *static_cast<const ShapeSystem*>(userData);
        ParticleSystem& system = *gameObject.QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        ParticleSystemModules& m = system.GetModules();
        // The golden record needs the same particles on each run, so the seeds are fixed: 77 for
        // the ring, 78 for the box and 79 for the quad.
        settings.autoRandomSeed = false;
        settings.randomSeed = 77u + (uint32_t)which;
        settings.moveWithTransform = kParticleSimulationWorld;
        // A lifetime of 5 s outlasts the half second played, so no particle expires before the
        // counts and the pixels are read.
        m.initial.startLifetime.SetConstant(5.0f);
        // With no speed a particle stays where it was emitted, so the lit pixels show the emission
        // shape itself.
        m.initial.startSpeed.SetConstant(0.0f);
        m.initial.startSize.SetConstant(0.12f);
        m.emission.rateOverTime.SetConstant(60.0f);
        ShapeModule& shape = m.shape;
        switch (which)
        {
        case kRingSystem:
            shape.type = ShapeModule::kShapeCircleRim;
            shape.radius.value = kRingRadius;
            shape.arc.mode = MultiModeParameter::kEvenSpread;
            // The ring comes from a single burst at time 0 instead of a rate. Equal minimum and
            // maximum fix its size at 24, which spread evenly over a circumference of about 4.4
            // units lie some 0.18 apart, wider than a 0.12 particle.
            m.emission.rateOverTime.SetConstant(0.0f);
            m.emission.burstCount = 1;
            m.emission.bursts[0].minCount = m.emission.bursts[0].maxCount = 24;
            m.emission.bursts[0].time = 0.0f;
            m.emission.bursts[0].cycleCount = 1;
            break;
        case kBoxSystem:
            shape.type = ShapeModule::kShapeBox;
            shape.boxX = kBoxWidth;
            shape.boxY = kBoxHeight;
            shape.boxZ = 0.0f;
            break;
        default:
            shape.type = ShapeModule::kShapeMeshAsset;
            shape.placementMode = ShapeModule::kPlacementTriangle;
            shape.m_Mesh = PPtr<Mesh>::FromInstanceID(s_Quad);
            break;
        }
        ParticleSystemRenderer* renderer = gameObject.QueryComponent<ParticleSystemRenderer>();
        if (renderer == nullptr)
            return;
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(s_Material, 0);
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        const Vector3f centres[kShapeSystemCount] = {kRingCentre, kBoxCentre, kQuadCentre};
        for (int i = 0; i < kShapeSystemCount; ++i)
        {
            DataFolderNativeObject particles;
            particles.path = kSystemNames[i];
            particles.x = centres[i].x;
            particles.y = centres[i].y;
            particles.components = {"ParticleSystem", "ParticleSystemRenderer"};
            particles.setFields = &SetSystem;
            // The cast only fits the non-const user data pointer; SetSystem reads the value and
            // never writes it.
            particles.userData = const_cast<ShapeSystem*>(&kSystems[i]);
            options.m_NativeObjects.push_back(particles);
        }
        DataFolderNativeObject view;
        view.path = "View";
        view.z = -10.0f;
        view.components = {"Camera"};
        view.setFields = &particlescenario::SetBlackOrthographicView;
        options.m_NativeObjects.push_back(view);
        options.makeLevelObjects = &MakeAssets;
        return options;
    }

    // [SECTION] The play
    // Which shape a lit pixel centre at (wx, wy) belongs to, or kShapeSystemCount for none.
    int ShapeOfPixel(float wx, float wy)
    {
        // The ring is tested as a band from 0.55 to 0.85 around its centre, so a lit pixel in the
        // hole counts as off the shapes. Pixel (27, 46) has its centre at (-0.281, 0.906), about
        // 0.719 from the ring's centre, and belongs to the ring.
        const float rx = wx - kRingCentre.x, ry = wy - kRingCentre.y;
        if (fabsf(sqrtf(rx * rx + ry * ry) - kRingRadius) <= kReach)
            return kRingSystem;
        if (fabsf(wx - kBoxCentre.x) <= 0.5f * kBoxWidth + kReach && fabsf(wy - kBoxCentre.y) <= 0.5f * kBoxHeight + kReach)
            return kBoxSystem;
        if (fabsf(wx - kQuadCentre.x) <= 0.5f * kQuadWidth + kReach &&
            fabsf(wy - kQuadCentre.y) <= 0.5f * kQuadHeight + kReach)
            return kQuadSystem;
        return kShapeSystemCount;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* viewObject = scenario::FindGameObject("View");
        CHECK(viewObject != nullptr);
        if (viewObject == nullptr)
            return;
        // The camera gets its target before the first frame, so that the frames are drawn into the
        // texture read back below.
        RenderTexture* target = particlescenario::MakeCameraTarget(*viewObject->QueryComponent<Camera>(), kSize);
        for (int frame = 0; frame < kFrames; ++frame)
            scenario::Frame(kFrameTime);
        for (const char* name : kSystemNames)
        {
            GameObject* object = scenario::FindGameObject(name);
            // The ring's burst gives 24 particles and the other two systems about 30 each, so 20
            // leaves room for emission timing at the edges of the run.
            CHECK(object != nullptr && object->QueryComponent<ParticleSystem>()->GetParticleCount() >= 20);
        }

        std::vector<uint8_t> rgba;
        CHECK(particlescenario::ReadTarget(*target, kSize, rgba));
        std::string record;
        // The extra last slot counts lit pixels that belong to no shape.
        int perShape[kShapeSystemCount + 1] = {};
        // Row 0 is the bottom of the view, so going down from the top row makes the text map read
        // upright.
        for (int y = kSize - 1; y >= 0; --y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                const uint8_t* p = &rgba[((size_t)y * kSize + (size_t)x) * 4];
                const bool lit = p[0] >= 48 || p[1] >= 48 || p[2] >= 48;
                record += lit ? '#' : '.';
                // Adding 0.5 takes the pixel's centre, and subtracting 2 moves the origin to the
                // middle of the view: x = 0 maps to -1.969 and x = 63 to 1.969.
                if (lit)
                    ++perShape[ShapeOfPixel(((float)x + 0.5f) / kPixelsPerUnit - 2.0f,
                                            ((float)y + 0.5f) / kPixelsPerUnit - 2.0f)];
            }
            record += '\n';
        }
        CHECK(perShape[kShapeSystemCount] == 0);  // nothing lit off the shapes
        // A particle is 1.92 pixels wide, so 20 lit pixels take several particles, not a single
        // stray one.
        for (int s = 0; s < kShapeSystemCount; ++s)
            CHECK(perShape[s] >= 20);
        scenario::CheckGolden(record, MORVA_PARTICLE_SHAPES_GOLDEN);

        // The camera lets go of the texture before it is destroyed, so it isn't left pointing at a
        // dead target.
        viewObject->QueryComponent<Camera>()->SetTargetTexture(nullptr);
        DestroyObjectImmediate(target);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv,
                         {"morva_particle_shapes", &scenario_particle_shapes::Options,
                          &scenario_particle_shapes::Play, "particle shapes scenario passed"});
}
