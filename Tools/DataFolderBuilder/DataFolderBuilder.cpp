#include "Tools/DataFolderBuilder/DataFolderBuilder.h"

#include <math.h>
#include <string.h>
#include <set>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/ResourceManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Persistence/PreloadData.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tools/ArtBuilder/ArtBuilder.h"
#include "Tools/DataFolderBuilder/ContentFields.h"
#include "Tools/DataFolderBuilder/ContentSources.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"

namespace
{
const char kGlobalGameManagersFile[] = "globalgamemanagers";
const char kGlobalAssetsFile[] = "globalgamemanagers.assets";
const char kSharedAssetsFile[] = "sharedassets0.assets";
const char kResourcesFile[] = "resources.assets";
const char kLevelFile[] = "level0";
const char kManagedFolder[] = "Managed";
const char kDataArchiveFile[] = "data.morva3d";
const char kDefaultResourcesFile[] = "morva default resources";
const char kDefaultResourcesName[] = "Library/morva default resources";
const char kSplashLogoName[] = "MorvaSplash-cube.png";
const int64_t kSplashLogoTextureLocalID = 10403;
const int64_t kSplashLogoSpriteLocalID = 10404;
const int kSplashLogoSize = 128;
const char kSoftCookieName[] = "Soft.psd";
const int64_t kSoftCookieLocalID = 10001;
const int kSoftCookieSize = 32;

// The managers the player cannot start without: the first loading stage's six, then the
// tag, time and delayed-call managers. The other global slots are written when the build
// makes their class and left out when it is stripped.
const int kRequiredManagerSlots[] = {
    kPlayerSettingsSlot, kInputManagerSlot, kTagManagerSlot, kGraphicsSettingsSlot, kTimeManagerSlot,
    kDelayedCallManagerSlot, kBuildSettingsSlot, kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot,
};

bool IsRequiredSlot(int slot)
{
    for (int required : kRequiredManagerSlots)
    {
        if (required == slot)
            return true;
    }
    return false;
}

// A new object of the class (run-time ID, main thread) with its Reset values.
Object* MakeObject(const TypeRecord* type)
{
    Object* object = Object::CreateInstanceOfType(type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    if (object != nullptr)
        object->Reset();
    return object;
}

template<class T>
T* MakeObject()
{
    return static_cast<T*>(MakeObject(TypeOf<T>()));
}

// Everything one build made; destroyed whatever the outcome. Game objects go with their
// whole hierarchy, so only roots and plain objects are listed.
class MadeObjects
{
public:
    MadeObjects() : m_Objects(kMemTempAlloc) {}
    ~MadeObjects()
    {
        for (size_t i = m_Objects.size(); i-- > 0;)
            DestroyObjectImmediate(Object::IDToPointer(m_Objects[i]), true);
    }
    MadeObjects(const MadeObjects&) = delete;
    MadeObjects& operator=(const MadeObjects&) = delete;

    // Ids, not pointers: destroying a root takes its children with it.
    void Keep(Object* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object->GetInstanceID());
    }

private:
    dynamic_array<InstanceID> m_Objects;
};

// One folder entry: written, or removed when left out so no earlier build's file remains.
class DataFolder
{
public:
    explicit DataFolder(const char* bundle) : m_Path(AppendPathName(core::string(bundle), core::string("Data"))) {}

    const core::string& GetPath() const { return m_Path; }
    core::string PathOf(const char* name) const { return AppendPathName(m_Path, core::string(name)); }

    bool Create(core::string& error) const
    {
        if (CreateDirectoryRecursive(m_Path.c_str()))
            return true;
        error = Format("could not create the data folder '%s'", m_Path.c_str());
        return false;
    }

    // Removes what a previous build may have left under name.
    bool Remove(const char* name, core::string& error) const
    {
        const core::string path = PathOf(name);
        if (!IsFileOrDirectoryCreated(path.c_str()) || DeletePath(path.c_str(), true))
            return true;
        error = Format("could not remove '%s'", path.c_str());
        return false;
    }

    bool Write(SerializedFileWriter& writer, int file, const char* name, core::string& error) const
    {
        const core::string path = PathOf(name);
        if (writer.WriteToDisk(file, path.c_str()))
            return true;
        error = Format("could not write '%s'", path.c_str());
        return false;
    }

private:
    core::string m_Path;
};

// [SECTION] Scripts
// The script assets of "globalgamemanagers.assets" (local ID 2 on) and the ManagedManager
// that lists them, which "globalgamemanagers" holds. With the managed runtime running the
// manager is woken, so that the assets find their classes and components get instances.
// The manager takes slot 5 while the build runs; the slot's earlier manager comes back.
class ScriptBuild
{
public:
    ScriptBuild() : m_Scripts(kMemTempAlloc), m_Previous(GetGameManagerIfExists(kManagedManagerSlot)) {}
    // The assets first (the manager's table still holds their caches), then the manager.
    ~ScriptBuild()
    {
        for (size_t i = m_Scripts.size(); i-- > 0;)
        {
            if (Object* script = Object::IDToPointer(m_Scripts[i]))
                DestroyObjectImmediate(script, true);
        }
        if (Object* manager = Object::IDToPointer(m_Manager))
            DestroyObjectImmediate(manager, true);
        SetGameManager(kManagedManagerSlot, m_Previous);
    }
    ScriptBuild(const ScriptBuild&) = delete;
    ScriptBuild& operator=(const ScriptBuild&) = delete;

    bool Make(const DataFolderOptions& options, core::string& error)
    {
        std::vector<const DataFolderScriptComponent*> components;
        for (const DataFolderScriptComponent& component : options.m_ScriptComponents)
            components.push_back(&component);
        for (const DataFolderScriptComponent& component : options.m_FirstScene.m_ScriptComponents)
            components.push_back(&component);
        for (const DataFolderScene& scene : options.m_Scenes)
        {
            for (const DataFolderScriptComponent& component : scene.m_ScriptComponents)
                components.push_back(&component);
        }
        for (const DataFolderResource& resource : options.m_Resources)
        {
            for (const DataFolderScriptComponent& component : resource.m_ScriptComponents)
                components.push_back(&component);
        }
        for (const DataFolderScriptComponent* component : components)
        {
            if (component->script < 0 || (size_t)component->script >= options.m_Scripts.size())
            {
                error = Format("the script component on '%s' names script %d of %d", component->gameObject.c_str(),
                               component->script, (int)options.m_Scripts.size());
                return false;
            }
        }
        if (!options.m_Scripts.empty() && (!options.globalAssets || !options.globalGameManagers))
        {
            error = Format("scripts need '%s' and '%s'", kGlobalAssetsFile, kGlobalGameManagersFile);
            return false;
        }

        ManagedManager* manager = MakeObject<ManagedManager>();
        if (manager == nullptr)
        {
            error = "could not create the ManagedManager";
            return false;
        }
        m_Manager = manager->GetInstanceID();
        manager->GetAssemblyNames() = options.m_AssemblyNames;
        for (const DataFolderScript& entry : options.m_Scripts)
        {
            ManagedScript* script = MakeObject<ManagedScript>();
            if (script == nullptr)
            {
                error = Format("could not create the script asset of '%s'", entry.className.c_str());
                return false;
            }
            script->SetName(entry.className.c_str());
            script->SetClassName(entry.className);
            script->SetNamespace(entry.nameSpace);
            script->SetAssemblyName(entry.assemblyName);
            script->SetExecutionOrder(entry.executionOrder);
            m_Scripts.push_back(script->GetInstanceID());
            PPtr<ManagedScript> reference;
            reference.SetInstanceID(script->GetInstanceID());
            manager->GetScripts().push_back(reference);
        }
        if (IsScriptingRuntimeReady())
        {
            manager->AwakeAfterLoad(3);
            for (InstanceID id : m_Scripts)
                static_cast<ManagedScript*>(Object::IDToPointer(id))->RebuildScriptCache();
        }
        return true;
    }

    ManagedManager* GetManager() const { return static_cast<ManagedManager*>(Object::IDToPointer(m_Manager)); }
    size_t GetScriptCount() const { return m_Scripts.size(); }
    ManagedScript* GetScript(size_t index) const { return static_cast<ManagedScript*>(Object::IDToPointer(m_Scripts[index])); }
    static int64_t LocalIDOfScript(size_t index) { return (int64_t)index + 2; }

    // The script assets as objects of the file (not written) that another file refers to.
    bool AddScriptsAsReferenceTargets(SerializedFileWriter& writer, int assetsFile) const
    {
        for (size_t i = 0; i < m_Scripts.size(); ++i)
        {
            if (!writer.AddReferenceTarget(assetsFile, m_Scripts[i], LocalIDOfScript(i)))
                return false;
        }
        return true;
    }

private:
    dynamic_array<InstanceID> m_Scripts;
    InstanceID m_Manager = kInstanceIDNone;
    GameManager* m_Previous;
};

// [SECTION] Built-in shaders
// The built-in shaders, made once per build: those with a resource name (error, clear, font)
// go into the default resources at their rows' local IDs, the others into
// "globalgamemanagers.assets" after the scripts, listed by parsed name in the ScriptMapper.
class BuiltinShaderBuild
{
public:
    BuiltinShaderBuild() : m_Shaders(kMemTempAlloc) {}
    ~BuiltinShaderBuild()
    {
        for (InstanceID id : m_Shaders)
            if (Object* shader = Object::IDToPointer(id))
                DestroyObjectImmediate(shader, true);
    }
    BuiltinShaderBuild(const BuiltinShaderBuild&) = delete;
    BuiltinShaderBuild& operator=(const BuiltinShaderBuild&) = delete;

    bool Make(core::string& error)
    {
        for (int kind = 0; kind < shaderkit::kBuiltinShaderCount; ++kind)
        {
            Shader* shader = shaderkit::BuildBuiltinShader(kind, kMemShader);
            if (shader == nullptr)
            {
                error = Format("could not make the built-in shader '%s'", shaderkit::GetBuiltinShaderInfo(kind).parsedName);
                return false;
            }
            m_Shaders.push_back(shader->GetInstanceID());
        }
        return true;
    }

    Shader* Get(int kind) const { return static_cast<Shader*>(Object::IDToPointer(m_Shaders[kind])); }
    static bool InDefaultResources(int kind) { return shaderkit::GetBuiltinShaderInfo(kind).resourceName != nullptr; }
    // The local ID of an asset-file shader after the scripts.
    static int64_t AssetLocalID(int kind, size_t scriptCount)
    {
        return ScriptBuild::LocalIDOfScript(scriptCount) + kind;
    }

private:
    dynamic_array<InstanceID> m_Shaders;
};

// The shader name registry: the asset-file shaders by parsed name.
bool ListBuiltinShaders(ScriptMapper& mapper, SerializedFileWriter& writer, int assetsFile,
                        const BuiltinShaderBuild& shaders, size_t scriptCount)
{
    for (int kind = 0; kind < shaderkit::kBuiltinShaderCount; ++kind)
    {
        if (BuiltinShaderBuild::InDefaultResources(kind))
            continue;
        Shader* shader = shaders.Get(kind);
        if (!writer.AddReferenceTarget(assetsFile, shader->GetInstanceID(), BuiltinShaderBuild::AssetLocalID(kind, scriptCount)))
            return false;
        mapper.GetShaders().Add(PPtr<Shader>(shader), shader->GetParsedName());
    }
    return true;
}

// The splash's engine logo: an isometric cube of three shaded faces on a clear ground.
Texture2D* MakeSplashLogo()
{
    Texture2D* logo = MakeObject<Texture2D>();
    if (logo == nullptr || !logo->InitTexture(kSplashLogoSize, kSplashLogoSize, kTexFormatRGBA32, 0, 1, -1, 0))
        return logo;
    logo->SetName(kSplashLogoName);
    uint8_t* pixels = logo->GetPixelData()->GetData();
    const float centre = kSplashLogoSize * 0.5f;
    const float edge = kSplashLogoSize * 0.45f;
    // The cube's three edges from its centre: up-right, up-left and down.
    const float ax = 0.8660254f, ay = 0.5f, bx = -0.8660254f, by = 0.5f, cx = 0.0f, cy = -1.0f;
    const struct
    {
        float ux, uy, vx, vy;
        uint8_t shade;
    } faces[3] = {{ax, ay, bx, by, 240}, {bx, by, cx, cy, 170}, {cx, cy, ax, ay, 110}};
    for (int y = 0; y < kSplashLogoSize; ++y)
    {
        for (int x = 0; x < kSplashLogoSize; ++x)
        {
            const float px = (x + 0.5f - centre) / edge, py = (y + 0.5f - centre) / edge;
            uint8_t* p = pixels + 4 * (y * kSplashLogoSize + x);
            p[0] = p[1] = p[2] = p[3] = 0;
            for (const auto& f : faces)
            {
                // p = s u + t v with s, t in [0, 1]: inside that face's rhombus.
                const float det = f.ux * f.vy - f.uy * f.vx;
                const float s = (px * f.vy - py * f.vx) / det;
                const float t = (f.ux * py - f.uy * px) / det;
                if (s >= 0.0f && t >= 0.0f && s <= 1.0f && t <= 1.0f)
                {
                    p[0] = p[1] = p[2] = f.shade;
                    p[3] = 255;
                    break;
                }
            }
        }
    }
    return logo;
}

// The spot lights' default cookie: white, its alpha 1 at the centre falling smoothly to 0
// at the inscribed circle and beyond.
Texture2D* MakeSoftCookie()
{
    Texture2D* cookie = MakeObject<Texture2D>();
    if (cookie == nullptr || !cookie->InitTexture(kSoftCookieSize, kSoftCookieSize, kTexFormatRGBA32, 0, 1, -1, 0))
        return cookie;
    cookie->SetName(kSoftCookieName);
    uint8_t* pixels = cookie->GetPixelData()->GetData();
    const float half = kSoftCookieSize * 0.5f;
    for (int y = 0; y < kSoftCookieSize; ++y)
    {
        for (int x = 0; x < kSoftCookieSize; ++x)
        {
            const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
            const float d = sqrtf(dx * dx + dy * dy);
            const float t = d < 1.0f ? 1.0f - d : 0.0f;
            uint8_t* p = pixels + 4 * (y * kSoftCookieSize + x);
            p[0] = p[1] = p[2] = 255;
            p[3] = (uint8_t)(t * t * (3.0f - 2.0f * t) * 255.0f + 0.5f);
        }
    }
    return cookie;
}

// [SECTION] The built-in font
// "Arial.ttf": a dynamic font over the bytes of kBuiltinFontFace, named "Arial", with its
// material (the built-in "Font.shader", "_MainTex" the font's texture) and its alpha-8
// texture, which the glyph cache sizes when the font wakes.
const char kBuiltinFontFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
enum : int64_t { kBuiltinFontMaterialID = 10100, kBuiltinFontID = 10102, kBuiltinFontTextureID = 10103 };

bool AddBuiltinFont(SerializedFileWriter& writer, int file, Shader& shader, MadeObjects& made, InstanceID& fontID, core::string& error)
{
    Texture2D* texture = MakeObject<Texture2D>();
    made.Keep(texture);
    Material* material = Material::CreateMaterial(&shader, 0);
    made.Keep(material);
    TextRendering::Font* font = MakeObject<TextRendering::Font>();
    made.Keep(font);
    if (texture == nullptr || material == nullptr || font == nullptr ||
        !texture->InitTexture(1, 1, kTexFormatAlpha8, Texture2D::kNoFill, 1, 1, 0))
    {
        error = "could not make the built-in font";
        return false;
    }
    texture->SetName("Font Texture");
    texture->GetPixelData()->GetImageData(0)[0] = 0;
    texture->SetWrapMode(1);  // clamped: no glyph samples the opposite edge
    material->SetName("Font Material");
    // A made material saves no property yet: the entry is added before it is set.
    const int32_t mainTex = PropertyNameToIndex("_MainTex");
    material->GetSavedProperties().TexEnvEntry(FastPropertyName(mainTex));
    material->SetTexture(mainTex, texture);

    font->SetName("Arial");
    fontID = font->GetInstanceID();
    font->m_FontSize = 16;
    font->m_DefaultMaterial = PPtr<Material>(material);
    font->m_Texture = PPtr<Texture>(texture);
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = TextRendering::FontImpl::kDynamicConvertCase;
    impl.m_FontNames.assign(1, core::string("Arial"));
    const uint64_t length = GetFileLength(kBuiltinFontFace);
    impl.m_FontData.resize_without_fill((size_t)length, true);
    if (length == 0 || !ReadFromFile(kBuiltinFontFace, impl.m_FontData.data(), 0, length))
    {
        error = Format("could not read the built-in font's face '%s'", kBuiltinFontFace);
        return false;
    }
    if (!writer.AddObject(file, *material, kBuiltinFontMaterialID) || !writer.AddObject(file, *font, kBuiltinFontID) ||
        !writer.AddObject(file, *texture, kBuiltinFontTextureID))
    {
        error = Format("could not add the built-in font to '%s'", kDefaultResourcesFile);
        return false;
    }
    return true;
}

// [SECTION] The default GUI skin
// "GameSkin/GameSkin.guiskin": a script object of MorvaEngine.GUISkin, its script "GUISkin"
// beside it. Without the managed runtime in the build's process it holds its script alone
// (the skin the player makes from it has the class's own fields); with it, the fields as the
// class's constructor made them.
enum : int64_t { kDefaultSkinID = 11000, kDefaultSkinScriptID = 12001 };

bool AddDefaultSkin(SerializedFileWriter& writer, int file, MadeObjects& made, core::string& error)
{
    ManagedScript* script = MakeObject<ManagedScript>();
    made.Keep(script);
    ManagedBehaviour* skin = MakeObject<ManagedBehaviour>();
    made.Keep(skin);
    if (script == nullptr || skin == nullptr)
    {
        error = "could not make the default GUI skin";
        return false;
    }
    script->SetName("GUISkin");
    script->SetClassName(core::string("GUISkin"));
    script->SetNamespace(core::string("MorvaEngine"));
    script->SetAssemblyName(core::string("MorvaEngine.dll"));
    if (IsScriptingRuntimeReady())
        script->RebuildScriptCache();
    skin->SetScript(script->GetInstanceID());
    skin->SetName("GameSkin");
    if (!writer.AddObject(file, *script, kDefaultSkinScriptID) || !writer.AddObject(file, *skin, kDefaultSkinID) ||
        !writer.SetObjectScript(file, kDefaultSkinID, file, kDefaultSkinScriptID))
    {
        error = Format("could not add the default GUI skin to '%s'", kDefaultResourcesFile);
        return false;
    }
    return true;
}

// The objects live in made until the build ends: scenes refer to the font.
bool WriteDefaultResources(const DataFolder& folder, const BuiltinShaderBuild& shaders, MadeObjects& made, InstanceID& fontID,
                           core::string& error)
{
    SerializedFileWriter writer;
    const int file = writer.AddFile(kDefaultResourcesName);
    for (int kind = 0; kind < shaderkit::kBuiltinShaderCount; ++kind)
    {
        if (!BuiltinShaderBuild::InDefaultResources(kind))
            continue;
        const shaderkit::BuiltinShaderInfo& info = shaderkit::GetBuiltinShaderInfo(kind);
        if (!writer.AddObject(file, *shaders.Get(kind), info.localID))
        {
            error = Format("could not add '%s' to '%s'", info.resourceName, kDefaultResourcesFile);
            return false;
        }
    }
    if (!AddBuiltinFont(writer, file, *shaders.Get(shaderkit::kBuiltinFont), made, fontID, error) ||
        !AddDefaultSkin(writer, file, made, error))
        return false;
    Texture2D* cookie = MakeSoftCookie();
    made.Keep(cookie);
    if (cookie == nullptr || cookie->GetPixelData() == nullptr || !writer.AddObject(file, *cookie, kSoftCookieLocalID))
    {
        error = Format("could not add '%s' to '%s'", kSoftCookieName, kDefaultResourcesFile);
        return false;
    }
    Texture2D* logo = MakeSplashLogo();
    made.Keep(logo);
    if (logo == nullptr || logo->GetPixelData() == nullptr || !writer.AddObject(file, *logo, kSplashLogoTextureLocalID))
    {
        error = Format("could not add '%s' to '%s'", kSplashLogoName, kDefaultResourcesFile);
        return false;
    }
    // The sprite over the whole logo, as the splash draws it.
    const float side = (float)kSplashLogoSize;
    Sprite* logoSprite = CreateSprite(logo, Rectf(0, 0, side, side), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                      kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    made.Keep(logoSprite);
    if (logoSprite != nullptr)
        logoSprite->SetName(kSplashLogoName);
    if (logoSprite == nullptr || !writer.AddObject(file, *logoSprite, kSplashLogoSpriteLocalID))
    {
        error = Format("could not add the sprite '%s' to '%s'", kSplashLogoName, kDefaultResourcesFile);
        return false;
    }
    return folder.Write(writer, file, kDefaultResourcesFile, error);
}

// [SECTION] globalgamemanagers
// What the ResourceManager lists of "resources.assets": a key and the object (a prefab's
// root game object, an atlas texture or sprite, a text asset) as written.
struct ResourceRoot
{
    core::string key;
    InstanceID object;
    int64_t localID;
};

bool WriteGlobalGameManagers(const DataFolder& folder, const DataFolderOptions& options, const ScriptBuild& scripts,
                             const BuiltinShaderBuild& shaders, const std::vector<ResourceRoot>& resources, core::string& error)
{
    MadeObjects made;
    SerializedFileWriter writer;
    const int file = writer.AddFile(kGlobalGameManagersFile);
    const int assetsFile = writer.AddFile(kGlobalAssetsFile);
    if (!scripts.AddScriptsAsReferenceTargets(writer, assetsFile))
    {
        error = Format("could not refer to the scripts of '%s'", kGlobalAssetsFile);
        return false;
    }
    TypeRegistry& registry = GetTypeRegistry();
    const TypeRecord* globalManager = TypeOf<GlobalGameManager>();

    for (int slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
    {
        if (slot == kInputManagerSlot && !options.inputManager)
            continue;
        const char* className = GetGameManagerSlotClassName(slot);
        const TypeRecord* type = registry.FindTypeByName(className);
        // A slot whose class is stripped from the build stays empty in the player too.
        if (type == nullptr || type->factory == nullptr || !type->IsDerivedFrom(globalManager))
        {
            if (!IsRequiredSlot(slot))
                continue;
            error = Format("the build has no %s class to write", className);
            return false;
        }
        // The build's scripting manager, which lists the scripts.
        Object* manager = slot == kManagedManagerSlot ? scripts.GetManager() : MakeObject(type);
        if (slot != kManagedManagerSlot)
            made.Keep(manager);
        if (manager == nullptr)
        {
            error = Format("could not create the %s", className);
            return false;
        }

        if (slot == kPlayerSettingsSlot)
        {
            PlayerSettings& settings = *static_cast<PlayerSettings*>(manager);
            settings.m_SplashScreen.m_ShowMorvaSplashScreen = options.splash;
            settings.m_SplashScreen.m_ShowMorvaSplashLogo = options.splash;
        }
        else if (slot == kGraphicsSettingsSlot)
        {
            // The game's cameras render forward on every tier: the settings' reset leaves the
            // vertex-lit path, which draws only vertex-lit passes (no UI, no plain shaders).
            GraphicsSettings& settings = *static_cast<GraphicsSettings*>(manager);
            for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
                settings.GetTierSettingsForEditing(tier).renderingPath = 1;
            // The deferred path and motion vectors draw with the kit's shaders, which the
            // shader registry's slot (written before this one) made reference targets.
            if (options.globalAssets)
            {
                const std::pair<int, int> builtins[] = {
                    {kBuiltinShaderDeferred, shaderkit::kBuiltinDeferredShading},
                    {kBuiltinShaderDeferredReflections, shaderkit::kBuiltinDeferredReflections},
                    {kBuiltinShaderMotionVectors, shaderkit::kBuiltinMotionVectors}};
                for (const auto& builtin : builtins)
                    settings.GetBuiltinShaderSettingsForEditing(builtin.first).m_Shader =
                        PPtr<Shader>(shaders.Get(builtin.second));
            }
        }
        else if (slot == kBuildSettingsSlot)
        {
            BuildSettings& settings = *static_cast<BuildSettings*>(manager);
            settings.scenes.clear();
            if (options.sceneList)
            {
                settings.scenes.push_back(options.m_FirstScene.path.empty() ? core::string(kSceneMainPath) : options.m_FirstScene.path);
                for (const DataFolderScene& scene : options.m_Scenes)
                    settings.scenes.push_back(scene.path);
            }
            settings.m_Version = options.oldBuildSettings ? kOldBuildSettingsVersion : kEngineReleaseString;
            settings.enabledVRDevices = options.vrDevices;
            // The game is built for OpenGL ES 3.
            settings.m_GraphicsAPIs.clear();
            settings.m_GraphicsAPIs.push_back(11);
        }
        else if (slot == kResourceManagerSlot && !resources.empty())
        {
            ResourceManager& resourceManager = *static_cast<ResourceManager*>(manager);
            const int resourcesFile = writer.AddFile(kResourcesFile);
            std::set<InstanceID> referred;  // a sprite under two paths is one target
            for (const ResourceRoot& root : resources)
            {
                if (referred.insert(root.object).second && !writer.AddReferenceTarget(resourcesFile, root.object, root.localID))
                {
                    error = Format("could not refer to the resource '%s' of '%s'", root.key.c_str(), kResourcesFile);
                    return false;
                }
                resourceManager.AddResource(root.key, PPtr<Object>::FromInstanceID(root.object));
            }
        }
        else if (slot == kScriptMapperSlot && options.globalAssets &&
                 !ListBuiltinShaders(*static_cast<ScriptMapper*>(manager), writer, assetsFile, shaders,
                                     scripts.GetScriptCount()))
        {
            error = Format("could not refer to the shaders of '%s'", kGlobalAssetsFile);
            return false;
        }

        if (options.setManagerFields != nullptr)
            options.setManagerFields(*manager, options.managerUserData);
        if (!writer.AddObject(file, *manager, slot + 1))
        {
            error = Format("could not add the %s to '%s'", className, kGlobalGameManagersFile);
            return false;
        }
    }
    return folder.Write(writer, file, kGlobalGameManagersFile, error);
}

// [SECTION] The asset files
// scripts: the script assets written into this file (the global assets), or null.
// shaders: the built-in shaders of the global assets, or null.
bool WriteAssetFile(const DataFolder& folder, const char* name, const DataFolderOptions& options,
                    const ScriptBuild* scripts, const BuiltinShaderBuild* shaders, core::string& error)
{
    MadeObjects made;
    SerializedFileWriter writer;
    const int file = writer.AddFile(name);
    if (options.preloadData)
    {
        PreloadData* preload = MakeObject<PreloadData>();
        made.Keep(preload);
        if (preload == nullptr || !writer.AddObject(file, *preload, 1))
        {
            error = Format("could not add the PreloadData to '%s'", name);
            return false;
        }
    }
    for (size_t i = 0; scripts != nullptr && i < scripts->GetScriptCount(); ++i)
    {
        ManagedScript* script = scripts->GetScript(i);
        if (script == nullptr || !writer.AddObject(file, *script, ScriptBuild::LocalIDOfScript(i)))
        {
            error = Format("could not add script %d to '%s'", (int)i, name);
            return false;
        }
    }
    for (int kind = 0; shaders != nullptr && kind < shaderkit::kBuiltinShaderCount; ++kind)
    {
        if (BuiltinShaderBuild::InDefaultResources(kind))
            continue;
        const size_t scriptCount = scripts != nullptr ? scripts->GetScriptCount() : 0;
        if (!writer.AddObject(file, *shaders->Get(kind), BuiltinShaderBuild::AssetLocalID(kind, scriptCount)))
        {
            error = Format("could not add the shader '%s' to '%s'", shaderkit::GetBuiltinShaderInfo(kind).parsedName, name);
            return false;
        }
    }
    return folder.Write(writer, file, name, error);
}

// [SECTION] level0
// An active game object named name with a transform of the type first, under parent when
// given.
GameObject* MakeGameObject(const char* name, const TypeRecord* transformType, Transform* parent)
{
    GameObject* gameObject = MakeObject<GameObject>();
    if (gameObject == nullptr)
        return nullptr;
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(MakeObject(transformType));
    if (transform == nullptr)
    {
        DestroyObjectImmediate(gameObject, true);
        return nullptr;
    }
    gameObject->InsertTransformFirst(*transform);
    if (parent != nullptr && !transform->SetParent(parent, false))
    {
        DestroyObjectImmediate(gameObject, true);
        return nullptr;
    }
    // Stored active, so the scene comes up active.
    gameObject->Activate();
    return gameObject;
}

struct LevelObject
{
    const char* name;
    int parent;  // index of an earlier entry; -1 for a root
    bool rect;   // a UI::RectTransform rather than a Transform
};

const LevelObject kLevelObjects[] = {
    {"Main", -1, false},
    {"Arm", 0, false},
    {"Hand", 1, false},
    {"Canvas", -1, true},
    {"Panel", 3, true},
};
enum { kLevelObjectCount = sizeof(kLevelObjects) / sizeof(kLevelObjects[0]) };

// The scene file of scene index (0 the first), and its asset file.
core::string LevelFileName(size_t index) { return Format("level%d", (int)index); }
core::string SharedAssetsFileName(size_t index) { return Format("sharedassets%d.assets", (int)index); }

// [SECTION] Content assets
// An asset that content fields may name ("sprite:ui/button", "font:Arial") and where the
// build writes it.
struct BuiltAsset
{
    core::string name;
    InstanceID id;
    core::string file;
    int64_t localID;
};

class BuiltAssets
{
public:
    void Add(const core::string& name, InstanceID id, const char* file, int64_t localID)
    {
        m_Assets.push_back(BuiltAsset{name, id, core::string(file), localID});
    }
    void FillScope(ContentScope& scope) const
    {
        for (const BuiltAsset& asset : m_Assets)
            scope.AddAsset(asset.name, asset.id);
    }
    // Every asset of another file is a reference target of the writer.
    bool AddTargets(SerializedFileWriter& writer, const char* ownFile) const
    {
        std::vector<std::pair<core::string, int>> files;
        for (const BuiltAsset& asset : m_Assets)
        {
            if (asset.file == ownFile)
                continue;
            int target = -1;
            for (const auto& known : files)
                target = known.first == asset.file ? known.second : target;
            if (target < 0)
            {
                target = writer.AddFile(asset.file.c_str());
                files.emplace_back(asset.file, target);
            }
            if (!writer.AddReferenceTarget(target, asset.id, asset.localID))
                return false;
        }
        return true;
    }

private:
    std::vector<BuiltAsset> m_Assets;
};

// What one level holds besides its RenderSettings: the built-in objects (level0 only) and
// the script components with their new roots.
struct LevelContent
{
    bool builtins;
    const std::vector<DataFolderScriptComponent>* components;
    const std::vector<core::string>* inactive;
    const std::vector<DataFolderRectObject>* rects = nullptr;
    const std::vector<DataFolderNativeObject>* natives = nullptr;
    DataFolderLevelObjectsMaker makeObjects = nullptr;
    void* makeObjectsUserData = nullptr;
    DataFolderManagerSetter setRenderSettings = nullptr;  // level0 only
    void* renderSettingsUserData = nullptr;
    DataFolderManagerSetter setLightmapSettings = nullptr;  // level0 only; null: none written
    void* lightmapSettingsUserData = nullptr;
    const std::vector<DataFolderNativeComponent>* nativeComponents = nullptr;
};

// A game object the level made before its script components, by its path.
struct PathedObject
{
    core::string path;
    GameObject* gameObject;
};

// The built-in object at path ("Main/Arm"), or null (always null without built-in objects).
GameObject* FindLevelObject(GameObject* const* gameObjects, int count, const core::string& path)
{
    for (int i = 0; i < count; ++i)
    {
        core::string entryPath(kLevelObjects[i].name);
        for (int parent = kLevelObjects[i].parent; parent >= 0; parent = kLevelObjects[parent].parent)
            entryPath = core::string(kLevelObjects[parent].name) + "/" + entryPath;
        if (entryPath == path)
            return gameObjects[i];
    }
    return nullptr;
}

// "<file>:<line>: " for what a content file describes, else nothing.
core::string Where(const core::string& file, int32_t line)
{
    return file.empty() ? core::string() : Format("%s:%d: ", file.c_str(), (int)line);
}

GameObject* FindPathed(const std::vector<PathedObject>& pathed, const core::string& path)
{
    for (const PathedObject& object : pathed)
    {
        if (object.path == path)
            return object.gameObject;
    }
    return nullptr;
}

// The UI objects of a scene or prefab, each after its parent; pathed receives them.
bool AddRectObjects(SerializedFileWriter& writer, int file, const char* fileName, int64_t& localID, MadeObjects& made,
                    const std::vector<DataFolderRectObject>& rects, std::vector<PathedObject>& pathed, core::string& error)
{
    for (const DataFolderRectObject& rect : rects)
    {
        const size_t slash = rect.path.rfind('/');
        GameObject* parent = slash != core::string::npos ? FindPathed(pathed, rect.path.substr(0, slash)) : nullptr;
        if (slash != core::string::npos && parent == nullptr)
        {
            error = Where(rect.file, rect.line) + Format("the UI object '%s' of '%s' has no parent before it", rect.path.c_str(), fileName);
            return false;
        }
        if (FindPathed(pathed, rect.path) != nullptr)
        {
            error = Where(rect.file, rect.line) + Format("'%s' names two objects of '%s'", rect.path.c_str(), fileName);
            return false;
        }
        const core::string name = slash != core::string::npos ? rect.path.substr(slash + 1) : rect.path;
        const TypeRecord* transformType = rect.plain ? TypeOf<Transform>() : TypeOf<UI::RectTransform>();
        GameObject* gameObject = MakeGameObject(name.c_str(), transformType, parent != nullptr ? parent->QueryTransform() : nullptr);
        if (gameObject == nullptr)
        {
            error = Format("could not create the game object '%s'", rect.path.c_str());
            return false;
        }
        if (parent == nullptr)
            made.Keep(gameObject);
        if (!rect.active)
            gameObject->SetActive(false);
        if (rect.plain)
        {
            gameObject->QueryTransform()->SetLocalPosition(Vector3f(rect.x, rect.y, rect.z));
            gameObject->QueryTransform()->SetLocalScale(Vector3f(rect.scaleX, rect.scaleY, rect.scaleZ));
        }
        else
        {
            UI::RectTransform* transform = static_cast<UI::RectTransform*>(gameObject->QueryTransform());
            transform->SetAnchorMin(Vector2f(rect.anchorMinX, rect.anchorMinY));
            transform->SetAnchorMax(Vector2f(rect.anchorMaxX, rect.anchorMaxY));
            transform->SetPivot(Vector2f(rect.pivotX, rect.pivotY));
            transform->SetAnchoredPosition(Vector2f(rect.x, rect.y));
            transform->SetSizeDelta(Vector2f(rect.width, rect.height));
        }
        if (!writer.AddObject(file, *gameObject, localID++) || !writer.AddObject(file, *gameObject->QueryTransform(), localID++))
        {
            error = Format("could not add the game object '%s' to '%s'", rect.path.c_str(), fileName);
            return false;
        }
        pathed.push_back(PathedObject{rect.path, gameObject});
    }
    return true;
}

// The native game objects of a level, each after its parent; pathed receives them.
bool AddNativeObjects(SerializedFileWriter& writer, int file, const char* fileName, int64_t& localID, MadeObjects& made,
                      const std::vector<DataFolderNativeObject>& natives, std::vector<PathedObject>& pathed, core::string& error)
{
    for (const DataFolderNativeObject& native : natives)
    {
        const size_t slash = native.path.rfind('/');
        GameObject* parent = slash != core::string::npos ? FindPathed(pathed, native.path.substr(0, slash)) : nullptr;
        if (slash != core::string::npos && parent == nullptr)
        {
            error = Format("the game object '%s' of '%s' has no parent before it", native.path.c_str(), fileName);
            return false;
        }
        const core::string name = slash != core::string::npos ? native.path.substr(slash + 1) : native.path;
        GameObject* gameObject = MakeGameObject(name.c_str(), TypeOf<Transform>(), parent != nullptr ? parent->QueryTransform() : nullptr);
        if (gameObject == nullptr)
        {
            error = Format("could not create the game object '%s'", native.path.c_str());
            return false;
        }
        if (parent == nullptr)
            made.Keep(gameObject);
        gameObject->QueryTransform()->SetLocalPosition(Vector3f(native.x, native.y, native.z));
        std::vector<Object*> components;
        for (const core::string& className : native.components)
        {
            const TypeRecord* type = GetTypeRegistry().FindTypeByName(className.c_str());
            Object* component = type != nullptr && type->IsDerivedFrom(TypeOf<Morva::Component>()) ? MakeObject(type) : nullptr;
            if (component == nullptr)
            {
                error = Format("the build has no %s component for '%s'", className.c_str(), native.path.c_str());
                return false;
            }
            gameObject->AppendComponentNoAwake(*static_cast<Morva::Component*>(component));
            components.push_back(component);
        }
        if (native.setFields != nullptr)
            native.setFields(*gameObject, native.userData);
        bool added = writer.AddObject(file, *gameObject, localID++) && writer.AddObject(file, *gameObject->QueryTransform(), localID++);
        for (Object* component : components)
            added = added && writer.AddObject(file, *component, localID++);
        if (!added)
        {
            error = Format("could not add the game object '%s' to '%s'", native.path.c_str(), fileName);
            return false;
        }
        pathed.push_back(PathedObject{native.path, gameObject});
    }
    return true;
}

// A native component of class type on gameObject, added to the writer.
Morva::Component* AddNativeComponent(SerializedFileWriter& writer, int file, int64_t& localID, GameObject& gameObject, const TypeRecord* type)
{
    Object* component = type != nullptr && type->factory != nullptr && type->IsDerivedFrom(TypeOf<Morva::Component>()) ? MakeObject(type) : nullptr;
    if (component == nullptr)
        return nullptr;
    gameObject.AppendComponentNoAwake(*static_cast<Morva::Component*>(component));
    if (!writer.AddObject(file, *component, localID++))
        return nullptr;
    return static_cast<Morva::Component*>(component);
}

// The native components of a scene's or prefab's UI objects, their fields set; owner names
// the scene's file or the prefab for errors.
bool AddNativeComponents(SerializedFileWriter& writer, int file, const core::string& owner, int64_t& localID,
                         const std::vector<DataFolderNativeComponent>& natives, const std::vector<PathedObject>& pathed,
                         const ContentScope& scope, core::string& error)
{
    // The objects made so far, for the fields that name one (a canvas's camera).
    ContentScope withObjects = scope;
    for (const PathedObject& object : pathed)
        withObjects.AddObject(object.path, object.gameObject);
    for (const DataFolderNativeComponent& native : natives)
    {
        GameObject* host = FindPathed(pathed, native.gameObject);
        const TypeRecord* type = GetTypeRegistry().FindTypeByName(native.className.c_str());
        Morva::Component* component = host != nullptr ? AddNativeComponent(writer, file, localID, *host, type) : nullptr;
        if (component == nullptr)
        {
            error = Where(native.file, native.line) +
                    (host == nullptr ? Format("the %s on '%s' is on no UI object of %s", native.className.c_str(), native.gameObject.c_str(), owner.c_str())
                                     : Format("the build has no component class %s for '%s'", native.className.c_str(), native.gameObject.c_str()));
            return false;
        }
        if (!ApplyNativeFields(*component, native.fields, withObjects, error))
            return false;
    }
    return true;
}

// The native components a script class requires (its RequiredComponents attribute) that its
// object lacks, added before the script.
bool AddRequiredComponents(SerializedFileWriter& writer, int file, int64_t& localID, GameObject& host, const ManagedScript& script,
                           const DataFolderScriptComponent& entry, core::string& error)
{
    ScriptingClassPtr klass = script.GetScriptClass();
    if (klass == nullptr)
        return true;
    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    HookGetRequiredComponents(klass, required);
    for (ScriptingClassPtr requiredClass : required)
    {
        const TypeRecord* type = NativeTypeForManagedClass(requiredClass);
        if (type == nullptr || host.QueryComponentByType(type) != nullptr)
            continue;
        if (type == TypeOf<UI::RectTransform>() || type->IsDerivedFrom(TypeOf<Transform>()))
        {
            // Objects that options build in code keep the transform they were given, as before
            // content files; a content object names its rect.
            if (entry.file.empty())
                continue;
            error = Where(entry.file, entry.line) + Format("%s needs a rect transform on '%s'", ScriptingClassGetName(klass), entry.gameObject.c_str());
            return false;
        }
        if (AddNativeComponent(writer, file, localID, host, type) == nullptr)
        {
            error = Where(entry.file, entry.line) + Format("could not add the %s that %s needs", type->className, ScriptingClassGetName(klass));
            return false;
        }
    }
    return true;
}

// The script components of the level, after its other objects. assetsFile is the writer's
// entry for the scripts' file, -1 until the first components of the writer add it (a writer
// holds each script as a reference target once, however many prefabs it writes). Their
// fields are set once all of them exist, so references may point at any of them.
bool AddScriptComponents(SerializedFileWriter& writer, int file, const char* fileName, int64_t& localID, MadeObjects& made,
                         GameObject* const* gameObjects, int gameObjectCount, std::vector<PathedObject>& pathed,
                         const LevelContent& content, const ScriptBuild& scripts, const BuiltAssets& assets, int& assetsFile,
                         core::string& error)
{
    const std::vector<DataFolderScriptComponent>& components = *content.components;
    if (components.empty())
        return true;
    if (assetsFile < 0)
    {
        assetsFile = writer.AddFile(kGlobalAssetsFile);
        if (!scripts.AddScriptsAsReferenceTargets(writer, assetsFile))
        {
            error = Format("could not refer to the scripts of '%s'", kGlobalAssetsFile);
            return false;
        }
    }
    // New roots first, so that every game object precedes its components.
    std::vector<GameObject*> hosts;
    for (const DataFolderScriptComponent& component : components)
    {
        GameObject* host = FindLevelObject(gameObjects, gameObjectCount, component.gameObject);
        if (host == nullptr)
            host = FindPathed(pathed, component.gameObject);
        if (host == nullptr)
        {
            host = MakeGameObject(component.gameObject.c_str(), TypeOf<Transform>(), nullptr);
            made.Keep(host);
            if (host == nullptr || !writer.AddObject(file, *host, localID++) ||
                !writer.AddObject(file, *host->QueryTransform(), localID++))
            {
                error = Format("could not add the game object '%s' to '%s'", component.gameObject.c_str(), fileName);
                return false;
            }
            for (const core::string& inactive : *content.inactive)
            {
                if (inactive == component.gameObject)
                    host->SetActive(false);
            }
            pathed.push_back(PathedObject{component.gameObject, host});
        }
        hosts.push_back(host);
    }
    std::vector<ManagedBehaviour*> behaviours;
    for (size_t i = 0; i < components.size(); ++i)
    {
        const DataFolderScriptComponent& entry = components[i];
        if (!AddRequiredComponents(writer, file, localID, *hosts[i], *scripts.GetScript((size_t)entry.script), entry, error))
            return false;
        // Attached without waking: the build calls no script method but the constructor.
        ManagedBehaviour* behaviour = MakeObject<ManagedBehaviour>();
        if (behaviour == nullptr)
        {
            error = Format("could not create the script component on '%s'", entry.gameObject.c_str());
            return false;
        }
        hosts[i]->AppendComponentNoAwake(*behaviour);
        behaviour->SetScript(scripts.GetScript((size_t)entry.script)->GetInstanceID());
        if (!entry.enabled)
            behaviour->SetEnabled(false);
        if (entry.setFields != nullptr && behaviour->GetInstance() != nullptr)
            entry.setFields(behaviour->GetInstance(), entry.userData);
        const int64_t behaviourID = localID++;
        if (!writer.AddObject(file, *behaviour, behaviourID) ||
            !writer.SetObjectScript(file, behaviourID, assetsFile, ScriptBuild::LocalIDOfScript((size_t)entry.script)))
        {
            error = Format("could not add the script component on '%s' to '%s'", entry.gameObject.c_str(), fileName);
            return false;
        }
        behaviours.push_back(behaviour);
    }
    ContentScope scope;
    for (const PathedObject& object : pathed)
        scope.AddObject(object.path, object.gameObject);
    assets.FillScope(scope);
    for (size_t i = 0; i < components.size(); ++i)
    {
        if (!components[i].fields.empty() && !ApplyScriptFields(*behaviours[i], components[i].fields, scope, error))
            return false;
    }
    return true;
}

bool WriteLevel(const DataFolder& folder, const char* fileName, const LevelContent& content, const ScriptBuild& scripts,
                const BuiltAssets& assets, core::string& error)
{
    MadeObjects made;
    SerializedFileWriter writer;
    const int file = writer.AddFile(fileName);
    if (!assets.AddTargets(writer, fileName))
    {
        error = Format("could not refer to the build's assets from '%s'", fileName);
        return false;
    }
    int64_t localID = 1;

    RenderSettings* renderSettings = MakeObject<RenderSettings>();
    made.Keep(renderSettings);
    if (renderSettings != nullptr && content.setRenderSettings != nullptr)
        content.setRenderSettings(*renderSettings, content.renderSettingsUserData);
    if (renderSettings == nullptr || !writer.AddObject(file, *renderSettings, localID++))
    {
        error = Format("could not add the RenderSettings to '%s'", fileName);
        return false;
    }
    if (content.setLightmapSettings != nullptr)
    {
        LightmapSettings* lightmapSettings = MakeObject<LightmapSettings>();
        made.Keep(lightmapSettings);
        if (lightmapSettings != nullptr)
            content.setLightmapSettings(*lightmapSettings, content.lightmapSettingsUserData);
        if (lightmapSettings == nullptr || !writer.AddObject(file, *lightmapSettings, localID++))
        {
            error = Format("could not add the LightmapSettings to '%s'", fileName);
            return false;
        }
    }
    if (content.makeObjects != nullptr)
    {
        std::vector<Object*> objects;
        content.makeObjects(objects, content.makeObjectsUserData);
        for (Object* object : objects)
            made.Keep(object);
        for (Object* object : objects)
        {
            if (object == nullptr || !writer.AddObject(file, *object, localID++))
            {
                error = Format("could not add a further object to '%s'", fileName);
                return false;
            }
        }
    }

    GameObject* gameObjects[kLevelObjectCount] = {};
    const int builtinCount = content.builtins ? kLevelObjectCount : 0;
    for (int i = 0; i < builtinCount; ++i)
    {
        const LevelObject& entry = kLevelObjects[i];
        Transform* parent = entry.parent >= 0 ? gameObjects[entry.parent]->QueryTransform() : nullptr;
        const TypeRecord* transformType = entry.rect ? TypeOf<UI::RectTransform>() : TypeOf<Transform>();
        GameObject* gameObject = MakeGameObject(entry.name, transformType, parent);
        if (gameObject == nullptr)
        {
            error = Format("could not create the game object '%s'", entry.name);
            return false;
        }
        if (parent == nullptr)
            made.Keep(gameObject);
        gameObjects[i] = gameObject;
        if (!writer.AddObject(file, *gameObject, localID++) ||
            !writer.AddObject(file, *gameObject->QueryTransform(), localID++))
        {
            error = Format("could not add the game object '%s' to '%s'", entry.name, fileName);
            return false;
        }
        // The root's camera clears to its background every frame: the player's frames run
        // the camera path from the first level on.
        if (i == 0)
        {
            Camera* camera = MakeObject<Camera>();
            if (camera == nullptr)
            {
                error = Format("could not create the camera of '%s'", entry.name);
                return false;
            }
            camera->Reset();
            camera->SetClearFlags(2);
            gameObject->AppendComponentNoAwake(*camera);
            if (!writer.AddObject(file, *camera, localID++))
            {
                error = Format("could not add the camera of '%s' to '%s'", entry.name, fileName);
                return false;
            }
        }
    }
    static const std::vector<DataFolderRectObject> kNoRects;
    std::vector<PathedObject> pathed;
    static const std::vector<DataFolderNativeObject> kNoNatives;
    static const std::vector<DataFolderNativeComponent> kNoNativeComponents;
    ContentScope nativeScope;
    assets.FillScope(nativeScope);
    int assetsFile = -1;
    if (!AddRectObjects(writer, file, fileName, localID, made, content.rects != nullptr ? *content.rects : kNoRects, pathed, error) ||
        !AddNativeObjects(writer, file, fileName, localID, made, content.natives != nullptr ? *content.natives : kNoNatives, pathed,
                          error) ||
        !AddNativeComponents(writer, file, Format("'%s'", fileName), localID, content.nativeComponents != nullptr ? *content.nativeComponents : kNoNativeComponents,
                             pathed, nativeScope, error) ||
        !AddScriptComponents(writer, file, fileName, localID, made, gameObjects, builtinCount, pathed, content, scripts, assets,
                             assetsFile, error))
        return false;
    return folder.Write(writer, file, fileName, error);
}

// The further scenes, and the removal of a previous build's scenes past them.
bool WriteFurtherScenes(const DataFolder& folder, const DataFolderOptions& options, const ScriptBuild& scripts, const BuiltAssets& assets,
                        core::string& error)
{
    size_t index = 1;
    for (const DataFolderScene& scene : options.m_Scenes)
    {
        LevelContent content{false, &scene.m_ScriptComponents, &scene.m_InactiveGameObjects, &scene.m_RectObjects};
        content.nativeComponents = &scene.m_NativeComponents;
        DataFolderOptions assetOptions;
        assetOptions.preloadData = options.preloadData;
        if (!WriteAssetFile(folder, SharedAssetsFileName(index).c_str(), assetOptions, nullptr, nullptr, error) ||
            !WriteLevel(folder, LevelFileName(index).c_str(), content, scripts, assets, error))
            return false;
        ++index;
    }
    for (;; ++index)
    {
        const core::string level = LevelFileName(index), sharedAssets = SharedAssetsFileName(index);
        if (!IsFileOrDirectoryCreated(folder.PathOf(level.c_str()).c_str()) &&
            !IsFileOrDirectoryCreated(folder.PathOf(sharedAssets.c_str()).c_str()))
            return true;
        if (!folder.Remove(level.c_str(), error) || !folder.Remove(sharedAssets.c_str(), error))
            return false;
    }
}

// [SECTION] resources.assets
core::string LowerCase(core::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    }
    return text;
}

// One atlas: its texture, its material and its sprites after the objects written so far;
// assets and roots receive them.
const char kMeshAssetPrefix[] = "mesh:";
const char kMaterialAssetPrefix[] = "material:";
const char kQuadMeshName[] = "quad";
// Texture x vertex colour, blended: a card mesh's tint is its vertices' colour.
constexpr int kAtlasMeshShader = shaderkit::kBuiltinUIDefault;

bool AddAtlas(SerializedFileWriter& writer, int file, int64_t& localID, MadeObjects& made, const DataFolderAtlas& entry, Shader& meshShader,
              BuiltAssets& assets, std::vector<ResourceRoot>& roots, core::string& error)
{
    art_builder::Atlas atlas;
    std::string drawError;
    if (!art_builder::BuildAtlas(entry.description, atlas, drawError))
    {
        error = Format("%s: %s", entry.file.c_str(), drawError.c_str());
        return false;
    }
    const core::string atlasName(entry.description.name.c_str());
    Texture2D* texture = MakeObject<Texture2D>();
    made.Keep(texture);
    if (texture == nullptr || !texture->InitTexture(atlas.width, atlas.height, kTexFormatRGBA32, Texture2D::kNoFill, 1, 1, 0))
    {
        error = Format("%s: could not make the atlas texture", entry.file.c_str());
        return false;
    }
    texture->SetName(atlasName.c_str());
    memcpy(texture->GetPixelData()->GetData(), atlas.rgba.data(), atlas.rgba.size());
    texture->SetFilterMode(1);  // bilinear
    // Clamped: no sprite samples the opposite edge. A grid's cells are addressed by a UV grid
    // whose rows run below v = 0 from the texture's top, which only a repeating texture shows.
    texture->SetWrapMode(entry.description.gridColumns > 0 ? 0 : 1);
    const int64_t textureID = localID++;
    if (!writer.AddObject(file, *texture, textureID))
    {
        error = Format("could not add the atlas '%s' to '%s'", atlasName.c_str(), kResourcesFile);
        return false;
    }
    Material* material = Material::CreateMaterial(&meshShader, 0);
    made.Keep(material);
    const int64_t materialID = localID++;
    if (material == nullptr)
    {
        error = Format("%s: could not make the atlas's material", entry.file.c_str());
        return false;
    }
    material->SetName(atlasName.c_str());
    // A made material saves no property yet: the entry is added before it is set.
    const int32_t mainTex = PropertyNameToIndex("_MainTex");
    material->GetSavedProperties().TexEnvEntry(FastPropertyName(mainTex));
    material->SetTexture(mainTex, texture);
    if (!writer.AddObject(file, *material, materialID))
    {
        error = Format("could not add the material of the atlas '%s' to '%s'", atlasName.c_str(), kResourcesFile);
        return false;
    }
    assets.Add(core::string(kMaterialAssetPrefix) + atlasName, material->GetInstanceID(), kResourcesFile, materialID);
    const core::string folder = core::string("art/") + atlasName;
    roots.push_back(ResourceRoot{LowerCase(folder), texture->GetInstanceID(), textureID});
    for (size_t index = 0; index < atlas.sprites.size(); ++index)
    {
        const art_builder::PackedSprite& packed = atlas.sprites[index];
        Sprite* sprite = CreateSprite(texture, Rectf((float)packed.x, (float)packed.y, (float)packed.width, (float)packed.height),
                                      Vector2f(packed.pivotX, packed.pivotY), 100.0f, 0, kSpriteMeshTypeFullRect,
                                      Vector4f(packed.border[0], packed.border[1], packed.border[2], packed.border[3]));
        made.Keep(sprite);
        const int64_t spriteID = localID++;
        if (sprite == nullptr || !writer.AddObject(file, *sprite, spriteID))
        {
            error = Format("%s: could not make the sprite '%s'", entry.file.c_str(), packed.name.c_str());
            return false;
        }
        sprite->SetName(packed.name.c_str());
        const core::string name = atlasName + "/" + packed.name.c_str();
        assets.Add(core::string("sprite:") + name, sprite->GetInstanceID(), kResourcesFile, spriteID);
        roots.push_back(ResourceRoot{LowerCase(core::string("art/") + name), sprite->GetInstanceID(), spriteID});
        if (index < entry.resourcePaths.size() && !entry.resourcePaths[index].empty())
            roots.push_back(ResourceRoot{LowerCase(entry.resourcePaths[index]), sprite->GetInstanceID(), spriteID});
    }
    return true;
}

// The unit quad every card and tile mesh starts from: corners at +-0.5 in x and y (z 0),
// UVs over the unit square (v = 1 at the top), white vertices, two triangles facing -z (the
// camera's side). The card quad is the same stretched to 2 x 3.1: the landlord table scales
// its card objects by row (6 x 5.4 in the hand) and needs a card-shaped mesh under them.
const char kCardMeshName[] = "card";
constexpr float kCardMeshWidth = 2.0f, kCardMeshHeight = 3.1f;

Mesh* MakeQuadMesh(const char* name = kQuadMeshName, float width = 1.0f, float height = 1.0f)
{
    Mesh* mesh = NewMesh();
    if (mesh == nullptr)
        return nullptr;
    const float x = width / 2, y = height / 2;
    const Vector3f corners[] = {Vector3f(-x, -y, 0), Vector3f(x, -y, 0), Vector3f(-x, y, 0), Vector3f(x, y, 0)};
    const float uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
    const ColorRGBA32 white[] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                 ColorRGBA32(255, 255, 255, 255)};
    const int32_t triangles[] = {0, 2, 1, 2, 3, 1};
    constexpr uint32_t kCorners = 4, kUVDimension = 2, kIndices = 6;
    mesh->SetName(name);
    mesh->SetVertices(corners, kCorners);
    mesh->SetUv(0, uvs, kUVDimension, kCorners);
    mesh->SetColors32(white, kCorners);
    mesh->SetTriangles(triangles, kIndices, 0, true);
    return mesh;
}

// The atlases, text assets and prefabs, written while their objects live in made; roots
// receives what the ResourceManager lists, assets what content fields may name.
bool WriteResources(const DataFolder& folder, const DataFolderOptions& options, const ScriptBuild& scripts, const BuiltinShaderBuild& shaders,
                    MadeObjects& made, std::vector<ResourceRoot>& roots, BuiltAssets& assets, core::string& error)
{
    if (options.m_Resources.empty() && options.m_Atlases.empty() && options.m_TextAssets.empty())
        return folder.Remove(kResourcesFile, error);
    if (!options.globalGameManagers)
    {
        error = Format("resources need '%s'", kGlobalGameManagersFile);
        return false;
    }
    SerializedFileWriter writer;
    const int file = writer.AddFile(kResourcesFile);
    if (!assets.AddTargets(writer, kResourcesFile))
    {
        error = Format("could not refer to the build's assets from '%s'", kResourcesFile);
        return false;
    }
    if (!writer.AddReferenceTarget(writer.AddFile(kGlobalAssetsFile), shaders.Get(kAtlasMeshShader)->GetInstanceID(),
                                   BuiltinShaderBuild::AssetLocalID(kAtlasMeshShader, scripts.GetScriptCount())))
    {
        error = Format("could not refer to the atlases' shader from '%s'", kResourcesFile);
        return false;
    }
    int64_t localID = 1;
    Mesh* quad = MakeQuadMesh();
    made.Keep(quad);
    const int64_t quadID = localID++;
    if (quad == nullptr || !writer.AddObject(file, *quad, quadID))
    {
        error = Format("could not add the quad mesh to '%s'", kResourcesFile);
        return false;
    }
    assets.Add(core::string(kMeshAssetPrefix) + kQuadMeshName, quad->GetInstanceID(), kResourcesFile, quadID);
    for (const DataFolderAtlas& atlas : options.m_Atlases)
    {
        if (!AddAtlas(writer, file, localID, made, atlas, *shaders.Get(kAtlasMeshShader), assets, roots, error))
            return false;
    }
    Mesh* card = MakeQuadMesh(kCardMeshName, kCardMeshWidth, kCardMeshHeight);
    made.Keep(card);
    const int64_t cardID = localID++;
    if (card == nullptr || !writer.AddObject(file, *card, cardID))
    {
        error = Format("could not add the card mesh to '%s'", kResourcesFile);
        return false;
    }
    assets.Add(core::string(kMeshAssetPrefix) + kCardMeshName, card->GetInstanceID(), kResourcesFile, cardID);
    for (const DataFolderTextAsset& entry : options.m_TextAssets)
    {
        TextAsset* asset = MakeObject<TextAsset>();
        made.Keep(asset);
        const size_t slash = entry.path.rfind('/');
        const core::string name = slash == core::string::npos ? entry.path : entry.path.substr(slash + 1);
        const int64_t assetID = localID++;
        if (asset == nullptr || !asset->SetScript(core::string((const char*)entry.bytes.data(), entry.bytes.size())) ||
            !writer.AddObject(file, *asset, assetID))
        {
            error = Format("could not add the text asset '%s' to '%s'", entry.path.c_str(), kResourcesFile);
            return false;
        }
        asset->SetName(name.c_str());
        roots.push_back(ResourceRoot{LowerCase(entry.path), asset->GetInstanceID(), assetID});
    }
    int assetsFile = -1;
    static const std::vector<core::string> kNone;
    for (const DataFolderResource& resource : options.m_Resources)
    {
        const std::vector<DataFolderRectObject>& rects = resource.m_RectObjects;
        if (resource.path.empty() || rects.empty() || rects[0].path.find('/') != core::string::npos)
        {
            error = Format("the resource '%s' has no root UI object", resource.path.c_str());
            return false;
        }
        const core::string& rootPath = rects[0].path;
        for (const DataFolderRectObject& rect : rects)
        {
            if (&rect != &rects[0] && rect.path.substr(0, rootPath.size() + 1) != rootPath + "/")
            {
                error = Where(rect.file, rect.line) +
                        Format("the UI object '%s' of the resource '%s' is not under its root", rect.path.c_str(), resource.path.c_str());
                return false;
            }
        }
        std::vector<PathedObject> pathed;
        const int64_t rootID = localID;
        ContentScope nativeScope;
        assets.FillScope(nativeScope);
        if (!AddRectObjects(writer, file, kResourcesFile, localID, made, rects, pathed, error) ||
            !AddNativeComponents(writer, file, Format("the resource '%s'", resource.path.c_str()), localID, resource.m_NativeComponents, pathed,
                                 nativeScope, error))
            return false;
        for (const DataFolderScriptComponent& component : resource.m_ScriptComponents)
        {
            if (FindPathed(pathed, component.gameObject) == nullptr)
            {
                error = Where(component.file, component.line) + Format("the script component on '%s' is on no UI object of the resource '%s'",
                                                                       component.gameObject.c_str(), resource.path.c_str());
                return false;
            }
        }
        const LevelContent content{false, &resource.m_ScriptComponents, &kNone};
        if (!AddScriptComponents(writer, file, kResourcesFile, localID, made, nullptr, 0, pathed, content, scripts, assets, assetsFile, error))
            return false;
        roots.push_back(ResourceRoot{LowerCase(resource.path), pathed[0].gameObject->GetInstanceID(), rootID});
    }
    return folder.Write(writer, file, kResourcesFile, error);
}

// [SECTION] Managed
bool WriteManaged(const DataFolder& folder, core::string& error)
{
    const core::string managed = folder.PathOf(kManagedFolder);
    const core::string path = AppendPathName(managed, core::string(kQuoraxMetadataFileName));
    if (!CreateDirectoryRecursive(managed.c_str()) || !QuoraxWriteMetadataFile(path.c_str()))
    {
        error = Format("could not write the managed metadata file '%s'", path.c_str());
        return false;
    }
    return true;
}

// [SECTION] Further files
// A path inside the folder: relative, no empty, "." or ".." component.
bool IsInsideDataFolder(const core::string& path)
{
    if (path.empty() || path[0] == '/')
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == core::string::npos)
            end = path.size();
        const core::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool WriteFurtherFiles(const DataFolder& folder, const std::vector<DataFolderFile>& files, core::string& error)
{
    for (const DataFolderFile& entry : files)
    {
        if (!IsInsideDataFolder(entry.path))
        {
            error = Format("the further file '%s' lies outside the data folder", entry.path.c_str());
            return false;
        }
        const core::string path = folder.PathOf(entry.path.c_str());
        const core::string parent = DeleteLastPathNameComponent(path);
        if (!CreateDirectoryRecursive(parent.c_str()) ||
            !WriteBytesToFile(entry.bytes.data(), entry.bytes.size(), path.c_str()))
        {
            error = Format("could not write '%s'", path.c_str());
            return false;
        }
    }
    return true;
}

// [SECTION] The player data archive
// The serialized files the build wrote, packed in this order and then removed.
bool PackDataArchive(const DataFolder& folder, const DataFolderOptions& options, core::string& error)
{
    struct PackedFile
    {
        core::string name;
        bool written;
    };
    std::vector<PackedFile> files = {
        {kGlobalGameManagersFile, options.globalGameManagers},
        {kGlobalAssetsFile, options.globalAssets},
        {kSharedAssetsFile, options.sharedAssets},
        {kLevelFile, options.level},
        {kResourcesFile, !options.m_Resources.empty() || !options.m_Atlases.empty() || !options.m_TextAssets.empty()},
    };
    for (size_t i = 1; i <= options.m_Scenes.size(); ++i)
    {
        files.push_back({SharedAssetsFileName(i), true});
        files.push_back({LevelFileName(i), true});
    }
    const core::string path = folder.PathOf(kDataArchiveFile);
    ArchiveStorageWriter writer;
    if (!writer.Open(path.c_str(), true) || !writer.BeginBlock(false, kCompressionLz4, 1, 131072))
    {
        error = Format("could not start the archive '%s'", path.c_str());
        return false;
    }
    uint64_t offset = 0;
    for (const auto& file : files)
    {
        if (!file.written)
            continue;
        core::string bytes;
        if (!ReadStringFromFile(bytes, folder.PathOf(file.name.c_str()).c_str()) || !writer.AddData(bytes.c_str(), bytes.size()) ||
            !writer.AddNode(file.name.c_str(), kArchiveNodeSerializedFile, offset, bytes.size()))
        {
            error = Format("could not pack '%s' into '%s'", file.name.c_str(), path.c_str());
            return false;
        }
        offset += bytes.size();
    }
    if (!writer.Finish(nullptr))
    {
        error = Format("could not write the archive '%s'", path.c_str());
        return false;
    }
    for (const auto& file : files)
    {
        if (file.written && !folder.Remove(file.name.c_str(), error))
            return false;
    }
    return true;
}

// [SECTION] The command line
struct PartOption
{
    const char* name;
    bool DataFolderOptions::*flag;
};

const PartOption kPartOptions[] = {
    {"globalgamemanagers", &DataFolderOptions::globalGameManagers},
    {"globalgamemanagers.assets", &DataFolderOptions::globalAssets},
    {"sharedassets0.assets", &DataFolderOptions::sharedAssets},
    {"level0", &DataFolderOptions::level},
    {"managed", &DataFolderOptions::managed},
    {"input-manager", &DataFolderOptions::inputManager},
    {"scene", &DataFolderOptions::sceneList},
    {"preload-data", &DataFolderOptions::preloadData},
};

const char kWithoutPrefix[] = "--without=";
const char kContentPrefix[] = "--content=";

// The options with their content folder read in (a copy only when there is one).
const DataFolderOptions* WithContent(const DataFolderOptions& options, DataFolderOptions& read, core::string& error)
{
    if (options.contentFolder.empty())
        return &options;
    read = options;
    read.contentFolder.clear();
    return ReadContentFolder(options.contentFolder.c_str(), options.contentFirstScene, read, error) ? &read : nullptr;
}

// The JSON kinds of managed-field serialization, for content fields, while a build runs.
class ContentFieldTransfers
{
public:
    ContentFieldTransfers() : m_Started(IsScriptingRuntimeReady() && StartContentFieldTransfers()) {}
    ~ContentFieldTransfers()
    {
        if (m_Started)
            StopContentFieldTransfers();
    }
    ContentFieldTransfers(const ContentFieldTransfers&) = delete;
    ContentFieldTransfers& operator=(const ContentFieldTransfers&) = delete;

private:
    bool m_Started;
};

bool BuildFolder(const char* bundle, const DataFolderOptions& options, core::string& error)
{
    const DataFolder folder(bundle);
    if (!folder.Create(error))
        return false;
    // Before the scripts wake: their classes' command lists are built then.
    ContentFieldTransfers transfers;
    ScriptBuild scripts;
    if (!scripts.Make(options, error))
        return false;
    BuiltinShaderBuild shaders;
    if (!shaders.Make(error))
        return false;

    // Read through its path remap, never from the archive: it stays loose. Its objects and
    // the resources' live until the scenes that name them are written.
    MadeObjects defaultResources;
    InstanceID builtinFont = kInstanceIDNone;
    if (!WriteDefaultResources(folder, shaders, defaultResources, builtinFont, error))
        return false;
    BuiltAssets assets;
    assets.Add("font:Arial", builtinFont, kDefaultResourcesName, kBuiltinFontID);
    MadeObjects resourceObjects;
    std::vector<ResourceRoot> resources;
    if (!WriteResources(folder, options, scripts, shaders, resourceObjects, resources, assets, error))
        return false;
    if (options.globalGameManagers ? !WriteGlobalGameManagers(folder, options, scripts, shaders, resources, error)
                                   : !folder.Remove(kGlobalGameManagersFile, error))
        return false;
    if (options.globalAssets ? !WriteAssetFile(folder, kGlobalAssetsFile, options, &scripts, &shaders, error)
                             : !folder.Remove(kGlobalAssetsFile, error))
        return false;
    if (options.sharedAssets ? !WriteAssetFile(folder, kSharedAssetsFile, options, nullptr, nullptr, error)
                             : !folder.Remove(kSharedAssetsFile, error))
        return false;
    const DataFolderScene& first = options.m_FirstScene;
    std::vector<DataFolderScriptComponent> firstComponents = options.m_ScriptComponents;
    firstComponents.insert(firstComponents.end(), first.m_ScriptComponents.begin(), first.m_ScriptComponents.end());
    std::vector<core::string> firstInactive = options.m_InactiveGameObjects;
    firstInactive.insert(firstInactive.end(), first.m_InactiveGameObjects.begin(), first.m_InactiveGameObjects.end());
    LevelContent firstLevel{options.builtinObjects, &firstComponents, &firstInactive, &first.m_RectObjects,
                            &options.m_NativeObjects, options.makeLevelObjects, options.levelObjectsUserData,
                            options.setRenderSettingsFields, options.renderSettingsUserData,
                            options.setLightmapSettingsFields, options.lightmapSettingsUserData};
    firstLevel.nativeComponents = &first.m_NativeComponents;
    if (options.level ? !WriteLevel(folder, kLevelFile, firstLevel, scripts, assets, error) : !folder.Remove(kLevelFile, error))
        return false;
    if (!WriteFurtherScenes(folder, options, scripts, assets, error))
        return false;
    if (options.managed ? !WriteManaged(folder, error) : !folder.Remove(kManagedFolder, error))
        return false;
    if (!WriteFurtherFiles(folder, options.m_Files, error))
        return false;
    if (options.archive ? !PackDataArchive(folder, options, error) : !folder.Remove(kDataArchiveFile, error))
        return false;
    return true;
}
}  // namespace

bool BuildDataFolder(const char* bundle, const DataFolderOptions& options, core::string& error)
{
    error.clear();
    if (bundle == nullptr || bundle[0] == '\0')
    {
        error = "no bundle folder given";
        return false;
    }
    DataFolderOptions read;
    const DataFolderOptions* built = WithContent(options, read, error);
    return built != nullptr && BuildFolder(bundle, *built, error);
}

bool ParseDataFolderArguments(int argc, const char* const* argv, DataFolderOptions& options, core::string& bundle,
                              core::string& error)
{
    options = DataFolderOptions();
    options.contentFolder = DefaultContentFolder();
    bundle.clear();
    error.clear();
    bool haveBundle = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (strncmp(argument, kWithoutPrefix, sizeof(kWithoutPrefix) - 1) == 0)
        {
            const char* part = argument + sizeof(kWithoutPrefix) - 1;
            bool known = false;
            for (const PartOption& option : kPartOptions)
            {
                if (strcmp(part, option.name) == 0)
                {
                    options.*option.flag = false;
                    known = true;
                }
            }
            if (!known)
            {
                error = Format("unknown part '%s'", part);
                return false;
            }
        }
        else if (strcmp(argument, "--engine-only") == 0)
            options.contentFolder.clear();
        else if (strncmp(argument, kContentPrefix, sizeof(kContentPrefix) - 1) == 0 && argument[sizeof(kContentPrefix) - 1] != '\0')
            options.contentFolder = argument + sizeof(kContentPrefix) - 1;
        else if (strcmp(argument, "--old-build-settings") == 0)
            options.oldBuildSettings = true;
        else if (strcmp(argument, "--archive") == 0)
            options.archive = true;
        else if (strcmp(argument, "--splash") == 0)
            options.splash = true;
        else if (strncmp(argument, "--vr-devices=", 13) == 0)
        {
            options.vrDevices.clear();
            for (const char* name = argument + 13; *name != '\0';)
            {
                const char* comma = strchr(name, ',');
                const size_t length = comma != nullptr ? (size_t)(comma - name) : strlen(name);
                if (length > 0)
                    options.vrDevices.push_back(core::string(name, length));
                name += comma != nullptr ? length + 1 : length;
            }
        }
        else if (argument[0] == '-')
        {
            error = Format("unknown option '%s'", argument);
            return false;
        }
        else if (haveBundle)
        {
            error = "more than one bundle folder given";
            return false;
        }
        else
        {
            bundle = argument;
            haveBundle = true;
        }
    }
    if (!haveBundle || bundle.empty())
    {
        error = "no bundle folder given";
        return false;
    }
    return true;
}

const char* GetDataFolderUsage()
{
    return "usage: morva_build_data [--engine-only | --content=<folder>] [--without=<part>]...\n"
           "                        [--old-build-settings] [--archive] [--splash] [--vr-devices=<name>,...]\n"
           "                        <bundle folder>\n"
           "  writes <bundle folder>/Data/ for the player: the client's build from the game's content\n"
           "  --engine-only         the engine's own folder, without the game's content\n"
           "  --content=<folder>    the content of another folder\n"
           "  --without=<part>      leave out one part: globalgamemanagers, globalgamemanagers.assets,\n"
           "                        sharedassets0.assets, level0, managed, input-manager, scene\n"
           "                        (an empty scene list), preload-data (in both asset files)\n"
           "  --old-build-settings  build settings of an engine older than 5.0.0a1\n"
           "  --archive             the serialized files packed into data.morva3d\n"
           "  --splash              the start-up splash on, with the engine logo\n"
           "  --vr-devices=<names>  the VR devices the build enables, in order (\"cardboard,None\")\n";
}

const char* DefaultContentFolder() { return MORVA_CONTENT_DIR; }

// [SECTION] Options
std::vector<core::string> DataFolderOptions::DefaultAssemblyNames()
{
    std::vector<core::string> names;
    for (int32_t i = 0; i < QuoraxImageCount(); ++i)
    {
        const char* name = QuoraxImageGetName(QuoraxImageAt(i));
        if (strcmp(name, "mscorlib.dll") != 0)
            names.push_back(core::string(name));
    }
    return names;
}
