// Reads one document file as a conversion job does (its kind from its bytes
// and name, at most 1,000,000 words) and prints one line: the file, what came
// of it, the seconds it took and the peak resident memory. The same source
// builds against an earlier tree of the service, for side-by-side figures.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "convert/convert.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_document FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::size_t kMaxWords = 1'000'000;
  const auto start = std::chrono::steady_clock::now();
  std::string outcome;
  try {
    const auto doc = sonvera::convert::extract_document(bytes, "", path);
    const std::size_t words = doc.word_count();
    outcome = words > kMaxWords ? "refused after reading: " + std::to_string(words) + " words"
                                : "read " + std::to_string(words) + " words";
  } catch (const sonvera::convert::ConvertError& e) {
    outcome = std::string("refused: ") + e.what();
  } catch (const std::exception& e) {
    outcome = std::string("failed: ") + e.what();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const std::string name = path.substr(path.find_last_of('/') + 1);
  std::printf("%-22s %8.2f s %7ld MB  %s\n", name.c_str(), seconds, usage.ru_maxrss / 1024,
              outcome.substr(0, 90).c_str());
  return 0;
}
