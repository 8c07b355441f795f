#pragma once
// VELMORA_TEST_SANITIZED is 1 in a build under a sanitizer that owns malloc
// (address or thread), with either compiler: GCC says so with __SANITIZE_*__,
// clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELMORA_TEST_SANITIZED 1
#endif
#endif
