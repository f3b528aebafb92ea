/*
 * A value type that pairs a URL with a cache policy and a timeout interval; all three are set only
 * at construction and compared member by member by the defaulted equality.
 */
#pragma once

#include "platform/foundation/NSURL.h"

// The explicit numbers fix each policy's integer value, so a stored or exchanged integer keeps its
// meaning even if members are reordered.
enum class NSURLRequestCachePolicy {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
};

class NSURLRequest {
public:
    static constexpr NSURLRequestCachePolicy defaultCachePolicy = NSURLRequestCachePolicy::UseProtocolCachePolicy;
    // What a request made from a URL alone reports as timeoutInterval.
    static constexpr double defaultTimeoutInterval = 60.0;

    // A request with the default cache policy and timeout interval.
    explicit NSURLRequest(NSURL url);
    NSURLRequest(NSURL url, NSURLRequestCachePolicy cachePolicy, double timeoutInterval);

    const NSURL& URL() const { return url_; }
    NSURLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
    double timeoutInterval() const { return timeoutInterval_; }

    bool operator==(const NSURLRequest&) const = default;

private:
    NSURL url_;
    NSURLRequestCachePolicy cachePolicy_;
    double timeoutInterval_;
};
