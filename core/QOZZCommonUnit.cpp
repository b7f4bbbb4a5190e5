/*
 * Turns negative compression-library result codes into exceptions, passing others through.
 */
#include "core/QOZZCommonUnit.h"

#include <string>

Integer CCheck(Integer Code) {
    if (Code < 0) throw Exception(u"Compression error " + Str(std::to_string(Code)));
    return Code;
}
