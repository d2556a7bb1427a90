// browser.h - a real browser for the end-to-end tests: Debian's headless
// Chromium, driven over its DevTools protocol through
// --remote-debugging-pipe (JSON messages ended by a NUL byte on the
// descriptors 3 and 4 of the child), so no library and no port is needed.
// Each Browser has a fresh profile directory of its own; every wait is
// bounded.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/waiting.h"

namespace paragon::test {

inline std::string browserBinary() {
    for (const char* p : {"/usr/bin/chromium-headless-shell", "/usr/lib/chromium/chromium-headless-shell",
                          "/usr/lib/chromium/headless_shell", "/usr/bin/chromium"})
        if (::access(p, X_OK) == 0) return p;
    return "";
}

// Where a test's picture of the page goes: into the build tree, so that a
// test run leaves the checkout as it was; into doc/, for the README, when
// PARAGON_DOC_PICTURES is set (PARAGON_DOC_PICTURES=1 ctest -R BrowserEndToEnd).
inline std::string picturePath(const std::string& sourceDir, const std::string& buildDir, const std::string& name) {
    if (const char* doc = std::getenv("PARAGON_DOC_PICTURES"); doc && *doc) return sourceDir + "/doc/" + name;
    const std::string dir = buildDir + "/pictures";
    ::mkdir(dir.c_str(), 0755);
    return dir + "/" + name;
}

class Browser {
public:
    using json = nlohmann::json;

    // extraArgs: more of Chromium's switches (a benchmark's host mapping).
    Browser(const std::string& profileDir, int width, int height, bool mobile,
            const std::vector<std::string>& extraArgs = {}) {
        // A browser that dies is an error to report, not a signal that
        // ends the test program.
        ::signal(SIGPIPE, SIG_IGN);
        const std::string binary = browserBinary();
        if (binary.empty()) throw std::runtime_error("no headless Chromium installed (chromium-headless-shell)");
        int toBrowser[2], fromBrowser[2];
        if (::pipe2(toBrowser, O_CLOEXEC) != 0 || ::pipe2(fromBrowser, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        std::vector<std::string> args = {
            binary, "--headless", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
            "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-extensions",
            "--disable-dev-shm-usage", "--hide-scrollbars",
            // The page's audio plays without a person's press.
            "--autoplay-policy=no-user-gesture-required", "--remote-debugging-pipe", "--user-data-dir=" + profileDir,
            "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        args.push_back("about:blank");
        // The sandbox needs an unprivileged user; only root goes without it.
        if (::geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
        pid_ = ::fork();
        if (pid_ == 0) {
            // Out of the way first: either pipe end may already be 3 or 4.
            const int readEnd = ::fcntl(toBrowser[0], F_DUPFD_CLOEXEC, 10);
            const int writeEnd = ::fcntl(fromBrowser[1], F_DUPFD_CLOEXEC, 10);
            ::dup2(readEnd, 3);
            ::dup2(writeEnd, 4);
            ::fcntl(3, F_SETFD, 0);
            ::fcntl(4, F_SETFD, 0);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(toBrowser[0]);
        ::close(fromBrowser[1]);
        out_ = toBrowser[1];
        in_ = fromBrowser[0];
        width_ = width;
        height_ = height;
        mobile_ = mobile;
    }
    ~Browser() {
        if (out_ >= 0) {
            try {
                sendRaw({{"id", nextId_++}, {"method", "Browser.close"}});
            } catch (...) {
            }
            ::close(out_);
        }
        if (in_ >= 0) ::close(in_);
        if (pid_ > 0) {
            const auto ended = [this] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; };
            if (waitUntil(ended, std::chrono::seconds(1), std::chrono::milliseconds(20))) return;
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // A new tab on the URL, its session used from then on.
    void open(const std::string& url) {
        const json target = call("Target.createTarget", {{"url", "about:blank"}}, false);
        const std::string targetId = target.at("targetId");
        session_ = call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}}, false).at("sessionId");
        call("Page.enable", json::object());
        call("Runtime.enable", json::object());
        call("Emulation.setDeviceMetricsOverride",
             {{"width", width_}, {"height", height_}, {"deviceScaleFactor", 1}, {"mobile", mobile_}});
        call("Page.navigate", {{"url", url}});
    }

    // The value of a script expression (promises awaited); throws on an
    // exception in the page.
    json evaluate(const std::string& expression) {
        const json r =
            call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
        if (r.contains("exceptionDetails"))
            throw std::runtime_error("page script failed: " + r["exceptionDetails"].dump().substr(0, 400));
        const json& result = r.at("result");
        return result.contains("value") ? result.at("value") : json();
    }
    // Polls the expression until it is true, within the time.
    bool waitFor(const std::string& expression, int timeoutMs = 10000) {
        const auto holds = [&] {
            try {
                const json v = evaluate("!!(" + expression + ")");
                return v.is_boolean() && v.get<bool>();
            } catch (const std::runtime_error&) {
                return false;  // the page is between documents
            }
        };
        return waitUntil(holds, std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(40));
    }
    // A click on the element, as a script does it.
    void click(const std::string& selector) {
        evaluate("document.querySelector(" + json(selector).dump() + ").click()");
    }
    void screenshot(const std::string& path) {
        const json r = call("Page.captureScreenshot", {{"format", "png"}, {"captureBeyondViewport", false}});
        const std::string data = decodeBase64(r.at("data"));
        std::ofstream(path, std::ios::binary) << data;
    }

private:
    json call(const std::string& method, const json& params, bool inSession = true, int timeoutMs = 15000) {
        const int id = nextId_++;
        json message = {{"id", id}, {"method", method}, {"params", params}};
        if (inSession && !session_.empty()) message["sessionId"] = session_;
        sendRaw(message);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::size_t end;
            while ((end = buffer_.find('\0')) != std::string::npos) {
                const json m = json::parse(buffer_.substr(0, end), nullptr, false);
                buffer_.erase(0, end + 1);
                if (m.is_object() && m.contains("id") && m["id"] == id) {
                    if (m.contains("error")) throw std::runtime_error(method + ": " + m["error"].dump());
                    return m.value("result", json::object());
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) throw std::runtime_error(method + ": no answer from the browser");
            pollfd p{in_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[65536];
            const ssize_t n = ::read(in_, chunk, sizeof chunk);
            if (n <= 0) throw std::runtime_error("the browser has gone");
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    void sendRaw(const json& message) {
        std::string text = message.dump();
        text += '\0';
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(out_, text.data() + done, text.size() - done);
            if (n <= 0) throw std::runtime_error("the browser has gone");
            done += static_cast<std::size_t>(n);
        }
    }
    static std::string decodeBase64(const std::string& in) {
        std::string out;
        unsigned value = 0;
        int bits = 0;
        for (char c : in) {
            int d;
            if (c >= 'A' && c <= 'Z')
                d = c - 'A';
            else if (c >= 'a' && c <= 'z')
                d = c - 'a' + 26;
            else if (c >= '0' && c <= '9')
                d = c - '0' + 52;
            else if (c == '+')
                d = 62;
            else if (c == '/')
                d = 63;
            else
                continue;
            value = (value << 6) | static_cast<unsigned>(d);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out += static_cast<char>((value >> bits) & 0xff);
            }
        }
        return out;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    int nextId_ = 1;
    int width_ = 0;
    int height_ = 0;
    bool mobile_ = false;
    std::string session_;
    std::string buffer_;
};

}  // namespace paragon::test
