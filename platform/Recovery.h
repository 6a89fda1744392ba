#pragma once
// Recovery copies: the unsaved text of a page, kept in the per-user state
// folder so that nothing typed is lost when the program dies. One file per
// page; the page file itself is never written here.
//
// File: "QuillonRecovery 1\n", the page path in UTF-8, "\n", then the text
// as UTF-16 little-endian code units (any text, escapes included, survives).
#include <QDateTime>
#include <QString>
#include <optional>

namespace Recovery {

struct Entry {
    QString file;       // the recovery file
    QString pagePath;
    QString text;
    QDateTime written;
};

// $XDG_STATE_HOME/Quillon/recovery (usually ~/.local/state/Quillon/recovery).
QString defaultFolder();
// The recovery file of a page in folder.
QString fileFor(const QString &folder, const QString &pagePath);
// Writes safely; false (old copy untouched) when it cannot.
bool write(const QString &folder, const QString &pagePath, const QString &text);
std::optional<Entry> read(const QString &file);
std::optional<Entry> find(const QString &folder, const QString &pagePath);
// The most recently written copy in folder.
std::optional<Entry> newest(const QString &folder);
void remove(const QString &folder, const QString &pagePath);

} // namespace Recovery
