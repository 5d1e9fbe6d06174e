// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "core/io/memory_status.h"
#include "lang/translation_table.h"

class QLabel;
class QPushButton;

namespace zarnik {

// A byte count as the about box shows it: up to 1024 as bytes, then whole kibibytes up to
// 1024 K, then whole mebibytes. No thousands separators.
QString FormatMemorySize(std::int64_t bytes, const TranslationTable& table);

// The about box (TAboutBox): product, version, logo and a memory report that refreshes once a
// second while the box is open.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    using MemoryQuery = std::function<MemoryStatus()>;

    explicit AboutBox(const TranslationTable& table, QWidget* parent = nullptr);

    // Where "Logo.Bmp" is looked for; the program's folder unless set.
    void setLogoFolder(const QString& folder) { m_logoFolder = folder; }
    // Replaces the system's memory query (tests give figures of their own).
    void setMemoryQuery(MemoryQuery query) { m_query = std::move(query); }

    // One refresh: texts in the active language and the memory figures of this moment.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadLogo();
    void layoutLabels();

    const TranslationTable& m_table;
    MemoryQuery m_query;
    QString m_logoFolder;
    QLabel* m_image;
    QLabel* m_labels[4];
    QPushButton* m_ok;
    QTimer* m_timer;
};

}  // namespace zarnik
