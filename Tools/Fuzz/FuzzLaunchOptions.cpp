// The client's own launch options: the input split at zero bytes into the arguments after
// the program's name. A command line that is taken names its bundle by one of its own
// arguments and a frame limit of -1 (none) or more; one that is refused gives a reason.
#include <string.h>

#include <string>
#include <vector>

#include "Classes/ProcessEntry.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> texts(1, "orlavo");
    for (size_t start = 0; start < size;)
    {
        const uint8_t* zero = static_cast<const uint8_t*>(memchr(data + start, 0, size - start));
        const size_t stop = zero != nullptr ? (size_t)(zero - data) : size;
        texts.emplace_back(reinterpret_cast<const char*>(data) + start, stop - start);
        start = stop + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& text : texts)
        argv.push_back(text.c_str());
    LaunchOptions options;
    const char* reason = nullptr;
    if (!ParseLaunchOptions((int)argv.size(), argv.data(), options, &reason))
    {
        if (reason == nullptr || reason[0] == 0)
            fuzz::Fail("a refused command line gave no reason");
        return 0;
    }
    bool named = false;
    for (size_t i = 1; i < argv.size(); ++i)
        named = named || options.bundlePath == argv[i];
    if (!named)
        fuzz::Fail("the bundle is not one of the arguments");
    if (options.frameLimit < -1)
        fuzz::Fail("a frame limit below -1");
    return 0;
}
