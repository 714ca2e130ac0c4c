#pragma once
// The check that opens functions which may run only on the main thread: on any other
// thread it logs "Function <signature> may only be called from main thread!" as an error,
// with the function's full signature, and stops the program at a breakpoint trap (the
// check asserts an internal rule; under a debugger, continuing returns to the caller).
//
//   void SoundManager::Update() { CheckMainThread("void SoundManager::Update()"); ... }

#include "Runtime/Core/Threads/Thread.h"

void ReportCallOffMainThread(const char* signature);

inline void CheckMainThread(const char* signature)
{
    if (!Thread::CurrentThreadIsMainThread())
        ReportCallOffMainThread(signature);
}
