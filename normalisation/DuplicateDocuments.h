#pragma once
// The same document on more than one client, found with a compact digest per document: the
// written form's 14 (or 11) characters packed into 16 bytes, exactly, so two digests are equal
// only when the documents are. A million clients take 16 MB, whatever their texts.
//
// Use: add() every client's document, seal(), then ask isRepeated() of each.

#include <cstdint>
#include <optional>
#include <vector>

#include "normalisation/DocumentRules.h"

namespace normalisation {

class DuplicateDocuments {
  public:
    // Room for `documents` digests without reallocation.
    void reserve(std::size_t documents);

    // Notes one client's document; a document of kind None is ignored.
    void add(const DocumentoNormalizado& documento);

    // Ends the adding: from now on only the digests noted more than once are kept.
    void seal();

    // Whether `documento` was noted more than once before seal(). False for kind None.
    bool isRepeated(const DocumentoNormalizado& documento) const;

    // The place of `documento` among the documents noted more than once (from 0 to
    // repeatedCount() - 1), nothing when it is not one of them.
    std::optional<std::size_t> repeatedIndex(const DocumentoNormalizado& documento) const;

    // The number of documents noted more than once.
    std::size_t repeatedCount() const { return m_sealed ? m_digests.size() : 0; }

  private:
    struct Digest {
        std::uint64_t head = 0;  // the first 12 characters, base 36 ("0" 0 ... "Z" 35)
        std::uint16_t tail = 0;  // the rest, and the kind
        auto operator<=>(const Digest&) const = default;
    };
    static Digest digestOf(const DocumentoNormalizado& documento);

    std::vector<Digest> m_digests;
    bool m_sealed = false;
};

}  // namespace normalisation
