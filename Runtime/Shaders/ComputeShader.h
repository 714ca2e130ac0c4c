#pragma once
// [SECTION] ComputeShader (class 72): precompiled compute programs, one set per graphics API
// and feature level: the stored records, the kernel states made on the device, the
// constant-buffer copy, the setters and the dispatches.
//
//   shader->SetValue(name, sizeof(float) * 4, values);
//   shader->SetBuffer(0, outputName, buffer);
//   shader->Dispatch(0, groupsX, 1, 1);
//
// Stored form, after "m_Name": "variants", a vector of ComputeShaderVariant. Property names
// are their texts (interned on reading); "threadGroupSize" is a "staticvector" of three
// "unsigned int" (a stored list of another length keeps at most its first three values and
// is consumed whole). Reading resizes every list to the stored count; elements that stay
// keep the fields the data lacks.
//
// Sections: records, kernel states, the class.

#include <vector>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Shaders/Serialize/SerializedNames.h"

struct ComputeProgram;  // a back end's compute program

// [SECTION] Records
struct ComputeShaderResource
{
    FastPropertyName name;
    FastPropertyName generatedName;
    int32_t bindPoint = 0;
    ComputeBufferCounter counter = {0, 0};

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(generatedName, "generatedName");
        transfer.Align();
        transfer.Transfer(bindPoint, "bindPoint");
        transfer.Transfer(counter, "counter");
    }
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0;
    int32_t bindPoint = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(sampler, "sampler");
        transfer.Transfer(bindPoint, "bindPoint");
    }
};

struct ComputeShaderKernel
{
    FastPropertyName name;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    dynamic_array<uint8_t> code{kMemShader};
    uint32_t threadGroupSize[3] = {0, 0, 0};

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderParam
{
    FastPropertyName name;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(arraySize, "arraySize");
        transfer.Transfer(rowCount, "rowCount");
        transfer.Transfer(colCount, "colCount");
    }
};

struct ComputeShaderCB
{
    FastPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(byteSize, "byteSize");
        transfer.Transfer(params, "params");
    }
};

struct ComputeShaderVariant
{
    int32_t targetRenderer = 0;
    int32_t targetLevel = 0;
    std::vector<ComputeShaderKernel> kernels;
    std::vector<ComputeShaderCB> constantBuffers;
    bool resourcesResolved = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ComputeShaderVariant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetRenderer, "targetRenderer");
        transfer.Transfer(targetLevel, "targetLevel");
        transfer.Transfer(kernels, "kernels");
        transfer.Transfer(constantBuffers, "constantBuffers");
        transfer.Transfer(resourcesResolved, "resourcesResolved");
        transfer.Align();
    }
};

template<class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    transfer.Transfer(code, "code", kHideInEditorMask);
    transfer.Align();
    // Every stored value is consumed; at most three are kept, missing ones keep theirs.
    std::vector<uint32_t> group(threadGroupSize, threadGroupSize + 3);
    transfer.TransferWithTypeString(group, "threadGroupSize", "staticvector");
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.DidReadLastField())
        {
            for (size_t i = 0; i < group.size() && i < 3; ++i)
                threadGroupSize[i] = group[i];
        }
    }
}

// [SECTION] Kernel states
enum
{
    kComputeShaderMaxEntries = 16,  // constant buffers per variant; each resource kind per kernel
};
enum : uint32_t
{
    kComputeOutputIsTexture = 0x80000000u,  // an output slot's bind-point word: a random-write texture
};

// What one kernel of the active variant binds, and what is bound to it now.
struct ComputeShaderKernelState
{
    struct Texture
    {
        FastPropertyName name;
        int32_t bindPoint;
        TextureID texture;
        int32_t dimension;
    };
    struct InBuffer
    {
        FastPropertyName name;
        int32_t bindPoint;
        ComputeBufferCounter counter;
        ComputeBufferID buffer;
    };
    struct Output
    {
        FastPropertyName name;
        uint32_t bindPoint;  // | kComputeOutputIsTexture while a texture is bound
        ComputeBufferCounter counter;
        ComputeBufferID buffer;
        TextureID texture;
        int32_t dimension;
    };

    ComputeProgram* program = nullptr;
    int32_t constantBufferBindPoints[kComputeShaderMaxEntries];  // -1: not used by the kernel
    uint32_t textureCount = 0;
    uint32_t samplerCount = 0;
    uint32_t inBufferCount = 0;
    uint32_t outputCount = 0;
    Texture textures[kComputeShaderMaxEntries];
    uint32_t samplers[kComputeShaderMaxEntries];  // bind point | sampler << 16
    InBuffer inBuffers[kComputeShaderMaxEntries];
    Output outputs[kComputeShaderMaxEntries];
    // The program's uniforms outside the constant buffers, as the device reported them.
    dynamic_array<ComputeUniformDesc> looseParams{kMemShader};
};

// What the counter copy reads of a compute buffer: its device handle and type flags.
struct ComputeBufferHandle
{
    ComputeBufferID handle;
    uint32_t typeFlags;  // 2 append, 4 counter
};

// The device copies source's counter (4 bytes) into destination at offset when both exist,
// have device handles and source is an append or counter buffer; otherwise nothing.
void CopyComputeBufferCount(const ComputeBufferHandle* source, const ComputeBufferHandle* destination,
                            uint32_t offset);

// [SECTION] The class
// After loading, the variant of the running renderer is chosen (appended empty when there
// is none) and its kernels are made on the device, with one CPU copy of all its constant
// buffers; setters then fill slots and Dispatch binds them and runs a kernel. Every
// failure is logged and answers false. Main thread.
class ComputeShader : public NamedObject
{
    MORVA_OBJECT_CLASS(ComputeShader, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 72 };
    ComputeShader(MemLabelIdentifier label, CreationMode mode);

    void CleanupBeforeDestroy() override;
    // Releases the device resources and the kernel states, then makes the kernels again.
    void AwakeAfterLoad(int mode) override;

    std::vector<ComputeShaderVariant>& GetVariants() { return m_Variants; }

    // The variant for the current device's renderer and level (appended empty when none).
    ComputeShaderVariant& GetActiveVariant();
    void CreateKernels();
    void ReleaseDeviceResources();
    void ReleaseKernelStates();

    // A constant-buffer parameter takes min(its size, byteCount) bytes; any other name goes
    // to the kernels' loose parameters of that name.
    bool SetValue(FastPropertyName name, size_t byteCount, const void* data);
    bool SetTexture(int kernel, FastPropertyName name, TextureID texture, int dimension);
    bool SetBuffer(int kernel, FastPropertyName name, ComputeBufferID buffer);
    bool Dispatch(int kernel, uint32_t x, uint32_t y, uint32_t z);
    bool DispatchIndirect(int kernel, ComputeBufferID arguments, uint32_t argumentsOffset);

    int GetKernelCount() const { return (int)m_Kernels.size(); }
    const ComputeShaderKernelState* GetKernelState(int kernel) const;
    // Bit k: constant buffer k changed since a kernel that binds it last ran.
    uint32_t GetConstantBufferDirtyMask() const { return m_CBDirtyMask; }
    const uint8_t* GetConstantBufferData() const { return m_CBData.data(); }
    uint32_t GetConstantBufferCount() const { return m_CBCount; }

protected:
    ~ComputeShader() override;

private:
    // The kernel's state when it can run, else null with the error logged.
    const ComputeShaderKernelState* PrepareDispatch(int kernel);
    void AfterDispatch(const ComputeShaderKernelState& state);

    std::vector<ComputeShaderVariant> m_Variants;
    std::vector<ComputeShaderKernelState> m_Kernels;
    dynamic_array<uint8_t> m_CBData{kMemShader};
    uint32_t m_CBDirtyMask = 0;
    uint32_t m_CBCount = 0;
    uint32_t m_CBOffsets[kComputeShaderMaxEntries] = {};
    uint32_t m_CBSizes[kComputeShaderMaxEntries] = {};
    ComputeBufferID m_CBHandles[kComputeShaderMaxEntries] = {};
};
