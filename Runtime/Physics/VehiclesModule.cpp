#include "Runtime/Physics/VehiclesModule.h"

#include <new>

#include "Platform/PhysicsKit/PhysicsKitVehicles.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/DynamicBitset.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"

namespace
{
    enum { kVehiclesModuleNumber = 26 };
    enum : uint32_t
    {
        kReservedVehicles = 256,
        kInitialRaycastCapacity = 128,
        kRaycastHeadroom = 32,
        kShapeReadGroup = 8,
    };
    const float kMinimumSprungMass = 1e-5f;

    // The block of the raycast buffers: this header, then the results, then the hits.
    struct RaycastBuffers
    {
        physicskit::RaycastQueryResult* results;
        physicskit::RaycastHit* hits;
        physicskit::BatchQueryPreFilterShader preFilter;
        physicskit::BatchQueryPostFilterShader postFilter;
        uint32_t capacity;
    };

    struct VehiclesState
    {
        VehiclesState() : vehicles(kMemPhysics), results(kMemPhysics), dirty(kMemPhysics), dirtyBits(kMemPhysics) {}
        dynamic_array<physicskit::VehicleNoDrive*> vehicles;
        dynamic_array<physicskit::VehicleWheelQueryResult> results;
        dynamic_array<int> dirty;
        DynamicBitset dirtyBits;
        uint32_t wheelTotal = 0;
        RaycastBuffers* buffers = nullptr;
        physicskit::BatchQuery* batchQuery = nullptr;
        physicskit::VehicleDrivableSurfaceToTireFrictionPairs* friction = nullptr;
        bool sceneReady = false;
    };

    VehiclesModule* s_VehiclesModule = nullptr;
    VehiclesState* s_State = nullptr;

    uint32_t RoundDownToBlock(uint32_t count) { return count & ~(physicskit::kVehicleWheelBlock - 1); }

    RaycastBuffers* AllocateRaycastBuffers(uint32_t capacity)
    {
        const size_t header = (sizeof(RaycastBuffers) + 15) & ~(size_t)15;
        const size_t size = header + capacity * (sizeof(physicskit::RaycastQueryResult) + sizeof(physicskit::RaycastHit));
        uint8_t* block = static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemPhysics, size, 16));
        RaycastBuffers* buffers = reinterpret_cast<RaycastBuffers*>(block);
        buffers->results = reinterpret_cast<physicskit::RaycastQueryResult*>(block + header);
        buffers->hits = reinterpret_cast<physicskit::RaycastHit*>(block + header + capacity * sizeof(physicskit::RaycastQueryResult));
        for (uint32_t i = 0; i < capacity; ++i)
        {
            new (&buffers->results[i]) physicskit::RaycastQueryResult();
            new (&buffers->hits[i]) physicskit::RaycastHit();
        }
        buffers->preFilter = &WheelRaycastPreFilter;
        buffers->postFilter = nullptr;
        buffers->capacity = capacity;
        return buffers;
    }

    physicskit::BatchQuery* CreateWheelBatchQuery(const RaycastBuffers& buffers)
    {
        physicskit::Scene* scene = GetPhysicsKitState().scene;
        if (scene == nullptr)
            return nullptr;
        physicskit::BatchQueryDesc desc;
        desc.maxRaycasts = buffers.capacity;
        desc.preFilterShader = buffers.preFilter;
        desc.postFilterShader = buffers.postFilter;
        desc.queryMemory.userRaycastResultBuffer = buffers.results;
        desc.queryMemory.userRaycastTouchBuffer = buffers.hits;
        desc.queryMemory.raycastTouchBufferSize = buffers.capacity;
        return physicskit::CreateBatchQuery(*scene, desc);
    }

    void ReleaseRaycastBuffers(VehiclesState& state)
    {
        if (state.batchQuery != nullptr)
            state.batchQuery->release();
        state.batchQuery = nullptr;
        if (state.buffers != nullptr)
            MORVA_FREE(kMemPhysics, state.buffers);
        state.buffers = nullptr;
    }

    Rigidbody* RigidbodyOf(const physicskit::VehicleNoDrive& vehicle)
    {
        physicskit::RigidDynamic* actor = vehicle.getRigidDynamicActor();
        return actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
    }

    // The high half of word 2 on the body's shapes and on the wheels becomes handle + 1.
    void RefreshFilterData(physicskit::VehicleNoDrive& vehicle, int handle)
    {
        if (physicskit::RigidDynamic* actor = vehicle.getRigidDynamicActor())
        {
            physicskit::Shape* shapes[kShapeReadGroup];
            const uint32_t total = actor->getNbShapes();
            for (uint32_t start = 0; start < total; start += kShapeReadGroup)
            {
                const uint32_t n = actor->getShapes(shapes, kShapeReadGroup, start);
                for (uint32_t i = 0; i < n; ++i)
                {
                    physicskit::FilterData data = shapes[i]->getQueryFilterData();
                    data.word2 = VehicleFilterWord2(data.word2, handle);
                    shapes[i]->setQueryFilterData(data);
                }
                if (n == 0)
                    break;
            }
        }
        physicskit::VehicleWheelsSimData& sim = vehicle.mWheelsSimData;
        for (uint32_t w = 0; w < vehicle.getNbWheels(); ++w)
        {
            physicskit::FilterData data = sim.getSceneQueryFilterData(w);
            data.word2 = VehicleFilterWord2(data.word2, handle);
            sim.setSceneQueryFilterData(w, data);
        }
    }
}

static ModuleHookAttachment s_VehiclesModuleHooks(kVehiclesModuleNumber, &InitializeVehiclesModule, &CleanupVehiclesModule);

VehiclesModule* GetVehiclesModule() { return s_VehiclesModule; }

void InitializeVehiclesModule()
{
    if (s_VehiclesModule != nullptr)
        return;
    s_State = MORVA_NEW(VehiclesState, kMemPhysics)();
    s_VehiclesModule = MORVA_NEW(VehiclesModule, kMemPhysics)();
    SetIVehicles(s_VehiclesModule);
    // The physics kit may have started (and made its scene) before this module.
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.physics != nullptr)
        s_VehiclesModule->Initialize();
    if (kit.scene != nullptr)
        s_VehiclesModule->SceneCreated();
}

void CleanupVehiclesModule()
{
    if (s_VehiclesModule == nullptr)
        return;
    s_VehiclesModule->SceneReleased();
    s_VehiclesModule->Shutdown();
    if (GetIVehicles() == s_VehiclesModule)
        SetIVehicles(nullptr);
    MORVA_DELETE(s_VehiclesModule, kMemPhysics);
    MORVA_DELETE(s_State, kMemPhysics);
    s_VehiclesModule = nullptr;
    s_State = nullptr;
}

// [SECTION] IVehicles
bool VehiclesModule::HasWork() { return !s_State->dirty.empty() || !s_State->vehicles.empty(); }

void VehiclesModule::ShapeReleased(Collider& collider)
{
    physicskit::Shape* shape = collider.GetShape();
    if (shape == nullptr)
        return;
    for (const physicskit::VehicleWheelQueryResult& vehicle : s_State->results)
        for (uint32_t w = 0; w < vehicle.nbWheelQueryResults; ++w)
        {
            physicskit::WheelQueryResult& result = vehicle.wheelQueryResults[w];
            if (result.tireContactShape != shape)
                continue;
            result.tireContactShape = nullptr;
            result.tireContactActor = nullptr;
            result.isInAir = true;
        }
}

void VehiclesModule::Update(float timeStep)
{
    VehiclesState& state = *s_State;
    for (int handle : state.dirty)
    {
        if (handle < 0 || (size_t)handle >= state.dirtyBits.GetBitCount() || !state.dirtyBits.Test((size_t)handle))
            continue;
        state.dirtyBits.Reset((size_t)handle);
        if ((size_t)handle < state.vehicles.size())
            RefreshFilterData(*state.vehicles[(size_t)handle], handle);
    }
    // Every set bit belongs to a queued handle, so the loop above has cleared the whole set.
    state.dirty.clear();
    if (!state.sceneReady)
        return;
    if (state.buffers == nullptr || state.buffers->capacity < state.wheelTotal)
    {
        ReleaseRaycastBuffers(state);
        state.buffers = AllocateRaycastBuffers(state.wheelTotal + kRaycastHeadroom);
        state.batchQuery = CreateWheelBatchQuery(*state.buffers);
    }
    if (state.vehicles.empty() || state.batchQuery == nullptr)
        return;
    physicskit::VehicleSuspensionRaycasts(state.batchQuery, (uint32_t)state.vehicles.size(), state.vehicles.data(),
                                          state.buffers->capacity, state.buffers->results);
    physicskit::Scene* scene = GetPhysicsKitState().scene;
    const Vector3f gravity = scene != nullptr ? scene->getGravity() : Vector3f(0.0f, -9.81f, 0.0f);
    physicskit::VehicleUpdates(timeStep, gravity, *state.friction, (uint32_t)state.vehicles.size(), state.vehicles.data(),
                               state.results.data());
}

void VehiclesModule::UpdateSprungMasses(physicskit::VehicleNoDrive& vehicle, float totalMass)
{
    using namespace physicskit;
    Vector3f offsets[kVehicleMaxWheels];
    uint32_t wheels[kVehicleMaxWheels];
    uint32_t count = 0;
    VehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    for (uint32_t w = 0; w < vehicle.getNbWheels() && count < kVehicleMaxWheels; ++w)
    {
        if (sim.getIsWheelDisabled(w))
            continue;
        if (WheelCollider* wheel = GetWheelCollider(vehicle, (int)w))
            wheel->UpdateWheelGeometry();
        offsets[count] = sim.getWheelCentreOffset(w);
        wheels[count++] = w;
    }
    if (count == 0)
        return;
    float masses[kVehicleMaxWheels];
    VehicleComputeSprungMasses(count, offsets, Vector3f(0, 0, 0), totalMass, 1, masses);
    bool negative = false;
    for (uint32_t i = 0; i < count; ++i)
        negative = negative || masses[i] < 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        VehicleSuspensionData suspension = sim.getSuspensionData(wheels[i]);
        const float mass = negative ? totalMass / (float)count : masses[i];
        suspension.sprungMass = mass > kMinimumSprungMass ? mass : kMinimumSprungMass;
        sim.setSuspensionData(wheels[i], suspension);
    }
}

WheelCollider* VehiclesModule::GetWheelCollider(physicskit::VehicleNoDrive& vehicle, int wheel)
{
    if (wheel < 0 || (uint32_t)wheel >= vehicle.getNbWheels())
        return nullptr;
    return static_cast<WheelCollider*>(vehicle.mWheelsDynData.getUserData((uint32_t)wheel));
}

void VehiclesModule::MarkVehicleDirty(int handle)
{
    VehiclesState& state = *s_State;
    if (handle < 0)
        return;
    if ((size_t)handle >= state.dirtyBits.GetBitCount())
        state.dirtyBits.Resize((size_t)handle + 1);
    if (state.dirtyBits.Test((size_t)handle))
        return;
    state.dirtyBits.Set((size_t)handle);
    state.dirty.push_back(handle);
}

void VehiclesModule::Initialize()
{
    if (physicskit::Physics* physics = GetPhysicsKitState().physics)
        physicskit::InitVehicleSDK(*physics);
}

void VehiclesModule::SceneCreated()
{
    VehiclesState& state = *s_State;
    if (state.sceneReady || GetPhysicsKitState().scene == nullptr)
        return;
    state.vehicles.reserve(kReservedVehicles);
    state.results.reserve(kReservedVehicles);
    state.dirty.reserve(kReservedVehicles);
    state.dirtyBits.Resize(0);
    state.dirtyBits.Resize(kReservedVehicles);
    state.wheelTotal = 0;
    state.buffers = AllocateRaycastBuffers(kInitialRaycastCapacity);
    state.batchQuery = CreateWheelBatchQuery(*state.buffers);
    state.friction = physicskit::VehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
    const physicskit::Material* materials[1] = {nullptr};
    physicskit::VehicleDrivableSurfaceType surfaceTypes[1];
    surfaceTypes[0].type = 0;
    if (state.friction != nullptr)
        state.friction->setup(1, 1, materials, surfaceTypes);
    state.sceneReady = true;

    // The wheels left without a vehicle by an earlier scene come back on this one.
    dynamic_array<Object*> wheels(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<WheelCollider>(), wheels);
    for (Object* object : wheels)
        static_cast<WheelCollider*>(object)->CreateShapeIfNeeded();
}

void VehiclesModule::SceneReleased()
{
    VehiclesState& state = *s_State;
    if (!state.sceneReady)
        return;
    ReleaseRaycastBuffers(state);
    if (state.friction != nullptr)
        state.friction->release();
    state.friction = nullptr;
    // No rigidbody or wheel collider may keep a vehicle that is about to be freed.
    for (physicskit::VehicleNoDrive* vehicle : state.vehicles)
    {
        for (uint32_t w = 0; w < vehicle->getNbWheels(); ++w)
            if (WheelCollider* wheel = GetWheelCollider(*vehicle, (int)w))
                wheel->ForgetWheel();
        if (Rigidbody* rigidbody = RigidbodyOf(*vehicle))
            if (rigidbody->GetVehicle() == vehicle)
                rigidbody->ClearVehicle();
        vehicle->free();
    }
    state.vehicles.free_memory();
    state.results.free_memory();
    state.dirty.free_memory();
    state.dirtyBits.Resize(0);
    state.wheelTotal = 0;
    state.sceneReady = false;
}

void VehiclesModule::Shutdown()
{
    VehiclesState& state = *s_State;
    state.vehicles.free_memory();
    state.results.free_memory();
    state.dirty.free_memory();
    physicskit::CloseVehicleSDK();
}

// [SECTION] For the wheel colliders
int VehiclesModule::AddVehicle(physicskit::VehicleNoDrive* vehicle, uint32_t wheelCount, physicskit::WheelQueryResult* results)
{
    VehiclesState& state = *s_State;
    state.wheelTotal = RoundDownToBlock(state.wheelTotal + wheelCount + physicskit::kVehicleWheelBlock - 1);
    state.vehicles.push_back(vehicle);
    physicskit::VehicleWheelQueryResult record;
    record.wheelQueryResults = results;
    record.nbWheelQueryResults = wheelCount;
    state.results.push_back(record);
    const int handle = (int)state.vehicles.size() - 1;
    if ((size_t)handle >= state.dirtyBits.GetBitCount())
        state.dirtyBits.Resize((size_t)handle + 1);
    MarkVehicleDirty(handle);
    return handle;
}

void VehiclesModule::RemoveVehicle(physicskit::VehicleNoDrive* vehicle, int handle)
{
    VehiclesState& state = *s_State;
    if (vehicle == nullptr || handle < 0 || (size_t)handle >= state.vehicles.size() || state.vehicles[(size_t)handle] != vehicle)
        return;
    const uint32_t count = vehicle->getNbWheels();
    state.wheelTotal = RoundDownToBlock(state.wheelTotal > count ? state.wheelTotal - count : 0);
    const size_t last = state.vehicles.size() - 1;
    if ((size_t)handle != last)
    {
        state.vehicles[(size_t)handle] = state.vehicles[last];
        state.results[(size_t)handle] = state.results[last];
        MarkVehicleDirty(handle);
        if (Rigidbody* moved = RigidbodyOf(*state.vehicles[(size_t)handle]))
            moved->SetVehicleHandle(handle);
    }
    state.vehicles.pop_back();
    state.results.pop_back();
    if (last < state.dirtyBits.GetBitCount())
        state.dirtyBits.Reset(last);
}

bool VehiclesModule::IsSceneReady() const { return s_State != nullptr && s_State->sceneReady; }

// [SECTION] State
int VehiclesModule::GetVehicleCount() const { return (int)s_State->vehicles.size(); }

physicskit::VehicleNoDrive* VehiclesModule::GetVehicle(int handle) const
{
    return handle >= 0 && (size_t)handle < s_State->vehicles.size() ? s_State->vehicles[(size_t)handle] : nullptr;
}

uint32_t VehiclesModule::GetWheelTotal() const { return s_State->wheelTotal; }
uint32_t VehiclesModule::GetRaycastCapacity() const { return s_State->buffers != nullptr ? s_State->buffers->capacity : 0; }
int VehiclesModule::GetDirtyCount() const { return (int)s_State->dirty.size(); }

// [SECTION] The wheel ray's pre-filter
physicskit::QueryHitType WheelRaycastPreFilter(physicskit::FilterData wheelData, physicskit::FilterData shapeData, const void*,
                                               uint32_t, uint16_t&)
{
    const uint32_t wheelVehicle = wheelData.word2 >> kVehicleHandleShift;
    if (wheelVehicle != 0 && wheelVehicle == (shapeData.word2 >> kVehicleHandleShift))
        return physicskit::kQueryHitNone;
    if (wheelData.word1 == 0 && wheelData.word3 == 0)
        return physicskit::kQueryHitNone;
    Collider* hit = ColliderFromWords(shapeData.word1, shapeData.word3);
    if (hit != nullptr && hit->SupportsIsTrigger() && hit->GetIsTrigger())
        return physicskit::kQueryHitNone;
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager != nullptr &&
        manager->GetIgnoreCollision((int)(wheelData.word0 & kFilterLayerMask), (int)(shapeData.word0 & kFilterLayerMask)))
        return physicskit::kQueryHitNone;
    Collider* wheel = ColliderFromWords(wheelData.word1, wheelData.word3);
    if (wheel != nullptr && hit != nullptr && wheel->IsIgnoring(*hit))
        return physicskit::kQueryHitNone;
    if ((wheelData.word2 | shapeData.word2) & kFilterWord2CollisionsOff)
        return physicskit::kQueryHitNone;
    return physicskit::kQueryHitBlock;
}
