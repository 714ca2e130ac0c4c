#include "Game/Common/Services/ContentLoader.h"

#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void ContentLoader::Reset()
    {
        Stage.Clear();
        Finished.Clear();
        Progress.Clear();
        currentPath = nullptr;
        currentProgress = 0.0f;
        remainingCount = 0;
        totalCount = 0;
        ContentLoadTotals::overallPercent = 0.0f;
    }
}

QUORAX_REGISTER(game::ContentLoader, game::kGameImage)
{
    QUORAX_FIELD(Stage);
    QUORAX_FIELD(Finished);
    QUORAX_FIELD(Progress);
    QUORAX_FIELD(currentPath);
    QUORAX_FIELD(currentProgress);
    QUORAX_FIELD(remainingCount);
    QUORAX_FIELD(totalCount);
    QUORAX_METHOD(Reset);
}

QUORAX_REGISTER(game::ContentLoadTotals, game::kGameImage)
{
    QUORAX_FIELD(overallPercent);
}
