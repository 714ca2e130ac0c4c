#pragma once
// [SECTION] DataFolderBuilder: a player data folder made from live engine objects.
// The main program and the end-to-end tests need a real data folder to start from; this
// builder makes one with the project's serialized-file writer. The program
// morva_build_data is the primary interface (the player's own tests run it as a
// subprocess); the functions below are what it calls, so that the logic is testable in a
// process whose object model is already up.
//
// Sections: what is written, options, building, the command line.
//
// What <bundle>/Data/ holds (every serialized file in format 17 with type trees):
//   "globalgamemanagers"         every global game manager whose class the build makes,
//                                the manager of slot N at local ID N + 1 (PlayerSettings 1
//                                with the splash screen off unless DataFolderOptions::splash
//                                turns it and the engine logo on, InputManager 2 with its default
//                                axes, TagManager 3, GraphicsSettings 7, TimeManager 8,
//                                ManagedManager 6 naming the assemblies (DataFolderOptions),
//                                DelayedCallManager 9, BuildSettings 11 listing
//                                kSceneMainPath and stating the engine's own version,
//                                QualitySettings 12, RuntimeInitializeOnLoadManager 20 ...);
//                                the build list continues with DataFolderOptions::m_Scenes
//   "globalgamemanagers.assets"  a PreloadData at local ID 1 (empty list), then the script
//                                assets of DataFolderOptions::m_Scripts from local ID 2 on,
//                                in their order (the ManagedManager's m_Scripts lists them),
//                                then the built-in shaders "Hidden/BlitCopy",
//                                "Hidden/Internal-GUITexture", "Hidden/Internal-StencilWrite",
//                                "Standard", "UI/Default", "UI/DefaultETC1",
//                                "Hidden/BlitCopyDepth", "Hidden/VR/BlitCopyFromTexArray",
//                                "Hidden/VR/Internal-VRDistortion",
//                                "Hidden/Internal-GUITextureClip",
//                                "Hidden/Internal-GUITextureClipText", the terrain ones,
//                                "Diffuse" and "Hidden/VideoDecode"
//                                (the ScriptMapper, slot 4, lists them by name)
//   "morva default resources"    the built-in "Internal-ErrorShader.shader" (local ID 17),
//                                "Internal-Clear.shader" (68), the font "Arial.ttf": its
//                                material (10100), "Font.shader" (10101), the dynamic font
//                                over DejaVu Sans named "Arial" (10102) and its alpha-8
//                                texture (10103), and the splash's engine logo texture
//                                "MorvaSplash-cube.png" (10403, 128 x 128 RGBA32, a cube of
//                                three shaded faces) with its sprite over the whole
//                                texture (10404, a quad at 100 pixels per unit), the GUI's
//                                default skin "GameSkin/GameSkin.guiskin" (11000, a script
//                                object of MorvaEngine.GUISkin) with its script "GUISkin"
//                                (12001), and the spot lights' default cookie "Soft.psd"
//                                (10001, 32 x 32 RGBA32, white, its alpha a smooth fall
//                                from 1 at the centre to 0 at the inscribed circle);
//                                always loose.
//   "sharedassets0.assets"       a PreloadData at local ID 1 (empty list)
//   "level0"                     a RenderSettings (DataFolderOptions::setRenderSettingsFields),
//                                a LightmapSettings when DataFolderOptions::
//                                setLightmapSettingsFields is set (none otherwise),
//                                the objects of DataFolderOptions::makeLevelObjects, the root
//                                "Main" (child "Arm", grandchild
//                                "Hand", each with a Transform) and the root "Canvas"
//                                (child "Panel"; both with a UI::RectTransform), the native
//                                game objects (DataFolderNativeObject), then the
//                                root game objects the script components name that are not
//                                among these (each with a Transform, in first-use order),
//                                then the script components (DataFolderScriptComponent)
//   "level<N>", "sharedassets<N>.assets"
//                                scene N of m_Scenes (from 1): a RenderSettings, its UI
//                                objects (DataFolderRectObject), the root game objects its
//                                script components name and the components; its asset
//                                file a PreloadData as above
//   "resources.assets"           the quad mesh "quad" (local ID 1: corners at +-0.5, UVs
//                                over the unit square, white), the atlases (each its texture,
//                                its material over "UI/Default" with the texture as "_MainTex",
//                                then its sprites), the text assets, then
//                                the prefabs of DataFolderOptions::m_Resources, in their
//                                order (each root's game object, its transform, then its
//                                other UI objects and its script components), found by
//                                Resources.Load: the ResourceManager of
//                                "globalgamemanagers" lists each root under its path in
//                                lower case; written only when there are resources
//   DataFolderOptions::m_Files   further files at their paths (a scene's "GI" folder),
//                                always loose
//   "Managed/Metadata/global-metadata.dat"
//                                the managed runtime's metadata file for this program's
//                                registry, which is the player's (same registering libraries)
//
// With --archive the serialized files are packed into "data.morva3d" (the player data
// archive: LZ4 chunks of 131072 bytes, one node per file) and their loose copies removed;
// "Managed" stays loose, since the managed runtime reads it before the archive is mounted.
//
// Entries the builder writes are replaced; an entry an option leaves out is removed when a
// previous build left it (a build without --archive removes a "data.morva3d", one with fewer
// scenes the levels and asset files past its own), so a folder never mixes two builds.
// Nothing else in the folder is touched: a further file a later build leaves out stays.

#include <stdint.h>

#include <memory>
#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Tools/ArtBuilder/ArtBuilder.h"

class GameObject;
class Object;
struct ContentNode;  // Tools/DataFolderBuilder/ContentJson.h

// The one scene of the build list.
inline constexpr char kSceneMainPath[] = "Assets/Scenes/Main.morva";
// The build-settings version --old-build-settings writes (older than "5.0.0a1").
inline constexpr char kOldBuildSettingsVersion[] = "4.11.3f2";

// [SECTION] Fields by name: a component's serialized field set from a content file's value
// (Tools/DataFolderBuilder/ContentJson.h), resolved once every object and component of its
// scene or prefab exists. Values:
//   numbers, texts, true/false, null   as they stand (a text into a number field fails)
//   "#RRGGBB" / "#RRGGBBAA"            a colour field
//   "<name>" or a number               an enum field (the names the build knows for it)
//   [ ... ]                            an array or list field, element by element
//   { ... }                            a nested serializable field, its own fields by name
//   "@<path>"                          the game object at path in the same scene or prefab,
//                                      or, for a component field, its one component of the
//                                      field's class
//   "@<path>#<Type>"                   that object's component of the type (native or script)
//   "sprite:<atlas>/<name>"            a sprite of DataFolderOptions::m_Atlases
//   "material:<atlas>"                 an atlas's material (a mesh renderer's)
//   "mesh:quad"                        the quad mesh (a mesh filter's, a UV grid's)
//   "font:<name>"                      a font: "Arial", the built-in one
// Native components take the fields their class lists for the build (Canvas, CanvasGroup,
// Camera, MeshFilter, MeshRenderer). An unknown field, a value of the wrong kind, a path or asset that is not there
// fails the build with "<file>:<line>: <what is wrong>".
struct DataFolderField
{
    core::string name;
    std::shared_ptr<const ContentNode> value;
    core::string file{};
    int32_t line = 0;
};

// [SECTION] Scripts: script assets and the script components of "level0".
// A script asset (ManagedScript) naming a managed class of the builder's registry.
struct DataFolderScript
{
    core::string className;
    core::string nameSpace;  // empty: the global namespace
    core::string assemblyName;
    int32_t executionOrder = 0;
};

// Fills a script component's managed instance before it is written: its serialized fields
// go into "level0" as the instance holds them (written by the engine's own transfer).
typedef void (*DataFolderFieldSetter)(ScriptingObjectPtr instance, void* userData);

// A script component (ManagedBehaviour) of a script asset in "level0". Its game object is a
// path from the scene's roots ("Main/Arm"); a path that names none of the built-in objects
// is a new root game object of that name (components naming the same one share it), active
// unless DataFolderOptions::m_InactiveGameObjects names it. Its type is the script's
// (SerializedFileWriter::SetObjectScript).
//
// Without the managed runtime in the builder's process, components and assets are written
// with their references only: no class is bound, so no managed fields are written. With it
// (started, bridge hooks filled, the scripting manager initialised, as the player has it),
// the build's ManagedManager is woken so that each component gets its instance (its
// constructor runs, no other script method does) and the setter fills it.
// Fields are set after setFields has run.
struct DataFolderScriptComponent
{
    core::string gameObject;
    int script = 0;  // index in DataFolderOptions::m_Scripts
    bool enabled = true;
    DataFolderFieldSetter setFields = nullptr;
    void* userData = nullptr;
    std::vector<DataFolderField> fields{};
    core::string file{};  // where a content file describes it (errors), or empty
    int32_t line = 0;
};

// A UI game object of a further scene: a UI::RectTransform at its anchored position with its
// size, anchors and pivot (the middle unless given). Its path names an earlier entry's path as
// its parent ("PanelA/Ping" under "PanelA"), or it is a new root; siblings keep the order of
// their entries. Stored inactive when active is false. plain: a Transform at (x, y, z) of
// its scale instead (no size, anchors or pivot). Script and native components may name it.
struct DataFolderRectObject
{
    core::string path;
    float x = 0.0f, y = 0.0f;
    float width = 100.0f, height = 100.0f;
    float anchorMinX = 0.5f, anchorMinY = 0.5f, anchorMaxX = 0.5f, anchorMaxY = 0.5f;
    float pivotX = 0.5f, pivotY = 0.5f;
    bool active = true;
    bool plain = false;
    core::string file{};  // where a content file describes it (errors), or empty
    int32_t line = 0;
    float z = 0.0f;  // plain only, as the scale
    float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
};

// A native component of a prefab's or scene's UI object, by class name (a graphic's script
// needs its "CanvasRenderer"), with its Reset values and then its fields; a class the build's
// registry lacks fails the build. A script class's required native components (its
// RequiredComponents attribute) are added before it when its object lacks them.
struct DataFolderNativeComponent
{
    core::string gameObject;
    core::string className;
    std::vector<DataFolderField> fields{};
    core::string file{};
    int32_t line = 0;
};

// A further scene of the build list (its game objects are new roots: the built-in objects
// are level0's). Its UI objects come first, then the script components' new roots.
// Each object's components follow in this order: native ones, then script ones.
struct DataFolderScene
{
    core::string path;  // the build list's entry, "Assets/Scenes/<Name>.morva"
    std::vector<DataFolderRectObject> m_RectObjects;
    std::vector<DataFolderScriptComponent> m_ScriptComponents;
    std::vector<core::string> m_InactiveGameObjects;
    std::vector<DataFolderNativeComponent> m_NativeComponents;
};

// A prefab of "resources.assets": its UI objects as a further scene's (the first is its root,
// every other one lies under it) with the native and then the script components on them;
// Resources.Load finds the root under path, whatever its case.
struct DataFolderResource
{
    core::string path;
    std::vector<DataFolderRectObject> m_RectObjects;
    std::vector<DataFolderScriptComponent> m_ScriptComponents;
    std::vector<DataFolderNativeComponent> m_NativeComponents;
};

// A game object of "level0" made of native components only (after the UI objects, before
// the script components' new roots): under the earlier entry its path names as parent
// ("Holder/Child"), else a new root; its transform at the local position; the components
// by class name after the transform, each with its Reset values, then the setter fills
// them (fields only: nothing is woken in the builder). A class the build lacks fails it.
typedef void (*DataFolderObjectSetter)(GameObject& gameObject, void* userData);
struct DataFolderNativeObject
{
    core::string path;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::vector<core::string> components;
    DataFolderObjectSetter setFields = nullptr;
    void* userData = nullptr;
};

// Fills a global game manager before it is written (every slot the build writes).
typedef void (*DataFolderManagerSetter)(Object& manager, void* userData);

// Makes further objects of "level0" (scene settings managers, the meshes, materials and
// shaders its native objects use): each is written after the RenderSettings, before the
// game objects, in the order appended, and destroyed with the build's other objects (the
// maker destroys nothing itself).
typedef void (*DataFolderLevelObjectsMaker)(std::vector<Object*>& objects, void* userData);

// An atlas drawn at build time (Tools/ArtBuilder): its texture "<name>" (RGBA32, bilinear,
// clamped, or repeated for a grid atlas, no mipmaps), its material "<name>" and one sprite per entry "<name>/<sprite>" (100 pixels per unit,
// full-rectangle mesh, its border and pivot) go into "resources.assets", where the
// ResourceManager lists them under "art/<atlas>" and "art/<atlas>/<sprite>". file names the
// description for errors. resourcePaths (by sprite, in the description's order; empty or
// shorter: none) lists a sprite once more under a path of its own, the name the game's code
// builds at run time ("ui/hall/icon_1").
struct DataFolderAtlas
{
    art_builder::AtlasDescription description;
    core::string file{};
    std::vector<core::string> resourcePaths{};
};

// A text asset of "resources.assets" (a TextAsset of the bytes as they stand), which the
// ResourceManager lists under its path in lower case ("datatables/181.bytes").
struct DataFolderTextAsset
{
    core::string path;
    std::vector<uint8_t> bytes;
};

// A further file of the data folder: its path under "Data/" (folders made as needed) and
// its bytes as they stand. A path leaving the folder ("..", absolute) fails the build.
struct DataFolderFile
{
    core::string path;
    std::vector<uint8_t> bytes;
};

// [SECTION] Options: each leaves something out or spoils it, for launch-failure tests; the
// scripts and scenes add what the end-to-end tests run.
struct DataFolderOptions
{
    bool globalGameManagers = true;  // "globalgamemanagers"
    bool globalAssets = true;        // "globalgamemanagers.assets"
    bool sharedAssets = true;        // "sharedassets0.assets"
    bool level = true;               // "level0"
    bool managed = true;             // the "Managed" folder and its metadata file
    bool inputManager = true;        // the InputManager of "globalgamemanagers"
    bool sceneList = true;           // false: the build settings list no scene
    bool preloadData = true;         // false: both asset files without their PreloadData
    bool oldBuildSettings = false;   // m_Version kOldBuildSettingsVersion
    bool archive = false;            // the serialized files packed into "data.morva3d"
    bool splash = false;             // the start-up splash and its engine logo on
    // The build settings' "enabledVRDevices" (none: no VR device may load).
    std::vector<core::string> vrDevices;
    // The ManagedManager's assemblies, in load order.
    std::vector<core::string> m_AssemblyNames = DefaultAssemblyNames();
    // Script assets and script components (none from the command line).
    std::vector<DataFolderScript> m_Scripts;
    std::vector<DataFolderScriptComponent> m_ScriptComponents;
    // New root game objects of the script components that are stored inactive.
    std::vector<core::string> m_InactiveGameObjects;
    // Native game objects of "level0".
    std::vector<DataFolderNativeObject> m_NativeObjects;
    // Called with every global game manager before it is written.
    DataFolderManagerSetter setManagerFields = nullptr;
    void* managerUserData = nullptr;
    // Called with the RenderSettings of "level0" (reset) before it is written.
    DataFolderManagerSetter setRenderSettingsFields = nullptr;
    void* renderSettingsUserData = nullptr;
    // Called with the LightmapSettings of "level0" (reset) before it is written, right after
    // the RenderSettings; null: "level0" holds no LightmapSettings.
    DataFolderManagerSetter setLightmapSettingsFields = nullptr;
    void* lightmapSettingsUserData = nullptr;
    // Further objects of "level0" (made before its native objects' setters run, which may use
    // them).
    DataFolderLevelObjectsMaker makeLevelObjects = nullptr;
    void* levelObjectsUserData = nullptr;
    // The built-in objects of "level0" ("Main" with its camera, "Canvas"); false leaves them
    // out (a scene of content has its own).
    bool builtinObjects = true;
    // Scene 0's own objects and components, written into "level0" after its native objects;
    // a path given replaces kSceneMainPath as the build list's first entry.
    DataFolderScene m_FirstScene;
    // The scenes after "level0", written whatever the options above leave out.
    std::vector<DataFolderScene> m_Scenes;
    // The prefabs of "resources.assets" (needs "globalgamemanagers", whose ResourceManager
    // lists them).
    std::vector<DataFolderResource> m_Resources;
    // Atlases and text assets of "resources.assets" (which needs "globalgamemanagers" too).
    std::vector<DataFolderAtlas> m_Atlases;
    std::vector<DataFolderTextAsset> m_TextAssets;
    // Further files of the data folder (none from the command line).
    std::vector<DataFolderFile> m_Files;
    // A content folder (ContentSources.h) read into a copy of these options before the build;
    // empty: none. contentFirstScene false keeps level0 these options' own (the content's
    // scene 0 is left out, its other scenes follow m_Scenes).
    core::string contentFolder;
    bool contentFirstScene = true;

    // Every image of this program's managed registry but the class library's
    // ("mscorlib.dll"), in the registry's order.
    static std::vector<core::string> DefaultAssemblyNames();
};

// [SECTION] Building
// Writes bundle + "/Data/" (folders created as needed). The object model must be up
// (registered classes, runtime type indices, message handler, class hooks); every object
// made here is destroyed again before it returns. False on the first failure, with one line
// of text in error (also for a script component naming no script, or scripts without the
// "globalgamemanagers.assets" or "globalgamemanagers" that hold them).
bool BuildDataFolder(const char* bundle, const DataFolderOptions& options, core::string& error);

// [SECTION] The command line
//   morva_build_data [--engine-only | --content=<folder>] [--without=<part>]...
//                    [--old-build-settings] [--archive] [--splash] [--vr-devices=<name>,...]
//                    <bundle folder>
// By default the client's build: the game's content folder (DefaultContentFolder) read in;
// --engine-only writes the engine's own folder without it, --content another folder.
// parts: globalgamemanagers, globalgamemanagers.assets, sharedassets0.assets, level0,
// managed, input-manager, scene, preload-data. False for anything else, with the reason in
// error; bundle receives the folder.
bool ParseDataFolderArguments(int argc, const char* const* argv, DataFolderOptions& options, core::string& bundle,
                              core::string& error);
// The usage text, with its trailing newline.
const char* GetDataFolderUsage();
// The repository's Game/Content, as this build of the builder was configured.
const char* DefaultContentFolder();
