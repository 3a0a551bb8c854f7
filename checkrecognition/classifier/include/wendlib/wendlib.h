// The classifier library's exports (libWendLib.so): a feed-forward network
// read from a network file, one per process, not re-entrant.
#pragma once

#define WENDLIB_EXPORT __attribute__((visibility("default")))

extern "C" {

// Reads the network file and makes it the current network. 0 on success;
// nonzero when the state cannot be allocated or the file cannot be read or is
// malformed (no network is current then).
WENDLIB_EXPORT int NN_Init(const char* fileName);

// Classifies one vector of InputCount values. count must equal the network's
// class count; outputs (count + 2 values, or null) receives index 0 unused,
// the class scores at 1..count and 1 - the winning score at count + 1.
// Returns the winning class (1..count), 0 when no class wins, or -1 when the
// call cannot be served (no network, count or inputs wrong).
WENDLIB_EXPORT int NN_Classify(const float* inputs, float threshold, int count, float* outputs);

// Frees the current network; harmless without one.
WENDLIB_EXPORT void NN_Term();

}  // extern "C"

using NN_InitProc = int (*)(const char*);
using NN_ClassifyProc = int (*)(const float*, float, int, float*);
using NN_TermProc = void (*)();
