#pragma once

// Switches the application's window to the main tab screen.
class Helper {
public:
    // Makes a fresh "MainVC" of the storyboard "Main" the root of the delegate's window, without
    // animation; nothing when the window is empty. When "MainVC" is not a tab bar controller of
    // "Main", or the delegate is not the AppDelegate, it says so on stderr and changes nothing.
    void showMainScreen() const;
};

// The one Helper, made on first use.
const Helper& sharedHelper();
