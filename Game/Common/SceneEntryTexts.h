#pragma once
// The scene entry's fixed texts: the parts of the entry panel's request around the object's
// name and number, the title suffix and the placeholder objects' tag.

namespace game::scene_entry_texts
{
    inline constexpr const char* kPanelPrefix = "Entry";
    inline constexpr const char* kPanelScene = "$EntryScene";
    inline constexpr const char* kPanelSuffix = "$0";
    inline constexpr const char* kTitleSuffix = " (test entry)";
    inline constexpr const char* kPlaceholderTag = "Placeholder";
}
