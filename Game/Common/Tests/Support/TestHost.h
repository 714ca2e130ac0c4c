/*
 * Constructing a TestHost installs its handler on BaseFun and destroying it takes the handler off,
 * so it has to live as long as the loads that rely on it. The files and the call count are static:
 * a new host starts both afresh, and a second one alive at the same time would share them with the
 * first.
 */
#pragma once
// A host handler for the base services' tests: file loads (operations 0 and 6) answered
// from files the test puts in memory, every call counted.

#include <map>
#include <string>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"

namespace game_test
{
    class TestHost
    {
    public:
        TestHost()
        {
            s_Files.clear();
            s_Calls = 0;
            game::BaseFun::noHost = false;
            game::BaseFun::hostHandler = game::HostHandler::Create([](int32_t operation, game::ObjectArray arguments, game::ObjectArray) {
                return Answer(operation, arguments);
            });
        }
        ~TestHost() { game::BaseFun::hostHandler = nullptr; }
        void Put(const std::string& path, std::vector<uint8_t> bytes) { s_Files[path] = std::move(bytes); }
        void Remove(const std::string& path) { s_Files.erase(path); }
        int Calls() const { return s_Calls; }

    private:
        static Ref<System::Object> Answer(int32_t operation, const game::ObjectArray& arguments);
        static inline std::map<std::string, std::vector<uint8_t>> s_Files;
        static inline int s_Calls = 0;
    };

    inline Ref<System::Object> TestHost::Answer(int32_t operation, const game::ObjectArray& arguments)
    {
        // Counted before the operation is checked, so unanswered operations and unknown paths
        // count too.
        ++s_Calls;
        if (operation != game::BaseFun::kOpLoadFile && operation != game::BaseFun::kOpReadFile)
            return nullptr;
        Ref<System::String> path = Cast<System::String>(arguments->at(0));
        // The first conversion has no buffer and only measures: an accented letter can be one
        // UTF-16 unit but two UTF-8 bytes, so the string's own length can't size the key.
        std::string key(QuoraxUTF16ToUTF8(path->Chars(), (size_t)path->get_Length(), nullptr), '\0');
        QuoraxUTF16ToUTF8(path->Chars(), (size_t)path->get_Length(), key.data());
        auto found = s_Files.find(key);
        if (found == s_Files.end())
            return nullptr;
        Ref<game::LoadResult> result = New<game::LoadResult>();
        result->status = game::LoadResult::kDone;
        result->bytes = Array<uint8_t>::New((int32_t)found->second.size());
        // An empty file still answers kDone with a zero-length array, while an unknown path
        // answers null.
        if (!found->second.empty())
            memcpy(result->bytes->data(), found->second.data(), found->second.size());
        return result;
    }
}
