/*
 * Turns a pass, a material's sheet and a context into device state. ApplyPass branches on the pass
 * kind; a normal pass goes to ApplyNormalPass, which chooses the variants, hands them to the
 * device with their values and then sets the blend, depth, raster and stencil states, while a grab
 * pass goes out through the registered hooks. The error pass and the hook table are plain static
 * pointers, not retained here, so whoever sets them must clear them before their targets go away.
 * The pass's reference count and its sorted tag map are also implemented here.
 */
#include "Runtime/Shaders/PictrixPass.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    constinit Pictrix::Pass* s_ErrorPass = nullptr;
    constinit const Pictrix::GrabPassHooks* s_GrabHooks = nullptr;

    void ClearOutput(Pictrix::SubProgram* out[Pictrix::kProgramSlotCount])
    {
        if (out == nullptr)
            return;
        for (int slot = 0; slot < Pictrix::kProgramSlotCount; ++slot)
            out[slot] = nullptr;
    }

    // Programs and their parameter values to the device: a device that binds on its own
    // thread takes prepared blocks, the others read the sheets through the source.
    void SetPrograms(GfxDevice& device, Pictrix::SubProgram* const chosen[Pictrix::kProgramSlotCount],
                     const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* contextSheet)
    {
        if (!device.IsThreadable())
        {
            const SheetPairPropertySource source(materialSheet, contextSheet);
            const Pictrix::SubProgram* stages[Pictrix::kProgramSlotCount];
            for (int slot = 0; slot < Pictrix::kProgramSlotCount; ++slot)
                stages[slot] = chosen[slot];
            device.SetShadersMainThread(stages, materialSheet, &source);
            device.ClearBuiltinDirtyFlags();
            return;
        }
        GpuProgram* programs[Pictrix::kProgramSlotCount];
        const GpuProgramParameters* layouts[Pictrix::kProgramSlotCount];
        size_t size = 0;
        for (int slot = 0; slot < Pictrix::kProgramSlotCount; ++slot)
        {
            // A slot without a variant, or with one whose GPU program does not exist yet, gets a
            // null program and a null layout and adds nothing to the size.
            programs[slot] = chosen[slot] != nullptr ? chosen[slot]->GetGpuProgram() : nullptr;
            layouts[slot] = programs[slot] != nullptr ? &chosen[slot]->GetParameters() : nullptr;
            if (layouts[slot] != nullptr)
                size += (size_t)layouts[slot]->GetValuesSize();
        }
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        // Room for every stage's values at once: stages of 64 and 32 bytes reserve 96, so that
        // much can be written without a reallocation moving earlier blocks.
        buffer.reserve(size);
        const GpuProgramParameters* outLayouts[Pictrix::kProgramSlotCount];
        GpuProgram* outPrograms[Pictrix::kProgramSlotCount];
        const uint8_t* values[Pictrix::kProgramSlotCount];
        PrepareProgramParameters(buffer, outLayouts, outPrograms, values, programs, layouts, materialSheet, contextSheet);
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(outPrograms, outLayouts, values);
    }

    uint32_t ApplyNormalPass(Pictrix::Pass& pass, int32_t stateKey, const ShaderPropertySheet* materialSheet,
                             const ShaderPassContext& context, const Shader* shader,
                             Pictrix::SubProgram* out[Pictrix::kProgramSlotCount])
    {
        Pictrix::ShaderState& state = pass.GetState();
        Pictrix::SubProgram* chosen[Pictrix::kProgramSlotCount];
        Pictrix::Pass* errorPass = Pictrix::GetErrorPass();
        // Shader instance ID 0 stands for no shader. The error pass's state is the fallback and is
        // null while no error pass is set.
        Pictrix::ChooseSubPrograms(state, shader != nullptr ? shader->GetInstanceID() : 0, chosen, context,
                                   errorPass != nullptr ? &errorPass->GetState() : nullptr);
        // Filled before the device is looked up, so the caller learns the chosen variants even
        // when there is no device.
        if (out != nullptr)
            for (int slot = 0; slot < Pictrix::kProgramSlotCount; ++slot)
                out[slot] = chosen[slot];

        GfxDevice* device = GetUncheckedGraphicsDevice();
        if (device != nullptr)
        {
            const ShaderPropertySheet* contextSheet = &context.properties;
            // A device binding on its own thread uploads the dirty built-ins at its next
            // draw, which clears them: only the other devices have them cleared here.
            SetPrograms(*device, chosen, materialSheet, contextSheet);

            // Declared outside the branch because entry may point at it until the states are set
            // below.
            Pictrix::StateCacheEntry built;
            const Pictrix::StateCacheEntry* entry;
            if (state.IsPropertyDependent())
            {
                // These states take values from the sheets, so one cached entry per state key
                // could not serve them; they are rebuilt at each application.
                built = Pictrix::BuildDeviceStates(state, materialSheet, contextSheet);
                entry = &built;
            }
            else
            {
                entry = Pictrix::FindStateCacheEntry(state, stateKey);
            }
            // Without an entry the device keeps the states it had, stencil included; the programs
            // have been set by then.
            if (entry != nullptr)
            {
                device->SetBlendState(entry->blend);
                device->SetDepthState(entry->depth);
                device->SetRasterState(entry->raster);
                // The reference value is not taken from the entry but evaluated from the sheets
                // each time, also for a state that is not property-dependent.
                const int reference = Pictrix::TruncateStateValue(
                    Pictrix::EvaluateFloatValue(state.GetRenderState().stencilReference, materialSheet, contextSheet));
                if (context.stencilStateAllowed)
                    device->SetStencilState(entry->stencil, reference);
            }
        }
        Pictrix::SubProgram* vertex = chosen[Pictrix::kVertexSlot];
        return vertex != nullptr ? (uint32_t)vertex->GetChannelMask() : Pictrix::kNoChannels;
    }
}

namespace Pictrix
{
    // The count starts at 1 for the creator, who gives that reference back with Release.
    Pass::Pass(int kind)
        : m_RefCount(1)
        , m_Kind(kind)
        , m_Name(kMemShader)
        , m_PassFlags(0)
        , m_Instancing(false)
        , m_ReferencedProperties(kMemShader)
        , m_GrabTextureName(-1)
    {
    }

    void Pass::Release()
    {
        // The count is not atomic, so Retain and Release must stay on one thread. After the last
        // Release the pointer is dead.
        if (--m_RefCount == 0)
        {
            Pass* self = this;
            MORVA_DELETE(self, kMemShader);
        }
    }

    int32_t TagMap::Find(int32_t name) const
    {
        for (const TagEntry& tag : entries)
            if (tag.name == name)
                return tag.value;
        // Because -1 means "not found", a tag stored with the value -1 looks missing to Has as
        // well.
        return -1;
    }

    // Inserts in name order. With names 2, 5, 9, setting 7 stops at index 2, appends to get 2, 5,
    // 9, 7, moves 9 up to index 3 and writes 7 at index 2, giving 2, 5, 7, 9.
    void TagMap::Set(int32_t name, int32_t value)
    {
        size_t at = 0;
        while (at < entries.size() && entries[at].name < name)
            ++at;
        if (at < entries.size() && entries[at].name == name)
        {
            entries[at].value = value;
            return;
        }
        // The append only makes room. For a name above all others the shift loop does not run and
        // the last line writes the same entry again.
        entries.PushBack(TagEntry{name, value});
        for (size_t i = entries.size() - 1; i > at; --i)
            entries[i] = entries[i - 1];
        entries[at] = TagEntry{name, value};
    }

    void SetErrorPass(Pass* pass) { s_ErrorPass = pass; }
    Pass* GetErrorPass() { return s_ErrorPass; }
    void SetGrabPassHooks(const GrabPassHooks* hooks) { s_GrabHooks = hooks; }

    uint32_t ApplyPass(Pass& pass, int32_t stateKey, const ShaderPropertySheet* materialSheet,
                       ShaderPassContext& context, const Shader* shader, int, GrabMap* grabMap,
                       SubProgram* out[kProgramSlotCount])
    {
        // Counted before the kind is known, so grab and use passes count too.
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->AddSetPassCall();
        switch (pass.GetKind())
        {
            case kPassNormal:
                return ApplyNormalPass(pass, stateKey, materialSheet, context, shader, out);
            case kPassGrab:
                if (s_GrabHooks != nullptr)
                {
                    // Exactly one hook suits a call, decided by whether a grab map was given; if
                    // that hook is null, nothing is grabbed.
                    if (grabMap != nullptr && s_GrabHooks->applyPrepared != nullptr)
                        s_GrabHooks->applyPrepared(pass, context, *grabMap);
                    else if (grabMap == nullptr && s_GrabHooks->grabNow != nullptr)
                        s_GrabHooks->grabNow(pass, context);
                }
                break;
            default:
                break;
        }
        // Normal passes have returned above, so what arrives here has no variants, and out must
        // not keep those of an earlier call.
        ClearOutput(out);
        return kNoChannels;
    }
}
