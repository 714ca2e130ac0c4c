#pragma once
// The scrolling notice's fixed texts: the default line and the separators after one-time
// texts (B), after standing texts when one-time texts head the pass (C) and otherwise (A).

namespace game::scrolling_notice_texts
{
    inline constexpr const char* kDefaultText = "Welcome! Have a good game.";
    inline constexpr const char* kSeparatorA = "        ";
    inline constexpr const char* kSeparatorB = "    ***    ";
    inline constexpr const char* kSeparatorC = "        ";
}
