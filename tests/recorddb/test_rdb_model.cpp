/*
 * A randomized model test drives a TRDB through random sequences of edits and checks it against
 * two maps. For each seed, a Sequence makes item adds and changes, hidden-entry sets and deletes,
 * index saves, reads, and toggles of compression, save-on-close and password, then closes and
 * reopens the file. Each change is mirrored into live_, and saved_ holds the model as of the last
 * SaveIndex. At a reopen, the model that survives is live_ if save-on-close was on and saved_
 * otherwise. Check then compares every item and hidden entry the database reports with that model.
 */
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "recorddb/engine/include/rdb.h"
#include "recorddb/engine/temp_files.h"

using namespace rdb;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Entries by key with case ignored, as the database compares them; each keeps
// the key as it was stored.
struct Entry {
  std::string key;
  Bytes value;
  bool operator==(const Entry &) const = default;
};
using Entries = std::map<std::string, Entry>;

// Upper-cases byte by byte to build the map key, so "Alpha" and "ALPHA" both land on "ALPHA" and
// collide as they do in the database; the cast to unsigned char keeps toupper defined for bytes
// above 127.
std::string Folded(const std::string &key) {
  std::string folded = key;
  for (char &c : folded) c = char(std::toupper(static_cast<unsigned char>(c)));
  return folded;
}

// items mirrors the ordinary records and hidden the hidden entries, both keyed by Folded.
struct State {
  Entries items, hidden;
  bool operator==(const State &) const = default;
};

// One random sequence of changes, saves, closes and reopens, checked against
// the model after every reopen. Returns an empty text, or what went wrong.
class Sequence {
 public:
  Sequence(unsigned seed, const std::string &path) : random_(seed), path_(path) {}

  std::string Run() {
    try {
      // The database asks for the password of the file on disk, which is the one in force at the
      // last reopen, not one just passed to SetPassword.
      db_.OnDemandPassword = [this](TRDB &, TPassword &password) { password = diskPassword_; };
      db_.SetFileName(path_);
      // Forty random steps, then a final Reopen so every sequence ends with a full Check even if
      // no step chose to reopen.
      for (int step = 0; step < 40; ++step) {
        if (std::string fault = Step(); !fault.empty()) return "step " + std::to_string(step) + ": " + fault;
      }
      return Reopen();
    } catch (const std::exception &e) {
      return std::string("unexpected exception: ") + e.what();
    }
  }

 private:
  // Uniform enough for a test: 0 to n-1, so n must be positive.
  int Pick(int n) { return int(random_() % unsigned(n)); }

  std::string Key(const char *const *pool, int n) {
    std::string key = pool[Pick(n)];
    // One key in three is upper-cased, e.g. "beta" becomes "BETA", so adds and lookups also meet
    // other spellings of keys already stored.
    if (Pick(3) == 0) std::transform(key.begin(), key.end(), key.begin(), [](char c) { return char(std::toupper(c)); });
    return key;
  }
  std::string ItemKey() {
    static const char *const pool[] = {"alpha", "beta", "gamma", "delta", "eps", "zeta", "eta", "theta"};
    return Key(pool, 8);
  }
  std::string HiddenKey() {
    static const char *const pool[] = {"rf.0000", "rf.0001", "rdbx", "meta"};
    return Key(pool, 4);
  }

  // Mostly runs of a few bytes, so that compression has work to do.
  Bytes Value(std::size_t length) {
    Bytes value;
    while (value.size() < length)
      value.insert(value.end(), std::size_t(1 + Pick(40)), std::uint8_t(Pick(4) ? 'a' + Pick(3) : Pick(256)));
    // Trims the last run's overshoot; a length of 0 gives an empty value.
    value.resize(length);
    return value;
  }

  Bytes ReadCurrent() {
    TMemoryStream stream;
    db_.ReadItem(stream);
    return stream.Bytes();
  }

  std::string Step() {
    // Cases 0-1 add, 2-3 change, 4 sets a hidden entry, 5 deletes one, 6 saves, 7 reads, 8-10
    // toggle settings, and 11 reopens.
    switch (Pick(12)) {
      case 0:
      case 1: {
        const std::string key = ItemKey();
        TMemoryStream stream(Value(std::size_t(Pick(300))));
        // Taken before the add: the database must refuse with ERDBIndexError exactly when the
        // folded key is already present.
        const bool exists = live_.items.count(Folded(key)) > 0;
        try {
          db_.AddItem(stream, key);
        } catch (const ERDBIndexError &) {
          return exists ? std::string() : "add refused " + key;
        }
        if (exists) return "duplicate added " + key;
        // Kept as spelled, so Check can demand that the database returns the same spelling.
        live_.items[Folded(key)] = {key, stream.Bytes()};
        return db_.Key() == key ? std::string() : "added item not current";
      }
      case 2:
      case 3: {
        if (live_.items.empty()) return {};
        auto it = std::next(live_.items.begin(), Pick(int(live_.items.size())));
        if (!db_.FindKey(it->second.key)) return "lost " + it->second.key;
        // Shorter or longer than what is stored.
        const std::size_t length = Pick(2) ? it->second.value.size() / 2 : it->second.value.size() + 1 + Pick(200);
        TMemoryStream stream(Value(length));
        db_.ChangeItem(stream);
        it->second.value = stream.Bytes();
        return {};
      }
      case 4: {
        const std::string key = HiddenKey();
        const Bytes value = Value(std::size_t(Pick(50)));
        if (live_.hidden.count(Folded(key))) {
          if (!db_.FindHiddenEntry(key)) return "hidden lost " + key;
          db_.ChangeHiddenEntry(value.data(), value.size());
          live_.hidden[Folded(key)].value = value;
        } else {
          db_.AddHiddenEntry(value.data(), value.size(), key);
          live_.hidden[Folded(key)] = {key, value};
        }
        return {};
      }
      case 5: {
        const std::string key = HiddenKey();
        // Erased from the model first; exists says whether the database should accept the delete
        // or throw ERDBBadKey.
        const bool exists = live_.hidden.erase(Folded(key)) > 0;
        try {
          db_.DeleteHiddenEntry(key);
        } catch (const ERDBBadKey &) {
          return exists ? "hidden delete refused " + key : std::string();
        }
        return exists ? std::string() : "deleted a missing hidden key";
      }
      case 6:
        db_.SaveIndex();
        saved_ = live_;
        return {};
      case 7: {
        if (live_.items.empty()) return {};
        auto it = std::next(live_.items.begin(), Pick(int(live_.items.size())));
        // Looks up by the upper-cased form to show that finding a key ignores case.
        if (!db_.FindKey(Folded(it->first))) return "lost " + it->second.key;
        return ReadCurrent() == it->second.value ? std::string() : "read differs for " + it->second.key;
      }
      case 8:
        db_.SetCompression(!db_.Compression());
        return {};
      case 9:
        db_.SetSaveOnClose(!db_.SaveOnClose());
        return {};
      case 10: {
        static const char *const passwords[] = {"", "pw", "other"};
        nextPassword_ = passwords[Pick(3)];
        // Takes effect on disk only at the next Reopen, which copies nextPassword_ into
        // diskPassword_.
        db_.SetPassword(nextPassword_);
        return {};
      }
      default:
        return Reopen();
    }
  }

  std::string Reopen() {
    const State kept = db_.SaveOnClose() ? live_ : saved_;
    // An empty file name closes the database; diskPassword_ must change before the file is opened
    // again, because opening it calls OnDemandPassword.
    db_.SetFileName("");
    diskPassword_ = nextPassword_;
    db_.SetFileName(path_);
    // After reopening, the file and the model agree, so both snapshots restart from the kept
    // state.
    live_ = saved_ = kept;
    return Check();
  }

  std::string Check() {
    if (db_.Count() != std::int32_t(live_.items.size())) return "count " + std::to_string(db_.Count());
    for (std::int32_t i = 0; i < db_.Count(); ++i) {
      auto it = live_.items.find(Folded(db_.GetKey(i)));
      if (it == live_.items.end() || it->second.key != db_.GetKey(i)) return "unknown key " + db_.GetKey(i);
      db_.GoToIndex(i);
      if (ReadCurrent() != it->second.value) return "item differs: " + it->second.key;
    }
    std::vector<std::string> hidden;
    // The returned count of hidden keys, with an empty second argument, must equal the model's.
    if (db_.ListHiddenKeys(hidden, "") != std::int32_t(live_.hidden.size())) return "hidden count";
    for (const auto &[folded, entry] : live_.hidden) {
      if (!db_.FindHiddenEntry(entry.key)) return "hidden lost " + entry.key;
      if (db_.ReadHiddenEntry() != entry.value) return "hidden differs: " + entry.key;
    }
    return {};
  }

  std::mt19937 random_;
  std::string path_;
  TRDB db_;
  State live_, saved_;
  TPassword diskPassword_, nextPassword_;
};

}  // namespace

class TestRdbModel : public QObject {
  Q_OBJECT

 private slots:
  // Random sequences of changes, saves, password changes, closes and reopens
  // against a plain map. A failing sequence names its seed: rerun it alone by
  // starting the loop there.
  void randomSequencesMatchAMap() {
    // In memory where the system offers it: every reopen syncs the packed file.
    const QString base = QDir("/dev/shm").exists() ? "/dev/shm/" : QDir::tempPath() + "/";
    QTemporaryDir files(base + "rdb-model-XXXXXX"), temps(base + "rdb-model-temps-XXXXXX");
    // Points the engine's temporary files at a directory of their own, so the check after the loop
    // can prove none were left.
    TempDirectory() = temps.path().toStdString();
    const std::string path = files.filePath("model.RDB").toStdString();
    for (unsigned seed = 1; seed <= 2000; ++seed) {
      // Each seed starts with no file on disk.
      QFile::remove(QString::fromStdString(path));
      const std::string fault = Sequence(seed, path).Run();
      QVERIFY2(fault.empty(), qPrintable(QString("seed %1: %2").arg(seed).arg(QString::fromStdString(fault))));
    }
    QCOMPARE(QDir(temps.path()).entryList(QDir::Files), QStringList());
    TempDirectory().clear();
  }
};

QTEST_GUILESS_MAIN(TestRdbModel)
#include "test_rdb_model.moc"
