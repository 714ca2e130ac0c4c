#pragma once
// [SECTION] GLWrapperGLES: the one object every GL call of the OpenGL ES back end goes
// through. It owns the entry-point table (looked up by name, extension fallbacks chosen by
// the context level), the translation tables from engine enumerations to GL enums, and a
// state cache that keeps redundant binds and enables away from the driver.
//
//   GLWrapperGLES wrapper;            // the device embeds one
//   uint32_t level = kGLContextLevelES30;
//   wrapper.Init(level);              // loads entries, fills the caps, may lower the level
//   wrapper.SetCullMode(2);           // issued once; a repeat is skipped while the cache is valid
//
// The lower GLES layers reach the wrapper through GetActiveGLWrapper(). Only the thread that
// owns the GL context uses it. Between ResetState calls the cache is the only record of GL
// state: every call that changes cached state goes through the wrapper.
//
// Index: [SECTION] Translation, Cache, Wrapper (entries, state, buffers, draws, shaders, errors).

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/opengles/GLContextLevel.h"
#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"

struct GraphicsCaps;

enum : uint32_t
{
    kGLInvalidName = 0xFFFFFFFFu,     // a deleted or invalid GL name
    kGLUnsupportedEnum = 0xBEEFBEEFu,  // a value without GL equivalent
};
constexpr uint64_t kGLNoContext = 0xDEADDEADDEADDEADull;

// Answers the address of a GL entry point by exact name; null when it does not resolve.
using GLResolverGLES = void* (*)(const char* name, void* userData);
// The default resolver: the running image itself (dlopen(NULL), opened once), dlsym.
void* ResolveGLEntryPointFromImage(const char* name, void* userData);

// [SECTION] Translation
enum
{
    kGLBufferTargetCount = 10,  // element, array, copy write, copy read, dispatch, draw indirect, uniform, feedback, storage, atomic
    kGLSingleBufferTargets = 6,
    kGLUniformBindings = 64,
    kGLTransformFeedbackBindings = 4,
    kGLStorageBindings = 24,
    kGLAtomicBindings = 8,
    kGLTextureUnits = 32,
    kGLVertexAttributes = 15,
    kGLCapabilityCount = 17,
    kGLTextureDimensionFirst = 2,
    kGLTextureDimensionCount = 6,  // dimensions 2 (2D) to 7 (buffer)
    kGLLabelKindCount = 10,
    // Label kinds (the object identifiers of SetObjectLabel).
    kGLLabelBuffer = 0,
    kGLLabelProgram = 2,
    kGLLabelTexture = 7,
    kGLLabelRenderbuffer = 8,
    kGLVertexFormatCount = 5,
};

// A stencil description in GL terms (made once per state object).
struct StencilStateGLES
{
    uint8_t enabled;
    uint8_t readMask;
    uint8_t writeMask;
    uint16_t frontFunc, frontPass, frontFail, frontDepthFail;
    uint16_t backFunc, backPass, backFail, backDepthFail;
};

// A blend description in GL terms, per render target.
struct BlendTargetGLES
{
    uint8_t writeMask;
    uint32_t srcColor, dstColor, srcAlpha, dstAlpha;
    uint32_t colorEquation, alphaEquation;
    uint8_t equationKind;  // 0 ordinary, 1 min/max, 2 advanced, 3 advanced mixed with min/max
};
struct BlendStateGLES
{
    BlendTargetGLES targets[8];
    bool blendingNeeded;
};

struct GfxBlendState;
struct GfxStencilState;

// One texture format in GL terms.
struct FormatRowGLES
{
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    uint32_t flags;  // kFormatFlag*
    uint32_t swizzle;
    uint32_t bytes;  // block or pixel bytes; equal values can be copied between
};
enum : uint32_t
{
    kFormatFlagCompressed = 1u << 0,
    kFormatFlagMinimumMip4 = 1u << 1,  // the mip chain stops at 4 pixels
    kFormatFlagStorage = 1u << 2,      // allocated with immutable storage
    kFormatFlagDepth = 1u << 3,
    kFormatFlagStencil = 1u << 4,
    kFormatFlagFloat = 1u << 5,
    kFormatFlagHalf = 1u << 6,
    kFormatFlagInteger = 1u << 7,
};
enum
{
    kFormatRowCount = 84,
    kTextureFormatCodeCount = 64,
    kRenderTextureFormatCodeCount = 26,
};
inline bool IsDepthStencilRow(const FormatRowGLES& r) { return (r.flags & (kFormatFlagDepth | kFormatFlagStencil)) == (kFormatFlagDepth | kFormatFlagStencil); }
inline bool IsFloatRow(const FormatRowGLES& r) { return (r.flags & (kFormatFlagFloat | kFormatFlagHalf)) != 0; }
inline bool IsIntegerRow(const FormatRowGLES& r) { return (r.flags & kFormatFlagInteger) != 0; }

// Format codes to rows. A row of 0 (or -1 for render-texture formats) means no GL format.
int TextureFormatRow(int textureFormat, bool sRGB);
int RenderTextureFormatRow(int renderTextureFormat, bool sRGB);
int SRGBTwinRow(int row);
int DepthFormatRow(int depthFormat);  // 0 none, 1 16-bit, 2 24-bit
int RowFromInternalFormat(uint32_t internalFormat);

// Engine enumerations to GL enums; built once by Init from the caps and the final level.
struct GLTranslationGLES
{
    FormatRowGLES rows[kFormatRowCount];
    uint32_t framebufferTargets[2];  // draw, read
    uint32_t textureTargets[kGLTextureDimensionCount];
    uint32_t bufferTargets[kGLBufferTargetCount];
    uint32_t vertexTypes[kGLVertexFormatCount];
    uint32_t labelIdentifiers[kGLLabelKindCount];
    // GLSL sampler types sorted by value, with their texture dimension.
    uint32_t samplerTypes[24];
    int8_t samplerDimensions[24];
    int samplerTypeCount;

    void Build(const GraphicsCaps& caps, uint32_t level);
    // -1 when the type is no sampler of a supported dimension.
    int SamplerTypeDimension(uint32_t glType) const;
    // -1 when the target is none of the dimension targets.
    int TextureTargetDimension(uint32_t glTarget) const;
    uint32_t TextureTarget(int dimension) const;
};

// The fixed tables, indexed by the engine enumerations.
uint32_t GLCompareFunction(int index);
uint32_t GLStencilOperation(int index);
uint32_t GLBlendFactor(int index);
uint32_t GLBlendOperation(int index);
uint32_t GLShaderStage(int index);
uint32_t GLTopology(int index);
uint32_t GLCapability(int index);
uint32_t GLBufferUsage(int index);

enum GLCapabilityGLES
{
    kGLCapBlend = 0,
    kGLCapCullFace,
    kGLCapDebugOutput,
    kGLCapDebugOutputSynchronous,
    kGLCapDepthTest,
    kGLCapDither,
    kGLCapFramebufferSRGB,
    kGLCapLineSmooth,
    kGLCapMultisample,
    kGLCapPolygonOffsetFill,
    kGLCapPolygonOffsetLine,
    kGLCapRasterizerDiscard,
    kGLCapSampleAlphaToCoverage,
    kGLCapScissorTest,
    kGLCapStencilTest,
    kGLCapTextureCubeMapSeamless,
    kGLCapProgramPointSize,
};

// [SECTION] Cache
struct GLBindingGLES
{
    uint32_t name;
    uint64_t context;
};

struct GLVertexAttributeGLES
{
    uint64_t offset;
    int32_t stride;
    uint32_t buffer;
    uint8_t formatKey;
};

struct GLStateCacheGLES
{
    uint32_t program;
    bool programHasTessellation;
    GLBindingGLES framebuffers[2];  // draw, read
    GLBindingGLES probeFramebuffer;
    uint32_t buffers[kGLSingleBufferTargets];
    uint32_t uniformBuffers[kGLUniformBindings];
    uint32_t feedbackBuffers[kGLTransformFeedbackBindings];
    uint32_t storageBuffers[kGLStorageBindings];
    uint32_t atomicBuffers[kGLAtomicBindings];
    GLBindingGLES vertexArray;
    GLVertexAttributeGLES attributes[kGLVertexAttributes];
    GLBindingGLES defaultVertexArray;
    uint32_t enabledAttributes;
    int32_t cullMode;
    int32_t patchVertices;
    const StencilStateGLES* stencilState;
    int32_t stencilRef;
    uint32_t enabledCapabilities;
    uint8_t wireframe;
    uint32_t clipDistances;
    uint32_t activeUnit;
    uint32_t textureNames[kGLTextureUnits];
    uint32_t textureTargets[kGLTextureUnits];
    uint32_t samplers[kGLTextureUnits];
};

// [SECTION] Wrapper
class ContextMapGLES;
class GLWrapperGLES
{
public:
    GLWrapperGLES();
    ~GLWrapperGLES();
    GLWrapperGLES(const GLWrapperGLES&) = delete;
    GLWrapperGLES& operator=(const GLWrapperGLES&) = delete;

    GLEntryPointsGLES gl;  // null entries stay null: test the caps before optional calls
    GLTranslationGLES translate;

    // Stores the current context, becomes the active wrapper, loads the entries, runs the
    // caps detection (which may lower the level) and builds the translation tables.
    void Init(uint32_t& level);
    // Replaces the loader's name lookup (tests: a recorder); null restores the image's.
    void SetResolver(GLResolverGLES resolver, void* userData);
    // True when entries come from another resolver than the running image's (a recorder).
    bool HasCustomResolver() const { return m_Resolver != &ResolveGLEntryPointFromImage; }
    void LoadEntryPoints(uint32_t level);

    bool HasExtension(const char* name) const;
    core::string GetExtensionString() const;
    // 0 vendor, 1 renderer, 2 version, 3 extensions; empty for a null answer.
    core::string GetString(int which) const;
    int32_t GetInteger(uint32_t parameter) const;
    void Submit(int kind);  // 0 flush, 1 finish

    void Enable(int capability);
    void Disable(int capability);
    bool IsEnabledCached(int capability) const { return (m_Cache.enabledCapabilities >> capability) & 1u; }

    void UseProgram(uint32_t program, bool hasTessellation);
    uint32_t GetCurrentProgram() const { return m_Cache.program; }

    void BindFramebuffer(int index, uint32_t name, uint64_t context);
    GLBindingGLES GetFramebufferBinding(int index) const { return m_Cache.framebuffers[index & 1]; }
    uint64_t GetContextHandle() const { return m_ContextHandle; }
    bool SetContextHandle(uint64_t handle);

    void ActiveTexture(uint32_t unit);
    void BindTexture(uint32_t name, uint32_t target);
    void BindTextureOnUnit(uint32_t unit, uint32_t name, uint32_t target);
    void BindSampler(uint32_t unit, uint32_t sampler);
    uint32_t GetBoundTexture(uint32_t unit) const { return unit < kGLTextureUnits ? m_Cache.textureNames[unit] : 0; }
    uint32_t GetActiveUnit() const { return m_Cache.activeUnit; }

    uint32_t BindBuffer(uint32_t name, int targetIndex);
    void UnbindBuffer(int targetIndex);
    void BindElementArrayBuffer(uint32_t name);
    void BindUniformBuffer(uint32_t index, uint32_t name);
    void BindTransformFeedbackBuffer(uint32_t index, uint32_t name);
    void BindShaderStorageBuffer(uint32_t index, uint32_t name);
    void BindAtomicCounterBuffer(uint32_t index, uint32_t name);
    void DeleteBuffer(uint32_t& name);

    GLBindingGLES GenVertexArray();
    void BindVertexArray(uint32_t name, uint64_t context);
    bool IsVertexArray(uint32_t name, uint64_t context);
    // kind 0 float, 1 normalised, 2 integer, 3 64-bit (refused: logged, nothing bound).
    void SetVertexAttribute(uint32_t index, uint32_t buffer, int kind, int components, int format, int32_t stride,
                            uint64_t offset);
    void DisableVertexAttribute(uint32_t index);

    void SetPatchVertices(int32_t count);
    void SetStencilState(const StencilStateGLES* state, int32_t reference);
    void SetWireframe(bool on);
    void SetCullMode(int32_t mode);
    void SetClipDistances(uint32_t mask);

    void DrawArrays(int topology, int32_t first, int32_t count, int32_t instances);
    void DrawElements(int topology, uint64_t indexOffset, int32_t count, int32_t baseVertex, int32_t instances);
    void DrawCaptured(int topology, int32_t count);
    void DrawArraysIndirect(int topology, uint32_t buffer, uint64_t offset);
    void DrawElementsIndirect(int topology, uint32_t buffer, uint64_t offset);
    void Dispatch(uint32_t x, uint32_t y, uint32_t z);
    void DispatchIndirect(uint32_t buffer, uint64_t offset);
    void Clear(uint32_t bits, const float color[4], bool alphaOnly, int32_t stencil, float depth);

    // Re-establishes GL state and validates the cache. The draw framebuffer becomes the
    // back-buffer framebuffer of the map's current context record and the vertex array its
    // default one (made when vertex arrays exist and it has none); without a map or a
    // current record, framebuffer 0 and vertex array 0.
    void ResetState(ContextMapGLES* contexts = nullptr);

    static void TranslateBlendState(const GfxBlendState& source, BlendStateGLES& out);
    static void TranslateStencilState(const GfxStencilState& source, StencilStateGLES& out);

    // [SECTION] Buffer data (the target index goes through the target choice of BindBuffer)
    uint32_t CreateBuffer(int targetIndex, uint64_t size, const void* data, uint32_t usage);
    void BufferData(uint32_t name, int targetIndex, uint64_t size, const void* data, uint32_t usage);
    void BufferSubData(uint32_t name, int targetIndex, uint64_t offset, uint64_t size, const void* data);
    void* MapBuffer(uint32_t name, int targetIndex, uint64_t offset, uint64_t length, uint32_t access);
    void UnmapBuffer(uint32_t name, int targetIndex);
    void FlushMappedRange(uint32_t name, int targetIndex, uint64_t offset, uint64_t length);
    void CopyBuffer(uint32_t source, uint32_t destination, uint64_t sourceOffset, uint64_t destinationOffset,
                    uint64_t size);
    void ClearBuffer(uint32_t name, int targetIndex, uint64_t length);

    // [SECTION] Textures (a row is a format row index; binds go through the unit cache and
    // the active unit's previous binding is restored afterwards)
    uint32_t GenTexture();
    uint32_t CreateTexture(uint32_t target, int row, int mips, int width, int height, int depth);
    int AllocateTextureStorage(uint32_t name, uint32_t target, int row, int mips, int width, int height, int depth);
    bool CreateSparseTexture(uint32_t target, int row, int mips, int width, int height, int* tileWidth,
                             int* tileHeight, int* firstTailLevel);
    void CommitTexturePages(uint32_t target, int level, int x, int y, int z, int width, int height, int depth,
                            bool commit);
    void AttachTextureBuffer(uint32_t name, int row, uint32_t buffer);
    // filter 0 point, 1 bilinear, 2 trilinear; wrap 0 repeat, 1 clamp; compare 0 on, 1 off,
    // other values leave the compare state; decode 0 decode, 1 skip.
    void SetTextureSampling(uint32_t target, int filter, int wrap, int anisotropy, bool hasMips, int compare,
                            float bias, int decode);
    void SetTextureSwizzle(uint32_t target, int swizzle);
    void UploadTextureImage(uint32_t name, uint32_t target, int face, int row, int level, int width, int height,
                            int depth, int size, const void* data);
    void UploadTextureSubImage(uint32_t name, uint32_t target, int row, int level, int x, int y, int z, int width,
                               int height, int depth, int size, const void* data);
    // Only with copy-image support: one glCopyImageSubData per element and mip, extents
    // halved per mip (at least 1).
    void CopyTextureImage(uint32_t source, uint32_t sourceTarget, uint32_t destination, uint32_t destinationTarget,
                          int sourceMip, int destinationMip, int sourceElement, int destinationElement, int sourceX,
                          int sourceY, int destinationX, int destinationY, int width, int height, int depth,
                          int elements, int mips);
    void GenerateMipmaps(uint32_t name, uint32_t target);
    void DeleteTexture(uint32_t& name);
    uint32_t CreateSampler(int filter, int wrap, int anisotropy);
    void DeleteSampler(uint32_t& sampler);
    const FormatRowGLES& GetFormatRow(int row) const;

    // [SECTION] Shaders and programs (stage 0 vertex ... 4 fragment, 5 compute)
    uint32_t CompileShader(int stage, const char* source);
    bool CheckShader(uint32_t& shader);
    void DeleteShader(uint32_t& shader);
    uint32_t CreateProgram();
    uint32_t CreateProgramWithShaders(uint32_t vertex, uint32_t control, uint32_t evaluation, uint32_t geometry,
                                      uint32_t fragment);
    uint32_t CreateComputeProgram(uint32_t compute);
    void LinkProgram(uint32_t program);
    bool CheckProgram(uint32_t& program);
    void DeleteProgram(uint32_t& program);

    // [SECTION] Errors and labels
    bool CheckErrors(const char* prefix, const char* file, int line);
    static void ReportError(const char* prefix, const char* text, const char* file, int line);
    void SetObjectLabel(int kind, uint32_t name, const char* label);
    void GetObjectLabel(int kind, uint32_t name, int32_t bufferSize, int32_t* length, char* text);
    void InsertDebugMessage(const char* text);

    // The device state's "built-ins dirty" flag, set after element-buffer changes.
    void SetBuiltinsDirtyFlag(bool* flag) { m_BuiltinsDirty = flag; }
    bool IsCacheValid() const { return m_CacheValid; }
    const GLStateCacheGLES& GetCache() const { return m_Cache; }
    uint32_t GetLevel() const { return m_Level; }

private:
    bool CacheHolds(bool equal) const { return m_CacheValid && equal; }
    uint32_t BufferTargetIndexFor(int targetIndex) const;
    // Binds name to target on the active unit; answers the binding to restore.
    GLBindingGLES BindForEdit(uint32_t name, uint32_t target);
    void RestoreBinding(const GLBindingGLES& previous, uint32_t target);
    void BindBufferTarget(int targetIndex, uint32_t name);
    void MarkBuiltinsDirty();
    void* Resolve(const char* name) const;

    GLStateCacheGLES m_Cache;
    uint64_t m_ContextHandle;
    uint64_t m_ThreadId;
    bool m_CacheValid;
    uint32_t m_Level;
    bool* m_BuiltinsDirty;
    GLResolverGLES m_Resolver;
    void* m_ResolverData;
};

// The wrapper of the device in use; null before a device initialised one.
GLWrapperGLES* GetActiveGLWrapper();
void SetActiveGLWrapper(GLWrapperGLES* wrapper);

// The EGL context current on this thread as 64 bits; kGLNoContext when none.
uint64_t GetCurrentGraphicsContext();

// The texture-dimension names of the shader stages for compile reports.
const char* GLShaderStageName(int stage);
