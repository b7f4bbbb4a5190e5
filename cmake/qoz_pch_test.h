// Precompiled for test executables: the library header set plus GoogleTest.
#pragma once
#include "qoz_pch.h"
#include <gtest/gtest.h>
