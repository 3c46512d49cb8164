#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct MessageBoxRecord {
    std::string title;
    std::string text;
};

// The engine's modal message box. Every box is recorded; the desktop window also shows it
// through the presenter it installs.
class MessageBox {
  public:
    static MessageBox& shared();
    void show(const std::string& text, const std::string& title);
    const std::vector<MessageBoxRecord>& shown() const { return shown_; }
    void setPresenter(std::function<void(const MessageBoxRecord&)> presenter) {
        presenter_ = std::move(presenter);
    }
    void reset();

  private:
    std::vector<MessageBoxRecord> shown_;
    std::function<void(const MessageBoxRecord&)> presenter_;
};

// Same argument order as the engines the app was first written for: text first, then title.
inline void messageBox(const std::string& text, const std::string& title) {
    MessageBox::shared().show(text, title);
}

}  // namespace engine
