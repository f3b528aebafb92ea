/*
 * Stores the user id and the anonymity flag exactly as given.
 */
#include "platform/services/AuthUser.h"

AuthUser::AuthUser(std::string uid, bool anonymous)
    : uid_(std::move(uid))
    , anonymous_(anonymous)
{
}
