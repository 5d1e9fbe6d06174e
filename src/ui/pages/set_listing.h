// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <filesystem>
#include <vector>

#include "catalog/split_file_list.h"
#include "core/io/drives.h"
#include "lang/translation_table.h"

class QThread;

namespace zarnik {

// A row of the Rebuild or Compare list with the texts of its Date / Time column, made where the
// row is listed so that the window's thread only puts them in place.
struct ListedSetRow {
    SplitFileRow row;
    QString dateTime;  // date and time, as the column shows it
    QString date;      // the date alone, what the column shrinks to
};

// The rows of `folder` as ListSplitFiles gives them, with their texts in `text`'s language.
std::vector<ListedSetRow> ListSetRows(const std::filesystem::path& folder,
                                      const std::filesystem::path& stubFolder, const TranslationTable& text,
                                      Drives* drives, ListingWork* work = nullptr);

// One listing of a folder on a thread of its own, so that a folder of many thousand sets keeps
// the window answering. It reads no widget: the texts come from its own copy of the table, the
// drive's type is asked on the window's thread beforehand. finished() comes on the thread that
// made it; a listing deleted or stopped before then ends at its next folder entry.
class SetListing : public QObject {
    Q_OBJECT

public:
    SetListing(std::filesystem::path folder, std::filesystem::path stubFolder, const TranslationTable& text,
               DriveType driveType, QObject* parent = nullptr);
    ~SetListing() override;

    void start();
    // Asks the listing to end early; its rows are then incomplete and not to be shown.
    void stop();
    // Blocks until the thread has ended.
    void wait();
    bool stopped() const { return m_stop.load(); }
    // The rows, once finished; empty afterwards.
    std::vector<ListedSetRow> takeRows() { return std::move(m_rows); }

signals:
    void finished();

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_stubFolder;
    TranslationTable m_text;
    DriveType m_driveType;
    std::atomic<bool> m_stop{false};
    std::vector<ListedSetRow> m_rows;
    QThread* m_thread = nullptr;
};

}  // namespace zarnik
