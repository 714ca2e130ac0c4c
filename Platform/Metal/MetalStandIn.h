#pragma once
// [SECTION] mtl: the Metal interfaces the back end uses, as a recording stand-in.
// This machine has no GPU API of that family, so the layer keeps what the back end can
// observe: buffers and textures have real CPU storage (contents, replaceRegion, getBytes,
// blits, mip generation and views give real bytes); command buffers pass their statuses
// and complete in commit order on a simulated GPU thread that runs their handlers;
// encoders record every call; render passes apply their load and store actions to the
// attachments' bytes at endEncoding (draws make no pixels); libraries declare the
// functions their source declares; pipeline descriptors are validated.
//
//   mtl::DeviceProfile profile;  profile.name = "Stand-in GPU";
//   mtl::Device* device = mtl::NewStandInDevice(profile);     // owned
//   mtl::Buffer* buffer = device->NewBuffer(256, 0);          // owned, contents zeroed
//   mtl::CommandBuffer* cb = queue->MakeCommandBuffer();          // autoreleased
//   cb->Commit(); cb->WaitUntilCompleted();
//
// Objects are objc::Object: "New..." calls answer owned references, the rest autoreleased.
// A device owns its GPU thread; release every command buffer's last reference before the
// device's. Test controls sit at the end of Device.
//
// Index: [SECTION] Enumerations, Pixel formats, Device profile, Resources, Libraries,
// States and descriptors, Render passes, Command buffers and encoders, Device, Layers and
// drawables.

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "Platform/ObjC/ObjCBlocks.h"
#include "Platform/ObjC/ObjCRuntime.h"

namespace mtl
{
    class Buffer;
    class CommandBuffer;
    class Device;
    class Drawable;
    class Function;
    class Texture;

    // [SECTION] Enumerations
    enum CompareFunction : uint32_t
    {
        kCompareNever = 0, kCompareLess = 1, kCompareEqual = 2, kCompareLessEqual = 3,
        kCompareGreater = 4, kCompareNotEqual = 5, kCompareGreaterEqual = 6, kCompareAlways = 7,
    };
    enum StencilOperation : uint32_t
    {
        kStencilKeep = 0, kStencilZero, kStencilReplace, kStencilIncrementClamp, kStencilDecrementClamp,
        kStencilInvert, kStencilIncrementWrap, kStencilDecrementWrap,
    };
    enum BlendFactor : uint32_t
    {
        kBlendZero = 0, kBlendOne = 1, kBlendSourceColor = 2, kBlendOneMinusSourceColor = 3,
        kBlendSourceAlpha = 4, kBlendOneMinusSourceAlpha = 5, kBlendDestinationColor = 6,
        kBlendOneMinusDestinationColor = 7, kBlendDestinationAlpha = 8, kBlendOneMinusDestinationAlpha = 9,
        kBlendSourceAlphaSaturated = 10,
    };
    enum BlendOperation : uint32_t
    {
        kBlendOpAdd = 0, kBlendOpSubtract = 1, kBlendOpReverseSubtract = 2, kBlendOpMin = 3, kBlendOpMax = 4,
    };
    enum ColorWriteMask : uint32_t { kColorWriteNone = 0, kColorWriteAll = 15 };
    enum VertexFormat : uint32_t
    {
        kVertexFormatInvalid = 0,
        kVertexFormatUChar2 = 1, kVertexFormatUChar3 = 2, kVertexFormatUChar4 = 3,
        kVertexFormatUChar4Normalized = 9,
        kVertexFormatHalf2 = 25, kVertexFormatHalf3 = 26, kVertexFormatHalf4 = 27,
        kVertexFormatFloat = 28, kVertexFormatFloat2 = 29, kVertexFormatFloat3 = 30, kVertexFormatFloat4 = 31,
    };
    enum PrimitiveType : uint32_t
    {
        kPrimitivePoint = 0, kPrimitiveLine = 1, kPrimitiveLineStrip = 2, kPrimitiveTriangle = 3,
        kPrimitiveTriangleStrip = 4,
    };
    enum IndexType : uint32_t { kIndexUInt16 = 0, kIndexUInt32 = 1 };
    enum CullMode : uint32_t { kCullNone = 0, kCullFront = 1, kCullBack = 2 };
    enum Winding : uint32_t { kWindingClockwise = 0, kWindingCounterClockwise = 1 };
    enum TriangleFillMode : uint32_t { kFillFill = 0, kFillLines = 1 };
    enum SamplerMinMagFilter : uint32_t { kMinMagNearest = 0, kMinMagLinear = 1 };
    enum SamplerMipFilter : uint32_t { kMipNotMipmapped = 0, kMipNearest = 1, kMipLinear = 2 };
    enum SamplerAddressMode : uint32_t { kAddressClampToEdge = 0, kAddressRepeat = 2 };
    enum VertexStepFunction : uint32_t { kStepConstant = 0, kStepPerVertex = 1, kStepPerInstance = 2 };
    enum FunctionType : uint32_t { kFunctionVertex = 1, kFunctionFragment = 2, kFunctionKernel = 3 };
    enum TextureType : uint32_t
    {
        kTexture1D = 0, kTexture2D = 2, kTexture2DArray = 3, kTexture2DMultisample = 4, kTextureCube = 5,
        kTexture3D = 7,
    };
    enum TextureUsage : uint32_t { kUsageShaderRead = 1, kUsageShaderWrite = 2, kUsageRenderTarget = 4, kUsagePixelFormatView = 16 };
    enum LoadAction : uint32_t { kLoadDontCare = 0, kLoadLoad = 1, kLoadClear = 2 };
    enum StoreAction : uint32_t
    {
        kStoreDontCare = 0, kStoreStore = 1, kStoreMultisampleResolve = 2, kStoreStoreAndMultisampleResolve = 3,
    };
    enum CommandBufferStatus : uint32_t
    {
        kStatusNotEnqueued = 0, kStatusEnqueued = 1, kStatusCommitted = 2, kStatusScheduled = 3,
        kStatusCompleted = 4, kStatusError = 5,
    };
    // The feature sets the back end asks about.
    enum FeatureSet : uint32_t
    {
        kFeatureSetFamily1v1 = 0, kFeatureSetFamily2v1 = 1, kFeatureSetFamily1v2 = 2, kFeatureSetFamily2v2 = 3,
        kFeatureSetFamily3v1 = 4, kFeatureSetFamily1v3 = 5, kFeatureSetFamily2v3 = 6, kFeatureSetFamily3v2 = 7,
    };
    // The byte written where the GPU leaves memory undefined (don't-care actions).
    enum { kPoisonByte = 0xCD };

    // [SECTION] Pixel formats
    enum PixelFormat : uint64_t
    {
        kPixelFormatInvalid = 0,
        kPixelFormatA8Unorm = 1,
        kPixelFormatR8Unorm = 10,
        kPixelFormatR16Float = 25,
        kPixelFormatRG8Unorm = 30,
        kPixelFormatR32Float = 55,
        kPixelFormatRG16Float = 65,
        kPixelFormatRGBA8Unorm = 70,
        kPixelFormatRGBA8Unorm_sRGB = 71,
        kPixelFormatBGRA8Unorm = 80,
        kPixelFormatBGRA8Unorm_sRGB = 81,
        kPixelFormatRGB10A2Unorm = 90,
        kPixelFormatRG32Float = 105,
        kPixelFormatRGBA16Float = 115,
        kPixelFormatRGBA32Float = 125,
        kPixelFormatPVRTC_RGBA_4BPP = 166,
        kPixelFormatETC2_RGB8 = 180,
        kPixelFormatASTC_4x4_LDR = 204,
        kPixelFormatASTC_8x8_LDR = 210,
        kPixelFormatDepth32Float = 252,
        kPixelFormatStencil8 = 253,
        kPixelFormatDepth32Float_Stencil8 = 260,
    };
    enum PixelFormatKind : uint8_t { kKindUnorm8, kKindFloat16, kKindFloat32, kKindPacked, kKindCompressed, kKindDepth, kKindStencil, kKindDepthStencil };
    struct PixelFormatInfo
    {
        PixelFormat format;
        uint8_t bytesPerBlock;  // per pixel for uncompressed formats
        uint8_t blockWidth;
        uint8_t blockHeight;
        uint8_t channels;
        PixelFormatKind kind;
        bool renderable;
    };
    // Null for formats the table lacks.
    const PixelFormatInfo* GetPixelFormatInfo(uint64_t format);
    bool IsDepthFormat(uint64_t format);
    bool IsStencilFormat(uint64_t format);

    // [SECTION] Device profile
    struct DeviceProfile
    {
        const char* name = "Stand-in GPU";
        uint32_t featureSets = 0;                // bit n: supportsFeatureSet:(n)
        bool respondsToSampleCountQuery = true;  // whether supportsTextureSampleCount: exists
        uint32_t supportedSampleCounts = 0x17;   // bit n: supportsTextureSampleCount:(n)
        const char* systemVersion = "9.0";
        bool textureDescriptorHasUsage = true;   // "usage" property of the texture descriptor
        uint32_t maxThreadsPerThreadgroup = 1024;
        uint64_t maxBufferLength = 256u * 1024 * 1024;
    };
    // Numeric comparison of dotted versions ("8.1" < "8.10").
    bool SystemVersionAtLeast(const char* version, const char* wanted);

    // [SECTION] Resources
    class Resource : public objc::Object
    {
    public:
        void SetLabel(const char* label);  // null clears
        const char* GetLabel() const { return m_Label.c_str(); }
        Device* GetDevice() const { return m_Device; }

    protected:
        explicit Resource(Device* device) : m_Device(device) {}
        Device* m_Device;  // not retained: resources never outlive the device in the back end
        core::string m_Label;
    };

    class Buffer : public Resource
    {
    public:
        void* Contents() { return m_Bytes.data(); }
        uint64_t GetLength() const { return m_Bytes.size(); }

    private:
        friend class Device;
        Buffer(Device* device, uint64_t length) : Resource(device), m_Bytes(length, 0) {}
        std::vector<uint8_t> m_Bytes;
    };

    struct TextureDescriptor
    {
        TextureType textureType = kTexture2D;
        uint64_t pixelFormat = kPixelFormatRGBA8Unorm;
        uint32_t width = 1, height = 1, depth = 1;
        uint32_t mipmapLevelCount = 1;
        uint32_t arrayLength = 1;
        uint32_t sampleCount = 1;
        uint32_t usage = kUsageShaderRead;
    };

    struct Region
    {
        uint32_t x, y, z, width, height, depth;
    };
    inline Region MakeRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    {
        return Region{x, y, 0, width, height, 1};
    }

    class TextureStorage;
    class Texture : public Resource
    {
    public:
        ~Texture() override;
        const TextureDescriptor& GetDescriptor() const { return m_Desc; }
        uint64_t GetPixelFormat() const { return m_Desc.pixelFormat; }
        uint32_t GetWidth() const { return m_Desc.width; }
        uint32_t GetHeight() const { return m_Desc.height; }
        // Slices: array elements (6 per cube), or depth layers of a 3D texture at level 0.
        uint32_t GetSliceCount() const;
        // Bytes of one level of one slice; 0 when out of range.
        size_t GetLevelByteSize(uint32_t level) const;
        uint32_t GetLevelWidth(uint32_t level) const;
        uint32_t GetLevelHeight(uint32_t level) const;

        // Rows of bytesPerRow bytes (block rows for compressed formats). Out-of-range
        // regions are reported and skipped.
        void ReplaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow);
        void GetBytes(void* bytes, size_t bytesPerRow, const Region& region, uint32_t level, uint32_t slice) const;
        // A texture over the same storage: levels and slices counted from the given ones.
        // Null (reported) when the ranges fall outside or the format sizes differ.
        Texture* NewTextureView(uint64_t format, uint32_t firstLevel, uint32_t levelCount, uint32_t firstSlice,
                                uint32_t sliceCount);
        // The whole level's bytes of a slice (tests and the stand-in's own copies).
        uint8_t* LevelBytes(uint32_t level, uint32_t slice);
        const uint8_t* LevelBytes(uint32_t level, uint32_t slice) const;

    private:
        friend class Device;
        Texture(Device* device, const TextureDescriptor& desc, TextureStorage* storage, uint32_t levelBase,
                uint32_t sliceBase);
        TextureDescriptor m_Desc;
        TextureStorage* m_Storage;  // retained
        uint32_t m_LevelBase;
        uint32_t m_SliceBase;
    };

    // [SECTION] Libraries
    struct CompileOptions
    {
        bool fastMathEnabled = true;
    };

    class Function : public objc::Object
    {
    public:
        const char* GetName() const { return m_Name.c_str(); }
        FunctionType GetFunctionType() const { return m_Type; }
        Device* GetDevice() const { return m_Device; }

    private:
        friend class Library;
        Function(Device* device, const core::string& name, FunctionType type) : m_Device(device), m_Name(name), m_Type(type) {}
        Device* m_Device;
        core::string m_Name;
        FunctionType m_Type;
    };

    class Library : public objc::Object
    {
    public:
        // Owned; null for a name the source does not declare.
        Function* NewFunctionWithName(const objc::String* name);
        const core::string& GetSource() const { return m_Source; }
        const CompileOptions& GetOptions() const { return m_Options; }
        int GetFunctionCount() const { return (int)m_Names.size(); }
        const char* GetFunctionName(int index) const { return m_Names[index].c_str(); }

    private:
        friend class Device;
        Library(Device* device, const core::string& source, const CompileOptions& options);
        Device* m_Device;
        core::string m_Source;
        CompileOptions m_Options;
        std::vector<core::string> m_Names;
        std::vector<FunctionType> m_Types;
    };

    // [SECTION] States and descriptors
    struct ColorAttachmentDescriptor
    {
        uint64_t pixelFormat = kPixelFormatInvalid;
        bool blendingEnabled = false;
        uint32_t sourceRGBBlendFactor = kBlendOne, destinationRGBBlendFactor = kBlendZero;
        uint32_t sourceAlphaBlendFactor = kBlendOne, destinationAlphaBlendFactor = kBlendZero;
        uint32_t rgbBlendOperation = kBlendOpAdd, alphaBlendOperation = kBlendOpAdd;
        uint32_t writeMask = kColorWriteAll;
    };
    enum { kMaxColorAttachments = 8, kMaxVertexAttributes = 31, kMaxBufferBindings = 31 };
    struct VertexAttributeDescriptor
    {
        bool used = false;  // set by SetAttribute
        uint32_t format = kVertexFormatInvalid;
        uint32_t offset = 0;
        uint32_t bufferIndex = 0;
    };
    struct VertexBufferLayoutDescriptor
    {
        bool used = false;
        uint32_t stride = 0;
        uint32_t stepFunction = kStepPerVertex;
        uint32_t stepRate = 1;
    };
    struct VertexDescriptor
    {
        VertexAttributeDescriptor attributes[kMaxVertexAttributes];
        VertexBufferLayoutDescriptor layouts[kMaxBufferBindings];
        void SetAttribute(int index, uint32_t format, uint32_t offset, uint32_t bufferIndex);
        void SetLayout(int index, uint32_t stride, uint32_t stepFunction, uint32_t stepRate);
    };
    struct RenderPipelineDescriptor
    {
        Function* vertexFunction = nullptr;    // not retained by the descriptor
        Function* fragmentFunction = nullptr;
        ColorAttachmentDescriptor colorAttachments[kMaxColorAttachments];
        uint64_t depthAttachmentPixelFormat = kPixelFormatInvalid;
        uint64_t stencilAttachmentPixelFormat = kPixelFormatInvalid;
        uint32_t sampleCount = 1;
        bool alphaToCoverageEnabled = false;
        VertexDescriptor vertexDescriptor;
        core::string label;
    };
    class RenderPipelineState : public objc::Object
    {
    public:
        ~RenderPipelineState() override;
        const RenderPipelineDescriptor& GetDescriptor() const { return m_Desc; }

    private:
        friend class Device;
        explicit RenderPipelineState(const RenderPipelineDescriptor& desc);
        RenderPipelineDescriptor m_Desc;  // holds references to its functions
    };

    struct ComputePipelineDescriptor
    {
        Function* computeFunction = nullptr;
    };
    class ComputePipelineState : public objc::Object
    {
    public:
        ~ComputePipelineState() override;
        Function* GetFunction() const { return m_Function; }
        uint32_t GetMaxTotalThreadsPerThreadgroup() const { return m_MaxThreads; }

    private:
        friend class Device;
        ComputePipelineState(Function* function, uint32_t maxThreads);
        Function* m_Function;  // retained
        uint32_t m_MaxThreads;
    };

    struct StencilDescriptor
    {
        uint32_t stencilCompareFunction = kCompareAlways;
        uint32_t stencilFailureOperation = kStencilKeep;
        uint32_t depthFailureOperation = kStencilKeep;
        uint32_t depthStencilPassOperation = kStencilKeep;
        uint32_t readMask = 0xFF;
        uint32_t writeMask = 0xFF;
    };
    struct DepthStencilDescriptor
    {
        uint32_t depthCompareFunction = kCompareAlways;
        bool depthWriteEnabled = false;
        bool hasFrontFaceStencil = false;
        bool hasBackFaceStencil = false;
        StencilDescriptor frontFaceStencil;
        StencilDescriptor backFaceStencil;
        core::string label;
    };
    class DepthStencilState : public objc::Object
    {
    public:
        const DepthStencilDescriptor& GetDescriptor() const { return m_Desc; }
        const char* GetLabel() const { return m_Desc.label.c_str(); }

    private:
        friend class Device;
        explicit DepthStencilState(const DepthStencilDescriptor& desc) : m_Desc(desc) {}
        DepthStencilDescriptor m_Desc;
    };

    struct SamplerDescriptor
    {
        uint32_t minFilter = 0, magFilter = 0, mipFilter = 0;
        uint32_t sAddressMode = 0, tAddressMode = 0, rAddressMode = 0;
        uint32_t maxAnisotropy = 1;
        float lodMinClamp = 0.0f, lodMaxClamp = 1000.0f;
        uint32_t compareFunction = kCompareNever;
        core::string label;
    };
    class SamplerState : public objc::Object
    {
    public:
        const SamplerDescriptor& GetDescriptor() const { return m_Desc; }
        const char* GetLabel() const { return m_Desc.label.c_str(); }

    private:
        friend class Device;
        explicit SamplerState(const SamplerDescriptor& desc) : m_Desc(desc) {}
        SamplerDescriptor m_Desc;
    };

    // [SECTION] Render passes
    struct AttachmentDescriptor
    {
        Texture* texture = nullptr;  // not retained by the descriptor
        uint32_t level = 0, slice = 0;
        uint32_t loadAction = kLoadDontCare;
        uint32_t storeAction = kStoreDontCare;
        Texture* resolveTexture = nullptr;
        uint32_t resolveLevel = 0, resolveSlice = 0;
    };
    struct RenderPassDescriptor
    {
        AttachmentDescriptor colorAttachments[kMaxColorAttachments];
        double clearColors[kMaxColorAttachments][4] = {};
        AttachmentDescriptor depthAttachment;
        double clearDepth = 1.0;
        AttachmentDescriptor stencilAttachment;
        uint32_t clearStencil = 0;
    };

    // [SECTION] Command buffers and encoders
    class CommandEncoder : public objc::Object
    {
    public:
        ~CommandEncoder() override;
        // Closes the encoder (a render pass applies its actions now). Twice is reported.
        virtual void EndEncoding();
        bool IsOpen() const { return m_Open; }
        // Every call as one text line, e.g. "setVertexBuffer 0x1000 64 3".
        int GetCallCount() const { return (int)m_Calls.size(); }
        const char* GetCall(int index) const { return m_Calls[index].c_str(); }

    protected:
        explicit CommandEncoder(CommandBuffer* commandBuffer);
        void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
        CommandBuffer* m_CommandBuffer;  // retained while open
        bool m_Open;
        std::vector<core::string> m_Calls;
    };

    class RenderCommandEncoder : public CommandEncoder
    {
    public:
        void SetRenderPipelineState(RenderPipelineState* state);
        void SetDepthStencilState(DepthStencilState* state);
        void SetVertexBuffer(Buffer* buffer, uint64_t offset, uint32_t index);
        void SetFragmentBuffer(Buffer* buffer, uint64_t offset, uint32_t index);
        void SetVertexBufferOffset(uint64_t offset, uint32_t index);
        void SetFragmentBufferOffset(uint64_t offset, uint32_t index);
        void SetVertexTexture(Texture* texture, uint32_t index);
        void SetFragmentTexture(Texture* texture, uint32_t index);
        void SetFragmentSamplerState(SamplerState* sampler, uint32_t index);
        void SetVertexSamplerState(SamplerState* sampler, uint32_t index);
        void SetTriangleFillMode(uint32_t mode);
        void SetViewport(double x, double y, double width, double height, double znear, double zfar);
        void SetScissorRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
        void SetCullMode(uint32_t mode);
        void SetFrontFacingWinding(uint32_t winding);
        void SetDepthBias(float bias, float slopeScale, float clamp);
        void SetStencilReferenceValue(uint32_t value);
        void DrawPrimitives(uint32_t primitive, uint32_t vertexStart, uint32_t vertexCount, uint32_t instanceCount);
        void DrawIndexedPrimitives(uint32_t primitive, uint32_t indexCount, uint32_t indexType, Buffer* indexBuffer,
                                   uint64_t indexOffset, uint32_t instanceCount);
        void DrawPrimitivesIndirect(uint32_t primitive, Buffer* indirectBuffer, uint64_t indirectOffset);
        void DrawIndexedPrimitivesIndirect(uint32_t primitive, uint32_t indexType, Buffer* indexBuffer,
                                           uint64_t indexOffset, Buffer* indirectBuffer, uint64_t indirectOffset);
        void EndEncoding() override;
        const RenderPassDescriptor& GetPass() const { return m_Pass; }

    private:
        friend class CommandBuffer;
        RenderCommandEncoder(CommandBuffer* commandBuffer, const RenderPassDescriptor& pass);
        RenderPassDescriptor m_Pass;
    };

    class BlitCommandEncoder : public CommandEncoder
    {
    public:
        void CopyBuffer(Buffer* source, uint64_t sourceOffset, Buffer* destination, uint64_t destinationOffset,
                        uint64_t size);
        void CopyTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, Texture* destination,
                         uint32_t destinationSlice, uint32_t destinationLevel);
        // A box of a level of a slice; origins and size in pixels (whole blocks for
        // compressed formats).
        void CopyTextureRegion(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, const Region& sourceRegion,
                               Texture* destination, uint32_t destinationSlice, uint32_t destinationLevel,
                               uint32_t destinationX, uint32_t destinationY);
        void CopyBufferToTexture(Buffer* source, uint64_t sourceOffset, uint64_t bytesPerRow, Texture* destination,
                                 uint32_t slice, uint32_t level, const Region& region);
        void CopyTextureToBuffer(Texture* source, uint32_t slice, uint32_t level, const Region& region, Buffer* destination,
                                 uint64_t destinationOffset, uint64_t bytesPerRow);
        void FillBuffer(Buffer* buffer, uint64_t offset, uint64_t length, uint8_t value);
        // Box filter from level 0 down, for every slice; uncompressed 8-bit and float formats.
        void GenerateMipmaps(Texture* texture);

    private:
        friend class CommandBuffer;
        explicit BlitCommandEncoder(CommandBuffer* commandBuffer) : CommandEncoder(commandBuffer) {}
    };

    // What a dispatch had bound when the GPU runs it; kernels registered with the device
    // (Device::RegisterKernel) read and write these buffers.
    struct DispatchRecord
    {
        Function* function;
        Buffer* buffers[kMaxBufferBindings];
        uint64_t offsets[kMaxBufferBindings];
        uint32_t threadgroups[3];
        uint32_t threadsPerThreadgroup[3];
    };

    class ComputeCommandEncoder : public CommandEncoder
    {
    public:
        ~ComputeCommandEncoder() override;
        void SetComputePipelineState(ComputePipelineState* state);
        void SetBuffer(Buffer* buffer, uint64_t offset, uint32_t index);
        void SetTexture(Texture* texture, uint32_t index);
        void SetSamplerState(SamplerState* sampler, uint32_t index);
        void DispatchThreadgroups(const uint32_t threadgroups[3], const uint32_t threadsPerThreadgroup[3]);
        // Recorded only: kernels run for direct dispatches.
        void DispatchThreadgroupsIndirect(Buffer* indirectBuffer, uint64_t indirectOffset,
                                          const uint32_t threadsPerThreadgroup[3]);

    private:
        friend class CommandBuffer;
        explicit ComputeCommandEncoder(CommandBuffer* commandBuffer);
        ComputePipelineState* m_State;  // retained
        Buffer* m_Buffers[kMaxBufferBindings];  // retained
        uint64_t m_Offsets[kMaxBufferBindings];
    };

    class CommandQueue;
    class CommandBuffer : public objc::Object
    {
    public:
        ~CommandBuffer() override;
        typedef objc::Block<void(CommandBuffer*)> Handler;

        CommandBufferStatus GetStatus() const;
        void Enqueue();
        // Hands the buffer to the GPU thread; the encoder must be closed (else reported and
        // closed). Twice is reported.
        void Commit();
        // Blocks until completed (in manual-step mode, until another thread steps the GPU).
        void WaitUntilCompleted();
        void WaitUntilScheduled();
        // Run on the GPU thread, in the order added; a handler added after completion is
        // reported and not run.
        void AddScheduledHandler(const Handler& handler);
        void AddCompletedHandler(const Handler& handler);
        void SetLabel(const char* label) { m_Label = label != nullptr ? label : ""; }
        const char* GetLabel() const { return m_Label.c_str(); }

        // Autoreleased; null (asserted) while another encoder of this buffer is open or
        // after commit.
        RenderCommandEncoder* MakeRenderCommandEncoder(const RenderPassDescriptor& pass);
        BlitCommandEncoder* MakeBlitCommandEncoder();
        ComputeCommandEncoder* MakeComputeCommandEncoder();
        // Shows the drawable in its layer once the buffer is scheduled (the drawable is kept
        // until then). Null is ignored; after commit it is reported and ignored.
        void PresentDrawable(Drawable* drawable);

        CommandQueue* GetCommandQueue() const { return m_Queue; }
        // Commit order number (0 before commit).
        uint64_t GetCommitIndex() const { return m_CommitIndex; }

    private:
        friend class CommandQueue;
        friend class CommandEncoder;
        friend class mtl::ComputeCommandEncoder;
        friend class Device;
        friend class GpuSimulator;
        explicit CommandBuffer(CommandQueue* queue);
        bool CanOpenEncoder();
        CommandQueue* m_Queue;  // retained
        int m_Status;           // CommandBufferStatus, atomic
        int m_HandlersDone;     // completed handlers ran (waiters wake after them), atomic
        bool m_EncoderOpen;
        uint64_t m_CommitIndex;
        core::string m_Label;
        std::vector<Handler> m_Scheduled;
        std::vector<Handler> m_Completed;
        std::vector<DispatchRecord> m_Dispatches;  // buffers and function retained
    };

    class CommandQueue : public objc::Object
    {
    public:
        ~CommandQueue() override;
        // Autoreleased.
        CommandBuffer* MakeCommandBuffer();
        Device* GetDevice() const { return m_Device; }

    private:
        friend class Device;
        explicit CommandQueue(Device* device) : m_Device(device) {}
        Device* m_Device;
    };

    // [SECTION] Device
    class GpuSimulator;
    class Device : public objc::Object
    {
    public:
        ~Device() override;  // stops the GPU thread after the committed work ran

        const char* GetName() const { return m_Profile.name; }
        const DeviceProfile& GetProfile() const { return m_Profile; }
        bool SupportsFeatureSet(uint32_t featureSet) const;
        bool RespondsToSelector(const char* selector) const;
        bool SupportsTextureSampleCount(uint32_t count) const;

        // Owned. Null (reported) above the profile's maximum length.
        Buffer* NewBuffer(uint64_t length, uint32_t options);
        Buffer* NewBufferWithBytes(const void* bytes, uint64_t length, uint32_t options);
        // Owned; null (reported) for an unknown format or zero size.
        Texture* NewTexture(const TextureDescriptor& desc);
        CommandQueue* NewCommandQueue();
        // Owned library or null; *error (autoreleased) is set for errors and warnings.
        Library* NewLibraryWithSource(const objc::String* source, const CompileOptions* options, objc::Error** error);
        // Owned state or null with *error set.
        RenderPipelineState* NewRenderPipelineState(const RenderPipelineDescriptor& desc, objc::Error** error);
        ComputePipelineState* NewComputePipelineState(const ComputePipelineDescriptor& desc, uint32_t options,
                                                      objc::Error** error);
        DepthStencilState* NewDepthStencilState(const DepthStencilDescriptor& desc);
        SamplerState* NewSamplerState(const SamplerDescriptor& desc);

        // Test controls.
        // The next library compile answers this error (warning: the library still comes);
        // null texts stay absent.
        void InjectLibraryMessage(const char* description, const char* failureReason, bool warningOnly);
        // The next n pipeline creations (render or compute) fail with this error.
        void InjectPipelineFailure(const char* description, const char* failureReason, int count = 1);
        // A kernel run when the GPU executes a dispatch of the function of that name.
        void RegisterKernel(const char* name, const objc::Block<void(const DispatchRecord&)>& kernel);
        // Each command buffer takes this long on the GPU.
        void SetGpuDelay(double seconds);
        // Manual step: the GPU completes command buffers only through StepGpu.
        void SetManualStep(bool manual);
        // Completes up to n committed buffers, in order; answers how many. Manual mode only.
        int StepGpu(int n);
        // Waits until every committed buffer completed (not in manual mode).
        void WaitForIdle();
        int GetPipelineCreationCount() const { return m_PipelineCreations; }
        // While on, every encoder of the device's command buffers appends its calls here
        // when it ends (any thread; the log locks).
        void SetEncoderLog(bool on);
        std::vector<core::string> TakeEncoderLog();
        int GetLibraryCompileCount() const { return m_LibraryCompiles; }
        // What the last NewLibraryWithSource was given.
        const core::string& GetLastLibrarySource() const { return m_LastSource; }
        const CompileOptions& GetLastCompileOptions() const { return m_LastOptions; }

    private:
        friend Device* NewStandInDevice(const DeviceProfile& profile);
        friend class CommandBuffer;
        friend class GpuSimulator;
        explicit Device(const DeviceProfile& profile);
        bool TakePipelineFailure(objc::Error** error);
        void RunKernels(CommandBuffer* commandBuffer);

        DeviceProfile m_Profile;
        core::string m_NameStorage;
        core::string m_VersionStorage;
        GpuSimulator* m_Gpu;
        bool m_HasLibraryMessage;
        bool m_LibraryMessageIsWarning;
        core::string m_LibraryDescription, m_LibraryReason;
        bool m_LibraryHasDescription = false, m_LibraryHasReason = false;
        int m_PipelineFailures;
        core::string m_PipelineDescription, m_PipelineReason;
        std::vector<core::string> m_KernelNames;
        std::vector<objc::Block<void(const DispatchRecord&)>> m_Kernels;
        int m_PipelineCreations;
        int m_LibraryCompiles;
        bool m_EncoderLogOn = false;
        std::vector<core::string> m_EncoderLog;
        friend class CommandEncoder;
        void AppendEncoderLog(const std::vector<core::string>& calls);
        core::string m_LastSource;
        CompileOptions m_LastOptions;
    };

    // A device with the profile's answers (owned); the profile's strings are copied. Also
    // registers the descriptor classes ("MTLTextureDescriptor" with or without its "usage"
    // property, "MTLCompileOptions", "MTLRenderPipelineDescriptor").
    Device* NewStandInDevice(const DeviceProfile& profile);

    // [SECTION] Layers and drawables
    class MetalLayer;

    // One frame's image of a layer: its texture (the layer's size and pixel format) or, when
    // a test asks for it, none.
    class Drawable : public objc::Object
    {
    public:
        ~Drawable() override;
        Texture* GetTexture() const { return m_Texture; }
        MetalLayer* GetLayer() const { return m_Layer; }
        uint64_t GetNumber() const { return m_Number; }  // 1 for a layer's first drawable

    private:
        friend class MetalLayer;
        Drawable(MetalLayer* layer, Texture* texture, uint64_t number);
        MetalLayer* m_Layer;  // retained
        Texture* m_Texture;   // owned
        uint64_t m_Number;
    };

    // The layer a Metal view shows. Its drawables are made on demand from its device, size
    // and pixel format; presents are recorded in order (from the GPU thread: the recorder
    // locks).
    class MetalLayer : public objc::Object
    {
    public:
        MetalLayer();
        ~MetalLayer() override;

        void SetDevice(Device* device);  // retained
        Device* GetDevice() const { return m_Device; }
        void SetPixelFormat(uint64_t format) { m_PixelFormat = format; }
        uint64_t GetPixelFormat() const { return m_PixelFormat; }
        void SetPresentsWithTransaction(bool on) { m_PresentsWithTransaction = on; }
        bool GetPresentsWithTransaction() const { return m_PresentsWithTransaction; }
        void SetDrawsAsynchronously(bool on) { m_DrawsAsynchronously = on; }
        bool GetDrawsAsynchronously() const { return m_DrawsAsynchronously; }
        void SetFramebufferOnly(bool on) { m_FramebufferOnly = on; }
        bool GetFramebufferOnly() const { return m_FramebufferOnly; }
        void SetBackgroundColor(double red, double green, double blue, double alpha);
        void GetBackgroundColor(double rgba[4]) const;
        // In pixels.
        void SetDrawableSize(uint32_t width, uint32_t height);
        uint32_t GetDrawableWidth() const { return m_Width; }
        uint32_t GetDrawableHeight() const { return m_Height; }

        // Autoreleased; null without a device or a size, or while a test withholds drawables.
        Drawable* NextDrawable();

        // Test controls: the next `count` calls of NextDrawable answer null, or drawables
        // without a texture.
        void WithholdNextDrawables(int count) { m_Withheld = count; }
        void MakeNextDrawablesTextureless(int count) { m_Textureless = count; }

        // The present recorder.
        int GetPresentCount() const;
        // The number of the drawable presented last; 0 before any.
        uint64_t GetLastPresentedNumber() const;

    private:
        friend class CommandBuffer;
        void RecordPresent(const Drawable* drawable);

        Device* m_Device = nullptr;
        uint64_t m_PixelFormat = kPixelFormatBGRA8Unorm;
        bool m_PresentsWithTransaction = false;
        bool m_DrawsAsynchronously = false;
        bool m_FramebufferOnly = true;
        double m_Background[4] = {0, 0, 0, 0};
        uint32_t m_Width = 0, m_Height = 0;
        int m_Withheld = 0;
        int m_Textureless = 0;
        uint64_t m_Drawables = 0;
        int m_Presents = 0;           // atomic
        uint64_t m_LastPresented = 0; // atomic
    };
}
