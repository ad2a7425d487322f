/*
 * Reads one line from a pipe as it is, or prompts twice on a terminal with echo off and compares
 * the answers. Prompts go to standard error, which keeps standard output for results.
 */
#include "cli/password_input.hpp"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace sonvera::cli {

namespace {

std::optional<std::string> read_line() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  // Input with Windows line ends would otherwise add an invisible character: `abc\r` becomes
  // `abc`.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> read_hidden(const char* prompt) {
  std::fprintf(stderr, "%s", prompt);
  std::fflush(stderr);
  termios old{};
  bool restore = tcgetattr(STDIN_FILENO, &old) == 0;
  if (restore) {
    termios quiet = old;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  auto line = read_line();
  // Echo must come back even when reading failed, or the shell would stay silent afterwards.
  if (restore) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  std::fprintf(stderr, "\n");
  return line;
}

}  // namespace

std::optional<std::string> read_password() {
  if (!isatty(STDIN_FILENO)) return read_line();
  auto first = read_hidden("Password: ");
  if (!first) return std::nullopt;
  auto again = read_hidden("Password again: ");
  if (!again || *again != *first) {
    std::fprintf(stderr, "The passwords differ.\n");
    return std::nullopt;
  }
  return first;
}

}  // namespace sonvera::cli
