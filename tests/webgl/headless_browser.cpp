/*
 * Launches Chromium with a pipe pair and talks to it in NUL-ended JSON messages, one command at a
 * time. The constructor starts the process, creates a page target and attaches a session, and the
 * public calls then send their commands to that session. While callOn waits for an answer, the
 * events that arrive go through noteEvent, which sets loaded_ and collects errors_. Bytes read
 * past one message stay in buffer_ for the next read. The JSON helpers search and escape text and
 * do not parse it.
 */
#include "headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";

// Taken from the steady clock, so a change of the system time cannot stretch or cut a deadline.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The caller passes four hex digits at most, so three bytes are enough. U+00E9 gives C3 A9: 0xE9
// >> 6 is 3, and 0xE9 & 0x3F is 0x29. U+20AC gives E2 82 AC.
void appendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

namespace json {

// Plain text search at any nesting depth, for a key written without spaces around the colon. A key
// whose value is a number, boolean or object does not match the mark and gives "".
std::string stringField(const std::string& text, const std::string& key) {
  const std::string mark = "\"" + key + "\":\"";
  size_t at = text.find(mark);
  if (at == std::string::npos) return "";
  std::string out;
  for (size_t i = at + mark.size(); i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') return out;
    // A backslash that is the very last character has nothing to escape and is kept as it is.
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    char e = text[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u':
        // Here i stands on the 'u'. It moves on by the four digits, and the loop's own ++i then
        // steps past the last one.
        if (i + 4 < text.size()) {
          appendUtf8(out, static_cast<unsigned>(std::strtoul(text.substr(i + 1, 4).c_str(), nullptr, 16)));
          i += 4;
        }
        break;
      default: out += e; break;
    }
  }
  return out;
}

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace json

// Collects six bits per character and gives out a byte once eight are there. For "TWFu", T (19)
// and W (22) make 1238 in 12 bits; 1238 >> 4 is 77, 'M', and four bits wait for the next
// character. Padding and other foreign characters are skipped, and fewer than eight bits left at
// the end are dropped.
std::vector<unsigned char> decodeBase64(const std::string& text) {
  std::vector<unsigned char> out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else continue;
    value = (value << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>((value >> bits) & 0xFF));
    }
  }
  return out;
}

bool HeadlessBrowser::available() { return ::access(kChromium, X_OK) == 0; }

// Every early return leaves session_ empty, which is what makes ok() false, and puts the reason in
// error_.
HeadlessBrowser::HeadlessBrowser(int width, int height) {
  if (!available()) {
    error_ = "chromium is not installed";
    return;
  }
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char profile[] = "/tmp/topo_chromium_XXXXXX";
  if (!::mkdtemp(profile)) {
    error_ = "no profile folder";
    return;
  }
  profile_ = profile;
  int commands[2], answers[2];
  // With close-on-exec the browser does not inherit the parent's pipe ends. If it held the write
  // end of its own command pipe, closing ours would never reach it as an end of input.
  if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
    error_ = "no pipes";
    return;
  }
  const std::string size = "--window-size=" + std::to_string(width) + "," + std::to_string(height);
  const std::string dataDir = "--user-data-dir=" + profile_;
  pid_ = ::fork();
  if (pid_ == 0) {
    // The browser reads its commands on descriptor 3 and writes on 4.
    // Moved out of the way first: a pipe end may already sit on 3 or 4, and dup2 onto itself
    // would keep its close-on-exec flag.
    const int in = ::fcntl(commands[0], F_DUPFD, 10);
    const int out = ::fcntl(answers[1], F_DUPFD, 10);
    ::dup2(in, 3);
    ::dup2(out, 4);
    int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 0);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::setpgid(0, 0);
    const char* argv[] = {kChromium, "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                          "--enable-unsafe-swiftshader", "--remote-debugging-pipe", dataDir.c_str(), size.c_str(),
                          "--no-first-run", "--no-default-browser-check", "--hide-scrollbars", "--mute-audio",
                          // WebGL takes pictures only from the page's own origin; a page opened from
                          // the disk gets that only with this switch (a web server needs none).
                          "--allow-file-access-from-files", "about:blank", nullptr};
    ::execv(kChromium, const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(commands[0]);
  ::close(answers[1]);
  toBrowser_ = commands[1];
  fromBrowser_ = answers[0];
  // The pipe ends are stored before this test so that the destructor closes them even when the
  // fork failed.
  if (pid_ < 0) {
    error_ = "fork failed";
    return;
  }
  // An empty session addresses the browser itself. This first answer also has to wait for the
  // browser to start, hence the longer time-out.
  const std::string created = callOn("", "Target.createTarget", "{\"url\":\"about:blank\"}", 60000);
  const std::string target = json::stringField(created, "targetId");
  if (target.empty()) {
    error_ = "no page target: " + created;
    return;
  }
  // With "flatten" the session's messages travel on the same pipe, marked by a top-level
  // sessionId, which is the form callOn writes.
  const std::string attached =
      callOn("", "Target.attachToTarget", "{\"targetId\":\"" + target + "\",\"flatten\":true}", 30000);
  session_ = json::stringField(attached, "sessionId");
  if (session_.empty()) {
    error_ = "no session: " + attached;
    return;
  }
  // These three switch on the events noteEvent looks for; without Page.enable, open() would never
  // see the load event.
  call("Page.enable");
  call("Runtime.enable");
  call("Log.enable");
  // A scale factor of 1 makes one CSS pixel one picture pixel, so a position in a screenshot is
  // also the position to click.
  call("Emulation.setDeviceMetricsOverride", "{\"width\":" + std::to_string(width) + ",\"height\":" +
                                                 std::to_string(height) + ",\"deviceScaleFactor\":1,\"mobile\":false}");
}

// The order matters: ask the browser to close, close its command pipe, wait for it to end, and
// only then delete the profile folder it was using.
HeadlessBrowser::~HeadlessBrowser() {
  if (toBrowser_ >= 0) {
    if (pid_ > 0) callOn("", "Browser.close", "{}", 5000);
    ::close(toBrowser_);
  }
  if (pid_ > 0) {
    const long long end = nowMs() + 10000;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      // The child made itself a group leader, so the negative pid reaches its helper processes
      // too. The blocking waitpid then collects the killed child.
      if (nowMs() > end) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  if (fromBrowser_ >= 0) ::close(fromBrowser_);
  if (!profile_.empty()) {
    // With an error code remove_all reports a failure there and does not throw out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(profile_, ec);
  }
}

bool HeadlessBrowser::send(const std::string& text) {
  std::string message = text;
  message.push_back('\0');
  size_t done = 0;
  // A pipe may take only part of a long message, so the rest is written until the closing NUL is
  // out.
  while (done < message.size()) {
    ssize_t n = ::write(toBrowser_, message.data() + done, message.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Hands out one message per call. A chunk may hold half a message or several: from "A\0B" the call
// returns A and leaves B in buffer_. A message already complete there is returned even when no
// time is left.
bool HeadlessBrowser::readMessage(std::string& message, int timeoutMs) {
  const long long end = nowMs() + timeoutMs;
  for (;;) {
    size_t nul = buffer_.find('\0');
    if (nul != std::string::npos) {
      message = buffer_.substr(0, nul);
      buffer_.erase(0, nul + 1);
      return true;
    }
    const long long left = end - nowMs();
    if (left <= 0) return false;
    pollfd p{fromBrowser_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char chunk[65536];
    ssize_t n = ::read(fromBrowser_, chunk, sizeof chunk);
    // Zero means that the browser closed its end, so waiting longer would bring nothing.
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

void HeadlessBrowser::noteEvent(const std::string& m) {
  if (m.find("\"method\":\"Page.loadEventFired\"") != std::string::npos) loaded_ = true;
  if (m.find("\"method\":\"Runtime.exceptionThrown\"") != std::string::npos)
    errors_.push_back("exception: " + json::stringField(m, "description") + " " + json::stringField(m, "text"));
  if (m.find("\"method\":\"Runtime.consoleAPICalled\"") != std::string::npos &&
      m.find("\"type\":\"error\"") != std::string::npos)
    errors_.push_back("console: " + json::stringField(m, "value"));
  if (m.find("\"method\":\"Log.entryAdded\"") != std::string::npos && m.find("\"level\":\"error\"") != std::string::npos)
    errors_.push_back("log: " + json::stringField(m, "text") + " " + json::stringField(m, "url"));
  // Uses send() and not callOn(), because this may run inside callOn's own loop, where a nested
  // wait could swallow the answer the outer call needs. The reply to it comes back later as a
  // message that matches nothing here.
  if (m.find("\"method\":\"Page.javascriptDialogOpening\"") != std::string::npos) {
    errors_.push_back("dialog: " + json::stringField(m, "message"));
    // Answered, or the page would stand still behind it.
    send("{\"id\":" + std::to_string(nextId_++) + ",\"sessionId\":\"" + session_ +
         "\",\"method\":\"Page.handleJavaScriptDialog\",\"params\":{\"accept\":true}}");
  }
}

std::string HeadlessBrowser::callOn(const std::string& session, const std::string& method, const std::string& params,
                                    int timeoutMs) {
  const int id = nextId_++;
  std::string message = "{\"id\":" + std::to_string(id) + ",";
  if (!session.empty()) message += "\"sessionId\":\"" + session + "\",";
  message += "\"method\":\"" + method + "\",\"params\":" + params + "}";
  if (!send(message)) return "";
  // The closing comma keeps id 1 from matching the answer to id 12. An answer that comes after its
  // command timed out has another id and is passed over.
  const std::string mark = "{\"id\":" + std::to_string(id) + ",";
  const long long end = nowMs() + timeoutMs;
  std::string answer;
  // At least 1 ms is given, so that readMessage never gets a zero or negative time; the check
  // below ends the loop once the deadline has passed.
  while (readMessage(answer, static_cast<int>(std::max(1LL, end - nowMs())))) {
    if (answer.compare(0, mark.size(), mark) == 0) return answer;
    noteEvent(answer);
    if (nowMs() > end) break;
  }
  return "";
}

std::string HeadlessBrowser::call(const std::string& method, const std::string& params, int timeoutMs) {
  return callOn(session_, method, params, timeoutMs);
}

bool HeadlessBrowser::open(const std::string& url, int timeoutMs) {
  // Cleared before the command goes out, because the load event may arrive while call() still
  // waits for the answer. The time-out applies to the answer and then afresh to the load event.
  loaded_ = false;
  if (call("Page.navigate", "{\"url\":" + json::quote(url) + "}", timeoutMs).empty()) return false;
  const long long end = nowMs() + timeoutMs;
  std::string m;
  while (!loaded_ && readMessage(m, static_cast<int>(std::max(1LL, end - nowMs())))) noteEvent(m);
  return loaded_;
}

std::string HeadlessBrowser::eval(const std::string& expression, int timeoutMs) {
  const std::string answer =
      call("Runtime.evaluate",
           "{\"expression\":" + json::quote(expression) + ",\"returnByValue\":true,\"awaitPromise\":true}", timeoutMs);
  if (answer.find("\"exceptionDetails\"") != std::string::npos) {
    errors_.push_back("eval: " + json::stringField(answer, "description"));
    return "";
  }
  // Only a quoted value is found, so a number or boolean gives ""; callers wrap those in String().
  return json::stringField(answer, "value");
}

bool HeadlessBrowser::waitFor(const std::string& condition, int timeoutMs) {
  const long long end = nowMs() + timeoutMs;
  while (nowMs() < end) {
    // Boolean and String turn any truthy value into "true". A condition that throws counts as not
    // yet true, but eval adds an entry to errors_ on each try, so names that may be undefined need
    // a typeof guard.
    if (eval("String(Boolean(" + condition + "))") == "true") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Each call waits for its answer, so the page gets move, press and release in that order.
void HeadlessBrowser::click(int x, int y, const char* button) {
  const std::string at = "\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"button\":\"" + button +
                         "\",\"clickCount\":1";
  call("Input.dispatchMouseEvent", "{\"type\":\"mouseMoved\",\"x\":" + std::to_string(x) + ",\"y\":" +
                                       std::to_string(y) + "}");
  call("Input.dispatchMouseEvent", "{\"type\":\"mousePressed\"," + at + "}");
  call("Input.dispatchMouseEvent", "{\"type\":\"mouseReleased\"," + at + "}");
}

void HeadlessBrowser::wheel(int x, int y, int deltaY) {
  call("Input.dispatchMouseEvent", "{\"type\":\"mouseWheel\",\"x\":" + std::to_string(x) + ",\"y\":" +
                                       std::to_string(y) + ",\"deltaX\":0,\"deltaY\":" + std::to_string(deltaY) + "}");
}

void HeadlessBrowser::drag(int x0, int y0, int x1, int y1, const char* button, int steps) {
  auto at = [&](int x, int y) {
    return "\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"button\":\"" + button + "\"";
  };
  call("Input.dispatchMouseEvent", "{\"type\":\"mouseMoved\"," + at(x0, y0) + "}");
  call("Input.dispatchMouseEvent", "{\"type\":\"mousePressed\",\"clickCount\":1," + at(x0, y0) + "}");
  for (int s = 1; s <= steps; ++s) {
    // Multiplying before dividing keeps the points even and makes the last one exactly x1, y1:
    // from 300 to 340 in 4 steps x is 310, 320, 330, 340.
    const int x = x0 + (x1 - x0) * s / steps, y = y0 + (y1 - y0) * s / steps;
    // "buttons" is the mask of the buttons held during the move, 2 for right and 1 for left.
    call("Input.dispatchMouseEvent", "{\"type\":\"mouseMoved\",\"buttons\":" +
                                         std::string(std::strcmp(button, "right") == 0 ? "2" : "1") + "," + at(x, y) +
                                         "}");
  }
  call("Input.dispatchMouseEvent", "{\"type\":\"mouseReleased\",\"clickCount\":1," + at(x1, y1) + "}");
}

std::vector<unsigned char> HeadlessBrowser::screenshot() {
  const std::string answer = call("Page.captureScreenshot", "{\"format\":\"png\"}", 60000);
  // The picture comes as base64 in "data"; a time-out gives "" and so an empty vector.
  return decodeBase64(json::stringField(answer, "data"));
}
