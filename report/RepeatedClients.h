#pragma once
// The clients of each document found on more than one client (DuplicateDocuments), in the
// table's order, kept compactly: for each document its count and its first kKeysKept keys, in
// 8 bytes and the key's own bytes each, so that a register where one number stands on a hundred
// thousand clients neither fills the memory nor writes a hundred thousand keys on each line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace report {

class RepeatedClients {
  public:
    // The most keys a text names; those past them are counted ("e mais 12").
    static constexpr std::size_t kKeysShown = 10;

    // Room for `documents` repeated documents (DuplicateDocuments::repeatedCount()).
    explicit RepeatedClients(std::size_t documents) : m_counts(documents, 0) {}

    // Notes a client of document `document` (its repeatedIndex()), in the table's order.
    void add(std::size_t document, std::string_view key);

    // Ends the adding.
    void seal();

    // The clients of `document` but `own`, joined by ", ", at most kKeysShown, then " e mais N".
    std::string othersThan(std::size_t document, std::string_view own) const;

    // Every client of `document` as above.
    std::string all(std::size_t document) const { return othersThan(document, {}); }

  private:
    static constexpr std::size_t kKeysKept = kKeysShown + 1;  // the client's own among them

    std::vector<std::uint32_t> m_counts;                          // per document, every client
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_kept;  // document, key's offset
    std::string m_keys;                                           // each key, then a NUL
};

}  // namespace report
