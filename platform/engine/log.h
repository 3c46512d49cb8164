#pragma once

#include <string>
#include <vector>

namespace engine {

// The app's debug log: every line is kept in memory (tests and `dump log` read it) and written
// to stderr unless echo is off.
class Log {
  public:
    static Log& shared();
    void write(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;
    void clear() { lines_.clear(); }
    void setEcho(bool echo) { echo_ = echo; }
    bool echo() const { return echo_; }

  private:
    std::vector<std::string> lines_;
    bool echo_ = true;
};

// printf-style debug line.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf into a std::string.
std::string stringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
