/*
 * Holds the constant tables for default channel formats and stream layouts.
 */
#include "Runtime/Mesh/Base/VertexChannels.h"

const VertexChannelFormatAndDimension kDefaultVertexChannelFormats[kShaderChannelCount] = {
    {kChannelFormatFloat, 3},  // Vertex
    {kChannelFormatFloat, 3},  // Normal
    {kChannelFormatColor, 4},  // Color
    {kChannelFormatFloat, 2},  // TexCoord0
    {kChannelFormatFloat, 2},  // TexCoord1
    {kChannelFormatFloat, 2},  // TexCoord2
    {kChannelFormatFloat, 2},  // TexCoord3
    {kChannelFormatFloat, 4},  // Tangent
};

const uint32_t kVertexStreamsSingle[kMaxVertexStreams] = {0xFF, 0, 0, 0};
// 0x83 is bits 0, 1 and 7, 0x7C bits 2 to 6; together they cover all eight channels without
// overlap.
const uint32_t kVertexStreamsSkinned[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};
