#pragma once
// [SECTION] The director's shared numbers and per-evaluation records.
// Light: every playable and output header includes this.
//
// Index: modes and states | playable flag bits | graph commands | time records |
// frame data and visitor | the managed frame data.

#include <stdint.h>

class Object;
class Playable;

// [SECTION] Modes and states
enum TimeUpdateMode : int32_t
{
    kTimeUpdateDSPClock = 0,
    kTimeUpdateGameTime = 1,
    kTimeUpdateUnscaledGameTime = 2,
    kTimeUpdateManual = 3,
};

enum PlayableWrapMode : int32_t
{
    kPlayableWrapHold = 0,
    kPlayableWrapLoop = 1,
    kPlayableWrapNone = 2,
};

enum PlayState : int32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
};

enum PlayableType : int32_t
{
    kPlayableTypeAnimation = 0,
    kPlayableTypeAny = 3,  // accepted by every output
};

enum DirectorEvaluationType : int32_t
{
    kEvaluationPlayback = 0,  // the per-frame evaluation
    kEvaluationStart = 1,     // the graph was played
    kEvaluationStop = 2,
    kEvaluationEvaluate = 3,  // an explicit evaluation by the graph's owner
    kEvaluationDestroy = 4,
};

// The update phases: 0 and 1 inside the fixed step, 2 to 6 once per frame.
enum DirectorPhase : int32_t
{
    kDirectorPhaseFixedAfterScripts = 0,
    kDirectorPhaseFixedAfterPhysics = 1,
    kDirectorPhaseAfterUpdate = 2,
    kDirectorPhaseBeforeLegacyAnimation = 3,
    kDirectorPhaseAfterLegacyAnimation = 4,
    kDirectorPhaseAfterLateUpdate = 5,
    kDirectorPhaseBeforeRendering = 6,
    kDirectorPhaseCount = 7,
    kDirectorFirstFramePhase = 2,
};

// [SECTION] Playable flag bits
// bit:  8        7          6        4         3          1         0
//       traverse connections jumped  stop-told start-told time-set  pending destroy
enum PlayableFlags : uint16_t
{
    kPlayablePendingDestroy = 1 << 0,
    kPlayableTimeWasSet = 1 << 1,
    kPlayableGraphStartNotified = 1 << 3,
    kPlayableGraphStopNotified = 1 << 4,
    kPlayableTimeJumped = 1 << 6,
    kPlayableConnectionsChanged = 1 << 7,
    kPlayableTraverseInputs = 1 << 8,
};

enum PlayableGraphFlags : uint8_t
{
    kGraphPlaying = 1 << 0,
    kGraphEvaluateOffMainThread = 1 << 2,
    kGraphDestroyQueued = 1 << 7,  // DestroyGraph ran: no further command is queued for it
};

enum GraphCommandType : int32_t
{
    kGraphCommandPlay = 0,
    kGraphCommandStop = 1,
    kGraphCommandDestroy = 2,
};

// [SECTION] Time records
// One clock as the director hands it to a phase; clockDeltaTime drives DSPClock graphs and
// equals deltaTime (no audio clock feeds the director).
struct DirectorTimeRecord
{
    float timeScale = 0.0f;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double clockDeltaTime = 0.0;
};

// [SECTION] Frame data and visitor
// One per evaluation of a graph, copied per output and shared by that output's walk.
struct FrameData
{
    uint64_t frameId = 0;
    double deltaTime = 0.0;
    double rootTime = 0.0;         // the walked root's time after its advance
    Object* playerData = nullptr;  // handed to "ProcessFrame"; none in this system
    float effectiveWeight = 1.0f;  // product of the input weights from the root
    float weight = 1.0f;           // the input weight the current playable is reached through
    float effectiveSpeed = 1.0f;   // product of the speeds from the root
    int32_t effectivePlayState = kPlayStatePlaying;
    int32_t evaluationType = kEvaluationPlayback;
};

// What a playable's PrepareFrame is handed: the walk's frame data and where it stands.
struct DirectorVisitorInfo
{
    FrameData* data;
    Playable* playable;
    Playable* parent;   // null at the root
    float inputWeight;  // 1 at the root
};

// [SECTION] The managed frame data (MorvaEngine.Experimental.Director.FrameData)
enum ManagedFrameDataFlags : int32_t
{
    kManagedFrameEvaluate = 1 << 0,    // the evaluation type is Evaluate
    kManagedFrameTimeJumped = 1 << 1,  // the playable's last advance jumped
};

struct ManagedFrameData
{
    uint64_t frameId;
    double deltaTime;
    float weight;
    float effectiveWeight;
    float effectiveSpeed;
    int32_t flags;
};
static_assert(sizeof(ManagedFrameData) == 32, "the managed FrameData is 32 bytes");
