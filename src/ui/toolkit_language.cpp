// SPDX-License-Identifier: MIT
#include "ui/toolkit_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace zarnik {

// Switches Qt's own texts to French and back with one translator: apply removes it if installed,
// loads it if still empty, then installs it, and destruction removes it before the member goes.
ToolkitLanguage::~ToolkitLanguage() {
    apply(false);
}

bool ToolkitLanguage::apply(bool french) {
    if (m_installed) {
        QCoreApplication::removeTranslator(&m_translator);
        m_installed = false;
    }
    if (!french) {
        return true;
    }
    if (m_translator.isEmpty() &&
        !m_translator.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    m_installed = QCoreApplication::installTranslator(&m_translator);
    return m_installed;
}

}  // namespace zarnik
