// The operations over many tweens: pause, resume, stop and count, by object (and its
// descendants), by type filter, by name, or over every registered table.
#include "Game/Common/Tween.h"

#include "Managed/Api/Core/Time.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace game
{
    using System::Collections::ArrayList;
    using System::Collections::Hashtable;

    namespace
    {
        enum class RegistryAction
        {
            Pause,
            Resume,
            Stop,
        };

        // The filter against type followed by method, cut to the filter's length (past the end:
        // ArgumentOutOfRangeException), both lower-cased.
        bool RegistryMatches(const Tween::StringRef& type, const Tween::StringRef& method, const Tween::StringRef& filter)
        {
            // This makes the filter a prefix. With type "move" and method "to" the text is
            // "moveto": "Mo", "move" and "MOVETO" match, "to" does not. The filter must not be
            // longer than the text of the tweens it is held against.
            Tween::StringRef text = System::String::Concat(type, method)->Substring(0, filter->get_Length());
            return System::String::op_Equality(text->ToLowerInvariant(), filter->ToLowerInvariant());
        }

        bool RegistryTableMatches(const Tween::Table& table, const Tween::StringRef& filter)
        {
            // Reads type and method from the registered table, where the object functions read
            // them from the component's fields.
            return RegistryMatches(Cast<System::String>(table->get_Item(TWEEN_KEY(kType))), Cast<System::String>(table->get_Item(TWEEN_KEY(kMethod))),
                                   filter);
        }

        void RegistryApply(const Ref<Tween>& tween, RegistryAction action)
        {
            switch (action)
            {
                case RegistryAction::Pause:
                    // A tween still waiting keeps just the rest of its delay: 3 seconds begun at
                    // time 10 and paused at 12 leave 3 - (12 - 10) = 1. The waiting coroutine is
                    // stopped by name, so it cannot start the tween during the pause.
                    if (tween->delay > 0.0f)
                    {
                        tween->delay -= MorvaEngine::Time::get_time() - tween->delayStartTime;
                        tween->StopCoroutine(TWEEN_KEY(kDelayWaitName));
                    }
                    tween->isPaused = true;
                    tween->set_enabled(false);
                    break;
                // Enabling the component is the whole action here; the shortened delay and the
                // paused flag are left as Pause set them.
                case RegistryAction::Resume:
                    tween->set_enabled(true);
                    break;
                case RegistryAction::Stop:
                    tween->Discard();
                    break;
            }
        }

        // Which of the object's tweens: all (no filter), by type filter, or by name.
        enum class RegistrySelect
        {
            All,
            Type,
            Name,
        };

        void RegistryOnObject(const Tween::ObjectRef& target, RegistryAction action, RegistrySelect select, const Tween::StringRef& filter)
        {
            // Resume depends on this returning disabled components too, because Pause disables
            // them. The array is fetched once, so stopping a tween does not shift the ones still
            // to come.
            Ref<Array<Ref<Tween>>> tweens = target->GetComponents<Tween>();
            for (int32_t i = 0; i < tweens->get_Length(); ++i)
            {
                Ref<Tween> tween = tweens->at(i);
                if (select == RegistrySelect::Type && !RegistryMatches(tween->tweenType, tween->tweenMethod, filter))
                    continue;
                // A name has to match in full and in case, unlike the type filter, which is a
                // prefix and ignores case.
                if (select == RegistrySelect::Name && !System::String::op_Equality(tween->tweenName, filter))
                    continue;
                RegistryApply(tween, action);
            }
        }

        // The object, then (children true) every descendant, depth-first, parents first.
        void RegistryOnTree(const Tween::ObjectRef& target, RegistryAction action, RegistrySelect select, const Tween::StringRef& filter, bool children)
        {
            // Selection happens per object, so an object without a matching tween does not keep
            // its descendants from being visited.
            RegistryOnObject(target, action, select, filter);
            if (!children)
                return;
            // Yields direct children; the recursive call passes true to go on to the levels below.
            Ref<System::Collections::IEnumerator> each = target->get_transform()->GetEnumerator();
            while (each->MoveNext())
                RegistryOnTree(Cast<MorvaEngine::Transform>(each->get_Current())->get_gameObject(), action, select, filter, true);
        }

        // The target of every table, newest first, taken before any tween is touched.
        Ref<ArrayList> RegistryTargets(const Ref<ArrayList>& tables)
        {
            // The actions then walk this separate list, so tables added to or removed from the
            // registry meanwhile do not shift the indexes. Doubles are kept: an object with two
            // tables appears twice.
            Ref<ArrayList> targets = New<ArrayList>(tables->get_Count());
            for (int32_t i = 0; i < tables->get_Count(); ++i)
                targets->Add(Cast<MorvaEngine::GameObject>(Cast<Hashtable>(tables->get_Item(i))->get_Item(TWEEN_KEY(kTarget))));
            return targets;
        }

        // The registry merely supplies the objects. The filter is applied to the components found
        // on each one, not to the table that led there.
        void RegistryOnListed(const Ref<ArrayList>& targets, RegistryAction action, RegistrySelect select, const Tween::StringRef& filter)
        {
            for (int32_t i = 0; i < targets->get_Count(); ++i)
                RegistryOnObject(Cast<MorvaEngine::GameObject>(targets->get_Item(i)), action, select, filter);
        }

        // Pause() and Resume(): the registry as it stands, by index; every table is visited.
        void RegistryOnEveryTable(const Ref<ArrayList>& tables, RegistryAction action)
        {
            // No list is taken first, and the count is read again on each pass, so a change to the
            // registry during the walk is seen at once.
            for (int32_t i = 0; i < tables->get_Count(); ++i)
                RegistryOnObject(Cast<MorvaEngine::GameObject>(Cast<Hashtable>(tables->get_Item(i))->get_Item(TWEEN_KEY(kTarget))), action,
                                 RegistrySelect::All, nullptr);
        }
    }

    // [SECTION] Pause
    void Tween::Pause(ObjectRef target) { RegistryOnObject(target, RegistryAction::Pause, RegistrySelect::All, nullptr); }
    // With children false this does the same as the overload without the flag.
    void Tween::Pause(ObjectRef target, bool children) { RegistryOnTree(target, RegistryAction::Pause, RegistrySelect::All, nullptr, children); }
    void Tween::Pause(ObjectRef target, StringRef type) { RegistryOnObject(target, RegistryAction::Pause, RegistrySelect::Type, type); }
    void Tween::Pause(ObjectRef target, StringRef type, bool children)
    {
        RegistryOnTree(target, RegistryAction::Pause, RegistrySelect::Type, type, children);
    }
    // Without a filter the registry itself is walked; the overload with a type works from a list
    // of targets taken beforehand.
    void Tween::Pause() { RegistryOnEveryTable(Registry(), RegistryAction::Pause); }
    void Tween::Pause(StringRef type) { RegistryOnListed(RegistryTargets(Registry()), RegistryAction::Pause, RegistrySelect::Type, type); }

    // [SECTION] Resume
    void Tween::Resume(ObjectRef target) { RegistryOnObject(target, RegistryAction::Resume, RegistrySelect::All, nullptr); }
    void Tween::Resume(ObjectRef target, bool children) { RegistryOnTree(target, RegistryAction::Resume, RegistrySelect::All, nullptr, children); }
    // The type filter follows the same prefix rule as for Pause, so the same string reaches the
    // same tweens on this object.
    void Tween::Resume(ObjectRef target, StringRef type) { RegistryOnObject(target, RegistryAction::Resume, RegistrySelect::Type, type); }
    void Tween::Resume(ObjectRef target, StringRef type, bool children)
    {
        RegistryOnTree(target, RegistryAction::Resume, RegistrySelect::Type, type, children);
    }
    void Tween::Resume() { RegistryOnEveryTable(Registry(), RegistryAction::Resume); }
    void Tween::Resume(StringRef type) { RegistryOnListed(RegistryTargets(Registry()), RegistryAction::Resume, RegistrySelect::Type, type); }

    // [SECTION] Stop
    void Tween::Stop(ObjectRef target) { RegistryOnObject(target, RegistryAction::Stop, RegistrySelect::All, nullptr); }
    void Tween::Stop(ObjectRef target, bool children) { RegistryOnTree(target, RegistryAction::Stop, RegistrySelect::All, nullptr, children); }
    void Tween::Stop(ObjectRef target, StringRef type) { RegistryOnObject(target, RegistryAction::Stop, RegistrySelect::Type, type); }
    void Tween::Stop(ObjectRef target, StringRef type, bool children)
    {
        RegistryOnTree(target, RegistryAction::Stop, RegistrySelect::Type, type, children);
    }
    // Unlike Stop without arguments, this does not empty the registry, as tweens of other types go
    // on running.
    void Tween::Stop(StringRef type) { RegistryOnListed(RegistryTargets(Registry()), RegistryAction::Stop, RegistrySelect::Type, type); }

    void Tween::Stop()
    {
        // The order matters: the targets come from the tables, so the registry may be cleared only
        // after they have been collected and their tweens discarded.
        Ref<ArrayList> tables = Registry();
        RegistryOnListed(RegistryTargets(tables), RegistryAction::Stop, RegistrySelect::All, nullptr);
        tables->Clear();  // tables whose components were already gone go too
    }

    // Looks at every tween on each registered object and discards those with this name; several
    // may share one.
    void Tween::StopByName(StringRef name) { RegistryOnListed(RegistryTargets(Registry()), RegistryAction::Stop, RegistrySelect::Name, name); }
    void Tween::StopByName(ObjectRef target, StringRef name) { RegistryOnObject(target, RegistryAction::Stop, RegistrySelect::Name, name); }
    void Tween::StopByName(ObjectRef target, StringRef name, bool children)
    {
        RegistryOnTree(target, RegistryAction::Stop, RegistrySelect::Name, name, children);
    }

    // [SECTION] Count
    int32_t Tween::Count() { return Registry()->get_Count(); }

    // Counts tables by their own type and method entries, without touching the objects they belong
    // to.
    int32_t Tween::Count(StringRef type)
    {
        Ref<ArrayList> tables = Registry();
        int32_t count = 0;
        for (int32_t i = 0; i < tables->get_Count(); ++i)
            if (RegistryTableMatches(Cast<Hashtable>(tables->get_Item(i)), type))
                ++count;
        return count;
    }

    // Counts the components on this object alone, whatever the registry holds; children are not
    // included.
    int32_t Tween::Count(ObjectRef target) { return target->GetComponents<Tween>()->get_Length(); }

    // Matches the fields of the components, as Pause, Resume and Stop do, so the count agrees with
    // what those would act on for the same object and filter.
    int32_t Tween::Count(ObjectRef target, StringRef type)
    {
        Ref<Array<Ref<Tween>>> tweens = target->GetComponents<Tween>();
        int32_t count = 0;
        for (int32_t i = 0; i < tweens->get_Length(); ++i)
            if (RegistryMatches(tweens->at(i)->tweenType, tweens->at(i)->tweenMethod, type))
                ++count;
        return count;
    }
}
