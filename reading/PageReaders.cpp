/*
 * Registers all 64 page readers with the runtime during static initialisation.
 */
#include "reading/PageReaders.h"

namespace {
[[maybe_unused]] const bool readersRegistered = registerScreenClasses<PageReaderViewController>(static_cast<PageReaderClasses*>(nullptr));
}
