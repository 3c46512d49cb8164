#pragma once

#include <string>

namespace bridges {

// One post at a time: a tweet button sends again only once the host has answered the post it
// sent, so a double tap opens one composer and is paid once. A sign-in report counts as the
// answer, because the composer that asked gave way to the sign-in.
class PostGate {
  public:
    // True, and a post is now waiting, when none was; false with one log line naming `who`
    // otherwise.
    bool open(const std::string& who);
    void answered() { waiting_ = false; }
    bool waiting() const { return waiting_; }

  private:
    bool waiting_ = false;
};

}  // namespace bridges
