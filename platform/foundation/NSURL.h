#pragma once

#include <optional>
#include <string>
#include <string_view>

class NSURL {
public:
    // A file URL of an absolute path (a relative path is taken from the working directory).
    static NSURL fileURLWithPath(std::string_view path);
    // Any absolute URL with a scheme; none for text that is not one.
    static std::optional<NSURL> URLWithString(std::string_view text);

    const std::string& absoluteString() const { return absoluteString_; }
    std::string scheme() const;
    bool isFileURL() const;
    // The decoded path of a file URL.
    std::string path() const;

    bool operator==(const NSURL&) const = default;

private:
    explicit NSURL(std::string absoluteString);

    std::string absoluteString_;
};
