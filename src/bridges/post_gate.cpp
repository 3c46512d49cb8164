/*
 * Lets one post through, then refuses others until answered() clears the flag.
 */
#include "bridges/post_gate.h"

#include "engine/log.h"

namespace bridges {

bool PostGate::open(const std::string& who) {
    if (waiting_) {
        engine::log("%s: a post is waiting for the host's answer", who.c_str());
        return false;
    }
    waiting_ = true;
    return true;
}

}  // namespace bridges
