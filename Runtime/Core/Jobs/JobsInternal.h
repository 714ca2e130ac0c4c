#pragma once
// The range helpers with the worker count passed in, so that they can be checked for
// any queue size; the public forms pass the main queue's.

#include "Runtime/Core/Jobs/Jobs.h"

int CalculateJobCount(int itemCount, int minItemsPerJob, int workerCount);
int ConfigureJobRanges(JobRange* ranges, int itemCount, int minItemsPerJob, int workerCount);
