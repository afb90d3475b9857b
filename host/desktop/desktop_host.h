// The desktop's stand-in for the host activity: there are no advertisements on a desktop, so the
// game's three host methods are answered and do nothing; the store page opens in the system's
// browser, and only when it is a web address.
#pragma once

#include <string>

#include "engine/core/host.h"

// True for an http:// or https:// address with a host part and nothing a browser should not see
// (spaces, control characters).
bool isWebAddress(const std::string& url);

class DesktopHost final : public engine::HostBridge {
  public:
    // With `openInBrowser` false an address is checked and accepted but not opened (the headless
    // runner never starts a browser).
    explicit DesktopHost(bool openInBrowser = true) : openInBrowser_(openInBrowser) {}

    bool callStaticVoidMethod(const std::string& classPath, const std::string& method,
                              const std::string& signature) override;
    bool openURL(const std::string& url) override;

  private:
    bool openInBrowser_;
};
