// Controller constants from outside data through the validator and, when one passes, one
// update of each of its state machines: the transition tests, selectors, blend trees and
// time keeping index the constant's arrays with its stored indices, unchecked, so a passing
// constant must never lead them outside those arrays. The state machines run without a
// sub-graph (no playables to weight), with a play request for one state.
//
// Input: byte 0 the delta time in 1/32 s, byte 1 the state index a play request names (255:
// none), then the controller's binary stored form.
#include <string.h>

#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerRecords.h"
#include "Runtime/Animation/Kinetra/StateMachine.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    using namespace kinetra;

    enum : uint8_t { kNoPlayRequest = 255 };
    constexpr float kDeltaTimeUnit = 1.0f / 32.0f;

    bool AlwaysSend(void*) { return true; }
    void IgnoreMessage(void*, uint32_t, int32_t, int32_t) {}

    void UpdateStateMachines(const ControllerConstant& constant, float deltaTime, uint8_t playState)
    {
        memory::KinetraAllocator allocator(kMemTempAlloc);
        ControllerMemory* memory = CreateControllerMemory(constant, allocator);
        ControllerWorkspace* workspace = CreateControllerWorkspace(constant, allocator);
        ControllerInput* input = CreateControllerInput(constant, allocator);
        if (memory != nullptr && workspace != nullptr && input != nullptr)
        {
            StateMachineBehaviourSender sender = {nullptr, &AlwaysSend, &IgnoreMessage, true, false};
            for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
            {
                const StateMachineConstant& machine = *constant.m_StateMachineArray[m];
                StateMachineMemory& machineMemory = *memory->m_StateMachineMemory[m];
                StateMachineWorkspace& machineWorkspace = *workspace->m_StateMachineWorkspaces[m];
                machineWorkspace.m_ValueConstant = constant.m_Values.Get();
                machineWorkspace.m_ConsumedFlags = workspace->m_ConsumedFlags;
                GotoStateRequest request = {};
                if (playState != kNoPlayRequest && playState < machine.m_StateConstantCount)
                {
                    request.m_StateHash = (int32_t)machine.m_StateConstantArray[playState]->m_FullPathID;
                    request.m_TransitionDuration = 0.25f;
                    machineMemory.m_ActiveGotoState = true;
                }
                StateMachineInput smInput = {};
                smInput.m_DeltaTime = deltaTime;
                smInput.m_SpeedFactor = 1.0f;
                smInput.m_Values = memory->m_Values.Get();
                smInput.m_MotionSetTimingWeights = workspace->m_MotionSetTimingWeights;
                smInput.m_GotoStateRequest = &request;
                smInput.m_FirstEval = kControllerFirstEvaluation;
                smInput.m_Behaviours = &sender;
                StateMachineOutput& output = *workspace->m_StateMachineOutputs[m];
                InitializeStateMachine(machine, smInput, output, machineMemory, machineWorkspace);
                EvaluateStateMachine(machine, smInput, output, machineMemory, machineWorkspace);
                EvaluateStateMachine(machine, smInput, output, machineMemory, machineWorkspace);
            }
        }
        DestroyControllerInput(input, allocator);
        DestroyControllerWorkspace(workspace, allocator);
        DestroyControllerMemory(memory, allocator);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const float deltaTime = (float)input.Byte() * kDeltaTimeUnit;
    const uint8_t playState = input.Byte();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_without_fill(input.Left(), true);
    if (input.Left() != 0)
        memcpy(bytes.data(), input.Rest(), input.Left());
    {
        AnimatorController controller(kMemTempAlloc);
        MemoryCacheReader cacher(bytes);
        BinaryReadTransfer transfer(kNoTransferFlags, nullptr, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        controller.TransferBinaryRead(transfer);
        transfer.GetCachedReader().End();
        controller.AwakeAfterLoad(0);  // the validation
        if (const ControllerConstant* constant = controller.GetControllerConstant())
            UpdateStateMachines(*constant, deltaTime, playState);
    }
    fuzz::ReleaseFreedShadow();
    return 0;
}
