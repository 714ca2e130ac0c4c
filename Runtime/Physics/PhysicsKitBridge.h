#pragma once
// [SECTION] The bridge between the engine and the physics kit.
// The process-wide kit record (PhysicsKitState, itself the kit's CPU dispatcher), the
// objects through which the kit reaches the engine (ErrorStream for its messages,
// NovodexAllocator for its memory, PhysxJobDispatcher for its tasks), the byte stream of
// cooked data (MemoryStream), the step's completion task (CompletionTask), and the kit's
// start-up and shut-down.
//
//   PhysicsKitState& kit = GetPhysicsKitState();
//   if (!kit.initialised) return;          // every operation that needs the kit checks
//   kit.scene->...
//
// Kit messages and allocations may arrive from any thread (job workers during a step);
// everything else runs on the main thread.

#include <stdint.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

// [SECTION] Kit callbacks
class ErrorStream final : public physicskit::ErrorCallback
{
public:
    // Debug and performance warnings (2, 128) are dropped; so is every message while the
    // physics manager has kit messages switched off. The text is "[Physics.PhysX] %s" cut
    // to 10239 characters; debug information (1) is logged as a plain entry first; what is
    // left is logged as an error with the kit's file and line.
    void reportError(int code, const char* message, const char* file, int line) override;
};

// 16-byte aligned blocks in the physics label.
class NovodexAllocator final : public physicskit::AllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* pointer) override;
};

// Each kit task becomes one job of the engine's job queue (run, then release); without a
// running job system the task runs at once on the caller's thread.
class PhysxJobDispatcher : public physicskit::CpuDispatcher
{
public:
    void submitTask(physicskit::BaseTask& task) override;
    // The job queue's workers plus the waiting main thread.
    uint32_t getWorkerCount() const override;
};

// [SECTION] The kit record
struct PhysicsKitState : public PhysxJobDispatcher
{
    void* debuggerConnection = nullptr;  // the kit offers no visual debugger: always null
    physicskit::Physics* physics = nullptr;
    physicskit::Foundation* foundation = nullptr;
    physicskit::Cooking* cooking = nullptr;
    bool initialised = false;
    physicskit::Scene* scene = nullptr;
    // The scene's character controllers; made and released with the scene.
    physicskit::ControllerManager* controllerManager = nullptr;
};

PhysicsKitState& GetPhysicsKitState();
ErrorStream& GetPhysicsErrorStream();
NovodexAllocator& GetNovodexAllocator();
// The four-component epsilon of the scene queries, every component 1e-5.
extern const float kPhysicsQueryEpsilon[4];

// [SECTION] Cooked bytes
// A buffer the kit writes cooked data into, or a read-only wrap of cooked bytes. A written
// stream reads up to what was written; a wrap reads up to its capacity.
class MemoryStream final : public physicskit::OutputStream, public physicskit::InputStream
{
public:
    // Without a buffer one of capacity bytes is allocated (16-byte aligned) in the label
    // and owned.
    MemoryStream(uint8_t* buffer, uint32_t capacity, MemLabelIdentifier label);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Grows by 4096 bytes (n up to 4096) or by 2n when the bytes do not fit below the
    // capacity; answers n.
    uint32_t write(const void* source, uint32_t n) override;
    uint32_t read(void* destination, uint32_t n) override;

    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetWrittenLength() const { return m_WrittenLength; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    const uint8_t* GetBuffer() const { return m_Buffer; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }

private:
    bool m_OwnsBuffer;
    bool m_Written;
    MemLabelIdentifier m_Label;
    uint32_t m_ReadPosition;
    uint32_t m_WrittenLength;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
};

// [SECTION] The completion task of a step
class CompletionTask final : public physicskit::LightCpuTask
{
public:
    void run() override;
    const char* getName() const override { return "Completion Task"; }
    // It has no continuation: the worker touches nothing of it after run, so the waiting
    // main thread may prepare it again at once.
    void release() override {}

    // Task manager of the scene, no continuation, reference count 1, not done.
    void Prepare(physicskit::Scene& scene);
    // The same for another task manager (the cloth scene's).
    void Prepare(physicskit::TaskManager& manager);
    // Until the task ran, runs queued jobs of the engine's job system (or yields without
    // one); then true.
    bool Wait();
    bool IsDone() const;

private:
    physicskit::Scene* m_Scene = nullptr;
    uint8_t m_Done = 0;  // written by a job worker, read by the waiting main thread
};

CompletionTask& GetPhysicsCompletionTask();

// [SECTION] Start-up and shut-down (PhysicsManager's class hooks)
void PhysicsKitStartup();
void PhysicsKitShutdown();
