/*
 * Spreads one file operation over a list of handlers, newest first, and folds their answers into
 * one. Many calls go through ANSWER_ANY, which offers the same arguments to handler after handler
 * until one succeeds; queries about an existing file instead pick one handler through FindExisting
 * and forward to it. Calls with a richer answer, such as Enumerate and ToAbsolutePath, have loops
 * of their own. The handler list is the only state: an entry starts with the chain as its handler,
 * and once a member has opened it, reading and writing no longer come through here.
 */
#include "Runtime/Files/HandlerChain.h"

#include <string.h>

// Every loop runs from the last added handler to the first.
#define FOR_EACH_HANDLER_NEWEST_FIRST(handler)                                              \
    for (size_t _index = m_Handlers.size(); _index-- != 0;)                                 \
        if (FileSystemHandler* handler = m_Handlers[_index]; handler != nullptr)

// Expands to a whole function body with both returns, so nothing written after it would run. The
// call text is pasted in for each handler, which evaluates its arguments anew each time. With
// three handlers the indices run 2, 1, 0; if handler 1 answers true, handler 0 is not asked. A
// false may mean refused or failed: either way the next handler gets its turn.
#define ANSWER_ANY(call)                                                                    \
    do {                                                                                    \
        FOR_EACH_HANDLER_NEWEST_FIRST(handler)                                              \
            if (handler->call)                                                              \
                return true;                                                                \
        return false;                                                                       \
    } while (0)

HandlerChain::HandlerChain()
    : m_Handlers(kMemFile)
{
}

HandlerChain::~HandlerChain()
{
}

// Stores the bare pointer, so the handler must outlive the chain's use of it. A null is accepted
// and skipped by the loops, but GetHandlerCount counts it; a handler added twice is asked twice.
void HandlerChain::Add(FileSystemHandler* handler)
{
    m_Handlers.push_back(handler);
}

// Probes anew on each call and keeps nothing, so two queries in a row may be answered by different
// handlers when files come or go between them.
FileSystemHandler* HandlerChain::FindExisting(FileSystemEntry& entry)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
        if (handler->Exists(entry))
            return handler;
    return nullptr;
}

// [SECTION] Input and output: the handler that opened the entry serves it.

bool HandlerChain::Open(FileSystemEntry& entry, int mode, uint32_t options)
{
    ANSWER_ANY(Open(entry, mode, options));
}

bool HandlerChain::ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) { return false; }
bool HandlerChain::Read(FileSystemEntry&, uint64_t, void*, uint64_t*) { return false; }
bool HandlerChain::WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) { return false; }
bool HandlerChain::Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) { return false; }
bool HandlerChain::Close(FileSystemEntry&) { return true; }
bool HandlerChain::Seek(FileSystemEntry&, int64_t, int) { return false; }
uint64_t HandlerChain::GetPosition(FileSystemEntry&) { return 0; }
bool HandlerChain::SetLength(FileSystemEntry&, uint64_t) { return false; }

uint64_t HandlerChain::GetSize(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr ? handler->GetSize(entry) : 0;
}

// [SECTION] Paths

bool HandlerChain::IsPathHandled(const char* path) const
{
    ANSWER_ANY(IsPathHandled(path));
}

core::string HandlerChain::ToAbsolutePath(const char* path)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        core::string absolute = handler->ToAbsolutePath(path);
        // A changed text is the only sign that a handler completed the path; one that comes back
        // equal from all of them falls through to the return below.
        if (absolute != path)
            return absolute;
    }
    return core::string(path);
}

bool HandlerChain::IsAbsolutePath(const char* path)
{
    ANSWER_ANY(IsAbsolutePath(path));
}

void HandlerChain::InitEntry(FileSystemEntry& entry)
{
    // No member is chosen yet, since the path may exist in several or in none; the choice falls at
    // Open or at each query.
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

void HandlerChain::ReleaseEntry(FileSystemEntry&)
{
}

bool HandlerChain::GetParentDirectory(const char* path, core::string& parent)
{
    ANSWER_ANY(GetParentDirectory(path, parent));
}

const char* HandlerChain::GetLastPathComponent(const char* path)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
        if (const char* component = handler->GetLastPathComponent(path))
            return component;
    return nullptr;
}

bool HandlerChain::IsDirectory(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsDirectory(entry);
}

bool HandlerChain::HasFileFlag4(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->HasFileFlag4(entry);
}

bool HandlerChain::IsSymLink(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsSymLink(entry);
}

DateTime HandlerChain::GetLastModified(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr ? handler->GetLastModified(entry) : DateTime();
}

bool HandlerChain::IsLocked(FileSystemEntry& entry)
{
    ANSWER_ANY(IsLocked(entry));
}

bool HandlerChain::ReservedEntryQuery(FileSystemEntry& entry, uint32_t word)
{
    ANSWER_ANY(ReservedEntryQuery(entry, word));
}

bool HandlerChain::SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    ANSWER_ANY(SetFileFlags(entry, mask, values));
}

bool HandlerChain::CreateAsFile(FileSystemEntry& entry)
{
    ANSWER_ANY(CreateAsFile(entry));
}

bool HandlerChain::CreateAsDirectory(FileSystemEntry& entry)
{
    ANSWER_ANY(CreateAsDirectory(entry));
}

bool HandlerChain::Delete(FileSystemEntry& entry, bool recursive)
{
    // Stops at the first success: the same path in a handler added earlier stays, and Exists can
    // still answer true afterwards.
    ANSWER_ANY(Delete(entry, recursive));
}

bool HandlerChain::DeleteRecursive(FileSystemEntry& entry)
{
    return Delete(entry, true);
}

bool HandlerChain::ResolveRealPath(FileSystemEntry& entry, FileSystemEntry& realPath)
{
    ANSWER_ANY(ResolveRealPath(entry, realPath));
}

bool HandlerChain::Lock(FileSystemEntry& entry, int operation)
{
    ANSWER_ANY(Lock(entry, operation));
}

bool HandlerChain::Copy(FileSystemEntry& from, FileSystemEntry& to)
{
    ANSWER_ANY(Copy(from, to));
}

bool HandlerChain::Move(FileSystemEntry& from, FileSystemEntry& to)
{
    ANSWER_ANY(Move(from, to));
}

FileSystemReservedPair HandlerChain::GetReservedPair(FileSystemEntry& entry)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        FileSystemReservedPair pair = handler->GetReservedPair(entry);
        if (!pair.IsZero())
            return pair;
    }
    return FileSystemReservedPair{0, 0};
}

bool HandlerChain::ReservedAccessQuery(FileSystemEntry& entry, uint32_t word)
{
    ANSWER_ANY(ReservedAccessQuery(entry, word));
}

bool HandlerChain::Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool recursive, void* context,
                             uint32_t filterFlags)
{
    bool any = false;
    // The or-assignment evaluates its right side even when any is already true, so later handlers
    // still append; the newest handler's members come first in the list.
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
        any |= handler->Enumerate(entry, list, recursive, context, filterFlags);
    return any;
}

bool HandlerChain::Touch(FileSystemEntry&)
{
    return false;
}

bool HandlerChain::Exists(FileSystemEntry& entry)
{
    ANSWER_ANY(Exists(entry));
}
