// The kit's vehicles: batch raycasts over the scene queries, wheel records, sprung masses,
// and the suspension, tire and wheel integration of no-drive vehicles.
#include <math.h>

#include <new>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"
#include "Platform/PhysicsKit/PhysicsKitVehicles.h"

namespace physicskit
{
namespace
{
    // InitVehicleSDK sets this and CloseVehicleSDK clears it. It is only reported through
    // IsVehicleSDKInitialised, and neither the suspension raycasts nor the updates consult it.
    bool s_VehicleSDKInitialised = false;

    // Vectors no longer than 1e-6 return the fallback, which keeps the division from blowing up on
    // a zero or nearly zero input. The fallback is returned as given, so callers pass one that is
    // already unit length.
    Vector3f NormalizedOr(const Vector3f& v, const Vector3f& fallback)
    {
        const float length = sqrtf(Dot(v, v));
        return length > 1e-6f ? v * (1.0f / length) : fallback;
    }
    // The mask trick holds only while kVehicleWheelBlock is a power of two. With a block of 4, a
    // count of 5 becomes (5 + 3) & ~3 = 8, and 4 stays 4.
    uint32_t RoundUpToBlock(uint32_t count) { return (count + kVehicleWheelBlock - 1) & ~(kVehicleWheelBlock - 1); }
    const float kTwoPi = 6.2831853f;

    // Wheel offsets are along the actor's axes from its centre of mass (whatever the
    // inertia frame's rotation).
    Pose CentreOfMassFrame(const RigidDynamic& actor)
    {
        // Only the centre of mass position goes through the global pose; the rotation is the
        // actor's own. Torque arms in VehicleUpdates are therefore taken as point minus this
        // pose's p.
        const Pose global = actor.getGlobalPose();
        return Pose(global.TransformPoint(actor.getCMassLocalPose().p), global.q);
    }

    // [SECTION] Batch query over the scene's raycast
    class BatchQueryFilter final : public QueryFilterCallback
    {
    public:
        // Keeps a reference to the description, so the filter must not outlive it. execute()
        // builds one on its stack from the query's own copy.
        explicit BatchQueryFilter(const BatchQueryDesc& desc) : m_Desc(desc) {}
        QueryHitType preFilter(const FilterData& filterData, const Shape* shape, const RigidActor*, uint16_t& queryFlags) override
        {
            // Without a shader every candidate shape blocks, the same answer postFilter gives when
            // it has none.
            if (m_Desc.preFilterShader == nullptr)
                return kQueryHitBlock;
            return m_Desc.preFilterShader(filterData, shape->getQueryFilterData(), m_Desc.filterShaderData,
                                          m_Desc.filterShaderDataSize, queryFlags);
        }
        QueryHitType postFilter(const FilterData& filterData, const QueryHit& hit) override
        {
            // A hit without a shape has no filter data to hand to the shader, so it is accepted as
            // blocking before the shape is dereferenced.
            if (m_Desc.postFilterShader == nullptr || hit.shape == nullptr)
                return kQueryHitBlock;
            return m_Desc.postFilterShader(filterData, hit.shape->getQueryFilterData(), m_Desc.filterShaderData,
                                           m_Desc.filterShaderDataSize, hit);
        }

    private:
        const BatchQueryDesc& m_Desc;
    };

    // One queued ray, held from raycast() until execute(). Its index in the queue is also the
    // index of its result.
    struct PendingRaycast
    {
        Vector3f origin;
        Vector3f unitDir;
        float distance;
        uint16_t hitFlags;
        QueryFilterData filter;
        void* userData;
    };

    // Raycasts are only recorded by raycast(); the scene is queried in execute(), which writes
    // result i for the i-th queued ray and then empties the queue, so one query can serve frame
    // after frame.
    class BatchQueryImpl final : public BatchQuery
    {
    public:
        // Takes ownership of the pending array, which the destructor frees. The description is
        // copied, but the result buffer it points to stays the caller's and must live until the
        // last execute().
        BatchQueryImpl(Scene& scene, const BatchQueryDesc& desc, PendingRaycast* pending)
            : m_Scene(scene), m_Desc(desc), m_Pending(pending), m_Count(0)
        {
        }
        ~BatchQueryImpl() override { KitFree(m_Pending); }

        void raycast(const Vector3f& origin, const Vector3f& unitDir, float distance, uint16_t, uint16_t hitFlags,
                     const QueryFilterData& filter, void* userData) override
        {
            // A ray beyond the limit is reported and dropped, so it gets no result entry. This
            // bound also keeps execute() within a result buffer sized for maxRaycasts.
            if (m_Count >= m_Desc.maxRaycasts)
            {
                KIT_REPORT(kErrorInvalidOperation, "BatchQuery: more raycasts than the %u of its description", m_Desc.maxRaycasts);
                return;
            }
            m_Pending[m_Count++] = PendingRaycast{origin, unitDir, distance, hitFlags, filter, userData};
        }

        void execute() override
        {
            BatchQueryFilter filter(m_Desc);
            for (uint32_t i = 0; i < m_Count; ++i)
            {
                const PendingRaycast& ray = m_Pending[i];
                RaycastQueryResult& result = m_Desc.queryMemory.userRaycastResultBuffer[i];
                // The entry is reset first because the buffer is reused between runs; otherwise a
                // ray that misses would keep the block of an earlier one.
                result = RaycastQueryResult();
                result.userData = ray.userData;
                HitBuffer<RaycastHit> hits;
                QueryFilterData data = ray.filter;
                // The filter flags are added to a copy of the ray's filter data, and only for
                // shaders that exist, so callers need not set them when they queue a ray.
                if (m_Desc.preFilterShader != nullptr)
                    data.flags |= kQueryPrefilter;
                if (m_Desc.postFilterShader != nullptr)
                    data.flags |= kQueryPostfilter;
                m_Scene.raycast(ray.origin, ray.unitDir, ray.distance, hits, ray.hitFlags, data, &filter);
                result.hasBlock = hits.hasBlock;
                if (hits.hasBlock)
                    result.block = hits.block;
                result.queryStatus = kBatchQueryComplete;
            }
            // Emptying the queue makes the next raycast() start again at result 0, overwriting the
            // results of this run.
            m_Count = 0;
        }

        const BatchQueryDesc& getDesc() const override { return m_Desc; }
        void release() override { KitDelete(this); }

    private:
        Scene& m_Scene;
        BatchQueryDesc m_Desc;
        PendingRaycast* m_Pending;
        uint32_t m_Count;
    };

    // [SECTION] Sprung masses: solving small symmetric systems
    // Solves the n x n system (n <= 3) in place; false when it is singular.
    bool SolveSymmetric(int n, double a[3][3], double b[3])
    {
        // Gauss-Jordan elimination with partial pivoting: each column is cleared in all the other
        // rows, above and below, so a ends up diagonal and no back substitution is needed. Both a
        // and b are overwritten, also when the function fails part way.
        for (int column = 0; column < n; ++column)
        {
            int pivot = column;
            for (int row = column + 1; row < n; ++row)
                if (fabs(a[row][column]) > fabs(a[pivot][column]))
                    pivot = row;
            // The largest remaining entry of the column is practically zero, so the equations are
            // dependent. The test comes before the division by the pivot and is what sends
            // VehicleComputeSprungMasses to its simpler cases.
            if (fabs(a[pivot][column]) < 1e-9)
                return false;
            for (int k = 0; k < n; ++k)
            {
                const double t = a[column][k];
                a[column][k] = a[pivot][k];
                a[pivot][k] = t;
            }
            const double t = b[column];
            b[column] = b[pivot];
            b[pivot] = t;
            for (int row = 0; row < n; ++row)
            {
                if (row == column)
                    continue;
                const double f = a[row][column] / a[column][column];
                // Starting at the current column is enough, since the pivot row already holds
                // zeros to the left of it.
                for (int k = column; k < n; ++k)
                    a[row][k] -= f * a[column][k];
                b[row] -= f * b[column];
            }
        }
        for (int i = 0; i < n; ++i)
            b[i] /= a[i][i];
        return true;
    }

    // The smallest masses m with rows . m = targets (rows: 1, then coordinates): m = R^T (R R^T)^-1 t.
    bool MinimalMasses(uint32_t count, int nbRows, const double rows[3][kVehicleMaxWheels], const double targets[3],
                       float* masses)
    {
        // gram is R R^T, at most 3 x 3 whatever the wheel count. lambda starts as the targets and
        // is turned into the solution by SolveSymmetric; R^T times it then gives one mass per
        // wheel.
        double gram[3][3];
        double lambda[3];
        for (int i = 0; i < nbRows; ++i)
        {
            lambda[i] = targets[i];
            for (int j = 0; j < nbRows; ++j)
            {
                double sum = 0.0;
                for (uint32_t w = 0; w < count; ++w)
                    sum += rows[i][w] * rows[j][w];
                gram[i][j] = sum;
            }
        }
        // masses is not touched on failure, so the caller can try another set of rows with the
        // same output array.
        if (!SolveSymmetric(nbRows, gram, lambda))
            return false;
        for (uint32_t w = 0; w < count; ++w)
        {
            double m = 0.0;
            for (int i = 0; i < nbRows; ++i)
                m += rows[i][w] * lambda[i];
            masses[w] = (float)m;
        }
        return true;
    }
}

// Returns null when rays are allowed but there is no buffer to write them to, or when an
// allocation fails. A description with maxRaycasts of 0 is accepted and gives a query that rejects
// each ray.
BatchQuery* CreateBatchQuery(Scene& scene, const BatchQueryDesc& desc)
{
    if (desc.maxRaycasts > 0 && desc.queryMemory.userRaycastResultBuffer == nullptr)
    {
        KIT_REPORT(kErrorInvalidParameter, "CreateBatchQuery: no result buffer for %u raycasts", desc.maxRaycasts);
        return nullptr;
    }
    PendingRaycast* pending = nullptr;
    if (desc.maxRaycasts > 0)
    {
        pending = static_cast<PendingRaycast*>(KitAllocate(sizeof(PendingRaycast) * desc.maxRaycasts, "BatchQuery"));
        if (pending == nullptr)
            return nullptr;
    }
    BatchQueryImpl* query = KitNew<BatchQueryImpl>(scene, desc, pending);
    // The query would have freed the array in its destructor; as it was not created, the array is
    // freed here.
    if (query == nullptr)
        KitFree(pending);
    return query;
}

// [SECTION] Simulation and dynamic data
VehicleWheelsSimData* VehicleWheelsSimData::allocate(uint32_t nbWheels)
{
    // The per-wheel arrays have a fixed size of kVehicleMaxWheels, so a count of zero or beyond
    // that is refused with null.
    if (nbWheels == 0 || nbWheels > kVehicleMaxWheels)
        return nullptr;
    void* memory = KitAllocate(sizeof(VehicleWheelsSimData), "VehicleWheelsSimData");
    if (memory == nullptr)
        return nullptr;
    VehicleWheelsSimData* data = new (memory) VehicleWheelsSimData();
    data->m_NbWheels = nbWheels;
    // All slots get defaults, not just the first nbWheels. Suspensions travel straight down the
    // actor's -Y axis until told otherwise.
    for (uint32_t w = 0; w < kVehicleMaxWheels; ++w)
    {
        data->m_TravelDirections[w] = Vector3f(0, -1, 0);
        data->m_WheelCentres[w] = data->m_SuspForcePoints[w] = data->m_TireForcePoints[w] = Vector3f(0, 0, 0);
        data->m_ShapeMappings[w] = -1;
        data->m_Enabled[w] = true;
    }
    return data;
}

void VehicleWheelsSimData::free() { KitDelete(this); }

// Copies the records of one wheel only; the tire load filter, sub-step settings and slip floor
// belong to the whole vehicle and are copied by VehicleNoDrive::setup. Neither index is checked,
// so both must be below kVehicleMaxWheels.
void VehicleWheelsSimData::copy(const VehicleWheelsSimData& source, uint32_t sourceWheel, uint32_t wheel)
{
    m_Suspensions[wheel] = source.m_Suspensions[sourceWheel];
    m_Wheels[wheel] = source.m_Wheels[sourceWheel];
    m_Tires[wheel] = source.m_Tires[sourceWheel];
    m_TravelDirections[wheel] = source.m_TravelDirections[sourceWheel];
    m_WheelCentres[wheel] = source.m_WheelCentres[sourceWheel];
    m_SuspForcePoints[wheel] = source.m_SuspForcePoints[sourceWheel];
    m_TireForcePoints[wheel] = source.m_TireForcePoints[sourceWheel];
    m_QueryFilters[wheel] = source.m_QueryFilters[sourceWheel];
    m_ShapeMappings[wheel] = source.m_ShapeMappings[sourceWheel];
    m_Enabled[wheel] = source.m_Enabled[sourceWheel];
}

void VehicleWheelsSimData::setSubStepCount(float thresholdLongitudinalSpeed, uint32_t lowForwardSpeedSubStepCount,
                                           uint32_t highForwardSpeedSubStepCount)
{
    m_SubStepThreshold = thresholdLongitudinalSpeed;
    // A count of zero is raised to one because VehicleUpdates divides the time step by the
    // sub-step count.
    m_LowSubSteps = lowForwardSpeedSubStepCount > 0 ? lowForwardSpeedSubStepCount : 1;
    m_HighSubSteps = highForwardSpeedSubStepCount > 0 ? highForwardSpeedSubStepCount : 1;
}

uint32_t VehicleWheelsSimData::getSubStepCount(float forwardSpeed) const
{
    // The sign of the speed does not matter, and a speed exactly at the threshold takes the high
    // count. With a threshold of 5, a speed of -3 uses the low count and 5 the high one.
    return fabsf(forwardSpeed) < m_SubStepThreshold ? m_LowSubSteps : m_HighSubSteps;
}

void VehicleWheelsDynData::setToRestState(uint32_t nbWheels)
{
    for (uint32_t w = 0; w < nbWheels && w < kVehicleMaxWheels; ++w)
    {
        m_RotationSpeeds[w] = 0.0f;
        m_RotationAngles[w] = 0.0f;
        m_Jounces[w] = 0.0f;
        // Forgetting the last jounce makes the next update take a jounce speed of zero, so a
        // vehicle that was moved elsewhere gets no damper kick from its old suspension position.
        m_HasJounce[w] = false;
    }
}

// [SECTION] The vehicle
VehicleNoDrive* VehicleNoDrive::allocate(uint32_t nbWheels)
{
    if (nbWheels == 0 || nbWheels > kVehicleMaxWheels)
        return nullptr;
    VehicleNoDrive* vehicle = KitNew<VehicleNoDrive>();
    // The wheel count is fixed here, and setup() relies on it to know how many wheels to copy.
    if (vehicle != nullptr)
        vehicle->mWheelsSimData.m_NbWheels = nbWheels;
    return vehicle;
}

void VehicleNoDrive::setup(Physics*, RigidDynamic* actor, const VehicleWheelsSimData& simData)
{
    const uint32_t count = getNbWheels();
    // Copies as many wheels as both sides have; wheels beyond the source's count keep what they
    // held.
    for (uint32_t w = 0; w < count && w < simData.getNbWheels(); ++w)
        mWheelsSimData.copy(simData, w, w);
    mWheelsSimData.m_TireLoadFilter = simData.m_TireLoadFilter;
    mWheelsSimData.m_SubStepThreshold = simData.m_SubStepThreshold;
    mWheelsSimData.m_LowSubSteps = simData.m_LowSubSteps;
    mWheelsSimData.m_HighSubSteps = simData.m_HighSubSteps;
    mWheelsSimData.m_MinLongSlipDenominator = simData.m_MinLongSlipDenominator;
    mActor = actor;
    // Results of earlier raycasts no longer apply, so until VehicleSuspensionRaycasts runs again
    // the wheels are treated as being in the air.
    mRaycastResults = nullptr;
    mRaycastsDone = false;
}

void VehicleNoDrive::setToRestState()
{
    mWheelsDynData.setToRestState(getNbWheels());
    mRaycastResults = nullptr;
    mRaycastsDone = false;
}

void VehicleNoDrive::free() { KitDelete(this); }

// [SECTION] Surfaces
VehicleDrivableSurfaceToTireFrictionPairs* VehicleDrivableSurfaceToTireFrictionPairs::allocate(uint32_t maxNbTireTypes,
                                                                                                 uint32_t maxNbSurfaceTypes)
{
    if (maxNbTireTypes == 0 || maxNbSurfaceTypes == 0)
        return nullptr;
    VehicleDrivableSurfaceToTireFrictionPairs* pairs = KitNew<VehicleDrivableSurfaceToTireFrictionPairs>();
    if (pairs == nullptr)
        return nullptr;
    pairs->m_Friction = static_cast<float*>(KitAllocate(sizeof(float) * maxNbTireTypes * maxNbSurfaceTypes, "FrictionPairs"));
    pairs->m_Materials = static_cast<const Material**>(KitAllocate(sizeof(Material*) * maxNbSurfaceTypes, "FrictionPairs"));
    pairs->m_SurfaceTypes = static_cast<uint32_t*>(KitAllocate(sizeof(uint32_t) * maxNbSurfaceTypes, "FrictionPairs"));
    // All three pointers are assigned before this check, so release() can clean up a partly
    // allocated table without meeting one that was never set.
    if (pairs->m_Friction == nullptr || pairs->m_Materials == nullptr || pairs->m_SurfaceTypes == nullptr)
    {
        pairs->release();
        return nullptr;
    }
    pairs->m_MaxTireTypes = maxNbTireTypes;
    pairs->m_MaxSurfaceTypes = maxNbSurfaceTypes;
    return pairs;
}

// Must come before setTypePairFriction, since it resets the friction of each pair in use to 1.
// Counts above the allocated maximum are cut down to it.
void VehicleDrivableSurfaceToTireFrictionPairs::setup(uint32_t nbTireTypes, uint32_t nbSurfaceTypes,
                                                      const Material** drivableMaterials,
                                                      const VehicleDrivableSurfaceType* drivableSurfaceTypes)
{
    m_NbTireTypes = nbTireTypes < m_MaxTireTypes ? nbTireTypes : m_MaxTireTypes;
    m_NbSurfaceTypes = nbSurfaceTypes < m_MaxSurfaceTypes ? nbSurfaceTypes : m_MaxSurfaceTypes;
    for (uint32_t s = 0; s < m_NbSurfaceTypes; ++s)
    {
        m_Materials[s] = drivableMaterials != nullptr ? drivableMaterials[s] : nullptr;
        // Without a type list, a surface's type is its index. The type, not the index, later
        // selects the friction row, so types should stay below the number of surfaces;
        // getTypePairFriction answers 1 for larger ones.
        m_SurfaceTypes[s] = drivableSurfaceTypes != nullptr ? drivableSurfaceTypes[s].type : s;
        for (uint32_t t = 0; t < m_NbTireTypes; ++t)
            m_Friction[s * m_MaxTireTypes + t] = 1.0f;
    }
}

void VehicleDrivableSurfaceToTireFrictionPairs::setTypePairFriction(uint32_t surfaceType, uint32_t tireType, float value)
{
    // Pairs outside the counts given to setup() are ignored silently. Rows are m_MaxTireTypes wide
    // whatever the count in use, so with a maximum of 4 tire types, surface 2 and tire 1 land at 2
    // * 4 + 1 = 9.
    if (surfaceType < m_NbSurfaceTypes && tireType < m_NbTireTypes)
        m_Friction[surfaceType * m_MaxTireTypes + tireType] = value;
}

float VehicleDrivableSurfaceToTireFrictionPairs::getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const
{
    if (surfaceType >= m_NbSurfaceTypes || tireType >= m_NbTireTypes)
        return 1.0f;
    return m_Friction[surfaceType * m_MaxTireTypes + tireType];
}

uint32_t VehicleDrivableSurfaceToTireFrictionPairs::getSurfaceType(const Material* material) const
{
    // The first matching entry wins if a material is listed twice. A null or unlisted material
    // yields type 0, and so shares the friction of whichever surface has that type.
    for (uint32_t s = 0; s < m_NbSurfaceTypes; ++s)
        if (m_Materials[s] == material && material != nullptr)
            return m_SurfaceTypes[s];
    return 0;
}

void VehicleDrivableSurfaceToTireFrictionPairs::release()
{
    // The arrays go first because their pointers are members of the object that KitDelete
    // destroys.
    KitFree(m_Friction);
    KitFree(m_Materials);
    KitFree(m_SurfaceTypes);
    KitDelete(this);
}

// [SECTION] The vehicle SDK
bool InitVehicleSDK(Physics&)
{
    s_VehicleSDKInitialised = true;
    return true;
}

void CloseVehicleSDK() { s_VehicleSDKInitialised = false; }
bool IsVehicleSDKInitialised() { return s_VehicleSDKInitialised; }

// Finds masses that add up to totalMass and balance about the centre of mass on both axes across
// gravity. If the wheels do not span a plane it balances along one line, and failing that shares
// the mass equally. Wheels beyond kVehicleMaxWheels get no mass written.
void VehicleComputeSprungMasses(uint32_t nbSprungMasses, const Vector3f* sprungMassCoordinates, const Vector3f& centreOfMass,
                                float totalMass, uint32_t gravityDirection, float* sprungMasses)
{
    const uint32_t count = nbSprungMasses < kVehicleMaxWheels ? nbSprungMasses : kVehicleMaxWheels;
    if (count == 0)
        return;
    // The two axes across gravity.
    const int axisA = gravityDirection == 0 ? 1 : 0;
    const int axisB = gravityDirection == 2 ? 1 : 2;
    double rows[3][kVehicleMaxWheels];
    for (uint32_t w = 0; w < count; ++w)
    {
        // Row 0 makes the masses sum to the total; rows 1 and 2 hold the lever arms, whose
        // weighted sums must be zero. Gravity along axis 1 leaves axes 0 and 2.
        rows[0][w] = 1.0;
        rows[1][w] = sprungMassCoordinates[w][axisA] - centreOfMass[axisA];
        rows[2][w] = sprungMassCoordinates[w][axisB] - centreOfMass[axisB];
    }
    const double targets[3] = {totalMass, 0.0, 0.0};
    if (MinimalMasses(count, 3, rows, targets, sprungMasses))
        return;
    // The wheels on one line: balance along the line only.
    double line[2] = {0.0, 0.0};
    for (uint32_t w = 0; w < count; ++w)
        if (fabs(rows[1][w]) + fabs(rows[2][w]) > fabs(line[0]) + fabs(line[1]))
        {
            line[0] = rows[1][w] - rows[1][0];
            line[1] = rows[2][w] - rows[2][0];
        }
    const double length = sqrt(line[0] * line[0] + line[1] * line[1]);
    if (length > 1e-9)
    {
        double along[3][kVehicleMaxWheels];
        for (uint32_t w = 0; w < count; ++w)
        {
            along[0][w] = 1.0;
            // Projecting the arms onto the line turns two dependent balance equations into one.
            // Two wheels at -1 and 2 sharing 1500 give gram {2, 1; 1, 5}, lambda of about 833.3
            // and -166.7, and so masses of 1000 and 500, which balance: -1000 + 2 * 500 = 0.
            along[1][w] = (rows[1][w] * line[0] + rows[2][w] * line[1]) / length;
        }
        if (MinimalMasses(count, 2, along, targets, sprungMasses))
            return;
    }
    for (uint32_t w = 0; w < count; ++w)
        sprungMasses[w] = totalMass / (float)count;
}

// Queues one ray per enabled wheel, runs the batch at once and leaves each vehicle a pointer to
// its first result for VehicleUpdates. sceneQueryResults must be the batch's own result buffer,
// and the batch must have nothing queued beforehand, or the pointers and the results would not
// line up.
void VehicleSuspensionRaycasts(BatchQuery* batchQuery, uint32_t nbVehicles, VehicleNoDrive** vehicles,
                               uint32_t nbSceneQueryResults, RaycastQueryResult* sceneQueryResults)
{
    if (batchQuery == nullptr || vehicles == nullptr)
        return;
    uint32_t slots = 0;
    uint32_t queued = 0;
    bool overflow = false;
    for (uint32_t v = 0; v < nbVehicles; ++v)
    {
        VehicleNoDrive* vehicle = vehicles[v];
        if (vehicle == nullptr)
            continue;
        // Cleared before any early exit, so a vehicle that is skipped below cannot go on using an
        // older frame's results.
        vehicle->mRaycastResults = nullptr;
        vehicle->mRaycastsDone = false;
        const uint32_t count = vehicle->getNbWheels();
        RigidDynamic* actor = vehicle->mActor;
        // Room is counted in whole wheel blocks although results are packed one per enabled wheel.
        // With a block of 4, vehicles of 4 and 6 wheels need 4 + 8 = 12 entries. Once one vehicle
        // does not fit, it and all later ones get no rays, and the error is reported once.
        if (overflow || slots + RoundUpToBlock(count) > nbSceneQueryResults)
        {
            if (!overflow)
                KIT_REPORT(kErrorInvalidParameter,
                           "VehicleSuspensionRaycasts: %u scene query results are too few for the vehicles' wheels",
                           nbSceneQueryResults);
            overflow = true;
            continue;
        }
        slots += RoundUpToBlock(count);
        if (actor == nullptr || actor->getScene() == nullptr)
            continue;
        const Pose pose = CentreOfMassFrame(*actor);
        const VehicleWheelsSimData& sim = vehicle->mWheelsSimData;
        // queued, not slots, gives the address, because execute() writes results in queue order
        // without gaps.
        vehicle->mRaycastResults = sceneQueryResults + queued;
        vehicle->mRaycastsDone = true;
        for (uint32_t w = 0; w < count; ++w)
        {
            // A disabled wheel takes no result entry. VehicleUpdates skips it in the same way, so
            // wheels must not be enabled or disabled between the two calls.
            if (sim.getIsWheelDisabled(w))
                continue;
            const VehicleSuspensionData& suspension = sim.getSuspensionData(w);
            const Vector3f& travel = sim.getSuspTravelDirection(w);
            // The ray starts at the fully compressed wheel centre and reaches the bottom of the
            // tire at full droop. With compression 0.1, droop 0.2 and radius 0.35 it starts 0.1
            // above the rest centre and is 0.65 long.
            const Vector3f start = pose.TransformPoint(sim.getWheelCentreOffset(w) - travel * suspension.maxCompression);
            const float length = suspension.maxCompression + suspension.maxDroop + sim.getWheelData(w).radius;
            batchQuery->raycast(start, pose.Rotate(travel), length, 0, kHitDefault,
                                QueryFilterData(sim.getSceneQueryFilterData(w), kQueryStatic | kQueryDynamic), vehicle);
            ++queued;
        }
    }
    batchQuery->execute();
}

// Run after VehicleSuspensionRaycasts in each step. Each wheel turns its ray hit into suspension
// and tire forces, which are summed per vehicle and applied to the actor once, while spin, angle
// and jounce are kept in the dynamics data for the next call.
void VehicleUpdates(float dt, const Vector3f& gravity, const VehicleDrivableSurfaceToTireFrictionPairs& frictionPairs,
                    uint32_t nbVehicles, VehicleNoDrive** vehicles, VehicleWheelQueryResult* results)
{
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones; dt is a divisor further down.
    if (!(dt > 0.0f) || vehicles == nullptr)
        return;
    const float g = sqrtf(Dot(gravity, gravity));
    for (uint32_t v = 0; v < nbVehicles; ++v)
    {
        VehicleNoDrive* vehicle = vehicles[v];
        if (vehicle == nullptr || vehicle->mActor == nullptr || vehicle->mActor->getScene() == nullptr)
            continue;
        RigidDynamic& actor = *vehicle->mActor;
        const VehicleWheelsSimData& sim = vehicle->mWheelsSimData;
        VehicleWheelsDynData& dyn = vehicle->mWheelsDynData;
        const Vector3f massCentre = actor.getCMassLocalPose().p;
        const Pose pose = CentreOfMassFrame(actor);
        const Vector3f linear = actor.getLinearVelocity();
        const Vector3f angular = actor.getAngularVelocity();
        const Vector3f forward = pose.Rotate(Vector3f(0, 0, 1));
        const VehicleComputeTireForce tireFunction = dyn.m_TireForceFunction;
        // results runs parallel to vehicles, so null or skipped vehicles still occupy an entry.
        // The array may be null, and one that is shorter than the wheel count leaves the remaining
        // wheels unrecorded but still simulated.
        const VehicleWheelQueryResult* vehicleResults = results != nullptr ? &results[v] : nullptr;
        // Without fresh raycasts this is null and all the wheels count as airborne.
        const RaycastQueryResult* ray = vehicle->mRaycastsDone ? vehicle->mRaycastResults : nullptr;
        Vector3f force(0, 0, 0), torque(0, 0, 0);

        for (uint32_t w = 0; w < vehicle->getNbWheels(); ++w)
        {
            WheelQueryResult* record = vehicleResults != nullptr && w < vehicleResults->nbWheelQueryResults
                                           ? &vehicleResults->wheelQueryResults[w]
                                           : nullptr;
            // The ray pointer is deliberately not advanced, as no ray was queued for this wheel.
            // Only the contact fields of the record are written; the others keep their earlier
            // contents.
            if (sim.getIsWheelDisabled(w))
            {
                dyn.m_HasJounce[w] = false;
                if (record != nullptr)
                {
                    record->isInAir = true;
                    record->tireContactActor = nullptr;
                    record->tireContactShape = nullptr;
                }
                continue;
            }
            const VehicleSuspensionData& suspension = sim.getSuspensionData(w);
            const VehicleWheelData& wheel = sim.getWheelData(w);
            const Vector3f& travel = sim.getSuspTravelDirection(w);
            const Vector3f direction = pose.Rotate(travel);
            const Vector3f up = direction * -1.0f;
            // Start and length must match those in VehicleSuspensionRaycasts, since the hit
            // distance is converted to jounce on that basis.
            const Vector3f start = pose.TransformPoint(sim.getWheelCentreOffset(w) - travel * suspension.maxCompression);
            const float lineLength = suspension.maxCompression + suspension.maxDroop + wheel.radius;
            const RaycastQueryResult* hit = ray;
            // Advances for a miss as well, because each queued ray has its entry.
            if (ray != nullptr)
                ++ray;
            const bool grounded = hit != nullptr && hit->hasBlock && hit->block.shape != nullptr;

            // A wheel without ground hangs at full droop.
            float jounce = -suspension.maxDroop;
            if (grounded)
            {
                // Jounce is zero at the rest position and positive in compression. With
                // compression 0.1, droop 0.2 and radius 0.35, a hit at 0.45 gives 0.1 - (0.45 -
                // 0.35) = 0, while a hit at 0.3 gives 0.15, which is clamped to 0.1.
                jounce = suspension.maxCompression - (hit->block.distance - wheel.radius);
                jounce = jounce > suspension.maxCompression ? suspension.maxCompression : jounce;
                jounce = jounce < -suspension.maxDroop ? -suspension.maxDroop : jounce;
            }
            // A finite difference over the step: going from 0.02 to 0.05 in 0.02 s gives 1.5.
            // Without an earlier jounce there is nothing to compare with, so the speed is zero. It
            // must be computed before m_Jounces is overwritten.
            const float jounceSpeed = dyn.m_HasJounce[w] ? (jounce - dyn.m_Jounces[w]) / dt : 0.0f;
            dyn.m_Jounces[w] = jounce;
            dyn.m_HasJounce[w] = true;

            float springForce = 0.0f;
            float longitudinalSlip = 0.0f, lateralSlip = 0.0f, friction = 0.0f;
            uint32_t surfaceType = kVehicleNoSurfaceType;
            const Material* surfaceMaterial = nullptr;
            Vector3f longitudinal = forward, lateral(0, 0, 0), normal = up;
            float omega = dyn.m_RotationSpeeds[w];
            // The floor keeps a wheel with no inertia set from dividing by zero in the spin
            // integration.
            const float moi = wheel.moi > 1e-6f ? wheel.moi : 1e-6f;
            if (grounded)
            {
                // The damper is held below what stops the sprung mass within one step.
                const float damper = fminf(suspension.springDamperRate, suspension.sprungMass / dt);
                // At zero jounce the force just carries the sprung mass. With 400 kg, g of 10,
                // strength 30000 and no movement, a jounce of 0.05 gives 4000 + 1500 = 5500. At
                // -0.2 the sum is -2000, which becomes zero because the suspension can push the
                // body but not pull it down.
                springForce = suspension.sprungMass * g + suspension.springStrength * jounce + damper * jounceSpeed;
                springForce = springForce > 0.0f ? springForce : 0.0f;
                const Vector3f suspensionPoint = pose.TransformPoint(sim.getSuspForceAppPointOffset(w));
                force += up * springForce;
                torque += Cross(suspensionPoint - pose.p, up * springForce);

                normal = NormalizedOr(hit->block.normal, up);
                // Forward is flattened into the contact plane so that tire forces follow the
                // slope. On level ground, with normal +Y and forward +Z, the lateral direction
                // comes out as +X.
                longitudinal = NormalizedOr(forward - normal * Dot(forward, normal), Vector3f(0, 0, 1));
                lateral = Cross(normal, longitudinal);
                Material* materials[1] = {nullptr};
                // Only the shape's first material is asked for, so it decides the friction for the
                // whole shape.
                if (hit->block.shape->getMaterials(materials, 1) > 0)
                    surfaceMaterial = materials[0];
                surfaceType = frictionPairs.getSurfaceType(surfaceMaterial);
                friction = frictionPairs.getTypePairFriction(surfaceType, sim.getTireData(w).type);

                const Vector3f contact = hit->block.position;
                // The body's velocity at the contact point, including its turning; the velocity of
                // the actor being driven on is not subtracted.
                const Vector3f velocity = linear + Cross(angular, contact - pose.p);
                const float forwardSpeed = Dot(velocity, longitudinal);
                const float sideSpeed = Dot(velocity, lateral);
                const float restLoad = suspension.sprungMass * g;
                const VehicleTireLoadFilterData& filter = sim.getTireLoadFilterData();
                float normalisedLoad = restLoad > 0.0f ? springForce / restLoad : 0.0f;
                // Clamps and remaps the load relative to rest, which limits how far load spikes
                // reach the tire. Mapping 0..3 to 0..2, a load of 1.5 gives t = 0.5 and a result
                // of 1. The division is reached only when the load lies strictly between the two
                // limits, so it cannot be by zero.
                if (normalisedLoad <= filter.minNormalisedLoad)
                    normalisedLoad = filter.minFilteredNormalisedLoad;
                else if (normalisedLoad >= filter.maxNormalisedLoad)
                    normalisedLoad = filter.maxFilteredNormalisedLoad;
                else
                {
                    const float t = (normalisedLoad - filter.minNormalisedLoad) / (filter.maxNormalisedLoad - filter.minNormalisedLoad);
                    normalisedLoad = filter.minFilteredNormalisedLoad +
                                     t * (filter.maxFilteredNormalisedLoad - filter.minFilteredNormalisedLoad);
                }
                // The filtered load goes to the tire function alone; the body has already received
                // the unfiltered springForce.
                const float tireLoad = normalisedLoad * restLoad;

                // The wheel's spin and the tire forces are sub-stepped together.
                const uint32_t steps = sim.getSubStepCount(forwardSpeed);
                // Only the wheel's spin changes from one sub-step to the next. The body's speed,
                // the load and the contact stay as they were at the start of the step.
                const float h = dt / (float)steps;
                const float denominatorFloor = sim.getMinLongSlipDenominator();
                float longitudinalForce = 0.0f, lateralForce = 0.0f;
                for (uint32_t s = 0; s < steps; ++s)
                {
                    const float rolling = omega * wheel.radius;
                    // The larger of the two speeds is used, with a floor so that slip stays finite
                    // near standstill. A surface speed of 10.5 at a forward speed of 10 gives 0.5
                    // / 10.5, about 0.048, and a locked wheel at 10 gives -1.
                    const float denominator = fmaxf(fmaxf(fabsf(forwardSpeed), fabsf(rolling)), denominatorFloor);
                    longitudinalSlip = (rolling - forwardSpeed) / denominator;
                    // The slip angle in radians. Taking the forward speed without its sign keeps
                    // the angle within a quarter turn either way, so reversing does not flip it.
                    lateralSlip = atan2f(sideSpeed, fmaxf(fabsf(forwardSpeed), denominatorFloor));
                    TireForceOutput out;
                    if (tireFunction != nullptr)
                    {
                        TireForceInput in{dyn.m_TireShaderData[w], friction, longitudinalSlip, lateralSlip, 0.0f, omega,
                                          wheel.radius, wheel.radius > 0.0f ? 1.0f / wheel.radius : 0.0f, restLoad,
                                          normalisedLoad, tireLoad, g, g > 0.0f ? 1.0f / g : 0.0f};
                        tireFunction(in, out);
                    }
                    // Damping is applied implicitly, by division, so with a non-negative rate it
                    // can slow the spin but never reverse it, however long the step. The airborne
                    // branch does the same over the whole dt without a tire torque.
                    omega = (omega + h * out.wheelTorque / moi) / (1.0f + h * wheel.dampingRate / moi);
                    longitudinalForce += out.tireLongForceMag * h;
                    lateralForce += out.tireLatForceMag * h;
                }
                // The sums are impulses, so dividing by dt gives the average force of the step.
                // Two sub-steps of 1000 and 2000 yield 1500.
                const Vector3f tireForce = longitudinal * (longitudinalForce / dt) + lateral * (lateralForce / dt);
                const Vector3f tirePoint = pose.TransformPoint(sim.getTireForceAppPointOffset(w));
                force += tireForce;
                torque += Cross(tirePoint - pose.p, tireForce);
            }
            else
                omega = omega / (1.0f + dt * wheel.dampingRate / moi);
            dyn.m_RotationSpeeds[w] = omega;
            float angle = dyn.m_RotationAngles[w] + omega * dt;
            // Keeps the angle from growing until floats lose precision. fmodf keeps the sign, so a
            // wheel rolling backwards has an angle between -2 pi and 0.
            angle = fmodf(angle, kTwoPi);
            dyn.m_RotationAngles[w] = angle;

            // The dynamics data is complete by now, so leaving out the record does not affect the
            // simulation.
            if (record == nullptr)
                continue;
            record->suspLineStart = start;
            record->suspLineDir = direction;
            record->suspLineLength = lineLength;
            record->isInAir = !grounded;
            record->tireContactActor = grounded ? hit->block.actor : nullptr;
            record->tireContactShape = grounded ? hit->block.shape : nullptr;
            record->tireSurfaceMaterial = surfaceMaterial;
            record->tireSurfaceType = surfaceType;
            // In the air, the end of the suspension line stands in for the contact point.
            record->tireContactPoint = grounded ? hit->block.position : start + direction * lineLength;
            record->tireContactNormal = normal;
            record->tireFriction = friction;
            record->suspJounce = jounce;
            record->suspSpringForce = springForce;
            record->tireLongitudinalDir = longitudinal;
            record->tireLateralDir = lateral;
            record->longitudinalSlip = longitudinalSlip;
            record->lateralSlip = lateralSlip;
            record->steerAngle = 0.0f;
            // The pose is in the actor's space, not the centre of mass frame, hence the added
            // massCentre. Subtracting travel times jounce lifts a compressed wheel: with travel
            // (0, -1, 0), a jounce of 0.05 raises it by 0.05.
            const Vector3f centre = massCentre + sim.getWheelCentreOffset(w) - travel * jounce;
            const float half = angle * 0.5f;
            // A rotation about the local X axis, the wheel's axle, built from the half angle.
            record->localPose = Pose(centre, Quaternionf(sinf(half), 0.0f, 0.0f, cosf(half)));
        }
        // The results count for one update only; a second call without new raycasts finds the
        // wheels in the air instead of reusing old hits.
        vehicle->mRaycastsDone = false;
        // All torques were taken about the centre of mass, so one force and one torque carry the
        // effect of all the wheels. Zero sums are not passed on, which leaves a vehicle with no
        // ground contact unaffected by this call.
        if (Dot(force, force) > 0.0f)
            actor.addForce(force, kForce, true);
        if (Dot(torque, torque) > 0.0f)
            actor.addTorque(torque, kForce, true);
    }
}
}  // namespace physicskit
