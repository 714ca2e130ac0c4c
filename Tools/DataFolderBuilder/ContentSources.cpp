/*
 * Turns a folder of content files, JSON for art, scenes and prefabs and tab-separated text for
 * tables, into entries of a DataFolderOptions. ReadContentFolder has a Reader fill a copy of the
 * caller's options and hands the copy back on success, so a failed read leaves the caller's
 * options as they were. The Reader goes through art, scenes, prefabs and tables in that order and
 * stops at the first fault, whose text it keeps in m_Error. Scenes wait in a map by build index
 * until the folder is read, because their indexes must run from 0 without a gap. Script types are
 * pooled in one list that the components of scenes and prefabs refer to by index.
 */
#include "Tools/DataFolderBuilder/ContentSources.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Game/Common/baseFun/DataTableFormat.h"
#include "Platform/Host/HostFonts.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Tools/DataFolderBuilder/ContentJson.h"
#include "Tools/DataFolderBuilder/DataFolderBuilder.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace
{
    namespace fs = std::filesystem;
    using art_builder::Rgba;

    // The four source folders sit directly under the content folder. One that does not exist
    // counts as empty, so a content folder may hold, say, tables alone.
    constexpr const char* kScenesFolder = "Scenes";
    constexpr const char* kPrefabsFolder = "Prefabs";
    constexpr const char* kArtFolder = "Art";
    constexpr const char* kTablesFolder = "Tables";
    // The folder in a built table's path, as opposed to kTablesFolder, where its source text lies.
    constexpr const char* kContentTableFolder = "datatables";
    // Prefix and suffix go around the scene file's stem: "Scenes/Start.json" becomes
    // "Assets/Scenes/Start.morva". Subfolders below "Scenes" do not show in the result.
    constexpr const char* kScenePathPrefix = "Assets/Scenes/";
    constexpr const char* kScenePathSuffix = ".morva";
    // Namespaces a short script name is looked up in, in this order (a name found in two of
    // them must be given in full).
    constexpr const char* kScriptNamespaces[] = { "", "MorvaEngine.UI", "MorvaEngine.EventSystems", "MorvaEngine" };

    // A resource path a sprite may be listed under: relative, its parts neither empty nor "."
    // or "..".
    bool IsResourcePath(const std::string& path)
    {
        if (path.empty() || path[0] == '/')
            return false;
        // Walks the parts between slashes. "UI/Icons/Ok" passes after three rounds; "UI//Ok" and
        // "UI/" both fail on an empty part, the latter because substr at the very end of the text
        // gives an empty string rather than an error.
        size_t start = 0;
        for (;;)
        {
            const size_t slash = path.find('/', start);
            const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (part.empty() || part == "." || part == "..")
                return false;
            if (slash == std::string::npos)
                return true;
            start = slash + 1;
        }
    }

    // One content file's name (relative to the folder, for messages) and its parsed tree.
    struct ContentFile
    {
        std::string name;
        ContentNode root;
    };

    // Holds the state of one pass over a content folder. It is used once: the scene maps and the
    // options it appends to are not reset between calls of Read.
    class Reader
    {
    public:
        // The options are kept by reference and filled in place, so they must outlive the Reader
        // and may be left half filled when Read fails.
        Reader(const fs::path& folder, DataFolderOptions& options, bool firstScene)
            : m_Folder(folder), m_Options(options), m_FirstScene(firstScene)
        {
        }

        bool Read(std::string& error);

    private:
        // Returns false so that a check can end with "return Fail(...)". It overwrites an earlier
        // message, which some callers use on purpose: a failed inner check is reported again by
        // the outer one in broader words.
        bool Fail(const std::string& file, int32_t line, const std::string& message)
        {
            m_Error = ContentError(file, line, message);
            return false;
        }

        // [SECTION] Files
        bool ListFiles(const char* subfolder, const char* extension, std::vector<fs::path>& out);
        // On success the root is known to be an object, so callers go straight on to CheckKeys and
        // Find.
        bool LoadJson(const fs::path& path, ContentFile& file);
        // Written with forward slashes on every platform, so messages and stored file names do not
        // depend on where the build runs.
        std::string Relative(const fs::path& path) const { return fs::relative(path, m_Folder).generic_string(); }

        // [SECTION] Values
        bool Number(const ContentFile& file, const ContentNode& node, const char* what, float& out);
        // Takes a pointer, unlike its neighbours, so that the result of Find can be passed in
        // directly for an optional key.
        bool Pair(const ContentFile& file, const ContentNode* node, const char* what, float& a, float& b);
        bool Numbers(const ContentFile& file, const ContentNode& node, const char* what, size_t count, float* out);
        bool Color(const ContentFile& file, const ContentNode& node, Rgba& out);
        bool CheckKeys(const ContentFile& file, const ContentNode& node, std::initializer_list<const char*> keys, const char* what);

        // [SECTION] Scenes and prefabs
        using KnownObjects = std::vector<std::pair<std::string, bool>>;  // path, has a rect transform
        // With known given, the objects read are added to the caller's list and its entries count
        // as possible parents; without it a list private to the call is used.
        bool ReadObjects(const ContentFile& file, const ContentNode& objects, DataFolderScene& scene, bool prefab, KnownObjects* known = nullptr);
        bool AddObjects(const ContentFile& file, const ContentNode& objects, const std::string& root, DataFolderScene& scene, KnownObjects& known);
        bool ReadComponent(const ContentFile& file, const ContentNode& component, const std::string& path, DataFolderScene& scene);
        bool FindScript(const ContentFile& file, const ContentNode& type, int& index);
        bool ReadScene(const fs::path& path);
        bool ReadPrefab(const fs::path& path);

        // [SECTION] Art
        bool ReadPaint(const ContentFile& file, const ContentNode& node, art_builder::Paint& paint);
        bool ReadLayer(const ContentFile& file, const ContentNode& node, art_builder::Layer& layer);
        bool ReadAtlas(const fs::path& path);

        // [SECTION] Tables
        bool ReadTable(const fs::path& path);

        fs::path m_Folder;
        // The working copy made by ReadContentFolder, not the caller's own options.
        DataFolderOptions& m_Options;
        bool m_FirstScene;
        std::string m_Error;
        // Ordered by build index, which lets Read find gaps by counting along and append the
        // scenes in index order, whatever their file names.
        std::map<int32_t, DataFolderScene> m_ScenesByIndex;
        // The file that claimed each build index, to refuse a second claim and to name the file
        // when an index is out of sequence.
        std::map<int32_t, std::string> m_SceneFiles;

    public:
        const std::string& Error() const { return m_Error; }
    };

    // [SECTION] Files
    bool Reader::ListFiles(const char* subfolder, const char* extension, std::vector<fs::path>& out)
    {
        out.clear();
        const fs::path root = m_Folder / subfolder;
        std::error_code code;
        // A missing folder is no fault: the list stays empty and the caller's loop does nothing.
        if (!fs::exists(root, code))
            return true;
        // The error-code overloads keep a folder that does not read from throwing. A failed step
        // sets the code, which ends the loop, and the check after it turns the code into a
        // message.
        for (fs::recursive_directory_iterator it(root, code), end; !code && it != end; it.increment(code))
        {
            if (!it->is_regular_file())
                continue;
            // A stray file is a fault rather than skipped, so a misnamed content file (a
            // "Start.jsn" among the scenes) cannot drop out of the build unnoticed.
            if (it->path().extension() != extension)
                return Fail(Relative(it->path()), 1, std::string("a content file of ") + subfolder + " ends in " + extension);
            out.push_back(it->path());
        }
        if (code)
            return Fail(Relative(root), 1, "the folder does not read: " + code.message());
        // Directory iteration has no defined order. Sorting fixes the order in which atlases,
        // resources and scripts are appended, and with it the script indexes, so the same folder
        // gives the same result on each run.
        std::sort(out.begin(), out.end());
        return true;
    }

    bool Reader::LoadJson(const fs::path& path, ContentFile& file)
    {
        file.name = Relative(path);
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Fail(file.name, 1, "does not open");
        std::stringstream text;
        text << in.rdbuf();
        if (!ParseContentJson(text.str(), file.name, file.root, m_Error))
            return false;
        if (!file.root.IsObject())
            return Fail(file.name, file.root.line, "a content file is one object");
        return true;
    }

    // [SECTION] Values
    bool Reader::Number(const ContentFile& file, const ContentNode& node, const char* what, float& out)
    {
        if (!node.IsNumber())
            return Fail(file.name, node.line, std::string(what) + " is a number, not " + node.KindName());
        // Narrowed to float: a whole number beyond 2^24 may lose its last digits. Fields that must
        // be exact integers read node.number themselves instead.
        out = (float)node.number;
        return true;
    }

    bool Reader::Numbers(const ContentFile& file, const ContentNode& node, const char* what, size_t count, float* out)
    {
        // The count must match exactly; a longer array is refused too, not cut off. On a later
        // failure the first entries of out may already be written, so callers drop the result.
        if (!node.IsArray() || node.items.size() != count)
            return Fail(file.name, node.line, std::string(what) + " is an array of " + std::to_string(count) + " numbers");
        for (size_t i = 0; i < count; ++i)
        {
            if (!Number(file, node.items[i], what, out[i]))
                return false;
        }
        return true;
    }

    bool Reader::Pair(const ContentFile& file, const ContentNode* node, const char* what, float& a, float& b)
    {
        // An absent key is fine and leaves a and b at the defaults their struct gave them. A key
        // that is present must be right.
        if (node == nullptr)
            return true;
        // Read into a local first, so a pair whose second entry is bad does not change a or b.
        float values[2];
        if (!Numbers(file, *node, what, 2, values))
            return false;
        a = values[0], b = values[1];
        return true;
    }

    bool Reader::Color(const ContentFile& file, const ContentNode& node, Rgba& out)
    {
        const std::string& text = node.text;
        // The cast to unsigned char is needed because isxdigit is undefined for negative values,
        // which a char of a UTF-8 text can have. Testing each digit up front also means strtol
        // below cannot meet a sign, a space or an "0x".
        const bool shaped = node.IsString() && (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                            std::all_of(text.begin() + 1, text.end(), [](char c) { return isxdigit((unsigned char)c) != 0; });
        if (!shaped)
            return Fail(file.name, node.line, "a colour is \"#RRGGBB\" or \"#RRGGBBAA\"");
        // Two hex digits scaled to 0..1. "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0,
        // with alpha 1 because the text has 7 characters; "#FF800080" takes its alpha from
        // position 7, again about 0.502.
        auto channel = [&](size_t at) { return (float)strtol(text.substr(at, 2).c_str(), nullptr, 16) / 255.0f; };
        out = Rgba{ channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.0f };
        return true;
    }

    bool Reader::CheckKeys(const ContentFile& file, const ContentNode& node, std::initializer_list<const char*> keys, const char* what)
    {
        // Checking the kind first lets callers pass any node: text or a number where an object
        // belongs is reported here instead of looking like an object without keys.
        if (!node.IsObject())
            return Fail(file.name, node.line, std::string(what) + " is an object, not " + node.KindName());
        for (const auto& member : node.members)
        {
            // Unknown keys are faults, so a misspelt optional key ("anchormin") is reported
            // instead of silently leaving a default. The line is the value's, as a member keeps no
            // line for its key. An "about" key, where allowed, is accepted and never read, which
            // gives authors room for a note.
            if (std::none_of(keys.begin(), keys.end(), [&](const char* key) { return member.key == key; }))
                return Fail(file.name, member.value.line, std::string(what) + " has no \"" + member.key + "\"");
        }
        return true;
    }

    // [SECTION] Scenes and prefabs
    bool Reader::FindScript(const ContentFile& file, const ContentNode& type, int& index)
    {
        const std::string& name = type.text;
        // The last dot parts namespace from class: "MorvaEngine.UI.Image" is looked up as "Image"
        // in "MorvaEngine.UI". A name without a dot is tried in each of kScriptNamespaces instead.
        const size_t dot = name.rfind('.');
        std::vector<const QuoraxClass*> found;
        // Goes through every image without stopping at a first match, since a second match is what
        // shows the name to be ambiguous. That holds for full names too: the same namespace and
        // class in two images counts as two.
        for (int32_t i = 0; i < QuoraxImageCount(); ++i)
        {
            const QuoraxImage* image = QuoraxImageAt(i);
            if (dot != std::string::npos)
            {
                if (const QuoraxClass* klass = QuoraxClassFromName(image, name.substr(0, dot).c_str(), name.substr(dot + 1).c_str()))
                    found.push_back(klass);
                continue;
            }
            for (const char* nameSpace : kScriptNamespaces)
            {
                if (const QuoraxClass* klass = QuoraxClassFromName(image, nameSpace, name.c_str()))
                    found.push_back(klass);
            }
        }
        if (found.empty())
            return Fail(file.name, type.line, "no component type \"" + name + "\"");
        if (found.size() > 1)
            return Fail(file.name, type.line, "the component type \"" + name + "\" is ambiguous: give its namespace");
        // The type must derive from ManagedBehaviour and not be abstract, so plain data classes
        // and abstract bases are refused here, with the line of the "type" value.
        const QuoraxClass* behaviour = QuoraxClassFromName(QuoraxImageFromName("MorvaEngine.dll"), "MorvaEngine", "ManagedBehaviour");
        if (behaviour == nullptr || !QuoraxClassHasParent(found[0], behaviour) || QuoraxClassIsAbstract(found[0]))
            return Fail(file.name, type.line, "\"" + name + "\" is no script component type");
        DataFolderScript script{ QuoraxClassGetName(found[0]), QuoraxClassGetNamespace(found[0]), QuoraxClassGetAssemblyName(found[0]), 0 };
        // Each script type is listed once, compared by class, namespace and assembly. Components
        // store the position, so entries may be appended but not moved or removed while reading.
        // Entries the caller's options already held are searched as well and keep their indexes.
        for (size_t i = 0; i < m_Options.m_Scripts.size(); ++i)
        {
            const DataFolderScript& known = m_Options.m_Scripts[i];
            if (known.className == script.className && known.nameSpace == script.nameSpace && known.assemblyName == script.assemblyName)
            {
                index = (int)i;
                return true;
            }
        }
        index = (int)m_Options.m_Scripts.size();
        m_Options.m_Scripts.push_back(script);
        return true;
    }

    // Adds one component of the object at path, either to the scene's native components or to its
    // script components. Field values are not checked against the type here; they are passed on
    // with their file and line.
    bool Reader::ReadComponent(const ContentFile& file, const ContentNode& component, const std::string& path, DataFolderScene& scene)
    {
        if (!CheckKeys(file, component, { "type", "fields", "enabled" }, "a component"))
            return false;
        const ContentNode* type = component.Find("type");
        if (type == nullptr || !type->IsString() || type->text.empty())
            return Fail(file.name, component.line, "a component has a \"type\" text");
        std::vector<DataFolderField> fields;
        if (const ContentNode* values = component.Find("fields"))
        {
            if (!values->IsObject())
                return Fail(file.name, values->line, "\"fields\" is an object");
            // Each value is copied into a node of its own, because the parsed tree belongs to the
            // calling function's ContentFile and is gone once that file has been read.
            for (const auto& member : values->members)
                fields.push_back(DataFolderField{ member.key.c_str(), std::make_shared<ContentNode>(member.value), file.name.c_str(),
                                                  member.value.line });
        }
        const ContentNode* enabled = component.Find("enabled");
        if (enabled != nullptr && enabled->kind != ContentNode::kBool)
            return Fail(file.name, enabled->line, "\"enabled\" is true or false");
        // The native registry is asked first, so a name that is a native component there is never
        // looked up as a script. A native type that is no component falls through to the script
        // search.
        const TypeRecord* native = GetTypeRegistry().FindTypeByName(type->text.c_str());
        if (native != nullptr && native->IsDerivedFrom(TypeOf<Morva::Component>()))
        {
            // The key itself is refused for native components, even as "enabled": true, since
            // there is no place to store it.
            if (enabled != nullptr)
                return Fail(file.name, enabled->line, "a native component is always enabled here");
            scene.m_NativeComponents.push_back(DataFolderNativeComponent{ path.c_str(), type->text.c_str(), fields, file.name.c_str(), type->line });
            return true;
        }
        DataFolderScriptComponent script;
        if (!FindScript(file, *type, script.script))
            return false;
        script.gameObject = path.c_str();
        // A script component without "enabled" is enabled.
        script.enabled = enabled == nullptr || enabled->boolean;
        script.fields = std::move(fields);
        script.file = file.name.c_str();
        script.line = type->line;
        scene.m_ScriptComponents.push_back(std::move(script));
        return true;
    }

    // Reads an "objects" array in file order, which matters: a parent must stand before its
    // children. Each object adds one entry to m_RectObjects, followed by its components. On a
    // fault the scene keeps what was added so far, and the caller gives it up.
    bool Reader::ReadObjects(const ContentFile& file, const ContentNode& objects, DataFolderScene& scene, bool prefab, KnownObjects* listed)
    {
        if (!objects.IsArray() || objects.items.empty())
            return Fail(file.name, objects.line, "\"objects\" is an array of at least one object");
        KnownObjects own;
        // Path and rect flag of each object so far. Continuing the caller's list is what lets
        // AddObjects hang a new object under one read in an earlier call.
        KnownObjects& known = listed != nullptr ? *listed : own;
        for (const ContentNode& object : objects.items)
        {
            if (!CheckKeys(file, object, { "path", "active", "rect", "transform", "components", "about" }, "an object"))
                return false;
            const ContentNode* pathNode = object.Find("path");
            // Refuses "/A", "A/" and "A//B", so the split at the last slash below always yields a
            // parent and a name that are both non-empty.
            if (pathNode == nullptr || !pathNode->IsString() || pathNode->text.empty() || pathNode->text.front() == '/' ||
                pathNode->text.back() == '/' || pathNode->text.find("//") != std::string::npos)
                return Fail(file.name, object.line, "an object has a \"path\" like \"Root/Child\"");
            const std::string& path = pathNode->text;
            const size_t slash = path.rfind('/');
            bool parentRect = false;
            // For "Menu/Panel/Icon" the parent is "Menu/Panel", which must be in the list already.
            // As this holds at every level, the first object of a fresh list can only be a root.
            if (slash != std::string::npos)
            {
                const std::string parent = path.substr(0, slash);
                auto at = std::find_if(known.begin(), known.end(), [&](const auto& entry) { return entry.first == parent; });
                if (at == known.end())
                    return Fail(file.name, pathNode->line, "the parent \"" + parent + "\" is not listed before \"" + path + "\"");
                // Remembered for an object that says neither "rect" nor "transform": it takes
                // after its parent.
                parentRect = at->second;
            }
            else if (prefab && !known.empty())
                return Fail(file.name, pathNode->line, "a prefab has one root: \"" + path + "\" is not under \"" + known[0].first + "\"");
            if (std::any_of(known.begin(), known.end(), [&](const auto& entry) { return entry.first == path; }))
                return Fail(file.name, pathNode->line, "the object \"" + path + "\" is listed twice");

            DataFolderRectObject rect;
            rect.path = path.c_str();
            rect.file = file.name.c_str();
            rect.line = pathNode->line;
            const ContentNode* rectNode = object.Find("rect");
            const ContentNode* transform = object.Find("transform");
            if (rectNode != nullptr && transform != nullptr)
                return Fail(file.name, transform->line, "an object has a \"rect\" or a \"transform\", not both");
            // Plain means no rect transform. "transform" makes it plain and "rect" makes it not;
            // with neither, a child of a rect object gets a rect with default values, while a root
            // or the child of a plain object is plain.
            rect.plain = transform != nullptr || (rectNode == nullptr && !parentRect);
            if (rectNode != nullptr)
            {
                if (!CheckKeys(file, *rectNode, { "anchorMin", "anchorMax", "pivot", "position", "size" }, "a rect") ||
                    !Pair(file, rectNode->Find("anchorMin"), "anchorMin", rect.anchorMinX, rect.anchorMinY) ||
                    !Pair(file, rectNode->Find("anchorMax"), "anchorMax", rect.anchorMaxX, rect.anchorMaxY) ||
                    !Pair(file, rectNode->Find("pivot"), "pivot", rect.pivotX, rect.pivotY) ||
                    !Pair(file, rectNode->Find("position"), "position", rect.x, rect.y) ||
                    !Pair(file, rectNode->Find("size"), "size", rect.width, rect.height))
                    return false;
            }
            if (transform != nullptr)
            {
                // A "transform" has no size key, so the size is cleared instead of staying at the
                // struct's defaults.
                rect.width = rect.height = 0.0f;
                if (!CheckKeys(file, *transform, { "position", "scale" }, "a transform"))
                    return false;
                if (const ContentNode* position = transform->Find("position"))
                {
                    // [x, y] or [x, y, z]: a mesh stands in front of its camera by its z.
                    float xyz[3] = { 0, 0, 0 };
                    // Three entries are read as x, y and z. Anything else is checked as a pair, so
                    // [1, 2] leaves z at 0 and an array of four is refused with the message for
                    // two.
                    const size_t count = position->IsArray() && position->items.size() == 3 ? 3 : 2;
                    if (!Numbers(file, *position, "position", count, xyz))
                        return false;
                    rect.x = xyz[0], rect.y = xyz[1], rect.z = xyz[2];
                }
                if (const ContentNode* scale = transform->Find("scale"))
                {
                    // Unlike the position, a scale has no short form; all three numbers must be
                    // given.
                    float xyz[3];
                    if (!Numbers(file, *scale, "scale", 3, xyz))
                        return false;
                    rect.scaleX = xyz[0], rect.scaleY = xyz[1], rect.scaleZ = xyz[2];
                }
            }
            if (const ContentNode* active = object.Find("active"))
            {
                if (active->kind != ContentNode::kBool)
                    return Fail(file.name, active->line, "\"active\" is true or false");
                rect.active = active->boolean;
            }
            scene.m_RectObjects.push_back(rect);
            // Recorded with its final rect flag, so children that follow inherit the right kind,
            // and after the duplicate test, which would otherwise find the object itself.
            known.emplace_back(path, !rect.plain);
            if (const ContentNode* components = object.Find("components"))
            {
                if (!components->IsArray())
                    return Fail(file.name, components->line, "\"components\" is an array");
                for (const ContentNode& component : components->items)
                {
                    if (!ReadComponent(file, component, path, scene))
                        return false;
                }
            }
        }
        return true;
    }

    // A copy's own "objects" after the copied ones: an object not in the copy is added under the
    // copy's root (its parent listed before it, in the copy or here); one the copy has, given
    // only "components", gets those components besides its own.
    bool Reader::AddObjects(const ContentFile& file, const ContentNode& objects, const std::string& root, DataFolderScene& scene, KnownObjects& known)
    {
        if (!objects.IsArray() || objects.items.empty())
            return Fail(file.name, objects.line, "\"objects\" is an array of at least one object");
        for (const ContentNode& object : objects.items)
        {
            const ContentNode* pathNode = object.Find("path");
            if (pathNode == nullptr || !pathNode->IsString())
                return Fail(file.name, object.line, "an object has a \"path\" like \"Root/Child\"");
            const std::string& path = pathNode->text;
            // The slash is part of the comparison: with the root "Menu", "Menu/Title" passes but
            // "MenuBar" does not. The root itself is allowed, so that components can be added to
            // it.
            if (path != root && path.compare(0, root.size() + 1, root + "/") != 0)
                return Fail(file.name, pathNode->line, "a copy's objects are under its root \"" + root + "\": \"" + path + "\" is not");
            // An unknown path means a new object. It is wrapped in an array of one and sent
            // through ReadObjects, so it meets the same checks as a listed object. Because known
            // is shared, it can be the parent of a later entry.
            if (std::none_of(known.begin(), known.end(), [&](const auto& entry) { return entry.first == path; }))
            {
                ContentNode added;
                added.kind = ContentNode::kArray;
                added.line = object.line;
                added.items.push_back(object);
                if (!ReadObjects(file, added, scene, false, &known))
                    return false;
                continue;
            }
            // The object exists already, so a "rect", "transform" or "active" here would have
            // nothing to apply to and is refused. The list also holds objects added by earlier
            // entries of this same array, so a second entry for one of those falls under the same
            // rule.
            for (const ContentMember& member : object.members)
                if (member.key != "path" && member.key != "components" && member.key != "about")
                    return Fail(file.name, member.value.line, "\"" + path + "\" is the copy's: here it takes only \"components\"");
            const ContentNode* components = object.Find("components");
            if (components == nullptr || !components->IsArray())
                return Fail(file.name, object.line, "\"" + path + "\" is the copy's: here it takes only \"components\"");
            // These components come after the object's own in the scene's lists, and they carry
            // the copy's file name and lines, while the copied ones carry the source's.
            for (const ContentNode& component : components->items)
                if (!ReadComponent(file, component, path, scene))
                    return false;
        }
        return true;
    }

    // A copied scene's objects: the source's, its root renamed in every object path and every
    // "@path" reference (other texts stay as they are).
    void RenameSceneRoot(ContentNode& node, const std::string& from, const std::string& to, bool isPath)
    {
        if (node.IsString())
        {
            std::string& text = node.text;
            // Decides where a path would begin: at 0 for the value of a "path" key, at 1 for a
            // reference after its "@", and nowhere for other text. Renaming "Menu" to "Shop" turns
            // "@Menu/Title#Text" into "@Shop/Title#Text" and leaves a caption "Menu" alone.
            const size_t at = isPath ? 0 : (text.size() > 0 && text[0] == '@' ? 1 : std::string::npos);
            if (at == std::string::npos || text.compare(at, from.size(), from) != 0)
                return;
            // A matching start is not enough. "MenuBar/Title" also begins with "Menu", but a "B"
            // follows, so it is another object and stays as it is.
            const size_t end = at + from.size();
            // The root itself, an object under it, or a component of the root ("@Root#Type").
            if (end == text.size() || text[end] == '/' || (!isPath && text[end] == '#'))
                text.replace(at, from.size(), to);
            return;
        }
        // Strings returned above, so this is reached for containers and for values that hold
        // nothing to rename. The flag is worked out anew per member and is false for array
        // entries.
        for (ContentNode& item : node.items)
            RenameSceneRoot(item, from, to, false);
        for (ContentMember& member : node.members)
            RenameSceneRoot(member.value, from, to, member.key == "path");
    }

    // A copied scene's component types swapped by "types" ({"From": "To"}): each component
    // of type From, and each "@path#From" reference, names To instead. Counts the swaps made
    // of each From, so a name the source never uses is caught.
    void SwapSceneTypes(ContentNode& node, const std::map<std::string, std::string>& types, std::map<std::string, int>& swaps, bool isType)
    {
        if (node.IsString())
        {
            std::string& text = node.text;
            if (isType)
            {
                if (const auto to = types.find(text); to != types.end())
                {
                    // Counted before the text is replaced, as the count belongs to the old name,
                    // which is also the key looked up.
                    ++swaps[text];
                    text = to->second;
                }
                return;
            }
            // The last "#" starts the type name: with "Button" mapped to "FancyButton",
            // "@Menu/Ok#Button" becomes "@Menu/Ok#FancyButton". The name must match as written, so
            // "MorvaEngine.UI.Button" is not touched by an entry for "Button".
            const size_t hash = text.size() > 0 && text[0] == '@' ? text.rfind('#') : std::string::npos;
            if (hash == std::string::npos)
                return;
            if (const auto to = types.find(text.substr(hash + 1)); to != types.end())
            {
                ++swaps[to->first];
                text.replace(hash + 1, std::string::npos, to->second);
            }
            return;
        }
        // Each string is visited once and swapped at most once, so a table that exchanges two
        // types ({"A": "B", "B": "A"}) does not undo itself.
        for (ContentNode& item : node.items)
            SwapSceneTypes(item, types, swaps, false);
        for (ContentMember& member : node.members)
            SwapSceneTypes(member.value, types, swaps, member.key == "type");
    }

    // Reads one scene file into m_ScenesByIndex. A scene either lists its own objects or, with
    // "copyOf", starts from another scene's and may add to them; for a copy, "objects" therefore
    // means the additions.
    bool Reader::ReadScene(const fs::path& path)
    {
        ContentFile file;
        if (!LoadJson(path, file) || !CheckKeys(file, file.root, { "buildIndex", "objects", "copyOf", "types", "about" }, "a scene"))
            return false;
        const ContentNode* index = file.root.Find("buildIndex");
        if (index == nullptr || !index->IsNumber() || !index->integer || index->number < 0)
            return Fail(file.name, file.root.line, "a scene has a \"buildIndex\" of 0 or more");
        const int32_t buildIndex = (int32_t)index->number;
        if (m_SceneFiles.count(buildIndex) != 0)
            return Fail(file.name, index->line, "the build index " + std::to_string(buildIndex) + " is also " + m_SceneFiles[buildIndex] + "'s");
        const ContentNode* objects = file.root.Find("objects");
        const ContentNode* copyOf = file.root.Find("copyOf");
        if (objects == nullptr && copyOf == nullptr)
            return Fail(file.name, file.root.line, "a scene has \"objects\" or \"copyOf\"");
        // Keeps the copy's own objects, since the objects pointer is turned to the copied ones
        // further down. Null for a scene that is no copy, which skips AddObjects.
        const ContentNode* added = copyOf != nullptr ? objects : nullptr;
        const std::string name = path.stem().string();
        ContentFile source;
        if (copyOf != nullptr)
        {
            // Another scene's objects under this scene's name: one description for two names.
            if (!copyOf->IsString() || copyOf->text.empty() || copyOf->text == name ||
                copyOf->text.find_first_of("/\\.") != std::string::npos)
                return Fail(file.name, copyOf->line, "\"copyOf\" names another scene of this folder");
            const fs::path sourcePath = path.parent_path() / (copyOf->text + ".json");
            if (!fs::is_regular_file(sourcePath))
                return Fail(file.name, copyOf->line, "no scene " + copyOf->text + " to copy");
            // Parsed afresh into a tree of its own, so renaming and swapping below do not touch
            // the source scene. Its top-level keys are not checked here: it lies in the scenes
            // folder and is checked when its own turn comes.
            if (!LoadJson(sourcePath, source))
                return false;
            // Copies do not chain. The "objects" of a copy are just its additions, so taking them
            // as a full scene would lose most of it.
            if (source.root.Find("copyOf") != nullptr)
                return Fail(file.name, copyOf->line, "the scene " + copyOf->text + " is a copy itself");
            // Found by hand because Find returns a const node and the copied objects are changed
            // in place.
            ContentNode* copied = nullptr;
            for (ContentMember& member : source.root.members)
                if (member.key == "objects")
                    copied = &member.value;
            if (copied == nullptr)
                return Fail(source.name, source.root.line, "a scene has \"objects\"");
            // Relies on a scene's root object bearing the scene's own name: copying "Start" as
            // "Intro" turns "Start/Logo" into "Intro/Logo". AddObjects is given the same new name
            // as the root its paths must lie under.
            RenameSceneRoot(*copied, copyOf->text, name, false);
            if (const ContentNode* types = file.root.Find("types"); types != nullptr)
            {
                std::map<std::string, std::string> swapped;
                if (!types->IsObject() || types->members.empty())
                    return Fail(file.name, types->line, "\"types\" is {\"<component type>\": \"<its replacement>\", ...}");
                for (const ContentMember& member : types->members)
                {
                    if (!member.value.IsString() || member.value.text.empty() || member.key.empty())
                        return Fail(file.name, member.value.line, "\"types\" is {\"<component type>\": \"<its replacement>\", ...}");
                    swapped[member.key] = member.value.text;
                }
                // Swapping runs over the copied objects alone. The copy's added objects are read
                // later with the types they name themselves.
                std::map<std::string, int> swaps;
                SwapSceneTypes(*copied, swapped, swaps, false);
                for (const ContentMember& member : types->members)
                    if (swaps[member.key] == 0)
                        return Fail(file.name, member.value.line, "the scene " + copyOf->text + " has no component of type " + member.key);
            }
            objects = copied;
        }
        else if (const ContentNode* types = file.root.Find("types"); types != nullptr)
            return Fail(file.name, types->line, "\"types\" swaps the types of a \"copyOf\" scene");
        DataFolderScene scene;
        scene.path = (std::string(kScenePathPrefix) + name + kScenePathSuffix).c_str();
        KnownObjects known;
        // Copied objects are read under the source's name, because their line numbers are lines of
        // that file; a message with the copy's name would point to the wrong place.
        if (!ReadObjects(copyOf != nullptr ? source : file, *objects, scene, false, &known))
            return false;
        if (added != nullptr && !AddObjects(file, *added, name, scene, known))
            return false;
        // Both maps are filled after the scene has been read in full, so a build index in them
        // always belongs to a complete scene.
        m_SceneFiles[buildIndex] = file.name;
        m_ScenesByIndex[buildIndex] = std::move(scene);
        return true;
    }

    // Reads one prefab file into a resource, collecting its objects through a scene used as a mere
    // container, whose three lists are then moved over.
    bool Reader::ReadPrefab(const fs::path& path)
    {
        ContentFile file;
        if (!LoadJson(path, file) || !CheckKeys(file, file.root, { "objects", "about" }, "a prefab"))
            return false;
        const ContentNode* objects = file.root.Find("objects");
        if (objects == nullptr)
            return Fail(file.name, file.root.line, "a prefab has \"objects\"");
        DataFolderScene objectsOf;
        if (!ReadObjects(file, *objects, objectsOf, true))
            return false;
        // The resource path is the file's place below "Prefabs" without its extension:
        // "Prefabs/UI/Row.json" becomes "UI/Row".
        fs::path resource = fs::relative(path, m_Folder / kPrefabsFolder);
        resource.replace_extension();
        DataFolderResource prefab;
        prefab.path = resource.generic_string().c_str();
        prefab.m_RectObjects = std::move(objectsOf.m_RectObjects);
        prefab.m_ScriptComponents = std::move(objectsOf.m_ScriptComponents);
        prefab.m_NativeComponents = std::move(objectsOf.m_NativeComponents);
        m_Options.m_Resources.push_back(std::move(prefab));
        return true;
    }

    // [SECTION] Art
    bool Reader::ReadPaint(const ContentFile& file, const ContentNode& node, art_builder::Paint& paint)
    {
        // Starts from a fresh paint, so no stops of an earlier one remain in the output.
        paint = art_builder::Paint();
        if (node.IsString())
            return Color(file, node, paint.color);
        const ContentNode* linear = node.Find("linear");
        // Find gives null on a node that is no object, so both lookups may run before CheckKeys
        // has confirmed the kind.
        const ContentNode* radial = node.Find("radial");
        // The two null tests being equal means that neither or both gradients are given; exactly
        // one is wanted.
        if (!CheckKeys(file, node, { "linear", "radial" }, "a paint") || (linear == nullptr) == (radial == nullptr))
            return Fail(file.name, node.line, "a paint is a colour, {\"linear\": ...} or {\"radial\": ...}");
        const ContentNode& gradient = linear != nullptr ? *linear : *radial;
        if (linear != nullptr)
        {
            paint.kind = art_builder::PaintKind::kLinear;
            // "from" and "to" are optional and keep the defaults of Paint when absent, whereas a
            // radial gradient must state its radius.
            if (!CheckKeys(file, gradient, { "from", "to", "stops" }, "a linear gradient") ||
                !Pair(file, gradient.Find("from"), "from", paint.x0, paint.y0) || !Pair(file, gradient.Find("to"), "to", paint.x1, paint.y1))
                return false;
        }
        else
        {
            paint.kind = art_builder::PaintKind::kRadial;
            if (!CheckKeys(file, gradient, { "center", "radius", "stops" }, "a radial gradient") ||
                !Pair(file, gradient.Find("center"), "center", paint.cx, paint.cy))
                return false;
            const ContentNode* radius = gradient.Find("radius");
            if (radius == nullptr || !Number(file, *radius, "radius", paint.radius))
                return Fail(file.name, gradient.line, "a radial gradient has a \"radius\"");
        }
        const ContentNode* stops = gradient.Find("stops");
        if (stops == nullptr || !stops->IsArray() || stops->items.empty())
            return Fail(file.name, gradient.line, "a gradient has \"stops\": [[t, \"#RRGGBB\"], ...]");
        for (const ContentNode& stop : stops->items)
        {
            art_builder::GradientStop value;
            if (!stop.IsArray() || stop.items.size() != 2 || !Number(file, stop.items[0], "a stop's place", value.at) ||
                !Color(file, stop.items[1], value.color))
                return Fail(file.name, stop.line, "a stop is [t, \"#RRGGBB\"]");
            // Equal places are allowed: stops at 0, 0.5, 0.5 and 1 ascend well enough and put two
            // colours at the same spot. Only a step backwards is refused.
            if (!paint.stops.empty() && value.at < paint.stops.back().at)
                return Fail(file.name, stop.line, "the stops do not ascend");
            paint.stops.push_back(value);
        }
        return true;
    }

    bool Reader::ReadLayer(const ContentFile& file, const ContentNode& node, art_builder::Layer& layer)
    {
        using art_builder::ShapeKind;
        if (!CheckKeys(file, node, { "rect", "corner", "circle", "polygon", "closed", "text", "font", "bold", "size", "box", "align", "fill",
                                     "stroke", "feather", "opacity" },
                       "a layer"))
            return false;
        art_builder::Shape& shape = layer.shape;
        const ContentNode* rect = node.Find("rect");
        const ContentNode* circle = node.Find("circle");
        const ContentNode* polygon = node.Find("polygon");
        const ContentNode* text = node.Find("text");
        // Each test counts as 0 or 1, so the sum is the number of shapes given. Because it must be
        // 1, the chain below needs no check for its last case: if it is no rect, circle or
        // polygon, it is a text.
        if ((rect != nullptr) + (circle != nullptr) + (polygon != nullptr) + (text != nullptr) != 1)
            return Fail(file.name, node.line, "a layer has one shape: \"rect\", \"circle\", \"polygon\" or \"text\"");
        if (rect != nullptr)
        {
            // In order x, y, width, height; a text's "box" is read the same way.
            float values[4];
            shape.kind = ShapeKind::kRect;
            if (!Numbers(file, *rect, "rect", 4, values))
                return false;
            shape.x = values[0], shape.y = values[1], shape.width = values[2], shape.height = values[3];
            if (const ContentNode* corner = node.Find("corner"); corner != nullptr && !Number(file, *corner, "corner", shape.cornerRadius))
                return false;
        }
        else if (circle != nullptr)
        {
            // In order the centre's x and y, then the radius.
            float values[3];
            shape.kind = ShapeKind::kCircle;
            if (!Numbers(file, *circle, "circle", 3, values))
                return false;
            shape.cx = values[0], shape.cy = values[1], shape.radius = values[2];
        }
        else if (polygon != nullptr)
        {
            shape.kind = ShapeKind::kPolygon;
            if (!polygon->IsArray())
                return Fail(file.name, polygon->line, "\"polygon\" is an array of [x, y] points");
            for (const ContentNode& point : polygon->items)
            {
                float xy[2];
                if (!Numbers(file, point, "a point", 2, xy))
                    return false;
                shape.points.push_back(art_builder::Point{ xy[0], xy[1] });
            }
            if (const ContentNode* closed = node.Find("closed"))
            {
                if (closed->kind != ContentNode::kBool)
                    return Fail(file.name, closed->line, "\"closed\" is true or false");
                shape.closed = closed->boolean;
            }
        }
        else
        {
            shape.kind = ShapeKind::kText;
            if (!text->IsString())
                return Fail(file.name, text->line, "\"text\" is a text");
            shape.text = text->text;
            const ContentNode* font = node.Find("font");
            const ContentNode* size = node.Find("size");
            const ContentNode* box = node.Find("box");
            if (font == nullptr || !font->IsString() || size == nullptr || box == nullptr)
                return Fail(file.name, text->line, "a text layer has \"font\", \"size\" and \"box\"");
            const ContentNode* bold = node.Find("bold");
            // Looks the font up on the machine that runs the build and keeps the path of its file,
            // so building the same content elsewhere needs the same font installed there.
            const SystemFontDescription found = LookupSystemFont(font->text.c_str(), bold != nullptr && bold->boolean, false);
            if (found.filePath.empty())
                return Fail(file.name, font->line, "no font \"" + font->text + "\" is installed");
            shape.fontFile = found.filePath.c_str();
            float values[4];
            if (!Number(file, *size, "size", shape.fontSize) || !Numbers(file, *box, "box", 4, values))
                return false;
            shape.x = values[0], shape.y = values[1], shape.width = values[2], shape.height = values[3];
            if (const ContentNode* align = node.Find("align"))
            {
                if (align->text == "left")
                    shape.align = art_builder::TextAlign::kLeft;
                else if (align->text == "right")
                    shape.align = art_builder::TextAlign::kRight;
                else if (align->text != "center")
                    return Fail(file.name, align->line, "\"align\" is \"left\", \"center\" or \"right\"");
            }
        }
        const ContentNode* fill = node.Find("fill");
        // The mere presence of "fill" decides the flag; its value must then be a valid paint.
        layer.fill = fill != nullptr;
        if (fill != nullptr && !ReadPaint(file, *fill, layer.fillPaint))
            return false;
        if (const ContentNode* stroke = node.Find("stroke"))
        {
            // These lookups come before CheckKeys, which works because a "stroke" that is no
            // object gives two nulls and is then refused by the same condition.
            const ContentNode* width = stroke->Find("width");
            const ContentNode* paint = stroke->Find("paint");
            if (!CheckKeys(file, *stroke, { "width", "align", "paint" }, "a stroke") || width == nullptr || paint == nullptr)
                return Fail(file.name, stroke->line, "a stroke has \"width\" and \"paint\"");
            if (!Number(file, *width, "width", layer.strokeWidth) || !ReadPaint(file, *paint, layer.strokePaint))
                return false;
            if (const ContentNode* align = stroke->Find("align"))
            {
                if (align->text == "inside")
                    layer.strokeAlign = art_builder::StrokeAlign::kInside;
                else if (align->text == "outside")
                    layer.strokeAlign = art_builder::StrokeAlign::kOutside;
                else if (align->text != "center")
                    return Fail(file.name, align->line, "a stroke's \"align\" is \"center\", \"inside\" or \"outside\"");
            }
        }
        // Tested after fill and stroke are read, since it needs both results. A stroke of width 0
        // without a fill would draw nothing and is refused; a layer may have a fill and a stroke
        // together.
        if (!layer.fill && layer.strokeWidth <= 0.0f)
            return Fail(file.name, node.line, "a layer is filled or stroked");
        if (const ContentNode* feather = node.Find("feather"); feather != nullptr && !Number(file, *feather, "feather", layer.feather))
            return false;
        if (const ContentNode* opacity = node.Find("opacity"); opacity != nullptr && !Number(file, *opacity, "opacity", layer.opacity))
            return false;
        return true;
    }

    // Reads one atlas file: its settings, then each sprite with its layers. The atlas is named
    // after the file's stem and joins the options once all its sprites have passed.
    bool Reader::ReadAtlas(const fs::path& path)
    {
        ContentFile file;
        if (!LoadJson(path, file) || !CheckKeys(file, file.root, { "padding", "grid", "sprites", "about" }, "an atlas"))
            return false;
        DataFolderAtlas atlas;
        atlas.file = file.name.c_str();
        atlas.description.name = path.stem().string();
        if (const ContentNode* padding = file.root.Find("padding"))
        {
            // Read from the node itself instead of through Number, because the integer flag tells
            // 2 from 2.0, and the latter is refused.
            if (!padding->IsNumber() || !padding->integer || padding->number < 0)
                return Fail(file.name, padding->line, "\"padding\" is a whole number of pixels");
            atlas.description.padding = (int32_t)padding->number;
        }
        if (const ContentNode* grid = file.root.Find("grid"))
        {
            const ContentNode* columns = grid->IsObject() ? grid->Find("columns") : nullptr;
            if (!CheckKeys(file, *grid, { "columns" }, "a grid") || columns == nullptr || !columns->IsNumber() || !columns->integer ||
                columns->number < 1)
                return Fail(file.name, grid->line, "\"grid\" is {\"columns\": a whole number from 1}");
            atlas.description.gridColumns = (int32_t)columns->number;
        }
        const ContentNode* sprites = file.root.Find("sprites");
        if (sprites == nullptr || !sprites->IsArray())
            return Fail(file.name, file.root.line, "an atlas has \"sprites\"");
        for (const ContentNode& node : sprites->items)
        {
            if (!CheckKeys(file, node, { "name", "size", "border", "pivot", "layers", "resource", "about" }, "a sprite"))
                return false;
            art_builder::SpriteDescription sprite;
            const ContentNode* name = node.Find("name");
            const ContentNode* size = node.Find("size");
            if (name == nullptr || !name->IsString() || name->text.empty() || name->text.find('/') != std::string::npos || size == nullptr)
                return Fail(file.name, node.line, "a sprite has a \"name\" (no '/') and a \"size\"");
            // Compared with the sprites of this atlas alone; two atlases may each have a sprite of
            // the same name.
            for (const art_builder::SpriteDescription& earlier : atlas.description.sprites)
            {
                if (earlier.name == name->text)
                    return Fail(file.name, name->line, "the sprite \"" + name->text + "\" is named twice");
            }
            sprite.name = name->text;
            float wh[2];
            if (!Numbers(file, *size, "size", 2, wh))
                return false;
            sprite.width = (int32_t)wh[0], sprite.height = (int32_t)wh[1];
            // Comparing the cast value with the float it came from finds fractions: 32.5 becomes
            // 32, which differs, so the size is refused. The bounds then keep each side from 1 to
            // kMaxAtlasSize.
            if (sprite.width != wh[0] || sprite.height != wh[1] || sprite.width <= 0 || sprite.height <= 0 ||
                sprite.width > art_builder::kMaxAtlasSize || sprite.height > art_builder::kMaxAtlasSize)
                return Fail(file.name, size->line, "a sprite's size is whole pixels, 1 to " + std::to_string(art_builder::kMaxAtlasSize));
            if (const ContentNode* border = node.Find("border"); border != nullptr && !Numbers(file, *border, "border", 4, sprite.border))
                return false;
            if (!Pair(file, node.Find("pivot"), "pivot", sprite.pivotX, sprite.pivotY))
                return false;
            const ContentNode* layers = node.Find("layers");
            if (layers == nullptr || !layers->IsArray())
                return Fail(file.name, node.line, "a sprite has \"layers\"");
            for (const ContentNode& layerNode : layers->items)
            {
                art_builder::Layer layer;
                if (!ReadLayer(file, layerNode, layer))
                    return false;
                sprite.layers.push_back(std::move(layer));
            }
            core::string resource;
            if (const ContentNode* path = node.Find("resource"))
            {
                if (!path->IsString() || !IsResourcePath(path->text))
                    return Fail(file.name, path->line, "a sprite's \"resource\" is a relative path without empty, \".\" or \"..\" parts");
                resource = path->text.c_str();
            }
            // Added for each sprite, with or without a "resource", so that the entry at a position
            // in resourcePaths belongs to the sprite at the same position. The two lists must grow
            // together.
            atlas.resourcePaths.push_back(resource);
            atlas.description.sprites.push_back(std::move(sprite));
        }
        m_Options.m_Atlases.push_back(std::move(atlas));
        return true;
    }

    // [SECTION] Tables
    struct TableColumnName
    {
        const char* name;
        int32_t code;
    };
    // The type names a "columns" line may use, matched exactly. Each leads to the format's code,
    // which later decides how the cells of that column are parsed.
    constexpr TableColumnName kTableColumns[] = {
        { "int8", game::data_table::kInt8 },     { "int16", game::data_table::kInt16 },   { "int32", game::data_table::kInt32 },
        { "uint8", game::data_table::kUInt8 },   { "uint16", game::data_table::kUInt16 }, { "uint32", game::data_table::kUInt32 },
        { "float", game::data_table::kFloat32 }, { "text", game::data_table::kText },
    };

    // Empty cells are kept, so positions still match the columns: "a", two tabs and "b" give three
    // cells, the middle one empty. The result has at least one cell, even for an empty line, which
    // is why ReadTable may look at cells[0] unasked.
    std::vector<std::string> SplitTabs(const std::string& line)
    {
        std::vector<std::string> cells;
        size_t start = 0;
        for (;;)
        {
            const size_t tab = line.find('\t', start);
            cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                return cells;
            start = tab + 1;
        }
    }

    // Tabs and line ends separate cells and rows, so inside a text they are written as \t and \n,
    // and a backslash as two.
    bool Unescape(const std::string& cell, std::string& out)
    {
        out.clear();
        for (size_t i = 0; i < cell.size(); ++i)
        {
            if (cell[i] != '\\')
            {
                out += cell[i];
                continue;
            }
            // Steps on to the character after the backslash; a backslash at the end of the cell
            // has none and makes the text invalid.
            if (++i >= cell.size())
                return false;
            switch (cell[i])
            {
                case 't': out += '\t'; break;
                case 'n': out += '\n'; break;
                case '\\': out += '\\'; break;
                default: return false;
            }
        }
        return true;
    }

    // Reads one tab-separated table: a "columns" line with the types, then one row per line. The
    // finished rows are built into bytes and stored as a text asset under the table's number.
    bool Reader::ReadTable(const fs::path& path)
    {
        const std::string name = Relative(path);
        const std::string stem = path.stem().string();
        char* end = nullptr;
        const long number = strtol(stem.c_str(), &end, 10);
        // The whole stem must be the number. For "12a.txt" strtol stops at the "a", so *end is not
        // the terminator and the name is refused.
        if (stem.empty() || *end != '\0' || number < 0 || number >= game::data_table::kTableCount)
            return Fail(name, 1, "a table file is named by its table number, 0 to " + std::to_string(game::data_table::kTableCount - 1));
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Fail(name, 1, "does not open");
        data_table_builder::DataTable table;
        bool haveColumns = false;
        std::string line;
        // Counts every line, also the blank ones and comments skipped below, so the number in a
        // message is the one an editor shows.
        for (int32_t lineNumber = 1; std::getline(in, line); ++lineNumber)
        {
            // The file is opened in binary, so a line ended by CR LF still has its CR here, which
            // would otherwise become part of the last cell.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Applies to rows as well: a row whose first cell begins with "#" is taken for a
            // comment, and an empty line is no row, not even in a table of a single text column.
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> cells = SplitTabs(line);
            if (!haveColumns)
            {
                if (cells[0] != "columns" || cells.size() < 2)
                    return Fail(name, lineNumber, "the first line is \"columns\" and the columns' types, tab-separated");
                for (size_t i = 1; i < cells.size(); ++i)
                {
                    std::string type = cells[i];
                    // A prefix test, as rfind from position 0 can match only there. "key:int32" is
                    // thus a key column of type "int32".
                    const bool key = type.rfind("key:", 0) == 0;
                    if (key)
                        type = type.substr(4);
                    auto known = std::find_if(std::begin(kTableColumns), std::end(kTableColumns), [&](const TableColumnName& c) { return type == c.name; });
                    if (known == std::end(kTableColumns))
                        return Fail(name, lineNumber, "no column type \"" + cells[i] + "\"");
                    // Looks through the columns read so far, so the second "key:" is the one
                    // refused. A table without a key column passes, and a text column may be the
                    // key.
                    if (key && (known->code == game::data_table::kFloat32 ||
                                std::any_of(table.columns.begin(), table.columns.end(), [](const auto& c) { return c.key; })))
                        return Fail(name, lineNumber, "one key column, of a whole-number or text type");
                    table.columns.push_back(data_table_builder::Column{ known->code, key });
                }
                haveColumns = true;
                continue;
            }
            if (cells.size() != table.columns.size())
                return Fail(name, lineNumber, "a row has " + std::to_string(table.columns.size()) + " cells, this one " + std::to_string(cells.size()));
            std::vector<data_table_builder::Cell> row;
            for (size_t i = 0; i < cells.size(); ++i)
            {
                const int32_t code = table.columns[i].code;
                if (code == game::data_table::kText)
                {
                    std::string text;
                    if (!Unescape(cells[i], text))
                        return Fail(name, lineNumber, "the text \"" + cells[i] + "\" has an escape other than \\t, \\n or \\\\");
                    row.push_back(text);
                    continue;
                }
                char* cellEnd = nullptr;
                if (code == game::data_table::kFloat32)
                {
                    const double value = strtod(cells[i].c_str(), &cellEnd);
                    // The emptiness test is needed besides the end test: for an empty cell strtod
                    // converts nothing and leaves the end pointer on the terminator, which alone
                    // would pass as the number 0. The same holds for strtoll below.
                    if (cells[i].empty() || *cellEnd != '\0')
                        return Fail(name, lineNumber, "\"" + cells[i] + "\" is no number");
                    row.push_back(value);
                    continue;
                }
                // Base 10 is fixed, so "010" is ten and not an octal eight, and "0x10" is refused
                // at the "x".
                const long long value = strtoll(cells[i].c_str(), &cellEnd, 10);
                if (cells[i].empty() || *cellEnd != '\0')
                    return Fail(name, lineNumber, "\"" + cells[i] + "\" is no whole number");
                row.push_back((int64_t)value);
            }
            table.rows.push_back(std::move(row));
        }
        // Reached by a file that is empty or holds nothing but blank lines and comments.
        if (!haveColumns)
            return Fail(name, 1, "a table has a \"columns\" line");
        const std::vector<uint8_t> bytes = data_table_builder::BuildDataTable(table);
        m_Options.m_TextAssets.push_back(DataFolderTextAsset{ ContentTablePath((int32_t)number), bytes });
        return true;
    }

    // Runs the four kinds in turn. Once ok is false no further folder is listed and no loop body
    // runs, so m_Error still holds the first fault at the end.
    bool Reader::Read(std::string& error)
    {
        std::vector<fs::path> files;
        bool ok = ListFiles(kArtFolder, ".json", files);
        for (size_t i = 0; ok && i < files.size(); ++i)
            ok = ReadAtlas(files[i]);
        ok = ok && ListFiles(kScenesFolder, ".json", files);
        for (size_t i = 0; ok && i < files.size(); ++i)
            ok = ReadScene(files[i]);
        ok = ok && ListFiles(kPrefabsFolder, ".json", files);
        for (size_t i = 0; ok && i < files.size(); ++i)
            ok = ReadPrefab(files[i]);
        ok = ok && ListFiles(kTablesFolder, ".txt", files);
        for (size_t i = 0; ok && i < files.size(); ++i)
            ok = ReadTable(files[i]);
        // The map yields the indexes in ascending order, so comparing with a counter finds the
        // first gap: with 0, 1 and 3 the third round expects 2, and the message names the file of
        // scene 3. Without scenes the loop does not run, which is no fault.
        int32_t expected = 0;
        for (auto& entry : m_ScenesByIndex)
        {
            if (!ok)
                break;
            if (entry.first != expected)
                ok = Fail(m_SceneFiles[entry.first], 1, "the build indexes skip " + std::to_string(expected));
            else if (entry.first == 0)
            {
                // Scene 0 replaces the built-in objects when the caller wants it. Otherwise it is
                // dropped here, though it has been read and checked like the others and must still
                // exist if there are later scenes.
                if (m_FirstScene)
                {
                    m_Options.builtinObjects = false;
                    m_Options.m_FirstScene = std::move(entry.second);
                }
            }
            else
                m_Options.m_Scenes.push_back(std::move(entry.second));
            ++expected;
        }
        if (!ok)
            error = m_Error;
        return ok;
    }
}

// The one place that forms the path of a content table from its number; ReadTable stores its asset
// under it.
core::string ContentTablePath(int32_t table)
{
    return data_table_builder::DataTablePath(kContentTableFolder, table).c_str();
}

// On success options holds its former entries plus those read and error is left alone; on failure
// error has the message and options is unchanged.
bool ReadContentFolder(const char* folder, bool firstScene, DataFolderOptions& options, core::string& error)
{
    std::error_code code;
    if (folder == nullptr || !fs::is_directory(folder, code))
    {
        error = Format("the content folder '%s' is not there", folder != nullptr ? folder : "");
        return false;
    }
    // The Reader appends while it goes and may fail midway, so it works on this copy, which
    // replaces the caller's options only after the whole folder has been read. It is declared
    // before the Reader, which refers to it.
    DataFolderOptions read = options;
    Reader reader(fs::path(folder), read, firstScene);
    std::string message;
    if (!reader.Read(message))
    {
        error = message.c_str();
        return false;
    }
    options = std::move(read);
    return true;
}
