/*
 * Forwards an address to the host, with a separate host method for in-app pages and outside links.
 */
#include "bridges/web_view.h"

#include "bridges/host_call.h"

namespace bridges {

void WebView::openWebView(const char* url, const char* /*title*/) {
    callHost("webView", "(Ljava/lang/String;)V", {hostText(url)});
}

void WebView::openLinkView(const char* url) {
    callHost("linkView", "(Ljava/lang/String;)V", {hostText(url)});
}

}  // namespace bridges
