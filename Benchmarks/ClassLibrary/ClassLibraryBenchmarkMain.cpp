// The class library's benchmarks' main: every benchmark linked in, over the managed runtime.
#include "Benchmarks/ManagedBenchmarkMain.h"

int main(int argc, char** argv) { return RunManagedBenchmarks(argc, argv); }
