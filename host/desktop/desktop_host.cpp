/*
 * Answers the game's host calls on a desktop and sends web addresses to the browser. The address
 * is checked before openInBrowser_, so a run that opens nothing still refuses a bad one.
 */
#include "host/desktop/desktop_host.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <iterator>

#include "game/HostCalls.h"

bool isWebAddress(const std::string& url) {
    std::string lower(url.size(), '\0');
    std::transform(url.begin(), url.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t rest = 0;
    if (lower.rfind("https://", 0) == 0) {
        rest = 8;
    } else if (lower.rfind("http://", 0) == 0) {
        rest = 7;
    } else {
        return false;
    }
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#')
        return false;
    // Unsigned, because bytes from 0x80 up could otherwise be negative and count as control
    // characters.
    return std::none_of(url.begin(), url.end(),
                        [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

bool DesktopHost::callStaticVoidMethod(const std::string& classPath, const std::string& method,
                                       const std::string& signature) {
    // Answered so the game's advertisement calls find their host; a desktop shows none.
    return classPath == kHostActivityClass && signature == kHostMethodSignature &&
           std::find(std::begin(kHostMethods), std::end(kHostMethods), method) !=
               std::end(kHostMethods);
}

bool DesktopHost::openURL(const std::string& url) {
    if (!isWebAddress(url)) return false;
    if (!openInBrowser_) return true;
    // SDL hands the address to the desktop's opener directly, never through a shell.
    return SDL_OpenURL(url.c_str()) == 0;
}
