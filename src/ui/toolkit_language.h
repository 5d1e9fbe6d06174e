// SPDX-License-Identifier: MIT
#pragma once

#include <QTranslator>

namespace zarnik {

// The toolkit's own words (standard buttons, the file dialog, context menus of text fields)
// in the program's active language. The texts of the program's own table do not pass
// through here.
class ToolkitLanguage {
public:
    ToolkitLanguage() = default;
    ~ToolkitLanguage();
    ToolkitLanguage(const ToolkitLanguage&) = delete;
    ToolkitLanguage& operator=(const ToolkitLanguage&) = delete;

    // Installs the toolkit's French translation, or removes it for English. False when the
    // translation is not installed on this system: the toolkit then speaks English.
    bool apply(bool french);

private:
    QTranslator m_translator;
    bool m_installed = false;
};

}  // namespace zarnik
