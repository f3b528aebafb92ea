/*
 * Registers all fifteen plain screens with the runtime during static initialisation.
 */
#include "reading/PlainScreens.h"

namespace {
[[maybe_unused]] const bool plainScreensRegistered = registerScreenClasses<UIViewController>(static_cast<PlainScreenClasses*>(nullptr));
}
