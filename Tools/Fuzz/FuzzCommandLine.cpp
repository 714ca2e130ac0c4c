// The process command line: the input split at zero bytes into arguments, stored, its
// launch switches read, and every argument's text asked for as a switch name. Values found
// must be arguments of the line.
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    std::vector<std::string> s_Texts;
    std::vector<const char*> s_Arguments;
    std::vector<const char*> s_Original;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    s_Original.assign(*argv, *argv + *argc);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    s_Texts.assign(1, "program");
    for (size_t start = 0; start < size;)
    {
        const uint8_t* zero = static_cast<const uint8_t*>(memchr(data + start, 0, size - start));
        const size_t stop = zero != nullptr ? (size_t)(zero - data) : size;
        s_Texts.emplace_back(reinterpret_cast<const char*>(data) + start, stop - start);
        start = stop + 1;
    }
    s_Arguments.clear();
    for (const std::string& text : s_Texts)
        s_Arguments.push_back(text.c_str());
    SetupArgv((int)s_Arguments.size(), s_Arguments.data());

    for (const std::string& text : s_Texts)
    {
        const char* name = text.c_str();
        while (*name == '-')
            ++name;
        const bool present = HasCommandLineArgument(name);
        const std::vector<core::string> values = GetValuesForCommandLineArgument(name);
        if (!present && !values.empty())
            fuzz::Fail("values of a switch that is not there");
        for (const core::string& value : values)
        {
            bool found = false;
            for (const std::string& argument : s_Texts)
                found = found || strcmp(argument.c_str(), value.c_str()) == 0;
            if (!found)
                fuzz::Fail("a switch value that is no argument");
        }
        GetFirstValueForCommandLineArgument(name);
    }
    IsBatchMode();
    // The engine keeps the pointers: leave it the process's own line between inputs.
    SetupArgv((int)s_Original.size(), s_Original.data());
    fuzz::ReleaseFreedShadow();
    return 0;
}
