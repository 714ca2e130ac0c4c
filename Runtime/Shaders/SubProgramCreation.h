#pragma once
// [SECTION] Making a Pictrix::SubProgram from a parsed sub-program.
// In a player build the parsed sub-program holds little but its blob index: its content is
// an entry of the shader's platform blob, parsed here first. Variants of another graphics
// tier and program types the device cannot make give null without a message; a missing or
// unreadable entry is warned about and the sub-program is made from the parsed data.
// Device limits (texture parameters, random-write textures) drop the variant with one
// warning per shader. The sub-program's GPU program is made later (on first use).
//
//   dynamic_array<int32_t> referenced(kMemShader);
//   Pictrix::SubProgram* sub = CreateSubProgram(parsed, referenced, shader);

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class Shader;
struct SerializedSubProgram;
namespace Pictrix { class SubProgram; }

// Whether the current device makes programs of the type (every type on the null device).
bool CanCreateProgramType(int programType, const Shader* shader);

// Null for a variant of another tier, an uncreatable type or an exceeded device limit.
// The user property names the parameters read are added to referenced (sorted, once).
Pictrix::SubProgram* CreateSubProgram(const SerializedSubProgram& parsed, dynamic_array<int32_t>& referenced,
                                      Shader* shader);
