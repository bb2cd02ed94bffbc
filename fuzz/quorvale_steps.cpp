// Feeds arbitrary bytes to the reader of quorvale's steps file.
#include "app/QuorvaleSteps.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Kit::RunStep> steps;
    std::string error;
    if (Kit::ReadRunSteps(text, "fuzz.steps", steps, error)) {
        // Accepted input must yield usable steps: each has text, and a Keys step has at least one
        // chord.
        for (const Kit::RunStep& step : steps)
            if (step.text.empty() || (step.kind == Kit::RunStep::Kind::Keys && step.chords.empty()))
                __builtin_trap();
    } else if (error.rfind("fuzz.steps:", 0) != 0 || !steps.empty()) {
        // Rejected input must leave no steps, and its error must begin with the file name passed
        // in.
        __builtin_trap();
    }
    return 0;
}
