#include "render/ColorModel.h"

namespace palette {

std::array<Gamut, 2> gamma{};
Gamut domainPalette{};

}  // namespace palette
