// The driver of a fuzz target outside the fuzz preset: runs every file named (folders: every
// file inside, recursively, in name order) through the target once. Exits 0 when all ran,
// 1 when a folder or file cannot be read or none was given; a fault stops the run as it
// would stop the fuzzer. CTest replays the seed corpora with it.
//   fuzz_<target> <file or folder>...
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    bool RunFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            fprintf(stderr, "cannot read %s\n", path.c_str());
            return false;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A copy of exactly the input's size, so that reads past it are caught.
        std::vector<uint8_t> input(bytes.begin(), bytes.end());
        LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
        return true;
    }
}

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i)
    {
        std::error_code error;
        if (std::filesystem::is_directory(argv[i], error))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i], error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        }
        else
            files.push_back(argv[i]);
        if (error)
        {
            fprintf(stderr, "cannot read %s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    if (files.empty())
    {
        fprintf(stderr, "usage: %s <file or folder>...\n", argc > 0 ? argv[0] : "fuzz target");
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files)
        if (!RunFile(file))
            return 1;
    printf("%zu inputs ran\n", files.size());
    return 0;
}
