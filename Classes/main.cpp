// The client's process: the shell's process entry (Classes/ProcessEntry.h).
#include "Classes/ProcessEntry.h"

int main(int argc, char** argv)
{
    return ProcessEntry(argc, argv);
}
