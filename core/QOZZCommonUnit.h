#pragma once
// The one place where results of the compression library are checked.

#include "rtl/Exceptions.h"

// Passes a non-negative result through; a negative one raises Exception
// "Compression error <code>".
Integer CCheck(Integer Code);
