// The appliers: one step of a running tween, easing its working slots at its progress and
// writing the result to the object (or, for value tweens, to the table for the update
// callback), moves and rotations handed to the object's rigidbody; the punch curve and the
// approach steps.
#include <math.h>

#include "Game/Common/Tween.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Rendering/Light.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace game
{
    using MorvaEngine::Color;
    using MorvaEngine::Quaternion;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;

    namespace
    {
        // Compared with ==, so only a progress of exactly 1 triggers the extra end writes below;
        // 0.9999 still takes the eased value.
        constexpr float kApplierEnd = 1.0f;  // the progress whose step writes the exact end
        constexpr float kApplierPunchTurn = 6.2831855f;
        constexpr float kApplierPunchPeriod = 0.3f;    // of the run
        constexpr float kApplierPunchHalving = -10.0f;  // the envelope halves every 0.1 of the run

        // Slots are never clamped to the start and end: a curve such as BackOut runs past the end
        // for part of the run, and that overshoot goes through to the object.
        float ApplierEase(const Tween& t, float start, float end) { return t.easeFunction->Invoke(start, end, t.progress); }

        Vector3 ApplierEase(const Tween& t, Vector3 start, Vector3 end)
        {
            // Each axis eases separately at the same progress, so overshoot on one axis depends
            // only on that axis's own distance.
            const float x = ApplierEase(t, start.x, end.x);
            const float y = ApplierEase(t, start.y, end.y);
            const float z = ApplierEase(t, start.z, end.z);
            return Vector3(x, y, z);
        }

        Color ApplierEase(const Tween& t, Color start, Color end)
        {
            const float r = ApplierEase(t, start.r, end.r);
            const float g = ApplierEase(t, start.g, end.g);
            const float b = ApplierEase(t, start.b, end.b);
            const float a = ApplierEase(t, start.a, end.a);
            return Color(r, g, b, a);
        }

        // A plain cast, so the numbers stored in space have to match the engine's enumerators.
        MorvaEngine::Space ApplierSpace(const Tween& t) { return static_cast<MorvaEngine::Space>(t.space); }

        // The position or rotation the tween works in: parent-relative when it is local.
        void ApplierSetPosition(const Tween& t, Vector3 position)
        {
            if (t.isLocal)
                t.cachedTransform->set_localPosition(position);
            else
                t.cachedTransform->set_position(position);
        }
        Vector3 ApplierPosition(const Tween& t) { return t.isLocal ? t.cachedTransform->get_localPosition() : t.cachedTransform->get_position(); }
        // The angles pass through Quaternion::Euler, so angles read back from the transform may be
        // a different triple for the same orientation.
        void ApplierSetRotation(const Tween& t, Vector3 euler)
        {
            if (t.isLocal)
                t.cachedTransform->set_localRotation(Quaternion::Euler(euler));
            else
                t.cachedTransform->set_rotation(Quaternion::Euler(euler));
        }

        // The object stays where the step began; its rigidbody moves at the next physics step.
        void ApplierHandOffMove(Tween& t)
        {
            // Without the physics step the transform simply stays where the applier has just put
            // it.
            if (!t.usesPhysicsStep)
                return;
            // Both step positions are world positions, also for a local tween, because the
            // appliers read them with get_position. They must be recorded before and after the
            // move: the transform goes back to the first, and the rigidbody is asked to travel to
            // the second. If the transform were left at the end, the body would have no distance
            // to cover. The flag therefore requires a Rigidbody on the object.
            t.cachedTransform->set_position(t.stepStartPosition);
            t.GetComponent<MorvaEngine::Rigidbody>()->MovePosition(t.stepEndPosition);
        }
        void ApplierHandOffRotation(Tween& t)
        {
            if (!t.usesPhysicsStep)
                return;
            // In rotation tweens the two step fields hold world Euler angles, not positions. The
            // order is the same as for moves: turn back first, then let the body make the turn.
            t.cachedTransform->set_eulerAngles(t.stepStartPosition);
            t.GetComponent<MorvaEngine::Rigidbody>()->MoveRotation(Quaternion::Euler(t.stepEndPosition));
        }

        // A random offset per axis within the amount, shrinking to none at the run's end.
        Vector3 ApplierShake(const Tween& t, Vector3 amount)
        {
            // At progress 0.25 an amount of 2 draws from -1.5 to 1.5; at progress 1 the range is
            // empty and the offset is 0, so a shake finishes at rest.
            const float d = 1.0f - t.progress;
            // The three draws are separate statements, which fixes their order as x, y, z. Written
            // as constructor arguments they could be evaluated in another order, and a seeded
            // generator would give different shakes.
            const float x = MorvaEngine::Random::Range(-(d * amount.x), d * amount.x);
            const float y = MorvaEngine::Random::Range(-(d * amount.y), d * amount.y);
            const float z = MorvaEngine::Random::Range(-(d * amount.z), d * amount.z);
            return Vector3(x, y, z);
        }

        // The punch offset of one axis; an axis of amplitude 0 keeps its offset.
        void ApplierPunchAxis(float amplitude, float progress, float& offset)
        {
            // The curve gets a magnitude and the sign is put back afterwards: an amplitude of -2
            // gives the mirror image of 2. The untouched offset of a zero axis matters to the
            // callers, which reuse the same slot from step to step.
            if (amplitude > 0.0f)
                offset = Tween::PunchCurve(amplitude, progress);
            else if (amplitude < 0.0f)
                offset = -Tween::PunchCurve(fabsf(amplitude), progress);
        }
        void ApplierPunch(const Tween& t, Vector3 amount, Vector3& offset)
        {
            ApplierPunchAxis(amount.x, t.progress, offset.x);
            ApplierPunchAxis(amount.y, t.progress, offset.y);
            ApplierPunchAxis(amount.z, t.progress, offset.z);
        }

        // Column col of the colour rows to the colour source (every row to its material of a
        // renderer, the list fetched for each).
        void ApplierWriteColors(Tween& t, int32_t col)
        {
            // The first component found in this order takes the colour: GUI texture, GUI text,
            // renderer, light. The later ones are then not written, and an object with none of
            // them is left unchanged. Apart from the renderer, they read row 0 only.
            Ref<Array<Color>> slots = t.colorSlots;
            if (Ref<MorvaEngine::GUITexture> texture = t.GetComponent<MorvaEngine::GUITexture>(); MorvaEngine::Object::op_Implicit(texture))
                texture->set_color(slots->at(col));
            else if (Ref<MorvaEngine::GUIText> text = t.GetComponent<MorvaEngine::GUIText>(); MorvaEngine::Object::op_Implicit(text))
                text->get_material()->set_color(slots->at(col));
            else if (Ref<MorvaEngine::Renderer> renderer = t.GetComponent<MorvaEngine::Renderer>(); MorvaEngine::Object::op_Implicit(renderer))
            {
                // A row is three slots: start, end and current. Material 1 with col 2 reads slot
                // 5. Row i belongs to material i, so the slots must not hold more rows than the
                // renderer has materials.
                for (int32_t i = 0; i < slots->get_Length() / 3; ++i)
                    renderer->get_materials()->at(i)->SetColor(Tween::ColorPropertyName(t.colorProperty), slots->at(i * 3 + col));
            }
            else if (Ref<MorvaEngine::Light> light = t.GetComponent<MorvaEngine::Light>(); MorvaEngine::Object::op_Implicit(light))
                light->set_color(slots->at(col));
        }
    }

    // [SECTION] Values for the update callback
    void Tween::ApplyFloatValue()
    {
        // Value tweens share one slot layout: 0 is the start, 1 the end and 2 the value of this
        // step.
        floatSlots->at(2) = ApplierEase(*this, floatSlots->at(0), floatSlots->at(1));
        args->set_Item(TWEEN_KEY(kUpdateArgument), Box(floatSlots->at(2)));
        // Some curves don't land on the end by themselves: ExpoOut from 0 to 100 gives about 99.9
        // at progress 1. The entry is replaced with the stored end, so the callback receives the
        // exact number, while slot 2 keeps the eased one.
        if (progress == kApplierEnd)
            args->set_Item(TWEEN_KEY(kUpdateArgument), Box(floatSlots->at(1)));
    }

    void Tween::ApplyVector2Value()
    {
        // Start and end are copied out first; slot 2 is the only one written, so the endpoints
        // stay intact for the next step.
        const Vector2 start = pairSlots->at(0), end = pairSlots->at(1);
        const float x = ApplierEase(*this, start.x, end.x);
        const float y = ApplierEase(*this, start.y, end.y);
        pairSlots->at(2) = Vector2(x, y);
        args->set_Item(TWEEN_KEY(kUpdateArgument), Box(pairSlots->at(2)));
        if (progress == kApplierEnd)
            args->set_Item(TWEEN_KEY(kUpdateArgument), Box(end));
    }

    void Tween::ApplyVector3Value()
    {
        vectorSlots->at(2) = ApplierEase(*this, vectorSlots->at(0), vectorSlots->at(1));
        args->set_Item(TWEEN_KEY(kUpdateArgument), Box(vectorSlots->at(2)));
        if (progress == kApplierEnd)
            args->set_Item(TWEEN_KEY(kUpdateArgument), Box(vectorSlots->at(1)));
    }

    void Tween::ApplyColorValue()
    {
        // Only the first row of three is used here, unlike the object colours, which have a row
        // for each material. Alpha is eased like the other channels.
        colorSlots->at(2) = ApplierEase(*this, colorSlots->at(0), colorSlots->at(1));
        args->set_Item(TWEEN_KEY(kUpdateArgument), Box(colorSlots->at(2)));
        if (progress == kApplierEnd)
            args->set_Item(TWEEN_KEY(kUpdateArgument), Box(colorSlots->at(1)));
    }

    void Tween::ApplyRectValue()
    {
        // Position and size are eased as four independent numbers, so with an overshooting curve
        // the width can briefly exceed its end value while x does too.
        const MorvaEngine::Rect start = rectSlots->at(0), end = rectSlots->at(1);
        const float x = ApplierEase(*this, start.get_x(), end.get_x());
        const float y = ApplierEase(*this, start.get_y(), end.get_y());
        const float width = ApplierEase(*this, start.get_width(), end.get_width());
        const float height = ApplierEase(*this, start.get_height(), end.get_height());
        rectSlots->at(2) = MorvaEngine::Rect(x, y, width, height);
        args->set_Item(TWEEN_KEY(kUpdateArgument), Box(rectSlots->at(2)));
        if (progress == kApplierEnd)
            args->set_Item(TWEEN_KEY(kUpdateArgument), Box(end));
    }

    // [SECTION] Colours and audio
    void Tween::ApplyObjectColor()
    {
        // Every row is eased before anything is written. With six slots there are two rows, and
        // row 1 eases slots 3 and 4 into slot 5.
        for (int32_t i = 0; i < colorSlots->get_Length() / 3; ++i)
            colorSlots->at(i * 3 + 2) = ApplierEase(*this, colorSlots->at(i * 3), colorSlots->at(i * 3 + 1));
        ApplierWriteColors(*this, 2);
        // The second write takes column 1, the stored ends, and replaces the eased colours just
        // set.
        if (progress == kApplierEnd)
            ApplierWriteColors(*this, 1);
    }

    void Tween::ApplyAudio()
    {
        // Volume travels in x and pitch in y, which lets two unrelated numbers share one pair
        // slot.
        const Vector2 start = pairSlots->at(0), end = pairSlots->at(1);
        const float volume = ApplierEase(*this, start.x, end.x);
        const float pitch = ApplierEase(*this, start.y, end.y);
        pairSlots->at(2) = Vector2(volume, pitch);
        audioSource->set_volume(volume);
        audioSource->set_pitch(pitch);
        if (progress == kApplierEnd)
        {
            audioSource->set_volume(end.x);
            audioSource->set_pitch(end.y);
        }
    }

    // [SECTION] Absolute moves, scales and rotations
    void Tween::ApplyMoveTo()
    {
        // Has to be read before the transform is touched, since the hand-off returns the object to
        // this point.
        stepStartPosition = cachedTransform->get_position();
        vectorSlots->at(2) = ApplierEase(*this, vectorSlots->at(0), vectorSlots->at(1));
        ApplierSetPosition(*this, vectorSlots->at(2));
        if (progress == kApplierEnd)
            ApplierSetPosition(*this, vectorSlots->at(1));
        // Read back in world space, not taken from the slot: for a local tween the slot is
        // relative to the parent. With an unrotated, unscaled parent at x = 10, a local x of 2
        // becomes 12 here, which is what the rigidbody needs.
        stepEndPosition = cachedTransform->get_position();
        ApplierHandOffMove(*this);
    }

    void Tween::ApplyScale()
    {
        // Scale is local whatever isLocal says, and it has no rigidbody hand-off, so no step
        // positions are recorded.
        vectorSlots->at(2) = ApplierEase(*this, vectorSlots->at(0), vectorSlots->at(1));
        cachedTransform->set_localScale(vectorSlots->at(2));
        if (progress == kApplierEnd)
            cachedTransform->set_localScale(vectorSlots->at(1));
    }

    void Tween::ApplyRotateTo()
    {
        // World angles even when the tween sets local rotation, because the hand-off restores and
        // targets world rotation.
        stepStartPosition = cachedTransform->get_eulerAngles();
        vectorSlots->at(2) = ApplierEase(*this, vectorSlots->at(0), vectorSlots->at(1));
        ApplierSetRotation(*this, vectorSlots->at(2));
        if (progress == kApplierEnd)
            ApplierSetRotation(*this, vectorSlots->at(1));
        stepEndPosition = cachedTransform->get_eulerAngles();
        ApplierHandOffRotation(*this);
    }

    void Tween::ApplyLook()
    {
        // The eased angles go straight to the transform, in local or world space; the step fields
        // and the rigidbody are not involved.
        vectorSlots->at(2) = ApplierEase(*this, vectorSlots->at(0), vectorSlots->at(1));
        ApplierSetRotation(*this, vectorSlots->at(2));
    }

    // [SECTION] Moves and rotations by the change since the previous step
    void Tween::ApplyMoveBy()
    {
        // Slot 2 is the eased total so far and slot 3 the total already applied. Only the
        // difference is moved: totals of 3 and then 5 translate by 3 and then 2. Movement added by
        // other code between steps is therefore kept, which an absolute write would erase.
        stepStartPosition = cachedTransform->get_position();
        // A move that faces a target travels in its start orientation.
        const bool facing = args->ContainsKey(TWEEN_KEY(kLookAt));
        Vector3 facingAngles;
        // In the object's own space Translate follows its current axes. If the look-at turned the
        // object during the run, the path would bend, so the orientation in slot 4 is put on for
        // the move and the current angles are restored afterwards.
        if (facing)
        {
            facingAngles = cachedTransform->get_eulerAngles();
            cachedTransform->set_eulerAngles(vectorSlots->at(4));
        }
        vectorSlots->at(2) = ApplierEase(*this, vectorSlots->at(0), vectorSlots->at(1));
        cachedTransform->Translate(vectorSlots->at(2) - vectorSlots->at(3), ApplierSpace(*this));
        // Must follow the Translate; updating it earlier would make the difference zero.
        vectorSlots->at(3) = vectorSlots->at(2);
        if (facing)
            cachedTransform->set_eulerAngles(facingAngles);
        stepEndPosition = cachedTransform->get_position();
        ApplierHandOffMove(*this);
    }

    void Tween::ApplyRotateBy()
    {
        // Works like the relative move, with slot 3 holding the angles already turned. Each step
        // adds only the new part to whatever rotation the object has now.
        stepStartPosition = cachedTransform->get_eulerAngles();
        vectorSlots->at(2) = ApplierEase(*this, vectorSlots->at(0), vectorSlots->at(1));
        cachedTransform->Rotate(vectorSlots->at(2) - vectorSlots->at(3), ApplierSpace(*this));
        vectorSlots->at(3) = vectorSlots->at(2);
        stepEndPosition = cachedTransform->get_eulerAngles();
        ApplierHandOffRotation(*this);
    }

    // [SECTION] Path moves
    void Tween::ApplyPathMove()
    {
        stepStartPosition = cachedTransform->get_position();
        // The curve is used as a fraction of the path, so it runs from 0 to 1 and is clamped.
        // BackOut gives about 1.088 at progress 0.5, which would otherwise ask the spline for a
        // point past its end.
        const float t = MorvaEngine::Mathf::Clamp01(easeFunction->Invoke(0.0f, 1.0f, progress));
        ApplierSetPosition(*this, pathSpline->Interpolate(t));
        // The key alone is not enough; its value must be a boxed bool and true.
        if (args->ContainsKey(TWEEN_KEY(kFaceMotion)) && Unbox<bool>(args->get_Item(TWEEN_KEY(kFaceMotion))))
        {
            // The look-ahead is a share of the run, added to progress before easing, so the
            // distance it covers on the path changes with the curve's speed.
            const float ahead = args->ContainsKey(TWEEN_KEY(kAheadFraction)) ? Unbox<float>(args->get_Item(TWEEN_KEY(kAheadFraction)))
                                                                              : Defaults::lookAhead;
            // Progress is capped before the curve sees it: 0.95 plus 0.1 is eased as 1.
            const float t2 = MorvaEngine::Mathf::Clamp01(easeFunction->Invoke(0.0f, 1.0f, MorvaEngine::Mathf::Min(1.0f, progress + ahead)));
            // The object isn't turned here. The point ahead is stored as the look-at target,
            // replacing any earlier one on each step.
            args->set_Item(TWEEN_KEY(kLookAt), Box(pathSpline->Interpolate(t2)));
        }
        stepEndPosition = cachedTransform->get_position();
        ApplierHandOffMove(*this);
    }

    // [SECTION] Shakes and punches
    void Tween::ApplyShakePosition()
    {
        stepStartPosition = cachedTransform->get_position();
        // Going back to the start first keeps the random offsets from adding up; each step is the
        // start plus one fresh offset. Slot 0 must be in the same space that isLocal selects.
        ApplierSetPosition(*this, vectorSlots->at(0));
        vectorSlots->at(2) = ApplierShake(*this, vectorSlots->at(1));
        ApplierSetPosition(*this, ApplierPosition(*this) + vectorSlots->at(2));
        stepEndPosition = cachedTransform->get_position();
        ApplierHandOffMove(*this);
    }

    void Tween::ApplyShakeScale()
    {
        // Same reset as for the position shake: the scale wanders around slot 0 and doesn't drift.
        cachedTransform->set_localScale(vectorSlots->at(0));
        vectorSlots->at(2) = ApplierShake(*this, vectorSlots->at(1));
        cachedTransform->set_localScale(cachedTransform->get_localScale() + vectorSlots->at(2));
    }

    void Tween::ApplyShakeRotation()
    {
        stepStartPosition = cachedTransform->get_eulerAngles();
        // The reset uses world angles, while the random turn that follows is applied in the
        // tween's chosen space.
        cachedTransform->set_eulerAngles(vectorSlots->at(0));
        vectorSlots->at(2) = ApplierShake(*this, vectorSlots->at(1));
        cachedTransform->Rotate(vectorSlots->at(2), ApplierSpace(*this));
        stepEndPosition = cachedTransform->get_eulerAngles();
        ApplierHandOffRotation(*this);
    }

    void Tween::ApplyPunchPosition()
    {
        // Steps by the difference, like the relative move, but the total comes from the punch
        // curve. That curve is exactly 0 at progress 1, so the last step takes back whatever
        // offset is still applied and the punch leaves no net displacement.
        stepStartPosition = cachedTransform->get_position();
        const bool facing = args->ContainsKey(TWEEN_KEY(kLookAt));
        Vector3 facingAngles;
        if (facing)
        {
            facingAngles = cachedTransform->get_eulerAngles();
            cachedTransform->set_eulerAngles(vectorSlots->at(4));
        }
        ApplierPunch(*this, vectorSlots->at(1), vectorSlots->at(2));
        cachedTransform->Translate(vectorSlots->at(2) - vectorSlots->at(3), ApplierSpace(*this));
        // Slots 2 and 3 now agree, so an axis with amplitude 0, whose offset isn't rewritten,
        // contributes no movement on later steps.
        vectorSlots->at(3) = vectorSlots->at(2);
        if (facing)
            cachedTransform->set_eulerAngles(facingAngles);
        stepEndPosition = cachedTransform->get_position();
        ApplierHandOffMove(*this);
    }

    void Tween::ApplyPunchRotation()
    {
        stepStartPosition = cachedTransform->get_eulerAngles();
        // Slot 1 holds the amplitudes in degrees, slot 2 the swing for this step and slot 3 the
        // swing already turned.
        ApplierPunch(*this, vectorSlots->at(1), vectorSlots->at(2));
        cachedTransform->Rotate(vectorSlots->at(2) - vectorSlots->at(3), ApplierSpace(*this));
        vectorSlots->at(3) = vectorSlots->at(2);
        stepEndPosition = cachedTransform->get_eulerAngles();
        ApplierHandOffRotation(*this);
    }

    void Tween::ApplyPunchScale()
    {
        // Unlike the other punches this is absolute, start scale plus offset, so no previous total
        // is needed and scale changes made elsewhere are overwritten.
        ApplierPunch(*this, vectorSlots->at(1), vectorSlots->at(2));
        cachedTransform->set_localScale(vectorSlots->at(0) + vectorSlots->at(2));
    }

    // Sound tweens: the run logic plays the clip.
    void Tween::ApplyNothing() {}

    float Tween::PunchCurve(float amplitude, float value)
    {
        // The ends are forced to 0 because the formula isn't 0 at 1: the envelope is still 2^-10
        // and the sine about 0.87, leaving nearly 0.0008 of the amplitude behind.
        if (value == 0.0f || value == 1.0f)
            return 0.0f;
        // A decaying sine with a full swing every 0.3 of the run. For amplitude 1, value 0.075 is
        // the first peak at about 0.59, 0.15 crosses zero, and 0.225 is the opposite peak at about
        // -0.21.
        return (exp2f(kApplierPunchHalving * value) * amplitude) * sinf((value * kApplierPunchTurn) / kApplierPunchPeriod);
    }

    // [SECTION] Approach steps
    float Tween::ApproachFloat(float current, float target, float speed)
    {
        // Closes the share speed * dt of the remaining gap. From 0 towards 10 at speed 5 with a
        // 0.02 s frame, the first call gives 1 and the next 1.9. The share isn't capped: 1 lands
        // on the target and more goes past it. The caller has to feed the result back in as
        // current, once per frame.
        const float dt = MorvaEngine::Time::get_deltaTime();
        return current + ((target - current) * speed) * dt;
    }

    Vector2 Tween::ApproachVector2(Vector2 current, Vector2 target, float speed)
    {
        const float dt = MorvaEngine::Time::get_deltaTime();
        return Vector2(current.x + ((target.x - current.x) * speed) * dt, current.y + ((target.y - current.y) * speed) * dt);
    }

    Vector3 Tween::ApproachVector3(Vector3 current, Vector3 target, float speed)
    {
        const float dt = MorvaEngine::Time::get_deltaTime();
        return Vector3(current.x + ((target.x - current.x) * speed) * dt, current.y + ((target.y - current.y) * speed) * dt,
                       current.z + ((target.z - current.z) * speed) * dt);
    }

    MorvaEngine::Rect Tween::ApproachRect(MorvaEngine::Rect current, MorvaEngine::Rect target, float speed)
    {
        // Each of the four numbers approaches by itself through ApproachFloat, so the rect slides
        // and resizes at the same rate.
        const float x = ApproachFloat(current.get_x(), target.get_x(), speed);
        const float y = ApproachFloat(current.get_y(), target.get_y(), speed);
        const float width = ApproachFloat(current.get_width(), target.get_width(), speed);
        const float height = ApproachFloat(current.get_height(), target.get_height(), speed);
        return MorvaEngine::Rect(x, y, width, height);
    }
}
