// The command line every benchmark program shares: Google Benchmark's flags (--benchmark_filter and
// the others), or one word that picks the cases whose names hold it (for the Google Benchmark
// programs it becomes the filter). A command line that picks no case is an error: the program says
// so on stderr and exits with 1 in place of printing empty tables.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace benchsupport {

// Says on stderr that the command line picked no case of the program and ends it with status 1.
[[noreturn]] inline void NothingMatched(const char* program, const std::string& word)
{
    std::fprintf(stderr, "%s: no case matches \"%s\"; nothing was run\n", program, word.c_str());
    std::exit(1);
}

inline const char* ProgramName(char** argv)
{
    const char* slash = std::strrchr(argv[0], '/');
    return slash ? slash + 1 : argv[0];
}

// For the programs with their own timing: the word that picks cases (a lone argument, or the value
// of --benchmark_filter=), empty for all of them. Google Benchmark's other flags are left aside with
// a note (these programs time their own repetitions); any other argument is not understood: the
// program says so and ends with status 1.
inline std::string PickedWord(int argc, char** argv)
{
    std::string word;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string filter = "--benchmark_filter=";
        if (arg.compare(0, filter.size(), filter) == 0) {
            word = arg.substr(filter.size());
        } else if (!arg.empty() && arg[0] != '-' && word.empty()) {
            word = arg;
        } else if (arg.compare(0, 12, "--benchmark_") == 0) {
            std::fprintf(stderr, "%s: %s left aside (the program times its own repetitions)\n", ProgramName(argv),
                         arg.c_str());
        } else {
            std::fprintf(stderr, "%s: unknown argument \"%s\" (it takes a word that picks cases, or "
                                 "--benchmark_filter=WORD)\n",
                         ProgramName(argv), arg.c_str());
            std::exit(1);
        }
    }
    return word;
}

// For the Google Benchmark programs, in place of benchmark::Initialize: a lone word becomes
// --benchmark_filter=WORD; an argument that neither understands ends the program with status 1.
inline void Initialize(int* argc, char** argv)
{
    static std::string filter;
    bool hasFilter = false;
    for (int i = 1; i < *argc; ++i)
        hasFilter |= std::strncmp(argv[i], "--benchmark_filter=", 19) == 0;
    for (int i = 1; i < *argc && !hasFilter; ++i)
        if (argv[i][0] != '-') {
            filter = std::string("--benchmark_filter=") + argv[i];
            argv[i] = filter.data();
            hasFilter = true;
        }
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv))
        std::exit(1);
}

// benchmark::RunSpecifiedBenchmarks through the reporter; when the filter picks no case, the
// program says so and ends with status 1 before any table is printed.
inline size_t RunSpecified(benchmark::BenchmarkReporter* reporter, char** argv)
{
    const size_t ran = benchmark::RunSpecifiedBenchmarks(reporter);
    if (ran == 0) NothingMatched(ProgramName(argv), benchmark::GetBenchmarkFilter());
    return ran;
}

} // namespace benchsupport
