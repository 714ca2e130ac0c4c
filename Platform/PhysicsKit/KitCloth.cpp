// The kit's cloth: the fabric cooker, the position-based cloth solver and the cloth scene.

#include "Platform/PhysicsKit/PhysicsKitCloth.h"

#include <math.h>
#include <sched.h>

#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
// A distance between two particles (a tether: the free particle, then its anchor).
struct ClothConstraint
{
    // The same struct also stores collision capsules, where first and second index the cloth's
    // collision spheres instead of particles and restLength is 0 and never read.
    uint32_t first;
    uint32_t second;
    float restLength;
};

namespace
{
    // Guards the divisions below: a length, a squared capsule axis or a weight sum at or below
    // this counts as zero, and the code skips the work or takes a fixed fallback.
    const float kClothEpsilon = 1e-12f;
    const uint32_t kMaxCollisionSpheres = 32;
    // A cloth sleeps after this many steps below its sleep velocity.
    const uint32_t kClothStepsToSleep = 10;
    // Stretch edges within about 37 degrees of gravity are vertical (a grid's diagonals are not).
    const float kVerticalEdgeCosine = 0.8f;
    // Two edges from one particle this close to opposite make a bending pair.
    const float kBendingEdgeCosine = -0.9f;


    // Indexing element 0 of an empty array is not allowed, so an empty array answers null. Callers
    // that loop over the size never touch that null.
    template<class T>
    T* ClothArrayData(btAlignedObjectArray<T>& array) { return array.size() ? &array[0] : nullptr; }
    template<class T>
    const T* ClothArrayData(const btAlignedObjectArray<T>& array) { return array.size() ? &array[0] : nullptr; }

    float ClothLength(const Vector3f& v) { return sqrtf(SqrMagnitude(v)); }

    // An edge and the third vertex of one triangle it bounds.
    struct EdgeOpposite
    {
        uint64_t edge;
        uint32_t opposite;
        // Sorting by edge first puts the triangles that share an edge next to each other, which
        // the shearing pass relies on. The tie on opposite puts equal entries together, so
        // comparing neighbours is enough to skip them.
        bool operator<(const EdgeOpposite& b) const { return edge < b.edge || (edge == b.edge && opposite < b.opposite); }
    };

    // The smaller index goes in the high 32 bits, so the pair (3, 1) and the pair (1, 3) give the
    // same key and an edge walked in both directions collapses to one. The cast comes before the
    // shift because a 32-bit value cannot be shifted by 32.
    uint64_t ClothPairKey(uint32_t a, uint32_t b) { return a < b ? ((uint64_t)a << 32) | b : ((uint64_t)b << 32) | a; }

    void ClothSortUnique(btAlignedObjectArray<uint64_t>& keys)
    {
        // Taking the address of element 0 below needs at least one key.
        if (keys.size() == 0)
            return;
        uint64_t* begin = &keys[0];
        std::sort(begin, begin + keys.size());
        const int kept = (int)(std::unique(begin, begin + keys.size()) - begin);
        keys.resize(kept);
    }

    Quaternionf ClothNormalized(const Quaternionf& q)
    {
        const float length = sqrtf(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // A zero quaternion has no direction to keep, so it becomes the identity instead of
        // dividing by zero.
        return length > 0.0f ? q / length : Quaternionf(0, 0, 0, 1);
    }

    // Between two poses along the shorter arc.
    Pose ClothInterpolatePose(const Pose& a, const Pose& b, float t)
    {
        Quaternionf qb = b.q;
        // q and -q are the same rotation, but blending towards the one with a negative dot product
        // would turn the long way round. The blend is linear and then normalized, so the angle
        // does not advance at a perfectly even rate.
        if (a.q.x * qb.x + a.q.y * qb.y + a.q.z * qb.z + a.q.w * qb.w < 0.0f)
            qb = -qb;
        return Pose(a.p + (b.p - a.p) * t, ClothNormalized(a.q * (1.0f - t) + qb * t));
    }

    Vector3f ClothScale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
    float ClothClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    // Pushes p out of the sphere; answers the contact normal when it did.
    bool ClothPushOut(Vector3f& p, const Vector3f& centre, float radius, Vector3f& normal)
    {
        const Vector3f d = p - centre;
        const float squared = SqrMagnitude(d);
        // Compares squares, so a point outside costs no square root. A point exactly on the
        // surface counts as outside, and so p and normal stay untouched for it.
        if (squared >= radius * radius)
            return false;
        const float length = sqrtf(squared);
        // A point at the very centre has no outward direction, so it leaves along +Y of the
        // cloth's frame.
        normal = length > kClothEpsilon ? d / length : Vector3f(0, 1, 0);
        p = centre + normal * radius;
        return true;
    }
}  // namespace

// [SECTION] Fabric
class ClothFabricImpl final : public ClothFabric
{
public:
    uint32_t getNbParticles() const override { return m_ParticleCount; }
    uint32_t getNbConstraints(ClothPhaseType phase) const override
    {
        return phase < kClothPhaseCount ? (uint32_t)m_Phases[phase].size() : 0;
    }
    uint32_t getNbTethers() const override { return (uint32_t)m_Tethers.size(); }
    // The capacity counts constraints, not indices: the indices buffer needs room for two entries
    // per constraint and restLengths for one. The return value is the number written, which is
    // smaller than the capacity when the phase holds fewer.
    uint32_t getConstraints(ClothPhaseType phase, uint32_t* indices, float* restLengths, uint32_t capacity) const override
    {
        if (phase >= kClothPhaseCount)
            return 0;
        const btAlignedObjectArray<ClothConstraint>& constraints = m_Phases[phase];
        uint32_t written = 0;
        for (; written < capacity && written < (uint32_t)constraints.size(); ++written)
        {
            indices[written * 2] = constraints[(int)written].first;
            indices[written * 2 + 1] = constraints[(int)written].second;
            restLengths[written] = constraints[(int)written].restLength;
        }
        return written;
    }
    void release() override { KitDelete(this); }

    uint32_t m_ParticleCount = 0;
    // Filled by CookClothFabric and only read by the solver afterwards, which lets several cloths
    // share one fabric.
    btAlignedObjectArray<ClothConstraint> m_Phases[kClothPhaseCount];
    btAlignedObjectArray<ClothConstraint> m_Tethers;
};

// Builds the constraint lists from the rest shape: it copies the mesh into plain arrays, checks
// it, derives the unique edges, and from those the stretching, shearing and bending pairs and the
// tethers. Rest lengths are the distances between the given points. A bad mesh is reported and
// answers null; the caller releases the returned fabric.
ClothFabric* CookClothFabric(const ClothMeshDesc& desc, const Vector3f& gravityDirection, bool)
{
    const uint32_t count = desc.points.count;
    const uint32_t triangleCount = desc.triangles.count;
    if (desc.quads.count != 0 || count == 0 || triangleCount == 0 || desc.points.data == nullptr ||
        desc.triangles.data == nullptr)
    {
        KIT_REPORT(kErrorInvalidParameter, "CookClothFabric: a fabric needs points and triangles and takes no quads");
        return nullptr;
    }
    const bool shortIndices = (desc.flags & kMesh16BitIndices) != 0;
    // A stride of 0 means tightly packed data. For triangles that is three indices: 6 bytes with
    // 16-bit indices, 12 with 32-bit ones.
    const uint32_t pointStride = desc.points.stride ? desc.points.stride : (uint32_t)sizeof(Vector3f);
    const uint32_t massStride = desc.invMasses.stride ? desc.invMasses.stride : (uint32_t)sizeof(float);
    const uint32_t triangleStride = desc.triangles.stride ? desc.triangles.stride : (shortIndices ? 6u : 12u);
    btAlignedObjectArray<Vector3f> points;
    btAlignedObjectArray<float> weights;
    points.resize((int)count);
    weights.resize((int)count);
    for (uint32_t i = 0; i < count; ++i)
    {
        points[(int)i] = *reinterpret_cast<const Vector3f*>(static_cast<const uint8_t*>(desc.points.data) + i * pointStride);
        // Without inverse masses every particle counts as free with weight 1, so the fabric gets
        // no tethers. These weights serve the cooking only; the solver reads the invWeight of the
        // cloth's own particles.
        weights[(int)i] = desc.invMasses.data != nullptr
                              ? *reinterpret_cast<const float*>(static_cast<const uint8_t*>(desc.invMasses.data) + i * massStride)
                              : 1.0f;
    }
    btAlignedObjectArray<uint32_t> triangles;
    triangles.resize((int)triangleCount * 3);
    for (uint32_t t = 0; t < triangleCount; ++t)
        for (uint32_t k = 0; k < 3; ++k)
        {
            const uint8_t* entry = static_cast<const uint8_t*>(desc.triangles.data) + t * triangleStride;
            const uint32_t index = shortIndices ? reinterpret_cast<const uint16_t*>(entry)[k] : reinterpret_cast<const uint32_t*>(entry)[k];
            // Checked before the fabric is allocated, so this return has nothing to free. The
            // loops below index points and weights with these values unchecked.
            if (index >= count)
            {
                KIT_REPORT(kErrorInvalidParameter, "CookClothFabric: triangle %u names particle %u of %u", t, index, count);
                return nullptr;
            }
            triangles[(int)(t * 3 + k)] = index;
        }

    ClothFabricImpl* fabric = KitNew<ClothFabricImpl>();
    if (fabric == nullptr)
        return nullptr;
    fabric->m_ParticleCount = count;
    // Captures by reference and appends to the phase list, so the order of the calls is the order
    // in which the solver visits the constraints.
    auto add = [&](ClothPhaseType phase, uint32_t a, uint32_t b) {
        if (weights[(int)a] <= 0.0f && weights[(int)b] <= 0.0f)
            return;  // nothing to move
        fabric->m_Phases[phase].push_back(ClothConstraint{a, b, ClothLength(points[(int)b] - points[(int)a])});
    };

    btAlignedObjectArray<EdgeOpposite> edgeOpposites;
    btAlignedObjectArray<uint64_t> edges;
    for (uint32_t t = 0; t < triangleCount; ++t)
        for (uint32_t k = 0; k < 3; ++k)
        {
            const uint32_t a = triangles[(int)(t * 3 + k)], b = triangles[(int)(t * 3 + (k + 1) % 3)];
            const uint32_t c = triangles[(int)(t * 3 + (k + 2) % 3)];
            // A triangle that repeats a vertex yields an edge of no extent, which would only add a
            // constraint from a particle to itself.
            if (a == b)
                continue;
            edges.push_back(ClothPairKey(a, b));
            edgeOpposites.push_back(EdgeOpposite{ClothPairKey(a, b), c});
        }
    // An inner edge was pushed once per triangle; after this it is there once. Otherwise it would
    // be solved twice per pass and be stiffer than a border edge.
    ClothSortUnique(edges);
    if (edgeOpposites.size() != 0)
        std::sort(&edgeOpposites[0], &edgeOpposites[0] + edgeOpposites.size());
    // Stretching: every edge, vertical when it runs along gravity.
    const float gravityLength = ClothLength(gravityDirection);
    for (int e = 0; e < edges.size(); ++e)
    {
        const uint32_t a = (uint32_t)(edges[e] >> 32), b = (uint32_t)edges[e];
        const Vector3f d = points[(int)b] - points[(int)a];
        const float length = ClothLength(d);
        // The absolute value makes the test independent of which end has the lower index.
        // Comparing against the product of both lengths avoids normalizing, so gravityDirection
        // need not be a unit vector. With a zero gravity direction all edges go to the horizontal
        // phase.
        const bool vertical = gravityLength > 0.0f && length > 0.0f &&
                              fabsf(Dot(d, gravityDirection)) >= kVerticalEdgeCosine * length * gravityLength;
        add(vertical ? kClothPhaseVertical : kClothPhaseHorizontal, a, b);
    }
    // Shearing: an edge shared by two triangles joins their opposite vertices.
    btAlignedObjectArray<uint64_t> shear;
    // Looks at neighbours in sorted order. Triangles (0, 1, 2) and (0, 2, 3) share edge 0-2 with
    // opposites 1 and 3, which gives the pair 1-3. A border edge has a single entry and gives
    // nothing; an edge of three triangles joins consecutive opposites only.
    for (int e = 0; e + 1 < edgeOpposites.size(); ++e)
        if (edgeOpposites[e].edge == edgeOpposites[e + 1].edge &&
            edgeOpposites[e].opposite != edgeOpposites[e + 1].opposite)
            shear.push_back(ClothPairKey(edgeOpposites[e].opposite, edgeOpposites[e + 1].opposite));
    ClothSortUnique(shear);
    // Bending: the ends of two nearly opposite edges of one particle.
    btAlignedObjectArray<uint64_t> bend;
    btAlignedObjectArray<int> firstEdge;  // per particle: its neighbours written so far
    btAlignedObjectArray<uint32_t> neighbours;
    btAlignedObjectArray<int> neighbourStart;
    // One flat array holds the neighbours of all particles; those of particle i lie from
    // neighbourStart[i] up to, but not including, neighbourStart[i + 1]. The extra last entry
    // closes the range of the last particle and gives the total size.
    neighbourStart.resize((int)count + 1, 0);
    for (int e = 0; e < edges.size(); ++e)
    {
        // Counts go one slot further on, so that the running sum below turns them into start
        // offsets. Edges 0-1 and 1-2 count as 0, 1, 2, 1 and sum to 0, 1, 3, 4: particle 1 owns
        // slots 1 and 2.
        neighbourStart[(int)(edges[e] >> 32) + 1]++;
        neighbourStart[(int)(uint32_t)edges[e] + 1]++;
    }
    for (uint32_t i = 0; i < count; ++i)
        neighbourStart[(int)i + 1] += neighbourStart[(int)i];
    neighbours.resize(neighbourStart[(int)count]);
    firstEdge.resize((int)count, 0);
    for (int e = 0; e < edges.size(); ++e)
    {
        const uint32_t a = (uint32_t)(edges[e] >> 32), b = (uint32_t)edges[e];
        // firstEdge is the write cursor within a particle's range. It cannot run past the range,
        // because the counting pass above walked the same edges.
        neighbours[neighbourStart[(int)a] + firstEdge[(int)a]++] = b;
        neighbours[neighbourStart[(int)b] + firstEdge[(int)b]++] = a;
    }
    for (uint32_t i = 0; i < count; ++i)
        for (int x = neighbourStart[(int)i]; x < neighbourStart[(int)i + 1]; ++x)
            for (int y = x + 1; y < neighbourStart[(int)i + 1]; ++y)
            {
                // Both edges point away from particle i, so a straight line through i gives a
                // cosine of -1. The limit of -0.9 accepts pairs that bend by up to about 26
                // degrees in the rest shape.
                const Vector3f da = points[(int)neighbours[x]] - points[(int)i];
                const Vector3f db = points[(int)neighbours[y]] - points[(int)i];
                const float la = ClothLength(da), lb = ClothLength(db);
                if (la > 0.0f && lb > 0.0f && Dot(da, db) < kBendingEdgeCosine * la * lb)
                    bend.push_back(ClothPairKey(neighbours[x], neighbours[y]));
            }
    // The same two ends can be found through different middle particles, so duplicates are dropped
    // here too. The shear and bend lists are not compared with each other: a pair may be in both
    // phases.
    ClothSortUnique(bend);
    for (int s = 0; s < shear.size(); ++s)
        add(kClothPhaseShearing, (uint32_t)(shear[s] >> 32), (uint32_t)shear[s]);
    for (int s = 0; s < bend.size(); ++s)
        add(kClothPhaseBending, (uint32_t)(bend[s] >> 32), (uint32_t)bend[s]);

    // Tethers: every free particle to its nearest fixed one.
    btAlignedObjectArray<uint32_t> fixedParticles;
    for (uint32_t i = 0; i < count; ++i)
        if (weights[(int)i] <= 0.0f)
            fixedParticles.push_back(i);
    // A cloth without fixed particles has nothing to hang from and gets no tethers.
    if (fixedParticles.size() != 0)
        for (uint32_t i = 0; i < count; ++i)
        {
            if (weights[(int)i] <= 0.0f)
                continue;
            uint32_t best = fixedParticles[0];
            // Squared distances are enough to find the nearest, and the root is taken once at the
            // end. This is the straight line through space, not the path along the fabric. Work
            // grows with free times fixed particles, which matters for cooking at run time.
            float bestDistance = SqrMagnitude(points[(int)best] - points[(int)i]);
            for (int f = 1; f < fixedParticles.size(); ++f)
            {
                const float distance = SqrMagnitude(points[(int)fixedParticles[f]] - points[(int)i]);
                // The strict comparison keeps the earlier candidate on a tie, and fixedParticles
                // is in ascending order, so the lowest index wins and cooking the same mesh again
                // gives the same tethers.
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = fixedParticles[f];
                }
            }
            fabric->m_Tethers.push_back(ClothConstraint{i, best, sqrtf(bestDistance)});
        }
    return fabric;
}

// [SECTION] Cloth
class ClothSceneImpl;

// Particles live in the cloth's own frame, given by m_Pose. Velocity is not stored: it is the
// difference between m_Current and m_Previous, so writing to either of them changes the motion.
// The fabric is held by reference and not released with the cloth, so it has to outlive it.
class ClothImpl final : public Cloth
{
public:
    ClothImpl(const Pose& pose, ClothFabricImpl& fabric) : m_Fabric(fabric), m_Pose(pose), m_TargetPose(pose) {}
    ~ClothImpl() override {}

    uint32_t getNbParticles() const override { return m_Fabric.m_ParticleCount; }
    const ClothParticle* lockParticleData() override;
    void unlockParticleData() override {}
    // A null current keeps the positions; a null previous copies the current ones, which means
    // zero velocity. Passing null for both therefore stops the cloth where it is. The current
    // entry is written first because the previous one may be taken from it. A non-null array needs
    // one entry per particle.
    void setParticles(const ClothParticle* current, const ClothParticle* previous) override
    {
        for (uint32_t i = 0; i < m_Fabric.m_ParticleCount; ++i)
        {
            if (current != nullptr)
                m_Current[(int)i] = current[i];
            m_Previous[(int)i] = previous != nullptr ? previous[i] : m_Current[(int)i];
        }
    }

    // A teleport: with both poses equal the next step sees no frame motion, so the particles go
    // along without being swung. setTargetPose instead leaves m_Pose behind, and the next step
    // spreads the difference over its sub-steps.
    void setGlobalPose(const Pose& pose) override
    {
        m_Pose = pose;
        m_TargetPose = pose;
    }
    Pose getGlobalPose() const override { return m_Pose; }
    void setTargetPose(const Pose& pose) override { m_TargetPose = pose; }
    // Jumps to the target at once, dropping the frame motion that the next step would have passed
    // on to the particles.
    void clearInterpolation() override { m_Pose = m_TargetPose; }

    void setMotionConstraints(const ClothSphere* spheres) override { CopySpheres(m_Motion, spheres); }
    uint32_t getNbMotionConstraints() const override { return (uint32_t)m_Motion.size(); }
    bool getMotionConstraints(ClothSphere* spheres) const override { return ReadSpheres(m_Motion, spheres); }
    void setSeparationConstraints(const ClothSphere* spheres) override { CopySpheres(m_Separation, spheres); }
    uint32_t getNbSeparationConstraints() const override { return (uint32_t)m_Separation.size(); }
    bool getSeparationConstraints(ClothSphere* spheres) const override { return ReadSpheres(m_Separation, spheres); }

    void setCollisionSpheres(const ClothSphere* spheres, uint32_t count) override
    {
        if (count > kMaxCollisionSpheres)
        {
            KIT_REPORT(kErrorInvalidParameter, "setCollisionSpheres: at most %u spheres, %u kept", kMaxCollisionSpheres,
                       kMaxCollisionSpheres);
            count = kMaxCollisionSpheres;
        }
        m_Spheres.resize((int)count);
        for (uint32_t i = 0; i < count; ++i)
            m_Spheres[(int)i] = spheres[i];
        // Capsules naming spheres that are gone go with them.
        for (int c = m_Capsules.size() - 1; c >= 0; --c)
            if (m_Capsules[c].first >= count || m_Capsules[c].second >= count)
            {
                m_Capsules[c] = m_Capsules[m_Capsules.size() - 1];
                m_Capsules.pop_back();
            }
    }
    uint32_t getNbCollisionSpheres() const override { return (uint32_t)m_Spheres.size(); }
    // Points into the cloth's own array, or is null when there are no spheres. The next
    // setCollisionSpheres may move or overwrite that memory.
    const ClothSphere* getCollisionSpheres() const override { return ClothArrayData(m_Spheres); }
    bool addCollisionCapsule(uint32_t first, uint32_t second) override
    {
        // Capsules refer to spheres by index, so the spheres have to be set first. Two equal
        // indices are refused, as a single sphere already collides by itself.
        if (first >= (uint32_t)m_Spheres.size() || second >= (uint32_t)m_Spheres.size() || first == second)
        {
            KIT_REPORT(kErrorInvalidParameter, "addCollisionCapsule: spheres %u and %u are not two of the cloth's", first,
                       second);
            return false;
        }
        m_Capsules.push_back(ClothConstraint{first, second, 0.0f});
        return true;
    }
    uint32_t getNbCollisionCapsules() const override { return (uint32_t)m_Capsules.size(); }
    void setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vector3f* weights) override;
    // Four entries per virtual particle: three particle indices and the index of a weight set.
    uint32_t getNbVirtualParticles() const override { return (uint32_t)m_VirtualIndices.size() / 4; }
    uint32_t getNbVirtualParticleWeights() const override { return (uint32_t)m_VirtualWeights.size(); }

    void setStretchConfig(ClothPhaseType phase, const ClothStretchConfig& config) override
    {
        if (phase < kClothPhaseCount)
        {
            m_Stretch[phase] = config;
            m_Stretch[phase].stiffness = ClothClamp01(config.stiffness);
        }
    }
    ClothStretchConfig getStretchConfig(ClothPhaseType phase) const override
    {
        return phase < kClothPhaseCount ? m_Stretch[phase] : ClothStretchConfig();
    }
    void setTetherConfig(const ClothTetherConfig& config) override
    {
        m_Tether.stiffness = ClothClamp01(config.stiffness);
        // At least 1, so a tether never pulls a particle closer to its anchor than it was in the
        // rest shape.
        m_Tether.stretchLimit = config.stretchLimit < 1.0f ? 1.0f : config.stretchLimit;
    }
    ClothTetherConfig getTetherConfig() const override { return m_Tether; }
    // Clamped per axis so that the share of velocity kept in SubStep, one minus this, stays
    // between 0 and 1. It applies once per sub-step, so a higher solver frequency damps more over
    // the same time.
    void setDampingCoefficient(const Vector3f& d) override { m_Damping = Vector3f(ClothClamp01(d.x), ClothClamp01(d.y), ClothClamp01(d.z)); }
    Vector3f getDampingCoefficient() const override { return m_Damping; }
    void setLinearInertiaScale(const Vector3f& s) override { m_LinearInertia = s; }
    Vector3f getLinearInertiaScale() const override { return m_LinearInertia; }
    void setAngularInertiaScale(const Vector3f& s) override { m_AngularInertia = s; }
    Vector3f getAngularInertiaScale() const override { return m_AngularInertia; }
    void setFrictionCoefficient(float friction) override { m_Friction = ClothClamp01(friction); }
    float getFrictionCoefficient() const override { return m_Friction; }
    void setCollisionMassScale(float scale) override { m_CollisionMassScale = scale < 0.0f ? 0.0f : scale; }
    float getCollisionMassScale() const override { return m_CollisionMassScale; }
    void setClothFlag(ClothFlag flag, bool value) override { m_ClothFlags = value ? m_ClothFlags | flag : m_ClothFlags & ~flag; }
    uint32_t getClothFlags() const override { return m_ClothFlags; }
    void setActorFlag(ClothActorFlag flag, bool value) override { m_ActorFlags = value ? m_ActorFlags | flag : m_ActorFlags & ~flag; }
    uint32_t getActorFlags() const override { return m_ActorFlags; }
    // Written so that NaN fails the comparison and becomes 1 as well. Step multiplies by this to
    // get its number of sub-steps.
    void setSolverFrequency(float frequency) override { m_SolverFrequency = frequency >= 1.0f ? frequency : 1.0f; }
    float getSolverFrequency() const override { return m_SolverFrequency; }
    void setExternalAcceleration(const Vector3f& a) override { m_ExternalAcceleration = a; }
    Vector3f getExternalAcceleration() const override { return m_ExternalAcceleration; }
    void setSleepLinearVelocity(float v) override { m_SleepVelocity = v > 0.0f ? v : 0.0f; }
    float getSleepLinearVelocity() const override { return m_SleepVelocity; }
    bool isSleeping() const override { return m_Sleeping; }
    void wakeUp() override
    {
        m_Sleeping = false;
        // Without this reset a cloth that had fallen asleep by itself would still have a full
        // count and sleep again after a single quiet step.
        m_QuietSteps = 0;
    }
    void putToSleep() override { m_Sleeping = true; }

    Bounds3 getWorldBounds(float inflation) const override;
    ClothScene* getScene() const override;
    const ClothFabric& getFabric() const override { return m_Fabric; }
    void release() override;

    // Has to run once before the cloth is used: the constructor leaves the particle arrays empty,
    // and setParticles writes by index without resizing. Answers false when an array did not reach
    // its size; CreateCloth then deletes the cloth.
    bool Initialize(const ClothParticle* particles)
    {
        const int count = (int)m_Fabric.m_ParticleCount;
        m_Current.resize(count);
        m_Previous.resize(count);
        if (m_Current.size() != count || m_Previous.size() != count)
            return false;
        setParticles(particles, nullptr);
        return true;
    }
    // One scene step: sub-steps at the solver frequency (none for a step of 0).
    void Step(float dt, const Vector3f& worldGravity);

    // The back pointer that marks membership. The scene sets it in addActor and clears it in
    // removeActor and in its own release; it does not own the cloth.
    ClothSceneImpl* m_Scene = nullptr;

private:
    void CopySpheres(btAlignedObjectArray<ClothSphere>& target, const ClothSphere* spheres)
    {
        // A null pointer empties the array, which turns the constraint off, because SubStep
        // applies these spheres only when there is one per particle. Otherwise the caller's array
        // has to hold one sphere per particle.
        target.resize(spheres != nullptr ? (int)m_Fabric.m_ParticleCount : 0);
        for (int i = 0; i < target.size(); ++i)
            target[i] = spheres[i];
    }
    static bool ReadSpheres(const btAlignedObjectArray<ClothSphere>& source, ClothSphere* spheres)
    {
        if (source.size() == 0 || spheres == nullptr)
            return false;
        for (int i = 0; i < source.size(); ++i)
            spheres[i] = source[i];
        return true;
    }
    void SubStep(float h, const Pose& from, const Pose& to, const Vector3f& worldGravity);
    void SolveDistance(const btAlignedObjectArray<ClothConstraint>& constraints, float stiffness);
    void Collide();
    // The point pushed out of the collision shapes; true with its contact normal.
    bool CollidePoint(Vector3f& point, Vector3f& normal) const;

    ClothFabricImpl& m_Fabric;
    Pose m_Pose;
    Pose m_TargetPose;
    btAlignedObjectArray<ClothParticle> m_Current;
    btAlignedObjectArray<ClothParticle> m_Previous;
    btAlignedObjectArray<ClothSphere> m_Motion;
    btAlignedObjectArray<ClothSphere> m_Separation;
    btAlignedObjectArray<ClothSphere> m_Spheres;
    btAlignedObjectArray<ClothConstraint> m_Capsules;
    btAlignedObjectArray<uint32_t> m_VirtualIndices;
    btAlignedObjectArray<Vector3f> m_VirtualWeights;
    ClothStretchConfig m_Stretch[kClothPhaseCount];
    ClothTetherConfig m_Tether;
    Vector3f m_Damping = Vector3f(0, 0, 0);
    Vector3f m_LinearInertia = Vector3f(1, 1, 1);
    Vector3f m_AngularInertia = Vector3f(1, 1, 1);
    Vector3f m_ExternalAcceleration = Vector3f(0, 0, 0);
    float m_Friction = 0.0f;
    float m_CollisionMassScale = 0.0f;
    float m_SolverFrequency = 60.0f;
    float m_SleepVelocity = 0.0f;
    uint32_t m_ClothFlags = 0;
    uint32_t m_ActorFlags = 0;
    uint32_t m_QuietSteps = 0;
    bool m_Sleeping = false;
};

// Replaces the whole set. An entry that names a particle or weight set out of range is reported
// and skipped while the others stay, so getNbVirtualParticles can be lower than count. The check
// here is what lets Collide index without testing.
void ClothImpl::setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vector3f* weights)
{
    m_VirtualIndices.resize(0);
    m_VirtualWeights.resize(0);
    for (uint32_t w = 0; weights != nullptr && w < weightCount; ++w)
        m_VirtualWeights.push_back(weights[w]);
    for (uint32_t v = 0; indices != nullptr && v < count; ++v)
    {
        const uint32_t* entry = indices + v * 4;
        if (entry[0] >= m_Fabric.m_ParticleCount || entry[1] >= m_Fabric.m_ParticleCount ||
            entry[2] >= m_Fabric.m_ParticleCount || entry[3] >= weightCount)
        {
            KIT_REPORT(kErrorInvalidParameter, "setVirtualParticles: virtual particle %u names no particle or weight set", v);
            continue;
        }
        for (uint32_t k = 0; k < 4; ++k)
            m_VirtualIndices.push_back(entry[k]);
    }
}

Bounds3 ClothImpl::getWorldBounds(float inflation) const
{
    Bounds3 bounds{m_Pose.p, m_Pose.p};
    if (m_Current.size() == 0)
        return bounds;
    Vector3f lo = m_Current[0].pos, hi = lo;
    for (int i = 1; i < m_Current.size(); ++i)
    {
        const Vector3f& p = m_Current[i].pos;
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // The three low bits of corner choose high or low per axis: 5 is binary 101, so high x, low y,
    // high z. Turning the corners of the local box, not the particles, gives a world box that
    // contains the cloth but may be larger than the tightest one.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f local((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        const Vector3f world = m_Pose.TransformPoint(local);
        if (corner == 0)
            bounds.minimum = bounds.maximum = world;
        bounds.minimum = Vector3f(std::min(bounds.minimum.x, world.x), std::min(bounds.minimum.y, world.y),
                                  std::min(bounds.minimum.z, world.z));
        bounds.maximum = Vector3f(std::max(bounds.maximum.x, world.x), std::max(bounds.maximum.y, world.y),
                                  std::max(bounds.maximum.z, world.z));
    }
    const Vector3f centre = (bounds.minimum + bounds.maximum) * 0.5f;
    // Inflation scales the box about its centre: 1 keeps it, 1.1 makes it ten percent larger and 0
    // shrinks it to a point.
    const Vector3f half = (bounds.maximum - bounds.minimum) * (0.5f * inflation);
    return Bounds3{centre - half, centre + half};
}

void ClothImpl::Step(float dt, const Vector3f& worldGravity)
{
    if (!(dt > 0.0f) || m_Sleeping)
    {
        // Particles are relative to the pose, so a sleeping cloth still follows its target, as a
        // rigid shape. The negated comparison also brings a NaN step here.
        m_Pose = m_TargetPose;
        return;
    }
    // Rounds to the nearest whole number of sub-steps, with at least one. At 60 Hz a step of 1/30
    // s gives 2 sub-steps of 1/60 s, and one of 0.004 s gives 0.24, hence a single sub-step of the
    // full 0.004 s.
    const uint32_t steps = std::max(1u, (uint32_t)(dt * m_SolverFrequency + 0.5f));
    const float h = dt / (float)steps;
    const Pose start = m_Pose;
    float fastest = 0.0f;
    for (uint32_t s = 0; s < steps; ++s)
    {
        // Both poses come from the fixed start, so the end of one sub-step is the beginning of the
        // next and the last one ends at the target. m_Pose itself changes only after the loop.
        const Pose from = ClothInterpolatePose(start, m_TargetPose, (float)s / (float)steps);
        const Pose to = ClothInterpolatePose(start, m_TargetPose, (float)(s + 1) / (float)steps);
        SubStep(h, from, to, worldGravity);
    }
    // Measures only the last sub-step, which is why the limit below is multiplied by h and not by
    // dt. The distances are in the cloth's frame, and a single fast particle keeps the whole cloth
    // awake.
    for (int i = 0; i < m_Current.size(); ++i)
        fastest = std::max(fastest, SqrMagnitude(m_Current[i].pos - m_Previous[i].pos));
    m_Pose = m_TargetPose;
    // The comparison is strict, so a sleep velocity of 0 never lets the cloth fall asleep by
    // itself, even when nothing moves.
    const bool quiet = sqrtf(fastest) < m_SleepVelocity * h;
    m_QuietSteps = quiet ? m_QuietSteps + 1 : 0;
    if (m_QuietSteps >= kClothStepsToSleep)
        m_Sleeping = true;
}

// One position-based step: predict positions from the implied velocity, then correct them
// directly. Later corrections can undo part of earlier ones, so the order is a ranking:
// stretching, shearing and bending, then tethers, collision, separation spheres, and the motion
// spheres last. As the velocity is the difference of positions, corrections feed into the next
// sub-step's motion.
void ClothImpl::SubStep(float h, const Pose& from, const Pose& to, const Vector3f& worldGravity)
{
    const int count = m_Current.size();
    ClothParticle* current = ClothArrayData(m_Current);
    ClothParticle* previous = ClothArrayData(m_Previous);
    // The frame's motion: a particle left where it was in the world moves by this in the
    // cloth's frame; the inertia scale says how much of it the particle keeps.
    const Pose delta = to.Inverse() * from;
    const Vector3f gravity = (m_ActorFlags & kClothDisableGravity) ? Vector3f(0, 0, 0) : to.RotateInverse(worldGravity);
    // An acceleration over a sub-step moves a particle by a times h squared. Gravity is turned
    // into the cloth's frame first, while the external acceleration is added as it is, so it is
    // read in that frame. A gravity of 9.81 at h = 1/60 adds about 0.0027 per sub-step.
    const Vector3f acceleration = (gravity + m_ExternalAcceleration) * (h * h);
    const Vector3f keep = Vector3f(1, 1, 1) - m_Damping;
    // A frame at rest moves no particle: the common case goes without the transform.
    const bool frameMoves = delta.p.x != 0.0f || delta.p.y != 0.0f || delta.p.z != 0.0f || delta.q.x != 0.0f ||
                            delta.q.y != 0.0f || delta.q.z != 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // Fixed particles keep their local position, so they travel rigidly with the frame.
        if (current[i].invWeight <= 0.0f)
            continue;
        Vector3f x = current[i].pos;
        Vector3f xPrevious = previous[i].pos;
        if (frameMoves)
        {
            // If the frame moves by +1 in x without turning, delta is -1. At a scale of 1 the
            // particle shifts by -1 locally and so stays where it was in the world; at 0 it is
            // carried along; at 0.25 it lags by a quarter.
            x = x + ClothScale(delta.TransformPoint(x) - x, m_LinearInertia);
            // The previous position gets the same treatment, so that the frame's motion does not
            // show up as particle velocity in the difference below.
            xPrevious = xPrevious + ClothScale(delta.TransformPoint(xPrevious) - xPrevious, m_LinearInertia);
        }
        // Stored before the prediction, so at the end of the sub-step current minus previous holds
        // the motion with all corrections. Collide and the sleep test in Step both read that
        // difference.
        previous[i].pos = x;
        current[i].pos = x + ClothScale(x - xPrevious, keep) + acceleration;
    }
    const ClothPhaseType order[] = {kClothPhaseVertical, kClothPhaseHorizontal, kClothPhaseShearing, kClothPhaseBending};
    for (ClothPhaseType phase : order)
        SolveDistance(m_Fabric.m_Phases[phase], m_Stretch[phase].stiffness * m_Stretch[phase].stiffnessMultiplier);
    if (m_Tether.stiffness > 0.0f)
        for (int t = 0; t < m_Fabric.m_Tethers.size(); ++t)
        {
            const ClothConstraint& tether = m_Fabric.m_Tethers[t];
            Vector3f& p = current[tether.first].pos;
            const Vector3f d = p - current[tether.second].pos;
            const float length = ClothLength(d);
            const float limit = tether.restLength * m_Tether.stretchLimit;
            // Acts only beyond the limit and moves only the free end. With rest length 2 and a
            // stretch limit of 1.1 the limit is 2.2; at distance 2.7 and stiffness 0.5 the
            // particle moves 0.25 towards its anchor. This stops long hanging cloth from
            // stretching in a single pass, where edge constraints would need many.
            if (length > limit && length > kClothEpsilon)
                p = p - d * (m_Tether.stiffness * (length - limit) / length);
        }
    Collide();
    if (m_Separation.size() == count)
        for (int i = 0; i < count; ++i)
        {
            Vector3f normal;
            if (current[i].invWeight > 0.0f)
                ClothPushOut(current[i].pos, m_Separation[i].pos, m_Separation[i].radius, normal);
        }
    if (m_Motion.size() == count)
        for (int i = 0; i < count; ++i)
        {
            const ClothSphere& sphere = m_Motion[i];
            Vector3f& p = current[i].pos;
            // A radius of 0 pins the particle to the sphere's centre, and a fixed particle goes
            // there whatever the radius. This is how an animation can drive the fixed ones.
            if (current[i].invWeight <= 0.0f || sphere.radius <= 0.0f)
            {
                p = sphere.pos;
                // Moving the previous position along leaves a fixed particle with no velocity, so
                // its driven motion does not count in the sleep test.
                if (current[i].invWeight <= 0.0f)
                    previous[i].pos = p;
                continue;
            }
            const Vector3f d = p - sphere.pos;
            const float squared = SqrMagnitude(d);
            // Pulls the particle back onto the surface along the line to the centre. The radius is
            // positive here, so the root is of a positive number and the division is defined.
            if (squared > sphere.radius * sphere.radius)
                p = sphere.pos + d * (sphere.radius / sqrtf(squared));
        }
}

// One pass over the list, writing positions in place, so a constraint already sees the corrections
// of those before it and the order of the list affects the result. Stiffness is the share of the
// error removed in the pass; what remains is left to later sub-steps.
void ClothImpl::SolveDistance(const btAlignedObjectArray<ClothConstraint>& constraints, float stiffness)
{
    if (stiffness <= 0.0f)
        return;
    ClothParticle* p = ClothArrayData(m_Current);
    for (int c = 0; c < constraints.size(); ++c)
    {
        const ClothConstraint& constraint = constraints[c];
        ClothParticle& a = p[constraint.first];
        ClothParticle& b = p[constraint.second];
        const float weights = a.invWeight + b.invWeight;
        const Vector3f d = b.pos - a.pos;
        const float length = ClothLength(d);
        // Two fixed ends cannot move, and two particles at the same place give no direction to
        // push along.
        if (weights <= 0.0f || length <= kClothEpsilon)
            continue;
        // The error is split by inverse weight. At rest length 1, length 1.5, stiffness 1 and both
        // weights 1 the factor is 0.5 / (1.5 * 2), and each end moves 0.25. If a is fixed, its
        // share is 0 and b moves the full 0.5.
        const Vector3f correction = d * (stiffness * (length - constraint.restLength) / (length * weights));
        a.pos = a.pos + correction * a.invWeight;
        b.pos = b.pos - correction * b.invWeight;
    }
}

// Tests the capsules, then the spheres, one after the other on the already moved point. The normal
// is that of the last shape that pushed, and it stays unset when the answer is false.
bool ClothImpl::CollidePoint(Vector3f& point, Vector3f& normal) const
{
    bool hit = false;
    Vector3f n;
    for (int c = 0; c < m_Capsules.size(); ++c)
    {
        const ClothSphere& a = m_Spheres[(int)m_Capsules[c].first];
        const ClothSphere& b = m_Spheres[(int)m_Capsules[c].second];
        const Vector3f axis = b.pos - a.pos;
        const float squared = SqrMagnitude(axis);
        // The nearest place on the axis, as a fraction from a to b and clamped to its ends. If
        // both spheres share a centre there is no axis, and t is 0, so only the first sphere's
        // radius counts.
        const float t = squared > kClothEpsilon ? ClothClamp01(Dot(point - a.pos, axis) / squared) : 0.0f;
        // The radius changes linearly along the axis, so a capsule may taper: with radii 1 and 2
        // at t = 0.25 it is 1.25.
        if (ClothPushOut(point, a.pos + axis * t, a.radius + (b.radius - a.radius) * t, n))
        {
            normal = n;
            hit = true;
        }
    }
    for (int s = 0; s < m_Spheres.size(); ++s)
        if (ClothPushOut(point, m_Spheres[s].pos, m_Spheres[s].radius, n))
        {
            normal = n;
            hit = true;
        }
    return hit;
}

void ClothImpl::Collide()
{
    // Capsules are made of these spheres and are dropped with them, so no spheres means no shapes
    // at all.
    if (m_Spheres.size() == 0)
        return;
    ClothParticle* current = ClothArrayData(m_Current);
    ClothParticle* previous = ClothArrayData(m_Previous);
    for (int i = 0; i < m_Current.size(); ++i)
    {
        if (current[i].invWeight <= 0.0f)
            continue;
        Vector3f normal;
        if (!CollidePoint(current[i].pos, normal))
            continue;
        // Friction takes part of the motion along the surface away.
        const Vector3f motion = current[i].pos - previous[i].pos;
        const Vector3f tangent = motion - normal * Dot(motion, normal);
        // Friction works by moving the previous position towards the current one, which lowers the
        // velocity the next sub-step derives. A sideways motion of 4 with friction 0.25 becomes 3,
        // and friction 1 removes it. The current position, already outside the shape, is not
        // changed.
        previous[i].pos = previous[i].pos + tangent * m_Friction;
    }
    // A triangle's point: its correction shared by its particles by weight.
    for (int v = 0; v + 3 < m_VirtualIndices.size(); v += 4)
    {
        const uint32_t* entry = &m_VirtualIndices[v];
        const Vector3f& w = m_VirtualWeights[(int)entry[3]];
        ClothParticle* particle[3] = {&current[entry[0]], &current[entry[1]], &current[entry[2]]};
        const float weight[3] = {w.x, w.y, w.z};
        // The virtual particle has no state of its own: its place is computed from its three
        // particles as they stand now, after their own collision and any earlier virtual particle.
        // Only positions are corrected here, without friction.
        Vector3f point = particle[0]->pos * w.x + particle[1]->pos * w.y + particle[2]->pos * w.z;
        const Vector3f before = point;
        Vector3f normal;
        if (!CollidePoint(point, normal))
            continue;
        float norm = 0.0f;
        // This sum is how far the weighted point moves for a unit correction, so dividing by it
        // makes the point move by exactly the push. With weights of 1/3 and one of the three fixed
        // it is 2/9: each free particle moves 1.5 times the push, and the point moves 2 * 1/3 *
        // 1.5 = 1 time.
        for (int k = 0; k < 3; ++k)
            norm += weight[k] * weight[k] * particle[k]->invWeight;
        // All the particles that carry weight are fixed, so nothing can give way.
        if (norm <= kClothEpsilon)
            continue;
        const Vector3f correction = (point - before) / norm;
        for (int k = 0; k < 3; ++k)
            particle[k]->pos = particle[k]->pos + correction * (weight[k] * particle[k]->invWeight);
    }
}

// [SECTION] Cloth scene
class ClothSceneImpl final : public ClothScene
{
public:
    explicit ClothSceneImpl(CpuDispatcher* dispatcher) : m_TaskManager(dispatcher), m_Task(*this) {}

    bool addActor(Cloth& cloth) override
    {
        ClothImpl& impl = static_cast<ClothImpl&>(cloth);
        // The task walks m_Cloths while a step runs, so the list must not grow then. A cloth
        // belongs to one scene at a time, which keeps two tasks from stepping the same particles.
        if (impl.m_Scene != nullptr || Busy())
        {
            KIT_REPORT(kErrorInvalidOperation, "addActor: the cloth is in a scene, or the scene simulates");
            return false;
        }
        impl.m_Scene = this;
        m_Cloths.push_back(&impl);
        return true;
    }
    void removeActor(Cloth& cloth) override
    {
        ClothImpl& impl = static_cast<ClothImpl&>(cloth);
        if (impl.m_Scene != this)
            return;
        if (Busy())
            fetchResults(true);
        m_Cloths.remove(&impl);
        impl.m_Scene = nullptr;
    }
    uint32_t getNbActors() const override { return (uint32_t)m_Cloths.size(); }
    uint32_t getActors(Cloth** buffer, uint32_t bufferSize, uint32_t start) const override
    {
        uint32_t written = 0;
        for (uint32_t i = start; i < (uint32_t)m_Cloths.size() && written < bufferSize; ++i)
            buffer[written++] = m_Cloths[(int)i];
        return written;
    }
    void setGravity(const Vector3f& gravity) override { m_Gravity = gravity; }
    Vector3f getGravity() const override { return m_Gravity; }
    bool simulate(float dt, BaseTask* completion) override
    {
        // Negated so that NaN is refused too; infinity passes that comparison and is caught by the
        // second test. A step of 0 is allowed and only moves the cloths to their target poses. A
        // finished step that was not fetched does not count as busy.
        if (!(dt >= 0.0f) || !__builtin_isfinite(dt) || Busy())
        {
            KIT_REPORT(kErrorInvalidOperation, "simulate: a step of %g while the scene %s", (double)dt,
                       Busy() ? "simulates" : "is idle");
            return false;
        }
        m_StepDt = dt;
        // Set before the task can start: dropping the reference below may let it run at once, and
        // a later store here could overwrite its kFinished and leave a blocking caller waiting
        // forever.
        __atomic_store_n(&m_StepState, kRunning, __ATOMIC_RELEASE);
        m_Task.setContinuation(m_TaskManager, completion);
        m_Task.removeReference();
        return true;
    }
    bool checkResults(bool block) override
    {
        int32_t state = __atomic_load_n(&m_StepState, __ATOMIC_ACQUIRE);
        // Waits only while a step runs. On an idle scene even a blocking call returns false
        // straight away, so release can call it unconditionally.
        while (block && state == kRunning)
        {
            sched_yield();
            state = __atomic_load_n(&m_StepState, __ATOMIC_ACQUIRE);
        }
        // The acquire load pairs with the release store in StepTask::release: whoever sees
        // kFinished also sees the particle positions the step wrote.
        return state == kFinished;
    }
    bool fetchResults(bool block) override
    {
        if (!checkResults(block))
            return false;
        __atomic_store_n(&m_StepState, kIdle, __ATOMIC_RELEASE);
        return true;
    }
    TaskManager* getTaskManager() override { return &m_TaskManager; }
    void release() override
    {
        // The task holds a reference to this scene, so a running step has to end before the memory
        // goes. The cloths are not deleted; clearing their back pointers lets them be released
        // later or added to another scene.
        fetchResults(true);
        for (int i = 0; i < m_Cloths.size(); ++i)
            m_Cloths[i]->m_Scene = nullptr;
        KitDelete(this);
    }

    bool Busy() const { return __atomic_load_n(&m_StepState, __ATOMIC_ACQUIRE) == kRunning; }
    bool Simulating() const { return Busy(); }

private:
    enum : int32_t { kIdle = 0, kRunning = 1, kFinished = 2 };
    class StepTask final : public LightCpuTask
    {
    public:
        explicit StepTask(ClothSceneImpl& scene) : m_Scene(scene) {}
        void run() override
        {
            // All cloths are stepped one after the other in this single task, with the step length
            // stored by simulate.
            for (int i = 0; i < m_Scene.m_Cloths.size(); ++i)
                m_Scene.m_Cloths[i]->Step(m_Scene.m_StepDt, m_Scene.m_Gravity);
        }
        const char* getName() const override { return "physicskit.cloth"; }
        void release() override
        {
            LightCpuTask::release();
            // Stored last, after the base release, because once another thread sees kFinished it
            // may start a new step or delete the scene that contains this task.
            __atomic_store_n(&m_Scene.m_StepState, kFinished, __ATOMIC_RELEASE);
        }

    private:
        ClothSceneImpl& m_Scene;
    };

    TaskManager m_TaskManager;
    StepTask m_Task;
    btAlignedObjectArray<ClothImpl*> m_Cloths;
    Vector3f m_Gravity = Vector3f(0, 0, 0);
    float m_StepDt = 0.0f;
    int32_t m_StepState = kIdle;
};

// Answers null while the scene simulates, since the task is then writing the particles. Otherwise
// the pointer is to the live array, not a copy, so the caller should be done with it before the
// next simulate; unlocking does nothing.
const ClothParticle* ClothImpl::lockParticleData()
{
    if (m_Scene != nullptr && m_Scene->Simulating())
        return nullptr;
    return ClothArrayData(m_Current);
}

ClothScene* ClothImpl::getScene() const { return m_Scene; }

void ClothImpl::release()
{
    // Leaves the scene first, which waits for a running step, so the task never meets a deleted
    // cloth.
    if (m_Scene != nullptr)
        m_Scene->removeActor(*this);
    KitDelete(this);
}

namespace
{
    // The physics object cloth was registered with; a later physics object registers anew.
    const Physics* s_ClothPhysics = nullptr;
}

void RegisterCloth(Physics& physics) { s_ClothPhysics = &physics; }
bool IsClothRegistered() { return s_ClothPhysics != nullptr; }

void KitForgetPhysics(const Physics& physics)
{
    // Compares first, so destroying one physics object does not unregister cloth from another.
    // Clearing the pointer makes CreateCloth fail until RegisterCloth is called again.
    if (s_ClothPhysics == &physics)
        s_ClothPhysics = nullptr;
}

// Needs a prior RegisterCloth and one particle per fabric particle; a failed check or allocation
// answers null. The cloth starts at rest, outside any scene, with its target equal to its pose. Of
// the flags only kClothSweptContact is taken over.
Cloth* CreateCloth(const Pose& globalPose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags)
{
    const bool registered = IsClothRegistered();
    if (!registered || particles == nullptr || !globalPose.IsValid())
    {
        KIT_REPORT(kErrorInvalidOperation, "CreateCloth: %s",
                   !registered ? "cloth is not registered with the physics object" : "no particles or a pose that is not valid");
        return nullptr;
    }
    ClothImpl* cloth = KitNew<ClothImpl>(globalPose, static_cast<ClothFabricImpl&>(fabric));
    if (cloth == nullptr)
        return nullptr;
    if (!cloth->Initialize(particles))
    {
        KitDelete(cloth);
        return nullptr;
    }
    cloth->setClothFlag(kClothSweptContact, (flags & kClothSweptContact) != 0);
    return cloth;
}

ClothScene* CreateClothScene(CpuDispatcher* dispatcher) { return KitNew<ClothSceneImpl>(dispatcher); }
}  // namespace physicskit
