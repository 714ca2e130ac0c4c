// An agent walking a loaded scene in the headless player: "level0" holds a NavMeshSettings
// naming a NavMeshData of 3 x 3 tiles (4 m each, 1 m cells) whose wall along z = 6 leaves
// only the last three metres open, and a game object "Walker" with a NavMeshAgent. With the
// time source at 1/30 s the walker is sent to the far side of the wall: within 300 frames
// its transform stands at the goal, every frame on a polygon at its surface height, and it
// rounds the wall's open end. Runs on 1 and on 3 job workers write the same positions.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/NavMesh/Components/NavMeshAgent.h"
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"
#include "Runtime/NavMesh/Data/NavMeshSettings.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Query/QueryFilter.h"
#include "Runtime/NavMesh/Tests/Scenarios/NavigationScenes.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

namespace scenario_agent_walk
{
    using navigation_scenes::kWallOpenFrom;
    using navigation_scenes::kWallRow;
    // Ten seconds of simulated time at 1/30 s. The way round the wall is roughly 18 m, under 4 s
    // at the walker's speed of 5, so the limit leaves room for speeding up and braking.
    constexpr int kFrames = 300;
    constexpr double kFrameSeconds = 1.0 / 30.0;
    // Straight across the wall from the start, which has the same x: at x = 1.5 the wall row is
    // closed, so the walker has to go out to about x = 9 and back.
    const Vector3f kGoal(1.5f, 0.0f, 10.5f);

    int Fail(const char* what)
    {
        fprintf(stderr, "%s\n", what);
        return 1;
    }

    // argv: self --play <bundle> <record> <workers>
    int PlayAndRecord(int argc, char** argv)
    {
        const std::string bundle = argv[2];
        const int workers = atoi(argv[4]);
        FILE* out = fopen(argv[3], "wb");
        if (out == nullptr)
            return Fail("no record file");
        scenario::StartPlayer(bundle, argc, argv, workers);
        // A run on another worker count would make the comparison in Play meaningless, so a
        // mismatch ends the run before anything is recorded.
        if (GetJobQueue() == nullptr || GetJobQueue()->GetThreadCount() != workers)
            return Fail("the job system does not run the workers asked for");
        NavigationManager* manager = GetNavigationManager();
        GameObject* walker = scenario::FindGameObject("Walker");
        if (manager == nullptr || manager->GetCrowd() == nullptr || walker == nullptr)
            return Fail("no navigation manager, crowd or walker");
        NavMeshAgent* agent = walker->QueryComponent<NavMeshAgent>();
        Transform* transform = walker->QueryComponent<Transform>();
        if (agent == nullptr || transform == nullptr || agent->GetAgentHandle() == 0)
            return Fail("the walker has no crowd agent");
        CrowdSimulation& crowd = *manager->GetCrowd();
        if (!crowd.RequestDestination(agent->GetAgentHandle(), kGoal))
            return Fail("the destination was refused");

        const NavMeshQuery& query = *manager->GetNavMeshQuery();
        const QueryFilter filter;
        bool rounded = false, arrived = false;
        for (int frame = 0; frame < kFrames && !arrived; ++frame)
        {
            scenario::Frame(kFrameSeconds);
            const Vector3f p = transform->GetPosition();
            // %a prints the floats in hexadecimal without rounding, so comparing two records as
            // text compares the positions exactly.
            fprintf(out, "%d %a %a %a\n", frame, p.x, p.y, p.z);
            PolygonRef ref = 0;
            Vector3f nearest;
            // ref starts at 0 each frame, so 0 afterwards means that no polygon was found in the
            // small box around the walker.
            query.FindNearestPoly(p, Vector3f(0.1f, 0.5f, 0.1f), filter, &ref, &nearest);
            // nearest lies on the found polygon, so a sideways gap above 1 mm means the walker
            // stands beside the mesh, and a height gap above 1 cm that it floats or sinks.
            if (ref == 0 || fabsf(nearest.y - p.y) > 0.01f || fabsf(nearest.x - p.x) > 1e-3f || fabsf(nearest.z - p.z) > 1e-3f)
            {
                fprintf(stderr, "frame %d: %g %g %g is off the surface\n", frame, p.x, p.y, p.z);
                return 1;
            }
            // Holds while z is between 6 and 7, the wall row. One frame there at x of 8.99 or more
            // sets rounded for good; at 5 m/s a frame covers about 0.17 m, so the row is not
            // stepped over between two frames.
            if (fabsf(p.z - (float(kWallRow) + 0.5f)) < 0.5f)
                rounded = rounded || p.x >= float(kWallOpenFrom) - 0.01f;
            const float dx = p.x - kGoal.x, dz = p.z - kGoal.z;
            arrived = sqrtf(dx * dx + dz * dz) <= agent->m_StoppingDistance + 0.05f;
        }
        fclose(out);
        if (!rounded)
            return Fail("the walker did not round the wall's open end");
        if (!arrived)
            return Fail("the walker did not reach the goal within 300 frames");
        return 0;
    }

    // Starts this program again with --play, so each worker count gets a process of its own; the
    // count in the file name keeps the two records apart.
    bool RunRecord(const std::string& bundle, int workers, std::string& record)
    {
        const std::string path = bundle + "/../walk-" + std::to_string(workers) + ".txt";
        const std::string what = "the walk on " + std::to_string(workers) + " workers";
        return scenario::RunSelf("--play '" + bundle + "' '" + path + "' " + std::to_string(workers), path, record, what.c_str());
    }

    void Play(const std::string& bundle, int, char**)
    {
        std::string one, three;
        CHECK(RunRecord(bundle, 1, one));
        CHECK(RunRecord(bundle, 3, three));
        CHECK(!one.empty());
        const size_t frames = size_t(std::count(one.begin(), one.end(), '\n'));
        // Searching from size - 2 skips the newline that ends the record: with two lines of four
        // characters each it finds index 3, and the last line starts at 4. A record of one line
        // gives npos and is printed from 0.
        const size_t lastLine = one.rfind('\n', one.size() - 2);
        printf("  the walk took %zu frames, last: %s", frames, one.substr(lastLine == std::string::npos ? 0 : lastLine + 1).c_str());
        CHECK(one == three);
        if (one != three)
            scenario::PrintFirstDifference("3 workers against 1", three, one);
    }
}

int main(int argc, char** argv)
{
    // argc is checked first because PlayAndRecord reads up to argv[4].
    if (argc >= 5 && strcmp(argv[1], "--play") == 0)
        return scenario_agent_walk::PlayAndRecord(argc, argv);
    return scenario::Run(argc, argv,
                         {"morva_navmesh_agent_walk", &navigation_scenes::WallSceneOptions, &scenario_agent_walk::Play,
                          "agent walk scenario passed"});
}
