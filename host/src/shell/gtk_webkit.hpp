#pragma once

#include "shell/shell.hpp"

namespace sonvera::shell {

// GTK 3 window with a WebKitGTK 4.1 web view (Linux).
Result<std::unique_ptr<Shell>> create_gtk_webkit_shell(ShellOptions options);

}  // namespace sonvera::shell
