#pragma once

// Keys whose order is pinned by the tests: mixed case, accents, digits,
// punctuation and bytes that only Windows-1252 gives a meaning to.

#include <string>
#include <vector>

inline std::vector<std::string> KeyOrderSample() {
  return {
      "zoo",
      "Apple",
      "apple",
      "APPLE",
      "\xE4pple" /* a umlaut */,
      "\xC4pple",
      "b",
      "B",
      "item10",
      "item2",
      "item 2",
      "co-op",
      "coop",
      "co_op",
      "\x80uro" /* euro sign */,
      "\x9A"
      "ek" /* s caron */,
      "\x8A"
      "ek",
      "Istanbul",
      "istanbul",
      "\xDF" /* sharp s */,
      "ss",
      "SS",
      "caf\xE9",
      "cafe",
      "CAFE",
      "123",
      "12",
      "!bang",
      "#hash",
      "~tilde",
      "\xE5ngstr\xF6m" /* a ring */,
      "zz",
      "\xFFgrec" /* y umlaut */,
      "\x9Fgrec",
      "\xAA"
      "b" /* feminine ordinal */,
      "ab",
      "\x01"
      "ab",
  };
}
