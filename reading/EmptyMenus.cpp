/*
 * Registers all twelve empty menus with the runtime during static initialisation.
 */
#include "reading/EmptyMenus.h"

namespace {
[[maybe_unused]] const bool emptyMenusRegistered = registerScreenClasses<UITableViewController>(static_cast<EmptyMenuClasses*>(nullptr));
}
