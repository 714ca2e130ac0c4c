// Paths: control points around a list of points, the uniform Catmull-Rom spline through them,
// its length, points on it, the path move's spline, and the line and path drawing members.
#include "Game/Common/Tween.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Light.h"

namespace game
{
    using MorvaEngine::Color;
    using MorvaEngine::Vector3;

    namespace
    {
        // World positions of the transforms, read now.
        Tween::Points PathPositions(const Tween::TransformPoints& transforms)
        {
            // Fills a new array, so transforms that move afterwards do not change a path already
            // taken from them.
            Tween::Points points = Array<Vector3>::New(transforms->get_Length());
            for (int32_t i = 0; i < transforms->get_Length(); ++i)
                points->at(i) = transforms->at(i)->get_position();
            return points;
        }

        void PathLogError(const char* message) { MorvaEngine::Debug::LogError(Tween::StringRef(QuoraxStringNew(message))); }

        using PathDrawing = void (*)(Tween::Points, Color, Tween::StringRef);

        // The public drawing members: nothing for an empty array.
        void PathTrace(const Tween::Points& points, Color color, PathDrawing draw, const Tween::StringRef& mode)
        {
            // The test is needed because the curve's end points are worked out from its first
            // points, which an empty array does not have.
            if (points->get_Length() == 0)
                return;
            draw(points, color, mode);
        }
        void PathTrace(const Tween::TransformPoints& points, Color color, PathDrawing draw, const Tween::StringRef& mode)
        {
            // Tested before the positions are read, so an empty array costs no copy.
            if (points->get_Length() == 0)
                return;
            draw(PathPositions(points), color, mode);
        }
    }

    // [SECTION] The spline
    Tween::Points Tween::ExtendPathPoints(Points path)
    {
        // Shifts the points up by one and adds a control point at each end, since every spline
        // segment needs a neighbour on both sides. The result is a new array of n + 2; the
        // caller's array is not changed. Two points or more are expected, so that both ends have a
        // neighbour to be mirrored.
        const int32_t n = path->get_Length();
        Points out = Array<Vector3>::New(n + 2);
        for (int32_t i = 0; i < n; ++i)
            out->at(i + 1) = path->at(i);
        // Each end is mirrored outward by the length of its first or last stretch. Points at 0, 10
        // and 30 on one axis give -10 in front and 30 + (30 - 10) = 50 behind: -10, 0, 10, 30, 50.
        out->at(0) = out->at(1) + (out->at(1) - out->at(2));
        out->at(n + 1) = out->at(n) + (out->at(n) - out->at(n - 1));
        // A path counts as closed when its first and last points are equal, so a loop has to
        // repeat its starting point.
        if (!Vector3::op_Equality(out->at(1), out->at(n)))
            return out;
        // A closed path: the extra points continue it across its joint.
        Points closed = Array<Vector3>::New(n + 2);
        for (int32_t i = 0; i < n + 2; ++i)
            closed->at(i) = out->at(i);
        // The points beside the joint take the place of the mirrored ones. A, B, C, A becomes C,
        // A, B, C, A, B, so the curve leaves A in the same direction as it arrives.
        closed->at(0) = out->at(n - 1);
        closed->at(n + 1) = out->at(2);
        return closed;
    }

    Vector3 Tween::InterpolatePath(Points p, float t)
    {
        // Expects control points, not bare path points: the outer two only shape the curve, so n +
        // 2 of them make n - 1 segments. At least four are needed for one segment.
        const int32_t sections = p->get_Length() - 3;
        const float x = (float)sections * t;
        // Saturating: a NaN fraction starts at the first segment; a negative one indexes before it.
        const int32_t i = MorvaEngine::Mathf::Min(MorvaEngine::Mathf::FloorToInt(x), sections - 1);
        // The position within the segment. With five control points there are two segments: t =
        // 0.75 gives x = 1.5, segment 1 and u = 0.5. At t = 1 the limit on i keeps segment 1 with
        // u = 1, which is exactly the last path point. Beyond 1, u keeps growing and the last
        // segment is extended.
        const float u = x - (float)i;
        const Vector3 a = p->at(i), b = p->at(i + 1), c = p->at(i + 2), d = p->at(i + 3);
        // At u = 0 this reduces to b and at u = 1 to c, so the curve passes through the path
        // points while a and d set the slopes. For -10, 0, 10, 30 at u = 0.5: the cubic part is
        // 1.25, the square part -2.5 and the linear part 10, and half their sum is 4.375. The
        // brackets fix the order of the float operations, so regrouping can change the last
        // digits.
        auto axis = [u](float a, float b, float c, float d) {
            const float cubic = (((-a + 3.0f * b) - 3.0f * c) + d) * (u * (u * u));
            const float square = (((2.0f * a - 5.0f * b) + 4.0f * c) - d) * (u * u);
            return 0.5f * (((cubic + square) + (-a + c) * u) + 2.0f * b);
        };
        return Vector3(axis(a.x, b.x, c.x, d.x), axis(a.y, b.y, c.y, d.y), axis(a.z, b.z, c.z, d.z));
    }

    // Takes points that already have their two outer control points, because Interpolate passes
    // them on without extending them. They are copied, so the caller may reuse its array
    // afterwards.
    Tween::PathSpline::PathSpline(Points points)
    {
        const int32_t length = points->get_Length();
        controlPoints = Array<Vector3>::New(length);
        for (int32_t i = 0; i < length; ++i)
            controlPoints->at(i) = points->at(i);
    }

    Vector3 Tween::PathSpline::Interpolate(float t) { return InterpolatePath(controlPoints, t); }

    // Adds up straight chords between evenly spaced fractions, so the result comes out slightly
    // short on bends. The sample count follows the caller's points, not the extended ones. The
    // last sample has fraction 1, which brings the sum right up to the final point.
    float Tween::MeasurePath(Points path)
    {
        Points controlPoints = ExtendPathPoints(path);
        Vector3 previous = InterpolatePath(controlPoints, 0.0f);
        const int32_t samples = path->get_Length() * kPathSamplesPerPoint;
        float total = 0.0f;
        for (int32_t i = 1; i <= samples; ++i)
        {
            // Both casts are needed: as an integer division this would give 0 for every sample but
            // the last.
            const Vector3 current = InterpolatePath(controlPoints, (float)i / (float)samples);
            total += Vector3::Distance(previous, current);
            previous = current;
        }
        return total;
    }

    float Tween::MeasurePath(TransformPoints path) { return MeasurePath(PathPositions(path)); }

    // Builds the control points anew on each call. The fraction counts segments, not distance: on
    // 0, 10, 30 a fraction of 0.5 lands on 10, the middle point, though the second stretch is
    // longer.
    Vector3 Tween::PathPoint(Points path, float fraction) { return InterpolatePath(ExtendPathPoints(path), fraction); }
    Vector3 Tween::PathPoint(TransformPoints path, float fraction) { return PathPoint(PathPositions(path), fraction); }

    // Sets the world position alone; the object's rotation stays as it is. The transform overloads
    // read the path's positions anew on every call.
    void Tween::PlaceOnPath(ObjectRef target, Points path, float fraction) { target->get_transform()->set_position(PathPoint(path, fraction)); }
    void Tween::PlaceOnPath(Ref<MorvaEngine::Transform> target, Points path, float fraction) { target->set_position(PathPoint(path, fraction)); }
    void Tween::PlaceOnPath(ObjectRef target, TransformPoints path, float fraction)
    {
        target->get_transform()->set_position(PathPoint(path, fraction));
    }
    void Tween::PlaceOnPath(Ref<MorvaEngine::Transform> target, TransformPoints path, float fraction)
    {
        target->set_position(PathPoint(path, fraction));
    }

    // [SECTION] Drawing
    void Tween::DrawPolyline(Points points, Color color, StringRef mode)
    {
        // The gizmo colour is shared drawing state and is not put back afterwards.
        MorvaEngine::Gizmos::set_color(color);
        for (int32_t i = 0; i < points->get_Length() - 1; ++i)
        {
            // The mode decides what each stretch yields: a line, a logged error, or nothing for
            // another string. Four points give three stretches, and so three log entries in the
            // error mode.
            if (System::String::op_Equality(mode, TWEEN_KEY(kGizmoLines)))
                MorvaEngine::Gizmos::DrawLine(points->at(i), points->at(i + 1));
            else if (System::String::op_Equality(mode, TWEEN_KEY(kErrorLines)))
                PathLogError(kLineModeError);
        }
    }

    // Draws the same chords that MeasurePath adds up, so the drawn line has the measured length.
    // In the error mode there is one log entry per sample, not one per path.
    void Tween::DrawCurve(Points points, Color color, StringRef mode)
    {
        Points controlPoints = ExtendPathPoints(points);
        Vector3 previous = InterpolatePath(controlPoints, 0.0f);
        MorvaEngine::Gizmos::set_color(color);
        const int32_t samples = points->get_Length() * kPathSamplesPerPoint;
        for (int32_t i = 1; i <= samples; ++i)
        {
            const Vector3 current = InterpolatePath(controlPoints, (float)i / (float)samples);
            if (System::String::op_Equality(mode, TWEEN_KEY(kGizmoLines)))
                MorvaEngine::Gizmos::DrawLine(current, previous);
            else if (System::String::op_Equality(mode, TWEEN_KEY(kErrorLines)))
                PathLogError(kPathModeError);
            previous = current;
        }
    }

    // These members differ in just three choices: the given or default colour, straight lines or
    // the curve, and the mode. Array and transform arguments reach the matching PathTrace
    // overload, where empty input ends.
    void Tween::TraceLine(Points points) { PathTrace(points, Defaults::get_color(), &DrawPolyline, TWEEN_KEY(kGizmoLines)); }
    void Tween::TraceLine(Points points, Color color) { PathTrace(points, color, &DrawPolyline, TWEEN_KEY(kGizmoLines)); }
    void Tween::TraceLine(TransformPoints points) { PathTrace(points, Defaults::get_color(), &DrawPolyline, TWEEN_KEY(kGizmoLines)); }
    void Tween::TraceLine(TransformPoints points, Color color) { PathTrace(points, color, &DrawPolyline, TWEEN_KEY(kGizmoLines)); }
    void Tween::TraceLineGizmo(Points points) { PathTrace(points, Defaults::get_color(), &DrawPolyline, TWEEN_KEY(kGizmoLines)); }
    void Tween::TraceLineGizmo(Points points, Color color) { PathTrace(points, color, &DrawPolyline, TWEEN_KEY(kGizmoLines)); }
    void Tween::TraceLineGizmo(TransformPoints points) { PathTrace(points, Defaults::get_color(), &DrawPolyline, TWEEN_KEY(kGizmoLines)); }
    void Tween::TraceLineGizmo(TransformPoints points, Color color) { PathTrace(points, color, &DrawPolyline, TWEEN_KEY(kGizmoLines)); }
    // The error-line mode draws nothing; DrawPolyline logs its message for each stretch instead.
    void Tween::TraceLineErrorMode(Points points) { PathTrace(points, Defaults::get_color(), &DrawPolyline, TWEEN_KEY(kErrorLines)); }
    void Tween::TraceLineErrorMode(Points points, Color color) { PathTrace(points, color, &DrawPolyline, TWEEN_KEY(kErrorLines)); }
    void Tween::TraceLineErrorMode(TransformPoints points) { PathTrace(points, Defaults::get_color(), &DrawPolyline, TWEEN_KEY(kErrorLines)); }
    void Tween::TraceLineErrorMode(TransformPoints points, Color color) { PathTrace(points, color, &DrawPolyline, TWEEN_KEY(kErrorLines)); }
    // Passing DrawCurve instead of DrawPolyline is what makes this the smooth curve through the
    // points.
    void Tween::TracePath(Points points) { PathTrace(points, Defaults::get_color(), &DrawCurve, TWEEN_KEY(kGizmoLines)); }
    void Tween::TracePath(Points points, Color color) { PathTrace(points, color, &DrawCurve, TWEEN_KEY(kGizmoLines)); }
    void Tween::TracePath(TransformPoints points) { PathTrace(points, Defaults::get_color(), &DrawCurve, TWEEN_KEY(kGizmoLines)); }
    void Tween::TracePath(TransformPoints points, Color color) { PathTrace(points, color, &DrawCurve, TWEEN_KEY(kGizmoLines)); }
    void Tween::TracePathGizmo(Points points) { PathTrace(points, Defaults::get_color(), &DrawCurve, TWEEN_KEY(kGizmoLines)); }
    void Tween::TracePathGizmo(Points points, Color color) { PathTrace(points, color, &DrawCurve, TWEEN_KEY(kGizmoLines)); }
    void Tween::TracePathGizmo(TransformPoints points) { PathTrace(points, Defaults::get_color(), &DrawCurve, TWEEN_KEY(kGizmoLines)); }
    void Tween::TracePathGizmo(TransformPoints points, Color color) { PathTrace(points, color, &DrawCurve, TWEEN_KEY(kGizmoLines)); }
    void Tween::TracePathErrorMode(Points points) { PathTrace(points, Defaults::get_color(), &DrawCurve, TWEEN_KEY(kErrorLines)); }
    void Tween::TracePathErrorMode(Points points, Color color) { PathTrace(points, color, &DrawCurve, TWEEN_KEY(kErrorLines)); }
    void Tween::TracePathErrorMode(TransformPoints points) { PathTrace(points, Defaults::get_color(), &DrawCurve, TWEEN_KEY(kErrorLines)); }
    void Tween::TracePathErrorMode(TransformPoints points, Color color) { PathTrace(points, color, &DrawCurve, TWEEN_KEY(kErrorLines)); }
}
