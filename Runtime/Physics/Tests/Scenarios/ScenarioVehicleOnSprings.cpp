// Wheel colliders in the headless player, end to end: a 1500 kg body on four wheel colliders
// dropped onto a ground box settles on its springs, each wheel at the static compression
// m g / (4 k) from the spring's free length, and stays level; the same drop made again ends
// in the same pose.
#include <math.h>
#include <stdio.h>

#include <string>

#include "Managed/UI/Tests/Scenarios/TouchScenarioSupport.h"
#include "Platform/PhysicsKit/PhysicsKitVehicles.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"

using scenario::Frame;
using namespace touchscenario;

class ScenarioVehicleDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioVehicleDriver, "", "ScenarioVehicleDriver", MorvaEngine::ManagedBehaviour)
};
QUORAX_REGISTER(ScenarioVehicleDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    const float kBodyMass = 1500.0f;
    const float kSpring = 35000.0f;
    const int kWheels = 4;

    DataFolderOptions ScenarioOptions() { return TouchScenarioOptions("ScenarioVehicleDriver", {}); }

    struct Rest
    {
        Vector3f position;
        Quaternionf rotation;
        float compression[kWheels];
        bool grounded;
    };

    Rest Drop()
    {
        GameObject* car = CreateGameObjectWithComponents("Car", "Transform", "BoxCollider", "Rigidbody", nullptr);
        car->QueryTransform()->SetPosition(Vector3f(0, 1.5f, 0));
        car->QueryComponent<BoxCollider>()->SetSize(Vector3f(2, 0.5f, 4));
        Rigidbody* body = car->QueryComponent<Rigidbody>();
        body->SetMass(kBodyMass);
        for (int i = 0; i < kWheels; ++i)
        {
            GameObject* wheel = CreateGameObjectWithComponents("Wheel", "Transform", nullptr);
            wheel->QueryTransform()->SetParent(car->QueryTransform(), false);
            wheel->QueryTransform()->SetLocalPosition(Vector3f((i & 1) ? 0.8f : -0.8f, 0, (i & 2) ? -1.5f : 1.5f));
            AddComponentUnchecked(*wheel, TypeOf<WheelCollider>());
        }
        for (int i = 0; i < 400; ++i)
            Frame();
        Rest rest;
        rest.position = car->QueryTransform()->GetPosition();
        rest.rotation = car->QueryTransform()->GetRotation();
        rest.grounded = body->GetVehicle() != nullptr;
        const float g = fabsf(GetPhysicsManagerIfExists()->GetGravity().y);
        for (int w = 0; w < kWheels && rest.grounded; ++w)
        {
            const physicskit::WheelQueryResult& result = body->GetWheelResults()[w];
            const physicskit::VehicleSuspensionData& s = body->GetVehicle()->mWheelsSimData.getSuspensionData((uint32_t)w);
            rest.grounded = !result.isInAir;
            // From the spring's free length: the preload of the sprung mass plus the jounce.
            rest.compression[w] = result.suspJounce + s.sprungMass * g / s.springStrength;
        }
        DestroyObjectImmediate(car);
        return rest;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        const int width = 320, height = 480;
        MainView view(host::MakeRect(0, 0, width, height));
        StartOnTouchScreen(bundle, argc, argv, view, width, height);
        CHECK(GetPhysicsManagerIfExists() != nullptr);
        GameObject* ground = CreateGameObjectWithComponents("Ground", "Transform", "BoxCollider", nullptr);
        ground->QueryTransform()->SetPosition(Vector3f(0, -0.5f, 0));
        ground->QueryComponent<BoxCollider>()->SetSize(Vector3f(40, 1, 40));
        const Rest first = Drop();
        const Rest second = Drop();
        CHECK(first.grounded);
        const float expected = kBodyMass * fabsf(GetPhysicsManagerIfExists()->GetGravity().y) / (kWheels * kSpring);
        for (int w = 0; w < kWheels; ++w)
            CHECK(fabsf(first.compression[w] - expected) <= 0.02f * expected);
        // Level: no tilt about the long or the cross axis.
        CHECK(fabsf(first.rotation.x) < 1e-3f && fabsf(first.rotation.z) < 1e-3f);
        // Resting on the wheels, 0.15 below the full-compression centres, radius 0.5.
        CHECK(fabsf(first.position.y - 0.65f) <= 0.02f * expected);
        CHECK(first.position == second.position && first.rotation == second.rotation);
        for (int w = 0; w < kWheels; ++w)
            CHECK(first.compression[w] == second.compression[w]);
        printf("  the body rests at %g on compressions %g %g %g %g (static %g), both drops alike\n", first.position.y,
               first.compression[0], first.compression[1], first.compression[2], first.compression[3], expected);
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_physics_vehicle", &ScenarioOptions, &PlayChecked, "vehicle on springs scenario passed"});
}
