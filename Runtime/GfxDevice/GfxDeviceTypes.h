#pragma once
// [SECTION] Small value types of the graphics device interface.
// Renderer kinds, creation flags, rectangles, render-state descriptions and the records
// the device operations pass by value. Light: included wherever GfxDevice.h is.
//
// Index: [SECTION] Renderer kinds, Rectangles, Render states, Bindings and ranges,
// Statistics, Device state record.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

// [SECTION] Renderer kinds
// The renderer kind a device reports (GfxDevice::GetRendererCode), 32-bit throughout the
// engine.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNone = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,  // handled by the OpenGL ES device; no start-up path makes it
};

// The OpenGL family: the renderers the OpenGL ES device runs.
inline bool IsOpenGLRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
}

// Ids of textures and compute buffers; positive once allocated.
typedef int32_t TextureID;
typedef int32_t ComputeBufferID;

// Clear flags of GfxDevice::Clear.
enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

// [SECTION] Rectangles
// Pixels: (x, y) is the corner, width and height the size.
struct RectInt
{
    int32_t x, y, width, height;

    bool operator==(const RectInt& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const RectInt& r) const { return !(*this == r); }
};

// [SECTION] Render states
// Descriptions are turned once into immutable state objects (GfxDevice::CreateBlendState
// and its siblings); equal descriptions give the same object, which stays valid as long
// as the device. Back ends derive their records from the Device*State heads below.
struct GfxBlendTarget
{
    uint8_t writeMask;  // bit 3 red, bit 2 green, bit 1 blue, bit 0 alpha
    uint8_t srcColor;
    uint8_t dstColor;
    uint8_t srcAlpha;
    uint8_t dstAlpha;
    uint8_t colorOp;
    uint8_t alphaOp;
};

enum { kGfxMaxRenderTargets = 8 };

struct GfxBlendState
{
    GfxBlendTarget targets[kGfxMaxRenderTargets];
    uint32_t flags;  // bit 0 separate blending per target, bit 1 alpha to coverage
};

struct GfxDepthState
{
    uint8_t write;  // 1 depth writes on
    uint8_t func;   // 0 disabled, 1 never, 2 less, 3 equal, 4 less-equal, 5 greater, 6 not-equal, 7 greater-equal, 8 always
};

struct GfxStencilState
{
    uint8_t enabled;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t frontFunc, frontPassOp, frontFailOp, frontDepthFailOp;
    uint8_t backFunc, backPassOp, backFailOp, backDepthFailOp;
};

struct GfxRasterState
{
    int32_t cullMode;  // 0 off, 1 front, 2 back
    int32_t depthBias;
    float slopeScaledDepthBias;
};

struct DeviceBlendState { GfxBlendState sourceState; };
struct DeviceDepthState { GfxDepthState sourceState; };
struct DeviceStencilState { GfxStencilState sourceState; };
struct DeviceRasterState { GfxRasterState sourceState; };

// [SECTION] Bindings and ranges
// One texture of SetTextures (12 bytes, also the recorded form).
struct GfxTextureBinding
{
    int32_t unit;
    int32_t sampler;
    TextureID texture;
};

// Primitive types of draws, immediate mode and batches.
enum GfxTopology
{
    kGfxTopologyTriangles = 0,
    kGfxTopologyStrip = 1,
    kGfxTopologyQuads = 2,
    kGfxTopologyLines = 3,
    kGfxTopologyLineStrip = 4,
    kGfxTopologyPoints = 5,
};

// One draw of DrawBuffers (32 bytes).
struct DrawBuffersRange
{
    int32_t topology;  // 0 triangles, 1 strip, 2 quads, 3 lines, 4 line strip, 5 points
    uint32_t firstIndexByte;
    uint32_t indexCount;
    uint32_t baseVertex;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t instanceCount;
    uint32_t baseInstance;
};

// The tile size CreateSparseTexture answers.
struct SparseTextureInfo
{
    int32_t tileWidth;
    int32_t tileHeight;
};

// One job of ScheduleGeometryJobs (48 bytes, also the recording client's stream record).
// Before the job runs the device maps the ranges and writes into the first 24 bytes of
// its data: vertex write pointer, index write pointer, vertex size, index size.
class GfxBuffer;
struct GeometryJobInstruction
{
    uint32_t fence;  // from the device's geometry-job fence pool
    uint32_t padding;
    void* jobData;
    GfxBuffer* vertexBuffer;  // or null
    uint32_t vertexOffset;
    uint32_t vertexSize;
    GfxBuffer* indexBuffer;  // or null
    uint32_t indexOffset;
    uint32_t indexSize;
};
static_assert(sizeof(GeometryJobInstruction) == 48);

// One job of ScheduleDynamicVBOGeometryJobs (32 bytes); the device fills the pointers.
struct DynamicVBOGeometryJobInstruction
{
    void* vertexPointer;
    uint16_t* indexPointer;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t vertexStride;
    uint32_t jobValue;  // the job's own
};
static_assert(sizeof(DynamicVBOGeometryJobInstruction) == 32);

// What CreateAsyncCommandData makes: the source the command reads.
struct GfxAsyncCommandData
{
    const void* source;
};

// [SECTION] Device state record
// What SaveDeviceState copies out and RestoreDeviceState back, in this order.
struct GfxDeviceState
{
    BuiltinShaderParamValues builtins;
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    bool worldViewDirty;
    bool insideFrame;
    int32_t activeCubeFace;
    int32_t activeMipLevel;
    int32_t activeDepthSlice;
    int32_t stereoEye;
    int32_t singlePassStereo;
    bool invertProjectionMatrix;
    bool invertCulling;
    int32_t forceCullMode;
    float globalDepthBias;
    float globalSlopeDepthBias;
};
