// The one place that picks the platform backend.
#include "shell/gtk_webkit.hpp"
#include "shell/shell.hpp"

namespace sonvera::shell {

Result<std::unique_ptr<Shell>> create_shell(ShellOptions options) {
  return create_gtk_webkit_shell(std::move(options));
}

}  // namespace sonvera::shell
