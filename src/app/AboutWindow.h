#pragma once

// "About ORVANE": a small window with the logo, the name, the version and the build.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace orvane::platform::display {
class DisplayHost;
class Window;
} // namespace orvane::platform::display

namespace orvane {

class AboutWindow {
public:
    AboutWindow(platform::display::DisplayHost& display, std::filesystem::path logoFile, std::string version, std::int64_t build);
    ~AboutWindow();
    AboutWindow(const AboutWindow&) = delete;
    AboutWindow& operator=(const AboutWindow&) = delete;

    void show();
    platform::display::Window* window() const { return window_.get(); }

private:
    platform::display::DisplayHost& display_;
    std::filesystem::path logoFile_;
    std::string version_;
    std::int64_t build_;
    std::shared_ptr<platform::display::Window> window_;
};

} // namespace orvane
