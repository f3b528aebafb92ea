#pragma once

#include <string>

#include <sys/types.h>

// An X server of its own for a test run: Xvfb on a free display number that it picks itself
// (-displayfd), ended with the object. display() is the value for DISPLAY (":N").
class XvfbServer {
public:
    XvfbServer(int width, int height);
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
