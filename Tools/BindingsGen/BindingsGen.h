#pragma once
// The internal-call generator: reads the one list of internal calls (a tab-separated table
// with the columns area, name, function) and writes one registration unit per area. It is a
// host program of the build, so it uses the standard library rather than the engine core.
#include <map>
#include <string>
#include <vector>

namespace bindingsgen
{
    struct Row
    {
        std::string area;      // the folder under Runtime/ whose binding library serves it
        std::string name;      // "Namespace.Class::Method"
        std::string function;  // the C++ binding, or empty when not bound yet
        int line = 0;          // 1-based, for messages
    };

    // "MorvaEngine.Experimental.Director.AnimationClipPlayable" of a full name.
    std::string ClassOf(const std::string& name);
    // "AnimationClipPlayable": the binding header is "<Class>Bindings.h".
    std::string ShortClassOf(const std::string& name);

    // Parses and checks the table: the header line, the form of every field, unique names,
    // every class's rows together and the classes in case-insensitive order, one area per
    // class. False with a message naming the line on the first fault.
    bool ParseTable(const std::string& text, std::vector<Row>& rows, std::string& error);

    // "<Area>Bindings.gen" for every area the table names, with its bound rows; an area
    // without bound rows gets a unit that enters nothing.
    std::map<std::string, std::string> GenerateUnits(const std::vector<Row>& rows);
    std::string UnitFileName(const std::string& area);
    // Where an area's binding headers are ("Runtime/<Area>/ScriptBindings/"; the platform
    // services' in "Runtime/Scripting/ScriptBindings/Platform/").
    std::string BindingsFolderOf(const std::string& area);

    // Writes only when the content differs, so unchanged units are not rebuilt.
    bool WriteFileIfChanged(const std::string& path, const std::string& content);
}
