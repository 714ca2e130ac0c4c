#pragma once
// Controls of the procedural-material kit for tests: make a call fail with a chosen code,
// count the calls, and see what the engine read and was told. Any thread; the kit's own
// calls take the same lock.

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "Platform/Substance/SubstanceKit.h"

enum SubstanceKitCall : int
{
    // Linker
    kSubstanceCallLinkerContextInit,
    kSubstanceCallLinkerContextSetCallback,
    kSubstanceCallLinkerContextRelease,
    kSubstanceCallLinkerHandleInit,
    kSubstanceCallLinkerHandleRelease,
    kSubstanceCallLinkerPushAssembly,
    kSubstanceCallLinkerSelectOutputs,
    kSubstanceCallLinkerCreateShuffledOutput,
    kSubstanceCallLinkerSetConstantInput,
    kSubstanceCallLinkerLink,
    // Engine
    kSubstanceCallContextInit,
    kSubstanceCallContextSetCallback,
    kSubstanceCallContextRelease,
    kSubstanceCallHandleInit,
    kSubstanceCallHandleRelease,
    kSubstanceCallGetOutputDesc,
    kSubstanceCallGetInputDesc,
    kSubstanceCallPushSetInput,
    kSubstanceCallPushOutputs,
    kSubstanceCallStart,
    kSubstanceCallFlush,
    kSubstanceCallSetHardwareResources,
    kSubstanceCallGetOutputs,
    kSubstanceCallCount,
    kSubstanceFirstEngineCall = kSubstanceCallContextInit,
};

// Forgets counts, failures, records and computation controls.
void SubstanceKitResetTestState();
// The call after `skip` more of that kind answers code (once), doing nothing else.
void SubstanceKitFailCall(SubstanceKitCall call, uint32_t code, int skip = 0);
int SubstanceKitGetCallCount(SubstanceKitCall call);
// Engine calls on handles (pushes, starts, flushes, descriptions, retrievals, hardware
// records, handle creation and release); context calls are left out.
int SubstanceKitGetHandleCallCount();

// Computation controls, each for the next start that computes something: a cost added to
// the outputs' bytes (weighed against the memory budget), an allocation of that size asked
// of the allocation callback before anything else, and an output index reported as
// completed after the computed ones.
void SubstanceKitSetExtraComputationCost(uint64_t bytes);
void SubstanceKitSetScratchRequest(size_t bytes);
void SubstanceKitReportUnrequestedOutput(uint32_t outputIndex);

// Image inputs read during computations, in order: what the pushed record held after the
// lock callback returned.
struct SubstanceKitImageRead
{
    uint32_t inputIndex;
    uint32_t width;
    uint32_t height;
    uint8_t format;
    uint8_t mipCount;
    std::vector<uint8_t> bytes;  // empty when the record held no pixels of that shape
};
std::vector<SubstanceKitImageRead> SubstanceKitGetImageReads();
// Every hardware record the engine was given, in order.
std::vector<SubstanceHardwareResources> SubstanceKitGetHardwareRecords();
// Memory-pressure callbacks made.
int SubstanceKitGetMemoryPressureCount();
