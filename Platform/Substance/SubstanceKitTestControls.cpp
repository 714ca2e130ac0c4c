// Call accounting and the test controls.
#include <mutex>

#include "Platform/Substance/SubstanceKitInternal.h"

namespace
{
    // One pending failure for one kind of call. Arming again replaces it; failures do not queue
    // up.
    struct Fault
    {
        bool armed = false;
        int skip = 0;
        uint32_t code = 0;
    };

    struct TestState
    {
        // Guards all the fields below. The functions here take it once and call nothing that takes
        // it again, as this mutex is not recursive.
        std::mutex lock;
        int counts[kSubstanceCallCount] = {};
        Fault faults[kSubstanceCallCount];
        uint64_t extraCost = 0;
        size_t scratchRequest = 0;
        // Wider than the 32-bit output index, so that -1 can mean none without giving up an index.
        int64_t unrequestedOutput = -1;
        int memoryPressures = 0;
        std::vector<SubstanceKitImageRead> imageReads;
        std::vector<SubstanceHardwareResources> hardwareRecords;
    };

    TestState& State()
    {
        // The language makes this first initialization thread-safe, so callers can reach the lock
        // inside without holding another one.
        static TestState* state = new TestState();  // outlives every thread that may still call
        return *state;
    }

    bool IsHandleCall(int call)
    {
        // Depends on the enum's order: handle calls run from HandleInit to the end, after the
        // linker and context calls. A new call listed in that stretch is counted as a handle call.
        return call >= kSubstanceCallHandleInit && call < kSubstanceCallCount;
    }
}

namespace substance_kit
{
    uint32_t BeginCall(SubstanceKitCall call)
    {
        TestState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        // Counted before the fault is looked at, so calls made to fail are included in the counts.
        ++state.counts[call];
        Fault& fault = state.faults[call];
        if (!fault.armed)
            return kSubstanceOk;
        // With a skip of 2, two calls run normally, the third answers the code and the fourth runs
        // normally again.
        if (fault.skip > 0)
        {
            --fault.skip;
            return kSubstanceOk;
        }
        fault.armed = false;
        return fault.code;
    }

    ComputationControls TakeComputationControls()
    {
        TestState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        // Reading and clearing happen under one lock, so a control set by a test reaches a single
        // computation and none set in between is lost.
        ComputationControls controls{state.extraCost, state.scratchRequest, state.unrequestedOutput};
        state.extraCost = 0;
        state.scratchRequest = 0;
        state.unrequestedOutput = -1;
        return controls;
    }

    void RecordImageRead(const SubstanceKitImageRead& read)
    {
        TestState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        state.imageReads.push_back(read);
    }

    void RecordHardwareResources(const SubstanceHardwareResources& record)
    {
        TestState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        state.hardwareRecords.push_back(record);
    }

    void RecordMemoryPressure()
    {
        TestState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        ++state.memoryPressures;
    }
}

void SubstanceKitResetTestState()
{
    // Fields are reset one by one because the mutex is held meanwhile and cannot be assigned.
    TestState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    for (int i = 0; i < kSubstanceCallCount; ++i)
    {
        state.counts[i] = 0;
        state.faults[i] = Fault();
    }
    state.extraCost = 0;
    state.scratchRequest = 0;
    state.unrequestedOutput = -1;
    state.memoryPressures = 0;
    state.imageReads.clear();
    state.hardwareRecords.clear();
}

void SubstanceKitFailCall(SubstanceKitCall call, uint32_t code, int skip)
{
    // The value indexes the arrays, so anything outside them is ignored, kSubstanceCallCount
    // included.
    if (call < 0 || call >= kSubstanceCallCount)
        return;
    TestState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // A negative skip counts as 0, which makes the very next call fail.
    state.faults[call] = Fault{true, skip > 0 ? skip : 0, code};
}

int SubstanceKitGetCallCount(SubstanceKitCall call)
{
    if (call < 0 || call >= kSubstanceCallCount)
        return 0;
    TestState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.counts[call];
}

int SubstanceKitGetHandleCallCount()
{
    TestState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    int total = 0;
    for (int i = 0; i < kSubstanceCallCount; ++i)
        if (IsHandleCall(i))
            total += state.counts[i];
    return total;
}

void SubstanceKitSetExtraComputationCost(uint64_t bytes)
{
    TestState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Replaces an amount still waiting; two calls before a computation do not add up.
    state.extraCost = bytes;
}

void SubstanceKitSetScratchRequest(size_t bytes)
{
    TestState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.scratchRequest = bytes;
}

void SubstanceKitReportUnrequestedOutput(uint32_t outputIndex)
{
    TestState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.unrequestedOutput = outputIndex;
}

std::vector<SubstanceKitImageRead> SubstanceKitGetImageReads()
{
    TestState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // The copy is made while the lock is held, so the caller can walk it while other threads
    // record more reads.
    return state.imageReads;
}

std::vector<SubstanceHardwareResources> SubstanceKitGetHardwareRecords()
{
    TestState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.hardwareRecords;
}

int SubstanceKitGetMemoryPressureCount()
{
    TestState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.memoryPressures;
}
