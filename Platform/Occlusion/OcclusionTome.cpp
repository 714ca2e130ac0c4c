/*
 * Turns serialized tome bytes into a block that queries read in place, and answers questions about
 * its header, records and gate bits. OcclusionLoadTome checks the header, then the cell
 * references, and only then allocates, copies and, for the other byte order, swaps. Later readers
 * rely on those checks and do not repeat them. The loaded tome keeps the serialized layout, so a
 * table is found by adding its stored offset to the tome's start. Gate states live in the caller's
 * memory, apart from the tome.
 */
#include <string.h>

#include "Platform/Occlusion/OcclusionKitInternal.h"

using namespace occlusion_kit;

namespace
{
// The block before a tome keeps the allocation's start, so a misplaced tome frees right.
enum : size_t { kPrefix = 16 };

uint32_t ReadWord(const uint8_t* bytes, size_t index, bool swap)
{
    uint32_t w;
    // Copied because the source bytes may have any alignment.
    memcpy(&w, bytes + index * 4, 4);
    return swap ? __builtin_bswap32(w) : w;
}

// Every count and offset of the header against the tome's declared size and the bytes
// given, before anything is allocated.
bool HeaderFits(const uint8_t* bytes, size_t size, bool swap)
{
    uint32_t declared = ReadWord(bytes, kWordSize, swap);
    // Bytes past the declared size are ignored. The size must be whole words because the swap in
    // OcclusionLoadTome goes word by word.
    if (declared < kHeaderSize || declared > size || declared % 4 != 0)
        return false;
    struct Table { HeaderWord count, offset; uint32_t recordSize; };
    const Table tables[] = {{kWordObjectCount, kWordObjectOffset, kObjectRecordSize},
                            {kWordCellCount, kWordCellOffset, kCellRecordSize},
                            {kWordGateCount, kWordGateOffset, kGateRecordSize}};
    for (const Table& t : tables)
    {
        uint64_t count = ReadWord(bytes, t.count, swap);
        uint64_t offset = ReadWord(bytes, t.offset, swap);
        // Counts are handed out as int32_t later, and the records are read in place as 4-byte
        // fields.
        if (count > INT32_MAX || offset % 4 != 0)
            return false;
        // 64-bit arithmetic: a count below 2^31 times 32 plus a 32-bit offset cannot wrap. An
        // empty table may have any word-aligned offset, since no record is read through it.
        if (count != 0 && (offset < kHeaderSize || offset + count * t.recordSize > declared))
            return false;
    }
    return true;
}

// Cell references of the object and gate records, read from the source bytes.
bool CellsInRange(const uint8_t* bytes, bool swap)
{
    const int64_t cells = ReadWord(bytes, kWordCellCount, swap);
    // Objects may use -1 for "in no cell". Gates may not, as WalkCells takes a negative neighbour
    // to mean that the gate does not touch the cell.
    auto valid = [cells](uint32_t word, int64_t lowest) {
        int64_t cell = static_cast<int32_t>(word);
        return cell >= lowest && cell < cells;
    };
    const uint32_t objectBase = ReadWord(bytes, kWordObjectOffset, swap) / 4;
    // Reads at the stored offsets, so HeaderFits must have passed first. Word 7 of a record is the
    // cell, after six floats and the user index.
    for (uint32_t i = 0, n = ReadWord(bytes, kWordObjectCount, swap); i < n; ++i)
        if (!valid(ReadWord(bytes, objectBase + i * (kObjectRecordSize / 4) + 7, swap), -1))
            return false;
    const uint32_t gateBase = ReadWord(bytes, kWordGateOffset, swap) / 4;
    for (uint32_t i = 0, n = ReadWord(bytes, kWordGateCount, swap); i < n; ++i)
        for (uint32_t side = 1; side <= 2; ++side)
            if (!valid(ReadWord(bytes, gateBase + i * (kGateRecordSize / 4) + side, swap), 0))
                return false;
    return true;
}

const uint8_t* Record(const OcclusionTome* tome, HeaderWord offsetWord)
{
    return reinterpret_cast<const uint8_t*>(tome) + Words(tome)[offsetWord];
}
}  // namespace

namespace occlusion_kit
{
const uint32_t* Words(const OcclusionTome* tome)
{
    return reinterpret_cast<const uint32_t*>(tome);
}
const ObjectRecord* Objects(const OcclusionTome* tome)
{
    return reinterpret_cast<const ObjectRecord*>(Record(tome, kWordObjectOffset));
}
const CellRecord* Cells(const OcclusionTome* tome)
{
    return reinterpret_cast<const CellRecord*>(Record(tome, kWordCellOffset));
}
const GateRecord* Gates(const OcclusionTome* tome)
{
    return reinterpret_cast<const GateRecord*>(Record(tome, kWordGateOffset));
}
}  // namespace occlusion_kit

OcclusionTome* OcclusionLoadTome(const void* data, size_t size, const OcclusionAllocator& allocator)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < kHeaderSize || allocator.allocate == nullptr)
        return nullptr;
    // Read unswapped: whichever order puts the magic in the upper half tells how the rest is
    // stored. The version in the lower half is not judged here.
    uint32_t first = ReadWord(bytes, kWordMagicVersion, false);
    bool swap;
    if ((first >> 16) == kOcclusionTomeMagic)
        swap = false;
    else if ((__builtin_bswap32(first) >> 16) == kOcclusionTomeMagic)
        swap = true;
    else
        return nullptr;
    if (!HeaderFits(bytes, size, swap) || !CellsInRange(bytes, swap))
        return nullptr;

    uint32_t declared = ReadWord(bytes, kWordSize, swap);
    size_t misalignment = g_TomeMisalignment.load(std::memory_order_relaxed);
    // The prefix makes room for the block pointer, and the extra alignment's worth of bytes for
    // the test shift, which stays below it.
    uint8_t* block = static_cast<uint8_t*>(
        allocator.allocate(kPrefix + declared + kOcclusionTomeAlignment, kOcclusionTomeAlignment, allocator.user));
    if (block == nullptr)
        return nullptr;
    uint8_t* start = block + kPrefix + misalignment;
    // Stored right before the tome so that OcclusionFreeTome finds the block whatever shift was
    // set at load. With a shift of 4 and 8-byte pointers the tome starts at block + 20 and the
    // pointer at block + 12, hence memcpy.
    memcpy(start - sizeof(block), &block, sizeof(block));
    memcpy(start, bytes, declared);
    if (swap)
    {
        // Header words and record fields are all 4 bytes wide, so one pass suits integers and
        // floats alike.
        for (uint32_t i = 0; i < declared / 4; ++i)
        {
            uint32_t w;
            memcpy(&w, start + i * 4, 4);
            w = __builtin_bswap32(w);
            memcpy(start + i * 4, &w, 4);
        }
    }
    return reinterpret_cast<OcclusionTome*>(start);
}

void OcclusionFreeTome(OcclusionTome* tome, const OcclusionAllocator& allocator)
{
    if (tome == nullptr || allocator.release == nullptr)
        return;
    uint8_t* start = reinterpret_cast<uint8_t*>(tome);
    uint8_t* block;
    // The pointer lies before the tome's first word, so a tome already marked dead still frees.
    memcpy(&block, start - sizeof(block), sizeof(block));
    uint32_t mark = kOcclusionDeadTomeMark;
    // Must come before the release, after which the memory belongs to the allocator again.
    memcpy(start, &mark, sizeof(mark));
    allocator.release(block, allocator.user);
}

uint32_t OcclusionGetTomeMagic(const OcclusionTome* tome)
{
    return tome != nullptr ? Words(tome)[kWordMagicVersion] >> 16 : 0;
}
uint32_t OcclusionGetTomeVersion(const OcclusionTome* tome)
{
    return tome != nullptr ? Words(tome)[kWordMagicVersion] & 0xFFFF : 0;
}
uint32_t OcclusionGetTomeSize(const OcclusionTome* tome)
{
    // The mark replaces only the first word. The size word behind it is still intact, so the mark
    // has to be tested for.
    if (tome == nullptr || Words(tome)[kWordMagicVersion] == kOcclusionDeadTomeMark)
        return 0;
    return Words(tome)[kWordSize];
}
int32_t OcclusionGetObjectCount(const OcclusionTome* tome)
{
    // A null tome counts 0 objects, which makes every index out of range in the getters below;
    // they need no null test of their own.
    return tome != nullptr ? static_cast<int32_t>(Words(tome)[kWordObjectCount]) : 0;
}
int32_t OcclusionGetCellCount(const OcclusionTome* tome)
{
    return tome != nullptr ? static_cast<int32_t>(Words(tome)[kWordCellCount]) : 0;
}
int32_t OcclusionGetGateCount(const OcclusionTome* tome)
{
    return tome != nullptr ? static_cast<int32_t>(Words(tome)[kWordGateCount]) : 0;
}
int32_t OcclusionGetObjectUserIndex(const OcclusionTome* tome, int32_t object)
{
    if (object < 0 || object >= OcclusionGetObjectCount(tome))
        return -1;
    return Objects(tome)[object].userIndex;
}
int32_t OcclusionGetObjectCell(const OcclusionTome* tome, int32_t object)
{
    if (object < 0 || object >= OcclusionGetObjectCount(tome))
        return -1;
    return Objects(tome)[object].cell;
}
void OcclusionGetObjectBounds(const OcclusionTome* tome, int32_t object, float minimum[3], float maximum[3])
{
    if (object < 0 || object >= OcclusionGetObjectCount(tome))
    {
        memset(minimum, 0, 3 * sizeof(float));
        memset(maximum, 0, 3 * sizeof(float));
        return;
    }
    memcpy(minimum, Objects(tome)[object].minimum, 3 * sizeof(float));
    memcpy(maximum, Objects(tome)[object].maximum, 3 * sizeof(float));
}
int32_t OcclusionGetGateUserIndex(const OcclusionTome* tome, int32_t gate)
{
    if (gate < 0 || gate >= OcclusionGetGateCount(tome))
        return -1;
    return Gates(tome)[gate].userIndex;
}

size_t OcclusionGetPortalStateSize(const OcclusionTome* tome)
{
    // 33 gates take 2 words, 8 bytes. A null tome or one without gates still gets one word, so the
    // size is never 0.
    size_t words = (static_cast<size_t>(OcclusionGetGateCount(tome)) + 31) / 32;
    return (words > 0 ? words : 1) * 4;
}
void OcclusionSetGateOpen(void* states, int32_t gate, bool open)
{
    if (states == nullptr || gate < 0)
        return;
    // Gate 37 is bit 5 of word 1. The states do not know their gate count, so gate must lie below
    // the count they were sized for. The word is read and written back plainly, so two threads
    // must not set gates that share one.
    uint32_t* words = static_cast<uint32_t*>(states);
    uint32_t bit = 1u << (gate & 31);
    words[gate >> 5] = open ? (words[gate >> 5] | bit) : (words[gate >> 5] & ~bit);
}
bool OcclusionIsGateOpen(const void* states, int32_t gate)
{
    // Without states each gate counts as closed, which keeps a walk in the eye's own cell.
    if (states == nullptr || gate < 0)
        return false;
    return (static_cast<const uint32_t*>(states)[gate >> 5] >> (gate & 31)) & 1u;
}
