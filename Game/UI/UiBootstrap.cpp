/*
 * Sets up the game UI behind a process-wide flag and lets a scene component append one fixed line
 * to a scrolling list; the remaining registrations are for empty marker components.
 */
#include "Game/UI/UiBootstrap.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PanelBase.h"
#include "Game/UI/ScrollingTextList.h"
#include "Managed/Api/Logging/Debug.h"

namespace game
{
    void UiBootstrap::EnsureUi()
    {
        if (s_Done)
            return;
        // Set before Init runs, so a nested call made during set-up returns at once, and a set-up
        // that throws is not tried again.
        s_Done = true;
        MorvaEngine::Debug::Log(Text(kEnsureLog));
        GameUi::get_Instance()->Init();
        if (PanelRegistry::DebugLevel() > 0)
            LevelLog::Warning(Text(kLogLevelWarning));
    }

    void FixedLineAdder::AddLine()
    {
        // Every call builds a fresh entry, so calling this again after Start appends the line once
        // more.
        Ref<TextListEntry> entry = New<TextListEntry>();
        entry->secondText = Text(kLine);
        textList->AddRecord(entry);
    }
}

QUORAX_REGISTER(game::UiBootstrap, game::kGameImage)
{
    QUORAX_FIELD(s_Done, QUORAX_PRIVATE);
    QUORAX_METHOD(EnsureUi);
}

QUORAX_REGISTER(game::FixedLineAdder, game::kGameImage)
{
    QUORAX_FIELD(textList);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(AddLine);
}

QUORAX_REGISTER(game::SceneMarker, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::TableAnchor, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::EffectAnchor, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::CameraAnchor, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::PanelAnchor, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
}
