// Binding of an API member to its internal call, in a process where nothing is registered
// yet: a missing implementation raises MissingMethodException with the full name (and is
// not cached), a later bare registration is found through the full name and then used.
#include <stdio.h>
#include <string.h>

#include <string>

#include "Managed/Api/Components/Components.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

using namespace quorax;
using namespace MorvaEngine;

namespace
{
    int s_Failures = 0;
    int s_Calls = 0;
    bool s_LastValue = false;

    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what);
            ++s_Failures;
        }
    }

    void RecordSetActive(QuoraxObject*, bool value)
    {
        ++s_Calls;
        s_LastValue = value;
    }

    std::string MissingMethodText(Ref<GameObject> go)
    {
        try
        {
            go->SetActive(true);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            Ref<System::MissingMethodException> e = As<System::MissingMethodException>(w.Exception());
            if (e.Get() == nullptr)
                return "<another exception>";
            Ref<System::String> message = e->get_Message();
            std::string text(QuoraxUTF16ToUTF8(message->Chars(), (size_t)message->get_Length(), nullptr), '\0');
            QuoraxUTF16ToUTF8(message->Chars(), (size_t)message->get_Length(), text.data());
            return text;
        }
        return "<nothing raised>";
    }
}

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    QuoraxInit("QUORAX Root Domain");

    // A wrapper as the engine makes one; SetActive only hands it to the native side.
    Ref<GameObject> go = Ref<GameObject>::FromObject(QuoraxObjectNew(ClassOf<GameObject>()));
    const char* const kFullName = "MorvaEngine.GameObject::SetActive(System.Boolean)";
    Check(MissingMethodText(go) == kFullName, "a missing call raises MissingMethodException with the full name");
    Check(MissingMethodText(go) == kFullName, "a miss is not cached: the next call asks again");

    QuoraxAddInternalCall("MorvaEngine.GameObject::SetActive", reinterpret_cast<const void*>(&RecordSetActive));
    go->SetActive(true);
    Check(s_Calls == 1 && s_LastValue, "the bare registration is found through the full name");
    go->SetActive(false);
    Check(s_Calls == 2 && !s_LastValue, "the resolved function is used again");

    QuoraxShutdown();
    if (s_Failures == 0)
        printf("internal-call binding: ok\n");
    return s_Failures == 0 ? 0 : 1;
}
