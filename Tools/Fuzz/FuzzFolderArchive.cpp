// The folder archive's unpack: the input is an archive file in a folder of its own; the
// unpack runs to its end (a refusal ends it with a log line), and nothing may be written
// outside the archive's folder. Blocks inflate to at most 1 MiB here.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Game/UI/FolderArchive.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

namespace fuzz_archive
{
    // The behaviour the unpack starts its progress watcher on; nothing steps the watcher.
    class Host final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Host, "", "FuzzFolderArchiveHost", MorvaEngine::ManagedBehaviour)

    public:
        Host() {}
    };
}

QUORAX_REGISTER(fuzz_archive::Host, "Fuzz.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    namespace fs = std::filesystem;
    fs::path s_Root;

    QuoraxObject* StartNothing(QuoraxObject*, QuoraxObject*) { return nullptr; }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    QuoraxAddInternalCall("MorvaEngine.ManagedBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)",
                          reinterpret_cast<const void*>(&StartNothing));
    game::FolderArchive::Host = quorax::New<fuzz_archive::Host>();
    game::FolderArchive::InflateLimit = 1 << 20;
    s_Root = fs::temp_directory_path() / ("fuzz_folder_archive_" + std::to_string(getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fs::remove_all(s_Root);
    const fs::path folder = s_Root / "D";
    fs::create_directories(folder);
    const fs::path archive = folder / "D.farc";
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), (std::streamsize)size);

    fuzz::Managed([&] {
        quorax::Ref<System::Collections::IEnumerator> unpack =
            game::FolderArchive::Unpack(quorax::Ref<System::String>(QuoraxStringNew(archive.string().c_str())));
        for (int steps = 0; steps < 100000 && unpack->MoveNext(); ++steps)
        {
        }
    });

    for (const auto& entry : fs::recursive_directory_iterator(s_Root))
        if (fs::relative(entry.path(), s_Root).begin()->string() != "D")
            fuzz::Fail("the unpack wrote outside the archive's folder");
    fs::remove_all(s_Root);
    return 0;
}
