#pragma once
// The kit's own layouts (TomeFormat.md) and the test controls' state, shared by its units.
#include <atomic>

#include "Platform/Occlusion/OcclusionKit.h"

namespace occlusion_kit
{
enum : uint32_t
{
    kHeaderWords = 16,
    kHeaderSize = kHeaderWords * 4,
    kObjectRecordSize = 32,  // minimum xyz, maximum xyz, user index, cell
    kCellRecordSize = 24,    // minimum xyz, maximum xyz
    kGateRecordSize = 12,    // user index, cell a, cell b
};

enum HeaderWord : uint32_t
{
    kWordMagicVersion = 0,
    kWordFlags = 1,
    kWordSize = 2,
    kWordObjectCount = 3,
    kWordObjectOffset = 4,
    kWordCellCount = 5,
    kWordCellOffset = 6,
    kWordGateCount = 7,
    kWordGateOffset = 8,
};

struct ObjectRecord
{
    float minimum[3];
    float maximum[3];
    int32_t userIndex;
    int32_t cell;
};
static_assert(sizeof(ObjectRecord) == kObjectRecordSize);

struct CellRecord
{
    float minimum[3];
    float maximum[3];
};
static_assert(sizeof(CellRecord) == kCellRecordSize);

struct GateRecord
{
    int32_t userIndex;
    int32_t cells[2];
};
static_assert(sizeof(GateRecord) == kGateRecordSize);

const uint32_t* Words(const OcclusionTome* tome);
const ObjectRecord* Objects(const OcclusionTome* tome);
const CellRecord* Cells(const OcclusionTome* tome);
const GateRecord* Gates(const OcclusionTome* tome);

// Plane tests shared by the queries and shadow queries: a box is outside a plane when its
// nearest corner to the plane's side lies behind it.
bool BoxInsidePlanes(const float (*planes)[4], int32_t count, const float minimum[3], const float maximum[3]);
void FrustumPlanes(const float worldToClip[16], float planes[6][4]);

// Test controls (OcclusionKitTest.h).
extern std::atomic<uint32_t> g_TomeMisalignment;
extern std::atomic<int32_t> g_FailingQueries;
bool TakeQueryFailure();
}  // namespace occlusion_kit
