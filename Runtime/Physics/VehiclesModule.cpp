/*
 * Runs the kit's wheeled vehicles for the physics step and holds the lists, ray buffers and
 * friction table this needs. They sit in one static VehiclesState, where a vehicle's index is its
 * handle, and wheel colliders change them through AddVehicle, RemoveVehicle and MarkVehicleDirty.
 * Update writes queued handles into filter words, casts the wheel rays through
 * WheelRaycastPreFilter, which compares those words, and then integrates the vehicles. Initialize
 * has to precede SceneCreated, which makes wheel colliders build vehicles, and SceneReleased,
 * which frees them, has to precede Shutdown.
 */
#include "Runtime/Physics/VehiclesModule.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"

namespace
{
    enum
    {
        kVehiclesModuleNumber = 26,
        kVehiclesReserved = 256,
        kVehicleRaycastsAtStart = 128,
        kVehicleRaycastHeadroom = 32,
        kVehicleShapesPerRead = 8,
    };
    // The two halves of a filter record's word2 have separate uses: handle + 1 above bit 15, flags
    // such as 1 << 4 = 0x10 below it. Code that writes one half must mask and keep the other.
    const uint32_t kVehicleHandleShift = 16;
    const uint32_t kVehicleLowHalf = 0xFFFFu;
    const uint32_t kVehicleIgnoreBit = 1u << 4;
    const uint32_t kVehicleLayerMask = 0xFFu;

    VehiclesModule* s_VehiclesModule = nullptr;

    // Update passes vehicles and results to the kit as plain arrays with one shared count, so
    // entry i of both must belong to the same vehicle. Push, swap and pop them together.
    struct VehiclesState
    {
        dynamic_array<physicskit::VehicleNoDrive*> vehicles{kMemPhysics};
        // Entries borrow the result block that the vehicle's rigidbody holds; removing an entry
        // does not free the block.
        dynamic_array<physicskit::VehicleWheelQueryResult> results{kMemPhysics};
        dynamic_array<int> dirty{kMemPhysics};
        dynamic_array<uint8_t> dirtyBits{kMemPhysics};  // one byte a handle
        // Stays a multiple of 4, because AddVehicle rounds up and RemoveVehicle takes the same
        // rounded amount away.
        uint32_t wheelTotal = 0;
        dynamic_array<physicskit::RaycastQueryResult> raycasts{kMemPhysics};
        physicskit::BatchQuery* batchQuery = nullptr;
        physicskit::VehicleDrivableSurfaceToTireFrictionPairs* friction = nullptr;
    };

    VehiclesState& State()
    {
        static VehiclesState s_State;
        return s_State;
    }

    // The batch query is created with a pointer into raycasts, so it is released before the array
    // is resized; otherwise it would keep writing to the old memory. Without a scene the array is
    // still sized but batchQuery stays null, and Update then stops before the rays.
    void MakeRaycastBuffers(uint32_t capacity)
    {
        VehiclesState& state = State();
        if (state.batchQuery != nullptr)
            state.batchQuery->release();
        state.batchQuery = nullptr;
        state.raycasts.clear();
        state.raycasts.resize(capacity, physicskit::RaycastQueryResult());
        physicskit::Scene* scene = GetPhysicsKitState().scene;
        if (scene == nullptr)
            return;
        physicskit::BatchQueryDesc desc;
        desc.raycastResults = state.raycasts.data();
        desc.maxRaycasts = capacity;
        desc.preFilterShader = &WheelRaycastPreFilter;
        state.batchQuery = physicskit::CreateBatchQuery(*scene, desc);
    }

    void WriteHandle(physicskit::FilterData& data, int handle)
    {
        // Storing handle + 1 leaves 0 to mean "no vehicle". Handle 4 on a word2 of 0x00000010
        // gives 0x00050010: the flag in the low half survives.
        data.word2 = (data.word2 & kVehicleLowHalf) | ((uint32_t)(handle + 1) << kVehicleHandleShift);
    }

    // The handle's vehicle's body shapes and wheels get word2's high half handle + 1.
    void RefreshFilterData(int handle)
    {
        physicskit::VehicleNoDrive* vehicle = State().vehicles[(size_t)handle];
        physicskit::RigidDynamic* actor = vehicle->getRigidDynamicActor();
        if (actor != nullptr)
        {
            physicskit::Shape* shapes[kVehicleShapesPerRead];
            // Shapes are read in groups through the start offset, so a body of any size fits the
            // fixed array: 10 shapes come as 8 from start 0 and 2 from start 8.
            for (uint32_t start = 0; start < actor->getNbShapes(); start += kVehicleShapesPerRead)
            {
                const uint32_t n = actor->getShapes(shapes, kVehicleShapesPerRead, start);
                for (uint32_t i = 0; i < n; ++i)
                {
                    physicskit::FilterData data = shapes[i]->getQueryFilterData();
                    WriteHandle(data, handle);
                    shapes[i]->setQueryFilterData(data);
                }
            }
        }
        for (uint32_t wheel = 0; wheel < vehicle->getNbWheels(); ++wheel)
        {
            physicskit::FilterData data = vehicle->mWheelsSimData.getSceneQueryFilterData(wheel);
            WriteHandle(data, handle);
            vehicle->mWheelsSimData.setSceneQueryFilterData(wheel, data);
        }
    }
}

static ModuleHookAttachment s_VehiclesModuleHooks(kVehiclesModuleNumber, &InitializeVehiclesModule, &CleanupVehiclesModule);

void InitializeVehiclesModule()
{
    if (s_VehiclesModule != nullptr)
        return;
    s_VehiclesModule = MORVA_NEW(VehiclesModule, kMemPhysics)();
    SetIVehicles(s_VehiclesModule);
    // The physics start-up that would have called these may have run before this hook.
    if (GetPhysicsKitState().physics != nullptr)
    {
        s_VehiclesModule->Initialize();
        if (GetPhysicsKitState().scene != nullptr)
            s_VehiclesModule->SceneCreated();
    }
}

void CleanupVehiclesModule()
{
    if (s_VehiclesModule == nullptr)
        return;
    // The vehicles must be freed while the vehicle SDK is still open, and Shutdown closes it, so
    // these two calls cannot change places.
    s_VehiclesModule->SceneReleased();
    s_VehiclesModule->Shutdown();
    // The interface pointer is cleared just when it still refers to this object, so another
    // registered implementation stays in place.
    if (GetIVehicles() == s_VehiclesModule)
        SetIVehicles(nullptr);
    MORVA_DELETE(s_VehiclesModule, kMemPhysics);
    s_VehiclesModule = nullptr;
}

VehiclesModule* GetVehiclesModule() { return s_VehiclesModule; }

// [SECTION] The pre-filter
physicskit::QueryHitType WheelRaycastPreFilter(physicskit::FilterData wheel, physicskit::FilterData shape, const void*, uint32_t,
                                                uint16_t&)
{
    const uint32_t wheelVehicle = wheel.word2 >> kVehicleHandleShift;
    // The test for 0 matters: two records without a vehicle have equal high halves too, and would
    // otherwise be taken for one body. For handle 2 both sides read 3.
    if (wheelVehicle != 0 && wheelVehicle == (shape.word2 >> kVehicleHandleShift))
        return physicskit::kQueryHitNone;
    // word1 and word3 carry the two parts of the wheel collider's address, so both being zero
    // means there is no collider to cast for.
    if (wheel.word1 == 0 && wheel.word3 == 0)
        return physicskit::kQueryHitNone;
    const Collider* shapeCollider = ColliderFromWords(shape.word1, shape.word3);
    if (shapeCollider != nullptr && shapeCollider->SupportsIsTrigger() && shapeCollider->GetIsTrigger())
        return physicskit::kQueryHitNone;
    const Collider* wheelCollider = ColliderFromWords(wheel.word1, wheel.word3);
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    // Layers come from the low 8 bits of word0. A missing physics manager skips just the layer
    // test, and a missing collider on either side just the pair test; the flag bit is checked
    // regardless.
    if ((manager != nullptr &&
         manager->GetIgnoreCollision((int)(wheel.word0 & kVehicleLayerMask), (int)(shape.word0 & kVehicleLayerMask))) ||
        (wheelCollider != nullptr && shapeCollider != nullptr && wheelCollider->IsIgnoring(*shapeCollider)) ||
        (wheel.word2 & kVehicleIgnoreBit) != 0 || (shape.word2 & kVehicleIgnoreBit) != 0)
        return physicskit::kQueryHitNone;
    return physicskit::kQueryHitBlock;
}

// [SECTION] Vehicles
int VehiclesModule::AddVehicle(physicskit::VehicleNoDrive& vehicle, uint32_t wheelCount, physicskit::WheelQueryResult* results)
{
    VehiclesState& state = State();
    state.wheelTotal = (state.wheelTotal + wheelCount + 3) & ~3u;
    state.vehicles.push_back(&vehicle);
    state.results.push_back(physicskit::VehicleWheelQueryResult{results, wheelCount});
    const int handle = (int)state.vehicles.size() - 1;
    if ((size_t)handle >= state.dirtyBits.size())
        state.dirtyBits.resize((size_t)handle + 1, 0);
    MarkVehicleDirty(handle);
    return handle;
}

// Keeps the list dense by moving the last vehicle into the gap. With handles 0 to 3, removing 1
// puts vehicle 3 at index 1; its filter words still say 4, so it is queued and the next Update
// writes 2. A handle that does not match the given vehicle changes nothing.
void VehiclesModule::RemoveVehicle(physicskit::VehicleNoDrive& vehicle, int handle)
{
    VehiclesState& state = State();
    if (handle < 0 || (size_t)handle >= state.vehicles.size() || state.vehicles[(size_t)handle] != &vehicle)
        return;
    const uint32_t count = vehicle.getNbWheels();
    // Mirrors the rounding in AddVehicle: a total of 8 less 2 wheels is 6, and & ~3 makes it 4. A
    // total smaller than the count becomes 0 instead of wrapping around.
    state.wheelTotal = state.wheelTotal >= count ? ((state.wheelTotal - count) & ~3u) : 0;
    const size_t last = state.vehicles.size() - 1;
    if ((size_t)handle != last)
    {
        state.vehicles[(size_t)handle] = state.vehicles[last];
        state.results[(size_t)handle] = state.results[last];
        MarkVehicleDirty(handle);
        // The rigidbody is reached through the vehicle's actor, so a vehicle must have been given
        // its actor before it can be moved here. AddWheel calls setup before RemoveVehicle for
        // that reason.
        if (physicskit::RigidDynamic* actor = state.vehicles[(size_t)handle]->getRigidDynamicActor())
            if (Rigidbody* moved = static_cast<Rigidbody*>(actor->userData))
                moved->SetVehicleHandle(handle);
    }
    state.vehicles.pop_back();
    state.results.pop_back();
    // The handle may still be in the dirty queue. With its bit cleared, Update skips that entry,
    // and a new vehicle that gets the same handle can be queued afresh.
    if (last < state.dirtyBits.size())
        state.dirtyBits[last] = 0;
}

// The bit keeps a handle from being queued twice between updates. The bit array grows on demand,
// since handles can pass the size reserved in SceneCreated.
void VehiclesModule::MarkVehicleDirty(int handle)
{
    VehiclesState& state = State();
    if (handle < 0)
        return;
    if ((size_t)handle >= state.dirtyBits.size())
        state.dirtyBits.resize((size_t)handle + 1, 0);
    if (state.dirtyBits[(size_t)handle] != 0)
        return;
    state.dirtyBits[(size_t)handle] = 1;
    state.dirty.push_back(handle);
}

bool VehiclesModule::HasWork()
{
    const VehiclesState& state = State();
    // A queue left over from removed vehicles counts as work too, so that Update gets to empty it.
    return !state.dirty.empty() || !state.vehicles.empty();
}

// Wheel results keep the shape they last touched, so a shape about to go must be erased from them.
// The collider must still return its shape when this is called. Affected wheels count as airborne
// until a later ray finds ground.
void VehiclesModule::ShapeReleased(Collider& collider)
{
    physicskit::Shape* shape = collider.GetShape();
    if (shape == nullptr)
        return;
    for (physicskit::VehicleWheelQueryResult& vehicle : State().results)
        for (uint32_t i = 0; i < vehicle.nbWheelQueryResults; ++i)
        {
            physicskit::WheelQueryResult& result = vehicle.wheelQueryResults[i];
            if (result.tireContactShape != shape)
                continue;
            result.tireContactShape = nullptr;
            result.tireContactActor = nullptr;
            result.isInAir = true;
        }
}

void VehiclesModule::Update(float timeStep)
{
    VehiclesState& state = State();
    for (int handle : state.dirty)
        if ((size_t)handle < state.dirtyBits.size() && state.dirtyBits[(size_t)handle] != 0 &&
            (size_t)handle < state.vehicles.size())
        {
            state.dirtyBits[(size_t)handle] = 0;
            RefreshFilterData(handle);
        }
    state.dirty.clear();
    // A bit left set without a queue entry would make MarkVehicleDirty ignore that handle from
    // then on, so bits of skipped entries are cleared as well.
    for (uint8_t& bit : state.dirtyBits)
        bit = 0;
    // The headroom avoids a new query for each added wheel: at a total of 132 the first 128
    // entries no longer suffice, and the buffer becomes 164.
    if (state.raycasts.size() < state.wheelTotal)
        MakeRaycastBuffers(state.wheelTotal + kVehicleRaycastHeadroom);
    if (state.vehicles.empty())
        return;
    physicskit::Scene* scene = GetPhysicsKitState().scene;
    if (state.batchQuery == nullptr || scene == nullptr || state.friction == nullptr)
        return;
    // The rays must come first: the vehicle update works from the ground hits they leave behind.
    physicskit::VehicleSuspensionRaycasts(state.batchQuery, (uint32_t)state.vehicles.size(), state.vehicles.data(),
                                          (uint32_t)state.raycasts.size(), state.raycasts.data());
    physicskit::VehicleUpdates(timeStep, scene->getGravity(), *state.friction, (uint32_t)state.vehicles.size(),
                               state.vehicles.data(), state.results.data());
}

// Splits the body's mass over the enabled wheels according to where they sit. Disabled wheels are
// left out, so indices maps the packed entries back to kit wheel numbers: with wheel 1 of 3
// disabled it holds 0 and 2.
void VehiclesModule::UpdateSprungMasses(physicskit::VehicleNoDrive& vehicle, float totalMass)
{
    Vector3f offsets[physicskit::kVehicleMaxWheels];
    uint32_t indices[physicskit::kVehicleMaxWheels];
    uint32_t count = 0;
    for (uint32_t i = 0; i < vehicle.getNbWheels() && count < physicskit::kVehicleMaxWheels; ++i)
    {
        if (vehicle.mWheelsSimData.getIsWheelDisabled(i))
            continue;
        // Refreshes the offset before it is read below, as the body or its centre of mass may have
        // moved since.
        if (WheelCollider* wheel = static_cast<WheelCollider*>(vehicle.mWheelsDynData.getUserData(i)))
            wheel->UpdateWheelGeometry();
        offsets[count] = vehicle.mWheelsSimData.getWheelCentreOffset(i);
        indices[count++] = i;
    }
    if (count == 0)
        return;
    float masses[physicskit::kVehicleMaxWheels];
    // The offsets are already measured from the centre of mass, hence the zero vector.
    physicskit::VehicleComputeSprungMasses(count, offsets, Vector3f(0, 0, 0), totalMass, 1, masses);
    bool negative = false;
    for (uint32_t i = 0; i < count; ++i)
        negative |= masses[i] < 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        physicskit::VehicleSuspensionData suspension = vehicle.mWheelsSimData.getSuspensionData(indices[i]);
        // One negative share discards the whole split in favour of equal parts: 1200 over 4 wheels
        // gives 300 each. The floor keeps the sprung mass above zero.
        const float mass = negative ? totalMass / (float)count : masses[i];
        suspension.sprungMass = mass > 1e-5f ? mass : 1e-5f;
        vehicle.mWheelsSimData.setSuspensionData(indices[i], suspension);
    }
}

WheelCollider* VehiclesModule::GetWheelCollider(physicskit::VehicleNoDrive& vehicle, uint32_t wheel)
{
    return wheel < vehicle.getNbWheels() ? static_cast<WheelCollider*>(vehicle.mWheelsDynData.getUserData(wheel)) : nullptr;
}

void VehiclesModule::Initialize()
{
    if (physicskit::Physics* physics = GetPhysicsKitState().physics)
        physicskit::InitVehicleSDK(*physics);
}

void VehiclesModule::SceneCreated()
{
    VehiclesState& state = State();
    state.vehicles.reserve(kVehiclesReserved);
    state.results.reserve(kVehiclesReserved);
    state.dirty.reserve(kVehiclesReserved);
    state.dirtyBits.clear();
    state.dirtyBits.resize(kVehiclesReserved, 0);
    // Must be reset before the wheel colliders at the end rebuild their vehicles, since AddVehicle
    // adds to this total.
    state.wheelTotal = 0;
    MakeRaycastBuffers(kVehicleRaycastsAtStart);
    if (state.friction == nullptr)
    {
        // One tire type on one surface type is enough here, because the tire force comes from the
        // wheel colliders' own friction curves.
        state.friction = physicskit::VehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
        const uint32_t surfaceType = 0;
        const physicskit::Material* none = nullptr;
        if (state.friction != nullptr)
            state.friction->setup(1, 1, &none, &surfaceType);
    }
    // A scene made anew: the enabled wheels build their vehicles again.
    dynamic_array<Object*> wheels(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<WheelCollider>(), wheels);
    for (Object* wheel : wheels)
        static_cast<WheelCollider*>(wheel)->CreateShapeIfNeeded();
}

void VehiclesModule::SceneReleased()
{
    VehiclesState& state = State();
    if (state.batchQuery != nullptr)
        state.batchQuery->release();
    state.batchQuery = nullptr;
    state.raycasts.free_memory();
    if (state.friction != nullptr)
        state.friction->release();
    state.friction = nullptr;
    // Nothing may point at a freed vehicle: its body forgets it and its wheels go with it.
    for (physicskit::VehicleNoDrive* vehicle : state.vehicles)
    {
        if (physicskit::RigidDynamic* actor = vehicle->getRigidDynamicActor())
            if (Rigidbody* body = static_cast<Rigidbody*>(actor->userData))
            {
                // The rigidbody holds the pointer to the results, so they are freed before
                // SetVehicle clears it.
                FreeWheelResults(body->GetWheelResults());
                body->SetVehicle(nullptr, nullptr);
                body->SetVehicleHandle(-1);
            }
        // The wheel colliders are found through the vehicle's user data, so this has to happen
        // before the vehicle is freed.
        for (uint32_t i = 0; i < vehicle->getNbWheels(); ++i)
            if (WheelCollider* wheel = static_cast<WheelCollider*>(vehicle->mWheelsDynData.getUserData(i)))
                wheel->ForgetWheel();
        vehicle->free();
    }
    state.vehicles.clear();
    state.results.clear();
    state.dirty.clear();
    state.dirtyBits.free_memory();
    state.wheelTotal = 0;
}

void VehiclesModule::Shutdown()
{
    // The state is a function-local static that outlives the module object, so deleting the module
    // would not return this memory. SceneReleased has already freed the ray and bit arrays.
    VehiclesState& state = State();
    state.vehicles.free_memory();
    state.results.free_memory();
    state.dirty.free_memory();
    physicskit::CloseVehicleSDK();
}

uint32_t VehiclesModule::GetVehicleCount() const { return (uint32_t)State().vehicles.size(); }

physicskit::VehicleNoDrive* VehiclesModule::GetVehicle(int handle) const
{
    const VehiclesState& state = State();
    return handle >= 0 && (size_t)handle < state.vehicles.size() ? state.vehicles[(size_t)handle] : nullptr;
}

uint32_t VehiclesModule::GetWheelTotal() const { return State().wheelTotal; }
uint32_t VehiclesModule::GetRaycastCapacity() const { return (uint32_t)State().raycasts.size(); }
