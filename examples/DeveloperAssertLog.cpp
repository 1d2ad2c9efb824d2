#include "DeveloperAssertLog.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

DeveloperAssertLog* s_installed = nullptr;

// A new file of this run's own in the temporary folder; null, with the reason, when none can be made.
std::FILE* OpenInTemporaryFolder(std::string& path, std::string& why) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) {
    why = ec.message();
    return nullptr;
  }
  // mkstemps's name template: it fills in the six X, and leaves them unspecified when it fails.
  const std::string pattern = (folder / "rep_demo_asserts_XXXXXX.log").string();
  std::string name = pattern;
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) {
    why = pattern + ": " + std::strerror(errno);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) {
    why = name + ": " + std::strerror(errno);
    ::close(fd);
    std::remove(name.c_str());
    return nullptr;
  }
  path = name;
  return file;
}

}  // namespace

DeveloperAssertLog::DeveloperAssertLog(std::string path, bool toStderr)
    : m_path(std::move(path)), m_toStderr(toStderr), m_previous(SetAssertHandler(&Handle)) {
  s_installed = this;
}

DeveloperAssertLog::~DeveloperAssertLog() {
  SetAssertHandler(m_previous);
  s_installed = nullptr;
  if (m_file) std::fclose(m_file);
}

void DeveloperAssertLog::Handle(const char* file, int line, const char* text, bool&) {
  // The caller may still read errno to tell the user why something failed.
  const int error = errno;
  if (s_installed) s_installed->Add(file, line, text);
  errno = error;
}

void DeveloperAssertLog::Add(const char* file, int line, const char* text) {
  ++m_count;
  if (m_toStderr) {
    // What stdout holds goes first, so that the two streams keep their lines whole and in order.
    std::fflush(stdout);
    std::fprintf(stderr, "soft assertion: %s:%d: %s\n", file, line, text);
    return;
  }
  if (std::FILE* log = Open()) {
    std::fprintf(log, "soft assertion: %s:%d: %s\n", file, line, text);
    std::fflush(log);  // a developer reads it while the host still runs, or after it crashed
  }
}

std::FILE* DeveloperAssertLog::Open() {
  if (m_file || m_tried) return m_file;
  m_tried = true;
  m_file = std::fopen(m_path.c_str(), "w");
  if (m_file) {
    m_written = m_path;
    return m_file;
  }
  m_failure = std::strerror(errno);
  std::string why;
  m_file = OpenInTemporaryFolder(m_written, why);
  if (!m_file) m_failure += "; nor a file in the temporary folder: " + why;
  return m_file;
}
