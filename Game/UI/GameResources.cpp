/*
 * Starts opening the current game's package when a part is missing, and closes a panel record kept
 * for later. CheckCurrent passes through a row of early exits before OpenPackage, its one step
 * that starts work.
 */
#include "Game/UI/GameResources.h"

#include "Game/Common/GameText.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/DataTables.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/UI/ResourceService.h"
#include "Game/Common/PanelRegistry.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    int32_t GameResources::CheckCurrent()
    {
        Ref<GameEntry> entry = RequestApi::get_Instance()->currentEntry;
        if (entry.Get() == nullptr || !System::String::IsNullOrEmpty(ResourceService::CurrentPackage))
            return -1;
        const Ref<System::String> name = System::ToString(entry->GameId);
        const Ref<System::String> parts = DataTables::GetTextByName(deployment::kPackageTable, 1, name);
        // No package shows in two forms: an empty text, or the text of kAbsentKey.
        if (System::String::IsNullOrEmpty(parts) || System::String::op_Equality(parts, Text(deployment::kAbsentKey)))
            return -1;
        // Part 0 counts as missing; only a negative answer means complete.
        if (ResourceService::FindMissingPart(name) < 0)
            return -1;
        LevelLog::Info(System::String::Concat(QUORAX_STR("The current game's package is incomplete: "), name));
        return ResourceService::OpenPackage(name);
    }

    void PendingPanel::Close()
    {
        Ref<PanelRecord> pending = record;
        if (pending.Get() == nullptr)
            return;
        // Forgotten before the registry call, so a nested Close finds nothing and can't close the
        // record twice.
        record = nullptr;
        PanelRegistry::Close(pending, -1);
    }
}

QUORAX_REGISTER(game::GameResources, game::kGameImage) { QUORAX_METHOD(CheckCurrent); }

QUORAX_REGISTER(game::PendingPanel, game::kGameImage)
{
    QUORAX_FIELD(record);
    QUORAX_METHOD(Close);
}
