// The record database engine against SQLite on the same keys and values:
// building and persisting a database, then point reads, SQLite's reads
// each a statement of its own and all in one transaction. Every measurement
// runs in a process of its own, started afresh from this program's file,
// which makes its keys one at a time as it goes, so its peak memory is its
// database's and its libraries', and none of this process's pages nor a list
// of keys; the sizes and sides follow each other round by round, so a change
// in the machine's load meets all of them.
//
//   bench_recorddb [--n 10000,100000,1000000] [--runs 7] [--dir FOLDER] [--lists]

#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/recorddb/workload.h"
#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/key_lists.h"

// Lets posix_spawn hand the child the same environment as this process.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Seconds since `start` on the steady clock, as a fraction.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Figures of one measurement, carried from the child to the parent as nine numbers on one line. A
// build fills insert, close, reopen, firstRead and fileSize. A read run fills only reopen and
// reads, so its other times stay 0.
struct Measures {
  double insert = 0;  // seconds for all inserts
  double close = 0;   // save and close
  double reopen = 0;
  double firstRead = 0;
  double reads = 0;  // seconds for all reads
  // -1 when the file could not be stat'ed; 0 for read runs.
  std::int64_t fileSize = 0;
  long peakKb = 0;
  long baseKb = 0;  // resident when the measurement began: the process and its libraries
  bool ok = true;
  // The whole cost of building and persisting: inserts, save and close, reopen and the first read.
  double Persist() const { return insert + close + reopen + firstRead; }
};

// kB from a line of /proc/self/status ("VmHWM:").
long StatusKb(const char *key) {
  // Scans the status lines for one that starts with `key`. atol then skips the spaces after it and
  // stops at " kB". The result is -1 if no line matches or the file cannot be opened.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

// The most resident memory from here on: the kernel forgets the peak so far
// (the workload's own temporary tables), keeping what is resident now.
void ResetPeak() {
  // Writing "5" to clear_refs makes the kernel reset VmHWM to the current resident size. VmHWM
  // read afterwards then covers only what follows.
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Runs one measurement in a fresh process of this program and reads back its
// line of figures.
Measures InProcess(const std::vector<std::string> &args) {
  // The child's standard output goes to the pipe's write end, and the child closes its copy of the
  // read end.
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  // posix_spawn takes non-const strings; the std::strings in `args` outlive the call, so their
  // buffers stay valid.
  std::vector<char *> argv{const_cast<char *>("/proc/self/exe"), const_cast<char *>("--measure")};
  for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  // The write end was closed here before reading. Without that, read would never see end-of-file,
  // because this process would still hold a writer.
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  Measures m;
  int ok = 0;
  long long fileSize = 0;
  // The field order must match the printf in Measure. A short or missing line, a signal or a
  // non-zero exit all give ok = 0. That covers Measure returning 2 without printing anything.
  if (std::sscanf(out.c_str(), "%lf %lf %lf %lf %lf %lld %ld %ld %d", &m.insert, &m.close, &m.reopen, &m.firstRead,
                  &m.reads, &fileSize, &m.peakKb, &m.baseKb, &ok) != 9 ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ok = 0;
  m.fileSize = fileSize;
  m.ok = ok != 0;
  return m;
}

std::int64_t FileSize(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// ---- the engine

bool EngineRead(rdb::TRDB &db, rdb::TMemoryStream &stream, std::int64_t i) {
  // A hit counts only if the value read back is the 100 bytes ValueOf makes for every key.
  if (!db.FindKey(bench::KeyOf(i))) return false;
  db.ReadItem(stream);
  return stream.Size() == 100;
}

// Inserts keys in the permutation's order. Clearing the file name is timed as the save and close,
// and setting the path again is timed as the reopen. The first read looks up order.At(0), the
// first key inserted.
Measures EngineBuild(const std::string &path, const bench::Permutation &order, std::int64_t n) {
  Measures m;
  rdb::TRDB db;
  db.SetFileName(path);
  auto start = Clock::now();
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int64_t i = order.At(k);
    rdb::TMemoryStream value(bench::ValueOf(i));
    db.AddItem(value, bench::KeyOf(i));
  }
  m.insert = Since(start);
  start = Clock::now();
  db.SetFileName("");
  m.close = Since(start);
  start = Clock::now();
  db.SetFileName(path);
  m.reopen = Since(start);
  start = Clock::now();
  rdb::TMemoryStream stream;
  m.ok = EngineRead(db, stream, order.At(0));
  m.firstRead = Since(start);
  m.fileSize = FileSize(path);
  // Read-only is set before the destructor runs, so closing does not write to the built file
  // again.
  db.SetReadOnly(true);  // leave the file as built for the reads
  return m;
}

// The reopen is timed by itself, before the cache size is set. Writing `EngineRead(...) && m.ok`
// keeps every read running after a failure; with m.ok first, short-circuiting would skip the rest.
Measures EngineReads(const std::string &path, bench::ReadOrder reads, std::int64_t n, std::int32_t cacheSize) {
  Measures m;
  rdb::TRDB db;
  auto start = Clock::now();
  db.SetFileName(path);
  m.reopen = Since(start);
  if (cacheSize > 0) db.SetCacheSize(cacheSize);
  rdb::TMemoryStream stream;
  start = Clock::now();
  for (std::int64_t k = 0; k < n; ++k) m.ok = EngineRead(db, stream, reads.Next()) && m.ok;
  m.reads = Since(start);
  db.SetReadOnly(true);
  return m;
}

// ---- SQLite

void Exec(sqlite3 *db, const char *sql) {
  // Errors become exceptions. Measure catches them, marks the measurement failed and still prints
  // its line.
  char *error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

// A length of -1 makes SQLite read the SQL up to its terminating NUL.
sqlite3_stmt *Prepare(sqlite3 *db, const char *sql) {
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  return statement;
}

bool SqliteRead(sqlite3_stmt *select, std::int64_t i) {
  const std::string key = bench::KeyOf(i);
  // SQLITE_TRANSIENT makes SQLite copy the key, because `key` is destroyed when this function
  // returns.
  sqlite3_bind_text(select, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(select) == SQLITE_ROW && sqlite3_column_bytes(select, 0) == 100 &&
                     sqlite3_column_blob(select, 0) != nullptr;
  // Reset returns the statement to its start so it can be stepped again with the next binding.
  sqlite3_reset(select);
  return found;
}

// All inserts run in one transaction. The insert time stops before COMMIT, and COMMIT plus close
// count as the close, matching the engine's save and close. The first read includes preparing its
// statement.
Measures SqliteBuild(const std::string &path, const bench::Permutation &order, std::int64_t n,
                     const char *synchronous) {
  Measures m;
  ::unlink(path.c_str());
  sqlite3 *db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // `synchronous` is "OFF" or "NORMAL", as chosen from the kind in Measure.
  Exec(db, (std::string("PRAGMA synchronous=") + synchronous).c_str());
  Exec(db, "CREATE TABLE kv(k TEXT PRIMARY KEY, v BLOB) WITHOUT ROWID");
  auto start = Clock::now();
  Exec(db, "BEGIN");
  sqlite3_stmt *insert = Prepare(db, "INSERT INTO kv(k, v) VALUES(?, ?)");
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int64_t i = order.At(k);
    // The key and value come from the same functions and order as EngineBuild, so both sides store
    // identical data.
    const std::string key = bench::KeyOf(i);
    const std::vector<std::uint8_t> value = bench::ValueOf(i);
    sqlite3_bind_text(insert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  m.insert = Since(start);
  start = Clock::now();
  Exec(db, "COMMIT");
  sqlite3_close(db);
  m.close = Since(start);
  start = Clock::now();
  sqlite3_open(path.c_str(), &db);
  m.reopen = Since(start);
  start = Clock::now();
  sqlite3_stmt *select = Prepare(db, "SELECT v FROM kv WHERE k = ?");
  m.ok = SqliteRead(select, order.At(0));
  m.firstRead = Since(start);
  sqlite3_finalize(select);
  sqlite3_close(db);
  m.fileSize = FileSize(path);
  return m;
}

// Each read a transaction of its own, or all of them in one (its BEGIN and
// COMMIT inside the time).
Measures SqliteReads(const std::string &path, bench::ReadOrder reads, std::int64_t n, int cacheKb, bool oneTransaction) {
  // A negative cache_size is read by SQLite as kibibytes, so 65536 asks for a 64 MB page cache.
  // With oneTransaction, BEGIN and COMMIT fall inside the read time.
  Measures m;
  sqlite3 *db = nullptr;
  auto start = Clock::now();
  sqlite3_open(path.c_str(), &db);
  m.reopen = Since(start);
  if (cacheKb > 0) Exec(db, ("PRAGMA cache_size=-" + std::to_string(cacheKb)).c_str());
  sqlite3_stmt *select = Prepare(db, "SELECT v FROM kv WHERE k = ?");
  start = Clock::now();
  if (oneTransaction) Exec(db, "BEGIN");
  // The read is written first so a failure does not skip the remaining reads.
  for (std::int64_t k = 0; k < n; ++k) m.ok = SqliteRead(select, reads.Next()) && m.ok;
  if (oneTransaction) Exec(db, "COMMIT");
  m.reads = Since(start);
  sqlite3_finalize(select);
  sqlite3_close(db);
  return m;
}

// ---- one measurement, in a process of its own

// --measure KIND N PATH [CACHE]; prints the figures on one line.
int Measure(int argc, char **argv) {
  // argv[1] is "--measure", then KIND, N, PATH and an optional CACHE.
  if (argc < 5) return 2;
  const std::string kind = argv[2];
  const std::int64_t n = std::atoll(argv[3]);
  const std::string path = argv[4];
  const int cache = argc > 5 ? std::atoi(argv[5]) : 0;
  Measures m;
  // Build kinds delete the file first, so a build never starts from an earlier database.
  const bool build = kind == "engine-build" || kind == "sqlite-off" || kind == "sqlite-normal";
  if (build) ::unlink(path.c_str());
  // The peak is reset and the base taken after the arguments are read, so both figures cover only
  // the work below.
  ResetPeak();
  const long baseKb = StatusKb("VmRSS:");
  try {
    if (build) {
      // Seed 1 gives the engine and SQLite builds the same insert order.
      const bench::Permutation order(n, 1);
      m = kind == "engine-build" ? EngineBuild(path, order, n)
                                 : SqliteBuild(path, order, n, kind == "sqlite-off" ? "OFF" : "NORMAL");
    } else {
      // Seed 2 gives every read kind the same key sequence for a given n and skew. Kinds beginning
      // with "engine" read the engine file. A kind containing "transaction" wraps the SQLite reads
      // in one transaction.
      const bench::ReadOrder reads(n, kind.find("skewed") != std::string::npos, 2);
      m = kind.rfind("engine", 0) == 0
              ? EngineReads(path, reads, n, cache)
              : SqliteReads(path, reads, n, cache, kind.find("transaction") != std::string::npos);
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "failed: %s\n", e.what());
    m.ok = false;
  }
  m.peakKb = StatusKb("VmHWM:");
  m.baseKb = baseKb;
  // Must stay in step with the sscanf in InProcess. The exit code is 0 even on failure; the last
  // field carries the outcome.
  std::printf("%.9f %.9f %.9f %.9f %.9f %lld %ld %ld %d\n", m.insert, m.close, m.reopen, m.firstRead, m.reads,
              static_cast<long long>(m.fileSize), m.peakKb, m.baseKb, m.ok ? 1 : 0);
  return 0;
}

// ---- rounds and figures

double PerSecond(std::int64_t n, double seconds) { return seconds > 0 ? double(n) / seconds : 0; }
// kB to MB; AddedMb is the growth over the resident size when the work began.
double PeakMb(const Measures &m) { return double(m.peakKb) / 1024; }
double AddedMb(const Measures &m) { return double(m.peakKb - m.baseKb) / 1024; }

struct Spread {
  double min = 0, median = 0, max = 0;
};

// Takes its own copy to sort. For an even count the median is the upper middle value: with four
// values it is v[2]. An empty list gives zeros.
Spread Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? Spread{} : Spread{v.front(), v[v.size() / 2], v.back()};
}

// Repeats `format` for min, median and max. snprintf cuts anything past 127 characters.
std::string Text(const Spread &s, const char *format) {
  char out[128];
  const std::string f = std::string(format) + " / " + format + " / " + format;
  std::snprintf(out, sizeof out, f.c_str(), s.min, s.median, s.max);
  return out;
}

// Applies `figure` to each round's Measures and summarises the results.
template <typename F>
Spread Over(const std::vector<Measures> &runs, F figure) {
  std::vector<double> v;
  for (const Measures &m : runs) v.push_back(figure(m));
  return Of(v);
}

struct Side {
  const char *name;
  const char *kind;
  int cache;  // for reads: the engine's item cache in bytes, SQLite's page cache in kB; 0 the default
  bool engine;
  bool build;
};

// The builds, then two groups of reads (uniform and skewed keys), each
// starting with its two SQLite references: a statement per read and all
// reads in one transaction, with the default cache.
const Side kSides[] = {
    {"engine", "engine-build", 0, true, true},
    {"SQLite, synchronous=OFF", "sqlite-off", 0, false, true},
    {"SQLite, synchronous=NORMAL", "sqlite-normal", 0, false, true},
    {"uniform, SQLite, default cache", "sqlite-uniform", 0, false, false},
    {"uniform, SQLite in one transaction, default cache", "sqlite-uniform-transaction", 0, false, false},
    {"uniform, SQLite, 64 MB cache", "sqlite-uniform", 65536, false, false},
    {"uniform, engine, default cache", "engine-uniform", 0, true, false},
    {"uniform, engine, 64 MB cache", "engine-uniform", 64 << 20, true, false},
    {"skewed, SQLite, default cache", "sqlite-skewed", 0, false, false},
    {"skewed, SQLite in one transaction, default cache", "sqlite-skewed-transaction", 0, false, false},
    {"skewed, SQLite, 64 MB cache", "sqlite-skewed", 65536, false, false},
    {"skewed, engine, default cache", "engine-skewed", 0, true, false},
    {"skewed, engine, 64 MB cache", "engine-skewed", 64 << 20, true, false},
};
// The row layout Report relies on. Rows 0 to 2 are the builds. Each read group of five begins with
// SQLite a statement each, then SQLite in one transaction. Index 6 is "uniform, engine, default
// cache". There are 13 rows in all.
constexpr int kBuilds = 3;
constexpr int kReadGroup = 5;
constexpr int kEngineUniformDefault = kBuilds + 3;
constexpr int kSidesCount = int(sizeof kSides / sizeof kSides[0]);

// The first three fields of /proc/loadavg: the 1, 5 and 15 minute load averages.
std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string a, b, c;
  file >> a >> b >> c;
  return a + " " + b + " " + c;
}

// results[n][side]: one Measures a round.
using Results = std::map<std::int64_t, std::vector<std::vector<Measures>>>;

void Round(int round, std::int64_t n, const std::string &dir, Results &results) {
  // The SQLite OFF build writes to a ".off" copy and the NORMAL build to the plain path, so the
  // SQLite reads read the NORMAL-built file.
  const std::string engine = dir + "/bench-" + std::to_string(n) + ".RDB";
  const std::string sqlite = dir + "/bench-" + std::to_string(n) + ".sqlite";
  auto &byside = results[n];
  // Grows to one list per side on first use and is unchanged after that.
  byside.resize(kSidesCount);
  // Builds first (the reads read what they built), each group in an order
  // that turns from round to round.
  for (int k = 0; k < kSidesCount; ++k) {
    // The builds rotate among themselves and the reads among themselves, so builds always come
    // first. In round 1, k = 0, 1, 2 give sides 1, 2, 0, and k = 3 gives side 4.
    const int group = k < kBuilds ? 0 : kBuilds, size = k < kBuilds ? kBuilds : kSidesCount - kBuilds;
    const int i = group + (k - group + round) % size;
    const Side &side = kSides[i];
    const std::string &path = side.engine ? engine : (std::string(side.kind) == "sqlite-off" ? sqlite + ".off" : sqlite);
    Measures m = InProcess({side.kind, std::to_string(n), path, std::to_string(side.cache)});
    if (!m.ok) std::fprintf(stderr, "%s at %lld: FAILED\n", side.name, static_cast<long long>(n));
    // Each side gets exactly one entry per round, failed or not, so byside[i][r] is always round
    // r. Report pairs sides by that index.
    byside[size_t(i)].push_back(m);
  }
  ::unlink((sqlite + ".off").c_str());
}

// The run count is taken from the engine build's list; every side has the same count.
void Report(std::int64_t n, const std::vector<std::vector<Measures>> &byside) {
  std::printf("\n### N = %lld, %zu runs, min / median / max\n\n", static_cast<long long>(n), byside[0].size());
  std::printf("Build and persist (insert in random key order, save, close, reopen, first read):\n\n");
  std::printf("| | inserts/s | save + close | reopen | first read | total | file | peak memory | added by the work |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int i = 0; i < kBuilds; ++i) {
    const auto &runs = byside[size_t(i)];
    std::printf("| %s | %s | %s s | %s s | %s ms | %s s | %.1f MB | %s MB | %s MB |\n", kSides[i].name,
                Text(Over(runs, [&](const Measures &m) { return PerSecond(n, m.insert); }), "%.0f").c_str(),
                Text(Over(runs, [](const Measures &m) { return m.close; }), "%.3f").c_str(),
                Text(Over(runs, [](const Measures &m) { return m.reopen; }), "%.3f").c_str(),
                Text(Over(runs, [](const Measures &m) { return m.firstRead * 1000; }), "%.2f").c_str(),
                Text(Over(runs, [](const Measures &m) { return m.Persist(); }), "%.3f").c_str(),
                runs.back().fileSize / 1e6, Text(Over(runs, PeakMb), "%.1f").c_str(),
                Text(Over(runs, AddedMb), "%.1f").c_str());
  }
  // Ratios within a round.
  std::vector<double> off, normal, memory, added;
  // Each ratio divides two figures from the same round, so a load change during the benchmark hits
  // both sides of each ratio.
  for (size_t r = 0; r < byside[0].size(); ++r) {
    off.push_back(byside[0][r].Persist() / byside[1][r].Persist());
    normal.push_back(byside[0][r].Persist() / byside[2][r].Persist());
    memory.push_back(PeakMb(byside[0][r]) / PeakMb(byside[2][r]));
    added.push_back(AddedMb(byside[0][r]) / AddedMb(byside[2][r]));
  }
  std::printf("\nengine / SQLite total time: %s against OFF, %s against NORMAL; against NORMAL, peak memory %s, "
              "memory added %s\n",
              Text(Of(off), "%.2f").c_str(), Text(Of(normal), "%.2f").c_str(), Text(Of(memory), "%.2f").c_str(),
              Text(Of(added), "%.2f").c_str());

  std::printf("\nPoint reads (%lld look-ups and reads of the value); time against SQLite with its default cache and "
              "the same keys, a statement each and all in one transaction:\n\n",
              static_cast<long long>(n));
  std::printf("| | reads/s | against a statement each | against one transaction | peak memory |\n");
  std::printf("|---|---:|---:|---:|---:|\n");
  for (int i = kBuilds; i < kSidesCount; ++i) {
    const auto &runs = byside[size_t(i)];
    // The first row of this read's group of five. For row 8 it is 3 + 1 * 5 = 8; for row 7 it is 3
    // + 0 * 5 = 3. The two SQLite reference rows show 1.00 against themselves.
    const int group = kBuilds + (i - kBuilds) / kReadGroup * kReadGroup;
    const auto against = [&](int reference) {
      std::vector<double> ratio;
      // A time ratio, so values below 1 mean faster than the reference in the same round.
      for (size_t r = 0; r < runs.size(); ++r) ratio.push_back(runs[r].reads / byside[size_t(reference)][r].reads);
      return Text(Of(ratio), "%.2f");
    };
    std::printf("| %s | %s | %s | %s | %s MB |\n", kSides[i].name,
                Text(Over(runs, [&](const Measures &m) { return PerSecond(n, m.reads); }), "%.0f").c_str(),
                against(group).c_str(), against(group + 1).c_str(), Text(Over(runs, PeakMb), "%.1f").c_str());
  }
  std::fflush(stdout);
}

// Inserting at the front of the paged key list, by the number of entries.
void ListGrowth() {
  // Fills the list with n null entries, then times 2000 inserts at index 0 and prints the cost of
  // one in microseconds.
  std::printf("\n### Paged key list: an insert at the front\n\n| entries | per insert |\n|---:|---:|\n");
  for (const std::int32_t n : {10000, 100000, 1000000, 16000000}) {
    rdb::TRDBList list;
    list.SetCapacity(n + 1000);
    for (std::int32_t i = 0; i < n; ++i) list.InsertAt(i, nullptr);
    constexpr int kInserts = 2000;
    const auto start = Clock::now();
    for (int k = 0; k < kInserts; ++k) list.InsertAt(0, nullptr);
    std::printf("| %d | %.2f us |\n", n, Since(start) * 1e6 / kInserts);
  }
}

}  // namespace

int main(int argc, char **argv) {
  // Child mode is checked before anything is printed, so the child's output is only its line of
  // figures.
  if (argc > 1 && std::strcmp(argv[1], "--measure") == 0) return Measure(argc, argv);
  std::vector<std::int64_t> sizes{10000, 100000, 1000000};
  std::string dir = "/tmp";
  int runs = 7;
  bool listsOnly = false;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--n" && a + 1 < argc) {
      sizes.clear();
      // strtok splits the argument in place, on commas.
      for (char *part = std::strtok(argv[++a], ","); part; part = std::strtok(nullptr, ","))
        sizes.push_back(std::atoll(part));
    } else if (arg == "--dir" && a + 1 < argc) {
      dir = argv[++a];
    } else if (arg == "--runs" && a + 1 < argc) {
      // A count below 1 is raised to 1.
      runs = std::max(1, std::atoi(argv[++a]));
    } else if (arg == "--lists") {
      listsOnly = true;
    } else {
      std::fprintf(stderr, "usage: %s [--n 10000,100000,1000000] [--runs 7] [--dir FOLDER] [--lists]\n", argv[0]);
      return 2;
    }
  }
  std::printf("SQLite %s; load average before: %s\n", sqlite3_libversion(), LoadAverage().c_str());
  std::fflush(stdout);
  if (!listsOnly) {
    Results results;
    // Rounds outside and sizes inside, so every size and side is measured again in each round.
    for (int r = 0; r < runs; ++r)
      for (const std::int64_t n : sizes) Round(r, n, dir, results);
    std::printf("load average after: %s\n", LoadAverage().c_str());
    // The map is ordered by n, so reports run from the smallest size up.
    for (const auto &[n, byside] : results) Report(n, byside);
    // Look-up time as the database grows: reads with the default cache (a
    // look-up and one read each), largest size against smallest, round by
    // round.
    if (sizes.size() > 1) {
      // Compares the first and last sizes given; with the default list these are the smallest and
      // the largest.
      const auto &small = results[sizes.front()][kEngineUniformDefault];
      const auto &large = results[sizes.back()][kEngineUniformDefault];
      std::vector<double> growth, smallUs, largeUs;
      for (size_t r = 0; r < small.size(); ++r) {
        // Each read run makes n reads, so reads / n gives seconds per read: 0.5 s over 100,000
        // reads is 5 us.
        smallUs.push_back(small[r].reads / double(sizes.front()) * 1e6);
        largeUs.push_back(large[r].reads / double(sizes.back()) * 1e6);
        growth.push_back(largeUs.back() / smallUs.back());
      }
      std::printf("\nLook-up and read, uniform keys, default cache: %s us at %lld, %s us at %lld, %s times\n",
                  Text(Of(smallUs), "%.2f").c_str(), static_cast<long long>(sizes.front()),
                  Text(Of(largeUs), "%.2f").c_str(), static_cast<long long>(sizes.back()),
                  Text(Of(growth), "%.2f").c_str());
    }
    // The ".off" copies were already deleted at the end of each round.
    for (const std::int64_t n : sizes) {
      ::unlink((dir + "/bench-" + std::to_string(n) + ".RDB").c_str());
      ::unlink((dir + "/bench-" + std::to_string(n) + ".sqlite").c_str());
    }
  }
  // Runs after the rounds, and alone when --lists is given.
  ListGrowth();
  return 0;
}
