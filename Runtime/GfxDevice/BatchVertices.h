#pragma once
// [SECTION] Batch vertices and indices: the copies dynamic batching makes.
// Small meshes drawn together are transformed to world space into one dynamic-buffer chunk
// and their indices rebased behind each other. The device's immediate form
// (DynamicBatchMesh) and the geometry jobs of batched mesh drawing share these routines.
//
// A batch vertex holds the channels it was built for, packed in this order: position (3
// floats), normal (3 floats), colour and texture coordinates 0 to 3 in their source formats
// (the group padded to 4 bytes), tangent (4 floats). Positions, normals and tangents must
// be 32-bit floats in the source (IsVertexLayoutBatchable).

#include <stdint.h>

#include "Runtime/GfxDevice/VertexDeclaration.h"

struct Matrix4x4f;

// The vertices a batch reads: up to four interleaved streams and their channel records.
struct BatchVertexSource
{
    const uint8_t* streams[kMaxVertexStreams];
    uint32_t strides[kMaxVertexStreams];
    ChannelInfo channels[kShaderChannelCount];
};

// The chunk layout of the source's channels among channels (one stream); the vertex size in
// outStride.
VertexChannelLayout MakeBatchVertexLayout(const ChannelInfo source[kShaderChannelCount], uint32_t channels,
                                          uint32_t* outStride);

// Position, normal and tangent, where present, are 32-bit floats and the streams' strides add
// up to a multiple of 4.
bool IsVertexLayoutBatchable(const ChannelInfo channels[kShaderChannelCount], const uint32_t strides[kMaxVertexStreams]);

// Writes vertexCount batch vertices (MakeBatchVertexLayout of the source and channels) from
// firstVertex on, positions as points and normals and tangents as directions of matrix;
// answers vertexCount, or 0 when the source's layout is not batchable.
uint32_t TransformBatchVertices(void* destination, const Matrix4x4f& matrix, const BatchVertexSource& source,
                                uint32_t firstVertex, uint32_t vertexCount, uint32_t channels, int transformFlags);

// Copies count indices rebased by verticesBefore - firstVertex. joinStrip: a strip behind
// earlier vertices first repeats the index before destination and the first new one
// (degenerate triangles), and an odd count repeats its last index, so the winding holds.
// Answers the indices written.
uint32_t CopyBatchIndices(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t firstVertex,
                          uint32_t verticesBefore, bool joinStrip);
// The same with the index before destination given (it may be another job's to write).
uint32_t CopyBatchIndicesAfter(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t firstVertex,
                               uint32_t verticesBefore, bool joinStrip, uint16_t previous);

// The indices a mesh of count indices takes in a batch: quads 6 per 4; a strip one more when
// odd and 2 joining indices unless it is the first.
uint32_t GetBatchIndexCount(int topology, uint32_t count, bool first);

// Quads (a, b, c, d) as triangles (a, b, c, a, c, d); answers the indices written.
uint32_t ConvertBatchQuads(uint16_t* destination, const uint16_t* source, uint32_t count);
