// Carving baked navigation tiles (asset data and downloaded bundles) by obstacle shapes on
// job threads. The input is a shape count (first byte, 0 to 4), that many carve shapes as
// raw records, the surface's position and rotation, the agent's height and radius and the
// weld tolerance (float32 each), then the tile bytes. A carve never crashes, answers 0, 1
// or 2, hands out bytes only with 0, and every tile it writes passes the tile checks and
// comes out the same when carved again.
#include <string.h>

#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/NavMesh/Carving/CarveShape.h"
#include "Runtime/NavMesh/Carving/CarveTile.h"
#include "Runtime/NavMesh/Store/NavMeshTileFormat.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
constexpr int kMaxShapes = 4;

float ReadFloat(fuzz::Input& input)
{
    const uint32_t bits = input.U32();
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

struct CarveArguments
{
    std::vector<CarveShape> shapes;
    Vector3f position;
    Quaternionf rotation;
    float agentHeight;
    float agentRadius;
    float weldTolerance;
};

struct CarveOutput
{
    int32_t status;
    std::vector<uint8_t> bytes;
};

CarveOutput Carve(const std::vector<uint8_t>& tile, const CarveArguments& a)
{
    uint8_t* bytes = nullptr;
    int32_t count = -1;
    CarveOutput out;
    out.status = CarveTile(&bytes, &count, tile.data(), int32_t(tile.size()), a.shapes.data(), int32_t(a.shapes.size()), a.position,
                           a.rotation, a.agentHeight, a.agentRadius, a.weldTolerance);
    if (out.status != kCarveTileCarved && out.status != kCarveTileNothingToCarve && out.status != kCarveTileFailed)
        fuzz::Fail("navmesh carve: a result that is not 0, 1 or 2");
    if (bytes == nullptr)
    {
        if (count != 0)
            fuzz::Fail("navmesh carve: no bytes but a byte count");
        return out;
    }
    if (out.status != kCarveTileCarved)
        fuzz::Fail("navmesh carve: bytes handed out without a carve");
    if (count < int32_t(sizeof(NavMeshHeader)))
        fuzz::Fail("navmesh carve: a tile shorter than its header");
    if ((reinterpret_cast<uintptr_t>(bytes) & 15) != 0)
        fuzz::Fail("navmesh carve: a tile not aligned to 16");
    if (NavMeshStatusFailed(ValidateNavMeshTile(bytes, size_t(count))))
        fuzz::Fail("navmesh carve: a carved tile fails the tile checks");
    NavMeshHeader header;
    memcpy(&header, bytes, sizeof(header));
    if (header.nodeCount != 0)
        fuzz::Fail("navmesh carve: a carved tile with tree nodes");
    out.bytes.assign(bytes, bytes + count);
    FreeWithLabel(bytes, kMemAI);
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    fuzz::Input input(data, size);
    CarveArguments arguments;
    const int shapeCount = input.Byte() % (kMaxShapes + 1);
    for (int i = 0; i < shapeCount; ++i)
    {
        CarveShape shape;
        memset(&shape, 0, sizeof(shape));
        size_t taken = 0;
        const uint8_t* raw = input.Take(sizeof(shape), taken);
        memcpy(&shape, raw, taken);
        arguments.shapes.push_back(shape);
    }
    // One read a statement: the order of reads in a call's arguments is not fixed.
    arguments.position.x = ReadFloat(input);
    arguments.position.y = ReadFloat(input);
    arguments.position.z = ReadFloat(input);
    arguments.rotation.x = ReadFloat(input);
    arguments.rotation.y = ReadFloat(input);
    arguments.rotation.z = ReadFloat(input);
    arguments.rotation.w = ReadFloat(input);
    arguments.agentHeight = ReadFloat(input);
    arguments.agentRadius = ReadFloat(input);
    arguments.weldTolerance = ReadFloat(input);
    const std::vector<uint8_t> tile(input.Rest(), input.Rest() + input.Left());  // aligned, as tile bytes are

    const CarveOutput first = Carve(tile, arguments);
    const CarveOutput second = Carve(tile, arguments);
    if (first.status != second.status || first.bytes != second.bytes)
        fuzz::Fail("navmesh carve: the same carve twice gave different results");
    fuzz::ReleaseFreedShadow();
    return 0;
}
