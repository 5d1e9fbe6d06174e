// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zarnik {

// A table of texts by key, one text per language (0 English, 1 French). The data is a flat
// list of groups: key, English text, French text. Texts are UTF-8.
class TranslationTable {
public:
    // Called with the missing key and the result (already set to the key), which it may change.
    using NotFoundHandler = std::function<void(const std::string& id, std::string& result)>;

    explicit TranslationTable(std::span<const std::string_view> words, std::uint8_t languages = 2);

    std::string Translate(std::string_view id) const;

    std::uint8_t ActiveLanguage() const { return m_active; }
    // Refuses an index that is not below the number of languages.
    bool SetActiveLanguage(int index);

    void SetNotFoundHandler(NotFoundHandler handler) { m_notFound = std::move(handler); }

private:
    std::span<const std::string_view> m_words;
    std::uint8_t m_languages;
    std::uint8_t m_active = 0;
    NotFoundHandler m_notFound;
};

// The data of the main table and of the destination chooser's table.
std::span<const std::string_view> MainTableWords();
std::span<const std::string_view> ChooserTableWords();

}  // namespace zarnik
