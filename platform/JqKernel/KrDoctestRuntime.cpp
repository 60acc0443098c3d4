// The one doctest implementation of every executable that links the kernel.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>
