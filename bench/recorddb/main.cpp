// The record database engine against SQLite on the same keys and values:
// building and persisting a database, then point reads. Every measurement
// runs in a child process of its own, so its peak memory is its own.
//
//   bench_recorddb [--n 100000,1000000] [--dir FOLDER] [--lists]

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/recorddb/workload.h"
#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/key_lists.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Measures {
  double insert = 0;  // seconds for all inserts
  double close = 0;   // save and close
  double reopen = 0;
  double firstRead = 0;
  double reads = 0;  // seconds for all reads
  std::int64_t fileSize = 0;
  long peakKb = 0;
  bool ok = true;
  double Persist() const { return insert + close + reopen + firstRead; }
};

// Runs work in a child process; its peak resident memory comes from the
// kernel's accounting of that child alone.
Measures InChild(const std::function<Measures()> &work) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) std::abort();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    Measures m;
    try {
      m = work();
    } catch (const std::exception &e) {
      std::fprintf(stderr, "failed: %s\n", e.what());
      m.ok = false;
    }
    if (::write(pipeEnds[1], &m, sizeof m) != sizeof m) ::_exit(1);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  Measures m;
  if (::read(pipeEnds[0], &m, sizeof m) != sizeof m) m.ok = false;
  ::close(pipeEnds[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  m.peakKb = usage.ru_maxrss;
  return m;
}

std::int64_t FileSize(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// ---- the engine

bool EngineRead(rdb::TRDB &db, rdb::TMemoryStream &stream, std::int64_t i) {
  if (!db.FindKey(bench::KeyOf(i))) return false;
  db.ReadItem(stream);
  return stream.Size() == 100;
}

Measures EngineBuild(const std::string &path, const std::vector<std::int64_t> &order) {
  Measures m;
  rdb::TRDB db;
  db.SetFileName(path);
  auto start = Clock::now();
  for (const std::int64_t i : order) {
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
  m.ok = EngineRead(db, stream, order.front());
  m.firstRead = Since(start);
  m.fileSize = FileSize(path);
  db.SetReadOnly(true);  // leave the file as built for the reads
  return m;
}

Measures EngineReads(const std::string &path, const std::vector<std::int64_t> &reads, std::int32_t cacheSize) {
  Measures m;
  rdb::TRDB db;
  auto start = Clock::now();
  db.SetFileName(path);
  m.reopen = Since(start);
  if (cacheSize > 0) db.SetCacheSize(cacheSize);
  rdb::TMemoryStream stream;
  start = Clock::now();
  for (const std::int64_t i : reads) m.ok = EngineRead(db, stream, i) && m.ok;
  m.reads = Since(start);
  db.SetReadOnly(true);
  return m;
}

// ---- SQLite

void Exec(sqlite3 *db, const char *sql) {
  char *error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

sqlite3_stmt *Prepare(sqlite3 *db, const char *sql) {
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  return statement;
}

bool SqliteRead(sqlite3_stmt *select, std::int64_t i) {
  const std::string key = bench::KeyOf(i);
  sqlite3_bind_text(select, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(select) == SQLITE_ROW && sqlite3_column_bytes(select, 0) == 100 &&
                     sqlite3_column_blob(select, 0) != nullptr;
  sqlite3_reset(select);
  return found;
}

Measures SqliteBuild(const std::string &path, const std::vector<std::int64_t> &order, const char *synchronous) {
  Measures m;
  ::unlink(path.c_str());
  sqlite3 *db = nullptr;
  sqlite3_open(path.c_str(), &db);
  Exec(db, (std::string("PRAGMA synchronous=") + synchronous).c_str());
  Exec(db, "CREATE TABLE kv(k TEXT PRIMARY KEY, v BLOB) WITHOUT ROWID");
  auto start = Clock::now();
  Exec(db, "BEGIN");
  sqlite3_stmt *insert = Prepare(db, "INSERT INTO kv(k, v) VALUES(?, ?)");
  for (const std::int64_t i : order) {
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
  m.ok = SqliteRead(select, order.front());
  m.firstRead = Since(start);
  sqlite3_finalize(select);
  sqlite3_close(db);
  m.fileSize = FileSize(path);
  return m;
}

Measures SqliteReads(const std::string &path, const std::vector<std::int64_t> &reads, int cacheKb) {
  Measures m;
  sqlite3 *db = nullptr;
  auto start = Clock::now();
  sqlite3_open(path.c_str(), &db);
  m.reopen = Since(start);
  if (cacheKb > 0) Exec(db, ("PRAGMA cache_size=-" + std::to_string(cacheKb)).c_str());
  sqlite3_stmt *select = Prepare(db, "SELECT v FROM kv WHERE k = ?");
  start = Clock::now();
  for (const std::int64_t i : reads) m.ok = SqliteRead(select, i) && m.ok;
  m.reads = Since(start);
  sqlite3_finalize(select);
  sqlite3_close(db);
  return m;
}

// ---- reporting

double PerSecond(std::int64_t n, double seconds) { return seconds > 0 ? double(n) / seconds : 0; }

void BuildRow(const char *who, std::int64_t n, const Measures &m) {
  std::printf("| %s | %.0f | %.3f s | %.3f s | %.2f ms | %.3f s | %.1f MB | %.1f MB |%s\n", who, PerSecond(n, m.insert),
              m.close, m.reopen, m.firstRead * 1000, m.Persist(), m.fileSize / 1e6, m.peakKb / 1024.0,
              m.ok ? "" : " FAILED");
}

void ReadRow(const char *who, std::int64_t n, const Measures &m, const Measures &sqlite) {
  std::printf("| %s | %.0f | %.2f | %.1f MB |%s\n", who, PerSecond(n, m.reads), m.reads / sqlite.reads,
              m.peakKb / 1024.0, m.ok ? "" : " FAILED");
}

void Run(std::int64_t n, const std::string &dir) {
  const std::vector<std::int64_t> order = bench::Shuffled(n, 1);
  const std::string enginePath = dir + "/bench.RDB";
  const std::string sqlitePath = dir + "/bench.sqlite";
  std::printf("\n### N = %lld\n\n", static_cast<long long>(n));
  std::printf("Build and persist (insert in random key order, save, close, reopen, first read):\n\n");
  std::printf("| | inserts/s | save + close | reopen | first read | total | file | peak memory |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  const Measures engine = InChild([&] { return EngineBuild(enginePath, order); });
  const Measures off = InChild([&] { return SqliteBuild(sqlitePath + ".off", order, "OFF"); });
  const Measures normal = InChild([&] { return SqliteBuild(sqlitePath, order, "NORMAL"); });
  BuildRow("engine", n, engine);
  BuildRow("SQLite, synchronous=OFF", n, off);
  BuildRow("SQLite, synchronous=NORMAL", n, normal);
  std::printf("\nengine / SQLite total time: %.2f (OFF), %.2f (NORMAL)\n", engine.Persist() / off.Persist(),
              engine.Persist() / normal.Persist());
  ::unlink((sqlitePath + ".off").c_str());

  std::printf("\nPoint reads (%lld look-ups and reads of the value):\n\n", static_cast<long long>(n));
  std::printf("| | reads/s | engine / SQLite | peak memory |\n|---|---:|---:|---:|\n");
  for (const bool skewed : {false, true}) {
    const std::vector<std::int64_t> reads = bench::ReadOrder(n, n, skewed, 2);
    const char *kind = skewed ? "skewed" : "uniform";
    const Measures sqlite = InChild([&] { return SqliteReads(sqlitePath, reads, 0); });
    const Measures sqlite64 = InChild([&] { return SqliteReads(sqlitePath, reads, 65536); });
    const Measures small = InChild([&] { return EngineReads(enginePath, reads, 0); });
    const Measures large = InChild([&] { return EngineReads(enginePath, reads, 64 << 20); });
    const std::string name = std::string(kind);
    ReadRow((name + ", SQLite, default cache").c_str(), n, sqlite, sqlite);
    ReadRow((name + ", SQLite, 64 MB cache").c_str(), n, sqlite64, sqlite);
    ReadRow((name + ", engine, default cache").c_str(), n, small, sqlite);
    ReadRow((name + ", engine, 64 MB cache").c_str(), n, large, sqlite);
  }
  ::unlink(enginePath.c_str());
  ::unlink(sqlitePath.c_str());
}

// Inserting at the front of the paged key list, by the number of entries.
void ListGrowth() {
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
  std::vector<std::int64_t> sizes{100000, 1000000};
  std::string dir = "/tmp";
  bool listsOnly = false;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--n" && a + 1 < argc) {
      sizes.clear();
      for (char *part = std::strtok(argv[++a], ","); part; part = std::strtok(nullptr, ","))
        sizes.push_back(std::atoll(part));
    } else if (arg == "--dir" && a + 1 < argc) {
      dir = argv[++a];
    } else if (arg == "--lists") {
      listsOnly = true;
    } else {
      std::fprintf(stderr, "usage: %s [--n 100000,1000000] [--dir FOLDER] [--lists]\n", argv[0]);
      return 2;
    }
  }
  std::printf("SQLite %s\n", sqlite3_libversion());
  if (!listsOnly)
    for (const std::int64_t n : sizes) Run(n, dir);
  ListGrowth();
  return 0;
}
