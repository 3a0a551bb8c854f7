// A small library for the LoadLibraryA tests: two exports and an address of its own.
#include <cstdlib>

extern "C" int DynlibSampleAdd(int a, int b) { return a + b; }

extern "C" const void* DynlibSampleOwnAddress() { return reinterpret_cast<const void*>(&DynlibSampleAdd); }

// Uses the C library, so that a lookup of "malloc" through this library
// would find the C library's if nothing kept it to the library's own exports.
extern "C" void* DynlibSampleAllocate(std::size_t size) { return std::malloc(size); }
