/*
 * Works out which shader values a pass takes per instance and makes the property sheet that holds
 * them for a batch. Build reads the programs' constant buffers into flags for the built-in arrays
 * and a list sorted by name id for the rest, along with the instance limit and the bytes per
 * instance. IsCompatibleBlock and CreateInstanceSheet rely on that result, so Build must run
 * before them. Separately, a callback on the computed capabilities copies the device's instancing
 * support into an atomic flag.
 */
#include "Runtime/GfxDevice/InstancingProps.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

std::atomic<bool> g_InstancingSupported{false};

namespace
{
    FastPropertyName s_DrawCallInfo, s_BaseInstanceID, s_ObjectToWorldArray, s_WorldToObjectArray, s_LODFadeArray,
        s_SpriteRendererColorArray, s_SpriteFlipArray;

    struct NameRegistration
    {
        NameRegistration()
        {
            s_DrawCallInfo.Init("MorvaDrawCallInfo");
            s_BaseInstanceID.Init("morva_BaseInstanceID");
            s_ObjectToWorldArray.Init("morva_ObjectToWorldArray");
            s_WorldToObjectArray.Init("morva_WorldToObjectArray");
            s_LODFadeArray.Init("morva_LODFadeArray");
            s_SpriteRendererColorArray.Init("morva_SpriteRendererColorArray");
            s_SpriteFlipArray.Init("morva_SpriteFlipArray");
        }
    };
    // Must stay below the names it fills: objects in one source file are constructed in the order
    // they are defined.
    NameRegistration s_NameRegistration;

    void RegisterCapsCallback(void*)
    {
        GetEngineCallbacks().graphicsCapsComputed.Register(InstancingOnGraphicsCapsChanged);
    }
    void UnregisterCapsCallback(void*)
    {
        GetEngineCallbacks().graphicsCapsComputed.Unregister(InstancingOnGraphicsCapsChanged);
    }
    // Order 0, on the callbacks GraphicsCaps::FinishSetup runs.
    InitializeAndCleanupRegistrar s_InstancingCapsRegistrar(RegisterCapsCallback, UnregisterCapsCallback, 0);

    bool ByName(const InstancedPropertyLayout::Property& a, const InstancedPropertyLayout::Property& b)
    {
        return a.nameID < b.nameID;
    }

    // Matrices are tested first, whatever their column count. Of the rest, one column is a float
    // and anything wider a vector, so a two-column value also takes 16 bytes per instance.
    int KindOfValue(const GpuProgramValueParam& param)
    {
        if (param.IsMatrix())
            return kInstancedPropertyMatrix;
        return param.columns == 1 ? kInstancedPropertyFloat : kInstancedPropertyVector;
    }

    int KindOfSheetSection(int sheetKind)
    {
        switch (sheetKind)
        {
            case kShaderPropFloat: return kInstancedPropertyFloat;
            case kShaderPropVector: return kInstancedPropertyVector;
            case kShaderPropMatrix: return kInstancedPropertyMatrix;
            default: return kInstancedPropertyNone;
        }
    }

    // Reverses KindOfSheetSection for the three real kinds. kInstancedPropertyNone would come out
    // as a matrix, so callers filter it out first.
    int SheetKindOf(int kind)
    {
        return kind == kInstancedPropertyFloat ? kShaderPropFloat
             : kind == kInstancedPropertyVector ? kShaderPropVector
                                                : kShaderPropMatrix;
    }
}

InstancingPropertyNames GetInstancingPropertyNames()
{
    return InstancingPropertyNames{s_DrawCallInfo.index,       s_BaseInstanceID.index,
                                    s_ObjectToWorldArray.index, s_WorldToObjectArray.index,
                                    s_LODFadeArray.index,       s_SpriteRendererColorArray.index,
                                    s_SpriteFlipArray.index};
}

void InstancingOnGraphicsCapsChanged()
{
    // Relaxed order is enough for the flag by itself; a thread that reads true may not conclude
    // that other capability fields are visible to it yet.
    g_InstancingSupported.store(GetGraphicsCaps().hasInstancing, std::memory_order_relaxed);
}

int GetInstancedPropertyElementSize(int kind)
{
    // Indexed by InstancedPropertyKind, so the order here must follow the enum; kinds outside 0 to
    // 3 give 0.
    static const int kSizes[] = {0, 4, 16, 64};
    return kind >= 0 && kind <= kInstancedPropertyMatrix ? kSizes[kind] : 0;
}

bool IsInstancingConstantBufferName(const char* name)
{
    // 15 is the length of "MorvaInstancing", so any suffix is accepted after it, while the
    // draw-call name must match in full. Null gives false.
    return name != nullptr &&
           (strcmp(name, "MorvaDrawCallInfo") == 0 || strncmp(name, "MorvaInstancing", 15) == 0);
}

// [SECTION] InstancedPropertyLayout
InstancedPropertyLayout::InstancedPropertyLayout()
    : m_MaxInstanceCount(0), m_HasObjectToWorld(false), m_HasWorldToObject(false), m_HasLODFade(false),
      m_HasSpriteFlip(false), m_HasSpriteRendererColor(false), m_DefaultValues(nullptr), m_Properties(kMemTempAlloc),
      m_InstancedPropertyCount(0), m_BytesPerInstance(0)
{
}

InstancedPropertyLayout::~InstancedPropertyLayout() = default;

void InstancedPropertyLayout::Reset()
{
    m_MaxInstanceCount = 0;
    m_HasObjectToWorld = m_HasWorldToObject = m_HasLODFade = m_HasSpriteFlip = m_HasSpriteRendererColor = false;
    m_DefaultValues = nullptr;
    m_Properties.clear();
    m_InstancedPropertyCount = 0;
    m_BytesPerInstance = 0;
}

void InstancedPropertyLayout::SortAndDropRepeats()
{
    // Stable: of entries with one name the first added stays (instanced ones come first).
    std::stable_sort(m_Properties.begin(), m_Properties.end(), ByName);
    size_t kept = 0;
    // Compacts in place, comparing with the last entry kept. Sorted ids 3, 5, 5 leave 3, 5 with
    // kept at 2.
    for (size_t i = 0; i < m_Properties.size(); ++i)
        if (kept == 0 || m_Properties[kept - 1].nameID != m_Properties[i].nameID)
            m_Properties[kept++] = m_Properties[i];
    m_Properties.resize_without_fill(kept);
}

void InstancedPropertyLayout::Build(const GpuProgramParameters* const programs[kInstancingStageCount])
{
    Reset();
    // The function returns by value; binding the temporary to a const reference keeps it alive
    // until Build returns.
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    for (int stage = 0; stage < kInstancingStageCount; ++stage)
    {
        const GpuProgramParameters* program = programs[stage];
        if (program == nullptr)
            continue;
        for (int b = 0; b < program->GetConstantBufferCount(); ++b)
        {
            const GpuProgramConstantBuffer& buffer = program->GetConstantBuffer(b);
            if (buffer.instancing == 0)
                continue;
            for (const GpuProgramValueParam& param : buffer.valueParams)
            {
                // Values that aren't arrays neither lower the instance limit nor enter the list.
                if (param.arraySize == 0)
                    continue;
                const uint32_t size = (uint32_t)param.arraySize;
                // The shortest array of all stages sets the limit, since each instance needs an
                // element in every one; 0 means none seen yet. Sizes 500 and 250 give 250.
                m_MaxInstanceCount = m_MaxInstanceCount == 0 ? size : std::min(m_MaxInstanceCount, size);
                const int kind = KindOfValue(param);
                // A built-in name counts as such only with the expected shape; an object-to-world
                // array of vectors, say, goes into the custom list instead.
                if (kind == kInstancedPropertyMatrix && param.nameID == names.objectToWorldArray)
                    m_HasObjectToWorld = true;
                else if (kind == kInstancedPropertyMatrix && param.nameID == names.worldToObjectArray)
                    m_HasWorldToObject = true;
                else if (kind != kInstancedPropertyMatrix && param.nameID == names.lodFadeArray)
                    m_HasLODFade = true;
                else if (kind != kInstancedPropertyMatrix && param.nameID == names.spriteFlipArray)
                    m_HasSpriteFlip = true;
                else if (kind != kInstancedPropertyMatrix && param.nameID == names.spriteRendererColorArray)
                    m_HasSpriteRendererColor = true;
                else
                    m_Properties.push_back(Property{param.nameID, kind});
            }
        }
    }
    // No per-instance array was found, so the list is still empty and stays so. IsCompatibleBlock
    // can't detect kind conflicts on such a layout, hence callers test m_MaxInstanceCount first.
    if (m_MaxInstanceCount == 0)
        return;
    // Instance-sheet arrays end at kMaxInstancesPerDraw elements.
    m_MaxInstanceCount = std::min(m_MaxInstanceCount, (uint32_t)kMaxInstancesPerDraw);

    // Must come before the totals: an array declared in both the vertex and fragment stage would
    // otherwise be counted twice.
    SortAndDropRepeats();
    m_InstancedPropertyCount = (int32_t)m_Properties.size();
    for (const Property& property : m_Properties)
        m_BytesPerInstance += GetInstancedPropertyElementSize(property.kind);
    // Same order as builtinBytes below. With a custom float, a custom vector and object-to-world,
    // the totals are 3 properties and 4 + 16 + 64 = 84 bytes.
    const bool builtins[5] = {m_HasObjectToWorld, m_HasWorldToObject, m_HasLODFade, m_HasSpriteFlip,
                              m_HasSpriteRendererColor};
    const int builtinBytes[5] = {64, 64, 4, 16, 16};
    for (int i = 0; i < 5; ++i)
    {
        if (!builtins[i])
            continue;
        m_InstancedPropertyCount += 1;
        m_BytesPerInstance += builtinBytes[i];
    }

    // Names used outside the instancing buffers are added only after the totals, as they take no
    // room in the instance sheet. They are kept so that IsCompatibleBlock can refuse blocks that
    // set them.
    for (int stage = 0; stage < kInstancingStageCount; ++stage)
    {
        const GpuProgramParameters* program = programs[stage];
        if (program == nullptr)
            continue;
        for (const GpuProgramValueParam& param : program->GetValueParams())
            m_Properties.push_back(Property{param.nameID, kInstancedPropertyNone});
        for (int b = 0; b < program->GetConstantBufferCount(); ++b)
        {
            const GpuProgramConstantBuffer& buffer = program->GetConstantBuffer(b);
            if (buffer.instancing != 0)
                continue;
            for (const GpuProgramValueParam& param : buffer.valueParams)
                m_Properties.push_back(Property{param.nameID, kInstancedPropertyNone});
        }
    }
    // Instanced entries were added first, so a name used both ways keeps its instanced kind and
    // the totals above still hold.
    SortAndDropRepeats();
}

const InstancedPropertyLayout::Property* InstancedPropertyLayout::FindProperty(int32_t nameID) const
{
    // The binary search needs the list sorted by ByName, which ignores the kind, so the 0 here has
    // no effect.
    const Property key = {nameID, 0};
    const Property* found = std::lower_bound(m_Properties.begin(), m_Properties.end(), key, ByName);
    return found != m_Properties.end() && found->nameID == nameID ? found : nullptr;
}

bool InstancedPropertyLayout::IsCompatibleBlock(const ShaderPropertySheet& block) const
{
    // Relies on the sheet keeping its properties grouped by kind with the matrices last among the
    // plain values; anything beyond them is refused.
    if (block.GetKindEnd(kShaderPropMatrix) != block.GetPropertyCount())
        return false;  // textures or buffers
    for (int kind = kShaderPropFloat; kind <= kShaderPropMatrix; ++kind)
    {
        for (int i = block.GetKindBegin(kind); i < block.GetKindEnd(kind); ++i)
        {
            if (block.GetArraySize(i) != 1)
                return false;
            const Property* property = FindProperty(block.GetNameID(i));
            // A name the programs don't use is harmless and passes. A vector set under the name of
            // an instanced float is refused.
            if (property != nullptr && property->kind != KindOfSheetSection(kind))
                return false;  // kInstancedPropertyNone included
        }
    }
    return true;
}

ShaderPropertySheet* InstancedPropertyLayout::CreateInstanceSheet(int count) const
{
    ShaderPropertySheet* sheet = MORVA_NEW(ShaderPropertySheet, kMemTempJobAlloc)(kMemTempJobAlloc);
    sheet->Reserve((size_t)m_InstancedPropertyCount);
    // Both reservations use Build's totals, which cover exactly the arrays added below. At 84
    // bytes per instance, 10 instances reserve 840 bytes. A new built-in array must be added in
    // both places.
    sheet->ReserveValueBytes((size_t)count * (size_t)m_BytesPerInstance);
    for (const Property& property : m_Properties)
        if (property.kind != kInstancedPropertyNone)
            sheet->AddProperty(property.nameID, SheetKindOf(property.kind), count);
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    if (m_HasLODFade)
        sheet->AddProperty(names.lodFadeArray, kShaderPropFloat, count);
    if (m_HasObjectToWorld)
        sheet->AddProperty(names.objectToWorldArray, kShaderPropMatrix, count);
    if (m_HasWorldToObject)
        sheet->AddProperty(names.worldToObjectArray, kShaderPropMatrix, count);
    if (m_HasSpriteFlip)
        sheet->AddProperty(names.spriteFlipArray, kShaderPropVector, count);
    if (m_HasSpriteRendererColor)
        sheet->AddProperty(names.spriteRendererColorArray, kShaderPropVector, count);
    return sheet;
}
