// One game at a time per user (on each of the user's displays): the first start holds a lock and
// writes its process id beside it; a later start finds the lock held and asks that game to come to
// the front instead of opening a second window (and a second sound over the first).
#pragma once

#include <string>

class OneGame {
  public:
    // Takes the lock under $XDG_RUNTIME_DIR (else /tmp, in a file of this user's own). Where no
    // lock can be made at all the game runs as it would without one.
    OneGame();
    ~OneGame();
    OneGame(const OneGame&) = delete;
    OneGame& operator=(const OneGame&) = delete;

    // False when another game of this user's holds the lock.
    bool first() const { return first_; }
    // Asks the running game to come to the front; its process id, or 0 when it could not be
    // asked.
    long bringRunningToFront() const;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool first_ = true;
};
