#pragma once
// A window program on a real terminal: a tmux session of 80x25 on a private
// server (so a test never meets a tmux the user runs), driven with
// send-keys and read with capture-pane (tmux passes typed umlauts as UTF-8
// only in a UTF-8 locale, so it runs in one). A test starts with
// TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux").
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/peer_required.h"

namespace tmux_session {

inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

class TTmuxSession {
 public:
  explicit TTmuxSession(const std::string& prefix) {
    std::random_device rd;
    name_ = prefix + "_" + std::to_string(rd());
  }
  ~TTmuxSession() { Output(Tmux() + "kill-session -t " + name_ + " 2>/dev/null"); }
  TTmuxSession(const TTmuxSession&) = delete;
  TTmuxSession& operator=(const TTmuxSession&) = delete;

  // Runs the shell command line in the session's window.
  bool Start(const std::string& command) {
    return std::system((Tmux() + "new-session -d -s " + name_ + " -x 80 -y 25 '" + command + "'").c_str()) == 0;
  }
  // tmux key names, blank-separated ("F10 Enter M-x").
  void Keys(const std::string& keys) { Output(Tmux() + "send-keys -t " + name_ + " " + keys); }
  // Bytes sent as they are, in hex ("1b 5b 31 7e"): what a terminal sends
  // whatever key names tmux knows.
  void Bytes(const std::string& hex) { Output(Tmux() + "send-keys -H -t " + name_ + " " + hex); }
  // Text typed literally.
  void Type(const std::string& text) { Output(Tmux() + "send-keys -l -t " + name_ + " '" + text + "'"); }
  std::string Screen() { return Output(Tmux() + "capture-pane -p -t " + name_); }
  // The pane with the escape sequences of its colours and attributes.
  std::string ScreenWithAttributes() { return Output(Tmux() + "capture-pane -p -e -t " + name_); }
  // Polls the pane until the text shows; the wait only ends early, so it
  // is long enough for a loaded machine.
  bool WaitFor(const std::string& text) { return !WaitForAny({text}).empty(); }
  // Polls the pane until one of the texts shows; the first of them found,
  // or "" when none showed.
  std::string WaitForAny(const std::vector<std::string>& texts) {
    for (const auto deadline = Deadline(); std::chrono::steady_clock::now() < deadline;) {
      const std::string screen = Screen();
      for (const std::string& text : texts)
        if (screen.find(text) != std::string::npos) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }
  // Polls the pane until the text is gone (a dialog closed).
  bool WaitForGone(const std::string& text) {
    for (const auto deadline = Deadline(); std::chrono::steady_clock::now() < deadline;) {
      if (Screen().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool Running() { return Output(Tmux() + "has-session -t " + name_ + " 2>&1").empty(); }
  // Waits for the program to end; false if it did not.
  bool WaitForEnd() {
    for (const auto deadline = Deadline(); std::chrono::steady_clock::now() < deadline && Running();)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !Running();
  }

 private:
  static std::chrono::steady_clock::time_point Deadline() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(60);
  }
  std::string Tmux() const { return "LC_ALL=C.UTF-8 tmux -L " + name_ + " "; }
  std::string name_;
};

}  // namespace tmux_session
