/*
 * Finds where moving particle circles first touch the 2D world's colliders, and flags particles
 * whose paths meet a given set of trigger colliders. A collision call boxes all lanes, lets the
 * broad phase fill a candidate list, bins that list into a grid, then sweeps each usable lane
 * against nearby candidates and appends at most one record per lane. The steps depend on each
 * other in that order: the grid needs a non-empty candidate list, and the lanes need the grid. The
 * trigger test uses neither broad phase nor grid and checks the given colliders directly.
 */
#include "Runtime/Physics2D/Queries/ParticleQueries2D.h"

#include <math.h>

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_broad_phase.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Library/Physics2DTuning.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
    // Paths no longer than this get a zero direction, which avoids dividing by a vanishing length.
    constexpr float kParticleDirectionEpsilon = 0.00001f;

    // Null when the fixture has no library shape. The cast relies on the shape's owner being a
    // Collider2D.
    Collider2D* ColliderOfParticleFixture(const b2Fixture& fixture)
    {
        const PhysicsShape2D* shape = GetShapeOfFixture(fixture);
        return shape != nullptr ? static_cast<Collider2D*>(shape->GetOwner()) : nullptr;
    }

    // The part of a library shape's radius that is collision skin, not geometry: the
    // manifolds measure from the skin, the shape layer's ray casts from the geometry.
    float SkinOf(const b2Shape& shape)
    {
        const PhysicsShapeKind2D kind = GetShapeKind(shape);
        // For these two kinds the radius is the geometry itself, so none of it is skin.
        if (kind == kPhysicsShapeCircle || kind == kPhysicsShapeCapsule)
            return 0.0f;
        // The smaller value wins, so a shape never reports more skin than it has: with a
        // contactOffset of 0.01, a radius of 0.005 gives 0.005.
        return std::min(shape.m_radius, GetPhysics2DTuning().contactOffset);
    }

    // The library's circle manifold of a circle against one child of a shape, the shape
    // first, so the normal points from the shape towards the circle. A chain child counts
    // from both sides (the shape layer's chain is one two-sided shape).
    void CollideWithCircle(const b2Shape& shape, int32_t childIndex, const b2Transform& xf, const b2CircleShape& circle,
                           const b2Transform& circleXf, b2Manifold& manifold)
    {
        manifold.pointCount = 0;
        switch (shape.GetType())
        {
        case b2Shape::e_circle:
            b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(&shape), xf, &circle, circleXf);
            break;
        case b2Shape::e_edge:
            b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(&shape), xf, &circle, circleXf);
            break;
        case b2Shape::e_chain:
        {
            // The child edge is built on the stack, so several threads can test the same chain
            // without sharing anything.
            b2EdgeShape edge;
            static_cast<const b2ChainShape&>(shape).GetChildEdge(&edge, childIndex);
            // GetChildEdge marks the edge one-sided, and a one-sided edge yields no manifold for a
            // circle behind it.
            edge.m_oneSided = false;
            b2CollideEdgeAndCircle(&manifold, &edge, xf, &circle, circleXf);
            break;
        }
        // The polygon is the one library type left after the cases above, so the default can share
        // its cast.
        case b2Shape::e_polygon:
        default:
            b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(&shape), xf, &circle, circleXf);
            break;
        }
    }

    // The circle's separation from the shape's skin at p, with the normal from the shape
    // towards it; false when the manifold has no point.
    bool SeparationAt(const b2Fixture& fixture, int32_t childIndex, float radius, const b2Vec2& p, float& separation,
                      b2Vec2& normal)
    {
        b2CircleShape circle;
        circle.m_radius = radius;
        // The centre stays at the local origin because circleXf carries the position p; setting
        // both would add the offset twice.
        circle.m_p.SetZero();
        const b2Transform circleXf(p, b2Rot(0.0f));
        const b2Transform& xf = fixture.GetBody()->GetTransform();
        b2Manifold manifold;
        CollideWithCircle(*fixture.GetShape(), childIndex, xf, circle, circleXf, manifold);
        // The library leaves the manifold empty when the circle is farther away than the two radii
        // together, so false also means not touching.
        if (manifold.pointCount == 0)
            return false;
        b2WorldManifold world;
        // Both radii go in, so the separation is measured surface to surface and is negative on
        // overlap: a circle of radius 1 and a particle of radius 0.5 with centres 1.4 apart give
        // -0.1.
        world.Initialize(&manifold, xf, fixture.GetShape()->m_radius, circleXf, radius);
        separation = world.separations[0];
        normal = world.normal;
        return true;
    }

    // The earliest t in [0, 1] at which the circle moving start -> end touches the fixture's
    // child: 0 when it overlaps at the start.
    bool SweepCircle(const b2Fixture& fixture, int32_t childIndex, float radius, const b2Vec2& start, const b2Vec2& end,
                     float& t)
    {
        float separation;
        b2Vec2 normal;
        // The separation counts from the skin, so adding the skin back gives the gap to the
        // geometry, as the ray cast below sees it. With a skin of 0.01, a separation of -0.004
        // becomes 0.006: no overlap yet, and the ray cast decides.
        if (SeparationAt(fixture, childIndex, radius, start, separation, normal) &&
            separation + SkinOf(*fixture.GetShape()) <= 0.0f)
        {
            t = 0.0f;
            return true;
        }
        b2RayCastInput input;
        input.p1 = start;
        input.p2 = end;
        // The input spans exactly start to end, so the output fraction can serve directly as t.
        input.maxFraction = 1.0f;
        b2RayCastOutput output;
        if (!ShapeRayCastGrown(*fixture.GetShape(), fixture.GetBody()->GetTransform(), childIndex, radius, input, output))
            return false;
        t = output.fraction;
        return true;
    }

    // The attached body's ID, or the collider's own ID when it has no body, so a record's body
    // field is filled either way.
    int32_t BodyInstanceIDOf(const Collider2D& collider)
    {
        if (const Rigidbody2D* body = collider.GetAttachedRigidbody(false))
            return body->GetInstanceID();
        return collider.GetInstanceID();
    }

    // Null when there is no physics state or no world; IntersectParticles then reports nothing.
    const b2BroadPhase* QueryBroadPhase()
    {
        Physics2DState* state = Physics2DState::Get();
        b2World* world = state != nullptr ? state->GetWorld() : nullptr;
        return world != nullptr ? &world->GetContactManager().m_broadPhase : nullptr;
    }

    // Without settings, triggers count as hit. The constructor reads this once, so one query
    // treats all its proxies alike.
    bool ParticleQueriesHitTriggers()
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        return settings == nullptr || settings->GetQueriesHitTriggers();
    }

    // Tests the segment of the particle's centre; the particle's radius plays no part here.
    bool TriggerFixtureMet(const b2Fixture& fixture, const b2Vec2& start, const b2Vec2& end)
    {
        const b2Shape& shape = *fixture.GetShape();
        const b2Transform& xf = fixture.GetBody()->GetTransform();
        // A path lying wholly inside the shape crosses no outline, so the start is tested as a
        // point before any ray is cast.
        if (ShapeTestPoint(shape, xf, start))
            return true;
        b2RayCastInput input;
        input.p1 = start;
        input.p2 = end;
        input.maxFraction = 1.0f;
        // Every child: a chain trigger is met along its whole length.
        const int32 children = shape.GetChildCount();
        for (int32 child = 0; child < children; ++child)
        {
            b2RayCastOutput output;
            if (ShapeRayCast(shape, xf, child, input, output))
                return true;
        }
        return false;
    }
}

// Lanes that Run later skips still widen this box, since neither index nor minimum radius is
// checked here. One lane from (0, 0) to (2, 1) with radius 0.5 gives (-0.5, -0.5) to (2.5, 1.5),
// plus the margin.
b2AABB ComputeParticleQueryBox(const ParticleQueryBlock2D* blocks, int blockCount)
{
    b2AABB box;
    // The box starts inside out, so the first lane's values replace both corners. With no blocks
    // it stays that way; IntersectParticles returns before that can happen.
    box.lowerBound.Set(INFINITY, INFINITY);
    box.upperBound.Set(-INFINITY, -INFINITY);
    float radius = 0.0f;
    for (int b = 0; b < blockCount; ++b)
    {
        const ParticleQueryBlock2D& block = blocks[b];
        for (int lane = 0; lane < kParticleQueryLanes; ++lane)
        {
            box.lowerBound.x = std::min(box.lowerBound.x, std::min(block.startX[lane], block.endX[lane]));
            box.lowerBound.y = std::min(box.lowerBound.y, std::min(block.startY[lane], block.endY[lane]));
            box.upperBound.x = std::max(box.upperBound.x, std::max(block.startX[lane], block.endX[lane]));
            box.upperBound.y = std::max(box.upperBound.y, std::max(block.startY[lane], block.endY[lane]));
            radius = std::max(radius, block.radius[lane]);
        }
    }
    // One radius serves all lanes: the box may be larger than a small particle needs, but it cuts
    // off no large one.
    const b2Vec2 grow(radius + kParticleQueryBoxMargin, radius + kParticleQueryBoxMargin);
    box.lowerBound -= grow;
    box.upperBound += grow;
    return box;
}

// [SECTION] The collision query
ParticleIntersectQuery2D::ParticleIntersectQuery2D(const b2BroadPhase& broadPhase, const b2AABB& box, uint32_t layerMask,
                                                   int maxCandidates, int particleCount)
    : m_BroadPhase(broadPhase), m_Box(box), m_LayerMask(layerMask), m_MaxCandidates(maxCandidates),
      m_ParticleCount(particleCount), m_HitTriggers(ParticleQueriesHitTriggers()), m_Candidates(kMemTempAlloc),
      m_CellStarts(kMemTempAlloc), m_CellEntries(kMemTempAlloc), m_Wide(kMemTempAlloc)
{
}

// Called back by the broad phase from Run. Returning true after a rejection moves on to the next
// proxy, so rejected fixtures use up none of the candidate limit.
bool ParticleIntersectQuery2D::QueryCallback(int32_t proxyId)
{
    const b2FixtureProxy* proxy = static_cast<const b2FixtureProxy*>(m_BroadPhase.GetUserData(proxyId));
    const b2Fixture* fixture = proxy->fixture;
    if (fixture->IsSensor() && !m_HitTriggers)
        return true;
    const Collider2D* collider = ColliderOfParticleFixture(*fixture);
    // Fixtures without a collider or game object are dropped here, which lets TestLane dereference
    // a winner's collider without a check.
    const GameObject* gameObject = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr || (m_LayerMask & (1u << gameObject->GetLayer())) == 0)
        return true;
    // The fat box is the broad phase's enlarged one, so a bounds test against it may pass
    // needlessly but does not miss the shape. Visit 0 marks the candidate as not yet seen by a
    // lane.
    m_Candidates.push_back(ParticleQueryCandidate2D{m_BroadPhase.GetFatAABB(proxyId), fixture, proxy->childIndex, 0u});
    // With a limit of 2, the second accepted candidate ends the query; which ones are kept then
    // depends on the broad phase's order.
    return static_cast<int>(m_Candidates.size()) < m_MaxCandidates;
}

// Gives the inclusive range of cells a box covers, clamped to the grid. Candidates and lanes share
// this mapping, so overlapping boxes have at least one cell in common, even when parts of them lie
// outside the query box.
void ParticleIntersectQuery2D::CellRange(const b2AABB& box, int& x0, int& y0, int& x1, int& y1) const
{
    auto cell = [](float value, float origin, float perUnit, int count) {
        const float c = (value - origin) * perUnit;
        // The negated comparison also sends a NaN to cell 0.
        if (!(c > 0.0f))
            return 0;
        // The limit is compared as a float before the cast, so a huge value cannot overflow the
        // int. With 0.5 cells per unit, 4 cells and origin 0, the value 3 falls in cell 1 and the
        // value 9 in cell 3.
        return c >= (float)(count - 1) ? count - 1 : (int)c;
    };
    x0 = cell(box.lowerBound.x, m_Box.lowerBound.x, m_CellsPerUnitX, m_GridWidth);
    x1 = cell(box.upperBound.x, m_Box.lowerBound.x, m_CellsPerUnitX, m_GridWidth);
    y0 = cell(box.lowerBound.y, m_Box.lowerBound.y, m_CellsPerUnitY, m_GridHeight);
    y1 = cell(box.upperBound.y, m_Box.lowerBound.y, m_CellsPerUnitY, m_GridHeight);
}

// Bins the candidates by counting sort: count the entries per cell, sum the counts into offsets,
// then write the indices. It needs at least one candidate, because the cell size divides by their
// number, and it runs once per query, because m_Wide is appended to.
void ParticleIntersectQuery2D::BuildGrid()
{
    // About one cell per candidate, at most kMaxGridSide a side.
    constexpr int kMaxGridSide = 256;
    constexpr int kMaxCellsPerCandidate = 16;
    const int count = static_cast<int>(m_Candidates.size());
    // At large coordinates the box's margin can vanish in float rounding; the floor keeps the
    // divisions below away from zero.
    const float width = std::max(m_Box.upperBound.x - m_Box.lowerBound.x, 1e-6f);
    const float height = std::max(m_Box.upperBound.y - m_Box.lowerBound.y, 1e-6f);
    // A box of 8 by 2 with 4 candidates gives a side of sqrt(16 / 4) = 2, hence 5 by 2 cells and
    // 0.625 cells per unit in x.
    const float cellSide = sqrtf(width * height / (float)count);
    m_GridWidth = std::clamp((int)(width / cellSide) + 1, 1, kMaxGridSide);
    m_GridHeight = std::clamp((int)(height / cellSide) + 1, 1, kMaxGridSide);
    m_CellsPerUnitX = (float)m_GridWidth / width;
    m_CellsPerUnitY = (float)m_GridHeight / height;

    const int cells = m_GridWidth * m_GridHeight;
    // Counts go one slot past their cell, so that the running sum leaves each cell's start in its
    // own slot and its end in the next. Counts of 2, 0 and 1 are stored as 0, 2, 0, 1 and become
    // 0, 2, 2, 3.
    m_CellStarts.resize(cells + 1, 0);
    dynamic_array<uint8_t> wide(kMemTempAlloc);
    wide.resize(count, 0);
    for (int i = 0; i < count; ++i)
    {
        int x0, y0, x1, y1;
        CellRange(m_Candidates[i].bounds, x0, y0, x1, y1);
        // A block of 4 by 4 cells is still binned, while 5 by 4 goes to the wide list. This bounds
        // the entries to 16 per candidate however large a collider is.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerCandidate)
        {
            wide[i] = 1;
            m_Wide.push_back(i);
            continue;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                ++m_CellStarts[y * m_GridWidth + x + 1];
    }
    for (int c = 0; c < cells; ++c)
        m_CellStarts[c + 1] += m_CellStarts[c];
    m_CellEntries.resize_without_fill(m_CellStarts[cells]);
    // A write position per cell, copied from the starts because TestLane still needs m_CellStarts
    // unchanged.
    dynamic_array<int32_t> fill(kMemTempAlloc);
    fill.resize_without_fill(cells);
    std::copy(m_CellStarts.begin(), m_CellStarts.begin() + cells, fill.begin());
    for (int i = 0; i < count; ++i)
    {
        // This pass must skip the same candidates and cover the same cells as the counting pass,
        // or the writes would run into a neighbouring cell's entries.
        if (wide[i])
            continue;
        int x0, y0, x1, y1;
        CellRange(m_Candidates[i].bounds, x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                m_CellEntries[fill[y * m_GridWidth + x]++] = i;
    }
}

// Meant for one call per query object, since the candidates and the wide list are filled here and
// not cleared.
void ParticleIntersectQuery2D::Run(const ParticleQueryBlock2D* blocks, int blockCount,
                                   dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)>& collisions)
{
    if (m_MaxCandidates <= 0)
        return;
    m_BroadPhase.Query(this, m_Box);
    // Stops before BuildGrid, which would divide by a candidate count of zero.
    if (m_Candidates.empty())
        return;
    BuildGrid();
    for (int b = 0; b < blockCount; ++b)
    {
        const ParticleQueryBlock2D& block = blocks[b];
        // Four lanes at a time: the lanes' swept boxes, grown by the block's largest radius.
        const float r = std::max(std::max(block.radius[0], block.radius[1]), std::max(block.radius[2], block.radius[3]));
        float lowX[kParticleQueryLanes], lowY[kParticleQueryLanes], highX[kParticleQueryLanes], highY[kParticleQueryLanes];
        // The shared radius can only make a lane's box too large, never too small; the exact sweep
        // in TestLane uses the lane's own radius.
        for (int lane = 0; lane < kParticleQueryLanes; ++lane)
        {
            lowX[lane] = std::min(block.startX[lane], block.endX[lane]) - r;
            lowY[lane] = std::min(block.startY[lane], block.endY[lane]) - r;
            highX[lane] = std::max(block.startX[lane], block.endX[lane]) + r;
            highY[lane] = std::max(block.startY[lane], block.endY[lane]) + r;
        }
        for (int lane = 0; lane < kParticleQueryLanes; ++lane)
        {
            // With 6 particles, a lane with index 6 or higher is skipped. The negated comparison
            // also skips a NaN radius.
            if (block.index[lane] >= m_ParticleCount || !(block.radius[lane] > kParticleQueryMinRadius))
                continue;
            b2AABB swept;
            swept.lowerBound.Set(lowX[lane], lowY[lane]);
            swept.upperBound.Set(highX[lane], highY[lane]);
            TestLane(block, lane, swept, collisions);
        }
    }
}

// Finds the lane's earliest hit among the wide list and the cells under its swept box, pushes the
// particle out of that shape, and appends one record. Without a hit it appends nothing.
void ParticleIntersectQuery2D::TestLane(const ParticleQueryBlock2D& block, int lane, const b2AABB& swept,
                                        dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)>& collisions)
{
    const float radius = block.radius[lane];
    const b2Vec2 start(block.startX[lane], block.startY[lane]);
    const b2Vec2 end(block.endX[lane], block.endY[lane]);
    int winner = -1;
    float winnerT = INFINITY;
    // Touching counts; an equal t of a later candidate (in broad-phase order) wins.
    auto consider = [&](int index) {
        ParticleQueryCandidate2D& candidate = m_Candidates[index];
        // A candidate listed in several of the lane's cells carries the lane's stamp after its
        // first test, so the costly sweep is not repeated.
        if (candidate.visit == m_Visit)
            return;
        candidate.visit = m_Visit;
        const b2AABB& bounds = candidate.bounds;
        // The comparisons are strict, so boxes that merely touch go on to the sweep.
        if (swept.lowerBound.x > bounds.upperBound.x || swept.upperBound.x < bounds.lowerBound.x ||
            swept.lowerBound.y > bounds.upperBound.y || swept.upperBound.y < bounds.lowerBound.y)
            return;
        float t;
        // The index decides ties, so the outcome does not depend on whether the wide list or a
        // cell is visited first: at equal t, candidate 7 beats candidate 3 in either order.
        if (SweepCircle(*candidate.fixture, candidate.childIndex, radius, start, end, t) &&
            (t < winnerT || (t == winnerT && index > winner)))
        {
            winner = index;
            winnerT = t;
        }
    };
    // Raised before the first test, so the first lane's stamp is 1 and differs from the 0 of new
    // candidates.
    ++m_Visit;
    for (int32_t index : m_Wide)
        consider(index);
    int x0, y0, x1, y1;
    CellRange(swept, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const int cell = y * m_GridWidth + x;
            for (int32_t e = m_CellStarts[cell]; e < m_CellStarts[cell + 1]; ++e)
                consider(m_CellEntries[e]);
        }
    if (winner < 0)
        return;

    const ParticleQueryCandidate2D& won = m_Candidates[winner];
    // The particle's centre at the moment of touch, not the contact point on the collider's
    // surface.
    b2Vec2 p = start + winnerT * (end - start);
    // Stays zero when the manifold is empty at p. A manifold point sets it even if the separation
    // is too large for a push-out.
    b2Vec2 normal(0.0f, 0.0f);
    float separation;
    if (SeparationAt(*won.fixture, won.childIndex, radius, p, separation, normal) &&
        separation < kParticleQueryTouchSeparation)
    {
        const Physics2DTuning& tuning = GetPhysics2DTuning();
        // With a baumgarte of 0.2 and no limit reached, a separation of -0.025 gives (-0.025 +
        // 0.005) * 0.2 = -0.004. At -0.003 the sum is positive, and the clamp to 0 leaves the
        // particle in place.
        const float correction =
            std::clamp((separation + kParticleQueryLinearSlop) * tuning.baumgarte, -tuning.maxLinearCorrection, 0.0f);
        // The correction is zero or negative and the normal points towards the particle, so
        // subtracting moves it outwards.
        p -= correction * normal;
    }

    const Collider2D& collider = *ColliderOfParticleFixture(*won.fixture);
    // The sweep is flat, so the start's z is reused for the hit point and the direction and normal
    // get a z of 0.
    const float z = block.startZ[lane];
    b2Vec2 direction = end - start;
    const float length = direction.Length();
    direction = length > kParticleDirectionEpsilon ? (1.0f / length) * direction : b2Vec2(0.0f, 0.0f);
    ParticleCollision2D record;
    record.particleIndex = block.index[lane];
    record.start[0] = start.x;
    record.start[1] = start.y;
    record.start[2] = z;
    record.direction[0] = direction.x;
    record.direction[1] = direction.y;
    record.direction[2] = 0.0f;
    record.normal[0] = normal.x;
    record.normal[1] = normal.y;
    record.normal[2] = 0.0f;
    // The centre after the push-out, so a caller can put the particle there directly.
    record.point[0] = p.x;
    record.point[1] = p.y;
    record.point[2] = z;
    record.colliderInstanceID = collider.GetInstanceID();
    record.bodyInstanceID = BodyInstanceIDOf(collider);
    collisions.push_back(record);
}

// [SECTION] The manager's particle queries
void Physics2DManager::IntersectParticles(const ParticleQueryBlock2D* blocks, int blockCount, int particleCount,
                                          dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)>& collisions,
                                          uint32_t layerMask, int maxCandidates)
{
    const b2BroadPhase* broadPhase = QueryBroadPhase();
    // The block count is checked before the box is computed, as an empty set of blocks would give
    // an inside-out box.
    if (maxCandidates <= 0 || blockCount <= 0 || broadPhase == nullptr)
        return;
    ParticleIntersectQuery2D query(*broadPhase, ComputeParticleQueryBox(blocks, blockCount), layerMask, maxCandidates,
                                   particleCount);
    query.Run(blocks, blockCount, collisions);
}

// Sets result to 1 on lanes whose path meets at least one of the colliders. Layers, the trigger
// setting and the lane's index and radius are not looked at, so the caller's collider list alone
// decides what is tested.
void Physics2DManager::TestParticleTriggers(ParticleQueryBlock2D* blocks, int blockCount, Collider2D* const* colliders,
                                            int colliderCount)
{
    for (int b = 0; b < blockCount; ++b)
    {
        ParticleQueryBlock2D& block = blocks[b];
        for (int lane = 0; lane < kParticleQueryLanes; ++lane)
        {
            // Flags are only ever set: a flagged lane has nothing left to learn.
            if (block.result[lane] != 0)
                continue;
            const b2Vec2 start(block.startX[lane], block.startY[lane]);
            const b2Vec2 end(block.endX[lane], block.endY[lane]);
            for (int c = 0; c < colliderCount; ++c)
            {
                const Collider2D* collider = colliders[c];
                // Null entries are allowed in the list and are passed over.
                if (collider == nullptr)
                    continue;
                bool met = false;
                for (size_t s = 0; s < collider->GetShapeCount() && !met; ++s)
                {
                    const PhysicsShape2D& shape = *collider->GetShape(s);
                    for (int f = 0; f < shape.GetFixtureCount() && !met; ++f)
                        met = TriggerFixtureMet(*shape.GetFixture(f), start, end);
                }
                if (met)
                {
                    // The flag does not tell which collider was met, so the remaining ones need no
                    // test.
                    block.result[lane] = 1;
                    break;
                }
            }
        }
    }
}
