// The GLES device's render-state records and how each is made current with the fewest GL
// calls: the previous record is compared field by field, and the wrapper's cache skips
// what GL holds already.
#include <string.h>

#include <set>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

// [SECTION] Record sets
namespace
{
    // Orders records by the raw bytes of their description. The order itself means nothing; only
    // equality matters, and it is bytewise: a slope bias of 0.0f and one of -0.0f make two
    // records, which costs a duplicate but never mixes up two states.
    template<class Record>
    struct DescriptionLess
    {
        bool operator()(const Record* a, const Record* b) const
        {
            return memcmp(&a->sourceState, &b->sourceState, sizeof(a->sourceState)) < 0;
        }
    };

    template<class Record>
    using RecordSet = std::set<Record*, DescriptionLess<Record>>;

    // The set owns its records through raw pointers, so they are deleted one by one before it is
    // emptied. Clearing does not call the comparison, so the dead pointers are not read.
    template<class Record>
    void DeleteAll(RecordSet<Record>& set)
    {
        for (Record* record : set)
            MORVA_DELETE(record, kMemGfxDevice);
        set.clear();
    }

    // The key of a record is its description's bytes: padding must not differ.
    template<class Record, class Description>
    Record* FindOrInsert(RecordSet<Record>& set, const Description& description, bool& inserted)
    {
        Record probe;
        // Zeroing covers the fields beyond the description too. They are copied into a new record,
        // which therefore starts with its derived GL values at zero.
        memset(static_cast<void*>(&probe), 0, sizeof(probe));
        memcpy(&probe.sourceState, &description, sizeof(description));
        auto found = set.find(&probe);
        inserted = found == set.end();
        if (!inserted)
            return *found;
        Record* record = MORVA_NEW(Record, kMemGfxDevice)();
        // The caller learns through inserted that it must fill in the GL values. The description
        // itself must not change from here on: it is the key by which the set sorted the record.
        memcpy(static_cast<void*>(record), &probe, sizeof(probe));
        set.insert(record);
        return record;
    }

    // A plain pointer without ownership; the destructor of the state it points to clears it.
    constinit DeviceStateGLES* s_ActiveState = nullptr;
}

// Owns each record until the device state is destroyed. Equal descriptions share one record at a
// fixed address, which is why the Apply functions can compare pointers to see that nothing
// changed.
struct StateRecordSetsGLES
{
    RecordSet<BlendStateRecordGLES> blend;
    RecordSet<DepthStateRecordGLES> depth;
    RecordSet<StencilStateRecordGLES> stencil;
    RecordSet<RasterStateRecordGLES> raster;
};

DeviceStateGLES* GetActiveDeviceStateGLES()
{
    return s_ActiveState;
}

void SetActiveDeviceStateGLES(DeviceStateGLES* state)
{
    s_ActiveState = state;
}

DeviceStateGLES::DeviceStateGLES() : m_Sets(MORVA_NEW(StateRecordSetsGLES, kMemGfxDevice)())
{
}

// Records die with the device state, so pointers handed out by the Create functions must not be
// used after it.
DeviceStateGLES::~DeviceStateGLES()
{
    DeleteAll(m_Sets->blend);
    DeleteAll(m_Sets->depth);
    DeleteAll(m_Sets->stencil);
    DeleteAll(m_Sets->raster);
    MORVA_DELETE(m_Sets, kMemGfxDevice);
    if (s_ActiveState == this)
        s_ActiveState = nullptr;
}

// The translation to GL values runs only when the description is new; later calls with the same
// bytes return the record already translated. Depth and stencil work the same way.
const BlendStateRecordGLES* DeviceStateGLES::FindOrAddBlend(const GfxBlendState& description)
{
    bool inserted = false;
    BlendStateRecordGLES* record = FindOrInsert(m_Sets->blend, description, inserted);
    if (inserted)
        GLWrapperGLES::TranslateBlendState(record->sourceState, record->gl);
    return record;
}

const DepthStateRecordGLES* DeviceStateGLES::FindOrAddDepth(const GfxDepthState& description)
{
    bool inserted = false;
    DepthStateRecordGLES* record = FindOrInsert(m_Sets->depth, description, inserted);
    if (inserted)
    {
        // Functions 0 and 8 both become GL_ALWAYS; the rest go through GLCompareFunction. A zeroed
        // depth description therefore passes each fragment and writes no depth.
        const int func = record->sourceState.func;
        record->glFunc = (uint16_t)(func == 0 || func == 8 ? GL_ALWAYS : GLCompareFunction(func));
    }
    return record;
}

const StencilStateRecordGLES* DeviceStateGLES::FindOrAddStencil(const GfxStencilState& description)
{
    bool inserted = false;
    StencilStateRecordGLES* record = FindOrInsert(m_Sets->stencil, description, inserted);
    if (inserted)
        GLWrapperGLES::TranslateStencilState(record->sourceState, record->gl);
    return record;
}

const RasterStateRecordGLES* DeviceStateGLES::FindOrAddRaster(const GfxRasterState& description)
{
    bool inserted = false;
    // Raster records hold no translated values, since ApplyRasterState works from the description,
    // so inserted is not used.
    return FindOrInsert(m_Sets->raster, description, inserted);
}

// Counts distinct descriptions, not Create calls: creating the same state twice adds one record.
int DeviceStateGLES::RecordCount() const
{
    return (int)(m_Sets->blend.size() + m_Sets->depth.size() + m_Sets->stencil.size() + m_Sets->raster.size());
}

// [SECTION] Fixed records
namespace
{
    // Source factor one and destination factor zero replace the target's colour. The mask picks
    // the channels written: 15 is all four, 0 none. The memset matters because the bytes, padding
    // included, become the record's key.
    GfxBlendState OpaqueBlend(uint8_t writeMask)
    {
        GfxBlendState state;
        memset(&state, 0, sizeof(state));
        for (GfxBlendTarget& target : state.targets)
        {
            target.writeMask = writeMask;
            target.srcColor = 1;  // one
            target.dstColor = 0;  // zero
            target.srcAlpha = 1;
            target.dstAlpha = 0;
        }
        return state;
    }

    GfxStencilState DisabledStencil()
    {
        GfxStencilState state;
        memset(&state, 0, sizeof(state));
        state.readMask = 255;
        state.writeMask = 255;
        // Function 8 for both faces is the value that depth states map to GL_ALWAYS; the fields
        // not set here stay zero.
        state.frontFunc = 8;
        state.backFunc = 8;
        return state;
    }
}

// Makes the records the setters fall back to: depth that always passes without writing, and
// blending with colour writes off. It has to run before ResetDeviceState, which takes the default
// depth record as the current one and would otherwise set null.
void GfxDeviceGLES::MakeFixedStates()
{
    m_State.m_DefaultDepthState = m_State.FindOrAddDepth(GfxDepthState{0, 0});
    m_State.m_DefaultBlendState = m_State.FindOrAddBlend(OpaqueBlend(0));
}

// The records the state reset makes current; they match what the wrapper's reset leaves in GL.
void DeviceStateGLES::ResetDeviceState(ContextMapGLES* contexts)
{
    for (auto& unit : m_TextureUnits)
    {
        unit[0] = -1;
        unit[1] = 4;
        unit[2] = 0;
    }
    m_UsedTextureUnits = 0;
    m_ActiveTextureUnit = -1;
    m_Program = nullptr;
    m_ProgramParams = nullptr;
    m_ProgramValueCache = nullptr;
    // Without a wrapper only the fields here are reset and no GL call is made.
    if (m_GL != nullptr)
        m_GL->ResetState(contexts);
    // The records are assigned, not sent through the Apply functions, because GL already holds
    // their values. The next Apply call then compares against what is really set.
    m_DepthState = m_DefaultDepthState;
    // Mask 15, unlike the default blend record's 0: after a reset GL writes all colour channels.
    m_BlendState = FindOrAddBlend(OpaqueBlend(15));
    m_StencilState = FindOrAddStencil(DisabledStencil());
    m_StencilRef = 0;
    m_RasterState = FindOrAddRaster(GfxRasterState{2, 0, 0.0f});
    m_ScissorEnabled = false;
    // The wrapper's reset wrote the disabled stencil values without a record: tie them.
    if (m_GL != nullptr)
        m_GL->SetStencilState(&m_StencilState->gl, 0);
}

// [SECTION] Creation
DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    // The cast only fits the handle type. The record is shared by all callers that asked for the
    // same description and stays owned by m_State, so it must be neither changed nor deleted
    // through the handle.
    return const_cast<BlendStateRecordGLES*>(m_State.FindOrAddBlend(state));
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return const_cast<DepthStateRecordGLES*>(m_State.FindOrAddDepth(state));
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return const_cast<StencilStateRecordGLES*>(m_State.FindOrAddStencil(state));
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return const_cast<RasterStateRecordGLES*>(m_State.FindOrAddRaster(state));
}

// [SECTION] Deriving
const BlendStateRecordGLES* GfxDeviceGLES::DeriveBlend(const BlendStateRecordGLES* from, uint8_t writeMask)
{
    // Null stands for the current record, here and in the two functions below, so a current record
    // must exist by then.
    if (from == nullptr)
        from = m_State.m_BlendState;
    GfxBlendState description = from->sourceState;
    // The description is edited in a copy, since the record is shared. If all targets have the
    // mask already, the original comes back and the set is not searched.
    bool changed = false;
    for (GfxBlendTarget& target : description.targets)
    {
        changed |= target.writeMask != writeMask;
        target.writeMask = writeMask;
    }
    return changed ? m_State.FindOrAddBlend(description) : from;
}

const DepthStateRecordGLES* GfxDeviceGLES::DeriveDepth(const DepthStateRecordGLES* from, bool write)
{
    if (from == nullptr)
        from = m_State.m_DepthState;
    // Any nonzero write value counts as on, so a record that already writes depth is returned as
    // it is.
    if ((from->sourceState.write != 0) == write)
        return from;
    GfxDepthState description = from->sourceState;
    description.write = write ? 1 : 0;
    return m_State.FindOrAddDepth(description);
}

// Only the write mask differs in the result. The reference value is not part of a record and is
// given separately to ApplyStencilState.
const StencilStateRecordGLES* GfxDeviceGLES::DeriveStencil(const StencilStateRecordGLES* from, uint8_t writeMask)
{
    if (from == nullptr)
        from = m_State.m_StencilState;
    if (from->sourceState.writeMask == writeMask)
        return from;
    GfxStencilState description = from->sourceState;
    description.writeMask = writeMask;
    return m_State.FindOrAddStencil(description);
}

// [SECTION] Applying
namespace
{
    // The mask holds red in bit 8, green in 4, blue in 2 and alpha in 1, so 14 writes colour but
    // leaves alpha alone. The indexed form sets one draw buffer, the other form all of them.
    void ColorMask(GLWrapperGLES& gl, int index, bool indexed, uint8_t mask)
    {
        const GLboolean r = (mask & 8) != 0, g = (mask & 4) != 0, b = (mask & 2) != 0, a = (mask & 1) != 0;
        if (indexed)
            gl.gl.glColorMaski((GLuint)index, r, g, b, a);
        else
            gl.gl.glColorMask(r, g, b, a);
    }

    bool FactorsDiffer(const BlendTargetGLES& a, const BlendTargetGLES& b)
    {
        return a.srcColor != b.srcColor || a.dstColor != b.dstColor || a.srcAlpha != b.srcAlpha ||
               a.dstAlpha != b.dstAlpha;
    }

    bool EquationsDiffer(const BlendTargetGLES& a, const BlendTargetGLES& b)
    {
        return a.colorEquation != b.colorEquation || a.alphaEquation != b.alphaEquation;
    }

    // Sets the blend equation if the driver can. Bit 1 of equationKind marks equations that need
    // min/max support, bit 2 the extended ones; without the capability the call is skipped and GL
    // keeps its previous equation.
    void Equation(GLWrapperGLES& gl, int index, bool indexed, const BlendTargetGLES& target)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        if ((target.equationKind & 1) != 0 && !caps.hasBlendMinMax)
            return;
        if ((target.equationKind & 2) != 0)
        {
            // GL takes extended equations only through the calls with a single equation, so
            // alphaEquation is not used here.
            if (!caps.hasExtendedBlendEquations)
                return;
            if (indexed)
                gl.gl.glBlendEquationi((GLuint)index, target.colorEquation);
            else
                gl.gl.glBlendEquation(target.colorEquation);
            return;
        }
        if (indexed)
            gl.gl.glBlendEquationSeparatei((GLuint)index, target.colorEquation, target.alphaEquation);
        else
            gl.gl.glBlendEquationSeparate(target.colorEquation, target.alphaEquation);
    }
}

// Sends the differences between the current blend record and the new one. Bit 1 of the flags
// selects separate settings per target, bit 2 alpha to coverage.
void GfxDeviceGLES::ApplyBlendState(const BlendStateRecordGLES* record, int targetCount)
{
    const BlendStateRecordGLES* previous = m_State.m_BlendState;
    if (record == previous)
        return;
    m_State.m_BlendState = record;
    // True when blending was off, or nothing is known of it yet. The branch for blending off sends
    // no factors or equations, so GL may still hold those of an older record, and comparing with
    // the previous one would prove nothing.
    const bool first = previous == nullptr || !previous->gl.blendingNeeded;
    const bool modeChanged =
        previous == nullptr || ((previous->sourceState.flags ^ record->sourceState.flags) & 1u) != 0;
    // Null only when there is no previous record. In that case modeChanged and first are both
    // true, and the conditions below stop before they read through it.
    const BlendTargetGLES* before = previous != nullptr ? previous->gl.targets : nullptr;

    if (record->gl.blendingNeeded)
    {
        if (first)
            m_GL.Enable(kGLCapBlend);
        const bool all = first || modeChanged;
        const bool perTarget = (record->sourceState.flags & 1u) != 0;
        // Per-target records send at least target 0, even with no colour target. Shared ones send
        // target 0 once through the calls without an index, which reach all draw buffers.
        const int count = perTarget ? (targetCount < 1 ? 1 : targetCount) : 1;
        for (int i = 0; i < count; ++i)
        {
            const BlendTargetGLES& t = record->gl.targets[i];
            // Colour masks act with blending off as well, so both branches keep them current, and
            // a switch from blending off to on does not by itself resend them.
            if (modeChanged || before == nullptr || before[i].writeMask != t.writeMask)
                ColorMask(m_GL, i, perTarget, t.writeMask);
            if (all || FactorsDiffer(before[i], t))
            {
                if (perTarget)
                    m_GL.gl.glBlendFuncSeparatei((GLuint)i, t.srcColor, t.dstColor, t.srcAlpha, t.dstAlpha);
                else
                    m_GL.gl.glBlendFuncSeparate(t.srcColor, t.dstColor, t.srcAlpha, t.dstAlpha);
            }
            if (all || EquationsDiffer(before[i], t))
                Equation(m_GL, i, perTarget, t);
        }
    }
    else
    {
        if (!first)
            m_GL.Disable(kGLCapBlend);
        if (modeChanged || before == nullptr || before[0].writeMask != record->gl.targets[0].writeMask)
            ColorMask(m_GL, 0, false, record->gl.targets[0].writeMask);
    }
    // Alpha to coverage does not depend on blending, so it is set after either branch.
    if ((record->sourceState.flags & 2u) != 0)
        m_GL.Enable(kGLCapSampleAlphaToCoverage);
    else
        m_GL.Disable(kGLCapSampleAlphaToCoverage);
}

void GfxDeviceGLES::ApplyDepthState(const DepthStateRecordGLES* record)
{
    const DepthStateRecordGLES* previous = m_State.m_DepthState;
    if (record == previous)
        return;
    m_State.m_DepthState = record;
    // Function and write flag are compared separately, so a change of one costs one call. The
    // depth test itself is not switched here.
    if (previous == nullptr || previous->sourceState.func != record->sourceState.func)
        m_GL.gl.glDepthFunc(record->glFunc);
    if (previous == nullptr || previous->sourceState.write != record->sourceState.write)
        m_GL.gl.glDepthMask(record->sourceState.write != 0 ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::ApplyStencilState(const StencilStateRecordGLES* record, int reference)
{
    // GL takes the reference together with the stencil function, so the same record with a new
    // reference still has to be sent.
    if (record == m_State.m_StencilState && (uint32_t)reference == m_State.m_StencilRef)
        return;
    m_State.m_StencilState = record;
    m_State.m_StencilRef = (uint32_t)reference;
    m_GL.SetStencilState(&record->gl, reference);
}

void GfxDeviceGLES::ApplyRasterState(const RasterStateRecordGLES* record)
{
    const RasterStateRecordGLES* previous = m_State.m_RasterState;
    if (record == previous)
        return;
    m_State.m_RasterState = record;
    const GfxRasterState& now = record->sourceState;
    if (previous == nullptr || previous->sourceState.cullMode != now.cullMode)
        m_GL.SetCullMode(now.cullMode);
    if (previous == nullptr || previous->sourceState.depthBias != now.depthBias ||
        previous->sourceState.slopeScaledDepthBias != now.slopeScaledDepthBias)
    {
        // The slope-scaled bias is GL's factor and the constant bias its units. The offset is
        // enabled if either is nonzero; with both zero it is switched off.
        m_GL.gl.glPolygonOffset(now.slopeScaledDepthBias, (float)now.depthBias);
        if (now.depthBias != 0 || now.slopeScaledDepthBias != 0.0f)
            m_GL.Enable(kGLCapPolygonOffsetFill);
        else
            m_GL.Disable(kGLCapPolygonOffsetFill);
    }
}

// [SECTION] Setters
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    const BlendStateRecordGLES* record = static_cast<const BlendStateRecordGLES*>(state);
    if (record == nullptr)
        record = m_State.m_DefaultBlendState;
    FramebufferCacheGLES& cache = GetFramebufferCache();
    const RenderSurfaceBase* color0 = cache.GetPending().colorCount > 0 ? cache.GetPending().color[0] : nullptr;
    // A surface that failed to be created gets a record with all masks at 0, so draws write no
    // colour, while the rest of the state stays as asked.
    if (color0 != nullptr && (color0->flags & kSurfaceCreationFailed) != 0)
        record = DeriveBlend(record, 0);
    else if (record->sourceState.targets[0].writeMask == 0)
        record = m_State.m_DefaultBlendState;
    ApplyBlendState(record, cache.GetPending().colorCount);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    const RasterStateRecordGLES* record = static_cast<const RasterStateRecordGLES*>(state);
    if (record == nullptr)
        record = m_State.m_RasterState;
    if (record == nullptr)
        return;
    // Global bias and forced culling are put into a copy and looked up as a record of their own;
    // the caller's record stays untouched.
    GfxRasterState description = record->sourceState;
    bool changed = false;
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f)
    {
        // The sum is cut to a whole number: a global bias of 2.0 and an own bias of 3 give 5,
        // while 0.5 and 3 give 3.
        description.depthBias = (int32_t)(m_GlobalDepthBias + (float)description.depthBias);
        description.slopeScaledDepthBias = m_GlobalSlopeDepthBias + description.slopeScaledDepthBias;
        changed = true;
    }
    // -1 means that no cull mode is forced.
    if (m_ForceCullMode != -1)
    {
        description.cullMode = m_ForceCullMode;
        changed = true;
    }
    if (changed)
        record = m_State.FindOrAddRaster(description);
    // Remembers the record as the caller gave it, without global bias or forced culling, so that
    // SetForceCullMode can start from it again. A null state leaves the remembered one in place.
    m_UserRasterState = static_cast<const RasterStateRecordGLES*>(state) != nullptr
                            ? static_cast<const RasterStateRecordGLES*>(state)
                            : m_UserRasterState;
    ApplyRasterState(record);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    const DepthStateRecordGLES* record = static_cast<const DepthStateRecordGLES*>(state);
    const RenderSurfaceBase* depth = GetFramebufferCache().GetPending().depth;
    // No state, or a depth surface that failed to be created, gives the default record: the test
    // passes and no depth is written.
    if (record == nullptr || (depth != nullptr && (depth->flags & kSurfaceCreationFailed) != 0))
        record = m_State.m_DefaultDepthState;
    ApplyDepthState(record);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const StencilStateRecordGLES* record = static_cast<const StencilStateRecordGLES*>(state);
    // Null keeps the current stencil state; blend and depth fall back to a default record instead.
    if (record == nullptr)
        return;
    ApplyStencilState(record, stencilRef);
}

// Each flag flips the winding and two flips cancel out: clockwise when both flags are off or both
// on, counter-clockwise when just one is on.
void GfxDeviceGLES::ApplyFrontFace()
{
    m_GL.gl.glFrontFace(m_State.m_OddNegativeScale == m_InvertCulling ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetInvertCulling(bool enable)
{
    if (m_InvertCulling == enable)
        return;
    m_InvertCulling = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetOddNegativeScale(bool oddNegativeScale)
{
    if (m_State.m_OddNegativeScale == oddNegativeScale)
        return;
    m_State.m_OddNegativeScale = oddNegativeScale;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetForceCullMode(int mode)
{
    if (m_ForceCullMode == mode)
        return;
    m_ForceCullMode = mode;
    // Applies the caller's record again, not the one in force, so that going back to -1 restores
    // the cull mode it asked for.
    SetRasterState(m_UserRasterState);
}

// [SECTION] Viewport and scissor
void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    // Kept for GetViewport; the framebuffer cache takes care of passing the rectangle on.
    m_State.m_Viewport = rect;
    GetFramebufferCache().SetViewport(rect);
}

RectInt GfxDeviceGLES::GetViewport() const
{
    return m_State.m_Viewport;
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // The test is enabled only on the change from off to on, whereas the rectangle is handed over
    // on each call.
    if (!m_State.m_ScissorEnabled)
        m_GL.Enable(kGLCapScissorTest);
    m_State.m_ScissorEnabled = true;
    m_State.m_ScissorRect = rect;
    GetFramebufferCache().SetScissor(rect);
}

// Leaves the stored rectangle alone, so GetScissorRect still returns the last one set while the
// test is off.
void GfxDeviceGLES::DisableScissor()
{
    if (m_State.m_ScissorEnabled)
        m_GL.Disable(kGLCapScissorTest);
    m_State.m_ScissorEnabled = false;
}

RectInt GfxDeviceGLES::GetScissorRect() const
{
    return m_State.m_ScissorRect;
}
