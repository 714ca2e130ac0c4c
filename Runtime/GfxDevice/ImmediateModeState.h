#pragma once
// [SECTION] The device's immediate-mode record.
// GL-style immediate mode: a primitive is opened, vertices are emitted one by one with
// the current normal, colour and texture coordinates, and the primitive is closed. The
// vertices go straight into a dynamic-buffer chunk of kImmediateChunkVertices; a full
// chunk is drawn and replaced (a triangle strip carries its last two vertices over).
// While no chunk can be had (writePtr null) emitted vertices are dropped. Owned by the
// device.

#include <stdint.h>

#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"

class GfxDevice;

enum
{
    kImmediateChunkVertices = 768,
    kImmediateChannels = 127,  // position, normal, colour, texture coordinates 0 to 3
};

// One emitted vertex as the chunk holds it (88 bytes).
struct ImmediateVertexData
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexData) == 88);

struct ImmediateModeState
{
    GfxDevice* device = nullptr;
    uint32_t channels = 0;      // shader channels to draw with; 127 all seven
    VertexChannelLayout format = {};  // one stream of ImmediateVertexData
    uint8_t* writePtr = nullptr;  // null: no primitive open, or no chunk
    DynamicChunkHandle chunk;
    ImmediateVertexData current = {};
    ImmediateVertexData saved = {};   // continues a triangle strip in the next chunk
    int32_t mode = 0;
    int32_t count = 0;
    bool skipPassCheck = false;

    // Position and normal 0, colour white, texture coordinates 0.
    void ResetCurrentVertex();
    // The layout of ImmediateVertexData with the channels outside mask absent.
    VertexChannelLayout GetLayout(uint32_t mask) const;
};
