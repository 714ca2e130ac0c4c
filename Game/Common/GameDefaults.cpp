/*
 * Builds shared values once, in the static constructor, and hands them out through accessors that
 * first make sure this constructor has run. The local table and its path are filled later, on
 * first need, and can be dropped again together. The level progress calls fetch their thresholds
 * from GameUtil and go through one search, Step, whose result is then formatted as a text or
 * divided into a fraction.
 */
#include "Game/Common/GameDefaults.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SettingsFile.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/RegularExpressions/Regex.h"

namespace game
{
    namespace
    {
        using StringRef = GameDefaults::StringRef;
    }

    void GameDefaults::StaticConstructor()
    {
        slotNames = Array<StringRef>::New(kSlotCount);
        // The index starts at 0, so the names run from slot_0_item to slot_6_item.
        for (int32_t i = 0; i < kSlotCount; ++i)
            slotNames->at(i) = System::String::Concat(Text(kSlotPrefix), System::ToString(i), Text(kSlotSuffix));
        titleText = QUORAX_STR("Morva");
        // Three distinct table objects are made here; get_SharedTable hands out the last one, not
        // the one in the settings file or the holder.
        settingsFile = New<SettingsFile>(New<ConfigTable>());
        tableHolder = New<ConfigTableHolder>(New<ConfigTable>());
        sharedTable = New<ConfigTable>();
        firstText = QUORAX_STR("default");
        pictureFolder = Text(kPictureFolder);
        thirdText = QUORAX_STR("0");
        // The components are fractions of 1: 0.427 is about 109 of 255, which makes this a dark
        // red.
        highlightColor = MorvaEngine::Color{0.427f, 0.0196f, 0.0078f, 1.0f};
        dimColor = MorvaEngine::Color{0.404f, 0.404f, 0.404f, 1.0f};
        fourthText = QUORAX_STR("on");
        fifthText = QUORAX_STR("off");
        using System::Text::RegularExpressions::Regex;
        using System::Text::RegularExpressions::RegexOptions;
        patterns = Array<Ref<Regex>>::New(kPatternCount);
        for (int32_t i = 0; i < kPatternCount; ++i)
            patterns->at(i) = New<Regex>(Text(kPatterns[i]), RegexOptions::IgnoreCase);
    }

    System::DateTime GameDefaults::GetNow()
    {
        TypeInit<GameDefaults>();
        return System::DateTime::get_Now();  // local, as the session's clock
    }

    StringRef GameDefaults::GetNowText()
    {
        TypeInit<GameDefaults>();
        return GetNow().ToString();
    }

    Ref<ConfigTable> GameDefaults::get_SharedTable()
    {
        // Without this call the field could still be null, since nothing else here forces the
        // static constructor to run first.
        TypeInit<GameDefaults>();
        return sharedTable;
    }

    Ref<ConfigTable> GameDefaults::GetLocalTable()
    {
        TypeInit<GameDefaults>();
        if (localTable.Get() == nullptr)
        {
            localTable = New<ConfigTable>();
            // A failed load is not tried again: the table is already stored, so later calls return
            // it with the fallback line.
            if (!localTable->Load(get_LocalTablePath(), true))
                localTable->AddLine(Text(kLocalTableFallback));
        }
        return localTable;
    }

    // Drops the path along with the table; if the path stayed, the next load would still use the
    // old data path.
    void GameDefaults::ForgetLocalTable()
    {
        TypeInit<GameDefaults>();
        localTable = nullptr;
        localTablePath = nullptr;
    }

    // A pattern may match anywhere in the text unless it is anchored. "  GM Bob" is refused by the
    // pattern that starts with ^, while "sigma" passes because its "gm" is not at the start.
    bool GameDefaults::IsAllowedText(StringRef text)
    {
        TypeInit<GameDefaults>();
        for (int32_t i = 0; i < kPatternCount; ++i)
        {
            if (patterns->at(i)->IsMatch(text))
            {
                MorvaEngine::Debug::LogError(System::String::Concat(text, Text(kRefusedSuffix)));
                return false;
            }
        }
        return true;
    }

    // Finds the first threshold above experience; the one before it starts the current level. With
    // thresholds 0, 100, 250 and experience 120 the loop stops at 250 and gives done 20 and span
    // 150. The strict comparison puts exactly 100 into the level that starts there, with done 0.
    // On false, done and span keep the caller's values, and an empty array also ends in false.
    bool GameDefaults::Step(int32_t experience, Ref<Array<int32_t>> thresholds, int32_t& done, int32_t& span)
    {
        for (int32_t i = 0; i < thresholds->get_Length(); ++i)
        {
            if (experience < thresholds->at(i))
            {
                // Below the first threshold the level has only begun.
                if (i == 0)
                {
                    done = 0;
                    span = thresholds->at(0);
                }
                else
                {
                    done = experience - thresholds->at(i - 1);
                    span = thresholds->at(i) - thresholds->at(i - 1);
                }
                return true;
            }
        }
        return false;
    }

    StringRef GameDefaults::ProgressTextIn(int32_t experience, Ref<Array<int32_t>> thresholds)
    {
        int32_t done = -1, span = -1;
        if (!Step(experience, thresholds, done, span))
            done = span = -1;
        // Thresholds 0, 100, 250 and experience 120 give "20/150".
        return System::String::Concat(System::ToString(done), Text(kProgressSeparator), System::ToString(span));
    }

    float GameDefaults::ProgressIn(int32_t experience, Ref<Array<int32_t>> thresholds)
    {
        int32_t done = 0, span = 0;
        if (!Step(experience, thresholds, done, span))
            return 1.0f;
        // The span can be 0 only when the first threshold is 0 and experience is negative. Without
        // this check the division would be 0 by 0, which is NaN.
        if (span == 0)
            return 0.0f;
        // The casts come before the division because done is below span here and an integer
        // division would give 0; 20 of 150 gives about 0.133.
        return (float)done / (float)span;
    }

    StringRef GameDefaults::GetLevelProgressText(int32_t experience)
    {
        TypeInit<GameDefaults>();
        return ProgressTextIn(experience, GameUtil::get_RangeThresholds());
    }

    float GameDefaults::GetLevelProgress(int32_t experience)
    {
        TypeInit<GameDefaults>();
        return ProgressIn(experience, GameUtil::get_RangeThresholds());
    }

    Ref<Array<StringRef>> GameDefaults::get_SlotNames()
    {
        TypeInit<GameDefaults>();
        return slotNames;
    }

    StringRef GameDefaults::get_LocalTablePath()
    {
        TypeInit<GameDefaults>();
        // The file name constant brings its own leading slash, so the data path is joined as it
        // is.
        if (localTablePath.Get() == nullptr)
            localTablePath = System::String::Concat(MorvaEngine::Application::get_dataPath(), Text(kLocalTableName));
        return localTablePath;
    }

    StringRef GameDefaults::get_PictureFolder()
    {
        TypeInit<GameDefaults>();
        return pictureFolder;
    }

    MorvaEngine::Color GameDefaults::get_HighlightColor()
    {
        TypeInit<GameDefaults>();
        return highlightColor;
    }

    MorvaEngine::Color GameDefaults::get_DimColor()
    {
        TypeInit<GameDefaults>();
        return dimColor;
    }
}

QUORAX_REGISTER(game::ConfigTableHolder, game::kGameImage)
{
    QUORAX_FIELD(table);
    QUORAX_CONSTRUCTOR(Ref<game::ConfigTable>);
}

// Step, ProgressTextIn, ProgressIn and ForgetLocalTable are called from C++ only through the class
// and have no entry here.
QUORAX_REGISTER(game::GameDefaults, game::kGameImage)
{
    QUORAX_FIELD(slotNames, QUORAX_PRIVATE);
    QUORAX_FIELD(titleText, QUORAX_PRIVATE);
    QUORAX_FIELD(localTablePath, QUORAX_PRIVATE);
    QUORAX_FIELD(settingsFile, QUORAX_PRIVATE);
    QUORAX_FIELD(tableHolder, QUORAX_PRIVATE);
    QUORAX_FIELD(localTable, QUORAX_PRIVATE);
    QUORAX_FIELD(sharedTable, QUORAX_PRIVATE);
    QUORAX_FIELD(firstText, QUORAX_PRIVATE);
    QUORAX_FIELD(pictureFolder, QUORAX_PRIVATE);
    QUORAX_FIELD(thirdText, QUORAX_PRIVATE);
    QUORAX_FIELD(highlightColor, QUORAX_PRIVATE);
    QUORAX_FIELD(dimColor, QUORAX_PRIVATE);
    QUORAX_FIELD(fourthText, QUORAX_PRIVATE);
    QUORAX_FIELD(fifthText, QUORAX_PRIVATE);
    QUORAX_FIELD(patterns, QUORAX_PRIVATE);
    QUORAX_METHOD(GetNow);
    QUORAX_METHOD(GetNowText);
    QUORAX_METHOD(GetLocalTable);
    QUORAX_METHOD(get_SharedTable);
    QUORAX_METHOD(IsAllowedText);
    QUORAX_METHOD(GetLevelProgressText);
    QUORAX_METHOD(GetLevelProgress);
    QUORAX_METHOD(get_SlotNames);
    QUORAX_METHOD(get_LocalTablePath);
    QUORAX_METHOD(get_PictureFolder);
    QUORAX_METHOD(get_HighlightColor);
    QUORAX_METHOD(get_DimColor);
}
