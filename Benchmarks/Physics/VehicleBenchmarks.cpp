// The vehicles module's update for one four-wheel vehicle resting on a ground box: the
// filter refresh, one batch of four suspension rays and the suspension, tire and wheel
// integration (aim: under 20 microseconds). Beside it, one whole fixed step of the same
// scene, for scale.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsStep.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/VehiclesModule.h"

namespace
{
    // Both benchmarks build a VehicleScene before their timed loop, so setup and settling stay out
    // of the figures. Its constructor starts the physics and vehicles modules if absent, puts a
    // PhysicsManager in its slot, creates the ground and the car, and steps the world. One
    // benchmark then calls only the vehicles module's Update, the other SimulatePhysicsStep, both
    // with this same step length. The destructor takes the scene down but leaves the modules
    // running for the next one.
    const float kVehicleStep = 0.02f;

    // A ground box and a 1500 kg body on four wheels, settled on its springs.
    class VehicleScene
    {
    public:
        VehicleScene()
        {
            if (GetIPhysics() == nullptr)
                InitializePhysicsModule();
            if (GetVehiclesModule() == nullptr)
                InitializeVehiclesModule();
            m_Manager = static_cast<PhysicsManager*>(
                Object::CreateInstanceOfType(TypeOf<PhysicsManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kPhysicsManagerSlot, m_Manager);
            m_Manager->AwakeAfterLoad(4);
            GameObject* ground = CreateGameObjectWithComponents("ground", "Transform", "BoxCollider", nullptr);
            // The box is 1 high and centred at -0.5, so its top face lies at y = 0.
            ground->QueryTransform()->SetPosition(Vector3f(0, -0.5f, 0));
            ground->QueryComponent<BoxCollider>()->SetSize(Vector3f(40, 1, 40));
            m_Objects.push_back(ground);
            GameObject* car = CreateGameObjectWithComponents("car", "Transform", "BoxCollider", "Rigidbody", nullptr);
            car->QueryTransform()->SetPosition(Vector3f(0, 0.8f, 0));
            car->QueryComponent<BoxCollider>()->SetSize(Vector3f(2, 0.5f, 4));
            car->QueryComponent<Rigidbody>()->SetMass(1500.0f);
            m_Objects.push_back(car);
            for (int i = 0; i < 4; ++i)
            {
                GameObject* wheel = CreateGameObjectWithComponents("wheel", "Transform", nullptr);
                wheel->QueryTransform()->SetParent(car->QueryTransform(), false);
                // Bit 0 of i picks the side and bit 1 the end: i = 0 gives (-0.8, 0, 1.5), i = 3
                // gives (0.8, 0, -1.5).
                wheel->QueryTransform()->SetLocalPosition(Vector3f((i & 1) ? 0.8f : -0.8f, 0, (i & 2) ? -1.5f : 1.5f));
                // Added after parenting, so the car's Rigidbody is already above the wheel in the
                // hierarchy.
                AddComponentUnchecked(*wheel, TypeOf<WheelCollider>());
            }
            // 100 steps of 0.02 make two simulated seconds for the body to settle.
            for (int i = 0; i < 100; ++i)
                SimulatePhysicsStep(kVehicleStep);
        }
        ~VehicleScene()
        {
            // Newest first, so the car goes before the ground. The wheels are not listed here:
            // they are the car's children and are left to its destruction.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                DestroyObjectImmediate(*it, true);
            // The slot is emptied before the manager is deleted, so it never holds a dangling
            // pointer.
            SetGameManager(kPhysicsManagerSlot, nullptr);
            DeleteObjectInternal(m_Manager);
        }
        bool HasOneVehicle() const { return GetVehiclesModule() != nullptr && GetVehiclesModule()->GetVehicleCount() == 1; }

    private:
        PhysicsManager* m_Manager;
        std::vector<GameObject*> m_Objects;
    };

    void BM_VehicleUpdateFourWheels(benchmark::State& state)
    {
        VehicleScene scene;
        // SkipWithError does not return; it makes the timed loop below run no iterations.
        if (!scene.HasOneVehicle())
            state.SkipWithError("no vehicle");
        VehiclesModule& module = *GetVehiclesModule();
        // The world is not stepped between updates.
        for (auto _ : state)
            module.Update(kVehicleStep);
    }

    void BM_StepWithVehicle(benchmark::State& state)
    {
        VehicleScene scene;
        if (!scene.HasOneVehicle())
            state.SkipWithError("no vehicle");
        for (auto _ : state)
            SimulatePhysicsStep(kVehicleStep);
    }
}

BENCHMARK(BM_VehicleUpdateFourWheels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepWithVehicle)->Unit(benchmark::kMicrosecond);
