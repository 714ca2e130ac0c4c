#pragma once
// [SECTION] The realtime GI kit, data side (namespace gikit): our own layer in place of the
// lighting kit the GI runtime drives. What lives here:
//   - the installable allocator (aligned allocate and free with a description text) and
//     the error-log hook; both are process-wide and installed once at start-up;
//   - the byte-order step, which runs in its no-conversion mode only;
//   - Guid, DataBlock and the structures behind the GI data files (GIKitFormat.md);
//   - the RGBX texture and its chunked container reader;
//   - the dynamic-material workspace and the albedo and emissive buffers (sizes, create);
//   - the stream interface the engine implements (MorvaGeoStream) and the GPU-texture
//     interfaces through which solved output is written;
//   - the input workspace's points for the debug views and the material calls that fill
//     the albedo and emissive buffers (GIKitFormat.md, Runtime side).
// Thread group, update manager, systems, probe sets, lights and the solve: GIKitThreads.h,
// GIUpdateManager.h.
// Outside input: every reader here checks each size against the bytes left and a limit
// before it allocates.

#include <stddef.h>
#include <stdint.h>

namespace gikit
{
    // [SECTION] Allocator and error log
    struct Allocator
    {
        void* (*allocate)(size_t size, size_t alignment, const char* description);
        void (*free)(void* pointer);
    };
    // Null restores the built-in one (the system's aligned allocation).
    void SetAllocator(const Allocator* allocator);
    // Null for size 0 or a failed allocation; alignment a power of two.
    void* AllocateAligned(size_t size, size_t alignment, const char* description);
    void FreeAligned(void* pointer);  // null is ignored

    using ErrorHandler = void (*)(const char* message);
    // Null restores the built-in one (standard error).
    void SetErrorHandler(ErrorHandler handler);
    void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // [SECTION] Byte order: files are read in the order they were written.
    enum ByteOrderMode : int
    {
        kByteOrderNoConversion = 0,
    };
    template<class T>
    inline void ConvertByteOrder(ByteOrderMode, T*) {}

    // [SECTION] Identifiers and data blocks
    struct Guid
    {
        uint64_t a = ~0ull;  // all bits set: invalid
        uint64_t b = ~0ull;

        bool operator==(const Guid& o) const { return a == o.a && b == o.b; }
        bool operator!=(const Guid& o) const { return !(*this == o); }
        bool operator<(const Guid& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool IsValid() const { return a != ~0ull || b != ~0ull; }
    };
    static_assert(sizeof(Guid) == 16);

    // File form: u16 type, u16 layout index, s32 length, length bytes.
    struct DataBlock
    {
        void* m_DataStart = nullptr;  // 16-byte aligned; null for length 0
        int32_t m_Length = 0;
        uint16_t m_Type = 0;
        uint16_t m_LayoutIndex = 0;

        void Release();  // frees the buffer, zeroes length and type
    };

    // The common framing of the kit's object files.
    constexpr uint32_t kDataFileMagic = 0xAD105174u;

    // [SECTION] The structures behind the file kinds (header sizes and block lists:
    // GIKitFormat.md). Each is set to its defaults (invalid identifier) by its constructor.
    enum InputWorkspaceSection : uint32_t
    {
        kInputWorkspaceProjectedPoints = 2,
        kInputWorkspaceClusterProbes = 8,
        kInputWorkspaceDebugData = 16,
        kInputWorkspaceAllSections = ~0u,
    };
    struct InputWorkspace
    {
        static constexpr uint32_t kVersion = 16;
        Guid m_SystemId;  // the 16-byte file header
        DataBlock m_InputWorkspacePrecomp;
        DataBlock m_ProjectedPointData;
        DataBlock m_ClusterProbeData;
        DataBlock m_DebugData;
    };

    struct PrecomputedVisibilityData
    {
        void* m_Data = nullptr;  // 16-byte aligned
        int32_t m_Length = 0;
    };

    struct ClusterAlbedoWorkspaceMaterialData
    {
        static constexpr uint32_t kVersion = 12;
        Guid m_SystemId;
        DataBlock m_ClusterMaterials;
        DataBlock m_MaterialGuids;
    };

    enum RadSystemCoreSection : uint32_t
    {
        kRadSystemCoreDirectionalBasis = 1,
        kRadSystemCoreOutputData = 4,
        kRadSystemCoreClusterData = 8,
    };
    struct RadSystemMetaData
    {
        int32_t m_OutputWidth = 0;
        int32_t m_OutputHeight = 0;
        uint8_t m_Reserved[24] = {};
    };
    static_assert(sizeof(RadSystemMetaData) == 32);
    struct RadSystemCore
    {
        static constexpr uint32_t kVersion = 37;
        Guid m_SystemId;             // header bytes 0..15
        RadSystemMetaData m_MetaData; // header bytes 16..47
        DataBlock m_RadiosityPrecomp;
        DataBlock m_ClusterData;      // bit 8
        DataBlock m_OutputData;       // bit 4
        DataBlock m_DirectionalBasis; // bit 1
    };
    constexpr int32_t kRadSystemMaxOutputSize = 4096;

    enum RadProbeSetSection : uint32_t
    {
        kProbeSetPrecompSection = 1,
        kProbeSetInterpolationSection = 2,
        kProbeSetVisibilitySection = 4,
        kProbeSetEntirePrecompSection = 8,
        kProbeSetDebugSection = 16,
        kProbeSetAllSections = ~0u,
    };
    struct RadProbeSetMetaData
    {
        Guid m_ProbeSetId;          // header bytes 0..15
        int32_t m_NumProbes = 0;    // header bytes 16..19
        uint8_t m_Reserved[172] = {};
    };
    static_assert(sizeof(RadProbeSetMetaData) == 192);
    struct alignas(16) RadProbeSetCore
    {
        static constexpr uint32_t kVersion = 40;
        RadProbeSetMetaData m_MetaData;
        DataBlock m_ProbeSetPrecomp;       // bit 1
        DataBlock m_EntireProbeSetPrecomp; // bit 8
        DataBlock m_InterpolationData;     // bit 2
        DataBlock m_VisibilityData;        // bit 4
        DataBlock m_ProbeSetDebugData;     // bit 16
    };

    // Output size shifted right by shift (the albedo size for shift 1); false for null.
    bool GetTextureSize(const RadSystemCore* core, int shift, int32_t& width, int32_t& height);

    // [SECTION] Stream interface (the engine implements it over its files).
    class IGeoStream
    {
    public:
        virtual ~IGeoStream() {}
        // Whole elements delivered.
        virtual size_t Read(void* buffer, size_t elementSize, size_t count) = 0;
        // Reads 1024-byte pieces until the end-of-data query answers true; the bytes are
        // allocated through the kit (FreeAligned), null when nothing was read.
        virtual void* ReadAll(size_t& size);
        virtual int64_t Tell() = 0;
        virtual bool Seek(int64_t position) = 0;
        virtual bool IsEof() = 0;
        virtual bool IsOk() = 0;
        virtual size_t Write(const void* buffer, size_t elementSize, size_t count) = 0;
        // Bytes between the position and the end of the data; -1 when unknown. The readers
        // check every size against it before they allocate.
        virtual int64_t BytesLeft() { return -1; }
    };

    // [SECTION] RGBX texture: chunk container "FORM" of type "RTEX", a "VERS" chunk, then
    // the texture's chunks ("BODY": width, height, two words, width x height texels).
    struct RGBXTextureElement
    {
        uint8_t r, g, b, x;
    };
    constexpr int32_t kRGBXTextureMaxSize = 4096;
    class RGBXTexture
    {
    public:
        int32_t GetWidth() const { return m_Width; }
        int32_t GetHeight() const { return m_Height; }
        const RGBXTextureElement* GetTexels() const { return m_Texels; }
        uint32_t GetVersion() const { return m_Version; }
        uint32_t GetBodyWord(int i) const { return m_BodyWords[i & 1]; }
        // False (texels freed) on any error: wrong form type, truncated or oversized chunks.
        bool ReadFromStream(IGeoStream& stream);

    private:
        friend RGBXTexture* CreateRGBXTexture();
        friend void DestroyRGBXTexture(RGBXTexture*);
        void FreeTexels();

        int32_t m_Width = 0;
        int32_t m_Height = 0;
        uint32_t m_Version = 0;
        uint32_t m_BodyWords[2] = {0, 0};
        RGBXTextureElement* m_Texels = nullptr;
    };
    RGBXTexture* CreateRGBXTexture();
    void DestroyRGBXTexture(RGBXTexture* texture);  // null is ignored

    // [SECTION] Dynamic material workspace, albedo and emissive buffers (layouts in
    // GIKitFormat.md). Sizes are 0 when the input is missing or malformed; Create builds
    // the object in caller memory of at least that size (16-byte aligned) and returns it.
    struct DynamicMaterialWorkspace;
    struct AlbedoBuffer;
    struct EmissiveBuffer;
    size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
    DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* memory);
    size_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
    AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
    size_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
    EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);
    // Cluster count the buffers hold (GIKitFormat.md); -1 for null.
    int32_t GetClusterCount(const AlbedoBuffer* buffer);
    int32_t GetClusterCount(const EmissiveBuffer* buffer);
    int32_t GetMaterialCount(const DynamicMaterialWorkspace* workspace);

    // [SECTION] GPU textures: the kit writes a solved output through an updater.
    class IGpuTextureUpdater
    {
    public:
        virtual void Release() = 0;
        virtual ~IGpuTextureUpdater() {}
        virtual void* GetTarget() = 0;
        virtual int32_t GetRowPitch() = 0;
        virtual int32_t QueryZero() = 0;
        virtual int32_t QueryOne() = 0;
        virtual void BeginUpdate() = 0;
        virtual void EndUpdate() = 0;
        virtual void PrepareForRead() = 0;
        virtual void FinishRead() = 0;
        virtual bool IsOutputFormat(int32_t formatCode) = 0;
    };
    class IGpuTexture
    {
    public:
        virtual void Release() = 0;
        virtual ~IGpuTexture() {}
        virtual IGpuTextureUpdater* GetTextureUpdater() = 0;
    };
    // Output format codes the kit writes.
    enum OutputTextureFormat : int32_t
    {
        kOutputFormatRGBM = 3,
        kOutputFormatRGB9E5 = 11,
    };
    // Irradiance output format of a solution space (GIKitFormat.md).
    enum IrradianceOutputFormat : int32_t
    {
        kIrradianceOutputRGB9E5 = 5,
        kIrradianceOutputRGBM = 6,
    };

    // [SECTION] Input workspace points: the projected-point block (GIKitFormat.md).
    struct InputWorkspaceDebugPoint
    {
        float m_Position[4];
        uint32_t m_Value;  // 24 bits
        float m_Extra[2];
    };
    // 0 for null or a malformed block.
    int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
    bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, InputWorkspaceDebugPoint& out);
    // inputLighting: four floats per point (CopyInputLighting); out: its lit colour.
    bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, const float* inputLighting, int32_t index, float out[4]);

    // [SECTION] Material calls: the albedo and emissive buffers from the system's albedo-size
    // texels, and the per-material emission overrides in the dynamic-material workspace.
    struct TextureParams
    {
        const void* m_Texels;  // 4 bytes per texel (red, green, blue, alpha)
        int32_t m_Width;
        int32_t m_Height;
        int32_t m_RowPitch;
    };
    size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
    // False when the material is not among the system's materials (or an input is missing).
    bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                             const Guid& material, const Guid& reserved1, const Guid& reserved2, void* lookupWorkspace);
    bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                   const Guid& material, const Guid& reserved1, const Guid& reserved2, const float colour[4],
                                   void* lookupWorkspace);
    bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                           const TextureParams& texture, int32_t mode, AlbedoBuffer* buffer);
    bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                             const TextureParams& texture, int32_t mode, EmissiveBuffer* buffer, float fixedPointMaximum);
    bool UpdateAlbedoBuffer(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, AlbedoBuffer* buffer);
    bool UpdateEmissiveBuffer(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, EmissiveBuffer* buffer);
    // The first cluster's four floats; false for null or no cluster.
    bool GetBufferValue(const AlbedoBuffer* buffer, float out[4]);
    bool GetBufferValue(const EmissiveBuffer* buffer, float out[4]);
}
