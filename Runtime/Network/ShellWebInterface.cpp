/*
 * Publishes the shell's table through an atomic pointer to a private copy, and moves the
 * transport's reports from the old table to the new.
 */
#include "Runtime/Network/ShellWebInterface.h"

#include <atomic>

#include "Runtime/Network/WebRequest/TransportiPhone.h"

namespace
{
    ShellWebInterface s_InstalledShellWebInterface;
    std::atomic<const ShellWebInterface*> s_ShellWebInterface{nullptr};
}

void SetShellWebInterface(const ShellWebInterface* table)
{
    // Withdrawn before the copy below is overwritten, so a later lookup gets null, not a
    // half-written table.
    if (const ShellWebInterface* previous = s_ShellWebInterface.exchange(nullptr))
        if (previous->setReports != nullptr)
            previous->setReports(nullptr);
    if (table == nullptr)
        return;
    s_InstalledShellWebInterface = *table;
    s_ShellWebInterface.store(&s_InstalledShellWebInterface, std::memory_order_release);
    if (table->setReports != nullptr)
        table->setReports(&TransportiPhone::GetReports());
}

const ShellWebInterface* GetShellWebInterface()
{
    return s_ShellWebInterface.load(std::memory_order_acquire);
}
