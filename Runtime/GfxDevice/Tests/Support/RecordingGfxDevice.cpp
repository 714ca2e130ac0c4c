/*
 * Stands in for a real graphics device in tests and writes the calls it receives as lines of text
 * into a log. An override builds a CallLine from its name and arguments, and Record appends the
 * text under m_LogMutex. After that it forwards to GfxDevice, keeps a small piece of state, or
 * returns an answer the test has set. Objects handed out through Named get names such as buffer#1,
 * and later lines print these instead of addresses, so logs compare equal between runs. Buffers
 * are plain byte vectors whose content a test can read back.
 */
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <type_traits>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace
{
    // Declared apart from its body because GCC takes no such attribute on a definition. The
    // numbers say that the format is parameter 1 and its arguments start at parameter 2, so the
    // compiler checks callers as it does for printf.
    std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    std::string Printf(const char* format, ...)
    {
        char text[512];
        va_list args;
        va_start(args, format);
        // vsnprintf stops at the size of the array and always terminates it, so text beyond 511
        // characters is cut off and does not run over the buffer.
        vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        return text;
    }

    std::string FloatText(double value)
    {
        // Nine significant digits are enough to tell any two different floats apart, while short
        // values stay short: 0.5 prints as 0.5 and 1 as 1, but 0.1f, widened to double, prints as
        // 0.100000001.
        return Printf("%.9g", value);
    }

    // A dynamic buffer that only keeps the frame bookkeeping.
    // Declarations that only keep their layout.
    class RecordingVertexDeclaration : public VertexDeclaration
    {
    public:
        explicit RecordingVertexDeclaration(const VertexChannelLayout& layout) : m_Layout(layout) {}
        // Held by value, so the declaration does not depend on the caller's layout staying alive.
        VertexChannelLayout m_Layout;
    };

    // Supplies the create and destroy hooks, while lookups go through GetVertexDeclaration of the
    // base class. Both hooks must agree on new and delete.
    class RecordingVertexDeclarationCache : public VertexDeclarationCache
    {
    public:
        // Must happen in this destructor. Once the base destructor runs, the object no longer
        // counts as this class, and a virtual call to DestroyVertexDeclaration would not arrive at
        // the override below.
        ~RecordingVertexDeclarationCache() override { DestroyAllDeclarations(); }
        VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override
        {
            return new RecordingVertexDeclaration(layout);
        }
        void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
    };
}

// [SECTION] Fakes
struct RecordingGfxDevice::FakeBuffer : public GfxBuffer
{
    // The vector is sized from the descriptor and starts out as zeros, so a buffer made without
    // initial data has defined content.
    explicit FakeBuffer(const GfxBufferDesc& desc) : GfxBuffer(desc), bytes((size_t)desc.size) {}
    // Nothing here resizes it after construction. BeginBufferWrite and GetBufferBytes rely on that
    // when they hand out pointers into it, which stay valid until the buffer is destroyed.
    std::vector<uint8_t> bytes;
};

// [SECTION] Line formatting
class RecordingGfxDevice::CallLine
{
public:
    // Opens the parenthesis but leaves it open. Text() adds the closing one to its result, so
    // arguments can be appended until the line is recorded. The device is kept because pointers
    // are printed through its NameOf.
    CallLine(const RecordingGfxDevice& device, const char* name) : m_Device(device), m_Text(name) { m_Text += '('; }

    // Overload resolution picks the Append for the argument: an exact non-template match wins,
    // then the pointer templates, and the const T& template takes whatever is left. The value is
    // passed on by reference, so the address looked up for such an object is that of the caller's
    // own object and not of a copy.
    template<class T>
    CallLine& operator<<(const T& value)
    {
        Separate();
        Append(value);
        return *this;
    }
    // A preformatted argument.
    CallLine& Raw(const std::string& text)
    {
        // Skips Append, which would put quotes around a C string, but still counts as one argument
        // for the commas.
        Separate();
        m_Text += text;
        return *this;
    }
    // An empty result means that the line shows none, so a call that returned a null object has to
    // set "null" explicitly, as Named does.
    void SetResult(const std::string& result) { m_Result = result; }
    // Gives for example "GetWireframe()" without a result and "AllocRenderSurface(true) ->
    // surface#1" with one. Nothing is changed, so calling it twice gives the same text.
    std::string Text() const { return m_Text + ")" + (m_Result.empty() ? "" : " -> " + m_Result); }

private:
    void Separate()
    {
        // The count is read before it goes up: the first argument sees 0 and gets no comma, the
        // second sees 1 and gets one.
        if (m_Count++ > 0)
            m_Text += ", ";
    }

    // The built-in number types need overloads of their own. For a type that has none, the const
    // T& template at the end would be a better match than a conversion, and the line would show
    // "ptr" in place of the value.
    void Append(bool value) { m_Text += value ? "true" : "false"; }
    void Append(int value) { m_Text += std::to_string(value); }
    void Append(unsigned value) { m_Text += std::to_string(value); }
    void Append(long value) { m_Text += std::to_string(value); }
    void Append(unsigned long value) { m_Text += std::to_string(value); }
    void Append(long long value) { m_Text += std::to_string(value); }
    void Append(unsigned long long value) { m_Text += std::to_string(value); }
    void Append(float value) { m_Text += FloatText(value); }
    void Append(double value) { m_Text += FloatText(value); }
    // Without this overload the enum would go to the const T& template as well. The cast prints
    // its number.
    void Append(MemLabelIdentifier value) { m_Text += std::to_string((int)value); }
    // The quotes keep a null pointer, printed as null, apart from a string that holds the word
    // null.
    void Append(const char* text) { m_Text += text != nullptr ? "\"" + std::string(text) + "\"" : "null"; }
    void Append(const RectInt& r) { m_Text += Printf("(%d,%d,%d,%d)", r.x, r.y, r.width, r.height); }
    void Append(const ColorRGBAf& c)
    {
        m_Text += "(" + FloatText(c.r) + "," + FloatText(c.g) + "," + FloatText(c.b) + "," + FloatText(c.a) + ")";
    }
    void Append(const Vector2f& v) { m_Text += "(" + FloatText(v.x) + "," + FloatText(v.y) + ")"; }
    void Append(const Matrix4x4f& m)
    {
        m_Text += "[";
        // The sixteen values appear in the order they are stored, with spaces between them, so
        // that commas in a line still separate arguments.
        for (int i = 0; i < 16; ++i)
            m_Text += (i > 0 ? " " : "") + FloatText(m.m_Data[i]);
        m_Text += "]";
    }
    void Append(const GfxBufferDesc& d)
    {
        // The cast makes the argument agree with %llu whatever integer type the size has, which a
        // variadic call would not convert by itself.
        m_Text += Printf("{size %llu target %u usage %u %u %u}", (unsigned long long)d.size, d.target, d.usage,
                         d.extra0, d.extra1);
    }
    void Append(const GfxBlendState& s)
    {
        m_Text += Printf("{flags %u", s.flags);
        // One group for each target: the write mask, source and destination for colour, the same
        // for alpha, then the two operations. A target with mask 15, factors 1 and 0 and
        // operations 0 prints as " 15:1/0:1/0:0/0".
        for (const GfxBlendTarget& t : s.targets)
            m_Text += Printf(" %u:%u/%u:%u/%u:%u/%u", t.writeMask, t.srcColor, t.dstColor, t.srcAlpha, t.dstAlpha,
                             t.colorOp, t.alphaOp);
        m_Text += "}";
    }
    void Append(const GfxDepthState& s) { m_Text += Printf("{write %u func %u}", s.write, s.func); }
    void Append(const GfxStencilState& s)
    {
        // Both faces print in the order function, pass, fail, depth fail, so two operations that
        // were swapped show up by their position.
        m_Text += Printf("{enabled %u read %u write %u front %u/%u/%u/%u back %u/%u/%u/%u}", s.enabled, s.readMask,
                         s.writeMask, s.frontFunc, s.frontPassOp, s.frontFailOp, s.frontDepthFailOp, s.backFunc,
                         s.backPassOp, s.backFailOp, s.backDepthFailOp);
    }
    void Append(const GfxRasterState& s)
    {
        // The string made by FloatText lives until the end of the full expression, so the pointer
        // from c_str() is still valid while Printf reads it.
        m_Text += Printf("{cull %d bias %d slope %s}", s.cullMode, s.depthBias, FloatText(s.slopeScaledDepthBias).c_str());
    }
    // Gives the buffer's name and the stride, for example buffer#1/32.
    void Append(const VertexStreamSource& stream) { m_Text += m_Device.NameOf(stream.buffer) + Printf("/%u", stream.stride); }
    // Tells just whether a job is held, which keeps values that may differ between runs out of the
    // log.
    void Append(const JobFence& fence) { m_Text += fence.HoldsJob() ? "fence" : "no fence"; }
    void Append(const RenderTargetSetup& setup)
    {
        m_Text += Printf("{%d colors:", setup.colorCount);
        // The number printed before the loop is the count as it was passed. The loop itself also
        // stops at kGfxMaxRenderTargets, so a count that is too large shows in the log without
        // reading past the slots.
        for (int i = 0; i < setup.colorCount && i < kGfxMaxRenderTargets; ++i)
            m_Text += " " + m_Device.NameOf(setup.color[i]);
        m_Text += ", depth " + m_Device.NameOf(setup.depth);
        m_Text += Printf(", mip %d, face %d, slice %d, flags %u}", setup.mipLevel, setup.cubemapFace, setup.depthSlice,
                         setup.flags);
    }
    // A function pointer does not convert to const void*, so NameOf cannot take it. The line tells
    // only whether a function was given.
    template<class R, class... A>
    void Append(R (*function)(A...))
    {
        m_Text += function != nullptr ? "function" : "null";
    }
    template<class T>
    void Append(T* pointer)
    {
        // Function types that the overload above does not match, such as C variadic ones, arrive
        // here. It has to be if constexpr: the discarded branch is not instantiated, while a plain
        // if would have to compile NameOf for a function pointer.
        if constexpr (std::is_function_v<T>)
            m_Text += pointer != nullptr ? "function" : "null";
        else
            m_Text += m_Device.NameOf(pointer);
    }
    // Records the device only knows by reference: named like pointers.
    template<class T>
    void Append(const T& object)
    {
        // For an object whose address was never registered this prints "ptr". The content of a
        // ShaderPropertySheet or a GPUSkinningInfo is therefore not part of the log, just its
        // place among the arguments.
        m_Text += m_Device.NameOf(&object);
    }

    const RecordingGfxDevice& m_Device;
    std::string m_Text;
    // Empty until SetResult is called.
    std::string m_Result;
    int m_Count = 0;
};

// [SECTION] Life
RecordingGfxDevice::RecordingGfxDevice()
{
    m_IsThreadable = true;
    // Code that asks for the renderer is told Metal, although nothing here calls that API.
    m_Renderer = kGfxRendererMetal;
    // Both records have to exist before they are bound below. They last as long as the device and
    // are freed in its destructor.
    m_BackBufferColor = MakeBackBufferRecord(true, "backBufferColor");
    m_BackBufferDepth = MakeBackBufferRecord(false, "backBufferDepth");
    // The device starts with the back buffer bound as the one colour target and the depth target.
    // DestroyRenderSurfacePlatform returns to this same state when a bound surface goes away.
    m_ActiveColors[0] = m_BackBufferColor;
    m_ActiveDepth = m_BackBufferDepth;
    m_ActiveColorCount = 1;
    m_DeclarationCache = new RecordingVertexDeclarationCache();
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // Deleting the cache also frees the declarations it still holds, so pointers returned by
    // GetVertexDeclaration must not be used after this.
    delete m_DeclarationCache;
    // The records came from AllocateOrAbort with the same memory label, and no constructor ran for
    // them, so they are freed as raw memory and not with delete.
    MORVA_FREE(kMemGfxDevice, m_BackBufferColor);
    MORVA_FREE(kMemGfxDevice, m_BackBufferDepth);
    // Cleared so that teardown that runs later cannot reach the freed records through these two
    // members.
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    // These two go before the sweep over m_Buffers, so that they can give back buffers they hold
    // while those still exist. Running them in this body also means that virtual calls they make
    // still arrive at the overrides of this class.
    DeleteDynamicVBO();
    DeleteDefaultChannelBuffers();
    // DestroyBuffer unlinks the buffer, so front() moves on and the loop ends with an empty list.
    // It is used in place of DeleteBuffer because it writes no log line.
    while (GfxBuffer* buffer = m_Buffers.front())
        DestroyBuffer(buffer);
    // MakeState hands the same object to several callers, so none of them may delete it. The lists
    // own the states, and each one is freed once, here.
    for (DeviceBlendState* state : m_BlendStates)
        delete state;
    for (DeviceDepthState* state : m_DepthStates)
        delete state;
    for (DeviceStencilState* state : m_StencilStates)
        delete state;
    for (DeviceRasterState* state : m_RasterStates)
        delete state;
}

// [SECTION] Log
std::vector<std::string> RecordingGfxDevice::GetLog() const
{
    // The copy that is returned is made before the lock is released, so another thread cannot add
    // a line halfway through it.
    Mutex::AutoLock lock(m_LogMutex);
    return m_Log;
}

std::vector<std::string> RecordingGfxDevice::TakeLog()
{
    // Swapping under one lock reads and empties the log in a single step. A line recorded by
    // another thread lands either in the returned log or in the next one, whereas GetLog followed
    // by ClearLog could drop a line that came in between.
    Mutex::AutoLock lock(m_LogMutex);
    std::vector<std::string> log;
    log.swap(m_Log);
    return log;
}

void RecordingGfxDevice::ClearLog()
{
    Mutex::AutoLock lock(m_LogMutex);
    // Names and their counters stay as they are. If buffer#1 was made before the clear, the next
    // new buffer is still buffer#2.
    m_Log.clear();
}

int RecordingGfxDevice::CountCalls(const char* name) const
{
    Mutex::AutoLock lock(m_LogMutex);
    // The parenthesis belongs to the prefix, so that counting "Clear" does not also count
    // "ClearRandomWriteTargets(".
    const std::string prefix = std::string(name) + "(";
    int count = 0;
    // Compares just the start of a line, so a name that appears among the arguments or in the
    // result does not count. Lines added by Note count too if they start this way.
    for (const std::string& line : m_Log)
        count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

// Puts the text in unchanged, without a name or parentheses, so a test can mark a point between
// the recorded calls.
void RecordingGfxDevice::Note(const std::string& text)
{
    Mutex::AutoLock lock(m_LogMutex);
    m_Log.push_back(text);
}

// Const because the const getters are recorded as well. Lines from several threads stand in the
// order in which they took the lock.
void RecordingGfxDevice::Record(const CallLine& line) const
{
    // The text is put together before the lock is taken, so the lock covers little more than the
    // append. The arguments were formatted even earlier, when NameOf took and released the same
    // mutex.
    const std::string text = line.Text();
    Mutex::AutoLock lock(m_LogMutex);
    m_Log.push_back(text);
}

// Gives the object a name on first sight, adds it to the line as the result, records the line and
// returns the object unchanged. A caller therefore must not record the line itself, or it would
// appear twice.
template<class T>
T* RecordingGfxDevice::Named(T* object, const char* kind, CallLine& line)
{
    if (object != nullptr)
    {
        // The lock ends with this block, before Record takes the same mutex again.
        Mutex::AutoLock lock(m_LogMutex);
        // The lookup inserts an empty string for a new address, so empty means that no name was
        // given yet. An object that is returned a second time, such as a shared blend state, keeps
        // its first name.
        std::string& name = m_Names[object];
        // Numbers run separately for each kind and start at 1. Two buffers and a blend state made
        // in turn become buffer#1, buffer#2 and blend#1.
        if (name.empty())
            name = std::string(kind) + "#" + std::to_string(++m_KindCounts[kind]);
        line.SetResult(name);
    }
    else
    {
        // A failed creation is logged too, with "-> null".
        line.SetResult("null");
    }
    // Comes last because the line needs its result first. The object was already made by then, so
    // calls recorded during its creation stand above this line.
    Record(line);
    return object;
}

// Answers "null", the registered name, or "ptr" for an address it does not know. A raw address
// never gets into a line, since it would differ from run to run.
std::string RecordingGfxDevice::NameOf(const void* pointer) const
{
    if (pointer == nullptr)
        return "null";
    Mutex::AutoLock lock(m_LogMutex);
    auto it = m_Names.find(pointer);
    return it != m_Names.end() ? it->second : "ptr";
}

RenderSurfaceBase* RecordingGfxDevice::MakeBackBufferRecord(bool colorSurface, const char* name)
{
    // Made without the logged allocation, so every log starts with the test's own calls.
    RenderSurfaceBase* surface =
        static_cast<RenderSurfaceBase*>(AllocateOrAbort(kFakeSurfaceSize, 16, kMemGfxDevice, __FILE__, __LINE__));
    // The memory is raw and no constructor runs, so clearing it is what gives the fields not set
    // below a defined value.
    memset(surface, 0, kFakeSurfaceSize);
    surface->samples = 1;
    surface->colorSurface = colorSurface ? 1 : 0;
    // Marks the record as belonging to the back buffer, which sets it apart from surfaces made
    // through AllocRenderSurface.
    surface->backBuffer = 1;
    Mutex::AutoLock lock(m_LogMutex);
    // The name is entered directly, without the counters of Named, so the two records print as
    // backBufferColor and backBufferDepth with no number.
    m_Names[surface] = name;
    return surface;
}

// [SECTION] Scripted answers and fakes
void RecordingGfxDevice::SetShaderActive(int shaderStage, bool active)
{
    // A stage outside the range is ignored, in line with IsShaderActive, which answers false for
    // it.
    if (shaderStage >= 0 && shaderStage < kShaderStageCount)
        m_ShaderActive[shaderStage] = active;
}

// Walks the list that MakeBuffer links into and DestroyBuffer unlinks from. The walk takes no
// lock, so it belongs at a point where no other thread creates or deletes buffers.
int RecordingGfxDevice::GetLiveBufferCount() const
{
    int count = 0;
    for (const GfxBuffer* buffer = m_Buffers.front(); buffer != nullptr; buffer = m_Buffers.next(*buffer))
        ++count;
    return count;
}

// The count goes up in AllocRenderSurface and down in DeallocRenderSurface. The two back buffer
// records are made without those calls, so a new device reports 0.
int RecordingGfxDevice::GetLiveSurfaceCount() const
{
    Mutex::AutoLock lock(m_LogMutex);
    return m_LiveSurfaces;
}

const std::vector<uint8_t>* RecordingGfxDevice::GetBufferBytes(const GfxBuffer* buffer) const
{
    // The cast is there because AsFake takes a non-const pointer, and nothing is written through
    // it. A null buffer, or one that is not a FakeBuffer, gives null.
    const FakeBuffer* fake = AsFake(const_cast<GfxBuffer*>(buffer));
    return fake != nullptr ? &fake->bytes : nullptr;
}

// Returns the state made earlier for the same description, or makes a new one. Equal descriptions
// thus give equal pointers, and a test can compare states by address or by name.
template<class State, class Desc>
State* RecordingGfxDevice::MakeState(std::vector<State*>& made, const Desc& desc)
{
    for (State* state : made)
    {
        // Compares raw bytes, not values. Padding counts if the description has any, and a float
        // of -0.0 differs from 0.0, so such descriptions get separate states.
        if (memcmp(&state->sourceState, &desc, sizeof(Desc)) == 0)
            return state;
    }
    State* state = new State();
    // Copies the bytes as they are, padding included, so that the comparison above finds this
    // state when the same description comes again.
    memcpy(&state->sourceState, &desc, sizeof(Desc));
    // From here the list owns the state, and the destructor deletes it.
    made.push_back(state);
    return state;
}

GfxBuffer* RecordingGfxDevice::MakeBuffer(const GfxBufferDesc& desc, const void* initialData)
{
    FakeBuffer* buffer = new FakeBuffer(desc);
    // Reads as many bytes as the buffer is long, so initialData must hold at least desc.size
    // bytes. Without it the buffer keeps its zeros.
    if (initialData != nullptr)
        memcpy(buffer->bytes.data(), initialData, buffer->bytes.size());
    // Linking is what makes the buffer count in GetLiveBufferCount and lets the destructor find it
    // if nobody deletes it.
    LinkBuffer(*buffer);
    return buffer;
}

DynamicVBO* RecordingGfxDevice::MakeDynamicVBO()
{
    // A test can make the creation slow this way. CreateDynamicVBO records its line only after
    // this returns, so the delay also holds back the log entry.
    if (m_CreateDynamicVBODelay > 0.0)
        Thread::Sleep(m_CreateDynamicVBODelay);
    // Sub-allocating, with small buffers so that tests reach their ends.
    return new GenericDynamicVBO(*this, GenericDynamicVBO::kModeSubAllocate, 0, 0);
}

// Gives null both for a null pointer and for a buffer of another type, so callers need one check
// for either case.
RecordingGfxDevice::FakeBuffer* RecordingGfxDevice::AsFake(GfxBuffer* buffer) const
{
    return dynamic_cast<FakeBuffer*>(buffer);
}

void RecordingGfxDevice::DestroyBuffer(GfxBuffer* buffer)
{
    // Deleting null is allowed and does nothing, and UnlinkBuffer must not be reached with it.
    if (buffer == nullptr)
        return;
    // The list runs through the buffers themselves, so the buffer has to leave it while it still
    // exists.
    UnlinkBuffer(*buffer);
    {
        Mutex::AutoLock lock(m_LogMutex);
        // Removed before the memory is freed. A new buffer may get the same address, and with the
        // old entry in place it would take over the old name. Erasing after the delete could
        // remove a name that another thread had just registered for that address.
        m_Names.erase(buffer);
    }
    delete buffer;
}

// [SECTION] Operations
void RecordingGfxDevice::InvalidateState()
{
    // The line is written before the base class runs, here and in the other forwarding overrides,
    // so calls that the base makes back into this device follow it in the log. The qualified call
    // is needed too: without GfxDevice:: it would call itself forever.
    Record(CallLine(*this, "InvalidateState"));
    GfxDevice::InvalidateState();
}

void RecordingGfxDevice::BeforeNativePluginCall()
{
    Record(CallLine(*this, "BeforeNativePluginCall"));
    GfxDevice::BeforeNativePluginCall();
}

void RecordingGfxDevice::AfterNativePluginCall()
{
    Record(CallLine(*this, "AfterNativePluginCall"));
    GfxDevice::AfterNativePluginCall();
}

int RecordingGfxDevice::GetDeviceLevel() const
{
    // Queries are recorded like commands, so a test that compares a whole log sees them as well.
    Record(CallLine(*this, "GetDeviceLevel"));
    return GfxDevice::GetDeviceLevel();
}

void RecordingGfxDevice::SetActiveTier(int tier)
{
    Record(CallLine(*this, "SetActiveTier") << tier);
    GfxDevice::SetActiveTier(tier);
}

void RecordingGfxDevice::SetMaxBufferedFrames(int count)
{
    Record(CallLine(*this, "SetMaxBufferedFrames") << count);
    GfxDevice::SetMaxBufferedFrames(count);
}

void RecordingGfxDevice::Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // Ends here without a call to the base. The log line is the whole effect of a clear, and no
    // surface content changes.
    Record(CallLine(*this, "Clear") << flags << color << depth << stencil);
}

void RecordingGfxDevice::SetInvertProjectionMatrix(bool enable)
{
    Record(CallLine(*this, "SetInvertProjectionMatrix") << enable);
    GfxDevice::SetInvertProjectionMatrix(enable);
}

void RecordingGfxDevice::BlendBarrier()
{
    Record(CallLine(*this, "BlendBarrier"));
    GfxDevice::BlendBarrier();
}

int RecordingGfxDevice::GetParallelRenderJobCount() const
{
    Record(CallLine(*this, "GetParallelRenderJobCount"));
    return GfxDevice::GetParallelRenderJobCount();
}

int RecordingGfxDevice::GetMinObjectsPerRenderJob() const
{
    Record(CallLine(*this, "GetMinObjectsPerRenderJob"));
    return GfxDevice::GetMinObjectsPerRenderJob();
}

DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    CallLine line(*this, "CreateBlendState");
    line << state;
    // MakeState runs first, as an argument, and Named then writes the line. Two calls with the
    // same description leave two lines that both end in "-> blend#1".
    return Named(MakeState(m_BlendStates, state), "blend", line);
}

DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    CallLine line(*this, "CreateDepthState");
    line << state;
    return Named(MakeState(m_DepthStates, state), "depth", line);
}

DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    CallLine line(*this, "CreateStencilState");
    line << state;
    // The kind is part of the name and has its own counter, so the first stencil state is
    // stencil#1 however many depth or blend states came before.
    return Named(MakeState(m_StencilStates, state), "stencil", line);
}

DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    CallLine line(*this, "CreateRasterState");
    line << state;
    return Named(MakeState(m_RasterStates, state), "raster", line);
}

void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state)
{
    // Prints the name given at creation, for example SetBlendState(blend#1), which lets a test
    // follow a state from creation to use. A null state prints as null.
    Record(CallLine(*this, "SetBlendState") << state);
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    Record(CallLine(*this, "SetRasterState") << state);
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    Record(CallLine(*this, "SetDepthState") << state);
}

void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    Record(CallLine(*this, "SetStencilState") << state << stencilRef);
}

void RecordingGfxDevice::SetStereoRenderFlag(int value)
{
    Record(CallLine(*this, "SetStereoRenderFlag") << value);
    GfxDevice::SetStereoRenderFlag(value);
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    Record(CallLine(*this, "SetSRGBWrite") << enable);
    // The flag is kept here and not passed to the base, because GetSRGBWrite below answers from
    // this member.
    m_SRGBWrite = enable;
}

bool RecordingGfxDevice::GetSRGBWrite()
{
    Record(CallLine(*this, "GetSRGBWrite"));
    return m_SRGBWrite;
}

void RecordingGfxDevice::SetInvertCulling(bool enable)
{
    Record(CallLine(*this, "SetInvertCulling") << enable);
    // Kept for inspection only in this member. The base is not told, and no cull mode is worked
    // out from it here.
    m_InvertCulling = enable;
}

void RecordingGfxDevice::SetForceCullMode(int mode)
{
    Record(CallLine(*this, "SetForceCullMode") << mode);
    m_ForceCullMode = mode;
}

void RecordingGfxDevice::SetWireframe(bool enable)
{
    Record(CallLine(*this, "SetWireframe") << enable);
    // GetWireframe returns this value, so a test gets back what was last set.
    m_Wireframe = enable;
}

bool RecordingGfxDevice::GetWireframe() const
{
    Record(CallLine(*this, "GetWireframe"));
    return m_Wireframe;
}

void RecordingGfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    // The matrix is printed in full, so a test can check its values in the log. Keeping the
    // transform is left to the base class, which also answers the matrix getters below.
    Record(CallLine(*this, "SetWorldMatrixAndType") << matrix << transformType);
    GfxDevice::SetWorldMatrixAndType(matrix, transformType);
}

void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    Record(CallLine(*this, "SetWorldMatrix") << matrix);
    GfxDevice::SetWorldMatrix(matrix);
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    Record(CallLine(*this, "SetViewMatrix") << matrix);
    GfxDevice::SetViewMatrix(matrix);
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Record(CallLine(*this, "SetProjectionMatrix") << matrix);
    GfxDevice::SetProjectionMatrix(matrix);
}

void RecordingGfxDevice::UpdateViewProjectionMatrix()
{
    Record(CallLine(*this, "UpdateViewProjectionMatrix"));
    GfxDevice::UpdateViewProjectionMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetWorldViewMatrix()
{
    Record(CallLine(*this, "GetWorldViewMatrix"));
    return GfxDevice::GetWorldViewMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetWorldMatrix() const
{
    Record(CallLine(*this, "GetWorldMatrix"));
    return GfxDevice::GetWorldMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetViewMatrix() const
{
    Record(CallLine(*this, "GetViewMatrix"));
    return GfxDevice::GetViewMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetProjectionMatrix() const
{
    Record(CallLine(*this, "GetProjectionMatrix"));
    return GfxDevice::GetProjectionMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetDeviceProjectionMatrix() const
{
    Record(CallLine(*this, "GetDeviceProjectionMatrix"));
    return GfxDevice::GetDeviceProjectionMatrix();
}

void RecordingGfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool glClipSpace, bool invertY) const
{
    // The matrix is a reference that the base may change. Since the line is written first, it
    // shows the matrix as it was passed in, not the result.
    Record(CallLine(*this, "CalculateDeviceProjectionMatrix") << matrix << glClipSpace << invertY);
    GfxDevice::CalculateDeviceProjectionMatrix(matrix, glClipSpace, invertY);
}

void RecordingGfxDevice::SetOddNegativeScale(bool oddNegativeScale)
{
    Record(CallLine(*this, "SetOddNegativeScale") << oddNegativeScale);
    m_OddNegativeScale = oddNegativeScale;
}

void RecordingGfxDevice::SetViewport(const RectInt& rect)
{
    Record(CallLine(*this, "SetViewport") << rect);
    // Stored as given, with no clamping to the size of the bound target, and returned unchanged by
    // GetViewport.
    m_Viewport = rect;
}

RectInt RecordingGfxDevice::GetViewport() const
{
    Record(CallLine(*this, "GetViewport"));
    return m_Viewport;
}

void RecordingGfxDevice::SetScissorRect(const RectInt& rect)
{
    Record(CallLine(*this, "SetScissorRect") << rect);
    // Setting a rectangle also switches the scissor on. There is no separate call here that
    // enables it.
    m_ScissorEnabled = true;
    m_Scissor = rect;
}

void RecordingGfxDevice::DisableScissor()
{
    Record(CallLine(*this, "DisableScissor"));
    // The rectangle stays in place, so GetScissorRect still returns the last one and
    // IsScissorEnabled has to be asked for the state.
    m_ScissorEnabled = false;
}

bool RecordingGfxDevice::IsScissorEnabled() const
{
    Record(CallLine(*this, "IsScissorEnabled"));
    return m_ScissorEnabled;
}

RectInt RecordingGfxDevice::GetScissorRect() const
{
    Record(CallLine(*this, "GetScissorRect"));
    return m_Scissor;
}

void RecordingGfxDevice::SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings)
{
    CallLine line(*this, "SetTextures");
    line << shaderStage << count;
    // Bindings print as (unit,sampler,texture), so two of them on stage 1 read SetTextures(1, 2,
    // (0,3,7), (1,3,8)). With a null array the count is still shown but no group follows, as in
    // SetTextures(1, 2).
    for (int i = 0; bindings != nullptr && i < count; ++i)
        line.Raw(Printf("(%d,%d,%d)", bindings[i].unit, bindings[i].sampler, bindings[i].texture));
    Record(line);
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMaps, int colorSpace, int compareMode)
{
    // Just recorded. No parameters are kept for the texture, so the log is the one place to check
    // them.
    Record(CallLine(*this, "SetTextureParams") << texture << dimension << filter << wrap << anisoLevel << mipBias << hasMipMaps << colorSpace << compareMode);
}

void RecordingGfxDevice::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    // The sheet is printed by reference, not by content, and ends here. The shared variant below
    // goes on to the base class after its line.
    Record(CallLine(*this, "SetShaderPropertiesCopied") << properties);
}

void RecordingGfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    Record(CallLine(*this, "SetShaderPropertiesShared") << properties);
    GfxDevice::SetShaderPropertiesShared(properties);
}

GpuProgram* RecordingGfxDevice::CreateGpuProgram(int programType, const void* source, size_t sourceSize, CreateGpuProgramOutput& output)
{
    // The source shows as a pointer next to its size, and the output record by reference. The line
    // is written before the base fills that record in, and it does not carry the program returned.
    Record(CallLine(*this, "CreateGpuProgram") << programType << source << sourceSize << output);
    return GfxDevice::CreateGpuProgram(programType, source, sourceSize, output);
}

void RecordingGfxDevice::SetShadersMainThread(const Pictrix::SubProgram* const* stagePrograms, const ShaderPropertySheet* properties, const void* parameterData)
{
    Record(CallLine(*this, "SetShadersMainThread") << stagePrograms << properties << parameterData);
}

bool RecordingGfxDevice::IsShaderActive(int shaderStage) const
{
    Record(CallLine(*this, "IsShaderActive") << shaderStage);
    // The answers come from SetShaderActive. The range test stands first, so a stage outside the
    // table gives false and the table is not read. The call has been recorded by then, with the
    // stage as it was asked for.
    return shaderStage >= 0 && shaderStage < kShaderStageCount && m_ShaderActive[shaderStage];
}

void RecordingGfxDevice::DestroySubProgram(Pictrix::SubProgram* subProgram)
{
    // Recorded only. The pointer is looked up by address and never followed, so a test may pass
    // one that points to no real program.
    Record(CallLine(*this, "DestroySubProgram") << subProgram);
}

void RecordingGfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    Record(CallLine(*this, "DestroyGpuProgram") << program);
    GfxDevice::DestroyGpuProgram(program);
}

void RecordingGfxDevice::SetConstantBufferInfo(int nameId, int size, const void* data)
{
    Record(CallLine(*this, "SetConstantBufferInfo") << nameId << size << data);
    GfxDevice::SetConstantBufferInfo(nameId, size, data);
}

GfxBuffer* RecordingGfxDevice::CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags)
{
    CallLine line(*this, "CreateBuffer");
    line << desc << initialData << flags;
    // A 64-byte buffer with target 1, usage fields of 0 and no data logs CreateBuffer({size 64
    // target 1 usage 0 0 0}, null, 0) -> buffer#1. The flags appear in the line but do not change
    // the buffer.
    return Named(MakeBuffer(desc, initialData), "buffer", line);
}

void RecordingGfxDevice::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t mode)
{
    Record(CallLine(*this, "UpdateBuffer") << buffer << data << mode);
    // Replaces the whole content, so data must hold at least as many bytes as the buffer. The mode
    // has no influence on the copy, and null data leaves the old bytes in place.
    if (FakeBuffer* fake = AsFake(buffer); fake != nullptr && data != nullptr)
        memcpy(fake->bytes.data(), data, fake->bytes.size());
}

void* RecordingGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Record(CallLine(*this, "BeginBufferWrite") << buffer << offset << size);
    FakeBuffer* fake = AsFake(buffer);
    if (fake == nullptr)
        return nullptr;
    // Offset 0 with size 0 stands for the whole buffer. With another offset a size of 0 stays as
    // it is and asks for an empty range.
    if (offset == 0 && size == 0)
        size = fake->bytes.size();
    // The offset is checked first so that the subtraction cannot wrap below zero, and offset +
    // size is avoided because that sum could overflow. In a 64-byte buffer, offset 8 with size 100
    // fails because 100 is more than the 56 bytes left, while offset 8 with size 56 just fits.
    if (offset > fake->bytes.size() || size > fake->bytes.size() - offset)
        return nullptr;
    // Points straight into the vector, so writes take effect at once.
    return fake->bytes.data() + offset;
}

void RecordingGfxDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    // Nothing is left to copy, since the caller wrote into the buffer's own bytes. The byte count
    // is not compared with the range that was opened.
    Record(CallLine(*this, "EndBufferWrite") << buffer << bytesWritten);
}

void RecordingGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    // Has to come before the buffer is destroyed, because DestroyBuffer erases the name this line
    // prints. A null buffer logs DeleteBuffer(null) and nothing else happens.
    Record(CallLine(*this, "DeleteBuffer") << buffer);
    DestroyBuffer(buffer);
}

VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const VertexChannelLayout& channels)
{
    CallLine line(*this, "GetVertexDeclaration");
    line << channels;
    // The cache owns the declaration, so the caller must not delete it. If the cache returns one
    // that was named before, the line repeats that name and shows that it was reused.
    return Named(m_DeclarationCache->GetVertexDeclaration(channels), "declaration", line);
}

void RecordingGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDeclaration, uint32_t channelMask)
{
    CallLine line(*this, "DrawBuffers");
    line << indexBuffer;
    // The streams print one by one as name and stride. A null array adds none, and the count that
    // follows still shows what the caller claimed.
    for (int i = 0; vertexStreams != nullptr && i < streamCount; ++i)
        line << vertexStreams[i];
    line << streamCount << drawRangeCount << vertexDeclaration << channelMask;
    for (int i = 0; drawRanges != nullptr && i < drawRangeCount; ++i)
    {
        const DrawBuffersRange& r = drawRanges[i];
        // The fields stand in the order topology, first index byte, index count, base vertex,
        // first vertex, vertex count, instance count, base instance. An indexed quad could read
        // DrawBuffers(buffer#2, buffer#1/32, 1, 1, declaration#1, 7, (0 0 6 0 0 4 1 0)): six
        // indices from byte 0, four vertices, one instance.
        line.Raw(Printf("(%d %u %u %u %u %u %u %u)", r.topology, r.firstIndexByte, r.indexCount, r.baseVertex,
                        r.firstVertex, r.vertexCount, r.instanceCount, r.baseInstance));
    }
    Record(line);
    GfxDevice::DrawBuffers(indexBuffer, vertexStreams, streamCount, drawRanges, drawRangeCount, vertexDeclaration,
                           channelMask);
}

void RecordingGfxDevice::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, VertexDeclaration* vertexDeclaration, int topology, ComputeBufferID argsBuffer, uint32_t argsOffset)
{
    // Here the stream array is printed as one pointer, not stream by stream as in DrawBuffers, so
    // buffers and strides do not show.
    Record(CallLine(*this, "DrawBuffersIndirect") << indexBuffer << vertexStreams << streamCount << vertexDeclaration << topology << argsBuffer << argsOffset);
    GfxDevice::DrawBuffersIndirect(indexBuffer, vertexStreams, streamCount, vertexDeclaration, topology, argsBuffer, argsOffset);
}

void RecordingGfxDevice::ScheduleGeometryJobs(GeometryJobFunc* jobFunction, const GeometryJobInstruction* jobs, int count)
{
    Record(CallLine(*this, "ScheduleGeometryJobs") << jobFunction << jobs << count);
    GfxDevice::ScheduleGeometryJobs(jobFunction, jobs, count);
}

void RecordingGfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* jobFunction, GeometryJobCombineFunc* combineFunction, void (*afterSchedule)(void*), DynamicVBOGeometryJobInstruction* jobs, int count, int topology, DynamicChunkHandle* outChunk)
{
    // The callback prints as "function" or null, since its address would differ between runs. The
    // base does the scheduling, and work it sends back through this device is recorded below this
    // line.
    Record(CallLine(*this, "ScheduleDynamicVBOGeometryJobs") << jobFunction << combineFunction << afterSchedule << jobs << count << topology << outChunk);
    GfxDevice::ScheduleDynamicVBOGeometryJobs(jobFunction, combineFunction, afterSchedule, jobs, count, topology, outChunk);
}

void RecordingGfxDevice::SyncGeometryJob(uint32_t fenceId)
{
    Record(CallLine(*this, "SyncGeometryJob") << fenceId);
    GfxDevice::SyncGeometryJob(fenceId);
}

void RecordingGfxDevice::SyncAllGeometryJobs()
{
    Record(CallLine(*this, "SyncAllGeometryJobs"));
    GfxDevice::SyncAllGeometryJobs();
}

void RecordingGfxDevice::SyncPendingJobFences()
{
    Record(CallLine(*this, "SyncPendingJobFences"));
    GfxDevice::SyncPendingJobFences();
}

void RecordingGfxDevice::BeginDynamicBatching(uint32_t shaderChannels, uint32_t vertexBufferChannels, uint32_t stride, const VertexFormat* vertexFormat, uint32_t maxVertices, uint32_t maxIndices, int topology)
{
    Record(CallLine(*this, "BeginDynamicBatching") << shaderChannels << vertexBufferChannels << stride << vertexFormat << maxVertices << maxIndices << topology);
    GfxDevice::BeginDynamicBatching(shaderChannels, vertexBufferChannels, stride, vertexFormat, maxVertices, maxIndices, topology);
}

void RecordingGfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertexData, uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, int transformFlags, const void* extra)
{
    // Of the geometry only pointers and counts reach the log. The vertices and indices are not
    // read by this override.
    Record(CallLine(*this, "DynamicBatchMesh") << matrix << vertexData << firstVertex << vertexCount << indices << indexCount << transformFlags << extra);
    GfxDevice::DynamicBatchMesh(matrix, vertexData, firstVertex, vertexCount, indices, indexCount, transformFlags, extra);
}

void RecordingGfxDevice::EndDynamicBatching(int transformType)
{
    Record(CallLine(*this, "EndDynamicBatching") << transformType);
    GfxDevice::EndDynamicBatching(transformType);
}

void RecordingGfxDevice::AddSetPassCall()
{
    Record(CallLine(*this, "AddSetPassCall"));
    GfxDevice::AddSetPassCall();
}

void RecordingGfxDevice::ReleaseThreadSharedObject(ThreadSharedObject* object, MemLabelIdentifier label)
{
    // Logged before the base gets the object, which may be gone afterwards. The label prints as
    // its number.
    Record(CallLine(*this, "ReleaseThreadSharedObject") << object << label);
    GfxDevice::ReleaseThreadSharedObject(object, label);
}

void RecordingGfxDevice::ReleaseThreadSharedTextureData(ThreadSharedObject* object)
{
    Record(CallLine(*this, "ReleaseThreadSharedTextureData") << object);
    GfxDevice::ReleaseThreadSharedTextureData(object);
}

void RecordingGfxDevice::ReleaseThreadSharedScratch(ThreadSharedObject* object)
{
    Record(CallLine(*this, "ReleaseThreadSharedScratch") << object);
    GfxDevice::ReleaseThreadSharedScratch(object);
}

GPUSkinPoseBuffer* RecordingGfxDevice::CreateGPUSkinPoseBuffer()
{
    Record(CallLine(*this, "CreateGPUSkinPoseBuffer"));
    return GfxDevice::CreateGPUSkinPoseBuffer();
}

void RecordingGfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    Record(CallLine(*this, "DeleteGPUSkinPoseBuffer") << buffer);
    GfxDevice::DeleteGPUSkinPoseBuffer(buffer);
}

void RecordingGfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const GPUSkinPoseData* bones)
{
    Record(CallLine(*this, "UpdateSkinPoseBuffer") << buffer << bones);
    GfxDevice::UpdateSkinPoseBuffer(buffer, bones);
}

void RecordingGfxDevice::SkinOnGPU(const GPUSkinningInfo& info)
{
    Record(CallLine(*this, "SkinOnGPU") << info);
    GfxDevice::SkinOnGPU(info);
}

RenderSurfaceBase* RecordingGfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, int dimension, int format, uint32_t flags)
{
    // The surface itself is made by the base class. If that goes through AllocRenderSurface or
    // CreateColorSurfacePlatform of this device, their lines follow this one, and the name of the
    // surface appears there and not here.
    Record(CallLine(*this, "CreateRenderColorSurface") << texture << width << height << samples << depth << dimension << format << flags);
    return GfxDevice::CreateRenderColorSurface(texture, width, height, samples, depth, dimension, format, flags);
}

RenderSurfaceBase* RecordingGfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int depth, int dimension, int depthFormat, uint32_t flags)
{
    Record(CallLine(*this, "CreateRenderDepthSurface") << texture << width << height << samples << depth << dimension << depthFormat << flags);
    return GfxDevice::CreateRenderDepthSurface(texture, width, height, samples, depth, dimension, depthFormat, flags);
}

void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    // The pointer is passed by reference, so the base can change the caller's variable. Recording
    // first makes sure the line names the surface that was handed in.
    Record(CallLine(*this, "DestroyRenderSurface") << surface);
    GfxDevice::DestroyRenderSurface(surface);
}

void RecordingGfxDevice::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    // No samples are resolved, and the call stops at the log, unlike the depth variant below,
    // which is passed on.
    Record(CallLine(*this, "ResolveColorSurface") << source << destination);
}

void RecordingGfxDevice::ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface)
{
    Record(CallLine(*this, "ResolveDepthIntoTexture") << colorSurface << depthSurface);
    GfxDevice::ResolveDepthIntoTexture(colorSurface, depthSurface);
}

void RecordingGfxDevice::DiscardContents(RenderSurfaceBase*& surface)
{
    // The surface and the caller's pointer both stay as they were.
    Record(CallLine(*this, "DiscardContents") << surface);
}

void RecordingGfxDevice::SkipNextUnresolveOnActiveTargets()
{
    Record(CallLine(*this, "SkipNextUnresolveOnActiveTargets"));
    GfxDevice::SkipNextUnresolveOnActiveTargets();
}

void RecordingGfxDevice::SkipNextUnresolveOnSurface(RenderSurfaceBase* surface)
{
    Record(CallLine(*this, "SkipNextUnresolveOnSurface") << surface);
    GfxDevice::SkipNextUnresolveOnSurface(surface);
}

RenderSurfaceBase* RecordingGfxDevice::GetActiveRenderColorSurface(int index) const
{
    Record(CallLine(*this, "GetActiveRenderColorSurface") << index);
    // An index outside the bound targets gives null, negative ones included. The limit is the
    // current count and not the array size, so with just the back buffer bound index 0 is the one
    // that gives a surface.
    return index >= 0 && index < m_ActiveColorCount ? m_ActiveColors[index] : nullptr;
}

RenderSurfaceBase* RecordingGfxDevice::GetActiveRenderDepthSurface() const
{
    Record(CallLine(*this, "GetActiveRenderDepthSurface"));
    return m_ActiveDepth;
}

int RecordingGfxDevice::GetActiveRenderTargetCount() const
{
    Record(CallLine(*this, "GetActiveRenderTargetCount"));
    return m_ActiveColorCount;
}

int RecordingGfxDevice::GetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase*& depth) const
{
    // The two outputs are logged before they are filled, so the line does not tell which targets
    // were found.
    Record(CallLine(*this, "GetActiveRenderTargets") << colors << depth);
    return GfxDevice::GetActiveRenderTargets(colors, depth);
}

int RecordingGfxDevice::GetActiveRenderTargetWidth() const
{
    Record(CallLine(*this, "GetActiveRenderTargetWidth"));
    return GfxDevice::GetActiveRenderTargetWidth();
}

int RecordingGfxDevice::GetActiveRenderTargetHeight() const
{
    Record(CallLine(*this, "GetActiveRenderTargetHeight"));
    return GfxDevice::GetActiveRenderTargetHeight();
}

bool RecordingGfxDevice::IsActiveRenderTargetBackBuffer() const
{
    Record(CallLine(*this, "IsActiveRenderTargetBackBuffer"));
    return GfxDevice::IsActiveRenderTargetBackBuffer();
}

RenderSurfaceBase* RecordingGfxDevice::GetBackBufferColorSurface() const
{
    Record(CallLine(*this, "GetBackBufferColorSurface"));
    return GfxDevice::GetBackBufferColorSurface();
}

RenderSurfaceBase* RecordingGfxDevice::GetBackBufferDepthSurface() const
{
    Record(CallLine(*this, "GetBackBufferDepthSurface"));
    return GfxDevice::GetBackBufferDepthSurface();
}

void RecordingGfxDevice::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Record(CallLine(*this, "SetBackBufferSurfaces") << color << depth);
    GfxDevice::SetBackBufferSurfaces(color, depth);
}

int RecordingGfxDevice::GetRenderSurfaceSize(bool colorSurface) const
{
    Record(CallLine(*this, "GetRenderSurfaceSize") << colorSurface);
    // Colour and depth surfaces get the same size, which is also the one MakeBackBufferRecord
    // allocates, so all fake surface records are equally large.
    return kFakeSurfaceSize;
}

RenderSurfaceBase* RecordingGfxDevice::AllocRenderSurface(bool colorSurface)
{
    CallLine line(*this, "AllocRenderSurface");
    line << colorSurface;
    // Named takes and releases the log mutex twice, once for the name and once for the line. That
    // is why the lock for the counter is taken after this statement and not at the top.
    RenderSurfaceBase* surface = Named(GfxDevice::AllocRenderSurface(colorSurface), "surface", line);
    Mutex::AutoLock lock(m_LogMutex);
    // The counter shares the log mutex because GetLiveSurfaceCount may be asked from another
    // thread.
    ++m_LiveSurfaces;
    return surface;
}

void RecordingGfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    // Written while the name is still registered. After the block below the surface would print as
    // "ptr".
    Record(CallLine(*this, "DeallocRenderSurface") << surface);
    {
        Mutex::AutoLock lock(m_LogMutex);
        // Erased before the base frees the memory, for the same reason as in DestroyBuffer: the
        // address may be handed out again at once, and the new surface must get a name of its own.
        m_Names.erase(surface);
        --m_LiveSurfaces;
    }
    GfxDevice::DeallocRenderSurface(surface);
}

bool RecordingGfxDevice::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    Record(CallLine(*this, "CreateColorSurfacePlatform") << surface << format);
    // One switch decides the result of both the colour and the depth variant, which lets a test
    // run the paths taken when the creation of a surface fails. No platform object is made in
    // either case.
    return m_SurfaceCreationSucceeds;
}

bool RecordingGfxDevice::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    Record(CallLine(*this, "CreateDepthSurfacePlatform") << surface << depthFormat);
    return m_SurfaceCreationSucceeds;
}

void RecordingGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    Record(CallLine(*this, "DestroyRenderSurfacePlatform") << surface);
    // A bound surface that goes away leaves the back buffer bound.
    bool bound = surface == m_ActiveDepth;
    // Looks at the bound slots only. One match among the colours or the depth target is enough.
    for (int i = 0; i < m_ActiveColorCount; ++i)
        bound = bound || m_ActiveColors[i] == surface;
    // Destroying a surface that is not in use leaves the current targets alone.
    if (!bound)
        return;
    // One lost surface drops the whole set. With three colour targets bound and the second one
    // destroyed, the slots are emptied, the back buffer takes slot 0 and the depth target, and the
    // count becomes 1. Without this the getters would go on returning a pointer to the destroyed
    // surface.
    for (RenderSurfaceBase*& color : m_ActiveColors)
        color = nullptr;
    m_ActiveColors[0] = m_BackBufferColor;
    m_ActiveDepth = m_BackBufferDepth;
    m_ActiveColorCount = 1;
}

void RecordingGfxDevice::AliasRenderSurface(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    Record(CallLine(*this, "AliasRenderSurface") << destination << source);
    GfxDevice::AliasRenderSurface(destination, source);
}

void RecordingGfxDevice::AssignRenderSurfaceTextureID(RenderSurfaceBase* surface, TextureID oldTexture)
{
    Record(CallLine(*this, "AssignRenderSurfaceTextureID") << surface << oldTexture);
    GfxDevice::AssignRenderSurfaceTextureID(surface, oldTexture);
}

bool RecordingGfxDevice::IsRenderTextureSizeSupported(int width, int height, int format, int depthFormat) const
{
    Record(CallLine(*this, "IsRenderTextureSizeSupported") << width << height << format << depthFormat);
    return GfxDevice::IsRenderTextureSizeSupported(width, height, format, depthFormat);
}

void RecordingGfxDevice::SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    Record(CallLine(*this, "SetSurfaceFlags") << surface << flags);
    GfxDevice::SetSurfaceFlags(surface, flags);
}

TextureID RecordingGfxDevice::CreateTextureID()
{
    // The line carries no result, so the id the base returns shows in the log only once it is
    // passed to another call.
    Record(CallLine(*this, "CreateTextureID"));
    return GfxDevice::CreateTextureID();
}

void RecordingGfxDevice::FreeTextureID(TextureID texture)
{
    Record(CallLine(*this, "FreeTextureID") << texture);
    GfxDevice::FreeTextureID(texture);
}

void RecordingGfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension)
{
    Record(CallLine(*this, "RegisterNativeTexture") << texture << nativeTexture << dimension);
    GfxDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
}

void RecordingGfxDevice::UnregisterNativeTexture(TextureID texture)
{
    Record(CallLine(*this, "UnregisterNativeTexture") << texture);
    GfxDevice::UnregisterNativeTexture(texture);
}

void RecordingGfxDevice::UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    // The pixels are neither read nor kept. What a test can check is the size, the format and the
    // flags in the line, and whether data was null.
    Record(CallLine(*this, "UploadTexture2D") << texture << data << size << width << height << format << mipCount << uploadFlags << colorSpace);
}

void RecordingGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y, int width, int height, int format, int colorSpace)
{
    Record(CallLine(*this, "UploadTextureSubData2D") << texture << data << size << mipLevel << x << y << width << height << format << colorSpace);
}

void RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int width, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    Record(CallLine(*this, "UploadTextureCube") << texture << data << size << faceSize << width << format << mipCount << uploadFlags << colorSpace);
}

void RecordingGfxDevice::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t uploadFlags)
{
    Record(CallLine(*this, "UploadTexture3D") << texture << data << size << width << height << depth << format << mipCount << uploadFlags);
}

void RecordingGfxDevice::DeleteTexture(TextureID texture)
{
    Record(CallLine(*this, "DeleteTexture") << texture);
}

void RecordingGfxDevice::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width, int height, int depth, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    Record(CallLine(*this, "UploadTexture2DArray") << texture << data << sliceSize << width << height << depth << format << mipCount << uploadFlags << colorSpace);
    GfxDevice::UploadTexture2DArray(texture, data, sliceSize, width, height, depth, format, mipCount, uploadFlags, colorSpace);
}

void RecordingGfxDevice::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width, int cubeCount, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    Record(CallLine(*this, "UploadTextureCubeArray") << texture << data << faceSize << width << cubeCount << format << mipCount << uploadFlags << colorSpace);
    // The bytes are kept because the caller's data need not outlive the call. A count of 0 or less
    // must not get to the multiplication, where a negative number turned into size_t would become
    // huge. Six faces make a cube, so a face size of 16 with 2 cubes copies 16 * 2 * 6 = 192
    // bytes, and data must hold that many.
    if (data != nullptr && cubeCount > 0)
        m_LastCubeArrayBytes.assign(data, data + faceSize * (size_t)cubeCount * 6u);
    else
        m_LastCubeArrayBytes.clear();
    // Passed on even when there is no data. The kept bytes were emptied in that case, so a test
    // does not mistake an earlier upload for this one.
    GfxDevice::UploadTextureCubeArray(texture, data, faceSize, width, cubeCount, format, mipCount, uploadFlags, colorSpace);
}

void RecordingGfxDevice::GenerateMips(RenderSurfaceBase* surface)
{
    Record(CallLine(*this, "GenerateMips") << surface);
    GfxDevice::GenerateMips(surface);
}

void RecordingGfxDevice::CopyTexture(TextureID source, TextureID destination)
{
    Record(CallLine(*this, "CopyTexture") << source << destination);
    GfxDevice::CopyTexture(source, destination);
}

void RecordingGfxDevice::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceMipCount, TextureID destination, int destinationElement, int destinationMip, int destinationMipCount)
{
    Record(CallLine(*this, "CopyTextureElement") << source << sourceElement << sourceMip << sourceMipCount << destination << destinationElement << destinationMip << destinationMipCount);
    GfxDevice::CopyTextureElement(source, sourceElement, sourceMip, sourceMipCount, destination, destinationElement, destinationMip, destinationMipCount);
}

void RecordingGfxDevice::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceMipCount, int sourceX, int sourceY, int width, int height, TextureID destination, int destinationElement, int destinationMip, int destinationX, int destinationY)
{
    Record(CallLine(*this, "CopyTextureRegion") << source << sourceElement << sourceMip << sourceMipCount << sourceX << sourceY << width << height << destination << destinationElement << destinationMip << destinationX << destinationY);
    GfxDevice::CopyTextureRegion(source, sourceElement, sourceMip, sourceMipCount, sourceX, sourceY, width, height, destination, destinationElement, destinationMip, destinationX, destinationY);
}

SparseTextureInfo RecordingGfxDevice::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int colorSpace)
{
    // As with the other creating calls that are answered by the base class, the line shows the
    // request and not the returned record.
    Record(CallLine(*this, "CreateSparseTexture") << texture << width << height << format << mipCount << colorSpace);
    return GfxDevice::CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
}

void RecordingGfxDevice::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize, int dataStride)
{
    Record(CallLine(*this, "UploadSparseTextureTile") << texture << tileX << tileY << mip << data << dataSize << dataStride);
    GfxDevice::UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, dataStride);
}

bool RecordingGfxDevice::CaptureScreenshotSupported() const
{
    Record(CallLine(*this, "CaptureScreenshotSupported"));
    // Fits CaptureScreenshot below, which also fails, so code that asks first does not try.
    return false;
}

void RecordingGfxDevice::OnFramePresentHook()
{
    Record(CallLine(*this, "OnFramePresentHook"));
    GfxDevice::OnFramePresentHook();
}

void RecordingGfxDevice::BeginFrame()
{
    Record(CallLine(*this, "BeginFrame"));
    // Kept by the device itself and cleared again in EndFrame, with no call to the base in either.
    // Calls in the wrong order are not rejected here, they just show in the log.
    m_InsideFrame = true;
}

void RecordingGfxDevice::EndFrame()
{
    // The wait comes before the line is written and before m_InsideFrame is cleared. While it
    // lasts, other threads still see the frame as open, and lines they record stand above
    // EndFrame. A delay of 0 skips the sleep.
    if (m_EndFrameDelay > 0.0)
        Thread::Sleep(m_EndFrameDelay);
    Record(CallLine(*this, "EndFrame"));
    m_InsideFrame = false;
}

void RecordingGfxDevice::PresentFrame(int eye)
{
    Record(CallLine(*this, "PresentFrame") << eye);
    // Called in place of the base version of PresentFrame, so presenting still publishes the frame
    // statistics although no image is shown.
    CopyFrameStatsToDestination();
}

void RecordingGfxDevice::PresentFrameToDisplay(int displayIndex)
{
    Record(CallLine(*this, "PresentFrameToDisplay") << displayIndex);
    GfxDevice::PresentFrameToDisplay(displayIndex);
}

void RecordingGfxDevice::SetDynamicVBOFrame(uint32_t frame)
{
    Record(CallLine(*this, "SetDynamicVBOFrame") << frame);
    GfxDevice::SetDynamicVBOFrame(frame);
}

bool RecordingGfxDevice::IsValidState()
{
    Record(CallLine(*this, "IsValidState"));
    // The answer is set by the test, as is the one of HandleInvalidState below. Together they let
    // a test play through a lost device and its recovery without a real one.
    return m_ValidState;
}

bool RecordingGfxDevice::HandleInvalidState()
{
    Record(CallLine(*this, "HandleInvalidState"));
    return m_HandleInvalidStateResult;
}

void RecordingGfxDevice::ResetDynamicResources()
{
    Record(CallLine(*this, "ResetDynamicResources"));
    GfxDevice::ResetDynamicResources();
}

void RecordingGfxDevice::Flush()
{
    Record(CallLine(*this, "Flush"));
    GfxDevice::Flush();
}

void RecordingGfxDevice::Finish()
{
    // Returns at once, since there is no GPU work to wait for. Flush above is passed on to the
    // base after its line.
    Record(CallLine(*this, "Finish"));
}

uint32_t RecordingGfxDevice::InsertCPUFence()
{
    Record(CallLine(*this, "InsertCPUFence"));
    // The fence value comes from the base and is not part of the line. It becomes visible in the
    // log when it is handed to WaitOnCPUFence.
    return GfxDevice::InsertCPUFence();
}

uint32_t RecordingGfxDevice::GetNextCPUFence()
{
    Record(CallLine(*this, "GetNextCPUFence"));
    return GfxDevice::GetNextCPUFence();
}

void RecordingGfxDevice::WaitOnCPUFence(uint32_t fence)
{
    Record(CallLine(*this, "WaitOnCPUFence") << fence);
    GfxDevice::WaitOnCPUFence(fence);
}

void RecordingGfxDevice::AcquireThreadOwnership()
{
    Record(CallLine(*this, "AcquireThreadOwnership"));
    GfxDevice::AcquireThreadOwnership();
}

void RecordingGfxDevice::ReleaseThreadOwnership()
{
    Record(CallLine(*this, "ReleaseThreadOwnership"));
    GfxDevice::ReleaseThreadOwnership();
}

void RecordingGfxDevice::ImmediateVertex(float x, float y, float z)
{
    // Coordinates print through FloatText, so a vertex at 0.5, 1, 0 reads ImmediateVertex(0.5, 1,
    // 0).
    Record(CallLine(*this, "ImmediateVertex") << x << y << z);
    GfxDevice::ImmediateVertex(x, y, z);
}

void RecordingGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Record(CallLine(*this, "ImmediateNormal") << x << y << z);
    GfxDevice::ImmediateNormal(x, y, z);
}

void RecordingGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Record(CallLine(*this, "ImmediateColor") << r << g << b << a);
    GfxDevice::ImmediateColor(r, g, b, a);
}

void RecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    Record(CallLine(*this, "ImmediateTexCoordAll") << x << y << z);
    GfxDevice::ImmediateTexCoordAll(x, y, z);
}

void RecordingGfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    Record(CallLine(*this, "ImmediateTexCoord") << unit << x << y << z);
    GfxDevice::ImmediateTexCoord(unit, x, y, z);
}

void RecordingGfxDevice::ImmediateBegin(int mode, int channels)
{
    Record(CallLine(*this, "ImmediateBegin") << mode << channels);
    GfxDevice::ImmediateBegin(mode, channels);
}

void RecordingGfxDevice::ImmediateEnd()
{
    Record(CallLine(*this, "ImmediateEnd"));
    GfxDevice::ImmediateEnd();
}

bool RecordingGfxDevice::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    Record(CallLine(*this, "CaptureScreenshot") << x << y << width << height << rgba32);
    // Reports failure and leaves the caller's pixels untouched, so whatever the array held before
    // is still in it.
    return false;
}

bool RecordingGfxDevice::ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX, int destinationY)
{
    Record(CallLine(*this, "ReadbackImage") << image << x << y << width << height << destinationX << destinationY);
    // Fails without writing to the image. GradientReadbackGfxDevice overrides this for tests that
    // need pixels.
    return false;
}

// Logs through the recording version, ignores its false, and then fills the rectangle with a
// pattern that depends on the source position, so a test can tell which source pixel ended up
// where.
bool GradientReadbackGfxDevice::ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX,
                                              int destinationY)
{
    RecordingGfxDevice::ReadbackImage(image, x, y, width, height, destinationX, destinationY);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
        {
            // Assumes four bytes per pixel. Nothing is clipped, so the image must be able to hold
            // the whole rectangle at the destination position.
            uint8_t* p = image.GetRowPtr(destinationY + row) + (destinationX + col) * 4;
            // Source coordinates go into the first two bytes, cut to eight bits, so column 260 is
            // stored as 4. Reading from (10, 20) to (2, 1), the pixel at row 0, column 3 lands in
            // image row 1 at byte (2 + 3) * 4 = 20 and holds 13, 20, 7, 255.
            p[0] = (uint8_t)(x + col);
            p[1] = (uint8_t)(y + row);
            // The last two bytes are the same for all pixels, so they stay recognisable if
            // channels change places on the way.
            p[2] = 7;
            p[3] = 255;
        }
    // Also returned for an empty rectangle, where the loops write nothing.
    return true;
}

void RecordingGfxDevice::GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase* depthSurface, int x, int y, int width, int height)
{
    // No pixels are copied, so the surface keeps what it had.
    Record(CallLine(*this, "GrabIntoRenderTexture") << surface << depthSurface << x << y << width << height);
}

void RecordingGfxDevice::BeforeDrawCall()
{
    // Stops here, while AfterDrawCall below also runs the base version.
    Record(CallLine(*this, "BeforeDrawCall"));
}

void RecordingGfxDevice::AfterDrawCall()
{
    Record(CallLine(*this, "AfterDrawCall"));
    GfxDevice::AfterDrawCall();
}

void RecordingGfxDevice::SetActiveContext(void* context)
{
    Record(CallLine(*this, "SetActiveContext") << context);
    GfxDevice::SetActiveContext(context);
}

void RecordingGfxDevice::ResetFrameStats()
{
    Record(CallLine(*this, "ResetFrameStats"));
    GfxDevice::ResetFrameStats();
}

void RecordingGfxDevice::BeginFrameStats()
{
    Record(CallLine(*this, "BeginFrameStats"));
    GfxDevice::BeginFrameStats();
}

void RecordingGfxDevice::EndFrameStats()
{
    Record(CallLine(*this, "EndFrameStats"));
    GfxDevice::EndFrameStats();
}

void RecordingGfxDevice::SaveStats()
{
    Record(CallLine(*this, "SaveStats"));
    GfxDevice::SaveStats();
}

void RecordingGfxDevice::RestoreStats()
{
    Record(CallLine(*this, "RestoreStats"));
    GfxDevice::RestoreStats();
}

void RecordingGfxDevice::SynchronizeStats()
{
    Record(CallLine(*this, "SynchronizeStats"));
    GfxDevice::SynchronizeStats();
}

void RecordingGfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    Record(CallLine(*this, "SetGlobalDepthBias") << bias << slopeBias);
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
}

void RecordingGfxDevice::GetGlobalDepthBias(float& bias, float& slopeBias) const
{
    // Both references are outputs. The line is written before the base fills them, so it shows
    // what the caller's variables held on entry and not the bias that is returned.
    Record(CallLine(*this, "GetGlobalDepthBias") << bias << slopeBias);
    GfxDevice::GetGlobalDepthBias(bias, slopeBias);
}

void RecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    // The name is printed in quotes, as in SetTextureName(5, "Albedo"), and a missing one as null.
    Record(CallLine(*this, "SetTextureName") << texture << name);
    GfxDevice::SetTextureName(texture, name);
}

void RecordingGfxDevice::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    Record(CallLine(*this, "SetRenderSurfaceName") << surface << name);
    GfxDevice::SetRenderSurfaceName(surface, name);
}

void RecordingGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // This does not change how the log refers to the buffer. Later lines still say buffer#1,
    // because the names in m_Names are separate from the ones set here.
    Record(CallLine(*this, "SetBufferName") << buffer << name);
    GfxDevice::SetBufferName(buffer, name);
}

void RecordingGfxDevice::SetGpuProgramName(GpuProgram* program, const char* name)
{
    Record(CallLine(*this, "SetGpuProgramName") << program << name);
    GfxDevice::SetGpuProgramName(program, name);
}

void RecordingGfxDevice::SetBatchDrawMode(int mode)
{
    Record(CallLine(*this, "SetBatchDrawMode") << mode);
    GfxDevice::SetBatchDrawMode(mode);
}

void RecordingGfxDevice::ReservedHook168()
{
    Record(CallLine(*this, "ReservedHook168"));
    GfxDevice::ReservedHook168();
}

void RecordingGfxDevice::ReloadResources()
{
    // Just noted in the log, so a test can check that a reload was asked for.
    Record(CallLine(*this, "ReloadResources"));
}

void RecordingGfxDevice::SignalRenderThread()
{
    Record(CallLine(*this, "SignalRenderThread"));
    GfxDevice::SignalRenderThread();
}

int RecordingGfxDevice::GetDefaultRenderTextureFormat() const
{
    Record(CallLine(*this, "GetDefaultRenderTextureFormat"));
    return GfxDevice::GetDefaultRenderTextureFormat();
}

int RecordingGfxDevice::GetDefaultHDRRenderTextureFormat() const
{
    Record(CallLine(*this, "GetDefaultHDRRenderTextureFormat"));
    return GfxDevice::GetDefaultHDRRenderTextureFormat();
}

void* RecordingGfxDevice::GetNativeDevice()
{
    Record(CallLine(*this, "GetNativeDevice"));
    return GfxDevice::GetNativeDevice();
}

void* RecordingGfxDevice::GetNativeTexturePointer(TextureID texture)
{
    // The native pointer that comes back is left out of the line, as it could differ between runs.
    Record(CallLine(*this, "GetNativeTexturePointer") << texture);
    return GfxDevice::GetNativeTexturePointer(texture);
}

void* RecordingGfxDevice::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    Record(CallLine(*this, "GetNativeVertexBufferPointer") << buffer);
    return GfxDevice::GetNativeVertexBufferPointer(buffer);
}

void* RecordingGfxDevice::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    Record(CallLine(*this, "GetNativeIndexBufferPointer") << buffer);
    return GfxDevice::GetNativeIndexBufferPointer(buffer);
}

void* RecordingGfxDevice::GetNativeComputeBufferPointer(ComputeBufferID buffer)
{
    Record(CallLine(*this, "GetNativeComputeBufferPointer") << buffer);
    return GfxDevice::GetNativeComputeBufferPointer(buffer);
}

RenderSurfaceBase* RecordingGfxDevice::GetRealRenderSurface(RenderSurfaceBase* surface)
{
    Record(CallLine(*this, "GetRealRenderSurface") << surface);
    return GfxDevice::GetRealRenderSurface(surface);
}

void RecordingGfxDevice::DeleteAsyncCommandData(GfxAsyncCommandData* data)
{
    Record(CallLine(*this, "DeleteAsyncCommandData") << data);
    GfxDevice::DeleteAsyncCommandData(data);
}

void RecordingGfxDevice::InsertPluginEvent(GfxPluginEventFunction callback, int eventId)
{
    Record(CallLine(*this, "InsertPluginEvent") << callback << eventId);
    GfxDevice::InsertPluginEvent(callback, eventId);
}

ComputeBufferID RecordingGfxDevice::CreateComputeBufferID()
{
    Record(CallLine(*this, "CreateComputeBufferID"));
    return GfxDevice::CreateComputeBufferID();
}

void RecordingGfxDevice::FreeComputeBufferID(ComputeBufferID buffer)
{
    Record(CallLine(*this, "FreeComputeBufferID") << buffer);
    GfxDevice::FreeComputeBufferID(buffer);
}

void RecordingGfxDevice::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    // Logs the size and whether there was data, not the bytes themselves.
    Record(CallLine(*this, "SetComputeBufferData") << buffer << data << size);
    GfxDevice::SetComputeBufferData(buffer, data, size);
}

void RecordingGfxDevice::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    Record(CallLine(*this, "GetComputeBufferData") << buffer << destination << size);
    GfxDevice::GetComputeBufferData(buffer, destination, size);
}

void RecordingGfxDevice::SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value)
{
    Record(CallLine(*this, "SetComputeBufferCounterValue") << buffer << value);
    GfxDevice::SetComputeBufferCounterValue(buffer, value);
}

void RecordingGfxDevice::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
    Record(CallLine(*this, "CopyComputeBufferCount") << source << destination << offset);
    GfxDevice::CopyComputeBufferCount(source, destination, offset);
}

void RecordingGfxDevice::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    Record(CallLine(*this, "SetRandomWriteTargetTexture") << index << texture);
    GfxDevice::SetRandomWriteTargetTexture(index, texture);
}

void RecordingGfxDevice::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    Record(CallLine(*this, "SetRandomWriteTargetBuffer") << index << buffer);
    GfxDevice::SetRandomWriteTargetBuffer(index, buffer);
}

void RecordingGfxDevice::ClearRandomWriteTargets()
{
    Record(CallLine(*this, "ClearRandomWriteTargets"));
    GfxDevice::ClearRandomWriteTargets();
}

bool RecordingGfxDevice::HasRandomWriteTargets() const
{
    Record(CallLine(*this, "HasRandomWriteTargets"));
    return GfxDevice::HasRandomWriteTargets();
}

ComputeProgram* RecordingGfxDevice::CreateComputeProgram(const uint8_t* code, size_t size)
{
    Record(CallLine(*this, "CreateComputeProgram") << code << size);
    return GfxDevice::CreateComputeProgram(code, size);
}

void RecordingGfxDevice::DestroyComputeProgram(ComputeProgram*& program)
{
    // Logged first because the base receives the caller's pointer by reference and may change it.
    Record(CallLine(*this, "DestroyComputeProgram") << program);
    GfxDevice::DestroyComputeProgram(program);
}

void RecordingGfxDevice::ResolveComputeProgramResources(ComputeProgram* program, ComputeKernelRecord& kernel)
{
    Record(CallLine(*this, "ResolveComputeProgramResources") << program << kernel);
    GfxDevice::ResolveComputeProgramResources(program, kernel);
}

void RecordingGfxDevice::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers)
{
    Record(CallLine(*this, "CreateComputeConstantBuffers") << count << sizes << outBuffers);
    GfxDevice::CreateComputeConstantBuffers(count, sizes, outBuffers);
}

void RecordingGfxDevice::DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers)
{
    Record(CallLine(*this, "DestroyComputeConstantBuffers") << count << buffers);
    GfxDevice::DestroyComputeConstantBuffers(count, buffers);
}

void RecordingGfxDevice::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    Record(CallLine(*this, "CreateComputeBuffer") << buffer << count << stride << flags);
    GfxDevice::CreateComputeBuffer(buffer, count, stride, flags);
}

void RecordingGfxDevice::DestroyComputeBuffer(ComputeBufferID buffer)
{
    Record(CallLine(*this, "DestroyComputeBuffer") << buffer);
    GfxDevice::DestroyComputeBuffer(buffer);
}

void RecordingGfxDevice::SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size, const void* data)
{
    // The uniform prints by reference, so the log shows the program and the size but not which
    // uniform was set.
    Record(CallLine(*this, "SetComputeUniform") << program << uniform << size << data);
    GfxDevice::SetComputeUniform(program, uniform, size, data);
}

void RecordingGfxDevice::UpdateComputeConstantBuffers(int count, const ComputeBufferID* buffers, uint32_t dirtyMask, const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints)
{
    Record(CallLine(*this, "UpdateComputeConstantBuffers") << count << buffers << dirtyMask << data << sizes << offsets << bindPoints);
    GfxDevice::UpdateComputeConstantBuffers(count, buffers, dirtyMask, data, sizes, offsets, bindPoints);
}

void RecordingGfxDevice::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    Record(CallLine(*this, "UpdateComputeResources") << bindings);
    GfxDevice::UpdateComputeResources(bindings);
}

void RecordingGfxDevice::BeginComputeEncoding(ComputeProgram* program)
{
    Record(CallLine(*this, "BeginComputeEncoding") << program);
    GfxDevice::BeginComputeEncoding(program);
}

void RecordingGfxDevice::DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z)
{
    // The three group counts come last, in the order x, y, z.
    Record(CallLine(*this, "DispatchComputeProgram") << program << x << y << z);
    GfxDevice::DispatchComputeProgram(program, x, y, z);
}

void RecordingGfxDevice::DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID buffer, uint32_t offset)
{
    Record(CallLine(*this, "DispatchComputeProgramIndirect") << program << buffer << offset);
    GfxDevice::DispatchComputeProgramIndirect(program, buffer, offset);
}

void RecordingGfxDevice::DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    Record(CallLine(*this, "DrawProcedural") << topology << vertexCount << instanceCount);
    GfxDevice::DrawProcedural(topology, vertexCount, instanceCount);
}

void RecordingGfxDevice::DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t offset)
{
    Record(CallLine(*this, "DrawProceduralIndirect") << topology << buffer << offset);
    GfxDevice::DrawProceduralIndirect(topology, buffer, offset);
}

void RecordingGfxDevice::DrawProceduralIndexed(int topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount)
{
    Record(CallLine(*this, "DrawProceduralIndexed") << topology << indexBuffer << indexCount << instanceCount);
    GfxDevice::DrawProceduralIndexed(topology, indexBuffer, indexCount, instanceCount);
}

void RecordingGfxDevice::DrawProceduralIndexedIndirect(int topology, GfxBuffer* indexBuffer, ComputeBufferID argsBuffer, uint32_t offset)
{
    Record(CallLine(*this, "DrawProceduralIndexedIndirect") << topology << indexBuffer << argsBuffer << offset);
    GfxDevice::DrawProceduralIndexedIndirect(topology, indexBuffer, argsBuffer, offset);
}

void RecordingGfxDevice::SetStereoTarget(int eye)
{
    Record(CallLine(*this, "SetStereoTarget") << eye);
    GfxDevice::SetStereoTarget(eye);
}

void RecordingGfxDevice::ResolveStereoTarget(int eye)
{
    Record(CallLine(*this, "ResolveStereoTarget") << eye);
    GfxDevice::ResolveStereoTarget(eye);
}

void RecordingGfxDevice::SetSinglePassStereo(int mode)
{
    Record(CallLine(*this, "SetSinglePassStereo") << mode);
    GfxDevice::SetSinglePassStereo(mode);
}

void RecordingGfxDevice::SetStereoScaleOffset(const Vector2f& scale, const Vector2f& offset)
{
    Record(CallLine(*this, "SetStereoScaleOffset") << scale << offset);
    GfxDevice::SetStereoScaleOffset(scale, offset);
}

void RecordingGfxDevice::IssueVRDeviceEvent(int eventId, intptr_t data)
{
    Record(CallLine(*this, "IssueVRDeviceEvent") << eventId << data);
    GfxDevice::IssueVRDeviceEvent(eventId, data);
}

GfxExternalFramebuffer RecordingGfxDevice::RegisterExternalFramebuffer(uint32_t nativeName, void* context,
                                                                       uint32_t attachment)
{
    // The casts to a signed 64-bit type keep the unsigned values intact, since all 32 bits fit
    // below its sign bit.
    Record(CallLine(*this, "RegisterExternalFramebuffer") << (int64_t)nativeName << context << (int64_t)attachment);
    // The base answers when the test has set no offset, and for name 0, which never gets an id
    // made up here.
    if (m_ExternalFramebufferIdOffset == 0 || nativeName == 0)
        return GfxDevice::RegisterExternalFramebuffer(nativeName, context, attachment);
    // The id is the native name plus the offset, so the two differ and code that mixes them up is
    // found out. With an offset of 1000, native name 5 gives {5, 1005}.
    return GfxExternalFramebuffer{(intptr_t)nativeName, m_ExternalFramebufferIdOffset + (intptr_t)nativeName};
}

bool RecordingGfxDevice::IsStereoSupported() const
{
    Record(CallLine(*this, "IsStereoSupported"));
    return GfxDevice::IsStereoSupported();
}

void* RecordingGfxDevice::GetCurrentFrameCounter()
{
    Record(CallLine(*this, "GetCurrentFrameCounter"));
    return GfxDevice::GetCurrentFrameCounter();
}

int RecordingGfxDevice::GetActiveDisplay() const
{
    Record(CallLine(*this, "GetActiveDisplay"));
    return GfxDevice::GetActiveDisplay();
}

int RecordingGfxDevice::SetActiveDisplay(int displayIndex)
{
    Record(CallLine(*this, "SetActiveDisplay") << displayIndex);
    return GfxDevice::SetActiveDisplay(displayIndex);
}

void RecordingGfxDevice::AsyncResourceUpload(int timeSliceMs, int bufferSizeMB, bool persistentBuffer)
{
    Record(CallLine(*this, "AsyncResourceUpload") << timeSliceMs << bufferSizeMB << persistentBuffer);
    GfxDevice::AsyncResourceUpload(timeSliceMs, bufferSizeMB, persistentBuffer);
}

void RecordingGfxDevice::SyncAsyncResourceUpload(void* uploadCommand, uint32_t generation, int bufferSizeMB)
{
    Record(CallLine(*this, "SyncAsyncResourceUpload") << uploadCommand << generation << bufferSizeMB);
    GfxDevice::SyncAsyncResourceUpload(uploadCommand, generation, bufferSizeMB);
}

bool RecordingGfxDevice::IsThreadedJobsDevice() const
{
    Record(CallLine(*this, "IsThreadedJobsDevice"));
    return GfxDevice::IsThreadedJobsDevice();
}

bool RecordingGfxDevice::ShouldProcessFrameEnd() const
{
    Record(CallLine(*this, "ShouldProcessFrameEnd"));
    // Set by the test, so both ways of ending a frame can be run without changing the rest of the
    // device.
    return m_ShouldProcessFrameEnd;
}

void RecordingGfxDevice::SaveDeviceState(GfxDeviceState& state) const
{
    // The state is filled by the base after this line, and its content does not show in the log.
    Record(CallLine(*this, "SaveDeviceState") << state);
    GfxDevice::SaveDeviceState(state);
}

void RecordingGfxDevice::RestoreDeviceState(const GfxDeviceState& state)
{
    Record(CallLine(*this, "RestoreDeviceState") << state);
    GfxDevice::RestoreDeviceState(state);
}

void RecordingGfxDevice::CopyStateFrom(const GfxDevice& other)
{
    Record(CallLine(*this, "CopyStateFrom") << other);
    GfxDevice::CopyStateFrom(other);
}

void RecordingGfxDevice::ExecuteAsync(int count, GfxAsyncSetupFunction setup, GfxDeviceAsyncCommand::ArgScratch** commands, void* userData, const JobFence& dependency)
{
    // The dependency prints as "fence" or "no fence". It is read before the base gets it, so the
    // line tells what the caller passed even if the fence is used up during the call.
    Record(CallLine(*this, "ExecuteAsync") << count << setup << commands << userData << dependency);
    GfxDevice::ExecuteAsync(count, setup, commands, userData, dependency);
}

GfxAsyncCommandData* RecordingGfxDevice::CreateAsyncCommandData()
{
    Record(CallLine(*this, "CreateAsyncCommandData"));
    return GfxDevice::CreateAsyncCommandData();
}

void RecordingGfxDevice::InitAsyncCommandData(GfxAsyncCommandData* data, const void* source, int value)
{
    Record(CallLine(*this, "InitAsyncCommandData") << data << source << value);
    GfxDevice::InitAsyncCommandData(data, source, value);
}

void RecordingGfxDevice::ClearAsyncCommandData(GfxAsyncCommandData*& data)
{
    // The data pointer is a reference that the base may reset, so its name is looked up
    // beforehand.
    Record(CallLine(*this, "ClearAsyncCommandData") << data);
    GfxDevice::ClearAsyncCommandData(data);
}

DynamicVBO* RecordingGfxDevice::CreateDynamicVBO()
{
    CallLine line(*this, "CreateDynamicVBO");
    // The buffer is built before its line is recorded. If building it creates device buffers,
    // those lines come first and CreateDynamicVBO(...) -> vbo#1 follows.
    return Named(MakeDynamicVBO(), "vbo", line);
}

void RecordingGfxDevice::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    Record(CallLine(*this, "SetRenderTargetsImpl") << setup);
    // Stored before the slots are filled. GetActiveRenderColorSurface uses this number as its
    // limit.
    m_ActiveColorCount = setup.colorCount;
    // Runs over all slots, not just the ones in use. Going from three colour targets to one sets
    // slot 0 and empties slots 1 and 2, so no pointer from the earlier set stays behind to be
    // matched later.
    for (int i = 0; i < kGfxMaxRenderTargets; ++i)
        m_ActiveColors[i] = i < setup.colorCount ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
}

void RecordingGfxDevice::ReservedThreadableHook(bool onRenderThread)
{
    Record(CallLine(*this, "ReservedThreadableHook") << onRenderThread);
    // Names GfxThreadableDevice as the base here, unlike the other overrides, so that its version
    // of the hook is the one that runs.
    GfxThreadableDevice::ReservedThreadableHook(onRenderThread);
}

void RecordingGfxDevice::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters, const uint8_t* const* values)
{
    // Stops at the log. The three arrays are printed as pointers, and neither programs nor values
    // are read.
    Record(CallLine(*this, "SetShadersThreadable") << programs << parameters << values);
}

// Changes the capabilities it is given in place and does not restore them. A test that passes
// shared capabilities has to put the old values back itself.
void AllowRenderTexturesForTests(GraphicsCaps& caps)
{
    caps.maxRenderbufferSize = 2048;
    caps.npotRenderTextureSupport = 2;
    // The loop variable must be a reference. A plain bool would be a copy, and the table would
    // stay unchanged.
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    caps.hasDepthTextures = true;
}
