/*
 * Keeps an exact count and a limited list of keys for each repeated document. The calls go in
 * order: add() for the clients, then seal(), then othersThan(), whose binary search needs the
 * pairs sorted by document.
 */
#include "report/RepeatedClients.h"

#include <algorithm>

#include "report/ReportTexts.h"

namespace report {

void RepeatedClients::add(std::size_t document, std::string_view key) {
    // The count rises even when the key is not kept, so the total stays exact.
    if (m_counts.at(document)++ >= kKeysKept) {
        return;
    }
    m_kept.emplace_back(std::uint32_t(document), std::uint32_t(m_keys.size()));
    m_keys.append(key);
    m_keys += '\0';
}

void RepeatedClients::seal() {
    // Stable: each document's keys stay in the table's order.
    std::ranges::stable_sort(m_kept, {}, &std::pair<std::uint32_t, std::uint32_t>::first);
}

std::string RepeatedClients::othersThan(std::size_t document, std::string_view own) const {
    const auto [begin, end] = std::ranges::equal_range(
        m_kept, std::uint32_t(document), {}, &std::pair<std::uint32_t, std::uint32_t>::first);
    std::string text;
    std::size_t shown = 0;
    // An own key past the eleven kept is not met in the loop: of 30 clients ten are shown and 19
    // counted.
    bool ownSkipped = own.empty();
    for (auto kept = begin; kept != end; ++kept) {
        const std::string_view key(m_keys.c_str() + kept->second);
        if (!ownSkipped && key == own) {
            ownSkipped = true;
            continue;
        }
        if (shown == kKeysShown) {
            break;
        }
        text += (shown++ == 0 ? "" : ", ");
        text += key;
    }
    const std::int64_t others = std::int64_t(m_counts.at(document)) - (own.empty() ? 0 : 1);
    if (others > std::int64_t(shown)) {
        text += " e mais " + brazilianCount(others - std::int64_t(shown));
    }
    return text;
}

}  // namespace report
