// Where the demo host sends the engine's soft assertions: a developer's log, never the user's output.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "orvex/core/Assert.h"

// Installs itself as the soft-assertion handler while it lives (one at a time). The engine still
// raises every assertion; this host only decides where it goes.
class DeveloperAssertLog {
public:
  // Each assertion to the file `path`, made at the first one (so that a run without any leaves no
  // file); when that file cannot be made, to a new file in the system's temporary folder; when
  // neither can be made, nowhere, only counted. With `toStderr`, each goes to stderr as it comes.
  DeveloperAssertLog(std::string path, bool toStderr);
  ~DeveloperAssertLog();
  DeveloperAssertLog(const DeveloperAssertLog&) = delete;
  DeveloperAssertLog& operator=(const DeveloperAssertLog&) = delete;

  size_t Count() const { return m_count; }
  bool ToStderr() const { return m_toStderr; }
  // The file that holds them: the one asked for, one in the temporary folder, or empty (none
  // raised yet, or none could be made).
  const std::string& Path() const { return m_written; }
  // Why the file asked for could not be made, and when neither could the one in the temporary
  // folder, why not; empty when the file asked for was made or not yet tried.
  const std::string& Failure() const { return m_failure; }

private:
  static void Handle(const char* file, int line, const char* text, bool& siteIgnoreFlag);
  void Add(const char* file, int line, const char* text);
  std::FILE* Open();

  std::string m_path;  // the file asked for
  bool m_toStderr;
  std::FILE* m_file = nullptr;  // owned; open from the first assertion on
  std::string m_written;        // the file that m_file writes: m_path or one in the temporary folder
  bool m_tried = false;         // the files were tried; after a failure they are not tried again
  std::string m_failure;
  size_t m_count = 0;
  AssertHandler m_previous;  // put back when the log goes
};
