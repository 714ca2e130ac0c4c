// TileBoard: the dice roll. The animated hand throws first when it is on; each die spins and
// flies along its path at once, then turns to the face the server rolled.
#include "Game/Games/Common/Mahjong/TileBoard.h"

#include "Game/Common/Tween.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Games/Common/Mahjong/TweenArgs.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;

    // Copies the board's own flag into the static AmountFormat::Busy. RollDice passes it as the
    // callback to RepeatWhileBusy, which is how the board's state reaches that loop.
    void TileBoard::CopyDiceRolling() { AmountFormat::Busy = diceRolling; }

    // Rolls one die for each entry of values, with entry i belonging to dice[i]. There is no pause
    // inside the loop, so all dice start together, and the routine then waits on RepeatWhileBusy.
    // The seat matters only for the hand's throw.
    TileBoard::Routine TileBoard::RollDice(Ref<Array<int32_t>> values, int32_t seat)
    {
        Ref<TileBoard> self(this);
        // Raised before the hand throws, so the board already counts as rolling during the throw
        // and not just while the dice spin.
        diceRolling = true;
        if (HandAnimated())
            co_yield StartCoroutine(ThrowDiceFlow(seat));
        PlayBoardEffect(board_texts::kDiceSound);
        for (int32_t i = 0; i < values->get_Length(); ++i)
        {
            const int32_t value = values->at(i);
            // The value picks an entry of dieFaceEuler, so one outside 1 to kDieFaces must not get
            // further. A bad value, or one with no die to show it, is logged and skipped while the
            // remaining dice still roll.
            if (dice.Get() == nullptr || i >= dice->get_Length() || value < 1 || value > kDieFaces)
            {
                LevelLog::Error(System::String::Concat(Ref<System::String>(QuoraxStringNew(board_texts::kDieValueLog)), System::ToString(value)));
                continue;
            }
            Ref<MorvaEngine::GameObject> die = dice->at(i);
            // Each axis gets its own random whole number of degrees, negated, so a draw of 250
            // turns the die by -250. The resting angle after this spin doesn't matter, as RotateTo
            // sets the final one.
            const float x = (float)-BaseFun::RandomRange(0, kSpinDegrees);
            const float y = (float)-BaseFun::RandomRange(0, kSpinDegrees);
            const float z = (float)-BaseFun::RandomRange(0, kSpinDegrees);
            Tween::RotateAdd(die, TweenArgs()
                                      .Add(TWEEN_KEY(kX), Box(x))
                                      .Add(TWEEN_KEY(kY), Box(y))
                                      .Add(TWEEN_KEY(kZ), Box(z))
                                      .Add(TWEEN_KEY(kTime), Box(kSpinTime))
                                      .Table());
            // The flight is optional: a die without a DiePath, or with no points in it, spins on
            // the spot. It lasts kPathExtra longer than the spin, so the die is still moving when
            // the turn to its face begins.
            if (Ref<DiePath> path = die->GetComponent<DiePath>(); Object::op_Implicit(path) && path->path.Get() != nullptr)
                Tween::MoveFrom(die, TweenArgs()
                                         .Add(TWEEN_KEY(kPath), path->path)
                                         .Add(TWEEN_KEY(kTime), Box(kSpinTime + kPathExtra))
                                         .Add(TWEEN_KEY(kIsLocal), Box(true))
                                         .Table());
            // The delay equals the spin time, so this turn starts when the random spin ends and
            // the two don't pull at the same rotation. Faces count from 1 and the array from 0: a
            // 6 reads entry 5. Each die carries its own completion call, addressed to this board's
            // object.
            Tween::RotateTo(die, TweenArgs()
                                     .Add(TWEEN_KEY(kRotation), Box(dieFaceEuler->at(value - 1)))
                                     .Add(TWEEN_KEY(kDelay), Box(kSpinTime))
                                     .Add(TWEEN_KEY(kTime), Box(kFaceTime))
                                     .Add(TWEEN_KEY(kComplete), Ref<System::String>(QuoraxStringNew(board_texts::kDiceCompleteCall)))
                                     .Add(TWEEN_KEY(kCompleteTarget), get_gameObject())
                                     .Table());
        }
        co_yield StartCoroutine(AmountFormat::RepeatWhileBusy(System::Action<>::Bind<&TileBoard::CopyDiceRolling>(self)));
    }
}
