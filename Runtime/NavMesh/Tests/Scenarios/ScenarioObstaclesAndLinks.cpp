// Obstacles and links in the headless player, on the scene of the agent walk: "level0"
// holds a NavMeshData of 3 x 3 tiles (4 m each, 1 m cells) whose wall along z = 6 leaves only
// x from 9 to 12 open, and the walker with a NavMeshAgent. At 1/30 s a frame:
// - a carving box stands in the opening; the walker goes round the wall through what is
//   left of it, never inside the box grown by its radius, and reaches the far side;
// - the box is moved: a crowd obstacle while it moves, carved again once it stood still for
//   more than 0.5 s;
// - a link crosses the wall at x = 1.5; two agents take it, the second waiting (state 3)
//   while the first is on it, and both reach their goals.
// Runs on 1 and on 3 job workers write the same positions (the job system runs at least
// one worker).
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/NavMesh/Components/NavMeshAgent.h"
#include "Runtime/NavMesh/Components/NavMeshObstacle.h"
#include "Runtime/NavMesh/Components/OffMeshLink.h"
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"
#include "Runtime/NavMesh/Data/NavMeshSettings.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/NavMesh/Tests/Scenarios/NavigationScenes.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

namespace scenario_obstacles_and_links
{
    using navigation_scenes::kWallRow;
    // The limit for each walking phase, not for the whole run: about 13.3 s of simulated time in
    // Detour and again in CrossTheLink.
    constexpr int kFrames = 400;
    constexpr double kFrameSeconds = 1.0 / 30.0;
    // Has to match the radius the walker really has. The scene sets only its speed, so a changed
    // default radius of the component needs a change here too.
    constexpr float kAgentRadius = 0.5f;
    // Shrinks the forbidden box by 2 cm on each side, so that walking exactly along the carved
    // edge does not count as being inside.
    constexpr float kOutsideSlack = 0.02f;
    const Vector3f kGoal(1.5f, 0.0f, 10.5f);
    // With its extents the box covers x from 9.5 to 10.5 and the full depth of the wall row, z
    // from 6 to 7. Grown by the radius it reaches from x = 9 to 11, which leaves only 11 to 12 of
    // the opening.
    const Vector3f kRockAt(10.0f, 0.0f, 6.5f);
    const Vector3f kRockExtents(0.5f, 1.0f, 0.5f);
    // The ends lie on either side of the closed wall row, at z = 5.5 and 9.0, so the link is 3.5 m
    // long.
    const Vector3f kLinkStart(1.5f, 0.0f, 5.5f);
    const Vector3f kLinkEnd(1.5f, 0.0f, 9.0f);

    int Fail(const char* what)
    {
        fprintf(stderr, "%s\n", what);
        return 1;
    }

    Transform* TransformOf(GameObject* gameObject) { return gameObject->QueryComponent<Transform>(); }

    // The component names are a variable argument list, so the closing nullptr must stay. The
    // Transform is needed by the very next line.
    GameObject* MakeAt(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        TransformOf(gameObject)->SetPosition(position);
        return gameObject;
    }

    // The component is added only after MakeAt has placed the object, so the agent begins at its
    // position and not at the origin. The caller still checks the crowd handle.
    NavMeshAgent* MakeAgent(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = MakeAt(name, position);
        AddComponentByName(*gameObject, "NavMeshAgent");
        return gameObject->QueryComponent<NavMeshAgent>();
    }

    // Carries the record file, the manager and the frame number through all phases, so that they
    // write one continuous record. It owns none of what it points to, and it dereferences
    // GetCrowd() when constructed, so the caller must have checked the crowd for null.
    class Run
    {
    public:
        Run(FILE* out, NavigationManager& manager) : m_Out(out), m_Manager(manager), m_Crowd(*manager.GetCrowd()) {}

        // One frame, then a line of every agent's position.
        void Frame(const std::vector<NavMeshAgent*>& agents)
        {
            // The player steps first, so the line holds the positions this frame produced. A phase
            // that advanced the player without this method would leave a gap in the record.
            scenario::Frame(kFrameSeconds);
            fprintf(m_Out, "%d", m_Frame++);
            for (NavMeshAgent* agent : agents)
            {
                const Vector3f p = TransformOf(&agent->GetGameObject())->GetPosition();
                fprintf(m_Out, " %a %a %a", p.x, p.y, p.z);
            }
            fprintf(m_Out, "\n");
        }
        uint8_t State(NavMeshAgent* agent) const
        {
            // The crowd is asked again on each call, since the state changes from frame to frame;
            // 0xFF is returned when the crowd has no member for the handle.
            const CrowdMember* member = m_Crowd.GetAgent(agent->GetAgentHandle());
            return member != nullptr ? member->state : uint8_t(0xFF);
        }
        static bool Arrived(NavMeshAgent* agent, const Vector3f& goal)
        {
            // Measures on the ground plane only, so a difference in height between goal and
            // surface does not matter. The 5 cm come on top of the agent's own stopping distance.
            const Vector3f p = TransformOf(&agent->GetGameObject())->GetPosition();
            const float dx = p.x - goal.x, dz = p.z - goal.z;
            return sqrtf(dx * dx + dz * dz) <= agent->m_StoppingDistance + 0.05f;
        }
        // Looks the entry up through the obstacle's current index each time, so the phases read
        // fresh values after every frame instead of holding a reference.
        const ObstacleEntry& Entry(NavMeshObstacle* obstacle) const { return m_Manager.GetObstacle(obstacle->GetManagerIndex()); }

        FILE* m_Out;
        NavigationManager& m_Manager;
        CrowdSimulation& m_Crowd;
        int m_Frame = 0;
    };

    // The walker goes round the carved box.
    int Detour(Run& run, NavMeshAgent* walker, NavMeshObstacle* rock)
    {
        // An obstacle is expected in one form at a time: carved (carveHandle other than -1,
        // crowdObstacle 0) or in the crowd (the reverse). The standing box must already be carved
        // here, which is why two frames run before this phase.
        if (run.Entry(rock).carveHandle == -1 || run.Entry(rock).crowdObstacle != 0)
            return Fail("the standing box is not carved");
        if (!run.m_Crowd.RequestDestination(walker->GetAgentHandle(), kGoal))
            return Fail("the destination was refused");
        // Gives x from 9.02 to 10.98 and z from 5.52 to 7.48. The height is computed as well but
        // not tested below.
        const Vector3f low = kRockAt - kRockExtents - Vector3f(kAgentRadius, 0, kAgentRadius) + Vector3f(kOutsideSlack, 0, kOutsideSlack);
        const Vector3f high = kRockAt + kRockExtents + Vector3f(kAgentRadius, 0, kAgentRadius) - Vector3f(kOutsideSlack, 0, kOutsideSlack);
        bool rounded = false;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            run.Frame({walker});
            const Vector3f p = TransformOf(&walker->GetGameObject())->GetPosition();
            if (p.x > low.x && p.x < high.x && p.z > low.z && p.z < high.z)
            {
                fprintf(stderr, "frame %d: %g %g inside the grown box\n", frame, p.x, p.z);
                return 1;
            }
            // In the wall row the walker must be seen at x of 10.98 or more, the free side of the
            // box. Reaching the goal without such a frame fails.
            if (fabsf(p.z - (float(kWallRow) + 0.5f)) < 0.5f)
                rounded = rounded || p.x >= high.x;
            if (Run::Arrived(walker, kGoal))
                return rounded ? 0 : Fail("the walker did not pass beside the box");
        }
        return Fail("the walker did not reach the goal");
    }

    // Moved for five frames, then left standing.
    int MoveTheBox(Run& run, NavMeshAgent* walker, NavMeshObstacle* rock)
    {
        Transform* transform = TransformOf(&rock->GetGameObject());
        for (int step = 1; step <= 5; ++step)
        {
            // Moves the box in steps of 0.2 m from x = 10.2 to 11.0, one before each frame. It has
            // to move every frame, because the check below expects it to count as moving each
            // time.
            transform->SetPosition(kRockAt + Vector3f(0.2f * float(step), 0, 0));
            run.Frame({walker});
            if (!rock->IsMoving() || run.Entry(rock).carveHandle != -1 || run.Entry(rock).crowdObstacle == 0)
                return Fail("the moving box is not a crowd obstacle");
        }
        // Sums simulated frame time rather than clock time, so a slow machine does not change the
        // result. The wait is given up after one second.
        double still = 0.0;
        while (run.Entry(rock).carveHandle == -1)
        {
            run.Frame({walker});
            still += kFrameSeconds;
            if (still > 1.0)
                return Fail("the box was not carved again");
        }
        // Accepts more than 0.5 s and at most two frames on top, about 0.567 s. Carved after 16
        // frames (0.533 s) passes; after 12 (0.4 s) or 18 (0.6 s) it fails. The crowd obstacle
        // must be gone by then, too.
        if (still <= 0.5 || still > 0.5 + 2.0 * kFrameSeconds || run.Entry(rock).crowdObstacle != 0)
            return Fail("the box was carved again at the wrong time");
        return 0;
    }

    // Two agents over the link across the wall; the second waits while the first is on it.
    int CrossTheLink(Run& run, NavMeshAgent* walker)
    {
        Transform* start = TransformOf(MakeAt("LinkStart", kLinkStart));
        Transform* end = TransformOf(MakeAt("LinkEnd", kLinkEnd));
        GameObject* linkObject = CreateGameObjectWithComponents("Link", "Transform", "OffMeshLink", nullptr);
        OffMeshLink* link = linkObject->QueryComponent<OffMeshLink>();
        link->m_Start = start;
        link->m_End = end;
        // The first agent starts 1 m before the link and the second 2.5 m before it, both at the
        // link's x, so the first gets there ahead of the second.
        NavMeshAgent* first = MakeAgent("First", Vector3f(1.5f, 0, 4.5f));
        NavMeshAgent* second = MakeAgent("Second", Vector3f(1.5f, 0, 3.0f));
        if (first->GetAgentHandle() == 0 || second->GetAgentHandle() == 0)
            return Fail("the crossing agents have no crowd agents");
        // Slow on the link, so that the second arrives while the first is on it.
        first->m_Speed = 1.0f;
        first->UpdateParameters();
        // The walker has no part in the crossing but stays in the list, so its positions are still
        // recorded and compared.
        const std::vector<NavMeshAgent*> agents = {walker, first, second};
        // The link gets one frame to be connected to the mesh before the destinations are
        // requested, as the paths are meant to lead over it.
        run.Frame(agents);
        if (link->GetConnectionRef() == 0)
            return Fail("the link has no connection");
        // Both goals lie beyond the wall, 1 m to either side of the link's x, so the agents do not
        // compete for one spot.
        const Vector3f firstGoal(0.5f, 0, 8.0f), secondGoal(2.5f, 0, 8.0f);
        if (!run.m_Crowd.RequestDestination(first->GetAgentHandle(), firstGoal) ||
            !run.m_Crowd.RequestDestination(second->GetAgentHandle(), secondGoal))
            return Fail("the crossing destinations were refused");
        bool firstCrossed = false, secondWaited = false, secondCrossed = false;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            run.Frame(agents);
            const bool firstOn = run.State(first) == kCrowdAgentOnOffMeshLink;
            firstCrossed = firstCrossed || firstOn;
            // Waiting counts only in a frame where the first agent is on the link; waiting at any
            // other time would not show that the link was held by it.
            secondWaited = secondWaited || (firstOn && run.State(second) == kCrowdAgentWaitingForLink);
            secondCrossed = secondCrossed || run.State(second) == kCrowdAgentOnOffMeshLink;
            if (firstOn && run.State(second) == kCrowdAgentOnOffMeshLink)
                return Fail("both agents on the link at once");
            // Both must stand at their goals in the same frame. The flags then tell how they got
            // there, since the far side can also be reached through the opening of the wall.
            if (Run::Arrived(first, firstGoal) && Run::Arrived(second, secondGoal))
            {
                if (!firstCrossed || !secondCrossed)
                    return Fail("an agent reached its goal without the link");
                return secondWaited ? 0 : Fail("the second agent never waited for the link");
            }
        }
        return Fail("the crossing agents did not reach their goals");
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
        // Without this check two runs on the same number of workers could agree and prove nothing.
        if (GetJobQueue() == nullptr || GetJobQueue()->GetThreadCount() != workers)
            return Fail("the job system does not run the workers asked for");
        NavigationManager* manager = GetNavigationManager();
        GameObject* walkerObject = scenario::FindGameObject("Walker");
        if (manager == nullptr || manager->GetCrowd() == nullptr || walkerObject == nullptr)
            return Fail("no navigation manager, crowd or walker");
        NavMeshAgent* walker = walkerObject->QueryComponent<NavMeshAgent>();
        if (walker == nullptr || walker->GetAgentHandle() == 0)
            return Fail("the walker has no crowd agent");

        GameObject* rockObject = MakeAt("Rock", kRockAt);
        AddComponentByName(*rockObject, "NavMeshObstacle");
        NavMeshObstacle* rock = rockObject->QueryComponent<NavMeshObstacle>();
        // The shape, size and carving flag are set before the first frame runs, so the manager
        // never collects the box with other values.
        rock->m_Shape = NavMeshObstacle::kShapeBox;
        rock->m_Extents = kRockExtents;
        rock->m_Carve = true;
        Run run(out, *manager);
        // Collected after this frame's scripts, applied at the next frame's start.
        run.Frame({walker});
        run.Frame({walker});
        // The phases build on each other: Detour needs the box carved at its first place, and
        // MoveTheBox starts from there. The first failure skips the rest, and its code becomes the
        // exit code of the process.
        int result = Detour(run, walker, rock);
        if (result == 0)
            result = MoveTheBox(run, walker, rock);
        if (result == 0)
            result = CrossTheLink(run, walker);
        fclose(out);
        return result;
    }

    bool RunRecord(const std::string& bundle, int workers, std::string& record)
    {
        // The record lies beside the bundle, with the worker count in its name so that the second
        // run does not overwrite the first.
        const std::string path = bundle + "/../obstacles-" + std::to_string(workers) + ".txt";
        const std::string what = "obstacles and links on " + std::to_string(workers) + " workers";
        return scenario::RunSelf("--play '" + bundle + "' '" + path + "' " + std::to_string(workers), path, record, what.c_str());
    }

    void Play(const std::string& bundle, int, char**)
    {
        std::string one, three;
        CHECK(RunRecord(bundle, 1, one));
        CHECK(RunRecord(bundle, 3, three));
        CHECK(!one.empty());
        printf("  %zu frames\n", size_t(std::count(one.begin(), one.end(), '\n')));
        // The positions are written as hexadecimal floats, so a difference in the last bit already
        // fails here; the first differing place is printed for the search.
        CHECK(one == three);
        if (one != three)
            scenario::PrintFirstDifference("3 workers against 1", three, one);
    }
}

int main(int argc, char** argv)
{
    // This branch is the child process started by RunRecord; it needs five arguments, as argv[4]
    // is read.
    if (argc >= 5 && strcmp(argv[1], "--play") == 0)
        return scenario_obstacles_and_links::PlayAndRecord(argc, argv);
    return scenario::Run(argc, argv,
                         {"morva_navmesh_obstacles_and_links", &navigation_scenes::WallSceneOptions,
                          &scenario_obstacles_and_links::Play, "obstacles and links scenario passed"});
}
