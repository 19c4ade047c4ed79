#include "loader/ram_image.h"

namespace loader {

uint8_t RamImage[RamImageSize];

}  // namespace loader
