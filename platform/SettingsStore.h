#pragma once
// The per-user settings store: QSettings in INI format. Sections and keys are
// matched without regard to case: new entries are written lower-cased, and an
// entry already in the file in another case (written by hand) is read and
// replaced where it stands.
// A read never creates an entry; a missing key gives the caller's default.
// A missing or read-only configuration folder never fails a read.
//
// Writes: put() changes the value at once for every later get(); the file is
// written at the next turn of the event loop, by sync() and when the store
// is destroyed. QSettings reads the file but never writes it (Qt 6.4's
// QSaveFile can report success after a failed flush and leave a cut file):
// the whole file is written here, in QSettings' INI form, through SafeWrite,
// so a write that fails (disk full, read-only file or folder, file-size
// limit) leaves the old file as it was. A failed write is told through
// onWriteFailure once, not again until a write succeeds; the changes stay
// in memory and go with the next write. The write on destruction tells no one.
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QObject;
class QSettings;

class SettingsStore
{
public:
    // filePath: the INI file, e.g. $XDG_CONFIG_HOME/Quillon/Quillon.conf
    explicit SettingsStore(const QString &filePath);
    ~SettingsStore();

    // The default store of the running user.
    static QString defaultPath();

    QString get(const QString &section, const QString &key, const QString &def) const;
    void put(const QString &section, const QString &key, const QString &value);
    // Writes what put() changed; false when that could not be written.
    bool sync();
    QString filePath() const;

    // Called with the file and the system's reason when a write fails.
    std::function<void(const QString &file, const QString &reason)> onWriteFailure;

    // The file's bytes for the given entries ("section/key" -> value), as
    // QSettings reads them back.
    static QByteArray iniBytes(const QHash<QString, QString> &entries);

private:
    bool write(bool tell);

    // The stored entry for section / key, whatever its case; the lower-cased
    // path when there is none.
    QString entryPath(const QString &section, const QString &key) const;
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QString> m_written;   // every put(), by entry path
    bool m_dirty = false;                // m_written holds what the file does not
    bool m_told = false;                 // a failure was told and nothing written since
    std::unique_ptr<QObject> m_writeLater;   // owns the pending write of the event loop
};
