#pragma once
// [SECTION] What the slider and the scroll bar share as controls along one axis: a move along
// the axis changes the value when no neighbour lies that way (automatic navigation answers none
// along the axis), and a direction change may flip the control's own layout to match. Main
// thread only.

#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace MorvaEngine::UI::axis_control
{
    // True when automatic navigation leaves the moves of this kind (horizontal or not) to the
    // control: its neighbour finders answer null for them.
    inline bool OwnsMoves(Selectable* control, bool horizontalAxis, bool horizontalMove)
    {
        return control->get_navigation().get_mode() == Navigation::Mode::Automatic && horizontalAxis == horizontalMove;
    }

    // The value a move gives when the control takes it (along its axis, no neighbour that way);
    // false when the move navigates instead. A move with no direction is neither.
    inline bool MoveValue(Selectable* control, EventSystems::MoveDirection move, bool horizontalAxis, bool reverse, float value, float step,
                          float& result, bool& navigates)
    {
        navigates = false;
        bool along = false, up = false;
        Ref<Selectable> neighbour;
        switch (move)
        {
        case EventSystems::MoveDirection::Left: along = horizontalAxis, up = reverse; break;
        case EventSystems::MoveDirection::Right: along = horizontalAxis, up = !reverse; break;
        case EventSystems::MoveDirection::Up: along = !horizontalAxis, up = !reverse; break;
        case EventSystems::MoveDirection::Down: along = !horizontalAxis, up = reverse; break;
        default: return false;
        }
        if (along)
        {
            switch (move)
            {
            case EventSystems::MoveDirection::Left: neighbour = control->FindSelectableOnLeft(); break;
            case EventSystems::MoveDirection::Right: neighbour = control->FindSelectableOnRight(); break;
            case EventSystems::MoveDirection::Up: neighbour = control->FindSelectableOnUp(); break;
            default: neighbour = control->FindSelectableOnDown(); break;
            }
        }
        if (!along || Object::op_Inequality(neighbour, nullptr))
        {
            navigates = true;
            return false;
        }
        result = up ? value + step : value - step;
        return true;
    }

    // After a direction change: across the axes the layout is transposed, along a reversed one
    // it is mirrored (children too, keeping the control's own placing).
    inline void FlipLayout(Ref<RectTransform> rect, bool axisChanged, bool reverseChanged, int32_t newAxis)
    {
        if (axisChanged)
            RectTransformUtility::FlipLayoutAxes(rect, true, true);
        if (reverseChanged)
            RectTransformUtility::FlipLayoutOnAxis(rect, newAxis, true, true);
    }
}
