#pragma once
#include <cstdint>

namespace topo {

// Whether an edit box's text is valid for its validation type (0 to 6, see EditValidation).
// Unknown types accept everything.
bool isEditTextValid(uint8_t validation, int32_t minimum, int32_t maximum, const char* text);

}  // namespace topo
