#pragma once
#include <string>

// The bytes of the resource embedded in the anchored static library.
std::string AnchoredResourceBytes();
