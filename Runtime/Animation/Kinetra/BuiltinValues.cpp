// The built-in value names and their compile-time CRC-32 IDs.
#include "Runtime/Animation/Kinetra/BuiltinValues.h"

#include <stddef.h>

namespace kinetra
{
namespace
{
    // Position in this list is the value's index, so new names may not be inserted before an index
    // that code relies on: "GravityWeight" has to stay at 43, the value of kBuiltinGravityWeight.
    constexpr const char* kBuiltinValueNames[] = {
        "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin",
        "MinMax", "MaxMin", "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA",
        "WeightB", "WeightC", "WeightD", "WeightE", "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem",
        "DampTime", "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX",
        "RefWeight", "PivotWeight", "XI", "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime",
        "DoTransition", "NextStateStartTime", "TransitionDuration", "TransitionOffset", "TransitionStartTime",
        "StateMachineWeight", "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX",
        "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt",
        "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ",
        "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ",
        "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX",
        "RightFootSafeX", "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ",
        "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve",
    };
    // Catches a name added or removed without updating the count. It does not notice a changed
    // order.
    static_assert(sizeof(kBuiltinValueNames) / sizeof(kBuiltinValueNames[0]) == kBuiltinValueCount);

    // The reflected IEEE 802.3 polynomial, bit by bit (only the compiler runs it).
    constexpr uint32_t Crc32OfName(const char* name)
    {
        // Starts from all ones and is inverted at the end, as this CRC requires. An empty name
        // would give 0.
        uint32_t crc = 0xFFFFFFFFu;
        for (; *name != 0; ++name)
        {
            // The cast keeps a char with its top bit set from being sign-extended into the upper
            // 24 bits.
            crc ^= (uint8_t)*name;
            // The mask replaces a branch: a low bit of 1 gives 0 - 1 = 0xFFFFFFFF and applies the
            // polynomial, a low bit of 0 gives 0 and leaves just the shift.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }

    struct BuiltinValueIDs
    {
        uint32_t ids[kBuiltinValueCount];
        constexpr BuiltinValueIDs() : ids()
        {
            for (int32_t i = 0; i < kBuiltinValueCount; ++i)
                ids[i] = Crc32OfName(kBuiltinValueNames[i]);
        }
    };
    // Being constexpr, this forces the whole table to be computed during compilation.
    constexpr BuiltinValueIDs kBuiltinValueIDs;
}

    const char* GetBuiltinValueName(int32_t index)
    {
        return index >= 0 && index < kBuiltinValueCount ? kBuiltinValueNames[index] : nullptr;
    }

    uint32_t GetBuiltinValueID(int32_t index)
    {
        // Both bounds are tested because the index is signed; -1 gives 0 and does not read before
        // the table.
        return index >= 0 && index < kBuiltinValueCount ? kBuiltinValueIDs.ids[index] : 0;
    }
}
