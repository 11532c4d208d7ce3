/*
 * Hands both calls to the platform layer, which keeps the reason.
 */
#include "system/failure.h"

#include "platform/failure_reason.h"

std::string platform_failure() {
    return failure_reason();
}

void forget_platform_failure() {
    forget_failure_reason();
}
