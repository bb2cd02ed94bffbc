// Scope guard that holds a CriticalSection from construction to destruction.
#pragma once

#include "duzeze/appframework/core/CriticalSection.h"

// Holds a critical section for the lifetime of the guard.
class AutoCrit
{
public:
    explicit AutoCrit(CriticalSection& section) : mSection(section) { mSection.Enter(); }
    ~AutoCrit() { mSection.Leave(); }
    AutoCrit(const AutoCrit&) = delete;
    AutoCrit& operator=(const AutoCrit&) = delete;

private:
    CriticalSection& mSection;
};
