/*
 * Sets or unsets several environment variables, saving each old value first, and puts them back in
 * reverse order on exit. For a name listed twice, the second save holds the first new value, but
 * the reverse restore applies the first save last, so the original value returns.
 */
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets (or, for nullptr, unsets) environment variables and restores the old values on exit.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied because setenv may invalidate the pointer that getenv
            // returned.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            assign(name, value);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            // An empty saved value means the variable was absent, so it is unset rather than set
            // to an empty string.
            assign(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
        }
    }

private:
    static void assign(const char* name, const char* value)
    {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
