/*
 * Hands control to UIApplicationMain, naming AppDelegate as the application delegate class.
 */
#include "platform/foundation/Runtime.h"
#include "platform/uikit/UIApplicationMain.h"
#include "shell/AppDelegate.h"

int main(int argc, char* argv[])
{
    UIApplicationMain(argc, argv, std::nullopt, NSStringFromClass<AppDelegate>());
    return 0;
}
