#pragma once
// [SECTION] The motion-vector object pass: the moving objects of a camera redrawn one by one
// with their motion-vector pass and their previous frame's matrices, in render jobs through
// the device's asynchronous execution. The camera's motion-vector loop lists the objects
// and makes the motion-vector texture current first.
//
//   MotionVectorRenderLoop* loop = ...;     // context, render objects and motion-vector objects
//   JobFence none;
//   RenderMotionVectorObjects(*loop, none);
//
// Main thread; the jobs read nodes and materials only.

#include <stdint.h>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"

class Camera;
class Shader;
class SharedMaterialData;
namespace Pictrix { class Pass; }

// One moving object's draw.
struct MotionVectorObject
{
    const SharedMaterialData* material;
    Shader* shader;
    Pictrix::Pass* pass;
    int32_t passIndex;
    int32_t renderObjectIndex;   // into the loop's render objects
    Matrix4x4f previousViewProjection;
    Matrix4x4f previousWorld;
    Matrix4x4f nonJitteredViewProjection;
};

// The pass object over a list of motion-vector objects (job-temporary).
struct MotionVectorRenderLoop : public ThreadSharedObject
{
    explicit MotionVectorRenderLoop(MemLabelIdentifier label);
    // Drops the context reference.
    ~MotionVectorRenderLoop() override;

    RenderLoopContext* context = nullptr;               // one reference
    const RenderObjectData* renderObjects = nullptr;    // what renderObjectIndex addresses
    dynamic_array<MotionVectorObject> objects;
};

// One job's share: its pass-context copy and object range.
struct MotionVectorRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
    MotionVectorRenderLoopScratch() = default;
    ~MotionVectorRenderLoopScratch() override;
    // Drops the context reference.
    void ReleaseResources() override;

    ShaderPassContext passContext;
    int32_t start = 0, end = 0;
    RenderLoopContext* contextRef = nullptr;
    int32_t queueStart = 0;
    int32_t queueEnd = 2501;
    const MotionVectorRenderLoop* loop = nullptr;
    int drawCalls = 0;
};

// The graphics settings' motion-vector shader is on, resolves and is supported, and the
// device renders into the motion-vector texture's format (13).
bool MotionVectorsSupported();
// The camera's non-jittered projection as the device takes it (flipped while the device
// renders upside down), times its world-to-camera matrix.
Matrix4x4f GetNonJitteredViewProjection(const Camera& camera);
// The jobs (the worker count when 2 or more, else 1) over max(count / jobs + 1, 128) objects
// each; answers how many run and the objects each takes.
int CountMotionVectorJobs(int objectCount, int workerCount, int& perJob);
// Splits the objects over the jobs, runs them after dependency and releases the scratches.
void RenderMotionVectorObjects(MotionVectorRenderLoop& loop, const JobFence& dependency);
// One job: each object alone with its pass, its LOD fade, object sign and the six motion
// properties ("_HasLastPositionData", "_ForceNoMotion", "_MotionVectorDepthBias" -0.001,
// "_NonJitteredVP", "_PreviousVP", "_PreviousM"); a node with last-frame data through its
// pass draw callback.
void RenderMotionVectorJob(MotionVectorRenderLoopScratch& scratch);
