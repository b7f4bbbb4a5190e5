#pragma once
// Component classes for the stream fuzzers: each kind of value the readers handle.
#include "vcl/Classes.h"

void RegisterFuzzClasses();
// Reads a binary component stream into a fresh root; read errors are the expected outcome.
void ReadFuzzRoot(TStream* Binary);
