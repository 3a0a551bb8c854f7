// Whether this build runs under AddressSanitizer (with UndefinedBehaviorSanitizer
// beside it): their run time makes system calls and opens descriptors of its
// own (a pipe to check that memory can be read), which a test that takes the
// last descriptors away or watches a child's system calls must allow for.
#pragma once

namespace testing_support {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPARLO_TESTS_UNDER_SANITIZERS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SPARLO_TESTS_UNDER_SANITIZERS)
inline constexpr bool kUnderSanitizers = true;
#else
inline constexpr bool kUnderSanitizers = false;
#endif

}  // namespace testing_support
