// Drives the shell from a worker thread the way the updater does: two
// question boxes, a process launch, then quit. Answers come from the
// test script (question_test.sh) through the keyboard.
#include <cstdio>
#include <string>
#include <thread>

#include "config.hpp"
#include "shell/shell.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string marker = argv[1];
  sonvera::shell::ShellOptions options;
  options.window = &sonvera::host_config().window;
  options.profile_name = "com.sonvera.app.question-test";
  options.scheme = "sonvera";
  options.handler = [](std::string_view) { return std::nullopt; };
  options.document_start_script = ";";
  options.start_url = "about:blank";
  auto created = sonvera::shell::create_shell(std::move(options));
  if (auto* error = std::get_if<std::string>(&created)) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 1;
  }
  auto& shell = *std::get<0>(created);
  std::thread([&shell, marker] {
    const bool first = shell.ask_yes_no("First question", "Line one\n\nLine three");
    std::printf("first=%s\n", first ? "yes" : "no");
    const bool second = shell.ask_yes_no("Second question", "Answer no");
    std::printf("second=%s\n", second ? "yes" : "no");
    const bool third = shell.ask_yes_no("Third question", "Close this box");
    std::printf("third=%s\n", third ? "yes" : "no");
    std::printf("launch=%s\n", shell.launch({"touch", marker}) ? "ok" : "failed");
    std::printf("missing=%s\n", shell.launch({"/nonexistent/program"}) ? "ok" : "failed");
    std::fflush(stdout);
    shell.quit();
  }).detach();
  shell.run();
  return 0;
}
