#pragma once
// The per-user settings store: QSettings in INI format. Sections and keys are
// matched without regard to case: new entries are written lower-cased, and an
// entry already in the file in another case (written by hand) is read and
// replaced where it stands.
// A read never creates an entry; a missing key gives the caller's default.
// A missing or read-only configuration folder never fails a read; writes
// that cannot reach the disk are dropped.
#include <QString>
#include <memory>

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
    void sync();
    QString filePath() const;

private:
    // The stored entry for section / key, whatever its case; the lower-cased
    // path when there is none.
    QString entryPath(const QString &section, const QString &key) const;
    std::unique_ptr<QSettings> m_settings;
};
