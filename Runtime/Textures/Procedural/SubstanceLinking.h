#pragma once
// [SECTION] The pieces of a link that tests reach alone: the shuffle descriptor an output
// wants and the shuffled outputs of one material. Worker.

#include <stdint.h>

#include <vector>

#include "Platform/Substance/SubstanceKit.h"

struct ProceduralOutputDesc;
struct SubstanceInput;

// The channels from the output's shuffle source (and alpha source): A, R, G, B for an
// ARGB32 texture, else R, G, B, A; normal maps (usage kinds 3 and 4) and inverted alpha
// use levels.
SubstanceShuffleDescriptor BuildShuffleDescriptor(const ProceduralOutputDesc& output);
// Each output becomes a shuffled output of its linked UID, which then names the new one;
// inputs that alter an alpha source alter its users too. The linker's code, 0 on success.
uint32_t ShuffleOutputs(SubstanceLinkerHandle* linker, std::vector<ProceduralOutputDesc>& outputs,
                        std::vector<SubstanceInput>& inputs);
