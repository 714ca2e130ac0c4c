/*
 * Turns rows of text into a grid mesh and runs a crowd on it. Construction readies the crowd and
 * its queries over the grid's store, so agents can be added at once. The handles returned then
 * serve to read agents and corridors between steps.
 */
#pragma once
// What the crowd tests share: a crowd bound to a drawn grid mesh (CellGridTile, 1 m cells),
// agents added at cell centres with plain parameters, and a step loop.

#include <string>
#include <vector>

#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Tests/NavMeshQueryTestUtilities.h"

namespace crowd_test
{
    inline CrowdMemberParams Params(float radius = 0.5f, uint8_t flags = kCrowdAutoBraking | kCrowdAutoRepath | kCrowdAutoTraverseOffMeshLink,
                                    uint8_t priority = 49, float speed = 3.5f)
    {
        CrowdMemberParams params;
        params.radius = radius;
        params.height = 2.0f;
        params.acceleration = 8.0f;
        params.maxSpeed = speed;
        params.stoppingDistance = 0.0f;
        params.priority = priority;
        params.updateFlags = flags;
        params.avoidanceType = 4;
        return params;
    }

    class CrowdWorld
    {
    public:
        explicit CrowdWorld(std::vector<std::string> rows, int capacity = 4) : grid(std::move(rows))
        {
            crowd.Init(capacity);
            crowd.InitQueries(&grid.test.store, nullptr, 4096);
        }

        CrowdHandle Add(int ix, int iz, const CrowdMemberParams& params = Params(), uint32_t mask = 0xFFFFFFFFu)
        {
            return crowd.AddAgent(grid.Point(ix, iz), mask, -1, params);
        }
        CrowdHandle AddAt(const Vector3f& p, const CrowdMemberParams& params = Params(), uint32_t mask = 0xFFFFFFFFu)
        {
            return crowd.AddAgent(p, mask, -1, params);
        }
        // h must name an agent still in the crowd, because the looked-up pointer is dereferenced
        // directly.
        const CrowdMember& Agent(CrowdHandle h) const { return *crowd.GetAgent(h); }
        // Copies the corridor's refs, so a path taken before a Step can be compared with a later
        // one.
        std::vector<PolygonRef> Path(CrowdHandle h) const
        {
            const PolygonCorridor& c = Agent(h).corridor;
            return std::vector<PolygonRef>(c.GetPath(), c.GetPath() + c.GetPathCount());
        }
        // Step(30) at the default dt simulates about one second; zero steps do nothing.
        void Step(int steps = 1, float dt = 1.0f / 30.0f)
        {
            for (int i = 0; i < steps; ++i)
                crowd.Update(dt);
        }

        // Declared before crowd, so it is built first and destroyed last: crowd receives a pointer
        // to its store.
        navmesh_query_test_utilities::GridMesh grid;
        CrowdSimulation crowd;
    };
}
