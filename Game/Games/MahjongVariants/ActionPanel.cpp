#include "Game/Games/MahjongVariants/ActionPanel.h"

#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Mahjong136/Table/MahjongTable.h"
#include "Game/Games/MahjongVariants/TableSound.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace
    {
        constexpr const char* kSingleEventNotice = "ActionPanel: a recording of one event has nothing to play";

        void SetActiveIfLive(Ref<MorvaEngine::GameObject> object, bool active)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(active);
        }

        int32_t EventCount(Ref<MahjongTable> table)
        {
            return table->replayEvents.Get() != nullptr ? table->replayEvents->get_Length() : 0;
        }
    }

    ActionPanel::ActionPanel()
    {
        shownLast = -1;
        items = Array<Ref<MorvaEngine::GameObject>>::New(kItemCount);
        optionItems = New<System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>>();
    }

    bool ActionPanel::Refresh()
    {
        bool any = false;
        bool appeared = false;
        for (int32_t kind = 0; kind < items->get_Length(); ++kind)
        {
            Ref<MorvaEngine::GameObject> item = items->at(kind);
            if (!MorvaEngine::Object::op_Implicit(item))
                continue;
            const bool shown = table->HasEntryKind(static_cast<uint8_t>(kind));
            appeared = appeared || (shown && !item->get_activeSelf());
            any = any || shown;
            item->SetActive(shown);
        }
        if (appeared)
            if (Ref<TableSound> sound = table->GetSound())
                sound->PlayEffect(Ref<System::String>(QuoraxStringNew(kShownSound)));
        return any;
    }

    void ActionPanel::RefreshMarks()
    {
        bool any = false;
        for (int32_t i = 0; i < items->get_Length(); ++i)
            any = any || (MorvaEngine::Object::op_Implicit(items->at(i)) && items->at(i)->get_activeSelf());
        SetActiveIfLive(marks, any);
    }

    void ActionPanel::HideOptions()
    {
        SetActiveIfLive(options, false);
        optionItems->Clear();
    }

    void ActionPanel::ShowStopped(bool stopped)
    {
        SetActiveIfLive(playButton, stopped);
        SetActiveIfLive(pauseButton, !stopped);
    }

    void ActionPanel::RefreshReplayBar()
    {
        shownStep = table->replayIndex;
        shownLast = EventCount(table) - 1;
    }

    void ActionPanel::ShowReplayBar() { SetActiveIfLive(replayBar, true); }

    void ActionPanel::PlayReplay()
    {
        const int32_t count = EventCount(table);
        if (count == 1)
        {
            LevelLog::Info(Ref<System::String>(QuoraxStringNew(kSingleEventNotice)));
            return;
        }
        if (table->replayIndex < 0 || table->replayIndex >= count)
            return;
        table->replayMode = MahjongTable::kReplayPlaying;
        table->PlayReplayEvent();
        ShowStopped(false);
        RefreshReplayBar();
    }
}

QUORAX_REGISTER(game::ActionPanel, game::kGameImage)
{
    QUORAX_FIELD(table);
    QUORAX_FIELD(replayBar);
    QUORAX_FIELD(playButton);
    QUORAX_FIELD(pauseButton);
    QUORAX_FIELD(shownStep);
    QUORAX_FIELD(shownLast);
    QUORAX_FIELD(items);
    QUORAX_FIELD(extra);
    QUORAX_FIELD(marks);
    QUORAX_FIELD(options);
    QUORAX_FIELD(optionItems);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowStopped);
    QUORAX_METHOD(RefreshReplayBar);
    QUORAX_METHOD(ShowReplayBar);
    QUORAX_METHOD(PlayReplay);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(RefreshMarks);
    QUORAX_METHOD(HideOptions);
}
