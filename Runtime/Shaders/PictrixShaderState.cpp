/*
 * Keeps a pass's programs and render state usable on the current device, and turns both into what
 * a draw needs. SetStateProgram fills the slots and gathers the keyword sets the device refused;
 * at draw time ChooseSubPrograms picks one variant per slot, spreads each new refusal to the other
 * slots and falls back to the error pass when no consistent choice remains. Render-state values go
 * from constants or material properties through BuildStateDescriptions to device objects, cached
 * under the key from ComputeStateKey. The refused list is shared between threads under
 * m_UnsupportedLock; the state cache and the referenced-property list have no lock here.
 * IsStateSupported looks at the first cache entry, so an entry has to be ensured before its blend
 * test means anything.
 */
#include "Runtime/Shaders/PictrixShaderState.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
    // A GLSL fragment variant links with its vertex stage: without one it cannot draw.
    bool ChoiceStands(Pictrix::SubProgram* const out[Pictrix::kProgramSlotCount])
    {
        // An empty pair passes as well: with neither a vertex nor a fragment variant there is no
        // broken link to report.
        if (out[Pictrix::kVertexSlot] != nullptr || out[Pictrix::kFragmentSlot] == nullptr)
            return true;
        // A fragment variant without a GPU program yet is accepted, since its stage cannot be
        // read; it fails only when the program exists and is of the all-linked stage.
        const GpuProgram* program = out[Pictrix::kFragmentSlot]->GetGpuProgram();
        return program == nullptr || program->m_Stage != kShaderStageAllLinked;
    }
}

namespace Pictrix
{
    ShaderState::ShaderState()
        : m_StateCache(kMemShader)
        , m_Unsupported(false)
        , m_ReferencedProperties(kMemShader)
        , m_PropertyDependent(false)
        , m_PassType(0)
        , m_UnsupportedSets(kMemShader)
    {
        // The array is not in the initialiser list, so it holds garbage until this loop. The
        // destructor and SetStateProgram both test slots against null and would otherwise release
        // a wild pointer.
        for (Program*& program : m_Programs)
            program = nullptr;
    }

    // Only the program references are given back. The objects in m_StateCache are shared ones
    // belonging to the device, so they are left alone.
    ShaderState::~ShaderState()
    {
        for (Program* program : m_Programs)
            if (program != nullptr)
                program->Release();
    }

    bool ShaderState::IsUnsupportedSet(const ShaderKeywordSet& set)
    {
        // Shared access is enough for the linear scan; writers append to the list under the
        // exclusive lock, which could move its elements in the middle of a scan.
        ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
        for (const ShaderKeywordSet& s : m_UnsupportedSets)
            if (s == set)
                return true;
        return false;
    }

    int ShaderState::GetUnsupportedSetCount()
    {
        ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
        return (int)m_UnsupportedSets.size();
    }

    void ShaderState::MergeProgramUnsupportedSets()
    {
        // Exclusive because the programs append to the state's list. The lock order is state
        // first, then program; taking them the other way round elsewhere could deadlock.
        ReadWriteSpinLock::AutoWriteLock lock(m_UnsupportedLock);
        for (Program* program : m_Programs)
            if (program != nullptr)
                program->MergeUnsupportedSetsInto(m_UnsupportedSets);
    }

    void SetStateProgram(ShaderState& state, int slot, Program* program)
    {
        if (program == nullptr)
            return;
        // Returns before the slot is touched, so a program already held there stays. The
        // unsupported mark is lasting: no member function clears it, and IsStateSupported then
        // answers false whatever the render state is.
        if (!program->IsFilled() || program->GetSubProgramCount() == 0)
        {
            state.m_Unsupported = true;
            return;
        }
        {
            // The block ends the lock before the reference counting below, so a last Release never
            // runs under the state's lock.
            ReadWriteSpinLock::AutoWriteLock lock(state.m_UnsupportedLock);
            program->MergeUnsupportedSetsInto(state.m_UnsupportedSets);
        }
        // Retain comes before Release so that storing the program a slot already holds cannot drop
        // its count to zero in between.
        program->Retain();
        if (state.m_Programs[slot] != nullptr)
            state.m_Programs[slot]->Release();
        state.m_Programs[slot] = program;
    }

    // Takes the state's lock itself, so it must be called without holding it. It compares against
    // the state's merged list, which is why ChooseSubPrograms merges first: a refusal known only
    // to a program would not be seen.
    bool ShaderState::HoldsRefusedVariant()
    {
        ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
        for (Program* program : m_Programs)
            if (program != nullptr && program->HoldsAnyKeywordSet(m_UnsupportedSets))
                return true;
        return false;
    }

    void RemoveUnsupportedSubPrograms(ShaderState& state)
    {
        if (!state.HoldsRefusedVariant())
            return;
        // A copy, so no program is changed while the state's lock is held.
        dynamic_array<ShaderKeywordSet> refused(kMemShader);
        {
            ReadWriteSpinLock::AutoReadLock lock(state.m_UnsupportedLock);
            refused = state.m_UnsupportedSets;
        }
        for (Program* program : state.m_Programs)
        {
            if (program == nullptr)
                continue;
            // Each program gets the same list, so a variant refused for the fragment stage also
            // leaves the vertex stage. A program emptied by this stays in its slot with its
            // reference; only the state is marked.
            program->RemoveRefused(refused);
            if (!program->IsFilled() || program->GetSubProgramCount() == 0)
                state.m_Unsupported = true;
        }
    }

    namespace
    {
        // Overwrites all six slots, so nothing of a half-finished choice survives. The error pass
        // is not matched by keywords: each slot takes variant 0, and its GPU program is created
        // here because it did not go through FindSubProgram.
        void UseErrorPass(ShaderState* errorPass, InstanceID shader, bool pruneLater, SubProgram* out[kProgramSlotCount])
        {
            for (int slot = 0; slot < kProgramSlotCount; ++slot)
            {
                Program* program = errorPass != nullptr ? errorPass->GetProgram(slot) : nullptr;
                out[slot] = nullptr;
                if (program == nullptr || program->GetSubProgramCount() == 0)
                    continue;
                out[slot] = program->GetSubProgram(0);
                out[slot]->CreateGpuProgram();
            }
            // A recheck is asked for when refusals were met, a reset when the choice failed
            // without any.
            if (pruneLater)
                QueueShaderForRecheck(shader);
            else
                QueueShaderForReset(shader);
        }
    }

    void ChooseSubPrograms(ShaderState& state, InstanceID shader, SubProgram* out[kProgramSlotCount],
                           const ShaderPassContext& context, ShaderState* errorPass)
    {
        const ShaderKeywordSet& requested = context.keywords;
        // These live across rounds on purpose. The limit of ten counts refusals over the whole
        // call, and once refusedAny is set later rounds leave through the second exit, even when
        // they meet no new refusal.
        int attempts = 0;
        bool refusedAny = false;
        bool gaveUp = false;
        for (;;)
        {
            for (int slot = 0; slot < kProgramSlotCount; ++slot)
            {
                Program* program = state.m_Programs[slot];
                if (program == nullptr)
                {
                    out[slot] = nullptr;
                    continue;
                }
                ShaderKeywordSet variant;
                int status = 0;
                out[slot] = program->FindSubProgram(requested, variant, status);
                if (status != kSubProgramRefused)
                    continue;
                // One refusal invalidates the choice for every slot, including those already
                // filled, because stages must come from matching variants. Both the requested set
                // and the set reported by the lookup are recorded, as they can differ when the
                // match is not exact.
                for (int other = 0; other < kProgramSlotCount; ++other)
                {
                    if (state.m_Programs[other] == nullptr)
                        continue;
                    state.m_Programs[other]->AddUnsupportedSet(requested);
                    state.m_Programs[other]->AddUnsupportedSet(variant);
                    out[other] = nullptr;
                }
                ++attempts;
                refusedAny = true;
                // The loop's increment turns -1 into 0. On the tenth refusal the scan goes on with
                // the next slot instead, leaving earlier slots null; gaveUp makes sure that
                // partial result is replaced by the error pass.
                if (attempts < kMaxChooseAttempts)
                    slot = -1;  // start again at slot 0
                else
                    gaveUp = true;
            }

            if (!refusedAny)
            {
                if (gaveUp || !ChoiceStands(out))
                    UseErrorPass(errorPass, shader, false, out);
                return;
            }

            // The refusals so far sit in the programs' own lists; merging them is what lets the
            // next line see whether a refused variant is still held.
            state.MergeProgramUnsupportedSets();
            const bool pending = state.HoldsRefusedVariant();
            // Two cases end here: nothing is left to remove, so the current choice can be used, or
            // rendering jobs may be using the programs, so removal has to wait for the queued
            // recheck.
            if (!pending || context.jobifiedRendering)
            {
                if (pending)
                    WarningString("ShaderProgram is unsupported, but because jobified rendering is enabled the ShaderProgram can not be removed.");
                if (gaveUp || state.m_Unsupported || !ChoiceStands(out))
                    UseErrorPass(errorPass, shader, true, out);
                return;
            }
            // The choice in out may point at variants this removes, so it is not used: either the
            // loop chooses again from what is left, or the error pass overwrites it.
            RemoveUnsupportedSubPrograms(state);
            // A program emptied by the removal ends the attempt: the next round may find variants
            // in other slots, but gaveUp still sends it to the error pass.
            gaveUp = gaveUp || state.m_Unsupported;
            if (attempts >= kMaxChooseAttempts)
            {
                UseErrorPass(errorPass, shader, true, out);
                return;
            }
        }
    }

    // [SECTION] Render state
    int32_t TruncateStateValue(float value)
    {
        // NaN has to go first, since both comparisons below are false for it and the cast would be
        // undefined.
        if (isnan(value))
            return 0;
        // INT32_MAX has no exact float, so the test uses 2147483648, the first value that does not
        // fit. Inside the range the cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
        if (value >= 2147483648.0f)
            return INT32_MAX;
        if (value <= -2147483648.0f)
            return INT32_MIN;
        return (int32_t)value;
    }

    float EvaluateFloatValue(const FloatValue& value, const ShaderPropertySheet* first, const ShaderPropertySheet* second)
    {
        if (value.name == -1)
            return value.constant;
        return *static_cast<const float*>(GetFloatValue(first, second, value.name).data);
    }

    namespace
    {
        struct StateReader
        {
            const ShaderPropertySheet* first;
            const ShaderPropertySheet* second;

            int32_t Int(const FloatValue& value) const { return TruncateStateValue(EvaluateFloatValue(value, first, second)); }
            uint8_t Clamped(const FloatValue& value, int high) const
            {
                // Truncates before clamping, so with a high of 10 a value of 10.7 gives 10, 12
                // gives 10 and -3 gives 0. The result fits a byte as long as high is at most 255.
                const int32_t v = Int(value);
                return (uint8_t)(v < 0 ? 0 : v > high ? high : v);
            }
        };

        bool IsDefaultFace(const StencilFaceValues& face)
        {
            // A field bound to a property counts as not default even when the property currently
            // reads 8 or 0, so such a face switches the stencil on whatever the material holds.
            return face.comparison.name == -1 && face.comparison.constant == 8.0f && face.passOperation.name == -1 &&
                   face.passOperation.constant == 0.0f && face.failOperation.name == -1 &&
                   face.failOperation.constant == 0.0f && face.depthFailOperation.name == -1 &&
                   face.depthFailOperation.constant == 0.0f;
        }

        // Writes one face's four codes when its block is not at default; true then.
        bool FillFace(const StateReader& reader, const StencilFaceValues& face, uint8_t* codes)
        {
            if (IsDefaultFace(face))
                return false;
            // Writes four bytes in a row from the given address, so the comparison, pass, fail and
            // depth-fail codes of a face must lie next to each other in this order in
            // GfxStencilState.
            codes[0] = reader.Clamped(face.comparison, 8);
            codes[1] = reader.Clamped(face.passOperation, 7);
            codes[2] = reader.Clamped(face.failOperation, 7);
            codes[3] = reader.Clamped(face.depthFailOperation, 7);
            return true;
        }

        // Without separate blending only target 0 counts. Building, reference listing and the
        // support test all use this count, so a property named only in an ignored target neither
        // enters the key nor fails the pass.
        int UsedTargetCount(const RenderStateValues& values) { return values.separateTargetBlend ? kGfxMaxRenderTargets : 1; }

        // Every value the device states read, in the order the references are listed.
        template<class Visit>
        void VisitStateValues(const RenderStateValues& values, Visit visit)
        {
            // This order becomes the order of the property list, and ComputeStateKey hashes in
            // list order, so reordering the visits changes the keys. The stencil reference is left
            // out because no device state description contains it. A value added to
            // BuildStateDescriptions must be added here too, or changing its property would keep
            // finding the old cache entry.
            for (int t = 0; t < UsedTargetCount(values); ++t)
            {
                const BlendTargetValues& target = values.blendTargets[t];
                visit(target.sourceFactor);
                visit(target.destinationFactor);
                visit(target.sourceAlphaFactor);
                visit(target.destinationAlphaFactor);
                visit(target.writeMask);
                visit(target.colorOperation);
                visit(target.alphaOperation);
            }
            visit(values.alphaToMask);
            visit(values.depthWrite);
            visit(values.depthTest);
            visit(values.culling);
            visit(values.offsetUnits);
            visit(values.offsetFactor);
            visit(values.stencilReadMask);
            visit(values.stencilWriteMask);
            for (const StencilFaceValues& face : values.stencilFaces)
            {
                visit(face.comparison);
                visit(face.passOperation);
                visit(face.failOperation);
                visit(face.depthFailOperation);
            }
        }

        void AddOnce(dynamic_array<int32_t>& list, int32_t name)
        {
            for (int32_t n : list)
                if (n == name)
                    return;
            list.PushBack(name);
        }
    }

    void BuildStateDescriptions(const ShaderState& state, const ShaderPropertySheet* first,
                                const ShaderPropertySheet* second, DeviceStateDescriptions& out)
    {
        const RenderStateValues& values = state.GetRenderState();
        const StateReader reader{first, second};
        // Fields not written below rely on this zero, such as the destination factors and
        // operations of unused targets and the operations of a default stencil face.
        memset(&out, 0, sizeof(out));

        // Sets all targets first, so those past the used count end with write mask 15 and source
        // factors 1 rather than a mask of 0, which would write nothing.
        for (GfxBlendTarget& target : out.blend.targets)
        {
            target.writeMask = 15;
            target.srcColor = 1;
            target.srcAlpha = 1;
        }
        for (int t = 0; t < UsedTargetCount(values); ++t)
        {
            const BlendTargetValues& in = values.blendTargets[t];
            GfxBlendTarget& target = out.blend.targets[t];
            target.srcColor = reader.Clamped(in.sourceFactor, 10);
            target.dstColor = reader.Clamped(in.destinationFactor, 10);
            target.srcAlpha = reader.Clamped(in.sourceAlphaFactor, 10);
            target.dstAlpha = reader.Clamped(in.destinationAlphaFactor, 10);
            target.colorOp = reader.Clamped(in.colorOperation, 35);
            target.alphaOp = reader.Clamped(in.alphaOperation, 35);
            target.writeMask = reader.Clamped(in.writeMask, 15);
        }
        // Bit 0 is separate blending and bit 1 alpha-to-mask, so both together give 3.
        // Alpha-to-mask and depth write are tested as floats, without truncation: 0.5 turns them
        // on.
        out.blend.flags = (values.separateTargetBlend ? 1u : 0u) |
                          (EvaluateFloatValue(values.alphaToMask, first, second) != 0.0f ? 2u : 0u);

        out.depth.write = EvaluateFloatValue(values.depthWrite, first, second) != 0.0f ? 1 : 0;
        out.depth.func = reader.Clamped(values.depthTest, 8);

        const int culling = reader.Clamped(values.culling, 2);
        out.raster.cullMode = culling;
        // The units are truncated to an integer while the slope factor keeps its fraction: 1.5 in
        // both gives a bias of 1 and a slope of 1.5.
        out.raster.depthBias = reader.Int(values.offsetUnits);
        out.raster.slopeScaledDepthBias = EvaluateFloatValue(values.offsetFactor, first, second);

        GfxStencilState& stencil = out.stencil;
        // The masks wrap to their low eight bits instead of being clamped: 256 gives 0, 300 gives
        // 44 and -1 gives 255.
        stencil.readMask = (uint8_t)reader.Int(values.stencilReadMask);
        stencil.writeMask = (uint8_t)reader.Int(values.stencilWriteMask);
        stencil.frontFunc = stencil.backFunc = 8;
        const StencilFaceValues* front = &values.stencilFaces[kStencilFront];
        const StencilFaceValues* back = &values.stencilFaces[kStencilBack];
        const StencilFaceValues* both = &values.stencilFaces[kStencilBothFaces];
        // The both-faces block replaces the block of a face only where culling allows: both faces
        // at 0, the back at 1, the front at 2. With culling 2 and a both-faces comparison of 3,
        // the front gets 3 and the back still follows its own block.
        if (!IsDefaultFace(*both))
        {
            if (culling == 0)
                front = back = both;
            else if (culling == 1)
                back = both;
            else
                front = both;
        }
        // Both calls must run, so their results are stored before being combined; a short-circuit
        // would skip the back face whenever the front is used. A default face keeps comparison 8
        // and zero operations.
        const bool frontUsed = FillFace(reader, *front, &stencil.frontFunc);
        const bool backUsed = FillFace(reader, *back, &stencil.backFunc);
        stencil.enabled = frontUsed || backUsed ? 1 : 0;
    }

    StateCacheEntry BuildDeviceStates(const ShaderState& state, const ShaderPropertySheet* first,
                                      const ShaderPropertySheet* second)
    {
        // Without a device the four objects stay null, which readers of the cache have to expect.
        // The key is 0 here and is set by EnsureStateCacheEntry.
        StateCacheEntry entry = {0, nullptr, nullptr, nullptr, nullptr};
        GfxDevice* device = GetUncheckedGraphicsDevice();
        if (device == nullptr)
            return entry;
        DeviceStateDescriptions descriptions;
        BuildStateDescriptions(state, first, second, descriptions);
        entry.blend = device->CreateBlendState(descriptions.blend);
        entry.depth = device->CreateDepthState(descriptions.depth);
        entry.raster = device->CreateRasterState(descriptions.raster);
        entry.stencil = device->CreateStencilState(descriptions.stencil);
        return entry;
    }

    int EnsureStateCacheEntry(ShaderState& state, int32_t key, const ShaderPropertySheet* first,
                              const ShaderPropertySheet* second)
    {
        // Looks for the key before building, so device objects are requested once per key. An
        // entry is never refreshed: the key must therefore cover every property value the state
        // reads.
        for (const StateCacheEntry& entry : state.m_StateCache)
            if (entry.key == key)
                return 0;
        StateCacheEntry entry = BuildDeviceStates(state, first, second);
        entry.key = key;
        state.m_StateCache.PushBack(entry);
        return 1;
    }

    const StateCacheEntry* FindStateCacheEntry(const ShaderState& state, int32_t key)
    {
        const dynamic_array<StateCacheEntry>& cache = state.GetStateCache();
        for (const StateCacheEntry& entry : cache)
            if (entry.key == key)
                return &entry;
        // A key that was never ensured draws with the first entry's values. The returned pointer
        // refers into the array, so it must not be kept across EnsureStateCacheEntry, whose append
        // can move the entries.
        return cache.empty() ? nullptr : &cache[0];
    }

    void CollectStatePropertyReferences(ShaderState& state, const ShaderPropertySheet* defaults,
                                        dynamic_array<int32_t>& shaderList)
    {
        // The state's own results are rebuilt at each call, so it can be repeated. The shader's
        // list is only added to, since it gathers the references of several passes.
        state.m_ReferencedProperties.clear();
        state.m_PropertyDependent = false;
        VisitStateValues(state.m_RenderState, [&](const FloatValue& value) {
            const FastPropertyName name(value.name);
            if (!name.IsValid() || name.IsBuiltin())
                return;
            AddOnce(state.m_ReferencedProperties, value.name);
            // One undeclared property is enough to mark the whole state, and with null defaults
            // every listed property does so.
            if (defaults == nullptr || !defaults->HasProperty(value.name))
                state.m_PropertyDependent = true;
        });
        for (int32_t name : state.m_ReferencedProperties)
            AddOnce(shaderList, name);
    }

    int32_t ComputeStateKey(const dynamic_array<int32_t>& properties, const ShaderPropertySheet* first,
                            const ShaderPropertySheet* second)
    {
        // A state made of constants needs no hash: its values cannot change, so one entry under
        // key 0 serves it.
        if (properties.empty())
            return 0;
        enum { kStackValues = 2000 / sizeof(float) };
        float stackValues[kStackValues];
        dynamic_array<float> heapValues(kMemTempAlloc);
        float* values = stackValues;
        // With four-byte floats the stack holds 500 values; a list of 501 moves to temporary heap
        // memory. The resize may skip filling because the loop writes every element.
        if (properties.size() > kStackValues)
        {
            heapValues.resize_without_fill(properties.size());
            values = heapValues.data();
        }
        for (size_t i = 0; i < properties.size(); ++i)
            values[i] = *static_cast<const float*>(GetFloatValue(first, second, properties[i]).data);
        // Hashes raw float bits, not the codes made from them: 1.0 and 1.5 both truncate to 1 yet
        // give different keys, which costs an extra cache entry but never a wrong state.
        return (int32_t)ComputeXXHash32(values, properties.size() * sizeof(float));
    }

    namespace
    {
        bool InRange(int value, int low, int high) { return value >= low && value <= high; }

        bool IsTargetSupported(const GfxBlendTarget& target, const GraphicsCaps& caps)
        {
            // Without separate alpha blending the alpha half has to repeat the colour half
            // exactly: source factors 5 and 1 are refused, 5 and 5 pass.
            if (!caps.hasSeparateAlphaBlend &&
                (target.srcAlpha != target.srcColor || target.dstAlpha != target.dstColor || target.alphaOp != target.colorOp))
                return false;
            const int color = target.colorOp, alpha = target.alphaOp;
            if ((InRange(color, 1, 2) || InRange(alpha, 1, 2)) && !caps.hasBlendSubtract)
                return false;
            if ((InRange(color, 3, 4) || InRange(alpha, 3, 4)) && !caps.hasBlendMinMax)
                return false;
            if (InRange(color, 5, 20) && !caps.hasBlendLogicOps)
                return false;
            // Operations 21 to 35 must be the same for colour and alpha even on capable hardware:
            // 21 with 21 passes, 21 with 0 does not. The next test catches the reverse, such as 0
            // with 21.
            if (InRange(color, 21, 35) && (!caps.hasExtendedBlendEquations || alpha != color))
                return false;
            if (InRange(alpha, 21, 35) && alpha != color)
                return false;
            return true;
        }
    }

    bool IsStateSupported(const ShaderState& state)
    {
        if (state.IsUnsupported())
            return false;
        const GraphicsCaps& caps = GetGraphicsCaps();
        const RenderStateValues& values = state.GetRenderState();
        // Refused as soon as separate blending is asked for, even if all targets hold equal
        // values.
        if (values.separateTargetBlend && !caps.hasPerRenderTargetBlend)
            return false;
        const dynamic_array<StateCacheEntry>& cache = state.GetStateCache();
        // With no entry, or one built without a device, there is no blend description to test and
        // the state counts as supported. Only the first entry is examined; blend values stored
        // under other keys are not.
        if (cache.empty() || cache[0].blend == nullptr)
            return true;
        const GfxBlendState& blend = cache[0].blend->sourceState;
        for (int t = 0; t < UsedTargetCount(values); ++t)
            if (!IsTargetSupported(blend.targets[t], caps))
                return false;
        return true;
    }

    uint32_t ComputeProgramValuesHash(ShaderState& state, const ShaderKeywordSet& keywords,
                                      const ShaderPropertySheet* first, const ShaderPropertySheet* second)
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        buffer.reserve(40);
        Program* programs[kProgramSlotCount];
        for (int slot = 0; slot < kProgramSlotCount; ++slot)
            programs[slot] = state.GetProgram(slot);
        // The programs enter by address, so the hash can be compared only within one run of the
        // process. The bytes are all overwritten by the two copies, which is why the resize need
        // not fill them.
        buffer.resize_without_fill(sizeof(programs) + sizeof(ShaderKeywordSet));
        memcpy(buffer.data(), programs, sizeof(programs));
        memcpy(buffer.data() + sizeof(programs), &keywords, sizeof(ShaderKeywordSet));
        const SheetPairPropertySource source(first, second);
        for (Program* program : programs)
        {
            if (program == nullptr)
                continue;
            ShaderKeywordSet refused;
            int status = 0;
            // Looks variants up as a draw would but does not act on the status: a refusal is not
            // recorded in the state here, and a slot without a variant adds no values to the hash.
            SubProgram* variant = program->FindSubProgram(keywords, refused, status);
            if (variant == nullptr)
                continue;
            bool usesPatches = false;
            WriteParameterValues(variant->GetParameters(), source, nullptr, buffer, 0, nullptr, usesPatches);
        }
        return ComputeXXHash32(buffer.data(), buffer.size());
    }
}
