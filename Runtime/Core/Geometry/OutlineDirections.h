#pragma once
// The eight lattice directions of outline tracing, numbered counter-clockwise (y up)
// starting to the left, and the table that turns a step back to the predecessor into the
// direction that follows it.

namespace outline
{
    inline constexpr int kDirectionX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    inline constexpr int kDirectionY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    inline constexpr int kFollowingDirection[9] = {0, 1, 2, 7, -1, 3, 6, 5, 4};

    // The code of a step (dx, dy): 7, 1 or 4 for dx > 0, < 0, = 0, minus the sign of dy.
    inline int StepCode(int dx, int dy)
    {
        const int base = dx > 0 ? 7 : (dx < 0 ? 1 : 4);
        return base - ((dy > 0) - (dy < 0));
    }

    // The direction after the one that points along (dx, dy); -1 for the zero step.
    inline int FollowingDirection(int dx, int dy) { return kFollowingDirection[StepCode(dx, dy)]; }
}  // namespace outline
