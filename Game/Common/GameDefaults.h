#pragma once
// [SECTION] GameDefaults: values the lobby and the application services share, set once by the
// static constructor, and a few helpers:
//   - GetNow / GetNowText: the request API's local time.
//   - GetLocalTable: the data-folder table (its path read once, at the first need), loaded once;
//     a missing file leaves one fallback line.
//   - IsAllowedText: false at the first of seven patterns (compiled once, ignoring case) that
//     matches, with one error log.
//   - Level progress over the ascending thresholds L (the cumulative experience at which each
//     level starts): within level i, (experience - L[i-1]) of (L[i] - L[i-1]). Experience below
//     L[0] counts as 0 into the first step (L[-1] is never read); at or above every entry the
//     text is "-1" kProgressSeparator "-1" and the fraction 1.

#include "Game/GameImages.h"
#include "Managed/Api/Math/Color.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System::Text::RegularExpressions
{
    class Regex;
}

namespace game
{
    class ConfigTable;
    class SettingsFile;

    // A plain holder of one table.
    class ConfigTableHolder final : public System::Object
    {
        QUORAX_CLASS(ConfigTableHolder, "", "ConfigTableHolder", System::Object)

    public:
        explicit ConfigTableHolder(Ref<ConfigTable> held) { table = held; }
        Ref<ConfigTable> table;
    };

    class GameDefaults final : public System::Object
    {
        QUORAX_CLASS(GameDefaults, "", "GameDefaults", System::Object)
        QUORAX_CCTOR(GameDefaults)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;
        static constexpr int32_t kSlotCount = 7;
        static constexpr const char* kSlotPrefix = "slot_";
        static constexpr const char* kSlotSuffix = "_item";
        static constexpr const char* kLocalTableName = "/localtable.txt";
        static constexpr const char* kLocalTableFallback = "local=0";
        static constexpr const char* kProgressSeparator = "/";
        static constexpr const char* kRefusedSuffix = " is not an allowed text";
        static constexpr const char* kPictureFolder = "avatar";
        static constexpr int32_t kPatternCount = 7;
        static constexpr const char* kPatterns[kPatternCount] = {
            "admin", "^\\s*gm", "system", "official", "<[^>]*>", "https?://", "select\\s.*from",
        };

        static System::DateTime GetNow();
        static StringRef GetNowText();
        static Ref<ConfigTable> GetLocalTable();
        // The settings table the lobby and its panels share (read marks, badges).
        static Ref<ConfigTable> get_SharedTable();
        static bool IsAllowedText(StringRef text);
        static StringRef GetLevelProgressText(int32_t experience);
        static float GetLevelProgress(int32_t experience);
        // The same over a given threshold table.
        static StringRef ProgressTextIn(int32_t experience, Ref<Array<int32_t>> thresholds);
        static float ProgressIn(int32_t experience, Ref<Array<int32_t>> thresholds);

        static Ref<Array<StringRef>> get_SlotNames();
        static StringRef get_LocalTablePath();
        static StringRef get_PictureFolder();  // the avatar pictures' bundle folder
        static MorvaEngine::Color get_HighlightColor();
        static MorvaEngine::Color get_DimColor();
        // Forgets the loaded data-folder table and its path (tests read both again).
        static void ForgetLocalTable();

    private:
        // The step of experience: false at the top level; otherwise done into the level and its
        // span.
        static bool Step(int32_t experience, Ref<Array<int32_t>> thresholds, int32_t& done, int32_t& span);

        static inline Ref<Array<StringRef>> slotNames;
        static inline StringRef titleText;
        static inline StringRef localTablePath;
        static inline Ref<SettingsFile> settingsFile;
        static inline Ref<ConfigTableHolder> tableHolder;
        static inline Ref<ConfigTable> localTable;
        static inline Ref<ConfigTable> sharedTable;
        static inline StringRef firstText;
        static inline StringRef pictureFolder;
        static inline StringRef thirdText;
        static inline MorvaEngine::Color highlightColor;
        static inline MorvaEngine::Color dimColor;
        static inline StringRef fourthText;
        static inline StringRef fifthText;
        static inline Ref<Array<Ref<System::Text::RegularExpressions::Regex>>> patterns;
    };
}
