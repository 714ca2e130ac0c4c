#pragma once
// [SECTION] ThreadedDisplayList: a recorded stretch of device commands played again later.
// The recording client (GfxDeviceClient::BeginRecording / EndRecording) packs the commands
// it recorded, in the command-stream format, with the patches that say where per-draw
// property values sit. Every play first writes the current values there: threaded, the
// values travel with the CallDisplayList command and the render thread's worker patches
// and plays the list; otherwise the list is patched and played at once on the calling
// thread. Lists may call lists, up to kMaxDisplayListDepth levels.
//
//   GfxDisplayList* list = nullptr;
//   client.BeginRecording();
//   ... state set-up of a pass ...
//   if (client.EndRecording(&list, &properties))   // applied once already
//       cached = list;                             // the caller owns one reference
//   cached->Call(&properties);                     // later plays
//   cached->Release();
//
// References: each Call that records a CallDisplayList adds one, which the worker drops at
// the list's EndRecording; a list owns the references of the CallDisplayList commands it
// recorded and drops them when it dies.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class ShaderPropertySheet;
struct BuiltinShaderParamValues;

enum { kMaxDisplayListDepth = 4 };

class GfxDisplayList : public ThreadSharedObject
{
public:
    explicit GfxDisplayList(MemLabelIdentifier label) : ThreadSharedObject(label) {}
    // Plays the list with properties as the source of its patched values.
    virtual void Call(const ShaderPropertySheet* properties) = 0;
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // data: the recorded commands, ending with EndRecording; calledLists: the lists its
    // CallDisplayList commands name, one reference each, now owned by this list.
    ThreadedDisplayList(const void* data, size_t size, const DisplayListPatchLists& patches, bool shadersSet,
                        const uint8_t activeStages[6], int32_t stereoFlag, int depth,
                        ThreadedDisplayList* const* calledLists, size_t calledCount);
    ~ThreadedDisplayList() override;

    void Call(const ShaderPropertySheet* properties) override;

    // [SECTION] Patches
    // Bytes of the five value blocks (floats, vectors, matrices, texture bindings, buffer
    // values; each padded to 4, present only when its kind has patches).
    size_t GetPatchBlockSize(int kind) const;
    bool HasPatches() const;
    // The current values of kind's patches, back to back in patch order, into out
    // (GetPatchBlockSize bytes), read from properties (may be null) and builtins.
    void ResolvePatches(int kind, const ShaderPropertySheet* properties, const BuiltinShaderParamValues& builtins,
                        uint8_t* out) const;
    // Copies a block ResolvePatches made into the recorded commands.
    void ApplyPatches(int kind, const uint8_t* values);

    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    const DisplayListPatchLists& GetPatches() const { return m_Patches; }
    bool GetShadersSet() const { return m_ShadersSet; }
    const uint8_t* GetActiveStages() const { return m_ActiveStages; }
    int32_t GetStereoFlag() const { return m_StereoFlag; }
    // 1, plus the depth of the deepest list it calls.
    int GetDepth() const { return m_Depth; }

private:
    dynamic_array<uint8_t> m_Data;
    DisplayListPatchLists m_Patches;
    bool m_ShadersSet;
    uint8_t m_ActiveStages[6];
    int32_t m_StereoFlag;
    int32_t m_Depth;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
};
