// morva_bindings_gen <InternalCalls.tsv> <output folder>: writes one "<Area>Bindings.gen" per
// area the table names. Exits 1 with the fault on a bad table, writing nothing.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Tools/BindingsGen/BindingsGen.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <InternalCalls.tsv> <output folder>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot read the table\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<bindingsgen::Row> rows;
    std::string error;
    if (!bindingsgen::ParseTable(text.str(), rows, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const auto& [file, content] : bindingsgen::GenerateUnits(rows))
    {
        const std::string path = std::string(argv[2]) + "/" + file;
        if (!bindingsgen::WriteFileIfChanged(path, content))
        {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
