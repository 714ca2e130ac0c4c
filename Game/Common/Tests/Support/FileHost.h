/*
 * Connects the host requests of BaseFun to files on disk, so that a test can run code that saves
 * and loads and then look at the result. The constructor makes the folder and installs the
 * handler; from then on each request goes through Answer, which uses the path in the arguments as
 * it stands. The public helpers reach the same files directly, without touching the counters.
 * Folder and counters are static, so only one instance may live at a time.
 */
#pragma once
// A host handler over real files in a fresh temporary folder, which is also the persistent
// data path while it lives: the base services' text writes (operation 3) create or replace a
// file, their reads (operation 6) answer the file's text (mode 1) or bytes, nothing for a
// missing file. Every operation is counted. The folder goes with it.

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Game/Common/baseFun/BaseFun.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace game_test
{
    class FileHost
    {
    public:
        FileHost()
        {
            // mkdtemp replaces the X's in place, so this has to be a writable array.
            char pattern[] = "/tmp/morva-files-XXXXXX";
            s_Folder = mkdtemp(pattern) != nullptr ? pattern : "";
            s_Writes = 0;
            s_Reads = 0;
            game::BaseFun::noHost = false;
            game::BaseFun::hostHandler = game::HostHandler::Create([](int32_t operation, game::ObjectArray arguments, game::ObjectArray) {
                return Answer(operation, arguments);
            });
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()",
                                                    QuoraxStringNew(s_Folder.c_str()));
        }
        ~FileHost()
        {
            // The handler goes first, so no later request is answered from the deleted folder.
            game::BaseFun::hostHandler = nullptr;
            system(("rm -rf '" + s_Folder + "'").c_str());
        }
        const std::string& Folder() const { return s_Folder; }
        // Joins without a separator, so names start with a slash: "/a.txt" lands in the folder,
        // while "a.txt" would land beside it and outlive the cleanup.
        std::string Path(const std::string& name) const { return s_Folder + name; }
        void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name), std::ios::binary) << text; }
        bool Exists(const std::string& name) const { return std::ifstream(Path(name)).good(); }
        // A missing file reads as an empty text; Exists tells the two apart.
        std::string Read(const std::string& name) const
        {
            std::ifstream in(Path(name), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        int Writes() const { return s_Writes; }
        int Reads() const { return s_Reads; }

    private:
        static std::string Utf8Of(Ref<System::Object> text)
        {
            Ref<System::String> s = Cast<System::String>(text);
            // The first call has no output buffer and only gives the byte count; the second fills
            // the string.
            std::string out(QuoraxUTF16ToUTF8(s->Chars(), (size_t)s->get_Length(), nullptr), '\0');
            QuoraxUTF16ToUTF8(s->Chars(), (size_t)s->get_Length(), out.data());
            return out;
        }
        static Ref<System::Object> Answer(int32_t operation, const game::ObjectArray& arguments)
        {
            if (operation == game::BaseFun::kOpWriteFile)
            {
                ++s_Writes;
                std::ofstream(Utf8Of(arguments->at(0)), std::ios::binary) << Utf8Of(arguments->at(1));
                return New<System::Object>();
            }
            if (operation != game::BaseFun::kOpReadFile)
                return nullptr;
            // Counted before the file is opened, so reads of missing files count too.
            ++s_Reads;
            std::ifstream in(Utf8Of(arguments->at(0)), std::ios::binary);
            if (!in.good())
                return nullptr;
            std::stringstream content;
            content << in.rdbuf();
            const std::string bytes = content.str();
            Ref<game::LoadResult> result = New<game::LoadResult>();
            result->status = game::LoadResult::kDone;
            result->text = Ref<System::String>(QuoraxStringNew(bytes.c_str()));
            return result;
        }
        static inline std::string s_Folder;
        static inline int s_Writes = 0;
        static inline int s_Reads = 0;
    };
}
