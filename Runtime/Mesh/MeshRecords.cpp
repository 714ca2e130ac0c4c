/*
 * Helpers for mesh records: they count primitives per topology, check blend-shape tables before
 * use, and turn strips and quads into plain triangle lists. The blend-shape check follows the
 * chain from channels to shapes to vertices and empties all the tables together if one link is
 * broken.
 */
#include "Runtime/Mesh/MeshRecords.h"

#include <stdio.h>

#include "Runtime/Core/Logging/LogAssert.h"

uint32_t GetPrimitiveCount(const SubMesh& subMesh)
{
    const uint32_t n = subMesh.indexCount;
    switch (subMesh.topology)
    {
        case kMeshTopologyTriangles: return n / 3;
        // The guard keeps the unsigned subtraction from wrapping on short strips. Degenerate
        // triangles are counted here, although AppendTrianglesOfStrip leaves them out.
        case kMeshTopologyTriangleStrip: return n >= 2 ? n - 2 : 0;
        // Counted as triangles, two per complete quad: 9 indices give 4.
        case kMeshTopologyQuads: return n / 4 * 2;
        case kMeshTopologyLines: return n / 2;
        case kMeshTopologyLineStrip: return n >= 1 ? n - 1 : 0;
        case kMeshTopologyPoints: return n;
        default: return 0;
    }
}

void BlendShapeData::Clear()
{
    vertices.free_memory();
    shapes.free_memory();
    channels.clear();
    fullWeights.free_memory();
}

namespace
{
    void LogDropped(const char* meshName, const char* what)
    {
        char text[512];
        snprintf(text, sizeof(text), "Mesh '%s': %s; the blend shapes were dropped", meshName != nullptr ? meshName : "",
                 what);
        ErrorString(text);
    }
}

bool ValidateBlendShapes(BlendShapeData& data, uint32_t vertexCount, const char* meshName)
{
    if (data.vertices.empty() && data.shapes.empty() && data.channels.empty() && data.fullWeights.empty())
        return true;
    const char* fault = nullptr;
    for (const BlendShapeVertex& vertex : data.vertices)
        if (vertex.index >= vertexCount)
            fault = "a blend-shape vertex names a vertex beyond the mesh";
    // Summed in 64 bits so that a huge firstVertex cannot wrap around and pass the test.
    for (const MeshBlendShape& shape : data.shapes)
        if ((uint64_t)shape.firstVertex + shape.vertexCount > data.vertices.size())
            fault = "a blend shape's vertex range lies outside its vertices";
    for (const MeshBlendShapeChannel& channel : data.channels)
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            (uint64_t)channel.frameIndex + (uint64_t)channel.frameCount > data.shapes.size())
            fault = "a blend-shape channel's frames lie outside its shapes";
    if (data.fullWeights.size() != data.shapes.size())
        fault = "the blend-shape weights do not match the shapes";
    // Each failed test overwrites the previous message, so the log names the last fault found.
    if (fault == nullptr)
        return true;
    LogDropped(meshName, fault);
    data.Clear();
    return false;
}

void AppendTrianglesOfStrip(const uint16_t* indices, uint32_t count, dynamic_array<uint16_t>& out)
{
    if (count < 3)
        return;
    for (uint32_t l = 0; l + 2 < count; ++l)
    {
        const uint16_t a = indices[l], b = indices[l + 1], c = indices[l + 2];
        // Repeated indices make a triangle without area, often used to join strips. Skipping it
        // still advances l, so the winding of later triangles stays right.
        if (a == b || b == c || a == c)
            continue;
        // Every second strip triangle runs the other way round, so its first two indices are
        // swapped: 0 1 2 3 gives 0 1 2 and 2 1 3.
        if ((l & 1) == 0)
        {
            out.push_back(a);
            out.push_back(b);
        }
        else
        {
            out.push_back(b);
            out.push_back(a);
        }
        out.push_back(c);
    }
}

void AppendTrianglesOfQuads(const uint16_t* indices, uint32_t count, dynamic_array<uint16_t>& out)
{
    // One to three leftover indices are ignored. Quad 0 1 2 3 is split along its 0-2 diagonal into
    // 0 1 2 and 0 2 3, keeping the winding.
    for (uint32_t q = 0; q + 4 <= count; q += 4)
    {
        const uint16_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
        const uint16_t triangles[6] = {a, b, c, a, c, d};
        for (uint16_t index : triangles)
            out.push_back(index);
    }
}
