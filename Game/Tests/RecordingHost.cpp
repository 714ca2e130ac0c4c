/*
 * Answers the panel registry's host calls with a line of text per call and a minimal scene load.
 * LoadPanel picks a view through ViewFor, remembers it, and then starts it, queues it for
 * NextFrame or leaves it alone, as bindMode says. Notes are static and shared by all hosts, while
 * the pending and prepared lists belong to one host. The noting flag silences only the lines:
 * loading, stopping and name resolving work the same without it.
 */
#include "Game/Tests/RecordingHost.h"

#include "Game/Common/PanelView.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game_test
{
    using game::PanelView;
    using MorvaEngine::GameObject;

    namespace
    {
        // Converts in two passes: the first call has no buffer and only yields the byte count that
        // sizes the string, the second fills it. A null string becomes the word "null", so it
        // shows in a note.
        std::string Text(const Ref<System::String>& text)
        {
            if (text.Get() == nullptr)
                return "null";
            std::string out(QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr), '\0');
            QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), out.data());
            return out;
        }
        std::string NameOf(const Ref<MorvaEngine::Object>& object)
        {
            return MorvaEngine::Object::op_Implicit(object) ? Text(object->get_name()) : "null";
        }
    }

    RecordingHost::RecordingHost()
    {
        bindMode = kNever;
        noting = true;
        pending = New<System::Collections::Generic::List<Ref<PanelView>>>();
        prepared = New<System::Collections::Generic::List<Ref<PanelView>>>();
    }

    // Sets the bind mode before the host is installed, and clears the notes last, since lines of
    // an earlier host would otherwise remain in the shared list.
    Ref<RecordingHost> RecordingHost::Install(int32_t bindMode)
    {
        Ref<RecordingHost> host = New<RecordingHost>();
        host->bindMode = bindMode;
        Host = host;
        Notes().clear();
        return host;
    }

    std::vector<std::string>& RecordingHost::Notes()
    {
        static std::vector<std::string> notes;
        return notes;
    }

    void RecordingHost::Note(const std::string& line) { Notes().push_back(line); }

    void RecordingHost::SetObjectShown(Ref<GameObject> gameObject, bool shown)
    {
        if (noting)
            Note("shown " + NameOf(gameObject) + (shown ? " on" : " off"));
    }

    void RecordingHost::VisitObject(Ref<GameObject> gameObject, Ref<System::Object>& state, bool& stop, ObjectArray arguments)
    {
        // Only the first argument is noted. One that isn't a string comes out of As as null and
        // reads "null", so an object A visited with a number gives "visit A null"; with no
        // arguments the line is just "visit A".
        if (noting)
            Note("visit " + NameOf(gameObject) + (arguments.Get() != nullptr && arguments->get_Length() > 0
                                                      ? " " + Text(As<System::String>(arguments->at(0)))
                                                      : std::string()));
        // The visited object itself goes back as the state, so the caller can tell where the walk
        // was stopped. Without a stopName the walk is never stopped here.
        if (stopName.Get() != nullptr && System::String::op_Equality(gameObject->get_name(), stopName))
        {
            state = gameObject;
            stop = true;
        }
    }

    void RecordingHost::OnPanelOpened(Ref<PanelView> view)
    {
        if (noting)
            Note("opened " + NameOf(view->get_gameObject()));
    }

    void RecordingHost::OnPanelPayload(Ref<PanelView> view)
    {
        if (noting)
            Note("payload " + NameOf(view->get_gameObject()));
    }

    void RecordingHost::LoadPanel(StringRef sceneName, Ref<game::LoadResult>, int32_t loadMode)
    {
        if (noting)
            Note("load " + Text(sceneName) + " " + std::to_string(loadMode));
        // Taken and remembered before Start runs, so code that Start calls already sees this view
        // in LastView.
        Ref<PanelView> view = ViewFor(sceneName);
        lastView = view;
        if (bindMode == kSameCall)
            view->Start();
        else if (bindMode == kNextFrame)
            pending->Add(view);
    }

    RecordingHost::StringRef RecordingHost::ResolveName(StringRef name)
    {
        if (noting)
            Note("resolve " + Text(name));
        return resolveSuffix.Get() != nullptr ? System::String::Concat(name, resolveSuffix) : StringRef();
    }

    void RecordingHost::OnActionSpawned(Ref<game::PanelAction> action)
    {
        if (noting)
            Note("spawned " + NameOf(action->get_gameObject()));
    }

    void RecordingHost::OnGroupSwitched(Ref<game::PanelAction> previous, Ref<game::PanelAction> next)
    {
        // Either side may be null, as when there is no earlier group: switching to B then notes
        // "switched null B".
        if (noting)
            Note("switched " + (previous.Get() != nullptr ? NameOf(previous->get_gameObject()) : "null") + " " +
                 (next.Get() != nullptr ? NameOf(next->get_gameObject()) : "null"));
    }

    void RecordingHost::NextFrame()
    {
        // Works on a copy and empties the list first. A Start that opens another panel adds to
        // pending again, and that view waits for the following NextFrame instead of changing the
        // list under this loop.
        Ref<Array<Ref<PanelView>>> views = pending->ToArray();
        pending->Clear();
        for (int32_t i = 0; i < views->get_Length(); ++i)
            views->at(i)->Start();
    }

    void RecordingHost::Prepare(Ref<PanelView> view) { prepared->Add(view); }

    Ref<PanelView> RecordingHost::ViewFor(StringRef sceneName)
    {
        // The first prepared view whose object has the scene's name wins and leaves the list, so
        // it serves one load. Two views prepared for the same scene serve two loads in the order
        // they were prepared; a third load gets a new plain view.
        for (int32_t i = 0; i < prepared->get_Count(); ++i)
        {
            Ref<PanelView> view = prepared->get_Item(i);
            if (System::String::op_Equality(view->get_gameObject()->get_name(), sceneName))
            {
                prepared->RemoveAt(i);
                return view;
            }
        }
        Ref<GameObject> object = New<GameObject>(sceneName);
        return object->AddComponent<PanelView>();
    }
}

QUORAX_REGISTER(game_test::RecordingHost, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(bindMode);
    QUORAX_FIELD(noting);
    QUORAX_FIELD(stopName);
    QUORAX_FIELD(resolveSuffix);
    QUORAX_FIELD(pending);
    QUORAX_FIELD(prepared);
    QUORAX_FIELD(lastView);
}
