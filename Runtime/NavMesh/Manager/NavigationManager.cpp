/*
 * Owns the run-time navigation state (tile store, queries, crowd, carving, build queue) and the
 * lists of registered agents, obstacles and links. InitializeNavMesh makes the state when it is
 * needed and CleanupNavMesh drops the store and queries, while the component lists stay. Each
 * frame Update applies carve results, refreshes links, steps the crowd, writes agent transforms
 * back and completes builds; UpdateAfterScripts then syncs obstacles and schedules the carving
 * that the next Update picks up. Components know their list index, so every swap-removal has to
 * correct the index of the entry it moves.
 */
#include "Runtime/NavMesh/Manager/NavigationManager.h"

#include <algorithm>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/NavMesh/Carving/ObstacleCarving.h"
#include "Runtime/NavMesh/Components/NavMeshAgent.h"
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Components/NavMeshObstacle.h"
#include "Runtime/NavMesh/Components/OffMeshLink.h"
#include "Runtime/NavMesh/Data/NavMeshProjectSettings.h"
#include "Runtime/NavMesh/Manager/NavMeshBuildManager.h"
#include "Runtime/NavMesh/Manager/NavigationManagerTestControls.h"
#include "Runtime/NavMesh/Query/HeightMeshQuery.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace navigation_manager
{
    constexpr float kDefaultCrowdHorizon = 2.0f;
    constexpr int32_t kDefaultCrowdPathIterations = 100;
    const Vector3f kDefaultLinkPlacementExtents(0.5f, 0.4f, 0.5f);
    constexpr int32_t kAgentsPerExtraJob = 10;
    constexpr int32_t kAnyAgentType = -1;
    constexpr int32_t kNotCarved = -1;
    constexpr int kInitialCrowdCapacity = 4;

    // The sampling of avoidance types 1 (lowest quality) to 4 (high); type 0 avoids nothing.
    struct AvoidanceSampling
    {
        uint8_t divisions, rings, depth;
    };
    constexpr AvoidanceSampling kAvoidanceSampling[kCrowdAvoidanceSetCount] = {
        {7, 3, 3},  // 0: unused
        {5, 2, 1},  // 1
        {5, 2, 2},  // 2
        {7, 2, 3},  // 3
        {7, 3, 3},  // 4
    };

    NavigationManager* s_Manager = nullptr;

    void UpdateSlot()
    {
        if (s_Manager != nullptr)
            s_Manager->Update();
    }

    void UpdateAfterScriptsSlot()
    {
        if (s_Manager != nullptr)
            s_Manager->UpdateAfterScripts();
    }

    void WarnAgentAndObstacle(const GameObject& gameObject)
    {
        WarningStringObject("NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous "
                            "behavior.",
                            gameObject.GetInstanceID());
    }

    // One slice of the agents' transform write-back; a static table reused every frame.
    struct AgentTransformJobData
    {
        // These point into the agent list and into UpdateCrowd's temporary arrays, already offset
        // to the slice. Slices do not overlap, so the jobs write side by side without locks.
        NavMeshAgent* const* agents;
        Transform** transforms;
        int32_t* masks;
        int32_t count;
        float deltaTime;
    };
    // Reuse works because UpdateCrowd waits for its jobs before it returns; two batches must not
    // be in flight together.
    AgentTransformJobData s_AgentTransformJobs[kMaxAgentTransformJobs];

    void UpdateAgentTransformsJob(void* userData, unsigned index)
    {
        const AgentTransformJobData& slice = static_cast<const AgentTransformJobData*>(userData)[index];
        for (int32_t i = 0; i < slice.count; ++i)
            slice.masks[i] = slice.agents[i]->SyncTransform(slice.deltaTime, slice.transforms[i]);
    }

    // Transforms of one hierarchy share its caches and change bookkeeping, so their writes
    // may not run side by side: true when two agents' transforms lie in one hierarchy.
    bool AgentsShareAHierarchy(const dynamic_array<NavMeshAgent*>& agents)
    {
        dynamic_array<const TransformHierarchy*> hierarchies(kMemTempAlloc);
        hierarchies.reserve(agents.size());
        for (NavMeshAgent* agent : agents)
        {
            const Transform* transform = agent->GetGameObject().QueryComponent<Transform>();
            if (transform != nullptr && transform->GetHierarchy() != nullptr)
                hierarchies.push_back(transform->GetHierarchy());
        }
        // Sorting brings equal pointers next to each other, so one pass over neighbours finds any
        // hierarchy used twice.
        std::sort(hierarchies.begin(), hierarchies.end());
        return std::adjacent_find(hierarchies.begin(), hierarchies.end()) != hierarchies.end();
    }

    // An agent that was traversing a connection when the frame began.
    struct LinkTraversal
    {
        int32_t agentIndex;
        uint32_t userID;
    };
}

// Swap-removal from a component list: the last entry moves into the hole and learns its new
// index.
template<class Component>
void NavigationManager::SwapRemove(dynamic_array<Component*>& list, int32_t& index)
{
    // An index of -1 means not registered, so removing the same component twice does nothing.
    if (index < 0 || (size_t)index >= list.size())
        return;
    const size_t last = list.size() - 1;
    if ((size_t)index != last)
    {
        list[(size_t)index] = list[last];
        list[(size_t)index]->m_ManagerIndex = index;
    }
    list.pop_back();
    index = -1;
}

int ComputeAgentTransformSlices(int32_t agentCount, int32_t sliceCounts[kMaxAgentTransformJobs])
{
    if (agentCount <= 0)
        return 0;
    // 25 agents ask for 25 / 10 + 1 = 3 jobs. If the limit allows three, the slices are 25 / 3 =
    // 8, 17 / 2 = 8 and 9: the last division is by 1, so the slices always add up to the agent
    // count.
    const int32_t jobs = agentCount / navigation_manager::kAgentsPerExtraJob + 1;
    const int jobCount = jobs < kMaxAgentTransformJobs ? jobs : kMaxAgentTransformJobs;
    int32_t remaining = agentCount;
    for (int k = 0; k < jobCount; ++k)
    {
        sliceCounts[k] = remaining / (jobCount - k);
        remaining -= sliceCounts[k];
    }
    return jobCount;
}

// [SECTION] Life
void CreateNavigationManager()
{
    using namespace navigation_manager;
    // A repeated call keeps the existing manager and its registrations.
    if (s_Manager != nullptr)
        return;
    s_Manager = MORVA_NEW(NavigationManager, kMemAI)();
    PlayerLoopSlots& slots = GetPlayerLoopSlots();
    slots.slots[kNavigationUpdateSlot] = &UpdateSlot;
    slots.slots[kNavigationAfterScriptsUpdateSlot] = &UpdateAfterScriptsSlot;
}

void DestroyNavigationManager()
{
    using namespace navigation_manager;
    // The slots stay: they do nothing without a manager.
    NavigationManager* manager = s_Manager;
    // Cleared before the delete, so that GetNavigationManager already answers null while the
    // destructor runs.
    s_Manager = nullptr;
    MORVA_DELETE(manager, kMemAI);
}

NavigationManager* GetNavigationManager() { return navigation_manager::s_Manager; }

NavigationManager::NavigationManager()
    : m_CrowdHorizon(navigation_manager::kDefaultCrowdHorizon), m_CrowdPathIterations(navigation_manager::kDefaultCrowdPathIterations),
      m_LinkPlacementExtents(navigation_manager::kDefaultLinkPlacementExtents), m_Agents(kMemDynamicArray),
      m_Obstacles(kMemDynamicArray), m_OffMeshLinks(kMemDynamicArray), m_Crowd(nullptr), m_Carving(nullptr),
      m_BuildManager(nullptr), m_NavMesh(nullptr), m_Query(nullptr), m_HeightQuery(nullptr), m_DataInstances(kMemDynamicArray)
{
    // Made here rather than with the rest of the state, because Update uses it every frame without
    // a null check, even when there is no navigation mesh.
    m_BuildManager = MORVA_NEW(NavMeshBuildManager, kMemAI)(*this);
}

NavigationManager::~NavigationManager()
{
    // Has to come first: it detaches the agents and links, which needs the lists, the crowd and
    // the carving still in place.
    CleanupNavMesh();
    MORVA_DELETE(m_BuildManager, kMemAI);
    MORVA_DELETE(m_Crowd, kMemAI);
    m_Crowd = nullptr;
    MORVA_DELETE(m_Carving, kMemAI);
    m_Carving = nullptr;
    // Components outliving the manager must not name entries of a later one.
    for (NavMeshAgent* agent : m_Agents)
        agent->m_ManagerIndex = -1;
    for (ObstacleEntry& entry : m_Obstacles)
        entry.obstacle->m_ManagerIndex = -1;
    for (OffMeshLink* link : m_OffMeshLinks)
        link->m_ManagerIndex = -1;
    m_DataInstances.free_memory();
    m_Agents.free_memory();
    m_Obstacles.free_memory();
    m_OffMeshLinks.free_memory();
}

// [SECTION] Run-time state
void NavigationManager::InitializeNavMesh()
{
    using navigation_manager_detail::TakeCreationFailure;
    // Starts from nothing: existing agents and links are detached and any old store and queries
    // are deleted. The crowd and the carving survive and are reused.
    CleanupNavMesh();
    const char* reason = nullptr;
    // Each stage runs only when the ones before it succeeded, so the first failure supplies the
    // reason and the half-made state is removed at the end.
    if (TakeCreationFailure(kNavMeshCreateTileStore))
        reason = "Out of memory";
    else
        m_NavMesh = MORVA_NEW(NavMesh, kMemAI)();

    if (reason == nullptr)
    {
        // On a forced failure m_Query stays null, which the check below reports like a real one.
        if (!TakeCreationFailure(kNavMeshCreateQuery))
            m_Query = MORVA_NEW(NavMeshQuery, kMemAI)(m_NavMesh, kNavMeshQueryNodeCount);
        // A query whose pools could not be had has no search pool.
        if (m_Query == nullptr || m_Query->GetSearchNodePool() == nullptr)
            reason = "Query allocation";
    }
    if (reason == nullptr)
    {
        if (TakeCreationFailure(kNavMeshCreateHeightQuery))
            reason = "Height query allocation";
        else
            m_HeightQuery = MORVA_NEW(HeightMeshQuery, kMemAI)();
    }
    if (reason == nullptr && !InitializeCrowd())
        reason = "Crowd initialization";

    if (reason != nullptr)
        ReportCreateFailure(reason);
    else
        InitializeCarving();
}

void NavigationManager::InitializeCarving()
{
    if (m_Carving == nullptr)
        m_Carving = MORVA_NEW(ObstacleCarving, kMemAI)();
}

void NavigationManager::ApplyCarveResults()
{
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults(*this);
}

bool NavigationManager::InitializeCrowd()
{
    using namespace navigation_manager;
    if (navigation_manager_detail::TakeCreationFailure(kNavMeshCreateCrowd))
        return false;
    // The crowd outlives CleanupNavMesh, so it is allocated and given its sampling sets only once.
    // The lines after this block run on every initialization.
    if (m_Crowd == nullptr)
    {
        m_Crowd = MORVA_NEW(CrowdSimulation, kMemAI)();
        if (!m_Crowd->Init(kInitialCrowdCapacity))
        {
            // Dropping the crowd lets the next attempt start over instead of taking the null test
            // above for a crowd that is ready.
            MORVA_DELETE(m_Crowd, kMemAI);
            m_Crowd = nullptr;
            return false;
        }
        for (int type = 1; type < kCrowdAvoidanceSetCount; ++type)
        {
            // Types 1 and up start as copies of type 0 and differ only in the three sampling
            // values.
            AvoidanceSettings settings = m_Crowd->GetAvoidanceSettings(0);
            settings.sampleDivisions = kAvoidanceSampling[type].divisions;
            settings.sampleRings = kAvoidanceSampling[type].rings;
            settings.refinementDepth = kAvoidanceSampling[type].depth;
            m_Crowd->SetAvoidanceSettings(type, settings);
        }
    }
    m_Crowd->m_PredictionHorizon = m_CrowdHorizon;
    m_Crowd->m_PathIterationsPerStep = m_CrowdPathIterations;
    // The store and height query are new objects after each cleanup, so a kept crowd has to be
    // pointed at them again.
    return m_Crowd->InitQueries(m_NavMesh, m_HeightQuery, kNavMeshQueryNodeCount);
}

void NavigationManager::ReportCreateFailure(const char* reason)
{
    if (reason != nullptr)
        ErrorString(Format("Creating NavMesh failed: '%s'", reason).c_str());
    else
        ErrorString("Creating NavMesh failed");
    // Leaves the store and the query null: Update then skips its mesh work, and the next obstacle
    // or link registration tries the creation again.
    CleanupNavMesh();
}

void NavigationManager::CleanupNavMesh()
{
    // A running batch reads the surfaces and the baked bytes about to go.
    if (m_Carving != nullptr)
        m_Carving->DiscardCarveResults();
    // Agents and links let go while the crowd and the store still exist. They stay registered, so
    // CreateMissingComponents can attach them to a later mesh.
    RemoveAllComponents();
    // The query was built on m_NavMesh and therefore goes before it.
    MORVA_DELETE(m_Query, kMemAI);
    m_Query = nullptr;
    MORVA_DELETE(m_HeightQuery, kMemAI);
    m_HeightQuery = nullptr;
    MORVA_DELETE(m_NavMesh, kMemAI);
    m_NavMesh = nullptr;
    m_Surfaces.clear();
    // InitializeNavMesh begins with this cleanup, so a new mesh starts with the default horizon
    // and iteration count whatever was set before.
    m_CrowdHorizon = navigation_manager::kDefaultCrowdHorizon;
    m_CrowdPathIterations = navigation_manager::kDefaultCrowdPathIterations;
}

void NavigationManager::CleanupNavMeshIfUnused()
{
    // The state is kept for a loaded surface, a registered link component or an off-mesh record
    // left in the store. Agents and obstacles alone do not hold it.
    if (!m_Surfaces.empty() || !m_OffMeshLinks.empty())
        return;
    if (m_NavMesh != nullptr && m_NavMesh->GetFirstOffMeshRecord() != nullptr)
        return;
    CleanupNavMesh();
}

void NavigationManager::CreateMissingComponents()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->CreateCrowdMemberIfMissing();
    for (OffMeshLink* link : m_OffMeshLinks)
        link->AddConnectionIfMissing();
}

void NavigationManager::RemoveAllComponents()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    for (OffMeshLink* link : m_OffMeshLinks)
        link->RemoveConnection();
}

// [SECTION] Registration
void NavigationManager::RegisterAgent(NavMeshAgent& agent, int32_t& index)
{
    // Unlike obstacles and links, an agent does not cause the navigation mesh state to be created.
    m_Agents.push_back(&agent);
    index = (int32_t)m_Agents.size() - 1;
    if (GameObject* gameObject = agent.GetGameObjectPtr())
    {
        // RegisterObstacle makes the same check from its side, so the warning comes whichever of
        // the two is registered second.
        const NavMeshObstacle* obstacle = gameObject->QueryComponent<NavMeshObstacle>();
        if (obstacle != nullptr && obstacle->GetManagerIndex() != -1)
            navigation_manager::WarnAgentAndObstacle(*gameObject);
    }
}

void NavigationManager::UnregisterAgent(int32_t& index) { SwapRemove(m_Agents, index); }

void NavigationManager::RegisterObstacle(NavMeshObstacle& obstacle, int32_t& index)
{
    if (m_NavMesh == nullptr)
        InitializeNavMesh();
    // Starts with neither a carve handle nor a crowd obstacle; the next UpdateObstacles decides
    // which of the two it gets.
    m_Obstacles.push_back(ObstacleEntry{&obstacle, navigation_manager::kNotCarved, 0});
    index = (int32_t)m_Obstacles.size() - 1;
    if (GameObject* gameObject = obstacle.GetGameObjectPtr())
    {
        const NavMeshAgent* agent = gameObject->QueryComponent<NavMeshAgent>();
        if (agent != nullptr && agent->GetManagerIndex() != -1)
            navigation_manager::WarnAgentAndObstacle(*gameObject);
    }
}

void NavigationManager::UnregisterObstacle(int32_t& index)
{
    if (index < 0 || (size_t)index >= m_Obstacles.size())
        return;
    // The carving and the crowd must release this obstacle before the last entry is copied over
    // it, or its handles would be lost.
    ObstacleEntry& entry = m_Obstacles[(size_t)index];
    if (entry.carveHandle != navigation_manager::kNotCarved && m_Carving != nullptr)
        m_Carving->RemoveObstacle(entry.carveHandle);
    if (entry.crowdObstacle != 0 && m_Crowd != nullptr)
        m_Crowd->RemoveObstacle(entry.crowdObstacle);
    entry.crowdObstacle = 0;
    const size_t last = m_Obstacles.size() - 1;
    if ((size_t)index != last)
    {
        // The whole entry moves, so the other obstacle keeps its carve and crowd handles and only
        // its index changes.
        m_Obstacles[(size_t)index] = m_Obstacles[last];
        m_Obstacles[(size_t)index].obstacle->m_ManagerIndex = index;
    }
    m_Obstacles.pop_back();
    index = -1;
    CleanupNavMeshIfUnused();
}

void NavigationManager::RegisterOffMeshLink(OffMeshLink& link, int32_t& index)
{
    // Without a store AddOffMeshLink would answer 0, so it is made ready before the link can ask
    // for a connection.
    if (m_NavMesh == nullptr)
        InitializeNavMesh();
    m_OffMeshLinks.push_back(&link);
    index = (int32_t)m_OffMeshLinks.size() - 1;
}

void NavigationManager::UnregisterOffMeshLink(int32_t& index)
{
    SwapRemove(m_OffMeshLinks, index);
    CleanupNavMeshIfUnused();
}

// [SECTION] Off-mesh link services
PolygonRef NavigationManager::AddOffMeshLink(const Vector3f& start, const Vector3f& end, int32_t userID, uint8_t bidirectional,
                                             uint8_t area, int32_t agentTypeID)
{
    // The area also serves as a shift count below, so it is checked first. 0 stands for no
    // connection.
    if (m_NavMesh == nullptr || area >= kNavMeshAreaCount)
        return 0;
    OffMeshRecordParams params;
    params.start = start;
    params.end = end;
    params.up = Vector3f(0, 1, 0);
    params.width = 0.0f;
    params.costModifier = -1.0f;
    params.direction = bidirectional;
    // One bit per area: area 2 gives 4. SetOffMeshLinkActivated relies on this, reading zero flags
    // as switched off.
    params.flags = 1u << area;
    params.area = area;
    params.linkType = 0;
    params.userID = (uint32_t)userID;
    params.agentTypeID = agentTypeID;
    const Vector3f extents = GetLinkPlacementSize(agentTypeID);
    return m_NavMesh->AddOffMeshConnection(params, extents.x, extents.y);
}

void NavigationManager::RemoveOffMeshLink(PolygonRef ref)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->RemoveOffMeshConnection(ref);
}

void NavigationManager::SetOffMeshLinkCostOverride(PolygonRef ref, float cost)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->SetOffMeshCostModifier(ref, cost);
}

void NavigationManager::SetOffMeshLinkActivated(PolygonRef ref, bool activated)
{
    if (m_NavMesh == nullptr)
        return;
    uint32_t flags = 0;
    uint8_t area = 0;
    // Being active is not stored separately: non-zero flags mean active. Switching on rebuilds the
    // bit from the area, so area 3 gets 8 back.
    m_NavMesh->GetPolygonFlagsAndArea(ref, &flags, &area);
    if (activated == (flags != 0))
        return;
    m_NavMesh->SetOffMeshFlags(ref, activated ? 1u << area : 0u);
}

bool NavigationManager::GetOffMeshLinkEndPoints(PolygonRef ref, Vector3f& start, Vector3f& end) const
{
    if (m_NavMesh == nullptr)
        return false;
    const OffMeshRecord* record = m_NavMesh->GetOffMeshRecord(ref);
    if (record == nullptr)
        return false;
    start = record->ends[0].position;
    end = record->ends[1].position;
    return true;
}

Vector3f NavigationManager::GetLinkPlacementSize(int32_t agentTypeID) const
{
    const NavMeshProjectSettings* settings = GetNavMeshProjectSettings();
    const NavMeshBuildSettings* found = settings != nullptr ? settings->FindSettingsByAgentTypeID(agentTypeID) : nullptr;
    // Radius sideways and climb upward, taken from the agent type. Without a match the default
    // extents are used, and an error is logged unless the ID is the -1 for any type.
    if (found != nullptr)
        return Vector3f(found->agentRadius, found->agentClimb, found->agentRadius);
    if (agentTypeID != navigation_manager::kAnyAgentType)
        ErrorString(Format("NavMeshBuildSettings for agent type ID: %d wasn't found", agentTypeID).c_str());
    return m_LinkPlacementExtents;
}

// [SECTION] Frame
void NavigationManager::Update()
{
    // A managed exception is logged by the invocation; the frame goes on.
    const NavigationManagedClassLookup* managed = GetNavigationManagedClassLookup();
    // Runs ahead of everything else, so what scripts change in this callback already counts for
    // this frame's links and crowd step.
    if (managed != nullptr && managed->navMesh_Internal_CallOnNavMeshPreUpdate)
    {
        ScriptingInvocation invocation(managed->navMesh_Internal_CallOnNavMeshPreUpdate);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(exception);
    }

    // The query is created only after the store and cleared together with it, so inside this block
    // m_NavMesh can be used without a check.
    if (m_Query != nullptr)
    {
        // Comes before links and crowd, so both work on the mesh as carved by the batch scheduled
        // last frame.
        ApplyCarveResults();

        // Agents on a connection whose link component makes it anew go on over the new one.
        dynamic_array<navigation_manager::LinkTraversal> traversals(kMemTempAlloc);
        for (size_t i = 0; i < m_Agents.size(); ++i)
        {
            const PolygonRef ref = m_Agents[i]->GetCurrentOffMeshLinkRef();
            if (ref == 0)
                continue;
            // The user ID identifies the link across the refresh, while the polygon reference may
            // change with the new connection. Connections without a user ID are left alone.
            uint32_t userID = 0;
            m_NavMesh->GetOffMeshUserID(ref, userID);
            if (userID != 0)
                traversals.push_back(navigation_manager::LinkTraversal{(int32_t)i, userID});
        }
        UpdateOffMeshLinks();
        for (const navigation_manager::LinkTraversal& traversal : traversals)
        {
            // The user ID is read as an instance ID. It may name nothing any more or an object of
            // another class, and then the agent keeps its reference.
            Object* object = PPtr<Object>::FromInstanceID((InstanceID)traversal.userID).Get();
            if (object == nullptr || !object->Is<OffMeshLink>())
                continue;
            const PolygonRef current = static_cast<OffMeshLink*>(object)->GetConnectionRef();
            // A link that has no connection now answers 0; the agent is not moved over to that.
            if (current != 0 && (size_t)traversal.agentIndex < m_Agents.size())
                m_Agents[(size_t)traversal.agentIndex]->SetCurrentOffMeshLinkRef(current);
        }
        UpdateCrowd();
    }

    // Outside the block above, so builds complete and call back even without a mesh. Coming after
    // the crowd step, new tiles first count for the agents in the next frame.
    m_BuildManager->Update();
}

void NavigationManager::UpdateOffMeshLinks()
{
    if (m_OffMeshLinks.empty())
        return;
    const bool playing = IsWorldPlaying();
    for (OffMeshLink* link : m_OffMeshLinks)
    {
        if (playing)
            link->UpdatePositions();
        else
            link->UpdateConnection();
    }
}

void NavigationManager::UpdateCrowd()
{
    using namespace navigation_manager;
    const TimeManager* time = GetTimeManagerIfExists();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // With no time passed, or no time manager, agents are neither stepped nor written back.
    if (deltaTime == 0.0f || m_Agents.empty())
        return;
    // Steps the simulation before the jobs below bring the agents' transforms in line with it.
    if (m_Crowd != nullptr)
        m_Crowd->Update(deltaTime);

    const int32_t agentCount = (int32_t)m_Agents.size();
    dynamic_array<Transform*> transforms(kMemTempAlloc);
    dynamic_array<int32_t> masks(kMemTempAlloc);
    // Null and 0 mean nothing to report, so entries that SyncTransform leaves that way are passed
    // over when the changes are marked.
    transforms.resize(agentCount, nullptr, true);
    masks.resize(agentCount, 0, true);
    int32_t sliceCounts[kMaxAgentTransformJobs];
    int jobCount = ComputeAgentTransformSlices(agentCount, sliceCounts);
    if (jobCount > 1 && AgentsShareAHierarchy(m_Agents))
    {
        // One slice holding all agents keeps the writes to a shared hierarchy in sequence, at the
        // price of running the whole list in one job.
        sliceCounts[0] = agentCount;
        jobCount = 1;
    }
    int32_t first = 0;
    for (int k = 0; k < jobCount; ++k)
    {
        AgentTransformJobData& slice = s_AgentTransformJobs[k];
        slice.agents = m_Agents.data() + first;
        slice.transforms = transforms.data() + first;
        slice.masks = masks.data() + first;
        slice.count = sliceCounts[k];
        slice.deltaTime = deltaTime;
        first += sliceCounts[k];
    }
    JobFence fence;
    ScheduleJobForEach(fence, &UpdateAgentTransformsJob, s_AgentTransformJobs, jobCount);
    // The temporary arrays and the slice table are in use until the jobs end, and the masks are
    // read right below.
    SyncFence(fence);

    // The agents do not hear of the changes their own write-back makes.
    const TypeRecord* agentType = ::TypeOf<NavMeshAgent>();
    if (!agentType->HasRuntimeTypeIndex())
        return;
    MessageHandler& messages = GetMessageHandler();
    const int classIndex = (int)agentType->runtimeTypeIndex;
    // Only a message bit found set is switched off and on again. Without this test the last step
    // would enable a message the class did not handle before.
    const bool handled = messages.HasMessageBit(classIndex, EngineMessages::OnTransformChanged.index);
    if (handled)
        messages.SetMessageEnabled(classIndex, EngineMessages::OnTransformChanged, false);
    for (int32_t i = 0; i < agentCount; ++i)
    {
        // Changes are marked here, one after another once all jobs are done, rather than inside
        // the jobs.
        if (masks[(size_t)i] != 0 && transforms[(size_t)i] != nullptr)
            transforms[(size_t)i]->MarkChanged(masks[(size_t)i]);
    }
    if (handled)
        messages.SetMessageEnabled(classIndex, EngineMessages::OnTransformChanged, true);
}

void NavigationManager::UpdateAfterScripts()
{
    // Obstacles go first, because they join or leave the carving here and UpdateCarving collects
    // its jobs from that state in the same frame.
    UpdateObstacles();
    UpdateCarving();
}

void NavigationManager::UpdateObstacles()
{
    using navigation_manager::kNotCarved;
    for (ObstacleEntry& entry : m_Obstacles)
    {
        NavMeshObstacle& obstacle = *entry.obstacle;
        obstacle.UpdateMovementState();
        // An obstacle is either cut out of the mesh or avoided by the crowd. One set to carve is a
        // crowd obstacle while it moves; once it rests, it gets a carve handle and its crowd
        // obstacle is removed.
        const bool carved = obstacle.m_Carve && !obstacle.IsMoving();
        if (m_Carving != nullptr)
        {
            // Both branches act only when the state changes; an obstacle that stays carved or
            // stays uncarved leaves the carving untouched.
            if (carved && entry.carveHandle == kNotCarved)
                m_Carving->AddObstacle(&obstacle, entry.carveHandle);
            else if (!carved && entry.carveHandle != kNotCarved)
                m_Carving->RemoveObstacle(entry.carveHandle);
        }
        if (m_Crowd == nullptr)
            continue;
        if (carved)
        {
            if (entry.crowdObstacle != 0)
                m_Crowd->RemoveObstacle(entry.crowdObstacle);
            // 0 marks the entry as having no crowd obstacle, so a new one is added once the
            // obstacle moves again.
            entry.crowdObstacle = 0;
            continue;
        }
        if (entry.crowdObstacle == 0)
            entry.crowdObstacle = m_Crowd->AddObstacle();
        // The crowd may answer 0 for no obstacle; the entry keeps that 0 and asks again next
        // frame.
        if (entry.crowdObstacle == 0)
            continue;
        const Vector3f extents = obstacle.GetScaledExtents();
        Vector3f centre, axes[3];
        obstacle.GetWorldCenterAndAxes(centre, axes);
        // Position, velocity and shape are sent every frame, which is how changes of the transform
        // or the scale reach the crowd.
        m_Crowd->SetObstacleMotion(entry.crowdObstacle, centre, obstacle.GetVelocity());
        // Every shape other than the capsule is treated as a box.
        if (obstacle.m_Shape != NavMeshObstacle::kShapeCapsule)
            m_Crowd->SetObstacleBox(entry.crowdObstacle, extents, axes[0], axes[1], axes[2]);
        else
            m_Crowd->SetObstacleCapsule(entry.crowdObstacle, extents, axes[0], axes[1], axes[2]);
    }
}

void NavigationManager::UpdateCarving()
{
    if (m_Carving == nullptr)
        return;
    m_Carving->CollectCarveJobs(*this);
    m_Carving->ScheduleCarveJobs(*this);
    // While playing, the scheduled batch is left for the next Update to apply. Otherwise its
    // results are taken in at once, within the same call.
    if (!IsWorldPlaying())
        m_Carving->ApplyCarveResults(*this);
}
