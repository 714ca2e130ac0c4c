#pragma once
// [SECTION] The physics kit's vehicles: no-drive vehicles of up to 20 wheels on a dynamic actor.
// A vehicle holds per-wheel simulation data (suspension, wheel, tire, travel direction, the
// wheel centre and force-point offsets from the centre of mass, query filter data) and
// dynamic data (rotation speed and angle, tire-shader data). Each step the caller casts one
// suspension ray per enabled wheel through a batch query of the scene (rays in blocks of 4
// per vehicle), then updates the vehicles: every wheel's suspension force, its tire forces
// from the vehicle's tire force function (sub-stepped with the wheel's rotation) and the
// query results of the wheel, with the forces applied to the actor.
//
//   VehicleNoDrive* car = VehicleNoDrive::allocate(4);
//   VehicleWheelsSimData* sim = VehicleWheelsSimData::allocate(4);   // fill wheels 0..3
//   car->setup(physics, actor, *sim); sim->free();
//   BatchQuery* batch = CreateBatchQuery(scene, desc);               // desc.preFilterShader
//   VehicleSuspensionRaycasts(batch, 1, &car, resultCount, results);
//   VehicleUpdates(dt, gravity, frictionPairs, 1, &car, &wheelResults);
//
// Suspension: at jounce 0 (the rest position) the spring carries its sprung mass under
// gravity; compression from there adds strength x jounce, the damper rate x the jounce
// speed (held below what stops the sprung mass within one step); the force is never
// negative. Everything runs on the caller's thread, between scene steps.

#include <stddef.h>
#include <stdint.h>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace physicskit
{
class BatchQuery;
class VehicleNoDrive;
class VehicleDrivableSurfaceToTireFrictionPairs;
struct RaycastQueryResult;
struct VehicleWheelQueryResult;

enum : uint32_t
{
    kVehicleMaxWheels = 20,
    kVehicleWheelBlock = 4,  // rays are cast in blocks of this many wheels per vehicle
    kVehicleNoWheelShape = 255,
    kVehicleNoSurfaceType = 0xFFFFFFFFu,
};

// [SECTION] Batch queries
// A batched raycast's pre-filter: the query's filter data, the shape's query filter data;
// kQueryHitNone drops the shape, kQueryHitBlock keeps it as a blocking candidate.
typedef QueryHitType (*BatchQueryPreFilterShader)(FilterData queryFilterData, FilterData objectFilterData,
                                                  const void* constantBlock, uint32_t constantBlockSize,
                                                  uint16_t& hitFlags);
typedef QueryHitType (*BatchQueryPostFilterShader)(FilterData queryFilterData, FilterData objectFilterData,
                                                   const void* constantBlock, uint32_t constantBlockSize,
                                                   const QueryHit& hit);

enum BatchQueryStatus : uint8_t
{
    kBatchQueryPending = 0,
    kBatchQueryComplete = 1,
    kBatchQueryOverflow = 2,
};

// One raycast's outcome, in the order the rays were queued.
struct RaycastQueryResult
{
    RaycastHit block;
    RaycastHit* touches = nullptr;
    uint32_t nbTouches = 0;
    void* userData = nullptr;
    uint8_t queryStatus = kBatchQueryPending;
    bool hasBlock = false;
};

// The caller's memory: results (one per queued ray) and touch hits.
struct BatchQueryMemory
{
    RaycastQueryResult* userRaycastResultBuffer = nullptr;
    RaycastHit* userRaycastTouchBuffer = nullptr;
    uint32_t raycastTouchBufferSize = 0;
};

struct BatchQueryDesc
{
    uint32_t maxRaycasts = 0;
    BatchQueryPreFilterShader preFilterShader = nullptr;
    BatchQueryPostFilterShader postFilterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    BatchQueryMemory queryMemory;
};

class BatchQuery
{
public:
    // Queued until execute; beyond maxRaycasts the ray is dropped with an error.
    virtual void raycast(const Vector3f& origin, const Vector3f& unitDir, float distance, uint16_t maxTouchHits,
                         uint16_t hitFlags, const QueryFilterData& filter, void* userData = nullptr) = 0;
    // Runs the queued rays against the scene into the result buffer and empties the queue.
    virtual void execute() = 0;
    virtual const BatchQueryDesc& getDesc() const = 0;
    virtual void release() = 0;

protected:
    virtual ~BatchQuery() {}
};

// Null (with an error) without a result buffer for maxRaycasts results.
BatchQuery* CreateBatchQuery(Scene& scene, const BatchQueryDesc& desc);

// [SECTION] Wheel records
struct VehicleSuspensionData
{
    float springStrength = 0;
    float springDamperRate = 0;
    float maxCompression = 0;
    float maxDroop = 0;
    float sprungMass = 0;
    float camberAtRest = 0;
    float camberAtMaxCompression = 0;
    float camberAtMaxDroop = 0;
};

struct VehicleWheelData
{
    float radius = 0;
    float width = 0;
    float mass = 20;
    float moi = 0;
    float dampingRate = 0.25f;
    float maxBrakeTorque = 1500;
    float maxHandBrakeTorque = 0;
    float maxSteer = 0;
    float toeAngle = 0;
};

struct VehicleTireData
{
    float latStiffX = 2.0f;
    float latStiffY = 17.90493f;
    float longitudinalStiffnessPerUnitGravity = 1000.0f;
    float camberStiffnessPerUnitGravity = 5.7295775f;
    float frictionVsSlipGraph[3][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 1.0f}};
    uint32_t type = 0;
};

// How much of the static load a tire takes: normalised loads are clamped into these ranges.
struct VehicleTireLoadFilterData
{
    float minNormalisedLoad = 0.0f;
    float minFilteredNormalisedLoad = 0.2308f;
    float maxNormalisedLoad = 3.0f;
    float maxFilteredNormalisedLoad = 3.0f;
};

// The kit's per-wheel query record (owned by the caller, filled by VehicleUpdates).
struct WheelQueryResult
{
    Vector3f suspLineStart;
    Vector3f suspLineDir;
    float suspLineLength;
    bool isInAir;
    RigidActor* tireContactActor;
    Shape* tireContactShape;
    const Material* tireSurfaceMaterial;
    uint32_t tireSurfaceType;
    Vector3f tireContactPoint;
    Vector3f tireContactNormal;
    float tireFriction;
    float suspJounce;
    float suspSpringForce;
    Vector3f tireLongitudinalDir;
    Vector3f tireLateralDir;
    float longitudinalSlip;
    float lateralSlip;
    float steerAngle;
    Pose localPose;
};
static_assert(sizeof(WheelQueryResult) == 160, "wheel query results are 160 bytes");

// A vehicle's run of wheel query records.
struct VehicleWheelQueryResult
{
    WheelQueryResult* wheelQueryResults = nullptr;
    uint32_t nbWheelQueryResults = 0;
};

// The tire force function: tire-shader data, slips, the wheel radius and the tire load
// in; forces along the tire's longitudinal and lateral directions, the torque on the
// wheel and the aligning moment out.
struct TireForceInput
{
    const void* shaderData;
    float tireFriction;
    float longitudinalSlip;
    float lateralSlip;
    float camber;
    float wheelOmega;
    float wheelRadius;
    float recipWheelRadius;
    float restTireLoad;
    float normalisedTireLoad;
    float tireLoad;
    float gravity;
    float recipGravity;
};

struct TireForceOutput
{
    float wheelTorque = 0;
    float tireLongForceMag = 0;
    float tireLatForceMag = 0;
    float tireAlignMoment = 0;
};

typedef void (*VehicleComputeTireForce)(const TireForceInput& input, TireForceOutput& output);

// [SECTION] Simulation data
class VehicleWheelsSimData
{
public:
    // Null for 0 or more than kVehicleMaxWheels wheels. Every wheel starts enabled.
    static VehicleWheelsSimData* allocate(uint32_t nbWheels);
    void free();

    uint32_t getNbWheels() const { return m_NbWheels; }
    void copy(const VehicleWheelsSimData& source, uint32_t sourceWheel, uint32_t wheel);

    void setSuspensionData(uint32_t wheel, const VehicleSuspensionData& data) { m_Suspensions[wheel] = data; }
    const VehicleSuspensionData& getSuspensionData(uint32_t wheel) const { return m_Suspensions[wheel]; }
    void setWheelData(uint32_t wheel, const VehicleWheelData& data) { m_Wheels[wheel] = data; }
    const VehicleWheelData& getWheelData(uint32_t wheel) const { return m_Wheels[wheel]; }
    void setTireData(uint32_t wheel, const VehicleTireData& data) { m_Tires[wheel] = data; }
    const VehicleTireData& getTireData(uint32_t wheel) const { return m_Tires[wheel]; }
    void setSuspTravelDirection(uint32_t wheel, const Vector3f& direction) { m_TravelDirections[wheel] = direction; }
    const Vector3f& getSuspTravelDirection(uint32_t wheel) const { return m_TravelDirections[wheel]; }
    // Offsets from the centre of mass, in the actor's frame.
    void setWheelCentreOffset(uint32_t wheel, const Vector3f& offset) { m_WheelCentres[wheel] = offset; }
    const Vector3f& getWheelCentreOffset(uint32_t wheel) const { return m_WheelCentres[wheel]; }
    void setSuspForceAppPointOffset(uint32_t wheel, const Vector3f& offset) { m_SuspForcePoints[wheel] = offset; }
    const Vector3f& getSuspForceAppPointOffset(uint32_t wheel) const { return m_SuspForcePoints[wheel]; }
    void setTireForceAppPointOffset(uint32_t wheel, const Vector3f& offset) { m_TireForcePoints[wheel] = offset; }
    const Vector3f& getTireForceAppPointOffset(uint32_t wheel) const { return m_TireForcePoints[wheel]; }
    void setSceneQueryFilterData(uint32_t wheel, const FilterData& data) { m_QueryFilters[wheel] = data; }
    const FilterData& getSceneQueryFilterData(uint32_t wheel) const { return m_QueryFilters[wheel]; }
    // kVehicleNoWheelShape: the wheel has no shape of its own on the actor.
    void setWheelShapeMapping(uint32_t wheel, int32_t shapeIndex) { m_ShapeMappings[wheel] = shapeIndex; }
    int32_t getWheelShapeMapping(uint32_t wheel) const { return m_ShapeMappings[wheel]; }
    void setTireLoadFilterData(const VehicleTireLoadFilterData& data) { m_TireLoadFilter = data; }
    const VehicleTireLoadFilterData& getTireLoadFilterData() const { return m_TireLoadFilter; }
    // Sub-steps of the wheel integration: below the forward speed threshold, then at or above it.
    void setSubStepCount(float thresholdLongitudinalSpeed, uint32_t lowForwardSpeedSubStepCount,
                         uint32_t highForwardSpeedSubStepCount);
    float getSubStepThreshold() const { return m_SubStepThreshold; }
    uint32_t getSubStepCount(float forwardSpeed) const;
    void setMinLongSlipDenominator(float value) { m_MinLongSlipDenominator = value; }
    float getMinLongSlipDenominator() const { return m_MinLongSlipDenominator; }
    void disableWheel(uint32_t wheel) { m_Enabled[wheel] = false; }
    void enableWheel(uint32_t wheel) { m_Enabled[wheel] = true; }
    bool getIsWheelDisabled(uint32_t wheel) const { return !m_Enabled[wheel]; }

private:
    friend class VehicleNoDrive;
    VehicleWheelsSimData() = default;

    uint32_t m_NbWheels = 0;
    VehicleSuspensionData m_Suspensions[kVehicleMaxWheels];
    VehicleWheelData m_Wheels[kVehicleMaxWheels];
    VehicleTireData m_Tires[kVehicleMaxWheels];
    Vector3f m_TravelDirections[kVehicleMaxWheels];
    Vector3f m_WheelCentres[kVehicleMaxWheels];
    Vector3f m_SuspForcePoints[kVehicleMaxWheels];
    Vector3f m_TireForcePoints[kVehicleMaxWheels];
    FilterData m_QueryFilters[kVehicleMaxWheels];
    int32_t m_ShapeMappings[kVehicleMaxWheels];
    bool m_Enabled[kVehicleMaxWheels];
    VehicleTireLoadFilterData m_TireLoadFilter;
    float m_SubStepThreshold = 5.0f;
    uint32_t m_LowSubSteps = 3;
    uint32_t m_HighSubSteps = 1;
    float m_MinLongSlipDenominator = 4.0f;
};

class VehicleWheelsDynData
{
public:
    void setWheelRotationSpeed(uint32_t wheel, float speed) { m_RotationSpeeds[wheel] = speed; }
    float getWheelRotationSpeed(uint32_t wheel) const { return m_RotationSpeeds[wheel]; }
    void setWheelRotationAngle(uint32_t wheel, float angle) { m_RotationAngles[wheel] = angle; }
    float getWheelRotationAngle(uint32_t wheel) const { return m_RotationAngles[wheel]; }
    void setTireForceShaderData(uint32_t wheel, const void* data) { m_TireShaderData[wheel] = data; }
    const void* getTireForceShaderData(uint32_t wheel) const { return m_TireShaderData[wheel]; }
    void setTireForceShaderFunction(VehicleComputeTireForce function) { m_TireForceFunction = function; }
    VehicleComputeTireForce getTireForceShaderFunction() const { return m_TireForceFunction; }
    void setUserData(uint32_t wheel, void* data) { m_UserData[wheel] = data; }
    void* getUserData(uint32_t wheel) const { return m_UserData[wheel]; }
    // The suspension's jounce of the last update (the damper's previous state).
    float getJounce(uint32_t wheel) const { return m_Jounces[wheel]; }
    void setToRestState(uint32_t nbWheels);

private:
    friend class VehicleNoDrive;
    friend void VehicleUpdates(float, const Vector3f&, const VehicleDrivableSurfaceToTireFrictionPairs&, uint32_t,
                               VehicleNoDrive**, VehicleWheelQueryResult*);
    float m_RotationSpeeds[kVehicleMaxWheels] = {};
    float m_RotationAngles[kVehicleMaxWheels] = {};
    float m_Jounces[kVehicleMaxWheels] = {};
    bool m_HasJounce[kVehicleMaxWheels] = {};
    const void* m_TireShaderData[kVehicleMaxWheels] = {};
    void* m_UserData[kVehicleMaxWheels] = {};
    VehicleComputeTireForce m_TireForceFunction = nullptr;
};

// [SECTION] The vehicle
class VehicleNoDrive
{
public:
    // Null for 0 or more than kVehicleMaxWheels wheels.
    static VehicleNoDrive* allocate(uint32_t nbWheels);
    // Takes a copy of the simulation data (of as many wheels as the vehicle has) and the
    // actor (whose userData is left alone).
    void setup(Physics* physics, RigidDynamic* actor, const VehicleWheelsSimData& simData);
    void setToRestState();
    void free();

    uint32_t getNbWheels() const { return mWheelsSimData.getNbWheels(); }
    RigidDynamic* getRigidDynamicActor() const { return mActor; }

    VehicleWheelsSimData mWheelsSimData;
    VehicleWheelsDynData mWheelsDynData;

    // Made by allocate, ended by free.
    VehicleNoDrive() = default;
    ~VehicleNoDrive() = default;

private:
    friend void VehicleSuspensionRaycasts(BatchQuery*, uint32_t, VehicleNoDrive**, uint32_t, RaycastQueryResult*);
    friend void VehicleUpdates(float, const Vector3f&, const VehicleDrivableSurfaceToTireFrictionPairs&, uint32_t,
                               VehicleNoDrive**, VehicleWheelQueryResult*);
    RigidDynamic* mActor = nullptr;
    // The results of the last suspension raycasts: one per wheel, null for none cast.
    const RaycastQueryResult* mRaycastResults = nullptr;
    bool mRaycastsDone = false;
};

// [SECTION] Surfaces
// Drivable surface types and the friction of each tire type on each.
struct VehicleDrivableSurfaceType
{
    uint32_t type = 0;
};

class VehicleDrivableSurfaceToTireFrictionPairs
{
public:
    // Null for no tire or surface types.
    static VehicleDrivableSurfaceToTireFrictionPairs* allocate(uint32_t maxNbTireTypes, uint32_t maxNbSurfaceTypes);
    // Materials (may be null entries) map to the surface types; friction 1 everywhere.
    void setup(uint32_t nbTireTypes, uint32_t nbSurfaceTypes, const Material** drivableMaterials,
               const VehicleDrivableSurfaceType* drivableSurfaceTypes);
    void setTypePairFriction(uint32_t surfaceType, uint32_t tireType, float value);
    float getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const;
    // The surface type of a material; 0 for one not in the table.
    uint32_t getSurfaceType(const Material* material) const;
    uint32_t getNbSurfaceTypes() const { return m_NbSurfaceTypes; }
    uint32_t getNbTireTypes() const { return m_NbTireTypes; }
    void release();

    // Made by allocate, ended by release.
    VehicleDrivableSurfaceToTireFrictionPairs() = default;

private:
    uint32_t m_MaxTireTypes = 0, m_MaxSurfaceTypes = 0;
    uint32_t m_NbTireTypes = 0, m_NbSurfaceTypes = 0;
    float* m_Friction = nullptr;                  // surface-major
    const Material** m_Materials = nullptr;       // m_MaxSurfaceTypes entries
    uint32_t* m_SurfaceTypes = nullptr;
};

// [SECTION] The vehicle SDK
bool InitVehicleSDK(Physics& physics);
void CloseVehicleSDK();
bool IsVehicleSDKInitialised();

// Sprung masses that put the weight of totalMass, centred at centreOfMass, on wheels at the
// given offsets (gravityDirection: 0 x, 1 y, 2 z): they sum to the total and balance about
// the centre. With more wheels than the balance needs, the smallest such masses; wheels
// that cannot balance it (all on one side) get negative ones.
void VehicleComputeSprungMasses(uint32_t nbSprungMasses, const Vector3f* sprungMassCoordinates,
                                const Vector3f& centreOfMass, float totalMass, uint32_t gravityDirection,
                                float* sprungMasses);

// Queues one ray per enabled wheel (vehicles' wheels in blocks of kVehicleWheelBlock) and
// executes the batch. An error, and no rays for the vehicles beyond, when the results run
// out.
void VehicleSuspensionRaycasts(BatchQuery* batchQuery, uint32_t nbVehicles, VehicleNoDrive** vehicles,
                               uint32_t nbSceneQueryResults, RaycastQueryResult* sceneQueryResults);

// Suspension, tire and wheel integration for dt; forces go to each vehicle's actor. The
// results (per vehicle, may be null) get every wheel's query record.
void VehicleUpdates(float dt, const Vector3f& gravity, const VehicleDrivableSurfaceToTireFrictionPairs& frictionPairs,
                    uint32_t nbVehicles, VehicleNoDrive** vehicles, VehicleWheelQueryResult* results);
}  // namespace physicskit
