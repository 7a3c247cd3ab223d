/*
 * Linux probes of the machine running the benchmark, all read through /proc or the file system.
 * ProcStatFields parses a process's stat line; the account and measurement code use it to find the
 * server's parent and CPU ticks. TimeCommitFlushes times repeated write-plus-fdatasync cycles on
 * one scratch file and removes the file afterwards. SessionLog tails a PostgreSQL log
 * incrementally, keeping its byte offset, running count and any incomplete last line between
 * calls. Count therefore sees each log line once, however often it is called.
 */
#include "bench/machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pqbench {

std::vector<std::string> ProcStatFields(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  std::vector<std::string> fields;
  // A process that does not exist on this machine gives an empty result.
  if (!std::getline(stat, line)) return fields;
  // The last ')' is taken because the command name may itself contain ')'. The +2 skips the
  // bracket and the blank after it.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return fields;
  std::istringstream in(line.substr(close + 2));
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

std::vector<double> TimeCommitFlushes(const std::string& dir, int times) {
  const std::string path = dir + "/commit-flush.probe";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  const std::string block(8192, 'x');
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    const auto t = std::chrono::steady_clock::now();
    // Each pass rewrites the same 8 KB at offset 0, so the file never grows and every fdatasync
    // flushes one block.
    const bool ok = ::pwrite(fd, block.data(), block.size(), 0) ==
                        static_cast<ssize_t>(block.size()) &&
                    ::fdatasync(fd) == 0;
    // Stops at the first failure, so the result may hold fewer than `times` values.
    if (!ok) break;
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
  }
  ::close(fd);
  ::unlink(path.c_str());
  return ms;
}

SessionLog::SessionLog(std::string path, std::string database)
    : path_(std::move(path)), needle_("connection authorized: user=postgres database=" + database) {}

long SessionLog::Count() {
  std::ifstream in(path_, std::ios::binary);
  // An unreadable log leaves the count unchanged.
  if (!in) return count_;
  // Reads only the bytes appended since the previous call.
  in.seekg(offset_);
  std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  offset_ += static_cast<long long>(chunk.size());
  partial_ += chunk;
  size_t start = 0;
  for (size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string_view line(partial_.data() + start, end - start);
    // "database=NAME" ends the name at a blank or the line's end.
    const size_t at = line.find(needle_);
    if (at == std::string_view::npos) continue;
    const size_t after = at + needle_.size();
    // The boundary check means database "db1" does not count lines for "db10".
    if (after == line.size() || line[after] == ' ') ++count_;
  }
  // Keeps the unfinished last line to be completed by the next read.
  partial_.erase(0, start);
  return count_;
}

}  // namespace pqbench
