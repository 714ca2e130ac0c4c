#pragma once
// The tile table tests' view of the levelled log: each line as "level text" while the
// capture lives, with the sound player forgotten on both ends (a missing clip's line is how
// the tests see a sound played).

#include <string>
#include <vector>

#include "Game/Common/GameSound.h"
#include "Game/Common/debug/LevelLog.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace mahjong136_test
{
    class LevelLogLines
    {
    public:
        void Start()
        {
            game::GameSound::ResetForTests();
            lines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([this](int32_t level, quorax::Ref<System::String> text) {
                lines.push_back(std::to_string(level) + " " + quorax_test::Utf8(text));
            });
        }
        void Stop()
        {
            game::LevelLog::sink = nullptr;
            game::GameSound::ResetForTests();
        }
        // Lines that hold the text anywhere.
        int32_t Count(const char* part) const
        {
            int32_t count = 0;
            for (const std::string& line : lines)
                count += line.find(part) != std::string::npos ? 1 : 0;
            return count;
        }
        int32_t Errors() const
        {
            int32_t count = 0;
            for (const std::string& line : lines)
                count += line.rfind("2 ", 0) == 0 ? 1 : 0;
            return count;
        }

        std::vector<std::string> lines;
    };
}
