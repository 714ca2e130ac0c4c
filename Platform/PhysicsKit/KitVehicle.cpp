// The kit's no-drive vehicles: batched suspension raycasts, suspension and tire forces,
// wheel rotation and the sprung masses.

#include "Platform/PhysicsKit/PhysicsKitVehicle.h"

#include <math.h>

#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
    bool s_VehicleSDKInitialised = false;
    const float kVehicleSmallSpeed = 1e-3f;

    float VehicleLength(const Vector3f& v) { return sqrtf(SqrMagnitude(v)); }
    Vector3f VehicleNormalized(const Vector3f& v, const Vector3f& fallback)
    {
        // Vectors too short to have a usable direction give the fallback, which avoids a division
        // by nearly zero.
        const float length = VehicleLength(v);
        return length > 1e-6f ? v / length : fallback;
    }

    // The scene's pre-filter callback over a batch's pre-filter shader.
    class BatchPreFilter final : public QueryFilterCallback
    {
    public:
        explicit BatchPreFilter(BatchQueryPreFilterShader shader) : m_Shader(shader) {}
        QueryHitType preFilter(const FilterData& filterData, const Shape* shape, const RigidActor*, uint16_t& queryFlags) override
        {
            // Without a shader or a shape there is nothing to decide with, so the hit is accepted
            // as blocking.
            if (m_Shader == nullptr || shape == nullptr)
                return kQueryHitBlock;
            return m_Shader(filterData, shape->getQueryFilterData(), nullptr, 0, queryFlags);
        }
        QueryHitType postFilter(const FilterData&, const QueryHit&) override { return kQueryHitBlock; }

    private:
        BatchQueryPreFilterShader m_Shader;
    };

    class BatchQueryImpl final : public BatchQuery
    {
    public:
        BatchQueryImpl(Scene& scene, const BatchQueryDesc& desc) : m_Scene(scene), m_Desc(desc) {}
        const BatchQueryDesc& getDesc() const override { return m_Desc; }
        Scene& getScene() const override { return m_Scene; }
        bool raycast(const Vector3f& origin, const Vector3f& unitDir, float distance, const FilterData& filter,
                     RaycastQueryResult& result) override
        {
            // The return value is true for a miss as well; whether something was hit is told by
            // hasBlock alone. It is cleared first so that a reused result cannot show an earlier
            // hit.
            result.hasBlock = false;
            BatchPreFilter callback(m_Desc.preFilterShader);
            HitBuffer<RaycastHit> hits;
            const QueryFilterData data(filter, kQueryStatic | kQueryDynamic | kQueryPrefilter);
            m_Scene.raycast(origin, unitDir, distance, hits, kHitDefault, data, &callback);
            if (hits.hasBlock)
            {
                result.block = hits.block;
                result.hasBlock = true;
            }
            return true;
        }
        void release() override { KitDelete(this); }

    private:
        Scene& m_Scene;
        BatchQueryDesc m_Desc;
    };

    // The small-norm solution of a system of at most three rows over n unknowns:
    // x = Aᵀ (A Aᵀ)⁻¹ b; false when A Aᵀ is singular.
    bool VehicleLeastNorm(uint32_t rows, uint32_t n, const float (*a)[kVehicleMaxWheels], const float* b, float* x)
    {
        // Each row holds A Aᵀ followed by the right-hand side, which limits the system to three
        // rows. Sums are kept in double because squared offsets of very different size are added
        // and then cancelled in the elimination.
        double m[3][4] = {};
        for (uint32_t r = 0; r < rows; ++r)
        {
            for (uint32_t c = 0; c < rows; ++c)
                for (uint32_t i = 0; i < n; ++i)
                    m[r][c] += (double)a[r][i] * a[c][i];
            m[r][rows] = b[r];
        }
        // Gauss-Jordan with partial pivoting.
        for (uint32_t col = 0; col < rows; ++col)
        {
            uint32_t pivot = col;
            for (uint32_t r = col + 1; r < rows; ++r)
                if (fabs(m[r][col]) > fabs(m[pivot][col]))
                    pivot = r;
            // A vanishing pivot means that the rows depend on each other. x has not been written
            // at that point, so the caller can try a smaller system with the same output array.
            if (fabs(m[pivot][col]) < 1e-9)
                return false;
            for (uint32_t c = 0; c <= rows; ++c)
            {
                const double t = m[col][c];
                m[col][c] = m[pivot][c];
                m[pivot][c] = t;
            }
            for (uint32_t r = 0; r < rows; ++r)
                if (r != col)
                {
                    const double f = m[r][col] / m[col][col];
                    for (uint32_t c = col; c <= rows; ++c)
                        m[r][c] -= f * m[col][c];
                }
        }
        // The elimination leaves a diagonal matrix that is not scaled to one, hence the division
        // by m[r][r]. Multiplying by Aᵀ then turns the row solution into one value per unknown.
        for (uint32_t i = 0; i < n; ++i)
        {
            double sum = 0.0;
            for (uint32_t r = 0; r < rows; ++r)
                sum += (double)a[r][i] * (m[r][rows] / m[r][r]);
            x[i] = (float)sum;
        }
        return true;
    }
}  // namespace

// [SECTION] Vehicles
VehicleNoDrive* VehicleNoDrive::allocate(uint32_t nbWheels)
{
    // The wheel data sits in arrays of kVehicleMaxWheels entries, so a larger count would make the
    // wheel loops run past their end.
    if (nbWheels == 0 || nbWheels > kVehicleMaxWheels)
    {
        KIT_REPORT(kErrorInvalidParameter, "VehicleNoDrive::allocate: %u wheels, 1 to %u allowed", nbWheels, kVehicleMaxWheels);
        return nullptr;
    }
    VehicleNoDrive* vehicle = KitNew<VehicleNoDrive>();
    if (vehicle != nullptr)
        vehicle->mWheelsSimData.m_NbWheels = nbWheels;
    return vehicle;
}

// Counterpart of allocate, which creates the object with KitNew; the pointer must not be used
// afterwards.
void VehicleNoDrive::free() { KitDelete(this); }

void VehicleNoDrive::setup(Physics*, RigidDynamic* actor, const VehicleWheelsSimData& simData)
{
    // The count given to allocate wins over the one in simData, so it is saved across the
    // assignment. The wheels' running state is left alone here; setToRestState clears it.
    const uint32_t wheels = mWheelsSimData.m_NbWheels;
    mWheelsSimData = simData;
    mWheelsSimData.m_NbWheels = wheels;
    m_Actor = actor;
}

void VehicleNoDrive::setToRestState()
{
    // The loop covers the whole array, not just the wheels in use. With hit cleared, each wheel
    // counts as in the air until the next raycast finds ground.
    for (uint32_t i = 0; i < kVehicleMaxWheels; ++i)
    {
        VehicleWheelsDynData::Wheel& wheel = mWheelsDynData.m_Wheels[i];
        wheel.rotationSpeed = 0.0f;
        wheel.rotationAngle = 0.0f;
        wheel.jounce = 0.0f;
        wheel.hadContact = false;
        wheel.hit = false;
    }
}

void VehicleNoDrive::Update(float dt, const Vector3f& gravity, WheelQueryResult* results, uint32_t resultCount)
{
    // The negated comparison also stops a NaN step. dt is a divisor for the suspension speed
    // below, so zero must not get through.
    if (m_Actor == nullptr || !(dt > 0.0f))
        return;
    (void)gravity;
    // Pose and velocities are read once, so every wheel works from the same state and forces added
    // for one wheel do not alter the slip of the next.
    const Pose pose = m_Actor->getGlobalPose();
    const Vector3f centreOfMass = m_Actor->getCMassLocalPose().p;
    const Vector3f comWorld = pose.TransformPoint(centreOfMass);
    const Vector3f velocity = m_Actor->getLinearVelocity();
    const Vector3f spin = m_Actor->getAngularVelocity();
    const Vector3f forward = pose.Rotate(Vector3f(0, 0, 1));
    for (uint32_t i = 0; i < mWheelsSimData.m_NbWheels; ++i)
    {
        const VehicleWheelsSimData::Wheel& sim = mWheelsSimData.m_Wheels[i];
        VehicleWheelsDynData::Wheel& dyn = mWheelsDynData.m_Wheels[i];
        WheelQueryResult* result = i < resultCount ? &results[i] : nullptr;
        if (sim.disabled)
        {
            if (result != nullptr)
            {
                result->isInAir = true;
                result->tireContactActor = nullptr;
                result->tireContactShape = nullptr;
            }
            continue;
        }
        const VehicleSuspensionData& suspension = sim.suspension;
        const float radius = sim.wheel.radius;
        // The ray starts at full compression, so hitDistance - radius is how far the wheel centre
        // has travelled down from there. It relies on the hit stored by Raycast, which must run
        // first; without a new raycast the old hit is used again.
        const bool inAir = !dyn.hit || dyn.hitDistance - radius > suspension.maxCompression + suspension.maxDroop;
        float jounce = -suspension.maxDroop;
        if (!inAir)
        {
            // Jounce is zero at the rest position, positive when compressed and negative in droop.
            // With compression 0.1, droop 0.2, radius 0.3 and a hit at 0.45, the centre has
            // travelled 0.15, so jounce is -0.05 and the spring compression below is 0.15.
            jounce = suspension.maxCompression - (dyn.hitDistance - radius);
            jounce = jounce < -suspension.maxDroop ? -suspension.maxDroop
                     : jounce > suspension.maxCompression ? suspension.maxCompression
                                                          : jounce;
        }
        // The spring is free at full droop.
        const float compression = jounce + suspension.maxDroop;
        // A wheel that has just landed has no earlier ground position to compare with. Taking the
        // speed as zero for that step avoids a damper kick from the jump out of full droop.
        const float jounceSpeed = dyn.hadContact && !inAir ? (jounce - dyn.jounce) / dt : 0.0f;
        float springForce = inAir ? 0.0f : suspension.springStrength * compression + suspension.springDamperRate * jounceSpeed;
        // A fast rebound can make the damper term outweigh the spring. The clamp lets the
        // suspension push the body away from the ground but never pull it down.
        springForce = springForce > 0.0f ? springForce : 0.0f;
        const Vector3f direction = VehicleNormalized(pose.Rotate(sim.travelDirection), Vector3f(0, -1, 0));
        // The force acts against the travel direction, that is, upwards for a wheel that travels
        // down. It is rotated into the actor's frame because the helper takes local values, and
        // the force point is an offset from the centre of mass.
        if (springForce > 0.0f)
            RigidBodyExt::addLocalForceAtLocalPos(*m_Actor, pose.RotateInverse(direction * -springForce),
                                                  centreOfMass + sim.suspForcePoint, kForce, true);

        float omega = dyn.rotationSpeed;
        // Stands in for a missing moment of inertia, since the wheel's acceleration is divided by
        // it.
        const float moi = sim.wheel.moi > 0.0f ? sim.wheel.moi : 1.0f;
        float longitudinalSlip = 0.0f, lateralSlip = 0.0f;
        if (!inAir)
        {
            const Vector3f normal = VehicleNormalized(dyn.hitNormal, direction * -1.0f);
            // The body's forward axis is flattened into the contact plane, so tire forces follow a
            // slope instead of pushing into it. On level ground with the normal along +Y, along is
            // +Z and across comes out as +X.
            const Vector3f along = VehicleNormalized(forward - normal * Dot(forward, normal), Vector3f(0, 0, 1));
            const Vector3f across = VehicleNormalized(Cross(normal, along), Vector3f(1, 0, 0));
            // The speed of the body at the contact point: its linear velocity plus the part caused
            // by its rotation about the centre of mass.
            const Vector3f pointVelocity = velocity + Cross(spin, dyn.hitPoint - comWorld);
            const float vLong = Dot(pointVelocity, along);
            const float vLat = Dot(pointVelocity, across);
            // The minimum keeps the longitudinal slip from growing without bound as the vehicle
            // comes to a stop.
            const float denominator = fmaxf(fabsf(vLong), mWheelsSimData.m_MinLongSlipDenominator);
            // The small added speed calms the angle near standstill: a sideways creep of 0.0001
            // gives about 0.1 radian instead of a quarter turn.
            lateralSlip = atan2f(vLat, fabsf(vLong) + kVehicleSmallSpeed);
            // The tire torque depends on the wheel speed it changes, so the wheel is integrated in
            // shorter steps. The body's velocity and the lateral slip stay fixed meanwhile, and
            // only omega and the longitudinal slip move on.
            const uint32_t steps = std::max(1u, mWheelsSimData.getSubStepCount(fabsf(vLong)));
            const float h = dt / (float)steps;
            float longForce = 0.0f, latForce = 0.0f;
            for (uint32_t s = 0; s < steps; ++s)
            {
                // With omega 40, radius 0.3 and a ground speed of 10, the rim runs at 12 and the
                // slip is (12 - 10) / 10 = 0.2. Positive slip means that the wheel turns faster
                // than it rolls.
                longitudinalSlip = (omega * radius - vLong) / denominator;
                float torque = 0.0f, fLong = 0.0f, fLat = 0.0f, align = 0.0f;
                if (mWheelsDynData.m_TireForce != nullptr)
                    mWheelsDynData.m_TireForce(dyn.shaderData, 1.0f, longitudinalSlip, lateralSlip, radius, springForce, torque,
                                               fLong, fLat, align);
                omega += (torque - sim.wheel.dampingRate * omega) / moi * h;
                // The body receives one force for the whole dt, so the substep forces are
                // averaged, not summed: four substeps of 100 give 100.
                longForce += fLong / (float)steps;
                latForce += fLat / (float)steps;
            }
            const Vector3f tireForce = along * longForce + across * latForce;
            RigidBodyExt::addLocalForceAtLocalPos(*m_Actor, pose.RotateInverse(tireForce), centreOfMass + sim.tireForcePoint,
                                                  kForce, true);
        }
        else
            omega -= sim.wheel.dampingRate * omega / moi * dt;
        dyn.rotationSpeed = omega;
        dyn.rotationAngle += omega * dt;
        // Kept for the next update, where the two jounce values give the damper speed. hadContact
        // says whether this one was measured on the ground.
        dyn.jounce = jounce;
        dyn.hadContact = !inAir;
        if (result != nullptr)
        {
            result->isInAir = inAir;
            result->tireContactActor = inAir ? nullptr : dyn.hitActor;
            result->tireContactShape = inAir ? nullptr : dyn.hitShape;
            result->tireSurfaceType = inAir ? 0xFFFFFFFFu : 0u;
            result->tireContactPoint = inAir ? Vector3f(0, 0, 0) : dyn.hitPoint;
            result->tireContactNormal = inAir ? Vector3f(0, 0, 0) : dyn.hitNormal;
            result->suspJounce = jounce;
            result->suspSpringForce = springForce;
            result->longitudinalSlip = longitudinalSlip;
            result->lateralSlip = lateralSlip;
            const float half = dyn.rotationAngle * 0.5f;
            // The wheel is drawn up by its jounce against the travel direction, in the actor's
            // frame. The quaternion is a turn of rotationAngle about the X axis, which is why it
            // uses half the angle.
            result->localPose = Pose(centreOfMass + sim.centreOffset - sim.travelDirection * jounce,
                                     Quaternionf(sinf(half), 0.0f, 0.0f, cosf(half)));
        }
    }
}

// [SECTION] Raycasts and the update
BatchQuery* CreateBatchQuery(Scene& scene, const BatchQueryDesc& desc) { return KitNew<BatchQueryImpl>(scene, desc); }

void VehicleNoDrive::Raycast(BatchQuery* batchQuery, RaycastQueryResult* results, uint32_t first, uint32_t count)
{
    const Pose pose = m_Actor != nullptr ? m_Actor->getGlobalPose() : Pose::Identity();
    const Vector3f centreOfMass = m_Actor != nullptr ? m_Actor->getCMassLocalPose().p : Vector3f(0, 0, 0);
    for (uint32_t i = 0; i < mWheelsSimData.m_NbWheels; ++i)
    {
        const VehicleWheelsSimData::Wheel& sim = mWheelsSimData.m_Wheels[i];
        VehicleWheelsDynData::Wheel& dyn = mWheelsDynData.m_Wheels[i];
        const uint32_t slot = first + i;
        // Cleared before the checks below, so a disabled wheel, a missing query or a slot past the
        // end leaves the wheel in the air instead of standing on an old hit.
        dyn.hit = false;
        if (sim.disabled || m_Actor == nullptr || batchQuery == nullptr || slot >= count)
            continue;
        const Vector3f direction = VehicleNormalized(pose.Rotate(sim.travelDirection), Vector3f(0, -1, 0));
        // Starting at the fully compressed wheel centre and reaching one radius beyond full droop,
        // the ray covers each position in which the tire can touch ground. Update's jounce formula
        // depends on this start point.
        const Vector3f start = pose.TransformPoint(centreOfMass + sim.centreOffset) - direction * sim.suspension.maxCompression;
        const float length = sim.suspension.maxCompression + sim.suspension.maxDroop + sim.wheel.radius;
        RaycastQueryResult& result = results[slot];
        batchQuery->raycast(start, direction, length, sim.queryFilter, result);
        if (!result.hasBlock)
            continue;
        // The hit is copied into the wheel's own state, so Update does not need the caller's
        // result array.
        dyn.hit = true;
        dyn.hitDistance = result.block.distance;
        dyn.hitPoint = result.block.position;
        dyn.hitNormal = result.block.normal;
        dyn.hitActor = result.block.actor;
        dyn.hitShape = result.block.shape;
    }
}

void VehicleSuspensionRaycasts(BatchQuery* batchQuery, uint32_t nbVehicles, VehicleNoDrive** vehicles,
                               uint32_t nbSceneQueryResults, RaycastQueryResult* results)
{
    uint32_t next = 0;
    for (uint32_t v = 0; v < nbVehicles; ++v)
        if (VehicleNoDrive* vehicle = vehicles[v])
        {
            // Vehicles share one result array, and the caller must size it for the rounded counts.
            // Six wheels take (6 + 3) & ~3 = 8 slots, so the next vehicle starts at 8; a null
            // vehicle takes none.
            vehicle->Raycast(batchQuery, results, next, nbSceneQueryResults);
            // Each vehicle takes its wheels in blocks of four.
            next += (vehicle->getNbWheels() + 3) & ~3u;
        }
}

void VehicleUpdates(float dt, const Vector3f& gravity, const VehicleDrivableSurfaceToTireFrictionPairs&, uint32_t nbVehicles,
                    VehicleNoDrive** vehicles, VehicleWheelQueryResult* results)
{
    // Here results are matched by the vehicle's position in the array, so a null vehicle does keep
    // its entry, unlike in the raycasts.
    for (uint32_t v = 0; v < nbVehicles; ++v)
        if (vehicles[v] != nullptr)
            vehicles[v]->Update(dt, gravity, results != nullptr ? results[v].wheelQueryResults : nullptr,
                                results != nullptr ? results[v].nbWheelQueryResults : 0);
}

// [SECTION] Friction table
VehicleDrivableSurfaceToTireFrictionPairs* VehicleDrivableSurfaceToTireFrictionPairs::allocate(uint32_t nbTireTypes,
                                                                                              uint32_t nbSurfaceTypes)
{
    VehicleDrivableSurfaceToTireFrictionPairs* pairs = KitNew<VehicleDrivableSurfaceToTireFrictionPairs>();
    if (pairs != nullptr)
    {
        pairs->m_NbTireTypes = nbTireTypes;
        pairs->m_NbSurfaceTypes = nbSurfaceTypes;
    }
    return pairs;
}

void VehicleDrivableSurfaceToTireFrictionPairs::setup(uint32_t nbTireTypes, uint32_t nbSurfaceTypes, const Material**,
                                                     const uint32_t*)
{
    m_NbTireTypes = nbTireTypes;
    m_NbSurfaceTypes = nbSurfaceTypes;
}

float VehicleDrivableSurfaceToTireFrictionPairs::getTypePairFriction(uint32_t, uint32_t) const { return 1.0f; }

void VehicleDrivableSurfaceToTireFrictionPairs::release() { KitDelete(this); }

// [SECTION] Sprung masses
void VehicleComputeSprungMasses(uint32_t nbSprungMasses, const Vector3f* coordinates, const Vector3f& centreOfMass,
                                float totalMass, uint32_t gravityDirection, float* sprungMasses)
{
    // Masses beyond kVehicleMaxWheels are not written, and with no wheels the output stays
    // untouched.
    const uint32_t n = nbSprungMasses < kVehicleMaxWheels ? nbSprungMasses : kVehicleMaxWheels;
    if (n == 0)
        return;
    // The two axes across gravity.
    const uint32_t u = gravityDirection == 0 ? 1 : 0;
    const uint32_t w = gravityDirection == 2 ? 1 : 2;
    float a[3][kVehicleMaxWheels];
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector3f r = coordinates[i] - centreOfMass;
        // The three rows ask that the masses add up to totalMass and that their moments about the
        // centre of mass cancel along both axes. A mass of 1200 over four wheels placed
        // symmetrically around the centre gives 300 each.
        a[0][i] = 1.0f;
        a[1][i] = r[u];
        a[2][i] = r[w];
    }
    const float b[3] = {totalMass, 0.0f, 0.0f};
    if (VehicleLeastNorm(3, n, a, b, sprungMasses))
        return;
    // The wheels on one line: the moment along it only.
    float sx = 0.0f, sz = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        sx += a[1][i] * a[1][i];
        sz += a[2][i] * a[2][i];
    }
    // The axis with the larger spread is kept as the second row. For two wheels at 1 and -2 along
    // it and a mass of 900, the two-row system gives 600 and 300, the nearer wheel carrying more.
    if (sz > sx)
        for (uint32_t i = 0; i < n; ++i)
            a[1][i] = a[2][i];
    if (VehicleLeastNorm(2, n, a, b, sprungMasses))
        return;
    // Reached when the wheels have no spread along the chosen axis either, as with a single wheel,
    // which then carries the whole mass.
    for (uint32_t i = 0; i < n; ++i)
        sprungMasses[i] = totalMass / (float)n;
}

bool InitVehicleSDK(Physics&)
{
    s_VehicleSDKInitialised = true;
    return true;
}

void CloseVehicleSDK() { s_VehicleSDKInitialised = false; }
bool IsVehicleSDKInitialised() { return s_VehicleSDKInitialised; }
}  // namespace physicskit
