#pragma once
// [SECTION] Instancing: the per-instance property layout of a pass, and whether the
// device can instance at all.
// A pass's GPU programs declare per-instance arrays in their instancing constant buffers
// ("MorvaDrawCallInfo", or a name beginning "MorvaInstancing"). InstancedPropertyLayout
// collects them once per set of programs: the built-in arrays, the custom ones sorted by
// name with their kinds, and the most instances one draw may carry. Per batch it makes an
// instance sheet sized exactly for its arrays; the drawing code (Drawing/) fills it.
//
//   InstancedPropertyLayout layout;
//   layout.Build(programParameters);            // six stages, null where absent
//   layout.m_DefaultValues = &materialSheet;    // after building
//   if (layout.m_MaxInstanceCount != 0 && layout.IsCompatibleBlock(*rendererBlock)) ...

#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Utilities/DynamicArray.h"

class GpuProgramParameters;
class ShaderPropertySheet;
struct RenderNodeRef;     // a render node and sub-mesh to draw
struct RenderNode;        // the render loop's record of a renderer

enum InstancedPropertyKind : int32_t
{
    kInstancedPropertyNone = 0,  // used by the programs, but not per instance
    kInstancedPropertyFloat = 1,
    kInstancedPropertyVector = 2,
    kInstancedPropertyMatrix = 3,
};

enum
{
    kInstancingStageCount = 6,
    // Instance-sheet arrays hold at most this many elements.
    kMaxInstancesPerDraw = 1023,
};

// Bytes per element of a kind (4, 16, 64); 0 for none.
int GetInstancedPropertyElementSize(int kind);

// "MorvaDrawCallInfo", or a name that begins with "MorvaInstancing".
bool IsInstancingConstantBufferName(const char* name);

class InstancedPropertyLayout
{
public:
    struct Property
    {
        int32_t nameID;
        int32_t kind;  // InstancedPropertyKind
    };

    InstancedPropertyLayout();
    ~InstancedPropertyLayout();
    InstancedPropertyLayout(const InstancedPropertyLayout&) = delete;
    InstancedPropertyLayout& operator=(const InstancedPropertyLayout&) = delete;

    // Rebuilds everything from the six stages' parameters (null entries skipped); clears
    // m_DefaultValues.
    void Build(const GpuProgramParameters* const programs[kInstancingStageCount]);
    void Reset();
    // Whether a renderer's own property block can be drawn instanced with this layout: only
    // float, vector and matrix values, no arrays, none under a name the programs use in
    // another kind or not per instance.
    bool IsCompatibleBlock(const ShaderPropertySheet& block) const;
    // A new shared sheet (label "TempJobAlloc", one reference) with every per-instance array
    // sized for count instances, values unwritten: the custom arrays in list order, then the
    // LOD fade, object-to-world, world-to-object, sprite flip and sprite colour arrays.
    ShaderPropertySheet* CreateInstanceSheet(int count) const;
    // Writes count consecutive elements of every array from element first on, one per
    // item; every item shares the first item's block layout. Defined with the drawing code.
    void FillInstanceSheet(ShaderPropertySheet& sheet, int first, const RenderNodeRef* items, int count,
                           const RenderNode* nodes) const;

    // The entry of a name, or null.
    const Property* FindProperty(int32_t nameID) const;

    uint32_t m_MaxInstanceCount;  // 0: the pass cannot be drawn instanced
    bool m_HasObjectToWorld;
    bool m_HasWorldToObject;
    bool m_HasLODFade;
    bool m_HasSpriteFlip;
    bool m_HasSpriteRendererColor;
    const ShaderPropertySheet* m_DefaultValues;  // not owned
    dynamic_array<Property> m_Properties;        // sorted by name id, each name once
    int32_t m_InstancedPropertyCount;
    int32_t m_BytesPerInstance;

private:
    void SortAndDropRepeats();
};

// The built-in names' ids (valid once the property names are up).
struct InstancingPropertyNames
{
    int32_t drawCallInfo;
    int32_t baseInstanceID;
    int32_t objectToWorldArray;
    int32_t worldToObjectArray;
    int32_t lodFadeArray;
    int32_t spriteRendererColorArray;
    int32_t spriteFlipArray;
};
InstancingPropertyNames GetInstancingPropertyNames();

// A copy of GraphicsCaps::hasInstancing, refreshed whenever the capabilities are computed;
// render loops read it. False until the first computation.
extern std::atomic<bool> g_InstancingSupported;
// Copies hasInstancing into the flag (registered on the capability callbacks at start-up).
void InstancingOnGraphicsCapsChanged();
