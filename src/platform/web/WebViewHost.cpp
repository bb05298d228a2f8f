/*
 * Holds the interfaces' virtual destructors, which allow deletion through a base pointer.
 */
#include "platform/web/WebViewHost.h"

namespace orvane::platform::web {

WebViewHost::~WebViewHost() = default;
WebViewFactory::~WebViewFactory() = default;

} // namespace orvane::platform::web
