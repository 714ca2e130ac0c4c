#pragma once
// [SECTION] AsyncOperation: the base of every operation that runs in the background.
// Scene and bundle loads, web requests and the other derived operations report progress
// through it; script code polls it or waits for it from a coroutine.
//
// Ownership: the reference count starts at 1; each holder (native owner, managed wrapper,
// a waiting coroutine) owns one reference and gives it back with Release, from any thread.
// The last Release deletes the operation on the releasing thread. Derived operations are
// made with new (label NewDelete).
//
// Completion: one waiter at a time. SetCompletionCallback, InvokeCompletionCallback and
// DiscardCompletionCallback run on the main thread.

#include <stdint.h>

class Object;

class AsyncOperation
{
public:
    typedef void (*CompletionFunction)(Object* object, void* userData);
    typedef void (*CleanupFunction)(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    // [SECTION] Virtual operations, in slot order
    virtual ~AsyncOperation() {}
    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int /*priority*/) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool /*allow*/) {}
    // Gives back one reference; the last one deletes the operation.
    virtual void Release();

    // [SECTION] References
    void Retain();
    int GetReferenceCount() const;

    // [SECTION] Completion (main thread)
    // Stores the object's instance ID (0 for null), both functions and the user data;
    // nulls clear the callback.
    void SetCompletionCallback(CompletionFunction completion, Object* object, void* userData,
                               CleanupFunction cleanup);
    bool HasCompletionCallback() const { return m_CompletionFunction != nullptr; }
    // Without a completion function: nothing. Otherwise completion(object, userData) when
    // the referenced object resolves (it may be loaded), then cleanup(userData) either way,
    // then the completion function is cleared.
    void InvokeCompletionCallback();
    // Without a completion function: nothing. Otherwise cleanup(userData) without the
    // completion, then the completion function is cleared.
    void DiscardCompletionCallback();

private:
    int32_t m_ReferenceCount = 1;
    CompletionFunction m_CompletionFunction = nullptr;
    CleanupFunction m_CleanupFunction = nullptr;
    void* m_UserData = nullptr;
    int32_t m_ReferencedObject = 0;  // instance ID
};
