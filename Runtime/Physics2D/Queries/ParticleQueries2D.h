#pragma once
// [SECTION] The particle queries: particle collision against the 2D world and the particle
// trigger test, called from the particle systems' update jobs on worker threads, several at
// a time while the main thread waits. They read the world, the colliders and the tuning
// record only, write their own lists and the caller's output, and touch no library global:
// no temporary library contact or fixture (contact registers initialise lazily) and no
// time-of-impact or distance routine (both update the library's statistics). A sweep is the
// shape layer's ray cast against the shape grown by the particle's radius; the push-out
// comes from the library's pure circle manifolds.

#include <stdint.h>

#include <box2d/b2_collision.h>

#include "Runtime/Core/Startup/IPhysics2D.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class b2BroadPhase;
class b2Fixture;
class Collider2D;

// Lanes of one block.
constexpr int kParticleQueryLanes = 4;
// Lanes of a radius at most this are not tested.
constexpr float kParticleQueryMinRadius = 0.0001f;
// The query box is grown by the largest radius and this.
constexpr float kParticleQueryBoxMargin = 0.00001f;
// Below this separation a particle is pushed out.
constexpr float kParticleQueryTouchSeparation = 0.0000011920929f;
// The library's linear slop: the push-out leaves this much overlap.
constexpr float kParticleQueryLinearSlop = 0.005f;

// One broad-phase candidate: its proxy's bounds, and the last lane that visited it (a lane
// meets a candidate spanning several grid cells once).
struct ParticleQueryCandidate2D
{
    b2AABB bounds;
    const b2Fixture* fixture;
    int32_t childIndex;
    uint32_t visit;
};

class ParticleIntersectQuery2D
{
public:
    ParticleIntersectQuery2D(const b2BroadPhase& broadPhase, const b2AABB& box, uint32_t layerMask, int maxCandidates,
                             int particleCount);

    // The broad phase's visit of one proxy; false stops the query.
    bool QueryCallback(int32_t proxyId);

    // The broad-phase query, then each block against the candidates.
    void Run(const ParticleQueryBlock2D* blocks, int blockCount,
             dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)>& collisions);

private:
    // The candidates binned into a uniform grid over the query box, so that a lane's bounds
    // test reaches only the candidates near it; candidates covering many cells are kept in
    // a list every lane tests.
    void BuildGrid();
    void TestLane(const ParticleQueryBlock2D& block, int lane, const b2AABB& swept,
                  dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)>& collisions);
    void CellRange(const b2AABB& box, int& x0, int& y0, int& x1, int& y1) const;

    const b2BroadPhase& m_BroadPhase;
    b2AABB m_Box;
    uint32_t m_LayerMask;
    int m_MaxCandidates;
    int m_ParticleCount;
    bool m_HitTriggers;
    uint32_t m_Visit = 0;
    dynamic_array<ParticleQueryCandidate2D> m_Candidates;
    int m_GridWidth = 0;
    int m_GridHeight = 0;
    float m_CellsPerUnitX = 0.0f;
    float m_CellsPerUnitY = 0.0f;
    dynamic_array<int32_t> m_CellStarts;   // m_GridWidth * m_GridHeight + 1 offsets into m_CellEntries
    dynamic_array<int32_t> m_CellEntries;  // candidate indices, cell by cell
    dynamic_array<int32_t> m_Wide;         // candidates every lane tests
};

// The smallest box holding every lane's start and end, grown by the largest radius and the
// margin.
b2AABB ComputeParticleQueryBox(const ParticleQueryBlock2D* blocks, int blockCount);
