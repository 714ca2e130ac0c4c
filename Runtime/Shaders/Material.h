#pragma once
// [SECTION] Material (class 21): a shader and the values its properties take.
// The authored values live in the saved properties (MorvaPropertySheet), the enabled
// keywords in m_ShaderKeywords; from these the material builds a runtime property sheet
// that renderers hand to the device. The runtime part is a reference-counted
// SharedMaterialData: render jobs hold a snapshot while the main thread changes the
// material, because every change first makes the data private (copy-on-write).
//
//   Material* m = Material::CreateMaterial(shader, 0);
//   m->SetFloat(PropertyNameToIndex("_Glossiness"), 0.5f);   // saved entry only if present
//   SharedMaterialData* data = m->AcquireSharedData();        // a job's snapshot
//   ...                                                       // later sets copy, not change
//   data->Release();
//
// Stored form (version 6), after "m_Name": "m_Shader", "m_ShaderKeywords" (aligned),
// "m_LightmapFlags", "m_EnableInstancingVariants", "m_DoubleSidedGI" (aligned),
// "m_CustomRenderQueue", "stringTagMap" (tag overrides as texts), "disabledShaderPasses",
// "m_SavedProperties". Writing an unbuilt material first adds its shader's missing defaults.
//
// Main thread, but SharedMaterialData's count, which jobs change. Sections: shared data,
// the class, built-in materials.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Serialize/MorvaPropertySheet.h"

class Shader;
class Texture;
struct ShaderPassContext;

// [SECTION] Shared data: the runtime state that renderers and jobs read.
struct MaterialTagOverride
{
    int32_t tag;
    int32_t value;
};

class SharedMaterialData : public ThreadSharedObject
{
public:
    enum Flags : uint8_t
    {
        kBuilt = 1,                // the runtime sheet is valid
        kInstancingVariants = 2,
        kRenderStateStale = 4,     // the hashes lag behind the values
        kBuiltOnErrorShader = 8,   // built on the error shader while the shader reference was not found
    };

    SharedMaterialData();
    // A whole copy with a count of 1.
    SharedMaterialData(const SharedMaterialData& source);
    SharedMaterialData& operator=(const SharedMaterialData&) = delete;

    bool IsBuilt() const { return (flags & kBuilt) != 0; }
    bool IsRenderStateStale() const { return (flags & kRenderStateStale) != 0; }
    // The value of an override, or 0.
    int32_t FindTagOverride(int32_t tag) const;
    // The pass type's LightMode tag is among the disabled passes.
    bool IsPassTypeDisabled(int passType) const;

    // Applies pass `pass` of sub-shader `subShader` with this snapshot, without rebuilding;
    // the material's keywords join the context's for the call. The vertex channel mask, or -1.
    static int ApplyPass(const SharedMaterialData& data, ShaderPassContext& state, Shader& shader, int subShader,
                         int pass, int extra);

    Shader* shader;
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    uint32_t programValuesHash;
    uint32_t stateKey;
    uint8_t flags;
    InstanceID owner;
    dynamic_array<int32_t> disabledPasses;
    // Sorted by tag, tags unique.
    dynamic_array<MaterialTagOverride> tagOverrides;
};

// [SECTION] The class
class Material : public NamedObject
{
    MORVA_OBJECT_CLASS(Material, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 21 };
    enum { kDefaultLightmapFlags = 4 };

    Material(MemLabelIdentifier label, CreationMode mode);

    // A new material of the shader, named after it, built. Serves Material(shader).
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    // A copy of source's name, shader, saved values and settings, built.
    static Material* CreateMaterialCopy(Material& source, int hideFlags);
    // renderer.material: the material's own copy for the renderer (made once), or the default
    // material's for a null material. Outside play mode, unless allowInEditMode, an error
    // says it leaks; the copy is made anyway.
    static Material* GetInstanceForRenderer(Material* material, InstanceID renderer, bool allowInEditMode);

    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    int64_t GetRuntimeMemorySize() const override;

    // Shader and settings
    // The shader, or the error shader when m_Shader does not resolve.
    Shader* GetShader() const;
    InstanceID GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    // Resets the custom queue and the "RenderType" override, re-reads the keywords, builds.
    void SetShader(Shader* shader);
    // The custom queue when 0 or more, else the shader's.
    int GetRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    int GetPassCount() const;
    // A value of 0 or less removes the tag.
    void SetOverrideTag(int32_t tag, int32_t value);
    int32_t GetOverrideTag(int32_t tag) const;
    void CopySettingsFrom(Material& source);
    void CopyPropertiesFrom(Material& source);
    // A hook of the procedural materials: their own copy, or null for a plain material.
    virtual Material* CloneProcedural() { return nullptr; }

    // Properties. Setters change a saved entry only when it exists; the runtime sheet always.
    void SetColor(int32_t name, const ColorRGBAf& color);
    void SetColorIndexed(int32_t name, int component, float value);
    void SetFloat(int32_t name, float value);
    void SetVector(int32_t name, const Vector4f& value);
    void SetMatrix(int32_t name, const float* matrix);
    void SetFloatArray(int32_t name, const float* values, int count);
    void SetVectorArray(int32_t name, const Vector4f* values, int count);
    void SetTexture(int32_t name, Texture* texture);
    void SetTextureScaleOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleOffsetComponent(int32_t name, int component, float value);
    ColorRGBAf GetColor(int32_t name);
    float GetFloat(int32_t name);
    bool HasProperty(int32_t name);
    Texture* GetTexture(int32_t name) const;

    // Keywords
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    void SetKeywordSet(const ShaderKeywordSet& set);
    const core::string& GetShaderKeywords() const { return m_ShaderKeywords; }

    // Drawing. The caller releases what Acquire gives.
    SharedMaterialData* AcquireSharedData();
    // Null unless built on its own shader and not stale.
    SharedMaterialData* AcquireSharedDataIfBuilt();
    int ApplyPass(int pass, ShaderPassContext& state, int subShader, int flags);
    int ApplyPassWithState(int subShader, int pass, ShaderPassContext& state, Shader& shader, int flags);

    // The CRC-32 of shader, keywords and saved values.
    uint32_t ComputeCRC() const;
    // m_Shader and every saved texture.
    void CollectDependencies(dynamic_array<InstanceID>& out) const;
    void ClearRuntimeSheet();
    void BuildRuntimeProperties();
    void UpdateStateHashes();
    // Copy-on-write: the shared data becomes this material's alone (made when missing).
    void UnshareData();

    // State the tests and the form read
    MorvaPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const SharedMaterialData* GetSharedData() const { return m_SharedData; }
    InstanceID GetOwnerRenderer() const { return m_OwnerRenderer; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    bool GetEnableInstancingVariants() const { return m_EnableInstancingVariants; }
    void SetEnableInstancingVariants(bool enable) { m_EnableInstancingVariants = enable; }
    bool GetDoubleSidedGI() const { return m_DoubleSidedGI; }
    void SetDoubleSidedGI(bool enable) { m_DoubleSidedGI = enable; }

    // The class hooks: the blank material at start-up, and forgetting the cached ones.
    static void PostInitializeClass();
    static void CleanupClass();

protected:
    ~Material() override;

private:
    friend void ReplaceShaderInMaterials(Shader* shader);

    void EnsureSharedData();
    // Built and with a shader pointer, else builds; a material built on the error shader
    // because its shader could not be found yet (a scene's material awakes before the
    // scene's shaders) builds again once that shader is there.
    void EnsureBuilt();
    void ApplyShaderChange();
    void OnPropertyChanged(int32_t name);
    void OnKeywordsChanged();
    void ParseKeywordsIntoSharedData();

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue;
    InstanceID m_OwnerRenderer;
    MorvaPropertySheet m_SavedProperties;
    core::string m_ShaderKeywords;
    bool m_EnableInstancingVariants;
    bool m_DoubleSidedGI;
    uint32_t m_LightmapFlags;
    SharedMaterialData* m_SharedData;
};

// A new material, reset and woken with mode.
Material* CreateMaterialObject(int mode);

// [SECTION] Built-in materials: made once, forgotten (not destroyed) at shut-down.
// A material on the named shader (the error shader when the name is not found), hide flags
// 61, made when cache names no live object; cache keeps its instance ID.
Material* GetBuiltinMaterialOfShader(InstanceID& cache, const char* shaderName);
// "Standard", else the error shader; hide flags 61.
Material* GetDefaultMaterial();
// "Hidden/Internal-StencilWrite", else the error shader.
Material* GetStencilWriteMaterial();
// Without a shader; made by the start-up hook.
Material* GetBlankMaterial();
void ForgetBuiltinMaterials();

// Every material whose shared data points at shader (null included) switches to the error
// shader; a destroyed shader's materials render with it.
void ReplaceShaderInMaterials(Shader* shader);
