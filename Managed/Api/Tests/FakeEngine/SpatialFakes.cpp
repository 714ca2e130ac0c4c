/*
 * Gives the transform, rotation, ray query and particle calls working answers without a real
 * engine. Each function passes its call to the recorder, then reads or changes either the fake
 * scene's object tree or the state in SpatialFakes: placements by instance ID, scripted hits, and
 * a few switches. Nothing is simulated: ray queries return the hits a test added, whatever the
 * ray, and a child's placement does not depend on its parent's. Install registers the table once,
 * and Reset clears the scripted state and frees the handles that hold the hit colliders.
 */
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"

#include <math.h>

#include <algorithm>

#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Particles/ParticleSystem.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Physics/Physics2D.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Rotation.h"

namespace fake_engine
{
    using namespace MorvaEngine;
    using Q = QuoraxObject*;

    // The functions behind the registration table. They are static, with the managed object as an
    // explicit first parameter, so that their plain addresses can be registered as internal calls.
    struct SpatialNatives
    {
        static SpatialFakes& F() { return SpatialFakes::Get(); }

        // [SECTION] Children of the fake scene's transforms
        static std::vector<NativeGameObject*>& ChildrenOf(Q self)
        {
            // A managed object without a native one, or whose native object is no component, ends
            // as null after the cast and raises NullReferenceException in the managed caller.
            NativeObject* native = FakeEngine::Get().NativeOf(Ref<MorvaEngine::Object>::FromObject(self));
            NativeComponent* transform = dynamic_cast<NativeComponent*>(native);
            if (transform == nullptr)
                Throw(New<System::NullReferenceException>());
            // This is the scene's live list, not a copy, so SetParent changes what it holds.
            return transform->gameObject->children;
        }
        static int32_t ChildCount(Q self)
        {
            Recorder().Call<void>("MorvaEngine.Transform::get_childCount()", self);
            return (int32_t)ChildrenOf(self).size();
        }
        // Same answer as ChildCount, but recorded under its own name, so tests can tell which of
        // the two members was used.
        static int32_t GetChildCount(Q self)
        {
            Recorder().Call<void>("MorvaEngine.Transform::GetChildCount()", self);
            return (int32_t)ChildrenOf(self).size();
        }
        static Q GetChild(Q self, int32_t index)
        {
            Recorder().Call<void>("MorvaEngine.Transform::GetChild(System.Int32)", self, index);
            std::vector<NativeGameObject*>& children = ChildrenOf(self);
            // With two children the indices 0 and 1 are valid; 2 and -1 raise.
            if (index < 0 || index >= (int32_t)children.size())
                Throw(New<MorvaException>(QUORAX_STR("Transform child out of bounds")));
            // Relies on the first component of a game object being its transform.
            return FakeEngine::WrapperOf(children[(size_t)index]->components[0]);
        }

        // The fake scene's parents answer for its transforms (a transform is a child of itself);
        // any other answers what was scripted.
        static bool IsChildOf(Q self, Q parent)
        {
            const bool scripted = Recorder().Call<bool>("MorvaEngine.Transform::IsChildOf(MorvaEngine.Transform)", self, parent);
            FakeEngine& engine = FakeEngine::Get();
            NativeComponent* child = dynamic_cast<NativeComponent*>(engine.NativeOf(Ref<MorvaEngine::Object>::FromObject(self)));
            NativeComponent* ancestor = dynamic_cast<NativeComponent*>(engine.NativeOf(Ref<MorvaEngine::Object>::FromObject(parent)));
            // Both sides must be components of the fake scene; if one is not, the tree cannot tell
            // and the scripted answer stands.
            if (child == nullptr || ancestor == nullptr)
                return scripted;
            // The walk starts at the object itself and climbs by parent, so a grandparent matches
            // on the third step. A root has a null parent, which ends the loop.
            for (NativeGameObject* go = child->gameObject; go != nullptr; go = go->parent)
            {
                if (go == ancestor->gameObject)
                    return true;
            }
            // Here the tree decides: a scripted true does not override it.
            return false;
        }

        // [SECTION] Working placements: a transform answers the local position and a rect
        // transform the size delta it was given (zero until then); its rect is that size
        // around the centre. Objects outside the fake scene only record.
        static SpatialFakes::Placement* PlacementOf(Q self)
        {
            // Looking up a known object creates its placement on first use, so even a getter finds
            // default values. Null means that the object has no native counterpart, and the
            // callers then leave their output alone.
            NativeObject* native = FakeEngine::Get().NativeOf(Ref<MorvaEngine::Object>::FromObject(self));
            return native != nullptr ? &F().m_Placements[native->instanceID] : nullptr;
        }
        static void GetLocalPosition(Q self, Vector3* value)
        {
            // The recorder runs before the output is written, and its own effect on the output is
            // overwritten when there is a placement.
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_get_localPosition(MorvaEngine.Vector3&)", self, value);
            if (SpatialFakes::Placement* p = PlacementOf(self))
                *value = p->localPosition;
        }
        static void SetLocalPosition(Q self, Vector3* value)
        {
            // Local and world position are separate fields: setting the local one to (1, 2, 3)
            // changes neither the answer of GetPosition nor the history of written positions.
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_set_localPosition(MorvaEngine.Vector3&)", self, value);
            if (SpatialFakes::Placement* p = PlacementOf(self))
                p->localPosition = *value;
        }
        static void GetPosition(Q self, Vector3* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_get_position(MorvaEngine.Vector3&)", self, value);
            if (SpatialFakes::Placement* p = PlacementOf(self))
                *value = p->position;
        }
        static void SetPosition(Q self, Vector3* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_set_position(MorvaEngine.Vector3&)", self, value);
            if (SpatialFakes::Placement* p = PlacementOf(self))
            {
                p->position = *value;
                // Each write is kept in order, repeated values included, so a test can follow a
                // movement through PositionsWritten and not just see where it ended.
                p->positionsWritten.push_back(*value);
            }
        }
        static void SetParent(Q self, Q parent, int32_t worldPositionStays)
        {
            // The flag worldPositionStays is recorded and has no other effect; the placement keeps
            // its numbers under the new parent.
            Recorder().Call<void>("MorvaEngine.Transform::SetParent(MorvaEngine.Transform,System.Boolean)", self, parent, worldPositionStays);
            NativeComponent* child = dynamic_cast<NativeComponent*>(FakeEngine::Get().NativeOf(Ref<MorvaEngine::Object>::FromObject(self)));
            if (child == nullptr)
                return;
            // A null parent, or one that is no component of the fake scene, gives null here and
            // makes the object a root.
            NativeComponent* to = parent != nullptr
                                      ? dynamic_cast<NativeComponent*>(FakeEngine::Get().NativeOf(Ref<MorvaEngine::Object>::FromObject(parent)))
                                      : nullptr;
            NativeGameObject* go = child->gameObject;
            // The object leaves its old parent's list first, so it is never listed twice. Setting
            // the same parent again moves it to the end: children a, b become b, a after SetParent
            // on a.
            if (go->parent != nullptr)
                std::erase(go->parent->children, go);
            go->parent = to != nullptr ? to->gameObject : nullptr;
            // Both directions of the link are updated together: IsChildOf climbs by parent, while
            // GetChild and the counts read children.
            if (go->parent != nullptr)
                go->parent->children.push_back(go);
        }
        static void GetSizeDelta(Q self, Vector2* value)
        {
            Recorder().Call<void>("MorvaEngine.RectTransform::INTERNAL_get_sizeDelta(MorvaEngine.Vector2&)", self, value);
            if (SpatialFakes::Placement* p = PlacementOf(self))
                *value = p->sizeDelta;
        }
        static void SetSizeDelta(Q self, Vector2* value)
        {
            // GetRect derives its answer from this size unless a test has set a rect.
            Recorder().Call<void>("MorvaEngine.RectTransform::INTERNAL_set_sizeDelta(MorvaEngine.Vector2&)", self, value);
            if (SpatialFakes::Placement* p = PlacementOf(self))
                p->sizeDelta = *value;
        }
        static void GetAnchoredPosition(Q self, Vector2* value)
        {
            Recorder().Call<void>("MorvaEngine.RectTransform::INTERNAL_get_anchoredPosition(MorvaEngine.Vector2&)", self, value);
            if (SpatialFakes::Placement* p = PlacementOf(self))
                *value = p->anchoredPosition;
        }
        static void SetAnchoredPosition(Q self, Vector2* value)
        {
            // Kept apart from the local position; writing one does not move the other, and GetRect
            // does not use it.
            Recorder().Call<void>("MorvaEngine.RectTransform::INTERNAL_set_anchoredPosition(MorvaEngine.Vector2&)", self, value);
            if (SpatialFakes::Placement* p = PlacementOf(self))
                p->anchoredPosition = *value;
        }
        static void GetRect(Q self, Rect* value)
        {
            Recorder().Call<void>("MorvaEngine.RectTransform::INTERNAL_get_rect(MorvaEngine.Rect&)", self, value);
            // A size delta of (100, 40) gives the rect x -50, y -20, width 100, height 40. A rect
            // given through SetRect wins over the size, even when the size is set later.
            if (SpatialFakes::Placement* p = PlacementOf(self))
                *value = p->rect ? *p->rect : Rect(p->sizeDelta.x * -0.5f, p->sizeDelta.y * -0.5f, p->sizeDelta.x, p->sizeDelta.y);
        }

        // The recorded result, unless a test placed the rect transform on the screen.
        static bool ContainsScreenPoint(Q self, Vector2* point, Q camera)
        {
            // The camera is recorded but does not affect the test against the screen rect.
            const bool recorded = Recorder().Call<bool>("MorvaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint("
                                                        "MorvaEngine.RectTransform,MorvaEngine.Vector2&,MorvaEngine.Camera)",
                                                        self, point, camera);
            // A null transform is kept away from PlacementOf, and the recorded result answers for
            // it.
            SpatialFakes::Placement* p = self != nullptr ? PlacementOf(self) : nullptr;
            if (p == nullptr || !p->screenRect)
                return recorded;
            const Rect& r = *p->screenRect;
            // All four edges count as inside: a screen rect at (10, 10) of size 20 by 20 contains
            // (30, 30) but not (31, 30).
            return point->x >= r.get_x() && point->x <= r.get_x() + r.get_width() && point->y >= r.get_y() && point->y <= r.get_y() + r.get_height();
        }

        // The world rotation is the local one, as the world position is the one given.
        static void GetRotation(Q self, Quaternion* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_get_rotation(MorvaEngine.Quaternion&)", self, value);
            // Reads the field that SetRotation, SetLocalRotation and LookAt write; the rotations
            // of parents are not combined with it.
            if (SpatialFakes::Placement* p = PlacementOf(self))
                *value = p->localRotation;
        }
        // The point relative to the world position, turned back by the rotation, over the scale.
        static void InverseTransformPoint(Q self, Vector3* point, Vector3* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_CALL_InverseTransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,"
                                  "MorvaEngine.Vector3&)",
                                  self, point, value);
            if (SpatialFakes::Placement* p = PlacementOf(self))
            {
                // The steps undo a placement in reverse order: take off the position, turn back,
                // then divide by the scale. With position (1, 0, 0), no rotation and scale 2, the
                // point (5, 0, 0) becomes (4, 0, 0) and then (2, 0, 0). The scale must be nonzero
                // on each axis.
                const Quaternion& r = p->localRotation;  // a unit rotation: its inverse is its conjugate
                const Vector3 turned = Quaternion::op_Multiply(Quaternion(-r.x, -r.y, -r.z, r.w),
                                                               Vector3(point->x - p->position.x, point->y - p->position.y, point->z - p->position.z));
                *value = Vector3(turned.x / p->localScale.x, turned.y / p->localScale.y, turned.z / p->localScale.z);
            }
        }
        // Answers by itself only while pointsFollowLocalPosition is on, and then adds the local
        // position alone: local (1, 2, 3) turns the point (1, 0, 0) into (2, 2, 3). Rotation,
        // scale and world position are left out, so it does not mirror InverseTransformPoint.
        static void TransformPoint(Q self, Vector3* point, Vector3* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_CALL_TransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                                  self, point, value);
            // With the switch off no placement is looked up, so none is created either.
            SpatialFakes::Placement* p = F().pointsFollowLocalPosition ? PlacementOf(self) : nullptr;
            if (p != nullptr)
                *value = Vector3(point->x + p->localPosition.x, point->y + p->localPosition.y, point->z + p->localPosition.z);
        }
        static void GetWorldToLocalMatrix(Q self, Matrix4x4* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_get_worldToLocalMatrix(MorvaEngine.Matrix4x4&)", self, value);
            // A scale of one on each axis is the identity matrix. It is given for the transform
            // whatever its placement holds, and for objects outside the scene too.
            if (F().pointsFollowLocalPosition)
                *value = Matrix4x4::ScaleMatrix(Vector3(1.0f, 1.0f, 1.0f));
        }
        static void SetRotation(Q self, Quaternion* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_set_rotation(MorvaEngine.Quaternion&)", self, value);
            // World and local rotation share one field, so this also changes what GetLocalRotation
            // answers.
            if (SpatialFakes::Placement* p = PlacementOf(self))
                p->localRotation = *value;
        }
        // The direction turned by the rotation.
        static void TransformDirection(Q self, Vector3* direction, Vector3* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_CALL_TransformDirection(MorvaEngine.Transform,MorvaEngine.Vector3&,"
                                  "MorvaEngine.Vector3&)",
                                  self, direction, value);
            // Position and scale are ignored, so a unit rotation keeps the length of the
            // direction.
            if (SpatialFakes::Placement* p = PlacementOf(self))
                *value = Quaternion::op_Multiply(p->localRotation, *direction);
        }
        // Turns the forward axis to the point (the look rotation from the position to it); a
        // point on the position leaves the rotation.
        static void LookAt(Q self, Vector3* worldPosition, Vector3* worldUp)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_CALL_LookAt(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                                  self, worldPosition, worldUp);
            SpatialFakes::Placement* p = PlacementOf(self);
            if (p == nullptr)
                return;
            // Measured from the world position, so a transform that was given just a local
            // position looks from the default world position.
            const Vector3f forward(worldPosition->x - p->position.x, worldPosition->y - p->position.y, worldPosition->z - p->position.z);
            Quaternionf q;
            // q is used only when the conversion succeeds; when it reports that no rotation can be
            // made, the earlier one stays.
            if (LookRotationToQuaternion(forward, Vector3f(worldUp->x, worldUp->y, worldUp->z), q))
                p->localRotation = Quaternion(q.x, q.y, q.z, q.w);
        }
        static void GetLocalRotation(Q self, Quaternion* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_get_localRotation(MorvaEngine.Quaternion&)", self, value);
            if (SpatialFakes::Placement* p = PlacementOf(self))
                *value = p->localRotation;
        }
        static void SetLocalRotation(Q self, Quaternion* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_set_localRotation(MorvaEngine.Quaternion&)", self, value);
            // Stored as given, without normalising. InverseTransformPoint takes it for a unit
            // rotation, so callers should pass one.
            if (SpatialFakes::Placement* p = PlacementOf(self))
                p->localRotation = *value;
        }
        static void GetLocalScale(Q self, Vector3* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_get_localScale(MorvaEngine.Vector3&)", self, value);
            if (SpatialFakes::Placement* p = PlacementOf(self))
                *value = p->localScale;
        }
        static void SetLocalScale(Q self, Vector3* value)
        {
            Recorder().Call<void>("MorvaEngine.Transform::INTERNAL_set_localScale(MorvaEngine.Vector3&)", self, value);
            // Of the point and direction conversions here, InverseTransformPoint alone reads the
            // scale.
            if (SpatialFakes::Placement* p = PlacementOf(self))
                p->localScale = *value;
        }

        // [SECTION] Rotations
        static void AngleAxis(float angle, Vector3* axis, Quaternion* value)
        {
            Recorder().Call<void>("MorvaEngine.Quaternion::INTERNAL_CALL_AngleAxis(System.Single,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
                                  angle, axis, value);
            const float length = sqrtf(axis->x * axis->x + axis->y * axis->y + axis->z * axis->z);
            // Written as a negated comparison so that a NaN length is caught as well; such an axis
            // and a nearly zero one give the identity rotation instead of a division by zero.
            if (!(length > 0.000001f))
            {
                *value = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
                return;
            }
            // The angle comes in degrees and a quaternion holds half of it in radians. Dividing
            // the sine by the length spares normalising the axis first: 90 degrees about (0, 2, 0)
            // gives s of about 0.354, hence y and w of about 0.707.
            const float half = angle * 0.5f * (float)M_PI / 180.0f;
            const float s = sinf(half) / length;
            *value = Quaternion(axis->x * s, axis->y * s, axis->z * s, cosf(half));
        }
        // The engine's conversions (rotation order z, x, y).
        static void ToEulerRad(Quaternion* rotation, Vector3* value)
        {
            Recorder().Call<void>("MorvaEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(MorvaEngine.Quaternion&,MorvaEngine.Vector3&)",
                                  rotation, value);
            Quaternionf q(rotation->x, rotation->y, rotation->z, rotation->w);
            const float length = Magnitude(q);
            // The conversion gets a unit quaternion: (0, 0, 0, 2) becomes (0, 0, 0, 1), and one
            // too short to divide by its length is replaced by the identity.
            q = length < 0.00001f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : q / length;
            const Vector3f euler = QuaternionToEuler(q, kRotationOrderZXY);
            *value = Vector3(euler.x, euler.y, euler.z);
        }
        static void FromEulerRad(Vector3* euler, Quaternion* value)
        {
            Recorder().Call<void>("MorvaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
                                  euler, value);
            // Must use the same rotation order as ToEulerRad; otherwise angles converted there and
            // back would describe another rotation.
            const Quaternionf q = EulerToQuaternion(Vector3f(euler->x, euler->y, euler->z), kRotationOrderZXY);
            *value = Quaternion(q.x, q.y, q.z, q.w);
        }
        static void Inverse(Quaternion* rotation, Quaternion* value)
        {
            // The answer is the conjugate, which equals the inverse for unit quaternions only; the
            // input is not normalised.
            Recorder().Call<void>("MorvaEngine.Quaternion::INTERNAL_CALL_Inverse(MorvaEngine.Quaternion&,MorvaEngine.Quaternion&)", rotation,
                                  value);
            *value = Quaternion(-rotation->x, -rotation->y, -rotation->z, rotation->w);
        }
        static void LookRotation(Vector3* forward, Vector3* upwards, Quaternion* value)
        {
            Recorder().Call<void>("MorvaEngine.Quaternion::INTERNAL_CALL_LookRotation(MorvaEngine.Vector3&,MorvaEngine.Vector3&,"
                                  "MorvaEngine.Quaternion&)",
                                  forward, upwards, value);
            // A scripted answer wins over the vectors passed in and stays in force until it is
            // changed or Reset clears it.
            if (F().lookRotationAnswer.has_value())
            {
                *value = *F().lookRotationAnswer;
                return;
            }
            Quaternionf q(0.0f, 0.0f, 0.0f, 1.0f);
            // On failure q is set back to the identity, so the answer does not depend on what the
            // failed call left in it. LookAt differs here: it keeps the earlier rotation.
            if (!LookRotationToQuaternion(Vector3f(forward->x, forward->y, forward->z), Vector3f(upwards->x, upwards->y, upwards->z), q))
                q = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
            *value = Quaternion(q.x, q.y, q.z, q.w);
        }

        // [SECTION] Ray queries
        static bool RaycastTest(Vector3* origin, Vector3* direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction q)
        {
            // The components are recorded rather than the pointers, so a test can compare the
            // actual numbers of the ray.
            Recorder().Call<void>("MorvaEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(MorvaEngine.Vector3&,MorvaEngine.Vector3&,"
                                  "System.Single,System.Int32,MorvaEngine.QueryTriggerInteraction)",
                                  origin->x, origin->y, origin->z, direction->x, direction->y, direction->z, maxDistance, layerMask, q);
            // Distance, mask and trigger setting do not filter anything: one added hit makes each
            // test true until Reset.
            return !F().m_Hits.empty();
        }
        // Shared by Raycast and RaycastAll, so both describe a scripted hit in the same way.
        static void Fill(RaycastHit& out, const SpatialFakes::Hit& hit)
        {
            out.m_Point = hit.point;
            out.m_Normal = hit.normal;
            out.m_FaceIndex = -1;
            out.m_Distance = hit.distance;
            out.m_Barycentric = Vector2(0.0f, 0.0f);
            // The hit list holds a GC handle, not the collider itself, so the managed object is
            // fetched anew for each result.
            out.m_Collider = Ref<Collider>::FromObject(QuoraxGCHandleGetTarget(hit.collider));
        }
        static bool Raycast(Vector3* origin, Vector3* direction, RaycastHit* hitInfo, float maxDistance, int32_t layerMask,
                            QueryTriggerInteraction q)
        {
            Recorder().Call<void>("MorvaEngine.Physics::INTERNAL_CALL_Internal_Raycast(MorvaEngine.Vector3&,MorvaEngine.Vector3&,"
                                  "MorvaEngine.RaycastHit&,System.Single,System.Int32,MorvaEngine.QueryTriggerInteraction)",
                                  origin->x, origin->y, origin->z, direction->x, direction->y, direction->z, maxDistance, layerMask, q);
            // Cleared before the check, so a miss does not leave a collider from an earlier use of
            // the same record. The other fields keep their contents on a miss.
            hitInfo->m_Collider = nullptr;
            if (F().m_Hits.empty())
                return false;
            // The first hit added answers, not the nearest: with hits added at distance 5 and then
            // 2, the result is the one at 5.
            Fill(*hitInfo, F().m_Hits.front());
            return true;
        }
        static Q RaycastAll(Vector3* origin, Vector3* direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction q)
        {
            Recorder().Call<void>("MorvaEngine.Physics::INTERNAL_CALL_RaycastAll(MorvaEngine.Vector3&,MorvaEngine.Vector3&,System.Single,"
                                  "System.Int32,MorvaEngine.QueryTriggerInteraction)",
                                  origin->x, origin->y, origin->z, direction->x, direction->y, direction->z, maxDistance, layerMask, q);
            // Without hits the caller gets an empty array, not null. The results keep the order in
            // which they were added, unsorted.
            Ref<Array<RaycastHit>> hits = Array<RaycastHit>::New((int32_t)F().m_Hits.size());
            for (size_t i = 0; i < F().m_Hits.size(); ++i)
                Fill(hits->at((int32_t)i), F().m_Hits[i]);
            return hits.GetObject();
        }

        static void Fill(RaycastHit2D& out, const SpatialFakes::Hit2D& hit)
        {
            out.m_Centroid = hit.point;
            out.m_Point = hit.point;
            out.m_Normal = hit.normal;
            // A 2D hit is scripted with one number that serves as both distance and fraction: a
            // fraction of 0.5 also reads as distance 0.5 whatever the ray's length. The centroid
            // likewise repeats the point.
            out.m_Distance = hit.fraction;
            out.m_Fraction = hit.fraction;
            out.m_Collider = Ref<Collider2D>::FromObject(QuoraxGCHandleGetTarget(hit.collider));
        }
        // The filter's flags, mask and depth range.
        static void Record2D(const char* name, Vector2* origin, Vector2* direction, float distance, const ContactFilter2D* filter,
                             int32_t extra)
        {
            // Flattens the call into twelve plain values, so that the single and the array query
            // leave records of the same shape. The last value is the length of the result array,
            // or -1 for the query without one.
            Recorder().Call<void>(name, origin->x, origin->y, direction->x, direction->y, distance, filter->useTriggers, filter->useLayerMask,
                                  filter->useDepth, filter->layerMask.m_Mask, filter->minDepth, filter->maxDepth, extra);
        }
        static void Raycast2D(Vector2* origin, Vector2* direction, float distance, ContactFilter2D* filter, RaycastHit2D* hit)
        {
            Record2D("MorvaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(MorvaEngine.Vector2&,MorvaEngine.Vector2&,System.Single,"
                     "MorvaEngine.ContactFilter2D&,MorvaEngine.RaycastHit2D&)",
                     origin, direction, distance, filter, -1);
            // A miss leaves the caller's record untouched, so what it held before the call is what
            // the caller sees.
            if (!F().m_Hits2D.empty())
                Fill(*hit, F().m_Hits2D.front());
        }
        static int32_t RaycastNonAlloc(Vector2* origin, Vector2* direction, float distance, ContactFilter2D* filter, Q results)
        {
            Ref<Array<RaycastHit2D>> array = Ref<Array<RaycastHit2D>>::FromObject(results);
            Record2D("MorvaEngine.Physics2D::INTERNAL_CALL_Internal_RaycastNonAlloc(MorvaEngine.Vector2&,MorvaEngine.Vector2&,"
                     "System.Single,MorvaEngine.ContactFilter2D&,MorvaEngine.RaycastHit2D[])",
                     origin, direction, distance, filter, array->get_Length());
            // The smaller of the two sizes bounds the writes: three hits into an array of two fill
            // both places and answer 2. Into an array of five they fill three, and the last two
            // elements keep their old contents.
            const int32_t count = std::min(array->get_Length(), (int32_t)F().m_Hits2D.size());
            for (int32_t i = 0; i < count; ++i)
                Fill(array->at(i), F().m_Hits2D[(size_t)i]);
            return count;
        }
        static Q RayIntersectionAll(Ray* ray, float distance, int32_t layerMask)
        {
            Recorder().Call<void>("MorvaEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(MorvaEngine.Ray&,System.Single,System.Int32)",
                                  ray->m_Origin.x, ray->m_Origin.y, ray->m_Origin.z, ray->m_Direction.x, ray->m_Direction.y,
                                  ray->m_Direction.z, distance, layerMask);
            // Draws on the same 2D hit list as the other 2D queries, so a hit added once answers
            // all three. The depth of the ray does not matter.
            Ref<Array<RaycastHit2D>> hits = Array<RaycastHit2D>::New((int32_t)F().m_Hits2D.size());
            for (size_t i = 0; i < F().m_Hits2D.size(); ++i)
                Fill(hits->at((int32_t)i), F().m_Hits2D[i]);
            return hits.GetObject();
        }

        // [SECTION] Particles
        static bool Play(Q self)
        {
            Recorder().Call<void>("MorvaEngine.ParticleSystem::Internal_Play(MorvaEngine.ParticleSystem)", self);
            // Read from the fake's own records: the managed members would make calls of their own.
            NativeComponent* system = dynamic_cast<NativeComponent*>(FakeEngine::Get().NativeOf(Ref<MorvaEngine::Object>::FromObject(self)));
            // A system unknown to the fake scene raises before anything is added to played, though
            // the call has already been recorded.
            if (system == nullptr)
                Throw(New<System::NullReferenceException>());
            // Names are kept in the order of the calls, so one system played twice appears twice.
            F().played.push_back(system->gameObject->name);
            const std::vector<int32_t>& yes = F().m_AnswerTrue;
            // Matched by instance ID, so two systems of the same name can answer differently. The
            // answer is false unless AnswerTrueFor named this system.
            return std::find(yes.begin(), yes.end(), system->instanceID) != yes.end();
        }
    };

    namespace
    {
// Puts the function name inside SpatialNatives, so table entries can use the short name. The cast
// also silences the compiler about parameters that do not fit the signature in the string.
#define FAKE(name, function) CallRegistration { name, reinterpret_cast<const void*>(&SpatialNatives::function) }
        using V3 = Vector3*;
        using V2 = Vector2*;
        using Rot = Quaternion*;
        // Names must match the managed signatures to the letter, including the by-reference marks.
        // RECORDED entries have no working state behind them: the anchors and the pivot, for
        // example, do not influence GetRect.
        const CallRegistration kSpatialFakesRegistrations[] = {
            // Transform
            FAKE("MorvaEngine.Transform::INTERNAL_get_position(MorvaEngine.Vector3&)", GetPosition),
            FAKE("MorvaEngine.Transform::INTERNAL_set_position(MorvaEngine.Vector3&)", SetPosition),
            FAKE("MorvaEngine.Transform::INTERNAL_get_localPosition(MorvaEngine.Vector3&)", GetLocalPosition),
            FAKE("MorvaEngine.Transform::INTERNAL_set_localPosition(MorvaEngine.Vector3&)", SetLocalPosition),
            FAKE("MorvaEngine.Transform::INTERNAL_get_rotation(MorvaEngine.Quaternion&)", GetRotation),
            FAKE("MorvaEngine.Transform::INTERNAL_set_rotation(MorvaEngine.Quaternion&)", SetRotation),
            FAKE("MorvaEngine.Transform::INTERNAL_get_localRotation(MorvaEngine.Quaternion&)", GetLocalRotation),
            FAKE("MorvaEngine.Transform::INTERNAL_set_localRotation(MorvaEngine.Quaternion&)", SetLocalRotation),
            FAKE("MorvaEngine.Transform::INTERNAL_get_localScale(MorvaEngine.Vector3&)", GetLocalScale),
            FAKE("MorvaEngine.Transform::INTERNAL_set_localScale(MorvaEngine.Vector3&)", SetLocalScale),
            // The parent getter is the fake engine's working one, which records too.
            RECORDED("MorvaEngine.Transform::set_parentInternal(MorvaEngine.Transform)", void, Q, Q),
            FAKE("MorvaEngine.Transform::SetParent(MorvaEngine.Transform,System.Boolean)", SetParent),
            FAKE("MorvaEngine.Transform::INTERNAL_get_worldToLocalMatrix(MorvaEngine.Matrix4x4&)", GetWorldToLocalMatrix),
            RECORDED("MorvaEngine.Transform::INTERNAL_CALL_RotateAroundInternal(MorvaEngine.Transform,MorvaEngine.Vector3&,System.Single)",
                     void, Q, V3, float),
            FAKE("MorvaEngine.Transform::INTERNAL_CALL_LookAt(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)", LookAt),
            FAKE("MorvaEngine.Transform::INTERNAL_CALL_TransformDirection(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                 TransformDirection),
            FAKE("MorvaEngine.Transform::INTERNAL_CALL_TransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                 TransformPoint),
            FAKE("MorvaEngine.Transform::INTERNAL_CALL_InverseTransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,"
                 "MorvaEngine.Vector3&)",
                 InverseTransformPoint),
            FAKE("MorvaEngine.Transform::get_childCount()", ChildCount),
            FAKE("MorvaEngine.Transform::GetChildCount()", GetChildCount),
            FAKE("MorvaEngine.Transform::GetChild(System.Int32)", GetChild),
            RECORDED("MorvaEngine.Transform::SetAsFirstSibling()", void, Q),
            RECORDED("MorvaEngine.Transform::SetAsLastSibling()", void, Q),
            RECORDED("MorvaEngine.Transform::SetSiblingIndex(System.Int32)", void, Q, int32_t),
            RECORDED("MorvaEngine.Transform::GetSiblingIndex()", int32_t, Q),
            RECORDED("MorvaEngine.Transform::Find(System.String)", Q, Q, Q),
            FAKE("MorvaEngine.Transform::IsChildOf(MorvaEngine.Transform)", IsChildOf),
            // RectTransform
            FAKE("MorvaEngine.RectTransform::INTERNAL_get_rect(MorvaEngine.Rect&)", GetRect),
            RECORDED("MorvaEngine.RectTransform::INTERNAL_get_anchorMin(MorvaEngine.Vector2&)", void, Q, V2),
            RECORDED("MorvaEngine.RectTransform::INTERNAL_set_anchorMin(MorvaEngine.Vector2&)", void, Q, V2),
            RECORDED("MorvaEngine.RectTransform::INTERNAL_get_anchorMax(MorvaEngine.Vector2&)", void, Q, V2),
            RECORDED("MorvaEngine.RectTransform::INTERNAL_set_anchorMax(MorvaEngine.Vector2&)", void, Q, V2),
            FAKE("MorvaEngine.RectTransform::INTERNAL_get_anchoredPosition(MorvaEngine.Vector2&)", GetAnchoredPosition),
            FAKE("MorvaEngine.RectTransform::INTERNAL_set_anchoredPosition(MorvaEngine.Vector2&)", SetAnchoredPosition),
            FAKE("MorvaEngine.RectTransform::INTERNAL_get_sizeDelta(MorvaEngine.Vector2&)", GetSizeDelta),
            FAKE("MorvaEngine.RectTransform::INTERNAL_set_sizeDelta(MorvaEngine.Vector2&)", SetSizeDelta),
            RECORDED("MorvaEngine.RectTransform::INTERNAL_get_pivot(MorvaEngine.Vector2&)", void, Q, V2),
            RECORDED("MorvaEngine.RectTransform::INTERNAL_set_pivot(MorvaEngine.Vector2&)", void, Q, V2),
            FAKE("MorvaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(MorvaEngine.RectTransform,"
                 "MorvaEngine.Vector2&,MorvaEngine.Camera)",
                 ContainsScreenPoint),
            RECORDED("MorvaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(MorvaEngine.Vector2&,MorvaEngine.Transform,"
                     "MorvaEngine.Canvas,MorvaEngine.Vector2&)",
                     void, V2, Q, Q, V2),
            RECORDED("MorvaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(MorvaEngine.RectTransform,MorvaEngine.Canvas,"
                     "MorvaEngine.Rect&)",
                     void, Q, Q, Rect*),
            // Rotations
            FAKE("MorvaEngine.Quaternion::INTERNAL_CALL_AngleAxis(System.Single,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)", AngleAxis),
            FAKE("MorvaEngine.Quaternion::INTERNAL_CALL_LookRotation(MorvaEngine.Vector3&,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
                 LookRotation),
            FAKE("MorvaEngine.Quaternion::INTERNAL_CALL_Inverse(MorvaEngine.Quaternion&,MorvaEngine.Quaternion&)", Inverse),
            FAKE("MorvaEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(MorvaEngine.Quaternion&,MorvaEngine.Vector3&)", ToEulerRad),
            FAKE("MorvaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(MorvaEngine.Vector3&,MorvaEngine.Quaternion&)", FromEulerRad),
            // Ray queries and particles
            FAKE("MorvaEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(MorvaEngine.Vector3&,MorvaEngine.Vector3&,System.Single,"
                 "System.Int32,MorvaEngine.QueryTriggerInteraction)",
                 RaycastTest),
            FAKE("MorvaEngine.Physics::INTERNAL_CALL_Internal_Raycast(MorvaEngine.Vector3&,MorvaEngine.Vector3&,MorvaEngine.RaycastHit&,"
                 "System.Single,System.Int32,MorvaEngine.QueryTriggerInteraction)",
                 Raycast),
            FAKE("MorvaEngine.Physics::INTERNAL_CALL_RaycastAll(MorvaEngine.Vector3&,MorvaEngine.Vector3&,System.Single,System.Int32,"
                 "MorvaEngine.QueryTriggerInteraction)",
                 RaycastAll),
            FAKE("MorvaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(MorvaEngine.Vector2&,MorvaEngine.Vector2&,System.Single,"
                 "MorvaEngine.ContactFilter2D&,MorvaEngine.RaycastHit2D&)",
                 Raycast2D),
            FAKE("MorvaEngine.Physics2D::INTERNAL_CALL_Internal_RaycastNonAlloc(MorvaEngine.Vector2&,MorvaEngine.Vector2&,System.Single,"
                 "MorvaEngine.ContactFilter2D&,MorvaEngine.RaycastHit2D[])",
                 RaycastNonAlloc),
            FAKE("MorvaEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(MorvaEngine.Ray&,System.Single,System.Int32)",
                 RayIntersectionAll),
            FAKE("MorvaEngine.ParticleSystem::Internal_Play(MorvaEngine.ParticleSystem)", Play),
        };
#undef FAKE
    }

    SpatialFakes& SpatialFakes::Get()
    {
        // One shared instance, because the registered functions are static and reach their state
        // through Get.
        static SpatialFakes s_Fakes;
        return s_Fakes;
    }

    void SpatialFakes::Install()
    {
        // The internal calls are registered on the first Install; later ones just clear the state.
        if (!m_Installed)
        {
            for (const CallRegistration& r : kSpatialFakesRegistrations)
                QuoraxAddInternalCall(r.name, r.function);
            m_Installed = true;
        }
        Reset();
    }

    void SpatialFakes::Reset()
    {
        // The handles are freed before the lists are cleared, because the lists hold the values
        // needed to free them; clearing first would leave the handles allocated.
        for (const Hit& hit : m_Hits)
            QuoraxGCHandleFree(hit.collider);
        for (const Hit2D& hit : m_Hits2D)
            QuoraxGCHandleFree(hit.collider);
        m_Hits.clear();
        m_Hits2D.clear();
        m_AnswerTrue.clear();
        played.clear();
        lookRotationAnswer.reset();
        pointsFollowLocalPosition = false;
        // Positions, rotations, sizes and rects go back to their defaults. Parent links made
        // through SetParent belong to the fake scene and are not undone here.
        m_Placements.clear();
    }

    void SpatialFakes::AddHit(Vector3 point, Vector3 normal, float distance, Ref<MorvaEngine::Object> collider)
    {
        // The list is native memory, so the collider is held through a GC handle rather than a
        // bare pointer. Reset frees the handle, which ties the hit's lifetime to the test.
        m_Hits.push_back({ point, normal, distance, QuoraxGCHandleNew(collider.GetObject(), false) });
    }

    void SpatialFakes::AddHit2D(Vector2 point, Vector2 normal, float fraction, Ref<MorvaEngine::Object> collider)
    {
        // These hits are separate from the 3D ones: adding one here does not make RaycastTest or
        // Raycast succeed.
        m_Hits2D.push_back({ point, normal, fraction, QuoraxGCHandleNew(collider.GetObject(), false) });
    }

    // The system must have a native object in the fake engine when this is called, because its
    // instance ID is read right away. It holds until Reset.
    void SpatialFakes::AnswerTrueFor(Ref<MorvaEngine::Object> system) { m_AnswerTrue.push_back(FakeEngine::Get().NativeOf(system)->instanceID); }

    void SpatialFakes::SetRect(Ref<MorvaEngine::Object> rectTransform, MorvaEngine::Rect rect)
    {
        // Overrides the size-based answer of GetRect and leaves the size delta as it was. The
        // placement is created when the object has none yet.
        m_Placements[FakeEngine::Get().NativeOf(rectTransform)->instanceID].rect = rect;
    }

    void SpatialFakes::SetScreenRect(Ref<MorvaEngine::Object> rectTransform, MorvaEngine::Rect rect)
    {
        // Used by ContainsScreenPoint alone; GetRect keeps answering from the rect or the size
        // delta.
        m_Placements[FakeEngine::Get().NativeOf(rectTransform)->instanceID].screenRect = rect;
    }

    // Returns a copy, so the list stays valid after Reset and does not grow with later writes.
    std::vector<MorvaEngine::Vector3> SpatialFakes::PositionsWritten(Ref<MorvaEngine::Object> transform)
    {
        NativeObject* native = FakeEngine::Get().NativeOf(transform);
        if (native == nullptr)
            return {};
        // Searches instead of indexing, so asking about a transform that was never placed creates
        // no placement and answers an empty list.
        auto found = m_Placements.find(native->instanceID);
        return found != m_Placements.end() ? found->second.positionsWritten : std::vector<MorvaEngine::Vector3>();
    }
}
