#pragma once

#include <string>
#include <string_view>

class NSURL {
public:
    // A file URL of an absolute path (a relative path is taken from the working directory).
    static NSURL fileURLWithPath(std::string_view path);

    const std::string& absoluteString() const { return absoluteString_; }
    bool isFileURL() const;
    // The decoded path of a file URL.
    std::string path() const;

    bool operator==(const NSURL&) const = default;

private:
    explicit NSURL(std::string absoluteString);

    std::string absoluteString_;
};
