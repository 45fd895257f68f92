#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Debian's Chromium, headless with software WebGL (SwiftShader), driven through the DevTools
// protocol over the browser's own pipe (--remote-debugging-pipe: commands on its descriptor 3,
// answers and events on 4, each message a JSON text ended by a NUL). No network port is opened.
class HeadlessBrowser {
 public:
  // Starts the browser with a page of width x height CSS pixels; ok() tells whether it came up.
  HeadlessBrowser(int width, int height);
  ~HeadlessBrowser();
  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

  bool ok() const { return !session_.empty(); }
  const std::string& startError() const { return error_; }

  // A command to the page's session; returns the whole answer ("" on time-out).
  std::string call(const std::string& method, const std::string& params = "{}", int timeoutMs = 30000);
  // Opens a URL and waits for its load event.
  bool open(const std::string& url, int timeoutMs = 30000);
  // Evaluates an expression whose value is a string (promises are awaited); "" when it throws.
  std::string eval(const std::string& expression, int timeoutMs = 30000);
  // Polls `condition` (an expression giving true or false) until it is true.
  bool waitFor(const std::string& condition, int timeoutMs = 30000);

  // Real input events, as a user's mouse gives them.
  void click(int x, int y, const char* button = "left");
  void wheel(int x, int y, int deltaY);
  void drag(int x0, int y0, int x1, int y1, const char* button, int steps = 4);

  // A picture of the page as PNG bytes.
  std::vector<unsigned char> screenshot();

  // Every script error, failed load and console error the page reported so far.
  const std::vector<std::string>& errors() const { return errors_; }

  // Whether Debian's chromium is installed.
  static bool available();

 private:
  bool send(const std::string& json);
  bool readMessage(std::string& message, int timeoutMs);
  void noteEvent(const std::string& message);
  std::string callOn(const std::string& session, const std::string& method, const std::string& params,
                     int timeoutMs);

  pid_t pid_ = -1;
  int toBrowser_ = -1, fromBrowser_ = -1;
  std::string buffer_, session_, error_, profile_;
  int nextId_ = 1;
  bool loaded_ = false;
  std::vector<std::string> errors_;
};

namespace json {
// The string value of "key" in a JSON text (the first one found), unescaped; "" when missing.
std::string stringField(const std::string& text, const std::string& key);
// Text for a JSON string literal, quotes included.
std::string quote(const std::string& text);
}  // namespace json

std::vector<unsigned char> decodeBase64(const std::string& text);
