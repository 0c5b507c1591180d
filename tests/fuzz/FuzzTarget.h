#pragma once
// What a fuzz target defines. A target is one source with
//
//     extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
//
// which reads the input the way the program reads a file of that kind and returns 0; it may
// reject the input in any way the reader allows (an error, an exception it catches), but it
// must not crash, hang or use more than the run's memory. The same source builds for libFuzzer
// (clang, -fsanitize=fuzzer) and with our own driver (FuzzDriver.cpp), which runs a fixed number
// of deterministic mutations of the target's seed files under ctest.
//
// Optional: a target whose seeds are easier to make than to store (a database, a deep nesting)
// defines VemoFuzzSeeds and hands each seed to `add`; the driver adds them to the seed files,
// and `fuzz_<name> --write-seeds DIR` writes them out as a corpus for libFuzzer.
//
// Optional too, as in libFuzzer: LLVMFuzzerInitialize, run once before the first input.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t* data, size_t size));
