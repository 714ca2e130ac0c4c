/*
 * Bounces particles off planes or off the physics world, then emits collision sub emitters and
 * records collision events. PrepareUpdate turns the plane transforms into a temporary list,
 * ConvertPlanesToSimulationSpace must follow it before Update reads that list, and FreePlanes
 * releases it last. Update runs CollidePlanes for planes, or DetectWorld and then Respond for the
 * world; both ways share RespondToCollision for the bounce and FollowUpHit for the consequences.
 * The module's random generator and its optional collision cache carry over from one update to the
 * next. SendCollisionMessages reads the events Update has sorted.
 */
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/IPhysics2D.h"
#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CollisionCache.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/Modules/ParticleCurveLanes.h"
#include "Runtime/ParticleSystem/Modules/ParticleQueryLanes.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    constexpr float kCollisionMinRadiusScale = 0.01f;
    constexpr float kCollisionMinVoxelSize = 1e-4f;
    constexpr float kCollisionRayVoxels = 4.0f;
    // Compared with a squared length, so the shortest movement that is stretched into a ray is
    // about 0.0032 units.
    constexpr float kCollisionMinMovement = 1e-5f;
    constexpr float kCollisionMinApproach = 1.1920929e-7f;  // 2^-23
    constexpr size_t kCollisionInitialHits = 32;
    // Largest size of the factor table that Respond keeps on the stack; longer hit lists take
    // theirs from the temp allocator.
    constexpr size_t kCollisionStackFactorBytes = 1984;
    constexpr float kCollisionSubEmitterTime = 1e-4f;

    // Uses the upper 3x3 part only, so translation does not touch directions. Points go through
    // TransformParticleQueryPoint instead.
    Vector3f CollisionVector(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }
    Vector3f CollisionLoad(const float* v) { return Vector3f(v[0], v[1], v[2]); }
    void CollisionStore(float* out, const Vector3f& v)
    {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    }

    // The normal made unit length and the distance scaled with it.
    void NormalizeCollisionPlane(Vector3f& n, float& d)
    {
        // Dividing both by the length leaves the plane where it was: normal (0, 2, 0) with
        // distance -4 becomes (0, 1, 0) with -2, still the plane y = 2. A zero normal is left as
        // it is, which avoids the division by zero.
        const float length = Magnitude(n);
        if (length > 0.0f)
        {
            n = n / length;
            d = d / length;
        }
    }

    float CollisionClamp(float value, float low, float high) { return value < low ? low : fminf(value, high); }

    bool SimulatesInWorld(const ParticleSystemUpdateData& data)
    {
        return data.readOnlyState->moveWithTransform == kParticleSimulationWorld;
    }

    Vector3f CollisionPosition(const ParticleSystemParticles& p, size_t i)
    {
        return Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]);
    }

    // The rotation part of m made orthonormal (Gram-Schmidt of its first two columns).
    Matrix4x4f CollisionRotationOf(const Matrix4x4f& m)
    {
        // The axes are the matrix columns. Scale drops out, so a matrix that only scales by (2, 3,
        // 4) gives identity. The third axis is the cross product of the other two and not the
        // matrix's own third column, so the result is right-handed.
        Vector3f a(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
        Vector3f b(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
        const float la = Magnitude(a);
        Matrix4x4f r = Matrix4x4f::identity;
        // A first column of no length, or a second one parallel to the first, leaves no direction
        // to build from, and the identity is returned.
        if (la <= 1e-30f)
            return r;
        a = a / la;
        b = b - a * Dot(a, b);
        const float lb = Magnitude(b);
        if (lb <= 1e-30f)
            return r;
        b = b / lb;
        return r.SetFromAxes(a, b, Cross(a, b));
    }

}

CollisionModule::CollisionModule() : cache(nullptr)
{
    // The fixed seed makes a new module draw the same sequence of factors each time.
    random.SetSeed(0);
    ResetDefaults();
}

CollisionModule::~CollisionModule()
{
    // The module owns the cache. It is released under the memory label PrepareUpdate allocated it
    // with, and the two must stay the same.
    if (cache != nullptr)
        MORVA_DELETE(cache, kMemParticles);
}

void CollisionModule::ResetDefaults()
{
    enabled = false;
    type = kCollisionPlanes;
    collisionMode = kCollision3D;
    // With these three curves a hit is a plain mirror reflection: dampen 0 keeps the whole speed,
    // bounce 1 removes nothing from the normal part and the energy loss adds no age.
    m_Dampen.Reset(kMinMaxCurveConstant, 0.0f);
    m_Bounce.Reset(kMinMaxCurveConstant, 1.0f);
    m_EnergyLossOnCollision.Reset(kMinMaxCurveConstant, 0.0f);
    minKillSpeed = 0.0f;
    maxKillSpeed = 10000.0f;
    radiusScale = 1.0f;
    collidesWithDynamic = true;
    interiorCollisions = true;
    maxCollisionShapes = 256;
    collidesWith = BitField(0xFFFFFFFFu);
    quality = kCollisionQualityHigh;
    voxelSize = 0.5f;
    collisionMessages = false;
}

void CollisionModule::CheckConsistency()
{
    m_Dampen.SetScalar(CollisionClamp(m_Dampen.GetScalar(), 0.0f, 1.0f));
    m_Bounce.SetScalar(CollisionClamp(m_Bounce.GetScalar(), 0.0f, 2.0f));
    m_EnergyLossOnCollision.SetScalar(CollisionClamp(m_EnergyLossOnCollision.GetScalar(), 0.0f, 1.0f));
    // The upper bound is fixed first, because the lower one is then pulled down to it. A maximum
    // of -5 with a minimum of 2 ends as 0 and 0.
    if (maxKillSpeed < 0.0f)
        maxKillSpeed = 0.0f;
    if (maxKillSpeed < minKillSpeed)
        minKillSpeed = maxKillSpeed;
    // A floor above zero keeps the collision radius from vanishing or turning negative through the
    // scale.
    if (radiusScale < kCollisionMinRadiusScale)
        radiusScale = kCollisionMinRadiusScale;
    if (maxCollisionShapes < 0)
        maxCollisionShapes = 0;
}

// [SECTION] Planes
void CollisionModule::PrepareUpdate(ParticleSystemUpdateData& data)
{
    // The cache is made on first need and kept until the destructor. Only quality values above
    // kCollisionQualityHigh use it, so the order of the quality enum matters here, in DetectWorld
    // and in Respond.
    if (cache == nullptr && GetEffectiveType() == kCollisionWorld && GetEffectiveQuality() > kCollisionQualityHigh)
        cache = MORVA_NEW(CollisionCache, kMemParticles)();
    if (GetEffectiveType() != kCollisionPlanes)
        return;
    Transform* resolved[kMaxPlanes];
    size_t count = 0;
    // References that resolve to no transform are skipped, and the others keep their order. That
    // order matters later, since CollidePlanes gives a particle to the first plane in the list
    // that it hits.
    for (const PPtr<Transform>& plane : planes)
        if (Transform* transform = plane)
            resolved[count++] = transform;
    // No list is allocated when no plane resolves; CollidePlanes returns early on a count of zero.
    if (count == 0)
        return;
    // Ownership passes to data.collisionData below. FreePlanes must release it under the same
    // label.
    CollisionPlane* list = static_cast<CollisionPlane*>(MORVA_MALLOC(kMemTempJobAlloc, count * sizeof(CollisionPlane)));
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f p = resolved[i]->GetPosition();
        const Quaternionf q = resolved[i]->GetRotation();
        // The normal is the transform's Y axis, the second column of the rotation matrix of q; the
        // transform's scale plays no part. The identity rotation gives (0, 1, 0), and a position
        // of (0, 2, 0) then gives d = -2, so a point at y = 5 lies at distance 3.
        Vector3f n(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x));
        float d = -Dot(n, p);
        NormalizeCollisionPlane(n, d);
        CollisionStore(list[i].normal, n);
        list[i].distance = d;
        list[i].instanceID = resolved[i]->GetInstanceID();
    }
    data.collisionData = list;
    data.collisionDataCount = count;
}

void CollisionModule::ConvertPlanesToSimulationSpace(ParticleSystemUpdateData& data) const
{
    // The list is built in world space, so a system that simulates in the world uses it as it
    // stands. Otherwise this must run once per list, since a second call would transform the
    // planes again.
    if (GetEffectiveType() != kCollisionPlanes || SimulatesInWorld(data))
        return;
    const Matrix4x4f& w = data.state->worldToLocal;
    CollisionPlane* list = static_cast<CollisionPlane*>(data.collisionData);
    for (size_t i = 0; i < data.collisionDataCount; ++i)
    {
        const Vector3f n = CollisionLoad(list[i].normal);
        Vector3f turned = CollisionVector(w, n);
        // For a unit normal, n * -distance is the point of the plane nearest the origin: normal
        // (0, 1, 0) and distance -2 give (0, 2, 0). That point is moved into local space and the
        // distance is derived again from it, because the transform can move and scale the plane.
        const Vector3f point = TransformParticleQueryPoint(w, n * -list[i].distance);
        const float length = Magnitude(turned);
        // A normal that collapses to almost nothing under the transform is replaced by the Z axis,
        // so the division stays finite and the plane keeps a unit normal.
        turned = length > 1e-5f ? turned / length : Vector3f(0.0f, 0.0f, 1.0f);
        float d = -Dot(point, turned);
        NormalizeCollisionPlane(turned, d);
        CollisionStore(list[i].normal, turned);
        list[i].distance = d;
    }
}

void CollisionModule::FreePlanes(ParticleSystemUpdateData& data)
{
    MORVA_FREE(kMemTempJobAlloc, data.collisionData);
    // Pointer and count are cleared together, so that nothing after this call sees a count for a
    // list that is gone.
    data.collisionData = nullptr;
    data.collisionDataCount = 0;
}

void CollisionModule::DrawHitFactors(HitFactors& out)
{
    // Only the random blend of a curve varies between hits, since each is evaluated at time zero.
    const float times[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float rb[4], re[4], rd[4];
    // Bounce, loss and dampen are drawn in this order, four values each. Changing the order or
    // skipping a draw changes the results for a given seed.
    random.GetFloat(rb);
    random.GetFloat(re);
    random.GetFloat(rd);
    m_Bounce.Evaluate4(times, rb, out.bounce);
    m_EnergyLossOnCollision.Evaluate4(times, re, out.loss);
    m_Dampen.Evaluate4(times, rd, out.keep);
    for (int j = 0; j < 4; ++j)
    {
        // Both are turned round for RespondToCollision: bounce becomes the share of the normal
        // part to remove, keep the share of the speed that stays. A bounce of 0.75 is stored as
        // 0.25, a dampen of 0.1 as 0.9.
        out.bounce[j] = 1.0f - out.bounce[j];
        out.keep[j] = 1.0f - out.keep[j];
    }
}

namespace
{
    // The reflection about the surface, the kept share of the speed and the bounce share of
    // the normal part; the life loss and the kill speeds.
    inline void RespondToCollision(ParticleSystemParticles& p, size_t i, const Vector3f& normal, const Vector3f& point,
                                   const Vector3f& v, float bounce, float loss, float keep, float minSpeed2, float maxSpeed2)
    {
        const Vector3f animated(p.animatedVelocity[0][i], p.animatedVelocity[1][i], p.animatedVelocity[2][i]);
        Vector3f position = CollisionPosition(p, i);
        float& age = p.agePercent[i];
        // Age is counted in percent of the lifetime, so a loss of 0.25 adds 25 points. A particle
        // at 80 would reach 105, which is over 100, and is set to kParticleMaxAgePercent.
        age += loss * 100.0f;
        // The speed is the one before the bounce, and it is compared squared with the squared
        // limits, which saves the root. A particle killed here still has its position and velocity
        // written below.
        const float speed2 = Dot(v, v);
        if (age > 100.0f || speed2 < minSpeed2 || speed2 > maxSpeed2)
            age = kParticleMaxAgePercent;

        // The part of the movement that went past the contact point is mirrored as well. With the
        // surface at y = 0, normal (0, 1, 0), a particle at y = -0.2, keep 1 and a bounce share of
        // 0.5, the offset becomes 0.2 and then 0.1, so the particle ends above the surface.
        Vector3f o = position - point;
        o = (o - normal * (2.0f * Dot(o, normal))) * keep;
        position = point + o - normal * (bounce * Dot(normal, o));
        // For v = (3, -4, 0), normal (0, 1, 0), keep 0.5 and a bounce share of 0.5, the reflection
        // gives (1.5, 2, 0) and removing half the normal part gives (1.5, 1, 0). The animated
        // velocity is taken off because v includes it and only the particle's own velocity is
        // stored.
        Vector3f w = (v - normal * (2.0f * Dot(v, normal))) * keep;
        w = w - normal * (bounce * Dot(normal, w)) - animated;
        for (int a = 0; a < 3; ++a)
        {
            p.position[a][i] = position[a];
            p.velocity[a][i] = w[a];
        }
    }
}

namespace
{
    // Type of a lane comparison: each lane is -1 where the test holds and 0 where it does not, so
    // masks combine with the bit operators.
    typedef decltype(MotionLanes{} < MotionLanes{}) CollisionMask;

    // The planes as lanes and the arrays the reach test reads.
    struct PlaneReach
    {
        MotionLanes nx[CollisionModule::kMaxPlanes], ny[CollisionModule::kMaxPlanes], nz[CollisionModule::kMaxPlanes],
            nd[CollisionModule::kMaxPlanes];
        MotionLanes factor;
        const float* px;
        const float* py;
        const float* pz;
        // Only sx is set when particles have a single size; sy and sz are then null and must be
        // read only through the kSize3D variant.
        const float* sx;
        const float* sy;
        const float* sz;
    };

    // The radius of each lane of the group at g: the largest size axis times the factor.
    template<bool kSize3D>
    inline MotionLanes ReachRadius(const PlaneReach& q, size_t g)
    {
        MotionLanes size = LoadMotionLanes(q.sx + g);
        if constexpr (kSize3D)
        {
            const MotionLanes sy = LoadMotionLanes(q.sy + g), sz = LoadMotionLanes(q.sz + g);
            size = size > sy ? size : sy;
            size = size > sz ? size : sz;
        }
        return size * q.factor;
    }

    inline MotionLanes PlaneDistance(const PlaneReach& q, size_t k, size_t g)
    {
        // Signed distance of the group's four positions from plane k: positive on the side the
        // normal points to, negative behind the plane.
        return q.nx[k] * LoadMotionLanes(q.px + g) + q.ny[k] * LoadMotionLanes(q.py + g) + q.nz[k] * LoadMotionLanes(q.pz + g) +
               q.nd[k];
    }

    // The first group from g on with a lane in some plane's reach, else end. Most groups are
    // out of reach, so this loop holds nothing else.
    template<size_t kPlanes, bool kSize3D>
    size_t NextGroupInReach(const PlaneReach& q, size_t g, size_t end)
    {
        // Whole groups of four are loaded even when end is not a multiple of four, so the arrays
        // must be readable up to the next multiple. A returned group may be in reach only through
        // a lane outside the pass; CollidePlanes masks such lanes out.
        for (; g < end; g += 4)
        {
            const MotionLanes r = ReachRadius<kSize3D>(q, g);
            // The distance is signed and has no lower bound, so a particle deep behind a plane
            // counts as in reach too.
            CollisionMask reach = PlaneDistance(q, 0, g) <= r;
            for (size_t k = 1; k < kPlanes; ++k)
                reach |= PlaneDistance(q, k, g) <= r;
            // movmskps collects the sign bits of the four lanes, and a true lane is -1, so the
            // result is nonzero as soon as one lane is in reach.
            if (__builtin_expect(__builtin_ia32_movmskps((MotionLanes)reach) != 0, 0))
                return g;
        }
        return end;
    }

    typedef size_t (*NextGroupInReachFunction)(const PlaneReach& q, size_t g, size_t end);
    template<bool kSize3D>
    NextGroupInReachFunction NextGroupInReachFor(size_t planes)
    {
        // Choosing the variant once per pass makes the number of planes a compile-time constant in
        // the scan, so its inner loop has a fixed length. Six planes fall through to the return
        // below the switch.
        switch (planes)
        {
        case 1: return &NextGroupInReach<1, kSize3D>;
        case 2: return &NextGroupInReach<2, kSize3D>;
        case 3: return &NextGroupInReach<3, kSize3D>;
        case 4: return &NextGroupInReach<4, kSize3D>;
        case 5: return &NextGroupInReach<5, kSize3D>;
        }
        return &NextGroupInReach<CollisionModule::kMaxPlanes, kSize3D>;
    }
    static_assert(CollisionModule::kMaxPlanes == 6, "one scan per plane count");

    // Hits answered together: found within the last few hundred particles, whose lines are
    // still in the cache.
    constexpr size_t kCollisionPlaneHitBatch = 64;

}

// Four particles at a time: each lane takes the first plane in its reach that it does not move
// parallel to. Hits are answered in particle order a batch at a time, while their particles'
// lines are still in the cache; the factors are drawn for every four hits, as many draws as a
// list of all the hits takes.
template<class Hits>
void CollisionModule::CollidePlanes(const ParticleModulePass& pass, float radiusFactor, bool keepHits, Hits& followUps)
{
    const CollisionPlane* list = static_cast<const CollisionPlane*>(pass.data.collisionData);
    const size_t count = pass.data.collisionDataCount;
    ParticleSystemParticles& p = pass.particles;
    const size_t c = p.GetParticleCount();
    if (count == 0)
        return;
    // Compared with the approach speed below, to leave out lanes that move parallel to a plane.
    const MotionLanes zero = SplatMotionLanes(0.0f);
    const bool size3D = p.uses3DSize;
    const float minSpeed2 = minKillSpeed * minKillSpeed;
    const float maxSpeed2 = maxKillSpeed * maxKillSpeed;
    PlaneReach q;
    for (size_t k = 0; k < count; ++k)
    {
        q.nx[k] = SplatMotionLanes(list[k].normal[0]);
        q.ny[k] = SplatMotionLanes(list[k].normal[1]);
        q.nz[k] = SplatMotionLanes(list[k].normal[2]);
        q.nd[k] = SplatMotionLanes(list[k].distance);
    }
    q.factor = SplatMotionLanes(radiusFactor);
    q.px = p.position[0].data();
    q.py = p.position[1].data();
    q.pz = p.position[2].data();
    q.sx = p.size[0].data();
    q.sy = size3D ? p.size[1].data() : nullptr;
    q.sz = size3D ? p.size[2].data() : nullptr;
    const NextGroupInReachFunction next = size3D ? NextGroupInReachFor<true>(count) : NextGroupInReachFor<false>(count);

    HitFactors factors;
    size_t hitCount = 0;
    ParticleCollisionHit batch[kCollisionPlaneHitBatch];
    size_t inBatch = 0;
    // Answering late does not change the tests: a particle gets at most one hit per pass, and its
    // group is done before the batch is answered, so later groups read positions this has not
    // touched.
    auto answer = [&]() {
        for (size_t b = 0; b < inBatch; ++b)
        {
            const ParticleCollisionHit& h = batch[b];
            // The hit counter runs on across batches, so hit h takes lane h & 3 of draw h / 4
            // wherever the batches end. Respond pairs its hits and factors the same way.
            const size_t f = hitCount++ & 3;
            if (f == 0)
                DrawHitFactors(factors);
            RespondToCollision(p, h.index, CollisionLoad(h.normal), CollisionLoad(h.point), CollisionLoad(h.movement),
                               factors.bounce[f], factors.loss[f], factors.keep[f], minSpeed2, maxSpeed2);
            if (keepHits)
                followUps.push_back(h);
        }
        inBatch = 0;
    };
    // The scan starts at the group holding the first particle of the pass. With from = 6 and c =
    // 10 the groups begin at 4 and 8, and the masking below opens lanes 2 and 3 of the first and
    // lanes 0 and 1 of the second.
    for (size_t g = next(q, pass.from & ~size_t(3), c); g < c; g = next(q, g + 4, c))
    {
        const MotionLanes r = size3D ? ReachRadius<true>(q, g) : ReachRadius<false>(q, g);
        MotionLanes dist[kMaxPlanes];
        for (size_t k = 0; k < count; ++k)
            dist[k] = PlaneDistance(q, k, g);
        // The animated velocity counts towards the movement, as it does in
        // ParticleQueryTotalVelocity for the scalar step below.
        const MotionLanes vx = LoadMotionLanes(p.velocity[0].data() + g) + LoadMotionLanes(p.animatedVelocity[0].data() + g);
        const MotionLanes vy = LoadMotionLanes(p.velocity[1].data() + g) + LoadMotionLanes(p.animatedVelocity[1].data() + g);
        const MotionLanes vz = LoadMotionLanes(p.velocity[2].data() + g) + LoadMotionLanes(p.animatedVelocity[2].data() + g);
        // Every lane of a group inside the pass is open; lanes are written one by one (a
        // store the vector load after it waits on) only for the pass's first and last groups.
        CollisionMask open = {-1, -1, -1, -1};
        if (g < pass.from || g + 4 > c)
            for (int lane = 0; lane < 4; ++lane)
                open[lane] = g + (size_t)lane >= pass.from && g + (size_t)lane < c ? -1 : 0;
        int plane[4] = {-1, -1, -1, -1};
        for (size_t k = 0; k < count; ++k)
        {
            const MotionLanes u = q.nx[k] * vx + q.ny[k] * vy + q.nz[k] * vz;
            // The u test also protects the contact computation below, which divides by the same
            // dot product.
            const CollisionMask hit = open & (dist[k] <= r) & (u != zero);
            if ((hit[0] | hit[1] | hit[2] | hit[3]) == 0)
                continue;
            for (int lane = 0; lane < 4; ++lane)
                if (hit[lane] != 0)
                    plane[lane] = (int)k;
            // A lane that has its plane is closed, so later planes in the list cannot take it
            // over.
            open &= ~hit;
        }
        for (int lane = 0; lane < 4; ++lane)
        {
            if (plane[lane] < 0)
                continue;
            const size_t i = g + (size_t)lane;
            const CollisionPlane& pl = list[plane[lane]];
            const Vector3f n = CollisionLoad(pl.normal);
            const Vector3f position = CollisionPosition(p, i);
            const Vector3f v = ParticleQueryTotalVelocity(p, i);
            const float d = Dot(n, position) + pl.distance;
            ParticleCollisionHit& h = batch[inBatch++];
            h.index = (uint32_t)i;
            CollisionStore(h.start, position);
            CollisionStore(h.movement, v);
            CollisionStore(h.normal, n);
            // Goes along the velocity to where the particle's centre is exactly one radius from
            // the plane. With d = 0.1, r = 0.5 and a normal velocity of -2 the factor is -0.2, and
            // the point lies at 0.1 + 0.4 = 0.5 from the plane. The velocity therefore serves as
            // the hit's movement, without the step length.
            CollisionStore(h.point, position + v * (-(d - r[lane]) / Dot(n, v)));
            h.colliderInstanceID = h.rigidbodyInstanceID = pl.instanceID;
        }
        // A group adds up to four hits, so the batch is emptied while it still has room for a full
        // group.
        if (inBatch + 4 > kCollisionPlaneHitBatch)
            answer();
    }
    // Answers the hits of the last batch, which the loop leaves behind when it is not full.
    answer();
}

// [SECTION] The pass
void CollisionModule::Update(const ParticleModulePass& pass)
{
    ParticleSystemParticles& p = pass.particles;
    const size_t c = p.GetParticleCount();
    if (pass.from >= c)
        return;
    // Set before any hit is handled, because the plane path below and FollowUpHit read the flag
    // from the particles.
    p.SetCollisionEventsEnabled(collisionMessages);
    const float radiusFactor = radiusScale * 0.5f;
    dynamic_array<ParticleCollisionHit> hits(kMemTempAlloc);
    if (GetEffectiveType() == kCollisionPlanes)
    {
        // The hits are kept only if something follows from them, an event or a sub emitter. By the
        // time the loop below runs, every plane hit has had its bounce, while Respond follows up
        // each hit right after its own.
        CollidePlanes(pass, radiusFactor, p.collisionEventsEnabled || pass.data.collisionCount != 0, hits);
        // Last hit first, as world hits have them; a plane hit's movement is the velocity.
        for (size_t h = hits.size(); h-- > 0;)
            FollowUpHit(pass, hits[h], CollisionLoad(hits[h].point), CollisionLoad(hits[h].movement));
    }
    else
    {
        // Only a starting capacity; the list grows when there are more hits.
        hits.reserve(c < kCollisionInitialHits ? c : kCollisionInitialHits);
        DetectWorld(pass, radiusFactor, hits);
        if (hits.empty())
            return;
        Respond(pass, hits);
    }
    // SendCollisionMessages skips repeats by comparing neighbours, so events of one body must
    // stand together. The stable sort keeps their order within a body.
    if (p.collisionEventsEnabled)
        std::stable_sort(p.collisionEvents.begin(), p.collisionEvents.end(),
                         [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
                             return a.rigidbodyInstanceID < b.rigidbodyInstanceID;
                         });
}

template<class Hits>
void CollisionModule::DetectWorld(const ParticleModulePass& pass, float radiusFactor, Hits& hits)
{
    ParticleSystemParticles& p = pass.particles;
    ParticleSystemState& state = *pass.data.state;
    const bool twoD = GetEffectiveMode() == kCollision2D;
    IRaycast* raycast = twoD ? nullptr : GetIRaycast();
    IPhysics2D* physics2D = twoD ? GetIPhysics2D() : nullptr;
    // Without the physics interface there are no hits, and the query budget and its start are left
    // as they were.
    if (raycast == nullptr && physics2D == nullptr)
        return;
    const size_t c = p.GetParticleCount();
    const size_t from = pass.from;
    const bool useCache = cache != nullptr && GetEffectiveQuality() > kCollisionQualityHigh;
    const bool world = SimulatesInWorld(pass.data);
    const Matrix4x4f& toWorld = state.localToWorld;
    const Matrix4x4f& toLocal = state.worldToLocal;
    // The floor keeps the cell size above zero for both the ray length and the cache.
    const float cellSize = fmaxf(voxelSize, kCollisionMinVoxelSize);
    const float reach = kCollisionRayVoxels * cellSize;

    const uint64_t budget = state.collisionQueries > 0 ? (uint64_t)state.collisionQueries : 0;
    const uint64_t next = state.collisionQueryStart;
    // With the cache on, only the particles from w0 up to e are queried this time, and the start
    // moves on by the budget. With from = 0, c = 100, a start of 90 and a budget of 32, the window
    // is 90 to 99 and the next start is 122; being past the count, that makes the following pass
    // begin at from again. Without the cache the window is the whole pass.
    const size_t w0 = next < c ? (size_t)std::max<uint64_t>(next, from) : from;
    const size_t e = useCache ? (size_t)std::min<uint64_t>(c, w0 + budget) : c;
    const size_t windowStart = useCache ? w0 : from;
    state.collisionQueryStart = w0 + budget;
    const uint64_t used = e - w0;
    // What the window did not use stays available, rounded up to a multiple of four: a budget of
    // 32 with 10 used leaves 22, stored as 24.
    state.collisionQueries = budget > used ? (int64_t)((budget - used + 3) & ~uint64_t(3)) : 0;

    // The particle's movement of this step, in world space.
    auto movementOf = [&](size_t i, Vector3f& start, Vector3f& end, bool castRay) {
        const Vector3f position = CollisionPosition(p, i);
        start = position - ParticleQueryTotalVelocity(p, i) * pass.laneTimes[i & 3];
        end = position;
        if (castRay)
        {
            const Vector3f d = position - start;
            const float length2 = Dot(d, d);
            // For cached queries the segment is stretched or cut to the ray length, four cells,
            // whatever the step covered. With cells of 0.5 a movement of 0.1 becomes a ray of 2,
            // so a hit may lie well ahead of the particle; Respond drops those the step does not
            // cross. A movement that is too short gives a segment of no length, which avoids
            // dividing by almost zero.
            end = length2 > kCollisionMinMovement ? start + d * (reach / sqrtf(length2)) : start;
        }
        if (!world)
        {
            start = TransformParticleQueryPoint(toWorld, start);
            end = TransformParticleQueryPoint(toWorld, end);
        }
    };

    const size_t firstNew = hits.size();
    if (e > windowStart)
    {
        const size_t count = e - windowStart;
        const size_t blocks = (count + 3) / 4;
        auto fill = [&](auto* block) {
            for (size_t b = 0; b < blocks; ++b)
                for (int lane = 0; lane < 4; ++lane)
                {
                    const size_t i = windowStart + b * 4 + (size_t)lane;
                    // Lanes past the end of the window repeat the first particle of their block,
                    // so they hold valid data, and carry the index e, which belongs to no particle
                    // of the window.
                    const size_t source = i < e ? i : windowStart + b * 4;
                    Vector3f start, end;
                    movementOf(source, start, end, useCache);
                    FillParticleQueryLane(block[b], lane, (int32_t)(i < e ? i : e), start, end,
                                      ParticleQueryRadius(p, source, radiusFactor));
                }
        };
        if (raycast != nullptr)
        {
            dynamic_array<ParticleCollisionGroup> groups(kMemTempAlloc);
            // The blocks start uninitialised, so fill has to write all four lanes of each, the
            // spare ones included.
            groups.resize_without_fill(blocks);
            fill(groups.data());
            dynamic_array<ParticleCollisionResult> results(kMemTempAlloc);
            // Dynamic colliders are asked for only at exactly kCollisionQualityHigh; other quality
            // values pass false even when collidesWithDynamic is set.
            raycast->CollideParticles(groups.data(), (int)count, results, collidesWith.m_Bits, GetEffectiveQuality() == kCollisionQualityHigh && collidesWithDynamic,
                                      maxCollisionShapes, kQueryTriggerUseGlobal, interiorCollisions);
            for (const ParticleCollisionResult& r : results)
            {
                ParticleCollisionHit hit;
                hit.index = (uint32_t)r.index;
                CollisionStore(hit.start, r.start);
                CollisionStore(hit.movement, r.end - r.start);
                CollisionStore(hit.normal, r.normal);
                CollisionStore(hit.point, r.position);
                hit.colliderInstanceID = r.colliderInstanceID;
                hit.rigidbodyInstanceID = r.rigidbodyInstanceID;
                hits.push_back(hit);
            }
        }
        else
        {
            dynamic_array<ParticleQueryBlock2D, alignof(ParticleQueryBlock2D)> groups(kMemTempAlloc);
            groups.resize_without_fill(blocks);
            fill(groups.data());
            dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)> results(kMemTempAlloc);
            physics2D->IntersectParticles(groups.data(), (int)blocks, (int)e, results, collidesWith.m_Bits, maxCollisionShapes);
            for (const ParticleCollision2D& r : results)
            {
                ParticleCollisionHit hit;
                hit.index = (uint32_t)r.particleIndex;
                for (int a = 0; a < 3; ++a)
                {
                    hit.start[a] = r.start[a];
                    hit.movement[a] = r.direction[a];
                    hit.normal[a] = r.normal[a];
                    hit.point[a] = r.point[a];
                }
                hit.colliderInstanceID = r.colliderInstanceID;
                hit.rigidbodyInstanceID = r.bodyInstanceID;
                hits.push_back(hit);
            }
        }
        if (!world)
        {
            // Only the rotation is applied to normals, so a scaled system does not change their
            // length. The start and the movement stay in world space, which is what the cache is
            // looked up with.
            const Matrix4x4f rotation = CollisionRotationOf(toLocal);
            for (size_t h = firstNew; h < hits.size(); ++h)
            {
                CollisionStore(hits[h].point, TransformParticleQueryPoint(toLocal, CollisionLoad(hits[h].point)));
                CollisionStore(hits[h].normal, CollisionVector(rotation, CollisionLoad(hits[h].normal)));
            }
        }
        // The cache takes its hits after the conversion: its keys are world-space movements, while
        // the normals and points it returns are in simulation space and need no further transform.
        // Inserting before the lookups lets the remaining particles use this pass's results.
        if (useCache)
            for (size_t h = firstNew; h < hits.size(); ++h)
                cache->Insert(CollisionLoad(hits[h].start), CollisionLoad(hits[h].movement), CollisionLoad(hits[h].normal),
                              CollisionLoad(hits[h].point), hits[h].colliderInstanceID, hits[h].rigidbodyInstanceID,
                              cellSize);
    }
    if (!useCache)
        return;
    auto answer = [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
        {
            Vector3f start, stop;
            // Without the ray the movement is just this step's, since a lookup needs no stretched
            // segment.
            movementOf(i, start, stop, false);
            const Vector3f movement = stop - start;
            ParticleCollisionHit hit;
            Vector3f normal, point;
            // A particle with no cached surface gets no hit in this pass.
            if (!cache->Lookup(start, movement, normal, point, hit.colliderInstanceID, hit.rigidbodyInstanceID, cellSize))
                continue;
            hit.index = (uint32_t)i;
            CollisionStore(hit.start, start);
            CollisionStore(hit.movement, movement);
            CollisionStore(hit.normal, normal);
            CollisionStore(hit.point, point);
            hits.push_back(hit);
        }
    };
    // The particles before and after the queried window are answered from the cache; with from =
    // 0, w0 = 90 and e = c = 100 that is 0 to 89 and nothing at the end. The queried hits
    // therefore come first in the list, which is not in particle order.
    answer(from, w0);
    answer(e, c);
}

template<class Hits>
void CollisionModule::Respond(const ParticleModulePass& pass, Hits& hits)
{
    ParticleSystemParticles& p = pass.particles;
    const size_t n = hits.size();
    // One set of factors serves four hits, rounded up: ten hits need three sets.
    const size_t groups = (n + 3) / 4;
    HitFactors stackFactors[kCollisionStackFactorBytes / sizeof(HitFactors)];
    const bool onStack = groups * sizeof(HitFactors) <= kCollisionStackFactorBytes;
    HitFactors* factors =
        onStack ? stackFactors : static_cast<HitFactors*>(MORVA_MALLOC(kMemTempAlloc, groups * sizeof(HitFactors)));
    // All draws are made up front in ascending order, so the factors of a hit depend on its place
    // in the list and not on the backward loop below. Cached hits that are dropped later still use
    // up theirs.
    for (size_t k = 0; k < groups; ++k)
        DrawHitFactors(factors[k]);

    // Must match the cache condition in DetectWorld, since the test below is meant for hits that
    // came from the cache or from the stretched rays.
    const bool cached = GetEffectiveType() == kCollisionWorld && cache != nullptr && GetEffectiveQuality() > kCollisionQualityHigh;
    const float dt = pass.laneTimes[0];
    const float minSpeed2 = minKillSpeed * minKillSpeed;
    const float maxSpeed2 = maxKillSpeed * maxKillSpeed;
    for (size_t h = n; h-- > 0;)
    {
        const ParticleCollisionHit& hit = hits[h];
        const size_t i = hit.index;
        const Vector3f normal = CollisionLoad(hit.normal);
        // Read from the particle and not from the hit, so if a particle has more than one hit in
        // the list, the later one handled starts from the velocity the earlier one left.
        const Vector3f v = ParticleQueryTotalVelocity(p, i);
        Vector3f point = CollisionLoad(hit.point);
        if (cached)
        {
            // A cached hit counts only where this step's movement crosses its plane.
            const Vector3f m = v * dt;
            const float a = Dot(normal, m);
            // The movement must go against the normal. Leaving or parallel movements are dropped,
            // which also keeps the division below away from zero.
            if (a >= 0.0f || fabsf(a) < kCollisionMinApproach)
                continue;
            const Vector3f s = CollisionPosition(p, i) - m;
            // The fraction of the step at which the plane is crossed. With the plane at y = 0, a
            // normal of (0, 1, 0), a particle at y = -0.1 and a movement of -0.4 in y, the step
            // starts at 0.3 and f = -0.3 / -0.4 = 0.75. Outside 0 to 1 the crossing is not in this
            // step.
            const float f = Dot(point - s, normal) / a;
            if (f < 0.0f || f > 1.0f)
                continue;
            // The cached point belongs to the movement that was stored, so it is replaced by where
            // this particle meets the plane.
            point = s + m * f;
        }
        const HitFactors& k = factors[h / 4];
        RespondToCollision(p, i, normal, point, v, k.bounce[h & 3], k.loss[h & 3], k.keep[h & 3], minSpeed2, maxSpeed2);
        FollowUpHit(pass, hit, point, v);
    }
    // Only a table from the allocator is released; the stack one goes with the function.
    if (!onStack)
        MORVA_FREE(kMemTempAlloc, factors);
}

void CollisionModule::FollowUpHit(const ParticleModulePass& pass, const ParticleCollisionHit& hit, const Vector3f& point,
                                  const Vector3f& velocity) const
{
    ParticleSystemParticles& p = pass.particles;
    ParticleSystemUpdateData& data = pass.data;
    const size_t i = hit.index;
    for (size_t j = 0; j < data.collisionCount; ++j)
    {
        // Each sub emitter gets a local emission state, seeded from the system's, so the system's
        // own emission progress is not passed on or advanced here.
        ParticleSystemEmissionState emission;
        emission.Reset(data.state->emission.random.x);
        ParticleSystem::EmitSubEmitterParticles(emission, data, p, kSubEmitterCollision, j, i, kCollisionSubEmitterTime,
                                                kCollisionSubEmitterTime, 1.0f);
    }
    // Sub emitters run for every hit passed in, but an event needs a collider to name, so an ID of
    // zero ends here.
    if (!p.collisionEventsEnabled || hit.colliderInstanceID == 0)
        return;
    const bool world = SimulatesInWorld(data);
    const Matrix4x4f& toWorld = data.state->localToWorld;
    const Vector3f normal = CollisionLoad(hit.normal);
    ParticleCollisionEvent event;
    // Events are always in world space, whatever the simulation space: the point takes the full
    // transform, the normal and velocity only its 3x3 part. The velocity is the one before the
    // bounce in both paths.
    CollisionStore(event.intersection, world ? point : TransformParticleQueryPoint(toWorld, point));
    CollisionStore(event.normal, world ? normal : CollisionVector(toWorld, normal));
    CollisionStore(event.velocity, world ? velocity : CollisionVector(toWorld, velocity));
    event.colliderInstanceID = hit.colliderInstanceID;
    event.rigidbodyInstanceID = hit.rigidbodyInstanceID;
    p.collisionEvents.push_back(event);
}

// [SECTION] Messages
void CollisionModule::SendCollisionMessages(ParticleSystem& system) const
{
    GameObject* self = system.GetGameObjectPtr();
    if (self == nullptr)
        return;
    // The flag is needed because zero, the initial value of last, could also be the ID of the
    // first event.
    bool sent = false;
    int32_t last = 0;
    for (const ParticleCollisionEvent& event : system.GetParticles().collisionEvents)
    {
        // One pair of messages per body, however many particles hit it: sorted IDs 7, 7, 9 give
        // two pairs. This works only on the sorted list.
        if (sent && event.rigidbodyInstanceID == last)
            continue;
        Object* object = Object::IDToPointer(event.rigidbodyInstanceID);
        if (object == nullptr || !object->Is<Morva::Component>())
            continue;
        // Set once the ID resolves to a component, even if that component has no game object, so
        // the body's other events are skipped as well.
        sent = true;
        last = event.rigidbodyInstanceID;
        GameObject* other = static_cast<Morva::Component*>(object)->GetGameObjectPtr();
        if (other == nullptr)
            continue;
        MessageData toSelf;
        // Each side receives the other's game object as the message data.
        toSelf.SetData(static_cast<Object*>(other), TypeOf<GameObject>());
        self->SendMessageToComponents(EngineMessages::OnParticleCollision, toSelf);
        MessageData toOther;
        toOther.SetData(static_cast<Object*>(self), TypeOf<GameObject>());
        other->SendMessageToComponents(EngineMessages::OnParticleCollision, toOther);
    }
}

// [SECTION] Animation bindings
namespace
{
    // The values index kCollisionPropertyNames and are the indices used by the getter and setter,
    // so a new entry needs its name at the same place in the table. A name missing at the end
    // would leave a null pointer there without a compile error.
    enum CollisionProperty : int
    {
        kCollisionPropertyEnabled = 0,
        kCollisionPropertyDampen,
        kCollisionPropertyBounce,
        kCollisionPropertyEnergyLoss,
        kCollisionPropertyMinKillSpeed,
        kCollisionPropertyMaxKillSpeed,
        kCollisionPropertyCollidesWithDynamic,
        kCollisionPropertyInteriorCollisions,
        kCollisionPropertyRadiusScale,
        kCollisionPropertyCount,
    };
    const char* const kCollisionPropertyNames[kCollisionPropertyCount] = {
        "CollisionModule.enabled",          "CollisionModule.m_Dampen.scalar",
        "CollisionModule.m_Bounce.scalar",  "CollisionModule.m_EnergyLossOnCollision.scalar",
        "CollisionModule.minKillSpeed",     "CollisionModule.maxKillSpeed",
        "CollisionModule.collidesWithDynamic", "CollisionModule.interiorCollisions",
        "CollisionModule.radiusScale"};

    // The three lookups below split the properties by type: each index is answered by one of them
    // and gives null in the other two. The getter and setter rely on that to find the kind of
    // value.
    MinMaxCurve* CollisionCurveOf(CollisionModule& m, int index)
    {
        switch (index)
        {
        case kCollisionPropertyDampen: return &m.m_Dampen;
        case kCollisionPropertyBounce: return &m.m_Bounce;
        case kCollisionPropertyEnergyLoss: return &m.m_EnergyLossOnCollision;
        }
        return nullptr;
    }
    float* CollisionFloatOf(CollisionModule& m, int index)
    {
        switch (index)
        {
        case kCollisionPropertyMinKillSpeed: return &m.minKillSpeed;
        case kCollisionPropertyMaxKillSpeed: return &m.maxKillSpeed;
        case kCollisionPropertyRadiusScale: return &m.radiusScale;
        }
        return nullptr;
    }
    bool* CollisionBoolOf(CollisionModule& m, int index)
    {
        switch (index)
        {
        case kCollisionPropertyEnabled: return &m.enabled;
        case kCollisionPropertyCollidesWithDynamic: return &m.collidesWithDynamic;
        case kCollisionPropertyInteriorCollisions: return &m.interiorCollisions;
        }
        return nullptr;
    }
}

void CollisionModulePropertyBindings::RegisterProperties(ParticlePropertyTable& table)
{
    for (int i = 0; i < kCollisionPropertyCount; ++i)
        AddParticleProperty(table, kCollisionPropertyNames[i], *this,
                            i == kCollisionPropertyEnabled || i == kCollisionPropertyInteriorCollisions, i);
}

// Everything is read as a float: a curve gives its scalar, a flag goes through
// ParticlePropertyFromBool, and an index no lookup knows gives 0.
float CollisionModulePropertyBindings::GetFloatValue(ParticleSystem& system, int index) const
{
    CollisionModule& m = system.GetModules().collision;
    if (const MinMaxCurve* curve = CollisionCurveOf(m, index))
        return GetParticleCurveScalar(*curve);
    if (const float* value = CollisionFloatOf(m, index))
        return *value;
    if (const bool* value = CollisionBoolOf(m, index))
        return ParticlePropertyFromBool(*value);
    return 0.0f;
}

void CollisionModulePropertyBindings::SetFloatValue(ParticleSystem& system, int index, float value) const
{
    // Checked before the write is prepared, so a bad index has no effect at all.
    if (index < 0 || index >= kCollisionPropertyCount)
        return;
    PrepareParticleModuleWrite(system);
    CollisionModule& m = system.GetModules().collision;
    // The value is stored as given; the allowed ranges are applied in CheckConsistency, not here.
    if (MinMaxCurve* curve = CollisionCurveOf(m, index))
        SetParticleCurveScalar(*curve, value);
    else if (float* field = CollisionFloatOf(m, index))
        *field = value;
    else if (bool* flag = CollisionBoolOf(m, index))
        *flag = ParticlePropertyToBool(value);
}
