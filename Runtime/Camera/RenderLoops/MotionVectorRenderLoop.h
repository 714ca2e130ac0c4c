#pragma once
// [SECTION] Motion vectors: a camera's "_CameraMotionVectorsTexture", first the camera's own
// motion as one quad over the view, then the moving objects redrawn one by one with their
// motion-vector pass and their previous frame's matrices, in render jobs through the
// device's asynchronous execution.
//
//   RenderMotionVectors(context);          // the render loop's stage, after the skybox
//
// Objects drawn: those of motion-vector mode 1 that moved (a world matrix element off by
// more than 1e-5), every one of mode 2, every one with last-frame position data and every
// one whose own shader has a motion-vector pass (pass type 12). Main thread; the sort runs
// as a job and the drawing jobs read nodes and materials only.

#include <stdint.h>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"

class Camera;
class Material;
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
    // Drops the context and material references.
    ~MotionVectorRenderLoop() override;

    RenderLoopContext* context = nullptr;                // one reference
    dynamic_array<RenderObjectData> renderObjects;       // the opaque objects, what renderObjectIndex addresses
    dynamic_array<MotionVectorObject> objects;
    SharedMaterialData* material = nullptr;              // the built-in material's, one reference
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

// The built-in material of the graphics settings' motion-vector shader, made once and kept.
Material* GetMotionVectorMaterial();
// The index of the first pass of type 12 in the shader's active sub-shader; -1 none.
int FindMotionVectorPass(const Shader& shader);
// Whether a node's world matrix moved since the last frame (an element off by more than 1e-5).
bool RenderNodeMoved(const RenderNode& node);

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
