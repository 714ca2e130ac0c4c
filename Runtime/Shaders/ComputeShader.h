#pragma once
// [SECTION] ComputeShader (class 72): precompiled compute programs, one set per graphics API
// and feature level. A first cut: the stored records and their transfers; choosing a
// variant, making its kernels and dispatching come with the compute shader's work.
//
// Stored form, after "m_Name": "variants", a vector of ComputeShaderVariant. Property names
// are their texts (interned on reading); "threadGroupSize" is a "staticvector" of three
// "unsigned int" (a stored list of another length keeps at most its first three values and
// is consumed whole). Reading resizes every list to the stored count; elements that stay
// keep the fields the data lacks.
//
// Sections: records, the class.

#include <vector>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Shaders/Serialize/SerializedNames.h"

// [SECTION] Records
struct ComputeBufferCounter
{
    int32_t bindpoint = 0;
    int32_t offset = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ComputeBufferCounter"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bindpoint, "bindpoint");
        transfer.Transfer(offset, "offset");
    }
};

struct ComputeShaderResource
{
    FastPropertyName name;
    FastPropertyName generatedName;
    int32_t bindPoint = 0;
    ComputeBufferCounter counter;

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

// [SECTION] The class
class ComputeShader : public NamedObject
{
    MORVA_OBJECT_CLASS(ComputeShader, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 72 };
    ComputeShader(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}

    std::vector<ComputeShaderVariant>& GetVariants() { return m_Variants; }

protected:
    ~ComputeShader() override {}

private:
    std::vector<ComputeShaderVariant> m_Variants;
};
