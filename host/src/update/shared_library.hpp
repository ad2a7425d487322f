#pragma once

#include <dlfcn.h>

namespace sonvera::update {

// A library only the updater needs, opened when the updater first uses it.
// Linked into the program, libcurl and libzip (and the TLS, crypto, LDAP,
// SSH and compression libraries they pull in) made every start of the window
// about 10 ms slower, for work that runs later on its own thread and only
// when an update endpoint is configured.
class SharedLibrary {
 public:
  explicit SharedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  // Kept open for the life of the process: its functions may be in use.
  ~SharedLibrary() = default;

  // Sets `fn` to the library's function `name`; false when there is none.
  template <typename Fn>
  bool bind(const char* name, Fn& fn) const {
    fn = handle_ ? reinterpret_cast<Fn>(dlsym(handle_, name)) : nullptr;
    return fn != nullptr;
  }

 private:
  void* handle_;
};

// The functions a caller needs from library `soname`, bound once by
// `bind_all(library, api)`; nothing when the library or one of them is missing.
template <typename Api, typename BindAll>
const Api* load_once(const char* soname, BindAll bind_all) {
  static const SharedLibrary library(soname);
  static Api api;
  static const bool ok = bind_all(library, api);
  return ok ? &api : nullptr;
}

}  // namespace sonvera::update
