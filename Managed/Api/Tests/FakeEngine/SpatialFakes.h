#pragma once
// [SECTION] Fakes of the engine's spatial calls, registered under their internal-call names
// as the bindings would be, for the API's tests that have no engine behind them:
//   - transforms, rect transforms, the rotation calls and the rect-transform utility are
//     recorded (CallRecorder.h); the screen-point test answers from a rect transform's screen
//     rectangle where a test set one; the local and world positions, the local rotation and scale,
//     the size delta and the rect also work: a transform of the fake scene answers what it
//     was given (zero before, the identity rotation and unit scale; the world position and
//     rotation are not derived from the parents: the world rotation is the local one, setting
//     either sets both, TransformDirection turns by it, LookAt turns it toward the point from
//     the world position, and InverseTransformPoint undoes that position, rotation and
//     scale), the Euler conversions and the inverse answer the engine's math, the anchored position
//     answers what it was given (no anchors are applied), its rect is its size delta around
//     the centre; a transform's children (get_childCount, GetChildCount, GetChild) are read from
//     the fake scene (FakeEngine) and recorded too, SetParent moves the object in the fake
//     scene, whose own binding answers the parent (the UI's event chain walks it), and
//     IsChildOf answers from the fake scene's parents;
//   - LookRotation is recorded and answers the core math's look rotation (the identity where
//     that has none), or the rotation a test scripted; AngleAxis is recorded and answers the
//     rotation about the axis (the identity for a zero axis);
//   - the 3D and 2D ray queries record what they received (as text, vectors and filters
//     spelled out component by component) and answer scripted hits;
//   - ParticleSystem's Internal_Play records the system it started (its game object's name)
//     and answers false, or true for the systems a test chose.
// The engine's own transforms and rotations are tested on the engine (the scripting tests).
//
//   SpatialFakes& fakes = SpatialFakes::Get();
//   fakes.Install();                                   // once per process; Reset() between tests
//   fakes.AddHit(point, normal, 2.0f, collider);       // 3D queries answer it
//   Recorder().Last("MorvaEngine.Physics::INTERNAL_CALL_RaycastAll(...)")->args == "0, 0, 0, 0, 0, 1, inf, -5, 0"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Managed/Api/Math/Geometry.h"

namespace MorvaEngine
{
    class Object;
}

namespace fake_engine
{
    using namespace quorax;

    class SpatialFakes
    {
    public:
        static SpatialFakes& Get();

        void Install();
        void Reset();

        // [SECTION] Scripted hits (the collider held through a strong handle; null: none)
        void AddHit(MorvaEngine::Vector3 point, MorvaEngine::Vector3 normal, float distance, Ref<MorvaEngine::Object> collider);
        void AddHit2D(MorvaEngine::Vector2 point, MorvaEngine::Vector2 normal, float fraction, Ref<MorvaEngine::Object> collider);

        // [SECTION] Look rotations: what LookRotation answers instead of computing (until Reset).
        std::optional<MorvaEngine::Quaternion> lookRotationAnswer;

        // [SECTION] Particles
        std::vector<std::string> played;  // the names of the started systems' game objects, in order
        void AnswerTrueFor(Ref<MorvaEngine::Object> system);

        // [SECTION] Rectangles: what a rect transform's rect answers instead of its size delta
        // around the centre (until Reset).
        void SetRect(Ref<MorvaEngine::Object> rectTransform, MorvaEngine::Rect rect);
        // Where a rect transform lies on the screen: the screen-point test answers whether the
        // point is inside (edges included) instead of the recorded result (until Reset).
        void SetScreenRect(Ref<MorvaEngine::Object> rectTransform, MorvaEngine::Rect rect);

        // [SECTION] Scrolled points: when set (until Reset), TransformPoint answers the point moved
        // by the transform's local position and every world-to-local matrix is the identity, so a
        // scroll view's content moves in its view as its local position changes.
        bool pointsFollowLocalPosition = false;

        // [SECTION] History: every world position given to the transform, oldest first (until Reset).
        std::vector<MorvaEngine::Vector3> PositionsWritten(Ref<MorvaEngine::Object> transform);

    private:
        friend struct SpatialNatives;
        struct Placement
        {
            MorvaEngine::Vector3 localPosition;
            MorvaEngine::Vector3 position;  // as given, not derived from the parents
            MorvaEngine::Vector2 sizeDelta;
            MorvaEngine::Vector2 anchoredPosition;
            MorvaEngine::Quaternion localRotation = MorvaEngine::Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
            MorvaEngine::Vector3 localScale = MorvaEngine::Vector3(1.0f, 1.0f, 1.0f);
            std::optional<MorvaEngine::Rect> rect;
            std::optional<MorvaEngine::Rect> screenRect;
            std::vector<MorvaEngine::Vector3> positionsWritten;
        };
        std::map<int32_t, Placement> m_Placements;  // by instance ID
        struct Hit
        {
            MorvaEngine::Vector3 point, normal;
            float distance;
            QuoraxGCHandle collider;
        };
        struct Hit2D
        {
            MorvaEngine::Vector2 point, normal;
            float fraction;
            QuoraxGCHandle collider;
        };
        std::vector<Hit> m_Hits;
        std::vector<Hit2D> m_Hits2D;
        std::vector<int32_t> m_AnswerTrue;  // instance IDs
        bool m_Installed = false;
    };
}
