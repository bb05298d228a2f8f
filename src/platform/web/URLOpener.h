#pragma once

#include <string>
#include <vector>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::web {

// Opens a web address in the user's browser.
class URLOpening {
public:
    virtual ~URLOpening();
    virtual void open(const std::string& url) = 0;
};

// Through xdg-open, started with an argument list (never a shell) in a session of its own and
// not waited for on the main thread. Only http and https addresses are handed over: any other
// scheme could start whatever program the desktop registered for it.
class SystemURLOpener final : public URLOpening {
public:
    // A null loop is the main run loop.
    explicit SystemURLOpener(RunLoop* loop = nullptr) : loop_(loop) {}
    void open(const std::string& url) override;

private:
    RunLoop* loop_;
};

class RecordingURLOpener final : public URLOpening {
public:
    std::vector<std::string> opened;
    void open(const std::string& url) override { opened.push_back(url); }
};

} // namespace orvane::platform::web
