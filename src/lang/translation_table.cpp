// SPDX-License-Identifier: MIT
#include "lang/translation_table.h"

namespace zarnik {

TranslationTable::TranslationTable(std::span<const std::string_view> words, std::uint8_t languages)
    : m_words(words), m_languages(languages) {}

std::string TranslationTable::Translate(std::string_view id) const {
    // A linear scan from the start: the first group with a key wins, as the data holds
    // some keys twice. A trailing incomplete group is never examined.
    const std::size_t group = std::size_t{m_languages} + 1;
    for (std::size_t i = 0; i + m_languages < m_words.size(); i += group) {
        if (m_words[i] == id) {
            return std::string(m_words[i + m_active + 1]);
        }
    }
    const std::string key(id);
    std::string result = key;
    if (m_notFound) {
        m_notFound(key, result);
    }
    return result;
}

bool TranslationTable::SetActiveLanguage(int index) {
    if (index < 0 || index >= m_languages) {
        return false;
    }
    m_active = static_cast<std::uint8_t>(index);
    return true;
}

}  // namespace zarnik
