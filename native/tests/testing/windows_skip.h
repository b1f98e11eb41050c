#pragma once

#include <gtest/gtest.h>

// SKIP_ON_WINDOWS
//
// Skips the rest of a test in the Windows build, with the reason: the test runs
// a Linux tool (python3, 7zz, /bin/sh) or needs what a Windows user lacks.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
#define SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif
