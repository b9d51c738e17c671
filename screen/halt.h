// The one way the process ends: fatal stops and the normal end alike.
#pragma once

// The exit code when a heap block cannot be had.
constexpr int HeapOverflowExit = 203;

// Shows the final screen, gives the terminal back as it was found and exits with code.
[[noreturn]] void Halt(int code);

// Tests replace the end of the process: the hook must not return (it throws).
using HaltHookFn = void (*)(int code);
extern HaltHookFn HaltHook;
