#pragma once
// [SECTION] The pass state: program slots and render state.
// Every pass holds one ShaderState; its six slots (1 vertex, 2 fragment) each keep one
// reference to a Program. A slot that cannot hold a usable program marks the state
// unsupported; the sets the device refused are gathered in the state's own list, so that
// every slot drops the same variants and the slots stay consistent.
//
// The render state (blend, depth, raster, stencil) is held as FloatValues: a constant or
// a float property's name, so a material can drive its blend mode or stencil test. The
// device's state objects are cached per state key (the hash of the referenced property
// values); a state reading a property the shader does not declare is property-dependent
// and builds its device states at every application (PictrixPass.h).
//
//   Pictrix::ShaderState state;
//   Pictrix::SetStateProgram(state, 1, vertexProgram);    // the loader, per slot
//   Pictrix::SetStateProgram(state, 2, fragmentProgram);
//   Pictrix::RemoveUnsupportedSubPrograms(state);          // once the pass is set
//   Pictrix::SubProgram* chosen[Pictrix::kProgramSlotCount];
//   Pictrix::ChooseSubPrograms(state, shaderID, chosen, context, errorPass);  // each draw

#include <stdint.h>

#include "Runtime/Core/Threads/ReadWriteSpinLock.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"

struct ShaderPassContext;
class ShaderPropertySheet;
typedef int32_t InstanceID;

namespace Pictrix
{
    class Program;
    class SubProgram;

    // Selection rounds before a pass gives up and draws with the error shader.
    enum { kMaxChooseAttempts = 10 };

    enum { kProgramSlotCount = 6 };
    // The slots of a pass's programs that every pass may fill.
    enum { kVertexSlot = 1, kFragmentSlot = 2 };

    // [SECTION] Render-state values
    // A constant (name -1) or the float property name whose value is read at use.
    struct FloatValue
    {
        float constant = 0.0f;
        int32_t name = -1;
    };

    struct BlendTargetValues
    {
        FloatValue sourceFactor, destinationFactor, sourceAlphaFactor, destinationAlphaFactor;
        FloatValue colorOperation, alphaOperation, writeMask;
    };

    struct StencilFaceValues
    {
        FloatValue comparison{8.0f, -1}, passOperation, failOperation, depthFailOperation;
    };

    enum StencilFace { kStencilBothFaces = 0, kStencilFront = 1, kStencilBack = 2, kStencilFaceCount = 3 };

    struct RenderStateValues
    {
        FloatValue stencilReference;
        BlendTargetValues blendTargets[kGfxMaxRenderTargets];
        FloatValue alphaToMask;
        bool separateTargetBlend = false;
        FloatValue depthWrite, depthTest;
        FloatValue culling, offsetUnits, offsetFactor;
        FloatValue stencilReadMask{255.0f, -1}, stencilWriteMask{255.0f, -1};
        StencilFaceValues stencilFaces[kStencilFaceCount];
    };

    // The device's shared state objects for one state key.
    struct StateCacheEntry
    {
        int32_t key;
        DeviceBlendState* blend;
        DeviceDepthState* depth;
        DeviceRasterState* raster;
        DeviceStencilState* stencil;
    };

    // The descriptions the device objects are made from.
    struct DeviceStateDescriptions
    {
        GfxBlendState blend;
        GfxDepthState depth;
        GfxRasterState raster;
        GfxStencilState stencil;
    };

    // Float to int by truncation, saturating at the int range, NaN as 0.
    int32_t TruncateStateValue(float value);
    // The constant, or the named property's value from the sheets (0 when absent).
    float EvaluateFloatValue(const FloatValue& value, const ShaderPropertySheet* first, const ShaderPropertySheet* second);

    class ShaderState
    {
    public:
        ShaderState();
        // Gives back the reference of every slot.
        ~ShaderState();
        ShaderState(const ShaderState&) = delete;
        ShaderState& operator=(const ShaderState&) = delete;

        Program* GetProgram(int slot) const { return m_Programs[slot]; }
        bool IsUnsupported() const { return m_Unsupported; }
        void SetUnsupported() { m_Unsupported = true; }

        bool IsUnsupportedSet(const ShaderKeywordSet& set);
        int GetUnsupportedSetCount();
        // Merges the unsupported sets of every slot's program into the state's list
        // (the state's lock exclusively, then each program's shared).
        void MergeProgramUnsupportedSets();
        // Some slot's program still holds a variant whose set is in the state's list.
        bool HoldsRefusedVariant();

        // Render state: filled by the loader, read by pass application.
        RenderStateValues& GetRenderState() { return m_RenderState; }
        const RenderStateValues& GetRenderState() const { return m_RenderState; }
        const dynamic_array<StateCacheEntry>& GetStateCache() const { return m_StateCache; }
        const dynamic_array<int32_t>& GetReferencedProperties() const { return m_ReferencedProperties; }
        bool IsPropertyDependent() const { return m_PropertyDependent; }
        int GetPassType() const { return m_PassType; }
        void SetPassType(int type) { m_PassType = type; }

    private:
        friend void SetStateProgram(ShaderState& state, int slot, Program* program);
        friend void RemoveUnsupportedSubPrograms(ShaderState& state);
        friend void ChooseSubPrograms(ShaderState&, InstanceID, SubProgram**, const ShaderPassContext&, ShaderState*);
        friend int EnsureStateCacheEntry(ShaderState&, int32_t, const ShaderPropertySheet*, const ShaderPropertySheet*);
        friend void CollectStatePropertyReferences(ShaderState&, const ShaderPropertySheet*, dynamic_array<int32_t>&);

        dynamic_array<StateCacheEntry> m_StateCache;
        RenderStateValues m_RenderState;
        Program* m_Programs[kProgramSlotCount];
        bool m_Unsupported;
        dynamic_array<int32_t> m_ReferencedProperties;
        bool m_PropertyDependent;
        int32_t m_PassType;
        dynamic_array<ShaderKeywordSet> m_UnsupportedSets;
        ReadWriteSpinLock m_UnsupportedLock;
    };

    // A null program does nothing. A program that was never filled or has no variant left
    // marks the state unsupported and is not stored. Otherwise its unsupported sets join the
    // state's list and the slot takes a reference (replacing any program it held).
    void SetStateProgram(ShaderState& state, int slot, Program* program);

    // When some slot's program still holds a variant whose set is in the state's list,
    // every program removes those variants; a program left empty marks the state unsupported.
    void RemoveUnsupportedSubPrograms(ShaderState& state);

    // Fills out with the variant of every slot for the context's keywords (none for an empty
    // slot). A refused variant is recorded in every slot's program and the choice starts
    // over; the refused variants are removed between rounds unless rendering jobs run.
    // After ten rounds with refusals, or when the state is left unsupported, the slots take
    // the first variants of errorPass (the error shader's pass; null gives none) and shader
    // is queued: for a recheck when refused variants remain to be pruned, else for a reset.
    void ChooseSubPrograms(ShaderState& state, InstanceID shader, SubProgram* out[kProgramSlotCount],
                           const ShaderPassContext& context, ShaderState* errorPass);

    // [SECTION] Render state
    // The descriptions from the values, read through the two sheets: blend factors clamped
    // to 0-10, operations to 0-35, write masks to 0-15 (all eight targets with separate
    // target blending, else target 0); depth test 0-8; culling 0-2; the stencil faces by the
    // culling when the both-faces block is not at default, enabled when a used block is not.
    void BuildStateDescriptions(const ShaderState& state, const ShaderPropertySheet* first,
                                const ShaderPropertySheet* second, DeviceStateDescriptions& out);
    // The current device's four state objects for those descriptions (nulls without a device).
    StateCacheEntry BuildDeviceStates(const ShaderState& state, const ShaderPropertySheet* first,
                                      const ShaderPropertySheet* second);
    // Appends an entry for key unless one exists: 1 when appended, else 0.
    int EnsureStateCacheEntry(ShaderState& state, int32_t key, const ShaderPropertySheet* first,
                              const ShaderPropertySheet* second);
    // The entry whose key equals key, else the first; null when the cache is empty.
    const StateCacheEntry* FindStateCacheEntry(const ShaderState& state, int32_t key);
    // Lists the user properties the render state reads (the stencil reference aside) in the
    // state, marks it property-dependent when defaults lacks one, and adds them to
    // shaderList, each once.
    void CollectStatePropertyReferences(ShaderState& state, const ShaderPropertySheet* defaults,
                                        dynamic_array<int32_t>& shaderList);
    // 0 for an empty list; else XXH32 of the listed properties' float bits in list order.
    int32_t ComputeStateKey(const dynamic_array<int32_t>& properties, const ShaderPropertySheet* first,
                            const ShaderPropertySheet* second);
    // Whether the graphics capabilities can draw the state's first cache entry.
    bool IsStateSupported(const ShaderState& state);
    // XXH32 of the six program slots, the keyword set and the parameter values the variants
    // chosen for keywords read from the two sheets (what a material keeps to see a change).
    uint32_t ComputeProgramValuesHash(ShaderState& state, const ShaderKeywordSet& keywords,
                                      const ShaderPropertySheet* first, const ShaderPropertySheet* second);
}
