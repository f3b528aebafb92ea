#pragma once

#include "platform/services/PushPayload.h"

#include <cstddef>
#include <string>

// {"a": [[...[ [], [], ... ] ...]]}: empty arrays just inside the depth bound, as many as fit
// in the size; each describes to a few hundred bytes of indentation.
inline std::string emptyArraysNestedDeep(std::size_t size)
{
    const std::size_t levels = PushPayload::maximumDepth - 4;
    std::string text = R"({"a":)" + std::string(levels, '[') + "[]";
    while (text.size() + 3 + levels + 1 <= size) {
        text += ",[]";
    }
    return text + std::string(levels, ']') + "}";
}

// {"a": [0, 0, ...]}: a long flat list, accepted, and several times its size when described.
inline std::string flatList(std::size_t size)
{
    std::string text = R"({"a":[0)";
    while (text.size() + 2 + 2 <= size) {
        text += ",0";
    }
    return text + "]}";
}
