/*
 * Turns the dynamic type of an exception into its bare name, by demangling the typeid name and
 * cutting it after the last "::".
 */
#include "vault/error_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace quilby {

std::string error_name(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence std::free; on failure the mangled name is
  // used.
  const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                              &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Namespaces add nothing for the reader: std::system_error reads as system_error.
  if (const auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

}  // namespace quilby
