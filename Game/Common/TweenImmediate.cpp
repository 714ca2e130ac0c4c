// The immediate per-frame functions: one smoothing step of a colour, audio source, rotation,
// scale, position or facing toward a target given in a table, with no component and nothing
// kept between calls.
#include <initializer_list>
#include <utility>

#include "Game/Common/Tween.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Physics/Physics.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace game
{
    using MorvaEngine::Color;
    using MorvaEngine::Mathf;
    using MorvaEngine::Vector3;

    namespace
    {
        // The look update smooths over this share of the time.
        constexpr float kNowLookTimeShare = 0.15f;

        // Tests for the key alone, so a key stored with a null value still counts as given. Every
        // NowFloat call in these functions stands behind this test.
        bool NowHas(const Tween::Table& table, const Tween::StringRef& key) { return table->ContainsKey(key); }
        // The entry has to be a boxed float: unboxing does not convert, so a boxed int or double
        // will not do.
        float NowFloat(const Tween::Table& table, const Tween::StringRef& key) { return Unbox<float>(table->get_Item(key)); }

        // Scales the table's time by the update fraction to get the smoothing time. Without a time
        // the default is used as it stands, so a change to the fraction affects callers that give
        // a time and not those that leave it out.
        float NowSmoothing(const Tween::Table& table)
        {
            return NowHas(table, TWEEN_KEY(kTime)) ? NowFloat(table, TWEEN_KEY(kTime)) * Tween::Defaults::updateTimeFraction
                                                   : Tween::Defaults::updateTime;
        }

        // A table without the flag follows the shared default, so changing that default changes
        // the space in which rotations and moves work.
        bool NowLocal(const Tween::Table& table)
        {
            return NowHas(table, TWEEN_KEY(kIsLocal)) ? Unbox<bool>(table->get_Item(TWEEN_KEY(kIsLocal))) : Tween::Defaults::isLocal;
        }

        // One step from rest, without a speed limit, over this frame's time.
        float NowStep(float current, float target, float smoothing)
        {
            // SmoothDamp writes the new speed back through this variable, which is dropped on
            // return. Each call thus starts at speed zero, and the movement eases out because the
            // remaining gap shrinks from call to call.
            float velocity = 0.0f;
            return Mathf::SmoothDamp(current, target, velocity, smoothing);
        }
        // Steps along the shorter way round the circle. From 350 toward 10 the value rises by part
        // of 20 degrees, where the plain step would fall by part of 340.
        float NowStepAngle(float current, float target, float smoothing)
        {
            float velocity = 0.0f;
            return Mathf::SmoothDampAngle(current, target, velocity, smoothing);
        }
        // The axes are stepped independently with one smoothing time, through the float overload.
        Vector3 NowStep(Vector3 current, Vector3 target, float smoothing)
        {
            const float x = NowStep(current.x, target.x, smoothing);
            const float y = NowStep(current.y, target.y, smoothing);
            const float z = NowStep(current.z, target.z, smoothing);
            return Vector3(x, y, z);
        }
        Vector3 NowStepAngle(Vector3 current, Vector3 target, float smoothing)
        {
            const float x = NowStepAngle(current.x, target.x, smoothing);
            const float y = NowStepAngle(current.y, target.y, smoothing);
            const float z = NowStepAngle(current.z, target.z, smoothing);
            return Vector3(x, y, z);
        }

        // The target of a key that takes a Transform (its state through of) or a Vector3;
        // any other value leaves target.
        template<class Of>
        void NowTransformOrVector(const Tween::Table& table, const Tween::StringRef& key, Vector3& target, Of of)
        {
            // The caller's function picks which property of a Transform counts: angles for a
            // rotation, local scale for a scale, position for a move. Because other values leave
            // target alone, its starting value is the caller's fallback.
            Ref<System::Object> value = table->get_Item(key);
            if (IsExactly<MorvaEngine::Transform>(value))
                target = of(Cast<MorvaEngine::Transform>(value));
            else if (IsExactly<Vector3>(value))
                target = Unbox<Vector3>(value);
        }

        // Overwrites just the axes the table names. Callers fill target with the current value
        // first, so an unnamed axis has no distance to cover: (1, 2, 3) with a y of 5 becomes (1,
        // 5, 3).
        void NowComponents(const Tween::Table& table, Vector3& target)
        {
            if (NowHas(table, TWEEN_KEY(kX)))
                target.x = NowFloat(table, TWEEN_KEY(kX));
            if (NowHas(table, TWEEN_KEY(kY)))
                target.y = NowFloat(table, TWEEN_KEY(kY));
            if (NowHas(table, TWEEN_KEY(kZ)))
                target.z = NowFloat(table, TWEEN_KEY(kZ));
        }

        // Builds the table for the short overloads, which then run the same code as a caller's own
        // table. Keys and values alternate in one flat array, so two pairs fill four slots: key,
        // value, key, value.
        Tween::Table NowPairs(std::initializer_list<std::pair<const char*, Ref<System::Object>>> pairs)
        {
            Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New((int32_t)pairs.size() * 2);
            int32_t i = 0;
            for (const auto& [key, value] : pairs)
            {
                items->at(i++) = Tween::StringRef(QuoraxStringNew(key));
                items->at(i++) = value;
            }
            return Tween::Hash(items);
        }

        void NowLog(const char* message) { MorvaEngine::Debug::LogError(Tween::StringRef(QuoraxStringNew(message))); }
    }

    // [SECTION] Colours and audio
    void Tween::ColorUpdate(ObjectRef target, Table table) { ColorUpdateNormalized(target, NormalizeArgs(table)); }

    // Expects a table that has already been normalized. ColorUpdate does this once at the top, and
    // the recursion hands the same table to each descendant instead of normalizing again.
    void Tween::ColorUpdateNormalized(ObjectRef target, Table table)
    {
        // Children are included unless the table says otherwise: a missing flag counts as true,
        // and it takes an explicit false to stay on this object.
        if (!NowHas(table, TWEEN_KEY(kChildren)) || Unbox<bool>(table->get_Item(TWEEN_KEY(kChildren))))
        {
            // The enumerator yields direct children; the recursion reaches the deeper levels.
            // Descendants are stepped before the object itself.
            Ref<System::Collections::IEnumerator> children = target->get_transform()->GetEnumerator();
            while (children->MoveNext())
                ColorUpdateNormalized(Cast<MorvaEngine::Transform>(children->get_Current())->get_gameObject(), table);
        }
        const float smoothing = NowSmoothing(table);
        Color current(0.0f, 0.0f, 0.0f, 0.0f);
        // The result tells whether the object has a colour to work on. Without one the steps below
        // are still computed but not written, so an object that merely groups others passes
        // through quietly.
        const bool hasSource = ReadColorSource(target, current);
        // Starting from the current colour keeps channels that the table does not name where they
        // are. A whole colour takes precedence, and r, g, b and a are then not looked at.
        Color goal = current;
        if (NowHas(table, TWEEN_KEY(kColor)))
            goal = Unbox<Color>(table->get_Item(TWEEN_KEY(kColor)));
        else
        {
            if (NowHas(table, TWEEN_KEY(kR)))
                goal.r = NowFloat(table, TWEEN_KEY(kR));
            if (NowHas(table, TWEEN_KEY(kG)))
                goal.g = NowFloat(table, TWEEN_KEY(kG));
            if (NowHas(table, TWEEN_KEY(kB)))
                goal.b = NowFloat(table, TWEEN_KEY(kB));
            if (NowHas(table, TWEEN_KEY(kA)))
                goal.a = NowFloat(table, TWEEN_KEY(kA));
        }
        const float r = NowStep(current.r, goal.r, smoothing);
        const float g = NowStep(current.g, goal.g, smoothing);
        const float b = NowStep(current.b, goal.b, smoothing);
        const float a = NowStep(current.a, goal.a, smoothing);
        if (hasSource)
            WriteColorSource(target, Color(r, g, b, a));
    }

    void Tween::ColorUpdate(ObjectRef target, Color color, float time)
    {
        ColorUpdate(target, NowPairs({ { kColor, Box(color) }, { kTime, Box(time) } }));
    }

    void Tween::FadeUpdate(ObjectRef target, Table table)
    {
        // Stores alpha under the channel key that ColorUpdate reads. This writes into the caller's
        // own table, and the entry stays there after the call. The read comes before normalizing,
        // so the key must already be spelled as kAlpha. If the table also holds a colour, that
        // colour decides the alpha.
        table->set_Item(TWEEN_KEY(kA), table->get_Item(TWEEN_KEY(kAlpha)));
        ColorUpdate(target, table);
    }

    void Tween::FadeUpdate(ObjectRef target, float alpha, float time)
    {
        FadeUpdate(target, NowPairs({ { kAlpha, Box(alpha) }, { kTime, Box(time) } }));
    }

    void Tween::AudioUpdate(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        const float smoothing = NowSmoothing(table);
        Ref<MorvaEngine::AudioSource> source;
        // A source named in the table is preferred to the component on the object. If the key is
        // there but holds null, a null reference is raised; there is no fallback to the component.
        if (NowHas(table, TWEEN_KEY(kAudioSource)))
        {
            source = CastExactly<MorvaEngine::AudioSource>(table->get_Item(TWEEN_KEY(kAudioSource)));
            if (source.Get() == nullptr)
                quorax::detail::ThrowNullReference();
        }
        else
            source = target->GetComponent<MorvaEngine::AudioSource>();
        // The engine's own truth test also fails for a source that has been destroyed, which a
        // plain null check would let through.
        if (!MorvaEngine::Object::op_Implicit(source))
        {
            NowLog(kAudioUpdateNoSourceError);
            return;
        }
        const float volume = source->get_volume();
        const float pitch = source->get_pitch();
        // A volume or pitch that is not given gets its current value as goal, so that step has
        // nothing to cover.
        const float goalVolume = NowHas(table, TWEEN_KEY(kVolume)) ? NowFloat(table, TWEEN_KEY(kVolume)) : volume;
        const float goalPitch = NowHas(table, TWEEN_KEY(kPitch)) ? NowFloat(table, TWEEN_KEY(kPitch)) : pitch;
        const float newVolume = NowStepAngle(volume, goalVolume, smoothing);
        const float newPitch = NowStepAngle(pitch, goalPitch, smoothing);
        source->set_volume(newVolume);
        source->set_pitch(newPitch);
    }

    void Tween::AudioUpdate(ObjectRef target, float volume, float pitch, float time)
    {
        AudioUpdate(target, NowPairs({ { kVolume, Box(volume) }, { kPitch, Box(pitch) }, { kTime, Box(time) } }));
    }

    // [SECTION] Rotations, scales and positions
    void Tween::RotateUpdate(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        Ref<MorvaEngine::Transform> transform = target->get_transform();
        // Read before anything is written, because the rigidbody branch has to put these world
        // angles back. Outside local mode they are also the start of the step.
        const Vector3 before = transform->get_eulerAngles();
        const float smoothing = NowSmoothing(table);
        const bool local = NowLocal(table);
        const Vector3 current = local ? transform->get_localEulerAngles() : before;
        Vector3 goal(0.0f, 0.0f, 0.0f);
        NowTransformOrVector(table, TWEEN_KEY(kRotation), goal, [](const Ref<MorvaEngine::Transform>& t) { return t->get_eulerAngles(); });
        const Vector3 stepped = NowStepAngle(current, goal, smoothing);
        if (local)
            transform->set_localEulerAngles(stepped);
        else
            transform->set_eulerAngles(stepped);
        // With a rigidbody the turn has to go through the physics body. The transform is first set
        // as usual so that the engine converts a local result to world angles; those are read, the
        // old angles are restored, and MoveRotation gets the new ones. Reading after the restore
        // would hand over the old rotation.
        if (Ref<MorvaEngine::Rigidbody> body = target->GetComponent<MorvaEngine::Rigidbody>(); MorvaEngine::Object::op_Implicit(body))
        {
            const Vector3 turned = transform->get_eulerAngles();
            transform->set_eulerAngles(before);
            body->MoveRotation(MorvaEngine::Quaternion::Euler(turned));
        }
    }

    void Tween::RotateUpdate(ObjectRef target, Vector3 rotation, float time)
    {
        RotateUpdate(target, NowPairs({ { kRotation, Box(rotation) }, { kTime, Box(time) } }));
    }

    void Tween::ScaleUpdate(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        Ref<MorvaEngine::Transform> transform = target->get_transform();
        const float smoothing = NowSmoothing(table);
        const Vector3 current = transform->get_localScale();
        Vector3 goal = current;
        // A scale entry takes precedence, and x, y and z are then ignored. A scale that is neither
        // a Transform nor a Vector3 leaves the goal at the current scale, so nothing moves.
        if (NowHas(table, TWEEN_KEY(kScale)))
            NowTransformOrVector(table, TWEEN_KEY(kScale), goal, [](const Ref<MorvaEngine::Transform>& t) { return t->get_localScale(); });
        else
            NowComponents(table, goal);
        transform->set_localScale(NowStep(current, goal, smoothing));
    }

    void Tween::ScaleUpdate(ObjectRef target, Vector3 scale, float time)
    {
        ScaleUpdate(target, NowPairs({ { kScale, Box(scale) }, { kTime, Box(time) } }));
    }

    void Tween::MoveUpdate(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        Ref<MorvaEngine::Transform> transform = target->get_transform();
        // Kept in world space even in local mode, since the rigidbody branch restores the world
        // position.
        const Vector3 before = transform->get_position();
        const float smoothing = NowSmoothing(table);
        const bool local = NowLocal(table);
        const Vector3 current = local ? transform->get_localPosition() : before;
        Vector3 goal = current;
        if (NowHas(table, TWEEN_KEY(kPosition)))
            NowTransformOrVector(table, TWEEN_KEY(kPosition), goal, [](const Ref<MorvaEngine::Transform>& t) { return t->get_position(); });
        else
            NowComponents(table, goal);
        const Vector3 stepped = NowStep(current, goal, smoothing);
        // With facemotion set, the position about to be taken becomes the look target and replaces
        // a lookat the caller gave. The entry has to be in place before the lookat test that
        // follows.
        if (NowHas(table, TWEEN_KEY(kFaceMotion)) && Unbox<bool>(table->get_Item(TWEEN_KEY(kFaceMotion))))
            table->set_Item(TWEEN_KEY(kLookAt), Box(stepped));
        // Turned while it still stands where it was: with facemotion it faces its way.
        if (NowHas(table, TWEEN_KEY(kLookAt)))
            LookUpdate(target, table);
        if (local)
            transform->set_localPosition(stepped);
        else
            transform->set_position(stepped);
        if (Ref<MorvaEngine::Rigidbody> body = target->GetComponent<MorvaEngine::Rigidbody>(); MorvaEngine::Object::op_Implicit(body))
        {
            // Read back in world space because MovePosition takes a world position while stepped
            // may be local. The transform then returns to its old place, leaving the movement to
            // the body.
            const Vector3 moved = transform->get_position();
            transform->set_position(before);
            body->MovePosition(moved);
        }
    }

    void Tween::MoveUpdate(ObjectRef target, Vector3 position, float time)
    {
        MoveUpdate(target, NowPairs({ { kPosition, Box(position) }, { kTime, Box(time) } }));
    }

    // [SECTION] Facing
    void Tween::LookUpdate(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        // The smoothing time comes from looktime first, then from a share of time, then from the
        // default. A time of 2 without looktime counts as 2 * 0.15 = 0.3 before the update
        // fraction is applied. MoveUpdate passes its own table here, so its turn is quicker than
        // its move unless looktime says otherwise.
        float smoothing = Defaults::updateTime;
        if (NowHas(table, TWEEN_KEY(kLookTime)))
            smoothing = NowFloat(table, TWEEN_KEY(kLookTime)) * Defaults::updateTimeFraction;
        else if (NowHas(table, TWEEN_KEY(kTime)))
            smoothing = (NowFloat(table, TWEEN_KEY(kTime)) * kNowLookTimeShare) * Defaults::updateTimeFraction;
        Ref<MorvaEngine::Transform> transform = target->get_transform();
        // The starting angles serve three times: to undo the trial turn, as the start of the step,
        // and as the fixed values of the axes that must not turn.
        const Vector3 start = transform->get_eulerAngles();
        if (!NowHas(table, TWEEN_KEY(kLookAt)))
        {
            NowLog(kLookUpdateNoTargetError);
            return;
        }
        // A lookat key that holds null raises a null reference, whereas a missing key is merely
        // logged above.
        Ref<System::Object> look = table->get_Item(TWEEN_KEY(kLookAt));
        if (look.Get() == nullptr)
            quorax::detail::ThrowNullReference();
        Vector3 up = Defaults::get_up();
        // Looking up a missing key yields null, so a table without an up axis and one that holds
        // null both use the default.
        if (Ref<System::Object> axis = table->get_Item(TWEEN_KEY(kUpAxis)); axis.Get() != nullptr)
            up = Unbox<Vector3>(axis);
        // The engine computes the goal angles: the object is turned fully toward the target, its
        // angles are read, and the turn is undone before the smoothed step is written. A look
        // value of another type leaves the transform as it was, so the step goes nowhere.
        if (IsExactly<MorvaEngine::Transform>(look))
            transform->LookAt(Cast<MorvaEngine::Transform>(look), up);
        else if (IsExactly<Vector3>(look))
            transform->LookAt(Unbox<Vector3>(look), up);
        const Vector3 facing = transform->get_eulerAngles();
        transform->set_eulerAngles(start);
        transform->set_eulerAngles(NowStepAngle(start, facing, smoothing));
        if (!NowHas(table, TWEEN_KEY(kAxis)))
            return;
        // Only the one axis turns.
        Vector3 angles = transform->get_eulerAngles();
        Ref<System::String> axis = CastExactly<System::String>(table->get_Item(TWEEN_KEY(kAxis)));
        // The named axis keeps its stepped angle and the other two return to their start. With y,
        // a step from (10, 20, 0) to (12, 25, 1) ends as (10, 25, 0). A string that is none of the
        // three leaves the full step in place.
        if (System::String::op_Equality(axis, TWEEN_KEY(kX)))
            angles = Vector3(angles.x, start.y, start.z);
        else if (System::String::op_Equality(axis, TWEEN_KEY(kY)))
            angles = Vector3(start.x, angles.y, start.z);
        else if (System::String::op_Equality(axis, TWEEN_KEY(kZ)))
            angles = Vector3(start.x, start.y, angles.z);
        transform->set_eulerAngles(angles);
    }

    void Tween::LookUpdate(ObjectRef target, Vector3 lookat, float time)
    {
        LookUpdate(target, NowPairs({ { kLookAt, Box(lookat) }, { kTime, Box(time) } }));
    }
}
