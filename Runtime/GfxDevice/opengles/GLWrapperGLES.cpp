/*
 * Wraps the OpenGL ES entry points and shadows context state in a cache, so that setting a value
 * already in place costs no driver call. Init needs a current context: it loads the entry points,
 * queries the capabilities through them and then builds the translation tables, each step feeding
 * the next. ResetState afterwards forces GL and the cache to one known state and marks the cache
 * valid; from then on setters such as UseProgram compare, record and only then call GL. Constant
 * tables turn engine indices into GL enums, with kGLUnsupportedEnum for an index that has no
 * counterpart. The cache, the active wrapper and the element-buffer work-around are unlocked, so
 * one GL thread has to own all of them.
 */
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <EGL/egl.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"

// Desktop values the ES headers lack.
#define GL_TEXTURE_CUBE_MAP_SEAMLESS_DESKTOP 0x884F
#define GL_LINE_SMOOTH_DESKTOP 0x0B20
#define GL_PROGRAM_POINT_SIZE_DESKTOP 0x8642

// Stringizes the same entry list that produces kCore in LoadEntryPoints, so index i means the same
// function in both arrays. Adding or moving an entry in the list shifts the two together.
const char* const kGLEntryNamesGLES[kGLEntryCount] = {
#define MORVA_GLES_ENTRY_NAME(result, name, params, core) #name,
    MORVA_GLES_ENTRY_POINTS(MORVA_GLES_ENTRY_NAME)
#undef MORVA_GLES_ENTRY_NAME
};

namespace
{
    // Not owned: SetActiveGLWrapper stores it, and the destructor clears it if the dying wrapper
    // is the active one.
    constinit GLWrapperGLES* s_ActiveWrapper = nullptr;

    // The image's own handle, opened once for the life of the process.
    pthread_once_t s_ImageOnce = PTHREAD_ONCE_INIT;
    constinit void* s_ImageHandle = nullptr;
    // A null path makes dlopen return a handle for the main program, so dlsym searches the
    // libraries already loaded with it instead of opening a GL library by name.
    void OpenImage() { s_ImageHandle = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL); }

    // Indices 0 and 8 both mean GL_ALWAYS, so an unset comparison of 0 passes every fragment.
    // Index 4, for example, gives GL_LEQUAL.
    constexpr uint32_t kCompare[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                     GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // GL_INCR and GL_DECR clamp at the ends of the stencil range, while the _WRAP forms at 6 and 7
    // roll over.
    constexpr uint32_t kStencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    // The order is the index order of the blend factors and not GL's numeric order: ordinary alpha
    // blending is source 5 (GL_SRC_ALPHA) with destination 10 (GL_ONE_MINUS_SRC_ALPHA).
    constexpr uint32_t kBlendFactors[] = {GL_ZERO,      GL_ONE,       GL_DST_COLOR,          GL_SRC_COLOR,
                                          GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA,
                                          GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
    constexpr uint32_t kNoOp = kGLUnsupportedEnum;
    // Three ranges share one index space: 0 to 4 are the plain equations, 5 to 20 the logical
    // operations with no GL equation here, and 21 to 35 the advanced equations.
    // TranslateBlendState tests for 3, 4 and 21 to 35 by number, so moving an entry means changing
    // those tests as well.
    constexpr uint32_t kBlendOps[] = {
        GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
        kNoOp, kNoOp, kNoOp, kNoOp, kNoOp, kNoOp, kNoOp, kNoOp,  // logical operations
        kNoOp, kNoOp, kNoOp, kNoOp, kNoOp, kNoOp, kNoOp, kNoOp,
        GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR, GL_DARKEN_KHR, GL_LIGHTEN_KHR, GL_COLORDODGE_KHR,
        GL_COLORBURN_KHR, GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR, GL_HSL_HUE_KHR,
        GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR};
    static_assert(sizeof(kBlendOps) / sizeof(kBlendOps[0]) == 36);
    constexpr uint32_t kStages[] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                    GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
    // Index 2 has no matching GL primitive and yields kGLUnsupportedEnum.
    constexpr uint32_t kTopologies[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kNoOp, GL_LINES, GL_LINE_STRIP, GL_POINTS};
    // Indexed by the kGLCap constants, and the same index is the bit number in
    // enabledCapabilities. The 17 entries fit that 32-bit mask.
    constexpr uint32_t kCapabilities[] = {GL_BLEND,
                                          GL_CULL_FACE,
                                          GL_DEBUG_OUTPUT,
                                          GL_DEBUG_OUTPUT_SYNCHRONOUS,
                                          GL_DEPTH_TEST,
                                          GL_DITHER,
                                          GL_FRAMEBUFFER_SRGB_EXT,
                                          GL_LINE_SMOOTH_DESKTOP,
                                          GL_MULTISAMPLE_EXT,
                                          GL_POLYGON_OFFSET_FILL,
                                          GL_POLYGON_OFFSET_LINE_NV,
                                          GL_RASTERIZER_DISCARD,
                                          GL_SAMPLE_ALPHA_TO_COVERAGE,
                                          GL_SCISSOR_TEST,
                                          GL_STENCIL_TEST,
                                          GL_TEXTURE_CUBE_MAP_SEAMLESS_DESKTOP,
                                          GL_PROGRAM_POINT_SIZE_DESKTOP};
    // Checks the length only. Two swapped entries would still compile and make Enable switch the
    // wrong capability.
    static_assert(sizeof(kCapabilities) / sizeof(kCapabilities[0]) == kGLCapabilityCount);
    // Several indices share one GL hint, for instance 1, 5, 8, 9 and 10 all give GL_DYNAMIC_DRAW,
    // so the index can't be recovered from the enum.
    constexpr uint32_t kUsages[] = {GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY,
                                    GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_DRAW,
                                    GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};
    // The position is also the slot in m_Cache.buffers, and other methods use the numbers
    // directly: 0 element array, 1 array, 2 copy write, 3 copy read, 4 dispatch indirect, 5 draw
    // indirect. Reordering this table breaks those literals.
    constexpr uint32_t kBufferTargets[kGLBufferTargetCount] = {
        GL_ELEMENT_ARRAY_BUFFER,   GL_ARRAY_BUFFER,        GL_COPY_WRITE_BUFFER,         GL_COPY_READ_BUFFER,
        GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER, GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER,
        GL_SHADER_STORAGE_BUFFER,  GL_ATOMIC_COUNTER_BUFFER};
    // Vertex attribute key parts: kind, component count, vertex format.
    constexpr uint8_t kKindKey[] = {0, 1, 2, 3};
    // Occupies bits 2 and 3 of the key, above the two bits of the kind, so the parts can be added
    // without overlapping.
    constexpr uint8_t kComponentKey[] = {0, 4, 8, 12};
    // Occupies bits 4 to 6. A normalized (kind 1), four-component attribute of format 2 gets 1 +
    // 12 + 48 = 61, and no other combination gives 61. The largest sum, 3 + 12 + 64 = 79, fits a
    // byte.
    constexpr uint8_t kFormatKey[] = {0, 16, 48, 32, 64};

    // Takes the table by reference so that its length N comes from the type; a table that grows
    // needs no bound changed here.
    template <class T, size_t N>
    uint32_t Lookup(const T (&table)[N], int index)
    {
        // The sign test comes first because a negative index cast to size_t would become a huge
        // number. Out-of-range input is answered with kGLUnsupportedEnum and never reads past the
        // table.
        return index >= 0 && (size_t)index < N ? table[index] : kGLUnsupportedEnum;
    }

    constexpr const char* kStageNames[] = {"vertex shader",
                                           "tessellation control shader",
                                           "tessellation evaluation shader",
                                           "geometry evaluation shader",
                                           "fragment evaluation shader",
                                           "compute evaluation shader"};

    // The element-buffer work-around: the real glBindBuffer and the last array buffer.
    // Process-wide and unlocked: only the GL thread uses them.
    using BindBufferFunction = void (*)(GLenum, GLuint);
    constinit BindBufferFunction s_RealBindBuffer = nullptr;
    constinit GLuint s_RememberedArrayBuffer = 0;
    // Installed by Init in place of glBindBuffer when the capability flag asks for it. After each
    // element-buffer bind it binds the last array buffer again; the order of the two branches
    // matters, since the second relies on what the first remembered.
    void BindBufferRebindingElements(GLenum target, GLuint buffer)
    {
        // Calls through the saved pointer. Going through the wrapper's own glBindBuffer slot would
        // re-enter this function without end.
        s_RealBindBuffer(target, buffer);
        if (target == GL_ARRAY_BUFFER)
            s_RememberedArrayBuffer = buffer;
        else if (target == GL_ELEMENT_ARRAY_BUFFER)
            s_RealBindBuffer(GL_ARRAY_BUFFER, s_RememberedArrayBuffer);
    }

    uint64_t CurrentThreadBits() { return (uint64_t)pthread_self(); }
}

// The default resolver. Its second parameter is the user data of the resolver signature and is
// ignored here. A null name, a failed dlopen and an unknown symbol all give null.
void* ResolveGLEntryPointFromImage(const char* name, void*)
{
    // pthread_once makes concurrent first callers wait until the handle is written, so none of
    // them reads it half-way and takes the null path.
    pthread_once(&s_ImageOnce, OpenImage);
    if (s_ImageHandle == nullptr || name == nullptr)
        return nullptr;
    return dlsym(s_ImageHandle, name);
}

// The translators from here to GLBufferUsage share Lookup's contract: a bad index gives
// kGLUnsupportedEnum and no error message, so a caller that can receive foreign indices has to
// test for it.
uint32_t GLCompareFunction(int index) { return Lookup(kCompare, index); }
uint32_t GLStencilOperation(int index) { return Lookup(kStencilOps, index); }
uint32_t GLBlendFactor(int index) { return Lookup(kBlendFactors, index); }
uint32_t GLBlendOperation(int index) { return Lookup(kBlendOps, index); }
uint32_t GLShaderStage(int index) { return Lookup(kStages, index); }
uint32_t GLTopology(int index) { return Lookup(kTopologies, index); }
uint32_t GLCapability(int index) { return Lookup(kCapabilities, index); }
uint32_t GLBufferUsage(int index) { return Lookup(kUsages, index); }

const char* GLShaderStageName(int stage)
{
    // The 6 is the length of kStageNames and must follow it, since this path does not use Lookup.
    return stage >= 0 && stage < 6 ? kStageNames[stage] : "unknown shader";
}

GLWrapperGLES* GetActiveGLWrapper() { return s_ActiveWrapper; }
void SetActiveGLWrapper(GLWrapperGLES* wrapper) { s_ActiveWrapper = wrapper; }

// Turns EGL's handle into an integer that can be stored and compared as a context identity. EGL
// tracks the current context per thread, so the answer depends on the calling thread.
uint64_t GetCurrentGraphicsContext()
{
    EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? kGLNoContext : (uint64_t)(uintptr_t)context;
}

// [SECTION] Translation
void GLTranslationGLES::Build(const GraphicsCaps& caps, uint32_t level)
{
    // With a separate multisample resolve, draw and read framebuffers are distinct binding points.
    // Without it both entries are GL_FRAMEBUFFER, which BindFramebuffer recognizes by updating
    // both cache slots at once.
    const bool resolve = caps.gl.hasMultisampleResolve;
    framebufferTargets[0] = resolve ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    framebufferTargets[1] = resolve ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;

    textureTargets[0] = GL_TEXTURE_2D;
    // A dimension the context can't provide keeps its slot, marked kGLUnsupportedEnum, so
    // positions stay fixed and the sampler loop below can skip it.
    textureTargets[1] = caps.has3DTextures ? (uint32_t)GL_TEXTURE_3D : kGLUnsupportedEnum;
    textureTargets[2] = GL_TEXTURE_CUBE_MAP;
    textureTargets[3] = caps.has2DArrayTextures ? (uint32_t)GL_TEXTURE_2D_ARRAY : kGLUnsupportedEnum;
    textureTargets[4] = caps.hasCubeArrayTextures ? (uint32_t)GL_TEXTURE_CUBE_MAP_ARRAY : kGLUnsupportedEnum;
    textureTargets[5] = caps.gl.hasTextureBuffer ? (uint32_t)GL_TEXTURE_BUFFER : kGLUnsupportedEnum;

    // One row per texture dimension, in the order of textureTargets, each ended by a 0. The first
    // row has seven types and its terminator, which fills all 8 columns; a further type there
    // needs a wider table.
    static constexpr uint32_t kSamplers[kGLTextureDimensionCount][8] = {
        {GL_SAMPLER_2D, GL_SAMPLER_2D_SHADOW, GL_SAMPLER_2D_MULTISAMPLE, GL_INT_SAMPLER_2D,
         GL_INT_SAMPLER_2D_MULTISAMPLE, GL_UNSIGNED_INT_SAMPLER_2D, GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, 0},
        {GL_SAMPLER_3D, GL_INT_SAMPLER_3D, GL_UNSIGNED_INT_SAMPLER_3D, 0},
        {GL_SAMPLER_CUBE, GL_SAMPLER_CUBE_SHADOW, GL_INT_SAMPLER_CUBE, GL_UNSIGNED_INT_SAMPLER_CUBE, 0},
        {GL_SAMPLER_2D_ARRAY, 0},
        {GL_SAMPLER_CUBE_MAP_ARRAY, 0},
        {GL_SAMPLER_BUFFER, GL_INT_SAMPLER_BUFFER, GL_UNSIGNED_INT_SAMPLER_BUFFER, 0},
    };
    // With every dimension available, 7 + 3 + 4 + 1 + 1 + 3 = 19 types are stored, so the two
    // parallel arrays need room for at least that many.
    samplerTypeCount = 0;
    for (int d = 0; d < kGLTextureDimensionCount; ++d)
    {
        // Types of an unavailable dimension are left out, so SamplerTypeDimension answers -1 for
        // them.
        if (textureTargets[d] == kGLUnsupportedEnum)
            continue;
        for (int i = 0; kSamplers[d][i] != 0; ++i)
        {
            // Insertion keeps the list sorted for the bisection.
            int at = samplerTypeCount++;
            // Larger types move one place up until the gap fits. With 0x8B5E, 0x8B62 and 0x9108
            // stored, adding GL_INT_SAMPLER_2D (0x8DCA) shifts only 0x9108 and lands at position
            // 2. Both arrays must shift together or a type would report another's dimension.
            while (at > 0 && samplerTypes[at - 1] > kSamplers[d][i])
            {
                samplerTypes[at] = samplerTypes[at - 1];
                samplerDimensions[at] = samplerDimensions[at - 1];
                --at;
            }
            samplerTypes[at] = kSamplers[d][i];
            samplerDimensions[at] = (int8_t)(d + kGLTextureDimensionFirst);
        }
    }

    memcpy(bufferTargets, kBufferTargets, sizeof(bufferTargets));
    vertexTypes[0] = GL_FLOAT;
    // The ES 2.0 extension and the later core versions use different numeric values for half
    // floats, so the wrong one is rejected by GL as an invalid enum.
    vertexTypes[1] = level == kGLContextLevelES20 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    vertexTypes[2] = GL_UNSIGNED_BYTE;
    vertexTypes[3] = GL_BYTE;
    vertexTypes[4] = GL_UNSIGNED_INT;

    BuildFormatRowsGLES(rows, caps, level);

    // The two labelling interfaces name object types differently: the KHR one takes GL_BUFFER
    // where the EXT one wants GL_BUFFER_OBJECT_EXT. The entries from 5 on are the same under both.
    const bool khr = caps.gl.hasDebugOutput;
    labelIdentifiers[0] = khr ? GL_BUFFER : GL_BUFFER_OBJECT_EXT;
    labelIdentifiers[1] = khr ? GL_SHADER : GL_SHADER_OBJECT_EXT;
    labelIdentifiers[2] = khr ? GL_PROGRAM : GL_PROGRAM_OBJECT_EXT;
    labelIdentifiers[3] = khr ? GL_VERTEX_ARRAY : GL_VERTEX_ARRAY_OBJECT_EXT;
    labelIdentifiers[4] = khr ? GL_QUERY : GL_QUERY_OBJECT_EXT;
    labelIdentifiers[5] = GL_TRANSFORM_FEEDBACK;
    labelIdentifiers[6] = GL_SAMPLER;
    labelIdentifiers[7] = GL_TEXTURE;
    labelIdentifiers[8] = GL_RENDERBUFFER;
    labelIdentifiers[9] = GL_FRAMEBUFFER;
}

// Bisects the sorted list made by Build and reads the dimension at the same position. Before Build
// the count is 0, high starts at -1 and the answer is -1, as it is for an unknown type.
int GLTranslationGLES::SamplerTypeDimension(uint32_t glType) const
{
    int low = 0, high = samplerTypeCount - 1;
    while (low <= high)
    {
        const int mid = (low + high) / 2;
        if (samplerTypes[mid] == glType)
            return samplerDimensions[mid];
        if (samplerTypes[mid] < glType)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

// Compares with kGLUnsupportedEnum as well, because unavailable dimensions all hold that value and
// would otherwise match a caller passing it in.
int GLTranslationGLES::TextureTargetDimension(uint32_t glTarget) const
{
    for (int d = 0; d < kGLTextureDimensionCount; ++d)
        if (textureTargets[d] == glTarget && glTarget != kGLUnsupportedEnum)
            return d + kGLTextureDimensionFirst;
    return -1;
}

// The inverse of TextureTargetDimension. Dimensions are numbered from kGLTextureDimensionFirst, so
// the subtraction can go negative and both ends are checked.
uint32_t GLTranslationGLES::TextureTarget(int dimension) const
{
    const int at = dimension - kGLTextureDimensionFirst;
    return at >= 0 && at < kGLTextureDimensionCount ? textureTargets[at] : kGLUnsupportedEnum;
}

// [SECTION] Construction and entry points
GLWrapperGLES::GLWrapperGLES()
{
    memset(&gl, 0, sizeof(gl));
    memset(&translate, 0, sizeof(translate));
    memset(&m_Cache, 0, sizeof(m_Cache));
    // Name 0 is the framebuffer a fresh context starts with, so binding 0 before the first
    // ResetState is taken as already done.
    for (GLBindingGLES& binding : m_Cache.framebuffers)
        binding = {0, kGLInvalidName};
    m_Cache.probeFramebuffer = {kGLInvalidName, kGLNoContext};
    m_ContextHandle = kGLNoContext;
    m_ThreadId = CurrentThreadBits();
    m_CacheValid = false;
    m_Level = kGLContextLevelNone;
    // Null means nobody wants the notice; MarkBuiltinsDirty tests for it.
    m_BuiltinsDirty = nullptr;
    m_Resolver = &ResolveGLEntryPointFromImage;
    m_ResolverData = nullptr;
}

GLWrapperGLES::~GLWrapperGLES()
{
    // A newer wrapper may already have taken over as the active one; destroying the older must not
    // unregister it.
    if (s_ActiveWrapper == this)
        s_ActiveWrapper = nullptr;
}

// Takes effect at the next LoadEntryPoints, so it belongs before Init. Passing null restores the
// default resolver and drops the user data with it. The data pointer is only kept, so it must
// outlive every later Resolve.
void GLWrapperGLES::SetResolver(GLResolverGLES resolver, void* userData)
{
    m_Resolver = resolver != nullptr ? resolver : &ResolveGLEntryPointFromImage;
    m_ResolverData = resolver != nullptr ? userData : nullptr;
}

void* GLWrapperGLES::Resolve(const char* name) const
{
    return m_Resolver(name, m_ResolverData);
}

// Fills the function table in two passes. Core entries are resolved by their own names and the
// rest start out null; then names from extensions fill the gaps the context advertises. An entry
// that stays null is unavailable, which is why many callers test the pointer first.
void GLWrapperGLES::LoadEntryPoints(uint32_t level)
{
    // HasExtension picks its query method from m_Level, so this must be set before the extension
    // checks below.
    m_Level = level;
    // Views the table as an array of pointers so that it can be indexed by the kGLEntry constants.
    // This holds only while each member is one function pointer, which the size assertion guards.
    void** slots = reinterpret_cast<void**>(&gl);
    static constexpr bool kCore[kGLEntryCount] = {
#define MORVA_GLES_ENTRY_CORE(result, name, params, core) core != 0,
        MORVA_GLES_ENTRY_POINTS(MORVA_GLES_ENTRY_CORE)
#undef MORVA_GLES_ENTRY_CORE
    };
    static_assert(sizeof(GLEntryPointsGLES) == sizeof(void*) * kGLEntryCount);
    // This pass must finish before the first extension check, because HasExtension itself calls
    // glGetString, glGetIntegerv and glGetStringi through the table.
    for (int i = 0; i < kGLEntryCount; ++i)
        slots[i] = kCore[i] ? Resolve(kGLEntryNamesGLES[i]) : nullptr;
    if (HasCommandLineArgument("no-extensions"))
        return;  // core entries only

    // Fills an empty entry from a fallback name.
    auto fill = [this, slots](int index, const char* name) {
        // The first name that resolves wins, so the order of fill calls for one entry is its order
        // of preference.
        if (slots[index] == nullptr)
            slots[index] = Resolve(name);
    };
    auto has = [this](const char* name) { return HasExtension(name); };
    const bool es = IsGLESLevel(level);
    const bool desktop = IsGLDesktopLevel(level);

    if (has("GL_ARB_draw_buffers_blend"))
    {
        fill(kGLEntry_glBlendFuncSeparatei, "glBlendFuncSeparateiARB");
        fill(kGLEntry_glBlendEquationi, "glBlendEquationiARB");
        fill(kGLEntry_glBlendEquationSeparatei, "glBlendEquationSeparateiARB");
    }
    // The one override here: it replaces a core entry already found, whereas the three names after
    // it are tried only if the slot is still empty.
    if (void* ext = Resolve("glRenderbufferStorageMultisampleEXT"))
        slots[kGLEntry_glRenderbufferStorageMultisample] = ext;  // preferred over the core entry
    fill(kGLEntry_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    fill(kGLEntry_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    fill(kGLEntry_glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");
    fill(kGLEntry_glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    fill(kGLEntry_glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    fill(kGLEntry_glResolveMultisampleFramebuffer, "glResolveMultisampleFramebufferAPPLE");
    if (es || desktop)
    {
        // ES exports the debug functions with a KHR suffix and desktop GL without one, so the same
        // base becomes glObjectLabelKHR or glObjectLabel.
        const char* suffix = es ? "KHR" : "";
        const struct { int index; const char* base; } debug[] = {
            {kGLEntry_glDebugMessageControl, "glDebugMessageControl"},
            {kGLEntry_glDebugMessageCallback, "glDebugMessageCallback"},
            {kGLEntry_glDebugMessageInsert, "glDebugMessageInsert"},
            {kGLEntry_glObjectLabel, "glObjectLabel"},
            {kGLEntry_glGetObjectLabel, "glGetObjectLabel"},
            {kGLEntry_glPushDebugGroup, "glPushDebugGroup"},
            {kGLEntry_glPopDebugGroup, "glPopDebugGroup"},
        };
        for (const auto& entry : debug)
        {
            char name[64];
            snprintf(name, sizeof(name), "%s%s", entry.base, suffix);
            fill(entry.index, name);
        }
    }
    fill(kGLEntry_glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
    fill(kGLEntry_glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    fill(kGLEntry_glLabelObjectEXT, "glLabelObjectEXT");
    fill(kGLEntry_glGetObjectLabelEXT, "glGetObjectLabelEXT");
    // The timer-query extension brings its own names for the query functions. On a context whose
    // core entries resolved, these calls change nothing.
    fill(kGLEntry_glGenQueries, "glGenQueriesEXT");
    fill(kGLEntry_glDeleteQueries, "glDeleteQueriesEXT");
    fill(kGLEntry_glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    fill(kGLEntry_glBeginQuery, "glBeginQueryEXT");
    fill(kGLEntry_glEndQuery, "glEndQueryEXT");
    fill(kGLEntry_glGetQueryObjectui64v, "glGetQueryObjectui64vNV");
    // Buffer textures have an EXT name at the ES 3.1 levels and the plain name in the desktop
    // range; at other levels this step leaves the entry alone.
    if (level == kGLContextLevelES31 || level == kGLContextLevelES31AEP)
        fill(kGLEntry_glTexBuffer, "glTexBufferEXT");
    else if (level >= kGLContextLevelGL43 && level <= kGLContextLevelGL45)
        fill(kGLEntry_glTexBuffer, "glTexBuffer");
    if (has("GL_OES_texture_3D"))
    {
        fill(kGLEntry_glTexImage3D, "glTexImage3DOES");
        fill(kGLEntry_glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (has("GL_OES_vertex_array_object"))
    {
        fill(kGLEntry_glBindVertexArray, "glBindVertexArrayOES");
        fill(kGLEntry_glDeleteVertexArrays, "glDeleteVertexArraysOES");
        fill(kGLEntry_glGenVertexArrays, "glGenVertexArraysOES");
    }
    // Takes one vendor's name or the other's, never both: the second extension is only looked at
    // if the first is not advertised.
    if (has("GL_EXT_draw_buffers"))
        fill(kGLEntry_glDrawBuffers, "glDrawBuffersEXT");
    else if (has("GL_NV_draw_buffers"))
        fill(kGLEntry_glDrawBuffers, "glDrawBuffersNV");
    if (has("GL_NV_read_buffer"))
        fill(kGLEntry_glReadBuffer, "glReadBufferNV");
    if (has("GL_NV_framebuffer_blit"))
        fill(kGLEntry_glBlitFramebuffer, "glBlitFramebufferNV");
    // The EXT discard call takes the same arguments as glInvalidateFramebuffer, so callers can use
    // the one slot for either.
    if (has("GL_EXT_discard_framebuffer"))
        fill(kGLEntry_glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (has("GL_EXT_map_buffer_range"))
    {
        fill(kGLEntry_glMapBufferRange, "glMapBufferRangeEXT");
        fill(kGLEntry_glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        fill(kGLEntry_glUnmapBuffer, "glUnmapBufferOES");
        fill(kGLEntry_glUnmapBuffer, "glUnmapBufferEXT");
    }
    // glMapBufferOES maps a whole buffer and has a different signature from glMapBufferRange,
    // hence its own slot. MapBuffer uses only the range form.
    if (has("GL_OES_mapbuffer"))
    {
        fill(kGLEntry_glMapBufferOES, "glMapBufferOES");
        fill(kGLEntry_glUnmapBuffer, "glUnmapBufferOES");
    }
    if (has("GL_OES_get_program_binary"))
    {
        fill(kGLEntry_glGetProgramBinary, "glGetProgramBinaryOES");
        fill(kGLEntry_glProgramBinary, "glProgramBinaryOES");
    }
    if (has("GL_OES_copy_image"))
        fill(kGLEntry_glCopyImageSubData, "glCopyImageSubDataOES");
    else if (has("GL_EXT_copy_image"))
        fill(kGLEntry_glCopyImageSubData, "glCopyImageSubDataEXT");
    if (has("GL_OES_tessellation_shader"))
        fill(kGLEntry_glPatchParameteri, "glPatchParameteriOES");
    else if (has("GL_EXT_tessellation_shader"))
        fill(kGLEntry_glPatchParameteri, "glPatchParameteriEXT");
    if (has("GL_OES_draw_elements_base_vertex"))
    {
        fill(kGLEntry_glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        fill(kGLEntry_glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (has("GL_EXT_draw_elements_base_vertex"))
    {
        fill(kGLEntry_glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        fill(kGLEntry_glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (has("GL_ARB_sparse_texture"))
        fill(kGLEntry_glTexPageCommitment, "glTexPageCommitmentARB");
    else if (has("GL_EXT_sparse_texture"))
        fill(kGLEntry_glTexPageCommitment, "glTexPageCommitmentEXT");
    if (has("GL_EXT_texture_storage"))
    {
        fill(kGLEntry_glTexStorage2D, "glTexStorage2DEXT");
        fill(kGLEntry_glTexStorage3D, "glTexStorage3DEXT");
    }
    if (has("GL_KHR_blend_equation_advanced"))
        fill(kGLEntry_glBlendBarrier, "glBlendBarrierKHR");
    else if (has("GL_NV_blend_equation_advanced"))
        fill(kGLEntry_glBlendBarrier, "glBlendBarrierNV");
    // The multisampled multiview entry is looked for only when plain multiview is present.
    if (IsGLES3Level(level) && has("GL_OVR_multiview"))
    {
        fill(kGLEntry_glFramebufferTextureMultiviewOVR, "glFramebufferTextureMultiviewOVR");
        if (has("GL_OVR_multiview_multisampled_render_to_texture"))
            fill(kGLEntry_glFramebufferTextureMultisampleMultiviewOVR, "glFramebufferTextureMultisampleMultiviewOVR");
    }
    if (has("GL_ARB_direct_state_access"))
        fill(kGLEntry_glGetTextureParameteriv, "glGetTextureParameteriv");
}

// Needs a current context, m_Level and the core query functions. It asks the driver anew on each
// call and keeps no list, so results are better stored than queried per frame. The no-extensions
// argument makes every answer false.
bool GLWrapperGLES::HasExtension(const char* name) const
{
    if (name == nullptr || HasCommandLineArgument("no-extensions"))
        return false;
    // ES 2.0 reports its extensions as one space-separated string; later levels list them by
    // index, where a whole-string comparison is enough.
    if (m_Level == kGLContextLevelES20)
    {
        if (gl.glGetString == nullptr)
            return false;
        const char* all = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
        if (all == nullptr)
            return false;
        // Only the first occurrence counts: a prefix of a longer name answers false.
        const char* at = strstr(all, name);
        if (at == nullptr)
            return false;
        const char after = at[strlen(name)];
        return after == ' ' || after == '\0';
    }
    if (gl.glGetIntegerv == nullptr || gl.glGetStringi == nullptr)
        return false;
    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* entry = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, (GLuint)i));
        if (entry != nullptr && strcmp(entry, name) == 0)
            return true;
    }
    return false;
}

// Gives the extensions as one string at any level. In the indexed form each name is preceded by a
// space, so two entries give " A B" with a leading blank. Without the query functions the result
// is empty.
core::string GLWrapperGLES::GetExtensionString() const
{
    core::string result;
    if (m_Level == kGLContextLevelES20)
    {
        if (gl.glGetString != nullptr)
            if (const GLubyte* all = gl.glGetString(GL_EXTENSIONS))
                result = reinterpret_cast<const char*>(all);
        return result;
    }
    if (gl.glGetIntegerv == nullptr || gl.glGetStringi == nullptr)
        return result;
    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* entry = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, (GLuint)i));
        result += ' ';
        if (entry != nullptr)
            result += entry;
    }
    return result;
}

core::string GLWrapperGLES::GetString(int which) const
{
    if (gl.glGetString == nullptr || which < 0 || which > 3)
        return core::string();
    // GL numbers these consecutively: 0 is the vendor, 1 the renderer, 2 the version and 3 the
    // extensions. A null answer from GL becomes an empty string.
    const GLubyte* text = gl.glGetString(GL_VENDOR + (GLenum)which);
    return text != nullptr ? core::string(reinterpret_cast<const char*>(text)) : core::string();
}

// Returns 0 when the function is missing or when GL rejects the parameter and leaves the value
// untouched, so 0 can't be told from a real zero.
int32_t GLWrapperGLES::GetInteger(uint32_t parameter) const
{
    GLint value = 0;
    if (gl.glGetIntegerv != nullptr)
        gl.glGetIntegerv(parameter, &value);
    return value;
}

// Kind 0 hands queued commands to the driver and returns; kind 1 also blocks until they have
// completed. Other values do nothing.
void GLWrapperGLES::Submit(int kind)
{
    if (kind == 0)
        gl.glFlush();
    else if (kind == 1)
        gl.glFinish();
}

// [SECTION] Init
void GLWrapperGLES::Init(uint32_t& level)
{
    m_ContextHandle = GetCurrentGraphicsContext();
    m_ThreadId = CurrentThreadBits();
    SetActiveGLWrapper(this);

    GraphicsCaps& caps = GetGraphicsCaps();
    // Published before the queries run, since methods of this class read the capabilities through
    // this pointer.
    g_GraphicsCapsGL = &caps.gl;
    caps.gl.contextLevel = (int32_t)level;
    LoadEntryPoints(level);
    // Runs after LoadEntryPoints because it receives this wrapper to query GL with. m_Level is
    // stored again afterwards so that it agrees with the caller's level.
    InitGraphicsCapsGLES(*this, caps, level);
    m_Level = level;
    translate.Build(caps, level);
    // The constructor's memset left these at 0, which is not a texture target; units without a
    // recorded bind now report a 2D one.
    for (uint32_t& target : m_Cache.textureTargets)
        target = GL_TEXTURE_2D;
    InitRenderTextureFormatSupportGLES(*this, caps);

    if (caps.gl.rebindElementBufferWorkaround && gl.glBindBuffer != nullptr)
    {
        // The driver's function is captured once for the process, and a later Init keeps the first
        // pointer.
        if (s_RealBindBuffer == nullptr)
            s_RealBindBuffer = gl.glBindBuffer;
        s_RememberedArrayBuffer = 0;
        // Comes after LoadEntryPoints, which would overwrite the slot. From here on even direct
        // calls through gl.glBindBuffer get the extra rebind.
        gl.glBindBuffer = &BindBufferRebindingElements;
    }
}

// [SECTION] State
void GLWrapperGLES::MarkBuiltinsDirty()
{
    // The flag belongs to whoever supplied the pointer. It is raised when the element buffer
    // binding may have changed.
    if (m_BuiltinsDirty != nullptr)
        *m_BuiltinsDirty = true;
}

// Ignores a capability out of range, which also keeps the shift below 32. The cached bit is
// updated before the call, so each change made past this method leaves the cache wrong until
// ResetState.
void GLWrapperGLES::Enable(int capability)
{
    if (capability < 0 || capability >= kGLCapabilityCount)
        return;
    const uint32_t bit = 1u << capability;
    if (CacheHolds((m_Cache.enabledCapabilities & bit) != 0))
        return;
    m_Cache.enabledCapabilities |= bit;
    gl.glEnable(kCapabilities[capability]);
}

void GLWrapperGLES::Disable(int capability)
{
    if (capability < 0 || capability >= kGLCapabilityCount)
        return;
    const uint32_t bit = 1u << capability;
    if (CacheHolds((m_Cache.enabledCapabilities & bit) == 0))
        return;
    m_Cache.enabledCapabilities &= ~bit;
    gl.glDisable(kCapabilities[capability]);
}

// The tessellation flag is stored with the program, and DrawArrays and DrawElements read it to
// choose GL_PATCHES. It is only recorded when the bind goes through, so it has to be a fixed
// property of the program.
void GLWrapperGLES::UseProgram(uint32_t program, bool hasTessellation)
{
    if (CacheHolds(m_Cache.program == program))
        return;
    m_Cache.program = program;
    m_Cache.programHasTessellation = hasTessellation;
    gl.glUseProgram(program);
}

// Index 0 is the draw and 1 the read framebuffer. Framebuffer objects are not shared between
// contexts, so a hit needs both name and context to match; name 0 matches regardless of context.
// For example, name 7 cached for one context does not satisfy a request for 7 from another.
void GLWrapperGLES::BindFramebuffer(int index, uint32_t name, uint64_t context)
{
    index &= 1;
    const GLBindingGLES& cached = m_Cache.framebuffers[index];
    // Framebuffers are cached whatever the valid flag says; ResetState writes impossible values.
    if ((name == 0 && cached.name == 0) || (cached.name == name && cached.context == context))
        return;
    const uint32_t target = translate.framebufferTargets[index];
    // One shared binding point serves both uses, so both slots must change or the other would
    // claim a framebuffer that is no longer bound.
    if (target == GL_FRAMEBUFFER)
        m_Cache.framebuffers[0] = m_Cache.framebuffers[1] = {name, context};
    else
        m_Cache.framebuffers[index] = {name, context};
    // A foreign context's object is never bound by name: GL then reports the misuse.
    const uint32_t bound = (name != 0 && context != m_ContextHandle) ? kGLInvalidName : name;
    // The fallback covers calls made before Build, when the target table is still zero.
    gl.glBindFramebuffer(target != 0 ? target : GL_FRAMEBUFFER, bound);
}

// Only changes the identity used in ownership checks; it makes no EGL call. The null handle is
// refused and the old one kept.
bool GLWrapperGLES::SetContextHandle(uint64_t handle)
{
    if (handle == kGLNoContext)
        return false;
    m_ContextHandle = handle;
    return true;
}

void GLWrapperGLES::ActiveTexture(uint32_t unit)
{
    if (CacheHolds(m_Cache.activeUnit == unit))
        return;
    m_Cache.activeUnit = unit;
    gl.glActiveTexture(GL_TEXTURE0 + unit);
}

// Binds on whichever unit the cache says is active, so ActiveTexture has to come first. A unit
// beyond the tracked range goes straight to GL and is not recorded.
void GLWrapperGLES::BindTexture(uint32_t name, uint32_t target)
{
    const uint32_t unit = m_Cache.activeUnit;
    if (unit >= kGLTextureUnits)
    {
        gl.glBindTexture(target, name);
        return;
    }
    // Comparing the name is enough for a texture object, since GL fixes its target at the first
    // bind.
    if (CacheHolds(m_Cache.textureNames[unit] == name))
        return;
    m_Cache.textureNames[unit] = name;
    m_Cache.textureTargets[unit] = target;
    gl.glBindTexture(target, name);
}

void GLWrapperGLES::BindTextureOnUnit(uint32_t unit, uint32_t name, uint32_t target)
{
    if (unit >= kGLTextureUnits)
        return;
    // Done before the cache test on purpose: the unit is active on return even if the texture was
    // already bound, so a following upload or parameter call reaches it.
    ActiveTexture(unit);
    if (CacheHolds(m_Cache.textureNames[unit] == name))
        return;
    m_Cache.textureNames[unit] = name;
    m_Cache.textureTargets[unit] = target;
    gl.glBindTexture(target, name);
}

// Sampler bindings name their unit explicitly, so the active texture unit is neither used nor
// changed.
void GLWrapperGLES::BindSampler(uint32_t unit, uint32_t sampler)
{
    if (unit >= kGLTextureUnits || CacheHolds(m_Cache.samplers[unit] == sampler))
        return;
    m_Cache.samplers[unit] = sampler;
    gl.glBindSampler(unit, sampler);
}

// Unless natural targets are in use, buffer operations are steered to a single update target, or
// to 1 (the array buffer) if none is set. With an update target of 2, a request for 0 goes to
// GL_COPY_WRITE_BUFFER and leaves the element binding of the current vertex array alone.
uint32_t GLWrapperGLES::BufferTargetIndexFor(int targetIndex) const
{
    if (g_GraphicsCapsGL != nullptr && !g_GraphicsCapsGL->useNaturalBufferTarget)
        return (uint32_t)(g_GraphicsCapsGL->bufferUpdateTarget != 0 ? g_GraphicsCapsGL->bufferUpdateTarget : 1);
    return (uint32_t)targetIndex;
}

// Binds at exactly the given index, without the steering of BufferTargetIndexFor, for callers that
// need one particular binding point. The index is not checked.
void GLWrapperGLES::BindBufferTarget(int targetIndex, uint32_t name)
{
    if (CacheHolds(m_Cache.buffers[targetIndex] == name))
        return;
    m_Cache.buffers[targetIndex] = name;
    gl.glBindBuffer(kBufferTargets[targetIndex], name);
}

// Returns the GL target really used, which may differ from the one asked for. Data calls must use
// this value, or they would act on whatever else is bound to the requested target.
uint32_t GLWrapperGLES::BindBuffer(uint32_t name, int targetIndex)
{
    const uint32_t index = BufferTargetIndexFor(targetIndex);
    if (index >= kGLSingleBufferTargets)
        return kGLUnsupportedEnum;
    BindBufferTarget((int)index, name);
    if (index == 0)
        MarkBuiltinsDirty();
    return kBufferTargets[index];
}

// Applies the same steering as BindBuffer, so it clears the slot that call used. It calls GL
// without consulting the cache.
void GLWrapperGLES::UnbindBuffer(int targetIndex)
{
    const uint32_t index = BufferTargetIndexFor(targetIndex);
    if (index >= kGLSingleBufferTargets)
        return;
    m_Cache.buffers[index] = 0;
    gl.glBindBuffer(kBufferTargets[index], 0);
}

void GLWrapperGLES::BindElementArrayBuffer(uint32_t name)
{
    BindBufferTarget(0, name);
    MarkBuiltinsDirty();
}

namespace
{
    // Shared by the four indexed binding kinds. N comes from the cache array, so each kind has its
    // own limit, and an index past it is dropped without a GL call. The valid flag is passed in
    // because a free function can't see the member.
    template <int N>
    void BindBase(GLWrapperGLES& wrapper, bool valid, uint32_t (&cache)[N], GLenum target, uint32_t index, uint32_t name)
    {
        if (index >= (uint32_t)N || (valid && cache[index] == name))
            return;
        cache[index] = name;
        wrapper.gl.glBindBufferBase(target, index, name);
    }
}

void GLWrapperGLES::BindUniformBuffer(uint32_t index, uint32_t name)
{
    BindBase(*this, m_CacheValid, m_Cache.uniformBuffers, GL_UNIFORM_BUFFER, index, name);
}

void GLWrapperGLES::BindTransformFeedbackBuffer(uint32_t index, uint32_t name)
{
    BindBase(*this, m_CacheValid, m_Cache.feedbackBuffers, GL_TRANSFORM_FEEDBACK_BUFFER, index, name);
}

void GLWrapperGLES::BindShaderStorageBuffer(uint32_t index, uint32_t name)
{
    BindBase(*this, m_CacheValid, m_Cache.storageBuffers, GL_SHADER_STORAGE_BUFFER, index, name);
}

void GLWrapperGLES::BindAtomicCounterBuffer(uint32_t index, uint32_t name)
{
    BindBase(*this, m_CacheValid, m_Cache.atomicBuffers, GL_ATOMIC_COUNTER_BUFFER, index, name);
}

// Removes the buffer from the cached bindings before deleting it. GL can hand the same name to a
// new buffer, and a leftover entry would then make the new one's first bind look redundant.
void GLWrapperGLES::DeleteBuffer(uint32_t& name)
{
    if (name == 0 || name == kGLInvalidName)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (m_Cache.buffers[1] == name)
    {
        m_Cache.buffers[1] = 0;
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (m_Cache.buffers[0] == name)
    {
        m_Cache.buffers[0] = 0;
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        MarkBuiltinsDirty();
    }
    auto clearSingle = [&](int index) {
        if (m_Cache.buffers[index] == name)
        {
            m_Cache.buffers[index] = 0;
            gl.glBindBuffer(kBufferTargets[index], 0);
        }
    };
    // These binding points exist only with the matching capability; binding to them otherwise
    // would raise a GL error.
    if (caps.gl.hasCopyBuffer)
    {
        clearSingle(3);
        clearSingle(2);
    }
    if (caps.hasComputeShaders)
        clearSingle(4);
    if (caps.gl.hasDrawIndirect)
        clearSingle(5);
    auto clearBase = [&](uint32_t* cache, int count, GLenum target) {
        for (int i = 0; i < count; ++i)
            if (cache[i] == name)
            {
                cache[i] = 0;
                gl.glBindBufferBase(target, (GLuint)i, 0);
            }
    };
    // No capability test is needed here: the name is neither 0 nor kGLInvalidName at this point,
    // so entries in their reset state can't match and no GL call is made for them.
    clearBase(m_Cache.uniformBuffers, kGLUniformBindings, GL_UNIFORM_BUFFER);
    clearBase(m_Cache.feedbackBuffers, kGLTransformFeedbackBindings, GL_TRANSFORM_FEEDBACK_BUFFER);
    clearBase(m_Cache.storageBuffers, kGLStorageBindings, GL_SHADER_STORAGE_BUFFER);
    clearBase(m_Cache.atomicBuffers, kGLAtomicBindings, GL_ATOMIC_COUNTER_BUFFER);
    gl.glDeleteBuffers(1, &name);
    // Marks the caller's variable as deleted, so a second call returns at the first test.
    name = kGLInvalidName;
}

// Pairs the new name with the current context, because vertex arrays are not shared between
// contexts. Without support the name is 0, the default array.
GLBindingGLES GLWrapperGLES::GenVertexArray()
{
    GLuint name = 0;
    if (gl.glGenVertexArrays != nullptr)
        gl.glGenVertexArrays(1, &name);
    return {name, m_ContextHandle};
}

void GLWrapperGLES::BindVertexArray(uint32_t name, uint64_t context)
{
    const GLBindingGLES& cached = m_Cache.vertexArray;
    // Unlike BindFramebuffer this honours the valid flag. Name 0 matches whatever context was
    // recorded with it.
    if (m_CacheValid && ((name == 0 && cached.name == 0) || (cached.name == name && cached.context == context)))
        return;
    m_Cache.vertexArray = {name, context};
    gl.glBindVertexArray((name != 0 && context != m_ContextHandle) ? kGLInvalidName : name);
}

bool GLWrapperGLES::IsVertexArray(uint32_t name, uint64_t context)
{
    if (gl.glIsVertexArray == nullptr)
        return false;
    // An array of another context is asked for under an impossible name, so it answers false even
    // if this context has an array with the same number.
    return gl.glIsVertexArray((name != 0 && context != m_ContextHandle) ? kGLInvalidName : name) == GL_TRUE;
}

// Kind 0 converts to float as is, 1 normalizes, 2 keeps integers and 3 is refused. The attribute
// is enabled first, then its pointer is set only if offset, stride, buffer or packed format
// changed. Arguments out of range are ignored, which also keeps the bit shift valid.
void GLWrapperGLES::SetVertexAttribute(uint32_t index, uint32_t buffer, int kind, int components, int format,
                                       int32_t stride, uint64_t offset)
{
    if (index >= kGLVertexAttributes || kind < 0 || kind > 3 || components < 1 || components > 4 || format < 0 ||
        format >= kGLVertexFormatCount)
        return;
    if (kind == 3)
    {
        // No loader fills the 64-bit attribute entry; such layouts are refused.
        ErrorString("GLES: 64-bit vertex attributes are not supported");
        return;
    }
    const uint32_t bit = 1u << index;
    if (!CacheHolds((m_Cache.enabledAttributes & bit) != 0))
    {
        m_Cache.enabledAttributes |= bit;
        gl.glEnableVertexAttribArray(index);
    }
    const uint8_t key = (uint8_t)(kKindKey[kind] + kComponentKey[components - 1] + kFormatKey[format]);
    GLVertexAttributeGLES& record = m_Cache.attributes[index];
    if (m_CacheValid && record.offset == offset && record.stride == stride && record.buffer == buffer &&
        record.formatKey == key)
        return;
    record = {offset, stride, buffer, key};
    // glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so this bind must come first. It uses the fixed index 1 because a steered target would not
    // be captured.
    BindBufferTarget(1, buffer);
    const GLenum type = translate.vertexTypes[format];
    // With a buffer bound, GL reads this pointer argument as a byte offset into it.
    const void* pointer = reinterpret_cast<const void*>((uintptr_t)offset);
    if (kind == 2)
        gl.glVertexAttribIPointer(index, components, type, stride, pointer);
    else
        gl.glVertexAttribPointer(index, components, type, kind == 1 ? GL_TRUE : GL_FALSE, stride, pointer);
}

void GLWrapperGLES::DisableVertexAttribute(uint32_t index)
{
    if (index >= kGLVertexAttributes)
        return;
    const uint32_t bit = 1u << index;
    if (CacheHolds((m_Cache.enabledAttributes & bit) == 0))
        return;
    m_Cache.enabledAttributes &= ~bit;
    gl.glDisableVertexAttribArray(index);
}

// ResetState stores -1, which no real count equals, so the first request afterwards gets through.
// The count is recorded even when the entry point is missing.
void GLWrapperGLES::SetPatchVertices(int32_t count)
{
    if (CacheHolds(m_Cache.patchVertices == count))
        return;
    m_Cache.patchVertices = count;
    if (gl.glPatchParameteri != nullptr)
        gl.glPatchParameteri(GL_PATCH_VERTICES, count);
}

// Recognizes a state by its address, so contents edited in place under the same pointer and
// reference go unnoticed. The pointer is kept, not copied. The valid flag is not consulted;
// ResetState clears the pointer instead.
void GLWrapperGLES::SetStencilState(const StencilStateGLES* state, int32_t reference)
{
    if (state == nullptr || (m_Cache.stencilState == state && m_Cache.stencilRef == reference))
        return;
    m_Cache.stencilState = state;
    m_Cache.stencilRef = reference;
    if (state->enabled)
        Enable(kGLCapStencilTest);
    else
        Disable(kGLCapStencilTest);
    gl.glStencilFuncSeparate(GL_FRONT, state->frontFunc, reference, state->readMask);
    gl.glStencilOpSeparate(GL_FRONT, state->frontFail, state->frontDepthFail, state->frontPass);
    gl.glStencilFuncSeparate(GL_BACK, state->backFunc, reference, state->readMask);
    gl.glStencilOpSeparate(GL_BACK, state->backFail, state->backDepthFail, state->backPass);
    // Sets the write mask for both faces. The read mask is likewise shared, and only functions and
    // operations differ between front and back.
    gl.glStencilMask(state->writeMask);
}

void GLWrapperGLES::SetWireframe(bool on)
{
    if (g_GraphicsCapsGL == nullptr || !g_GraphicsCapsGL->hasWireframe || gl.glPolygonMode == nullptr)
        return;
    if (CacheHolds(m_Cache.wireframe == (on ? 1 : 0)))
        return;
    m_Cache.wireframe = on ? 1 : 0;
    if (on)
    {
        // Lines have their own polygon offset switch, apart from the one for filled polygons, so
        // it is turned on and off along with line mode.
        Enable(kGLCapPolygonOffsetLine);
        gl.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE_NV);
    }
    else
    {
        Disable(kGLCapPolygonOffsetLine);
        gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL_NV);
    }
}

// Mode 0 turns culling off, 1 culls front faces and 2 back faces. Which side is the front follows
// from the clockwise winding set in ResetState.
void GLWrapperGLES::SetCullMode(int32_t mode)
{
    if (CacheHolds(m_Cache.cullMode == mode))
        return;
    m_Cache.cullMode = mode;
    if (mode == 0)
        Disable(kGLCapCullFace);
    else if (mode == 1 || mode == 2)
    {
        gl.glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        Enable(kGLCapCullFace);
    }
}

void GLWrapperGLES::SetClipDistances(uint32_t mask)
{
    if (g_GraphicsCapsGL == nullptr || !g_GraphicsCapsGL->hasClipCullDistance)
        return;
    if (CacheHolds(m_Cache.clipDistances == mask))
        return;
    // An invalid cache knows nothing: every bit is issued.
    const uint32_t changed = m_CacheValid ? (m_Cache.clipDistances ^ mask) : 0xFFu;
    // Touches only the bits that differ. Going from 0b0011 to 0b0110 changes 0b0101: distance 0 is
    // disabled, distance 2 enabled, and distance 1 stays on without a call.
    for (uint32_t bit = 0; bit < 8; ++bit)
        if (changed & (1u << bit))
        {
            if (mask & (1u << bit))
                gl.glEnable(GL_CLIP_DISTANCE0_EXT + bit);
            else
                gl.glDisable(GL_CLIP_DISTANCE0_EXT + bit);
        }
    m_Cache.clipDistances = mask;
}

// [SECTION] Draws
void GLWrapperGLES::DrawArrays(int topology, int32_t first, int32_t count, int32_t instances)
{
    // A program with tessellation stages accepts nothing but patches, so the caller's topology is
    // overridden. The flag comes from the last UseProgram.
    const GLenum mode = m_Cache.programHasTessellation ? GL_PATCHES : GLTopology(topology);
    if (instances > 1 && GetGraphicsCaps().hasInstancing)
        gl.glDrawArraysInstanced(mode, first, count, instances);
    else
        gl.glDrawArrays(mode, first, count);
}

// Indices are 16 bits wide and come from the bound element buffer, so the offset is in bytes:
// starting at index 6 means passing 12. The program and element buffer must be bound beforehand.
void GLWrapperGLES::DrawElements(int topology, uint64_t indexOffset, int32_t count, int32_t baseVertex, int32_t instances)
{
    const GLenum mode = m_Cache.programHasTessellation ? GL_PATCHES : GLTopology(topology);
    const void* indices = reinterpret_cast<const void*>((uintptr_t)indexOffset);
    const bool instanced = instances > 1 && GetGraphicsCaps().hasInstancing;
    if (baseVertex != 0 && g_GraphicsCapsGL != nullptr && g_GraphicsCapsGL->hasDrawBaseVertex)
    {
        if (instanced)
            gl.glDrawElementsInstancedBaseVertex(mode, count, GL_UNSIGNED_SHORT, indices, instances, baseVertex);
        else
            gl.glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT, indices, baseVertex);
        return;
    }
    if (instanced)
        gl.glDrawElementsInstanced(mode, count, GL_UNSIGNED_SHORT, indices, instances);
    else
        gl.glDrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
}

void GLWrapperGLES::DrawCaptured(int topology, int32_t count)
{
    // GL accepts only points, lines or triangles as the capture mode, which are topologies 5, 3
    // and 0. The draw has to sit between begin and end to be recorded.
    gl.glBeginTransformFeedback(GLTopology(topology));
    DrawArrays(topology, 0, count, 1);
    gl.glEndTransformFeedback();
}

void GLWrapperGLES::DrawArraysIndirect(int topology, uint32_t buffer, uint64_t offset)
{
    // The draw arguments are read from the buffer at index 5, GL_DRAW_INDIRECT_BUFFER, and the
    // offset counts bytes within it.
    BindBufferTarget(5, buffer);
    gl.glDrawArraysIndirect(GLTopology(topology), reinterpret_cast<const void*>((uintptr_t)offset));
}

void GLWrapperGLES::DrawElementsIndirect(int topology, uint32_t buffer, uint64_t offset)
{
    BindBufferTarget(5, buffer);
    gl.glDrawElementsIndirect(GLTopology(topology), GL_UNSIGNED_SHORT, reinterpret_cast<const void*>((uintptr_t)offset));
}

void GLWrapperGLES::Dispatch(uint32_t x, uint32_t y, uint32_t z)
{
    gl.glDispatchCompute(x, y, z);
}

void GLWrapperGLES::DispatchIndirect(uint32_t buffer, uint64_t offset)
{
    // Index 4 is GL_DISPATCH_INDIRECT_BUFFER; the three group counts are read from it at the byte
    // offset.
    BindBufferTarget(4, buffer);
    gl.glDispatchComputeIndirect((GLintptr)offset);
}

// Each clear value is set only if its bit is present, so color may be null when the color bit is
// absent. No bits means no GL call at all.
void GLWrapperGLES::Clear(uint32_t bits, const float color[4], bool alphaOnly, int32_t stencil, float depth)
{
    if (bits == 0)
        return;
    // glClear respects the color mask, so masking red, green and blue leaves them untouched. All
    // four channels are open again afterwards.
    if (alphaOnly)
        gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    if (bits & GL_COLOR_BUFFER_BIT)
        gl.glClearColor(color[0], color[1], color[2], color[3]);
    if (bits & GL_DEPTH_BUFFER_BIT)
    {
        // ES takes the depth as a float, and the double version is the fallback where
        // glClearDepthf is not available.
        if (g_GraphicsCapsGL != nullptr && g_GraphicsCapsGL->hasClearDepthf)
            gl.glClearDepthf(depth);
        else if (gl.glClearDepth != nullptr)
            gl.glClearDepth(depth);
    }
    if (bits & GL_STENCIL_BUFFER_BIT)
        gl.glClearStencil(stencil);
    gl.glClear(bits);
    if (alphaOnly)
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// [SECTION] Reset
void GLWrapperGLES::ResetState(ContextMapGLES* contexts)
{
    // Without a context map the back buffer is framebuffer 0 and the default vertex array is name
    // 0. The steps below run with the cache invalid; they rebuild GL state and cache side by side,
    // and the flag is raised only at the end.
    const uint32_t backBufferFramebuffer = contexts != nullptr ? contexts->GetBackBufferFramebuffer() : 0;
    GLBindingGLES* defaultVertexArray = contexts != nullptr ? contexts->GetDefaultVertexArray() : nullptr;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGL& capsGL = caps.gl;
    const uint32_t level = m_Level;

    // 1.
    m_ContextHandle = GetCurrentGraphicsContext();
    m_ThreadId = CurrentThreadBits();
    // Must precede the setter calls below, since the remembered values may describe another
    // context or state changed elsewhere.
    m_CacheValid = false;
    // Starts from an empty mask, so capabilities not touched below count as disabled; the Enable
    // calls add their bits back.
    m_Cache.enabledCapabilities = 0;

    // 2.
    Disable(kGLCapDepthTest);
    Disable(kGLCapBlend);
    Disable(kGLCapSampleAlphaToCoverage);
    Disable(kGLCapStencilTest);
    Disable(kGLCapPolygonOffsetFill);
    Disable(kGLCapScissorTest);
    if (capsGL.canSwitchFramebufferSRGB)
        Disable(kGLCapFramebufferSRGB);
    Enable(kGLCapDither);
    if (IsGLDesktopLevel(level) && caps.hasMultiSampleRenderTargets)
        Enable(kGLCapMultisample);
    if (capsGL.isDesktopContext)
        Enable(kGLCapTextureCubeMapSeamless);

    // 3.
    gl.glDepthMask(GL_FALSE);
    Enable(kGLCapDepthTest);
    // Together with the disabled depth writes, the test now passes every fragment and stores
    // nothing.
    gl.glDepthFunc(GL_ALWAYS);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    gl.glStencilFuncSeparate(GL_FRONT, GL_ALWAYS, 0, 255);
    gl.glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP);
    gl.glStencilFuncSeparate(GL_BACK, GL_ALWAYS, 0, 255);
    gl.glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    gl.glStencilMask(255);
    // Makes the next SetStencilState apply in full, as it compares pointers and ignores the valid
    // flag.
    m_Cache.stencilState = nullptr;

    // 4.
    SetCullMode(2);
    // GL's own default is counter-clockwise, so the winding is set explicitly for the culling of
    // back faces chosen above.
    gl.glFrontFace(GL_CW);
    SetWireframe(false);
    SetClipDistances(0);

    // 5.
    const int units = caps.maxTextureUnits < kGLTextureUnits ? caps.maxTextureUnits : kGLTextureUnits;
    // Units past the hardware limit, or all of them without sampler objects, keep the impossible
    // name and never look already bound.
    for (uint32_t& sampler : m_Cache.samplers)
        sampler = kGLInvalidName;
    if (capsGL.hasSamplerObjects)
        for (int unit = 0; unit < units; ++unit)
        {
            m_Cache.samplers[unit] = 0;
            gl.glBindSampler((GLuint)unit, 0);
        }

    // 6.
    if (s_RealBindBuffer != nullptr && gl.glBindBuffer == &BindBufferRebindingElements)
        s_RememberedArrayBuffer = 0;

    // 7.
    for (uint32_t& buffer : m_Cache.buffers)
        buffer = kGLInvalidName;
    // These calls go straight to GL and the cache slots are written by hand afterwards. Slots
    // whose capability is absent keep kGLInvalidName.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_Cache.buffers[1] = m_Cache.buffers[0] = 0;
    if (capsGL.hasDrawIndirect)
    {
        gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
        m_Cache.buffers[5] = 0;
    }
    if (capsGL.hasCopyBuffer)
    {
        gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        m_Cache.buffers[2] = m_Cache.buffers[3] = 0;
    }

    // 8.
    auto resetBase = [this](uint32_t* cache, int count, int limit, GLenum target) {
        // Clears no more bindings than both the driver and the cache array have. With a driver
        // limit of 36 and a cache of 16, say, only 0 to 15 are touched.
        const int n = limit < count ? limit : count;
        for (int i = 0; i < n; ++i)
        {
            // GL receives 0 but the cache an impossible name, so the first BindBase for each index
            // always gets through.
            cache[i] = kGLInvalidName;
            gl.glBindBufferBase(target, (GLuint)i, 0);
        }
    };
    if (capsGL.hasUniformBuffers)
        resetBase(m_Cache.uniformBuffers, kGLUniformBindings, capsGL.maxUniformBufferBindings, GL_UNIFORM_BUFFER);
    m_Cache.patchVertices = -1;
    if (capsGL.hasIndexedTransformFeedback)
        resetBase(m_Cache.feedbackBuffers, kGLTransformFeedbackBindings, capsGL.maxTransformFeedbackBuffers,
                  GL_TRANSFORM_FEEDBACK_BUFFER);
    if (caps.hasComputeShaders)
    {
        resetBase(m_Cache.storageBuffers, kGLStorageBindings, capsGL.maxStorageBufferBindings, GL_SHADER_STORAGE_BUFFER);
        resetBase(m_Cache.atomicBuffers, kGLAtomicBindings, capsGL.maxAtomicCounterBufferBindings,
                  GL_ATOMIC_COUNTER_BUFFER);
        gl.glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
        m_Cache.buffers[4] = 0;
    }

    // 9.
    m_Cache.program = 0;
    m_Cache.programHasTessellation = false;
    gl.glUseProgram(0);

    // 10.
    m_Cache.activeUnit = kGLInvalidName;
    // Runs downwards so that unit 0 is the active one at the end. With 16 units the order is 15 to
    // 0.
    for (int unit = units - 1; unit >= 0; --unit)
    {
        m_Cache.textureNames[unit] = 0;
        BindTextureOnUnit((uint32_t)unit, 0, GL_TEXTURE_2D);
    }

    // 11.
    if (level >= kGLContextLevelES30)
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows are then read without padding. Under GL's default alignment of 4, a row of three RGB
    // bytes-per-channel pixels would be taken as 12 bytes instead of 9.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // 12.
    m_Cache.framebuffers[0] = m_Cache.framebuffers[1] = {kGLInvalidName, kGLNoContext};
    // BindFramebuffer ignores the valid flag, so the impossible name written just above is what
    // lets this bind reach GL.
    BindFramebuffer(0, backBufferFramebuffer, m_ContextHandle);
    BindFramebuffer(1, 0, kGLInvalidName);

    // 13.
    if (capsGL.hasVertexArrayObjects && defaultVertexArray != nullptr &&
        (defaultVertexArray->name == 0 || !IsVertexArray(defaultVertexArray->name, defaultVertexArray->context)))
        *defaultVertexArray = GenVertexArray();
    // Read only after the step above, which may have written a newly made array back into the
    // context map's entry.
    m_Cache.defaultVertexArray = defaultVertexArray != nullptr ? *defaultVertexArray : GLBindingGLES{0, m_ContextHandle};
    if (capsGL.hasVertexArrayObjects)
    {
        m_Cache.vertexArray = {kGLInvalidName, kGLNoContext};
        BindVertexArray(m_Cache.defaultVertexArray.name, m_Cache.defaultVertexArray.context);
    }

    // 14.
    const int attributes = capsGL.maxVertexAttribs < kGLVertexAttributes ? capsGL.maxVertexAttribs : kGLVertexAttributes;
    // Attribute switches are part of the bound vertex array, so this has to follow the bind of the
    // default one.
    for (int i = 0; i < attributes; ++i)
        gl.glDisableVertexAttribArray((GLuint)i);
    m_Cache.enabledAttributes = 0;
    memset(m_Cache.attributes, 0, sizeof(m_Cache.attributes));

    // 15.
    m_CacheValid = true;
}

// [SECTION] Blend and stencil translation
void GLWrapperGLES::TranslateBlendState(const GfxBlendState& source, BlendStateGLES& out)
{
    // Bit 0 of the flags can request blending outright; otherwise it is needed as soon as one
    // target differs from plain overwriting, that is factors one and zero with addition.
    out.blendingNeeded = (source.flags & 1u) != 0;
    for (int i = 0; i < kGfxMaxRenderTargets; ++i)
    {
        const GfxBlendTarget& in = source.targets[i];
        BlendTargetGLES& t = out.targets[i];
        t.writeMask = in.writeMask;
        t.srcColor = GLBlendFactor(in.srcColor);
        t.dstColor = GLBlendFactor(in.dstColor);
        t.srcAlpha = GLBlendFactor(in.srcAlpha);
        t.dstAlpha = GLBlendFactor(in.dstAlpha);
        t.colorEquation = GLBlendOperation(in.colorOp);
        t.alphaEquation = GLBlendOperation(in.alphaOp);
        auto minMax = [](int op) { return op == 3 || op == 4; };
        auto advanced = [](int op) { return op >= 21 && op <= 35; };
        // Classifies the equations: 0 plain, 1 with minimum or maximum, 2 with an advanced one, 3
        // with both. Color operation 3 and alpha operation 21 start at 1 and become 3.
        uint8_t kind = (minMax(in.colorOp) || minMax(in.alphaOp)) ? 1 : 0;
        if (advanced(in.colorOp) || advanced(in.alphaOp))
            kind = kind == 1 ? 3 : 2;
        t.equationKind = kind;
        if (t.srcColor != GL_ONE || t.dstColor != GL_ZERO || t.srcAlpha != GL_ONE || t.dstAlpha != GL_ZERO ||
            t.colorEquation != GL_FUNC_ADD || t.alphaEquation != GL_FUNC_ADD)
            out.blendingNeeded = true;
    }
}

void GLWrapperGLES::TranslateStencilState(const GfxStencilState& source, StencilStateGLES& out)
{
    out.enabled = source.enabled;
    out.readMask = source.readMask;
    out.writeMask = source.writeMask;
    // The enums are stored in 16 bits, which the values in the tables fit; the largest stencil
    // one, GL_DECR_WRAP, is 0x8508.
    out.frontFunc = (uint16_t)GLCompareFunction(source.frontFunc);
    out.frontPass = (uint16_t)GLStencilOperation(source.frontPassOp);
    out.frontFail = (uint16_t)GLStencilOperation(source.frontFailOp);
    out.frontDepthFail = (uint16_t)GLStencilOperation(source.frontDepthFailOp);
    out.backFunc = (uint16_t)GLCompareFunction(source.backFunc);
    out.backPass = (uint16_t)GLStencilOperation(source.backPassOp);
    out.backFail = (uint16_t)GLStencilOperation(source.backFailOp);
    out.backDepthFail = (uint16_t)GLStencilOperation(source.backDepthFailOp);
}

// [SECTION] Buffer data
namespace
{
    bool UnbindsAfterBufferOperations()
    {
        return g_GraphicsCapsGL != nullptr && g_GraphicsCapsGL->unbindAfterBufferOperations;
    }
}

// The usage is already a GL enum, not an index for GLBufferUsage. Null data allocates storage with
// undefined contents. The new buffer stays bound on return, unlike in the methods below, which can
// unbind.
uint32_t GLWrapperGLES::CreateBuffer(int targetIndex, uint64_t size, const void* data, uint32_t usage)
{
    GLuint name = 0;
    gl.glGenBuffers(1, &name);
    const uint32_t target = BindBuffer(name, targetIndex);
    gl.glBufferData(target, (GLsizeiptr)size, data, usage);
    return name;
}

// Replaces the whole store, so earlier contents and size are gone. The unbind at the end depends
// on the capability flag, so callers can't count on the buffer being bound afterwards.
void GLWrapperGLES::BufferData(uint32_t name, int targetIndex, uint64_t size, const void* data, uint32_t usage)
{
    const uint32_t target = BindBuffer(name, targetIndex);
    gl.glBufferData(target, (GLsizeiptr)size, data, usage);
    if (UnbindsAfterBufferOperations())
        UnbindBuffer(targetIndex);
}

// Updates part of an existing store. The range must lie inside the size given to CreateBuffer or
// BufferData, or GL rejects the call.
void GLWrapperGLES::BufferSubData(uint32_t name, int targetIndex, uint64_t offset, uint64_t size, const void* data)
{
    const uint32_t target = BindBuffer(name, targetIndex);
    gl.glBufferSubData(target, (GLintptr)offset, (GLsizeiptr)size, data);
    if (UnbindsAfterBufferOperations())
        UnbindBuffer(targetIndex);
}

// The access bits are GL's own. The pointer remains valid after the optional unbind because a
// mapping belongs to the buffer and not to the binding. Null means failure or no range mapping on
// this context.
void* GLWrapperGLES::MapBuffer(uint32_t name, int targetIndex, uint64_t offset, uint64_t length, uint32_t access)
{
    const uint32_t target = BindBuffer(name, targetIndex);
    void* pointer = gl.glMapBufferRange != nullptr
                        ? gl.glMapBufferRange(target, (GLintptr)offset, (GLsizeiptr)length, access)
                        : nullptr;
    if (UnbindsAfterBufferOperations())
        UnbindBuffer(targetIndex);
    return pointer;
}

void GLWrapperGLES::UnmapBuffer(uint32_t name, int targetIndex)
{
    // Binds again because MapBuffer may have unbound the buffer, and GL unmaps whatever is bound
    // to the target.
    const uint32_t target = BindBuffer(name, targetIndex);
    if (gl.glUnmapBuffer != nullptr)
        gl.glUnmapBuffer(target);
    if (UnbindsAfterBufferOperations())
        UnbindBuffer(targetIndex);
}

// The offset counts from the start of the mapped range, not of the buffer: for a mapping made at
// 256, flushing byte 320 means passing 64. The mapping must have been made with the explicit-flush
// bit.
void GLWrapperGLES::FlushMappedRange(uint32_t name, int targetIndex, uint64_t offset, uint64_t length)
{
    const uint32_t target = BindBuffer(name, targetIndex);
    if (gl.glFlushMappedBufferRange != nullptr)
        gl.glFlushMappedBufferRange(target, (GLintptr)offset, (GLsizeiptr)length);
    if (UnbindsAfterBufferOperations())
        UnbindBuffer(targetIndex);
}

void GLWrapperGLES::CopyBuffer(uint32_t source, uint32_t destination, uint64_t sourceOffset,
                               uint64_t destinationOffset, uint64_t size)
{
    BindBuffer(destination, 2);
    // The source has its own binding point, so neither bind displaces the other. GL rejects a copy
    // within one buffer if the two ranges overlap.
    BindBufferTarget(3, source);
    gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, (GLintptr)sourceOffset,
                           (GLintptr)destinationOffset, (GLsizeiptr)size);
}

void GLWrapperGLES::ClearBuffer(uint32_t name, int targetIndex, uint64_t length)
{
    void* pointer = MapBuffer(name, targetIndex, 0, length, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    // Rounds down to whole 4-byte words: a length of 10 clears 8 bytes, and a length below 4
    // clears none.
    const uint64_t words = length & ~(uint64_t)3;
    if (pointer != nullptr && words >= 4)
        memset(pointer, 0, (size_t)words);
    UnmapBuffer(name, targetIndex);
}
