#include "app/application.h"

namespace app {

// Tahoma, regular and bold, comes with Windows: nothing to add.
void loadDesignFonts() {}

} // namespace app
