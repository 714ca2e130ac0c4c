#include "Tools/BindingsGen/BindingsGen.h"

#include <fstream>
#include <set>
#include <sstream>

namespace bindingsgen
{
    namespace
    {
        const char kHeader[] = "area\tname\tfunction";

        bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
        bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

        // Identifiers joined by the separator, nothing else.
        bool IsJoinedIdentifiers(const std::string& text, const std::string& separator)
        {
            if (text.empty())
                return false;
            size_t i = 0;
            for (;;)
            {
                if (i >= text.size() || !IsIdentifierStart(text[i]))
                    return false;
                while (i < text.size() && IsIdentifierChar(text[i]))
                    ++i;
                if (i == text.size())
                    return true;
                if (text.compare(i, separator.size(), separator) != 0)
                    return false;
                i += separator.size();
            }
        }

        bool IsAreaName(const std::string& text)
        {
            if (text.empty())
                return false;
            for (char c : text)
                if (!IsIdentifierChar(c) || c == '_')
                    return false;
            return text[0] >= 'A' && text[0] <= 'Z';
        }

        // Bare registration names only: the runtime finds them from the managed side's
        // resolution name by its text before "(".
        bool IsRegistrationName(const std::string& name)
        {
            const size_t colons = name.find("::");
            if (colons == std::string::npos || name.find("::", colons + 2) != std::string::npos)
                return false;
            return IsJoinedIdentifiers(name.substr(0, colons), ".") && name.find('.') < colons &&
                   IsJoinedIdentifiers(name.substr(colons + 2), "::");
        }

        std::string Lower(const std::string& text)
        {
            std::string out = text;
            for (char& c : out)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            return out;
        }

        std::vector<std::string> SplitTabs(const std::string& line)
        {
            std::vector<std::string> fields;
            size_t start = 0;
            for (;;)
            {
                const size_t tab = line.find('\t', start);
                fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
                if (tab == std::string::npos)
                    return fields;
                start = tab + 1;
            }
        }

        std::string At(int line, const std::string& message)
        {
            return "line " + std::to_string(line) + ": " + message;
        }
    }

    std::string ClassOf(const std::string& name)
    {
        const size_t colons = name.find("::");
        return colons == std::string::npos ? std::string() : name.substr(0, colons);
    }

    std::string ShortClassOf(const std::string& name)
    {
        const std::string klass = ClassOf(name);
        const size_t dot = klass.rfind('.');
        return dot == std::string::npos ? klass : klass.substr(dot + 1);
    }

    bool ParseTable(const std::string& text, std::vector<Row>& rows, std::string& error)
    {
        rows.clear();
        std::istringstream in(text);
        std::string line;
        int lineNumber = 0;
        bool sawHeader = false;
        std::map<std::string, int> nameLines;
        std::map<std::string, std::string> classAreas;
        std::set<std::string> closedClasses;
        std::string currentClass;
        while (std::getline(in, line))
        {
            ++lineNumber;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            if (!sawHeader)
            {
                if (line != kHeader)
                {
                    error = At(lineNumber, "the header must be 'area<TAB>name<TAB>function'");
                    return false;
                }
                sawHeader = true;
                continue;
            }
            std::vector<std::string> fields = SplitTabs(line);
            if (fields.size() == 2)
                fields.emplace_back();
            if (fields.size() != 3)
            {
                error = At(lineNumber, "expected 3 tab-separated fields, found " + std::to_string(fields.size()));
                return false;
            }
            Row row{ fields[0], fields[1], fields[2], lineNumber };
            if (!IsAreaName(row.area))
            {
                error = At(lineNumber, "bad area '" + row.area + "'");
                return false;
            }
            if (!IsRegistrationName(row.name))
            {
                error = At(lineNumber, "bad internal-call name '" + row.name + "' (Namespace.Class::Method, no parameter list)");
                return false;
            }
            if (!row.function.empty() && !IsJoinedIdentifiers(row.function, "::"))
            {
                error = At(lineNumber, "bad native function '" + row.function + "'");
                return false;
            }
            const auto seen = nameLines.find(row.name);
            if (seen != nameLines.end())
            {
                error = At(lineNumber, "duplicate internal call '" + row.name + "' (first on line " + std::to_string(seen->second) + ")");
                return false;
            }
            nameLines.emplace(row.name, lineNumber);

            const std::string klass = ClassOf(row.name);
            if (klass != currentClass)
            {
                if (closedClasses.count(klass) != 0)
                {
                    error = At(lineNumber, "the rows of class '" + klass + "' are not together");
                    return false;
                }
                if (!currentClass.empty() && !(Lower(currentClass) < Lower(klass)))
                {
                    error = At(lineNumber, "class '" + klass + "' comes before '" + currentClass + "' in case-insensitive order");
                    return false;
                }
                if (!currentClass.empty())
                    closedClasses.insert(currentClass);
                currentClass = klass;
            }
            const auto area = classAreas.emplace(klass, row.area);
            if (area.first->second != row.area)
            {
                error = At(lineNumber, "class '" + klass + "' is in area '" + area.first->second + "', not '" + row.area + "'");
                return false;
            }
            rows.push_back(std::move(row));
        }
        if (!sawHeader)
        {
            error = "the table has no header line";
            return false;
        }
        return true;
    }

    std::string AreaBindingsFolder(const std::string& area)
    {
        // The platform services' bindings sit above the application shell, under the bridge.
        if (area == "Platform")
            return "Runtime/Scripting/ScriptBindings/Platform";
        return "Runtime/" + area + "/ScriptBindings";
    }

    std::string UnitFileName(const std::string& area)
    {
        return area + "Bindings.gen";
    }

    std::map<std::string, std::string> GenerateUnits(const std::vector<Row>& rows)
    {
        std::map<std::string, std::vector<size_t>> bound;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            std::vector<size_t>& list = bound[rows[i].area];
            if (!rows[i].function.empty())
                list.push_back(i);
        }
        std::map<std::string, std::string> units;
        for (const auto& [area, indices] : bound)
        {
            std::ostringstream out;
            out << "// Generated by morva_bindings_gen from Runtime/Scripting/Bindings/InternalCalls.tsv: do not edit.\n"
                << "// The bound internal calls of the area " << area << ".\n"
                << "#include \"Runtime/Scripting/Bindings/InternalCallRegistry.h\"\n";
            std::set<std::string> headers;
            for (size_t i : indices)
                headers.insert(AreaBindingsFolder(area) + "/" + ShortClassOf(rows[i].name) + "Bindings.h");
            for (const std::string& header : headers)
                out << "#include \"" << header << "\"\n";
            // Each area's names in a namespace of their own: batched compilation may put several
            // units into one translation unit.
            out << "\nnamespace\n{\nnamespace " << area << "CallUnit\n{\n";
            if (indices.empty())
            {
                out << "    InternalCallUnit s_Unit = { \"" << area << "\", nullptr, 0, nullptr };\n";
            }
            else
            {
                out << "    const InternalCallRow kRows[] = {\n";
                for (size_t i : indices)
                    out << "        { \"" << rows[i].name << "\", reinterpret_cast<const void*>(&" << rows[i].function << "), " << i
                        << " },\n";
                out << "    };\n"
                    << "    InternalCallUnit s_Unit = { \"" << area << "\", kRows, " << indices.size() << ", nullptr };\n";
            }
            out << "    [[maybe_unused]] const bool s_Entered = (AddInternalCallUnit(&s_Unit), true);\n"
                << "}\n}\n";
            units.emplace(UnitFileName(area), out.str());
        }
        return units;
    }

    bool WriteFileIfChanged(const std::string& path, const std::string& content)
    {
        {
            std::ifstream existing(path, std::ios::binary);
            if (existing)
            {
                std::ostringstream old;
                old << existing.rdbuf();
                if (old.str() == content)
                    return true;
            }
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        return static_cast<bool>(out);
    }
}
