#pragma once

namespace bridges {

// Web pages inside the app and links the platform opens itself (browser, store).
class WebView {
  public:
    WebView() = delete;

    // The title is for the callers' sake; the host's web view shows the page's own.
    static void openWebView(const char* url, const char* title);
    static void openLinkView(const char* url);
};

}  // namespace bridges
