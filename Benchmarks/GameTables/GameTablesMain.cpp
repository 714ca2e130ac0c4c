// The table games' benchmarks run in one program, over the managed runtime.
#include "Benchmarks/ManagedBenchmarkMain.h"

int main(int argc, char** argv) { return RunManagedBenchmarks(argc, argv); }
