#pragma once
// The SQL conditions of keyset paging, shared by the server drivers: a table with a key is walked
// in pages of rows, each page the rows after the last key of the one before, and a row is
// addressed by its key. The key columns come already quoted in the store's own way; every value
// is a parameter marker.

#include <cstddef>
#include <string>
#include <vector>

namespace data {

// The condition "after this key in key order" on key columns k1..kn, spelled out for row values
// (not every store compares row values):
//   k1 > ?                                                          one column
//   k1 >= ? AND ((k1 > ?) OR (k1 = ? AND k2 > ?) OR ...)            several
// The leading k1 >= ? lets the server use the key's index.
std::string keyAfter(const std::vector<std::string>& quotedKey);

// The condition "this key or after it": keyAfter() with the last column compared by >=; the
// same parameters.
std::string keyFrom(const std::vector<std::string>& quotedKey);

// The key column each parameter marker of keyAfter() and keyFrom() stands for, in order: for a
// key (a, b), a, a, a, b.
std::vector<std::size_t> keyAfterParameters(std::size_t keyColumns);

// k1 = ? AND k2 = ? ...; one parameter per key column, in key order.
std::string keyEquals(const std::vector<std::string>& quotedKey);

}  // namespace data
