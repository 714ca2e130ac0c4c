#pragma once
// [SECTION] The physics kit's vehicles: no-drive vehicles of up to 20 wheels on a dynamic
// actor. Our own code; Bullet only answers the suspension raycasts (through the scene's
// queries and a pre-filter shader on each wheel's and shape's query filter data).
//
// A wheel has suspension, wheel and tire data, a suspension travel direction (actor frame),
// a centre offset and force application points (relative to the actor's centre of mass),
// scene-query filter data, user data and tire-force shader data. Each update:
//   VehicleSuspensionRaycasts: one ray per enabled wheel from its centre at full compression
//     along the travel direction, over compression + droop + radius;
//   VehicleUpdates: per wheel the spring (zero at full droop, so a body of mass m resting on
//     n equal springs of strength k compresses them by m·g/(n·k)) and damper push the body
//     along the contact, the tire-force function turns the slips and the load into
//     longitudinal and lateral forces at the tire force point and a torque on the wheel, and
//     the wheel's rotation follows (sub-stepped below the threshold speed); the wheel query
//     results record contact, jounce, slips and the wheel's local pose.
// Allocation through the foundation's allocator; main thread.

#include <stdint.h>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace physicskit
{
enum : uint32_t { kVehicleMaxWheels = 20 };

struct VehicleSuspensionData
{
    float springStrength = 0.0f;
    float springDamperRate = 0.0f;
    float maxCompression = 0.0f;
    float maxDroop = 0.0f;
    float sprungMass = 0.0f;
    float camberAtRest = 0.0f;
    float camberAtMaxCompression = 0.0f;
    float camberAtMaxDroop = 0.0f;
};

struct VehicleWheelData
{
    float radius = 0.0f;
    float width = 0.0f;
    float mass = 20.0f;
    float moi = 1.0f;  // moment of inertia
    float dampingRate = 0.25f;
    float maxBrakeTorque = 1500.0f;
    float maxHandBrakeTorque = 0.0f;
    float maxSteer = 0.0f;
    float toeAngle = 0.0f;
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

struct VehicleTireLoadFilterData
{
    float minNormalisedLoad = 0.0f;
    float minFilteredNormalisedLoad = 0.2308f;
    float maxNormalisedLoad = 3.0f;
    float maxFilteredNormalisedLoad = 3.0f;
};

// One per wheel, written by VehicleUpdates (and cleared by the caller when a contact goes).
struct WheelQueryResult
{
    bool isInAir = true;
    RigidActor* tireContactActor = nullptr;
    Shape* tireContactShape = nullptr;
    uint32_t tireSurfaceType = 0xFFFFFFFFu;
    Pose localPose = Pose::Identity();
    Vector3f tireContactPoint = Vector3f(0, 0, 0);
    Vector3f tireContactNormal = Vector3f(0, 0, 0);
    float suspJounce = 0.0f;
    float suspSpringForce = 0.0f;
    float longitudinalSlip = 0.0f;
    float lateralSlip = 0.0f;
};

// The per-vehicle result records handed to VehicleUpdates.
struct VehicleWheelQueryResult
{
    WheelQueryResult* wheelQueryResults = nullptr;
    uint32_t nbWheelQueryResults = 0;
};

// Outputs: torque on the wheel, longitudinal and lateral force magnitudes, aligning moment.
typedef void (*VehicleComputeTireForce)(const void* shaderData, float tireFriction, float longSlip, float latSlip,
                                        float wheelRadius, float tireLoad, float& wheelTorque, float& tireLongForceMag,
                                        float& tireLatForceMag, float& tireAlignMoment);

class VehicleWheelsSimData
{
public:
    uint32_t getNbWheels() const { return m_NbWheels; }
    void setSuspensionData(uint32_t wheel, const VehicleSuspensionData& data) { m_Wheels[wheel].suspension = data; }
    const VehicleSuspensionData& getSuspensionData(uint32_t wheel) const { return m_Wheels[wheel].suspension; }
    void setWheelData(uint32_t wheel, const VehicleWheelData& data) { m_Wheels[wheel].wheel = data; }
    const VehicleWheelData& getWheelData(uint32_t wheel) const { return m_Wheels[wheel].wheel; }
    void setTireData(uint32_t wheel, const VehicleTireData& data) { m_Wheels[wheel].tire = data; }
    const VehicleTireData& getTireData(uint32_t wheel) const { return m_Wheels[wheel].tire; }
    void setSuspTravelDirection(uint32_t wheel, const Vector3f& dir) { m_Wheels[wheel].travelDirection = dir; }
    const Vector3f& getSuspTravelDirection(uint32_t wheel) const { return m_Wheels[wheel].travelDirection; }
    void setWheelCentreOffset(uint32_t wheel, const Vector3f& offset) { m_Wheels[wheel].centreOffset = offset; }
    const Vector3f& getWheelCentreOffset(uint32_t wheel) const { return m_Wheels[wheel].centreOffset; }
    void setSuspForceAppPointOffset(uint32_t wheel, const Vector3f& offset) { m_Wheels[wheel].suspForcePoint = offset; }
    const Vector3f& getSuspForceAppPointOffset(uint32_t wheel) const { return m_Wheels[wheel].suspForcePoint; }
    void setTireForceAppPointOffset(uint32_t wheel, const Vector3f& offset) { m_Wheels[wheel].tireForcePoint = offset; }
    const Vector3f& getTireForceAppPointOffset(uint32_t wheel) const { return m_Wheels[wheel].tireForcePoint; }
    void setSceneQueryFilterData(uint32_t wheel, const FilterData& data) { m_Wheels[wheel].queryFilter = data; }
    const FilterData& getSceneQueryFilterData(uint32_t wheel) const { return m_Wheels[wheel].queryFilter; }
    // 255 (or any value): no wheel shape; kept.
    void setWheelShapeMapping(uint32_t wheel, int32_t shape) { m_Wheels[wheel].shapeMapping = shape; }
    int32_t getWheelShapeMapping(uint32_t wheel) const { return m_Wheels[wheel].shapeMapping; }
    void enableWheel(uint32_t wheel) { m_Wheels[wheel].disabled = false; }
    void disableWheel(uint32_t wheel) { m_Wheels[wheel].disabled = true; }
    bool getIsWheelDisabled(uint32_t wheel) const { return m_Wheels[wheel].disabled; }
    void setMinLongSlipDenominator(float value) { m_MinLongSlipDenominator = value; }
    float getMinLongSlipDenominator() const { return m_MinLongSlipDenominator; }
    void setTireLoadFilterData(const VehicleTireLoadFilterData& data) { m_TireLoadFilter = data; }
    const VehicleTireLoadFilterData& getTireLoadFilterData() const { return m_TireLoadFilter; }
    void setSubStepCount(float thresholdLongitudinalSpeed, uint32_t lowForwardSpeedSubStepCount,
                         uint32_t highForwardSpeedSubStepCount)
    {
        m_SubStepThreshold = thresholdLongitudinalSpeed;
        m_SubStepsBelow = lowForwardSpeedSubStepCount;
        m_SubStepsAbove = highForwardSpeedSubStepCount;
    }
    uint32_t getSubStepCount(float longitudinalSpeed) const
    {
        return longitudinalSpeed < m_SubStepThreshold ? m_SubStepsBelow : m_SubStepsAbove;
    }
    // Wheel srcWheel of src into wheel dstWheel of this.
    void copy(const VehicleWheelsSimData& src, uint32_t srcWheel, uint32_t dstWheel) { m_Wheels[dstWheel] = src.m_Wheels[srcWheel]; }

private:
    friend class VehicleNoDrive;
    struct Wheel
    {
        VehicleSuspensionData suspension;
        VehicleWheelData wheel;
        VehicleTireData tire;
        Vector3f travelDirection = Vector3f(0, -1, 0);
        Vector3f centreOffset = Vector3f(0, 0, 0);
        Vector3f suspForcePoint = Vector3f(0, 0, 0);
        Vector3f tireForcePoint = Vector3f(0, 0, 0);
        FilterData queryFilter;
        int32_t shapeMapping = -1;
        bool disabled = false;
    };
    uint32_t m_NbWheels = 0;
    Wheel m_Wheels[kVehicleMaxWheels];
    float m_MinLongSlipDenominator = 4.0f;
    VehicleTireLoadFilterData m_TireLoadFilter;
    float m_SubStepThreshold = 5.0f;
    uint32_t m_SubStepsBelow = 3;
    uint32_t m_SubStepsAbove = 1;
};

class VehicleWheelsDynData
{
public:
    void setWheelRotationSpeed(uint32_t wheel, float speed) { m_Wheels[wheel].rotationSpeed = speed; }
    float getWheelRotationSpeed(uint32_t wheel) const { return m_Wheels[wheel].rotationSpeed; }
    void setWheelRotationAngle(uint32_t wheel, float angle) { m_Wheels[wheel].rotationAngle = angle; }
    float getWheelRotationAngle(uint32_t wheel) const { return m_Wheels[wheel].rotationAngle; }
    void setUserData(uint32_t wheel, void* data) { m_Wheels[wheel].userData = data; }
    void* getUserData(uint32_t wheel) const { return m_Wheels[wheel].userData; }
    void setTireForceShaderData(uint32_t wheel, const void* data) { m_Wheels[wheel].shaderData = data; }
    const void* getTireForceShaderData(uint32_t wheel) const { return m_Wheels[wheel].shaderData; }
    void setTireForceShaderFunction(VehicleComputeTireForce function) { m_TireForce = function; }
    VehicleComputeTireForce getTireForceShaderFunction() const { return m_TireForce; }

private:
    friend class VehicleNoDrive;
    struct Wheel
    {
        float rotationSpeed = 0.0f;
        float rotationAngle = 0.0f;
        float jounce = 0.0f;          // last update's, for the damper
        bool hadContact = false;
        void* userData = nullptr;
        const void* shaderData = nullptr;
        // The last raycast: hit or not, and where.
        bool hit = false;
        float hitDistance = 0.0f;
        Vector3f hitPoint = Vector3f(0, 0, 0);
        Vector3f hitNormal = Vector3f(0, 0, 0);
        RigidActor* hitActor = nullptr;
        Shape* hitShape = nullptr;
    };
    Wheel m_Wheels[kVehicleMaxWheels];
    VehicleComputeTireForce m_TireForce = nullptr;
};

class VehicleNoDrive
{
public:
    // Null beyond kVehicleMaxWheels wheels or when memory runs out; free() releases it.
    static VehicleNoDrive* allocate(uint32_t nbWheels);
    void free();
    // The actor is the body the forces go to; simData is copied.
    void setup(Physics* physics, RigidDynamic* actor, const VehicleWheelsSimData& simData);
    // Wheels still, no contact remembered.
    void setToRestState();
    RigidDynamic* getRigidDynamicActor() const { return m_Actor; }
    uint32_t getNbWheels() const { return mWheelsSimData.getNbWheels(); }

    VehicleWheelsSimData mWheelsSimData;
    VehicleWheelsDynData mWheelsDynData;

    // The steps of VehicleSuspensionRaycasts and VehicleUpdates for this vehicle: its rays
    // into results[first..] (none at or past count).
    void Raycast(class BatchQuery* batchQuery, struct RaycastQueryResult* results, uint32_t first, uint32_t count);
    void Update(float dt, const Vector3f& gravity, WheelQueryResult* results, uint32_t resultCount);

private:
    RigidDynamic* m_Actor = nullptr;
};

// [SECTION] Batched suspension raycasts
// Pre-filter of a batch: the query's and the shape's filter data; kQueryHitNone skips the
// shape, kQueryHitBlock makes it a blocking hit.
typedef QueryHitType (*BatchQueryPreFilterShader)(FilterData queryFilterData, FilterData objectFilterData,
                                                   const void* constantBlock, uint32_t constantBlockSize, uint16_t& hitFlags);

struct RaycastQueryResult
{
    RaycastHit block;
    bool hasBlock = false;
};

struct BatchQueryDesc
{
    RaycastQueryResult* raycastResults = nullptr;
    uint32_t maxRaycasts = 0;
    BatchQueryPreFilterShader preFilterShader = nullptr;
};

class BatchQuery
{
public:
    virtual const BatchQueryDesc& getDesc() const = 0;
    virtual Scene& getScene() const = 0;
    // Counts the raycasts a batch ran; false past maxRaycasts.
    virtual bool raycast(const Vector3f& origin, const Vector3f& unitDir, float distance, const FilterData& filter,
                         RaycastQueryResult& result) = 0;
    virtual void release() = 0;

protected:
    virtual ~BatchQuery() {}
};

BatchQuery* CreateBatchQuery(Scene& scene, const BatchQueryDesc& desc);

// One ray per enabled wheel of every vehicle, in order, into results (at most
// nbSceneQueryResults; the wheels past it are in the air).
void VehicleSuspensionRaycasts(BatchQuery* batchQuery, uint32_t nbVehicles, VehicleNoDrive** vehicles,
                               uint32_t nbSceneQueryResults, RaycastQueryResult* results);

// [SECTION] Friction and the update
class VehicleDrivableSurfaceToTireFrictionPairs
{
public:
    static VehicleDrivableSurfaceToTireFrictionPairs* allocate(uint32_t nbTireTypes, uint32_t nbSurfaceTypes);
    void setup(uint32_t nbTireTypes, uint32_t nbSurfaceTypes, const Material** drivableSurfaceMaterials,
               const uint32_t* drivableSurfaceTypes);
    // 1 for every pair not set.
    float getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const;
    void release();

private:
    uint32_t m_NbTireTypes = 0;
    uint32_t m_NbSurfaceTypes = 0;
};

void VehicleUpdates(float dt, const Vector3f& gravity, const VehicleDrivableSurfaceToTireFrictionPairs& friction,
                    uint32_t nbVehicles, VehicleNoDrive** vehicles, VehicleWheelQueryResult* results);

// Masses for the wheels so that they hold the total mass level: their sum is the total and
// their moment about the centre of mass is zero, the smallest such set (it may hold
// negative masses when the centre lies outside the wheels). gravityDirection: 0 X, 1 Y, 2 Z.
void VehicleComputeSprungMasses(uint32_t nbSprungMasses, const Vector3f* sprungMassCoordinates,
                                const Vector3f& centreOfMass, float totalMass, uint32_t gravityDirection,
                                float* sprungMasses);

bool InitVehicleSDK(Physics& physics);
void CloseVehicleSDK();
bool IsVehicleSDKInitialised();
}  // namespace physicskit
