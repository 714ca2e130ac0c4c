/*
 * Sets the fields of components from values in content files, by two routes. Script fields are
 * read against their managed types into one JSON document, transferred into the instance, then
 * written back to find names the serializer does not keep. Native fields go through a table of
 * setters looked up by class and field name. Both routes resolve object and asset names through a
 * ContentScope, which has to be filled beforehand. The first fault ends the work with a message
 * that carries the file and line.
 */
#include "Tools/DataFolderBuilder/ContentFields.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Serialization/JsonSerializeModule.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Tools/DataFolderBuilder/ContentJson.h"
#include "Tools/DataFolderBuilder/DataFolderBuilder.h"

namespace
{
    // The asset prefixes are part of the names assets are looked up by, so they are tested here
    // but not cut off before the lookup.
    constexpr const char* kEngineImageName = "MorvaEngine.dll";
    constexpr const char* kSpritePrefix = "sprite:";
    constexpr const char* kFontPrefix = "font:";
    constexpr const char* kMeshPrefix = "mesh:";
    constexpr const char* kMaterialPrefix = "material:";
    constexpr char kReferenceMark = '@';
    constexpr char kComponentMark = '#';

    std::string Text(const core::string& text) { return std::string(text.c_str()); }

    // Returns false so that a caller can report and leave in one statement. A line of 0 stands for
    // no line of its own, and the field's line is used instead.
    bool Fail(const DataFolderField& field, int32_t line, const std::string& message, core::string& error)
    {
        error = ContentError(Text(field.file), line != 0 ? line : field.line, message).c_str();
        return false;
    }

    // [SECTION] Colours and enums by name
    bool ParseColor(const std::string& text, float rgba[4])
    {
        // Accepts '#' with six or eight hex digits and leaves rgba untouched otherwise. The cast
        // to unsigned char is needed because isxdigit is undefined for negative char values.
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#' ||
            !std::all_of(text.begin() + 1, text.end(), [](char c) { return isxdigit((unsigned char)c) != 0; }))
            return false;
        // Presetting all four channels gives a six-digit colour an alpha of 1.
        for (int i = 0; i < 4; ++i)
            rgba[i] = 1.0f;
        // Reads pairs of digits at offsets 1, 3, 5 and perhaps 7. "#FF8000" gives 1.0, 128/255
        // (about 0.502) and 0.0, then stops because offset 7 is its length.
        for (size_t i = 0; 1 + i * 2 < text.size(); ++i)
            rgba[i] = (float)strtol(text.substr(1 + i * 2, 2).c_str(), nullptr, 16) / 255.0f;
        return true;
    }

    // The names content files may give for the enums its scenes use (numbers always do).
    struct EnumName
    {
        const char* enumClass;  // the enum's full name
        const char* name;
        int32_t value;
    };
    // Matched exactly, case included, on the full class name that FullName returns and on the
    // value's name. An enum without rows here can still be given as a number. The names of an enum
    // are also listed, in this order, in the message for a bad value.
    constexpr EnumName kEnumNames[] = {
        { "MorvaEngine.UI.Type", "Simple", 0 },
        { "MorvaEngine.UI.Type", "Sliced", 1 },
        { "MorvaEngine.UI.Type", "Tiled", 2 },
        { "MorvaEngine.UI.Type", "Filled", 3 },
        { "MorvaEngine.TextAnchor", "UpperLeft", 0 },
        { "MorvaEngine.TextAnchor", "UpperCenter", 1 },
        { "MorvaEngine.TextAnchor", "UpperRight", 2 },
        { "MorvaEngine.TextAnchor", "MiddleLeft", 3 },
        { "MorvaEngine.TextAnchor", "MiddleCenter", 4 },
        { "MorvaEngine.TextAnchor", "MiddleRight", 5 },
        { "MorvaEngine.TextAnchor", "LowerLeft", 6 },
        { "MorvaEngine.TextAnchor", "LowerCenter", 7 },
        { "MorvaEngine.TextAnchor", "LowerRight", 8 },
        { "MorvaEngine.FontStyle", "Normal", 0 },
        { "MorvaEngine.FontStyle", "Bold", 1 },
        { "MorvaEngine.FontStyle", "Italic", 2 },
        { "MorvaEngine.FontStyle", "BoldAndItalic", 3 },
        { "MorvaEngine.HorizontalWrapMode", "Wrap", 0 },
        { "MorvaEngine.HorizontalWrapMode", "Overflow", 1 },
        { "MorvaEngine.VerticalWrapMode", "Truncate", 0 },
        { "MorvaEngine.VerticalWrapMode", "Overflow", 1 },
        { "MorvaEngine.UI.ScaleMode", "ConstantPixelSize", 0 },
        { "MorvaEngine.UI.ScaleMode", "ScaleWithScreenSize", 1 },
        { "MorvaEngine.UI.ScaleMode", "ConstantPhysicalSize", 2 },
        { "MorvaEngine.UI.ScreenMatchMode", "MatchWidthOrHeight", 0 },
        { "MorvaEngine.UI.ScreenMatchMode", "Expand", 1 },
        { "MorvaEngine.UI.ScreenMatchMode", "Shrink", 2 },
        { "MorvaEngine.UI.ContentType", "Standard", 0 },
        { "MorvaEngine.UI.ContentType", "Alphanumeric", 4 },
        { "MorvaEngine.UI.ContentType", "Password", 7 },
        { "MorvaEngine.UI.LineType", "SingleLine", 0 },
        { "MorvaEngine.UI.ToggleTransition", "None", 0 },
        { "MorvaEngine.UI.ToggleTransition", "Fade", 1 },
        { "MorvaEngine.UI.Transition", "None", 0 },
        { "MorvaEngine.UI.Transition", "ColorTint", 1 },
        { "MorvaEngine.UI.Transition", "SpriteSwap", 2 },
        { "MorvaEngine.Events.ListenerArgumentMode", "UseEventArguments", 0 },
        { "MorvaEngine.Events.ListenerArgumentMode", "NoArgument", 1 },
        { "MorvaEngine.Events.ListenerArgumentMode", "ObjectArgument", 2 },
        { "MorvaEngine.Events.ListenerArgumentMode", "IntArgument", 3 },
        { "MorvaEngine.Events.ListenerArgumentMode", "FloatArgument", 4 },
        { "MorvaEngine.Events.ListenerArgumentMode", "StringArgument", 5 },
        { "MorvaEngine.Events.ListenerArgumentMode", "BoolArgument", 6 },
        { "MorvaEngine.Events.ListenerState", "Off", 0 },
        { "MorvaEngine.Events.ListenerState", "On", 1 },
        { "MorvaEngine.Events.ListenerState", "OnAtRuntime", 2 },
    };

    // The type names compared in this code, such as "MorvaEngine.Color", have to be spelled in the
    // form this returns.
    std::string FullName(const QuoraxClass* klass)
    {
        char buffer[512];
        QuoraxClassGetFullName(klass, buffer, sizeof(buffer));
        return buffer;
    }

    // Looks in the MorvaEngine namespace of the engine's own image. The caller checks the result
    // for null before using it.
    const QuoraxClass* EngineClass(const char* name)
    {
        return QuoraxClassFromName(QuoraxImageFromName(kEngineImageName), "MorvaEngine", name);
    }

    // [SECTION] The objects and components a reference names
    // The managed class of a component: a script's instance class, a native one's wrapper.
    const QuoraxClass* ComponentClass(Morva::Component& component, QuoraxObject*& managed)
    {
        // A script without an instance leaves managed null, and so does a missing wrapper; the
        // class is then null and a reference search passes over the component.
        if (ManagedBehaviour* behaviour = dynamic_cast<ManagedBehaviour*>(&component))
            managed = reinterpret_cast<QuoraxObject*>(behaviour->GetInstance());
        else
            managed = reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(&component));
        return managed != nullptr ? QuoraxObjectGetClass(managed) : nullptr;
    }

    // Takes the short or the full name of exactly this class. A base class's name does not match,
    // so "#Type" has to name the component's own class.
    bool NamesClass(const QuoraxClass* klass, const std::string& name)
    {
        return name == QuoraxClassGetName(klass) || name == FullName(klass);
    }

    // Turns the content value of one field into the JSON the transfer reads, led by the managed
    // type. Value is the entry and calls itself through the other methods for nested data. The
    // references it holds must outlive it, and the allocator must be that of the document the
    // result is added to, since the JSON values live in its memory.
    class ValueReader
    {
    public:
        ValueReader(const DataFolderField& field, const ContentScope& scope, JsonDocument::AllocatorType& allocator, core::string& error)
            : m_Field(field), m_Scope(scope), m_Allocator(allocator), m_Error(error)
        {
        }

        // With isArray set, klass is the class of an element, not of the array.
        bool Value(const ContentNode& node, const QuoraxClass* klass, bool isArray, JsonValue& out);

    private:
        // Hides the function of the same name outside the class, hence the leading :: in the call.
        // It fills in the field and the error and reports at the node's own line.
        bool Fail(const ContentNode& node, const std::string& message) { return ::Fail(m_Field, node.line, message, m_Error); }
        bool Reference(const ContentNode& node, const QuoraxClass* klass, JsonValue& out);
        bool Fields(const ContentNode& node, const QuoraxClass* klass, JsonValue& out);
        bool Enum(const ContentNode& node, const QuoraxClass* klass, JsonValue& out);
        bool Struct(const ContentNode& node, const QuoraxClass* klass, JsonValue& out);

        const DataFolderField& m_Field;
        const ContentScope& m_Scope;
        JsonDocument::AllocatorType& m_Allocator;
        core::string& m_Error;
    };

    // Resolves the text to a live object, checks that its managed class fits klass, and writes the
    // object's instance ID as JSON. A null node skips both steps and keeps kInstanceIDNone.
    bool ValueReader::Reference(const ContentNode& node, const QuoraxClass* klass, JsonValue& out)
    {
        InstanceID id = kInstanceIDNone;
        if (node.kind != ContentNode::kNull)
        {
            if (!node.IsString())
                return Fail(node, "a reference is \"@path\", \"@path#Type\", \"sprite:...\", \"font:...\", \"mesh:...\", \"material:...\" or null, not " + std::string(node.KindName()));
            const std::string& text = node.text;
            QuoraxObject* target = nullptr;
            // rfind with position 0 can match only at the start, so this is a starts-with test.
            if (text.rfind(kSpritePrefix, 0) == 0 || text.rfind(kFontPrefix, 0) == 0 || text.rfind(kMeshPrefix, 0) == 0 ||
                text.rfind(kMaterialPrefix, 0) == 0)
            {
                // The whole text is looked up, prefix included. An unknown name comes back as
                // kInstanceIDNone, and the fault is reported when the ID leads to no object.
                id = m_Scope.FindAsset(text.c_str());
                Object* asset = Object::IDToPointer(id);
                if (asset == nullptr)
                    return Fail(node, "no asset \"" + text + "\" in this build");
                // The wrapper is fetched for its class, which the check at the end compares with
                // the field's type; this refuses, for example, a font in a sprite field.
                target = reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(asset));
            }
            else if (!text.empty() && text[0] == kReferenceMark)
            {
                // Object names may hold '#' ("1#tglServer"): the whole text names an object
                // first, else the part after the last '#' is a type.
                size_t mark = std::string::npos;
                // For "@1#tglServer" this finds the object "1#tglServer" at once. For
                // "@Panel/1#tglServer#Toggle" it finds nothing, and the split at the last '#'
                // gives the object "Panel/1#tglServer" and the type "Toggle".
                GameObject* gameObject = m_Scope.FindObject(text.substr(1).c_str());
                if (gameObject == nullptr)
                {
                    mark = text.rfind(kComponentMark);
                    if (mark != std::string::npos && mark > 0)
                        gameObject = m_Scope.FindObject(text.substr(1, mark - 1).c_str());
                    else
                        mark = std::string::npos;
                }
                // mark counts from the '@', so the path is mark - 1 characters long: in
                // "@Menu#Button" mark is 5, the path is the 4 characters "Menu" and the type
                // starts at 6.
                const std::string path = text.substr(1, mark == std::string::npos ? std::string::npos : mark - 1);
                if (gameObject == nullptr)
                    return Fail(node, "no object \"" + path + "\" in this scene or prefab");
                QuoraxObject* wrapper = reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(gameObject));
                // Without a type, a field that can hold a GameObject gets the object itself. Other
                // fields, and texts with a type, go on to search the object's components.
                if (mark == std::string::npos && QuoraxClassHasParent(QuoraxObjectGetClass(wrapper), klass))
                    target = wrapper, id = gameObject->GetInstanceID();
                else
                {
                    const std::string type = mark == std::string::npos ? std::string() : text.substr(mark + 1);
                    int found = 0;
                    // Runs through all components even after a match, so that two candidates are
                    // reported as ambiguous instead of the first being taken silently.
                    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                    {
                        Morva::Component* component = gameObject->GetComponentPtrAtIndex(i);
                        QuoraxObject* managed = nullptr;
                        const QuoraxClass* componentClass = ComponentClass(*component, managed);
                        // Without a type, any component whose class is klass or derives from it is
                        // a candidate. With a type, the name alone decides here and the fit to the
                        // field is checked afterwards.
                        if (componentClass == nullptr || (type.empty() ? !QuoraxClassHasParent(componentClass, klass) : !NamesClass(componentClass, type)))
                            continue;
                        // The post-increment keeps the first match as the target while later ones
                        // still add to the count.
                        if (found++ == 0)
                            target = managed, id = component->GetInstanceID();
                    }
                    if (found == 0)
                        return Fail(node, "\"" + path + "\" has no " + (type.empty() ? FullName(klass) : type) + " component");
                    if (found > 1)
                        return Fail(node, "\"" + path + "\" has " + std::to_string(found) + " " + (type.empty() ? FullName(klass) : type) +
                                              " components: name one with #Type");
                }
            }
            else
                return Fail(node, "a reference is \"@path\", \"@path#Type\", \"sprite:...\", \"font:...\", \"mesh:...\" or \"material:...\", not \"" + text + "\"");
            // Catches a component picked by name that the field cannot hold, such as "@Menu#Image"
            // in a field of type Button.
            if (target == nullptr || !QuoraxClassHasParent(QuoraxObjectGetClass(target), klass))
                return Fail(node, "\"" + text + "\" is no " + FullName(klass));
        }
        // A reference is an object of two numbers. The instance ID goes into m_FileID and m_PathID
        // is 0; a null reference has kInstanceIDNone in the same form.
        out.SetObject();
        out.AddMember("m_FileID", JsonValue((int)id), m_Allocator);
        out.AddMember("m_PathID", JsonValue(0), m_Allocator);
        return true;
    }

    // A whole number is taken as it is, without looking it up among the names. A text has to match
    // a row of this enum's class, so "Overflow" gives 1 for either wrap mode but nothing for a
    // FontStyle.
    bool ValueReader::Enum(const ContentNode& node, const QuoraxClass* klass, JsonValue& out)
    {
        if (node.IsNumber() && node.integer)
        {
            out.SetInt((int)node.number);
            return true;
        }
        const std::string name = FullName(klass);
        for (const EnumName& entry : kEnumNames)
        {
            if (node.IsString() && name == entry.enumClass && node.text == entry.name)
            {
                out.SetInt(entry.value);
                return true;
            }
        }
        // Collects the names for the message. For FontStyle it ends in "or one of Normal, Bold,
        // Italic, BoldAndItalic"; for an enum without rows that part is left out.
        std::string known;
        for (const EnumName& entry : kEnumNames)
        {
            if (name == entry.enumClass)
                known += std::string(known.empty() ? "" : ", ") + entry.name;
        }
        return Fail(node, "a " + name + " is a whole number" + (known.empty() ? std::string() : " or one of " + known));
    }

    // Value types: colours from "#RRGGBB[AA]", vectors from [x, y, ...], others by their fields.
    bool ValueReader::Struct(const ContentNode& node, const QuoraxClass* klass, JsonValue& out)
    {
        static const char* const kAxes[] = { "x", "y", "z", "w" };
        static const char* const kChannels[] = { "r", "g", "b", "a" };
        const std::string name = FullName(klass);
        // The short form applies to a text. A colour given as an object falls through to Fields
        // and is read channel by channel.
        if ((name == "MorvaEngine.Color" || name == "MorvaEngine.Color32") && node.IsString())
        {
            float rgba[4];
            if (!ParseColor(node.text, rgba))
                return Fail(node, "a colour is \"#RRGGBB\" or \"#RRGGBBAA\"");
            out.SetObject();
            for (int i = 0; i < 4; ++i)
            {
                // Color holds channels from 0 to 1, Color32 whole numbers from 0 to 255. Rounding
                // brings back the byte that was read: "80" became 128/255 and returns as 128,
                // where cutting off the fraction could lose one.
                JsonValue channel;
                if (name == "MorvaEngine.Color")
                    channel.SetDouble(rgba[i]);
                else
                    channel.SetInt((int)lrintf(rgba[i] * 255.0f));
                out.AddMember(JsonValue(kChannels[i], m_Allocator), channel, m_Allocator);
            }
            return true;
        }
        // Stays 0 for other types, which sends them on to Fields.
        const int axes = name == "MorvaEngine.Vector2" ? 2 : name == "MorvaEngine.Vector3" ? 3 : name == "MorvaEngine.Vector4" ? 4 : 0;
        if (axes > 0 && node.IsArray())
        {
            // The count has to be exact: [1, 2] for a Vector3 is refused, not filled up with zero.
            if (node.items.size() != (size_t)axes || !std::all_of(node.items.begin(), node.items.end(), [](const ContentNode& n) { return n.IsNumber(); }))
                return Fail(node, "a " + name + " is [" + std::string(axes == 2 ? "x, y" : axes == 3 ? "x, y, z" : "x, y, z, w") + "]");
            out.SetObject();
            for (int i = 0; i < axes; ++i)
                out.AddMember(JsonValue(kAxes[i], m_Allocator), JsonValue(node.items[(size_t)i].number), m_Allocator);
            return true;
        }
        return Fields(node, klass, out);
    }

    // Reads an object member by member against the fields of klass. Fields the content leaves out
    // get no JSON member, and an unknown name is a fault at that member's line.
    bool ValueReader::Fields(const ContentNode& node, const QuoraxClass* klass, JsonValue& out)
    {
        if (!node.IsObject())
            return Fail(node, "a " + FullName(klass) + " is an object of its fields, not " + node.KindName());
        out.SetObject();
        for (const auto& member : node.members)
        {
            const QuoraxField* field = QuoraxClassGetFieldFromName(klass, member.key.c_str());
            // A static field belongs to the class and not to the instance being filled, so it is
            // treated as unknown.
            if (field == nullptr || (QuoraxFieldGetFlags(field) & kQuoraxFieldStatic) != 0)
                return Fail(member.value, FullName(klass) + " has no field \"" + member.key + "\"");
            // The type code tells whether the field is an array, and the class passed on is then
            // that of its elements, as Value expects.
            const QuoraxType* type = QuoraxFieldGetType(field);
            const uint8_t code = QuoraxTypeGetTypeCode(type);
            JsonValue value;
            if (!Value(member.value, QuoraxTypeGetClassOrElementClass(type), code == kQuoraxTypeCodeSZArray, value))
                return false;
            // RapidJSON moves the value into out and leaves the local one null. The name is copied
            // into the allocator, so it does not depend on the content node.
            out.AddMember(JsonValue(member.key.c_str(), m_Allocator), value, m_Allocator);
        }
        return true;
    }

    // Chooses the reader by the managed type, and the order of the tests matters. Lists and arrays
    // come first, then enums, the basic types, other value types, references to engine objects,
    // and last plain classes, which are read by their fields.
    bool ValueReader::Value(const ContentNode& node, const QuoraxClass* klass, bool isArray, JsonValue& out)
    {
        if (klass == nullptr)
            return Fail(node, "the field's type is not known to the build");
        // Lists read as arrays of their element.
        const std::string name = FullName(klass);
        // The isArray test keeps an array of lists from being taken for one list. A List<int>[]
        // given as [[1, 2], [3]] is read as an array first, and each item then comes back here as
        // a list of int.
        if (!isArray && QuoraxClassIsGenericInstance(klass) && name.rfind("System.Collections.Generic.List`1", 0) == 0)
            return Value(node, QuoraxClassGetGenericArgument(klass, 0), true, out);
        if (isArray)
        {
            // A null array stays null and is kept apart from an empty one, which is written as [].
            if (node.kind == ContentNode::kNull)
            {
                out.SetNull();
                return true;
            }
            if (!node.IsArray())
                return Fail(node, "an array of " + name + " is [ ... ], not " + node.KindName());
            out.SetArray();
            for (const ContentNode& item : node.items)
            {
                // isArray is false for an item, because klass already is the class of the element.
                JsonValue element;
                if (!Value(item, klass, false, element))
                    return false;
                out.PushBack(element, m_Allocator);
            }
            return true;
        }
        const uint8_t code = QuoraxTypeGetTypeCode(QuoraxClassGetType(klass));
        // Tested before the basic types so that an enum can be given by name as well as by number.
        if (QuoraxClassIsEnum(klass))
            return Enum(node, klass, out);
        switch (code)
        {
            case kQuoraxTypeCodeBoolean:
                if (node.kind != ContentNode::kBool)
                    return Fail(node, "a bool is true or false, not " + std::string(node.KindName()));
                out.SetBool(node.boolean);
                return true;
            case kQuoraxTypeCodeI1:
            case kQuoraxTypeCodeU1:
            case kQuoraxTypeCodeI2:
            case kQuoraxTypeCodeU2:
            case kQuoraxTypeCodeI4:
            case kQuoraxTypeCodeU4:
            case kQuoraxTypeCodeI8:
            case kQuoraxTypeCodeU8:
            case kQuoraxTypeCodeChar:
                // Char belongs to this group, so a character is given by its code: 65 and not "A".
                if (!node.IsNumber() || !node.integer)
                    return Fail(node, "a " + name + " is a whole number, not " + node.KindName());
                out.SetInt64((int64_t)node.number);
                return true;
            case kQuoraxTypeCodeR4:
            case kQuoraxTypeCodeR8:
                // Whole numbers are accepted for float and double fields as well.
                if (!node.IsNumber())
                    return Fail(node, "a " + name + " is a number, not " + node.KindName());
                out.SetDouble(node.number);
                return true;
            case kQuoraxTypeCodeString:
                // Null is passed on as null, which differs from an empty text.
                if (node.kind == ContentNode::kNull)
                {
                    out.SetNull();
                    return true;
                }
                if (!node.IsString())
                    return Fail(node, "a text field takes a text, not " + std::string(node.KindName()));
                // The explicit length keeps a NUL inside the text, and the allocator makes
                // RapidJSON store a copy of its own.
                out.SetString(node.text.c_str(), (rapidjson::SizeType)node.text.size(), m_Allocator);
                return true;
            default: break;
        }
        if (QuoraxClassIsValueType(klass))
            return Struct(node, klass, out);
        // Classes deriving from MorvaEngine.Object are stored as references to existing objects.
        // This has to come before Fields, which would ask for an object of fields where the
        // content names a target.
        if (const QuoraxClass* engineObject = EngineClass("Object"); engineObject != nullptr && QuoraxClassHasParent(klass, engineObject))
            return Reference(node, klass, out);
        if (node.kind == ContentNode::kNull)
        {
            out.SetNull();
            return true;
        }
        return Fields(node, klass, out);
    }

    // Every member of given (a content object) must be in written (the instance written back):
    // a field the serializer leaves out is no serialized field.
    bool CheckWritten(const DataFolderField& field, const ContentNode& given, const ContentNode& written, const std::string& where,
                      core::string& error)
    {
        if (given.IsObject())
        {
            // Without an object on the written side there are no member names to compare, so the
            // value passes.
            if (!written.IsObject())
                return true;
            // The check goes one way: the instance may write back more members than the content
            // gave.
            for (const auto& member : given.members)
            {
                const ContentNode* stored = written.Find(member.key.c_str());
                if (stored == nullptr)
                    return Fail(field, member.value.line, "\"" + member.key + "\" is not a serialized field of " + where, error);
                // One level down, the member's own name takes the place of the class name in
                // messages.
                if (!CheckWritten(field, member.value, *stored, member.key, error))
                    return false;
            }
        }
        else if (given.IsArray() && written.IsArray())
        {
            // Items are compared in pairs as far as both arrays reach; a difference in length is
            // not reported.
            for (size_t i = 0; i < given.items.size() && i < written.items.size(); ++i)
            {
                if (!CheckWritten(field, given.items[i], written.items[i], where, error))
                    return false;
            }
        }
        // Names are compared and values are not, because the two sides differ in form: a colour
        // text is stored as channels, and a vector given as [x, y, z] as an object.
        return true;
    }

    // [SECTION] Native fields
    enum class NativeKind
    {
        // A whole number, or one of the names in the row.
        kInt,
        // Reaches the setter as the number 1 or 0.
        kBool,
        kFloat,
        // A text read by ParseColor, "#RRGGBB" or "#RRGGBBAA".
        kColor,
        kVector3,    // [x, y, z]
        kAsset,      // one build asset by name, of the row's prefix
        kAssetList,  // an array of them
        kCamera,     // a camera of the scene, "@path" to its object
    };
    struct NativeValueName
    {
        const char* name;
        int32_t value;
    };
    // Describes how one field of one native class is read and set. The kind decides which input is
    // filled, and the setter has to match it: setCamera with kCamera, setAssets with the asset
    // kinds, set with the rest. Rows with setCamera or setAssets may leave set null, since those
    // are tried first.
    struct NativeField
    {
        // Compared for equality with the component's GetClassName, so a row does not cover derived
        // classes.
        const char* className;
        const char* field;
        NativeKind kind;
        // number carries int, bool and float values. color points to four floats: a colour's
        // channels, or a vector's x, y and z in the first three.
        void (*set)(Object& object, double number, const float* color);
        std::vector<NativeValueName> names;  // an int field's names
        const char* assetPrefix = nullptr;   // an asset field's kind of asset
        void (*setAssets)(Object& object, const std::vector<InstanceID>& assets) = nullptr;
        void (*setCamera)(Object& object, Camera& camera) = nullptr;
    };

    // These casts check nothing at run time. They rely on the row's class name having matched the
    // component before its setter is called.
    UI::Canvas& AsCanvas(Object& object) { return static_cast<UI::Canvas&>(object); }
    UI::CanvasGroup& AsGroup(Object& object) { return static_cast<UI::CanvasGroup&>(object); }
    Camera& AsCamera(Object& object) { return static_cast<Camera&>(object); }
    Renderer& AsRenderer(Object& object) { return static_cast<Renderer&>(object); }
    BoxCollider& AsBox(Object& object) { return static_cast<BoxCollider&>(object); }

    void SetMaterials(Object& object, const std::vector<InstanceID>& materials)
    {
        // The count is set before the slots are filled, so the list replaces the old materials. An
        // empty list sets the count to 0.
        AsRenderer(object).SetMaterialCount((int)materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            AsRenderer(object).SetMaterial(materials[i], (int)i);
    }

    const std::vector<NativeField>& NativeFields()
    {
        // Built on the first call and unchanged after that, so pointers to its rows stay valid. A
        // field becomes settable by adding a row; members left out at the end of a row are null.
        // The mesh setter reads a[0], which kAsset guarantees to be there. cullingMask goes
        // through int64_t because converting a negative double straight to uint32_t is undefined:
        // -1 becomes a mask with all 32 bits set.
        static const std::vector<NativeField> fields = {
            { "Canvas", "renderMode", NativeKind::kInt, [](Object& o, double v, const float*) { AsCanvas(o).SetRenderMode((int)v); },
              { { "ScreenSpaceOverlay", 0 }, { "ScreenSpaceCamera", 1 }, { "WorldSpace", 2 } } },
            { "Canvas", "sortingOrder", NativeKind::kInt, [](Object& o, double v, const float*) { AsCanvas(o).SetSortingOrder((int)v); }, {} },
            { "Canvas", "overrideSorting", NativeKind::kBool, [](Object& o, double v, const float*) { AsCanvas(o).SetOverrideSorting(v != 0); }, {} },
            { "Canvas", "pixelPerfect", NativeKind::kBool, [](Object& o, double v, const float*) { AsCanvas(o).SetPixelPerfect(v != 0); }, {} },
            { "Canvas", "planeDistance", NativeKind::kFloat, [](Object& o, double v, const float*) { AsCanvas(o).SetPlaneDistance((float)v); }, {} },
            // A camera canvas draws through this camera, in depth with what the camera draws.
            { "Canvas", "worldCamera", NativeKind::kCamera, nullptr, {}, nullptr, nullptr,
              [](Object& o, Camera& camera) { AsCanvas(o).SetCamera(&camera); } },
            { "CanvasGroup", "alpha", NativeKind::kFloat, [](Object& o, double v, const float*) { AsGroup(o).SetAlpha((float)v); }, {} },
            { "CanvasGroup", "interactable", NativeKind::kBool, [](Object& o, double v, const float*) { AsGroup(o).SetInteractable(v != 0); }, {} },
            { "CanvasGroup", "blocksRaycasts", NativeKind::kBool, [](Object& o, double v, const float*) { AsGroup(o).SetBlocksRaycasts(v != 0); }, {} },
            { "CanvasGroup", "ignoreParentGroups", NativeKind::kBool,
              [](Object& o, double v, const float*) { AsGroup(o).SetIgnoreParentGroups(v != 0); }, {} },
            { "Camera", "clearFlags", NativeKind::kInt, [](Object& o, double v, const float*) { AsCamera(o).SetClearFlags((uint32_t)v); },
              { { "Skybox", 1 }, { "SolidColor", 2 }, { "Depth", 3 }, { "Nothing", 4 } } },
            { "Camera", "backgroundColor", NativeKind::kColor,
              [](Object& o, double, const float* c) { AsCamera(o).SetBackgroundColor(ColorRGBAf(c[0], c[1], c[2], c[3])); }, {} },
            { "Camera", "depth", NativeKind::kFloat, [](Object& o, double v, const float*) { AsCamera(o).SetDepth((float)v); }, {} },
            { "Camera", "orthographic", NativeKind::kBool, [](Object& o, double v, const float*) { AsCamera(o).SetOrthographic(v != 0); }, {} },
            { "Camera", "orthographicSize", NativeKind::kFloat, [](Object& o, double v, const float*) { AsCamera(o).SetOrthographicSize((float)v); }, {} },
            { "Camera", "cullingMask", NativeKind::kInt, [](Object& o, double v, const float*) { AsCamera(o).SetCullingMask((uint32_t)(int64_t)v); }, {} },
            { "MeshFilter", "mesh", NativeKind::kAsset, nullptr, {}, kMeshPrefix,
              [](Object& o, const std::vector<InstanceID>& a) { static_cast<MeshFilter&>(o).SetSharedMesh(a[0]); } },
            { "MeshRenderer", "materials", NativeKind::kAssetList, nullptr, {}, kMaterialPrefix, &SetMaterials },
            { "MeshRenderer", "sortingOrder", NativeKind::kInt,
              [](Object& o, double v, const float*) {
                  // The setter takes the layer and the order together, so the present layer ID and
                  // value are passed back in to keep them while the order changes.
                  Renderer& renderer = AsRenderer(o);
                  renderer.SetSortingFields((int32_t)renderer.GetSortingLayerID(), (int16_t)renderer.GetSortingLayerValue(), (int16_t)v);
              },
              {} },
            // A box sized to its object's mesh lets the pointer pick the object.
            { "BoxCollider", "size", NativeKind::kVector3,
              [](Object& o, double, const float* v) { AsBox(o).SetSize(Vector3f(v[0], v[1], v[2])); }, {} },
            { "BoxCollider", "center", NativeKind::kVector3,
              [](Object& o, double, const float* v) { AsBox(o).SetCenter(Vector3f(v[0], v[1], v[2])); }, {} },
        };
        return fields;
    }
}

// [SECTION] The scope
void ContentScope::AddObject(const core::string& path, GameObject* gameObject) { m_Objects.emplace_back(path, gameObject); }
void ContentScope::AddAsset(const core::string& name, InstanceID asset) { m_Assets.emplace_back(name, asset); }

// Compares whole paths, case included, and returns the first entry added when a path occurs twice.
// The scope holds plain pointers, so the objects have to outlive it.
GameObject* ContentScope::FindObject(const core::string& path) const
{
    for (const auto& entry : m_Objects)
    {
        if (entry.first == path)
            return entry.second;
    }
    return nullptr;
}

// Names are stored with their prefix, as in "sprite:...". An unknown name gives kInstanceIDNone,
// which callers have to check for.
InstanceID ContentScope::FindAsset(const core::string& name) const
{
    for (const auto& entry : m_Assets)
    {
        if (entry.first == name)
            return entry.second;
    }
    return kInstanceIDNone;
}

// [SECTION] Applying fields
bool ApplyNativeFields(Object& component, const std::vector<DataFolderField>& fields, const ContentScope& scope, core::string& error)
{
    // Fields are set one after another in the given order. When one fails, those before it stay
    // set and those after it are not tried.
    const char* className = component.GetClassName();
    for (const DataFolderField& field : fields)
    {
        const ContentNode& value = *field.value;
        const NativeField* row = nullptr;
        for (const NativeField& candidate : NativeFields())
        {
            if (strcmp(candidate.className, className) == 0 && field.name == candidate.field)
                row = &candidate;
        }
        if (row == nullptr)
        {
            // Lists the fields the table has for this class. With no rows for the class, the
            // message leaves the list out.
            std::string known;
            for (const NativeField& candidate : NativeFields())
            {
                if (strcmp(candidate.className, className) == 0)
                    known += std::string(known.empty() ? "" : ", ") + candidate.field;
            }
            return Fail(field, 0,
                        std::string(className) + " has no field \"" + Text(field.name) + "\" the build sets" +
                            (known.empty() ? std::string() : " (it sets " + known + ")"),
                        error);
        }
        double number = 0.0;
        // Also serves as the buffer for a vector's three numbers. It starts afresh for every
        // field, so nothing carries over from the one before.
        float color[4] = { 0, 0, 0, 1 };
        std::vector<InstanceID> assets;
        Camera* camera = nullptr;
        // An asset of the row's kind, by its build name.
        auto readAsset = [&](const ContentNode& node) {
            // The prefix has to be the row's own, so "material:x" is refused for a mesh field even
            // if such an asset exists.
            if (!node.IsString() || node.text.rfind(row->assetPrefix, 0) != 0)
                return Fail(field, node.line, "\"" + Text(field.name) + "\" names \"" + row->assetPrefix + "...\"", error);
            const InstanceID id = scope.FindAsset(node.text.c_str());
            if (id == kInstanceIDNone)
                return Fail(field, node.line, "no asset \"" + node.text + "\" in this build", error);
            assets.push_back(id);
            return true;
        };
        switch (row->kind)
        {
            case NativeKind::kCamera:
            {
                if (!value.IsString() || value.text.empty() || value.text[0] != kReferenceMark)
                    return Fail(field, 0, "\"" + Text(field.name) + "\" names a camera's object, \"@path\"", error);
                // Everything after the '@' is the object's path; no "#Type" part is split off
                // here.
                GameObject* object = scope.FindObject(value.text.substr(1).c_str());
                if (object == nullptr)
                    return Fail(field, 0, "no object \"" + value.text.substr(1) + "\" in this scene", error);
                // The camera has to be on its object already when the canvas field is applied, so
                // the order in which components are built matters.
                camera = object->QueryComponent<Camera>();
                if (camera == nullptr)
                    return Fail(field, 0, "\"" + value.text.substr(1) + "\" has no camera (its camera comes before the canvas)", error);
                break;
            }
            case NativeKind::kAsset:
                if (!readAsset(value))
                    return false;
                break;
            case NativeKind::kAssetList:
                if (!value.IsArray())
                    return Fail(field, 0, "\"" + Text(field.name) + "\" is an array of \"" + row->assetPrefix + "...\"", error);
                // A bad item returns before the setter runs, so the component keeps the materials
                // it had.
                for (const ContentNode& item : value.items)
                {
                    if (!readAsset(item))
                        return false;
                }
                break;
            case NativeKind::kBool:
                if (value.kind != ContentNode::kBool)
                    return Fail(field, 0, "\"" + Text(field.name) + "\" is true or false", error);
                number = value.boolean ? 1.0 : 0.0;
                break;
            case NativeKind::kFloat:
                if (!value.IsNumber())
                    return Fail(field, 0, "\"" + Text(field.name) + "\" is a number", error);
                number = value.number;
                break;
            case NativeKind::kVector3:
                if (!value.IsArray() || value.items.size() != 3 ||
                    !std::all_of(value.items.begin(), value.items.end(), [](const ContentNode& item) { return item.IsNumber(); }))
                    return Fail(field, 0, "\"" + Text(field.name) + "\" is three numbers [x, y, z]", error);
                // Fills x, y and z into the first three places; the vector setters do not read the
                // fourth.
                for (size_t i = 0; i < value.items.size(); ++i)
                    color[i] = (float)value.items[i].number;
                break;
            case NativeKind::kColor:
                if (!value.IsString() || !ParseColor(value.text, color))
                    return Fail(field, 0, "\"" + Text(field.name) + "\" is a colour \"#RRGGBB[AA]\"", error);
                break;
            case NativeKind::kInt:
            {
                // A whole number is accepted without looking at the names. A text has to match
                // one: "WorldSpace" for renderMode turns number into 2. With any other text found
                // stays false, and the number copied from the node is not used.
                bool found = value.IsNumber() && value.integer;
                number = value.number;
                for (const NativeValueName& name : row->names)
                {
                    if (value.IsString() && value.text == name.name)
                        number = name.value, found = true;
                }
                if (!found)
                    return Fail(field, 0, "\"" + Text(field.name) + "\" is a whole number" + (row->names.empty() ? "" : " or a name the build knows"),
                                error);
                break;
            }
        }
        // Following the pointer relies on the row's kind being kCamera, since that case returns
        // early when there is no camera.
        if (row->setCamera != nullptr)
            row->setCamera(component, *camera);
        else if (row->setAssets != nullptr)
            row->setAssets(component, assets);
        else
            row->set(component, number, color);
    }
    return true;
}

// Converts all fields before touching the instance, so a value that cannot be read leaves it as it
// was. The check of the names comes after the transfer; when that fails, the instance has already
// taken the values.
bool ApplyScriptFields(ManagedBehaviour& behaviour, const std::vector<DataFolderField>& fields, const ContentScope& scope,
                       core::string& error)
{
    // With no fields the instance is not needed, and the later messages can rely on fields[0].
    if (fields.empty())
        return true;
    QuoraxObject* instance = reinterpret_cast<QuoraxObject*>(behaviour.GetInstance());
    if (instance == nullptr)
        return Fail(fields[0], 0, "the script component has no instance: is its class in the build?", error);
    const QuoraxClass* klass = QuoraxObjectGetClass(instance);
    JsonDocument document;
    document.SetObject();
    ContentNode given;
    given.kind = ContentNode::kObject;
    for (const DataFolderField& field : fields)
    {
        const QuoraxField* managed = QuoraxClassGetFieldFromName(klass, field.name.c_str());
        if (managed == nullptr || (QuoraxFieldGetFlags(managed) & kQuoraxFieldStatic) != 0)
            return Fail(field, 0, FullName(klass) + " has no field \"" + Text(field.name) + "\"", error);
        const QuoraxType* type = QuoraxFieldGetType(managed);
        // A reader is made for each field so that its messages carry that field's file and line.
        // It uses the document's allocator because the value is added to that document.
        ValueReader reader(field, scope, document.GetAllocator(), error);
        JsonValue value;
        if (!reader.Value(*field.value, QuoraxTypeGetClassOrElementClass(type), QuoraxTypeGetTypeCode(type) == kQuoraxTypeCodeSZArray, value))
            return false;
        document.AddMember(JsonValue(field.name.c_str(), document.GetAllocator()), value, document.GetAllocator());
        given.members.emplace_back(Text(field.name), *field.value);
    }
    // The document is turned into text because JsonReadTransfer takes its input as a string.
    JsonStringBuffer buffer;
    JsonCompactWriter writer(buffer);
    document.Accept(writer);
    JsonReadTransfer read(buffer.GetString());
    TransferManagedFields(read, behaviour.GetInstance(), behaviour.GetClass(), behaviour.GetScriptCache());

    // Writes the instance back through the same field transfer. A name that is missing from this
    // output was not taken in by the serializer either.
    JsonWriteTransfer write;
    TransferManagedFields(write, behaviour.GetInstance(), behaviour.GetClass(), behaviour.GetScriptCache());
    core::string written;
    write.OutputToString(written);
    ContentNode stored;
    std::string parseError;
    // Parsing the output into a ContentNode gives it the same form as the content, so CheckWritten
    // can walk both side by side.
    if (!ParseContentJson(written.c_str(), "written", stored, parseError))
        return Fail(fields[0], 0, "the instance does not write back: " + parseError, error);
    for (const DataFolderField& field : fields)
    {
        // Wrapping the value in an object with one member lets CheckWritten test the field's own
        // name as well as the names inside it. The member gets the field's line, so a missing
        // field is reported where the field stands.
        ContentNode one;
        one.kind = ContentNode::kObject;
        one.members.emplace_back(Text(field.name), *field.value);
        one.members.back().value.line = field.line;
        if (!CheckWritten(field, one, stored, FullName(klass), error))
            return false;
    }
    return true;
}

// Returns true when this call started the module, which makes the caller the one to stop it. A
// registered table callback is taken as the sign that it was started elsewhere, and nothing is
// done.
bool StartContentFieldTransfers()
{
    if (GetEngineCallbacks().serializationTablesBuilt.IsRegistered(&BuildJsonTransferTables))
        return false;
    JsonSerializeModuleStart();
    return true;
}

// Stops the module without asking who started it, so call it only after StartContentFieldTransfers
// returned true.
void StopContentFieldTransfers() { JsonSerializeModuleStop(); }
