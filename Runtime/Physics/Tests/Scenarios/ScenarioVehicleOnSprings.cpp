// Vehicles in the headless player, end to end: a body on four wheel colliders dropped onto a
// ground box settles on its springs at the static compression m·g/(4k), level, and the same
// set-up made again ends in the same pose.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Managed/UI/Tests/Scenarios/TouchScenarioSupport.h"
#include "Platform/PhysicsKit/PhysicsKitVehicle.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"

using scenario::Frame;
using namespace touchscenario;

// Drops a car on four sprung wheels onto a ground box and checks where it comes to rest. main
// hands the options and PlayChecked to the scenario runner; Play starts the player, calls Run
// twice and compares the two Rest values with the static formula and with each other. Run builds
// the scene, plays it until it settles, samples it and tears it down, so the second call starts
// from the same state. The driver script is empty and is there only to be named in the options.
class ScenarioVehicleDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioVehicleDriver, "", "ScenarioVehicleDriver", MorvaEngine::ManagedBehaviour)
};
QUORAX_REGISTER(ScenarioVehicleDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    // Mass and spring go into both the car and the expected value, but kGravity is used only in
    // the formula, so it has to agree with the gravity the simulation runs with.
    const float kMass = 1200.0f, kSpring = 40000.0f, kGravity = 9.81f;

    DataFolderOptions ScenarioOptions() { return TouchScenarioOptions("ScenarioVehicleDriver", {}); }

    struct Rest
    {
        Vector3f position;
        Quaternionf rotation;
        float compression[4];
    };

    Rest Run()
    {
        GameObject* ground = CreateGameObjectWithComponents("Ground", "Transform", "BoxCollider", nullptr);
        // A height of 1 centred at -0.5 puts the ground's surface at y = 0.
        ground->QueryTransform()->SetPosition(Vector3f(0, -0.5f, 0));
        ground->QueryComponent<BoxCollider>()->SetSize(Vector3f(40, 1, 40));
        GameObject* car = CreateGameObjectWithComponents("Car", "Transform", "Rigidbody", nullptr);
        car->QueryTransform()->SetPosition(Vector3f(0, 1.5f, 0));
        GameObject* hull = CreateGameObjectWithComponents("Hull", "Transform", "BoxCollider", nullptr);
        hull->QueryTransform()->SetParent(car->QueryTransform(), false);
        hull->QueryComponent<BoxCollider>()->SetSize(Vector3f(2, 0.5f, 4));
        Rigidbody* body = car->QueryComponent<Rigidbody>();
        body->SetMass(kMass);
        for (int i = 0; i < 4; ++i)
        {
            GameObject* wheel = CreateGameObjectWithComponents("Wheel", "Transform", "WheelCollider", nullptr);
            wheel->QueryTransform()->SetParent(car->QueryTransform(), false);
            // Bit 0 of i picks the side and bit 1 the end: 0 is (-0.9, -1.4), 3 is (0.9, 1.4). The
            // layout is symmetric about the body, so each spring carries a quarter of the weight,
            // as the formula assumes.
            wheel->QueryTransform()->SetLocalPosition(Vector3f((i & 1) ? 0.9f : -0.9f, -0.3f, (i & 2) ? 1.4f : -1.4f));
            wheel->QueryComponent<WheelCollider>()->SetSuspensionSpring(JointSpring{kSpring, 5000.0f, 0.5f});
        }
        for (int i = 0; i < 400; ++i)
            Frame();
        Rest rest;
        rest.position = car->QueryTransform()->GetPosition();
        rest.rotation = car->QueryTransform()->GetRotation();
        // Results and vehicle are reached through the body, so they are read before the car is
        // destroyed.
        const physicskit::WheelQueryResult* results = body->GetWheelResults();
        const physicskit::VehicleNoDrive* vehicle = body->GetVehicle();
        CHECK(results != nullptr && vehicle != nullptr && vehicle->getNbWheels() == 4);
        for (uint32_t i = 0; i < 4; ++i)
        {
            CHECK(!results[i].isInAir);
            // Jounce counts from the suspension's rest position; adding maxDroop makes it count
            // from full extension, the length m g / 4k refers to.
            rest.compression[i] = results[i].suspJounce + vehicle->mWheelsSimData.getSuspensionData(i).maxDroop;
        }
        DestroyObjectImmediate(car);
        DestroyObjectImmediate(ground);
        return rest;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        const int width = 320, height = 480;
        MainView view(host::MakeRect(0, 0, width, height));
        StartOnTouchScreen(bundle, argc, argv, view, width, height);
        CHECK(GetPhysicsManagerIfExists() != nullptr);
        // Checked ahead of Run, so an absent vehicle module shows up here and not as a null
        // vehicle later.
        CHECK(GetIVehicles() != nullptr);
        const Rest first = Run();
        const Rest second = Run();
        // 1200 * 9.81 / 160000 = 0.0736; the 2% tolerance below is about 0.0015.
        const float expected = kMass * kGravity / (4.0f * kSpring);
        for (float c : first.compression)
            CHECK(fabsf(c - expected) < 0.02f * expected);
        // q and -q are the same rotation, hence the inner fabsf. |w| within 1e-4 of 1 allows a
        // turn of about 1.6 degrees.
        CHECK(fabsf(fabsf(first.rotation.w) - 1.0f) < 1e-4f);
        CHECK(first.position == second.position && first.rotation == second.rotation);
        printf("  the car rests at %g with its springs compressed %g, %g, %g, %g (m g / 4k = %g), level, both runs alike\n",
               first.position.y, first.compression[0], first.compression[1], first.compression[2], first.compression[3], expected);
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_physics_vehicle", &ScenarioOptions, &PlayChecked, "vehicle on springs scenario passed"});
}
