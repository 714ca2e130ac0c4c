// The tween's argument tables and entry points: building and normalising tables, launching,
// and each entry point's own work before its launch (Transform targets frozen at the call,
// the From forms' jump to their start state, the colour forms' child copies, the value tween's
// method).
#include "Game/Common/Tween.h"

#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Rendering/Light.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace game
{
    using MorvaEngine::Color;
    using MorvaEngine::Vector3;
    using System::Collections::Hashtable;

    namespace
    {
        using EntryPairArray = Array<Ref<System::Object>>;

        // The lookup matches a key exactly, and every table that reaches it here has been through
        // NormalizeArgs, which lower-cases the keys. A key constant used with these helpers must
        // therefore be lower case itself, or it can never match.
        bool EntryHas(const Tween::Table& table, const Ref<System::String>& key) { return table->ContainsKey(key); }
        // An absent key and a key holding null both come back as an empty reference, as a
        // Hashtable lookup does not raise for a missing key. Callers that care about the
        // difference ask EntryHas first or use EntryRequired.
        Ref<System::Object> EntryGet(const Tween::Table& table, const Ref<System::String>& key) { return table->get_Item(key); }

        // The value under key, which must be there: an empty one raises NullReferenceException.
        Ref<System::Object> EntryRequired(const Tween::Table& table, const Ref<System::String>& key)
        {
            Ref<System::Object> value = table->get_Item(key);
            if (value.Get() == nullptr)
                quorax::detail::ThrowNullReference();
            return value;
        }

        // Writes the two entries that name the tween's kind, replacing a type the caller may have
        // put in the table. An empty method leaves the method entry as it is, which PlaySound
        // relies on, as its kind has no method.
        void EntrySetKind(const Tween::Table& table, const Ref<System::String>& type, const Ref<System::String>& method)
        {
            table->set_Item(TWEEN_KEY(kType), type);
            if (method.Get() != nullptr)
                table->set_Item(TWEEN_KEY(kMethod), method);
        }

        // Fills in the unset marker only when the caller gave no ease, so a given ease is kept.
        // EntryPunch does the opposite and overwrites it.
        void EntryEaseWhenAbsent(const Tween::Table& table)
        {
            if (!EntryHas(table, TWEEN_KEY(kEase)))
                table->set_Item(TWEEN_KEY(kEase), Box(Tween::kUnsetEase));
        }

        // Normalises, sets the kind and launches: the entry points with no work of their own.
        void EntryLaunchKind(const Tween::ObjectRef& target, Tween::Table table, const Ref<System::String>& type, const Ref<System::String>& method)
        {
            // From here on the work is on the copy NormalizeArgs returns, so type, method, id and
            // target don't end up in the caller's table.
            table = Tween::NormalizeArgs(table);
            EntrySetKind(table, type, method);
            Tween::Launch(target, table);
        }

        // Builds the table behind the short overloads that take plain values. The list has four
        // slots, so Hash can't reject it for an odd length, and the two keys must differ because
        // Hash adds them without replacing.
        Tween::Table EntryPairs(const char* key0, Ref<System::Object> value0, const char* key1, Ref<System::Object> value1)
        {
            Ref<EntryPairArray> pairs = EntryPairArray::New(4);
            pairs->at(0) = Ref<System::String>(QuoraxStringNew(key0));
            pairs->at(1) = value0;
            pairs->at(2) = Ref<System::String>(QuoraxStringNew(key1));
            pairs->at(3) = value1;
            return Tween::Hash(pairs);
        }

        // A Transform under the entry point's own key becomes the three values it had at the call.
        void EntryFreezeTransform(const Tween::Table& table, const Ref<System::String>& key)
        {
            // An absent key is fine here, as the caller may give x, y and z instead. A key that is
            // present but empty raises in EntryRequired, and a value other than a Transform is
            // left for the tween to read as it stands.
            if (!EntryHas(table, key))
                return;
            Ref<System::Object> value = EntryRequired(table, key);
            if (!IsExactly<MorvaEngine::Transform>(value))
                return;
            Ref<MorvaEngine::Transform> t = Cast<MorvaEngine::Transform>(value);
            // Position and rotation are taken in world space, scale in local space. All three are
            // written whichever key was given, and one of them replaces the Transform itself:
            // after MoveTo with a Transform under position, that entry holds a Vector3, so later
            // movement of that Transform no longer changes the destination.
            table->set_Item(TWEEN_KEY(kPosition), Box(t->get_position()));
            table->set_Item(TWEEN_KEY(kRotation), Box(t->get_eulerAngles()));
            table->set_Item(TWEEN_KEY(kScale), Box(t->get_localScale()));
        }

        // The caller's flag must be a boxed bool, as it is unboxed without a type check. Without
        // one the class-wide default decides.
        bool EntryLocalFlag(const Tween::Table& table)
        {
            return EntryHas(table, TWEEN_KEY(kIsLocal)) ? Unbox<bool>(EntryGet(table, TWEEN_KEY(kIsLocal))) : Tween::Defaults::isLocal;
        }

        // The start value of the From forms without a path: the key's Transform (through
        // fromTransform) or Vector3, another value leaving current; without the key, current
        // with x, y and z replacing their components.
        template<class FromTransform>
        Vector3 EntryFromValue(const Tween::Table& table, const Ref<System::String>& key, Vector3 current, FromTransform fromTransform)
        {
            // The key wins outright: when it is present, x, y and z are not looked at, even if its
            // value is of a type that is not used.
            if (EntryHas(table, key))
            {
                Ref<System::Object> value = EntryRequired(table, key);
                if (IsExactly<MorvaEngine::Transform>(value))
                    return fromTransform(Cast<MorvaEngine::Transform>(value));
                if (IsExactly<Vector3>(value))
                    return Unbox<Vector3>(value);
                return current;
            }
            // Each axis is replaced on its own. With current (1, 2, 3) and only y given as 5, the
            // start is (1, 5, 3). The unboxing to float works for whole numbers too, because
            // NormalizeArgs has already turned int and double values into float.
            Vector3 start = current;
            if (EntryHas(table, TWEEN_KEY(kX)))
                start.x = Unbox<float>(EntryGet(table, TWEEN_KEY(kX)));
            if (EntryHas(table, TWEEN_KEY(kY)))
                start.y = Unbox<float>(EntryGet(table, TWEEN_KEY(kY)));
            if (EntryHas(table, TWEEN_KEY(kZ)))
                start.z = Unbox<float>(EntryGet(table, TWEEN_KEY(kZ)));
            return start;
        }

        // The colour forms' children: a copy of the table marked childcopy for every direct
        // child, through the same entry point (which goes on down), unless children is false.
        void EntryColorChildren(const Tween::ObjectRef& target, const Tween::Table& table, void (*entry)(Tween::ObjectRef, Tween::Table))
        {
            // The callers run this before they set the kind and launch, and that order matters:
            // the table has no id or target added by Launch yet, so each child's copy gets its
            // own. Copying after Launch would hand the parent's id and target to the whole
            // subtree.
            if (EntryHas(table, TWEEN_KEY(kChildren)) && !Unbox<bool>(EntryGet(table, TWEEN_KEY(kChildren))))
                return;
            Ref<System::Collections::IEnumerator> children = target->get_transform()->GetEnumerator();
            while (children->MoveNext())
            {
                // Each child needs a table of its own, as the entry point and Launch write into
                // it. Keys and values are carried over by reference, so only the table is
                // duplicated, not the objects in it.
                Tween::Table copy = New<Hashtable>();
                Ref<Hashtable::HashtableEnumerator> entries = table->GetEnumerator();
                while (entries->MoveNext())
                    copy->Add(entries->get_Key(), entries->get_Value());
                copy->set_Item(TWEEN_KEY(kChildCopy), Box(true));
                // The entry point normalises the copy again, which changes nothing as keys and
                // numbers are already converted, and then walks the child's own children.
                // Descendants are thus launched before their parent, and since Launch inserts at
                // the front, the root's table ends up ahead of theirs in the registry.
                entry(Cast<MorvaEngine::Transform>(children->get_Current())->get_gameObject(), copy);
            }
        }

        // The fade object exists (engine-object truth), else the error is logged.
        bool EntryFadeObjectExists()
        {
            // The engine's own truth test is used rather than a pointer comparison, because a
            // destroyed engine object can still be referenced while it no longer counts as
            // existing.
            if (MorvaEngine::Object::op_Implicit(Tween::fadeObject))
                return true;
            MorvaEngine::Debug::LogError(Ref<System::String>(QuoraxStringNew(Tween::kNoFadeObjectError)));
            return false;
        }
    }

    // [SECTION] Colour sources
    bool Tween::ReadColorSource(ObjectRef target, Color& color)
    {
        // The first component found wins, in the order GUITexture, GUIText, Renderer, Light.
        // WriteColorSource tests in the same order, so a colour read here is written back to the
        // same component; a change to one chain must be made in the other. With none of the four,
        // the result is false and color keeps the value it came with.
        if (Ref<MorvaEngine::GUITexture> texture = target->GetComponent<MorvaEngine::GUITexture>(); MorvaEngine::Object::op_Implicit(texture))
            color = texture->get_color();
        else if (Ref<MorvaEngine::GUIText> text = target->GetComponent<MorvaEngine::GUIText>(); MorvaEngine::Object::op_Implicit(text))
            color = text->get_material()->get_color();
        else if (Ref<MorvaEngine::Renderer> renderer = target->GetComponent<MorvaEngine::Renderer>(); MorvaEngine::Object::op_Implicit(renderer))
            color = renderer->get_material()->get_color();
        else if (Ref<MorvaEngine::Light> light = target->GetComponent<MorvaEngine::Light>(); MorvaEngine::Object::op_Implicit(light))
            color = light->get_color();
        else
            return false;
        return true;
    }

    // Writes to the first component in ReadColorSource's order and does nothing when there is
    // none. ColorFrom calls it only after a successful read.
    void Tween::WriteColorSource(ObjectRef target, Color color)
    {
        if (Ref<MorvaEngine::GUITexture> texture = target->GetComponent<MorvaEngine::GUITexture>(); MorvaEngine::Object::op_Implicit(texture))
            texture->set_color(color);
        else if (Ref<MorvaEngine::GUIText> text = target->GetComponent<MorvaEngine::GUIText>(); MorvaEngine::Object::op_Implicit(text))
            text->get_material()->set_color(color);
        else if (Ref<MorvaEngine::Renderer> renderer = target->GetComponent<MorvaEngine::Renderer>(); MorvaEngine::Object::op_Implicit(renderer))
            renderer->get_material()->set_color(color);
        else if (Ref<MorvaEngine::Light> light = target->GetComponent<MorvaEngine::Light>(); MorvaEngine::Object::op_Implicit(light))
            light->set_color(color);
    }

    // [SECTION] Tables
    Tween::Table Tween::Hash(Ref<Array<Ref<System::Object>>> pairs)
    {
        // The static state of the class has to be set up before this runs, as Hash can be the
        // first member a caller touches.
        TypeInit<Tween>();
        const int32_t length = pairs->get_Length();
        Table table = New<Hashtable>(length / 2);
        // A list of odd length is rejected whole: the error is logged and null is returned, not a
        // table with the pairs that did fit. An empty list is even and gives an empty table.
        if (length % 2 != 0)
        {
            MorvaEngine::Debug::LogError(Ref<System::String>(QuoraxStringNew(kOddPairsError)));
            return nullptr;
        }
        // Even slots are keys and odd slots their values, so the list time, 2, delay, 1 gives two
        // entries. Add raises on a repeated key instead of letting the later one win, but it
        // compares keys as given: Time and time both pass here and collide only in NormalizeArgs.
        for (int32_t i = 0; i < length; i += 2)
            table->Add(pairs->at(i), pairs->at(i + 1));
        return table;
    }

    // Returns a new table with lower-case keys and with int and double values as float, which is
    // what lets the rest of the code unbox float directly. The numbers are also converted in the
    // table passed in, so the caller sees those changes, but not the lower-case keys nor anything
    // the entry points add later. Running it on its own result changes nothing more.
    Tween::Table Tween::NormalizeArgs(Table table)
    {
        TypeInit<Tween>();
        // The entries are walked through a second table because a Hashtable's enumerator becomes
        // invalid once its table is written to, and the loop below writes to table while it goes.
        Table scratch = New<Hashtable>();
        Ref<Hashtable::HashtableEnumerator> entries = table->GetEnumerator();
        while (entries->MoveNext())
            scratch->Add(entries->get_Key(), entries->get_Value());
        entries = scratch->GetEnumerator();
        while (entries->MoveNext())
        {
            Ref<System::Object> value = entries->get_Value();
            // Only exact int and double boxes are converted, so a time of 2 becomes 2.0f, while
            // bools, strings, vectors and enum values such as an ease kind stay as they are. An id
            // given as an int becomes a float as well.
            if (IsExactly<int32_t>(value))
                table->set_Item(entries->get_Key(), Box((float)Unbox<int32_t>(value)));
            else if (IsExactly<double>(value))
                table->set_Item(entries->get_Key(), Box((float)Unbox<double>(value)));
        }
        Table result = New<Hashtable>();
        entries = table->GetEnumerator();
        while (entries->MoveNext())
            result->Add(entries->get_Key()->ToString()->ToLowerInvariant(), entries->get_Value());
        return result;
    }

    // Registers the table and puts a new Tween component on the target. It writes into the table
    // it is given, so it must get a table that belongs to this one launch; the entry points pass
    // the copy from NormalizeArgs or, for child objects, one made from a fresh copy.
    void Tween::Launch(ObjectRef target, Table table)
    {
        TypeInit<Tween>();
        // Checked before the table is registered: a table without a live object would stay
        // in the registry and fail every registry operation after it.
        if (!MorvaEngine::Object::op_Implicit(target))
            quorax::detail::ThrowNullReference();
        // An id the caller chose is kept, and a new one is made only when the key is absent. The
        // target entry follows the same rule.
        if (!table->ContainsKey(TWEEN_KEY(kId)))
            table->set_Item(TWEEN_KEY(kId), NewTweenId());
        if (!table->ContainsKey(TWEEN_KEY(kTarget)))
            table->set_Item(TWEEN_KEY(kTarget), target);
        // The table goes in at the front and before the component is added, so it is already the
        // first entry of the registry when the component comes to life. Swapping the two calls
        // would let a component start without its table registered.
        Registry()->Insert(0, table);
        target->AddComponent<Tween>();
    }

    // [SECTION] Moves
    void Tween::MoveTo(ObjectRef target, Table table)
    {
        // Normalising comes first in each entry point that takes a table, because the key lookups
        // after it expect lower-case keys and float numbers.
        table = NormalizeArgs(table);
        EntryFreezeTransform(table, TWEEN_KEY(kPosition));
        EntrySetKind(table, TWEEN_KEY(kTypeMove), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }

    void Tween::MoveToPosition(ObjectRef target, Vector3 position, float time)
    {
        MoveTo(target, EntryPairs(kPosition, Box(position), kTime, Box(time)));
    }

    // Moves the object to its start at once, inside the call, and launches an ordinary move to the
    // place it had before. The current place must therefore be read before the transform is
    // written, in both branches.
    void Tween::MoveFrom(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        const bool local = EntryLocalFlag(table);
        Ref<MorvaEngine::Transform> transform = target->get_transform();
        if (EntryHas(table, TWEEN_KEY(kPath)))
        {
            Ref<System::Object> value = EntryGet(table, TWEEN_KEY(kPath));
            Ref<Array<Vector3>> points;
            if (IsExactly<Array<Vector3>>(value))
            {
                // The points are copied into a new array, so the path stored in the table is
                // separate from the caller's and later changes to that array don't reach the
                // tween.
                Ref<Array<Vector3>> given = Cast<Array<Vector3>>(value);
                points = Array<Vector3>::New(given->get_Length());
                for (int32_t i = 0; i < given->get_Length(); ++i)
                    points->at(i) = given->at(i);
            }
            else
            {
                // A value that is not an array of Vector3 has to be an array of Transforms. Their
                // world positions are read now, so the path is fixed at the call and does not
                // follow them afterwards.
                Ref<Array<Ref<MorvaEngine::Transform>>> transforms = Cast<Array<Ref<MorvaEngine::Transform>>>(value);
                if (transforms.Get() == nullptr)
                    quorax::detail::ThrowNullReference();
                points = Array<Vector3>::New(transforms->get_Length());
                for (int32_t i = 0; i < transforms->get_Length(); ++i)
                    points->at(i) = transforms->at(i)->get_position();
            }
            Ref<Array<Vector3>> path = points;
            // The path must hold at least one point, as its last is read at length - 1. When that
            // point is not the object's world position, the path grows by one and ends at the
            // object's current place: three points become four, with path[3] the place the object
            // is leaving. A path that already ends there is used as copied.
            if (Vector3::op_Inequality(points->at(points->get_Length() - 1), transform->get_position()))
            {
                path = Array<Vector3>::New(points->get_Length() + 1);
                for (int32_t i = 0; i < points->get_Length(); ++i)
                    path->at(i) = points->at(i);
                path->at(points->get_Length()) = local ? transform->get_localPosition() : transform->get_position();
            }
            // Only now is the object moved, to the first point, after its current place has gone
            // into the path. Doing this earlier would make the path end where it starts.
            if (local)
                transform->set_localPosition(path->at(0));
            else
                transform->set_position(path->at(0));
            // Replaces the caller's value, so the entry holds an array of Vector3 even when
            // Transforms were given.
            table->set_Item(TWEEN_KEY(kPath), path);
        }
        else
        {
            const Vector3 current = local ? transform->get_localPosition() : transform->get_position();
            const Vector3 start =
                EntryFromValue(table, TWEEN_KEY(kPosition), current, [](Ref<MorvaEngine::Transform> t) { return t->get_position(); });
            if (local)
                transform->set_localPosition(start);
            else
                transform->set_position(start);
            // The entry changes meaning here: the caller's value was the start, and the table now
            // holds the destination, which is the place read before the jump. This is why the kind
            // below is a plain move to.
            table->set_Item(TWEEN_KEY(kPosition), Box(current));
        }
        EntrySetKind(table, TWEEN_KEY(kTypeMove), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }

    void Tween::MoveFrom(ObjectRef target, Vector3 position, float time)
    {
        MoveFrom(target, EntryPairs(kPosition, Box(position), kTime, Box(time)));
    }

    void Tween::MoveAdd(ObjectRef target, Table table) { EntryLaunchKind(target, table, TWEEN_KEY(kTypeMove), TWEEN_KEY(kMethodAdd)); }
    void Tween::MoveAdd(ObjectRef target, Vector3 amount, float time) { MoveAdd(target, EntryPairs(kAmount, Box(amount), kTime, Box(time))); }
    void Tween::MoveBy(ObjectRef target, Table table) { EntryLaunchKind(target, table, TWEEN_KEY(kTypeMove), TWEEN_KEY(kMethodBy)); }
    void Tween::MoveBy(ObjectRef target, Vector3 amount, float time) { MoveBy(target, EntryPairs(kAmount, Box(amount), kTime, Box(time))); }
    // A move by nothing over no time. It still goes the full way through NormalizeArgs and Launch,
    // so a table is registered and a component is added to target.
    void Tween::Prime(ObjectRef target) { MoveBy(target, Vector3(0.0f, 0.0f, 0.0f), 0.0f); }

    // [SECTION] Scales and rotations
    void Tween::ScaleTo(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        EntryFreezeTransform(table, TWEEN_KEY(kScale));
        EntrySetKind(table, TWEEN_KEY(kTypeScale), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }
    void Tween::ScaleTo(ObjectRef target, Vector3 scale, float time) { ScaleTo(target, EntryPairs(kScale, Box(scale), kTime, Box(time))); }

    void Tween::ScaleFrom(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        Ref<MorvaEngine::Transform> transform = target->get_transform();
        // Only a local scale is read and written, so unlike MoveFrom and RotateFrom there is no
        // local flag to consult.
        const Vector3 current = transform->get_localScale();
        const Vector3 start =
            EntryFromValue(table, TWEEN_KEY(kScale), current, [](Ref<MorvaEngine::Transform> t) { return t->get_localScale(); });
        transform->set_localScale(start);
        // The scale from before the jump becomes the destination, so the tween plays from the
        // caller's scale back to the object's own.
        table->set_Item(TWEEN_KEY(kScale), Box(current));
        EntrySetKind(table, TWEEN_KEY(kTypeScale), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }
    void Tween::ScaleFrom(ObjectRef target, Vector3 scale, float time) { ScaleFrom(target, EntryPairs(kScale, Box(scale), kTime, Box(time))); }
    void Tween::ScaleAdd(ObjectRef target, Table table) { EntryLaunchKind(target, table, TWEEN_KEY(kTypeScale), TWEEN_KEY(kMethodAdd)); }
    void Tween::ScaleAdd(ObjectRef target, Vector3 amount, float time) { ScaleAdd(target, EntryPairs(kAmount, Box(amount), kTime, Box(time))); }
    void Tween::ScaleBy(ObjectRef target, Table table) { EntryLaunchKind(target, table, TWEEN_KEY(kTypeScale), TWEEN_KEY(kMethodBy)); }
    void Tween::ScaleBy(ObjectRef target, Vector3 amount, float time) { ScaleBy(target, EntryPairs(kAmount, Box(amount), kTime, Box(time))); }

    void Tween::RotateTo(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        EntryFreezeTransform(table, TWEEN_KEY(kRotation));
        EntrySetKind(table, TWEEN_KEY(kTypeRotate), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }
    void Tween::RotateTo(ObjectRef target, Vector3 rotation, float time) { RotateTo(target, EntryPairs(kRotation, Box(rotation), kTime, Box(time))); }

    void Tween::RotateFrom(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        const bool local = EntryLocalFlag(table);
        Ref<MorvaEngine::Transform> transform = target->get_transform();
        // The angles are read in the space in which they are written below, local or world, and
        // kept as the destination before the transform is changed.
        const Vector3 current = local ? transform->get_localEulerAngles() : transform->get_eulerAngles();
        const Vector3 start =
            EntryFromValue(table, TWEEN_KEY(kRotation), current, [](Ref<MorvaEngine::Transform> t) { return t->get_eulerAngles(); });
        if (local)
            transform->set_localEulerAngles(start);
        else
            transform->set_eulerAngles(start);
        // For a world-space call with the object at (0, 90, 0) and a rotation of (0, 0, 0), the
        // object is turned to (0, 0, 0) at once and this entry becomes (0, 90, 0), the angles it
        // returns to.
        table->set_Item(TWEEN_KEY(kRotation), Box(current));
        EntrySetKind(table, TWEEN_KEY(kTypeRotate), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }
    void Tween::RotateFrom(ObjectRef target, Vector3 rotation, float time)
    {
        RotateFrom(target, EntryPairs(kRotation, Box(rotation), kTime, Box(time)));
    }
    void Tween::RotateAdd(ObjectRef target, Table table) { EntryLaunchKind(target, table, TWEEN_KEY(kTypeRotate), TWEEN_KEY(kMethodAdd)); }
    void Tween::RotateAdd(ObjectRef target, Vector3 amount, float time) { RotateAdd(target, EntryPairs(kAmount, Box(amount), kTime, Box(time))); }
    void Tween::RotateBy(ObjectRef target, Table table) { EntryLaunchKind(target, table, TWEEN_KEY(kTypeRotate), TWEEN_KEY(kMethodBy)); }
    void Tween::RotateBy(ObjectRef target, Vector3 amount, float time) { RotateBy(target, EntryPairs(kAmount, Box(amount), kTime, Box(time))); }

    // [SECTION] Shakes and punches
    void Tween::ShakePosition(ObjectRef target, Table table)
    {
        EntryLaunchKind(target, table, TWEEN_KEY(kTypeShake), TWEEN_KEY(kMethodPosition));
    }
    void Tween::ShakePosition(ObjectRef target, Vector3 amount, float time)
    {
        ShakePosition(target, EntryPairs(kAmount, Box(amount), kTime, Box(time)));
    }
    void Tween::ShakeScale(ObjectRef target, Table table) { EntryLaunchKind(target, table, TWEEN_KEY(kTypeShake), TWEEN_KEY(kMethodScale)); }
    void Tween::ShakeScale(ObjectRef target, Vector3 amount, float time) { ShakeScale(target, EntryPairs(kAmount, Box(amount), kTime, Box(time))); }
    void Tween::ShakeRotation(ObjectRef target, Table table)
    {
        EntryLaunchKind(target, table, TWEEN_KEY(kTypeShake), TWEEN_KEY(kMethodRotation));
    }
    void Tween::ShakeRotation(ObjectRef target, Vector3 amount, float time)
    {
        ShakeRotation(target, EntryPairs(kAmount, Box(amount), kTime, Box(time)));
    }

    namespace
    {
        // The punches use a curve of their own: no ease kind, whatever the caller gave.
        void EntryPunch(const Tween::ObjectRef& target, Tween::Table table, const Ref<System::String>& method)
        {
            table = Tween::NormalizeArgs(table);
            // Written after normalising, so that it replaces an ease given under any spelling of
            // the key, such as EaseType in mixed case. The cast keeps the box of the enum type,
            // the type other ease entries have.
            table->set_Item(TWEEN_KEY(kEase), Box(static_cast<Tween::EaseKind>(Tween::kNoEase)));
            EntrySetKind(table, TWEEN_KEY(kTypePunch), method);
            Tween::Launch(target, table);
        }
    }

    void Tween::PunchPosition(ObjectRef target, Table table) { EntryPunch(target, table, TWEEN_KEY(kMethodPosition)); }
    void Tween::PunchPosition(ObjectRef target, Vector3 amount, float time)
    {
        PunchPosition(target, EntryPairs(kAmount, Box(amount), kTime, Box(time)));
    }
    void Tween::PunchRotation(ObjectRef target, Table table) { EntryPunch(target, table, TWEEN_KEY(kMethodRotation)); }
    void Tween::PunchRotation(ObjectRef target, Vector3 amount, float time)
    {
        PunchRotation(target, EntryPairs(kAmount, Box(amount), kTime, Box(time)));
    }
    void Tween::PunchScale(ObjectRef target, Table table) { EntryPunch(target, table, TWEEN_KEY(kMethodScale)); }
    void Tween::PunchScale(ObjectRef target, Vector3 amount, float time) { PunchScale(target, EntryPairs(kAmount, Box(amount), kTime, Box(time))); }

    // [SECTION] Looks
    void Tween::LookTo(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        if (EntryHas(table, TWEEN_KEY(kLookAt)))
        {
            // A Transform adds its position and rotation at the call, but unlike
            // EntryFreezeTransform this leaves the looked-at entry itself unchanged and adds no
            // scale. A Vector3 needs nothing more, and an empty value raises.
            Ref<System::Object> value = EntryRequired(table, TWEEN_KEY(kLookAt));
            if (IsExactly<MorvaEngine::Transform>(value))
            {
                Ref<MorvaEngine::Transform> t = Cast<MorvaEngine::Transform>(value);
                table->set_Item(TWEEN_KEY(kPosition), Box(t->get_position()));
                table->set_Item(TWEEN_KEY(kRotation), Box(t->get_eulerAngles()));
            }
        }
        EntrySetKind(table, TWEEN_KEY(kTypeLook), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }
    void Tween::LookTo(ObjectRef target, Vector3 lookat, float time) { LookTo(target, EntryPairs(kLookAt, Box(lookat), kTime, Box(time))); }

    // Turns the object towards the point at once, then launches a rotation back to the angles it
    // had. The kind is a rotation and not a look, because the destination is a known set of angles
    // by then.
    void Tween::LookFrom(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        Ref<MorvaEngine::Transform> transform = target->get_transform();
        // Read before LookAt, which overwrites the rotation. These angles serve twice: they fill
        // the axes that must not turn, and they are the tween's destination.
        const Vector3 before = transform->get_eulerAngles();
        Ref<System::Object> lookat = EntryRequired(table, TWEEN_KEY(kLookAt));
        Vector3 up = Tween::Defaults::get_up();
        // No separate test for the key is needed, as an absent one gives null and leaves the
        // default up vector.
        if (Ref<System::Object> axis = EntryGet(table, TWEEN_KEY(kUpAxis)); axis.Get() != nullptr)
            up = Unbox<Vector3>(axis);
        if (IsExactly<MorvaEngine::Transform>(lookat))
            transform->LookAt(Cast<MorvaEngine::Transform>(lookat), up);
        else if (IsExactly<Vector3>(lookat))
            transform->LookAt(Unbox<Vector3>(lookat), up);
        // LookAt turns on all axes, so the limit to one axis is applied afterwards by putting back
        // the other two. With (10, 20, 30) before, (40, 50, 60) after LookAt and the axis y, the
        // result is (10, 50, 30). An axis name other than x, y or z leaves the full turn.
        if (EntryHas(table, TWEEN_KEY(kAxis)))
        {
            Vector3 turned = transform->get_eulerAngles();
            Ref<System::String> axis = CastExactly<System::String>(EntryGet(table, TWEEN_KEY(kAxis)));
            if (System::String::op_Equality(axis, TWEEN_KEY(kX)))
                turned = Vector3(turned.x, before.y, before.z);
            else if (System::String::op_Equality(axis, TWEEN_KEY(kY)))
                turned = Vector3(before.x, turned.y, before.z);
            else if (System::String::op_Equality(axis, TWEEN_KEY(kZ)))
                turned = Vector3(before.x, before.y, turned.z);
            transform->set_eulerAngles(turned);
        }
        table->set_Item(TWEEN_KEY(kRotation), Box(before));
        EntrySetKind(table, TWEEN_KEY(kTypeRotate), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }
    void Tween::LookFrom(ObjectRef target, Vector3 lookat, float time) { LookFrom(target, EntryPairs(kLookAt, Box(lookat), kTime, Box(time))); }

    // [SECTION] Colours and fades
    void Tween::ColorTo(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        // The children are launched first, while the table still holds just the caller's
        // normalised entries.
        EntryColorChildren(target, table, [](ObjectRef child, Table copy) { Tween::ColorTo(child, copy); });
        EntryEaseWhenAbsent(table);
        EntrySetKind(table, TWEEN_KEY(kTypeColor), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }
    void Tween::ColorTo(ObjectRef target, Color color, float time) { ColorTo(target, EntryPairs(kColor, Box(color), kTime, Box(time))); }

    // Gives the object its start colour at once and launches a colour tween back to the one it
    // had. The children are handled before anything in the table is changed, so that each copy
    // still carries the caller's start values and each child works out its own destination.
    void Tween::ColorFrom(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        EntryColorChildren(target, table, [](ObjectRef child, Table copy) { Tween::ColorFrom(child, copy); });
        EntryEaseWhenAbsent(table);
        // This is the colour that stays in use when the object has no colour source. Nothing is
        // written to the object then, but its children have been handled already and its own
        // launch still takes place.
        Color current(0.0f, 0.0f, 0.0f, 0.0f);
        const bool hasSource = ReadColorSource(target, current);
        Color start = current;
        // A whole colour takes precedence over the single channels, which are read only without it
        // and replace the matching part of the current colour.
        if (EntryHas(table, TWEEN_KEY(kColor)))
            start = Unbox<Color>(EntryGet(table, TWEEN_KEY(kColor)));
        else
        {
            if (EntryHas(table, TWEEN_KEY(kR)))
                start.r = Unbox<float>(EntryGet(table, TWEEN_KEY(kR)));
            if (EntryHas(table, TWEEN_KEY(kG)))
                start.g = Unbox<float>(EntryGet(table, TWEEN_KEY(kG)));
            if (EntryHas(table, TWEEN_KEY(kB)))
                start.b = Unbox<float>(EntryGet(table, TWEEN_KEY(kB)));
            if (EntryHas(table, TWEEN_KEY(kA)))
                start.a = Unbox<float>(EntryGet(table, TWEEN_KEY(kA)));
        }
        // Amount and alpha are two names for the start's alpha, with amount first, and either one
        // overrides the alpha from the colour or channel keys. The entry that was used is removed,
        // as it describes the start while the launched table describes the destination.
        if (EntryHas(table, TWEEN_KEY(kAmount)))
        {
            start.a = Unbox<float>(EntryGet(table, TWEEN_KEY(kAmount)));
            table->Remove(TWEEN_KEY(kAmount));
        }
        else if (EntryHas(table, TWEEN_KEY(kAlpha)))
        {
            start.a = Unbox<float>(EntryGet(table, TWEEN_KEY(kAlpha)));
            table->Remove(TWEEN_KEY(kAlpha));
        }
        if (hasSource)
            WriteColorSource(target, start);
        // For a fade from alpha 0 on an object coloured (1, 0.5, 0, 1), the object now shows (1,
        // 0.5, 0, 0) and this entry holds (1, 0.5, 0, 1), so the tween brings the alpha back to 1.
        table->set_Item(TWEEN_KEY(kColor), Box(current));
        EntrySetKind(table, TWEEN_KEY(kTypeColor), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }
    void Tween::ColorFrom(ObjectRef target, Color color, float time) { ColorFrom(target, EntryPairs(kColor, Box(color), kTime, Box(time))); }

    // A fade is a colour tween whose table gives only an alpha, so it shares ColorTo's handling of
    // children and ease.
    void Tween::FadeTo(ObjectRef target, Table table) { ColorTo(target, table); }
    void Tween::FadeTo(ObjectRef target, float alpha, float time) { FadeTo(target, EntryPairs(kAlpha, Box(alpha), kTime, Box(time))); }
    void Tween::FadeFrom(ObjectRef target, Table table) { ColorFrom(target, table); }
    void Tween::FadeFrom(ObjectRef target, float alpha, float time) { FadeFrom(target, EntryPairs(kAlpha, Box(alpha), kTime, Box(time))); }

    void Tween::ScreenFadeTo(Table table)
    {
        // The static fade object is read next, so the class must be initialised before the check.
        TypeInit<Tween>();
        if (EntryFadeObjectExists())
            ColorTo(fadeObject, table);
    }
    void Tween::ScreenFadeTo(float amount, float time)
    {
        TypeInit<Tween>();
        // Checked here as well as in the table form, so that a missing fade object is logged once
        // and no table is built for it. When it exists, the check simply runs a second time in the
        // call below.
        if (EntryFadeObjectExists())
            ScreenFadeTo(EntryPairs(kAmount, Box(amount), kTime, Box(time)));
    }
    void Tween::ScreenFadeFrom(Table table)
    {
        TypeInit<Tween>();
        if (EntryFadeObjectExists())
            ColorFrom(fadeObject, table);
    }
    void Tween::ScreenFadeFrom(float amount, float time)
    {
        TypeInit<Tween>();
        if (EntryFadeObjectExists())
            ScreenFadeFrom(EntryPairs(kAmount, Box(amount), kTime, Box(time)));
    }

    // [SECTION] Audio and values
    void Tween::AudioTo(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        EntryEaseWhenAbsent(table);
        EntrySetKind(table, TWEEN_KEY(kTypeAudio), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }
    void Tween::AudioTo(ObjectRef target, float volume, float pitch, float time)
    {
        // Three pairs don't fit EntryPairs, so the list is filled by hand. Its length must match
        // the slots filled, two for each key, before it goes to Hash.
        Ref<EntryPairArray> pairs = EntryPairArray::New(6);
        pairs->at(0) = TWEEN_KEY(kVolume);
        pairs->at(1) = Box(volume);
        pairs->at(2) = TWEEN_KEY(kPitch);
        pairs->at(3) = Box(pitch);
        pairs->at(4) = TWEEN_KEY(kTime);
        pairs->at(5) = Box(time);
        AudioTo(target, Hash(pairs));
    }

    void Tween::AudioFrom(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        Ref<MorvaEngine::AudioSource> source;
        // A source named in the table goes before the target's own component. If the key is there
        // but empty, EntryRequired raises and the component is not tried instead.
        if (EntryHas(table, TWEEN_KEY(kAudioSource)))
            source = CastExactly<MorvaEngine::AudioSource>(EntryRequired(table, TWEEN_KEY(kAudioSource)));
        else
            source = target->GetComponent<MorvaEngine::AudioSource>();
        // Without a live source the call ends here with a logged error: nothing has been changed
        // on the object and nothing is launched.
        if (!MorvaEngine::Object::op_Implicit(source))
        {
            MorvaEngine::Debug::LogError(Ref<System::String>(QuoraxStringNew(kAudioFromNoSourceError)));
            return;
        }
        // Both values are saved before either is set, since they are the tween's destination. A
        // key the caller left out falls back to the current value, so that property starts and
        // ends at the same level.
        const float volume = source->get_volume();
        const float pitch = source->get_pitch();
        const float newVolume = EntryHas(table, TWEEN_KEY(kVolume)) ? Unbox<float>(EntryGet(table, TWEEN_KEY(kVolume))) : volume;
        const float newPitch = EntryHas(table, TWEEN_KEY(kPitch)) ? Unbox<float>(EntryGet(table, TWEEN_KEY(kPitch))) : pitch;
        source->set_volume(newVolume);
        source->set_pitch(newPitch);
        // With the source at volume 0.8 and a given volume of 0, the source is silent from this
        // call on and the entry becomes 0.8, the level the tween returns to.
        table->set_Item(TWEEN_KEY(kVolume), Box(volume));
        table->set_Item(TWEEN_KEY(kPitch), Box(pitch));
        EntryEaseWhenAbsent(table);
        EntrySetKind(table, TWEEN_KEY(kTypeAudio), TWEEN_KEY(kMethodTo));
        Launch(target, table);
    }
    void Tween::AudioFrom(ObjectRef target, float volume, float pitch, float time)
    {
        Ref<EntryPairArray> pairs = EntryPairArray::New(6);
        pairs->at(0) = TWEEN_KEY(kVolume);
        pairs->at(1) = Box(volume);
        pairs->at(2) = TWEEN_KEY(kPitch);
        pairs->at(3) = Box(pitch);
        pairs->at(4) = TWEEN_KEY(kTime);
        pairs->at(5) = Box(time);
        AudioFrom(target, Hash(pairs));
    }

    // The empty method means only the type is set, so the table carries no method unless the
    // caller put one in.
    void Tween::PlaySound(ObjectRef target, Table table) { EntryLaunchKind(target, table, TWEEN_KEY(kTypeSound), nullptr); }
    void Tween::PlaySound(ObjectRef target, Ref<MorvaEngine::AudioClip> clip, float delay)
    {
        PlaySound(target, EntryPairs(kAudioClip, clip, kDelay, Box(delay)));
    }

    void Tween::ValueTo(ObjectRef target, Table table)
    {
        table = NormalizeArgs(table);
        // All three keys are needed, and one missing is enough to log the error and return before
        // anything is launched. Only their presence is tested here.
        if (!EntryHas(table, TWEEN_KEY(kUpdate)) || !EntryHas(table, TWEEN_KEY(kFrom)) || !EntryHas(table, TWEEN_KEY(kTo)))
        {
            MorvaEngine::Debug::LogError(Ref<System::String>(QuoraxStringNew(kValueKeysMissingError)));
            return;
        }
        table->set_Item(TWEEN_KEY(kType), TWEEN_KEY(kTypeValue));
        // The kind of value is chosen from the start value alone; the type of the end value is not
        // checked here, so the caller must give both the same type. An empty start value raises.
        Ref<System::Object> from = EntryRequired(table, TWEEN_KEY(kFrom));
        Ref<System::String> method;
        if (IsExactly<MorvaEngine::Vector2>(from))
            method = TWEEN_KEY(kMethodVector2);
        else if (IsExactly<Vector3>(from))
            method = TWEEN_KEY(kMethodVector3);
        else if (IsExactly<MorvaEngine::Rect>(from))
            method = TWEEN_KEY(kMethodRect);
        else if (IsExactly<float>(from))
            method = TWEEN_KEY(kMethodFloat);
        else if (IsExactly<Color>(from))
            method = TWEEN_KEY(kMethodColor);
        else
        {
            // A start value of another type ends the call with an error. The type entry set above
            // is only in the normalised copy, so the caller's table doesn't show it and nothing
            // has been registered.
            MorvaEngine::Debug::LogError(Ref<System::String>(QuoraxStringNew(kValueTypeUnsupportedError)));
            return;
        }
        table->set_Item(TWEEN_KEY(kMethod), method);
        EntryEaseWhenAbsent(table);
        Launch(target, table);
    }
}
