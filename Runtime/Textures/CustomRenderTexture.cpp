/*
 * Keeps render textures filled by materials: a manager lists the registered textures and, at most
 * once a frame unless forced, brings them up to date. UpdateAll first refreshes what each new
 * texture reads, then ticks all of them, then runs initialisations and finally updates, in an
 * order where a texture follows the ones it samples. Each texture turns its zones into arrays and
 * batches that the manager draws as quads. The manager's lists hold plain pointers, so a texture
 * must be unregistered before it dies; links between textures are instance IDs, looked up at each
 * use.
 */
#include "Runtime/Textures/CustomRenderTexture.h"

#include <math.h>
#include <stdio.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDrawing.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResourceHooks.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/ClearRenderTarget.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/TextureCopy.h"

MORVA_ATTACH_CLASS(CustomRenderTexture, 86);

namespace
{
    constexpr int kHiddenNotSaved = 61;

    struct PropertyNames
    {
        FastPropertyName centers, sizesAndRotations, primitiveIDs, parameters, info;
        FastPropertyName self2D, self3D, selfCube, color, mainTex;
    };
    // The names are looked up on first use and kept. The centers entry stands for the whole set,
    // so a name added later has to be initialised inside the same block.
    PropertyNames& Names()
    {
        static PropertyNames names;
        if (!names.centers.IsValid())
        {
            names.centers.Init("CustomRenderTextureCenters");
            names.sizesAndRotations.Init("CustomRenderTextureSizesAndRotations");
            names.primitiveIDs.Init("CustomRenderTexturePrimitiveIDs");
            names.parameters.Init("CustomRenderTextureParameters");
            names.info.Init("_CustomRenderTextureInfo");
            names.self2D.Init("_SelfTexture2D");
            names.self3D.Init("_SelfTexture3D");
            names.selfCube.Init("_SelfTextureCube");
            names.color.Init("_Color");
            names.mainTex.Init("_MainTex");
        }
        return names;
    }

    // Null before start-up and after shut-down. Textures can awaken and die in either state, so
    // their methods test it before each use.
    CustomRenderTextureManager* s_CustomTextureManager = nullptr;

    bool Contains(const dynamic_array<CustomRenderTexture*>& list, const CustomRenderTexture* texture)
    {
        for (const CustomRenderTexture* t : list)
            if (t == texture)
                return true;
        return false;
    }
    void AppendUnique(dynamic_array<CustomRenderTexture*>& list, CustomRenderTexture* texture)
    {
        if (!Contains(list, texture))
            list.push_back(texture);
    }
    // Compacts the list in place, keeping the order and removing repeats too: [A, B, A] without A
    // becomes [B].
    void RemoveAll(dynamic_array<CustomRenderTexture*>& list, const CustomRenderTexture* texture)
    {
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] != texture)
                list[kept++] = list[i];
        list.resize_without_fill(kept);
    }

    // Compares the exact type, so an object of a derived class is not accepted. This test is what
    // makes the static_cast valid.
    CustomRenderTexture* ExactCustomRenderTexture(Object* object)
    {
        return object != nullptr && object->GetTypeRecord() == ::TypeOf<CustomRenderTexture>()
                   ? static_cast<CustomRenderTexture*>(object)
                   : nullptr;
    }
    // Turns a stored link back into a pointer, or null if the object is gone or is something else.
    // Callers have to test the result, because links can outlive the texture they name.
    CustomRenderTexture* ResolveCustom(InstanceID id)
    {
        return ExactCustomRenderTexture(Object::IDToPointer(id));
    }

    // A missing material hashes to 0.
    uint32_t HashOf(const Material* material) { return material != nullptr ? material->ComputeCRC() : 0u; }

    ShaderPassContext& DrawingContext()
    {
        // Before the global shader state exists, drawing uses one static context shared by later
        // calls.
        if (GlobalShaderState* global = GetGlobalShaderState())
            return *global;
        static ShaderPassContext fallback;
        return fallback;
    }

    Vector4f ParametersOf(const CustomRenderTexture& texture, int pass)
    {
        const int depth = texture.GetVolumeDepth();
        // The shader gets 1 in x for zones in pixels, the slice's position in y, and 1 in z for a
        // volume. Slice 2 of a depth of 8 gives y = 2 / 8 = 0.25.
        return Vector4f(texture.GetUpdateZoneSpace() == CustomRenderTexture::kSpacePixel ? 1.0f : 0.0f,
                        (float)pass / (float)depth, texture.GetDimension() == kTexDim3D ? 1.0f : 0.0f, 0.0f);
    }
    Vector4f InfoOf(const CustomRenderTexture& texture, int pass)
    {
        return Vector4f((float)texture.GetWidth(), (float)texture.GetHeight(), (float)texture.GetVolumeDepth(),
                        (float)pass);
    }

    // The target of pass i: face i of a cube, slice i of a volume.
    void ActivatePassTarget(RenderTexture* target, int dimension, int pass)
    {
        RenderTexture::SetActive(target, 0, dimension == kTexDimCube ? pass : -1, dimension == kTexDim3D ? pass : 0);
    }
    bool FaceMasked(const CustomRenderTexture& texture, int pass)
    {
        // Only cubes have a mask, with bit i standing for face i. A mask of 5 (binary 101) lets
        // faces 0 and 2 be drawn and skips the other four.
        return texture.GetDimension() == kTexDimCube && (texture.GetCubemapFaceMask() & (1u << pass)) == 0;
    }

    // The update material's shader, or null when it is missing.
    int ActiveSubShader(Material& material)
    {
        Shader* shader = material.GetShader();
        // A material without a shader gets sub-shader 0, so the caller always has an index to pass
        // on.
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    }
}

void ResetZoneArrays(Material& material)
{
    // Gives the material all three arrays at the full batch length, zeroed, before any batch
    // exists. UpdateOne later sets only as many entries as a batch has quads.
    PropertyNames& names = Names();
    Vector4f zeros[CustomRenderTexture::kMaxBatchQuads];
    float ids[CustomRenderTexture::kMaxBatchQuads] = {};
    for (Vector4f& v : zeros)
        v = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    material.SetVectorArray(names.centers.index, zeros, CustomRenderTexture::kMaxBatchQuads);
    material.SetVectorArray(names.sizesAndRotations.index, zeros, CustomRenderTexture::kMaxBatchQuads);
    material.SetFloatArray(names.primitiveIDs.index, ids, CustomRenderTexture::kMaxBatchQuads);
}

// [SECTION] CustomRenderTexture
CustomRenderTexture::CustomRenderTexture(MemLabelIdentifier label, CreationMode mode)
    : RenderTexture(label, mode), m_Batches(kMemDynamicArray), m_UpdateZones(kMemDynamicArray),
      m_ZoneCenters(kMemDynamicArray), m_ZoneSizesAndRotations(kMemDynamicArray), m_PrimitiveIDs(kMemDynamicArray),
      m_Dependencies(kMemDynamicArray), m_Dependents(kMemDynamicArray)
{
}

// Nothing is released here: leaving the manager's lists and freeing the second buffer is the work
// of CleanupBeforeDestroy.
CustomRenderTexture::~CustomRenderTexture() {}

Material* CustomRenderTexture::GetMaterial() const { return m_Material.Get(); }
Material* CustomRenderTexture::GetInitMaterial() const { return m_InitMaterial.Get(); }
Texture* CustomRenderTexture::GetInitTexture() const { return m_InitTexture.Get(); }
// The setter only stores the reference. Tick compares the material's CRC with the recorded hash
// and so finds a new material, refreshes the dependencies and asks for an update.
void CustomRenderTexture::SetMaterial(Material* material) { m_Material = material; }
void CustomRenderTexture::SetInitMaterial(Material* material) { m_InitMaterial = material; }
void CustomRenderTexture::SetInitTexture(Texture* texture) { m_InitTexture = texture; }

void CustomRenderTexture::SetUpdateZones(const UpdateZoneInfo* zones, size_t count)
{
    // Copies the zones, which are read in the units of m_CurrentUpdateZoneSpace. A count of zero
    // leaves the list empty, which RebuildZoneArrays treats as one zone covering the whole
    // texture. The arrays change only at the next Tick.
    m_UpdateZones.clear();
    for (size_t i = 0; i < count; ++i)
        m_UpdateZones.push_back(zones[i]);
    m_ZonesDirty = true;
}

void CustomRenderTexture::AwakeAfterLoad(int mode)
{
    // The depth format is cleared before the base class awakens, so that it does so without a
    // depth buffer whatever was loaded.
    SetDepthFormat(0);
    Super::AwakeAfterLoad(mode);
    RegisterTextureID(GetTextureID(), this);
    // Awakening repeatedly is harmless to the lists, since Register returns early for a texture it
    // already holds.
    if (s_CustomTextureManager != nullptr)
        s_CustomTextureManager->Register(*this);
}

void CustomRenderTexture::CheckConsistency()
{
    Super::CheckConsistency();
    // Modes may have been edited, so the texture is sorted into the lists again. An unregistered
    // texture, such as one refused for its shader, must not enter them this way.
    if (s_CustomTextureManager != nullptr && s_CustomTextureManager->IsRegistered(*this))
        s_CustomTextureManager->ClassifyTexture(*this);
    m_ZonesDirty = true;
    // Written as a negated comparison so that NaN is caught along with negative values: both
    // become 0, which means an update every time.
    if (!(m_UpdatePeriod >= 0.0f))
        m_UpdatePeriod = 0.0f;
    // Stored zones keep the units they were written in until this point. The conversion makes both
    // fields equal, so a second check does not scale the zones again.
    if (m_CurrentUpdateZoneSpace != m_UpdateZoneSpace)
        ConvertZoneSpace(m_UpdateZoneSpace);
}

// Unregistering comes first, while the object and its dependency sets are still whole, because the
// manager's lists would otherwise keep a dangling pointer.
void CustomRenderTexture::CleanupBeforeDestroy()
{
    if (s_CustomTextureManager != nullptr)
        s_CustomTextureManager->Unregister(*this);
    Super::CleanupBeforeDestroy();
    ReleaseDoubleBuffer();
}

// Prepares the texture for this frame and returns true when it needs a one-off update, that is,
// when a material changed and the texture is not on the realtime list anyway. RefreshDependencies
// records the new hashes, so one change asks for one update.
bool CustomRenderTexture::Tick(float deltaTime)
{
    m_AccumulatedTime += deltaTime;
    if (!IsCreated())
        Create();
    // Zone arrays have to be ready before the manager draws, since UpdateOne reads them without
    // checking the dirty flag.
    if (m_ZonesDirty)
        RebuildZoneArrays();
    SyncDoubleBuffer();
    if (!MaterialsChanged())
        return false;
    RefreshDependencies();
    return m_UpdateMode != kModeRealtime;
}

bool CustomRenderTexture::MaterialsChanged() const
{
    if (const Material* material = m_Material.Get())
        if (material->ComputeCRC() != m_UpdateMaterialHash)
            return true;
    // The initialisation material counts only while it is the chosen source, the same condition
    // under which RefreshDependencies records its hash. If the two differed, an unused material
    // would look changed at every Tick.
    if (m_InitSource == kInitMaterial)
        if (const Material* init = m_InitMaterial.Get())
            return init->ComputeCRC() != m_InitMaterialHash;
    return false;
}

// [SECTION] Dependencies
void CustomRenderTexture::AddID(dynamic_array<InstanceID>& set, InstanceID id)
{
    // Keeps the set sorted and free of repeats: adding 5 to {3, 7} gives {3, 5, 7}, and adding 7
    // again changes nothing.
    size_t at = 0;
    while (at < set.size() && set[at] < id)
        ++at;
    if (at < set.size() && set[at] == id)
        return;
    set.insert(set.begin() + at, id);
}

// Stops at the first match, which is enough because AddID never stores an ID twice. An absent ID
// is ignored.
void CustomRenderTexture::RemoveID(dynamic_array<InstanceID>& set, InstanceID id)
{
    for (size_t i = 0; i < set.size(); ++i)
    {
        if (set[i] == id)
        {
            set.erase(set.begin() + i);
            return;
        }
    }
}

void CustomRenderTexture::AddDependency(Object* object)
{
    // Null, other kinds of objects and the texture itself are left out. A double-buffered texture
    // samples itself, and that must not count as a dependency to be sorted.
    CustomRenderTexture* other = ExactCustomRenderTexture(object);
    if (other == nullptr || other == this)
        return;
    // Both ends are recorded: this texture learns what it reads, the other learns who reads it.
    // Unregister needs the second set to reach the readers of a texture that goes away.
    AddID(m_Dependencies, other->GetInstanceID());
    AddID(other->m_Dependents, GetInstanceID());
}

void CustomRenderTexture::AddMaterialDependencies(Material* material)
{
    if (material == nullptr)
        return;
    SharedMaterialData* data = material->AcquireSharedData();
    if (data == nullptr)
        return;
    // Walks only the texture section of the property sheet. The shared data is held for the whole
    // loop, so an early return added here would have to release it as well.
    const ShaderPropertySheet& sheet = data->properties;
    for (int i = sheet.GetKindBegin(kShaderPropTexture); i < sheet.GetKindEnd(kShaderPropTexture); ++i)
    {
        const TexturePropertyValue* value = reinterpret_cast<const TexturePropertyValue*>(sheet.GetValuePointer(i));
        if (value->textureID != 0)
            AddDependency(Texture::FindTextureByID(value->textureID));
    }
    data->Release();
}

void CustomRenderTexture::RefreshDependencies()
{
    Material* material = m_Material.Get();
    Material* init = m_InitSource == kInitMaterial ? m_InitMaterial.Get() : nullptr;
    // Hashes are taken up front so that MaterialsChanged compares against the state from which
    // these dependencies were gathered.
    m_UpdateMaterialHash = HashOf(material);
    m_InitMaterialHash = HashOf(init);
    // The old links are undone at the far end before the set is cleared, or textures no longer
    // read would keep this one as a dependent. The texture's own dependents stay, since they
    // belong to its readers.
    for (InstanceID id : m_Dependencies)
        if (CustomRenderTexture* other = ResolveCustom(id))
            RemoveID(other->m_Dependents, GetInstanceID());
    m_Dependencies.clear();
    AddDependency(m_InitTexture.Get());
    AddMaterialDependencies(material);
    AddMaterialDependencies(m_InitMaterial.Get());
}

// [SECTION] Zones
bool CustomRenderTexture::SamePasses(int32_t a, int32_t b) const
{
    // A pass of -1 means the texture's own shader pass. With an own pass of 2, -1 and 2 are the
    // same and may share a batch, while -1 and 0 are not.
    if (a == b)
        return true;
    const int32_t own = (int32_t)m_ShaderPass;
    return (a == -1 || a == own) && (b == -1 || b == own);
}

void CustomRenderTexture::AddZoneQuad(const Vector3f& center, const Vector3f& size, float rotation, float primitiveID,
                                      int32_t pass, bool swap)
{
    // The three arrays run in parallel, one entry per quad. Batches store only counts, so their
    // sum must equal the array length and their order must match: UpdateOne finds each batch by
    // adding up the ones before it.
    m_ZoneCenters.push_back(Vector4f(center.x, center.y, center.z, 0.0f));
    m_ZoneSizesAndRotations.push_back(Vector4f(size.x, size.y, size.z, rotation));
    m_PrimitiveIDs.push_back(primitiveID);
    if (!m_Batches.empty())
    {
        UpdateBatch& last = m_Batches.back();
        // A quad joins the last batch while there is room and the pass is the same. With an own
        // pass of 1, zones with passes -1, -1 and 0 give batches of 2 and 1. A zone asking for a
        // swap opens a new batch, because the copy has to happen before it is drawn, but later
        // zones may join it.
        if (last.quadCount < kMaxBatchQuads && !swap && SamePasses(last.passIndex, pass))
        {
            ++last.quadCount;
            return;
        }
    }
    m_Batches.push_back(UpdateBatch{pass, 1, swap});
}

void CustomRenderTexture::AddWrappedCopies(const UpdateZoneInfo& zone, float primitiveID)
{
    const bool pixels = m_CurrentUpdateZoneSpace == kSpacePixel;
    const float width = pixels ? (float)GetWidth() : 1.0f;
    const float height = pixels ? (float)GetHeight() : 1.0f;
    const float x = zone.updateZoneCenter.x / width;
    const float y = zone.updateZoneCenter.y / height;
    const float hx = zone.updateZoneSize.x * 0.5f;
    const float hy = zone.updateZoneSize.y * 0.5f;
    // Half the diagonal is the radius of a circle around the quad, so the edge tests hold for
    // every rotation. In normalised space, a 0.2 x 0.2 zone at x = 0.95 has r of about 0.141 and
    // reaches 1.091, past the right edge, so a copy goes to x = -0.05.
    const float r = sqrtf(hx * hx + hy * hy);
    const bool right = x + r > 1.0f, left = x - r < 0.0f, top = y + r > 1.0f, bottom = y - r < 0.0f;
    // Each entry moves a copy by one whole texture. A zone over a corner gets three: one across
    // each of the two edges and one across both, as it shows up in all four corners.
    const struct
    {
        bool when;
        float dx, dy;
    } shifts[] = {
        {right, -width, 0.0f},          {left, width, 0.0f},           {top, 0.0f, -height},
        {bottom, 0.0f, height},         {right && top, -width, -height}, {right && bottom, -width, height},
        {left && top, width, -height}, {left && bottom, width, height},
    };
    for (const auto& shift : shifts)
    {
        if (!shift.when)
            continue;
        const Vector3f center(zone.updateZoneCenter.x + shift.dx, zone.updateZoneCenter.y + shift.dy,
                              zone.updateZoneCenter.z);
        // Copies keep the zone's primitive ID, so the shader treats them as the same zone.
        AddZoneQuad(center, zone.updateZoneSize, zone.rotation, primitiveID, zone.passIndex, zone.needSwap);
    }
}

void CustomRenderTexture::RebuildZoneArrays()
{
    if (!m_ZonesDirty)
        return;
    // All four arrays are emptied together, as counts and entries must describe the same zones.
    m_ZoneCenters.clear();
    m_ZoneSizesAndRotations.clear();
    m_PrimitiveIDs.clear();
    m_Batches.clear();
    // Without zones the whole texture is updated with its own pass. In pixels, a 256 x 128 texture
    // of depth 1 gets centre (128, 64, 0.5) and size (256, 128, 1); in normalised space the same
    // quad is 0.5 and 1.
    if (m_UpdateZones.empty())
    {
        if (m_CurrentUpdateZoneSpace == kSpacePixel)
        {
            const Vector3f size((float)GetWidth(), (float)GetHeight(), (float)GetVolumeDepth());
            AddZoneQuad(Vector3f(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f), size, 0.0f, 0.0f, -1, false);
        }
        else
            AddZoneQuad(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1.0f, 1.0f, 1.0f), 0.0f, 0.0f, -1, false);
    }
    for (size_t i = 0; i < m_UpdateZones.size(); ++i)
    {
        const UpdateZoneInfo& zone = m_UpdateZones[i];
        // The zone's index serves as its primitive ID. Wrapped copies follow straight after the
        // original, so zones are drawn in list order and later ones land on top of earlier ones.
        AddZoneQuad(zone.updateZoneCenter, zone.updateZoneSize, zone.rotation, (float)i, zone.passIndex, zone.needSwap);
        if (m_WrapUpdateZones)
            AddWrappedCopies(zone, (float)i);
    }
    m_ZonesDirty = false;
}

// Scales the stored zones in place, from the other space into the given one: a centre of 0.5 in a
// 256 wide texture becomes 128. It does not check the current space, so callers must call it only
// when the two differ.
void CustomRenderTexture::ConvertZoneSpace(int space)
{
    const Vector3f scale((float)GetWidth(), (float)GetHeight(), (float)GetVolumeDepth());
    for (UpdateZoneInfo& zone : m_UpdateZones)
    {
        if (space == kSpacePixel)
        {
            zone.updateZoneCenter = Vector3f(zone.updateZoneCenter.x * scale.x, zone.updateZoneCenter.y * scale.y,
                                             zone.updateZoneCenter.z * scale.z);
            zone.updateZoneSize = Vector3f(zone.updateZoneSize.x * scale.x, zone.updateZoneSize.y * scale.y,
                                           zone.updateZoneSize.z * scale.z);
        }
        else
        {
            zone.updateZoneCenter = Vector3f(zone.updateZoneCenter.x / scale.x, zone.updateZoneCenter.y / scale.y,
                                             zone.updateZoneCenter.z / scale.z);
            zone.updateZoneSize = Vector3f(zone.updateZoneSize.x / scale.x, zone.updateZoneSize.y / scale.y,
                                           zone.updateZoneSize.z / scale.z);
        }
    }
    m_CurrentUpdateZoneSpace = space;
    m_ZonesDirty = true;
}

// Finds the half-open range of slices touched by the zones, so that a volume does not draw slices
// no zone reaches. With a depth of 8 and a normalised zone centred at z 0.5 with size 0.5, start
// is 0.25 x 8 = 2 and stop is 2 + 4 = 6, which draws slices 2 to 5.
void CustomRenderTexture::GetSliceRange(int& first, int& end) const
{
    const int depth = GetVolumeDepth();
    if (m_UpdateZones.empty())
    {
        first = 0;
        end = depth;
        return;
    }
    const float scale = m_CurrentUpdateZoneSpace == kSpaceNormalized ? (float)depth : 1.0f;
    // Starting values that the first zone replaces. If the zones lie wholly outside the texture,
    // first ends up at or past end and the caller's loop draws nothing.
    first = 0x7FFFFFFF;
    end = 0;
    for (const UpdateZoneInfo& zone : m_UpdateZones)
    {
        const int start = (int)((zone.updateZoneCenter.z - zone.updateZoneSize.z * 0.5f) * scale);
        const int stop = start + (int)(zone.updateZoneSize.z * scale);
        first = start < first ? start : first;
        end = stop > end ? stop : end;
    }
    // Only the texture's own slices are drawn.
    first = first < 0 ? 0 : first;
    end = end > depth ? depth : end;
}

// [SECTION] Double buffer
void CustomRenderTexture::ReleaseDoubleBuffer()
{
    if (m_SecondBuffer == nullptr)
        return;
    // The member is cleared before the object is destroyed, so nothing that looks at it meanwhile
    // finds a dying buffer.
    RenderTexture* buffer = m_SecondBuffer;
    m_SecondBuffer = nullptr;
    buffer->Release();
    DeleteObjectInternal(buffer);
}

// Makes a plain render texture rather than a custom one, so it never enters the manager's lists.
// The settings copied here should match those compared in SyncDoubleBuffer: one that is compared
// but not copied would rebuild the buffer at every Tick.
void CustomRenderTexture::CreateDoubleBuffer()
{
    RenderTexture* buffer = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
    buffer->AssignNewInstanceID();
    buffer->Reset();
    buffer->SetHideFlags(kHiddenNotSaved);
    char name[256];
    // A long name is cut to fit, the suffix included; the name has no other use here.
    snprintf(name, sizeof(name), "%s_2", GetName());
    buffer->SetName(name);
    buffer->SetColorFormat(GetColorFormat());
    buffer->SetWidth(GetWidth());
    buffer->SetHeight(GetHeight());
    buffer->SetVolumeDepth(GetVolumeDepth());
    buffer->SetSRGBReadWrite((GetFlags() & kFlagSRGB) != 0);
    buffer->SetMipMap((GetFlags() & kFlagMipMap) != 0);
    buffer->SetGenerateMips((GetFlags() & kFlagGenerateMips) != 0);
    buffer->SetDepthFormat(GetDepthFormat());
    buffer->SetDimension(GetDimension());
    // The settings must be in place before awakening and creation, which make the buffer from
    // them.
    buffer->AwakeAfterLoad(4);
    buffer->Create();
    m_SecondBuffer = buffer;
}

void CustomRenderTexture::SyncDoubleBuffer()
{
    // Turning double buffering off frees the buffer at the next Tick.
    if (!m_DoubleBuffered)
    {
        ReleaseDoubleBuffer();
        return;
    }
    if (m_SecondBuffer != nullptr)
    {
        const RenderTexture& b = *m_SecondBuffer;
        const uint32_t flagMask = kFlagMipMap | kFlagGenerateMips | kFlagSRGB;
        const bool same = b.GetWidth() == GetWidth() && b.GetHeight() == GetHeight() &&
                          b.GetVolumeDepth() == GetVolumeDepth() && b.GetColorFormat() == GetColorFormat() &&
                          b.GetDepthFormat() == GetDepthFormat() && b.GetDimension() == GetDimension() &&
                          ((b.GetFlags() ^ GetFlags()) & flagMask) == 0;
        if (!same)
            ReleaseDoubleBuffer();
    }
    // Covers both a first creation and the replacement of a buffer just dropped for not matching.
    if (m_SecondBuffer == nullptr)
        CreateDoubleBuffer();
}

// [SECTION] Serialized form
template<class TransferFunction>
void CustomRenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that remaps references needs only the three object links. The full form below fixes
    // the stored order, so fields have to keep their places.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Material, "m_Material");
        transfer.Transfer(m_InitMaterial, "m_InitMaterial");
        transfer.Transfer(m_InitTexture, "m_InitTexture");
    }
    else
    {
        transfer.Transfer(m_Material, "m_Material");
        transfer.Transfer(m_InitSource, "m_InitSource");
        transfer.Transfer(m_InitMaterial, "m_InitMaterial");
        transfer.Transfer(m_InitColor, "m_InitColor");
        transfer.Transfer(m_InitTexture, "m_InitTexture");
        transfer.Transfer(m_UpdateMode, "m_UpdateMode");
        transfer.Transfer(m_InitializationMode, "m_InitializationMode");
        transfer.Transfer(m_UpdateZoneSpace, "m_UpdateZoneSpace");
        // Both spaces are stored: this one tells which units the zones below are in, so a pending
        // conversion is still possible after loading.
        transfer.Transfer(m_CurrentUpdateZoneSpace, "m_CurrentUpdateZoneSpace");
        transfer.Transfer(m_UpdateZones, "m_UpdateZones");
        transfer.Transfer(m_UpdatePeriod, "m_UpdatePeriod");
        transfer.Align();
        transfer.Transfer(m_ShaderPass, "m_ShaderPass");
        transfer.Transfer(m_CubemapFaceMask, "m_CubemapFaceMask");
        transfer.Transfer(m_DoubleBuffered, "m_DoubleBuffered");
        transfer.Align();
        transfer.Transfer(m_WrapUpdateZones, "m_WrapUpdateZones");
        transfer.Align();
        // Arrays and batches are not stored, so they must be rebuilt from the zones just read.
        if constexpr (TransferFunction::IsReading())
            m_ZonesDirty = true;
    }
}

MORVA_IMPLEMENT_TRANSFERS(CustomRenderTexture)

// [SECTION] CustomRenderTextureManager
CustomRenderTextureManager::CustomRenderTextureManager()
    : m_All(kMemTexture), m_InitOnce(kMemTexture), m_InitRealtime(kMemTexture), m_UpdateRealtime(kMemTexture),
      m_UpdateOnce(kMemTexture), m_RefreshDependencies(kMemTexture)
{
}

CustomRenderTextureManager::~CustomRenderTextureManager() { ReleaseResources(); }

Material* CustomRenderTextureManager::GetBlitMaterial() const { return m_BlitMaterial.Get(); }

bool CustomRenderTextureManager::IsRegistered(const CustomRenderTexture& texture) const
{
    return Contains(m_All, &texture);
}

// Takes a texture into the lists unless its material has a shader that is not supported; such a
// texture stays unregistered and is never ticked. A texture with no material or no shader is
// accepted, since it can still be initialised or receive a material later.
void CustomRenderTextureManager::Register(CustomRenderTexture& texture)
{
    if (IsRegistered(texture))
        return;
    if (Material* material = texture.GetMaterial())
    {
        ResetZoneArrays(*material);
        const Shader* shader = material->GetShader();
        if (shader != nullptr && !shader->IsSupported())
        {
            const SharedMaterialData* data = material->GetSharedData();
            if (data == nullptr || !data->IsBuilt())
                material->BuildRuntimeProperties();
            return;
        }
    }
    // Dependencies are not gathered here but at the next UpdateAll, when other textures awakened
    // in the meantime can be found too.
    m_RefreshDependencies.push_back(&texture);
    m_All.push_back(&texture);
    ClassifyTexture(texture);
}

void CustomRenderTextureManager::ClassifyTexture(CustomRenderTexture& texture)
{
    // Moves a texture between the lists after its modes changed. Turning realtime cancels a
    // waiting one-off run, which would only repeat the work. A texture in neither realtime nor
    // on-load mode keeps any run already waiting for it.
    const int init = texture.GetInitializationMode();
    const int update = texture.GetUpdateMode();
    if (update == CustomRenderTexture::kModeRealtime)
        RemoveAll(m_UpdateOnce, &texture);
    if (init == CustomRenderTexture::kModeRealtime)
        RemoveAll(m_InitOnce, &texture);
    RemoveAll(m_UpdateRealtime, &texture);
    RemoveAll(m_InitRealtime, &texture);
    if (init == CustomRenderTexture::kModeRealtime)
        AppendUnique(m_InitRealtime, &texture);
    else if (init == CustomRenderTexture::kModeOnLoad)
        AppendUnique(m_InitOnce, &texture);
    if (update == CustomRenderTexture::kModeRealtime)
    {
        AppendUnique(m_UpdateRealtime, &texture);
        // The texture was appended at the end, perhaps behind one that reads it, so the next
        // UpdateAll has to sort the list again.
        m_RealtimeListChanged = true;
    }
    else if (update == CustomRenderTexture::kModeOnLoad)
        AppendUnique(m_UpdateOnce, &texture);
}

void CustomRenderTextureManager::Unregister(CustomRenderTexture& texture)
{
    // Every list is cleared of the texture, the waiting ones too, because a leftover pointer would
    // be used by the next UpdateAll.
    for (dynamic_array<CustomRenderTexture*>* list :
         {&m_All, &m_InitOnce, &m_InitRealtime, &m_UpdateRealtime, &m_UpdateOnce, &m_RefreshDependencies})
        RemoveAll(*list, &texture);
    const InstanceID id = texture.GetInstanceID();
    // These loops walk the texture's own sets and edit only those of other textures. That is valid
    // because AddDependency never links a texture to itself.
    for (InstanceID dependency : texture.GetDependencies())
        if (CustomRenderTexture* other = ResolveCustom(dependency))
            CustomRenderTexture::RemoveID(other->GetDependentsForUpdate(), id);
    for (InstanceID dependent : texture.GetDependents())
    {
        if (CustomRenderTexture* other = ResolveCustom(dependent))
        {
            // Forgetting the recorded hashes lets the reader's next Tick find its material
            // changed, gather its dependencies anew and ask for an update without this texture.
            other->ClearMaterialHashes();
            CustomRenderTexture::RemoveID(other->GetDependenciesForUpdate(), id);
        }
    }
    texture.GetDependenciesForUpdate().clear();
    texture.GetDependentsForUpdate().clear();
}

void CustomRenderTextureManager::EnsureResources()
{
    // Creates only what is missing, so it may run every frame. If the shader mapper, the shader or
    // the device is not there yet, the member stays null and the next call tries again.
    if (m_BlitMaterial.Get() == nullptr)
        if (ScriptMapper* mapper = GetScriptMapper())
            if (Shader* shader = mapper->FindShader("Hidden/BlitCopy"))
                m_BlitMaterial = Material::CreateMaterial(shader, kHiddenNotSaved);
    if (m_DepthState == nullptr)
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            m_DepthState = device->CreateDepthState(GfxDepthState{0, 8});
}

void CustomRenderTextureManager::ReleaseResources()
{
    // The material may have gone with the objects at shut-down.
    if (Material* material = m_BlitMaterial.Get())
        DeleteObjectInternal(material);
    m_BlitMaterial = nullptr;
    // Depth states live as long as their device.
    m_DepthState = nullptr;
}

void CustomRenderTextureManager::UpdateAll(bool force)
{
    TimeManager* time = GetTimeManagerIfExists();
    const int frame = time != nullptr ? time->GetFrameCount() : 0;
    // Several calls in one frame do the work once. Without a time manager the frame counts as 0
    // and the time step as 0.
    if (!force && frame == m_LastFrame)
        return;
    m_LastFrame = frame;
    EnsureResources();

    // Must come before the ticks and the sorting: it records the material hashes, so a newly
    // registered texture does not look changed, and it supplies the links the sort follows.
    for (CustomRenderTexture* texture : m_RefreshDependencies)
        texture->RefreshDependencies();
    m_RefreshDependencies.clear();

    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Appended without a check for repeats, so a texture already waiting for its on-load update
    // and also changed is listed twice and updated twice.
    for (size_t i = 0; i < m_All.size(); ++i)
        if (m_All[i]->Tick(delta))
            m_UpdateOnce.push_back(m_All[i]);

    // Initialisation goes before updates, so that a texture due for both in one frame updates on
    // top of its starting content. One-off textures go before realtime ones.
    InitializeTextures(m_InitOnce);
    InitializeTextures(m_InitRealtime);
    UpdateTextures(m_UpdateOnce, true);
    // Sorting works in place and the realtime list survives the frame, so it is sorted only after
    // it changed. The one-off list is filled afresh and is sorted each time.
    UpdateTextures(m_UpdateRealtime, m_RealtimeListChanged);
    m_UpdateOnce.clear();
    m_InitOnce.clear();
    m_RealtimeListChanged = false;
}

void CustomRenderTextureManager::RebuildResources()
{
    // Runs after the device has recreated its resources. The depth state belonged to the old ones,
    // so it is dropped and made again.
    ReleaseResources();
    EnsureResources();
    for (CustomRenderTexture* texture : m_All)
    {
        if (Material* material = texture->GetMaterial())
            ResetZoneArrays(*material);
        // Texture contents have to be produced again, so every texture that is not realtime is
        // queued once, even one normally updated on demand. Realtime textures are on their lists
        // already.
        if (texture->GetInitializationMode() != CustomRenderTexture::kModeRealtime)
            AppendUnique(m_InitOnce, texture);
        if (texture->GetUpdateMode() != CustomRenderTexture::kModeRealtime)
            m_UpdateOnce.push_back(texture);
    }
}

// [SECTION] Initialisation
void CustomRenderTextureManager::InitializeTextures(const dynamic_array<CustomRenderTexture*>& list)
{
    if (list.empty())
        return;
    // Drawing changes the active target, so the caller's is remembered and set again at the end.
    RenderTexture* previous = RenderTexture::GetActive();
    for (CustomRenderTexture* texture : list)
    {
        const int dimension = texture->GetDimension();
        const int passes = dimension == kTexDim2D ? 1 : dimension == kTexDimCube ? 6 : texture->GetVolumeDepth();
        // With double buffering both buffers receive the starting content, so the first update
        // reads and draws over the same picture.
        RenderTexture* second = texture->GetDoubleBuffered() ? texture->GetDoubleBuffer() : nullptr;
        for (int i = 0; i < passes; ++i)
        {
            if (FaceMasked(*texture, i))
                continue;
            ActivatePassTarget(second != nullptr ? second : texture, dimension, i);
            InitializeOne(*texture, i);
            if (second != nullptr)
            {
                ActivatePassTarget(texture, dimension, i);
                InitializeOne(*texture, i);
            }
        }
    }
    RenderTexture::SetActive(previous, 0, -1, 0);
}

void CustomRenderTextureManager::InitializeOne(CustomRenderTexture& texture, int pass)
{
    PropertyNames& names = Names();
    ShaderPassContext& context = DrawingContext();
    const Vector2f one(1.0f, 1.0f), zero(0.0f, 0.0f);
    Material* init = texture.GetInitMaterial();
    // The sources are tried in turn: the material if it is chosen and present, then the texture
    // through the blit material, and last a clear to the initial colour. A chosen but missing
    // material therefore falls through to the other two.
    if (texture.GetInitSource() == CustomRenderTexture::kInitMaterial && init != nullptr)
    {
        init->SetVector(names.parameters.index, ParametersOf(texture, pass));
        init->SetVector(names.info.index, InfoOf(texture, pass));
        Camera::BlitWithMaterial(context, nullptr, &texture, 0, init, 0, 0, -1, one, zero);
        return;
    }
    if (Texture* source = texture.GetInitTexture())
    {
        // Without the blit material the pass is left as it is; the clear below is only for
        // textures with no initial texture.
        if (Material* blit = m_BlitMaterial.Get())
        {
            blit->SetColor(names.color.index, texture.GetInitColor());
            blit->SetTexture(names.mainTex.index, source);
            Camera::BlitWithMaterial(context, nullptr, &texture, 0, blit, 0, 0, -1, one, zero);
        }
        return;
    }
    ClearRenderTarget(1, texture.GetInitColor(), 1.0f, 0, context);
}

// [SECTION] Updates
void CustomRenderTextureManager::SortByDependencies(dynamic_array<CustomRenderTexture*>& list)
{
    dynamic_array<CustomRenderTexture*> sorted(kMemTempAlloc);
    dynamic_array<CustomRenderTexture*> visiting(kMemTempAlloc);
    sorted.reserve(list.size());
    // Depth first: what a texture reads goes before it. A cycle is cut where it closes.
    auto visit = [&](auto& self, CustomRenderTexture* texture) -> void {
        // Meeting a texture in visiting means the walk has come back to it, so returning here ends
        // a cycle. With A and B reading each other and the list [A, B], A leads to B, B finds A on
        // the path, and the order is B, A.
        if (Contains(sorted, texture) || Contains(visiting, texture))
            return;
        visiting.push_back(texture);
        for (InstanceID id : texture->GetDependencies())
        {
            CustomRenderTexture* dependency = ResolveCustom(id);
            // Dependencies outside the list are skipped, as they are not updated in this run and
            // their present content is what gets read.
            if (dependency != nullptr && Contains(list, dependency))
                self(self, dependency);
        }
        visiting.pop_back();
        sorted.push_back(texture);
    };
    // Textures that read nothing go first, in list order. If A reads B and B reads C, the list [A,
    // B, C] starts with C here, and visiting A then adds B and A.
    for (CustomRenderTexture* texture : list)
        if (texture->GetDependencies().empty() && !Contains(sorted, texture))
            sorted.push_back(texture);
    for (CustomRenderTexture* texture : list)
        visit(visit, texture);
    // A texture listed twice is updated twice.
    dynamic_array<CustomRenderTexture*> result(kMemTempAlloc);
    result.reserve(list.size());
    // The sorted order holds each texture once, so this restores the repeats of the original list:
    // [A, A] sorts to [A] and comes back as [A, A].
    for (CustomRenderTexture* texture : sorted)
        for (CustomRenderTexture* listed : list)
            if (listed == texture)
                result.push_back(texture);
    list.clear();
    for (CustomRenderTexture* texture : result)
        list.push_back(texture);
}

void CustomRenderTextureManager::UpdateTextures(dynamic_array<CustomRenderTexture*>& list, bool sort)
{
    if (list.empty())
        return;
    if (sort)
        SortByDependencies(list);
    RenderTexture* previous = RenderTexture::GetActive();
    for (CustomRenderTexture* texture : list)
    {
        // A realtime texture waits until its period has passed. With a period of 0.5 and steps of
        // 0.2 it updates on the third frame at 0.6, and the time then restarts from 0, dropping
        // the extra 0.1.
        if (texture->GetUpdateMode() == CustomRenderTexture::kModeRealtime &&
            texture->GetUpdatePeriod() > texture->GetAccumulatedTime())
            continue;
        texture->SetAccumulatedTime(0.0f);
        RenderTexture* second = texture->GetDoubleBuffered() ? texture->GetDoubleBuffer() : nullptr;
        // Passes draw into the second buffer while the shader samples the texture itself. The
        // whole copy first gives both the same content, so areas outside the zones carry over.
        if (second != nullptr)
            CopyTextureWhole(second, texture);
        const int dimension = texture->GetDimension();
        // A flat texture takes one pass and a cube six, while a volume takes only the slices its
        // zones reach.
        int first = 0, end = 1;
        if (dimension == kTexDimCube)
            end = 6;
        else if (dimension == kTexDim3D)
            texture->GetSliceRange(first, end);
        for (int i = first; i < end; ++i)
        {
            ActivatePassTarget(second != nullptr ? second : texture, dimension, i);
            if (!FaceMasked(*texture, i))
                UpdateOne(*texture, i);
        }
    }
    RenderTexture::SetActive(previous, 0, -1, 0);
}

void CustomRenderTextureManager::UpdateOne(CustomRenderTexture& texture, int pass)
{
    Material* material = texture.GetMaterial();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // Leaving here makes the update a no-op: a texture without a material keeps its content.
    if (material == nullptr || device == nullptr)
        return;
    PropertyNames& names = Names();
    // Set after the target was activated and covering all of it, since zones are placed relative
    // to the whole texture.
    device->SetViewport(RectInt{0, 0, texture.GetWidth(), texture.GetHeight()});

    RenderTexture* second = texture.GetDoubleBuffered() ? texture.GetDoubleBuffer() : nullptr;
    const int dimension = texture.GetDimension();
    const bool self = texture.GetDoubleBuffered();
    // All three names are written each time, two or all of them with null, so the material does
    // not keep a self texture from an earlier dimension or buffering mode.
    material->SetTexture(names.self2D.index, self && dimension == kTexDim2D ? &texture : nullptr);
    material->SetTexture(names.self3D.index, self && dimension == kTexDim3D ? &texture : nullptr);
    material->SetTexture(names.selfCube.index, self && dimension == kTexDimCube ? &texture : nullptr);
    material->SetVector(names.info.index, InfoOf(texture, pass));
    material->SetVector(names.parameters.index, ParametersOf(texture, pass));
    device->SetDepthState(m_DepthState);

    const dynamic_array<CustomRenderTexture::UpdateBatch>& batches = texture.GetBatches();
    const dynamic_array<Vector4f>& centers = texture.GetZoneCenters();
    const dynamic_array<Vector4f>& sizes = texture.GetZoneSizesAndRotations();
    const dynamic_array<float>& ids = texture.GetZonePrimitiveIDs();
    ShaderPassContext& context = DrawingContext();
    const int subShader = ActiveSubShader(*material);
    int start = 0;
    for (size_t b = 0; b < batches.size(); ++b)
    {
        const CustomRenderTexture::UpdateBatch& batch = batches[b];
        // The first batch needs no copy, as UpdateTextures made one just before the passes. Later
        // swap batches need it to sample what the batches before them drew.
        if (b > 0 && batch.swap && second != nullptr)
            CopyTextureWhole(second, &texture);
        const int shaderPass = batch.passIndex == -1 ? (int)texture.GetShaderPass() : batch.passIndex;
        material->SetVectorArray(names.centers.index, centers.data() + start, batch.quadCount);
        material->SetVectorArray(names.sizesAndRotations.index, sizes.data() + start, batch.quadCount);
        material->SetFloatArray(names.primitiveIDs.index, ids.data() + start, batch.quadCount);
        // Moves on before the pass is applied, so a batch skipped because its pass fails does not
        // shift the ones after it. With batches of 2 and 3 quads, the second reads entries 2 to 4.
        start += batch.quadCount;
        if (material->ApplyPass(shaderPass, context, subShader, 0) < 0)
            continue;
        // Each quad takes six vertices, two triangles, so 3 quads draw 18. There is no vertex
        // buffer: the shader places the corners from the arrays set above.
        device->DrawProcedural(0, batch.quadCount * 6, 1);
    }
}

// [SECTION] Engine start-up and shut-down
namespace
{
    // The hook is a plain function without arguments, so it reaches the manager through the file's
    // pointer.
    void RebuildResourcesHook()
    {
        if (s_CustomTextureManager != nullptr)
            s_CustomTextureManager->RebuildResources();
    }
}

// Has to run before the textures awaken, because they register only with a manager that exists.
// Calling it again neither makes a second manager nor registers the hook twice.
void CreateCustomRenderTextureManager()
{
    if (s_CustomTextureManager == nullptr)
        s_CustomTextureManager = MORVA_NEW(CustomRenderTextureManager, kMemTexture)();
    if (!GetGfxDeviceResourceHooks().afterResourcesRecreated.IsRegistered(&RebuildResourcesHook))
        GetGfxDeviceResourceHooks().afterResourcesRecreated.Register(&RebuildResourcesHook);
}

void DestroyCustomRenderTextureManager()
{
    // The hook goes first, so that a device reset cannot reach a manager being destroyed. The
    // pointer is cleared last, after which textures that are still alive skip unregistering.
    GetGfxDeviceResourceHooks().afterResourcesRecreated.Unregister(&RebuildResourcesHook);
    MORVA_DELETE(s_CustomTextureManager, kMemTexture);
    s_CustomTextureManager = nullptr;
}

CustomRenderTextureManager* GetCustomRenderTextureManager() { return s_CustomTextureManager; }
