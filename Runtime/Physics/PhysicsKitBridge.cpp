/*
 * Connects the engine to the physics kit. Start-up fills one process-wide record with the kit's
 * foundation, physics, cooking and scene; the remaining classes are the callbacks through which
 * the kit logs, allocates and runs tasks. A step's tasks enter the engine's job queue through the
 * dispatcher, and the completion task sets a flag that the waiting main thread polls while it
 * helps with queued jobs. Shut-down releases the scene before the physics object and the
 * foundation last.
 */
#include "Runtime/Physics/PhysicsKitBridge.h"

#include "Runtime/Core/Startup/ICloth.h"
#include "Runtime/Core/Startup/IVehicles.h"

#include <sched.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsStep.h"
#include "Runtime/Scripting/Behaviour/ScriptMessages.h"

namespace
{
    PhysicsKitState s_PhysicsKitState;
    ErrorStream s_PhysicsErrorStream;
    NovodexAllocator s_NovodexAllocator;
    PhysXRaycast* s_PhysXRaycast = nullptr;

    enum : int
    {
        kKitTextCapacity = 10240,  // the formatted kit message, terminator included
        // Every kit message but debug and performance warnings reaches ErrorStream.
        kKitReportedErrors = physicskit::kErrorMaskAll & ~(physicskit::kErrorDebugWarning | physicskit::kErrorPerfWarning),
    };

    // Release must follow run: it tells the kit that the task is finished, which may let a
    // dependent task start, and the task must not be touched afterwards.
    void RunKitTaskJob(void* userData)
    {
        physicskit::BaseTask* task = static_cast<physicskit::BaseTask*>(userData);
        task->run();
        task->release();
    }
}

const float kPhysicsQueryEpsilon[4] = {1e-5f, 1e-5f, 1e-5f, 1e-5f};

PhysicsKitState& GetPhysicsKitState() { return s_PhysicsKitState; }
ErrorStream& GetPhysicsErrorStream() { return s_PhysicsErrorStream; }
NovodexAllocator& GetNovodexAllocator() { return s_NovodexAllocator; }
CompletionTask& GetPhysicsCompletionTask()
{
    // Never destroyed: a job worker may still be leaving the task when the process exits.
    static CompletionTask* task = new CompletionTask;
    return *task;
}

// [SECTION] ErrorStream
void ErrorStream::reportError(int code, const char* message, const char* file, int line)
{
    if (code == physicskit::kErrorDebugWarning || code == physicskit::kErrorPerfWarning)
        return;
    if (s_PhysicsKitState.initialised)
    {
        const PhysicsManager* manager = GetPhysicsManagerIfExists();
        if (manager != nullptr && !manager->GetReportKitMessages())
            return;
    }
    char text[kKitTextCapacity];
    // The prefix takes 16 of the 10239 usable characters, so at most 10223 of the kit's text
    // survive; snprintf cuts the rest and still terminates the string.
    snprintf(text, sizeof(text), "[Physics.PhysX] %s", message != nullptr ? message : "");
    if (code == physicskit::kErrorDebugInfo)
        LogMessage(text, 0, "", 0, kLogModeLog);
    LogMessage(text, 0, file != nullptr ? file : "", line, kLogModeError);
}

// [SECTION] NovodexAllocator
void* NovodexAllocator::allocate(size_t size, const char*, const char* file, int line)
{
    return AllocateWithLabel(size, 16, kMemPhysics, kAllocateOptionNone, file, line);
}

void NovodexAllocator::deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeWithLabel(pointer, kMemPhysics);
}

// [SECTION] PhysxJobDispatcher
void PhysxJobDispatcher::submitTask(physicskit::BaseTask& task)
{
    if (GetJobQueue() == nullptr)
    {
        RunKitTaskJob(&task);
        return;
    }
    // The kit tracks the task's completion itself: the fence is not kept.
    JobFence fence;
    ScheduleJob(fence, &RunKitTaskJob, &task);
    ClearFenceWithoutSync(fence);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    // Four queue threads give 5, since the main thread also runs jobs in CompletionTask::Wait;
    // without a queue the submitting thread is the single worker.
    return GetJobQueue() != nullptr ? (uint32_t)GetJobQueueThreadCount() + 1 : 1;
}

// [SECTION] MemoryStream
MemoryStream::MemoryStream(uint8_t* buffer, uint32_t capacity, MemLabelIdentifier label)
    : m_OwnsBuffer(buffer == nullptr), m_Written(false), m_Label(label), m_ReadPosition(0), m_WrittenLength(0),
      m_Capacity(capacity), m_Buffer(buffer)
{
    // A capacity of 0 still allocates one byte, so there is a block to own and free; m_Capacity
    // stays 0 and the first write grows the buffer.
    if (m_Buffer == nullptr)
        m_Buffer = static_cast<uint8_t*>(AllocateWithLabel(capacity > 0 ? capacity : 1, 16, label, kAllocateOptionNone,
                                                           __FILE__, __LINE__));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        FreeWithLabel(m_Buffer, m_Label);
}

uint32_t MemoryStream::write(const void* source, uint32_t n)
{
    // An exact fit grows as well: with capacity 100 and 90 bytes written, 10 more lead to 100 +
    // 4096 = 4196. A write of 5000 would add 10000, so a single growth holds the new bytes while
    // the sums stay within 32 bits.
    if (m_WrittenLength + n >= m_Capacity)
    {
        const uint32_t grown = m_Capacity + (n <= 4096 ? 4096 : 2 * n);
        uint8_t* buffer = static_cast<uint8_t*>(AllocateWithLabel(grown, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (m_WrittenLength > 0)
            memcpy(buffer, m_Buffer, m_WrittenLength);
        // A wrapped buffer stays with whoever provided it; from the first growth on the stream has
        // its own copy, which the destructor must free.
        if (m_OwnsBuffer)
            FreeWithLabel(m_Buffer, m_Label);
        m_Buffer = buffer;
        m_Capacity = grown;
        m_OwnsBuffer = true;
    }
    if (n > 0)
        memcpy(m_Buffer + m_WrittenLength, source, n);
    m_WrittenLength += n;
    m_Written = true;
    return n;
}

uint32_t MemoryStream::read(void* destination, uint32_t n)
{
    // What was written ends a written stream; the rest of a grown buffer was never filled.
    const uint32_t end = m_Written ? m_WrittenLength : m_Capacity;
    // Short reads are normal: with 10 bytes written and the position at 6, a request for 8 yields
    // 4 and the next one 0. The caller has to check the returned count.
    const uint32_t left = end > m_ReadPosition ? end - m_ReadPosition : 0;
    if (n > left)
        n = left;
    if (n > 0)
        memcpy(destination, m_Buffer + m_ReadPosition, n);
    m_ReadPosition += n;
    return n;
}

// [SECTION] CompletionTask
void CompletionTask::run() { __atomic_store_n(&m_Done, 1, __ATOMIC_RELEASE); }

// Must come before the step's tasks are handed to the kit: m_Done still holds 1 from the previous
// run, and Wait would return at once.
void CompletionTask::Prepare(physicskit::Scene& scene)
{
    setContinuation(*scene.getTaskManager(), nullptr);
    m_Scene = &scene;
    __atomic_store_n(&m_Done, 0, __ATOMIC_RELEASE);
}

void CompletionTask::Prepare(physicskit::TaskManager& manager)
{
    setContinuation(manager, nullptr);
    m_Scene = nullptr;
    __atomic_store_n(&m_Done, 0, __ATOMIC_RELEASE);
}

// The acquire load pairs with the release store in run: once this answers true, the main thread
// also sees what the worker wrote before it ran the task.
bool CompletionTask::IsDone() const { return __atomic_load_n(&m_Done, __ATOMIC_ACQUIRE) != 0; }

bool CompletionTask::Wait()
{
    // Ends only through run, so waiting on a task that never reaches the kit would not return.
    while (!IsDone())
    {
        // The main thread helps the workers that run the step's tasks.
        if (!TryExecuteOneJob())
            sched_yield();
    }
    return true;
}

// [SECTION] Start-up and shut-down
void PhysicsKitStartup()
{
    PhysicsKitState& kit = s_PhysicsKitState;
    if (kit.initialised)
        return;
    s_PhysXRaycast = MORVA_NEW(PhysXRaycast, kMemPhysics)();
    SetIRaycast(s_PhysXRaycast);

    kit.foundation = physicskit::CreateFoundation(physicskit::kVersion, s_NovodexAllocator, s_PhysicsErrorStream);
    if (kit.foundation == nullptr)
        LogMessage("Couldn't load physics", 0, __FILE__, __LINE__, kLogModeError | kLogModeFatal);
    else
    {
        kit.foundation->setErrorLevel(kKitReportedErrors);
        physicskit::TolerancesScale scale;
        scale.length = 1.0f;
        scale.mass = 1000.0f;
        scale.speed = 10.0f;
        kit.physics = physicskit::CreatePhysics(physicskit::kVersion, *kit.foundation, scale);
        if (kit.physics == nullptr)
            LogMessage("Couldn't load physics", 0, __FILE__, __LINE__, kLogModeError | kLogModeFatal);
        else
            kit.cooking = physicskit::CreateCooking(physicskit::kVersion, *kit.foundation, physicskit::CookingParams(scale));
    }
    // The scene starts without an event receiver; a PhysicsManager attaches itself in its
    // constructor.
    if (kit.physics != nullptr)
        PhysicsManager::CreateScene(false, true);
    if (ICloth* cloth = kit.physics != nullptr ? GetICloth() : nullptr)
        cloth->Initialize();
    if (IVehicles* vehicles = kit.physics != nullptr ? GetIVehicles() : nullptr)
        vehicles->Initialize();

    RegisterPhysicsPlayerLoopCallbacks();
    GetEngineCallbacks().sceneUnloaded.Register(&PhysicsManager::OnSceneUnloaded);
    GetEngineCallbacks().resetAfterSceneLoad.Register(&PhysicsManager::OnResetAfterSceneLoad);
    SetCollisionConverter(&ConvertCollisionForScripts);
    kit.initialised = true;
}

void PhysicsKitShutdown()
{
    PhysicsKitState& kit = s_PhysicsKitState;
    // Cleared first, so methods that check the flag leave the kit alone while its objects are
    // being released.
    kit.initialised = false;
    SetCollisionConverter(nullptr);
    GetEngineCallbacks().sceneUnloaded.Unregister(&PhysicsManager::OnSceneUnloaded);
    GetEngineCallbacks().resetAfterSceneLoad.Unregister(&PhysicsManager::OnResetAfterSceneLoad);
    UnregisterPhysicsPlayerLoopCallbacks();
    if (s_PhysXRaycast != nullptr)
    {
        SetIRaycast(nullptr);
        MORVA_DELETE(s_PhysXRaycast, kMemPhysics);
        s_PhysXRaycast = nullptr;
    }
    if (kit.physics != nullptr)
    {
        // Materials and scene were made by kit.physics and must go before it; the foundation, on
        // which the rest was built, goes last.
        PhysicMaterial::ReleaseAllKitMaterials();
        if (kit.scene != nullptr)
            kit.scene->setSimulationEventCallback(nullptr);
        PhysicsManager::ReleaseScene();
        if (IVehicles* vehicles = GetIVehicles())
            vehicles->Shutdown();
        if (kit.cooking != nullptr)
            kit.cooking->release();
        kit.cooking = nullptr;
        kit.physics->release();
        kit.physics = nullptr;
    }
    if (kit.foundation != nullptr)
        kit.foundation->release();
    kit.foundation = nullptr;
}
