// Precompiled for every target: the standard headers that nearly every module pulls in through
// the run-time library, and its foundation header.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#include "rtl/System.h"
