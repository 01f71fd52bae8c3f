/*
 * Exercises four list types of the record engine against plain models. TRDBList is a paged pointer
 * list whose capacity grows in powers of four, with a page size equal to the square root of the
 * capacity. TRDBStringList and TIndexList keep keys in order under a case-sensitive or
 * case-ignoring comparison, and TIndexList also holds a TIndex record for each key. TCacheList
 * holds byte items under a byte budget and evicts the least recently used. The long seeded runs
 * compare every result with vectors kept in order by std::lower_bound and CompareKeys, so a change
 * to the ordering or search logic shows up here.
 */
#include <QTest>

#include <algorithm>
#include <random>
#include <vector>

#include "recorddb/engine/index_list.h"
#include "recorddb/engine/item_cache.h"
#include "recorddb/engine/key_compare.h"
#include "recorddb/engine/key_lists.h"
#include "recorddb/engine/rdb_errors.h"
#include "tests/recorddb/expect_error.h"

using namespace rdb;

namespace {

// Turns a small integer into a distinct pointer so stored pointers can be compared by value; every
// caller passes 1 or more, so no tag is null.
void *Tag(std::intptr_t n) { return reinterpret_cast<void *>(n); }

// Copies the keys in index order; TCacheList works here too, and its keys come back sorted rather
// than in the order they were added.
template <typename List>
std::vector<std::string> KeysOf(const List &list) {
  std::vector<std::string> keys;
  for (std::int32_t i = 0; i < list.KeyCount(); ++i) keys.emplace_back(list.KeyAt(i));
  return keys;
}

struct Entry {
  std::string key;
  TIndex record;
};

// Compares all three fields, so a record change that touches only the flags is still caught.
bool SameRecord(const TIndex &a, const TIndex &b) {
  return a.Position == b.Position && a.Size == b.Size && a.Flags == b.Flags;
}

// Every entry of the list, key and record, against the model in its order.
bool ListHolds(const TIndexList &list, const std::vector<Entry> &model) {
  // A count mismatch returns before any element is read, so KeyAt is never called past the end.
  if (list.KeyCount() != std::int32_t(model.size())) return false;
  for (std::int32_t i = 0; i < list.KeyCount(); ++i)
    if (list.KeyAt(i) != model[std::size_t(i)].key || !SameRecord(list.IndexAt(i), model[std::size_t(i)].record))
      return false;
  return true;
}

// Builds a stream of n copies of one byte; the fill byte lets a fetch show which item it returned.
TMemoryStream Bytes(std::size_t n, char fill = 'x') {
  return TMemoryStream(std::vector<std::uint8_t>(n, static_cast<std::uint8_t>(fill)));
}

}  // namespace

// Each slot builds its own lists, so no state passes from one slot to the next.
class TestKeyLists : public QObject {
  Q_OBJECT
 private slots:
  void newListGrowsByPowersOfFour() {
    TRDBList list;
    // An empty list already has capacity 4 with pages of 2 entries, but no page is allocated yet.
    QCOMPARE(list.Capacity(), 4);
    QCOMPARE(list.PageSize(), 2);
    QCOMPARE(list.PageCount(), 0);
    for (int i = 0; i < 4; ++i) list.InsertAt(i, Tag(i + 1));
    QCOMPARE(list.Capacity(), 4);
    // A fifth entry outgrows 4, so capacity jumps to the next power of four, 16, and the page size
    // rises to 4; the 5 entries then span 2 pages.
    list.InsertAt(4, Tag(5));
    QCOMPARE(list.Capacity(), 16);
    QCOMPARE(list.PageSize(), 4);
    QCOMPARE(list.PageCount(), 2);
    // Growing regroups the entries into new pages but keeps their order.
    for (int i = 0; i < 5; ++i) QCOMPARE(list.PointerAt(i), Tag(i + 1));
  }

  void deletingNeverShrinksCapacity() {
    TRDBList list;
    // Inserting at the front 20 times forces growth through 16 to 64.
    for (int i = 0; i < 20; ++i) list.InsertAt(0, Tag(i + 1));
    QCOMPARE(list.Capacity(), 64);
    while (list.Count() > 1) list.DeleteAt(0);
    QCOMPARE(list.Capacity(), 64);
    QCOMPARE(list.PageCount(), 1);
    list.DeleteAt(0);
    QCOMPARE(list.PageCount(), 0);
    QCOMPARE(list.Capacity(), 64);
    // Only ClearList returns capacity to the starting 4.
    list.ClearList();
    QCOMPARE(list.Capacity(), 4);
  }

  void capacityBounds() {
    TRDBList list;
    for (int i = 0; i < 20; ++i) list.InsertAt(i, Tag(i + 1));
    // The request rounds up to 16, which cannot hold the 20 entries, so it is refused and capacity
    // stays 64.
    QVERIFY_THROWS_TEXT(ERDBListError, list.SetCapacity(15), "The list index is out of bounds");  // 16 < 20
    QCOMPARE(list.Capacity(), 64);
    // Each request here lands on the smallest power of four above it: 15 gives 16, 256 gives 1024
    // with pages of 32, and 67108863 gives 67108864.
    list.SetCapacity(16 * 16);
    QCOMPARE(list.Capacity(), 1024);
    QCOMPARE(list.PageSize(), 32);
    for (int i = 0; i < 20; ++i) QCOMPARE(list.PointerAt(i), Tag(i + 1));
    // 67108864 would need the next power of four, 4^14, which is beyond the largest capacity, so
    // the request throws.
    QVERIFY_THROWS_TEXT(ERDBListError, list.SetCapacity(67108864), "The list index is out of bounds");
    TRDBList empty;
    // On an empty list the largest capacity is reached without any entries.
    empty.SetCapacity(67108863);
    QCOMPARE(empty.Capacity(), 67108864);
  }

  // Random inserts and deletes across several page sizes against a plain vector.
  void pagedListMatchesAVector() {
    std::mt19937 random(7);
    TRDBList list;
    std::vector<void *> model;
    for (int step = 0; step < 20000; ++step) {
      // Inserts win 70% of the time for 12000 steps and then 25%, so the list grows to thousands
      // of entries and then shrinks; below 50 entries every step inserts, so a delete never runs
      // on an empty list.
      const bool insert = model.size() < 50 || random() % 100 < (step < 12000 ? 70 : 25);
      if (insert) {
        // The index may equal the count, which appends at the end.
        const auto at = static_cast<std::int32_t>(random() % (model.size() + 1));
        list.InsertAt(at, Tag(step + 1));
        model.insert(model.begin() + at, Tag(step + 1));
      } else {
        const auto at = static_cast<std::int32_t>(random() % model.size());
        list.DeleteAt(at);
        model.erase(model.begin() + at);
      }
      // The page count must track the entry count on every step: for example, 5 entries in pages
      // of 4 take 2 pages.
      QCOMPARE(list.PageCount(), (list.Count() + list.PageSize() - 1) / list.PageSize());
      // The full contents are compared only every 997 steps and on the last step.
      if (step % 997 == 0 || step == 19999) {
        QCOMPARE(list.Count(), std::int32_t(model.size()));
        for (std::size_t i = 0; i < model.size(); ++i) QCOMPARE(list.PointerAt(std::int32_t(i)), model[i]);
      }
    }
    // About 0.4 net inserts per step over 12000 steps pushes the list past 4096 entries, and
    // because deletes never shrink capacity it must still be at least 4096 at the end.
    QVERIFY(list.Capacity() >= 4096);
  }

  void searchKeyFindsTheFirstOfEqualKeysOrTheInsertionPoint() {
    TRDBStringList list;
    // Starts at -1 to show that SearchKey writes the index even on a miss.
    std::int32_t index = -1;
    // On an empty list the search misses with insertion point 0.
    QVERIFY(!list.SearchKey("a", index));
    QCOMPARE(index, 0);
    // Unsorted appends may hold keys that are equal with case ignored.
    for (const char *key : {"a", "b", "B", "b", "c"}) list.AddKey(key, nullptr);
    // The default comparison ignores case, so "B" matches positions 1 to 3, and the first of them,
    // 1, is returned.
    QVERIFY(list.SearchKey("B", index));
    QCOMPARE(index, 1);
    // "bb" falls after every b variant and before c, giving insertion point 4 with no match.
    QVERIFY(!list.SearchKey("bb", index));
    QCOMPARE(index, 4);
    // A key above every stored key gets the count, 5.
    QVERIFY(!list.SearchKey("d", index));
    QCOMPARE(index, 5);
  }

  void duplicatesFollowTheCaseRule() {
    TRDBStringList list;
    list.SetSorted(true);
    list.AddKey("ABC", Tag(1));
    // Under the default case-ignoring rule "abc" equals "ABC", so the add throws and the list is
    // unchanged.
    QVERIFY_THROWS_TEXT(ERDBListError, list.AddKey("abc", Tag(2)), "Duplicate keys are not allowed");
    QCOMPARE(list.KeyCount(), 1);
    TRDBStringList cased;
    cased.SetSorted(true);
    cased.SetCaseSensitive(true);
    cased.AddKey("ABC", Tag(1));
    // Under the case rule the two keys differ and the lowercase one sorts first, so AddKey returns
    // position 0.
    QCOMPARE(cased.AddKey("abc", Tag(2)), 0);
    QCOMPARE(KeysOf(cased), (std::vector<std::string>{"abc", "ABC"}));
    // An exact repeat is still a duplicate under the case rule.
    QVERIFY_THROWS_TEXT(ERDBListError, cased.AddKey("abc", Tag(3)), "Duplicate keys are not allowed");
  }

  void keysEndAtTheirFirstZeroByte() {
    TRDBStringList list;
    list.SetSorted(true);
    // The key is cut at the zero byte and stored as "ab", so a later plain "ab" collides with it.
    list.AddKey(std::string("ab\0cd", 5), nullptr);
    QCOMPARE(list.KeyAt(0), std::string("ab"));
    QVERIFY_THROWS_TEXT(ERDBListError, list.AddKey("ab", nullptr), "Duplicate keys are not allowed");
  }

  void sortedListMatchesAModel_data() {
    QTest::addColumn<bool>("caseSensitive");
    // One row per case rule, so the model run is repeated under each.
    QTest::newRow("case ignored") << false;
    QTest::newRow("case") << true;
  }
  // A long seeded run of adds, deletes and searches against a vector kept in
  // order with the same comparison.
  void sortedListMatchesAModel() {
    QFETCH(bool, caseSensitive);
    // A separate seed per row keeps each row reproducible.
    std::mt19937 random(caseSensitive ? 11 : 5);
    // A small alphabet of case pairs, high bytes, punctuation and a space makes equal and
    // case-equal keys frequent.
    const std::string alphabet = "aAbB\xE4\xC4-1 \xDF";
    auto randomKey = [&] {
      std::string key;
      // Lengths run from 0 to 4, so the empty key is added and searched as well.
      const int length = int(random() % 5);
      for (int i = 0; i < length; ++i) key += alphabet[random() % alphabet.size()];
      return key;
    };
    // The model uses the same CompareKeys as the list, so only the list's search and insertion are
    // under test.
    auto less = [&](const std::string &a, const std::string &b) { return CompareKeys(a, b, caseSensitive) < 0; };

    TRDBStringList list;
    list.SetSorted(true);
    list.SetCaseSensitive(caseSensitive);
    std::vector<std::string> model;
    int duplicates = 0;
    for (int step = 0; step < 20000; ++step) {
      // Half the steps add, a fifth delete and the rest search; a delete drawn while the model is
      // empty becomes a search.
      const unsigned op = random() % 10;
      if (op < 5) {
        const std::string key = randomKey();
        const auto at = std::lower_bound(model.begin(), model.end(), key, less);
        // lower_bound gives the first key not less than the new one; if the new key is not less
        // than that key either, the two compare equal and the list must refuse.
        if (at != model.end() && !less(key, *at)) {
          ++duplicates;
          QVERIFY_THROWS_TEXT(ERDBListError, list.AddKey(key, nullptr), "Duplicate keys are not allowed");
        } else {
          // AddKey returns where the key went, which must be the model's lower_bound position.
          QCOMPARE(list.AddKey(key, nullptr), std::int32_t(at - model.begin()));
          model.insert(at, key);
        }
      } else if (op < 7 && !model.empty()) {
        const auto at = std::int32_t(random() % model.size());
        list.DeleteKey(at);
        model.erase(model.begin() + at);
      } else {
        const std::string key = randomKey();
        const auto at = std::lower_bound(model.begin(), model.end(), key, less);
        std::int32_t index = -1;
        // A hit reports the first equal key and a miss reports the insertion point; both equal the
        // lower_bound position.
        QCOMPARE(list.SearchKey(key, index), at != model.end() && !less(key, *at));
        QCOMPARE(index, std::int32_t(at - model.begin()));
      }
    }
    QCOMPARE(KeysOf(list), model);
    // These floors confirm that the run produced many duplicates and a list of real size.
    QVERIFY(duplicates > 100);
    QVERIFY(model.size() > 50);
  }

  void switchingToCaseIgnoredDropsLaterCaseVariants() {
    TIndexList list;
    list.SetSorted(true);
    list.SetCaseSensitive(true);
    // Under the case rule all five keys are distinct.
    for (const char *key : {"Beta", "BETA", "alpha", "beta", "gamma"}) list.AddIndex(key, TIndex{});
    // Inside the beta group, lowercase comes before capitalised, which comes before all capitals.
    QCOMPARE(KeysOf(list), (std::vector<std::string>{"alpha", "beta", "Beta", "BETA", "gamma"}));
    // Switching to the case-ignoring rule keeps the first of each group of case-equal keys, here
    // "beta", and removes "Beta" and "BETA".
    list.SetCaseSensitive(false);
    QCOMPARE(KeysOf(list), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    std::int32_t index = -1;
    QVERIFY(list.SearchKey("BETA", index));
    // "BETA" now matches the remaining "beta" at position 1.
    QCOMPARE(index, 1);
    // Back to the case rule: only the flag changes.
    list.SetCaseSensitive(true);
    QCOMPARE(KeysOf(list), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  }

  void indexListMatchesAModel_data() {
    QTest::addColumn<bool>("caseSensitive");
    QTest::newRow("case ignored") << false;
    QTest::newRow("case") << true;
  }
  // Enough entries for a hundred leaves and more, keys of 2 to 255 bytes (so
  // leaves fill by bytes as well as by count), records whose numbers take 1
  // to 5 bytes, and adds, deletes, record changes and searches at random
  // against a vector kept in order with the same comparison; then everything
  // deleted and the list used again.
  void indexListMatchesAModel() {
    QFETCH(bool, caseSensitive);
    std::mt19937 random(caseSensitive ? 7 : 3);
    // Numbers up to 19999 with a random case on the first letter give many collisions under the
    // case-ignoring rule; one key in 40 gets a tail of up to 299 x's or X's.
    auto randomKey = [&] {
      std::string key = (random() % 2 ? "k" : "K") + std::to_string(random() % 20000);
      if (random() % 40 == 0) key.append(random() % 300, random() % 2 ? 'x' : 'X');
      return std::string(StoredKey(key));
    };
    auto randomRecord = [&] {
      // Sizes and flags are drawn from fixed edge values, including 0 and the largest signed and
      // unsigned 32-bit values.
      const std::int32_t sizes[] = {0, 1, 127, 128, 16384, 0x7FFFFFFF};
      const std::uint32_t flags[] = {0, 1, 2, 3, 0xFFFFFFFF};
      return TIndex{std::int32_t(random() % 0x7FFFFFFF), sizes[random() % 6], flags[random() % 5]};
    };
    // The comparator takes an Entry and a bare key, so lower_bound can search the Entry vector
    // with a key alone.
    auto less = [&](const Entry &a, const std::string &b) { return CompareKeys(a.key, b, caseSensitive) < 0; };

    TIndexList list;
    list.SetSorted(true);
    list.SetCaseSensitive(caseSensitive);
    std::vector<Entry> model;
    int duplicates = 0;
    for (int step = 0; step < 60000; ++step) {
      // Out of every 20 draws, 11 add, 3 delete, 2 change a record and the rest search; a delete
      // or change drawn while the model is empty becomes a search.
      const unsigned op = random() % 20;
      if (op < 11) {
        const std::string key = randomKey();
        const TIndex record = randomRecord();
        const auto at = std::lower_bound(model.begin(), model.end(), key, less);
        if (at != model.end() && CompareKeys(at->key, key, caseSensitive) == 0) {
          ++duplicates;
          QVERIFY_THROWS_TEXT(ERDBListError, list.AddIndex(key, record), "Duplicate keys are not allowed");
        } else {
          QCOMPARE(list.AddIndex(key, record), std::int32_t(at - model.begin()));
          model.insert(at, Entry{key, record});
        }
      } else if (op < 14 && !model.empty()) {
        const auto at = std::int32_t(random() % model.size());
        list.DeleteIndex(at);
        model.erase(model.begin() + at);
      } else if (op < 16 && !model.empty()) {
        const auto at = std::int32_t(random() % model.size());
        const TIndex record = randomRecord();
        // SetIndexAt replaces only the record, and the key keeps its position, as the model update
        // mirrors.
        list.SetIndexAt(at, record);
        model[std::size_t(at)].record = record;
      } else {
        const std::string key = randomKey();
        const auto at = std::lower_bound(model.begin(), model.end(), key, less);
        std::int32_t index = -1;
        QCOMPARE(list.SearchKey(key, index), at != model.end() && CompareKeys(at->key, key, caseSensitive) == 0);
        QCOMPARE(index, std::int32_t(at - model.begin()));
      }
      // Keys and records are compared in full at steps 19999, 39999 and 59999.
      if (step % 20000 == 19999) QVERIFY(ListHolds(list, model));
    }
    QVERIFY(duplicates > 1000);
    // The model must hold more than 20 leaves' worth of entries, so many leaves are in use.
    QVERIFY(model.size() > std::size_t(TIndexList::kLeafEntries * 20));
    QVERIFY(ListHolds(list, model));
    // -1 and KeyCount are the first indices outside each end, and all four accessors must throw on
    // them.
    for (const std::int32_t bad : {-1, list.KeyCount()}) {
      QVERIFY_THROWS_TEXT(ERDBListError, list.KeyAt(bad), "The list index is out of bounds");
      QVERIFY_THROWS_TEXT(ERDBListError, list.IndexAt(bad), "The list index is out of bounds");
      QVERIFY_THROWS_TEXT(ERDBListError, list.SetIndexAt(bad, TIndex{}), "The list index is out of bounds");
      QVERIFY_THROWS_TEXT(ERDBListError, list.DeleteIndex(bad), "The list index is out of bounds");
    }

    // Deleting every entry in random order empties the list; afterwards it must search and add
    // like a new list.
    while (!model.empty()) {
      const auto at = std::int32_t(random() % model.size());
      list.DeleteIndex(at);
      model.erase(model.begin() + at);
    }
    QCOMPARE(list.KeyCount(), 0);
    std::int32_t index = -1;
    QVERIFY(!list.SearchKey("k1", index));
    QCOMPARE(index, 0);
    // The first add into the emptied list lands at 0 and keeps its record exactly.
    QCOMPARE(list.AddIndex("k1", TIndex{5, 6, 0}), 0);
    QVERIFY(ListHolds(list, {Entry{"k1", TIndex{5, 6, 0}}}));
  }

  // A file's index comes in greatest key first and is reversed; one whose
  // keys are out of order is sorted, equal keys keeping their order.
  void indexListLoadsInReverseAndSorts() {
    std::vector<Entry> model;
    // 3000 keys in ascending order; every 500th gets 240 extra bytes, so a few entries are much
    // longer than the rest.
    for (std::int32_t i = 0; i < 3000; ++i) {
      std::string key = "key" + std::to_string(100000 + i);
      if (i % 500 == 0) key.append(240, 'z');
      // Positions, sizes of 100 or 1 MiB and flags from 0 to 2 vary the records.
      model.push_back(Entry{key, TIndex{i * 100, i % 3 == 0 ? 100 : 1 << 20, std::uint32_t(i % 3)}});
    }
    TIndexList loaded;
    // Adding to a list never set sorted appends, so the list holds the keys greatest first and
    // Sorted stays false.
    for (auto entry = model.rbegin(); entry != model.rend(); ++entry) loaded.AddIndex(entry->key, entry->record);
    QVERIFY(!loaded.Sorted());
    // Entries found by index in any order, not only one after another.
    for (std::size_t k = 0; k < model.size(); ++k) {
      // 7919 is prime and does not divide 3000, so k*7919 mod 3000 visits each index exactly once,
      // in scattered order.
      const std::size_t i = k * 7919 % model.size();
      // Position i holds model entry 3000-1-i, because the load was reversed.
      QCOMPARE(loaded.KeyAt(std::int32_t(i)), std::string_view(model[model.size() - 1 - i].key));
    }
    // Reversing turns the greatest-first load into ascending order and marks the list sorted.
    loaded.ReverseToSorted();
    QVERIFY(loaded.Sorted());
    QVERIFY(ListHolds(loaded, model));
    // Records that need more bytes than before, in leaves filled to the brim.
    for (std::size_t i = 0; i < model.size(); i += 7) {
      model[i].record = TIndex{0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
      loaded.SetIndexAt(std::int32_t(i), model[i].record);
    }
    QVERIFY(ListHolds(loaded, model));
    for (std::size_t i = 0; i < model.size(); i += 97) {
      std::int32_t index = -1;
      // Searching every 97th key after the record changes confirms that the keys and their
      // positions are untouched.
      QVERIFY(loaded.SearchKey(model[i].key, index));
      QCOMPARE(index, std::int32_t(i));
    }

    std::mt19937 random(17);
    std::vector<Entry> shuffled;
    for (std::int32_t i = 0; i < 2000; ++i) {
      // 700 possible numbers across 2000 entries forces repeats; even i are lowercased, so the
      // list holds case-equal keys as well as exact repeats.
      const std::string key = "Item" + std::to_string(random() % 700);
      shuffled.push_back(Entry{i % 2 ? key : QByteArray::fromStdString(key).toLower().toStdString(), TIndex{i, i, 0}});
    }
    TIndexList unordered;
    // Adds to an unsorted list accept these repeats.
    for (const Entry &entry : shuffled) unordered.AddIndex(entry.key, entry.record);
    QVERIFY(!unordered.InOrder());
    unordered.SortKeys();
    QVERIFY(unordered.InOrder());
    // The expected result is a stable sort under the case-ignoring comparison, so SortKeys must
    // keep equal keys in the order they were added.
    std::stable_sort(shuffled.begin(), shuffled.end(),
                     [](const Entry &a, const Entry &b) { return CompareKeys(a.key, b.key, false) < 0; });
    QVERIFY(ListHolds(unordered, shuffled));
  }

  void reverseToSorted() {
    TRDBStringList list;
    // Three keys, greatest first.
    for (const char *key : {"c", "b", "a"}) list.AddKey(key, nullptr);
    list.ReverseToSorted();
    QVERIFY(list.Sorted());
    QCOMPARE(KeysOf(list), (std::vector<std::string>{"a", "b", "c"}));
    // A second call on a list already marked sorted leaves the order as it is instead of reversing
    // it again.
    list.ReverseToSorted();
    QCOMPARE(KeysOf(list), (std::vector<std::string>{"a", "b", "c"}));

    TRDBStringList even;
    // An even count checks that the middle pair is swapped as well.
    for (const char *key : {"d", "c", "b", "a"}) even.AddKey(key, nullptr);
    even.ReverseToSorted();
    QCOMPARE(KeysOf(even), (std::vector<std::string>{"a", "b", "c", "d"}));

    TRDBStringList one;
    one.AddKey("x", nullptr);
    // A single key is already in order, and the call still sets the sorted mark.
    one.ReverseToSorted();
    QVERIFY(one.Sorted());
    QCOMPARE(KeysOf(one), std::vector<std::string>{"x"});
  }

  void cacheStaysWithinItsBudget() {
    TCacheList cache;
    // The default budget is 65536 bytes.
    QCOMPARE(cache.Budget(), 65536);
    auto full = Bytes(65536);
    // An item as large as the whole budget is not cached and is not counted as a lookup.
    cache.AddToCache(full, "full");
    QCOMPARE(cache.KeyCount(), 0);
    QCOMPARE(cache.Lookups(), 0);

    auto a = Bytes(30000, 'a'), b = Bytes(30000, 'b'), c = Bytes(5000, 'c');
    cache.AddToCache(a, "a");
    cache.AddToCache(b, "b");
    cache.AddToCache(c, "c");
    // The three items fill 65000 of the 65536 bytes.
    QCOMPARE(cache.BytesUsed(), 65000);
    auto almost = Bytes(65535);
    // The new item needs 65535 free bytes, so all three older items are evicted, counted as 3
    // evictions.
    cache.AddToCache(almost, "almost");
    QCOMPARE(KeysOf(cache), std::vector<std::string>{"almost"});
    QCOMPARE(cache.BytesUsed(), 65535);
    QCOMPARE(cache.Evictions(), 3);
    // After caching, the source stream stands at position 0.
    QCOMPARE(almost.Position(), 0);
  }

  void evictionDropsTheLeastRecentlyUsed() {
    TCacheList cache;
    // A budget of 100 holds two 40-byte items but never three.
    cache.SetBudget(100);
    auto a = Bytes(40, 'a'), b = Bytes(40, 'b'), c = Bytes(40, 'c'), d = Bytes(40, 'd');
    cache.AddToCache(b, "b");
    cache.AddToCache(a, "a");
    // Never fetched: the one cached first goes.
    cache.AddToCache(c, "c");
    // "b" was evicted; the keys are listed in sorted order, not in the order they arrived.
    QCOMPARE(KeysOf(cache), (std::vector<std::string>{"a", "c"}));
    // A fetch renews "a", so "c" is now the oldest.
    std::int32_t index = -1;
    QVERIFY(cache.SearchKey("a", index));
    TMemoryStream out;
    // One byte is written first to show that FetchFromCache appends at the stream's position: 1 +
    // 40 = 41 bytes, with the cached bytes starting at offset 1.
    out.WriteBuffer("<", 1);
    cache.FetchFromCache(out, index);
    QCOMPARE(out.Bytes().size(), std::size_t(41));
    QCOMPARE(out.Bytes()[1], std::uint8_t('a'));
    // With "a" renewed, "c" is now the least recently used and is the one evicted.
    cache.AddToCache(d, "d");
    QCOMPARE(KeysOf(cache), (std::vector<std::string>{"a", "d"}));
    QCOMPARE(cache.BytesUsed(), 80);
    // Evictions count over the cache's life: "b", then "c".
    QCOMPARE(cache.Evictions(), 2);
    cache.RemoveFromCache("a");
    // Removing a key that is not there is ignored.
    cache.RemoveFromCache("absent");
    QCOMPARE(KeysOf(cache), std::vector<std::string>{"d"});
    QCOMPARE(cache.BytesUsed(), 40);
    // A duplicate key is refused silently and costs nothing.
    cache.AddToCache(d, "d");
    QCOMPARE(cache.BytesUsed(), 40);
    // Cache keys are compared with case, so "D" does not find "d".
    QVERIFY(cache.SearchKey("D", index) == false);
  }

  void hitPercentage() {
    TCacheList cache;
    // With no lookups the percentage is 0.
    QCOMPARE(cache.HitPercentage(), 0);
    auto item = Bytes(10);
    cache.AddToCache(item, "k");
    TMemoryStream out;
    // The successful add counted as one lookup, and the two fetches as two lookups and two hits: 2
    // of 3 is 66.7%, reported as 67.
    cache.FetchFromCache(out, 0);
    cache.FetchFromCache(out, 0);
    QCOMPARE(cache.Hits(), 2);
    QCOMPARE(cache.Lookups(), 3);
    QCOMPARE(cache.HitPercentage(), 67);
    // ResetCounters zeroes hits and lookups but keeps the entries and the use stamp, which stands
    // at 3 after one add and two fetches.
    cache.ResetCounters();
    QCOMPARE(cache.HitPercentage(), 0);
    QCOMPARE(cache.KeyCount(), 1);
    QCOMPARE(cache.LastStamp(), 3);
    // 1 hit in 8 look-ups is 12.5%: halves go to even.
    for (int i = 0; i < 7; ++i) cache.AddToCache(item, "k" + std::to_string(i));
    cache.FetchFromCache(out, 0);
    QCOMPARE(cache.Lookups(), 8);
    // 12.5 is rounded to the even 12.
    QCOMPARE(cache.HitPercentage(), 12);
    // SetBudget empties the cache and resets every counter and the stamp.
    cache.SetBudget(1000);
    QCOMPARE(cache.KeyCount(), 0);
    QCOMPARE(cache.BytesUsed(), 0);
    QCOMPARE(cache.Lookups(), 0);
    QCOMPARE(cache.Hits(), 0);
    QCOMPARE(cache.LastStamp(), 0);
    QCOMPARE(cache.Budget(), 1000);
  }
};

QTEST_GUILESS_MAIN(TestKeyLists)
#include "test_key_lists.moc"
