/*
 * Reacts to the result panel's buttons and works out a seat's part in a finished hand. A click
 * passes through OnClick, which compares the first name part of the item and either hides the
 * panel or starts the screenshot coroutine. The role and value helpers are static and depend only
 * on their arguments, so they can be called without a panel; rowWriter is the one piece of
 * instance state.
 */
#include "Game/Games/Common/Mahjong/ResultUtil.h"

#include "Game/Common/RowWriter.h"
#include "Game/Common/ScreenSnapshot.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/Common/Mahjong/ResultPanel.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace result_util
    {
        constexpr int32_t kShareKindPicture = 1;
        constexpr int32_t kShareScene = 1;
        constexpr int32_t kMeldSourceBase = 10;  // payer codes from here name a meld tile's seat + 10
        // Payer codes 0 to 3 name a seat directly; a code from 4 up has kMeldSourceBase taken off
        // first in SeatRole.
        constexpr int32_t kSeatCodes = 4;

        Ref<System::String> UtilText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
    }

    bool ResultUtil::OnClick(Ref<UiItem> item)
    {
        if (!MorvaEngine::Object::op_Implicit(item))
            return false;
        Ref<Array<Ref<System::String>>> parts = item->get_NameParts();
        if (parts.Get() == nullptr || parts->get_Length() == 0)
            return false;
        if (System::String::op_Equality(parts->at(0), result_util::UtilText(kCloseName)))
        {
            get_gameObject()->SetActive(false);
            return true;
        }
        if (System::String::op_Equality(parts->at(0), result_util::UtilText(kShareName)))
        {
            StartCoroutine(ShareScreenshot());
            return true;
        }
        return false;
    }

    Ref<System::Collections::IEnumerator> ResultUtil::ShareScreenshot()
    {
        // Lives in the coroutine frame, so a Ref to the panel stays held across the wait.
        Ref<ResultUtil> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(kShotDelaySeconds);
        Ref<System::String> file = result_util::UtilText(kShotFile);
        ScreenSnapshot::Instance->TakeSnapshot(file);
        // The snapshot took the bare file name, but sharing needs the full path; both use the same
        // string so that they name one file.
        Ref<System::String> path =
            System::String::Concat(MorvaEngine::Application::get_persistentDataPath(), result_util::UtilText(ScreenSnapshot::kPathSeparator), file);
        PlatformBridge::get_Instance()->WxShare(result_util::kShareKindPicture, System::String::Empty(), System::String::Empty(), path,
                                                result_util::kShareScene, System::String::Empty());
    }

    int32_t ResultUtil::SeatRole(int32_t viewpoint, int32_t position, mahjong136::TableResult& result)
    {
        const int32_t r = SeatUtil::SeatOffset(viewpoint, position);
        const int32_t w = SeatUtil::ToTableSeat(result.winnerSeat);
        const int32_t p = result.winSource;
        // Must come before the payer step: a negative source would pass the "below 4" test there
        // and be mapped as a seat.
        if (p < 0)
            return w == r ? kSelfDrawnWinner : kNoRole;
        if (w == r)
            return kWinner;
        // Source 12 becomes seat code 2 and so names the same payer as a plain 2.
        const int32_t q = SeatUtil::ToTableSeat(p < result_util::kSeatCodes ? p : p - result_util::kMeldSourceBase);
        return q == r ? kPayer : kNoRole;
    }

    int32_t ResultUtil::GetSeatValue(int32_t seat, int32_t viewpoint, mahjong136::TableResult& result)
    {
        // Column counts from the seat to the viewpoint, the reverse of SeatRole: seat 1 seen from
        // 0 starts from (0 - 1 + 4) mod 4 = 3. The values array must reach past 90 plus the
        // column.
        return result.detail.values->at(kSeatValues + mahjong136::ResultPanel::Column(seat, viewpoint));
    }

    int32_t ResultUtil::ScaleByBase(Ref<TileSeatBoard> seats, int32_t value) { return value * seats->GetRate(); }

    void ResultUtil::WriteRow(Ref<RowEntry> entry, int32_t value)
    {
        if (!MorvaEngine::Object::op_Implicit(rowWriter))
        {
            LevelLog::Error(QUORAX_STR("ResultUtil: no row writer; the row is not written."));
            return;
        }
        rowWriter->Write(entry, value);
    }
}

QUORAX_REGISTER(game::ResultUtil, game::kGameImage)
{
    QUORAX_FIELD(rowWriter);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(WriteRow);
    QUORAX_METHOD(ShareScreenshot);
    QUORAX_METHOD(SeatRole);
    QUORAX_METHOD(GetSeatValue);
    QUORAX_METHOD(ScaleByBase);
}
