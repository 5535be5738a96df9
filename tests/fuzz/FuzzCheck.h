#pragma once

#include <cstdio>
#include <cstdlib>

// Fails the fuzz input when `condition` does not hold: prints the broken property and
// aborts, which libFuzzer records as a crash together with the input that caused it.
#define FUZZ_CHECK(condition, ...)                     \
    do {                                               \
        if (!(condition)) {                            \
            std::fprintf(stderr, "property broken: "); \
            std::fprintf(stderr, __VA_ARGS__);         \
            std::fprintf(stderr, "\n");                \
            std::abort();                              \
        }                                              \
    } while (false)
