/*
 * Defines the binary contract between the engine and a VR provider: a descriptor handed over at
 * registration, a state record with settings and callbacks, and small records for eye surfaces,
 * node poses and controllers. RegisterDevice takes the descriptor, whose initialize entry receives
 * the VRDeviceState; the node tracker, for example, calls getNodePose and getControllers from that
 * state. Reserved arrays pin the fields after them, and the assertions at the end stop the build
 * when an offset moves. The offsets count a function pointer as 8 bytes, so the layout holds only
 * on 64-bit targets.
 */
#pragma once
// [SECTION] The records between the engine and a VR provider.
// Providers may be compiled in or come from native plug-ins, so every record has a fixed
// size and fixed offsets (checked below). Any function entry may be null: the engine then
// skips the call. Integers are 32-bit, floats IEEE single.

#include <stddef.h>
#include <stdint.h>

struct VRDeviceState;
struct VRNodePose;
struct VRControllerState;
struct EyeSurfaceDesc;
class Matrix4x4f;

struct VRDeviceDescriptor
{
    char deviceName[64];
    char productName[64];
    char libraryNames[5][64];
    int32_t libraryCount;
    // The length is the next field's offset minus this one's own: 781 - 452 = 329 bytes. A new
    // 4-byte field placed in front would make it 781 - 456, leaving the later offsets unchanged.
    uint8_t reserved0[781 - 452];
    uint8_t providerFlagA;
    uint8_t rendersToBackBuffer;
    uint8_t providerFlagB;
    uint8_t noSplashFollow;
    // Seven bytes bring the first function pointer to 792, a multiple of 8, so the compiler adds
    // no hidden padding.
    uint8_t reserved1[792 - 785];
    bool (*initialize)(VRDeviceState* state, bool enable);
    bool (*isPresent)();
    // The arguments of VRDevice::PrepareGraphics are passed through.
    int (*prepareGraphics)(void* arguments);
    const uint8_t* (*getAudioOutputId)();
    const uint8_t* (*getAudioInputId)();
    // Five 8-byte pointers run from 792 to 832; the remaining 384 bytes keep the total at 1216 and
    // leave space for more entries.
    uint8_t reserved2[1216 - 832];
};

// Handed to the provider through initialize and refreshDeviceInfo, and read by the engine for
// settings and callbacks. VRNodeTracker tests each pointer for null right before using it.
struct VRDeviceState
{
    char modelName[64];
    float fieldOfView;
    float aspect;
    float eyeViewport[4];
    float mirrorSourceRect[4];
    float refreshRate;
    uint32_t frameCount;
    uint32_t supportedLayouts;
    uint32_t eyeWidth;
    uint32_t eyeHeight;
    uint32_t setCount;
    uint32_t colorFormat;
    uint32_t depthKey;
    uint32_t eyeTextureFlags;
    int32_t mirrorMode;
    int32_t mirrorLetterbox;
    uint8_t providerPresentsThreaded;
    uint8_t providerPresents;
    uint8_t reserved0[2];
    int32_t frameSync;
    int32_t reserved1;
    uint8_t noStereoShadowCull;
    uint8_t invertEyeOffset;
    uint8_t useNodeTracking;
    uint8_t fieldOfViewValid;
    uint8_t aspectValid;
    uint8_t eyeSeparationValid;
    uint8_t eyeViewportValid;
    uint8_t mirrorRectValid;
    uint8_t pauseWhenAbsent;
    uint8_t cannotUnload;
    // Pads 26 bytes to offset 196, so that the float after it ends at 200, where an 8-byte pointer
    // can start.
    uint8_t reserved2[196 - 170];
    float renderScaleOffset;
    void* userData;
    void (*onEvent)(int code, intptr_t data);
    void (*onRenderEvent)(int code, intptr_t data);
    // UpdateNodes calls this with index 0, 1, 2 and so on, each time with a zeroed record.
    // Returning false ends the list, so a provider must return false at some index or the loop
    // does not finish.
    bool (*getNodePose)(int index, VRNodePose* pose);
    void (*refreshDeviceInfo)(VRDeviceState* state);
    bool (*onEyeSurfaceCreated)(int eye, int set, uintptr_t nativeTexture, int layout, const EyeSurfaceDesc* desc,
                                intptr_t* surfaceId);
    bool (*onEyeSurfaceReleased)(int eye, int set);
    bool (*getProjection)(int eye, Matrix4x4f* matrix, float nearPlane, float farPlane);
    bool (*isUserAbsent)();
    bool (*quitRequested)();
    void (*idleWhilePaused)();
    void (*getOcclusionMesh)(int eye, const float** vertices, const uint16_t** indices, int* indexCount);
    void (*getDistortionGrid)(int eye, int columns, int rows, float* positions, float* texCoords, uint16_t* indices);
    bool (*distortionChanged)();
    void (*beforeOcclusionMesh)(int eye);
    // Called when a Transform starts being tracked, with the local pose it had then: three floats
    // of position and four of rotation in x, y, z, w order. Both arrays live on the caller's
    // stack, so a provider must copy what it wants to keep.
    void (*onTrackingOrigin)(int instanceID, const float* localPosition, const float* localRotation);
    // Also runs while a VRNodeTracker is being constructed, since its constructor resets the
    // nodes.
    void (*onNodesReset)();
    bool (*showSplash)(void* texture, const float* position, float scale, void* arguments);
    void (*hideSplash)();
    // The tracker passes kVRMaxControllers prefilled records. The provider fills them from the
    // first one on, at most capacity of them; the first record left untouched has an empty name
    // and so ends the list.
    void (*getControllers)(VRControllerState* controllers, int capacity);
    bool (*restartRequested)();
    // Sixteen bytes, room for two more pointers within the 384-byte total.
    uint8_t reserved3[384 - 368];
};

// What onEyeSurfaceCreated is told of the surface.
struct EyeSurfaceDesc
{
    int32_t width;
    int32_t height;
    int32_t volumeDepth;
    int32_t samples;
    uint8_t flagBit2;  // bit 2 of the surface's creation flags
};

struct VRNodePose
{
    char name[64];
    float position[3];
    float rotation[4];  // x, y, z, w
};

// The axis and button counts size the arrays in VRControllerState, so changing either one changes
// its layout: 64 + 28 * 4 + 20 = 196 bytes. kVRMaxControllers only limits how many records one
// call may fill.
enum
{
    kVRControllerAxisCount = 28,
    kVRControllerButtonCount = 20,
    kVRMaxControllers = 12,
};

struct VRControllerState
{
    char name[64];  // empty: the end of the list
    float axes[kVRControllerAxisCount];  // 255 or more: not reported
    uint8_t buttons[kVRControllerButtonCount];  // 0 up, 255 not reported, otherwise down
};

// Main-thread events (onEvent).
enum VRMainEvent
{
    // The values cross the binary interface as plain ints, so renumbering them would send an
    // already built provider the wrong event.
    kVREventTrackingUpdate = 0,
    kVREventFixedUpdate = 1,
    kVREventRenderThreadSynced = 2,
    kVREventFrameBegin = 3,
    kVREventViewportScale = 4,
    kVREventFirstEye = 5,
    kVREventFrameBeginEnd = 6,
    kVREventStereoCamera = 7,
    kVREventBeforePresent = 8,
    kVREventAfterPresent = 9,
    kVREventRenderingStarted = 10,
    kVREventRenderingStopped = 11,
    kVREventRenderScale = 12,
    kVREventShutdown = 15,
    kVREventPauseChanged = 16,
};

// Render-thread events (onRenderEvent), issued through the graphics device.
enum VRRenderEvent
{
    // These codes overlap with the main-thread ones: 3 is kVRRenderEventAfterPresent here but
    // kVREventFrameBegin there. A code has a meaning only together with the callback it arrives
    // through.
    kVRRenderEventFrameBegin = 0,
    kVRRenderEventEyeDone = 1,
    kVRRenderEventBeforePresent = 2,
    kVRRenderEventAfterPresent = 3,
    kVRRenderEventRenderingStarted = 4,
    kVRRenderEventRenderingStopped = 5,
    kVRRenderEventPauseChanged = 6,
    kVRRenderEventViewportScale = 7,
    kVRRenderEventFirstEye = 8,
    kVRRenderEventShutdown = 9,
};

// The plug-in interface a provider registers through, and its identifier.
enum : uint64_t
{
    // Two halves of one 128-bit identifier. The enum needs an unsigned 64-bit base because the low
    // half is above the largest signed 64-bit value.
    kVRPluginInterfaceHigh = 0x3C1FEEFF22F14E65ull,
    kVRPluginInterfaceLow = 0x80CCBA4F19682DF3ull,
};
struct VRPluginInterface
{
    void (*RegisterDevice)(const VRDeviceDescriptor* descriptor);
    void (*RequestEyeTextureRecreation)();
};

// [SECTION] Layout checks
static_assert(sizeof(VRDeviceDescriptor) == 1216);
// A size check alone would miss two swapped fields of equal size; each offset check pins one
// field.
static_assert(offsetof(VRDeviceDescriptor, deviceName) == 0);
static_assert(offsetof(VRDeviceDescriptor, productName) == 64);
static_assert(offsetof(VRDeviceDescriptor, libraryNames) == 128);
static_assert(offsetof(VRDeviceDescriptor, libraryCount) == 448);
static_assert(offsetof(VRDeviceDescriptor, reserved0) == 452);
static_assert(offsetof(VRDeviceDescriptor, providerFlagA) == 781);
static_assert(offsetof(VRDeviceDescriptor, rendersToBackBuffer) == 782);
static_assert(offsetof(VRDeviceDescriptor, providerFlagB) == 783);
static_assert(offsetof(VRDeviceDescriptor, noSplashFollow) == 784);
static_assert(offsetof(VRDeviceDescriptor, reserved1) == 785);
static_assert(offsetof(VRDeviceDescriptor, initialize) == 792);
static_assert(offsetof(VRDeviceDescriptor, isPresent) == 800);
static_assert(offsetof(VRDeviceDescriptor, prepareGraphics) == 808);
static_assert(offsetof(VRDeviceDescriptor, getAudioOutputId) == 816);
static_assert(offsetof(VRDeviceDescriptor, getAudioInputId) == 824);
static_assert(offsetof(VRDeviceDescriptor, reserved2) == 832);

static_assert(sizeof(VRDeviceState) == 384);
static_assert(offsetof(VRDeviceState, modelName) == 0);
static_assert(offsetof(VRDeviceState, fieldOfView) == 64);
static_assert(offsetof(VRDeviceState, aspect) == 68);
static_assert(offsetof(VRDeviceState, eyeViewport) == 72);
static_assert(offsetof(VRDeviceState, mirrorSourceRect) == 88);
static_assert(offsetof(VRDeviceState, refreshRate) == 104);
static_assert(offsetof(VRDeviceState, frameCount) == 108);
static_assert(offsetof(VRDeviceState, supportedLayouts) == 112);
static_assert(offsetof(VRDeviceState, eyeWidth) == 116);
static_assert(offsetof(VRDeviceState, eyeHeight) == 120);
static_assert(offsetof(VRDeviceState, setCount) == 124);
static_assert(offsetof(VRDeviceState, colorFormat) == 128);
static_assert(offsetof(VRDeviceState, depthKey) == 132);
static_assert(offsetof(VRDeviceState, eyeTextureFlags) == 136);
static_assert(offsetof(VRDeviceState, mirrorMode) == 140);
static_assert(offsetof(VRDeviceState, mirrorLetterbox) == 144);
static_assert(offsetof(VRDeviceState, providerPresentsThreaded) == 148);
static_assert(offsetof(VRDeviceState, providerPresents) == 149);
static_assert(offsetof(VRDeviceState, frameSync) == 152);
static_assert(offsetof(VRDeviceState, reserved1) == 156);
static_assert(offsetof(VRDeviceState, noStereoShadowCull) == 160);
static_assert(offsetof(VRDeviceState, invertEyeOffset) == 161);
static_assert(offsetof(VRDeviceState, useNodeTracking) == 162);
static_assert(offsetof(VRDeviceState, fieldOfViewValid) == 163);
static_assert(offsetof(VRDeviceState, aspectValid) == 164);
static_assert(offsetof(VRDeviceState, eyeSeparationValid) == 165);
static_assert(offsetof(VRDeviceState, eyeViewportValid) == 166);
static_assert(offsetof(VRDeviceState, mirrorRectValid) == 167);
static_assert(offsetof(VRDeviceState, pauseWhenAbsent) == 168);
static_assert(offsetof(VRDeviceState, cannotUnload) == 169);
static_assert(offsetof(VRDeviceState, reserved2) == 170);
static_assert(offsetof(VRDeviceState, renderScaleOffset) == 196);
static_assert(offsetof(VRDeviceState, userData) == 200);
// From here up to 368 the twenty callbacks follow one another in 8-byte steps. An entry inserted
// in the middle would shift all those after it, so a new one belongs at 368, taken out of
// reserved3.
static_assert(offsetof(VRDeviceState, onEvent) == 208);
static_assert(offsetof(VRDeviceState, onRenderEvent) == 216);
static_assert(offsetof(VRDeviceState, getNodePose) == 224);
static_assert(offsetof(VRDeviceState, refreshDeviceInfo) == 232);
static_assert(offsetof(VRDeviceState, onEyeSurfaceCreated) == 240);
static_assert(offsetof(VRDeviceState, onEyeSurfaceReleased) == 248);
static_assert(offsetof(VRDeviceState, getProjection) == 256);
static_assert(offsetof(VRDeviceState, isUserAbsent) == 264);
static_assert(offsetof(VRDeviceState, quitRequested) == 272);
static_assert(offsetof(VRDeviceState, idleWhilePaused) == 280);
static_assert(offsetof(VRDeviceState, getOcclusionMesh) == 288);
static_assert(offsetof(VRDeviceState, getDistortionGrid) == 296);
static_assert(offsetof(VRDeviceState, distortionChanged) == 304);
static_assert(offsetof(VRDeviceState, beforeOcclusionMesh) == 312);
static_assert(offsetof(VRDeviceState, onTrackingOrigin) == 320);
static_assert(offsetof(VRDeviceState, onNodesReset) == 328);
static_assert(offsetof(VRDeviceState, showSplash) == 336);
static_assert(offsetof(VRDeviceState, hideSplash) == 344);
static_assert(offsetof(VRDeviceState, getControllers) == 352);
static_assert(offsetof(VRDeviceState, restartRequested) == 360);
static_assert(offsetof(VRDeviceState, reserved3) == 368);

static_assert(sizeof(EyeSurfaceDesc) == 20);
static_assert(offsetof(EyeSurfaceDesc, flagBit2) == 16);

static_assert(sizeof(VRNodePose) == 92);
static_assert(offsetof(VRNodePose, position) == 64);
static_assert(offsetof(VRNodePose, rotation) == 76);

static_assert(sizeof(VRControllerState) == 196);
static_assert(offsetof(VRControllerState, axes) == 64);
static_assert(offsetof(VRControllerState, buttons) == 176);
