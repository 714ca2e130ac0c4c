// Collisions, sub-emitters and a trigger end to end in the headless player on OpenGL ES. The
// data folder's scene holds a camera, a box collider, a 2D box, three systems on fixed seeds
// and the two burst systems; the play adds the floor plane and the links between them.
// "Falling" lands on the plane and messages its recording script, "Bursting" dies on the box
// and fires a collision and a death sub-emitter there, "Passing" flies into the 2D box, whose
// trigger kills it. The messages of every frame, the particle counts and the final pixels as
// a text map equal the reviewed golden record (MORVA_UPDATE_GOLDEN=1 rewrites it).
#include <stdio.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/TriggerModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/Scenarios/ParticleScenarioSupport.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Textures/RenderTexture.h"

using quorax::Ref;

namespace scenario_particle_collisions
{
    // The "OnParticleCollision" messages of the current frame, as "<receiver> <other>".
    std::vector<std::string>& Messages()
    {
        // A function-local static is built on first use, so the script class below and Play share
        // one list. Play empties it after each frame.
        static std::vector<std::string> s_Messages;
        return s_Messages;
    }
}

// [SECTION] The scenario's recording script
class ScenarioParticleLog : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioParticleLog, "", "ScenarioParticleLog", MorvaEngine::ManagedBehaviour)

public:
    ScenarioParticleLog() {}
    void OnParticleCollision(Ref<MorvaEngine::GameObject> other)
    {
        // The receiver comes first, and it is "Falling", the one object Options gives this script.
        // A null other is written out as "<null>", so it shows in the record and is not
        // dereferenced.
        scenario_particle_collisions::Messages().push_back(scenario::Utf8(get_gameObject()->get_name()) + " " +
                                                           (other == nullptr ? "<null>" : scenario::Utf8(other->get_name())));
    }
};

// The class and assembly names are repeated in the DataFolderScript that Options adds, so keep the
// two in step.
QUORAX_REGISTER(ScenarioParticleLog, "ScenarioScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnParticleCollision);
}

namespace scenario_particle_collisions
{
    constexpr int kSize = 64;
    // One second of virtual time. The emitters live 5 s, so in this span their particles vanish by
    // a hit or the trigger, not by age.
    constexpr int kFrames = 60;
    constexpr double kFrameTime = 1.0 / 60.0;
    // The view spans y from -2 to 2, so the floor lies half a unit above its lower edge.
    constexpr float kFloorY = -1.5f;
    // Taken as an acceleration, it covers the 1.25 units from "Bursting" down to the box's top in
    // about 0.35 s and the 2.5 units to the floor in 0.5 s, so both hits fall within the 60
    // frames.
    constexpr float kFall = -20.0f;  // the falling systems' force along y
    // The trigger covers x from 0.2 - 0.25 = -0.05 to 0.2 + 0.25 = 0.45. The box's placement, its
    // size and the final check in Play share these values.
    constexpr float kTriggerX = 0.2f, kTriggerWidth = 0.5f;

    // Set by MakeAssets and read by SetCommon, so the material must exist before the setters run.
    InstanceID s_Material = kInstanceIDNone;

    // [SECTION] The data folder
    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        particlescenario::MakeVertexColorMaterial("Test/ParticleCollisions", assets, s_Material);
    }

    // The base for all five systems. The other setters call it first and then override what
    // differs; called last, it would undo the bursts' short lifetime and their shape.
    void SetCommon(GameObject& gameObject, uint32_t seed, float rate, const ColorRGBAf& color)
    {
        ParticleSystem& system = *gameObject.QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        ParticleSystemModules& m = system.GetModules();
        // The golden record needs the same random numbers in each run, so the fixed seed replaces
        // the automatic one. Each system has its own, 11 to 15.
        settings.autoRandomSeed = false;
        settings.randomSeed = seed;
        // Particle positions are then world coordinates, which lets Play compare them directly
        // with kFloorY and the trigger's edge.
        settings.moveWithTransform = kParticleSimulationWorld;
        // With no shape and no start speed, particles start at rest at the object's position, and
        // the force alone decides their path.
        m.shape.enabled = false;
        m.initial.startLifetime.SetConstant(5.0f);
        m.initial.startSpeed.SetConstant(0.0f);
        // Half of this size, 0.1, is the radius that the floor check in Play adds to kFloorY.
        m.initial.startSize.SetConstant(0.2f);
        m.initial.startColor.SetColor(color);
        m.emission.rateOverTime.SetConstant(rate);
        ParticleSystemRenderer* renderer = gameObject.QueryComponent<ParticleSystemRenderer>();
        if (renderer == nullptr)
            return;
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(s_Material, 0);
    }

    // Falls onto the plane (the play links it) and stays on it; messages the recording script.
    void SetFalling(GameObject& gameObject, void*)
    {
        // The colours are picked for PixelCharacter: here blue is more than twice red and green,
        // giving 'b'. "Bursting" gives 'w', the hit burst 'g', and the death burst and "Passing"
        // both 'r', told apart by their place in the map.
        SetCommon(gameObject, 11u, 20.0f, ColorRGBAf(0.2f, 0.2f, 1.0f, 1.0f));
        ParticleSystemModules& m = gameObject.QueryComponent<ParticleSystem>()->GetModules();
        m.force.enabled = true;
        m.force.y.SetConstant(kFall);
        m.collision.enabled = true;
        // The plane list is still empty of the floor here, because Play creates that object only
        // after the scene has loaded.
        m.collision.type = CollisionModule::kCollisionPlanes;
        m.collision.m_Bounce.SetConstant(0.0f);
        // Without this the script gets no calls and the message total checked in Play stays zero.
        m.collision.collisionMessages = true;
    }

    // Falls onto the box and dies there (all its life lost on the hit).
    void SetBursting(GameObject& gameObject, void*)
    {
        SetCommon(gameObject, 12u, 5.0f, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        ParticleSystemModules& m = gameObject.QueryComponent<ParticleSystem>()->GetModules();
        m.force.enabled = true;
        m.force.y.SetConstant(kFall);
        m.collision.enabled = true;
        // World collision finds the box collider by itself, so unlike the floor it needs no link
        // in Play. The 3D mode leaves "Box2D" out of it.
        m.collision.type = CollisionModule::kCollisionWorld;
        m.collision.collisionMode = CollisionModule::kCollision3D;
        m.collision.quality = CollisionModule::kCollisionQualityHigh;
        m.collision.m_Bounce.SetConstant(0.0f);
        // One hit takes the whole lifetime, so the same impact is both a collision and a death and
        // fires both sub-emitters.
        m.collision.m_EnergyLossOnCollision.SetConstant(1.0f);
    }

    // A sub-emitter: nothing of its own, a burst of six each time its parent fires it.
    void SetBurst(GameObject& gameObject, uint32_t seed, const ColorRGBAf& color)
    {
        SetCommon(gameObject, seed, 0.0f, color);
        ParticleSystemModules& m = gameObject.QueryComponent<ParticleSystem>()->GetModules();
        // Short enough to fade within 24 frames, and at speed 1 a particle gets at most 0.4 units
        // from the hit.
        m.initial.startLifetime.SetConstant(0.4f);
        m.initial.startSpeed.SetConstant(1.0f);
        m.initial.startSize.SetConstant(0.1f);
        // Turns back on what SetCommon switched off, so that the six particles get directions and
        // spread out instead of leaving along one line.
        m.shape.enabled = true;
        m.emission.burstCount = 1;
        // The least and greatest counts are equal, so the size of a burst does not depend on the
        // seed.
        m.emission.bursts[0] = ParticleSystemEmissionBurst{0.0f, 6, 6, 1, 0.01f};
    }
    void SetHitBurst(GameObject& gameObject, void*) { SetBurst(gameObject, 13u, ColorRGBAf(0.1f, 1.0f, 0.1f, 1.0f)); }
    void SetDeathBurst(GameObject& gameObject, void*) { SetBurst(gameObject, 14u, ColorRGBAf(1.0f, 0.1f, 0.1f, 1.0f)); }

    // Flies along +x into the 2D trigger box.
    void SetPassing(GameObject& gameObject, void*)
    {
        SetCommon(gameObject, 15u, 20.0f, ColorRGBAf(1.0f, 0.1f, 0.1f, 1.0f));
        ParticleSystemModules& m = gameObject.QueryComponent<ParticleSystem>()->GetModules();
        m.force.enabled = true;
        // Starting at x = -1.8, particles need 1.75 units to reach the trigger's near edge at
        // -0.05, about 0.76 s at this acceleration. With no force along y they stay at 1.6, the
        // height of the box's centre.
        m.force.x.SetConstant(6.0f);
        m.trigger.enabled = true;
        m.trigger.inside = TriggerModule::kTriggerKill;
    }

    void SetBox(GameObject& gameObject, void*)
    {
        // Centred at y = -0.5, the box has its top at -0.25, below the start of "Bursting" at the
        // same x.
        gameObject.QueryComponent<BoxCollider>()->SetSize(Vector3f(1.0f, 0.5f, 1.0f));
    }
    void SetBox2D(GameObject& gameObject, void*)
    {
        gameObject.QueryComponent<BoxCollider2D>()->SetSize(Vector2f(kTriggerWidth, 1.0f));
    }

    DataFolderNativeObject Native(const char* path, float x, float y, std::vector<core::string> components, DataFolderObjectSetter set)
    {
        DataFolderNativeObject object;
        object.path = path;
        object.x = x;
        object.y = y;
        object.components = std::move(components);
        object.setFields = set;
        return object;
    }

    DataFolderOptions Options()
    {
        const std::vector<core::string> system = {"ParticleSystem", "ParticleSystemRenderer"};
        DataFolderOptions options;
        DataFolderNativeObject view = Native("View", 0.0f, 0.0f, {"Camera"}, &particlescenario::SetBlackOrthographicView);
        // Native takes x and y only. The depth must be set before the list below copies the
        // object.
        view.z = -10.0f;
        options.m_NativeObjects = {view,
                                   Native("Falling", -1.2f, 1.0f, system, &SetFalling),
                                   Native("Bursting", 1.2f, 1.0f, system, &SetBursting),
                                   Native("HitBurst", 1.2f, 1.0f, system, &SetHitBurst),
                                   Native("DeathBurst", 1.2f, 1.0f, system, &SetDeathBurst),
                                   Native("Passing", -1.8f, 1.6f, system, &SetPassing),
                                   Native("Box", 1.2f, -0.5f, {"BoxCollider"}, &SetBox),
                                   Native("Box2D", kTriggerX, 1.6f, {"BoxCollider2D"}, &SetBox2D)};
        options.makeLevelObjects = &MakeAssets;
        options.m_Scripts.push_back(DataFolderScript{"ScenarioParticleLog", "", "ScenarioScripts.dll", 0});
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("Falling", 0));
        return options;
    }

    // [SECTION] The play
    ParticleSystem* SystemOf(const char* name)
    {
        // Valid only once StartPlayer has loaded the scene. A missing object fails the check and
        // gives null, on which Play returns before using it.
        GameObject* object = scenario::FindGameObject(name);
        CHECK(object != nullptr);
        return object != nullptr ? object->QueryComponent<ParticleSystem>() : nullptr;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        // The device is created during the player's start, so the API is chosen first.
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* viewObject = scenario::FindGameObject("View");
        GameObject* box2D = scenario::FindGameObject("Box2D");
        ParticleSystem* falling = SystemOf("Falling");
        ParticleSystem* bursting = SystemOf("Bursting");
        ParticleSystem* hitBurst = SystemOf("HitBurst");
        ParticleSystem* deathBurst = SystemOf("DeathBurst");
        ParticleSystem* passing = SystemOf("Passing");
        CHECK(viewObject != nullptr && box2D != nullptr);
        if (viewObject == nullptr || box2D == nullptr || falling == nullptr || bursting == nullptr || hitBurst == nullptr ||
            deathBurst == nullptr || passing == nullptr)
            return;

        // The links: the floor plane facing up, the sub-emitters and the trigger.
        GameObject* floor = CreateGameObjectWithComponents("Floor", "Transform", nullptr);
        // The rotation is left alone, so the transform's up axis, the plane's normal, points along
        // +y. The floor has no collider, so only "Falling" meets it.
        floor->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, kFloorY, 0.0f));
        falling->GetModules().collision.planes[0] = floor->QueryComponent<Transform>();
        SubModule& sub = bursting->GetModules().sub;
        sub.enabled = true;
        // Leaves exactly the two links below, whatever the module held after loading.
        sub.subEmitters.clear();
        sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(hitBurst), kSubEmitterCollision, 0});
        sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(deathBurst), kSubEmitterDeath, 0});
        passing->GetModules().trigger.collisionShapes[0] = box2D->QueryComponent<BoxCollider2D>();

        RenderTexture* target = particlescenario::MakeCameraTarget(*viewObject->QueryComponent<Camera>(), kSize);
        std::string record;
        size_t messages = 0;
        // Drops messages from the player's start, so frame 0 lists only its own.
        Messages().clear();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            scenario::Frame(kFrameTime);
            char line[160];
            snprintf(line, sizeof line, "frame %2d: messages %zu, falling %zu, bursting %zu, hit %zu, death %zu, passing %zu",
                     frame, Messages().size(), falling->GetParticleCount(), bursting->GetParticleCount(),
                     hitBurst->GetParticleCount(), deathBurst->GetParticleCount(), passing->GetParticleCount());
            record += line;
            // Appended to the string rather than formatted into the fixed buffer, since a frame
            // can bring many messages.
            for (const std::string& message : Messages())
                record += " [" + message + "]";
            record += '\n';
            messages += Messages().size();
            Messages().clear();
        }

        // What the golden shows must hold on its own: above the floor, nothing past the trigger.
        const ParticleSystemParticles& fell = falling->GetParticles();
        // The lowest centre allowed is -1.5 + 0.1 - 0.001 = -1.401: a particle's radius above the
        // plane, less a small tolerance.
        for (size_t i = 0; i < fell.GetParticleCount(); ++i)
            CHECK(fell.position[1][i] >= kFloorY + 0.1f - 1e-3f);
        const ParticleSystemParticles& passed = passing->GetParticles();
        // A living particle at or beyond x = 0.45 would have crossed the whole trigger without
        // being killed.
        for (size_t i = 0; i < passed.GetParticleCount(); ++i)
            CHECK(passed.position[0][i] < kTriggerX + 0.5f * kTriggerWidth);
        CHECK(messages > 0);
        // Burst particles live 0.4 s, so this holds only if "Bursting" hit the box in the last 24
        // frames or so. At 5 a second, hits come about every 12 frames.
        CHECK(hitBurst->GetParticleCount() > 0 && deathBurst->GetParticleCount() > 0);

        std::vector<uint8_t> rgba;
        CHECK(particlescenario::ReadTarget(*target, kSize, rgba));
        // ReadTarget gives the bottom row first, so rows run from 63 down to 0 to print the
        // picture upright. The top left pixel starts at byte 63 * 64 * 4 = 16128.
        for (int y = kSize - 1; y >= 0; --y)
        {
            for (int x = 0; x < kSize; ++x)
                record += particlescenario::PixelCharacter(&rgba[((size_t)y * kSize + (size_t)x) * 4]);
            record += '\n';
        }
        scenario::CheckGolden(record, MORVA_PARTICLE_COLLISIONS_GOLDEN);

        // The camera lets go of the target before it is destroyed, so it is not left pointing at a
        // dead texture.
        viewObject->QueryComponent<Camera>()->SetTargetTexture(nullptr);
        DestroyObjectImmediate(target);
        DestroyObjectImmediate(floor);
    }
}

int main(int argc, char** argv)
{
    // Play starts the player itself and takes one record, so there is no "--play" branch as in the
    // legacy and burst scenarios, and repeatability rests on the golden alone.
    return scenario::Run(argc, argv,
                         {"morva_particle_collisions", &scenario_particle_collisions::Options,
                          &scenario_particle_collisions::Play, "particle collisions scenario passed"});
}
