// SPDX-License-Identifier: MIT
#include "ui/pages/set_listing.h"

#include <QDateTime>
#include <QThread>

#include "ui/pages/file_page_parts.h"

namespace zarnik {
namespace {

// The drive of one folder, its type asked beforehand: the listing's thread asks only that.
class KnownDrive final : public Drives {
public:
    explicit KnownDrive(DriveType type) : m_type(type) {}
    DriveType Type(const std::filesystem::path&) override { return m_type; }
    std::int64_t FreeSpace(const std::filesystem::path&) override { return -1; }
    std::filesystem::path Root(const std::filesystem::path& path) override { return path; }
    void Erase(const std::filesystem::path&) override {}

private:
    DriveType m_type;
};

}  // namespace

std::vector<ListedSetRow> ListSetRows(const std::filesystem::path& folder,
                                      const std::filesystem::path& stubFolder, const TranslationTable& text,
                                      Drives* drives, ListingWork* work) {
    std::vector<SplitFileRow> rows = ListSplitFiles(folder, stubFolder, text, drives, work);
    std::vector<ListedSetRow> listed;
    listed.reserve(rows.size());
    const QLocale locale = LanguageLocale(text.ActiveLanguage());
    for (SplitFileRow& row : rows) {
        if (work != nullptr && work->Stopped()) {
            break;
        }
        ListedSetRow item;
        item.dateTime = DateTimeText(row.modifiedTime, text.ActiveLanguage());
        item.date = DateText(QDateTime::fromSecsSinceEpoch(row.modifiedTime).date(), locale);
        item.row = std::move(row);
        listed.push_back(std::move(item));
    }
    return listed;
}

SetListing::SetListing(std::filesystem::path folder, std::filesystem::path stubFolder,
                       const TranslationTable& text, DriveType driveType, QObject* parent)
    : QObject(parent),
      m_folder(std::move(folder)),
      m_stubFolder(std::move(stubFolder)),
      m_text(text),
      m_driveType(driveType) {
    // Every key the listing asks for is in the table; a handler of the window's would run on
    // the listing's thread.
    m_text.SetNotFoundHandler({});
}

SetListing::~SetListing() {
    stop();
    wait();
}

void SetListing::start() {
    m_thread = QThread::create([this] {
        KnownDrive drive(m_driveType);
        ListingWork work;
        work.stop = &m_stop;
        m_rows = ListSetRows(m_folder, m_stubFolder, m_text, &drive, &work);
    });
    m_thread->setParent(this);
    // Emitted on the listing's thread as it ends; the connection hands it to this object's.
    connect(m_thread, &QThread::finished, this, &SetListing::finished);
    m_thread->start();
}

void SetListing::stop() {
    m_stop.store(true);
}

void SetListing::wait() {
    if (m_thread) {
        m_thread->wait();
    }
}

}  // namespace zarnik
