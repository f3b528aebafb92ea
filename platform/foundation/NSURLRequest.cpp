/*
 * Builds requests; the one-argument constructor delegates to the full one with the class's default
 * cache policy and timeout.
 */
#include "platform/foundation/NSURLRequest.h"

NSURLRequest::NSURLRequest(NSURL url)
    : NSURLRequest(std::move(url), defaultCachePolicy, defaultTimeoutInterval)
{
}

NSURLRequest::NSURLRequest(NSURL url, NSURLRequestCachePolicy cachePolicy, double timeoutInterval)
    : url_(std::move(url))
    , cachePolicy_(cachePolicy)
    , timeoutInterval_(timeoutInterval)
{
}
